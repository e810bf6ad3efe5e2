// Views: eight extents with open flags, fitting to the design, the redraw
// that calls the applications' view-update hooks, and the view at a point.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/base_host.h"
#include "base/mdlbase.h"
#include "dgn_int.h"
#include "dgnelem_int.h"
#include "dgnscan_int.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"

namespace {

// One view's open flag and extent; the extent's origin is in model axes, and viewBox rotates it
// into view axes before adding delta.
struct View {
    bool open;
    MdlViewExtent extent;
};

// A new session's views: a headless host has no window layout to restore,
// so the four views a default layout shows are open.
constexpr int kOpenByDefault = 4;
constexpr double kDefaultSize = 1000000.0; // UOR

// Filled lazily: viewAt calls resetViews on first use, and mdlhost_viewsReset fills them again.
View views[MDLHOST_NUM_VIEWS];
bool viewsReady = false;

// Each view gets a zero origin, a delta of kDefaultSize on every axis and the identity rotation;
// only indices below kOpenByDefault start open.
void resetViews()
{
    for (int i = 0; i < MDLHOST_NUM_VIEWS; ++i) {
        views[i].open = i < kOpenByDefault;
        views[i].extent = MdlViewExtent{};
        views[i].extent.delta = {kDefaultSize, kDefaultSize, kDefaultSize};
        mdlRMatrix_getIdentity(&views[i].extent.rotation);
    }
    viewsReady = true;
}

// Every public call goes through here, so no call ever sees uninitialised views; an index outside
// 0 .. MDLHOST_NUM_VIEWS - 1 gives null.
View *viewAt(int view)
{
    if (!viewsReady)
        resetViews();
    return view >= 0 && view < MDLHOST_NUM_VIEWS ? &views[view] : nullptr;
}

// Sets mdlErrno and returns the same code, so a caller can write return fail(code).
int fail(int error)
{
    mdlErrno = error;
    return error;
}

// Checks each pair of rows: a row with itself must dot to 1 and two different rows to 0, each
// within 1e-9. A rotation scaled by 2 dots to 4 and is refused; NaN or infinity fails the isfinite
// test.
bool orthonormal(const RotMatrix &m)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double dot = 0;
            for (int k = 0; k < 3; ++k)
                dot += m.form3d[i][k] * m.form3d[j][k];
            if (!std::isfinite(dot) || std::fabs(dot - (i == j ? 1.0 : 0.0)) > 1e-9)
                return false;
        }
    return true;
}

// The range's corners seen along the view's axes.
void viewRange(const RotMatrix &rot, const DRange3d &range, DPoint3d &low, DPoint3d &high)
{
    // A rotated box's range is not just its rotated low and high, so all eight corners are rotated
    // and accumulated. Bits 0, 1 and 2 of c choose high or low x, y and z; c = 5 is (high.x,
    // low.y, high.z).
    mdlhost::dgn::RangeAccumulator acc;
    for (int c = 0; c < 8; ++c) {
        DPoint3d p{(c & 1) ? range.high.x : range.low.x, (c & 2) ? range.high.y : range.low.y,
                   (c & 4) ? range.high.z : range.low.z};
        acc.add(mdlhost::dgn::rotate(rot, p));
    }
    DRange3d seen{};
    acc.get(seen);
    low = seen.low;
    high = seen.high;
}

void callHooks(MSElementDescr *node, int view, DgnModelRefP model)
{
    // Each VIEWUPDATE hook gets the element, the normal update mode, draw display data, the view
    // index, the node itself and the model.
    MdlViewDisplayData data{MDLHOST_DISPLAY_DRAW, 0};
    mdlhost_callHooks(MDLHOST_HOOK_VIEWUPDATE, "PIPIPI", &node->el, MDLHOST_VIEWUPDATE_NORMAL, &data, view, node, model);
}

// Walks the siblings through h.next and descends into each header's components right after the
// header, depth first.
void updateTree(MSElementDescr *node, int view, DgnModelRefP model)
{
    for (; node != nullptr; node = node->h.next) {
        callHooks(node, view, model);
        if (node->h.isHeader)
            updateTree(node->h.firstElem, view, model);
    }
}

