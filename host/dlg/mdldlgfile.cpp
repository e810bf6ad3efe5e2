// File dialogs and alerts answered from scripts, remembered file records, the file-list editor.
#include "dlg_int.h"

// ===== scripts: file dialogs and alerts ====================================

namespace dlgint {

// Each queue is consumed front first, one answer per dialog call. When a queue is empty, its
// dialog falls back to a default and prints a note.
std::deque<std::optional<std::string>> fileAnswers; // nullopt: cancel
std::deque<int> alertAnswers;
std::deque<std::optional<std::string>> fileListAnswers;
std::deque<std::optional<std::string>> printAnswers; // nullopt: cancel
// What the last dialogs showed is kept so that scripts can check the default, the title and the
// alert text afterwards.
std::string lastDefault;
std::string lastTitle;
std::string lastAlert;
std::string lastFileListTitle;

// The directory and name come apart in a real dialog; joined here they must
// still name a file inside the directory.
std::string joinDefault(const char *directory, const char *name)
{
    // A null directory or name counts as empty.
    std::string dir = directory ? directory : "";
    std::string file = name ? name : "";
    if (!dir.empty() && !file.empty() && dir.back() != '/' && dir.back() != '\\' && dir.back() != ':')
        dir += dir.find('\\') != std::string::npos ? '\\' : '/';
    return dir + file;
}

// 0 with fileName set, 1 when nothing was confirmed.
int fileDialog(char *fileName, const char *defaultName, const char *defaultDirectory, const char *titleString)
{
    lastDefault = joinDefault(defaultDirectory, defaultName);
    lastTitle = titleString ? titleString : "";
    // With no scripted answer this stays an empty string, which means "accept the default" below.
    std::optional<std::string> answer = std::string();
    if (!fileAnswers.empty()) {
        answer = fileAnswers.front();
        fileAnswers.pop_front();
    } else {
        toolSubsystem_printf("File dialog \"%s\": no answer, default \"%s\"\n", lastTitle.c_str(),
                             lastDefault.c_str());
    }
    // A cancel answer or a null output buffer returns 1 without touching fileName.
    if (!answer || fileName == nullptr)
        return 1;
    // An empty answer takes the default, so answer "" with default "/tmp/a.dgn" yields
    // "/tmp/a.dgn".
    const std::string &chosen = answer->empty() ? lastDefault : *answer;
    // An empty name cannot be confirmed, and a cut one would name another file.
    if (chosen.empty())
        return 1;
    // When copyWhole fails, the name is reported as too long and the dialog counts as not
    // confirmed.
    if (!mdlhost::copyWhole(fileName, MDLHOST_MAXFILELENGTH, chosen)) {
        toolSubsystem_printf("File name too long: %s\n", chosen.c_str());
        return 1;
    }
    return 0;
}

} // namespace dlgint

// Create and open behave the same here. Both go through the scripted dialog, and the filter and
// the unnamed parameters are ignored.
int mdlDialog_fileCreate(char *fileName, void *, int, const char *defaultName, const char *,
                         const char *defaultDirectory, const char *titleString)
{
    return fileDialog(fileName, defaultName, defaultDirectory, titleString);
}

int mdlDialog_fileOpen(char *fileName, void *, int, const char *defaultName, const char *,
                       const char *defaultDirectory, const char *titleString)
{
    return fileDialog(fileName, defaultName, defaultDirectory, titleString);
}

void mdlhost_scriptFileDialog(const char *answer)
{
    // A null answer queues a cancel. Any non-null string, even an empty one, queues a
    // confirmation.
    fileAnswers.push_back(answer ? std::optional<std::string>(answer) : std::nullopt);
}

const char *mdlhost_lastFileDialogDefault(void) { return lastDefault.c_str(); }

const char *mdlhost_lastFileDialogTitle(void) { return lastTitle.c_str(); }

int mdlhost_alert(int, const char *text, const char *, const char *button2)
{
    lastAlert = text ? text : "";
    // With no scripted answer the first button is chosen.
    int button = 1;
    if (!alertAnswers.empty()) {
        button = alertAnswers.front();
        alertAnswers.pop_front();
    } else {
        toolSubsystem_printf("Alert: no answer, first button\n");
    }
    // A box with one button cannot answer with the second.
    return button == 2 && button2 != nullptr ? 2 : 1;
}

