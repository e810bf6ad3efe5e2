// The GIS export's head and fence: a stored HODE row parsed back into the
// current header, the two commands that show and fetch it, the export
// dialog's choice of head row and fence (hooks 25 to 28), and the fence
// shape shown while the export dialog is up.
//
// Sections: head lines - commands - option buttons - the export fence -
// hooks.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "brukerdata.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "ggeksport.h"
#include "gis/mdlgis.h"
#include "kartmotor.h"
#include "kommandoer.h"
#include "krokmelding.h"
#include "mdlhost.h"
#include "zeraggdb.h"
#include "zeraggdb_int.h"
#include "zvlibdialog.h"
#include "zvliberror.h"
#include "zvlibtext.h"

namespace {

constexpr int DIALOG_EKSPORT = 3;
constexpr int DIALOG_HODE = 14;
constexpr int MELDINGER = 5;
constexpr int MELDING_INGEN_KATEGORI = 104;
constexpr int BOKS_FEIL = 17;
// The fence shape's look while the export dialog is up.
constexpr uint32_t GJERDE_FARGE = 3, GJERDE_VEKT = 6;
constexpr int32_t GJERDE_STIL = 3;
constexpr int TEGN_NORMAL = 0, TEGN_VISK = 1, TEGN_UTHEV = 2;
// Entries 0 to 6 of the fence-view button follow the views' visibility.
constexpr int VISNINGER_I_VALG = 7;

// A button event of hook 27 or 28, consumed by the state change after it:
// only a choice the user made moves the fence.
int32_t knappTrykket = 0;

SheadStruct *hode() { return brukerDataP ? &brukerDataP->hode : nullptr; }

// ---- head lines -----------------------------------------------------------------------

using Ord = GGOrd;

// The values of a line, read in order as far as they match.
class Verdier {
  public:
    explicit Verdier(const char *linje) : ord_(linje) { ord_.neste(); }
    bool tall(double &ut)
    {
        std::string_view w = ord_.neste();
        if (!ok_ || w.empty() || w.size() > 64)
            return ok_ = false;
        std::string s(w);
        char *slutt = nullptr;
        errno = 0;
        double v = std::strtod(s.c_str(), &slutt);
        if (slutt == s.c_str() || *slutt != '\0' || errno == ERANGE)
            return ok_ = false;
        ut = v;
        return true;
    }
    bool kort(int16_t &ut)
    {
        std::string_view w = ord_.neste();
        if (!ok_ || w.empty() || w.size() > 32)
            return ok_ = false;
        std::string s(w);
        char *slutt = nullptr;
        errno = 0;
        long v = std::strtol(s.c_str(), &slutt, 10);
        if (slutt == s.c_str() || *slutt != '\0' || errno == ERANGE || v < INT16_MIN || v > INT16_MAX)
            return ok_ = false;
        ut = int16_t(v);
        return true;
    }
    template <size_t N> bool ord(char (&ut)[N])
    {
        std::string_view w = ord_.neste();
        if (!ok_ || w.empty())
            return ok_ = false;
        zvlib::copyText(ut, w);
        return true;
    }

  private:
    Ord ord_;
    bool ok_ = true;
};

bool starter(const char *linje, const char *nokkel, size_t lengde) { return std::strncmp(linje, nokkel, lengde) == 0; }

int tegnsettFor(const char *navn)
{
    for (const char *s : {"ANSI", "DECM8", "ISO8859-1", "ISO8859-10"})
        if (std::strcmp(navn, s) == 0)
            return 1;
    for (const char *s : {"DECN7", "ND7"})
        if (std::strcmp(navn, s) == 0)
            return 2;
    return std::strcmp(navn, "DOSN8") == 0 ? 3 : 0;
}

} // namespace

