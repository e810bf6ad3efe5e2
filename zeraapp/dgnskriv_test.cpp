// The import's element writer on a real 3D design file: line and curve
// pieces, the ZERA id linkage and the label record, multiple themes and the
// index, the fence, file errors, levels, symbology and texts; the
// EPSG codes of the coordinate system numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dgnskriv_int.h"
#include "gittepunkter.h"
#include "testing/importskriver_testing.h"
#include "zvliberror.h"
#include "zvlibtext.h"

namespace {

using importtest::ImportTest;
using importtest::lesFil;

// Adds nothing to ImportTest, so each test below depends only on that fixture's setup and helpers.
class SkriverTest : public ImportTest {};

// The buffer is sized to MAX_VERTICES so the extract has room for the largest linear element; it
// is then cut to the count the extract reports in n.
std::vector<DPoint3d> punktene(const MSElement &el)
{
    std::vector<DPoint3d> p(MAX_VERTICES);
    int n = 0;
    EXPECT_EQ(mdlLinear_extract(p.data(), &n, &el, 0), 0);
    p.resize(static_cast<size_t>(n));
    return p;
}

TEST_F(SkriverTest, LinesAndCurvesAreWrittenInPiecesThatShareTheirEnds)
{
    // Pieces share their end points, so the given points of all pieces add up to the element's
    // points plus one per extra piece. For "linje 12000": 5000 + 5000 + 2002 = 12002 = 12000 + 2.
    // For "kurve 5000": 4996 + 5 = 5001. A two-point curve becomes a type 4 line. A node at point
    // 10 of 20 splits it into points 0..10 (11) and 10..19 (10).
    struct Tilfelle {
        const char *navn;
        int type, punkter, knutepunkt;
        std::vector<std::pair<int, int>> stykker; // element type, given points
    } tilfeller[] = {
        {"linje 12000", ZERA_LINJE, 12000, -1, {{4, 5000}, {4, 5000}, {4, 2002}}},
        {"kurve 5000", ZERA_KURVE, 5000, -1, {{11, 4996}, {11, 5}}},
        {"kurve 4997", ZERA_KURVE, 4997, -1, {{11, 4995}, {11, 3}}},
        {"linje 20, node at 10", ZERA_LINJE, 20, 10, {{4, 11}, {4, 10}}},
        {"kurve 2", ZERA_KURVE, 2, -1, {{4, 2}}},
        {"linje 5001", ZERA_LINJE, 5001, -1, {{4, 5000}, {4, 2}}},
    };
    for (const Tilfelle &t : tilfeller) {
        SCOPED_TRACE(t.navn);
        // Each case starts on a new design file and a new index, so alle() and the index count
        // hold only this case's pieces.
        mdlhost_closeDesignFile();
        make3d();
        NyElementIndeks();
        elm(t.type, 1, "3001", rett(t.punkter));
        // Marks point t.knutepunkt as a node, where the writer splits the element even though it
        // is short enough for one piece.
        if (t.knutepunkt >= 0)
            Elm.kp[t.knutepunkt] = 1;
        ASSERT_EQ(dgnput_elm(), 0);
        auto el = alle();
        ASSERT_EQ(el.size(), t.stykker.size());
        int forste = 0;
        for (size_t k = 0; k < el.size(); ++k) {
            EXPECT_EQ(mdlElement_getType(&el[k].el()), t.stykker[k].first);
            auto p = punktene(el[k].el());
            // Type 11 in the table is CURVE_ELM; any other type there is a line whose points are
            // all given points.
            bool kurve = t.stykker[k].first == CURVE_ELM;
            // A curve stores two control points at each end.
            ASSERT_EQ(static_cast<int>(p.size()), t.stykker[k].second + (kurve ? 4 : 0));
            // A curve's first given point comes after its two leading control points.
            const DPoint3d &a = p[kurve ? 2 : 0];
            EXPECT_NEAR(a.x, Elm.E[forste], 1e-9);
            EXPECT_NEAR(a.y, Elm.N[forste], 1e-9);
            // For "linje 12000", forste goes 0, 4999, 9998; the last piece runs from 9998 to
            // 11999, which is 2002 points.
            forste += t.stykker[k].second - 1; // the next piece starts at this one's end
        }
        // The index gets one entry per written piece.
        EXPECT_EQ(AntallIElementIndeks(), static_cast<int>(el.size()));
    }
}

TEST_F(SkriverTest, TheZeraIdLinkageAndTheLabelRecord)
{
    // The label file is opened for writing here and closed before it is read back. Each element
    // that gets a linkage adds one lbl record to it.
    data_.lagEtikettfil = 1;
    std::string drv = path("test.drv");
    data_.etikettfil = fopen(drv.c_str(), "w");
    ASSERT_NE(data_.etikettfil, nullptr);
    struct {
        int32_t serie;
        uint16_t ord1, ord2;
    } tilfeller[] = {{70000, 4465, 1}, {131070, 0, 2}};
    for (auto &t : tilfeller) {
        elm(ZERA_LINJE, t.serie, "3001", rett(2));
        ASSERT_EQ(dgnput_elm(), 0);
    }
    // Serial 7 with two themes: the record lists both; rest is left whole.
    elm(ZERA_LINJE, 7, "3001", rett(2));
    snprintf(Elm.theme[1], sizeof Elm.theme[1], "3002");
    Elm.themeCount = 2;
    Elm.dato = 20090601;
    // The record shows these six values as "82 0 *": -1 is written as *, and the trailing zeros
    // are not written.
    int32_t kv[6] = {82, 0, -1, 0, 0, 0};
    memcpy(Elm.kvalitet, kv, sizeof kv);
    // The ..-prefixed lines of rest reach the record as "EIER: kommune" and "NAVN: x". The check
    // after the write shows that Elm.rest itself is not changed.
    const char *rest = "..EIER kommune\n..NAVN x";
    zvlib::copyText(Elm.rest, rest);
    ASSERT_EQ(dgnput_elm(), 0);
    EXPECT_STREQ(Elm.rest, rest);
    // A derived text (serial -1) gets no linkage and no record.
    elm(ZERA_TEKST, -1, "1010", rett(1));
    snprintf(Elm.text, sizeof Elm.text, "tekst");
    ASSERT_EQ(dgnput_elm(), 0);
    fclose(data_.etikettfil);
    data_.etikettfil = nullptr;

    auto el = alle();
    ASSERT_EQ(el.size(), 4u);
    // Expected word pairs for serials 70000, 131070 and 7, in write order.
    uint16_t venter[3][2] = {{4465, 1}, {0, 2}, {7, 0}};
    for (int i = 0; i < 3; ++i) {
        const uint16_t *l = nullptr;
        int ord = 0;
        // The linkage found has 4 words; words 2 and 3 hold the id pair.
        ASSERT_EQ(mdlLinkage_findByID(&l, &ord, &el[i].el(), 0, 0), 0) << i;
        ASSERT_EQ(ord, 4);
        EXPECT_EQ(l[2], venter[i][0]);
        EXPECT_EQ(l[3], venter[i][1]);
    }
    const uint16_t *l = nullptr;
    int ord = 0;
    EXPECT_NE(mdlLinkage_findByID(&l, &ord, &el[3].el(), 0, 0), 0);
    // Each record is "lbl{0 0 w1 w2 text {...}}" with one field per line. The serial -1 text has
    // no record, and a second theme adds a second LTEMA line.
    EXPECT_EQ(lesFil(drv), "lbl{0 0 4465 1 text {\nLINJE: 70000\nLTEMA: 3001\n}}\n"
                           "lbl{0 0 0 2 text {\nLINJE: 131070\nLTEMA: 3001\n}}\n"
                           "lbl{0 0 7 0 text {\nLINJE: 7\nLTEMA: 3001\nLTEMA: 3002\nDATO: 20090601\n"
                           "KVALITET: 82 0 *\nEIER: kommune\nNAVN: x\n}}\n");
}

TEST_F(SkriverTest, WithoutOpenSideFilesTheLinkageIsStillAdded)
{
    data_.lagEtikettfil = 1;
    // With both file pointers null, neither side file can be written, yet both the line and the
    // point still carry the linkage.
    data_.lagXyzFil = 1; // as a batch run: both switches on, no file open
    elm(ZERA_LINJE, 9, "3001", rett(3));
    ASSERT_EQ(dgnput_elm(), 0);
    elm(ZERA_PUNKT, 10, "2101", rett(1));
    ASSERT_EQ(dgnput_elm(), 0);
    auto el = alle();
    ASSERT_EQ(el.size(), 2u);
    for (auto &e : el) {
        const uint16_t *l = nullptr;
        int ord = 0;
        EXPECT_EQ(mdlLinkage_findByID(&l, &ord, &e.el(), 0, 0), 0);
    }
}

TEST_F(SkriverTest, CoordinateFileRepeatsTheElementsPointsPerPiece)
{
    data_.lagXyzFil = 1;
    std::string xyz = path("test.xyz");
    data_.xyzFil = fopen(xyz.c_str(), "w");
    elm(ZERA_LINJE, 1, "3001", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // Two pieces, and the file gets all three of the element's points once per piece: six lines in
    // all, not each piece's own points. Values are written with three decimals.
    Elm.kp[1] = 1; // two pieces
    ASSERT_EQ(dgnput_elm(), 0);
    elm(ZERA_TEKST, 2, "1010", {{1, 1, 0}});
    snprintf(Elm.text, sizeof Elm.text, "x");
    ASSERT_EQ(dgnput_elm(), 0); // type 10: no coordinates
    fclose(data_.xyzFil);
    data_.xyzFil = nullptr;
    std::string linjer = "1.000 2.000 3.000\n4.000 5.000 6.000\n7.000 8.000 9.000\n";
    EXPECT_EQ(lesFil(xyz), linjer + linjer);
}

TEST_F(SkriverTest, AnElementOfTwoThemesIsWrittenPerThemeAndIndexedOnce)
{
    // Colour is taken from Elm.colour at each call, so the two writes of the same element show 2
    // and then 1.
    data_.symbologiFraTema = 1;
    elm(ZERA_LINJE, 4, "3001", rett(2));
    snprintf(Elm.theme[1], sizeof Elm.theme[1], "1012");
    Elm.colour = 2;
    ASSERT_EQ(dgnput_elm(), 0);
    // The second call hands over the same serial with themeCount 2; it adds a second element on
    // level 3001, and the index still counts the serial once.
    Elm.themeCount = 2;
    Elm.colour = 1;
    ASSERT_EQ(dgnput_elm(), 0);
    auto el = alle();
    ASSERT_EQ(el.size(), 2u);
    uint32_t c[2] = {};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(nivaanavn(el[i].el()), "3001");
        mdlElement_getSymbology(&c[i], nullptr, nullptr, &el[i].el());
    }
    EXPECT_EQ(c[0], 2u);
    EXPECT_EQ(c[1], 1u);
    EXPECT_EQ(AntallIElementIndeks(), 1);

    // Tags in mode 0 with every theme at once: the element once.
    data_.lagreEgenskaper = 1;
    // With these switches on, the second call for serial 5 with themeCount 2 adds nothing: 2
    // earlier elements + 1 = 3.
    data_.flereTemaEnGang = 1;
    elm(ZERA_LINJE, 5, "3001", rett(2));
    ASSERT_EQ(dgnput_elm(), 0);
    Elm.themeCount = 2;
    ASSERT_EQ(dgnput_elm(), 0);
    EXPECT_EQ(alle().size(), 3u);
}

TEST_F(SkriverTest, AnElementWhoseFirstThemeHasNoRowIsIndexed)
{
    // The engine hands over only the second theme, with themeCount 2.
    elm(ZERA_LINJE, 6, "9999", {{0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}, {0, 0, 10}});
    snprintf(Elm.theme[1], sizeof Elm.theme[1], "3001");
    Elm.themeCount = 2;
    ASSERT_EQ(dgnput_elm(), 0);
    EXPECT_EQ(AntallIElementIndeks(), 1);
    // The area's one reference is serial 6, the line that the assertion above showed to be in the
    // index. The area is written as the third element, after its area point.
    elm(ZERA_FLATE, 7, "1011", {{5, 5, 10}});
    Elm.refCount = 1;
    Elm.ref[0] = 6;
    ASSERT_EQ(dgnput_elm(), 0);
    auto el = alle();
    ASSERT_EQ(el.size(), 3u); // the line, the area point, the area
    EXPECT_EQ(mdlElement_getType(&el[2].el()), CELL_HEADER_ELM);
}

TEST_F(SkriverTest, TwoDerivedTextsInARowAreBothWritten)
{
    data_.lagreEgenskaper = 1;
    data_.flereTemaEnGang = 1;
    // Both texts share serial -1 and themeCount 2. Unlike serial 5 above, the second call is not
    // dropped as a repeat, so two elements are written.
    for (int i = 0; i < 2; ++i) {
        elm(ZERA_TEKST, -1, "1010", rett(1, i * 10));
        Elm.themeCount = 2;
        Elm.font = -2;
        snprintf(Elm.text, sizeof Elm.text, "navn %d", i);
        ASSERT_EQ(dgnput_elm(), 0);
    }
    EXPECT_EQ(alle().size(), 2u);
}

TEST_F(SkriverTest, TheFenceAndItsLocks)
{
    DPoint3d gjerde[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    ASSERT_EQ(mdlFence_fromPoints(gjerde, 4, 0), 0);
    // gjerdeOmraade takes the fence just made, a 100 by 100 square from the origin.
    ASSERT_EQ(mdlClip_getFence(&gjerdeOmraade), 0);
    struct {
        const char *navn;
        int klipp, overlapp;
        size_t elementer;
        double sluttX; // master units of the written line's far end
    } tilfeller[] = {
        {"no lock", 0, 0, 0, 0},
        {"overlap", 0, 1, 1, 150},
        {"clip", 1, 0, 1, 100},
    };
    for (auto &t : tilfeller) {
        SCOPED_TRACE(t.navn);
        mdlhost_closeDesignFile();
        make3d();
        memset(&Bmw, 0, sizeof Bmw);
        // The line from (50,50) to (150,50) crosses the fence. With no lock it is left out. An
        // overlap lock keeps it whole, ending at 150. A clip lock cuts it at the fence edge,
        // ending at 100.
        gjerdeKlipp = t.klipp;
        gjerdeOverlapp = t.overlapp;
        elm(ZERA_LINJE, 1, "3001", {{50, 50, 0}, {150, 50, 0}});
        ASSERT_EQ(dgnput_elm(), 0);
        auto el = alle();
        ASSERT_EQ(el.size(), t.elementer);
        if (!el.empty()) {
            auto p = punktene(el[0].el());
            ASSERT_GE(p.size(), 2u);
            EXPECT_NEAR(p.back().x, t.sluttX, 1e-6);
        }
        // None of the three fence outcomes posts a message.
        EXPECT_EQ(Bmw.msgCount, 0);
    }
    // A point outside: no cell and no message.
    elm(ZERA_PUNKT, 2, "2101", {{500, 500, 0}});
    size_t for_ = alle().size();
    ASSERT_EQ(dgnput_elm(), 0);
    EXPECT_EQ(alle().size(), for_);
    EXPECT_EQ(Bmw.msgCount, 0);
}

TEST_F(SkriverTest, AFileErrorEndsTheRunAndOthersGoOn)
{
    struct {
        const char *navn;
        int type, feil, resultat;
        bool boks;
    } tilfeller[] = {
        {"line, disk full, batch", ZERA_LINJE, DGNERR_DISKFULL, -1, false},
        {"line, disk full, user", ZERA_LINJE, DGNERR_DISKFULL, -1, true},
        {"line, other error", ZERA_LINJE, DGNERR_IO, 0, false},
        {"point cell, disk full", ZERA_PUNKT, DGNERR_DISKFULL, -1, false},
        {"point cell, other error", ZERA_PUNKT, DGNERR_IO, 0, false},
    };
    for (auto &t : tilfeller) {
        SCOPED_TRACE(t.navn);
        memset(&Bmw, 0, sizeof Bmw);
        // In the user case batch mode is off, and a scripted answer is queued for box 20011 before
        // the failing write opens it.
        batchModus = t.boks ? 0 : 1;
        if (t.boks) {
            ASSERT_EQ(mdlhost_scriptModal(20011, "press PushButton -3"), 0);
        }
        elm(t.type, 42, t.type == ZERA_PUNKT ? "2101" : "3001", rett(t.type == ZERA_PUNKT ? 1 : 3));
        // Writes fail with the given error from here until the reset two lines below, so the
        // checks and later cases write normally.
        mdlhost_dgnFailWrites(t.feil, 1000);
        // A full disk ends the run with -1 for both lines and point cells; any other write error
        // returns 0 and the run goes on. Every case posts one message, ZERA2DGN 21.
        EXPECT_EQ(dgnput_elm(), t.resultat);
        mdlhost_dgnFailWrites(0, 0);
        EXPECT_EQ(meldinger(), std::vector<std::string>{"ZERA2DGN 21"});
        if (t.boks) {
            const ZvlibBoxInfo *b = zvlibError_lastBox();
            ASSERT_NE(b, nullptr);
            // The box's first line names the failing element's serial, 42.
            EXPECT_NE(std::string(b->lines[0]).find("42"), std::string::npos) << b->lines[0];
        }
    }
    // Turns batch mode back on after the user case turned it off.
    batchModus = 1;
}

TEST_F(SkriverTest, AnAbortRequestStopsTheRun)
{
    mdlSystem_extendedAbortEnable(1);
    mdlhost_requestAbort(1);
    elm(ZERA_LINJE, 1, "3001", rett(2));
    // An abort request pending before the write makes it return -1 without writing anything.
    EXPECT_EQ(dgnput_elm(), -1);
    EXPECT_TRUE(alle().empty());
}

TEST_F(SkriverTest, LevelsSymbologyAndTexts)
{
    // An unknown theme: level "UnDefined" with the standard symbology.
    elm(ZERA_LINJE, 1, "9999", rett(2));
    Elm.font = -2;
    ASSERT_EQ(dgnput_elm(), 0);
    // An unknown text: 5.0 by 5.0 in font 105.
    elm(ZERA_TEKST, 2, "9999", rett(1));
    Elm.font = -2;
    // The two trailing spaces are kept in the written text, as the check on tekster shows.
    snprintf(Elm.text, sizeof Elm.text, "ukjent  ");
    ASSERT_EQ(dgnput_elm(), 0);
    // A row with text height 0: 3.5 by 3.5; two points place it at point 1.
    elm(ZERA_TEKST, 3, "1010", {{1, 1, 0}, {20, 30, 0}});
    Elm.dim[0] = 0;
    Elm.dim[1] = 40;
    snprintf(Elm.text, sizeof Elm.text, "[a]");
    ASSERT_EQ(dgnput_elm(), 0);
    // An unknown point with "PKT" as the standard point cell.
    memcpy(data_.standardPunktcelle, u"PKT", sizeof u"PKT");
    elm(ZERA_PUNKT, 4, "9999", rett(1));
    Elm.font = -2;
    ASSERT_EQ(dgnput_elm(), 0);
    // The object type becomes the level's description.
    elm(ZERA_LINJE, 5, "1012", rett(2));
    snprintf(Elm.objtype, sizeof Elm.objtype, "Grense");
    ASSERT_EQ(dgnput_elm(), 0);

    auto el = alle();
    ASSERT_EQ(el.size(), 5u);
    EXPECT_EQ(nivaanavn(el[0].el()), "UnDefined");
    uint32_t nivaa = 0, c = 0, w = 0;
    int32_t s = -1;
    // An unknown theme's level carries colour 5, weight 1 and style 0.
    mdlElement_getProperties(&nivaa, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el[0].el());
    mdlLevel_getElementColor(&c, 0, nivaa);
    mdlLevel_getElementWeight(&w, 0, nivaa);
    mdlLevel_getElementStyle(&s, 0, nivaa);
    EXPECT_EQ(c, 5u);
    EXPECT_EQ(w, 1u);
    EXPECT_EQ(s, 0);

    struct {
        int i;
        const char *tekst;
        double h, b, x, y;
        int font;
    } tekster[] = {{1, "ukjent  ", 5.0, 5.0, 100, 200, 105}, {2, "[a]", 3.5, 3.5, 20, 30, 105}};
    for (auto &t : tekster) {
        char tekst[64] = {};
        DPoint3d origo{};
        TextParamWide p{};
        ASSERT_EQ(mdlText_extract(tekst, sizeof tekst, &origo, nullptr, &p, nullptr, &el[t.i].el()), 0);
        EXPECT_STREQ(tekst, t.tekst);
        EXPECT_NEAR(p.size.height, t.h, 1e-9);
        EXPECT_NEAR(p.size.width, t.b, 1e-9);
        EXPECT_EQ(p.font, t.font);
        EXPECT_EQ(p.justification, TEXT_JUST_LEFT_BOTTOM);
        EXPECT_NEAR(origo.x, t.x, 1e-9);
        EXPECT_NEAR(origo.y, t.y, 1e-9);
    }
    char16_t def[32] = {};
    // A point of an unknown theme is written as a shared cell of the standard point cell, PKT.
    ASSERT_EQ(mdlElement_getType(&el[3].el()), SHARED_CELL_ELM);
    ASSERT_EQ(mdlSharedCell_extract(nullptr, def, 32, nullptr, nullptr, &el[3].el()), 0);
    EXPECT_EQ(std::u16string(def), u"PKT");
    uint32_t grense = 0;
    mdlElement_getProperties(&grense, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el[4].el());
    char16_t beskr[64] = {};
    ASSERT_EQ(mdlLevel_getDescription(beskr, 64, 0, grense), 0);
    EXPECT_EQ(std::u16string(beskr), u"Grense");
}

// Level id of an element, taken from the first output of mdlElement_getProperties.
uint32_t nivaaId(const MSElement &el)
{
    uint32_t id = 0;
    mdlElement_getProperties(&id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el);
    return id;
}

// A level's description, read into 64 characters; the read is expected to succeed.
std::u16string beskrivelse(uint32_t nivaa)
{
    char16_t b[64] = {};
    EXPECT_EQ(mdlLevel_getDescription(b, 64, 0, nivaa), 0);
    return b;
}

// The writer remembers a theme's level by its id; in a design made anew
// under it, in the same run, where that id names another level, each theme
// still lands on the level of its own name.
TEST_F(SkriverTest, ALevelFollowsItsNameWhenTheDesignChanges)
{
    elm(ZERA_LINJE, 1, "3001", rett(2));
    ASSERT_EQ(dgnput_elm(), 0);
    elm(ZERA_LINJE, 2, "1012", rett(2));
    ASSERT_EQ(dgnput_elm(), 0);
    auto foer = alle();
    ASSERT_EQ(foer.size(), 2u);
    // The level id given to 3001 in the first design.
    const uint32_t kyst = nivaaId(foer[0].el());

    // The same two levels, made the other way round.
    make3d();
    uint32_t grense = 0, ny = 0;
    ASSERT_EQ(mdlLevel_create(0, u"1012", &grense), 0);
    ASSERT_EQ(mdlLevel_create(0, u"3001", &ny), 0);
    ASSERT_EQ(grense, kyst); // what a remembered id would wrongly give
    elm(ZERA_LINJE, 3, "3001", rett(2));
    ASSERT_EQ(dgnput_elm(), 0);
    elm(ZERA_LINJE, 4, "1012", rett(2));
    ASSERT_EQ(dgnput_elm(), 0);
    auto etter = alle();
    ASSERT_EQ(etter.size(), 2u);
    // The element finds the 3001 level by name, although the id remembered for that name now
    // belongs to 1012.
    EXPECT_EQ(nivaanavn(etter[0].el()), "3001");
    EXPECT_EQ(nivaaId(etter[0].el()), ny);
    EXPECT_EQ(nivaanavn(etter[1].el()), "1012");
    // The test created level ny without a description; the writer gives it the object type from
    // the 3001 row.
    EXPECT_EQ(beskrivelse(ny), u"Kystkontur");
}

// A missing object type or theme code comes from the theme table as it
// stands when the element is written: a row changed, or another table
// loaded, within the run is followed, and each type letter has its rows.
TEST_F(SkriverTest, AMissingObjectTypeOrThemeComesFromTheThemeTableAsItStands)
{
    struct Steg {
        const char *hva;
        int type;
        const char *tema, *objtype;
        const char *venterTema, *venterObjtype;
    };
    // Writes a two-point element and checks that Elm.theme[0] and Elm.objtype were filled in
    // place. It also checks the last element's level name and, when an object type is expected,
    // that level's description.
    auto skriv = [&](const Steg &t, int32_t serie) {
        SCOPED_TRACE(t.hva);
        elm(t.type, serie, t.tema, rett(2));
        zvlib::copyText(Elm.objtype, t.objtype);
        ASSERT_EQ(dgnput_elm(), 0);
        EXPECT_STREQ(Elm.theme[0], t.venterTema);
        EXPECT_STREQ(Elm.objtype, t.venterObjtype);
        auto el = alle();
        ASSERT_FALSE(el.empty());
        EXPECT_EQ(nivaanavn(el.back().el()), t.venterTema);
        if (t.venterObjtype[0]) {
            // Each byte becomes one char16_t, which matches for the ASCII names used here.
            const std::u16string venter(t.venterObjtype, t.venterObjtype + strlen(t.venterObjtype));
            EXPECT_EQ(beskrivelse(nivaaId(el.back().el())), venter);
        }
    };
    // A point of 3001 finds no row, since the rows are kept per type letter. An empty theme is
    // found from the object type with case ignored. The level's description then follows the
    // object type as given, "grense" after "Grense".
    const Steg forst[] = {
        {"line 3001", ZERA_LINJE, "3001", "", "3001", "Kystkontur"},
        {"line 3001 again", ZERA_LINJE, "3001", "", "3001", "Kystkontur"},
        {"a point of 3001 has no row", ZERA_PUNKT, "3001", "", "3001", ""},
        {"theme from the object type", ZERA_LINJE, "", "Grense", "1012", "Grense"},
        {"again", ZERA_LINJE, "", "grense", "1012", "grense"},
    };
    int32_t serie = 1;
    for (const Steg &t : forst)
        skriv(t, serie++);

    int rad = -1;
    // Takes the last row with theme 3001; the writer must then see its changed object type on the
    // next write.
    for (int r = 0; r < Mstemtab.rowCount; ++r)
        if (strcmp(Mstemtab.tema[r], "3001") == 0)
            rad = r;
    ASSERT_GE(rad, 0);
    zvlib::copyText(Mstemtab.objtype[rad], "Strandlinje");
    skriv({"the row changed", ZERA_LINJE, "3001", "", "3001", "Strandlinje"}, serie++);

    // As many rows, in another order: the row remembered is another's.
    std::string annen = path("annen.tem");
    std::ofstream(annen) << "Kyst;3001;KYS;L;3001;2;1;0;0;0;0;KRYSS;1;1;0\n"
                            "Grense;1012;FM;L;1012;1;0;0;0;0;0;KRYSS;1;1;0\n"
                            "Fastmerke;2101;HDB;P;2101;3;0;0;0;0;0;KRYSS;1;1;0\n"
                            "Stedsnavn;1010;FM;T;1010;4;0;0;105;5;4;KRYSS;1;1;0\n"
                            "Omraade;1011;FM;F;1011;6;0;0;0;0;0;KRYSS;1;1;0\n";
    // The row count is cleared before each load. The expected results below are those of the
    // loaded file's rows alone.
    Mstemtab.rowCount = 0;
    ASSERT_EQ(mt_init(annen.c_str(), 0), 0);
    skriv({"the same rows in another order", ZERA_LINJE, "3001", "", "3001", "Kyst"}, serie++);
    // Fewer rows, the one remembered gone.
    std::ofstream(annen) << "Grense;1012;FM;L;1012;1;0;0;0;0;0;KRYSS;1;1;0\n";
    Mstemtab.rowCount = 0;
    ASSERT_EQ(mt_init(annen.c_str(), 0), 0);
    skriv({"a shorter table", ZERA_LINJE, "", "Grense", "1012", "Grense"}, serie++);
    // With the shorter table, 3001 has no row, so its object type stays empty.
    skriv({"its theme has no row", ZERA_LINJE, "3001", "", "3001", ""}, serie++);
}

TEST_F(SkriverTest, ArcsAndCircles)
{
    // .BUE: start (10,0), end (0,10), centre (0,0); a negative radius turns
    // counter-clockwise from start to end.
    struct {
        const char *navn;
        double radius, sveip;
    } buer[] = {{"clockwise", 10.0, -270.0}, {"counter-clockwise", -10.0, 90.0}};
    for (auto &b : buer) {
        SCOPED_TRACE(b.navn);
        mdlhost_closeDesignFile();
        make3d();
        elm(ZERA_BUE, 1, "3001", {{10, 0, 5}, {0, 10, 5}, {0, 0, 5}});
        Elm.radius = b.radius;
        ASSERT_EQ(dgnput_elm(), 0);
        auto el = alle();
        ASSERT_EQ(el.size(), 1u);
        DPoint3d ender[2], senter;
        double start = 0, sveip = 0, a1 = 0, a2 = 0;
        // a1 is the primary axis, so it equals the radius, 10. The sweep is compared in degrees by
        // magnitude only, since its sign is not checked.
        ASSERT_EQ(mdlArc_extract(ender, &start, &sveip, &a1, &a2, nullptr, &senter, &el[0].el()), 0);
        EXPECT_NEAR(a1, 10.0, 1e-9);
        EXPECT_NEAR(std::fabs(sveip) * 180 / M_PI, std::fabs(b.sveip), 1e-6);
        EXPECT_NEAR(senter.x, 0, 1e-9);
        EXPECT_NEAR(senter.z, 5, 1e-9);
    }
    // A chord longer than the diameter is refused in 3D.
    memset(&Bmw, 0, sizeof Bmw);
    // The chord from (30,0) to (0,0) is 30 long, more than the diameter of 10. The write returns 0
    // but posts ZERA2DGN 26.
    elm(ZERA_BUE, 2, "3001", {{30, 0, 5}, {0, 0, 5}, {15, 0, 5}});
    Elm.radius = 5.0;
    ASSERT_EQ(dgnput_elm(), 0);
    EXPECT_EQ(meldinger(), std::vector<std::string>{"ZERA2DGN 26"});
    // Ends at different heights: the arc stays a circle in plan, at the
    // start's height, and its ends keep their heights in the given points.
    mdlhost_closeDesignFile();
    make3d();
    elm(ZERA_BUE, 3, "3001", {{10, 0, 0}, {0, 10, 2}, {0, 0, 0}});
    Elm.radius = -10.0;
    ASSERT_EQ(dgnput_elm(), 0);
    auto el = alle();
    ASSERT_EQ(el.size(), 1u);
    DPoint3d ender[2];
    double a1 = 0, a2 = 0;
    ASSERT_EQ(mdlArc_extract(ender, nullptr, nullptr, &a1, &a2, nullptr, nullptr, &el[0].el()), 0);
    // Both arc ends sit at the start's height 0, while the given points read back keep the end
    // heights 0 and 2.
    EXPECT_NEAR(ender[0].z, 0.0, 1e-9);
    EXPECT_NEAR(ender[1].z, 0.0, 1e-9);
    EXPECT_NEAR(a1, 10.0, 1e-9);
    Gitte gitt;
    ASSERT_TRUE(LesGitte(&el[0].el(), gitt));
    ASSERT_EQ(gitt.punkter.size(), 2u);
    EXPECT_NEAR(gitt.punkter[0].h, 0.0, 1e-9);
    EXPECT_NEAR(gitt.punkter[1].h, 2.0, 1e-9);
    // Circles by centre and radius, and through three points.
    elm(ZERA_SIRKEL, 4, "3001", {{50, 50, 0}});
    Elm.radius = 3.0;
    ASSERT_EQ(dgnput_elm(), 0);
    // The three points lie on a circle of centre (1,0) and radius 1.
    elm(ZERA_SIRKELP, 5, "3001", {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}});
    ASSERT_EQ(dgnput_elm(), 0);
    elm(ZERA_SIRKELP, 6, "3001", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}); // colinear
    // Bmw is cleared just before this write, so only its own message is counted.
    memset(&Bmw, 0, sizeof Bmw);
    ASSERT_EQ(dgnput_elm(), 0);
    EXPECT_EQ(meldinger(), std::vector<std::string>{"ZERA2DGN 27"});
    // The arc of serial 3 and the two circles; the colinear points produce no element.
    el = alle();
    ASSERT_EQ(el.size(), 3u);
    EXPECT_EQ(mdlElement_getType(&el[1].el()), ELLIPSE_ELM);
    EXPECT_EQ(mdlElement_getType(&el[2].el()), ELLIPSE_ELM);
}

