// The GIS build's element storage through the import writer, on SQLite and
// on PostgreSQL: features of further themes across categories, one store
// per object however often it is handed over, long lines as one chain per
// run between nodes with their end nodes, texts and point cells from the
// feature, areas as their point, the active model, and failed writes.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dgncell_testing.h"
#include "dgnskriv.h"
#include "ggimport_testing.h"
#include "zvlibutil.h"

namespace {

using ggtesting::GGImportTest;

// Fixture over the import test base. It runs once for each database backend through the
// instantiation at the end. prepare fills the feature catalogue that every test reads. SetUp and
// TearDown bracket each test with a current transform and an element index. The helpers load Elm,
// send output to a map, and read back the stored elements, node codes and messages.
class Lagre : public GGImportTest {
  protected:
    void prepare() override
    {
        std::string lib = dir_ + "celler.cel";
        dgntest::createLibrary(lib, 10000.0, u"Default");
        MSElement l{};
        DPoint3d a[2] = {{-5000, 0, 0}, {5000, 0, 0}};
        // A current transform is begun and ended, as identity, around the line alone, so the
        // cell's points are stored as given.
        mdlCurrTrans_begin();
        mdlCurrTrans_identity();
        ASSERT_EQ(mdlLine_create(&l, nullptr, a), 0);
        mdlCurrTrans_end();
        dgntest::DscrPtr d;
        dgntest::appendTop(d, &l);
        ASSERT_EQ(mdlhost_cellLibraryAddCell(lib.c_str(), u"PKT", u"", d.get()), 0);

        // Builds one feature row. mer names extra columns and verdier gives their values; both
        // start with a comma and follow the same order. A null tabell gives SQL null. For example,
        // feature(1, "2001L", 1, "veg") gives values (1, '2001L', '2001L', 1, 'veg', 0,
        // 'Lag2001L', 4, 2, 0). So every feature has colour 4, weight 2 and the level Lag plus its
        // code.
        auto feature = [](int mslink, const char *kode, int kategori, const char *tabell, const std::string &mer = "",
                          const std::string &verdier = "") {
            return "insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
                   "newdup" +
                   mer + ") values (" + std::to_string(mslink) + ", '" + kode + "', '" + kode + "', " +
                   std::to_string(kategori) + ", " + (tabell ? "'" + std::string(tabell) + "'" : "null") +
                   ", 0, 'Lag" + kode + "', 4, 2, 0" + verdier + ")";
        };
        // The tests rely on these mslinks: 1 is 2001L; 2 is 3001L, the only one in category 2 and
        // on table bygg; 3 is point 2001P with cell PKT at scale 2; 4 is text 2001T; 5 is area
        // 2001F; 6 names a cell missing from the library; 7 names a library that does not exist; 8
        // is 5001L with no table; 9 is 2002L; 10 is the template UDEFL.
        run({"insert into category (mslink, cname, indexname) values (2, 'Bygg', 'indeksb.dgn')",
             "insert into ugcategory (category, dgnfex) values (2, 'byg')",
             "create table veg (mslink integer primary key, navn varchar(60), mapid integer, kp1 integer, "
             "kp2 integer)",
             "create table bygg (mslink integer primary key, mapid integer)",
             "insert into ugtable_cat (tablename, entitynum) values ('veg', 10)",
             "insert into ugtable_cat (tablename, entitynum) values ('bygg', 11)",
             feature(1, "2001L", 1, "veg"), feature(2, "3001L", 2, "bygg"),
             feature(3, "2001P", 1, "veg", ", celllibrary, fcellname, cellscale", ", '" + lib + "', 'PKT', 2"),
             feature(4, "2001T", 1, "veg", ", fheight, fwidth, ffont, fjustification", ", 2.5, 2, 3, '7'"),
             feature(5, "2001F", 1, "veg"),
             feature(6, "2002P", 1, "veg", ", celllibrary, fcellname", ", '" + lib + "', 'MANGLER'"),
             feature(7, "2003P", 1, "veg", ", celllibrary, fcellname", ", '" + dir_ + "finnesikke.cel', 'PKT'"),
             feature(8, "5001L", 1, nullptr), feature(9, "2002L", 1, "veg"), feature(10, "UDEFL", 1, "veg")});
        // Each of the ten features also gets its ugfeature row.
        for (int i = 1; i <= 10; ++i)
            run({"insert into ugfeature (feature) values (" + std::to_string(i) + ")"});
    }
    // punktModus 1 is each test's default. The transform begun here and the element index made
    // here are ended and removed in TearDown.
    void SetUp() override
    {
        GGImportTest::SetUp();
        // When the base set-up failed, nothing else is begun.
        if (HasFatalFailure())
            return;
        data_.punktModus = 1;
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        NyElementIndeks();
    }
    // lagreNivaa4, sisteFlateSerienummer and the array of new-feature records are globals that
    // tests or the writer set. They are put back to zero here so the next test and backend start
    // clean.
    void TearDown() override
    {
        mdlCurrTrans_end();
        SlettElementIndeks();
        lagreNivaa4 = 0;
        sisteFlateSerienummer = 0;
        if (ggLagredeElementer)
            mdlDArray_destroy(ggLagredeElementer);
        ggLagredeElementer = nullptr;
        mdlCell_detachLibrary();
        GGImportTest::TearDown();
    }

