// The page preview: its module state, opening, the window size kept in the
// host's preference file, drawing the page on the paper, printing, and the
// hooks of dialog ZVLIB_PREVIEW_DIALOG.
//
//   state     the page and page-list functions of the application that
//             opened the preview last; the page names live in its record
//   drawing   preview_drawPage: frames, paper, margins, the page
//   printing  printPages: the job's pages through zvlibPrint_*
//   hooks     the dialog and its buttons
#include "zvlibpreview.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "zvliberror.h"
#include "zvlibelement.h"
#include "zvlibmain.h"
#include "zvlibprint.h"
#include "zvlibprintset.h"
#include "zvlibproject.h"
#include "zvlibtext.h"
#include "zvlibupf.h"
#include "zvlibutil.h"

namespace {

// Status line messages, shown in field 0 from string list STATUS_LIST: done, the page being
// printed, and sending to the printer.
constexpr int STATUS_FIELD = 0;
constexpr int STATUS_LIST = 20003;
constexpr int STATUS_DONE = 0;
constexpr int STATUS_PAGE = 1;
constexpr int STATUS_SENDING = 2;
constexpr int LANG_TITLE = 32;
constexpr int LANG_ASCII_TITLE = 34;
constexpr int LANG_TEMPLATE_TITLE = 33;
constexpr int ASCII_FILE_DIALOG = -20003;
constexpr int TEMPLATE_FILE_DIALOG = -20005;
constexpr int PAPER_COLOUR = 7;
constexpr int BOX_STYLE = 17;
constexpr int MSG_LIST = 20005;
constexpr int MSG_NOT_WRITTEN = 31; // the print file, the system's error
constexpr int MSG_NOT_SENT = 32;    // the printer, why

// The hook ids as published by preview_publishHooks; they have to match the ids the dialog
// resources name.
constexpr int HOOK_DIALOG = 20004;
constexpr int HOOK_DRAWING = 20005;
constexpr int HOOK_SETTINGS = 20006;
constexpr int HOOK_PRINT = 20007;
constexpr int HOOK_PAGE = 20008;
constexpr int HOOK_PAGE_LIST = 20009;
constexpr int HOOK_PLACE = 20010;
constexpr int HOOK_EXCEL = 20011;
constexpr int HOOK_TEMPLATE = 20012;
constexpr int HOOK_PAGE_INFO = 20083;
constexpr int HOOK_PROJECT = 20092;
constexpr int HOOK_INFO_DIALOG = 20084;
constexpr int HOOK_INFO_PAGE = 20085;
constexpr int HOOK_INFO_SAVE = 20086;
constexpr int HOOK_INFO_CLEAR = 20087;
constexpr int HOOK_INFO_DELETE_OTHERS = 20088;
constexpr int HOOK_INFO_DELETE_ALL = 20089;
constexpr int HOOK_INFO_FIELD = 20090;
constexpr int ITEM_INFO_PAGE = 20015;
constexpr int STATUS_DELETE_ALL = 9;  // question before deleting every page record
constexpr int STATUS_UNSAVED = 10;    // question before a changed record goes: its page name
constexpr int STYLE_UNSAVED = 296;
constexpr int STYLE_DELETE_ALL = 152;

constexpr int ITEM_PAGE = 20001;     // option button of the page names
constexpr int ITEM_DRAWING = 20002;  // generic drawing area
constexpr int ITEM_TEMPLATE = 20071; // text of the template path
// The push buttons of the right column, from the bottom up.
constexpr int COLUMN_BUTTONS[] = {20002, 20003, 20001, 20019, 20014, 20015, 20000};

// Indexes into the print job array: the choice (0 the current page, 1 all pages, 2 a range) and
// the range's first and last page. Index 0 holds the page chosen in the dialog.
constexpr int PRINTJOB_CHOICE = 2;
constexpr int PRINTJOB_FIRST = 3;
constexpr int PRINTJOB_LAST = 4;

// One per process: each open replaces the owner, the two functions and the user print function, so
// the functions of the application that opened last are the ones called, always with that
// application as owner.
struct PreviewState {
    MdlDesc *owner = nullptr;
    MdlFunctionP pageFunction = nullptr;
    MdlFunctionP pageListFunction = nullptr;
    ZvlibUserPrintFunc userPrint = nullptr;
};
PreviewState state;

// The record can be null, and every user checks for that.
zvlibGlobalData *record() { return zvlibMain_findGlobalDataP(); }

// A null-terminated array of names, or null when there is no record or no names were copied.
char **names()
{
    zvlibGlobalData *g = record();
    return g != nullptr ? static_cast<char **>(g->previewPageNames) : nullptr;
}

// Frees each name and then the array, and leaves the record without a list, so a second call frees
// nothing twice.
void freeNames(zvlibGlobalData *g)
{
    char **list = static_cast<char **>(g->previewPageNames);
    for (int i = 0; list != nullptr && list[i] != nullptr; i++)
        dlmSystem_mdlFree(list[i]);
    dlmSystem_mdlFree(list);
    g->previewPageNames = nullptr;
}

// Copies count names (a null name ends the list early) into the record.
void copyNames(zvlibGlobalData *g, int count, char *const *from)
{
    freeNames(g);
    if (from == nullptr || count <= 0)
        return;
    // The copy holds at most ZVLIB_PREVIEW_MAX_PAGES names; the array has one more slot for the
    // null that ends it.
    count = std::min(count, ZVLIB_PREVIEW_MAX_PAGES);
    auto **list = static_cast<char **>(dlmSystem_mdlMalloc(sizeof(char *) * size_t(count + 1)));
    if (list == nullptr)
        return;
    int n = 0;
    for (; n < count && from[n] != nullptr; n++) {
        size_t len = strlen(from[n]);
        list[n] = static_cast<char *>(dlmSystem_mdlMalloc(len + 1));
        // A name that cannot be allocated ends the list there, keeping the names already copied.
        if (list[n] == nullptr)
            break;
        memcpy(list[n], from[n], len + 1);
    }
    list[n] = nullptr;
    g->previewPageNames = list;
}

// The print job array of the record's dialog data, or null when the record or its dialog data is
// missing.
int32_t *printJob()
{
    zvlibGlobalData *g = record();
    return g != nullptr && g->dialogData != nullptr ? g->dialogData->printJob : nullptr;
}

DialogItem *itemOf(MSDialog *db, int type, int id) { return mdlDialog_itemGetByTypeAndId(db, type, id, 0); }

// Sets the pointer to null, so a second call frees nothing.
void freePage(zvlibGlobalData *g)
{
    auto *dscr = static_cast<MSElementDescr *>(g->pageDescriptor);
    if (dscr != nullptr)
        mdlElmdscr_freeAll(&dscr);
    g->pageDescriptor = nullptr;
}

// ---- the window size --------------------------------------------------------------

void loadWindowSize(zvlibGlobalData *g)
{
    // The defaults are set first, so any failure below leaves the window at its default size.
    g->previewWindowSize[0] = ZVLIB_PREVIEW_DEFAULT_WIDTH;
    g->previewWindowSize[1] = ZVLIB_PREVIEW_DEFAULT_HEIGHT;
    // Before the first save there is no file, and that is no fault to report.
    RscFileHandle h = nullptr;
    if (!printSet_userPrefFileExists() || zvlibUtil_openUserPrefFile(&h, MDLHOST_RSC_READ) != MDLHOST_RSC_OK)
        return;
    size_t size = 0;
    void *data = mdlResource_load(h, ZVLIB_PREVIEW_SIZE_RTYPE, ZVLIB_PREVIEW_SIZE_RID, &size);
    // A block of another size, or a size no window has, is not ours.
    if (data != nullptr && size == 2 * sizeof(int32_t)) {
        int32_t stored[2];
        memcpy(stored, data, sizeof stored);
        if (stored[0] > 0 && stored[1] > 0 && stored[0] <= 100000 && stored[1] <= 100000) {
            g->previewWindowSize[0] = stored[0];
            g->previewWindowSize[1] = stored[1];
        }
    }
    mdlResource_free(data);
    mdlResource_closeFile(h);
}

// Written under the same type and id that loadWindowSize reads; a preference file that cannot be
// opened read-write leaves the size unsaved without a message.
void saveWindowSize(const zvlibGlobalData *g)
{
    RscFileHandle h = nullptr;
    if (zvlibUtil_openUserPrefFile(&h, MDLHOST_RSC_READWRITE) != MDLHOST_RSC_OK)
        return;
    mdlResource_replace(h, ZVLIB_PREVIEW_SIZE_RTYPE, ZVLIB_PREVIEW_SIZE_RID, g->previewWindowSize,
                        2 * sizeof(int32_t));
    mdlResource_closeFile(h);
}

// ---- layout, showing ---------------------------------------------------------------

void layout(MSDialog *db)
{
    BSIRect content;
    if (mdlWindow_contentRectGet(&content, db) != 0)
        return;
    const int h = mdlDialog_fontGetHeight(mdlWindow_fontGet(db));
    const int w = content.corner.x - content.origin.x;
    static const double ys[] = {-1.5, -4, -6.5, -9, -11.5, -14, -17};
    for (size_t i = 0; i < sizeof COLUMN_BUTTONS / sizeof COLUMN_BUTTONS[0]; i++) {
        if (DialogItem *b = itemOf(db, RTYPE_PushButton, COLUMN_BUTTONS[i]))
            mdlDialog_itemMove(db, mdlDialog_itemGetIndex(b), 9 * h - w, int(lround(ys[i] * h)), 0);
    }
    if (DialogItem *o = itemOf(db, RTYPE_OptionButton, ITEM_PAGE))
        mdlDialog_itemMove(db, mdlDialog_itemGetIndex(o), 6 * h - w, -20 * h, 0);
    if (DialogItem *area = itemOf(db, RTYPE_Generic, ITEM_DRAWING))
        mdlDialog_itemSetExtent(db, mdlDialog_itemGetIndex(area), &content, 0);
}

// Item i carries value i, the page's index in the name list; an empty list leaves the button
// without items.
void fillPageButton(MSDialog *db)
{
    DialogItem *button = itemOf(db, RTYPE_OptionButton, ITEM_PAGE);
    if (button == nullptr)
        return;
    mdlDialog_optionButtonDeleteAll(button);
    char **list = names();
    for (int i = 0; list != nullptr && list[i] != nullptr; i++)
        mdlDialog_optionButtonInsertItem(button, list[i], 0, i, 0, -1);
}

// Makes the button show its value again after the chosen page or its items changed.
void synchPageButton(MSDialog *db)
{
    if (DialogItem *button = itemOf(db, RTYPE_OptionButton, ITEM_PAGE))
        mdlDialog_itemSynch(db, mdlDialog_itemGetIndex(button));
}

// The open preview dialog, or null when none is open.
MSDialog *openPreview() { return mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZVLIB_PREVIEW_DIALOG, nullptr); }

