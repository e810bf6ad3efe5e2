// The end-point check on SQLite and on PostgreSQL: small line networks
// with the classes they get in kp1 and kp2, the rest of the row kept,
// the classes after a reopen, ends outside the fence, the grid against
// every pair, and the view hook's squares and markers.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/mdlstate.h"
#include "gis/mdltopo.h"
#include "zera_testing.h"

namespace {

using zeratesting::ZeraTest;

class Kp : public ZeraTest {
  protected:
    void prepare() override
    {
        run({"insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
             "newdup) values (1, '2001L', 'Veg', 1, 'veg', 0, 'Veg', 4, 2, 0)",
             "insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
             "newdup) values (2, '9999P', 'Markering', 1, 'veg', 0, 'Veg', 4, 2, 0)",
             // 2001L keeps its own rows (linkage mode 1), 2003L shares identical ones.
             "insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
             "newdup) values (3, '2003L', 'Delt veg', 1, 'veg', 0, 'Veg', 4, 2, 1)",
             "insert into ugfeature (feature) values (1)", "insert into ugfeature (feature) values (2)",
             "insert into ugfeature (feature) values (3)"});
    }
    void SetUp() override
    {
        ZeraTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(zera_publishDialogHooks(), 0);
        ASSERT_EQ(zera_publishData(), 0);
        lbgd->checkConnected = lbgd->checkOnLine = lbgd->markUnresolved = 1;
        for (int i = 0; i < 3; ++i)
            lbgd->symbolClass[i] = {1, i + 1, 0.5};
        mdlhost_viewsReset();
        mdlFence_clear();
    }
    void TearDown() override
    {
        mdlSystem_setFunction(MDLHOST_HOOK_VIEWUPDATE, nullptr);
        mdlParams_setLock(LOCK_FENCE_OVERLAP, 0);
        mdlFence_clear();
        mdlhost_viewsReset();
        mdlState_startDefaultCommand();
        ZeraTest::TearDown();
    }

