// The import's element writer: dgnput_elm and the writers of points, lines,
// curves, arcs, circles and texts; levels and symbology, the fence, the ZERA
// id linkage, the label and coordinate side files, and the registration of
// what could not be written.
//
// Sections: state - messages - levels and symbology - side files and
// linkage - adding - points - lines and curves - arcs, circles, texts -
// dgnput_elm.
#include "dgnskriv.h"
#include "dgnskriv_int.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "brukerdata.h"
#include "gittepunkter.h"
#include "kartmotor.h"
#include "mdlhost.h"
#include "zeratagger.h"
#include "zvliberror.h"
#include "zvlibcell.h"
#include "zvlibelement.h"
#include "zvlibtext.h"
#include "zvlibutil.h"
#include "zvzera.h"
#if ZVZERA_GG_BYGG
#include "gisbygg.h"
#endif

// ---- state -----------------------------------------------------------------------
int32_t forrigeSerienummer = -1;
int32_t forrigeType = -1;
int32_t ukjentTema = 0;
int32_t sisteFlateSerienummer = 0;
int32_t flateGruppe = 0;
MdlClipDescr *gjerdeOmraade = nullptr;
int32_t gjerdeVisning = 0;
int32_t gjerdeKlipp = 0;
int32_t gjerdeOverlapp = 0;

namespace {

constexpr int MAKS_STYKKE = MAX_VERTICES;           // points of a line string piece
constexpr int MAKS_KURVESTYKKE = MAX_CURVE_POINTS;  // given points of a curve piece
constexpr int MELDINGER = 5;                        // list of the file-error boxes
constexpr int BOKS_STIL = 17;
constexpr double UOR_PER_CELLEENHET = 0.0001;       // cell libraries: 10,000 UOR per master unit
constexpr const char16_t *KRYSS = u"Kryss";

// The file's heights were named once as not kept in a 2D design.
bool hoyderI2dMeldt = false;

// What the next element written cannot hold of the group, appended to it
// as the given-points linkage; empty when it holds all.
Gitte ventendeGitte;
bool harVentendeGitte = false;

GittPunkt gittPunkt(int i) { return GittPunkt{Elm.N[i], Elm.E[i], Elm.H[i], Elm.kp[i]}; }

// The next element keeps the points of Elm at these indexes.
void gi(std::initializer_list<int> indekser, uint16_t stykke = 0, uint16_t stykker = 0)
{
    ventendeGitte = Gitte{};
    ventendeGitte.serie = Elm.serial;
    ventendeGitte.stykke = stykke;
    ventendeGitte.stykker = stykker;
    for (int i : indekser)
        ventendeGitte.punkter.push_back(gittPunkt(i));
    harVentendeGitte = true;
}

// True while the current hand-over is the element's first: the index
// takes each written piece of an element once, whatever its first theme.
bool forsteOverlevering = true;
// The file error that stopped the run (zeraSkriverStoppetAv).
int stoppetAv = 0;

// Descriptions already given to levels in this run, so a level is not
// rewritten for every element of its theme.
std::unordered_map<uint32_t, std::string> &nivaaBeskrivelser()
{
    static std::unordered_map<uint32_t, std::string> m;
    return m;
}

int typeIndeks()
{
    return (Elm.type >= 1 && Elm.type <= ZERA_TYPE_COUNT) ? Elm.type - 1 : -1;
}

DPoint3d punkt(int i) { return DPoint3d{Elm.E[i], Elm.N[i], Elm.H[i]}; }

int antallPunkter()
{
    int n = Elm.pointCount;
    return n < 0 ? 0 : (n > ZERA_MAX_POINTS ? ZERA_MAX_POINTS : n);
}

std::u16string tilBred(const char *tekst)
{
    std::u16string s;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(tekst); *p; ++p)
        s += static_cast<char16_t>(*p); // ISO 8859-1 is the first 256 code points
    return s;
}

std::string tilSmal(const char16_t *tekst, size_t maks)
{
    std::string s;
    for (size_t i = 0; i < maks && tekst[i]; ++i)
        s += tekst[i] < 256 ? static_cast<char>(tekst[i]) : '?';
    return s;
}

} // namespace

