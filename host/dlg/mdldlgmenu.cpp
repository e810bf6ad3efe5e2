// Menu bars and pulldown menus.
#include "dlg_int.h"

// ===== menus ===============================================================

namespace dlgint {

// Built on first use: a static bar holding the host menus from the table below, each with its
// fixed id and title and a pointer back to the bar. No entries or owner are set here.
MenuBar &commandWindowBar()
{
    // Static, so the same address serves as the command window's bar for the whole process;
    // barValid compares against it.
    static MenuBar bar;
    static bool filled = false;
    if (!filled) {
        filled = true;
        struct HostMenu {
            int id;
            const char *title;
        };
        static const HostMenu host[] = {{-510, "File"},  {-511, "Edit"},      {-512, "Element"},
                                        {-513, "Settings"}, {-514, "Tools"}, {-515, "Utilities"},
                                        {-516, "Workspace"}, {MENUID_HostHelp, "Help"}};
        for (const HostMenu &h : host) {
            auto m = std::make_unique<PulldownMenu>();
            m->id = h.id;
            m->title = h.title;
            m->bar = &bar;
            bar.menus.push_back(std::move(m));
        }
    }
    return bar;
}

// A bar counts only if it is the command window bar or belongs to an item of an open dialog in
// openDialogs. The check compares pointers and never reads through bar.
bool barValid(const MenuBar *bar)
{
    if (bar == nullptr)
        return false;
    if (bar == &commandWindowBar())
        return true;
    for (auto &d : openDialogs)
        if (d->open)
            for (auto &it : d->items)
                if (it->menuBar.get() == bar)
                    return true;
    return false;
}

// The current application's menu of that id first, then any.
PulldownMenu *findMenu(MenuBar *bar, int menuId)
{
    // Menu ids may repeat across applications. The menu owned by the current application wins;
    // otherwise the first match in bar order is returned.
    MdlDesc *current = mdlSystem_getCurrMdlDesc();
    PulldownMenu *any = nullptr;
    for (auto &m : bar->menus)
        if (m->id == menuId) {
            if (m->owner == current)
                return m.get();
            if (any == nullptr)
                any = m.get();
        }
    return any;
}

// The menu's bar must be live and must still list this menu.
bool menuValid(const PulldownMenu *menu)
{
    if (menu == nullptr || !barValid(menu->bar))
        return false;
    for (auto &m : menu->bar->menus)
        if (m.get() == menu)
            return true;
    return false;
}

// The same check one level down: the item's menu must be valid and must still list the item.
bool menuItemValid(const PulldownMenuItem *item)
{
    if (item == nullptr || !menuValid(item->menu))
        return false;
    for (auto &e : item->menu->entries)
        if (e.get() == item)
            return true;
    return false;
}

} // namespace dlgint

MenuBar *mdlDialog_menuBarGetCmdWinP(void) { return &commandWindowBar(); }

// Returns the bar of the first item, in item order, that has one.
MenuBar *mdlDialog_menuBarFind(MSDialog *db)
{
    if (!isOpen(db))
        return nullptr;
    for (auto &it : db->items)
        if (it->menuBar)
            return it->menuBar.get();
    return nullptr;
}

PulldownMenu *mdlDialog_menuBarFindMenu(MenuBar *bar, int menuType, int menuId)
{
    if (!barValid(bar) || menuType != RTYPE_PulldownMenu)
        return nullptr;
    return findMenu(bar, menuId);
}

// The menu is loaded for the current application, and the resource handle is ignored. It goes just
// before `before`, or at the end when before is null or not in this bar.
int mdlDialog_menuBarInsMenu(MenuBar *bar, int menuType, int menuId, RscFileHandle, PulldownMenu *before)
{
    if (!barValid(bar) || menuType != RTYPE_PulldownMenu)
        return -1;
    std::unique_ptr<PulldownMenu> menu = loadMenu(mdlSystem_getCurrMdlDesc(), menuId);
    if (menu == nullptr)
        return -1;
    menu->bar = bar;
    auto at = bar->menus.end();
    for (auto it = bar->menus.begin(); it != bar->menus.end(); ++it)
        if (it->get() == before) {
            at = it;
            break;
        }
    bar->menus.insert(at, std::move(menu));
    return 0;
}

// Removes the menu that findMenu picks, so with duplicate ids the current application's menu goes
// first. The erase destroys the menu and its entries.
int mdlDialog_menuBarDeleteMenu(MenuBar *bar, int menuType, int menuId)
{
    if (!barValid(bar) || menuType != RTYPE_PulldownMenu)
        return -1;
    PulldownMenu *menu = findMenu(bar, menuId);
    if (menu == nullptr)
        return -1;
    for (auto it = bar->menus.begin(); it != bar->menus.end(); ++it)
        if (it->get() == menu) {
            bar->menus.erase(it);
            break;
        }
    return 0;
}