    // A line of feature code_ (master units) linked to a new veg row with
    // fixed head, attribute and map ids and the given classes.
    uint32_t add(int type, std::vector<DPoint3d> pts, const char *kp1 = "NULL", const char *kp2 = "NULL",
                 const char *navn = nullptr)
    {
        long m = std::max(++row_, std::stol(query("select coalesce(max(mslink), 0) + 1 from veg")));
        row_ = m;
        run({"insert into veg (mslink, hodeid, attribid, mapid, navn, kp1, kp2) values (" + std::to_string(m) +
             ", 11, 12, 2, '" + (navn ? navn : "L" + std::to_string(m)) + "', " + kp1 + ", " + kp2 + ")"});
        MSElementDescr *dscr = nullptr;
        MSElement el{};
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        int n = int(pts.size());
        int rc = type == LINE_ELM          ? mdlLine_create(&el, nullptr, pts.data())
                 : type == LINE_STRING_ELM ? mdlLineString_create(&el, nullptr, pts.data(), n)
                 : type == SHAPE_ELM       ? mdlShape_create(&el, nullptr, pts.data(), n, 0)
                 : type == CURVE_ELM       ? mdlCurve_create(&el, nullptr, pts.data(), n)
                                           : mdlComplexChain_createHeader(&el, 0, 0);
        EXPECT_EQ(rc, 0);
        if (type == CMPLX_STRING_ELM) {
            EXPECT_EQ(mdlElmdscr_new(&dscr, nullptr, &el), 0);
            for (int i = 0; i + 1 < n; ++i) {
                MSElement part{};
                EXPECT_EQ(mdlLine_create(&part, nullptr, &pts[size_t(i)]), 0);
                EXPECT_EQ(mdlElmdscr_appendElement(dscr, &part), 0);
            }
        }
        mdlCurrTrans_end();
        MSElement &top = dscr ? dscr->el : el;
        int feature = -1;
        std::u16string code(code_, code_ + std::strlen(code_));
        EXPECT_EQ(mdlMapFeature_indexFromCode(code.c_str(), &feature), 0);
        EXPECT_EQ(mdlMap_attachElementFeature(&top, feature, 0, mdlModelRef_getActive()), 0);
        DatabaseLink link{};
        EXPECT_EQ(mdlDB_buildLink(&link, geoProject_getFeatureLinkageType(geoProject_getActive()), nullptr, "veg", m), 0);
        uint16_t words[MDLDB_LINK_WORDS];
        int bytes = 0;
        EXPECT_EQ(mdlDB_encodeLink(words, &bytes, &link), 0);
        EXPECT_EQ(mdlElement_appendAttributes(&top, bytes / 2, words), 0);
        uint32_t pos = dscr ? mdlElmdscr_add(dscr) : mdlElement_add(&el);
        mdlElmdscr_freeAll(&dscr);
        EXPECT_NE(pos, 0u);
        return pos;
    }
    // The veg row the element links to now.
    static long rowOf(uint32_t pos)
    {
        MSElement el{};
        if (mdlElement_read(&el, mdlModelRef_getActive(), pos) != 0)
            return -1;
        for (const std::string &l : links(el))
            if (l.rfind("veg:", 0) == 0)
                return std::stol(l.substr(4));
        return -1;
    }
    static std::string value(uint32_t pos, const char *column)
    {
        return query(std::string("select ") + column + " from veg where mslink = " + std::to_string(rowOf(pos)));
    }
    static std::string kp(uint32_t pos) { return value(pos, "kp1") + "," + value(pos, "kp2"); }
    // The check over a fence of these points (master units), answered OK.
    static void check(std::vector<DPoint3d> fence, bool readRows = true)
    {
        if (readRows)
            recache();
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        ASSERT_EQ(mdlFence_fromPoints(fence.data(), int(fence.size()), 0), 0);
        mdlCurrTrans_end();
        ASSERT_EQ(mdlhost_scriptModal(ZERA_DIALOG_ENDEPUNKT, "ok"), 0);
        zeraCmd_checkEndPoints(nullptr);
        ASSERT_EQ(mdlhost_lastModalAction(), 3) << mdlhost_textWindow();
    }
    // The rows the test put in with SQL, cached as at a connect.
    static void recache()
    {
        FrigiTabellBuffer();
        BufreAlleTabeller();
    }
    static std::vector<DPoint3d> box(double x0, double y0, double x1, double y1)
    {
        return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    }
    // Every element's position in the active model.
    static std::vector<uint32_t> positions()
    {
        std::vector<uint32_t> out, batch(1000);
        int n = 0, rc = 0;
        EXPECT_EQ(mdlScan_initialize(MDLHOST_NO_MODEL, nullptr), 0);
        do {
            rc = mdlScan_file(batch.data(), int(batch.size()), &n);
            out.insert(out.end(), batch.begin(), batch.begin() + std::max(n, 0));
        } while (rc == 0);
        EXPECT_EQ(rc, MDLSCAN_END);
        return out;
    }
    long row_ = 100;
    const char *code_ = "2001L";
};

struct Line {
    int type;
    std::vector<DPoint3d> pts;
    const char *want; // kp1,kp2 afterwards
};
struct Network {
    const char *name;
    int markUnresolved;
    std::vector<Line> lines;
};

// Each network on its own under a fence around it (lock 0x1FF off: only
// whole lines).
TEST_P(Kp, NetworksGetTheirClasses)
{
    const int L = LINE_ELM, S = LINE_STRING_ELM, C = CURVE_ELM, X = CMPLX_STRING_ELM;
    const Network networks[] = {
        {"ends meeting", 1, {{L, {{0, 0, 0}, {100, 0, 0}}, "999,1"}, {L, {{100, 0, 0}, {100, 50, 0}}, "1,999"}}},
        {"ends meeting, unresolved 0", 0, {{L, {{0, 0, 0}, {100, 0, 0}}, "0,1"}, {L, {{100, 0, 0}, {100, 50, 0}}, "1,0"}}},
        {"closed line string", 1, {{S, {{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 0, 0}}, "1,1"}}},
        {"a closed shape", 1, {{SHAPE_ELM, {{0, 0, 0}, {50, 0, 0}, {50, 50, 0}}, "1,1"}}},
        {"T junction", 1, {{L, {{0, 0, 0}, {100, 0, 0}}, "999,999"}, {L, {{50, -20, 0}, {50, 0, 0}}, "999,900"}}},
        {"end on a line string's inner segment", 1,
         {{S, {{0, 0, 0}, {40, 0, 0}, {80, 10, 0}}, "999,999"}, {L, {{60, 30, 0}, {60, 5, 0}}, "999,900"}}},
        {"beyond the segment's end", 1, {{L, {{0, 0, 0}, {100, 0, 0}}, "999,999"}, {L, {{150, -20, 0}, {150, 0, 0}}, "999,999"}}},
        {"off the line", 1, {{L, {{0, 0, 0}, {100, 0, 0}}, "999,999"}, {L, {{50, -20, 0}, {50, 5, 0}}, "999,999"}}},
        {"an end that meets stays 1 on a segment", 1,
         {{L, {{0, 0, 0}, {100, 0, 0}}, "999,999"},
          {L, {{50, -20, 0}, {50, 0, 0}}, "999,1"},
          {L, {{50, 0, 0}, {50, 30, 0}}, "1,999"}}},
        {"dangle", 1, {{L, {{0, 0, 0}, {30, 40, 0}}, "999,999"}}},
        {"within one resolution unit, and just beyond", 1,
         {{L, {{0, 0, 0}, {10, 0, 0}}, "999,1"}, {L, {{10.0005, 0, 0}, {20, 0, 0}}, "1,999"},
          {L, {{0, 50, 0}, {10, 50, 0}}, "999,999"}, {L, {{10.002, 50, 0}, {20, 50, 0}}, "999,999"}}},
        {"a curve's ends, not its vertices", 1,
         {{C, {{0, 0, 0}, {30, 20, 0}, {60, 0, 0}}, "1,999"}, {L, {{0, 0, 0}, {-20, 0, 0}}, "1,999"},
          {L, {{30, 40, 0}, {30, 20, 0}}, "999,999"}}},
        {"a complex chain", 1,
         {{X, {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}, "999,1"}, {L, {{100, 0, 0}, {100, 30, 0}}, "1,999"},
          {L, {{75, 20, 0}, {75, 0, 0}}, "999,900"}}},
    };
    int k = 0;
    for (const Network &n : networks) {
        SCOPED_TRACE(n.name);
        lbgd->markUnresolved = n.markUnresolved;
        const double ox = 1000.0 * ++k; // each network far from the others
        std::vector<uint32_t> pos;
        for (const Line &l : n.lines) {
            std::vector<DPoint3d> p = l.pts;
            for (DPoint3d &q : p)
                q.x += ox;
            pos.push_back(add(l.type, p));
        }
        check(box(ox - 100, -100, ox + 300, 200));
        for (size_t i = 0; i < pos.size(); ++i)
            EXPECT_EQ(kp(pos[i]), n.lines[i].want) << "line " << i;
    }
}

// The row of a feature that shares rows is stored again with only its
// classes changed: the new row holds the old head, attribute and map ids
// and the other values, the database and the cache agree, a second check
// changes nothing, and the classes are there after a reopen.
TEST_P(Kp, TheRowKeepsEverythingButItsClassesAndIsThereAfterAReopen)
{
    code_ = "2003L";
    uint32_t a = add(LINE_ELM, {{0, 0, 0}, {100, 0, 0}});
    uint32_t b = add(LINE_ELM, {{100, 0, 0}, {100, 50, 0}}, "1", "999");
    long oldA = rowOf(a);
    check(box(-10, -10, 110, 60));
    EXPECT_EQ(std::string(mdlhost_messageField(0)), "1 elementer fikk nye endepunktklasser.") << mdlhost_textWindow();
    EXPECT_EQ(rowOf(b), 102) << "b held its classes already: not stored again";
    long newA = rowOf(a);
    ASSERT_NE(newA, oldA);
    for (const char *c : {"hodeid", "attribid", "mapid", "navn"})
        EXPECT_EQ(value(a, c), query(std::string("select ") + c + " from veg where mslink = " + std::to_string(oldA))) << c;
    EXPECT_EQ(value(a, "hodeid"), "11");
    EXPECT_EQ(value(a, "attribid"), "12");
    EXPECT_EQ(value(a, "mapid"), "2");
    EXPECT_EQ(kp(a), "999,1");
    DbKolonne *row = nullptr;
    int count = 0;
    ASSERT_EQ(LesRadForMslink(&row, &count, "veg", newA), 0);
    for (int i = 1; i < count; ++i) {
        char text[DB_VERDI_TEKST] = "";
        if (row[i].harVerdi)
            VerdiTilTekst(text, &row[i].verdi, row[i].type);
        std::string db = value(a, row[i].navn);
        EXPECT_EQ(row[i].harVerdi ? text : "<null>", db) << row[i].navn;
    }
    FrigiRad(row, count);
    // The feature link stays first.
    MSElement el{};
    ASSERT_EQ(mdlElement_read(&el, mdlModelRef_getActive(), a), 0);
    EXPECT_EQ(links(el), (std::vector<std::string>{"feature:3", "veg:" + std::to_string(newA)}));

    check(box(-10, -10, 110, 60));
    EXPECT_EQ(std::string(mdlhost_messageField(0)), "0 elementer fikk nye endepunktklasser.");
    EXPECT_EQ(rowOf(a), newA);

    frigiGGModul();
    mdlhost_closeDesignFile();
    ASSERT_EQ(mdlSystem_newDesignFile((dir_ + "design.dgn").c_str()), 0);
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    ASSERT_EQ(KobleTilGeoGraphics(), 0);
    EXPECT_EQ(kp(a), "999,1");
    EXPECT_EQ(kp(b), "1,999");
    EXPECT_EQ(value(a, "hodeid"), "11");
}

// Roads of one feature that keeps its own rows (linkage mode 1), all
// holding the same values as imported roads do: the check through its
// keyin updates each road's own row, so no two roads end on one row and
// no row is left without its road; an edit of one road afterwards changes
// that road only.  A row that two such roads link already (as the check
// once left them) is not updated under the other one: the saved road gets
// a row of its own.
TEST_P(Kp, RoadsThatKeepTheirOwnRowsKeepThemThroughTheCheckAndAnEdit)
{
    ASSERT_NE(mdlParse_loadCommandTable(nullptr), nullptr);
    ASSERT_EQ(mdlSystem_registerCommandNumbers(zera_commandNumbers()), 0);
    std::vector<uint32_t> roads;
    std::vector<long> rows;
    for (int i = 0; i < 20; ++i) {
        roads.push_back(add(LINE_ELM, {{i * 100.0, 0, 0}, {i * 100.0 + 100, 0, 0}}, "NULL", "NULL", "Storgata"));
        rows.push_back(rowOf(roads.back()));
    }
    recache();
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    std::vector<DPoint3d> fence = box(-50, -50, 2050, 50);
    ASSERT_EQ(mdlFence_fromPoints(fence.data(), int(fence.size()), 0), 0);
    mdlCurrTrans_end();
    for (const char *k : {"answer modal 105 ok", "zera sjekk endepunkter"})
        ASSERT_EQ(mdlhost_keyin(k), MDLHOST_KEYIN_OK) << k << "\n" << mdlhost_textWindow();
    EXPECT_EQ(std::string(mdlhost_messageField(0)), "20 elementer fikk nye endepunktklasser.");
    EXPECT_EQ(query("select count(*) from veg"), "20");
    EXPECT_EQ(query("select count(distinct navn) from veg"), "1");
    for (size_t i = 0; i < roads.size(); ++i) {
        EXPECT_EQ(rowOf(roads[i]), rows[i]) << "road " << i;
        EXPECT_EQ(kp(roads[i]), i == 0 ? "999,1" : i + 1 == roads.size() ? "1,999" : "1,1") << "road " << i;
    }

    // One road edited by keyin: only its row changes.
    mdlhost_clearTextWindow();
    for (const char *k : {"zera endre zeradata", "zera rediger element", "point 550,0", "zera sett kp1 0 5",
                          "zera lagre element"})
        ASSERT_EQ(mdlhost_keyin(k), MDLHOST_KEYIN_OK) << k << "\n" << mdlhost_textWindow();
    for (size_t i = 0; i < roads.size(); ++i) {
        EXPECT_EQ(rowOf(roads[i]), rows[i]) << "road " << i;
        EXPECT_EQ(value(roads[i], "kp1"), i == 5 ? "5" : i == 0 ? "999" : "1") << "road " << i;
    }
    EXPECT_EQ(query("select count(*) from veg"), "20");

    // Two roads on one row: the one saved gets a row of its own, the
    // other keeps the row as it was.
    uint32_t shared = add(LINE_ELM, {{0, 500, 0}, {100, 500, 0}}, "3", "4");
    const long sharedRow = rowOf(shared);
    uint32_t other = add(LINE_ELM, {{0, 600, 0}, {100, 600, 0}});
    run({"delete from veg where mslink = " + std::to_string(rowOf(other))});
    {
        // The other road links the first one's row.
        MSElementDescr *dscr = nullptr;
        ASSERT_NE(mdlElmdscr_read(&dscr, other, mdlModelRef_getActive(), 0, nullptr), 0u);
        MSElement copy = dscr->el;
        ASSERT_EQ(zeraData_removeTableLinks(&copy, "veg"), 0);
        DatabaseLink link{};
        ASSERT_EQ(mdlDB_buildLink(&link, geoProject_getFeatureLinkageType(geoProject_getActive()), nullptr, "veg",
                                  sharedRow),
                  0);
        uint16_t words[MDLDB_LINK_WORDS];
        int bytes = 0;
        ASSERT_EQ(mdlDB_encodeLink(words, &bytes, &link), 0);
        ASSERT_EQ(mdlElement_appendAttributes(&copy, bytes / 2, words), 0);
        ASSERT_EQ(mdlElmdscr_replaceElement(&dscr, &copy), 0);
        ASSERT_NE(mdlElmdscr_rewrite(dscr, nullptr, other), 0u);
        mdlElmdscr_freeAll(&dscr);
    }
    recache();
    ASSERT_EQ(rowOf(other), sharedRow);
    for (const char *k : {"zera rediger element", "point 50,500", "zera sett kp2 0 7", "zera lagre element"})
        ASSERT_EQ(mdlhost_keyin(k), MDLHOST_KEYIN_OK) << k << "\n" << mdlhost_textWindow();
    EXPECT_EQ(rowOf(other), sharedRow);
    EXPECT_EQ(kp(other), "3,4");
    EXPECT_NE(rowOf(shared), sharedRow);
    EXPECT_EQ(kp(shared), "3,7");
    EXPECT_NE(std::string(mdlhost_textWindow()).find("lenkes av flere elementer"), std::string::npos)
        << mdlhost_textWindow();
    mdlhost_keyin("zera endre zeradata");
}

// A row the database refuses, at once or at the commit, leaves no line
// linked to a row that is not there: at once only that line keeps its old
// row; at the commit every line of the transaction does, the rows read
// into memory agree with the database, and the next check writes them all.
TEST_P(Kp, ARefusedRowLeavesNoLineLinkedToARowThatIsNotThere)
{
    code_ = "2003L"; // the rows are inserted
    const bool pg = std::string(GetParam()) == "postgresql";
    struct Case {
        const char *name;
        bool atCommit;
    };
    for (const Case c : {Case{"at once", false}, Case{"at the commit", true}}) {
        SCOPED_TRACE(c.name);
        const double ox = c.atCommit ? 5000 : 0;
        uint32_t a = add(LINE_ELM, {{ox, 0, 0}, {ox + 100, 0, 0}});
        uint32_t b = add(LINE_ELM, {{ox + 100, 0, 0}, {ox + 100, 50, 0}});
        uint32_t d = add(LINE_ELM, {{ox + 500, 500, 0}, {ox + 530, 540, 0}});
        const long rowA = rowOf(a), rowB = rowOf(b), rowD = rowOf(d);
        const std::string refused = "'L" + std::to_string(rowB) + "'";
        if (c.atCommit) {
            // A deferred reference to no row: the commit is refused.
            run({"create table kp_forelder (id integer primary key)",
                 "create table kp_vakt (ref integer references kp_forelder (id) deferrable initially deferred)"});
            if (pg)
                run({"create function kp_nei() returns trigger language plpgsql as "
                     "$$ begin insert into kp_vakt values (1); return new; end $$",
                     "create trigger kp_nei after insert on veg for each row when (new.navn = " + refused +
                         ") execute function kp_nei()"});
            else
                run({"pragma foreign_keys = on", "create trigger kp_nei after insert on veg when new.navn = " + refused +
                                                     " begin insert into kp_vakt values (1); end"});
        } else if (pg) {
            run({"create function kp_nei() returns trigger language plpgsql as "
                 "$$ begin raise exception 'nekter'; end $$",
                 "create trigger kp_nei before insert on veg for each row when (new.navn = " + refused +
                     ") execute function kp_nei()"});
        } else {
            run({"create trigger kp_nei before insert on veg when new.navn = " + refused +
                 " begin select raise(abort, 'nekter'); end"});
        }
        const std::string rowsBefore = query("select count(*) from veg");
        mdlhost_clearTextWindow();
        check(box(ox - 100, -100, ox + 600, 600));
        EXPECT_EQ(rowOf(b), rowB);
        EXPECT_EQ(kp(b), "<null>,<null>");
        if (c.atCommit) {
            EXPECT_EQ(rowOf(a), rowA);
            EXPECT_EQ(rowOf(d), rowD);
            EXPECT_EQ(kp(a), "<null>,<null>");
            EXPECT_EQ(kp(d), "<null>,<null>");
            EXPECT_EQ(query("select count(*) from veg"), rowsBefore);
            EXPECT_NE(std::string(mdlhost_textWindow()).find("ble ikke lagret"), std::string::npos)
                << mdlhost_textWindow();
        } else {
            EXPECT_EQ(kp(a), "999,1");
            EXPECT_EQ(kp(d), "999,999");
        }
        // The rows in memory say what the database says.
        for (uint32_t pos : {a, b, d}) {
            MSElement el{};
            ASSERT_EQ(mdlElement_read(&el, mdlModelRef_getActive(), pos), 0);
            long kp1 = -1, kp2 = -1;
            ASSERT_EQ(endPoints_readClasses(&el, &kp1, &kp2), 0);
            const std::string db = kp(pos);
            EXPECT_EQ(std::to_string(kp1) + "," + std::to_string(kp2), db == "<null>,<null>" ? "0,0" : db);
        }
        run({pg ? "drop trigger kp_nei on veg" : "drop trigger kp_nei"});
        if (pg)
            run({"drop function kp_nei()"});
        if (c.atCommit)
            run({"drop table kp_vakt", "drop table kp_forelder"});
        check(box(ox - 100, -100, ox + 600, 600), false);
        EXPECT_EQ(kp(a), "999,1");
        EXPECT_EQ(kp(b), "1,999");
        EXPECT_EQ(kp(d), "999,999");
    }
}

// The check killed in its second batch of lines (through its keyin, whose
// design-file command wraps it): the first batch's lines link the rows
// that were committed for them, and no row is left that no line links.
// (SQLite only: the killed process shares the parent's server connection
// otherwise.)
TEST_P(Kp, KilledMidCheckLeavesNoRowWithoutItsLine)
{
    if (std::string(GetParam()) != "sqlite")
        GTEST_SKIP() << "the child shares the parent's server connection";
    code_ = "2003L"; // shared rows: the check inserts new ones
    ASSERT_NE(mdlParse_loadCommandTable(nullptr), nullptr);
    ASSERT_EQ(mdlSystem_registerCommandNumbers(zera_commandNumbers()), 0);
    std::vector<uint32_t> lines;
    // One transaction each for the rows and the lines, as an import makes them.
    run({"begin"});
    mdlhost_dgnBeginCommand();
    for (int i = 0; i < 1100; ++i)
        lines.push_back(add(LINE_ELM, {{i * 10.0, 0, 0}, {i * 10.0 + 10, 0, 0}}));
    ASSERT_EQ(mdlhost_dgnEndCommand(1), 0);
    run({"commit"});
    const long before = std::stol(query("select max(mslink) from veg"));
    recache();
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    std::vector<DPoint3d> fence = box(-5, -5, 11005, 5);
    ASSERT_EQ(mdlFence_fromPoints(fence.data(), int(fence.size()), 0), 0);
    mdlCurrTrans_end();
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed at the 1050th rewrite: in the second batch.
        static int rewrites = 0;
        mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE,
                              reinterpret_cast<MdlFunctionP>(+[](int action, DgnModelRefP, MSElementDescr *, MSElementDescr **) {
                                  if (action == ELEMENTTOFILE_REWRITE && ++rewrites == 1050)
                                      raise(SIGKILL);
                                  return ELEMENTTOFILE_WRITE;
                              }));
        mdlhost_keyin("answer modal 105 ok");
        mdlhost_keyin("zera sjekk endepunkter");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the check ended before the kill";

