#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mdlhost.h"
#include "ogrsheet.h"
#include "testing/zvlibdgn_testing.h"
#include "zvlib66elem.h"
#include "zvliberror.h"
#include "zvlibmatlist.h"
#include "zvlibpreview.h"
#include "zvlibprint.h"
#include "zvlibprintset.h"
#include "zvlibproject.h"
#include "zvlibtext.h"
#include "zvlibutil.h"
#include "zvlibwin32.h"

namespace fs = std::filesystem;

namespace {

// Pages of the tests: a frame with both diagonals, 200 x 280 UOR, so the
// page's lines cross at its centre.  Pages named "blank" give no drawing.
int pageCalls = 0;
std::string goneWhenFilled; // a folder page "vekk" takes away while its form data go out
int pageFunction(int index, const char *name, MSElementDescr **dscr, int flag)
{
    (void)index, (void)flag;
    pageCalls++;
    if (dscr == nullptr && strcmp(name, "vekk") == 0 && !goneWhenFilled.empty())
        fs::remove_all(goneWhenFilled);
    if (dscr == nullptr) {
        // The spreadsheet export: the page's form data only.
        ZvlibFormData *form = zvlibMatList_createFormDataArray(4, 1);
        zvlibMatList_insertValue(form, "kost", 1, 0, 12.5);
        zvlibMatList_insertValue(form, "side", 3, 0, name);
        if (strcmp(name, "Lang") == 0) {
            // A remark longer than one spreadsheet command holds.
            std::string remark = "Merknad:";
            for (int i = 0; remark.size() < 300; i++)
                remark += " ord" + std::to_string(i) + (i % 7 == 0 ? " \"sitat\"" : "");
            zvlibMatList_insertValue(form, "lang", 3, 0, remark.c_str());
        }
        MSElementDescr *none = nullptr;
        zvlibMatList_generatePageElementDescr(nullptr, nullptr, &none, form, 0);
        zvlibMatList_destroyFormDataArray(form);
        return 0;
    }
    if (strcmp(name, "blank") == 0)
        return 0;
    if (strcmp(name, "pens") == 0) {
        // A frame, a filled square, a heavy line, a dashed line and a text
        // turned a quarter: what the printers get besides thin lines.
        const DPoint3d frame[5] = {{0, 0, 0}, {200, 0, 0}, {200, 280, 0}, {0, 280, 0}, {0, 0, 0}};
        MSElement el;
        mdlLineString_create(&el, nullptr, frame, 5);
        int rc = mdlElmdscr_new(dscr, nullptr, &el);
        auto add = [&](MSElement &e, uint32_t weight, int32_t style) {
            uint32_t colour = 0;
            mdlElement_setSymbology(&e, &colour, &weight, &style);
            if (rc == 0)
                rc = mdlElmdscr_appendElement(*dscr, &e);
        };
        const DPoint3d square[4] = {{20, 20, 0}, {60, 20, 0}, {60, 60, 0}, {20, 60, 0}};
        mdlShape_create(&el, nullptr, square, 4, 1);
        add(el, 0, 0);
        const DPoint3d heavy[2] = {{20, 100, 0}, {180, 100, 0}};
        mdlLine_create(&el, nullptr, heavy);
        add(el, 10, 0);
        const DPoint3d dashed[2] = {{20, 150, 0}, {180, 150, 0}};
        mdlLine_create(&el, nullptr, dashed);
        add(el, 0, 2);
        const DPoint3d origin{150, 180, 0};
        const TextSizeParam size{20, 20};
        TextParam params{};
        params.justification = TEXT_JUST_LEFT_BOTTOM;
        const RotMatrix quarter{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
        if (mdlText_create(&el, nullptr, "Tekst", &origin, &quarter, &size, &params) == 0)
            add(el, 0, 0);
        return rc;
    }
    if (strcmp(name, "wide290") == 0) {
        const DPoint3d wide[3] = {{0, 0, 0}, {300, 290, 0}, {300, 0, 0}};
        MSElement el;
        mdlLineString_create(&el, nullptr, wide, 3);
        return mdlElmdscr_new(dscr, nullptr, &el);
    }
    if (strcmp(name, "wide") == 0 || strcmp(name, "widetext") == 0) {
        const DPoint3d wide[3] = {{0, 0, 0}, {300, 200, 0}, {300, 0, 0}};
        MSElement el;
        mdlLineString_create(&el, nullptr, wide, 3);
        int rc = mdlElmdscr_new(dscr, nullptr, &el);
        if (rc == 0 && strcmp(name, "widetext") == 0) {
            // A text along the page's width.
            const DPoint3d origin{20, 20, 0};
            const TextSizeParam size{10, 10};
            TextParam params{};
            params.justification = TEXT_JUST_LEFT_BOTTOM;
            if (mdlText_create(&el, nullptr, "Tekst", &origin, nullptr, &size, &params) == 0)
                rc = mdlElmdscr_appendElement(*dscr, &el);
        }
        return rc;
    }
    const DPoint3d path[8] = {{0, 0, 0},     {200, 0, 0},   {200, 280, 0}, {0, 280, 0},
                              {0, 0, 0},     {200, 280, 0}, {200, 0, 0},   {0, 280, 0}};
    MSElement el;
    mdlLineString_create(&el, nullptr, path, 8);
    mdlElmdscr_new(dscr, nullptr, &el);
    return 0;
}

char *names3[] = {const_cast<char *>("P1"), const_cast<char *>("P2"), const_cast<char *>("P3"), nullptr};

class ZvlibPreviewTest : public zvlibtest::DgnAppTest {
  protected:
    void SetUp() override
    {
        DgnAppTest::SetUp();
        mdlSystem_defineCfgVar("MDLHOST_USERPREF", path("host.upf").c_str());
        pageCalls = 0;
    }
    void TearDown() override
    {
        if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZVLIB_PREVIEW_DIALOG, nullptr))
            mdlWindow_close(db);
        zvlibWin32_DdeDisconnect();
        zvlibUtil_setTickWait(nullptr);
        mdlhost_ddeSetServiceAvailable("Excel", 1);
        mdlhost_useRealClock();
        mdlFence_clear();
        DgnAppTest::TearDown();
        for (const char *v : {"MDLHOST_USERPREF", "MS_PLTFILES", "MS_TMP", "ZV_DIR", "MDLHOST_DRIVE_C", "_MSDRAFT"})
            mdlSystem_defineCfgVar(v, nullptr);
    }
    MSDialog *open(char **names, int count)
    {
        EXPECT_EQ(zvlibPreview_dialogOpen(count, names, reinterpret_cast<MdlFunctionP>(pageFunction), nullptr), 0);
        return mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZVLIB_PREVIEW_DIALOG, nullptr);
    }
    int32_t *job() { return zvlibMain_getGlobalDataP()->dialogData->printJob; }
    // A workbook template made by the spreadsheet: sheet "Mal" with the
    // placeholders of the pages' form data.
    void makeTemplate(const std::string &tpl, const std::vector<std::string> &more = {})
    {
        ASSERT_EQ(zvlibWin32_DdeInitialize("Excel", "system"), 0);
        std::vector<std::string> commands{"[NEW()]", "[WORKBOOK.NAME(\"Sheet1\",\"Mal\")]", "[SELECT(\"A1\")]",
                                          "[FORMULA(\"%01%side\")]", "[SELECT(\"B2\")]", "[FORMULA(\"%01%kost\")]"};
        commands.insert(commands.end(), more.begin(), more.end());
        commands.push_back("[SAVE.AS(\"" + tpl + "\")]");
        for (const std::string &c : commands)
            ASSERT_EQ(zvlibWin32_DdeSendMessage(c.c_str()), 0) << c;
        zvlibWin32_DdeDisconnect();
    }
    // The spreadsheet program where the export looks for it on drive C: a
    // script that ends at once, runnable or not.
    void installSpreadsheetProgram(bool runnable)
    {
        mdlSystem_defineCfgVar("MDLHOST_DRIVE_C", path("c").c_str());
        const std::string dir = path("c/Program Files/Microsoft Office/Office");
        fs::create_directories(dir);
        const std::string program = dir + "/excel.exe";
        std::ofstream(program) << "#!/bin/sh\nexit 0\n";
        fs::permissions(program, runnable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }
    // The text of the last box, its lines joined by '\n'.
    static std::string boxText()
    {
        const ZvlibBoxInfo *b = zvlibError_lastBox();
        std::string text;
        for (int i = 0; b != nullptr && i < b->lineCount; i++)
            text += (i > 0 ? "\n" : "") + std::string(b->lines[i]);
        return text;
    }
    // The first line of a library message, before its first argument.
    std::string messageHead(int entry)
    {
        std::string m = mdlhost_messageListEntry(app_, 20005, entry);
        return m.substr(0, m.find_first_of("%\n"));
    }
    static std::vector<std::string> ddeLog()
    {
        std::vector<std::string> out;
        for (int i = 0; i < mdlhost_ddeCommandCount(); i++)
            out.push_back(mdlhost_ddeCommand(i));
        return out;
    }
    // Top-level elements of the active model by type.
    std::vector<MSElementDescr *> elements()
    {
        std::vector<MSElementDescr *> out;
        uint32_t pos[1000];
        int count = 0;
        MdlScanCriteria *c = mdlScanCriteria_create();
        mdlScanCriteria_scan(c, pos, 1000, &count);
        mdlScanCriteria_free(&c);
        for (int i = 0; i < count; i++) {
            MSElementDescr *d = nullptr;
            if (mdlElmdscr_read(&d, pos[i], 0, 0, nullptr) > 0)
                out.push_back(d);
        }
        return out;
    }
    static void freeAll(std::vector<MSElementDescr *> &v)
    {
        for (MSElementDescr *&d : v)
            mdlElmdscr_freeAll(&d);
    }
};

