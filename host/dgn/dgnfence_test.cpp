// The fence and the views: definitions and refusals, fences from views
// fitted to the design, the view-update hook, fence processing with its
// snapshot of candidates, and the element a data point locates.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/mdlapp.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "dgn_testing.h"

namespace {

// An open 100 by 100 square at z=0. Most tests use it as the fence and add elements inside it,
// across it and outside it.
const DPoint3d kSquare[] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};

// The fence and the views are global state, so each test clears them both before and after it
// runs.
class FenceTest : public dgntest::DgnTest {
  protected:
    void SetUp() override
    {
        DgnTest::SetUp();
        mdlhost_viewsReset();
        mdlFence_clear();
    }
    void TearDown() override
    {
        mdlFence_clear();
        mdlhost_viewsReset();
        DgnTest::TearDown();
    }

    // Adds a line to the active model. locked is passed through the lock slot of
    // mdlElement_setProperties, and the file position is returned, which is nonzero on success.
    uint32_t addLine(DPoint3d a, DPoint3d b, bool locked = false)
    {
        auto el = std::make_unique<MSElement>();
        const DPoint3d pts[2] = {a, b};
        EXPECT_EQ(mdlLine_create(el.get(), nullptr, pts), 0);
        int lock = locked ? 1 : 0;
        EXPECT_EQ(mdlElement_setProperties(el.get(), nullptr, nullptr, nullptr, &lock, nullptr, nullptr, nullptr,
                                           nullptr),
                  0);
        uint32_t pos = mdlElement_add(el.get());
        EXPECT_NE(pos, 0u);
        return pos;
    }
    // Adds a one-character text "A" of size 5 at origin and returns its position.
    uint32_t addText(DPoint3d origin)
    {
        auto el = std::make_unique<MSElement>();
        TextSizeParam size{5, 5};
        TextParam params{1, 2, 1.0, 1, {-1, -1}};
        EXPECT_EQ(mdlText_create(el.get(), nullptr, "A", &origin, nullptr, &size, &params), 0);
        uint32_t pos = mdlElement_add(el.get());
        EXPECT_NE(pos, 0u);
        return pos;
    }
    // Deletes by position in the active model, using an undoable delete.
    static void deleteAt(uint32_t pos)
    {
        auto el = std::make_unique<MSElement>();
        ASSERT_EQ(mdlElement_read(el.get(), mdlModelRef_getActive(), pos), 0);
        ASSERT_EQ(mdlElement_undoableDelete(el.get(), pos, 0), 0);
    }
    // A buffer of MAX_VERTICES holds any stored fence, closing point included. It is then cut down
    // to the count reported.
    static std::vector<DPoint3d> fencePoints()
    {
        std::vector<DPoint3d> pts(MAX_VERTICES);
        int n = 0;
        EXPECT_EQ(mdlFence_getPoints(pts.data(), &n, MAX_VERTICES), 0);
        pts.resize(static_cast<size_t>(n));
        return pts;
    }
};

TEST_F(FenceTest, DefinitionsAndRefusalsKeepTheFenceConsistent)
{
    EXPECT_FALSE(mdlFence_isDefined());
    EXPECT_EQ(mdlFence_getViewIndex(), -1);
    // The fence is set in view 3 from four corners, and it comes back closed with five points.
    ASSERT_EQ(mdlFence_fromPoints(kSquare, 4, 3), 0);
    EXPECT_TRUE(mdlFence_isDefined());
    EXPECT_EQ(mdlFence_getViewIndex(), 3);
    std::vector<DPoint3d> pts = fencePoints();
    ASSERT_EQ(pts.size(), 5u); // closed
    EXPECT_DOUBLE_EQ(pts[2].x, 100);
    // The fifth point repeats the first, so its y is 0.
    EXPECT_DOUBLE_EQ(pts[4].y, 0);

    const DPoint3d line[] = {{0, 0, 0}, {50, 50, 0}, {100, 100, 0}};
    // Removing duplicates leaves only {0,0} and {10,0}, which is too few points.
    const DPoint3d twice[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {0, 0, 0}};
    const DPoint3d nan[] = {{0, 0, 0}, {NAN, 0, 0}, {10, 10, 0}};
    struct Case {
        const char *what;
        const DPoint3d *pts;
        int n, view, error;
    } refused[] = {
        {"two points", kSquare, 2, 0, DGNERR_BADELEMENT},
        {"on one line", line, 3, 0, DGNERR_BADELEMENT},
        {"repeated points leave two", twice, 4, 0, DGNERR_BADELEMENT},
        {"not a number", nan, 3, 0, DGNERR_BADELEMENT},
        {"view 8", kSquare, 4, 8, DGNERR_NOTFOUND},
        {"view -1", kSquare, 4, -1, DGNERR_NOTFOUND},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        // Each refusal returns its error code and leaves the view 3 fence in place.
        EXPECT_EQ(mdlFence_fromPoints(c.pts, c.n, c.view), c.error);
        EXPECT_EQ(mdlFence_getViewIndex(), 3);
        EXPECT_EQ(fencePoints().size(), 5u);
    }

    mdlFence_clear();
    mdlFence_clear(); // a second clear without a fence is harmless
    EXPECT_FALSE(mdlFence_isDefined());
    auto shape = std::make_unique<MSElement>();
    // With no fence, the shape cannot be built and the buffer is left as it was.
    EXPECT_EQ(mdlFence_toShape(shape.get()), DGNERR_NOTFOUND);

    // The keyin does the same, twice in a row as the editing tool queues it.
    ASSERT_EQ(mdlFence_fromPoints(kSquare, 4, 0), 0);
    EXPECT_EQ(mdlhost_keyin("fence delete"), MDLHOST_KEYIN_OK);
    EXPECT_FALSE(mdlFence_isDefined());
    // The upper-case keyin is also accepted, and with no fence left it still returns OK.
    EXPECT_EQ(mdlhost_keyin("FENCE DELETE"), MDLHOST_KEYIN_OK);
}

