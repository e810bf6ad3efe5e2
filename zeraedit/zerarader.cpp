// The attribute rows of the collect dialog (101) and the edit dialog (102):
// rows built from the definitions and drawn as a toggle with a text field
// or a combo box of the value list; the row hooks and the dialog that adds
// a value to a lookup table; the edit dialog's element mode (a picked
// element's rows become the definitions, "save" writes them back) and its
// catalogue mode (the definitions of a catalogue file).
//
//   helpers        names, rows, dialogs, hooks of other files
//   rows           fill, draw, the active feature
//   row hooks      toggle, combo box, text field, new value, enable next
//   dialog hooks   the dialogs, edit mode, follow feature
//   element mode   locate, the row callback, template states, save
//   catalogue mode
//   commands       edit dialog on and off, edit
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/mdlstate.h"
#include "base/mdlbase.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "gis/mdlgis.h"
#include "rsc/mdlrsc.h"
#include "sys/mdlsys.h"
#include "zera.h"
#include "zvlibdialog.h"
#include "zvliberror.h"
#include "zvlibmem.h"
#include "zvlibtext.h"

namespace {

// Items of dialog 102 besides the rows.
constexpr int kOptionEditMode = 101;
constexpr int kOptionNullForDisabled = 102;
constexpr int kToggleShowDetails = 101;
constexpr int kToggleFollowFeature = 103;
constexpr int kLabelCatalogue = 101;
constexpr int kPushRowsBelow = 103;
constexpr int kPushChoose = 104;
constexpr int kPushSave = 105;
// Item flag: the item is being rebuilt.
constexpr unsigned kItemBusy = 4;
// Text attribute of a locked row.
constexpr unsigned kTextLocked = 4;
constexpr uint32_t kCreateEdit = 0x8200;
constexpr int kNewValueInfo = 1;
constexpr int kPromptPick = 2;
constexpr int kMessageInfoStyle = 20;
constexpr int kMaxRowItem = 3 * ZERA_MAKS_RADER;

// The edited element of element mode, from its accept to its save or reset.
struct EditedElement {
    uint32_t filePos = 0;
    DgnModelRefP model = MDLHOST_NO_MODEL;
    long featureMslink = 0;
    long rowMslink = 0;
    char table[33] = "";
};
EditedElement edited;

// The row callback's memory of one element's read: the first attribute row
// (not HODE or GENATTR) and how many definitions stood when it was told.
char firstRowTable[33] = "";
int firstRowDefEnd = -1;

// The combo box value when it got the focus: a cancelled new value goes
// back to it.
char focusValue[256] = "";

// --- helpers -------------------------------------------------------------------------

bool sameName(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (zvlib::lowerAscii(*a) != zvlib::lowerAscii(*b))
            return false;
    return *a == *b;
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = zvlib::upperAscii(c);
    return s;
}

std::string lower(std::string s)
{
    for (char &c : s)
        c = zvlib::lowerAscii(c);
    return s;
}

bool isHeadOrGeneral(const char *table) { return sameName(table, "HODE") || sameName(table, "GENATTR"); }

// The definition of the row, or null when the row or its definition is
// gone (rows never reach definitions that were freed).
attrDef *rowDefinition(int row)
{
    if (!lbgd || row < 0 || row >= lbgd->rowCount || row >= ZERA_MAKS_RADER || !lbgd->defs)
        return nullptr;
    int index = lbgd->rows[row].defIndex;
    if (index < 0 || index >= lbgd->defCount)
        return nullptr;
    return &lbgd->defs[index];
}

MSDialog *editDialog()
{
    return mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_EDITERING, mdlSystem_getCurrMdlDesc());
}

MSDialog *collectDialog()
{
    return mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_INNSAMLING, mdlSystem_getCurrMdlDesc());
}

int itemIndex(MSDialog *db, int type, int id)
{
    DialogItem *item = db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
    return item ? mdlDialog_itemGetIndex(item) : -1;
}

void setItemBusy(MSDialog *db, int index, bool busy)
{
    unsigned attributes = 0;
    if (index < 0 || mdlDialog_itemGetAttributes(&attributes, db, index) != 0)
        return;
    mdlDialog_itemSetAttributes(db, index, busy ? attributes | kItemBusy : attributes & ~kItemBusy);
}

void synchItem(MSDialog *db, int type, int id)
{
    if (int index = itemIndex(db, type, id); index >= 0)
        mdlDialog_itemSynch(db, index);
}

void showItem(MSDialog *db, int type, int id, bool show)
{
    if (int index = itemIndex(db, type, id); index >= 0)
        show ? mdlDialog_itemShow(db, index) : mdlDialog_itemHide(db, index);
}

void markMenu(int item, int on)
{
    zera_markMenuItem(item, on);
}

// Map-system function 4: the rows follow the active feature.
void activeFeatureChanged(int featureIndex) { zera_activeFeatureHook(featureIndex); }

void followActiveFeature(bool on)
{
    mdlMapSystem_setFunction(GEO_SYSTEM_ACTIVE_FEATURE,
                             on ? reinterpret_cast<GeoSystemFunction>(activeFeatureChanged) : nullptr);
}

