// The rows used as a form, on SQLite and on PostgreSQL, driven by keyins as
// a user would: applied to a fence, to a selection and to a picked element;
// collection mode giving new elements their rows; the attribute search with
// its criteria and its memory; keyins setting values, states, locks and
// options; values that would change a statement; all of it still there
// after the project and the design file are opened again.
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/mdlstate.h"
#include "verdier_testing.h"
#include "zera_testing.h"

namespace {

using zeratesting::ZeraTest;

const char *const kDefinitions = "1 VEG.navn 0 - - 0\n"
                                 "1 kvalitet 1 - - 0\n"
                                 "1 kvalitet 2 - - 0\n"
                                 "1 kvalitet 3 - - 0\n"
                                 "1 vegtype 0 - - 0\n"
                                 "1 klasseid 0 - - 0\n"
                                 "1 BYGG.bygningsnummer 0 - - 0\n";

class Bruk : public ZeraTest {
  protected:
    void prepare() override
    {
        // 2001L shares identical rows (newdup 1), 2002L does not.
        run({"insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
             "newdup) values (1, '2001L', '2001L', 1, 'veg', 0, 'Veg', 4, 2, 1)",
             "insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
             "newdup) values (2, '2002L', '2002L', 1, 'bygg', 0, 'Bygg', 4, 2, 0)",
             "insert into ugfeature (feature) values (1)", "insert into ugfeature (feature) values (2)",
             "insert into bygg (mslink, bygnr) values (4, 100)"});
    }
    void SetUp() override
    {
        ZeraTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NE(mdlParse_loadCommandTable(nullptr), nullptr);
        ASSERT_EQ(mdlSystem_registerCommandNumbers(zera_commandNumbers()), 0);
        path_ = definitions("innsamling.def", kDefinitions);
        ASSERT_EQ(attrDef_readFile(nullptr, path_.c_str()), 0) << box();
        rowsFromDefinitions();
        box();
        // The collect dialog as the rows' keyins find it.
        dialog_ = mdlhost_createDialog(ZERA_DIALOG_INNSAMLING, "Zera", 300, 200);
        ASSERT_NE(dialog_, nullptr);
        for (const char *code : {"2001L", "2002L"}) {
            std::u16string w(code, code + std::strlen(code));
            int index = -1;
            ASSERT_EQ(mdlMapFeature_indexFromCode(w.c_str(), &index), 0);
            features_.push_back(index);
        }
    }
    void TearDown() override
    {
        mdlState_startDefaultCommand();
        mdlSelect_freeAll();
        mdlFence_clear();
        mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE, nullptr);
        mdlMapFeature_clearCurrent();
        mdlSystem_defineCfgVar("ZERA_INNSAMLING", nullptr);
        if (dialog_ && mdlhost_dialogIsOpen(dialog_))
            mdlWindow_close(dialog_);
        ZeraTest::TearDown();
    }