TEST_F(FenceTest, ShapesGoInAndComeOutInCurrentUnits)
{
    auto shape = std::make_unique<MSElement>();
    ASSERT_EQ(mdlShape_create(shape.get(), nullptr, kSquare, 4, 0), 0);
    // The shape's vertices are stored as the fence and then rebuilt as a closed SHAPE_ELM.
    ASSERT_EQ(mdlFence_fromShape(shape.get(), 1), 0);
    auto back = std::make_unique<MSElement>();
    ASSERT_EQ(mdlFence_toShape(back.get()), 0);
    EXPECT_EQ(mdlElement_getType(back.get()), SHAPE_ELM);
    ASSERT_EQ(back->linear.numVerts, 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(back->linear.vertice[i].x, kSquare[i].x);
        EXPECT_DOUBLE_EQ(back->linear.vertice[i].y, kSquare[i].y);
    }
    DRange3d range{};
    ASSERT_EQ(mdlElement_extractRange(&range, back.get()), 0);
    // The rebuilt shape carries a range computed from its vertices.
    EXPECT_DOUBLE_EQ(range.high.x, 100);

    // A line is no outline.
    auto line = std::make_unique<MSElement>();
    ASSERT_EQ(mdlLine_create(line.get(), nullptr, kSquare), 0);
    EXPECT_EQ(mdlFence_fromShape(line.get(), 1), DGNERR_BADELEMENT);

    // Under master units (1000 UOR per m) points are metres both ways.
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    const DPoint3d metres[] = {{0, 0, 0}, {0.5, 0, 0}, {0.5, 0.25, 0}};
    ASSERT_EQ(mdlFence_fromPoints(metres, 3, 0), 0);
    std::vector<DPoint3d> pts = fencePoints();
    // The transform ends after the read-back, so toShape then shows the raw UOR: 0.5 m is 500 and
    // 0.25 m is 250.
    mdlCurrTrans_end();
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_DOUBLE_EQ(pts[1].x, 0.5);
    ASSERT_EQ(mdlFence_toShape(back.get()), 0);
    EXPECT_DOUBLE_EQ(back->linear.vertice[1].x, 500);
    EXPECT_DOUBLE_EQ(back->linear.vertice[2].y, 250);
}

TEST_F(FenceTest, SelfCrossingOutlineIsRepaired)
{
    // The bow tie's edges cross at (50,50). The test expects both side lobes to count as inside
    // and the lower middle to count as outside.
    const DPoint3d bowTie[] = {{0, 0, 0}, {100, 100, 0}, {100, 0, 0}, {0, 100, 0}};
    ASSERT_EQ(mdlFence_fromPoints(bowTie, 4, 0), 0);
    MdlClipDescr *clip = nullptr;
    // The clip of the current fence is returned to the caller, who must free it.
    ASSERT_EQ(mdlClip_getFence(&clip), 0);
    struct Case {
        DPoint3d at;
        int where;
    } cases[] = {{{10, 50, 0}, MDLCLIP_INSIDE}, {{90, 50, 0}, MDLCLIP_INSIDE}, {{50, 10, 0}, MDLCLIP_OUTSIDE}};
    for (const Case &c : cases) {
        auto el = std::make_unique<MSElement>();
        // A zero-length line serves as a point probe for the inside test.
        const DPoint3d pts[2] = {c.at, c.at};
        ASSERT_EQ(mdlLine_create(el.get(), nullptr, pts), 0);
        MSElementDescr *d = nullptr;
        ASSERT_EQ(mdlElmdscr_new(&d, nullptr, el.get()), 0);
        EXPECT_EQ(mdlClip_isElemInside(d, clip, 0, 1), c.where) << c.at.x << "," << c.at.y;
        mdlElmdscr_freeAll(&d);
    }
    mdlClip_free(&clip);
    // mdlClip_free also clears the caller's pointer.
    EXPECT_EQ(clip, nullptr);
}

TEST_F(FenceTest, FittedViewGivesTheDesignRangeAsFence)
{
    MdlViewExtent before{};
    ASSERT_EQ(mdlhost_viewGetExtent(1, &before), 0);
    // With an empty design the fit fails and the view keeps its previous extent.
    EXPECT_EQ(mdlView_fit(1, 0), DGNERR_NOMODEL); // nothing to fit to
    MdlViewExtent same{};
    ASSERT_EQ(mdlhost_viewGetExtent(1, &same), 0);
    EXPECT_DOUBLE_EQ(same.delta.x, before.delta.x);

    addLine({-20, 10, 0}, {300, 40, 0});
    addLine({0, -5, 0}, {10, 90, 0});
    // The fit spans exactly the two lines' range, x -20..300 and y -5..90, and the fence from the
    // view takes those corners.
    ASSERT_EQ(mdlView_fit(1, 0), 0);
    ASSERT_EQ(mdlFence_fromView(1), 0);
    EXPECT_EQ(mdlFence_getViewIndex(), 1);
    std::vector<DPoint3d> pts = fencePoints();
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_DOUBLE_EQ(pts[0].x, -20);
    EXPECT_DOUBLE_EQ(pts[0].y, -5);
    EXPECT_DOUBLE_EQ(pts[2].x, 300);
    EXPECT_DOUBLE_EQ(pts[2].y, 90);

    EXPECT_TRUE(mdlView_isVisible(0));
    EXPECT_FALSE(mdlView_isVisible(6));
    // View 6 is closed and view 8 is beyond the view count.
    EXPECT_FALSE(mdlView_isVisible(8));
    EXPECT_EQ(mdlView_fit(6, 0), DGNERR_NOTFOUND); // closed
    ASSERT_EQ(mdlhost_viewSetOpen(6, 1), 0);
    // Once view 6 is opened, it can be fitted.
    EXPECT_EQ(mdlView_fit(6, 0), 0);
    const DPoint3d inView1{100, 50, 0}, nowhere{5000, 5000, 0};
    EXPECT_EQ(mdlhost_viewAtPoint(&inView1), 0); // view 0 shows 0..1000000 too
    EXPECT_EQ(mdlhost_viewAtPoint(&nowhere), 0);
    ASSERT_EQ(mdlhost_viewSetOpen(0, 0), 0);
    // With view 0 closed, the same point goes to view 1, which was fitted around the lines.
    EXPECT_EQ(mdlhost_viewAtPoint(&inView1), 1);
}

