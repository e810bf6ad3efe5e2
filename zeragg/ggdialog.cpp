// The import dialog of the GIS build: the category list with its check
// marks, the option button of target maps and the map-name command, the
// hooks that keep them, and the list of height themes by feature name.
//
// Sections: helpers - category list - target map - other hooks - the
// hooks of this build.
#include "ggdialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "brukerdata.h"
#include "ggimport.h"
#include "gis/mdlgis.h"
#include "kommandoer.h"
#include "kroker.h"
#include "krokmelding.h"
#include "mdlhost.h"
#include "zeraggdb_int.h"
#include "zvlibtext.h"
#include "zvlibutil.h"

namespace {

// ---- helpers --------------------------------------------------------------------------

constexpr int TEKST_LISTE = 111;
constexpr int TEKST_KATEGORIER = 34;
constexpr int TEKST_PROSJEKT = 35;
constexpr int DIALOG_EKSPORT = 3;
constexpr int DIALOG_IMPORT = 6;
constexpr int DIALOG_KARTFIL = 13;
constexpr int KNAPP_KART = 6;
constexpr int KATEGORI_RADER_EKSPORT = 9;
constexpr int MELLOMROM = 32;
constexpr int ETIKETT_LEN = MDLHOST_MAXFILELENGTH + 4;

// The category list of the last dialog; the import reads it after the
// dialog has closed.
StringList *kategoriListe = nullptr;

using krokmelding::forstaatt;
using krokmelding::knappSlipp;

// The set-up message of an item (its enabled state is decided there), and
// the host's 69 where the rule is named by that number.
bool oppsett(const DialogItemMessage *m)
{
    return m->messageType == DITEM_MESSAGE_INIT || m->messageType == DITEM_MESSAGE_SETSTATE;
}

std::string ressurstekst(int entry)
{
    char tekst[ETIKETT_LEN] = "";
    mdlOutput_rscsPrintf(tekst, sizeof tekst, nullptr, TEKST_LISTE, entry);
    return tekst;
}

int antallKategorier()
{
    GeoProject *p = geoProject_getActive();
    int n = p ? geoProject_getCategoryCount(p) : 0;
    return n > 0 ? n : 0;
}

long *infoFelt(StringList *liste, long rad)
{
    long *info = nullptr;
    if (liste == nullptr || mdlStringList_infoFieldCount(liste) < KATEGORI_INFOFELT ||
        mdlStringList_getMember(nullptr, &info, liste, rad) != 0)
        return nullptr;
    return info;
}

// "<base name>.*" of a path; cut to the map-name limit when asked.  False
// when the path has no name.
bool kartEtikett(char (&etikett)[ETIKETT_LEN], const char *sti, bool kutt)
{
    char navn[MDLHOST_MAXFILELENGTH] = "";
    mdlFile_parseName(sti, nullptr, nullptr, navn, nullptr);
    if (navn[0] == '\0')
        return false;
    if (kutt)
        KuttKartnavn(navn);
    std::snprintf(etikett, sizeof etikett, "%s.*", navn);
    return true;
}

int antallNavn(DialogItem *knapp)
{
    int n = mdlDialog_optionButtonGetCount(knapp) - KART_FASTE_VALG;
    return n > 0 ? n : 0;
}

// The target map follows the button's entry at indeks when it is one of
// the names; the button's own entries (the active model among them) leave
// the chosen name as it is.
void kartnavnFraValg(DialogItem *knapp, int indeks)
{
    if (zeraGGData == nullptr || indeks < 0 || indeks >= antallNavn(knapp))
        return;
    char etikett[ETIKETT_LEN] = "";
    if (mdlDialog_optionButtonGetEntry(etikett, sizeof etikett, nullptr, nullptr, knapp, indeks) != 0)
        return;
    char navn[MDLHOST_MAXFILELENGTH] = "";
    mdlFile_parseName(etikett, nullptr, nullptr, navn, nullptr);
    zvlib::copyText(zeraGGData->valgtKartnavn, navn);
}

// The choice of the button at knappIndeks taken: the name, and map-name
// mode 1 when the map is not the one of the current ZERA file (the mode's
// item two places after the button shows it).
void kartValgt(MSDialog *db, int knappIndeks, DialogItem *knapp)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    if (d == nullptr)
        return;
    kartnavnFraValg(knapp, d->importMaal);
    if (d->importMaal == d->filIndeks || zeraGGBrukerGrensesnittData == nullptr)
        return;
    zeraGGBrukerGrensesnittData->kartnavnModus = 1;
    if (knappIndeks + 2 < mdlDialog_itemCount(db))
        mdlDialog_itemSynch(db, knappIndeks + 2);
}

