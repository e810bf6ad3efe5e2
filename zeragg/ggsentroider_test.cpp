// The GIS build's centroid and area commands on SQLite and on PostgreSQL:
// the closing message, centroids with the point feature of their
// boundaries or the fallbacks, the boundary tally, areas filled or not,
// the questions answered by scripted answers, and area features from
// centroids with a write that fails.
#include <cstring>
#include <string>
#include <vector>

#include "ggkommandoer_testing.h"
#include "ggsentroider.h"
#include "ggtopologi.h"
#include "kartmotor.h"

namespace {

using ggtesting::GGKommandoTest;

// Each test of this fixture and its subclasses runs once for each backend in dbtesting::kBackends.
class Sentroider : public GGKommandoTest {
  protected:
    void SetUp() override
    {
        GGKommandoTest::SetUp();
        if (HasFatalFailure())
            return;
        // The counts are file-scope globals that persist between tests, so they are reset before
        // each test.
        antallSentroider = antallMedGrenseFeature = antallMedAktivFeature = antallMedAktivCelle = 0;
        antallGrenser = antallNyeFlater = 0;
    }
    void TearDown() override
    {
        int32_t av = 0;
        // The fill is turned off again because the FlateFeature test sets it and later tests would
        // read it; the layer is freed in case a test left it loaded.
        mdlParams_setActive(&av, ACTIVEPARAM_FILL);
        mdlMapTLayer_free(&topologiLag);
        GGKommandoTest::TearDown();
    }

