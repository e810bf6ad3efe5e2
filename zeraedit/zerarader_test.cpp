// The attribute rows and the edit dialog on the host's dialog manager, on
// SQLite and on PostgreSQL: a picked element's rows edited, saved and seen
// again after the project is opened anew; the rows of a catalogue that
// follow the active feature; template states and order; rows that never
// outlive their definitions; a value added to a lookup table, with values
// that would change a statement.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/mdlstate.h"
#include "verdier_testing.h"
#include "zera_testing.h"

namespace {

using zeratesting::ZeraTest;

constexpr int kRowId = 1000;

class Rader : public ZeraTest {
  protected:
    void prepare() override
    {
        run({"create table sti (mslink integer primary key, hodeid integer, attribid integer, mapid integer, "
             "navn varchar(255), antall integer, bredde double precision)",
             "insert into ugtable_cat (tablename, entitynum) values ('sti', 13)",
             // 2001L shares identical rows (linkage mode 2), 2002L keeps its own (mode 1).
             "insert into feature (mslink, fcode, fname, category, tablename, newdup) "
             "values (1, '2001L', 'Vegkant', 1, 'veg', 1)",
             "insert into ugfeature (feature) values (1)",
             "insert into feature (mslink, fcode, fname, category, tablename, newdup) "
             "values (2, '2002L', 'Sti', 1, 'sti', 0)",
             "insert into ugfeature (feature) values (2)",
             "insert into hode (mslink, kartid, produsent) values (3, 'K3', 'Kommunen')",
             "insert into genattr (mslink, kvalitet1, kvalitet3) values (4, 82, 1)",
             "insert into sti (mslink, hodeid, attribid, mapid, navn, antall, bredde) "
             "values (7, 3, 4, 2, 'Gammel sti', 0, 1.5)",
             "insert into veg (mslink, hodeid, attribid, mapid, navn, vegtypeid, bredde) "
             "values (7, 3, 4, 2, 'Gammel veg', 1, 2.5)"});
    }
    void SetUp() override
    {
        ZeraTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(zera_publishData(), 0);
        ASSERT_EQ(zera_publishDialogHooks(), 0);
    }
    void TearDown() override
    {
        if (lbgd) {
            lbgd->editOn = lbgd->collectOn = 0;
            for (int id : {ZERA_DIALOG_EDITERING, ZERA_DIALOG_INNSAMLING})
                if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, id, nullptr))
                    mdlDialog_closeWithAction(db, ACTIONBUTTON_CANCEL);
        }
        mdlMapSystem_setFunction(GEO_SYSTEM_ACTIVE_FEATURE, nullptr);
        mdlState_startDefaultCommand();
        mdlhost_clearInputQueue();
        mdlhost_clearDialogScripts();
        mdlSystem_defineCfgVar("ZERA_EDITERING", nullptr);
        ZeraTest::TearDown();
    }

    // The edit dialog, switched on.
    MSDialog *openEdit()
    {
        zeraCmd_toggleEdit(nullptr);
        MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_EDITERING, nullptr);
        EXPECT_NE(db, nullptr) << mdlhost_textWindow();
        return db;
    }
    void act(MSDialog *db, const std::string &steps)
    {
        ASSERT_EQ(mdlhost_dialogDo(db, steps.c_str()), 0) << steps << "\n" << mdlhost_textWindow();
    }

    // A line in the design linked to the feature and to table's row mslink.
    static uint32_t addLinked(DPoint3d a, DPoint3d b, int feature, const char *table, long mslink)
    {
        MSElement el = line(a, b);
        EXPECT_EQ(mdlMap_attachElementFeature(&el, feature, 0, mdlModelRef_getActive()), 0);
        DatabaseLink link{};
        int props = 0;
        EXPECT_EQ(mdlDB_buildLink(&link, geoProject_getFeatureLinkageType(geoProject_getActive()), &props, table,
                                  mslink),
                  0);
        uint16_t words[MDLDB_LINK_WORDS];
        int bytes = 0;
        EXPECT_EQ(mdlDB_encodeLink(words, &bytes, &link), 0);
        EXPECT_EQ(mdlElement_appendAttributes(&el, bytes / 2, words), 0);
        uint32_t pos = mdlElement_add(&el);
        EXPECT_NE(pos, 0u);
        return pos;
    }
    // A data point on the element at (x, y) master units, in element mode.
    static int pick(double x, double y)
    {
        zeraCmd_editElement(nullptr);
        DPoint3d at{x, y, 0};
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        int rc = mdlhost_dataPoint(&at, 0, 0.5, nullptr);
        mdlCurrTrans_end();
        return rc;
    }
    static MSElement element(uint32_t pos)
    {
        MSElement el{};
        EXPECT_EQ(mdlElement_read(&el, mdlModelRef_getActive(), pos), 0);
        return el;
    }
    // The dialog row showing the definition (table, name).
    static int rowOf(const char *table, const char *name)
    {
        for (int r = 0; lbgd && r < lbgd->rowCount; ++r) {
            const attrDef &d = lbgd->defs[lbgd->rows[r].defIndex];
            if (std::strcmp(d.table, table) == 0 && std::strcmp(d.head.zeraNavn, name) == 0)
                return r;
        }
        return -1;
    }
    static bool hasDefinition(const char *table)
    {
        for (int i = 0; lbgd && i < lbgd->defCount; ++i)
            if (std::strcmp(lbgd->defs[i].table, table) == 0)
                return true;
        return false;
    }
    static std::vector<std::string> rowTables()
    {
        std::vector<std::string> out;
        for (int r = 0; r < lbgd->rowCount; ++r)
            out.push_back(lbgd->defs[lbgd->rows[r].defIndex].table);
        return out;
    }
    static int saveEnabled(MSDialog *db)
    {
        DialogItem *save = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, 105, 0);
        return mdlDialog_itemGetEnabledState(db, mdlDialog_itemGetIndex(save));
    }
    // The links of the element of this id (a rewrite that grows one moves it).
    static std::vector<std::string> linksOf(ElementID id)
    {
        MSElement el{};
        if (mdlAssoc_getElement(&el, id, mdlModelRef_getActive()) == 0)
            return {"<unread>"};
        return links(el);
    }
    static void loadCommands()
    {
        ASSERT_NE(mdlParse_loadCommandTable(nullptr), nullptr);
        ASSERT_EQ(mdlSystem_registerCommandNumbers(zera_commandNumbers()), 0);
    }
    // Every row of the query, its values joined by "|", rows by newlines.
    static std::string rows(const std::string &sql)
    {
        std::string out;
        if (mdlDB_openCursor(sql.c_str()) != 0)
            return "<error>";
        MS_SQLDA r{};
        while (mdlDB_fetchRow(&r) == 0) {
            for (int c = 0; c < r.numColumns; ++c)
                out += std::string(c ? "|" : "") + (r.values[c] ? r.values[c] : "<null>");
            out += "\n";
        }
        mdlDB_closeCursor();
        return out;
    }
    void reopen()
    {
        frigiGGModul();
        mdlhost_closeDesignFile();
        ASSERT_EQ(mdlSystem_newDesignFile((dir_ + "design.dgn").c_str()), 0);
        ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
        ASSERT_EQ(KobleTilGeoGraphics(), 0);
    }
};