// ---- category list --------------------------------------------------------------------

void lagKategoriListe(DialogItemMessage *m)
{
    mdlDialog_listBoxSetColumnHeading(m->dialogItemP, 0, ressurstekst(TEKST_KATEGORIER).c_str());
    // The list box lets go of the old list before it is destroyed.
    mdlDialog_listBoxSetStrListP(m->dialogItemP, nullptr, 1);
    FrigiKategoriListe();
    kategoriListe = mdlStringList_create(0, KATEGORI_INFOFELT);
    if (kategoriListe == nullptr)
        return;
    GeoProject *p = geoProject_getActive();
    int n = antallKategorier();
    int hoyde = mdlDialog_fontGetCurHeight(m->db);
    for (int i = 0; i < n; i++) {
        long rad = 0;
        if (mdlStringList_insertMember(&rad, kategoriListe, -1, 1) != 0)
            break;
        mdlStringList_setMember(kategoriListe, rad, GGSmal(geoCategory_getName(geoProject_getCategory(p, i))).c_str(),
                                nullptr);
        long *info = infoFelt(kategoriListe, rad);
        if (info == nullptr)
            continue;
        info[KATEGORI_VALG_FELT] = zeraGGData && zeraGGData->kategoriValgt ? zeraGGData->kategoriValgt[i] != 0 : 1;
        info[KATEGORI_INDEKS_FELT] = i;
        SettTagInfo(kategoriListe, rad, hoyde);
    }
    mdlStringList_sortByColumn(kategoriListe, 1, 0, nullptr);
    mdlDialog_listBoxSetStrListP(m->dialogItemP, kategoriListe, 1);
    if (m->dialogId == DIALOG_EKSPORT) {
        BSIRect rect{};
        if (mdlDialog_itemGetExtent(&rect, m->db, m->itemIndex) == 0) {
            rect.corner.y = rect.origin.y + KATEGORI_RADER_EKSPORT * hoyde;
            mdlDialog_itemSetExtent(m->db, m->itemIndex, &rect, 0);
        }
    }
}

void KategoriListeHook(DialogItemMessage *m)
{
    if (m->messageType == DITEM_MESSAGE_CREATE) {
        forstaatt(m);
        lagKategoriListe(m);
        return;
    }
    bool flipp = knappSlipp(m) || (m->messageType == DITEM_MESSAGE_KEYSTROKE && m->u.keystroke.keystroke == MELLOMROM);
    if (!flipp)
        return;
    forstaatt(m);
    StringList *liste = mdlDialog_listBoxGetStrListP(m->dialogItemP);
    int funnet = 0, rad = -1, kol = 0;
    mdlDialog_listBoxGetNextSelection(&funnet, &rad, &kol, m->dialogItemP);
    long *info = funnet ? infoFelt(liste, rad) : nullptr;
    if (info == nullptr)
        return;
    info[KATEGORI_VALG_FELT] = info[KATEGORI_VALG_FELT] ? 0 : 1;
    SettTagInfo(liste, rad, mdlDialog_fontGetCurHeight(m->db));
    mdlDialog_listBoxDrawContents(m->dialogItemP, -1, -1);
}

// ---- target map -----------------------------------------------------------------------

void KrokImportMaalGG(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    if (d == nullptr)
        return;
    if (m->messageType == DITEM_MESSAGE_CREATE) {
        forstaatt(m);
        if (d->importMaal > 0)
            d->importMaal = 0;
        FyllKartValg(m->dialogItemP);
        SettKartEtikett(m);
    } else if (m->messageType == DITEM_MESSAGE_STATECHANGED) {
        forstaatt(m);
        // The button's entry for a map file not listed: the name comes
        // from dialog 13.
        if (d->importMaal == KART_VALG_FRA_FIL)
            VelgGGKartForImport(nullptr);
        else
            VelgKartFraValg(m);
    }
}

void KrokKartIndeks(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    if (d == nullptr)
        return;
    if (oppsett(m)) {
        forstaatt(m);
        mdlDialog_itemSetEnabledState(m->db, m->itemIndex, mdlStringList_size(zeraFilListe) > 1, 1);
    } else if (m->messageType == DITEM_MESSAGE_STATECHANGED) {
        forstaatt(m);
        SettKartIndeks(d->filIndeks);
        if (m->itemIndex >= 2)
            mdlDialog_itemSynch(m->db, m->itemIndex - 2);
    }
}

