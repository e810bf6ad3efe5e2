// The GIS build's area export on SQLite and on PostgreSQL: areas built
// from the exported boundaries and written with their ids as references,
// islands, dangles, the fallbacks for what no built area took; and the
// comparisons that decide whether a built area is its area element.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dgn/mdlscan.h"
#include "eksport.h"
#include "eksport_int.h"
#include "ggeksport.h"
#include "ggflater.h"
#include "ggeksport_testing.h"
#include "ggimport_testing.h"
#include "ggramme.h"
#include "ggtopologi.h"
#include "kommandoer.h"
#include "kroker.h"
#include "testing/hode_testing.h"
#include "testing/zerafiler_testing.h"
#include "testing/zerasammenligning_testing.h"
#include "zvzera_services.h"

namespace {

using ggtesting::GGImportTest;

const char *const KODER[] = {"1001L", "1001F", "1001P", "2001P", "2001F", "5001L",
                             "10011F", "10012P", "12F",   "12P",   "1010T", "2101P"};
constexpr int ANTALL_KODER = int(sizeof KODER / sizeof KODER[0]);

// One group of the exported file, read back.
struct Gruppe {
    std::string navn; // ".FLATE"
    int serie = 0;
    std::string tekst;
    std::vector<int> ref;    // references in order, signed
    std::vector<int> oey;    // island number of each reference
    std::vector<std::string> linjer;
};

// The references of a ..REF block: ":n" and ":-n", islands in brackets.
void lesReferanser(const std::string &linje, Gruppe &g, int &oey, int &dybde)
{
    for (size_t i = 0; i < linje.size(); i++) {
        const char c = linje[i];
        if (c == '(') {
            dybde++;
            oey++;
        } else if (c == ')') {
            dybde--;
        } else if (c == ':') {
            size_t slutt = 0;
            int v = std::stoi(linje.substr(i + 1), &slutt);
            g.ref.push_back(v);
            g.oey.push_back(dybde > 0 ? oey : 0);
            i += slutt;
        }
    }
}

std::vector<Gruppe> lesGrupper(const std::string &t)
{
    std::vector<Gruppe> ut;
    std::istringstream in(t);
    std::string l;
    bool iRef = false;
    int oey = 0, dybde = 0;
    while (std::getline(in, l)) {
        if (l.size() > 1 && l[0] == '.' && l[1] != '.') {
            Gruppe g;
            std::istringstream w(l);
            std::string serie;
            w >> g.navn >> serie;
            if (!serie.empty())
                g.serie = std::atoi(serie.c_str());
            ut.push_back(g);
            iRef = false;
            oey = dybde = 0;
        }
        if (ut.empty())
            continue;
        ut.back().tekst += l + "\n";
        ut.back().linjer.push_back(l);
        if (l.rfind("..REF", 0) == 0) {
            iRef = true;
            lesReferanser(l.substr(5), ut.back(), oey, dybde);
        } else if (iRef && !l.empty() && l[0] != '.') {
            lesReferanser(l, ut.back(), oey, dybde);
        } else if (!l.empty() && l[0] == '.') {
            iRef = false;
        }
    }
    return ut;
}

// The ring as a cycle starting at its smallest id, for comparison with an
// expected walk whatever boundary the walk began with.
std::vector<int> somSyklus(std::vector<int> r)
{
    if (r.empty())
        return r;
    auto m = std::min_element(r.begin(), r.end(), [](int a, int b) { return std::abs(a) < std::abs(b); });
    std::rotate(r.begin(), m, r.end());
    return r;
}

class GGFlater : public ggtesting::GGEksportTest {
  protected:
    void prepare() override
    {
        run({"create table veg (mslink integer primary key, navn varchar(60), hoyde double precision, mapid integer)",
             "insert into ugtable_cat (tablename, entitynum) values ('veg', 10)"});
        for (int i = 0; i < ANTALL_KODER; ++i)
            run({"insert into feature (mslink, fcode, fname, category, tablename, newdup) values (" +
                 std::to_string(i + 1) + ", '" + KODER[i] + "', '" + KODER[i] + "', 1, 'veg', 0)"});
        // The text feature's size; heights go to their column.
        run({"update feature set ftype = 96, felement = 17, fheight = 2.5, fwidth = 2.5 where fcode = '1010T'",
             "insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste) values ('hoyde', 'H\xD8YDE', 1, 0)"});
    }
    void SetUp() override
    {
        GGEksportTest::SetUp();
        if (HasFatalFailure())
            return;
        if (elementListe != nullptr)
            mdlStringList_destroy(elementListe);
        elementListe = nullptr;
        antallElementer = 0;
    }
    void TearDown() override
    {
        if (elementListe != nullptr)
            mdlStringList_destroy(elementListe);
        elementListe = nullptr;
        antallElementer = 0;
        GGEksportTest::TearDown();
    }

