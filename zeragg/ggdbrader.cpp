// The database rows of one imported element: its attribute lines to the
// columns of its feature's table (through ZERA_GG, or the name itself),
// display values to keys through the join catalogue, the map id, height
// and end nodes, and the file's HODE row and the object's GENATTR row;
// lines no column takes are kept together through andre_egenskaperid.
//
// Sections: unit of work - lines and columns - keys - made lines - the row.
#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "brukerdata.h"
#include "ggimport.h"
#include "gis/mdlgis.h"
#include "kartmotor.h"
#include "mdlhost.h"
#include "zeraggdb_int.h"
#include "zvlibtext.h"

namespace {

constexpr int MAKS_LINJE = 255;
constexpr int MAKS_NAVN = 30;
constexpr int MAKS_VERDIER = 10;
constexpr int MAKS_ANDRE = 254;

// ---- unit of work -----------------------------------------------------------------------

bool egenTransaksjon = false;

// The elements written while their rows may still be queued: where they
// are, so that a link to a row the database refused later can be taken
// off again.
struct SkrevetElement {
    uint32_t pos;
    int32_t kartFil; // entry of kartFiler, -1 for the active model
};
std::vector<SkrevetElement> skrevneElementer;

void StartArbeid()
{
    // A caller's transaction already open takes the rows as they come.
    if (!egenTransaksjon && mdlhost_dbIsOpen() && mdlhost_dbBegin() == 0) {
        egenTransaksjon = true;
        // The rows of the import's own unit of work go many at a time.
        SettUtsatteInnsettinger(1);
    }
}

} // namespace

void GGRaderBegynn(void) { StartArbeid(); }

void GGElementSkrevet(uint32_t pos, int kartFil)
{
    if (mdlhost_dbQueues())
        skrevneElementer.push_back({pos, kartFil});
}

int GGFjernLenkerTilFeiledeRader(void)
{
    std::vector<SkrevetElement> elementer;
    elementer.swap(skrevneElementer);
    auto feilede = TaFeiledeInnsettinger();
    if (feilede.empty() || !zeraGGData)
        return 0;
    std::vector<std::pair<int, long>> lenker;
    int type = geoProject_getFeatureLinkageType(geoProject_getActive());
    for (auto &[tabell, mslink] : feilede) {
        DatabaseLink l{};
        if (mdlDB_buildLink(&l, type, nullptr, tabell.c_str(), mslink) == 0)
            lenker.emplace_back(l.entityNumber, mslink);
    }
    static uint16_t ord[MAX_ELEMENT_WORDS];
    int fjernet = 0;
    for (const SkrevetElement &e : elementer) {
        bool aktiv = e.kartFil < 0;
        DgnModelRefP modell = aktiv ? mdlModelRef_getActive()
                              : e.kartFil < zeraGGData->antallKartFiler ? zeraGGData->kartFiler[e.kartFil].arbeidsfil
                                                                         : 0;
        MSElementDescr *d = nullptr;
        bool lest = modell && (aktiv ? mdlElmdscr_read(&d, e.pos, modell, 0, nullptr) != 0
                                     : mdlWorkDgn_read(&d, e.pos, modell) != 0);
        int n = 0;
        if (!lest || !d || mdlElmdscr_extractAttributes(&n, ord, MAX_ELEMENT_WORDS, d) != 0) {
            mdlElmdscr_freeAll(&d);
            continue;
        }
        bool endret = false;
        for (auto &[entitet, mslink] : lenker)
            endret = mdlMap_removeLink(ord, &n, entitet, mslink) == 0 || endret;
        if (endret && mdlElmdscr_stripAttributes(d) == 0 && (n == 0 || mdlElmdscr_appendAttributes(d, n, ord) == 0) &&
            (aktiv ? mdlElmdscr_rewrite(d, nullptr, e.pos) : mdlWorkDgn_write(d, e.pos, modell)) != 0)
            ++fjernet;
        mdlElmdscr_freeAll(&d);
    }
    if (fjernet > 0)
        toolSubsystem_printf("%d element(er) mistet lenken til en rad som ikke ble lagret.\n", fjernet);
    return fjernet;
}

int GGRaderFullfor(void)
{
    int resultat = 0;
    if (egenTransaksjon) {
        egenTransaksjon = false;
        SettUtsatteInnsettinger(0);
        if (mdlhost_dbCommit() != 0) {
            char feil[512];
            mdlDB_getErrorText(feil, sizeof feil);
            toolSubsystem_printf("Radene siden forrige lagring gikk tapt: %s\n", feil);
            resultat = DB_FEIL;
        }
    }
    GGKatalogFullfor(resultat == 0);
    DbFeilOppsummer();
    return resultat;
}

void GGRaderForkast(void)
{
    if (egenTransaksjon) {
        egenTransaksjon = false;
        SettUtsatteInnsettinger(0);
        mdlhost_dbRollback();
    }
    GGKatalogFullfor(0);
    DbFeilOppsummer();
}

// ---- lines and columns ------------------------------------------------------------------

int SammenlignZeraNavnPosisjon(const void *a, const void *b)
{
    auto *x = static_cast<const ZeraGGRad *>(a);
    auto *y = static_cast<const ZeraGGRad *>(b);
    int c = std::strcmp(x->zeraNavn, y->zeraNavn);
    if (c != 0)
        return c < 0 ? -1 : 1;
    return x->posisjon < y->posisjon ? -1 : x->posisjon > y->posisjon ? 1 : 0;
}