// A picked element's row edited in the dialog and saved: a feature of
// linkage mode 1 updates its own row in place; one of mode 2 links a row
// with the new values and leaves the shared row alone.  Reopened, the
// element shows what was saved.
TEST_P(Rader, ElementModeSavesThePickedElementsRowAndItIsThereAfterAReopen)
{
    struct {
        const char *name;
        int feature;
        const char *table, *tableUpper;
        double y;
        bool ownRow;
    } cases[] = {
        {"own row (2002L)", 1, "sti", "STI", 100, true},
        {"shared rows (2001L)", 0, "veg", "VEG", 200, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t pos = addLinked({0, c.y, 0}, {50, c.y, 0}, c.feature, c.table, 7);
        MSDialog *db = openEdit();
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(lbgd->editMode, 0);
        EXPECT_EQ(saveEnabled(db), 0);

        ASSERT_EQ(pick(25, c.y), 0) << mdlhost_textWindow();
        EXPECT_STREQ(editElement_table(), c.table);
        // The head is read but not shown without details.
        EXPECT_TRUE(hasDefinition("HODE"));
        EXPECT_EQ(rowOf("HODE", "kartid"), -1);
        int navn = rowOf(c.tableUpper, "navn");
        ASSERT_GE(navn, 0);
        EXPECT_STREQ(lbgd->rows[navn].value, c.ownRow ? "Gammel sti" : "Gammel veg");
        EXPECT_EQ(saveEnabled(db), 1);

        std::string table = c.table;
        long before = mdlhost_dbStatementCount();
        act(db, "set Text " + std::to_string(kRowId + navn) + " \"Ny " + table + "\"");
        EXPECT_EQ(mdlhost_dbStatementCount(), before) << "editing a row sends nothing";
        act(db, "press PushButton 105");
        EXPECT_EQ(saveEnabled(db), 0);

        MSElement el = element(pos);
        std::vector<std::string> l = links(el);
        if (c.ownRow) {
            EXPECT_EQ(query("select navn from sti where mslink = 7"), "Ny sti");
            // Columns no row changed keep what they held, a 0 too.
            EXPECT_EQ(query("select antall from sti where mslink = 7"), "0");
            EXPECT_EQ(query("select hodeid from sti where mslink = 7"), "3");
            EXPECT_EQ(query("select count(*) from sti"), "1");
            EXPECT_EQ(l, (std::vector<std::string>{"feature:2", "sti:7"}));
        } else {
            EXPECT_EQ(query("select navn from veg where mslink = 7"), "Gammel veg");
            EXPECT_EQ(query("select navn from veg where mslink = 8"), "Ny veg");
            EXPECT_EQ(query("select vegtypeid from veg where mslink = 8"), "1");
            EXPECT_EQ(query("select hodeid from veg where mslink = 8"), "3");
            EXPECT_EQ(l, (std::vector<std::string>{"feature:1", "veg:8"}));
        }
        EXPECT_EQ(query("select count(*) from hode"), "1");
        EXPECT_EQ(query("select kartid from hode where mslink = 3"), "K3");

        lbgd->editOn = 0;
        mdlDialog_closeWithAction(db, ACTIONBUTTON_CANCEL);
        reopen();
        db = openEdit();
        ASSERT_EQ(pick(25, c.y), 0);
        navn = rowOf(c.tableUpper, "navn");
        ASSERT_GE(navn, 0);
        EXPECT_EQ(lbgd->rows[navn].value, "Ny " + table);
        lbgd->editOn = 0;
        mdlDialog_closeWithAction(db, ACTIONBUTTON_CANCEL);
    }
}

// With details shown the head is a row, and a changed head value links a
// head row of its own; the one others share stays.
TEST_P(Rader, ShownHeadRowsAreSavedToAHeadRowOfTheirOwn)
{
    addLinked({0, 0, 0}, {50, 0, 0}, 1, "sti", 7);
    lbgd->showDetails = 1;
    MSDialog *db = openEdit();
    ASSERT_EQ(pick(25, 0), 0);
    int kartid = rowOf("HODE", "kartid");
    ASSERT_GE(kartid, 0);
    act(db, "set Text " + std::to_string(kRowId + kartid) + " K9");
    act(db, "press PushButton 105");
    EXPECT_EQ(query("select kartid from hode where mslink = 3"), "K3");
    std::string hodeid = query("select hodeid from sti where mslink = 7");
    EXPECT_NE(hodeid, "3");
    EXPECT_EQ(query("select kartid from hode where mslink = " + hodeid), "K9");
    EXPECT_EQ(query("select produsent from hode where mslink = " + hodeid), "Kommunen");
}

// An element linked to two attribute rows edits and saves the first: its
// table and its mslink go together.
TEST_P(Rader, AnElementWithTwoAttributeRowsSavesTheFirst)
{
    MSElement el = line({0, 0, 0}, {50, 0, 0});
    ASSERT_EQ(mdlMap_attachElementFeature(&el, 1, 0, mdlModelRef_getActive()), 0);
    for (auto [table, mslink] : {std::pair<const char *, long>{"sti", 7}, {"veg", 7}}) {
        DatabaseLink link{};
        int props = 0;
        ASSERT_EQ(mdlDB_buildLink(&link, geoProject_getFeatureLinkageType(geoProject_getActive()), &props, table,
                                  mslink),
                  0);
        uint16_t words[MDLDB_LINK_WORDS];
        int bytes = 0;
        ASSERT_EQ(mdlDB_encodeLink(words, &bytes, &link), 0);
        ASSERT_EQ(mdlElement_appendAttributes(&el, bytes / 2, words), 0);
    }
    uint32_t pos = mdlElement_add(&el);
    MSDialog *db = openEdit();
    ASSERT_EQ(pick(25, 0), 0);
    EXPECT_STREQ(editElement_table(), "sti");
    EXPECT_FALSE(hasDefinition("VEG"));
    int navn = rowOf("STI", "navn");
    ASSERT_GE(navn, 0);
    act(db, "set Text " + std::to_string(kRowId + navn) + " Endret");
    act(db, "press PushButton 105");
    EXPECT_EQ(query("select navn from sti where mslink = 7"), "Endret");
    EXPECT_EQ(query("select navn from veg where mslink = 7"), "Gammel veg");
    EXPECT_EQ(links(element(pos)), (std::vector<std::string>{"feature:2", "veg:7", "sti:7"}));
}

// Saving writes only the row the element was read from: an element whose
// links changed since it was picked is left alone.
TEST_P(Rader, SaveWritesNothingWhenTheElementNoLongerLinksItsRow)
{
    uint32_t pos = addLinked({0, 0, 0}, {50, 0, 0}, 1, "sti", 7);
    MSDialog *db = openEdit();
    ASSERT_EQ(pick(25, 0), 0);
    int navn = rowOf("STI", "navn");
    ASSERT_GE(navn, 0);
    act(db, "set Text " + std::to_string(kRowId + navn) + " Endret");
    MSElement el = element(pos);
    ASSERT_EQ(zeraData_removeTableLinks(&el, "sti"), 0);
    ASSERT_NE(mdlElement_rewrite(&el, nullptr, pos), 0u);
    act(db, "press PushButton 105");
    EXPECT_EQ(query("select navn from sti where mslink = 7"), "Gammel sti");
    EXPECT_EQ(links(element(pos)), (std::vector<std::string>{"feature:2"}));
    // Nothing remembered any more: a second save does nothing either.
    zeraCmd_saveElementData(nullptr);
    EXPECT_STREQ(editElement_table(), "");
}

// A failed read of the picked element leaves no rows pointing into freed
// definitions: a change that reaches a row's hook then writes nothing.
TEST_P(Rader, RowsGoWithTheirDefinitionsWhenAReadFails)
{
    uint32_t pos = addLinked({0, 0, 0}, {50, 0, 0}, 1, "sti", 7);
    MSDialog *db = openEdit();
    ASSERT_EQ(pick(25, 0), 0);
    ASSERT_GT(lbgd->rowCount, 0);
    MSElement el = element(pos);
    ASSERT_EQ(mdlElement_undoableDelete(&el, pos, 0), 0);
    ASSERT_EQ(mdlElement_getFilePos(FILEPOS_CURRENT, nullptr), pos);
    editElement_accept();
    EXPECT_EQ(lbgd->rowCount, 0);
    EXPECT_EQ(lbgd->defCount, 0);
    EXPECT_EQ(saveEnabled(db), 0);
    EXPECT_EQ(mdlDialog_itemIsVisible(db, 1), 0);

    for (int hook = 0; hook < 3; ++hook) {
        DialogItemMessage m{};
        m.messageType = DITEM_MESSAGE_STATECHANGED;
        m.u.stateChanged.reallyChanged = 1;
        m.db = db;
        m.itemIndex = hook == 0 ? 1 : hook == 1 ? 2 : 0;
        m.dialogItemP = mdlDialog_itemGetByIndex(db, m.itemIndex);
        std::snprintf(lbgd->rows[0].value, sizeof lbgd->rows[0].value, "stale");
        attrRow_valueTextHook(&m);
        attrRow_valueComboHook(&m);
        m.messageType = DITEM_MESSAGE_USER;
        m.u.user.value = 0;
        attrRow_enableHook(&m);
    }
    EXPECT_EQ(lbgd->defs, nullptr);
    long before = mdlhost_dbStatementCount();
    zeraCmd_saveElementData(nullptr);
    EXPECT_EQ(mdlhost_dbStatementCount(), before);
}

// Catalogue rows: all of them, or with the active feature followed only
// those of HODE, GENATTR and its table, and none without a feature.
TEST_P(Rader, CatalogueRowsFollowTheActiveFeature)
{
    std::string file = definitions("katalog.def", "1 HODE.kartid 0 - - 0\n"
                                                  "1 kvalitet 1 - - 0\n"
                                                  "1 VEG.navn 0 - - 0\n"
                                                  "1 STI.antall 0 - - 0\n"
                                                  "6 vegtype 0 - - 0\n"
                                                  "1 VEG.klasseid 0 - - 0\n");
    MSDialog *db = openEdit();
    ASSERT_NE(db, nullptr);
    std::vector<char> name(file.begin(), file.end());
    name.push_back('\0');
    zeraCmd_openCatalogue(name.data());
    EXPECT_EQ(lbgd->editMode, 1);
    ASSERT_EQ(lbgd->defCount, 6) << box();

    using T = std::vector<std::string>;
    T all{"HODE", "GENATTR", "VEG", "STI", "VEG", "VEG"};
    EXPECT_EQ(rowTables(), all);

    // Following the feature: the toggle's hook puts map-system function 4
    // in place, so the rows change with the active feature.
    act(db, "set OptionButton 101 1");
    act(db, "press ToggleButton 103");
    EXPECT_EQ(lbgd->followFeature, 1);
    EXPECT_EQ(lbgd->rowCount, 0);
    ASSERT_EQ(mdlhost_gisSetActiveFeature(0), 0);
    EXPECT_EQ(rowTables(), (T{"HODE", "GENATTR", "VEG", "VEG", "VEG"}));
    EXPECT_STREQ(lbgd->featureTable, "VEG");
    ASSERT_EQ(mdlhost_gisSetActiveFeature(1), 0);
    EXPECT_EQ(rowTables(), (T{"HODE", "GENATTR", "STI"}));
    ASSERT_EQ(mdlhost_gisSetActiveFeature(-1), 0);
    EXPECT_EQ(lbgd->rowCount, 0);
    act(db, "press ToggleButton 103");
    EXPECT_EQ(lbgd->followFeature, 0);
    EXPECT_EQ(rowTables(), all);

    // Drawn: a locked list row as its text field, locked; an open one as
    // its combo box with the list; rows beyond the count hidden.
    int locked = rowOf("VEG", "vegtype"), open = rowOf("VEG", "klasseid");
    ASSERT_GE(locked, 0);
    EXPECT_EQ(mdlDialog_itemIsVisible(db, 3 * locked + 1), 1);
    EXPECT_EQ(mdlDialog_itemIsVisible(db, 3 * locked + 2), 0);
    unsigned info = 0;
    mdlDialog_textGetInfo(&info, mdlDialog_itemGetByIndex(db, 3 * locked + 1));
    EXPECT_EQ(info, 4u);
    char label[64] = "";
    mdlDialog_itemGetLabel(label, sizeof label, db, 3 * locked);
    EXPECT_STREQ(label, lbgd->rows[locked].label);
    // klasseid's lookup table is not cached: a list row without a list.
    ASSERT_GE(open, 0);
    EXPECT_EQ(lbgd->rows[open].valueList, nullptr);
    EXPECT_EQ(mdlDialog_itemIsVisible(db, 3 * open + 2), 1);
    EXPECT_STREQ(lbgd->rows[open].value, "");
    EXPECT_EQ(mdlDialog_itemIsVisible(db, 3 * 6), 0);
    BSIRect last{}, content{};
    mdlDialog_itemGetExtent(&last, db, 3 * 5 + 2);
    mdlWindow_contentRectGet(&content, db);
    EXPECT_EQ(content.corner.y - content.origin.y, last.corner.y + 4);
}

// More than 100 definitions: 100 rows and a message.
TEST_P(Rader, AtMostAHundredRows)
{
    std::string text;
    for (int i = 0; i < 105; ++i)
        text += "1 VEG.navn 0 - - 0\n";
    MSDialog *db = openEdit();
    ASSERT_NE(db, nullptr);
    std::string file = definitions("mange.def", text);
    std::vector<char> name(file.begin(), file.end());
    name.push_back('\0');
    zeraCmd_openCatalogue(name.data());
    EXPECT_EQ(lbgd->defCount, 105);
    EXPECT_EQ(lbgd->rowCount, 100);
    EXPECT_EQ(box(), "Bare de 100 f\xF8rste egenskapene vises.");
    EXPECT_EQ(mdlDialog_itemIsVisible(db, 3 * 99 + 1), 1);
}

// Template states and order: entries of the template first in its order,
// then the rest by name and position.
TEST_P(Rader, TemplateStatesAndOrder)
{
    auto make = [](std::vector<std::pair<const char *, int>> names, int locked = 0) {
        std::vector<attrDef> d(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            std::snprintf(d[i].head.zeraNavn, sizeof d[i].head.zeraNavn, "%s", names[i].first);
            d[i].head.posisjon = names[i].second;
            std::snprintf(d[i].table, sizeof d[i].table, "GENATTR");
            d[i].locked = locked;
            d[i].enabled = 1;
        }
        return d;
    };
    auto order = [] {
        std::vector<std::string> out;
        for (int i = 0; i < lbgd->defCount; ++i)
            out.push_back(std::string(lbgd->defs[i].head.zeraNavn) + "/" +
                          std::to_string(lbgd->defs[i].head.posisjon) + (lbgd->defs[i].locked ? "L" : ""));
        return out;
    };
    auto install = [](std::vector<attrDef> &d, attrDef *&to, int &count) {
        to = static_cast<attrDef *>(dlmSystem_mdlMalloc(d.size() * sizeof(attrDef)));
        std::memcpy(to, d.data(), d.size() * sizeof(attrDef));
        count = static_cast<int>(d.size());
    };
    struct {
        std::vector<std::pair<const char *, int>> tmpl, defs;
        std::vector<std::string> want;
    } cases[] = {
        {{{"kvalitet", 3}, {"kvalitet", 1}}, {{"kvalitet", 1}, {"objtype", 0}, {"kvalitet", 3}},
         {"kvalitet/3L", "kvalitet/1L", "objtype/0"}},
        {{}, {{"b", 2}, {"a", 1}, {"b", 1}}, {"a/1", "b/1", "b/2"}},
    };
    for (auto &c : cases) {
        attrDef_freeDefinitions();
        dlmSystem_mdlFree(lbgd->templateDefs);
        lbgd->templateDefs = nullptr;
        lbgd->templateDefCount = 0;
        std::vector<attrDef> t = make(c.tmpl, 1), d = make(c.defs);
        if (!t.empty())
            install(t, lbgd->templateDefs, lbgd->templateDefCount);
        install(d, lbgd->defs, lbgd->defCount);
        attrDef_applyTemplate();
        EXPECT_EQ(order(), c.want);
    }
}

// The new-value member of a list opens dialog 104: OK inserts the value
// into the lookup table (values bound, kept byte for byte) and the list is
// built again with it; cancel gives back the value the row had.
TEST_P(Rader, ANewValueGoesIntoTheLookupTable)
{
    std::string file = definitions("ny.def", "1 vegtype 0 Riksveg - 0\n");
    MSDialog *db = openEdit();
    ASSERT_NE(db, nullptr);
    std::vector<char> name(file.begin(), file.end());
    name.push_back('\0');
    zeraCmd_openCatalogue(name.data());
    ASSERT_EQ(lbgd->rowCount, 1);
    ASSERT_NE(lbgd->rows[0].valueList, nullptr);
    // Riksveg, Fylkesveg, the new-value member.
    ASSERT_EQ(mdlStringList_size(lbgd->rows[0].valueList), 6);
    EXPECT_EQ(mdlDialog_itemIsVisible(db, 2), 1);

    long before = mdlhost_dbStatementCount();
    ASSERT_EQ(mdlhost_scriptModal(ZERA_DIALOG_NYVERDI, "set Text 1 9; cancel"), 0);
    act(db, "select ComboBox 1000 2");
    EXPECT_STREQ(lbgd->rows[0].value, "Riksveg");
    EXPECT_STREQ(lbgd->defs[0].value, "Riksveg");
    EXPECT_EQ(mdlhost_dbStatementCount(), before);

    int id = 3;
    std::vector<std::string> values = {"Kommunal"};
    for (const char *v : ggtesting::kHostile)
        values.push_back(v);
    for (const std::string &text : values) {
        SCOPED_TRACE(text);
        // The first is typed; the others stand in the record as the user
        // left them (a quote cannot be scripted).
        std::string steps = "ok";
        if (id == 3) {
            steps = "set Text 1 3; set Text 2 Kommunal; ok";
        } else {
            std::snprintf(lbgd->newValue, sizeof lbgd->newValue, "%d", id);
            std::snprintf(lbgd->newValueText, sizeof lbgd->newValueText, "%s", text.c_str());
        }
        ASSERT_EQ(mdlhost_scriptModal(ZERA_DIALOG_NYVERDI, steps.c_str()), 0);
        int member = static_cast<int>(mdlStringList_size(lbgd->rows[0].valueList) / 2) - 1;
        act(db, "select ComboBox 1000 " + std::to_string(member));
        EXPECT_EQ(query("select navn from vegtype where id = " + std::to_string(id)), text);
        EXPECT_EQ(query("select mslink from vegtype where id = " + std::to_string(id)), std::to_string(id));
        // The row shows the list's text of the new row, which storing maps
        // back to its key.
        EXPECT_EQ(std::string(lbgd->rows[0].value), text);
        EXPECT_EQ(std::string(lbgd->defs[0].value), text);
        EXPECT_GE(mdlStringList_search(lbgd->rows[0].valueList, text.c_str(), 2, 0, 0), 0);
        char key[DB_VERDI_TEKST] = "";
        EXPECT_EQ(SlaaOppBufretVerdi(key, "id", "vegtype", "navn", text.c_str()), 0);
        EXPECT_EQ(std::string(key), std::to_string(id));
        ++id;
    }
    EXPECT_EQ(query("select count(*) from vegtype where navn = 'navn'"), "1");
}

// Values typed into a row reach the row as they stand, and come back the
// same when the element is picked again and saved untouched.
TEST_P(Rader, HostileValuesAreSavedAndReadBackUnchanged)
{
    uint32_t pos = addLinked({0, 0, 0}, {50, 0, 0}, 1, "sti", 7);
    MSDialog *db = openEdit();
    ASSERT_NE(db, nullptr);
    std::vector<std::string> values = {"a b", "\"a b\"", " kant "};
    for (const char *v : ggtesting::kHostile)
        values.push_back(v);
    for (const std::string &v : values) {
        SCOPED_TRACE(v);
        ASSERT_EQ(pick(25, 0), 0);
        int navn = rowOf("STI", "navn");
        ASSERT_GE(navn, 0);
        std::snprintf(lbgd->rows[navn].value, sizeof lbgd->rows[navn].value, "%s", v.c_str());
        act(db, "press PushButton 105");
        EXPECT_EQ(query("select navn from sti where mslink = 7"), v);
        // Untouched: the same text goes back.
        ASSERT_EQ(pick(25, 0), 0);
        navn = rowOf("STI", "navn");
        ASSERT_GE(navn, 0);
        EXPECT_EQ(std::string(lbgd->rows[navn].value), v);
        act(db, "press PushButton 105");
        EXPECT_EQ(query("select navn from sti where mslink = 7"), v);
    }
    EXPECT_EQ(query("select count(*) from genattr"), "1");
    EXPECT_EQ(links(element(pos)), (std::vector<std::string>{"feature:2", "sti:7"}));
}

// A row switched off in the dialog: its value item is disabled, the
// definition is off, and saving with NULL for such rows clears the column.
TEST_P(Rader, ARowSwitchedOffIsWrittenAsNullWhenAsked)
{
    addLinked({0, 0, 0}, {50, 0, 0}, 1, "sti", 7);
    MSDialog *db = openEdit();
    ASSERT_EQ(pick(25, 0), 0);
    int navn = rowOf("STI", "navn");
    ASSERT_GE(navn, 0);
    act(db, "press ToggleButton " + std::to_string(kRowId + navn));
    EXPECT_EQ(lbgd->rows[navn].enabled, 0);
    EXPECT_EQ(lbgd->defs[lbgd->rows[navn].defIndex].enabled, 0);
    EXPECT_EQ(mdlDialog_itemGetEnabledState(db, 3 * navn + 1), 0);
    // Keyed state (message 72) is taken as it comes.
    EXPECT_EQ(mdlDialog_itemSendUserMsg(db, 3 * navn, 1), 0);
    EXPECT_EQ(mdlDialog_itemGetEnabledState(db, 3 * navn + 1), 1);
    EXPECT_EQ(lbgd->defs[lbgd->rows[navn].defIndex].enabled, 1);
    act(db, "press ToggleButton " + std::to_string(kRowId + navn));

    act(db, "press PushButton 105");
    EXPECT_EQ(query("select navn from sti where mslink = 7"), "Gammel sti");
    ASSERT_EQ(pick(25, 0), 0);
    navn = rowOf("STI", "navn");
    act(db, "press ToggleButton " + std::to_string(kRowId + navn));
    // The option is offered with the fence toggle on.
    act(db, "press ToggleButton 102");
    act(db, "set OptionButton 102 1");
    act(db, "press ToggleButton 102");
    act(db, "press PushButton 105");
    EXPECT_EQ(query("select navn from sti where mslink = 7"), "<null>");
    EXPECT_EQ(query("select bredde from sti where mslink = 7"), "1.5");
}

// The edit dialog on and off, by toggle and by the commands that want one
// state; closing it by hand asks for the toggle by keyin.
TEST_P(Rader, EditDialogOnAndOff)
{
    auto open = [] { return mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_EDITERING, nullptr) != nullptr; };
    struct {
        void (*command)(char *);
        int want;
    } steps[] = {
        {zeraCmd_toggleEdit, 1},     {zeraCmd_toggleEditAlt2, 1}, {zeraCmd_toggleEditAlt1, 0},
        {zeraCmd_toggleEditAlt1, 0}, {zeraCmd_toggleEditAlt2, 1}, {zeraCmd_toggleEdit, 0},
    };
    for (auto &s : steps) {
        s.command(nullptr);
        EXPECT_EQ(lbgd->editOn, s.want);
        EXPECT_EQ(open(), s.want == 1);
    }
    EXPECT_EQ(mdlhost_inputQueueCount(), 0);

    // Off, the rows no longer follow the active feature.
    lbgd->followFeature = 1;
    MSDialog *db = openEdit();
    act(db, "set OptionButton 101 1");
    zeraCmd_toggleEdit(nullptr);
    lbgd->rowCount = 7;
    ASSERT_EQ(mdlhost_gisSetActiveFeature(0), 0);
    EXPECT_EQ(lbgd->rowCount, 7);
    lbgd->rowCount = 0;

    db = openEdit();
    ASSERT_EQ(mdlDialog_closeWithAction(db, ACTIONBUTTON_CANCEL), 0);
    ASSERT_EQ(mdlhost_inputQueueCount(), 1);
    const char *keyin = nullptr;
    mdlhost_inputQueueEntry(0, &keyin, nullptr, nullptr);
    EXPECT_STREQ(keyin, "zera endre zeradata");
}

