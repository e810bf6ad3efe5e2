/*
 * Tests how the GG module loads the ZERA tables from a project database into zeraGGData, and how
 * it creates those tables in the host catalogue. Each test runs once per database backend. The
 * ZeraTabeller fixture's prepare widens columns and writes its own rows before each test, and the
 * tests read the loaded values straight away. Other tests change tables and call LesGGDatabase or
 * another entry point again, then check what changed and what stayed. NyeZeraTabeller checks the
 * catalogue entries made by LagZeraTabeller and sends head and general lines through a stored row
 * and back out.
 */
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "zeraggdb_testing.h"

namespace {

using ggtesting::GGTest;

class ZeraTabeller : public GGTest {
  protected:
    // The PostgreSQL columns are widened before the inserts, so overlong values reach the table
    // intact and the loader itself must decide to leave them out.
    void prepare() override
    {
        // Wider columns than the project's own, as a project made by other
        // tools may have (SQLite does not hold to the widths anyway).
        if (GetParam() == std::string("postgresql"))
            run({"alter table zera_gg alter column zera_navn type varchar(64)",
                 "alter table zera_temakode_konv alter column fra_kode type varchar(20)",
                 "alter table feature alter column fcode type varchar(20)"});
        // The map of these cases only, without the template's rows.
        run({"delete from zera_gg", "insert into zera_hoyde_temakoder values ('2001L', '3001L')",
             "insert into zera_hoyde_temakoder values ('2001L', '3002L')",
             "insert into zera_gg values ('k3', 'KVALITET', 3, 0, 'tre')",
             "insert into zera_gg values ('K1', 'KVALITET', 1, 1, 'en')",
             "insert into zera_gg values ('k2', 'kvalitet', 2, 0, NULL)",
             "insert into zera_gg values ('hode.kartid', 'KARTID', 1, 0, NULL)",
             // Too long for its field: left out, never cut into another.
             "insert into zera_gg values ('k4', 'ET_NAVN_SOM_ER_ALTFOR_LANGT_FOR_FELTET', 1, 0, NULL)",
             "insert into zera_temakode_konv values ('1001', '1002')",
             "insert into zera_temakode_konv values ('1234567890', '2')",
             "insert into zera_import values ('D:\\DATA\\Fil.ZER', 4, 1, 'Veg,Bygg')",
             "insert into feature (mslink, fcode, objtype) values (1, '2001L', 'Vegkant')",
             "insert into feature (mslink, fcode, objtype) values (2, 'UDEFP', NULL)",
             "insert into feature (mslink, fcode, objtype) values (3, '3001L', 'Kantlinje')",
             "insert into ugcategory (category, dgnfex) values (2, 'ortho')",
             "insert into category (mslink, cname) values (2, 'Foto')"});
        // Both backends end up with a 20-wide mapname; MapNameLimit counts on it. SQLite cannot
        // change a column's type, so there the table is dropped and recreated.
        if (GetParam() == std::string("postgresql"))
            run({"alter table maps alter column mapname type varchar(20)"});
        else
            run({"drop table maps", "create table maps (mslink integer, category integer, mapname varchar(20))"});
    }
};

// Both height rows share '2001L' in the first column. The first list holds it only once, with the
// next slot null, while the second list keeps both values. The count of 2 follows the rows, not
// the distinct first values.
TEST_P(ZeraTabeller, HeightThemesMarkRepeats)
{
    ASSERT_EQ(zeraGGData->antallHoydeTemaer, 2);
    EXPECT_STREQ(zeraGGData->hoydeAvrundingTemaer[0], "2001L");
    EXPECT_EQ(zeraGGData->hoydeAvrundingTemaer[1], nullptr);
    EXPECT_STREQ(zeraGGData->multHoydeTemaer[0], "3001L");
    EXPECT_STREQ(zeraGGData->multHoydeTemaer[1], "3002L");
    // The count limits the search: with 2 it reaches index 1 and finds '3002L', but with 1 it
    // looks only at index 0.
    EXPECT_EQ(FinnesIListe(zeraGGData->multHoydeTemaer, 2, "3002L"), 1);
    EXPECT_EQ(FinnesIListe(zeraGGData->multHoydeTemaer, 1, "3002L"), 0);
}

// With a single column, every value goes to the first list and the second list stays empty.
TEST_P(ZeraTabeller, OneColumnHeightTableLeavesTheSecondListEmpty)
{
    run({"drop table zera_hoyde_temakoder", "create table zera_hoyde_temakoder (tema varchar(11))",
         "insert into zera_hoyde_temakoder values ('2001L')"});
    LesGGDatabase();
    ASSERT_EQ(zeraGGData->antallHoydeTemaer, 1);
    EXPECT_STREQ(zeraGGData->hoydeAvrundingTemaer[0], "2001L");
    EXPECT_EQ(zeraGGData->multHoydeTemaer[0], nullptr);
}

// Five rows are inserted and 'k4' is dropped for its long name, which leaves 4. Names and columns
// are lower-cased, so 'K1' becomes "k1" and both spellings of KVALITET become "kvalitet". The rows
// are sorted by name and then by position, so "kartid" comes first and the kvalitet rows follow at
// positions 1 to 3.
TEST_P(ZeraTabeller, ZeraGGSortedAndLowerCased)
{
    ASSERT_EQ(zeraGGData->antallZeraGGRader, 4);
    const ZeraGGRad *r = zeraGGData->zeraGGRader;
    EXPECT_STREQ(r[0].zeraNavn, "kartid");
    EXPECT_STREQ(r[0].kolonne, "hode.kartid");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_STREQ(r[i].zeraNavn, "kvalitet");
        EXPECT_EQ(r[i].posisjon, i);
    }
    EXPECT_STREQ(r[1].kolonne, "k1");
    EXPECT_EQ(r[1].aapenListe, 1);
    EXPECT_STREQ(r[1].tekst, "en");
}

