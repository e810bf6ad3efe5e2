// The search operators' popup menu over the rows of the edit dialog, on
// SQLite and on PostgreSQL: opened over a row as the host asks, "&" only
// for a text field, the chosen operator added to the row's text, and a
// search with the criteria so made.
#include <cstring>
#include <string>
#include <vector>

#include "app/mdlstate.h"
#include "zera_testing.h"

namespace {

using zeratesting::ZeraTest;


class Sokemeny : public ZeraTest {
  protected:
    void prepare() override
    {
        // Sets up one feature, 2001L, named Vegkant in table veg, and gives it an ugfeature row.
        run({"insert into feature (mslink, fcode, fname, category, tablename, newdup) "
             "values (1, '2001L', 'Vegkant', 1, 'veg', 0)",
             "insert into ugfeature (feature) values (1)"});
    }
    void SetUp() override
    {
        ZeraTest::SetUp();
        // The base SetUp may have failed or skipped the test, for example when a backend is not
        // available. Publishing is then left out.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(zera_publishData(), 0);
        ASSERT_EQ(zera_publishDialogHooks(), 0);
    }
    void TearDown() override
    {
        // Ends the running command and clears the selection and the fence, then switches off both
        // modes and cancels the edit dialog. The input queue and dialog scripts are emptied so
        // nothing carries over into the next test.
        mdlState_startDefaultCommand();
        mdlSelect_freeAll();
        mdlFence_clear();
        if (lbgd) {
            lbgd->editOn = lbgd->collectOn = 0;
            if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_EDITERING, nullptr))
                mdlDialog_closeWithAction(db, ACTIONBUTTON_CANCEL);
        }
        mdlhost_clearInputQueue();
        mdlhost_clearDialogScripts();
        ZeraTest::TearDown();
    }
    void act(MSDialog *db, const std::string &steps)
    {
        ASSERT_EQ(mdlhost_dialogDo(db, steps.c_str()), 0) << steps << "\n" << mdlhost_textWindow();
    }
    static std::string text(MSDialog *db, int index)
    {
        char t[256] = "";
        mdlDialog_itemGetValue(nullptr, nullptr, t, sizeof t, db, index);
        return t;
    }
    // Reads the enabled flag of entry number entry in the popup menu the host currently shows over
    // db.
    static int entryEnabled(MSDialog *db, int entry)
    {
        int enabled = -1;
        DialogItem *menu = mdlhost_popupMenuShown(db, nullptr);
        mdlDialog_popupMenuGetEntry(nullptr, 0, nullptr, &enabled, menu, entry);
        return enabled;
    }
    // A line from (x, 0) to (x + 10, 0) of feature 2001L, stored with the
    // definitions' values.
    static uint32_t stored(double x, int feature)
    {
        // Returns the position from mdlElement_add, which idAt turns into an element id.
        MSElement el = line({x, 0, 0}, {x + 10, 0, 0});
        char table[33] = "veg";
        EXPECT_EQ(zeraData_store(&el, table, nullptr, 0, 0, nullptr, 0, 0), 0) << mdlhost_textWindow();
        EXPECT_EQ(mdlMap_attachElementFeature(&el, feature, 0, mdlModelRef_getActive()), 0);
        return mdlElement_add(&el);
    }
    static ElementID idAt(uint32_t pos)
    {
        MSElement el{};
        return mdlElement_read(&el, mdlModelRef_getActive(), pos) == 0 ? mdlElement_getID(&el) : 0;
    }
    static std::vector<ElementID> selected()
    {
        uint32_t *pos = nullptr;
        DgnModelRefP *models = nullptr;
        int n = 0;
        // The host allocates the position and model arrays, and both are freed here once the ids
        // are read.
        mdlSelect_returnPositions(&pos, &models, &n);
        std::vector<ElementID> out;
        for (int i = 0; i < n; ++i)
            out.push_back(idAt(pos[i]));
        dlmSystem_mdlFree(pos);
        dlmSystem_mdlFree(models);
        return out;
    }
};

