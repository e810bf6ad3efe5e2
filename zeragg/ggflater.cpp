// The GIS build's area export: the fence is loaded into the topology layer,
// pruned to what the export wrote or listed, a copy builds areas from the
// boundaries, and each built area whose centroid has an area element is
// written as .FLATE with the boundaries' export ids as references.  Area
// elements that no built area took are written from their own components;
// points still unused are written as points; area elements still unused
// are reported and listed in dialog 20.
//
// Sections: the lists - the layer - the centroids and their areas -
// references and attributes - writing - leftovers - the area step.
#include "ggflater.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "dgn/mdlscan.h"
#include "dlg/mdldlg.h"
#include "eksport.h"
#include "eksport_int.h"
#include "ggeksport.h"
#include "ggimport.h"
#include "ggtopologi.h"
#include "gis/mdlgis.h"
#include "kartmotor.h"
#include "kommandoer.h"
#include "kroker.h"
#include "mdlhost.h"
#include "rsc/mdlrsc.h"
#include "sys/mdlsys.h"
#include "zeraggdb.h"
#include "zeraggdb_int.h"
#include "zvlibtext.h"
#include "zvzera.h"

namespace {

constexpr int MELDINGER_TEMA = 25;

// The layer the copy builds its areas in; lives for LagreGGFlater.
MapTLayer kopiLag;

// ---- the lists ------------------------------------------------------------------------------

int antall(MdlDArray *liste) { return liste ? std::max(0, mdlDArray_getCount(liste)) : 0; }

FlateListePost *post(MdlDArray *liste, int i)
{
    return static_cast<FlateListePost *>(mdlDArray_getMemberP(liste, i));
}

// Members by file position, so that a large export does not walk a whole
// list for every record of the layer.  Two handles may name one model, so
// a hit is still confirmed with mdlModelRef_areSame.
struct PosIndeks {
    bool aktiv = false;
    std::unordered_multimap<uint32_t, int> medlemmer;
};
PosIndeks elementIndeks, punktIndeks;

PosIndeks &indeksFor(MdlDArray *liste) { return liste == flateElementListe ? elementIndeks : punktIndeks; }

void lagListeIndekser()
{
    for (MdlDArray *liste : {flateElementListe, flatePunktListe}) {
        PosIndeks &x = indeksFor(liste);
        x.medlemmer.clear();
        for (int i = 0; i < antall(liste); i++)
            if (const FlateListePost *p = post(liste, i))
                x.medlemmer.emplace(p->filPos, i);
        x.aktiv = liste != nullptr;
    }
}

void frigiListeIndekser()
{
    for (PosIndeks *x : {&elementIndeks, &punktIndeks}) {
        x->medlemmer.clear();
        x->aktiv = false;
    }
}

bool sammeMedlem(const FlateListePost *p, uint32_t pos, DgnModelRefP model)
{
    return p != nullptr && p->filPos == pos && mdlModelRef_areSame(DgnModelRefP(p->modelRef), model);
}

// The list member of the element at pos of model, or null.
FlateListePost *finnIListe(MdlDArray *liste, uint32_t pos, DgnModelRefP model)
{
    if (liste == nullptr)
        return nullptr;
    PosIndeks &x = indeksFor(liste);
    if (x.aktiv) {
        auto [fra, til] = x.medlemmer.equal_range(pos);
        // The first member in list order, as the walk below finds it.
        FlateListePost *funnet = nullptr;
        int forste = INT32_MAX;
        for (auto i = fra; i != til; ++i) {
            FlateListePost *p = post(liste, i->second);
            if (i->second < forste && sammeMedlem(p, pos, model)) {
                funnet = p;
                forste = i->second;
            }
        }
        return funnet;
    }
    for (int i = 0; i < antall(liste); i++) {
        FlateListePost *p = post(liste, i);
        if (sammeMedlem(p, pos, model))
            return p;
    }
    return nullptr;
}

bool sammeElement(uint32_t posA, DgnModelRefP modelA, uint32_t posB, DgnModelRefP modelB)
{
    return posA == posB && mdlModelRef_areSame(modelA, modelB);
}

bool slettet(uint32_t flagg) { return (flagg & MAPTL_FLAG_DELETED) != 0; }

// A centroid whose area point has already gone into a written area.
bool sentroidBrukt(const MapTCentroid &s)
{
    const FlateListePost *p = finnIListe(flatePunktListe, s.filePos, s.modelRef);
    return p != nullptr && p->brukt;
}

// The first feature code of attribute data, "" without one.
std::string forsteFeatureKode(const uint16_t *egenskaper, int antallOrd)
{
    long *mslinker = nullptr;
    int n = 0;
    std::string kode;
    if (egenskaper == nullptr || antallOrd <= 0 || mdlMap_allFeatureMslinks(egenskaper, antallOrd, &mslinker, &n) != 0)
        return kode;
    int indeks = -1;
    GeoProject *prosjekt = geoProject_getActive();
    if (n > 0 && mslinker != nullptr && prosjekt != nullptr && mdlMapFeature_indexFromMslink(mslinker[0], &indeks) == 0)
        if (GeoFeature *f = geoProject_getFeature(prosjekt, indeks))
            kode = GGSmal(geoFeature_getCode(f));
    dlmSystem_mdlFree(mslinker);
    return kode;
}

} // namespace

