// The whole round trip through the batch road, as a user runs it: a ZERA
// file holding every kind of group is imported into a design file, the
// design exported to ZERA, and that file imported again.  Both ZERA files
// are re-read and compared group by group.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "testing/zerasammenligning_testing.h"

namespace fs = std::filesystem;

namespace {

using zerasammenligning::lesZera;
using zerasammenligning::ZeraFil;

std::string lesFil(const std::string &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void skrivFil(const std::string &p, const std::string &t)
{
    std::ofstream(p, std::ios::binary) << t;
}

class RundturBatchTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        char mal[] = "/tmp/rundturXXXXXX";
        ASSERT_NE(mkdtemp(mal), nullptr);
        dir_ = mal;
        for (const char *d : {"zer", "dgn1", "zer2", "dgn2", "logs", "tmp"})
            fs::create_directories(sti(d));
        fs::copy_file(ZERA_SOURCE_DIR "/zeraapp/testdata/rundtur/alt.zer", sti("zer/alt.zer"));
        fs::copy_file(ZERA_SOURCE_DIR "/zeraapp/testdata/rundtur/tema.tem", sti("tema.tem"));
        fs::copy_file(ZERA_SOURCE_DIR "/samples/seed3d.dgn", sti("seed.dgn"));
        fs::create_directories(sti("zvzera"));
        fs::copy_file(ZERA_SOURCE_DIR "/zeraapp/testdata/rundtur/zvzera.tag", sti("zvzera/zvzera.tag"));
        skrivFil(sti("host.cfg"), "MS_USERPREF = " + sti("user.upf") + "\nZV_DIR = " + dir_ +
                                      "/\nZVZERA_TEMP = " + sti("tmp") + "/\n");
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(dir_);
    }
    std::string sti(const std::string &n) const { return dir_ + "/" + n; }
    // A job through a whole host process; its report.
    std::string kjor(const std::string &navn, const std::string &jobb)
    {
        skrivFil(sti(navn + ".job"), jobb);
        std::string cmd = "env -u MS_MDL -u MDLHOST_ECHO '" MDLHOST_PROGRAM "' -q -c '" + sti("host.cfg") +
                          "' -k 'mdl load zvzera MS_INITAPPS -i" + sti(navn + ".job") + " -i" + sti(navn + ".rep") +
                          "' >'" + sti(navn + ".out") + "' 2>'" + sti(navn + ".err") + "'";
        int raw = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << lesFil(sti(navn + ".err"));
        return lesFil(sti(navn + ".rep"));
    }
    std::string importJobb(const std::string &zeraDir, const std::string &dgnDir, const std::string &logg)
    {
        // Level 4, attributes as tags, unknown themes, no rounding, all
        // heights, points as zero-length lines.
        return "Type: IMPORT\nTemafil: " + sti("tema.tem") + "\nSeedfil: " + sti("seed.dgn") + "\nLoggfil: " +
               sti("logs/" + logg) + "\nBrytere-import: 1 1 1 0 0 2\nZERA-dir: " + sti(zeraDir) +
               "\nDGN-dir: " + sti(dgnDir) + "\nFilnavn: * alt.zer\n";
    }
    std::string dir_;
};

// The tag records of a design file as another program reads them: how many
// records, how many tags they hold (each record's first word counts the
// tags after the first), their bytes, and how many are in the compact form.
struct TagRader {
    int poster = 0, tagger = 0, kompakte = 0;
    int64_t bytes = 0;
    int layout = 0;
};

TagRader lesTagRader(const std::string &dgn)
{
    TagRader t;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(dgn.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT data FROM dgn_elements WHERE type = 37 AND deleted = 0", -1, &s,
                               nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW) {
                const auto *p = static_cast<const unsigned char *>(sqlite3_column_blob(s, 0));
                int n = sqlite3_column_bytes(s, 0);
                if (p == nullptr || n < 4)
                    continue;
                t.poster++;
                t.bytes += n;
                t.tagger += 1 + (p[1] | p[2] << 8 | p[3] << 16);
                t.kompakte += p[0] == 8;
            }
        sqlite3_finalize(s);
        if (sqlite3_prepare_v2(db, "SELECT CAST(value AS INTEGER) FROM dgn_settings WHERE key = 'layout'", -1, &s,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            t.layout = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return t;
}

TEST_F(RundturBatchTest, EveryGroupComesBackAsItWasWritten)
{
    std::string inn = kjor("inn", importJobb("zer", "dgn1", "inn.log"));
    ASSERT_NE(inn.find("\n1 ZERA-filer er importert til MicroStation.\n"), std::string::npos) << inn;
    // Each element's attributes are one tag record under one header: a
    // few bytes a tag beside its value, not a whole element each.
    TagRader rader = lesTagRader(sti("dgn1/alt.dgn"));
    EXPECT_EQ(rader.layout, 6);
    EXPECT_GT(rader.poster, 15);
    EXPECT_EQ(rader.kompakte, rader.poster);
    EXPECT_GT(rader.tagger, rader.poster);
    EXPECT_LT(double(rader.bytes) / rader.tagger, 16.0) << rader.bytes << " bytes, " << rader.tagger << " tags";
    skrivFil(sti("hode.hod"), ".HODE\n..TEGNSETT ISO8859-10\n..TRANSPAR\n...KOORDSYS 22\n"
                              "...ORIGO-N\xD8 6610000 510000\n...ENHET 0.01\n..ZERA-VERSJON 4.0\n"
                              "..ZERA-NIV\xC5 4\n..DATO 20241201\n.SLUTT\n");
    std::string ut = kjor("ut", "Type: EKSPORT\nTemafil: " + sti("tema.tem") + "\nHodefil: " + sti("hode.hod") +
                                    "\nLoggfil: " + sti("logs/ut.log") +
                                    "\nBrytere-eksport: 0 0 0 0 0 0 0\nDGN-dir: " + sti("dgn1") +
                                    "\nZERA-dir: " + sti("zer2") + "\nFilnavn: alt.dgn *\n");
    ASSERT_NE(ut.find("\n1 ZERA-filer er eksportert fra MicroStation.\n"), std::string::npos) << ut;
    std::string forste = lesFil(sti("zer/alt.zer")), andre = lesFil(sti("zer2/alt.zer"));
    ASSERT_FALSE(andre.empty()) << ut;
    ZeraFil a = lesZera(forste), b = lesZera(andre);
    // Every group written, none left out, and the report says so.
    std::string telling = "\n" + std::to_string(a.grupper.size()) + " ZERA-elementer er skrevet, 0 er utelatt.\n";
    EXPECT_NE(ut.find(telling), std::string::npos) << ut;
    std::vector<std::string> d = zerasammenligning::sammenlign(a, b);
    EXPECT_TRUE(d.empty()) << zerasammenligning::somTekst(d) << "\n--- the export:\n" << andre << "\n--- its report:\n" << ut;
    // The exported file imports again, whole.
    std::string igjen = kjor("igjen", importJobb("zer2", "dgn2", "igjen.log"));
    EXPECT_NE(igjen.find("\n1 ZERA-filer er importert til MicroStation.\n"), std::string::npos) << igjen;
}

} // namespace