// Whether the descriptor's range meets the view's box.
bool meetsView(MSElementDescr *dscr, const MdlViewExtent &extent)
{
    // Only x and y are compared, so depth never hides an element. A descriptor whose range cannot
    // be computed counts as outside every view.
    DPoint3d boxLow{}, boxHigh{};
    mdlhost::dgn::viewBox(extent, boxLow, boxHigh);
    DRange3d range{};
    if (mdlhost::dgn::descrRange(dscr, &range) != 0)
        return false;
    DPoint3d low{}, high{};
    viewRange(extent.rotation, range, low, high);
    return low.x <= boxHigh.x && high.x >= boxLow.x && low.y <= boxHigh.y && high.y >= boxLow.y;
}

// Symbols drawn into chosen views, each with its view.
struct Drawing {
    int view;
    std::vector<unsigned char> bytes;
};
// Shared by all views and capped in total at MDLHOST_TRANSIENT_MAX; a redraw of a view removes
// only that view's entries.
std::vector<Drawing> drawings;

void forgetDrawings(int view)
{
    drawings.erase(std::remove_if(drawings.begin(), drawings.end(), [view](const Drawing &d) { return d.view == view; }),
                   drawings.end());
}

} // namespace

namespace mdlhost::dgn {

bool viewGeometry(int view, MdlViewExtent &extent)
{
    const View *v = viewAt(view);
    if (v == nullptr)
        return false;
    extent = v->extent;
    return true;
}

// With the identity rotation, origin (10,20,0) and delta (100,50,0), this gives low (10,20,0) and
// high (110,70,0).
void viewBox(const MdlViewExtent &extent, DPoint3d &low, DPoint3d &high)
{
    low = rotate(extent.rotation, extent.origin);
    high = {low.x + extent.delta.x, low.y + extent.delta.y, low.z + extent.delta.z};
}

} // namespace mdlhost::dgn

int mdlView_isVisible(int view)
{
    const View *v = viewAt(view);
    return v != nullptr && v->open ? 1 : 0;
}

int mdlhost_viewSetOpen(int view, int open)
{
    View *v = viewAt(view);
    if (v == nullptr)
        return fail(DGNERR_NOTFOUND);
    v->open = open != 0;
    return 0;
}

int mdlhost_viewGetExtent(int view, MdlViewExtent *extent)
{
    const View *v = viewAt(view);
    if (v == nullptr || extent == nullptr)
        return fail(DGNERR_NOTFOUND);
    *extent = v->extent;
    return 0;
}

int mdlhost_viewSetExtent(int view, const MdlViewExtent *extent)
{
    View *v = viewAt(view);
    if (v == nullptr || extent == nullptr)
        return fail(DGNERR_NOTFOUND);
    // Written as !(d >= 0) so that a NaN component fails as well. A refused extent leaves the view
    // unchanged.
    const DPoint3d &d = extent->delta;
    if (!(d.x >= 0 && d.y >= 0 && d.z >= 0) || !mdlhost::dgn::finitePoint(d) ||
        !mdlhost::dgn::finitePoint(extent->origin) || !orthonormal(extent->rotation))
        return fail(DGNERR_BADELEMENT);
    v->extent = *extent;
    return 0;
}

// Clears the drawings of the selected views too; the transient display is kept.
void mdlhost_viewsReset(void)
{
    resetViews();
    drawings.clear();
}