// One call to the view-update hook as the tests record it.
struct HookCall {
    int type;
    bool component;
    int mode;
    bool draw;
    int view;
};
std::vector<HookCall> hookCalls;

// The hook must get the descriptor's own element. component is true when the complex bit is set in
// the type byte.
int viewHook(MSElement *el, int mode, MdlViewDisplayData *data, int view, MSElementDescr *dscr, DgnModelRefP)
{
    EXPECT_EQ(el, &dscr->el);
    hookCalls.push_back({mdlElement_getType(el), (el->ehdr.type & ELM_COMPLEX_BIT) != 0, mode,
                         (data->flags & MDLHOST_DISPLAY_DRAW) != 0, view});
    return 0;
}

TEST_F(FenceTest, ViewUpdateCallsTheHookForShownElementsAndComponents)
{
    // The hook is registered while the test application is current, and the previous application
    // is then restored.
    MdlDesc *app = mdlhost_registerApplication("VIEWHOOKTEST", nullptr);
    ASSERT_NE(app, nullptr);
    MdlDesc *was = mdlhost_setCurrMdlDesc(app);
    mdlSystem_setFunction(MDLHOST_HOOK_VIEWUPDATE, reinterpret_cast<MdlFunctionP>(viewHook));
    mdlhost_setCurrMdlDesc(was);

    addLine({10, 10, 0}, {20, 20, 0});
    auto hdr = std::make_unique<MSElement>();
    ASSERT_EQ(mdlComplexChain_createHeader(hdr.get(), 0, 0), 0);
    MSElementDescr *chain = nullptr;
    ASSERT_EQ(mdlElmdscr_new(&chain, nullptr, hdr.get()), 0);
    for (double x : {50.0, 60.0}) {
        auto part = std::make_unique<MSElement>();
        const DPoint3d pts[2] = {{x, 0, 0}, {x + 10, 0, 0}};
        ASSERT_EQ(mdlLine_create(part.get(), nullptr, pts), 0);
        ASSERT_EQ(mdlElmdscr_appendElement(chain, part.get()), 0);
    }
    // A chain header with two line components from x 50 to 70 is stored as one descriptor.
    const uint32_t chainPos = mdlElmdscr_add(chain);
    ASSERT_NE(chainPos, 0u);
    mdlElmdscr_freeAll(&chain);
    addLine({5000, 5000, 0}, {5100, 5000, 0}); // beyond the view

    MdlViewExtent extent{};
    ASSERT_EQ(mdlhost_viewGetExtent(2, &extent), 0);
    // View 2 now shows x 0..100 and y -10..90. It holds the first line and the chain, but not the
    // line at 5000.
    extent.origin = {0, -10, 0};
    extent.delta = {100, 100, 0};
    ASSERT_EQ(mdlhost_viewSetExtent(2, &extent), 0);
    hookCalls.clear();
    ASSERT_EQ(mdlView_updateSingle(2), 0);
    // Four calls arrive in order: the line, the chain header, and its two components with the
    // complex bit set.
    ASSERT_EQ(hookCalls.size(), 4u);
    const int types[] = {LINE_ELM, CMPLX_STRING_ELM, LINE_ELM, LINE_ELM};
    const bool components[] = {false, false, true, true};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(hookCalls[i].type, types[i]) << i;
        EXPECT_EQ(hookCalls[i].component, components[i]) << i;
        EXPECT_EQ(hookCalls[i].mode, MDLHOST_VIEWUPDATE_NORMAL);
        EXPECT_TRUE(hookCalls[i].draw);
        EXPECT_EQ(hookCalls[i].view, 2);
    }
    hookCalls.clear();
    // A closed view is not updated, and the hook is not called.
    EXPECT_EQ(mdlView_updateSingle(5), DGNERR_NOTFOUND); // closed
    EXPECT_TRUE(hookCalls.empty());

    // One element drawn on its own reaches the open views that show it:
    // view 2 and the three other open ones, whose default box holds it too.
    auto line = std::make_unique<MSElement>();
    const DPoint3d pts[2] = {{10, 10, 0}, {20, 20, 0}};
    ASSERT_EQ(mdlLine_create(line.get(), nullptr, pts), 0);
    ASSERT_EQ(mdlElement_display(line.get(), 0), 0);
    ASSERT_EQ(hookCalls.size(), 4u);
    EXPECT_EQ(hookCalls[0].type, LINE_ELM);
    EXPECT_FALSE(hookCalls[0].component);
    EXPECT_EQ(mdlElement_display(nullptr, 0), DGNERR_BADARG);

    // Drawn in dynamics, a chain goes to the transient display only: the
    // header, then its components; no hook sees it.
    hookCalls.clear();
    mdlhost_transientClear();
    MSElementDescr *shown = nullptr;
    ASSERT_GT(mdlElmdscr_read(&shown, chainPos, MDLHOST_NO_MODEL, 0, nullptr), 0);
    ASSERT_EQ(mdlElmdscr_display(shown, MDLHOST_NO_MODEL, MDLHOST_DRAW_DYNAMICS), 0);
    mdlElmdscr_freeAll(&shown);
    EXPECT_TRUE(hookCalls.empty());
    // The chain gives three transient elements: the header and its two lines.
    ASSERT_EQ(mdlhost_transientCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(mdlhost_transientElement(i, line.get()), 0);
        EXPECT_EQ(mdlElement_getType(line.get()), types[i + 1]) << i;
    }
    // An index past the last transient element returns -1.
    EXPECT_EQ(mdlhost_transientElement(3, line.get()), -1);
    mdlhost_transientClear();
    EXPECT_EQ(mdlhost_transientCount(), 0);

    // Drawn into chosen views: only the open ones of the list, no hook sees
    // it, and a redraw of a view erases that view's drawings only.
    hookCalls.clear();
    mdlhost_viewDrawingsClear();
    // Views 1, 2 and 5 are asked for. Only 1 and 2 are open, so two drawings are recorded, in view
    // order.
    int views[MDLHOST_NUM_VIEWS] = {0, 1, 1, 0, 0, 1, 0, 0}; // 5 is closed
    ASSERT_EQ(mdlElement_displayInSelectedViews(line.get(), 0, MDLHOST_NO_MODEL, views), 0);
    EXPECT_TRUE(hookCalls.empty());
    ASSERT_EQ(mdlhost_viewDrawingCount(), 2);
    int view = -1;
    MSElement drawn{};
    ASSERT_EQ(mdlhost_viewDrawing(0, &drawn, &view), 0);
    EXPECT_EQ(view, 1);
    EXPECT_EQ(mdlElement_getType(&drawn), LINE_ELM);
    ASSERT_EQ(mdlhost_viewDrawing(1, &drawn, &view), 0);
    EXPECT_EQ(view, 2);
    EXPECT_EQ(mdlhost_viewDrawing(2, &drawn, &view), -1);
    ASSERT_EQ(mdlView_updateSingle(2), 0);
    // Updating view 2 leaves just the view 1 drawing.
    ASSERT_EQ(mdlhost_viewDrawingCount(), 1);
    ASSERT_EQ(mdlhost_viewDrawing(0, &drawn, &view), 0);
    EXPECT_EQ(view, 1);
    EXPECT_EQ(mdlElement_displayInSelectedViews(nullptr, 0, MDLHOST_NO_MODEL, views), DGNERR_BADARG);
    EXPECT_EQ(mdlElement_displayInSelectedViews(line.get(), 0, MDLHOST_NO_MODEL, nullptr), DGNERR_BADARG);
    mdlhost_viewsReset();
    // Resetting the views also drops the drawings.
    EXPECT_EQ(mdlhost_viewDrawingCount(), 0);
    mdlhost_unregisterApplication(app);
}

