// Database access of the GIS build: typed values and rows, the cache of
// every catalogued table, and the SELECT, INSERT and UPDATE statements
// built from rows.  Every value in a statement is a value: texts quoted
// with their quotes doubled, numbers without the locale, names quoted when
// they are not plain.
//
//   helpers      numbers, bounded copies, wide texts
//   memory       allocation with the error report
//   strings      case and hyphens
//   values       DbVerdi
//   statements   names and values as SQL text
//   rows         column lists
//   cache        building, finding, keeping in step
//   look-up      mslink of a row
//   insert       and update, find-or-insert, store-and-link, read by mslink
//   names        entities, id columns, joins
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "dgn/mdlelem.h"
#include "dlg/mdldlg.h"
#include "gis/mdlgis.h"
#include "sys/mdlsys.h"
#include "zeraggdb.h"
#include "zeraggdb_int.h"
#include "zvlibmain.h"
#include "zvlibmem.h"
#include "zvlibutil.h"


// --- helpers ---------------------------------------------------------------------------

static std::string_view Trimmet(const char *tekst)
{
    std::string_view s = tekst ? tekst : "";
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool GGHeltall(const char *tekst, int64_t &tall)
{
    std::string_view s = Trimmet(tekst);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        return false;
    tall = v;
    return true;
}

bool GGDesimal(const char *tekst, double &tall)
{
    std::string_view s = Trimmet(tekst);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return false;
    tall = v;
    return true;
}

std::string GGSmal(const char16_t *tekst)
{
    const char *s = tekst ? zvlibUtil_convertToMultibyteText(tekst) : nullptr;
    return s ? s : "";
}

bool GGSammeNavn(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (zvlib::lowerAscii(*a) != zvlib::lowerAscii(*b))
            return false;
    return *a == *b;
}

// --- memory --------------------------------------------------------------------------

void *GGAlloker(size_t storrelse) { return zvlibMem_mallocRscErrorPrintf(storrelse, 20005, 14); }

static void *GGUtvid(void *blokk, size_t gammel, size_t ny)
{
    return zvlibMem_reallocRscErrorPrintf(blokk, gammel, ny, 20005, 14);
}

char *GGKopi(const char *tekst)
{
    size_t n = std::strlen(tekst);
    char *p = static_cast<char *>(GGAlloker(n + 1));
    if (p)
        std::memcpy(p, tekst, n + 1);
    return p;
}

// --- strings -------------------------------------------------------------------------
// ASCII letters only, as the C locale classifies them: "H\xD8YDE" lower-cases
// to "h\xD8yde", the same in every module and in ZERA_GG.

char *TilStoreBokstaver(char *tekst)
{
    for (char *p = tekst; p && *p; ++p)
        *p = zvlib::upperAscii(*p);
    return tekst;
}

char *TilSmaaBokstaver(char *tekst)
{
    for (char *p = tekst; p && *p; ++p)
        *p = zvlib::lowerAscii(*p);
    return tekst;
}

char *UnderstrekTilBindestrek(char *tekst)
{
    for (char *p = tekst; p && *p; ++p)
        if (*p == '_')
            *p = '-';
    return tekst;
}

char *BindestrekTilUnderstrek(char *tekst)
{
    for (char *p = tekst; p && *p; ++p)
        if (*p == '-')
            *p = '_';
    return tekst;
}

// --- values ----------------------------------------------------------------------------

void SettTekstVerdi(DbVerdi *verdi, const char *tekst)
{
    if (!verdi)
        return;
    dlmSystem_mdlFree(verdi->tekst);
    verdi->raa = 0;
    if (tekst)
        verdi->tekst = GGKopi(tekst);
}

void KopierVerdi(DbVerdi *til, const DbVerdi *fra, int type)
{
    if (!til || !fra)
        return;
    if (type == DB_DOBBEL)
        til->dobbel = fra->dobbel;
    else if (type == DB_LANG)
        til->lang = fra->lang;
    else
        SettTekstVerdi(til, fra->tekst);
}

void VerdiFraTekst(DbVerdi *verdi, const char *tekst, int type)
{
    if (!verdi)
        return;
    int64_t l = 0;
    double d = 0;
    switch (type) {
    case DB_TEKST:
        SettTekstVerdi(verdi, tekst);
        return;
    case DB_DOBBEL:
        verdi->raa = 0;
        if (tekst && GGDesimal(tekst, d))
            verdi->dobbel = d;
        return;
    case DB_LANG:
        verdi->raa = 0;
        // A whole number in 32 bits; a stored double keeps its whole part.
        if (tekst && GGHeltall(tekst, l) && l >= INT32_MIN && l <= INT32_MAX)
            verdi->lang = static_cast<int32_t>(l);
        else if (tekst && GGDesimal(tekst, d) && d >= INT32_MIN && d <= INT32_MAX)
            verdi->lang = static_cast<int32_t>(d);
        return;
    default:
        verdi->raa = 0;
    }
}

void VerdiTilTekst(char *buffer, const DbVerdi *verdi, int type)
{
    buffer[0] = '\0';
    if (!verdi)
        return;
    if (type == DB_TEKST) {
        if (verdi->tekst)
            zvlib::copyText(buffer, DB_VERDI_TEKST, verdi->tekst);
    } else if (type == DB_DOBBEL) {
        // %f of a huge value would not fit: cut, never overrun.
        std::snprintf(buffer, DB_VERDI_TEKST, "%f", verdi->dobbel);
    } else if (type == DB_LANG) {
        std::snprintf(buffer, DB_VERDI_TEKST, "%ld", static_cast<long>(verdi->lang));
    }
}

int LikeVerdier(const DbVerdi *a, const DbVerdi *b, int type)
{
    static const DbVerdi null{};
    if (!a && !b)
        return 1;
    if (!a)
        a = &null;
    if (!b)
        b = &null;
    if (type == DB_DOBBEL)
        return a->dobbel == b->dobbel;
    if (type == DB_LANG)
        return a->lang == b->lang;
    if (type != DB_TEKST)
        return 1;
    const char *x = a->tekst ? a->tekst : "";
    const char *y = b->tekst ? b->tekst : "";
    return std::strcmp(x, y) == 0;
}

// --- statements ------------------------------------------------------------------------

static bool ErKjentType(int type) { return type == DB_TEKST || type == DB_DOBBEL || type == DB_LANG; }

// A name as it may stand in a statement: plain names as they are (unquoted,
// so PostgreSQL folds them as the tables were made), others quoted.
std::string SqlNavn(const char *navn)
{
    static const char *const reservert[] = {
        "all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "both", "case", "cast",
        "check", "collate", "column", "constraint", "create", "current_date", "current_role", "current_time",
        "current_timestamp", "current_user", "default", "deferrable", "desc", "distinct", "do", "else", "end",
        "except", "false", "fetch", "for", "foreign", "from", "grant", "group", "having", "in", "initially",
        "intersect", "into", "lateral", "leading", "limit", "localtime", "localtimestamp", "not", "null", "offset",
        "on", "only", "or", "order", "placing", "primary", "references", "returning", "select", "session_user",
        "some", "symmetric", "table", "then", "to", "trailing", "true", "union", "unique", "user", "using",
        "variadic", "when", "where", "window", "with"};
    bool vanlig = mdlhost_dbIsIdentifier(navn);
    for (const char *r : reservert)
        if (vanlig && GGSammeNavn(navn, r))
            vanlig = false;
    if (vanlig)
        return navn;
    std::string s = "\"";
    for (const char *p = navn; *p; ++p) {
        if (*p == '"')
            s += '"';
        s += *p;
    }
    return s + "\"";
}

// A text value between single quotes, its own quotes doubled.
std::string SqlTekst(const char *tekst)
{
    if (!tekst)
        return "NULL";
    std::string s = "'";
    for (const char *p = tekst; *p; ++p) {
        if (*p == '\'')
            s += '\'';
        s += *p;
    }
    return s + "'";
}

// Doubles in statements read back to the same value, without the locale.
std::string SqlDobbel(double d)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::string SqlLike(const char *jokerForan, const char *tekst)
{
    std::string s = "'";
    s += jokerForan ? jokerForan : "";
    for (const char *p = tekst ? tekst : ""; *p; ++p) {
        if (*p == '%' || *p == '_' || *p == '!')
            s += '!';
        if (*p == '\'')
            s += '\'';
        s += *p;
    }
    return s + "' ESCAPE '!'";
}

// The length a text of a column is stored with: cut to the described
// width, as both back ends then store it (PostgreSQL would refuse the row).
static size_t LagretLengde(const DbKolonne &k, const char *tekst)
{
    size_t n = std::strlen(tekst);
    return k.bredde > 0 && n > static_cast<size_t>(k.bredde) ? static_cast<size_t>(k.bredde) : n;
}

// The value of a column as SQL text; "NULL" for no value (a text column
// without a text included).
static std::string SqlVerdi(const DbKolonne &k)
{
    if (!k.harVerdi || (k.type == DB_TEKST && !k.verdi.tekst))
        return "NULL";
    if (k.type == DB_TEKST)
        return SqlTekst(std::string(k.verdi.tekst, LagretLengde(k, k.verdi.tekst)).c_str());
    if (k.type == DB_DOBBEL)
        return SqlDobbel(k.verdi.dobbel);
    return std::to_string(static_cast<long>(k.verdi.lang));
}

// Statements of exactly 128 characters get one blank.
static void Utfyll128(std::string &s)
{
    if (s.size() == 128)
        s += ' ';
}

// --- rows --------------------------------------------------------------------------------

static DbKolonne *NyRad(int antall)
{
    return static_cast<DbKolonne *>(GGAlloker(static_cast<size_t>(std::max(antall, 1)) * sizeof(DbKolonne)));
}

int HentKolonneListe(DbKolonne **rad, int *antall, const char *tabell)
{
    *rad = nullptr;
    *antall = 0;
    if (DbTabell *t = FinnBufretTabell(tabell); t && t->antallKolonner > 0) {
        DbKolonne *r = NyRad(t->antallKolonner);
        if (!r)
            return DB_FEIL;
        for (int i = 0; i < t->antallKolonner; ++i) {
            r[i].type = t->kolonner[i].type;
            r[i].bredde = t->kolonner[i].bredde;
            zvlib::copyText(r[i].navn, t->kolonner[i].navn);
        }
        *rad = r;
        *antall = t->antallKolonner;
        return 0;
    }
    MS_SQLDA d{};
    if (mdlDB_describeTable(tabell, &d) != 0 || d.numColumns < 1) {
        mdlDB_freeSQLDADescriptor(&d);
        return DB_FEIL;
    }
    DbKolonne *r = NyRad(d.numColumns);
    if (!r) {
        mdlDB_freeSQLDADescriptor(&d);
        return DB_FEIL;
    }
    for (int i = 0; i < d.numColumns; ++i) {
        // A longer name would be cut into another column's name.
        if (std::strlen(d.columns[i].name) > DB_MAKS_KOLONNENAVN) {
            dlmSystem_mdlFree(r);
            mdlDB_freeSQLDADescriptor(&d);
            return DB_FEIL;
        }
        r[i].type = static_cast<uint16_t>(d.columns[i].type);
        r[i].bredde = r[i].type == DB_TEKST ? d.columns[i].length : 0;
        zvlib::copyText(r[i].navn, d.columns[i].name);
        TilSmaaBokstaver(r[i].navn);
    }
    *rad = r;
    *antall = d.numColumns;
    mdlDB_freeSQLDADescriptor(&d);
    return 0;
}

void SettKolonneVerdi(DbKolonne *kolonne, const char *tekst)
{
    VerdiFraTekst(&kolonne->verdi, tekst, kolonne->type);
    kolonne->harVerdi = 1;
    kolonne->erstattet = 0;
}

void FrigiRad(DbKolonne *rad, int antall)
{
    if (!rad)
        return;
    for (int i = 0; i < antall; ++i)
        if (rad[i].type == DB_TEKST)
            dlmSystem_mdlFree(rad[i].verdi.tekst);
    dlmSystem_mdlFree(rad);
}

int SjekkKolonneListe(const DbTabell *tabell, const DbKolonne *rad, int antall, int *indeks)
{
    if (!tabell || !rad || antall != tabell->antallKolonner || antall < 1 ||
        std::strcmp(tabell->kolonner[0].navn, "mslink") != 0 || tabell->kolonner[0].type != DB_LANG)
        return DB_FEIL;
    for (int i = 0; i < antall; ++i)
        if (rad[i].type != tabell->kolonner[i].type || std::strcmp(rad[i].navn, tabell->kolonner[i].navn) != 0)
            return DB_FEIL;
    if (indeks)
        *indeks = 0;
    return 0;
}

// --- cache --------------------------------------------------------------------------------

// Cells a column of rader rows has room for: the next power of two.
static size_t Plasser(int rader)
{
    size_t n = 1;
    while (n < static_cast<size_t>(rader))
        n *= 2;
    return rader > 0 ? n : 0;
}

// Rows by a hash, added in row order and handed out in row order per
// hash: one flat table probed from the hash's place (a look-up per object
// touches one stretch of memory, an added row allocates nothing until the
// table grows).
class HashRader {
  public:
    void LeggTil(size_t hash, int rad)
    {
        if ((ordnet_.size() + 1) * 2 > plasser_.size())
            Voks();
        ordnet_.push_back({hash, rad});
        Sett(ordnet_.back());
    }
    // f(rad) for each row of the hash in row order, until f answers true.
    template <class F> void ForHver(size_t hash, F f) const
    {
        if (plasser_.empty())
            return;
        size_t maske = plasser_.size() - 1;
        for (size_t i = Sted(hash) & maske; plasser_[i].rad >= 0; i = (i + 1) & maske)
            if (plasser_[i].hash == hash && f(plasser_[i].rad))
                return;
    }

  private:
    struct Plass {
        size_t hash;
        int rad;
    };
    // Whole numbers hash to themselves: their bits are spread first.
    static size_t Sted(uint64_t h)
    {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        return static_cast<size_t>(h ^ (h >> 33));
    }
    // Probing from the hash's place meets a hash's rows in the order they
    // were set: the table is always filled again in row order.
    void Sett(const Plass &p)
    {
        size_t maske = plasser_.size() - 1;
        size_t i = Sted(p.hash) & maske;
        while (plasser_[i].rad >= 0)
            i = (i + 1) & maske;
        plasser_[i] = p;
    }
    void Voks()
    {
        plasser_.assign(std::max<size_t>(16, plasser_.size() * 2), Plass{0, -1});
        for (const Plass &p : ordnet_)
            Sett(p);
    }
    std::vector<Plass> plasser_; // a power of two, at most half full
    std::vector<Plass> ordnet_;  // in row order
};

// The rows of a cached table by a hash of their values as a look-up
// compares them (LikCelle); it covers the first rader rows.
struct RadIndeks {
    HashRader rader;
    int dekket = 0;
    // One column's values (by VerdiHash) to their rows, for the look-up of
    // a joined value; each covers its first dekket rows.
    struct Kolonne {
        HashRader rader;
        int dekket = 0;
    };
    std::unordered_map<int, Kolonne> kolonner;
    // Each mslink to its first row, for the first mslinkDekket rows.
    std::unordered_map<int32_t, int> perMslink;
    int mslinkDekket = 0;
};

static void SlettRadIndeks(DbTabell *t)
{
    delete static_cast<RadIndeks *>(t->radIndeks);
    t->radIndeks = nullptr;
}

static size_t Bland(size_t h, size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); }

