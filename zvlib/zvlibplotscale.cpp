// The process's plot-scale list: reading it from a resource file and the
// list the library starts with.
#include "zvlibplotscale.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mdlhost.h"
#include "zvlibmain.h"
#include "zvlibresource.h"
#include "zvlibupf.h"
#include "zvlibutil.h"

namespace {

constexpr int HOOK_DIALOG = 20204;
constexpr int HOOK_LIST = 20096;
constexpr int HOOK_ACTIVE = 20097;
constexpr int HOOK_ADDREMOVE = 20098;
constexpr int HOOK_FILES = 20099;
constexpr int FILE_DIALOG_ID = -20007;
constexpr int TEXT_READ_TITLE = 58;
constexpr int TEXT_SAVE_TITLE = 59;
constexpr int TEXT_NEW_TITLE = 60;
// The library dialogs that may show the scale option button: the host
// finds open dialogs by id only.
constexpr int SCALE_OPTION_DIALOGS[] = {20005, 20006, 20007, 20012, 20023, 20024};

const char *const DEFAULT_SCALES[] = {"1:1",   "1:2",   "1:5",    "1:10",   "1:20",
                                      "1:25",  "1:50",  "1:100",  "1:200",  "1:250",
                                      "1:500", "1:1000", "1:2000", "1:5000", "1:10000"};

// A whole number text (blanks around it allowed); false for anything else,
// so that "12abc" or "inf" never becomes a scale.
bool parseNumber(const char *text, double &value)
{
    if (text == nullptr)
        return false;
    char *end = nullptr;
    // strtod only sets errno on failure, so it is cleared first; a leftover ERANGE from an earlier
    // call would otherwise reject a good number.
    errno = 0;
    double v = strtod(text, &end);
    // end == text means no digits at all. ERANGE covers overflow and underflow. The isfinite test
    // rejects "inf" and "nan", which strtod itself accepts.
    if (end == text || errno == ERANGE || !std::isfinite(v))
        return false;
    // Leading blanks are already skipped by strtod; only trailing blanks and tabs are allowed
    // here, so "500 " passes and "500 x" fails.
    while (*end == ' ' || *end == '\t')
        end++;
    if (*end != '\0')
        return false;
    // value is written only on success, so a caller's default stays in place when the text is
    // rejected.
    value = v;
    return true;
}

void setValueText(ListModel *model, int row, double value)
{
    char text[64];
    // Column 1 holds the value as text with six decimals, e.g. 500 becomes "500.000000"; every
    // reader parses it back with parseNumber.
    snprintf(text, sizeof text, "%.6f", value);
    mdlListModel_setCellText(model, row, 1, text);
}

// b / a of a name "a:b" whose two parts are numbers above 0.
bool ratioOfName(const char *name, double &value)
{
    const char *colon = name ? strchr(name, ':') : nullptr;
    if (colon == nullptr)
        return false;
    char left[64];
    // The left part must fit in 63 characters plus its terminator; a longer left part gives false.
    if (size_t(colon - name) >= sizeof left)
        return false;
    memcpy(left, name, size_t(colon - name));
    left[colon - name] = '\0';
    double a = 0, b = 0;
    // Both parts must parse in full, so "1:500" gives a = 1, b = 500 and value 500, while "2:1"
    // gives 0.5 and "1:500 x" fails.
    if (!parseNumber(left, a) || !parseNumber(colon + 1, b) || !(a > 0) || !(b > 0))
        return false;
    value = b / a;
    // b / a can overflow for a very small a, hence the final finiteness test.
    return std::isfinite(value);
}

// The active row's value when it is a number above 0, else 1.0.
void recomputeActiveScale(zvlibPlotScale *ps)
{
    // Reset first so every early return leaves 1.0, including a missing list or an activeRow out
    // of range.
    ps->activeScale = 1.0;
    if (ps->scaleList == nullptr || ps->activeRow < 0 || ps->activeRow >= mdlListModel_getRowCount(ps->scaleList))
        return;
    double v = 0;
    // A row whose value is unparsable, zero or negative also leaves 1.0.
    if (parseNumber(mdlListModel_getCellText(ps->scaleList, ps->activeRow, 1), v) && v > 0)
        ps->activeScale = v;
}

void useList(zvlibPlotScale *ps, ListModel *model, int activeRow)
{
    // The old model is destroyed only after the open dialog's list box has been pointed at the new
    // one, so the box never holds a destroyed model. useList takes ownership of model and leaves
    // activeScale to the caller.
    ListModel *old = ps->scaleList;
    ps->scaleList = model;
    ps->activeRow = activeRow;
    // The open scale dialog must not keep showing the list about to go.
    if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZVLIB_PLOTSCALE_DIALOG, nullptr)) {
        if (DialogItem *item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, ZVLIB_PLOTSCALE_LISTBOX, 0)) {
            mdlDialog_listBoxSetListModelP(item, model);
            mdlDialog_itemDraw(db, mdlDialog_itemGetIndex(item));
        }
    }
    if (old != nullptr)
        mdlListModel_destroy(old);
}

