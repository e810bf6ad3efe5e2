// The selection set: members once each in the order added, their positions
// and models handed out in arrays the caller frees, and a set that forgets
// the design file it was made in.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "dgn/mdlelem.h"
#include "dgn_testing.h"

namespace {

class SelectTest : public dgntest::DgnTest {
  protected:
    void SetUp() override
    {
        DgnTest::SetUp();
        mdlSelect_freeAll();
    }
    void TearDown() override
    {
        mdlSelect_freeAll();
        DgnTest::TearDown();
    }
    static uint32_t addLine(double y)
    {
        auto el = std::make_unique<MSElement>();
        const DPoint3d pts[2] = {{0, y, 0}, {100, y, 0}};
        EXPECT_EQ(mdlLine_create(el.get(), nullptr, pts), 0);
        return mdlElement_add(el.get());
    }
    // The positions of the set; every model must be the active one.
    static std::vector<uint32_t> positions()
    {
        uint32_t *pos = nullptr;
        DgnModelRefP *models = nullptr;
        int n = -1;
        EXPECT_EQ(mdlSelect_returnPositions(&pos, &models, &n), 0);
        std::vector<uint32_t> out;
        for (int i = 0; i < n; i++) {
            out.push_back(pos[i]);
            EXPECT_TRUE(mdlModelRef_isActiveModel(models[i])) << i;
        }
        dlmSystem_mdlFree(pos);
        dlmSystem_mdlFree(models);
        return out;
    }
};

TEST_F(SelectTest, MembersComeBackOnceEachInTheOrderAdded)
{
    const uint32_t a = addLine(0), b = addLine(10), c = addLine(20);
    EXPECT_EQ(mdlSelect_isActive(), 0);
    EXPECT_TRUE(positions().empty());
    ASSERT_EQ(mdlSelect_addElement(c, MDLHOST_NO_MODEL, nullptr, 0), 0);
    ASSERT_EQ(mdlSelect_addElement(a, mdlModelRef_getActive(), nullptr, 0), 0);
    ASSERT_EQ(mdlSelect_addElement(c, MDLHOST_NO_MODEL, nullptr, 0), 0); // a member already
    EXPECT_EQ(mdlSelect_addElement(c + 100, MDLHOST_NO_MODEL, nullptr, 0), DGNERR_NOTFOUND);
    EXPECT_EQ(mdlSelect_isActive(), 1);
    EXPECT_EQ(positions(), (std::vector<uint32_t>{c, a}));

    EXPECT_EQ(mdlSelect_removeElement(c, MDLHOST_NO_MODEL, 0), 0);
    EXPECT_EQ(mdlSelect_removeElement(c, MDLHOST_NO_MODEL, 0), DGNERR_NOTFOUND);
    ASSERT_EQ(mdlSelect_addElement(b, MDLHOST_NO_MODEL, nullptr, 0), 0);
    EXPECT_EQ(positions(), (std::vector<uint32_t>{a, b}));

    // A deleted member stays; reading it fails, as the callers expect.
    auto el = std::make_unique<MSElement>();
    ASSERT_EQ(mdlElement_read(el.get(), MDLHOST_NO_MODEL, b), 0);
    ASSERT_EQ(mdlElement_undoableDelete(el.get(), b, 0), 0);
    EXPECT_EQ(positions(), (std::vector<uint32_t>{a, b}));

    uint32_t *pos = nullptr;
    int n = 5;
    EXPECT_EQ(mdlSelect_returnPositions(&pos, nullptr, &n), -1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(mdlSelect_returnPositions(nullptr, nullptr, nullptr), -1);
}

TEST_F(SelectTest, TheSetForgetsAClosedDesignAndACompressedOne)
{
    const uint32_t a = addLine(0);
    ASSERT_EQ(mdlSelect_addElement(a, MDLHOST_NO_MODEL, nullptr, 0), 0);
    ASSERT_EQ(mdlSystem_compressDgnFile(), 0);
    EXPECT_EQ(mdlSelect_isActive(), 0) << "positions were renumbered";

    ASSERT_EQ(mdlSelect_addElement(a, MDLHOST_NO_MODEL, nullptr, 0), 0);
    mdlhost_closeDesignFile();
    EXPECT_EQ(mdlSelect_isActive(), 0);
    EXPECT_EQ(mdlSelect_addElement(a, MDLHOST_NO_MODEL, nullptr, 0), DGNERR_NOMODEL);
}

} // namespace
