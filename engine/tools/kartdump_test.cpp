// kartdump run as a user runs it: what it prints of each element.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "engine_testing.h"

namespace {

using zeratest::readFile;

struct Utfall {
    int status;
    std::string out, err;
};

class KartdumpTest : public zeratest::EngineTest {
  protected:
    Utfall kjor(const std::string &args)
    {
        std::string cmd = "'" KARTDUMP_PROGRAM "' " + args + " >'" + path("out.txt") + "' 2>'" + path("err.txt") + "'";
        int raw = std::system(("env -u MDLHOST_ECHO " + cmd).c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(path("out.txt")), readFile(path("err.txt"))};
    }
    static bool har(const std::string &tekst, const std::string &del) { return tekst.find(del) != std::string::npos; }
};

const std::string kilde = ZERA_SOURCE_DIR "/engine/testdata/";

// With a theme table the tool prints what the golden test pins for the
// same import: the dump is one and the same.
TEST_F(KartdumpTest, WithAThemeTablePrintsTheGoldenDump)
{
    Utfall u = kjor("'" + kilde + "grunn.zer' '" + kilde + "grunn.tem'");
    ASSERT_EQ(u.status, 0) << u.err;
    std::string golden = readFile(kilde + "golden/grunn-ukjent.elm");
    golden.erase(golden.find("result "));
    EXPECT_EQ(u.out, golden);
}

// Without one each group comes with the themes of the file, nothing
// matched, its keys and its coordinates as the file has them.
TEST_F(KartdumpTest, WithoutAThemeTablePrintsEachGroupAsTheFileHasIt)
{
    const std::string zera = ".HODE\n..TEGNSETT ISO8859-1\n..TRANSPAR\n...KOORDSYS 22\n...ORIGO-N\xD8 0 0\n"
                             "...ENHET 0.01\n..ZERA-VERSJON 4.0\n..ZERA-NIV\xC5 4\n"
                             ".PUNKT 7:\n..PTEMA 2101\n..NAVN \"Varden\"\n..N\xD8\n2500 1500\n"
                             ".KURVE 8:\n..LTEMA 1001\n..N\xD8\n0 0\n100 200\n.SLUTT\n";
    Utfall u = kjor("'" + writeFile("liten.zer", zera) + "'");
    ASSERT_EQ(u.status, 0) << u.err;
    EXPECT_TRUE(har(u.out, "element type 1\nmode 2\nserial 7\nthemeCount 1\ntheme \"2101\"\n")) << u.out;
    EXPECT_TRUE(har(u.out, "pointCount 1\n  0: 25 15 0 kp 0\n")) << u.out;
    EXPECT_TRUE(har(u.out, "rest \"..NAVN \\x22Varden\\x22\"\n")) << u.out;
    EXPECT_TRUE(har(u.out, "serial 8\nthemeCount 1\ntheme \"1001\"\n")) << u.out;
    EXPECT_TRUE(har(u.out, "pointCount 2\n  0: 0 0 0 kp 0\n  1: 1 2 0 kp 0\n")) << u.out;
}

TEST_F(KartdumpTest, AMissingFileOrABadCommandLineFails)
{
    EXPECT_EQ(kjor("'" + path("mangler.zer") + "'").status, 1);
    EXPECT_EQ(kjor("").status, 2);
}

} // namespace
