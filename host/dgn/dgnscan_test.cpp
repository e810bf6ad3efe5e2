// Scans: type masks, levels, graphic groups and ranges; position batches;
// callbacks that stop; a scan nested inside a running one.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "dgn_testing.h"

namespace {

std::vector<uint32_t> maskOf(std::initializer_list<int> types)
{
    std::vector<uint32_t> mask(MDLSCAN_MASK_WORDS, 0);
    for (int t : types)
        MDLSCAN_MASK_SET(mask.data(), t);
    return mask;
}

// A small design: lines, line strings and texts in graphic groups 5 and 7
// on levels 1 and 2, plus a deleted line.
class ScanTest : public dgntest::DgnTest {
  protected:
    // Builds six live elements, numbered 0 to 5 in the comments, plus one deleted line. Their x
    // offsets are 100 apart, so a range test can pick elements by x alone.
    void SetUp() override
    {
        DgnTest::SetUp();
        line(5, 1, 0);           // 0
        lineString(5, 1, 100);   // 1
        text(5, 2, 200);         // 2
        line(7, 2, 300);         // 3
        // The deleted line is added through line() like the others, so it takes pos_[4]. live()
        // skips that slot.
        uint32_t gone = line(5, 1, 400);
        ASSERT_NE(gone, 0u);
        auto el = std::make_unique<MSElement>();
        // The element is read first because undoableDelete is handed the element's contents as
        // well as its position.
        ASSERT_EQ(mdlElement_read(el.get(), mdlModelRef_getActive(), gone), 0);
        ASSERT_EQ(mdlElement_undoableDelete(el.get(), gone, 0), 0);
        line(5, 2, 500);         // 4
        lineString(0, 1, 600);   // 5
    }

