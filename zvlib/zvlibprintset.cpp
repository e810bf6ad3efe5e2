// Print settings: the shared record, its stored forms in the host's own
// preference file, and the hooks of the settings dialog and the preview's
// print dialog.
//
// Sections: record and defaults - load and save - hooks.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "zvliberror.h"
#include "zvlibmain.h"
#include "zvlibprint.h"
#include "zvlibpreview.h"
#include "zvlibprintset.h"
#include "zvlibtext.h"
#include "zvlibupf.h"
#include "zvlibutil.h"
#include "zvlibwin32.h"

static_assert(sizeof(zvlibPrinterSetupData) == ZVLIB_PRINTER_SETUP_SIZE);
static_assert(offsetof(zvlibPrinterSetupData, paperWidth) == 8);
static_assert(offsetof(zvlibPrinterSetupData, bottomMargin) == 48);
static_assert(offsetof(zvlibPrinterSetupData, orientation) == 56);
static_assert(offsetof(zvlibPrinterSetupData, outputType) == 60);
static_assert(offsetof(zvlibPrinterSetupData, copies) == 64);
static_assert(offsetof(zvlibPrinterSetupData, printer) == 68);
static_assert(offsetof(zvlibPrinterSetupData, outputFile) == 323);
static_assert(offsetof(zvlibPrinterSetupData, fileOnly) == 580);
static_assert(offsetof(zvlibPrinterSetupData, plotterFile) == ZVLIB_PRINTSET_OLD_SIZE);