// The ten-character code '1234567890' is kept. The import file name is lower-cased, but the
// category list keeps its case. The header and genattr column counts come from the template's
// tables.
TEST_P(ZeraTabeller, ThemeConversionImportRegisterAndObjectTypes)
{
    ASSERT_EQ(zeraGGData->antallTemakodeKonv, 2);
    EXPECT_STREQ(zeraGGData->temakodeKonv[1].fraKode, "1234567890");
    ASSERT_EQ(zeraGGData->antallZeraImportRader, 1);
    EXPECT_STREQ(zeraGGData->zeraImportRader[0].filnavn, "d:\\data\\fil.zer");
    EXPECT_EQ(zeraGGData->zeraImportRader[0].hodeid, 4);
    EXPECT_STREQ(zeraGGData->zeraImportRader[0].kategori_navn, "Veg,Bygg");
    // A feature without an object type does not hide the ones after it.
    ASSERT_EQ(zeraGGData->antallObjTypeRader, 2);
    EXPECT_STREQ(zeraGGData->objTypeRader[1].fcode, "3001L");
    EXPECT_STREQ(zeraGGData->objTypeRader[1].objtype, "Kantlinje");
    EXPECT_EQ(zeraGGData->kategoriValgt[1], 1);
    EXPECT_EQ(zeraGGData->antallHodeKolonner, 35);
    EXPECT_STREQ(zeraGGData->genAttrKolonner[0].navn, "mslink");
    EXPECT_EQ(zeraGGBrukerGrensesnittData->hodeValg, 1);
}

// Codes of 11 and 13 characters are not stored and not shortened. The counts stay at 2, and no
// conversion ends up with target '3'.
TEST_P(ZeraTabeller, OverlongCodesAreLeftOut)
{
    run({"insert into zera_temakode_konv values ('12345678901', '3')",
         "insert into feature (mslink, fcode, objtype) values (4, '1234567890123', 'Lang')"});
    LesGGDatabase();
    EXPECT_EQ(zeraGGData->antallTemakodeKonv, 2);
    for (int i = 0; i < zeraGGData->antallTemakodeKonv; ++i)
        EXPECT_STRNE(zeraGGData->temakodeKonv[i].tilKode, "3");
    EXPECT_EQ(zeraGGData->antallObjTypeRader, 2);
}

