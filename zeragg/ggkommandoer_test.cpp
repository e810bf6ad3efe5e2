// The GIS build's editing commands on SQLite and on PostgreSQL: the active
// feature onto located, selected and fenced elements (attached once, other
// features kept, counted in the message field), an element too full for
// the link, and complex shapes in a fence rebuilt filled.
#include <algorithm>
#include <cstring>

#include "ggkommandoer.h"
#include "ggkommandoer_testing.h"

namespace {

using ggtesting::GGKommandoTest;

// Each test runs once per database backend. The fixture starts every test in locate mode, with no
// changes counted and 2001L active.
class EndreFeature : public GGKommandoTest {
  protected:
    void SetUp() override
    {
        GGKommandoTest::SetUp();
        if (HasFatalFailure())
            return;
        // antallEndret is global and carries over from earlier tests, so it is zeroed here.
        data_.brukGjerde = 0;
        antallEndret = 0;
        ASSERT_EQ(mdlhost_gisSetActiveFeature(feature("2001L")), 0);
    }
    // A data point in metres on the running command.
    static int pek(double x, double y)
    {
        DPoint3d p{x, y, 0};
        Metre m;
        return mdlhost_dataPoint(&p, 0, 0.5, nullptr);
    }
    static uint32_t farge(const MSElement *el)
    {
        // Only the colour is read.
        uint32_t f = 0;
        mdlElement_getSymbology(&f, nullptr, nullptr, el);
        return f;
    }
};

TEST_P(EndreFeature, ALocatedElementGetsTheActiveFeatureOnceAndTheCountShows)
{
    auto uten = linje({{0, 0, 0}, {10, 0, 0}});
    uint32_t farge1 = 1;
    mdlElement_setSymbology(uten.get(), &farge1, nullptr, nullptr);
    ElementID a = id(legg(uten.get()));
    auto med = linje({{0, 20, 0}, {10, 20, 0}});
    mdlElement_setSymbology(med.get(), &farge1, nullptr, nullptr);
    ElementID b = id(legg(med.get(), {"1001L"}));
    auto har = linje({{0, 40, 0}, {10, 40, 0}});
    uint32_t c = legg(har.get(), {"2001L"});
    auto foer = les(c);

    // brukGjerde is 0 and nothing is selected, so elements are located one at a time.
    ASSERT_EQ(EndreElementFeature(nullptr), 0);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_MODIFY);
    EXPECT_FALSE(felt(2).empty()) << "the prompt for a located element";

    // Without features: the feature and its symbology.
    ASSERT_EQ(pek(5, 0), 0);
    // The attach with symbology turns colour 1 into 6.
    EXPECT_EQ(koderPaa(lesId(a).get()), std::vector<std::string>{"2001L"});
    EXPECT_EQ(farge(lesId(a).get()), 6u);
    EXPECT_EQ(felt(1), "Feature 2001L: 1 elementer er endret.");
    // Locate mode restarts after each element, which zeroes the count before the next.
    EXPECT_NE(std::string(mdlhost_commandStateLog()).find("restart"), std::string::npos)
        << "the command waits for the next element";

    // With another feature: both, and its own symbology.
    ASSERT_EQ(pek(5, 20), 0);
    EXPECT_EQ(koderPaa(lesId(b).get()), (std::vector<std::string>{"1001L", "2001L"}));
    // The colour stays 1, because the link is added without symbology.
    EXPECT_EQ(farge(lesId(b).get()), 1u);
    // Each restart starts the count again: the field shows the element.
    EXPECT_EQ(felt(1), "Feature 2001L: 1 elementer er endret.");

    // Carrying it already: not rewritten, not counted.
    ASSERT_EQ(pek(5, 40), 0);
    auto etter = les(c);
    // Same size and same bytes: the element already carrying 2001L was not rewritten.
    ASSERT_EQ(mdlElement_size(etter.get()), mdlElement_size(foer.get()));
    EXPECT_EQ(std::memcmp(etter.get(), foer.get(), size_t(mdlElement_size(foer.get()))), 0);
    EXPECT_EQ(koderPaa(etter.get()), std::vector<std::string>{"2001L"});
    // The restart zeroed the count and this element added nothing, so it shows 0.
    EXPECT_EQ(felt(1), "Feature 2001L: 0 elementer er endret.");
}