namespace {

// The table a "table.column" row names, and whether it is tabell's.
bool RadForTabell(const ZeraGGRad &r, const char *tabell, bool &harTabell)
{
    const char *punkt = std::strchr(r.kolonne, '.');
    harTabell = punkt != nullptr;
    if (!punkt || !tabell)
        return false;
    return GGSammeNavn(std::string(r.kolonne, punkt).c_str(), tabell);
}

// The row of (navn, posisjon): among equal ones the table's own, then one
// without a table.
const ZeraGGRad *FinnZeraGG(const char *navn, int posisjon, const char *tabell)
{
    if (!zeraGGData || !zeraGGData->zeraGGRader || zeraGGData->antallZeraGGRader < 1)
        return nullptr;
    ZeraGGRad nokkel{};
    if (!zvlib::copyWhole(nokkel.zeraNavn, sizeof nokkel.zeraNavn, navn))
        return nullptr;
    nokkel.posisjon = posisjon;
    const ZeraGGRad *rader = zeraGGData->zeraGGRader;
    int n = zeraGGData->antallZeraGGRader;
    auto *treff = static_cast<const ZeraGGRad *>(
        std::bsearch(&nokkel, rader, n, sizeof(ZeraGGRad), SammenlignZeraNavnPosisjon));
    if (!treff)
        return nullptr;
    const ZeraGGRad *forst = treff, *sist = treff;
    while (forst > rader && SammenlignZeraNavnPosisjon(forst - 1, &nokkel) == 0)
        --forst;
    while (sist + 1 < rader + n && SammenlignZeraNavnPosisjon(sist + 1, &nokkel) == 0)
        ++sist;
    const ZeraGGRad *utenTabell = nullptr;
    for (const ZeraGGRad *r = forst; r <= sist; ++r) {
        bool harTabell = false;
        if (RadForTabell(*r, tabell, harTabell))
            return r;
        if (!harTabell && !utenTabell)
            utenTabell = r;
    }
    return utenTabell ? utenTabell : treff;
}

} // namespace

namespace {

int SlaaOppKolonne(char *kolonne, int *aapen, const char *zeraNavn, int posisjon, const char *tabell);

// What KolonneForZeraNavn answers for a name at a position in a table,
// with the column that answer means in that table ("" for none), as a
// line's value is stored.
struct KolonneSvar {
    char kolonne[DB_MAKS_KOLONNENAVN];
    int aapen;
    int funnet;
    char iTabellen[DB_MAKS_KOLONNENAVN];
    bool idKolonne; // only a column whose name ends in id has a join
    int indeks;     // where iTabellen stood in the row last given; -1 none
    bool kjent;     // false: not asked yet
};

KolonneSvar NyttSvar(const char *zeraNavn, int posisjon, const char *tabell)
{
    KolonneSvar svar{};
    svar.funnet = SlaaOppKolonne(svar.kolonne, &svar.aapen, zeraNavn, posisjon, tabell);
    // A "table.column" row stores into its own table only.
    const char *punkt = svar.funnet ? std::strchr(svar.kolonne, '.') : nullptr;
    if (!punkt)
        zvlib::copyText(svar.iTabellen, svar.kolonne);
    else if (tabell && GGSammeNavn(std::string(svar.kolonne, static_cast<size_t>(punkt - svar.kolonne)).c_str(), tabell))
        zvlib::copyText(svar.iTabellen, punkt + 1);
    svar.idKolonne = ErIdKolonne(svar.iTabellen) != 0;
    svar.indeks = -1;
    svar.kjent = true;
    return svar;
}

// A name's answers by the positions a line gives its values.
struct NavnSvar {
    char navn[MAKS_NAVN + 1];
    uint32_t hash;
    KolonneSvar svar[MAKS_VERDIER + 1];
};

// The answers asked for in one table (or without one), while the ZERA_GG
// rows are the same: every object asks for the same few names, and a
// line's name is looked up once for all its values.
class TabellSvar {
  public:
    explicit TabellSvar(const char *tabell) : harTabell_(tabell != nullptr), tabell_(tabell ? tabell : "") {}
    bool Er(const char *tabell) const
    {
        return harTabell_ == (tabell != nullptr) && (!tabell || std::strcmp(tabell_.c_str(), tabell) == 0);
    }
    // navn holds lengde characters, at most MAKS_NAVN.
    NavnSvar &Navn(const char *navn, size_t lengde)
    {
        uint32_t h = 2166136261u;
        for (size_t i = 0; i < lengde; ++i)
            h = (h ^ static_cast<unsigned char>(navn[i])) * 16777619u;
        if (!plasser_.empty()) {
            size_t maske = plasser_.size() - 1;
            for (size_t i = h & maske; plasser_[i] >= 0; i = (i + 1) & maske) {
                NavnSvar &s = *navn_[static_cast<size_t>(plasser_[i])];
                if (s.hash == h && std::memcmp(s.navn, navn, lengde) == 0 && s.navn[lengde] == '\0')
                    return s;
            }
        }
        // Names a file makes up are many at most: the answers start again.
        if (navn_.size() >= MAKS_NAVN_SVAR) {
            navn_.clear();
            plasser_.clear();
        }
        auto ny = std::make_unique<NavnSvar>();
        std::memcpy(ny->navn, navn, lengde);
        ny->navn[lengde] = '\0';
        ny->hash = h;
        navn_.push_back(std::move(ny));
        if (navn_.size() * 2 > plasser_.size()) {
            plasser_.assign(std::max<size_t>(64, plasser_.size() * 2), -1);
            for (size_t n = 0; n < navn_.size(); ++n)
                Sett(n);
        } else {
            Sett(navn_.size() - 1);
        }
        return *navn_.back();
    }