// The rows applied to another element between the pick and the save: the
// save writes the picked element's own row and nothing of the other's.
TEST_P(Rader, ApplyingToAnotherElementLeavesTheSaveToThePickedOne)
{
    loadCommands();
    uint32_t a = addLinked({0, 0, 0}, {50, 0, 0}, 1, "sti", 7);
    ElementID b = mdlElement_getID(&static_cast<const MSElement &>(
        element(addLinked({0, 100, 0}, {50, 100, 0}, 0, "veg", 7))));
    MSDialog *db = openEdit();
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(pick(25, 0), 0);
    ASSERT_STREQ(editElement_table(), "sti");
    int navn = rowOf("STI", "navn"), kvalitet = rowOf("GENATTR", "kvalitet");
    ASSERT_GE(navn, 0);
    ASSERT_GE(kvalitet, 0);
    std::string column = lbgd->defs[lbgd->rows[kvalitet].defIndex].head.kolonne;
    act(db, "set Text " + std::to_string(kRowId + navn) + " \"Ny sti\"");
    act(db, "set Text " + std::to_string(kRowId + kvalitet) + " 83");

    // Picked by the apply command: the other element takes the rows, and
    // with them a road row of its own.
    EXPECT_EQ(mdlhost_keyin("zera bruk"), MDLHOST_KEYIN_OK);
    DPoint3d at{25, 100, 0};
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    ASSERT_EQ(mdlhost_dataPoint(&at, 0, 0.5, nullptr), 0);
    mdlCurrTrans_end();
    mdlState_startDefaultCommand();
    std::vector<std::string> bLinks = linksOf(b);
    ASSERT_EQ(bLinks.size(), 2u);
    EXPECT_EQ(bLinks[0], "feature:1");
    EXPECT_NE(bLinks[1], "veg:7") << "the apply gave the road a row with the new values";
    std::string veg = rows("select * from veg order by mslink");
    ASSERT_NE(veg, "<error>");
    EXPECT_EQ(query("select navn from veg where mslink = 7"), "Gammel veg");

    ASSERT_EQ(saveEnabled(db), 1);
    act(db, "press PushButton 105");
    EXPECT_EQ(rows("select * from veg order by mslink"), veg);
    EXPECT_EQ(linksOf(b), bLinks);
    EXPECT_EQ(query("select navn from sti where mslink = 7"), "Ny sti");
    EXPECT_EQ(query("select g." + column + " from sti s, genattr g where g.mslink = s.attribid and s.mslink = 7"),
              "83");
    EXPECT_EQ(query("select count(*) from sti"), "1");
    EXPECT_EQ(links(element(a)), (std::vector<std::string>{"feature:2", "sti:7"}));
}