namespace {

constexpr int MSG_LIST = 20005;
constexpr int MSG_NO_PREFFILE = 13;  // the expanded MS_USERPREF
constexpr int MSG_NO_USERPREF = 21;
constexpr int MSG_BAD_PAPER = 33;   // the size typed, the largest side
constexpr int MSG_NO_BOX = 34;      // the paper, the margins
constexpr int BOX_STYLE = 17;
constexpr int LANG_PLOTTER_TITLE = 51;
constexpr int LANG_PAGE_PLACEHOLDER = 52;
constexpr int LANG_PLOT_FILE = 53;
constexpr int LANG_SYSTEM_PRINTER = 56;
constexpr size_t PLOT_FILE_SHOWN = 45; // characters of the plot file name shown

constexpr int DEFAULT_PAPER = 9; // A4 portrait
constexpr const char *DEFAULT_PRINTER = "\\\\printserver\\printer";
constexpr const char *DEFAULT_TEMP_FOLDER = "c:\\temp\\";
constexpr const char *DEFAULT_FILE_NAME = "zv.ps";
constexpr const char *PLOTTER_DRIVER = "printer.plt";
constexpr const char *PLOTTER_PATH = "MS_PLTR";

// Hook ids.
constexpr int HOOK_SETTINGS_DIALOG = 20020;
constexpr int HOOK_FILE_ONLY = 20021;
constexpr int HOOK_PAPER = 20022;
constexpr int HOOK_OUTPUT_TYPE = 20019;
constexpr int HOOK_PLOTTER_FILE = 20018;
constexpr int HOOK_SYSTEM_PRINTER = 20091;
constexpr int HOOK_PRINTER_COMBO = 20101;
constexpr int HOOK_PRINT_DIALOG = 20023;
constexpr int HOOK_PAGE_RANGE = 20075;
constexpr int HOOK_FIRST_PAGE = 20076;
constexpr int HOOK_LAST_PAGE = 20077;

// The print job in the application's dialog block.
constexpr int PRINTJOB_CHOICE = 2; // 0 current page, 1 all pages, 2 a range
constexpr int PRINTJOB_FIRST = 3;
constexpr int PRINTJOB_LAST = 4;
constexpr int MAX_PAGES = 100000;

// Items of the settings dialog.
constexpr int ITEM_PRINTER_COMBO = 20006;
constexpr int ITEM_OUTPUT_FILE = 20013;
constexpr int ITEM_PAPER_WIDTH = 20009;
constexpr int ITEM_PAPER_HEIGHT = 20010;
constexpr int ITEM_PAPER = 20003;
constexpr int ITEM_PLOTTER_FILE = 20014;
constexpr int ITEM_PLOT_FILE_LABEL = 20012; // print dialog
constexpr int ITEM_FIRST_PAGE = 20013;      // print dialog

struct ItemRef {
    int type, id;
};
// The items of group box 20001 (printing through a file) and 20002 (the
// host's plotter).
const ItemRef FILE_GROUP[] = {{RTYPE_ComboBox, ITEM_PRINTER_COMBO},
                              {RTYPE_ToggleButton, 20001},
                              {RTYPE_Text, ITEM_OUTPUT_FILE},
                              {RTYPE_Text, 20011}};
const ItemRef PLOTTER_GROUP[] = {
    {RTYPE_Text, ITEM_PLOTTER_FILE}, {RTYPE_PushButton, 20018}, {RTYPE_PushButton, 20091}};

void loadSettings(bool report);

zvlibPrinterSetupData *record() { return static_cast<zvlibPrinterSetupData *>(zvlibMain_printerSetupData()); }

bool isDirectory(const char *path)
{
    char local[ZVLIB_MAPPED_PATH_LEN];
    struct stat st;
    return mdlhost_mapPath(local, sizeof local, path)[0] != '\0' && stat(local, &st) == 0 && S_ISDIR(st.st_mode);
}

void findPlotterFile(zvlibPrinterSetupData *d)
{
    char found[MDLHOST_MAXFILELENGTH];
    if (mdlFile_find(found, PLOTTER_DRIVER, PLOTTER_PATH, nullptr) != 0 ||
        !zvlib::copyWhole(d->plotterFile, sizeof d->plotterFile, found))
        d->plotterFile[0] = '\0';
}

void terminate(char *text, size_t size) { text[size - 1] = '\0'; }

bool usableLength(double v) { return std::isfinite(v) && v >= 0.0 && v <= ZVLIB_PAPER_MAX_MM; }

// A paper side: more than nothing and no more than any paper is.
bool usablePaper(double w, double h) { return usableLength(w) && usableLength(h) && w > 0.0 && h > 0.0; }

// Margins that leave room for a page on the paper.
bool leavesBox(const zvlibPrinterSetupData *d)
{
    return usableLength(d->leftMargin) && usableLength(d->rightMargin) && usableLength(d->topMargin) &&
           usableLength(d->bottomMargin) && d->leftMargin + d->rightMargin < d->paperWidth &&
           d->topMargin + d->bottomMargin < d->paperHeight;
}

// The settings dialog's sizes, each refused with a box saying which.
bool sizesAccepted(const zvlibPrinterSetupData *d)
{
    char paper[96], other[96];
    snprintf(paper, sizeof paper, "%.1f x %.1f", d->paperWidth, d->paperHeight);
    if (!usablePaper(d->paperWidth, d->paperHeight)) {
        snprintf(other, sizeof other, "%.0f", ZVLIB_PAPER_MAX_MM);
        zvlibError_rscMsgBoxPrintf(BOX_STYLE, MSG_LIST, MSG_BAD_PAPER, paper, other);
        return false;
    }
    if (!leavesBox(d)) {
        snprintf(other, sizeof other, "%.1f, %.1f, %.1f, %.1f", d->leftMargin, d->rightMargin, d->topMargin,
                 d->bottomMargin);
        zvlibError_rscMsgBoxPrintf(BOX_STYLE, MSG_LIST, MSG_NO_BOX, paper, other);
        return false;
    }
    return true;
}

// Stored settings come from a file anyone may have written: texts are
// ended, and codes no printing knows fall back to the defaults, so that a
// print never goes to an old file or to no copies.
void sanitize(zvlibPrinterSetupData *d)
{
    terminate(d->printer, sizeof d->printer);
    terminate(d->outputFile, sizeof d->outputFile);
    terminate(d->plotterFile, sizeof d->plotterFile);
    if (d->paperCode < 0 || d->paperCode > 12 || (d->paperCode == 0 && !usablePaper(d->paperWidth, d->paperHeight)))
        d->paperCode = DEFAULT_PAPER;
    if (d->paperCode != 0)
        zvlibPrint_getPageSize(&d->paperWidth, &d->paperHeight, d->paperCode);
    double *margins[] = {&d->leftMargin, &d->rightMargin, &d->topMargin, &d->bottomMargin};
    const double defaults[] = {20.0, 10.0, 10.0, 10.0};
    for (int i = 0; i < 4; i++)
        if (!usableLength(*margins[i]))
            *margins[i] = defaults[i];
    // Margins that leave no page: the usual ones, or none on a paper
    // smaller than those.
    for (int round = 0; round < 2 && !leavesBox(d); round++)
        for (int i = 0; i < 4; i++)
            *margins[i] = round == 0 ? defaults[i] : 0.0;
    if (d->orientation < 0 || d->orientation > 2)
        d->orientation = 2;
    int t = d->outputType;
    if (t != ZVLIB_PRINT_POSTSCRIPT && t != ZVLIB_PRINT_HPGL && t != ZVLIB_PRINT_ASCII && t != ZVLIB_PRINT_PCL &&
        t != ZVLIB_PRINT_PLOTTER)
        d->outputType = ZVLIB_PRINT_POSTSCRIPT;
    if (d->copies < 1)
        d->copies = 1;
    d->fileOnly = d->fileOnly != 0 ? 1 : 0;
}

DialogItem *itemOf(MSDialog *db, int type, int id) { return mdlDialog_itemGetByTypeAndId(db, type, id, 0); }

void setEnabled(MSDialog *db, int type, int id, bool enabled)
{
    if (DialogItem *item = itemOf(db, type, id))
        mdlDialog_itemSetEnabledState(db, mdlDialog_itemGetIndex(item), enabled ? 1 : 0, 0);
}

void setShown(MSDialog *db, int type, int id, bool shown)
{
    if (DialogItem *item = itemOf(db, type, id)) {
        int index = mdlDialog_itemGetIndex(item);
        if (shown)
            mdlDialog_itemShow(db, index);
        else
            mdlDialog_itemHide(db, index);
    }
}

void synch(MSDialog *db, int type, int id)
{
    if (DialogItem *item = itemOf(db, type, id))
        mdlDialog_itemSynch(db, mdlDialog_itemGetIndex(item));
}

void applyFileOnly(MSDialog *db, const zvlibPrinterSetupData *d)
{
    setEnabled(db, RTYPE_ComboBox, ITEM_PRINTER_COMBO, d->fileOnly == 0);
    setEnabled(db, RTYPE_Text, ITEM_OUTPUT_FILE, d->fileOnly != 0);
}

void applyPaper(MSDialog *db, zvlibPrinterSetupData *d)
{
    bool typed = d->paperCode == 0;
    setEnabled(db, RTYPE_Text, ITEM_PAPER_WIDTH, typed);
    setEnabled(db, RTYPE_Text, ITEM_PAPER_HEIGHT, typed);
    if (!typed)
        zvlibPrint_getPageSize(&d->paperWidth, &d->paperHeight, d->paperCode);
    synch(db, RTYPE_Text, ITEM_PAPER_WIDTH);
    synch(db, RTYPE_Text, ITEM_PAPER_HEIGHT);
}

// The host's plotter prints only on paper it knows by name, so the typed
// size is no choice there.
void applyOutputType(MSDialog *db, zvlibPrinterSetupData *d)
{
    bool plotter = d->outputType == ZVLIB_PRINT_PLOTTER;
    if (DialogItem *paper = itemOf(db, RTYPE_OptionButton, ITEM_PAPER)) {
        for (int i = 0, n = mdlDialog_optionButtonGetCount(paper); i < n; i++) {
            long value = -1;
            if (mdlDialog_optionButtonGetEntry(nullptr, 0, &value, nullptr, paper, i) == 0 && value == 0)
                mdlDialog_optionButtonSetEnabled(paper, i, plotter ? 0 : 1);
        }
    }
    if (plotter && d->paperCode == 0) {
        d->paperCode = DEFAULT_PAPER;
        synch(db, RTYPE_OptionButton, ITEM_PAPER);
        applyPaper(db, d);
    }
    for (const ItemRef &r : FILE_GROUP)
        setShown(db, r.type, r.id, !plotter && d->outputType != ZVLIB_PRINT_ASCII);
    for (const ItemRef &r : PLOTTER_GROUP)
        setShown(db, r.type, r.id, plotter);
}

bool changed(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = dimP->messageType == DITEM_MESSAGE_STATECHANGED ? 1 : 0;
    return dimP->msgUnderstood != 0;
}

// ---- hooks ----------------------------------------------------------------------

void settingsDialogHook(DialogMessage *dmP)
{
    dmP->msgUnderstood = 1;
    zvlibPrinterSetupData *d = record();
    switch (dmP->messageType) {
    case DIALOG_MESSAGE_CREATE:
        printSet_loadSettings();
        break;
    case DIALOG_MESSAGE_INIT:
        if (d == nullptr)
            break;
        applyFileOnly(dmP->db, d);
        applyPaper(dmP->db, d);
        applyOutputType(dmP->db, d);
        break;
    case DIALOG_MESSAGE_ACTIONBUTTON:
        // Sizes no page can be printed on are not kept: the dialog stays.
        if (dmP->u.actionButton.actionType == ACTIONBUTTON_OK && d != nullptr && !sizesAccepted(d))
            dmP->u.actionButton.abortAction = 1;
        break;
    default:
        dmP->msgUnderstood = 0;
    }
}

void fileOnlyHook(DialogItemMessage *dimP)
{
    if (changed(dimP) && record() != nullptr)
        applyFileOnly(dimP->db, record());
}

void paperHook(DialogItemMessage *dimP)
{
    if (changed(dimP) && record() != nullptr)
        applyPaper(dimP->db, record());
}

void outputTypeHook(DialogItemMessage *dimP)
{
    if (changed(dimP) && record() != nullptr)
        applyOutputType(dimP->db, record());
}

void plotterFileHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 1;
    if (dimP->messageType != DITEM_MESSAGE_BUTTON || dimP->u.button.buttonTrans != BUTTONTRANS_UP) {
        dimP->msgUnderstood = 0;
        return;
    }
    zvlibPrinterSetupData *d = record();
    char path[MDLHOST_MAXFILELENGTH];
    if (d == nullptr || zvlibUpf_defFileOpen(path, d->plotterFile, "*.plt", PLOTTER_PATH,
                                             zvlibUtil_getLanguageText(LANG_PLOTTER_TITLE),
                                             -ZVLIB_PRINTSET_DIALOG) != ACTIONBUTTON_OK)
        return;
    // A path that does not fit would name another file.
    if (zvlib::copyWhole(d->plotterFile, sizeof d->plotterFile, path))
        synch(dimP->db, RTYPE_Text, ITEM_PLOTTER_FILE);
}