    // What is on disk, read afresh.
    frigiGGModul();
    mdlhost_closeDesignFile();
    mdlMapProject_close();
    mdlhost_dbClose();
    ASSERT_EQ(mdlSystem_newDesignFile((dir_ + "design.dgn").c_str()), 0);
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    ASSERT_EQ(KobleTilGeoGraphics(), 0);
    std::set<long> linked;
    int classified = 0;
    for (uint32_t pos : positions()) {
        long r = rowOf(pos);
        if (r > 0)
            linked.insert(r);
    }
    for (size_t i = 0; i < 1000; ++i)
        classified += kp(lines[i]) != "<null>,<null>";
    EXPECT_EQ(classified, 1000) << "the first batch is there whole";
    EXPECT_EQ(kp(lines[1080]), "<null>,<null>") << "the batch the kill met is not";
    std::vector<long> orphans;
    // The rows the check made (those it replaced are left, as rows of a
    // feature that shares rows are).
    if (mdlDB_openCursor(("select mslink from veg where mslink > " + std::to_string(before) + " order by mslink").c_str()) == 0) {
        MS_SQLDA r{};
        while (mdlDB_fetchRow(&r) == 0)
            if (!linked.count(std::stol(r.values[0])))
                orphans.push_back(std::stol(r.values[0]));
        mdlDB_closeCursor();
    }
    EXPECT_TRUE(orphans.empty()) << orphans.size() << " new rows no line links, the first " << orphans.front();
}