TEST_P(ZeraTabeller, MapNameLimit)
{
    // Extensions dgn and ortho, mapname of 20: 20 - 5 - 1.
    EXPECT_EQ(zeraGGData->maksKartnavn, 14);
    // When maps has no column named mapname, the limit falls to 8.
    run({"drop table maps", "create table maps (mslink integer, category integer, kart varchar(20))"});
    FinnMaksKartnavn();
    EXPECT_EQ(zeraGGData->maksKartnavn, 8);
    // A 5-wide mapname would give 5 - 5 - 1 = -1 under the rule above, so the test only requires
    // the limit to stay positive.
    run({"drop table maps", "create table maps (mslink integer, category integer, mapname varchar(5))"});
    FinnMaksKartnavn();
    EXPECT_GT(zeraGGData->maksKartnavn, 0);
}

// The row 'k9' is added before any call, so a reload shows up as a count of 5. The count stays 4
// after GGSystemFunksjon2 and becomes 5 only after GGSystemFunksjon1.
TEST_P(ZeraTabeller, SystemFunctionsActOnEverySecondCall)
{
    run({"insert into zera_gg values ('k9', 'NY', 1, 0, NULL)"});
    GGSystemFunksjon2();
    EXPECT_EQ(zeraGGData->antallZeraGGRader, 4);
    GGSystemFunksjon1();
    EXPECT_EQ(zeraGGData->antallZeraGGRader, 5);
    GGSystemFunksjon2();
    EXPECT_EQ(zeraGGData->antallZeraGGRader, 5);
    // A reopened project reaches the module through the two functions.
    run({"insert into zera_gg values ('k8', 'NY2', 1, 0, NULL)"});
    GGSystemFunksjon1();
    // After 'k8' is inserted and GGSystemFunksjon1 is called, the reload happens when the project
    // is opened, giving 6.
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    EXPECT_EQ(zeraGGData->antallZeraGGRader, 6);
}

// Every ZERA table is dropped, along with feature's objtype column. The text window is cleared
// first, so the checks see only what this load writes.
TEST_P(ZeraTabeller, MissingTablesGiveEmptyLists)
{
    run({"drop table zera_gg", "drop table zera_hoyde_temakoder", "drop table zera_import",
         "drop table zera_temakode_konv", "drop table hode"});
    run({"alter table feature drop column objtype"});
    mdlhost_clearTextWindow();
    LesGGDatabase();
    EXPECT_EQ(zeraGGData->antallZeraGGRader, 0);
    EXPECT_EQ(zeraGGData->zeraGGRader, nullptr);
    EXPECT_EQ(zeraGGData->antallHoydeTemaer, 0);
    EXPECT_EQ(zeraGGData->antallZeraImportRader, 0);
    EXPECT_EQ(zeraGGData->antallTemakodeKonv, 0);
    EXPECT_EQ(zeraGGData->antallObjTypeRader, 0);
    EXPECT_EQ(zeraGGData->antallHodeKolonner, 0);
    // Nothing is reported (the test runs outside an application, which
    // zvlib's application name says on its own).
    EXPECT_EQ(std::string(mdlhost_textWindow()).find("Error in command"), std::string::npos);
    EXPECT_EQ(std::string(mdlhost_textWindow()).find("ERROR"), std::string::npos);
}