// The picture as RGB pixels.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
    // Lines are drawn smooth, so a line's pixels are dark rather than black.
    bool dark(int x, int y) const
    {
        uint32_t v = at(x, y);
        return (v >> 16 & 0xFF) < 0x80 && (v >> 8 & 0xFF) < 0x80 && (v & 0xFF) < 0x80;
    }
};

Picture readPng(const std::string &file)
{
    Picture p;
    cairo_surface_t *s = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        p.width = cairo_image_surface_get_width(s), p.height = cairo_image_surface_get_height(s);
        int stride = cairo_image_surface_get_stride(s);
        const unsigned char *data = cairo_image_surface_get_data(s);
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++)
                p.px.push_back(reinterpret_cast<const uint32_t *>(data + size_t(y) * size_t(stride))[x]);
    }
    cairo_surface_destroy(s);
    return p;
}

// The white paper's box and the dark pixels inside it.
struct PaperLook {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, dark = 0;
    bool darkNear(const Picture &p, int cx, int cy, int r) const
    {
        for (int y = cy - r; y <= cy + r; y++)
            for (int x = cx - r; x <= cx + r; x++)
                if (x >= 0 && y >= 0 && x < p.width && y < p.height && p.dark(x, y))
                    return true;
        return false;
    }
};

PaperLook look(const Picture &p)
{
    PaperLook l;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            if (p.at(x, y) == 0xFFFFFF)
                l.x0 = std::min(l.x0, x), l.y0 = std::min(l.y0, y), l.x1 = std::max(l.x1, x), l.y1 = std::max(l.y1, y);
    for (int y = l.y0; y <= l.y1; y++)
        for (int x = l.x0; x <= l.x1; x++)
            l.dark += p.dark(x, y) ? 1 : 0;
    return l;
}

TEST_F(ZvlibPreviewTest, PictureShowsThePageLinesOnThePaper)
{
    char *names[] = {const_cast<char *>("P1"), const_cast<char *>("blank"), nullptr};
    MSDialog *db = open(names, 2);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(mdlhost_windowSavePicture(db, path("p1.png").c_str()), 0);
    Picture p = readPng(path("p1.png"));
    ASSERT_EQ(p.width, ZVLIB_PREVIEW_DEFAULT_WIDTH);
    ASSERT_EQ(p.height, ZVLIB_PREVIEW_DEFAULT_HEIGHT);
    PaperLook l = look(p);
    ASSERT_GT(l.x1, l.x0);
    // A4 portrait keeps its proportions on the screen.
    EXPECT_NEAR(double(l.y1 - l.y0) / (l.x1 - l.x0), 297.0 / 210.0, 0.03);
    EXPECT_GT(l.dark, 100);
    // The diagonals cross at the centre of the margin box: 20 mm left, 10
    // mm right, so 5 mm right of the paper's centre.
    int cx = (l.x0 + l.x1) / 2 + (l.x1 - l.x0) * 5 / 210, cy = (l.y0 + l.y1) / 2;
    EXPECT_TRUE(l.darkNear(p, cx, cy, 3));
    // Nothing dark in the left margin.
    int marginEnd = l.x0 + (l.x1 - l.x0) * 18 / 210;
    for (int y = l.y0; y <= l.y1; y++)
        for (int x = l.x0; x < marginEnd; x++)
            ASSERT_FALSE(p.dark(x, y)) << x << "," << y;

    // The next page gives no drawing: blank paper, and no stale lines.
    ASSERT_EQ(zvlibPreview_dialogOpenExtended(2, 1, names, reinterpret_cast<MdlFunctionP>(pageFunction), nullptr), 0);
    EXPECT_EQ(zvlibMain_getGlobalDataP()->previewCurrentPage, 1);
    ASSERT_EQ(mdlhost_windowSavePicture(db, path("blank.png").c_str()), 0);
    EXPECT_EQ(look(readPng(path("blank.png"))).dark, 0);
}

int countOf(const std::string &text, const std::string &word)
{
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        n++;
    return n;
}