// A design-file write that fails rolls back the rewrites of its batch: the
// rows stored for them stay unlinked, every line still links its old row,
// and the count says so.
TEST_P(Kp, AFailedRewriteLeavesTheLinesOnTheirOldRows)
{
    code_ = "2003L"; // the rows are inserted
    uint32_t a = add(LINE_ELM, {{0, 0, 0}, {100, 0, 0}});
    uint32_t b = add(LINE_ELM, {{100, 0, 0}, {100, 50, 0}});
    const long rowA = rowOf(a), rowB = rowOf(b);
    mdlhost_clearTextWindow();
    mdlhost_dgnFailWrites(DGNERR_DISKFULL, 1);
    check(box(-100, -100, 200, 200));
    mdlhost_dgnFailWrites(0, 0);
    EXPECT_EQ(rowOf(a), rowA);
    EXPECT_EQ(rowOf(b), rowB);
    EXPECT_EQ(kp(a), "<null>,<null>");
    EXPECT_EQ(kp(b), "<null>,<null>");
    EXPECT_NE(std::string(mdlhost_textWindow()).find("ble ikke skrevet om"), std::string::npos) << mdlhost_textWindow();

    check(box(-100, -100, 200, 200));
    EXPECT_EQ(kp(a), "999,1");
    EXPECT_EQ(kp(b), "1,999");
}

