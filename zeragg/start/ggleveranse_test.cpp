// The GIS build on files shaped like real deliveries, on SQLite and on
// PostgreSQL, through the roads a user takes: a project made from a theme
// table whose rows name object types only, a batch import of files that
// carry object types and no theme key (nested groups, quality with
// sub-keys, overlapping areas, a map id of several words), and the export
// command run by keyins on what the import stored.
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/mdldb.h"
#include "db_testing.h"
#include "dgn/mdldgn.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "frame_testing.h"
#include "ggstart_testing.h"
#include "gis/mdlgis.h"

namespace fs = std::filesystem;

using namespace ggstart;

namespace {

// The head of a delivery: ISO 8859-1, unit 0.01, a map id of several words.
std::string hode(int nivaa, const char *kartid = "\"Eksempel \xD8vre S\xE6ter\"")
{
    return ".HODE\n..TEGNSETT ISO8859-1\n..TRANSPAR\n...KOORDSYS 22\n...ORIGO-N\xD8 0 0\n...ENHET 0.01\n"
           "..OMR\xC5" "DE\n...MIN-N\xD8 -100 -100\n...MAX-N\xD8 3000 3000\n..KARTID " +
           std::string(kartid) + "\n..PRODUSENT \"Eksempel kommune\"\n..ZERA-VERSJON 4.0\n..ZERA-NIV\xC5 " +
           std::to_string(nivaa) + "\n";
}

// A line of an object type alone, with the lines no column takes.
std::string grense(int serie, const char *objtype, const std::string &punkter, const std::string &ekstra = "")
{
    return ".KURVE " + std::to_string(serie) + ":\n..OBJTYPE " + objtype + "\n" + ekstra + "..N\xD8\n" + punkter;
}

// The theme table a scan of such files gives: object-type rows of theme 0,
// and one row of a theme.
constexpr const char *TEMAER = "Valgkretsgrense;0;FKB;L;Valgkretsgrense;2;1;0;0;0;0;KRYSS;1;1;0\n"
                               "Valgkrets;0;FKB;F;Valgkrets;3;1;0;0;0;0;KRYSS;1;1;0\n"
                               "Vegkant;0;FKB;L;Vegkant;4;1;0;0;0;0;KRYSS;1;1;0\n"
                               "Kum;0;FKB;P;Kum;5;1;0;0;0;0;KRYSS;1;1;0\n"
                               "Vegkant;0;FKB;P;Vegkant;6;1;0;0;0;0;KRYSS;1;1;0\n"
                               "Veglenke;7001;VEG;L;7001;2;1;0;0;0;0;KRYSS;1;1;0\n";

class Leveranse : public frametest::FrameTest, public ::testing::WithParamInterface<const char *> {
  protected:
    // The theme table the project is made from.
    virtual const char *temaer() const { return TEMAER; }
    void SetUp() override
    {
        FrameTest::SetUp();
        for (const char *d : {"zer", "dgn", "kart", "indeks", "tmp", "prefs", "ut"})
            fs::create_directories(path(d));
        DBTEST_OPEN(db_, GetParam());
        mdlhost_dbClose();
        writeFile("tema.tem", temaer());
        DPoint3d origo{0, 0, 0};
        ASSERT_EQ(mdlhost_dgnCreateFile(path("seed.dgn").c_str(), 0, 1000.0, "m", &origo), 0);
        writeFile("host.cfg", "MS_MDL = " + appPath("gis") + "\nMDLHOST_GISPROJECT = " + db_.name() +
                                  "\nMDLHOST_GISMAPDIR = " + path("kart") + "/\nMDLHOST_GISINDEXDIR = " +
                                  path("indeks") + "/\nMS_GEOSEEDFILE = " + path("seed.dgn") +
                                  "\nZVZERA_TEMAFIL = " + path("tema.tem") + "\nMS_USERPREF = " +
                                  path("prefs/user.upf") + "\nMDLHOST_USERPREF = " + path("prefs/host.upf") +
                                  "\nZV_DIR = " + dir_ + "/\nZVZERA_TEMP = " + path("tmp") + "/\nZV_CELL = " ZERA_SOURCE_DIR
                                  "/samples/\n");
        // The project as the set-up script makes it, then a table for the
        // features' rows.
        ASSERT_EQ(kjoer({"gis create " + db_.name(), "mdl load zvzera", "zvzera gg opprett kategorier",
                         "zvzera avslutt"}),
                  0)
            << lesAlt(path("err.txt"));
        sql({"create table objekt (mslink integer primary key, mapid integer, hodeid integer, attribid integer)",
             "insert into ugtable_cat (tablename, entitynum) values ('objekt', 10)",
             "update feature set tablename = 'objekt' where fcode not like 'UDEF%'"});
    }
    void TearDown() override
    {
        mdlMapProject_close();
        mdlhost_dbClose();
        FrameTest::TearDown();
    }
    void sql(std::initializer_list<std::string> setninger)
    {
        ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
        for (const std::string &s : setninger) {
            char e[512] = "";
            int rc = mdlDB_processSQL(s.c_str());
            mdlDB_getErrorText(e, sizeof e);
            EXPECT_EQ(rc, 0) << s << ": " << e;
        }
        mdlMapProject_close();
        mdlhost_dbClose();
    }
    // Every row of the query, its columns joined by "|" (NULL as "-").
    std::vector<std::string> rader(const std::string &sporring)
    {
        std::vector<std::string> ut;
        EXPECT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
        EXPECT_EQ(mdlDB_openCursor(sporring.c_str()), 0) << sporring;
        MS_SQLDA r{};
        while (mdlDB_fetchRow(&r) == 0) {
            std::string linje;
            for (int i = 0; i < r.numColumns; i++)
                linje += std::string(i ? "|" : "") + (r.values[i] ? r.values[i] : "-");
            ut.push_back(linje);
        }
        mdlDB_closeCursor();
        mdlMapProject_close();
        mdlhost_dbClose();
        return ut;
    }
    long tall(const std::string &sporring)
    {
        std::vector<std::string> r = rader(sporring);
        return r.empty() ? -1 : std::atol(r[0].c_str());
    }
    // The host program with these keyins, its text window in out.txt; its
    // exit status.
    int kjoer(std::initializer_list<std::string> keyins)
    {
        std::string k = "env -u MDLHOST_ECHO '" MDLHOST_PROGRAM "' -c '" + path("host.cfg") + "'";
        for (const std::string &s : keyins)
            k += " -k '" + s + "'";
        k += " >'" + path("out.txt") + "' 2>'" + path("err.txt") + "'";
        int raw = std::system(k.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // A batch import job of the files; the keyin that runs it.
    std::string importjobb(const std::string &navn, const std::string &filer)
    {
        writeFile(navn, "Type: IMPORT\nTemafil: " + path("tema.tem") + "\nSeedfil: " + path("seed.dgn") +
                            "\nZERA-dir: " + path("zer") + "/\nDGN-dir: " + path("dgn") + "/\n" + filer);
        return "mdl load zvzera MS_INITAPPS -i" + path(navn) + " -i" + path(navn + ".rep");
    }

    dbtesting::TestDatabase db_;
};

// Files of object types alone go in under the features the set-up made of
// the object-type rows; an element of an object type without a feature is
// named in the log, and a file of which nothing could be stored fails in
// its block and is neither counted nor registered.
TEST_P(Leveranse, ObjectTypeRowsGiveFeaturesThatTakeFilesWithoutThemes)
{
    // One feature per object type and letter, each code of its own, the
    // object type kept; the theme row as before.
    EXPECT_EQ(rader("select fcode, fname, objtype from feature where fcode not like 'UDEF%' order by fcode"),
              (std::vector<std::string>{"0001L|0001L_Valgkretsgrense|Valgkretsgrense",
                                        "0002F|0002F_Valgkrets|Valgkrets", "0003L|0003L_Vegkant|Vegkant",
                                        "0003P|0003P_Vegkant|Vegkant", "0004P|0004P_Kum|Kum", "7001L|7001L|-"}));

    // Without the join behind genattr.andre_egenskaperid the lines no
    // column takes cannot be kept: the report says how many per file.
    sql({"delete from ugjoin_cat where lower(index0) = 'andre_egenskaperid'"});
    writeFile("zer/veg.zer", hode(3) + grense(1, "Vegkant", "0 0\n0 1000\n", "..OPPHAV Kommunen\n..MERKNAD Ny\n") +
                                 ".PUNKT 2:\n..OBJTYPE Kum\n..N\xD8\n500 500\n" +
                                 grense(3, "Fortau", "0 10\n0 900\n") +
                                 ".KURVE 4:\n..LTEMA 7001\n..N\xD8\n0 0\n900 0\n.SLUTT\n");
    writeFile("zer/fortau.zer", hode(3) + grense(1, "Fortau", "0 0\n0 1000\n") + ".SLUTT\n");
    ASSERT_EQ(kjoer({importjobb("j.job", "Filnavn: * veg.zer\nFilnavn: * fortau.zer\n")}), 0)
        << lesAlt(path("err.txt"));
    std::string rapport = lesAlt(path("j.job.rep"));
    EXPECT_NE(rapport.find("1 ZERA-filer er importert"), std::string::npos) << rapport;
    EXPECT_NE(rapport.find("Feil! Ingen elementer fra " + path("zer/fortau.zer") + " er lagret"), std::string::npos)
        << rapport;
    // The register keeps names lower-cased.
    std::string veg = path("zer/veg.zer");
    for (char &c : veg)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(rader("select filnavn from zera_import"), std::vector<std::string>{veg});
    EXPECT_NE(rapport.find("2 egenskapslinjer fra " + path("zer/veg.zer") + " gikk tapt"), std::string::npos)
        << rapport;
    // The line, the point and the theme's line have their rows and stand
    // in the maps of their categories; the element without a feature is
    // named with its object type.
    EXPECT_EQ(rader("select m.mapname, count(*) from objekt o, maps m where o.mapid = m.mslink "
                    "group by m.mapname order by 1"),
              (std::vector<std::string>{"veg.fkb|2", "veg.veg|1"}));
    EXPECT_EQ(tall("select count(*) from objekt"), 3) << lesAlt(path("zer/veg.log")) << lesAlt(path("out.txt"));
    std::string logg = lesAlt(path("zer/veg.log"));
    EXPECT_NE(logg.find("Fortau"), std::string::npos) << logg;
    EXPECT_EQ(logg.find("Vegkant"), std::string::npos) << logg;
    EXPECT_NE(lesAlt(path("zer/fortau.log")).find("Fortau"), std::string::npos);
    EXPECT_FALSE(fs::exists(path("kart/fortau.fkb")));
}

// Election districts of object types alone at level 4: lines with their
// origin, capture date and quality sub-keys, two overlapping districts
// with a nested group each and no point feature for their type.
std::string valgkretser()
{
    const std::string kvalitet = "..OPPHAV \"Eksempel kommune\"\n..DATAFANGSTDATO 20200101\n"
                                 "..KVALITET\n...DATAFANGSTMETODE dig\n...N\xD8YAKTIGHET 200\n";
    return hode(4) + grense(1, "Valgkretsgrense", "0 0\n0 1000\n", kvalitet) +
           grense(2, "Valgkretsgrense", "0 1000\n1000 1000\n", kvalitet) +
           grense(3, "Valgkretsgrense", "1000 1000\n1000 0\n", kvalitet) +
           grense(4, "Valgkretsgrense", "1000 0\n0 0\n", kvalitet) +
           grense(5, "Valgkretsgrense", "500 500\n500 1500\n") + grense(6, "Valgkretsgrense", "500 1500\n1500 1500\n") +
           grense(7, "Valgkretsgrense", "1500 1500\n1500 500\n") + grense(8, "Valgkretsgrense", "1500 500\n500 500\n") +
           ".FLATE 10:\n..OBJTYPE Valgkrets\n..VKRETS\n...VKRETSNR 101\n...VKRETSNAVN \"\xD8vre S\xE6ter\"\n"
           "..REF :1 :2 :3 :4\n..N\xD8\n200 200\n"
           ".FLATE 11:\n..OBJTYPE Valgkrets\n..VKRETS\n...VKRETSNR 102\n...VKRETSNAVN Nedre\n"
           "..REF :5 :6 :7 :8\n..N\xD8\n700 700\n"
           // A theme whose feature has no object type, with one of its own.
           ".KURVE 12:\n..LTEMA 7001\n..OBJTYPE Veglenke\n..N\xD8\n1800 1800\n1900 1900\n.SLUTT\n";
}

// What the import stored comes back through the export command as a user
// runs it: the head of the stored row (its character set, unit and map id
// whole), every element and area with its object type, the lines no
// column takes in their order and nesting, and each area once, though the
// project has no point feature for the areas' type.
TEST_P(Leveranse, TheExportCommandGivesBackWhatTheImportStored)
{
    writeFile("zer/valg.zer", valgkretser());
    ASSERT_EQ(kjoer({importjobb("j.job", "Filnavn: * valg.zer\n")}), 0) << lesAlt(path("err.txt"));
    ASSERT_NE(lesAlt(path("j.job.rep")).find("1 ZERA-filer er importert"), std::string::npos)
        << lesAlt(path("j.job.rep"));
    ASSERT_EQ(kjoer({"design open " + path("dgn/valg.dgn"), "mdl load zvzera",
                     "answer modal 14 set OptionButton 12 1; select OptionButton 11 0; ok", "zvzera gg hent hode",
                     "fence points -1,-1 20,-1 20,20 -1,20", "answer file " + path("ut/valg.zer"),
                     "answer modal 3 ok", "zvzera eksport", "zvzera avslutt"}),
              0)
        << lesAlt(path("err.txt"));
    std::string ut = lesAlt(path("ut/valg.zer"));
    ASSERT_FALSE(ut.empty()) << lesAlt(path("out.txt"));
    // The stored head, not the standard one (DOSN8, unit 0.001, level 3):
    // the ISO set under the writer's name for it.
    EXPECT_NE(ut.find("..TEGNSETT DECM8\n"), std::string::npos) << ut;
    EXPECT_NE(ut.find("...ENHET 0.0100\n"), std::string::npos) << ut;
    EXPECT_NE(ut.find("..KARTID \"Eksempel \xD8vre S\xE6ter\"\n"), std::string::npos) << ut;
    EXPECT_NE(ut.find("..ZERA-NIV\xC5 4\n"), std::string::npos) << ut;
    // Each area once, and every group with its object type.
    EXPECT_EQ(antall(ut, "\n.FLATE "), 2) << ut;
    EXPECT_EQ(antall(ut, "\n.KURVE ") + antall(ut, "\n.LINJE "), 9) << ut;
    EXPECT_EQ(antall(ut, "\n.PUNKT "), 0) << ut;
    EXPECT_EQ(antall(ut, "..OBJTYPE Valgkretsgrense\n"), 8) << ut;
    EXPECT_EQ(antall(ut, "..OBJTYPE Valgkrets\n"), 2) << ut;
    EXPECT_NE(ut.find("..OBJTYPE Veglenke\n..LTEMA 7001\n"), std::string::npos) << ut;
    // The lines no column took, in their order and nesting.
    EXPECT_EQ(antall(ut, "..OPPHAV \"Eksempel kommune\"\n..DATAFANGSTDATO 20200101\n"), 4) << ut;
    EXPECT_EQ(antall(ut, "...DATAFANGSTMETODE dig\n...N\xD8YAKTIGHET 200\n"), 4) << ut;
    EXPECT_NE(ut.find("..VKRETS\n...VKRETSNR 101\n...VKRETSNAVN \"\xD8vre S\xE6ter\"\n"), std::string::npos) << ut;
    EXPECT_NE(ut.find("..VKRETS\n...VKRETSNR 102\n...VKRETSNAVN Nedre\n"), std::string::npos) << ut;
    EXPECT_EQ(ut.find("ANDRE-EGENSKAPERID"), std::string::npos) << ut;

    // Each map file names the levels of its own elements.
    for (const char *kart : {"kart/valg.fkb", "kart/valg.veg"}) {
        ASSERT_EQ(mdlSystem_newDesignFile(path(kart).c_str()), 0) << kart;
        DgnModelRefP model = mdlModelRef_getActive();
        MdlScanCriteria *sc = mdlScanCriteria_create();
        mdlScanCriteria_setModel(sc, model);
        std::vector<uint32_t> posisjoner(4096);
        int n = 0;
        mdlScanCriteria_scan(sc, posisjoner.data(), int(posisjoner.size()), &n);
        mdlScanCriteria_free(&sc);
        auto el = std::make_unique<MSElement>();
        int elementer = 0, uten = 0;
        for (int i = 0; i < n; ++i) {
            uint32_t nivaa = 0;
            char16_t navn[MDLHOST_MAX_LEVELNAME + 1] = u"";
            if (mdlElement_read(el.get(), model, posisjoner[size_t(i)]) != 0)
                continue;
            mdlElement_getProperties(&nivaa, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, el.get());
            ++elementer;
            if (mdlLevel_getName(navn, MDLHOST_MAX_LEVELNAME + 1, model, nivaa) != 0 || navn[0] == u'\0')
                ++uten;
        }
        EXPECT_GT(elementer, 0) << kart;
        EXPECT_EQ(uten, 0) << kart;
        mdlhost_closeDesignFile();
    }

    // Below level 4 the areas are named in the export's log as areas, not
    // counted as points.
    ASSERT_EQ(kjoer({"design open " + path("dgn/valg.dgn"), "mdl load zvzera",
                     "answer modal 14 set OptionButton 12 1; select OptionButton 11 0; ok", "zvzera gg hent hode",
                     "fence points -1,-1 20,-1 20,20 -1,20", "answer file " + path("ut/valg3.zer"),
                     "answer modal 3 set Text 14 3; ok", "zvzera eksport", "zvzera avslutt"}),
              0)
        << lesAlt(path("err.txt"));
    std::string logg = lesAlt(path("out.txt"));
    EXPECT_EQ(logg.find("\nPUNKT "), std::string::npos) << logg;
    EXPECT_NE(logg.find("\nFLATE           2       2      0\n"), std::string::npos) << logg;
}

INSTANTIATE_TEST_SUITE_P(Backends, Leveranse, ::testing::ValuesIn(dbtesting::kBackends));

// A zoning plan: land-use areas that tile the plan, and zones that lie
// over them, partly over two, wholly inside one, or on one's own ring.
class Reguleringsplan : public Leveranse {
  protected:
    const char *temaer() const override
    {
        return "Formaalsgrense;0;FKB;L;Formaalsgrense;2;1;0;0;0;0;KRYSS;1;1;0\n"
               "Arealformaal;0;FKB;F;Arealformaal;3;1;0;0;0;0;KRYSS;1;1;0\n"
               "Sonegrense;0;FKB;L;Sonegrense;4;1;0;0;0;0;KRYSS;1;1;0\n"
               "Hensynssone;0;FKB;F;Hensynssone;5;1;0;0;0;0;KRYSS;1;1;0\n";
    }
    static std::string flate(int serie, const char *objtype, const char *formaal, const char *ref, const char *punkt)
    {
        return ".FLATE " + std::to_string(serie) + ":\n..OBJTYPE " + objtype + "\n..FORMAAL " + formaal +
               "\n..REF " + ref + "\n..N\xD8\n" + punkt + "\n";
    }
    static std::string plan()
    {
        return hode(4, "Reguleringsplan") +
               // Two land-use areas sharing the boundary 2.
               grense(1, "Formaalsgrense", "0 0\n0 1000\n") + grense(2, "Formaalsgrense", "0 1000\n1000 1000\n") +
               grense(3, "Formaalsgrense", "1000 1000\n1000 0\n") + grense(4, "Formaalsgrense", "1000 0\n0 0\n") +
               grense(5, "Formaalsgrense", "0 1000\n0 2000\n") + grense(6, "Formaalsgrense", "0 2000\n1000 2000\n") +
               grense(7, "Formaalsgrense", "1000 2000\n1000 1000\n") +
               // A zone over both, one inside the first, one on the
               // second's own ring.
               grense(11, "Sonegrense", "500 500\n500 1500\n") + grense(12, "Sonegrense", "500 1500\n1500 1500\n") +
               grense(13, "Sonegrense", "1500 1500\n1500 500\n") + grense(14, "Sonegrense", "1500 500\n500 500\n") +
               grense(15, "Sonegrense", "100 100\n100 300\n") + grense(16, "Sonegrense", "100 300\n300 300\n") +
               grense(17, "Sonegrense", "300 300\n300 100\n") + grense(18, "Sonegrense", "300 100\n100 100\n") +
               // The zones first, as a plan's file may have them: their
               // points come before the points of the areas they lie in.
               flate(21, "Hensynssone", "Flomfare", ":11 :12 :13 :14", "600 600") +
               flate(22, "Hensynssone", "Kulturmilj\xF8", ":15 :16 :17 :18", "200 200") +
               flate(23, "Hensynssone", "Stille omr\xE5" "de", ":5 :6 :7 :-2", "900 1900") +
               flate(24, "Arealformaal", "Bolig", ":1 :2 :3 :4", "50 50") +
               flate(25, "Arealformaal", "Friomr\xE5" "de", ":5 :6 :7 :-2", "950 1950") + ".SLUTT\n";
    }
};

// The plan's areas come back through the export command each once, with
// their own references: a zone whose point comes first and lies in the
// land-use area under it is not written again for that area's built ring.
TEST_P(Reguleringsplan, OverlappingAreasComeBackEachOnce)
{
    writeFile("zer/plan.zer", plan());
    ASSERT_EQ(kjoer({importjobb("j.job", "Filnavn: * plan.zer\n")}), 0) << lesAlt(path("err.txt"));
    ASSERT_NE(lesAlt(path("j.job.rep")).find("1 ZERA-filer er importert"), std::string::npos)
        << lesAlt(path("j.job.rep"));
    ASSERT_EQ(kjoer({"design open " + path("dgn/plan.dgn"), "mdl load zvzera",
                     "answer modal 14 set OptionButton 12 1; select OptionButton 11 0; ok", "zvzera gg hent hode",
                     "fence points -1,-1 30,-1 30,30 -1,30", "answer file " + path("ut/plan.zer"),
                     "answer modal 3 ok", "zvzera eksport", "zvzera avslutt"}),
              0)
        << lesAlt(path("err.txt"));
    std::string ut = lesAlt(path("ut/plan.zer"));
    ASSERT_FALSE(ut.empty()) << lesAlt(path("out.txt"));
    EXPECT_EQ(antall(ut, "\n.FLATE "), 5) << ut;
    EXPECT_EQ(antall(ut, "..OBJTYPE Arealformaal\n"), 2) << ut;
    EXPECT_EQ(antall(ut, "..OBJTYPE Hensynssone\n"), 3) << ut;
    for (const char *formaal : {"Bolig", "Friomr\xE5" "de", "Flomfare", "Kulturmilj\xF8", "Stille omr\xE5" "de"})
        EXPECT_EQ(antall(ut, std::string("..FORMAAL ") + formaal + "\n"), 1) << formaal << "\n" << ut;
    // The boundaries are written in file order, the land-use lines 1 to 7
    // and the zones' lines 8 to 15: each area refers to its own ring.
    for (const char *flate : {"..FORMAAL Bolig\n..REF :1 :2 :3 :4\n", "..FORMAAL Flomfare\n..REF :8 :9 :10 :11\n",
                              "..FORMAAL Kulturmilj\xF8\n..REF :12 :13 :14 :15\n"})
        EXPECT_NE(ut.find(flate), std::string::npos) << flate << ut;
    EXPECT_EQ(antall(ut, "\n.PUNKT "), 0) << ut;
}

INSTANTIATE_TEST_SUITE_P(Backends, Reguleringsplan, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