TEST_P(EndreFeature, WithoutAnActiveFeatureOnlyABox)
{
    // -1 leaves no feature active.
    ASSERT_EQ(mdlhost_gisSetActiveFeature(-1), 0);
    antallEndret = 5;
    // One scripted "ok" answers the box; none left afterwards proves the box was shown.
    ASSERT_EQ(mdlhost_scriptModal(0, "ok"), 0);
    ASSERT_EQ(EndreElementFeature(nullptr), 0);
    EXPECT_EQ(mdlhost_modalAnswersLeft(), 0) << "the box was shown";
    EXPECT_EQ(boks(), "Ingen aktiv feature er valgt.");
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
    // The 5 stays, because EndreElementFeature returns before zeroing the count.
    EXPECT_EQ(antallEndret, 5);
}

TEST_P(EndreFeature, TheSelectionSetIsTakenWholeAndTheCommandEnds)
{
    // a and b are selected; utenfor is not.
    uint32_t a = leggLinje({{0, 0, 0}, {10, 0, 0}});
    uint32_t b = leggLinje({{0, 20, 0}, {10, 20, 0}}, {"1001L"});
    uint32_t utenfor = leggLinje({{0, 40, 0}, {10, 40, 0}});
    ASSERT_EQ(mdlSelect_addElement(a, 0, nullptr, 0), 0);
    ASSERT_EQ(mdlSelect_addElement(b, 0, nullptr, 0), 0);
    ElementID ia = id(a), ib = id(b);
    // A member whose element is gone is passed over.
    uint32_t borte = leggLinje({{0, 60, 0}, {10, 60, 0}});
    ASSERT_EQ(mdlSelect_addElement(borte, 0, nullptr, 0), 0);
    // borte stays in the selection set after its element is deleted. The count of 2 below shows it
    // is not counted.
    ASSERT_EQ(mdlElement_undoableDelete(les(borte).get(), borte, 0), 0);

    ASSERT_EQ(EndreElementFeature(nullptr), 0);
    // An active selection set shows the locate cursor.
    EXPECT_TRUE(mdlhost_locateCursorShown());
    // One data point handles the whole set.
    ASSERT_EQ(pek(5, 0), 0);
    EXPECT_EQ(koderPaa(lesId(ia).get()), std::vector<std::string>{"2001L"});
    EXPECT_EQ(koderPaa(lesId(ib).get()), (std::vector<std::string>{"1001L", "2001L"}));
    EXPECT_TRUE(koderPaa(les(utenfor).get()).empty());
    EXPECT_EQ(felt(1), "Feature 2001L: 2 elementer er endret.");
    // The command ended by itself after the set.
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);

    // A reset with a selection ends the command as well.
    ASSERT_EQ(EndreElementFeature(nullptr), 0);
    // With a selection active, the reset runs AvbrytEndreFeature.
    mdlhost_reset();
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
}