// A line crossing the fence: without lock 0x1FF it is not checked; with
// it, the inside end is written and the outside end keeps its value.
TEST_P(Kp, EndsOutsideTheFence)
{
    uint32_t crossing = add(LINE_ELM, {{20, 20, 0}, {120, 20, 0}}, "NULL", "5");
    uint32_t inside = add(LINE_ELM, {{10, 10, 0}, {20, 20, 0}});
    check(box(0, 0, 60, 60));
    EXPECT_EQ(kp(crossing), "<null>,5");
    EXPECT_EQ(kp(inside), "999,999");

    mdlParams_setLock(LOCK_FENCE_OVERLAP, 1);
    check(box(0, 0, 60, 60));
    EXPECT_EQ(kp(crossing), "1,5");
    EXPECT_EQ(kp(inside), "999,1");
}

// Without a fence the check makes one from view 0 and clears it again;
// Cancel in the dialog does nothing.
TEST_P(Kp, WithoutAFenceViewZeroAndCancel)
{
    uint32_t a = add(LINE_ELM, {{10, 10, 0}, {20, 10, 0}});
    recache();
    ASSERT_EQ(mdlhost_scriptModal(ZERA_DIALOG_ENDEPUNKT, "cancel"), 0);
    zeraCmd_checkEndPoints(nullptr);
    EXPECT_EQ(kp(a), "<null>,<null>");
    ASSERT_EQ(mdlhost_scriptModal(ZERA_DIALOG_ENDEPUNKT, "ok"), 0);
    zeraCmd_checkEndPoints(nullptr);
    EXPECT_EQ(kp(a), "999,999");
    EXPECT_FALSE(mdlFence_isDefined());
}