// The first member's first column of a two-column list; "" when it has
// none (a lookup table that was not cached gives no list).
const char *firstMember(StringList *list)
{
    const char *text = nullptr;
    if (!list || mdlStringList_size(list) < 1 || mdlStringList_getMember(&text, nullptr, list, 0) != 0 || !text)
        return "";
    return text;
}

// The row of value in column 0 of a two-column list, -1 when none.
long listRow(StringList *list, const char *value)
{
    return list ? mdlStringList_search(list, value, 2, 0, 0) : -1;
}

// --- rows ------------------------------------------------------------------------------

// Whether the rows follow the active feature, and its table then; false
// with no table when no feature is active.
bool featureFilter(bool &active)
{
    active = true;
    if (lbgd->editOn && !(lbgd->editMode == 1 && lbgd->followFeature))
        return false;
    GeoProject *project = geoProject_getActive();
    int index = geoProject_getActiveFeatureIndex(project);
    GeoFeature *feature = index >= 0 ? geoProject_getFeature(project, index) : nullptr;
    char table[DB_MAKS_TABELLNAVN + 1] = "";
    if (!feature || TabellnavnForEntitet(table, geoFeature_getDBEntityNumber(feature)) != 0) {
        active = false;
        return true;
    }
    zvlib::copyText(lbgd->featureTable, table);
    return true;
}

void fillRow(attrRow &row, const attrDef &def, int defIndex)
{
    row.enabled = def.enabled;
    row.hasList = def.hasList;
    row.locked = def.locked;
    row.defIndex = defIndex;
    row.valueList = def.valueList;
    zvlib::copyText(row.label, def.label);
    // A coordinate template is filled when the row is stored.
    zvlib::copyText(row.value, def.value[0] == '%' ? "" : def.value);
    if (row.hasList && !row.value[0])
        zvlib::copyText(row.value, firstMember(row.valueList));
}

// Resizes the dialog to end a quarter of a text field below its lowest
// visible item (the edit dialog at least 6 below push button 103).
void fitDialog(MSDialog *db)
{
    int bottom = 0, fieldHeight = 16;
    BSIRect rect{};
    if (mdlDialog_itemGetExtent(&rect, db, 1) == 0)
        fieldHeight = rect.corner.y - rect.origin.y;
    for (int i = 0; i < mdlDialog_itemCount(db); ++i)
        if (mdlDialog_itemIsVisible(db, i) == 1 && mdlDialog_itemGetExtent(&rect, db, i) == 0)
            bottom = std::max(bottom, rect.corner.y);
    int height = bottom + fieldHeight / 4;
    if (mdlDialog_getId(db) == ZERA_DIALOG_EDITERING) {
        int push = itemIndex(db, RTYPE_PushButton, kPushRowsBelow);
        if (push >= 0 && mdlDialog_itemGetExtent(&rect, db, push) == 0)
            height = std::max(height, rect.corner.y + 6);
    }
    BSIRect content{};
    mdlWindow_contentRectGet(&content, db);
    mdlWindow_extentSet(db, content.corner.x - content.origin.x, height);
}

} // namespace

void attrRows_fill(MSDialog *dialog)
{
    if (!lbgd)
        return;
    MSDialog *db = dialog ? dialog : zera_rowDialog();
    if (!db)
        return;
    int option = -1;
    if (mdlDialog_getId(db) == ZERA_DIALOG_EDITERING && !collectDialog()) {
        option = itemIndex(db, RTYPE_OptionButton, kOptionEditMode);
        setItemBusy(db, option, true);
    }

    for (attrRow &row : lbgd->rows)
        row = attrRow{};
    lbgd->rowCount = 0;
    lbgd->featureTable[0] = '\0';

    bool active = true;
    bool filter = featureFilter(active);
    bool elementMode = lbgd->editOn && lbgd->editMode == 0;
    bool full = false;
    for (int i = 0; active && lbgd->defs && i < lbgd->defCount; ++i) {
        const attrDef &def = lbgd->defs[i];
        if (filter && !isHeadOrGeneral(def.table) && !sameName(def.table, lbgd->featureTable))
            continue;
        if (elementMode && !lbgd->showDetails && sameName(def.table, "HODE"))
            continue;
        if (lbgd->rowCount >= ZERA_MAKS_RADER) {
            full = true;
            break;
        }
        fillRow(lbgd->rows[lbgd->rowCount], def, i);
        ++lbgd->rowCount;
    }
    if (full)
        zvlibError_rscMsgBoxPrintf(kMessageInfoStyle, ZERA_LISTE_TEKSTER, 9);
    if (option >= 0 && lbgd->rowCount > 0)
        setItemBusy(db, option, false);
}