  private:
    static constexpr size_t MAKS_NAVN_SVAR = 4096;
    void Sett(size_t n)
    {
        size_t maske = plasser_.size() - 1;
        size_t i = navn_[n]->hash & maske;
        while (plasser_[i] >= 0)
            i = (i + 1) & maske;
        plasser_[i] = static_cast<int>(n);
    }
    bool harTabell_;
    std::string tabell_;
    std::vector<std::unique_ptr<NavnSvar>> navn_; // stand where they are while more come
    std::vector<int> plasser_;                    // a power of two, at most half full
};

class KolonneSvarBuffer {
  public:
    TabellSvar &For(const char *tabell)
    {
        if (versjon_ != zeraGGRaderVersjon) {
            tabeller_.clear();
            sist_ = nullptr;
            versjon_ = zeraGGRaderVersjon;
        }
        if (sist_ && sist_->Er(tabell))
            return *sist_;
        for (auto &t : tabeller_)
            if (t->Er(tabell))
                return *(sist_ = t.get());
        if (tabeller_.size() >= MAKS_TABELLER)
            tabeller_.clear();
        tabeller_.push_back(std::make_unique<TabellSvar>(tabell));
        return *(sist_ = tabeller_.back().get());
    }
    // The answer for a position 0 to MAKS_VERDIER of a name.
    static KolonneSvar &Svar(NavnSvar &n, int posisjon, const char *tabell)
    {
        KolonneSvar &s = n.svar[posisjon];
        if (!s.kjent)
            s = NyttSvar(n.navn, posisjon, tabell);
        return s;
    }

  private:
    static constexpr size_t MAKS_TABELLER = 64;
    std::vector<std::unique_ptr<TabellSvar>> tabeller_;
    TabellSvar *sist_ = nullptr; // the table asked for last
    uint64_t versjon_ = ~uint64_t(0);
};

KolonneSvarBuffer kolonneSvar;

} // namespace

int KolonneForZeraNavn(char *kolonne, int *aapen, const char *zeraNavn, int posisjon, const char *tabell)
{
    const char *navn = zeraNavn ? zeraNavn : "";
    size_t lengde = std::strlen(navn);
    if (lengde > MAKS_NAVN || posisjon < 0 || posisjon > MAKS_VERDIER)
        return SlaaOppKolonne(kolonne, aapen, navn, posisjon, tabell);
    const KolonneSvar &svar = kolonneSvar.Svar(kolonneSvar.For(tabell).Navn(navn, lengde), posisjon, tabell);
    zvlib::copyText(kolonne, DB_MAKS_KOLONNENAVN, svar.kolonne);
    *aapen = svar.aapen;
    return svar.funnet;
}

namespace {

int SlaaOppKolonne(char *kolonne, int *aapen, const char *zeraNavn, int posisjon, const char *tabell)
{
    // The exact position first, then a row for every position.
    const ZeraGGRad *r = FinnZeraGG(zeraNavn, posisjon, tabell);
    if (!r && posisjon != 0)
        r = FinnZeraGG(zeraNavn, 0, tabell);
    if (r) {
        zvlib::copyText(kolonne, DB_MAKS_KOLONNENAVN, r->kolonne);
        *aapen = r->aapenListe;
        return 1;
    }
    zvlib::copyText(kolonne, DB_MAKS_KOLONNENAVN, zeraNavn);
    BindestrekTilUnderstrek(kolonne);
    *aapen = 0;
    return 0;
}

} // namespace

int KolonneForZeraNavn(char *kolonne, int *aapen, const char *zeraNavn, int posisjon)
{
    return KolonneForZeraNavn(kolonne, aapen, zeraNavn, posisjon, nullptr);
}