// A vertex at (0, 0) of a line closes the vertex list there: the segments
// on either side of it do not count (kept as the tool always did), while
// the same network moved by 10 does.
TEST_P(Kp, AVertexAtTheOriginBreaksTheLine)
{
    uint32_t q = add(LINE_STRING_ELM, {{-50, 0, 0}, {0, 0, 0}, {50, 0, 0}});
    uint32_t c = add(LINE_ELM, {{-25, -20, 0}, {-25, 0, 0}});
    uint32_t q2 = add(LINE_STRING_ELM, {{-40, 100, 0}, {10, 100, 0}, {60, 100, 0}});
    uint32_t c2 = add(LINE_ELM, {{-15, 80, 0}, {-15, 100, 0}});
    check(box(-100, -100, 100, 200));
    EXPECT_EQ(kp(c), "999,999");
    EXPECT_EQ(kp(c2), "999,900");
    EXPECT_EQ(kp(q), "999,999");
    EXPECT_EQ(kp(q2), "999,999");
}

// The grids give what testing every pair gives, on random networks dense
// enough that ends meet and lie on lines.
TEST(KpGrid, TheGridsAgreeWithEveryPair)
{
    std::mt19937 rnd(7);
    std::uniform_int_distribution<int> coord(0, 12);
    for (int round = 0; round < 20; ++round) {
        std::vector<endPointRecord> ends;
        std::vector<endPointVertex> vertices;
        for (int i = 0; i < 60; ++i) {
            int32_t pos = i + 1;
            int n = 2 + int(rnd() % 3);
            std::vector<DPoint3d> pts;
            for (int k = 0; k < n; ++k)
                pts.push_back({coord(rnd) * 2.0, coord(rnd) * 2.0 + (rnd() % 4 == 0 ? 0.5 : 0.0), double(rnd() % 3)});
            ends.push_back({999, 999, pts.front(), pts.back(), pos});
            for (const DPoint3d &p : pts)
                vertices.push_back({p, pos});
            vertices.push_back({{0, 0, 0}, 0});
        }
        std::vector<endPointRecord> want = ends;
        std::vector<endPointVertex> wantVertices = vertices;
        // Every pair, as the check was first described.
        const double tol = 1.0;
        for (size_t i = 0; i < want.size(); ++i) {
            auto meet = [&](int32_t &a, DPoint3d &pa, int32_t &b, DPoint3d &pb) {
                if (!(a == 1 && b == 1) && mdlVec_distance(&pa, &pb) < tol)
                    a = b = 1;
            };
            meet(want[i].startClass, want[i].start, want[i].endClass, want[i].end);
            for (size_t j = i + 1; j < want.size(); ++j) {
                meet(want[i].startClass, want[i].start, want[j].startClass, want[j].start);
                meet(want[i].startClass, want[i].start, want[j].endClass, want[j].end);
                meet(want[i].endClass, want[i].end, want[j].startClass, want[j].start);
                meet(want[i].endClass, want[i].end, want[j].endClass, want[j].end);
            }
        }
        for (auto &v : wantVertices)
            v.point.z = 0;
        for (auto &r : want) {
            if (r.startClass == 1 && r.endClass == 1)
                continue;
            r.start.z = r.end.z = 0;
            for (size_t k = 0; k + 1 < wantVertices.size(); ++k) {
                const endPointVertex &a = wantVertices[k], &b = wantVertices[k + 1];
                auto zero = [](const DPoint3d &p) { return p.x == 0 && p.y == 0 && p.z == 0; };
                if (a.filePos == r.filePos || b.filePos == r.filePos || zero(a.point) || zero(b.point))
                    continue;
                double len = mdlVec_distance(&a.point, &b.point);
                for (auto [cls, p] : {std::pair{&r.startClass, &r.start}, std::pair{&r.endClass, &r.end}})
                    if (*cls != 1 && *cls != 900 && mdlVec_distance(p, &a.point) <= len &&
                        mdlVec_distance(p, &b.point) <= len && mdlMapGeom_pointsColinear(&a.point, p, &b.point))
                        *cls = 900;
            }
        }
        endPoints_classify(ends.data(), int(ends.size()), vertices.data(), int(vertices.size()), 1, 1, tol, nullptr);
        int meets = 0, onLine = 0;
        for (size_t i = 0; i < ends.size(); ++i) {
            EXPECT_EQ(ends[i].startClass, want[i].startClass) << "round " << round << " line " << i;
            EXPECT_EQ(ends[i].endClass, want[i].endClass) << "round " << round << " line " << i;
            for (int c : {ends[i].startClass, ends[i].endClass})
                (c == 1 ? meets : c == 900 ? onLine : c) += c == 1 || c == 900;
        }
        EXPECT_GT(meets, 0);
        EXPECT_GT(onLine, 0);
    }
}