    // Points the writer at a map instead of the active model. With importMaal 0 and kartnavnModus
    // 1, the tests find the elements in the named map's design file: for "Kart1", in Kart1.dgn,
    // which lukkArbeidsfiler closes before it is read. The name is copied with truncation.
    void tilKart(const char *navn)
    {
        data_.importMaal = 0;
        zeraGGBrukerGrensesnittData->kartnavnModus = 1;
        std::snprintf(zeraGGData->valgtKartnavn, sizeof zeraGGData->valgtKartnavn, "%s", navn);
    }
    // Elm as the engine hands it over in the GIS build: every theme of the
    // object counted, n points along a line.
    static void elm(int type, int serial, std::initializer_list<const char *> temaer, int n)
    {
        // Clearing all of Elm first keeps nodes, refs, text and dimensions of the previous
        // hand-over from reaching the next one.
        std::memset(&Elm, 0, sizeof Elm);
        Elm.mode = 2;
        objekt(type, temaer, serial);
        Elm.pointCount = n;
        // Points step 0.01 east and alternate north between 200 and 200.01. So n = 3 gives (100,
        // 200), (100.01, 200.01), (100.02, 200), and no two points in a row coincide.
        for (int i = 0; i < n; ++i) {
            Elm.E[i] = 100.0 + i * 0.01;
            Elm.N[i] = 200.0 + (i % 2) * 0.01;
        }
    }