  public:
    static void features(MSElement &el, std::initializer_list<const char *> koder)
    {
        for (const char *k : koder)
            EXPECT_EQ(mdlMap_attachElementFeature(&el, feature(k), 0, mdlModelRef_getActive()), 0) << k;
    }
    // A row of veg linked to the element.
    static void rad(MSElement &el, const char *navn)
    {
        DbKolonne *r = nullptr;
        int n = 0;
        EXPECT_EQ(HentKolonneListe(&r, &n, "veg"), 0);
        for (int i = 0; r && i < n; ++i)
            if (std::string(r[i].navn) == "navn")
                SettKolonneVerdi(&r[i], navn);
        EXPECT_EQ(LagreRadOgLink(&el, "veg", r, n, 0), 0);
        FrigiRad(r, n);
    }
    // Points in metres: a line, or a line string of more points.
    static MSElement linje(std::vector<DPoint3d> p)
    {
        MSElement el{};
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        if (p.size() == 2)
            EXPECT_EQ(mdlLine_create(&el, nullptr, p.data()), 0);
        else
            EXPECT_EQ(mdlLineString_create(&el, nullptr, p.data(), int(p.size())), 0);
        mdlCurrTrans_end();
        return el;
    }
    // A boundary line of the features; its position.
    static uint32_t grense(std::vector<DPoint3d> p, std::initializer_list<const char *> koder = {"1001L"})
    {
        MSElement el = linje(std::move(p));
        features(el, koder);
        uint32_t pos = mdlElement_add(&el);
        EXPECT_NE(pos, 0u);
        return pos;
    }
    // A point (a line of one repeated point) of the feature.
    static uint32_t punkt(DPoint3d p, const char *kode)
    {
        return grense({p, p}, {kode});
    }
    // A closed complex shape whose pieces are the point lists (each
    // running on from the last), carrying the features (and a row).
    static MSElementDescr *kompleksForm(const std::vector<std::vector<DPoint3d>> &deler, bool hull)
    {
        MSElement hdr{};
        EXPECT_EQ(mdlComplexChain_createHeader(&hdr, 1, 0), 0);
        if (hull) {
            int h = 1;
            mdlElement_setProperties(&hdr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &h);
        }
        MSElementDescr *d = nullptr;
        EXPECT_EQ(mdlElmdscr_new(&d, nullptr, &hdr), 0);
        for (auto &p : deler) {
            MSElement del = linje(p);
            EXPECT_EQ(mdlElmdscr_appendElement(d, &del), 0);
        }
        return d;
    }
    static uint32_t flateElement(const std::vector<std::vector<DPoint3d>> &deler,
                                 std::initializer_list<const char *> koder, const char *navn = nullptr)
    {
        MSElementDescr *d = kompleksForm(deler, false);
        features(d->el, koder);
        if (navn)
            rad(d->el, navn);
        EXPECT_EQ(mdlElmdscr_validate(d, 0), 0);
        uint32_t pos = mdlElmdscr_add(d);
        EXPECT_NE(pos, 0u);
        mdlElmdscr_freeAll(&d);
        return pos;
    }
    // An area element with islands: a cell of the outer complex shape and
    // a hole-flagged one per island.
    static uint32_t flateCelle(const std::vector<std::vector<DPoint3d>> &ytre,
                               const std::vector<std::vector<std::vector<DPoint3d>>> &oeyer,
                               std::initializer_list<const char *> koder)
    {
        MSElement hdr{};
        DPoint3d o = ytre[0][0];
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        EXPECT_EQ(mdlCell_create(&hdr, u"FLATE", &o, 0), 0);
        mdlCurrTrans_end();
        features(hdr, koder);
        MSElementDescr *d = nullptr;
        EXPECT_EQ(mdlElmdscr_new(&d, nullptr, &hdr), 0);
        EXPECT_EQ(mdlElmdscr_appendDscr(d, kompleksForm(ytre, false)), 0);
        for (auto &oey : oeyer)
            EXPECT_EQ(mdlElmdscr_appendDscr(d, kompleksForm(oey, true)), 0);
        EXPECT_EQ(mdlElmdscr_validate(d, 0), 0);
        uint32_t pos = mdlElmdscr_add(d);
        EXPECT_NE(pos, 0u);
        mdlElmdscr_freeAll(&d);
        return pos;
    }

