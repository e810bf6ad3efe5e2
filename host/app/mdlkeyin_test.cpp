// The host's keyins that drive a design without a screen: opening a design
// file, fences from points, a view and a shape, the fence lock, the data
// point that locates an element, and the file-list editor's answer; run
// through the input queue as a script's keyins are.
#include <cmath>
#include <memory>

#include "testing/frame_testing.h"

namespace {

using frametest::FrameTest;

class DesignKeyinTest : public FrameTest {
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        mdlhost_viewsReset();
        mdlFence_clear();
        // 1000 UOR per metre: the keyins' coordinates are metres.
        DPoint3d origin{0, 0, 0};
        // The file is made with 1000 units of resolution per metre and its origin at 0,0,0, then
        // made the design that the elements below go into.
        ASSERT_EQ(mdlhost_dgnCreateFile(path("kart.dgn").c_str(), 0, 1000.0, "m", &origin), 0);
        ASSERT_EQ(mdlSystem_newDesignFile(path("kart.dgn").c_str()), 0);
        // With master units as identity inside this transaction, add() takes its points as metres,
        // the same units that the keyins and fence() use.
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        // square_ is a closed five-point line string 40 by 30 from the origin, and line_ is a
        // 20-long line at y=100. Their file positions are kept so later checks can name the
        // located element.
        square_ = add({{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}, {0, 0, 0}});
        line_ = add({{100, 100, 0}, {120, 100, 0}});
        mdlCurrTrans_end();
        // Closing the design leaves none open, so each test starts with "no design file is open".
        // The refusal test's first two cases rely on that.
        mdlhost_closeDesignFile();
    }
    void TearDown() override
    {
        // The fence and all three fence locks are cleared, so a fence or lock state left by one
        // test does not reach the next.
        mdlFence_clear();
        mdlParams_setLock(LOCK_FENCE_CLIP, 0);
        mdlParams_setLock(LOCK_FENCE_OVERLAP, 0);
        mdlParams_setLock(LOCK_FENCE_VOID, 0);
        mdlhost_closeDesignFile();
        mdlhost_viewsReset();
        FrameTest::TearDown();
    }
    // Builds a line string from pts, adds it to the open design and returns its file position. A
    // position of 0 counts as failure, checked with EXPECT because the function returns a value.
    static uint32_t add(std::vector<DPoint3d> pts)
    {
        auto el = std::make_unique<MSElement>();
        EXPECT_EQ(mdlLineString_create(el.get(), nullptr, pts.data(), int(pts.size())), 0);
        uint32_t pos = mdlElement_add(el.get());
        EXPECT_NE(pos, 0u);
        return pos;
    }
    // Queued as a script's keyins are; the number of those that failed.
    static int run(std::initializer_list<std::string> keyins)
    {
        // All keyins are queued before any is processed, so the returned count covers the whole
        // batch, while a refused send is reported per keyin.
        for (const std::string &k : keyins)
            EXPECT_EQ(mdlInput_sendKeyin(k.c_str(), 0, 0, nullptr), 0) << k;
        return mdlhost_processQueue();
    }
    // The fence's points in metres, without the closing one.
    static std::vector<DPoint3d> fence()
    {
        // mdlFence_getPoints counts the closing point in n, so the resize drops it. Three fence
        // points come back as n=4 and leave 3, and n=0 leaves an empty vector instead of wrapping
        // n-1.
        std::vector<DPoint3d> pts(MAX_VERTICES);
        int n = 0;
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        EXPECT_EQ(mdlFence_getPoints(pts.data(), &n, MAX_VERTICES), 0);
        mdlCurrTrans_end();
        pts.resize(n > 0 ? size_t(n - 1) : 0);
        return pts;
    }
    // Only x and y are compared, within 1e-9; z is not checked.
    static void expectFence(const std::vector<DPoint3d> &want)
    {
        std::vector<DPoint3d> got = fence();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); i++) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
        }
    }
    uint32_t square_ = 0, line_ = 0;
};

