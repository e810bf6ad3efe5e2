// Whether a built area is the area element that carries its centroid, and
// with which references it is written: measures first, then the exported
// boundaries' points on the element's vertex lists, and at last the
// references rebuilt from the element's own components.
//
// Sections: tolerance and points - point match - built area against its
// element - references from the element's components.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "eksport.h"
#include "ggeksport.h"
#include "ggflater.h"
#include "sys/mdlsys.h"
#include "kartmotor.h"
#include "zvlibmem.h"
#include "zvlibelement.h"
#include "zvlibutil.h"

namespace {

// ---- tolerance and points --------------------------------------------------------------

constexpr int MINNE_LISTE = 20005;
constexpr int MINNE_OPPFOERING = 14;

double toleranse()
{
    double *v = zvlibUtil_UORToMasterP(1.0);
    return v != nullptr && *v > 0.0 ? *v : 0.001;
}

// One UOR comes out a hair above or below in master units.
bool innenfor(double d, double tol) { return d <= tol * (1.0 + 1e-9); }
bool under(double d, double tol) { return d < tol * (1.0 - 1e-9); }

double avstand(const DPoint3d &a, const DPoint3d &b) { return mdlVec_distance(&a, &b); }

} // namespace

bool GrensePunkter(const MSElement *element, DgnModelRefP model, DPoint3d *ut, int *antall)
{
    *antall = 0;
    if (element == nullptr)
        return false;
    const int t = mdlElement_getType(element);
    if (t != LINE_ELM && t != LINE_STRING_ELM && t != SHAPE_ELM && t != CURVE_ELM && t != MULTILINE_ELM)
        return false;
    int n = 0;
    if (mdlLinear_extract(ut, &n, element, model) != 0 || n < 1 || n > MAX_VERTICES)
        return false;
    if (t == CURVE_ELM) {
        // The two control points at each end are no points of the line.
        if (n < 6)
            return false;
        std::memmove(ut, ut + 2, sizeof(DPoint3d) * size_t(n - 4));
        n -= 4;
    }
    *antall = n;
    return true;
}

namespace {

// The points of the exported element of reference id.
bool referansePunkter(int32_t id, std::vector<DPoint3d> &punkter)
{
    uint32_t pos = 0;
    DgnModelRefP model = MDLHOST_NO_MODEL;
    if (!FinnEksportPostForId(id, &pos, &model))
        return false;
    static MSElement el;
    if (mdlElement_read(&el, model, pos) != 0)
        return false;
    punkter.resize(MAX_VERTICES);
    int n = 0;
    if (!GrensePunkter(&el, model, punkter.data(), &n))
        return false;
    punkter.resize(size_t(n));
    return true;
}

} // namespace

// ---- point match ------------------------------------------------------------------------

void FjernKolineaerePunkter(DPoint3d *punkter, int *antall)
{
    if (punkter == nullptr || antall == nullptr)
        return;
    int n = *antall;
    // A removed point's successor becomes the next test's previous point
    // and is not tested itself.
    for (int i = 1; i + 1 < n; i++) {
        if (mdlMapGeom_pointsColinear(&punkter[i - 1], &punkter[i], &punkter[i + 1])) {
            std::memmove(&punkter[i], &punkter[i + 1], sizeof(DPoint3d) * size_t(n - i - 1));
            n--;
        }
    }
    *antall = n;
}

extern "C" int AllElemPointsInAreaPoints(const DPoint3d *elementPunkter, int m, const DPoint3d *flatePunkter, int n,
                                         int *start, int reversert, int j)
{
    if (elementPunkter == nullptr || flatePunkter == nullptr || m <= 0 || n <= 0)
        return 0;
    // A copy: a caller that compares the same points again (the other way
    // round) must find them as they were.
    std::vector<DPoint3d> e(elementPunkter, elementPunkter + m);
    if (m > 2)
        FjernKolineaerePunkter(e.data(), &m);
    if (j >= 0)
        reversert = (j < Elm.refCount && j < ZERA_MAX_REFS && Elm.ref[j] < 0) ? 1 : 0;
    const double tol = toleranse();
    int a = start != nullptr ? *start : 0;
    if (a < 0 || a >= n)
        return 0;
    for (int k = 0; k < m; k++) {
        const DPoint3d &p = e[size_t(reversert ? m - 1 - k : k)];
        bool funnet = false;
        for (int t = 0; t < n; t++) {
            const int i = (a + t) % n;
            const double d = avstand(p, flatePunkter[i]);
            if (innenfor(d, tol)) {
                if (under(d, tol)) {
                    funnet = true;
                    a = (i + 1) % n;
                }
                break;
            }
        }
        if (!funnet)
            return 0;
    }
    if (start != nullptr)
        *start = a;
    return 1;
}

// ---- built area against its element ---------------------------------------------------------