// ---- the layer ----------------------------------------------------------------------------------

void RensTopologiLag(void)
{
    MapTLayer &lag = topologiLag;
    for (int i = 0; i < lag.boundaryTable.count; i++) {
        MapTBoundary &b = lag.boundaryTable.boundaries[i];
        if (FinnEksportIdForFilpos(b.filePos, b.modelRef) == 0)
            b.flags |= MAPTL_FLAG_DELETED;
    }
    for (int i = 0; i < lag.centroidTable.count; i++) {
        MapTCentroid &s = lag.centroidTable.centroids[i];
        if (finnIListe(flatePunktListe, s.filePos, s.modelRef) == nullptr)
            s.flags |= MAPTL_FLAG_DELETED;
    }
    for (int i = 0; i < lag.areaTable.count; i++) {
        MapTArea &a = lag.areaTable.areas[i];
        if (finnIListe(flateElementListe, a.filePos, a.modelRef) == nullptr)
            a.flags |= MAPTL_FLAG_DELETED;
    }
    mdlMapTLayer_removeDeletes(&lag);
}

namespace {

// Uses of one element both ways in a ring: the element is a dangle or a
// bridge.  The uses are grouped by position, so a long ring is not
// compared pair by pair.
void merkRing(const MapTLayer *lag, const MapTRing &ring, std::vector<std::pair<uint32_t, DgnModelRefP>> &begge)
{
    std::unordered_multimap<uint32_t, const MapTBoundaryUse *> etterPos;
    for (int i = 0; i < ring.numBoundaries; i++) {
        const MapTBoundaryUse &u = ring.boundaries[i];
        if (u.boundary < 0 || u.boundary >= lag->boundaryTable.count)
            continue;
        const MapTBoundary &a = lag->boundaryTable.boundaries[u.boundary];
        auto [fra, til] = etterPos.equal_range(a.filePos);
        for (auto k = fra; k != til; ++k) {
            const MapTBoundary &b = lag->boundaryTable.boundaries[k->second->boundary];
            if (k->second->direction != u.direction && sammeElement(a.filePos, a.modelRef, b.filePos, b.modelRef)) {
                begge.emplace_back(a.filePos, a.modelRef);
                break;
            }
        }
        etterPos.emplace(a.filePos, &u);
    }
}

} // namespace

void MerkDobbeltbrukteGrenser(MapTLayer *lag)
{
    if (lag == nullptr)
        return;
    std::vector<std::pair<uint32_t, DgnModelRefP>> begge;
    for (int i = 0; i < lag->areaTable.count; i++) {
        const MapTArea &a = lag->areaTable.areas[i];
        merkRing(lag, a.outer, begge);
        for (int k = 0; k < a.numIslands; k++)
            merkRing(lag, a.islands[k], begge);
    }
    if (begge.empty())
        return;
    std::unordered_multimap<uint32_t, DgnModelRefP> slett(begge.begin(), begge.end());
    for (int i = 0; i < lag->boundaryTable.count; i++) {
        MapTBoundary &b = lag->boundaryTable.boundaries[i];
        auto [fra, til] = slett.equal_range(b.filePos);
        for (auto k = fra; k != til; ++k)
            if (sammeElement(b.filePos, b.modelRef, k->first, k->second))
                b.flags |= MAPTL_FLAG_DELETED;
    }
}

