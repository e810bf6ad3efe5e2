/*
 * Exercises the plot scale list through its public calls: reading the configured file at start-up,
 * falling back to the built-in scales, reading stored lists of many shapes, editing cells,
 * choosing the active scale, adding and removing rows, saving and reading back, and driving the
 * scale dialog by script. Each test starts two applications, A then B, and each registers
 * scaleChanged, so the heard vector records which application was told of a scale change and with
 * which old and new scales. A is left current, so every call acts as A and "the other
 * applications" means B. The edit fixture reloads the built-in list so its tests start from 15
 * rows with row 0 active at 1.0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mdlhost.h"
#include "zvlibmain.h"
#include "zvlibplotscale.h"
#include "testing/zvlib_testing.h"

namespace {

// The test applications' resource text includes this file, which is where the scale dialog that
// the dialog tests open comes from.
const std::string ZVLIB_RSC = ZERA_SOURCE_DIR "/zvlib/zvlib.rsc";

// One call of a scale function: the application that was current when it was called, and the two
// scales it was given.
struct Heard {
    MdlDesc *app;
    double oldScale, newScale;
};
// Global because a scale function is a plain function pointer with no context of its own; SetUp
// clears it after both applications have started.
std::vector<Heard> heard;
// Every started application registers this function, so the application recorded tells whose scale
// function ran; it always returns 0.
int scaleChanged(double oldScale, double newScale)
{
    heard.push_back({mdlSystem_getCurrMdlDesc(), oldScale, newScale});
    return 0;
}

// Three stored rows; the second is active and its value text differs from
// what its name gives, so the stored value is seen to win.
const char *const STORED = "StringList 20001 1 {\n"
                           "  \"1:100\" 0;  \"100.000000\" 0\n"
                           "  \"1:500\" 1;  \"250\" 0\n"
                           "  \"1:1000\" 0;  \"1000.000000\" 0\n"
                           "}\n";

class ZvlibPlotScaleTest : public zvlibtest::AppTest {
  protected:
    ZvlibPlotScaleTest()
        : AppTest(nullptr,
                  "Include \"" + ZVLIB_RSC + "\"\n",
                  {.dirPrefix = "zvscale", .rscName = "app.rsc"})
    {
    }
    // Defines the configuration variables before the applications register, so that a first
    // registration of the process finds data/scales.rsc through the second ZV_DATA entry.
    void beforeRegister() override
    {
        mdlSystem_defineCfgVar("ZV_DIR", "/opt/zv");
        // The first ZV_DATA entry names a directory that is never created, so the search has to
        // carry on past it to reach the data directory.
        mdlSystem_defineCfgVar("ZV_DATA", (dir_ + "/nowhere;" + dir_ + "/data").c_str());
        std::filesystem::create_directories(dir_ + "/data");
        writeFile("data/scales.rsc", STORED);
        mdlSystem_defineCfgVar("ZV_PLOTSCALES", "scales.rsc");
    }
    void SetUp() override
    {
        AppTest::SetUp();
        if (HasFatalFailure())
            return;
        heard.clear();
        // Read before A starts: an empty application table means this start is the first of the
        // process, the only one that reads ZV_PLOTSCALES; later tests in the same process find the
        // list already loaded and perhaps changed.
        firstEver_ = zvlibMain_applicationTable()->count == 0;
        a_ = start("ZVSA");
        b_ = start("ZVSB");
        // A is current from here on, so readSettings and setActiveScale act for A and their
        // notices to other applications reach B only.
        mdlhost_setCurrMdlDesc(a_);
        mdlhost_clearTextWindow();
    }
    // Restores the current application, unregisters both applications and undefines the three
    // variables, so the next test's beforeRegister starts from nothing.
    void TearDown() override
    {
        mdlhost_setCurrMdlDesc(previous_);
        for (MdlDesc *d : {a_, b_})
            if (d != nullptr)
                mdlhost_unregisterApplication(d);
        for (const char *v : {"ZV_DIR", "ZV_DATA", "ZV_PLOTSCALES"})
            mdlSystem_defineCfgVar(v, nullptr);
        AppTest::TearDown();
    }
    // The new application is made current for the initialisation and the setScaleFunction call,
    // which act on the current application; the previous one is restored afterwards.
    MdlDesc *start(const char *task)
    {
        MdlDesc *d = mdlhost_registerApplication(task, rsc_.c_str());
        EXPECT_NE(d, nullptr);
        MdlDesc *was = mdlhost_setCurrMdlDesc(d);
        char *argv[] = {const_cast<char *>("app.ma"), const_cast<char *>("USER")};
        EXPECT_EQ(zvlibMain_initZvLib(task, 2, argv), 0);
        zvlibMain_setScaleFunction(scaleChanged);
        mdlhost_setCurrMdlDesc(was);
        return d;
    }
    // The list as "name=value" texts, the active row marked with '*'.
    static std::vector<std::string> rows()
    {
        std::vector<std::string> all;
        zvlibPlotScale *ps = zvlibMain_plotScale();
        // The active row is the one with index ps->activeRow; column 0 holds the name and column 1
        // the value text.
        for (int r = 0; r < mdlListModel_getRowCount(ps->scaleList); r++)
            all.push_back(std::string(r == ps->activeRow ? "*" : "") + mdlListModel_getCellText(ps->scaleList, r, 0) +
                          "=" + mdlListModel_getCellText(ps->scaleList, r, 1));
        return all;
    }
    // Reads the list from resource source text written to a file.
    int readFrom(const std::string &source)
    {
        // Opened read-only and closed again after the read, so every call reads a fresh file.
        std::string file = writeFile("read.rsc", source);
        RscFileHandle h = nullptr;
        EXPECT_EQ(mdlResource_openFile(&h, file.c_str(), MDLHOST_RSC_READ), MDLHOST_RSC_OK);
        int rc = zvlibPlotScale_readSettings(h);
        mdlResource_closeFile(h);
        return rc;
    }
    bool firstEver_ = false;
    MdlDesc *a_ = nullptr;
    MdlDesc *b_ = nullptr;
};

// The middle row shows "250", the stored value text, not a value worked out from its name "1:500".
const std::vector<std::string> STORED_ROWS = {"1:100=100.000000", "*1:500=250", "1:1000=1000.000000"};

TEST_F(ZvlibPlotScaleTest, FirstStartUpReadsTheConfiguredFile)
{
    // Only a first registration reads the configured file, so this test has nothing to check when
    // another test of the process started earlier.
    if (!firstEver_)
        GTEST_SKIP() << "the list is read at the first registration of the process only";
    EXPECT_EQ(rows(), STORED_ROWS);
    EXPECT_EQ(zvlibMain_plotScale()->activeScale, 250.0);
}

TEST_F(ZvlibPlotScaleTest, StartUpListFallsBackToTheBuiltInScales)
{
    struct Case {
        const char *plotScales; // ZV_PLOTSCALES; null: undefined
        const char *fileText;   // written as data/other.rsc; null: none
        int result;
    } cases[] = {
        {"scales.rsc", nullptr, 0},
        {nullptr, nullptr, 1},
        {"missing.rsc", nullptr, 1},
        {"other.rsc", "Description \"Plotscales\"\n", 1},           // no list in it
        {"other.rsc", "StringList 20001 1 {\n}\n", 1},               // an empty list
        {"other.rsc", "StringList 20001 1 { \"1:5\" 1; \"5\"\n", 1},   // malformed
    };
    // The file is written before the variable is set; each call replaces the whole list, so one
    // case does not carry over to the next.
    for (const Case &c : cases) {
        if (c.fileText)
            writeFile("data/other.rsc", c.fileText);
        mdlSystem_defineCfgVar("ZV_PLOTSCALES", c.plotScales);
        EXPECT_EQ(zvlibPlotScale_loadStartupList(), c.result) << (c.plotScales ? c.plotScales : "null");
        zvlibPlotScale *ps = zvlibMain_plotScale();
        if (c.result == 0) {
            EXPECT_EQ(rows(), STORED_ROWS);
            continue;
        }
        // Any fallback gives the 15 built-in rows: row 0 is "1:1" and active at 1.0, row 10 has
        // value text "500.000000" and row 14 is "1:10000".
        ASSERT_EQ(mdlListModel_getRowCount(ps->scaleList), 15);
        EXPECT_EQ(ps->activeRow, 0);
        EXPECT_EQ(ps->activeScale, 1.0);
        EXPECT_STREQ(mdlListModel_getCellText(ps->scaleList, 0, 0), "1:1");
        EXPECT_STREQ(mdlListModel_getCellText(ps->scaleList, 10, 1), "500.000000");
        EXPECT_STREQ(mdlListModel_getCellText(ps->scaleList, 14, 0), "1:10000");
    }
}

TEST_F(ZvlibPlotScaleTest, ReadingAListTellsTheOtherApplications)
{
    mdlSystem_defineCfgVar("ZV_PLOTSCALES", nullptr);
    // The built-in list first puts the active scale at 1.0, so reading STORED moves it to 250 and
    // must raise a notice.
    ASSERT_EQ(zvlibPlotScale_loadStartupList(), 1);
    heard.clear();
    ASSERT_EQ(readFrom(STORED), 0);
    EXPECT_EQ(rows(), STORED_ROWS);
    EXPECT_EQ(zvlibMain_plotScale()->activeScale, 250.0);
    ASSERT_EQ(heard.size(), 1u) << "the reader's own function is not called";
    EXPECT_EQ(heard[0].app, b_);
    EXPECT_EQ(heard[0].oldScale, 1.0);
    EXPECT_EQ(heard[0].newScale, 250.0);

    heard.clear();
    // A second read of the same list leaves the active scale at 250, and a change within epsilon
    // notifies nobody.
    ASSERT_EQ(readFrom(STORED), 0);
    EXPECT_TRUE(heard.empty()) << "the same scale again is no change";
}

TEST_F(ZvlibPlotScaleTest, StoredListsOfEveryShape)
{
    struct Case {
        const char *source;
        int result;
        std::vector<std::string> rows; // empty: the list before stays
        double scale;
    } cases[] = {
        {"StringList 20001 1 { \"1:20\" 0; \"20\" 0; \"1:50\" 0; \"50\" 0 }\n", 0, {"*1:20=20", "1:50=50"}, 20.0},
        {"StringList 20001 1 { \"1:20\" 0; \"20\" 0; \"1:50\" 1; \"x50\" 0 }\n", 0, {"1:20=20", "*1:50=x50"}, 1.0},
        {"StringList 20001 1 { \"1:20\" 0; \"20\" 0; \"1:50\" 1; \"-5\" 0 }\n", 0, {"1:20=20", "*1:50=-5"}, 1.0},
        {"StringList 20001 1 { \"1:20\" 1; \"20\" 0; \"1:75\" 1 }\n", 0, {"*1:20=20", "1:75=75.000000"}, 20.0},
        {"StringList 20001 0 { \"1:8\"; \"8\" }\n", 0, {"*1:8=8"}, 8.0}, // no info fields: the first row
        {"StringList 20002 1 { \"1:8\" 1; \"8\" 0 }\n", ZVLIB_FAILURE, {}, 0},
        {"StringList 20001 1 { }\n", ZVLIB_FAILURE, {}, 0},
    };
    for (const Case &c : cases) {
        mdlSystem_defineCfgVar("ZV_PLOTSCALES", nullptr);
        ASSERT_EQ(zvlibPlotScale_loadStartupList(), 1);
        std::vector<std::string> before = rows();
        EXPECT_EQ(readFrom(c.source), c.result) << c.source;
        // A failing read must leave the list and the active scale 1.0 of the built-in list
        // untouched.
        EXPECT_EQ(rows(), c.rows.empty() ? before : c.rows) << c.source;
        EXPECT_EQ(zvlibMain_plotScale()->activeScale, c.rows.empty() ? 1.0 : c.scale) << c.source;
    }
    EXPECT_EQ(zvlibPlotScale_readSettings(nullptr), ZVLIB_FAILURE);
}

TEST_F(ZvlibPlotScaleTest, OpenScaleDialogShowsTheNewList)
{
    MSDialog *db = mdlDialog_open(nullptr, ZVLIB_PLOTSCALE_DIALOG);
    ASSERT_NE(db, nullptr);
    DialogItem *box = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, ZVLIB_PLOTSCALE_LISTBOX, 0);
    ASSERT_NE(box, nullptr);
    // The list box is given the library's list before the read, so the check after it shows that
    // an open dialog is brought up to date.
    mdlDialog_listBoxSetListModelP(box, zvlibMain_plotScale()->scaleList);
    ASSERT_EQ(readFrom(STORED), 0);
    // After the read the box must refer to the list the library now holds, and show its three
    // rows.
    EXPECT_EQ(mdlDialog_listBoxGetListModelP(box), zvlibMain_plotScale()->scaleList);
    EXPECT_EQ(mdlDialog_listBoxNRows(box), 3);
    EXPECT_STREQ(mdlhost_listBoxCellText(box, 1, 0), "1:500");
    mdlWindow_close(db);
}

} // namespace

namespace {

class ZvlibPlotScaleEditTest : public ZvlibPlotScaleTest {
  protected:
    void SetUp() override
    {
        ZvlibPlotScaleTest::SetUp();
        if (HasFatalFailure())
            return;
        // Every edit test starts from the built-in list, row 0 active at 1.0, with nothing heard.
        mdlSystem_defineCfgVar("ZV_PLOTSCALES", nullptr);
        ASSERT_EQ(zvlibPlotScale_loadStartupList(), 1);
        heard.clear();
    }
    static std::string cell(int row, int col)
    {
        const char *t = mdlListModel_getCellText(zvlibMain_plotScale()->scaleList, row, col);
        // A missing cell reads as "(none)", so comparing it with a std::string never takes a null
        // pointer.
        return t ? t : "(none)";
    }
};

TEST_F(ZvlibPlotScaleEditTest, EditedCells)
{
    struct Case {
        int col;
        const char *text;
        const char *value; // the value cell afterwards
    } cases[] = {
        {0, "2:1000", "500.000000"}, {0, "1:0", "3.000000"}, {0, "abc", "3.000000"}, {1, "0", "1.000000"},
        {1, "-3", "1.000000"},       {1, "x", "1.000000"},   {1, "250", "250.000000"}, {1, "12abc", "1.000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Row 2's value is set to 3 before each case, so a name that fails to give a value shows
        // up as 3.000000.
        ASSERT_EQ(plotScale_editCell(2, 1, "3"), 0);
        ASSERT_EQ(plotScale_editCell(2, c.col, c.text), 0);
        EXPECT_EQ(cell(2, 1), c.value);
        if (c.col == 0) {
            EXPECT_EQ(cell(2, 0), c.text);
        }
    }
    // The built-in list has rows 0 to 14 and columns 0 and 1, so row 15 and column 2 both lie
    // outside it.
    EXPECT_EQ(plotScale_editCell(15, 0, "1:5"), ZVLIB_FAILURE);
    EXPECT_EQ(plotScale_editCell(0, 2, "1:5"), ZVLIB_FAILURE);
}

TEST_F(ZvlibPlotScaleEditTest, SettingTheActiveScaleTellsTheApplications)
{
    zvlibPlotScale *ps = zvlibMain_plotScale();
    // 750 is in no row, so the call fails and row 0 stays active at 1.0.
    EXPECT_EQ(zvlibPlotScale_setActiveScale(750, 1), ZVLIB_FAILURE);
    EXPECT_EQ(ps->activeRow, 0);
    EXPECT_EQ(ps->activeScale, 1.0);
    // Half an epsilon away from the active scale counts as no change: success with nobody told.
    EXPECT_EQ(zvlibPlotScale_setActiveScale(1.0 + tcbP->epsilon / 2, 1), 0);
    EXPECT_TRUE(heard.empty());

    // 25 lies in row 5; with notifyAll 0 only B, the other application, hears of it.
    ASSERT_EQ(zvlibPlotScale_setActiveScale(25, 0), 0);
    EXPECT_EQ(ps->activeRow, 5);
    EXPECT_EQ(*zvlibPlotScale_getActiveScaleP(), 25.0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].app, b_);
    EXPECT_EQ(heard[0].oldScale, 1.0);
    EXPECT_EQ(heard[0].newScale, 25.0);

    heard.clear();
    // With notifyAll set the caller A is told first and then B, each with the old scale 25.
    ASSERT_EQ(zvlibPlotScale_setActiveScale(500, 1), 0);
    ASSERT_EQ(heard.size(), 2u) << "the caller's own function too";
    EXPECT_EQ(heard[0].app, a_);
    EXPECT_EQ(heard[1].oldScale, 25.0);
}

TEST_F(ZvlibPlotScaleEditTest, AddAndRemoveKeepTheActiveScale)
{
    zvlibPlotScale *ps = zvlibMain_plotScale();
    ASSERT_EQ(zvlibPlotScale_setActiveScale(500, 0), 0); // row 10
    // Removing row 3, which lies before active row 10, moves the active row to 9 while it keeps
    // its scale of 500.
    ASSERT_EQ(plotScale_addOrRemove(1, 3), 0);
    EXPECT_EQ(ps->activeRow, 9);
    EXPECT_EQ(cell(ps->activeRow, 1), "500.000000");
    // Renaming row 0 to "2:1000" gives it the value 500, so the copy made next is a second row
    // with value 500.
    ASSERT_EQ(plotScale_editCell(0, 0, "2:1000"), 0);
    // Adding on row 0 inserts the copy as row 1, and the active row past it moves from 9 back to
    // 10.
    ASSERT_EQ(plotScale_addOrRemove(0, 0), 0);
    EXPECT_EQ(cell(1, 0), "2:1000");
    EXPECT_EQ(cell(1, 1), "500.000000") << "the copy keeps the value";
    EXPECT_EQ(cell(ps->activeRow, 1), "500.000000");
    EXPECT_EQ(ps->activeRow, 10);
    EXPECT_EQ(plotScale_addOrRemove(0, -1), ZVLIB_FAILURE);
    // One row removed and one added leaves the 15 rows the list started with.
    EXPECT_EQ(mdlListModel_getRowCount(ps->scaleList), 15);
    while (mdlListModel_getRowCount(ps->scaleList) > 1)
        ASSERT_EQ(plotScale_addOrRemove(1, 0), 0);
    // Removing goes on until one row is left; removing that one fails, and row 0 is active.
    EXPECT_EQ(plotScale_addOrRemove(1, 0), ZVLIB_FAILURE) << "the last row stays";
    EXPECT_EQ(ps->activeRow, 0);
}

TEST_F(ZvlibPlotScaleEditTest, TheListIsSavedAndReadBack)
{
    // Scale 200 lies in row 8 of the built-in list, and renaming row 3 to "1:12" gives it the
    // value 12.
    ASSERT_EQ(zvlibPlotScale_setActiveScale(200, 0), 0);
    ASSERT_EQ(plotScale_editCell(3, 0, "1:12"), 0);
    ASSERT_EQ(mdlResource_createFile(path("s.rsc").c_str(), ZVLIB_PLOTSCALE_DESCRIPTION, 1), 0);
    RscFileHandle h = nullptr;
    ASSERT_EQ(mdlResource_openFile(&h, path("s.rsc").c_str(), MDLHOST_RSC_READWRITE), 0);
    ASSERT_EQ(zvlibPlotScale_saveSettings(h), 0);
    mdlResource_closeFile(h);
    std::vector<std::string> saved = rows();
    // The built-in list is put back before the read, so only the saved file can bring back the
    // edited rows and active row 8.
    ASSERT_EQ(zvlibPlotScale_loadStartupList(), 1);
    ASSERT_EQ(mdlResource_openFile(&h, path("s.rsc").c_str(), MDLHOST_RSC_READ), 0);
    ASSERT_EQ(zvlibPlotScale_readSettings(h), 0);
    mdlResource_closeFile(h);
    EXPECT_EQ(rows(), saved);
    EXPECT_EQ(zvlibMain_plotScale()->activeRow, 8);
    EXPECT_EQ(cell(3, 1), "12.000000");
}

TEST_F(ZvlibPlotScaleEditTest, TheScaleDialog)
{
    zvlibPlotScale *ps = zvlibMain_plotScale();
    // A row added after the third; then the option button chooses row 4.
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PLOTSCALE_DIALOG,
                                  "select ListBox 20010 2; press PushButton 20001; set OptionButton 20016 4; ok"),
              0);
    zvlibPlotScale_dialogOpen();
    EXPECT_EQ(mdlListModel_getRowCount(ps->scaleList), 16);
    EXPECT_EQ(cell(3, 0), "1:5");
    EXPECT_EQ(ps->activeRow, 4);
    EXPECT_EQ(ps->activeScale, 10.0);
    ASSERT_EQ(heard.size(), 2u) << "every application, the caller too";

    // Removing a row before the active one while the dialog is open.
    heard.clear();
    // Removing row 0 moves the active row from 4 to 3 with the same scale 10, so nobody hears of
    // it.
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PLOTSCALE_DIALOG, "select ListBox 20010 0; press PushButton 20002; ok"), 0);
    zvlibPlotScale_dialogOpen();
    EXPECT_EQ(ps->activeRow, 3);
    EXPECT_EQ(ps->activeScale, 10.0);
    EXPECT_TRUE(heard.empty()) << "the same scale";

    // Saved and read back through the dialog's file buttons.
    mdlhost_scriptFileDialog(path("ny.rsc").c_str());
    mdlhost_scriptFileDialog(path("ny.rsc").c_str());
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PLOTSCALE_DIALOG, "press PushButton 20005; press PushButton 20004; ok"), 0);
    zvlibPlotScale_dialogOpen();
    std::vector<std::string> saved = rows();
    // The built-in list is put back first, so the equality after the file read shows that the file
    // brought back the edited list.
    ASSERT_EQ(zvlibPlotScale_loadStartupList(), 1);
    mdlhost_scriptFileDialog(path("ny.rsc").c_str());
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PLOTSCALE_DIALOG, "press PushButton 20003; ok"), 0);
    zvlibPlotScale_dialogOpen();
    EXPECT_EQ(rows(), saved);
}

} // namespace
