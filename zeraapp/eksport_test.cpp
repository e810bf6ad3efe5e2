// The export scan and classification: each row of the classification
// table from a design built through the host, themes from level names,
// symbols, arcs, the filters, rasters and the fence route.
#include "eksport_int.h"
#include "eksportlager.h"
#include "testing/eksport_testing.h"
#include "zvlibtext.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>

namespace {

using eksporttest::EksportTest;
using eksporttest::lesFil;
namespace fs = std::filesystem;

// Deletes every element of the active model.
void tomModell()
{
    // Gathers every position the scan returns, 1024 at a time, before any delete, so no element is
    // removed while the scan still runs over the model.
    MdlScanCriteria *sc = mdlScanCriteria_create();
    std::vector<uint32_t> alle;
    uint32_t pos[1024];
    int n = 0;
    for (;;) {
        int rc = mdlScanCriteria_scan(sc, pos, 1024, &n);
        // The positions from the call that ends the scan (rc not 0) are kept too, since they are
        // appended before the break.
        alle.insert(alle.end(), pos, pos + n);
        if (rc != 0)
            break;
    }
    mdlScanCriteria_free(&sc);
    auto el = dgntest::newElement();
    // Each position that still reads is deleted through the undoable route; a position that fails
    // to read is skipped.
    for (uint32_t p : alle)
        if (mdlElement_read(el.get(), 0, p) == 0)
            mdlElement_undoableDelete(el.get(), p, 0);
}

// One classification case: its trace name, a builder that adds elements to the emptied active
// model through the fixture, and the whole text elementer() must give, through .SLUTT.
struct Rad {
    const char *navn;
    std::function<void(EksportTest &)> bygg;
    const char *forventet; // the element text
};

// The using-declarations make these fixture helpers public here, so the table's lambdas, which get
// an EksportTest reference, can cast it and call them.
class KlassifiseringTest : public EksportTest {
  public:
    using EksportTest::bue;
    using EksportTest::legg;
    using EksportTest::leggLinje;
    using EksportTest::tekst;
};

TEST_F(KlassifiseringTest, EachRowOfTheTableFromARealDesign)
{
    // In every expected text the coordinate lines give north before east in hundredths of a metre:
    // the point at E 1, N 2 m gives 200 100.
    const Rad rader[] = {
        {"a line string of two points 0.4 UOR apart is a point",
         [](EksportTest &t) {
             auto &k = static_cast<KlassifiseringTest &>(t);
             // 0.0004 m apart, under the cut that ShortLinesArePointsOnlyWithTwoPoints brackets
             // between 0.0009 and 0.001 m, so the two points become one point.
             k.leggLinje({{1, 2, 0}, {1.0004, 2, 0}}, "2101");
         },
         ".PUNKT 1:\n..PTEMA 2101\n..DATO 20240315\n..N\xD8\n200 100\n.SLUTT\n"},
        {"a shape is a line of all its vertices",
         [](EksportTest &t) {
             auto el = dgntest::newElement();
             // Three vertices; the expected line lists the first vertex (0 0) again as its fourth
             // coordinate.
             auto p = EksportTest::uor({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
             EXPECT_EQ(mdlShape_create(el.get(), nullptr, p.data(), 3, 0), 0);
             auto &k = static_cast<KlassifiseringTest &>(t);
             k.sett(el.get(), "1012");
             k.legg(el.get());
         },
         ".LINJE 1:\n..LTEMA 1012\n..DATO 20240315\n..N\xD8\n0 0\n0 200\n200 200\n0 0\n.SLUTT\n"},
        {"a curve leaves its control points out",
         [](EksportTest &t) {
             auto el = dgntest::newElement();
             auto p = EksportTest::uor({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
             EXPECT_EQ(mdlCurve_create(el.get(), nullptr, p.data(), 3), 0);
             auto &k = static_cast<KlassifiseringTest &>(t);
             k.sett(el.get(), "1012");
             k.legg(el.get());
         },
         ".KURVE 1:\n..LTEMA 1012\n..DATO 20240315\n..N\xD8\n0 0\n100 100\n0 200\n.SLUTT\n"},
        {"a circle is a .SIRKEL about its centre",
         [](EksportTest &t) {
             auto el = dgntest::newElement();
             DPoint3d c{3000, 4000, 0};
             // Centre and axes go in as UOR, not through uor(): 3000, 4000 come out as N 400, E
             // 300 and the 2000 axis as radius 2.000, so 1000 UOR make a metre.
             EXPECT_EQ(mdlEllipse_create(el.get(), nullptr, &c, 2000, 2000, nullptr, 0), 0);
             auto &k = static_cast<KlassifiseringTest &>(t);
             k.sett(el.get(), "1012");
             k.legg(el.get());
         },
         ".SIRKEL 1:\n..LTEMA 1012\n..DATO 20240315\n..RADIUS 2.000\n..N\xD8\n400 300\n.SLUTT\n"},
        {"an ellipse is refused",
         [](EksportTest &t) {
             auto el = dgntest::newElement();
             DPoint3d c{3000, 4000, 0};
             // Axes 2000 and 1000 differ, so this is no circle; nothing is written and the text is
             // only the end mark.
             EXPECT_EQ(mdlEllipse_create(el.get(), nullptr, &c, 2000, 1000, nullptr, 0), 0);
             auto &k = static_cast<KlassifiseringTest &>(t);
             k.sett(el.get(), "3001");
             k.legg(el.get());
         },
         ".SLUTT\n"},
        {"a text keeps its string and point",
         [](EksportTest &t) {
             auto &k = static_cast<KlassifiseringTest &>(t);
             // The string is written in quotes here, while single words such as En in the text
             // node row go unquoted.
             k.legg(k.tekst("Ny by", {20, 20, 0}, 0, "1010").get());
         },
         ".TEKST 1:\n..TTEMA 1010\n..DATO 20240315\n..STRENG \"Ny by\"\n..N\xD8\n2000 2000\n.SLUTT\n"},
        {"a shared cell is a point at its origin",
         [](EksportTest &t) {
             auto el = dgntest::newElement();
             DPoint3d o{7000, 8000, 0};
             auto &k = static_cast<KlassifiseringTest &>(t);
             // The shared cell takes its level at creation, with no sett(); its origin 7000, 8000
             // UOR comes out as N 800, E 700.
             EXPECT_EQ(mdlSharedCell_create(el.get(), 0, &o, nullptr, nullptr, u"KRYSS", k.nivaa("2101")), 0);
             k.legg(el.get());
         },
         ".PUNKT 1:\n..PTEMA 2101\n..DATO 20240315\n..N\xD8\n800 700\n.SLUTT\n"},
        {"a cell on an area level is left silently below level 4",
         [](EksportTest &t) {
             auto &k = static_cast<KlassifiseringTest &>(t);
             auto hdr = dgntest::newElement();
             DPoint3d o{1000, 1000, 0};
             EXPECT_EQ(mdlCell_create(hdr.get(), u"KRYSS", &o, 0), 0);
             auto del = k.linjestreng({{0, 0, 0}, {1, 1, 0}}, "1011");
             // The one component sits on 1011, so the whole cell is left out: the text is only the
             // end mark, and no message is expected.
             k.leggDscr(EksportTest::dscr(hdr.get(), {del.get()}));
         },
         ".SLUTT\n"},
        {"a cell elsewhere is a point with the level of its first component",
         [](EksportTest &t) {
             auto &k = static_cast<KlassifiseringTest &>(t);
             auto hdr = dgntest::newElement();
             DPoint3d o{1000, 1000, 0};
             EXPECT_EQ(mdlCell_create(hdr.get(), u"KRYSS", &o, 0), 0);
             // Header on Veg, which has no digits, and component on 2101: the point's theme comes
             // from the component, at the cell origin 1000, 1000 UOR (100 100).
             k.sett(hdr.get(), "Veg");
             auto del = k.linjestreng({{0, 0, 0}, {1, 1, 0}}, "2101");
             k.leggDscr(EksportTest::dscr(hdr.get(), {del.get()}));
         },
         ".PUNKT 1:\n..PTEMA 2101\n..DATO 20240315\n..N\xD8\n100 100\n.SLUTT\n"},
        {"each text of a text node is a text",
         [](EksportTest &t) {
             auto &k = static_cast<KlassifiseringTest &>(t);
             auto hdr = dgntest::newElement();
             MSElementDescr *node = nullptr;
             const char16_t *linjer[] = {u"En", u"To"};
             DPoint3d o{1000, 5000, 0};
             TextParamWide par{};
             par.size = {1000, 1000};
             par.justification = 2;
             par.style[0] = par.style[1] = -1;
             // Two lines from one origin; the expected points differ only in N, 500 for the first
             // text and 400 for the second, both at E 100.
             ASSERT_EQ(mdlTextNode_createWithStrings(&node, nullptr, linjer, 2, &o, nullptr, &par, 0), 0);
             uint32_t l = k.nivaa("1010");
             // The level is set on the node header only, yet both texts come out under TTEMA 1010.
             mdlElement_setProperties(&node->el, &l, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
             k.leggDscr(node);
         },
         ".TEKST 1:\n..TTEMA 1010\n..DATO 20240315\n..STRENG En\n..N\xD8\n500 100\n"
         ".TEKST 2:\n..TTEMA 1010\n..DATO 20240315\n..STRENG To\n..N\xD8\n400 100\n.SLUTT\n"},
    };
    for (const Rad &r : rader) {
        SCOPED_TRACE(r.navn);
        // Each row starts from an empty model, so earlier rows' elements cannot show up in its
        // text.
        tomModell();
        r.bygg(*this);
        EXPECT_EQ(elementer(), r.forventet);
    }
}

TEST_F(EksportTest, ShortLinesArePointsOnlyWithTwoPoints)
{
    struct {
        std::vector<DPoint3d> punkter; // metres
        int type, antall;
    } rader[] = {
        {{{1, 2, 0}, {1.0004, 2, 0}}, ZERA_PUNKT, 1},
        {{{1, 2, 0}, {1.0002, 2, 0}, {1.0004, 2, 0}}, ZERA_LINJE, 3},
        {{{1, 2, 0}, {1.0009, 2, 0}}, ZERA_PUNKT, 1},
        {{{1, 2, 0}, {1.001, 2, 0}}, ZERA_LINJE, 2},
    };
    std::vector<std::unique_ptr<MSElement>> el;
    for (const auto &r : rader)
        el.push_back(linjestreng(r.punkter, "1012"));
    // The elements are built before the run starts, in UOR; classification inside the run gives
    // metres, as the E[0] 1.0 and N[0] 2.0 checks show.
    StartEksportKjoering(); // master units from here
    for (size_t i = 0; i < el.size(); i++) {
        const auto &r = rader[i];
        SCOPED_TRACE(i);
        // Classified alone, with no model (0) and no group, and not written. Two points 0.4 and
        // 0.9 mm apart collapse to one point, 1.0 mm stays a line, and three points stay a line
        // however close.
        ASSERT_NE(KlassifiserElement(el[i].get(), 0, "1012", 0, 0), 0);
        EXPECT_EQ(Elm.type, r.type);
        EXPECT_EQ(Elm.pointCount, r.antall);
        EXPECT_DOUBLE_EQ(Elm.E[0], 1.0);
        EXPECT_DOUBLE_EQ(Elm.N[0], 2.0);
    }
    AvsluttEksportKjoering();
}

TEST_F(EksportTest, ThemesComeFromTheFirstRunOfExactlyFourDigits)
{
    struct {
        const char *nivaa, *foer, *etter;
        int antall;
    } rader[] = {
        {"AB3001CD", "", "3001", 1},
        {"12345", "", "", 0},
        {"12345", "7001", "7001", 0},
        {"Veg", "7001", "", 0},
        {"V12a3456", "7001", "7001", 0},
        {"3001", "", "3001", 1},
    };
    // 'V12a3456' shows only the first run counts: '12' has two digits, so 7001 stays and the later
    // '3456' is never taken. '12345' has five and also leaves the theme; 'Veg' has none and clears
    // it.
    for (const auto &r : rader) {
        SCOPED_TRACE(r.nivaa);
        // Theme and count are reset for each row, because a run that is not four digits long
        // leaves theme[0] as it was found.
        memset(Elm.theme, 0, sizeof Elm.theme);
        zvlib::copyText(Elm.theme[0], r.foer);
        Elm.themeCount = 0;
        TemaFraNivaanavn(r.nivaa);
        EXPECT_STREQ(Elm.theme[0], r.etter);
        EXPECT_EQ(Elm.themeCount, r.antall);
    }
}

TEST_F(EksportTest, ThemeFromTagsOrMatchingWhenTemaFraIsSet)
{
    // With temaFra on, the level name gives nothing: the engine matches by
    // colour instead (Kystkontur has colour 2).
    data_->temaFra = 1;
    // Level 1012 alone gives LTEMA 1012 elsewhere in this file; the expected 3001 here comes from
    // colour 2.
    matchColor = 1;
    auto el = linjestreng({{1, 1, 0}, {2, 2, 0}}, "1012");
    uint32_t farge = 2;
    mdlElement_setSymbology(el.get(), &farge, nullptr, nullptr);
    legg(el.get());
    EXPECT_EQ(elementer(),
              ".LINJE 1:\n..LTEMA 3001\n..DATO 20240315\n..H\xD8YDE 0.000\n..N\xD8\n100 100\n200 200\n.SLUTT\n");
}

TEST_F(EksportTest, ALineAndATextInOneGroupAreOneSymbol)
{
    // The numbers 65 and 66 are the character codes of A and B: each character of a grouped text
    // picks the row with its code, as the expected ..ATIL 3 and ..JORD 2 lines show.
    Symboltab.count = 2;
    snprintf(Symboltab.number[0], ST_NUMBER_LEN, "65");
    snprintf(Symboltab.name[0], ST_NAME_LEN, "ATIL3");
    snprintf(Symboltab.number[1], ST_NUMBER_LEN, "66");
    snprintf(Symboltab.name[1], ST_NAME_LEN, "JORD2");
    const double a = M_PI / 6;
    // Group 7: a zero-length line at P and the text "AB" at Q.
    leggLinje({{10, 20, 0}, {10, 20, 0}}, "2101", 7);
    legg(tekst("AB", {30, 40, 0}, a, "1010", 7).get());
    // Group 8: a line of length 5 and a text: a symbol and a text.
    leggLinje({{50, 50, 0}, {55, 50, 0}}, "2101", 8);
    legg(tekst("A", {60, 60, 0}, 0, "1010", 8).get());
    std::string t = elementer();
    char p2[64];
    // With a = π/6 the third point of the first symbol is N 40 + 2·cos a ≈ 41.73 and E 30 + 2·sin
    // a = 31, printed as 4173 3100.
    snprintf(p2, sizeof p2, "%.0f %.0f", (40 + 2 * cos(a)) * 100, (30 + 2 * sin(a)) * 100);
    // Group 8's symbol points are the line's start 5000 5000, the text point 6000 6000 and, by the
    // same rule at angle 0, 6200 6000; the line's end at E 55 is not among them, and the text is
    // also written as its own .TEKST 3.
    EXPECT_EQ(t, std::string(".SYMBOL 1:\n..PTEMA 2101\n..DATO 20240315\n..DIM 5.0 4.0\n..ATIL 3\n..JORD 2\n..N\xD8\n"
                             "2000 1000\n4000 3000\n") +
                     p2 +
                     "\n"
                     ".SYMBOL 2:\n..PTEMA 2101\n..DATO 20240315\n..DIM 5.0 4.0\n..ATIL 3\n..N\xD8\n5000 5000\n"
                     "6000 6000\n6200 6000\n"
                     ".TEKST 3:\n..TTEMA 1010\n..DATO 20240315\n..STRENG A\n..N\xD8\n6000 6000\n.SLUTT\n");
}

TEST_F(EksportTest, SymbolsStopAtTheirBoundWithAMessage)
{
    // Only the A row: all 120 characters of the text match it, more than ZERA_MAX_SYMBOLS, so the
    // symbols stop at the bound.
    Symboltab.count = 1;
    snprintf(Symboltab.number[0], ST_NUMBER_LEN, "65");
    snprintf(Symboltab.name[0], ST_NAME_LEN, "ATIL3");
    leggLinje({{10, 20, 0}, {10, 20, 0}}, "2101", 9);
    std::string mange(120, 'A');
    legg(tekst(mange.c_str(), {30, 40, 0}, 0, "1010", 9).get());
    std::string t = elementer();
    size_t n = 0;
    // Counts the ..ATIL 3 lines; searching again from p + 1 finds each line once.
    for (size_t p = t.find("..ATIL 3\n"); p != std::string::npos; p = t.find("..ATIL 3\n", p + 1))
        n++;
    EXPECT_EQ(n, size_t(ZERA_MAX_SYMBOLS));
    // One message 44 for the whole element, not one per character over the bound.
    EXPECT_EQ(meldinger(), std::vector<std::string>{"MSTEMTAB 44"});
}

TEST_F(EksportTest, ArcsTakeTheRadiusSignAndTheBigArcRule)
{
    struct {
        double sveip;
        double radius;
        int storbue;
    } rader[] = {{M_PI / 2, -5, 0}, {-M_PI / 2, 5, 0}, {1.5 * M_PI, -5, 1}, {-1.5 * M_PI, 5, 1}};
    std::vector<std::unique_ptr<MSElement>> buer;
    for (const auto &r : rader)
        buer.push_back(bue({10, 10, 0}, 5, 0, r.sveip, "3001"));
    StartEksportKjoering();
    for (size_t i = 0; i < buer.size(); i++) {
        const auto &r = rader[i];
        SCOPED_TRACE(r.sveip);
        ASSERT_EQ(KlassifiserElement(buer[i].get(), 0, "3001", 0, 0), ARC_ELM);
        EXPECT_EQ(Elm.type, ZERA_BUE);
        EXPECT_NEAR(Elm.radius, r.radius, 1e-9);
        EXPECT_EQ(Elm.storbue, r.storbue);
        // The start lies 5 m east of the centre, at angle 0; the centre is the third point, index
        // 2.
        ASSERT_EQ(Elm.pointCount, 3);
        EXPECT_NEAR(Elm.E[0], 15, 1e-9); // start
        EXPECT_NEAR(Elm.N[0], 10, 1e-9);
        EXPECT_NEAR(Elm.E[2], 10, 1e-9); // centre
        EXPECT_NEAR(Elm.N[2], 10, 1e-9);
    }
    AvsluttEksportKjoering();

    // An arc is written from its start to its end, whatever its radius's
    // sign: it is indexed with its serial as it is (the index is kept from
    // level 4, where areas refer to it).
    data_->hode.zeraNivaa = 4;
    uint32_t a = legg(bue({10, 10, 0}, 5, 0, M_PI / 2, "3001").get());
    uint32_t b = legg(bue({10, 10, 0}, 5, 0, -M_PI / 2, "3001").get());
    // init_dgn2zera opens the run before StartEksportKjoering, the order the header asks of
    // EksporterTegning.
    ASSERT_EQ(init_dgn2zera(path("tema.tem").c_str(), path("e.tmp").c_str(), &data_->hode, nullptr), 0);
    StartEksportKjoering();
    EksporterElement(a, mdlModelRef_getActive(), 0);
    EksporterElement(b, mdlModelRef_getActive(), 0);
    // Serials 1 and 2 come back as they are for both signs of radius; a position 1000 past b has
    // no member and answers 0.
    EXPECT_EQ(FinnEksportIdForFilpos(a, mdlModelRef_getActive()), 1);
    EXPECT_EQ(FinnEksportIdForFilpos(b, mdlModelRef_getActive()), 2);
    EXPECT_EQ(FinnEksportIdForFilpos(b + 1000, mdlModelRef_getActive()), 0);
    AvsluttEksportKjoering();
}

TEST_F(EksportTest, ThreeDimensionalArcsAreMadePlanarOnlyWhenTheirEndsDiffer)
{
    make3d();
    // Builds an arc through three points on a 5 m radius about 10000, 10000 UOR: the start lies
    // east, the end north, and the middle point at 45° with its z halfway between the ends'. The
    // centre c is never passed.
    auto bue3d = [&](double z0, double z1) {
        // An arc tilted about the y axis so its ends lie at z0 and z1.
        DPoint3d c{10000, 10000, 0}, s{15000, 10000, z0 * 1000}, e{10000, 15000, z1 * 1000};
        DPoint3d m{10000 + 5000 / std::sqrt(2.0), 10000 + 5000 / std::sqrt(2.0), (z0 + z1) * 500};
        (void)c;
        auto el = dgntest::newElement();
        EXPECT_EQ(mdlArc_createByPoints(el.get(), nullptr, &s, &m, &e), 0);
        sett(el.get(), "3001");
        return el;
    };
    // Ends 0.05 m apart in height, then 0.2 m; both keep their heights as read.
    auto lik = bue3d(10.0, 10.05);
    auto ulik = bue3d(10.0, 10.2);
    // An arc in a vertical plane is a line seen from above.
    DPoint3d s2{10000, 10000, 0}, m2{12000, 10000, 2500}, e2{14000, 10000, 1000};
    auto skraa = dgntest::newElement();
    ASSERT_EQ(mdlArc_createByPoints(skraa.get(), nullptr, &s2, &m2, &e2), 0);
    sett(skraa.get(), "3001");
    StartEksportKjoering();
    ASSERT_EQ(KlassifiserElement(lik.get(), 0, "3001", 0, 0), ARC_ELM);
    DPoint3d endeLik[2];
    double sveipLik = 0;
    ASSERT_EQ(mdlArc_extract(endeLik, nullptr, &sveipLik, nullptr, nullptr, nullptr, nullptr, lik.get()), 0);
    EXPECT_NEAR(Elm.H[0], 10.0, 1e-6);
    EXPECT_NEAR(Elm.H[1], 10.05, 1e-6);

    ASSERT_EQ(KlassifiserElement(ulik.get(), 0, "3001", 0, 0), ARC_ELM);
    // Start, end and centre as read; the radius of the arc rebuilt in the plane.
    EXPECT_NEAR(Elm.H[0], 10.0, 1e-6);
    EXPECT_NEAR(Elm.H[1], 10.2, 1e-6);
    EXPECT_LT(Elm.radius, 0);
    EXPECT_EQ(Elm.storbue, 0);

    // Clears the unknown list so ukjente() gives only this arc's message, 39 under level 3001.
    Bmw.unknownCount = 0;
    EXPECT_EQ(KlassifiserElement(skraa.get(), 0, "3001", 0, 0), 0);
    EXPECT_EQ(ukjente(), std::vector<std::string>{"39 3001"});
    // notImported is indexed by ZERA type minus one; the refused arc counts once under ZERA_BUE.
    EXPECT_EQ(Bmw.notImported[ZERA_BUE - 1], 1);
    AvsluttEksportKjoering();
}

TEST_F(EksportTest, AnUnselectedFkbGroupIsReportedAndNotExported)
{
    leggLinje({{1, 1, 0}, {2, 2, 0}}, "3001");
    leggLinje({{3, 3, 0}, {4, 4, 0}}, "1012");
    // The table is loaded by the run; the group is unselected before the
    // first element, as the dialogs leave it.
    ASSERT_EQ(mt_init(path("tema.tem").c_str(), 1), 0);
    // Every group but KYS stays selected; the line on 3001 is the one reported with 26.
    for (int i = 0; i < Fkbtab.count; i++)
        Fkbtab.selected[i] = strcmp(Fkbtab.group[i], "KYS") != 0;
    // The 1012 line is written as serial 1: the left-out element takes no serial.
    std::string t = elementer();
    EXPECT_EQ(t, ".LINJE 1:\n..LTEMA 1012\n..DATO 20240315\n..N\xD8\n300 300\n400 400\n.SLUTT\n");
    EXPECT_EQ(ukjente(), std::vector<std::string>{"26 3001"});
    EXPECT_EQ(Bmw.notImported[ZERA_LINJE - 1], 1);
}

TEST_F(EksportTest, RastersShownInTheViewAreWrittenAndCopiedBesideTheZeraFile)
{
    fs::create_directories(path("bilder"));
    fs::create_directories(path("zera"));
    zvlib::copyText(data_->zeraFil, path("zera/ut.zer").c_str());
    // Two small BMP files the host reads the size of.
    auto bmp = [&](const std::string &navn, int w, int h, char fyll) {
        std::string b(54, '\0');
        b[0] = 'B', b[1] = 'M';
        auto put = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; i++)
                b[at + i] = char((v >> (8 * i)) & 0xFF);
        };
        put(2, 54 + 4);
        put(10, 54);
        put(14, 40);
        put(18, uint32_t(w));
        put(22, uint32_t(h));
        b[26] = 1;
        b[28] = 24;
        b += std::string(4, fyll);
        std::ofstream(path(navn), std::ios::binary) << b;
    };
    bmp("bilder/skjult.bmp", 10, 20, 'a');
    bmp("bilder/kart.bmp", 100, 50, 'b');
    ASSERT_EQ(mdlRaster_initialize(), 0);
    DgnRasterRef skjult = 0, kart = 0;
    ASSERT_EQ(mdlRaster_fileOpen(&skjult, path("bilder/skjult.bmp").c_str(), 0), 0);
    ASSERT_EQ(mdlRaster_fileOpen(&kart, path("bilder/kart.bmp").c_str(), 0), 0);
    DPoint3d o{1000, 2000, 0};
    // Both rasters start at 1000, 2000 UOR, E 1 and N 2 m; kart spans 100000 by 50000 UOR, so its
    // corners run to E 101 and N 52 (5200 10100), and 100 m over 100 pixels gives the pixel size
    // 1.00.
    ASSERT_EQ(mdlRaster_geoReferenceInfoSet(skjult, &o, 100000, 200000), 0);
    ASSERT_EQ(mdlRaster_geoReferenceInfoSet(kart, &o, 100000, 50000), 0);
    // skjult is shown in view 2 only and kart in view 1; only kart is written and copied.
    ASSERT_EQ(mdlRaster_renderingInfoSet(skjult, 0x2u), 0); // view 2 only
    ASSERT_EQ(mdlRaster_renderingInfoSet(kart, 0x1u), 0);

    leggLinje({{1, 1, 0}, {2, 2, 0}}, "1012");
    zvlib::copyText(data_->zeraFil, path("zera/ut.zer").c_str());
    std::string t = elementer();
    // The raster follows the elements with the next serial, 2, and its file name is written
    // without the folder.
    EXPECT_EQ(t, ".LINJE 1:\n..LTEMA 1012\n..DATO 20240315\n..N\xD8\n100 100\n200 200\n"
                 ".RASTER 2:\n..DATO 20240315\n..BILDE\n...BILDE-SYS 22\n...BILDE-TYPE BMP\n"
                 "...BILDE-FIL \"kart.bmp\"\n..PIXEL-ST\xD8RR 1.00 1.00\n..N\xD8\n200 100\n200 10100\n5200 10100\n5200 100\n"
                 ".SLUTT\n");
    EXPECT_EQ(lesFil(path("zera/kart.bmp")), lesFil(path("bilder/kart.bmp")));
    EXPECT_FALSE(fs::exists(path("zera/skjult.bmp")));
    EXPECT_TRUE(meldinger().empty());

    // Another image of that name in the ZERA folder stays as it is.
    bmp("zera/kart.bmp", 100, 50, 'c');
    std::string annen = lesFil(path("zera/kart.bmp"));
    elementer();
    EXPECT_EQ(lesFil(path("zera/kart.bmp")), annen);
    // The source differs from that file, so the check before this one would fail had the copy gone
    // ahead.
    EXPECT_NE(lesFil(path("bilder/kart.bmp")), annen);
    EXPECT_EQ(meldinger(), std::vector<std::string>{"MSTEMTAB 47"});
    mdlRaster_detach(skjult);
    mdlRaster_detach(kart);
}

TEST_F(EksportTest, TheFenceRouteExportsOnlyFenceContentAndDeletesItsCopies)
{
    leggLinje({{1, 1, 0}, {2, 2, 0}}, "1012");       // inside
    leggLinje({{50, 50, 0}, {60, 60, 0}}, "1012");   // outside
    leggLinje({{5, 5, 0}, {15, 5, 0}}, "1012");      // crossing: clipped
    // The fence is the square from 0 to 10000 UOR, E and N 0 to 10 m, and clipping is locked on.
    DPoint3d gjerde[4] = {{0, 0, 0}, {10000, 0, 0}, {10000, 10000, 0}, {0, 10000, 0}};
    ASSERT_EQ(mdlFence_fromPoints(gjerde, 4, 0), 0);
    ASSERT_EQ(mdlParams_setLock(LOCK_FENCE_CLIP, 1), 0);
    data_->brukGjerde = 1;
    data_->hode.zeraNivaa = 2;
    const int foer = antallElementer();
    mdlhost_clearCommandStateLog();
    std::string t = elementer();
    // The crossing line from E 5 to 15 at N 5 comes out cut at the fence, 500 500 to 500 1000; the
    // outside line is absent.
    EXPECT_EQ(t, ".LINJE 1:\n..LTEMA 1012\n..DATO 20240315\n..N\xD8\n100 100\n200 200\n"
                 ".LINJE 2:\n..LTEMA 1012\n..DATO 20240315\n..N\xD8\n500 500\n500 1000\n.SLUTT\n");
    // The element count is as before the run, so the clipped copies made for the export are gone
    // again.
    EXPECT_EQ(antallElementer(), foer);
    EXPECT_EQ(mdlhost_fenceCommandActive(), 0);
    // The log, cleared before the run, holds only default: the fence command has ended.
    EXPECT_STREQ(mdlhost_commandStateLog(), "default\n");

    // At level 3 the whole model is exported even with a fence.
    data_->hode.zeraNivaa = 3;
    t = elementer();
    EXPECT_NE(t.find(".LINJE 3:"), std::string::npos) << t;
    EXPECT_EQ(antallElementer(), foer);
}

TEST_F(EksportTest, AnAbortStopsTheScanButTheRunEnds)
{
    for (int i = 0; i < 5; i++)
        leggLinje({{double(i), 0, 0}, {double(i), 1, 0}}, "1012");
    // The abort is asked for before the run: only the first line is written, yet the text still
    // ends with .SLUTT.
    mdlSystem_extendedAbortEnable(1);
    mdlhost_requestAbort(1);
    std::string t = elementer();
    mdlSystem_extendedAbortEnable(0);
    EXPECT_EQ(t, ".LINJE 1:\n..LTEMA 1012\n..DATO 20240315\n..N\xD8\n0 0\n100 0\n.SLUTT\n");
}

// The index and its grid are kept only where areas look them up: from
// level 4.  There each position (of its model) and id answers with its
// first member, the grid gives every member near a point once, in member
// order, however many were added, and whether they went to temporary files
// or, when none can be made there, stayed in memory with a message; adds
// after lookups are found too.
TEST_F(EksportTest, TheExportIndexIsKeptFromLevelFourAndAnswersItsFirstMembers)
{
    // First at the fixture's starting level: the full export writes the line, and exporting it
    // again in a run of its own keeps no index.
    uint32_t a = leggLinje({{1, 1, 0}, {2, 2, 0}}, "1012");
    std::string t = elementer();
    ASSERT_NE(t.find(".LINJE 1:"), std::string::npos) << t;
    ASSERT_EQ(init_dgn2zera(path("tema.tem").c_str(), path("e.tmp").c_str(), &data_->hode, nullptr), 0);
    StartEksportKjoering();
    EksporterElement(a, mdlModelRef_getActive(), 0);
    EXPECT_EQ(EksportIndeksAntall(), 0) << "level 3 keeps no index";
    EXPECT_EQ(FinnEksportIdForFilpos(a, mdlModelRef_getActive()), 0);
    AvsluttEksportKjoering();

    data_->hode.zeraNivaa = 4;
    const DgnModelRefP m = mdlModelRef_getActive();
    // Another model's handle: the same positions there are other members.
    const DgnModelRefP m2 = m + 7;
    struct Tilfelle {
        const char *navn;
        int n;      // members added before the first lookup
        int senere; // members added after it
        int steg;   // every steg-th member checked
        const char *temp; // the temporary folder; null: the default
    };
    // A folder that does not exist, so no temporary file can be made there and the case expects
    // one message.
    const std::string mangler = path("finnes-ikke");
    const Tilfelle tilfeller[] = {
        {"a few thousand", 5000, 0, 1, nullptr},
        {"many runs of the tables, then more", 100000, 40000, 37, nullptr},
        {"no temporary folder", 5000, 3000, 1, mangler.c_str()},
    };
    // Member i: id i/2+1 for 2k and 2k+1 (the second negated), sharing end
    // points; every tenth position comes again under a later id; the last
    // of each hundred lies in the other model at the position before.
    auto id = [](int i) { return i % 2 ? -(i / 2 + 1) : i / 2 + 1; };
    auto pos = [](int i) { return i % 10 == 9 ? uint32_t(1000 + i - 9) : uint32_t(1000 + i); };
    auto modell = [&](int i) { return i % 100 == 99 ? m2 : m; };
    for (const Tilfelle &c : tilfeller) {
        SCOPED_TRACE(c.navn);
        mdlSystem_defineCfgVar("ZVZERA_TEMP", c.temp);
        const int meldingerFoer = mdlhost_messageCenterCount();
        StartEksportKjoering();
        auto leggTil = [&](int fra, int til) {
            for (int i = fra; i < til; i++) {
                // Each member's two points go into Elm first, at E = i / 2 and N 0 and 1, so
                // members 2k and 2k + 1 share both points.
                eksport::tomElm();
                const DPoint3d p[2] = {{double(i / 2), 0, 0}, {double(i / 2), 1, 0}};
                eksport::LagreKoordinater(p, 2, false);
                LeggTilEksportIndeks(id(i), modell(i), pos(i), uint32_t(i % 3));
            }
        };
        auto sjekk = [&](int antall) {
            ASSERT_EQ(EksportIndeksAntall(), antall);
            for (int i = 0; i < antall; i += c.steg) {
                EksportIndeksPost p{};
                ASSERT_EQ(LesEksportIndeksPost(i, &p), 1) << i;
                EXPECT_EQ(p.id, id(i));
                EXPECT_EQ(p.filePos, pos(i));
                EXPECT_EQ(p.graphicGroup, uint32_t(i % 3));
                // Ids come in pairs, positive first: for i = 3, id(3) = -2, and a lookup of 2
                // answers member 2, the first whose id is 2 or -2.
                const int forste = i - i % 2;
                ASSERT_EQ(FinnEksportIndeksPost(-id(i), &p), 1) << i;
                EXPECT_EQ(p.id, id(forste)) << "the first member of the id";
                EXPECT_EQ(p.filePos, pos(forste));
                // The first member at the position in its model.
                int f = i;
                if (i % 100 != 99)
                    f = i % 10 == 9 ? i - 9 : i;
                EXPECT_EQ(FinnEksportIdForFilpos(pos(i), modell(i)), id(f)) << i;
            }
            EksportIndeksPost p{};
            EXPECT_EQ(LesEksportIndeksPost(antall, &p), 0);
            EXPECT_EQ(LesEksportIndeksPost(-1, &p), 0);
            // Ids run from 1 to antall / 2, so antall / 2 + 1 was never given; for 5000 members
            // that is 2501.
            EXPECT_EQ(FinnEksportIndeksPost(antall / 2 + 1, &p), 0) << "an id never given";
            EXPECT_EQ(FinnEksportIndeksPost(INT32_MIN, &p), 0);
            EXPECT_EQ(FinnEksportIdForFilpos(uint32_t(1000 + antall), m), 0);
            // In m2 only positions ending in 90 are used (1090, 1190 and so on), so 1000 there has
            // no member.
            EXPECT_EQ(FinnEksportIdForFilpos(1000, m2), 0) << "a position of the other model only";
            // A point at (x, 1) must give exactly members 2x and 2x + 1, once each and in member
            // order, for the first, an inner and the last pair.
            for (double x : {0.0, 7.0, double(antall / 2 - 1)}) {
                std::vector<int> kand;
                eksport::kandidater(DPoint3d{x, 1, 0}, kand);
                std::vector<int> ventet;
                for (int i = 2 * int(x); i < 2 * int(x) + 2; i++)
                    ventet.push_back(i);
                EXPECT_EQ(kand, ventet) << x;
            }
            std::vector<int> kand;
            eksport::kandidater(DPoint3d{-10, 1, 0}, kand);
            EXPECT_TRUE(kand.empty());
        };
        leggTil(0, c.n);
        sjekk(c.n);
        if (c.senere > 0) {
            leggTil(c.n, c.n + c.senere);
            sjekk(c.n + c.senere);
        }
        // The active model under its other handle answers for it, either way.
        const uint32_t ny = uint32_t(1000 + 2 * (c.n + c.senere));
        LeggTilEksportIndeks(424242, MDLHOST_NO_MODEL, ny, 0);
        EXPECT_EQ(FinnEksportIdForFilpos(ny, m), 424242);
        EXPECT_EQ(FinnEksportIdForFilpos(1000, MDLHOST_NO_MODEL), id(0));
        EXPECT_EQ(FinnEksportIdForFilpos(1000, m2), 0);
        EXPECT_EQ(mdlhost_messageCenterCount() - meldingerFoer, c.temp != nullptr ? 1 : 0);
        AvsluttEksportKjoering();
        // Ending the run empties the index.
        EXPECT_EQ(EksportIndeksAntall(), 0);
    }
}

// Cuts the run's unlinked index files of the given size (every one: 0)
// to nothing, as a lost or damaged temporary disk would; how many.
int kuttIndeksfiler(off_t storrelse)
{
    // Walks this process's open descriptors; index files are known by zvzeraidx in their link
    // target, which still shows after the file is unlinked.
    int n = 0;
    for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string maal = std::filesystem::read_symlink(e.path(), ec).string();
        if (ec || maal.find("zvzeraidx") == std::string::npos)
            continue;
        // Reopens the file through its /proc entry and cuts it with ftruncate; a failed open, stat
        // or truncate is not counted.
        const int fd = open(e.path().c_str(), O_RDWR);
        if (fd < 0)
            continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && (storrelse == 0 || st.st_size == storrelse) && ftruncate(fd, 0) == 0)
            n++;
        close(fd);
    }
    return n;
}

// A temporary folder that fills up while the index is written: what was
// written moves to memory, and every byte and record reads back as given,
// duplicates in the order they came.
TEST(EksportLager, AFullDiskKeepsEveryByteInMemory)
{
    const std::string katalog = (fs::temp_directory_path() / "").string();
    struct rlimit foer {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &foer), 0);
    // A write past the file-size limit raises SIGXFSZ, which ends the process by default; with it
    // ignored, the write fails instead and the store can react.
    const auto gammel = signal(SIGXFSZ, SIG_IGN);
    struct Post {
        uint32_t k;
        int32_t nr;
        bool operator<(const Post &o) const { return k < o.k; }
    };
    // Limits of 1 byte (0 stands for it), 100000 and 300000 bytes; 120000 writes of 3 bytes make
    // 360000, so every case passes its limit.
    for (rlim_t grense : {rlim_t(0), rlim_t(100000), rlim_t(300000)}) {
        SCOPED_TRACE(grense);
        struct rlimit r = foer;
        r.rlim_cur = grense == 0 ? 1 : grense;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
        eksport::TempLager l;
        eksport::SortertLager<Post> s;
        ASSERT_TRUE(l.aapne(katalog));
        ASSERT_TRUE(s.aapne(katalog));
        std::vector<uint8_t> alt;
        std::vector<Post> poster;
        for (int i = 0; i < 120000; i++) {
            const uint8_t b[3] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i * 7)};
            l.skriv(b, sizeof b);
            alt.insert(alt.end(), b, b + 3);
            // The product wraps in unsigned 32 bits and is reduced below 5000, so keys repeat and
            // duplicates test the order kept for equal keys.
            poster.push_back(Post{uint32_t(i * 2654435761u) % 5000u, i});
            s.legg(poster.back());
            // Reads five bytes from the middle of what is written so far: i = 9973 reads at offset
            // 14959 out of 29922 bytes.
            if (i % 9973 == 0 && i > 0) {
                uint8_t c[5];
                const uint64_t off = uint64_t(i) * 3 / 2;
                l.les(off, c, sizeof c);
                EXPECT_EQ(std::vector<uint8_t>(c, c + 5), std::vector<uint8_t>(alt.begin() + off, alt.begin() + off + 5));
            }
        }
        std::vector<Post> lest;
        // Reads every record from key 0 on; the callback returns true each time to go on.
        s.fra(Post{0, 0}, [&](const Post &p) {
            lest.push_back(p);
            return true;
        });
        // The limit is restored before the checks, so the reads below run without it.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &foer), 0);
        EXPECT_TRUE(l.feilet());
        EXPECT_TRUE(s.feilet());
        EXPECT_FALSE(l.tapt());
        EXPECT_FALSE(s.tapt());
        std::vector<uint8_t> igjen(alt.size());
        l.les(0, igjen.data(), igjen.size());
        EXPECT_TRUE(igjen == alt);
        // The merged runs first, then the records added since.
        const size_t runs = poster.size() / s.RUN * s.RUN;
        std::stable_sort(poster.begin(), poster.begin() + std::ptrdiff_t(runs));
        std::stable_sort(poster.begin() + std::ptrdiff_t(runs), poster.end());
        ASSERT_EQ(lest.size(), poster.size());
        for (size_t i = 0; i < lest.size(); i++)
            ASSERT_TRUE(lest[i].k == poster[i].k && lest[i].nr == poster[i].nr) << i;
    }
    signal(SIGXFSZ, gammel);
}