// The squares of the view hook, in the symbol view only, coloured by class;
// a class switched off or of no size draws nothing; markers of a feature
// made from the squares and deleted again.
TEST_P(Kp, TheViewHookDrawsSquaresAndMakesMarkers)
{
    uint32_t a = add(LINE_ELM, {{100, 100, 0}, {200, 100, 0}}, "1", "900");
    add(LINE_ELM, {{300, 100, 0}, {400, 100, 0}}, "0", "999");
    recache();
    lbgd->symbolView = 2;
    lbgd->symbolsOn = 1;
    mdlSystem_setFunction(MDLHOST_HOOK_VIEWUPDATE, reinterpret_cast<MdlFunctionP>(endPoints_viewUpdateHook));
    auto squares = [] {
        std::vector<std::string> out;
        for (int i = 0; i < mdlhost_viewDrawingCount(); ++i) {
            MSElement el{};
            int view = -1;
            mdlhost_viewDrawing(i, &el, &view);
            DPoint3d p[MAX_VERTICES];
            int n = 0;
            mdlLinear_extract(p, &n, &el, mdlModelRef_getActive());
            uint32_t colour = 0;
            mdlElement_getSymbology(&colour, nullptr, nullptr, &el);
            char t[160];
            std::snprintf(t, sizeof t, "view %d colour %u filled %d %d points (%g %g)-(%g %g)", view, colour,
                          mdlElement_isFilled(&el, nullptr) ? 1 : 0, n, p[0].x, p[0].y, p[2].x, p[2].y);
            out.push_back(t);
        }
        return out;
    };
    mdlhost_viewDrawingsClear();
    ASSERT_EQ(mdlView_updateSingle(2), 0);
    EXPECT_EQ(squares(), (std::vector<std::string>{
                             "view 2 colour 1 filled 1 5 points (99750 99750)-(100250 100250)",
                             "view 2 colour 2 filled 1 5 points (199750 99750)-(200250 100250)",
                             "view 2 colour 3 filled 1 5 points (399750 99750)-(400250 100250)"}));
    mdlhost_viewDrawingsClear();
    ASSERT_EQ(mdlView_updateSingle(1), 0);
    EXPECT_TRUE(squares().empty()) << "another view draws none";

    lbgd->symbolClass[1].on = 0;
    lbgd->symbolClass[2].size = 0;
    ASSERT_EQ(mdlView_updateSingle(2), 0);
    EXPECT_EQ(squares().size(), 1u);
    lbgd->symbolClass[1].on = 1;
    lbgd->symbolClass[2].size = 0.5;

    // Markers: one shape per square, linked to 9999P; then all deleted.
    std::snprintf(lbgd->markerFeature, sizeof lbgd->markerFeature, "9999P");
    ASSERT_EQ(mdlhost_scriptModal(20011, "press PushButton -3"), 0);
    EXPECT_EQ(endPoints_createMarkers(), 3);
    EXPECT_STREQ(zvlibError_lastBox()->lines[0], "Lage markeringer av symbolene i vindu 3?");
    EXPECT_EQ(std::string(mdlhost_messageField(0)), "3 markeringer laget.");
    int markers = 0;
    for (uint32_t pos : positions()) {
        MSElement el{};
        if (mdlElement_read(&el, mdlModelRef_getActive(), pos) == 0 && mdlElement_getType(&el) == SHAPE_ELM) {
            EXPECT_EQ(links(el), (std::vector<std::string>{"feature:2"}));
            ++markers;
        }
    }
    EXPECT_EQ(markers, 3);
    // A redraw with the markers in the design draws the same three squares.
    ASSERT_EQ(mdlView_updateSingle(2), 0);
    EXPECT_EQ(squares().size(), 3u);

    ASSERT_EQ(mdlhost_scriptModal(20011, "press PushButton -4"), 0);
    EXPECT_EQ(endPoints_deleteMarkers(), 0) << "Cancel deletes nothing";
    ASSERT_EQ(mdlhost_scriptModal(20011, "press PushButton -3"), 0);
    EXPECT_EQ(endPoints_deleteMarkers(), 3);
    EXPECT_EQ(std::string(mdlhost_messageField(0)), "3 markeringer slettet.");
    MSElement line{};
    EXPECT_EQ(mdlElement_read(&line, mdlModelRef_getActive(), a), 0) << "the lines stay";

    // A code the project does not know makes nothing.
    std::snprintf(lbgd->markerFeature, sizeof lbgd->markerFeature, "XXXX");
    EXPECT_EQ(endPoints_createMarkers(), 0);
}

