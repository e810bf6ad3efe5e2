// Registry of the applications that use the library, their records, the
// shared records and the library's start-up.
#include "zvlibmain.h"
#include "zvlibpreview.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zvlibdialog.h"
#include "zvlibelmattr.h"
#include "zvlibintro.h"
#include "zvlibmem.h"
#include "zvlibplotscale.h"
#include "zvlibprintset.h"
#include "zvlibproject.h"
#include "zvlibtext.h"
#include "zvlibupf.h"

namespace {

constexpr int MEM_LIST = 20005;
constexpr int MEM_ENTRY = 14;
constexpr int LANG_LIST = 20007;
constexpr int QUESTION_LIST = 20003;
constexpr int ZVDIR_ENTRY = 5;
constexpr int ZVDIR_STYLE = 145;
constexpr int PROJECT_DIALOG = 20008;
constexpr int ATTRIBUTE_DIALOG = 20013;
constexpr int PATH_LEN = MDLHOST_MAXFILELENGTH;

// Every registered application owns one entry here. The count only grows, and entries whose
// application has died are reused by takeEntry rather than removed.
zvlibApplicationTableT zvlibApplicationTable;
// Set once the four shared blocks below exist. From then on, later applications share them instead
// of allocating their own.
bool sharedAllocated = false;

// The shared blocks are zero-filled by calloc and allocated all or none. They stay null until the
// first successful allocateBlocks.
void *printerSetupP = nullptr;
void *projectDataP = nullptr;
void *pageDataP = nullptr;
zvlibPlotScale *zvScaleP = nullptr;
zvlibGlobalData *zgdP = nullptr; // the record the open library dialog belongs to

// An entry counts as live only if it is in use and its process number still maps to a descriptor.
// An entry left by an application that has since exited therefore fails the test even though its
// fields are still set.
bool isLive(const zvlibApplicationEntry &e)
{
    return (e.mdlDesc != nullptr || e.record != nullptr) &&
           mdlSystem_getMdlDescFromProcessNumber(e.processNumber) != nullptr;
}

// The entry of the current application, or null.
zvlibApplicationEntry *currentEntry()
{
    // Both the descriptor and the process number must match. A descriptor value that reappears for
    // a different process then does not pick up an old record.
    MdlDesc *desc = mdlSystem_getCurrMdlDesc();
    if (desc == nullptr)
        return nullptr;
    int pn = mdlSystem_getProcessNumberFromMdlDesc(desc);
    for (int i = 0; i < zvlibApplicationTable.count; i++) {
        zvlibApplicationEntry &e = zvlibApplicationTable.entries[i];
        if (e.mdlDesc == desc && e.processNumber == pn && e.record != nullptr && isLive(e))
            return &e;
    }
    return nullptr;
}

// A language text (raw) with the name in its one "%s"; "" when missing.
void languageTextWithName(char *out, size_t size, int entry, const char *name)
{
    char format[ZVLIB_BOX_TITLE_LEN];
    // If the string list entry cannot be loaded, the output is left as an empty string.
    if (mdlResource_loadFromStringList(format, sizeof format, nullptr, LANG_LIST, entry) != 0) {
        out[0] = '\0';
        return;
    }
    // Only "%s" and "%%" are understood, so a wrong template reads nothing.
    size_t o = 0;
    bool nameUsed = false;
    // The o + 1 < size test keeps room for the terminator, so size must be at least 1. Example:
    // template "Title %s", name "App", size 8 gives "Title A".
    for (const char *p = format; *p && o + 1 < size; p++) {
        // "%%" becomes one '%'. A lone '%' at the end is copied as is, because p[1] is then the
        // terminator. Only the first "%s" takes the name; a second one is copied literally.
        if (p[0] == '%' && p[1] == '%') {
            out[o++] = '%';
            p++;
        } else if (p[0] == '%' && p[1] == 's' && !nameUsed) {
            for (const char *n = name; *n && o + 1 < size; n++)
                out[o++] = *n;
            nameUsed = true;
            p++;
        } else {
            out[o++] = *p;
        }
    }
    out[o] = '\0';
}

// Nothing can reach a dead application's record once its entry goes, so
// its blocks go with it.
void freeRecord(zvlibGlobalData *g)
{
    if (g == nullptr)
        return;
    // Clearing the published pointer keeps dialog expressions from reaching a record that is about
    // to be freed.
    if (zgdP == g)
        zgdP = nullptr;
    // The preview page names form a null-terminated array of separately allocated strings. Each
    // string is freed, then the array itself.
    char **pages = static_cast<char **>(g->previewPageNames);
    for (int i = 0; pages != nullptr && pages[i] != nullptr; i++)
        dlmSystem_mdlFree(pages[i]);
    dlmSystem_mdlFree(pages);
    auto *page = static_cast<MSElementDescr *>(g->pageDescriptor);
    // These free calls take the descriptor's address, so they get a local copy of the pointer
    // rather than the record field.
    mdlElmdscr_freeAll(&page);
    auto *plot = static_cast<MdlPlotDescr *>(g->plotDescriptor);
    mdlPlot_free(&plot);
    dlmSystem_mdlFree(g->dialogData);
    dlmSystem_mdlFree(g->previewWindowSize);
    // elmAttr_freeAll is given the record itself, so the record is freed last, after every block
    // hanging off it.
    elmAttr_freeAll(g);
    dlmSystem_mdlFree(g->attributeWorkRecord);
    dlmSystem_mdlFree(g->attributeEditRecord);
    dlmSystem_mdlFree(g);
}

// Takes an entry for the current application: a dead application's entry
// is reclaimed, else the next unused one.  -1 when all are live.
int takeEntry()
{
    MdlDesc *desc = mdlSystem_getCurrMdlDesc();
    int pn = mdlSystem_getProcessNumberFromMdlDesc(desc);
    // The first registration clears the whole table and takes slot 0.
    if (zvlibApplicationTable.count == 0) {
        memset(&zvlibApplicationTable, 0, sizeof zvlibApplicationTable);
        return 0;
    }
    int slot = -1;
    // The loop always sweeps every entry, so dead entries past the chosen slot are reclaimed too.
    // The slot is the lowest index that is either unused, reclaimed or the caller's own. Example:
    // entries [live other, dead, live other] give slot 1.
    for (int i = 0; i < zvlibApplicationTable.count; i++) {
        zvlibApplicationEntry &e = zvlibApplicationTable.entries[i];
        bool used = e.mdlDesc != nullptr || e.record != nullptr;
        if (used && !isLive(e)) {
            freeRecord(e.record);
            e = zvlibApplicationEntry{};
            used = false;
        }
        // An application starting the library twice keeps one entry, so
        // that its calls find the newest record.
        if (used && e.mdlDesc == desc && e.processNumber == pn && slot < 0)
            slot = i;
        if (!used && slot < 0)
            slot = i;
    }
    // If no entry qualifies, a new one is appended while there is room. Otherwise the result is
    // -1.
    if (slot < 0 && zvlibApplicationTable.count < ZVLIB_MAX_APPLICATIONS)
        slot = zvlibApplicationTable.count;
    return slot;
}

zvlibGlobalData *registerApplication()
{
    // The library is pinned in memory before any entry points into it, since other applications'
    // calls reach this table later.
    zvlibMain_keepLoaded();
    int slot = takeEntry();
    if (slot < 0) {
        toolSubsystem_printf("Error in zvlib_InitGlobalData\n");
        return nullptr;
    }
    auto *record = static_cast<zvlibGlobalData *>(zvlibMem_mallocRscErrorPrintf(sizeof(zvlibGlobalData), MEM_LIST,
                                                                                MEM_ENTRY));
    if (record == nullptr)
        return nullptr;
    MdlDesc *desc = mdlSystem_getCurrMdlDesc();
    zvlibApplicationEntry &e = zvlibApplicationTable.entries[slot];
    // When the caller's own entry is reused, its previous record is dropped here. A reclaimed or
    // new entry has a null record at this point.
    freeRecord(e.record);
    e.record = record;
    e.mdlDesc = desc;
    e.processNumber = mdlSystem_getProcessNumberFromMdlDesc(desc);
    // The count grows only when the slot was appended past the end.
    if (slot == zvlibApplicationTable.count)
        zvlibApplicationTable.count++;
    // These defaults are set on the record right after allocation. The -1 values mark that no
    // attribute, preview page or info page is selected yet.
    record->pageScale = 1.0;
    record->pageRecordSaved = 1;
    record->selectedAttribute = -1;
    record->previewCurrentPage = -1;
    record->infoPage = -1;
    return record;
}

// Block allocation of one application; false after the failure box.
bool allocateBlocks(zvlibGlobalData *g)
{
    // All four blocks are attempted even if an earlier one fails. The combined check happens at
    // the end, and any block that failed stays null in the record.
    g->dialogData = static_cast<zvlibDialogData *>(zvlibMem_mallocRscErrorPrintf(sizeof(zvlibDialogData), MEM_LIST,
                                                                                 MEM_ENTRY));
    g->previewWindowSize = static_cast<int32_t *>(zvlibMem_mallocRscErrorPrintf(2 * sizeof(int32_t), MEM_LIST,
                                                                                MEM_ENTRY));
    g->attributeWorkRecord = zvlibMem_mallocRscErrorPrintf(sizeof(ZvlibElmAttr), MEM_LIST, MEM_ENTRY);
    g->attributeEditRecord = zvlibMem_mallocRscErrorPrintf(ZVLIB_ATTR_EDIT_RECORD_SIZE, MEM_LIST, MEM_ENTRY);
    // The decimal separator defaults to a comma.
    if (g->dialogData != nullptr)
        zvlib::copyText(g->dialogData->decimalSeparator, ",");
    // A failure of the shared allocation returns false without checking the record's own blocks.
    // The startup scale list is loaded only once, after all four shared blocks exist.
    if (!sharedAllocated) {
        printerSetupP = calloc(1, ZVLIB_PRINTER_SETUP_SIZE);
        projectDataP = calloc(1, ZVLIB_PROJECT_DATA_SIZE);
        pageDataP = calloc(1, ZVLIB_PAGE_DATA_SIZE);
        zvScaleP = static_cast<zvlibPlotScale *>(calloc(1, sizeof(zvlibPlotScale)));
        if (printerSetupP == nullptr || projectDataP == nullptr || pageDataP == nullptr ||
            zvScaleP == nullptr) {
            free(printerSetupP);
            free(projectDataP);
            free(pageDataP);
            free(zvScaleP);
            printerSetupP = projectDataP = pageDataP = nullptr;
            zvScaleP = nullptr;
            return false;
        }
        sharedAllocated = true;
        zvlibPlotScale_loadStartupList();
    }
    return g->dialogData != nullptr && g->previewWindowSize != nullptr && g->attributeWorkRecord != nullptr &&
           g->attributeEditRecord != nullptr;
}

void publishRecords()
{
    // Field tables describe each structure's layout to the expression set, so dialog expressions
    // can read named members. The pointer field in globalFields lets an expression follow zgdP
    // into its dialogData block.
    SymbolSet *set = mdlCExpression_initializeSet(4, 0, 1);
    if (set == nullptr)
        return;
    static const MdlhostField globalFields[] = {
        MDLHOST_FIELD_OF(zvlibGlobalData, pageName, MDLHOST_FIELD_TEXT),
        MDLHOST_FIELD_OF(zvlibGlobalData, applicationName, MDLHOST_FIELD_TEXT),
        MDLHOST_FIELD_OF(zvlibGlobalData, pageScale, MDLHOST_FIELD_DOUBLE),
        MDLHOST_FIELD_OF(zvlibGlobalData, selectedAttribute, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(zvlibGlobalData, initApplication, MDLHOST_FIELD_INT),
        {"dialogData", offsetof(zvlibGlobalData, dialogData), MDLHOST_FIELD_POINTER, sizeof(zvlibDialogData *), 1,
         "zvlibDialogData"},
    };
    static const MdlhostField dialogDataFields[] = {
        MDLHOST_FIELD_OF(zvlibDialogData, fileFilter, MDLHOST_FIELD_TEXT),
        MDLHOST_FIELD_OF(zvlibDialogData, directory, MDLHOST_FIELD_TEXT),
        MDLHOST_ARRAY_OF(zvlibDialogData, printJob, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(zvlibDialogData, excelTemplate, MDLHOST_FIELD_TEXT),
        MDLHOST_FIELD_OF(zvlibDialogData, excelSheet, MDLHOST_FIELD_TEXT),
    };
    static const MdlhostField scaleFields[] = {
        MDLHOST_FIELD_OF(zvlibPlotScale, activeRow, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(zvlibPlotScale, activeScale, MDLHOST_FIELD_DOUBLE),
    };
    // Structures are defined before the pointers that name them are published.
    mdlhost_defineStruct(set, "zvlibGlobalData", sizeof(zvlibGlobalData), globalFields,
                         (int)(sizeof globalFields / sizeof globalFields[0]));
    mdlhost_defineStruct(set, "zvlibDialogData", sizeof(zvlibDialogData), dialogDataFields,
                         (int)(sizeof dialogDataFields / sizeof dialogDataFields[0]));
    mdlhost_defineStruct(set, "zvlibPlotScale", sizeof(zvlibPlotScale), scaleFields,
                         (int)(sizeof scaleFields / sizeof scaleFields[0]));
    // The shared blocks are laid out by their own modules.
    int printFieldCount = 0;
    const MdlhostField *printFields = printSet_fields(&printFieldCount);
    mdlhost_defineStruct(set, "zvlibPrinterSetupData", ZVLIB_PRINTER_SETUP_SIZE, printFields, printFieldCount);
    project_defineRecords(set);
    // Each block is published by the address of its pointer variable rather than by its value.
    // Re-pointing zgdP, as zvlibMain_updateBeforeDialogOpen does, then changes what dialog
    // expressions reach without publishing again.
    mdlDialog_publishComplexPtr(set, "zvlibPrinterSetupData", "zvlibpsd", &printerSetupP);
    mdlDialog_publishComplexPtr(set, "zvlibProsjektData", "zvlibpd", &projectDataP);
    mdlDialog_publishComplexPtr(set, "zvlibSideData", "zvlibsd", &pageDataP);
    mdlDialog_publishComplexPtr(set, "zvlibGlobalData", "zgdP", &zgdP);
    mdlDialog_publishComplexPtr(set, "zvlibPlotScale", "zvScaleP", &zvScaleP);
}

// The installation root is proposed as the directory four levels above
// the application's file; a shorter path proposes nothing.  The host gives
// the library's path with '/', a Windows host with '\\': both count.
void askForInstallationRoot(const char *applicationName, int argc, char *argv[])
{
    char value[PATH_LEN];
    // Nothing is asked when ZV_DIR is already defined, that is, when the lookup returns 0, or when
    // there is no application path.
    if (mdlSystem_getCfgVar(value, "ZV_DIR", sizeof value) == 0 || argc < 1 || argv == nullptr ||
        argv[0] == nullptr)
        return;
    char path[PATH_LEN];
    zvlib::copyText(path, argv[0]);
    int seen = 0;
    char *cut = nullptr;
    // Separators are counted from the end, and the path is cut just after the fourth. Example:
    // "/a/b/c/d/e/app.ma" proposes "/a/b/", keeping the trailing separator.
    for (char *p = path + strlen(path); p > path;) {
        --p;
        if ((*p == '\\' || *p == '/') && ++seen == 4) {
            cut = p + 1;
            break;
        }
    }
    if (cut == nullptr)
        return;
    *cut = '\0';
    char site[PATH_LEN];
    // If _USTN_SITE is undefined, the site file name is just "company.cfg".
    if (mdlSystem_getCfgVar(site, "_USTN_SITE", sizeof site) != 0)
        site[0] = '\0';
    char siteFile[PATH_LEN + 16];
    snprintf(siteFile, sizeof siteFile, "%scompany.cfg", site);
    // Only the box's first button defines ZV_DIR, at user level. Any other answer leaves the
    // configuration unchanged.
    if (zvlibError_rscMsgBoxPrintf(ZVDIR_STYLE, QUESTION_LIST, ZVDIR_ENTRY, path, applicationName, applicationName,
                                   siteFile, path) == ZVLIB_BOX_FIRST)
        mdlSystem_defineConfigurationVariable("ZV_DIR", path, MDLHOST_CFGLEVEL_USER);
}

} // namespace

int zvlibMain_initZvLib(const char *applicationName, int argc, char *argv[])
{
    // Uses resource mode 0.
    return zvlibMain_initZvLibExtended(applicationName, argc, argv, 0);
}

// The order matters. The record is registered and published first, and the init-application flag
// is set when the second argument names one of the two origins. Blocks are allocated next, then
// hooks and records are published, and box titles are built from language entries. Returns 0 on
// success, or ZVLIB_FAILURE while leaving the entry registered.
int zvlibMain_initZvLibExtended(const char *applicationName, int argc, char *argv[], int resourceMode)
{
    zvlibGlobalData *g = registerApplication();
    if (g == nullptr)
        return ZVLIB_FAILURE;
    zgdP = g;
    if (argc > 1 && argv != nullptr && argv[1] != nullptr &&
        (strcmp(argv[1], MDLHOST_ORIGIN_DGNAPPS) == 0 || strcmp(argv[1], MDLHOST_ORIGIN_INITAPPS) == 0))
        g->initApplication = 1;
    // A failed open leaves the record without its own resource file rather than aborting start-up.
    if (mdlResource_openFile(&g->ownResourceFile, nullptr, resourceMode) != MDLHOST_RSC_OK)
        g->ownResourceFile = nullptr;
    zvlib::copyText(g->applicationName, applicationName);
    if (!allocateBlocks(g))
        return ZVLIB_FAILURE;
    zvlibError_publishHooks();
    zvlibDialog_publishHooks();
    zvlibIntro_publishHooks();
    elmAttr_publishHooks();
    project_publishHooks();
    plotScale_publishHooks();
    preview_publishHooks();
    publishRecords();
    printSet_initialize();
    mdlSystem_setFunction(MDLHOST_HOOK_NEWDESIGNFILE, reinterpret_cast<MdlFunctionP>(zvlibMain_newDesignFile));
    // The type 1, 4 and 8 titles carry the application name. The type 2 title below is loaded raw.
    languageTextWithName(g->boxTitleType1, sizeof g->boxTitleType1, 38, g->applicationName);
    languageTextWithName(g->boxTitleType4, sizeof g->boxTitleType4, 39, g->applicationName);
    languageTextWithName(g->boxTitleType8, sizeof g->boxTitleType8, 40, g->applicationName);
    if (mdlResource_loadFromStringList(g->boxTitleType2, sizeof g->boxTitleType2, nullptr, LANG_LIST, 41) != 0)
        g->boxTitleType2[0] = '\0';
    askForInstallationRoot(g->applicationName, argc, argv);
    zvlibUpf_initialize(g);
    zvlibMain_refreshLineStyles();
    return 0;
}

// Silent on failure. zvlibMain_getGlobalDataP is the same lookup but prints an error when the
// caller is not registered.
zvlibGlobalData *zvlibMain_findGlobalDataP(void)
{
    zvlibApplicationEntry *e = currentEntry();
    return e ? e->record : nullptr;
}

zvlibGlobalData *zvlibMain_getGlobalDataP(void)
{
    zvlibGlobalData *g = zvlibMain_findGlobalDataP();
    if (g == nullptr)
        toolSubsystem_printf("Error in zvlib_GetGlobalDataP\n");
    return g;
}

const char *zvlibMain_getApplicationName(void)
{
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    // Returns an empty string for an unregistered caller.
    return g ? g->applicationName : "";
}

const char *zvlibMain_getZvlibVersion(void)
{
    // The static buffer is rebuilt on every call, and all callers share the returned pointer.
    static char version[ZVLIB_BOX_TITLE_LEN];
    languageTextWithName(version, sizeof version, 57, ZVLIB_VERSION);
    return version;
}

const char *zvlibMain_getZvlibLocation(void)
{
    static char location[sizeof ZVLIB_LOCATION];
    zvlib::copyText(location, ZVLIB_LOCATION);
    return location;
}

void zvlibMain_languageTextWithName(char *out, size_t size, int entry, const char *name)
{
    // A null or zero-sized buffer is ignored, and a null name is treated as an empty one.
    if (out == nullptr || size == 0)
        return;
    languageTextWithName(out, size, entry, name ? name : "");
}

int zvlibMain_currentAppIsInitApp(void)
{
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    return g ? g->initApplication : 0;
}

void zvlibMain_addInitApp(ZvlibInitFunc fn)
{
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    // Functions beyond ZVLIB_MAX_INIT_FUNCTIONS, or any function given while the count is out of
    // range, are dropped without notice.
    if (g == nullptr || fn == nullptr || g->deferredFunctionCount < 0 ||
        g->deferredFunctionCount >= ZVLIB_MAX_INIT_FUNCTIONS)
        return;
    g->deferredFunctions[g->deferredFunctionCount++] = fn;
}

void zvlibMain_execFuncOrAddToInitApps(ZvlibInitFunc fn)
{
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    if (g == nullptr || fn == nullptr)
        return;
    // An application started as an init application queues the function until a design file opens.
    // Any other application runs it at once with no arguments.
    if (g->initApplication)
        zvlibMain_addInitApp(fn);
    else
        dlmSystem_callAnyFunction(mdlSystem_getCurrMdlDesc(), reinterpret_cast<MdlFunctionP>(fn), "");
}

int zvlibMain_newDesignFile(char *fileName, int state)
{
    (void)fileName;
    // Only the opened state is handled, and every path returns 0.
    if (state != MDLHOST_NEWFILE_OPENED)
        return 0;
    zvlibApplicationEntry *e = currentEntry();
    if (e == nullptr) {
        toolSubsystem_printf("Error in zvlib_GetGlobalDataP\n");
        return 0;
    }
    zvlibGlobalData *g = e->record;
    if (g->initApplication) {
        // The flag and count are cleared before the calls. A deferred function that calls
        // zvlibMain_execFuncOrAddToInitApps therefore runs its argument at once instead of queuing
        // it again. The count is clamped to the array size before use.
        g->initApplication = 0;
        int n = g->deferredFunctionCount;
        if (n > ZVLIB_MAX_INIT_FUNCTIONS)
            n = ZVLIB_MAX_INIT_FUNCTIONS;
        g->deferredFunctionCount = 0;
        for (int i = 0; i < n; i++)
            dlmSystem_callAnyFunction(e->mdlDesc, reinterpret_cast<MdlFunctionP>(g->deferredFunctions[i]), "");
    }
    // The shared project block is reread from the new file, the open project dialog is
    // resynchronised to it, and any open attribute dialog is closed.
    if (void *pd = zvlibMain_projectData())
        zvlibProject_readProjectInfoFromDesignFile(static_cast<zvlibProsjektData *>(pd));
    if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, PROJECT_DIALOG, nullptr))
        mdlDialog_itemsSynch(db);
    if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, ATTRIBUTE_DIALOG, nullptr))
        mdlWindow_close(db);
    zvlibMain_refreshLineStyles();
    return 0;
}