// An index whose temporary file gives back less than was written answers
// nothing, says so once, and the export fails whole: references taken from
// zeros would point at the wrong elements without a word.
TEST_F(EksportTest, AnIndexThatCannotBeReadBackStopsTheExport)
{
    data_->hode.zeraNivaa = 4;
    // The default temporary folder, so the index goes to files kuttIndeksfiler can reach.
    mdlSystem_defineCfgVar("ZVZERA_TEMP", nullptr);
    const DgnModelRefP m = mdlModelRef_getActive();
    struct Tilfelle {
        const char *navn;
        int n;
        off_t fil;        // the file cut: its size (0: every one)
        bool medId;       // the first lookup by id, which merges its runs
    };
    const Tilfelle tilfeller[] = {
        {"the members", 6000, 0, false},
        {"a run of the id table", 40000, off_t(eksport::SortertLager<uint64_t>::RUN * 8), true},
    };
    for (const Tilfelle &c : tilfeller) {
        SCOPED_TRACE(c.navn);
        const std::string elementer = path("kutt.tmp"), zera = path("kutt.zer");
        ASSERT_EQ(init_dgn2zera(path("tema.tem").c_str(), elementer.c_str(), &data_->hode, nullptr), 0);
        const int meldingerFoer = mdlhost_messageCenterCount();
        StartEksportKjoering();
        for (int i = 0; i < c.n; i++) {
            eksport::tomElm();
            const DPoint3d p[2] = {{double(i), 0, 0}, {double(i), 1, 0}};
            eksport::LagreKoordinater(p, 2, false);
            LeggTilEksportIndeks(i + 1, m, uint32_t(1000 + i), 0);
        }
        // At least one index file must have been cut, or the case tests nothing.
        ASSERT_GT(kuttIndeksfiler(c.fil), 0);
        EksportIndeksPost p{};
        if (c.medId) {
            EXPECT_EQ(FinnEksportIndeksPost(1, &p), 0);
        }
        // After the cut, reads answer nothing and leave the zeroed p as it was.
        EXPECT_EQ(LesEksportIndeksPost(0, &p), 0);
        EXPECT_EQ(p.id, 0);
        EXPECT_EQ(FinnEksportIdForFilpos(1000, m), 0);
        AvsluttEksportKjoering();
        EXPECT_EQ(mdlhost_messageCenterCount() - meldingerFoer, 1);
        // exit_dgn2zera returns 3 and writes no ZERA file.
        EXPECT_EQ(exit_dgn2zera(path("kutt.log").c_str(), zera.c_str(), elementer.c_str(), path("tema.tem").c_str(),
                                "", "", nullptr),
                  3);
        EXPECT_FALSE(std::filesystem::exists(zera));
    }
}

