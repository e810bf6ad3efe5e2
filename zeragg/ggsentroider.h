// The GIS build's centroid and area commands: boundaries in a fence made
// into areas of the topology layer, with a centroid placed in each or an
// area shape added for each; area elements given the area feature of their
// centroid; and the closing message with the counts.
#ifndef ZERAGG_GGSENTROIDER_H
#define ZERAGG_GGSENTROIDER_H

#include <stdint.h>

#include "gis/mdltopo.h"

// Set by LagSentroiderForGrenser: centroids the layer made, those placed
// with the feature derived from their boundaries, with the active point
// feature, with the active cell and no feature; boundaries in the layer.
extern int32_t antallSentroider;
extern int32_t antallMedGrenseFeature;
extern int32_t antallMedAktivFeature;
extern int32_t antallMedAktivCelle;
extern int32_t antallGrenser;
// Set by LagFlaterFraGrenser: areas the layer built.
extern int32_t antallNyeFlater;
// 1: new area shapes are filled; 0: not (LagFlaterIGjerde).
extern int32_t fyllNyeFlater;

// Named command "ZvCreateExit": the default command, then the centroid
// counts when the text is "ctrd" (exactly), else the area count.  0.
int ZvCreateExit(char *tekst);
// Command 0x01110810 (text not read): the fence handed to map-modify with
// LagSentroiderForGrenser as its callback.  0.
int LagSentroiderIGjerde(char *tekst);
// Map-modify callback: areas built, a centroid made for each and placed
// as a cell (or a zero-length line) with a point feature; the keyin
// "mdl command ZvCreateExit ctrd" sent.  Always 0.
int LagSentroiderForGrenser(void);
// The area's centroid moved to the area's centre of mass.
void FlyttSentroidTilTyngdepunkt(MapTArea *area);
// The point feature ("...P") of the line feature ("...L") that every
// boundary of the area carries.  0 with *featureIndeks set, else 0x8000.
int FindCentroidFeatureFromBoundaryFeature(MapTArea *area, int *featureIndeks);
// Named command "AreaFeatureFromCentroid" (text not read, may be null):
// every area element in the fence with a centroid gets the area feature
// of the centroid's feature.  0.
int AreaFeatureFromCentroid(char *tekst);
// Rewrites each area element of layer that has a centroid with the area
// feature ("...F") of the centroid's feature.  Leaves Elm empty, the
// settings record's zeraFil "" and importMaal -2.
void SettFlateFeatureFraSentroid(MapTLayer *layer);
// Command 0x01110820: as LagSentroiderIGjerde with LagFlaterFraGrenser;
// a text starting with "NO" (any case) makes unfilled shapes.  0.
int LagFlaterIGjerde(char *tekst);
// Map-modify callback: areas built and validated (the user may stop), a
// shape added for each, their area features from their centroids, the
// keyin "mdl command ZvCreateExit" sent.  Always 0.
int LagFlaterFraGrenser(void);
// The topology layer's validation: each count and descriptor chain goes to
// its pointer when one is given; chains without a pointer are freed.
void ValiderTopologiLag(int *cna, int *cnl, int *cma, int *anc, int *amc, MSElementDescr **cnaDscr,
                        MSElementDescr **cnlDscr, MSElementDescr **cmaDscr, MSElementDescr **ancDscr,
                        MSElementDescr **amcDscr);

#endif
