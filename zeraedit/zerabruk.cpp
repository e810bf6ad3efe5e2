// The rows as a form filled once and used many times: applied to the
// elements of the fence, of the selection set or to picked elements; given
// to every new element in collection mode; used as criteria by the
// attribute search, which selects the fence elements whose ZERA data meet
// them.  Also the keyins that set a row's value, state or lock, the quality
// presets, the option commands and the reload of the database tables.
//
//   helpers     rows by name, dialog items, the rows' own file
//   apply       zeraCmd_applyData, applyData_accept, zeraData_applyToElement
//   collect     zeraCmd_toggleCollect, collect_elementToFileHook
//   keyins      zeraData_setRowValue, zeraCmd_setRowState, options
//   search      zeraCmd_searchByAttributes, its memory, criteria
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/mdlstate.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "gis/mdlgis.h"
#include "sys/mdlsys.h"
#include "zera.h"
#include "zvliberror.h"
#include "zvlibmem.h"
#include "zvlibtext.h"

namespace {

constexpr int BOKS_FEIL = 17;
constexpr int FEIL_INGEN_FEATURE = 6;
constexpr int LEDETEKST_VALGT = 1;  // the selection set is used
constexpr int LEDETEKST_VELG = 2;   // pick an element
constexpr int LEDETEKST_GJERDE = 3; // a data point processes the fence

constexpr long SOKEMENY_OG = 4; // the search menu's entry that needs a text field

uint32_t kommandoNummer() { return mdlCommandNumberP ? *mdlCommandNumberP : 0; }

// --- helpers -------------------------------------------------------------------------

void fillRows()
{
    zera_activeFeatureHook(0);
}

void drawRows(int setLists)
{
    attrRows_draw(nullptr, setLists);
}

void forgetEditedElement()
{
    editElement_reset();
}

bool sameName(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (zvlib::lowerAscii(*a) != zvlib::lowerAscii(*b))
            return false;
    return *a == *b;
}

// The row's definition, or null for a row whose definitions are gone.
attrDef *definition(const attrRow &row)
{
    if (!lbgd || !lbgd->defs || row.defIndex < 0 || row.defIndex >= lbgd->defCount)
        return nullptr;
    return &lbgd->defs[row.defIndex];
}

// The words of a keyin text: at most three, split at blanks.
std::vector<std::string> words(const char *text)
{
    std::vector<std::string> out;
    for (const char *p = text ? text : ""; *p && out.size() < 3;) {
        while (*p == ' ')
            ++p;
        const char *start = p;
        while (*p && *p != ' ')
            ++p;
        if (p > start)
            out.emplace_back(start, p);
    }
    return out;
}

// NAME [POSITION] [VALUE]: the name lower-cased (30 characters kept), the
// position when the second word begins with a digit, and what follows.
struct RowName {
    std::string name;
    int position = 0;
    std::string value;
    std::string refused; // why the value cannot be taken ("" when it can)
};
RowName parseRowName(const char *text)
{
    RowName r;
    std::vector<std::string> w = words(text);
    if (w.empty())
        return r;
    r.name = w[0].substr(0, ZERA_NAVN_MAKS);
    TilSmaaBokstaver(r.name.data());
    size_t next = 1;
    if (w.size() > 1 && std::isdigit(static_cast<unsigned char>(w[1][0]))) {
        long p = std::strtol(w[1].c_str(), nullptr, 10);
        r.position = p > INT_MAX ? INT_MAX : static_cast<int>(p);
        next = 2;
    }
    if (next >= w.size())
        return r;
    // The value is the rest of the keyin: one word, or a text in double
    // quotes taken whole without them; a blank outside quotes would cut
    // it, so such a value is refused rather than stored in part.
    const char *p = text;
    for (size_t i = 0; i < next; ++i) {
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p;
    }
    std::string rest = p;
    rest.erase(0, rest.find_first_not_of(' '));
    rest.erase(rest.find_last_not_of(" \t\r\n") + 1);
    if (rest.front() == '"') {
        if (rest.size() < 2 || rest.back() != '"')
            r.refused = "anf\xF8rselstegnet er ikke lukket";
        else
            r.value = rest.substr(1, rest.size() - 2);
    } else if (rest.find_first_of(" \t") != std::string::npos) {
        r.refused = "en verdi med mellomrom skrives i anf\xF8rselstegn";
    } else {
        r.value = rest;
    }
    if (r.refused.empty() && r.value.size() > sizeof(attrRow::value) - 1)
        r.refused = "verdien er lengre enn " + std::to_string(sizeof(attrRow::value) - 1) + " tegn";
    if (r.refused.empty() && r.value.empty())
        r.refused = "verdien er tom";
    return r;
}

// The first row whose definition has that name and position, or -1.
int findRow(const RowName &n)
{
    if (!lbgd || n.name.empty())
        return -1;
    for (int r = 0; r < lbgd->rowCount && r < ZERA_MAKS_RADER; ++r)
        if (const attrDef *d = definition(lbgd->rows[r]))
            if (n.name == d->head.zeraNavn && d->head.posisjon == n.position)
                return r;
    return -1;
}

// Synchronises the item of that type and id in the tool's dialog.
void synchItem(int dialogId, int type, int itemId)
{
    MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, dialogId, mdlSystem_getCurrMdlDesc());
    if (!db)
        return;
    if (DialogItem *item = mdlDialog_itemGetByTypeAndId(db, type, itemId, 0))
        mdlDialog_itemSynch(db, mdlDialog_itemGetIndex(item));
}