// A row another program deletes: picked after the delete, the element's
// rows are read from the database, not the cache, and a box says the row
// is gone; deleted between the pick and the save, the save says so in a
// box and the edit goes into a new row of the element instead of being
// lost.  Through the keyins a user types.
TEST_P(Rader, ARowDeletedBehindTheToolIsSaidAndTheEditKept)
{
    loadCommands();
    ElementID a = mdlElement_getID(&static_cast<const MSElement &>(element(addLinked({0, 0, 0}, {50, 0, 0}, 1, "sti", 7))));
    for (const char *k : {"zera endre zeradata", "zera rediger element", "point 25,0"})
        ASSERT_EQ(mdlhost_keyin(k), MDLHOST_KEYIN_OK) << k;
    ASSERT_STREQ(editElement_table(), "sti");
    run({"delete from sti where mslink = 7"});
    for (const char *k : {"zera sett navn \"Ny sti\"", "zera lagre element"})
        ASSERT_EQ(mdlhost_keyin(k), MDLHOST_KEYIN_OK) << k;
    EXPECT_NE(box().find("Raden 7 i sti finnes ikke lenger"), std::string::npos) << box();
    std::vector<std::string> l = linksOf(a);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], "feature:2");
    ASSERT_EQ(l[1].rfind("sti:", 0), 0u);
    EXPECT_NE(l[1], "sti:7");
    EXPECT_EQ(query("select navn from sti where mslink = " + l[1].substr(4)), "Ny sti");

    // Deleted before the pick: the rows do not show it.
    run({"delete from sti where mslink = " + l[1].substr(4)});
    for (const char *k : {"zera rediger element", "point 25,0"})
        ASSERT_EQ(mdlhost_keyin(k), MDLHOST_KEYIN_OK) << k;
    EXPECT_NE(box().find("finnes ikke i databasen"), std::string::npos) << box();
    for (int r = 0; r < lbgd->rowCount; ++r)
        EXPECT_STRNE(lbgd->rows[r].value, "Ny sti");
    EXPECT_STREQ(editElement_table(), "");
}