void attrRows_draw(MSDialog *dialog, int setLists)
{
    if (!lbgd)
        return;
    MSDialog *db = dialog ? dialog : zera_rowDialog();
    if (!db)
        return;
    for (int r = 0; r < ZERA_MAKS_RADER; ++r) {
        int toggle = 3 * r, text = toggle + 1, combo = toggle + 2;
        if (r >= lbgd->rowCount) {
            mdlDialog_itemHide(db, toggle);
            mdlDialog_itemHide(db, text);
            mdlDialog_itemHide(db, combo);
            continue;
        }
        const attrRow &row = lbgd->rows[r];
        mdlDialog_itemSetLabel(db, toggle, row.label);
        mdlDialog_itemShow(db, toggle);
        mdlDialog_itemSynch(db, toggle);
        int shown = text;
        if (!row.hasList || row.locked) {
            mdlDialog_itemHide(db, combo);
            mdlDialog_textSetInfo(mdlDialog_itemGetByIndex(db, text), row.locked ? kTextLocked : 0);
            mdlDialog_itemShow(db, text);
        } else {
            mdlDialog_itemHide(db, text);
            if (setLists)
                mdlDialog_comboBoxSetStrListP(mdlDialog_itemGetByIndex(db, combo), row.valueList, 2);
            mdlDialog_itemShow(db, combo);
            shown = combo;
        }
        mdlDialog_itemSynch(db, shown);
        mdlDialog_itemSetEnabledState(db, shown, row.enabled ? 1 : 0, 1);
    }
    fitDialog(db);
}

int zera_activeFeatureHook(int featureIndex)
{
    (void)featureIndex;
    attrRows_fill(nullptr);
    attrRows_draw(nullptr, 1);
    return 0;
}

// --- row hooks ---------------------------------------------------------------------------

void attrRow_enableHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 1;
    int row = dimP->itemIndex / 3;
    MSDialog *db = dimP->db;
    switch (dimP->messageType) {
    case DITEM_MESSAGE_CREATE:
        setItemBusy(db, dimP->itemIndex, false);
        return;
    case DITEM_MESSAGE_BUTTON:
    case DITEM_MESSAGE_USER: {
        attrDef *def = rowDefinition(row);
        if (!def)
            return;
        if (dimP->messageType == DITEM_MESSAGE_BUTTON && dimP->u.button.buttonTrans != BUTTONTRANS_UP)
            return;
        int valueItem = dimP->itemIndex + 1;
        if (mdlDialog_itemIsVisible(db, valueItem) != 1)
            valueItem = dimP->itemIndex + 2;
        int state = dimP->messageType == DITEM_MESSAGE_USER ? (dimP->u.user.value ? 1 : 0)
                                                              : !mdlDialog_itemGetEnabledState(db, valueItem);
        mdlDialog_itemSetEnabledState(db, valueItem, state, 1);
        def->enabled = state;
        return;
    }
    default:
        dimP->msgUnderstood = 0;
    }
}


void attrRow_valueComboHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 1;
    int row = dimP->itemIndex / 3;
    switch (dimP->messageType) {
    case DITEM_MESSAGE_CREATE:
        if (lbgd && row < ZERA_MAKS_RADER)
            mdlDialog_comboBoxSetStrListP(dimP->dialogItemP, row < lbgd->rowCount ? lbgd->rows[row].valueList : nullptr,
                                          2);
        return;
    case DITEM_MESSAGE_FOCUSIN:
        if (rowDefinition(row))
            zvlib::copyText(focusValue, lbgd->rows[row].value);
        return;
    case DITEM_MESSAGE_STATECHANGED: {
        attrDef *def = rowDefinition(row);
        if (!def || !dimP->u.stateChanged.reallyChanged)
            return;
        attrRow &r = lbgd->rows[row];
        long member = listRow(r.valueList, r.value);
        const long *info = nullptr;
        long *infoOut = nullptr;
        if (member >= 0 && mdlStringList_getMember(nullptr, &infoOut, r.valueList, 2 * member) == 0)
            info = infoOut;
        if (info && info[kNewValueInfo] == 1)
            attrRow_newValueDialog(dimP->db, dimP->itemIndex, row);
        // The dialog may have rebuilt the definitions' lists, never the
        // definitions themselves.
        if (attrDef *now = rowDefinition(row))
            zvlib::copyText(now->value, lbgd->rows[row].value);
        return;
    }
    default:
        dimP->msgUnderstood = 0;
    }
}

void attrRow_valueTextHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 1;
    int row = dimP->itemIndex / 3;
    if (dimP->messageType != DITEM_MESSAGE_STATECHANGED) {
        dimP->msgUnderstood = 0;
        return;
    }
    attrDef *def = rowDefinition(row);
    if (def && dimP->u.stateChanged.reallyChanged)
        zvlib::copyText(def->value, lbgd->rows[row].value);
}

