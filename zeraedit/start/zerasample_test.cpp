// The README's road with the editing tool, run as a user runs it: the
// sample project made from samples/tema.tem and samples/gisprosjekt.sql,
// the samples imported by samples/ggimport.job, then samples/zera.scr with
// samples/gis.cfg, all from a folder laid out like the repository's root
// (samples/, build-release/lib, out/), so the sample's files are the ones
// tested.  The script picks terrain points 2 and 4, gives them a condition
// and a remark, and its search selects exactly those two.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "mdlhost.h"

namespace fs = std::filesystem;

namespace {

class ZeraSampleTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "sqlite3 is not installed (the project's SQL file runs with it)";
        std::string tmpl = (fs::temp_directory_path() / "zerasample-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        fs::create_symlink(ZERA_SOURCE_DIR "/samples", dir_ / "samples");
        fs::create_directories(dir_ / "build-release");
        fs::create_symlink(MDLHOST_TEST_APPDIR, dir_ / "build-release/lib");
        for (const char *d : {"out/gis/kart", "out/gis/indeks", "out/logs", "out/tmp", "prefs"})
            fs::create_directories(dir_ / d);
    }
    void TearDown() override
    {
        mdlMapProject_close();
        mdlhost_dbClose();
        std::error_code ec;
        if (!dir_.empty())
            fs::remove_all(dir_, ec);
    }
    std::string read(const std::string &name) const
    {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A command run in the folder, its output into out.txt; its exit status.
    int run(const std::string &command) const
    {
        std::string line = "cd '" + dir_.string() + "' && env -u MDLHOST_ECHO " + command + " >out.txt 2>&1";
        int raw = std::system(line.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    static std::string host() { return "'" MDLHOST_PROGRAM "'"; }
    // The sample project as scripts/new-gis-project.sh makes it, and the
    // GIS import of scripts/run-sample.sh.
    void project() const
    {
        std::ofstream(dir_ / "oppsett.cfg") << "MS_MDL = build-release/lib/gis\n"
                                               "MDLHOST_GISPROJECT = out/gis/prosjekt.db\n"
                                               "ZVZERA_TEMAFIL = samples/tema.tem\n"
                                               "MS_USERPREF = prefs/user.upf\n"
                                               "MDLHOST_USERPREF = prefs/host.upf\n";
        ASSERT_EQ(run(host() + " -c oppsett.cfg -k 'gis create out/gis/prosjekt.db' -k 'mdl load zvzera' "
                               "-k 'zvzera gg opprett kategorier' -k 'zvzera avslutt' -k exit"),
                  0)
            << read("out.txt");
        ASSERT_EQ(run("sqlite3 -bail out/gis/prosjekt.db <samples/gisprosjekt.sql"), 0) << read("out.txt");
        ASSERT_EQ(run(host() + " -q -c samples/gis.cfg -k 'mdl load zvzera MS_INITAPPS -isamples/ggimport.job "
                               "-iout/ggimport.rep'"),
                  0)
            << read("out.txt");
        ASSERT_NE(read("out/ggimport.rep").find("2 ZERA-filer er importert"), std::string::npos)
            << read("out/ggimport.rep");
    }
    // The condition's name and the remark of the first five rows of
    // eksempel.hdb, "-" for none, one line each.
    std::string rows() const
    {
        std::string out;
        EXPECT_EQ(mdlMapProject_open((dir_ / "out/gis/prosjekt.db").c_str()), 0);
        if (mdlDB_openCursor("select o.mslink, coalesce(t.navn, '-'), coalesce(o.merknad, '-') from objekt o "
                             "left join tilstand t on t.id = o.tilstandid where o.mapid = "
                             "(select mslink from maps where mapname = 'eksempel.hdb') order by o.mslink") == 0) {
            MS_SQLDA r{};
            for (int n = 0; n < 5 && mdlDB_fetchRow(&r) == 0; ++n)
                out += std::string(r.values[0]) + " " + r.values[1] + " " + r.values[2] + "\n";
            mdlDB_closeCursor();
        }
        mdlMapProject_close();
        mdlhost_dbClose();
        return out;
    }

    fs::path dir_;
};

TEST_F(ZeraSampleTest, TheScriptEditsAppliesAndSearchesOnTheSampleProject)
{
    project();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(rows(), "1 - -\n2 - -\n3 - -\n4 - -\n5 - -\n");

    ASSERT_EQ(run(host() + " -c samples/gis.cfg -s samples/zera.scr"), 0) << read("out.txt");
    std::string log = read("out.txt");
    // The show dialog names the picked terrain point's feature and lines.
    size_t show = log.find("Dialog 103: ZERA-data: 2101P\n");
    ASSERT_NE(show, std::string::npos) << log;
    EXPECT_NE(log.find("  KOMM 301\n", show), std::string::npos) << log;
    // The catalogue's rows with the values set by keyin.
    EXPECT_NE(log.find("  Tilstand: 1\n  Svak\n  Merknad: 1\n  Kontrolleres\n"), std::string::npos) << log;
    // Applied to the two picked points, their own rows updated.
    EXPECT_EQ(rows(), "1 - -\n2 Svak Kontrolleres\n3 - -\n4 Svak Kontrolleres\n5 - -\n");
    // The search over the whole map finds those two and no other.
    EXPECT_NE(log.find("\nSelection set: 2 elements at positions 2, 4\n"), std::string::npos) << log;
    // Shown again, the point has its new lines.
    size_t again = log.rfind("Dialog 103:");
    ASSERT_NE(again, show) << log;
    EXPECT_NE(log.find("  MERKNAD Kontrolleres\n  TILSTAND Svak\n", again), std::string::npos) << log;
}

} // namespace