// The page: the old descriptor goes, the page function builds the new one,
// and the page is drawn.
void showPage(MSDialog *db)
{
    zvlibGlobalData *g = record();
    if (g == nullptr)
        return;
    freePage(g);
    // An index outside the name list gives a null name, so the page function is not called, the
    // descriptor stays null and only the frames and paper are drawn.
    const char *name = preview_pageName(g->previewCurrentPage);
    zvlib::copyText(g->pageName, sizeof g->pageName, name);
    MSElementDescr *dscr = nullptr;
    if (name != nullptr)
        preview_callPageFunction(g->previewCurrentPage, &dscr, 0);
    g->pageDescriptor = dscr;
    if (db != nullptr)
        preview_drawPage(db);
}

struct PaperBox {
    double width, height, left, right, top, bottom;
};

// The paper and its margins as the printer takes them.
PaperBox paper()
{
    const zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    PaperBox p{210, 297, 20, 10, 10, 10};
    if (d != nullptr)
        p = {d->paperWidth, d->paperHeight, d->leftMargin, d->rightMargin, d->topMargin, d->bottomMargin};
    return p;
}

// The paper as the preview shows it: a page that turns is shown as it is,
// on the paper turned, and the margins turn with the paper.
PaperBox paperFor(const MSElementDescr *dscr)
{
    PaperBox p = paper();
    if (preview_pageTurns(dscr)) {
        PaperBox t = p;
        p.width = t.height, p.height = t.width;
        p.left = t.bottom, p.bottom = t.right, p.right = t.top, p.top = t.left;
    }
    return p;
}