void useDefaultList(zvlibPlotScale *ps)
{
    // Two columns: 0 is the scale name, 1 its value text.
    ListModel *model = mdlListModel_create(2);
    for (const char *s : DEFAULT_SCALES)
        plotScale_addScaleRow(model, s);
    useList(ps, model, 0);
    // Row 0 is "1:1", whose value is 1, so activeScale agrees with activeRow 0.
    ps->activeScale = 1.0;
}

// The items that show the scale: the scale dialog's and the scale option
// button of the library dialogs.
void synchScaleItems()
{
    if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZVLIB_PLOTSCALE_DIALOG, nullptr))
        mdlDialog_itemsSynch(db);
    // Only the scale option button is synched in each library dialog that is open; the whole scale
    // dialog is synched above.
    for (int id : SCALE_OPTION_DIALOGS)
        if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, id, nullptr))
            if (DialogItem *item = mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, ZVLIB_PLOTSCALE_OPTION, 0))
                mdlDialog_itemSynch(db, mdlDialog_itemGetIndex(item));
}

// The option button's entries: the scale names, value = row index.
void fillOptionButton(MSDialog *db, DialogItem *item)
{
    zvlibPlotScale *ps = zvlibMain_plotScale();
    if (item == nullptr || ps == nullptr || ps->scaleList == nullptr)
        return;
    // Entries are deleted before reinserting, so a repeated fill never duplicates them. Each
    // entry's value is its row index r.
    mdlDialog_optionButtonDeleteAll(item);
    for (int r = 0; r < mdlListModel_getRowCount(ps->scaleList); r++)
        mdlDialog_optionButtonInsertItem(item, mdlListModel_getCellText(ps->scaleList, r, 0), 0, r, 0, -1);
    mdlDialog_itemSynch(db, mdlDialog_itemGetIndex(item));
    mdlDialog_itemDraw(db, mdlDialog_itemGetIndex(item));
}

int selectedRow(MSDialog *db)
{
    DialogItem *box = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, ZVLIB_PLOTSCALE_LISTBOX, 0);
    int first = -1, last = -1;
    // Returns the first row of the selected range; -1 when the list box is missing or the query
    // fails, which plotScale_addOrRemove rejects.
    if (box == nullptr || mdlDialog_listBoxGetSelectRange(&first, &last, box) != 0)
        return -1;
    return first;
}

void redrawList(MSDialog *db)
{
    if (DialogItem *box = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, ZVLIB_PLOTSCALE_LISTBOX, 0))
        mdlDialog_listBoxDrawContents(box, -1, -1);
}

void dialogHook(DialogMessage *dmP)
{
    // Only the create message is claimed; every other message is left to the host.
    dmP->msgUnderstood = 1;
    switch (dmP->messageType) {
    case DIALOG_MESSAGE_CREATE: break;
    default: dmP->msgUnderstood = 0;
    }
}

void listHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 1;
    zvlibPlotScale *ps = zvlibMain_plotScale();
    switch (dimP->messageType) {
    case DITEM_MESSAGE_CREATE:
        // The box shows the list in use at creation; a later replacement reaches it through
        // useList.
        if (ps != nullptr)
            mdlDialog_listBoxSetListModelP(dimP->dialogItemP, ps->scaleList);
        break;
    default: dimP->msgUnderstood = 0;
    }
}

void activeHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 1;
    zvlibPlotScale *ps = zvlibMain_plotScale();
    switch (dimP->messageType) {
    case DITEM_MESSAGE_CREATE:
    case DITEM_MESSAGE_INIT: fillOptionButton(dimP->db, dimP->dialogItemP); break;
    // A state change recomputes the scale from activeRow and notifies with notifyAll 1. Unlike the
    // other callers, it notifies even when the value did not change.
    case DITEM_MESSAGE_STATECHANGED: {
        if (ps == nullptr)
            break;
        double old = ps->activeScale;
        recomputeActiveScale(ps);
        zvlibMain_callScaleFunctions(old, ps->activeScale, 1);
        break;
    }
    default: dimP->msgUnderstood = 0;
    }
}

void addRemoveHook(DialogItemMessage *dimP)
{
    // Only button messages are claimed, and only the button's release acts.
    dimP->msgUnderstood = dimP->messageType == DITEM_MESSAGE_BUTTON;
    if (!dimP->msgUnderstood || dimP->u.button.buttonTrans != BUTTONTRANS_UP)
        return;
    long action = 0;
    // The button's user value picks the action: 0 copies the selected row, 1 removes it. The list
    // is redrawn only when that succeeds.
    mdlDialog_itemGetUserValue(&action, dimP->db, dimP->itemIndex);
    if (plotScale_addOrRemove(int(action), selectedRow(dimP->db)) == 0)
        redrawList(dimP->db);
}

void filesHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = dimP->messageType == DITEM_MESSAGE_BUTTON;
    if (!dimP->msgUnderstood || dimP->u.button.buttonTrans != BUTTONTRANS_UP)
        return;
    long action = 0;
    mdlDialog_itemGetUserValue(&action, dimP->db, dimP->itemIndex);
    char path[MDLHOST_MAXFILELENGTH] = "";
    // Action 2 creates a new, empty resource file. The error box appears only when the user
    // confirmed a path and the creation then failed.
    if (action == 2) {
        if (zvlibUpf_defFileCreate(path, nullptr, "*.rsc", nullptr, zvlibUtil_getLanguageText(TEXT_NEW_TITLE),
                                   FILE_DIALOG_ID) == ACTIONBUTTON_OK &&
            mdlResource_createFile(path, ZVLIB_PLOTSCALE_DESCRIPTION, 1) != MDLHOST_RSC_OK)
            zvlibError_rscMsgBoxPrintf(ZVLIB_RSC_BOX_STYLE, ZVLIB_RSC_MSGLIST, ZVLIB_RSC_MSG_OPEN, path);
        return;
    }
    // Actions 0 (read) and 1 (save) continue; any other value is ignored.
    if (action != 0 && action != 1)
        return;
    if (zvlibUpf_defFileOpen(path, nullptr, "*.rsc", nullptr,
                             zvlibUtil_getLanguageText(action == 0 ? TEXT_READ_TITLE : TEXT_SAVE_TITLE),
                             FILE_DIALOG_ID) != ACTIONBUTTON_OK)
        return;
    ZvHandle zh{};
    // The file is opened read-only for reading and read-write for saving.
    if (zvlibResource_openFile(&zh, path, action == 0 ? ZVLIB_RSC_READONLY : ZVLIB_RSC_READWRITE) != 0)
        return;
    if (action == 0)
        zvlibPlotScale_readSettings(zh.handle);
    else
        zvlibPlotScale_saveSettings(zh.handle);
    // The file is closed before the dialog is refreshed. The option button is refilled because a
    // read may have replaced the whole list.
    zvlibResource_closeFile(&zh);
    redrawList(dimP->db);
    if (DialogItem *item = mdlDialog_itemGetByTypeAndId(dimP->db, RTYPE_OptionButton, ZVLIB_PLOTSCALE_OPTION, 0))
        fillOptionButton(dimP->db, item);
}

} // namespace