TEST_P(EndreFeature, SelectedElementsOfAReferenceAreSkipped)
{
    // A reference whose first element has the position of an element of
    // the active model that is not selected.
    std::string ref = dir_ + "ref.dgn";
    DPoint3d o{0, 0, 0};
    ASSERT_EQ(mdlhost_dgnCreateFile(ref.c_str(), 0, 1000.0, "m", &o), 0);
    DgnModelRefP m = 0;
    ASSERT_EQ(mdlhost_dgnOpenModel(&m, ref.c_str(), DGN_OPEN_WRITE), 0);
    MSElementDescr *d = nullptr;
    ASSERT_EQ(mdlElmdscr_new(&d, nullptr, linje({{0, 0, 0}, {10, 0, 0}}).get()), 0);
    uint32_t iRef = mdlhost_dgnAddToModel(m, d);
    mdlElmdscr_freeAll(&d);
    mdlhost_dgnCloseModel(m);
    uint32_t ikkeValgt = leggLinje({{0, 30, 0}, {10, 30, 0}});
    // The reference's element and ikkeValgt share a file position, so only the acceptor's model
    // test keeps ikkeValgt from being changed.
    ASSERT_EQ(iRef, ikkeValgt);
    DgnModelRefP r = 0;
    ASSERT_EQ(mdlRefFile_attachCoincident(&r, ref.c_str(), "Ref", "", 0, 1, 1), 0);
    uint32_t valgtPos = leggLinje({{0, 0, 0}, {10, 0, 0}});
    ElementID valgt = id(valgtPos);
    // One member is selected with the reference's model r, the other with the active model.
    ASSERT_EQ(mdlSelect_addElement(iRef, r, nullptr, 0), 0);
    ASSERT_EQ(mdlSelect_addElement(valgtPos, 0, nullptr, 0), 0);

    ASSERT_EQ(EndreElementFeature(nullptr), 0);
    ASSERT_EQ(pek(5, 0), 0);
    EXPECT_EQ(koderPaa(lesId(valgt).get()), std::vector<std::string>{"2001L"});
    EXPECT_TRUE(koderPaa(les(ikkeValgt).get()).empty());
    // Only the active model's member is changed and counted.
    EXPECT_EQ(felt(1), "Feature 2001L: 1 elementer er endret.");
}

TEST_P(EndreFeature, TheFenceWhenItIsChosenAndDefinedElseLocate)
{
    ElementID inni1 = id(leggLinje({{0, 0, 0}, {10, 0, 0}}));
    ElementID inni2 = id(leggLinje({{0, 5, 0}, {10, 5, 0}}, {"2001L"}));
    ElementID inni3 = id(leggLinje({{0, 8, 0}, {10, 8, 0}}, {"1001L"}));
    ElementID utenfor = id(leggLinje({{50, 0, 0}, {60, 0, 0}}));
    // The fence option is on, but no fence exists yet.
    data_.brukGjerde = 1;

    // Chosen but no fence: located elements, no restart after each.
    ASSERT_EQ(EndreElementFeature(nullptr), 0);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_MODIFY);
    // Cleared so that only this data point's entries are checked.
    mdlhost_clearCommandStateLog();
    // Locates utenfor, which lies outside the later fence.
    ASSERT_EQ(pek(55, 0), 0);
    EXPECT_EQ(koderPaa(lesId(utenfor).get()), std::vector<std::string>{"2001L"});
    // With the option on, the acceptor never restarts, whether or not there is a fence.
    EXPECT_EQ(std::string(mdlhost_commandStateLog()).find("restart"), std::string::npos);

    // A fence from (-1,-1) to (11,11) holds the three inni lines and leaves utenfor, at x 50 to
    // 60, outside.
    gjerde(-1, -1, 11, 11);
    ASSERT_EQ(EndreElementFeature(nullptr), 0);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
    // Processing hands each element inside to the acceptor.
    ASSERT_EQ(mdlFence_process(0), 0);
    EXPECT_EQ(koderPaa(lesId(inni1).get()), std::vector<std::string>{"2001L"});
    EXPECT_EQ(koderPaa(lesId(inni2).get()), std::vector<std::string>{"2001L"});
    EXPECT_EQ(koderPaa(lesId(inni3).get()), (std::vector<std::string>{"1001L", "2001L"}));
    // inni2 already had 2001L, so 2 of 3. With no restart, the count sums over the fence.
    EXPECT_EQ(felt(1), "Feature 2001L: 2 elementer er endret.");
}