// Dialog 104: a value for the row's list.  Cancelled, the row takes back
// the value it had at focus-in; a value not yet in the list is inserted
// into the lookup table and the list built again.
int attrRow_newValueDialog(MSDialog *db, int itemIndex, int row)
{
    attrDef *def = rowDefinition(row);
    if (!def)
        return ZERA_FEIL;
    attrRow &r = lbgd->rows[row];
    int action = ACTIONBUTTON_CANCEL;
    if (mdlDialog_openModal(&action, nullptr, ZERA_DIALOG_NYVERDI) != 0 || action != ACTIONBUTTON_OK) {
        zvlib::copyText(r.value, focusValue);
        mdlDialog_itemSynch(db, itemIndex);
        return 0;
    }
    zvlib::copyText(r.value, lbgd->newValue);
    if (listRow(def->valueList, lbgd->newValue) < 0 && *def->lookupTable) {
        DbKolonne *columns = nullptr;
        int count = 0;
        if (HentKolonneListe(&columns, &count, def->lookupTable) == 0) {
            if (count > 1 && lbgd->newValue[0])
                SettKolonneVerdi(&columns[1], lbgd->newValue);
            if (count > 2 && lbgd->newValueText[0])
                SettKolonneVerdi(&columns[2], lbgd->newValueText);
            if (SettInnRad(def->lookupTable, columns, count, 1) == 0) {
                // The row shows the list's text of the new row: the value
                // when the list shows column 1, else what went into the
                // column it shows, so that storing finds its key.
                for (int c = 1; c < count && c <= 2; ++c)
                    if (sameName(columns[c].navn, def->lookupText) && columns[c].harVerdi &&
                        columns[c].type == DB_TEKST && columns[c].verdi.tekst)
                        zvlib::copyText(r.value, columns[c].verdi.tekst);
                    else if (sameName(columns[c].navn, def->lookupText) && columns[c].harVerdi) {
                        char text[DB_VERDI_TEKST];
                        VerdiTilTekst(text, &columns[c].verdi, columns[c].type);
                        zvlib::copyText(r.value, text);
                    }
            }
            FrigiRad(columns, count);
        }
        StringList *old = def->valueList;
        def->valueList = nullptr;
        attrDef_buildValueList(&def->valueList, def->lookupTable, def->lookupKey, def->lookupText,
                               def->head.aapenListe);
        // Every row of this definition shows the new list before the old
        // one goes.
        for (int i = 0; i < lbgd->rowCount; ++i)
            if (lbgd->rows[i].defIndex == r.defIndex) {
                lbgd->rows[i].valueList = def->valueList;
                if (DialogItem *combo = mdlDialog_itemGetByIndex(db, 3 * i + 2))
                    mdlDialog_comboBoxSetStrListP(combo, def->valueList, 2);
            }
        if (old)
            mdlStringList_destroy(old);
    }
    mdlDialog_itemSynch(db, itemIndex);
    return 0;
}

// The item after the toggle is usable only while the toggle is on.  Its
// state is set from the toggle's value, never flipped, so that it cannot
// get out of step (the toggle on at open, a second init, the option
// switched off by keyin).
void toggle_enableNextHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 1;
    MSDialog *db = dimP->db;
    int self = dimP->itemIndex, next = self + 1;
    auto toggleOn = [&] {
        int format = FMT_NONE;
        ValueUnion value{};
        if (mdlDialog_itemGetValue(&format, &value, nullptr, 0, db, self) == 0 && format == FMT_LONG)
            return value.sLongFormat != 0;
        return lbgd && lbgd->applyByFence;
    };
    switch (dimP->messageType) {
    case DITEM_MESSAGE_BUTTON:
        // The click comes before the value changes: the next item takes
        // the state the toggle is about to have.
        if (dimP->u.button.buttonTrans == BUTTONTRANS_UP)
            mdlDialog_itemSetEnabledState(db, next, toggleOn() ? 0 : 1, 1);
        return;
    case DITEM_MESSAGE_STATECHANGED:
    case DITEM_MESSAGE_INIT:
    case DITEM_MESSAGE_SYNCHRONIZE:
        mdlDialog_itemSetEnabledState(db, next, toggleOn() ? 1 : 0, 1);
        return;
    default:
        dimP->msgUnderstood = 0;
    }
}

// --- dialog hooks ----------------------------------------------------------------------

namespace {

// The search operators, opened over the row item the user pointed at.
void zeraData_popupMenu(MSDialog *db, int itemIndex)
{
    constexpr int kPopupOperators = 101;
    DialogItem *menu = mdlDialog_itemGetByTypeAndId(db, RTYPE_PopupMenu, kPopupOperators, 0);
    if (menu)
        mdlDialog_popupMenuOpen(menu, itemIndex);
}

// The push buttons of the edit dialog run their commands.
void pushButtonCommand(MSDialog *db, int index)
{
    DialogItem *item = mdlDialog_itemGetByIndex(db, index);
    if (!item || mdlDialog_itemGetType(item) != RTYPE_PushButton || mdlDialog_getId(db) != ZERA_DIALOG_EDITERING)
        return;
    switch (mdlDialog_itemGetId(item)) {
    case kPushSave:
        zeraCmd_saveElementData(nullptr);
        break;
    case kPushChoose:
        zeraCmd_edit(nullptr);
        break;
    case kPushRowsBelow:
        zeraCmd_applyData(nullptr);
        break;
    default:
        break;
    }
}

} // namespace

