// The element locate: its settings (types, locked elements), the
// applications' locate functions with the filter, and the element a data
// point locates.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "dgn_int.h"
#include "dgnelem_int.h"
#include "dgnscan_int.h"
#include "dgnstore_int.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"

namespace {

int fail(int error)
{
    mdlErrno = error;
    return error;
}

// A command starts with the normal settings and sets its own after the
// start, before it locates or processes the fence.
struct LocateSettings {
    uint32_t typeMask[MDLSCAN_MASK_WORDS] = {};
    bool anyType = true;
    bool allowLocked = false;
};
LocateSettings settings;

struct LocateFunction {
    MdlLocateFilterFunc fn = nullptr;
    MdlDesc *owner = nullptr; // current while fn runs
};
LocateFunction functions[MDLLOCATE_SLOTS];
bool cursorShown = false;

struct ClipHolder {
    MdlClipDescr *clip = nullptr;
    ~ClipHolder() { mdlClip_free(&clip); }
};

} // namespace

namespace mdlhost::dgn {

void locateTypes(const uint32_t *&mask, bool &allowLocked)
{
    mask = settings.anyType ? nullptr : settings.typeMask;
    allowLocked = settings.allowLocked;
}

bool locateAccepts(int stage, DgnModelRefP model, uint32_t pos, const DPoint3d *point, int view)
{
    const LocateFunction f = functions[MDLLOCATE_FILTER];
    if (f.fn == nullptr)
        return true;
    std::unique_ptr<MSElement> el(new (std::nothrow) MSElement);
    if (!el || mdlElement_read(el.get(), model, pos) != 0)
        return false;
    DPoint3d at{};
    if (point != nullptr)
        at = *point;
    MdlDesc *outer = mdlhost_setCurrMdlDesc(f.owner != nullptr ? f.owner : mdlSystem_getCurrMdlDesc());
    int answer = f.fn(stage, el.get(), model, pos, point != nullptr ? &at : nullptr, view);
    mdlhost_setCurrMdlDesc(outer);
    return answer == MDLLOCATE_ACCEPT;
}

} // namespace mdlhost::dgn

void mdlLocate_noElemNoLocked(void) { settings.allowLocked = false; }

void mdlLocate_allowLocked(void) { settings.allowLocked = true; }

void mdlLocate_setElemSearchMask(int count, const int *types)
{
    std::fill(settings.typeMask, settings.typeMask + MDLSCAN_MASK_WORDS, 0u);
    settings.anyType = true;
    if (types == nullptr || count <= 0)
        return;
    for (int i = 0; i < count && i < 256; i++) {
        if (types[i] < 0 || types[i] > 255)
            continue;
        MDLSCAN_MASK_SET(settings.typeMask, types[i]);
        settings.anyType = false;
    }
}

void mdlLocate_normal(void) { settings = LocateSettings{}; }

// Each data point locates afresh (there is no list of hits to step
// through), so there is nothing to forget.
void mdlLocate_init(void) {}

void mdlLocate_setCursor(void) { cursorShown = true; }

int mdlhost_locateCursorShown(void) { return cursorShown ? 1 : 0; }

int mdlLocate_setFunction(int slot, MdlLocateFilterFunc fn)
{
    if (slot < 0 || slot >= MDLLOCATE_SLOTS)
        return -1;
    functions[slot].fn = fn;
    functions[slot].owner = fn != nullptr ? mdlSystem_getCurrMdlDesc() : nullptr;
    return 0;
}

int mdlhost_locateTake(DgnModelRefP model, uint32_t pos, const DPoint3d *point, int view)
{
    return mdlhost::dgn::locateAccepts(MDLLOCATE_STAGE_ACCEPT, model, pos, point, view) ? 1 : 0;
}

void mdlhost_locateReset(void)
{
    settings = LocateSettings{};
    for (LocateFunction &f : functions)
        f = LocateFunction{};
    cursorShown = false;
}

void mdlhost_locateForget(MdlDesc *desc)
{
    if (desc == nullptr)
        return;
    for (LocateFunction &f : functions)
        if (f.owner == desc)
            f = LocateFunction{};
}

// ---- locating an element at a data point -------------------------------------

