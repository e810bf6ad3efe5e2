/*
 * Tests of the library's type-66 application element. They build one in memory and check it byte
 * by byte, probe its size and argument limits, write it to the active design file and read it back
 * through the host, and check that foreign or damaged elements are refused. They also scan the
 * file for one application's elements through a callback, check how failed writes and DWG mode are
 * reported, and pack and unpack typed fields in a buffer. Layouts are checked as little-endian raw
 * bytes, not through the struct, so the expectations pin the stored form. The element tests use
 * the DgnAppTest fixture and its app_; the field tests need no host.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mdlhost.h"
#include "testing/zvlibdgn_testing.h"
#include "zvlib66elem.h"
#include "zvliberror.h"

namespace {

using Elem = std::unique_ptr<MSElement>;

Elem newElem() { return std::make_unique<MSElement>(); }

const uint8_t *bytesOf(const MSElement *el) { return reinterpret_cast<const uint8_t *>(el); }

// Assembles the four bytes at offset at as little-endian, whatever the host's order; the bytes 42
// 00 00 00 give 66.
uint32_t u32(const MSElement *el, int at)
{
    const uint8_t *b = bytesOf(el) + at;
    return b[0] | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

unsigned u16(const MSElement *el, int at) { return bytesOf(el)[at] | unsigned(bytesOf(el)[at + 1]) << 8; }

// Byte i is (i*31+5) mod 256, giving 5, 36, 67 and so on, so shifted or truncated copies show up
// as mismatches.
std::vector<uint8_t> pattern(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 31 + 5);
    return v;
}

class Zvlib66ElemTest : public zvlibtest::DgnAppTest {};

TEST_F(Zvlib66ElemTest, TheElementIsBuiltByteForByte)
{
    Elem el = newElem();
    // Every byte the builder does not write keeps 0xAA, which is how byte 42 proves nothing is
    // written past the element.
    std::memset(el.get(), 0xAA, ZVLIB_66ELEM_BUFFER_SIZE);
    const uint8_t data[3] = {'x', 'y', 'z'};
    ASSERT_EQ(zvlib66Elem_saveData(el.get(), ZVLIB_APPL_PROJECT, 3, data, 3), 0);
    EXPECT_EQ(u32(el.get(), 0), 66u);
    // The element's size in 16-bit words: 42 bytes is 38 header bytes, 3 data bytes and one pad
    // byte.
    EXPECT_EQ(u32(el.get(), 4), 21u);
    EXPECT_EQ(u32(el.get(), 8), 21u);
    EXPECT_EQ(u32(el.get(), 12), 20u);
    for (int i = 16; i < 32; ++i)
        EXPECT_EQ(bytesOf(el.get())[i], 0) << i;
    // Byte 32 holds the value getData checks (the spoiled case writes 158 there), 34 the
    // application and 36 the data length before padding.
    EXPECT_EQ(u16(el.get(), 32), 157u);
    EXPECT_EQ(u16(el.get(), 34), 101u);
    EXPECT_EQ(u16(el.get(), 36), 3u);
    EXPECT_EQ(std::memcmp(bytesOf(el.get()) + 38, data, 3), 0);
    EXPECT_EQ(bytesOf(el.get())[41], 0) << "the padding byte";
    EXPECT_EQ(bytesOf(el.get())[42], 0xAA) << "nothing past the element";
}

TEST_F(Zvlib66ElemTest, DataSizesAtTheLimits)
{
    // One byte over the maximum, so even the largest case has real data to pass.
    std::vector<uint8_t> data = pattern(ZVLIB_66ELEM_MAX_DATA + 1);
    struct Case {
        int bytes, appl, version;
        bool ok;
    } cases[] = {
        {0, 101, 1, true},
        {ZVLIB_66ELEM_MAX_DATA, 110, 3, true},
        {ZVLIB_66ELEM_MAX_DATA + 1, 110, 3, false},
        {-1, 101, 1, false},
        {3, 70000, 1, false},
        {3, 101, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        Elem el = newElem();
        std::memset(el.get(), 0xAA, ZVLIB_66ELEM_BUFFER_SIZE);
        EXPECT_EQ(zvlib66Elem_saveData(el.get(), c.appl, c.version, data.data(), c.bytes) == 0, c.ok);
        if (!c.ok) {
            // A refused call must not write even the first word.
            EXPECT_EQ(u32(el.get(), 0), 0xAAAAAAAAu) << "untouched";
        }
    }
    int pos = -1;
    EXPECT_EQ(zvlib66Elem_saveDataToFile(101, 3, data.data(), ZVLIB_66ELEM_MAX_DATA + 1, &pos), ZVLIB_FAILURE);
    // pos starts at -1, so this shows a failed save sets it to 0.
    EXPECT_EQ(pos, 0);
}

// What the host returns is what was written: header words and data, with
// the unique id the file gave in bytes 16 to 23.
TEST_F(Zvlib66ElemTest, ApplicationDataSurvivesTheFile)
{
    // Zero, odd sizes that need a pad byte, and both ends of the allowed range.
    for (int bytes : {0, 1, 3, 1603, ZVLIB_66ELEM_MAX_DATA - 1, ZVLIB_66ELEM_MAX_DATA}) {
        SCOPED_TRACE(bytes);
        std::vector<uint8_t> data = pattern(size_t(bytes));
        Elem built = newElem();
        ASSERT_EQ(zvlib66Elem_saveData(built.get(), ZVLIB_APPL_PAGE, 3, data.data(), bytes), 0);
        int pos = 0;
        ASSERT_EQ(zvlib66Elem_saveDataToFile(ZVLIB_APPL_PAGE, 3, data.data(), bytes, &pos), 0);
        ASSERT_GT(pos, 0);
        Elem back = newElem();
        ASSERT_EQ(mdlElement_read(back.get(), mdlModelRef_getActive(), uint32_t(pos)), 0);
        // The element's length in bytes: its word count times two.
        const int end = 2 * int(u32(built.get(), 4));
        EXPECT_EQ(std::memcmp(back.get(), built.get(), 16), 0);
        EXPECT_EQ(std::memcmp(bytesOf(back.get()) + 32, bytesOf(built.get()) + 32, size_t(end - 32)), 0);
        EXPECT_EQ(u32(back.get(), 24), 0u);
        EXPECT_EQ(u32(back.get(), 28), 0u);

        int version = 0, length = -1;
        const char *p = nullptr;
        ASSERT_EQ(zvlib66Elem_getData(back.get(), ZVLIB_APPL_PAGE, &version, &p, &length), 0);
        EXPECT_EQ(version, 3);
        // The length includes the pad byte, so 3 bytes read back as 4 and 1603 as 1604.
        EXPECT_EQ(length, (bytes + 1) / 2 * 2) << "the padded data, nothing past the element";
        EXPECT_EQ(p, reinterpret_cast<const char *>(back.get()) + 38);
        EXPECT_LE(p + length, reinterpret_cast<const char *>(back.get()) + end);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), reinterpret_cast<const uint8_t *>(p)));
    }
}

TEST_F(Zvlib66ElemTest, GetDataTakesOnlyItsOwnElements)
{
    const char data[4] = "abc";
    Elem good = newElem();
    // A valid element of application 101, version 2; each case below spoils a copy of it.
    ASSERT_EQ(zvlib66Elem_saveData(good.get(), 101, 2, data, 4), 0);
    Elem line = newElem();
    DPoint3d pts[2] = {{0, 0, 0}, {1, 1, 0}};
    ASSERT_EQ(mdlLine_create(line.get(), nullptr, pts), 0);

    struct Case {
        const char *what;
        std::function<void(MSElement *)> spoil;
        int appl;
    } cases[] = {
        {"another application", [](MSElement *) {}, 110},
        {"another signature", [](MSElement *e) { reinterpret_cast<uint8_t *>(e)[32] = 158; }, 101},
        {"another type", [](MSElement *e) { e->ehdr.type = LINE_ELM; }, 101},
        {"no room for the header", [](MSElement *e) { e->ehdr.attrOffset = e->ehdr.elementSize = 18; }, 101},
        {"attribute offset past the end", [](MSElement *e) { e->ehdr.attrOffset = e->ehdr.elementSize + 1; }, 101},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Elem el = newElem();
        // The whole buffer is copied so that only the spoiled field differs from the valid
        // element.
        std::memcpy(el.get(), good.get(), ZVLIB_66ELEM_BUFFER_SIZE);
        c.spoil(el.get());
        // p starts non-null and version at -1, so the checks show that a refusal clears p but
        // leaves version alone.
        const char *p = data;
        int version = -1;
        EXPECT_EQ(zvlib66Elem_getData(el.get(), c.appl, &version, &p, nullptr), ZVLIB_FAILURE);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(version, -1);
    }
    const char *p = data;
    // Null version and length pointers are accepted, and a plain line element is refused.
    EXPECT_EQ(zvlib66Elem_getData(line.get(), 101, nullptr, &p, nullptr), ZVLIB_FAILURE);
    EXPECT_EQ(p, nullptr);
}

// Collects each callback's arguments in call order, so a test can compare whole sequences.
struct Seen {
    std::vector<int> positions, versions, indexes;
    std::vector<std::string> texts;
    int stopAt = 0; // 1-based call that answers 1; 0: never
};

int remember(void *arg, int version, MSElement *el, int filePos, int index, const char *data, int length)
{
    auto *s = static_cast<Seen *>(arg);
    EXPECT_EQ(mdlElement_getType(el), MICROSTATION_ELM);
    s->positions.push_back(filePos);
    s->versions.push_back(version);
    s->indexes.push_back(index);
    // The data is cut at its first zero within length, dropping the terminator and pad byte.
    s->texts.push_back(std::string(data, strnlen(data, size_t(length))));
    // Answers 1 on the stopAt-th call; with stopAt 0 the count never matches.
    return int(s->positions.size()) == s->stopAt ? 1 : 0;
}

TEST_F(Zvlib66ElemTest, ScanFindsItsApplicationsElementsOnLevel20)
{
    int p1 = 0, p2 = 0, other = 0;
    // Between the two application-101 elements the file also gets an application-110 element, a
    // type-66 element on level 5 and a line.
    ASSERT_EQ(zvlib66Elem_saveDataToFile(101, 3, "en", 3, &p1), 0);
    ASSERT_EQ(zvlib66Elem_saveDataToFile(110, 3, "side", 5, &other), 0);
    // Type 66 on another level is not the library's.
    Elem moved = newElem();
    ASSERT_EQ(zvlib66Elem_saveData(moved.get(), 101, 3, "level5", 7), 0);
    moved->ehdr.level = 5;
    ASSERT_NE(mdlElement_add(moved.get()), 0u);
    Elem line = newElem();
    DPoint3d pts[2] = {{0, 0, 0}, {1, 1, 0}};
    ASSERT_EQ(mdlLine_create(line.get(), nullptr, pts), 0);
    ASSERT_NE(mdlElement_add(line.get()), 0u);
    ASSERT_EQ(zvlib66Elem_saveDataToFile(101, 2, "to", 3, &p2), 0);

    Seen all;
    // Only the two level-20 elements of application 101 are passed on; the level-5 one and the
    // line are skipped.
    EXPECT_EQ(zvlib66Elem_scanDataFromFile(&all, 101, 0, remember), 2);
    EXPECT_EQ(all.positions, (std::vector<int>{p1, p2}));
    EXPECT_EQ(all.versions, (std::vector<int>{3, 2}));
    EXPECT_EQ(all.texts, (std::vector<std::string>{"en", "to"}));
    EXPECT_EQ(all.indexes[0], 0);

    Seen first;
    first.stopAt = 1;
    // The callback answers 1 on its first call, and the scan then reports one element and stops.
    EXPECT_EQ(zvlib66Elem_scanDataFromFileExtended(&first, 101, 0, remember, 1), 1);
    EXPECT_EQ(first.positions, (std::vector<int>{p1}));

    Seen pages;
    // Passing the active model finds the element written there, like passing 0 above.
    EXPECT_EQ(zvlib66Elem_scanDataFromFile(&pages, 110, mdlModelRef_getActive(), remember), 1);
    EXPECT_EQ(pages.texts, (std::vector<std::string>{"side"}));

    mdlhost_closeDesignFile();
    Seen none;
    // With the design file closed, the scan returns a negative number without calling back.
    EXPECT_LT(zvlib66Elem_scanDataFromFile(&none, 101, 0, remember), 0) << "no model to scan";
    EXPECT_TRUE(none.positions.empty());
}

// Records which application was current when the scan called it.
MdlDesc *calledIn = nullptr;
int whoCalls(void *arg, int version, MSElement *el, int, int, const char *data, int)
{
    // Records the current application at the time of the call, before the callback changes it.
    calledIn = mdlSystem_getCurrMdlDesc();
    EXPECT_EQ(version, 3);
    EXPECT_EQ(mdlElement_getType(el), MICROSTATION_ELM);
    EXPECT_STREQ(data, "en");
    // A function that changes the current application must not leave the
    // change behind it when the dispatcher called it.
    mdlhost_setCurrMdlDesc(static_cast<MdlDesc *>(arg));
    return 0;
}

TEST_F(Zvlib66ElemTest, ScanCallsThroughTheDispatcherUnlessDirect)
{
    int pos = 0;
    ASSERT_EQ(zvlib66Elem_saveDataToFile(101, 3, "en", 3, &pos), 0);
    MdlDesc *other = mdlhost_registerApplication("ANDRE", nullptr);
    ASSERT_NE(other, nullptr);
    // Modes 0 and 2 both run the callback in app_'s context and restore app_ afterwards.
    for (int direct : {0, 2}) {
        SCOPED_TRACE(direct);
        calledIn = nullptr;
        EXPECT_EQ(zvlib66Elem_scanDataFromFileExtended(other, 101, 0, whoCalls, direct), 1);
        EXPECT_EQ(calledIn, app_) << "in the context of the application that scans";
        EXPECT_EQ(mdlSystem_getCurrMdlDesc(), app_) << "the dispatcher puts the caller back";
    }
    calledIn = nullptr;
    // Mode 1 calls the function as it is: it still starts in app_, but its change of application
    // stays.
    EXPECT_EQ(zvlib66Elem_scanDataFromFileExtended(other, 101, 0, whoCalls, 1), 1);
    EXPECT_EQ(calledIn, app_);
    EXPECT_EQ(mdlSystem_getCurrMdlDesc(), other) << "called as it is";
    // Put app_ back before other is unregistered, since mode 1 left other current.
    mdlhost_setCurrMdlDesc(app_);
    mdlhost_unregisterApplication(other);
}

TEST_F(Zvlib66ElemTest, AFailedAddIsReportedAndLeavesNothing)
{
    // The first record of a new file writes its layout number first: both fail.
    mdlhost_dgnFailWrites(DGNERR_DISKFULL, 2);
    int pos = -1;
    EXPECT_EQ(zvlib66Elem_saveDataToFile(101, 3, "x", 2, &pos), ZVLIB_66ELEM_NOT_ADDED);
    // A failed add sets pos to 0 as well as returning the distinct code.
    EXPECT_EQ(pos, 0);
    Seen seen;
    // The file is still open, so the scan returns 0, not the negative closed-file result.
    EXPECT_EQ(zvlib66Elem_scanDataFromFile(&seen, 101, 0, remember), 0);
}

TEST_F(Zvlib66ElemTest, DwgModeWarnsThatTheDataIsNotKept)
{
    const std::string warning = mdlhost_messageListEntry(app_, 20005, 28);
    struct Case {
        int workMode;
        const char *keep; // MS_DWGSAVEAPPLICATIONDATA
        bool warns;
    } cases[] = {
        {MDLHOST_WORKMODE_DWG, nullptr, true},
        {MDLHOST_WORKMODE_DWG, "1", false},
        {MDLHOST_WORKMODE_DGN, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.workMode);
        tcbP->workMode = c.workMode;
        mdlSystem_defineCfgVar("MS_DWGSAVEAPPLICATIONDATA", c.keep);
        zvlibError_msgBoxPrintf(1, "before");
        int pos = 0;
        EXPECT_EQ(zvlib66Elem_saveDataToFile(101, 3, "x", 2, &pos), 0);
        EXPECT_GT(pos, 0) << "added either way";
        EXPECT_EQ(std::string(zvlibError_lastBox()->lines[0]) == warning.substr(0, warning.find('\n')), c.warns);
    }
    // Clears the variable so later tests start without it.
    mdlSystem_defineCfgVar("MS_DWGSAVEAPPLICATIONDATA", nullptr);
}

// --- packed fields -----------------------------------------------------------------

TEST(Zvlib66Fields, FieldsArePackedWithoutGapsAndReadBack)
{
    char buffer[64];
    std::memset(buffer, 0x55, sizeof buffer);
    int offset = 0;
    const char c = 'q';
    const int16_t s = -1234;
    const uint8_t raw[3] = {1, 2, 3};
    // Offsets advance by each field's size: double 8, "ab" with terminator 3, char 1, short 2,
    // int32 4 and 3 raw bytes, giving 8, 11, 12, 14, 18 and 21.
    ASSERT_EQ(zvlib66Elem_convertToFileFormat(buffer, &offset, ZVLIB_FIELD_DOUBLE, 1.5), 0);
    EXPECT_EQ(offset, 8);
    ASSERT_EQ(zvlib66Elem_convertToFileFormat(buffer, &offset, ZVLIB_FIELD_TEXT, "ab"), 0);
    EXPECT_EQ(offset, 11);
    ASSERT_EQ(zvlib66Elem_convertToFileFormat(buffer, &offset, ZVLIB_FIELD_CHAR, &c), 0);
    EXPECT_EQ(offset, 12);
    ASSERT_EQ(zvlib66Elem_convertToFileFormat(buffer, &offset, ZVLIB_FIELD_SHORT, &s), 0);
    EXPECT_EQ(offset, 14);
    ASSERT_EQ(zvlib66Elem_convertToFileFormat(buffer, &offset, ZVLIB_FIELD_INT32, -70000), 0);
    EXPECT_EQ(offset, 18);
    ASSERT_EQ(zvlib66Elem_convertToFileFormat(buffer, &offset, ZVLIB_FIELD_BYTES, raw, 3), 0);
    EXPECT_EQ(offset, 21);
    // No gaps: the text's terminator at 10 is followed directly by the char at 11.
    EXPECT_EQ(std::memcmp(buffer + 8, "ab\0q", 4), 0);
    EXPECT_EQ(uint8_t(buffer[21]), 0x55);

    // These type codes are refused in both directions, and the offset stays where it was.
    for (int type : {0, 2, 5, 7, 10}) {
        int at = 3;
        EXPECT_EQ(zvlib66Elem_convertToFileFormat(buffer, &at, type, 1), ZVLIB_FIELD_UNSUPPORTED) << type;
        EXPECT_EQ(at, 3);
        double d = 0;
        EXPECT_EQ(zvlib66Elem_convertFromFileFormat(buffer, &at, type, &d, 0), ZVLIB_FIELD_UNSUPPORTED) << type;
        EXPECT_EQ(at, 3);
    }

    offset = 0;
    double d = 0;
    char text[8], ch = 0;
    int16_t sh = 0;
    int32_t i = 0;
    uint8_t back[3] = {};
    ASSERT_EQ(zvlib66Elem_convertFromFileFormat(buffer, &offset, ZVLIB_FIELD_DOUBLE, &d, 0), 0);
    // The extended reader is given 21 as the data's end, exactly where the written fields stop.
    ASSERT_EQ(zvlib66Elem_convertFromFileFormatExtended(buffer, 21, &offset, ZVLIB_FIELD_TEXT, text, sizeof text), 0);
    ASSERT_EQ(zvlib66Elem_convertFromFileFormat(buffer, &offset, ZVLIB_FIELD_CHAR, &ch, 0), 0);
    ASSERT_EQ(zvlib66Elem_convertFromFileFormat(buffer, &offset, ZVLIB_FIELD_SHORT, &sh, 0), 0);
    ASSERT_EQ(zvlib66Elem_convertFromFileFormat(buffer, &offset, ZVLIB_FIELD_INT32, &i, 0), 0);
    ASSERT_EQ(zvlib66Elem_convertFromFileFormat(buffer, &offset, ZVLIB_FIELD_BYTES, back, 3), 0);
    EXPECT_EQ(offset, 21);
    EXPECT_EQ(d, 1.5);
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(ch, 'q');
    EXPECT_EQ(sh, -1234);
    EXPECT_EQ(i, -70000);
    EXPECT_EQ(std::memcmp(back, raw, 3), 0);
}

// Data read from a design file may be corrupt: every field is bounded by
// the data's end and the destination, and a refused field changes nothing.
TEST(Zvlib66Fields, FieldsThatDoNotFitAreRefused)
{
    std::string forty(40, 'x');
    std::vector<char> data(forty.begin(), forty.end());
    data.push_back('\0');
    auto field = std::make_unique<char[]>(31);
    std::memset(field.get(), 0, 31);
    int offset = 0;
    // The 40 x's and terminator need 41 bytes, but the destination holds 31, so nothing is copied.
    EXPECT_EQ(zvlib66Elem_convertFromFileFormatExtended(data.data(), int(data.size()), &offset, ZVLIB_FIELD_TEXT,
                                                        field.get(), 31),
              ZVLIB_FAILURE);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(field[0], 0);

    struct Case {
        const char *what;
        int dataBytes, offset, type, size;
    } cases[] = {
        {"text without terminator in the data", 40, 0, ZVLIB_FIELD_TEXT, 100},
        {"double past the end", 41, 36, ZVLIB_FIELD_DOUBLE, 0},
        {"int32 past the end", 41, 38, ZVLIB_FIELD_INT32, 0},
        {"short past the end", 41, 40, ZVLIB_FIELD_SHORT, 0},
        {"char at the end", 41, 41, ZVLIB_FIELD_CHAR, 0},
        {"bytes past the end", 41, 30, ZVLIB_FIELD_BYTES, 12},
        {"negative byte count", 41, 0, ZVLIB_FIELD_BYTES, -1},
        {"negative offset", 41, -1, ZVLIB_FIELD_CHAR, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // out is zeroed so that out[0] staying 0 shows nothing was written.
        char out[128] = {};
        int at = c.offset;
        EXPECT_EQ(zvlib66Elem_convertFromFileFormatExtended(data.data(), c.dataBytes, &at, c.type, out, c.size),
                  ZVLIB_FAILURE);
        EXPECT_EQ(at, c.offset);
        EXPECT_EQ(out[0], 0);
    }

    // Writing: the capacity holds.
    char small[10];
    std::memset(small, 0x55, sizeof small);
    int at = 4;
    // From offset 4 a double needs 12 bytes and "abcdef" with terminator 11, both over the
    // capacity of 10.
    EXPECT_EQ(zvlib66Elem_convertToFileFormatExtended(small, 10, &at, ZVLIB_FIELD_DOUBLE, 2.0), ZVLIB_FAILURE);
    EXPECT_EQ(zvlib66Elem_convertToFileFormatExtended(small, 10, &at, ZVLIB_FIELD_TEXT, "abcdef"), ZVLIB_FAILURE);
    EXPECT_EQ(at, 4);
    // "abcde" with its terminator fills bytes 4 to 9 exactly, so at becomes 10 and no char fits
    // after it.
    EXPECT_EQ(zvlib66Elem_convertToFileFormatExtended(small, 10, &at, ZVLIB_FIELD_TEXT, "abcde"), 0);
    EXPECT_EQ(at, 10);
    EXPECT_EQ(zvlib66Elem_convertToFileFormatExtended(small, 10, &at, ZVLIB_FIELD_CHAR, "z"), ZVLIB_FAILURE);
    // Byte 3, before the first field, stays 0x55: writes start at the given offset.
    EXPECT_EQ(uint8_t(small[3]), 0x55);
}

} // namespace