    // One stored element as read back: its file position, its element type, the number of
    // components under its header (0 for a simple element) and the mslinks of the features linked
    // to it. d owns the descriptor.
    struct Element {
        uint32_t pos;
        int type, deler;
        std::vector<long> features;
        std::shared_ptr<MSElementDescr> d;
    };
    // Takes ownership of d, which is freed with all its components when the last copy of the
    // Element goes. features stays empty when the feature lookup fails.
    static Element beskriv(uint32_t pos, MSElementDescr *d)
    {
        Element e{pos, mdlElement_getType(&d->el), 0, {}, {}};
        for (MSElementDescr *k = d->h.firstElem; k; k = k->h.next)
            ++e.deler;
        long *m = nullptr;
        int n = 0;
        if (mdlMap_allElementFeatures(&d->el, &m, &n) == 0)
            e.features.assign(m, m + n);
        dlmSystem_mdlFree(m);
        e.d.reset(d, [](MSElementDescr *p) { mdlElmdscr_freeAll(&p); });
        return e;
    }
    // The elements of a design file (the active one for ""), in order.
    std::vector<Element> elementer(const std::string &fil = "")
    {
        std::vector<Element> ut;
        DgnModelRefP m = 0;
        // A map file that cannot be opened gives an empty list rather than a failure, so the tests
        // check its size.
        if (!fil.empty() && mdlWorkDgn_openFile(&m, (dir_ + fil).c_str(), 1) != 0)
            return ut;
        DgnModelRefP model = fil.empty() ? mdlModelRef_getActive() : m;
        // neste starts at pos + 1, and a read that does not move it forward still advances by one,
        // so the walk always ends at end of file. A non-zero return with a descriptor counts as an
        // element read.
        for (uint32_t pos = 1; pos < mdlModelRef_getEof(model);) {
            MSElementDescr *d = nullptr;
            uint32_t neste = pos + 1;
            if (mdlElmdscr_read(&d, pos, model, 0, &neste) != 0 && d)
                ut.push_back(beskriv(pos, d));
            pos = neste > pos ? neste : pos + 1;
        }
        // Only a file opened here is closed; the active model stays open.
        if (m)
            mdlWorkDgn_closeFile(m);
        return ut;
    }
    // (kp1, kp2) of every row of veg, "<null>" for none.
    std::multiset<std::string> noder()
    {
        // A missing node code shows as "-". So a row with kp1 5 and kp2 7 reads "5/7", and one
        // with neither reads "-/-".
        return column("select coalesce(cast(kp1 as varchar(10)), '-') || '/' || "
                      "coalesce(cast(kp2 as varchar(10)), '-') from veg");
    }
    static std::vector<std::string> meldinger()
    {
        std::vector<std::string> m;
        // Each message reads as routine name and number, for example "ZERA2DGN 29".
        for (int i = 0; i < Bmw.msgCount; ++i)
            m.push_back(std::string(Bmw.msg.rutnam[i]) + " " + std::to_string(Bmw.msg.number[i]));
        return m;
    }
};

TEST_P(Lagre, FurtherThemesLinkTheElementInTheFirstThemesMapOnly)
{
    tilKart("Kart1");
    // A curve of two themes: the engine hands it over once per theme.
    elm(ZERA_KURVE, 1, {"2001", "3001"}, 5);
    // Both hand-overs of the two-theme curve must give one element; a second store would show as a
    // third element below.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(dgnput_elm(), 0) << textWindow();
    // A further theme of the same category.
    elm(ZERA_LINJE, 2, {"2001", "2002"}, 2);
    ASSERT_EQ(dgnput_elm(), 0);
    lukkArbeidsfiler();
    auto el = elementer("Kart1.dgn");
    // There are two elements, the curve and the line, each linked to every theme's feature: 1 and
    // 2 for 2001L and 3001L, then 1 and 9 for 2001L and 2002L.
    ASSERT_EQ(el.size(), 2u) << textWindow();
    EXPECT_EQ(el[0].type, CURVE_ELM);
    EXPECT_EQ(el[0].features, (std::vector<long>{1, 2}));
    EXPECT_EQ(el[1].features, (std::vector<long>{1, 9}));
    // The 3001 theme is in category 2, whose design extension is byg. Yet no such map file is made
    // and bygg gets no row, so the element lives in the first theme's map only.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "Kart1.byg"));
    EXPECT_EQ(query("select count(*) from veg"), "2");
    EXPECT_EQ(query("select count(*) from bygg"), "0");
    // veg has one row per element, both in map 1.
    EXPECT_EQ(column("select mapid from veg"), (std::multiset<std::string>{"1", "1"}));
    // Symbology of the first feature.
    uint32_t farge = 0, vekt = 0;
    mdlElement_getSymbology(&farge, &vekt, nullptr, &el[0].d->el);
    // Colour 4 and weight 2 come from feature 1's fcolor and fweight.
    EXPECT_EQ(farge, 4u);
    EXPECT_EQ(vekt, 2u);
    // Both stored elements are entered in the element index.
    EXPECT_EQ(AntallIElementIndeks(), 2);
}

TEST_P(Lagre, AnObjectLeftOutIsLeftOutOnceWithItsTheme)
{
    // A deselected category: the further hand-overs are passed over as
    // well, and the object keeps its theme.
    zeraGGData->kategoriValgt[0] = 0;
    // With kategoriValgt[0] cleared, category 1, which holds 2001, is left out.
    elm(ZERA_LINJE, 3, {"2001", "3001", "2002"}, 2);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(dgnput_elm(), 0);
    // Elm.theme[0] is still the first theme after the further hand-overs.
    EXPECT_STREQ(Elm.theme[0], "2001");
    // Three hand-overs count as one object not imported.
    EXPECT_EQ(Bmw.notImported[ZERA_LINJE - 1], 1);
    EXPECT_TRUE(elementer().empty());
    // No feature for the theme at all: counted once.
    zeraGGData->kategoriValgt[0] = 1;
    // The first theme has no feature, and the known second theme does not save the object. The
    // count rises by one, from 1 to 2.
    elm(ZERA_LINJE, 4, {"9999", "2001"}, 2);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(dgnput_elm(), 0);
    EXPECT_EQ(Bmw.notImported[ZERA_LINJE - 1], 2);
    EXPECT_TRUE(elementer().empty());
}

TEST_P(Lagre, LinesCutIntoPiecesAreOneChainBetweenNodes)
{
    // kp sets Elm.kp codes at the given point indexes. el is the expected type and component count
    // of each stored element in order. noder is the expected set of (kp1, kp2) rows.
    struct Case {
        const char *navn;
        int punkter;
        std::vector<std::pair<int, int>> kp; // point, node code
        std::vector<std::pair<int, int>> el; // element type, pieces
        std::multiset<std::string> noder;
    } cases[] = {
        {"12000, nodes at the ends", 12000, {{0, 5}, {11999, 7}}, {{CMPLX_STRING_ELM, 3}}, {"5/7"}},
        {"5001, no nodes", 5001, {}, {{CMPLX_STRING_ELM, 2}}, {"-/-"}},
        {"20, node at 10", 20, {{0, 3}, {10, 1}, {19, 4}}, {{LINE_STRING_ELM, 0}, {LINE_STRING_ELM, 0}}, {"3/1", "1/4"}},
        {"12000, node at 7000", 12000, {{7000, 2}}, {{CMPLX_STRING_ELM, 2}, {LINE_STRING_ELM, 0}}, {"-/2", "2/-"}},
        {"2", 2, {{1, 9}}, {{LINE_STRING_ELM, 0}}, {"-/9"}},
    };
    // The cases show that 5001 points need a complex string of two components, while 5000 fit in
    // one line string. Splitting 12000 points at node point 7000 gives 7001 points (two
    // components) and 5000 points (a line string), with node 2 ending the first run and starting
    // the second.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.navn);
        // veg is emptied so noder sees only this case's rows. Elements pile up in the active
        // model, so element and index counts are taken as differences from before the write.
        mdlDB_processSQL("delete from veg");
        // Serials 1 to 5 come from the case's place, so no case reuses an object.
        int serie = static_cast<int>(&c - cases) + 1;
        elm(ZERA_LINJE, serie, {"2001"}, c.punkter);
        // Each given point gets its node code; all others stay 0 from elm.
        for (auto [i, kp] : c.kp)
            Elm.kp[i] = static_cast<int16_t>(kp);
        size_t for_ = elementer().size();
        int indeks = AntallIElementIndeks();
        ASSERT_EQ(dgnput_elm(), 0) << textWindow();
        auto el = elementer();
        ASSERT_EQ(el.size() - for_, c.el.size());
        for (size_t k = 0; k < c.el.size(); ++k) {
            EXPECT_EQ(el[for_ + k].type, c.el[k].first) << k;
            EXPECT_EQ(el[for_ + k].deler, c.el[k].second) << k;
            // Every piece links feature 1.
            EXPECT_EQ(el[for_ + k].features, std::vector<long>{1}) << k;
        }
        EXPECT_EQ(noder(), c.noder);
        // Each stored element, simple or complex, adds one index entry.
        EXPECT_EQ(AntallIElementIndeks() - indeks, static_cast<int>(c.el.size()));
    }
}

