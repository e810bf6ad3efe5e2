// Export of complex chains and shapes (their pieces, joined where they
// meet, and at level 4 a .TRASE or .FLATE that refers to them) and of
// areas from area cells and plain shapes, whose boundaries are found among
// the written elements by geometry.
//
// Sections: complex elements - the area point - areas - geometric identity.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "brukerdata.h"
#include "dgn/mdlcell.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "eksport.h"
#include "eksport_int.h"
#include "kartmotor.h"
#include "sys/mdlsys.h"
#include "zvlibtext.h"

using namespace eksport;

namespace {

// Every read, extraction and write in this file goes through the active model; only
// ErSammeGeometri reads its second element from a model it is given.
DgnModelRefP aktiv() { return mdlModelRef_getActive(); }

// ---- complex elements ----------------------------------------------------------------------

#define MAKS_SKJOETER 100

// Carries state between SjekkSammenhengendeDel calls over one descriptor: the previous usable
// piece's type, position and last point, and the joint positions collected so far. A type or
// position of -1 means there is no previous piece to join to.
struct Skjoeter {
    std::vector<int> liste; // components whose last point continues into the next
    int forrigeType = -1;
    int forrigePos = -1;
    DPoint3d forrigeSiste{};
    int pos = 0;
    DPoint3d pts[MAX_VERTICES];
};

// Only operation 1 is handled, and pos counts each such call, usable piece or not, so positions
// match the ones EksporterKomponent counts over the same descriptor.
int SjekkSammenhengendeDel(MSElement *el, void *arg, int operation, MSElementDescr *)
{
    auto *s = static_cast<Skjoeter *>(arg);
    if (operation != 1)
        return 0;
    const int denne = s->pos++;
    const int type = mdlElement_getType(el);
    int n = 0;
    if ((type != LINE_ELM && type != LINE_STRING_ELM && type != CURVE_ELM) ||
        mdlLinear_extract(s->pts, &n, el, aktiv()) != 0) {
        // A piece that is not a line, line string or curve, or whose points cannot be extracted,
        // breaks the chain: the next piece cannot join to it.
        s->forrigeType = s->forrigePos = -1;
        return 0;
    }
    // A curve's first two and last two points are control points, so its real ends are at 2 and
    // n-3. A 6-point curve has real ends at 2 and 3; a 4-point curve has none and breaks the
    // chain.
    const int forste = type == CURVE_ELM ? 2 : 0;
    const int siste = type == CURVE_ELM ? n - 3 : n - 1;
    if (siste < 0 || forste > siste) {
        s->forrigeType = s->forrigePos = -1;
        return 0;
    }
    const DPoint3d &a = s->pts[forste];
    // A joint needs the same type as the previous piece and each coordinate within tolerance of
    // that piece's last point; the earlier piece's position is recorded. With 102 pieces,
    // recording stops after 100 of the 101 joints, so pieces 0 to 100 form one run and piece 101
    // stands alone.
    if (type == s->forrigeType && mindreEnnToleranse(fabs(a.x - s->forrigeSiste.x)) &&
        mindreEnnToleranse(fabs(a.y - s->forrigeSiste.y)) && mindreEnnToleranse(fabs(a.z - s->forrigeSiste.z)) &&
        s->liste.size() < MAKS_SKJOETER)
        s->liste.push_back(s->forrigePos);
    // Updated whether or not a joint was found, so each piece is compared only with the one just
    // before it.
    s->forrigeType = type;
    s->forrigeSiste = s->pts[siste];
    s->forrigePos = denne;
    return 0;
}

// The components whose last point continues into the next (at most 100).
std::vector<int> FinnSammenhengendeDeler(MSElementDescr *dscr)
{
    auto s = std::make_unique<Skjoeter>();
    mdlElmdscr_operation(dscr, SjekkSammenhengendeDel, s.get(), ELMD_ELEMENT);
    // The list is moved out before the unique_ptr frees the state.
    return std::move(s->liste);
}

// State for EksporterKomponent over one descriptor. venter marks an open run starting at forste,
// which points into the descriptor and is usable only while the descriptor is not freed. At level
// 4 the serials of written elements go to ref, and refFull keeps the overflow message to one.
struct Kompleks {
    const char *nivaanavn;
    std::vector<int> skjoeter;
    int pos = 0;
    bool venter = false;
    MSElement *forste = nullptr; // the run's first piece, inside the descriptor
    int forsteType = 0;
    bool medRef = false;
    std::vector<int32_t> ref;
    bool refFull = false;
};

// Called right after a successful write, so Elm.serial is the serial of the element just written.
// Once EKSPORT_MAKS_REF serials are held, later ones are dropped.
void leggTilRef(Kompleks &k)
{
    if (!k.medRef)
        return;
    if (k.ref.size() >= EKSPORT_MAKS_REF) {
        if (!k.refFull)
            MeldEksportFeil(EKSPORT_FOR_MANGE_REF);
        k.refFull = true;
        return;
    }
    k.ref.push_back(Elm.serial);
}

// The run is written from its first piece with that piece's type; venter is cleared so the next
// joined piece opens a new run.
void skrivKjoering(Kompleks &k)
{
    k.venter = false;
    if (SkrivZeraElement(k.forste, aktiv(), 0, k.forsteType, 0, k.nivaanavn))
        leggTilRef(k);
}

// Curves count without their four control points, never below zero: a 7-point curve counts 3.
int punktTall(const MSElement *el)
{
    int n = mdlLinear_getPointCount(el);
    return mdlElement_getType(el) == CURVE_ELM ? std::max(0, n - 4) : n;
}

int EksporterKomponent(MSElement *el, void *arg, int operation, MSElementDescr *)
{
    auto *k = static_cast<Kompleks *>(arg);
    if (operation != 1)
        return 0;
    // Incremented before any filter, so it stays in step with the positions
    // FinnSammenhengendeDeler recorded.
    const int denne = k->pos++;
    // Elm.pointCount holds the open run's points so far. If this piece would push it past
    // EKSPORT_MAKS_PUNKTER, the run is written now, and this piece then opens a new run or is
    // written alone.
    if (k->venter && Elm.pointCount + punktTall(el) > EKSPORT_MAKS_PUNKTER) {
        // The next piece would not fit: the run ends before it.
        MeldEksportFeil(EKSPORT_FOR_MANGE_PUNKTER);
        skrivKjoering(*k);
    }
    // The last argument tells the classifier whether a run is open. A result of 0 skips the piece,
    // though its position was already counted.
    const int dt = KlassifiserElement(el, aktiv(), k->nivaanavn, 0, k->venter ? 1 : 0);
    if (dt == 0)
        return 0;
    zvlib::copyText(Elm.level, k->nivaanavn);
    // A piece in the list continues into the next one: it opens a run if none is open, and
    // otherwise the open run simply goes on.
    if (std::find(k->skjoeter.begin(), k->skjoeter.end(), denne) != k->skjoeter.end()) {
        if (!k->venter) {
            k->forste = el;
            k->forsteType = dt;
            k->venter = true;
        }
        return 0;
    }
    // A piece not in the list ends any open run, so the run is written. For pieces A, B and C
    // joined end to start the list is {0, 1}: A opens the run and C's arrival writes it. Otherwise
    // the piece is written on its own.
    if (k->venter)
        skrivKjoering(*k);
    else if (SkrivZeraElement(el, aktiv(), 0, dt, 0, k->nivaanavn))
        leggTilRef(*k);
    return 0;
}

} // namespace

