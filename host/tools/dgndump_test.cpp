// dgndump run as a user runs it, on a small design file of this test.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "dgn_testing.h"

namespace {

// Tests dgndump end to end by running the built program through the shell on a design file made in
// the test, then checking its exit status and text. run redirects stdout and stderr to files in
// the test folder and reads them back. The first test adds a line string with a level, a raw
// linkage and a database link, plus a text, and looks for each printed field. The second checks
// exit status 1 for a non-design file and 2 for a missing argument.
struct Outcome {
    int status;
    std::string out, err;
};

class DgndumpTest : public dgntest::DgnTest {
  protected:
    Outcome run(const std::string &args)
    {
        const std::string out = path("out.txt"), err = path("err.txt");
        // Paths are single-quoted for the shell; each run overwrites out.txt and err.txt.
        int raw = std::system(("'" DGNDUMP_PROGRAM "' " + args + " >'" + out + "' 2>'" + err + "'").c_str());
        // A run that did not exit normally, such as one killed by a signal, reports status -1.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(out), readAll(err)};
    }
    static std::string readAll(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }
};

TEST_F(DgndumpTest, PrintsEachElementWithItsRecordLinkagesAndLinks)
{
    auto el = std::make_unique<MSElement>();
    const DPoint3d pts[3] = {{0, 0, 0}, {10, 20, 0}, {30, 0, 0}};
    ASSERT_EQ(mdlLineString_create(el.get(), nullptr, pts, 3), 0);
    const uint32_t level = 7;
    ASSERT_EQ(mdlElement_setProperties(el.get(), &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr),
              0);
    LinkageHeader h{0, 0x1234};
    // The linkage is set to four words, the count the dump is expected to print for it.
    ASSERT_EQ(mdlLinkage_setWords(&h, 4), 0);
    const uint16_t data[2] = {0xABCD, 0x0001};
    ASSERT_EQ(mdlLinkage_appendToElement(el.get(), &h, data), 0);
    DatabaseLink link{};
    link.linkageType = 2;
    link.entityNumber = 17;
    link.mslink = 70000;
    uint16_t words[MDLDB_LINK_WORDS];
    int bytes = 0;
    ASSERT_EQ(mdlDB_encodeLink(words, &bytes, &link), 0);
    // mdlDB_encodeLink gives its length in bytes; the attribute append takes words, hence bytes /
    // 2.
    ASSERT_EQ(mdlElement_appendAttributes(el.get(), bytes / 2, words), 0);
    // The position returned here is the one dgndump prints after '@', so it is used to find this
    // element's header line.
    const uint32_t linje = mdlElement_add(el.get());
    ASSERT_NE(linje, 0u);

    auto tekst = std::make_unique<MSElement>();
    const DPoint3d origo{5, 6, 0};
    TextSizeParam size{2, 2};
    TextParam params{1, 2, 1.0, 1, {-1, -1}};
    ASSERT_EQ(mdlText_create(tekst.get(), nullptr, "Bj\xF8rn", &origo, nullptr, &size, &params), 0);
    const uint32_t tekstPos = mdlElement_add(tekst.get());
    ASSERT_NE(tekstPos, 0u);

    Outcome o = run("'" + dgnPath() + "'");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string hode = "@" + std::to_string(linje) + " type 4 words ";
    ASSERT_TRUE(has(o.out, hode)) << o.out;
    // Checks from here search from this element's header onward, so a match cannot come from an
    // earlier element.
    const std::string linjen = o.out.substr(o.out.find(hode));
    EXPECT_TRUE(has(linjen, " level 7 ")) << o.out;
    EXPECT_TRUE(has(linjen, "  points 3\n  0: ")) << o.out;
    EXPECT_TRUE(has(linjen, "  linkage 0x1234 words 4: ")) << o.out;
    EXPECT_TRUE(has(linjen, " 1234 ABCD 0001\n")) << o.out;
    EXPECT_TRUE(has(linjen, "  database link type 2 entity 17 mslink 70000 ")) << o.out;
    EXPECT_TRUE(has(o.out, "@" + std::to_string(tekstPos) + " type 17 ")) << o.out;
    // Texts reach the terminal in UTF-8.
    EXPECT_TRUE(has(o.out, "  text \"Bj\xC3\xB8rn\" at ")) << o.out;
}

TEST_F(DgndumpTest, AFileThatIsNoDesignFileOrABadCommandLineFails)
{
    // A plain text file stands in for a design file that mdlWorkDgn_openFile must refuse.
    std::ofstream(path("ikke.dgn")) << "not a design file\n";
    Outcome o = run("'" + path("ikke.dgn") + "'");
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(has(o.err, "cannot be opened")) << o.err;
    // With no argument argc is 1, which must give the usage exit status.
    EXPECT_EQ(run("").status, 2);
}

} // namespace
