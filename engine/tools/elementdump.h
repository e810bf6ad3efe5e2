// The canonical dump of the element record (elementdump.cpp).
#ifndef KARTMOTOR_ELEMENTDUMP_H
#define KARTMOTOR_ELEMENTDUMP_H

#include <string>

// Appends what Elm holds now, the element the import hands over, and an
// empty line.  Arrays only as far as their counts go, the extent only with
// points: beyond that they hold what an earlier element left.
void elementdump(std::string &ut);

#endif