extern "C" {

// ---- messages --------------------------------------------------------------------

void MeldSkrivefeil(int kode, int status)
{
    (void)status; // the register keeps the element's place, not the host's code
    Bmw.type = BMW_ERROR;
    zvlib::copyText(Bmw.acc_txt_rutnam, "ZERA2DGN");
    Bmw.acc_txt_number = static_cast<int16_t>(kode + 20);
    int t = typeIndeks();
    if (t >= 0)
        Bmw.errors[t]++;
    bmwput_elm();
}

void MeldTemaFeil(int kode)
{
    zvlib::copyText(Bmw.acc_txt_rutnam, "MSTEMTAB");
    Bmw.acc_txt_number = static_cast<int16_t>(kode);
    int16_t k = static_cast<int16_t>(Elm.themeCount > 0 ? Elm.themeCount - 1 : 0);
    bmwput_tem(&k);
    if (Elm.type > 0) {
        int t = typeIndeks();
        if (t >= 0)
            Bmw.notImported[t]++;
    }
}

// ---- levels and symbology ----------------------------------------------------------

namespace {

// The first run of digits of a level name, or "".
std::string forsteSiffer(const std::string &navn)
{
    size_t a = navn.find_first_of("0123456789");
    if (a == std::string::npos)
        return "";
    size_t b = navn.find_first_not_of("0123456789", a);
    return navn.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// Fills Elm's missing theme code or object type from the level library.
void fyllFraNivaabibliotek(bool manglerTema, bool manglerObjtype)
{
    DgnModelRefP bibliotek = mdlLevelLibrary_getModelRef();
    if (bibliotek == MDLHOST_NO_MODEL)
        return;
    LevelIterator *it = mdlLevelIterator_create(bibliotek);
    if (it == nullptr)
        return;
    constexpr int LEN = 100; // names and descriptions are read to 100 characters
    for (uint32_t id = mdlLevelIterator_getNext(it); id != LEVEL_NULL_ID; id = mdlLevelIterator_getNext(it)) {
        char16_t navn16[LEN + 1] = {}, beskr16[LEN + 1] = {};
        if (mdlLevel_getName(navn16, LEN + 1, bibliotek, id) != 0)
            continue;
        if (mdlLevel_getDescription(beskr16, LEN + 1, bibliotek, id) != 0)
            beskr16[0] = 0;
        std::string navn = tilSmal(navn16, LEN), beskr = tilSmal(beskr16, LEN);
        std::string siffer = forsteSiffer(navn);
        if (manglerTema && zeraSammeNavn(beskr.c_str(), Elm.objtype)) {
            if (!siffer.empty()) {
                zvlib::copyText(Elm.theme[0], siffer);
                if (Elm.themeCount < 1)
                    Elm.themeCount = 1;
            }
            break;
        }
        if (manglerObjtype && !siffer.empty() && zeraSammeNavn(siffer.c_str(), Elm.theme[0])) {
            zvlib::copyText(Elm.objtype, beskr);
            break;
        }
    }
    mdlLevelIterator_free(it);
}

// FinnNivaa runs for every element written, and elements of a kind ask it
// the same: which theme row fills what they lack, and which level their
// name gives.  Both answers are remembered in small tables, a slot per hash
// of the question; a question that falls on another's slot replaces it.
constexpr uint32_t SPOR = 256;

uint32_t fnv(uint32_t h, const char *s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
    return h;
}

// The theme row that fills an element's missing theme code or object
// type, by its type and what it has.  The table does not change during a
// run (the run starts them empty); a remembered row is used only while it
// holds what it held, and a table of another length forgets them all.
struct Radvalg {
    int32_t rader = -1; // Mstemtab.rowCount when found; -1: empty slot
    int16_t type = 0;
    char tema[ZERA_THEME_LEN] = "";
    char objtype[ZERA_NAME_LEN] = "";
    int rad = -1;          // -1: no row fills it
    bool fyllerTema = false; // else the object type
    char radTema[MT_FIELD_LEN] = "";
    char radObjtype[MT_FIELD_LEN] = "";
    char radType[2] = "";
};

Radvalg *radvalg()
{
    static Radvalg t[SPOR];
    return t;
}

// The first row of the type letter that has the element's object type
// (when its theme code is missing) or its theme code (when its object type
// is): -1 when none; tema says which it filled.
int finnRad(const char *bokstav, bool manglerTema, bool manglerObjtype, bool *tema)
{
    const int rader = Mstemtab.rowCount < MT_MAX_ROWS ? Mstemtab.rowCount : MT_MAX_ROWS;
    for (int r = 0; r < rader; ++r) {
        if (strcmp(Mstemtab.datatype[r], bokstav) != 0)
            continue;
        if (manglerTema && zeraSammeNavn(Mstemtab.objtype[r], Elm.objtype)) {
            *tema = true;
            return r;
        }
        if (manglerObjtype && zeraSammeNavn(Mstemtab.tema[r], Elm.theme[0])) {
            *tema = false;
            return r;
        }
    }
    return -1;
}

void fyllFraRad(int r, bool tema)
{
    if (tema) {
        zvlib::copyText(Elm.theme[0], Mstemtab.tema[r]);
        if (Elm.themeCount < 1)
            Elm.themeCount = 1;
    } else {
        zvlib::copyText(Elm.objtype, Mstemtab.objtype[r]);
    }
}

void fyllFraTematabell(bool manglerTema, bool manglerObjtype)
{
    const char *bokstav = FinnZeraElementType(Elm.type);
    const size_t nt = strnlen(Elm.theme[0], sizeof Elm.theme[0]);
    const size_t no = strnlen(Elm.objtype, sizeof Elm.objtype);
    const bool kan = nt < sizeof Elm.theme[0] && no < sizeof Elm.objtype; // both end in the buffer
    const uint32_t h = fnv(fnv(2166136261u ^ static_cast<uint16_t>(Elm.type), Elm.theme[0], nt), Elm.objtype, no);
    Radvalg &v = radvalg()[h % SPOR];
    if (kan && v.rader == Mstemtab.rowCount && v.type == Elm.type && strcmp(v.tema, Elm.theme[0]) == 0 &&
        strcmp(v.objtype, Elm.objtype) == 0) {
        if (v.rad < 0)
            return;
        const int r = v.rad;
        if (strcmp(Mstemtab.tema[r], v.radTema) == 0 && strcmp(Mstemtab.objtype[r], v.radObjtype) == 0 &&
            strcmp(Mstemtab.datatype[r], v.radType) == 0) {
            fyllFraRad(r, v.fyllerTema);
            return;
        }
    }
    bool tema = false;
    const int r = finnRad(bokstav, manglerTema, manglerObjtype, &tema);
    if (kan && (r < 0 || (strnlen(Mstemtab.tema[r], MT_FIELD_LEN) < MT_FIELD_LEN &&
                          strnlen(Mstemtab.objtype[r], MT_FIELD_LEN) < MT_FIELD_LEN &&
                          strnlen(Mstemtab.datatype[r], 2) < 2))) {
        v.rader = Mstemtab.rowCount;
        v.type = Elm.type;
        memcpy(v.tema, Elm.theme[0], nt + 1);
        memcpy(v.objtype, Elm.objtype, no + 1);
        v.rad = r;
        v.fyllerTema = tema;
        if (r >= 0) {
            zvlib::copyText(v.radTema, Mstemtab.tema[r]);
            zvlib::copyText(v.radObjtype, Mstemtab.objtype[r]);
            zvlib::copyText(v.radType, Mstemtab.datatype[r]);
        }
    }
    if (r >= 0)
        fyllFraRad(r, tema);
}

// Level ids by the names FinnNivaa gives, found by name once and then used
// by id while the design's level ids stand (the host's serial of them).
constexpr size_t NAVN_MAKS = 64;
struct Nivaapost {
    DgnModelRefP modell = MDLHOST_NO_MODEL;
    uint64_t serie = 0; // 0: empty slot
    uint8_t lengde = 0;
    char navn[NAVN_MAKS] = "";
    uint32_t id = LEVEL_NULL_ID;
};

Nivaapost *nivaaposter()
{
    static Nivaapost t[SPOR];
    return t;
}

// The level of that name, made with that symbology when missing.
uint32_t nivaaMedNavn(const char *navn, size_t lengde, uint32_t farge, uint32_t vekt, int32_t stil)
{
    const DgnModelRefP aktiv = mdlModelRef_getActive();
    const uint64_t serie = mdlhost_levelIdsSerial(aktiv);
    Nivaapost *post = nullptr;
    if (lengde < NAVN_MAKS && serie != 0) {
        post = &nivaaposter()[fnv(2166136261u, navn, lengde) % SPOR];
        if (post->serie == serie && post->modell == aktiv && post->lengde == lengde &&
            memcmp(post->navn, navn, lengde) == 0)
            return post->id;
    }
    std::u16string bred;
    for (size_t i = 0; i < lengde; ++i)
        bred += static_cast<char16_t>(static_cast<unsigned char>(navn[i]));
    uint32_t id = zvlibUtil_levelIdFromNameExtended(bred.c_str(), 0, 1, farge, vekt, stil);
    if (post != nullptr && id != LEVEL_NULL_ID) {
        post->modell = aktiv;
        post->serie = mdlhost_levelIdsSerial(aktiv); // a level made just now keeps the others
        post->lengde = static_cast<uint8_t>(lengde);
        memcpy(post->navn, navn, lengde);
        post->id = id;
    }
    return id;
}

} // namespace

uint32_t FinnNivaa(void)
{
    zeraBrukerGrensesnittData &d = zeraData();
    if (ukjentTema)
        return nivaaMedNavn("UnDefined", 9, static_cast<uint32_t>(d.standardFarge),
                            static_cast<uint32_t>(d.standardVekt), d.standardStil);
    bool manglerTema = Elm.theme[0][0] == '\0';
    bool manglerObjtype = Elm.objtype[0] == '\0';
    if (manglerTema || manglerObjtype) {
        if (d.brukDgnlib)
            fyllFraNivaabibliotek(manglerTema, manglerObjtype);
        else
            fyllFraTematabell(manglerTema, manglerObjtype);
    }
    // Built in place: the name is made for every element.
    char navn[ZERA_THEME_LEN + ZERA_NAME_LEN + 8];
    size_t lengde = strnlen(Elm.theme[0], sizeof Elm.theme[0]);
    memcpy(navn, Elm.theme[0], lengde);
    // An element known by its object type alone goes on its row's level, so
    // that object types stay apart in the design and the export can match
    // them by level; theme 0 is no theme.  The theme filled in above stays
    // in Elm: every later part of the element (an area's boundary chain and
    // point symbol, a line's further pieces) must land on the same level.
    bool utenTema = std::string_view(navn, lengde).find_first_not_of('0') == std::string_view::npos;
    if (utenTema && Elm.level[0] != '\0') {
        lengde = strnlen(Elm.level, sizeof Elm.level);
        memcpy(navn, Elm.level, lengde);
    } else if (d.nivaaMedTypebokstav) {
        const char *bokstav = FinnZeraElementType(Elm.type);
        for (; *bokstav && lengde + 1 < sizeof navn; ++bokstav)
            navn[lengde++] = *bokstav;
    }
    uint32_t id = nivaaMedNavn(navn, lengde, static_cast<uint32_t>(Elm.colour), static_cast<uint32_t>(Elm.weight),
                               Elm.style);
    if (id != LEVEL_NULL_ID && Elm.objtype[0] != '\0') {
        size_t n = strnlen(Elm.objtype, 50);
        auto &kjent = nivaaBeskrivelser();
        auto it = kjent.find(id);
        if (it == kjent.end() || it->second.compare(0, std::string::npos, Elm.objtype, n) != 0) {
            std::string beskr(Elm.objtype, n);
            mdlLevel_setDescription(MDLHOST_NO_MODEL, id, tilBred(beskr.c_str()).c_str());
            kjent[id] = std::move(beskr);
        }
    }
    return id;
}

void SettSymbologi(MSElement *element, uint32_t gruppe, int brukGruppe)
{
#if ZVZERA_GG_BYGG
    // The features give the symbology in this build.
    (void)element;
    (void)gruppe;
    (void)brukGruppe;
#else
    zeraBrukerGrensesnittData &d = zeraData();
    uint32_t nivaa = FinnNivaa();
    if (d.symbologiFraTema) {
        uint32_t farge = static_cast<uint32_t>(ukjentTema ? d.standardFarge : Elm.colour);
        uint32_t vekt = static_cast<uint32_t>(ukjentTema ? d.standardVekt : Elm.weight);
        int32_t stil = ukjentTema ? d.standardStil : Elm.style;
        mdlElement_setSymbology(element, &farge, &vekt, &stil);
    } else {
        zvlibElement_setSymbologyByLevel(element);
    }
    int solid = 0;
    mdlElement_setProperties(element, &nivaa, brukGruppe ? &gruppe : nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, &solid);
#endif
}

// ---- side files and linkage ---------------------------------------------------------

namespace {

// The label record of the current element.  rest is split from a copy, so
// the tags written after it see it whole.
void skrivEtikett(FILE *f, uint16_t a1, uint16_t a2)
{
    if (f == nullptr)
        return;
    char navn[16] = "";
    FinnZeraElementNavn(navn, Elm.type);
    const char *gruppe = navn[0] == '.' ? navn + 1 : navn;
    fprintf(f, "lbl{0 0 %d %d text {\n", a1, a2);
    fprintf(f, "%s: %d\n", gruppe, Elm.serial);
    const char *bokstav = FinnZeraElementType(Elm.type);
    for (int k = 0; k < Elm.themeCount && k < ZERA_MAX_THEMES; ++k)
        fprintf(f, "%sTEMA: %.*s\n", bokstav, (int)sizeof Elm.theme[k], Elm.theme[k]);
    if (Elm.dato > 0)
        fprintf(f, "DATO: %ld\n", static_cast<long>(Elm.dato));
    int siste = -1;
    for (int i = 0; i < ZERA_KVALITET_COUNT; ++i)
        if (Elm.kvalitet[i] != 0)
            siste = i;
    if (siste >= 0) {
        std::string kv;
        for (int i = 0; i <= siste; ++i)
            kv += Elm.kvalitet[i] < -9 ? std::string(" 0")
                  : Elm.kvalitet[i] < 0 ? std::string(" *")
                                        : " " + std::to_string(Elm.kvalitet[i]);
        fprintf(f, "KVALITET:%s\n", kv.c_str());
    }
    if (Elm.komm > 0)
        fprintf(f, "KOMM: %d\n", Elm.komm);
    if (Elm.hob > 0)
        fprintf(f, "HOB: %f\n", Elm.hob);
    if (Elm.medium[0])
        fprintf(f, "MEDIUM: %.*s\n", (int)sizeof Elm.medium, Elm.medium);
    if (Elm.href[0])
        fprintf(f, "HREF: %.*s\n", (int)sizeof Elm.href, Elm.href);
    if (Elm.status[0])
        fprintf(f, "STATUS: %.*s\n", (int)sizeof Elm.status, Elm.status);
    std::string kopi(Elm.rest, strnlen(Elm.rest, sizeof Elm.rest));
    char *lagre = nullptr;
    for (char *n = strtok_r(kopi.data(), ". \n", &lagre); n != nullptr; n = strtok_r(nullptr, ". \n", &lagre)) {
        char *verdi = strtok_r(nullptr, "\n", &lagre);
        if (strcmp(n, "KVALITET") == 0 || strcmp(n, "MEDIUM") == 0)
            continue;
        fprintf(f, "%s: %s\n", n, verdi ? verdi : "");
    }
    fputs("}}\n", f);
}

void skrivKoordinater()
{
    FILE *f = zeraData().xyzFil;
    if (!zeraData().lagXyzFil || f == nullptr || Elm.type >= 10)
        return;
    int n = antallPunkter();
    for (int i = 0; i < n; ++i)
        fprintf(f, "%.3f %.3f %.3f\n", Elm.E[i], Elm.N[i], Elm.H[i]);
}

// The ZERA id linkage: a four-word user linkage, identifier 0.
int leggTilZeraIdLinkage(MSElement *element)
{
    LinkageHeader hdr{0, 0};
    if (mdlLinkage_setWords(&hdr, 4) != 0)
        return -1;
    uint16_t ord[2] = {zeraIdOrd1(), zeraIdOrd2()};
    return mdlLinkage_appendToElement(element, &hdr, ord);
}

void LeggTilZeraIdLinkage(MSElement *element)
{
    if (!zeraData().lagEtikettfil || Elm.serial <= 0)
        return;
    leggTilZeraIdLinkage(element);
    skrivEtikett(zeraData().etikettfil, zeraIdOrd1(), zeraIdOrd2());
}

// An element no row took keeps its theme codes on the element, so that
// the export writes them back from the level "UnDefined".
void leggTilUkjenteTema(MSElement *element)
{
#if ZVZERA_GG_BYGG
    (void)element; // the GIS build keeps them in the project's rows
#else
    if (!ukjentTema)
        return;
    std::vector<std::string> koder;
    for (int k = 0; k < Elm.themeCount && k < ZERA_MAX_THEMES; ++k)
        koder.emplace_back(Elm.theme[k], strnlen(Elm.theme[k], sizeof Elm.theme[k]));
    LeggTilTemakoder(element, koder);
#endif
}

// After a failed add: the run stops on a file error, with a box when a
// user is watching.
int etterFeiletAdd(int feil)
{
    MeldSkrivefeil(1, feil);
    if (feil != DGNERR_DISKFULL && feil != DGNERR_READONLY && feil != DGNERR_FILEFULL)
        return 0;
    stoppetAv = feil;
    if (!batchModus)
        zvlibError_rscMsgBoxPrintf(BOKS_STIL, MELDINGER, -feil, Elm.serial, zeraData().zeraFil);
    return -1;
}

} // namespace

// ---- adding ------------------------------------------------------------------------

bool zeraKlippMotGjerde(MSElementDescr **beskrivelse)
{
    if (gjerdeOmraade == nullptr)
        return true;
    int overlapp = (gjerdeKlipp || gjerdeOverlapp) ? 1 : 0;
    int hvor = mdlClip_isElemInside(*beskrivelse, gjerdeOmraade, gjerdeVisning, overlapp);
    if (hvor != MDLCLIP_INSIDE && hvor != MDLCLIP_CROSSING)
        return false;
    if (gjerdeKlipp && hvor == MDLCLIP_CROSSING) {
        MSElementDescr *inni = nullptr;
        if (mdlClip_element(&inni, nullptr, *beskrivelse, MDLHOST_NO_MODEL, gjerdeOmraade, gjerdeVisning) == 0 &&
            inni != nullptr) {
            mdlElmdscr_freeAll(beskrivelse);
            *beskrivelse = inni;
        }
    }
    return true;
}

int LeggTilElementBeskrivelse(MSElementDescr **beskrivelse)
{
    if (beskrivelse == nullptr || *beskrivelse == nullptr)
        return 0;
    zeraBrukerGrensesnittData &d = zeraData();
    if (!zeraKlippMotGjerde(beskrivelse))
        return 0;
    LeggTilZeraIdLinkage(&(*beskrivelse)->el);
    leggTilUkjenteTema(&(*beskrivelse)->el);
    if (harVentendeGitte) {
        // An element too large for it is still written, as today.
        LeggTilGitte(&(*beskrivelse)->el, ventendeGitte);
        harVentendeGitte = false;
    }
    skrivKoordinater();
    if (d.visUnderveis)
        mdlElmdscr_display(*beskrivelse, MDLHOST_NO_MODEL, 0);
    uint32_t pos = mdlElmdscr_add(*beskrivelse);
    if (pos == 0)
        return etterFeiletAdd(mdlErrno);
    // Tags are records of their own: the element stays at pos.
    if (d.lagreEgenskaper)
        SkrivZeraTaggerTil(&(*beskrivelse)->el);
    if (forsteOverlevering)
        LeggTilElementIndeks(pos, mdlModelRef_getActive());
    return 0;
}

int LeggTilElement(MSElement *element)
{
#if ZVZERA_GG_BYGG
    return LagreGGElement(element, 1);
#else
    // One descriptor kept for the single elements of the run: a new one
    // for each is an allocation and a clearing of a whole element buffer.
    // Taken while in use, so a write from within makes its own.
    static MSElementDescr *kept = nullptr;
    MSElementDescr *dscr = kept;
    kept = nullptr;
    if (dscr != nullptr && element != nullptr) {
        // As a new one is: zero past the element, as far as the last one
        // reached.
        size_t brukt = static_cast<size_t>(dscr->el.ehdr.elementSize) * 2;
        size_t ny = static_cast<size_t>(element->ehdr.elementSize) * 2;
        if (brukt > ny && ny <= sizeof dscr->el)
            memset(reinterpret_cast<char *>(&dscr->el) + ny, 0, std::min(brukt, sizeof dscr->el) - ny);
        if (mdlElmdscr_replaceElement(&dscr, element) != 0)
            mdlElmdscr_freeAll(&dscr);
    }
    if (dscr == nullptr && mdlElmdscr_new(&dscr, nullptr, element) != 0)
        return etterFeiletAdd(mdlErrno);
    int rc = LeggTilElementBeskrivelse(&dscr);
    // Clipped into several, or grown into a tree: not kept.
    if (dscr != nullptr && kept == nullptr && dscr->h.next == nullptr && dscr->h.firstElem == nullptr &&
        dscr->h.myHeader == nullptr && !dscr->h.isHeader)
        kept = dscr;
    else
        mdlElmdscr_freeAll(&dscr);
    return rc;
#endif
}

// ---- points ------------------------------------------------------------------------

bool zeraPunktUtenforGjerde(const DPoint3d *p)
{
    MSElement linje; // filled by the call below
    DPoint3d pts[2] = {*p, *p};
    if (mdlLine_create(&linje, nullptr, pts) != 0)
        return false;
    MSElementDescr *dscr = nullptr;
    if (mdlElmdscr_new(&dscr, nullptr, &linje) != 0)
        return false;
    int overlapp = (gjerdeKlipp || gjerdeOverlapp) ? 1 : 0;
    int hvor = mdlClip_isElemInside(dscr, gjerdeOmraade, gjerdeVisning, overlapp);
    mdlElmdscr_freeAll(&dscr);
    return hvor != MDLCLIP_INSIDE && hvor != MDLCLIP_CROSSING;
}

int SkrivPunktSymbol(uint16_t ord1, uint16_t ord2, uint32_t gruppe, int delt)
{
    zeraBrukerGrensesnittData &d = zeraData();
    if (antallPunkter() < 1)
        return 0;
    DPoint3d origo = punkt(0);
    if (gjerdeOmraade != nullptr && zeraPunktUtenforGjerde(&origo))
        return 0;
    double uorPerMaster = mdlModelRef_getUorPerMaster(mdlModelRef_getActive());
    double sx = ukjentTema ? d.standardCelleskala : Elm.cellScaleX;
    double sy = ukjentTema ? d.standardCelleskala : Elm.cellScaleY;
    double faktor = d.symbolSkala * uorPerMaster * UOR_PER_CELLEENHET;
    DPoint3d skala{sx * faktor, sy * faktor, 1.0};
    RotMatrix rot;
    mdlRMatrix_fromAngle(&rot, Elm.angle);
    if (zvlibCell_loadCellLibraryIfNeeded(d.cellebibliotekNavn) != 0) {
        MeldSkrivefeil(12, 0);
        return 0;
    }
    if (ukjentTema) {
        size_t n = 0;
        while (n + 1 < ZERA_CELL_LEN && d.standardPunktcelle[n])
            ++n;
        memcpy(Elm.cell, d.standardPunktcelle, n * sizeof(char16_t));
        Elm.cell[n] = 0;
    }
    // The cell checked is the cell placed.
    const char16_t *celle = Elm.cell[0] ? Elm.cell : KRYSS;
    if (!mdlCell_existsInLibrary(celle)) {
        MeldSkrivefeil(9, 0);
        return 0;
    }
    MSElement el; // filled by the call below
    // SettSymbologi below finds (or makes) the level and gives it.
    if (mdlSharedCell_create(&el, 57, &origo, &rot, &skala, celle, LEVEL_NULL_ID) != 0) {
        MeldSkrivefeil(9, mdlErrno);
        return 0;
    }
    // The definition is copied into the design: a write like the add.
    if (mdlSharedCell_makeSureDefExists(celle, MDLHOST_NO_MODEL) != 0) {
        if (mdlErrno == DGNERR_NOTFOUND) {
            MeldSkrivefeil(9, mdlErrno);
            return 0;
        }
        return etterFeiletAdd(mdlErrno);
    }
    mdlSharedCell_setRange(&el, MDLHOST_NO_MODEL);
    SettSymbologi(&el, gruppe, gruppe != 0);
    skrivKoordinater();
    bool etikett = d.lagEtikettfil && Elm.serial > 0;
    uint32_t pos = 0;
    if (delt) {
        if (etikett) {
            leggTilZeraIdLinkage(&el);
            skrivEtikett(d.etikettfil, ord1, ord2);
        }
        leggTilUkjenteTema(&el);
        if (harVentendeGitte) {
            LeggTilGitte(&el, ventendeGitte);
            harVentendeGitte = false;
        }
        if (d.visUnderveis) {
            MSElementDescr *vis = nullptr;
            if (mdlElmdscr_new(&vis, nullptr, &el) == 0)
                mdlElmdscr_display(vis, MDLHOST_NO_MODEL, 0);
            mdlElmdscr_freeAll(&vis);
        }
        pos = mdlElement_add(&el);
        if (pos != 0 && d.lagreEgenskaper)
            SkrivZeraTaggerTil(&el);
    } else {
        MSElementDescr *celleDscr = nullptr;
        if (mdlSharedCell_toNormalCell(&celleDscr, &el, MDLHOST_NO_MODEL) != 0 || celleDscr == nullptr) {
            MeldSkrivefeil(9, mdlErrno);
            return 0;
        }
        if (etikett) {
            leggTilZeraIdLinkage(&celleDscr->el);
            skrivEtikett(d.etikettfil, ord1, ord2);
        }
        leggTilUkjenteTema(&celleDscr->el);
        if (harVentendeGitte) {
            LeggTilGitte(&celleDscr->el, ventendeGitte);
            harVentendeGitte = false;
        }
        if (d.visUnderveis)
            mdlElmdscr_display(celleDscr, MDLHOST_NO_MODEL, 0);
        pos = mdlElmdscr_add(celleDscr);
        if (pos != 0 && d.lagreEgenskaper)
            SkrivZeraTaggerTil(&celleDscr->el);
        mdlElmdscr_freeAll(&celleDscr);
    }
    if (pos == 0)
        return etterFeiletAdd(mdlErrno);
    return 0;
}

int SkrivPunktSomLinje(void)
{
    if (antallPunkter() < 1)
        return 0;
    DPoint3d pts[2] = {punkt(0), punkt(0)};
    MSElement el; // filled by the call below
    if (mdlLine_create(&el, nullptr, pts) != 0) {
        MeldSkrivefeil(3, mdlErrno);
        return 0;
    }
    SettSymbologi(&el, 0, 0);
    return LeggTilElement(&el);
}

// ---- lines and curves ------------------------------------------------------------------

namespace {

bool manglerHoyde()
{
    if (Elm.hasHoyde)
        return false;
    int n = antallPunkter();
    for (int i = 0; i < n; ++i)
        if (std::fabs(Elm.H[i]) > 0.0001)
            return false;
    return true;
}

#if ZVZERA_GG_BYGG
// The pieces of the line being stored, as siblings: one feature element in
// the end, up to the next node.
MSElementDescr *ggSamling = nullptr;
int ggSamledeDeler = 0;
int16_t ggSamlingForsteKp = 0;

void tomGGSamling()
{
    mdlElmdscr_freeAll(&ggSamling);
    ggSamledeDeler = 0;
    ggSamlingForsteKp = 0;
}

// Stores the collected pieces: one piece as it is, several as one complex
// chain.  The collection is empty afterwards.
int SkrivGGKjede()
{
    if (ggSamling == nullptr)
        return 0;
    int rc = 0;
    if (ggSamledeDeler == 1) {
        rc = LeggTilElement(&ggSamling->el);
    } else {
        MSElement hode; // filled by the call below
        MSElementDescr *kjede = nullptr;
        if (mdlComplexChain_createHeader(&hode, 0, 0) == 0 && mdlElmdscr_new(&kjede, nullptr, &hode) == 0) {
            mdlElmdscr_appendDscr(kjede, ggSamling);
            ggSamling = nullptr; // the chain owns the pieces now
            rc = LagreGGElementDescr(&kjede, 1, 1);
        } else {
            MeldSkrivefeil(5, mdlErrno);
        }
        mdlElmdscr_freeAll(&kjede);
    }
    tomGGSamling();
    return rc;
}

// A piece of a line cut into several: collected, and stored when it ends
// at a node.
int samleGGStykke(const MSElement &el, int16_t forsteKp, int16_t sisteKp)
{
    if (ggSamling == nullptr) {
        if (mdlElmdscr_new(&ggSamling, nullptr, &el) != 0) {
            MeldSkrivefeil(5, mdlErrno);
            return 0;
        }
        ggSamlingForsteKp = forsteKp;
    } else if (mdlElmdscr_appendElement(ggSamling, &el) != 0) {
        MeldSkrivefeil(5, mdlErrno);
        return 0;
    }
    ++ggSamledeDeler;
    int16_t kp[2] = {ggSamlingForsteKp, sisteKp};
    LagreKPinformasjon(kp, 2);
    return sisteKp > 0 ? SkrivGGKjede() : 0;
}
#endif

// samle: the element is cut into several pieces (kept together in the GIS
// build); forsteKp and sisteKp are the piece's end nodes.
int skrivLinjestykke(std::vector<DPoint3d> &pts, bool kurve, bool samle, int16_t forsteKp, int16_t sisteKp)
{
    int n = static_cast<int>(pts.size());
    // In place: the piece is the caller's copy of Elm's points.
    mdlCurrTrans_transformPointArray(pts.data(), pts.data(), n);
    MSElement el; // filled by the call below
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    int rc = kurve ? mdlCurve_create(&el, nullptr, pts.data(), n) : mdlLineString_create(&el, nullptr, pts.data(), n);
    mdlCurrTrans_end();
    if (rc != 0) {
        MeldSkrivefeil(kurve ? 2 : 5, mdlErrno);
        return 0;
    }
#if ZVZERA_GG_BYGG
    if (samle)
        return samleGGStykke(el, forsteKp, sisteKp);
    int16_t kp[2] = {forsteKp, sisteKp};
    LagreKPinformasjon(kp, 2);
#else
    (void)samle;
    (void)forsteKp;
    (void)sisteKp;
#endif
    SettSymbologi(&el, 0, 0);
    return LeggTilElement(&el);
}

int skrivLinje(bool kurve)
{
    zeraBrukerGrensesnittData &d = zeraData();
#if ZVZERA_GG_BYGG
    tomGGSamling();
#endif
    if (d.hoppOverLinjerUtenHoyde && manglerHoyde()) {
        MeldTemaFeil(37);
        if (forsteOverlevering)
            LeggTilElementIndeks(0, MDLHOST_NO_MODEL);
        return 0;
    }
    int n = antallPunkter();
    int grense = MAKS_STYKKE;
    if (kurve) {
        if (n == 2 || d.kurverSomLinjer)
            kurve = false;
        else
            grense = MAKS_KURVESTYKKE;
    }
    // Each piece from its first to its last point; the next starts on the
    // last.  An inner node point ends a piece.  Kept from element to
    // element, as is the piece: both are made for every line.
    static std::vector<std::pair<int, int>> deler;
    deler.clear();
    int start = 0;
    for (int i = 0; i < n; ++i) {
        int s = i - start + 1;
        bool skriv = s == grense || (Elm.kp[i] > 0 && i != 0 && i != n - 1) ||
                     (kurve && n - 1 - i == 2 && s + 1 == grense);
        if (!skriv)
            continue;
        deler.emplace_back(start, i);
        start = i == n - 1 ? n : i; // nothing follows the element's last point
    }
    if (n - start > 1)
        deler.emplace_back(start, n - 1);
    const int m = static_cast<int>(deler.size());
    static std::vector<DPoint3d> stykke;
    int resultat = 0;
    for (int k = 0; k < m; ++k) {
        const int fra = deler[k].first, til = deler[k].second;
        stykke.resize(static_cast<size_t>(til - fra + 1));
        for (int i = fra; i <= til; ++i)
            stykke[static_cast<size_t>(i - fra)] = punkt(i);
        // A split element keeps its pieces' order and node codes, so the
        // export can join it again; a whole one only its end codes.
        if (m > 1 && m <= 0xFFFF)
            gi({fra, til}, static_cast<uint16_t>(k + 1), static_cast<uint16_t>(m));
        else if (m == 1 && (Elm.kp[fra] != 0 || Elm.kp[til] != 0))
            gi({fra, til});
        resultat = skrivLinjestykke(stykke, kurve, m > 1, Elm.kp[fra], Elm.kp[til]);
        harVentendeGitte = false;
        if (resultat < 0)
            return resultat;
    }
#if ZVZERA_GG_BYGG
    if (ggSamling != nullptr)
        resultat = SkrivGGKjede();
#endif
    return resultat;
}

// ---- arcs, circles, texts --------------------------------------------------------------

int lagBue(MSElement &el, const DPoint3d &start, const DPoint3d &midt, const DPoint3d &slutt)
{
    return mdlArc_createByPoints(&el, nullptr, &start, &midt, &slutt);
}

// Heights the arc's plane cannot hold (and node codes) go with the
// linkage; the arc is the circle in plan at its start's height.
bool hoyderUlike(std::initializer_list<int> indekser)
{
    for (int i : indekser)
        if (std::fabs(Elm.H[i] - Elm.H[*indekser.begin()]) > 0.0001)
            return true;
    return false;
}

int skrivBue()
{
    if (antallPunkter() < 3)
        return 0;
    // From the first point to the second, clockwise for a positive radius,
    // so the line keeps its direction.
    DPoint3d p[3] = {punkt(0), punkt(2), punkt(1)};
    const int motUrviser = Elm.radius < 0 ? 1 : 0;
    bool tredim = mgds_modesP->is3D != 0;
    if (tredim) {
        if (std::fabs(p[0].z - p[2].z) > 0.1)
            p[1].z = p[2].z = p[0].z;
        else
            p[1].z = (p[0].z + p[2].z) / 2.0;
    }
    // The points and the radius are both master units here.
    double radius = std::fabs(Elm.radius);
    if (tredim && mdlVec_distance(&p[0], &p[2]) > 2.0 * radius) {
        MeldSkrivefeil(6, 0);
        return 0;
    }
    MSElement el; // filled by the call below
    if (mdlArc_createByCenter(&el, nullptr, &p[0], &p[1], &p[2], motUrviser, radius) != 0) {
        MeldSkrivefeil(6, 0);
        return 0;
    }
    if (hoyderUlike({0, 1}) || Elm.kp[0] != 0 || Elm.kp[1] != 0)
        gi({0, 1});
    SettSymbologi(&el, 0, 0);
    int rc = LeggTilElement(&el);
    harVentendeGitte = false;
    return rc;
}

int skrivBuePunkter(bool sirkel)
{
    if (antallPunkter() < 3)
        return 0;
    DPoint3d p[3] = {punkt(0), punkt(1), punkt(2)};
    const bool ulike = !sirkel && hoyderUlike({0, 1, 2});
    if (ulike)
        p[1].z = p[2].z = p[0].z;
    MSElement el; // filled by the call below
    int rc = sirkel ? mdlCircle_createBy3Pts(&el, nullptr, p) : lagBue(el, p[0], p[1], p[2]);
    if (rc != 0) {
        MeldSkrivefeil(sirkel ? 7 : 6, 0);
        return 0;
    }
    if (ulike || (!sirkel && (Elm.kp[0] != 0 || Elm.kp[2] != 0)))
        gi({0, 1, 2});
    SettSymbologi(&el, 0, 0);
    rc = LeggTilElement(&el);
    harVentendeGitte = false;
    return rc;
}

int skrivSirkel()
{
    if (antallPunkter() < 1)
        return 0;
    DPoint3d c = punkt(0);
    double r = std::fabs(Elm.radius);
    MSElement el; // filled by the call below
    if (mdlEllipse_create(&el, nullptr, &c, r, r, nullptr, 0) != 0) {
        MeldSkrivefeil(7, 0);
        return 0;
    }
    SettSymbologi(&el, 0, 0);
    return LeggTilElement(&el);
}

} // namespace

namespace {

int skrivTekst()
{
    int n = antallPunkter();
    if (n < 1)
        return 0;
    // Three or more points: the text stands on its baseline from point 2
    // (its angle from 2 to 3); the reference point and the rest are kept
    // with the linkage.
    DPoint3d origo = punkt(n >= 2 ? 1 : 0);
    TextSizeParam storrelse{};
    TextParam param{};
    zeraTekstParametre(&storrelse, &param);
    RotMatrix rot;
    mdlRMatrix_fromAngle(&rot, Elm.angle);
    // Elm.text is ISO 8859-1 already (the engine converts the file's set),
    // so a bracket stays a bracket.  A trailing blank is part of the text
    // (a name made of two texts); only a line end goes.
    std::string tekst(Elm.text, strnlen(Elm.text, sizeof Elm.text));
    while (!tekst.empty() && (tekst.back() == '\n' || tekst.back() == '\r'))
        tekst.pop_back();
    MSElement el; // filled by the call below
#if ZVZERA_GG_BYGG
    // The feature decides the text's look.  The origin is taken to design
    // units and the text made under identity, so the sizes go with it.
    TekstParametreFraFeature(&storrelse, &param);
    DPoint3d inn[2] = {origo, {origo.x + 1.0, origo.y, origo.z}}, ut[2];
    mdlCurrTrans_transformPointArray(ut, inn, 2);
    double skala = mdlVec_distance(&ut[0], &ut[1]);
    if (!(skala > 0))
        skala = 1.0;
    storrelse.width *= skala;
    storrelse.height *= skala;
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    int tekstFeil = mdlText_create(&el, nullptr, tekst.c_str(), &ut[0], &rot, &storrelse, &param);
    mdlCurrTrans_end();
#else
    int tekstFeil = mdlText_create(&el, nullptr, tekst.c_str(), &origo, &rot, &storrelse, &param);
#endif
    if (tekstFeil != 0) {
        MeldSkrivefeil(8, 0);
        return 0;
    }
    bool flatensTekst = Elm.serial == sisteFlateSerienummer && sisteFlateSerienummer != 0;
    SettSymbologi(&el, static_cast<uint32_t>(flateGruppe), flatensTekst);
    if (n >= 3) {
        ventendeGitte = Gitte{};
        ventendeGitte.serie = Elm.serial;
        for (int i = 0; i < n && i < GITTE_MAKS_PUNKTER; ++i)
            ventendeGitte.punkter.push_back(gittPunkt(i));
        harVentendeGitte = true;
    }
    int rc = LeggTilElement(&el);
    harVentendeGitte = false;
    return rc;
}

} // namespace

// ---- dgnput_elm ------------------------------------------------------------------

namespace {

// A 2D design keeps no heights: the report says so once per file, at the
// first element that has them.
void meldHoyderI2d()
{
    if (hoyderI2dMeldt || mgds_modesP == nullptr || mgds_modesP->is3D || Elm.type < ZERA_PUNKT ||
        Elm.type > ZERA_TEKST || manglerHoyde())
        return;
    hoyderI2dMeldt = true;
    Bmw.type = BMW_ERROR;
    zvlib::copyText(Bmw.acc_txt_rutnam, "ZERA2DGN");
    Bmw.acc_txt_number = 34;
    // Listed as an error, so counted with the errors of its type too.
    if (int t = typeIndeks(); t >= 0)
        Bmw.errors[t]++;
    bmwput_elm();
}

// Point 0 of Elm in the chosen point mode.
int skrivPunkt()
{
    zeraBrukerGrensesnittData &d = zeraData();
    if (d.punktModus == 2)
        return SkrivPunktSomLinje();
#if ZVZERA_GG_BYGG
    TegnGGPunktSymbol(0, 0); // its failures are registered, not returned
    return 0;
#else
    return SkrivPunktSymbol(zeraIdOrd1(), zeraIdOrd2(), 0, d.punktModus == 1 ? 0 : 1);
#endif
}

// A swarm is one point element per point, each carrying the swarm's
// serial, linkage and tags; the index takes the swarm once.
int skrivSverm()
{
    int n = antallPunkter();
    if (n <= 1)
        return skrivPunkt();
    const double e0 = Elm.E[0], n0 = Elm.N[0], h0 = Elm.H[0];
    const int32_t antall = Elm.pointCount;
    const bool forste = forsteOverlevering;
    int resultat = 0;
    for (int i = 0; i < n && resultat >= 0; ++i) {
        Elm.E[0] = Elm.E[i];
        Elm.N[0] = Elm.N[i];
        Elm.H[0] = Elm.H[i];
        Elm.pointCount = 1;
        // Point i + 1 of n: the export joins them into the swarm again.
        if (n <= UINT16_MAX)
            gi({0}, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(n));
        resultat = skrivPunkt();
        Elm.E[0] = e0;
        Elm.N[0] = n0;
        Elm.H[0] = h0;
        Elm.pointCount = antall;
        forsteOverlevering = false;
    }
    forsteOverlevering = forste;
    return resultat;
}

// The writers of the geometric types, the same in both builds; false for
// the other types.
bool skrivGeometri(int *resultat)
{
    switch (Elm.type) {
    case ZERA_PUNKT: *resultat = skrivPunkt(); return true;
    case ZERA_SVERM: *resultat = skrivSverm(); return true;
    case ZERA_LINJE: *resultat = skrivLinje(false); return true;
    case ZERA_KURVE: *resultat = skrivLinje(true); return true;
    case ZERA_BUE: *resultat = skrivBue(); return true;
    case ZERA_BUEP: *resultat = skrivBuePunkter(false); return true;
    case ZERA_SIRKEL: *resultat = skrivSirkel(); return true;
    case ZERA_SIRKELP: *resultat = skrivBuePunkter(true); return true;
    default: return false;
    }
}

} // namespace

#if ZVZERA_GG_BYGG
int dgnput_elm(void)
{
    zeraBrukerGrensesnittData &d = zeraData();
    if (mdlSystem_extendedAbortRequested())
        return -1;
    bool gjentatt = Elm.serial > 0 && Elm.serial == forrigeSerienummer && Elm.type == forrigeType;
    // The first hand-over stored the features and rows of all its themes.
    if (gjentatt && Elm.themeCount > 1)
        return 0;
    // Remembered before anything can pass the element over, so that its
    // further hand-overs are passed over too.
    forrigeSerienummer = Elm.serial;
    forrigeType = Elm.type;
    forsteOverlevering = true;
    harVentendeGitte = false;
    d.ggKpInfo = 0;
    // Traces and structures are no features of their own.
    if (Elm.type == ZERA_TRASE || Elm.type == ZERA_STRUKTUR)
        return 0;
    int ukjent = 0;
    if (AapneRiktigGeoGraphicsFil(&ukjent) != 0)
        return 0;
    ukjentTema = ukjent;
    if (d.importerUkjenteTema && d.kunUkjenteTema && !ukjent)
        return 0;
    meldHoyderI2d();
    int resultat = 0;
    if (!skrivGeometri(&resultat)) {
        switch (Elm.type) {
        case ZERA_TEKST:
            // An area's own text is no feature.
            if (sisteFlateSerienummer == 0 || Elm.serial != sisteFlateSerienummer)
                resultat = skrivTekst();
            break;
        case ZERA_FLATE:
            if (lagreNivaa4)
                resultat = SkrivFlate();
            sisteFlateSerienummer = Elm.serial;
            // The area's point, with the point feature of its theme.
            Elm.type = ZERA_PUNKT;
            if (AapneRiktigGeoGraphicsFil(nullptr) == 0) {
                int r = skrivPunkt();
                if (resultat >= 0)
                    resultat = r;
            } else if (lagreNivaa4) {
                // Without one the point takes the area's own feature, as a
                // point of one position (the area feature has no cell), so
                // the export still finds the area by it.
                Elm.type = ZERA_FLATE;
                if (AapneRiktigGeoGraphicsFil(nullptr) == 0) {
                    Elm.type = ZERA_PUNKT;
                    int r = SkrivPunktSomLinje();
                    if (resultat >= 0)
                        resultat = r;
                }
            }
            Elm.type = ZERA_FLATE;
            break;
        case ZERA_RASTER: SkrivRaster(); break;
        case ZERA_SYMBOL: SkrivSymbolMedRetning(); break;
        default: break;
        }
    }
    return resultat < 0 ? -1 : 0;
}
#else
int dgnput_elm(void)
{
    zeraBrukerGrensesnittData &d = zeraData();
    if (mdlSystem_extendedAbortRequested())
        return -1;
    bool gjentatt = Elm.serial > 0 && Elm.serial == forrigeSerienummer && Elm.type == forrigeType;
    if (gjentatt && Elm.themeCount > 1 && d.lagreEgenskaper && d.egenskapModus == 0 && d.flereTemaEnGang)
        return 0;
    forsteOverlevering = !gjentatt;
    harVentendeGitte = false;
    ukjentTema = Elm.font == -2 ? 1 : 0;
    if (d.importerUkjenteTema && d.kunUkjenteTema && !ukjentTema)
        return 0;
    meldHoyderI2d();
    int resultat = 0;
    if (!skrivGeometri(&resultat)) {
        switch (Elm.type) {
        case ZERA_TEKST: resultat = skrivTekst(); break;
        case ZERA_TRASE:
            if (lagreNivaa4)
                resultat = SkrivTrase();
            break;
        case ZERA_FLATE:
            if (lagreNivaa4) {
                sisteFlateSerienummer = Elm.serial;
                resultat = SkrivFlate();
            } else {
                sisteFlateSerienummer = 0;
            }
            break;
        case ZERA_STRUKTUR:
            if (lagreNivaa4)
                SkrivStruktur();
            break;
        case ZERA_RASTER: SkrivRaster(); break;
        case ZERA_SYMBOL: SkrivSymbolMedRetning(); break;
        default: break;
        }
    }
    forrigeSerienummer = Elm.serial;
    forrigeType = Elm.type;
    return resultat < 0 ? -1 : 0;
}
#endif

int SettKoordinatsystem(int koordsys)
{
    int epsg = zeraEpsgAvKoordsys(koordsys);
    DgnModelRefP aktiv = mdlModelRef_getActive();
    if (epsg == 0 || aktiv == MDLHOST_NO_MODEL || mdlhost_dgnGetEpsg(aktiv) != 0)
        return 0;
    DPoint3d lav{}, hoy{};
    if (mdlSystem_computeDesignRange(&lav, &hoy, aktiv) == 0)
        return 0; // a design with elements keeps its CRS
    return mdlhost_dgnSetEpsg(aktiv, epsg);
}

} // extern "C"

int zeraEpsgAvKoordsys(int koordsys)
{
    if (koordsys >= 1 && koordsys <= 8)
        return 27390 + koordsys; // NGO 1948 axes I to VIII
    if (koordsys >= 21 && koordsys <= 26)
        return 25810 + koordsys; // EUREF89 UTM zones 31 to 36
    if (koordsys >= 31 && koordsys <= 36)
        return 23000 + koordsys; // ED50 UTM zones 31 to 36
    return 0;
}

int zeraKoordsysAvEpsg(int epsg)
{
    for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 21, 22, 23, 24, 25, 26, 31, 32, 33, 34, 35, 36})
        if (zeraEpsgAvKoordsys(k) == epsg)
            return k;
    return 0;
}

