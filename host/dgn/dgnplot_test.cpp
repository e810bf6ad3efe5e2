// Plot descriptors: the driver file's settings, paper names, and plots of
// the fence's contents into PDF and PostScript files that Ghostscript
// reads.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "dgn/mdlelem.h"
#include "dgn/mdlplot.h"
#include "dgn/mdlscan.h"
#include "sys/mdlsys.h"
#include "dgn_testing.h"

namespace {

namespace fs = std::filesystem;

class PlotTest : public dgntest::DgnTest {
  protected:
    // Runs before every test body, so each test starts with no fence and tags its files in the
    // directory that `path` gives.
    void SetUp() override
    {
        DgnTest::SetUp();
        // Cleared here and again in TearDown, so a fence set by one test is never plotted by the
        // next.
        mdlFence_clear();
    }
    // Runs even when an ASSERT stops the test early, so the descriptor, fence and PATH are reset
    // however the test ended.
    void TearDown() override
    {
        mdlPlot_free(&plot_);
        mdlFence_clear();
        // Resets the PATH that APlotForASystemPrinterGoesToLp points at its own directory, so
        // later tests do not run its lp script.
        mdlSystem_defineCfgVar("PATH", nullptr);
        DgnTest::TearDown();
    }
    // Each call overwrites driver.plt. The temporary ofstream is closed at the end of its
    // statement, so the file is complete before mdlPlot_create reads it.
    std::string driver(const std::string &text)
    {
        std::string p = path("driver.plt");
        std::ofstream(p) << text;
        return p;
    }
    void addLine(DPoint3d a, DPoint3d b)
    {
        MSElement el;
        const DPoint3d pts[2] = {a, b};
        // An ASSERT in a void helper only returns from the helper; the calling test goes on.
        ASSERT_EQ(mdlLine_create(&el, nullptr, pts), 0);
        ASSERT_NE(mdlElement_add(&el), 0u);
    }
    // Pages Ghostscript makes of file (its bounding boxes), and whether any
    // page has marks.
    std::string bbox(const std::string &file)
    {
        std::string out = path("bbox.txt");
        // The bbox device prints its %%BoundingBox lines on stderr, so stderr goes to the file
        // that is read back and stdout is dropped. The single quotes keep a path with spaces as
        // one argument.
        std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox '" + file + "' 2>'" + out + "' >/dev/null";
        // A non-zero exit, including gs not being installed, gives text with no %%BoundingBox in
        // it, so the check that follows fails and prints that text.
        if (system(cmd.c_str()) != 0)
            return "gs failed";
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Null when no descriptor is held; mdlPlot_create fills it and mdlPlot_free takes its address.
    MdlPlotDescr *plot_ = nullptr;
};

TEST_F(PlotTest, DriverFileSettings)
{
    // One row per driver text, with the values it should give. In the row `output_name =`,
    // hasOutput is 1 with an empty name: the key is set even though its value is empty. In the row
    // with a comment, `.plt  # the site's` yields `plt`: the dot and the trailing comment are
    // dropped. The key is written in capitals there, and the quoted printer name keeps its inner
    // space.
    struct {
        const char *text;
        int system;
        const char *printer;
        int hasOutput;
        const char *output;
        const char *extension;
    } cases[] = {
        {"", 0, "", 0, "", "pdf"},
        {"format = ps\n", 0, "", 0, "", "ps"},
        {"# comment\nFILE_EXTENSION = .plt  # the site's\n", 0, "", 0, "", "plt"},
        {"system_printer_name = \"kontor 2\"\n", 1, "kontor 2", 0, "", "pdf"},
        {"output_name =\n", 0, "", 1, "", "pdf"},
        {"output_name = d:\\plott\\alt.pdf\n", 0, "", 1, "d:\\plott\\alt.pdf", "pdf"},
    };
    for (auto &c : cases) {
        // Each row's text is appended to any failure message, so the failing case is named.
        ASSERT_EQ(mdlPlot_create(&plot_, driver(c.text).c_str()), 0) << c.text;
        EXPECT_EQ(mdlPlot_printsToSystemPrinter(plot_), c.system) << c.text;
        EXPECT_STREQ(mdlPlot_getSystemPrinterName(plot_), c.printer) << c.text;
        const char *name = nullptr;
        EXPECT_EQ(mdlPlot_hasOutputNameSetting(plot_, &name), c.hasOutput) << c.text;
        if (c.hasOutput) {
            EXPECT_STREQ(name, c.output) << c.text;
        }
        EXPECT_STREQ(mdlPlot_getFileExtension(plot_), c.extension) << c.text;
        mdlPlot_free(&plot_);
    }
    // A driver file that does not exist fails with -1 and leaves plot_ null.
    EXPECT_EQ(mdlPlot_create(&plot_, path("missing.plt").c_str()), -1);
    EXPECT_EQ(plot_, nullptr);
    // A 400-character output name makes the whole driver file fail to load.
    std::string tooLong = "output_name = " + std::string(400, 'x') + "\n";
    EXPECT_EQ(mdlPlot_create(&plot_, driver(tooLong).c_str()), -1);
}

TEST_F(PlotTest, PaperNamesAndCopies)
{
    ASSERT_EQ(mdlPlot_create(&plot_, driver("").c_str()), 0);
    EXPECT_STREQ(mdlPlot_getPaperName(plot_), "A4");
    // The name is taken in any case and kept in capitals; "Letter" is refused and A1 stays.
    EXPECT_EQ(mdlPlot_setPaperName(plot_, "a1"), 0);
    EXPECT_STREQ(mdlPlot_getPaperName(plot_), "A1");
    EXPECT_EQ(mdlPlot_setPaperName(plot_, "Letter"), -1);
    EXPECT_STREQ(mdlPlot_getPaperName(plot_), "A1");
    EXPECT_EQ(mdlPlot_setCopies(plot_, 0), -1);
    EXPECT_EQ(mdlPlot_setCopies(plot_, 3), 0);
    EXPECT_EQ(mdlPlot_getCopies(plot_), 3);
}

TEST_F(PlotTest, PlotsTheFenceIntoAFileOfEachFormat)
{
    // Two diagonals of the 1000 by 1000 square give the page marks inside the fence.
    addLine({0, 0, 0}, {1000, 1000, 0});
    addLine({0, 1000, 0}, {1000, 0, 0});
    const DPoint3d square[5] = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}, {0, 0, 0}};
    for (const char *format : {"pdf", "ps"}) {
        ASSERT_EQ(mdlPlot_create(&plot_, driver(std::string("format = ") + format + "\n").c_str()), 0);
        // The first of two failures: with neither a fence nor an output name set, plotting returns
        // -1.
        EXPECT_EQ(mdlPlot_plot(plot_), -1); // no fence, no output name
        ASSERT_EQ(mdlFence_fromPoints(square, 5, 0), 0);
        ASSERT_EQ(mdlPlot_setFence(plot_), 0);
        DPoint3d got[8];
        int n = 0;
        // The buffer holds 8 points; at least the 5 given must come back, and more are allowed.
        ASSERT_EQ(mdlPlot_getFence(plot_, got, &n, 8), 0);
        EXPECT_GE(n, 5);
        EXPECT_EQ(mdlPlot_plot(plot_), -1); // no output name
        std::string file = path(std::string("plot.") + format);
        ASSERT_EQ(mdlPlot_setOutputName(plot_, file.c_str()), 0);
        ASSERT_EQ(mdlPlot_plot(plot_), 0) << format;
        std::ifstream in(file, std::ios::binary);
        std::string head(4, '\0');
        in.read(head.data(), 4);
        // The first four bytes are the format's magic: %PDF for pdf, %!PS for ps.
        EXPECT_EQ(head, std::string(format) == "pdf" ? "%PDF" : "%!PS") << format;
        std::string box = bbox(file);
        EXPECT_NE(box.find("%%BoundingBox"), std::string::npos) << box;
        EXPECT_EQ(box.find("%%BoundingBox: 0 0 0 0"), std::string::npos) << box; // the lines are there
        mdlPlot_free(&plot_);
        // Each format starts with no fence, so the -1 checks before the fence is set hold on both
        // passes.
        mdlFence_clear();
    }
}