// Fence processing: the content function deletes a later candidate and adds
// an element inside the fence on its first call.
struct Processing {
    // Positions in the order they were visited.
    std::vector<uint32_t> visited;
    // The element the first call deletes, which is a later candidate.
    uint32_t deleteOnFirst = 0;
    // Position of the line the first call adds inside the fence.
    uint32_t added = 0;
    // The visit count on which content returns 7. With 0 it never stops early, since the count is
    // always at least 1.
    int stopAfter = 0;
};

// On its first call it deletes deleteOnFirst, if that can still be read, and adds a line at y=80
// inside the fence. That line must not be visited, because the candidates are fixed beforehand.
int content(uint32_t pos, DgnModelRefP model, void *arg)
{
    auto *p = static_cast<Processing *>(arg);
    EXPECT_EQ(model, mdlModelRef_getActive());
    p->visited.push_back(pos);
    if (p->visited.size() == 1) {
        auto el = std::make_unique<MSElement>();
        if (mdlElement_read(el.get(), model, p->deleteOnFirst) == 0)
            mdlElement_undoableDelete(el.get(), p->deleteOnFirst, 0);
        const DPoint3d pts[2] = {{10, 80, 0}, {20, 80, 0}};
        mdlLine_create(el.get(), nullptr, pts);
        p->added = mdlElement_add(el.get());
    }
    return static_cast<int>(p->visited.size()) == p->stopAfter ? 7 : 0;
}

