// The import's composite elements on a real 3D design file: the element
// index, areas with their boundaries and islands, traces, structures,
// symbols and rasters; and whole ZERA files imported through the engine,
// read back through the host and through GDAL's ogrinfo.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kartmotor_tjenester.h"
#include "testing/importskriver_testing.h"
#include "zeratagger.h"

namespace {

using importtest::ImportTest;

// Fixture helpers for reading back what the import wrote; `linje` and `flate` fill the shared
// `Elm` record, write it through `dgnput_elm` and assert a zero result.
class SammensattTest : public ImportTest {
  protected:
    // The direct components of a descriptor.
    static std::vector<const MSElementDescr *> deler(const MSElementDescr *d)
    {
        std::vector<const MSElementDescr *> v;
        // Follows `firstElem` and then `next`, so only the direct children are listed; a complex
        // shape inside a cell counts as one entry, and its own pieces need a second call.
        for (const MSElementDescr *c = d->h.firstElem; c; c = c->h.next)
            v.push_back(c);
        return v;
    }
    static int hull(const MSElement &el)
    {
        int h = -1;
        // The hole flag is the eighth output; the tests expect 0 for an outer boundary and 1 for
        // an island.
        mdlElement_getProperties(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &h, &el);
        return h;
    }
    static DPoint3d start(const MSElementDescr *d)
    {
        DPoint3d a{}, b{};
        // Both end points are extracted, but only the first is kept, which lets tests see whether
        // a piece was reversed.
        mdlElmdscr_extractEndPoints(&a, &b, d, 0);
        return a;
    }
    // A line of serial s from a to b (a .LINJE with two points).
    void linje(int32_t s, DPoint3d a, DPoint3d b, std::vector<DPoint3d> mellom = {})
    {
        // The point list is a, then any `mellom` points, then b, so a closed line is written with
        // a equal to b.
        std::vector<DPoint3d> p{a};
        p.insert(p.end(), mellom.begin(), mellom.end());
        p.push_back(b);
        elm(ZERA_LINJE, s, "1012", p);
        ASSERT_EQ(dgnput_elm(), 0);
    }
    void flate(int32_t s, std::vector<std::pair<int32_t, int16_t>> refs, DPoint3d punkt = {5, 5, 0})
    {
        elm(ZERA_FLATE, s, "1011", {punkt});
        // Each pair is a serial and a group. In these tests group 0 is the outer boundary and
        // groups 1, 2 and so on are separate islands; pieces that share a group form one boundary,
        // and a negative serial reverses that piece.
        Elm.refCount = static_cast<int16_t>(refs.size());
        for (size_t i = 0; i < refs.size(); ++i) {
            Elm.ref[i] = refs[i].first;
            Elm.refGroup[i] = refs[i].second;
        }
        ASSERT_EQ(dgnput_elm(), 0);
    }
};

TEST_F(SammensattTest, TheIndexFindsEveryMemberForwardAndBackward)
{
    std::vector<uint32_t> p;
    // Serial 5 is added at indexes 0, 2 and 4, and serials 6 and 7 once each.
    for (int32_t s : {5, 6, 5, 7, 5}) {
        Elm.serial = s;
        // The position is computed before `push_back`, so the five entries get file positions 100
        // to 104 in turn.
        LeggTilElementIndeks(100 + static_cast<uint32_t>(p.size()), 0);
        p.push_back(100 + static_cast<uint32_t>(p.size()));
    }
    auto alleFunn = [](int32_t ref, int start) {
        std::vector<uint32_t> v;
        uint32_t fp = 0;
        DgnModelRefP m = 0;
        // `start` is a local copy that the search moves on after each hit, so the loop collects
        // hits until the search returns false.
        while (FinnIElementIndeks(ref, &start, &fp, &m))
            v.push_back(fp);
        return v;
    };
    EXPECT_EQ(alleFunn(5, 0), (std::vector<uint32_t>{100, 102, 104}));
    // A negative reference searches backward from the given index, here the last one (4), so the
    // hits come in the order 104, 102, 100.
    EXPECT_EQ(alleFunn(-5, AntallIElementIndeks() - 1), (std::vector<uint32_t>{104, 102, 100}));
    // Serial 6 sits at index 1, before the start at 2, so a forward search finds nothing.
    EXPECT_EQ(alleFunn(6, 2), std::vector<uint32_t>{});
    EXPECT_EQ(alleFunn(8, 0), std::vector<uint32_t>{});
    // `NyElementIndeks` empties the index, so the next test begins with a count of 0.
    NyElementIndeks();
    EXPECT_EQ(AntallIElementIndeks(), 0);
}

// Indexes of thousands of entries, serials rising with runs across the
// index's blocks, and the same with a serial that falls midway: every
// member of every serial found both ways, as a plain list of the entries
// finds them, positions and models of any size and sign included.
TEST_F(SammensattTest, ALargeIndexFindsWhatAPlainListFinds)
{
    for (bool faller : {false, true}) {
        SCOPED_TRACE(faller);
        NyElementIndeks();
        std::vector<ElementIndeksPost> liste;
        int32_t s = 1;
        for (int i = 0; i < 3000; ++i) {
            // The serial stays put when `i % 130` is under 70, giving runs of 70 entries.
            // Otherwise it rises by 1 to 3, so some serials in the range never occur.
            s += (i % 7 == 0 || i % 130 < 70) ? 0 : 1 + i % 3; // runs of one serial, some over 64 long
            // When falling, the serial drops back to 40 after 1800 entries and rises again, so
            // later serials repeat earlier ones in a second, separate stretch.
            if (faller && i == 1800)
                s = 40;
            // File positions cover 0 (every eleventh entry), a value near the top of the signed
            // 32-bit range (i = 97, 194, …), and otherwise 5 + 3i, e.g. 155 for i = 50.
            uint32_t fp = i % 11 == 0 ? 0u : (i % 97 == 0 ? 0x7FFFFFF0u : 5u + uint32_t(i) * 3u);
            // Models are 0, 1 and 2 by thousand, except i = 499, 999, … which get −3, so a
            // negative model pointer is also stored and returned.
            int32_t m = i % 500 == 499 ? -3 : (i / 1000);
            Elm.serial = s;
            LeggTilElementIndeks(fp, DgnModelRefP(intptr_t(m)));
            // `liste` is the reference the index is checked against, entry by entry.
            liste.push_back({s, int32_t(fp), m});
        }
        ASSERT_EQ(AntallIElementIndeks(), 3000);
        // References run from 0 up to two past the last serial, so unused serials and the absent
        // reference 0 are also searched.
        for (int32_t ref = 0; ref <= s + 2; ++ref) {
            for (int retning : {1, -1}) {
                for (int start : {0, 1500, 2999}) {
                    std::vector<int32_t> venter, fikk;
                    // For reference 0 the expected list stays empty.
                    if (ref != 0) {
                        if (retning > 0)
                            for (int i = start; i < 3000; ++i) {
                                if (liste[size_t(i)].serienummer == ref)
                                    venter.push_back(liste[size_t(i)].filposisjon);
                            }
                        else
                            for (int i = start; i >= 0; --i) {
                                if (liste[size_t(i)].serienummer == ref)
                                    venter.push_back(liste[size_t(i)].filposisjon);
                            }
                    }
                    int pos = start;
                    uint32_t fp = 0;
                    DgnModelRefP m = 0;
                    // The sentinel lies just outside the index in the search direction, so the
                    // first hit always passes the order check.
                    int forrige = retning > 0 ? -1 : 3000;
                    while (FinnIElementIndeks(ref * retning, &pos, &fp, &m)) {
                        fikk.push_back(int32_t(fp));
                        // After a hit, `pos` stands one step past it in the search direction, so
                        // the hit's index is `pos - retning`.
                        int funnet = pos - retning;
                        ASSERT_EQ(int32_t(m), liste[size_t(funnet)].modell);
                        // Hits must move strictly in the search direction, so no entry is reported
                        // twice or out of order.
                        ASSERT_TRUE(retning > 0 ? funnet > forrige : funnet < forrige);
                        forrige = funnet;
                    }
                    ASSERT_EQ(fikk, venter) << "reference " << ref * retning << " from " << start;
                }
            }
        }
    }
    NyElementIndeks();
}

TEST_F(SammensattTest, AnAreaTakesTheLinesPiecesInOrderOrReversed)
{
    for (int retning : {1, -1}) {
        SCOPED_TRACE(retning);
        // Each direction starts from a new 3D design file and an empty index, so the element
        // counts below hold for both passes.
        mdlhost_closeDesignFile();
        make3d();
        NyElementIndeks();
        // A closed line in three pieces (node codes at points 1 and 2).
        elm(ZERA_LINJE, 1, "1012", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
        // Node codes at points 1 and 2 split the ring into three pieces: (0,0)→(10,0),
        // (10,0)→(10,10) and (10,10)→(0,10)→(0,0).
        Elm.kp[1] = Elm.kp[2] = 1;
        ASSERT_EQ(dgnput_elm(), 0);
        flate(2, {{retning, 0}});
        auto el = alle();
        // The three pieces come first, then the area's point as a shared cell, then the area's
        // cell.
        ASSERT_EQ(el.size(), 5u); // three pieces, the area point, the area
        EXPECT_EQ(mdlElement_getType(&el[3].el()), SHARED_CELL_ELM);
        const MSElementDescr *celle = el[4].d.get();
        ASSERT_EQ(mdlElement_getType(&celle->el), CELL_HEADER_ELM);
        // The area point and the area's cell carry the same nonzero group, which ties the two
        // together.
        EXPECT_EQ(gruppe(el[3].el()), gruppe(celle->el));
        EXPECT_NE(gruppe(celle->el), 0u);
        auto d = deler(celle);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(mdlElement_getType(&d[0]->el), CMPLX_SHAPE_ELM);
        EXPECT_TRUE(mdlElement_isFilled(&d[0]->el, nullptr));
        EXPECT_EQ(nivaanavn(d[0]->el), "1011");
        auto stykker = deler(d[0]);
        ASSERT_EQ(stykker.size(), 3u);
        // The pieces' starts, forward and reversed.
        double venter[2][3][2] = {{{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 10}, {10, 0}}};
        for (int k = 0; k < 3; ++k) {
            DPoint3d a = start(stykker[static_cast<size_t>(k)]);
            EXPECT_NEAR(a.x, venter[retning < 0][k][0], 1e-9) << k;
            EXPECT_NEAR(a.y, venter[retning < 0][k][1], 1e-9) << k;
            const uint16_t *l = nullptr;
            int ord = 0;
            // A linkage found by `mdlLinkage_findByID` with these arguments has to be present on
            // every piece of the boundary.
            EXPECT_NE(mdlLinkage_findByID(&l, &ord, &stykker[static_cast<size_t>(k)]->el, 0, 0), 0);
        }
    }
}

TEST_F(SammensattTest, AnAreaWithASkippedBoundaryLeavesNothing)
{
    data_.hoppOverLinjerUtenHoyde = 1;
    linje(1, {0, 0, 5}, {10, 0, 5}, {{10, 10, 5}, {0, 10, 5}});
    elm(ZERA_LINJE, 2, "1012", {{0, 0, 0}, {0, 1, 0}}); // no height: skipped
    ASSERT_EQ(dgnput_elm(), 0);
    // `Bmw` is cleared before the area is written, so the expectation at the end concerns only
    // what the area leaves.
    memset(&Bmw, 0, sizeof Bmw);
    flate(3, {{1, 0}, {2, 0}});
    // One boundary piece of the area is missing, so neither the area's point nor its cell is
    // written.
    EXPECT_EQ(alle().size(), 1u); // only line 1: no area, no orphan point
    EXPECT_EQ(ukjente(), std::vector<std::string>{"MSTEMTAB 38"});
}

TEST_F(SammensattTest, IslandsAreHolesAndOnlyTheOuterBoundaryIsFilled)
{
    // The outer boundary is one closed line, because its first and last points are both (0,0).
    linje(1, {0, 0, 0}, {0, 0, 0}, {{100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    linje(2, {10, 10, 0}, {20, 10, 0});
    linje(3, {20, 10, 0}, {10, 10, 0}, {{15, 20, 0}});
    linje(4, {50, 50, 0}, {50, 50, 0}, {{60, 50, 0}, {60, 60, 0}});
    flate(5, {{1, 0}, {2, 1}, {3, 1}, {4, 2}});
    auto el = alle();
    // Four lines, the area point and the area cell make six elements.
    ASSERT_EQ(el.size(), 6u);
    auto d = deler(el[5].d.get());
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(hull(d[0]->el), 0);
    EXPECT_TRUE(mdlElement_isFilled(&d[0]->el, nullptr));
    for (int i : {1, 2}) {
        EXPECT_EQ(mdlElement_getType(&d[static_cast<size_t>(i)]->el), CMPLX_SHAPE_ELM);
        EXPECT_EQ(hull(d[static_cast<size_t>(i)]->el), 1);
        EXPECT_FALSE(mdlElement_isFilled(&d[static_cast<size_t>(i)]->el, nullptr));
    }
    // The first island keeps its two pieces, and the second keeps its one.
    EXPECT_EQ(deler(d[1]).size(), 2u);
    EXPECT_EQ(deler(d[2]).size(), 1u);
}

TEST_F(SammensattTest, AnAreaWithoutAnyComponentIsRegistered)
{
    // No reference resolves, so nothing is written and the import reports one message instead.
    flate(1, {{77, 0}}); // 77 was never written: passed over
    EXPECT_TRUE(alle().empty());
    EXPECT_EQ(meldinger(), std::vector<std::string>{"ZERA2DGN 30"});
}

TEST_F(SammensattTest, BoundariesMoveToTheAreasHeightAlsoInTheFile)
{
    // With this setting, boundaries take the area's height; the line's heights 3, 4 and 5 should
    // all become 25.
    data_.grenserPaaHoyde = 1;
    linje(1, {0, 0, 3}, {0, 0, 3}, {{10, 0, 4}, {10, 10, 5}});
    elm(ZERA_FLATE, 3, "1011", {{5, 5, 25}});
    Elm.hasHoyde = 1;
    Elm.refCount = 1;
    Elm.ref[0] = 1;
    ASSERT_EQ(dgnput_elm(), 0);
    auto el = alle();
    ASSERT_EQ(el.size(), 3u); // the line, the area point and the area
    auto pts = [](const MSElement &e) {
        std::vector<DPoint3d> p(16);
        int n = 0;
        EXPECT_EQ(mdlLinear_extract(p.data(), &n, &e, 0), 0);
        p.resize(static_cast<size_t>(n));
        return p;
    };
    // The change reaches the stand-alone line in the design file, not just the copy in the area.
    for (const DPoint3d &p : pts(el[0].el()))
        EXPECT_NEAR(p.z, 25.0, 1e-9); // the line itself, rewritten
    // Walks the cell to its complex shape, then to that shape's first piece.
    const MSElementDescr *grense = deler(deler(el[2].d.get())[0])[0];
    for (const DPoint3d &p : pts(grense->el))
        EXPECT_NEAR(p.z, 25.0, 1e-9);
}

TEST_F(SammensattTest, AnAreaCanReferToAnotherAreasCell)
{
    linje(1, {0, 0, 0}, {0, 0, 0}, {{100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    linje(2, {10, 10, 0}, {10, 10, 0}, {{20, 10, 0}, {20, 20, 0}});
    flate(3, {{1, 0}, {2, 1}});
    // Area 4 takes area 3 as its island: the outer boundary without holes.
    linje(5, {-10, -10, 0}, {-10, -10, 0}, {{200, -10, 0}, {200, 200, 0}, {-10, 200, 0}});
    // Referring to area 3 in group 1 makes that area an island of area 4.
    flate(4, {{5, 0}, {3, 1}});
    auto el = alle();
    ASSERT_EQ(el.size(), 7u);
    auto d = deler(el[6].d.get());
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(hull(d[0]->el), 0);
    EXPECT_EQ(mdlElement_getType(&d[1]->el), CMPLX_SHAPE_ELM);
    EXPECT_EQ(hull(d[1]->el), 1);
    // Only area 3's group-0 boundary is taken; its own island is not carried into area 4.
    EXPECT_EQ(deler(d[1]).size(), 1u); // area 3's outer boundary alone
}

TEST_F(SammensattTest, TracesAndStructures)
{
    linje(1, {0, 0, 0}, {10, 0, 0});
    linje(2, {20, 0, 0}, {10, 0, 0});
    elm(ZERA_TRASE, 3, "1012", {});
    Elm.refCount = 2;
    Elm.ref[0] = 1;
    Elm.ref[1] = -2;
    ASSERT_EQ(dgnput_elm(), 0);
    // The structure references the same two lines, but the count below shows it adds no element of
    // its own.
    elm(ZERA_STRUKTUR, 4, "1012", {});
    Elm.refCount = 2;
    Elm.ref[0] = 1;
    Elm.ref[1] = 2;
    ASSERT_EQ(dgnput_elm(), 0);
    auto el = alle();
    // The two lines plus the trace's complex string make three elements.
    ASSERT_EQ(el.size(), 3u);
    ASSERT_EQ(mdlElement_getType(&el[2].el()), CMPLX_STRING_ELM);
    auto d = deler(el[2].d.get());
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(start(d[1]).x, 10.0, 1e-9); // the second piece turned round
    // The structure shows up only as a shared nonzero group on its lines, while the trace itself
    // has group 0.
    EXPECT_NE(gruppe(el[0].el()), 0u);
    EXPECT_EQ(gruppe(el[0].el()), gruppe(el[1].el()));
    EXPECT_EQ(gruppe(el[2].el()), 0u);
}

TEST_F(SammensattTest, ASymbolIsAPointLineAndATextInTheSymbolFont)
{
    // The global symbol table maps names to numbers; it is reset after the write so later tests do
    // not see it.
    Symboltab.count = 2;
    snprintf(Symboltab.number[0], sizeof Symboltab.number[0], "65");
    snprintf(Symboltab.name[0], sizeof Symboltab.name[0], "A");
    snprintf(Symboltab.number[1], sizeof Symboltab.number[1], "66");
    snprintf(Symboltab.name[1], sizeof Symboltab.name[1], "B");
    elm(ZERA_SYMBOL, 1, "1010", {{1, 2, 0}, {3, 4, 0}});
    Elm.dim[0] = 20;
    Elm.dim[1] = 20;
    Elm.symbolCount = 3;
    snprintf(Elm.symbol[0], sizeof Elm.symbol[0], "..a");
    snprintf(Elm.symbol[1], sizeof Elm.symbol[1], "..B");
    // Of the three symbols, only the two with table entries reach the text, the lower-case "a"
    // included, giving "AB".
    snprintf(Elm.symbol[2], sizeof Elm.symbol[2], "..C"); // not in the table
    ASSERT_EQ(dgnput_elm(), 0);
    Symboltab.count = 0;
    auto el = alle();
    ASSERT_EQ(el.size(), 2u);
    // The two points become a line, and the symbols become a text that shares the line's group.
    EXPECT_EQ(mdlElement_getType(&el[0].el()), LINE_ELM);
    char tekst[16] = {};
    DPoint3d origo{};
    TextParamWide p{};
    ASSERT_EQ(mdlText_extract(tekst, sizeof tekst, &origo, nullptr, &p, nullptr, &el[1].el()), 0);
    EXPECT_STREQ(tekst, "AB");
    EXPECT_EQ(p.font, 150); // the host's "Grafisk Utforming TTF"
    // The text is placed at the second point, whose x is 3.
    EXPECT_NEAR(origo.x, 3, 1e-9);
    EXPECT_NE(gruppe(el[0].el()), 0u);
    EXPECT_EQ(gruppe(el[0].el()), gruppe(el[1].el()));
}

TEST_F(SammensattTest, ARasterIsAttachedWithItsGeoReference)
{
    std::vector<unsigned char> b{'B', 'M'};
    // Only the 54 header bytes are written; width and height are set below.
    b.resize(54, 0);
    b[10] = 54;
    b[14] = 40;
    b[18] = 4;  // width
    b[22] = 2;  // height
    b[26] = 1;
    b[28] = 24;
    std::ofstream(path("bilde.bmp"), std::ios::binary).write(reinterpret_cast<const char *>(b.data()), 54);
    elm(ZERA_RASTER, 1, "", {{6600000, 500000, 0}, {6600100, 500200, 0}});
    Elm.font = -2;
    // The name has no directory, so it is looked up beside the ZERA file.
    snprintf(Elm.text, sizeof Elm.text, "bilde.bmp"); // beside the ZERA file
    ASSERT_EQ(dgnput_elm(), 0);
    DgnRasterRef r = mdlRaster_getNext(0, 0);
    ASSERT_NE(r, 0);
    DgnRasterFileInfo info{};
    ASSERT_EQ(mdlRaster_fileInfoGet(&info, r), 0);
    EXPECT_EQ(info.width, 4);
    DPoint3d origo{};
    double ex = 0, ey = 0;
    ASSERT_EQ(mdlRaster_geoReferenceInfoGet(&origo, &ex, &ey, r), 0);
    // Coordinates are scaled by 1000: the first point gives the origin, and the corner difference
    // 6600100 − 6600000 = 100 gives an x extent of 100000 (200000 for y).
    EXPECT_NEAR(origo.x, 6600000.0 * 1000, 1e-3);
    EXPECT_NEAR(origo.y, 500000.0 * 1000, 1e-3);
    EXPECT_NEAR(ex, 100.0 * 1000, 1e-6);
    EXPECT_NEAR(ey, 200.0 * 1000, 1e-6);
    // A file that is not there, or no regular file (a FIFO would block the
    // import, a device never end it), is registered and not attached.
    ASSERT_EQ(mkfifo(path("ror.bmp").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(path("mappe.bmp").c_str(), 0700), 0);
    // `SIGALRM`'s default action ends the process, so a blocked open cannot hang the test run.
    alarm(60); // an open that blocks ends the test instead of hanging it
    for (const char *navn : {"mangler.bmp", "ror.bmp", "mappe.bmp", "/dev/zero"}) {
        // Messages are cleared per name, so each case must produce exactly one message of its own.
        memset(&Bmw, 0, sizeof Bmw);
        snprintf(Elm.text, sizeof Elm.text, "%s", navn);
        ASSERT_EQ(dgnput_elm(), 0) << navn;
        EXPECT_EQ(meldinger(), std::vector<std::string>{"ZERA2DGN 33"}) << navn;
        // Nothing is attached after the first raster, so none of the four bad names added one.
        EXPECT_EQ(mdlRaster_getNext(0, r), 0) << navn;
    }
    alarm(0);
}

// ---- whole files through the engine -------------------------------------------------

class ImportFilTest : public SammensattTest {
  protected:
    // Writes the text as a ZERA file, reads its head to set the coordinate system, and empties the
    // index. It then runs the whole import with `dgnput_elm` per element and `c_txt` for messages,
    // and returns the import's result.
    int importer(const std::string &tekst)
    {
        std::string zera = path("test.zer");
        std::ofstream(zera, std::ios::binary) << tekst;
        SheadStruct hode{};
        int32_t storrelse = 0;
        EXPECT_EQ(zerget_headinfo(zera.c_str(), &hode, &storrelse, reinterpret_cast<MdlFunctionP>(c_txt)), 0);
        EXPECT_EQ(SettKoordinatsystem(hode.koordsys), 0);
        NyElementIndeks();
        return perf_zera2dgn(zera.c_str(), temaFil_.c_str(), path("test.log").c_str(), "", 0,
                             reinterpret_cast<MdlFunctionP>(dgnput_elm), nullptr,
                             reinterpret_cast<MdlFunctionP>(c_txt), nullptr);
    }
    static std::string hode(int nivaa)
    {
        // The string is split after `\xC5` because a hex escape would otherwise swallow the
        // following letters "DE". ENHET 0.01 scales file coordinates, so 660010000 becomes
        // 6600100.0.
        return ".HODE\n..TEGNSETT ISO8859-1\n..TRANSPAR\n...KOORDSYS 22\n...ORIGO-N\xD8 0 0\n...ENHET 0.01\n"
               "..OMR\xC5" "DE\n...MIN-N\xD8 6600000 500000\n...MAX-N\xD8 6601000 501000\n..ZERA-VERSJON 4.0\n"
               "..ZERA-NIV\xC5 " +
               std::to_string(nivaa) + "\n";
    }
    // Runs GDAL's `ogrinfo` with the given arguments on the design file the test wrote.
    std::string ogrinfo(const std::string &args) { return dgntest::ogrinfo(args, dgnPath()); }
};

TEST_F(ImportFilTest, PointsCurvesAndTextsAtLevel3)
{
    // Point 4 uses theme 9999; it does not appear among the three elements and is reported in the
    // log instead.
    std::string zera = hode(3) + ".PUNKT 1:\n..PTEMA 2101\n..N\xD8H\n660010000 50010000 1234\n"
                                 ".KURVE 2:\n..LTEMA 3001\n..N\xD8H\n660000000 50000000 1000\n"
                                 "660001000 50001000 1000\n660002000 50000500 1000\n"
                                 ".TEKST 3:\n..TTEMA 1010\n..STRENG \"\xC5s\"\n..N\xD8\n660002000 50002000\n"
                                 ".PUNKT 4:\n..PTEMA 9999\n..N\xD8H\n660003000 50003000 0\n.SLUTT\n";
    ASSERT_EQ(importer(zera), 0);
    auto el = alle();
    // Point 1, the curve and the text make three elements.
    ASSERT_EQ(el.size(), 3u);

    // The point: a shared cell KRYSS by level, scale 1 x 1 x 1000 x 0.0001.
    const MSElement &p = el[0].el();
    ASSERT_EQ(mdlElement_getType(&p), SHARED_CELL_ELM);
    EXPECT_EQ(nivaanavn(p), "2101");
    char16_t def[16] = {};
    DPoint3d origo{}, skala{};
    ASSERT_EQ(mdlSharedCell_extract(&origo, def, 16, &skala, nullptr, &p), 0);
    EXPECT_EQ(std::u16string(def), u"KRYSS");
    EXPECT_NEAR(origo.x, 500100.0, 1e-6);
    EXPECT_NEAR(origo.y, 6600100.0, 1e-6);
    // The height 1234 at unit 0.01 gives 12.34.
    EXPECT_NEAR(origo.z, 12.34, 1e-6);
    EXPECT_NEAR(skala.x, 0.1, 1e-12);
    EXPECT_NEAR(skala.y, 0.1, 1e-12);
    EXPECT_NEAR(skala.z, 1.0, 1e-12);
    uint32_t c = 0, nivaa = 0;
    mdlElement_getSymbology(&c, nullptr, nullptr, &p);
    // The point's color is by level, so the actual color is read from its level.
    EXPECT_EQ(c, COLOR_BYLEVEL);
    mdlElement_getProperties(&nivaa, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &p);
    mdlLevel_getElementColor(&c, 0, nivaa);
    EXPECT_EQ(c, 3u);
    char16_t beskr[32] = {};
    mdlLevel_getDescription(beskr, 32, 0, nivaa);
    EXPECT_EQ(std::u16string(beskr), u"Fastmerke");

    // The curve through its three points at 10 m.
    ASSERT_EQ(mdlElement_getType(&el[1].el()), CURVE_ELM);
    EXPECT_EQ(nivaanavn(el[1].el()), "3001");
    std::vector<DPoint3d> pts(16);
    int n = 0;
    ASSERT_EQ(mdlLinear_extract(pts.data(), &n, &el[1].el(), 0), 0);
    // Three input points give seven stored points, with the second input point in the middle at
    // index 3: x 50001000 × 0.01 = 500010 and z 1000 × 0.01 = 10.
    ASSERT_EQ(n, 7);
    EXPECT_NEAR(pts[3].x, 500010.0, 1e-6);
    EXPECT_NEAR(pts[3].z, 10.0, 1e-6);

    // The text: its letters as they were, 5.0 high, 4.0 wide, font 105.
    char tekst[16] = {};
    TextParamWide tp{};
    ASSERT_EQ(mdlText_extract(tekst, sizeof tekst, &origo, nullptr, &tp, nullptr, &el[2].el()), 0);
    EXPECT_STREQ(tekst, "\xC5s");
    EXPECT_NEAR(tp.size.height, 5.0, 1e-9);
    EXPECT_NEAR(tp.size.width, 4.0, 1e-9);
    EXPECT_EQ(tp.font, 105);
    EXPECT_EQ(tp.justification, 2);
    // The origin follows the same scaling: 50002000 × 0.01 = 500020.
    EXPECT_NEAR(origo.x, 500020.0, 1e-6);
    EXPECT_NEAR(origo.y, 6600020.0, 1e-6);

    // A GIS user sees the layer in EUREF89 UTM zone 32, in metres.
    EXPECT_EQ(mdlhost_dgnGetEpsg(0), 25832);
    std::string info = ogrinfo("-ro -al -so");
    EXPECT_NE(info.find("Feature Count: 3"), std::string::npos) << info;
    EXPECT_NE(info.find("25832"), std::string::npos) << info;
    std::string logg = les(path("test.log"));
    // The log gets a tab-separated line for the theme that was not imported.
    EXPECT_NE(logg.find("\t\t9999\tRUT\tP\t9999\t1\t0\t0\t0\t0\t0\tKRYSS\t1\t1\t0\t!\n"), std::string::npos) << logg;
    // Feature 1 is the point, so its output must carry its coordinates.
    std::string punkter = ogrinfo("-ro -q -where \"fid=1\"");
    EXPECT_NE(punkter.find("500100"), std::string::npos) << punkter;
    EXPECT_NE(punkter.find("6600100"), std::string::npos) << punkter;
}

TEST_F(ImportFilTest, AreasOfLevel4WithAnIsland)
{
    std::string zera = hode(4) + ".LINJE 1:\n..LTEMA 1012\n..N\xD8\n660000000 50000000\n660000000 50001000\n"
                                 "660001000 50001000\n660001000 50000000\n660000000 50000000\n"
                                 ".LINJE 2:\n..LTEMA 1012\n..N\xD8\n660000200 50000200\n660000200 50000400\n"
                                 "660000400 50000400\n660000400 50000200\n660000200 50000200\n"
                                 ".FLATE 3:\n..FTEMA 1011\n..REF :1 (:2)\n..N\xD8\n660000500 50000100\n.SLUTT\n";
    ASSERT_EQ(importer(zera), 0);
    auto el = alle();
    // Two lines, the area point and the area cell.
    ASSERT_EQ(el.size(), 4u);
    EXPECT_EQ(nivaanavn(el[0].el()), "1012");
    EXPECT_EQ(nivaanavn(el[1].el()), "1012");
    const MSElement &punkt = el[2].el();
    ASSERT_EQ(mdlElement_getType(&punkt), SHARED_CELL_ELM);
    EXPECT_EQ(nivaanavn(punkt), "1011");
    const MSElementDescr *celle = el[3].d.get();
    ASSERT_EQ(mdlElement_getType(&celle->el), CELL_HEADER_ELM);
    EXPECT_EQ(nivaanavn(celle->el), "1011");
    // The cell and its point share a group, which links the area to its point.
    EXPECT_EQ(gruppe(celle->el), gruppe(punkt));
    char16_t navn[16] = {};
    mdlCell_extractName(navn, 16, &celle->el);
    EXPECT_EQ(std::u16string(navn), u"KRYSS");
    auto d = deler(celle);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_TRUE(mdlElement_isFilled(&d[0]->el, nullptr));
    EXPECT_EQ(hull(d[0]->el), 0);
    EXPECT_EQ(hull(d[1]->el), 1);
    EXPECT_EQ(nivaanavn(d[0]->el), "1011");
    for (const MSElementDescr *del : d)
        for (const MSElementDescr *c : deler(del)) {
            const uint16_t *l = nullptr;
            int ord = 0;
            // Every boundary piece inside the area carries a linkage that `mdlLinkage_findByID`
            // finds with these arguments.
            EXPECT_NE(mdlLinkage_findByID(&l, &ord, &c->el, -1, 0), 0);
        }
}

TEST_F(ImportFilTest, AttributesBecomeTagsAndTheIndexFollowsTheElement)
{
    // Turns on storing attributes as tags; a failed assert inside the helper also stops this test.
    ASSERT_NO_FATAL_FAILURE(lagreSomTagger());
    std::string zera = hode(3) + ".LINJE 1:\n..LTEMA 1012\n..DATO 20090601\n..KVALITET 82 100\n..EIER kommune\n"
                                 "..N\xD8\n660000000 50000000\n660000100 50000100\n.SLUTT\n";
    ASSERT_EQ(importer(zera), 0);
    FrigjorTagsetTabell();

    int pos = 0;
    uint32_t filpos = 0;
    DgnModelRefP modell = 0;
    // Serial 1 is found at index 0, and the hit gives the file position and model needed to read
    // the element back.
    ASSERT_EQ(FinnIElementIndeks(1, &pos, &filpos, &modell), 1);
    MSElement el{};
    ASSERT_EQ(mdlElement_read(&el, modell, filpos), 0);
    ASSERT_EQ(mdlElement_getType(&el), LINE_STRING_ELM);
    dgntest::DscrPtr tags;
    int antall = 0;
    ASSERT_EQ(mdlTag_getElementTags(tags.out(), &antall, &el, 0), 0);
    std::map<std::u16string, std::string> verdier;
    for (const MSElementDescr *t = tags.get(); t; t = t->h.next) {
        char16_t sett[40], navn[40];
        DgnTagValue v{};
        ASSERT_EQ(mdlTag_extract(sett, navn, &v, nullptr, nullptr, nullptr, &t->el), 0);
        // Each tag value becomes a string according to its type, so text, integer and real values
        // can be compared alike.
        std::string tekst = v.type == TAGTYPE_TEXT   ? std::string(v.stringValue)
                            : v.type == TAGTYPE_LONG ? std::to_string(v.longValue)
                                                     : std::to_string(v.doubleValue);
        verdier[navn] = tekst;
    }
    EXPECT_EQ(verdier[u"DATO"], "20090601");
    // The two numbers of KVALITET land in separate tags, KV1 and KV2.
    EXPECT_EQ(verdier[u"KV1"], "82");
    EXPECT_EQ(verdier[u"KV2"], "100");
    // The attribute with no tag of its own is kept whole, with its dots, in REST.
    EXPECT_EQ(verdier[u"REST"], "..EIER kommune");
}

} // namespace
