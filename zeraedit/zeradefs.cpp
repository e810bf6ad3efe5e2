// Attribute definition files: which ZERA attributes a user may see and set,
// read line by line with zvlib's tokenizer, then matched with the ZERA_GG
// rows and the table cache of the database module for their table, column,
// label and value list.
//
//   helpers      bounded copies, case
//   reading      one line, the whole file
//   matching     ZERA_GG, table, value list, date default
//   labels       default label, today's date
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gis/mdlgis.h"
#include "rsc/mdlrsc.h"
#include "sys/mdlsys.h"
#include "zera.h"
#include "zvliberror.h"
#include "zvlibfii.h"
#include "zvlibmem.h"
#include "zvlibtext.h"
#include "zvlibutil.h"

namespace {

// Delimiters of the fields: the state ends at a blank or tab, the others
// also at a double quote.
const char *const kStateDelimiters = " \t";
const char *const kFieldDelimiters = " \t\"";

// --- helpers ----------------------------------------------------------------------

std::string upper(std::string s)
{
    TilStoreBokstaver(s.data());
    return s;
}

std::string lower(std::string s)
{
    TilSmaaBokstaver(s.data());
    return s;
}

void destroyList(StringList *&list)
{
    if (list)
        mdlStringList_destroy(list);
    list = nullptr;
}

// While a file is read, what its definitions cannot be matched with is
// gathered here and said once, with the file and line, instead of one box
// per line.
std::vector<std::string> *gathered = nullptr;

// A message of list 5 in a box, or gathered.
template <typename... A> void problem(int entry, A... args)
{
    if (!gathered) {
        zvlibError_rscMsgBoxPrintf(17, ZERA_LISTE_FEIL, entry, args...);
        return;
    }
    char text[512] = "";
    mdlOutput_rscsPrintf(text, sizeof text, nullptr, ZERA_LISTE_FEIL, entry, args...);
    gathered->push_back(text);
}

// --- reading ------------------------------------------------------------------------

// One logical line into def (zero-filled by the caller).
void readDefinition(ZvlibFii *fii, attrDef *def)
{
    int state = zvlibFii_readLong(fii, kStateDelimiters);
    if (state >= 5) {
        def->locked = 1;
        state -= 5;
    }
    def->enabled = def->defaultEnabled = state;

    char text[ZVLIB_FII_TEXT_LEN] = "";
    zvlibFii_readSubString(fii, kFieldDelimiters, text);
    std::string name = lower(std::string(text).substr(0, ZERA_NAVN_MAKS));
    if (size_t dot = name.find('.'); dot != std::string::npos) {
        zvlib::copyText(def->table, upper(name.substr(0, dot)));
        name.erase(0, dot + 1);
    }
    zvlib::copyText(def->head.zeraNavn, name);

    def->head.posisjon = zvlibFii_readLong(fii, kFieldDelimiters);

    text[0] = '\0';
    zvlibFii_readSubString(fii, kFieldDelimiters, text);
    if (std::strcmp(text, "-") != 0) {
        zvlib::copyText(def->value, text);
        zvlib::copyText(def->defaultValue, text);
    }

    text[0] = '\0';
    zvlibFii_readSubString(fii, kFieldDelimiters, text);
    if (std::strcmp(text, "-") != 0)
        zvlib::copyText(def->label, text);

    def->inLabel = zvlibFii_readLong(fii, kFieldDelimiters);
    def->templateIndex = -1;
}

// The logical lines of the file; -1 when it cannot be opened, -2 when a
// line cannot be read (too long, a NUL byte), with its physical line in
// badLine.
int countLines(const char *path, int *badLine)
{
    ZvlibFii fii{};
    if (zvlibFii_open(&fii, path, "r") != 0)
        return -1;
    int n = 0;
    while (zvlibFii_readNewLine(&fii) == 0)
        ++n;
    const bool whole = zvlibFii_eof(&fii) != 0;
    *badLine = fii.lineCount;
    zvlibFii_close(&fii);
    return whole ? n : -2;
}

// The template keeps the rows' states and labels only: the value lists
// stay with defs, so the copy holds none of their pointers.
void copyTemplate()
{
    dlmSystem_mdlFree(lbgd->templateDefs);
    lbgd->templateDefs = nullptr;
    lbgd->templateDefCount = 0;
    if (lbgd->defCount <= 0)
        return;
    size_t size = static_cast<size_t>(lbgd->defCount) * sizeof(attrDef);
    auto *copy = static_cast<attrDef *>(zvlibMem_mallocRscErrorPrintf(size, 20005, 14));
    if (!copy)
        return;
    std::memcpy(copy, lbgd->defs, size);
    for (int i = 0; i < lbgd->defCount; ++i)
        copy[i].valueList = nullptr;
    lbgd->templateDefs = copy;
    lbgd->templateDefCount = lbgd->defCount;
}

// --- matching ----------------------------------------------------------------------

// Steps 1 to 4 of the match: the ZERA_GG row, the label, the table.
void matchZeraGG(attrDef *def)
{
    int matched = -1;
    const ZeraGGRad *rows = zeraGGData ? zeraGGData->zeraGGRader : nullptr;
    int count = zeraGGData && rows ? zeraGGData->antallZeraGGRader : 0;
    std::string defTable = def->table;
    for (int i = 0; i < count && matched < 0; ++i) {
        const ZeraGGRad &row = rows[i];
        if (std::strcmp(row.zeraNavn, def->head.zeraNavn) != 0 || row.posisjon != def->head.posisjon)
            continue;
        def->head = row;
        const char *dot = std::strchr(row.kolonne, '.');
        if (dot && !defTable.empty()) {
            // The table part must be the definition's table whole: BYGG is
            // not BYGG_EKSTRA.
            std::string rowTable = upper(std::string(row.kolonne, dot));
            if (rowTable != defTable)
                continue;
            zvlib::copyText(def->head.kolonne, dot + 1);
        }
        matched = i;
    }
    if (matched < 0) {
        if (def->head.posisjon > 0) {
            problem(2, def->head.zeraNavn, "ZERA_GG");
            return;
        }
        std::string column = def->head.zeraNavn;
        BindestrekTilUnderstrek(column.data());
        zvlib::copyText(def->head.kolonne, column);
    }
    if (!*def->label || std::strcmp(def->label, "0") == 0)
        attrDef_makeLabel(def->label, matched, def);
    if (*def->table)
        return;
    // The cache holds its names in lower case, sorted.
    std::string column = lower(def->head.kolonne);
    for (int t = 0; zeraGGData && t < zeraGGData->antallBufredeTabeller; ++t) {
        int index = 0;
        const DbTabell &table = zeraGGData->tabellBuffer[t];
        if (FinnKolonneIndeks(&index, &table, column.c_str())) {
            zvlib::copyText(def->table, upper(table.navn));
            return;
        }
    }
    problem(3, def->head.kolonne, def->head.zeraNavn);
}

// What keeps a matched definition from ever reaching its column: a table
// name that is no name, a table the database does not have, a column the
// table does not have.  "" when it can.
std::string unusable(const attrDef &def)
{
    if (!*def.table)
        return "";
    if (!mdlhost_dbIsIdentifier(def.table))
        return std::string("tabellnavnet ") + def.table + " er ikke et navn p\xE5 en tabell";
    DbKolonne *columns = nullptr;
    int count = 0;
    if (HentKolonneListe(&columns, &count, def.table) != 0)
        return std::string("tabellen ") + def.table + " finnes ikke i databasen";
    bool found = !*def.head.kolonne;
    for (int i = 0; i < count && !found; ++i)
        found = lower(columns[i].navn) == lower(def.head.kolonne);
    FrigiRad(columns, count);
    if (!found)
        return std::string("tabellen ") + def.table + " har ingen kolonne " + def.head.kolonne;
    return "";
}

// One definition matched whole: ZERA_GG, label, table, value list, date.
void matchOne(attrDef *def)
{
    matchZeraGG(def);
    destroyList(def->valueList);
    char table1[DB_MAKS_TABELLNAVN + 1], index1[DB_MAKS_TABELLNAVN + 1], value1[DB_MAKS_TABELLNAVN + 1];
    if (*def->table && *def->head.kolonne &&
        FinnJoinDefinisjon(def->table, def->head.kolonne, table1, index1, value1)) {
        zvlib::copyText(def->lookupTable, table1);
        zvlib::copyText(def->lookupKey, index1);
        zvlib::copyText(def->lookupText, value1);
        def->hasList = 1;
        attrDef_buildValueList(&def->valueList, def->lookupTable, def->lookupKey, def->lookupText,
                               def->head.aapenListe);
    }
    if (std::strcmp(def->head.zeraNavn, "dato") == 0 && !*def->value) {
        attrDef_todayText(def->value, sizeof def->value);
        zvlib::copyText(def->defaultValue, def->value);
    }
}

} // namespace