TEST_P(Lagre, TextsTakeTheirLookFromTheFeature)
{
    elm(ZERA_TEKST, 1, {"2001"}, 1);
    // The hand-over's dimensions 50 and 40 are not used. The height 2.5, width 2, font 3 and
    // justification 7 checked below are feature 4's fheight, fwidth, ffont and fjustification.
    Elm.dim[0] = 50;
    Elm.dim[1] = 40;
    std::snprintf(Elm.text, sizeof Elm.text, "Storgata");
    ASSERT_EQ(dgnput_elm(), 0) << textWindow();
    auto el = elementer();
    ASSERT_EQ(el.size(), 1u);
    char tekst[64] = {};
    DPoint3d origo{};
    TextParamWide p{};
    ASSERT_EQ(mdlText_extract(tekst, sizeof tekst, &origo, nullptr, &p, nullptr, &el[0].d->el), 0);
    EXPECT_STREQ(tekst, "Storgata");
    EXPECT_NEAR(p.size.height, 2.5, 1e-6);
    EXPECT_NEAR(p.size.width, 2.0, 1e-6);
    EXPECT_EQ(p.font, 3);
    EXPECT_EQ(p.justification, 7);
    // The text is linked to 4, the 2001T feature.
    EXPECT_EQ(el[0].features, std::vector<long>{4});
}