// A database that stops answering leaves the tables as they were loaded.
TEST_P(ZeraTabeller, ReloadThatFailsKeepsTheTables)
{
    ASSERT_EQ(zeraGGData->antallZeraGGRader, 4);
    // These counts are kept so they can be compared after the failed load.
    int cached = zeraGGData->antallBufredeTabeller, head = zeraGGData->antallHodeKolonner;
    ASSERT_GT(cached, 0);
    ASSERT_GT(head, 0);
    // Closing the connection makes the next LesGGDatabase fail.
    mdlhost_dbClose();
    mdlhost_clearTextWindow();
    LesGGDatabase();
    std::string said = mdlhost_textWindow();
    EXPECT_NE(said.find("tabellene fra forrige innlesing beholdes"), std::string::npos) << said;
    EXPECT_EQ(zeraGGData->antallZeraGGRader, 4);
    EXPECT_EQ(zeraGGData->antallBufredeTabeller, cached);
    EXPECT_EQ(zeraGGData->antallHodeKolonner, head);
    EXPECT_EQ(zeraGGData->antallHoydeTemaer, 2);
    EXPECT_NE(FinnBufretTabell("hode"), nullptr);
    // Once the database is reopened, a load replaces the kept rows again: the emptied zera_gg
    // gives 0.
    ASSERT_EQ(mdlhost_dbOpen(db_.name().c_str()), 0);
    run({"delete from zera_gg"});
    LesGGDatabase();
    EXPECT_EQ(zeraGGData->antallZeraGGRader, 0);
}

// When the category table is empty, the load brings in no ZERA rows and leaves the project text
// empty.
TEST_P(ZeraTabeller, ProjectWithoutCategoriesLoadsNothing)
{
    run({"delete from category"});
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    LesGGDatabase();
    EXPECT_EQ(zeraGGData->antallZeraGGRader, 0);
    EXPECT_STREQ(zeraGGBrukerGrensesnittData->prosjektTekst, "");
}

// The linking application's seed chooser runs at every load with the seed
// as it was before; once the module is freed its records are gone and
// neither the chooser nor the settings are touched again.
int seedValg = 0;
std::string seedFoer;
// Counts its calls and records the seed it was handed, then writes a fixed name. The caller's
// buffer must hold at least 256 bytes.
void velgSeed(char *seed, const char *forrige)
{
    ++seedValg;
    seedFoer = forrige;
    std::snprintf(seed, 256, "%s", "valgt.dgn");
}

// The chooser is called once per load and receives the earlier seed. Without a chooser, the seed
// is emptied and the call count stays the same.
TEST_P(ZeraTabeller, TheSeedChooserRunsAtEachLoadUntilTheModuleIsFreed)
{
    int modus = 1;
    char seed[256] = "forrige.dgn";
    SettGGInnstillinger(&modus, seed, velgSeed);
    seedValg = 0;
    LesGGDatabase();
    EXPECT_EQ(seedValg, 1);
    EXPECT_EQ(seedFoer, "forrige.dgn");
    EXPECT_STREQ(seed, "valgt.dgn");
    // Without a chooser the seed is left empty by the load.
    SettGGInnstillinger(&modus, seed, nullptr);
    LesGGDatabase();
    EXPECT_EQ(seedValg, 1);
    EXPECT_STREQ(seed, "");

    // A new seed is set just before the module is freed, so any later write to it would show up.
    std::snprintf(seed, sizeof seed, "%s", "beholdt.dgn");
    SettGGInnstillinger(&modus, seed, velgSeed);
    FrigiGGModul();
    EXPECT_EQ(zeraGGData, nullptr);
    EXPECT_EQ(zeraGGBrukerGrensesnittData, nullptr);
    LesGGDatabase();
    EXPECT_EQ(seedValg, 1);
    EXPECT_STREQ(seed, "beholdt.dgn");
}

// Each TEST_P runs once per backend name; GetParam returns that name and prepare compares it with
// "postgresql".
INSTANTIATE_TEST_SUITE_P(Backends, ZeraTabeller, ::testing::ValuesIn(dbtesting::kBackends));