namespace {

// An island stays a hole only when every feature of every boundary
// element is the hole theme.  Each element is read from its own model:
// the same position in another model is another element.
bool erHullOey(const MapTLayer &lag, const MapTRing &oey)
{
    static MSElement el;
    const size_t n = std::strlen(FLATE_HULL_TEMA);
    for (int i = 0; i < oey.numBoundaries; i++) {
        const int b = oey.boundaries[i].boundary;
        if (b < 0 || b >= lag.boundaryTable.count)
            continue;
        const MapTBoundary &g = lag.boundaryTable.boundaries[b];
        if (mdlElement_read(&el, g.modelRef, g.filePos) != 0)
            continue;
        long *mslinker = nullptr;
        int antallF = 0;
        if (mdlMap_allElementFeatures(&el, &mslinker, &antallF) != 0)
            continue;
        bool alle = true;
        GeoProject *prosjekt = geoProject_getActive();
        for (int k = 0; alle && k < antallF; k++) {
            int indeks = -1;
            GeoFeature *f = nullptr;
            if (prosjekt != nullptr && mdlMapFeature_indexFromMslink(mslinker[k], &indeks) == 0)
                f = geoProject_getFeature(prosjekt, indeks);
            std::string kode = f ? GGSmal(geoFeature_getCode(f)) : std::string();
            alle = kode.compare(0, n, FLATE_HULL_TEMA) == 0;
        }
        dlmSystem_mdlFree(mslinker);
        if (!alle)
            return false;
    }
    return true;
}

void fjernAndreOeyer(MapTLayer &lag)
{
    for (int i = 0; i < lag.areaTable.count; i++) {
        MapTArea &a = lag.areaTable.areas[i];
        for (int k = 0; k < a.numIslands;)
            if (!erHullOey(lag, a.islands[k]))
                mdlhost_topoRemoveIsland(&a, k);
            else
                k++;
    }
}

} // namespace

// ---- the centroids and their areas ------------------------------------------------------------

int PunktIOmraade(const DPoint3d *p, const DRange3d *omraade)
{
    if (p == nullptr || omraade == nullptr)
        return 0;
    return omraade->low.x < p->x && p->x < omraade->high.x && omraade->low.y < p->y && p->y < omraade->high.y;
}

namespace {

// Even-odd test of (x, y) against a closed ring; points on an edge count
// as outside.
bool iRing(const DPoint3d &p, const MapTRing &ring)
{
    const int n = ring.numVertices;
    if (n < 3 || ring.vertices == nullptr)
        return false;
    const double tol = eksport::toleranse() > 0 ? eksport::toleranse() : 1e-9;
    bool inne = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const DPoint3d &a = ring.vertices[i], &b = ring.vertices[j];
        // On the edge a-b?
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
        if (ex * ex + ey * ey <= tol * tol)
            return false;
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inne = !inne;
    }
    return inne;
}

} // namespace

int PunktIFlate(const DPoint3d *p, const MapTArea *flate)
{
    if (p == nullptr || flate == nullptr || !iRing(*p, flate->outer))
        return 0;
    for (int k = 0; k < flate->numIslands; k++)
        if (iRing(*p, flate->islands[k]))
            return 0;
    return 1;
}