// ---- printing ------------------------------------------------------------------------

bool isAscii(const zvlibPrinterSetupData *d) { return d->outputType == ZVLIB_PRINT_ASCII; }

// Three outputs: ASCII asks for a .txt file and prints the current page only, the plotter hands
// everything to preview_plotPages, and any other type goes through the print dialog to the setup's
// output file. The file is then opened, the pages printed, the file closed, and, for a printer,
// handed over.
void printPages(MSDialog *)
{
    zvlibGlobalData *g = record();
    zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    int32_t *job = printJob();
    if (g == nullptr || d == nullptr || job == nullptr)
        return;
    char path[MDLHOST_MAXFILELENGTH];
    if (isAscii(d)) {
        if (zvlibUpf_defFileCreate(path, nullptr, "*.txt", nullptr, zvlibUtil_getLanguageText(LANG_ASCII_TITLE),
                                   ASCII_FILE_DIALOG) != ACTIONBUTTON_OK)
            return;
        // ASCII output always prints the current page alone, whatever the job's choice was.
        job[PRINTJOB_CHOICE] = 0;
    } else if (d->outputType == ZVLIB_PRINT_PLOTTER) {
        preview_plotPages();
        return;
    } else {
        int action = ACTIONBUTTON_CANCEL;
        if (mdlDialog_openModal(&action, nullptr, ZVLIB_PRINT_DIALOG) != 0 || action != ACTIONBUTTON_OK)
            return;
        if (!zvlib::copyWhole(path, sizeof path, d->outputFile))
            return;
    }
    // A driver that cannot open its file has said so; printing on would
    // hand an old file to the printer and report success.
    if (zvlibPrint_fopen(path, d->outputType) == 0)
        return;
    // Filled by preview_jobPages; last = -1 leaves the loop empty should they not be set.
    int first = 0, last = -1;
    if (job[PRINTJOB_CHOICE] == 0) {
        const char *name = preview_pageName(g->previewCurrentPage);
        if (name != nullptr) {
            mdlOutput_rscPrintf(STATUS_FIELD, STATUS_LIST, STATUS_PAGE, name);
            // A user print function draws the page itself from its index; otherwise the descriptor
            // already built for the shown page is printed.
            if (state.userPrint != nullptr)
                dlmSystem_callAnyFunction(state.owner, reinterpret_cast<MdlFunctionP>(state.userPrint), "I",
                                          g->previewCurrentPage);
            else if (g->pageDescriptor != nullptr)
                preview_printPage(static_cast<MSElementDescr *>(g->pageDescriptor));
        }
    } else if (preview_jobPages(&first, &last) && (state.pageFunction != nullptr || state.userPrint != nullptr)) {
        // A new page is started only between two printed pages, so pages without a drawing leave
        // no blank sheet.
        bool started = false;
        for (int i = first; i <= last; i++) {
            const char *name = preview_pageName(i);
            mdlOutput_rscPrintf(STATUS_FIELD, STATUS_LIST, STATUS_PAGE, name);
            // The record's page name follows the page being printed, and afterwards it is set back
            // to the shown page's name.
            zvlib::copyText(g->pageName, sizeof g->pageName, name);
            if (state.userPrint != nullptr) {
                dlmSystem_callAnyFunction(state.owner, reinterpret_cast<MdlFunctionP>(state.userPrint), "I", i);
                continue;
            }
            MSElementDescr *dscr = nullptr;
            preview_callPageFunction(i, &dscr, 0);
            if (dscr == nullptr)
                continue; // a page the application gives no drawing of
            if (started)
                zvlibPrint_newPage();
            started = true;
            preview_printPage(dscr);
            // Each page's descriptor is built for printing and freed right after, apart from the
            // one the preview shows.
            mdlElmdscr_freeAll(&dscr);
        }
        zvlib::copyText(g->pageName, sizeof g->pageName, preview_pageName(g->previewCurrentPage));
    }
    // A file that is not whole (a full disk) is neither handed over nor
    // reported done.
    if (zvlibPrint_fclose() != 0) {
        // Read right after the failed close, before later calls can change errno.
        const char *why = strerror(errno);
        mdlOutput_printf(STATUS_FIELD, "%s", ""); // a failed print is not left "in progress"
        zvlibError_rscMsgBoxPrintf(BOX_STYLE, MSG_LIST, MSG_NOT_WRITTEN, path, why);
        return;
    }
    // Only printer output is handed to the printer, and not when the setup asks for the file only
    // or the application prints pages itself.
    if (!isAscii(d) && d->fileOnly == 0 && state.userPrint == nullptr) {
        mdlOutput_rscPrintf(STATUS_FIELD, STATUS_LIST, STATUS_SENDING);
        char why[2 * ZVLIB_PATH_LEN];
        if (print_handOver(d->outputFile, d->printer, d->copies, why, sizeof why) != 0) {
            mdlOutput_printf(STATUS_FIELD, "%s", ""); // a failed print is not left "in progress"
            zvlibError_rscMsgBoxPrintf(BOX_STYLE, MSG_LIST, MSG_NOT_SENT, d->printer, why);
            return;
        }
    }
    mdlOutput_rscPrintf(STATUS_FIELD, STATUS_LIST, STATUS_DONE);
}