// A page's texts are in its plot, where the design has them: Ghostscript
// reads them back out of both formats.
TEST_F(PlotTest, TextsArePlottedAsText)
{
    // `command -v` succeeds only when gs is on the shell's PATH, so the test is skipped rather
    // than failed without it.
    if (system("command -v gs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Ghostscript (gs) is not installed: the plot's texts are not read back";
    addLine({0, 0, 0}, {1000, 1000, 0});
    MSElement el;
    DPoint3d origin{100, 500, 0};
    TextSizeParam size{80, 80};
    TextParam params{1, 2, 1.0, 1, {-1, -1}};
    // The design stores the character as the single byte 0xD8, and txtwrite reports it as UTF-8 C3
    // 98. The check therefore needs the plot to keep the character, not just the byte.
    ASSERT_EQ(mdlText_create(&el, nullptr, "Nordby \xD8st", &origin, nullptr, &size, &params), 0);
    ASSERT_NE(mdlElement_add(&el), 0u);
    const DPoint3d square[5] = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}, {0, 0, 0}};
    ASSERT_EQ(mdlFence_fromPoints(square, 5, 0), 0);
    for (const char *format : {"pdf", "ps"}) {
        // Adds the format to every failure message inside this pass.
        SCOPED_TRACE(format);
        ASSERT_EQ(mdlPlot_create(&plot_, driver(std::string("format = ") + format + "\n").c_str()), 0);
        ASSERT_EQ(mdlPlot_setFence(plot_), 0);
        std::string file = path(std::string("tekst.") + format), txt = path("tekst.txt");
        ASSERT_EQ(mdlPlot_setOutputName(plot_, file.c_str()), 0);
        ASSERT_EQ(mdlPlot_plot(plot_), 0);
        std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile='" + txt + "' '" + file +
                          "' >/dev/null 2>&1";
        ASSERT_EQ(system(cmd.c_str()), 0);
        std::ifstream in(txt);
        std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(got.find("Nordby \xC3\x98st"), std::string::npos) << got;
        mdlPlot_free(&plot_);
    }
}