    uint32_t add(MSElement &el, uint32_t group, uint32_t level)
    {
        // setProperties takes the level and group by address. The remaining property pointers are
        // null.
        EXPECT_EQ(mdlElement_setProperties(&el, &level, &group, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  0);
        uint32_t pos = mdlElement_add(&el);
        EXPECT_NE(pos, 0u);
        // Only a successful add is recorded. The numbering in SetUp therefore matches pos_ only
        // while every add succeeds, and the EXPECT above reports any that fail.
        if (pos != 0)
            pos_.push_back(pos);
        return pos;
    }
    uint32_t line(uint32_t group, uint32_t level, double x)
    {
        auto el = std::make_unique<MSElement>();
        const DPoint3d pts[2] = {{x, 0, 0}, {x + 10, 0, 0}};
        EXPECT_EQ(mdlLine_create(el.get(), nullptr, pts), 0);
        uint32_t pos = add(*el, group, level);
        return pos;
    }
    void lineString(uint32_t group, uint32_t level, double x)
    {
        auto el = std::make_unique<MSElement>();
        // Three points rising to y = 10 and back, so the line string's range is 20 wide and 10
        // high.
        const DPoint3d pts[3] = {{x, 0, 0}, {x + 10, 10, 0}, {x + 20, 0, 0}};
        ASSERT_EQ(mdlLineString_create(el.get(), nullptr, pts, 3), 0);
        add(*el, group, level);
    }
    void text(uint32_t group, uint32_t level, double x)
    {
        auto el = std::make_unique<MSElement>();
        const DPoint3d origin{x, 0, 0};
        TextSizeParam size{5, 5};
        TextParam params{1, 2, 1.0, 1, {-1, -1}};
        ASSERT_EQ(mdlText_create(el.get(), nullptr, "K", &origin, nullptr, &size, &params), 0);
        add(*el, group, level);
    }
    // Positions of the live elements by their number in SetUp.
    std::vector<uint32_t> live(std::initializer_list<int> which) const
    {
        std::vector<uint32_t> out;
        for (int i : which)
            out.push_back(pos_[static_cast<size_t>(i < 4 ? i : i + 1)]);
        return out;
    }

    std::vector<uint32_t> pos_; // every added element, the deleted one included
};

// Collects every position the criteria give, calling scan with batch-sized buffers until it
// returns nonzero (MDLSCAN_END or an error). The guard of 100 calls stops a scan that never ends
// from hanging the test.
std::vector<uint32_t> scanAll(MdlScanCriteria *sc, int batch)
{
    std::vector<uint32_t> got;
    std::vector<uint32_t> buf(static_cast<size_t>(batch));
    for (int guard = 0; guard < 100; ++guard) {
        // n starts at -1, so a call that leaves n unset adds nothing, through std::max(n, 0).
        int n = -1;
        int rc = mdlScanCriteria_scan(sc, buf.data(), batch, &n);
        EXPECT_GE(rc, 0);
        // The positions of a call are kept even when that call also returns MDLSCAN_END, because
        // the last batch comes with the end.
        got.insert(got.end(), buf.begin(), buf.begin() + std::max(n, 0));
        if (rc != 0)
            break;
    }
    return got;
}

TEST_F(ScanTest, CriteriaSelectByTypeLevelGraphicGroupAndRange)
{
    // Each case sets every test, so no setting carries over from an earlier case. useGroup is
    // either 0, 1 or MDLSCAN_ANY_GRAPHIC_GROUP, and want holds SetUp numbers.
    struct Case {
        const char *what;
        std::vector<uint32_t> mask;
        std::vector<uint32_t> levels;
        int useGroup;
        uint32_t group;
        bool useRange;
        DRange3d range;
        std::vector<int> want;
    } cases[] = {
        {"everything", {}, {}, 0, 0, false, {}, {0, 1, 2, 3, 4, 5}},
        {"lines", maskOf({3}), {}, 0, 0, false, {}, {0, 3, 4}},
        {"lines of group 5", maskOf({3}), {}, 1, 5, false, {}, {0, 4}},
        {"texts of group 5", maskOf({17}), {}, 1, 5, false, {}, {2}},
        {"lines and strings of group 5", maskOf({3, 4}), {}, 1, 5, false, {}, {0, 1, 4}},
        {"group 0", {}, {}, 1, 0, false, {}, {5}},
        {"any group", {}, {}, MDLSCAN_ANY_GRAPHIC_GROUP, 7, false, {}, {0, 1, 2, 3, 4}},
        {"lines of level 2 in any group", maskOf({3}), {2}, MDLSCAN_ANY_GRAPHIC_GROUP, 0, false, {}, {3, 4}},
        {"level 2", {}, {2}, 0, 0, false, {}, {2, 3, 4}},
        {"lines of level 1 or 2 in group 5", maskOf({3}), {1, 2}, 1, 5, false, {}, {0, 4}},
        {"range over the second and third", {}, {}, 0, 0, true, {{105, -5, 0}, {210, 5, 0}}, {1, 2}},
        {"a type nobody has", maskOf({66}), {}, 0, 0, false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MdlScanCriteria *sc = mdlScanCriteria_create();
        ASSERT_NE(sc, nullptr);
        ASSERT_EQ(mdlScanCriteria_setModel(sc, mdlModelRef_getActive()), 0);
        // An empty mask or level list passes size 0. The "everything" case relies on this to apply
        // no type or level test.
        ASSERT_EQ(mdlScanCriteria_setElementTypeTest(sc, c.mask.data(), static_cast<int>(c.mask.size())), 0);
        ASSERT_EQ(mdlScanCriteria_setLevelTest(sc, c.levels.data(), static_cast<int>(c.levels.size())), 0);
        ASSERT_EQ(mdlScanCriteria_setGraphicGroupTest(sc, c.useGroup, c.group), 0);
        // A null range turns the range test off.
        ASSERT_EQ(mdlScanCriteria_setRangeTest(sc, c.useRange ? &c.range : nullptr), 0);
        std::vector<uint32_t> want;
        for (int i : c.want)
            want.push_back(live({i})[0]);
        // Batches of 2 make every case span several calls. The six elements of "everything" come
        // back as 2, 2 and then 2 with the end.
        EXPECT_EQ(scanAll(sc, 2), want);
        // free takes the pointer's address and sets it to null, which the next line checks.
        mdlScanCriteria_free(&sc);
        EXPECT_EQ(sc, nullptr);
    }
}

TEST_F(ScanTest, PositionBatchesEndOnceAndRestartWhenATestChanges)
{
    // No model is set here. The scan still finds the six live elements of the active design.
    MdlScanCriteria *sc = mdlScanCriteria_create();
    uint32_t buf[4];
    int n = 0;
    // Six live elements in batches of 4. The first call fills all 4 and returns 0, the second
    // gives the last 2 with MDLSCAN_END, and a call after the end gives 0 positions and
    // MDLSCAN_END again.
    ASSERT_EQ(mdlScanCriteria_scan(sc, buf, 4, &n), 0);
    EXPECT_EQ(n, 4);
    ASSERT_EQ(mdlScanCriteria_scan(sc, buf, 4, &n), MDLSCAN_END);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(mdlScanCriteria_scan(sc, buf, 4, &n), MDLSCAN_END);
    EXPECT_EQ(n, 0);
    // Exactly a batch's worth ends with that batch.
    std::vector<uint32_t> mask = maskOf({3});
    // Changing a test starts the scan over. The three lines exactly fill a batch of 3, and
    // MDLSCAN_END comes with that batch rather than on an extra empty call.
    ASSERT_EQ(mdlScanCriteria_setElementTypeTest(sc, mask.data(), MDLSCAN_MASK_WORDS), 0);
    EXPECT_EQ(mdlScanCriteria_scan(sc, buf, 3, &n), MDLSCAN_END);
    EXPECT_EQ(n, 3);
    // A null buffer is refused with DGNERR_BADELEMENT.
    EXPECT_EQ(mdlScanCriteria_scan(sc, nullptr, 3, &n), DGNERR_BADELEMENT);
    mdlScanCriteria_free(&sc);

    // Once the design is closed, a new criteria has no model to scan.
    mdlhost_closeDesignFile();
    sc = mdlScanCriteria_create();
    EXPECT_EQ(mdlScanCriteria_scan(sc, buf, 4, &n), DGNERR_NOMODEL);
    mdlScanCriteria_free(&sc);
}

struct Visits {
    std::vector<uint32_t> seen;
    size_t stopAt = 0; // stop on this visit (1 = the first); 0 never
};

// Records the descriptor's file position. It returns 42 on the stopAt-th visit, so the test can
// see that a callback's nonzero value is what scan returns.
int onDescr(MSElementDescr *dscr, void *arg, MdlScanCriteria *)
{
    auto *v = static_cast<Visits *>(arg);
    v->seen.push_back(dscr->h.filePos);
    return v->seen.size() == v->stopAt ? 42 : 0;
}

// Does the same as onDescr for the element callback. Both callbacks record into one Visits, so a
// scan that called both would list each position twice and fail the check.
int onElement(MSElement *, uint32_t pos, void *arg, MdlScanCriteria *)
{
    auto *v = static_cast<Visits *>(arg);
    v->seen.push_back(pos);
    return v->seen.size() == v->stopAt ? 42 : 0;
}

TEST_F(ScanTest, CallbacksVisitInOrderAndStopOnNonZero)
{
    for (int type : {MDLSCAN_RETURN_ELMDSCR, MDLSCAN_RETURN_ELEMENT}) {
        for (size_t stopAt : {size_t{0}, size_t{2}}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " stop at " << stopAt);
            Visits v;
            v.stopAt = stopAt;
            MdlScanCriteria *sc = mdlScanCriteria_create();
            std::vector<uint32_t> mask = maskOf({3, 4});
            ASSERT_EQ(mdlScanCriteria_setElementTypeTest(sc, mask.data(), MDLSCAN_MASK_WORDS), 0);
            // Both callbacks are set, and the return type alone decides which one runs.
            ASSERT_EQ(mdlScanCriteria_setReturnType(sc, type), 0);
            ASSERT_EQ(mdlScanCriteria_setElmDscrCallback(sc, onDescr, &v), 0);
            ASSERT_EQ(mdlScanCriteria_setElementCallback(sc, onElement, &v), 0);
            // With a callback doing the work, no buffer, size or count is given.
            int rc = mdlScanCriteria_scan(sc, nullptr, 0, nullptr);
            if (stopAt == 0) {
                EXPECT_EQ(rc, 0);
                // Lines and line strings: live 0, 1, 3, 4 and 5. The deleted line and the text are
                // left out.
                EXPECT_EQ(v.seen, live({0, 1, 3, 4, 5}));
            } else {
                EXPECT_EQ(rc, 42);
                // With stopAt 2, the scan ends on the second visit, so only live 0 and 1 are seen
                // and scan returns 42.
                EXPECT_EQ(v.seen, live({0, 1}));
            }
            mdlScanCriteria_free(&sc);
        }
    }
    MdlScanCriteria *sc = mdlScanCriteria_create();
    ASSERT_EQ(mdlScanCriteria_setReturnType(sc, MDLSCAN_RETURN_ELMDSCR), 0);
    // A descriptor return type with no callback set is refused.
    EXPECT_EQ(mdlScanCriteria_scan(sc, nullptr, 0, nullptr), DGNERR_BADELEMENT); // no callback
    mdlScanCriteria_free(&sc);
}

// For each line: a nested scan of the same graphic group, inside the
// running position scan, counts the group's texts.
struct Nested {
    std::vector<uint32_t> textsPerLine;
};

// Counts each visit in the uint32_t that arg points to, and returns 0 so the scan goes on.
int countGroupTexts(MSElement *, uint32_t, void *arg, MdlScanCriteria *)
{
    ++*static_cast<uint32_t *>(arg);
    return 0;
}

TEST_F(ScanTest, NestedScanLeavesTheRunningScanWhereItWas)
{
    Scanlist lines{};
    MDLSCAN_MASK_SET(lines.typeMask, LINE_ELM);
    ASSERT_EQ(mdlScan_initialize(mdlModelRef_getActive(), &lines), 0);
    std::vector<uint32_t> outer, groupSizes;
    uint32_t pos[1];
    int n = 0, rc = 0;
    auto el = std::make_unique<MSElement>();
    do {
        // One position per call, so the inner scans run between every two steps of the outer scan.
        // rc stays 0 while more lines remain.
        rc = mdlScan_file(pos, 1, &n);
        ASSERT_GE(rc, 0);
        for (int i = 0; i < n; ++i) {
            outer.push_back(pos[i]);
            ASSERT_EQ(mdlElement_read(el.get(), mdlModelRef_getActive(), pos[i]), 0);
            // The inner scan runs through the same position scan calls.
            MdlScanContext saved{};
            // The inner scan reinitializes the shared position scan. Without the save here and the
            // restore below, the next outer call would continue the inner scan instead.
            ASSERT_EQ(mdlScan_saveContext(&saved), 0);
            Scanlist group{};
            group.useGraphicGroup = 1;
            group.graphicGroup = el->ehdr.graphicGroup;
            // Model 0 and only the group test, so every type in the line's group is counted.
            ASSERT_EQ(mdlScan_initialize(0, &group), 0);
            uint32_t inner[8];
            int m = 0;
            uint32_t total = 0;
            while (true) {
                int r = mdlScan_file(inner, 8, &m);
                ASSERT_GE(r, 0);
                total += static_cast<uint32_t>(m);
                if (r == MDLSCAN_END)
                    break;
            }
            // And a criteria scan inside it, as an area's point search does.
            uint32_t texts = 0;
            MdlScanCriteria *sc = mdlScanCriteria_create();
            std::vector<uint32_t> mask = maskOf({TEXT_ELM});
            // The return codes of these setters are not checked. The scan below must still return
            // 0.
            mdlScanCriteria_setElementTypeTest(sc, mask.data(), MDLSCAN_MASK_WORDS);
            mdlScanCriteria_setGraphicGroupTest(sc, 1, el->ehdr.graphicGroup);
            mdlScanCriteria_setReturnType(sc, MDLSCAN_RETURN_ELEMENT);
            mdlScanCriteria_setElementCallback(sc, countGroupTexts, &texts);
            ASSERT_EQ(mdlScanCriteria_scan(sc, nullptr, 0, nullptr), 0);
            mdlScanCriteria_free(&sc);
            groupSizes.push_back(total * 10 + texts);
            // Restoring the context lets the next mdlScan_file go on after pos[i].
            ASSERT_EQ(mdlScan_restoreContext(&saved), 0);
        }
    } while (rc == 0);
    EXPECT_EQ(outer, live({0, 3, 4}));
    // Group 5 holds four live elements, one of them a text; group 7 one line.
    EXPECT_EQ(groupSizes, (std::vector<uint32_t>{41, 10, 41}));
}

TEST_F(ScanTest, RunningScanNeedsAModelAndSaneLists)
{
    Scanlist bad{};
    // A level count beyond MDLSCAN_MAX_LEVELS is refused by initialize.
    bad.levelCount = MDLSCAN_MAX_LEVELS + 1;
    EXPECT_EQ(mdlScan_initialize(0, &bad), DGNERR_BADELEMENT);
    MdlScanContext ctx{};
    // A negative level count in a saved context is refused by restore.
    ctx.list.levelCount = -1;
    EXPECT_EQ(mdlScan_restoreContext(&ctx), DGNERR_BADELEMENT);
    mdlhost_closeDesignFile();
    // With no design open, initialize answers DGNERR_NOMODEL, here even with a null list.
    EXPECT_EQ(mdlScan_initialize(0, nullptr), DGNERR_NOMODEL);
}

TEST_F(ScanTest, RangeTestTakesCurrentCoordinates)
{
    // Under master units (1000 UOR per m) 0.1 .. 0.21 m covers the same two.
    mdlCurrTrans_begin();
    // Argument 1 sets the master-units transform, 1000 UOR per m here.
    mdlCurrTrans_masterUnitsIdentity(1);
    MdlScanCriteria *sc = mdlScanCriteria_create();
    const DRange3d range{{0.105, -0.005, 0}, {0.21, 0.005, 0}};
    ASSERT_EQ(mdlScanCriteria_setRangeTest(sc, &range), 0);
    // The transform ends before the scan, so the range must have been converted when it was set.
    // 0.105 m and 0.21 m become 105 and 210 UOR, which is the range of the earlier case that picks
    // live 1 and 2.
    mdlCurrTrans_end();
    EXPECT_EQ(scanAll(sc, 8), live({1, 2}));
    mdlScanCriteria_free(&sc);
}

// Lines at x = 0, 1, 2 ... in the active model and, with a second model,
// every third position a line of that model in between; passes read them
// in rising order while the file changes half way.
class PassTest : public dgntest::DgnTest {
  protected:
    void build(bool twoModels, int count)
    {
        if (twoModels) {
            // A second model is created in the active model's file.
            ASSERT_EQ(mdlhost_dgnCreateModel(mdlModelRef_getActive(), u"Andre", u"", &other_), 0);
        }
        for (int i = 0; i < count; i++) {
            // For every i divisible by 3, a line of the other model is added before the active
            // model's line. Positions of the two models therefore interleave, and otherPos_[k]
            // holds x = 5000 + 3k.
            if (twoModels && i % 3 == 0)
                otherPos_.push_back(addLine(other_, 5000.0 + i));
            pos_.push_back(addLine(mdlModelRef_getActive(), double(i)));
        }
    }
    void TearDown() override
    {
        // The other model is closed before the base TearDown.
        if (other_ != MDLHOST_NO_MODEL)
            mdlhost_dgnCloseModel(other_);
        DgnTest::TearDown();
    }
    static uint32_t addLine(DgnModelRefP model, double x)
    {
        MSElementDescr *d = nullptr;
        auto el = std::make_unique<MSElement>();
        // A vertical line, so its start x equals the x it was given.
        const DPoint3d pts[2] = {{x, 0, 0}, {x, 10, 0}};
        EXPECT_EQ(mdlLine_create(el.get(), nullptr, pts), 0);
        EXPECT_EQ(mdlElmdscr_new(&d, nullptr, el.get()), 0);
        // The line is added through a descriptor, which is freed once the add is done.
        uint32_t pos = mdlhost_dgnAddToModel(model, d);
        mdlElmdscr_freeAll(&d);
        EXPECT_NE(pos, 0u);
        return pos;
    }
    // The line's x at pos of the active model, -1 when it cannot be read.
    static double xAt(uint32_t pos, DgnModelRefP model = MDLHOST_NO_MODEL)
    {
        auto el = std::make_unique<MSElement>();
        // A failed read, for example of a deleted element or of another model's position, gives
        // -1.
        if (mdlElement_read(el.get(), model == MDLHOST_NO_MODEL ? mdlModelRef_getActive() : model, pos) != 0)
            return -1;
        return el->line.start.x;
    }

