// The GIS build's frame: what its start-up, end, about box and command
// table do beside the application's own.  The application's frame
// (zeraapp/zvzera.cpp) calls these only when compiled with ZVZERA_GG_BYGG,
// through the declarations of its gisbygg.h.
#ifndef ZERAGG_GGRAMME_H
#define ZERAGG_GGRAMME_H

#include "gisbygg.h"

#endif