TEST_F(FenceTest, ProcessingVisitsASnapshotOfTheSelection)
{
    const std::vector<uint32_t> lines = [] {
        // A type mask that selects only LINE_ELM.
        std::vector<uint32_t> m(MDLSCAN_MASK_WORDS, 0);
        MDLSCAN_MASK_SET(m.data(), LINE_ELM);
        return m;
    }();
    struct Case {
        const char *what;
        int mode;
        bool linesOnly;
        int allowLocked;
        std::string want; // names of the visited elements; '+' a clip piece
    } cases[] = {
        {"inside", MDLFENCE_INSIDE, false, 0, "AF"},
        {"overlap with locked", MDLFENCE_OVERLAP, false, 1, "ACEF"},
        {"inside, lines, locked", MDLFENCE_INSIDE, true, 1, "AE"},
        {"clip", MDLFENCE_CLIP, true, 0, "A+"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::map<uint32_t, char> names;
        names[addLine({10, 10, 0}, {20, 10, 0})] = 'A';
        uint32_t b = addLine({30, 10, 0}, {40, 10, 0});
        names[b] = 'B';
        uint32_t crossing = addLine({50, 50, 0}, {150, 50, 0});
        names[crossing] = 'C';
        names[addLine({200, 10, 0}, {210, 10, 0})] = 'D';
        names[addLine({60, 20, 0}, {70, 20, 0}, true)] = 'E';
        names[addText({50, 30, 0})] = 'F';
        // Elements at or beyond this position were created during processing.
        const uint32_t end = mdlModelRef_getEof(mdlModelRef_getActive());
        ASSERT_EQ(mdlFence_fromPoints(kSquare, 4, 0), 0);

        Processing p;
        p.deleteOnFirst = b;
        ASSERT_EQ(mdlhost_fenceProcess(c.mode, c.linesOnly ? lines.data() : nullptr, c.allowLocked, content, &p), 0);
        std::string got;
        for (uint32_t pos : p.visited) {
            auto it = names.find(pos);
            // An unnamed position at or beyond end that is not the added line is a clip piece.
            // Anything else is marked '?'.
            got += it != names.end() ? it->second : (pos >= end && pos != p.added ? '+' : '?');
        }
        EXPECT_EQ(got, c.want);
        if (c.mode == MDLFENCE_CLIP) {
            // The inside part was added and visited; the element itself stays.
            auto el = std::make_unique<MSElement>();
            ASSERT_EQ(mdlElement_read(el.get(), mdlModelRef_getActive(), p.visited.back()), 0);
            ASSERT_EQ(mdlElement_getType(el.get()), LINE_ELM);
            // The piece runs from 50, where C starts, to the fence edge at 100.
            EXPECT_DOUBLE_EQ(el->line.start.x, 50);
            EXPECT_DOUBLE_EQ(el->line.end.x, 100);
            ASSERT_EQ(mdlElement_read(el.get(), mdlModelRef_getActive(), crossing), 0);
            EXPECT_DOUBLE_EQ(el->line.end.x, 150);
        }
        // Next case on an empty design.
        for (const auto &[pos, name] : names)
            if (name != 'B')
                deleteAt(pos);
        // Clip pieces are the visited positions that have no name.
        for (uint32_t pos : p.visited)
            if (names.find(pos) == names.end())
                deleteAt(pos);
        if (p.added != 0)
            deleteAt(p.added);
    }
}

TEST_F(FenceTest, ProcessingStopsOnNonZeroAndNeedsAFence)
{
    Processing p;
    // Without a fence, processing fails before any scan.
    EXPECT_EQ(mdlhost_fenceProcess(MDLFENCE_INSIDE, nullptr, 1, content, &p), DGNERR_NOTFOUND);
    addLine({10, 10, 0}, {20, 10, 0});
    addLine({30, 10, 0}, {40, 10, 0});
    ASSERT_EQ(mdlFence_fromPoints(kSquare, 4, 0), 0);
    p.stopAfter = 1;
    // The first visit returns 7, which ends processing and becomes the return value.
    EXPECT_EQ(mdlhost_fenceProcess(MDLFENCE_INSIDE, nullptr, 1, content, &p), 7);
    EXPECT_EQ(p.visited.size(), 1u);
}

} // namespace