void EksporterKompleks(uint32_t filePos, MSElement *element, const char *nivaanavn, uint32_t graphicGroup, int type)
{
    (void)element;
    MSElementDescr *d = nullptr;
    // A read returning 0, or no descriptor, means nothing is exported.
    if (mdlElmdscr_read(&d, filePos, aktiv(), 0, nullptr) == 0 || d == nullptr)
        return;
    const char *navn = nivaanavn ? nivaanavn : "";
    const bool nivaa4 = zeraNivaa() >= 4;
    Kompleks k;
    k.nivaanavn = navn;
    k.skjoeter = FinnSammenhengendeDeler(d);
    k.medRef = nivaa4;
    // The positions counted here match those of FinnSammenhengendeDeler because both walks use the
    // same descriptor and the same ELMD_ELEMENT flag.
    mdlElmdscr_operation(d, EksporterKomponent, &k, ELMD_ELEMENT);
    // A run still open when the walk ends is written here.
    if (k.venter)
        skrivKjoering(k);
    // Below level 4 no .TRASE or .FLATE is written. The current serial and the file position go to
    // LeggTilEksportIndeks, and the descriptor is freed.
    if (!nivaa4) {
        LeggTilEksportIndeks(EksportSerienummer(), aktiv(), filePos, 0);
        mdlElmdscr_freeAll(&d);
        return;
    }
    // Elm is cleared before the referring element is built; for complex shapes the area point is
    // stored first.
    tomElm();
    if (type == CMPLX_SHAPE_ELM)
        FinnFlatePunkt(d, graphicGroup);
    LesSymbologi(&d->el, aktiv());
    zvlib::copyText(Elm.level, navn);
    Elm.type = type == CMPLX_STRING_ELM ? ZERA_TRASE : ZERA_FLATE;
    // leggTilRef kept at most EKSPORT_MAKS_REF serials, so this copy stays in range; each
    // reference is put in group 0.
    for (size_t i = 0; i < k.ref.size(); i++) {
        Elm.ref[i] = k.ref[i];
        Elm.refGroup[i] = 0;
    }
    Elm.refCount = int16_t(k.ref.size());
    SkrivZeraElement(&d->el, aktiv(), 0, type, 0, navn);
    mdlElmdscr_freeAll(&d);
}