// A value's share of the hash: equal values as LikCelle sees them hash
// alike (no value and 0, no text and "", -0.0 and 0.0).
static size_t VerdiHash(int type, const DbVerdi *v, size_t tekstLengde)
{
    if (type == DB_LANG)
        return std::hash<int64_t>()(v ? v->lang : 0);
    if (type == DB_DOBBEL) {
        double d = v ? v->dobbel : 0.0;
        return std::hash<double>()(d == 0.0 ? 0.0 : d);
    }
    const char *t = v && v->tekst ? v->tekst : "";
    return std::hash<std::string_view>()(std::string_view(t, tekstLengde));
}

static size_t CelleRadHash(const DbTabell *t, int r)
{
    size_t h = 0;
    for (int k = 1; k < t->antallKolonner; ++k) {
        int type = t->kolonner[k].type;
        if (!ErKjentType(type))
            continue;
        const DbVerdi *c = t->celler[k][r];
        h = Bland(h, VerdiHash(type, c, type == DB_TEKST && c && c->tekst ? std::strlen(c->tekst) : 0));
    }
    return h;
}

static void IndekserRad(DbTabell *t, int r)
{
    auto *i = static_cast<RadIndeks *>(t->radIndeks);
    if (!i || i->dekket != r)
        return SlettRadIndeks(t);
    i->rader.LeggTil(CelleRadHash(t, r), r);
    i->dekket = r + 1;
}