// ---- other hooks ----------------------------------------------------------------------

void KrokKategoriValg(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    // Its own synchronise comes back through here.
    static bool iGang = false;
    if (d == nullptr || m->messageType != DITEM_MESSAGE_SYNCHRONIZE || iGang)
        return;
    forstaatt(m);
    d->kunLinjetema = 0;
    if (d->geoGraphicsBygg) {
        int neste = m->itemIndex + 1 < mdlDialog_itemCount(m->db) ? m->itemIndex + 1 : -1;
        mdlDialog_itemShow(m->db, m->itemIndex);
        if (neste >= 0)
            mdlDialog_itemShow(m->db, neste);
        if (antallKategorier() > 0) {
            d->kunLinjetema = 1;
            mdlDialog_itemSetEnabledState(m->db, m->itemIndex, 1, 1);
            if (neste >= 0)
                mdlDialog_itemSetEnabledState(m->db, neste, 1, 1);
        }
    }
    iGang = true;
    mdlDialog_itemSynch(m->db, m->itemIndex);
    iGang = false;
}

void ObjTypeItemHook(DialogItemMessage *m)
{
    if (!oppsett(m))
        return;
    forstaatt(m);
    bool har = zeraGGData != nullptr && zeraGGData->antallObjTypeRader > 0;
    mdlDialog_itemSetEnabledState(m->db, m->itemIndex, har ? 1 : 0, 1);
}

template <typename F> MdlFunctionP krok(F f) { return reinterpret_cast<MdlFunctionP>(f); }

} // namespace

// ---- the category flags ---------------------------------------------------------------

int OppdaterKategoriTabell(void)
{
    int n = antallKategorier();
    if (zeraGGData == nullptr || (n > 0 && zeraGGData->kategoriValgt == nullptr))
        return 0;
    // A list made for another project (or none at all) covers fewer rows:
    // the categories without a row keep their flag.
    long rader = kategoriListe ? mdlStringList_size(kategoriListe) : 0;
    for (long r = 0; r < rader && r < n; r++) {
        const long *info = infoFelt(kategoriListe, r);
        if (info && info[KATEGORI_INDEKS_FELT] >= 0 && info[KATEGORI_INDEKS_FELT] < n)
            zeraGGData->kategoriValgt[info[KATEGORI_INDEKS_FELT]] = info[KATEGORI_VALG_FELT] ? 1 : 0;
    }
    for (int i = 0; i < n; i++)
        if (zeraGGData->kategoriValgt[i] == 0)
            return 0;
    return 1;
}

void FrigiKategoriListe(void)
{
    if (kategoriListe != nullptr)
        mdlStringList_destroy(kategoriListe);
    kategoriListe = nullptr;
}

// ---- target map -------------------------------------------------------------------------

int FinnEllerSettInnKartValg(DialogItem *knapp, const char *etikett, int antall)
{
    int n = mdlDialog_optionButtonGetCount(knapp);
    if (n < 0 || etikett == nullptr)
        return -1;
    int grense = antall < 0 ? 0 : (antall > n ? n : antall);
    char tekst[ETIKETT_LEN];
    for (int i = 0; i < grense; i++)
        if (mdlDialog_optionButtonGetEntry(tekst, sizeof tekst, nullptr, nullptr, knapp, i) == 0 &&
            std::strcmp(tekst, etikett) == 0)
            return i;
    mdlDialog_optionButtonInsertItem(knapp, etikett, 0, grense, 0, grense);
    return -1;
}

int FyllKartValg(DialogItem *knapp)
{
    int antall = 0;
    char etikett[ETIKETT_LEN];
    for (long i = 0; i < mdlStringList_size(zeraFilListe); i++) {
        const char *fil = nullptr;
        if (mdlStringList_getMember(&fil, nullptr, zeraFilListe, i) == 0 && fil && kartEtikett(etikett, fil, true) &&
            FinnEllerSettInnKartValg(knapp, etikett, antall) < 0)
            antall++;
    }
    GeoProject *p = geoProject_getActive();
    for (int i = 0; p && i < geoProject_getMapCount(p); i++) {
        std::string kart = GGSmal(geoMap_getName(geoProject_getMap(p, i)));
        if (kartEtikett(etikett, kart.c_str(), false) && FinnEllerSettInnKartValg(knapp, etikett, antall) < 0)
            antall++;
    }
    mdlDialog_optionButtonSetExtent(knapp, 0);
    return antall;
}