// An option command's field: on for the number that ends in 0200.
void setOption(int32_t &field) { field = (kommandoNummer() & 0xffff) == 0x0200 ? 1 : 0; }

int startDefaultCommand()
{
    mdlState_startDefaultCommand();
    return 0;
}

// --- apply -----------------------------------------------------------------------------

int restartApply()
{
    zeraCmd_applyData(nullptr);
    return 0;
}

// A data point on the fence: every element in it, then one line per cause
// of the rows that failed, with its count, instead of a line per row.
int applyData_fence()
{
    int rc = mdlFence_process(0);
    DbFeilOppsummer();
    return rc;
}

int applyData_accept()
{
    if (!lbgd)
        return 0;
    if (!lbgd->applyByFence && mdlSelect_isActive()) {
        uint32_t *positions = nullptr;
        DgnModelRefP *models = nullptr;
        int count = 0;
        if (mdlSelect_returnPositions(&positions, &models, &count) == 0) {
            for (int i = 0; i < count; ++i)
                if (positions[i] != 0 && (!models[i] || mdlModelRef_isActiveModel(models[i])))
                    zeraData_applyToElement(positions[i]);
        }
        dlmSystem_mdlFree(positions);
        dlmSystem_mdlFree(models);
        DbFeilOppsummer();
        mdlState_startDefaultCommand();
        return 0;
    }
    DgnModelRefP model = 0;
    uint32_t pos = mdlElement_getFilePos(FILEPOS_CURRENT, &model);
    if (pos != 0 && mdlModelRef_isActiveModel(model))
        zeraData_applyToElement(pos);
    if (!lbgd->applyByFence)
        mdlState_restartCurrentCommand();
    return 0;
}

// The feature of a feature mslink, or null.
GeoFeature *featureOf(long mslink)
{
    int index = -1;
    if (mslink <= 0 || mdlMapFeature_indexFromMslink(mslink, &index) != 0 || index < 0)
        return nullptr;
    return geoProject_getFeature(geoProject_getActive(), index);
}

// --- collect ---------------------------------------------------------------------------

int collectHookEntry(int action, DgnModelRefP model, MSElementDescr *descr, MSElementDescr **out)
{
    return collect_elementToFileHook(action, model, descr, out);
}

void setCollectHooks(bool on)
{
    mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE, on ? reinterpret_cast<MdlFunctionP>(collectHookEntry) : nullptr);
    GeoSystemFunction feature = nullptr;
    if (on)
        feature = reinterpret_cast<GeoSystemFunction>(zera_activeFeatureHook);
    mdlMapSystem_setFunction(GEO_SYSTEM_ACTIVE_FEATURE, feature);
}

