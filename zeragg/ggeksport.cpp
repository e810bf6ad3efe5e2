// The GIS build's export: the element's features as its themes, the rows
// linked to it as its attribute lines, the two fence passes, the lists the
// area step reads, and the engine's height callbacks from the GIS height
// tables.
//
// Sections: state - features as themes - object types and height lists -
// attribute lines - the area lists - the shared export's steps - the fence
// passes - the export index.
#include "ggeksport.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "brukerdata.h"
#include "dgn/mdlscan.h"
#include "eksport.h"
#include "eksport_int.h"
#include "ggimport.h"
#include "gis/mdlgis.h"
#include "kartmotor.h"
#include "mdlhost.h"
#include "sys/mdlsys.h"
#include "zeraggdb.h"
#include "zeraggdb_int.h"
#include "zvlibtext.h"
#include "zvlibutil.h"
#include "zvzera.h"

namespace {

// ---- state ------------------------------------------------------------------------------

constexpr int TEMAFEIL_INGEN_FEATURE = 33;
constexpr int TEMAFEIL_FLATE_UNDER_NIVAA4 = 34;
constexpr int TEMAFEIL_FLATE_FEIL_TYPE = 36;

// The themes of the element last dispatched: the pieces of a complex
// element take them.  As wide as Elm's themes, so no code is cut.
struct LagredeTema {
    int antall = 0;
    char kode[ZERA_MAX_THEMES][ZERA_THEME_LEN] = {};
};
LagredeTema lagredeTema;

// The database links of the element last located; the host owns the array.
DatabaseLink *linkageListe = nullptr;
int antallLinkager = 0;

// The complex element or text node whose pieces are being written.
struct Kompleks {
    bool aktiv = false;
    std::unique_ptr<MSElement> hode;
    DgnModelRefP model = MDLHOST_NO_MODEL;
    uint32_t filePos = 0;
};
Kompleks kompleks;

// Elements of the fence in the counting pass.
int antallGjerdeElementer = 0;

// The themes whose lines take the fixed height.
constexpr const char *FAST_HOYDE_TEMA[] = {"3001L", "3009L"};

// Theme and type letter in one key; false when it does not fit.
bool temaNokkel(char *ut, size_t size, const char *tema, const char *bokstav)
{
    int n = std::snprintf(ut, size, "%s%s", tema ? tema : "", bokstav ? bokstav : "");
    return n >= 0 && size_t(n) < size;
}

} // namespace

MdlDArray *flateElementListe = nullptr;
MdlDArray *flatePunktListe = nullptr;

// ---- features as themes -----------------------------------------------------------------

void LeggFeatureKodeTilElm(long mslink, char *bokstav)
{
    int indeks = -1;
    GeoProject *p = geoProject_getActive();
    if (p == nullptr || mdlMapFeature_indexFromMslink(mslink, &indeks) != 0)
        return;
    GeoFeature *f = geoProject_getFeature(p, indeks);
    if (f == nullptr)
        return;
    std::string kode = GGSmal(geoFeature_getCode(f));
    if (kode.empty())
        return;
    if (bokstav != nullptr)
        *bokstav = kode.back();
    if (Elm.themeCount < 0 || Elm.themeCount >= ZERA_MAX_THEMES)
        return;
    zvlib::copyText(Elm.theme[Elm.themeCount], std::string_view(kode).substr(0, kode.size() - 1));
    Elm.themeCount++;
}

extern "C" void FeatureCodesToElm(const MSElement *element, char *bokstav)
{
    long *mslinker = nullptr;
    int antall = 0;
    if (element == nullptr || mdlMap_allElementFeatures(element, &mslinker, &antall) != 0) {
        dlmSystem_mdlFree(mslinker);
        return;
    }
    for (int i = 0; mslinker != nullptr && i < antall; i++)
        LeggFeatureKodeTilElm(mslinker[i], i == 0 ? bokstav : nullptr);
    dlmSystem_mdlFree(mslinker);
}

extern "C" void FeatureCodesFromDbLinkToElm(const DatabaseLink *linker, int antall, char *bokstav)
{
    for (int i = 0; linker != nullptr && i < antall; i++) {
        char tabell[MDLDB_NAME_SIZE];
        zvlib::copyText(tabell, linker[i].tableName);
        if (ErFeatureTabell(tabell))
            LeggFeatureKodeTilElm(linker[i].mslink, i == 0 ? bokstav : nullptr);
    }
}