int zvlibPlotScale_readSettings(RscFileHandle handle)
{
    zvlibPlotScale *ps = zvlibMain_plotScale();
    if (ps == nullptr)
        return ZVLIB_FAILURE;
    // The stored list holds pairs: an even member is a name, whose info field is nonzero for the
    // active row, and the next member is its value text, the layout zvlibPlotScale_saveSettings
    // writes.
    StringList *stored = mdlStringList_loadResource(handle, ZVLIB_PLOTSCALE_LIST);
    if (stored == nullptr)
        return ZVLIB_FAILURE;
    long members = mdlStringList_size(stored);
    bool flagged = mdlStringList_infoFieldCount(stored) > 0;
    ListModel *model = mdlListModel_create(2);
    int active = -1;
    // Steps over pairs. With five members "1:1", "1.000000", "1:2", "2.000000", "1:5", i takes 0,
    // 2 and 4, and the third row keeps the 5 that its name gives.
    for (long i = 0; i < members; i += 2) {
        const char *name = nullptr;
        long *info = nullptr;
        // A member that cannot be fetched stops the loop and keeps the rows read so far.
        if (mdlStringList_getMember(&name, &info, stored, i) != 0 || name == nullptr)
            break;
        int row = plotScale_addScaleRow(model, name);
        if (row < 0)
            break;
        // Only the first flagged row becomes active; later flags are ignored. Without any flag,
        // row 0 is used below.
        if (flagged && info != nullptr && info[0] != 0 && active < 0)
            active = row;
        const char *value = nullptr;
        // A last name without its value keeps the value its name gives.
        if (i + 1 < members && mdlStringList_getMember(&value, nullptr, stored, i + 1) == 0 && value != nullptr)
            mdlListModel_setCellText(model, row, 1, value);
    }
    mdlStringList_destroy(stored);
    // The scale editor never leaves the list empty: a stored empty list is
    // damaged, and the list in use is worth more than none.
    if (mdlListModel_getRowCount(model) == 0) {
        mdlListModel_destroy(model);
        return ZVLIB_FAILURE;
    }
    double oldScale = ps->activeScale;
    useList(ps, model, active < 0 ? 0 : active);
    recomputeActiveScale(ps);
    // Scale functions run only for a change larger than tcbP->epsilon, with notifyAll 0.
    if (std::fabs(ps->activeScale - oldScale) > tcbP->epsilon)
        zvlibMain_callScaleFunctions(oldScale, ps->activeScale, 0);
    return 0;
}

int zvlibPlotScale_loadStartupList(void)
{
    zvlibPlotScale *ps = zvlibMain_plotScale();
    if (ps == nullptr)
        return ZVLIB_FAILURE;
    char name[ZVLIB_CFGVALUE_LEN];
    char found[MDLHOST_MAXFILELENGTH];
    // Any failure on the way falls back to the built-in list silently.
    if (mdlSystem_getCfgVar(name, "ZV_PLOTSCALES", sizeof name) == 0 && name[0] != '\0' &&
        mdlFile_find(found, name, "ZV_DATA", nullptr) == 0) {
        RscFileHandle handle = nullptr;
        if (mdlResource_openFile(&handle, found, MDLHOST_RSC_READ) == MDLHOST_RSC_OK) {
            int rc = zvlibPlotScale_readSettings(handle);
            // The file is closed whether or not the read worked.
            mdlResource_closeFile(handle);
            if (rc == 0)
                return 0;
        }
    }
    // Returns 1 to tell the built-in list from a list read from a file, which returns 0.
    useDefaultList(ps);
    return 1;
}