void KopierHodeTekst(const char *linje, char *felt, size_t size)
{
    if (linje == nullptr || felt == nullptr || size == 0)
        return;
    if (const char *q = std::strchr(linje, '"')) {
        std::string_view t(q + 1);
        if (!t.empty() && t.back() == '"')
            t.remove_suffix(1);
        zvlib::copyText(felt, size, t);
        return;
    }
    Ord ord(linje);
    ord.neste();
    zvlib::copyText(felt, size, ord.neste());
}

extern "C" int LesHodeFraDatabase(const char *linje)
{
    SheadStruct *h = hode();
    if (h == nullptr || linje == nullptr)
        return 0;
    Verdier v(linje);
    if (starter(linje, "EIER", 4)) {
        KopierHodeTekst(linje, h->eier, sizeof h->eier);
    } else if (starter(linje, "ENHET-D", 7)) {
        // The depth unit has no place in the header.
    } else if (starter(linje, "ENHET-H", 7)) {
        v.tall(h->enhetH);
    } else if (starter(linje, "ENHET", 5)) {
        v.tall(h->enhet);
    } else if (starter(linje, "FKB-DATA", 8)) {
        for (int i = 0; i < SHEAD_FKB_COUNT && v.ord(h->fkbdata[i]); i++) {
        }
    } else if (starter(linje, "GEOKOORD", 8)) {
        v.kort(h->geokoord);
    } else if (starter(linje, "GEOSYS", 6)) {
        (void)(v.kort(h->geosysDatum) && v.kort(h->geosysProjection) && v.kort(h->geosysZone));
    } else if (starter(linje, "KOORDSYS", 8)) {
        v.kort(h->koordsys);
    } else if (starter(linje, "TRANSSYS", 8)) {
        if (v.kort(h->transsysCode))
            for (int i = 0; i < SHEAD_TRANSPAR_COUNT && v.tall(h->transsysParams[i]); i++) {
            }
    } else if (starter(linje, "ORIGO-N", 7)) {
        (void)(v.tall(h->origoN) && v.tall(h->origoE));
    } else if (starter(linje, "MIN-N", 5)) {
        (void)(v.tall(h->minN) && v.tall(h->minE));
    } else if (starter(linje, "MAX-N", 5)) {
        (void)(v.tall(h->maxN) && v.tall(h->maxE));
    } else if (starter(linje, "KARTID", 6)) {
        KopierHodeTekst(linje, h->kartid, sizeof h->kartid);
    } else if (starter(linje, "PRODUSENT", 9)) {
        KopierHodeTekst(linje, h->produsent, sizeof h->produsent);
    } else if (starter(linje, "VERT-DATUM", 10)) {
        v.ord(h->vertDatum[0]);
    } else if (starter(linje, "ZERA-NIV", 8)) {
        v.kort(h->zeraNivaa);
    } else if (starter(linje, "ZERA-VERSJON", 12)) {
        v.tall(h->zeraVersjon);
    } else if (starter(linje, "TEGNSETT", 8)) {
        if (v.ord(h->tegnsett))
            h->charset = int16_t(tegnsettFor(h->tegnsett));
    }
    return 0;
}

// ---- commands -------------------------------------------------------------------------------

namespace {

long valgtHodeId()
{
    const ZeraGGBrukerGrensesnittData *g = zeraGGBrukerGrensesnittData;
    if (g == nullptr)
        return 0;
    return g->hodeValg == 0 ? g->valgtHodeId : g->valgtFilHodeId;
}

// The head last taken from a stored row: the export command writes it in
// place of the standard head while no header file is chosen.
SheadStruct lagretHode{};
bool harLagretHode = false;

void synkEksportDialog()
{
    MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, DIALOG_EKSPORT, nullptr);
    if (db != nullptr)
        mdlDialog_itemsSynch(db);
}

} // namespace

int VisZeraHodePost(char *)
{
    char keyin[128];
    std::snprintf(keyin, sizeof keyin, "vsql execute select * from %s where mslink = %d", "HODE", int(valgtHodeId()));
    mdlInput_sendKeyin(keyin, 0, 0, nullptr);
    return 0;
}