    // Squares A (0..10) and B (10..20) of seven lines in mixed directions,
    // the shared line with the codes of delt.
    void toKvadrater(const std::vector<std::string> &a, const std::vector<std::string> &b,
                     const std::vector<std::string> &delt)
    {
        leggLinje({{0, 0, 0}, {10, 0, 0}}, a);
        leggLinje({{0, 10, 0}, {0, 0, 0}}, a);
        leggLinje({{10, 10, 0}, {0, 10, 0}}, a);
        // The line at x=10 is shared by both squares, so each square has four boundaries and delt
        // decides what the shared one carries.
        leggLinje({{10, 0, 0}, {10, 10, 0}}, delt);
        leggLinje({{20, 0, 0}, {10, 0, 0}}, b);
        leggLinje({{20, 10, 0}, {20, 0, 0}}, b);
        leggLinje({{10, 10, 0}, {20, 10, 0}}, b);
    }
    // One square of four lines, each with its own codes.
    void kvadrat(double x0, const std::vector<std::vector<std::string>> &koder)
    {
        double x1 = x0 + 10;
        DPoint3d p[5] = {{x0, 0, 0}, {x1, 0, 0}, {x1, 10, 0}, {x0, 10, 0}, {x0, 0, 0}};
        for (int i = 0; i < 4; ++i)
            leggLinje({p[i], p[i + 1]}, koder[size_t(i) % koder.size()]);
    }
    // The cells of the design: origin in metres and feature codes.
    struct Celle {
        DPoint3d origo;
        std::vector<std::string> koder;
    };
    std::vector<Celle> celler()
    {
        std::vector<Celle> ut;
        for (uint32_t p : avType(CELL_HEADER_ELM)) {
            auto el = les(p);
            Celle c{};
            Metre m;
            // The cell origin is read with a Metre object in scope, so it is compared in metres,
            // for example 0 < y < 10.
            mdlCell_extract(&c.origo, nullptr, nullptr, 0, el.get());
            c.koder = koderPaa(el.get());
            ut.push_back(c);
        }
        return ut;
    }
    // The layer of the fence's elements with its areas built, as the
    // commands load it.
    static void byggLag(int flater)
    {
        ASSERT_EQ(InitTopologiLag(1, 1, flater), 0);
        mdlCurrTrans_begin();
        mdlCurrTrans_identity();
        GeoControlBlock *fcb = mdlhost_gisControlBlock();
        for (uint32_t p : posisjoner()) {
            // The current element position is set for each element as map-modify would set it,
            // then reset to 0 once loading is done.
            fcb->currentElementPosition = p;
            mdlModify_elementSingle(mdlModelRef_getActive(), p, mdlMapTLayer_loadDscr, &topologiLag);
        }
        fcb->currentElementPosition = 0;
        mdlMapTLayer_buildAreas(&topologiLag, 0, 1);
        mdlCurrTrans_end();
    }
    static std::string kjorKo()
    {
        // Running the queue executes the queued ZvCreateExit keyin; its first message field is
        // then returned.
        mdlhost_processQueue();
        return felt(1);
    }
};

TEST_P(Sentroider, TheClosingMessageShowsCentroidCountsOnlyForExactlyCtrd)
{
    antallSentroider = 7;
    antallMedGrenseFeature = 3;
    antallMedAktivFeature = 2;
    antallMedAktivCelle = 1;
    antallGrenser = 12;
    antallNyeFlater = 4;
    struct Case {
        const char *tekst;
        const char *felt1;
        const char *felt3;
    } cases[] = {
        {"ctrd", "7 sentroider: 3 med grensenes feature, 2 med aktiv feature, 1 med aktiv celle",
         "12 grenser i gjerdet."},
        {"CTRD", "4 flater er laget.", "Flatene har f\xE5tt feature fra sentroidene sine."},
        {"", "4 flater er laget.", "Flatene har f\xE5tt feature fra sentroidene sine."},
        {nullptr, "4 flater er laget.", "Flatene har f\xE5tt feature fra sentroidene sine."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tekst ? c.tekst : "(null)");
        mdlhost_clearMessageFields();
        std::string t = c.tekst ? c.tekst : "";
        // The copy gives ZvCreateExit a writable char*, while the null case is passed as null.
        ASSERT_EQ(ZvCreateExit(c.tekst ? t.data() : nullptr), 0);
        EXPECT_EQ(felt(1), c.felt1);
        EXPECT_EQ(felt(3), c.felt3);
    }
}

TEST_P(Sentroider, CentroidsTakeThePointFeatureOfTheirBoundariesAndTheKeyinShowsTheCounts)
{
    // B's shared line carries 2001L first: only 1001L is on all of B's.
    toKvadrater({"1001L"}, {"1001L"}, {"2001L", "1001L"});
    gjerde(-1, -1, 21, 11);
    ASSERT_EQ(LagSentroiderIGjerde(nullptr), 0);

    std::vector<Celle> c = celler();
    ASSERT_EQ(c.size(), 2u) << mdlhost_textWindow();
    for (const Celle &celle : c) {
        EXPECT_EQ(celle.koder, std::vector<std::string>{"1001P"});
        EXPECT_GT(celle.origo.y, 0.0);
        EXPECT_LT(celle.origo.y, 10.0);
    }
    // One cell lies on each side of the shared line at x=10, without depending on the order of the
    // cells.
    EXPECT_NE((c[0].origo.x < 10) + (c[1].origo.x < 10), 0);
    EXPECT_NE((c[0].origo.x > 10) + (c[1].origo.x > 10), 0);
    EXPECT_EQ(antallSentroider, 2);
    EXPECT_EQ(antallMedGrenseFeature, 2);
    EXPECT_EQ(antallMedAktivFeature, 0);
    EXPECT_EQ(antallMedAktivCelle, 0);
    EXPECT_EQ(antallGrenser, 7);
    EXPECT_EQ(mdlhost_inputQueueCount(), 1);
    EXPECT_EQ(ko(0), "mdl command ZvCreateExit ctrd");
    // Running the queued keyin reproduces the closing message built from the counts the callback
    // set.
    EXPECT_EQ(kjorKo(), "2 sentroider: 2 med grensenes feature, 0 med aktiv feature, 0 med aktiv celle");
    EXPECT_EQ(felt(3), "7 grenser i gjerdet.");
    // The cells are one undo step.
    EXPECT_EQ(mdlhost_undoLast(), 2);
    EXPECT_TRUE(celler().empty());
}

TEST_P(Sentroider, WithoutACommonLineFeatureTheActivePointFeatureThenTheActiveCell)
{
    struct Case {
        const char *navn;
        const char *aktivFeature; // null: none
        const char16_t *aktivCelle;
        std::vector<std::string> celleKoder; // one cell with these, or a line when empty
        int medAktivFeature, medAktivCelle;
    } cases[] = {
        {"active point feature", "2001P", u"", {"2001P"}, 1, 0},
        {"active line feature: the active cell", "2001L", u"KRYSS", {}, 0, 1},
        {"no active feature: the active cell", nullptr, u"KRYSS", {}, 0, 1},
        {"no cell: a zero-length line", nullptr, u"FINNESIKKE", {}, 0, 1},
    };
    std::string lib = dir_ + "celler.cel";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.navn);
        for (uint32_t p : posisjoner())
            mdlElement_undoableDelete(les(p).get(), p, 0);
        // Lines that share no feature; and one of 3001L, which has no point.
        kvadrat(0, {{"1001L"}, {"2001L"}});
        // -1 leaves no feature active.
        ASSERT_EQ(mdlhost_gisSetActiveFeature(c.aktivFeature ? feature(c.aktivFeature) : -1), 0);
        mdlParams_setActive(c.aktivCelle, ACTIVEPARAM_CELLNAME);
        ASSERT_EQ(mdlCell_attachLibraryEx(nullptr, lib.c_str(), nullptr), 0);
        gjerde(-1, -1, 11, 11);
        ASSERT_EQ(LagSentroiderIGjerde(nullptr), 0);
        std::vector<Celle> celle = celler();
        std::vector<uint32_t> streker = avType(LINE_ELM);
        // FINNESIKKE is not in the attached library, so PlasserSentroid draws a zero-length line,
        // which adds to the four boundary lines.
        if (std::string(c.navn).find("zero") != std::string::npos) {
            EXPECT_TRUE(celle.empty());
            EXPECT_EQ(streker.size(), 5u) << "four boundaries and the centroid";
        } else {
            ASSERT_EQ(celle.size(), 1u);
            EXPECT_EQ(celle[0].koder, c.celleKoder);
        }
        EXPECT_EQ(antallMedGrenseFeature, 0);
        EXPECT_EQ(antallMedAktivFeature, c.medAktivFeature);
        EXPECT_EQ(antallMedAktivCelle, c.medAktivCelle);
        // The active feature is current again afterwards.
        int forventet = c.aktivFeature ? feature(c.aktivFeature) : -1;
        // This checks that the callback restores the previously active feature as current, or
        // none.
        EXPECT_EQ(mdlhost_gisControlBlock()->currentFeature, forventet);
    }
    mdlParams_setActive(u"", ACTIVEPARAM_CELLNAME);
}

