// Clipping that keeps database links: the elements of the features of clip
// list 1 are cut by boundaries (a picked element or chain, or the closed
// elements of the features of clip list 0 in view 1 or the fence); the
// pieces keep the links of the element they came from.
//
//   lists       the two sorted feature lists and the clip list file
//   commands    dialog, mode and list keyins
//   hooks       dialog 106
//   boundaries  the pick and chain of mode 0, the collection of modes 1, 2
//   clip stage  the fence command that cuts, adds and selects
//
// All distances are storage units: ends meet closer than 0.001, pieces of
// 1.0 or less are dropped.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/mdlstate.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "gis/mdlgis.h"
#include "sys/mdlsys.h"
#include "zera.h"
#include "zvlibelmattr.h"
#include "zvliberror.h"
#include "zvlibfii.h"
#include "zvlibutil.h"

namespace {

constexpr int kBoks = 17;
constexpr int kMaksPunkter = MAX_VERTICES; // the boundary buffer, closing point included
constexpr double kMoetes = 0.001;
constexpr double kKortBit = 1.0;

constexpr int kListeboks[2] = {101, 102};
constexpr int kLinjeFeatures = 103;
constexpr int kKlippKnapp = 106;
constexpr int kFlyttTilNivaa = 112;
constexpr int kVelgNivaa = 5;

const int kGrenseTyper[] = {LINE_ELM, LINE_STRING_ELM, SHAPE_ELM, CMPLX_STRING_ELM, CMPLX_SHAPE_ELM};
const int kSamleTyper[] = {LINE_STRING_ELM, SHAPE_ELM, CMPLX_STRING_ELM, CMPLX_SHAPE_ELM};
const int kKlippTyper[] = {LINE_ELM, LINE_STRING_ELM, CURVE_ELM, CMPLX_STRING_ELM};

struct Posisjon {
    uint32_t pos;
    DgnModelRefP model;
};

// One clip run, from zeraCmd_clip to the default command.
struct KlippTilstand {
    std::vector<DPoint3d> grense;  // mode 0: the boundary (or the chain so far)
    std::vector<Posisjon> kjede;   // mode 0: the picked elements
    std::vector<Posisjon> grenser; // modes 1, 2: the boundaries found
    std::vector<Posisjon> utvalg;  // modes 1, 2: pieces to select at the end
    DatabaseLink *lenker = nullptr;
    int lenkeAntall = 0;
    std::vector<uint16_t> andreLenker; // the split element's other linkages
};
KlippTilstand k;

void glemLenker()
{
    dlmSystem_mdlFree(k.lenker);
    k.lenker = nullptr;
    k.lenkeAntall = 0;
    k.andreLenker.clear();
}

void nullstillKjoring()
{
    k.grense.clear();
    k.kjede.clear();
    k.grenser.clear();
    k.utvalg.clear();
    glemLenker();
}

double avstand(const DPoint3d &a, const DPoint3d &b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

// ---- lists --------------------------------------------------------------------------

StringList *liste(int nr)
{
    if (!lbgd || nr < 0 || nr > 1)
        return nullptr;
    if (lbgd->clipList[nr] == nullptr)
        lbgd->clipList[nr] = mdlStringList_create(0, 0);
    return lbgd->clipList[nr];
}

void tomListe(StringList *l)
{
    if (l != nullptr && mdlStringList_size(l) > 0)
        mdlStringList_deleteMember(l, 0, mdlStringList_size(l));
}

void sorter(StringList *l)
{
    if (l != nullptr)
        mdlStringList_sortByColumn(l, 1, 0, nullptr);
}

// Index of name in the sorted list, -1 when absent.
long finnNavn(StringList *l, const char *navn)
{
    long lav = 0, hoy = mdlStringList_size(l) - 1;
    while (lav <= hoy) {
        long midt = lav + (hoy - lav) / 2;
        const char *t = nullptr;
        if (mdlStringList_getMember(&t, nullptr, l, midt) != 0 || t == nullptr)
            return -1;
        int c = std::strcmp(t, navn);
        if (c == 0)
            return midt;
        if (c < 0)
            lav = midt + 1;
        else
            hoy = midt - 1;
    }
    return -1;
}

void leggTil(StringList *l, const char *navn)
{
    long i = -1;
    if (l != nullptr && mdlStringList_insertMember(&i, l, -1, 1) == 0)
        mdlStringList_setMember(l, i, navn, nullptr);
}

// The name of the feature of that code in the active project, or "".
std::string featureNavn(const char *kode)
{
    int indeks = -1;
    if (kode == nullptr || *kode == 0 || mdlMapFeature_indexFromCode(zvlibUtil_convertToUnicodeText(kode), &indeks) != 0)
        return "";
    GeoFeature *f = geoProject_getFeature(geoProject_getActive(), indeks);
    const char16_t *navn = f ? geoFeature_getName(f) : nullptr;
    const char *tekst = navn ? zvlibUtil_convertToMultibyteText(navn) : nullptr;
    return tekst ? tekst : "";
}

// Adds the feature of the code to list nr unless it stands in either list.
void leggTilKode(int nr, const char *kode)
{
    std::string navn = featureNavn(kode);
    StringList *l = liste(nr), *annen = liste(1 - nr);
    if (navn.empty() || l == nullptr || finnNavn(l, navn.c_str()) >= 0 || finnNavn(annen, navn.c_str()) >= 0)
        return;
    leggTil(l, navn.c_str());
    sorter(l);
}

// Both lists from the clip list file: each line a boundary feature code and
// a code of a feature to split.
void lesKlippFil()
{
    tomListe(liste(0));
    tomListe(liste(1));
    char sti[256] = "";
    if (mdlSystem_getCfgVar(sti, "ZERA_KLIPPING", sizeof sti) != 0 || *sti == 0)
        return;
    ZvlibFii fii{};
    if (zvlibFii_open(&fii, sti, "r") != 0)
        return;
    std::vector<std::pair<int, std::string>> navn; // in the file's order
    while (zvlibFii_readNewLine(&fii) == 0) {
        for (int nr = 0; nr < 2; ++nr) {
            char kode[ZVLIB_FII_TEXT_LEN] = "";
            zvlibFii_readSubString(&fii, " \t,", kode);
            if (std::string n = featureNavn(kode); !n.empty())
                navn.emplace_back(nr, n);
        }
    }
    // A line that cannot be read (too long, a NUL byte) would end the file
    // there without a word: the file is refused whole.
    const bool helt = zvlibFii_eof(&fii) != 0;
    const int linje = fii.lineCount;
    zvlibFii_close(&fii);
    if (!helt) {
        zvlibError_msgBoxPrintf(kBoks, "%s, linje %d: linjen kan ikke leses (for lang, eller den har et NUL-tegn). "
                                       "Klippelistene er ikke lest fra filen.",
                                sti, linje);
        return;
    }
    for (const auto &[nr, n] : navn)
        leggTil(liste(nr), n.c_str());
    sorter(liste(0));
    sorter(liste(1));
}

MSDialog *klippDialog() { return mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_KLIPP, mdlSystem_getCurrMdlDesc()); }

// The list box shows its list again from the top, nothing selected.
void oppfriskListeboks(MSDialog *db, int nr)
{
    DialogItem *item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, kListeboks[nr], 0) : nullptr;
    if (item == nullptr)
        return;
    mdlDialog_listBoxSetStrListP(item, liste(nr), 1);
    mdlDialog_listBoxClearSelection(item);
    mdlDialog_listBoxSetTopRow(item, 0);
    mdlDialog_listBoxDrawContents(item, -1, -1);
}