int HentZeraHodeFraDatabase(char *)
{
    int svar = 0;
    if (brukerDataP == nullptr || mdlDialog_openModal(&svar, nullptr, DIALOG_HODE) != 0 || svar != ACTIONBUTTON_OK)
        return 0;
    // A row that cannot be read leaves the header and its file as they were.
    if (SkrivDbEgenskaper("HODE", valgtHodeId(), 1) != 0)
        return 0;
    VisHodeOmraade(&brukerDataP->hode);
    brukerDataP->hodeFil[0] = '\0';
    lagretHode = brukerDataP->hode;
    harLagretHode = true;
    synkEksportDialog();
    return 0;
}

const SheadStruct *HodeFraDatabase(void) { return harLagretHode ? &lagretHode : nullptr; }

// ---- option buttons ---------------------------------------------------------------------

namespace {

// The name and extension of a path in either separator.
std::string filnavnOgType(const char *sti)
{
    std::string_view s(sti);
    size_t p = s.find_last_of("\\/:");
    return std::string(p == std::string_view::npos ? s : s.substr(p + 1));
}

bool somHeltall(const DbVerdi *v, int type, int64_t &ut)
{
    if (v == nullptr)
        return false;
    char tekst[DB_VERDI_TEKST];
    VerdiTilTekst(tekst, v, type);
    return GGHeltall(tekst, ut);
}

} // namespace

void FyllHodeIdValg(DialogItem *knapp)
{
    if (knapp == nullptr)
        return;
    mdlDialog_optionButtonDeleteAll(knapp);
    DbTabell *t = FinnBufretTabell("hode");
    int k = 0;
    if (t == nullptr || t->celler == nullptr || !FinnKolonneIndeks(&k, t, "mslink"))
        return;
    bool forste = true;
    for (int r = 0; r < t->antallRader; r++) {
        int64_t mslink = 0;
        // A row without an mslink cannot be chosen.
        if (t->celler[k] == nullptr || !somHeltall(t->celler[k][r], t->kolonner[k].type, mslink) || mslink <= 0 ||
            mslink > INT32_MAX)
            continue;
        char etikett[24];
        std::snprintf(etikett, sizeof etikett, "%d", int(mslink));
        mdlDialog_optionButtonInsertItem(knapp, etikett, 0, long(mslink), 0, -1);
        if (forste && zeraGGBrukerGrensesnittData)
            zeraGGBrukerGrensesnittData->valgtHodeId = int32_t(mslink);
        forste = false;
    }
}

void FyllZeraFilValg(DialogItem *knapp)
{
    if (knapp == nullptr)
        return;
    mdlDialog_optionButtonDeleteAll(knapp);
    if (zeraGGData == nullptr || zeraGGData->zeraImportRader == nullptr)
        return;
    for (int i = 0; i < zeraGGData->antallZeraImportRader; i++) {
        const ZeraImportRad &r = zeraGGData->zeraImportRader[i];
        mdlDialog_optionButtonInsertItem(knapp, filnavnOgType(r.filnavn).c_str(), 0, r.hodeid, 0, -1);
        if (i == 0 && zeraGGBrukerGrensesnittData)
            zeraGGBrukerGrensesnittData->valgtFilHodeId = r.hodeid;
    }
}

void VisHodeEllerFilValg(MSDialog *db)
{
    if (db == nullptr || zeraGGBrukerGrensesnittData == nullptr)
        return;
    const bool etterId = zeraGGBrukerGrensesnittData->hodeValg == 0;
    zvlibDialog_itemShowByTypeAndId(db, RTYPE_OptionButton, etterId ? KNAPP_HODE_FIL : KNAPP_HODE_ID, 0);
    zvlibDialog_itemShowByTypeAndId(db, RTYPE_OptionButton, etterId ? KNAPP_HODE_ID : KNAPP_HODE_FIL, 1);
}

// ---- the export fence ---------------------------------------------------------------------