// The host's system print dialog works on the application's plot
// descriptor, which only plotting makes; without one it is made from the
// plotter file here.  Without a screen the dialog keeps the plotter as it
// is: its system printer and paper become the texts shown.
void systemPrinterHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = dimP->messageType == DITEM_MESSAGE_BUTTON ? 1 : 0;
    zvlibPrinterSetupData *d = record();
    if (!dimP->msgUnderstood || dimP->u.button.buttonTrans != BUTTONTRANS_UP || d == nullptr)
        return;
    MdlPlotDescr *plot = preview_plotDescriptor(1);
    if (plot == nullptr || !mdlPlot_printsToSystemPrinter(plot))
        return;
    // The host's print dialog for the plotter; on OK its choice goes back
    // into the descriptor and from there into the record.
    char printer[256], paper[32];
    zvlib::copyText(printer, sizeof printer, mdlPlot_getSystemPrinterName(plot));
    zvlib::copyText(paper, sizeof paper, mdlPlot_getPaperName(plot));
    if (mdlDialog_printerSetup(printer, int(sizeof printer), paper, int(sizeof paper)) != ACTIONBUTTON_OK)
        return;
    mdlPlot_setSystemPrinterName(plot, printer);
    if (mdlPlot_setPaperName(plot, paper) != 0)
        toolSubsystem_printf("Ukjent papir: %s\n", paper);
    zvlib::copyText(d->printer, sizeof d->printer, mdlPlot_getSystemPrinterName(plot));
    zvlib::copyText(d->outputFile, sizeof d->outputFile, mdlPlot_getPaperName(plot));
    mdlDialog_itemsSynch(dimP->db);
}