std::string readAll(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ZvlibPreviewTest, PrintingARangePrintsEachPageOfItOnce)
{
    char *five[] = {const_cast<char *>("P1"), const_cast<char *>("P2"), const_cast<char *>("P3"),
                    const_cast<char *>("P4"), const_cast<char *>("P5"), nullptr};
    zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    d->outputType = 0;
    d->fileOnly = 1;
    zvlib::copyText(d->outputFile, sizeof d->outputFile, path("ut.ps").c_str());
    ASSERT_EQ(printSet_saveSettings(), 0); // the print dialog reads them anew
    MSDialog *db = open(five, 5);
    ASSERT_NE(db, nullptr);
    job()[2] = 2, job()[3] = 1, job()[4] = 2;
    pageCalls = 0;
    mdlhost_scriptModal(ZVLIB_PRINT_DIALOG, "close ok");
    ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20003"), 0);
    EXPECT_EQ(pageCalls, 2);
    std::string ps = readAll(path("ut.ps"));
    EXPECT_EQ(countOf(ps, "showpage"), 2);
    EXPECT_STREQ(mdlhost_messageField(0), "Ferdig.");
    // The shown page stays the page name of the application.
    EXPECT_STREQ(zvlibMain_getGlobalDataP()->pageName, "P1");

    // A range left behind by a longer list is cut to the list.
    job()[3] = 3, job()[4] = 9;
    char *two[] = {const_cast<char *>("P1"), const_cast<char *>("P2"), nullptr};
    open(two, 2);
    int first = -1, last = -1;
    ASSERT_TRUE(preview_jobPages(&first, &last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    job()[3] = 1, job()[4] = 0; // a range that runs backwards holds no page
    EXPECT_FALSE(preview_jobPages(&first, &last));
}

std::vector<std::string> statusHistory()
{
    std::vector<std::string> out;
    for (int i = 0; i < mdlhost_messageFieldHistoryCount(0); i++)
        out.push_back(mdlhost_messageFieldHistory(0, i));
    return out;
}

std::vector<int> userPrinted;
int userPrint(int page)
{
    userPrinted.push_back(page);
    return 0;
}

TEST_F(ZvlibPreviewTest, PrintingShowsEachPageThenTheHandOverUnlessTheApplicationPrintsItself)
{
    char *five[] = {const_cast<char *>("P1"), const_cast<char *>("P2"), const_cast<char *>("P3"),
                    const_cast<char *>("P4"), const_cast<char *>("P5"), nullptr};
    zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    d->outputType = 0;
    d->fileOnly = 0;
    zvlib::copyText(d->printer, sizeof d->printer, "touch %s.sent");
    const std::string file = path("ut.ps"), sent = file + ".sent";
    zvlib::copyText(d->outputFile, sizeof d->outputFile, file.c_str());
    ASSERT_EQ(printSet_saveSettings(), 0);
    MSDialog *db = open(five, 5);
    ASSERT_NE(db, nullptr);
    auto print = [&](int choice) {
        job()[2] = choice, job()[3] = 1, job()[4] = 2;
        fs::remove(sent);
        pageCalls = 0;
        userPrinted.clear();
        mdlhost_clearMessageFields();
        mdlhost_scriptModal(ZVLIB_PRINT_DIALOG, "close ok");
        ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20003"), 0);
    };
    const std::vector<std::string> pages = {"Skriver ut P2 ...", "Skriver ut P3 ..."};
    const std::string sending = "Sender utskriften til skriveren ...", done = "Ferdig.";

    print(2);
    EXPECT_EQ(statusHistory(), (std::vector<std::string>{pages[0], pages[1], sending, done}));
    EXPECT_EQ(pageCalls, 2);
    EXPECT_TRUE(fs::exists(sent));

    // The application prints each page itself: the library neither builds
    // the pages nor hands a file over.
    zvlibPreview_setUserPrintFunction(userPrint);
    print(2);
    EXPECT_EQ(userPrinted, (std::vector<int>{1, 2}));
    EXPECT_EQ(pageCalls, 0);
    EXPECT_FALSE(fs::exists(sent));
    EXPECT_EQ(statusHistory(), (std::vector<std::string>{pages[0], pages[1], done}));
    print(0); // the current page
    EXPECT_EQ(userPrinted, std::vector<int>{0});
    EXPECT_FALSE(fs::exists(sent));

    // Null gives the library's printing back; so does opening the preview.
    zvlibPreview_setUserPrintFunction(nullptr);
    print(2);
    EXPECT_TRUE(userPrinted.empty());
    EXPECT_TRUE(fs::exists(sent));
    zvlibPreview_setUserPrintFunction(userPrint);
    db = open(five, 5);
    print(2);
    EXPECT_TRUE(userPrinted.empty());
    EXPECT_TRUE(fs::exists(sent));
}

TEST_F(ZvlibPreviewTest, APrintFileThatCannotBeWrittenIsNeitherHandedOverNorReportedDone)
{
    zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    d->outputType = 0;
    d->fileOnly = 0;
    zvlib::copyText(d->printer, sizeof d->printer, "touch %s.sent");
    zvlib::copyText(d->outputFile, sizeof d->outputFile, path("no/such/dir/ut.ps").c_str());
    ASSERT_EQ(printSet_saveSettings(), 0);
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 0;
    mdlhost_clearMessageFields();
    mdlhost_scriptModal(ZVLIB_PRINT_DIALOG, "close ok");
    ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20003"), 0);
    EXPECT_NE(std::string(mdlhost_textWindow()).find("cannot open"), std::string::npos);
    EXPECT_STRNE(mdlhost_messageField(0), "Ferdig.");
    EXPECT_FALSE(fs::exists(path("no/such/dir/ut.ps.sent")));
}

TEST_F(ZvlibPreviewTest, AWidePageIsPrintedTurnedAndTheShownPageStaysAsItWas)
{
    char *wide[] = {const_cast<char *>("wide"), nullptr};
    zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    d->outputType = 0;
    d->fileOnly = 1;
    d->orientation = 2;
    zvlib::copyText(d->outputFile, sizeof d->outputFile, path("wide.ps").c_str());
    ASSERT_EQ(printSet_saveSettings(), 0);
    MSDialog *db = open(wide, 1);
    ASSERT_NE(db, nullptr);
    auto *shown = static_cast<MSElementDescr *>(zvlibMain_getGlobalDataP()->pageDescriptor);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(preview_pageTurns(shown));
    DRange3d before, after;
    mdlElmdscr_getRange(&before, shown);
    job()[2] = 0;
    for (int i = 0; i < 3; i++) {
        mdlhost_scriptModal(ZVLIB_PRINT_DIALOG, "close ok");
        ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20003"), 0);
    }
    mdlElmdscr_getRange(&after, shown);
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
    DPoint3d *pts = nullptr;
    int n = 0;
    ASSERT_EQ(mdlElmdscr_stroke(&pts, &n, shown, 0), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(pts[1].x, 300);
    EXPECT_EQ(pts[1].y, 200);
    dlmSystem_mdlFree(pts);
    EXPECT_EQ(countOf(readAll(path("wide.ps")), "showpage"), 1);

    // Never turned: the same page is not turned.
    d->orientation = 1;
    EXPECT_FALSE(preview_pageTurns(shown));
}

// The angle of each "(Tekst)" drawn in a PostScript file.
std::vector<std::string> textAngles(const std::string &ps)
{
    std::vector<std::string> angles;
    for (size_t at = ps.find("(Tekst) "); at != std::string::npos; at = ps.find("(Tekst) ", at + 1)) {
        std::string line = ps.substr(at, ps.find('\n', at) - at); // "(s) height angle _dtfX"
        size_t a = line.find(' ', 8);
        size_t b = line.find(' ', a + 1);
        angles.push_back(line.substr(a + 1, b - a - 1) + line.substr(b));
    }
    return angles;
}

TEST_F(ZvlibPreviewTest, ATurnedPagesTextsComeOutAtNinetyDegrees)
{
    char *wide[] = {const_cast<char *>("widetext"), nullptr};
    zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    d->outputType = 0;
    d->fileOnly = 1;
    zvlib::copyText(d->outputFile, sizeof d->outputFile, path("text.ps").c_str());
    struct {
        int orientation;
        const char *want; // angle and procedure of the text
    } cases[] = {{2, "90.00 _dtfl"}, {0, "90.00 _dtfl"}, {1, "0.00 _dtfl"}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.orientation);
        d->orientation = c.orientation;
        ASSERT_EQ(printSet_saveSettings(), 0);
        MSDialog *db = open(wide, 1);
        ASSERT_NE(db, nullptr);
        job()[2] = 0;
        mdlhost_scriptModal(ZVLIB_PRINT_DIALOG, "close ok");
        ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20003"), 0);
        EXPECT_EQ(textAngles(readAll(path("text.ps"))), std::vector<std::string>{c.want});
    }
}

int countPage(void *arg, int, MSElement *, int, int, const char *data, int length)
{
    static_cast<std::vector<std::string> *>(arg)->push_back(std::string(data, size_t(length)));
    return 0;
}

std::vector<std::string> storedPages()
{
    std::vector<std::string> all;
    zvlib66Elem_scanDataFromFileExtended(&all, ZVLIB_APPL_PAGE, 0, countPage, 1);
    return all;
}

TEST_F(ZvlibPreviewTest, PageInformationAsksOnceBeforeAChangeGoes)
{
    MSDialog *preview = open(names3, 3);
    ASSERT_NE(preview, nullptr);
    // Cancel: the design file keeps no page record.
    MSDialog *info = mdlDialog_open(nullptr, ZVLIB_PAGEINFO_DIALOG);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(mdlhost_dialogDo(info, "set Text 20005 Kari"), 0);
    EXPECT_EQ(zvlibMain_getGlobalDataP()->pageRecordSaved, 0);
    mdlhost_scriptModal(0, "cancel");
    mdlWindow_close(info);
    EXPECT_EQ(mdlhost_modalAnswersLeft(), 0) << "one question";
    EXPECT_TRUE(storedPages().empty());

    // Yes: the record of P1 is written with the change.
    info = mdlDialog_open(nullptr, ZVLIB_PAGEINFO_DIALOG);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(mdlhost_dialogDo(info, "set Text 20005 Kari"), 0);
    mdlhost_scriptModal(0, "ok");
    mdlWindow_close(info);
    zvlibSideData read{};
    ASSERT_GT(zvlibProject_readPageInfoFromDesignFile(&read, "P1"), 0);
    EXPECT_STREQ(read.roles[0].nav, "Kari");

    // Another page in the dialog: the changed record is written first,
    // then the next page's record is shown.
    info = mdlDialog_open(nullptr, ZVLIB_PAGEINFO_DIALOG);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(static_cast<zvlibSideData *>(zvlibMain_pageData())->roles[0].nav, "Kari");
    ASSERT_EQ(mdlhost_dialogDo(info, "set Text 20005 Per"), 0);
    mdlhost_scriptModal(0, "ok");
    ASSERT_EQ(mdlhost_dialogDo(info, "select OptionButton 20015 2"), 0);
    EXPECT_EQ(zvlibMain_getGlobalDataP()->infoPage, 2);
    EXPECT_STREQ(static_cast<zvlibSideData *>(zvlibMain_pageData())->pageName, "P3");
    EXPECT_STREQ(static_cast<zvlibSideData *>(zvlibMain_pageData())->roles[0].nav, "");
    ASSERT_EQ(zvlibProject_readPageInfoFromDesignFile(&read, "P1") > 0, true);
    EXPECT_STREQ(read.roles[0].nav, "Per");
    mdlWindow_close(info); // nothing changed: no question
    EXPECT_EQ(storedPages().size(), 1u);
}

TEST_F(ZvlibPreviewTest, APageListOfNoPagesLeavesThePreview)
{
    static int pages = 0;
    struct List {
        static int fn(char ***out)
        {
            static char *two[] = {const_cast<char *>("N1"), const_cast<char *>("N2"), nullptr};
            *out = two;
            return pages;
        }
    };
    ASSERT_EQ(zvlibPreview_dialogOpenExtended(3, 2, names3, reinterpret_cast<MdlFunctionP>(pageFunction),
                                              reinterpret_cast<MdlFunctionP>(List::fn)),
              0);
    MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZVLIB_PREVIEW_DIALOG, nullptr);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(zvlibMain_getGlobalDataP()->previewCurrentPage, 2);
    pages = 0;
    ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20004"), 0);
    EXPECT_EQ(preview_pageCount(), 3);
    EXPECT_EQ(zvlibMain_getGlobalDataP()->previewCurrentPage, 2);
    // Two pages: the current page is cut to the last of them.
    pages = 2;
    ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20004"), 0);
    EXPECT_EQ(preview_pageCount(), 2);
    EXPECT_EQ(zvlibMain_getGlobalDataP()->previewCurrentPage, 1);
    EXPECT_STREQ(zvlibMain_getGlobalDataP()->pageName, "N2");
}

TEST_F(ZvlibPreviewTest, WindowSizeIsKeptBetweenOpenings)
{
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    BSIRect r;
    mdlWindow_contentRectGet(&r, db);
    EXPECT_EQ(r.corner.x, 600);
    EXPECT_EQ(r.corner.y, 400);
    mdlWindow_extentSet(db, 820, 530);
    mdlWindow_close(db);
    EXPECT_EQ(zvlibMain_getGlobalDataP()->previewCurrentPage, -1);

    RscFileHandle h = nullptr;
    ASSERT_EQ(mdlResource_openFile(&h, path("host.upf").c_str(), MDLHOST_RSC_READ), 0);
    size_t size = 0;
    void *data = mdlResource_load(h, ZVLIB_PREVIEW_SIZE_RTYPE, ZVLIB_PREVIEW_SIZE_RID, &size);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(size, 8u);
    int32_t stored[2];
    memcpy(stored, data, 8);
    mdlResource_free(data);
    mdlResource_closeFile(h);
    EXPECT_EQ(stored[0], 820);
    EXPECT_EQ(stored[1], 530);

    db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    mdlWindow_contentRectGet(&r, db);
    EXPECT_EQ(r.corner.x, 820);
    EXPECT_EQ(r.corner.y, 530);
    ASSERT_EQ(mdlhost_windowSavePicture(db, path("big.png").c_str()), 0);
    EXPECT_EQ(readPng(path("big.png")).width, 820);
}

TEST_F(ZvlibPreviewTest, PlacementPutsEveryPageInItsFrameWithCornerCrosses)
{
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 1; // all pages
    preview_startPlacement(0);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_PRIMITIVE);
    const double k = *zvlibUtil_masterToUORP(1.0);
    DPoint3d at{1000 * k, 1000 * k, 0};
    // The user's data point, as a view delivers it to the command.
    ASSERT_EQ(mdlhost_dataPoint(&at, 0, 0, nullptr), 0);
    EXPECT_EQ(pageCalls, 1 + 3);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT) << "one data point places the whole job";

    std::vector<MSElementDescr *> all = elements();
    std::vector<MSElementDescr *> crosses, pages;
    for (MSElementDescr *d : all)
        (mdlElement_getType(&d->el) == 3 ? crosses : pages).push_back(d); // pages are line strings
    ASSERT_EQ(crosses.size(), 24u);
    ASSERT_EQ(pages.size(), 3u);
    // One graphic group per page's crosses.
    std::vector<uint32_t> groups;
    for (MSElementDescr *d : crosses) {
        uint32_t gg = 0;
        mdlElement_getProperties(nullptr, &gg, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &d->el);
        groups.push_back(gg);
    }
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(std::unique(groups.begin(), groups.end()) - groups.begin(), 3);
    // Frames one below the other from y 1000 down, A4 portrait, each page
    // inside its frame less the margins.
    for (int i = 0; i < 3; i++) {
        DRange3d r;
        mdlElmdscr_getRange(&r, pages[size_t(i)]);
        double top = (1000 - 297 * i) * k, bottom = top - 297 * k;
        EXPECT_GE(r.low.x, (1000 + 20) * k - 1) << i;
        EXPECT_LE(r.high.x, (1000 + 210 - 10) * k + 1) << i;
        EXPECT_GE(r.low.y, bottom + 10 * k - 1) << i;
        EXPECT_LE(r.high.y, top - 10 * k + 1) << i;
    }
    freeAll(all);
}