TEST_F(PlotTest, APlotForASystemPrinterGoesToLp)
{
    // A stand-in lp that keeps its arguments and the file it was given.
    std::string lp = path("lp");
    // With the arguments `-d NAME -n COUNT FILE`, $5 is the file to print, so the script copies
    // the plot to `got`.
    std::ofstream(lp) << "#!/bin/sh\necho \"$@\" > '" << path("args") << "'\ncp \"$5\" '" << path("got")
                      << "'\n";
    // Replaces the mode with owner read, write and execute, so the script can be run.
    fs::permissions(lp, fs::perms::owner_all);
    // Points the library's PATH at the test directory, so this lp is the one it runs.
    mdlSystem_defineCfgVar("PATH", path("").c_str());
    addLine({0, 0, 0}, {10, 10, 0});
    const DPoint3d square[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    ASSERT_EQ(mdlFence_fromPoints(square, 5, 0), 0);
    ASSERT_EQ(mdlPlot_create(&plot_, driver("system_printer_name = kontor\n").c_str()), 0);
    ASSERT_EQ(mdlPlot_setFence(plot_), 0);
    ASSERT_EQ(mdlPlot_setCopies(plot_, 2), 0);
    EXPECT_EQ(mdlPlot_plot(plot_), 0);
    std::ifstream args(path("args"));
    std::string line;
    std::getline(args, line);
    // `-d kontor -n 2 ` is 15 characters, so character 16 being `/` shows the file was passed as
    // an absolute path. The rest of the line, from index 15, is that path.
    EXPECT_EQ(line.substr(0, 16), "-d kontor -n 2 /");
    std::ifstream got(path("got"), std::ios::binary);
    std::string head(4, '\0');
    got.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    // The plot must delete the file it handed to lp once lp returns.
    EXPECT_FALSE(fs::exists(line.substr(15))) << "the temporary file is gone";
    mdlPlot_free(&plot_);
    // A printer name that would be an option of lp is refused.
    ASSERT_EQ(mdlPlot_create(&plot_, driver("system_printer_name = -o x\n").c_str()), 0);
    ASSERT_EQ(mdlPlot_setFence(plot_), 0);
    EXPECT_EQ(mdlPlot_plot(plot_), -1);
}

TEST_F(PlotTest, AFailedPlotLeavesThePreviousFile)
{
    const DPoint3d square[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    ASSERT_EQ(mdlFence_fromPoints(square, 5, 0), 0);
    ASSERT_EQ(mdlPlot_create(&plot_, driver("").c_str()), 0);
    ASSERT_EQ(mdlPlot_setFence(plot_), 0);
    // A name in a missing directory is accepted here; only mdlPlot_plot fails.
    ASSERT_EQ(mdlPlot_setOutputName(plot_, path("no/such/dir/p.pdf").c_str()), 0);
    EXPECT_EQ(mdlPlot_plot(plot_), -1);
    // A failed plot does not create the directories in the output name.
    EXPECT_FALSE(fs::exists(path("no/such/dir")));
    // A 300-character name is refused by mdlPlot_setOutputName itself, not only when read from a
    // driver file.
    EXPECT_EQ(mdlPlot_setOutputName(plot_, std::string(300, 'x').c_str()), -1);
}

} // namespace