// Dialog 105: the symbol switch enables what follows it and sets the view
// hook; a class toggle its colour and size; the marker buttons follow a
// known marker feature; closed views cannot be the symbol view.
TEST_P(Kp, DialogItemsFollowTheirSwitches)
{
    mdlhost_viewSetOpen(0, 0);
    lbgd->symbolView = 0;
    std::snprintf(lbgd->markerFeature, sizeof lbgd->markerFeature, "9999P");
    ASSERT_EQ(mdlhost_scriptModal(ZERA_DIALOG_ENDEPUNKT, "set ToggleButton 120 1\n"
                                                         "set ToggleButton 109 0\n"
                                                         "ok"),
              0);
    int action = 0;
    ASSERT_EQ(mdlDialog_openModal(&action, nullptr, ZERA_DIALOG_ENDEPUNKT), 0);
    EXPECT_EQ(action, 3) << mdlhost_textWindow();
    EXPECT_EQ(lbgd->symbolView, 1) << "view 0 is closed: the first open view";
    EXPECT_EQ(lbgd->symbolsOn, 1);
    EXPECT_EQ(lbgd->symbolClass[1].on, 0);

    // The items, on a modeless copy of the dialog.
    MSDialog *db = mdlDialog_open(nullptr, ZERA_DIALOG_ENDEPUNKT);
    ASSERT_NE(db, nullptr);
    auto enabled = [db](int type, int id) {
        DialogItem *it = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        return it ? mdlDialog_itemGetEnabledState(db, mdlDialog_itemGetIndex(it)) : -1;
    };
    EXPECT_EQ(enabled(RTYPE_Text, 108), 1);
    EXPECT_EQ(enabled(RTYPE_Text, 109), 0) << "class 900 is off";
    EXPECT_EQ(enabled(RTYPE_PushButton, 122), 1);
    ASSERT_EQ(mdlhost_dialogDo(db, "set Text 103 XXXX"), 0);
    EXPECT_EQ(enabled(RTYPE_PushButton, 122), 0) << "an unknown marker feature";
    ASSERT_EQ(mdlhost_dialogDo(db, "set ToggleButton 120 0"), 0);
    EXPECT_EQ(enabled(RTYPE_OptionButton, 123), 0);
    EXPECT_EQ(enabled(RTYPE_ToggleButton, 108), 0);
    EXPECT_EQ(enabled(RTYPE_ToggleButton, 101), 1) << "the checks stay";
    // Off, the hook is gone: a redraw draws nothing.
    add(LINE_ELM, {{100, 100, 0}, {200, 100, 0}}, "1", "1");
    recache();
    mdlhost_viewDrawingsClear();
    ASSERT_EQ(mdlView_updateSingle(1), 0);
    EXPECT_EQ(mdlhost_viewDrawingCount(), 0);
    ASSERT_EQ(mdlhost_dialogDo(db, "set ToggleButton 120 1"), 0);
    EXPECT_EQ(mdlhost_viewDrawingCount(), 2) << "switched on, the symbol view is drawn";
    mdlDialog_closeWithAction(db, 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, Kp, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