// ---- boundaries -----------------------------------------------------------------------

double strekToleranse()
{
    GeoControlBlock *fcb = mdlhost_gisControlBlock();
    return *zvlibUtil_masterToUORP(fcb ? fcb->strokeTolerance : 0.01);
}

// The points of a linear element or the stroked form of a complex one (thinned
// above the limit when thinning is on); false when it has none.
bool punkterAv(const MSElementDescr *d, DgnModelRefP model, std::vector<DPoint3d> &ut)
{
    ut.clear();
    int type = mdlElement_getType(&d->el);
    if (type == CMPLX_STRING_ELM || type == CMPLX_SHAPE_ELM) {
        DPoint3d *p = nullptr;
        int n = 0;
        if (mdlElmdscr_stroke(&p, &n, d, strekToleranse()) != 0 || p == nullptr)
            return false;
        if (n > kMaksPunkter && lbgd->clipThin)
            mdlMapGeom_thin(p, &n, *zvlibUtil_masterToUORP(lbgd->thinTolerance));
        ut.assign(p, p + n);
        dlmSystem_mdlFree(p);
        return !ut.empty();
    }
    int n = 0;
    ut.resize(MAX_VERTICES);
    if (mdlLinear_extract(ut.data(), &n, &d->el, model) != 0 || n <= 0) {
        ut.clear();
        return false;
    }
    ut.resize(static_cast<size_t>(n));
    return true;
}

// Closes the points into a boundary: a last point within reach of the first
// becomes the first, else the first is appended.  False when the result
// would not fit the buffer.
bool lukk(std::vector<DPoint3d> &p)
{
    if (p.size() < 3)
        return false;
    if (avstand(p.front(), p.back()) < kMoetes)
        p.back() = p.front();
    else
        p.push_back(p.front());
    return p.size() <= static_cast<size_t>(kMaksPunkter);
}

bool lagFlate(MSElement &flate, const std::vector<DPoint3d> &p)
{
    return p.size() >= 4 && mdlShape_create(&flate, nullptr, p.data(), static_cast<int>(p.size()), 0) == 0;
}

void tegnKjede(int modus)
{
    for (const Posisjon &p : k.kjede) {
        MSElementDescr *d = nullptr;
        if (mdlElmdscr_read(&d, p.pos, p.model, 0, nullptr) > 0)
            mdlElmdscr_display(d, p.model, modus);
        mdlElmdscr_freeAll(&d);
    }
}

void tegnGrense(int modus)
{
    MSElement flate{};
    if (!k.grense.empty() && lagFlate(flate, k.grense))
        mdlElement_display(&flate, modus);
}

void startKlippetrinn();
int plukkGrense();

int startPlukk()
{
    nullstillKjoring();
    mdlState_startModifyCommand(startPlukk, plukkGrense, nullptr, nullptr, nullptr, 12, 4, 0, 0);
    mdlLocate_allowLocked();
    mdlLocate_setElemSearchMask(int(std::size(kGrenseTyper)), kGrenseTyper);
    mdlLocate_init();
    mdlOutput_rscPrintf(2, ZERA_LISTE_LEDETEKST, 4);
    return 0;
}