// Whether the element links to the table (names compared upper-cased).
bool linksTo(const MSElement *el, const char *table)
{
    DatabaseLink *links = nullptr;
    int count = 0;
    bool found = false;
    if (mdlDB_extractLinkages(&links, &count, el) == 0)
        for (int i = 0; links && i < count && !found; ++i)
            found = sameName(links[i].tableName, table);
    dlmSystem_mdlFree(links);
    return found;
}

// --- search ------------------------------------------------------------------------------

// Attribute rows seen in one search: the table's name, info 0 the row's
// mslink, negative until the row matched.
StringList *sokeMinne = nullptr;

void destroyMemory()
{
    if (sokeMinne)
        mdlStringList_destroy(sokeMinne);
    sokeMinne = nullptr;
}

// The remembered result of the row (1 matched, 0 not), or -1 when it is new
// (then it is remembered, not matched yet); member gets its index.
int search_lookupSeen(const char *table, long mslink, long *member)
{
    *member = -1;
    if (!sokeMinne)
        return -1;
    long size = mdlStringList_size(sokeMinne);
    long at = size;
    for (long i = 0; i < size; ++i) {
        const char *text = nullptr;
        long *info = nullptr;
        if (mdlStringList_getMember(&text, &info, sokeMinne, i) != 0 || !text || !info)
            continue;
        int c = std::strcmp(text, table);
        long seen = info[0] < 0 ? -info[0] : info[0];
        if (c == 0 && seen == mslink) {
            *member = i;
            return info[0] > 0 ? 1 : 0;
        }
        if (at == size && (c > 0 || (c == 0 && seen > mslink)))
            at = i;
    }
    long first = 0;
    if (mdlStringList_insertMember(&first, sokeMinne, at, 1) != 0)
        return -1;
    const long info[1] = {-mslink};
    mdlStringList_setMember(sokeMinne, first, table, info);
    *member = first;
    return -1;
}

// The element's rows as definitions, appended to defs (the edit dialog's
// way of reading an element).
int search_rowCallback(StringList *pairs, const char *table)
{
    if (!lbgd || !pairs)
        return 0;
    long count = mdlStringList_size(pairs) / 2;
    if (count <= 0)
        return 0;
    size_t old = static_cast<size_t>(lbgd->defCount) * sizeof(attrDef);
    size_t grown = old + static_cast<size_t>(count) * sizeof(attrDef);
    auto *defs = static_cast<attrDef *>(
        lbgd->defs ? zvlibMem_reallocRscErrorPrintf(lbgd->defs, old, grown, 20005, 14)
                   : zvlibMem_mallocRscErrorPrintf(grown, 20005, 14));
    if (!defs)
        return 0;
    lbgd->defs = defs;
    for (long p = 0; p < count; ++p) {
        const char *name = nullptr, *value = nullptr;
        long *info = nullptr;
        if (mdlStringList_getMember(&name, &info, pairs, 2 * p) != 0 ||
            mdlStringList_getMember(&value, nullptr, pairs, 2 * p + 1) != 0 || !name)
            continue;
        attrDef &d = lbgd->defs[lbgd->defCount++];
        d = attrDef{};
        zvlib::copyText(d.head.zeraNavn, ZERA_NAVN_MAKS + 1, name);
        TilSmaaBokstaver(d.head.zeraNavn);
        d.head.posisjon = info ? static_cast<int32_t>(info[0]) : 0;
        zvlib::copyText(d.table, table ? table : "");
        TilStoreBokstaver(d.table);
        // As the edit dialog reads it: a value's own quotes stay, so that
        // a value stored byte for byte is found by the same text.
        zeraData_lineValue(d.value, sizeof d.value, value);
        d.enabled = 1;
    }
    return 0;
}