// The closed frames the placement's dynamics show, in master units.
std::vector<std::vector<DPoint3d>> shownFrames()
{
    const double k = *zvlibUtil_masterToUORP(1.0);
    std::vector<std::vector<DPoint3d>> frames;
    MSElement el;
    for (int i = 0; i < mdlhost_transientCount(); i++) {
        if (mdlhost_transientElement(i, &el) != 0 || mdlElement_getType(&el) != 4)
            return {};
        DPoint3d pts[8];
        int n = 0;
        if (mdlLinear_extract(pts, &n, &el, MDLHOST_NO_MODEL) != 0)
            return {};
        std::vector<DPoint3d> f;
        for (int j = 0; j < n; j++)
            f.push_back({pts[j].x / k, pts[j].y / k, pts[j].z / k});
        frames.push_back(f);
    }
    return frames;
}

TEST_F(ZvlibPreviewTest, PlacementDynamicsShowThePageFramesAtTheCursor)
{
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 1; // all pages, one per row
    preview_startPlacement(0);
    const double k = *zvlibUtil_masterToUORP(1.0);
    const int callsBefore = pageCalls;
    for (double x : {500.0, 1000.0}) {
        DPoint3d at{x * k, 1000 * k, 0};
        ASSERT_EQ(mdlhost_cursorMove(&at, 0), 0);
        // Only the frames of this position: three A4 portrait frames one
        // below the other, each closed, hanging from the cursor.
        std::vector<std::vector<DPoint3d>> frames = shownFrames();
        ASSERT_EQ(frames.size(), 3u) << x;
        for (int i = 0; i < 3; i++) {
            const std::vector<DPoint3d> &f = frames[size_t(i)];
            ASSERT_EQ(f.size(), 5u);
            const double top = 1000 - 297 * i;
            const DPoint3d want[5] = {{x, top - 297, 0}, {x + 210, top - 297, 0}, {x + 210, top, 0}, {x, top, 0},
                                      {x, top - 297, 0}};
            for (int j = 0; j < 5; j++) {
                EXPECT_NEAR(f[size_t(j)].x, want[j].x, 1e-9) << x << " page " << i << " corner " << j;
                EXPECT_NEAR(f[size_t(j)].y, want[j].y, 1e-9) << x << " page " << i << " corner " << j;
            }
        }
    }
    EXPECT_EQ(pageCalls, callsBefore) << "the frames alone follow the cursor";

    // Always turned: the frames lie on their side.  The current page only.
    zvlibPrintSet_getDataP()->orientation = 0;
    job()[2] = 0;
    DPoint3d at{0, 0, 0};
    ASSERT_EQ(mdlhost_cursorMove(&at, 0), 0);
    std::vector<std::vector<DPoint3d>> frames = shownFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NEAR(frames[0][2].x, 297, 1e-9);
    EXPECT_NEAR(frames[0][0].y, -210, 1e-9);

    // The data point places the page and ends the command: the frames go.
    ASSERT_EQ(mdlhost_dataPoint(&at, 0, 0, nullptr), 0);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
    EXPECT_EQ(mdlhost_transientCount(), 0);
    ASSERT_EQ(mdlhost_cursorMove(&at, 0), 0);
    EXPECT_EQ(mdlhost_transientCount(), 0);
}

// A reset ends the placement without placing anything.
TEST_F(ZvlibPreviewTest, AResetEndsThePlacement)
{
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 1;
    std::vector<MSElementDescr *> first = elements();
    const size_t before = first.size();
    freeAll(first);
    preview_startPlacement(0);
    ASSERT_EQ(mdlhost_reset(), 0);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
    std::vector<MSElementDescr *> all = elements();
    EXPECT_EQ(all.size(), before);
    freeAll(all);
}

