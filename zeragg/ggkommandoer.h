// The GIS build's element-editing commands: the active feature onto
// selected, fenced or located elements, and complex shapes in a fence
// rebuilt as filled ones.
#ifndef ZERAGG_GGKOMMANDOER_H
#define ZERAGG_GGKOMMANDOER_H

#include <stdint.h>

#include "dgn/mdldgn.h"

// Elements given the active feature since EndreElementFeature last started.
extern int32_t antallEndret;

// Command 0x01110910 (the text is not read): starts giving elements the
// active feature, over the fence when brukGjerde is on and a fence exists,
// else over the selection set or each located element.  Without an active
// feature only a box.  Always 0.
int EndreElementFeature(char *tekst);
// Ends the command: the host's default command starts.  0.
int AvbrytEndreFeature(void);
// Data-point and fence content function of EndreElementFeature: the
// selection set's members of the active model, or the current element.
// 0, or 0x8000 when the selection's positions cannot be had.
int EndreElementFeatureAksepter(void);
// Gives the element at pos of the active model the active feature:
// attached with its symbology when it had no feature, added beside the
// features it has otherwise, left alone when it carries it already.
// antallEndret counts the elements rewritten.
void EndreFeaturePaaElement(uint32_t pos);
// Adds the active feature's link to el, which keeps its other attribute
// data.  0, or non-zero (el unchanged) when the link cannot be made or el
// has no room for it.
int LeggTilAktivFeature(MSElement *el);
// Message field 1: the active feature's name and antallEndret.
void VisAntallEndret(void);

// Command 0x01110500 (the text is not read): a fence command over
// KonverterFlateElement; without a fence only a beep.  0.
int KonverterFlaterIGjerde(char *tekst);
// Fence content function: a complex shape, or a cell whose first component
// is a filled complex shape, rewritten filled with its former colour.  0.
int KonverterFlateElement(void);

#endif