// Text size and font of the current element, as texts and symbols take them.
void zeraTekstParametre(TextSizeParam *storrelse, TextParam *param)
{
    zeraBrukerGrensesnittData &d = zeraData();
    if (ukjentTema) {
        storrelse->width = d.standardTekstBredde;
        storrelse->height = d.standardTekstHoyde;
        param->font = d.standardFont;
    } else {
        storrelse->width = Elm.dim[1] * 0.1;
        storrelse->height = Elm.dim[0] * 0.1;
        param->font = Elm.font;
        if (Elm.dim[0] == 0 || Elm.dim[1] == 0)
            storrelse->width = storrelse->height = 3.5;
    }
    param->justification = TEXT_JUST_LEFT_BOTTOM;
    param->aspectRatio = 1.0;
    param->sizeMode = 1;
    param->style[0] = param->style[1] = -1;
}

zeraBrukerGrensesnittData &zeraData()
{
    static zeraBrukerGrensesnittData tom{};
    return brukerDataP ? *brukerDataP : tom;
}

uint16_t zeraIdOrd1() { return static_cast<uint16_t>(Elm.serial % 65535); }
uint16_t zeraIdOrd2() { return static_cast<uint16_t>(Elm.serial / 65535); }

bool zeraSammeNavn(const char *a, const char *b) { return zvlib::sameNameLatin1(a, b); }

// The composites clear the writer's memory with the index.
void zeraNullstillSkriver()
{
    forrigeSerienummer = -1;
    forrigeType = -1;
    forsteOverlevering = true;
    hoyderI2dMeldt = false;
    stoppetAv = 0;
    nivaaBeskrivelser().clear();
    for (uint32_t i = 0; i < SPOR; ++i)
        radvalg()[i].rader = -1;
}

int zeraSkriverStoppetAv() { return stoppetAv; }