void lukkKjede()
{
    if (!lukk(k.grense)) {
        zvlibError_rscMsgBoxPrintf(kBoks, ZERA_LISTE_FEIL, 15, int(k.grense.size()));
        tegnKjede(MDLHOST_DRAW_NORMAL);
        mdlState_startDefaultCommand();
        return;
    }
    tegnGrense(2);
    startKlippetrinn();
}

int avbrytKjede()
{
    tegnKjede(MDLHOST_DRAW_NORMAL);
    nullstillKjoring();
    mdlState_startDefaultCommand();
    return 0;
}

// The locate tolerance a data point has, as the host's own locates take
// it: MDLHOST_LOCATE_TOLERANCE master units, else a hundredth of the
// view's width.  (A view fitted to a large map would otherwise join a line
// far from the point, and an empty click would never close the chain.)
double lokaliseringsToleranse(int view)
{
    char tekst[64] = "";
    if (mdlSystem_getCfgVar(tekst, "MDLHOST_LOCATE_TOLERANCE", sizeof tekst) == 0 && *tekst) {
        char *slutt = nullptr;
        errno = 0;
        const double t = std::strtod(tekst, &slutt);
        while (slutt && (*slutt == ' ' || *slutt == '\t'))
            ++slutt;
        if (slutt && slutt != tekst && *slutt == '\0' && errno == 0 && std::isfinite(t) && t > 0)
            return *zvlibUtil_masterToUORP(t);
    }
    MdlViewExtent e{};
    if (mdlhost_viewGetExtent(view, &e) != 0)
        return *zvlibUtil_masterToUORP(1.0);
    double t = std::max(e.delta.x, e.delta.y) / 100.0;
    return t > 0 ? t : *zvlibUtil_masterToUORP(1.0);
}

// Each data point of a chain adds the element there when an end of it meets
// an end of the chain.
int leggTilKjede()
{
    DPoint3d punkt{};
    int view = 0;
    mdlState_getDataPoint(&punkt, &view);
    uint32_t pos = 0;
    if (mdlhost_locateElement(&pos, &punkt, lokaliseringsToleranse(view), view) != 0) {
        if (k.grense.size() >= 3) {
            lukkKjede();
        } else {
            tegnKjede(MDLHOST_DRAW_NORMAL);
            startPlukk();
        }
        return 0;
    }
    DgnModelRefP model = mdlModelRef_getActive();
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_read(&d, pos, model, 0, nullptr) == 0)
        return 0;
    int type = mdlElement_getType(&d->el);
    std::vector<DPoint3d> ny;
    if (type == CMPLX_STRING_ELM || type == CMPLX_SHAPE_ELM || !punkterAv(d, model, ny) || ny.size() < 2) {
        mdlElmdscr_freeAll(&d);
        return 0;
    }
    const double a[4] = {avstand(ny.front(), k.grense.front()), avstand(ny.back(), k.grense.front()),
                         avstand(ny.front(), k.grense.back()), avstand(ny.back(), k.grense.back())};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (a[i] < a[best])
            best = i;
    if (a[best] >= kMoetes) {
        zvlibError_rscMsgBoxPrintf(kBoks, ZERA_LISTE_FEIL, 13);
        mdlElmdscr_display(d, model, MDLHOST_DRAW_NORMAL);
        mdlElmdscr_freeAll(&d);
        return 0;
    }
    if (best <= 1)
        std::reverse(k.grense.begin(), k.grense.end());
    if (best == 1 || best == 3)
        std::reverse(ny.begin(), ny.end());
    // Room is kept for the closing point.
    for (size_t i = 1; i < ny.size() && k.grense.size() < size_t(kMaksPunkter - 1); ++i)
        k.grense.push_back(ny[i]);
    k.kjede.push_back({pos, model});
    mdlElmdscr_display(d, model, 2);
    mdlElmdscr_freeAll(&d);
    if (k.grense.size() >= size_t(kMaksPunkter - 1))
        lukkKjede();
    return 0;
}

void startKjede()
{
    mdlState_startPrimitive(12, 5);
    mdlState_setFunction(MDLSTATE_DATAPOINT, leggTilKjede);
    mdlState_setFunction(MDLSTATE_RESET, avbrytKjede);
    mdlLocate_allowLocked();
    mdlLocate_setElemSearchMask(int(std::size(kGrenseTyper)), kGrenseTyper);
    mdlOutput_rscPrintf(2, ZERA_LISTE_LEDETEKST, 5);
}

// The modify command's accept: the picked element is the boundary, or starts
// a chain.
int plukkGrense()
{
    DgnModelRefP model = MDLHOST_NO_MODEL;
    uint32_t pos = mdlElement_getFilePos(FILEPOS_CURRENT, &model);
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_read(&d, pos, model, 0, nullptr) == 0)
        return 0;
    int type = mdlElement_getType(&d->el);
    std::vector<DPoint3d> p;
    bool ok = punkterAv(d, model, p) && p.size() >= 2;
    bool kompleks = type == CMPLX_STRING_ELM || type == CMPLX_SHAPE_ELM;
    if (ok && kompleks && p.size() >= size_t(kMaksPunkter)) {
        zvlibError_rscMsgBoxPrintf(kBoks, ZERA_LISTE_FEIL, 15, int(p.size()));
        mdlElmdscr_freeAll(&d);
        mdlState_startDefaultCommand();
        return 0;
    }
    if (!ok) {
        mdlElmdscr_freeAll(&d);
        return 0;
    }
    bool lukket = type == SHAPE_ELM || (type != LINE_ELM && p.size() >= 3 && avstand(p.front(), p.back()) < kMoetes);
    k.grense = p;
    if (lukket) {
        mdlElmdscr_freeAll(&d);
        lukkKjede();
        return 0;
    }
    k.kjede.push_back({pos, model});
    mdlElmdscr_display(d, model, 2);
    mdlElmdscr_freeAll(&d);
    startKjede();
    return 0;
}