extern "C" int ElementErLinjeTema(const MSElement *element)
{
    long *mslinker = nullptr;
    int antall = 0;
    int svar = 0;
    if (element != nullptr && mdlMap_allElementFeatures(element, &mslinker, &antall) == 0 && mslinker != nullptr &&
        antall > 0) {
        int indeks = -1;
        GeoProject *p = geoProject_getActive();
        if (p != nullptr && mdlMapFeature_indexFromMslink(mslinker[0], &indeks) == 0) {
            std::string kode = GGSmal(geoFeature_getCode(geoProject_getFeature(p, indeks)));
            svar = !kode.empty() && kode.back() == 'L';
        }
    }
    dlmSystem_mdlFree(mslinker);
    return svar;
}

extern "C" int PunktErFlatePunkt(void)
{
    char kode[ZERA_THEME_LEN + 2];
    if (Elm.themeCount <= 0 || Elm.theme[0][0] == '\0' || !temaNokkel(kode, sizeof kode, Elm.theme[0], "F"))
        return 0;
    GeoProject *p = geoProject_getActive();
    const int n = p ? geoProject_getFeatureCount(p) : 0;
    std::u16string flate(kode, kode + std::strlen(kode));
    for (int i = 0; i < n; i++) {
        const char16_t *k = geoFeature_getCode(geoProject_getFeature(p, i));
        if (k != nullptr && mdlWideChar_strcmp(k, flate.c_str()) == 0)
            return 1;
    }
    return 0;
}

// ---- object types and height lists -----------------------------------------------------

extern "C" void FinnObjTypeNavn(const char *tema, int type)
{
    char kode[ZERA_THEME_LEN + 2];
    if (zeraGGData == nullptr || zeraGGData->objTypeRader == nullptr ||
        !temaNokkel(kode, sizeof kode, tema, FinnZeraElementType(type)))
        return;
    for (int i = 0; i < zeraGGData->antallObjTypeRader; i++) {
        const ObjTypeRad &r = zeraGGData->objTypeRader[i];
        if (std::strcmp(r.fcode, kode) == 0) {
            if (r.objtype[0] != '\0')
                zvlib::copyText(Elm.objtype, r.objtype);
            return;
        }
    }
}

int GGTemaForHoydeAvrunding(const char *tema, int type)
{
    char kode[ZERA_THEME_LEN + 2];
    if (zeraGGData == nullptr || zeraGGData->antallHoydeTemaer <= 0 || tema == nullptr ||
        !temaNokkel(kode, sizeof kode, tema, FinnZeraElementType(type)))
        return 0;
    return FinnesIListe(zeraGGData->hoydeAvrundingTemaer, zeraGGData->antallHoydeTemaer, kode);
}

extern "C" int FinnesTemakodeITabell(int16_t *flagg, const char *nokkel)
{
    int16_t svar = 0;
    if (zeraGGData != nullptr && nokkel != nullptr && nokkel[0] != '\0' && zeraGGData->antallHoydeTemaer > 0)
        svar = FinnesIListe(zeraGGData->multHoydeTemaer, zeraGGData->antallHoydeTemaer, nokkel) ? 1 : 0;
    if (flagg != nullptr)
        *flagg = svar;
    return svar;
}

MdlFunctionP GGPunktHoydeKallet(void) { return reinterpret_cast<MdlFunctionP>(FinnesTemakodeITabell); }

void SettFastHoyde(void)
{
    if (brukerDataP == nullptr)
        return;
    const int n = std::clamp(int(Elm.pointCount), 0, ZERA_MAX_POINTS);
    for (int i = 0; i < n; i++)
        Elm.H[i] = brukerDataP->fastHoydeVerdi;
}

// ---- attribute lines ----------------------------------------------------------------------

namespace {

using Ord = GGOrd;

bool somDesimal(std::string_view ord, double &tall)
{
    if (ord.empty() || ord.size() > 64)
        return false;
    std::string s(ord);
    char *slutt = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &slutt);
    if (slutt == s.c_str() || *slutt != '\0' || errno == ERANGE)
        return false;
    tall = v;
    return true;
}

bool somHeltall(std::string_view ord, long min, long max, long &tall)
{
    if (ord.empty() || ord.size() > 32)
        return false;
    std::string s(ord);
    char *slutt = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &slutt, 10);
    if (slutt == s.c_str() || *slutt != '\0' || errno == ERANGE || v < min || v > max)
        return false;
    tall = v;
    return true;
}

