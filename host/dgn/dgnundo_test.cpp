// Undo steps: what a group deletes comes back with its id and linkages,
// what it adds goes, what it rewrites is put back; groups nest into one step; a failed command leaves no
// step; a compress does not lose the elements a step names.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "dgn/mdlelem.h"
#include "dgn_testing.h"

namespace {

class UndoTest : public dgntest::DgnTest {
  protected:
    void SetUp() override
    {
        DgnTest::SetUp();
        mdlhost_undoClear();
    }
    void TearDown() override
    {
        mdlhost_undoClear();
        DgnTest::TearDown();
    }
    static uint32_t addLine(double y, uint16_t tag = 0)
    {
        auto el = std::make_unique<MSElement>();
        const DPoint3d pts[2] = {{0, y, 0}, {100, y, 0}};
        EXPECT_EQ(mdlLine_create(el.get(), nullptr, pts), 0);
        if (tag != 0) {
            LinkageHeader h{};
            EXPECT_EQ(mdlLinkage_setWords(&h, 4), 0);
            h.hdr |= LINKAGE_USER;
            h.primaryID = tag;
            const uint16_t data[2] = {tag, uint16_t(tag + 1)};
            EXPECT_EQ(mdlLinkage_appendToElement(el.get(), &h, data), 0);
        }
        uint32_t pos = mdlElement_add(el.get());
        EXPECT_NE(pos, 0u);
        return pos;
    }
    static bool exists(uint32_t pos)
    {
        auto el = std::make_unique<MSElement>();
        return mdlElement_read(el.get(), MDLHOST_NO_MODEL, pos) == 0;
    }
    static ElementID idOf(uint32_t pos)
    {
        ElementID id = 0;
        EXPECT_EQ(mdlAssoc_getUniqueId(&id, pos, MDLHOST_NO_MODEL), 0);
        return id;
    }
};

TEST_F(UndoTest, AGroupTakenBackRestoresWhatItDeletedAndRemovesWhatItAdded)
{
    const uint32_t linked = addLine(0, 0x2A);
    const uint32_t plain = addLine(10);
    const ElementID linkedId = idOf(linked);
    mdlhost_undoClear();

    ASSERT_EQ(mdlUndo_startGroup(), 0);
    MSElementDescr *dscr = nullptr;
    ASSERT_GT(mdlElmdscr_read(&dscr, linked, MDLHOST_NO_MODEL, 0, nullptr), 0u);
    ASSERT_EQ(mdlElmdscr_undoableDelete(dscr, 0, 1), 0);
    mdlElmdscr_freeAll(&dscr);
    auto el = std::make_unique<MSElement>();
    ASSERT_EQ(mdlElement_read(el.get(), MDLHOST_NO_MODEL, plain), 0);
    ASSERT_EQ(mdlElement_undoableDelete(el.get(), plain, 1), 0);
    const uint32_t added = addLine(20);
    ASSERT_EQ(mdlUndo_endGroup(), 0);
    EXPECT_EQ(mdlhost_undoSteps(), 1);
    EXPECT_FALSE(exists(linked));
    EXPECT_FALSE(exists(plain));

    EXPECT_EQ(mdlhost_undoLast(), 3);
    EXPECT_EQ(mdlhost_undoSteps(), 0);
    ASSERT_TRUE(exists(linked));
    EXPECT_TRUE(exists(plain));
    EXPECT_FALSE(exists(added));
    EXPECT_EQ(idOf(linked), linkedId);
    ASSERT_EQ(mdlElement_read(el.get(), MDLHOST_NO_MODEL, linked), 0);
    const uint16_t *linkage = nullptr;
    int words = 0;
    ASSERT_EQ(mdlLinkage_findByID(&linkage, &words, el.get(), 0x2A, 0), 0);
    ASSERT_EQ(words, 4);
    EXPECT_EQ(linkage[2], 0x2A);
    EXPECT_EQ(linkage[3], 0x2B);
    // The undo itself is no step, and nothing is left to take back.
    EXPECT_EQ(mdlhost_undoLast(), 0);
}

TEST_F(UndoTest, GroupsNestIntoOneStepAndLoneChangesAreStepsOfTheirOwn)
{
    const uint32_t a = addLine(0);
    const uint32_t b = addLine(10);
    EXPECT_EQ(mdlhost_undoSteps(), 2);
    EXPECT_EQ(mdlUndo_endGroup(), -1); // none open

    ASSERT_EQ(mdlUndo_startGroup(), 0);
    ASSERT_EQ(mdlUndo_startGroup(), 0);
    const uint32_t c = addLine(20);
    ASSERT_EQ(mdlUndo_endGroup(), 0);
    EXPECT_EQ(mdlhost_undoSteps(), 2) << "the inner group makes no step of its own";
    const uint32_t d = addLine(30);
    ASSERT_EQ(mdlUndo_endGroup(), 0);
    EXPECT_EQ(mdlhost_undoSteps(), 3);
    ASSERT_EQ(mdlUndo_startGroup(), 0);
    ASSERT_EQ(mdlUndo_endGroup(), 0);
    EXPECT_EQ(mdlhost_undoSteps(), 3) << "an empty group makes no step";

    EXPECT_EQ(mdlhost_undoLast(), 2);
    EXPECT_FALSE(exists(c));
    EXPECT_FALSE(exists(d));
    EXPECT_TRUE(exists(b));
    EXPECT_EQ(mdlhost_undoLast(), 1);
    EXPECT_FALSE(exists(b));
    EXPECT_TRUE(exists(a));

    // Only the newest steps are kept.
    for (int i = 0; i < MDLHOST_UNDO_STEPS + 5; i++)
        addLine(40 + i);
    EXPECT_EQ(mdlhost_undoSteps(), MDLHOST_UNDO_STEPS);
}

TEST_F(UndoTest, AFailedCommandLeavesNoStepAndACompressLosesNone)
{
    mdlhost_dgnBeginCommand();
    ASSERT_EQ(mdlUndo_startGroup(), 0);
    const uint32_t gone = addLine(0);
    ASSERT_EQ(mdlUndo_endGroup(), 0);
    EXPECT_EQ(mdlhost_undoSteps(), 1);
    mdlhost_dgnEndCommand(0);
    EXPECT_EQ(mdlhost_undoSteps(), 0) << "the file rolled back what the step named";
    EXPECT_FALSE(exists(gone));

    // A compress renumbers the positions; the step still finds its element.
    const uint32_t first = addLine(0);
    auto el = std::make_unique<MSElement>();
    ASSERT_EQ(mdlElement_read(el.get(), MDLHOST_NO_MODEL, first), 0);
    ASSERT_EQ(mdlElement_undoableDelete(el.get(), first, 0), 0);
    const uint32_t kept = addLine(10);
    const ElementID keptId = idOf(kept);
    ASSERT_EQ(mdlSystem_compressDgnFile(), 0);
    const uint32_t moved = mdlAssoc_getElement(nullptr, keptId, MDLHOST_NO_MODEL);
    ASSERT_NE(moved, 0u);
    ASSERT_NE(moved, kept);
    EXPECT_EQ(mdlhost_undoLast(), 1);
    EXPECT_FALSE(exists(moved));
    // The deleted record went with the compress: its step has nothing left.
    EXPECT_EQ(mdlhost_undoLast(), 0);
    EXPECT_EQ(mdlhost_undoSteps(), 1);
}

// A rewrite taken back puts the element's former form back, also after the
// rewrite moved it (it grew) and when a later rewrite in the same step
// changed it again.
TEST_F(UndoTest, RewritesComeBackAsTheyWere)
{
    const uint32_t pos = addLine(0, 0x11);
    const ElementID id = idOf(pos);
    mdlhost_undoClear();

    ASSERT_EQ(mdlUndo_startGroup(), 0);
    auto el = std::make_unique<MSElement>();
    ASSERT_EQ(mdlElement_read(el.get(), MDLHOST_NO_MODEL, pos), 0);
    el->line.end.x = 500;
    ASSERT_EQ(mdlElement_rewrite(el.get(), nullptr, pos), pos);
    // A line string of many points does not fit where the line was.
    std::vector<DPoint3d> pts;
    for (int i = 0; i < 50; i++)
        pts.push_back({double(i), double(i % 2), 0});
    auto longer = std::make_unique<MSElement>();
    ASSERT_EQ(mdlLineString_create(longer.get(), nullptr, pts.data(), int(pts.size())), 0);
    const uint32_t moved = mdlElement_rewrite(longer.get(), nullptr, pos);
    ASSERT_NE(moved, 0u);
    ASSERT_NE(moved, pos);
    ASSERT_EQ(mdlUndo_endGroup(), 0);

    EXPECT_EQ(mdlhost_undoLast(), 2);
    const uint32_t back = mdlAssoc_getElement(el.get(), id, MDLHOST_NO_MODEL);
    ASSERT_NE(back, 0u);
    ASSERT_EQ(mdlElement_getType(el.get()), LINE_ELM);
    EXPECT_EQ(el->line.end.x, 100);
    const uint16_t *linkage = nullptr;
    int words = 0;
    EXPECT_EQ(mdlLinkage_findByID(&linkage, &words, el.get(), 0x11, 0), 0);
    EXPECT_EQ(mdlhost_undoSteps(), 0);
}

} // namespace