TEST_F(ZvlibPreviewTest, PlacementFollowsTheAxesOfTheView)
{
    // View 1 turned a quarter: its x axis is the design's y axis.
    MdlViewExtent extent;
    ASSERT_EQ(mdlhost_viewGetExtent(1, &extent), 0);
    MdlViewExtent turned = extent;
    turned.rotation = RotMatrix{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    ASSERT_EQ(mdlhost_viewSetExtent(1, &turned), 0);
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 0;
    preview_startPlacement(0);
    const double k = *zvlibUtil_masterToUORP(1.0);
    DPoint3d at{1000 * k, 1000 * k, 0};
    ASSERT_EQ(preview_placeAtPoint(&at, 1), 0);
    mdlhost_viewSetExtent(1, &extent);
    std::vector<MSElementDescr *> all = elements();
    ASSERT_EQ(all.size(), 9u);
    DRange3d r;
    mdlElmdscr_getRange(&r, all.back());
    // The page's width runs up the design and its height to the right.
    EXPECT_GE(r.low.y, (1000 + 20) * k - 1);
    EXPECT_LE(r.high.y, (1000 + 200) * k + 1);
    EXPECT_GE(r.low.x, (1000 + 10) * k - 1);
    EXPECT_LE(r.high.x, (1000 + 287) * k + 1);
    freeAll(all);
}

TEST_F(ZvlibPreviewTest, PlotFileNamesAndPaperNames)
{
    mdlSystem_defineCfgVar("MS_PLTFILES", "/plt/");
    mdlSystem_defineCfgVar("MS_TMP", "/tmp/x/");
    zvlib::copyText(tcbP->dgnfilenm, sizeof tcbP->dgnfilenm, "d:\\kart\\kart.dgn");
    struct {
        const char *page, *ext, *want;
    } cases[] = {{"P1", ".plt", "/plt/kart_P1.plt"},
                 {"P1", "plt", "/plt/kart_P1.plt"},
                 {"P1", "", "/plt/kart_P1.000"},
                 {"a\\b/c:d", ".plt", "/plt/kart_a_b_c_d.plt"}};
    char out[MDLHOST_MAXFILELENGTH];
    for (auto &c : cases)
        EXPECT_STREQ(preview_plotFileName(out, sizeof out, c.page, c.ext), c.want) << c.page << c.ext;
    mdlSystem_defineCfgVar("MS_PLTFILES", nullptr);
    EXPECT_STREQ(preview_plotFileName(out, sizeof out, "P1", ".plt"), "/tmp/x/kart_P1.plt");
    char tiny[8];
    EXPECT_STREQ(preview_plotFileName(tiny, sizeof tiny, "P1", ".plt"), "");

    struct {
        int code;
        const char *want;
    } papers[] = {{1, "A0"}, {2, "A0"}, {4, "A1"}, {6, "A2"}, {7, "A3"}, {10, "A4"}, {12, "A5"}, {0, "A4"}, {13, "A4"}};
    for (auto &c : papers)
        EXPECT_STREQ(preview_paperName(c.code), c.want) << c.code;
}

TEST_F(ZvlibPreviewTest, PlottingWritesAPlotFileOfThePageAndLeavesNoElement)
{
    fs::create_directories(path("plt"));
    std::ofstream(path("plotter.plt")) << "# test plotter\nformat = pdf\nfile_extension = .pdf\n";
    mdlSystem_defineCfgVar("MS_PLTFILES", (path("plt") + "/").c_str());
    zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    d->outputType = 6;
    d->paperCode = 4;
    d->copies = 2;
    zvlib::copyText(d->plotterFile, sizeof d->plotterFile, path("plotter.plt").c_str());
    ASSERT_EQ(printSet_saveSettings(), 0); // the print dialog reads them anew
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 0; // the current page
    mdlhost_scriptModal(ZVLIB_PRINT_DIALOG, "close ok");
    ASSERT_EQ(preview_plotPages(), 0);
    // The print dialog showed the plot file of a page, lower-cased.
    std::string shown = d->printer;
    EXPECT_EQ(shown.substr(shown.size() - std::strlen("design_<side>.pdf")), "design_<side>.pdf") << shown;
    EXPECT_LE(shown.size(), 45u);
    const double k = *zvlibUtil_masterToUORP(1.0);
    DPoint3d at{0, 1000 * k, 0};
    ASSERT_EQ(preview_placeAtPoint(&at, 0), 0);

    std::string file = path("plt/design_P1.pdf");
    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    std::vector<MSElementDescr *> left = elements();
    EXPECT_TRUE(left.empty());
    freeAll(left);
    EXPECT_FALSE(mdlFence_isDefined());

    // The page is in the file: Ghostscript's picture of it has dark pixels.
    std::string png = path("plot.png");
    std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r10 -sOutputFile='" + png + "' '" + file +
                      "' >/dev/null 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0);
    Picture p = readPng(png);
    ASSERT_GT(p.width, 0);
    int dark = 0;
    for (uint32_t v : p.px)
        dark += (v & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    EXPECT_GT(dark, 20);
}

TEST_F(ZvlibPreviewTest, SpreadsheetExportFillsASheetPerPage)
{
    std::string tpl = path("mal.xlt");
    makeTemplate(tpl);

    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 2, job()[3] = 1, job()[4] = 2; // pages 2 and 3
    zvlibPreview_setExcelTemplateNames(tpl.c_str(), "Mal");
    std::string out = path("ut.xls");
    mdlhost_scriptFileDialog(out.c_str());
    preview_exportToExcel();
    ASSERT_TRUE(fs::exists(out));
    sheettest::Workbook book = sheettest::readWithOgr(out);
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.at("P2", 1, 1), "P2");
    EXPECT_EQ(book.at("P3", 1, 1), "P3");
    EXPECT_EQ(book.at("P3", 2, 2), "12.5");
    EXPECT_EQ(book.sheets.back(), "Mal");
}

TEST_F(ZvlibPreviewTest, SpreadsheetExportWithoutTemplateWritesNothing)
{
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    zvlibPreview_setExcelTemplateNames(path("none.xlt").c_str(), "Mal");
    mdlhost_scriptFileDialog(path("ut.xls").c_str());
    preview_exportToExcel();
    ASSERT_NE(zvlibError_lastBox(), nullptr);
    std::string text;
    for (int i = 0; i < zvlibError_lastBox()->lineCount; i++)
        text += zvlibError_lastBox()->lines[i];
    EXPECT_NE(text.find("none.xlt"), std::string::npos);
    EXPECT_FALSE(fs::exists(path("ut.xls")));
}

// The spreadsheet program starting up: it answers from the third try to
// connect on, and the workbook is already the template's copy while the
// export waits for it.
struct StartingSpreadsheet {
    static inline std::vector<long> waits;
    static inline std::string workbook, workbookWhileWaiting;
    static void wait(long ticks)
    {
        waits.push_back(ticks);
        if (waits.size() == 1)
            workbookWhileWaiting = readAll(workbook);
        if (waits.size() == 2)
            mdlhost_ddeSetServiceAvailable("Excel", 1);
    }
};

TEST_F(ZvlibPreviewTest, SpreadsheetExportStartsTheProgramAndSendsTheCommandsInOrder)
{
    const std::string tpl = path("mal.xlt");
    makeTemplate(tpl);
    installSpreadsheetProgram(true);
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 2, job()[3] = 1, job()[4] = 2; // pages 2 and 3
    zvlibPreview_setExcelTemplateNames(tpl.c_str(), "Mal");
    const std::string out = path("ut.xls");
    mdlhost_scriptFileDialog(out.c_str());
    ASSERT_EQ(mdlhost_ddeSetServiceAvailable("Excel", 0), 0);
    StartingSpreadsheet::waits.clear();
    StartingSpreadsheet::workbook = out;
    zvlibUtil_setTickWait(StartingSpreadsheet::wait);
    mdlhost_ddeClearCommandLog();
    mdlhost_clearMessageFields();
    preview_exportToExcel();

    EXPECT_EQ(StartingSpreadsheet::waits, (std::vector<long>{120, 120}));
    EXPECT_EQ(StartingSpreadsheet::workbookWhileWaiting, readAll(tpl)) << "a byte copy of the template";
    std::vector<std::string> want = {"[open(\"" + out + "\")]", "[OPTIONS.GENERAL(2)]",
                                     "[OPTIONS.VIEW(,,,,,,,,,,,,,,FALSE)]"};
    for (const char *page : {"P2", "P3"}) {
        for (const std::string &c :
             {std::string("[WORKBOOK.COPY(\"Mal\",\"ut.xls\")]"), std::string("[WORKBOOK.ACTIVATE(\"Mal (2)\")]"),
              "[WORKBOOK.NAME(\"Mal (2)\",\"" + std::string(page) + "\")]", std::string("[SELECT(\"R100C1\")]"),
              std::string("[FORMULA(\"%01%kost\")]"), std::string("[FORMULA.REPLACE(\"%01%kost\",\"12,500000\")]"),
              std::string("[FORMULA(\"%01%side\")]"),
              "[FORMULA.REPLACE(\"%01%side\",\"" + std::string(page) + "\")]",
              std::string("[FORMULA.REPLACE(\"%??%????\",\"\")]"), std::string("[CLEAR(1)]"),
              std::string("[SELECT(\"R1C1\")]")})
            want.push_back(c);
    }
    for (const char *c : {"[WORKBOOK.MOVE(\"Mal\",\"ut.xls\")]", "[WORKBOOK.ACTIVATE(\"P2\")]", "[OPTIONS.GENERAL(1)]",
                          "[OPTIONS.VIEW(,,,,,,,,,,,,,,TRUE)]", "[SAVE()]"})
        want.push_back(c);
    EXPECT_EQ(ddeLog(), want);
    // The status field named each page, then the end.
    std::vector<std::string> status;
    for (int i = 0; i < mdlhost_messageFieldHistoryCount(0); i++)
        status.push_back(mdlhost_messageFieldHistory(0, i));
    EXPECT_EQ(status, (std::vector<std::string>{"Skriver ut P2 ...", "Skriver ut P3 ...", "Ferdig."}));
    sheettest::Workbook book = sheettest::readWithOgr(out);
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.at("P2", 1, 1), "P2");
    EXPECT_EQ(book.at("P3", 2, 2), "12.5");
}

