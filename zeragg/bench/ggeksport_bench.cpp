// The GIS export of a generated project through a fence, with the cost of
// its steps, at 1x and at further multiples of the project.  A program
// that reports; it never fails on a figure.
//
//   ggeksport_bench [MULTIPLE...]     (default: 1 4)
//
// At 1x the project holds 100,000 elements in its active design: a grid
// of 200 x 100 squares of 100 m, each edge a boundary line (40,300) with
// a row, each square an area with a row and a centroid (20,000, a
// zero-length line of the area's point feature), and further points with
// a row each.  The areas come in three kinds, so that each way of matching
// a built area with its element has its share: half are plain squares
// (decided by their measures), a quarter are drawn with a notch in one
// side (the measures differ; the boundaries' points lie on the element's
// ring), and a quarter hold an island of the hole theme that their element
// lacks (rebuilt from the element's components, four lines).  A multiple
// m makes the grid m times as tall.
//
//   (a) the fence's elements counted, as the export's first pass does
//   (b) the export at ZERA level 2: both fence passes, every element's
//       themes and rows, no area step
//   (c) the export at ZERA level 4: (b) and the area step
//   (d) the topology alone: the fence's elements loaded into a layer, the
//       copy, its areas built and the centroids associated
// Within (c), timed where they are called (the link wraps the calls):
//   (e) rows read by their mslink
//   (f) rows turned into attribute lines, (e) included
//   (g) area matching: each built area against its element, and within it
//   (h) the export index looked up by reference id
// The matching steps that decided are counted.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "brukerdata.h"
#include "dgnbenk.h"
#include "ggbenk.h"
#include "eksport.h"
#include "ggeksport.h"
#include "ggimport.h"
#include "ggmodul_testing.h"
#include "ggramme.h"
#include "ggtopologi.h"
#include "gis/mdlgis.h"
#include "gis/mdltopo.h"
#include "kartmotor.h"
#include "kroker.h"
#include "mdlhost.h"
#include "zeraggdb.h"
#include "zvlibmain.h"
#include "zvlibtext.h"
#include "zvzera.h"

namespace {

namespace fs = std::filesystem;
using ggbenk::Klokke;

using ggbenk::kjor;
using ggbenk::sekunder;

// Boundaries, areas and their points, other points, and the hole theme's
// island lines, each with a table of its own.
const char *const KODER[] = {"1012L", "1011F", "1011P", "2101P", "5001L"};
const char *const TABELLER[] = {"grense", "flate", "flatepunkt", "punkt", "hull"};
constexpr int ANTALL_KODER = int(sizeof KODER / sizeof KODER[0]);

// The time spent in the wrapped calls, and how often they were made.
struct Maaling {
    double sekunder = 0;
    long kall = 0;
};
Maaling radLest, radLinjer, matching, indeksOppslag;
// The matching steps that decided, as seen from outside: 1 the measures,
// 2 one boundary left, 3 the references' points (references kept), 4 the
// references rebuilt; 0 no match.
long avgjort[5];

void nullstillMaalinger()
{
    radLest = radLinjer = matching = indeksOppslag = Maaling{};
    std::memset(avgjort, 0, sizeof avgjort);
}

template <typename F> auto maal(Maaling &m, F f)
{
    auto start = Klokke::now();
    auto svar = f();
    m.sekunder += sekunder(start);
    ++m.kall;
    return svar;
}

} // namespace