TEST_P(EndreFeature, AnElementTooFullForTheLinkIsLeftAndNotCounted)
{
    auto el = linje({{0, 0, 0}, {10, 0, 0}});
    // Links until the element takes no more.
    int n = 0;
    // The same link is attached until the attach fails; the bound only stops a host that never
    // refuses.
    while (mdlMap_attachElementFeature(el.get(), feature("1001L"), 0, mdlModelRef_getActive()) == 0)
        ASSERT_LT(++n, 100000);
    ASSERT_GT(n, 0);
    auto foer = std::make_unique<MSElement>();
    mdlElement_memcpy(foer.get(), el.get());
    // The failed call left every byte of the element as it was.
    EXPECT_NE(LeggTilAktivFeature(el.get()), 0);
    EXPECT_EQ(std::memcmp(el.get(), foer.get(), size_t(mdlElement_size(foer.get()))), 0);

    uint32_t pos = legg(el.get());
    // The same element, written and then sent through the command's path, is neither counted nor
    // given 2001L.
    EndreFeaturePaaElement(pos);
    EXPECT_EQ(antallEndret, 0);
    std::vector<std::string> koder = koderPaa(les(pos).get());
    EXPECT_EQ(std::count(koder.begin(), koder.end(), "2001L"), 0);
}

// Every test of the suite runs for each backend.
INSTANTIATE_TEST_SUITE_P(Backends, EndreFeature, ::testing::ValuesIn(dbtesting::kBackends));

// ---- complex shapes rebuilt filled ----------------------------------------------------------

class KonverterFlater : public GGKommandoTest {
  protected:
    void SetUp() override
    {
        GGKommandoTest::SetUp();
        if (HasFatalFailure())
            return;
        // The filled cell shape must take these active values.
        uint32_t farge = 2, vekt = 3;
        int32_t stil = 1;
        mdlParams_setActive(&farge, ACTIVEPARAM_COLOR);
        mdlParams_setActive(&vekt, ACTIVEPARAM_LINEWEIGHT);
        mdlParams_setActive(&stil, ACTIVEPARAM_LINESTYLE);
    }
    void TearDown() override
    {
        // Zeroes are set again so later tests do not inherit the active symbology.
        uint32_t null = 0;
        int32_t stil = 0;
        mdlParams_setActive(&null, ACTIVEPARAM_COLOR);
        mdlParams_setActive(&null, ACTIVEPARAM_LINEWEIGHT);
        mdlParams_setActive(&stil, ACTIVEPARAM_LINESTYLE);
        GGKommandoTest::TearDown();
    }
    static MSElementDescr *lesDscr(uint32_t pos)
    {
        MSElementDescr *d = nullptr;
        // The caller frees the descriptor; it is nullptr when the read fails.
        EXPECT_NE(mdlElmdscr_read(&d, pos, mdlModelRef_getActive(), 0, nullptr), 0u);
        return d;
    }
    // form is appended to a cell header named FLATE at the origin, and the cell is written; its
    // position is returned.
    static uint32_t leggCelle(MSElementDescr *form)
    {
        MSElement hode{};
        DPoint3d o{0, 0, 0};
        EXPECT_EQ(mdlCell_create(&hode, u"FLATE", &o, 0), 0);
        MSElementDescr *d = nullptr;
        EXPECT_EQ(mdlElmdscr_new(&d, nullptr, &hode), 0);
        EXPECT_EQ(mdlElmdscr_appendDscr(d, form), 0);
        EXPECT_EQ(mdlElmdscr_validate(d, mdlModelRef_getActive()), 0);
        return leggDscr(d);
    }
};

TEST_P(KonverterFlater, WithoutAFenceOnlyABeep)
{
    int pip = mdlhost_beepCount();
    ASSERT_EQ(KonverterFlaterIGjerde(nullptr), 0);
    EXPECT_EQ(mdlhost_beepCount(), pip + 1);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
}