// The table's index, made to cover every row when it is missing or short.
static RadIndeks *HeltRadIndeks(DbTabell *t)
{
    auto *indeks = static_cast<RadIndeks *>(t->radIndeks);
    if (!indeks || indeks->dekket != t->antallRader) {
        SlettRadIndeks(t);
        indeks = new RadIndeks;
        for (int r = 0; r < t->antallRader; ++r)
            indeks->rader.LeggTil(CelleRadHash(t, r), r);
        indeks->dekket = t->antallRader;
        t->radIndeks = indeks;
    }
    return indeks;
}

int SammenlignTabellNavn(const void *a, const void *b)
{
    int c = std::strcmp(static_cast<const DbTabell *>(a)->navn, static_cast<const DbTabell *>(b)->navn);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The cells of a cached table and their texts, cut from blocks the table
// owns: a table of 100,000 rows holds a million cells, which a heap block
// each would scatter over the heap, and the import would pay for per row.
// A cell let go (a row updated or taken out) is handed out again; its text
// stays in its block until the table is freed.
class CelleLager {
  public:
    CelleLager() = default;
    CelleLager(const CelleLager &) = delete;
    CelleLager &operator=(const CelleLager &) = delete;
    ~CelleLager()
    {
        for (void *b : blokker_)
            dlmSystem_mdlFree(b);
    }
    // A cell holding 0; null when memory ran out.
    DbVerdi *Celle()
    {
        if (!ledige_.empty()) {
            DbVerdi *c = ledige_.back();
            ledige_.pop_back();
            c->raa = 0;
            return c;
        }
        if (cellerIgjen_ == 0) {
            celler_ = static_cast<DbVerdi *>(Blokk(CELLER_PER_BLOKK * sizeof(DbVerdi)));
            if (!celler_)
                return nullptr;
            cellerIgjen_ = CELLER_PER_BLOKK;
        }
        --cellerIgjen_;
        return celler_++;
    }
    void Slipp(DbVerdi *c)
    {
        if (c)
            ledige_.push_back(c);
    }
    // A copy of the n characters at tekst, ended; null when memory ran out.
    char *Tekst(const char *tekst, size_t n)
    {
        char *t = nullptr;
        if (n + 1 > TEKST_BLOKK / 4) {
            t = static_cast<char *>(Blokk(n + 1));
        } else {
            if (n + 1 > tekstIgjen_) {
                tekster_ = static_cast<char *>(Blokk(TEKST_BLOKK));
                tekstIgjen_ = tekster_ ? TEKST_BLOKK : 0;
            }
            if (tekster_) {
                t = tekster_;
                tekster_ += n + 1;
                tekstIgjen_ -= n + 1;
            }
        }
        if (t) {
            std::memcpy(t, tekst, n);
            t[n] = '\0';
        }
        return t;
    }

  private:
    static constexpr size_t CELLER_PER_BLOKK = 512;
    static constexpr size_t TEKST_BLOKK = 16384;
    void *Blokk(size_t bytes)
    {
        void *b = GGAlloker(bytes);
        if (b)
            blokker_.push_back(b);
        return b;
    }
    std::vector<void *> blokker_;
    std::vector<DbVerdi *> ledige_;
    DbVerdi *celler_ = nullptr;
    size_t cellerIgjen_ = 0;
    char *tekster_ = nullptr;
    size_t tekstIgjen_ = 0;
};

static CelleLager &Lager(DbTabell *t)
{
    if (!t->celleLager)
        t->celleLager = new CelleLager;
    return *static_cast<CelleLager *>(t->celleLager);
}

// A value read from the database into a new cell of table t; empty: none
// (and none when memory ran out).
static DbVerdi *NyCelle(DbTabell *t, const char *tekst, int type)
{
    if (!tekst || !*tekst || !ErKjentType(type))
        return nullptr;
    CelleLager &lager = Lager(t);
    DbVerdi *c = lager.Celle();
    if (!c)
        return nullptr;
    if (type != DB_TEKST) {
        VerdiFraTekst(c, tekst, type);
    } else if (!(c->tekst = lager.Tekst(tekst, std::strlen(tekst)))) {
        lager.Slipp(c);
        return nullptr;
    }
    return c;
}

static void FrigiCelle(DbTabell *t, DbVerdi *celle)
{
    if (celle && t->celleLager)
        static_cast<CelleLager *>(t->celleLager)->Slipp(celle);
}

static void SlettRadIndeks(DbTabell *t);

static void FrigiTabell(DbTabell *t)
{
    SlettRadIndeks(t);
    for (int k = 0; k < t->antallKolonner; ++k)
        if (t->celler && t->celler[k])
            dlmSystem_mdlFree(t->celler[k]);
    delete static_cast<CelleLager *>(t->celleLager);
    t->celleLager = nullptr;
    dlmSystem_mdlFree(t->celler);
    dlmSystem_mdlFree(t->kolonner);
    t->celler = nullptr;
    t->kolonner = nullptr;
    t->antallKolonner = t->antallRader = 0;
}

static std::string VertsFeil()
{
    char feil[512];
    mdlDB_getErrorText(feil, sizeof feil);
    return feil;
}

// ---- failed statements ------------------------------------------------------------------

namespace {
// The causes of the statements that failed since the last summary, with
// their counts.  A database that stopped (or a row refused the same way
// thousands of times) would otherwise fill the text window with a line per
// row; the first statement of each cause is named, the rest counted.
struct FeilAarsak {
    std::string aarsak;
    long antall;
};
std::vector<FeilAarsak> feilAarsaker;
constexpr size_t MAKS_AARSAKER = 64; // causes told apart per summary; more count as the last
} // namespace

void MeldDbFeil(const std::string &linje, const char *aarsak, const char *hva)
{
    std::string a = aarsak && *aarsak ? aarsak : VertsFeil();
    // The first line: the database's details (a key's value) vary per row.
    a = a.substr(0, a.find('\n'));
    if (hva && *hva)
        a = std::string(hva) + ": " + a;
    for (FeilAarsak &f : feilAarsaker)
        if (f.aarsak == a) {
            ++f.antall;
            return;
        }
    if (feilAarsaker.size() >= MAKS_AARSAKER) {
        ++feilAarsaker.back().antall;
        return;
    }
    feilAarsaker.push_back({a, 1});
    toolSubsystem_printf("%s", linje.c_str());
}

void MeldKommandoFeil(const char *sql, const char *aarsak)
{
    MeldDbFeil(std::string("Error in command: ") + (sql ? sql : "") + "\n", aarsak);
}

void DbFeilOppsummer(void)
{
    for (const FeilAarsak &f : feilAarsaker)
        if (f.antall > 1)
            toolSubsystem_printf("Error in command (%ld in all): %s\n", f.antall, f.aarsak.c_str());
    feilAarsaker.clear();
}

// Fills one cache entry; false (and why) when the table cannot be read
// whole, so that it is left out of the cache rather than taken as empty.
static bool BufreHele(DbTabell *tabell, const char *navn, std::string &feil)
{
    tabell->antallKolonner = tabell->antallRader = 0;
    tabell->kolonner = nullptr;
    tabell->celler = nullptr;
    tabell->storsteMslink = tabell->storsteKjent = 0;
    tabell->radIndeks = nullptr;
    tabell->celleLager = nullptr;
    if (!mdlhost_dbIsIdentifier(navn)) {
        feil = "navnet er ikke et enkelt SQL-navn";
        return false;
    }
    MS_SQLDA d{};
    if (mdlDB_describeTable(navn, &d) != 0 || d.numColumns < 1) {
        feil = VertsFeil();
        mdlDB_freeSQLDADescriptor(&d);
        return false;
    }
    for (int i = 0; i < d.numColumns; ++i)
        if (std::strlen(d.columns[i].name) > DB_MAKS_KOLONNENAVN) {
            feil = std::string("kolonnenavnet ") + d.columns[i].name + " er for langt";
            mdlDB_freeSQLDADescriptor(&d);
            return false;
        }
    int n = d.numColumns;
    tabell->kolonner = static_cast<DbKolonneBeskrivelse *>(GGAlloker(n * sizeof(DbKolonneBeskrivelse)));
    if (!tabell->kolonner) {
        mdlDB_freeSQLDADescriptor(&d);
        feil = "ikke nok minne";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        tabell->kolonner[i].type = static_cast<uint16_t>(d.columns[i].type);
        tabell->kolonner[i].bredde = d.columns[i].type == DB_TEKST ? d.columns[i].length : 0;
        zvlib::copyText(tabell->kolonner[i].navn, d.columns[i].name);
        TilSmaaBokstaver(tabell->kolonner[i].navn);
    }
    tabell->antallKolonner = n;
    mdlDB_freeSQLDADescriptor(&d);

    char svar[MDLDB_VALUE_SIZE];
    int64_t rader = 0;
    std::string sql = std::string("select count(*) from ") + navn;
    if (mdlDB_sqlQuery(svar, sql.c_str()) != 0 || !GGHeltall(svar, rader) || rader < 0 || rader > INT32_MAX / 2) {
        feil = VertsFeil();
        return false;
    }
    if (rader == 0)
        return true;
    tabell->celler = static_cast<DbVerdi ***>(GGAlloker(n * sizeof(DbVerdi **)));
    if (!tabell->celler) {
        feil = "ikke nok minne";
        return false;
    }
    for (int k = 0; k < n; ++k) {
        tabell->celler[k] = static_cast<DbVerdi **>(GGAlloker(Plasser(static_cast<int>(rader)) * sizeof(DbVerdi *)));
        if (!tabell->celler[k]) {
            feil = "ikke nok minne";
            return false;
        }
    }
    sql = std::string("select * from ") + navn;
    if (mdlDB_openCursor(sql.c_str()) != 0) {
        feil = VertsFeil();
        return false;
    }
    MS_SQLDA rad{};
    // Rows added after the count are left out: the cache holds what it counted.
    int r = 0;
    while (r < rader && mdlDB_fetchRow(&rad) == 0) {
        // The cache cannot tell a substitute from the stored text: such a
        // table is read row by row, where each value carries its mark.
        if (mdlhost_dbSubstituted(-1)) {
            mdlDB_closeCursor();
            tabell->antallRader = r;
            feil = "tegn utenfor ISO 8859-1";
            return false;
        }
        for (int k = 0; k < n && k < rad.numColumns; ++k)
            tabell->celler[k][r] = NyCelle(tabell, rad.values[k], tabell->kolonner[k].type);
        ++r;
    }
    mdlDB_closeCursor();
    tabell->antallRader = r;
    return true;
}

void BufreTabell(DbTabell *tabell, const char *navn)
{
    std::string feil;
    if (!BufreHele(tabell, navn, feil))
        FrigiTabell(tabell);
}

void BufreAlleTabeller(void)
{
    const GeoControlBlock *fcb = mdlhost_gisControlBlock();
    if (!zeraGGData || !fcb || fcb->tableCount <= 0)
        return;
    int n = fcb->tableCount;
    auto *tabeller = static_cast<DbTabell *>(GGAlloker(n * sizeof(DbTabell)));
    if (!tabeller)
        return;
    for (int i = 0; i < n; ++i) {
        const char16_t *w = fcb->tableNames[i];
        std::string navn = GGSmal(w);
        zvlib::copyText(tabeller[i].navn, navn.c_str());
        TilSmaaBokstaver(tabeller[i].navn);
    }
    std::qsort(tabeller, n, sizeof(DbTabell), SammenlignTabellNavn);
    // The texts of message list 111 (entries 32 and 33) replace these once
    // the GIS build has its resource file.
    char tekst[512];
    std::snprintf(tekst, sizeof tekst, "%s. %s", zvlibMain_getApplicationName(), "Leser tabeller");
    // A table that cannot be read is left out, so that it is served by SQL:
    // an empty entry would answer "not found" for rows it holds.
    int bufret = 0;
    for (int i = 0; i < n; ++i) {
        if (GGFremdrift)
            mdlDialog_completionBarUpdate(GGFremdrift, tekst, i * 100 / n);
        DbTabell t = tabeller[i];
        std::string feil;
        if (!BufreHele(&t, t.navn, feil)) {
            FrigiTabell(&t);
            toolSubsystem_printf("Tabellen %s kan ikke leses inn (%s); den leses med SQL.\n", t.navn, feil.c_str());
            continue;
        }
        tabeller[bufret++] = t;
    }
    zeraGGData->tabellBuffer = tabeller;
    zeraGGData->antallBufredeTabeller = bufret;
}

DbTabell *FinnBufretTabell(const char *navn)
{
    if (!zeraGGData || !zeraGGData->tabellBuffer || !navn)
        return nullptr;
    // The tables found last are asked for again and again (a few per
    // object); their places are tried first, by name.
    static int sist[4] = {-1, -1, -1, -1};
    static unsigned neste = 0;
    DbTabell *tabeller = zeraGGData->tabellBuffer;
    int antall = zeraGGData->antallBufredeTabeller;
    for (int i : sist)
        if (i >= 0 && i < antall && GGSammeNavn(navn, tabeller[i].navn))
            return &tabeller[i];
    DbTabell nokkel{};
    if (!zvlib::copyText(nokkel.navn, navn))
        return nullptr;
    TilSmaaBokstaver(nokkel.navn);
    auto *t = static_cast<DbTabell *>(
        std::bsearch(&nokkel, tabeller, static_cast<size_t>(antall), sizeof(DbTabell), SammenlignTabellNavn));
    if (t)
        sist[neste++ % 4] = static_cast<int>(t - tabeller);
    return t;
}

int FinnKolonneIndeks(int *indeks, const DbTabell *tabell, const char *kolonne)
{
    for (int i = 0; tabell && i < tabell->antallKolonner; ++i)
        if (std::strcmp(tabell->kolonner[i].navn, kolonne) == 0) {
            *indeks = i;
            return 1;
        }
    return 0;
}

int SlaaOppBufretVerdi(char *tekst, const char *kolonne, const char *tabell, const char *nokkelKolonne,
                       const char *nokkel)
{
    tekst[0] = '\0';
    DbTabell *t = FinnBufretTabell(tabell);
    int k = 0, n = 0;
    if (!t || !FinnKolonneIndeks(&k, t, kolonne) || !FinnKolonneIndeks(&n, t, nokkelKolonne) || !nokkel)
        return DB_FEIL;
    int type = t->kolonner[n].type;
    // A key that is not a whole number of a numeric column matches nothing
    // (it would read as 0 and match an empty cell).
    int64_t l = 0;
    double d = 0;
    if ((type == DB_LANG && !GGHeltall(nokkel, l)) || (type == DB_DOBBEL && !GGDesimal(nokkel, d)))
        return DB_FEIL;
    DbVerdi v{};
    VerdiFraTekst(&v, nokkel, type);
    int funnet = DB_FEIL;
    auto treff = [&](int r) {
        if (!LikeVerdier(t->celler[n][r], &v, type))
            return false;
        VerdiTilTekst(tekst, t->celler[k][r], t->kolonner[k].type);
        funnet = 0;
        return true;
    };
    if (t->celler && ErKjentType(type)) {
        // The rows whose key hashes alike, in row order: the first that
        // matches is the one a scan of every row would find.
        RadIndeks::Kolonne &ki = HeltRadIndeks(t)->kolonner[n];
        for (; ki.dekket < t->antallRader; ++ki.dekket) {
            const DbVerdi *c = t->celler[n][ki.dekket];
            ki.rader.LeggTil(VerdiHash(type, c, type == DB_TEKST && c && c->tekst ? std::strlen(c->tekst) : 0),
                             ki.dekket);
        }
        ki.rader.ForHver(VerdiHash(type, &v, type == DB_TEKST && v.tekst ? std::strlen(v.tekst) : 0), treff);
    } else {
        for (int r = 0; t->celler && r < t->antallRader; ++r)
            if (treff(r))
                break;
    }
    if (type == DB_TEKST)
        dlmSystem_mdlFree(v.tekst);
    return funnet;
}

// The cell of a row's column as the statements sent it: none for no value.
static DbVerdi *CelleForKolonne(DbTabell *t, const DbKolonne &k)
{
    if (!k.harVerdi || !ErKjentType(k.type))
        return nullptr;
    if (k.type == DB_TEKST)
        return NyCelle(t, k.verdi.tekst, DB_TEKST);
    DbVerdi *c = Lager(t).Celle();
    if (c && k.type == DB_DOBBEL)
        c->dobbel = k.verdi.dobbel;
    else if (c)
        c->lang = k.verdi.lang;
    return c;
}

int LeggTilRadIBuffer(DbTabell *tabell, const DbKolonne *rad, int antall)
{
    if (SjekkKolonneListe(tabell, rad, antall, nullptr) != 0)
        return DB_FEIL;
    int r = tabell->antallRader;
    if (!tabell->celler) {
        tabell->celler = static_cast<DbVerdi ***>(GGAlloker(antall * sizeof(DbVerdi **)));
        if (!tabell->celler)
            return DB_FEIL;
    }
    // The columns hold at least Plasser(rows) cells and grow by doubling,
    // so that a table filled row by row is not copied at every row.
    if (static_cast<size_t>(r) + 1 > Plasser(r))
        for (int k = 0; k < antall; ++k) {
            auto *ny = static_cast<DbVerdi **>(GGUtvid(tabell->celler[k], Plasser(r) * sizeof(DbVerdi *),
                                                       Plasser(r + 1) * sizeof(DbVerdi *)));
            if (!ny) {
                // Columns grown so far keep a null cell past the row count.
                return DB_FEIL;
            }
            tabell->celler[k] = ny;
        }
    for (int k = 0; k < antall; ++k)
        tabell->celler[k][r] = CelleForKolonne(tabell, rad[k]);
    tabell->antallRader = r + 1;
    IndekserRad(tabell, r);
    return 0;
}

int OppdaterRadIBuffer(DbTabell *tabell, const DbKolonne *rad, int antall)
{
    if (SjekkKolonneListe(tabell, rad, antall, nullptr) != 0 || !tabell->celler)
        return DB_FEIL;
    // The index is made again at the next look-up.
    SlettRadIndeks(tabell);
    for (int r = 0; r < tabell->antallRader; ++r) {
        DbVerdi *m = tabell->celler[0][r];
        if (!m || m->lang != rad[0].verdi.lang)
            continue;
        for (int k = 1; k < antall; ++k) {
            FrigiCelle(tabell, tabell->celler[k][r]);
            tabell->celler[k][r] = CelleForKolonne(tabell, rad[k]);
        }
        return 0;
    }
    return DB_FEIL;
}

void FrigiTabellBuffer(void)
{
    if (!zeraGGData)
        return;
    for (int i = 0; i < zeraGGData->antallBufredeTabeller; ++i)
        FrigiTabell(&zeraGGData->tabellBuffer[i]);
    dlmSystem_mdlFree(zeraGGData->tabellBuffer);
    zeraGGData->tabellBuffer = nullptr;
    zeraGGData->antallBufredeTabeller = 0;
}

// --- look-up -----------------------------------------------------------------------------

// Rows through this layer begin with a long mslink: another type would be
// read and written as a 32-bit number that it is not.
static bool HarMslink(const char *tabell, const DbKolonne *rad, int antall)
{
    if (rad && antall >= 1 && rad[0].type == DB_LANG && std::strcmp(rad[0].navn, "mslink") == 0)
        return true;
    toolSubsystem_printf("Tabellen %s: f\xF8rste kolonne er ikke mslink av heltallstype; raden brukes ikke.\n",
                         tabell ? tabell : "");
    return false;
}

// A cell against a row's value, the text as it would be stored.
static bool LikCelle(const DbVerdi *celle, const DbKolonne &k)
{
    if (k.type != DB_TEKST || !k.verdi.tekst)
        return LikeVerdier(celle, &k.verdi, k.type);
    size_t n = LagretLengde(k, k.verdi.tekst);
    const char *c = celle && celle->tekst ? celle->tekst : "";
    return std::strlen(c) == n && std::memcmp(c, k.verdi.tekst, n) == 0;
}

int FinnMslinkIBuffer(long *mslink, const char *tabell, const DbKolonne *rad, int antall, int *bufret)
{
    *bufret = 0;
    DbTabell *t = FinnBufretTabell(tabell);
    if (!t)
        return 0;
    *bufret = 1;
    if (SjekkKolonneListe(t, rad, antall, nullptr) != 0 || !t->celler)
        return 0;
    // The rows whose values hash alike, in row order: the first that
    // matches is the one a scan of every row would find.
    RadIndeks *indeks = HeltRadIndeks(t);
    size_t h = 0;
    for (int k = 1; k < antall; ++k)
        if (ErKjentType(rad[k].type))
            h = Bland(h, VerdiHash(rad[k].type, &rad[k].verdi,
                                   rad[k].type == DB_TEKST && rad[k].verdi.tekst
                                       ? LagretLengde(rad[k], rad[k].verdi.tekst)
                                       : 0));
    int funnet = 0;
    indeks->rader.ForHver(h, [&](int r) {
        bool lik = true;
        for (int k = 1; k < antall && lik; ++k)
            lik = !ErKjentType(rad[k].type) || LikCelle(t->celler[k][r], rad[k]);
        // A row without an mslink cannot be linked to.
        if (lik && t->celler[0][r] && t->celler[0][r]->lang > 0) {
            *mslink = t->celler[0][r]->lang;
            funnet = 1;
        }
        return funnet == 1;
    });
    return funnet;
}

int FinnMslinkForVerdier(long *mslink, const char *tabell, const DbKolonne *rad, int antall)
{
    if (!HarMslink(tabell, rad, antall))
        return 0;
    int bufret = 0;
    if (FinnMslinkIBuffer(mslink, tabell, rad, antall, &bufret))
        return 1;
    if (bufret)
        return 0;
    std::string sql = "SELECT mslink FROM " + SqlNavn(tabell) + " WHERE";
    size_t lengde = sql.size();
    int klausuler = 0;
    for (int k = 1; k < antall; ++k) {
        // Columns of other types match anything, as in the cache.
        if (!ErKjentType(rad[k].type))
            continue;
        std::string v = SqlVerdi(rad[k]);
        std::string klausul = " " + SqlNavn(rad[k].navn) + (v == "NULL" ? " IS NULL" : " = " + v);
        lengde += klausul.size() + 4;
        if (lengde > 1999) {
            toolSubsystem_printf("ERROR!!! For langt 'SQL-select query':\n%s\n", sql.c_str());
            return 0;
        }
        if (klausuler++ > 0)
            sql += " AND";
        sql += klausul;
    }
    // Without a clause the statement would be "... WHERE": no look-up.
    if (klausuler == 0)
        return 0;
    char svar[MDLDB_VALUE_SIZE];
    int64_t m = 0;
    if (mdlDB_sqlQuery(svar, sql.c_str()) != 0 || !GGHeltall(svar, m) || m < 1 || m > INT32_MAX)
        return 0;
    *mslink = static_cast<long>(m);
    return 1;
}

// --- insert ------------------------------------------------------------------------------

namespace {
// Inserts queued to go many in one round trip: the tables they went to (a
// queued statement's tag is its table's place here and its mslink), and
// the rows that failed when they were sent, for the caller to unlink.
bool utsatt = false;
std::vector<std::string> utsatteTabeller;
std::vector<std::pair<std::string, long>> feiledeRader;
} // namespace

void SettUtsatteInnsettinger(int paa) { utsatt = paa != 0; }

std::vector<std::pair<std::string, long>> TaFeiledeInnsettinger()
{
    std::vector<std::pair<std::string, long>> ut;
    ut.swap(feiledeRader);
    return ut;
}

// The row of mslink out of a cached table.
static void FjernRadFraBuffer(DbTabell *t, long mslink)
{
    if (!t->celler)
        return;
    for (int r = 0; r < t->antallRader; ++r) {
        if (!t->celler[0][r] || t->celler[0][r]->lang != mslink)
            continue;
        SlettRadIndeks(t);
        for (int k = 0; k < t->antallKolonner; ++k) {
            FrigiCelle(t, t->celler[k][r]);
            std::memmove(&t->celler[k][r], &t->celler[k][r + 1],
                         static_cast<size_t>(t->antallRader - r - 1) * sizeof(DbVerdi *));
            t->celler[k][t->antallRader - 1] = nullptr;
        }
        --t->antallRader;
        return;
    }
}

// A queued insert the database refused: said as a refused insert is at
// once, its row taken out of the cache, kept for the caller.
static void InnsettingFeilet(long tag, const char *vist, const char *feil, void *)
{
    MeldKommandoFeil(vist, feil);
    size_t t = static_cast<unsigned long>(tag) >> 32;
    long mslink = static_cast<long>(tag & 0xFFFFFFFFL);
    if (t >= utsatteTabeller.size())
        return;
    if (DbTabell *b = FinnBufretTabell(utsatteTabeller[t].c_str())) {
        FjernRadFraBuffer(b, mslink);
        // Another writer may have taken the number: ask again next time.
        b->storsteKjent = 0;
    }
    feiledeRader.emplace_back(utsatteTabeller[t], mslink);
}

static long UtsattTag(const char *tabell, long mslink)
{
    size_t t = 0;
    while (t < utsatteTabeller.size() && utsatteTabeller[t] != tabell)
        ++t;
    if (t == utsatteTabeller.size())
        utsatteTabeller.emplace_back(tabell);
    return static_cast<long>((static_cast<unsigned long>(t) << 32) | static_cast<unsigned long>(mslink));
}

static int SendSql(const std::string &sql)
{
    if (mdlDB_processSQL(sql.c_str()) != 0) {
        MeldKommandoFeil(sql.c_str());
        return DB_FEIL;
    }
    return 0;
}

// Texts wider than their column are cut to it in the row itself, so that
// the cache holds what the database holds.
static void KuttTekster(const char *tabell, DbKolonne *rad, int antall)
{
    for (int k = 0; k < antall; ++k) {
        DbKolonne &c = rad[k];
        if (c.type != DB_TEKST || !c.harVerdi || !c.verdi.tekst)
            continue;
        size_t n = LagretLengde(c, c.verdi.tekst);
        if (c.verdi.tekst[n] == '\0')
            continue;
        toolSubsystem_printf("Tabellen %s, kolonne %s: teksten er kuttet til %d tegn: %s\n", tabell, c.navn,
                             static_cast<int>(n), c.verdi.tekst);
        c.verdi.tekst[n] = '\0';
    }
}

// The insert of a column set of a table, kept: its head as the text
// names the columns, and the statement with a parameter per value.
struct Innsetting {
    std::string hode, sql;
};

// Whether nokkel is the key of (tabell, the known columns of rad): the
// table's name, then "\n" and the name of each column.
static bool ErNokkel(const std::string &nokkel, const char *tabell, const DbKolonne *rad, int antall)
{
    const char *p = nokkel.c_str();
    for (const char *t = tabell; *t; ++t, ++p)
        if (*p != *t)
            return false;
    for (int k = 0; k < antall; ++k) {
        if (!ErKjentType(rad[k].type))
            continue;
        if (*p++ != '\n')
            return false;
        for (const char *n = rad[k].navn; *n; ++n, ++p)
            if (*p != *n)
                return false;
    }
    return *p == '\0';
}

static const Innsetting &FinnInnsetting(const char *tabell, const DbKolonne *rad, int antall)
{
    static std::unordered_map<std::string, Innsetting> kjente;
    // The inserts used last, tried first without building a key: rows of
    // a few tables alternate.
    using Kjent = std::pair<const std::string, Innsetting>;
    static const Kjent *sist[4] = {};
    static unsigned neste = 0;
    for (const Kjent *k : sist)
        if (k && ErNokkel(k->first, tabell, rad, antall))
            return k->second;
    // Built in a buffer kept between calls: a known key costs no allocation.
    static std::string nokkel;
    nokkel.assign(tabell);
    for (int k = 0; k < antall; ++k)
        if (ErKjentType(rad[k].type)) {
            nokkel += '\n';
            nokkel += rad[k].navn;
        }
    if (auto it = kjente.find(nokkel); it != kjente.end()) {
        sist[neste++ % 4] = &*it;
        return it->second;
    }
    if (kjente.size() >= 256) {
        kjente.clear();
        for (const Kjent *&k : sist)
            k = nullptr;
    }
    // Columns of types the layer does not know keep what they hold.
    Innsetting inn;
    inn.hode = "insert into " + SqlNavn(tabell) + " (";
    int n = 0;
    for (int k = 0; k < antall; ++k)
        if (ErKjentType(rad[k].type))
            inn.hode += (n++ ? "," : "") + SqlNavn(rad[k].navn);
    inn.hode += ") values (";
    inn.sql = inn.hode;
    for (int i = 1; i <= n; ++i)
        inn.sql += (i > 1 ? ",$" : "$") + std::to_string(i);
    inn.sql += ");";
    const Kjent &ny = *kjente.emplace(nokkel, std::move(inn)).first;
    sist[neste++ % 4] = &ny;
    return ny.second;
}

// The insert as text with its values written in, padded as every
// statement is; false (sql holding what was built) when it grows too long.
static bool InsertTekst(const std::string &hode, const DbKolonne *rad, int antall, std::string &sql)
{
    sql = hode;
    size_t lengde = sql.size();
    bool forste = true;
    for (int k = 0; k < antall; ++k) {
        if (!ErKjentType(rad[k].type))
            continue;
        std::string v = SqlVerdi(rad[k]);
        if (!forste)
            sql += ",";
        forste = false;
        lengde += v.size() + 1;
        if (lengde > 2999)
            return false;
        sql += v;
    }
    sql += ");";
    Utfyll128(sql);
    return true;
}

int SettInnRad(const char *tabell, DbKolonne *rad, int antall, int alltidSettInn)
{
    if (!HarMslink(tabell, rad, antall))
        return DB_FEIL;
    if (!alltidSettInn && rad[0].harVerdi && rad[0].verdi.lang > 0)
        return OppdaterRad(tabell, rad, antall);
    // A cached table keeps its largest mslink, so that an insert does not
    // scan the table; the database is asked once.
    DbTabell *bufret = FinnBufretTabell(tabell);
    long storst = 0;
    if (bufret && bufret->storsteKjent) {
        storst = bufret->storsteMslink;
    } else if (mdlDB_largestMslink(tabell, &storst) != 0) {
        std::string feil = VertsFeil();
        MeldDbFeil(std::string("Kan ikke sette inn i ") + tabell + ": " + feil + "\n", feil.c_str(), tabell);
        return DB_FEIL;
    }
    if (storst >= INT32_MAX || storst < 0) {
        toolSubsystem_printf("Kan ikke sette inn i %s: mslink %ld er for stor\n", tabell, storst);
        return DB_FEIL;
    }
    if (bufret) {
        bufret->storsteMslink = static_cast<int32_t>(storst);
        bufret->storsteKjent = 1;
    }
    KuttTekster(tabell, rad, antall);
    DbKolonne forrige = rad[0];
    rad[0].verdi.lang = static_cast<int32_t>(storst + 1);
    rad[0].harVerdi = 1;
    const Innsetting &inn = FinnInnsetting(tabell, rad, antall);
    // The values are bound by their types; the statement as text (values
    // written in) is built only for the log and for messages.  The values
    // live in a buffer kept between rows.
    static std::vector<MdlDbValue> felles;
    static bool fellesIBruk = false;
    std::vector<MdlDbValue> egne;
    bool brukFelles = !fellesIBruk;
    std::vector<MdlDbValue> &verdier = brukFelles ? felles : egne;
    verdier.clear();
    size_t lengde = inn.hode.size();
    bool bindes = true;
    for (int k = 0; k < antall; ++k) {
        const DbKolonne &c = rad[k];
        if (!ErKjentType(c.type))
            continue;
        MdlDbValue v{};
        size_t vlengde = 4; // NULL
        bool null = !c.harVerdi || (c.type == DB_TEKST && !c.verdi.tekst);
        char tall[64];
        if (null) {
            // bound as NULL, written NULL
        } else if (c.type == DB_TEKST) {
            v.type = MDLDB_TYPE_CHAR;
            v.text = c.verdi.tekst;
            vlengde = 2;
            for (const char *p = v.text; *p; ++p)
                vlengde += *p == '\'' ? 2 : 1;
        } else if (c.type == DB_DOBBEL) {
            // Not a number as a text would be bound as a text: such a value
            // goes as it always went.
            if (!std::isfinite(c.verdi.dobbel))
                bindes = false;
            v.type = MDLDB_TYPE_DOUBLE;
            v.real = c.verdi.dobbel;
            vlengde = static_cast<size_t>(std::to_chars(tall, tall + sizeof tall, v.real).ptr - tall);
        } else {
            v.type = MDLDB_TYPE_LONG;
            v.whole = c.verdi.lang;
            vlengde = static_cast<size_t>(std::to_chars(tall, tall + sizeof tall, v.whole).ptr - tall);
        }
        lengde += vlengde + 1;
        verdier.push_back(v);
    }
    std::string sql;
    if (lengde > 2999) {
        InsertTekst(inn.hode, rad, antall, sql);
        toolSubsystem_printf("ERROR!!! For lang 'SQL-insert' kommando:\n%s\n", sql.c_str());
        rad[0] = forrige;
        return DB_FEIL;
    }
    // A queued insert is told only when it fails, later: its text goes
    // with it for the message.
    bool koes = bindes && utsatt && mdlhost_dbQueues();
    if (!bindes || koes || mdlhost_dbLogging())
        InsertTekst(inn.hode, rad, antall, sql);
    fellesIBruk = fellesIBruk || brukFelles;
    int sendt;
    if (!bindes) {
        sendt = SendSql(sql);
    } else if (koes) {
        sendt = mdlhost_dbQueueValues(inn.sql.c_str(), sql.c_str(), static_cast<int>(verdier.size()), verdier.data(),
                                      InnsettingFeilet, nullptr, UtsattTag(tabell, rad[0].verdi.lang)) == 0
                    ? 0
                    : DB_FEIL;
        if (sendt != 0)
            MeldKommandoFeil(sql.c_str());
    } else {
        sendt = mdlhost_dbExecValues(inn.sql.c_str(), sql.empty() ? nullptr : sql.c_str(),
                                     static_cast<int>(verdier.size()), verdier.data()) == 0
                    ? 0
                    : DB_FEIL;
        if (sendt != 0) {
            if (sql.empty())
                InsertTekst(inn.hode, rad, antall, sql);
            MeldKommandoFeil(sql.c_str());
        }
    }
    if (brukFelles)
        fellesIBruk = false;
    if (sendt != 0) {
        rad[0] = forrige;
        // Another writer may have taken the number: ask again next time.
        if (bufret)
            bufret->storsteKjent = 0;
        return DB_FEIL;
    }
    if (bufret) {
        bufret->storsteMslink = rad[0].verdi.lang;
        LeggTilRadIBuffer(bufret, rad, antall);
    }
    return 0;
}

int OppdaterRad(const char *tabell, DbKolonne *rad, int antall)
{
    if (!HarMslink(tabell, rad, antall))
        return DB_FEIL;
    if (antall <= 1)
        return 0;
    KuttTekster(tabell, rad, antall);
    std::vector<std::string> setninger;
    for (int fra = 1; fra < antall; fra += 99) {
        std::string par;
        for (int k = fra; k < antall && k < fra + 99; ++k) {
            if (!ErKjentType(rad[k].type))
                continue;
            if (rad[k].erstattet) {
                toolSubsystem_printf("Tabellen %s, kolonne %s: teksten har tegn utenfor ISO 8859-1 og "
                                     "blir st\xE5" "ende som den er.\n",
                                     tabell, rad[k].navn);
                continue;
            }
            par += (par.empty() ? "" : ", ") + SqlNavn(rad[k].navn) + "=" + SqlVerdi(rad[k]);
        }
        if (par.empty())
            continue;
        std::string sql = "update " + SqlNavn(tabell) + " set " + par + " where mslink=" +
                          std::to_string(static_cast<long>(rad[0].verdi.lang)) + ";";
        if (sql.size() > 2999) {
            toolSubsystem_printf("ERROR!!! For lang 'SQL-update' kommando:\n%s\n", sql.c_str());
            return DB_FEIL;
        }
        Utfyll128(sql);
        setninger.push_back(std::move(sql));
    }
    // All groups of a row or none: a half-updated row would disagree with
    // the cache.
    bool egen = setninger.size() > 1 && mdlhost_dbBegin() == 0;
    for (auto &sql : setninger) {
        if (SendSql(sql) != 0) {
            if (egen)
                mdlhost_dbRollback();
            return DB_FEIL;
        }
        // A row that is not there is not updated: the caller must not link
        // an element to it.
        if (mdlhost_dbChangedRows() == 0) {
            toolSubsystem_printf("Tabellen %s: ingen rad med mslink %ld \xE5 oppdatere.\n", tabell,
                                 static_cast<long>(rad[0].verdi.lang));
            if (egen)
                mdlhost_dbRollback();
            return DB_FEIL;
        }
    }
    if (egen && mdlhost_dbCommit() != 0)
        return DB_FEIL;
    if (DbTabell *t = FinnBufretTabell(tabell))
        OppdaterRadIBuffer(t, rad, antall);
    return 0;
}

long FinnEllerSettInnRad(DbKolonne *rad, int antall, const char *tabell)
{
    if (!HarMslink(tabell, rad, antall))
        return 0;
    long mslink = 0;
    if (FinnMslinkForVerdier(&mslink, tabell, rad, antall))
        return mslink;
    if (SettInnRad(tabell, rad, antall, 1) != 0)
        return 0;
    return rad[0].verdi.lang;
}

int LagreRadOgLink(MSElement *element, const char *tabell, DbKolonne *rad, int antall, int gjenbruk)
{
    if (!HarMslink(tabell, rad, antall))
        return DB_FEIL;
    if (gjenbruk) {
        long mslink = 0;
        if (FinnMslinkForVerdier(&mslink, tabell, rad, antall)) {
            rad[0].verdi.lang = static_cast<int32_t>(mslink);
            rad[0].harVerdi = 1;
        } else if (SettInnRad(tabell, rad, antall, 1) != 0) {
            return DB_FEIL;
        }
    } else if (SettInnRad(tabell, rad, antall, 0) != 0) {
        return DB_FEIL;
    }
    DatabaseLink link{};
    int props = 0;
    if (mdlDB_buildLink(&link, geoProject_getFeatureLinkageType(geoProject_getActive()), &props, tabell,
                        rad[0].verdi.lang) != 0)
        return DB_FEIL;
    uint16_t ord[MDLDB_LINK_WORDS];
    int bytes = 0;
    if (mdlDB_encodeLink(ord, &bytes, &link) != 0 || mdlElement_appendAttributes(element, bytes / 2, ord) != 0)
        return DB_FEIL;
    return 0;
}

int LesRadForMslink(DbKolonne **rad, int *antall, const char *tabell, long mslink)
{
    *rad = nullptr;
    *antall = 0;
    if (DbTabell *t = FinnBufretTabell(tabell)) {
        if (t->antallKolonner < 1 || t->kolonner[0].type != DB_LANG || std::strcmp(t->kolonner[0].navn, "mslink") != 0 ||
            !t->celler)
            return DB_FEIL;
        // The first row of the mslink, as a scan of every row finds it.
        RadIndeks *indeks = HeltRadIndeks(t);
        for (; indeks->mslinkDekket < t->antallRader; ++indeks->mslinkDekket)
            if (const DbVerdi *m = t->celler[0][indeks->mslinkDekket])
                indeks->perMslink.emplace(m->lang, indeks->mslinkDekket);
        auto funnet = mslink >= INT32_MIN && mslink <= INT32_MAX
                          ? indeks->perMslink.find(static_cast<int32_t>(mslink))
                          : indeks->perMslink.end();
        if (funnet != indeks->perMslink.end()) {
            const int r = funnet->second;
            DbKolonne *ny = NyRad(t->antallKolonner);
            if (!ny)
                return DB_FEIL;
            for (int k = 0; k < t->antallKolonner; ++k) {
                ny[k].type = t->kolonner[k].type;
                ny[k].bredde = t->kolonner[k].bredde;
                zvlib::copyText(ny[k].navn, t->kolonner[k].navn);
                if (t->celler[k][r]) {
                    KopierVerdi(&ny[k].verdi, t->celler[k][r], ny[k].type);
                    ny[k].harVerdi = 1;
                }
            }
            *rad = ny;
            *antall = t->antallKolonner;
            return 0;
        }
        return DB_FEIL;
    }
    std::string sql = "select * from " + SqlNavn(tabell) + " where mslink = " + std::to_string(mslink);
    if (mdlDB_openCursor(sql.c_str()) != 0)
        return DB_FEIL;
    MS_SQLDA d{};
    if (mdlDB_fetchRow(&d) != 0 || d.numColumns < 1) {
        mdlDB_closeCursor();
        return DB_FEIL;
    }
    DbKolonne *ny = NyRad(d.numColumns);
    if (!ny) {
        mdlDB_closeCursor();
        return DB_FEIL;
    }
    for (int k = 0; k < d.numColumns; ++k) {
        ny[k].type = static_cast<uint16_t>(d.columns[k].type);
        ny[k].bredde = ny[k].type == DB_TEKST ? d.columns[k].length : 0;
        zvlib::copyText(ny[k].navn, d.columns[k].name);
        TilSmaaBokstaver(ny[k].navn);
        // Present values are marked, as in the cached road.
        if (d.values[k] && ErKjentType(ny[k].type)) {
            VerdiFraTekst(&ny[k].verdi, d.values[k], ny[k].type);
            ny[k].harVerdi = 1;
            ny[k].erstattet = mdlhost_dbSubstituted(k) ? 1 : 0;
        }
    }
    mdlDB_closeCursor();
    *rad = ny;
    *antall = d.numColumns;
    return 0;
}

// --- names ---------------------------------------------------------------------------------

int TabellnavnForEntitet(char *navn, int entitet)
{
    navn[0] = '\0';
    const GeoControlBlock *fcb = mdlhost_gisControlBlock();
    if (!fcb || entitet < 1)
        return DB_FEIL;
    for (int i = 0; i < fcb->entityCount; ++i)
        if (fcb->entityNumbers[i] == entitet && fcb->entityTables[i] && *fcb->entityTables[i]) {
            zvlib::copyText(navn, DB_MAKS_TABELLNAVN + 1, fcb->entityTables[i]);
            return 0;
        }
    return DB_FEIL;
}

int ErIdKolonne(const char *kolonne)
{
    size_t n = kolonne ? std::strlen(kolonne) : 0;
    if (n < 2)
        return 0;
    return std::strcmp(kolonne + n - 2, "ID") == 0 || std::strcmp(kolonne + n - 2, "id") == 0;
}

static std::string SmaaTekst(const char16_t *w)
{
    std::string s = GGSmal(w);
    TilSmaaBokstaver(s.data());
    return s;
}

namespace {

// The join catalogue's names as narrow texts, made again when the
// catalogue differs from the one they were made from: every key column of
// every object asks for its join.
struct SmaleJoins {
    std::vector<GeoJoin> kilde;
    struct Navn {
        std::string table0, index0, table1, index1, value1; // table1.. lower-cased
    };
    std::vector<Navn> navn;

    const std::vector<Navn> &For(const GeoJoin *joins, int antall)
    {
        size_t n = joins && antall > 0 ? static_cast<size_t>(antall) : 0;
        if (n == kilde.size() && (n == 0 || std::memcmp(kilde.data(), joins, n * sizeof(GeoJoin)) == 0))
            return navn;
        kilde.assign(joins, joins + n);
        navn.clear();
        for (const GeoJoin &j : kilde)
            navn.push_back({GGSmal(j.table0), GGSmal(j.index0), SmaaTekst(j.table1), SmaaTekst(j.index1),
                            SmaaTekst(j.value1)});
        return navn;
    }
};

} // namespace

int FinnJoinDefinisjon(const char *tabell, const char *kolonne, char *tabell1, char *indeks1, char *verdi1)
{
    tabell1[0] = indeks1[0] = verdi1[0] = '\0';
    const GeoControlBlock *fcb = mdlhost_gisControlBlock();
    if (!fcb || !ErIdKolonne(kolonne))
        return 0;
    std::string t = tabell, k = kolonne;
    TilStoreBokstaver(t.data());
    TilStoreBokstaver(k.data());
    static SmaleJoins smale;
    for (const SmaleJoins::Navn &j : smale.For(fcb->joins, fcb->joinCount)) {
        if (j.table0 != t || j.index0 != k)
            continue;
        // A longer name cut to fit would name another table or column.
        if (!zvlib::copyWhole(tabell1, DB_MAKS_TABELLNAVN + 1, j.table1.c_str()) ||
            !zvlib::copyWhole(indeks1, DB_MAKS_TABELLNAVN + 1, j.index1.c_str()) ||
            !zvlib::copyWhole(verdi1, DB_MAKS_TABELLNAVN + 1, j.value1.c_str())) {
            tabell1[0] = indeks1[0] = verdi1[0] = '\0';
            return 0;
        }
        return *tabell1 && *indeks1 && *verdi1 ? 1 : 0;
    }
    return 0;
}
