// Storing the dialog's rows on an element: the one way the tool writes ZERA
// data.  The rows become column values of three database rows (the
// element's own row, its HODE row and its GENATTR row), which are written
// through the database module; the element gets its link and, when asked,
// a text label of chosen values.  The element is changed in memory only.
//
//   columns     set, mark, NULL
//   element     label point, coordinate templates, label, links
//   store       zeraData_store
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/mdlbase.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlcell.h"
#include "dgn/mdlscan.h"
#include "gis/mdlgis.h"
#include "sys/mdlsys.h"
#include "zera.h"
#include "zvlibelement.h"
#include "zvlibelmattr.h"
#include "zvlibmatlist.h"
#include "zvlibmem.h"
#include "zvlibtext.h"

namespace {

// Names as the databases compare them: ASCII case ignored.
bool sameName(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (zvlib::lowerAscii(*a) != zvlib::lowerAscii(*b))
            return false;
    return *a == *b;
}

DbKolonne *findColumn(DbKolonne *columns, int count, const char *name)
{
    for (int i = 0; columns && name && i < count; ++i)
        if (sameName(columns[i].navn, name))
            return &columns[i];
    return nullptr;
}

bool isMslinkColumn(const DbKolonne *columns, int count)
{
    return columns && count > 0 && sameName(columns[0].navn, "mslink") && columns[0].type == DB_LANG;
}

// Sets a computed id column from a number.
void setNumber(DbKolonne &column, long value) { SettKolonneVerdi(&column, std::to_string(value).c_str()); }

// The row item (its text field) in the collect or edit dialog that is open.
void redrawRowItem(int row)
{
    if (MSDialog *dialog = zera_rowDialog())
        mdlDialog_itemSynch(dialog, 3 * row + 1);
}

// An ISO 8859-1 text as wide text.
std::u16string wide(const std::string &text)
{
    std::u16string out;
    for (unsigned char c : text)
        out += static_cast<char16_t>(c);
    return out;
}

// A text node of the lines at the element's label point, with the text
// settings and symbology of element attribute 1; null when none is made.
MSElementDescr *makeLabel(const MSElement *element, const std::vector<std::string> &lines)
{
    MSElementDescr *node = nullptr;
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    DPoint3d at{};
    TextParamWide params{};
    RotMatrix rotation{};
    ZvlibElmAttrSettings settings{};
    if (zeraData_labelPoint(element, &at) == 0 && zvlibElement_createText(&at, "abc", 1.0, nullptr, 1, nullptr) == 0 &&
        mdlText_extract(nullptr, 0, nullptr, &rotation, &params, nullptr, zvlibElement_getElementBuffer()) == 0 &&
        zvlibElmAttr_extractData(1, &settings) == 0) {
        params.lineSpacing = settings.textHeight * settings.lineSpacingFactor;
        std::vector<std::u16string> texts;
        for (const std::string &line : lines)
            texts.push_back(wide(line));
        std::vector<const char16_t *> pointers;
        for (const std::u16string &t : texts)
            pointers.push_back(t.c_str());
        if (mdlTextNode_createWithStrings(&node, nullptr, pointers.data(), static_cast<int>(pointers.size()), &at,
                                          &rotation, &params, mdlModelRef_getActive()) != 0)
            node = nullptr;
        if (node)
            zvlibElmAttr_setSymbologyAndProperties(&node->el, 1, nullptr);
    }
    mdlCurrTrans_end();
    return node;
}

// Column lists of one store: freed when it ends, the caller's row apart.
struct Lists {
    DbKolonne *row = nullptr, *head = nullptr, *genattr = nullptr;
    int rowCount = 0, headCount = 0, genattrCount = 0;
    bool ownRow = false;
    ~Lists()
    {
        if (ownRow)
            FrigiRad(row, rowCount);
        FrigiRad(head, headCount);
        FrigiRad(genattr, genattrCount);
    }
};

// Reads the HODE or GENATTR row the given row refers to by column name.
void readReferred(DbKolonne *columns, int count, const char *idColumn, const char *table, DbKolonne *&out,
                  int &outCount)
{
    const DbKolonne *id = findColumn(columns, count, idColumn);
    if (!id || id->type != DB_LANG || !id->harVerdi || id->verdi.lang <= 0)
        return;
    if (LesRadForMslink(&out, &outCount, table, id->verdi.lang) == 0)
        zeraData_markSetColumns(out, outCount);
    else
        out = nullptr, outCount = 0;
}

} // namespace