// The calls the benchmark times, wrapped at link time (-Wl,--wrap): each
// __wrap_ name is called in place of the function, and __real_ is the
// function itself.
extern "C" {
int __real__Z15LesRadForMslinkPP9DbKolonnePiPKcl(DbKolonne **, int *, const char *, long);
int __wrap__Z15LesRadForMslinkPP9DbKolonnePiPKcl(DbKolonne **rad, int *antall, const char *tabell, long mslink)
{
    return maal(radLest, [&] { return __real__Z15LesRadForMslinkPP9DbKolonnePiPKcl(rad, antall, tabell, mslink); });
}
int __real__Z29HentGGAttributtDataFraElementPK9MSElementiPlS2_(const MSElement *, int, long *, long *);
int __wrap__Z29HentGGAttributtDataFraElementPK9MSElementiPlS2_(const MSElement *el, int hode, long *f, long *m)
{
    return maal(radLinjer, [&] { return __real__Z29HentGGAttributtDataFraElementPK9MSElementiPlS2_(el, hode, f, m); });
}
int __real__Z28HentGGAttributtDataFraDbLinkPK12DatabaseLinkiiPlS2_(const DatabaseLink *, int, int, long *, long *);
int __wrap__Z28HentGGAttributtDataFraDbLinkPK12DatabaseLinkiiPlS2_(const DatabaseLink *l, int n, int hode, long *f,
                                                                    long *m)
{
    return maal(radLinjer,
                [&] { return __real__Z28HentGGAttributtDataFraDbLinkPK12DatabaseLinkiiPlS2_(l, n, hode, f, m); });
}
int __real__Z17SkrivDbEgenskaperPKcli(const char *, long, int);
int __wrap__Z17SkrivDbEgenskaperPKcli(const char *tabell, long mslink, int hode)
{
    return maal(radLinjer, [&] { return __real__Z17SkrivDbEgenskaperPKcli(tabell, mslink, hode); });
}
int __real__Z20FinnEksportPostForIdiPjPi(int32_t, uint32_t *, DgnModelRefP *);
int __wrap__Z20FinnEksportPostForIdiPjPi(int32_t id, uint32_t *pos, DgnModelRefP *model)
{
    return maal(indeksOppslag, [&] { return __real__Z20FinnEksportPostForIdiPjPi(id, pos, model); });
}
int __real__Z12ErSammeFlatePK9MapTLayerPK8MapTAreaS4_(const MapTLayer *, const MapTArea *, const MapTArea *);
int __wrap__Z12ErSammeFlatePK9MapTLayerPK8MapTAreaS4_(const MapTLayer *lag, const MapTArea *flate,
                                                       const MapTArea *element)
{
    const bool maal1 = std::fabs(flate->surface - element->surface) < 0.001 &&
                       std::fabs(flate->perimeter - element->perimeter) < 0.001;
    const int foer = Elm.refCount;
    decltype(Elm.ref) ref;
    std::memcpy(ref, Elm.ref, sizeof ref);
    int svar = maal(matching, [&] { return __real__Z12ErSammeFlatePK9MapTLayerPK8MapTAreaS4_(lag, flate, element); });
    int steg = 0;
    if (svar == 0)
        steg = maal1                                                            ? 1
               : Elm.refCount == 1 && foer > 1                                  ? 2
               : Elm.refCount == foer && std::memcmp(ref, Elm.ref, sizeof ref) == 0 ? 3
                                                                                : 4;
    ++avgjort[steg];
    return svar;
}
}

