// The command state driven as a user would drive it, by keyins: a modify
// command that takes located elements, resets, end functions, restarts, a
// fence command's data point, the selection and undo keyins, and input a
// command queues running after it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dgn_testing.h"

namespace {

constexpr uint32_t kModifyCommand = 0x7A000001;
constexpr uint32_t kFenceCommand = 0x7A000002;
constexpr uint32_t kQueueCommand = 0x7A000003;
constexpr uint32_t kPrimitiveCommand = 0x7A000004;

// What the application's functions did, in order, with the application
// current while each ran.
std::vector<std::string> events;
MdlDesc *app = nullptr;

void note(const std::string &what)
{
    events.push_back(what + (mdlSystem_getCurrMdlDesc() == app ? "" : " (not current)"));
}

int accept()
{
    DgnModelRefP model = MDLHOST_NO_MODEL;
    uint32_t pos = mdlElement_getFilePos(FILEPOS_CURRENT, &model);
    note("accept " + std::to_string(pos) + (mdlModelRef_isActiveModel(model) ? "" : " elsewhere"));
    return 0;
}
int endFn()
{
    note("end");
    return 0;
}
int cancel()
{
    note("cancel");
    mdlState_startDefaultCommand();
    return 0;
}
int restartModify()
{
    note("restart");
    mdlState_startModifyCommand(restartModify, accept, nullptr, nullptr, nullptr, 14, 15, 1, 1);
    mdlState_setFunction(MDLSTATE_END, endFn);
    return 0;
}
int modifyCommand(char *)
{
    note("modify command");
    return restartModify();
}
int content()
{
    note("content " + std::to_string(mdlElement_getFilePos(FILEPOS_CURRENT, nullptr)));
    return 0;
}
int fenceDataPoint()
{
    note("fence data point");
    return 0;
}
int fenceCommand(char *unparsed)
{
    note(std::string("fence command [") + unparsed + "]");
    mdlState_startFenceCommand(content, nullptr, std::string(unparsed) == "own" ? fenceDataPoint : nullptr, nullptr,
                               13, 11, 0);
    return 0;
}
int queueCommand(char *)
{
    mdlInput_sendKeyin("mdl command StateExit  ctrd  more", 1, -1, nullptr);
    note("queue command returns");
    return 0;
}
// A primitive command that draws a rubber line from the origin to the
// cursor; its data point and reset end it.
int viewHookCalls = 0;
int viewHook(MSElement *, int, MdlViewDisplayData *, int, MSElementDescr *, DgnModelRefP)
{
    viewHookCalls++;
    return 0;
}
int rubberLine()
{
    DPoint3d at{};
    int view = -1;
    if (mdlState_getCursorPoint(&at, &view) != 0)
        return 0;
    note("dynamics view " + std::to_string(view));
    auto el = std::make_unique<MSElement>();
    const DPoint3d pts[2] = {{0, 0, 0}, at};
    if (mdlLine_create(el.get(), nullptr, pts) == 0)
        mdlElement_display(el.get(), MDLHOST_DRAW_DYNAMICS);
    return 0;
}
int primitiveDataPoint()
{
    note("data point");
    mdlState_startDefaultCommand();
    return 0;
}
int primitiveCommand(char *)
{
    mdlState_startPrimitive(7, 8);
    mdlState_setFunction(MDLSTATE_DATAPOINT, primitiveDataPoint);
    mdlState_setFunction(MDLSTATE_DYNAMICS, rubberLine);
    return 0;
}
int exitCommand(char *unparsed)
{
    note(std::string("exit [") + unparsed + "]");
    return 0;
}

class StateTest : public dgntest::DgnTest {
  protected:
    void SetUp() override
    {
        DgnTest::SetUp();
        mdlhost_viewsReset();
        mdlFence_clear();
        mdlSelect_freeAll();
        mdlhost_undoClear();
        mdlhost_clearInputQueue();
        events.clear();
        app = mdlhost_registerApplication("STATETEST", nullptr);
        ASSERT_NE(app, nullptr);
        MdlDesc *outer = mdlhost_setCurrMdlDesc(app);
        static const MdlCommandNumber numbers[] = {{modifyCommand, kModifyCommand},
                                                   {fenceCommand, kFenceCommand},
                                                   {queueCommand, kQueueCommand},
                                                   {primitiveCommand, kPrimitiveCommand},
                                                   {nullptr, 0}};
        static const MdlCommandName names[] = {{exitCommand, "StateExit"}, {nullptr, nullptr}};
        ASSERT_EQ(mdlSystem_registerCommandNumbers(numbers), 0);
        ASSERT_EQ(mdlSystem_registerCommandNames(names), 0);
        mdlhost_setCurrMdlDesc(outer);
        // Lines 0 to 100 m at y = 0 and y = 50 m (1000 UOR a metre); a view
        // shows 1000 m, so a data point takes what lies within 10 m.
        low_ = addLine(0);
        high_ = addLine(50000);
        mdlState_startDefaultCommand();
        mdlhost_clearCommandStateLog();
    }
    void TearDown() override
    {
        mdlState_startDefaultCommand();
        mdlhost_unregisterApplication(app);
        app = nullptr;
        mdlFence_clear();
        mdlSelect_freeAll();
        mdlhost_undoClear();
        mdlhost_clearInputQueue();
        mdlhost_viewsReset();
        DgnTest::TearDown();
    }
    static uint32_t addLine(double y)
    {
        auto el = std::make_unique<MSElement>();
        const DPoint3d pts[2] = {{0, y, 0}, {100000, y, 0}};
        EXPECT_EQ(mdlLine_create(el.get(), nullptr, pts), 0);
        uint32_t pos = mdlElement_add(el.get());
        EXPECT_NE(pos, 0u);
        return pos;
    }
    static void run(uint32_t number, const char *text = "")
    {
        ASSERT_EQ(mdlInput_sendCommand(number, text, 0, "STATETEST", 0), 0);
        ASSERT_EQ(mdlhost_processQueue(), 0);
    }
    static std::string joined()
    {
        std::string s;
        for (const std::string &e : events)
            s += e + "\n";
        return s;
    }
    uint32_t low_ = 0, high_ = 0;
};

TEST_F(StateTest, AModifyCommandAcceptsEachLocatedElementAndEndsWhenAnotherStarts)
{
    run(kModifyCommand);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_MODIFY);
    EXPECT_EQ(mdlhost_keyin("point 50,1"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_keyin("point 20,49"), MDLHOST_KEYIN_OK);
    // Nothing within reach: the command stays and nothing is accepted.
    EXPECT_EQ(mdlhost_keyin("point 50,25"), MDLHOST_KEYIN_FAILED);
    // A reset without a reset function restarts the command (its end runs).
    EXPECT_EQ(mdlhost_keyin("reset"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_MODIFY);
    // With a reset function the reset goes there; it ends the command.
    MdlDesc *outer = mdlhost_setCurrMdlDesc(app);
    ASSERT_EQ(mdlState_setFunction(MDLSTATE_RESET, cancel), 0);
    // The types are the platform's numbers, which applications pass as
    // they are: reset 2, end 5, and the host's dynamics 4; no other.
    EXPECT_EQ(MDLSTATE_RESET, 2);
    EXPECT_EQ(MDLSTATE_END, 5);
    for (int other : {0, 3, 6, 9})
        EXPECT_EQ(mdlState_setFunction(other, cancel), -1) << other;
    mdlhost_setCurrMdlDesc(outer);
    EXPECT_EQ(mdlhost_keyin("reset"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
    EXPECT_EQ(joined(), "modify command\nrestart\n"
                        "accept " + std::to_string(low_) + "\n"
                        "accept " + std::to_string(high_) + "\n"
                        "restart\n"
                        "end\n"
                        "cancel\n"
                        "end\n");
    EXPECT_STREQ(mdlhost_commandStateLog(), "modify 14 15\nmodify 14 15\ndefault\n");
    // In the default command a data point only locates.
    events.clear();
    EXPECT_EQ(mdlhost_keyin("point 50,1"), MDLHOST_KEYIN_OK);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(mdlElement_getFilePos(FILEPOS_CURRENT, nullptr), low_);
}

TEST_F(StateTest, ARestartRunsTheCommandAgainAndAnUnloadEndsItsCommand)
{
    run(kModifyCommand);
    events.clear();
    mdlState_restartCurrentCommand();
    EXPECT_EQ(joined(), "end\nrestart\n");

    // A fence command restarts by its command, with an empty text.
    ASSERT_EQ(mdlFence_fromPoints(std::vector<DPoint3d>{{-1000, -1000, 0}, {200000, -1000, 0}, {200000, 1000, 0}}
                                      .data(),
                                  3, 0),
              0);
    run(kFenceCommand, "own");
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
    events.clear();
    mdlState_restartCurrentCommand();
    EXPECT_EQ(joined(), "fence command []\n");
    EXPECT_EQ(mdlhost_fenceCommandActive(), 1);

    // The application goes: its command ends without calling it.
    MdlDesc *outer = mdlhost_setCurrMdlDesc(app);
    mdlState_setFunction(MDLSTATE_END, endFn);
    mdlhost_setCurrMdlDesc(outer);
    events.clear();
    mdlhost_unregisterApplication(app);
    app = mdlhost_registerApplication("STATETEST", nullptr);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
    EXPECT_EQ(mdlhost_fenceCommandActive(), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(StateTest, AFenceCommandsDataPointProcessesTheFenceUnlessItHasItsOwn)
{
    // The fence holds the low line only.
    const DPoint3d fence[] = {{-1000, -1000, 0}, {200000, -1000, 0}, {200000, 1000, 0}, {-1000, 1000, 0}};
    ASSERT_EQ(mdlFence_fromPoints(fence, 4, 0), 0);
    run(kFenceCommand, "");
    events.clear();
    EXPECT_EQ(mdlhost_keyin("point 500,500"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(joined(), "content " + std::to_string(low_) + "\n");
    run(kFenceCommand, "own");
    events.clear();
    EXPECT_EQ(mdlhost_keyin("point 500,500"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(joined(), "fence data point\n");
    mdlFence_clear();
    run(kFenceCommand, "");
    EXPECT_EQ(mdlhost_keyin("point 500,500"), MDLHOST_KEYIN_FAILED);
}

// The line the dynamics drew last, as the transient display holds it.
std::vector<DPoint3d> transientLine()
{
    auto el = std::make_unique<MSElement>();
    if (mdlhost_transientCount() != 1 || mdlhost_transientElement(0, el.get()) != 0 ||
        mdlElement_getType(el.get()) != 3)
        return {};
    DPoint3d pts[2];
    int n = 0;
    if (mdlLinear_extract(pts, &n, el.get(), MDLHOST_NO_MODEL) != 0 || n != 2)
        return {};
    return {pts[0], pts[1]};
}

TEST_F(StateTest, APrimitiveCommandsDynamicsDrawAtTheCursorUntilItMovesOrTheCommandEnds)
{
    MdlDesc *outer = mdlhost_setCurrMdlDesc(app);
    mdlSystem_setFunction(MDLHOST_HOOK_VIEWUPDATE, reinterpret_cast<MdlFunctionP>(viewHook));
    mdlhost_setCurrMdlDesc(outer);
    viewHookCalls = 0;
    // Without dynamics a move draws nothing, and erases what is there.
    auto el = std::make_unique<MSElement>();
    const DPoint3d stray[2] = {{0, 0, 0}, {1, 1, 0}};
    ASSERT_EQ(mdlLine_create(el.get(), nullptr, stray), 0);
    ASSERT_EQ(mdlElement_display(el.get(), MDLHOST_DRAW_DYNAMICS), 0);
    EXPECT_EQ(mdlhost_transientCount(), 1);
    EXPECT_EQ(mdlhost_keyin("cursor 10,20"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_transientCount(), 0);

    run(kPrimitiveCommand);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_PRIMITIVE);
    // Each move erases the last line and draws one to the new point, in
    // the design's units (1000 UOR a metre), seen by no view hook.
    EXPECT_EQ(mdlhost_keyin("cursor 10,20"), MDLHOST_KEYIN_OK);
    std::vector<DPoint3d> line = transientLine();
    ASSERT_EQ(line.size(), 2u);
    EXPECT_DOUBLE_EQ(line[1].x, 10000);
    EXPECT_DOUBLE_EQ(line[1].y, 20000);
    EXPECT_EQ(mdlhost_keyin("cursor view 2 -5,7.5"), MDLHOST_KEYIN_OK);
    line = transientLine();
    ASSERT_EQ(line.size(), 2u);
    EXPECT_DOUBLE_EQ(line[1].x, -5000);
    EXPECT_DOUBLE_EQ(line[1].y, 7500);
    DPoint3d at{};
    int view = -1;
    ASSERT_EQ(mdlState_getCursorPoint(&at, &view), 0);
    EXPECT_EQ(view, 2);
    EXPECT_EQ(viewHookCalls, 0);
    EXPECT_EQ(mdlhost_keyin("cursor 10"), MDLHOST_KEYIN_FAILED);
    EXPECT_EQ(mdlhost_cursorMove(nullptr, 0), -1);

    // The data point ends the command, and its dynamics leave nothing.
    EXPECT_EQ(mdlhost_keyin("point 500,500"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
    EXPECT_EQ(mdlhost_transientCount(), 0);
    EXPECT_EQ(mdlhost_keyin("cursor 1,1"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_transientCount(), 0);
    EXPECT_EQ(joined(), "dynamics view 0\ndynamics view 2\ndata point\n");
    EXPECT_EQ(viewHookCalls, 0);
}

TEST_F(StateTest, QueuedKeyinsRunAfterTheCommandThatSentThem)
{
    run(kQueueCommand);
    EXPECT_EQ(joined(), "queue command returns\nexit [ctrd  more]\n");
    EXPECT_EQ(mdlhost_inputQueueCount(), 0);
}

TEST_F(StateTest, KeyinsBuildTheSelectionAndUndoTheLastGroup)
{
    EXPECT_EQ(mdlhost_keyin("select point 30,49"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_keyin(("select position " + std::to_string(low_)).c_str()), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_keyin("select position 999"), MDLHOST_KEYIN_FAILED);
    EXPECT_EQ(mdlhost_keyin("select position x"), MDLHOST_KEYIN_FAILED);
    EXPECT_EQ(mdlhost_keyin("select point 50,25"), MDLHOST_KEYIN_FAILED);
    uint32_t *pos = nullptr;
    DgnModelRefP *models = nullptr;
    int n = 0;
    ASSERT_EQ(mdlSelect_returnPositions(&pos, &models, &n), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(pos[0], high_);
    EXPECT_EQ(pos[1], low_);
    dlmSystem_mdlFree(pos);
    dlmSystem_mdlFree(models);
    // "select list" tells a script what is selected.
    mdlhost_clearTextWindow();
    EXPECT_EQ(mdlhost_keyin("select list"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(std::string(mdlhost_textWindow()),
              "Selection set: 2 elements at positions " + std::to_string(high_) + ", " + std::to_string(low_) + "\n");
    EXPECT_EQ(mdlhost_keyin("select clear"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlSelect_isActive(), 0);
    EXPECT_EQ(mdlhost_keyin(("select position " + std::to_string(low_)).c_str()), MDLHOST_KEYIN_OK);
    mdlhost_clearTextWindow();
    EXPECT_EQ(mdlhost_keyin("select list"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(std::string(mdlhost_textWindow()), "Selection set: 1 element at position " + std::to_string(low_) + "\n");
    EXPECT_EQ(mdlhost_keyin("select clear"), MDLHOST_KEYIN_OK);
    mdlhost_clearTextWindow();
    EXPECT_EQ(mdlhost_keyin("select list"), MDLHOST_KEYIN_OK);
    EXPECT_STREQ(mdlhost_textWindow(), "Selection set: 0 elements\n");

    // A command that deletes both lines in its undo group and adds one is
    // taken back whole by "undo".
    mdlhost_undoClear();
    mdlhost_dgnBeginCommand();
    ASSERT_EQ(mdlUndo_startGroup(), 0);
    auto el = std::make_unique<MSElement>();
    for (uint32_t p : {low_, high_}) {
        ASSERT_EQ(mdlElement_read(el.get(), MDLHOST_NO_MODEL, p), 0);
        ASSERT_EQ(mdlElement_undoableDelete(el.get(), p, 1), 0);
    }
    const uint32_t added = addLine(70000);
    ASSERT_EQ(mdlUndo_endGroup(), 0);
    ASSERT_EQ(mdlhost_dgnEndCommand(1), 0);
    EXPECT_EQ(mdlhost_keyin("undo"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlElement_read(el.get(), MDLHOST_NO_MODEL, low_), 0);
    EXPECT_EQ(mdlElement_read(el.get(), MDLHOST_NO_MODEL, high_), 0);
    EXPECT_NE(mdlElement_read(el.get(), MDLHOST_NO_MODEL, added), 0);
    mdlhost_clearTextWindow();
    EXPECT_EQ(mdlhost_keyin("undo"), MDLHOST_KEYIN_OK);
    EXPECT_STREQ(mdlhost_textWindow(), "Nothing to undo\n");
}

TEST(Bell, BeepsAreCounted)
{
    const int before = mdlhost_beepCount();
    mdlUtil_beep(1);
    mdlUtil_beep(0);
    mdlUtil_beep(-3);
    mdlUtil_beep(2);
    EXPECT_EQ(mdlhost_beepCount(), before + 3);
}

} // namespace