// ---- hooks -------------------------------------------------------------------------------

bool pressed(DialogItemMessage *dimP)
{
    dimP->msgUnderstood =
        dimP->messageType == DITEM_MESSAGE_BUTTON && dimP->u.button.buttonTrans == BUTTONTRANS_UP ? 1 : 0;
    return dimP->msgUnderstood != 0;
}

// The page chosen in the dialog, index 0 of the job array; 0 without a job.
int chosenPage()
{
    int32_t *job = printJob();
    return job != nullptr ? job[0] : 0;
}

void setChosenPage(int page)
{
    if (int32_t *job = printJob())
        job[0] = page;
}

// CREATE asks for resize messages; INIT fills the page button, sizes the window from the saved
// size and shows the chosen page; DESTROY saves the size and frees the page; RESIZE keeps the new
// size and lays out again.
void dialogHook(DialogMessage *dmP)
{
    dmP->msgUnderstood = 1;
    zvlibGlobalData *g = record();
    switch (dmP->messageType) {
    case DIALOG_MESSAGE_CREATE:
        zvlibMain_updateBeforeDialogOpen(ZVLIB_PREVIEW_DIALOG);
        dmP->u.create.interests |= DIALOG_INTEREST_RESIZE;
        break;
    case DIALOG_MESSAGE_INIT:
        if (g == nullptr)
            break;
        fillPageButton(dmP->db);
        loadWindowSize(g);
        mdlWindow_extentSet(dmP->db, g->previewWindowSize[0], g->previewWindowSize[1]);
        layout(dmP->db);
        // Clamped into the name list: chosen page 7 with 3 pages gives 2; with no pages the upper
        // end max(-1, 0) makes it 0, which has no name, so nothing is built.
        g->previewCurrentPage = std::clamp(chosenPage(), 0, std::max(preview_pageCount() - 1, 0));
        showPage(dmP->db);
        synchPageButton(dmP->db);
        break;
    case DIALOG_MESSAGE_DESTROY:
        if (g == nullptr)
            break;
        saveWindowSize(g);
        freePage(g);
        // -1 is no page's index, so reshowIfCurrent never redraws for a closed preview and
        // pageHook takes any chosen page as new.
        g->previewCurrentPage = -1;
        break;
    case DIALOG_MESSAGE_RESIZE: {
        const BSIRect &o = dmP->u.resize.oldContent, &n = dmP->u.resize.newContent;
        // A move without a size change leaves layout and drawing as they are.
        if (g == nullptr || (o.corner.x - o.origin.x == n.corner.x - n.origin.x &&
                             o.corner.y - o.origin.y == n.corner.y - n.origin.y))
            break;
        // Kept in the record, so DESTROY saves the size the user left the window at.
        g->previewWindowSize[0] = n.corner.x - n.origin.x;
        g->previewWindowSize[1] = n.corner.y - n.origin.y;
        layout(dmP->db);
        preview_drawPage(dmP->db);
        break;
    }
    default:
        dmP->msgUnderstood = 0;
    }
}

void drawingHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 1;
    switch (dimP->messageType) {
    case DITEM_MESSAGE_CREATE:
        break;
    case DITEM_MESSAGE_DRAW:
        // Laid out first, so the page is drawn in the positions of the window's current size.
        layout(dimP->db);
        preview_drawPage(dimP->db);
        break;
    default:
        dimP->msgUnderstood = 0;
    }
}

void settingsHook(DialogItemMessage *dimP)
{
    if (pressed(dimP)) {
        zvlibPrintSet_dialogOpen();
        // Redrawn after the settings call, since paperFor takes the paper, the margins and the
        // orientation from the setup data.
        preview_drawPage(dimP->db);
    }
}

void printHook(DialogItemMessage *dimP)
{
    if (pressed(dimP))
        printPages(dimP->db);
}

// Declared here for pageHook; it is defined with the page information dialog below.
zvlibSideData *sharedPage();

void pageHook(DialogItemMessage *dimP)
{
    zvlibGlobalData *g = record();
    dimP->msgUnderstood = dimP->messageType == DITEM_MESSAGE_STATECHANGED ? 1 : 0;
    if (!dimP->msgUnderstood || g == nullptr)
        return;
    int chosen = chosenPage();
    // A record with changes in the page information dialog stays there.
    zvlibSideData *sp = sharedPage();
    // A record without changes is reloaded for the chosen page, so the page information dialog
    // follows the preview's choice.
    if (sp != nullptr && g->pageRecordSaved && preview_pageName(chosen) != nullptr)
        zvlibProject_readPageInfoFromDesignFile(sp, preview_pageName(chosen));
    // A page already shown, or an index with no name, is not built again.
    if (chosen != g->previewCurrentPage && preview_pageName(chosen) != nullptr) {
        g->previewCurrentPage = chosen;
        showPage(dimP->db);
    }
}