int mdlhost_menuBarCount(MenuBar *bar) { return barValid(bar) ? (int)bar->menus.size() : 0; }

int mdlhost_menuBarMenuId(MenuBar *bar, int i, MdlDesc **owner)
{
    // owner is reset first, so an invalid bar or index returns 0 with a null owner.
    if (owner)
        *owner = nullptr;
    if (!barValid(bar) || i < 0 || i >= (int)bar->menus.size())
        return 0;
    if (owner)
        *owner = bar->menus[(size_t)i]->owner;
    return bar->menus[(size_t)i]->id;
}

// A menu that fails menuValid gives an empty title rather than an error.
const char *mdlhost_menuTitle(const PulldownMenu *menu) { return menuValid(menu) ? menu->title.c_str() : ""; }

PulldownMenuItem *mdlDialog_menuBarFindItem(MenuBar *bar, int menuType, int menuId, int itemId)
{
    PulldownMenu *menu = mdlDialog_menuBarFindMenu(bar, menuType, menuId);
    if (menu == nullptr)
        return nullptr;
    // Returns the first entry with itemId; the menu is chosen as findMenu chooses it.
    for (auto &e : menu->entries)
        if (e->id == itemId)
            return e.get();
    return nullptr;
}

int mdlDialog_textPDMItemSetMark(PulldownMenuItem *item, int mark)
{
    // Only marks 0 to 2 are accepted.
    if (!menuItemValid(item) || mark < 0 || mark > 2)
        return -1;
    item->mark = mark;
    return 0;
}

// -1 reports an invalid item and never clashes with a valid mark.
int mdlDialog_textPDMItemGetMark(const PulldownMenuItem *item) { return menuItemValid(item) ? item->mark : -1; }

int mdlDialog_textPDMItemSetEnabled(PulldownMenuItem *item, int enabled)
{
    if (!menuItemValid(item))
        return -1;
    item->enabled = enabled != 0;
    return 0;
}

long mdlDialog_pulldownMenuGetValue(const PulldownMenu *menu) { return menuValid(menu) ? menu->value : 0; }

// Chooses a menu entry as a user would; the entry must exist and be enabled. It then sets the
// menu's value, stores the value through the menu's access string if there is one, sends the
// entry's keyin, and calls the entry hook and then the menu hook with an ACTIVATE message.
int mdlhost_menuChoose(MenuBar *bar, int menuId, int itemId)
{
    if (!barValid(bar))
        return -1;
    PulldownMenu *menu = findMenu(bar, menuId);
    PulldownMenuItem *entry = nullptr;
    // There is no break, so the last entry with a matching id is used.
    if (menu)
        for (auto &e : menu->entries)
            if (e->id == itemId)
                entry = e.get();
    if (entry == nullptr || !entry->enabled)
        return -1;
    EventScope event;
    menu->value = entry->value;
    if (!menu->access.empty()) {
        Place p;
        Value v;
        v.fmt = FMT_LONG;
        v.i = entry->value;
        if (!resolveAccess(menu->owner, menu->access, p) || !writePlace(p, v))
            toolSubsystem_printf("Pull-down menu %d: \"%s\" not stored\n", menu->id, menu->access.c_str());
    }
    // These are copied before the keyin and hooks run, so the hook loop below reads no field of
    // menu or entry.
    DialogItem *barItem = bar->item;
    MdlDesc *owner = menu->owner;
    int hooks[2] = {entry->hookId, menu->hookId};
    long value = entry->value;
    if (!entry->keyin.empty())
        mdlInput_sendKeyin(entry->keyin.c_str(), 0, 0, nullptr);
    for (int hookId : hooks) {
        MdlFunctionP fn = hookOf(owner, hookId);
        if (fn == nullptr)
            continue;
        DialogItemMessage m = itemMessage(DITEM_MESSAGE_ACTIVATE);
        m.u.menu.menuId = menuId;
        m.u.menu.itemId = itemId;
        m.u.menu.value = value;
        m.itemIndex = -1;
        // The bar item is rechecked before each hook. When it is no longer valid, the message
        // carries index -1 and no dialog.
        if (barItem && itemValid(barItem)) {
            m.db = barItem->db;
            m.dialogId = barItem->db->id;
            m.itemIndex = barItem->index;
            m.dialogItemP = barItem;
        }
        EventScope inner;
        // The hook runs with the menu's owner as the current application.
        CurrentScope current(owner);
        reinterpret_cast<DialogItemHookFunc>(fn)(&m);
    }
    return 0;
}

// ===== popup menus =========================================================