namespace {

// Square boxes around the point as the view sees it, smallest first: the
// element met by the smallest box is the nearest one, near enough.
constexpr int kLocateBoxes = 4;

std::vector<DPoint3d> locateBox(const MdlViewExtent &extent, const DPoint3d &at, double half)
{
    DPoint3d c = mdlhost::dgn::rotate(extent.rotation, at);
    RotMatrix back{};
    mdlRMatrix_transpose(&back, &extent.rotation);
    std::vector<DPoint3d> pts;
    for (const DPoint3d &v : {DPoint3d{c.x - half, c.y - half, c.z}, DPoint3d{c.x + half, c.y - half, c.z},
                              DPoint3d{c.x + half, c.y + half, c.z}, DPoint3d{c.x - half, c.y + half, c.z},
                              DPoint3d{c.x - half, c.y - half, c.z}})
        pts.push_back(mdlhost::dgn::rotate(back, v));
    return pts;
}

struct Hit {
    int box; // the smallest box that meets the element
    uint32_t pos;
};

} // namespace

int mdlhost_locateElement(uint32_t *pos, const DPoint3d *point, double tolerance, int view)
{
    if (pos == nullptr || point == nullptr)
        return fail(DGNERR_BADARG);
    *pos = 0;
    DgnModelRefP model = mdlModelRef_getActive();
    if (mdlhost::dgn::storeDb(model) == nullptr)
        return fail(DGNERR_NOMODEL);
    MdlViewExtent extent{};
    if (!mdlhost::dgn::viewGeometry(view, extent))
        return fail(DGNERR_NOTFOUND);
    DPoint3d at = *point;
    mdlhost::dgn::toUor(&at, 1);
    const double half = mdlhost::dgn::lengthToUor(tolerance);
    if (!mdlhost::dgn::finitePoint(at) || !std::isfinite(half) || !(half > 0))
        return fail(DGNERR_BADARG);

    ClipHolder boxes[kLocateBoxes];
    for (int k = 0; k < kLocateBoxes; k++) {
        boxes[k].clip = mdlhost::dgn::clipCreate(locateBox(extent, at, half / std::pow(4.0, kLocateBoxes - 1 - k)), view);
        if (boxes[k].clip == nullptr)
            return fail(DGNERR_BADARG); // too small to have an area
    }
    mdlhost::dgn::ScanFilter filter;
    if (!settings.anyType)
        std::copy(settings.typeMask, settings.typeMask + MDLSCAN_MASK_WORDS, filter.typeMask);
    if (mdlhost::dgn::isPlanView(extent.rotation)) {
        filter.useRange = true;
        filter.range.low = {at.x - half, at.y - half, 0};
        filter.range.high = {at.x + half, at.y + half, 0};
    }
    std::vector<Hit> hits;
    int rc = mdlhost::dgn::storeScan(model, filter, [&](uint32_t p) {
        MSElementDescr *dscr = nullptr;
        if (mdlElmdscr_read(&dscr, p, model, 0, nullptr) == 0 || dscr == nullptr)
            return 0;
        if (settings.allowLocked || !(dscr->el.ehdr.properties & ELM_PROP_LOCKED))
            for (int k = 0; k < kLocateBoxes; k++)
                if (mdlClip_isElemInside(dscr, boxes[k].clip, view, 1) > MDLCLIP_OUTSIDE) {
                    hits.push_back({k, p});
                    break;
                }
        mdlElmdscr_freeAll(&dscr);
        return 0;
    });
    if (rc < 0)
        return fail(rc);
    // Nearest first; of the elements the same box meets, the newest (drawn
    // last, so on top) first.
    std::sort(hits.begin(), hits.end(),
              [](const Hit &a, const Hit &b) { return a.box != b.box ? a.box < b.box : a.pos > b.pos; });
    for (const Hit &h : hits) {
        if (!mdlhost::dgn::locateAccepts(MDLLOCATE_STAGE_POINT, model, h.pos, point, view))
            continue;
        mdlhost::dgn::setCurrentPosition(model, h.pos);
        *pos = h.pos;
        mdlErrno = 0;
        return 0;
    }
    return fail(DGNERR_NOTFOUND);
}