int plotScale_addScaleRow(ListModel *model, const char *name)
{
    if (model == nullptr || name == nullptr)
        return -1;
    // -1 appends the row; the new row index is returned, or the negative insert result.
    int row = mdlListModel_insertRow(model, -1);
    if (row < 0)
        return row;
    mdlListModel_setCellText(model, row, 0, name);
    double value = 0;
    // The fallback skips exactly two characters. "1:500 (kart)" fails the ratio because of its
    // tail, and strtod of "500 (kart)" gives 500. "10:500 x" leaves ":500 x", which has no number,
    // so the value is 0. Names shorter than two characters also get 0.
    if (!ratioOfName(name, value) && name[0] != '\0' && name[1] != '\0') {
        // strtod's prefix, as a name such as "1:500 (kart)" still has a value.
        char *end = nullptr;
        value = strtod(name + 2, &end);
        // A stored value of 0 makes recomputeActiveScale fall back to 1.0 if that row is active.
        if (end == name + 2 || !std::isfinite(value))
            value = 0;
    }
    setValueText(model, row, value);
    return row;
}

double *zvlibPlotScale_getActiveScaleP(void)
{
    zvlibPlotScale *ps = zvlibMain_plotScale();
    // Null when there is no plot-scale state; otherwise callers read the live value through it.
    return ps ? &ps->activeScale : nullptr;
}

int zvlibPlotScale_setActiveScale(double scale, int notifyAll)
{
    zvlibPlotScale *ps = zvlibMain_plotScale();
    if (ps == nullptr || ps->scaleList == nullptr)
        return ZVLIB_FAILURE;
    const double epsilon = tcbP->epsilon;
    // A scale already within epsilon of the active one succeeds without touching activeRow or
    // notifying.
    if (std::fabs(scale - ps->activeScale) <= epsilon)
        return 0;
    // The first row whose value lies within epsilon wins, so of two equal rows the upper one
    // becomes active.
    for (int r = 0; r < mdlListModel_getRowCount(ps->scaleList); r++) {
        double v = 0;
        if (!parseNumber(mdlListModel_getCellText(ps->scaleList, r, 1), v) || std::fabs(v - scale) > epsilon)
            continue;
        double old = ps->activeScale;
        ps->activeRow = r;
        // The row's own value is stored, not the requested scale, so activeScale always matches a
        // row.
        ps->activeScale = v;
        synchScaleItems();
        zvlibMain_callScaleFunctions(old, v, notifyAll);
        return 0;
    }
    // No matching row leaves activeRow and activeScale unchanged.
    return ZVLIB_FAILURE;
}

int zvlibPlotScale_saveSettings(RscFileHandle handle)
{
    zvlibPlotScale *ps = zvlibMain_plotScale();
    if (ps == nullptr || ps->scaleList == nullptr)
        return ZVLIB_FAILURE;
    const int rows = mdlListModel_getRowCount(ps->scaleList);
    // Two members per row, each with one info field.
    StringList *list = mdlStringList_create(2L * rows, 1);
    if (list == nullptr)
        return ZVLIB_FAILURE;
    for (int r = 0; r < rows; r++) {
        // The name member's info is 1 only for the active row; value members carry 0.
        long active = r == ps->activeRow ? 1 : 0, none = 0;
        mdlStringList_setMember(list, 2L * r, mdlListModel_getCellText(ps->scaleList, r, 0), &active);
        mdlStringList_setMember(list, 2L * r + 1, mdlListModel_getCellText(ps->scaleList, r, 1), &none);
    }
    ZvHandle zh{};
    // The caller's handle is only wrapped here; opening and closing it stay with the caller.
    zh.handle = handle;
    int rc = zvlibResource_addStringList(&zh, ZVLIB_PLOTSCALE_LIST, list);
    mdlStringList_destroy(list);
    return rc;
}

int plotScale_editCell(int row, int column, const char *text)
{
    zvlibPlotScale *ps = zvlibMain_plotScale();
    if (ps == nullptr || ps->scaleList == nullptr || row < 0 || row >= mdlListModel_getRowCount(ps->scaleList) ||
        (column != 0 && column != 1))
        return ZVLIB_FAILURE;
    if (column == 1) {
        double v = 0;
        // An unparsable, zero or negative value is stored as 1.0, so no row keeps a value that
        // recomputeActiveScale would reject.
        if (!parseNumber(text, v) || !(v > 0))
            v = 1.0;
        setValueText(ps->scaleList, row, v);
        return 0;
    }
    // A null text becomes an empty name. The value is replaced only when the new name is an "a:b"
    // ratio; otherwise the row keeps its old value, unlike plotScale_addScaleRow.
    mdlListModel_setCellText(ps->scaleList, row, 0, text ? text : "");
    double v = 0;
    if (ratioOfName(text, v))
        setValueText(ps->scaleList, row, v);
    return 0;
}

