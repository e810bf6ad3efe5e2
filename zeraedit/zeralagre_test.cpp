// Storing the rows on an element, on SQLite and on PostgreSQL: the three
// rows with their computed ids, switched-off and empty rows, value-list
// texts to keys, coordinate templates, shared and updated rows, the new
// mslink shown once, the label, links removed by table, and values that
// would change a statement.
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "verdier_testing.h"
#include "zera_testing.h"
#include "zvlibelement.h"

namespace {

using zeratesting::ZeraTest;

const char *const kDefinitions = "1 VEG.mslink 0 - - 1\n"
                                 "1 navn 0 - Navn: 1\n"
                                 "1 vegtype 0 - - 0\n"
                                 "1 klasseid 0 - - 0\n"
                                 "1 kvalitet 1 - - 0\n"
                                 "1 HODE.kartid 0 - - 0\n"
                                 "1 koordx 0 %.2xkoord - 0\n";

class Lagre : public ZeraTest {
  protected:
    void prepare() override
    {
        // Rows 5 to 9 for stores into a given row; feature 2001L for the label.
        for (int m = 5; m <= 9; ++m)
            run({"insert into veg (mslink, navn, vegtypeid) values (" + std::to_string(m) + ", 'Gammel', 1)"});
        run({"insert into bygg (mslink, bygnr) values (1, 100)",
             "insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
             "newdup) values (1, '2001L', '2001L', 1, 'veg', 0, 'Veg', 4, 2, 0)",
             "insert into ugfeature (feature) values (1)"});
    }
    void SetUp() override
    {
        ZeraTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(read(kDefinitions), 0) << box();
        rowsFromDefinitions();
    }
    // Stores the rows on el into a new or given row of veg.
    int store(MSElement &el, DbKolonne *columns = nullptr, int count = 0, int share = 0, long mslink = 0,
              MSElementDescr **label = nullptr)
    {
        char table[] = "veg";
        int rc = zeraData_store(&el, table, columns, count, 0, label, share, mslink);
        EXPECT_STREQ(table, "VEG");
        return rc;
    }
    static std::string last(const char *column)
    {
        return query(std::string("select ") + column + " from veg where mslink = (select max(mslink) from veg)");
    }
    static std::string count(const char *table) { return query(std::string("select count(*) from ") + table); }
};

// A new row: every column from its row, hodeid, attribid and mapid found or
// inserted, the element linked, the mslink shown once and labelled.
TEST_P(Lagre, ANewRowWithItsHeadGeneralAttributesMapAndLabel)
{
    std::snprintf(row("navn").value, 256, "Storgata");
    std::snprintf(row("vegtype").value, 256, "Fylkesveg");
    std::snprintf(row("kvalitet", 1).value, 256, "82");
    std::snprintf(row("kartid").value, 256, "K1");
    MSElement el = line({1234.5, 6789.25, 0}, {1300, 6800, 0});
    MSElementDescr *label = nullptr;
    ASSERT_EQ(store(el, nullptr, 0, 0, 0, &label), 0) << mdlhost_textWindow();

    EXPECT_EQ(last("mslink"), "10");
    EXPECT_EQ(last("navn"), "Storgata");
    EXPECT_EQ(last("vegtypeid"), "2");
    EXPECT_EQ(last("koordx"), "1234.50");
    EXPECT_EQ(last("mapid"), "2");
    std::string hodeid = last("hodeid"), attribid = last("attribid");
    EXPECT_EQ(query("select kartid from hode where mslink = " + hodeid), "K1");
    EXPECT_EQ(query("select kvalitet1 from genattr where mslink = " + attribid), "82");
    EXPECT_EQ(links(el), (std::vector<std::string>{"veg:10"}));
    // Shown in its row, then cleared for the next element.
    EXPECT_STREQ(row("mslink").value, "");

    ASSERT_NE(label, nullptr);
    std::vector<std::string> lines;
    for (MSElementDescr *c = label->h.firstElem; c; c = c->h.next) {
        char text[256] = "";
        mdlText_extract(text, sizeof text, nullptr, nullptr, nullptr, nullptr, &c->el);
        lines.push_back(text);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Storgata", "10"}));
    DPoint3d origin{};
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    EXPECT_EQ(mdlTextNode_extract(&origin, nullptr, nullptr, &label->el), 0);
    mdlCurrTrans_end();
    EXPECT_NEAR(origin.x, 1234.5, 1e-6);
    EXPECT_NEAR(origin.y, 6789.25, 1e-6);
    mdlElmdscr_freeAll(&label);

    // No row in the label: no label.
    for (int r = 0; r < lbgd->rowCount; ++r)
        lbgd->rows[r].enabled = lbgd->defs[r].inLabel ? 0 : lbgd->rows[r].enabled;
    MSElement other = line({1, 1, 0}, {2, 2, 0});
    ASSERT_EQ(store(other, nullptr, 0, 0, 0, &label), 0);
    EXPECT_EQ(label, nullptr);
}

// Switched off or empty: what the column holds afterwards.
TEST_P(Lagre, SwitchedOffAndEmptyRows)
{
    struct {
        const char *name;
        bool given, enabled, nullForDisabled;
        const char *value, *want;
    } cases[] = {
        {"off, NULL asked, given row", true, false, true, "Ny", "<null>"},
        {"off, given row", true, false, false, "Ny", "Gammel"},
        {"off, empty start", false, false, false, "Ny", "<null>"},
        {"empty value, given row", true, true, false, "", "Gammel"},
        {"empty value off, NULL asked", true, false, true, "", "Gammel"},
        {"empty value, empty start", false, true, false, "", "<null>"},
        {"on, given row", true, true, false, "Ny", "Ny"},
    };
    long given = 5;
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        attrRow &r = row("navn");
        r.enabled = c.enabled;
        std::snprintf(r.value, sizeof r.value, "%s", c.value);
        lbgd->nullForDisabled = c.nullForDisabled;
        MSElement el = line({10, 10, 0}, {20, 20, 0});
        long stored = 0;
        if (c.given) {
            DbKolonne *columns = nullptr;
            int n = 0;
            ASSERT_EQ(LesRadForMslink(&columns, &n, "veg", given), 0);
            ASSERT_EQ(store(el, columns, n), 0) << mdlhost_textWindow();
            FrigiRad(columns, n);
            stored = given++;
        } else {
            ASSERT_EQ(store(el), 0) << mdlhost_textWindow();
            stored = std::stol(last("mslink"));
        }
        EXPECT_EQ(query("select navn from veg where mslink = " + std::to_string(stored)), c.want);
        EXPECT_EQ(links(el), (std::vector<std::string>{"veg:" + std::to_string(stored)}));
    }
}

// The texts of a value list are stored as their keys; a text the lookup
// table lacks, or a list row whose lookup table is not cached, sets nothing.
TEST_P(Lagre, ValueListTextsBecomeKeys)
{
    struct {
        const char *vegtype, *klasse, *wantType, *wantKlasse;
    } cases[] = {
        {"Riksveg", "", "1", "<null>"},
        {"Fylkesveg", "", "2", "<null>"},
        {"Kommunal", "", "<null>", "<null>"},
        {"2", "Hoved", "<null>", "<null>"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.vegtype);
        std::snprintf(row("vegtype").value, 256, "%s", c.vegtype);
        std::snprintf(row("klasseid").value, 256, "%s", c.klasse);
        MSElement el = line({10, 10, 0}, {20, 20, 0});
        ASSERT_EQ(store(el), 0);
        EXPECT_EQ(last("vegtypeid"), c.wantType);
        EXPECT_EQ(last("klasseid"), c.wantKlasse);
    }
}

TEST_P(Lagre, CoordinateTemplatesFollowEachElement)
{
    MSElement a = line({1234.5, 6789.25, 0}, {1300, 6800, 0});
    ASSERT_EQ(store(a), 0);
    EXPECT_EQ(last("koordx"), "1234.50");
    MSElement b = line({-17.25, 3, 0}, {0, 0, 0});
    ASSERT_EQ(store(b), 0);
    EXPECT_EQ(last("koordx"), "-17.25");
    // A template wider than the row's value is cut to it.
    std::snprintf(lbgd->defs[row("koordx").defIndex].defaultValue, 256, "%%-400xkoord");
    ASSERT_EQ(store(a), 0);
    EXPECT_EQ(std::strlen(row("koordx").value), 255u);
    EXPECT_EQ(last("koordx").size(), 255u);
    EXPECT_NE(last("koordx").find("1234.5"), std::string::npos);
}

// Identical HODE values share one HODE row; a changed one gets its own and
// leaves the first as it was.
TEST_P(Lagre, HeadRowsAreSharedByTheirValues)
{
    std::snprintf(row("kartid").value, 256, "K1");
    MSElement a = line({1, 1, 0}, {2, 2, 0}), b = line({3, 3, 0}, {4, 4, 0}), c = line({5, 5, 0}, {6, 6, 0});
    ASSERT_EQ(store(a), 0);
    std::string first = last("hodeid");
    ASSERT_EQ(store(b), 0);
    EXPECT_EQ(last("hodeid"), first);
    std::string rows = count("hode");
    std::snprintf(row("kartid").value, 256, "K2");
    ASSERT_EQ(store(c), 0);
    EXPECT_NE(last("hodeid"), first);
    EXPECT_EQ(std::stol(count("hode")), std::stol(rows) + 1);
    EXPECT_EQ(query("select kartid from hode where mslink = " + first), "K1");
}

// Shared rows: an identical row is linked, not inserted again.  Own rows:
// the element's row is updated in place.
TEST_P(Lagre, SharedRowsAndUpdatedRows)
{
    std::snprintf(row("navn").value, 256, "Delt");
    MSElement a = line({1, 1, 0}, {2, 2, 0}), b = line({1, 1, 0}, {2, 2, 0});
    ASSERT_EQ(store(a, nullptr, 0, 1), 0);
    std::string rows = count("veg");
    ASSERT_EQ(store(b, nullptr, 0, 1), 0);
    EXPECT_EQ(count("veg"), rows);
    EXPECT_EQ(links(a), links(b));
    // Nothing is shown for a shared row.
    EXPECT_STREQ(row("mslink").value, "");

    std::snprintf(row("navn").value, 256, "Oppdatert");
    MSElement c = line({1, 1, 0}, {2, 2, 0});
    ASSERT_EQ(store(c, nullptr, 0, 0, 7), 0);
    EXPECT_EQ(count("veg"), rows);
    EXPECT_EQ(query("select navn from veg where mslink = 7"), "Oppdatert");
    EXPECT_EQ(links(c), (std::vector<std::string>{"veg:7"}));
}

// Every value a user can type is stored as it stands, in the element's
// row and in its HODE row; no statement is changed by it.
TEST_P(Lagre, ValuesStayValues)
{
    for (const char *v : ggtesting::kHostile) {
        SCOPED_TRACE(v);
        std::snprintf(row("navn").value, 256, "%s", v);
        std::snprintf(row("kartid").value, 256, "%s", v);
        MSElement el = line({1, 1, 0}, {2, 2, 0});
        ASSERT_EQ(store(el), 0) << mdlhost_textWindow();
        EXPECT_EQ(last("navn"), v);
        EXPECT_EQ(query("select kartid from hode where mslink = " + last("hodeid")), v);
    }
    EXPECT_EQ(count("genattr"), "1");
    EXPECT_EQ(count("veg"), std::to_string(5 + std::size(ggtesting::kHostile)));
}

// No table or a name that is no plain name: nothing stored, nothing linked.
TEST_P(Lagre, UnknownOrOddTablesStoreNothing)
{
    std::snprintf(row("navn").value, 256, "X");
    for (const char *t : {"finnesikke", "veg; drop table hode", "veg\"", ""}) {
        SCOPED_TRACE(t);
        char table[64];
        std::snprintf(table, sizeof table, "%s", t);
        MSElement el = line({1, 1, 0}, {2, 2, 0});
        EXPECT_EQ(zeraData_store(&el, table, nullptr, 0, 0, nullptr, 0, 0), ZERA_FEIL);
        EXPECT_TRUE(links(el).empty());
    }
    EXPECT_EQ(count("veg"), "5");
    EXPECT_EQ(count("hode"), "0");
}

// A row that cannot be written is no success: the element stays unlinked
// and nothing is shown or labelled for it.
TEST_P(Lagre, AFailedWriteIsReported)
{
    std::snprintf(row("navn").value, 256, "Borte");
    MSElement el = line({1, 1, 0}, {2, 2, 0});
    MSElementDescr *label = nullptr;
    EXPECT_EQ(store(el, nullptr, 0, 0, 999, &label), ZERA_FEIL);
    EXPECT_TRUE(links(el).empty());
    EXPECT_EQ(label, nullptr);
    EXPECT_EQ(count("veg"), "5");
}

TEST_P(Lagre, LabelPointByElementType)
{
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    DPoint3d at{50.5, 60.25, 0};
    ASSERT_EQ(zvlibElement_createText(&at, "abc", 1.0, nullptr, 1, nullptr), 0);
    MSElement text = *zvlibElement_getElementBuffer();
    MSElement l = line({7, 8, 0}, {9, 10, 0});
    DPoint3d p{};
    EXPECT_EQ(zeraData_labelPoint(&text, &p), 0);
    EXPECT_NEAR(p.x, 50.5, 1e-6);
    EXPECT_NEAR(p.y, 60.25, 1e-6);
    EXPECT_EQ(zeraData_labelPoint(&l, &p), 0);
    EXPECT_NEAR(p.x, 7, 1e-6);
    EXPECT_NEAR(p.y, 8, 1e-6);
    mdlCurrTrans_end();
}

// The links of one table go, whatever case the name comes in; the others stay.
TEST_P(Lagre, LinksOfOneTableAreRemoved)
{
    MSElement el = line({1, 1, 0}, {2, 2, 0});
    ASSERT_EQ(store(el), 0);
    DbKolonne *bygg = nullptr;
    int n = 0;
    ASSERT_EQ(LesRadForMslink(&bygg, &n, "bygg", 1), 0);
    ASSERT_EQ(LagreRadOgLink(&el, "bygg", bygg, n, 1), 0);
    FrigiRad(bygg, n);
    ASSERT_EQ(links(el).size(), 2u);
    EXPECT_EQ(zeraData_removeTableLinks(&el, "VEG"), 0);
    EXPECT_EQ(links(el), (std::vector<std::string>{"bygg:1"}));
    EXPECT_EQ(zeraData_removeTableLinks(&el, "veg"), 0);
    EXPECT_EQ(links(el), (std::vector<std::string>{"bygg:1"}));
}

// The label goes into the design without the current feature, which is
// put back afterwards.
TEST_P(Lagre, TheLabelTakesNoFeature)
{
    std::snprintf(row("navn").value, 256, "Etikett");
    MSElement el = line({1, 1, 0}, {2, 2, 0});
    MSElementDescr *label = nullptr;
    ASSERT_EQ(store(el, nullptr, 0, 0, 0, &label), 0);
    ASSERT_NE(label, nullptr);
    GeoControlBlock *fcb = mdlhost_gisControlBlock();
    ASSERT_NE(fcb, nullptr);
    fcb->currentFeature = 0;
    zeraData_addLabel(&label);
    EXPECT_EQ(label, nullptr);
    EXPECT_EQ(fcb->currentFeature, 0);
    fcb->currentFeature = -1;
    int nodes = 0;
    DgnModelRefP model = mdlModelRef_getActive();
    for (uint32_t pos = 1; pos < mdlModelRef_getEof(model);) {
        MSElementDescr *d = nullptr;
        uint32_t next = pos + 1;
        if (mdlElmdscr_read(&d, pos, model, 0, &next) != 0 && d) {
            if (mdlElement_getType(&d->el) == 7) {
                ++nodes;
                long *m = nullptr;
                int features = 0;
                mdlMap_allElementFeatures(&d->el, &m, &features);
                EXPECT_EQ(features, 0);
                dlmSystem_mdlFree(m);
            }
            mdlElmdscr_freeAll(&d);
        }
        pos = next > pos ? next : pos + 1;
    }
    EXPECT_EQ(nodes, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, Lagre, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