// "zera sett NAME [POS]" without a value puts the focus on the row's value
// item: the text field, or the combo box of a list row that shows it.
TEST_P(Rader, SetWithoutAValueFocusesTheRowsValueItem)
{
    loadCommands();
    std::string file = definitions("sett.def", "1 VEG.navn 0 - - 0\n1 kvalitet 2 - - 0\n1 vegtype 0 - - 0\n");
    MSDialog *db = openEdit();
    ASSERT_NE(db, nullptr);
    std::vector<char> name(file.c_str(), file.c_str() + file.size() + 1);
    zeraCmd_openCatalogue(name.data());
    ASSERT_EQ(lbgd->rowCount, 3) << box();
    auto rowNamed = [](const char *n, int pos) {
        for (int r = 0; r < lbgd->rowCount; ++r) {
            const attrDef &d = lbgd->defs[lbgd->rows[r].defIndex];
            if (std::strcmp(d.head.zeraNavn, n) == 0 && d.head.posisjon == pos)
                return r;
        }
        return -1;
    };
    int elsewhere = mdlDialog_itemGetIndex(mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, 101, 0));
    struct {
        const char *keyin, *name;
        int pos, item;
    } cases[] = {
        {"zera sett kvalitet 2", "kvalitet", 2, 1},
        {"zera sett navn", "navn", 0, 1},
        {"zera sett vegtype", "vegtype", 0, 2},
        {"zera sett vegtype 0", "vegtype", 0, 2},
        // Locked, the list row shows its text field.
        {"zera rad laas vegtype", nullptr, 0, 0},
        {"zera sett vegtype", "vegtype", 0, 1},
        // With a value, or for no row, the focus stays.
        {"zera sett navn Storgata", nullptr, 0, 0},
        {"zera sett kvalitet 7", nullptr, 0, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.keyin);
        ASSERT_EQ(mdlDialog_itemSetFocus(db, elsewhere), 0);
        EXPECT_EQ(mdlhost_keyin(c.keyin), MDLHOST_KEYIN_OK);
        if (!c.name) {
            EXPECT_EQ(mdlDialog_itemGetFocus(db), elsewhere);
            continue;
        }
        int r = rowNamed(c.name, c.pos);
        ASSERT_GE(r, 0);
        EXPECT_EQ(mdlDialog_itemGetFocus(db), 3 * r + c.item);
        EXPECT_TRUE(mdlDialog_itemIsVisible(db, 3 * r + c.item));
    }
    EXPECT_STREQ(lbgd->rows[rowNamed("navn", 0)].value, "Storgata");
}

