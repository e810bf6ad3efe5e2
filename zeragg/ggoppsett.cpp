// Project set-up from a theme table (categories from the FKB groups,
// features from the theme rows, the four templates for unknown themes),
// the database check with its log, and levels from the project's features.
//
// Sections: statements - set-up - database check - levels from features.
#include "ggoppsett.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "brukerdata.h"
#include "kartmotor.h"
#include "kommandoer.h"
#include "mdlhost.h"
#include "zeraggdb.h"
#include "zvliberror.h"
#include "zvlibfii.h"
#include "zvlibmem.h"
#include "zvlibutil.h"

namespace {

constexpr int MELDING_LISTE = 5;
constexpr int BOKS_SPORSMAAL = 194;
constexpr int BOKS_FEIL = 17;
constexpr int DIALOG_TEMAFIL = 10;
constexpr int DIALOG_DATAKILDE = 11;
// Generated object-type themes run from 0001 to 9999; reaching this number means none is left.
constexpr int MAKS_OBJEKTTYPER = 10000; // themes of four digits

// ---- statements -----------------------------------------------------------------

// Sends one statement; a failure is named on the text window and the
// caller goes on.
void Send(const std::string &sql)
{
    if (mdlDB_processSQL(sql.c_str()) != 0)
        toolSubsystem_printf("Feil i kommando: %s\n", sql.c_str());
}

// Formats one number with the given format into a 64-byte buffer, for example 2.5 with "%.2f" as
// "2.50".
std::string Tall(const char *format, double verdi)
{
    char tekst[64];
    snprintf(tekst, sizeof tekst, format, verdi);
    return tekst;
}

// A level that is a whole number stands as it is; any other text is
// quoted, so it can never change the statement.
std::string Nivaa(const char *nivaa)
{
    const char *p = nivaa;
    if (*p == '-')
        p++;
    // A lone "-" is no number, since nothing follows the sign. "-12" stays -12, and "12a" is
    // quoted.
    bool heltall = *p != '\0';
    for (; *p; p++)
        heltall = heltall && isdigit(static_cast<unsigned char>(*p));
    return heltall ? std::string(nivaa) : SqlTekst(nivaa[0] ? nivaa : nullptr);
}

// An object type given makes the row one of the object-type table the
// import finds elements without a theme by.
std::string FeatureSetning(int mslink, const char *kode, const char *navn, int kategori, int ftype,
                           const std::string &nivaa, int stil, int vekt, int farge, int felement, double hoyde,
                           double bredde, int font, const std::string &bibliotek, const std::string &celle,
                           double celleskala, const char *objtype = nullptr)
{
    // OBJTYPE is named and valued only for a non-empty object type; other rows keep the shorter
    // column list.
    bool medObjtype = objtype != nullptr && objtype[0] != '\0';
    // Values must follow the column list. nivaa, bibliotek and celle go in as given, so callers
    // pass them already quoted or as NULL (through Nivaa, SqlTekst or 'zvzera'), while kode, navn
    // and objtype are quoted here. The text height also fills FLINESPACE. Angle, justification and
    // the stream and snap columns take fixed values.
    return "insert into feature (MSLINK,FCODE,FNAME,CATEGORY,TABLENAME,FTYPE,FLEVEL,FSTYLE,FWEIGHT,FCOLOR,DIGCMD,"
           "FELEMENT,FANGLE,FHEIGHT,FWIDTH,FLINESPACE,LINELENGTH,FFONT,FSYMBOL,FJUSTIFICATION,CELLLIBRARY,FCELLNAME,"
           "CELLSCALE,STREAMDELTA,STREAMTOLERANCE,STREAMUNIT,SNAPTYPE,SNAPTOLERANCE,NEWDUP" +
           std::string(medObjtype ? ",OBJTYPE" : "") + ") values (" +
           std::to_string(mslink) + "," + SqlTekst(kode) + "," + SqlTekst(navn) + "," + std::to_string(kategori) +
           ",NULL," + std::to_string(ftype) + "," + nivaa + "," + std::to_string(stil) + "," +
           std::to_string(vekt) + "," + std::to_string(farge) + ",NULL," + std::to_string(felement) + ",'0'," +
           Tall("%.2f", hoyde) + "," + Tall("%.2f", bredde) + "," + Tall("%.2f", hoyde) + ",0," +
           std::to_string(font) + ",NULL,'2'," + bibliotek + "," + celle + "," + Tall("%.2f", celleskala) +
           ",0,0,NULL,0,10,0" + (medObjtype ? "," + SqlTekst(objtype) : std::string()) + ");";
}

// A row whose theme is 0 stands for its object type alone.
bool ErObjekttypeRad(int r)
{
    // The theme is read up to MT_FIELD_LEN without needing a terminator. "0000" with an object
    // type is such a row; an empty theme, or "0010", is not.
    size_t n = strnlen(Mstemtab.tema[r], MT_FIELD_LEN);
    bool null = n > 0;
    for (size_t i = 0; i < n; i++)
        null = null && Mstemtab.tema[r][i] == '0';
    return null && Mstemtab.objtype[r][0] != '\0';
}

// The object type as the engine compares it: letters of either case alike.
std::string ObjekttypeNokkel(const char *objtype)
{
    std::string s;
    // A to Z and the bytes 0xC0 to 0xDE, except 0xD7, are made lower case by adding 32. Two rows
    // whose object types differ only in case therefore share one number. The key is cut at
    // MT_FIELD_LEN.
    for (const char *p = objtype; s.size() < MT_FIELD_LEN && *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            c = static_cast<unsigned char>(c + 32);
        s += char(c);
    }
    return s;
}

// The feature code of each theme row.  An object-type row gets a theme of
// four digits of its own, the same for every row of its object type, so
// that the import finds the feature of an element's own type letter from
// the object type alone; numbers that are themes of the table are passed
// over.
std::vector<std::string> FeatureKoder(int rader)
{
    // koder holds one code per row, and an empty code means the row gets no feature. nummer maps
    // each object-type key to its number, 0 for none. neste is the last number tried, so numbers
    // rise across object types.
    std::vector<std::string> koder(static_cast<size_t>(rader));
    std::map<std::string, int> nummer;
    int neste = 0;
    // A number is free only when no row of the table has it as its theme.
    auto ledig = [rader](const char *tema) {
        for (int r = 0; r < rader; r++)
            if (strncmp(Mstemtab.tema[r], tema, MT_FIELD_LEN) == 0)
                return false;
        return true;
    };
    for (int r = 0; r < rader; r++) {
        if (!ErObjekttypeRad(r)) {
            // An ordinary row's code is its theme followed by its data-type letter, for example
            // 2001 and L giving 2001L.
            koder[size_t(r)] = std::string(Mstemtab.tema[r], strnlen(Mstemtab.tema[r], MT_FIELD_LEN)) +
                               Mstemtab.datatype[r];
            continue;
        }
        // Only the first row of an object type draws a number; later rows reuse it. With 0001 a
        // theme of the table, the first object type gets 0002 and the next gets 0003.
        auto [plass, ny] = nummer.try_emplace(ObjekttypeNokkel(Mstemtab.objtype[r]), 0);
        char tema[16] = "";
        if (ny) {
            do
                snprintf(tema, sizeof tema, "%04d", ++neste);
            while (neste < MAKS_OBJEKTTYPER && !ledig(tema));
            // When the counter reaches 10000 the type keeps 0. Later new types also get 0, since
            // the counter only rises.
            plass->second = neste < MAKS_OBJEKTTYPER ? neste : 0;
        }
        if (plass->second == 0) {
            // Four digits hold no more: the row is named and left.
            if (ny)
                toolSubsystem_printf("For mange objekttyper; %s f\xE5r ingen feature.\n", Mstemtab.objtype[r]);
            continue;
        }
        snprintf(tema, sizeof tema, "%04d", plass->second);
        koder[size_t(r)] = std::string(tema) + Mstemtab.datatype[r];
    }
    return koder;
}

// Writes the companion ugfeature row of a feature, with only FEATURE set and every other column
// NULL. It is written for each feature row and each template.
void UgFeatureSetning(int mslink)
{
    Send("insert into ugfeature (FEATURE,ELOCK,FCLASS,FPRIORITY,INFOMODE,DAS,DPRIO,FORDER,DESCR,LSSCALE,DASHSCALE,"
         "GAPSCALE,STARTWIDTH,ENDWIDTH,PHASE,PHASETYPE,SLANT,CS,UNDERLINE,VERTICAL,FRACTION,LSNAME) values (" +
         std::to_string(mslink) +
         ",NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
         "NULL);");
}

void OppdaterLinje(CompletionBar *linje, const char *tekst, int gjort, int av)
{
    // Without a bar, or with a total of 0, nothing is updated, which avoids a division by zero. 3
    // of 12 shows 25 percent.
    if (linje != nullptr && av > 0)
        mdlDialog_completionBarUpdate(linje, tekst, 100 * gjort / av);
}

} // namespace