void mdlhost_scriptAlert(int button)
{
    // Only 1 and 2 are queued. Other values are ignored without a message.
    if (button == 1 || button == 2)
        alertAnswers.push_back(button);
}

const char *mdlhost_lastAlertText(void) { return lastAlert.c_str(); }

// Shown as a one-button box, so a scripted 2 still resolves to the first button, and the result is
// always OK.
int mdlDialog_openAlert(const char *text)
{
    mdlhost_alert(1, text, "OK", nullptr);
    return ACTIONBUTTON_OK;
}

// ===== file dialogs ========================================================

namespace dlgint {

// The platform's dialogs remember the last file per (preference file,
// dialog id): offered when the caller suggests none, replaced on OK.
int defFile(char *fileName, int dialogId, RscFileHandle prefHandle, const char *suggestedName,
            const char *filterString, const char *defaultDirectory, const char *titleString, bool remember)
{
    if (fileName == nullptr)
        return ACTIONBUTTON_CANCEL;
    auto record = std::make_unique<MdlUserPrefsFile>();
    // The stored record is read only when remember is set. A failed lookup leaves known false, and
    // the caller's suggestion stands.
    bool known = remember && mdlUserPrefs_getFileName(record.get(), dialogId, prefHandle) == MDLHOST_RSC_OK;
    const char *name = suggestedName;
    const char *directory = defaultDirectory;
    // The remembered name is used only when no name is suggested. The default directory is then
    // dropped, because the stored name is the full path chosen last time.
    if ((name == nullptr || name[0] == '\0') && known && record->fileName[0] != '\0') {
        name = record->fileName;
        directory = nullptr;
    }
    // The answer goes into a local buffer, so fileName is written only when the dialog is
    // confirmed.
    char chosen[MDLHOST_MAXFILELENGTH] = "";
    if (fileDialog(chosen, name, directory, titleString) != 0)
        return ACTIONBUTTON_CANCEL;
    mdlhost::copyText(fileName, MDLHOST_MAXFILELENGTH, chosen);
    if (!remember)
        return ACTIONBUTTON_OK;
    char device[MDLHOST_MAXFILELENGTH], dir[MDLHOST_MAXFILELENGTH], ext[MDLHOST_MAXFILELENGTH];
    mdlFile_parseName(chosen, device, dir, nullptr, ext);
    mdlhost::copyText(record->fileName, sizeof record->fileName, chosen);
    // The filter comes from the chosen file's extension when it has one, so "plan.dgn" records
    // "*.dgn". Otherwise the caller's filter is used, and with neither the record's filter is left
    // as it was read.
    if (ext[0] == '.')
        mdlhost::copyText(record->filter, sizeof record->filter, std::string("*") + ext);
    else if (filterString)
        mdlhost::copyText(record->filter, sizeof record->filter, filterString);
    mdlhost::copyText(record->directory, sizeof record->directory, std::string(device) + dir);
    // A failed save is only reported. The dialog still returns OK with the chosen file.
    if (mdlUserPrefs_saveFileName(record.get(), dialogId, prefHandle) != MDLHOST_RSC_OK)
        toolSubsystem_printf("File dialog %d: the chosen file is not remembered\n", dialogId);
    return ACTIONBUTTON_OK;
}

} // namespace dlgint

int mdlDialog_defFileOpen(char *fileName, void *, int dialogId, RscFileHandle prefHandle, const char *suggestedName,
                          const char *filterString, const char *defaultDirectory, const char *titleString)
{
    return defFile(fileName, dialogId, prefHandle, suggestedName, filterString, defaultDirectory, titleString, true);
}

int mdlDialog_defFileCreate(char *fileName, void *, int dialogId, RscFileHandle prefHandle,
                            const char *suggestedName, const char *filterString, const char *defaultDirectory,
                            const char *titleString)
{
    return defFile(fileName, dialogId, prefHandle, suggestedName, filterString, defaultDirectory, titleString, true);
}

int mdlDialog_userPrefFileOpen(char *fileName, const char *suggestedName, const char *defaultDirectory,
                               const char *titleString)
{
    // Preference files are picked without a stored record. The dialog id 0 and the null handle go
    // unused because remember is false.
    return defFile(fileName, 0, nullptr, suggestedName, "*.upf", defaultDirectory, titleString, false);
}