TEST_P(Sentroider, ExistingCentroidsAreReplacedOnlyWhenTheUserSaysSo)
{
    kvadrat(0, {{"1001L"}});
    // The point lies inside the square, so the layer counts it as an existing centroid and the
    // question is asked.
    uint32_t gammel = leggPunkt({5, 5, 0}, {"1001P"});
    gjerde(-1, -1, 11, 11);
    ASSERT_EQ(mdlhost_scriptModal(0, "cancel"), 0);
    size_t foer = posisjoner().size();
    ASSERT_EQ(LagSentroiderIGjerde(nullptr), 0);
    EXPECT_EQ(boks(), "Gjerdet har 1 sentroider fra f\xF8r. Vil du slette dem og lage nye?");
    EXPECT_EQ(posisjoner().size(), foer);
    // On cancel the callback returns before queuing its keyin, so the queue stays empty.
    EXPECT_EQ(mdlhost_inputQueueCount(), 0);

    ASSERT_EQ(mdlhost_scriptModal(0, "ok"), 0);
    ASSERT_EQ(LagSentroiderIGjerde(nullptr), 0);
    // The old centroid has been deleted before the new cell is placed.
    EXPECT_EQ(mdlElement_read(les(posisjoner().front()).get(), mdlModelRef_getActive(), gammel), DGNERR_NOTFOUND);
    EXPECT_EQ(celler().size(), 1u);
    EXPECT_EQ(antallSentroider, 1);
}

TEST_P(Sentroider, TheBoundaryTallyFindsTheFeatureEveryBoundaryCarries)
{
    struct Case {
        const char *navn;
        std::vector<std::vector<std::string>> koder; // per line of the square
        const char *punkt;                           // null: none found
    } cases[] = {
        {"all 1001L", {{"1001L"}}, "1001P"},
        {"a common 1001L beside others", {{"2001L", "1001L"}, {"1001L"}, {"1001L", "3001L"}}, "1001P"},
        {"the common code is an area code", {{"1001F"}}, nullptr},
        {"no point feature for the common line code", {{"4001L"}}, nullptr},
        {"one line without features", {{"1001L"}, {"1001L"}, {"1001L"}, {}}, nullptr},
        {"the common feature is the eleventh on a line",
         {{"1101L", "1102L", "1103L", "1104L", "1105L", "1106L", "1107L", "1108L", "1109L", "1110L", "1111L"},
          {"1111L"}},
         nullptr},
        {"the tenth is still counted",
         {{"1101L", "1102L", "1103L", "1104L", "1105L", "1106L", "1107L", "1108L", "1109L", "1110L", "1111L"},
          {"1110L"}},
         "1110P"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.navn);
        for (uint32_t p : posisjoner())
            mdlElement_undoableDelete(les(p).get(), p, 0);
        kvadrat(0, c.koder);
        byggLag(0);
        ASSERT_EQ(topologiLag.areaTable.count, 1);
        // -7 is a marker for an output left unset; it is checked only when a feature is expected.
        int f = -7;
        int rc = FindCentroidFeatureFromBoundaryFeature(&topologiLag.areaTable.areas[0], &f);
        if (c.punkt) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(f, feature(c.punkt));
        } else {
            EXPECT_EQ(rc, 0x8000);
        }
    }
    MapTArea tom{};
    int f = -1;
    // An area with no boundaries fails at the first check, before any table work.
    EXPECT_EQ(FindCentroidFeatureFromBoundaryFeature(&tom, &f), 0x8000);
}