// The second argument is ignored, and a closed view fails. The design range is measured along the
// view's axes.
int mdlView_fit(int view, int)
{
    View *v = viewAt(view);
    if (v == nullptr || !v->open)
        return fail(DGNERR_NOTFOUND);
    DRange3d range{};
    if (mdlSystem_computeDesignRange(&range.low, &range.high, mdlModelRef_getActive()) != 0)
        return fail(DGNERR_NOMODEL);
    DPoint3d low{}, high{};
    viewRange(v->extent.rotation, range, low, high);
    // A view of no width cannot be seen or fenced: a single point or a
    // straight line along an axis still gets one UOR around it.
    double *lo[2] = {&low.x, &low.y}, *hi[2] = {&high.x, &high.y};
    for (int i = 0; i < 2; ++i)
        if (*hi[i] - *lo[i] <= 0) {
            *lo[i] -= 1.0;
            *hi[i] += 1.0;
        }
    // For an orthonormal rotation the transpose is its inverse, so rotating low back gives an
    // origin that viewBox turns into low again.
    RotMatrix back{};
    mdlRMatrix_transpose(&back, &v->extent.rotation);
    v->extent.origin = mdlhost::dgn::rotate(back, low);
    // For a design that is one point, low and high start out equal and are widened to 2 UOR in x
    // and y; z is not widened, so delta.z stays 0.
    v->extent.delta = {high.x - low.x, high.y - low.y, high.z - low.z};
    mdlErrno = 0;
    return 0;
}

int mdlView_updateSingle(int view)
{
    const View *v = viewAt(view);
    if (v == nullptr || !v->open)
        return fail(DGNERR_NOTFOUND);
    DgnModelRefP model = mdlModelRef_getActive();
    if (mdlhost::dgn::storeDb(model) == nullptr)
        return fail(DGNERR_NOMODEL);
    MdlViewExtent extent = v->extent; // a hook may change the view
    forgetDrawings(view);               // the redraw erases what the view showed
    // mdlElmdscr_read returns the size read, or 0. A position that cannot be read is skipped, and
    // every callback returns 0 so the scan goes on.
    int rc = mdlhost::dgn::storeScan(model, mdlhost::dgn::ScanFilter{}, [&](uint32_t pos) {
        MSElementDescr *dscr = nullptr;
        if (mdlElmdscr_read(&dscr, pos, model, 0, nullptr) == 0 || dscr == nullptr)
            return 0;
        if (meetsView(dscr, extent))
            updateTree(dscr, view, model);
        mdlElmdscr_freeAll(&dscr);
        return 0;
    });
    if (rc < 0)
        return fail(rc);
    mdlErrno = 0;
    return 0;
}

// --- the transient display ------------------------------------------------

namespace {

// Byte copies of the elements drawn in dynamics, at most MDLHOST_TRANSIENT_MAX. Any further
// elements only raise transientDropped, which stops at INT_MAX.
std::vector<std::vector<unsigned char>> transient;
int transientDropped = 0;

void drawTransient(const MSElementDescr *node)
{
    for (; node != nullptr; node = node->h.next) {
        if (transient.size() < MDLHOST_TRANSIENT_MAX) {
            const auto *bytes = reinterpret_cast<const unsigned char *>(&node->el);
            // A size word the element does not hold is cut to the element.
            transient.emplace_back(bytes, bytes + std::min(mdlhost::dgn::elementBytes(&node->el), sizeof node->el));
        } else if (transientDropped < INT_MAX) {
            transientDropped++;
        }
        if (node->h.isHeader)
            drawTransient(node->h.firstElem);
    }
}

} // namespace

int mdlhost_transientCount(void) { return int(transient.size()); }

// Zero-fills el before copying, so bytes past the stored length read as 0. Returns -1 for a null
// el or an index out of range.
int mdlhost_transientElement(int index, MSElement *el)
{
    if (el == nullptr || index < 0 || size_t(index) >= transient.size())
        return -1;
    const std::vector<unsigned char> &bytes = transient[size_t(index)];
    memset(el, 0, sizeof *el);
    memcpy(el, bytes.data(), std::min(bytes.size(), sizeof *el));
    return 0;
}

int mdlhost_transientDropped(void) { return transientDropped; }

void mdlhost_transientClear(void)
{
    transient.clear();
    transientDropped = 0;
}