// A boundary element moved to the level of the clip settings.
void flyttTilNivaa(MSElementDescr *d, uint32_t pos)
{
    uint32_t nivaa = zvlibUtil_levelIdFromName(lbgd->clipLevel);
    if (nivaa == LEVEL_NULL_ID)
        return;
    MSElementDescr *ny = nullptr;
    if (mdlElmdscr_duplicate(&ny, d) != 0 || ny == nullptr)
        return;
    mdlElmdscr_operation(
        ny,
        [](MSElement *el, void *arg, int, MSElementDescr *) {
            mdlElement_setProperties(el, static_cast<uint32_t *>(arg), nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr);
            return 0;
        },
        &nivaa, ELMD_ELEMENT | ELMD_HEADER);
    mdlElmdscr_rewrite(ny, d, pos);
    mdlElmdscr_freeAll(&ny);
}

int samleGrense(uint32_t pos, DgnModelRefP model, void *)
{
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_read(&d, pos, model, 0, nullptr) == 0)
        return 0;
    int type = mdlElement_getType(&d->el);
    bool grense = false;
    if (FinnesElementFeatureIListe(&d->el, 0)) {
        std::vector<DPoint3d> p;
        if (type == SHAPE_ELM) {
            grense = true;
        } else if (type == LINE_STRING_ELM && punkterAv(d, model, p) && p.size() >= 3) {
            grense = std::fabs(p.front().x - p.back().x) < kMoetes && std::fabs(p.front().y - p.back().y) < kMoetes;
        } else if (type == CMPLX_STRING_ELM || type == CMPLX_SHAPE_ELM) {
            DPoint3d start{}, slutt{};
            if (mdlElmdscr_extractEndPoints(&start, &slutt, d, model) == 0 && avstand(start, slutt) < kMoetes &&
                punkterAv(d, model, p)) {
                grense = p.size() < size_t(kMaksPunkter);
                if (!grense && lbgd->clipMoveToLevel && mdlModelRef_isActiveModel(model))
                    flyttTilNivaa(d, pos);
            }
        }
    }
    if (grense)
        k.grenser.push_back({pos, model});
    mdlElmdscr_freeAll(&d);
    return 0;
}

void samleGrenser()
{
    k.grenser.clear();
    if (lbgd->clipMode == 1) {
        mdlView_fit(1, 0);
        mdlOutput_printf(1, "%s", "");
        mdlFence_fromView(1);
    }
    uint32_t maske[8] = {};
    for (int t : kSamleTyper)
        maske[t / 32] |= 1u << (t % 32);
    mdlhost_fenceProcess(mdlhost_fenceModeFromLocks(), maske, 1, samleGrense, nullptr);
    mdlFence_clear();
}

// ---- clip stage ----------------------------------------------------------------------

bool erKompleks(int type)
{
    return type == CELL_HEADER_ELM || type == SHARED_CELL_ELM || type == TEXT_NODE_ELM || type == CMPLX_STRING_ELM ||
           type == CMPLX_SHAPE_ELM;
}

// A curve piece of two real points becomes the line between them when they
// lie apart; shorter curves go.
int ryddKurve(MSElement *el, void *, DgnModelRefP, MSElementDescr *, MSElementDescr **nyP)
{
    if (mdlElement_getType(el) != CURVE_ELM)
        return MODIFY_STATUS_NOCHANGE;
    int n = mdlLinear_getPointCount(el);
    if (n <= 5)
        return MODIFY_STATUS_DELETE;
    if (n != 6)
        return MODIFY_STATUS_NOCHANGE;
    std::vector<DPoint3d> p(MAX_VERTICES);
    if (mdlLinear_extract(p.data(), &n, el, MDLHOST_NO_MODEL) != 0 || n != 6 || avstand(p[2], p[3]) <= kKortBit)
        return MODIFY_STATUS_DELETE;
    MSElement linje{};
    DPoint3d ender[2] = {p[2], p[3]};
    if (mdlLine_create(&linje, el, ender) != 0)
        return MODIFY_STATUS_DELETE;
    MSElementDescr *ny = nullptr;
    if (mdlElmdscr_new(&ny, nullptr, &linje) != 0)
        return MODIFY_STATUS_DELETE;
    *nyP = ny;
    return MODIFY_STATUS_REPLACEDSCR;
}

// A chain of pieces, each a top-level descriptor of its own, cleaned.
std::vector<MSElementDescr *> deler(MSElementDescr *kjede, DgnModelRefP model)
{
    std::vector<MSElementDescr *> ut;
    while (kjede != nullptr) {
        MSElementDescr *neste = kjede->h.next;
        kjede->h.next = nullptr;
        if (neste != nullptr)
            neste->h.previous = nullptr;
        mdlModify_elementDescr(&kjede, model, ryddKurve, nullptr);
        if (kjede != nullptr && kjede->h.isHeader && kjede->h.firstElem == nullptr)
            mdlElmdscr_freeAll(&kjede);
        if (kjede != nullptr)
            ut.push_back(kjede);
        kjede = neste;
    }
    return ut;
}