void zeraData_dialogHook(DialogMessage *dmP)
{
    dmP->msgUnderstood = 1;
    switch (dmP->messageType) {
    case DIALOG_MESSAGE_CREATE:
        attrRows_fill(dmP->db);
        if (lbgd && lbgd->editOn)
            dmP->u.create.createAttributes |= kCreateEdit;
        return;
    case DIALOG_MESSAGE_INIT:
        attrRows_draw(dmP->db, 0);
        return;
    case DIALOG_MESSAGE_DESTROY:
        if (lbgd && lbgd->collectOn)
            mdlInput_sendKeyin("zera lagre zeradata", 0, 0, nullptr);
        if (lbgd && lbgd->editOn)
            mdlInput_sendKeyin("zera endre zeradata", 0, 0, nullptr);
        return;
    case DIALOG_MESSAGE_POPUP:
        if (dmP->u.popup.type == 2 && dmP->u.popup.event == 0x203 && dmP->u.popup.itemIndex >= 0 &&
            dmP->u.popup.itemIndex <= kMaxRowItem)
            zeraData_popupMenu(dmP->db, dmP->u.popup.itemIndex);
        return;
    case DIALOG_MESSAGE_BUTTON:
        if (dmP->u.button.buttonTrans == BUTTONTRANS_UP && dmP->u.button.itemIndex >= 0 &&
            mdlDialog_itemGetEnabledState(dmP->db, dmP->u.button.itemIndex) == 1)
            pushButtonCommand(dmP->db, dmP->u.button.itemIndex);
        return;
    default:
        dmP->msgUnderstood = 0;
    }
}

void editMode_optionHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 1;
    MSDialog *db = dimP->db;
    switch (dimP->messageType) {
    case DITEM_MESSAGE_STATECHANGED:
        if (!dimP->u.stateChanged.reallyChanged)
            return;
        setItemBusy(db, dimP->itemIndex, true);
        mdlDialog_itemSetFocus(db, dimP->itemIndex);
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        for (int i = dimP->itemIndex + 1; i < mdlDialog_itemCount(db); ++i)
            setItemBusy(db, i, false);
        break;
    case DITEM_MESSAGE_INIT:
        break;
    default:
        dimP->msgUnderstood = 0;
        return;
    }
    if (!lbgd)
        return;
    attrDef_freeDefinitions();
    bool catalogue = lbgd->editMode == 1;
    showItem(db, RTYPE_ToggleButton, kToggleShowDetails, !catalogue);
    showItem(db, RTYPE_PushButton, kPushSave, !catalogue);
    showItem(db, RTYPE_ToggleButton, kToggleFollowFeature, catalogue);
    showItem(db, RTYPE_Label, kLabelCatalogue, catalogue);
    if (catalogue) {
        followActiveFeature(lbgd->followFeature != 0);
        char path[256] = "";
        if (dimP->messageType != DITEM_MESSAGE_INIT &&
            mdlSystem_getenv("ZERA_EDITERING", path, sizeof path) == 0 && *path)
            attrDef_readFile("ZERA_EDITERING", nullptr);
    } else {
        zvlibDialog_itemEnableByTypeAndId(db, RTYPE_PushButton, kPushSave, 0);
        followActiveFeature(false);
    }
    zera_activeFeatureHook(0);
}

void followFeature_toggleHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 1;
    if (!lbgd)
        return;
    switch (dimP->messageType) {
    case DITEM_MESSAGE_BUTTON: {
        if (dimP->u.button.buttonTrans != BUTTONTRANS_UP)
            return;
        // The dialog manager flips the field after this message: the rows
        // are built for the state it is about to get.
        int now = lbgd->followFeature;
        followActiveFeature(!now);
        lbgd->followFeature = !now;
        zera_activeFeatureHook(0);
        lbgd->followFeature = now;
        dimP->msgUnderstood = 0;
        return;
    }
    case DITEM_MESSAGE_INIT:
        followActiveFeature(lbgd->followFeature != 0);
        zera_activeFeatureHook(0);
        return;
    case DITEM_MESSAGE_SYNCHRONIZE:
        if (lbgd->followFeature)
            followActiveFeature(true);
        return;
    default:
        dimP->msgUnderstood = 0;
    }
}

// --- element mode -------------------------------------------------------------------------

namespace {

// The lines put a value that holds a blank between double quotes: that
// pair goes.  A value of its own in quotes (no blank) stays as stored, so
// that saving it back unchanged writes the same text.
std::string unquoted(std::string value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"' &&
        value.find(' ', 1) < value.size() - 1)
        return value.substr(1, value.size() - 2);
    return value;
}

void editElement_enableSave(int on)
{
    if (MSDialog *db = editDialog())
        zvlibDialog_itemEnableByTypeAndId(db, RTYPE_PushButton, kPushSave, on);
}

int resetEditElement(void)
{
    editElement_reset();
    return 0;
}

int restartEditElement(void);

// The locate of element mode: each data point picks the next element.
void startEditElement()
{
    mdlState_startModifyCommand(restartEditElement, editElement_accept, nullptr, nullptr, nullptr, 0, kPromptPick,
                                0, 1);
    mdlState_setFunction(MDLSTATE_RESET, resetEditElement);
    mdlLocate_allowLocked();
    mdlLocate_init();
}

int restartEditElement(void)
{
    startEditElement();
    return 0;
}


// Whether el still links to the remembered row (table and mslink): saving
// must write the row it was read from, and no other.
bool linksRememberedRow(const MSElement *el)
{
    DatabaseLink *links = nullptr;
    int count = 0;
    bool found = false;
    if (mdlDB_extractLinkages(&links, &count, el) == 0)
        for (int i = 0; links && i < count && !found; ++i)
            found = sameName(links[i].tableName, edited.table) && links[i].mslink == edited.rowMslink;
    dlmSystem_mdlFree(links);
    return found;
}

