/*
 * Tests printing and print hand-over: pages built as cells are printed through the PostScript,
 * HPGL, PCL and ASCII drivers and the output text is compared, paper codes are looked up, and
 * print files are handed to ports, folders and command templates. SetUp writes three identical
 * logging shell scripts (rec, fails, lp) into the test directory and puts that directory first on
 * the PATH configuration variable, so every command a template or network printer runs lands as
 * one line in calls.log. Each print goes through the print helper, which opens a driver on
 * page.out, prints the page and closes it. TearDown clears every configuration variable a test may
 * have set.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "mdlhost.h"
#include "zvlibmain.h"
#include "zvlibprint.h"
#include "zvlibprintdrv.h"
#include "testing/zvlibdgn_testing.h"

namespace fs = std::filesystem;

namespace {

// Appends "name [arg]..." to calls.log beside itself; "fails" exits 3.
const char *const RECORDER = "#!/bin/sh\n"
                             "d=\"$(dirname \"$0\")\"\n"
                             "n=\"$(basename \"$0\")\"\n"
                             "{ printf '%s' \"$n\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; }"
                             " >> \"$d/calls.log\"\n"
                             "[ \"$n\" = fails ] && exit 3\n"
                             "exit 0\n";

// Fixture on top of the drawing-application test base; the helpers below share its path()
// directory, so scripts, print files and calls.log all sit together.
class ZvlibPrintTest : public zvlibtest::DgnAppTest {
  protected:
    void SetUp() override
    {
        DgnAppTest::SetUp();
        // When the base set-up failed fatally there is no usable directory or session, so nothing
        // else is prepared.
        if (HasFatalFailure())
            return;
        // One script under three names: it logs its own name, so the log tells which one ran, and
        // only the one named fails exits 3. lp is there because a network printer is handed over
        // through lp.
        for (const char *name : {"rec", "fails", "lp"}) {
            std::string p = path(name);
            std::ofstream(p) << RECORDER;
            // Without the execute bit the commands could not be started and every command case
            // would fail.
            chmod(p.c_str(), 0755);
        }
        const char *systemPath = getenv("PATH");
        // The scripts' directory goes first so rec, fails and lp are found before any system
        // program of the same name; with no PATH in the environment, /bin:/usr/bin is appended
        // instead.
        mdlSystem_defineCfgVar(
            "PATH", (fs::path(path("rec")).parent_path().string() + ":" + (systemPath ? systemPath : "/bin:/usr/bin")).c_str());
        // A turned page changes what the drivers write (the ASCII test turns it to 90), so each
        // test starts from 0.
        zvlibMain_getGlobalDataP()->printRotation = 0;
    }
    void TearDown() override
    {
        // Defining a variable as null removes it, so no port, printer map or search path carries
        // into the next test.
        for (const char *v : {"PATH", "MDLHOST_PRINTERS", "PORTDIR"})
            mdlSystem_defineCfgVar(v, nullptr);
        DgnAppTest::TearDown();
    }
    // A file that does not exist reads as "", which the command cases rely on when nothing should
    // have run.
    std::string read(const std::string &name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A page: a cell whose components are the elements given.
    struct Page {
        MSElementDescr *dscr = nullptr;
        // Every page is a cell named SIDE at the origin; elements are added to it as components.
        Page()
        {
            MSElement cell;
            DPoint3d origin{0, 0, 0};
            EXPECT_EQ(mdlCell_create(&cell, u"SIDE", &origin, 0), 0);
            EXPECT_EQ(mdlElmdscr_new(&dscr, nullptr, &cell), 0);
        }
        // Frees the cell together with every appended component.
        ~Page() { mdlElmdscr_freeAll(&dscr); }
        // Only the level is set among the properties (the null pointers leave the rest as they
        // are); colour, weight and style go in as symbology, and the cell is validated after each
        // append, before any printing.
        void add(MSElement &el, uint32_t level, uint32_t color, uint32_t weight, int32_t style)
        {
            mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            mdlElement_setSymbology(&el, &color, &weight, &style);
            ASSERT_EQ(mdlElmdscr_appendElement(dscr, &el), 0);
            ASSERT_EQ(mdlElmdscr_validate(dscr, mdlModelRef_getActive()), 0);
        }
        // Defaults: level 1, colour 0, weight 0, solid style.
        void line(double x1, double y1, double x2, double y2, uint32_t level = 1, uint32_t weight = 0,
                  int32_t style = 0)
        {
            MSElement el;
            DPoint3d p[2] = {{x1, y1, 0}, {x2, y2, 0}};
            ASSERT_EQ(mdlLine_create(&el, nullptr, p), 0);
            add(el, level, 0, weight, style);
        }
        // Level 63 is the background level, so such squares print before everything else; fill is
        // handed to the shape as given.
        void square(double x, double y, double side, uint32_t level, uint32_t color, int fill)
        {
            MSElement el;
            DPoint3d p[4] = {{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}};
            ASSERT_EQ(mdlShape_create(&el, nullptr, p, 4, fill), 0);
            add(el, level, color, 0, 0);
        }
        // The text is as wide as it is high, on level 1, with colour, weight and style 0.
        void text(const char *s, double x, double y, double h, int just)
        {
            MSElement el;
            DPoint3d origin{x, y, 0};
            TextSizeParam size{h, h};
            TextParam params{};
            params.justification = just;
            params.style[0] = params.style[1] = -1;
            ASSERT_EQ(mdlText_create(&el, nullptr, s, &origin, nullptr, &size, &params), 0);
            add(el, 1, 0, 0, 0);
        }
    };

    // The page printed by the driver of type into the box; the file's text
    // after the PostScript prolog.
    std::string print(Page &page, int type, double x, double y, double w, double h)
    {
        std::string file = path("page.out");
        EXPECT_EQ(zvlibPrint_fopen(file.c_str(), type), 1);
        zvlibPrint_printElementDescr(page.dscr, x, y, w, h);
        zvlibPrint_fclose();
        std::string out = read("page.out");
        if (type != ZVLIB_PRINT_POSTSCRIPT)
            return out;
        size_t setup = out.find("%%EndSetup\n");
        return setup == std::string::npos ? out.substr(out.rfind("} bind def\n") + 11) : out.substr(setup + 11);
    }
};

// The 200 by 100 mm line scales by min(170/200, 277/100) = 0.85 to 170 by 85; centring puts it at
// 20 to 190 mm across and 106 to 191 mm up, which at 72/25.4 points per mm is 56.69, 300.47,
// 538.58 and 541.42. Weight 3 gives 1.42 points.
TEST_F(ZvlibPrintTest, PageIsFittedAndCentredInTheBox)
{
    Page page;
    page.line(0, 0, 200, 100, 1, 3, 0);
    // 170 / 200 = 0.85 across, 85 high in a box 277 high: 96 above and below.
    EXPECT_EQ(print(page, ZVLIB_PRINT_POSTSCRIPT, 20, 10, 170, 277),
              "[] 0 setdash\n1.42 setlinewidth\n56.69 300.47 moveto\n538.58 541.42 lineto\nstroke\nshowpage\n");

    // The outside check runs only when Ghostscript is present; its bbox device measures the extent
    // of what was actually drawn, stroke width included.
    if (system("command -v gs >/dev/null 2>&1") == 0) {
        std::string cmd = "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox " + path("page.out") + " 2>&1";
        FILE *p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string bbox;
        char buf[256];
        while (fgets(buf, sizeof buf, p) != nullptr)
            bbox += buf;
        EXPECT_EQ(pclose(p), 0) << bbox;
        EXPECT_NE(bbox.find("%%BoundingBox: 56 299 539 543\n"), std::string::npos) << bbox;
    } else {
        std::cout << "Ghostscript (gs) is not installed: the page's extent is not checked\n";
    }

    // The plotter's picture is turned by -90 degrees into its positive
    // quadrant: the page's left edge comes out at the top.
    std::string hpgl = print(page, ZVLIB_PRINT_HPGL, 20, 10, 170, 277);
    int x1, y1, x2, y2;
    // The line is the first pen-up move in the plotter file.
    size_t at = hpgl.find("PU;PA");
    ASSERT_NE(at, std::string::npos) << hpgl;
    ASSERT_EQ(sscanf(hpgl.c_str() + at, "PU;PA%d,%d;PD;PD;PA%d,%d;", &x1, &y1, &x2, &y2), 4) << hpgl;
    // Plotter units are 38.46 per millimetre, counted from an offset and truncated. The plotter's
    // x is the page's y less 10 mm (106 and 191), and its y runs against the page's x less 1 mm
    // (page x 20 gives 190, 190 gives 20). A tolerance of one unit absorbs the truncation.
    auto unit = [](double mm, double off) { return std::trunc((mm - off) * 38.4615384615384599); };
    EXPECT_NEAR(x1, unit(106, 10), 1);
    EXPECT_NEAR(y1, unit(190, 1), 1);
    EXPECT_NEAR(x2, unit(191, 10), 1);
    EXPECT_NEAR(y2, unit(20, 1), 1);
}

// Greys follow colour (150 prints 0.50, 100 prints 1.00) and come out in element order. The filled
// square ends in closepath fill, and all backgrounds are written before the first stroke of an
// ordinary element.
TEST_F(ZvlibPrintTest, BackgroundsFirstWithGreysWidthsAndStyles)
{
    Page page;
    page.line(0, 0, 100, 0, 1, 20, 9);
    page.square(10, 10, 20, 63, 150, 1);
    page.square(40, 10, 20, 63, 100, 0);
    page.line(0, 100, 100, 100, 1, 3, 4);
    // The page's extent is 100 by 100 mm in a 100 by 100 box, so the scale is 1 and 100 mm is
    // 283.46 points.
    std::string out = print(page, ZVLIB_PRINT_POSTSCRIPT, 0, 0, 100, 100);
    size_t grey = out.find("0.50 setgray\n");
    size_t white = out.find("1.00 setgray\n");
    size_t firstStroke = out.find("stroke\n");
    ASSERT_NE(grey, std::string::npos) << out;
    ASSERT_NE(white, std::string::npos) << out;
    EXPECT_LT(grey, white);
    EXPECT_LT(white, firstStroke) << "backgrounds before every other element";
    EXPECT_LT(out.find("closepath fill\n"), firstStroke);
    // Weight 20 counts as 2, style 9 as solid; style 4 has its dash.
    EXPECT_NE(out.find("[] 0 setdash\n0.99 setlinewidth\n0.00 0.00 moveto\n283.46 0.00 lineto\nstroke\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[14.16 3.6 0.72 3.6] 0 setdash\n1.42 setlinewidth\n"), std::string::npos) << out;

    Page pcl;
    pcl.line(0, 0, 100, 100, 1, 1, 3);
    pcl.square(10, 10, 20, 63, 150, 1);
    // Null width and height: only the remembered paper code (10, a landscape one) matters here,
    // and the PCL driver reads it at open.
    zvlibPrint_getPageSize(nullptr, nullptr, 10);
    out = print(pcl, ZVLIB_PRINT_PCL, 0, 0, 100, 100);
    EXPECT_EQ(out.find("\x1b" "E\x1b&l26a1O"), 0u) << "paper code 10 prints landscape";
    // The background square becomes a filled polygon; the ordinary line follows with its style 3
    // dash and weight 1 pen, spanning 4000 units for the 100 mm box.
    EXPECT_NE(out.find("PM2;FT10,50;FP;"), std::string::npos) << out;
    EXPECT_NE(out.find("LT3,1.80;PU;PW0.25;PA-240,0;PD;PA3760,4000;\nLT"), std::string::npos) << out;
}

TEST_F(ZvlibPrintTest, TextsAreAnchoredOnTheirBaselineAndAligned)
{
    struct Case {
        const char *text;
        int just;
        const char *out; // "" when nothing is printed
    } cases[] = {
        {"T", TEXT_JUST_CENTER_CENTER, "141.73 127.56 (T) 36.85 0.00 _dtfc\n"},
        {"T", 0, "141.73 113.39 (T) 36.85 0.00 _dtfl\n"},
        {"T", 14, "141.73 141.73 (T) 36.85 0.00 _dtfr\n"},
        {"T", 8, "141.73 141.73 (T) 36.85 0.00 _dtfc\n"},
        {"   ", 7, ""},
    };
    for (const Case &c : cases) {
        Page page;
        page.line(0, 0, 100, 100);
        page.text(c.text, 50, 50, 10, c.just);
        std::string out = print(page, ZVLIB_PRINT_POSTSCRIPT, 0, 0, 100, 100);
        size_t line = out.find("stroke\n");
        ASSERT_NE(line, std::string::npos);
        // Only what follows the line's stroke is compared, so each case checks its text alone.
        EXPECT_EQ(out.substr(line + 7), std::string(c.out) + "showpage\n") << c.just;
    }
}

// The page has no height. The scale comes from the width alone (100/100 = 1) and the line is
// centred at 10 + 50 = 60 mm (170.08 points), running from 10 to 110 mm; a division by the zero
// height would have written nan or inf.
TEST_F(ZvlibPrintTest, FlatPageStaysFinite)
{
    Page page;
    page.line(0, 0, 100, 0);
    std::string out = print(page, ZVLIB_PRINT_POSTSCRIPT, 10, 10, 100, 100);
    EXPECT_EQ(out.find("nan"), std::string::npos) << out;
    EXPECT_EQ(out.find("inf"), std::string::npos) << out;
    EXPECT_NE(out.find("28.35 170.08 moveto\n311.81 170.08 lineto\n"), std::string::npos) << out;
}

// With the page turned by 90 degrees a level text is turned too and the ASCII driver leaves it
// out, writing only the line end; unturned it writes "abc".
TEST_F(ZvlibPrintTest, AsciiPageTakesTextsLessThePageRotation)
{
    Page page;
    page.line(0, 0, 100, 100);
    page.text("abc", 10, 50, 5, 2);
    zvlibMain_getGlobalDataP()->printRotation = 90;
    EXPECT_EQ(print(page, ZVLIB_PRINT_ASCII, 0, 0, 100, 100), "\n") << "a level text on a turned page is turned";
    zvlibMain_getGlobalDataP()->printRotation = 0;
    EXPECT_EQ(print(page, ZVLIB_PRINT_ASCII, 0, 0, 100, 100), "abc\n");
}

// Code 12 is A5 landscape (210 by 148.5) and 1 is A0 portrait (841 by 1189). Code 13 is unknown,
// so the sizes stay as they were, yet it is still remembered. Type 2 has no driver: fopen reports
// 1 and no file is created.
TEST_F(ZvlibPrintTest, PaperSizesAndTheRememberedCode)
{
    double w = -1, h = -1;
    zvlibPrint_getPageSize(&w, &h, 12);
    EXPECT_EQ(w, 210);
    EXPECT_EQ(h, 148.5);
    zvlibPrint_getPageSize(&w, &h, 1);
    EXPECT_EQ(w, 841);
    EXPECT_EQ(h, 1189);
    zvlibPrint_getPageSize(&w, &h, 13);
    EXPECT_EQ(w, 841) << "unchanged";
    EXPECT_EQ(zvlibMain_getGlobalDataP()->paperCode, 13);
    EXPECT_EQ(zvlibPrint_fopen(path("x").c_str(), 2), 1) << "no driver, nothing opened";
    EXPECT_FALSE(fs::exists(path("x")));
}

// Copies repeat the whole template in order (rec, rec -n, rec, rec -n); with %d the template runs
// once and the count becomes an argument. Copies of 0 still print once. A failing command is
// reported, and the commands after it still run.
TEST_F(ZvlibPrintTest, CommandTemplatesRunWithoutAShell)
{
    std::string file = path("page.ps");
    std::ofstream(file) << "%!PS\n";
    struct Case {
        const char *printer;
        int copies;
        int result;
        std::string calls;
    } cases[] = {
        {"rec %s;rec -n %s", 2, 0,
         "rec [" + file + "]\nrec [-n] [" + file + "]\nrec [" + file + "]\nrec [-n] [" + file + "]\n"},
        {"rec -n %d %s", 3, 0, "rec [-n] [3] [" + file + "]\n"},
        {"rec %s", 0, 0, "rec [" + file + "]\n"},
        {"lpt1 %s", 2, ZVLIB_FAILURE, ""},
        {"fails %s;rec %s", 1, ZVLIB_FAILURE, "fails [" + file + "]\nrec [" + file + "]\n"},
    };
    for (const Case &c : cases) {
        fs::remove(path("calls.log"));
        mdlhost_clearTextWindow();
        EXPECT_EQ(zvlibPrint_sendFileToPrinter(file.c_str(), c.printer, c.copies), c.result) << c.printer;
        EXPECT_EQ(read("calls.log"), c.calls) << c.printer;
    }
    // The window names only the command that failed, with the file quoted and the script's exit
    // status.
    EXPECT_EQ(std::string(mdlhost_textWindow()), "Error executing\nfails \"" + file + "\"\nReturn status = 3\n");

    // A ';' in the file name is part of the name, never a second command.
    std::string odd = path("a;rec b.ps");
    std::ofstream(odd) << "%!PS\n";
    fs::remove(path("calls.log"));
    EXPECT_EQ(zvlibPrint_sendFileToPrinter(odd.c_str(), "rec \"%s\"", 1), 0);
    EXPECT_EQ(read("calls.log"), "rec [" + odd + "]\n");

    mdlhost_clearTextWindow();
    // A program that is not found reports status -101.
    EXPECT_EQ(zvlibPrint_sendFileToPrinter(file.c_str(), "nosuchprogram %s", 1), ZVLIB_FAILURE);
    EXPECT_NE(std::string(mdlhost_textWindow()).find("Error executing\nnosuchprogram \"" + file +
                                                     "\"\nReturn status = -101\n"),
              std::string::npos)
        << mdlhost_textWindow();
}

// A print file whose name holds a blank reaches the command as one
// argument; one holding a quote cannot, and is refused before anything runs.
TEST_F(ZvlibPrintTest, AFileNameWithABlankIsOneArgumentAndOneWithAQuoteIsRefused)
{
    // The blank is in the folder name as well as the file name, so the whole path has to stay one
    // argument.
    fs::create_directories(path("Mine utskrifter"));
    const std::string blank = path("Mine utskrifter/side 1.ps"), quote = path("side \"1\".ps");
    for (const std::string &f : {blank, quote})
        std::ofstream(f) << "%!PS\n";
    struct Case {
        const char *printer;
        std::string file;
        int result;
        std::string calls;
    } cases[] = {
        {"rec %s", blank, 0, "rec [" + blank + "]\n"},
        {"rec -n %d %s", blank, 0, "rec [-n] [1] [" + blank + "]\n"},
        {"rec \"%s\"", blank, 0, "rec [" + blank + "]\n"}, // quoted by the template already
        {"rec %s.sent", blank, 0, "rec [" + blank + ".sent]\n"},
        {"rec %s", quote, ZVLIB_FAILURE, ""},
    };
    for (const Case &c : cases) {
        fs::remove(path("calls.log"));
        char why[512];
        EXPECT_EQ(print_handOver(c.file.c_str(), c.printer, 1, why, sizeof why), c.result) << c.printer;
        EXPECT_EQ(read("calls.log"), c.calls) << c.printer;
        if (c.result != 0) {
            // Refused before anything runs (the log stays empty), and why names the file.
            EXPECT_EQ(std::string(why), c.file + ": a quote in the name");
        }
    }
}

// What a failed hand-over says, and that a print file that is a device or
// does not exist is never handed over (copying /dev/zero never ends).
TEST_F(ZvlibPrintTest, AFailedHandOverSaysWhy)
{
    const std::string file = path("page.ps");
    std::ofstream(file) << "%!PS\n";
    fs::create_directory(path("spool"));
    mdlSystem_defineCfgVar("PORTDIR", path("spool").c_str());
    struct Case {
        const char *file, *printer, *why;
    } cases[] = {
        {"page", "LPT1", "no printer LPT1"},
        {"page", "nosuchprogram %s", "nosuchprogram not found"},
        {"page", "fails -q %s", "fails exited with status 3"},
        {"page", "rec %s;fails %s", "fails exited with status 3"},
        {"page", "  ", "no printer or print command"},
        {"/dev/zero", "$(PORTDIR)", "/dev/zero: not a regular file"},
        {"/dev/zero", "rec %s", "/dev/zero: not a regular file"},
        {"missing", "rec %s", "missing: not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printer);
        fs::remove(path("calls.log"));
        // "page" and "missing" stand for files in the test directory; any other name is used as
        // written.
        const std::string f = strcmp(c.file, "page") == 0      ? file
                              : strcmp(c.file, "missing") == 0 ? path("missing.ps")
                                                               : std::string(c.file);
        // why is filled beforehand, so each case proves it is overwritten.
        char why[512] = "stale";
        EXPECT_EQ(print_handOver(f.c_str(), c.printer, 1, why, sizeof why), ZVLIB_FAILURE);
        std::string want = c.why;
        if (strcmp(c.file, "missing") == 0)
            want = f + ": not a regular file";
        EXPECT_EQ(std::string(why), want);
        // A device or a missing file reaches neither a command nor the port folder.
        if (strncmp(c.file, "/dev", 4) == 0 || strcmp(c.file, "missing") == 0) {
            EXPECT_FALSE(fs::exists(path("calls.log")));
            EXPECT_TRUE(fs::is_empty(path("spool")));
        }
    }
    // On success why is cleared to "", here in a smaller buffer.
    char why[64] = "stale";
    EXPECT_EQ(print_handOver(file.c_str(), "rec %s", 1, why, sizeof why), 0);
    EXPECT_STREQ(why, "");
}

TEST_F(ZvlibPrintTest, PortsGetCopiesOrSayWhyNot)
{
    std::string file = path("page.ps");
    std::ofstream(file) << "%!PS\n";
    fs::create_directory(path("spool"));
    mdlSystem_defineCfgVar("PORTDIR", path("spool").c_str());
    // The map points LPT1 at rec, and each of the three copies is one call with the file as its
    // argument.
    mdlSystem_defineCfgVar("MDLHOST_PRINTERS", "LPT1=|rec");
    fs::remove(path("calls.log"));
    EXPECT_EQ(zvlibPrint_sendFileToPrinter(file.c_str(), "LPT1", 3), 0);
    EXPECT_EQ(read("calls.log"), "rec [" + file + "]\nrec [" + file + "]\nrec [" + file + "]\n");

    // A port given as a configuration expression naming a folder.
    EXPECT_EQ(zvlibPrint_sendFileToPrinter(file.c_str(), "$(PORTDIR)", 1), 0);
    EXPECT_EQ(read("spool/page.ps"), "%!PS\n");

    // A network printer goes to its queue through lp.
    fs::remove(path("calls.log"));
    // A \\server\queue name is handed to lp -d with the queue name, once for each copy.
    EXPECT_EQ(zvlibPrint_sendFileToPrinter(file.c_str(), "\\\\server\\kontor", 2), 0);
    EXPECT_EQ(read("calls.log"), "lp [-d] [kontor] [" + file + "]\nlp [-d] [kontor] [" + file + "]\n");

    // A port that is nowhere: said, with the reason, and not printed.
    mdlhost_clearTextWindow();
    // LPT2 is not in the map: the failure is reported with the host's no-printer status, and
    // nothing is printed.
    EXPECT_EQ(zvlibPrint_sendFileToPrinter(file.c_str(), "LPT2", 1), ZVLIB_FAILURE);
    EXPECT_EQ(std::string(mdlhost_textWindow()),
              "Error executing\nLPT2\nReturn status = " + std::to_string(MDLHOST_PRINT_NOPRINTER) + "\n");
    mdlhost_clearTextWindow();
    // A print file that does not exist gives the host's bad-file result straight from the port
    // call.
    EXPECT_EQ(zvlibPrint_sendFileToPrinterPort(path("missing.ps").c_str(), "LPT1", 1), MDLHOST_PRINT_BADFILE);
}

} // namespace
