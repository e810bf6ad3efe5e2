// The show dialog on SQLite and on PostgreSQL: the lines of a picked
// element with and without its head, the title from its features, the text
// buffer's growth, and the dialog's sizes, layout and close.
#include <cstring>
#include <string>

#include "app/mdlstate.h"
#include "zera_testing.h"

namespace {

using zeratesting::ZeraTest;

class Vis : public ZeraTest {
  protected:
    void prepare() override
    {
        run({"insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
             "newdup) values (1, 'K1', 'Kjoreveg', 1, 'veg', 0, 'Veg', 4, 2, 0)",
             "insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
             "newdup) values (2, 'K2', 'Kantstein', 1, 'veg', 0, 'Veg', 4, 2, 0)",
             "insert into ugfeature (feature) values (1)", "insert into ugfeature (feature) values (2)"});
    }
    void SetUp() override
    {
        ZeraTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(zera_publishDialogHooks(), 0);
        ASSERT_NE(mdlParse_loadCommandTable(nullptr), nullptr);
        ASSERT_EQ(mdlSystem_registerCommandNumbers(zera_commandNumbers()), 0);
        ASSERT_EQ(read("1 navn 0 - - 0\n1 HODE.kartid 0 - - 0\n"), 0) << box();
        rowsFromDefinitions();
    }
    void TearDown() override
    {
        mdlState_startDefaultCommand();
        mdlhost_clearInputQueue();
        showData_setReading(0);
        if (lbgd) {
            dlmSystem_mdlFree(lbgd->showText);
            lbgd->showText = nullptr;
        }
        ZeraTest::TearDown();
    }
    // A line in the design from (x, 0) to (x + 10, 0) with a row of veg
    // whose head has kartid, linked to the features of these indexes.
    uint32_t element(double x, const char *navn, std::initializer_list<int> features)
    {
        std::snprintf(row("navn").value, 256, "%s", navn);
        std::snprintf(row("kartid").value, 256, "KART7");
        MSElement el = line({x, 0, 0}, {x + 10, 0, 0});
        char table[] = "veg";
        EXPECT_EQ(zeraData_store(&el, table, nullptr, 0, 0, nullptr, 0, 0), 0) << mdlhost_textWindow();
        for (int f : features)
            EXPECT_EQ(mdlMap_attachElementFeature(&el, f, 0, mdlModelRef_getActive()), 0);
        return mdlElement_add(&el);
    }
    static MSDialog *dialog() { return mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_VIS, nullptr); }
    static std::string title() { return dialog() ? mdlWindow_titleGet(dialog()) : "<closed>"; }
    static std::string shown()
    {
        std::string t(8192, '\0');
        mdlDialog_itemGetValue(nullptr, nullptr, t.data(), t.size(), dialog(), 0);
        return t.c_str();
    }
    // A data point in master units on the running command.
    static int pick(double x, double y)
    {
        DPoint3d p{x, y, 0};
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        int rc = mdlhost_dataPoint(&p, 0, 0.5, nullptr);
        mdlCurrTrans_end();
        return rc;
    }
    static BSIRect extent(MSDialog *db, int type, int id)
    {
        BSIRect r{};
        DialogItem *it = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        EXPECT_NE(it, nullptr);
        mdlDialog_itemGetExtent(&r, db, it ? mdlDialog_itemGetIndex(it) : 0);
        return r;
    }
};

// Picked elements one after the other: the row's lines, the head's lines
// first only with showDetails, and a title from the features.
TEST_P(Vis, PickedElementsShowTheirLinesUnderTheirFeatures)
{
    element(0, "Storgata", {0, 1});
    element(100, "Lillegata", {0});
    element(200, "Ingen", {});

    zeraCmd_toggleShow(nullptr);
    ASSERT_EQ(lbgd->showOn, 1);
    ASSERT_NE(dialog(), nullptr);
    ASSERT_EQ(mdlhost_dialogDo(dialog(), "press PushButton 101"), 0);
    EXPECT_EQ(title(), "ZERA-data");
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_MODIFY);

    ASSERT_EQ(pick(5, 0), 0);
    EXPECT_EQ(title(), "ZERA-data: K1, K2");
    std::string text = shown();
    EXPECT_NE(text.find("Storgata"), std::string::npos) << text;
    EXPECT_EQ(text.find("KART7"), std::string::npos) << "no head lines without showDetails:\n" << text;

    // The locate goes on: the next element replaces text and title.
    lbgd->showDetails = 1;
    ASSERT_EQ(pick(105, 0), 0);
    EXPECT_EQ(title(), "ZERA-data: Kjoreveg");
    text = shown();
    size_t head = text.find("KART7"), own = text.find("Lillegata");
    ASSERT_NE(head, std::string::npos) << text;
    ASSERT_NE(own, std::string::npos) << text;
    EXPECT_LT(head, own) << "the head's lines come first:\n" << text;
    EXPECT_EQ(text.find("Storgata"), std::string::npos) << text;

    ASSERT_EQ(pick(205, 0), 0);
    EXPECT_EQ(title(), "ZERA-data");
    EXPECT_NE(shown().find("Ingen"), std::string::npos);

    // The edit command's reads, with show-reading off, add nothing.
    showData_setReading(0);
    std::string before = lbgd->showText ? lbgd->showText : "";
    LesGenAttrFraDatabase("NAVN Annet");
    EXPECT_EQ(std::string(lbgd->showText ? lbgd->showText : ""), before);
}