// The number a KVALITET word gives: as a C reader's atoi would, the
// leading digits, 0 when there are none.
long kvalitetTall(std::string_view ord)
{
    std::string s(ord.substr(0, 32));
    char *slutt = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &slutt, 10);
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN)
        return 0;
    return v;
}

// The line starts with key as a whole word: followed by a blank or the
// end, so that KOMMENTAR is not KOMM and KP10 is not KP1.
bool harNokkel(const char *linje, const char *nokkel)
{
    size_t n = std::strlen(nokkel);
    if (std::strncmp(linje, nokkel, n) != 0)
        return false;
    char c = linje[n];
    return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

template <size_t N> void ordTilFelt(char (&felt)[N], std::string_view ord) { zvlib::copyText(felt, ord); }

// Appends each part of the line (split at newlines) to Elm.rest as "..part",
// a newline between parts.  A part that does not fit whole is left out,
// so the rest never ends in half an attribute.
void leggTilRest(const char *linje)
{
    size_t len = strnlen(Elm.rest, ZERA_REST_LEN - 1);
    std::string_view alt(linje);
    while (true) {
        size_t nl = alt.find('\n');
        std::string_view del = alt.substr(0, nl);
        const size_t trengs = (len > 0 ? 1 : 0) + 2 + del.size();
        if (len + trengs <= ZERA_REST_LEN - 1) {
            if (len > 0)
                Elm.rest[len++] = '\n';
            Elm.rest[len++] = '.';
            Elm.rest[len++] = '.';
            std::memcpy(Elm.rest + len, del.data(), del.size());
            len += del.size();
        }
        if (nl == std::string_view::npos)
            break;
        alt.remove_prefix(nl + 1);
    }
    Elm.rest[len] = '\0';
    Elm.restLen = int16_t(len);
}

} // namespace

extern "C" int LesGenAttrFraDatabase(const char *linje)
{
    if (linje == nullptr)
        return 0;
    // The kept lines of an object (one text, a line each): each goes back
    // as it stood, nested lines under theirs, but for the object's own
    // object type.
    if (std::strchr(linje, '\n') != nullptr) {
        std::string_view alle(linje);
        while (!alle.empty()) {
            size_t slutt = alle.find('\n');
            std::string del(alle.substr(0, slutt));
            if (harNokkel(del.c_str(), "OBJTYPE"))
                LesGenAttrFraDatabase(del.c_str());
            else if (!del.empty())
                leggTilRest(del.c_str());
            alle = slutt == std::string_view::npos ? std::string_view() : alle.substr(slutt + 1);
        }
        return 0;
    }
    Ord ord(linje);
    auto etter = [&](const char *nokkel) {
        if (!harNokkel(linje, nokkel))
            return false;
        ord = Ord(linje + std::strlen(nokkel));
        return true;
    };
    double d = 0.0;
    long l = 0;
    const int punkter = std::clamp(int(Elm.pointCount), 0, ZERA_MAX_POINTS);
    if (etter("ENHET")) {
        if (somDesimal(ord.neste(), d))
            Elm.enhet = d;
    } else if (etter("MEDIUM")) {
        ordTilFelt(Elm.medium, ord.neste());
    } else if (etter("KVALITET")) {
        for (int i = 0; i < ZERA_KVALITET_COUNT; i++) {
            std::string_view w = ord.neste();
            if (w.empty()) {
                Elm.kvalitet[i] = 0;
            } else if (w == "*") {
                Elm.kvalitet[i] = -1;
            } else {
                long v = kvalitetTall(w);
                if (v == 0)
                    Elm.kvalitet[i] = -10;
                else if (v > 0)
                    Elm.kvalitet[i] = int32_t(v);
            }
        }
    } else if (etter("DATO")) {
        if (somHeltall(ord.neste(), INT32_MIN, INT32_MAX, l))
            Elm.dato = int32_t(l);
    } else if (etter("H\xD8YDE")) {
        if (somDesimal(ord.neste(), d))
            Elm.hoyde = d;
    } else if (etter("HOB")) {
        if (somDesimal(ord.neste(), d))
            Elm.hob = d;
    } else if (etter("KOMM")) {
        if (somHeltall(ord.neste(), INT16_MIN, INT16_MAX, l))
            Elm.komm = int16_t(l);
    } else if (etter("HREF")) {
        ordTilFelt(Elm.href, ord.neste());
    } else if (etter("STATUS")) {
        ordTilFelt(Elm.status, ord.neste());
    } else if (etter("DIM")) {
        if (somDesimal(ord.neste(), d)) {
            Elm.dim[0] = d;
            if (somDesimal(ord.neste(), d))
                Elm.dim[1] = d;
        }
    } else if (etter("KP1")) {
        // Node codes belong to points: an element without any takes none.
        if (punkter > 0 && somHeltall(ord.neste(), INT16_MIN, INT16_MAX, l))
            Elm.kp[0] = int16_t(l);
    } else if (etter("KP2")) {
        if (punkter > 0 && somHeltall(ord.neste(), INT16_MIN, INT16_MAX, l))
            Elm.kp[punkter - 1] = int16_t(l);
    } else if (etter("OBJTYPE")) {
        ordTilFelt(Elm.objtype, ord.neste());
    } else {
        leggTilRest(linje);
    }
    return 0;
}

