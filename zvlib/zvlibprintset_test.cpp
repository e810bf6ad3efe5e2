/*
 * Tests of the shared print record: loading it from the host's preference file, saving it, and the
 * dialog that edits it. The fixture registers an application whose resource source includes the
 * library's resources and adds dialog 29007, a page-range dialog of the preview's kind.
 * Configuration variables are set before registration and the library is started after it, so each
 * test begins with the record already loaded. Tests read back the stored block as raw bytes and
 * check fields at their offsets. They script modal dialogs before opening them and call page-range
 * hooks directly.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "mdlhost.h"
#include "zvliberror.h"
#include "zvlibmain.h"
#include "zvlibpreview.h"
#include "zvlibprintset.h"
#include "zvlibtext.h"
#include "testing/zvlib_testing.h"

namespace fs = std::filesystem;

namespace {

// The library's resource file, included into the fixture's resource source so dialog
// ZVLIB_PRINTSET_DIALOG, its hooks' items and message list 20005 exist in the test application.
const std::string ZVLIB_RSC = ZERA_SOURCE_DIR "/zvlib/zvlib.rsc";

class ZvlibPrintSetTest : public zvlibtest::AppTest {
  protected:
    // A print dialog of the preview's kind: the page range and its first
    // and last page.
    ZvlibPrintSetTest()
        : AppTest("ZVPSET",
                  "Include \"" + ZVLIB_RSC + "\"\n"
                  "DialogBox 29007 \"\"\n{\n"
                  "    Item OptionButton 20016 { Access \"zgdP->dialogData->printJob[2]\" ; Hook 20075 ; "
                  "Entry \"Denne\" 0 ; Entry \"Alle\" 1 ; Entry \"Fra-til\" 2 }\n"
                  "    Item OptionButton 20013 { Access \"zgdP->dialogData->printJob[3]\" ; Hook 20076 }\n"
                  "    Item OptionButton 20014 { Access \"zgdP->dialogData->printJob[4]\" ; Hook 20077 }\n"
                  "}\n",
                  {.dirPrefix = "zvprintset"})
    {
    }
    // Runs before the application registers, so the library's start-up in afterRegister already
    // sees these variables.
    void beforeRegister() override
    {
        // Only the path is set; no file is created here, so a test sees a missing preference file
        // until store() writes one.
        mdlSystem_defineCfgVar("MDLHOST_USERPREF", path("host.upf").c_str());
        mdlSystem_defineCfgVar("MS_TMP", (dir_ + "/tmp/").c_str());
        // One driver file, printer.plt, in the folder MS_PLTR names; the defaults and the older
        // record both take their plotter file from this search.
        fs::create_directories(path("pltr"));
        std::ofstream(path("pltr/printer.plt")) << "system_printer_name = \"kontor\"\n";
        mdlSystem_defineCfgVar("MS_PLTR", path("pltr").c_str());
    }
    void afterRegister() override
    {
        char *argv[] = {const_cast<char *>("app.ma"), const_cast<char *>("USER")};
        // Starts the library, which loads the settings once; a nonzero result fails the fixture
        // before any test runs.
        ASSERT_EQ(zvlibMain_initZvLib("ZvPset", 2, argv), 0);
        // Start-up may write to the text window; StartUpTakesTheDefaultsWithoutABox expects it
        // empty.
        mdlhost_clearTextWindow();
    }
    void afterUnregister() override
    {
        // Closes the preference file before the variables naming it are undefined; every variable
        // a test defines is cleared, so none leaks into the next test.
        mdlhost_closeUserPrefs();
        for (const char *v : {"MDLHOST_USERPREF", "MS_USERPREF", "MS_TMP", "MS_PLTR", "MDLHOST_DRIVE_C",
                              "MDLHOST_PRINTERS"})
            mdlSystem_defineCfgVar(v, nullptr);
    }
    // Stores bytes under type and id in the host's preference file.
    void store(uint32_t type, long id, const void *data, size_t size)
    {
        if (!fs::exists(path("host.upf"))) {
            // The first store in a test creates the file.
            ASSERT_EQ(mdlResource_createFile(path("host.upf").c_str(), "Host preferences", MDLHOST_RSC_READWRITE), 0);
        }
        RscFileHandle h = nullptr;
        ASSERT_EQ(mdlResource_openFile(&h, path("host.upf").c_str(), MDLHOST_RSC_READWRITE), 0);
        // Replace puts the block in place of any stored under the same type and id.
        ASSERT_EQ(mdlResource_replace(h, type, id, data, size), 0);
        mdlResource_closeFile(h);
    }
    // The stored block, "" when there is none.
    std::string stored(uint32_t type, long id)
    {
        RscFileHandle h = nullptr;
        if (mdlResource_openFile(&h, path("host.upf").c_str(), MDLHOST_RSC_READ) != 0)
            return "";
        size_t size = 0;
        void *data = mdlResource_load(h, type, id, &size);
        // Built with the size, so NUL bytes inside the record are kept and offsets into it stay
        // valid.
        std::string out = data ? std::string(static_cast<char *>(data), size) : "";
        mdlResource_free(data);
        mdlResource_closeFile(h);
        return out;
    }
    // A reference into the shared record itself, so changes made here are what the next save
    // writes.
    zvlibPrinterSetupData &settings() { return *zvlibPrintSet_getDataP(); }
};

TEST_F(ZvlibPrintSetTest, DefaultsWhenNothingIsStoredAfterSayingWhy)
{
    // No preference file, and MS_USERPREF undefined: the load says so in a box, then takes the
    // defaults.
    printSet_loadSettings();
    EXPECT_STREQ(zvlibError_lastBox()->lines[0], "MS_USERPREF er ikke definert. Standard utskriftsoppsett brukes.");
    const zvlibPrinterSetupData &d = settings();
    // Code 9 is A4 portrait (codes 1 to 12 run A0 to A5, portrait on odd codes), hence 210 by 297.
    EXPECT_EQ(d.paperCode, 9);
    EXPECT_EQ(d.paperWidth, 210);
    EXPECT_EQ(d.paperHeight, 297);
    EXPECT_EQ(d.leftMargin, 20);
    EXPECT_EQ(d.rightMargin, 10);
    EXPECT_EQ(d.topMargin, 10);
    EXPECT_EQ(d.bottomMargin, 10);
    EXPECT_EQ(d.orientation, 2);
    EXPECT_EQ(d.outputType, 0);
    EXPECT_EQ(d.copies, 1);
    EXPECT_EQ(d.fileOnly, 1) << "no printer is configured: the print file is all a print gives";
    EXPECT_EQ(std::string(d.outputFile), dir_ + "/tmp/zv.ps") << "no c:\\temp\\: the folder of MS_TMP";
    EXPECT_EQ(std::string(d.plotterFile), path("pltr") + "/printer.plt");

    // With a drive C folder holding temp, the default print file moves from MS_TMP's folder to
    // c:\temp\.
    fs::create_directories(path("c/temp"));
    mdlSystem_defineCfgVar("MDLHOST_DRIVE_C", path("c").c_str());
    // MS_USERPREF now names a file that does not exist: the box's first line says so and its
    // second line names the file.
    mdlSystem_defineCfgVar("MS_USERPREF", path("elsewhere.upf").c_str());
    printSet_loadSettings();
    EXPECT_STREQ(settings().outputFile, "c:\\temp\\zv.ps");
    EXPECT_EQ(std::string(zvlibError_lastBox()->lines[0]), "Brukerinnstillingsfilen finnes ikke:");
    EXPECT_EQ(std::string(zvlibError_lastBox()->lines[1]), path("elsewhere.upf"));

    // A printer configured: the defaults hand the print file over.
    mdlSystem_defineCfgVar("MDLHOST_PRINTERS", "\\\\srv\\kontor=|lp -d kontor");
    printSet_loadSettings();
    EXPECT_EQ(settings().fileOnly, 0);
}

TEST_F(ZvlibPrintSetTest, StartUpTakesTheDefaultsWithoutABox)
{
    // A batch run has nobody to answer a box about a file never written.
    mdlSystem_defineCfgVar("MS_USERPREF", path("elsewhere.upf").c_str());
    // Set to a value the defaults never give, so 1 afterwards shows the settings were reloaded.
    settings().copies = 7;
    mdlhost_clearTextWindow();
    printSet_initialize();
    EXPECT_STREQ(mdlhost_textWindow(), "");
    EXPECT_EQ(settings().copies, 1);
}

TEST_F(ZvlibPrintSetTest, SavedRecordReadsBackWithItsLayout)
{
    printSet_loadSettings();
    zvlibPrinterSetupData &d = settings();
    d.copies = 4;
    zvlib::copyText(d.printer, "lp -n %d %s");
    zvlib::copyText(d.outputFile, "d:\\ut\\side.ps");
    d.fileOnly = 1;
    zvlib::copyText(d.plotterFile, "pdf.plt");
    // Saved twice to show the second save replaces the block rather than adding another.
    ASSERT_EQ(printSet_saveSettings(), 0);
    ASSERT_EQ(printSet_saveSettings(), 0);
    std::string bytes = stored(ZVLIB_PRINTSET_RTYPE, ZVLIB_PRINTSET_RID);
    ASSERT_EQ(bytes.size(), 840u) << "one record of 840 bytes, however often saved";
    int32_t copies, fileOnly;
    // Offsets follow the 840-byte layout: paperCode and unused take 0 to 7, six doubles 8 to 55,
    // orientation 56, outputType 60, copies 64, printer 68 to 322, outputFile 323 to 579, fileOnly
    // 580, plotterFile 584 to 839.
    memcpy(&copies, bytes.data() + 64, 4);
    memcpy(&fileOnly, bytes.data() + 580, 4);
    EXPECT_EQ(copies, 4);
    EXPECT_EQ(fileOnly, 1);
    EXPECT_STREQ(bytes.data() + 68, "lp -n %d %s");
    EXPECT_STREQ(bytes.data() + 323, "d:\\ut\\side.ps");
    EXPECT_STREQ(bytes.data() + 584, "pdf.plt");

    // Cleared, so every value checked next can only come from the file.
    memset(&d, 0, sizeof d);
    printSet_loadSettings();
    EXPECT_EQ(d.copies, 4);
    EXPECT_STREQ(d.printer, "lp -n %d %s");
    EXPECT_STREQ(d.plotterFile, "pdf.plt");
}

TEST_F(ZvlibPrintSetTest, OlderRecordWithoutPlotterFile)
{
    zvlibPrinterSetupData old{};
    old.paperCode = 7;
    old.leftMargin = old.rightMargin = old.topMargin = old.bottomMargin = 5;
    old.orientation = 1;
    old.outputType = 5;
    old.copies = 2;
    zvlib::copyText(old.printer, "LPT1");
    zvlib::copyText(old.outputFile, "ut.pcl");
    // The older form is the first 584 bytes, which end with fileOnly and leave out plotterFile;
    // the width and height stored here are 0.
    store(ZVLIB_PRINTSET_OLD_RTYPE, ZVLIB_PRINTSET_OLD_RID, &old, ZVLIB_PRINTSET_OLD_SIZE);
    printSet_loadSettings();
    const zvlibPrinterSetupData &d = settings();
    EXPECT_EQ(d.paperCode, 7);
    // Code 7 is A3 portrait, so the size comes from the code as 297 by 420, not from the stored
    // zeros.
    EXPECT_EQ(d.paperWidth, 297);
    EXPECT_EQ(d.paperHeight, 420);
    EXPECT_EQ(d.leftMargin, 5);
    EXPECT_EQ(d.orientation, 1);
    EXPECT_EQ(d.outputType, 5);
    EXPECT_EQ(d.copies, 2);
    EXPECT_STREQ(d.printer, "LPT1");
    EXPECT_STREQ(d.outputFile, "ut.pcl");
    // The older record has no plotter file, so it is found along MS_PLTR.
    EXPECT_EQ(std::string(d.plotterFile), path("pltr") + "/printer.plt");
}

TEST_F(ZvlibPrintSetTest, StoredNonsenseIsNotTrusted)
{
    zvlibPrinterSetupData bad;
    // Every byte 'A', so none of the three strings has a terminator in the block.
    memset(&bad, 'A', sizeof bad);
    // Each value below is outside what printing can use: paper code above 12, negative width,
    // infinite margin, orientation above 2, output type 3, no copies, fileOnly neither 0 nor 1.
    bad.paperCode = 77;
    bad.paperWidth = -1;
    bad.leftMargin = 1.0 / 0.0;
    bad.orientation = 9;
    bad.outputType = 3;
    bad.copies = 0;
    bad.fileOnly = 5;
    store(ZVLIB_PRINTSET_RTYPE, ZVLIB_PRINTSET_RID, &bad, sizeof bad);
    printSet_loadSettings();
    const zvlibPrinterSetupData &d = settings();
    EXPECT_EQ(d.paperCode, 9);
    EXPECT_EQ(d.paperWidth, 210);
    EXPECT_EQ(d.leftMargin, 20);
    EXPECT_EQ(d.orientation, 2);
    EXPECT_EQ(d.outputType, 0);
    EXPECT_EQ(d.copies, 1);
    // 1, not 0: no printer is configured, so the default prints to the file only.
    EXPECT_EQ(d.fileOnly, 1);
    // Each string is cut at its last byte, so the length is one less than the field's size.
    EXPECT_EQ(strlen(d.printer), sizeof d.printer - 1);
    EXPECT_EQ(strlen(d.outputFile), sizeof d.outputFile - 1);
    EXPECT_EQ(strlen(d.plotterFile), sizeof d.plotterFile - 1);

    // Too short a block is no record.
    store(ZVLIB_PRINTSET_RTYPE, ZVLIB_PRINTSET_RID, "short", 5);
    printSet_loadSettings();
    EXPECT_EQ(settings().copies, 1);
    EXPECT_EQ(settings().printer[0], '\\');
}

TEST_F(ZvlibPrintSetTest, DialogSavesOnlyOnOk)
{
    printSet_loadSettings();
    // Queues the steps for the next modal opening of the dialog: copies typed as 4, then Cancel.
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PRINTSET_DIALOG, "set Text 20011 4; cancel"), 0);
    EXPECT_EQ(zvlibPrintSet_dialogOpen(), ACTIONBUTTON_CANCEL);
    // Cancel writes nothing; the file still holds no block.
    EXPECT_EQ(stored(ZVLIB_PRINTSET_RTYPE, ZVLIB_PRINTSET_RID), "");
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PRINTSET_DIALOG, "ok"), 0);
    EXPECT_EQ(zvlibPrintSet_dialogOpen(), ACTIONBUTTON_OK);
    // OK with no edits shows the cancelled 4 was never kept in the record.
    EXPECT_EQ(settings().copies, 1) << "the cancelled edit is gone at the next opening";

    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PRINTSET_DIALOG, "set Text 20011 4; set ToggleButton 20001 1; ok"), 0);
    EXPECT_EQ(zvlibPrintSet_dialogOpen(), ACTIONBUTTON_OK);
    std::string bytes = stored(ZVLIB_PRINTSET_RTYPE, ZVLIB_PRINTSET_RID);
    ASSERT_EQ(bytes.size(), 840u);
    int32_t copies;
    // The 4 typed into text item 20011 lands in copies, at offset 64 of the saved block.
    memcpy(&copies, bytes.data() + 64, 4);
    EXPECT_EQ(copies, 4);
}

TEST_F(ZvlibPrintSetTest, PaperAndOutputTypeHooks)
{
    // A typed size, then the host's plotter, which knows no typed size.
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PRINTSET_DIALOG,
                                  "set OptionButton 20003 0; set Text 20009 500; set OptionButton 20002 6; ok"),
              0);
    EXPECT_EQ(zvlibPrintSet_dialogOpen(), ACTIONBUTTON_OK);
    // Option 6 is the host's plotter: the typed 500 is dropped and the paper returns to A4
    // portrait, code 9.
    EXPECT_EQ(settings().paperCode, 9);
    EXPECT_EQ(settings().paperWidth, 210);
    EXPECT_EQ(settings().paperHeight, 297);

    // A typed size stays typed for a print file; a paper code sets it.
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PRINTSET_DIALOG, "set OptionButton 20002 0; set OptionButton 20003 0; "
                                                         "set Text 20009 500; ok"),
              0);
    EXPECT_EQ(zvlibPrintSet_dialogOpen(), ACTIONBUTTON_OK);
    // With PostScript, option 0, the typed width is kept and the code stays 0.
    EXPECT_EQ(settings().paperCode, 0);
    EXPECT_EQ(settings().paperWidth, 500);
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PRINTSET_DIALOG, "set OptionButton 20003 12; ok"), 0);
    EXPECT_EQ(zvlibPrintSet_dialogOpen(), ACTIONBUTTON_OK);
    // Code 12 is A5 landscape: half of A4 turned, 210 by 148.5.
    EXPECT_EQ(settings().paperWidth, 210);
    EXPECT_EQ(settings().paperHeight, 148.5);
}

// Sizes no page can be printed on are refused in the dialog, with a box
// saying which, and the dialog stays open; stored ones are not trusted.
TEST_F(ZvlibPrintSetTest, SizesThatLeaveNoPageAreRefused)
{
    // The fixed opening of a message-list entry, cut before its first format sign or line break,
    // to match against the box's first line.
    auto head = [&](int entry) {
        std::string m = mdlhost_messageListEntry(app_, 20005, entry);
        return m.substr(0, m.find_first_of("%\n"));
    };
    // All the box's lines, joined by line breaks.
    auto box = [] {
        const ZvlibBoxInfo *b = zvlibError_lastBox();
        std::string text;
        for (int i = 0; b != nullptr && i < b->lineCount; i++)
            text += (i > 0 ? "\n" : "") + std::string(b->lines[i]);
        return text;
    };
    struct Case {
        const char *steps; // typed into the dialog before OK
        int entry;         // the box's message, 0 for none
        const char *shown;
    } cases[] = {
        {"set OptionButton 20003 0; set Text 20009 1e12; set Text 20010 1e12", 33, "1000000000000.0 x 1000000000000.0"},
        {"set OptionButton 20003 0; set Text 20009 0", 33, "0.0 x 297.0"},
        {"set OptionButton 20003 0; set Text 20010 -5", 33, "210.0 x -5.0"},
        {"set OptionButton 20003 0; set Text 20009 10001", 33, "10001.0 x 297.0"},
        {"set Text 20004 150; set Text 20005 100", 34, "150.0, 100.0, 10.0, 10.0"},
        {"set Text 20006 1e12", 34, "1000000000000.0"},
        {"set OptionButton 20003 0; set Text 20009 5000; set Text 20010 1000", 0, ""},
    };
    // Saved first, so each case can check the stored block is unchanged byte for byte.
    ASSERT_EQ(printSet_saveSettings(), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.steps);
        printSet_loadSettings();
        const std::string before = stored(ZVLIB_PRINTSET_RTYPE, ZVLIB_PRINTSET_RID);
        // A known box, so the accepted case can show no new box was raised.
        zvlibError_msgBoxPrintf(1, "before");
        // A refused OK leaves the dialog open and the Cancel after it closes it, so Cancel as the
        // result means OK was refused.
        ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PRINTSET_DIALOG, (std::string(c.steps) + "; ok; cancel").c_str()), 0);
        int action = zvlibPrintSet_dialogOpen();
        if (c.entry == 0) {
            EXPECT_EQ(action, ACTIONBUTTON_OK);
            EXPECT_EQ(box(), "before");
            continue;
        }
        EXPECT_EQ(action, ACTIONBUTTON_CANCEL) << "the dialog stayed open after OK";
        EXPECT_EQ(box().rfind(head(c.entry), 0), 0u) << box();
        EXPECT_NE(box().find(c.shown), std::string::npos) << box();
        EXPECT_EQ(stored(ZVLIB_PRINTSET_RTYPE, ZVLIB_PRINTSET_RID), before);
    }
    printSet_loadSettings();
    // Only the last case reached the file.
    EXPECT_EQ(settings().paperWidth, 5000);
    EXPECT_EQ(settings().paperHeight, 1000);

    // Written by an older build: a paper of a million kilometres and
    // margins wider than the paper.  Printing gets A4 and margins that
    // leave a page; a tiny paper gets no margins.
    struct Stored {
        double width, height, left, right, top, bottom;
        double wantWidth, wantLeft, wantRight;
    } olds[] = {
        {1e12, 1e12, 20, 10, 10, 10, 210, 20, 10},
        {210, 297, 150, 100, 10, 10, 210, 20, 10},
        {20, 20, 20, 10, 10, 10, 20, 0, 0},
    };
    for (const Stored &o : olds) {
        SCOPED_TRACE(o.width);
        // A copy of the current record, so only size and margins differ from what loads cleanly.
        zvlibPrinterSetupData bad = settings();
        bad.paperCode = 0;
        bad.paperWidth = o.width, bad.paperHeight = o.height;
        bad.leftMargin = o.left, bad.rightMargin = o.right, bad.topMargin = o.top, bad.bottomMargin = o.bottom;
        store(ZVLIB_PRINTSET_RTYPE, ZVLIB_PRINTSET_RID, &bad, sizeof bad);
        printSet_loadSettings();
        EXPECT_EQ(settings().paperWidth, o.wantWidth);
        EXPECT_EQ(settings().leftMargin, o.wantLeft);
        EXPECT_EQ(settings().rightMargin, o.wantRight);
        EXPECT_LT(settings().leftMargin + settings().rightMargin, settings().paperWidth);
        EXPECT_LT(settings().topMargin + settings().bottomMargin, settings().paperHeight);
    }
}

TEST_F(ZvlibPrintSetTest, PrinterListChangesThePrinterOnlyWithARow)
{
    printSet_loadSettings();
    zvlib::copyText(settings().printer, "lp -n %d %s");
    // Printing goes through the command in printer rather than only into the file.
    settings().fileOnly = 0; // printing through the command, not to a file only
    ASSERT_EQ(printSet_saveSettings(), 0);
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PRINTSET_DIALOG, "ok"), 0);
    EXPECT_EQ(zvlibPrintSet_dialogOpen(), ACTIONBUTTON_OK);
    EXPECT_STREQ(settings().printer, "lp -n %d %s") << "no printers: the command stays";

    // Two rows separated by a semicolon, each a printer name before "=|" and its command after.
    mdlSystem_defineCfgVar("MDLHOST_PRINTERS", "\\\\srv\\hp=|lp -d hp;\\\\srv\\farge=|lp -d farge");
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PRINTSET_DIALOG, "ok"), 0);
    EXPECT_EQ(zvlibPrintSet_dialogOpen(), ACTIONBUTTON_OK);
    EXPECT_STREQ(settings().printer, "lp -n %d %s") << "no row matches the command, none is chosen";

    // Row 1 is the second row, so its printer name is stored in place of the command.
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PRINTSET_DIALOG, "select ComboBox 20006 1; ok"), 0);
    EXPECT_EQ(zvlibPrintSet_dialogOpen(), ACTIONBUTTON_OK);
    EXPECT_STREQ(settings().printer, "\\\\srv\\farge");
    // Reopened, the row whose name matches the stored printer is chosen, and OK keeps it.
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PRINTSET_DIALOG, "ok"), 0);
    EXPECT_EQ(zvlibPrintSet_dialogOpen(), ACTIONBUTTON_OK);
    EXPECT_STREQ(settings().printer, "\\\\srv\\farge") << "the stored printer's row is the current one";
}

// The system printer button shows the host's print dialog for the
// plotter: its choice goes into the plot descriptor and the record on OK,
// and nothing changes on Cancel.
TEST_F(ZvlibPrintSetTest, TheSystemPrintDialogSetsThePlottersPrinterAndPaper)
{
    printSet_loadSettings();
    zvlib::copyText(settings().printer, "lp -n %d %s");
    // The scripted answer of the host's print dialog: a printer, then a paper.
    mdlhost_scriptPrintDialog("farge;A3");
    // Output type 6 selects the host's plotter before the system printer button is pressed.
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PRINTSET_DIALOG, "set OptionButton 20002 6; press PushButton 20091; ok"),
              0);
    EXPECT_EQ(zvlibPrintSet_dialogOpen(), ACTIONBUTTON_OK);
    EXPECT_STREQ(settings().printer, "farge");
    // For the host's plotter the paper the print dialog returned is kept in outputFile.
    EXPECT_STREQ(settings().outputFile, "A3");
    MdlPlotDescr *plot = preview_plotDescriptor(0);
    ASSERT_NE(plot, nullptr);
    EXPECT_STREQ(mdlPlot_getSystemPrinterName(plot), "farge");

    // No answer: the host's print dialog is cancelled.
    mdlhost_scriptPrintDialog(nullptr);
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_PRINTSET_DIALOG, "press PushButton 20091; ok"), 0);
    EXPECT_EQ(zvlibPrintSet_dialogOpen(), ACTIONBUTTON_OK);
    EXPECT_STREQ(settings().printer, "farge") << "a cancelled print dialog changes nothing";
    EXPECT_STREQ(mdlPlot_getSystemPrinterName(plot), "farge");
}

} // namespace

namespace {

TEST_F(ZvlibPrintSetTest, PageRangeButtonsFollowThePreviewsPages)
{
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    // Three page names and a null end: the preview has three pages.
    char a[] = "A", b[] = "B", c[] = "C";
    char *names[] = {a, b, c, nullptr};
    g->previewPageNames = names;
    g->previewCurrentPage = 1;
    int32_t *job = g->dialogData->printJob;
    // 1 is "Alle", all pages, on option 20016; 7 and 9 point past the three pages.
    job[2] = 1;
    job[3] = 7; // left by a longer page list
    job[4] = 9;
    MSDialog *db = mdlDialog_open(nullptr, 29007);
    ASSERT_NE(db, nullptr);
    DialogItem *first = mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, 20013, 0);
    DialogItem *last = mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, 20014, 0);
    // Sends one message straight to the hook with that id and returns whether the hook understood
    // it.
    auto send = [&](DialogItem *item, int hookId, int type) {
        DialogItemMessage m{};
        m.messageType = type;
        m.db = db;
        m.dialogItemP = item;
        m.itemIndex = mdlDialog_itemGetIndex(item);
        reinterpret_cast<DialogItemHookFunc>(mdlhost_findHook(nullptr, hookId))(&m);
        return m.msgUnderstood;
    };
    // The last-page button gets one entry per page, and both stale page numbers are brought down
    // to 2, the last entry.
    EXPECT_EQ(send(last, 20077, DITEM_MESSAGE_SETSTATE), 1);
    EXPECT_EQ(mdlDialog_optionButtonGetCount(last), 3);
    EXPECT_EQ(job[3], 2);
    EXPECT_EQ(job[4], 2);
    // All pages selected, so the first-page button is disabled.
    EXPECT_EQ(mdlDialog_itemGetEnabledState(db, mdlDialog_itemGetIndex(first)), 0) << "all pages: no range";

    // Setting its state takes the preview's current page, 1.
    EXPECT_EQ(send(first, 20076, DITEM_MESSAGE_SETSTATE), 1);
    EXPECT_EQ(job[3], 1) << "the page shown";
    job[4] = 0;
    // A change to the first page raises a last page below it, here 0 to 1.
    EXPECT_EQ(send(first, 20076, DITEM_MESSAGE_STATECHANGED), 1);
    EXPECT_EQ(job[4], 1) << "the last page is raised to the first";
    int enabled = -1;
    // Entry 0 of the last-page button, below the first page, is disabled.
    mdlDialog_optionButtonGetEntry(nullptr, 0, nullptr, &enabled, last, 0);
    EXPECT_EQ(enabled, 0) << "no last page before the first";

    // "Fra-til", a range, enables both page buttons.
    ASSERT_EQ(mdlhost_dialogDo(db, "set OptionButton 20016 2"), 0);
    EXPECT_EQ(mdlDialog_itemGetEnabledState(db, mdlDialog_itemGetIndex(first)), 1);
    EXPECT_EQ(mdlDialog_itemGetEnabledState(db, mdlDialog_itemGetIndex(last)), 1);
    mdlDialog_closeWithAction(db, ACTIONBUTTON_CANCEL);
    // The names are local arrays; the global pointer must not outlive this test.
    g->previewPageNames = nullptr;
}

} // namespace