// ---- the area point ---------------------------------------------------------------------------

namespace {

// Texts move the point; the first cell sets it and ends the search.
void FinnFlatePunktIGruppe(uint32_t gg, DPoint3d &p)
{
    // The scan context is saved before the group lookups and reads and restored afterwards, so a
    // scan the caller is running continues where it was.
    MdlScanContext lagret{};
    mdlScan_saveContext(&lagret);
    std::vector<uint32_t> celler, tekster, alle;
    gruppeElementer(gg, CELL_HEADER_ELM, celler);
    gruppeElementer(gg, TEXT_ELM, tekster);
    // std::merge needs both lists sorted and yields one list in that order. Cells {30} and texts
    // {10, 50} give {10, 30, 50}: the text at 10 sets the point, the cell at 30 replaces it and
    // ends the loop, and the text at 50 is never read.
    std::merge(celler.begin(), celler.end(), tekster.begin(), tekster.end(), std::back_inserter(alle));
    MSElement *el = buffer(3);
    for (uint32_t pos : alle) {
        // A failed read stops the search and keeps the point found so far.
        if (mdlElement_read(el, aktiv(), pos) != 0)
            break;
        if (mdlElement_getType(el) == TEXT_ELM) {
            mdlText_extract(nullptr, 0, &p, nullptr, nullptr, nullptr, el);
        } else {
            mdlCell_extract(&p, nullptr, nullptr, 0, el);
            break;
        }
    }
    mdlScan_restoreContext(&lagret);
}

} // namespace

// The point stays at the origin when the group holds no cell or text, or when there is neither a
// group nor a descriptor; one point is stored in every case.
void FinnFlatePunkt(MSElementDescr *dscr, uint32_t graphicGroup)
{
    DPoint3d p{0, 0, 0};
    if (graphicGroup > 0) {
        FinnFlatePunktIGruppe(graphicGroup, p);
    } else if (dscr != nullptr) {
        DPoint3d c{};
        // Without a group the point is the area's centroid: a 4 by 2 rectangle at the origin gives
        // (2, 1). On failure the message shows the error number and the point stays at the origin.
        if (mdlMeasure_areaProperties(nullptr, nullptr, &c, dscr, 0.1) == 0) {
            p = c;
        } else {
            char tekst[256];
            snprintf(tekst, sizeof tekst,
                     "Error in Area: dgn2zera : FinnFlatePunkt: \nFeil i mdlMeasure_areaProperties. feilnr. %d\n"
                     "x=%f  y=%f  z=%f\n",
                     mdlErrno, p.x, p.y, p.z);
            mdlOutput_messageCenter(11, tekst);
        }
    }
    LagreKoordinater(&p, 1, false);
}

// ---- areas --------------------------------------------------------------------------------------