TEST_F(ZvlibPreviewTest, SpreadsheetExportThatCannotReachTheProgramStopsWithItsBox)
{
    const std::string tpl = path("mal.xlt");
    makeTemplate(tpl);
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    zvlibPreview_setExcelTemplateNames(tpl.c_str(), "Mal");
    const std::string program = "C:\\Program Files\\Microsoft Office\\Office\\excel.exe";
    struct Case {
        const char *why;
        bool draft, installed, runnable;
        int entry;
        long ticks; // waited on the host clock
    } cases[] = {
        {"no external programs here", true, true, true, 26, 0},
        {"no program", false, false, false, 23, 0},
        {"a program that does not start", false, true, false, 24, 0},
        {"a program that never answers", false, true, true, 25, 10 * 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(path("c"));
        mdlSystem_defineCfgVar("MDLHOST_DRIVE_C", path("c").c_str());
        if (c.installed)
            installSpreadsheetProgram(c.runnable);
        mdlSystem_defineCfgVar("_MSDRAFT", c.draft ? "1" : nullptr);
        ASSERT_EQ(mdlhost_ddeSetServiceAvailable("Excel", 0), 0);
        mdlhost_setFakeClock(1000);
        mdlhost_ddeClearCommandLog();
        zvlibError_msgBoxPrintf(1, "before");
        mdlhost_scriptFileDialog(path("ut.xls").c_str());
        preview_exportToExcel();
        EXPECT_EQ(boxText().rfind(messageHead(c.entry), 0), 0u) << boxText();
        if (c.entry == 23) {
            EXPECT_NE(boxText().find(program), std::string::npos) << boxText();
        }
        EXPECT_EQ(mdlSystem_getTicks() - 1000, c.ticks);
        EXPECT_TRUE(ddeLog().empty()) << ddeLog().front();
    }
}

TEST_F(ZvlibPreviewTest, AWorkbookTheSpreadsheetCannotOpenOrSaveIsReported)
{
    char *pages[] = {const_cast<char *>("P1"), const_cast<char *>("vekk"), nullptr};
    MSDialog *db = open(pages, 2);
    ASSERT_NE(db, nullptr);
    job()[2] = 1;

    // A template that is no workbook of the spreadsheet's: the export stops
    // after the open, with the template named, and the copy stays as made.
    const std::string notBook = path("gammel.xlt");
    std::ofstream(notBook) << "not a workbook";
    zvlibPreview_setExcelTemplateNames(notBook.c_str(), "Mal");
    const std::string out = path("ut.xls");
    mdlhost_scriptFileDialog(out.c_str());
    mdlhost_ddeClearCommandLog();
    preview_exportToExcel();
    EXPECT_EQ(boxText().rfind(messageHead(29), 0), 0u) << boxText();
    EXPECT_NE(boxText().find(notBook), std::string::npos) << boxText();
    EXPECT_EQ(ddeLog(), std::vector<std::string>{"[open(\"" + out + "\")]"});
    EXPECT_EQ(readAll(out), "not a workbook");

    // A workbook whose folder is gone by the time it is saved.
    const std::string tpl = path("mal.xlt");
    makeTemplate(tpl);
    zvlibPreview_setExcelTemplateNames(tpl.c_str(), "Mal");
    fs::create_directories(path("sub"));
    const std::string lost = path("sub/ut.xls");
    goneWhenFilled = path("sub");
    mdlhost_scriptFileDialog(lost.c_str());
    zvlibError_msgBoxPrintf(1, "before");
    preview_exportToExcel();
    goneWhenFilled.clear();
    EXPECT_EQ(boxText().rfind(messageHead(30), 0), 0u) << boxText();
    EXPECT_NE(boxText().find(lost), std::string::npos) << boxText();
    EXPECT_EQ(ddeLog().back(), "[SAVE()]");
}

TEST_F(ZvlibPreviewTest, APlotThatFailsIsReportedAndItsPagesStillGo)
{
    std::ofstream(path("plotter.plt")) << "# test plotter\nformat = pdf\nfile_extension = .pdf\n";
    const std::string folder = path("no/such/dir") + "/";
    mdlSystem_defineCfgVar("MS_PLTFILES", folder.c_str());
    zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    d->outputType = 6;
    d->paperCode = 9;
    zvlib::copyText(d->plotterFile, sizeof d->plotterFile, path("plotter.plt").c_str());
    ASSERT_EQ(printSet_saveSettings(), 0);
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 1; // all three pages
    mdlhost_scriptModal(ZVLIB_PRINT_DIALOG, "close ok");
    ASSERT_EQ(preview_plotPages(), 0);
    zvlibError_msgBoxPrintf(1, "before");
    const double k = *zvlibUtil_masterToUORP(1.0);
    DPoint3d at{0, 1000 * k, 0};
    ASSERT_EQ(preview_placeAtPoint(&at, 0), 0);

    // One box names how many failed, the first page and where it went.
    const std::string text = boxText();
    EXPECT_EQ(text.rfind("3 av 3 sider ble ikke plottet.", 0), 0u) << text;
    EXPECT_NE(text.find("P1"), std::string::npos) << text;
    EXPECT_NE(text.find(folder + "design_P1.pdf"), std::string::npos) << text;
    std::vector<MSElementDescr *> left = elements();
    EXPECT_TRUE(left.empty());
    freeAll(left);
    EXPECT_FALSE(mdlFence_isDefined());
}


// ---- printing as the user sees it: where the page lands, and what is said ----

// Ghostscript's bounding box of what a PostScript file marks, in points:
// x0 y0 x1 y1; empty when Ghostscript cannot read it.
std::vector<double> inkBox(const std::string &file)
{
    const std::string out = file + ".bbox";
    std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox '" + file + "' >'" + out + "' 2>&1";
    if (system(cmd.c_str()) != 0)
        return {};
    std::string text = readAll(out);
    size_t at = text.find("%%HiResBoundingBox:");
    std::vector<double> box(4);
    if (at == std::string::npos ||
        sscanf(text.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]) != 4)
        return {};
    return box;
}

// The plotter coordinates of every PA in an HP-GL or PCL file: min x, min
// y, max x, max y.
std::vector<long> plotterBox(const std::string &text)
{
    std::vector<long> box{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (size_t at = text.find("PA"); at != std::string::npos; at = text.find("PA", at + 2)) {
        long x = 0, y = 0;
        if (sscanf(text.c_str() + at, "PA%ld,%ld", &x, &y) != 2 || (x == 0 && y == 0))
            continue; // the pen's way home
        box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
    }
    return box;
}

class ZvlibPrintingTest : public ZvlibPreviewTest {
  protected:
    // The print settings as the settings dialog would have stored them.
    void settings(int type, int fileOnly, const std::string &file, const char *printer = "")
    {
        zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
        d->outputType = type;
        d->fileOnly = fileOnly;
        zvlib::copyText(d->outputFile, sizeof d->outputFile, file.c_str());
        zvlib::copyText(d->printer, sizeof d->printer, printer);
        ASSERT_EQ(printSet_saveSettings(), 0);
    }
    // "Skriv ut...", then OK in the print dialog; the status field's texts.
    std::vector<std::string> print(MSDialog *db)
    {
        mdlhost_clearMessageFields();
        zvlibError_msgBoxPrintf(1, "before");
        mdlhost_scriptModal(ZVLIB_PRINT_DIALOG, "close ok");
        EXPECT_EQ(mdlhost_dialogDo(db, "press PushButton 20003"), 0);
        return statusHistory();
    }
};

TEST_F(ZvlibPrintingTest, ATurnedPageLandsInThePapersOwnBox)
{
    // A4 portrait, margins left 20, right, top and bottom 10: the box is
    // 180 x 277 mm from (20, 10).  A page turned to 200 x 300 fills its
    // width at scale 0.9: 180 x 270 mm, centred in the height.
    constexpr double K = 72.0 / 25.4;
    struct Case {
        const char *page;
        double x0, y0, x1, y1; // millimetres on the paper
    } cases[] = {
        {"wide", 20, 13.5, 200, 283.5},
        // 300 x 290 turned: 290 wide, so the width governs: 180 x 186.2.
        {"wide290", 20, 10 + (277 - 300 * 180.0 / 290) / 2, 200, 10 + (277 + 300 * 180.0 / 290) / 2},
    };
    zvlibPrintSet_getDataP()->orientation = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        char *pages[] = {const_cast<char *>(c.page), nullptr};
        settings(ZVLIB_PRINT_POSTSCRIPT, 1, path("turned.ps"));
        MSDialog *db = open(pages, 1);
        ASSERT_NE(db, nullptr);
        job()[2] = 0;
        EXPECT_EQ(print(db).back(), "Ferdig.");
        std::vector<double> box = inkBox(path("turned.ps"));
        ASSERT_EQ(box.size(), 4u) << readAll(path("turned.ps.bbox"));
        const double tol = 1.0; // points: half the line's width and Ghostscript's rounding
        EXPECT_NEAR(box[0], c.x0 * K, tol);
        EXPECT_NEAR(box[1], c.y0 * K, tol);
        EXPECT_NEAR(box[2], c.x1 * K, tol);
        EXPECT_NEAR(box[3], c.y1 * K, tol);

        // The plotter and the laser printer get the same box: the plotter's
        // picture lies on its side (the paper's height along the plotter's
        // x), the laser printer's upright.
        const double hpgl = 38.4615384615384599;
        settings(ZVLIB_PRINT_HPGL, 1, path("turned.hpgl"));
        print(db);
        std::vector<long> h = plotterBox(readAll(path("turned.hpgl")));
        EXPECT_NEAR(double(h[2] - h[0]) / hpgl, c.y1 - c.y0, 0.1);
        EXPECT_NEAR(double(h[3] - h[1]) / hpgl, c.x1 - c.x0, 0.1);
        EXPECT_GE(h[0], 0);
        EXPECT_LE(h[2], (297 - 10) * hpgl);
        EXPECT_GE(h[1], 0);
        EXPECT_LE(h[3], (210 - 1) * hpgl);
        settings(ZVLIB_PRINT_PCL, 1, path("turned.pcl"));
        print(db);
        std::vector<long> p = plotterBox(readAll(path("turned.pcl")));
        EXPECT_NEAR(p[0], 40 * c.x0 - 240, 2);
        EXPECT_NEAR(p[1], 40 * c.y0, 2);
        EXPECT_NEAR(p[2], 40 * c.x1 - 240, 2);
        EXPECT_NEAR(p[3], 40 * c.y1, 2);
        mdlWindow_close(db);
    }
}