// --- columns -----------------------------------------------------------------------------

void zeraData_setColumn(DbKolonne *columns, int count, const char *name, const char *value, int position,
                        int hasList, const char *lookupTable, const char *lookupKey, const char *lookupText)
{
    DbKolonne *column = findColumn(columns, count, name);
    if (!column || !value)
        return;
    char key[DB_VERDI_TEKST];
    if (hasList) {
        // The row shows the lookup table's text; the column takes its key.
        if (!lookupTable || !lookupKey || !lookupText ||
            SlaaOppBufretVerdi(key, lookupKey, lookupTable, lookupText, value) != 0)
            return;
        value = key;
    }
    SettKolonneVerdi(column, value);
    column->posisjon = position;
}

void zeraData_markSetColumns(DbKolonne *columns, int count)
{
    for (int i = 1; columns && i < count; ++i) {
        DbKolonne &c = columns[i];
        if (sameName(c.navn, "mapid") || sameName(c.navn, "hodeid") || sameName(c.navn, "attribid"))
            continue;
        if ((c.type == DB_LANG && c.verdi.lang != 0) || (c.type == DB_DOBBEL && c.verdi.dobbel != 0.0) ||
            (c.type == DB_TEKST && c.verdi.tekst && *c.verdi.tekst))
            c.harVerdi = 1;
    }
}

void zeraData_setColumnNull(DbKolonne *columns, int count, const char *name)
{
    DbKolonne *column = findColumn(columns, count, name);
    if (!column)
        return;
    if (column->type == DB_TEKST)
        SettTekstVerdi(&column->verdi, nullptr);
    column->verdi.raa = 0;
    column->harVerdi = 0;
    column->erstattet = 0;
}

// --- element -----------------------------------------------------------------------------

int zeraData_labelPoint(const MSElement *element, DPoint3d *point)
{
    if (!element || !point)
        return ZERA_FEIL;
    int found = -1;
    switch (mdlElement_getType(element)) {
    case 2:
        found = mdlCell_extract(point, nullptr, nullptr, 0, element);
        break;
    case 35:
        found = mdlSharedCell_extract(point, nullptr, 0, nullptr, nullptr, element);
        break;
    case 17:
        found = mdlText_extract(nullptr, 0, point, nullptr, nullptr, nullptr, element);
        break;
    case 7:
        found = mdlTextNode_extract(point, nullptr, nullptr, element);
        break;
    default:
        break;
    }
    if (found == 0)
        return 0;
    std::vector<DPoint3d> points(MAX_VERTICES);
    int n = 0;
    if (mdlLinear_extract(points.data(), &n, element, mdlModelRef_getActive()) != 0 || n < 1)
        return ZERA_FEIL;
    *point = points[0];
    return 0;
}

void zeraData_coordinateValue(char value[256], const char *templateText, int row, const MSElement *element)
{
    DPoint3d at{};
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    int found = zeraData_labelPoint(element, &at);
    mdlCurrTrans_end();
    if (found != 0 || !templateText)
        return;
    ZvlibFormData *form = zvlibMatList_createFormDataArray(6, 1);
    if (!form)
        return;
    zvlibMatList_insertValue(form, "xkoord", 1, 0, at.x);
    zvlibMatList_insertValue(form, "ykoord", 1, 0, at.y);
    zvlibMatList_insertValue(form, "zkoord", 1, 0, at.z);
    // A template may widen a value far beyond the row's 255 characters:
    // filled apart, then cut.  Index parsing off: "%10.3xkoord" is a
    // width, not an index.
    std::vector<char> filled(8192, '\0');
    zvlibMatList_generateFormatedTextSized(templateText, form, filled.data(), filled.size(), nullptr, 0.0, 0.0, 0);
    zvlibMatList_destroyFormDataArray(form);
    zvlib::copyText(value, 256, filled.data());
    redrawRowItem(row);
}