// Which catalogue file is read: a plain name from the catalogue folder, a
// path as given, ZERA_EDITERING without a name, else the file dialog.
TEST_P(Rader, TheCatalogueFile)
{
    std::filesystem::create_directories(dir_ + "katalog");
    definitions("katalog/veg.def", "1 VEG.navn 0 - - 0\n");
    std::string sti = definitions("sti.def", "1 STI.antall 0 - - 0\n1 STI.navn 0 - - 0\n");
    std::string begge = definitions("begge.def", "1 VEG.navn 0 - - 0\n1 STI.navn 0 - - 0\n1 STI.antall 0 - - 0\n");
    mdlSystem_defineCfgVar("ZERA_KATALOG", (dir_ + "katalog/").c_str());
    MSDialog *db = openEdit();
    ASSERT_NE(db, nullptr);
    struct {
        const char *name, *argument, *editering, *answer;
        int defs;
    } cases[] = {
        {"plain name from the folder", "veg.def", nullptr, nullptr, 1},
        {"a path as given", sti.c_str(), nullptr, nullptr, 2},
        {"the variable", "", begge.c_str(), nullptr, 3},
        {"the file dialog", "", nullptr, sti.c_str(), 2},
        {"the file dialog cancelled", "", nullptr, "<cancel>", 2},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        mdlSystem_defineCfgVar("ZERA_EDITERING", c.editering);
        if (c.answer)
            mdlhost_scriptFileDialog(std::strcmp(c.answer, "<cancel>") == 0 ? nullptr : c.answer);
        std::vector<char> argument(c.argument, c.argument + std::strlen(c.argument) + 1);
        zeraCmd_openCatalogue(argument.data());
        EXPECT_EQ(lbgd->defCount, c.defs) << box();
        EXPECT_EQ(lbgd->rowCount, c.defs);
    }
    EXPECT_STREQ(mdlhost_lastFileDialogTitle(), "ZERA-data");
    mdlSystem_defineCfgVar("ZERA_KATALOG", nullptr);
}