// Two triggers: a press of the button, or a user message with value 1, where the chosen page comes
// from the item's value first. The application's page list function then returns the count and
// fills the list, which is copied into the record.
void pageListHook(DialogItemMessage *dimP)
{
    zvlibGlobalData *g = record();
    bool fromUser = dimP->messageType == DITEM_MESSAGE_USER && dimP->u.user.value == 1;
    if (!fromUser && !pressed(dimP))
        return;
    dimP->msgUnderstood = 1;
    if (g == nullptr || state.pageListFunction == nullptr)
        return;
    if (fromUser) {
        ValueUnion v{};
        int format = 0;
        if (mdlDialog_itemGetValue(&format, &v, nullptr, 0, dimP->db, dimP->itemIndex) == 0 && format == FMT_LONG)
            setChosenPage(int(v.sLongFormat));
    }
    char **list = nullptr;
    int count = dlmSystem_callAnyFunction(state.owner, state.pageListFunction, "P", &list);
    // A count of 0 or less, or no list, keeps the old names and the page shown.
    if (count <= 0 || list == nullptr)
        return; // an empty list leaves the preview as it was
    copyNames(g, count, list);
    g->previewCurrentPage = std::clamp(chosenPage(), 0, std::max(preview_pageCount() - 1, 0));
    fillPageButton(dimP->db);
    // Only a page chosen from outside needs the button synchronised to the new value.
    if (fromUser)
        synchPageButton(dimP->db);
    showPage(dimP->db);
}

void placeHook(DialogItemMessage *dimP)
{
    if (!pressed(dimP))
        return;
    int action = ACTIONBUTTON_CANCEL;
    // The action runs only when the modal dialog opened and closed with OK.
    if (mdlDialog_openModal(&action, nullptr, ZVLIB_PLACE_DIALOG) == 0 && action == ACTIONBUTTON_OK)
        preview_startPlacement(0);
}

void excelHook(DialogItemMessage *dimP)
{
    if (!pressed(dimP))
        return;
    int action = ACTIONBUTTON_CANCEL;
    if (mdlDialog_openModal(&action, nullptr, ZVLIB_EXCEL_DIALOG) == 0 && action == ACTIONBUTTON_OK)
        preview_exportToExcel();
}

void templateHook(DialogItemMessage *dimP)
{
    zvlibGlobalData *g = record();
    if (!pressed(dimP) || g == nullptr || g->dialogData == nullptr)
        return;
    char path[MDLHOST_MAXFILELENGTH];
    // The file dialog starts at the current template and searches under ZV_DIR; a cancel leaves
    // the template as it was.
    if (zvlibUpf_defFileOpen(path, g->dialogData->excelTemplate, "*.xlt", "ZV_DIR",
                             zvlibUtil_getLanguageText(LANG_TEMPLATE_TITLE), TEMPLATE_FILE_DIALOG) != ACTIONBUTTON_OK)
        return;
    // The text item is synchronised only when copyWhole reports success.
    if (zvlib::copyWhole(g->dialogData->excelTemplate, sizeof g->dialogData->excelTemplate, path)) {
        if (DialogItem *t = itemOf(dimP->db, RTYPE_Text, ITEM_TEMPLATE))
            mdlDialog_itemSynch(dimP->db, mdlDialog_itemGetIndex(t));
    }
}

void pageInfoHook(DialogItemMessage *dimP)
{
    if (pressed(dimP))
        mdlDialog_open(nullptr, ZVLIB_PAGEINFO_DIALOG);
}

void projectHook(DialogItemMessage *dimP)
{
    if (pressed(dimP))
        zvlibProject_dialogOpen();
}

// ---- the page information dialog ---------------------------------------------------
// It edits the shared page record of one page (the info page); a record
// with changes is written, unless the user cancels, before another page's
// record takes its place or the dialog closes.

zvlibSideData *sharedPage() { return static_cast<zvlibSideData *>(zvlibMain_pageData()); }

// The record carries the name of the page it belongs to, the name it is written under.
void nameRecord(zvlibSideData *sp, int page) { zvlib::copyText(sp->pageName, sizeof sp->pageName, preview_pageName(page)); }

// The preview shows the page again when its record changed.
void reshowIfCurrent(const zvlibGlobalData *g)
{
    MSDialog *preview = openPreview();
    if (preview != nullptr && g->previewCurrentPage == g->infoPage)
        showPage(preview);
}

// The record is written, counted saved, and the preview redrawn when it shows the same page.
void writeRecord(zvlibGlobalData *g, zvlibSideData *sp)
{
    zvlibProject_writePageInfoToDesignFile(sp);
    g->pageRecordSaved = 1;
    reshowIfCurrent(g);
}

// Asks only when there are changes; any answer but the second button writes the record. Afterwards
// the record counts as saved either way, so a discarded change is not asked about again.
void writeIfUnsaved(zvlibGlobalData *g, zvlibSideData *sp)
{
    if (!g->pageRecordSaved &&
        zvlibError_rscMsgBoxPrintf(STYLE_UNSAVED, STATUS_LIST, STATUS_UNSAVED, sp->pageName) != ZVLIB_BOX_SECOND)
        writeRecord(g, sp);
    g->pageRecordSaved = 1;
}