void EksporterFlateElement(uint32_t filePos)
{
    // Reads one element and dispatches it by type to the area exporters; other types are ignored.
    // The level name read here is passed only to the shape and complex exporters.
    MSElement *el = buffer(0);
    if (el == nullptr || mdlElement_read(el, aktiv(), filePos) != 0)
        return;
    uint32_t level = 0, gg = 0;
    mdlElement_getProperties(&level, &gg, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, el);
    char navn[51];
    LesNivaanavn(navn, sizeof navn, aktiv(), level);
    switch (mdlElement_getType(el)) {
    case CELL_HEADER_ELM: EksporterFlateCelle(filePos, el, gg); break;
    case SHAPE_ELM: EksporterFlateFraForm(filePos, el, navn, gg); break;
    case CMPLX_STRING_ELM:
    case CMPLX_SHAPE_ELM: EksporterKompleks(filePos, el, navn, gg, mdlElement_getType(el)); break;
    default: break;
    }
}

namespace {

// oey counts the holes met so far and is stored as each boundary reference's group, so the outer
// boundary gets 0 and each island its own number.
struct Flate {
    uint32_t gg;
    int oey = 0;
};

// With operation 8 only the hole flag counts: each hole raises the island number for the pieces
// that follow. Every other call looks the piece up as a boundary.
int SjekkFlateDel(MSElement *el, void *arg, int operation, MSElementDescr *)
{
    auto *f = static_cast<Flate *>(arg);
    int hull = 0;
    mdlElement_getProperties(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &hull, el);
    if (operation == 8) {
        if (hull == 1)
            f->oey++;
        return 0;
    }
    // A plain hole shape is an island of its own.
    if (mdlElement_getType(el) == SHAPE_ELM && hull == 1)
        f->oey++;
    // With a group, boundaries are looked up in that group first and, if none matches, among all
    // written elements; without a group, only among all.
    if (f->gg == 0 || !FinnGrenseReferanser(el, f->gg, f->oey, 0))
        FinnGrenseReferanser(el, 0, f->oey, 0);
    return 0;
}

} // namespace

void EksporterFlateCelle(uint32_t filePos, MSElement *element, uint32_t graphicGroup)
{
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_read(&d, filePos, aktiv(), 0, nullptr) == 0 || d == nullptr)
        return;
    // The area is known by its cell's own level, where the import puts it;
    // a cell whose header has no level name is known by its first part's.
    char navn[51] = "";
    uint32_t l = 0;
    mdlElement_getProperties(&l, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &d->el);
    LesNivaanavn(navn, sizeof navn, aktiv(), l);
    if (navn[0] == '\0' && d->h.firstElem != nullptr) {
        mdlElement_getProperties(&l, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &d->h.firstElem->el);
        LesNivaanavn(navn, sizeof navn, aktiv(), l);
    }
    // Elm is cleared, then filled with the boundary references from the walk, then given the area
    // point, and only then written as the area.
    tomElm();
    Elm.type = ZERA_FLATE;
    Elm.colour = -1;
    Flate f{graphicGroup};
    mdlElmdscr_operation(d, SjekkFlateDel, &f, ELMD_ELEMENT | ELMD_HEADER);
    FinnFlatePunkt(d, graphicGroup);
    zvlib::copyText(Elm.level, navn);
    SkrivZeraElement(element, aktiv(), 0, CELL_HEADER_ELM, 0, navn);
    mdlElmdscr_freeAll(&d);
}

// Writes an area only for a shape that already has an export id, and refers to it once: a shape
// written as .LINJE 1 gives a .FLATE with ..REF :1.
void EksporterFlateFraForm(uint32_t filePos, MSElement *element, const char *nivaanavn, uint32_t graphicGroup)
{
    int32_t id = FinnEksportIdForFilpos(filePos, aktiv());
    if (id == 0)
        return;
    MSElementDescr *d = nullptr;
    // The descriptor is read only to find the area point.
    if (mdlElmdscr_read(&d, filePos, aktiv(), 0, nullptr) == 0 || d == nullptr)
        return;
    tomElm();
    FinnFlatePunkt(d, graphicGroup);
    LesSymbologi(element, aktiv());
    zvlib::copyText(Elm.level, nivaanavn ? nivaanavn : "");
    Elm.type = ZERA_FLATE;
    Elm.ref[0] = id;
    Elm.refGroup[0] = 0;
    Elm.refCount = 1;
    SkrivZeraElement(element, aktiv(), 0, SHAPE_ELM, 0, nivaanavn);
    mdlElmdscr_freeAll(&d);
}

// ---- geometric identity ---------------------------------------------------------------------