// ---- the area lists -----------------------------------------------------------------------

namespace {

void leggIListe(MdlDArray *liste, DgnModelRefP model, uint32_t filePos)
{
    if (liste == nullptr)
        return;
    FlateListePost post{filePos, int32_t(model), 0, 0};
    mdlDArray_insertMember(liste, &post, -1);
}

} // namespace

extern "C" void LagreFlateElementerIListe(const MSElement *, DgnModelRefP model, uint32_t filePos)
{
    leggIListe(flateElementListe, model, filePos);
}

extern "C" void LagreFlatePunktIListe(const MSElement *, DgnModelRefP model, uint32_t filePos)
{
    leggIListe(flatePunktListe, model, filePos);
}

void InitFlateLister(void)
{
    FrigiFlateLister();
    flateElementListe = mdlDArray_create(int(sizeof(FlateListePost)));
    flatePunktListe = mdlDArray_create(int(sizeof(FlateListePost)));
}

void FrigiFlateLister(void)
{
    if (flateElementListe != nullptr)
        mdlDArray_destroy(flateElementListe);
    if (flatePunktListe != nullptr)
        mdlDArray_destroy(flatePunktListe);
    flateElementListe = flatePunktListe = nullptr;
}

// ---- the shared export's steps ------------------------------------------------------------

void GGFrigiLinkageListe(void)
{
    dlmSystem_mdlFree(linkageListe);
    linkageListe = nullptr;
    antallLinkager = 0;
}

int GGAntallLinkager(void) { return antallLinkager; }

int HentElementLinkager(int fase, const MSElement *element)
{
    if (fase != LOCATE_FASE_FILTER)
        return 1;
    GGFrigiLinkageListe();
    if (element == nullptr || mdlDB_extractLinkages(&linkageListe, &antallLinkager, element) != 0 ||
        antallLinkager < 0) {
        dlmSystem_mdlFree(linkageListe);
        linkageListe = nullptr;
        antallLinkager = 0;
    }
    return 1;
}

namespace {

void meld(int nummer)
{
    char tema[ZERA_THEME_LEN];
    zvlib::copyText(tema, Elm.themeCount > 0 ? Elm.theme[0] : "");
    MeldEksportTemaFeil(nummer, tema);
}

// A line written as .LINJE keeps both its points, though shorter than the
// tolerance.
void linjeMedBeggePunkter(const MSElement *element, DgnModelRefP model, int dt)
{
    if (dt != LINE_ELM && dt != LINE_STRING_ELM)
        return;
    static DPoint3d p[MAX_VERTICES];
    int n = 0;
    if (mdlLinear_extract(p, &n, element, model) == 0 && n == 2)
        eksport::LagreKoordinater(p, 2, false);
}

} // namespace