namespace {

// The loaded layer's areas by their centroid's position and its centroids
// by position, while LagreGGFlater runs; the lookups below keep the layer's
// table order among records of one position.
struct LagIndeks {
    bool aktiv = false;
    std::unordered_multimap<uint32_t, int> flateForSentroid; // area by its centroid's element
    std::unordered_multimap<uint32_t, int> sentroider;       // centroid by its element
    std::unordered_multimap<uint32_t, int> flater;           // area by its element
};
LagIndeks lagIndeks;

void lagLagIndeks()
{
    MapTLayer &lag = topologiLag;
    lagIndeks = LagIndeks{};
    for (int i = 0; i < lag.areaTable.count; i++) {
        const MapTArea &a = lag.areaTable.areas[i];
        lagIndeks.flater.emplace(a.filePos, i);
        if (a.centroid >= 0 && a.centroid < lag.centroidTable.count)
            lagIndeks.flateForSentroid.emplace(lag.centroidTable.centroids[a.centroid].filePos, i);
    }
    for (int i = 0; i < lag.centroidTable.count; i++)
        lagIndeks.sentroider.emplace(lag.centroidTable.centroids[i].filePos, i);
    lagIndeks.aktiv = true;
}

// The indexes of the records under pos in table order; every index
// 0 .. antall - 1 without the index.
std::vector<int> kandidater(const std::unordered_multimap<uint32_t, int> &m, uint32_t pos, int antall)
{
    std::vector<int> ut;
    if (!lagIndeks.aktiv) {
        for (int i = 0; i < antall; i++)
            ut.push_back(i);
        return ut;
    }
    auto [fra, til] = m.equal_range(pos);
    for (auto i = fra; i != til; ++i)
        ut.push_back(i->second);
    std::sort(ut.begin(), ut.end());
    return ut;
}

// The loaded layer's element area of the element at pos of model, or null.
MapTArea *elementFlateFor(uint32_t pos, DgnModelRefP model)
{
    MapTLayer &lag = topologiLag;
    for (int i : kandidater(lagIndeks.flater, pos, lag.areaTable.count)) {
        MapTArea &a = lag.areaTable.areas[i];
        if (sammeElement(a.filePos, a.modelRef, pos, model))
            return &a;
    }
    return nullptr;
}

} // namespace

int FinnElementFlate(const MapTCentroid *sentroid, MapTArea **flate)
{
    if (flate == nullptr)
        return FLATE_FEIL;
    *flate = nullptr;
    if (sentroid == nullptr)
        return FLATE_FEIL;
    MapTLayer &lag = topologiLag;
    for (int i : kandidater(lagIndeks.flateForSentroid, sentroid->filePos, lag.areaTable.count)) {
        MapTArea &a = lag.areaTable.areas[i];
        if (slettet(a.flags) || a.centroid < 0 || a.centroid >= lag.centroidTable.count)
            continue;
        const MapTCentroid &s = lag.centroidTable.centroids[a.centroid];
        if (!slettet(s.flags) && sammeElement(s.filePos, s.modelRef, sentroid->filePos, sentroid->modelRef)) {
            *flate = &a;
            return 0;
        }
    }
    for (int i : kandidater(lagIndeks.sentroider, sentroid->filePos, lag.centroidTable.count)) {
        const MapTCentroid &s = lag.centroidTable.centroids[i];
        if (slettet(s.flags) || !sammeElement(s.filePos, s.modelRef, sentroid->filePos, sentroid->modelRef) ||
            s.area < 0 || s.area >= lag.areaTable.count || slettet(lag.areaTable.areas[s.area].flags))
            continue;
        *flate = &lag.areaTable.areas[s.area];
        return 0;
    }
    return FLATE_FEIL;
}

int HarSammeTema(const uint16_t *a, int antallA, const uint16_t *b, int antallB)
{
    // The theme is the code without its type letter, whatever its length.
    const std::string ka = forsteFeatureKode(a, antallA), kb = forsteFeatureKode(b, antallB);
    if (ka.size() < 2 || kb.size() < 2)
        return 0;
    return ka.compare(0, ka.size() - 1, kb, 0, kb.size() - 1) == 0 && ka.size() == kb.size() ? 1 : 0;
}

int FinnSentroidIFlate(int flate, MapTLayer *lag, const uint16_t *egenskaper, int antallOrd)
{
    if (lag == nullptr || flate < 0 || flate >= lag->areaTable.count)
        return FLATE_FEIL;
    MapTArea &a = lag->areaTable.areas[flate];
    for (int i = 0; i < lag->centroidTable.count; i++) {
        MapTCentroid &s = lag->centroidTable.centroids[i];
        // The range is a first sieve; the point must lie in the area
        // itself, not in a notch or an island of its box.
        if (slettet(s.flags) || s.area != MAPTL_NONE || sentroidBrukt(s) || !PunktIOmraade(&s.point, &a.range) ||
            !PunktIFlate(&s.point, &a) || !HarSammeTema(egenskaper, antallOrd, s.attributes, s.numAttributes))
            continue;
        if (a.centroid >= 0 && a.centroid < lag->centroidTable.count)
            lag->centroidTable.centroids[a.centroid].area = MAPTL_NONE;
        a.centroid = i;
        s.area = flate;
        return 0;
    }
    return FLATE_FEIL;
}