// The text grows in steps of 1024 bytes; without a buffer nothing is added.
TEST_P(Vis, TheTextGrowsInStepsAndAMissingBufferTakesNothing)
{
    lbgd->showOn = 1;
    showData_locate();
    ASSERT_NE(lbgd->showText, nullptr);
    EXPECT_EQ(lbgd->showTextSize, 1024);
    std::string want;
    for (int i = 0; i < 30; ++i) {
        std::string line(100, char('a' + i % 26));
        LesGenAttrFraDatabase(line.c_str());
        LesHodeFraDatabase("HODE uten detaljer");
        want += (i ? "\n" : "") + line;
    }
    EXPECT_EQ(lbgd->showTextSize, 3072);
    EXPECT_EQ(std::strlen(lbgd->showText), 3029u);
    EXPECT_EQ(std::string(lbgd->showText), want);

    dlmSystem_mdlFree(lbgd->showText);
    lbgd->showText = nullptr;
    lbgd->showTextSize = 0;
    LesGenAttrFraDatabase("ingen buffer");
    EXPECT_EQ(lbgd->showText, nullptr);
}

// Opened at 320 by 180 with its items laid out; never smaller than 200 by
// 75; closed by its window control, the mode goes off through the keyin.
TEST_P(Vis, SizesLayoutAndClosing)
{
    zeraCmd_toggleShow(nullptr);
    MSDialog *db = dialog();
    ASSERT_NE(db, nullptr);
    BSIRect r{};
    mdlWindow_contentRectGet(&r, db);
    EXPECT_EQ(r.corner.x, 320);
    EXPECT_EQ(r.corner.y, 180);
    BSIRect toggle = extent(db, RTYPE_ToggleButton, 101), start = extent(db, RTYPE_PushButton, 101);
    EXPECT_EQ(toggle.origin.x, 6);
    EXPECT_EQ(toggle.origin.y, 160);
    EXPECT_EQ(start.origin.x, 160);
    EXPECT_EQ(start.origin.y, 155);
    EXPECT_EQ(start.corner.x - start.origin.x, 157);
    BSIRect text{};
    mdlDialog_itemGetExtent(&text, db, 0);
    EXPECT_EQ(text.corner.x - text.origin.x, 295);
    EXPECT_EQ(text.corner.y - text.origin.y, 140);

    mdlWindow_extentSet(db, 150, 60);
    mdlWindow_contentRectGet(&r, db);
    EXPECT_EQ(r.corner.x, 200);
    EXPECT_EQ(r.corner.y, 75);

    mdlWindow_close(db);
    const char *queued = nullptr;
    ASSERT_EQ(mdlhost_inputQueueEntry(0, &queued, nullptr, nullptr), MDLHOST_INPUT_KEYIN);
    EXPECT_STREQ(queued, "zera vis zeradata");
    mdlhost_processQueue();
    EXPECT_EQ(lbgd->showOn, 0);
    EXPECT_EQ(dialog(), nullptr);

    // Switched on and off by keyin, and the off command keeps it off.
    EXPECT_EQ(mdlhost_keyin("zera vis zeradata paa"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(lbgd->showOn, 1);
    EXPECT_NE(dialog(), nullptr);
    EXPECT_EQ(mdlhost_keyin("zera vis zeradata paa"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_openDialogCount() >= 1 && lbgd->showOn == 1, true);
    EXPECT_EQ(mdlhost_keyin("zera vis zeradata av"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_keyin("zera vis zeradata av"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(lbgd->showOn, 0);
    EXPECT_EQ(dialog(), nullptr);
    mdlhost_processQueue();
    EXPECT_EQ(lbgd->showOn, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, Vis, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
