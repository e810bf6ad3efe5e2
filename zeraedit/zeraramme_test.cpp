// The frame's tables and the preference block: its bytes at their offsets,
// a block read back field for field, and a block from a hostile file.
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "zera.h"

namespace {

lysmoBrukerGrensesnittData *nytt()
{
    // Each call returns the same static record, wiped. A pointer from an earlier call sees that
    // wipe, so d and back in the first test are one object.
    static lysmoBrukerGrensesnittData d;
    std::memset(&d, 0, sizeof d);
    return &d;
}

// Reads 4 bytes in the machine's own order. The expected numbers match the little-endian block on
// a little-endian machine.
int32_t i32(const unsigned char *b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
}
double f64(const unsigned char *b, size_t at)
{
    double v;
    std::memcpy(&v, b + at, 8);
    return v;
}

TEST(Oppsettblokk, FieldsStandAtTheirOffsetsAndComeBack)
{
    lysmoBrukerGrensesnittData *d = nytt();
    d->showDetails = 1;
    d->applyByFence = 1;
    d->editMode = 1;
    d->followFeature = 1;
    d->nullForDisabled = 1;
    d->clipMode = 2;
    d->checkConnected = 0;
    d->checkOnLine = 0;
    d->markUnresolved = 0;
    d->symbolView = 3;
    std::strcpy(d->markerFeature, "9999P");
    d->symbolClass[0] = {1, 1, 0.5};
    d->symbolClass[1] = {0, 5, 1.25};
    d->symbolClass[2] = {1, 3, 0.75};
    d->clipThin = 1;
    d->clipMoveToLevel = 1;
    std::u16string level = u"Klipp\u00e6";
    std::memcpy(d->clipLevel, level.c_str(), (level.size() + 1) * 2);
    d->thinTolerance = 0.25;
    d->symbolsOn = 1;
    d->keepLinks = 0;
    d->rowCount = 7; // not in the block

    unsigned char b[ZERA_UPF_STORRELSE];
    // Filling the block with 0xEE shows that packing writes every byte, including the zero fill.
    std::memset(b, 0xEE, sizeof b);
    zera_packPreferences(b, d);
    // These are the ten int fields at offsets 0 to 36, in the order of the layout.
    const int32_t words[] = {1, 1, 1, 1, 1, 2, 0, 0, 0, 3};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i32(b, 4 * i), words[i]) << "offset " << 4 * i;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(b + 40)), "9999P");
    // After "9999P" and its terminator, the remaining bytes of the 16-byte field must be zero up
    // to byte 55.
    for (int i = 45; i < 56; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(i32(b, 72), 0);
    EXPECT_EQ(i32(b, 76), 5);
    EXPECT_EQ(f64(b, 80), 1.25);
    EXPECT_EQ(i32(b, 88), 1);
    EXPECT_EQ(f64(b, 96), 0.75);
    EXPECT_EQ(i32(b, 104), 1);
    EXPECT_EQ(i32(b, 108), 1);
    // The character U+00E6 is expected as E6 00 and the terminator as 00 00, low byte first.
    const unsigned char klipp[] = {'K', 0, 'l', 0, 'i', 0, 'p', 0, 'p', 0, 0xE6, 0, 0, 0};
    EXPECT_EQ(std::memcmp(b + 112, klipp, sizeof klipp), 0);
    for (size_t i = 112 + sizeof klipp; i < 1136; ++i)
        ASSERT_EQ(b[i], 0) << "zero-filled: " << i;
    EXPECT_EQ(f64(b, 1136), 0.25);

    // This wipes d, which is the same record. symbolsOn and keepLinks are given values other than
    // d's, to show that unpacking leaves fields outside the block alone.
    lysmoBrukerGrensesnittData *back = nytt();
    back->symbolsOn = 0;
    back->keepLinks = 1;
    zera_unpackPreferences(back, b);
    unsigned char again[ZERA_UPF_STORRELSE];
    // Packing again must give identical bytes, so each field is read from the same offset it is
    // written to.
    zera_packPreferences(again, back);
    EXPECT_EQ(std::memcmp(again, b, sizeof b), 0) << "read back byte for byte";
    EXPECT_STREQ(back->markerFeature, "9999P");
    EXPECT_EQ(std::u16string(back->clipLevel), level);
    EXPECT_EQ(back->symbolsOn, 0);
    EXPECT_EQ(back->keepLinks, 1);
}