// ---- references and attributes --------------------------------------------------------------

void LeggGrenserTilElm(const MapTLayer *lag, const MapTRing *ring, int oey)
{
    if (lag == nullptr || ring == nullptr)
        return;
    for (int i = 0; i < ring->numBoundaries; i++) {
        const MapTBoundaryUse &u = ring->boundaries[i];
        if (u.boundary < 0 || u.boundary >= lag->boundaryTable.count)
            continue;
        const MapTBoundary &b = lag->boundaryTable.boundaries[u.boundary];
        if (slettet(b.flags))
            continue;
        int32_t id = FinnEksportIdForFilpos(b.filePos, b.modelRef);
        if (id == 0)
            continue;
        if (Elm.refCount >= EKSPORT_MAKS_REF) {
            MeldEksportFeil(EKSPORT_FOR_MANGE_REF);
            return;
        }
        Elm.ref[Elm.refCount] = u.direction ? -id : id;
        Elm.refGroup[Elm.refCount] = int16_t(oey);
        Elm.refCount++;
    }
}

void HentFlateEgenskaper(const uint16_t *egenskaper, int antallOrd)
{
    DatabaseLink *linker = nullptr;
    int n = 0;
    if (egenskaper == nullptr || antallOrd <= 0 || mdlMap_allDBMslinks(egenskaper, antallOrd, &linker, &n) != 0)
        return;
    GeoProject *prosjekt = geoProject_getActive();
    const int featureEntitet = prosjekt ? geoProject_getFeatureEntity(prosjekt) : -1;
    bool objtype = false;
    for (int i = 0; linker != nullptr && i < n; i++) {
        if (linker[i].entityNumber == featureEntitet) {
            LeggFeatureKodeTilElm(linker[i].mslink, nullptr);
            continue;
        }
        // The area's object type from its feature, as for other elements;
        // its rows (below) may give its own.
        if (!objtype && Elm.themeCount > 0) {
            FinnObjTypeNavn(Elm.theme[0], Elm.type);
            objtype = true;
        }
        char tabell[DB_MAKS_TABELLNAVN + 1] = "";
        if (TabellnavnForEntitet(tabell, linker[i].entityNumber) == 0 && tabell[0] != '\0')
            SkrivDbEgenskaper(TilSmaaBokstaver(tabell), linker[i].mslink, 0);
    }
    if (!objtype && Elm.themeCount > 0)
        FinnObjTypeNavn(Elm.theme[0], Elm.type);
    dlmSystem_mdlFree(linker);
}

void MerkFlateElementBrukt(const MapTArea *flate)
{
    if (flate == nullptr)
        return;
    if (FlateListePost *p = finnIListe(flateElementListe, flate->filePos, flate->modelRef))
        p->brukt = 1;
}

void MerkFlatePunktBrukt(const MapTCentroid *sentroid)
{
    if (sentroid == nullptr)
        return;
    if (FlateListePost *p = finnIListe(flatePunktListe, sentroid->filePos, sentroid->modelRef))
        p->brukt = 1;
}

// ---- writing ----------------------------------------------------------------------------------