namespace dlgint {

// Only one popup is shown at a time. shownPopupAt keeps the item index it was opened at, and -1
// means none was given.
DialogItem *shownPopup = nullptr;
int shownPopupAt = -1;

// A popup whose item is gone or whose dialog is closing is forgotten here, so callers only see a
// live one.
DialogItem *openPopup()
{
    if (shownPopup != nullptr && (!itemValid(shownPopup) || shownPopup->db->closing))
        shownPopup = nullptr;
    return shownPopup;
}

// Compares pointers only and forgets the popup if it belongs to db.
void closePopupOf(const MSDialog *db)
{
    if (shownPopup != nullptr && shownPopup->db == db)
        shownPopup = nullptr;
}

// Returns the popup item itself when the index is in range, so callers index its entries directly.
DialogItem *popupEntry(DialogItem *menu, int entryIndex)
{
    DialogItem *it = typed(menu, RTYPE_PopupMenu);
    if (it == nullptr || entryIndex < 0 || entryIndex >= (int)it->entries.size())
        return nullptr;
    return it;
}

} // namespace dlgint

int mdlDialog_popupMenuOpen(DialogItem *menu, int atItemIndex)
{
    DialogItem *it = typed(menu, RTYPE_PopupMenu);
    // atItemIndex may be -1 or the index of an item of the same dialog.
    if (it == nullptr || it->db->closing || atItemIndex < -1 || atItemIndex >= (int)it->db->items.size())
        return -1;
    EventScope event;
    // Cleared before POPUPSHOW, so a popup opened by the hook is seen afterwards.
    shownPopup = nullptr;
    DialogItemMessage m = itemMessage(DITEM_MESSAGE_POPUPSHOW);
    sendItem(it, m);
    // The hook may have closed the dialog, or opened a menu of its own.
    if (!itemValid(it) || it->db->closing || shownPopup != nullptr)
        return -1;
    shownPopup = it;
    shownPopupAt = atItemIndex;
    return 0;
}

int mdlDialog_popupMenuGetCount(DialogItem *menu)
{
    DialogItem *it = typed(menu, RTYPE_PopupMenu);
    return it ? (int)it->entries.size() : -1;
}

int mdlDialog_popupMenuSetEnabled(DialogItem *menu, int entryIndex, int enabled)
{
    DialogItem *it = popupEntry(menu, entryIndex);
    if (it == nullptr)
        return -1;
    it->entries[(size_t)entryIndex].enabled = enabled != 0;
    return 0;
}

int mdlDialog_popupMenuGetEntry(char *label, size_t labelSize, long *value, int *enabled, DialogItem *menu,
                                int entryIndex)
{
    DialogItem *it = popupEntry(menu, entryIndex);
    if (it == nullptr)
        return -1;
    const OptionEntry &e = it->entries[(size_t)entryIndex];
    if (label)
        mdlhost::copyText(label, labelSize, e.label);
    if (value)
        *value = e.value;
    if (enabled)
        *enabled = e.enabled ? 1 : 0;
    return 0;
}

int mdlDialog_popupMenuGetRawCount(const DialogItem *menu)
{
    // Gives -1 for an item that is not valid or is not a popup, and otherwise rawCount as stored.
    return itemValid(menu) && menu->type == RTYPE_PopupMenu ? menu->rawCount : -1;
}

// With a null db any shown popup is returned; otherwise only one in db. When none is found,
// atItemIndex receives -1.
DialogItem *mdlhost_popupMenuShown(const MSDialog *db, int *atItemIndex)
{
    DialogItem *it = openPopup();
    if (it != nullptr && db != nullptr && it->db != db)
        it = nullptr;
    if (atItemIndex)
        *atItemIndex = it ? shownPopupAt : -1;
    return it;
}

int mdlhost_popupMenuChoose(MSDialog *db, int entryIndex)
{
    // A null db is refused here, whereas mdlhost_popupMenuShown would accept it.
    DialogItem *it = db ? mdlhost_popupMenuShown(db, nullptr) : nullptr;
    if (popupEntry(it, entryIndex) == nullptr || !it->entries[(size_t)entryIndex].enabled)
        return -1;
    EventScope event;
    // The popup is cleared before ACTIVATE is sent, so a popup opened by the hook is not wiped
    // afterwards.
    shownPopup = nullptr;
    DialogItemMessage m = itemMessage(DITEM_MESSAGE_ACTIVATE);
    m.u.menu.menuId = it->id;
    // itemId carries the entry's index, not an id.
    m.u.menu.itemId = entryIndex;
    m.u.menu.value = it->entries[(size_t)entryIndex].value;
    sendItem(it, m);
    return 0;
}

int mdlhost_popupMenuDismiss(MSDialog *db)
{
    if (db == nullptr || mdlhost_popupMenuShown(db, nullptr) == nullptr)
        return -1;
    // Dismissing sends no message to the item.
    shownPopup = nullptr;
    return 0;
}