int LinjeTilKolonne(const char *linje, DbKolonne *rad, int antall, const char *tabell)
{
    if (!linje || !rad)
        return 0;
    const char *p = linje;
    while (*p == '.')
        ++p;
    const char *start = p;
    while (*p && *p != '.' && *p != ' ')
        ++p;
    size_t lengde = static_cast<size_t>(p - start);
    // A longer name is no name of ours: the line stays unmatched.
    if (lengde == 0 || lengde > MAKS_NAVN)
        return 0;
    char navn[MAKS_NAVN + 1];
    std::memcpy(navn, start, lengde);
    navn[lengde] = '\0';
    TilSmaaBokstaver(navn);
    while (*p == ' ')
        ++p;
    char skille = std::strchr(p, '"') ? '"' : ' ';
    NavnSvar &svarene = kolonneSvar.For(tabell).Navn(navn, lengde);
    int posisjon = 0, sist = 0;
    char kort[MAKS_LINJE + 1];
    std::string lang;
    while (*p && posisjon < MAKS_VERDIER) {
        const char *fra = p;
        const char *slutt = std::strchr(p, skille);
        if (!slutt)
            slutt = p + std::strlen(p);
        p = *slutt ? slutt + 1 : slutt;
        size_t n = static_cast<size_t>(slutt - fra);
        if (n == 0)
            continue;
        ++posisjon;
        sist = 0;
        KolonneSvar &svar = KolonneSvarBuffer::Svar(svarene, posisjon, tabell);
        const char *k = svar.iTabellen;
        if (!*k)
            continue;
        // The column found for the last row of this table, else the first
        // of that name.
        int i = svar.indeks;
        if (i < 0 || i >= antall || std::strcmp(rad[i].navn, k) != 0) {
            i = 0;
            while (i < antall && (rad[i].navn[0] != k[0] || std::strcmp(k, rad[i].navn) != 0))
                ++i;
            if (i == antall)
                continue;
            svar.indeks = i;
        }
        const char *verdi = kort;
        if (n < sizeof kort) {
            std::memcpy(kort, fra, n);
            kort[n] = '\0';
        } else {
            lang.assign(fra, n);
            verdi = lang.c_str();
        }
        char nokkel[DB_VERDI_TEKST];
        if (svar.funnet && svar.idKolonne) {
            int r = NokkelForVisningsverdi(nokkel, verdi, tabell, k, svar.aapen);
            if (r < 0)
                continue;
            if (r == 1)
                verdi = nokkel;
        }
        SettKolonneVerdi(&rad[i], verdi);
        rad[i].posisjon = posisjon - 1;
        sist = 1;
    }
    return sist;
}

void LinjerTilKolonner(StringList *liste, DbKolonne *rad, int antall, const char *tabell)
{
    for (long i = 0; i < mdlStringList_size(liste); ++i) {
        const char *linje = nullptr;
        long *info = nullptr;
        if (mdlStringList_getMember(&linje, &info, liste, i) != 0)
            continue;
        if (LinjeTilKolonne(linje, rad, antall, tabell) == 1 && info)
            info[0] = 1;
    }
}

void TomRadVerdier(DbKolonne *rad, int antall)
{
    for (int i = 0; rad && i < antall; ++i) {
        if (rad[i].type == DB_TEKST)
            dlmSystem_mdlFree(rad[i].verdi.tekst);
        rad[i].verdi.raa = 0;
        rad[i].posisjon = 0;
        rad[i].harVerdi = 0;
        rad[i].erstattet = 0;
    }
}

// ---- keys -------------------------------------------------------------------------------

int SettInnJoinVerdi(char *nokkel, const char *tabell, const char *visKolonne, const char *verdi,
                     const char *nokkelKolonne)
{
    nokkel[0] = '\0';
    DbKolonne *rad = nullptr;
    int antall = 0;
    if (HentKolonneListe(&rad, &antall, tabell) != 0)
        return DB_FEIL;
    int i = 1;
    while (i < antall && std::strcmp(rad[i].navn, visKolonne) != 0)
        ++i;
    // Without the display column the row would hold nothing of the value.
    if (i >= antall) {
        FrigiRad(rad, antall);
        return DB_FEIL;
    }
    SettKolonneVerdi(&rad[i], verdi);
    int resultat = SettInnRad(tabell, rad, antall, 1);
    if (resultat == 0) {
        long mslink = rad[0].verdi.lang;
        if (!nokkelKolonne || std::strcmp(nokkelKolonne, "mslink") == 0) {
            std::snprintf(nokkel, DB_VERDI_TEKST, "%ld", mslink);
        } else if (std::strcmp(nokkelKolonne, visKolonne) == 0) {
            zvlib::copyText(nokkel, DB_VERDI_TEKST, verdi);
        } else {
            // Another key column: what the new row holds there, if anything.
            char svar[MDLDB_VALUE_SIZE];
            std::string sql = "select " + SqlNavn(nokkelKolonne) + " from " + SqlNavn(tabell) +
                              " where mslink = " + std::to_string(mslink);
            if (mdlDB_sqlQuery(svar, sql.c_str()) == 0 && svar[0])
                zvlib::copyText(nokkel, DB_VERDI_TEKST, svar);
            else
                resultat = DB_FEIL;
        }
    }
    FrigiRad(rad, antall);
    return resultat;
}

int NokkelForVisningsverdi(char *nokkel, const char *verdi, const char *tabell, const char *kolonne, int aapen)
{
    nokkel[0] = '\0';
    char tabell1[DB_MAKS_TABELLNAVN + 1], indeks1[DB_MAKS_TABELLNAVN + 1], verdi1[DB_MAKS_TABELLNAVN + 1];
    if (!FinnJoinDefinisjon(tabell, kolonne, tabell1, indeks1, verdi1))
        return 0;
    if (SlaaOppBufretVerdi(nokkel, indeks1, tabell1, verdi1, verdi) == 0 && nokkel[0])
        return 1;
    // A table read whole holds every row, as the look-up of rows by their
    // values takes it: asking the database again would scan the table (a
    // text column has no index) once per value it does not hold.
    const DbTabell *t = FinnBufretTabell(tabell1);
    int k = 0, v = 0;
    bool helBufret = t && t->celler && FinnKolonneIndeks(&k, t, indeks1) && FinnKolonneIndeks(&v, t, verdi1) &&
                     t->kolonner[v].type == DB_TEKST;
    // The value as a quoted text: it never becomes part of the statement.
    if (!helBufret) {
        char svar[MDLDB_VALUE_SIZE];
        std::string sql = "SELECT " + SqlNavn(indeks1) + " FROM " + SqlNavn(tabell1) + " WHERE " + SqlNavn(verdi1) +
                          "=" + SqlTekst(verdi);
        if (mdlDB_sqlQuery(svar, sql.c_str()) == 0 && svar[0]) {
            zvlib::copyText(nokkel, DB_VERDI_TEKST, svar);
            return 1;
        }
    }
    if (!aapen)
        return -1;
    return SettInnJoinVerdi(nokkel, tabell1, verdi1, verdi, indeks1) == 0 ? 1 : -1;
}