    static int keyin(const std::string &text) { return mdlhost_keyin(text.c_str()); }
    static void value(const char *name, int pos, const char *v)
    {
        attrRow &r = row(name, pos);
        std::snprintf(r.value, sizeof r.value, "%s", v);
        std::snprintf(lbgd->defs[r.defIndex].value, 256, "%s", v);
    }
    // Only these rows switched on.
    static void only(std::initializer_list<std::pair<const char *, int>> on)
    {
        for (int r = 0; r < lbgd->rowCount; ++r)
            lbgd->rows[r].enabled = 0;
        for (auto &[name, pos] : on)
            row(name, pos).enabled = 1;
    }
    // A line in the design from (x, y) to (x + 10, y), linked to the
    // feature of this index (-1 none).
    ElementID element(double x, double y, int feature)
    {
        MSElement el = line({x, y, 0}, {x + 10, y, 0});
        if (feature >= 0) {
            EXPECT_EQ(mdlMap_attachElementFeature(&el, feature, 0, mdlModelRef_getActive()), 0);
        }
        return id(mdlElement_add(&el));
    }
    // A line already stored with the rows into table (a new row each).
    ElementID stored(double x, double y, int feature, const char *table)
    {
        MSElement el = line({x, y, 0}, {x + 10, y, 0});
        char t[33];
        std::snprintf(t, sizeof t, "%s", table);
        EXPECT_EQ(zeraData_store(&el, t, nullptr, 0, 0, nullptr, 0, 0), 0) << mdlhost_textWindow();
        if (feature >= 0) {
            EXPECT_EQ(mdlMap_attachElementFeature(&el, feature, 0, mdlModelRef_getActive()), 0);
        }
        return id(mdlElement_add(&el));
    }
    // Elements are named by their ids: a rewrite that grows one moves it.
    static ElementID id(uint32_t pos)
    {
        MSElement el{};
        return mdlElement_read(&el, mdlModelRef_getActive(), pos) == 0 ? mdlElement_getID(&el) : 0;
    }
    static uint32_t posOf(ElementID id)
    {
        MSElement el{};
        return mdlAssoc_getElement(&el, id, mdlModelRef_getActive());
    }
    static std::vector<std::string> linksAt(ElementID id)
    {
        MSElement el{};
        if (mdlAssoc_getElement(&el, id, mdlModelRef_getActive()) == 0)
            return {"<unread>"};
        return links(el);
    }
    // The mslink of the element's link to table, 0 when none.
    static long mslinkAt(ElementID id, const std::string &table)
    {
        for (const std::string &l : linksAt(id))
            if (l.rfind(table + ":", 0) == 0)
                return std::stol(l.substr(table.size() + 1));
        return 0;
    }
    static std::string genattr(long vegMslink, const char *column)
    {
        return query(std::string("select g.") + column + " from veg v, genattr g where g.mslink = v.attribid and " +
                     "v.mslink = " + std::to_string(vegMslink));
    }
    // A fence around x0..x1, y0..y1 (master units).
    static void fence(double x0, double y0, double x1, double y1)
    {
        DPoint3d p[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        EXPECT_EQ(mdlFence_fromPoints(p, 4, 0), 0);
        mdlCurrTrans_end();
    }
    static int point(double x, double y)
    {
        DPoint3d p{x, y, 0};
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        int rc = mdlhost_dataPoint(&p, 0, 0.5, nullptr);
        mdlCurrTrans_end();
        return rc;
    }
    static std::vector<ElementID> selected()
    {
        uint32_t *pos = nullptr;
        DgnModelRefP *models = nullptr;
        int n = 0;
        mdlSelect_returnPositions(&pos, &models, &n);
        std::vector<ElementID> out;
        for (int i = 0; i < n; ++i)
            out.push_back(id(pos[i]));
        dlmSystem_mdlFree(pos);
        dlmSystem_mdlFree(models);
        return out;
    }
    // The project and the design closed and opened again, as a new session.
    void reopen()
    {
        frigiGGModul();
        mdlhost_closeDesignFile();
        ASSERT_EQ(mdlSystem_newDesignFile((dir_ + "design.dgn").c_str()), 0);
        ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
        ASSERT_EQ(KobleTilGeoGraphics(), 0);
    }

    std::string path_;
    MSDialog *dialog_ = nullptr;
    std::vector<int> features_;
};

// --- keyins ----------------------------------------------------------------------------

TEST_P(Bruk, SetValueKeyins)
{
    lbgd->defs[row("vegtype").defIndex].locked = 0;
    struct {
        const char *keyin, *name;
        int pos;
        const char *before, *after;
    } cases[] = {
        {"zera sett kvalitet 2 x3", "kvalitet", 2, "50", "150"},
        {"zera sett kvalitet 2 x3", "kvalitet", 2, "*", "0"},
        {"zera sett kvalitet 2 x3", "kvalitet", 2, "2000000000", "6000000000"},
        {"zera sett kvalitet 3 3", "kvalitet", 3, "", "3"},
        {"zera sett kvalitet 2 *", "kvalitet", 2, "7", "*"},
        {"zera sett KVALITET 1 9", "kvalitet", 1, "1", "9"},
        {"zera sett navn Storgata", "navn", 0, "", "Storgata"},
        {"zera sett ukjent 1 5", "kvalitet", 1, "4", "4"},
        {"zera sett navn", "navn", 0, "Gata", "Gata"},
        // A list row takes members of its list only.
        {"zera sett vegtype Fylkesveg", "vegtype", 0, "Riksveg", "Fylkesveg"},
        {"zera sett vegtype Kommunal", "vegtype", 0, "Riksveg", "Riksveg"},
        // A list row whose lookup table is not cached has no members.
        {"zera sett klasseid Hoved", "klasseid", 0, "", ""},
        {"zera sett navn x');DELETE_FROM_genattr;--", "navn", 0, "", "x');DELETE_FROM_genattr;--"},
    };
    ASSERT_EQ(row("klasseid").hasList, 1);
    ASSERT_EQ(row("klasseid").valueList, nullptr);
    for (auto &c : cases) {
        SCOPED_TRACE(c.keyin);
        value(c.name, c.pos, c.before);
        EXPECT_EQ(keyin(c.keyin), MDLHOST_KEYIN_OK);
        EXPECT_STREQ(row(c.name, c.pos).value, c.after);
        EXPECT_STREQ(def(c.name, c.pos)->value, c.after);
    }
    // Locked, a list row takes any value.
    row("vegtype").locked = 1;
    EXPECT_EQ(keyin("zera sett vegtype Kommunal"), MDLHOST_KEYIN_OK);
    EXPECT_STREQ(row("vegtype").value, "Kommunal");

    // The presets, in their order; kvalitet 5 has no row.
    value("kvalitet", 2, "50");
    value("kvalitet", 3, "1");
    EXPECT_EQ(keyin("zera kvalitet 1"), MDLHOST_KEYIN_OK);
    EXPECT_STREQ(row("kvalitet", 2).value, "150");
    EXPECT_STREQ(row("kvalitet", 3).value, "3");
    EXPECT_EQ(keyin("zera kvalitet 2"), MDLHOST_KEYIN_OK);
    EXPECT_STREQ(row("kvalitet", 2).value, "*");

    // Without the collect or edit dialog nothing happens.
    mdlWindow_close(dialog_);
    EXPECT_EQ(keyin("zera sett kvalitet 2 5"), MDLHOST_KEYIN_OK);
    EXPECT_STREQ(row("kvalitet", 2).value, "*");
}

// A value in double quotes is taken whole, without its quotes, and stored
// byte for byte; a value the keyin cannot take (a blank outside quotes, an
// unclosed quote, one too long for the row, a list row's non-member)
// leaves the row as it was and says why on the text window.
TEST_P(Bruk, QuotedValuesAreTakenWholeAndUnfitValuesRefused)
{
    const std::string tooLong = "zera sett navn " + std::string(256, 'v');
    struct {
        const char *keyin, *name;
        int pos;
        const char *after, *said;
    } cases[] = {
        {"zera sett navn \"a b'c\"", "navn", 0, "a b'c", nullptr},
        {"zera sett navn \"x'; drop table veg; --\"", "navn", 0, "x'; drop table veg; --", nullptr},
        {"zera sett navn \"sier \"hei\"\"", "navn", 0, "sier \"hei\"", nullptr},
        {"zera sett kvalitet 2 \"7 8\"", "kvalitet", 2, "7 8", nullptr},
        {"zera sett navn Gata", "navn", 0, "Gata", nullptr},
        {"zera sett navn a b", "navn", 0, "Gata", "zera sett navn: en verdi med mellomrom skrives i anf\xF8rselstegn"},
        {"zera sett navn \"a b", "navn", 0, "Gata", "zera sett navn: anf\xF8rselstegnet er ikke lukket"},
        {tooLong.c_str(), "navn", 0, "Gata", "zera sett navn: verdien er lengre enn 255 tegn"},
        {"zera sett vegtype Kommunal", "vegtype", 0, "Riksveg", "\"Kommunal\" er ikke en verdi i listen"},
    };
    value("vegtype", 0, "Riksveg");
    lbgd->defs[row("vegtype").defIndex].locked = 0;
    for (auto &c : cases) {
        SCOPED_TRACE(c.keyin);
        mdlhost_clearTextWindow();
        EXPECT_EQ(keyin(c.keyin), MDLHOST_KEYIN_OK);
        EXPECT_STREQ(row(c.name, c.pos).value, c.after);
        EXPECT_STREQ(def(c.name, c.pos)->value, c.after);
        if (c.said) {
            EXPECT_NE(std::string(mdlhost_textWindow()).find(c.said), std::string::npos) << mdlhost_textWindow();
        }
    }
    // Stored as typed.
    EXPECT_EQ(keyin("zera sett navn \"a b'c; d\""), MDLHOST_KEYIN_OK);
    only({{"navn", 0}});
    ElementID e = stored(0, 0, features_[0], "veg");
    EXPECT_EQ(query("select navn from veg where mslink = " + std::to_string(mslinkAt(e, "veg"))), "a b'c; d");
}

TEST_P(Bruk, StateLockAndOptionKeyins)
{
    struct {
        const char *keyin;
        int enabled, locked;
    } cases[] = {
        {"zera rad av kvalitet 2", 0, 0},    {"zera rad paa kvalitet 2", 1, 0},
        {"zera rad veksle kvalitet 2", 0, 0}, {"zera rad veksle kvalitet 2", 1, 0},
        {"zera rad laas kvalitet 2", 1, 1},  {"zera rad av ukjent 2", 1, 1},
        {"zera rad frigi kvalitet 2", 1, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.keyin);
        EXPECT_EQ(keyin(c.keyin), MDLHOST_KEYIN_OK);
        EXPECT_EQ(row("kvalitet", 2).enabled, c.enabled);
        EXPECT_EQ(def("kvalitet", 2)->enabled, c.enabled);
        EXPECT_EQ(row("kvalitet", 2).locked, c.locked);
        EXPECT_EQ(def("kvalitet", 2)->locked, c.locked);
        EXPECT_EQ(lbgd->templateDefs[row("kvalitet", 2).defIndex].locked, c.locked);
    }
    // Other rows are not touched.
    EXPECT_EQ(row("kvalitet", 1).enabled, 1);
    EXPECT_EQ(row("kvalitet", 3).locked, 0);

    struct {
        const char *keyin;
        int32_t lysmoBrukerGrensesnittData::*field;
        int want;
    } options[] = {
        {"zera gjerde paa", &lysmoBrukerGrensesnittData::applyByFence, 1},
        {"zera gjerde av", &lysmoBrukerGrensesnittData::applyByFence, 0},
        {"zera detaljer paa", &lysmoBrukerGrensesnittData::showDetails, 1},
        {"zera detaljer av", &lysmoBrukerGrensesnittData::showDetails, 0},
        {"zera folg feature paa", &lysmoBrukerGrensesnittData::followFeature, 1},
        {"zera folg feature av", &lysmoBrukerGrensesnittData::followFeature, 0},
        {"zera null paa", &lysmoBrukerGrensesnittData::nullForDisabled, 1},
        {"zera null av", &lysmoBrukerGrensesnittData::nullForDisabled, 0},
    };
    for (auto &o : options) {
        SCOPED_TRACE(o.keyin);
        EXPECT_EQ(keyin(o.keyin), MDLHOST_KEYIN_OK);
        EXPECT_EQ(lbgd->*o.field, o.want);
    }

    // Back to the definitions' defaults, only with a mode on.
    def("navn")->defaultValue[0] = '\0';
    std::snprintf(def("kvalitet", 1)->defaultValue, 256, "82");
    def("kvalitet", 1)->defaultEnabled = 0;
    value("kvalitet", 1, "11");
    EXPECT_EQ(keyin("zera standardverdier"), MDLHOST_KEYIN_OK);
    EXPECT_STREQ(def("kvalitet", 1)->value, "11");
    lbgd->editOn = 1;
    EXPECT_EQ(keyin("zera standardverdier"), MDLHOST_KEYIN_OK);
    EXPECT_STREQ(def("kvalitet", 1)->value, "82");
    EXPECT_EQ(def("kvalitet", 1)->enabled, 0);
    lbgd->editOn = 0;

    // The rows as text fields, then with their lists again.
    EXPECT_EQ(keyin("zera rader som tekst"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(row("vegtype").hasList, 0);
    EXPECT_EQ(keyin("zera rader med lister"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(row("vegtype").hasList, 1);
    EXPECT_EQ(row("navn").hasList, 0);
}

// --- apply ------------------------------------------------------------------------------

// By fence: rows shared by identical values for 2001L, the row updated in
// place for 2002L, elements without a feature and outside passed over.
TEST_P(Bruk, ApplyToTheFence)
{
    int veg = features_[0], bygg = features_[1];
    ElementID a = element(0, 0, veg), b = element(0, 5, veg), none = element(0, 10, -1),
             outside = element(500, 0, veg);
    only({{"navn", 0}, {"kvalitet", 1}});
    ElementID house = stored(0, 15, bygg, "bygg");
    long houseRow = mslinkAt(house, "bygg");
    ASSERT_GT(houseRow, 0);
    only({{"navn", 0}, {"kvalitet", 1}, {"bygningsnummer", 0}});
    value("navn", 0, "Storgata");
    value("kvalitet", 1, "82");
    value("bygningsnummer", 0, "77");

    fence(-5, -5, 50, 30);
    EXPECT_EQ(keyin("zera gjerde paa"), MDLHOST_KEYIN_OK);
    std::string rowsBefore = query("select count(*) from veg");
    EXPECT_EQ(keyin("zera bruk"), MDLHOST_KEYIN_OK);
    EXPECT_STREQ(mdlhost_messageField(2), "Pek i vinduet for \345 behandle gjerdet");
    ASSERT_EQ(point(20, 20), 0) << mdlhost_textWindow();

    // The two roads share one new row.
    long ra = mslinkAt(a, "veg"), rb = mslinkAt(b, "veg");
    ASSERT_GT(ra, 0) << box() << mdlhost_textWindow();
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(query("select count(*) from veg"), std::to_string(std::stol(rowsBefore) + 1));
    EXPECT_EQ(query("select navn from veg where mslink = " + std::to_string(ra)), "Storgata");
    EXPECT_EQ(genattr(ra, "kvalitet1"), "82");
    EXPECT_EQ(linksAt(a), (std::vector<std::string>{"feature:1", "veg:" + std::to_string(ra)}));
    // The building's own row is updated, and it stays linked to it once.
    EXPECT_EQ(query("select bygnr from bygg where mslink = " + std::to_string(houseRow)), "77");
    EXPECT_EQ(linksAt(house), (std::vector<std::string>{"feature:2", "bygg:" + std::to_string(houseRow)}));
    EXPECT_EQ(linksAt(none), std::vector<std::string>{});
    EXPECT_EQ(linksAt(outside), std::vector<std::string>{"feature:1"});
    EXPECT_EQ(box(), "");

    // Applied again with another value: a row of its own, the old one kept.
    value("kvalitet", 1, "83");
    ASSERT_EQ(point(20, 20), 0);
    long again = mslinkAt(a, "veg");
    EXPECT_NE(again, ra);
    EXPECT_EQ(mslinkAt(b, "veg"), again);
    EXPECT_EQ(genattr(ra, "kvalitet1"), "82");
    EXPECT_EQ(genattr(again, "kvalitet1"), "83");
    EXPECT_EQ(linksAt(a).size(), 2u);

    // Without a fence the command only beeps.
    mdlState_startDefaultCommand();
    mdlFence_clear();
    int beeps = mdlhost_beepCount();
    EXPECT_EQ(keyin("zera bruk"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_beepCount(), beeps + 1);

    // Still there in a new session.
    reopen();
    EXPECT_EQ(mslinkAt(a, "veg"), again);
    EXPECT_EQ(genattr(again, "kvalitet1"), "83");
    EXPECT_EQ(query("select bygnr from bygg where mslink = " + std::to_string(houseRow)), "77");
}

// Rows the database refuses while the fence is applied: the first failure
// of a cause is named and the rest counted in one line, not a line each.
TEST_P(Bruk, RowsRefusedOnTheFenceAreSaidOncePerCauseWithTheirCount)
{
    int veg = features_[0];
    std::vector<ElementID> roads;
    for (int i = 0; i < 5; ++i)
        roads.push_back(element(0, 5.0 * i, veg));
    if (std::strcmp(GetParam(), "sqlite") == 0)
        run({"create trigger ingen_nye before insert on veg begin select raise(abort, 'ingen nye veger'); end"});
    else
        run({"create function ingen_nye() returns trigger language plpgsql as "
             "$$ begin raise exception 'ingen nye veger'; end $$",
             "create trigger ingen_nye before insert on veg for each row execute function ingen_nye()"});
    only({{"navn", 0}});
    value("navn", 0, "Storgata");
    fence(-5, -5, 50, 30);
    EXPECT_EQ(keyin("zera gjerde paa"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(keyin("zera bruk"), MDLHOST_KEYIN_OK);
    size_t from = std::strlen(mdlhost_textWindow());
    point(20, 20);
    std::string said = std::string(mdlhost_textWindow()).substr(from);
    for (ElementID road : roads)
        EXPECT_EQ(mslinkAt(road, "veg"), 0);
    size_t named = 0;
    for (size_t at = said.find("Error in command:"); at != std::string::npos;
         at = said.find("Error in command:", at + 1))
        ++named;
    EXPECT_EQ(named, 1u) << said;
    EXPECT_NE(said.find(" in all): "), std::string::npos) << said;
    EXPECT_NE(said.find("ingen nye veger"), std::string::npos) << said;
}

// To the selection set, and to a picked element; one without a feature is
// refused with a message when picked.
TEST_P(Bruk, ApplyToTheSelectionAndToAPickedElement)
{
    int veg = features_[0];
    ElementID a = element(0, 0, veg), b = element(100, 0, veg), c = element(200, 0, veg), none = element(300, 0, -1);
    only({{"navn", 0}});
    value("navn", 0, "Valgt");
    ASSERT_EQ(mdlSelect_addElement(posOf(a), 0, nullptr, 0), 0);
    ASSERT_EQ(mdlSelect_addElement(posOf(b), 0, nullptr, 0), 0);
    ASSERT_EQ(mdlSelect_addElement(posOf(none), 0, nullptr, 0), 0);
    EXPECT_EQ(keyin("zera bruk"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_locateCursorShown(), 1);
    EXPECT_EQ(point(5, 0), 0);
    for (uint32_t p : {a, b})
        EXPECT_EQ(query("select navn from veg where mslink = " + std::to_string(mslinkAt(p, "veg"))), "Valgt");
    EXPECT_EQ(mslinkAt(c, "veg"), 0);
    EXPECT_EQ(box(), "");
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);

    // Picked: one element at a time, the command goes on.
    mdlSelect_freeAll();
    value("navn", 0, "Plukket");
    EXPECT_EQ(keyin("zera bruk"), MDLHOST_KEYIN_OK);
    EXPECT_STREQ(mdlhost_messageField(2), "Velg elementet som skal f\345 radene");
    EXPECT_EQ(point(205, 0), 0);
    EXPECT_EQ(query("select navn from veg where mslink = " + std::to_string(mslinkAt(c, "veg"))), "Plukket");
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_MODIFY);
    EXPECT_EQ(point(305, 0), 0);
    EXPECT_EQ(box(), "Elementet har ingen feature.");
    EXPECT_EQ(linksAt(none), std::vector<std::string>{});
}

// Values that would change a statement are stored as they are.
TEST_P(Bruk, HostileValuesApplied)
{
    int veg = features_[0];
    only({{"navn", 0}});
    EXPECT_EQ(keyin("zera gjerde paa"), MDLHOST_KEYIN_OK);
    fence(-5, -5, 20, 5);
    ElementID a = element(0, 0, veg);
    for (const char *v : ggtesting::kHostile) {
        SCOPED_TRACE(v);
        value("navn", 0, v);
        EXPECT_EQ(keyin("zera bruk"), MDLHOST_KEYIN_OK);
        ASSERT_EQ(point(10, 10), 0);
        EXPECT_EQ(query("select navn from veg where mslink = " + std::to_string(mslinkAt(a, "veg"))), v);
    }
    EXPECT_NE(query("select count(*) from genattr"), "<error>");
    EXPECT_NE(query("select count(*) from hode"), "<error>");
}

// --- collection mode ---------------------------------------------------------------------

TEST_P(Bruk, CollectionModeGivesNewElementsTheirRows)
{
    int veg = features_[0];
    // Unreadable definitions: the mode stays off.
    EXPECT_EQ(keyin("zera lagre zeradata paa"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(lbgd->collectOn, 0);

    mdlSystem_defineCfgVar("ZERA_INNSAMLING", path_.c_str());
    EXPECT_EQ(keyin("zera lagre zeradata"), MDLHOST_KEYIN_OK);
    ASSERT_EQ(lbgd->collectOn, 1);
    // The rows as the collect dialog fills them for the active feature.
    rowsFromDefinitions();
    std::snprintf(lbgd->featureTable, sizeof lbgd->featureTable, "veg");
    only({{"navn", 0}, {"kvalitet", 1}});
    value("navn", 0, "Ny veg");
    value("kvalitet", 1, "82");

    // No current feature: written as it is.
    ElementID plain = element(0, 0, -1);
    EXPECT_EQ(linksAt(plain), std::vector<std::string>{});

    ASSERT_EQ(mdlMapFeature_setCurrent(veg), 0);
    std::string rows = query("select count(*) from veg");
    ElementID fresh = element(0, 10, -1);
    ASSERT_NE(fresh, 0u);
    long r = mslinkAt(fresh, "veg");
    ASSERT_GT(r, 0);
    std::vector<std::string> l = linksAt(fresh);
    EXPECT_EQ(std::count(l.begin(), l.end(), "feature:1"), 1);
    EXPECT_EQ(l.size(), 2u);
    EXPECT_EQ(query("select navn from veg where mslink = " + std::to_string(r)), "Ny veg");
    EXPECT_EQ(genattr(r, "kvalitet1"), "82");
    EXPECT_NE(query("select hodeid from veg where mslink = " + std::to_string(r)), "<null>");
    // A second element shares the identical row (2001L shares).
    ElementID second = element(0, 20, -1);
    EXPECT_EQ(mslinkAt(second, "veg"), r);
    EXPECT_EQ(query("select count(*) from veg"), std::to_string(std::stol(rows) + 1));

    // An element that links the table already, and a rewrite, are left.
    value("navn", 0, "Annen");
    MSElement linked = line({0, 30, 0}, {10, 30, 0});
    char t[] = "veg";
    ASSERT_EQ(zeraData_store(&linked, t, nullptr, 0, 0, nullptr, 0, 0), 0);
    long own = links(linked).empty() ? 0 : std::stol(links(linked).back().substr(4));
    std::string before = query("select count(*) from veg");
    ElementID kept = id(mdlElement_add(&linked));
    EXPECT_EQ(mslinkAt(kept, "veg"), own);
    EXPECT_EQ(query("select count(*) from veg"), before);
    MSElement again{};
    ASSERT_EQ(mdlElement_read(&again, mdlModelRef_getActive(), posOf(plain)), 0);
    EXPECT_NE(mdlElement_rewrite(&again, nullptr, posOf(plain)), 0u);
    EXPECT_EQ(query("select count(*) from veg"), before);

    // Off: new elements get no rows.
    EXPECT_EQ(keyin("zera lagre zeradata"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(lbgd->collectOn, 0);
    ElementID after = element(0, 40, -1);
    EXPECT_EQ(mslinkAt(after, "veg"), 0);

    reopen();
    EXPECT_EQ(mslinkAt(fresh, "veg"), r);
    EXPECT_EQ(query("select navn from veg where mslink = " + std::to_string(r)), "Ny veg");
}

// --- search --------------------------------------------------------------------------------

TEST(Kriterier, MatchCriteria)
{
    struct {
        const char *value, *criteria;
        int want;
    } cases[] = {
        {"15", ">10&<20", 1}, {"25", ">10&<20", 0}, {"3", "3|5", 1},      {"5", "3|5", 1},
        {"4", "3|5", 0},      {"7", "<>0", 1},      {"0", "<>0", 0},      {"7", "!7", 0},
        {"ABC", ">A", 0},     {"ABC", "ABC", 1},    {"ABC", "=ABC", 1},   {"", "0", 1},
        {"x", "", 1},         {"12", "3|5&12", 0},  {"12", ">=10", 1},    {"10", ">=10", 0},
        {"1.5", ">0", 0},     {"-3", "<0", 0},      {"3", "<-5", 1},      {"0", "abc", 1},
        {"", "abc", 1},       {"99999999999999999999", ">5", 1}, {"a';b", "a';b", 1}, {"12", "|", 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(search_matchCriteria(c.value, c.criteria), c.want) << c.value << " " << c.criteria;
}

// Collection mode writes the map of the active design into mapid, also
// when the project keeps its map folder relative (as the sample project
// does) and the design was opened by its full path; a design that is no
// map of the project is said on the text window instead of a silent NULL.
TEST_P(Bruk, CollectionModeWritesTheMap)
{
    const std::string relative = std::filesystem::relative(dir_, std::filesystem::current_path()).string() + "/";
    run({"update ugmap set mdir = '" + relative + "' where mapid = 2"});
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    mdlSystem_defineCfgVar("ZERA_INNSAMLING", path_.c_str());
    ASSERT_EQ(keyin("zera lagre zeradata"), MDLHOST_KEYIN_OK);
    ASSERT_EQ(lbgd->collectOn, 1);
    rowsFromDefinitions();
    std::snprintf(lbgd->featureTable, sizeof lbgd->featureTable, "bygg");
    only({{"bygningsnummer", 0}});
    value("bygningsnummer", 0, "17");
    ASSERT_EQ(mdlMapFeature_setCurrent(features_[1]), 0);
    mdlhost_clearTextWindow();
    ElementID mapped = element(0, 0, -1);
    long r = mslinkAt(mapped, "bygg");
    ASSERT_GT(r, 0) << mdlhost_textWindow();
    EXPECT_EQ(query("select mapid from bygg where mslink = " + std::to_string(r)), "2");
    EXPECT_EQ(std::string(mdlhost_textWindow()).find("er ikke et kart"), std::string::npos) << mdlhost_textWindow();

    // Another design file: no map to write, and the user is told.
    mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE, nullptr);
    DPoint3d origo{0, 0, 0};
    ASSERT_EQ(mdlhost_dgnCreateFile((dir_ + "annen.dgn").c_str(), 0, 1000.0, "m", &origo), 0);
    ASSERT_EQ(mdlSystem_newDesignFile((dir_ + "annen.dgn").c_str()), 0);
    lbgd->collectOn = 0;
    ASSERT_EQ(keyin("zera lagre zeradata"), MDLHOST_KEYIN_OK);
    rowsFromDefinitions();
    std::snprintf(lbgd->featureTable, sizeof lbgd->featureTable, "bygg");
    only({{"bygningsnummer", 0}});
    value("bygningsnummer", 0, "18");
    ASSERT_EQ(mdlMapFeature_setCurrent(features_[1]), 0);
    ElementID unmapped = element(0, 0, -1);
    long u = mslinkAt(unmapped, "bygg");
    ASSERT_GT(u, 0);
    EXPECT_EQ(query("select mapid from bygg where mslink = " + std::to_string(u)), "<null>");
    EXPECT_NE(std::string(mdlhost_textWindow()).find("annen.dgn er ikke et kart i prosjektet"), std::string::npos)
        << mdlhost_textWindow();
    EXPECT_EQ(keyin("zera lagre zeradata"), MDLHOST_KEYIN_OK);
}

TEST_P(Bruk, SearchSelectsTheElementsThatMeetTheRows)
{
    int veg = features_[0];
    only({{"navn", 0}, {"kvalitet", 1}});
    struct {
        const char *navn, *kvalitet;
        double x;
        bool selected;
    } elements[] = {
        {"Storgata", "82", 0, true},
        {"Storgata", "70", 20, false},
        {"Lillegata", "90", 40, false},
        {"Storgata", "82", 500, false}, // outside the fence
    };
    std::vector<ElementID> pos;
    for (auto &e : elements) {
        value("navn", 0, e.navn);
        value("kvalitet", 1, e.kvalitet);
        pos.push_back(stored(e.x, 0, veg, "veg"));
    }
    ElementID bare = element(60, 0, -1);
    // The rows as criteria.
    value("navn", 0, "Storgata");
    value("kvalitet", 1, ">80");
    fence(-5, -5, 100, 5);

    // Only with the edit dialog on.
    EXPECT_EQ(keyin("zera sok"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
    lbgd->editOn = 1;
    // The show dialog's text gets none of the search's lines.
    showData_setReading(1);
    EXPECT_EQ(keyin("zera sok"), MDLHOST_KEYIN_OK);
    ASSERT_EQ(point(50, 50), 0) << mdlhost_textWindow();
    std::vector<ElementID> want;
    for (size_t i = 0; i < std::size(elements); ++i)
        if (elements[i].selected)
            want.push_back(pos[i]);
    EXPECT_EQ(selected(), want);
    EXPECT_TRUE(!lbgd->showText || !*lbgd->showText) << lbgd->showText;
    EXPECT_EQ(showData_reading(), 1);
    showData_setReading(0);
    // The dialog's definitions are its own again.
    EXPECT_STREQ(def("kvalitet", 1)->value, ">80");

    // Every row off: every element with links in the fence.
    mdlSelect_freeAll();
    only({});
    ASSERT_EQ(point(50, 50), 0);
    EXPECT_EQ(selected(), (std::vector<ElementID>{pos[0], pos[1], pos[2]}));
    (void)bare;

    // Without a fence: a beep.
    mdlState_startDefaultCommand();
    mdlFence_clear();
    int beeps = mdlhost_beepCount();
    EXPECT_EQ(keyin("zera sok"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_beepCount(), beeps + 1);
}

// Two elements of one row are evaluated once: the second takes the first's
// result even when the row has changed between them.
int changeSharedRow(int, MSElement *, DgnModelRefP, uint32_t pos, const DPoint3d *, int);
uint32_t changeAt = 0;
long sharedGenattr = 0;
int changeSharedRow(int, MSElement *, DgnModelRefP, uint32_t pos, const DPoint3d *, int)
{
    if (pos == changeAt) {
        DbKolonne *r = nullptr;
        int n = 0;
        if (LesRadForMslink(&r, &n, "genattr", sharedGenattr) == 0) {
            for (int i = 0; i < n; ++i)
                if (std::strcmp(r[i].navn, "kvalitet1") == 0)
                    SettKolonneVerdi(&r[i], "10");
            OppdaterRad("genattr", r, n);
            FrigiRad(r, n);
        }
    }
    return MDLLOCATE_ACCEPT;
}

TEST_P(Bruk, SearchRemembersSharedRows)
{
    int veg = features_[0];
    only({{"kvalitet", 1}});
    value("kvalitet", 1, "85");
    ElementID first = stored(0, 0, veg, "veg");
    long shared = mslinkAt(first, "veg");
    sharedGenattr = std::stol(query("select attribid from veg where mslink = " + std::to_string(shared)));
    // A second element linked to the same row.
    MSElement el{};
    ASSERT_EQ(mdlElement_read(&el, mdlModelRef_getActive(), first), 0);
    MSElement copy = line({20, 0, 0}, {30, 0, 0});
    ASSERT_EQ(mdlMap_attachElementFeature(&copy, veg, 0, mdlModelRef_getActive()), 0);
    char t[] = "veg";
    DbKolonne *r = nullptr;
    int n = 0;
    ASSERT_EQ(LesRadForMslink(&r, &n, "veg", shared), 0);
    ASSERT_EQ(LagreRadOgLink(&copy, t, r, n, 1), 0);
    FrigiRad(r, n);
    ElementID second = id(mdlElement_add(&copy));
    ASSERT_EQ(mslinkAt(second, "veg"), shared);

    value("kvalitet", 1, ">80");
    lbgd->editOn = 1;
    fence(-5, -5, 50, 5);
    EXPECT_EQ(keyin("zera sok"), MDLHOST_KEYIN_OK);
    changeAt = posOf(second);
    mdlLocate_setFunction(MDLLOCATE_FILTER, changeSharedRow);
    ASSERT_EQ(point(50, 50), 0);
    EXPECT_EQ(selected(), (std::vector<ElementID>{first, second}));
    EXPECT_EQ(genattr(shared, "kvalitet1"), "10");

    // A new search reads the row afresh.
    changeAt = 0;
    mdlSelect_freeAll();
    ASSERT_EQ(point(50, 50), 0);
    EXPECT_EQ(selected(), std::vector<ElementID>{});
    mdlLocate_setFunction(MDLLOCATE_FILTER, nullptr);
}

// Values that would change a statement, stored and then searched for:
// each criterion selects the one element that holds it, and the search
// writes nothing.
TEST_P(Bruk, HostileValuesSearched)
{
    int veg = features_[0];
    only({{"navn", 0}, {"kvalitet", 1}});
    value("kvalitet", 1, "82");
    std::vector<ElementID> stored_;
    double x = 0;
    for (const char *v : ggtesting::kHostile) {
        value("navn", 0, v);
        stored_.push_back(stored(x, 0, veg, "veg"));
        x += 20;
    }
    auto table = [](const char *name) {
        std::string out;
        if (mdlDB_openCursor((std::string("select * from ") + name + " order by mslink").c_str()) != 0)
            return std::string("<error>");
        MS_SQLDA r{};
        while (mdlDB_fetchRow(&r) == 0) {
            for (int c = 0; c < r.numColumns; ++c)
                out += std::string(c ? "|" : "") + (r.values[c] ? r.values[c] : "<null>");
            out += "\n";
        }
        mdlDB_closeCursor();
        return out;
    };
    const std::string hode = table("hode"), genattr = table("genattr"), vegRows = table("veg");
    ASSERT_NE(genattr, "<error>");
    ASSERT_NE(genattr, "");

    only({{"navn", 0}});
    lbgd->editOn = 1;
    fence(-5, -5, x + 5, 5);
    EXPECT_EQ(keyin("zera sok"), MDLHOST_KEYIN_OK);
    for (size_t i = 0; i < std::size(ggtesting::kHostile); ++i) {
        const char *v = ggtesting::kHostile[i];
        SCOPED_TRACE(v);
        value("navn", 0, v);
        mdlSelect_freeAll();
        ASSERT_EQ(point(50, 50), 0) << mdlhost_textWindow();
        EXPECT_EQ(selected(), std::vector<ElementID>{stored_[i]});
        EXPECT_STREQ(def("navn", 0)->value, v);
        EXPECT_EQ(table("hode"), hode);
        EXPECT_EQ(table("genattr"), genattr);
        EXPECT_EQ(table("veg"), vegRows);
    }
}

// The reload keyin the GIS build sends after an import.
TEST_P(Bruk, ReloadTablesByKeyin)
{
    run({"insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste, tekst) "
         "values ('bredde', 'VEGBREDDE', 0, 0, NULL)"});
    int before = zeraGGData->antallZeraGGRader;
    EXPECT_EQ(keyin("Zera LesDbTabeller"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(zeraGGData->antallZeraGGRader, before + 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, Bruk, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