#if ZVZERA_GG_BYGG
// The GIS build's point comparison of the area export.
extern "C" int AllElemPointsInAreaPoints(const DPoint3d *elementPunkter, int m, const DPoint3d *flatePunkter, int n,
                                         int *start, int reversert, int j);
#endif

namespace {

// Two point buffers shared through punkter(). oppslagspunkt fills a and ErSammeGeometri refills
// both, so no caller may rely on their contents across calls.
struct Punkter {
    DPoint3d a[MAX_VERTICES];
    DPoint3d b[MAX_VERTICES];
};
Punkter &punkter()
{
    static std::unique_ptr<Punkter> p(new Punkter);
    return *p;
}

bool naer(const DPoint3d &a, const DPoint3d &b) { return innenforToleranse(mdlVec_distance(&a, &b)); }

bool lineaer(int t)
{
    return t == LINE_ELM || t == LINE_STRING_ELM || t == SHAPE_ELM || t == CURVE_ELM || t == MULTILINE_ELM;
}

// The point the boundary search looks members up by.
bool oppslagspunkt(MSElement *el, DPoint3d &p)
{
    // The lookup point is a linear element's first point, an arc's start or an ellipse's centre;
    // other types give no point and so no boundary.
    const int t = mdlElement_getType(el);
    if (lineaer(t)) {
        int n = 0;
        if (mdlLinear_extract(punkter().a, &n, el, aktiv()) != 0 || n < 1)
            return false;
        p = punkter().a[0];
        return true;
    }
    if (t == ARC_ELM || t == ELLIPSE_ELM) {
        DPoint3d ender[2], c;
        if (mdlArc_extract(ender, nullptr, nullptr, nullptr, nullptr, nullptr, &c, el) != 0)
            return false;
        p = t == ARC_ELM ? ender[0] : c;
        return true;
    }
    return false;
}

} // namespace

// Looks among the index candidates near the piece's lookup point, restricted to the group if one
// is given, and takes the first with the same geometry; its id is appended to Elm.ref with group
// oey. Returns 1 on that match even when nothing is appended, and 0 when nothing matches.
int FinnGrenseReferanser(MSElement *komponent, uint32_t graphicGroup, int oey, int kurve)
{
    DPoint3d p;
    if (komponent == nullptr || !oppslagspunkt(komponent, p))
        return 0;
    std::vector<int> kand;
    kandidater(p, kand);
    for (int i : kand) {
        EksportIndeksPost m;
        if (!LesEksportIndeksPost(i, &m))
            continue;
        if (graphicGroup > 0 && m.graphicGroup != graphicGroup)
            continue;
        int rev = 0;
        if (!ErSammeGeometri(komponent, m.filePos, m.modelRef, &rev, kurve))
            continue;
        // A reversed match is referenced by its negative id: a boundary written in the other
        // direction from the cell's piece gives -1.
        const int32_t ref = rev ? -m.id : m.id;
        // A piece matching the same id and group as the last reference, where ErSkjoetetId accepts
        // that id, adds nothing more.
        if (Elm.refCount > 0 && Elm.ref[Elm.refCount - 1] == ref && Elm.refGroup[Elm.refCount - 1] == oey &&
            ErSkjoetetId(ref))
            return 1; // the next piece of the same curve
        // Each overflowing match reports again: EKSPORT_MAKS_REF+2 boundaries give two messages.
        if (Elm.refCount >= EKSPORT_MAKS_REF) {
            MeldEksportFeil(EKSPORT_FOR_MANGE_REF);
            return 1;
        }
        Elm.ref[Elm.refCount] = ref;
        Elm.refGroup[Elm.refCount] = int16_t(oey);
        Elm.refCount++;
        return 1;
    }
    return 0;
}