namespace {

std::vector<uint32_t> commandVisits;
// Set to -1 so a test can tell whether a visit has happened.
DgnModelRefP commandModel = -1;
// A fence command's content takes no arguments, so it reads the current element that
// visitForCommand set.
int recordCurrent()
{
    DgnModelRefP model = MDLHOST_NO_MODEL;
    commandVisits.push_back(mdlElement_getFilePos(FILEPOS_CURRENT, &model));
    commandModel = model;
    return 0;
}

TEST_F(FenceTest, TheFenceCommandTakesTheLocateSettingsAndTheLocksWhenProcessed)
{
    // Processing with no fence command is refused.
    EXPECT_EQ(mdlFence_process(0), DGNERR_BADARG); // no command
    uint32_t a = addLine({10, 10, 0}, {20, 10, 0});
    uint32_t locked = addLine({30, 10, 0}, {40, 10, 0}, true);
    uint32_t text = addText({50, 30, 0});
    uint32_t crossing = addLine({50, 50, 0}, {150, 50, 0});
    const uint32_t end = mdlModelRef_getEof(mdlModelRef_getActive());
    ASSERT_EQ(mdlFence_fromPoints(kSquare, 4, 0), 0);

    struct Case {
        const char *what;
        std::vector<int> types;
        bool allowLocked;
        int clipLock;
        std::vector<uint32_t> want; // 0: a clip piece
    } cases[] = {
        {"every type, inside", {}, false, 0, {a, text}},
        {"lines with locked ones", {LINE_ELM}, true, 0, {a, locked}},
        {"clip", {LINE_ELM, TEXT_ELM}, false, 1, {a, text, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mdlState_startFenceCommand(recordCurrent, nullptr, nullptr, nullptr, 2, 0, 3), 0);
        EXPECT_EQ(mdlhost_fenceCommandActive(), 1);
        if (c.allowLocked)
            mdlLocate_allowLocked();
        else
            mdlLocate_noElemNoLocked();
        // An empty list, of size 0, stands for every type.
        mdlLocate_setElemSearchMask(int(c.types.size()), c.types.data());
        // The clip lock alone switches the mode from inside to clip.
        ASSERT_EQ(mdlParams_setLock(LOCK_FENCE_CLIP, c.clipLock), 0);
        commandVisits.clear();
        ASSERT_EQ(mdlFence_process(0), 0);
        ASSERT_EQ(commandVisits.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); i++) {
            if (c.want[i] == 0) {
                EXPECT_GE(commandVisits[i], end); // the clipped piece, appended
                deleteAt(commandVisits[i]);
            } else
                EXPECT_EQ(commandVisits[i], c.want[i]);
        }
        // The last visit, including a clip piece, was in the active model.
        EXPECT_TRUE(mdlModelRef_areSame(commandModel, mdlModelRef_getActive()));
        (void)crossing;
    }
    // The clip lock is reset so later cases and tests start in inside mode.
    mdlParams_setLock(LOCK_FENCE_CLIP, 0);
    // A new command starts from the default locate settings.
    ASSERT_EQ(mdlState_startFenceCommand(recordCurrent, nullptr, nullptr, nullptr, 2, 0, 3), 0);
    commandVisits.clear();
    ASSERT_EQ(mdlFence_process(0), 0);
    EXPECT_EQ(commandVisits.size(), 2u); // a and the text: no locked element
    mdlhost_fenceCommandClear();
    EXPECT_EQ(mdlhost_fenceCommandActive(), 0);
    EXPECT_EQ(mdlFence_process(0), DGNERR_BADARG);
    // A null content function is refused.
    EXPECT_EQ(mdlState_startFenceCommand(nullptr, nullptr, nullptr, nullptr, 0, 0, 0), DGNERR_BADARG);
}

// A data point locates the nearest element within the tolerance, the newest
// of equally near ones, under the locate settings in force, and makes it
// the current element.
TEST_F(FenceTest, ADataPointLocatesTheNearestElement)
{
    // a lies at y=0. Two identical lines lie at y=3, and again is the newer of them. A locked line
    // lies at y=50 and the text at (200,200).
    uint32_t a = addLine({0, 0, 0}, {100, 0, 0});
    addLine({0, 3, 0}, {100, 3, 0});
    uint32_t again = addLine({0, 3, 0}, {100, 3, 0});
    uint32_t locked = addLine({0, 50, 0}, {100, 50, 0}, true);
    uint32_t text = addText({200, 200, 0});

    struct Case {
        const char *what;
        DPoint3d at;
        std::vector<int> types;
        bool allowLocked;
        uint32_t want; // 0: none
    } cases[] = {
        {"the nearer of two lines", {50, 0.5, 0}, {}, false, a},
        {"the newer of two equal lines", {50, 2.9, 0}, {}, false, again},
        {"a locked line is passed over", {50, 50, 0}, {}, false, 0},
        {"unless locked ones are allowed", {50, 50, 0}, {}, true, locked},
        {"a text by its place", {201, 201, 0}, {}, false, text},
        {"only the types asked for", {50, 0.5, 0}, {TEXT_ELM}, false, 0},
        {"nothing within the tolerance", {50, 30, 0}, {}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.allowLocked)
            mdlLocate_allowLocked();
        else
            mdlLocate_noElemNoLocked();
        mdlLocate_setElemSearchMask(int(c.types.size()), c.types.data());
        // 99 is set beforehand so the test shows a failure writing 0.
        uint32_t pos = 99;
        int rc = mdlhost_locateElement(&pos, &c.at, 10.0, 0);
        EXPECT_EQ(rc, c.want ? 0 : DGNERR_NOTFOUND);
        EXPECT_EQ(pos, c.want);
        if (c.want != 0) {
            DgnModelRefP model = MDLHOST_NO_MODEL;
            EXPECT_EQ(mdlElement_getFilePos(FILEPOS_CURRENT, &model), c.want);
            EXPECT_TRUE(mdlModelRef_areSame(model, mdlModelRef_getActive()));
        }
    }
    mdlLocate_noElemNoLocked();
    mdlLocate_setElemSearchMask(0, nullptr);
    uint32_t pos = 0;
    const DPoint3d at{50, 0, 0}, far{NAN, 0, 0};
    // A zero tolerance and a NaN point are bad arguments, view 8 is not found, and a null output
    // is refused.
    EXPECT_EQ(mdlhost_locateElement(&pos, &at, 0.0, 0), DGNERR_BADARG);
    EXPECT_EQ(mdlhost_locateElement(&pos, &far, 10.0, 0), DGNERR_BADARG);
    EXPECT_EQ(mdlhost_locateElement(&pos, &at, 10.0, 8), DGNERR_NOTFOUND);
    EXPECT_EQ(mdlhost_locateElement(nullptr, &at, 10.0, 0), DGNERR_BADARG);
}

} // namespace