// The combo box is bound to the printer text and lists the network
// printers by server and share, so a chosen row, or a command the user
// types, is the printer; without a list the printer stays as it is.
void printerComboHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 1;
    zvlibPrinterSetupData *d = record();
    DialogItem *item = dimP->dialogItemP;
    switch (dimP->messageType) {
    case DITEM_MESSAGE_CREATE: {
        StringList *printers = zvlibWin32_findWindowsPrinterNames();
        if (printers == nullptr || item == nullptr || d == nullptr) {
            mdlStringList_destroy(printers);
            break;
        }
        ListModel *model = mdlListModel_create(2);
        long rows = mdlStringList_size(printers) / 2, current = -1, marked = -1;
        for (long row = 0; model != nullptr && row < rows; row++) {
            const char *name = nullptr, *route = nullptr;
            long *info = nullptr;
            if (mdlStringList_getMember(&name, nullptr, printers, 2 * row) != 0 ||
                mdlStringList_getMember(&route, &info, printers, 2 * row + 1) != 0 || route == nullptr)
                continue;
            int at = mdlListModel_insertRow(model, -1);
            if (at < 0)
                break;
            mdlListModel_setCellText(model, at, 0, route);
            mdlListModel_setCellText(model, at, 1, name != nullptr ? name : "");
            if (current < 0 && strcmp(route, d->printer) == 0)
                current = at;
            if (marked < 0 && info != nullptr && mdlStringList_infoFieldCount(printers) > 1 && info[1] == 1)
                marked = at;
        }
        mdlStringList_destroy(printers);
        if (model == nullptr)
            break;
        mdlDialog_comboBoxSetListModelP(item, model);
        if (current < 0 && marked >= 0)
            zvlib::copyWhole(d->printer, sizeof d->printer, mdlListModel_getCellText(model, int(marked), 0));
        break;
    }
    case DITEM_MESSAGE_DESTROY: {
        ListModel *model = item != nullptr ? mdlDialog_comboBoxGetListModelP(item) : nullptr;
        if (model != nullptr) {
            mdlDialog_comboBoxSetListModelP(item, nullptr);
            mdlListModel_destroy(model);
        }
        break;
    }
    default:
        dimP->msgUnderstood = 0;
    }
}