class NyeZeraTabeller : public GGTest {
  protected:
    // A ZERA line into the row as the import places it: each value by the
    // ZERA_GG row of its name and position, else the column named by the
    // name (lower case, "-" to "_").  False when a value finds no column.
    static bool toRow(const std::string &line, DbKolonne *r, int n)
    {
        // The ZERA name is everything before the first blank, and its values are everything after
        // it.
        size_t blank = line.find(' ');
        std::string name = line.substr(0, blank), rest = line.substr(blank + 1);
        TilSmaaBokstaver(name.data());
        // When a quote is present, splitting on '"' keeps quoted text as one value. For example,
        // PRODUSENT "Kart og Data AS" gives the single value "Kart og Data AS".
        char sep = rest.find('"') != std::string::npos ? '"' : ' ';
        std::vector<std::string> values;
        std::stringstream in(rest);
        // Empty pieces are skipped, so repeated separators add nothing. "GEOSYS 1 2 33" gives "1",
        // "2" and "33".
        for (std::string v; std::getline(in, v, sep);)
            if (!v.empty())
                values.push_back(v);
        // Positions count from 1 so they match the posisjon of the ZERA_GG rows. A row with
        // posisjon 0 matches every position. A later matching row overrides an earlier one,
        // because the loop does not stop.
        for (size_t p = 1; p <= values.size(); ++p) {
            std::string column = name;
            BindestrekTilUnderstrek(column.data());
            for (int i = 0; i < zeraGGData->antallZeraGGRader; ++i) {
                const ZeraGGRad &g = zeraGGData->zeraGGRader[i];
                if (name == g.zeraNavn && (g.posisjon == 0 || g.posisjon == static_cast<int>(p)))
                    column = g.kolonne;
            }
            // The column is found by a straight search through the row's columns. Returning false
            // lets the caller print the line whose value found no column.
            int k = 0;
            while (k < n && column != r[k].navn)
                ++k;
            if (k == n)
                return false;
            SettKolonneVerdi(&r[k], values[p - 1].c_str());
        }
        return true;
    }
};

// A second LagZeraTabeller returns 0 and leaves the catalogue at five tables.
TEST_P(NyeZeraTabeller, EnteredAfterTheCatalogueOnceOnly)
{
    // The fixture made them after the host's catalogue; again changes nothing.
    ASSERT_EQ(LagZeraTabeller(), 0);
    EXPECT_EQ(query("select count(*) from ugtable_cat"), "5");
    // The kept lines' table is joined from genattr and named "*" once.
    EXPECT_EQ(query("select count(*) from ugjoin_cat where table0 = 'genattr' and index0 = 'andre_egenskaperid' "
                    "and table1 = 'andre_egenskaper' and index1 = 'mslink' and value1 = 'tekst'"),
              "1");
    EXPECT_EQ(query("select zera_navn from zera_gg where kolonne = 'andre_egenskaperid'"), "*");
    EXPECT_EQ(query("select count(*) from zera_gg where kolonne = 'andre_egenskaperid'"), "1");
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    // After the project is opened, the control block lists the five tables in catalogue order,
    // numbered 1 to 5.
    const GeoControlBlock *b = mdlhost_gisControlBlock();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->entityCount, 5);
    const char *tabeller[] = {"FEATURE", "MAPS", "HODE", "GENATTR", "ANDRE_EGENSKAPER"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(b->entityTables[i], tabeller[i]);
        EXPECT_EQ(b->entityNumbers[i], i + 1) << tabeller[i];
    }
    LesGGDatabase();
    EXPECT_EQ(zeraGGData->antallHodeKolonner, 35);
    EXPECT_EQ(zeraGGData->antallGenAttrKolonner, 18);
    // mslink is their key.
    for (const char *t : {"hode", "genattr"}) {
        // The first insert of mslink 1 succeeds. The second, with the same mslink, must be
        // rejected with a nonzero result.
        run({std::string("insert into ") + t + " (mslink) values (1)"});
        EXPECT_NE(mdlDB_processSQL((std::string("insert into ") + t + " (mslink) values (1)").c_str()), 0) << t;
    }
}