// A block is a file's bytes: strings without terminators and numbers out
// of their ranges are made safe as they are read.
TEST(Oppsettblokk, AHostileBlockIsMadeSafe)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case writes one int at its offset into a zeroed block and expects the value after the
    // range check. Values in range are kept, and values outside it become 0.
    struct {
        size_t at;
        int32_t value;
        int32_t want;
        int32_t lysmoBrukerGrensesnittData::*field;
    } ints[] = {
        {36, 99, 0, &lysmoBrukerGrensesnittData::symbolView},
        {36, -1, 0, &lysmoBrukerGrensesnittData::symbolView},
        {36, 7, 7, &lysmoBrukerGrensesnittData::symbolView},
        {20, 7, 0, &lysmoBrukerGrensesnittData::clipMode},
        {20, -3, 0, &lysmoBrukerGrensesnittData::clipMode},
        {20, 1, 1, &lysmoBrukerGrensesnittData::clipMode},
        {8, 2, 0, &lysmoBrukerGrensesnittData::editMode},
        {8, 1, 1, &lysmoBrukerGrensesnittData::editMode},
    };
    for (auto &c : ints) {
        unsigned char b[ZERA_UPF_STORRELSE] = {};
        std::memcpy(b + c.at, &c.value, 4);
        lysmoBrukerGrensesnittData *d = nytt();
        zera_unpackPreferences(d, b);
        EXPECT_EQ(d->*c.field, c.want) << "offset " << c.at << " value " << c.value;
    }

    unsigned char b[ZERA_UPF_STORRELSE];
    // With every byte set to 'A', neither string has a terminator, and every int reads as
    // 0x41414141.
    std::memset(b, 'A', sizeof b); // no terminator anywhere
    // The sizes of all three classes become NaN. Class 1's size is then overwritten with -2, and
    // the tolerance is set to zero.
    for (size_t at : {56 + 8, 56 + 24, 56 + 40})
        std::memcpy(b + at, &nan, 8);
    double negative = -2;
    std::memcpy(b + 56 + 24, &negative, 8);
    double zero = 0;
    std::memcpy(b + 1136, &zero, 8);
    lysmoBrukerGrensesnittData *d = nytt();
    zera_unpackPreferences(d, b);
    // The marker name is cut to 15 characters and the clip level to 511, by the terminators
    // unpacking forces.
    EXPECT_EQ(std::strlen(d->markerFeature), 15u);
    size_t n = 0;
    while (n < 512 && d->clipLevel[n] != 0)
        ++n;
    EXPECT_EQ(n, 511u);
    for (const endSymbol &s : d->symbolClass)
        EXPECT_EQ(s.size, 0.5);
    EXPECT_EQ(d->thinTolerance, 0.1);
    // 0x41414141 is outside 0 to 7, so symbolView reads as 0.
    EXPECT_GE(d->symbolView, 0);
    EXPECT_LE(d->symbolView, 7);
    EXPECT_EQ(d->clipMode, 0);

    // What such a record writes stays within its fields.
    unsigned char out[ZERA_UPF_STORRELSE];
    // The record read from the bad block writes terminators at byte 55 and at bytes 1134 and 1135.
    zera_packPreferences(out, d);
    EXPECT_EQ(out[55], 0);
    EXPECT_EQ(out[1134], 0);
    EXPECT_EQ(out[1135], 0);
}

// The tables as registered: 49 numbers, 4 names, 23 hooks, each once.
TEST(Tabeller, NumbersNamesAndHooks)
{
    // The table is walked up to its null function. The end entry must also carry number 0.
    const MdlCommandNumber *t = zera_commandNumbers();
    std::set<uint32_t> numbers;
    int n = 0;
    for (; t[n].cmdFunc != nullptr; ++n)
        numbers.insert(t[n].cmdNumber);
    EXPECT_EQ(n, 49);
    EXPECT_EQ(numbers.size(), 49u);
    EXPECT_EQ(t[n].cmdNumber, 0u);
    for (uint32_t k : {0x010a0000u, 0x01160000u, 0x01010000u, 0x01040100u, 0x010d0000u, 0x010c0720u})
        EXPECT_EQ(numbers.count(k), 1u) << std::hex << k;

    const MdlCommandName *names = zera_commandNames();
    std::set<std::string> got;
    for (int i = 0; names[i].cmdFunc != nullptr; ++i)
        got.insert(names[i].cmdName);
    EXPECT_EQ(got, (std::set<std::string>{"RestartZeraKlipp", "ExitZeraDropFunction", "StartBrattvoll",
                                          "StopBrattvoll"}));

    // Every hook must have a function, and the ids must be distinct and span 101 to 128.
    int count = 0;
    const DialogHookInfo *hooks = zera_dialogHooks(&count);
    std::set<int> ids;
    for (int i = 0; i < count; ++i) {
        ids.insert(hooks[i].hookId);
        EXPECT_NE(hooks[i].hookFunc, nullptr);
    }
    EXPECT_EQ(count, 23);
    EXPECT_EQ(ids.size(), 23u);
    EXPECT_EQ(*ids.begin(), 101);
    EXPECT_EQ(*ids.rbegin(), 128);
}

} // namespace