void zeraData_addLabel(MSElementDescr **label)
{
    if (!label || !*label)
        return;
    // Neither the add-on nor collection mode may take the label for a new
    // feature element.
    GeoControlBlock *fcb = mdlhost_gisControlBlock();
    int current = fcb ? fcb->currentFeature : -1;
    if (fcb)
        fcb->currentFeature = -1;
    mdlElmdscr_display(*label, mdlModelRef_getActive(), 0);
    mdlElmdscr_add(*label);
    if (fcb)
        fcb->currentFeature = current;
    mdlElmdscr_freeAll(label);
}

int zeraData_removeTableLinks(MSElement *element, const char *table)
{
    if (!element || !table)
        return ZERA_FEIL;
    std::vector<uint16_t> words(MAX_ELEMENT_WORDS);
    int count = 0;
    if (mdlElement_extractAttributes(&count, words.data(), static_cast<int>(words.size()), element) != 0)
        return ZERA_FEIL;
    DatabaseLink *links = nullptr;
    int linkCount = 0;
    mdlDB_extractLinkages(&links, &linkCount, element);
    bool removed = false;
    for (int i = 0; links && i < linkCount; ++i)
        if (sameName(links[i].tableName, table) &&
            mdlMap_removeLink(words.data(), &count, links[i].entityNumber, links[i].mslink) == 0)
            removed = true;
    dlmSystem_mdlFree(links);
    if (!removed)
        return 0;
    if (zvlibElement_stripAttributes2(element, element) != 0 ||
        (count > 0 && mdlElement_appendAttributes(element, count, words.data()) != 0))
        return ZERA_FEIL;
    return 0;
}

// --- rows shared by elements ----------------------------------------------------------------

namespace {

// Row links of the active model, counted by one scan: (lower-cased table,
// mslink) -> elements.  Kept for one command on one design file (each
// command that writes rows starts afresh), so that a fence of thousands
// of elements, each given a label, is scanned once.  The command's own
// relinks are noted as they are made.  A count that is too high (an
// element deleted meanwhile) only gives an element a row of its own where
// it could have kept its old one.
struct RowLinks {
    bool built = false;
    std::string file;
    std::map<std::pair<std::string, long>, int> count;
};
RowLinks rowLinks;

std::string lowerName(const char *name)
{
    std::string out = name ? name : "";
    for (char &c : out)
        c = zvlib::lowerAscii(c);
    return out;
}

void countRowLinks()
{
    DgnModelRefP model = mdlModelRef_getActive();
    std::string file = tcbP ? tcbP->dgnfilenm : "";
    if (rowLinks.built && rowLinks.file == file)
        return;
    rowLinks = RowLinks{};
    rowLinks.built = true;
    rowLinks.file = file;
    if (model == MDLHOST_NO_MODEL)
        return;
    const std::vector<uint32_t> positions = zeraData_activePositions();
    auto element = std::make_unique<MSElement>();
    for (uint32_t pos : positions) {
        if (mdlElement_read(element.get(), model, pos) != 0)
            continue;
        DatabaseLink *links = nullptr;
        int linkCount = 0;
        if (mdlDB_extractLinkages(&links, &linkCount, element.get()) == 0)
            for (int i = 0; links && i < linkCount; ++i)
                ++rowLinks.count[{lowerName(links[i].tableName), links[i].mslink}];
        dlmSystem_mdlFree(links);
    }
}

} // namespace

int zeraData_featureSharesRows(const MSElement *element)
{
    DatabaseLink *links = nullptr;
    int count = 0;
    int shares = 1;
    if (element && mdlDB_extractLinkages(&links, &count, element) == 0)
        for (int i = 0; links && i < count; ++i) {
            char name[MDLDB_NAME_SIZE];
            zvlib::copyText(name, links[i].tableName);
            if (!ErFeatureTabell(name))
                continue;
            int index = -1;
            if (links[i].mslink > 0 && mdlMapFeature_indexFromMslink(links[i].mslink, &index) == 0 && index >= 0 &&
                geoFeature_getLinkageMode(geoProject_getFeature(geoProject_getActive(), index)) <= 1)
                shares = 0;
            break;
        }
    dlmSystem_mdlFree(links);
    return shares;
}