TEST_P(Sokemeny, OperatorsChosenOverARowMakeTheSearchCriteria)
{
    // The catalogue gives two rows: row 0 for VEG.navn and row 1 for kvalitet.
    std::string file = definitions("sok.def", "1 VEG.navn 0 - - 0\n"
                                              "1 kvalitet 1 - - 0\n");
    zeraCmd_toggleEdit(nullptr);
    MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_EDITERING, nullptr);
    ASSERT_NE(db, nullptr) << mdlhost_textWindow();
    std::vector<char> name(file.begin(), file.end());
    name.push_back('\0');
    zeraCmd_openCatalogue(name.data());
    ASSERT_EQ(lbgd->rowCount, 2) << box();
    attrDef *kvalitet = def("kvalitet", 1);
    ASSERT_NE(kvalitet, nullptr);

    int index = -1;
    std::u16string code = u"2001L";
    ASSERT_EQ(mdlMapFeature_indexFromCode(code.c_str(), &index), 0);
    std::vector<ElementID> ids;
    // Three lines are stored at x = 0, 20 and 40, with kvalitet 70, 82 and 90. The definition's
    // value and row 1's value are both set, so each element is stored with that value.
    for (const char *v : {"70", "82", "90"}) {
        std::snprintf(kvalitet->value, 256, "%s", v);
        std::snprintf(lbgd->rows[1].value, sizeof lbgd->rows[1].value, "%s", v);
        ids.push_back(idAt(stored(ids.size() * 20.0, index)));
    }

    // Row 1's text field (item 4) gets the focus, empty; over it the menu
    // offers every operator.
    const int kvalitetText = 3 * 1 + 1;
    // Item 4 is row 1's text item, found as 3 × row + 1. Clearing item 1001 leaves the focus
    // there.
    act(db, "set Text 1001 \"\"");
    ASSERT_EQ(mdlDialog_itemGetFocus(db), kvalitetText);
    act(db, "popup 2 515 " + std::to_string(kvalitetText));
    int at = -1;
    ASSERT_NE(mdlhost_popupMenuShown(db, &at), nullptr);
    EXPECT_EQ(at, kvalitetText);
    EXPECT_EQ(entryEnabled(db, 3), 1);
    // Entry 1 puts ">" into the empty text. Entry 3 later adds "&" to ">80", giving ">80&".
    act(db, "choose 1");
    EXPECT_EQ(text(db, kvalitetText), ">");
    act(db, "set Text 1001 \">80\"");
    act(db, "popup 2 515 " + std::to_string(kvalitetText) + "; choose 3");
    EXPECT_EQ(text(db, kvalitetText), ">80&");
    act(db, "set Text 1001 \">80&<90\"");
    EXPECT_STREQ(lbgd->rows[1].value, ">80&<90");

    // With a toggle focused "&" is not offered; requests of another kind
    // or outside the rows open nothing.
    mdlDialog_itemSetFocus(db, 3);
    // With the toggle, item 3, in focus, entry 3 is disabled, and choosing it returns -1.
    act(db, "popup 2 515 3");
    EXPECT_EQ(entryEnabled(db, 3), 0);
    EXPECT_EQ(mdlhost_popupMenuChoose(db, 3), -1);
    act(db, "choose none");
    // Each of these requests opens nothing: kind 1 instead of 2, id 514 instead of 515, item 301,
    // and item -1.
    for (std::string request : {"popup 1 515 4", "popup 2 514 4", "popup 2 515 301", "popup 2 515 -1"}) {
        act(db, request);
        EXPECT_EQ(mdlhost_popupMenuShown(db, nullptr), nullptr) << request;
    }

    // The search, with the name row off, selects the one element between
    // 80 and 90.
    act(db, "press ToggleButton 1000");
    // Pressing toggle 1000 switches row 0 off, so only kvalitet's ">80&<90" is searched.
    ASSERT_EQ(lbgd->rows[0].enabled, 0);
    // The fence spans x from -5 to 100 and y from -5 to 5, which covers all three lines. Only the
    // line with 82 matches the criteria.
    DPoint3d p[4] = {{-5, -5, 0}, {100, -5, 0}, {100, 5, 0}, {-5, 5, 0}};
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    ASSERT_EQ(mdlFence_fromPoints(p, 4, 0), 0);
    zeraCmd_searchByAttributes(nullptr);
    DPoint3d point{50, 50, 0};
    ASSERT_EQ(mdlhost_dataPoint(&point, 0, 0.5, nullptr), 0) << mdlhost_textWindow();
    mdlCurrTrans_end();
    EXPECT_EQ(selected(), (std::vector<ElementID>{ids[1]}));
}

// Each test runs once for each database backend in dbtesting::kBackends.
INSTANTIATE_TEST_SUITE_P(Backends, Sokemeny, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
