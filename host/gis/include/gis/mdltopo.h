/* The GIS add-on's topology layer: centroids, boundaries and areas loaded
   from elements, areas built from the boundaries, centroids associated with
   and created in areas, and map-modify of a fence.

   sections: records, the layer, building, centroids, tables, validation,
   area elements, map-modify, geometry

   Coordinates are the current coordinates of the moment an element is
   loaded (mdlCurrTrans_*): callers keep one transform for a layer's life.
   The tolerance is one resolution unit (one UOR of the active model)
   expressed in those coordinates: 0.001 in master units of a design with
   1000 UOR per master unit.

   Conventions of built areas and element areas alike:
   - vertex lists are closed: the last point repeats the first;
   - a built outer ring runs counter-clockwise (seen from +z), a built island
     ring clockwise; an element area keeps its element's vertex order;
   - surface = |outer| - sum |islands| and perimeter = outer + islands, each
     ring measured by mdlMeasure_polygonArea;
   - the range is the outer ring's.
   Records refer to each other by index into the layer's tables, -1 for
   none.  Results: 0 = success, non-zero = failure, unless stated. */
#ifndef MDLHOST_GIS_TOPO_H
#define MDLHOST_GIS_TOPO_H

#include <stdint.h>

#include "base/host_export.h"
#include "dgn/mdldgn.h"
#include "dgn/mdlelem.h"