int mdlElmdscr_display(MSElementDescr *dscr, DgnModelRefP model, int drawMode)
{
    if (dscr == nullptr)
        return fail(DGNERR_BADARG);
    // Dynamics calls no hook and ignores both the views and the model; it only records into the
    // transient list.
    if (drawMode == MDLHOST_DRAW_DYNAMICS) {
        drawTransient(dscr); // the same elements a normal draw gives the hooks
        mdlErrno = 0;
        return 0;
    }
    // Otherwise every open view whose box the descriptor meets gets its hooks, and model 0 means
    // the active model.
    if (model == MDLHOST_NO_MODEL)
        model = mdlModelRef_getActive();
    for (int view = 0; view < MDLHOST_NUM_VIEWS; ++view) {
        const View *v = viewAt(view);
        if (v != nullptr && v->open && meetsView(dscr, v->extent))
            updateTree(dscr, view, model);
    }
    mdlErrno = 0;
    return 0;
}

int mdlElement_display(const MSElement *el, int drawMode)
{
    if (el == nullptr || mdlhost::dgn::validateElement(el) != 0)
        return fail(DGNERR_BADARG);
    // A temporary node holds a copy of the element, only elementBytes long; it is freed once the
    // display returns, so a hook cannot keep it.
    MSElementDescr *node = mdlhost::dgn::allocDescrNode();
    if (node == nullptr)
        return fail(DGNERR_IO);
    memcpy(&node->el, el, mdlhost::dgn::elementBytes(el));
    int rc = mdlElmdscr_display(node, MDLHOST_NO_MODEL, drawMode);
    mdlhost::dgn::freeDescrNode(node);
    return rc;
}

// The point goes to UOR, then into each open view's axes. The first view whose box holds it in x
// and y wins, so the lowest index wins where views overlap; -1 when none does or the point is
// null.
int mdlhost_viewAtPoint(const DPoint3d *point)
{
    if (point == nullptr)
        return -1;
    DPoint3d p = *point;
    mdlhost::dgn::toUor(&p, 1);
    for (int i = 0; i < MDLHOST_NUM_VIEWS; ++i) {
        const View *v = viewAt(i);
        if (!v->open)
            continue;
        DPoint3d low{}, high{};
        mdlhost::dgn::viewBox(v->extent, low, high);
        DPoint3d q = mdlhost::dgn::rotate(v->extent.rotation, p);
        if (q.x >= low.x && q.x <= high.x && q.y >= low.y && q.y <= high.y)
            return i;
    }
    return -1;
}

// viewList is read at every index from 0 to MDLHOST_NUM_VIEWS - 1. No hook is called and the
// element's range is not tested against the view; the second and third arguments are ignored.
int mdlElement_displayInSelectedViews(const MSElement *el, int, DgnModelRefP, const int *viewList)
{
    if (el == nullptr || viewList == nullptr || mdlhost::dgn::validateElement(el) != 0)
        return fail(DGNERR_BADARG);
    const auto *bytes = reinterpret_cast<const unsigned char *>(el);
    const size_t size = std::min(mdlhost::dgn::elementBytes(el), sizeof *el);
    for (int view = 0; view < MDLHOST_NUM_VIEWS; ++view) {
        const View *v = viewAt(view);
        if (viewList[view] != 0 && v != nullptr && v->open && drawings.size() < MDLHOST_TRANSIENT_MAX)
            drawings.push_back({view, std::vector<unsigned char>(bytes, bytes + size)});
    }
    mdlErrno = 0;
    return 0;
}

int mdlhost_viewDrawingCount(void) { return int(drawings.size()); }

// Gives back the stored bytes as transientElement does, and the view through view when it is not
// null.
int mdlhost_viewDrawing(int index, MSElement *el, int *view)
{
    if (el == nullptr || index < 0 || size_t(index) >= drawings.size())
        return -1;
    const Drawing &d = drawings[size_t(index)];
    memset(el, 0, sizeof *el);
    memcpy(el, d.bytes.data(), std::min(d.bytes.size(), sizeof *el));
    if (view != nullptr)
        *view = d.view;
    return 0;
}

void mdlhost_viewDrawingsClear(void) { drawings.clear(); }