// Rebuilt from the current names, with value set to the record's page so the button shows it.
void fillInfoPages(MSDialog *db, int value)
{
    DialogItem *button = itemOf(db, RTYPE_OptionButton, ITEM_INFO_PAGE);
    if (button == nullptr)
        return;
    mdlDialog_optionButtonDeleteAll(button);
    char **list = names();
    for (int i = 0; list != nullptr && list[i] != nullptr; i++)
        mdlDialog_optionButtonInsertItem(button, list[i], 0, i, 0, -1);
    ValueUnion v{};
    v.sLongFormat = value;
    mdlDialog_itemSetValue(FMT_LONG, &v, nullptr, db, mdlDialog_itemGetIndex(button));
}

void infoDialogHook(DialogMessage *dmP)
{
    dmP->msgUnderstood = 1;
    zvlibGlobalData *g = record();
    zvlibSideData *sp = sharedPage();
    // Without a record or shared page data no message is understood.
    if (g == nullptr || sp == nullptr) {
        dmP->msgUnderstood = 0;
        return;
    }
    switch (dmP->messageType) {
    case DIALOG_MESSAGE_CREATE:
        zvlibMain_updateBeforeDialogOpen(ZVLIB_PAGEINFO_DIALOG);
        // The info page is the page chosen in the preview, clamped into the list like the
        // preview's own page.
        g->infoPage = std::clamp(chosenPage(), 0, std::max(preview_pageCount() - 1, 0));
        if (const char *name = preview_pageName(g->infoPage))
            zvlibProject_readPageInfoFromDesignFile(sp, name);
        nameRecord(sp, g->infoPage);
        // Just read from the design file, so the record has no changes yet.
        g->pageRecordSaved = 1;
        break;
    case DIALOG_MESSAGE_INIT:
        fillInfoPages(dmP->db, g->infoPage);
        mdlDialog_itemsSynch(dmP->db);
        break;
    case DIALOG_MESSAGE_DESTROY:
        writeIfUnsaved(g, sp);
        break;
    default:
        dmP->msgUnderstood = 0;
    }
}

// The record is named for the page it still holds before writeIfUnsaved, so a pending change is
// written under that page and not the new one. A chosen index with no name keeps the old page and
// record.
void infoPageHook(DialogItemMessage *dimP)
{
    zvlibGlobalData *g = record();
    zvlibSideData *sp = sharedPage();
    dimP->msgUnderstood = dimP->messageType == DITEM_MESSAGE_STATECHANGED ? 1 : 0;
    if (!dimP->msgUnderstood || g == nullptr || sp == nullptr)
        return;
    ValueUnion v{};
    int format = 0;
    if (mdlDialog_itemGetValue(&format, &v, nullptr, 0, dimP->db, dimP->itemIndex) != 0 || format != FMT_LONG)
        return;
    nameRecord(sp, g->infoPage);
    writeIfUnsaved(g, sp);
    int chosen = int(v.sLongFormat);
    const char *name = preview_pageName(chosen);
    if (name == nullptr)
        return;
    zvlibProject_readPageInfoFromDesignFile(sp, name);
    g->infoPage = chosen;
    nameRecord(sp, chosen);
    mdlDialog_itemsSynch(dimP->db);
}

void infoSaveHook(DialogItemMessage *dimP)
{
    zvlibGlobalData *g = record();
    zvlibSideData *sp = sharedPage();
    if (!pressed(dimP) || g == nullptr || sp == nullptr)
        return;
    writeRecord(g, sp);
}

// Zeroes the whole record, keeps only its page's name, and counts it saved, since the design file
// holds nothing for it any longer.
void clearRecord(MSDialog *db, zvlibGlobalData *g, zvlibSideData *sp)
{
    memset(sp, 0, sizeof *sp);
    nameRecord(sp, g->infoPage);
    g->pageRecordSaved = 1;
    mdlDialog_itemsSynch(db);
    reshowIfCurrent(g);
}

void infoClearHook(DialogItemMessage *dimP)
{
    zvlibGlobalData *g = record();
    zvlibSideData *sp = sharedPage();
    const char *name = g != nullptr ? preview_pageName(g->infoPage) : nullptr;
    if (!pressed(dimP) || sp == nullptr || name == nullptr)
        return;
    // Only this page's record is deleted from the design file before the one shown is emptied.
    zvlibProject_deletePageInfoFromDesignFile(name, nullptr);
    clearRecord(dimP->db, g, sp);
}

void infoDeleteOthersHook(DialogItemMessage *dimP)
{
    char **list = names();
    // Without a page list every record would count as another page's.
    if (pressed(dimP) && list != nullptr)
        zvlibProject_deletePageInfoFromDesignFile(nullptr, list);
}

void infoDeleteAllHook(DialogItemMessage *dimP)
{
    zvlibGlobalData *g = record();
    zvlibSideData *sp = sharedPage();
    if (!pressed(dimP) || g == nullptr || sp == nullptr)
        return;
    // Only the first button of the question deletes every record.
    if (zvlibError_rscMsgBoxPrintf(STYLE_DELETE_ALL, STATUS_LIST, STATUS_DELETE_ALL) != ZVLIB_BOX_FIRST)
        return;
    zvlibProject_deletePageInfoFromDesignFile(nullptr, nullptr);
    clearRecord(dimP->db, g, sp);
}

void infoFieldHook(DialogItemMessage *dimP)
{
    zvlibGlobalData *g = record();
    dimP->msgUnderstood = dimP->messageType == DITEM_MESSAGE_STATECHANGED ? 1 : 0;
    // Only a real change of a field marks the record as having changes.
    if (dimP->msgUnderstood && g != nullptr && dimP->u.stateChanged.reallyChanged)
        g->pageRecordSaved = 0;
}

} // namespace

// ---- the library's uses ----------------------------------------------------------------