namespace {

void startFlate()
{
    eksport::tomElm();
    Elm.type = ZERA_FLATE;
}

void settPunkt(const DPoint3d &p) { eksport::LagreKoordinater(&p, 1, false); }

void skrivFlate(const uint16_t *egenskaper, int antallOrd)
{
    HentFlateEgenskaper(egenskaper, antallOrd);
    Elm.serial = NesteEksportSerienummer();
    perf_dgn2zera(GGPunktHoydeKallet(), reinterpret_cast<MdlFunctionP>(TemaForHoydeAvrundingEllerMultHoyder));
}

// One built area of the copy: its centroid's area element, its references,
// the match, and the .FLATE.
void skrivByggetFlate(int i)
{
    MapTLayer &kopi = kopiLag;
    MapTArea &a = kopi.areaTable.areas[i];
    if (a.centroid < 0 || a.centroid >= kopi.centroidTable.count)
        return;
    MapTArea *elementFlate = nullptr;
    if (FinnElementFlate(&kopi.centroidTable.centroids[a.centroid], &elementFlate) != 0)
        return;
    prosent_ferdig(100.0 * i / std::max(1, kopi.areaTable.count), 2);
    if (!HarSammeTema(elementFlate->attributes, elementFlate->numAttributes,
                      kopi.centroidTable.centroids[a.centroid].attributes,
                      kopi.centroidTable.centroids[a.centroid].numAttributes) &&
        FinnSentroidIFlate(i, &kopi, elementFlate->attributes, elementFlate->numAttributes) != 0)
        return;
    const MapTCentroid &s = kopi.centroidTable.centroids[a.centroid];
    // Overlapping areas build more areas than they are: an area element or
    // point written with one built area is not written with another.
    const FlateListePost *brukt = finnIListe(flateElementListe, elementFlate->filePos, elementFlate->modelRef);
    if ((brukt != nullptr && brukt->brukt) || sentroidBrukt(s))
        return;
    startFlate();
    settPunkt(s.point);
    LeggGrenserTilElm(&kopi, &a.outer, 0);
    for (int k = 0; k < a.numIslands; k++)
        LeggGrenserTilElm(&kopi, &a.islands[k], k + 1);
    if (Elm.refCount == 0 || ErSammeFlate(&kopi, &a, elementFlate) != 0 || Elm.refCount == 0)
        return;
    MerkFlateElementBrukt(elementFlate);
    MerkFlatePunktBrukt(&s);
    skrivFlate(elementFlate->attributes, elementFlate->numAttributes);
}

} // namespace

// ---- leftovers ----------------------------------------------------------------------------------

void EksportAvManglendeFlater(MapTLayer *lag)
{
    if (lag == nullptr)
        return;
    static uint16_t egenskaper[FLATE_MAKS_EGENSKAPER];
    for (int i = 0; i < antall(flateElementListe); i++) {
        FlateListePost *p = post(flateElementListe, i);
        if (p == nullptr || p->brukt)
            continue;
        const uint32_t pos = p->filPos;
        const DgnModelRefP model = DgnModelRefP(p->modelRef);
        startFlate();
        DRange3d omraade{};
        int antallOrd = 0;
        if (FindElementsFromOrgArea(pos, model, &omraade, egenskaper, &antallOrd) != 0 || antallOrd < 1)
            continue;
        // The element's own rings, where the loaded layer has them, keep
        // out points of the box that lie outside the area.
        const MapTArea *elementFlate = elementFlateFor(pos, model);
        const MapTCentroid *funnet = nullptr;
        for (int k = 0; k < lag->centroidTable.count && funnet == nullptr; k++) {
            const MapTCentroid &s = lag->centroidTable.centroids[k];
            if (!slettet(s.flags) && !sentroidBrukt(s) && PunktIOmraade(&s.point, &omraade) &&
                (elementFlate == nullptr || PunktIFlate(&s.point, elementFlate)) &&
                HarSammeTema(egenskaper, antallOrd, s.attributes, s.numAttributes))
                funnet = &s;
        }
        if (funnet == nullptr)
            continue;
        settPunkt(funnet->point);
        MerkFlatePunktBrukt(funnet);
        // The list does not move while the area is written: p stays valid.
        p->brukt = 1;
        skrivFlate(egenskaper, antallOrd);
    }
}

void EksporterUbruktePunkter(void)
{
    GGFrigiLinkageListe();
    for (int i = 0; i < antall(flatePunktListe); i++) {
        const FlateListePost *p = post(flatePunktListe, i);
        if (p == nullptr || p->brukt)
            continue;
        const FlateListePost kopi = *p;
        EksporterElement(kopi.filPos, DgnModelRefP(kopi.modelRef), 0);
    }
}

void LeggIElementListe(const void *medlem)
{
    const FlateListePost *p = static_cast<const FlateListePost *>(medlem);
    if (p == nullptr)
        return;
    if (elementListe == nullptr) {
        elementListe = mdlStringList_create(0, 1);
        antallElementer = 0;
    }
    char pos[24], modell[24], tekst[256] = "";
    std::snprintf(pos, sizeof pos, "%d", int(p->filPos));
    std::snprintf(modell, sizeof modell, "%d", int(p->modelRef));
    mdlResource_loadFromStringList(tekst, sizeof tekst, nullptr, MELDINGER_TEMA, FLATE_TEMAFEIL_IKKE_EKSPORTERT);
    const char *rad[] = {pos, modell, "Test", tekst};
    long forste = 0;
    if (elementListe == nullptr || mdlStringList_insertMember(&forste, elementListe, -1, 4) != 0)
        return;
    for (int k = 0; k < 4; k++)
        mdlStringList_setMember(elementListe, forste + k, rad[k], nullptr);
    antallElementer++;
}