// ---- set-up ------------------------------------------------------------------------

int FinnNesteMslink(const char *tabell, int *neste)
{
    // An empty table gives largest 0 and next mslink 1 with no question asked. Otherwise the user
    // is asked, and only answer 3 goes on; a largest of 41 gives 42, so new rows follow the
    // existing ones.
    long storste = 0;
    if (mdlDB_largestMslink(tabell, &storste) != 0) {
        char feil[512] = "";
        mdlDB_getErrorText(feil, sizeof feil);
        if (feil[0])
            toolSubsystem_printf("%s\n", feil);
        return DB_FEIL;
    }
    if (storste > 0 && zvlibError_rscMsgBoxPrintf(BOKS_SPORSMAAL, MELDING_LISTE, 100, tabell) != 3)
        return DB_FEIL;
    *neste = int(storste + 1);
    return 0;
}

void OpprettKategorierFraFkbGrupper(int forste, CompletionBar *linje)
{
    // The group count is held between 0 and FKB_MAX_GROUPS. Group i becomes category forste + i,
    // with its index level equal to its mslink.
    int antall = Fkbtab.count < 0 ? 0 : (Fkbtab.count > FKB_MAX_GROUPS ? FKB_MAX_GROUPS : Fkbtab.count);
    for (int i = 0; i < antall; i++) {
        const char *gruppe = Fkbtab.group[i];
        int n = forste + i;
        // The design-file extension: the group's first three letters.
        char filtype[4] = {};
        for (int k = 0; k < 3 && gruppe[k]; k++)
            filtype[k] = char(tolower(static_cast<unsigned char>(gruppe[k])));
        Send("INSERT INTO category (MSLINK,CNAME,INDEXNAME,INDEXLEVEL) values (" + std::to_string(n) + "," +
             SqlTekst(gruppe) + ",'index.dgn'," + std::to_string(n) + ");");
        Send("INSERT INTO ugcategory (CATEGORY,DEFAULTF,OLAP,FOREIGNF,DGNFEX) values (" + std::to_string(n) +
             ",0,0,0," + SqlTekst(filtype) + ");");
        OppdaterLinje(linje, "FKB-grupper -> Category", i + 1, antall);
    }
}