int plotScale_addOrRemove(int action, int selected)
{
    zvlibPlotScale *ps = zvlibMain_plotScale();
    if (ps == nullptr || ps->scaleList == nullptr)
        return ZVLIB_FAILURE;
    const int rows = mdlListModel_getRowCount(ps->scaleList);
    if (selected < 0 || selected >= rows)
        return ZVLIB_FAILURE;
    if (action == 0) {
        // The copy keeps the selected row's value, whatever its name gives.
        std::string name = mdlListModel_getCellText(ps->scaleList, selected, 0);
        std::string value = mdlListModel_getCellText(ps->scaleList, selected, 1);
        // The copy goes directly below the selected row.
        int row = mdlListModel_insertRow(ps->scaleList, selected + 1);
        if (row < 0)
            return ZVLIB_FAILURE;
        mdlListModel_setCellText(ps->scaleList, row, 0, name.c_str());
        mdlListModel_setCellText(ps->scaleList, row, 1, value.c_str());
        // Rows below the insert shift down by one, so activeRow is moved to keep pointing at the
        // same scale.
        if (ps->activeRow > selected)
            ps->activeRow++;
        return 0;
    }
    // Unknown actions fail, and so does removing the last remaining row, which keeps the list from
    // ever being empty.
    if (action != 1 || rows <= 1)
        return ZVLIB_FAILURE;
    mdlListModel_removeRow(ps->scaleList, selected);
    // The first row removed while active leaves the new first row active.
    if (ps->activeRow >= selected && ps->activeRow > 0)
        ps->activeRow--;
    return 0;
}

void zvlibPlotScale_dialogOpen(void)
{
    zvlibPlotScale *ps = zvlibMain_plotScale();
    if (ps == nullptr)
        return;
    zvlibMain_updateBeforeDialogOpen(ZVLIB_PLOTSCALE_DIALOG);
    const int rowBefore = ps->activeRow;
    int action = 0;
    // The call is modal, so everything after it sees the list as the user left it.
    mdlDialog_openModal(&action, nullptr, ZVLIB_PLOTSCALE_DIALOG);
    // A lower activeRow means a removal at or above the active row changed which scale is active.
    // Functions are notified only for a change above epsilon.
    if (ps->activeRow < rowBefore) {
        double old = ps->activeScale;
        recomputeActiveScale(ps);
        if (std::fabs(ps->activeScale - old) > tcbP->epsilon)
            zvlibMain_callScaleFunctions(old, ps->activeScale, 1);
    }
    // Names may have changed in the dialog, so every open library dialog's option button is
    // refilled.
    for (int id : SCALE_OPTION_DIALOGS)
        if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, id, nullptr))
            if (DialogItem *item = mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, ZVLIB_PLOTSCALE_OPTION, 0))
                fillOptionButton(db, item);
}

void plotScale_publishHooks(void)
{
    static const DialogHookInfo hooks[] = {
        {HOOK_DIALOG, reinterpret_cast<MdlFunctionP>(dialogHook)},
        {HOOK_LIST, reinterpret_cast<MdlFunctionP>(listHook)},
        {HOOK_ACTIVE, reinterpret_cast<MdlFunctionP>(activeHook)},
        {HOOK_ADDREMOVE, reinterpret_cast<MdlFunctionP>(addRemoveHook)},
        {HOOK_FILES, reinterpret_cast<MdlFunctionP>(filesHook)},
    };
    // The count comes from the array itself, so adding an entry to hooks needs no other change.
    mdlDialog_hookPublish(int(sizeof hooks / sizeof hooks[0]), hooks);
}