int ErSammeFlate(const MapTLayer *lag, const MapTArea *flate, const MapTArea *elementFlate)
{
    if (lag == nullptr || flate == nullptr || elementFlate == nullptr)
        return FLATE_FEIL;
    const double tol = toleranse();
    if (std::fabs(flate->surface - elementFlate->surface) < tol &&
        std::fabs(flate->perimeter - elementFlate->perimeter) < tol)
        return 0;

    // One boundary that alone measures like the element.
    int enesteGrense = -1, grenser = 0;
    for (int i = 0; i < flate->outer.numBoundaries && grenser < 2; i++) {
        const int b = flate->outer.boundaries[i].boundary;
        if (b < 0 || b >= lag->boundaryTable.count || (lag->boundaryTable.boundaries[b].flags & MAPTL_FLAG_DELETED))
            continue;
        enesteGrense = b;
        grenser++;
    }
    if (grenser == 1) {
        const MapTBoundary &g = lag->boundaryTable.boundaries[enesteGrense];
        static MSElement el;
        std::vector<DPoint3d> p(MAX_VERTICES);
        int n = 0;
        double areal = 0, omkrets = 0;
        if (mdlElement_read(&el, g.modelRef, g.filePos) == 0 && GrensePunkter(&el, g.modelRef, p.data(), &n) &&
            n >= 3 && mdlMeasure_polygonArea(&areal, &omkrets, p.data(), n) == 0 &&
            std::fabs(areal - elementFlate->surface) < tol && std::fabs(omkrets - elementFlate->perimeter) < tol) {
            Elm.refCount = 1;
            return 0;
        }
    }

    // Each reference's points in order on the element's vertex lists.
    const MapTRing *ring = &elementFlate->outer;
    int nesteOey = 0, startIndeks = 0;
    bool alle = Elm.refCount > 0;
    std::vector<DPoint3d> p;
    for (int j = 0; alle && j < Elm.refCount && j < ZERA_MAX_REFS; j++) {
        uint32_t pos = 0;
        DgnModelRefP model = MDLHOST_NO_MODEL;
        if (!FinnEksportPostForId(Elm.ref[j], &pos, &model)) {
            alle = false;
            break;
        }
        if (j > 0 && Elm.refGroup[j] > Elm.refGroup[j - 1] && nesteOey < elementFlate->numIslands) {
            ring = &elementFlate->islands[nesteOey++];
            startIndeks = 0;
        }
        alle = referansePunkter(Elm.ref[j], p) && startIndeks < ring->numVertices &&
               AllElemPointsInAreaPoints(p.data(), int(p.size()), ring->vertices, ring->numVertices, &startIndeks, 0,
                                         j) != 0;
    }
    if (alle)
        return 0;
    return FindElementsFromOrgArea(elementFlate->filePos, elementFlate->modelRef, nullptr, nullptr, nullptr);
}

// ---- references from the element's components --------------------------------------------------

namespace {

// The state of one try over the element's components.
struct Forsoek {
    int komponent = 0; // references matched so far
    int oey = 0;       // islands begun so far
    int status = 0;    // FLATE_FEIL fails the try
    // The points of the ring being collected (the point try), grown
    // through the allocator that tells the user when it fails.
    DPoint3d *punkter = nullptr;
    size_t antall = 0, plass = 0;
    DgnModelRefP model = MDLHOST_NO_MODEL;
    Forsoek() = default;
    Forsoek(const Forsoek &) = delete;
    Forsoek &operator=(const Forsoek &) = delete;
    ~Forsoek() { dlmSystem_mdlFree(punkter); }
};

bool leggTilPunkter(Forsoek &f, const DPoint3d *p, int n)
{
    if (n <= 0)
        return true;
    if (f.antall + size_t(n) > f.plass) {
        size_t ny = std::max(f.plass * 2, f.antall + size_t(n));
        void *blokk = f.punkter == nullptr
                          ? zvlibMem_mallocRscErrorPrintf(ny * sizeof(DPoint3d), MINNE_LISTE, MINNE_OPPFOERING)
                          : zvlibMem_reallocRscErrorPrintf(f.punkter, f.plass * sizeof(DPoint3d),
                                                           ny * sizeof(DPoint3d), MINNE_LISTE, MINNE_OPPFOERING);
        if (blokk == nullptr)
            return false;
        f.punkter = static_cast<DPoint3d *>(blokk);
        f.plass = ny;
    }
    std::memcpy(f.punkter + f.antall, p, sizeof(DPoint3d) * size_t(n));
    f.antall += size_t(n);
    return true;
}

bool erHull(const MSElement *el)
{
    const int t = mdlElement_getType(el);
    int hull = 0;
    if (t != SHAPE_ELM && t != CMPLX_SHAPE_ELM && t != CMPLX_STRING_ELM && t != CELL_HEADER_ELM)
        return false;
    mdlElement_getProperties(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &hull, el);
    return hull == 1;
}

int feil(Forsoek &f)
{
    f.status = FLATE_FEIL;
    return 1; // stops the walk
}

} // namespace