int zeraData_rowLinkCount(const char *table, long mslink)
{
    countRowLinks();
    auto it = rowLinks.count.find({lowerName(table), mslink});
    return it == rowLinks.count.end() ? 0 : it->second;
}

void zeraData_noteRelink(const char *table, long from, long to)
{
    if (!rowLinks.built || from == to)
        return;
    const std::string name = lowerName(table);
    if (from > 0) {
        auto it = rowLinks.count.find({name, from});
        if (it != rowLinks.count.end() && --it->second <= 0)
            rowLinks.count.erase(it);
    }
    if (to > 0)
        ++rowLinks.count[{name, to}];
}

void zeraData_forgetRowLinks(void) { rowLinks = RowLinks{}; }

// --- store -------------------------------------------------------------------------------

int zeraData_store(MSElement *element, char *table, DbKolonne *columns, int columnCount, int headFromDefinitions,
                   MSElementDescr **labelOut, int shareRows, long rowMslink)
{
    // A table name reaches statements and links: a plain name only.
    if (!lbgd || !element || !table || !mdlhost_dbIsIdentifier(table))
        return ZERA_FEIL;

    // 1. The three column lists.
    Lists l;
    if (columns) {
        l.row = columns;
        l.rowCount = columnCount;
        readReferred(columns, columnCount, "hodeid", "HODE", l.head, l.headCount);
        readReferred(columns, columnCount, "attribid", "GENATTR", l.genattr, l.genattrCount);
        zeraData_markSetColumns(columns, columnCount);
        if (!shareRows && isMslinkColumn(columns, columnCount))
            columns[0].harVerdi = 1;
    } else {
        if (HentKolonneListe(&l.row, &l.rowCount, table) != 0)
            return ZERA_FEIL;
        l.ownRow = true;
        if (!shareRows && rowMslink > 0 && isMslinkColumn(l.row, l.rowCount)) {
            l.row[0].verdi.lang = static_cast<int32_t>(rowMslink);
            l.row[0].harVerdi = 1;
        }
    }
    if (!l.head && HentKolonneListe(&l.head, &l.headCount, "HODE") != 0)
        return ZERA_FEIL;
    if (!l.genattr && HentKolonneListe(&l.genattr, &l.genattrCount, "GENATTR") != 0)
        return ZERA_FEIL;

    // 2.
    TilStoreBokstaver(table);

    // 3. The rows, each into the list of its definition's table.
    std::vector<std::string> labelLines;
    int mslinkRow = -1;
    bool mslinkInLabel = false;
    for (int r = 0; r < lbgd->rowCount && r < ZERA_MAKS_RADER; ++r) {
        attrRow &row = lbgd->rows[r];
        // A row whose definition is gone writes nothing.
        if (!lbgd->defs || row.defIndex < 0 || row.defIndex >= lbgd->defCount)
            continue;
        const attrDef &def = lbgd->defs[row.defIndex];
        if (def.defaultValue[0] == '%')
            zeraData_coordinateValue(row.value, def.defaultValue, r, element);
        if (sameName(def.head.kolonne, "mslink")) {
            mslinkRow = r;
            mslinkInLabel = row.enabled && def.inLabel;
        }
        if (!row.value[0])
            continue;
        DbKolonne *list = nullptr;
        int count = 0;
        if (std::strcmp(def.table, "HODE") == 0)
            list = l.head, count = l.headCount;
        else if (std::strcmp(def.table, "GENATTR") == 0)
            list = l.genattr, count = l.genattrCount;
        else if (std::strcmp(def.table, table) == 0)
            list = l.row, count = l.rowCount;
        else
            continue;
        if (row.enabled)
            zeraData_setColumn(list, count, def.head.kolonne, row.value, def.head.posisjon, def.hasList,
                               def.lookupTable, def.lookupKey, def.lookupText);
        else if (lbgd->nullForDisabled)
            zeraData_setColumnNull(list, count, def.head.kolonne);
        if (row.enabled && def.inLabel && labelLines.size() < ZERA_MAKS_RADER)
            labelLines.emplace_back(row.value);
    }

    // 4. The head of every definition that has a value.
    for (int i = 0; headFromDefinitions && lbgd->defs && i < lbgd->defCount; ++i) {
        const attrDef &def = lbgd->defs[i];
        if (def.value[0] && std::strcmp(def.table, "HODE") == 0)
            zeraData_setColumn(l.head, l.headCount, def.head.kolonne, def.value, def.head.posisjon, def.hasList,
                               def.lookupTable, def.lookupKey, def.lookupText);
    }

    // 5. The computed columns: the map, and the HODE and GENATTR rows
    // found by their values or inserted.
    for (int i = 0; i < l.rowCount; ++i) {
        DbKolonne &c = l.row[i];
        if (sameName(c.navn, "mapid")) {
            int index = -1;
            const char *file = tcbP ? tcbP->dgnfilenm : "";
            std::u16string design = wide(file);
            if (!design.empty() && mdlMap_indexFromMapName(design.c_str(), &index) == 0 && index >= 0) {
                setNumber(c, index + 1L);
            } else {
                // Said, never written as NULL over a map the row had.
                toolSubsystem_printf("Tegningen %s er ikke et kart i prosjektet; kolonnen mapid i %s f\xE5r ingen "
                                     "ny verdi.\n",
                                     file, table);
                if (c.type == DB_LANG && c.verdi.lang > 0)
                    c.harVerdi = 1;
            }
        } else if (sameName(c.navn, "hodeid")) {
            if (long m = FinnEllerSettInnRad(l.head, l.headCount, "HODE"); m > 0)
                setNumber(c, m);
        } else if (sameName(c.navn, "attribid")) {
            if (long m = FinnEllerSettInnRad(l.genattr, l.genattrCount, "GENATTR"); m > 0)
                setNumber(c, m);
        }
    }

    // 6. The row stored and the element linked to it; a store that failed
    // is no success, and nothing is labelled or echoed for it.  A row of
    // its own that other elements link too is not updated under them: the
    // element gets a new row.
    bool hadMslink = isMslinkColumn(l.row, l.rowCount) && l.row[0].harVerdi && l.row[0].verdi.lang > 0;
    const long oldMslink = hadMslink ? static_cast<long>(l.row[0].verdi.lang) : 0;
    if (!shareRows && hadMslink && zeraData_rowLinkCount(table, oldMslink) > 1) {
        toolSubsystem_printf("Raden %ld i %s lenkes av flere elementer; elementet f\xE5r en ny rad.\n", oldMslink,
                             table);
        l.row[0].harVerdi = 0;
        l.row[0].verdi.lang = 0;
        hadMslink = false;
    }
    if (LagreRadOgLink(element, table, l.row, l.rowCount, shareRows) != 0)
        return ZERA_FEIL;
    const long formerLink = oldMslink > 0 ? oldMslink : rowMslink;
    if (formerLink > 0 || columns)
        zeraData_noteRelink(table, formerLink, static_cast<long>(l.row[0].verdi.lang));

    // 7. A new row's mslink is shown in its row once, then cleared so that
    // the next element gets its own.
    if (!shareRows && !hadMslink && mslinkRow >= 0 && isMslinkColumn(l.row, l.rowCount) && l.row[0].harVerdi &&
        l.row[0].verdi.lang > 0) {
        attrRow &row = lbgd->rows[mslinkRow];
        std::snprintf(row.value, sizeof row.value, "%ld", static_cast<long>(l.row[0].verdi.lang));
        redrawRowItem(mslinkRow);
        if (mslinkInLabel && labelLines.size() <= ZERA_MAKS_RADER)
            labelLines.emplace_back(row.value);
        row.value[0] = '\0';
    }

    // 8. The label.
    if (!labelLines.empty() && labelOut)
        if (MSElementDescr *node = makeLabel(element, labelLines))
            *labelOut = node;
    return 0;
}

std::vector<uint32_t> zeraData_activePositions()
{
    std::vector<uint32_t> positions;
    if (mdlScan_initialize(MDLHOST_NO_MODEL, nullptr) != 0)
        return positions;
    std::vector<uint32_t> batch(1024);
    int n = 0, rc = 0;
    do {
        rc = mdlScan_file(batch.data(), static_cast<int>(batch.size()), &n);
        if (rc != 0 && rc != MDLSCAN_END)
            break;
        positions.insert(positions.end(), batch.begin(), batch.begin() + std::max(n, 0));
    } while (rc == 0);
    return positions;
}