// Whether the element's definitions meet every switched-on row of the
// dialog (defs: the dialog's, set aside).
bool meetsRows(const attrDef *dialogDefs, int dialogCount)
{
    for (int r = 0; r < lbgd->rowCount && r < ZERA_MAKS_RADER; ++r) {
        const attrRow &row = lbgd->rows[r];
        if (!row.enabled)
            continue;
        if (row.defIndex < 0 || row.defIndex >= dialogCount)
            continue;
        const attrDef &want = dialogDefs[row.defIndex];
        const attrDef *have = nullptr;
        for (int i = 0; i < lbgd->defCount && !have; ++i)
            if (sameName(lbgd->defs[i].table, want.table) && sameName(lbgd->defs[i].head.kolonne, want.head.kolonne))
                have = &lbgd->defs[i];
        if (!have || !search_matchCriteria(have->value, row.value))
            return false;
    }
    return true;
}

// The element's rows read and tested against the dialog's rows.
bool search_evaluate(const MSElement *el)
{
    attrDef *saved = lbgd->defs;
    int savedCount = lbgd->defCount;
    lbgd->defs = nullptr;
    lbgd->defCount = 0;
    // The lines the search reads are not the show dialog's.
    int reading = showData_reading();
    showData_setReading(0);
    dbSql_setRowCallback(search_rowCallback);
    long featureMslink = 0, rowMslink = 0;
    HentGGAttributtDataFraElement(el, 1, &featureMslink, &rowMslink);
    dbSql_setRowCallback(nullptr);
    showData_setReading(reading);
    attrDef_matchDatabase();
    bool match = meetsRows(saved, savedCount);
    for (int i = 0; lbgd->defs && i < lbgd->defCount; ++i)
        if (lbgd->defs[i].valueList)
            mdlStringList_destroy(lbgd->defs[i].valueList);
    dlmSystem_mdlFree(lbgd->defs);
    lbgd->defs = saved;
    lbgd->defCount = savedCount;
    return match;
}

int search_fenceContent()
{
    if (!lbgd)
        return 0;
    DgnModelRefP model = 0;
    uint32_t pos = mdlElement_getFilePos(FILEPOS_CURRENT, &model);
    MSElement el{};
    if (pos == 0 || mdlElement_read(&el, model, pos) != 0)
        return 0;
    DatabaseLink *links = nullptr;
    int count = 0;
    if (mdlDB_extractLinkages(&links, &count, &el) != 0 || count == 0) {
        dlmSystem_mdlFree(links);
        return 0;
    }
    long member = -1;
    int known = -1;
    for (int i = 0; i < count; ++i) {
        char table[MDLDB_NAME_SIZE];
        zvlib::copyText(table, links[i].tableName);
        if (ErFeatureTabell(table))
            continue;
        known = search_lookupSeen(table, links[i].mslink, &member);
        break;
    }
    dlmSystem_mdlFree(links);
    bool match = known == 1;
    if (known < 0) {
        match = search_evaluate(&el);
        if (match && member >= 0) {
            const char *text = nullptr;
            long *info = nullptr;
            if (mdlStringList_getMember(&text, &info, sokeMinne, member) == 0 && info && info[0] < 0) {
                const long positive[1] = {-info[0]};
                mdlStringList_setMember(sokeMinne, member, nullptr, positive);
            }
        }
    }
    if (match)
        mdlSelect_addElement(pos, model, &el, 1);
    return 0;
}

int search_start()
{
    destroyMemory();
    sokeMinne = mdlStringList_create(0, 1);
    mdlOutput_rscPrintf(0, 0, 0);
    mdlFence_process(0);
    return 0;
}

int search_end()
{
    destroyMemory();
    return 0;
}

} // namespace

// --- apply --------------------------------------------------------------------------------