TEST_P(Lagre, PointCellsComeFromTheFeature)
{
    struct Case {
        const char *tema;
        int punktModus;
        int type;                        // element stored, 0 for none
        std::vector<std::string> melding; // registered
    } cases[] = {
        {"2001", 1, CELL_HEADER_ELM, {}},
        {"2001", 2, LINE_ELM, {}},
        {"2002", 1, 0, {"ZERA2DGN 29"}},
        {"2003", 1, 0, {"ZERA2DGN 32"}},
    };
    // With punktModus 1 a 2001 point is stored as the feature's cell, and with 2 as a line
    // element. 2002 names a cell missing from the library and 2003 a library that does not exist;
    // each stores nothing and registers its own message.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tema) + " " + std::to_string(c.punktModus));
        // Bmw is cleared so meldinger shows only this case's messages.
        std::memset(&Bmw, 0, sizeof Bmw);
        data_.punktModus = c.punktModus;
        // Elements of earlier cases remain, so the new count is a difference.
        size_t for_ = elementer().size();
        elm(ZERA_PUNKT, 1, {c.tema}, 1);
        ASSERT_EQ(dgnput_elm(), 0);
        auto el = elementer();
        EXPECT_EQ(meldinger(), c.melding);
        ASSERT_EQ(el.size() - for_, c.type ? 1u : 0u);
        if (!c.type)
            continue;
        EXPECT_EQ(el.back().type, c.type);
        // Both stored forms link feature 3, 2001P.
        EXPECT_EQ(el.back().features, std::vector<long>{3});
        if (c.type == CELL_HEADER_ELM) {
            // Scale 2 of a 1 m cross: 2 m long, on the feature's level.
            DPoint3d p[MAX_VERTICES];
            int n = 0;
            ASSERT_NE(el.back().d->h.firstElem, nullptr);
            ASSERT_EQ(mdlLinear_extract(p, &n, &el.back().d->h.firstElem->el, mdlModelRef_getActive()), 0);
            ASSERT_EQ(n, 2);
            EXPECT_NEAR(mdlVec_distance(&p[0], &p[1]), 2.0, 1e-6);
            uint32_t nivaa = 0;
            mdlElement_getProperties(&nivaa, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     &el.back().d->h.firstElem->el);
            EXPECT_EQ(nivaa, zvlibUtil_levelIdFromName(u"Lag2001P"));
        }
    }
    // Points, stored or not, add nothing to the element index.
    EXPECT_EQ(AntallIElementIndeks(), 0);
}

TEST_P(Lagre, AnAreaIsStoredAsItsPointAndItsTextIsNot)
{
    // The boundary, then the area with its text.
    elm(ZERA_LINJE, 1, {"2001"}, 4);
    // The last point equals the first, and point 2 is raised to 200.5, so the boundary line of
    // serial 1 is closed.
    Elm.E[3] = Elm.E[0];
    Elm.N[3] = Elm.N[0];
    Elm.N[2] = 200.5;
    ASSERT_EQ(dgnput_elm(), 0);
    // Each pass uses its own serial, 10 and then 11, for both the area and its text.
    for (int nivaa4 : {0, 1}) {
        SCOPED_TRACE(nivaa4);
        lagreNivaa4 = nivaa4;
        size_t for_ = elementer().size();
        elm(ZERA_FLATE, 10 + nivaa4, {"2001"}, 1);
        // The area refers to serial 1, the boundary stored above.
        Elm.refCount = 1;
        Elm.ref[0] = 1;
        // punktModus 2 stores the area's point as a line element, as for a point in the point-cell
        // test.
        data_.punktModus = 2;
        ASSERT_EQ(dgnput_elm(), 0) << textWindow();
        // The writer leaves Elm's type as it was handed over.
        EXPECT_EQ(Elm.type, ZERA_FLATE);
        elm(ZERA_TEKST, 10 + nivaa4, {"2001"}, 1);
        std::snprintf(Elm.text, sizeof Elm.text, "Park");
        ASSERT_EQ(dgnput_elm(), 0);
        auto el = elementer();
        std::vector<std::vector<long>> features;
        for (size_t i = for_; i < el.size(); ++i)
            features.push_back(el[i].features);
        // With lagreNivaa4 set, a cell header linked to 5, the 2001F feature, comes first, then
        // the point on 3, 2001P. Without it only the point is stored. The text's feature 4 is
        // never among them.
        if (nivaa4) {
            EXPECT_EQ(features, (std::vector<std::vector<long>>{{5}, {3}}));
            EXPECT_EQ(el[for_].type, CELL_HEADER_ELM);
        } else {
            EXPECT_EQ(features, (std::vector<std::vector<long>>{{3}}));
        }
    }
}