// The print dialog for the host's plotter shows where the plot goes: the
// system printer and its paper, the plotter's own output name, or the plot
// file of a page.
void showPlotter(MSDialog *db, zvlibPrinterSetupData *d)
{
    MdlPlotDescr *plot = preview_plotDescriptor(1);
    DialogItem *label = itemOf(db, RTYPE_Text, ITEM_PLOT_FILE_LABEL);
    if (plot == nullptr)
        return;
    const char *setting = nullptr;
    if (mdlPlot_printsToSystemPrinter(plot)) {
        zvlib::copyText(d->printer, sizeof d->printer, mdlPlot_getSystemPrinterName(plot));
        zvlib::copyText(d->outputFile, sizeof d->outputFile, mdlPlot_getPaperName(plot));
        if (label != nullptr)
            mdlDialog_itemSetLabel(db, mdlDialog_itemGetIndex(label), zvlibUtil_getLanguageText(LANG_SYSTEM_PRINTER));
    } else if (mdlPlot_hasOutputNameSetting(plot, &setting) && setting != nullptr && setting[0] != '\0') {
        zvlib::copyText(d->printer, sizeof d->printer, setting);
    } else {
        char page[ZVLIB_PATH_LEN], file[MDLHOST_MAXFILELENGTH];
        snprintf(page, sizeof page, "<%s>", zvlibUtil_getLanguageText(LANG_PAGE_PLACEHOLDER));
        preview_plotFileName(file, sizeof file, page, mdlPlot_getFileExtension(plot));
        for (char *c = file; *c != '\0'; c++)
            *c = char(tolower(static_cast<unsigned char>(*c)));
        // Only the end of a long path is shown; the name is what tells.
        size_t n = strlen(file);
        const char *shown = n > PLOT_FILE_SHOWN ? file + n - PLOT_FILE_SHOWN : file;
        zvlib::copyText(d->printer, sizeof d->printer, shown);
        if (label != nullptr)
            mdlDialog_itemSetLabel(db, mdlDialog_itemGetIndex(label), zvlibUtil_getLanguageText(LANG_PLOT_FILE));
    }
    mdlDialog_itemsSynch(db);
}