// Whether the database itself, not the cache, has the row: another program
// may have deleted it since the tables were read.  True when it cannot be
// asked.
bool rowInDatabase(const char *table, long mslink)
{
    if (!mdlhost_dbIsIdentifier(table) || mslink <= 0)
        return true;
    std::string sql = "select mslink from " + SqlNavn(table) + " where mslink = " + std::to_string(mslink);
    if (mdlDB_openCursor(sql.c_str()) != 0)
        return true;
    MS_SQLDA row{};
    bool found = mdlDB_fetchRow(&row) == 0;
    mdlDB_closeCursor();
    return found;
}

// The tables read again, so that the cache holds what the database holds.
void readTablesAgain()
{
    if (zeraGGData && zeraGGData->antallBufredeTabeller > 0) {
        FrigiTabellBuffer();
        BufreAlleTabeller();
    }
}

// Rows of a feature whose linkage mode is 1 or less are the element's own.
int shareRowsOfFeature(long featureMslink)
{
    int index = -1;
    if (featureMslink > 0 && mdlMapFeature_indexFromMslink(featureMslink, &index) == 0 && index >= 0 &&
        geoFeature_getLinkageMode(geoProject_getFeature(geoProject_getActive(), index)) <= 1)
        return 0;
    return 1;
}

} // namespace

void zeraData_lineValue(char *out, size_t size, const char *value)
{
    if (out && size > 0)
        zvlib::copyText(out, size, unquoted(value ? value : ""));
}

int zeraData_rowCallback(StringList *pairs, const char *table)
{
    if (!lbgd || !pairs || !table)
        return 0;
    long members = mdlStringList_size(pairs);
    int count = static_cast<int>(members / 2);
    if (count > 0) {
        size_t oldSize = static_cast<size_t>(lbgd->defCount) * sizeof(attrDef);
        size_t newSize = oldSize + static_cast<size_t>(count) * sizeof(attrDef);
        void *grown = lbgd->defs ? zvlibMem_reallocRscErrorPrintf(lbgd->defs, oldSize, newSize, 20005, 14)
                                 : zvlibMem_mallocRscErrorPrintf(newSize, 20005, 14);
        if (!grown)
            return 0;
        lbgd->defs = static_cast<attrDef *>(grown);
        std::string tableName = upper(table);
        for (int p = 0; p < count; ++p) {
            const char *name = nullptr, *value = nullptr;
            long *info = nullptr;
            if (mdlStringList_getMember(&name, &info, pairs, 2L * p) != 0 ||
                mdlStringList_getMember(&value, nullptr, pairs, 2L * p + 1) != 0)
                continue;
            attrDef &def = lbgd->defs[lbgd->defCount];
            def = attrDef{};
            zvlib::copyText(def.head.zeraNavn, lower(std::string(name ? name : "").substr(0, ZERA_NAVN_MAKS)));
            zvlib::copyText(def.table, tableName);
            zeraData_lineValue(def.value, sizeof def.value, value);
            def.head.posisjon = info ? static_cast<int32_t>(info[0]) : 0;
            def.enabled = 1;
            def.templateIndex = -1;
            ++lbgd->defCount;
        }
    }
    // Saving writes the element's first attribute row: its table is the one
    // remembered, and what later rows bring is left out.
    if (firstRowDefEnd < 0 && !isHeadOrGeneral(table)) {
        zvlib::copyText(firstRowTable, table);
        firstRowDefEnd = lbgd->defCount;
    }
    return 0;
}

void attrDef_applyTemplate(void)
{
    if (!lbgd || !lbgd->defs)
        return;
    for (int i = 0; i < lbgd->defCount; ++i) {
        attrDef &def = lbgd->defs[i];
        def.templateIndex = -1;
        for (int t = 0; lbgd->templateDefs && t < lbgd->templateDefCount; ++t) {
            const attrDef &tmpl = lbgd->templateDefs[t];
            if (sameName(tmpl.table, def.table) && std::strcmp(tmpl.head.zeraNavn, def.head.zeraNavn) == 0 &&
                tmpl.head.posisjon == def.head.posisjon) {
                def.templateIndex = t;
                def.enabled = tmpl.enabled;
                def.locked = tmpl.locked;
                zvlib::copyText(def.label, tmpl.label);
                break;
            }
        }
    }
    if (lbgd->defCount < 2)
        return;
    std::stable_sort(lbgd->defs, lbgd->defs + lbgd->defCount, [](const attrDef &a, const attrDef &b) {
        if ((a.templateIndex >= 0) != (b.templateIndex >= 0))
            return a.templateIndex >= 0;
        if (a.templateIndex >= 0)
            return a.templateIndex < b.templateIndex;
        if (int c = std::strcmp(a.head.zeraNavn, b.head.zeraNavn); c != 0)
            return c < 0;
        return a.head.posisjon < b.head.posisjon;
    });
}