TEST_F(SkriverTest, LinesWithoutHeightAreSkippedAndMarkedInTheIndex)
{
    data_.hoppOverLinjerUtenHoyde = 1;
    // Every point has z 0, so the line counts as having no height.
    elm(ZERA_LINJE, 8, "3001", {{0, 0, 0}, {1, 1, 0}});
    ASSERT_EQ(dgnput_elm(), 0);
    EXPECT_TRUE(alle().empty());
    // The skip is reported through ukjente() as MSTEMTAB 37.
    EXPECT_EQ(ukjente(), std::vector<std::string>{"MSTEMTAB 37"});
    int pos = 0;
    // filpos starts at 99, so its 0 shows that the index entry exists with no position in the
    // file.
    uint32_t filpos = 99;
    DgnModelRefP modell = 0;
    ASSERT_EQ(FinnIElementIndeks(8, &pos, &filpos, &modell), 1);
    EXPECT_EQ(filpos, 0u);
}

TEST(Koordsys, EpsgOfEachNumber)
{
    // 1 and 8, 21, 23 and 26, 31 and 36 map to codes. The neighbours 0, 9, 20, 27, 30 and 37, plus
    // -1 and 99, give 0.
    const struct {
        int koordsys, epsg;
    } cases[] = {{1, 27391}, {8, 27398}, {0, 0},      {9, 0},      {20, 0},     {21, 25831}, {23, 25833},
                 {26, 25836}, {27, 0},   {30, 0},     {31, 23031}, {36, 23036}, {37, 0},     {-1, 0},
                 {99, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(zeraEpsgAvKoordsys(c.koordsys), c.epsg) << c.koordsys;
}

} // namespace

// A swarm is one point element per point, in every point mode, each with
// the swarm's linkage and label record; the index takes it once.
TEST_F(SkriverTest, ASwarmWritesEveryPoint)
{
    // Each point mode gets a new design, a new index and a new label file. Each of the three swarm
    // points becomes its own element, with linkage word 12 and its own identical record.
    for (int modus : {0, 1, 2}) {
        SCOPED_TRACE(modus);
        mdlhost_closeDesignFile();
        make3d();
        NyElementIndeks();
        data_.punktModus = modus;
        data_.lagEtikettfil = 1;
        std::string drv = path("sverm.drv");
        data_.etikettfil = fopen(drv.c_str(), "w");
        ASSERT_NE(data_.etikettfil, nullptr);
        elm(ZERA_SVERM, 12, "2101", {{10, 20, 1}, {30, 40, 2}, {50, 60, 3}});
        ASSERT_EQ(dgnput_elm(), 0);
        fclose(data_.etikettfil);
        data_.etikettfil = nullptr;
        auto el = alle();
        ASSERT_EQ(el.size(), 3u);
        for (size_t i = 0; i < el.size(); ++i) {
            const uint16_t *l = nullptr;
            int ord = 0;
            ASSERT_EQ(mdlLinkage_findByID(&l, &ord, &el[i].el(), 0, 0), 0) << i;
            EXPECT_EQ(l[2], 12) << i;
            // In mode 2 each point is written as a two-vertex element starting at the point. For i
            // = 1 that is x 30 and z 2.
            if (modus == 2) {
                auto p = punktene(el[i].el());
                ASSERT_EQ(p.size(), 2u);
                EXPECT_NEAR(p[0].x, 10.0 + 20.0 * static_cast<double>(i), 1e-9);
                EXPECT_NEAR(p[0].z, 1.0 + static_cast<double>(i), 1e-9);
            }
        }
        std::string post = "lbl{0 0 12 0 text {\nSVERM: 12\nPTEMA: 2101\n}}\n";
        EXPECT_EQ(lesFil(drv), post + post + post);
        if (modus == 2) {
            // The single index entry is checked only in mode 2.
            EXPECT_EQ(AntallIElementIndeks(), 1);
        }
        // The writer leaves Elm's point count and first point as they were handed over.
        EXPECT_EQ(Elm.pointCount, 3);
        EXPECT_DOUBLE_EQ(Elm.E[0], 10.0);
    }
}