void VelgKartFraValg(DialogItemMessage *m)
{
    kartValgt(m->db, m->itemIndex, m->dialogItemP);
}

void SettKartEtikett(DialogItemMessage *m)
{
    if (m->itemIndex < 2)
        return;
    char etikett[ETIKETT_LEN];
    std::snprintf(etikett, sizeof etikett, "%s %s", ressurstekst(TEKST_PROSJEKT).c_str(),
                  zeraGGBrukerGrensesnittData ? zeraGGBrukerGrensesnittData->prosjektTekst : "");
    mdlDialog_itemSetLabel(m->db, m->itemIndex - 2, etikett);
}

void SettKartIndeks(int indeks)
{
    if (brukerDataP && zeraGGBrukerGrensesnittData && zeraGGBrukerGrensesnittData->kartnavnModus == 0)
        brukerDataP->importMaal = indeks;
}

int VelgGGKartForImport(char *)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, DIALOG_IMPORT, nullptr);
    DialogItem *knapp = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, KNAPP_KART, 0) : nullptr;
    if (d == nullptr || knapp == nullptr)
        return 0;
    int knappIndeks = mdlDialog_itemGetIndex(knapp);
    d->importMaal = 0;
    int svar = 0;
    char etikett[ETIKETT_LEN];
    if (mdlDialog_openModal(&svar, nullptr, DIALOG_KARTFIL) == 0 && svar == ACTIONBUTTON_OK &&
        zeraGGBrukerGrensesnittData && zeraGGBrukerGrensesnittData->valgtFil[0] != '\0' &&
        kartEtikett(etikett, zeraGGBrukerGrensesnittData->valgtFil, true)) {
        int n = mdlDialog_optionButtonGetCount(knapp);
        int navn = n - KART_FASTE_VALG > 0 ? n - KART_FASTE_VALG : 0;
        d->importMaal = FinnEllerSettInnKartValg(knapp, etikett, navn);
        if (d->importMaal < 0) {
            d->importMaal = navn;
            mdlDialog_optionButtonSetExtent(knapp, 0);
        }
    }
    // The dialog may have closed while dialog 13 was open.
    if (!mdlhost_dialogIsOpen(db))
        return 0;
    mdlDialog_itemSynch(db, knappIndeks);
    // What the button shows now is where the objects go.
    kartValgt(db, knappIndeks, knapp);
    return 0;
}

// ---- height themes --------------------------------------------------------------------

void FyllHoydeTemaListe(StringList *liste)
{
    if (liste == nullptr || zeraGGData == nullptr || zeraGGData->hoydeAvrundingTemaer == nullptr)
        return;
    GeoProject *p = geoProject_getActive();
    for (int i = 0; i < zeraGGData->antallHoydeTemaer; i++) {
        const char *kode = zeraGGData->hoydeAvrundingTemaer[i];
        if (kode == nullptr || kode[0] == '\0')
            continue;
        std::string tekst = kode;
        int indeks = -1;
        if (p && mdlMapFeature_indexFromCode(zvlibUtil_convertToUnicodeText(kode), &indeks) == 0)
            if (GeoFeature *f = geoProject_getFeature(p, indeks))
                tekst = GGSmal(geoFeature_getName(f));
        long rad = 0;
        if (mdlStringList_insertMember(&rad, liste, -1, 1) != 0)
            return;
        mdlStringList_setMember(liste, rad, tekst.c_str(), nullptr);
    }
}

// ---- the hooks of this build -------------------------------------------------------------

int GGKroker(DialogHookInfo *kroker, int plass)
{
    const DialogHookInfo egne[] = {
        {KROK_GG_KATEGORI_LISTE, krok(KategoriListeHook)}, {KROK_GG_IMPORT_MAAL, krok(KrokImportMaalGG)},
        {KROK_GG_KART_INDEKS, krok(KrokKartIndeks)},       {KROK_GG_KATEGORI_VALG, krok(KrokKategoriValg)},
        {KROK_GG_OBJTYPE, krok(ObjTypeItemHook)},
    };
    int n = static_cast<int>(sizeof egne / sizeof egne[0]);
    for (int i = 0; i < n && i < plass; i++)
        kroker[i] = egne[i];
    return n < plass ? n : plass;
}
