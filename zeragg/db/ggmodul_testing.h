// The GIS build's database module taken down between tests and fuzz
// inputs: its records freed, the system functions and the project let go,
// so the next one starts from nothing.
#ifndef ZERAGG_GGMODUL_TESTING_H
#define ZERAGG_GGMODUL_TESTING_H

#include "gis/mdlgis.h"
#include "sys/mdlsys.h"
#include "zeraggdb.h"

inline void frigiGGModul()
{
    mdlMapSystem_setFunction(1, nullptr);
    mdlMapSystem_setFunction(2, nullptr);
    FrigiGGModul();
    mdlMapProject_close();
    NullstillGGSystemFunksjoner();
}

#endif