namespace {

bool lagProsjekt(const std::string &prosjekt)
{
    if (mdlhost_gisCreateProject(prosjekt.c_str()) != 0 || LagZeraTabeller() != 0)
        return false;
    std::vector<std::string> sql = {"insert into category (mslink, cname, indexname) values (1, 'Kart', 'index.dgn')",
                                    "insert into ugcategory (category, dgnfex) values (1, 'dgn')"};
    for (int i = 0; i < ANTALL_KODER; ++i) {
        std::string t = TABELLER[i], m = std::to_string(i + 1);
        sql.push_back("create table " + t + " (mslink integer primary key, navn varchar(40), mapid integer)");
        sql.push_back("insert into ugtable_cat (tablename, entitynum) values ('" + t + "', " + std::to_string(10 + i) +
                      ")");
        sql.push_back("insert into feature (mslink, fcode, fname, category, tablename, ftype, newdup) values (" + m +
                      ", '" + KODER[i] + "', '" + KODER[i] + "', 1, '" + t + "', " + (i == 1 ? "97" : "0") +
                      ", 0)");
        sql.push_back("insert into ugfeature (feature) values (" + m + ")");
    }
    for (const std::string &s : sql)
        if (!kjor(s))
            return false;
    return true;
}

// The feature f and a row named navn on el.
bool merk(MSElement &el, int f, const char *navn)
{
    if (mdlMap_attachElementFeature(&el, f, 0, mdlModelRef_getActive()) != 0)
        return false;
    DbKolonne *r = nullptr;
    int n = 0;
    if (HentKolonneListe(&r, &n, TABELLER[f]) != 0)
        return false;
    for (int i = 0; i < n; ++i)
        if (std::strcmp(r[i].navn, "navn") == 0)
            SettKolonneVerdi(&r[i], navn);
    bool ok = LagreRadOgLink(&el, TABELLER[f], r, n, 0) == 0;
    FrigiRad(r, n);
    return ok;
}

// One element of feature f with a row named navn, into the active model.
bool legg(MSElement &el, int f, const char *navn) { return merk(el, f, navn) && mdlElement_add(&el) != 0; }

// An area element: a closed complex shape of one line string of the n
// points (as the import makes one) or, with deler, of a line from each
// point to the next; with feature f and a row.
bool leggFlate(const DPoint3d *p, int n, int f, const char *navn, bool deler = false)
{
    MSElement hdr{}, del{};
    MSElementDescr *d = nullptr;
    bool ok = mdlComplexChain_createHeader(&hdr, 1, 0) == 0 && merk(hdr, f, navn) &&
              mdlElmdscr_new(&d, nullptr, &hdr) == 0;
    if (!deler)
        ok = ok && mdlLineString_create(&del, nullptr, p, n) == 0 && mdlElmdscr_appendElement(d, &del) == 0;
    for (int i = 0; deler && ok && i + 1 < n; ++i)
        ok = mdlLine_create(&del, nullptr, p + i) == 0 && mdlElmdscr_appendElement(d, &del) == 0;
    ok = ok && mdlElmdscr_validate(d, 0) == 0 && mdlElmdscr_add(d) != 0;
    mdlElmdscr_freeAll(&d);
    return ok;
}

constexpr double SIDE = 100.0, N0 = 6600000.0, E0 = 500000.0;
constexpr int KOLONNER = 200;

struct Prosjekt {
    long elementer = 0, flater = 0;
    long hakk = 0, oeyer = 0; // areas with a notched element, with an island
    double ytreN = 0;
};

// The grid of m x 100 rows of squares, and the other points.
Prosjekt byggDesign(int m)
{
    Prosjekt p;
    const int rader = 100 * m;
    auto punkt = [](double n, double e) { return DPoint3d{e, n, 0}; };
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    mdlhost_dgnBeginCommand();
    mdlhost_dbBegin();
    char navn[40];
    bool ok = true;
    for (int r = 0; ok && r <= rader; ++r)
        for (int k = 0; ok && k <= KOLONNER; ++k) {
            double n = N0 + r * SIDE, e = E0 + k * SIDE;
            MSElement el{};
            // The edge eastwards and the edge northwards from this corner;
            // every other one drawn backwards, as real data have them.
            if (k < KOLONNER) {
                DPoint3d l[2] = {punkt(n, e), punkt(n, e + SIDE)};
                if ((r + k) % 2)
                    std::swap(l[0], l[1]);
                std::snprintf(navn, sizeof navn, "Grense %d.%d.o", r, k);
                ok = ok && mdlLine_create(&el, nullptr, l) == 0 && legg(el, 0, navn);
                ++p.elementer;
            }
            if (r < rader) {
                DPoint3d l[2] = {punkt(n, e), punkt(n + SIDE, e)};
                if ((r + k) % 3 == 0)
                    std::swap(l[0], l[1]);
                std::snprintf(navn, sizeof navn, "Grense %d.%d.n", r, k);
                ok = ok && mdlLine_create(&el, nullptr, l) == 0 && legg(el, 0, navn);
                ++p.elementer;
            }
            if (r < rader && k < KOLONNER) {
                std::snprintf(navn, sizeof navn, "Flate %d.%d", r, k);
                const int art = (r + 2 * k) % 4;
                if (art == 1) {
                    // Notched: a corner more, 10 m into the north side.
                    DPoint3d s[6] = {punkt(n, e), punkt(n, e + SIDE), punkt(n + SIDE, e + SIDE),
                                     punkt(n + SIDE - 10, e + SIDE / 2), punkt(n + SIDE, e), punkt(n, e)};
                    ok = ok && leggFlate(s, 6, 1, navn);
                    ++p.hakk;
                } else {
                    DPoint3d s[5] = {punkt(n, e), punkt(n, e + SIDE), punkt(n + SIDE, e + SIDE), punkt(n + SIDE, e),
                                     punkt(n, e)};
                    ok = ok && leggFlate(s, 5, 1, navn, art == 3);
                }
                if (art == 3) {
                    // An island of the hole theme that the element lacks.
                    DPoint3d o[5] = {punkt(n + 40, e + 40), punkt(n + 55, e + 40), punkt(n + 55, e + 55),
                                     punkt(n + 40, e + 55), punkt(n + 40, e + 40)};
                    std::snprintf(navn, sizeof navn, "Hull %d.%d", r, k);
                    ok = ok && mdlLineString_create(&el, nullptr, o, 5) == 0 && legg(el, 4, navn);
                    ++p.elementer;
                    ++p.oeyer;
                }
                DPoint3d c[2] = {punkt(n + SIDE / 3, e + SIDE / 3), punkt(n + SIDE / 3, e + SIDE / 3)};
                ok = ok && mdlLine_create(&el, nullptr, c) == 0 && legg(el, 2, navn);
                p.elementer += 2;
                ++p.flater;
            }
        }
    // Other points up to 100,000 elements a multiple, inside the squares.
    for (long i = 0; ok && p.elementer < 100000L * m; ++i) {
        double n = N0 + (i % rader) * SIDE + 70, e = E0 + (i / rader % KOLONNER) * SIDE + 60;
        DPoint3d c[2] = {punkt(n, e), punkt(n, e)};
        MSElement el{};
        std::snprintf(navn, sizeof navn, "Punkt %ld", i);
        ok = mdlLine_create(&el, nullptr, c) == 0 && legg(el, 3, navn);
        ++p.elementer;
    }
    ok = mdlhost_dbCommit() == 0 && ok;
    ok = mdlhost_dgnEndCommand(1) == 0 && ok;
    mdlCurrTrans_end();
    if (!ok)
        std::fprintf(stderr, "the design could not be made: %s\n", mdlhost_textWindow());
    p.ytreN = N0 + rader * SIDE;
    return ok ? p : Prosjekt{};
}

bool gjerde(const Prosjekt &p)
{
    DPoint3d f[4] = {{E0 - 10, N0 - 10, 0},
                     {E0 + KOLONNER * SIDE + 10, N0 - 10, 0},
                     {E0 + KOLONNER * SIDE + 10, p.ytreN + 10, 0},
                     {E0 - 10, p.ytreN + 10, 0}};
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    bool ok = mdlFence_fromPoints(f, 4, 0) == 0;
    mdlCurrTrans_end();
    return ok;
}

zeraBrukerGrensesnittData data{};

// One export of the fence at ZERA level nivaa; its seconds, and the
// groups written.
double eksporter(const std::string &dir, int nivaa, long &grupper, long &flater)
{
    data.hode.zeraNivaa = static_cast<int16_t>(nivaa);
    std::string tem = dir + "/tom.tem", tmp = dir + "/elementer.tmp", zer = dir + "/ut.zer", log = dir + "/ut.log";
    FILE *t = fopen(tem.c_str(), "wb");
    if (t)
        fclose(t);
    MdlFunctionP ctxt = reinterpret_cast<MdlFunctionP>(&c_txt);
    mdlhost_clearTextWindow();
    auto start = Klokke::now();
    if (init_dgn2zera(tem.c_str(), tmp.c_str(), &data.hode, ctxt) != 0)
        return -1;
    EksporterGjerde();
    if (exit_dgn2zera(log.c_str(), zer.c_str(), tmp.c_str(), tem.c_str(), "", "", ctxt) != 0)
        return -1;
    double s = sekunder(start);
    grupper = flater = 0;
    if (FILE *f = fopen(zer.c_str(), "rb")) {
        char linje[512];
        while (fgets(linje, sizeof linje, f)) {
            if (linje[0] == '.' && linje[1] != '.')
                ++grupper;
            if (std::strncmp(linje, ".FLATE", 6) == 0)
                ++flater;
        }
        fclose(f);
    }
    return s;
}

double tellGjerde()
{
    auto start = Klokke::now();
    mdlState_startFenceCommand(TellGjerdeElement, nullptr, GjerdeFerdig, nullptr, 0, 0, 0);
    mdlLocate_allowLocked();
    GjerdeFerdig();
    return sekunder(start);
}

double topologi(long &bygde)
{
    auto start = Klokke::now();
    bygde = -1;
    if (InitTopologiLag(1, 1, 1) != 0)
        return -1;
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    DgnModelRefP modell = 0;
    topologiStartPosisjon = mdlElement_getFilePos(FILEPOS_EOF, &modell);
    mdlState_startFenceCommand(LastGjerdeElementTilTopologi, IngenHandling, GjerdeFerdig, nullptr, 2, 0, 3);
    mdlLocate_allowLocked();
    GjerdeFerdig();
    static MapTLayer kopi;
    std::memset(&kopi, 0, sizeof kopi);
    if (mdlMapTLayer_copy(&kopi, &topologiLag, "KOPI") == 0) {
        mdlMapAreaTable_free(&kopi.areaTable);
        if (mdlMapTLayer_buildAreas(&kopi, 0, 1) == 0)
            bygde = kopi.areaTable.count;
        mdlMapTLayer_associateCentroids(&topologiLag);
        mdlMapTLayer_free(&kopi);
    }
    mdlCurrTrans_end();
    mdlMapTLayer_free(&topologiLag);
    return sekunder(start);
}

// The machine's load averages (1, 5, 15 minutes), for reading the figures.
std::string last()
{
    char b[128] = "?";
    if (FILE *f = fopen("/proc/loadavg", "r")) {
        if (fgets(b, sizeof b, f) == nullptr)
            std::snprintf(b, sizeof b, "?");
        fclose(f);
    }
    std::string s = b;
    size_t n = 0;
    for (int felt = 0; felt < 3 && n != std::string::npos; ++felt)
        n = s.find(' ', n + 1);
    return s.substr(0, n);
}

void linje(const char *hva, double s, long elementer, bool forskjell = false)
{
    if (s < 0 && !forskjell)
        std::printf("  %-52s failed\n", hva);
    else
        std::printf("  %-52s %8.3f s %8.2f us/element\n", hva, s, s * 1e6 / elementer);
}

} // namespace