TEST_F(ZvlibPrintingTest, ThePreviewShowsATurnedPageUnturnedOnTheTurnedPaper)
{
    char *pages[] = {const_cast<char *>("wide"), nullptr};
    zvlibPrintSet_getDataP()->orientation = 2;
    MSDialog *db = open(pages, 1);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(mdlhost_windowSavePicture(db, path("wide.png").c_str()), 0);
    Picture p = readPng(path("wide.png"));
    PaperLook l = look(p);
    ASSERT_GT(l.x1, l.x0);
    // A4 lying down.
    EXPECT_NEAR(double(l.y1 - l.y0) / (l.x1 - l.x0), 210.0 / 297.0, 0.03);
    // The page's lines reach 300 across and 200 up, as the page reads.
    int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
    for (int y = l.y0; y <= l.y1; y++)
        for (int x = l.x0; x <= l.x1; x++)
            if (p.dark(x, y))
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ASSERT_GT(x1, x0);
    EXPECT_NEAR(double(x1 - x0) / (y1 - y0), 300.0 / 200.0, 0.1);
}

TEST_F(ZvlibPrintingTest, APrintFileThatIsNotWholeIsNeitherHandedOverNorDone)
{
    // A full disk: every write fails.  The old print file must not go to
    // the printer either.
    const std::string sent = path("sent");
    settings(ZVLIB_PRINT_POSTSCRIPT, 0, "/dev/full", ("touch " + sent).c_str());
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 1;
    std::vector<std::string> status = print(db);
    EXPECT_EQ(std::find(status.begin(), status.end(), "Ferdig."), status.end());
    EXPECT_STREQ(mdlhost_messageField(0), "");
    EXPECT_EQ(boxText().rfind(messageHead(31), 0), 0u) << boxText();
    EXPECT_NE(boxText().find("/dev/full"), std::string::npos) << boxText();
    EXPECT_NE(boxText().find(strerror(ENOSPC)), std::string::npos) << boxText();
    EXPECT_FALSE(fs::exists(sent));

    // Written whole, but no file a printer can be given: /dev/null.
    settings(ZVLIB_PRINT_POSTSCRIPT, 0, "/dev/null", ("touch " + sent).c_str());
    status = print(db);
    EXPECT_EQ(std::find(status.begin(), status.end(), "Ferdig."), status.end());
    EXPECT_EQ(boxText().rfind(messageHead(32), 0), 0u) << boxText();
    EXPECT_NE(boxText().find("/dev/null: not a regular file"), std::string::npos) << boxText();
    EXPECT_FALSE(fs::exists(sent));
}

TEST_F(ZvlibPrintingTest, AFailedHandOverNamesThePrinterAndTheCause)
{
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 0;
    struct Case {
        const char *printer, *why;
    } cases[] = {
        {"LPT1", "no printer LPT1"},
        {"zvskriver -d kontor %s", "zvskriver not found"},
        {"false %s", "false exited with status 1"},
        // A print queue: lp missing, or no such queue, names both.
        {"\\\\srv\\kontor", "lp "},
        {"\\\\srv\\kontor", " (queue kontor)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printer);
        settings(ZVLIB_PRINT_POSTSCRIPT, 0, path("ut.ps"), c.printer);
        std::vector<std::string> status = print(db);
        EXPECT_EQ(std::find(status.begin(), status.end(), "Ferdig."), status.end());
        EXPECT_EQ(boxText().rfind(messageHead(32), 0), 0u) << boxText();
        EXPECT_NE(boxText().find(c.printer), std::string::npos) << boxText();
        EXPECT_NE(boxText().find(c.why), std::string::npos) << boxText();
    }
}

TEST_F(ZvlibPrintingTest, APrintFileInAFolderWithABlankReachesTheCommandWhole)
{
    fs::create_directories(path("Mine utskrifter"));
    const std::string file = path("Mine utskrifter/side 1.ps");
    settings(ZVLIB_PRINT_POSTSCRIPT, 0, file, "touch %s.sent");
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 0;
    EXPECT_EQ(print(db).back(), "Ferdig.");
    EXPECT_TRUE(fs::exists(file + ".sent"));
    EXPECT_FALSE(fs::exists(path("Mine")));
}

TEST_F(ZvlibPrintingTest, CloseClosesThePreviewAndPrintsNothing)
{
    settings(ZVLIB_PRINT_POSTSCRIPT, 0, path("ut.ps"), ("touch " + path("sent")).c_str());
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    pageCalls = 0;
    mdlhost_clearMessageFields();
    ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20002"), 0);
    EXPECT_EQ(mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZVLIB_PREVIEW_DIALOG, nullptr), nullptr);
    EXPECT_EQ(zvlibMain_getGlobalDataP()->previewCurrentPage, -1);
    EXPECT_FALSE(fs::exists(path("ut.ps")));
    EXPECT_FALSE(fs::exists(path("sent")));
    EXPECT_EQ(pageCalls, 0);
    EXPECT_TRUE(statusHistory().empty());
}

// PostScript says which paper it is for: an A3 page is not cut to the
// printer's default paper.
TEST_F(ZvlibPrintingTest, PostScriptDeclaresItsPaper)
{
    zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    d->paperCode = 7; // A3 portrait
    zvlibPrint_getPageSize(&d->paperWidth, &d->paperHeight, d->paperCode);
    settings(ZVLIB_PRINT_POSTSCRIPT, 1, path("a3.ps"));
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 0;
    print(db);
    const std::string ps = readAll(path("a3.ps"));
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 842 1191\n"
                       "%%DocumentMedia: Plain 841.89 1190.55 0 () ()\n",
                       0),
              0u)
        << ps.substr(0, 200);
    // Ghostscript takes the page size from the file: A3 at 10 dpi.
    const std::string png = path("a3.png");
    std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r10 -sOutputFile='" + png + "' '" +
                      path("a3.ps") + "' >/dev/null 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0);
    Picture p = readPng(png);
    EXPECT_EQ(p.width, 117);
    EXPECT_EQ(p.height, 165);
    // The page's top (397 mm up) is on the sheet: the ink reaches it.
    std::vector<double> box = inkBox(path("a3.ps"));
    ASSERT_EQ(box.size(), 4u);
    EXPECT_GT(box[3], 390 * 72.0 / 25.4);
}

// Settings an older build let through (a paper of a million kilometres)
// print on A4, where the page lands on the sheet.
TEST_F(ZvlibPrintingTest, AnImpossiblePaperStoredEarlierPrintsOnTheDefaultPaper)
{
    zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    d->paperCode = 0;
    d->paperWidth = d->paperHeight = 1e12;
    for (int type : {ZVLIB_PRINT_POSTSCRIPT, ZVLIB_PRINT_HPGL}) {
        SCOPED_TRACE(type);
        const std::string file = path(type == ZVLIB_PRINT_HPGL ? "big.hpgl" : "big.ps");
        settings(type, 1, file);
        MSDialog *db = open(names3, 3);
        ASSERT_NE(db, nullptr);
        job()[2] = 0;
        EXPECT_EQ(print(db).back(), "Ferdig.");
        if (type == ZVLIB_PRINT_POSTSCRIPT) {
            std::vector<double> box = inkBox(file);
            ASSERT_EQ(box.size(), 4u);
            EXPECT_LE(box[2], 210 * 72.0 / 25.4);
            EXPECT_LE(box[3], 297 * 72.0 / 25.4);
        } else {
            std::vector<long> h = plotterBox(readAll(file));
            EXPECT_LE(h[2], long(297 * 38.47));
            EXPECT_LE(h[3], long(210 * 38.47));
        }
        d->paperCode = 0;
        d->paperWidth = d->paperHeight = 1e12;
    }
}