int preview_pageCount(void)
{
    char **list = names();
    int n = 0;
    while (list != nullptr && n < ZVLIB_PREVIEW_MAX_PAGES && list[n] != nullptr)
        n++;
    return n;
}

const char *preview_pageName(int index)
{
    // Null for any index outside 0 to count - 1, including -1.
    return index >= 0 && index < preview_pageCount() ? names()[index] : nullptr;
}

int preview_callPageFunction(int index, MSElementDescr **dscr, int flag)
{
    // Cleared first, so a page function that builds nothing leaves a null descriptor for the
    // caller.
    if (dscr != nullptr)
        *dscr = nullptr;
    const char *name = preview_pageName(index);
    if (state.pageFunction == nullptr || name == nullptr)
        return ZVLIB_FAILURE;
    // Called as the owner with the index, the name, the descriptor's address and the flag; its
    // result is not used, and 0 is returned whenever it was called.
    dlmSystem_callAnyFunction(state.owner, state.pageFunction, "IPPI", index, name, dscr, flag);
    return 0;
}

// Returns 1 with first and last set when there is a page to print. Traced: range 2 to 9 with 5
// pages gives 2 to 4; range 4 to 1 gives first > last and 0; the current page -1 is clamped to 0.
int preview_jobPages(int *first, int *last)
{
    zvlibGlobalData *g = record();
    int32_t *job = printJob();
    int count = preview_pageCount();
    if (g == nullptr || job == nullptr || count == 0)
        return 0;
    switch (job[PRINTJOB_CHOICE]) {
    case 1:
        *first = 0, *last = count - 1;
        break;
    case 2:
        // A range chosen before the page list shrank names no page past it.
        *first = std::clamp(job[PRINTJOB_FIRST], 0, count - 1);
        *last = std::clamp(job[PRINTJOB_LAST], 0, count - 1);
        break;
    default:
        *first = *last = std::clamp(g->previewCurrentPage, 0, count - 1);
    }
    return *first <= *last ? 1 : 0;
}

// Orientation 0 always turns the page and 2 turns it when page and paper differ in shape; any
// other value never does. E.g. a page range 400 wide and 200 high on paper 210 by 297 is wide on
// tall paper and turns.
int preview_pageTurns(const MSElementDescr *dscr)
{
    const zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    if (d == nullptr)
        return 0;
    if (d->orientation == 0)
        return 1;
    if (d->orientation != 2 || dscr == nullptr)
        return 0;
    DPoint3d low, high;
    if (zvlibElemDscr_getRange(&low, &high, dscr) != 0)
        return 0;
    bool pageWide = high.x - low.x > high.y - low.y;
    bool paperWide = d->paperWidth > d->paperHeight;
    // A page whose range is square counts as not wide.
    return pageWide != paperWide ? 1 : 0;
}

void preview_printPage(MSElementDescr *dscr)
{
    zvlibGlobalData *g = record();
    if (dscr == nullptr || g == nullptr)
        return;
    // The turned copy goes into the paper's own box: the paper is not
    // turned as well.
    PaperBox p = paper();
    MSElementDescr *turned = nullptr;
    g->printRotation = 0;
    if (preview_pageTurns(dscr) && mdlElmdscr_duplicate(&turned, dscr) == 0 && turned != nullptr) {
        // A turned copy is printed: turning the shown page there and back
        // would move it a little with every print.
        Transform t{};
        // A quarter turn in the plane, x' = -y and y' = x: the point (1, 0) goes to (0, 1).
        t.form3d[0][1] = -1, t.form3d[1][0] = 1, t.form3d[2][2] = 1;
        mdlElmdscr_transform(turned, &t);
        g->printRotation = 90;
    }
    // The print box starts at the left and bottom margins and is the paper less both margins, e.g.
    // 210 by 297 with margins 20, 10, 10, 10 gives 180 by 277 at (20, 10).
    zvlibPrint_printElementDescr(turned != nullptr ? turned : dscr, p.left, p.bottom, p.width - p.left - p.right,
                                 p.height - p.top - p.bottom);
    if (turned != nullptr)
        mdlElmdscr_freeAll(&turned);
    // The rotation holds only while this page prints.
    g->printRotation = 0;
}

void preview_drawPage(MSDialog *db)
{
    zvlibGlobalData *g = record();
    // Nothing is drawn for a dialog that is not open.
    if (db == nullptr || g == nullptr || !mdlhost_dialogIsOpen(db))
        return;
    std::string title = std::string(zvlibUtil_getLanguageText(LANG_TITLE)) + " - " + zvlibMain_getApplicationName();
    mdlWindow_titleSet(db, title.c_str());
    mdlWindow_clear(db);
    BSIRect content;
    if (mdlWindow_contentRectGet(&content, db) != 0)
        return;
    const int h = mdlDialog_fontGetHeight(mdlWindow_fontGet(db));
    // The frame leaves ten font heights at the right for the button column, which is framed as
    // well.
    BSIRect frame{{content.origin.x + h / 2, content.origin.y + h / 2},
                  {content.corner.x - 10 * h, content.corner.y - h / 2}};
    BSIRect column{{frame.corner.x + h / 2, frame.origin.y}, {content.corner.x - h / 2, frame.corner.y}};
    mdlDialog_rectDrawBeveled(db, &frame, 0);
    mdlDialog_rectDrawBeveled(db, &column, 0);

    auto *dscr = static_cast<MSElementDescr *>(g->pageDescriptor);
    PaperBox p = paperFor(dscr);
    const double fw = frame.corner.x - frame.origin.x - 10, fh = frame.corner.y - frame.origin.y - 10;
    // A frame or paper without size would give a division by zero below.
    if (fw <= 0 || fh <= 0 || p.width <= 0 || p.height <= 0)
        return;
    // The paper is scaled to fit the frame less 10 pixels and centred in it. E.g. fw = 500, fh =
    // 594 for paper 210 by 297: s = min(2.38, 2) = 2, the paper is 420 by 594 pixels, 40 pixels in
    // from the frame's padding, and a 20 margin becomes 40 pixels.
    const double s = std::min(fw / p.width, fh / p.height);
    const int pw = int(p.width * s), ph = int(p.height * s);
    const int px = frame.origin.x + 5 + int((fw - pw) / 2), py = frame.origin.y + 5 + int((fh - ph) / 2);
    BSIRect paper{{px, py}, {px + pw, py + ph}};
    mdlDialog_rectFill(db, &paper, PAPER_COLOUR);
    BSIRect margins{{px + int(p.left * pw / p.width), py + int(p.top * ph / p.height)},
                    {px + pw - int(p.right * pw / p.width), py + ph - int(p.bottom * ph / p.height)}};
    // A page that turns lies on the turned paper as it reads (the paper,
    // not the page, is turned on the screen), drawn with the print's pens
    // at the drawn paper's pixels to the millimetre: what prints.
    if (dscr != nullptr && margins.corner.x > margins.origin.x && margins.corner.y > margins.origin.y)
        elemDscr_drawAsPrinted(db, &margins, dscr, pw / p.width);
}