namespace {

void tegn(MSElement *el, int modus)
{
    if (el == nullptr || mdlElement_getType(el) == 0)
        return;
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_new(&d, nullptr, el) != 0 || d == nullptr)
        return;
    mdlElmdscr_display(d, mdlModelRef_getActive(), modus);
    mdlElmdscr_freeAll(&d);
}

// The fence as the shape that shows it; false without a fence.
bool lagGjerdeElement()
{
    if (zeraGGData == nullptr)
        return false;
    MSElement &g = zeraGGData->gjerdeElement;
    if (mdlFence_toShape(&g) != 0) {
        std::memset(&g, 0, sizeof g);
        return false;
    }
    // The host keeps no active level: the shape stays on the fence's.
    mdlElement_setSymbology(&g, &GJERDE_FARGE, &GJERDE_VEKT, &GJERDE_STIL);
    return true;
}

void viskGjerdeElement()
{
    if (zeraGGData != nullptr)
        tegn(&zeraGGData->gjerdeElement, TEGN_VISK);
}

// The extent stored in the HODE row of mslink: (min_o, min_n) to
// (max_o, max_n).  False without the table, its columns, the row or one
// of its four values (a file without MAX-NØ stores none).
bool omraadeForHode(long mslink, double &minO, double &minN, double &maksO, double &maksN)
{
    DbTabell *t = FinnBufretTabell("hode");
    int m = 0, k[4] = {};
    static const char *const kolonner[4] = {"min_o", "min_n", "max_o", "max_n"};
    if (t == nullptr || t->celler == nullptr || !FinnKolonneIndeks(&m, t, "mslink"))
        return false;
    for (int i = 0; i < 4; i++)
        if (!FinnKolonneIndeks(&k[i], t, kolonner[i]))
            return false;
    for (int r = 0; r < t->antallRader; r++) {
        int64_t id = 0;
        if (t->celler[m] == nullptr || !somHeltall(t->celler[m][r], t->kolonner[m].type, id) || id != mslink)
            continue;
        double verdi[4] = {};
        for (int i = 0; i < 4; i++) {
            const DbVerdi *v = t->celler[k[i]] ? t->celler[k[i]][r] : nullptr;
            if (v == nullptr)
                return false;
            char tekst[DB_VERDI_TEKST] = "";
            VerdiTilTekst(tekst, v, t->kolonner[k[i]].type);
            // As atof reads it: what is no number is 0.
            verdi[i] = std::strtod(tekst, nullptr);
        }
        minO = verdi[0];
        minN = verdi[1];
        maksO = verdi[2];
        maksN = verdi[3];
        return true;
    }
    return false;
}

} // namespace

void VisEksportGjerde(void)
{
    if (lagGjerdeElement())
        tegn(&zeraGGData->gjerdeElement, TEGN_NORMAL);
}

void OppfriskEksportGjerde(void)
{
    viskGjerdeElement();
    if (lagGjerdeElement())
        tegn(&zeraGGData->gjerdeElement, TEGN_UTHEV);
}

void GjerdeFraZeraFil(void)
{
    if (zeraGGBrukerGrensesnittData == nullptr)
        return;
    double minO = 0, minN = 0, maksO = 0, maksN = 0;
    // No stored extent (no row yet for a file imported in this session):
    // the fence stays where it is rather than collapsing at the origin.
    if (!omraadeForHode(zeraGGBrukerGrensesnittData->valgtFilHodeId, minO, minN, maksO, maksN))
        return;
    DPoint3d p[5] = {{minO, minN, 0}, {maksO, minN, 0}, {maksO, maksN, 0}, {minO, maksN, 0}, {minO, minN, 0}};
    MSElement form{};
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    int rc = mdlShape_create(&form, nullptr, p, 5, 0);
    mdlCurrTrans_end();
    if (rc != 0)
        return;
    viskGjerdeElement();
    // A refused shape (no area) keeps the fence that was.
    if (mdlFence_fromShape(&form, 0) == 0)
        zeraGGBrukerGrensesnittData->gjerdeVisning = 0;
    VisEksportGjerde();
}