void zeraCmd_applyData(char *)
{
    if (!lbgd || lbgd->rowCount <= 0)
        return;
    zeraData_forgetRowLinks();
    if (lbgd->applyByFence) {
        if (!mdlFence_isDefined()) {
            mdlUtil_beep(1);
            return;
        }
        mdlState_startFenceCommand(applyData_accept, nullptr, applyData_fence, nullptr, 0, LEDETEKST_GJERDE, 0);
        mdlOutput_rscPrintf(2, ZERA_LISTE_LEDETEKST, LEDETEKST_GJERDE);
        return;
    }
    mdlState_startModifyCommand(restartApply, applyData_accept, nullptr, nullptr, nullptr, 0, LEDETEKST_VELG, 0, 1);
    mdlLocate_normal();
    if (mdlSelect_isActive()) {
        mdlLocate_setCursor();
        mdlState_setFunction(MDLSTATE_RESET, startDefaultCommand);
        mdlOutput_rscPrintf(2, ZERA_LISTE_LEDETEKST, LEDETEKST_VALGT);
    } else {
        mdlOutput_rscPrintf(2, ZERA_LISTE_LEDETEKST, LEDETEKST_VELG);
    }
}

int zeraData_applyToElement(uint32_t filePos)
{
    if (!lbgd || filePos == 0)
        return ZERA_FEIL;
    MSElementDescr *descr = nullptr;
    if (mdlElmdscr_read(&descr, filePos, mdlModelRef_getActive(), 0, nullptr) == 0 || !descr)
        return ZERA_FEIL;
    // The table is the apply's own: the edit dialog's remembered element
    // and table are not touched.
    MSElement copy = descr->el;
    char table[DB_MAKS_TABELLNAVN + 1] = "";
    DbKolonne *row = nullptr;
    int rowCount = 0;
    long featureMslink = 0;

    DatabaseLink *links = nullptr;
    int linkCount = 0;
    mdlDB_extractLinkages(&links, &linkCount, &descr->el);
    for (int i = 0; links && i < linkCount; ++i) {
        char name[MDLDB_NAME_SIZE];
        zvlib::copyText(name, links[i].tableName);
        if (ErFeatureTabell(name)) {
            if (featureMslink == 0)
                featureMslink = links[i].mslink;
            continue;
        }
        if (!*table && mdlhost_dbIsIdentifier(name) &&
            LesRadForMslink(&row, &rowCount, name, links[i].mslink) == 0)
            zvlib::copyText(table, name);
        zeraData_removeTableLinks(&copy, name);
    }
    dlmSystem_mdlFree(links);

    GeoFeature *feature = featureOf(featureMslink);
    if (!*table && feature)
        TabellnavnForEntitet(table, geoFeature_getDBEntityNumber(feature));
    int shareRows = feature && geoFeature_getLinkageMode(feature) <= 1 ? 0 : 1;

    if (!*table) {
        if (!lbgd->applyByFence && !mdlSelect_isActive())
            zvlibError_rscMsgBoxPrintf(BOKS_FEIL, ZERA_LISTE_FEIL, FEIL_INGEN_FEATURE);
        FrigiRad(row, rowCount);
        mdlElmdscr_freeAll(&descr);
        return ZERA_FEIL;
    }

    MSElementDescr *label = nullptr;
    int rc = zeraData_store(&copy, table, row, rowCount, 0, &label, shareRows, 0);
    if (rc == 0) {
        rc = ZERA_FEIL;
        if (mdlElmdscr_replaceElement(&descr, &copy) == 0) {
            mdlElmdscr_display(descr, mdlModelRef_getActive(), 0);
            if (mdlElmdscr_rewrite(descr, nullptr, filePos) != 0)
                rc = 0;
        }
    }
    mdlElmdscr_freeAll(&descr);
    FrigiRad(row, rowCount);
    if (rc == 0)
        zeraData_addLabel(&label);
    else
        mdlElmdscr_freeAll(&label);
    return rc;
}

// --- collect ------------------------------------------------------------------------------

void zeraCmd_toggleCollect(char *)
{
    if (!lbgd)
        return;
    MdlDesc *self = mdlSystem_getCurrMdlDesc();
    if (!lbgd->collectOn) {
        if (attrDef_readFile("ZERA_INNSAMLING", nullptr) == 0) {
            if (lbgd->editOn)
                zeraCmd_toggleEditAlt1(nullptr);
            lbgd->collectOn = 1;
            if (!mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_INNSAMLING, self))
                mdlDialog_open(nullptr, ZERA_DIALOG_INNSAMLING);
            setCollectHooks(true);
        }
    } else {
        lbgd->collectOn = 0;
        if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_INNSAMLING, self))
            mdlDialog_closeWithAction(db, 4);
        setCollectHooks(false);
    }
    zera_markMenuItem(ZERA_MENYPUNKT_INNSAMLING, lbgd->collectOn);
}

