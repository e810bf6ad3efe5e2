/*
 * Tests each driver through its public entries by drawing into a file, closing it and reading it
 * back whole, mostly against the exact bytes expected. Since each driver keeps one open file for
 * the whole process, every test opens before drawing and closes before reading, and a reopen
 * truncates the earlier output. PostScript output is compared only after the prolog, which
 * afterProlog cuts away. When hp2xx or Ghostscript is installed, it renders the output.
 * Ghostscript's PNG is decoded by readPng into an Image whose pixels are then checked at
 * millimetre positions.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mdlhost.h"
#include "zvlibprintdrv.h"
#include "testing/zvlib_testing.h"

namespace fs = std::filesystem;

namespace {

class ZvlibPrintDrvTest : public zvlibtest::AppTest {
  protected:
    ZvlibPrintDrvTest() : AppTest(nullptr, "", {.dirPrefix = "zvprintdrv"}) {}
    // Clearing the host's text window after registration lets the message checks compare the
    // window with only the lines this test causes.
    void afterRegister() override { mdlhost_clearTextWindow(); }
    std::string read(const std::string &name) const
    {
        // Binary mode keeps the label-end byte 3, the escapes and the LF endings exactly as
        // written, so comparisons see the file byte for byte.
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

std::string afterProlog(const std::string &ps)
{
    // The last "} bind def" ends the _dtfc procedure, and 11 is that marker's length. With no
    // paper declared, nothing else follows the prolog, so the rest is the drawing. A file without
    // the marker comes back whole, and the comparison then fails plainly.
    size_t end = ps.rfind("} bind def\n");
    return end == std::string::npos ? ps : ps.substr(end + 11);
}

TEST_F(ZvlibPrintDrvTest, PostScriptPolylineFillsWithItsGreyOrStrokes)
{
    // At 2.8346 points per mm, 10 mm prints as 28.35 and the width 0.5 as 1.42.
    const DPoint3d pts[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    struct Case {
        double grey;
        const char *out;
    } cases[] = {
        {0.3, "0.30 setgray\n1.42 setlinewidth\n0.00 0.00 moveto\n28.35 0.00 lineto\n28.35 28.35 lineto\n"
              "closepath fill\n0.00 setgray\n"},
        {-1.0, "1.42 setlinewidth\n0.00 0.00 moveto\n28.35 0.00 lineto\n28.35 28.35 lineto\nstroke\n"},
        {1.5, "1.42 setlinewidth\n0.00 0.00 moveto\n28.35 0.00 lineto\n28.35 28.35 lineto\nstroke\n"},
    };
    // Each case reopens the same path; the "w" open truncates it, so read sees this case only.
    for (const Case &c : cases) {
        ASSERT_EQ(zvlibPs_fopen(path("a.ps").c_str()), 1);
        zvlibPs_drawPolyline(pts, 3, 0.5, nullptr, c.grey);
        zvlibPs_fclose();
        EXPECT_EQ(afterProlog(read("a.ps")), std::string(c.out) + "showpage\n") << c.grey;
    }
    ASSERT_EQ(zvlibPs_fopen(path("a.ps").c_str()), 1);
    // An empty dash still writes "[] 0 setdash", which sets a solid line after any earlier dash.
    zvlibPs_drawPolylineExtended(pts, 2, 0.1, "", nullptr, -1);
    zvlibPs_drawPolylineExtended(pts, 2, 0.1, "14.16 3.6 0.72 3.6", nullptr, -1);
    // drawLine goes through the prolog's _dl procedure: 1, 2, 3, 4 mm become 2.83 5.67 8.50 11.34,
    // and width 0.35 becomes 0.99.
    zvlibPs_drawLine(1, 2, 3, 4, 0.35);
    zvlibPs_fclose();
    EXPECT_EQ(afterProlog(read("a.ps")), "[] 0 setdash\n0.28 setlinewidth\n0.00 0.00 moveto\n28.35 0.00 lineto\n"
                                         "stroke\n[14.16 3.6 0.72 3.6] 0 setdash\n0.28 setlinewidth\n"
                                         "0.00 0.00 moveto\n28.35 0.00 lineto\nstroke\n"
                                         "2.83 5.67 8.50 11.34 0.99 _dl\nshowpage\n");
}

TEST_F(ZvlibPrintDrvTest, PostScriptTextsAreEscapedAndAligned)
{
    ASSERT_EQ(zvlibPs_fopen(path("t.ps").c_str()), 1);
    // 50 and 45 mm become 141.73 127.56 points and size 13 becomes 36.85. Alignment 0 picks _dtfc,
    // 1 _dtfr and 2 _dtfl.
    zvlibPs_drawText(50, 45, "T", 13, 0, 0);
    zvlibPs_drawText(10, 20, "a\\b (ok", 5, 90, 1);
    zvlibPs_drawText(10, 20, "x) y", 5, 0, 2);
    // Alignment 3 lies outside 0 to 2 and writes nothing, so no line for it is expected.
    zvlibPs_drawText(10, 20, "dropped", 5, 0, 3);
    zvlibPs_fclose();
    EXPECT_EQ(afterProlog(read("t.ps")), "141.73 127.56 (T) 36.85 0.00 _dtfc\n"
                                         "28.35 56.69 (a\\\\b \\(ok) 14.17 90.00 _dtfr\n"
                                         "28.35 56.69 (x\\) y) 14.17 0.00 _dtfl\nshowpage\n");
}

TEST_F(ZvlibPrintDrvTest, PostScriptArcsAndCircles)
{
    ASSERT_EQ(zvlibPs_fopen(path("c.ps").c_str()), 1);
    // The arc first moves to its start point: angle 90 from centre 10,10 with radius 5 is 10,15
    // mm, or 28.35 42.52 points.
    zvlibPs_drawArc(10, 10, 5, 90, 180, 0.5);
    zvlibPs_fillCirc(10, 10, 5, 0, 360, 0.5);
    zvlibPs_fclose();
    EXPECT_EQ(afterProlog(read("c.ps")), "1.42 setlinewidth\n28.35 42.52 moveto\n28.35 28.35 14.17 90.00 180.00 arc\n"
                                         "stroke\n0.50 setgray\n28.35 28.35 moveto\n"
                                         "28.35 28.35 14.17 0.00 360.00 arc\nclosepath fill\n0.00 setgray\n"
                                         "showpage\n");
}

TEST_F(ZvlibPrintDrvTest, EncapsulatedFileIsCopiedWhole)
{
    std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n% \xFF\x1A\x00 bytes\n";
    // The explicit two-byte string puts a NUL into the file, which only a copy that goes by length
    // carries through.
    eps += std::string("\x00\xFF", 2) + "\n0 0 moveto 10 10 lineto stroke\n";
    writeFile("in.eps", eps);
    ASSERT_EQ(zvlibPs_fopen(path("e.ps").c_str()), 1);
    EXPECT_EQ(zvlibPs_includeEPSFile(path("in.eps").c_str(), 1, 2, 30, 10, 20), 1);
    // A file that cannot be read returns 0 and writes nothing, so the expected page holds the
    // first inclusion only.
    EXPECT_EQ(zvlibPs_includeEPSFile(path("none.eps").c_str(), 1, 1, 0, 0, 0), 0);
    zvlibPs_fclose();
    EXPECT_EQ(afterProlog(read("e.ps")), "/EPSsave save def\n/showpage {} def\n"
                                         "28.35 56.69 translate 1.000 2.000 scale 30.00 rotate\n"
                                         "% begin included EPS file\n" +
                                             eps + "% end included EPS file\nEPSsave restore\nshowpage\n");
    EXPECT_EQ(std::string(mdlhost_textWindow()), "zvpslib: unable to load " + path("none.eps") + ".\n");
}

TEST_F(ZvlibPrintDrvTest, HpglCoordinatesTextAndPages)
{
    ASSERT_EQ(zvlibHpgl_fopen(path("p.hpgl").c_str()), 1);
    // (20,20) mm gives (20-10)*38.46 = 384.6 and (20-1)*38.46 = 730.8, truncated to 384,730.
    const DPoint3d pts[] = {{20, 20, 0}, {30, 40, 0}};
    // HP-GL takes no width or grey, so 0.3 does not fill.
    zvlibHpgl_drawPolyline(pts, 2, 0.5, nullptr, 0.3);
    char text[] = "\xD8st";
    // Byte 0xD8 goes out as a backslash, and alignment 2 writes no CP move.
    zvlibHpgl_drawText(30, 100, text, 5, 0, 2);
    EXPECT_STREQ(text, "\xD8st") << "the caller's string stays";
    // Alignment 1 moves back the full three characters (CP-3) and alignment 0 half of them
    // (CP-1.50).
    zvlibHpgl_drawText(30, 100, "abc", 5, 0, 1);
    zvlibHpgl_drawText(30, 100, "abc", 5, 0, 0);
    // At 10 degrees the cosines are not exact in one decimal, so four are written: 0.9848,0.1736.
    zvlibHpgl_drawText(30, 100, "\xE6\xF8\xE5\xC6\xC5", 5, 10, 2);
    // Byte 3 would end the label early; labelText drops it and leaves "ab".
    zvlibHpgl_drawText(30, 100, "a\x03" "b", 5, 0, 2);
    zvlibHpgl_fclose();
    EXPECT_EQ(read("p.hpgl"), "IN;PU;VS80;IP,603,521,10603,7721;SP1;CS32;\n"
                              "PU;PA384,730;PD;PD;PA769,1500;\n"
                              "PU;PA769,3807;SI0.15,0.30;DI1.0,0.0;SS;LB\\st\x03\n"
                              "PU;PA769,3807;SI0.15,0.30;DI1.0,0.0;CP-3,0;SS;LBabc\x03\n"
                              "PU;PA769,3807;SI0.15,0.30;DI1.0,0.0;CP-1.50,0;SS;LBabc\x03\n"
                              "PU;PA769,3807;SI0.15,0.30;DI0.9848,0.1736;SS;LB{|}[]\x03\n"
                              "PU;PA769,3807;SI0.15,0.30;DI1.0,0.0;SS;LBab\x03\n"
                              "PU;PA0,0;PG;\n");
}

// An HP-GL reader takes the file: hp2xx draws the page's lines, with
// neither error nor complaint about a command it does not know.
TEST_F(ZvlibPrintDrvTest, AnHpglReaderDrawsThePage)
{
    if (system("command -v hp2xx >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "hp2xx is not installed: the HP-GL page is not read back";
    ASSERT_EQ(zvlibHpgl_fopen(path("side.hpgl").c_str()), 1);
    const DPoint3d kvadrat[] = {{20, 20, 0}, {120, 20, 0}, {120, 120, 0}, {20, 120, 0}, {20, 20, 0}};
    zvlibHpgl_drawPolyline(kvadrat, 5, 0.5, nullptr, -1);
    const DPoint3d strek[] = {{20, 150, 0}, {180, 150, 0}};
    zvlibHpgl_drawPolyline(strek, 2, 0.3, nullptr, -1);
    zvlibHpgl_drawText(30, 200, "\xD8st", 5, 0, 0);
    zvlibHpgl_newPage();
    zvlibHpgl_fclose();
    std::string cmd = "hp2xx -q -m svg -f " + path("side.svg") + " " + path("side.hpgl") + " >" + path("hp2xx.log") +
                      " 2>&1";
    // A non-zero exit shows hp2xx's log as the failure message.
    ASSERT_EQ(system(cmd.c_str()), 0) << read("hp2xx.log");
    std::string svg = read("side.svg"), logg = read("hp2xx.log");
    EXPECT_EQ(logg.find("rror"), std::string::npos) << logg;
    EXPECT_EQ(logg.find("nknown"), std::string::npos) << logg;
    // The square's corners and the line: at least five drawn points.
    size_t punkter = 0;
    // Line-to commands are counted whether a space or a tab comes before them.
    for (size_t at = svg.find(" L "); at != std::string::npos; at = svg.find(" L ", at + 1))
        ++punkter;
    for (size_t at = svg.find("\tL "); at != std::string::npos; at = svg.find("\tL ", at + 1))
        ++punkter;
    // The square's four sides and the line give at least five.
    EXPECT_GE(punkter, 5u) << svg;
}

TEST_F(ZvlibPrintDrvTest, CoordinateRules)
{
    // Expected values worked out by hand from the rules, truncated toward 0.
    struct Case {
        double x, y;
        const char *hpgl, *pcl;
    } cases[] = {
        {20, 20, "PA384,730;", "PA560,800;"},
        {10, 1, "PA0,0;", "PA160,40;"},
        {5, 0.5, "PA-192,-19;", "PA-40,20;"},
        {210, 297, "PA7692,11384;", "PA8160,11880;"},
        // Far off any paper: held at the edge of the plotters' range, never
        // converted past an int (the sanitizer build would stop there).
        {1e12, -1e12, "PA1073741823,-1073741823;", "PA1073741583,-1073741823;"},
        {1.0 / 0.0, 0.0 / 0.0, "PA1073741823,0;", "PA1073741583,0;"},
    };
    // Each point is drawn alone, because a one-point polyline still writes its pen-up move in both
    // languages.
    for (const Case &c : cases) {
        const DPoint3d p[] = {{c.x, c.y, 0}};
        ASSERT_EQ(zvlibHpgl_fopen(path("c.hpgl").c_str()), 1);
        zvlibHpgl_drawPolyline(p, 1, 0, nullptr, -1);
        zvlibHpgl_fclose();
        // Worked case (5, 0.5): HP-GL (5-10)*38.46 = -192.3 and (0.5-1)*38.46 = -19.2 truncate
        // toward 0 to -192,-19, while PCL gives 40*5-240 = -40 and 40*0.5 = 20.
        EXPECT_NE(read("c.hpgl").find(std::string("PU;") + c.hpgl + "PD;"), std::string::npos) << c.x;
        ASSERT_EQ(zvlibPcl_fopen(path("c.pcl").c_str(), 9), 1);
        zvlibPcl_drawPolyline(p, 1, 0, -1);
        zvlibPcl_fclose();
        // For 1e12, PCL clamps first and then subtracts 240, giving 1073741583. NaN becomes 0 in
        // both languages.
        EXPECT_NE(read("c.pcl").find(std::string("PU;PW0.00;") + c.pcl), std::string::npos) << c.x;
    }
}

TEST_F(ZvlibPrintDrvTest, PclPagesFillsLineTypesAndFontCache)
{
    // Paper code 10 selects the landscape page start, which is compared in full below.
    ASSERT_EQ(zvlibPcl_fopen(path("p.pcl").c_str(), 10), 1);
    const DPoint3d tri[] = {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}};
    // A grey of 0.5 fills with shading FT10,(1-0.5)*100 = 50. The PD list closes back on the first
    // point, 160,400.
    zvlibPcl_drawPolyline(tri, 3, 0.5, 0.5);
    // A grey of exactly 0 takes the solid fill FT1 instead of a 0 shading.
    zvlibPcl_drawPolyline(tri, 2, 0.5, 0.0);
    // A grey of -1 strokes. Line type 3 is set before the line, and a bare LT after it resets the
    // type.
    zvlibPcl_drawPolylineExtended(tri, 2, 0.35, 3, 1.8, -1);
    // Size 8 gives a font height of trunc(8*2.793) = 22. Alignment 0 differs from the start value
    // 2, so LO4 is written.
    zvlibPcl_drawText(100, 150, "A\xD8", 8, 0, 0);
    // Same size, angle and alignment: only the position is written.
    zvlibPcl_drawText(100, 150, "B", 8, 0, 0);
    // Only the alignment changed, so LO1 comes without a font definition.
    zvlibPcl_drawText(100, 150, "C", 8, 0, 2);
    zvlibPcl_newPage();
    // newPage reset the cache to size 0 and alignment 2, so D repeats the font definition but
    // needs no LO.
    zvlibPcl_drawText(100, 150, "D", 8, 0, 2);
    zvlibPcl_fclose();
    const std::string landscape = "\x1b" "E\x1b&l26a1O\x1b*c8418x5952Y\x1b&l0E\x1b*p0x0Y\x1b*c0T\x1b%1BIN;SP1;PA0,0;\n";
    EXPECT_EQ(read("p.pcl"), landscape +
                                 "PU;PW0.50;PA160,400;PM0;PD560,400,560,800,160,400;\nPM2;FT10,50;FP;"
                                 "PU;PW0.50;PA160,400;PM0;PD560,400,160,400;\nPM2;FT1;FP;"
                                 "LT3,1.80;PU;PW0.35;PA160,400;PD;PA560,400;\nLT"
                                 "PU;PA3760,6000;SD1,14,2,1,4,22,5,0,5,-7,7,52;SS;DI1.0,0.0;LO4;LBA\xD8\x03\n"
                                 "PU;PA3760,6000;LBB\x03\n"
                                 "PU;PA3760,6000;LO1;LBC\x03\n"
                                 "\x1b%1A" +
                                 landscape + "PU;PA3760,6000;SD1,14,2,1,4,22,5,0,5,-7,7,52;SS;DI1.0,0.0;LBD\x03\n"
                                 "\x1b%1A\x1b" "E");
    ASSERT_EQ(zvlibPcl_fopen(path("q.pcl").c_str(), 9), 1);
    zvlibPcl_fclose();
    const std::string portrait = "\x1b" "E\x1b&l26a0O\x1b*c5952x8418Y\x1b&l0E";
    // Paper code 9 takes the portrait escapes.
    EXPECT_EQ(read("q.pcl").substr(0, portrait.size()), portrait);
}

TEST_F(ZvlibPrintDrvTest, AsciiPageInRowsAndColumns)
{
    auto text = [](double x, double y, const char *s, double angle = 0) {
        // Each box is 5 by 2 mm with its first corner at x,y; only that corner decides row and
        // column.
        const DPoint3d box[4] = {{x, y, 0}, {x + 5, y, 0}, {x + 5, y + 2, 0}, {x, y + 2, 0}};
        zvlibAscii_drawText(box, s, 2, 1, 2, angle, 2);
    };
    ASSERT_EQ(zvlibAscii_fopen(path("a.txt").c_str()), 1);
    // "de" at 12 mm is column trunc(12*0.8333) = 10; after "abc" fills columns 0 to 2, seven
    // spaces reach it.
    text(12, 100, "de");
    text(0, 94, "xyz");
    text(0, 100, "abc");
    // 5 degrees is more than 1 and is dropped; 359.5 is -0.5 by remainder and is kept.
    text(40, 50, "turned", 5);
    text(40, 50, "", 359.5);
    zvlibAscii_newPage();
    zvlibAscii_fclose();
    // 6 mm down: two line feeds; 44 mm down to the level text written at
    // 359.5 degrees: 21, then column 33.
    EXPECT_EQ(read("a.txt"), "abc       de\n\nxyz" + std::string(21, '\n') + std::string(33, ' ') + "\n");

    // Texts stepping down by less than a row gap are one row, left to
    // right; the order is the same every time.
    std::string first;
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(zvlibAscii_fopen(path("b.txt").c_str()), 1);
        // x = i*37 mod 300 differs for every i, so the sort by x within the row has no ties. Each
        // 1.5 mm step is under the 2 mm gap, chaining all 300 into one row.
        for (int i = 0; i < 300; i++)
            text((i * 37) % 300, 1000 - 1.5 * i, std::to_string(i % 10).c_str());
        zvlibAscii_fclose();
        std::string out = read("b.txt");
        EXPECT_EQ(std::count_if(out.begin(), out.end(), [](char c) { return c >= '0' && c <= '9'; }), 300);
        // The only line feed is the one written after the last row.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one row";
        if (round == 0)
            first = out;
        else
            EXPECT_EQ(out, first);
    }
}

TEST_F(ZvlibPrintDrvTest, FailedOpenSaysSoAndLaterCallsDoNothing)
{
    // The missing directory makes every open fail, each with its own message.
    std::string bad = path("no/such/dir/out");
    EXPECT_EQ(zvlibPs_fopen(bad.c_str()), 0);
    EXPECT_EQ(zvlibHpgl_fopen(bad.c_str()), 0);
    EXPECT_EQ(zvlibPcl_fopen(bad.c_str(), 9), 0);
    EXPECT_EQ(zvlibAscii_fopen(bad.c_str()), 0);
    EXPECT_EQ(std::string(mdlhost_textWindow()),
              "zvpslib: cannot open " + bad + ".\nzvhpgllib: cannot open " + bad + ".\nzvlibPcl: cannot open " +
                  bad + ".\nzvlibAscii: cannot open " + bad + ".\n");
    const DPoint3d pts[] = {{0, 0, 0}, {1, 1, 0}};
    const DPoint3d box[4] = {};
    zvlibPs_drawPolyline(pts, 2, 1, nullptr, 0);
    zvlibPs_drawText(0, 0, "x", 1, 0, 0);
    // With no open PostScript file, the inclusion returns 0 before reading its path.
    EXPECT_EQ(zvlibPs_includeEPSFile(path("x").c_str(), 1, 1, 0, 0, 0), 0);
    zvlibPs_newPage();
    zvlibPs_fclose();
    zvlibHpgl_drawPolyline(pts, 2, 1, nullptr, 0);
    zvlibHpgl_drawText(0, 0, "x", 1, 0, 0);
    zvlibHpgl_fclose();
    zvlibPcl_drawText(0, 0, "x", 1, 0, 0);
    zvlibPcl_newPage();
    zvlibPcl_fclose();
    zvlibAscii_drawText(box, "x", 1, 0, 0, 0, 0);
    zvlibAscii_fclose();
    // No call after the failed opens created the file.
    EXPECT_FALSE(fs::exists(bad));
}

// --- PostScript through Ghostscript --------------------------------------------------

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; // rows from the top
    // Dark means a channel sum below 300, an average under 100 of 255.
    bool dark(int x, int y) const
    {
        const unsigned char *p = &rgb[(size_t(y) * width + x) * 3];
        return p[0] + p[1] + p[2] < 3 * 100;
    }
    // Reads the red channel only, scaled to 0..1.
    double grey(int x, int y) const { return rgb[(size_t(y) * width + x) * 3] / 255.0; }
};

// Big-endian 32 bits, the byte order of PNG chunk lengths and image sizes.
uint32_t be32(const unsigned char *p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// An 8-bit RGB PNG as Ghostscript's png16m writes it.
bool readPng(const std::string &file, Image &img)
{
    std::ifstream in(file, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto *b = reinterpret_cast<const unsigned char *>(data.data());
    // 33 bytes is the 8-byte signature plus a whole IHDR chunk; bytes 1 to 3 of the signature
    // spell PNG.
    if (data.size() < 33 || data.compare(1, 3, "PNG") != 0)
        return false;
    std::string idat;
    // Each chunk is 4 length bytes, 4 type bytes, the data and a 4-byte CRC, hence the step of 12
    // + len.
    for (size_t at = 8; at + 12 <= data.size();) {
        uint32_t len = be32(b + at);
        std::string type = data.substr(at + 4, 4);
        if (at + 12 + len > data.size())
            return false;
        if (type == "IHDR") {
            img.width = int(be32(b + at + 8));
            img.height = int(be32(b + at + 12));
            // Bit depth 8 with colour type 2 (RGB) is the only form decoded.
            if (b[at + 16] != 8 || b[at + 17] != 2)
                return false;
        } else if (type == "IDAT") {
            // Image data may be split over several IDAT chunks and is joined before inflating.
            idat.append(data, at + 8, len);
        }
        at += 12 + len;
    }
    size_t stride = size_t(img.width) * 3;
    // Each inflated row starts with a filter byte, so rows are stride + 1 bytes long.
    std::vector<unsigned char> raw((stride + 1) * img.height);
    uLongf rawLen = raw.size();
    // The inflated size must match the expected rows exactly, or the decode is refused.
    if (uncompress(raw.data(), &rawLen, reinterpret_cast<const Bytef *>(idat.data()), idat.size()) != Z_OK ||
        rawLen != raw.size())
        return false;
    img.rgb.assign(stride * img.height, 0);
    for (int y = 0; y < img.height; y++) {
        unsigned char filter = raw[y * (stride + 1)];
        const unsigned char *src = &raw[y * (stride + 1) + 1];
        unsigned char *row = &img.rgb[y * stride];
        const unsigned char *up = y > 0 ? &img.rgb[(y - 1) * stride] : nullptr;
        for (size_t i = 0; i < stride; i++) {
            // a is the byte one pixel to the left, u the byte above and c the byte above-left,
            // each 0 outside the image.
            int a = i >= 3 ? row[i - 3] : 0, u = up ? up[i] : 0, c = (up && i >= 3) ? up[i - 3] : 0;
            int pred = 0;
            switch (filter) {
            case 1: pred = a; break;
            case 2: pred = u; break;
            case 3: pred = (a + u) / 2; break;
            case 4: {
                // Paeth picks whichever of a, u, c is nearest to a + u - c, preferring a, then u,
                // on ties.
                int p = a + u - c, pa = abs(p - a), pb = abs(p - u), pc = abs(p - c);
                pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? u : c);
                break;
            }
            default: break;
            }
            // The unsigned char result wraps modulo 256, which the PNG filters rely on.
            row[i] = static_cast<unsigned char>(src[i] + pred);
        }
    }
    return true;
}

TEST_F(ZvlibPrintDrvTest, GhostscriptDrawsLinesFillAndNorwegianLetters)
{
    if (system("command -v gs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Ghostscript (gs) is not installed: the PostScript rendering is not checked";
    ASSERT_EQ(zvlibPs_fopen(path("r.ps").c_str()), 1);
    const DPoint3d line[] = {{10, 100, 0}, {100, 100, 0}};
    zvlibPs_drawPolylineExtended(line, 2, 1.0, "", nullptr, -1);
    const DPoint3d square[] = {{120, 10, 0}, {180, 10, 0}, {180, 70, 0}, {120, 70, 0}};
    zvlibPs_drawPolyline(square, 4, 0.1, nullptr, 0.5);
    zvlibPs_drawText(20, 20, "\xD8", 60, 0, 2);
    zvlibPs_drawText(20, 200, "x) (y", 10, 0, 2);
    zvlibPs_fclose();
    // 72 dpi: one pixel is one point, rows counted from the top of A4.
    std::string cmd = "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=png16m -r72 -sPAPERSIZE=a4 -sOutputFile=" +
                      path("r.png") + " " + path("r.ps") + " >" + path("gs.log") + " 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0) << read("gs.log");
    Image img;
    ASSERT_TRUE(readPng(path("r.png"), img));
    // A4 at 72 dpi is 595 by 842 pixels, one pixel per point.
    ASSERT_EQ(img.width, 595);
    ASSERT_EQ(img.height, 842);
    // Rows count from the top, so millimetres from the bottom are flipped: 100 mm is 283.46
    // points, which rounds to 283 and gives row 841-283 = 558.
    auto row = [&](double mm) { return img.height - 1 - int(std::lround(mm * ZVLIB_PS_POINTS_PER_MM)); };
    auto col = [](double mm) { return int(std::lround(mm * ZVLIB_PS_POINTS_PER_MM)); };
    // The line across at 100 mm, nothing just above it.
    EXPECT_TRUE(img.dark(col(50), row(100)));
    // 5 mm above the line is clear of its 1 mm width.
    EXPECT_FALSE(img.dark(col(50), row(105)));
    // The square filled mid grey, white outside it.
    EXPECT_NEAR(img.grey(col(150), row(40)), 0.5, 0.1);
    // 190 mm lies right of the square's edge at 180 mm, where the page stays white.
    EXPECT_NEAR(img.grey(col(190), row(40)), 1.0, 0.01);
    // The slashed O drawn from the re-encoded font: ink on its ring and its
    // slash runs through the middle, which a plain O leaves empty.
    int ink = 0;
    // Samples the glyph's box every half millimetre. More than 400 dark samples show the letter
    // was drawn.
    for (double x = 20; x < 60; x += 0.5)
        for (double y = 20; y < 65; y += 0.5)
            ink += img.dark(col(x), row(y));
    EXPECT_GT(ink, 400);
    // Helvetica's slashed O is 0.778 wide and 0.718 high per unit of size.
    double cx = 20 + 0.778 * 60 / 2, cy = 20 + 0.718 * 60 / 2;
    int middle = 0;
    for (double dx = -2; dx <= 2; dx += 0.5)
        for (double dy = -2; dy <= 2; dy += 0.5)
            middle += img.dark(col(cx + dx), row(cy + dy));
    EXPECT_GT(middle, 0) << "no slash through the letter";
}

} // namespace