void printDialogHook(DialogMessage *dmP)
{
    dmP->msgUnderstood = 1;
    zvlibPrinterSetupData *d = record();
    switch (dmP->messageType) {
    case DIALOG_MESSAGE_CREATE:
        printSet_loadSettings();
        break;
    case DIALOG_MESSAGE_INIT: {
        if (d != nullptr && d->outputType == ZVLIB_PRINT_PLOTTER) {
            showPlotter(dmP->db, d);
            break;
        }
        if (d == nullptr)
            break;
        DialogItem *label = itemOf(dmP->db, RTYPE_Text, ITEM_PLOT_FILE_LABEL);
        if (label != nullptr) {
            int index = mdlDialog_itemGetIndex(label);
            mdlDialog_itemHide(dmP->db, index);
            if (index > 0)
                mdlDialog_itemShow(dmP->db, index - 1);
        }
        applyFileOnly(dmP->db, d);
        break;
    }
    default:
        dmP->msgUnderstood = 0;
    }
}

int32_t *printJob()
{
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    return g != nullptr && g->dialogData != nullptr ? g->dialogData->printJob : nullptr;
}

// The first and last page are chosen only for a range.
void applyPageRange(MSDialog *db)
{
    int32_t *job = printJob();
    bool range = job != nullptr && job[PRINTJOB_CHOICE] == 2;
    DialogItem *first = itemOf(db, RTYPE_OptionButton, ITEM_FIRST_PAGE);
    if (first == nullptr)
        return;
    int index = mdlDialog_itemGetIndex(first);
    mdlDialog_itemSetEnabledState(db, index, range ? 1 : 0, 0);
    mdlDialog_itemSetEnabledState(db, index + 1, range ? 1 : 0, 0);
}

void pageRangeHook(DialogItemMessage *dimP)
{
    if (changed(dimP))
        applyPageRange(dimP->db);
}

// The preview's page names: a null-ended array, none while it is closed.
int pageCount(char **names)
{
    int n = 0;
    while (names != nullptr && n < MAX_PAGES && names[n] != nullptr)
        n++;
    return n;
}

// A page index that a shorter page list left behind names no page.
int32_t clampPage(int32_t page, int count) { return page < 0 ? 0 : (page >= count ? std::max(count - 1, 0) : page); }

void fillPages(DialogItem *button, char **names, int count)
{
    mdlDialog_optionButtonDeleteAll(button);
    for (int i = 0; i < count; i++)
        mdlDialog_optionButtonInsertItem(button, names[i], 0, i, 0, -1);
}

void enableFrom(DialogItem *button, int first)
{
    for (int i = 0, n = mdlDialog_optionButtonGetCount(button); i < n; i++)
        mdlDialog_optionButtonSetEnabled(button, i, i >= first ? 1 : 0);
}

DialogItem *lastPageButton(MSDialog *db, DialogItem *first)
{
    return first != nullptr ? mdlDialog_itemGetByIndex(db, mdlDialog_itemGetIndex(first) + 1) : nullptr;
}

void firstPageHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 1;
    int32_t *job = printJob();
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    char **names = g != nullptr ? static_cast<char **>(g->previewPageNames) : nullptr;
    int count = pageCount(names);
    if (job == nullptr || dimP->dialogItemP == nullptr) {
        dimP->msgUnderstood = 0;
        return;
    }
    switch (dimP->messageType) {
    case DITEM_MESSAGE_SETSTATE:
        fillPages(dimP->dialogItemP, names, count);
        job[PRINTJOB_FIRST] = clampPage(g->previewCurrentPage, count);
        break;
    case DITEM_MESSAGE_STATECHANGED: {
        job[PRINTJOB_FIRST] = clampPage(job[PRINTJOB_FIRST], count);
        job[PRINTJOB_LAST] = clampPage(job[PRINTJOB_LAST], count);
        if (job[PRINTJOB_LAST] < job[PRINTJOB_FIRST])
            job[PRINTJOB_LAST] = job[PRINTJOB_FIRST];
        DialogItem *last = lastPageButton(dimP->db, dimP->dialogItemP);
        if (last != nullptr) {
            enableFrom(last, job[PRINTJOB_FIRST]);
            mdlDialog_itemSynch(dimP->db, mdlDialog_itemGetIndex(last));
        }
        break;
    }
    default:
        dimP->msgUnderstood = 0;
    }
}