int mdlFileList_edit(StringList *fileList, char *directory, int attributes, const char *title, const char *,
                     const char *)
{
    lastFileListTitle = title ? title : "";
    // With no scripted answer, the list and the directory are left unchanged and the edit is
    // confirmed.
    if (fileListAnswers.empty()) {
        toolSubsystem_printf("File list \"%s\": no answer, OK\n", lastFileListTitle.c_str());
        return ACTIONBUTTON_OK;
    }
    std::optional<std::string> answer = fileListAnswers.front();
    fileListAnswers.pop_front();
    if (!answer)
        return ACTIONBUTTON_CANCEL;
    // An empty answer confirms without changing the list.
    if (answer->empty())
        return ACTIONBUTTON_OK;
    std::vector<std::string> paths;
    size_t b = 0;
    // Paths are split at ';' and empty pieces are skipped. For example, "a;;b;" gives {"a","b"}:
    // after the last piece b passes size(), which ends the loop.
    while (b <= answer->size()) {
        size_t e = answer->find(';', b);
        if (e == std::string::npos)
            e = answer->size();
        if (e > b)
            paths.push_back(answer->substr(b, e - b));
        b = e + 1;
    }
    // A cut path would name another file: refuse the whole answer.
    for (const std::string &p : paths)
        if (p.size() >= MDLHOST_MAXFILELENGTH) {
            toolSubsystem_printf("File name too long: %s\n", p.c_str());
            return ACTIONBUTTON_CANCEL;
        }
    // The whole list is replaced. Members are set from the returned start index only when the
    // insert returns 0.
    if (fileList) {
        long start = 0;
        mdlStringList_deleteMember(fileList, 0, mdlStringList_size(fileList));
        if (mdlStringList_insertMember(&start, fileList, -1, (long)paths.size()) == 0)
            for (size_t i = 0; i < paths.size(); i++)
                mdlStringList_setMember(fileList, start + (long)i, paths[i].c_str(), nullptr);
    }
    if (directory && !paths.empty()) {
        std::string dir = paths[0];
        if (!(attributes & 128)) {
            size_t cut = dir.find_last_of("/\\:");
            dir = cut == std::string::npos ? std::string() : dir.substr(0, cut + 1);
        }
        mdlhost::copyText(directory, MDLHOST_MAXFILELENGTH, dir);
    }
    return ACTIONBUTTON_OK;
}

void mdlhost_scriptFileList(const char *paths)
{
    // As with file answers, null queues a cancel.
    fileListAnswers.push_back(paths ? std::optional<std::string>(paths) : std::nullopt);
}

int mdlDialog_printerSetup(char *printer, int printerSize, char *paper, int paperSize)
{
    // Null or empty output buffers cancel before any queued answer is used.
    if (!printer || printerSize < 1 || !paper || paperSize < 1)
        return ACTIONBUTTON_CANCEL;
    if (printAnswers.empty()) {
        toolSubsystem_printf("Print dialog \"%s\": no answer, OK\n", printer);
        return ACTIONBUTTON_OK;
    }
    std::optional<std::string> answer = printAnswers.front();
    printAnswers.pop_front();
    if (!answer)
        return ACTIONBUTTON_CANCEL;
    std::string_view a(*answer);
    // The answer reads "printer;paper", with each part trimmed, so " P1 ; A4 " gives "P1" and
    // "A4". Without ';' only the printer is given.
    size_t semi = a.find(';');
    std::string_view name = mdlhost::trimmed(a.substr(0, semi));
    std::string_view size = semi == std::string_view::npos ? std::string_view() : mdlhost::trimmed(a.substr(semi + 1));
    // A name that does not fit would be another printer: the whole answer
    // is refused.
    if (name.size() >= size_t(printerSize) || size.size() >= size_t(paperSize)) {
        toolSubsystem_printf("Print dialog: answer too long: %s\n", answer->c_str());
        return ACTIONBUTTON_CANCEL;
    }
    // An empty part keeps that buffer's current contents, so ";A3" changes only the paper.
    if (!name.empty())
        mdlhost::copyText(printer, size_t(printerSize), name);
    if (!size.empty())
        mdlhost::copyText(paper, size_t(paperSize), size);
    return ACTIONBUTTON_OK;
}

void mdlhost_scriptPrintDialog(const char *answer)
{
    printAnswers.push_back(answer ? std::optional<std::string>(answer) : std::nullopt);
}

const char *mdlhost_lastFileListTitle(void) { return lastFileListTitle.c_str(); }