// ---- made lines -------------------------------------------------------------------------

namespace {

// One line of at most 255 characters to the row's columns.
__attribute__((format(printf, 4, 5))) void Linje(DbKolonne *rad, int antall, const char *tabell, const char *format,
                                                 ...)
{
    char linje[MAKS_LINJE + 1];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(linje, sizeof linje, format, ap);
    va_end(ap);
    LinjeTilKolonne(linje, rad, antall, tabell);
}

// The lines made for every object, built as Linje's formats would build
// them ("%d", "%ld", and "%f" as the fixed form with six decimals of the C
// locale the program runs in), cut at 255 characters the same way, but
// without formatting through printf once per value.
class LagetLinje {
  public:
    explicit LagetLinje(const char *navn) { Tekst(navn); }
    LagetLinje &Tekst(const char *t)
    {
        while (*t && n_ < MAKS_LINJE)
            linje_[n_++] = *t++;
        return *this;
    }
    LagetLinje &Heltall(long v)
    {
        char b[24];
        auto r = std::to_chars(b, b + sizeof b, v);
        return Del(b, r.ptr);
    }
    LagetLinje &Desimal(double v)
    {
        // The widest double in this form is some 320 characters.
        char b[400];
        auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 6);
        if (r.ec != std::errc()) {
            std::snprintf(b, sizeof b, "%f", v);
            return Tekst(b);
        }
        return Del(b, r.ptr);
    }
    void TilRad(DbKolonne *rad, int antall, const char *tabell)
    {
        linje_[n_] = '\0';
        LinjeTilKolonne(linje_, rad, antall, tabell);
    }

  private:
    LagetLinje &Del(const char *fra, const char *til)
    {
        while (fra < til && n_ < MAKS_LINJE)
            linje_[n_++] = *fra++;
        return *this;
    }
    char linje_[MAKS_LINJE + 1];
    size_t n_ = 0;
};

// The texts of an array up to the first empty one, each after a blank.
std::string Tekster(const char *tekster, size_t bredde, int antall)
{
    std::string s;
    for (int i = 0; i < antall; ++i) {
        const char *t = tekster + i * bredde;
        size_t n = strnlen(t, bredde);
        if (n == 0)
            break;
        if (!s.empty())
            s += ' ';
        s.append(t, n);
    }
    return s;
}

} // namespace

void HodeLinjerTilRad(DbKolonne *rad, int antall, const char *tabell)
{
    if (!brukerDataP)
        return;
    const SheadStruct &h = brukerDataP->hode;
    if (h.koordsys > 0) {
        Linje(rad, antall, tabell, "KOORDSYS %d", h.koordsys);
    } else if (h.transsysCode > 0) {
        const double *t = h.transsysParams;
        Linje(rad, antall, tabell, "TRANSSYS %d %f %f %f %f %f %f", h.transsysCode, t[0], t[1], t[2], t[3], t[4],
              t[5]);
    } else if (h.geosysDatum > 0) {
        // A zone without a projection keeps its place: the projection as 0.
        if (h.geosysZone > 0)
            Linje(rad, antall, tabell, "GEOSYS %d %d %d", h.geosysDatum, h.geosysProjection > 0 ? h.geosysProjection : 0,
                  h.geosysZone);
        else if (h.geosysProjection > 0)
            Linje(rad, antall, tabell, "GEOSYS %d %d", h.geosysDatum, h.geosysProjection);
        else
            Linje(rad, antall, tabell, "GEOSYS %d", h.geosysDatum);
    }
    if (h.geokoord > 0)
        Linje(rad, antall, tabell, "GEOKOORD %d", h.geokoord);
    if (h.origoN != 0 || h.origoE != 0)
        Linje(rad, antall, tabell, "ORIGO-N\xD8 %.0f %.0f", h.origoN, h.origoE);
    if (h.enhet > 0)
        Linje(rad, antall, tabell, "ENHET %f", h.enhet);
    if (h.enhetH > 0)
        Linje(rad, antall, tabell, "ENHET-H %f", h.enhetH);
    if (std::string v = Tekster(&h.vertDatum[0][0], sizeof h.vertDatum[0], 4); !v.empty())
        Linje(rad, antall, tabell, "VERT-DATUM %s", v.c_str());
    if (h.minN != 0 || h.minE != 0)
        Linje(rad, antall, tabell, "MIN-N\xD8 %.0f %.0f", h.minN, h.minE);
    if (h.maxN != 0 || h.maxE != 0)
        Linje(rad, antall, tabell, "MAX-N\xD8 %.0f %.0f", h.maxN, h.maxE);
    if (h.kartid[0])
        // Between quotes as the producer's name, so a map id of several
        // words is kept whole.
        Linje(rad, antall, tabell, "KARTID \"%.*s\"", static_cast<int>(sizeof h.kartid), h.kartid);
    if (h.produsent[0])
        Linje(rad, antall, tabell, "PRODUSENT \"%.*s\"", static_cast<int>(sizeof h.produsent), h.produsent);
    if (h.eier[0])
        Linje(rad, antall, tabell, "EIER \"%.*s\"", static_cast<int>(sizeof h.eier), h.eier);
    if (h.tegnsett[0])
        Linje(rad, antall, tabell, "TEGNSETT %.*s", static_cast<int>(sizeof h.tegnsett), h.tegnsett);
    if (h.zeraVersjon > 0)
        Linje(rad, antall, tabell, ZeraVersjonHarToDesimaler(h.zeraVersjon) ? "ZERA-VERSJON %.2f" : "ZERA-VERSJON %.1f",
              h.zeraVersjon);
    if (h.zeraNivaa > 0)
        Linje(rad, antall, tabell, "ZERA-NIV\xC5 %d", h.zeraNivaa);
    if (std::string f = Tekster(&h.fkbdata[0][0], sizeof h.fkbdata[0], SHEAD_FKB_COUNT); !f.empty())
        Linje(rad, antall, tabell, "FKB-DATA %s", f.c_str());
}