int LesTemaBeskrivelser(TemaBeskrivelse *poster, const char *temaFil, int maks)
{
    ZvlibFii fii{};
    // A missing argument or a file that cannot be opened reads no record and returns 0.
    if (poster == nullptr || maks <= 0 || temaFil == nullptr || zvlibFii_open(&fii, temaFil, "r") != 0)
        return 0;
    int antall = 0;
    char ord[ZVLIB_FII_TEXT_LEN];
    while (antall < maks && zvlibFii_readNewLine(&fii) == 0) {
        zvlibFii_readSubString(&fii, " \t", ord);
        // Blank lines, and lines beginning with '!' or '.', are comments.
        if (ord[0] == '\0' || ord[0] == '!' || ord[0] == '.')
            continue;
        // The key is the first word joined to the third. The second word must be there but is not
        // used, so "2001 x L" gives 2001L. A line with fewer than three words is passed over
        // without taking a record.
        std::string nokkel = ord;
        zvlibFii_readSubString(&fii, " \t", ord);
        if (ord[0] == '\0')
            continue;
        zvlibFii_readSubString(&fii, " \t", ord);
        if (ord[0] == '\0')
            continue;
        nokkel += ord;
        // A record is taken for each line that reaches this point, even one whose key is too long;
        // that record keeps the key the caller zeroed. Records follow line order, so record r is
        // only ever matched against row r.
        TemaBeskrivelse &p = poster[antall++];
        // A longer key matches no feature code: it is not kept.
        if (nokkel.size() < sizeof p.nokkel)
            memcpy(p.nokkel, nokkel.c_str(), nokkel.size() + 1);
        // Of the two pieces read up to '!', the second is kept as the description, cut to fit the
        // field with a terminator.
        zvlibFii_readSubString(&fii, "!", ord);
        zvlibFii_readSubString(&fii, "!", ord);
        size_t n = strnlen(ord, sizeof p.beskrivelse - 1);
        memcpy(p.beskrivelse, ord, n);
        p.beskrivelse[n] = '\0';
    }
    zvlibFii_close(&fii);
    return antall;
}