void zeraCmd_toggleCollectAlt1(char *unparsed)
{
    if (!lbgd)
        return;
    lbgd->collectOn = 1;
    zeraCmd_toggleCollect(unparsed);
}

void zeraCmd_toggleCollectAlt2(char *unparsed)
{
    if (!lbgd)
        return;
    lbgd->collectOn = 0;
    zeraCmd_toggleCollect(unparsed);
}

int collect_elementToFileHook(int action, DgnModelRefP model, MSElementDescr *descr, MSElementDescr **)
{
    if (!lbgd || !descr || action != ELEMENTTOFILE_ADD || !mdlModelRef_isActiveModel(model))
        return ELEMENTTOFILE_WRITE;
    GeoControlBlock *fcb = mdlhost_gisControlBlock();
    if (!fcb || fcb->currentFeature < 0 || !lbgd->featureTable[0] || linksTo(&descr->el, lbgd->featureTable))
        return ELEMENTTOFILE_WRITE;

    MSElementDescr *copy = nullptr;
    if (mdlElmdscr_duplicate(&copy, descr) != 0 || !copy)
        return ELEMENTTOFILE_WRITE;
    MSElement header = copy->el;
    GeoProject *project = geoProject_getActive();
    GeoFeature *active = geoProject_getActiveFeature(project);
    if (!active)
        active = geoProject_getFeature(project, fcb->currentFeature);
    int shareRows = active && geoFeature_getLinkageMode(active) > 1 ? 1 : 0;
    char table[sizeof lbgd->featureTable];
    zvlib::copyText(table, lbgd->featureTable);
    MSElementDescr *label = nullptr;
    if (zeraData_store(&header, table, nullptr, 0, 0, &label, shareRows, 0) == 0 &&
        mdlElmdscr_replaceElement(&copy, &header) == 0) {
        // The element written here must not come back to this hook.
        mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE, nullptr);
        mdlElmdscr_add(copy);
        mdlElmdscr_freeAll(&copy);
        zeraData_addLabel(&label);
        mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE, reinterpret_cast<MdlFunctionP>(collectHookEntry));
        return ELEMENTTOFILE_DONE;
    }
    mdlElmdscr_freeAll(&copy);
    mdlElmdscr_freeAll(&label);
    return ELEMENTTOFILE_WRITE;
}

// --- keyins -------------------------------------------------------------------------------

void zeraData_setRowValue(const char *text)
{
    MSDialog *db = zera_rowDialog();
    if (!lbgd || !db)
        return;
    RowName n = parseRowName(text);
    int r = findRow(n);
    if (r < 0)
        return;
    attrRow &row = lbgd->rows[r];
    attrDef *def = definition(row);
    if (!n.refused.empty()) {
        toolSubsystem_printf("zera sett %s: %s; raden er uendret.\n", n.name.c_str(), n.refused.c_str());
        return;
    }
    std::string value = n.value;
    if (value.size() > 1 && value[0] == 'x' && std::isdigit(static_cast<unsigned char>(value[1]))) {
        long long product = static_cast<long long>(std::atoi(row.value)) * std::atoi(value.c_str() + 1);
        value = std::to_string(product);
    }
    if (value.empty()) {
        // The item the row shows: a locked list row shows its text field.
        mdlDialog_itemSetFocus(db, 3 * r + (row.hasList && !row.locked ? 2 : 1));
        return;
    }
    if (!row.hasList || row.locked) {
        zvlib::copyText(row.value, value);
        zvlib::copyText(def->value, value);
        mdlDialog_itemSynch(db, 3 * r + 1);
        return;
    }
    // A list row takes members only; a row without its list takes nothing.
    if (!row.valueList || mdlStringList_search(row.valueList, value.c_str(), 2, 0, 0) < 0) {
        toolSubsystem_printf("zera sett %s: \"%s\" er ikke en verdi i listen; raden er uendret.\n", n.name.c_str(),
                             value.c_str());
        return;
    }
    zvlib::copyText(row.value, value);
    zvlib::copyText(def->value, value);
    mdlDialog_itemSynch(db, 3 * r + 2);
}

