// The GIS build's area export: the fence loaded into the topology layer,
// areas built from the exported boundaries, each matched with the area
// element of its centroid and written as .FLATE with the boundaries' ids
// as references (ggflater.cpp); and the geometric comparisons that decide
// the match (ggflatesammenligning.cpp).
//
// Everything here works in master units under the identity transform the
// area step sets, with one resolution unit as tolerance.
#ifndef ZERAGG_GGFLATER_H
#define ZERAGG_GGFLATER_H

#include <stdint.h>

#include "dgn/mdldgn.h"
#include "gis/mdltopo.h"

#define FLATE_FEIL 0x8000

// The theme whose island boundaries keep an island as a hole of its area.
#define FLATE_HULL_TEMA "5001L"
// Theme error of an area element that no written area took.
#define FLATE_TEMAFEIL_IKKE_EKSPORTERT 35
// Attribute words kept of an area element.
#define FLATE_MAKS_EGENSKAPER 4096

// ---- the area step (ggflater.cpp) -------------------------------------------------------

// The areas of the export run's two lists: written, exported from their
// own components, or reported; the leftover points written as points.
// The lists are destroyed afterwards.  Needs an export run at level 4.
void EksporterGGFlater(void);
// The main pass over the built areas, then the fallbacks.  0.
int LagreGGFlater(void);
// Area elements no built area took, from their own components, with the
// first unused point of their theme inside them (layer: the built areas').
void EksportAvManglendeFlater(MapTLayer *lag);
// Marks deleted what the export did not write or list, and drops it.
void RensTopologiLag(void);
// Boundaries that one built area walks both ways (dangles, bridges) are
// marked deleted in lag.
void MerkDobbeltbrukteGrenser(MapTLayer *lag);
// *flate := the loaded layer's element area of the built layer's centroid
// (same element).  0, or FLATE_FEIL (*flate null).
int FinnElementFlate(const MapTCentroid *sentroid, MapTArea **flate);
// 1 when the first features of both attribute sets have the same theme
// (their codes without the type letter), else 0 (also for sets without a
// feature).
int HarSammeTema(const uint16_t *a, int antallA, const uint16_t *b, int antallB);
// Gives area index flate of lag the first free, unused centroid of the
// theme of the attributes that lies inside it.  0, or FLATE_FEIL.
int FinnSentroidIFlate(int flate, MapTLayer *lag, const uint16_t *egenskaper, int antall);
// The ids of the ring's boundaries (negated when walked backwards) as
// Elm's next references of island oey.  Stops at the writer's bound.
void LeggGrenserTilElm(const MapTLayer *lag, const MapTRing *ring, int oey);
// The area's feature as Elm's theme and its other rows as attribute lines.
void HentFlateEgenskaper(const uint16_t *egenskaper, int antall);
void MerkFlateElementBrukt(const MapTArea *flate);
void MerkFlatePunktBrukt(const MapTCentroid *sentroid);
void EksporterUbruktePunkter(void);
void MeldUbrukteFlater(void);
// One row of dialog 20 for a list member (FlateListePost *).
void LeggIElementListe(const void *post);
// 1 when p lies strictly inside the range in x and y.
int PunktIOmraade(const DPoint3d *p, const DRange3d *omraade);
// 1 when p lies strictly inside the area's outer ring and outside its
// islands.
int PunktIFlate(const DPoint3d *p, const MapTArea *flate);

// ---- area matching (ggflatesammenligning.cpp) ---------------------------------------------

extern "C" {
// 1 when every point of the element (colinear points dropped) lies on the
// area's points in order, searched from *start (0 when start is null) and
// around the end; *start then takes the place after the last match.  With
// j >= 0 the direction is the sign of Elm.ref[j], else reversert.  The
// caller's points are never changed.
int AllElemPointsInAreaPoints(const DPoint3d *elementPunkter, int m, const DPoint3d *flatePunkter, int n,
                              int *start, int reversert, int j);
}
// Drops the interior points that lie on the line of their neighbours.
void FjernKolineaerePunkter(DPoint3d *punkter, int *antall);
// 0 when built area flate of lag may be written with Elm's references
// (which it may cut short or rebuild), else non-zero.
int ErSammeFlate(const MapTLayer *lag, const MapTArea *flate, const MapTArea *elementFlate);
// Elm's references rebuilt from the components of the area element at pos
// of model; its range (master units) and attribute words (up to
// FLATE_MAKS_EGENSKAPER) when asked.  0, or FLATE_FEIL.
int FindElementsFromOrgArea(uint32_t pos, DgnModelRefP model, DRange3d *omraade, uint16_t *egenskaper,
                            int *antallEgenskaper);
// 1 when the references from *r of island oey lie in order on the points.
int SammenlignPunktMedElementMedId(const DPoint3d *punkter, int antall, int *r, int oey);
// The points of a boundary element in master units (a curve without its
// two control points at each end) into ut (MAX_VERTICES); false when it has
// none.
bool GrensePunkter(const MSElement *element, DgnModelRefP model, DPoint3d *ut, int *antall);

#endif