void OpprettFeaturesFraTemaer(int forsteFeature, int forsteKategori, CompletionBar *linje, const char *temaFil)
{
    // The row count is held between 0 and MT_MAX_ROWS.
    int rader = Mstemtab.rowCount < 0 ? 0 : (Mstemtab.rowCount > MT_MAX_ROWS ? MT_MAX_ROWS : Mstemtab.rowCount);
    TemaBeskrivelse *poster = nullptr;
    if (rader > 0) {
        // Records are zeroed before reading, so a record the file leaves unfilled has an empty key
        // and description. When the allocation fails, poster stays null and no name gets a
        // description.
        poster = static_cast<TemaBeskrivelse *>(zvlibMem_mallocRscErrorPrintf(sizeof(TemaBeskrivelse) * rader, 20005, 14));
        if (poster != nullptr) {
            memset(poster, 0, sizeof(TemaBeskrivelse) * rader);
            LesTemaBeskrivelser(poster, temaFil, rader);
        }
    }
    std::vector<std::string> koder = FeatureKoder(rader);
    for (int r = 0; r < rader; r++) {
        const char *bokstav = Mstemtab.datatype[r];
        // Of a run of rows with the same code only the last counts.
        if (koder[size_t(r)].empty() || (r + 1 < rader && koder[size_t(r)] == koder[size_t(r) + 1]))
            continue;
        bool objekttype = ErObjekttypeRad(r);
        int kategori = 0;
        // The category is forsteKategori plus the index of the row's FKB group, matching the
        // numbering of OpprettKategorierFraFkbGrupper. A group that is not found gives category 0.
        for (int j = 0; j < Fkbtab.count && j < FKB_MAX_GROUPS; j++)
            if (strcmp(Fkbtab.group[j], Mstemtab.fkbGroup[r]) == 0) {
                kategori = forsteKategori + j;
                break;
            }
        std::string kode = koder[size_t(r)], navn = kode;
        // An object-type row is named code_objtype. Any other row is named code_description only
        // when record r's key equals its code and the description is not empty; otherwise it keeps
        // the bare code.
        if (objekttype)
            navn += std::string("_") + Mstemtab.objtype[r];
        else if (poster != nullptr && kode == poster[r].nokkel && poster[r].beskrivelse[0] != '\0')
            navn += std::string("_") + poster[r].beskrivelse;
        char b = bokstav[0];
        int mslink = forsteFeature + r;
        std::string celle = "NULL", bibliotek = "NULL";
        // Point rows get the row's cell name and the library 'zvzera', and after the feature an
        // AUTOPLACE command row.
        if (b == 'P') {
            char navnCelle[ZERA_CELL_LEN];
            mdlCnv_convertUnicodeToMultibyte(Mstemtab.cell[r], -1, navnCelle, sizeof navnCelle);
            celle = SqlTekst(navnCelle);
            bibliotek = "'zvzera'";
        }
        // Area rows get ftype 97. felement is 17 for text, 2 for points and 0 otherwise. The cell
        // scale is the row's X scale.
        Send(FeatureSetning(mslink, kode.c_str(), navn.c_str(), kategori, b == 'F' ? 97 : 0,
                            Nivaa(Mstemtab.level[r]), Mstemtab.style[r], Mstemtab.weight[r], Mstemtab.colour[r],
                            b == 'T' ? 17 : (b == 'P' ? 2 : 0), Mstemtab.textHeight[r], Mstemtab.textWidth[r],
                            Mstemtab.font[r], bibliotek, celle, Mstemtab.cellScaleX[r],
                            objekttype ? Mstemtab.objtype[r] : nullptr));
        UgFeatureSetning(mslink);
        OppdaterLinje(linje, "ZERA-tema -> Feature", r + 1, rader);
        if (b == 'P')
            Send("insert into ugcommand (FEATURE,CNAME,KEYINCMD,SQLSTMT,CLASS) values (" + std::to_string(mslink) +
                 ",'AUTOPLACE','PLACE CELL',NULL,0);");
    }
    if (poster != nullptr)
        dlmSystem_mdlFree(poster);

    struct Mal {
        const char *kode, *navn;
        int ftype, felement;
        double hoyde;
        int font;
        const char *bibliotek, *celle;
        double skala;
    } maler[] = {
        {"UDEFP", "Ukjent punkttema", 0, 2, 0.0, 0, "'zvzera'", "'KRYSS'", 1.0},
        {"UDEFL", "Ukjent linjetema", 3, 0, 0.0, 0, "NULL", "NULL", 0.0},
        {"UDEFT", "Ukjent teksttema", 96, 17, 10.0, 1, "NULL", "NULL", 0.0},
        {"UDEFF", "Ukjent flatetema", 97, 0, 0.0, 0, "NULL", "NULL", 0.0},
    };
    // The templates take the four mslinks after the whole row range, from forsteFeature + rader
    // on, so they never meet a row's mslink even when rows were skipped. Each is on level 63, in
    // category 0.
    int forsteMal = forsteFeature + rader;
    for (int i = 0; i < 4; i++) {
        const Mal &m = maler[i];
        Send(FeatureSetning(forsteMal + i, m.kode, m.navn, 0, m.ftype, "63", 0, 0, 0, m.felement, m.hoyde, m.hoyde,
                            m.font, m.bibliotek, m.celle, m.skala));
    }
    // The templates' ugfeature rows are written after all four features.
    for (int i = 0; i < 4; i++)
        UgFeatureSetning(forsteMal + i);
}