void zeraCmd_setValue(char *unparsed)
{
    if (unparsed && *unparsed)
        zeraData_setRowValue(unparsed);
}

void zeraCmd_qualityPreset1(char *)
{
    zeraData_setRowValue("kvalitet 2 x3");
    zeraData_setRowValue("kvalitet 3 3");
    zeraData_setRowValue("kvalitet 5 x3");
}

void zeraCmd_qualityPreset2(char *)
{
    zeraData_setRowValue("kvalitet 2 *");
    zeraData_setRowValue("kvalitet 3 3");
    zeraData_setRowValue("kvalitet 5 *");
}

void zeraCmd_setRowState(char *unparsed)
{
    if (!lbgd)
        return;
    int r = findRow(parseRowName(unparsed));
    if (r < 0)
        return;
    attrRow &row = lbgd->rows[r];
    attrDef *def = definition(row);
    MSDialog *db = zera_rowDialog();
    uint32_t command = kommandoNummer();
    if (command == 0x01180000 || command == 0x01190000) {
        int locked = command == 0x01180000 ? 1 : 0;
        row.locked = def->locked = locked;
        for (int t = 0; lbgd->templateDefs && t < lbgd->templateDefCount; ++t) {
            attrDef &entry = lbgd->templateDefs[t];
            if (std::strcmp(entry.table, def->table) == 0 && std::strcmp(entry.head.zeraNavn, def->head.zeraNavn) == 0 &&
                entry.head.posisjon == def->head.posisjon) {
                entry.locked = locked;
                break;
            }
        }
        if (db) {
            mdlDialog_itemHide(db, 3 * r + 1);
            mdlDialog_itemHide(db, 3 * r + 2);
        }
        drawRows(1);
        return;
    }
    if (command == 0x010e0000)
        row.enabled = 0;
    else if (command == 0x010f0000)
        row.enabled = 1;
    else if (command == 0x01100000)
        row.enabled = !row.enabled;
    else
        return;
    def->enabled = row.enabled;
    if (db) {
        mdlDialog_itemSynch(db, 3 * r);
        mdlDialog_itemSendUserMsg(db, 3 * r, def->enabled);
    }
}

void zeraCmd_resetToDefaults(char *)
{
    if (!lbgd || (!lbgd->collectOn && !lbgd->editOn))
        return;
    for (int i = 0; lbgd->defs && i < lbgd->defCount; ++i) {
        attrDef &d = lbgd->defs[i];
        d.enabled = d.defaultEnabled;
        zvlib::copyText(d.value, d.defaultValue);
    }
    fillRows();
}

void zeraCmd_setApplyOption(char *)
{
    if (!lbgd)
        return;
    setOption(lbgd->applyByFence);
    synchItem(ZERA_DIALOG_EDITERING, RTYPE_ToggleButton, 102);
}

void zeraCmd_setShowDetails(char *)
{
    if (!lbgd)
        return;
    setOption(lbgd->showDetails);
    synchItem(ZERA_DIALOG_EDITERING, RTYPE_ToggleButton, 101);
    synchItem(ZERA_DIALOG_VIS, RTYPE_ToggleButton, 101);
}

void zeraCmd_setFollowFeature(char *)
{
    if (!lbgd)
        return;
    setOption(lbgd->followFeature);
    synchItem(ZERA_DIALOG_EDITERING, RTYPE_ToggleButton, 103);
}

void zeraCmd_setLabelOption(char *)
{
    if (!lbgd)
        return;
    setOption(lbgd->nullForDisabled);
    synchItem(ZERA_DIALOG_EDITERING, RTYPE_OptionButton, 102);
}

void zeraCmd_redrawRows(char *)
{
    if (!lbgd)
        return;
    for (attrRow &row : lbgd->rows)
        row.hasList = 0;
    drawRows(0);
}