void frigi(std::vector<MSElementDescr *> &d)
{
    for (MSElementDescr *&x : d)
        mdlElmdscr_freeAll(&x);
    d.clear();
}

bool langNok(const std::vector<MSElementDescr *> &del)
{
    double sum = 0;
    for (const MSElementDescr *d : del) {
        double l = 0;
        if (mdlMeasure_linearProperties(&l, nullptr, d, strekToleranse()) == 0)
            sum += l;
    }
    return !del.empty() && sum > kKortBit;
}

// The attribute data of el without the saved links.
std::vector<uint16_t> utenLagredeLenker(const MSElement &el)
{
    std::vector<uint16_t> ord(MAX_ELEMENT_WORDS);
    int antall = 0;
    if (mdlElement_extractAttributes(&antall, ord.data(), MAX_ELEMENT_WORDS, &el) != 0)
        antall = 0;
    for (int i = 0; i < k.lenkeAntall; ++i)
        while (mdlMap_removeLink(ord.data(), &antall, k.lenker[i].entityNumber, k.lenker[i].mslink) == 0) {
        }
    ord.resize(static_cast<size_t>(std::max(antall, 0)));
    return ord;
}

// The saved links as attribute words; false when one cannot be encoded.
bool kodLenker(std::vector<uint16_t> &nye)
{
    for (int i = 0; i < k.lenkeAntall; ++i) {
        uint16_t ord[64];
        int bytes = 0;
        if (mdlDB_encodeLink(ord, &bytes, &k.lenker[i]) != 0 || bytes <= 0 || bytes > int(sizeof ord))
            return false;
        nye.insert(nye.end(), ord, ord + bytes / 2);
    }
    return true;
}

// Whether every saved link can be written again.
bool lenkerKanSkrives()
{
    std::vector<uint16_t> nye;
    return kodLenker(nye);
}

// The saved links on the piece: all of them or, when one cannot be encoded,
// none (the piece stays as the clip made it).  Its other linkages stay, and
// a piece the clip made without any (a complex header) gets the other
// linkages of the element it came from; a link it carries already is not
// doubled.
void gjenopprettLenker(MSElementDescr *d)
{
    std::vector<uint16_t> nye;
    if (!kodLenker(nye))
        return;
    std::vector<uint16_t> ord = utenLagredeLenker(d->el);
    if (ord.empty() && d->el.ehdr.elementSize <= d->el.ehdr.attrOffset)
        ord = k.andreLenker;
    ord.insert(ord.end(), nye.begin(), nye.end());
    if (ord.size() > MAX_ELEMENT_WORDS)
        return;
    mdlMap_replaceElmdscrAttr(d, ord.data(), static_cast<int>(ord.size()));
}

void velg(uint32_t pos, DgnModelRefP model, const MSElement *el)
{
    if (lbgd->clipMode == 0)
        mdlSelect_addElement(pos, model, el, 1);
    else
        k.utvalg.push_back({pos, model});
}

// Adds the pieces; their positions go to added.  False when one could not be.
bool leggTilDel(std::vector<MSElementDescr *> &del, DgnModelRefP model, std::vector<uint32_t> &lagt)
{
    for (MSElementDescr *d : del) {
        if (k.lenkeAntall > 0)
            gjenopprettLenker(d);
        mdlElmdscr_display(d, model, MDLHOST_DRAW_NORMAL);
        uint32_t pos = mdlElmdscr_add(d);
        if (pos == 0)
            return false;
        lagt.push_back(pos);
    }
    return true;
}

// The pieces of a part that were added, deleted again.
void slettDeler(std::vector<MSElementDescr *> &del, const std::vector<uint32_t> &lagt)
{
    for (size_t i = 0; i < lagt.size() && i < del.size(); ++i)
        mdlElmdscr_undoableDelete(del[i], lagt[i], 1);
}