int OpprettGGKategorierOgFeatures(char *)
{
    // Returns 0 on every path, including a cancelled or failed set-up.
    if (brukerDataP == nullptr)
        return 0;
    zeraBrukerGrensesnittData &d = *brukerDataP;
    char kilde[MDLDB_SOURCE_SIZE] = "";
    int koblet = mdlDB_activeDatabase(kilde);
    snprintf(d.databaseNavn, sizeof d.databaseNavn, "%s", kilde);
    // The data-source dialog is shown until a non-empty name connects or the user leaves; an empty
    // name counts as not connected.
    while (d.databaseNavn[0] == '\0' || koblet != 0) {
        int handling = ACTIONBUTTON_CANCEL;
        mdlDialog_openModal(&handling, nullptr, DIALOG_DATAKILDE);
        if (handling != ACTIONBUTTON_OK)
            return 0;
        koblet = d.databaseNavn[0] ? mdlDB_activeDatabase(d.databaseNavn) : -1;
    }
    // A project that takes no writes is said before anything is asked,
    // not found out row by row.
    if (mdlhost_dbReadOnly() == 1) {
        zvlibError_msgBoxPrintf(BOKS_FEIL, "Databasen %s kan ikke skrives til.", d.databaseNavn);
        return 0;
    }
    int handling = ACTIONBUTTON_CANCEL;
    mdlDialog_openModal(&handling, nullptr, DIALOG_TEMAFIL);
    if (handling != ACTIONBUTTON_OK)
        return 0;
    // The theme file named in the dialog is read first; a non-zero result ends set-up before any
    // mslink is looked up.
    if (LesTemafil(d.temaFil) != 0)
        return 0;
    int forsteKategori = 0, forsteFeature = 0;
    // Both mslink bases are found before any row is written. A refusal for category stops before
    // feature is asked.
    if (FinnNesteMslink("category", &forsteKategori) != 0 || FinnNesteMslink("feature", &forsteFeature) != 0)
        return 0;
    // A project made by the host has the catalogue only: the ZERA tables
    // come with the set-up (those there already stay as they are).
    LagZeraTabeller();
    CompletionBar *linje = mdlDialog_completionBarOpen("");
    // Categories are written before the features, whose category numbers count from
    // forsteKategori.
    OpprettKategorierFraFkbGrupper(forsteKategori, linje);
    OpprettFeaturesFraTemaer(forsteFeature, forsteKategori, linje, d.temaFil);
    if (linje != nullptr)
        mdlDialog_completionBarClose(linje);
    return 0;
}

// ---- database check ---------------------------------------------------------------

namespace {

// One run of the check: the database's tables (lower case, sorted, once
// each) and the messages in the order they were found.
struct Kontroll {
    // tabeller must stay sorted and free of duplicates for erTabell's binary search;
    // KontrollerGGZeraDatabase sorts and deduplicates it before any lookup.
    std::vector<std::string> tabeller;
    std::vector<std::string> meldinger;
    CompletionBar *linje = nullptr;