int main(int argc, char **argv)
{
    mdlhost_initialize();
    std::vector<int> multipler;
    for (int i = 1; i < argc; ++i)
        if (int m = std::atoi(argv[i]); m > 0 && m <= 64)
            multipler.push_back(m);
    if (multipler.empty())
        multipler = {1, 4};

    std::string dir = (fs::temp_directory_path() / "ggeksport_bench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr)
        return 1;
    MdlDesc *app = mdlhost_registerApplication("ZVZERA", ZERA_SOURCE_DIR "/zeragg/zvzeragg.rsc");
    mdlhost_setCurrMdlDesc(app);
    dgnbenk::settBrukerData(data, dir + "/zvzera.cel");
    for (const char *v : {"MDLHOST_GISSEEDDIR", "MDLHOST_GISMAPDIR", "MDLHOST_GISINDEXDIR"})
        mdlSystem_defineCfgVar(v, (dir + "/").c_str());
    batchModus = 1;

    std::printf("GIS export of a generated project through a fence (elements with a row each; 200 x 100 m squares)\n");
    std::vector<double> perElement;
    for (int m : multipler) {
        std::string sub = dir + "/x" + std::to_string(m);
        fs::create_directories(sub);
        std::string dgn = sub + "/kart.dgn", prosjekt = sub + "/prosjekt.db";
        DPoint3d o{0, 0, 0};
        if (mdlhost_dgnCreateFile(dgn.c_str(), 0, 1000.0, "m", &o) != 0 || mdlSystem_newDesignFile(dgn.c_str()) != 0 ||
            !lagProsjekt(prosjekt) || mdlMapProject_open(prosjekt.c_str()) != 0 || KobleTilGeoGraphics() != 0) {
            std::fprintf(stderr, "x%d: the project cannot be made\n", m);
            return 1;
        }
        auto start = Klokke::now();
        Prosjekt p = byggDesign(m);
        double bygget = sekunder(start);
        if (p.elementer == 0 || !gjerde(p))
            return 1;
        NullstillGGImportMaal();
        std::memset(&data.hode, 0, sizeof data.hode);
        data.hode.charset = ZERA_CHARSET_ISO;
        zvlib::copyText(data.hode.tegnsett, "DECM8");
        data.hode.minN = data.hode.minE = data.hode.minH = -9999999.9;
        data.hode.maxN = data.hode.maxE = data.hode.maxH = 9999999.9;
        data.hode.enhet = 0.01;
        data.hode.zeraVersjon = 4.0;
        data.geoGraphicsBygg = 1;
        eksporterZeratema = 1;
        geoGraphics = 1;
        lagreNOH = 1;
        PubliserBrukerData();
        GGPubliser();
        PubliserKroker();

        std::printf("x%d: %ld elements, %ld areas (%ld notched, %ld with an island; made in %.1f s); load %s\n", m,
                    p.elementer, p.flater, p.hakk, p.oeyer, bygget, last().c_str());
        long grupper2 = 0, flater2 = 0, grupper4 = 0, flater4 = 0, bygde = 0;
        double a = tellGjerde();
        double b = eksporter(sub, 2, grupper2, flater2);
        nullstillMaalinger();
        double c = eksporter(sub, 4, grupper4, flater4);
        const Maaling e = radLest, f = radLinjer, g = matching, h = indeksOppslag;
        double d = topologi(bygde);
        linje("(a) fence counted", a, p.elementer);
        linje("(b) export at level 2 (no area step)", b, p.elementer);
        linje("(c) export at level 4", c, p.elementer);
        linje("(d) topology alone: load, copy, build, associate", d, p.elementer);
        std::printf("  within (c):\n");
        linje("(e) rows read by mslink", e.sekunder, p.elementer);
        linje("(f) rows to attribute lines, (e) included", f.sekunder, p.elementer);
        linje("(g) area matching", g.sekunder, p.elementer);
        linje("(h) export index by id, within (g)", h.sekunder, p.elementer);
        std::printf("  calls: (e) %ld, (f) %ld, (g) %ld, (h) %ld; matched by step 1: %ld, 2: %ld, 3: %ld, 4: %ld, "
                    "not matched: %ld\n",
                    e.kall, f.kall, g.kall, h.kall, avgjort[1], avgjort[2], avgjort[3], avgjort[4], avgjort[0]);
        if (b >= 0 && c >= 0)
            linje("(c) - (b): the area step", c - b, p.elementer, true);
        std::printf("  groups written: level 2 %ld, level 4 %ld with %ld .FLATE; areas built %ld\n", grupper2,
                    grupper4, flater4, bygde);
        perElement.push_back(c >= 0 ? c / p.elementer : -1);
        std::string tekst = mdlhost_textWindow();
        if (!tekst.empty())
            std::printf("  text window: %.300s%s\n", tekst.c_str(), tekst.size() > 300 ? "..." : "");
        mdlFence_clear();
        frigiGGModul();
        mdlhost_closeDesignFile();
        mdlhost_dbClose();
    }
    if (perElement.size() > 1 && perElement[0] > 0)
        for (size_t i = 1; i < perElement.size(); ++i)
            std::printf("time per element of (c), x%d over x%d: %.2f\n", multipler[i], multipler[0],
                        perElement[i] / perElement[0]);
    std::printf("load at the end: %s\n", last().c_str());
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak resident %.0f MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
    std::error_code ec;
    if (!getenv("GGEKSPORT_BENCH_KEEP"))
        fs::remove_all(dir, ec);
    else
        std::printf("files kept in %s\n", dir.c_str());
    return 0;
}