// Before a dialog opens, the published record becomes the caller's own. Each other live
// application's copy of the same dialog is closed, so only one application has it open.
void zvlibMain_updateBeforeDialogOpen(int dialogId)
{
    zvlibApplicationEntry *own = currentEntry();
    for (int i = 0; i < zvlibApplicationTable.count; i++) {
        zvlibApplicationEntry &e = zvlibApplicationTable.entries[i];
        if (!isLive(e))
            continue;
        if (&e == own) {
            zgdP = e.record;
        } else if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, dialogId, e.mdlDesc)) {
            mdlWindow_close(db);
        }
    }
}

void zvlibMain_setScaleFunction(ZvlibScaleFunc fn)
{
    if (zvlibGlobalData *g = zvlibMain_getGlobalDataP())
        g->plotScaleFunction = fn;
}

// Each live application's registered scale function is called with the old and new scale as two
// doubles. The caller is skipped unless includeCaller is set. Fails only when the caller itself is
// not registered.
int zvlibMain_callScaleFunctions(double oldScale, double newScale, int includeCaller)
{
    zvlibApplicationEntry *own = currentEntry();
    if (own == nullptr) {
        toolSubsystem_printf("Error in zvlib_GetGlobalDataP\n");
        return ZVLIB_FAILURE;
    }
    for (int i = 0; i < zvlibApplicationTable.count; i++) {
        zvlibApplicationEntry &e = zvlibApplicationTable.entries[i];
        if (!isLive(e) || e.record == nullptr || (&e == own && !includeCaller))
            continue;
        if (e.record->plotScaleFunction != nullptr)
            dlmSystem_callAnyFunction(e.mdlDesc, reinterpret_cast<MdlFunctionP>(e.record->plotScaleFunction), "DD",
                                      oldScale, newScale);
    }
    return 0;
}


void zvlibMain_keepLoaded(void)
{
    // Pinning runs once per process, and a failed address lookup is not retried.
    static bool kept = false;
    if (kept)
        return;
    kept = true;
    Dl_info info;
    // dladdr finds the file that holds this function. Opening it with NOLOAD only takes a
    // reference to the already loaded library, and NODELETE keeps it loaded even after other
    // references are closed.
    if (dladdr(reinterpret_cast<void *>(&zvlibMain_keepLoaded), &info) == 0 || info.dli_fname == nullptr)
        return;
    // The handle is never closed: NODELETE pins the library either way.
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// These accessors return the shared pointers as they stand. The shared blocks are null until the
// first successful allocateBlocks, and the published record is null when cleared by freeRecord.
const zvlibApplicationTableT *zvlibMain_applicationTable(void) { return &zvlibApplicationTable; }
zvlibPlotScale *zvlibMain_plotScale(void) { return zvScaleP; }
void *zvlibMain_printerSetupData(void) { return printerSetupP; }
void *zvlibMain_projectData(void) { return projectDataP; }
void *zvlibMain_pageData(void) { return pageDataP; }
zvlibGlobalData *zvlibMain_publishedRecord(void) { return zgdP; }