void zeraCmd_enableRowsWithLists(char *)
{
    if (!lbgd)
        return;
    for (int r = 0; r < lbgd->rowCount && r < ZERA_MAKS_RADER; ++r)
        if (const attrDef *d = definition(lbgd->rows[r]))
            lbgd->rows[r].hasList = d->hasList;
    drawRows(1);
}

void zeraCmd_reloadTables(char *) { LesGGDatabase(); }

// --- search -------------------------------------------------------------------------------

void zeraCmd_searchByAttributes(char *)
{
    if (!lbgd || !lbgd->editOn || lbgd->rowCount <= 0)
        return;
    if (!mdlFence_isDefined()) {
        mdlUtil_beep(1);
        return;
    }
    // A data point runs the search once over the fence.
    if (mdlState_startFenceCommand(search_fenceContent, nullptr, search_start, nullptr, 0, LEDETEKST_GJERDE, 0) != 0)
        return;
    mdlOutput_rscPrintf(2, ZERA_LISTE_LEDETEKST, LEDETEKST_GJERDE);
    mdlState_setFunction(MDLSTATE_END, search_end);
    forgetEditedElement();
}

int search_matchCriteria(const char *value, const char *criteria)
{
    std::string text = criteria ? criteria : "";
    bool all = text.find('&') != std::string::npos;
    bool anyTerm = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("|&", start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            anyTerm = true;
            bool met = search_matchTerm(value, text.substr(start, end - start).c_str());
            if (all && !met)
                return 0;
            if (!all && met)
                return 1;
        }
        start = end + 1;
    }
    return !anyTerm || all ? 1 : 0;
}

int search_matchTerm(const char *value, const char *term)
{
    if (!value)
        value = "";
    if (!term)
        term = "";
    if (*term == '=')
        ++term;
    for (const char *p = value; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return std::strcmp(value, term) == 0 ? 1 : 0;
    long have = std::strtol(value, nullptr, 10);
    char op = '=';
    const char *rest = term;
    if (*term && !std::isdigit(static_cast<unsigned char>(*term))) {
        op = std::strncmp(term, "<>", 2) == 0 ? '!' : *term;
        rest = term + 1;
    }
    while (*rest && !std::isdigit(static_cast<unsigned char>(*rest)))
        ++rest;
    long want = std::strtol(rest, nullptr, 10);
    switch (op) {
    case '!':
        return have != want;
    case '<':
        return have < want;
    case '>':
        return have > want;
    default:
        return have == want;
    }
}

void searchOperators_menuHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 0;
    MSDialog *db = dimP->db;
    // Messages nested in the host's own handling of the menu are the host's.
    if (!db || mdlDialog_popupMenuGetRawCount(dimP->dialogItemP) > 0)
        return;
    int focus = mdlDialog_itemGetFocus(db);
    DialogItem *item = focus >= 0 ? mdlDialog_itemGetByIndex(db, focus) : nullptr;
    bool onText = item && mdlDialog_itemGetType(item) == RTYPE_Text;
    if (dimP->messageType == DITEM_MESSAGE_POPUPSHOW) {
        // "&" is offered for text fields only.
        mdlDialog_popupMenuSetEnabled(dimP->dialogItemP, SOKEMENY_OG - 1, onText ? 1 : 0);
        dimP->msgUnderstood = 1;
        return;
    }
    if (dimP->messageType != DITEM_MESSAGE_ACTIVATE)
        return;
    static const char *const operators[] = {"", "<", ">", "<>", "&", "|"};
    long choice = dimP->u.menu.value;
    if (!item || choice < 1 || choice > 5 || (choice == SOKEMENY_OG && !onText))
        return;
    char text[256] = "";
    mdlDialog_itemGetValue(nullptr, nullptr, text, sizeof text, db, focus);
    std::string grown = std::string(text) + operators[choice];
    if (grown.size() < sizeof text)
        mdlDialog_itemSetValue(FMT_STRING, nullptr, grown.c_str(), db, focus);
    dimP->msgUnderstood = 1;
}