  protected:
    // Exports through the fence and reads the file back.
    std::vector<Gruppe> eksporter(std::string *tekst = nullptr)
    {
        std::string t = GGEksportTest::eksporter();
        if (tekst)
            *tekst = t;
        return lesGrupper(t);
    }
    static std::vector<Gruppe> flater(const std::vector<Gruppe> &g)
    {
        std::vector<Gruppe> f;
        for (auto &x : g)
            if (x.navn == ".FLATE")
                f.push_back(x);
        return f;
    }
    static int antall(const std::vector<Gruppe> &g, const char *navn)
    {
        return int(std::count_if(g.begin(), g.end(), [&](const Gruppe &x) { return x.navn == navn; }));
    }
    // The serial each written element's position got.
    static std::map<uint32_t, int> serier(std::initializer_list<uint32_t> pos)
    {
        std::map<uint32_t, int> m;
        int i = 1;
        for (uint32_t p : pos)
            m[p] = i++;
        return m;
    }
    static std::vector<std::string> temafeil()
    {
        std::vector<std::string> u;
        for (int i = 0; i < Bmw.unknownCount && i < BMW_MAX_UNKNOWN; i++)
            u.push_back(std::to_string(Bmw.tem.number[i]) + " " + Bmw.tem.theme[i]);
        return u;
    }
    static std::vector<std::string> elementRader()
    {
        std::vector<std::string> r;
        for (long i = 0; i < mdlStringList_size(elementListe); i++) {
            const char *t = nullptr;
            mdlStringList_getMember(&t, nullptr, elementListe, i);
            r.push_back(t ? t : "");
        }
        return r;
    }
};

// Two squares side by side; the shared side runs up, the outer left and
// right sides run against the ring.  A dangle hangs from the shared top
// corner into the left square.
TEST_P(GGFlater, TwoSquaresSharingABoundaryEachWithItsRingAndRow)
{
    grense({{0, 0, 0}, {10, 0, 0}});      // 1
    grense({{10, 0, 0}, {10, 10, 0}});    // 2, shared
    grense({{10, 10, 0}, {0, 10, 0}});    // 3
    grense({{0, 0, 0}, {0, 10, 0}});      // 4, against the left ring
    grense({{10, 0, 0}, {20, 0, 0}});     // 5
    grense({{20, 10, 0}, {20, 0, 0}});    // 6, against the right ring
    grense({{20, 10, 0}, {10, 10, 0}});   // 7
    grense({{10, 10, 0}, {7, 7, 0}});     // 8, the dangle
    flateElement({{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {0, 10, 0}}, {{0, 10, 0}, {0, 0, 0}}},
                 {"1001F"}, "Torget");
    flateElement({{{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 0, 0}}}, {"1001F"}, "Parken");
    punkt({5, 5, 0}, "1001P");
    punkt({15, 5, 0}, "1001P");
    gjerde(-5, -5, 100, 100);

    std::string tekst;
    std::vector<Gruppe> g = eksporter(&tekst);
    std::vector<Gruppe> f = flater(g);
    ASSERT_EQ(f.size(), 2u) << tekst;
    EXPECT_EQ(antall(g, ".LINJE"), 8) << tekst;
    EXPECT_EQ(antall(g, ".PUNKT"), 0) << "the centroids are the areas' points: " << tekst;
    EXPECT_TRUE(temafeil().empty());
    std::map<std::string, const Gruppe *> etterNavn;
    for (auto &x : f)
        for (const char *n : {"Torget", "Parken"})
            if (x.tekst.find(std::string("..NAVN ") + n) != std::string::npos)
                etterNavn[n] = &x;
    ASSERT_EQ(etterNavn.size(), 2u) << tekst;
    const Gruppe &venstre = *etterNavn["Torget"], &hoyre = *etterNavn["Parken"];
    // Counter-clockwise rings: a boundary walked backwards is negative.
    EXPECT_EQ(somSyklus(venstre.ref), (std::vector<int>{1, 2, 3, -4})) << venstre.tekst;
    EXPECT_EQ(somSyklus(hoyre.ref), (std::vector<int>{-2, 5, -6, 7})) << hoyre.tekst;
    EXPECT_EQ(venstre.oey, std::vector<int>(4, 0));
    EXPECT_NE(venstre.tekst.find("..FTEMA 1001"), std::string::npos) << venstre.tekst;
    EXPECT_NE(venstre.tekst.find("500 500"), std::string::npos) << "the centroid is the point: " << venstre.tekst;
    EXPECT_NE(hoyre.tekst.find("500 1500"), std::string::npos) << hoyre.tekst;
    EXPECT_EQ(std::max(venstre.serie, hoyre.serie), 10);
    EXPECT_EQ(flateElementListe, nullptr);
    EXPECT_EQ(flatePunktListe, nullptr);
}


// A square whose hole is bounded by the hole theme keeps it as island 1;
// bounded by any other theme the hole is no part of the area.
TEST_P(GGFlater, AnIslandOfTheHoleThemeIsAHoleOfItsArea)
{
    struct Case {
        const char *tema;
        std::vector<int> ref, oey;
    } cases[] = {{"5001L", {1, -2}, {0, 1}}, {"1001L", {1}, {0}}};
    const std::vector<DPoint3d> ytre = {{30, 0, 0}, {50, 0, 0}, {50, 20, 0}, {30, 20, 0}, {30, 0, 0}};
    const std::vector<DPoint3d> hull = {{35, 5, 0}, {40, 5, 0}, {40, 10, 0}, {35, 10, 0}, {35, 5, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tema);
        std::memset(&Bmw, 0, sizeof Bmw);
        const uint32_t a = grense(ytre);
        const uint32_t b = grense(hull, {c.tema});
        const uint32_t celle = flateCelle({ytre}, {{hull}}, {"1001F"});
        const uint32_t sentroid = punkt({45, 15, 0}, "1001P");
        gjerde(25, -5, 55, 25);
        std::string tekst;
        std::vector<Gruppe> f = flater(eksporter(&tekst));
        ASSERT_EQ(f.size(), 1u) << tekst;
        // The outer ring runs counter-clockwise, the island clockwise.
        EXPECT_EQ(f[0].ref, c.ref) << tekst;
        EXPECT_EQ(f[0].oey, c.oey) << tekst;
        EXPECT_TRUE(temafeil().empty());
        MSElement el{};
        for (uint32_t p : {a, b, celle, sentroid})
            if (mdlElement_read(&el, mdlModelRef_getActive(), p) == 0)
                mdlElement_undoableDelete(&el, p, 0);
    }
}

// What no built area takes: an area element whose ring does not close is
// written from its own components; a point in no area is a point; an area
// element with no exported boundary is reported and listed.
TEST_P(GGFlater, LeftoversAreWrittenFromTheirComponentsAsPointsOrReported)
{
    grense({{80, 0, 0}, {90, 0, 0}, {90, 10, 0}});   // 1
    grense({{90, 10, 0}, {80, 10, 0}, {80, 0.003, 0}}); // 2: 3 mm short of closing
    flateElement({{{80, 0, 0}, {90, 0, 0}, {90, 10, 0}}, {{90, 10, 0}, {80, 10, 0}, {80, 0.003, 0}}}, {"1001F"},
                 "Gapet");
    punkt({85, 5, 0}, "1001P");
    punkt({100, 100, 0}, "1001P");
    const uint32_t ensom = flateElement({{{60, 0, 0}, {70, 0, 0}, {70, 10, 0}, {60, 10, 0}, {60, 0, 0}}}, {"1001F"});
    gjerde(50, -5, 150, 150);

    std::string tekst;
    std::vector<Gruppe> g = eksporter(&tekst);
    std::vector<Gruppe> f = flater(g);
    ASSERT_EQ(f.size(), 1u) << tekst;
    EXPECT_EQ(f[0].ref, (std::vector<int>{1, 2})) << tekst;
    EXPECT_NE(f[0].tekst.find("..NAVN Gapet"), std::string::npos) << f[0].tekst;
    EXPECT_NE(f[0].tekst.find("500 8500"), std::string::npos) << f[0].tekst;
    ASSERT_EQ(antall(g, ".PUNKT"), 1) << tekst;
    EXPECT_NE(tekst.find("10000 10000"), std::string::npos) << tekst;
    EXPECT_EQ(temafeil(), std::vector<std::string>{"35 "});
    EXPECT_EQ(Bmw.notImported[ZERA_FLATE - 1], 1);
    char rad35[256] = "";
    mdlResource_loadFromStringList(rad35, sizeof rad35, nullptr, 25, 35);
    EXPECT_NE(rad35[0], '\0');
    EXPECT_EQ(elementRader(), (std::vector<std::string>{std::to_string(ensom),
                                                         std::to_string(int(mdlModelRef_getActive())), "Test",
                                                         rad35}));
    EXPECT_EQ(antallElementer, 1);
}

// The centroid of another theme than its area element gives way to a free
// point of the right theme inside the area; never to one in the area's box
// outside it, nor to one another area has taken.
TEST_P(GGFlater, APointOfAnotherThemeGivesWayOnlyToAPointInsideTheArea)
{
    const std::vector<DPoint3d> l = {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}, {0, 0, 0}};
    struct Case {
        const char *navn;
        std::vector<DPoint3d> fri; // free 1001P points
        const char *punkt;         // the area's point, or null: reported
        int punkter;               // .PUNKT groups
    } cases[] = {
        {"a free point of the theme inside", {{15, 5, 0}}, "500 1500", 1},
        {"none", {}, nullptr, 1},
        {"one in the notch of the box only", {{15, 15, 0}}, nullptr, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.navn);
        std::memset(&Bmw, 0, sizeof Bmw);
        std::vector<uint32_t> lagt;
        lagt.push_back(grense(l));
        lagt.push_back(flateElement({l}, {"1001F"}));
        lagt.push_back(punkt({5, 5, 0}, "2001P"));
        for (auto &p : c.fri)
            lagt.push_back(punkt(p, "1001P"));
        gjerde(-5, -5, 30, 30);
        std::string tekst;
        std::vector<Gruppe> g = eksporter(&tekst);
        std::vector<Gruppe> f = flater(g);
        EXPECT_EQ(antall(g, ".PUNKT"), c.punkter) << tekst;
        if (c.punkt) {
            ASSERT_EQ(f.size(), 1u) << tekst;
            EXPECT_NE(f[0].tekst.find(c.punkt), std::string::npos) << f[0].tekst;
            EXPECT_TRUE(temafeil().empty());
        } else {
            EXPECT_TRUE(f.empty()) << tekst;
            EXPECT_EQ(temafeil(), std::vector<std::string>{"35 "});
        }
        MSElement el{};
        for (uint32_t p : lagt)
            if (mdlElement_read(&el, mdlModelRef_getActive(), p) == 0)
                mdlElement_undoableDelete(&el, p, 0);
    }
}