void HoydeLinjeTilRad(DbKolonne *rad, int antall, const char *tabell)
{
    if (Elm.sameHeight && Elm.hoyde > 0)
        LagetLinje("H\xD8YDE ").Desimal(Elm.hoyde).TilRad(rad, antall, tabell);
}

void KpLinjerTilRad(DbKolonne *rad, int antall, const char *tabell)
{
    if (!zeraGGData)
        return;
    if (!brukerDataP || brukerDataP->ggKpInfo == 0) {
        // An element without points has no end nodes.
        int n = Elm.pointCount;
        zeraGGData->forsteKp = n > 0 ? Elm.kp[0] : 0;
        zeraGGData->sisteKp = n > 0 && n <= ZERA_MAX_POINTS ? Elm.kp[n - 1] : 0;
    }
    if (zeraGGData->forsteKp > 0)
        LagetLinje("KP1 ").Heltall(zeraGGData->forsteKp).TilRad(rad, antall, tabell);
    if (zeraGGData->sisteKp > 0)
        LagetLinje("KP2 ").Heltall(zeraGGData->sisteKp).TilRad(rad, antall, tabell);
}

void GenAttrLinjerTilRad(DbKolonne *rad, int antall, const char *tabell)
{
    HoydeLinjeTilRad(rad, antall, tabell);
    if (Elm.enhet > 0)
        LagetLinje("ENHET ").Desimal(Elm.enhet).TilRad(rad, antall, tabell);
    if (Elm.hob > 0)
        LagetLinje("HOB ").Desimal(Elm.hob).TilRad(rad, antall, tabell);
    if (Elm.medium[0])
        Linje(rad, antall, tabell, "MEDIUM %.*s", static_cast<int>(sizeof Elm.medium), Elm.medium);
    if (Elm.komm > 0)
        LagetLinje("KOMM ").Heltall(Elm.komm).TilRad(rad, antall, tabell);
    if (Elm.href[0])
        Linje(rad, antall, tabell, "HREF %.*s", static_cast<int>(sizeof Elm.href), Elm.href);
    if (Elm.status[0])
        Linje(rad, antall, tabell, "STATUS %.*s", static_cast<int>(sizeof Elm.status), Elm.status);
    if (Elm.dim[0] > 0) {
        if (Elm.dim[1] > 0)
            LagetLinje("DIM ").Desimal(Elm.dim[0]).Tekst(" ").Desimal(Elm.dim[1]).TilRad(rad, antall, tabell);
        else
            LagetLinje("DIM ").Desimal(Elm.dim[0]).TilRad(rad, antall, tabell);
    }
    if (Elm.dato > 0)
        LagetLinje("DATO ").Heltall(static_cast<long>(Elm.dato)).TilRad(rad, antall, tabell);
    // Every place up to the last one given; "*" keeps a place unknown.
    int sist = -1;
    for (int i = 0; i < ZERA_KVALITET_COUNT; ++i)
        if (Elm.kvalitet[i] > 0)
            sist = i;
    if (sist >= 0) {
        LagetLinje k("KVALITET");
        for (int i = 0; i <= sist; ++i)
            if (Elm.kvalitet[i] > 0)
                k.Tekst(" ").Heltall(Elm.kvalitet[i]);
            else
                k.Tekst(" *");
        k.TilRad(rad, antall, tabell);
    }
}

