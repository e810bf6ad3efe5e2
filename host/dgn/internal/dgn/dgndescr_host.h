// Descriptor nodes and the form the design file stores them in.  Host
// internal, so that the element record fuzzer and the store's test records
// reach them; not exported.
#ifndef MDLHOST_DGN_DGNDESCR_HOST_H
#define MDLHOST_DGN_DGNDESCR_HOST_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dgn/mdlelem.h"

namespace mdlhost::dgn {

// --- descriptor nodes (dgnrecord.cpp) ---------------------------------------------
// Every node of every descriptor is made by allocDescrNode and released by
// freeDescrNode (mdlElmdscr_freeAll too), so trees built by one module can
// be freed by another.  allocDescrNode gives a zeroed node, null when memory
// runs out.
MSElementDescr *allocDescrNode();
void freeDescrNode(MSElementDescr *node);

// --- descriptors as stored (dgnrecord.cpp) ---------------------------------------
// A stored record is dscr and its components (not its siblings) in
// preorder: for each element a word with its encoding and its number of
// direct components, then its bytes (a 2D linear element without its zero
// z values).  With compactTags a tag element is stored with its runs of
// zero bytes counted, with nearWholes coordinates near whole numbers as
// those numbers and their distance in bits, with packed every element but
// tags packed: its header words and coordinates as varints (each a file of
// a layout that reads them).
std::vector<uint8_t> serializeDescr(const MSElementDescr *dscr, bool compactTags = false, bool nearWholes = false,
                                    bool packed = false);
// As serializeDescr, into out (its room kept from record to record; empty
// when dscr does not hold together).  With outerVertices (and packed) a
// linear top element is stored without its vertices, which the reader must
// then be given (OuterVertices): the caller checks that they come back.
void serializeDescrInto(std::vector<uint8_t> &out, const MSElementDescr *dscr, bool compactTags, bool nearWholes,
                        bool packed, bool outerVertices);
// Would dscr or a component of it be stored with nearWholes, with packed?
bool usesNearWholes(const MSElementDescr *dscr);
bool usesPacking(const MSElementDescr *dscr);
// Where the vertices of a top element stored without them come from: fill
// writes the count vertices of an element of that type (DPoint3d, 24 bytes
// each) at out, false when it has not those.
struct OuterVertices {
    bool (*fill)(const void *context, int type, uint32_t count, uint8_t *out);
    const void *context;
};
// Whether the record's top element was stored without its vertices.
bool needsOuterVertices(const uint8_t *data, size_t size);

// Rebuilds the tree; null when the bytes do not hold together (every
// element must pass validateElement) or the vertices left out are not
// given by outer.
MSElementDescr *deserializeDescr(const uint8_t *data, size_t size, const OuterVertices *outer = nullptr);

// The first element of a stored record into out (MSElement size) and the
// number of its direct components; 0 or DGNERR_BADELEMENT.
int decodeTopElement(const uint8_t *data, size_t size, MSElement *out, uint32_t *components,
                     const OuterVertices *outer = nullptr);

// --- adds to the active model (dgnelemio.cpp) ----------------------------------------
// Called with the first element of each graphic top-level element that
// mdlElement_add or mdlElmdscr_add is about to store in the active model;
// it may append attribute data to it (the GIS add-on's current feature),
// nothing else.  Null: none.
using AddFilter = void (*)(MSElement *el);
void setAddFilter(AddFilter fn);

} // namespace mdlhost::dgn

#endif
