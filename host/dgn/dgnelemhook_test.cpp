// Element-to-file hooks: every add, rewrite and delete asks each
// application's hook with its owner current; a hook may go on, take the
// write over, or hand the host another descriptor; writes a hook makes
// itself do not ask that hook again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/mdlbase.h"
#include "dgn/mdlelem.h"
#include "dgn_testing.h"

namespace {

struct Call {
    std::string app; // the application current while the hook ran
    int action;
    DgnModelRefP model;
    uint32_t filePos;
    uint32_t color; // of the descriptor's first element
};

// What each test application's hook does with the next writes.
enum class Does {
    Write,
    Done,
    DoneAfterAdd,
    DoneAfterAddKeepingHook,
    Recolor,
    RecolorNull,
    AddOtherFirst,
    UnloadOther,
    Nothing
};

struct AppHook {
    const char *task;
    MdlDesc *desc = nullptr;
    Does does = Does::Write;
    uint32_t color = 0; // Recolor: the colour of the replacement
    std::vector<Call> calls;
};

AppHook apps[2] = {{"HOOKA", nullptr, Does::Write, 0, {}}, {"HOOKB", nullptr, Does::Write, 0, {}}};
std::vector<Call> allCalls; // both applications' calls in the order they ran

uint32_t colorOf(const MSElement &el)
{
    uint32_t color = 0;
    mdlElement_getSymbology(&color, nullptr, nullptr, &el);
    return color;
}

void setHook(AppHook &a, ElementToFileFunc fn)
{
    MdlDesc *was = mdlhost_setCurrMdlDesc(a.desc);
    mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE, reinterpret_cast<MdlFunctionP>(fn));
    mdlhost_setCurrMdlDesc(was);
}

// Elements are large: on the heap, as the hooks nest.
std::unique_ptr<MSElement> lineAt(double y, uint32_t color = 0)
{
    auto el = std::make_unique<MSElement>();
    const DPoint3d pts[2] = {{0, y, 0}, {100, y, 0}};
    EXPECT_EQ(mdlLine_create(el.get(), nullptr, pts), 0);
    mdlElement_setSymbology(el.get(), &color, nullptr, nullptr);
    return el;
}

int hookBody(AppHook &a, ElementToFileFunc self, int action, DgnModelRefP model, MSElementDescr *dscr,
             MSElementDescr **out)
{
    Call c{mdlSystem_getMdlTaskID(nullptr), action, model, dscr ? dscr->h.filePos : 0u,
           dscr ? colorOf(dscr->el) : 0u};
    a.calls.push_back(c);
    allCalls.push_back(c);
    switch (a.does) {
    case Does::Write: return ELEMENTTOFILE_WRITE;
    case Does::Done: return ELEMENTTOFILE_DONE;
    case Does::Nothing: return 7; // anything else goes on as a write
    case Does::Recolor:
    case Does::RecolorNull:
        if (a.does == Does::Recolor) {
            EXPECT_EQ(mdlElmdscr_duplicate(out, dscr), 0);
            mdlElement_setSymbology(&(*out)->el, &a.color, nullptr, nullptr);
        }
        return ELEMENTTOFILE_WRITEOUT;
    case Does::DoneAfterAdd:
    case Does::DoneAfterAddKeepingHook: {
        // As collection mode does: its own copy, written without itself.
        if (action != ELEMENTTOFILE_ADD)
            return ELEMENTTOFILE_WRITE;
        MSElementDescr *copy = nullptr;
        EXPECT_EQ(mdlElmdscr_duplicate(&copy, dscr), 0);
        uint32_t color = 42;
        mdlElement_setSymbology(&copy->el, &color, nullptr, nullptr);
        if (a.does == Does::DoneAfterAdd)
            mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE, nullptr);
        EXPECT_NE(mdlElmdscr_add(copy), 0u);
        mdlElmdscr_freeAll(&copy);
        // A second element after it (a label): not the position handed back.
        EXPECT_NE(mdlElement_add(lineAt(999, 43).get()), 0u);
        if (a.does == Does::DoneAfterAdd)
            mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE, reinterpret_cast<MdlFunctionP>(self));
        return ELEMENTTOFILE_DONE;
    }
    case Does::AddOtherFirst: {
        // An add of its own from inside the host's single-element add.
        if (action == ELEMENTTOFILE_ADD && dscr->el.line.start.y != 500) {
            EXPECT_NE(mdlElement_add(lineAt(500, 9).get()), 0u);
        }
        return ELEMENTTOFILE_WRITE;
    }
    case Does::UnloadOther:
        mdlhost_unregisterApplication(apps[1].desc);
        apps[1].desc = nullptr;
        return ELEMENTTOFILE_WRITE;
    }
    return ELEMENTTOFILE_WRITE;
}