// Each element of the fence that belongs to a feature of clip list 1.
int behandleGjerdeinnhold()
{
    DgnModelRefP model = MDLHOST_NO_MODEL;
    uint32_t pos = mdlElement_getFilePos(FILEPOS_CURRENT, &model);
    if (!lbgd || !mdlModelRef_isActiveModel(model))
        return 0;
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_read(&d, pos, model, 0, nullptr) == 0)
        return 0;
    glemLenker();
    int type = mdlElement_getType(&d->el);
    if (!FinnesElementFeatureIListe(&d->el, 1) ||
        (erKompleks(type) && (mdlDB_extractLinkages(&k.lenker, &k.lenkeAntall, &d->el) != 0 || k.lenkeAntall < 1))) {
        glemLenker();
        mdlElmdscr_freeAll(&d);
        return 0;
    }
    // Pieces that could not take the links back would lose them: such an
    // element stays whole.
    if (!lenkerKanSkrives()) {
        glemLenker();
        mdlElmdscr_freeAll(&d);
        return 0;
    }
    if (k.lenkeAntall > 0)
        k.andreLenker = utenLagredeLenker(d->el);
    MdlClipDescr *klipp = nullptr;
    MSElementDescr *inne = nullptr, *ute = nullptr;
    if (mdlClip_getFence(&klipp) == 0)
        mdlClip_element(&inne, &ute, d, model, klipp, mdlFence_getViewIndex());
    mdlClip_free(&klipp);
    if (inne != nullptr && ute == nullptr) {
        velg(pos, model, &d->el);
    } else if (inne != nullptr) {
        std::vector<MSElementDescr *> inneDel = deler(inne, model), uteDel = deler(ute, model);
        inne = ute = nullptr;
        bool inneMed = langNok(inneDel), uteMed = langNok(uteDel);
        if (!inneMed)
            frigi(inneDel);
        if (!uteMed)
            frigi(uteDel);
        // The element goes only when a piece of it takes its place.
        if (inneMed || uteMed) {
            // The pieces first, then the element: one that cannot go takes
            // its pieces with it, so that the clip's one undo group holds
            // nothing of it but adds and deletes that cancel out.
            std::vector<uint32_t> uteLagt, inneLagt;
            bool ok = leggTilDel(uteDel, model, uteLagt) && leggTilDel(inneDel, model, inneLagt) &&
                      mdlElmdscr_undoableDelete(d, pos, 1) == 0;
            if (!ok) {
                slettDeler(uteDel, uteLagt);
                slettDeler(inneDel, inneLagt);
            } else {
                for (size_t i = 0; i < inneLagt.size(); ++i)
                    velg(inneLagt[i], model, &inneDel[i]->el);
            }
        }
        frigi(inneDel);
        frigi(uteDel);
    }
    mdlElmdscr_freeAll(&inne);
    mdlElmdscr_freeAll(&ute);
    mdlElmdscr_freeAll(&d);
    glemLenker();
    return 0;
}

// The points of a boundary of modes 1 and 2, closed; false when it has none
// or too many.
bool lesGrense(const Posisjon &p, std::vector<DPoint3d> &pts)
{
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_read(&d, p.pos, p.model, 0, nullptr) == 0)
        return false;
    bool ok = punkterAv(d, p.model, pts);
    mdlElmdscr_freeAll(&d);
    if (ok && !lukk(pts)) {
        zvlibError_rscMsgBoxPrintf(kBoks, ZERA_LISTE_FEIL, 15, int(pts.size()));
        return false;
    }
    return ok;
}

void klippMed(const std::vector<DPoint3d> &pts, int view)
{
    MSElement flate{};
    if (!lagFlate(flate, pts) || mdlFence_fromShape(&flate, view) != 0)
        return;
    mdlFence_process(0);
}

// The fence command's data point: every boundary in turn cuts what its
// fence holds.
int kjorGrenser()
{
    if (!lbgd)
        return 0;
    DPoint3d punkt{};
    int view = 0;
    mdlState_getDataPoint(&punkt, &view);
    mdlLocate_setElemSearchMask(int(std::size(kKlippTyper)), kKlippTyper);
    mdlLocate_noElemNoLocked();
    // One undo step for the whole clip: every boundary, every element.
    mdlUndo_startGroup();
    if (lbgd->clipMode == 0) {
        klippMed(k.grense, view);
    } else {
        const std::vector<Posisjon> grenser = k.grenser;
        for (size_t i = 0; i < grenser.size(); ++i) {
            mdlOutput_rscPrintf(1, ZERA_LISTE_LEDETEKST, 8, int(i + 1));
            std::vector<DPoint3d> pts;
            if (lesGrense(grenser[i], pts))
                klippMed(pts, view);
        }
    }
    mdlUndo_endGroup();
    mdlOutput_printf(3, "%s", "");
    if (lbgd->clipMode == 0) {
        tegnGrense(MDLHOST_DRAW_NORMAL);
        tegnKjede(MDLHOST_DRAW_NORMAL);
    }
    mdlState_startDefaultCommand();
    return 0;
}

// The end of the clip stage: the pieces of modes 1 and 2 that still exist are
// selected.
int avsluttKlippetrinn()
{
    for (const Posisjon &p : k.utvalg) {
        MSElement el{};
        if (mdlElement_read(&el, p.model, p.pos) == 0)
            mdlSelect_addElement(p.pos, p.model, &el, 1);
    }
    k.utvalg.clear();
    mdlFence_clear();
    mdlOutput_printf(2, "%s", "");
    return 0;
}