TEST_P(Lagre, TheActiveModelAndTheRecordsOfNewFeatures)
{
    // Records of features made during the import are collected only while this array exists;
    // TearDown destroys it.
    ggLagredeElementer = mdlDArray_create(sizeof(NyeFeaturesPost));
    data_.importerUkjenteTema = data_.lagManglendeFeatures = 1;
    elm(ZERA_LINJE, 1, {"7001"}, 2);
    ASSERT_EQ(dgnput_elm(), 0) << textWindow();
    // Into a map as well.
    tilKart("Kart1");
    elm(ZERA_LINJE, 2, {"7001"}, 2);
    ASSERT_EQ(dgnput_elm(), 0) << textWindow();
    // A known feature makes no record.
    elm(ZERA_LINJE, 3, {"2001"}, 2);
    ASSERT_EQ(dgnput_elm(), 0) << textWindow();
    lukkArbeidsfiler();

    // The active model got only the first 7001 line, linked to 10, the UDEFL template. The map got
    // the second 7001 line and the 2001 line.
    auto aktiv = elementer();
    ASSERT_EQ(aktiv.size(), 1u);
    EXPECT_EQ(aktiv[0].features, std::vector<long>{10});
    ASSERT_EQ(elementer("Kart1.dgn").size(), 2u);
    // There are two records, one per element of the unknown theme; the known 2001 line made none.
    ASSERT_EQ(mdlDArray_getCount(ggLagredeElementer), 2);
    auto *a = static_cast<NyeFeaturesPost *>(mdlDArray_getMemberP(ggLagredeElementer, 0));
    // The first record holds one new feature, mslink 11, the one after the ten of prepare. kartFil
    // -1 marks the active model, and the file position is the element's own.
    EXPECT_EQ(a->antall, 1);
    EXPECT_EQ(a->mslinker[0], 11);
    EXPECT_EQ(a->kartFil, -1);
    EXPECT_EQ(static_cast<uint32_t>(a->filPosisjon), aktiv[0].pos);
    auto *b = static_cast<NyeFeaturesPost *>(mdlDArray_getMemberP(ggLagredeElementer, 1));
    // The second record reuses mslink 11 rather than making another feature, with kartFil 0, the
    // first map.
    EXPECT_EQ(b->mslinker[0], 11);
    EXPECT_EQ(b->kartFil, 0);
    EXPECT_EQ(static_cast<uint32_t>(b->filPosisjon), elementer("Kart1.dgn")[0].pos);
    // The active model's row has no map; the map's has.
    EXPECT_EQ(column("select coalesce(cast(mapid as varchar(10)), '-') from veg"),
              (std::multiset<std::string>{"-", "1", "1"}));
}