int hookA(int action, DgnModelRefP model, MSElementDescr *dscr, MSElementDescr **out)
{
    return hookBody(apps[0], hookA, action, model, dscr, out);
}

int hookB(int action, DgnModelRefP model, MSElementDescr *dscr, MSElementDescr **out)
{
    return hookBody(apps[1], hookB, action, model, dscr, out);
}

class ElementToFileTest : public dgntest::DgnTest {
  protected:
    void SetUp() override
    {
        DgnTest::SetUp();
        allCalls.clear();
        for (AppHook &a : apps) {
            a.desc = mdlhost_registerApplication(a.task, nullptr);
            ASSERT_NE(a.desc, nullptr);
            a.does = Does::Write;
            a.calls.clear();
        }
    }
    void TearDown() override
    {
        for (AppHook &a : apps) {
            mdlhost_unregisterApplication(a.desc);
            a.desc = nullptr;
        }
        DgnTest::TearDown();
    }

    static uint32_t add(double y, uint32_t color = 0) { return mdlElement_add(lineAt(y, color).get()); }
    // Colours of the live elements of the active model in position order.
    static std::vector<uint32_t> colors()
    {
        std::vector<uint32_t> out;
        auto el = std::make_unique<MSElement>();
        for (uint32_t pos = 1; pos < mdlElement_getFilePos(FILEPOS_EOF, nullptr); pos++)
            if (mdlElement_read(el.get(), MDLHOST_NO_MODEL, pos) == 0)
                out.push_back(colorOf(*el));
        return out;
    }
    static uint32_t colorAt(uint32_t pos)
    {
        auto el = std::make_unique<MSElement>();
        EXPECT_EQ(mdlElement_read(el.get(), MDLHOST_NO_MODEL, pos), 0);
        return colorOf(*el);
    }
};