    // Formats into 1024 bytes, cutting longer text; a format with one %s ignores b.
    void melding(const char *format, const char *a, const char *b = "")
    {
        char tekst[1024];
        snprintf(tekst, sizeof tekst, format, a, b);
        meldinger.push_back(tekst);
    }
    bool erTabell(const std::string &navn) const
    {
        return std::binary_search(tabeller.begin(), tabeller.end(), navn);
    }
};

std::string Smaa(const char *tekst)
{
    // Null gives empty text; bytes are folded one by one with tolower.
    std::string s = tekst ? tekst : "";
    for (char &c : s)
        c = char(tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Tekst8(const char16_t *tekst)
{
    char ut[256];
    mdlCnv_convertUnicodeToMultibyte(tekst, -1, ut, sizeof ut);
    return ut;
}

bool KolonneFinnesIBufret(const DbTabell *t, const std::string &kolonne)
{
    // A null table has no columns. Names are compared exactly, so callers pass lower-case names.
    for (int i = 0; t && i < t->antallKolonner; i++)
        if (kolonne == t->kolonner[i].navn)
            return true;
    return false;
}

bool KolonneFinnesIDb(const std::vector<std::string> &tabeller, const std::string &kolonne)
{
    // Returns true when any of the given tables has the column, compared in lower case. Tables
    // that cannot be described are passed over, and each descriptor is freed.
    for (const std::string &tabell : tabeller) {
        MS_SQLDA beskrivelse{};
        if (mdlDB_describeTable(tabell.c_str(), &beskrivelse) != 0)
            continue;
        bool funnet = false;
        for (int i = 0; i < beskrivelse.numColumns && !funnet; i++)
            funnet = Smaa(beskrivelse.columns[i].name) == kolonne;
        mdlDB_freeSQLDADescriptor(&beskrivelse);
        if (funnet)
            return true;
    }
    return false;
}

void SjekkTegn(Kontroll &k, const char *navn, const char *tabell)
{
    // There is at most one message per name, for the first byte that is a hyphen or one of the six
    // bytes in the list; for example "kp-1" in veg gives the hyphen column message.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(navn); *p; p++) {
        bool norsk = strchr("\xC6\xD8\xC5\xE6\xF8\xE5", *p) != nullptr;
        if (!norsk && *p != '-')
            continue;
        // With a table, the name is one of its columns; without one, it is a table name.
        if (tabell != nullptr)
            k.melding(norsk ? "FEIL!  Kolonnenavnet '%s' i tabell '%s' inneholder norske tegn (\xC6\xD8\xC5\xE6\xF8\xE5)."
                            : "FEIL!  Kolonnenavnet '%s' i tabell '%s' inneholder bindestrek (-).",
                      navn, tabell);
        else
            k.melding(norsk ? "FEIL!  Tabellnavnet '%s' inneholder norske tegn (\xC6\xD8\xC5\xE6\xF8\xE5)."
                            : "FEIL!  Tabellnavnet '%s' inneholder bindestrek (-).",
                      navn);
        return;
    }
}

void Steg(Kontroll &k, const char *tekst, int i, int n)
{
    // Shows i of n as a percentage, 0 when n is 0; 5 of 20 shows 25.
    if (k.linje != nullptr)
        mdlDialog_completionBarUpdate(k.linje, tekst, n > 0 ? 100 * i / n : 0);
}

void SjekkJoin(Kontroll &k, const GeoJoin &j)
{
    // All five names are lower-cased so they meet the lower-case table list and the cached column
    // names.
    std::string t0 = Smaa(Tekst8(j.table0).c_str()), i0 = Smaa(Tekst8(j.index0).c_str()),
                t1 = Smaa(Tekst8(j.table1).c_str()), i1 = Smaa(Tekst8(j.index1).c_str()),
                v1 = Smaa(Tekst8(j.value1).c_str());
    const char *index0Melding =
        "FEIL!  Navnet '%s' i kolonne 'index0' i tabell 'ugjoin_cat' finnes ikke som kolonnenavn i tabell '%s'.";
    // When table0 is cached, its index0 column is looked up there, index0 must end in id, and a
    // column navn in table1's cache draws a warning. A database table that is not cached is
    // searched through all tables for the column. A table in neither place gives the missing-table
    // error and no column checks.
    if (const DbTabell *t = FinnBufretTabell(t0.c_str())) {
        if (!KolonneFinnesIBufret(t, i0))
            k.melding(index0Melding, i0.c_str(), t0.c_str());
        if (!ErIdKolonne(i0.c_str()))
            k.melding("FEIL!  Navnet '%s' i kolonne 'index0' i tabell 'ugjoin_cat' slutter ikke p\xE5 'id'.",
                      i0.c_str());
        if (KolonneFinnesIBufret(FinnBufretTabell(t1.c_str()), "navn"))
            k.melding("ADVARSEL!  Kolonne 'navn' i ZERA referansetabell '%s' kan fjernes.", t1.c_str());
    } else if (k.erTabell(t0)) {
        if (!KolonneFinnesIDb(k.tabeller, i0))
            k.melding(index0Melding, i0.c_str(), t0.c_str());
    } else {
        k.melding("FEIL!  Navnet '%s' i kolonne 'table0' i tabell 'ugjoin_cat' finnes ikke som en tabell i databasen.",
                  t0.c_str());
    }
    const char *index1Melding =
        "FEIL!  Navnet '%s' i kolonne 'index1' i tabell 'ugjoin_cat' finnes ikke som kolonnenavn i tabell '%s'.";
    const char *value1Melding =
        "FEIL!  Navnet '%s' i kolonne 'value1' i tabell 'ugjoin_cat' finnes ikke som kolonnenavn i tabell '%s'.";
    // table1 is checked in the same order, with index1 and value1 checked alike.
    if (const DbTabell *t = FinnBufretTabell(t1.c_str())) {
        if (!KolonneFinnesIBufret(t, i1))
            k.melding(index1Melding, i1.c_str(), t1.c_str());
        if (!KolonneFinnesIBufret(t, v1))
            k.melding(value1Melding, v1.c_str(), t1.c_str());
    } else if (k.erTabell(t1)) {
        if (!KolonneFinnesIDb(k.tabeller, i1))
            k.melding(index1Melding, i1.c_str(), t1.c_str());
        if (!KolonneFinnesIDb(k.tabeller, v1))
            k.melding(value1Melding, v1.c_str(), t1.c_str());
    } else {
        k.melding("FEIL!  Navnet '%s' i kolonne 'table1' i tabell 'ugjoin_cat' finnes ikke som en tabell i databasen.",
                  t1.c_str());
    }
}

void SkrivDbKontrollLogg(const Kontroll &k)
{
    char sti[MDLHOST_MAXFILELENGTH];
    DbKontrollLoggSti(sti, sizeof sti);
    // The log is opened with "w", so each run replaces the last one. A file that cannot be opened
    // is named in a message box, and no log is written.
    FILE *fp = dlmSystem_mdlFopen(sti, "w");
    if (fp == nullptr) {
        zvlibError_rscMsgBoxPrintf(BOKS_FEIL, MELDING_LISTE, 7, sti);
        return;
    }
    fputs("Feilmeldinger/advarsler:\n", fp);
    fputs("========================\n", fp);
    int nr = 0;
    for (const std::string &m : k.meldinger)
        fprintf(fp, "%3d: %s\n", ++nr, m.c_str());
    fprintf(fp, "\nTotalt %d meldinger.\n", nr);
    dlmSystem_mdlFclose(fp);
    VisFil(sti);
}

} // namespace

void DbKontrollLoggSti(char *sti, int storrelse)
{
    char tmp[MDLHOST_MAXFILELENGTH] = "";
    // The log goes to zvzera_dbcheck.log in the MS_TMP directory. When that variable is unset or
    // empty, or the name cannot be built, the fixed path is used, cut to storrelse.
    if (mdlSystem_getCfgVar(tmp, "MS_TMP", sizeof tmp) == 0 && tmp[0] != '\0' &&
        mdlFile_buildName(sti, nullptr, tmp, "zvzera_dbcheck", "log") == 0)
        return;
    snprintf(sti, size_t(storrelse), "%s", "c:\\temp\\zvzera_dbcheck.log");
}

int KontrollerGGZeraDatabase(char *)
{
    Kontroll k;
    k.linje = mdlDialog_completionBarOpen("Leser databasebeskrivelser.");
    StringList *liste = nullptr;
    // When the database cannot be described, the error is shown, the list and the bar are freed,
    // and no log is written.
    if (mdlMap_describeDatabase(&liste) != 0) {
        zvlibError_rscMsgBoxPrintf(BOKS_FEIL, MELDING_LISTE, 103);
        if (liste)
            mdlStringList_destroy(liste);
        if (k.linje)
            mdlDialog_completionBarClose(k.linje);
        return 0;
    }
    // Folded before sorting, so "Veg" and "veg" are one table.
    for (long i = 0; i < mdlStringList_size(liste); i++) {
        const char *navn = nullptr;
        mdlStringList_getMember(&navn, nullptr, liste, i);
        // A listed table counts only when a count over it succeeds. A name the database cannot
        // read is left out of tabeller and reported later wherever it is referred to.
        std::string sql = "select count(*) from " + SqlNavn(navn);
        char svar[MDLDB_VALUE_SIZE];
        if (navn != nullptr && mdlDB_sqlQuery(svar, sql.c_str()) == 0)
            k.tabeller.push_back(Smaa(navn));
    }
    mdlStringList_destroy(liste);
    std::sort(k.tabeller.begin(), k.tabeller.end());
    k.tabeller.erase(std::unique(k.tabeller.begin(), k.tabeller.end()), k.tabeller.end());

    int n = int(k.tabeller.size());
    // Every readable table's name, and each of its column names, goes through the character check.
    for (int i = 0; i < n; i++) {
        const std::string &tabell = k.tabeller[size_t(i)];
        Steg(k, "Kontrollerer tabell- og kolonnenavn.", i, n);
        SjekkTegn(k, tabell.c_str(), nullptr);
        MS_SQLDA beskrivelse{};
        if (mdlDB_describeTable(tabell.c_str(), &beskrivelse) != 0)
            continue;
        for (int c = 0; c < beskrivelse.numColumns; c++)
            SjekkTegn(k, beskrivelse.columns[c].name, tabell.c_str());
        mdlDB_freeSQLDADescriptor(&beskrivelse);
    }
    // The catalogue table's name, empty without an active project, is printed and used in the
    // messages below.
    GeoProject *prosjekt = geoProject_getActive();
    std::string katalog = prosjekt ? Tekst8(geoProject_getTableCatalogTableName(prosjekt)) : "";
    toolSubsystem_printf("zeragg3:KontrollerGGZeraDatabase : "
                         "geoProject_getTableCatalogTableName(GEO_ACTIVE_PROJECT) = '%s'\n",
                         katalog.c_str());

    // The checks of the catalogue, the theme conversions, ZERA_GG and the joins need zeraGGData;
    // without it the log holds only the name checks.
    if (zeraGGData != nullptr) {
        const ZeraGGData &d = *zeraGGData;
        const GeoControlBlock *fcb = mdlhost_gisControlBlock();
        // Every name of the table catalogue, in the cache's order: the
        // cache leaves out a table it cannot read, which is just what this
        // step looks for.
        std::vector<std::string> katalogNavn;
        for (int i = 0; fcb && i < fcb->tableCount; i++)
            katalogNavn.push_back(Smaa(Tekst8(fcb->tableNames[i]).c_str()));
        std::sort(katalogNavn.begin(), katalogNavn.end());
        int antallNavn = int(katalogNavn.size());
        for (int i = 0; i < antallNavn; i++) {
            Steg(k, "Kontrollerer tabellen 'ugtable_cat'.", i, antallNavn);
            // A catalogue name not among the readable tables is reported with the catalogue's
            // name.
            if (!k.erTabell(katalogNavn[size_t(i)]))
                k.melding("FEIL!  Navnet '%s' i tabell '%s' finnes ikke som en tabell i databasen.",
                          katalogNavn[size_t(i)].c_str(), katalog.c_str());
        }
        for (int i = 0; i < d.antallTemakodeKonv; i++) {
            Steg(k, "Kontrollerer tabellen 'ZERA_temakode_konv'.", i, d.antallTemakodeKonv);
            bool funnet = false;
            // A conversion target is found when its code with any of P, L, T or F is a feature;
            // tilKode 2001 passes when 2001P, 2001L, 2001T or 2001F exists.
            for (const char *b : {"P", "L", "T", "F"}) {
                char16_t kode[32];
                std::string tekst = std::string(d.temakodeKonv[i].tilKode) + b;
                mdlCnv_convertMultibyteToUnicode(tekst.c_str(), -1, kode, 32);
                int indeks = 0;
                funnet = funnet || mdlMapFeature_indexFromCode(kode, &indeks) == 0;
            }
            if (!funnet)
                k.melding("FEIL!  Navnet '%s' i kolonne 2 i tabell '%s' finnes ikke som en feature-kode.",
                          d.temakodeKonv[i].tilKode, "ZERA_temakode_konv");
        }
        for (int i = 0; i < d.antallZeraGGRader; i++) {
            Steg(k, "Kontrollerer tabellen 'ZERA_GG'.", i, d.antallZeraGGRader);
            std::string c = d.zeraGGRader[i].kolonne;
            bool ok = false;
            // A ZERA_GG column that is some join's index0 is accepted at once.
            for (int j = 0; fcb && j < fcb->joinCount && !ok; j++)
                ok = Smaa(Tekst8(fcb->joins[j].index0).c_str()) == c;
            if (ok)
                continue;
            // An id column not found as an index0 is an error without further search. Other names
            // are looked for in the cached tables and then in every database table.
            if (ErIdKolonne(c.c_str())) {
                k.melding("FEIL!  Navnet '%s' i kolonne 1 i tabell '%s' finnes ikke i kolonne 'index0' i 'ugjoin_cat'.",
                          c.c_str(), "ZERA_GG");
                continue;
            }
            for (int t = 0; t < d.antallBufredeTabeller && !ok; t++)
                ok = KolonneFinnesIBufret(&d.tabellBuffer[t], c);
            if (!ok && !KolonneFinnesIDb(k.tabeller, c))
                k.melding("FEIL!  Navnet '%s' i kolonne 1 i tabell '%s' finnes ikke i kolonne 'index0' i 'ugjoin_cat' "
                          "eller som kolonnenavn i en tabell.",
                          c.c_str(), "ZERA_GG");
        }
        // Each join of the control block is checked by SjekkJoin.
        for (int j = 0; fcb && j < fcb->joinCount; j++) {
            Steg(k, "Kontrollerer tabellen 'ugjoin_cat'.", j, fcb->joinCount);
            SjekkJoin(k, fcb->joins[j]);
        }
    }
    if (k.linje)
        mdlDialog_completionBarClose(k.linje);
    // The bar is closed before the log is written and shown.
    SkrivDbKontrollLogg(k);
    return 0;
}

// ---- levels from features --------------------------------------------------------------

int ZeraDatabaseToDgnlib(char *)
{
    GeoProject *prosjekt = geoProject_getActive();
    DgnModelRefP modell = mdlModelRef_getActive();
    int antall = prosjekt ? geoProject_getFeatureCount(prosjekt) : 0;
    for (int i = 0; i < antall; i++) {
        GeoFeature *f = geoProject_getFeature(prosjekt, i);
        const char16_t *kode = geoFeature_getCode(f);
        // Only five-character codes beginning with a digit, such as 2001L, make levels; templates
        // such as UDEFL are passed over.
        if (mdlWideChar_strlen(kode) != 5 || kode[0] < u'0' || kode[0] > u'9')
            continue;
        int32_t stil = geoFeature_getLineStyleIndex(f);
        // Index -1 means the style is given by name; a name the model does not know gives style 0.
        if (stil == -1) {
            std::string navn = Tekst8(geoFeature_getLineStyleName(f));
            if (mdlLineStyle_numberFromName(&stil, modell, navn.c_str()) != 0)
                stil = 0;
        }
        uint32_t farge = uint32_t(geoFeature_getColorForElement(f)), vekt = uint32_t(geoFeature_getWeightForElement(f));
        // The name after the code and "_" of the set-up's naming.
        const char16_t *navn = geoFeature_getName(f);
        // Set-up names features code_description, so the description starts at character 6.
        // 2001L_Veg gives Veg, and a name of 6 characters or fewer gives an empty description.
        const char16_t *beskrivelse = mdlWideChar_strlen(navn) > 6 ? navn + 6 : u"";
        // The theme level is the code's first four characters, 2001 for 2001L. It is made only
        // when missing, so the first feature of the theme in project order sets its symbology and
        // description.
        char16_t tema[5] = {kode[0], kode[1], kode[2], kode[3], 0};
        if (!mdlLevel_isValidByName(modell, tema)) {
            uint32_t id = zvlibUtil_levelIdFromNameExtended(tema, 0, 1, farge, vekt, stil);
            mdlLevel_setDescription(modell, id, beskrivelse);
        }
        // Each code also has its own level, and its description is set each time.
        uint32_t id = zvlibUtil_levelIdFromNameExtended(kode, 0, 1, farge, vekt, stil);
        mdlLevel_setDescription(modell, id, beskrivelse);
    }
    // The level table is written back once, after all features.
    mdlLevelTable_rewrite(modell);
    return 0;
}