TEST_P(Sentroider, ACentroidAtTheOriginMovesToTheCentreOfMass)
{
    kvadrat(10, {{"1001L"}});
    byggLag(0);
    ASSERT_EQ(mdlMapTLayer_createCentroids(&topologiLag), 0);
    MapTArea &a = topologiLag.areaTable.areas[0];
    ASSERT_GE(a.centroid, 0);
    // The centroid is put at the origin, the case the callback moves, before the function is
    // called directly.
    topologiLag.centroidTable.centroids[a.centroid].point = DPoint3d{0, 0, 0};
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    FlyttSentroidTilTyngdepunkt(&a);
    mdlCurrTrans_end();
    const DPoint3d &p = topologiLag.centroidTable.centroids[a.centroid].point;
    // The square from 10 to 20 by 0 to 10 has its centre at (15, 5), which reads as 15000 and 5000
    // in the layer's units.
    EXPECT_NEAR(p.x, 15000.0, 1e-6);
    EXPECT_NEAR(p.y, 5000.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Backends, Sentroider, ::testing::ValuesIn(dbtesting::kBackends));

// ---- areas -----------------------------------------------------------------------------------

class Flater : public Sentroider {};

TEST_P(Flater, NoMakesUnfilledShapesAnythingElseFilled)
{
    struct Case {
        const char *tekst;
        bool fylt;
    } cases[] = {{"no", false}, {"No fill", false}, {"NO", false}, {"N", true}, {"", true}, {nullptr, true},
                 {"fill", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tekst ? c.tekst : "(null)");
        for (uint32_t p : posisjoner())
            mdlElement_undoableDelete(les(p).get(), p, 0);
        mdlhost_clearInputQueue();
        toKvadrater({"1001L"}, {"1001L"}, {"1001L"});
        // A point in each square becomes that area's centroid, so AreaFeatureFromCentroid can give
        // both new shapes a feature.
        leggPunkt({5, 5, 0}, {"1001P"});
        leggPunkt({15, 5, 0}, {"1001P"});
        gjerde(-1, -1, 21, 11);
        std::string t = c.tekst ? c.tekst : "";
        ASSERT_EQ(LagFlaterIGjerde(c.tekst ? t.data() : nullptr), 0);
        std::vector<uint32_t> former = avType(CMPLX_SHAPE_ELM);
        ASSERT_EQ(former.size(), 2u) << mdlhost_textWindow();
        for (uint32_t p : former)
            EXPECT_EQ(mdlElement_isFilled(les(p).get(), nullptr) != 0, c.fylt);
        EXPECT_EQ(antallNyeFlater, 2);
        EXPECT_EQ(ko(0), "mdl command ZvCreateExit");
        // The queued keyin is the one without "ctrd", so the area count is shown.
        EXPECT_EQ(kjorKo(), "2 flater er laget.");
    }
}

TEST_P(Flater, ExistingAreasStayWhenTheUserSaysNo)
{
    kvadrat(0, {{"1001L"}});
    leggPunkt({5, 5, 0}, {"1001P"});
    // An existing 1001F area element covers the square, so the layer finds one area already
    // present and asks about it.
    MSElementDescr *d = kompleksForm(0, 0, 10, 10, 3, false);
    features(&d->el, {"1001F"});
    uint32_t flate = leggDscr(d);
    gjerde(-1, -1, 11, 11);
    std::vector<uint32_t> foer = posisjoner();

    ASSERT_EQ(mdlhost_scriptModal(0, "cancel"), 0);
    ASSERT_EQ(LagFlaterIGjerde(nullptr), 0);
    EXPECT_EQ(boks(), "Gjerdet har 1 flater fra f\xF8r. Vil du slette dem og lage nye?");
    EXPECT_EQ(posisjoner(), foer);
    EXPECT_EQ(mdlhost_inputQueueCount(), 0);

    // Yes: the old area goes and one new shape comes.
    ASSERT_EQ(mdlhost_scriptModal(0, "ok"), 0);
    ASSERT_EQ(LagFlaterIGjerde(nullptr), 0);
    auto gammel = std::make_unique<MSElement>();
    // After "ok" the old area element is deleted and only the new shape remains.
    EXPECT_EQ(mdlElement_read(gammel.get(), mdlModelRef_getActive(), flate), DGNERR_NOTFOUND);
    EXPECT_EQ(avType(CMPLX_SHAPE_ELM).size(), 1u);
}

TEST_P(Flater, ValidationProblemsAreAskedAboutAndCanBeDrawnInstead)
{
    // The square has no point inside it, so validation reports one area without a centroid.
    kvadrat(0, {{"1001L"}});
    gjerde(-1, -1, 11, 11);
    std::vector<uint32_t> foer = posisjoner();
    struct Case {
        const char *navn;
        std::vector<const char *> svar;
        size_t nyeElementer;
        size_t nyeFormer;
    } cases[] = {
        {"stop at the first question", {"cancel"}, 0, 0},
        {"go on, then draw the problems and stop", {"ok", "cancel"}, 1, 0},
        {"go on twice: the area is made", {"ok", "ok"}, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.navn);
        // Elements from the previous case are removed, so each case starts from the square alone.
        for (uint32_t p : posisjoner())
            if (std::find(foer.begin(), foer.end(), p) == foer.end())
                mdlElement_undoableDelete(les(p).get(), p, 0);
        for (const char *s : c.svar)
            ASSERT_EQ(mdlhost_scriptModal(0, s), 0);
        mdlhost_clearInputQueue();
        ASSERT_EQ(LagFlaterIGjerde(nullptr), 0);
        EXPECT_EQ(mdlhost_modalAnswersLeft(), 0);
        // Drawing the problems adds one element; going on twice adds the shape instead, and the
        // keyin is queued only then.
        EXPECT_EQ(posisjoner().size(), foer.size() + c.nyeElementer);
        EXPECT_EQ(avType(CMPLX_SHAPE_ELM).size(), c.nyeFormer);
        EXPECT_EQ(mdlhost_inputQueueCount(), int(c.nyeFormer));
        if (c.svar.size() == 1) {
            // rfind at position 0 checks that the box text starts with this sentence.
            EXPECT_EQ(boks().rfind("Topologien har 1 flater uten sentroide, 0 flater med flere sentroider og 0 "
                                   "sentroider utenfor flater.",
                                   0),
                      0u)
                << boks();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Flater, ::testing::ValuesIn(dbtesting::kBackends));

// ---- area features from centroids --------------------------------------------------------------

class FlateFeature : public Sentroider {
  protected:
    // A complex-shape area with feature UDEFF and a row of veg, its
    // centroid a point with the codes given.
    uint32_t flateMedSentroide(double x0, const std::vector<std::string> &sentroide)
    {
        // The area is a complex shape with UDEFF and a row linked in "veg"; the point at its
        // middle becomes its centroid.
        MSElementDescr *d = kompleksForm(x0, 0, x0 + 10, 10, 3, false);
        features(&d->el, {"UDEFF"});
        DbKolonne *r = nullptr;
        int n = 0;
        EXPECT_EQ(HentKolonneListe(&r, &n, "veg"), 0);
        EXPECT_EQ(LagreRadOgLink(&d->el, "veg", r, n, 0), 0);
        FrigiRad(r, n);
        leggPunkt({x0 + 5, 5, 0}, sentroide);
        return leggDscr(d);
    }
    static int dbLinker(const MSElement *el)
    {
        DatabaseLink *l = nullptr;
        int n = 0;
        // Returns -1 when extraction fails, so a failure can be told apart from a count of zero.
        if (mdlDB_extractLinkages(&l, &n, el) != 0)
            return -1;
        dlmSystem_mdlFree(l);
        return n;
    }
};

TEST_P(FlateFeature, AreaElementsTakeTheAreaFeatureOfTheirCentroid)
{
    uint32_t a = flateMedSentroide(0, {"1001P"});
    uint32_t b = flateMedSentroide(20, {"1001X"});
    // "1001X" still gets 1001F because only the last letter is replaced, while 3001P has no 3001F
    // and keeps UDEFF.
    uint32_t c = flateMedSentroide(40, {"3001P"}); // no 3001F
    std::snprintf(data_.zeraFil, sizeof data_.zeraFil, "c:\\data\\kart.zer");
    data_.importMaal = 0;
    // These values are set so the test can see SettFlateFeatureFraSentroid clear them.
    Elm.themeCount = 2;
    gjerde(-1, -1, 51, 11);
    int32_t fyll = 1;
    mdlParams_setActive(&fyll, ACTIVEPARAM_FILL);

    ASSERT_EQ(AreaFeatureFromCentroid(nullptr), 0);
    EXPECT_EQ(data_.importMaal, -2);
    EXPECT_STREQ(data_.zeraFil, "");
    EXPECT_EQ(Elm.themeCount, 0);
    auto borte = std::make_unique<MSElement>();
    EXPECT_EQ(mdlElement_read(borte.get(), mdlModelRef_getActive(), a), DGNERR_NOTFOUND);
    EXPECT_EQ(mdlElement_read(borte.get(), mdlModelRef_getActive(), b), DGNERR_NOTFOUND);
    EXPECT_EQ(koderPaa(les(c).get()), std::vector<std::string>{"UDEFF"}) << "its area feature is missing";

    std::vector<uint32_t> former = avType(CMPLX_SHAPE_ELM);
    ASSERT_EQ(former.size(), 3u);
    int nye = 0;
    for (uint32_t p : former) {
        if (p == c)
            continue;
        ++nye;
        auto el = les(p);
        EXPECT_EQ(koderPaa(el.get()), std::vector<std::string>{"1001F"});
        // Two linkages show that the row link survived the removal of the old feature.
        EXPECT_EQ(dbLinker(el.get()), 2) << "the feature link and the row link";
        uint32_t farge = 0;
        mdlElement_getSymbology(&farge, nullptr, nullptr, el.get());
        EXPECT_EQ(farge, 4u) << "the feature's colour";
        EXPECT_TRUE(mdlElement_isFilled(el.get(), nullptr));
    }
    EXPECT_EQ(nye, 2);
}

TEST_P(FlateFeature, AFailedWriteKeepsTheOldAreaElement)
{
    uint32_t a = flateMedSentroide(0, {"1001P"});
    gjerde(-1, -1, 11, 11);
    size_t foer = posisjoner().size();
    // One write is made to fail, so the new shape is never stored and the end of file does not
    // move.
    mdlhost_dgnFailWrites(DGNERR_DISKFULL, 1);
    ASSERT_EQ(AreaFeatureFromCentroid(nullptr), 0);
    mdlhost_dgnFailWrites(0, 0);
    EXPECT_NE(textWindow().find("Feil ved lagring av element"), std::string::npos) << textWindow();
    EXPECT_EQ(koderPaa(les(a).get()), std::vector<std::string>{"UDEFF"});
    // No element was added or removed, because the old element is deleted only after a successful
    // write.
    EXPECT_EQ(posisjoner().size(), foer);
}

TEST_P(FlateFeature, WithoutAFenceOnlyABeep)
{
    uint32_t a = flateMedSentroide(0, {"1001P"});
    int pip = mdlhost_beepCount();
    // Without a fence, AreaFeatureFromCentroid beeps and returns before anything is loaded or
    // changed.
    ASSERT_EQ(AreaFeatureFromCentroid(nullptr), 0);
    EXPECT_EQ(mdlhost_beepCount(), pip + 1);
    EXPECT_EQ(koderPaa(les(a).get()), std::vector<std::string>{"UDEFF"});
}

TEST_P(FlateFeature, TheNamedCommandsRunFromKeyins)
{
    uint32_t a = flateMedSentroide(0, {"1001P"});
    gjerde(-1, -1, 11, 11);
    // Both commands are run by name through the keyin mechanism, the same path the callbacks use
    // when they queue ZvCreateExit.
    ASSERT_EQ(mdlhost_keyin("mdl command AreaFeatureFromCentroid"), MDLHOST_KEYIN_OK);
    auto borte = std::make_unique<MSElement>();
    EXPECT_EQ(mdlElement_read(borte.get(), mdlModelRef_getActive(), a), DGNERR_NOTFOUND);
    antallNyeFlater = 3;
    ASSERT_EQ(mdlhost_keyin("mdl command ZvCreateExit"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(felt(1), "3 flater er laget.");
}

INSTANTIATE_TEST_SUITE_P(Backends, FlateFeature, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
