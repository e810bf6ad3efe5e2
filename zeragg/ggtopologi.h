// The one topology layer of the GIS build, shared by the area export and
// the centroid and area commands: its record, its parameter words, and the
// fence's content function that loads elements into it.
#ifndef ZERAGG_GGTOPOLOGI_H
#define ZERAGG_GGTOPOLOGI_H

#include <stdint.h>

#include "gis/mdltopo.h"

#define TOPOLOGI_FEIL 0x8000

// The loaded layer and the words it was made with.
extern MapTLayer topologiLag;
extern int32_t topologiParametre[MAPTL_PARAM_WORDS];
// The end of the active model when the step began: elements at or after it
// are copies the fence processing made.
extern uint32_t topologiStartPosisjon;

// A fresh layer: boundaries (boundaries), centroids (centroids) and area
// elements (flater) loaded when their flag is set.  0, or TOPOLOGI_FEIL
// (said on the text window).
int InitTopologiLag(int boundaries, int centroids, int flater);
// Content function of a fence: loads the current element into the layer
// and deletes it again when the fence processing made it.
int LastGjerdeElementTilTopologi(void);
// The fence command's other function: nothing to do.
int IngenHandling(void);

#endif
