/*
 * Tests the database access layer: one fixture runs each test once per back end, and two plain
 * tests check the name and value helpers. Each test builds a row with row(), gives it to the layer
 * (insert, update, look-up, find-or-insert, read by mslink, store and link) and frees it with
 * FrigiRad. Results are checked three ways: by direct SQL through query and count, by the
 * statements captured between startLog and logged, and by the host's text window. A test that
 * makes or catalogues tables itself calls mdlMapProject_open and then LesGGDatabase before it asks
 * which tables are cached.
 */
#include <cstring>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "dgn/mdlelem.h"
#include "zeraggdb_testing.h"

namespace {

using ggtesting::GGTest;

// bygg is catalogued (cached); fri is not.
class DbTilgang : public GGTest {
  protected:
    // Catalogues bygg (entity 10) and bygningstype (entity 11) in ugtable_cat and leaves fri out,
    // so the same operations can be run on the cached road and on the SQL road. The two
    // bygningstype rows give the cached look-ups one key with a value (3) and one that is NULL.
    // The tests expect bygg and fri to be empty when they start, so the first new mslink in each
    // is 1.
    void prepare() override
    {
        run({"create table bygg (mslink integer, navn varchar(255), kode integer, hoyde double precision)",
             "create table fri (mslink integer, a varchar(255), b varchar(20), c integer, d varchar(20))",
             "create table bygningstype (mslink integer, id integer, navn varchar(40))",
             "insert into ugtable_cat (tablename, entitynum) values ('bygg', 10)",
             "insert into ugtable_cat (tablename, entitynum) values ('bygningstype', 11)",
             "insert into bygningstype (mslink, id, navn) values (1, NULL, 'ingen')",
             "insert into bygningstype (mslink, id, navn) values (2, 3, 'Enebolig')",
             "insert into ugjoin_cat (table0, index0, table1, index1, value1) "
             "values ('bygg', 'kodeid', 'bygningstype', 'id', '')"});
    }
    // std::stol throws if query returns text that does not start with a number, so a failed count
    // ends the test rather than passing as 0.
    long count(const char *table) { return std::stol(query(std::string("select count(*) from ") + table)); }
};

TEST_P(DbTilgang, QuotesInTextsStayValues)
{
    // The same checks run on both roads: bygg through the cache, fri through SQL.
    for (const char *table : {"bygg", "fri"}) {
        int n = 0;
        // Column 1 holds the text in each table: navn in bygg, a in fri.
        const char *field = std::string(table) == "bygg" ? "navn" : "a";
        DbKolonne *r = row(table, n, {{field, "Per's hus"}});
        ASSERT_NE(r, nullptr);
        // The table is empty, so the first find-or-insert inserts and returns mslink 1.
        EXPECT_EQ(FinnEllerSettInnRad(r, n, table), 1);
        long m = 0;
        EXPECT_EQ(FinnMslinkForVerdier(&m, table, r, n), 1) << table;
        EXPECT_EQ(m, 1);
        FrigiRad(r, n);
        long before = count(table);
        // This text holds a quote, a closing parenthesis, a statement end and a comment marker. It
        // must land in the column as one value, so the table grows by exactly one row and nothing
        // else changes.
        r = row(table, n, {{field, "x'); DELETE FROM genattr; --"}});
        // A last argument of 1 lets the call give the row the next mslink, here 2.
        EXPECT_EQ(SettInnRad(table, r, n, 1), 0);
        EXPECT_EQ(FinnMslinkForVerdier(&m, table, r, n), 1);
        FrigiRad(r, n);
        EXPECT_EQ(count(table), before + 1);
        EXPECT_EQ(query(std::string("select ") + field + " from " + table + " where mslink = 1"), "Per's hus");
        EXPECT_EQ(query(std::string("select ") + field + " from " + table + " where mslink = 2"),
                  "x'); DELETE FROM genattr; --");
    }
}

TEST_P(DbTilgang, LookupStatementOfAnUncachedTable)
{
    run({"insert into fri (mslink, a, c) values (4, 'x', 5)"});
    int n = 0;
    DbKolonne *r = row("fri", n, {{"a", "x"}, {"c", "5"}});
    // row() gives one column per table column, with mslink at index 0. For fri that is mslink, a,
    // b, c and d, so r[2] is b and r[3] is c.
    ASSERT_EQ(n, 5);
    // b of a type the layer does not know; d without a value.
    r[2].type = 3;
    SettKolonneVerdi(&r[2], "ignored");
    startLog();
    long m = 0;
    EXPECT_EQ(FinnMslinkForVerdier(&m, "fri", r, n), 1);
    EXPECT_EQ(m, 4);
    auto sent = logged();
    ASSERT_EQ(sent.size(), 1u);
    // mslink has no value and is left out. b, whose type code is unknown, is left out too. The
    // text a is quoted while the integer c is not, and d, which has no value, becomes IS NULL.
    EXPECT_EQ(sent[0], "SELECT mslink FROM fri WHERE a = 'x' AND c = 5 AND d IS NULL");
    // No row: not found, never "found mslink 0".
    SettKolonneVerdi(&r[3], "6");
    // With c set to 6 the WHERE clause matches no row, so the call returns 0 and m is not a valid
    // answer.
    EXPECT_EQ(FinnMslinkForVerdier(&m, "fri", r, n), 0);
    FrigiRad(r, n);
    // A column the table lacks: the SELECT fails, so find-or-insert inserts.
    r = row("bygg", n, {{"navn", "y"}});
    // bygg is empty here, so this inserts and gets mslink 1.
    ASSERT_EQ(FinnEllerSettInnRad(r, n, "bygg"), 1);
    // Column 1 is renamed to a, which fri has. The row still carries kode and hoyde, which fri
    // lacks, so the statement fails on the database.
    std::strcpy(r[1].navn, "a");
    // A statement that fails is reported as 0, the same as a row that is not found.
    EXPECT_EQ(FinnMslinkForVerdier(&m, "fri", r, n), 0);
    FrigiRad(r, n);
}

TEST_P(DbTilgang, StatementsOf128CharactersGetABlank)
{
    const std::string pre = "insert into fri (mslink,a,b,c,d) values (", post = ",NULL,NULL,NULL);";
    startLog();
    for (size_t want : {127, 128, 130}) {
        int n = 0;
        // mslink 1 to 3: one digit, so the value fixes the length.
        size_t len = want - pre.size() - 1 - post.size() - 3;
        std::string value(len, 'v');
        DbKolonne *r = row("fri", n, {{"a", value.c_str()}});
        ASSERT_EQ(SettInnRad("fri", r, n, 1), 0) << error();
        FrigiRad(r, n);
    }
    auto sent = logged();
    // Three inserts, each after its largest-mslink query, make 6 statements, so the inserts sit at
    // odd indexes.
    ASSERT_EQ(sent.size(), 6u); // each insert asks for the largest mslink first
    // Only the statement of exactly 128 characters gets a trailing blank and becomes 129 long. The
    // ones of 127 and 130 characters are sent as they are.
    EXPECT_EQ(sent[1].size(), 127u);
    EXPECT_EQ(sent[3].size(), 129u);
    EXPECT_EQ(sent[3].back(), ' ');
    EXPECT_EQ(sent[5].size(), 130u);
}

TEST_P(DbTilgang, UpdateOf200ColumnsInGroupsOf99)
{
    std::string create = "create table vid (mslink integer";
    // Makes mslink plus c1 to c199, so the row has n = 200 columns and 199 of them carry values.
    for (int i = 1; i < 200; ++i)
        create += ", c" + std::to_string(i) + " integer";
    run({create + ")", "insert into vid (mslink) values (1)"});
    int n = 0;
    DbKolonne *r = row("vid", n, {{"mslink", "1"}});
    ASSERT_EQ(n, 200);
    for (int i = 1; i < n; ++i)
        SettKolonneVerdi(&r[i], std::to_string(i).c_str());
    startLog();
    ASSERT_EQ(OppdaterRad("vid", r, n), 0) << error();
    int updates = 0;
    for (auto &s : logged())
        updates += s.rfind("update vid set ", 0) == 0;
    // 199 value columns in groups of 99 make 99, 99 and 1, so three update statements.
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(query("select c199 from vid"), "199");
    // A failing later group undoes the earlier ones.
    for (int i = 1; i < n; ++i)
        SettKolonneVerdi(&r[i], "7");
    // Column 150 lies past the first 99 value columns, so the first group has already been sent
    // before the group holding the unknown column fails.
    std::strcpy(r[150].navn, "nosuch");
    EXPECT_EQ(OppdaterRad("vid", r, n), DB_FEIL);
    // c1 still reads 1, not 7, so the whole update was undone.
    EXPECT_EQ(query("select c1 from vid"), "1");
    // Only mslink: nothing sent, success.
    EXPECT_EQ(OppdaterRad("vid", r, 1), 0);
    FrigiRad(r, n);
}

TEST_P(DbTilgang, OverlongStatementsAreRefusedBeforeSending)
{
    // Wide enough that the value is not cut to the column first.
    run({"create table lang (mslink integer, a varchar(4000))"});
    int n = 0;
    std::string big(3000, 'z');
    DbKolonne *r = row("lang", n, {{"a", big.c_str()}});
    mdlhost_clearTextWindow();
    startLog();
    // The 3000-character text makes the insert statement too long, so the call fails and writes a
    // message to the text window.
    EXPECT_EQ(SettInnRad("lang", r, n, 1), DB_FEIL);
    EXPECT_NE(std::string(mdlhost_textWindow()).find("ERROR!!! For lang 'SQL-insert' kommando:"), std::string::npos);
    // An update needs the row's mslink. It is set directly in column 0 with its flag, because the
    // failed insert gave it none.
    r[0].verdi.lang = 1;
    r[0].harVerdi = 1;
    EXPECT_EQ(OppdaterRad("lang", r, n), DB_FEIL);
    long m = 0;
    EXPECT_EQ(FinnMslinkForVerdier(&m, "lang", r, n), 0);
    EXPECT_NE(std::string(mdlhost_textWindow()).find("ERROR!!! For langt 'SQL-select query':"), std::string::npos);
    // None of the logged statements holds the long text, so none of the three refused calls sent
    // anything.
    for (auto &s : logged())
        EXPECT_EQ(s.find("zzzz"), std::string::npos) << s;
    FrigiRad(r, n);
}

TEST_P(DbTilgang, CachedLookupsSendNoSql)
{
    run({"insert into bygg (mslink, navn, kode) values (1, NULL, 5)"});
    int n = 0;
    // An empty text in navn and kode 5 describe the row inserted just above.
    DbKolonne *r = row("bygg", n, {{"navn", ""}, {"kode", "5"}});
    long before = mdlhost_dbStatementCount(), m = 0;
    // The row went in outside the layer: the cache does not know it.
    EXPECT_EQ(FinnMslinkForVerdier(&m, "bygg", r, n), 0);
    EXPECT_EQ(mdlhost_dbStatementCount(), before);
    // The new row gets mslink 2, one past the row inserted by SQL, and the cache learns of it.
    EXPECT_EQ(SettInnRad("bygg", r, n, 1), 0);
    before = mdlhost_dbStatementCount();
    // An empty text finds the row whose cell is NULL.
    EXPECT_EQ(FinnMslinkForVerdier(&m, "bygg", r, n), 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(mdlhost_dbStatementCount(), before);
    FrigiRad(r, n);

    char out[DB_VERDI_TEKST];
    // Arguments are the output buffer, the column wanted, the table, the key column and the key
    // value. Key 3 gives the second bygningstype row, read without SQL.
    EXPECT_EQ(SlaaOppBufretVerdi(out, "navn", "bygningstype", "id", "3"), 0);
    EXPECT_STREQ(out, "Enebolig");
    // "abc" is no number: it does not match the row whose key is NULL.
    EXPECT_EQ(SlaaOppBufretVerdi(out, "navn", "bygningstype", "id", "abc"), DB_FEIL);
    // fri is not cached, so a cached look-up in it fails.
    EXPECT_EQ(SlaaOppBufretVerdi(out, "navn", "fri", "id", "3"), DB_FEIL);
    char t1[40], i1[40], v1[40];
    // The test expects 0 for the join that prepare put in ugjoin_cat, whose value1 is empty.
    EXPECT_EQ(FinnJoinDefinisjon("bygg", "kodeid", t1, i1, v1), 0);
}

TEST(DbNavn, IdColumnsAndStrings)
{
    struct {
        const char *name;
        int id;
    } cases[] = {{"hodeid", 1}, {"HODEID", 1}, {"hodeId", 0}, {"HodeiD", 0}, {"d", 0}, {"", 0}, {"id", 1}};
    for (auto &c : cases)
        EXPECT_EQ(ErIdKolonne(c.name), c.id) << c.name;
    // Each helper changes s in place and returns it, so each call starts from the previous result:
    // upper case is still present when underscores are swapped. The byte above 127 is left as it
    // is by both case functions.
    char s[] = "H\xD8yde_og-x";
    EXPECT_STREQ(TilSmaaBokstaver(s), "h\xD8yde_og-x");
    EXPECT_STREQ(TilStoreBokstaver(s), "H\xD8YDE_OG-X");
    EXPECT_STREQ(UnderstrekTilBindestrek(s), "H\xD8YDE-OG-X");
    EXPECT_STREQ(BindestrekTilUnderstrek(s), "H\xD8YDE_OG_X");
}

TEST(DbVerdier, ValuesAndTexts)
{
    DbVerdi v{};
    char out[DB_VERDI_TEKST];
    VerdiFraTekst(&v, "1e300", DB_DOBBEL);
    VerdiTilTekst(out, &v, DB_DOBBEL);
    // A double of 1e300 written as text fills the buffer and is cut to DB_VERDI_TEKST - 1
    // characters.
    EXPECT_EQ(std::strlen(out), DB_VERDI_TEKST - 1u);
    std::string lang(400, 'a');
    v.raa = 0; // the slot held a double: no text to free
    VerdiFraTekst(&v, lang.c_str(), DB_TEKST);
    VerdiTilTekst(out, &v, DB_TEKST);
    // A 400-character text comes back cut to 255 characters.
    EXPECT_EQ(std::strlen(out), 255u);
    DbVerdi tom{};
    SettTekstVerdi(&tom, "");
    // A missing value counts as equal to an empty text, but the 400-character text does not.
    EXPECT_EQ(LikeVerdier(nullptr, &tom, DB_TEKST), 1);
    EXPECT_EQ(LikeVerdier(&v, &tom, DB_TEKST), 0);
    SettTekstVerdi(&v, nullptr);
    SettTekstVerdi(&tom, nullptr);
    VerdiFraTekst(&v, "12", DB_LANG);
    EXPECT_EQ(v.lang, 12);
    // An 11-digit number gives lang 0 rather than a cut or wrapped value.
    VerdiFraTekst(&v, "99999999999", DB_LANG);
    EXPECT_EQ(v.lang, 0);
}

TEST_P(DbTilgang, DoublesAreStoredExactly)
{
    int n = 0;
    // A row with no values set and mslink marked as unset is freed without any call to the layer.
    DbKolonne *r = row("fri", n, {});
    r[0].harVerdi = 0;
    FrigiRad(r, n);
    // Through the cached table and back from the database after a reload.
    r = row("bygg", n, {{"hoyde", "0.30000000000000004"}});
    ASSERT_EQ(SettInnRad("bygg", r, n, 1), 0);
    LesGGDatabase();
    long m = 0;
    EXPECT_EQ(FinnMslinkForVerdier(&m, "bygg", r, n), 1);
    FrigiRad(r, n);
}

TEST_P(DbTilgang, StoreAndLinkWithAndWithoutReuse)
{
    long first = 0;
    for (int reuse : {1, 0}) {
        MSElement a{}, b{};
        DPoint3d pts[2] = {{0, 0, 0}, {1, 1, 0}};
        ASSERT_EQ(mdlLine_create(&a, nullptr, pts), 0);
        // b is a copy of a, so both elements take the same row values.
        b = a;
        std::vector<long> mslinks;
        for (MSElement *el : {&a, &b}) {
            int n = 0;
            DbKolonne *r = row("bygg", n, {{"navn", "Likt"}, {"kode", "1"}});
            // The last argument is reuse: with 1 the second element is linked to the row the first
            // one stored, and with 0 each element gets a new row.
            ASSERT_EQ(LagreRadOgLink(el, "bygg", r, n, reuse), 0);
            FrigiRad(r, n);
            DatabaseLink *links = nullptr;
            int count = 0;
            ASSERT_EQ(mdlDB_extractLinkages(&links, &count, el), 0);
            ASSERT_EQ(count, 1);
            EXPECT_EQ(links[0].linkageType, GEO_FEATURE_LINKAGE_TYPE);
            // 10 is the entitynum that prepare gave bygg in ugtable_cat.
            EXPECT_EQ(links[0].entityNumber, 10);
            mslinks.push_back(links[0].mslink);
            // The linkage array from mdlDB_extractLinkages is given back with dlmSystem_mdlFree.
            dlmSystem_mdlFree(links);
        }
        if (reuse) {
            EXPECT_EQ(mslinks[0], mslinks[1]);
            first = mslinks[0];
        } else {
            // Worked numbers: with reuse both elements share mslink 1, then the two new rows take
            // 2 and 3, so bygg ends with three rows.
            EXPECT_EQ(mslinks[0], first + 1);
            EXPECT_EQ(mslinks[1], first + 2);
        }
    }
    EXPECT_EQ(count("bygg"), 3);
}

TEST_P(DbTilgang, ReadRowByMslinkBothRoads)
{
    run({"insert into fri (mslink, a, c) values (3, 'tekst', 7)"});
    // fri by SQL, bygningstype from the cache: values and NULLs alike.
    struct {
        const char *table;
        long mslink;
        int column;
        const char *text; // null: no value
    } cases[] = {{"fri", 3, 1, "tekst"}, {"fri", 3, 2, nullptr}, {"fri", 3, 3, "7"},
                 {"bygningstype", 2, 1, "3"}, {"bygningstype", 2, 2, "Enebolig"}, {"bygningstype", 1, 1, nullptr}};
    // Column numbers follow each table's column order. In fri: a = 1, b = 2, c = 3. In
    // bygningstype: id = 1, navn = 2, and row 1 has an id that is NULL.
    for (auto &c : cases) {
        DbKolonne *r = nullptr;
        int n = 0;
        ASSERT_EQ(LesRadForMslink(&r, &n, c.table, c.mslink), 0) << c.table;
        EXPECT_EQ(r[0].verdi.lang, c.mslink);
        EXPECT_EQ(r[0].harVerdi, 1);
        EXPECT_EQ(r[c.column].harVerdi, c.text ? 1 : 0) << c.table << " column " << c.column;
        char text[DB_VERDI_TEKST];
        // A null value pointer is passed for a column without a value, and the test expects an
        // empty text from it.
        VerdiTilTekst(text, r[c.column].harVerdi ? &r[c.column].verdi : nullptr, r[c.column].type);
        EXPECT_STREQ(text, c.text ? c.text : "") << c.table << " column " << c.column;
        FrigiRad(r, n);
        // mslink 99 is in neither table, so reading it fails on both roads.
        EXPECT_EQ(LesRadForMslink(&r, &n, c.table, 99), DB_FEIL);
    }
}

TEST_P(DbTilgang, CachedLookupsStayInStepWithAddsAndUpdates)
{
    // Many rows, so that a look-up goes through the index and not past
    // every row; two of them alike, and values that compare equal though
    // written otherwise.
    for (int i = 0; i < 300; ++i) {
        int n = 0;
        // Row i gets navn "rad i mod 150", kode i and mslink i + 1. So "rad 7" is on rows 7 and
        // 157, which are mslink 8 and mslink 158.
        std::string navn = "rad " + std::to_string(i % 150);
        DbKolonne *r = row("bygg", n, {{"navn", navn.c_str()}, {"kode", std::to_string(i).c_str()}});
        ASSERT_EQ(SettInnRad("bygg", r, n, 1), 0) << error();
        FrigiRad(r, n);
    }
    struct Case {
        const char *navn, *kode, *hoyde; // null: no value
        long mslink;                     // 0: not found
    } cases[] = {
        {"rad 7", "7", nullptr, 8},     {"rad 7", "157", nullptr, 158}, {"rad 7", "8", nullptr, 0},
        {"rad 7", "7", "0", 8},         {"rad 7", "7", "-0.0", 8},      {"rad 7", "7", "0.5", 0},
        {"rad 7", nullptr, nullptr, 0},
    };
    // Worked cases: "rad 7" with kode 8 matches neither row. hoyde given as 0 or -0.0 still finds
    // mslink 8, but 0.5 does not. A look-up with no kode finds nothing, because both "rad 7" rows
    // have one.
    for (const Case &c : cases) {
        int n = 0;
        DbKolonne *r = row("bygg", n, {});
        SettKolonneVerdi(&r[1], c.navn);
        if (c.kode)
            SettKolonneVerdi(&r[2], c.kode);
        if (c.hoyde)
            SettKolonneVerdi(&r[3], c.hoyde);
        long m = 0;
        EXPECT_EQ(FinnMslinkForVerdier(&m, "bygg", r, n), c.mslink ? 1 : 0) << c.navn << " " << c.kode;
        if (c.mslink) {
            EXPECT_EQ(m, c.mslink) << c.navn << " " << c.kode;
        }
        FrigiRad(r, n);
    }
    // An update moves the row to its new values; the first of two alike
    // is found again once it has gone.
    int n = 0;
    // mslink 8 moves to navn "flyttet", so the cache must forget its old values and learn its new
    // ones.
    DbKolonne *r = row("bygg", n, {{"mslink", "8"}, {"navn", "flyttet"}, {"kode", "7"}});
    ASSERT_EQ(OppdaterRad("bygg", r, n), 0) << error();
    long m = 0;
    EXPECT_EQ(FinnMslinkForVerdier(&m, "bygg", r, n), 1);
    EXPECT_EQ(m, 8);
    FrigiRad(r, n);
    r = row("bygg", n, {{"navn", "rad 7"}, {"kode", "7"}});
    // Row 8 no longer holds these values and row 158 has kode 157, so nothing matches.
    EXPECT_EQ(FinnMslinkForVerdier(&m, "bygg", r, n), 0);
    // A row added after the look-ups is found as well.
    EXPECT_EQ(FinnEllerSettInnRad(r, n, "bygg"), 301);
    EXPECT_EQ(FinnEllerSettInnRad(r, n, "bygg"), 301);
    FrigiRad(r, n);
    EXPECT_EQ(count("bygg"), 301);
}

// A cached table of many rows, with texts short and long (longer ones
// read into the cache with the table, shorter ones inserted), rows updated
// and added between look-ups: the cache answers as the database holds them.
TEST_P(DbTilgang, ManyRowsWithLongTextsStayAsTheDatabaseHoldsThem)
{
    run({"create table notat (mslink integer, tekst varchar(6000), nr integer)",
         "insert into ugtable_cat (tablename, entitynum) values ('notat', 12)"});
    // Worked length: for i = 150 in round 1, (150 * 397 + 11) % 2800 = 761, which is the length
    // the final query checks for mslink 151.
    auto tekst = [](int i, int runde) {
        // Rows read with the table: up to 5,999 characters, longer than the
        // blocks short texts share; inserted ones as long as a statement may be.
        size_t lengde = i < 10 ? static_cast<size_t>(5999 - i) : static_cast<size_t>((i * 397 + runde * 11) % 2800);
        return std::string(lengde, static_cast<char>('a' + (i + runde) % 26));
    };
    for (int i = 0; i < 10; ++i)
        run({"insert into notat (mslink, tekst, nr) values (" + std::to_string(i + 1) + ", '" + tekst(i, 0) + "', " +
             std::to_string(i) + ")"});
    // Reopening and reading the project puts notat, with its ten long rows, into the cache.
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    LesGGDatabase();
    ASSERT_NE(FinnBufretTabell("notat"), nullptr);
    constexpr int kRader = 1500;
    // Rows 10 to 1499 go in with mslink i + 1, since the ten SQL rows hold 1 to 10.
    for (int i = 10; i < kRader; ++i) {
        int n = 0;
        std::string t = tekst(i, 0), nr = std::to_string(i);
        DbKolonne *r = row("notat", n, {{"tekst", t.c_str()}, {"nr", nr.c_str()}});
        ASSERT_EQ(SettInnRad("notat", r, n, 1), 0) << error() << mdlhost_textWindow();
        FrigiRad(r, n);
        // Every 100th row gets another text once it stands.
        if (i % 100 == 50) {
            std::string ny = tekst(i, 1), m = std::to_string(i + 1);
            r = row("notat", n, {{"mslink", m.c_str()}, {"tekst", ny.c_str()}, {"nr", nr.c_str()}});
            ASSERT_EQ(OppdaterRad("notat", r, n), 0) << error();
            FrigiRad(r, n);
        }
    }
    long foer = mdlhost_dbStatementCount();
    for (int i = 0; i < kRader; ++i) {
        // The expected text is the round-1 text for the fifteen updated rows and the round-0 text
        // for all the others.
        std::string t = tekst(i, i % 100 == 50 ? 1 : 0), nr = std::to_string(i);
        int n = 0;
        DbKolonne *r = row("notat", n, {{"tekst", t.c_str()}, {"nr", nr.c_str()}});
        long m = 0;
        EXPECT_EQ(FinnMslinkForVerdier(&m, "notat", r, n), 1) << i;
        EXPECT_EQ(m, i + 1) << i;
        FrigiRad(r, n);
        // Reading by mslink must return the same text the look-up matched.
        ASSERT_EQ(LesRadForMslink(&r, &n, "notat", i + 1), 0) << i;
        EXPECT_EQ(r[1].harVerdi ? std::string(r[1].verdi.tekst) : std::string(), t) << i;
        FrigiRad(r, n);
    }
    // The cache answered all of it.
    EXPECT_EQ(mdlhost_dbStatementCount(), foer);
    // mslink 151 is row 150, whose updated text is 761 characters long.
    EXPECT_EQ(query("select length(tekst) from notat where mslink = 151"), std::to_string(tekst(150, 1).size()));
    EXPECT_EQ(query("select count(*) from notat"), std::to_string(kRader));
}

// Rows alike are found in row order, as a scan of every row finds them:
// the first while it stands, then the next, however the cache grew.
TEST_P(DbTilgang, RowsAlikeAreFoundInRowOrder)
{
    std::vector<long> alike;
    for (int i = 0; i < 120; ++i) {
        int n = 0;
        bool lik = i % 3 == 1;
        std::string kode = lik ? "1" : std::to_string(1000 + i);
        // Every third row (i mod 3 = 1) has navn "lik" and kode 1, so there are 40 alike rows
        // spread among 80 that differ.
        DbKolonne *r = row("bygg", n, {{"navn", lik ? "lik" : "ulik"}, {"kode", kode.c_str()}});
        ASSERT_EQ(SettInnRad("bygg", r, n, 1), 0) << error();
        // After an insert, column 0 holds the mslink the row was given.
        if (lik)
            alike.push_back(r[0].verdi.lang);
        FrigiRad(r, n);
    }
    for (size_t i = 0; i < alike.size(); ++i) {
        int n = 0;
        DbKolonne *r = row("bygg", n, {{"navn", "lik"}, {"kode", "1"}});
        long m = 0;
        // The first alike row still standing must be found. After earlier ones have moved away,
        // that is alike[i].
        ASSERT_EQ(FinnMslinkForVerdier(&m, "bygg", r, n), 1) << i;
        EXPECT_EQ(m, alike[i]) << i;
        FrigiRad(r, n);
        // The one found moves away.
        std::string mslink = std::to_string(alike[i]);
        r = row("bygg", n, {{"mslink", mslink.c_str()}, {"navn", "flyttet"}, {"kode", "1"}});
        ASSERT_EQ(OppdaterRad("bygg", r, n), 0) << error();
        FrigiRad(r, n);
    }
}

TEST_P(DbTilgang, FindOrInsertFindsRowsByEveryType)
{
    struct Case {
        // Each case leaves some columns without a value; the last uses an empty text and negative
        // numbers.
        const char *navn, *kode, *hoyde; // null: no value
    } cases[] = {{"a", "1", "1.5"}, {nullptr, "1", "1.5"}, {"a", nullptr, "1.5"}, {"a", "1", nullptr},
                 {nullptr, nullptr, nullptr}, {"", "-7", "-0.25"}};
    run({"create table fri2 (mslink integer, navn varchar(255), kode integer, hoyde double precision)"});
    // Columns 1 to 3 are navn, kode and hoyde in both tables; a column whose case value is null is
    // left without a value.
    auto make = [this](const char *table, const Case &c, int &n) {
        DbKolonne *r = row(table, n, {});
        if (c.navn)
            SettKolonneVerdi(&r[1], c.navn);
        if (c.kode)
            SettKolonneVerdi(&r[2], c.kode);
        if (c.hoyde)
            SettKolonneVerdi(&r[3], c.hoyde);
        return r;
    };
    // bygg from the cache, fri2 by SQL.
    for (const char *table : {"bygg", "fri2"}) {
        std::vector<long> first;
        for (auto &c : cases) {
            int n = 0;
            DbKolonne *r = make(table, c, n);
            // The first pass inserts or finds, and records the mslink it returns.
            first.push_back(FinnEllerSettInnRad(r, n, table));
            EXPECT_GT(first.back(), 0);
            FrigiRad(r, n);
        }
        for (size_t i = 0; i < std::size(cases); ++i) {
            int n = 0;
            DbKolonne *r = make(table, cases[i], n);
            // Asked again with the same values, each case must return the same mslink, so rows
            // with missing values are found and not inserted twice.
            EXPECT_EQ(FinnEllerSettInnRad(r, n, table), first[i]) << table << " case " << i;
            FrigiRad(r, n);
        }
    }
}

TEST_P(DbTilgang, ReservedAndNorwegianColumnNamesAreQuoted)
{
    // The column user is a reserved word and the second name holds a byte above 127, so both must
    // be quoted in statements.
    run({"create table res (mslink integer, \"user\" varchar(20), \"h\xD8yde\" integer)"});
    int n = 0;
    DbKolonne *r = row("res", n, {{"user", "Kari"}, {"h\xD8yde", "12"}});
    ASSERT_EQ(n, 3);
    // The column name is kept byte for byte as the table declares it.
    EXPECT_STREQ(r[2].navn, "h\xD8yde");
    long m = FinnEllerSettInnRad(r, n, "res");
    ASSERT_EQ(m, 1) << error();
    // The second call finds the inserted row, so the look-up statement also works with these
    // names.
    EXPECT_EQ(FinnEllerSettInnRad(r, n, "res"), 1);
    SettKolonneVerdi(&r[1], "Ola");
    EXPECT_EQ(OppdaterRad("res", r, n), 0);
    FrigiRad(r, n);
    ASSERT_EQ(LesRadForMslink(&r, &n, "res", 1), 0);
    EXPECT_STREQ(r[1].verdi.tekst, "Ola");
    EXPECT_EQ(r[2].verdi.lang, 12);
    FrigiRad(r, n);
}

// Tables whose mslink is not a long, cached (catalogued) and not.
TEST_P(DbTilgang, RowsWhoseMslinkIsNotALongAreRefused)
{
    const char *tables[] = {"dbuf", "dfri", "tbuf", "tfri"};
    for (const char *t : tables) {
        // Tables starting with d get a double precision mslink, tables starting with t a varchar
        // mslink. The buf tables are catalogued, the fri tables are not.
        std::string type = t[0] == 'd' ? "double precision" : "varchar(10)";
        run({std::string("create table ") + t + " (mslink " + type + ", navn varchar(40))",
             std::string("insert into ") + t + " values (5, 'finnes')"});
    }
    run({"insert into ugtable_cat (tablename, entitynum) values ('dbuf', 20)",
         "insert into ugtable_cat (tablename, entitynum) values ('tbuf', 21)"});
    // Reopening and reading the project puts dbuf into the cache.
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    LesGGDatabase();
    ASSERT_NE(FinnBufretTabell("dbuf"), nullptr);
    ASSERT_EQ(FinnBufretTabell("dfri"), nullptr);
    MSElement el{};
    DPoint3d pts[2] = {{0, 0, 0}, {1, 1, 0}};
    ASSERT_EQ(mdlLine_create(&el, nullptr, pts), 0);
    struct Op {
        const char *name, *navn;
        bool mslinkSet;
        std::function<long(const char *, DbKolonne *, int)> call;
        // refused is what each call must return: DB_FEIL for operations that write, 0 for the
        // look-up and for find-or-insert.
        long refused;
    } ops[] = {
        {"insert", "ny", false, [](const char *t, DbKolonne *r, int n) { return long(SettInnRad(t, r, n, 1)); }, DB_FEIL},
        {"insert as update", "endret", true,
         [](const char *t, DbKolonne *r, int n) { return long(SettInnRad(t, r, n, 0)); }, DB_FEIL},
        {"update", "endret", true, [](const char *t, DbKolonne *r, int n) { return long(OppdaterRad(t, r, n)); },
         DB_FEIL},
        {"store and link", "ny", false,
         [&el](const char *t, DbKolonne *r, int n) { return long(LagreRadOgLink(&el, t, r, n, 0)); }, DB_FEIL},
        {"store and link again", "finnes", false,
         [&el](const char *t, DbKolonne *r, int n) { return long(LagreRadOgLink(&el, t, r, n, 1)); }, DB_FEIL},
        {"find", "finnes", false,
         [](const char *t, DbKolonne *r, int n) {
             long m = 0;
             return long(FinnMslinkForVerdier(&m, t, r, n));
         },
         0},
        {"find or insert", "ny", false, [](const char *t, DbKolonne *r, int n) { return FinnEllerSettInnRad(r, n, t); },
         0},
    };
    for (const char *t : tables)
        for (auto &op : ops) {
            int n = 0;
            // The update forms carry mslink 5, the row that already exists; the other operations
            // leave mslink unset.
            DbKolonne *r = op.mslinkSet ? row(t, n, {{"mslink", "5"}, {"navn", op.navn}}) : row(t, n, {{"navn", op.navn}});
            ASSERT_NE(r, nullptr);
            // For these tables row() must not report the mslink column as DB_LANG.
            ASSERT_NE(r[0].type, DB_LANG) << t;
            mdlhost_clearTextWindow();
            EXPECT_EQ(op.call(t, r, n), op.refused) << t << ": " << op.name;
            std::string said = mdlhost_textWindow();
            // Each refusal names its table in the text window.
            EXPECT_NE(said.find(std::string("Tabellen ") + t + ":"), std::string::npos) << t << ": " << op.name << said;
            FrigiRad(r, n);
            // After every operation each table still holds only its one row, with navn unchanged.
            EXPECT_EQ(count(t), 1) << t << ": " << op.name;
            EXPECT_EQ(query(std::string("select navn from ") + t), "finnes") << t << ": " << op.name;
        }
    // Nothing was linked to the element.
    DatabaseLink *links = nullptr;
    int linked = 0;
    int rc = mdlDB_extractLinkages(&links, &linked, &el);
    // No link is also shown by a failing extract, so either result passes.
    EXPECT_TRUE(rc != 0 || linked == 0) << linked;
    dlmSystem_mdlFree(links);
}

// Catalogued tables that cannot be read whole are left out of the cache,
// each named once, and served by SQL.
TEST_P(DbTilgang, TablesThatCannotBeReadAreServedBySql)
{
    // Each back end gets a view whose column x fails to compute on row 2: on postgresql by
    // dividing by mslink - 2.
    if (GetParam() == std::string("postgresql")) {
        // A value that fails when it is computed, in row 2 only.
        run({"create table ulest_rader (mslink integer, navn varchar(40))",
             "insert into ulest_rader values (1, 'R\xE5" "dhus')", "insert into ulest_rader values (2, 'Kr 5')",
             "create view ulest as select mslink, navn, case when mslink = 2 then "
             "(1 / (mslink - 2))::text else 'a' end as x from ulest_rader"});
    } else {
        // A value that fails when it is computed, in row 2 only.
        run({"create table ulest_rader (mslink integer, navn varchar(40))",
             "insert into ulest_rader values (1, 'R\xE5" "dhus')", "insert into ulest_rader values (2, 'Kr 5')",
             "create view ulest as select mslink, navn, case when mslink = 2 then "
             "abs(-9223372036854775808) else 'a' end as x from ulest_rader"});
    }
    char out[MDLDB_VALUE_SIZE];
    // The query on row 2 must fail here, or the rest of the test would prove nothing.
    ASSERT_NE(mdlDB_sqlQuery(out, "select x from ulest where mslink = 2"), 0);
    // ulest cannot be read whole, and mangler and the third name are catalogued with no table
    // behind them.
    run({"insert into ugtable_cat (tablename, entitynum) values ('ulest', 20)",
         "insert into ugtable_cat (tablename, entitynum) values ('mangler', 21)",
         "insert into ugtable_cat (tablename, entitynum) values ('v\xE6g', 22)"});
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    mdlhost_clearTextWindow();
    LesGGDatabase();
    std::string said = mdlhost_textWindow();
    for (const char *t : {"ulest", "mangler", "v\xE6g"}) {
        EXPECT_EQ(FinnBufretTabell(t), nullptr) << t;
        std::string line = std::string("Tabellen ") + t + " ";
        size_t at = said.find(line);
        EXPECT_NE(at, std::string::npos) << t << ": " << said;
        // Each table must be named once and only once in the text window.
        EXPECT_EQ(said.find(line, at + 1), std::string::npos) << t << ": " << said;
    }
    // Tables that fail to read do not keep bygg out of the cache.
    EXPECT_NE(FinnBufretTabell("bygg"), nullptr);
    int n = 0;
    DbKolonne *r = row("ulest", n, {{"navn", "R\xE5" "dhus"}});
    ASSERT_EQ(n, 3);
    r[2].type = 3; // x is not asked for
    // Row 1 is found by SQL as mslink 1; the count of 2 shows nothing was inserted.
    EXPECT_EQ(FinnEllerSettInnRad(r, n, "ulest"), 1);
    FrigiRad(r, n);
    EXPECT_EQ(count("ulest"), 2);
}

// An insert that cannot start names the host's reason.
TEST_P(DbTilgang, InsertThatCannotStartSaysWhy)
{
    int nb = 0, nf = 0;
    DbKolonne *bygg = row("bygg", nb, {{"navn", "x"}}), *fri = row("fri", nf, {{"a", "x"}});
    // The server gone: every statement fails.
    mdlhost_dbClose();
    for (auto [table, r, n] : {std::tuple{"bygg", bygg, nb}, std::tuple{"fri", fri, nf}}) {
        mdlhost_clearTextWindow();
        EXPECT_EQ(SettInnRad(table, r, n, 1), DB_FEIL);
        std::string said = mdlhost_textWindow();
        EXPECT_FALSE(error().empty());
        // The message must carry the table name and the same reason error() returns.
        EXPECT_NE(said.find(std::string("Kan ikke sette inn i ") + table + ": " + error()), std::string::npos)
            << said;
        FrigiRad(r, n);
    }
    // The database is opened again under the fixture's name before the test ends.
    ASSERT_EQ(mdlhost_dbOpen(db_.name().c_str()), 0);
}

// Texts wider than their column are cut to it, the same on both back ends;
// the row is found again as stored.
TEST_P(DbTilgang, WideTextsAreCutToTheirColumn)
{
    struct {
        const char *table, *column;
        size_t width;
    } cases[] = {{"hode", "eier", 64}, {"fri", "b", 20}};
    std::string wide(70, 'e');
    wide[0] = 'E';
    for (auto &c : cases) {
        int n = 0;
        DbKolonne *r = row(c.table, n, {{c.column, wide.c_str()}});
        mdlhost_clearTextWindow();
        long m = FinnEllerSettInnRad(r, n, c.table);
        EXPECT_GT(m, 0) << c.table << ": " << error();
        std::string said = mdlhost_textWindow();
        // The cut is reported with the column name and the width it was cut to.
        EXPECT_NE(said.find(std::string("kolonne ") + c.column + ": teksten er kuttet til " + std::to_string(c.width)),
                  std::string::npos)
            << said;
        FrigiRad(r, n);
        EXPECT_EQ(query(std::string("select ") + c.column + " from " + c.table), wide.substr(0, c.width));
        // Asked again with the whole text: the stored row, no second one.
        r = row(c.table, n, {{c.column, wide.c_str()}});
        // The full 70-character text is cut the same way before the look-up, so it matches the
        // stored row and returns m.
        EXPECT_EQ(FinnEllerSettInnRad(r, n, c.table), m) << c.table;
        // An update is cut as well.
        r[0].verdi.lang = static_cast<int32_t>(m);
        r[0].harVerdi = 1;
        std::string other(80, 'o');
        // The column is found by name, because the column order of hode is not set here.
        for (int k = 1; k < n; ++k)
            if (std::string(r[k].navn) == c.column)
                SettKolonneVerdi(&r[k], other.c_str());
        EXPECT_EQ(OppdaterRad(c.table, r, n), 0) << c.table << ": " << error();
        FrigiRad(r, n);
        // The 80-character update is stored cut to the same width.
        EXPECT_EQ(query(std::string("select ") + c.column + " from " + c.table), other.substr(0, c.width));
        EXPECT_EQ(count(c.table), 1);
    }
}

// A cached table asks for its largest mslink once; a failed insert does
// not use up a number.
TEST_P(DbTilgang, CachedTableKeepsItsLargestMslink)
{
    run({"insert into bygg (mslink, navn) values (40, 'fra andre')"});
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    // The reload makes bygg cached after row 40 has been put in by SQL.
    LesGGDatabase();
    startLog();
    std::vector<long> got;
    for (const char *navn : {"a", "b", "c"}) {
        int n = 0;
        DbKolonne *r = row("bygg", n, {{"navn", navn}});
        ASSERT_EQ(SettInnRad("bygg", r, n, 1), 0) << error();
        got.push_back(r[0].verdi.lang);
        FrigiRad(r, n);
    }
    // The largest mslink, 40, is read once; the following inserts count on from 41.
    EXPECT_EQ(got, (std::vector<long>{41, 42, 43}));
    int asked = 0;
    for (auto &s : logged())
        asked += s.find("max(mslink)") != std::string::npos;
    EXPECT_EQ(asked, 1);
    int n = 0;
    DbKolonne *r = row("bygg", n, {{"navn", "feil"}});
    // Column 2 is renamed to one bygg lacks, so this insert fails on the database.
    std::strcpy(r[2].navn, "nosuch");
    EXPECT_EQ(SettInnRad("bygg", r, n, 1), DB_FEIL);
    FrigiRad(r, n);
    r = row("bygg", n, {{"navn", "d"}});
    ASSERT_EQ(SettInnRad("bygg", r, n, 1), 0);
    // The failed insert used up no number: the next row gets 44, not 45.
    EXPECT_EQ(r[0].verdi.lang, 44);
    FrigiRad(r, n);
    long m = 0;
    r = row("bygg", n, {{"navn", "d"}});
    // The cache also knows the row just inserted, by its values.
    EXPECT_EQ(FinnMslinkForVerdier(&m, "bygg", r, n), 1);
    EXPECT_EQ(m, 44);
    FrigiRad(r, n);
}

// Join catalogue names that do not fit are refused, never cut.
TEST_P(DbTilgang, LongJoinNamesAreRefused)
{
    // Names of 35 characters fit; 36 characters are refused, in value1 or in table1.
    std::string fits(35, 'n'), over(36, 'n');
    run({"insert into ugjoin_cat (table0, index0, table1, index1, value1) values ('BYGG', 'KORTID', "
         "'bygningstype', 'id', '" + fits + "')",
         "insert into ugjoin_cat (table0, index0, table1, index1, value1) values ('BYGG', 'LANGID', "
         "'bygningstype', 'id', '" + over + "')",
         "insert into ugjoin_cat (table0, index0, table1, index1, value1) values ('BYGG', 'TABELLID', "
         "'" + over + "', 'id', 'navn')"});
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    struct {
        const char *column;
        int found;
    } cases[] = {{"kortid", 1}, {"langid", 0}, {"tabellid", 0}};
    for (auto &c : cases) {
        char t1[DB_MAKS_TABELLNAVN + 1], i1[DB_MAKS_TABELLNAVN + 1], v1[DB_MAKS_TABELLNAVN + 1];
        // The catalogue holds BYGG and upper-case column names, yet the lower-case look-up finds
        // kortid.
        EXPECT_EQ(FinnJoinDefinisjon("bygg", c.column, t1, i1, v1), c.found) << c.column;
        // A refused entry leaves v1 empty rather than holding a cut name.
        EXPECT_EQ(std::string(v1), c.found ? fits : "") << c.column;
    }
}

// A key declared numeric(10,0), as in projects moved from other systems,
// is a long mslink: rows go in with the next number, on both roads.
TEST_P(DbTilgang, NumericKeysWithoutDecimalsAreMslinks)
{
    // tall is catalogued and tall_fri is not; both hold mslink 5, so the next row must get 6.
    run({"create table tall (mslink numeric(10,0), navn varchar(40))", "insert into tall values (5, 'finnes')",
         "create table tall_fri (mslink numeric(10,0), navn varchar(40))",
         "insert into tall_fri values (5, 'finnes')",
         "insert into ugtable_cat (tablename, entitynum) values ('tall', 20)"});
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    LesGGDatabase();
    ASSERT_NE(FinnBufretTabell("tall"), nullptr);
    for (const char *t : {"tall", "tall_fri"}) {
        int n = 0;
        DbKolonne *r = row(t, n, {{"navn", "ny"}});
        // A numeric(10,0) key is reported as DB_LANG, like an integer one.
        ASSERT_EQ(r[0].type, DB_LANG) << t;
        EXPECT_EQ(SettInnRad(t, r, n, 1), 0) << t;
        EXPECT_EQ(r[0].verdi.lang, 6) << t;
        FrigiRad(r, n);
        EXPECT_EQ(query(std::string("select navn from ") + t + " where mslink = 6"), "ny") << t;
    }
}

// A text another client stored with a character outside ISO 8859-1 reads
// with '?': its table is read row by row, and an update of another column
// leaves the stored text as it is.
TEST_P(DbTilgang, SubstitutedTextsAreNeverWrittenBack)
{
    // The SQL function that makes a character from its code is named differently on each back end.
    const char *tegn = GetParam() == std::string("postgresql") ? "chr(8364)" : "char(8364)";
    run({"create table merket (mslink integer, navn varchar(40), kode integer)",
         std::string("insert into merket values (1, 'Kr 5 ' || ") + tegn + ", 1)",
         "insert into ugtable_cat (tablename, entitynum) values ('merket', 20)"});
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    mdlhost_clearTextWindow();
    LesGGDatabase();
    // A table with a substituted text is left out of the cache and named in the text window.
    EXPECT_EQ(FinnBufretTabell("merket"), nullptr);
    EXPECT_NE(std::string(mdlhost_textWindow()).find("Tabellen merket "), std::string::npos) << mdlhost_textWindow();

    DbKolonne *r = nullptr;
    int n = 0;
    ASSERT_EQ(LesRadForMslink(&r, &n, "merket", 1), 0);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(r[1].verdi.tekst, "Kr 5 ?");
    // The flag erstattet marks the column whose text was read with '?'; kode was read as stored.
    EXPECT_EQ(r[1].erstattet, 1);
    EXPECT_EQ(r[2].erstattet, 0);
    SettKolonneVerdi(&r[2], "2");
    mdlhost_clearTextWindow();
    EXPECT_EQ(OppdaterRad("merket", r, n), 0);
    // The update writes kode, leaves navn out and names that column in the text window.
    EXPECT_NE(std::string(mdlhost_textWindow()).find("kolonne navn"), std::string::npos) << mdlhost_textWindow();
    FrigiRad(r, n);
    // The stored navn still holds the original character, since the '?' was not written back.
    EXPECT_EQ(query(std::string("select count(*) from merket where kode = 2 and navn = 'Kr 5 ' || ") + tegn), "1");

    // A value the caller sets is written.
    ASSERT_EQ(LesRadForMslink(&r, &n, "merket", 1), 0);
    // Setting navn explicitly makes it a caller's value, so it is written.
    SettKolonneVerdi(&r[1], "Kr 5 euro");
    EXPECT_EQ(OppdaterRad("merket", r, n), 0);
    FrigiRad(r, n);
    EXPECT_EQ(query("select navn from merket where mslink = 1"), "Kr 5 euro");
}

// An update that matches no row fails, on both roads, and no element is
// linked to a row that is not there.
TEST_P(DbTilgang, UpdatesOfMissingRowsFail)
{
    for (const char *table : {"bygg", "fri"}) {
        SCOPED_TRACE(table);
        int n = 0;
        // Both tables are empty, so mslink 7 matches no row.
        DbKolonne *r = row(table, n, {{"mslink", "7"}});
        ASSERT_GT(n, 1);
        SettKolonneVerdi(&r[1], "x");
        mdlhost_clearTextWindow();
        EXPECT_EQ(OppdaterRad(table, r, n), DB_FEIL);
        EXPECT_NE(std::string(mdlhost_textWindow()).find("mslink 7"), std::string::npos) << mdlhost_textWindow();
        // An insert given an mslink (last argument 0) fails the same way as an update.
        EXPECT_EQ(SettInnRad(table, r, n, 0), DB_FEIL);

        MSElement el{};
        DPoint3d pts[2] = {{0, 0, 0}, {1, 1, 0}};
        ASSERT_EQ(mdlLine_create(&el, nullptr, pts), 0);
        // With mslink set, store-and-link fails, and the element is left with no linkage.
        EXPECT_EQ(LagreRadOgLink(&el, table, r, n, 0), DB_FEIL);
        DatabaseLink *links = nullptr;
        int links_n = 0;
        mdlDB_extractLinkages(&links, &links_n, &el);
        EXPECT_EQ(links_n, 0);
        dlmSystem_mdlFree(links);
        FrigiRad(r, n);
        EXPECT_EQ(count(table), 0);
    }
}

// Each parameterised test runs once per back end in dbtesting::kBackends, and GetParam() gives its
// name, which two tests compare with "postgresql".
INSTANTIATE_TEST_SUITE_P(Backends, DbTilgang, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
