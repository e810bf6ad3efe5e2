// Popup menus: opened by a dialog's hook on the host's request, prepared by
// their own hook, chosen from a script.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mdlhost.h"

namespace fs = std::filesystem;

namespace {

// Hook events in the order they happen. Each test compares this against an expected list, and
// SetUp empties it.
std::vector<std::string> calls;
bool closeOnShow = false;   // the menu's hook closes the dialog before it shows
bool synchOnShow = false;   // the menu's hook synchronises itself before it shows

// Marks every message as understood. On a popup request it records the request's item index, opens
// menu 9 at that index and records the result. The menu's show message arrives inside that open
// call, so "show" is recorded before "open".
void dialogHook(DialogMessage *m)
{
    m->msgUnderstood = 1;
    if (m->messageType != DIALOG_MESSAGE_POPUP)
        return;
    calls.push_back("popup " + std::to_string(m->u.popup.itemIndex));
    DialogItem *menu = mdlDialog_itemGetByTypeAndId(m->db, RTYPE_PopupMenu, 9, 0);
    calls.push_back("open " + std::to_string(mdlDialog_popupMenuOpen(menu, m->u.popup.itemIndex)));
}

// Entry 1 (">") is offered only while a text field has the focus.
void menuHook(DialogItemMessage *m)
{
    // The raw count is read at every message, so a message arriving while another is in progress
    // records raw 1.
    std::string raw = " raw " + std::to_string(mdlDialog_popupMenuGetRawCount(m->dialogItemP));
    if (m->messageType == DITEM_MESSAGE_POPUPSHOW) {
        calls.push_back("show" + raw);
        DialogItem *focus = mdlDialog_itemGetByIndex(m->db, mdlDialog_itemGetFocus(m->db));
        // Item 0 of dialog 100 is the text field and item 1 the toggle, so entry 1 is enabled only
        // while item 0 has the focus.
        mdlDialog_popupMenuSetEnabled(m->dialogItemP, 1, mdlDialog_itemGetType(focus) == RTYPE_Text);
        if (synchOnShow)
            mdlDialog_itemSynch(m->db, m->itemIndex);
        if (closeOnShow)
            mdlWindow_close(m->db);
    } else if (m->messageType == DITEM_MESSAGE_ACTIVATE) {
        // Records the menu id, the chosen entry's index and its value. Entry 2 of menu 9 gives
        // "activate 9 2 3".
        calls.push_back("activate " + std::to_string(m->u.menu.menuId) + " " + std::to_string(m->u.menu.itemId) +
                        " " + std::to_string(m->u.menu.value) + raw);
    } else if (m->messageType == DITEM_MESSAGE_SYNCHRONIZE) {
        calls.push_back("synch" + raw);
    }
    m->msgUnderstood = 1;
}

// Hooks 10 and 11 match the ids published in SetUp. Entries carry values 1, 2, 3 and 5, and the
// one entry in dialog 300 has no value.
const char *const resources = R"(
DialogBox 100 "Sok" {
    Hook 10
    Item Text 1 { Access "answer" }
    Item ToggleButton 2 "Paa"
    Item PopupMenu 9 { Hook 11 ; Entry "<" 1 ; Entry ">" 2 ; Entry "<>" 3 }
    Item PushButton -3 "OK" { Default }
}
DialogBox 101 "Annen" {
    Hook 10
    Item Text 1
    Item PopupMenu 9 { Hook 11 ; Entry "|" 5 }
}
DialogBox 300 { Item PopupMenu 9 { Entry "<" } }
)";

class PopupMenuTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "mdlpopup-XXXXXX").string();
        // mkdtemp rewrites its argument in place, so the template is copied into a writable,
        // null-terminated buffer.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir_ = buf.data();
        std::string rsc = dir_ + "/p.rsc";
        std::ofstream(rsc) << resources;
        mdlhost_clearTextWindow();
        mdlhost_clearDialogScripts();
        app_ = mdlhost_registerApplication("POPA", rsc.c_str());
        ASSERT_NE(app_, nullptr);
        // Resources and hooks belong to the current application, so it is set before publishing;
        // TearDown restores the previous one.
        previous_ = mdlhost_setCurrMdlDesc(app_);
        const DialogHookInfo hooks[] = {{10, (MdlFunctionP)dialogHook}, {11, (MdlFunctionP)menuHook}};
        ASSERT_EQ(mdlDialog_hookPublish(2, hooks), 0);
        SymbolSet *set = mdlCExpression_initializeSet(4, 0, 1);
        // The 32-byte answer_ buffer becomes the "answer" variable that Text 1 accesses. It is a
        // fixture member so it outlives every dialog of the test.
        ASSERT_EQ(mdlDialog_publishBasicVariable(set, MDLHOST_FIELD_TEXT, sizeof answer_, "answer", answer_), 0);
        calls.clear();
        closeOnShow = false;
        synchOnShow = false;
    }
    void TearDown() override
    {
        // The previous application is restored first, then the test application's dialogs are
        // dropped before it is unregistered.
        mdlhost_setCurrMdlDesc(previous_);
        mdlhost_forgetDialogs(app_);
        mdlhost_unregisterApplication(app_);
        mdlhost_clearDialogScripts();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static DialogItem *menuOf(MSDialog *db) { return mdlDialog_itemGetByTypeAndId(db, RTYPE_PopupMenu, 9, 0); }

    std::string dir_;
    char answer_[32] = "";
    MdlDesc *app_ = nullptr, *previous_ = nullptr;
};

TEST_F(PopupMenuTest, RequestOpensTheMenuAtTheItemAndAChoiceReachesItsHook)
{
    MSDialog *db = mdlDialog_open(nullptr, 100);
    ASSERT_NE(db, nullptr);
    DialogItem *menu = menuOf(db);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(mdlDialog_itemIsVisible(db, mdlDialog_itemGetIndex(menu)), 0) << "never shown in place";
    EXPECT_EQ(mdlDialog_popupMenuGetCount(menu), 3);
    // Messages sent while the dialog opened are not part of the expected lists.
    calls.clear();

    // The text field has the focus: every entry is offered.
    ASSERT_EQ(mdlhost_dialogDo(db, "set Text 1 12; popup 2 515 0"), 0);
    int at = -1;
    EXPECT_EQ(mdlhost_popupMenuShown(db, &at), menu);
    EXPECT_EQ(at, 0);
    int enabled = 0;
    long value = 0;
    char label[8];
    // Entry 2 is "<>" with value 3, and its label fits the 8-byte buffer.
    ASSERT_EQ(mdlDialog_popupMenuGetEntry(label, sizeof label, &value, &enabled, menu, 2), 0);
    EXPECT_STREQ(label, "<>");
    EXPECT_EQ(value, 3);
    ASSERT_EQ(mdlhost_dialogDo(db, "choose 2"), 0);
    EXPECT_EQ(mdlhost_popupMenuShown(nullptr, nullptr), nullptr) << "a choice closes the menu";
    // The show message and its hook's reply come inside the open call, and the activation follows
    // the choice.
    const std::vector<std::string> expected = {"popup 0", "show raw 0", "open 0", "activate 9 2 3 raw 0"};
    EXPECT_EQ(calls, expected);

    // With the toggle focused the hook disables ">": choosing it does
    // nothing and the menu stays open until it is dismissed.
    calls.clear();
    // Index 1 is the toggle, so the show hook disables entry 1.
    mdlDialog_itemSetFocus(db, 1);
    ASSERT_EQ(mdlhost_dialogDo(db, "popup 2 515 1"), 0);
    mdlDialog_popupMenuGetEntry(nullptr, 0, nullptr, &enabled, menu, 1);
    EXPECT_EQ(enabled, 0);
    // The disabled entry and the out-of-range index 3 both fail, and the menu stays shown.
    EXPECT_EQ(mdlhost_popupMenuChoose(db, 1), -1);
    EXPECT_EQ(mdlhost_popupMenuChoose(db, 3), -1) << "no such entry";
    EXPECT_EQ(mdlhost_popupMenuShown(db, nullptr), menu);
    ASSERT_EQ(mdlhost_dialogDo(db, "choose none"), 0);
    EXPECT_EQ(mdlhost_popupMenuShown(db, nullptr), nullptr);
    EXPECT_EQ(mdlhost_popupMenuChoose(db, 0), -1) << "nothing open";
    const std::vector<std::string> refused = {"popup 1", "show raw 0", "open 0"};
    EXPECT_EQ(calls, refused);
}