void MeldUbrukteFlater(void)
{
    for (int i = 0; i < antall(flateElementListe); i++) {
        const FlateListePost *p = post(flateElementListe, i);
        if (p == nullptr || p->brukt)
            continue;
        const FlateListePost medlem = *p;
        eksport::tomElm();
        Elm.type = ZERA_FLATE;
        MeldEksportTemaFeil(FLATE_TEMAFEIL_IKKE_EKSPORTERT, "");
        LeggIElementListe(&medlem);
    }
}

// ---- the area step ------------------------------------------------------------------------------

int LagreGGFlater(void)
{
    lagListeIndekser();
    RensTopologiLag();
    std::memset(&kopiLag, 0, sizeof kopiLag);
    const bool kopiert = mdlMapTLayer_copy(&kopiLag, &topologiLag, "KOPI") == 0;
    if (kopiert) {
        mdlMapAreaTable_free(&kopiLag.areaTable);
        mdlMapTLayer_buildAreas(&kopiLag, 0, 1);
        MerkDobbeltbrukteGrenser(&kopiLag);
    }
    mdlMapTLayer_associateCentroids(&topologiLag);
    lagLagIndeks();
    if (kopiert) {
        fjernAndreOeyer(kopiLag);
        for (int i = 0; i < kopiLag.areaTable.count && !mdlSystem_extendedAbortRequested(); i++)
            skrivByggetFlate(i);
        EksportAvManglendeFlater(&kopiLag);
    }
    EksporterUbruktePunkter();
    MeldUbrukteFlater();
    if (kopiert)
        mdlMapTLayer_free(&kopiLag);
    mdlMapTLayer_free(&topologiLag);
    lagIndeks = LagIndeks{};
    frigiListeIndekser();
    FrigiFlateLister();
    return 0;
}

namespace {

// Without a fence (a batch export) the active model's elements go into
// the layer one by one, as the fence would give them.
void lastAktivModell()
{
    MdlScanCriteria *sc = mdlScanCriteria_create();
    if (sc == nullptr)
        return;
    std::vector<uint32_t> alle;
    uint32_t pos[1024];
    int n = 0;
    for (;;) {
        const int rc = mdlScanCriteria_scan(sc, pos, 1024, &n);
        alle.insert(alle.end(), pos, pos + std::clamp(n, 0, 1024));
        if (rc != 0)
            break;
    }
    mdlScanCriteria_free(&sc);
    GeoControlBlock *fcb = mdlhost_gisControlBlock();
    const DgnModelRefP aktiv = mdlModelRef_getActive();
    for (uint32_t p : alle) {
        if (fcb)
            fcb->currentElementPosition = p;
        mdlModify_elementSingle(aktiv, p, mdlMapTLayer_loadDscr, &topologiLag);
    }
    if (fcb)
        fcb->currentElementPosition = 0;
}

} // namespace

void EksporterGGFlater(void)
{
    GGFrigiLinkageListe();
    if (InitTopologiLag(1, 1, 1) != 0) {
        // No areas without the layer, but what the lists hold is still
        // written or reported.
        EksporterUbruktePunkter();
        MeldUbrukteFlater();
        FrigiFlateLister();
        return;
    }
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    if (zeraGGData != nullptr)
        zeraGGData->refFilerLastet = 1;
    if (fremdriftsLinje != nullptr)
        mdlDialog_updateCompletionBar(fremdriftsLinje, "Klargj\370r for eksport av flater. Vent...", 0);
    topologiStartPosisjon = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
    if (mdlFence_isDefined()) {
        mdlState_startFenceCommand(LastGjerdeElementTilTopologi, nullptr, IngenHandling, nullptr, 2, 0, 3);
        mdlLocate_allowLocked();
        mdlLocate_init();
        mdlFence_process(0);
        mdlState_startDefaultCommand();
    } else {
        lastAktivModell();
    }
    LagreGGFlater();
    mdlCurrTrans_end();
}