// Each page gets a sheet of its own even when its name is no sheet name or
// repeats an earlier one's; a long value is written whole; the clean-up
// takes leftover placeholders only, not the sheet's own percent signs.
TEST_F(ZvlibPreviewTest, AWorkbookHoldsEachPageInASheetOfItsOwn)
{
    const std::string tpl = path("mal.xlt");
    makeTemplate(tpl, {"[SELECT(\"C3\")]", "[FORMULA(\"Rabatt 25 % av pris\")]", "[SELECT(\"D4\")]",
                       "[FORMULA(\"%01%mang\")]", "[SELECT(\"E5\")]", "[FORMULA(\"%01%lang\")]",
                       "[SELECT(\"F6\")]", "[FORMULA(\"%01%xyzw\")]"});
    char *pages[] = {const_cast<char *>("P1"), const_cast<char *>("Side/2"), const_cast<char *>("P3"),
                     const_cast<char *>("Side:2"), const_cast<char *>("Et sidenavn som er lengre enn 31 tegn"),
                     const_cast<char *>("mal"), const_cast<char *>("Lang"), nullptr};
    MSDialog *db = open(pages, 7);
    ASSERT_NE(db, nullptr);
    job()[2] = 1;
    zvlibPreview_setExcelTemplateNames(tpl.c_str(), "Mal");
    const std::string out = path("ut.xls");
    mdlhost_scriptFileDialog(out.c_str());
    zvlibError_msgBoxPrintf(1, "before");
    preview_exportToExcel();
    EXPECT_EQ(boxText(), "before");
    sheettest::Workbook book = sheettest::readWithOgr(out);
    ASSERT_TRUE(book.read);
    const std::vector<std::string> sheets = {"P1", "Side_2", "P3", "Side_2 (2)", "Et sidenavn som er lengre enn 3",
                                             "mal (3)", "Lang", "Mal"};
    EXPECT_EQ(book.sheets, sheets);
    for (size_t i = 0; i + 1 < sheets.size(); i++) {
        SCOPED_TRACE(sheets[i]);
        EXPECT_EQ(book.at(sheets[i], 1, 1), pages[i]) << "the page's own values";
        EXPECT_EQ(book.at(sheets[i], 3, 3), "Rabatt 25 % av pris");
        EXPECT_EQ(book.at(sheets[i], 4, 4), "-") << "a placeholder of a name the page has no value of: emptied";
        EXPECT_EQ(book.at(sheets[i], 6, 6), "-");
    }
    const std::string remark = book.at("Lang", 5, 5);
    EXPECT_GE(remark.size(), 300u);
    EXPECT_EQ(remark.rfind("Merknad: ord0 \"sitat\" ord1", 0), 0u) << remark;
    EXPECT_EQ(remark.find('%'), std::string::npos) << remark;
    EXPECT_EQ(book.at("P1", 5, 5), "-");
}

// The preview draws a page with the printers' pens: a filled shape filled,
// a heavy line as wide as it prints, a dashed line dashed, a turned text
// turned and as large as it prints.
TEST_F(ZvlibPrintingTest, ThePreviewShowsFillsWeightsDashesAndTextsAsTheyPrint)
{
    char *pages[] = {const_cast<char *>("pens"), nullptr};
    zvlibPrintSet_getDataP()->orientation = 1;
    MSDialog *db = open(pages, 1);
    ASSERT_NE(db, nullptr);
    mdlWindow_extentSet(db, 1000, 1300);
    ASSERT_EQ(mdlhost_windowSavePicture(db, path("pens.png").c_str()), 0);
    Picture p = readPng(path("pens.png"));
    PaperLook l = look(p);
    ASSERT_GT(l.x1, l.x0);
    // Page units to pixels: the 200 x 280 page fills the 180 mm wide box
    // (0.9 mm a unit), 20 mm from the left and 12.5 mm up from the box's
    // foot, 10 mm from the paper's.
    const double perMm = double(l.x1 - l.x0) / 210.0;
    auto px = [&](double u) { return int(l.x0 + (20 + 0.9 * u) * perMm); };
    auto py = [&](double v) { return int(l.y1 - (10 + 12.5 + 0.9 * v) * perMm); };

    // The filled square: its inside is dark.
    int inside = 0, dark = 0;
    for (int y = py(55); y <= py(25); y++)
        for (int x = px(25); x <= px(55); x++, inside++)
            dark += p.dark(x, y) ? 1 : 0;
    EXPECT_GT(dark, inside * 9 / 10);

    // The heavy line, weight 10: 3.5 mm across.
    int across = 0;
    for (int y = py(100) - 40; y <= py(100) + 40; y++)
        across += p.dark(px(100), y) ? 1 : 0;
    EXPECT_NEAR(across, 3.5 * perMm, 3);

    // The dashed line, style 2: dashes of 2 mm with gaps of 1.3 mm.
    int gaps = 0;
    bool was = true;
    for (int x = px(30); x <= px(170); x++) {
        bool on = false;
        for (int y = py(150) - 2; y <= py(150) + 2; y++)
            on = on || p.dark(x, y);
        gaps += was && !on ? 1 : 0;
        was = on;
    }
    EXPECT_GT(gaps, 20);

    // The text turned a quarter: it runs up the page, 1.3 times its 20
    // units high (23.4 mm), its foot on its origin.
    int tx0 = p.width, ty0 = p.height, tx1 = -1, ty1 = -1;
    for (int y = py(275); y <= py(178); y++)
        for (int x = px(110); x <= px(158); x++)
            if (p.dark(x, y))
                tx0 = std::min(tx0, x), ty0 = std::min(ty0, y), tx1 = std::max(tx1, x), ty1 = std::max(ty1, y);
    ASSERT_GT(tx1, tx0);
    EXPECT_GT(ty1 - ty0, 2 * (tx1 - tx0)) << "taller than wide";
    EXPECT_GT(tx1 - tx0, 0.5 * 20 * 0.9 * perMm) << "as large as it prints";
    EXPECT_LE(tx1, px(150) + 2) << "its foot on the origin, its letters to the left";
}

// A sheet the spreadsheet will not name (the template has a sheet of that
// name already) stops the export with a box: no page's values go into
// another page's sheet.
TEST_F(ZvlibPreviewTest, ASheetTheSpreadsheetWillNotNameStopsTheExport)
{
    const std::string tpl = path("mal.xlt");
    makeTemplate(tpl);
    ASSERT_EQ(zvlibWin32_DdeInitialize("Excel", "system"), 0);
    for (const std::string &c : {"[open(\"" + tpl + "\")]", std::string("[WORKBOOK.COPY(\"Mal\",\"mal.xlt\")]"),
                                 std::string("[WORKBOOK.NAME(\"Mal (2)\",\"P2\")]"), std::string("[SAVE()]")})
        ASSERT_EQ(zvlibWin32_DdeSendMessage(c.c_str()), 0) << c;
    zvlibWin32_DdeDisconnect();
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    job()[2] = 1;
    zvlibPreview_setExcelTemplateNames(tpl.c_str(), "Mal");
    const std::string out = path("ut.xls");
    mdlhost_scriptFileDialog(out.c_str());
    zvlibError_msgBoxPrintf(1, "before");
    preview_exportToExcel();
    EXPECT_EQ(boxText().rfind(messageHead(35), 0), 0u) << boxText();
    EXPECT_NE(boxText().find("P2"), std::string::npos) << boxText();
    sheettest::Workbook book = sheettest::readWithOgr(out);
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.at("P1", 1, 1), "P1");
    EXPECT_EQ(std::count(book.sheets.begin(), book.sheets.end(), "P3"), 0) << "no page after the refused one";
    for (const std::string &sheet : book.sheets)
        if (sheet != "P1") {
            EXPECT_NE(book.at(sheet, 1, 1), "P3") << sheet;
        }
}

// A first preview, before the host's preference file exists, says nothing
// about a file it could not read.
TEST_F(ZvlibPrintingTest, AFirstPreviewBeforeAnyPreferenceFileSaysNothing)
{
    ASSERT_FALSE(fs::exists(path("host.upf")));
    mdlhost_clearTextWindow();
    MSDialog *db = open(names3, 3);
    ASSERT_NE(db, nullptr);
    EXPECT_STREQ(mdlhost_textWindow(), "");
    mdlWindow_close(db);
    EXPECT_TRUE(fs::exists(path("host.upf"))) << "the window size is kept";
    EXPECT_STREQ(mdlhost_textWindow(), "");
}

} // namespace