void lastPageHook(DialogItemMessage *dimP)
{
    int32_t *job = printJob();
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    if (dimP->messageType != DITEM_MESSAGE_SETSTATE || job == nullptr || dimP->dialogItemP == nullptr) {
        dimP->msgUnderstood = 0;
        return;
    }
    dimP->msgUnderstood = 1;
    char **names = static_cast<char **>(g->previewPageNames);
    int count = pageCount(names);
    fillPages(dimP->dialogItemP, names, count);
    if (job[PRINTJOB_LAST] == 0)
        job[PRINTJOB_LAST] = count - 1;
    job[PRINTJOB_FIRST] = clampPage(job[PRINTJOB_FIRST], count);
    job[PRINTJOB_LAST] = clampPage(job[PRINTJOB_LAST], count);
    enableFrom(dimP->dialogItemP, job[PRINTJOB_FIRST]);
    applyPageRange(dimP->db);
}

} // namespace

// ---- record, load and save ------------------------------------------------------

zvlibPrinterSetupData *zvlibPrintSet_getDataP(void) { return record(); }

void printSet_setDefaults(zvlibPrinterSetupData *d)
{
    if (d == nullptr)
        return;
    memset(d, 0, sizeof *d);
    d->paperCode = DEFAULT_PAPER;
    zvlibPrint_getPageSize(&d->paperWidth, &d->paperHeight, d->paperCode);
    d->leftMargin = 20.0;
    d->rightMargin = d->topMargin = d->bottomMargin = 10.0;
    d->orientation = 2;
    d->outputType = ZVLIB_PRINT_POSTSCRIPT;
    d->copies = 1;
    zvlib::copyText(d->printer, DEFAULT_PRINTER);
    char folder[ZVLIB_CFGVALUE_LEN];
    if (isDirectory(DEFAULT_TEMP_FOLDER))
        zvlib::copyText(folder, DEFAULT_TEMP_FOLDER);
    else if (mdlSystem_getCfgVar(folder, "MS_TMP", int(sizeof folder)) != 0)
        folder[0] = '\0';
    // The folder is a prefix as the configuration writes it; a name that
    // does not fit whole would be another file.
    char file[ZVLIB_CFGVALUE_LEN + 8];
    snprintf(file, sizeof file, "%s%s", folder, DEFAULT_FILE_NAME);
    if (!zvlib::copyWhole(d->outputFile, sizeof d->outputFile, file))
        zvlib::copyText(d->outputFile, DEFAULT_FILE_NAME);
    // With no printer configured (no MDLHOST_PRINTERS, no print queue)
    // the print file is all a print can give: handing it to the
    // placeholder printer would only fail.
    d->fileOnly = mdlhost_printers(nullptr, 0) > 0 ? 0 : 1;
    findPlotterFile(d);
}

void printSet_reportNoUserPrefFile(void)
{
    char path[ZVLIB_CFGVALUE_LEN];
    if (mdlSystem_getCfgVar(path, "MS_USERPREF", int(sizeof path)) != 0)
        zvlibError_rscMsgBoxPrintf(BOX_STYLE, MSG_LIST, MSG_NO_USERPREF);
    else
        zvlibError_rscMsgBoxPrintf(BOX_STYLE, MSG_LIST, MSG_NO_PREFFILE, path);
}

void printSet_loadSettings(void) { loadSettings(true); }

int printSet_userPrefFileExists(void)
{
    char name[MDLHOST_MAXFILELENGTH];
    char local[ZVLIB_MAPPED_PATH_LEN];
    struct stat st;
    return mdlhost_userPrefsName(name, sizeof name) == 0 && mdlhost_mapPath(local, sizeof local, name)[0] != '\0' &&
                   stat(local, &st) == 0
               ? 1
               : 0;
}