// Each element must be the reference at the component counter's place.
int CompareSingleElement(MSElement *el, void *arg, int operation, MSElementDescr *)
{
    Forsoek &f = *static_cast<Forsoek *>(arg);
    if (f.komponent >= Elm.refCount)
        return feil(f);
    if (erHull(el))
        f.oey++;
    if (operation == int(ELMD_HEADER))
        return 0;
    if (!SjekkEksportertElement(el, f.komponent, f.oey))
        return feil(f);
    f.komponent++;
    return 0;
}

namespace {

bool sjekkSamledePunkter(Forsoek &f)
{
    if (f.antall == 0)
        return true;
    const bool ok = f.antall <= size_t(INT_MAX) &&
                    SammenlignPunktMedElementMedId(f.punkter, int(f.antall), &f.komponent, f.oey) != 0;
    f.antall = 0;
    return ok;
}

} // namespace

// The points of each ring are collected and the ring's references must
// lie on them in order.
int ComparePointsFromElement(MSElement *el, void *arg, int operation, MSElementDescr *)
{
    Forsoek &f = *static_cast<Forsoek *>(arg);
    if (f.komponent >= Elm.refCount)
        return feil(f);
    if (erHull(el)) {
        if (!sjekkSamledePunkter(f))
            return feil(f);
        f.oey++;
    }
    if (operation == int(ELMD_HEADER))
        return 0;
    static DPoint3d p[MAX_VERTICES];
    int n = 0;
    if (!GrensePunkter(el, f.model, p, &n))
        return 0;
    // Without room for the list the try cannot decide: it fails.
    return leggTilPunkter(f, p, n) ? 0 : feil(f);
}

// Each element must be an exported boundary; its reference is appended.
int FindElement(MSElement *el, void *arg, int operation, MSElementDescr *)
{
    Forsoek &f = *static_cast<Forsoek *>(arg);
    if (erHull(el))
        f.oey++;
    if (operation == int(ELMD_HEADER))
        return 0;
    if (!FinnGrenseReferanser(el, 0, f.oey, 1))
        return feil(f);
    f.komponent++;
    return 0;
}

int SammenlignPunktMedElementMedId(const DPoint3d *punkter, int antall, int *r, int oey)
{
    if (punkter == nullptr || r == nullptr)
        return 0;
    int indeks = 0;
    std::vector<DPoint3d> p;
    while (indeks < antall - 1) {
        // Never past the references there are: a list walked round again
        // must not read beyond them.
        const int j = *r;
        if (j < 0 || j >= Elm.refCount || j >= ZERA_MAX_REFS)
            return 0;
        (*r)++;
        if (Elm.refGroup[j] != oey || !referansePunkter(Elm.ref[j], p) ||
            !AllElemPointsInAreaPoints(p.data(), int(p.size()), punkter, antall, &indeks, 0, j))
            return 0;
    }
    return 1;
}

int FindElementsFromOrgArea(uint32_t pos, DgnModelRefP model, DRange3d *omraade, uint16_t *egenskaper,
                            int *antallEgenskaper)
{
    if (antallEgenskaper != nullptr)
        *antallEgenskaper = 0;
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_read(&d, pos, model, 0, nullptr) == 0 || d == nullptr)
        return FLATE_FEIL;
    const unsigned alt = ELMD_ELEMENT | ELMD_HEADER;
    int rc = FLATE_FEIL;
    const MdlElementOperationFunc forsoek[] = {CompareSingleElement, ComparePointsFromElement};
    for (MdlElementOperationFunc fn : forsoek) {
        Forsoek f;
        f.model = model;
        mdlElmdscr_operation(d, fn, &f, alt);
        if (f.status == 0 && fn == ComparePointsFromElement && !sjekkSamledePunkter(f))
            f.status = FLATE_FEIL;
        // An element without any component matched nothing.
        if (f.status == 0 && f.komponent > 0) {
            Elm.refCount = int16_t(f.komponent);
            rc = 0;
            break;
        }
    }
    if (rc != 0) {
        Elm.refCount = 0;
        Forsoek f;
        f.model = model;
        mdlElmdscr_operation(d, FindElement, &f, alt);
        rc = f.status == 0 && Elm.refCount > 0 ? 0 : FLATE_FEIL;
    }
    if (omraade != nullptr) {
        DPoint3d hj[2] = {};
        zvlibElemDscr_getRange(&hj[0], &hj[1], d);
        mdlCurrTrans_invtransPointArray(hj, hj, 2);
        omraade->low = hj[0];
        omraade->high = hj[1];
    }
    if (egenskaper != nullptr && antallEgenskaper != nullptr) {
        int n = 0;
        if (mdlElmdscr_extractAttributes(&n, egenskaper, FLATE_MAKS_EGENSKAPER, d) == 0 && n > 0 &&
            n <= FLATE_MAKS_EGENSKAPER)
            *antallEgenskaper = n;
    }
    mdlElmdscr_freeAll(&d);
    return rc;
}