#ifdef __cplusplus
extern "C" {
#endif

/* --- records ---------------------------------------------------------------------- */
#define MAPTL_FLAG_DELETED 0x4u /* flag word bit: the record is deleted */
#define MAPTL_NONE (-1)          /* index of no record */

typedef struct MapTCentroid {
    DPoint3d point;
    int area;              /* area it belongs to, or MAPTL_NONE */
    uint32_t filePos;      /* its element; 0 for a centroid the layer made */
    DgnModelRefP modelRef; /* MDLHOST_NO_MODEL for one the layer made */
    uint32_t flags;        /* MAPTL_FLAG_* */
    uint16_t *attributes;  /* the element's attribute data, null when none */
    int numAttributes;     /* words */
    int numAreas;          /* areas holding it, by the last association */
} MapTCentroid;

typedef struct MapTBoundary {
    uint32_t filePos;
    DgnModelRefP modelRef;
    uint32_t flags;           /* MAPTL_FLAG_* */
    uint16_t *attributes;     /* null when none */
    uint16_t numAttributes;   /* words */
    int numPoints;            /* 2 or more */
    DPoint3d *points;         /* in the element's own order */
} MapTBoundary;

/* One boundary in a ring's walk. */
typedef struct MapTBoundaryUse {
    int boundary;  /* index in the boundary table */
    int direction; /* 1: walked from the element's last point to its first */
} MapTBoundaryUse;

/* An outer ring or an island. */
typedef struct MapTRing {
    int numBoundaries;
    MapTBoundaryUse *boundaries; /* in walk order; none for element areas */
    int numVertices;
    DPoint3d *vertices;          /* closed */
} MapTRing;

typedef struct MapTArea {
    MapTRing outer;
    int numIslands;
    MapTRing *islands;
    int centroid;          /* first centroid inside, or MAPTL_NONE */
    int numCentroids;      /* centroids inside, by the last association */
    DRange3d range;
    double surface;        /* square current units */
    double perimeter;
    uint32_t filePos;      /* element areas: the element; built areas: 0 */
    DgnModelRefP modelRef;
    uint32_t flags;        /* MAPTL_FLAG_* */
    uint16_t *attributes;  /* element areas: the element's attribute data */
    int numAttributes;
} MapTArea;

typedef struct MapTLayer MapTLayer;

typedef struct MapTCentroidTable {
    int count;
    MapTCentroid *centroids;
    int capacity;
    MapTLayer *layer; /* the layer holding the table */
} MapTCentroidTable;

typedef struct MapTBoundaryTable {
    int count;
    MapTBoundary *boundaries;
    int capacity;
} MapTBoundaryTable;

typedef struct MapTAreaTable {
    int count;
    MapTArea *areas;
    int capacity;
    MapTLayer *layer;
} MapTAreaTable;

/* --- the layer ----------------------------------------------------------------------
   The parameter record: 24 words; word MAPTL_PARAM_CENTROIDS, _BOUNDARIES
   and _AREAS non-zero load centroids, boundaries and area elements; the
   other words are kept as given. */
#define MAPTL_PARAM_WORDS 24
#define MAPTL_PARAM_CENTROIDS 0
#define MAPTL_PARAM_BOUNDARIES 1
#define MAPTL_PARAM_AREAS 2
#define MAPTL_NAME_SIZE 32

/* A layer lives where its caller put it: the tables point back at it, so
   copy one with mdlMapTLayer_copy, never by assignment. */
struct MapTLayer {
    int32_t params[MAPTL_PARAM_WORDS];
    char name[MAPTL_NAME_SIZE];
    double tolerance; /* current units, taken at init */
    MapTCentroidTable centroidTable;
    MapTBoundaryTable boundaryTable;
    MapTAreaTable areaTable;
};

/* Makes layer an empty layer with a copy of params (24 words); room is made
   for boundaries and centroids/areas (sizes >= 0, a hint).  The record's
   earlier content is not read (a zeroed record is fine).  Non-zero for a
   null pointer or a negative size, or without an active design file (no
   resolution to take the tolerance from); the record is then empty. */
MDLHOST_API int mdlMapTLayer_init(MapTLayer *layer, const int32_t *params, int boundarySize, int otherSize);
/* Loads one element (a modify function: mdlModify_elementSingle and
   mdlMap_modifyFence call it with the layer as arg):
   - an area element: a shape (6), complex shape (14) or cell (2) carrying
     an area feature (FTYPE 97, or a code ending in "F"), closed; a cell's
     first solid closed component is its outer ring, its hole-flagged
     closed components its islands;
   - a centroid: a cell (2) or shared cell (35) that is no area element (its
     origin), or a line (3) or line string (4) of one repeated point;
   - a boundary: a line, line string, curve (11, without its two control
     points at each end), arc (16, stroked), complex chain (12), multi-line
     (36, its work line), a shape or complex shape without an area feature.
   Kinds the parameter words leave out, and anything else, are skipped.
   The record keeps the control block's currentElementPosition (when a
   project is open and it is not 0, else the descriptor's own), the model
   (model, else the descriptor's, else the active one) and a copy of the
   element's attribute data.  Always MODIFY_STATUS_NOCHANGE: the element
   itself is not changed. */
MDLHOST_API int mdlMapTLayer_loadDscr(MSElement *element, void *layer, DgnModelRefP model, MSElementDescr *dscr,
                                      MSElementDescr **newDscr);
/* dest := a deep copy of src (which stays), named name (may be null); every
   record keeps its element's position, model and attribute data, and the
   links between records.  dest's earlier content is not read.  Non-zero
   (dest empty) for null pointers or no memory. */
MDLHOST_API int mdlMapTLayer_copy(MapTLayer *dest, const MapTLayer *src, const char *name);
/* Frees every record; the layer stays initialised and empty. */
MDLHOST_API void mdlMapTLayer_free(MapTLayer *layer);
/* Drops every record whose flag word has MAPTL_FLAG_DELETED and renumbers
   the rest: uses of dropped boundaries leave their rings, links to dropped
   areas or centroids become MAPTL_NONE. */
MDLHOST_API int mdlMapTLayer_removeDeletes(MapTLayer *layer);

/* Takes island index out of area's list (its arrays freed, the later ones
   moving up one place).  Non-zero for a null area or an index out of range. */
MDLHOST_API int mdlhost_topoRemoveIsland(MapTArea *area, int index);

/* --- building ---------------------------------------------------------------------
   Appends one area per bounded face of the planar graph of the layer's
   boundaries that are not deleted.  Nodes are end points joined within the
   tolerance; boundaries are not split where they cross.  Each face lists
   its boundaries in walk order with direction flags; a dangling boundary or
   a bridge is listed twice with opposite flags.  A connected group of
   boundaries lying inside a face of another group is an island of the
   smallest such face (its ring runs clockwise); its own faces are areas of
   their own.  With associate non-zero the centroids are associated after
   (mdlMapTLayer_associateCentroids).  mode is accepted for the callers'
   signature.  Non-zero for a null layer or no memory. */
MDLHOST_API int mdlMapTLayer_buildAreas(MapTLayer *layer, int mode, int associate);

/* --- centroids --------------------------------------------------------------------
   Clears every link, then links each centroid that is not deleted with the
   areas not deleted that hold its (x, y) strictly inside their outer ring
   and outside their islands: a centroid takes the first such area, an area
   the first such centroid (table order); numAreas and numCentroids count
   them all. */
MDLHOST_API int mdlMapTLayer_associateCentroids(MapTLayer *layer);
/* Gives each area not deleted and without centroid a new one (no element)
   at an interior point: its centre of mass when that lies strictly inside
   (outside its islands), else GEOS's point on its surface, else the middle
   of its widest stretch along a horizontal line; (0, 0) only when none of
   them is inside. */
MDLHOST_API int mdlMapTLayer_createCentroids(MapTLayer *layer);

/* --- tables ------------------------------------------------------------------------
   Remove every record of the table; the other tables' links to them are
   cleared. */
MDLHOST_API void mdlMapAreaTable_free(MapTAreaTable *table);
MDLHOST_API void mdlMapCentroidTable_free(MapTCentroidTable *table);

/* --- validation ---------------------------------------------------------------------
   Five counts by the last association, each with a chain (h.next) of new
   elements showing the records concerned (null when none or not asked;
   free with mdlElmdscr_freeAll):
     cna  centroids in no area            a zero-length line at each
     cnl  centroids without feature link  a zero-length line at each
     cma  centroids in more than one area a zero-length line at each
     anc  areas without centroid          a shape of each outer ring
     amc  areas with more than one        a shape of each outer ring
   Deleted records are not counted.  Any pointer may be null; options is
   accepted for the callers' signature. */
MDLHOST_API int mdlMapTLayer_validate(MSElementDescr **cnaDscr, int *cna, MSElementDescr **cnlDscr, int *cnl,
                                      MSElementDescr **cmaDscr, int *cma, MSElementDescr **ancDscr, int *anc,
                                      MSElementDescr **amcDscr, int *amc, int options, MapTLayer *layer);

/* --- area elements -------------------------------------------------------------------
   Adds one element per area not deleted to the active model: a complex
   shape (14) of the outer ring, or for an area with islands a cell (2) of
   the outer complex shape and a hole-flagged complex shape per island.
   Level and symbology come from templ (null: level 0, symbology 0); with
   fill 1 the outer shape is filled with its colour.  Each area's filePos
   and modelRef become the new element's.  The seven numbers between are
   accepted for the callers' signature.  0 when every area was added, else
   the last failure (the areas before it stay added). */
MDLHOST_API int mdlMapAreaTable_addExtended(MapTAreaTable *table, const MSElement *templ, int a, int b, int c, int d,
                                            int e, int f, int g, int fill);

/* --- map-modify ---------------------------------------------------------------------
   modifyInit clears the control block's map-modify function, argument and
   flag word (the caller sets them after); its numbers are accepted for the
   callers' signature.  Non-zero without an open project.
   modifyFence loads each element of the fence (inside, or inside and
   crossing under LOCK_FENCE_OVERLAP or LOCK_FENCE_CLIP; nothing is cut;
   locked elements too) through loadFn with the control block's argument,
   setting currentElementPosition before each, then calls the control
   block's map-modify function.  Without a fence nothing is loaded and the
   function is still called.  Returns that function's result (0 without
   one), or non-zero without a project or loadFn. */
MDLHOST_API int mdlMap_modifyInit(int a, int b, int c, int d, int e);
MDLHOST_API int mdlMap_modifyFence(MdlModifyElementFunc loadFn, int messageIndex, int promptIndex);

/* --- dump -----------------------------------------------------------------------
   The layer as the code sees it, on the text window: one line per record
   with its element, flags and links, each ring's boundaries (a minus for a
   reversed one), surface and perimeter; for fault reports. */
MDLHOST_API void mdlhost_topoDump(const MapTLayer *layer);

/* --- geometry ---------------------------------------------------------------------
   1 when p1 lies within one resolution unit of the line p0-p2 and between
   p0 and p2, else 0. */
MDLHOST_API int mdlMapGeom_pointsColinear(const DPoint3d *p0, const DPoint3d *p1, const DPoint3d *p2);
/* Where point lies against the polygon of count shape points (current
   coordinates, seen from the top; closed or not): 1 inside, 0 on its edge
   (within one resolution unit), -1 outside, also for a null point or
   shape or fewer than three points. */
MDLHOST_API int mdlMapGeom_pointInShape(const DPoint3d *point, const DPoint3d *shape, int count);

#ifdef __cplusplus
}
#endif

#endif