int editElement_accept(void)
{
    if (!lbgd)
        return 0;
    // The rows go with the definitions, whatever the read gives.
    attrDef_freeDefinitions();
    edited = EditedElement{};
    DgnModelRefP model = MDLHOST_NO_MODEL;
    uint32_t pos = mdlElement_getFilePos(FILEPOS_CURRENT, &model);
    edited.filePos = pos;
    edited.model = model;
    MSElement el{};
    if (pos == 0 || mdlElement_read(&el, model, pos) != 0) {
        attrRows_draw(nullptr, 1);
        editElement_enableSave(0);
        mdlState_restartCurrentCommand();
        return 0;
    }
    firstRowTable[0] = '\0';
    firstRowDefEnd = -1;
    dbSql_setRowCallback(zeraData_rowCallback);
    HentGGAttributtDataFraElement(&el, 1, &edited.featureMslink, &edited.rowMslink);
    dbSql_setRowCallback(nullptr);
    // The rows came from the cache: a row deleted behind the tool would
    // show, and its save would fail.  Read from the database again.
    if (firstRowDefEnd >= 0 && mdlhost_dbIsIdentifier(firstRowTable) && edited.rowMslink > 0 &&
        !rowInDatabase(firstRowTable, edited.rowMslink)) {
        zvlibError_msgBoxPrintf(17, "Raden %ld i %s, som elementet lenker til, finnes ikke i databasen (slettet av et "
                                    "annet program?).",
                                edited.rowMslink, firstRowTable);
        readTablesAgain();
        attrDef_freeDefinitions();
        firstRowTable[0] = '\0';
        firstRowDefEnd = -1;
        dbSql_setRowCallback(zeraData_rowCallback);
        HentGGAttributtDataFraElement(&el, 1, &edited.featureMslink, &edited.rowMslink);
        dbSql_setRowCallback(nullptr);
    }
    if (firstRowDefEnd >= 0 && firstRowDefEnd < lbgd->defCount)
        lbgd->defCount = firstRowDefEnd;
    if (firstRowDefEnd >= 0 && mdlhost_dbIsIdentifier(firstRowTable))
        zvlib::copyText(edited.table, firstRowTable);

    attrDef_matchDatabase();
    if (lbgd->templateDefs)
        attrDef_applyTemplate();
    attrRows_fill(nullptr);
    attrRows_draw(nullptr, 1);
    editElement_enableSave(mdlModelRef_isActiveModel(model) && lbgd->rowCount > 0 ? 1 : 0);
    mdlState_restartCurrentCommand();
    return 0;
}

void editElement_reset(void)
{
    editElement_enableSave(0);
    edited = EditedElement{};
}

const char *editElement_table(void) { return edited.table; }

void zeraCmd_editElement(char *unparsed)
{
    (void)unparsed;
    if (!lbgd || !attrDef_checkCategories())
        return;
    // The option's hook starts the mode afresh (the definitions go): only
    // when the mode changes, not on every pick.
    if (lbgd->editMode != 0) {
        lbgd->editMode = 0;
        if (MSDialog *db = editDialog())
            synchItem(db, RTYPE_OptionButton, kOptionEditMode);
    }
    showData_setReading(0);
    char path[256] = "";
    if (!lbgd->templateDefs && mdlSystem_getenv("ZERA_EDITERING", path, sizeof path) == 0 && *path)
        attrDef_readFile("ZERA_EDITERING", nullptr);
    startEditElement();
}

void zeraCmd_saveElementData(char *unparsed)
{
    (void)unparsed;
    if (!lbgd || edited.filePos == 0 || !edited.model || !mdlModelRef_isActiveModel(edited.model) ||
        lbgd->rowCount <= 0 || !edited.table[0]) {
        editElement_reset();
        return;
    }
    MSElementDescr *dscr = nullptr;
    if (mdlElmdscr_read(&dscr, edited.filePos, edited.model, 0, nullptr) == 0 || !dscr) {
        editElement_reset();
        return;
    }
    MSElement copy = dscr->el;
    MSElementDescr *label = nullptr;
    bool saved = false, tried = false;
    zeraData_forgetRowLinks();
    if (linksRememberedRow(&copy) && zeraData_removeTableLinks(&copy, edited.table) == 0) {
        tried = true;
        int shareRows = shareRowsOfFeature(edited.featureMslink);
        // From the row as it is stored: columns no row changes keep their
        // values (a stored 0, a date) instead of becoming NULL.
        DbKolonne *columns = nullptr;
        int count = 0;
        if (edited.rowMslink > 0 && LesRadForMslink(&columns, &count, edited.table, edited.rowMslink) != 0) {
            columns = nullptr;
            count = 0;
        }
        if (columns && shareRows)
            columns[0].harVerdi = 0;
        char table[33];
        zvlib::copyText(table, edited.table);
        auto before = std::make_unique<MSElement>(copy);
        int stored = zeraData_store(&copy, table, columns, count, !lbgd->showDetails, &label, shareRows,
                                    edited.rowMslink);
        if (stored != 0 && edited.rowMslink > 0 && !rowInDatabase(edited.table, edited.rowMslink)) {
            // Deleted behind the tool since the pick: the edit is not lost,
            // it goes into a new row of the element.
            zvlibError_msgBoxPrintf(17, "Raden %ld i %s finnes ikke lenger i databasen (slettet av et annet "
                                        "program?); elementet f\xE5r en ny rad med verdiene.",
                                    edited.rowMslink, edited.table);
            readTablesAgain();
            copy = *before;
            zvlib::copyText(table, edited.table);
            stored = zeraData_store(&copy, table, nullptr, 0, !lbgd->showDetails, &label, shareRows, 0);
        }
        if (stored == 0 && mdlElmdscr_replaceElement(&dscr, &copy) == 0 &&
            mdlElmdscr_rewrite(dscr, nullptr, edited.filePos) != 0) {
            saved = true;
        } else {
            char error[512] = "";
            mdlDB_getErrorText(error, sizeof error);
            zvlibError_msgBoxPrintf(17, "ZERA-dataene kunne ikke lagres p\xE5 elementet%s%s. Radene st\xE5r som de "
                                        "var i dialogen; pr\xF8v \"Lagre\" igjen.",
                                    *error ? ": " : "", error);
        }
        FrigiRad(columns, count);
    }
    mdlElmdscr_freeAll(&dscr);
    if (label && saved)
        zeraData_addLabel(&label);
    mdlElmdscr_freeAll(&label);
    // A failed save keeps the element and its rows, so the edit can be saved
    // again.
    if (saved || !tried)
        editElement_reset();
}