namespace {

// What the fence command's content function saw of each element: its
// position and the x of its ends.
struct Visit {
    uint32_t pos;
    double startX, endX;
};
// Filled by recordVisit in the order the fence command visits.
std::vector<Visit> fenceVisits;
// startX and endX stay NaN when the current element cannot be read or is not a line.
int recordVisit()
{
    DgnModelRefP model = MDLHOST_NO_MODEL;
    uint32_t pos = mdlElement_getFilePos(FILEPOS_CURRENT, &model);
    auto el = std::make_unique<MSElement>();
    Visit v{pos, NAN, NAN};
    if (mdlElement_read(el.get(), model, pos) == 0 && mdlElement_getType(el.get()) == LINE_ELM) {
        v.startX = el->line.start.x;
        v.endX = el->line.end.x;
    }
    fenceVisits.push_back(v);
    return 0;
}

// The locate filter's calls: stage and position; it takes every element but
// the one rejected, and notes the application current while it runs.
std::vector<std::pair<int, uint32_t>> filterCalls;
// The one position the filter refuses.
uint32_t rejected = 0;
MdlDesc *filterCurrent = nullptr;
// Records each call and which application was current. It accepts every position except rejected.
int filter(int stage, MSElement *el, DgnModelRefP, uint32_t pos, const DPoint3d *, int)
{
    filterCalls.emplace_back(stage, pos);
    filterCurrent = mdlSystem_getCurrMdlDesc();
    EXPECT_NE(el, nullptr);
    return pos == rejected ? 0 : MDLLOCATE_ACCEPT;
}

// One element inside the fence, one crossing it and one outside, under each
// combination of the clip, overlap and void locks.  Clipped parts are added
// at the end of the file and visited there; the caller deletes them as the
// export does, and the elements themselves stay as they were.
TEST_F(FenceTest, TheLocksChooseInsideOverlapClipAndTheirVoidForms)
{
    // The element inside the square, the one crossing its right edge at x=100, and the one
    // entirely to its right.
    const uint32_t in = addLine({10, 10, 0}, {20, 10, 0});
    const uint32_t crossing = addLine({50, 50, 0}, {150, 50, 0});
    const uint32_t out = addLine({200, 10, 0}, {210, 10, 0});
    // An application element lies neither inside nor outside.
    MSElement appl{};
    // A MICROSTATION_ELM of 20 words with no geometry. The void modes must not visit it as an
    // outside element.
    appl.ehdr.type = MICROSTATION_ELM;
    appl.ehdr.elementSize = appl.ehdr.attrOffset = 20;
    ASSERT_NE(mdlElement_add(&appl), 0u);
    ASSERT_EQ(mdlFence_fromPoints(kSquare, 4, 0), 0);
    struct Case {
        int clip, overlap, isVoid;
        const char *want; // I, C, O: the elements; + a part of C from 50 to 100, - from 100 to 150
    } cases[] = {
        {0, 0, 0, "I"},  {0, 1, 0, "IC"}, {1, 0, 0, "I+"}, {1, 1, 0, "I+"},
        {0, 0, 1, "O"},  {0, 1, 1, "CO"}, {1, 0, 1, "-O"}, {1, 1, 1, "-O"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("clip ") + std::to_string(c.clip) + " overlap " + std::to_string(c.overlap) +
                     " void " + std::to_string(c.isVoid));
        ASSERT_EQ(mdlParams_setLock(LOCK_FENCE_CLIP, c.clip), 0);
        ASSERT_EQ(mdlParams_setLock(LOCK_FENCE_OVERLAP, c.overlap), 0);
        ASSERT_EQ(mdlParams_setLock(LOCK_FENCE_VOID, c.isVoid), 0);
        EXPECT_EQ(mdlParams_getLock(LOCK_FENCE_VOID), c.isVoid);
        // Parts made by this round are added at or after this position.
        const uint32_t start = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
        ASSERT_EQ(mdlState_startFenceCommand(recordVisit, nullptr, nullptr, nullptr, 0, 0, 0), 0);
        fenceVisits.clear();
        ASSERT_EQ(mdlFence_process(0), 0);
        std::string got;
        for (const Visit &v : fenceVisits) {
            if (v.pos == in)
                got += 'I';
            else if (v.pos == crossing)
                got += 'C';
            else if (v.pos == out)
                got += 'O';
            else if (v.pos >= start && v.startX == 50 && v.endX == 100)
                got += '+';
            else if (v.pos >= start && v.startX == 100 && v.endX == 150)
                got += '-';
            else
                got += '?';
        }
        EXPECT_EQ(got, c.want);
        for (const Visit &v : fenceVisits)
            if (v.pos >= start)
                deleteAt(v.pos);
        auto el = std::make_unique<MSElement>();
        ASSERT_EQ(mdlElement_read(el.get(), mdlModelRef_getActive(), crossing), 0);
        // Clipping adds pieces and never changes the crossing line itself.
        EXPECT_EQ(el->line.end.x, 150);
    }
    mdlParams_setLock(LOCK_FENCE_CLIP, 0);
    mdlParams_setLock(LOCK_FENCE_OVERLAP, 0);
    mdlParams_setLock(LOCK_FENCE_VOID, 0);
    mdlState_startDefaultCommand();
    // A mode past MDLFENCE_VOID_CLIP is refused before fn or its null arg is used.
    EXPECT_EQ(mdlhost_fenceProcess(MDLFENCE_VOID_CLIP + 1, nullptr, 1, content, nullptr), DGNERR_BADELEMENT);
}

// The filter in slot 9 sees each fence element at stage 4 before the
// content function and each located element at stage 5; what it refuses is
// passed over.  It runs with the application that set it current, and a
// new command starts without it.
TEST_F(FenceTest, TheLocateFilterPassesOverWhatItRefuses)
{
    const uint32_t a = addLine({10, 10, 0}, {20, 10, 0});
    const uint32_t b = addLine({10, 12, 0}, {20, 12, 0});
    ASSERT_EQ(mdlFence_fromPoints(kSquare, 4, 0), 0);
    MdlDesc *owner = mdlhost_registerApplication("FILTERAPP", nullptr);
    ASSERT_NE(owner, nullptr);

    // The command is started first, since starting a command removes the filter.
    ASSERT_EQ(mdlState_startFenceCommand(recordVisit, nullptr, nullptr, nullptr, 0, 0, 0), 0);
    // The filter is set while owner is current, and the test expects owner to be current whenever
    // the filter runs.
    MdlDesc *outer = mdlhost_setCurrMdlDesc(owner);
    EXPECT_EQ(mdlLocate_setFunction(MDLLOCATE_FILTER, filter), 0);
    mdlhost_setCurrMdlDesc(outer);
    // MDLLOCATE_SLOTS is beyond the valid slots and is refused with -1.
    EXPECT_EQ(mdlLocate_setFunction(MDLLOCATE_SLOTS, filter), -1);
    rejected = a;
    filterCalls.clear();
    fenceVisits.clear();
    ASSERT_EQ(mdlFence_process(0), 0);
    // At the fence stage, a is seen first and refused, then b is accepted. Only b reaches
    // recordVisit.
    ASSERT_EQ(filterCalls.size(), 2u);
    EXPECT_EQ(filterCalls[0], std::make_pair(MDLLOCATE_STAGE_FENCE, a));
    EXPECT_EQ(filterCalls[1], std::make_pair(MDLLOCATE_STAGE_FENCE, b));
    EXPECT_EQ(filterCurrent, owner);
    ASSERT_EQ(fenceVisits.size(), 1u);
    EXPECT_EQ(fenceVisits[0].pos, b);

    // At a data point the nearest refused element gives way to the next one.
    uint32_t pos = 0;
    const DPoint3d nearA{15, 10.5, 0};
    filterCalls.clear();
    // a is 0.5 away and b is 1.5 away. a is offered first, refused, and b is taken.
    ASSERT_EQ(mdlhost_locateElement(&pos, &nearA, 5.0, 0), 0);
    EXPECT_EQ(pos, b);
    ASSERT_EQ(filterCalls.size(), 2u);
    EXPECT_EQ(filterCalls[0], std::make_pair(MDLLOCATE_STAGE_POINT, a));
    rejected = b;
    const DPoint3d nearB{15, 14, 0};
    // b is 2 away but refused, and a is 4 away, beyond the tolerance of 2.5.
    ASSERT_EQ(mdlhost_locateElement(&pos, &nearB, 2.5, 0), DGNERR_NOTFOUND) << "b refused, a too far";

    // Unloading the owner or starting a command removes the filter.
    mdlhost_locateForget(owner);
    filterCalls.clear();
    // Without the filter, b is located and no filter call is recorded.
    ASSERT_EQ(mdlhost_locateElement(&pos, &nearB, 2.5, 0), 0);
    EXPECT_TRUE(filterCalls.empty());
    ASSERT_EQ(mdlLocate_setFunction(MDLLOCATE_FILTER, filter), 0);
    mdlState_startDefaultCommand();
    ASSERT_EQ(mdlhost_locateElement(&pos, &nearB, 2.5, 0), 0);
    EXPECT_TRUE(filterCalls.empty());
    mdlhost_unregisterApplication(owner);
}

} // namespace