TEST_P(GGFlater, APointWrittenWithOneAreaIsNotTakenByAnother)
{
    grense({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    flateElement({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}}, {"1001F"});
    punkt({5, 5, 0}, "1001P");
    // Around the first, open by 3 mm: no built area, so the missing-area
    // step looks for a point inside it.
    grense({{-5, -5, 0}, {15, -5, 0}, {15, 15, 0}});
    grense({{15, 15, 0}, {-5, 15, 0}, {-5, -4.997, 0}});
    flateElement({{{-5, -5, 0}, {15, -5, 0}, {15, 15, 0}}, {{15, 15, 0}, {-5, 15, 0}, {-5, -4.997, 0}}}, {"1001F"});
    gjerde(-10, -10, 30, 30);
    std::string tekst;
    std::vector<Gruppe> f = flater(eksporter(&tekst));
    ASSERT_EQ(f.size(), 1u) << tekst;
    EXPECT_EQ(f[0].ref, std::vector<int>{1}) << tekst;
    EXPECT_EQ(temafeil(), std::vector<std::string>{"35 "});
}

TEST_P(GGFlater, WithoutTheLayerTheListsAreStillWrittenOrReported)
{
    InitFlateLister();
    const uint32_t p = punkt({5, 5, 0}, "1001P");
    const uint32_t e = flateElement({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}}, {"1001F"});
    LagreFlatePunktIListe(nullptr, mdlModelRef_getActive(), p);
    LagreFlateElementerIListe(nullptr, mdlModelRef_getActive(), e);
    // No design file: the layer has no resolution to work to.
    mdlhost_closeDesignFile();
    EksporterGGFlater();
    EXPECT_NE(textWindow().find("Feil i mdlMapTLayer_init\n"), std::string::npos) << textWindow();
    EXPECT_EQ(temafeil(), std::vector<std::string>{"35 "});
    EXPECT_EQ(antallElementer, 1);
    EXPECT_EQ(flateElementListe, nullptr);
    EXPECT_EQ(flatePunktListe, nullptr);
}

// A file imported into the project and exported again through a fence:
// the same areas with the same rings, whatever ids the export gives.
TEST_P(GGFlater, AnImportedFileGivesBackItsAreas)
{
    const std::string zer = dir_ + "inn.zer";
    std::ofstream(zer, std::ios::binary)
        << ".HODE\n..TEGNSETT ISO8859-1\n..TRANSPAR\n...KOORDSYS 22\n...ORIGO-N\xD8 0 0\n...ENHET 0.01\n"
           "..OMR\xC5" "DE\n...MIN-N\xD8 -500 -500\n...MAX-N\xD8 5000 5000\n..ZERA-VERSJON 4.0\n..ZERA-NIV\xC5 4\n"
           ".KURVE 1:\n..LTEMA 1001\n..N\xD8\n0 0\n0 1000\n"
           ".KURVE 2:\n..LTEMA 1001\n..N\xD8\n0 1000\n1000 1000\n"
           ".KURVE 3:\n..LTEMA 1001\n..N\xD8\n1000 1000\n1000 0\n"
           ".KURVE 4:\n..LTEMA 1001\n..N\xD8\n1000 0\n0 0\n"
           ".KURVE 5:\n..LTEMA 1001\n..N\xD8\n0 2000\n0 1000\n"
           ".KURVE 6:\n..LTEMA 1001\n..N\xD8\n0 2000\n1000 2000\n"
           ".KURVE 7:\n..LTEMA 1001\n..N\xD8\n1000 2000\n1000 1000\n"
           ".KURVE 8:\n..LTEMA 1001\n..N\xD8\n1000 1000\n700 700\n"
           ".KURVE 9:\n..LTEMA 5001\n..N\xD8\n200 200\n200 400\n400 400\n400 200\n200 200\n"
           ".FLATE 20:\n..FTEMA 1001\n..NAVN Torget\n..REF :1 :2 :3 :4 (:-9)\n..N\xD8\n800 800\n"
           ".FLATE 21:\n..FTEMA 1001\n..NAVN Parken\n..REF :-5 :6 :7 :-2\n..N\xD8\n500 1500\n"
           ".SLUTT\n";
    lagreNivaa4 = 1;
    data_.lagreNivaa4 = 1;
    data_.punktModus = 2; // points as lines of one point
    snprintf(data_.loggFil, sizeof data_.loggFil, "%sinn.log", dir_.c_str());
    ASSERT_EQ(ImporterTilAktivTegning(zer.c_str()), 0) << textWindow();
    lagreNivaa4 = 0;
    gjerde(-10, -10, 100, 100);
    std::string tekst;
    std::vector<Gruppe> g = eksporter(&tekst);
    std::vector<Gruppe> f = flater(g);
    ASSERT_EQ(f.size(), 2u) << tekst;
    // The areas' own points are their centroids: no point is left over.
    EXPECT_EQ(antall(g, ".PUNKT"), 0) << tekst;
    EXPECT_EQ(antall(g, ".LINJE") + antall(g, ".KURVE"), 9) << tekst;
    EXPECT_TRUE(temafeil().empty());
    for (const Gruppe &x : f) {
        SCOPED_TRACE(x.tekst);
        std::vector<int> ytre, oey;
        for (size_t i = 0; i < x.ref.size(); i++)
            (x.oey[i] == 0 ? ytre : oey).push_back(x.ref[i]);
        if (x.tekst.find("..NAVN Torget") != std::string::npos) {
            EXPECT_EQ(somSyklus(ytre), (std::vector<int>{1, 2, 3, 4}));
            EXPECT_EQ(oey, std::vector<int>{-9});
            EXPECT_NE(x.tekst.find("800 800"), std::string::npos);
        } else {
            EXPECT_NE(x.tekst.find("..NAVN Parken"), std::string::npos);
            EXPECT_EQ(somSyklus(ytre), (std::vector<int>{-2, -5, 6, 7}));
            EXPECT_TRUE(oey.empty());
            EXPECT_NE(x.tekst.find("500 1500"), std::string::npos);
        }
    }
}