// --- matching ----------------------------------------------------------------------

void attrDef_matchDatabase(void)
{
    if (!lbgd)
        return;
    for (int i = 0; i < lbgd->defCount; ++i)
        matchOne(&lbgd->defs[i]);
}

void attrDef_buildValueList(StringList **list, const char *lookupTable, const char *lookupKey, const char *lookupText,
                            int newValue)
{
    (void)lookupKey;
    *list = nullptr;
    DbTabell *table = FinnBufretTabell(lookupTable);
    int column = 0;
    if (!table || !FinnKolonneIndeks(&column, table, lookupText))
        return;
    long members = 2L * table->antallRader + (newValue ? 2 : 0);
    StringList *made = mdlStringList_create(members, 2);
    if (!made)
        return;
    char text[DB_VERDI_TEKST];
    for (int r = 0; r < table->antallRader; ++r) {
        const DbVerdi *cell = table->celler ? table->celler[column][r] : nullptr;
        VerdiTilTekst(text, cell, table->kolonner[column].type);
        mdlStringList_setMember(made, 2L * r, text, nullptr);
        text[0] = '\0';
        if (column + 1 < table->antallKolonner) {
            const DbVerdi *next = table->celler ? table->celler[column + 1][r] : nullptr;
            VerdiTilTekst(text, next, table->kolonner[column + 1].type);
        }
        mdlStringList_setMember(made, 2L * r + 1, text, nullptr);
    }
    if (newValue) {
        // Choosing this member lets the user add a value.
        const long info[2] = {0, 1};
        char label[256] = "";
        mdlResource_loadFromStringList(label, sizeof label, nullptr, ZERA_LISTE_TEKSTER, 5);
        mdlStringList_setMember(made, members - 2, " ", info);
        mdlStringList_setMember(made, members - 1, label, info);
    }
    *list = made;
}