// Every head line and general attribute the import stores finds a column
// of the template and comes back under its ZERA name.
TEST_P(NyeZeraTabeller, HeadAndGeneralLinesComeBackAsTheyWent)
{
    const std::vector<std::string> head = {
        "KOORDSYS 22",
        "TRANSSYS 23 0.000000 1.000000 2.500000 0.000000 -3.000000 0.000000",
        "GEOSYS 1 2 33",
        "GEOKOORD 2",
        "ORIGO-N\xD8 0 300000",
        "ENHET 0.010000",
        "ENHET-H 0.001000",
        "VERT-DATUM NNX NNY",
        "MIN-N\xD8 6600000 250000",
        "MAX-N\xD8 6700000 350000",
        "KARTID Testkart-1",
        "PRODUSENT \"Kart og Data AS\"",
        "EIER \"Testkommunen Vest\"",
        "TEGNSETT ISO8859-1",
        "ZERA-VERSJON 4.5",
        "ZERA-NIV\xC5 4",
        "FKB-DATA FKBX1 FKBX2 FKBX3",
    };
    const std::vector<std::string> general = {
        "H\xD8YDE 12.500000", "KVALITET 82 1 2", "ENHET 0.010000", "HOB 0.500000", "MEDIUM T", "KOMM 3",
        "HREF R", "STATUS A", "DIM 1.500000 2.000000", "DATO 20240115",
    };
    // headMode is passed to SkrivDbEgenskaper, and back is the ggtesting list that collects the
    // lines it writes.
    struct {
        const char *table;
        const std::vector<std::string> &lines;
        int headMode;
        std::vector<std::string> &back;
    } cases[] = {{"HODE", head, 1, ggtesting::hodeLinjer}, {"GENATTR", general, 0, ggtesting::genAttrLinjer}};
    for (auto &c : cases) {
        int n = 0;
        DbKolonne *r = nullptr;
        ASSERT_EQ(HentKolonneListe(&r, &n, c.table), 0);
        for (auto &line : c.lines)
            EXPECT_TRUE(toRow(line, r, n)) << line;
        // The row is freed before the result is checked, so a failed assertion does not leave it
        // allocated.
        long m = FinnEllerSettInnRad(r, n, c.table);
        FrigiRad(r, n);
        ASSERT_GT(m, 0) << c.table << ": " << error();
        // From the database, not the cache that the insert filled.
        LesGGDatabase();
        // The list is cleared so it holds only this table's lines.
        c.back.clear();
        ASSERT_EQ(SkrivDbEgenskaper(c.table, m, c.headMode), 0);
        // Both sides are sorted because the lines may be written in a different order; only the
        // set of lines is compared.
        auto want = c.lines, got = c.back;
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << c.table;
    }
}

TEST_P(NyeZeraTabeller, ATableOrNumberTheCatalogueHasIsLeft)
{
    // The catalogue is edited first: every entry above 2 is removed, then vegdata is added at 3,
    // GENATTR at 9 and veglenke at 5.
    run({"delete from ugtable_cat where entitynum > 2",
         "insert into ugtable_cat (tablename, entitynum) values ('vegdata', 3)",
         "insert into ugtable_cat (tablename, entitynum) values ('GENATTR', 9)"});
    run({"delete from ugtable_cat where lower(tablename) = 'andre_egenskaper'",
         "insert into ugtable_cat (tablename, entitynum) values ('veglenke', 5)"});
    ASSERT_EQ(LagZeraTabeller(), 0);
    // A total of six rows leaves no place for a hode entry. GENATTR keeps number 9 even though it
    // is spelled in upper case.
    EXPECT_EQ(query("select count(*) from ugtable_cat"), "6");
    EXPECT_EQ(query("select count(*) from ugtable_cat where tablename = 'hode'"), "0");
    EXPECT_EQ(query("select entitynum from ugtable_cat where lower(tablename) = 'genattr'"), "9");
    // Number 5 taken: the kept lines' table comes after the largest.
    EXPECT_EQ(query("select entitynum from ugtable_cat where tablename = 'andre_egenskaper'"), "10");
}

INSTANTIATE_TEST_SUITE_P(Backends, NyeZeraTabeller, ::testing::ValuesIn(dbtesting::kBackends));

// When MDLHOST_GISPROJECT is not defined, connecting returns DB_FEIL and no module data is
// created.
TEST(ZeraTabellerUtenProsjekt, ConnectFailsWithTheAlert)
{
    mdlSystem_defineCfgVar("MDLHOST_GISPROJECT", nullptr);
    EXPECT_EQ(KobleTilGeoGraphics(), DB_FEIL);
    EXPECT_EQ(zeraGGData, nullptr);
}

} // namespace