// An import into a map file of the project, which the design holds as a
// reference, and an export of a fence over it give back what the file
// held, group by group: the areas with their rings, island and rows, the
// lines with their heights, a point and a text.  Ids may be new; the order
// and direction of each ring's references may not.
TEST_P(GGFlater, AnImportIntoAMapFileComesBackThroughTheFence)
{
    const std::string zer = dir_ + "kart.zer";
    std::ofstream(zer, std::ios::binary)
        << ".HODE\n..TEGNSETT ISO8859-1\n..TRANSPAR\n...KOORDSYS 22\n...ORIGO-N\xD8 0 0\n...ENHET 0.01\n"
           "..OMR\xC5" "DE\n...MIN-N\xD8 -500 -500\n...MAX-N\xD8 5000 5000\n..ZERA-VERSJON 4.0\n..ZERA-NIV\xC5 4\n"
           ".KURVE 1:\n..LTEMA 1001\n..N\xD8\n0 0\n0 1000\n"
           ".KURVE 2:\n..LTEMA 1001\n..N\xD8\n0 1000\n1000 1000\n"
           ".KURVE 3:\n..LTEMA 1001\n..N\xD8\n1000 1000\n1000 0\n"
           ".KURVE 4:\n..LTEMA 1001\n..N\xD8\n1000 0\n0 0\n"
           ".KURVE 5:\n..LTEMA 1001\n..N\xD8\n0 2000\n0 1000\n"
           ".KURVE 6:\n..LTEMA 1001\n..N\xD8\n0 2000\n1000 2000\n"
           ".KURVE 7:\n..LTEMA 1001\n..N\xD8\n1000 2000\n1000 1000\n"
           ".KURVE 9:\n..LTEMA 5001\n..N\xD8\n200 200\n200 400\n400 400\n400 200\n200 200\n"
           ".KURVE 10:\n..LTEMA 1001\n..NAVN \"H\xF8gda\"\n..H\xD8YDE 120.5\n..N\xD8\n3000 0\n3000 500\n3200 700\n"
           ".PUNKT 11:\n..PTEMA 2101\n..NAVN Varden\n..N\xD8\n2500 2500\n"
           ".TEKST 12:\n..TTEMA 1010\n..STRENG \"Nordby\"\n..N\xD8\n3000 3000\n"
           ".FLATE 20:\n..FTEMA 1001\n..NAVN Torget\n..REF :1 :2 :3 :4 (:-9)\n..N\xD8\n800 800\n"
           ".FLATE 21:\n..FTEMA 1001\n..NAVN Parken\n..REF :-5 :6 :7 :-2\n..N\xD8\n500 1500\n"
           ".SLUTT\n";
    lagreNivaa4 = 1;
    data_.lagreNivaa4 = 1;
    data_.punktModus = 2; // points as lines of one point
    snprintf(data_.loggFil, sizeof data_.loggFil, "%skart.log", dir_.c_str());
    data_.importMaal = 0;
    zeraGGBrukerGrensesnittData->kartnavnModus = 1;
    std::snprintf(zeraGGData->valgtKartnavn, sizeof zeraGGData->valgtKartnavn, "%s", "Sentrum");
    DgnModelRefP aktiv = mdlModelRef_getActive();
    const uint32_t eofFoer = mdlModelRef_getEof(aktiv);
    ASSERT_EQ(ImporterTilAktivTegning(zer.c_str()), 0) << textWindow();
    ASSERT_EQ(GGRaderFullfor(), 0);
    lukkArbeidsfiler();
    OppdaterGGRefFiler(0);
    lagreNivaa4 = 0;
    data_.importMaal = -2;

    // Nothing lies in the design itself: all of it is in the map file.
    ASSERT_EQ(aktiv, mdlModelRef_getActive());
    ASSERT_EQ(mdlModelRef_getEof(aktiv), eofFoer);
    int referanser = 0;
    ModelRefIterator *it = nullptr;
    ASSERT_EQ(mdlModelRefIterator_create(&it, aktiv, MODELREF_ITERATE_REFERENCES), 0);
    while (mdlModelRefIterator_getNext(it))
        ++referanser;
    mdlModelRefIterator_free(&it);
    ASSERT_EQ(referanser, 1) << textWindow();

    gjerde(-10, -10, 40, 40);
    std::string tekst;
    std::vector<Gruppe> g = eksporter(&tekst);
    EXPECT_TRUE(temafeil().empty()) << tekst;
    std::vector<Gruppe> f = flater(g);
    ASSERT_EQ(f.size(), 2u) << tekst;
    EXPECT_EQ(antall(g, ".LINJE") + antall(g, ".KURVE"), 9) << tekst;
    EXPECT_EQ(antall(g, ".TEKST"), 1) << tekst;
    EXPECT_EQ(antall(g, ".PUNKT"), 1) << tekst;
    // Each written group by its serial, so references can be followed.
    std::map<int, const Gruppe *> etterSerie;
    for (const Gruppe &x : g)
        etterSerie[x.serie] = &x;
    // The points of a boundary, as "N E" lines in the direction written.
    auto punkter = [&](int ref) {
        std::vector<std::string> p;
        auto x = etterSerie.find(std::abs(ref));
        if (x == etterSerie.end())
            return p;
        bool inne = false;
        for (const std::string &l : x->second->linjer) {
            if (l.rfind("..N\xD8", 0) == 0) {
                inne = true;
                continue;
            }
            if (inne && !l.empty() && l[0] != '.')
                p.push_back(l.substr(0, l.find(' ', l.find(' ') + 1)));
        }
        if (ref < 0)
            std::reverse(p.begin(), p.end());
        return p;
    };
    for (const Gruppe &x : f) {
        SCOPED_TRACE(x.tekst);
        std::vector<int> ytre, oey;
        for (size_t i = 0; i < x.ref.size(); i++)
            (x.oey[i] == 0 ? ytre : oey).push_back(x.ref[i]);
        // The outer ring closes: each boundary begins where the last ended.
        ASSERT_EQ(ytre.size(), 4u);
        for (size_t i = 0; i < ytre.size(); i++) {
            std::vector<std::string> a = punkter(ytre[i]), b = punkter(ytre[(i + 1) % ytre.size()]);
            ASSERT_FALSE(a.empty());
            ASSERT_FALSE(b.empty());
            EXPECT_EQ(a.back(), b.front()) << ytre[i] << " then " << ytre[(i + 1) % ytre.size()];
        }
        if (x.tekst.find("..NAVN Torget") != std::string::npos) {
            ASSERT_EQ(oey.size(), 1u);
            EXPECT_NE(etterSerie[std::abs(oey[0])]->tekst.find("5001"), std::string::npos);
            EXPECT_NE(x.tekst.find("800 800"), std::string::npos);
        } else {
            EXPECT_NE(x.tekst.find("..NAVN Parken"), std::string::npos);
            EXPECT_TRUE(oey.empty());
            EXPECT_NE(x.tekst.find("500 1500"), std::string::npos);
        }
    }
    // The other groups with their rows' lines and their points.
    EXPECT_NE(tekst.find("..NAVN H\xF8gda"), std::string::npos) << tekst;
    // The line's height, kept in its row by a 2D map, is its points' again.
    EXPECT_NE(tekst.find("3200 700 12050"), std::string::npos) << tekst; // in the unit 0.01
    EXPECT_NE(tekst.find("..NAVN Varden"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("2500 2500"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("..STRENG Nordby"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("3000 3000"), std::string::npos) << tekst;
}

// The whole road a user takes, file against file: a ZERA file imported
// into a map file of the project (registered, its head stored), the head
// and the fence taken from what the import stored, the fence exported,
// and both files re-read and compared group by group.  Ids may be new;
// each reference's ring, order round the ring and direction may not.
TEST_P(GGFlater, AnImportedFileComesBackGroupByGroup)
{
    const std::string zer = dir_ + "rundtur.zer";
    const std::string original =
        ".HODE\n..TEGNSETT ISO8859-1\n..TRANSPAR\n...KOORDSYS 22\n...ORIGO-N\xD8 100 200\n...ENHET 0.01\n"
        "..OMR\xC5" "DE\n...MIN-N\xD8 -500 -500\n...MAX-N\xD8 5000 5000\n..ZERA-VERSJON 4.0\n..ZERA-NIV\xC5 4\n"
        // Two areas sharing boundary 2; the first with an island of the
        // hole theme and a dangle from its corner.
        ".KURVE 1:\n..LTEMA 1001\n..N\xD8\n0 0\n0 1000\n"
        ".KURVE 2:\n..LTEMA 1001\n..NAVN Skillet\n..N\xD8\n0 1000\n1000 1000\n"
        ".KURVE 3:\n..LTEMA 1001\n..N\xD8\n1000 1000\n1000 0\n"
        ".KURVE 4:\n..LTEMA 1001\n..N\xD8\n1000 0\n0 0\n"
        ".KURVE 5:\n..LTEMA 1001\n..N\xD8\n0 2000\n0 1000\n"
        ".KURVE 6:\n..LTEMA 1001\n..N\xD8\n0 2000\n500 2100\n1000 2000\n"
        ".KURVE 7:\n..LTEMA 1001\n..N\xD8\n1000 2000\n1000 1000\n"
        ".KURVE 8:\n..LTEMA 1001\n..N\xD8\n1000 1000\n700 700\n"
        ".KURVE 9:\n..LTEMA 5001\n..N\xD8\n200 200\n200 400\n400 400\n400 200\n200 200\n"
        // A line with its height, a point with its own, a text.
        ".KURVE 10:\n..LTEMA 1001\n..NAVN \"H\xF8gda\"\n..H\xD8YDE 120.5\n..N\xD8\n3000 0\n3000 500\n3200 700\n"
        ".PUNKT 11:\n..PTEMA 2101\n..NAVN Varden\n..N\xD8H\n2500 2500 4575\n"
        ".TEKST 12:\n..TTEMA 1010\n..STRENG \"Nordby\"\n..N\xD8\n3000 3000\n"
        ".FLATE 20:\n..FTEMA 1001\n..NAVN Torget\n..REF :1 :2 :3 :4 (:-9)\n..N\xD8\n800 800\n"
        ".FLATE 21:\n..FTEMA 1001\n..NAVN Parken\n..REF :-5 :6 :7 :-2\n..N\xD8\n500 1500\n"
        ".SLUTT\n";
    std::ofstream(zer, std::ios::binary) << original;
    // The rows name the file's head row, which the import stores.
    run({"alter table veg add column hodeid integer"});
    apne();

    // The import, as the import command runs one file into a new map:
    // the file chosen (its head read), registered, imported, finished.
    snprintf(data_.loggFil, sizeof data_.loggFil, "%srundtur.log", dir_.c_str());
    zeraFilListe = mdlStringList_create(0, 1);
    long nr = 0;
    ASSERT_EQ(mdlStringList_insertMember(&nr, zeraFilListe, -1, 1), 0);
    mdlStringList_setMember(zeraFilListe, nr, zer.c_str(), nullptr);
    const int valgt = VelgZeraFil(0);
    mdlStringList_destroy(zeraFilListe);
    zeraFilListe = nullptr;
    ASSERT_EQ(valgt, 0);
    ASSERT_EQ(data_.hode.koordsys, 22);
    lagreNivaa4 = 1;
    data_.lagreNivaa4 = 1;
    data_.punktModus = 2; // points as lines of one point
    data_.importMaal = 0;
    zeraGGBrukerGrensesnittData->kartnavnModus = 1;
    std::snprintf(zeraGGData->valgtKartnavn, sizeof zeraGGData->valgtKartnavn, "%s", "Sentrum");
    ASSERT_EQ(LagreZeraImportPost(), 0);
    ASSERT_EQ(ImporterTilAktivTegning(zer.c_str()), 0) << textWindow();
    AvsluttGGImport(1);
    lagreNivaa4 = 0;
    data_.importMaal = -2;
    ASSERT_NE(query("select hodeid from zera_import"), "<null>");

    // The export: the tables read again, the head and the fence from the
    // file's stored row, in place of a head unlike it throughout.
    LesGGDatabase();
    hodetest::nyttHode(ZERA_CHARSET_ISO, &data_.hode);
    data_.hode.enhet = 0.001;
    data_.hode.koordsys = 5;
    data_.hode.zeraNivaa = 2;
    zeraGGBrukerGrensesnittData->hodeValg = 1;
    ASSERT_EQ(mdlhost_scriptModal(14, "set OptionButton 12 1; select OptionButton 11 0; ok"), 0);
    HentZeraHodeFraDatabase(nullptr);
    ASSERT_EQ(data_.hode.zeraNivaa, 4) << "the head came from the stored row";
    gjerde(1, 1, 2, 2);
    GjerdeFraZeraFil();
    GGEksportTest::eksporter();
    const std::string eksportert = zerafiltest::lesFil(dir_ + "ut.zer");
    EXPECT_TRUE(temafeil().empty()) << eksportert;

    namespace zs = zerasammenligning;
    zs::ZeraFil a = zs::lesZera(original), b = zs::lesZera(eksportert);
    ASSERT_EQ(a.grupper.size(), 14u);
    std::vector<std::string> d = zs::sammenlign(a, b, zs::Ringer::somSykler);
    EXPECT_TRUE(d.empty()) << zs::somTekst(d) << "--- the export:\n" << eksportert;
    // The island is the hole theme's, inside its area.
    for (const zs::Gruppe &g : b.grupper)
        if (g.art == "FLATE" && g.punkter.size() == 1 && std::fabs(g.punkter[0].n - 108) < 0.01) {
            ASSERT_EQ(g.ref.size(), 5u) << eksportert;
            EXPECT_EQ(g.ref.back().ring, 1) << eksportert;
        }
}

// The theme of a feature is its code without the type letter, however
// long the code.
TEST_P(GGFlater, TheSameThemeIsTheSameCodeBarItsLetter)
{
    auto ord = [](std::initializer_list<const char *> koder) {
        MSElement el = linje({{0, 0, 0}, {1, 0, 0}});
        features(el, koder);
        std::vector<uint16_t> w(FLATE_MAKS_EGENSKAPER);
        int n = 0;
        EXPECT_EQ(mdlElement_extractAttributes(&n, w.data(), int(w.size()), &el), 0);
        w.resize(size_t(std::max(n, 0)));
        return w;
    };
    struct Case {
        std::initializer_list<const char *> a, b;
        int svar;
    } cases[] = {
        {{"1001F"}, {"1001P"}, 1},  {{"1001F"}, {"2001P"}, 0},   {{"10011F"}, {"10012P"}, 0},
        {{"12F"}, {"12P"}, 1},      {{"1001F"}, {}, 0},          {{"2001F", "1001F"}, {"1001P"}, 0},
    };
    for (const Case &c : cases) {
        std::vector<uint16_t> a = ord(c.a), b = ord(c.b);
        EXPECT_EQ(HarSammeTema(a.data(), int(a.size()), b.data(), int(b.size())), c.svar)
            << *c.a.begin() << " " << (c.b.size() ? *c.b.begin() : "-");
    }
}

// ---- area matching ----------------------------------------------------------------------------

TEST_P(GGFlater, ElementPointsAreFoundInOrderOnTheAreasPoints)
{
    const std::vector<DPoint3d> a = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    struct Case {
        const char *navn;
        std::vector<DPoint3d> e;
        int start, ref, svar, startEtter;
    } cases[] = {
        {"one side", {{2, 0, 0}, {2, 2, 0}}, 0, 1, 1, 3},
        {"a negative reference walks it backwards", {{2, 0, 0}, {2, 2, 0}}, 2, -1, 1, 2},
        {"a point 2 mm off", {{2, 0, 0}, {2, 2.002, 0}}, 0, 1, 0, 0},
        {"a point on a straight stretch is dropped", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, 1, 1, 2},
        {"a ring from the third vertex round the end", {{2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 0,
         1, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.navn);
        std::memset(&Elm, 0, sizeof Elm);
        Elm.ref[0] = c.ref;
        Elm.refCount = 1;
        std::vector<DPoint3d> e = c.e;
        int start = c.start;
        EXPECT_EQ(AllElemPointsInAreaPoints(e.data(), int(e.size()), a.data(), int(a.size()), &start, 0, 0), c.svar);
        EXPECT_EQ(start, c.svar ? c.startEtter : c.start);
        // The caller's points are as they were: a second call answers alike.
        EXPECT_EQ(e.size(), c.e.size());
        for (size_t i = 0; i < e.size(); i++)
            EXPECT_EQ(e[i].x, c.e[i].x);
        start = c.start;
        EXPECT_EQ(AllElemPointsInAreaPoints(e.data(), int(e.size()), a.data(), int(a.size()), &start, 0, 0), c.svar);
    }
    DPoint3d p{0, 0, 0};
    EXPECT_EQ(AllElemPointsInAreaPoints(&p, 1, a.data(), 0, nullptr, 0, -1), 0) << "no area points";

    std::vector<DPoint3d> rett = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    int n = 5;
    FjernKolineaerePunkter(rett.data(), &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(rett[1].x, 2.0);
    EXPECT_EQ(rett[2].x, 4.0);
    n = 2;
    FjernKolineaerePunkter(rett.data(), &n);
    EXPECT_EQ(n, 2);
}

// The four ways a built area is found to be its element: by measure, by
// its one boundary, by its references' points, and by the element's own
// components.
TEST_P(GGFlater, EachStepOfTheMatchDecidesItsCase)
{
    StartEksportKjoering();
    const DgnModelRefP m = mdlModelRef_getActive();
    // The four sides as the export would have written them, ids 1 to 4.
    const std::vector<std::vector<DPoint3d>> sider = {
        {{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {0, 10, 0}}, {{0, 0, 0}, {0, 10, 0}}};
    std::vector<uint32_t> pos;
    for (auto &side : sider) {
        pos.push_back(grense(side));
        std::memset(&Elm, 0, sizeof Elm);
        eksport::LagreKoordinater(side.data(), 2, false);
        LeggTilEksportIndeks(int32_t(pos.size()), m, pos.back(), 0);
    }
    const uint32_t l1 = pos[0], l2 = pos[1];
    const uint32_t element =
        flateElement({{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {0, 10, 0}}, {{0, 10, 0}, {0, 0, 0}}},
                     {"1001F"});
    // A closed curve: its two control points at each end are no corners.
    MSElement kurve{};
    DPoint3d kp[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    ASSERT_EQ(mdlCurve_create(&kurve, nullptr, kp, 5), 0);
    mdlCurrTrans_end();
    const uint32_t kurvePos = mdlElement_add(&kurve);

    std::vector<DPoint3d> ring = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    MapTBoundary grenser[2] = {};
    grenser[0].filePos = kurvePos;
    grenser[0].modelRef = m;
    grenser[1].filePos = l1;
    grenser[1].modelRef = m;
    grenser[1].flags = MAPTL_FLAG_DELETED;
    MapTBoundaryUse bruk[2] = {{0, 0}, {1, 0}};
    MapTLayer lag{};
    lag.boundaryTable.count = 2;
    lag.boundaryTable.boundaries = grenser;
    MapTArea bygget{}, elementFlate{};
    bygget.outer.numBoundaries = 2;
    bygget.outer.boundaries = bruk;
    bygget.surface = 90;
    bygget.perimeter = 44;
    elementFlate.outer.numVertices = int(ring.size());
    elementFlate.outer.vertices = ring.data();
    elementFlate.surface = 100;
    elementFlate.perimeter = 40;
    elementFlate.filePos = element;
    elementFlate.modelRef = m;
    auto refs = [](std::vector<int> r) {
        std::memset(&Elm, 0, sizeof Elm);
        for (size_t i = 0; i < r.size(); i++)
            Elm.ref[i] = r[i];
        Elm.refCount = int16_t(r.size());
    };
    auto somListe = [] { return std::vector<int>(Elm.ref, Elm.ref + Elm.refCount); };

    // 1: the same measures; the references stay as they are.
    MapTArea lik = elementFlate;
    refs({7, 8});
    EXPECT_EQ(ErSammeFlate(&lag, &lik, &elementFlate), 0);
    EXPECT_EQ(somListe(), (std::vector<int>{7, 8}));
    // 2: the one boundary left (the curve) measures like the element.
    refs({5, 1});
    EXPECT_EQ(ErSammeFlate(&lag, &bygget, &elementFlate), 0);
    EXPECT_EQ(Elm.refCount, 1);
    // 3: each reference's points on the element's ring, the ring begun in
    // its middle.
    grenser[0].filePos = l2;
    grenser[1].flags = 0;
    refs({2, 3, -4, 1});
    EXPECT_EQ(ErSammeFlate(&lag, &bygget, &elementFlate), 0);
    EXPECT_EQ(somListe(), (std::vector<int>{2, 3, -4, 1}));
    // 4: a corner of the ring off, and fewer references than components:
    // rebuilt from the components.
    ring[2].y += 0.002;
    refs({2, 3, -4});
    EXPECT_EQ(ErSammeFlate(&lag, &bygget, &elementFlate), 0);
    EXPECT_EQ(somListe(), (std::vector<int>{1, 2, 3, -4}));
    // ... which in the components' own order the first try takes.
    refs({1, 2, 3, -4});
    EXPECT_EQ(FindElementsFromOrgArea(element, m, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(somListe(), (std::vector<int>{1, 2, 3, -4}));

    // The point comparison of one ring never takes a reference past the
    // last, though the next one in the array would fit.
    refs({1, 2});
    Elm.refCount = 1;
    int r = 0;
    EXPECT_EQ(SammenlignPunktMedElementMedId(ring.data(), int(ring.size()), &r, 0), 0);
    EXPECT_EQ(r, 1);
    AvsluttEksportKjoering();
}

// A boundary written as a curve is the same line as a line string through
// its real points, either way round; a closed one also when it starts at
// the other end.
TEST_P(GGFlater, ALineStringIsTheCurveThroughItsPoints)
{
    StartEksportKjoering();
    const DgnModelRefP m = mdlModelRef_getActive();
    DPoint3d kp[] = {{0, 0, 0}, {5, 1, 0}, {10, 0, 0}, {15, 2, 0}};
    MSElement kurve{};
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    ASSERT_EQ(mdlCurve_create(&kurve, nullptr, kp, 4), 0);
    mdlCurrTrans_end();
    const uint32_t pos = mdlElement_add(&kurve);
    struct Case {
        const char *navn;
        std::vector<DPoint3d> p;
        int svar, reversert;
    } cases[] = {
        {"the same way", {{0, 0, 0}, {5, 1, 0}, {10, 0, 0}, {15, 2, 0}}, 1, 0},
        {"the other way", {{15, 2, 0}, {10, 0, 0}, {5, 1, 0}, {0, 0, 0}}, 1, 1},
        {"one point off", {{0, 0, 0}, {5, 1.01, 0}, {10, 0, 0}, {15, 2, 0}}, 0, 0},
        {"other ends", {{0, 0, 0}, {5, 1, 0}, {10, 0, 0}}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.navn);
        MSElement ls = linje(c.p);
        int rev = -1;
        EXPECT_EQ(ErSammeGeometri(&ls, pos, m, &rev, 1), c.svar);
        if (c.svar) {
            EXPECT_EQ(rev, c.reversert);
        }
        EXPECT_EQ(ErSammeGeometri(&ls, pos, m, &rev, 0), 0) << "only with the curve switch";
    }
    AvsluttEksportKjoering();
}

// A ring of more boundaries than the writer takes stops at its bound with
// one message.
TEST_P(GGFlater, ARingLongerThanTheWriterTakesStopsAtItsBound)
{
    StartEksportKjoering();
    const DgnModelRefP m = mdlModelRef_getActive();
    constexpr int N = EKSPORT_MAKS_REF + 2;
    std::vector<MapTBoundary> grenser(N);
    std::vector<MapTBoundaryUse> bruk(N);
    for (int i = 0; i < N; i++) {
        grenser[i].filePos = uint32_t(1000 + i);
        grenser[i].modelRef = m;
        bruk[i] = {i, i % 2};
        LeggTilEksportIndeks(i + 1, m, grenser[i].filePos, 0);
    }
    MapTLayer lag{};
    lag.boundaryTable.count = N;
    lag.boundaryTable.boundaries = grenser.data();
    MapTRing ring{};
    ring.numBoundaries = N;
    ring.boundaries = bruk.data();
    std::memset(&Elm, 0, sizeof Elm);
    std::memset(&Bmw, 0, sizeof Bmw);
    LeggGrenserTilElm(&lag, &ring, 0);
    EXPECT_EQ(Elm.refCount, EKSPORT_MAKS_REF);
    EXPECT_EQ(Elm.ref[1], -2);
    EXPECT_EQ(Elm.ref[EKSPORT_MAKS_REF - 1], EKSPORT_MAKS_REF) << "walked forwards";
    int meldinger = 0;
    for (int i = 0; i < Bmw.msgCount && i < BMW_MAX_MESSAGES; i++)
        meldinger += std::string(Bmw.msg.rutnam[i]) == "MSTEMTAB" && Bmw.msg.number[i] == EKSPORT_FOR_MANGE_REF;
    EXPECT_EQ(meldinger, 1);
    AvsluttEksportKjoering();
}

INSTANTIATE_TEST_SUITE_P(Backends, GGFlater, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