int GGTemaForElement(const MSElement *element, DgnModelRefP model, uint32_t filePos, int dt, int fraGjerde)
{
    char bokstav = '\0';
    FeatureCodesToElm(element, &bokstav);
    if (Elm.themeCount == 0 && antallLinkager > 0)
        FeatureCodesFromDbLinkToElm(linkageListe, antallLinkager, &bokstav);
    if (Elm.themeCount == 0) {
        meld(TEMAFEIL_INGEN_FEATURE);
        return 0;
    }
    const int nivaa = eksport::zeraNivaa();
    if (bokstav == 'F') {
        const bool flateElement = dt == CELL_HEADER_ELM || dt == CMPLX_SHAPE_ELM;
        // The import gives an area's point the area's feature when its theme
        // has no point feature: it is the area's, counted with its area.
        if (!flateElement && Elm.type == ZERA_PUNKT) {
            if (fraGjerde && nivaa >= 4)
                LagreFlatePunktIListe(element, model, filePos);
            return 0;
        }
        // An area cell is an area in the log, not a point.
        if (Elm.type == 0 || flateElement)
            Elm.type = ZERA_FLATE;
        if (nivaa < 4)
            meld(TEMAFEIL_FLATE_UNDER_NIVAA4);
        else if (flateElement)
            LagreFlateElementerIListe(element, model, filePos);
        else
            meld(TEMAFEIL_FLATE_FEIL_TYPE);
        return 0;
    }
    if (bokstav == 'P' && fraGjerde && nivaa >= 4 && PunktErFlatePunkt()) {
        LagreFlatePunktIListe(element, model, filePos);
        return 0;
    }
    if (Elm.type == ZERA_PUNKT && bokstav == 'L') {
        Elm.type = ZERA_LINJE;
        linjeMedBeggePunkter(element, model, dt);
    }
    lagredeTema.antall = std::clamp(int(Elm.themeCount), 0, ZERA_MAX_THEMES);
    for (int i = 0; i < lagredeTema.antall; i++)
        zvlib::copyText(lagredeTema.kode[i], Elm.theme[i]);
    GGSluttKompleks();
    return 1;
}

void GGStartKompleks(const MSElement *hode, DgnModelRefP model, uint32_t filePos)
{
    if (!kompleks.hode)
        kompleks.hode.reset(new MSElement);
    if (hode != nullptr)
        *kompleks.hode = *hode;
    kompleks.aktiv = hode != nullptr;
    kompleks.model = model;
    kompleks.filePos = filePos;
}

void GGSluttKompleks(void)
{
    kompleks.aktiv = false;
    kompleks.filePos = 0;
}

int GGForberedSkriving(const MSElement *element, DgnModelRefP model, uint32_t filePos)
{
    if (kompleks.aktiv) {
        // A piece: the complex element's themes and links.
        Elm.themeCount = int16_t(lagredeTema.antall);
        for (int i = 0; i < lagredeTema.antall; i++)
            zvlib::copyText(Elm.theme[i], lagredeTema.kode[i]);
        element = kompleks.hode.get();
        model = kompleks.model;
        filePos = kompleks.filePos;
    }
    if (Elm.theme[0][0] != '\0' && UtelatPgaMultHoyde())
        return 0;
    FinnObjTypeNavn(Elm.theme[0], Elm.type);
    long featureMslink = 0;
    int rader = element ? HentGGAttributtDataFraElement(element, 0, &featureMslink, nullptr) : 0;
    if (rader <= 0 && antallLinkager > 0)
        rader = HentGGAttributtDataFraDbLink(linkageListe, antallLinkager, 0, &featureMslink, nullptr);
    if (rader <= 0)
        toolSubsystem_printf("Advarsel!!! Ingen ZERA-egenskaper p\345 element: Id=%d  Feature code=%s  filpos=%d  "
                             "modelRef=%d\n",
                             int(EksportSerienummer() + 1), Elm.theme[0], int(filePos), int(model));
    if (UtelatKategori(featureMslink))
        return 0;
    // A height the row keeps but the geometry does not (a 2D map): the
    // points take it back, or the export would write them at 0.
    if (Elm.hoyde != 0 && Elm.pointCount > 0) {
        bool utenHoyde = true;
        for (int i = 0; i < Elm.pointCount && i < ZERA_MAX_POINTS && utenHoyde; ++i)
            utenHoyde = Elm.H[i] == 0.0;
        if (utenHoyde)
            for (int i = 0; i < Elm.pointCount && i < ZERA_MAX_POINTS; ++i)
                Elm.H[i] = Elm.hoyde;
    }
    if (brukerDataP != nullptr && brukerDataP->fastHoyde) {
        char kode[ZERA_THEME_LEN + 2];
        if (temaNokkel(kode, sizeof kode, Elm.theme[0], FinnZeraElementType(Elm.type)))
            for (const char *t : FAST_HOYDE_TEMA)
                if (std::strcmp(kode, t) == 0)
                    SettFastHoyde();
    }
    return 1;
}

// ---- the fence passes ----------------------------------------------------------------------

namespace {

// The fence locks of the session, kept across the export.
constexpr int LAAS_OVERLAPP = 511;
constexpr int LAAS_KLIPP = 512;
constexpr int LAAS_TOM = 513;

void fremdrift()
{
    if (antallGjerdeElementer <= 0)
        return;
    // The counting pass takes crossing elements once, the clip pass its
    // pieces: the count is a guide and the bar stops at 100.
    int64_t p = int64_t(EksportSerienummer()) * 100 / antallGjerdeElementer;
    prosent_ferdig(double(std::clamp<int64_t>(p, 0, 100)), eksport::zeraNivaa() >= 4 ? 1 : 0);
}

} // namespace