// Reads the second element into a static buffer, so calls must not overlap. The types must be
// equal, or a line string against a line, or, with kurve, a line string against a curve.
int ErSammeGeometri(MSElement *a, uint32_t filePos, DgnModelRefP model, int *reversert, int kurve)
{
    static std::unique_ptr<MSElement> bBuf(new MSElement);
    MSElement *b = bBuf.get();
    if (reversert)
        *reversert = 0;
    if (a == nullptr || mdlElement_read(b, model, filePos) != 0)
        return 0;
    const int ta = mdlElement_getType(a), tb = mdlElement_getType(b);
    if (!(ta == tb || (ta == LINE_STRING_ELM && tb == LINE_ELM) || (kurve && ta == LINE_STRING_ELM && tb == CURVE_ELM)))
        return 0;
    int rev = 0;
    if (lineaer(ta)) {
        Punkter &p = punkter();
        int na = 0, nb = 0;
        if (mdlLinear_extract(p.a, &na, a, aktiv()) != 0 || mdlLinear_extract(p.b, &nb, b, model) != 0)
            return 0;
        if (ta == LINE_STRING_ELM && tb == CURVE_ELM) {
#if ZVZERA_GG_BYGG
            // The curve's real points (without its two control points at
            // each end) must lie in order on the line string's points.
            if (nb < 6 || na < 1)
                return 0;
            // The curve's real ends are points 2 and nb-3. The line string's ends must meet them
            // one way round, and which way sets the direction.
            const DPoint3d &b0 = p.b[2], &b1 = p.b[nb - 3];
            if (naer(p.a[0], b0) && naer(p.a[na - 1], b1))
                rev = 0;
            else if (naer(p.a[0], b1) && naer(p.a[na - 1], b0))
                rev = 1;
            else
                return 0;
            // The nb-4 real points are compared in the chosen direction; a closed line string gets
            // one more try reversed.
            if (!AllElemPointsInAreaPoints(&p.b[2], nb - 4, p.a, na, nullptr, rev, -1)) {
                if (!naer(p.a[0], p.a[na - 1]) ||
                    !AllElemPointsInAreaPoints(&p.b[2], nb - 4, p.a, na, nullptr, 1, -1))
                    return 0;
                rev = 1;
            }
            if (reversert)
                *reversert = rev;
            return 1;
#else
            // Only the GIS build compares a line string with a curve's
            // points; here that comparison never matches.
            return 0;
#endif
        }
        // Repeats are removed only when b has more than two points and one or two more than a.
        // Seven points against a component of 5 shrink to 5 and match, while 8 points are left
        // alone and fail.
        if (na < nb && nb > 2 && nb <= na + 2) {
            // Points that repeat their neighbours: the earlier one goes.
            bool endret = true;
            // Each pass drops the earlier of any two neighbouring points within tolerance, and
            // passes repeat until one changes nothing.
            while (endret && nb > 1) {
                endret = false;
                int m = 0;
                for (int i = 0; i < nb; i++) {
                    if (i + 1 < nb && mindreEnnToleranse(mdlVec_distance(&p.b[i], &p.b[i + 1]))) {
                        endret = true;
                        continue;
                    }
                    p.b[m++] = p.b[i];
                }
                nb = m;
            }
        }
        if (na != nb || na < 1)
            return 0;
        // Points are compared in order first, then in reverse; a reverse-only match sets the
        // reversed flag.
        bool fram = true;
        for (int i = 0; i < na && fram; i++)
            fram = naer(p.a[i], p.b[i]);
        if (!fram) {
            for (int i = 0; i < na; i++)
                if (!naer(p.a[i], p.b[na - 1 - i]))
                    return 0;
            rev = 1;
        }
    } else if (ta == ELLIPSE_ELM || ta == ARC_ELM) {
        DPoint3d ea[2], eb[2], ca, cb;
        double a1 = 0, a2 = 0, b1 = 0, b2 = 0;
        if (mdlArc_extract(ea, nullptr, nullptr, &a1, &a2, nullptr, &ca, a) != 0 ||
            mdlArc_extract(eb, nullptr, nullptr, &b1, &b2, nullptr, &cb, b) != 0)
            return 0;
        // The values extracted into a1/b1 and a2/b2 must each agree within 0.0001 before ends and
        // centres are compared.
        if (fabs(a1 - b1) > 0.0001 || fabs(a2 - b2) > 0.0001)
            return 0;
        // The same centre with swapped ends is the same arc run the other way, which sets the
        // reversed flag.
        if (!(naer(ea[0], eb[0]) && naer(ea[1], eb[1]) && naer(ca, cb))) {
            if (!(naer(eb[1], ea[0]) && naer(eb[0], ea[1]) && naer(ca, cb)))
                return 0;
            rev = 1;
        }
    } else {
        return 0;
    }
    if (reversert)
        *reversert = rev;
    return 1;
}