void startKlippetrinn()
{
    const DPoint3d kvadrat[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mdlFence_fromPoints(kvadrat, 4, 0);
    mdlParams_setLock(LOCK_FENCE_OVERLAP, 1);
    mdlParams_setLock(LOCK_FENCE_VOID, 0);
    mdlParams_setLock(LOCK_FENCE_CLIP, 0);
    bool modus0 = lbgd->clipMode == 0;
    mdlState_startFenceCommand(behandleGjerdeinnhold, nullptr, kjorGrenser, nullptr, modus0 ? 12 : 11,
                               modus0 ? 14 : 13, 0);
    mdlState_setFunction(MDLSTATE_END, avsluttKlippetrinn);
    if (modus0)
        tegnGrense(2);
    else
        mdlOutput_rscPrintf(0, ZERA_LISTE_ANTALL, 3, int(k.grenser.size()));
}

// ---- hooks ----------------------------------------------------------------------------

// Toggle 112 only in modes 1 and 2; the level after it only with the toggle
// on.
void nivaaElementer(MSDialog *db, int modus, int flytt)
{
    DialogItem *t = mdlDialog_itemGetByTypeAndId(db, RTYPE_ToggleButton, kFlyttTilNivaa, 0);
    if (t == nullptr)
        return;
    int i = mdlDialog_itemGetIndex(t);
    bool aktiv = modus == 1 || modus == 2;
    mdlDialog_itemSetEnabledState(db, i, aktiv, 1);
    mdlDialog_itemSetEnabledState(db, i + 1, aktiv && flytt, 1);
    if (aktiv && flytt)
        mdlDialog_itemShow(db, i + 2);
    else
        mdlDialog_itemHide(db, i + 2);
}

// The value a toggle holds after this message: a release is about to flip it.
int toggleVerdi(const DialogItemMessage *dimP, int verdi)
{
    return dimP->messageType == DITEM_MESSAGE_BUTTON ? !verdi : verdi;
}

bool synkMelding(DialogItemMessage *dimP)
{
    switch (dimP->messageType) {
    case DITEM_MESSAGE_SYNCHRONIZE:
    case DITEM_MESSAGE_INIT:
    case DITEM_MESSAGE_STATECHANGED:
        return true;
    case DITEM_MESSAGE_BUTTON:
        return dimP->u.button.buttonTrans == BUTTONTRANS_UP;
    default:
        return false;
    }
}

} // namespace

// ---- exported --------------------------------------------------------------------------

int FinnesElementFeatureIListe(const MSElement *el, int nr)
{
    StringList *l = liste(nr);
    long *mslinks = nullptr;
    int antall = 0;
    if (el == nullptr || l == nullptr || mdlMap_allElementFeatures(el, &mslinks, &antall) != 0)
        return 0;
    bool funnet = false;
    for (int i = 0; i < antall && !funnet; ++i) {
        int indeks = -1;
        if (mdlMapFeature_indexFromMslink(mslinks[i], &indeks) != 0)
            continue;
        GeoFeature *f = geoProject_getFeature(geoProject_getActive(), indeks);
        const char16_t *navn = f ? geoFeature_getName(f) : nullptr;
        const char *tekst = navn ? zvlibUtil_convertToMultibyteText(navn) : nullptr;
        funnet = tekst != nullptr && finnNavn(l, tekst) >= 0;
    }
    dlmSystem_mdlFree(mslinks);
    return funnet ? 1 : 0;
}

void zeraCmd_toggleClipDialog(char *)
{
    if (!lbgd || !attrDef_checkCategories())
        return;
    if (!lbgd->clipOn) {
        lbgd->clipOn = 1;
        lesKlippFil();
        zvlibElmAttr_setLevelNameVariable(1, lbgd->clipLevel);
        if (klippDialog() == nullptr)
            mdlDialog_open(nullptr, ZERA_DIALOG_KLIPP);
    } else {
        lbgd->clipOn = 0;
        if (MSDialog *db = klippDialog())
            mdlWindow_close(db);
    }
    zera_markMenuItem(ZERA_MENYPUNKT_KLIPP, lbgd->clipOn);
}

void zeraCmd_setClipMode(char *)
{
    if (!lbgd || mdlCommandNumberP == nullptr)
        return;
    switch (*mdlCommandNumberP) {
    case 0x010c0300:
        lbgd->clipMode = 0;
        break;
    case 0x010c0500:
        lbgd->clipMode = 1;
        break;
    case 0x010c0400:
        lbgd->clipMode = 2;
        break;
    default:
        return;
    }
    if (MSDialog *db = klippDialog())
        mdlDialog_itemsSynch(db);
}

void zeraCmd_editClipLists(char *unparsed)
{
    if (!lbgd || unparsed == nullptr || mdlCommandNumberP == nullptr)
        return;
    std::string tekst = unparsed;
    tekst.erase(0, tekst.find_first_not_of(" \t"));
    tekst.erase(tekst.find_last_not_of(" \t") + 1);
    MSDialog *db = klippDialog();
    if (tekst.empty() || db == nullptr)
        return;
    const uint32_t nummer = *mdlCommandNumberP;
    const int nr = (nummer & 0xff00u) == 0x0600u ? 0 : 1;
    StringList *l = liste(nr);
    if ((nummer & 0xf0u) == 0x10u) {
        leggTilKode(nr, tekst.c_str());
    } else if (tekst == "alle" || tekst == "ALLE") {
        tomListe(l);
    } else {
        std::string navn = featureNavn(tekst.c_str());
        long i = navn.empty() ? -1 : finnNavn(l, navn.c_str());
        if (i >= 0)
            mdlStringList_deleteMember(l, i, 1);
    }
    oppfriskListeboks(db, nr);
}

void zeraCmd_clip(char *)
{
    if (!lbgd)
        return;
    GeoControlBlock *fcb = mdlhost_gisControlBlock();
    if (fcb != nullptr && fcb->currentFeature >= 0) {
        mdlMapFeature_clearCurrent();
        mdlInput_sendKeyin("mdl command RestartZeraKlipp", 0, 0, nullptr);
        return;
    }
    mdlParams_setLock(LOCK_FENCE_OVERLAP, 0);
    mdlParams_setLock(LOCK_FENCE_VOID, 0);
    mdlParams_setLock(LOCK_FENCE_CLIP, 0);
    mdlDB_activeLinkageMode("duplicate");
    nullstillKjoring();
    if (lbgd->clipMode == 2 && !mdlFence_isDefined()) {
        mdlUtil_beep(1);
        return;
    }
    if (lbgd->clipMode != 2)
        mdlFence_clear();
    if (lbgd->clipMode == 0) {
        startPlukk();
        return;
    }
    mdlOutput_rscPrintf(4, 0, 11);
    mdlOutput_rscPrintf(2, ZERA_LISTE_LEDETEKST, 7);
    samleGrenser();
    if (k.grenser.empty()) {
        zvlibError_rscMsgBoxPrintf(kBoks, ZERA_LISTE_FEIL, 14);
        mdlState_startDefaultCommand();
        return;
    }
    startKlippetrinn();
}