void GjerdeFraVisning(void)
{
    if (zeraGGBrukerGrensesnittData == nullptr)
        return;
    viskGjerdeElement();
    // A closed view keeps the fence that was.
    mdlFence_fromView(zeraGGBrukerGrensesnittData->gjerdeVisning);
    VisEksportGjerde();
}

int KlargjorGGEksport(void)
{
    GeoProject *p = geoProject_getActive();
    if (p == nullptr || geoProject_getCategoryCount(p) <= 0) {
        zvlibError_rscMsgBoxPrintf(BOKS_FEIL, MELDINGER, MELDING_INGEN_KATEGORI);
        return DB_FEIL;
    }
    mdlMapFeature_clearCurrent();
    int visning = 0;
    if (mdlFence_isDefined())
        visning = mdlFence_getViewIndex();
    else
        mdlFence_fromView(0);
    if (zeraGGBrukerGrensesnittData != nullptr)
        zeraGGBrukerGrensesnittData->gjerdeVisning = visning;
    VisEksportGjerde();
    return 0;
}

// ---- hooks ---------------------------------------------------------------------------------

namespace {

using krokmelding::knappSlipp;

void KrokHodeEllerFil(DialogItemMessage *m)
{
    m->msgUnderstood = 1;
    switch (m->messageType) {
    case DITEM_MESSAGE_STATECHANGED:
    case DITEM_MESSAGE_SYNCHRONIZE: VisHodeEllerFilValg(m->db); break;
    default: m->msgUnderstood = 0;
    }
}

void KrokHodeIdValg(DialogItemMessage *m)
{
    m->msgUnderstood = 1;
    if (m->messageType == DITEM_MESSAGE_CREATE)
        FyllHodeIdValg(m->dialogItemP);
    else
        m->msgUnderstood = 0;
}

void KrokZeraFilGjerde(DialogItemMessage *m)
{
    m->msgUnderstood = 1;
    switch (m->messageType) {
    case DITEM_MESSAGE_CREATE: FyllZeraFilValg(m->dialogItemP); break;
    case DITEM_MESSAGE_BUTTON:
        if (knappSlipp(m) && m->dialogId == DIALOG_EKSPORT)
            knappTrykket = 1;
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (knappTrykket)
            GjerdeFraZeraFil();
        knappTrykket = 0;
        break;
    default: m->msgUnderstood = 0;
    }
}

void KrokVisningGjerde(DialogItemMessage *m)
{
    m->msgUnderstood = 1;
    switch (m->messageType) {
    case DITEM_MESSAGE_BUTTON:
        if (knappSlipp(m))
            knappTrykket = 1;
        break;
    case DITEM_MESSAGE_SETSTATE:
        for (int v = 0; v < VISNINGER_I_VALG && m->dialogItemP; v++)
            mdlDialog_optionButtonSetEnabled(m->dialogItemP, v, mdlView_isVisible(v) ? 1 : 0);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (knappTrykket)
            GjerdeFraVisning();
        knappTrykket = 0;
        break;
    default: m->msgUnderstood = 0;
    }
}

template <typename F> MdlFunctionP krok(F f) { return reinterpret_cast<MdlFunctionP>(f); }

} // namespace

int GGEksportKroker(DialogHookInfo *kroker, int plass)
{
    const DialogHookInfo egne[] = {
        {KROK_GG_HODE_ELLER_FIL, krok(KrokHodeEllerFil)},
        {KROK_GG_HODE_ID_VALG, krok(KrokHodeIdValg)},
        {KROK_GG_ZERAFIL_GJERDE, krok(KrokZeraFilGjerde)},
        {KROK_GG_VISNING_GJERDE, krok(KrokVisningGjerde)},
    };
    int n = int(sizeof egne / sizeof egne[0]);
    for (int i = 0; kroker != nullptr && i < n && i < plass; i++)
        kroker[i] = egne[i];
    return n < plass ? n : plass;
}