  public: // the cases' changes use them
    std::vector<uint32_t> pos_, otherPos_;
    DgnModelRefP other_ = MDLHOST_NO_MODEL;
};

TEST_F(PassTest, ReadsInRisingOrderSeeEveryChangeMadeDuringThePass)
{
    struct Case {
        const char *name;
        bool twoModels;
        // Changes the file after the first half was read; gives the x now
        // expected at each position of pos (-1: not readable).
        std::function<void(PassTest &, std::vector<double> &)> change;
    };
    const Case cases[] = {
        {"deleted ahead", false,
         [](PassTest &t, std::vector<double> &want) {
             auto el = std::make_unique<MSElement>();
             ASSERT_EQ(mdlElement_read(el.get(), mdlModelRef_getActive(), t.pos_[60]), 0);
             ASSERT_EQ(mdlElement_undoableDelete(el.get(), t.pos_[60], 0), 0);
             want[60] = -1;
         }},
        {"rewritten ahead", false,
         [](PassTest &t, std::vector<double> &want) {
             auto el = std::make_unique<MSElement>();
             ASSERT_EQ(mdlElement_read(el.get(), mdlModelRef_getActive(), t.pos_[61]), 0);
             el->line.start.x = el->line.end.x = 777;
             // The rewrite may return a new position. If so, the old one becomes unreadable and
             // the new one is appended with x = 777.
             uint32_t at = mdlElement_rewrite(el.get(), nullptr, t.pos_[61]);
             ASSERT_NE(at, 0u);
             if (at != t.pos_[61]) {
                 want[61] = -1;
                 t.pos_.push_back(at);
                 want.push_back(777);
             } else {
                 want[61] = 777;
             }
         }},
        {"added at the end", false,
         [](PassTest &t, std::vector<double> &want) {
             t.pos_.push_back(addLine(mdlModelRef_getActive(), 888));
             want.push_back(888);
         }},
        {"undeleted ahead", false,
         [](PassTest &t, std::vector<double> &want) {
             ASSERT_EQ(mdlhost_dgnUndelete(mdlModelRef_getActive(), t.pos_[70]), 0);
             want[70] = 70;
         }},
        {"deleted in a command that rolls back", false,
         [](PassTest &t, std::vector<double> &) {
             // Inside the command, the delete is seen at once while its neighbour stays readable.
             // mdlhost_dgnEndCommand(0) rolls the delete back, so want is left unchanged.
             mdlhost_dgnBeginCommand();
             auto el = std::make_unique<MSElement>();
             ASSERT_EQ(mdlElement_read(el.get(), mdlModelRef_getActive(), t.pos_[62]), 0);
             ASSERT_EQ(mdlElement_undoableDelete(el.get(), t.pos_[62], 0), 0);
             EXPECT_EQ(xAt(t.pos_[62]), -1);
             EXPECT_EQ(xAt(t.pos_[63]), 63);
             mdlhost_dgnEndCommand(0);
         }},
        {"two models, the other's rows between", true,
         [](PassTest &t, std::vector<double> &) {
             for (size_t i = 0; i < t.otherPos_.size(); i++)
                 EXPECT_EQ(xAt(t.otherPos_[i]), -1) << "the active model reads the other's row";
             for (size_t i = 0; i < t.otherPos_.size(); i++)
                 EXPECT_EQ(xAt(t.otherPos_[i], t.other_), 5000.0 + 3 * double(i));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the fixture by calling TearDown and SetUp by hand. other_ is reset so
        // the next TearDown does not close the model a second time.
        TearDown();
        pos_.clear();
        otherPos_.clear();
        other_ = MDLHOST_NO_MODEL;
        SetUp();
        // 200 lines, so want[i] = i for every line except 70.
        build(c.twoModels, 200);
        // Deleted before the pass: "undeleted ahead" brings it back.
        {
            auto el = std::make_unique<MSElement>();
            ASSERT_EQ(mdlElement_read(el.get(), mdlModelRef_getActive(), pos_[70]), 0);
            ASSERT_EQ(mdlElement_undoableDelete(el.get(), pos_[70], 0), 0);
        }
        std::vector<double> want;
        for (size_t i = 0; i < pos_.size(); i++)
            want.push_back(i == 70 ? -1 : double(i));
        // The first 50 positions are read before the file changes, and the rest afterwards.
        for (size_t i = 0; i < 50; i++)
            EXPECT_EQ(xAt(pos_[i]), want[i]) << i;
        c.change(*this, want);
        for (size_t i = 50; i < pos_.size(); i++)
            EXPECT_EQ(xAt(pos_[i]), want[i]) << i;
        // A position scan gives the readable ones, in order.
        std::vector<uint32_t> readable;
        for (size_t i = 0; i < pos_.size(); i++)
            if (want[i] >= 0)
                readable.push_back(pos_[i]);
        // Sorted because a rewritten element's new position is appended at the end, while scans
        // hand positions back in rising order.
        std::sort(readable.begin(), readable.end());
        MdlScanCriteria *sc = mdlScanCriteria_create();
        // With no tests set, the scan yields exactly the readable positions of the active model.
        // It leaves out the deleted ones and the other model's lines.
        EXPECT_EQ(scanAll(sc, 64), readable);
        mdlScanCriteria_free(&sc);
    }
}

namespace {
struct Growing {
    int seen = 0;
    int added = 0;
    std::vector<uint32_t> visited;
};
// Counts every visit. On each tenth of the first 300, it adds a line at x = 9000 to the active
// model while the scan is still running.
int growOnVisit(MSElement *, uint32_t pos, void *arg, MdlScanCriteria *)
{
    auto *g = static_cast<Growing *>(arg);
    g->visited.push_back(pos);
    // Every tenth of the first 300 visits adds a line at the end: the scan
    // reaches it too.
    if (++g->seen % 10 == 0 && g->seen <= 300) {
        g->added++;
        MSElementDescr *d = nullptr;
        auto el = std::make_unique<MSElement>();
        const DPoint3d pts[2] = {{9000, 0, 0}, {9000, 10, 0}};
        mdlLine_create(el.get(), nullptr, pts);
        mdlElmdscr_new(&d, nullptr, el.get());
        EXPECT_NE(mdlhost_dgnAddToModel(mdlModelRef_getActive(), d), 0u);
        mdlElmdscr_freeAll(&d);
    }
    return 0;
}
} // namespace

TEST_F(PassTest, ElementScanReachesElementsAddedWhileItRunsInOneOrTwoModels)
{
    for (bool twoModels : {false, true}) {
        SCOPED_TRACE(twoModels ? "two models" : "one model");
        TearDown();
        pos_.clear();
        otherPos_.clear();
        other_ = MDLHOST_NO_MODEL;
        SetUp();
        // 600 lines, so every tenth of the first 300 visits falls on an original line.
        build(twoModels, 600);
        Growing g;
        MdlScanCriteria *sc = mdlScanCriteria_create();
        ASSERT_EQ(mdlScanCriteria_setReturnType(sc, MDLSCAN_RETURN_ELEMENT), 0);
        ASSERT_EQ(mdlScanCriteria_setElementCallback(sc, growOnVisit, &g), 0);
        EXPECT_EQ(mdlScanCriteria_scan(sc, nullptr, 0, nullptr), 0);
        mdlScanCriteria_free(&sc);
        // Visits 10, 20 and so on up to 300 each add one line: 30 in all. The scan reaches each
        // added line, so 600 + 30 = 630 visits.
        EXPECT_EQ(g.added, 30);
        ASSERT_EQ(g.visited.size(), 630u);
        EXPECT_TRUE(std::is_sorted(g.visited.begin(), g.visited.end()));
        // The added lines take higher positions, so the first 600 visits are the original lines in
        // order.
        EXPECT_EQ(std::vector<uint32_t>(g.visited.begin(), g.visited.begin() + 600), pos_);
        // None of the other model's positions is ever visited.
        for (uint32_t p : otherPos_)
            EXPECT_FALSE(std::binary_search(g.visited.begin(), g.visited.end(), p));
    }
}

} // namespace
