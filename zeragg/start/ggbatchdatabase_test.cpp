// Batch jobs of the GIS build, run by the host program as a child, against
// a project database that fails them, on SQLite and on PostgreSQL: a file
// whose rows do not land is a failed item with the database's cause and
// leaves nothing behind in the map files, later files meet the database
// tried again, a rerun stores every element once, and a project that
// cannot be opened is said in the report.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/mdldb.h"
#include "db_testing.h"
#include "dgn/mdlcell.h"
#include "dgn/mdldgn.h"
#include "frame_testing.h"
#include "ggstart_testing.h"
#include "gis/mdlgis.h"

namespace fs = std::filesystem;

using namespace ggstart;

namespace {

class GGBatchDatabase : public frametest::FrameTest, public ::testing::WithParamInterface<const char *> {
  protected:
    // Makes the project on the back end from the theme table, with a table
    // for the features' rows; false when the back end is not there.
    bool lagProsjekt()
    {
        for (const char *d : {"zer", "dgn", "kart", "indeks", "tmp", "prefs"})
            fs::create_directories(path(d));
        writeFile("tema.tem", "Veglenke;7001;VEG;L;7001;2;1;0;0;0;0;KRYSS;1;1;0\n"
                              ";3001;BYGG;L;3001;3;1;0;0;0;0;KRYSS;1;1;0\n");
        // a.zer as a delivery: many lines, so that a lost file would have
        // flooded the text window a line per row.
        std::string a = kurve(1, "3001", 0);
        for (int i = 0; i < 120; ++i)
            a += kurve(2 + i, "7001", 10 + i);
        writeFile("zer/a.zer", zera(a));
        writeFile("zer/b.zer", zera(kurve(1, "7001", 200) + kurve(2, "7001", 300)));
        DPoint3d origo{0, 0, 0};
        EXPECT_EQ(mdlhost_dgnCreateFile(path("seed.dgn").c_str(), 1, 1000.0, "m", &origo), 0);
        if (std::string(GetParam()) == "postgresql") {
            if (!db_.open("postgresql"))
                return false;
            mdlhost_dbClose();
            prosjekt_ = db_.name();
        } else {
            prosjekt_ = path("prosjekt.db");
        }
        konfigurasjon();
        if (kjoer({"gis create " + prosjekt_, "mdl load zvzera", "zvzera gg opprett kategorier", "zvzera avslutt"}) !=
            0) {
            ADD_FAILURE() << lesAlt(path("err.txt"));
            return false;
        }
        sql({"create table objekt (mslink integer primary key, mapid integer, hodeid integer, attribid integer)",
             "insert into ugtable_cat (tablename, entitynum) values ('objekt', 10)",
             "update feature set tablename = 'objekt' where fcode not like 'UDEF%'"});
        return true;
    }
    void konfigurasjon()
    {
        writeFile("host.cfg", "MS_MDL = " + appPath("gis") + "\nMDLHOST_GISPROJECT = " + prosjekt_ +
                                  "\nMDLHOST_GISMAPDIR = " + path("kart") + "/\nMDLHOST_GISINDEXDIR = " +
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
        ASSERT_EQ(mdlhost_dbOpen(prosjekt_.c_str()), 0);
        for (const std::string &s : setninger)
            ASSERT_EQ(mdlDB_processSQL(s.c_str()), 0) << s;
        mdlhost_dbClose();
    }
    long tall(const std::string &sporring)
    {
        char svar[MDLDB_VALUE_SIZE] = "";
        EXPECT_EQ(mdlhost_dbOpen(prosjekt_.c_str()), 0);
        EXPECT_EQ(mdlDB_sqlQuery(svar, sporring.c_str()), 0) << sporring;
        mdlhost_dbClose();
        return std::atol(svar);
    }
    long rader(const char *kart)
    {
        return tall(std::string("select count(*) from objekt o, maps m where o.mapid = m.mslink and m.mapname = '") +
                    kart + "'");
    }
    // Elements of a map file; -1 when it is not there.
    long elementer(const char *kart)
    {
        std::string fil = path(std::string("kart/") + kart);
        if (!fs::exists(fil))
            return -1;
        DgnModelRefP m = 0;
        if (mdlWorkDgn_openFile(&m, fil.c_str(), 1) != 0 || !m)
            return -2;
        long n = 0;
        for (uint32_t pos = 1; pos < mdlModelRef_getEof(m); ++pos) {
            MSElementDescr *d = nullptr;
            if (mdlWorkDgn_read(&d, pos, m) != 0 && d)
                ++n;
            mdlElmdscr_freeAll(&d);
        }
        mdlWorkDgn_closeFile(m);
        return n;
    }
    // The objekt rows linked by the elements of a map file, once per link.
    std::multiset<long> lenker(const char *kart)
    {
        std::multiset<long> ut;
        DgnModelRefP m = 0;
        if (mdlWorkDgn_openFile(&m, path(std::string("kart/") + kart).c_str(), 1) != 0 || !m)
            return ut;
        static uint16_t ord[MAX_ELEMENT_WORDS];
        for (uint32_t pos = 1; pos < mdlModelRef_getEof(m); ++pos) {
            MSElementDescr *d = nullptr;
            int n = 0;
            DatabaseLink *l = nullptr;
            int antallLenker = 0;
            if (mdlWorkDgn_read(&d, pos, m) != 0 && d && mdlElement_extractAttributes(&n, ord, MAX_ELEMENT_WORDS, &d->el) == 0 &&
                mdlMap_allDBMslinks(ord, n, &l, &antallLenker) == 0)
                for (int i = 0; i < antallLenker; ++i)
                    if (l[i].entityNumber == 10)
                        ut.insert(l[i].mslink);
            dlmSystem_mdlFree(l);
            mdlElmdscr_freeAll(&d);
        }
        mdlWorkDgn_closeFile(m);
        return ut;
    }
    // The objekt rows of a map.
    std::multiset<long> mslinker(const char *kart)
    {
        std::multiset<long> ut;
        EXPECT_EQ(mdlhost_dbOpen(prosjekt_.c_str()), 0);
        std::string s = std::string("select o.mslink from objekt o, maps m where o.mapid = m.mslink and m.mapname = '") +
                        kart + "'";
        EXPECT_EQ(mdlDB_openCursor(s.c_str()), 0) << s;
        MS_SQLDA r{};
        while (mdlDB_fetchRow(&r) == 0)
            ut.insert(r.values[0] ? std::atol(r.values[0]) : -1);
        mdlDB_closeCursor();
        mdlhost_dbClose();
        return ut;
    }
    int kjoer(std::initializer_list<std::string> keyins)
    {
        std::string k = "env -u MDLHOST_ECHO '" MDLHOST_PROGRAM "' -c '" + path("host.cfg") + "'";
        for (const std::string &s : keyins)
            k += " -k '" + s + "'";
        k += " >'" + path("out.txt") + "' 2>'" + path("err.txt") + "'";
        int raw = std::system(k.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string jobb(const std::string &navn, bool medRapport = true)
    {
        writeFile(navn, "Type: IMPORT\nTemafil: " + path("tema.tem") + "\nSeedfil: " + path("seed.dgn") +
                            "\nZERA-dir: " + path("zer") + "/\nDGN-dir: " + path("dgn") +
                            "/\nFilnavn: * a.zer\nFilnavn: * b.zer\n");
        return "mdl load zvzera MS_INITAPPS -i" + path(navn) + (medRapport ? " -i" + path(navn + ".rep") : "");
    }
    dbtesting::TestDatabase db_;
    std::string prosjekt_;
};

// The project stops taking rows in the middle of a.zer: on PostgreSQL the
// server ends the session (a restart), on SQLite another program keeps the
// file locked past the wait for the whole job.  The file is a failed item
// with the database's cause, nothing of it stays in map files or tables,
// the text window names each cause once with a count, and the database is
// tried again for b.zer (on PostgreSQL it is back, on SQLite it is not and
// b.zer is refused).  A rerun imports what is missing, every element once.
TEST_P(GGBatchDatabase, AFileWhoseRowsDidNotLandIsNotImportedAndTheRerunStoresItOnce)
{
    if (!lagProsjekt())
        return;
    bool pg = std::string(GetParam()) == "postgresql";
    if (pg) {
        // The session ends at the first row of a.zer (the sequence is not
        // rolled back with it), as a server restarted under the import.
        sql({"create sequence stopp", "create function stopp() returns trigger language plpgsql as $$ begin "
                                      "if nextval('stopp') = 1 then perform pg_terminate_backend(pg_backend_pid()); "
                                      "end if; return new; end $$",
             "create trigger stopp before insert on objekt for each row execute function stopp()"});
        ASSERT_EQ(kjoer({jobb("j.job")}), 0) << lesAlt(path("err.txt"));
    } else {
        // Another program holds the write lock while the job runs.
        ASSERT_EQ(mdlhost_dbOpen(prosjekt_.c_str()), 0);
        ASSERT_EQ(mdlhost_dbBegin(), 0);
        ASSERT_EQ(mdlDB_processSQL("update zera_import set hodeid = 0"), 0);
        EXPECT_EQ(kjoer({jobb("j.job")}), 0) << lesAlt(path("err.txt"));
        EXPECT_EQ(mdlhost_dbRollback(), 0);
        mdlhost_dbClose();
    }
    std::string rapport = lesAlt(path("j.job.rep")), tekst = lesAlt(path("out.txt"));
    EXPECT_NE(rapport.find(pg ? "1 ZERA-filer er importert" : "0 ZERA-filer er importert"), std::string::npos)
        << rapport;
    EXPECT_NE(rapport.find("filen er ikke importert"), std::string::npos) << rapport;
    EXPECT_NE(rapport.find(pg ? "connection" : "past the wait"), std::string::npos)
        << "the database's cause\n"
        << rapport;
    if (!pg) {
        EXPECT_NE(rapport.find("Databasen tar ikke imot rader"), std::string::npos) << "b.zer refused\n" << rapport;
    }
    // A line per cause, not per row; the counts say how many.
    EXPECT_LT(antall(tekst, "Error in command: "), 5) << tekst;
    EXPECT_NE(tekst.find("in all)"), std::string::npos) << tekst;
    // Nothing of a.zer: no maps, rows, register row or map files.
    EXPECT_EQ(tall("select count(*) from maps where mapname like 'a.%'"), 0);
    EXPECT_EQ(tall("select count(*) from zera_import where filnavn like '%a.zer'"), 0);
    EXPECT_EQ(elementer("a.veg"), -1);
    EXPECT_EQ(elementer("a.byg"), -1);
    if (pg) {
        EXPECT_EQ(tall("select count(*) from objekt"), 2) << "b.zer's rows only";
        EXPECT_EQ(rader("b.veg"), 2);
        EXPECT_EQ(elementer("b.veg"), 2);
    } else {
        EXPECT_EQ(tall("select count(*) from objekt"), 0);
        EXPECT_EQ(elementer("b.veg"), -1);
    }

    // The database takes rows again: the rerun imports what is missing,
    // and every element stands once, with its row.
    ASSERT_EQ(kjoer({jobb("j2.job")}), 0) << lesAlt(path("err.txt"));
    rapport = lesAlt(path("j2.job.rep"));
    EXPECT_NE(rapport.find(pg ? "1 ZERA-filer er importert" : "2 ZERA-filer er importert"), std::string::npos)
        << rapport;
    EXPECT_EQ(tall("select count(*) from zera_import"), 2);
    EXPECT_EQ(tall("select count(*) from maps"), 3);
    EXPECT_EQ(tall("select count(*) from objekt"), 123);
    EXPECT_EQ(rader("a.veg"), 120);
    EXPECT_EQ(elementer("a.veg"), 120);
    EXPECT_EQ(rader("a.byg"), 1);
    EXPECT_EQ(elementer("a.byg"), 1);
    EXPECT_EQ(elementer("b.veg"), 2);
}

// A file in the register whose map file holds no element (emptied behind
// the tool, as a run killed between its commit and its map files left
// it) was not imported: the rerun imports it again, its register row
// replaced, each element once; a file whose map files are whole is
// refused as before.
TEST_P(GGBatchDatabase, ARegisteredFileWhoseMapFilesHoldNoElementIsImportedAgain)
{
    if (!lagProsjekt())
        return;
    ASSERT_EQ(kjoer({jobb("j.job")}), 0) << lesAlt(path("err.txt"));
    ASSERT_EQ(elementer("b.veg"), 2);
    ASSERT_EQ(tall("select count(*) from zera_import"), 2);
    fs::copy_file(path("seed.dgn"), path("kart/b.veg"), fs::copy_options::overwrite_existing);
    ASSERT_EQ(elementer("b.veg"), 0);

    ASSERT_EQ(kjoer({jobb("j2.job")}), 0) << lesAlt(path("err.txt"));
    std::string rapport = lesAlt(path("j2.job.rep"));
    EXPECT_NE(rapport.find("1 ZERA-filer er importert"), std::string::npos) << rapport;
    EXPECT_NE(rapport.find("a.zer er importert fra f\xF8r"), std::string::npos) << rapport;
    EXPECT_EQ(rapport.find("b.zer er importert fra f\xF8r"), std::string::npos) << rapport;
    EXPECT_EQ(tall("select count(*) from zera_import"), 2);
    EXPECT_EQ(tall("select count(*) from maps"), 3);
    EXPECT_EQ(elementer("b.veg"), 2);
    EXPECT_EQ(elementer("a.veg"), 120);
    EXPECT_EQ(elementer("a.byg"), 1);

    // Whole now: refused again, nothing added.
    ASSERT_EQ(kjoer({jobb("j3.job")}), 0) << lesAlt(path("err.txt"));
    rapport = lesAlt(path("j3.job.rep"));
    EXPECT_NE(rapport.find("b.zer er importert fra f\xF8r"), std::string::npos) << rapport;
    EXPECT_EQ(elementer("b.veg"), 2);
}

// A job killed at any moment leaves each file whole or not there: a file
// in the register has every element of its map files with its row, and a
// map the project knows holds exactly the elements that have rows.  The
// rerun imports the rest, each element once.  A few rounds, each killed a
// little later than the one before.
TEST_P(GGBatchDatabase, AJobKilledAnywhereLeavesEachFileWholeOrNotThereAndTheRerunMendsIt)
{
    if (!lagProsjekt())
        return;
    struct Fil {
        const char *navn;
        int veg, byg;
    } filer[] = {{"a", 60, 1}, {"b", 2, 0}, {"c", 80, 0}};
    for (int runde = 0; runde < 2; ++runde) {
        std::string liste;
        for (const Fil &f : filer) {
            std::string a;
            for (int i = 0; i < f.byg; ++i)
                a += kurve(1 + i, "3001", i);
            for (int i = 0; i < f.veg; ++i)
                a += kurve(10 + i, "7001", 10 + i);
            std::string navn = "k" + std::to_string(runde) + f.navn;
            writeFile("zer/" + navn + ".zer", zera(a));
            liste += "Filnavn: * " + navn + ".zer\n";
        }
        writeFile("k.job", "Type: IMPORT\nTemafil: " + path("tema.tem") + "\nSeedfil: " + path("seed.dgn") +
                               "\nZERA-dir: " + path("zer") + "/\nDGN-dir: " + path("dgn") + "/\n" + liste);
        std::string kommando = "exec env -u MDLHOST_ECHO '" MDLHOST_PROGRAM "' -q -c '" + path("host.cfg") +
                               "' -k 'mdl load zvzera MS_INITAPPS -i" + path("k.job") + " -i" + path("k.rep") +
                               "' >/dev/null 2>&1";
        pid_t barn = fork();
        ASSERT_GE(barn, 0);
        if (barn == 0) {
            execl("/bin/sh", "sh", "-c", kommando.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        usleep(static_cast<useconds_t>(900000 + 1000000 * runde));
        kill(barn, SIGKILL);
        waitpid(barn, nullptr, 0);
        // Whole or not there, wherever the kill fell; a file caught while
        // it landed has its journal beside its maps, which the rerun
        // finishes.
        for (const Fil &f : filer) {
            std::string navn = "k" + std::to_string(runde) + f.navn;
            bool registrert = tall("select count(*) from zera_import where filnavn like '%" + navn + ".zer'") > 0;
            bool landes = false;
            for (const auto &e : fs::directory_iterator(path("kart")))
                landes = landes || e.path().filename().string().rfind(navn + ".zvimport.~", 0) == 0;
            for (auto [ending, antall] : {std::pair{".veg", f.veg}, std::pair{".byg", f.byg}}) {
                if (antall == 0 || landes)
                    continue;
                std::string kart = navn + ending;
                bool kjent = tall("select count(*) from maps where mapname = '" + kart + "'") > 0;
                long r = rader(kart.c_str()), e = elementer(kart.c_str());
                if (registrert) {
                    EXPECT_EQ(r, antall) << kart << " round " << runde;
                    EXPECT_EQ(e, antall) << kart << " round " << runde;
                } else {
                    EXPECT_FALSE(kjent) << kart << " round " << runde;
                    EXPECT_EQ(r, 0) << kart << " round " << runde;
                }
            }
        }
        // The rerun: every file once.
        ASSERT_EQ(kjoer({"mdl load zvzera MS_INITAPPS -i" + path("k.job") + " -i" + path("k2.rep")}), 0)
            << lesAlt(path("err.txt"));
        for (const Fil &f : filer) {
            std::string navn = "k" + std::to_string(runde) + f.navn;
            EXPECT_EQ(tall("select count(*) from zera_import where filnavn like '%" + navn + ".zer'"), 1) << navn;
            for (auto [ending, antall] : {std::pair{".veg", f.veg}, std::pair{".byg", f.byg}}) {
                if (antall == 0)
                    continue;
                std::string kart = navn + ending;
                EXPECT_EQ(rader(kart.c_str()), antall) << kart << " round " << runde << "\n" << lesAlt(path("k2.rep"));
                EXPECT_EQ(elementer(kart.c_str()), antall) << kart << " round " << runde;
            }
        }
    }
}

// A file adding elements to map files that hold another file's elements
// (delivery names longer than the project's map names, cut to one map
// name) is killed at each point of its landing: before the work copies'
// journal, before the rows' commit, between the commit and the copies put
// in place, between two of them, before the register row and after it.
// The rerun mends each to the same project: every element once with its
// row, every row linked by exactly one element, each file registered once,
// nothing left beside the maps.
TEST_P(GGBatchDatabase, AFileKilledAtEachPointOfItsLandingIsMendedByTheRerunToOneCopy)
{
    if (!lagProsjekt())
        return;
    // Map names of 10 characters: "r1levering1" and "r1levering2" share
    // the maps r1levering.veg and r1levering.byg.
    sql({"drop table maps", "create table maps (mslink integer primary key, category integer, mapname varchar(14))"});
    const char *punkter[] = {"foer-journal", "foer-rader", "etter-rader", "mellom-kart", "etter-kart",
                             "etter-register"};
    auto levering = [&](int runde, int nr, int veg) {
        std::string a = kurve(1, "3001", nr);
        for (int i = 0; i < veg; ++i)
            a += kurve(10 + i, "7001", 100 * nr + i);
        std::string navn = "r" + std::to_string(runde) + "levering" + std::to_string(nr);
        writeFile("zer/" + navn + ".zer", zera(a));
        return navn;
    };
    auto jobbFor = [&](const std::string &jobbnavn, const std::vector<std::string> &filer) {
        std::string liste;
        for (const std::string &f : filer)
            liste += "Filnavn: * " + f + ".zer\n";
        writeFile(jobbnavn, "Type: IMPORT\nTemafil: " + path("tema.tem") + "\nSeedfil: " + path("seed.dgn") +
                                "\nZERA-dir: " + path("zer") + "/\nDGN-dir: " + path("dgn") + "/\n" + liste);
        return "mdl load zvzera MS_INITAPPS -i" + path(jobbnavn) + " -i" + path(jobbnavn + ".rep");
    };
    // The first delivery of every round stands before the kills.
    std::vector<std::string> forste, andre;
    for (int r = 0; r < 6; ++r)
        forste.push_back(levering(r, 1, 20));
    ASSERT_EQ(kjoer({jobbFor("forste.job", forste)}), 0) << lesAlt(path("err.txt"));
    for (int r = 0; r < 6; ++r) {
        andre.push_back(levering(r, 2, 30));
        ASSERT_EQ(elementer(("r" + std::to_string(r) + "levering.veg").c_str()), 20);
        setenv("ZVZERA_TESTSTOPP", punkter[r], 1);
        int drept = kjoer({jobbFor("andre" + std::to_string(r) + ".job", {andre.back()})});
        unsetenv("ZVZERA_TESTSTOPP");
        EXPECT_NE(drept, 0) << punkter[r] << ": the job ran through\n" << lesAlt(path("err.txt"));
    }

    // One rerun of the killed deliveries mends what each kill left.
    ASSERT_EQ(kjoer({jobbFor("igjen.job", andre)}), 0) << lesAlt(path("err.txt"));
    std::string rapport = lesAlt(path("igjen.job.rep"));
    for (int r = 0; r < 6; ++r) {
        std::string kart = "r" + std::to_string(r) + "levering";
        for (const std::string &f : {forste[size_t(r)], andre[size_t(r)]})
            EXPECT_EQ(tall("select count(*) from zera_import where filnavn like '%" + f + ".zer'"), 1)
                << punkter[r] << " " << f << "\n" << rapport;
        for (auto [ending, antall] : {std::pair{".veg", 50L}, std::pair{".byg", 2L}}) {
            std::string k = kart + ending;
            EXPECT_EQ(tall("select count(*) from maps where mapname = '" + k + "'"), 1) << punkter[r] << " " << k;
            EXPECT_EQ(rader(k.c_str()), antall) << punkter[r] << " " << k << "\n" << rapport;
            EXPECT_EQ(elementer(k.c_str()), antall) << punkter[r] << " " << k << "\n" << rapport;
            // Each row linked by one element, each element linking a row.
            std::multiset<long> lenket = lenker(k.c_str()), radene = mslinker(k.c_str());
            EXPECT_EQ(lenket, radene) << punkter[r] << " " << k;
        }
    }
    // No register row waits, and nothing of the killed runs is left.
    EXPECT_EQ(tall("select count(*) from zera_import"), 12);
    for (const auto &e : fs::directory_iterator(path("kart")))
        EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
}

// A project that cannot be opened (a SQLite file in a folder that is not
// there, a PostgreSQL database that refuses connections, named with a
// password): the report names the project without its password and the
// cause, and no item runs.  Without a report file the exit status says it.
TEST_P(GGBatchDatabase, AProjectThatCannotBeOpenedIsSaidAndNoItemRuns)
{
    if (!lagProsjekt())
        return;
    if (std::string(GetParam()) == "postgresql") {
        prosjekt_ += " password=hemmelig";
        ASSERT_TRUE(db_.endSessions("shut"));
    } else {
        prosjekt_ = path("mangler/prosjekt.db");
    }
    konfigurasjon();
    ASSERT_EQ(kjoer({jobb("j.job")}), 0) << lesAlt(path("err.txt"));
    std::string rapport = lesAlt(path("j.job.rep")), tekst = lesAlt(path("out.txt"));
    EXPECT_NE(rapport.find("GIS-prosjektet kan ikke \345pnes: "), std::string::npos)
        << rapport << "\n" << tekst << "\n" << lesAlt(path("err.txt"));
    std::string vist = prosjekt_.substr(0, prosjekt_.find(" password="));
    EXPECT_NE(rapport.find(vist), std::string::npos) << rapport;
    EXPECT_NE(rapport.find("Jobben er ikke kj\370rt"), std::string::npos) << rapport;
    EXPECT_EQ(rapport.find("ZERA-Import :"), std::string::npos) << "no item ran\n" << rapport;
    for (const std::string &t : {rapport, tekst, lesAlt(path("err.txt"))})
        EXPECT_EQ(t.find("hemmelig"), std::string::npos) << t;
    EXPECT_TRUE(fs::is_empty(path("kart")));

    // Without a report file the terminal has it, and the exit status.
    EXPECT_NE(kjoer({jobb("j2.job", false)}), 0);
    std::string feil = lesAlt(path("err.txt")) + lesAlt(path("out.txt"));
    EXPECT_NE(feil.find("GIS-prosjektet kan ikke"), std::string::npos) << feil;
    EXPECT_TRUE(fs::is_empty(path("kart")));
    if (std::string(GetParam()) == "postgresql") {
        EXPECT_TRUE(db_.endSessions("open"));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, GGBatchDatabase, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
