// The fence: one polygon in a view for the session, its shape, the
// element selection of fence processing (inside, overlap, clip and their
// void forms), and the fence command's content.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "dgn_int.h"
#include "dgnelem_int.h"
#include "dgnscan_int.h"
#include "dgn/mdlcell.h"
#include "dgnstore_int.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"

namespace {

// Holds the one session-wide fence. Once defined, points are in UOR and closed, with the last
// point equal to the first. view is -1 whenever no fence is defined.
struct Fence {
    bool defined = false;
    int view = -1;
    std::vector<DPoint3d> points; // UOR, closed
};
// mdlFence_clear resets this to a default Fence, and every entry point reads it directly.
Fence fence;

int fail(int error)
{
    mdlErrno = error;
    return error;
}

// Compares exactly, with no tolerance, so points only nearly equal count as distinct.
bool samePoint(const DPoint3d &a, const DPoint3d &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Takes world points (UOR) as the fence when they make a polygon with area
// in the view.
int setFence(std::vector<DPoint3d> pts, int view)
{
    // The view is checked first, so an unknown view such as 8 or -1 fails with DGNERR_NOTFOUND
    // even when the points are also bad.
    MdlViewExtent extent{};
    if (!mdlhost::dgn::viewGeometry(view, extent))
        return fail(DGNERR_NOTFOUND);
    // Consecutive duplicates are dropped, and then a closing repeat of the first point is dropped
    // too. For example, {0,0},{10,0},{10,0},{0,0} becomes {0,0},{10,0},{0,0}, then {0,0},{10,0},
    // which is refused.
    pts.erase(std::unique(pts.begin(), pts.end(), samePoint), pts.end());
    if (pts.size() > 1 && samePoint(pts.front(), pts.back()))
        pts.pop_back();
    // The limit of MAX_VERTICES-1 leaves room for the closing point pushed below.
    if (pts.size() < 3 || pts.size() > MAX_VERTICES - 1u)
        return fail(DGNERR_BADELEMENT);
    for (const DPoint3d &p : pts)
        if (!mdlhost::dgn::finitePoint(p))
            return fail(DGNERR_BADELEMENT);
    // The stored fence is always closed, so mdlFence_getPoints reports n+1 points for n distinct
    // corners.
    pts.push_back(pts.front());
    // The clip of the polygon is its test: no area, no fence.
    MdlClipDescr *clip = mdlhost::dgn::clipCreate(pts, view);
    if (clip == nullptr)
        return fail(DGNERR_BADELEMENT);
    mdlClip_free(&clip);
    // The fence changes only after every check has passed, so a refused call leaves the earlier
    // fence, its view and its points as they were.
    fence.defined = true;
    fence.view = view;
    fence.points = std::move(pts);
    mdlErrno = 0;
    return 0;
}

} // namespace

namespace mdlhost::dgn {

// Returns copies of the UOR points and the view. When no fence is defined it returns false and
// leaves both outputs untouched.
bool fencePolygon(std::vector<DPoint3d> &points, int &view)
{
    if (!fence.defined)
        return false;
    points = fence.points;
    view = fence.view;
    return true;
}

} // namespace mdlhost::dgn

int mdlFence_isDefined(void) { return fence.defined ? 1 : 0; }

int mdlFence_getViewIndex(void) { return fence.defined ? fence.view : -1; }

// A count up to MAX_VERTICES is accepted here because setFence may drop a closing repeat. The
// points are converted from current units to UOR before the checks.
int mdlFence_fromPoints(const DPoint3d *points, int count, int view)
{
    if (points == nullptr || count < 3 || count > MAX_VERTICES)
        return fail(DGNERR_BADELEMENT);
    std::vector<DPoint3d> pts(points, points + count);
    mdlhost::dgn::toUor(pts.data(), count);
    return setFence(std::move(pts), view);
}

// Only SHAPE_ELM and LINE_STRING_ELM are accepted. Their vertices are already in UOR, so no
// conversion is applied.
int mdlFence_fromShape(const MSElement *shape, int view)
{
    if (shape == nullptr || mdlhost::dgn::validateElement(shape) != 0)
        return fail(DGNERR_BADELEMENT);
    int type = mdlhost::dgn::elementType(shape);
    if (type != SHAPE_ELM && type != LINE_STRING_ELM)
        return fail(DGNERR_BADELEMENT);
    const Linear_elm &l = shape->linear;
    return setFence(std::vector<DPoint3d>(l.vertice, l.vertice + l.numVerts), view);
}

// The view box corners at the low z are taken in view axes. The transpose of the view rotation
// turns them back into world coordinates, in the order low-low, high-low, high-high, low-high.
int mdlFence_fromView(int view)
{
    MdlViewExtent extent{};
    if (!mdlhost::dgn::viewGeometry(view, extent))
        return fail(DGNERR_NOTFOUND);
    DPoint3d low{}, high{};
    mdlhost::dgn::viewBox(extent, low, high);
    RotMatrix back{};
    mdlRMatrix_transpose(&back, &extent.rotation);
    std::vector<DPoint3d> pts;
    for (const DPoint3d &v : {DPoint3d{low.x, low.y, low.z}, DPoint3d{high.x, low.y, low.z},
                              DPoint3d{high.x, high.y, low.z}, DPoint3d{low.x, high.y, low.z}})
        pts.push_back(mdlhost::dgn::rotate(back, v));
    return setFence(std::move(pts), view);
}

// The caller's buffer receives a SHAPE_ELM with the stored UOR vertices, not current units. The
// buffer is zeroed only up to the element body.
int mdlFence_toShape(MSElement *shape)
{
    if (shape == nullptr)
        return fail(DGNERR_BADELEMENT);
    if (!fence.defined)
        return fail(DGNERR_NOTFOUND);
    const size_t n = fence.points.size();
    const size_t body = offsetof(Linear_elm, vertice) + n * sizeof(DPoint3d);
    std::memset(shape, 0, body);
    shape->ehdr.type = SHAPE_ELM;
    // The size fields count 16-bit words, so bytes are halved, and attrOffset equals elementSize,
    // which leaves no attribute data.
    shape->ehdr.attrOffset = shape->ehdr.elementSize = static_cast<uint32_t>(body / 2);
    if (mdlModelRef_is3D(mdlModelRef_getActive()))
        shape->ehdr.properties |= ELM_PROP_3D;
    shape->linear.numVerts = static_cast<uint32_t>(n);
    std::memcpy(shape->linear.vertice, fence.points.data(), n * sizeof(DPoint3d));
    DRange3d range{};
    // The range is written only when it can be computed; otherwise it stays zero from the memset.
    if (mdlhost::dgn::elementGeometryRange(shape, &range))
        shape->linear.dhdr.range = range;
    mdlErrno = 0;
    return 0;
}

// *count is zeroed first, so every failure reports 0 points.
int mdlFence_getPoints(DPoint3d *points, int *count, int max)
{
    if (count != nullptr)
        *count = 0;
    if (points == nullptr || count == nullptr)
        return fail(DGNERR_BADELEMENT);
    if (!fence.defined)
        return fail(DGNERR_NOTFOUND);
    // max must cover the closed point count, and a negative max is treated as 0. For example, a
    // square fence needs max of at least 5.
    if (fence.points.size() > static_cast<size_t>(std::max(max, 0)))
        return fail(DGNERR_FILEFULL);
    std::copy(fence.points.begin(), fence.points.end(), points);
    *count = static_cast<int>(fence.points.size());
    // The copied points are converted to current units in the caller's buffer.
    mdlhost::dgn::fromUor(points, *count);
    mdlErrno = 0;
    return 0;
}

void mdlFence_clear(void) { fence = Fence{}; }

// --- fence processing ------------------------------------------------------------------

namespace {

// Frees the fence clip on every return path out of mdlhost_fenceProcess.
struct ClipHolder {
    MdlClipDescr *clip = nullptr;
    ~ClipHolder() { mdlClip_free(&clip); }
};

// crossing is recorded during the scan, so the visit phase knows which candidates the clip modes
// must cut.
struct Candidate {
    DgnModelRefP model;
    uint32_t pos;
    bool crossing;
};

// The void modes are numbered from MDLFENCE_VOID upward. mdlhost_fenceModeFromLocks depends on
// this when it adds MDLFENCE_VOID to a base mode.
bool isVoid(int mode) { return mode >= MDLFENCE_VOID; }

// Whether mode takes an element that lies where (MDLCLIP_*) against the fence.
bool selects(int mode, int where)
{
    // A crossing element is taken by every mode except inside and void, meaning overlap, clip,
    // void overlap and void clip. Any other element must be inside for non-void modes and outside
    // for void ones.
    if (where == MDLCLIP_CROSSING)
        return mode != MDLFENCE_INSIDE && mode != MDLFENCE_VOID;
    return where == (isVoid(mode) ? MDLCLIP_OUTSIDE : MDLCLIP_INSIDE);
}

// Adds each piece of the element at pos on the mode's side of the fence and
// visits it.
int visitClipped(uint32_t pos, DgnModelRefP model, const MdlClipDescr *clip, int view, bool outside,
                 MdlFenceContentFunc fn, void *arg)
{
    MSElementDescr *dscr = nullptr;
    // An element that can no longer be read is skipped, and processing goes on.
    if (mdlElmdscr_read(&dscr, pos, model, 0, nullptr) == 0 || dscr == nullptr)
        return 0;
    MSElementDescr *pieces = nullptr;
    // The inside pieces are asked for in the plain clip mode and the outside pieces in void clip.
    int rc = outside ? mdlClip_element(nullptr, &pieces, dscr, model, clip, view)
                     : mdlClip_element(&pieces, nullptr, dscr, model, clip, view);
    mdlElmdscr_freeAll(&dscr);
    if (rc != 0) { // a cell or text node is not cut: it counts as overlapping
        mdlhost::dgn::setCurrentPosition(model, pos);
        return fn(pos, model, arg);
    }
    // The pieces are copies in the active model, also of a reference's
    // element.
    DgnModelRefP active = mdlModelRef_getActive();
    int result = 0;
    while (pieces != nullptr) {
        MSElementDescr *piece = pieces;
        pieces = piece->h.next;
        // Each piece is unlinked before it is added and freed, so mdlElmdscr_freeAll releases only
        // that piece and not the rest of the list.
        piece->h.next = piece->h.previous = nullptr;
        if (pieces != nullptr)
            pieces->h.previous = nullptr;
        // After a visit returns non-zero, the remaining pieces are still freed but are neither
        // added nor visited, and that result is returned.
        uint32_t added = result == 0 ? mdlElmdscr_add(piece) : 0;
        mdlElmdscr_freeAll(&piece);
        if (added != 0) {
            mdlhost::dgn::setCurrentPosition(active, added);
            result = fn(added, active, arg);
        }
    }
    return result;
}

// The models fence processing looks into: the active one, then each
// attached reference that may be located in (references lie coincident
// with the active model).
std::vector<DgnModelRefP> fenceModels(DgnModelRefP active)
{
    // The active model always comes first. If the iterator cannot be created, only the active
    // model is searched. A reference is skipped unless it may be located in, has a store, and is
    // not the active model itself.
    std::vector<DgnModelRefP> models{active};
    ModelRefIterator *it = nullptr;
    if (mdlModelRefIterator_create(&it, active, MODELREF_ITERATE_REFERENCES) != 0)
        return models;
    while (DgnModelRefP ref = mdlModelRefIterator_getNext(it)) {
        int locate = 0;
        if (mdlRefFile_getParameters(&locate, REFERENCE_LOCATE, ref) == 0 && locate &&
            mdlhost::dgn::storeDb(ref) != nullptr && !mdlModelRef_areSame(ref, active))
            models.push_back(ref);
    }
    mdlModelRefIterator_free(&it);
    return models;
}

} // namespace

// Runs in two phases. First every model is scanned and the selected elements are listed; then each
// listed element is visited, clipped where needed. The first non-zero result from fn ends
// processing and is returned unchanged.
int mdlhost_fenceProcess(int mode, const uint32_t *typeMask, int allowLocked, MdlFenceContentFunc fn, void *arg)
{
    if (fn == nullptr || mode < MDLFENCE_INSIDE || mode > MDLFENCE_VOID_CLIP)
        return fail(DGNERR_BADELEMENT);
    if (!fence.defined)
        return fail(DGNERR_NOTFOUND);
    DgnModelRefP model = mdlModelRef_getActive();
    if (mdlhost::dgn::storeDb(model) == nullptr)
        return fail(DGNERR_NOMODEL);
    const int view = fence.view;
    ClipHolder holder;
    holder.clip = mdlhost::dgn::clipCreate(fence.points, view);
    if (holder.clip == nullptr)
        return fail(DGNERR_BADELEMENT);

    mdlhost::dgn::ScanFilter filter;
    if (typeMask != nullptr)
        std::copy(typeMask, typeMask + MDLSCAN_MASK_WORDS, filter.typeMask);
    MdlViewExtent extent{};
    if (!isVoid(mode) && mdlhost::dgn::viewGeometry(view, extent) && mdlhost::dgn::isPlanView(extent.rotation)) {
        // In a plan view the fence stands on its outline: elements beyond
        // its x and y cannot meet it (the void modes want just those).
        filter.useRange = true;
        mdlhost::dgn::RangeAccumulator acc;
        // z is flattened to 0 so that only the fence's x and y extent restricts the scan.
        for (const DPoint3d &p : fence.points)
            acc.add(DPoint3d{p.x, p.y, 0});
        acc.get(filter.range);
    }

    // The candidates are fixed before the first visit: content functions
    // delete and add elements.
    std::vector<Candidate> candidates;
    for (DgnModelRefP from : fenceModels(model)) {
        int rc = mdlhost::dgn::storeScan(from, filter, [&](uint32_t pos) {
            MSElementDescr *dscr = nullptr;
            // The element is read whole so its lock flag and its place against the fence can be
            // tested.
            if (mdlElmdscr_read(&dscr, pos, from, 0, nullptr) == 0 || dscr == nullptr)
                return 0;
            if (allowLocked || !(dscr->el.ehdr.properties & ELM_PROP_LOCKED)) {
                // A negative result from mdlClip_isElemInside is an error, and the element is
                // skipped.
                int where = mdlClip_isElemInside(dscr, holder.clip, view, 1);
                // What has no geometry (application elements) lies on
                // neither side: the void modes must not take it for outside.
                DRange3d range{};
                // An element reported outside counts only if descrRange succeeds for it.
                bool somewhere = where != MDLCLIP_OUTSIDE || mdlhost::dgn::descrRange(dscr, &range) == 0;
                if (where >= 0 && somewhere && selects(mode, where))
                    candidates.push_back({from, pos, where == MDLCLIP_CROSSING});
            }
            mdlElmdscr_freeAll(&dscr);
            return 0;
        });
        // A negative scan result stops processing before any element is visited.
        if (rc < 0)
            return fail(rc);
    }

    const bool clip = mode == MDLFENCE_CLIP || mode == MDLFENCE_VOID_CLIP;
    // One element buffer is allocated and reused only to check that each candidate still exists.
    std::unique_ptr<MSElement> el(new (std::nothrow) MSElement);
    if (!el)
        return fail(DGNERR_IO);
    for (const Candidate &c : candidates) {
        // The read is a check that the candidate still exists. Its contents are not used.
        if (mdlElement_read(el.get(), c.model, c.pos) != 0)
            continue; // deleted by an earlier visit
        int result = 0;
        if (clip && c.crossing)
            result = visitClipped(c.pos, c.model, holder.clip, view, isVoid(mode), fn, arg);
        else {
            mdlhost::dgn::setCurrentPosition(c.model, c.pos);
            result = fn(c.pos, c.model, arg);
        }
        if (result != 0)
            return result;
    }
    mdlErrno = 0;
    return 0;
}

// The clip lock takes precedence over the overlap lock, and the void lock adds MDLFENCE_VOID. For
// example, with both the clip and void locks set, the result is MDLFENCE_CLIP + MDLFENCE_VOID.
int mdlhost_fenceModeFromLocks(void)
{
    const bool outside = mdlParams_getLock(LOCK_FENCE_VOID) != 0;
    int mode = mdlParams_getLock(LOCK_FENCE_CLIP)      ? MDLFENCE_CLIP
               : mdlParams_getLock(LOCK_FENCE_OVERLAP) ? MDLFENCE_OVERLAP
                                                       : MDLFENCE_INSIDE;
    return outside ? mode + MDLFENCE_VOID : mode;
}

// ---- the fence command's content ----------------------------------------------

namespace {

// The fence command's content function. A null value means no fence command is active.
MdlFenceStateFunc fenceContent = nullptr;

// arg points to the MdlFenceStateFunc copy held by mdlFence_process. Elements the locate filter
// refuses at the fence stage are skipped and return 0, so processing continues.
int visitForCommand(uint32_t pos, DgnModelRefP model, void *arg)
{
    auto *fn = static_cast<MdlFenceStateFunc *>(arg);
    if (!mdlhost::dgn::locateAccepts(MDLLOCATE_STAGE_FENCE, model, pos, nullptr, fence.view))
        return 0;
    // The filter may have read other elements.
    mdlhost::dgn::setCurrentPosition(model, pos);
    return (*fn)();
}

} // namespace

// Setting a command also resets the locate settings, so each fence command starts from the default
// locate types and lock handling.
int mdlhost_fenceCommandSet(MdlFenceStateFunc content)
{
    if (content == nullptr)
        return fail(DGNERR_BADARG);
    fenceContent = content;
    mdlhost_locateReset();
    mdlErrno = 0;
    return 0;
}

int mdlhost_fenceCommandActive(void) { return fenceContent != nullptr ? 1 : 0; }

void mdlhost_fenceCommandClear(void) { fenceContent = nullptr; }

// The content function is copied locally, so the pointer handed to mdlhost_fenceProcess refers to
// a value that stays put even if fenceContent changes during processing.
int mdlFence_process(int param)
{
    (void)param;
    if (fenceContent == nullptr)
        return fail(DGNERR_BADARG);
    MdlFenceStateFunc fn = fenceContent;
    const uint32_t *types = nullptr;
    bool allowLocked = false;
    // The element types and the locked-element choice come from the current locate settings, and
    // the mode comes from the fence locks.
    mdlhost::dgn::locateTypes(types, allowLocked);
    return mdlhost_fenceProcess(mdlhost_fenceModeFromLocks(), types, allowLocked ? 1 : 0, visitForCommand, &fn);
}