TEST_P(KonverterFlater, ComplexShapesAndFilledCellShapesAreRebuiltOthersStayByteForByte)
{
    uint32_t nivaa = 0;
    ASSERT_EQ(mdlLevel_create(mdlModelRef_getActive(), u"Flate", &nivaa), 0);
    // This unfilled shape's colour 5 is expected as its fill after the rebuild.
    MSElementDescr *form = kompleksForm(0, 0, 10, 10, 5, false);
    // The level and feature are set so the test can show they survive the rebuild.
    mdlElement_setProperties(&form->el, &nivaa, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    features(&form->el, {"1001F"});
    uint32_t kompleks = leggDscr(form);
    uint32_t fyltCelle = leggCelle(kompleksForm(20, 0, 30, 10, 7, true));
    uint32_t ufyltCelle = leggCelle(kompleksForm(40, 0, 50, 10, 7, false));
    uint32_t strek = leggLinje({{60, 0, 0}, {70, 0, 0}});
    std::vector<std::unique_ptr<MSElement>> foer;
    // Read before the command for a byte comparison.
    for (uint32_t p : {ufyltCelle, strek})
        foer.push_back(les(p));

    // One fence around all four elements.
    gjerde(-1, -1, 80, 11);
    ASSERT_EQ(KonverterFlaterIGjerde(nullptr), 0);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
    ASSERT_EQ(mdlFence_process(0), 0);

    // The complex shape: filled with its former colour, its level and
    // feature kept, the outline in the new header's colour.
    std::vector<uint32_t> former = avType(CMPLX_SHAPE_ELM);
    ASSERT_EQ(former.size(), 1u);
    MSElementDescr *ny = lesDscr(former[0]);
    ASSERT_NE(ny, nullptr);
    uint32_t fyll = 0, farge = 0, nyNivaa = 0;
    EXPECT_TRUE(mdlElement_isFilled(&ny->el, &fyll));
    // The fill is the former outline colour 5.
    EXPECT_EQ(fyll, 5u);
    mdlElement_getProperties(&nyNivaa, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ny->el);
    EXPECT_EQ(nyNivaa, nivaa);
    EXPECT_EQ(koderPaa(&ny->el), std::vector<std::string>{"1001F"});
    mdlElement_getSymbology(&farge, nullptr, nullptr, &ny->el);
    int deler = 0;
    // Each component has the header's colour, and the shape keeps its two components.
    for (MSElementDescr *del = ny->h.firstElem; del; del = del->h.next, ++deler) {
        uint32_t f = 99;
        mdlElement_getSymbology(&f, nullptr, nullptr, &del->el);
        EXPECT_EQ(f, farge);
    }
    EXPECT_EQ(deler, 2);
    mdlElmdscr_freeAll(&ny);
    (void)kompleks;

    // The filled shape of a cell: the active symbology, its colour the fill.
    MSElementDescr *celle = lesDscr(fyltCelle);
    ASSERT_NE(celle, nullptr);
    ASSERT_NE(celle->h.firstElem, nullptr);
    const MSElement *cf = &celle->h.firstElem->el;
    uint32_t c = 0, v = 0;
    int32_t s = 0;
    mdlElement_getSymbology(&c, &v, &s, cf);
    // The active values from SetUp.
    EXPECT_EQ(c, 2u);
    EXPECT_EQ(v, 3u);
    EXPECT_EQ(s, 1);
    EXPECT_TRUE(mdlElement_isFilled(cf, &fyll));
    // 7 was the shape's colour before.
    EXPECT_EQ(fyll, 7u);
    // The shape's own components take the active colour too.
    for (MSElementDescr *del = celle->h.firstElem->h.firstElem; del; del = del->h.next) {
        mdlElement_getSymbology(&c, nullptr, nullptr, &del->el);
        EXPECT_EQ(c, 2u);
    }
    mdlElmdscr_freeAll(&celle);

    size_t i = 0;
    // Neither the unfilled cell nor the line changed.
    for (uint32_t p : {ufyltCelle, strek}) {
        auto etter = les(p);
        ASSERT_EQ(mdlElement_size(etter.get()), mdlElement_size(foer[i].get()));
        EXPECT_EQ(std::memcmp(etter.get(), foer[i].get(), size_t(mdlElement_size(etter.get()))), 0) << p;
        ++i;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, KonverterFlater, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
