/*
 * Tests for the form data store, the placeholder fill, the page template and master-file fill, and
 * the spreadsheet export. The fixture builds one head with 4-character names and 8 values per
 * name, holding a double, an int, a text and a char column, and destroys it in TearDown. TearDown
 * also switches Excel export mode off and drops the spreadsheet conversation, because both outlive
 * a test. ZvlibPageTemplateTest adds cell libraries under the test folder and writes paper values
 * into the printer setup before a page cell is generated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dgncell_testing.h"
#include "mdlhost.h"
#include "testing/zvlibdgn_testing.h"
#include "zvliberror.h"
#include "zvlibmain.h"
#include "zvlibmatlist.h"
#include "zvlibwin32.h"

namespace {

using dgntest::DscrPtr;

// Owns a head for the length of a scope. Create gives null for a zero name length or index count,
// and destroy of null is accepted (see InsertValueResults), so a failed create still tears down.
struct FormData {
    ZvlibFormData *fd;
    FormData(int nameLength, int indexCount) : fd(zvlibMatList_createFormDataArray(nameLength, indexCount)) {}
    ~FormData() { zvlibMatList_destroyFormDataArray(fd); }
};

// What the fill gives: the code and, for codes whose text is used, the text.
struct Filled {
    int code;
    std::string text;
};

// Runs the unsized fill with no element receiver and a zero width and height. The buffer is first
// set to 'Z' so the check below fails unless the fill wrote a '\0' somewhere inside its
// ZVLIB_MATLIST_TEXT_LEN bytes.
Filled fill(ZvlibFormData *fd, const std::string &templ, int indexParsing)
{
    char out[ZVLIB_MATLIST_TEXT_LEN];
    memset(out, 'Z', sizeof out);
    int code = zvlibMatList_generateFormatedText(templ.c_str(), fd, out, nullptr, 0, 0, indexParsing);
    EXPECT_NE(memchr(out, '\0', sizeof out), nullptr) << "terminated";
    return {code, out};
}

class ZvlibMatListTest : public zvlibtest::DgnAppTest {
  protected:
    void SetUp() override
    {
        DgnAppTest::SetUp();
        if (HasFatalFailure())
            return;
        // Every column name below has exactly 4 characters, and indexes 0 to 7 are valid; index 8
        // gives result 2 in InsertValueResults.
        fd_ = zvlibMatList_createFormDataArray(4, 8);
        ASSERT_NE(fd_, nullptr);
        ASSERT_EQ(zvlibMatList_insertValue(fd_, "kost", ZVLIB_FORM_DOUBLE, 0, 1234.5), 0);
        // Index 1 of kost is left unset on purpose: "%02%kost" reads value 1 and must fill as an
        // empty text while still reporting the double type.
        ASSERT_EQ(zvlibMatList_insertValue(fd_, "kost", ZVLIB_FORM_DOUBLE, 2, 7.25), 0);
        ASSERT_EQ(zvlibMatList_insertValue(fd_, "antl", ZVLIB_FORM_INT, 0, 42), 0);
        // "\xE5" is one byte, so with "%10.3navn" precision 3 keeps "Bl\xE5" and width 10 pads it
        // with 7 leading spaces.
        ASSERT_EQ(zvlibMatList_insertValue(fd_, "navn", ZVLIB_FORM_TEXT, 0, "Bl\xE5veis"), 0);
        const char c = 'Q';
        // A char column is given a pointer to the char, as insertValue's contract asks, not the
        // char itself.
        ASSERT_EQ(zvlibMatList_insertValue(fd_, "tegn", ZVLIB_FORM_CHAR, 0, &c), 0);
    }
    void TearDown() override
    {
        zvlibMatList_destroyFormDataArray(fd_);
        // Export mode is process-wide. Left on, the next test's page generation would go to the
        // spreadsheet instead of building a cell.
        zvlibMatList_setExportToExcel(0);
        zvlibWin32_DdeDisconnect();
        for (const char *v : {"ZV_CELL"})
            mdlSystem_defineCfgVar(v, nullptr);
        DgnAppTest::TearDown();
    }
    ZvlibFormData *fd_ = nullptr;
};

TEST_F(ZvlibMatListTest, PlaceholderLanguage)
{
    // With parsing on, the digits before a second '%' pick value |NN| - 1. "%03%kost" picks value
    // 2 (7.25) printed as "%f". Without a second '%', "%3kost" still reads 3 as the index.
    // "%-10.2kost" with parsing off is flag '-', width 10 and precision 2: "1234.50" plus 3
    // spaces.
    struct Case {
        const char *templ;
        int parsing;
        int code;
        const char *text; // null: not to be used
    } cases[] = {
        {"100%%", 0, ZVLIB_MATLIST_NOMATCH, "100%"},
        {"%kost kr", 0, ZVLIB_FORM_DOUBLE, "1234.500000 kr"},
        {"%-10.2kost|", 0, ZVLIB_FORM_DOUBLE, "1234.50   |"},
        {"%03%kost", 1, ZVLIB_FORM_DOUBLE, "7.250000"},
        {"%01%.1kost", 1, ZVLIB_FORM_DOUBLE, "1234.5"},
        {"%3kost", 1, ZVLIB_FORM_DOUBLE, "7.250000"},    // no second '%': the format is still one
        {"%-3%kost", 1, ZVLIB_FORM_DOUBLE, "7.250000"},  // the run's number without its sign
        {"%3-1%kost", 1, ZVLIB_FORM_DOUBLE, "7.250000"}, // read as atoi reads it
        {"%02%kost", 1, ZVLIB_FORM_DOUBLE, ""},          // index 1 holds no value
        {"%abcdX", 0, ZVLIB_MATLIST_NOMATCH, "X"},       // unknown name vanishes with its 4 characters
        {"%05antl/%navn/%tegn", 0, ZVLIB_FORM_CHAR, "00042/Bl\xE5veis/Q"},
        {"%-3tegn|%+.1kost", 0, ZVLIB_FORM_DOUBLE, "Q  |+1234.5"},
        {"%10.3navn|", 0, ZVLIB_FORM_TEXT, "       Bl\xE5|"},
        {"no placeholders", 1, ZVLIB_MATLIST_NOMATCH, "no placeholders"},
        {"", 1, ZVLIB_MATLIST_NOMATCH, ""},
        // Malformed: conversions of the template's own, cut names, long formats.
        {"%*kost", 0, ZVLIB_MATLIST_MALFORMED, nullptr},
        {"%1$kost", 0, ZVLIB_MATLIST_MALFORMED, nullptr},
        {"a%.2.2kost", 0, ZVLIB_MATLIST_MALFORMED, nullptr},
        {"ab%ko", 0, ZVLIB_MATLIST_MALFORMED, nullptr},
        {"rabatt 10%", 0, ZVLIB_MATLIST_MALFORMED, nullptr},
        {"%000000000000000000010kost", 0, ZVLIB_MATLIST_MALFORMED, nullptr}, // over 18 characters
        {"%99999kost", 0, ZVLIB_MATLIST_MALFORMED, nullptr},
        {"%----------------------------kost", 0, ZVLIB_MATLIST_MALFORMED, nullptr},
        // Over-long results are cut and said to be so.
        {"%2000kost%2000kost", 0, ZVLIB_MATLIST_TOOLONG, nullptr},
    };
    // Texts are compared only where the result is to be used. MALFORMED and TOOLONG leave a cut
    // text, yet every result must still be shorter than the buffer. For "%2000kost%2000kost", 2 ×
    // 2000 characters exceed 2048, which gives TOOLONG.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.templ);
        Filled f = fill(fd_, c.templ, c.parsing);
        EXPECT_EQ(f.code, c.code);
        if (c.text != nullptr) {
            EXPECT_EQ(f.text, c.text);
        }
        EXPECT_LT(f.text.size(), size_t(ZVLIB_MATLIST_TEXT_LEN));
    }
    // Null form data is a plain NOMATCH, not a failure of its own.
    EXPECT_EQ(fill(nullptr, "%kost", 0).code, ZVLIB_MATLIST_NOMATCH);
}

// The box's first line names the number read, the placeholder text that follows the index run, and
// the index count 8. With "%-10.2kost", 10 is read as the index, so ".2kost" is what the box
// shows. With "%-%kost" the run has no digits, so value 0, that is index -1, is out of range.
TEST_F(ZvlibMatListTest, AValueNumberPastTheIndexCountIsReported)
{
    struct Case {
        const char *templ;
        const char *shown;
    } cases[] = {
        {"%09%date", "Verdi nummer 9 finnes ikke for %date (det er 8 verdier)."},
        {"x %-%kost", "Verdi nummer 0 finnes ikke for %kost (det er 8 verdier)."},
        {"%00%kost", "Verdi nummer 0 finnes ikke for %kost (det er 8 verdier)."},
        {"%-10.2kost", "Verdi nummer 10 finnes ikke for .2kost (det er 8 verdier)."},
        {"%99999999999999%kost", "Verdi nummer 0 finnes ikke for %kost (det er 8 verdier)."},
        {"%9-1%kost", "Verdi nummer 9 finnes ikke for %kost (det er 8 verdier)."},
        {"%--3%kost", "Verdi nummer 0 finnes ikke for %kost (det er 8 verdier)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.templ);
        // A fresh box before each case keeps lastBox() from passing on the previous case's
        // message.
        zvlibError_msgBoxPrintf(1, "before");
        EXPECT_EQ(fill(fd_, c.templ, 1).code, ZVLIB_MATLIST_BADINDEX);
        EXPECT_STREQ(zvlibError_lastBox()->lines[0], c.shown);
    }
    // Value 8 is index 7, the last valid one, so a bad index leaves nothing behind. kost has no
    // value there, but the code is still the double type.
    EXPECT_EQ(fill(fd_, "%08%kost", 1).code, ZVLIB_FORM_DOUBLE) << "the next fill still works";
}

TEST_F(ZvlibMatListTest, SizedFillNeverWritesPastItsBuffer)
{
    std::string longText(3000, 'a');
    ASSERT_EQ(zvlibMatList_insertValue(fd_, "lang", ZVLIB_FORM_TEXT, 0, longText.c_str()), 0);
    char small[16];
    memset(small, 'Z', sizeof small);
    // resultSize 10 holds 9 characters and the terminator. small[10] staying 'Z' shows that
    // nothing was written past resultSize, even though the array has 16 bytes.
    EXPECT_EQ(zvlibMatList_generateFormatedTextSized("%lang", fd_, small, 10, nullptr, 0, 0, 0), ZVLIB_MATLIST_TOOLONG);
    EXPECT_EQ(std::string(small), std::string(9, 'a'));
    EXPECT_EQ(small[10], 'Z');
    // A text value keeps its first ZVLIB_FORM_TEXT_MAX bytes.
    Filled f = fill(fd_, "%lang", 0);
    EXPECT_EQ(f.code, ZVLIB_FORM_TEXT);
    EXPECT_EQ(f.text.size(), size_t(ZVLIB_FORM_TEXT_MAX));
    // The 3000-character text was cut to 1024 at insert. Two of them are 2048 characters, which
    // leaves no room for the terminator in 2048 bytes.
    EXPECT_EQ(fill(fd_, "%lang%lang", 0).code, ZVLIB_MATLIST_TOOLONG);
}

TEST_F(ZvlibMatListTest, InsertValueResults)
{
    EXPECT_EQ(zvlibMatList_insertValue(nullptr, "kost", ZVLIB_FORM_DOUBLE, 0, 1.0), 1);
    // Index 8 equals the index count, one past the last valid index 7.
    EXPECT_EQ(zvlibMatList_insertValue(fd_, "kost", ZVLIB_FORM_DOUBLE, 8, 1.0), 2);
    EXPECT_EQ(zvlibMatList_insertValue(fd_, "kost", ZVLIB_FORM_DOUBLE, -1, 1.0), 2);
    // Type 6 is none of the ZVLIB_FORM_* column types.
    EXPECT_EQ(zvlibMatList_insertValue(fd_, "kost", 6, 0, 1.0), 3);
    // A text given for a double column is not read as a double.
    EXPECT_EQ(zvlibMatList_insertValue(fd_, "kost", ZVLIB_FORM_TEXT, 0, "x"), 3);
    // The refused text insert stored nothing: kost still fills from its first value.
    EXPECT_EQ(fill(fd_, "%kost", 0).text, "1234.500000");
    // Storing again replaces; a longer name keeps its first 4 characters.
    EXPECT_EQ(zvlibMatList_insertValue(fd_, "navnet", ZVLIB_FORM_TEXT, 0, "Kari"), 0);
    EXPECT_EQ(fill(fd_, "%navn", 0).text, "Kari");
    EXPECT_EQ(zvlibMatList_createFormDataArray(0, 8), nullptr);
    EXPECT_EQ(zvlibMatList_createFormDataArray(4, 0), nullptr);
    EXPECT_EQ(zvlibMatList_destroyFormDataArray(nullptr), nullptr);
}

TEST_F(ZvlibMatListTest, StandardValues)
{
    // The directory's '%' is stored doubled, and the fill prints the stored text unchanged, so
    // value 2 reads "100%%".
    zvlibMatList_insertFileName("d:\\kart\\100%\\a.dgn", "file", fd_);
    const char *files[] = {"d:", "\\kart\\100%%\\", "a", ".dgn", "a.dgn"};
    for (int i = 0; i < 5; i++) {
        char t[32];
        // Builds "%01%file" to "%05%file": value i + 1 is index i.
        snprintf(t, sizeof t, "%%%02d%%file", i + 1);
        EXPECT_EQ(fill(fd_, t, 1).text, files[i]) << i;
    }
    // The clock reading is 3 May 2009, 07:08:09, weekday 0, that is Sunday. The weekday and month
    // names come from message list 20007 (entries 14 and 6), so the expected values follow the
    // loaded messages.
    matList_insertDateAndTime(fd_, 2009, 5, 3, 7, 8, 9, 0);
    const std::vector<std::string> date = {"3", "03", mdlhost_messageListEntry(app_, 20007, 14),
                                           mdlhost_messageListEntry(app_, 20007, 6), "5", "05", "2009", "09"};
    for (int i = 0; i < 8; i++) {
        char t[32];
        snprintf(t, sizeof t, "%%%02d%%date", i + 1);
        EXPECT_EQ(fill(fd_, t, 1).text, date[i]) << i;
    }
    const char *time[] = {"7", "07", "8", "08", "9", "09"};
    for (int i = 0; i < 6; i++) {
        char t[32];
        snprintf(t, sizeof t, "%%%02d%%time", i + 1);
        EXPECT_EQ(fill(fd_, t, 1).text, time[i]) << i;
    }
    // Four indexes: what does not fit is left out.
    FormData four(4, 4);
    matList_insertDateAndTime(four.fd, 2009, 5, 3, 7, 8, 9, 0);
    EXPECT_EQ(fill(four.fd, "%04%date", 1).text, "mai");
    zvlibMatList_insertSystemData(four.fd);
    EXPECT_EQ(fill(four.fd, "%03%file", 1).text, "design");
}

// --- text elements and page templates ------------------------------------------

class ZvlibPageTemplateTest : public ZvlibMatListTest {
  protected:
    // A text at (x, y) master units on level, 8 x 10 master units a
    // character (given in UOR, the current coordinates).
    std::unique_ptr<MSElement> text(const char *s, double x, double y, uint32_t level = 1)
    {
        auto el = std::make_unique<MSElement>();
        // Master units times 1000 give the UOR the comment speaks of; the text size 8000 × 10000
        // is 8 × 10 master units.
        DPoint3d origin{x * 1000, y * 1000, 0};
        TextSizeParam size{8000, 10000};
        TextParam params{};
        params.justification = TEXT_JUST_LEFT_BOTTOM;
        EXPECT_EQ(mdlText_create(el.get(), nullptr, s, &origin, nullptr, &size, &params), 0) << s;
        EXPECT_EQ(mdlElement_setProperties(el.get(), &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr),
                  0);
        return el;
    }
    static std::string textOf(const MSElement *el)
    {
        char s[MDLHOST_MAX_TEXT + 1];
        // "?" on a failed extract makes a mismatch visible instead of comparing stale bytes.
        return mdlText_extract(s, sizeof s, nullptr, nullptr, nullptr, nullptr, el) == 0 ? s : "?";
    }
    void makeLibraries()
    {
        std::filesystem::create_directories(path("cell"));
        // With the cell folder set in ZV_CELL, the tests pass bare library names such as
        // "side.cel" and "logo.cel".
        mdlSystem_defineCfgVar("ZV_CELL", (path("cell") + "/").c_str());
        std::string page = path("cell/side.cel");
        uint32_t level = dgntest::createLibrary(page, dgntest::kUorPerMaster, u"Ramme");
        DscrPtr cell;
        // A frame 360 x 100 master units, so the A4 page scale is 0.5.
        dgntest::appendTop(cell, dgntest::makeLine({0, 0, 0}, {360000, 100000, 0}, level).get());
        // "%UNav" holds a line break and becomes a two-line text node. "%LOGO" becomes the logo
        // cell. "%tomm" has a value only at index 1, so index 0 fills empty and shows as " ".
        // "Fast" holds no placeholder and stays.
        for (auto &t : {text("%pron", 10, 10), text("%UNav", 10, 30), text("%LOGO", 10, 50), text("%tomm", 10, 70),
                        text("Fast", 100, 10)})
            dgntest::appendTop(cell, t.get());
        ASSERT_EQ(mdlhost_cellLibraryAddCell(page.c_str(), u"A4", u"", cell.get()), 0);
        std::string logo = path("cell/logo.cel");
        uint32_t logoLevel = dgntest::createLibrary(logo, dgntest::kUorPerMaster, u"Logo");
        DscrPtr mark;
        dgntest::appendTop(mark, dgntest::makeLine({0, 0, 0}, {4000, 1000, 0}, logoLevel).get());
        ASSERT_EQ(mdlhost_cellLibraryAddCell(logo.c_str(), u"LOGO", u"", mark.get()), 0);
    }
    void setA4()
    {
        char *ps = static_cast<char *>(zvlibMain_printerSetupData());
        const double values[] = {210, 297, 20, 10, 10, 10};
        // Six doubles go at byte 8 of the printer setup block: the paper width and height followed
        // by its margins.
        memcpy(ps + 8, values, sizeof values);
    }
};

TEST_F(ZvlibPageTemplateTest, APageCellIsFilledAndScaledToThePaper)
{
    makeLibraries();
    setA4();
    ASSERT_EQ(zvlibMatList_insertValue(fd_, "pron", ZVLIB_FORM_TEXT, 0, "Oslo"), 0);
    ASSERT_EQ(zvlibMatList_insertValue(fd_, "UNav", ZVLIB_FORM_TEXT, 0, "Per\nKari"), 0);
    ASSERT_EQ(zvlibMatList_insertValue(fd_, "tomm", ZVLIB_FORM_TEXT, 1, "ikke vist"), 0);
    ASSERT_EQ(zvlibMatList_insertLogo(fd_), 0);
    DscrPtr page;
    ASSERT_EQ(zvlibMatList_generatePageElementDescr("A4", "side.cel", page.out(), fd_, 0), 0);
    ASSERT_NE(page.get(), nullptr);
    EXPECT_DOUBLE_EQ(*zvlibMatList_getCurrentPageScaleP(), 0.5);

    std::vector<std::string> texts;
    int nodes = 0, cells = 0, nodeLines = 0;
    DRange3d logoRange{};
    for (MSElementDescr *c = page.get()->h.firstElem; c != nullptr; c = c->h.next) {
        int type = mdlElement_getType(&c->el);
        if (type == TEXT_ELM)
            texts.push_back(textOf(&c->el));
        if (type == TEXT_NODE_ELM) {
            nodes++;
            for (MSElementDescr *l = c->h.firstElem; l != nullptr; l = l->h.next)
                nodeLines++;
            TextParamWide params{};
            ASSERT_EQ(mdlTextNode_extract(nullptr, nullptr, &params, &c->el), 0);
            // The node's line spacing is 5000 UOR, half the text height of 10000.
            EXPECT_NEAR(params.lineSpacing, 5000.0, 1e-6) << "half the text's height";
        }
        if (type == CELL_HEADER_ELM) {
            cells++;
            mdlElmdscr_getRange(&logoRange, c);
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Oslo", " ", "Fast"}));
    EXPECT_EQ(nodes, 1);
    EXPECT_EQ(nodeLines, 2);
    ASSERT_EQ(cells, 1) << "the logo in place of its text";
    // Fitted into the text's box: 40 x 10 master units from (10, 50).
    EXPECT_GE(logoRange.low.x, 10000 - 1);
    EXPECT_LE(logoRange.high.x, 50000 + 1);
    EXPECT_GE(logoRange.low.y, 50000 - 1);
    EXPECT_LE(logoRange.high.y, 60000 + 1);

    DscrPtr none;
    // -1 for a cell the library lacks, -2 for a library that cannot be attached; in both cases
    // *dscr stays null.
    EXPECT_EQ(zvlibMatList_generatePageElementDescr("A3", "side.cel", none.out(), fd_, 0), -1);
    EXPECT_EQ(zvlibMatList_generatePageElementDescr("A4", "mangler.cel", none.out(), fd_, 0), -2);
    EXPECT_EQ(none.get(), nullptr);
}

TEST_F(ZvlibPageTemplateTest, TheLogoCanBeAnotherCellOfAnotherLibrary)
{
    makeLibraries();
    setA4();
    // A square mark in a library of its own.
    uint32_t level = dgntest::createLibrary(path("cell/merke.cel"), dgntest::kUorPerMaster, u"Merke");
    DscrPtr mark;
    dgntest::appendTop(mark, dgntest::makeLine({0, 0, 0}, {1000, 1000, 0}, level).get());
    ASSERT_EQ(mdlhost_cellLibraryAddCell(path("cell/merke.cel").c_str(), u"MERKE", u"", mark.get()), 0);
    // The cells that took the place of "%LOGO" on the page, by name.
    auto logos = [&]() {
        std::vector<std::u16string> names;
        DscrPtr page;
        EXPECT_EQ(zvlibMatList_generatePageElementDescr("A4", "side.cel", page.out(), fd_, 0), 0);
        for (MSElementDescr *c = page.get() ? page.get()->h.firstElem : nullptr; c != nullptr; c = c->h.next) {
            char16_t name[64] = u"";
            if (mdlElement_getType(&c->el) == CELL_HEADER_ELM && mdlCell_extractName(name, 64, &c->el) == 0)
                names.push_back(name);
        }
        return names;
    };
    ASSERT_EQ(zvlibMatList_insertLogoExt(fd_, "MERKE", "merke.cel"), 0);
    EXPECT_EQ(logos(), (std::vector<std::u16string>{u"MERKE"}));
    // Kept for the process until changed: the plain logo gives it back.
    EXPECT_EQ(logos(), (std::vector<std::u16string>{u"MERKE"}));
    ASSERT_EQ(zvlibMatList_insertLogo(fd_), 0);
    EXPECT_EQ(logos(), (std::vector<std::u16string>{u"LOGO"}));
    // A cell the library does not have gives no logo, and no stale one.
    ASSERT_EQ(zvlibMatList_insertLogoExt(fd_, "MANGLER", "merke.cel"), 0);
    EXPECT_TRUE(logos().empty());
    // Puts the default logo back, since the choice is kept for the whole process.
    ASSERT_EQ(zvlibMatList_insertLogo(fd_), 0);
}

TEST_F(ZvlibPageTemplateTest, MasterFileTextsOfOneLevelAreFilledInPlace)
{
    uint32_t other = 2;
    ASSERT_EQ(zvlibMatList_insertValue(fd_, "pron", ZVLIB_FORM_TEXT, 0, "Oslo"), 0);
    uint32_t a = mdlElement_add(text("%pron", 0, 0).get());
    uint32_t b = mdlElement_add(text("%pron", 0, 20, other).get());
    // Value 9 is past the 8 indexes, so this text meets BADINDEX and must stay as written.
    uint32_t c = mdlElement_add(text("%09%pron", 0, 40).get());
    ASSERT_TRUE(a && b && c);
    // Fills level 1 of the active model only; b sits on level 2.
    ASSERT_EQ(zvlibMatList_changeTextInMasterFile(fd_, 1, 0), 0);
    MSElement el{};
    ASSERT_EQ(mdlElement_read(&el, mdlModelRef_getActive(), a), 0);
    EXPECT_EQ(textOf(&el), "Oslo");
    ASSERT_EQ(mdlElement_read(&el, mdlModelRef_getActive(), b), 0);
    EXPECT_EQ(textOf(&el), "%pron") << "another level";
    ASSERT_EQ(mdlElement_read(&el, mdlModelRef_getActive(), c), 0);
    EXPECT_EQ(textOf(&el), "%09%pron") << "a bad index leaves the text";
}

TEST_F(ZvlibMatListTest, ExcelModeSendsEachValue)
{
    ASSERT_EQ(zvlibWin32_DdeInitialize("Excel", "system"), 0);
    // The double 12.5 is sent as "12,500000", with a comma as the decimal separator. A '"' inside
    // a text is doubled within the quoted argument. Each placeholder is "%01%" plus the
    // 4-character name.
    struct Case {
        const char *name;
        int type;
        const char *value;
        double number;
        const char *command;
    } cases[] = {
        {"sum_", ZVLIB_FORM_DOUBLE, nullptr, 12.5, "[FORMULA.REPLACE(\"%01%sum_\",\"12,500000\")]"},
        {"revs", ZVLIB_FORM_TEXT, "Rev. \"B\"", 0, "[FORMULA.REPLACE(\"%01%revs\",\"Rev. \"\"B\"\"\")]"},
        {"date", ZVLIB_FORM_TEXT, "12.05.2009", 0, "[FORMULA.REPLACE(\"%01%date\",\"12.05.2009\")]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One index per column, so each case sends exactly one value, and the last command is that
        // value.
        FormData one(4, 1);
        if (c.type == ZVLIB_FORM_DOUBLE)
            zvlibMatList_insertValue(one.fd, c.name, c.type, 0, c.number);
        else
            zvlibMatList_insertValue(one.fd, c.name, c.type, 0, c.value);
        // In export mode no cell is read, so no library is made here; the result is the export's 0
        // and dscr stays null.
        zvlibMatList_setExportToExcel(1);
        MSElementDescr *dscr = nullptr;
        EXPECT_EQ(zvlibMatList_generatePageElementDescr("A4", "side.cel", &dscr, one.fd, 0), 0);
        EXPECT_EQ(dscr, nullptr);
        EXPECT_STREQ(mdlhost_ddeLastCommand(), c.command);
    }
    // Null form data is the export's only failure shown here.
    EXPECT_EQ(matList_exportToExcel(nullptr), ZVLIB_FAILURE);
}

} // namespace
