// Batch jobs of the GIS build run by the host program as a child, on a
// project made from a theme table: each ZERA file goes into map files of
// its own name, one per category, with its rows; a file imported before is
// skipped and named; a statement that fails is named in the report and the
// next file is still imported.  And the import command as a user runs it:
// the map chosen in its dialog takes the objects.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "db/mdldb.h"
#include "dgn/mdlcell.h"
#include "dgn/mdldgn.h"
#include "frame_testing.h"
#include "ggstart_testing.h"
#include "gis/mdlgis.h"

namespace fs = std::filesystem;

using namespace ggstart;

namespace {

class GGBatchTest : public frametest::FrameTest {
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        for (const char *d : {"zer", "dgn", "kart", "indeks", "tmp", "prefs"})
            fs::create_directories(path(d));
        writeFile("tema.tem", "Veglenke;7001;VEG;L;7001;2;1;0;0;0;0;KRYSS;1;1;0\n"
                              ";3001;BYGG;L;3001;3;1;0;0;0;0;KRYSS;1;1;0\n");
        writeFile("zer/a.zer", zera(kurve(1, "7001", 0) + kurve(2, "3001", 10)));
        writeFile("zer/b.zer", zera(kurve(1, "7001", 20) + kurve(2, "7001", 30)));
        DPoint3d origo{0, 0, 0};
        ASSERT_EQ(mdlhost_dgnCreateFile(path("seed.dgn").c_str(), 1, 1000.0, "m", &origo), 0);
        konfigurasjon("kart");
        // The project from the theme table, then a table for the features' rows.
        ASSERT_EQ(kjoer({"gis create " + path("prosjekt.db"), "mdl load zvzera", "zvzera gg opprett kategorier",
                         "zvzera avslutt"}),
                  0)
            << lesAlt(path("err.txt"));
        sql({"create table objekt (mslink integer primary key, mapid integer, hodeid integer, attribid integer)",
             "insert into ugtable_cat (tablename, entitynum) values ('objekt', 10)",
             "update feature set tablename = 'objekt' where fcode not like 'UDEF%'"});
    }
    // The host's configuration, with the map files in kartmappe.
    void konfigurasjon(const std::string &kartmappe)
    {
        writeFile("host.cfg", "MS_MDL = " + appPath("gis") + "\nMDLHOST_GISPROJECT = " + path("prosjekt.db") +
                                  "\nMDLHOST_GISMAPDIR = " + path(kartmappe) + "/\nMDLHOST_GISINDEXDIR = " +
                                  path("indeks") + "/\nMS_GEOSEEDFILE = " + path("seed.dgn") +
                                  "\nZVZERA_TEMAFIL = " + path("tema.tem") + "\nMS_USERPREF = " +
                                  path("prefs/user.upf") + "\nMDLHOST_USERPREF = " + path("prefs/host.upf") +
                                  "\nZV_DIR = " + dir_ + "/\nZVZERA_TEMP = " + path("tmp") + "/\n");
    }
    void TearDown() override
    {
        mdlMapProject_close();
        mdlhost_dbClose();
        FrameTest::TearDown();
    }
    void sql(std::initializer_list<std::string> setninger)
    {
        ASSERT_EQ(mdlMapProject_open(path("prosjekt.db").c_str()), 0);
        for (const std::string &s : setninger)
            ASSERT_EQ(mdlDB_processSQL(s.c_str()), 0) << s;
        mdlMapProject_close();
        mdlhost_dbClose();
    }
    long tall(const std::string &sporring)
    {
        char svar[MDLDB_VALUE_SIZE] = "";
        EXPECT_EQ(mdlMapProject_open(path("prosjekt.db").c_str()), 0);
        EXPECT_EQ(mdlDB_sqlQuery(svar, sporring.c_str()), 0) << sporring;
        mdlMapProject_close();
        mdlhost_dbClose();
        return std::atol(svar);
    }
    // The host program with these keyins (with tekstvindu its text window
    // in out.txt); its exit status.
    int kjoer(std::initializer_list<std::string> keyins, bool tekstvindu = false)
    {
        std::string k = "env -u MDLHOST_ECHO '" MDLHOST_PROGRAM "'" + std::string(tekstvindu ? "" : " -q") + " -c '" +
                        path("host.cfg") + "'";
        for (const std::string &s : keyins)
            k += " -k '" + s + "'";
        k += " >'" + path("out.txt") + "' 2>'" + path("err.txt") + "'";
        int raw = std::system(k.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string jobb(const std::string &navn, const std::string &filer)
    {
        writeFile(navn, "Type: IMPORT\nTemafil: " + path("tema.tem") + "\nSeedfil: " + path("seed.dgn") +
                            "\nZERA-dir: " + path("zer") + "/\nDGN-dir: " + path("dgn") + "/\n" + filer);
        return "mdl load zvzera MS_INITAPPS -i" + path(navn) + " -i" + path(navn + ".rep");
    }
    // What a command prints on its standard output.
    static std::string utdata(const std::string &kommando)
    {
        std::string ut;
        if (FILE *p = popen(kommando.c_str(), "r")) {
            char buf[4096];
            for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
                ut.append(buf, n);
            pclose(p);
        }
        return ut;
    }
    static bool finnes(const char *verktoy)
    {
        return std::system(("command -v " + std::string(verktoy) + " >/dev/null 2>&1").c_str()) == 0;
    }
    long rader(const char *kart)
    {
        return tall(std::string("select count(*) from objekt o, maps m where o.mapid = m.mslink and m.mapname = '") +
                    kart + "'");
    }
};

TEST_F(GGBatchTest, EachFileGoesIntoMapsOfItsNameWithItsRowsAndIsRegisteredOnce)
{
    ASSERT_EQ(kjoer({jobb("j.job", "Filnavn: * a.zer\nFilnavn: * b.zer\n")}), 0) << lesAlt(path("err.txt"));
    std::string rapport = lesAlt(path("j.job.rep"));
    EXPECT_NE(rapport.find("2 ZERA-filer er importert"), std::string::npos) << rapport;

    // One map per file and category, made from the seed, with the rows of
    // its elements; the register names both files with their head rows.
    for (const char *kart : {"a.veg", "a.byg", "b.veg"})
        EXPECT_TRUE(fs::exists(path("kart/") + kart)) << kart;
    EXPECT_FALSE(fs::exists(path("kart/b.byg")));
    // GIS tools read the map files and the index file in the files' own CRS.
    for (const char *fil : {"kart/a.veg", "kart/b.veg", "indeks/index.dgn"}) {
        ASSERT_EQ(mdlSystem_newDesignFile(path(fil).c_str()), 0) << fil;
        EXPECT_EQ(mdlhost_dgnGetEpsg(mdlModelRef_getActive()), 25832) << fil;
        mdlhost_closeDesignFile();
    }
    EXPECT_EQ(tall("select count(*) from maps"), 3);
    EXPECT_EQ(rader("a.veg"), 1);
    EXPECT_EQ(rader("a.byg"), 1);
    EXPECT_EQ(rader("b.veg"), 2);
    EXPECT_EQ(tall("select count(*) from zera_import"), 2);
    EXPECT_EQ(tall("select count(*) from zera_import where hodeid in (select mslink from hode)"), 2);
    EXPECT_EQ(tall("select count(*) from objekt where hodeid is null"), 0);

    // The same job again: nothing imported twice, and the report says why.
    ASSERT_EQ(kjoer({jobb("j2.job", "Filnavn: * a.zer\nFilnavn: * b.zer\n")}), 0) << lesAlt(path("err.txt"));
    rapport = lesAlt(path("j2.job.rep"));
    EXPECT_NE(rapport.find("0 ZERA-filer er importert"), std::string::npos) << rapport;
    EXPECT_EQ(tall("select count(*) from objekt"), 4);
    EXPECT_EQ(tall("select count(*) from maps"), 3);
    EXPECT_EQ(tall("select count(*) from zera_import"), 2);
}

// A GIS tool reads each map file with its features in the ZERA file's CRS,
// and the database's own client reads the project's rows.
TEST_F(GGBatchTest, GisToolsReadTheMapFilesAndTheProjectsRows)
{
    for (const char *verktoy : {"ogrinfo", "sqlite3"})
        if (!finnes(verktoy))
            GTEST_SKIP() << verktoy << " is not installed";
    ASSERT_EQ(kjoer({jobb("j.job", "Filnavn: * a.zer\nFilnavn: * b.zer\n")}), 0) << lesAlt(path("err.txt"));
    struct Case {
        const char *kart;
        int elementer;
    } cases[] = {{"a.veg", 1}, {"a.byg", 1}, {"b.veg", 2}};
    for (const Case &c : cases) {
        std::string ut = utdata("ogrinfo -ro -so '" + path(std::string("kart/") + c.kart) + "' model_1 2>&1");
        EXPECT_NE(ut.find("Feature Count: " + std::to_string(c.elementer) + "\n"), std::string::npos)
            << c.kart << "\n" << ut;
        EXPECT_NE(ut.find("ID[\"EPSG\",25832]]"), std::string::npos) << c.kart << "\n" << ut;
    }
    EXPECT_EQ(utdata("sqlite3 '" + path("prosjekt.db") +
                     "' 'select m.mapname, count(*) from objekt o join maps m on o.mapid = m.mslink "
                     "group by m.mapname order by 1'"),
              "a.byg|1\na.veg|1\nb.veg|2\n");
    EXPECT_EQ(utdata("sqlite3 '" + path("prosjekt.db") + "' 'select count(*) from zera_import'"), "2\n");
}

// A project without categories takes no file: the report and the text
// window say so, and nothing is registered.
TEST_F(GGBatchTest, AProjectWithoutCategoriesImportsNothingAndSaysSo)
{
    sql({"delete from ugcategory", "delete from category"});
    ASSERT_EQ(kjoer({jobb("j.job", "Filnavn: * a.zer\nFilnavn: * b.zer\n")}, true), 0) << lesAlt(path("err.txt"));
    std::string rapport = lesAlt(path("j.job.rep")), tekst = lesAlt(path("out.txt"));
    const char *feil = "Prosjektet har ingen kategorier; ingenting er importert.";
    EXPECT_NE(rapport.find(feil), std::string::npos) << rapport;
    EXPECT_NE(tekst.find(feil), std::string::npos) << tekst;
    EXPECT_NE(rapport.find("0 ZERA-filer er importert"), std::string::npos) << rapport;
    EXPECT_EQ(tall("select count(*) from zera_import"), 0);
    EXPECT_EQ(tall("select count(*) from maps"), 0);
    EXPECT_EQ(tall("select count(*) from objekt"), 0);
    EXPECT_TRUE(fs::is_empty(path("kart")));
}

// Without a seed no new map file can be made: each such map is named once
// in the report and the text window and is not registered; a map file on
// disk that the project does not know yet is registered and takes its
// objects, and a file after a failed one is imported.
TEST_F(GGBatchTest, WithoutASeedOnlyMapsOnDiskAreTakenAndTheOthersAreNamed)
{
    DPoint3d origo{0, 0, 0};
    ASSERT_EQ(mdlhost_dgnCreateFile(path("dgn/arbeid.dgn").c_str(), 1, 1000.0, "m", &origo), 0);
    ASSERT_EQ(mdlhost_dgnCreateFile(path("kart/a.veg").c_str(), 1, 1000.0, "m", &origo), 0);
    fs::remove(path("seed.dgn"));
    // b.zer's own design needs the seed; a.zer goes into the open design.
    ASSERT_EQ(kjoer({"design open " + path("dgn/arbeid.dgn"),
                     jobb("j.job", "Filnavn: * b.zer\nFilnavn: arbeid.dgn a.zer\n")},
                    true),
              0)
        << lesAlt(path("err.txt"));
    std::string rapport = lesAlt(path("j.job.rep")), tekst = lesAlt(path("out.txt"));
    EXPECT_NE(rapport.find("Seedfil: " + path("seed.dgn") + " kan ikke kopieres"), std::string::npos) << rapport;
    std::string feil = "Feil ved opprettelse/referering av tegning: " + path("kart/a.byg") + "\n";
    EXPECT_NE(rapport.find(feil), std::string::npos) << rapport;
    EXPECT_EQ(rapport.find(feil), rapport.rfind(feil)) << "once per map\n" << rapport;
    EXPECT_NE(tekst.find(feil), std::string::npos) << tekst;
    EXPECT_NE(rapport.find("1 ZERA-filer er importert"), std::string::npos) << rapport;
    EXPECT_FALSE(fs::exists(path("kart/a.byg")));
    EXPECT_EQ(tall("select count(*) from maps"), 1);
    EXPECT_EQ(tall("select count(*) from ugmap"), 1);
    EXPECT_EQ(rader("a.veg"), 1);
    EXPECT_EQ(tall("select count(*) from objekt"), 1) << "a.byg's object is left out";
    EXPECT_EQ(tall("select count(*) from zera_import"), 1);
    EXPECT_EQ(tall("select count(*) from zera_import where filnavn like '%a.zer'"), 1);
}

// Map files that cannot be made or opened where the folder is writable (a
// folder stands at one's path, a file that is no design at the other's),
// then a map folder that is a file: each map is named in the report and
// the text window and is not registered, and the other maps and files are
// imported; a file none of whose maps could take an object is a failed
// item, not counted and not registered.
TEST_F(GGBatchTest, AMapFileThatCannotBeMadeIsNamedAndNotRegistered)
{
    fs::create_directories(path("kart/a.veg"));
    writeFile("kart/a.byg", "ikke en tegning\n");
    ASSERT_EQ(kjoer({jobb("j.job", "Filnavn: * a.zer\nFilnavn: * b.zer\n")}, true), 0) << lesAlt(path("err.txt"));
    std::string rapport = lesAlt(path("j.job.rep")), tekst = lesAlt(path("out.txt"));
    std::string feil;
    for (const char *kart : {"kart/a.veg", "kart/a.byg"}) {
        feil = "Feil ved opprettelse/referering av tegning: " + path(kart) + "\n";
        EXPECT_NE(rapport.find(feil), std::string::npos) << rapport;
        EXPECT_NE(tekst.find(feil), std::string::npos) << tekst;
    }
    EXPECT_NE(rapport.find("1 ZERA-filer er importert"), std::string::npos) << rapport;
    EXPECT_NE(rapport.find("Feil! Ingen elementer fra " + path("zer/a.zer") + " er lagret"), std::string::npos)
        << rapport;
    EXPECT_EQ(tall("select count(*) from maps where mapname like 'a.%'"), 0) << rapport;
    EXPECT_EQ(tall("select count(*) from maps"), 1);
    EXPECT_EQ(tall("select count(*) from ugmap"), 1);
    EXPECT_EQ(rader("b.veg"), 2);
    EXPECT_EQ(tall("select count(*) from objekt"), 2);
    EXPECT_EQ(tall("select count(*) from zera_import"), 1);
    EXPECT_EQ(tall("select count(*) from zera_import where filnavn like '%b.zer'"), 1);

    // Map files into a folder whose path is a file.
    writeFile("kartfil", "ikke en mappe\n");
    konfigurasjon("kartfil");
    writeFile("zer/c.zer", zera(kurve(1, "7001", 40) + kurve(2, "3001", 50)));
    ASSERT_EQ(kjoer({jobb("j2.job", "Filnavn: * c.zer\n")}, true), 0) << lesAlt(path("err.txt"));
    rapport = lesAlt(path("j2.job.rep"));
    tekst = lesAlt(path("out.txt"));
    for (const char *kart : {"kartfil/c.veg", "kartfil/c.byg"}) {
        feil = "Feil ved opprettelse/referering av tegning: " + path(kart) + "\n";
        EXPECT_NE(rapport.find(feil), std::string::npos) << rapport;
        EXPECT_NE(tekst.find(feil), std::string::npos) << tekst;
    }
    EXPECT_EQ(tall("select count(*) from maps"), 1);
    EXPECT_EQ(tall("select count(*) from ugmap"), 1);
    EXPECT_EQ(tall("select count(*) from objekt"), 2);
    EXPECT_NE(rapport.find("0 ZERA-filer er importert"), std::string::npos) << rapport;
    EXPECT_EQ(tall("select count(*) from zera_import"), 1);
}

TEST_F(GGBatchTest, AFailedStatementIsNamedAndTheNextFileIsImported)
{
    // Rows of theme 3001 are refused by the database.
    sql({"create table bygg (mslink integer primary key, mapid integer check (mapid < 0))",
         "insert into ugtable_cat (tablename, entitynum) values ('bygg', 11)",
         "update feature set tablename = 'bygg' where fcode = '3001L'"});
    ASSERT_EQ(kjoer({jobb("j.job", "Filnavn: * a.zer\nFilnavn: * b.zer\n")}), 0) << lesAlt(path("err.txt"));
    std::string rapport = lesAlt(path("j.job.rep"));
    EXPECT_NE(rapport.find("bygg"), std::string::npos) << "the failed statement is named\n" << rapport;
    EXPECT_EQ(rader("a.veg"), 1);
    EXPECT_EQ(tall("select count(*) from bygg"), 0);
    EXPECT_EQ(rader("b.veg"), 2) << rapport;
    EXPECT_EQ(tall("select count(*) from zera_import"), 2);
}

TEST_F(GGBatchTest, TheImportCommandPutsTheObjectsInTheMapChosenInItsDialog)
{
    DPoint3d origo{0, 0, 0};
    ASSERT_EQ(mdlhost_dgnCreateFile(path("dgn/arbeid.dgn").c_str(), 1, 1000.0, "m", &origo), 0);
    // The first entry of the map button is the chosen file's own name.
    ASSERT_EQ(kjoer({"design open " + path("dgn/arbeid.dgn"), "mdl load zvzera", "answer file " + path("zer/b.zer"),
                     "answer modal 6 select OptionButton 6 0", "zvzera import fil", "zvzera avslutt"}),
              0)
        << lesAlt(path("err.txt"));
    EXPECT_TRUE(fs::exists(path("kart/b.veg"))) << lesAlt(path("out.txt"));
    EXPECT_EQ(rader("b.veg"), 2) << lesAlt(path("out.txt"));
    EXPECT_EQ(tall("select count(*) from zera_import"), 1);
    // The map is attached to the design the user works in.
    ASSERT_EQ(mdlSystem_newDesignFile(path("dgn/arbeid.dgn").c_str()), 0);
    int referanser = 0;
    ModelRefIterator *it = nullptr;
    if (mdlModelRefIterator_create(&it, mdlModelRef_getActive(), 2) == 0) {
        while (mdlModelRefIterator_getNext(it))
            ++referanser;
        mdlModelRefIterator_free(&it);
    }
    EXPECT_EQ(referanser, 1);
    mdlhost_closeDesignFile();
}

} // namespace