int TellGjerdeElement(void)
{
    antallGjerdeElementer++;
    return 0;
}

namespace {

// The host's locate gives each fence element to HentElementLinkager
// through filter slot 9 before the content function sees it.
int LinkageFilter(int fase, MSElement *el, DgnModelRefP, uint32_t, const DPoint3d *, int)
{
    return HentElementLinkager(fase, el) == 1 ? MDLLOCATE_ACCEPT : 0;
}

} // namespace

// The fence route's content function in this build.
int GGEksporterGjerdeElement(uint32_t pos, DgnModelRefP model, uint32_t startPos)
{
    // An element of the design before the export reads its own links.
    if (antallLinkager > 0 && mdlModelRef_isActiveModel(model) && pos < startPos)
        GGFrigiLinkageListe();
    EksporterElement(pos, model, 1);
    return 0;
}

void GGGjerdeFremdrift(void) { fremdrift(); }

void EksporterGjerde(void)
{
    if (brukerDataP == nullptr)
        return;
    StartEksportKjoering();
    if (!mdlFence_isDefined()) {
        toolSubsystem_printf("Fence finnes ikke.\n");
    } else {
        const int overlapp = mdlParams_getLock(LAAS_OVERLAPP), klipp = mdlParams_getLock(LAAS_KLIPP),
                  tom = mdlParams_getLock(LAAS_TOM);
        mdlParams_setLock(LAAS_KLIPP, 0);
        mdlParams_setLock(LAAS_OVERLAPP, 1);
        mdlParams_setLock(LAAS_TOM, 0);
        antallGjerdeElementer = 0;
        mdlState_startFenceCommand(TellGjerdeElement, nullptr, GjerdeFerdig, nullptr, 0, 0, 0);
        mdlLocate_allowLocked();
        GjerdeFerdig();

        mdlParams_setLock(LAAS_KLIPP, 1);
        mdlParams_setLock(LAAS_OVERLAPP, 0);
        const int linkModus = mdlDB_activeLinkageMode(nullptr);
        mdlDB_activeLinkageMode("duplicate");
        const bool flater = eksport::zeraNivaa() >= 4;
        if (flater)
            InitFlateLister();
        mdlState_startFenceCommand(EksporterGjerdeElement, nullptr, GjerdeFerdig, nullptr, 2, 0, 3);
        mdlLocate_allowLocked();
        mdlLocate_setFunction(MDLLOCATE_FILTER, LinkageFilter);
        GjerdeFerdig();
        mdlLocate_setFunction(MDLLOCATE_FILTER, nullptr);
        GGFrigiLinkageListe();
        if (flater && !mdlSystem_extendedAbortRequested())
            EksporterGGFlater();
        FrigiFlateLister();
        mdlDB_activeLinkageMode(linkModus == MDLDB_LINKAGE_DUPLICATE ? "duplicate" : "none");
        mdlParams_setLock(LAAS_KLIPP, klipp);
        mdlParams_setLock(LAAS_OVERLAPP, overlapp);
        mdlParams_setLock(LAAS_TOM, tom);
    }
    EksporterRasterReferanser();
    AvsluttEksportKjoering();
}

// ---- the export index ------------------------------------------------------------------------

int FinnEksportPostForId(int32_t id, uint32_t *filePos, DgnModelRefP *model)
{
    // Through the run's index by id: every reference of every area is
    // looked up, so a scan of the index would make the export quadratic.
    EksportIndeksPost p;
    if (!FinnEksportIndeksPost(id, &p))
        return 0;
    if (filePos)
        *filePos = p.filePos;
    if (model)
        *model = DgnModelRefP(p.modelRef);
    return 1;
}

int SjekkEksportertElement(MSElement *element, int i, int oey)
{
    if (element == nullptr || i < 0 || i >= Elm.refCount || i >= ZERA_MAX_REFS || Elm.refGroup[i] != oey)
        return 0;
    uint32_t pos = 0;
    DgnModelRefP model = MDLHOST_NO_MODEL;
    if (!FinnEksportPostForId(Elm.ref[i], &pos, &model))
        return 0;
    int reversert = 0;
    if (!ErSammeGeometri(element, pos, model, &reversert, 1))
        return 0;
    return (reversert != 0) == (Elm.ref[i] < 0) ? 1 : 0;
}