namespace {

// At start-up nobody may be there to answer a box (a batch run), and a
// host preference file that was never written is no fault: the defaults
// hold until a dialog loads the settings again.  A dialog's load reports a
// missing file with its own box only: the host's line about a file that
// cannot be read would say it twice.
void loadSettings(bool report)
{
    zvlibPrinterSetupData *d = record();
    if (d == nullptr)
        return;
    RscFileHandle handle = nullptr;
    if (!printSet_userPrefFileExists() || zvlibUtil_openUserPrefFile(&handle, MDLHOST_RSC_READ) != MDLHOST_RSC_OK) {
        if (report)
            printSet_reportNoUserPrefFile();
        printSet_setDefaults(d);
        return;
    }
    // Read into a copy: a stored block that is too short leaves nothing
    // half-taken.
    zvlibPrinterSetupData stored;
    if (mdlResource_loadInto(handle, ZVLIB_PRINTSET_RTYPE, ZVLIB_PRINTSET_RID, &stored, sizeof stored) ==
        MDLHOST_RSC_OK) {
        *d = stored;
    } else if (mdlResource_loadInto(handle, ZVLIB_PRINTSET_OLD_RTYPE, ZVLIB_PRINTSET_OLD_RID, &stored,
                                    ZVLIB_PRINTSET_OLD_SIZE) == MDLHOST_RSC_OK) {
        memcpy(d, &stored, ZVLIB_PRINTSET_OLD_SIZE);
        findPlotterFile(d);
    } else {
        printSet_setDefaults(d);
    }
    mdlResource_closeFile(handle);
    sanitize(d);
}

} // namespace

int printSet_saveSettings(void)
{
    zvlibPrinterSetupData *d = record();
    if (d == nullptr)
        return MDLHOST_RSC_BADARG;
    RscFileHandle handle = nullptr;
    int rc = zvlibUtil_openUserPrefFile(&handle, MDLHOST_RSC_READWRITE);
    if (rc != MDLHOST_RSC_OK)
        return rc;
    rc = mdlResource_replace(handle, ZVLIB_PRINTSET_RTYPE, ZVLIB_PRINTSET_RID, d, sizeof *d);
    mdlResource_closeFile(handle);
    return rc;
}

int zvlibPrintSet_dialogOpen(void)
{
    int action = ACTIONBUTTON_CANCEL;
    if (mdlDialog_openModal(&action, nullptr, ZVLIB_PRINTSET_DIALOG) != 0)
        return action;
    if (action == ACTIONBUTTON_OK)
        printSet_saveSettings();
    return action;
}

const MdlhostField *printSet_fields(int *count)
{
    static const MdlhostField fields[] = {
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, paperCode, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, paperWidth, MDLHOST_FIELD_DOUBLE),
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, paperHeight, MDLHOST_FIELD_DOUBLE),
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, leftMargin, MDLHOST_FIELD_DOUBLE),
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, rightMargin, MDLHOST_FIELD_DOUBLE),
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, topMargin, MDLHOST_FIELD_DOUBLE),
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, bottomMargin, MDLHOST_FIELD_DOUBLE),
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, orientation, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, outputType, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, copies, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, printer, MDLHOST_FIELD_TEXT),
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, outputFile, MDLHOST_FIELD_TEXT),
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, fileOnly, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(zvlibPrinterSetupData, plotterFile, MDLHOST_FIELD_TEXT),
    };
    if (count != nullptr)
        *count = int(sizeof fields / sizeof fields[0]);
    return fields;
}

void printSet_initialize(void)
{
    static const DialogHookInfo hooks[] = {
        {HOOK_SETTINGS_DIALOG, reinterpret_cast<MdlFunctionP>(settingsDialogHook)},
        {HOOK_FILE_ONLY, reinterpret_cast<MdlFunctionP>(fileOnlyHook)},
        {HOOK_PAPER, reinterpret_cast<MdlFunctionP>(paperHook)},
        {HOOK_OUTPUT_TYPE, reinterpret_cast<MdlFunctionP>(outputTypeHook)},
        {HOOK_PLOTTER_FILE, reinterpret_cast<MdlFunctionP>(plotterFileHook)},
        {HOOK_SYSTEM_PRINTER, reinterpret_cast<MdlFunctionP>(systemPrinterHook)},
        {HOOK_PRINTER_COMBO, reinterpret_cast<MdlFunctionP>(printerComboHook)},
        {HOOK_PRINT_DIALOG, reinterpret_cast<MdlFunctionP>(printDialogHook)},
        {HOOK_PAGE_RANGE, reinterpret_cast<MdlFunctionP>(pageRangeHook)},
        {HOOK_FIRST_PAGE, reinterpret_cast<MdlFunctionP>(firstPageHook)},
        {HOOK_LAST_PAGE, reinterpret_cast<MdlFunctionP>(lastPageHook)},
    };
    mdlDialog_hookPublish(int(sizeof hooks / sizeof hooks[0]), hooks);
    loadSettings(false);
}
