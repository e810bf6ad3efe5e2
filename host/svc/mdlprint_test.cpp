/*
 * Exercises the printing service in a fresh temporary directory per test. SetUp creates that
 * directory, drops the RECORDER script there as lp.sh and makes it the working directory; TearDown
 * leaves it, clears the configuration and deletes it. Tests choose printers, the program search
 * path and the P: drive through mdlSystem_defineCfgVar before calling the mdlhost_print entry
 * points. The recorder's args.txt shows exactly which arguments a printing program got, and a
 * status file beside it sets the exit code, so one script serves both as lp and as configured
 * commands.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "svc/mdlsvc.h"
#include "sys/mdlsys.h"

namespace fs = std::filesystem;

namespace {

// Writes each argument it got as an "[arg]" line to args.txt beside itself,
// then exits with the status in the file status beside itself (0 without).
const char *const RECORDER = "#!/bin/sh\n"
                             "d=\"$(dirname \"$0\")\"\n"
                             ": > \"$d/args.txt\"\n"
                             "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$d/args.txt\"; done\n"
                             "[ -f \"$d/status\" ] && exit \"$(cat \"$d/status\")\"\n"
                             "exit 0\n";

class PrinterTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX of the writable buffer in place, giving each test its own
        // directory.
        std::string tmpl = (fs::temp_directory_path() / "mdlprint-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // The recorder is made executable so a port "|<dir>/lp.sh" can run it; tests copy it to
        // "lp" when lp must be found along PATH.
        std::string rec = path("lp.sh");
        std::ofstream(rec) << RECORDER;
        chmod(rec.c_str(), 0755);
        // Shell-made files would appear here.
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override
    {
        // SetUp made the directory the working directory; leaving it before removal keeps later
        // tests from running in a deleted directory.
        ASSERT_EQ(chdir("/"), 0);
        // Each test that sets PATH clears it itself; these two are cleared here.
        mdlSystem_defineCfgVar("MDLHOST_PRINTERS", nullptr);
        mdlSystem_defineCfgVar("MDLHOST_DRIVE_P", nullptr);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    std::string write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    static std::string readAll(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        // "-" tells a missing file from an empty one, so an args.txt that was never written reads
        // differently from one with no arguments.
        if (!in)
            return "-";
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_;
};

TEST_F(PrinterTest, PrintersComeFromTheConfigurationInOrder)
{
    // No lpstat along this PATH: the configuration alone.
    mdlSystem_defineCfgVar("PATH", dir_.c_str());
    // Spaces around names and ports are trimmed, and the trailing ';' leaves an empty entry that
    // is skipped. A name starting with two backslashes is split at the next backslash, so
    // "\\srv\Plotter" gives server "\\srv" and share "Plotter", while "\\srv2\" gives an empty
    // share.
    mdlSystem_defineCfgVar("MDLHOST_PRINTERS", " Lokal = /dev/null ; \\\\srv\\Plotter=|lp -d plotter;"
                                               "\\\\srv2\\=/var/spool/x;");
    MdlhostPrinter p[4];
    // PATH holds only dir_, which has no lpstat, so no CUPS queue is added and exactly 3 come
    // back.
    ASSERT_EQ(mdlhost_printers(p, 4), 3);
    struct Want {
        const char *name, *server, *share, *port;
    } want[] = {
        {"Lokal", "", "", "/dev/null"},
        {"\\\\srv\\Plotter", "\\\\srv", "Plotter", "|lp -d plotter"},
        {"\\\\srv2\\", "\\\\srv2", "", "/var/spool/x"},
    };
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(p[i].name, want[i].name);
        EXPECT_STREQ(p[i].server, want[i].server);
        EXPECT_STREQ(p[i].share, want[i].share);
        EXPECT_STREQ(p[i].port, want[i].port);
    }
    // A smaller capacity still tells how many there are.
    EXPECT_EQ(mdlhost_printers(p, 1), 3);
    // A null array with zero capacity copies nothing but still returns the count.
    EXPECT_EQ(mdlhost_printers(nullptr, 0), 3);

    // Each of these makes the whole list -1: no '=', an empty name, an empty port, or a valid
    // entry followed by "b" with no '='.
    for (const char *bad : {"no equals sign", "=/dev/null", "name=", "a=/x;b"}) {
        mdlSystem_defineCfgVar("MDLHOST_PRINTERS", bad);
        EXPECT_EQ(mdlhost_printers(p, 4), -1) << bad;
    }
    mdlSystem_defineCfgVar("MDLHOST_PRINTERS", "a=/x;;b=/y;");
    EXPECT_EQ(mdlhost_printers(p, 4), 2);
    mdlSystem_defineCfgVar("MDLHOST_PRINTERS", nullptr);
    EXPECT_EQ(mdlhost_printers(p, 4), 0);
    mdlSystem_defineCfgVar("PATH", nullptr);
}

// Where CUPS is installed its queues are printers too, after the
// configured ones, printed through lp; names lp would not take as one word
// are left out, and a failing lpstat gives none.
TEST_F(PrinterTest, CupsQueuesArePrintersPrintedThroughLp)
{
    mdlSystem_defineCfgVar("PATH", dir_.c_str());
    // Answers -e only, and exits 1 while lpstat.status exists. Of its five lines, "-o" starts with
    // '-', "med blank" holds a space and "Lokal" is already configured, so only kontor and
    // plotter-2 are added.
    write("lpstat", "#!/bin/sh\n[ \"$1\" = -e ] || exit 2\n"
                    "[ -f \"$(dirname \"$0\")/lpstat.status\" ] && exit 1\n"
                    "printf 'kontor\\nplotter-2\\n-o\\nmed blank\\nLokal\\n'\n");
    chmod(path("lpstat").c_str(), 0755);
    // kontor's port is "|lp -d kontor", so lp must be found along PATH, which is dir_.
    fs::copy_file(path("lp.sh"), path("lp"));
    mdlSystem_defineCfgVar("MDLHOST_PRINTERS", ("Lokal=" + path("lokal.out")).c_str());
    MdlhostPrinter p[8];
    ASSERT_EQ(mdlhost_printers(p, 8), 3);
    EXPECT_STREQ(p[0].name, "Lokal");
    EXPECT_STREQ(p[1].name, "kontor");
    EXPECT_STREQ(p[1].port, "|lp -d kontor");
    EXPECT_STREQ(p[2].name, "plotter-2");

    std::string file = write("side.ps", "%!PS\n");
    EXPECT_EQ(mdlhost_printFile("kontor", file.c_str()), MDLHOST_PRINT_OK);
    // The file arrives as one argument after the port's own -d and queue.
    EXPECT_EQ(readAll(path("args.txt")), "[-d]\n[kontor]\n[" + file + "]\n");
    // The configured printer keeps its own port.
    EXPECT_EQ(mdlhost_printFile("Lokal", file.c_str()), MDLHOST_PRINT_OK);
    EXPECT_EQ(readAll(path("lokal.out")), "%!PS\n");

    // An empty lpstat.status makes lpstat fail, which yields no queues, so only Lokal remains and
    // kontor is no printer.
    write("lpstat.status", "");
    EXPECT_EQ(mdlhost_printers(p, 8), 1);
    EXPECT_EQ(mdlhost_printFile("kontor", file.c_str()), MDLHOST_PRINT_NOPRINTER);
    mdlSystem_defineCfgVar("PATH", nullptr);
}

TEST_F(PrinterTest, APrintFileNameWithShellCharactersNeverRunsACommand)
{
    // The port runs lp.sh with its own "-o fit" before the file; the lookup below uses "rec", so
    // printer names match regardless of case.
    mdlSystem_defineCfgVar("MDLHOST_PRINTERS", ("Rec=|" + path("lp.sh") + " -o fit").c_str());
    const char *names[] = {
        "a;touch MARK;b.prn", "$(touch MARK).prn", "`touch MARK`.prn", "x|touch MARK", "x&&touch MARK",
        "x>MARK", "-rf", "it's here.prn",
    };
    for (const char *name : names) {
        SCOPED_TRACE(name);
        // Each file is made under its shell-laden name; the recorder must see that absolute path
        // as one argument, and MARK must never appear in the working directory.
        std::string file = write(name, "page");
        ASSERT_EQ(mdlhost_printFile("rec", file.c_str()), MDLHOST_PRINT_OK);
        EXPECT_EQ(readAll(path("args.txt")), "[-o]\n[fit]\n[" + file + "]\n");
        EXPECT_FALSE(fs::exists(path("MARK")));
    }
    // Relative: the program gets "./-rf", never a word that reads as an option.
    ASSERT_EQ(mdlhost_printFile("Rec", "-rf"), MDLHOST_PRINT_OK);
    EXPECT_EQ(readAll(path("args.txt")), "[-o]\n[fit]\n[./-rf]\n");
}

TEST_F(PrinterTest, PrintingFailsWhenTheProgramFailsOrTheFileCannotBeGiven)
{
    // Gone's program does not exist, so printing on it fails rather than reporting no printer.
    mdlSystem_defineCfgVar("MDLHOST_PRINTERS", ("Rec=|" + path("lp.sh") + ";Gone=|" + path("nosuch")).c_str());
    std::string file = write("page.prn", "page");
    // The recorder exits 3 while this file says so, and that status fails the print.
    write("status", "3");
    EXPECT_EQ(mdlhost_printFile("Rec", file.c_str()), MDLHOST_PRINT_FAILED);
    fs::remove(path("status"));
    EXPECT_EQ(mdlhost_printFile("Rec", file.c_str()), MDLHOST_PRINT_OK);
    EXPECT_EQ(mdlhost_printFile("Gone", file.c_str()), MDLHOST_PRINT_FAILED);
    EXPECT_EQ(mdlhost_printFile("Nobody", file.c_str()), MDLHOST_PRINT_NOPRINTER);
    // With args.txt gone, its absence afterwards shows the recorder never ran for any refused
    // file.
    fs::remove(path("args.txt"));
    std::string quoted = write("say \"hi\".prn", "page");
    std::string newline = write("two\nlines.prn", "page");
    // A quote, a newline, a missing file and an empty name are each refused before any program
    // starts.
    for (const std::string &f : {quoted, newline, path("missing.prn"), std::string()})
        EXPECT_EQ(mdlhost_printFile("Rec", f.c_str()), MDLHOST_PRINT_BADFILE) << f;
    EXPECT_FALSE(fs::exists(path("args.txt")));
}

TEST_F(PrinterTest, APathPrinterGetsACopyOfTheFile)
{
    fs::create_directories(path("spool"));
    // P: maps to dir_, so "P:\spool" names dir_/spool.
    mdlSystem_defineCfgVar("MDLHOST_DRIVE_P", dir_.c_str());
    mdlSystem_defineCfgVar("MDLHOST_PRINTERS", ("Dir=P:\\spool;File=" + path("out.prn")).c_str());
    // The length argument keeps the leading NUL; all ten bytes are compared after each copy.
    std::string file = write("kart 1.prn", std::string("\0\x1B%-12345X", 10));
    // A directory port gets the file under its own base name.
    ASSERT_EQ(mdlhost_printFile("Dir", file.c_str()), MDLHOST_PRINT_OK);
    EXPECT_EQ(readAll(path("spool/kart 1.prn")), std::string("\0\x1B%-12345X", 10));
    ASSERT_EQ(mdlhost_printFile("File", "P:\\kart 1.prn"), MDLHOST_PRINT_OK);
    EXPECT_EQ(readAll(path("out.prn")), std::string("\0\x1B%-12345X", 10));
    // Printed onto itself, the file keeps its bytes.
    mdlSystem_defineCfgVar("MDLHOST_PRINTERS", "Self=P:\\");
    ASSERT_EQ(mdlhost_printFile("Self", file.c_str()), MDLHOST_PRINT_OK);
    EXPECT_EQ(readAll(file), std::string("\0\x1B%-12345X", 10));
}

TEST_F(PrinterTest, PortsArePrintersPathsOrNetworkQueues)
{
    std::string file = write("side.ps", "%!PS\n");
    fs::create_directories(path("spool"));
    mdlSystem_defineCfgVar("MDLHOST_DRIVE_P", dir_.c_str());
    mdlSystem_defineCfgVar("PATH", dir_.c_str());
    // A configured name passed as a port prints as that printer.
    mdlSystem_defineCfgVar("MDLHOST_PRINTERS", ("LPT1=" + path("lpt1.out")).c_str());
    EXPECT_EQ(mdlhost_printFileToPort("LPT1", file.c_str()), MDLHOST_PRINT_OK);
    EXPECT_EQ(readAll(path("lpt1.out")), "%!PS\n");
    EXPECT_EQ(mdlhost_printFileToPort("P:\\spool", file.c_str()), MDLHOST_PRINT_OK);
    EXPECT_EQ(readAll(path("spool/side.ps")), "%!PS\n");

    // A network queue goes through lp; lp missing or failing is no print,
    // and the failure says which.
    EXPECT_EQ(mdlhost_printFileToPort("\\\\srv\\kontor-2", file.c_str()), MDLHOST_PRINT_FAILED);
    // PATH is dir_ and lp is not there yet; the failure names the queue too.
    EXPECT_STREQ(mdlhost_printFailure(), "lp not found (queue kontor-2)");
    fs::copy_file(path("lp.sh"), path("lp"));
    EXPECT_EQ(mdlhost_printFileToPort("\\\\srv\\kontor-2", file.c_str()), MDLHOST_PRINT_OK);
    EXPECT_STREQ(mdlhost_printFailure(), "");
    EXPECT_EQ(readAll(path("args.txt")), "[-d]\n[kontor-2]\n[" + file + "]\n");
    write("status", "4");
    EXPECT_EQ(mdlhost_printFileToPort("\\\\srv\\kontor-2", file.c_str()), MDLHOST_PRINT_FAILED);
    EXPECT_STREQ(mdlhost_printFailure(), "lp exited with status 4 (queue kontor-2)");
    fs::remove(path("status"));
    EXPECT_EQ(mdlhost_printFileToPort("LPT3", file.c_str()), MDLHOST_PRINT_NOPRINTER);
    EXPECT_STREQ(mdlhost_printFailure(), "no printer LPT3");
    EXPECT_EQ(mdlhost_printFileToPort("P:\\spool", "/dev/zero"), MDLHOST_PRINT_BADFILE);
    EXPECT_STREQ(mdlhost_printFailure(), "/dev/zero: not a regular file");

    // "-o x" and "a b" are not one-word queue names lp takes, and an empty port is no printer.
    struct Case {
        const char *port;
        int result;
    } refused[] = {
        {"LPT3", MDLHOST_PRINT_NOPRINTER},          // a bare port that is not configured
        {"\\\\srv\\-o x", MDLHOST_PRINT_NOPRINTER}, // no queue name lp takes
        {"\\\\srv\\a b", MDLHOST_PRINT_NOPRINTER},
        {"", MDLHOST_PRINT_NOPRINTER},
    };
    for (const Case &c : refused)
        EXPECT_EQ(mdlhost_printFileToPort(c.port, file.c_str()), c.result) << c.port;
    EXPECT_EQ(mdlhost_printFileToPort("P:\\spool", path("missing.ps").c_str()), MDLHOST_PRINT_BADFILE);
    mdlSystem_defineCfgVar("PATH", nullptr);
}

// Each case is a whole driver file. The key matches regardless of case, and a quoted value keeps
// its ';'. An unquoted value ends at '#' and loses a trailing ';' and the carriage return. A
// longer key or an unclosed quote finds nothing.
TEST_F(PrinterTest, PlotDriverNamesItsSystemPrinter)
{
    struct Case {
        const char *text;
        const char *printer; // null: none
    } cases[] = {
        {"# driver\nsystem_printer_name = \"HP Laser; 4\"\n", "HP Laser; 4"},
        {"model=x\nSYSTEM_PRINTER_NAME=Kontor # comment\n", "Kontor"},
        {"system_printer_name = Plotter;\r\n", "Plotter"},
        {"system_printer_names = x\n", nullptr},
        {"system_printer_name = \"unclosed\n", nullptr},
        {"nothing here\n", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::string f = write("printer.plt", c.text);
        // Starting from "#" shows that a failure still leaves out empty.
        char out[MDLHOST_PRINTER_NAMELEN] = "#";
        EXPECT_EQ(mdlhost_plotDriverSystemPrinter(f.c_str(), out, sizeof out), c.printer ? 0 : -1);
        EXPECT_STREQ(out, c.printer ? c.printer : "");
    }
    char small[4];
    std::string f = write("printer.plt", "system_printer_name = Long\n");
    // "Long" needs 5 bytes with its terminator, one more than small holds.
    EXPECT_EQ(mdlhost_plotDriverSystemPrinter(f.c_str(), small, sizeof small), -1);
    EXPECT_EQ(mdlhost_plotDriverSystemPrinter(path("none.plt").c_str(), small, sizeof small), -1);
}

} // namespace