namespace {

// Attribute lines of the current file that no column and no kept text
// took, said once at the file's end.
long tapteLinjer = 0;

// The attribute lines of an object, each with its mark (1: a column took
// a value of it).  The import keeps one between objects, so that an
// object's lines cost no heap block.
class Linjer {
  public:
    void Tom()
    {
        tekst_.clear();
        starter_.clear();
        tatt_.clear();
    }
    void LeggTil(const char *linje, size_t lengde, bool tatt = false)
    {
        starter_.push_back(tekst_.size());
        tekst_.insert(tekst_.end(), linje, linje + lengde);
        tekst_.push_back('\0');
        tatt_.push_back(tatt ? 1 : 0);
    }
    size_t Antall() const { return starter_.size(); }
    const char *Linje(size_t i) const { return tekst_.data() + starter_[i]; }
    bool Tatt(size_t i) const { return tatt_[i] != 0; }
    void Ta(size_t i) { tatt_[i] = 1; }

  private:
    std::vector<char> tekst_; // the lines, each ended
    std::vector<size_t> starter_;
    std::vector<char> tatt_;
};

// The members of a host list as lines with their marks.
void FraListe(StringList *liste, Linjer &linjer)
{
    linjer.Tom();
    for (long m = 0; m < mdlStringList_size(liste); ++m) {
        const char *linje = nullptr;
        long *info = nullptr;
        if (mdlStringList_getMember(&linje, &info, liste, m) == 0)
            linjer.LeggTil(linje ? linje : "", linje ? std::strlen(linje) : 0, info && info[0]);
    }
}

void LinjerTilKolonner(Linjer &linjer, DbKolonne *rad, int antall, const char *tabell)
{
    for (size_t i = 0; i < linjer.Antall(); ++i)
        if (LinjeTilKolonne(linjer.Linje(i), rad, antall, tabell) == 1)
            linjer.Ta(i);
}

long UmatchedeLinjer(const Linjer &linjer)
{
    long n = 0;
    for (size_t i = 0; i < linjer.Antall(); ++i)
        if (!linjer.Tatt(i))
            ++n;
    return n;
}

void AndreEgenskaperTilRad(const Linjer &linjer, DbKolonne *rad, int antall, const char *tabell)
{
    int i = 0;
    while (i < antall && std::strcmp(rad[i].navn, "andre_egenskaperid") != 0)
        ++i;
    if (i == antall) {
        tapteLinjer += UmatchedeLinjer(linjer);
        return;
    }
    std::string tekst;
    int telt = 0;
    long antallLinjer = 0, utelatt = 0;
    for (size_t m = 0; m < linjer.Antall(); ++m) {
        if (linjer.Tatt(m))
            continue;
        if (utelatt > 0) {
            ++utelatt;
            continue;
        }
        const char *l = linjer.Linje(m);
        for (int d = 0; d < 2 && *l == '.'; ++d)
            ++l;
        int lengde = static_cast<int>(std::strlen(l));
        if (lengde + telt > MAKS_ANDRE) {
            toolSubsystem_printf("For mange ukjente egenskaper for element %d. Max. %d tegn kan lagres.\n",
                                 static_cast<int>(Elm.serial), MAKS_ANDRE + 1);
            ++utelatt;
            continue;
        }
        if (!tekst.empty())
            tekst += '\n';
        tekst += l;
        telt += lengde + 1;
        ++antallLinjer;
    }
    tapteLinjer += utelatt;
    if (tekst.empty())
        return;
    char nokkel[DB_VERDI_TEKST];
    if (NokkelForVisningsverdi(nokkel, tekst.c_str(), tabell, "andre_egenskaperid", 1) > 0)
        SettKolonneVerdi(&rad[i], nokkel);
    else
        tapteLinjer += antallLinjer;
}

} // namespace

void AndreEgenskaperTilRad(StringList *liste, DbKolonne *rad, int antall, const char *tabell)
{
    Linjer linjer;
    FraListe(liste, linjer);
    AndreEgenskaperTilRad(linjer, rad, antall, tabell);
}

void MeldTapteLinjer(const char *zeraFil)
{
    if (tapteLinjer > 0)
        toolSubsystem_printf("%ld egenskapslinjer fra %s gikk tapt: ingen kolonne eller tabell i prosjektet tar "
                             "dem.\n",
                             tapteLinjer, zeraFil ? zeraFil : "");
    tapteLinjer = 0;
}

// ---- the row ----------------------------------------------------------------------------