// ---- the application's calls -------------------------------------------------------------

int zvlibPreview_dialogOpenExtended(int count, int startPage, char **pageNames, MdlFunctionP pageFunction,
                                    MdlFunctionP pageListFunction)
{
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    if (g == nullptr)
        return ZVLIB_FAILURE;
    state.owner = mdlSystem_getCurrMdlDesc();
    state.pageFunction = pageFunction;
    state.pageListFunction = pageListFunction;
    // Cleared on every open, so setUserPrintFunction takes effect only when called after opening.
    state.userPrint = nullptr;
    copyNames(g, count, pageNames);
    setChosenPage(std::max(startPage, 0));
    MSDialog *open = openPreview();
    if (open != nullptr) {
        // One preview per process: it shows the new list.
        fillPageButton(open);
        g->previewCurrentPage = std::clamp(chosenPage(), 0, std::max(preview_pageCount() - 1, 0));
        showPage(open);
        return 0;
    }
    return mdlDialog_open(nullptr, ZVLIB_PREVIEW_DIALOG) != nullptr ? 0 : ZVLIB_FAILURE;
}

int zvlibPreview_dialogOpen(int count, char **pageNames, MdlFunctionP pageFunction, MdlFunctionP pageListFunction)
{
    return zvlibPreview_dialogOpenExtended(count, 0, pageNames, pageFunction, pageListFunction);
}

// Holds until the next open clears it.
void zvlibPreview_setUserPrintFunction(ZvlibUserPrintFunc fn) { state.userPrint = fn; }

void zvlibPreview_setExcelTemplateNames(const char *templatePath, const char *sheetName)
{
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    if (g == nullptr || g->dialogData == nullptr)
        return;
    // A null argument leaves its field as it was.
    if (templatePath != nullptr)
        zvlib::copyText(g->dialogData->excelTemplate, sizeof g->dialogData->excelTemplate, templatePath);
    if (sheetName != nullptr)
        zvlib::copyText(g->dialogData->excelSheet, sizeof g->dialogData->excelSheet, sheetName);
}

void preview_publishHooks(void)
{
    static const DialogHookInfo hooks[] = {
        {HOOK_DIALOG, reinterpret_cast<MdlFunctionP>(dialogHook)},
        {HOOK_DRAWING, reinterpret_cast<MdlFunctionP>(drawingHook)},
        {HOOK_SETTINGS, reinterpret_cast<MdlFunctionP>(settingsHook)},
        {HOOK_PRINT, reinterpret_cast<MdlFunctionP>(printHook)},
        {HOOK_PAGE, reinterpret_cast<MdlFunctionP>(pageHook)},
        {HOOK_PAGE_LIST, reinterpret_cast<MdlFunctionP>(pageListHook)},
        {HOOK_PLACE, reinterpret_cast<MdlFunctionP>(placeHook)},
        {HOOK_EXCEL, reinterpret_cast<MdlFunctionP>(excelHook)},
        {HOOK_TEMPLATE, reinterpret_cast<MdlFunctionP>(templateHook)},
        {HOOK_PAGE_INFO, reinterpret_cast<MdlFunctionP>(pageInfoHook)},
        {HOOK_PROJECT, reinterpret_cast<MdlFunctionP>(projectHook)},
        {HOOK_INFO_DIALOG, reinterpret_cast<MdlFunctionP>(infoDialogHook)},
        {HOOK_INFO_PAGE, reinterpret_cast<MdlFunctionP>(infoPageHook)},
        {HOOK_INFO_SAVE, reinterpret_cast<MdlFunctionP>(infoSaveHook)},
        {HOOK_INFO_CLEAR, reinterpret_cast<MdlFunctionP>(infoClearHook)},
        {HOOK_INFO_DELETE_OTHERS, reinterpret_cast<MdlFunctionP>(infoDeleteOthersHook)},
        {HOOK_INFO_DELETE_ALL, reinterpret_cast<MdlFunctionP>(infoDeleteAllHook)},
        {HOOK_INFO_FIELD, reinterpret_cast<MdlFunctionP>(infoFieldHook)},
    };
    // Every hook is published under its id with the generic function pointer type; the dialog
    // resources find them by these ids.
    mdlDialog_hookPublish(int(sizeof hooks / sizeof hooks[0]), hooks);
}