TEST_F(ElementToFileTest, EveryWriteAsksTheHookWithItsActionModelAndPositionAndTheOwnerCurrent)
{
    const uint32_t first = add(0, 1);
    ASSERT_NE(first, 0u);
    setHook(apps[0], hookA);
    const DgnModelRefP active = mdlModelRef_getActive();

    struct Case {
        const char *what;
        int action;
        bool samePos; // the element written is at `first`
        std::function<int()> write; // 0 when the write succeeded
    };
    const Case cases[] = {
        {"mdlElement_add", ELEMENTTOFILE_ADD, false, [] { return add(10, 2) != 0 ? 0 : -1; }},
        {"mdlElmdscr_add", ELEMENTTOFILE_ADD, false,
         [] {
             MSElementDescr *d = nullptr;
             mdlElmdscr_new(&d, nullptr, lineAt(20, 3).get());
             uint32_t pos = mdlElmdscr_add(d);
             mdlElmdscr_freeAll(&d);
             return pos != 0 ? 0 : -1;
         }},
        {"mdlElement_rewrite", ELEMENTTOFILE_REWRITE, true,
         [first] { return mdlElement_rewrite(lineAt(0, 4).get(), nullptr, first) == first ? 0 : -1; }},
        {"mdlElmdscr_rewrite", ELEMENTTOFILE_REWRITE, true,
         [first] {
             MSElementDescr *d = nullptr;
             mdlElmdscr_read(&d, first, MDLHOST_NO_MODEL, 0, nullptr);
             uint32_t color = 5;
             mdlElement_setSymbology(&d->el, &color, nullptr, nullptr);
             uint32_t at = mdlElmdscr_rewrite(d, d, first);
             mdlElmdscr_freeAll(&d);
             return at == first ? 0 : -1;
         }},
        {"mdlElement_undoableDelete", ELEMENTTOFILE_DELETE, true,
         [first] {
             auto el = std::make_unique<MSElement>();
             mdlElement_read(el.get(), MDLHOST_NO_MODEL, first);
             return mdlElement_undoableDelete(el.get(), first, 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        apps[0].calls.clear();
        ASSERT_EQ(c.write(), 0);
        ASSERT_EQ(apps[0].calls.size(), 1u);
        const Call &call = apps[0].calls[0];
        EXPECT_EQ(call.app, "HOOKA");
        EXPECT_EQ(call.action, c.action);
        EXPECT_EQ(call.model, active);
        EXPECT_EQ(call.filePos, c.samePos ? first : 0u);
    }
    // The delete saw the element as stored: the colour of the last rewrite.
    EXPECT_EQ(apps[0].calls[0].color, 5u);

    // The descriptor form of delete too; outside any application nothing is current.
    const uint32_t more = add(30, 6);
    apps[0].calls.clear();
    MSElementDescr *d = nullptr;
    ASSERT_GT(mdlElmdscr_read(&d, more, MDLHOST_NO_MODEL, 0, nullptr), 0u);
    EXPECT_EQ(mdlElmdscr_undoableDelete(d, 0, 1), 0);
    mdlElmdscr_freeAll(&d);
    ASSERT_EQ(apps[0].calls.size(), 1u);
    EXPECT_EQ(apps[0].calls[0].action, ELEMENTTOFILE_DELETE);
    EXPECT_EQ(apps[0].calls[0].filePos, more);
    EXPECT_EQ(mdlSystem_getCurrMdlDesc(), nullptr);

    // A cleared hook is asked no more.
    setHook(apps[0], nullptr);
    apps[0].calls.clear();
    EXPECT_NE(add(40), 0u);
    EXPECT_TRUE(apps[0].calls.empty());
}

TEST_F(ElementToFileTest, AHookThatWritesTheElementItselfIsNotAskedAgainAndItsElementIsTheOneReported)
{
    // Removing itself around its own add (as collection mode does) and
    // keeping itself installed come out the same.
    for (Does does : {Does::DoneAfterAdd, Does::DoneAfterAddKeepingHook}) {
        SCOPED_TRACE(does == Does::DoneAfterAdd ? "removes itself" : "stays installed");
        DgnTest::TearDown(); // a fresh design for each
        DgnTest::SetUp();
        allCalls.clear();
        apps[0].calls.clear();
        apps[1].calls.clear();
        apps[0].does = does;
        setHook(apps[0], hookA);
        setHook(apps[1], hookB);

        const uint32_t pos = add(0, 1);
        // One copy (colour 42) and the hook's second element; not the given one.
        EXPECT_EQ(colors(), (std::vector<uint32_t>{42, 43}));
        ASSERT_NE(pos, 0u);
        EXPECT_EQ(colorAt(pos), 42u);
        EXPECT_EQ(apps[0].calls.size(), 1u);
        // B was asked about the two adds A made, not about the one A took over.
        ASSERT_EQ(apps[1].calls.size(), 2u);
        EXPECT_EQ(apps[1].calls[0].color, 42u);
        EXPECT_EQ(apps[1].calls[0].app, "HOOKB");
        // A is still installed afterwards.
        EXPECT_NE(mdlhost_getFunction(apps[0].desc, MDLHOST_HOOK_ELEMENTTOFILE), nullptr);
    }
}

TEST_F(ElementToFileTest, TakenOverWithoutAWriteChangesNothingAndSaysSo)
{
    const uint32_t kept = add(0, 1);
    apps[0].does = Does::Done;
    setHook(apps[0], hookA);
    setHook(apps[1], hookB);

    EXPECT_EQ(add(10, 2), 0u);
    EXPECT_EQ(mdlErrno, DGNERR_REFUSED);
    EXPECT_EQ(mdlElement_rewrite(lineAt(0, 3).get(), nullptr, kept), 0u);
    EXPECT_EQ(mdlErrno, DGNERR_REFUSED);
    EXPECT_EQ(mdlElement_undoableDelete(nullptr, kept, 1), DGNERR_REFUSED);
    EXPECT_EQ(colors(), (std::vector<uint32_t>{1}));
    // A later application is not asked once one took the write over.
    EXPECT_EQ(apps[0].calls.size(), 3u);
    EXPECT_TRUE(apps[1].calls.empty());
}

TEST_F(ElementToFileTest, AReplacementIsWrittenAndSeenByTheLaterHooks)
{
    const uint32_t kept = add(0, 1);
    apps[0].does = Does::Recolor;
    apps[0].color = 7;
    setHook(apps[0], hookA);
    setHook(apps[1], hookB);

    auto el = lineAt(10, 2);
    const uint32_t pos = mdlElement_add(el.get());
    ASSERT_NE(pos, 0u);
    EXPECT_EQ(colorAt(pos), 7u);
    ElementID id = 0;
    ASSERT_EQ(mdlAssoc_getUniqueId(&id, pos, MDLHOST_NO_MODEL), 0);
    EXPECT_EQ(mdlElement_getID(el.get()), id); // the caller's element names what was written
    // B saw A's replacement, after A.
    ASSERT_EQ(allCalls.size(), 2u);
    EXPECT_EQ(allCalls[0].app, "HOOKA");
    EXPECT_EQ(allCalls[0].color, 2u);
    EXPECT_EQ(allCalls[1].app, "HOOKB");
    EXPECT_EQ(allCalls[1].color, 7u);

    // A rewrite keeps its position and id with the replacement.
    apps[0].color = 8;
    EXPECT_EQ(mdlElement_rewrite(lineAt(0, 3).get(), nullptr, kept), kept);
    EXPECT_EQ(colorAt(kept), 8u);

    // A delete goes on (the replacement freed, as the sanitizer checks).
    EXPECT_EQ(mdlElement_undoableDelete(nullptr, kept, 1), 0);
    EXPECT_EQ(colors(), (std::vector<uint32_t>{7}));

    // WRITEOUT without a descriptor, and any other result, write what was given.
    for (Does does : {Does::RecolorNull, Does::Nothing}) {
        apps[0].does = does;
        const uint32_t at = add(20, 4);
        ASSERT_NE(at, 0u);
        EXPECT_EQ(colorAt(at), 4u);
    }
}

TEST_F(ElementToFileTest, AnAddFromInsideAHookLeavesTheOuterElementIntact)
{
    apps[0].does = Does::AddOtherFirst;
    setHook(apps[0], hookA);
    const uint32_t pos = add(0, 1);
    ASSERT_NE(pos, 0u);
    // The hook's own element first, then the one given, each as made.
    EXPECT_EQ(colors(), (std::vector<uint32_t>{9, 1}));
    auto el = std::make_unique<MSElement>();
    ASSERT_EQ(mdlElement_read(el.get(), MDLHOST_NO_MODEL, pos), 0);
    EXPECT_EQ(el->line.start.y, 0.0);
    EXPECT_EQ(apps[0].calls.size(), 1u);
}

TEST_F(ElementToFileTest, AnApplicationUnloadedByAnEarlierHookIsNotAsked)
{
    apps[0].does = Does::UnloadOther;
    setHook(apps[0], hookA);
    setHook(apps[1], hookB);
    EXPECT_NE(add(0), 0u);
    EXPECT_EQ(apps[0].calls.size(), 1u);
    EXPECT_TRUE(apps[1].calls.empty());
    EXPECT_EQ(colors().size(), 1u);
}

} // namespace