namespace {

// The element's attribute lines as they are kept (cut, without trailing
// blanks); false when it has none to split.
bool LesLinjer(Linjer &linjer)
{
    linjer.Tom();
    if (Elm.restLen <= 0)
        return false;
    size_t lengde = strnlen(Elm.rest, std::min<size_t>(sizeof Elm.rest, static_cast<size_t>(Elm.restLen)));
    const char *rest = Elm.rest;
    for (size_t fra = 0; fra <= lengde;) {
        const void *nl = std::memchr(rest + fra, '\n', lengde - fra);
        size_t til = nl ? static_cast<size_t>(static_cast<const char *>(nl) - rest) : lengde;
        size_t n = std::min<size_t>(til - fra, MAKS_LINJE);
        while (n > 0 && (rest[fra + n - 1] == ' ' || rest[fra + n - 1] == '\r'))
            --n;
        if (n > 0)
            linjer.LeggTil(rest + fra, n);
        fra = til + 1;
    }
    return true;
}

unsigned char Liten(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? static_cast<unsigned char>(c + 32) : c;
}

// The element's object type when its feature carries another or none, so
// that its rows keep it for the export; else "".
std::string EgenObjekttype()
{
    if (Elm.objtype[0] == '\0')
        return "";
    std::string kode = GGSmal(geoFeature_getCode(geoProject_getFeature(geoProject_getActive(), zeraGGData->featureIndeks)));
    for (int i = 0; zeraGGData->objTypeRader && i < zeraGGData->antallObjTypeRader; ++i) {
        const ObjTypeRad &r = zeraGGData->objTypeRader[i];
        if (kode != r.fcode)
            continue;
        const char *a = r.objtype, *b = Elm.objtype;
        while (*a && Liten(static_cast<unsigned char>(*a)) == Liten(static_cast<unsigned char>(*b)))
            ++a, ++b;
        if (*a == '\0' && *b == '\0')
            return "";
        break;
    }
    return std::string(Elm.objtype, strnlen(Elm.objtype, sizeof Elm.objtype));
}

// The object-type line the element was read with counts as taken when its
// feature gives the same object type back; else it stays for the kept
// lines, or is made when the record alone held it (harLinjer then true).
void ObjekttypeLinje(Linjer &linjer, bool &harLinjer)
{
    std::string egen = EgenObjekttype();
    for (size_t m = 0; harLinjer && m < linjer.Antall(); ++m) {
        const char *l = linjer.Linje(m);
        while (*l == '.')
            ++l;
        if (std::strncmp(l, "OBJTYPE", 7) != 0 || (l[7] != ' ' && l[7] != '\0'))
            continue;
        if (egen.empty())
            linjer.Ta(m);
        return;
    }
    if (egen.empty())
        return;
    harLinjer = true;
    std::string linje = "..OBJTYPE " + egen;
    linjer.LeggTil(linje.data(), linje.size());
}

// The lines of the object being stored, kept between objects.
struct Linjelager {
    Linjer linjer;
    bool iBruk = false;
};
Linjelager linjelager;

} // namespace

int LagreGGDatabaseRader(MSElement *element, const char *tabell, int gjenbruk)
{
    if (!zeraGGData || !tabell)
        return DB_FEIL;
    DbKolonne *rad = nullptr;
    int antall = 0;
    if (HentKolonneListe(&rad, &antall, tabell) != 0)
        return DB_FEIL;
    StartArbeid();
    if (zeraGGData->hodeId == 0)
        TomRadVerdier(zeraGGData->hodeKolonner, zeraGGData->antallHodeKolonner);
    TomRadVerdier(zeraGGData->genAttrKolonner, zeraGGData->antallGenAttrKolonner);
    // A call inside another (never in an import) gets lines of its own.
    Linjer egne;
    bool felles = !linjelager.iBruk;
    Linjer &linjer = felles ? linjelager.linjer : egne;
    linjelager.iBruk = true;
    bool harLinjer = LesLinjer(linjer);
    ObjekttypeLinje(linjer, harLinjer);
    if (harLinjer)
        LinjerTilKolonner(linjer, rad, antall, tabell);
    HoydeLinjeTilRad(rad, antall, tabell);
    KpLinjerTilRad(rad, antall, tabell);
    bool andre = false; // the lines no column took went to genattr
    for (int i = 0; i < antall; ++i) {
        DbKolonne &k = rad[i];
        if (std::strcmp(k.navn, "mapid") == 0) {
            if (zeraGGData->kartIndeks >= 0)
                SettKolonneVerdi(&k, std::to_string(zeraGGData->kartIndeks + 1).c_str());
        } else if (std::strcmp(k.navn, "hodeid") == 0) {
            if (zeraGGData->hodeId < 1 && zeraGGData->hodeKolonner) {
                DbKolonne *h = zeraGGData->hodeKolonner;
                int n = zeraGGData->antallHodeKolonner;
                HodeLinjerTilRad(h, n, "HODE");
                if (harLinjer)
                    LinjerTilKolonner(linjer, h, n, "HODE");
                long mslink = FinnEllerSettInnRad(h, n, "HODE");
                zeraGGData->hodeId = static_cast<int32_t>(mslink);
                if (mslink != 0) {
                    SettKolonneVerdi(&k, std::to_string(mslink).c_str());
                    SettHodeIdIImportPost();
                }
            } else if (zeraGGData->hodeId >= 1) {
                SettKolonneVerdi(&k, std::to_string(zeraGGData->hodeId).c_str());
            }
        } else if (std::strcmp(k.navn, "attribid") == 0 && zeraGGData->genAttrKolonner) {
            DbKolonne *g = zeraGGData->genAttrKolonner;
            int n = zeraGGData->antallGenAttrKolonner;
            GenAttrLinjerTilRad(g, n, "GENATTR");
            if (harLinjer) {
                LinjerTilKolonner(linjer, g, n, "GENATTR");
                AndreEgenskaperTilRad(linjer, g, n, "GENATTR");
                andre = true;
            }
            if (long mslink = FinnEllerSettInnRad(g, n, "GENATTR"); mslink != 0)
                SettKolonneVerdi(&k, std::to_string(mslink).c_str());
        }
    }
    if (harLinjer && !andre)
        tapteLinjer += UmatchedeLinjer(linjer);
    int resultat = LagreRadOgLink(element, tabell, rad, antall, gjenbruk);
    if (felles)
        linjelager.iBruk = false;
    FrigiRad(rad, antall);
    return resultat;
}