// A reference that may be located in lies coincident with the design: its
// elements are the fence's too, each visited in its own model, and a
// crossing one is clipped into a copy in the active model.  One that may
// not be located in is left out.
TEST_F(FenceTest, LocatableReferencesAreProcessedInTheirOwnModel)
{
    for (int locate : {1, 0}) {
        SCOPED_TRACE(locate);
        // A separate file is used for each pass, so the locatable and non-locatable references do
        // not share one.
        std::string kart = path("kart" + std::to_string(locate) + ".dgn");
        DPoint3d origin{0, 0, 0};
        ASSERT_EQ(mdlhost_dgnCreateFile(kart.c_str(), 0, dgntest::kUorPerMaster, "m", &origin), 0);
        DgnModelRefP arbeid = 0;
        ASSERT_EQ(mdlWorkDgn_openFile(&arbeid, kart.c_str(), 0), 0);
        // In the reference, one line lies inside the square and one crosses its right edge.
        for (auto [a, b] : {std::pair<DPoint3d, DPoint3d>{{10, 20, 0}, {20, 20, 0}}, {{50, 60, 0}, {150, 60, 0}}}) {
            auto el = std::make_unique<MSElement>();
            const DPoint3d pts[2] = {a, b};
            ASSERT_EQ(mdlLine_create(el.get(), nullptr, pts), 0);
            MSElementDescr *d = nullptr;
            ASSERT_EQ(mdlElmdscr_new(&d, nullptr, el.get()), 0);
            EXPECT_NE(mdlWorkDgn_write(d, WORKDGN_APPEND, arbeid), 0u);
            mdlElmdscr_freeAll(&d);
        }
        ASSERT_EQ(mdlWorkDgn_closeFile(arbeid), 0);
        DgnModelRefP ref = 0;
        // The last argument decides whether the reference may be located in.
        ASSERT_EQ(mdlRefFile_attachCoincident(&ref, kart.c_str(), "Kart", "", 0, 1, locate), 0);
        const uint32_t own = addLine({10, 10, 0}, {20, 10, 0});
        // Clip pieces from either model are appended to the active model from here on.
        const uint32_t end = mdlModelRef_getEof(mdlModelRef_getActive());
        ASSERT_EQ(mdlFence_fromPoints(kSquare, 4, 0), 0);

        struct Visit {
            DgnModelRefP model;
            uint32_t pos;
        };
        std::vector<Visit> visits;
        auto record = [](uint32_t pos, DgnModelRefP model, void *arg) {
            static_cast<std::vector<Visit> *>(arg)->push_back({model, pos});
            return 0;
        };
        ASSERT_EQ(mdlhost_fenceProcess(MDLFENCE_OVERLAP, nullptr, 1, record, &visits), 0);
        // Overlap mode visits the own line and, when the reference is locatable, both of its
        // lines.
        ASSERT_EQ(visits.size(), locate ? 3u : 1u);
        EXPECT_EQ(visits[0].model, mdlModelRef_getActive());
        EXPECT_EQ(visits[0].pos, own);
        for (size_t i = 1; i < visits.size(); ++i)
            EXPECT_EQ(visits[i].model, ref);

        visits.clear();
        // Clip mode visits the own line, the reference's inside line in its own model, and the
        // crossing line's inside piece.
        ASSERT_EQ(mdlhost_fenceProcess(MDLFENCE_CLIP, nullptr, 1, record, &visits), 0);
        ASSERT_EQ(visits.size(), locate ? 3u : 1u);
        if (locate) {
            EXPECT_EQ(visits[1].model, ref);
            // The crossing line's inside piece, in the design.
            EXPECT_EQ(visits[2].model, mdlModelRef_getActive());
            EXPECT_GE(visits[2].pos, end);
            auto el = std::make_unique<MSElement>();
            ASSERT_EQ(mdlElement_read(el.get(), mdlModelRef_getActive(), visits[2].pos), 0);
            EXPECT_DOUBLE_EQ(el->line.end.x, 100);
            // The piece lives in the active model, so it is removed there.
            deleteAt(visits[2].pos);
        }
        deleteAt(own);
        ASSERT_EQ(mdlRefFile_detach(ref), 0);
        // The fence is cleared so the next pass starts without one.
        mdlFence_clear();
    }
}
