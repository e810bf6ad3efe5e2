// Project set-up from a theme table and the database check, on SQLite and
// on PostgreSQL; and the object types the GIS build's start takes from the
// project.
#include "ggoppsett.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brukerdata.h"
#include "db_testing.h"
#include "ggramme.h"
#include "kartmotor.h"
#include "mdlhost.h"
#include "zeraggdb.h"
#include "ggmodul_testing.h"
#include "zvlibmain.h"

namespace fs = std::filesystem;

namespace {

// Dialog id that TheCommandAsksBeforeAddingToATableWithRows scripts its answer for, so the yes/no
// question about a table with rows is answered without a user.
constexpr int ZVLIB_BOKS = 20011; // the library's message box

// Four groups' worth of rows: a run of two 1001 F (only the last counts),
// a text level, a description with a quote, a point with its cell, and a
// group of two letters.  Each line has three words before its fields, so
// line i is theme row i for the descriptions.
constexpr const char *TEMAER = "Tak - F ;1001;BYGG;F;1001;2;1;0;0;0;0;KRYSS;1;1;0\n"
                               "1001 - F ;1001;BYGG;F;Bygning;2;1;0;0;0;0;KRYSS;1;1;0 !Tak 'flat'!\n"
                               "Vegg - L ;1001;BYGG;L;1001;3;2;1;0;0;0;KRYSS;1;1;0 !Vegglinje!\n"
                               "Kum - P ;2001;VEG;P;2001;4;0;0;0;0;0;KUM;1.5;1.5;0\n"
                               "3001 - L ;3001;VA;L;3001;5;0;0;0;0;0;KRYSS;1;1;0 !Ledning!\n";

// Reads the whole file in binary mode so bytes such as \xF8 in the log reach the comparisons
// unchanged; a file that cannot be opened gives an empty string.
std::string readAll(const std::string &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fixture run once per backend name; each test gets its own temporary directory, test database,
// registered application and zeroed user data, and TearDown undoes all of it.
class OppsettTest : public ::testing::TestWithParam<const char *> {
  protected:
    // The temporary directory comes first because the theme file and MS_TMP both point into it;
    // the application is registered and made current before zvlibMain_initZvLib, and data_ is
    // filled only after the library is initialised.
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "ggoppsett-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer from
        // tmpl.data() rather than a copy; it returns null on failure, and the ASSERT then ends
        // SetUp early.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        DBTEST_OPEN(db_, GetParam());
        app_ = mdlhost_registerApplication("ZVZERA", ZERA_SOURCE_DIR "/zeragg/zvzeragg.rsc");
        ASSERT_NE(app_, nullptr);
        // The previously current descriptor is kept so TearDown can restore it before
        // unregistering app_.
        previous_ = mdlhost_setCurrMdlDesc(app_);
        char *argv[] = {const_cast<char *>("zvzera.ma"), const_cast<char *>("USER")};
        ASSERT_EQ(zvlibMain_initZvLib("ZvZera", 2, argv), 0);
        mdlhost_clearDialogScripts();
        mdlhost_clearTextWindow();
        tema_ = dir_ + "/zvzera.tem";
        std::ofstream(tema_) << TEMAER;
        // Zeroing first leaves every field but temaFil empty, which TearDown relies on when it
        // checks fkbListe for null.
        memset(&data_, 0, sizeof data_);
        snprintf(data_.temaFil, sizeof data_.temaFil, "%s", tema_.c_str());
        // The code under test reads the user data through this global, so it must point at data_
        // before any test body runs.
        brukerDataP = &data_;
        // The trailing slash makes the check's log land at dir_ + "/zvzera_dbcheck.log", the path
        // TheCheckLogsEachKindOfFault expects.
        mdlSystem_defineCfgVar("MS_TMP", (dir_ + "/").c_str());
    }
    // Runs even when SetUp stopped at a failed ASSERT, so app_ is tested for null; the global
    // theme tables Mstemtab and Fkbtab are emptied so the next test starts without rows from this
    // one.
    void TearDown() override
    {
        mdlSystem_defineCfgVar("MS_TMP", nullptr);
        frigiGGModul();
        brukerDataP = nullptr;
        if (data_.fkbListe != nullptr) // the theme table's list of groups
            mdlStringList_destroy(data_.fkbListe);
        Mstemtab.rowCount = 0;
        memset(&Fkbtab, 0, sizeof Fkbtab);
        mdlhost_clearDialogScripts();
        mdlhost_clearInputQueue();
        if (app_ != nullptr) {
            mdlhost_setCurrMdlDesc(previous_);
            mdlhost_forgetResources(app_);
            mdlhost_unregisterApplication(app_);
        }
        fs::remove_all(dir_);
    }
    // Creates the GIS project tables in the test database; the tests that insert into category or
    // feature call it first.
    void newProject() { ASSERT_EQ(mdlhost_gisCreateProject(db_.name().c_str()), 0); }
    // Resets the global tables before mt_init so a second load does not add to rows left by the
    // first.
    void loadThemes()
    {
        Mstemtab.rowCount = 0;
        memset(&Fkbtab, 0, sizeof Fkbtab);
        ASSERT_EQ(mt_init(tema_.c_str(), 0), 0);
    }
    // Runs each statement on its own and puts the driver's error text in the failure message; a
    // failed ASSERT returns only from run, and the calling test carries on.
    static void run(std::initializer_list<std::string> sql)
    {
        for (auto &s : sql) {
            // Starts empty so the message stays blank when the driver reports no error text.
            char e[512] = "";
            int rc = mdlDB_processSQL(s.c_str());
            mdlDB_getErrorText(e, sizeof e);
            ASSERT_EQ(rc, 0) << s << ": " << e;
        }
    }
    // Every row of sql, its columns joined by "|" (NULL as "-").
    static std::vector<std::string> rows(const std::string &sql)
    {
        // For example, a row of 1, BYGG and NULL becomes "1|BYGG|-"; a cursor that fails to open
        // is reported by EXPECT and yields an empty vector.
        std::vector<std::string> out;
        EXPECT_EQ(mdlDB_openCursor(sql.c_str()), 0) << sql;
        MS_SQLDA r{};
        while (mdlDB_fetchRow(&r) == 0) {
            std::string line;
            for (int i = 0; i < r.numColumns; i++)
                line += std::string(i ? "|" : "") + (r.values[i] ? r.values[i] : "-");
            out.push_back(line);
        }
        // The cursor is closed after the last fetch so the next query can open its own.
        mdlDB_closeCursor();
        return out;
    }
    // Temporary directory and the theme file written into it.
    std::string dir_, tema_;
    dbtesting::TestDatabase db_;
    MdlDesc *app_ = nullptr, *previous_ = nullptr;
    // Handed to the code under test through brukerDataP.
    zeraBrukerGrensesnittData data_{};
};

TEST_P(OppsettTest, CategoriesAndFeaturesFromTheThemeTable)
{
    newProject();
    loadThemes();
    OpprettKategorierFraFkbGrupper(1, nullptr);
    OpprettFeaturesFraTemaer(1, 1, nullptr, tema_.c_str());
    // The text window collects failed statements, so an empty window means every insert succeeded.
    EXPECT_STREQ(mdlhost_textWindow(), "") << "no statement failed";

    // One category per group, in the order the groups first appear (BYGG, VEG, VA), with index
    // levels 1 to 3; the feature query below casts cellscale * 100 to integer so 1.5 compares as
    // 150 on both backends.
    EXPECT_EQ(rows("select c.mslink, cname, indexname, indexlevel, dgnfex from category c, ugcategory u "
                   "where u.category = c.mslink order by c.mslink"),
              (std::vector<std::string>{"1|BYGG|index.dgn|1|byg", "2|VEG|index.dgn|2|veg", "3|VA|index.dgn|3|va"}));
    // mslink 1 belongs to the row passed over; the templates follow the five rows.
    EXPECT_EQ(rows("select mslink, fcode, fname, category, ftype, flevel, felement, fstyle, fweight, fcolor, "
                   "celllibrary, fcellname, cast(cellscale * 100 as integer), snaptolerance from feature "
                   "order by mslink"),
              (std::vector<std::string>{
                  "2|1001F|1001F_Tak 'flat'|1|97|Bygning|0|0|1|2|-|-|100|10",
                  "3|1001L|1001L|1|0|1001|0|1|2|3|-|-|100|10",
                  "4|2001P|2001P|2|0|2001|2|0|0|4|zvzera|KUM|150|10",
                  "5|3001L|3001L_Ledning|3|0|3001|0|0|0|5|-|-|100|10",
                  "6|UDEFP|Ukjent punkttema|0|0|63|2|0|0|0|zvzera|KRYSS|100|10",
                  "7|UDEFL|Ukjent linjetema|0|3|63|0|0|0|0|-|-|0|10",
                  "8|UDEFT|Ukjent teksttema|0|96|63|17|0|0|0|-|-|0|10",
                  "9|UDEFF|Ukjent flatetema|0|97|63|0|0|0|0|-|-|0|10",
              }));
    // Each feature, including the four UDEF templates, gets one ugfeature row with NULL lock and
    // line style.
    EXPECT_EQ(rows("select feature, elock, lsname from ugfeature order by feature"),
              (std::vector<std::string>{"2|-|-", "3|-|-", "4|-|-", "5|-|-", "6|-|-", "7|-|-", "8|-|-", "9|-|-"}));
    // Only feature 4, the point 2001P with cell KUM, gets a placement command.
    EXPECT_EQ(rows("select feature, cname, keyincmd, sqlstmt, class from ugcommand"),
              (std::vector<std::string>{"4|AUTOPLACE|PLACE CELL|-|0"}));
}

// With a category row already present, the command asks first: the first scripted answer leaves
// feature empty, the second adds all eight features.
TEST_P(OppsettTest, TheCommandAsksBeforeAddingToATableWithRows)
{
    newProject();
    run({"insert into category (mslink, cname) values (7, 'Eldre')"});
    struct Case {
        const char *answer;
        size_t features;
    } cases[] = {{"press PushButton -4", 0}, {"press PushButton -3", 8}};
    for (const Case &c : cases) {
        // Both modal answers are queued before the command runs; afterwards the test expects none
        // of them to be left unused.
        ASSERT_EQ(mdlhost_scriptModal(10, "ok"), 0);
        ASSERT_EQ(mdlhost_scriptModal(ZVLIB_BOKS, c.answer), 0);
        EXPECT_EQ(OpprettGGKategorierOgFeatures(nullptr), 0);
        EXPECT_EQ(mdlhost_modalAnswersLeft(), 0) << c.answer;
        // 0 after the first answer, then 8 (four theme features and four templates) after the
        // second.
        EXPECT_EQ(rows("select mslink from feature").size(), c.features) << c.answer;
    }
    // Added beside the old row, numbered after it.
    EXPECT_EQ(rows("select mslink, cname from category order by mslink"),
              (std::vector<std::string>{"7|Eldre", "8|BYGG", "9|VEG", "10|VA"}));
    // 2001P refers to VEG's new mslink 9, not 2 as in a fresh project.
    EXPECT_EQ(rows("select category from feature where fcode = '2001P'"), std::vector<std::string>{"9"});
}

// A project that takes no writes is refused with one box before anything
// is asked or written.
TEST_P(OppsettTest, AProjectThatTakesNoWritesIsRefusedBeforeAnythingIsAsked)
{
    // Needs a database that refuses writes, which the test builds only on PostgreSQL.
    if (std::string(GetParam()) != "postgresql")
        GTEST_SKIP() << "as root no SQLite file refuses writes";
    newProject();
    // Takes the text after the last "dbname=" (seven characters) in the connection string, e.g.
    // "host=h dbname=t1" gives "t1".
    std::string dbname = db_.name().substr(db_.name().rfind("dbname=") + 7);
    // The setting applies to new sessions, which is why the database is opened again on the next
    // line.
    run({"ALTER DATABASE " + dbname + " SET default_transaction_read_only = on"});
    ASSERT_EQ(mdlhost_dbOpen(db_.name().c_str()), 0);
    ASSERT_EQ(mdlhost_scriptModal(10, "ok"), 0);
    EXPECT_EQ(OpprettGGKategorierOgFeatures(nullptr), 0);
    // One scripted answer is still unused, so the dialog for id 10 was never shown.
    EXPECT_EQ(mdlhost_modalAnswersLeft(), 1) << "the theme table was asked for";
    // Drops the answer that was not used.
    mdlhost_clearDialogScripts();
    EXPECT_TRUE(rows("select mslink from category").empty());
    // No "Database" error in the text window is taken to mean no insert was tried.
    EXPECT_EQ(std::string(mdlhost_textWindow()).find("Database"), std::string::npos) << "no row was tried";
}

TEST_P(OppsettTest, ThemeDescriptionsFollowTheWordAndBangRule)
{
    // Four slots, but the test expects only two to be filled.
    TemaBeskrivelse p[4] = {};
    std::ofstream(tema_) << "! a comment line\n"
                            "1001 x F rest !Bygning med et langt navn som kuttes!\n"
                            "enord\n"
                            "Bygning;1001;BYGG;F;1001;2;1;0;0;0;0;KRYSS;1;1;0\n"
                            "12345 y L\n";
    // The key joins the first and third words ("1001" and "F"); the text between the bangs is cut
    // to 26 characters; "12345" and "L" make a six-character key, which the test expects to leave
    // p[1] empty.
    ASSERT_EQ(LesTemaBeskrivelser(p, tema_.c_str(), 4), 2);
    EXPECT_STREQ(p[0].nokkel, "1001F");
    EXPECT_STREQ(p[0].beskrivelse, "Bygning med et langt navn ");
    EXPECT_STREQ(p[1].nokkel, "") << "a key of six characters is not kept";
    EXPECT_STREQ(p[1].beskrivelse, "");
}

TEST_P(OppsettTest, TheCheckLogsEachKindOfFault)
{
    newProject();
    // Creates the ZERA tables that the inserts below write into.
    ASSERT_EQ(LagZeraTabeller(), 0);
    // The project's tables are read only when it has a category.
    run({"insert into category (mslink, cname) values (1, 'Veg')",
         "create table veg (mslink integer, \"veg-h\xF8yde\" varchar(10), vegtypeid integer)",
         "create table vegtype (mslink integer, navn varchar(20))",
         "insert into ugtable_cat (tablename, entitynum) values ('veg', 5)",
         "insert into ugtable_cat (tablename, entitynum) values ('vegtype', 6)",
         "insert into zera_temakode_konv (fra_kode, til_kode) values ('1001', '9999')",
         "insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste) values ('mangler_id', 'mangel', 0, 0)",
         "insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste) values ('ukjent', 'ukjent', 0, 0)",
         "insert into ugjoin_cat (table0, index0, table1, index1, value1) "
         "values ('veg', 'vegtypeid', 'vegtype', 'mslink', 'navn')",
         "insert into ugjoin_cat (table0, index0, table1, index1, value1) "
         "values ('veg', 'bredde', 'borte', 'mslink', 'navn')"});
    // The map project must be open and connected before the check can read the table catalog.
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    ASSERT_EQ(KobleTilGeoGraphics(), 0);

    // The check returns 0 even when it logs faults.
    EXPECT_EQ(KontrollerGGZeraDatabase(nullptr), 0);
    char sti[MDLHOST_MAXFILELENGTH];
    DbKontrollLoggSti(sti, sizeof sti);
    EXPECT_EQ(std::string(sti), dir_ + "/zvzera_dbcheck.log");
    std::string logg = readAll(sti);
    // rfind at position 0 tests that the log starts with the header.
    ASSERT_EQ(logg.rfind("Feilmeldinger/advarsler:\n========================\n", 0), 0u) << logg;
    // Each message is searched for after ": " and up to its newline, so only a whole message
    // matches.
    for (const char *linje : {
             "FEIL!  Kolonnenavnet 'veg-h\xF8yde' i tabell 'veg' inneholder bindestrek (-).",
             "FEIL!  Navnet '9999' i kolonne 2 i tabell 'ZERA_temakode_konv' finnes ikke som en feature-kode.",
             "FEIL!  Navnet 'mangler_id' i kolonne 1 i tabell 'ZERA_GG' finnes ikke i kolonne 'index0' i "
             "'ugjoin_cat'.",
             "FEIL!  Navnet 'ukjent' i kolonne 1 i tabell 'ZERA_GG' finnes ikke i kolonne 'index0' i 'ugjoin_cat' "
             "eller som kolonnenavn i en tabell.",
             "ADVARSEL!  Kolonne 'navn' i ZERA referansetabell 'vegtype' kan fjernes.",
             "FEIL!  Navnet 'bredde' i kolonne 'index0' i tabell 'ugjoin_cat' finnes ikke som kolonnenavn i "
             "tabell 'veg'.",
             "FEIL!  Navnet 'bredde' i kolonne 'index0' i tabell 'ugjoin_cat' slutter ikke p\xE5 'id'.",
             "FEIL!  Navnet 'borte' i kolonne 'table1' i tabell 'ugjoin_cat' finnes ikke som en tabell i "
             "databasen.",
         })
        EXPECT_NE(logg.find(std::string(": ") + linje + "\n"), std::string::npos) << linje << "\n" << logg;
    // The column name has both a hyphen and ø, but only the hyphen message is expected.
    EXPECT_EQ(logg.find("veg-h\xF8yde' i tabell 'veg' inneholder norske"), std::string::npos) << "one message a name";
    // The text window shows the table-catalog call the check made.
    EXPECT_NE(std::string(mdlhost_textWindow())
                  .find("geoProject_getTableCatalogTableName(GEO_ACTIVE_PROJECT) = 'ugtable_cat'"),
              std::string::npos);
}

// The other kinds of message, each from a fault of its own: each is logged
// once, and nothing else is.
TEST_P(OppsettTest, TheCheckLogsTheOtherKindsOfFaultOnceEach)
{
    newProject();
    ASSERT_EQ(LagZeraTabeller(), 0);
    // Shared tables that the cases' joins and the valid vegtype catalog row refer to.
    run({"insert into category (mslink, cname) values (1, 'Veg')",
         "create table vegtype (mslink integer, navn varchar(20))",
         "insert into ugtable_cat (tablename, entitynum) values ('vegtype', 6)",
         "create table bru (mslink integer, vegtypeid integer)"});
    // Each case is one fault, made by its own statements, paired with the one message it should
    // log.
    struct Case {
        std::vector<std::string> sql;
        const char *melding;
    } cases[] = {
        {{"insert into ugtable_cat (tablename, entitynum) values ('borte', 7)"},
         "FEIL!  Navnet 'borte' i tabell 'ugtable_cat' finnes ikke som en tabell i databasen."},
        {{"create table kai (mslink integer, \"h\xF8yde\" real)"},
         "FEIL!  Kolonnenavnet 'h\xF8yde' i tabell 'kai' inneholder norske tegn (\xC6\xD8\xC5\xE6\xF8\xE5)."},
        {{"create table \"v\xE6g\" (mslink integer)"},
         "FEIL!  Tabellnavnet 'v\xE6g' inneholder norske tegn (\xC6\xD8\xC5\xE6\xF8\xE5)."},
        {{"create table \"veg-kant\" (mslink integer)"}, "FEIL!  Tabellnavnet 'veg-kant' inneholder bindestrek (-)."},
        {{"insert into ugjoin_cat (table0, index0, table1, index1, value1) "
          "values ('borte0', 'vegtypeid', 'vegtype', 'mslink', 'navn')"},
         "FEIL!  Navnet 'borte0' i kolonne 'table0' i tabell 'ugjoin_cat' finnes ikke som en tabell i databasen."},
        {{"insert into ugjoin_cat (table0, index0, table1, index1, value1) "
          "values ('bru', 'vegtypeid', 'vegtype', 'nummer', 'navn')"},
         "FEIL!  Navnet 'nummer' i kolonne 'index1' i tabell 'ugjoin_cat' finnes ikke som kolonnenavn i tabell "
         "'vegtype'."},
        {{"insert into ugjoin_cat (table0, index0, table1, index1, value1) "
          "values ('bru', 'vegtypeid', 'vegtype', 'mslink', 'tekst')"},
         "FEIL!  Navnet 'tekst' i kolonne 'value1' i tabell 'ugjoin_cat' finnes ikke som kolonnenavn i tabell "
         "'vegtype'."},
    };
    // All faults are put in place before a single run of the check, so the messages must not mask
    // one another.
    for (const Case &c : cases)
        for (const std::string &sql : c.sql)
            run({sql});
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    ASSERT_EQ(KobleTilGeoGraphics(), 0);
    EXPECT_EQ(KontrollerGGZeraDatabase(nullptr), 0);
    std::string logg = readAll(dir_ + "/zvzera_dbcheck.log");
    for (const Case &c : cases) {
        std::string linje = std::string(": ") + c.melding + "\n";
        size_t funnet = logg.find(linje);
        EXPECT_NE(funnet, std::string::npos) << c.melding << "\n" << logg;
        if (funnet != std::string::npos) {
            // A second match after the first means the same message was logged twice.
            EXPECT_EQ(logg.find(linje, funnet + 1), std::string::npos) << "twice: " << c.melding;
        }
    }
    // The total must equal the seven cases, so no other message was logged.
    EXPECT_NE(logg.find("\nTotalt " + std::to_string(std::size(cases)) + " meldinger.\n"), std::string::npos) << logg;
}

TEST_P(OppsettTest, AnEmptyDatabaseGivesALogOfNoMessages)
{
    // No project was created, and the log still holds the header and a total of 0.
    EXPECT_EQ(KontrollerGGZeraDatabase(nullptr), 0);
    EXPECT_EQ(readAll(dir_ + "/zvzera_dbcheck.log"),
              "Feilmeldinger/advarsler:\n========================\n\nTotalt 0 meldinger.\n");
}

TEST_P(OppsettTest, TheStartCopiesTenThousandObjectTypesAndSkipsEmptyOnes)
{
    // One feature with a NULL object type comes first, then rows 2 to 10002 named K<i> with type
    // Type<i>.
    newProject();
    // A feature without an object type first, then 10,001 with one.
    run({"insert into category (mslink, cname) values (1, 'Veg')",
         "insert into feature (mslink, fcode, objtype) values (1, 'UDEFP', NULL)",
         "insert into feature (mslink, fcode, objtype) with recursive n(i) as (select 2 union all select i + 1 "
         "from n where i < 10002) select i, 'K' || i, 'Type' || i from n"});
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    // GGKobleTil fills stot only when this has been allocated.
    ASSERT_NE(allocateZeraTemaObjStruct(), nullptr);
    // Connects and then copies object types, skipping rows with an empty type.
    ASSERT_EQ(GGKobleTil(), 0);
    EXPECT_EQ(data_.punktModus, 1) << "never shared cells";
    // K2 is in slot 0 because the UDEFP row without a type was skipped instead of taking a slot.
    EXPECT_STREQ(stot->tema[0], "K2");
    EXPECT_STREQ(stot->objtype[0], "Type2");
    // The last slot holds K10001, the ten-thousandth typed row, so K10002 is not copied.
    EXPECT_STREQ(stot->tema[STOT_MAX_ENTRIES - 1], "K10001");
    EXPECT_STREQ(stot->objtype[STOT_MAX_ENTRIES - 1], "Type10001");
}

// The suite runs once for each backend name in dbtesting::kBackends; GetParam() returns that name,
// e.g. "postgresql".
INSTANTIATE_TEST_SUITE_P(Backends, OppsettTest, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