TEST_F(EksportTest, LongTextsAreCutToTheirFieldWithAMessage)
{
    std::string lang(300, 'x');
    legg(tekst(lang.c_str(), {1, 1, 0}, 0, "1010").get());
    std::string t = elementer();
    // The field keeps ZERA_TEXT_LEN - 1 of the 300 characters.
    EXPECT_NE(t.find("..STRENG " + std::string(ZERA_TEXT_LEN - 1, 'x') + "\n"), std::string::npos);
    EXPECT_EQ(meldinger(), std::vector<std::string>{"MSTEMTAB 43"});
}

} // namespace

namespace {

TEST_F(EksportTest, AtLevelFourGroupedTextsAndSharedCellsAreReported)
{
    data_->hode.zeraNivaa = 4;
    legg(tekst("Navn", {1, 1, 0}, 0, "1010", 3).get());
    auto el = dgntest::newElement();
    DPoint3d o{7000, 8000, 0};
    ASSERT_EQ(mdlSharedCell_create(el.get(), 0, &o, nullptr, nullptr, u"KRYSS", nivaa("2101")), 0);
    sett(el.get(), "2101", 3);
    legg(el.get());
    legg(tekst("Fri", {2, 2, 0}, 0, "1010").get());
    EXPECT_EQ(elementer(), ".TEKST 1:\n..TTEMA 1010\n..DATO 20240315\n..STRENG Fri\n..N\xD8\n200 200\n.SLUTT\n");
    // At level 4 the text and the shared cell in group 3 are refused under their levels with 28
    // and 29, while the ungrouped text is written as serial 1.
    EXPECT_EQ(ukjente(), (std::vector<std::string>{"28 1010", "29 2101"}));
    EXPECT_EQ(Bmw.notImported[ZERA_TEKST - 1], 1);
    // The shared cell counts under ZERA_PUNKT, the type it is written as elsewhere in this file.
    EXPECT_EQ(Bmw.notImported[ZERA_PUNKT - 1], 1);
}

} // namespace