void RestartZeraKlipp(char *)
{
    if (klippDialog() != nullptr)
        zeraCmd_clip(nullptr);
}

void clip_dialogHook(DialogMessage *dmP)
{
    dmP->msgUnderstood = dmP->messageType == DIALOG_MESSAGE_DESTROY;
    if (dmP->messageType == DIALOG_MESSAGE_DESTROY && lbgd && lbgd->clipOn)
        mdlInput_sendKeyin("zera klipp dialog", 0, 0, nullptr);
}

void clipFeatures_listHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = dimP->messageType == DITEM_MESSAGE_CREATE;
    if (!dimP->msgUnderstood || !lbgd)
        return;
    long nr = 0;
    mdlDialog_itemGetUserValue(&nr, dimP->db, dimP->itemIndex);
    if (nr == 0 || nr == 1)
        mdlDialog_listBoxSetStrListP(dimP->dialogItemP, liste(int(nr)), 1);
}

void lineFeatures_listHook(DialogItemMessage *dimP)
{
    if (dimP->messageType == DITEM_MESSAGE_CREATE) {
        dimP->msgUnderstood = 1;
        StringList *l = mdlMapGroup_getFeatureInfo(-1, GEO_FEATUREINFO_CODE);
        // Line features: the code's letter after its digits is "L".
        for (long i = mdlStringList_size(l) - 1; i >= 0; --i) {
            const char *t = nullptr;
            mdlStringList_getMember(&t, nullptr, l, i);
            const char *p = t ? t : "";
            while (*p >= '0' && *p <= '9')
                ++p;
            if (*p != 'L')
                mdlStringList_deleteMember(l, i, 1);
        }
        mdlDialog_listBoxSetStrListP(dimP->dialogItemP, l, 1);
    } else if (dimP->messageType == DITEM_MESSAGE_DESTROY) {
        dimP->msgUnderstood = 1;
        StringList *l = mdlDialog_listBoxGetStrListP(dimP->dialogItemP);
        mdlDialog_listBoxSetStrListP(dimP->dialogItemP, nullptr, 1);
        mdlStringList_destroy(l);
    } else {
        dimP->msgUnderstood = 0;
    }
}

void clipLists_buttonHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = dimP->messageType == DITEM_MESSAGE_BUTTON;
    if (!dimP->msgUnderstood || dimP->u.button.buttonTrans != BUTTONTRANS_UP || !lbgd)
        return;
    MSDialog *db = dimP->db;
    int id = mdlDialog_itemGetId(dimP->dialogItemP);
    if (id == kKlippKnapp) {
        zeraCmd_clip(nullptr);
        return;
    }
    if (id == kVelgNivaa) {
        zeraCmd_openElmAttrDialog(nullptr);
        return;
    }
    if (id < 1 || id > 4)
        return;
    int nr = (id - 1) / 2;
    if (id % 2 == 1) {
        DialogItem *kilde = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, kLinjeFeatures, 0);
        StringList *koder = kilde ? mdlDialog_listBoxGetStrListP(kilde) : nullptr;
        int funnet = 0, rad = -1, kol = 0;
        while (kilde && mdlDialog_listBoxGetNextSelection(&funnet, &rad, &kol, kilde) == 0 && funnet) {
            const char *kode = nullptr;
            if (mdlStringList_getMember(&kode, nullptr, koder, rad) == 0 && kode)
                leggTilKode(nr, kode);
        }
    } else {
        DialogItem *boks = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, kListeboks[nr], 0);
        std::vector<int> rader;
        int funnet = 0, rad = -1, kol = 0;
        while (boks && mdlDialog_listBoxGetNextSelection(&funnet, &rad, &kol, boks) == 0 && funnet)
            rader.push_back(rad);
        for (auto r = rader.rbegin(); r != rader.rend(); ++r)
            mdlStringList_deleteMember(liste(nr), *r, 1);
    }
    oppfriskListeboks(db, nr);
}

void clipMode_optionHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = synkMelding(dimP) && dimP->messageType != DITEM_MESSAGE_BUTTON;
    if (dimP->msgUnderstood && lbgd)
        nivaaElementer(dimP->db, lbgd->clipMode, lbgd->clipMoveToLevel);
}

void clipThin_toggleHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = synkMelding(dimP);
    if (dimP->msgUnderstood && lbgd)
        mdlDialog_itemSetEnabledState(dimP->db, dimP->itemIndex + 1, toggleVerdi(dimP, lbgd->clipThin) != 0, 1);
}

void clipMoveToLevel_toggleHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = synkMelding(dimP);
    if (dimP->msgUnderstood && lbgd)
        nivaaElementer(dimP->db, lbgd->clipMode, toggleVerdi(dimP, lbgd->clipMoveToLevel));
}