// --- catalogue mode ---------------------------------------------------------------------

namespace {

// The folder a catalogue is taken from: ZERA_KATALOG when it names one,
// else the folder of the file it names; "" when it does not expand.
std::string catalogueFolder()
{
    char value[256] = "";
    if (mdlSystem_getenv("ZERA_KATALOG", value, sizeof value) != 0 || !*value)
        return "";
    std::string folder = value;
    if (folder.back() == '/' || folder.back() == '\\')
        return folder;
    char device[MDLHOST_MAXFILELENGTH] = "", directory[MDLHOST_MAXFILELENGTH] = "";
    char name[MDLHOST_MAXFILELENGTH] = "";
    mdlFile_parseName(value, device, directory, name, nullptr);
    if (!*name)
        return std::string(device) + directory;
    // A name without an extension is taken as the folder itself.
    if (!std::strchr(name, '.'))
        return folder + "/";
    return std::string(device) + directory;
}

std::string trimmed(const char *text)
{
    std::string s = text ? text : "";
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

} // namespace

void zeraCmd_openCatalogue(char *unparsed)
{
    if (!lbgd || !attrDef_checkCategories())
        return;
    if (lbgd->editMode != 1) {
        lbgd->editMode = 1;
        if (MSDialog *db = editDialog())
            synchItem(db, RTYPE_OptionButton, kOptionEditMode);
    }

    std::string name = trimmed(unparsed);
    if (!name.empty()) {
        char device[MDLHOST_MAXFILELENGTH] = "", directory[MDLHOST_MAXFILELENGTH] = "";
        mdlFile_parseName(name.c_str(), device, directory, nullptr, nullptr);
        std::string folder = catalogueFolder();
        if (!*device && !*directory && !folder.empty())
            name = folder + name;
        attrDef_readFile(nullptr, name.c_str());
    } else {
        char variable[256] = "";
        if (mdlSystem_getenv("ZERA_EDITERING", variable, sizeof variable) == 0 && *variable) {
            attrDef_readFile("ZERA_EDITERING", nullptr);
        } else {
            char title[256] = "";
            mdlResource_loadFromStringList(title, sizeof title, nullptr, ZERA_LISTE_TEKSTER, 1);
            char path[MDLHOST_MAXFILELENGTH] = "";
            std::string folder = catalogueFolder();
            if (mdlDialog_defFileOpen(path, nullptr, -9620, nullptr, nullptr, "*.*", folder.c_str(), title) !=
                ACTIONBUTTON_OK)
                return;
            attrDef_readFile(nullptr, path);
        }
    }
    attrRows_fill(nullptr);
    attrRows_draw(nullptr, 1);
}

// --- commands -----------------------------------------------------------------------------

void zeraCmd_toggleEdit(char *unparsed)
{
    (void)unparsed;
    if (!lbgd)
        return;
    if (!lbgd->editOn) {
        if (lbgd->collectOn)
            zeraCmd_toggleCollect(nullptr);
        lbgd->editOn = 1;
        attrDef_freeDefinitions();
        if (!editDialog())
            mdlDialog_open(nullptr, ZERA_DIALOG_EDITERING);
    } else {
        lbgd->editOn = 0;
        if (MSDialog *db = editDialog())
            mdlDialog_closeWithAction(db, ACTIONBUTTON_CANCEL);
        followActiveFeature(false);
    }
    markMenu(ZERA_MENYPUNKT_EDITERING, lbgd->editOn);
}

void zeraCmd_toggleEditAlt1(char *unparsed)
{
    if (!lbgd)
        return;
    lbgd->editOn = 1;
    zeraCmd_toggleEdit(unparsed);
}

void zeraCmd_toggleEditAlt2(char *unparsed)
{
    if (!lbgd)
        return;
    lbgd->editOn = 0;
    zeraCmd_toggleEdit(unparsed);
}

void zeraCmd_edit(char *unparsed)
{
    if (!lbgd || !attrDef_checkCategories())
        return;
    if (lbgd->editMode == 1)
        zeraCmd_openCatalogue(nullptr);
    else
        zeraCmd_editElement(unparsed);
}