TEST_P(Lagre, AFailedWriteIsPrintedAndTheImportGoesOn)
{
    tilKart("Kart1");
    elm(ZERA_LINJE, 1, {"2001"}, 2);
    ASSERT_EQ(dgnput_elm(), 0) << textWindow();
    // The work file takes no writes.
    ggKartFil &k = zeraGGData->kartFiler[0];
    // Closing kartFiler[0]'s work file and reopening it with flag 1, as elementer does for
    // reading, leaves a handle that the write of serial 2 fails on.
    mdlWorkDgn_closeFile(k.arbeidsfil);
    ASSERT_EQ(mdlWorkDgn_openFile(&k.arbeidsfil, (dir_ + "Kart1.dgn").c_str(), 1), 0);
    // The text window is cleared so the count below sees only this write's output.
    mdlhost_clearTextWindow();
    elm(ZERA_LINJE, 2, {"2001"}, 2);
    // The failed write still returns 0. Its line names the object's serial and the map's model
    // ref, exactly once.
    EXPECT_EQ(dgnput_elm(), 0);
    EXPECT_EQ(count(textWindow(), "Feil ved lagring av element. id=2  model=" + std::to_string(k.modelRef) + "\n"), 1)
        << textWindow();
    mdlWorkDgn_closeFile(k.arbeidsfil);
    // The handle is closed and zeroed; after that, serial 3 is written to Kart1.dgn again.
    k.arbeidsfil = 0;
    // A feature without a table: written, without rows.
    std::string rader = query("select count(*) from veg");
    elm(ZERA_LINJE, 3, {"5001"}, 2);
    EXPECT_EQ(dgnput_elm(), 0);
    lukkArbeidsfiler();
    auto el = elementer("Kart1.dgn");
    // Serials 1 and 3 are in the map; serial 2 is not.
    ASSERT_EQ(el.size(), 2u);
    EXPECT_EQ(el[1].features, std::vector<long>{8});
    // Feature 8 has no table, so veg keeps the count taken before.
    EXPECT_EQ(query("select count(*) from veg"), rader);
}

TEST_P(Lagre, EveryPieceOfAFenceClipIsAFeature)
{
    // A fence the line leaves and enters again.
    DPoint3d gjerde[8] = {{100, 199, 0}, {100.05, 199, 0}, {100.05, 201, 0}, {100.06, 201, 0},
                          {100.06, 199, 0}, {101, 199, 0}, {101, 202, 0}, {100, 202, 0}};
    // The fence covers x 100 to 101 and y 199 to 202, except a slot cut up from the bottom between
    // x 100.05 and 100.06, reaching y 201. The line along y 200 from x 100.01 to 100.2 is inside
    // up to 100.05, outside up to 100.06 and inside again, so the clip gives two pieces.
    ASSERT_EQ(mdlFence_fromPoints(gjerde, 8, 0), 0);
    ASSERT_EQ(mdlClip_getFence(&gjerdeOmraade), 0);
    gjerdeKlipp = 1;
    elm(ZERA_LINJE, 1, {"2001"}, 2);
    Elm.E[0] = 100.01;
    Elm.E[1] = 100.2;
    Elm.N[1] = 200.0;
    ASSERT_EQ(dgnput_elm(), 0) << textWindow();
    auto el = elementer();
    // Fence and clip state are cleared before the assertions, so a failure cannot leave them for
    // the next test.
    mdlClip_free(&gjerdeOmraade);
    gjerdeKlipp = 0;
    mdlFence_clear();
    ASSERT_EQ(el.size(), 2u);
    for (const Element &e : el)
        EXPECT_EQ(e.features, std::vector<long>{1});
    // veg gets one row per piece.
    EXPECT_EQ(query("select count(*) from veg"), "2");
}

TEST_P(Lagre, CategoriesLeftOutOnExport)
{
    // Clearing kategoriValgt[1] deselects category 2; the arguments below are feature mslinks from
    // prepare. 0 and 99 are no feature and 1 is in category 1, so none of them is left out and
    // nothing is counted.
    zeraGGData->kategoriValgt[1] = 0;
    EXPECT_EQ(UtelatKategori(0), 0);
    EXPECT_EQ(UtelatKategori(99), 0);
    EXPECT_EQ(UtelatKategori(1), 0);
    EXPECT_EQ(Bmw.unknownCount, 0);
    // Feature 2, bygg in category 2, is left out and recorded once as unknown, with number 26.
    EXPECT_EQ(UtelatKategori(2), 1);
    ASSERT_EQ(Bmw.unknownCount, 1);
    EXPECT_EQ(Bmw.tem.number[0], 26);
    // The UDEF template has the first category.
    EXPECT_EQ(UtelatKategori(10), 0);
}

// Each test runs once for each backend in kBackends.
INSTANTIATE_TEST_SUITE_P(Backends, Lagre, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