TEST_F(DesignKeyinTest, ADesignOpenedByKeyinTakesFencesFromPointsViewAndShape)
{
    // The path is quoted so that it stays one argument of the keyin.
    ASSERT_EQ(run({"design open \"" + path("kart.dgn") + "\""}), 0) << newestMessage();
    char name[MDLHOST_MAXFILELENGTH] = "";
    ASSERT_EQ(mdlModelRef_getFileName(mdlModelRef_getActive(), name, sizeof name), 0);
    EXPECT_EQ(std::string(name), path("kart.dgn"));

    // Both the X,Y and X,Y,Z forms are taken. A fence from points with no view named gets view
    // index 0.
    ASSERT_EQ(run({"fence points 1,2 11,2,0 11,12"}), 0) << newestMessage();
    expectFence({{1, 2, 0}, {11, 2, 0}, {11, 12, 0}});
    EXPECT_EQ(mdlFence_getViewIndex(), 0);

    // The open views were fitted to the design when it was opened.
    ASSERT_EQ(run({"fence view 1"}), 0) << newestMessage();
    EXPECT_EQ(mdlFence_getViewIndex(), 1);
    // The fitted view spans both elements: x from the square's 0 to the line's end at 120, and y
    // from 0 to the line's 100.
    expectFence({{0, 0, 0}, {120, 0, 0}, {120, 100, 0}, {0, 100, 0}});

    // The shape a data point on its edge locates, or the current element.
    ASSERT_EQ(run({"fence shape 40.1,15"}), 0) << newestMessage();
    // 40.1,15 lies 0.1 outside the square's right edge at x=40, close enough to locate it. The
    // fence is its four corners without the closing one.
    expectFence({{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}});
    // After the fence is deleted, a data point 0.2 above the square's bottom edge locates the
    // square and makes it the current element.
    ASSERT_EQ(run({"fence delete", "point 20,0.2"}), 0) << newestMessage();
    EXPECT_TRUE(saw("Located element of type 4 at position " + std::to_string(square_))) << text();
    // With no point given, the fence is taken from the current element, the square just located,
    // so it has 4 points.
    ASSERT_EQ(run({"fence shape"}), 0) << newestMessage();
    EXPECT_EQ(fence().size(), 4u);

    // A point 0.3 above the line, given in view 2, makes the line the current element.
    ASSERT_EQ(run({"point view 2 110,100.3"}), 0) << newestMessage();
    DgnModelRefP model = MDLHOST_NO_MODEL;
    EXPECT_EQ(mdlElement_getFilePos(FILEPOS_CURRENT, &model), line_);

    // The keyins run in order and each one's expected state builds on the last. "void on" keeps
    // overlap, "clip" drops overlap but keeps void, "void off" keeps clip, and "inside" clears all
    // three.
    struct Lock {
        const char *keyin;
        int overlap, clip, isVoid;
    } locks[] = {{"lock fence overlap", 1, 0, 0}, {"lock fence void on", 1, 0, 1}, {"lock fence clip", 0, 1, 1},
                 {"lock fence void off", 0, 1, 0}, {"lock fence inside", 0, 0, 0}};
    for (const Lock &l : locks) {
        ASSERT_EQ(run({l.keyin}), 0) << l.keyin;
        EXPECT_EQ(mdlParams_getLock(LOCK_FENCE_OVERLAP), l.overlap) << l.keyin;
        EXPECT_EQ(mdlParams_getLock(LOCK_FENCE_CLIP), l.clip) << l.keyin;
        EXPECT_EQ(mdlParams_getLock(LOCK_FENCE_VOID), l.isVoid) << l.keyin;
    }
    ASSERT_EQ(run({"design close"}), 0);
    EXPECT_EQ(mdlModelRef_getActive(), MDLHOST_NO_MODEL);
}

// Each refusal fails its keyin with the cause and keeps the fence as it was.
TEST_F(DesignKeyinTest, RefusedKeyinsSayWhyAndKeepTheFence)
{
    // The cases run in order on shared state. Those before the open have no design; the case with
    // an empty why opens kart.dgn and sets the fence 1,1 2,1 2,2, which every later refusal must
    // keep.
    struct Case {
        std::string keyin, why;
    } cases[] = {
        {"fence view 0", "no design file is open"},
        {"point 1,1", "no design file is open"},
        {"design open " + path("nowhere.dgn"), "cannot open the design file " + path("nowhere.dgn")},
        {"design open " + path("a.rsc"), "cannot open the design file " + path("a.rsc")},
        {"design open " + path("kart.dgn"), ""},
        {"fence points 0,0 5,5", "a fence needs at least three points"},
        {"fence points 0,0 5,5 10,10", "the fence has no area"},
        {"fence points 0,0 5;5 10,0", "not a point X,Y or X,Y,Z: 5;5"},
        {"fence points view 9 0,0 5,5 10,0", "not a view (0 to 7): 9"},
        {"fence points 0,0 nan,5 10,0", "not a point X,Y or X,Y,Z: nan,5"},
        {"fence view 8", "not a view (0 to 7): 8"},
        {"fence shape 110,100", "the fence has no area"}, // a line string of two points
        {"point 70,70", "no element found at 70,70 in view 0"},
        {"point 1,1 2,2", "one point X,Y or X,Y,Z is wanted"},
        {"lock fence sideways", "lock fence inside, lock fence overlap or lock fence clip"},
        {"view fit 9", "view fit [N] (N from 0 to 7)"},
    };
    for (const Case &c : cases) {
        mdlhost_clearMessageCenter();
        int failed = run({c.keyin});
        if (c.why.empty()) {
            ASSERT_EQ(failed, 0) << c.keyin << ": " << newestMessage();
            ASSERT_EQ(run({"fence points 1,1 2,1 2,2"}), 0);
            continue;
        }
        // Each refusal counts exactly one failed keyin, and its newest message contains the cause.
        EXPECT_EQ(failed, 1) << c.keyin;
        EXPECT_NE(newestMessage().find(c.why), std::string::npos) << c.keyin << ": " << newestMessage();
        // The fence is checked only once one exists, since none is defined before the design is
        // opened.
        if (mdlFence_isDefined())
            expectFence({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}});
    }
}