// The fence toggle offers the option after it only while it is on: at
// open, when pressed, when set by keyin, and after any number of inits.
TEST_P(Rader, TheFenceToggleOffersTheOptionAfterIt)
{
    loadCommands();
    for (int atOpen : {0, 1}) {
        SCOPED_TRACE(atOpen);
        lbgd->applyByFence = atOpen;
        lbgd->nullForDisabled = 0;
        MSDialog *db = openEdit();
        ASSERT_NE(db, nullptr);
        DialogItem *toggle = mdlDialog_itemGetByTypeAndId(db, RTYPE_ToggleButton, 102, 0);
        int index = mdlDialog_itemGetIndex(toggle);
        ASSERT_EQ(mdlDialog_itemGetIndex(mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, 102, 0)), index + 1);
        auto offered = [&] { return mdlDialog_itemGetEnabledState(db, index + 1); };
        EXPECT_EQ(offered(), atOpen);

        for (int press = 1; press <= 2; ++press) {
            act(db, "press ToggleButton 102");
            EXPECT_EQ(lbgd->applyByFence, (atOpen + press) % 2);
            EXPECT_EQ(offered(), lbgd->applyByFence);
        }
        for (const char *k : {"zera gjerde paa", "zera gjerde paa", "zera gjerde av", "zera gjerde av"}) {
            EXPECT_EQ(mdlhost_keyin(k), MDLHOST_KEYIN_OK);
            EXPECT_EQ(offered(), lbgd->applyByFence) << k;
        }
        // Off, the dialog does not let the option be set.
        act(db, "set OptionButton 102 1");
        EXPECT_EQ(lbgd->nullForDisabled, 0);
        DialogItemMessage m{};
        m.db = db;
        m.itemIndex = index;
        m.dialogItemP = toggle;
        m.messageType = DITEM_MESSAGE_INIT;
        toggle_enableNextHook(&m);
        toggle_enableNextHook(&m);
        EXPECT_EQ(offered(), 0);
        act(db, "press ToggleButton 102");
        toggle_enableNextHook(&m);
        toggle_enableNextHook(&m);
        EXPECT_EQ(offered(), 1);
        act(db, "set OptionButton 102 1");
        EXPECT_EQ(lbgd->nullForDisabled, 1);
        zeraCmd_toggleEdit(nullptr);
        ASSERT_EQ(mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_EDITERING, nullptr), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Rader, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