TEST_F(PopupMenuTest, OneMenuOpenAtATimeAndItGoesWithItsDialog)
{
    MSDialog *a = mdlDialog_open(nullptr, 100);
    MSDialog *b = mdlDialog_open(nullptr, 101);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Opening b's menu closes a's.
    ASSERT_EQ(mdlDialog_popupMenuOpen(menuOf(a), 0), 0);
    ASSERT_EQ(mdlDialog_popupMenuOpen(menuOf(b), 0), 0);
    EXPECT_EQ(mdlhost_popupMenuShown(a, nullptr), nullptr) << "the second closed the first";
    EXPECT_EQ(mdlhost_popupMenuChoose(a, 0), -1);
    EXPECT_EQ(mdlhost_popupMenuShown(nullptr, nullptr), menuOf(b));
    mdlWindow_close(b);
    EXPECT_EQ(mdlhost_popupMenuShown(nullptr, nullptr), nullptr);

    // Not a popup menu, or an item outside the dialog.
    EXPECT_EQ(mdlDialog_popupMenuOpen(mdlDialog_itemGetByIndex(a, 0), 0), -1);
    EXPECT_EQ(mdlDialog_popupMenuOpen(menuOf(a), 5), -1);
    EXPECT_EQ(mdlDialog_popupMenuOpen(menuOf(a), -2), -1);
    // Dialog 100's menu has entries 0 to 2, so index 3 is refused.
    EXPECT_EQ(mdlDialog_popupMenuSetEnabled(menuOf(a), 3, 0), -1);
    EXPECT_EQ(mdlDialog_popupMenuGetCount(mdlDialog_itemGetByIndex(a, 0)), -1);

    // A hook that closes the dialog before the menu shows leaves none open.
    closeOnShow = true;
    // The show hook closed the dialog, so the open fails and no menu remains.
    EXPECT_EQ(mdlDialog_popupMenuOpen(menuOf(a), 0), -1);
    EXPECT_EQ(mdlhost_dialogIsOpen(a), 0);
    EXPECT_EQ(mdlhost_popupMenuShown(nullptr, nullptr), nullptr);
}

TEST_F(PopupMenuTest, RawCountTellsAHookItsMessageIsNested)
{
    MSDialog *db = mdlDialog_open(nullptr, 100);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(mdlDialog_popupMenuGetRawCount(menuOf(db)), 0);
    EXPECT_EQ(mdlDialog_popupMenuGetRawCount(mdlDialog_itemGetByIndex(db, 0)), -1);
    synchOnShow = true;
    calls.clear();
    ASSERT_EQ(mdlDialog_popupMenuOpen(menuOf(db), 0), 0);
    // The synchronise message sent from inside the show hook is nested, hence raw 1.
    const std::vector<std::string> expected = {"show raw 0", "synch raw 1"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(mdlDialog_popupMenuGetRawCount(menuOf(db)), 0) << "back to 0 once the messages are over";
}

TEST_F(PopupMenuTest, ModalAnswersAndDefinitionsUseTheMenu)
{
    // The script waits for dialog 100's modal run. "choose 0" picks "<" with value 1, and "ok"
    // ends the run with the OK action.
    ASSERT_EQ(mdlhost_scriptModal(100, "set Text 1 7; popup 2 515 0; choose 0; ok"), 0);
    int action = 0;
    calls.clear();
    ASSERT_EQ(mdlDialog_openModal(&action, nullptr, 100), 0);
    EXPECT_EQ(action, ACTIONBUTTON_OK);
    const std::vector<std::string> expected = {"popup 0", "show raw 0", "open 0", "activate 9 0 1 raw 0"};
    EXPECT_EQ(calls, expected);

    // Malformed steps are refused whole; so is an entry without a value.
    EXPECT_EQ(mdlhost_scriptModal(100, "choose first"), -1);
    EXPECT_EQ(mdlhost_scriptModal(100, "choose"), -1);
    mdlhost_clearTextWindow();
    // The entry without a value makes dialog 300 fail to open, and the refusal is written to the
    // text window.
    EXPECT_EQ(mdlDialog_open(nullptr, 300), nullptr);
    EXPECT_NE(std::string(mdlhost_textWindow()).find("Dialog 300 refused"), std::string::npos);
}

} // namespace