// The file-list editor takes the scripted paths, or is cancelled.
TEST_F(DesignKeyinTest, TheFileListEditorTakesSeveralFiles)
{
    // Both answers are queued before the editor runs. The first holds two paths joined by ';', one
    // of them with a space, and the second answers the editor's next call with cancel.
    ASSERT_EQ(run({"answer filelist " + path("a b.zer") + ";" + path("c.zer"), "answer cancelfilelist"}), 0);
    StringList *list = mdlStringList_create(0, 1);
    char dir[MDLHOST_MAXFILELENGTH] = "";
    // This first edit takes the filelist answer and fills the list with both paths.
    ASSERT_EQ(mdlFileList_edit(list, dir, 0, "Files", "", "*.zer"), ACTIONBUTTON_OK);
    ASSERT_EQ(mdlStringList_size(list), 2);
    const char *member = nullptr;
    long *info = nullptr;
    ASSERT_EQ(mdlStringList_getMember(&member, &info, list, 0), 0);
    EXPECT_EQ(std::string(member), path("a b.zer"));
    ASSERT_EQ(mdlStringList_getMember(&member, &info, list, 1), 0);
    EXPECT_EQ(std::string(member), path("c.zer"));
    // The cancelled edit leaves the list as it was, with two members.
    EXPECT_EQ(mdlFileList_edit(list, dir, 0, "Files", "", "*.zer"), ACTIONBUTTON_CANCEL);
    EXPECT_EQ(mdlStringList_size(list), 2);
    mdlStringList_destroy(list);
}

} // namespace

// A dialog read and worked by keyin, as a script shows what a command put
// into it: its title, then its shown items with their labels and values,
// a text of lines line by line; push buttons are acted on, not printed.
TEST_F(DesignKeyinTest, DialogsArePrintedAndWorkedByKeyin)
{
    // The dialog has three text items, of which 2 has no label, and one push button, item 4.
    writeFile("dlg.rsc", "DialogBox 300 \"Proeve\"\n{\n    Size 200 100\n"
                         "    Item Text 1 \"Navn\" { Extent 6 6 100 14 }\n"
                         "    Item Text 2 { Extent 6 24 100 40 }\n"
                         "    Item Text 3 \"Skjult:\" { Extent 6 70 100 14 }\n"
                         "    Item PushButton 4 \"Lukk\" { Extent 120 70 60 20 }\n}\n");
    MdlDesc *app = mdlhost_registerApplication("DLGTEST", path("dlg.rsc").c_str());
    ASSERT_NE(app, nullptr);
    // The application is made current only while the dialog opens from its resource, then the one
    // before is restored.
    MdlDesc *before = mdlhost_setCurrMdlDesc(app);
    MSDialog *db = mdlDialog_open(nullptr, 300);
    mdlhost_setCurrMdlDesc(before);
    ASSERT_NE(db, nullptr) << text();
    // As the expected print shows, the last argument picks items by index: index 1 is Text 2,
    // whose lines print unlabelled, and index 2 is Text 3, which is then hidden and left out.
    ASSERT_EQ(mdlDialog_itemSetValue(FMT_STRING, nullptr, "linje 1\nlinje 2\n", db, 1), 0);
    ASSERT_EQ(mdlDialog_itemSetValue(FMT_STRING, nullptr, "borte", db, 2), 0);
    ASSERT_EQ(mdlDialog_itemHide(db, 2), 0);

    // The text window is cleared so that text() holds only the dialog's print.
    mdlhost_clearTextWindow();
    ASSERT_EQ(run({"dialog do 300 set Text 1 \"Ny verdi\"", "dialog print 300"}), 0) << newestMessage();
    EXPECT_EQ(text(), "Dialog 300: Proeve\n  Navn: Ny verdi\n  linje 1\n  linje 2\n");

    struct {
        const char *keyin, *why;
    } refused[] = {
        {"dialog print 301", "no dialog 301 is open"},
        {"dialog print x", "dialog print ID or dialog do ID STEPS"},
        {"dialog print 300 press PushButton 4", "dialog print ID or dialog do ID STEPS"},
        {"dialog do 300", "dialog print ID or dialog do ID STEPS"},
        {"dialog do 300 fly away", "the steps were refused (see the text window)"},
        {"dialog print 99999999999", "dialog print ID or dialog do ID STEPS"},
    };
    for (const auto &r : refused) {
        // Each refusal goes through mdlhost_keyin directly rather than the queue, and its message
        // must match the whole form exactly, cause included.
        EXPECT_EQ(mdlhost_keyin(r.keyin), MDLHOST_KEYIN_FAILED) << r.keyin;
        EXPECT_EQ(newestMessage(), std::string("Keyin \"") + r.keyin + "\" failed: " + r.why);
    }
    // None of the refused keyins closed the dialog. It is closed before the application's
    // resources are forgotten and the application unregistered.
    EXPECT_TRUE(mdlhost_dialogIsOpen(db));
    mdlWindow_close(db);
    mdlhost_forgetResources(app);
    mdlhost_unregisterApplication(app);
}