// --- reading -------------------------------------------------------------------------

void attrDef_freeDefinitions(void)
{
    if (!lbgd)
        return;
    for (int i = 0; lbgd->defs && i < lbgd->defCount; ++i)
        destroyList(lbgd->defs[i].valueList);
    dlmSystem_mdlFree(lbgd->defs);
    lbgd->defs = nullptr;
    lbgd->defCount = 0;
    // The rows point into the definitions: none may outlive them.
    for (int r = 0; r < ZERA_MAKS_RADER; ++r)
        lbgd->rows[r].valueList = nullptr;
    lbgd->rowCount = 0;
}

int attrDef_checkCategories(void)
{
    if (geoProject_getCategoryCount(geoProject_getActive()) > 0)
        return 1;
    zvlibError_rscMsgBoxPrintf(17, ZERA_LISTE_FEIL, 4);
    return 0;
}

int attrDef_readFile(const char *variable, const char *fileName)
{
    if (!lbgd)
        return ZERA_FEIL;
    attrDef_freeDefinitions();
    if (!attrDef_checkCategories())
        return ZERA_FEIL;
    char path[256] = "";
    if (fileName && *fileName) {
        if (!zvlib::copyWhole(path, fileName))
            return ZERA_FEIL;
    } else if (!variable || mdlSystem_getenv(variable, path, sizeof path) != 0 || !*path) {
        zvlibError_rscMsgBoxPrintf(17, ZERA_LISTE_FEIL, 5, variable ? variable : "");
        return ZERA_FEIL;
    }
    int badLine = 0;
    int lines = countLines(path, &badLine);
    if (lines == -2) {
        // The definitions after such a line would be lost without a word:
        // the file is refused whole.
        zvlibError_msgBoxPrintf(17, "%s, linje %d: linjen kan ikke leses (for lang, eller den har et NUL-tegn). "
                                    "Ingen definisjoner er lest fra filen.",
                                path, badLine);
        return ZERA_FEIL;
    }
    if (lines < 0)
        return ZERA_FEIL;
    std::vector<int> lineOf; // the physical line each definition began on
    if (lines > 0) {
        size_t size = static_cast<size_t>(lines) * sizeof(attrDef);
        lbgd->defs = static_cast<attrDef *>(zvlibMem_mallocRscErrorPrintf(size, 20005, 14));
        if (!lbgd->defs)
            return ZERA_FEIL;
        ZvlibFii fii{};
        if (zvlibFii_open(&fii, path, "r") != 0) {
            dlmSystem_mdlFree(lbgd->defs);
            lbgd->defs = nullptr;
            return ZERA_FEIL;
        }
        // The file may have changed since it was counted: never more than
        // were counted, and only those read.
        int n = 0;
        while (n < lines && zvlibFii_readNewLine(&fii) == 0) {
            lineOf.push_back(fii.lineCount);
            readDefinition(&fii, &lbgd->defs[n++]);
        }
        zvlibFii_close(&fii);
        lbgd->defCount = n;
    }
    // Each definition matched on its own, so that what cannot be used is
    // said with its line, all in one message.
    std::vector<std::string> said;
    for (int i = 0; i < lbgd->defCount; ++i) {
        std::vector<std::string> found;
        gathered = &found;
        matchOne(&lbgd->defs[i]);
        gathered = nullptr;
        if (std::string why = unusable(lbgd->defs[i]); !why.empty())
            found.push_back(why);
        for (const std::string &f : found)
            said.push_back(std::string(path) + ", linje " + std::to_string(i < int(lineOf.size()) ? lineOf[i] : 0) +
                           ": " + f);
    }
    if (!said.empty()) {
        std::string text;
        for (const std::string &l : said) {
            toolSubsystem_printf("%s\n", l.c_str());
            if (text.size() < 2000)
                text += (text.empty() ? "" : "\n") + l;
        }
        zvlibError_msgBoxPrintf(17, "%d definisjon(er) kan ikke brukes som de st\xE5r:\n%s%s",
                                static_cast<int>(said.size()), text.c_str(),
                                text.size() >= 2000 ? "\n... (resten i tekstvinduet)" : "");
    }
    copyTemplate();
    return 0;
}

// --- labels --------------------------------------------------------------------------

void attrDef_makeLabel(char label[51], int zeraGGIndex, const attrDef *def)
{
    const ZeraGGRad *row = nullptr;
    if (zeraGGIndex >= 0 && zeraGGData && zeraGGData->zeraGGRader && zeraGGIndex < zeraGGData->antallZeraGGRader)
        row = &zeraGGData->zeraGGRader[zeraGGIndex];
    std::string text;
    if (!row) {
        text = upper(def->head.zeraNavn);
    } else if (!*row->tekst) {
        text = upper(row->zeraNavn);
        if (row->posisjon > 0)
            text += " (par. " + std::to_string(row->posisjon) + ")";
    } else {
        text = row->tekst;
    }
    text += ":";
    text[0] = zvlib::upperAscii(text[0]);
    zvlib::copyText(label, 51, text);
}

void attrDef_todayText(char *text, size_t size)
{
    int year = 0, month = 0, day = 0;
    zvlibUtil_getDateAndTime(&year, &month, &day, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::snprintf(text, size, "%ld", static_cast<long>(year) * 10000 + month * 100 + day);
}
