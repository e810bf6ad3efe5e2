// Project and page records.
//
//   stored forms   the field orders of each version, pack and unpack
//   design file    read, write (add first, then delete), delete pages
//   form data      the records' texts under their four-letter names
//   dialog         the project dialog's hooks, resource import and export
#include "zvlibproject.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zvlib66elem.h"
#include "zvliberror.h"
#include "zvlibmain.h"
#include "zvlibtext.h"
#include "zvlibupf.h"
#include "zvlibutil.h"

// Each offset below follows from the field sizes in zvlibproject.h: pros starts after the 31-byte
// pron, and roles at 31 + 5 * 81 = 436. A zvlibRolle is 81 + 42 + 31 = 154 bytes, so roles[1] is
// at 436 + 154 = 590 and kost at 436 + 3 * 154 = 898. The whole record is 1203 + 10 * 40 = 1603
// bytes. The resource import and export move the record as raw bytes of sizeof, so any change to a
// field size shows up here first.
static_assert(sizeof(zvlibProsjektData) == ZVLIB_PROJECT_DATA_SIZE);
static_assert(offsetof(zvlibProsjektData, pros) == 31 && offsetof(zvlibProsjektData, roles) == 436);
static_assert(offsetof(zvlibProsjektData, roles[0].sig) == 517 && offsetof(zvlibProsjektData, roles[0].dat) == 559);
static_assert(offsetof(zvlibProsjektData, roles[1]) == 590 && offsetof(zvlibProsjektData, roles[2]) == 744);
static_assert(offsetof(zvlibProsjektData, kost) == 898 && offsetof(zvlibProsjektData, kostShort) == 1141);
static_assert(offsetof(zvlibProsjektData, tegn) == 1203);
// The page record's offsets work the same way: searchName at 112 + 4 * 81 = 436, roles at 517, the
// unused tail at 517 + 3 * 154 = 979, tegn at 979 + 305 = 1284, kopo at 1284 + 400 = 1684, revs at
// 1684 + 20 * 21 = 2104, and the total is 2104 + 11 = 2115.
static_assert(sizeof(zvlibSideData) == ZVLIB_PAGE_DATA_SIZE);
static_assert(offsetof(zvlibSideData, pageName) == 31 && offsetof(zvlibSideData, pros) == 112);
static_assert(offsetof(zvlibSideData, searchName) == 436 && offsetof(zvlibSideData, roles) == 517);
static_assert(offsetof(zvlibSideData, roles[1]) == 671 && offsetof(zvlibSideData, roles[2].dat) == 948);
static_assert(offsetof(zvlibSideData, unusedTail) == 979 && offsetof(zvlibSideData, tegn) == 1284);
static_assert(offsetof(zvlibSideData, kopo) == 1684 && offsetof(zvlibSideData, revs) == 2104);

namespace {

// Message list ids and entry numbers for zvlibError_rscMsgBoxPrintf and mdlOutput_rscPrintf. The
// ENTRY_* values pick the box text from MSG_LIST, and the STATUS_* values pick the status text
// from STATUS_LIST.
constexpr int MSG_LIST = 20005;
constexpr int STATUS_LIST = 20003;
constexpr int STATUS_FIELD = 0;
constexpr int STYLE_ERROR = 17;
constexpr int STYLE_MISSING = 66;
constexpr int STYLE_OVERWRITE = 296;
constexpr int ENTRY_OPEN = 1;
constexpr int ENTRY_MISSING = 7;
constexpr int ENTRY_OVERWRITE = 8;
constexpr int ENTRY_WRITE = 9;
constexpr int ENTRY_READONLY = 10;
constexpr int ENTRY_VERSION = 11;
constexpr int ENTRY_SAVE = 12;
constexpr int STATUS_PROJECT_SAVED = 4;
constexpr int STATUS_PAGE_READ = 6;
constexpr int STATUS_PAGE_SAVED = 7;
// Every write packs with version 3's field order and tags the element with this version.
// project_unpack accepts versions 1 to 3 and page_unpack accepts 2 and 3.
constexpr int WRITTEN_VERSION = 3;
constexpr int FILE_DIALOG_ID = -20001;
constexpr int TEXT_IMPORT_TITLE = 54;
constexpr int TEXT_EXPORT_TITLE = 55;

// Hooks of the project dialog.
constexpr int HOOK_DIALOG = 20024;
// Each id is paired with its hook function in project_publishHooks.
constexpr int HOOK_IMPORT = 20025;
constexpr int HOOK_EXPORT = 20026;
constexpr int HOOK_REREAD = 20027;
constexpr int HOOK_SAVE = 20028;

// A text's byte offset inside a record and its size, terminator included. A size of 0 marks a
// stored text that is read and then dropped.
struct Field {
    size_t offset;
    size_t size;
};

// A skipped text of an old version.
constexpr Field SKIP = {0, 0};

// Both callers pass withName false, so a role adds only its signature (at roleAt + 81, 42 bytes)
// and date here. The names are listed separately after tegn.
void addRole(std::vector<Field> &f, size_t roleAt, bool withName)
{
    if (withName)
        f.push_back({roleAt + offsetof(zvlibRolle, nav), ZVLIB_PD_LINE});
    f.push_back({roleAt + offsetof(zvlibRolle, sig), ZVLIB_PD_SIG});
    f.push_back({roleAt + offsetof(zvlibRolle, dat), ZVLIB_PD_SHORT});
}

// Project texts: pron, pros 0-4, kost 0-4, the signatures and dates, tegn
// 0-9, then the names (version 1: each followed by a text not kept).
std::vector<Field> projectFields(int version)
{
    // The push order is the stored order. Version 3 gives 1 + 5 + 3 + 2 + 6 + 10 + 3 = 30 texts,
    // and version 1 gives 33. Reordering these pushes would misread every element already in a
    // design file.
    std::vector<Field> f;
    f.push_back({offsetof(zvlibProsjektData, pron), ZVLIB_PD_SHORT});
    for (int i = 0; i < ZVLIB_PD_PROS; i++)
        f.push_back({offsetof(zvlibProsjektData, pros) + size_t(i) * ZVLIB_PD_LINE, ZVLIB_PD_LINE});
    for (int i = 0; i < ZVLIB_PD_KOST_LONG; i++)
        f.push_back({offsetof(zvlibProsjektData, kost) + size_t(i) * ZVLIB_PD_LINE, ZVLIB_PD_LINE});
    for (int i = 0; i < ZVLIB_PD_KOST_SHORT; i++)
        f.push_back({offsetof(zvlibProsjektData, kostShort) + size_t(i) * ZVLIB_PD_SHORT, ZVLIB_PD_SHORT});
    for (int r = 0; r < 3; r++)
        addRole(f, offsetof(zvlibProsjektData, roles) + size_t(r) * sizeof(zvlibRolle), false);
    for (int i = 0; i < ZVLIB_PD_TEGN_COUNT; i++)
        f.push_back({offsetof(zvlibProsjektData, tegn) + size_t(i) * ZVLIB_PD_TEGN, ZVLIB_PD_TEGN});
    // In version 1 each name is followed by a SKIP entry, so the text after the name is consumed
    // without being copied.
    for (int r = 0; r < 3; r++) {
        f.push_back({offsetof(zvlibProsjektData, roles) + size_t(r) * sizeof(zvlibRolle), ZVLIB_PD_LINE});
        if (version == 1)
            f.push_back(SKIP);
    }
    return f;
}

// Page texts: the page name, pros 1-4, signatures and dates, tegn, the
// names, then (version 3) kopo 0-19 and revs.
std::vector<Field> pageFields(int version)
{
    // Neither unused nor searchName is in the list, so those fields are never stored and come back
    // empty from unpack.
    std::vector<Field> f;
    f.push_back({offsetof(zvlibSideData, pageName), ZVLIB_PD_LINE});
    // Only ZVLIB_PD_PROS - 1 = 4 rows, because the page record keeps pros 1 to 4.
    for (int i = 0; i < ZVLIB_PD_PROS - 1; i++)
        f.push_back({offsetof(zvlibSideData, pros) + size_t(i) * ZVLIB_PD_LINE, ZVLIB_PD_LINE});
    for (int r = 0; r < 3; r++)
        addRole(f, offsetof(zvlibSideData, roles) + size_t(r) * sizeof(zvlibRolle), false);
    for (int i = 0; i < ZVLIB_PD_TEGN_COUNT; i++)
        f.push_back({offsetof(zvlibSideData, tegn) + size_t(i) * ZVLIB_PD_TEGN, ZVLIB_PD_TEGN});
    for (int r = 0; r < 3; r++)
        f.push_back({offsetof(zvlibSideData, roles) + size_t(r) * sizeof(zvlibRolle), ZVLIB_PD_LINE});
    // Version 2 ends after the three names (24 texts). Version 3 adds the 20 kopo lines and revs,
    // for 45 texts.
    if (version == 3) {
        for (int i = 0; i < ZVLIB_PD_KOPO_COUNT; i++)
            f.push_back({offsetof(zvlibSideData, kopo) + size_t(i) * ZVLIB_PD_KOPO, ZVLIB_PD_KOPO});
        f.push_back({offsetof(zvlibSideData, revs), ZVLIB_PD_REVS});
    }
    return f;
}

// Each field's text and its terminator, nothing between.  A field that
// lacks its terminator is written cut to its size - 1.
int pack(const char *record, const std::vector<Field> &fields, char *buffer, int capacity)
{
    // Returns the running offset, which is the byte count written. For example, pron "P1" takes 2
    // characters plus its terminator, so the next field starts at offset 3.
    int offset = 0;
    for (const Field &f : fields) {
        // The bound f.size - 1 cuts an unterminated field to size - 1 characters. Both callers
        // pass version 3's list, which has no SKIP entry, where this bound would wrap.
        size_t n = strnlen(record + f.offset, f.size - 1);
        // Checks room for the text plus its terminator before copying, so a record that does not
        // fit returns -1 and leaves the buffer partly written.
        if (buffer == nullptr || offset < 0 || size_t(capacity - offset) < n + 1)
            return -1;
        memcpy(buffer + offset, record + f.offset, n);
        buffer[offset + int(n)] = '\0';
        offset += int(n) + 1;
    }
    return offset;
}

// Stored texts into the fields, each cut to its field; the walk stops at
// the end of the data, so a text without its terminator ends the record
// and the fields after it stay empty.
void unpack(char *record, const std::vector<Field> &fields, const char *data, int length)
{
    // Callers clear the record before this runs, so any field the data does not reach stays empty.
    int offset = 0;
    for (const Field &f : fields) {
        if (data == nullptr || offset >= length)
            return;
        const char *text = data + offset;
        size_t available = size_t(length - offset);
        // strnlen is bounded by the bytes that remain. A final text without a terminator therefore
        // ends at the data's end, and the offset then passes length, which stops the walk.
        size_t n = strnlen(text, available);
        // A SKIP entry (size 0) still advances past its text.
        if (f.size > 0)
            zvlib::copyText(record + f.offset, f.size, std::string_view(text, n));
        offset += int(n) + 1;
    }
}

// Puts the unknown version number into the box of entry ENTRY_VERSION.
void reportVersion(int version) { zvlibError_rscMsgBoxPrintf(STYLE_ERROR, MSG_LIST, ENTRY_VERSION, version); }

// --- scans -------------------------------------------------------------------------

struct Found {
    // filePos is the element's position, used later for deletion. The page is filled only in page
    // scans.
    int filePos;
    zvlibSideData page; // pages only
};

// Passed through the scan as its user argument, so collect can reach the application, the found
// list and the project record to fill.
struct ScanState {
    int application;
    std::vector<Found> found;
    zvlibProsjektData *project = nullptr;
};

// Called for each element of the scanned application with its stored version and data.
int collect(void *userArg, int version, MSElement *, int filePos, int, const char *data, int length)
{
    auto *s = static_cast<ScanState *>(userArg);
    Found f{};
    f.filePos = filePos;
    if (s->application == ZVLIB_APPL_PAGE) {
        // If page_unpack fails, it has already cleared f.page, so the element is still listed with
        // an empty page name.
        if (page_unpack(&f.page, version, data, length) != 0)
            reportVersion(version);
    } else if (s->project != nullptr) {
        // The project is unpacked into a fresh record so that an unknown version does not wipe
        // values from an earlier element. Each successful unpack replaces the whole record, so the
        // last element in file order wins.
        zvlibProsjektData fresh{};
        if (project_unpack(&fresh, version, data, length) != 0)
            reportVersion(version);
        else
            *s->project = fresh;
    }
    // Elements that failed to unpack are listed too, so they count toward the read functions'
    // results and are deleted by writes.
    s->found.push_back(f);
    return 0;
}

// Every element of the application in the active model, in file order.
std::vector<Found> scan(int application, zvlibProsjektData *project = nullptr)
{
    // project is null for scans that only need positions or pages.
    ScanState s{application, {}, project};
    zvlib66Elem_scanDataFromFileExtended(&s, application, MDLHOST_NO_MODEL, collect, 1);
    return s.found;
}

// The element is read back at its position before the undoable delete. A read failure returns -1
// and deletes nothing.
int deleteElement(int filePos)
{
    MSElement el{};
    DgnModelRefP model = mdlModelRef_getActive();
    if (mdlElement_read(&el, model, uint32_t(filePos)) != 0)
        return -1;
    return mdlElement_undoableDelete(&el, uint32_t(filePos), 1);
}

// Adds the packed record, then deletes the old positions: a failed add
// leaves the old record in the file.
int replaceRecord(int application, const char *data, int bytes, const std::vector<int> &old)
{
    // bytes is -1 when packing failed (null record or too large); that takes the failure path
    // without adding anything.
    int pos = 0;
    // One undo step for the new record and the old ones it replaces.
    mdlUndo_startGroup();
    // A position of 0 or below counts as a failed add.
    if (bytes < 0 || zvlib66Elem_saveDataToFile(application, WRITTEN_VERSION, data, bytes, &pos) != 0 || pos <= 0) {
        // Closes the undo group already opened, even though nothing was added.
        mdlUndo_endGroup();
        zvlibError_rscMsgBoxPrintf(STYLE_ERROR, MSG_LIST, ENTRY_SAVE);
        return ZVLIB_FAILURE;
    }
    // The new element's own position is skipped. Delete failures are ignored, so an old element
    // that cannot be deleted stays beside the new one.
    for (int p : old)
        if (p != pos)
            deleteElement(p);
    mdlUndo_endGroup();
    return 0;
}

// Forces a zero into the last byte of each listed field, so every text ends inside its field even
// when the source bytes had none.
void terminateFields(char *record, const std::vector<Field> &fields)
{
    for (const Field &f : fields)
        if (f.size > 0)
            record[f.offset + f.size - 1] = '\0';
}

// Either shared record may be null; every caller checks before use.
zvlibProsjektData *sharedProject() { return static_cast<zvlibProsjektData *>(zvlibMain_projectData()); }
zvlibSideData *sharedPage() { return static_cast<zvlibSideData *>(zvlibMain_pageData()); }

// --- form data ---------------------------------------------------------------------

void put(ZvlibFormData *fd, const char *name, int index, const char *text, bool onlyWhenSet)
{
    // With onlyWhenSet, empty page texts are skipped so the project's values under the same name
    // stay.
    if (onlyWhenSet && text[0] == '\0')
        return;
    zvlibMatList_insertValue(fd, name, ZVLIB_FORM_TEXT, index, text);
}

// Rows follow roles[0..2] (U, R, S); columns are name, signature and date.
const char *const ROLE_NAMES[3][3] = {{"UNav", "USig", "UDat"}, {"RNav", "RSig", "RDat"}, {"SNav", "SSig", "SDat"}};

void putRoles(ZvlibFormData *fd, const zvlibRolle *roles, bool onlyWhenSet)
{
    for (int r = 0; r < 3; r++) {
        put(fd, ROLE_NAMES[r][0], 0, roles[r].nav, onlyWhenSet);
        put(fd, ROLE_NAMES[r][1], 0, roles[r].sig, onlyWhenSet);
        put(fd, ROLE_NAMES[r][2], 0, roles[r].dat, onlyWhenSet);
    }
}

// --- dialog ------------------------------------------------------------------------

void synchDialog(MSDialog *db)
{
    // Redraws the dialog items from the records they are bound to.
    if (db != nullptr)
        mdlDialog_itemsSynch(db);
}

// Every button message is marked understood, but only the release (BUTTONTRANS_UP) counts as a
// press. A press therefore acts once.
bool pressed(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = dimP->messageType == DITEM_MESSAGE_BUTTON;
    return dimP->msgUnderstood && dimP->u.button.buttonTrans == BUTTONTRANS_UP;
}

// On create the shared project record is reread from the design file, so the dialog shows the
// stored values each time it opens, not unsaved edits.
void dialogHook(DialogMessage *dmP)
{
    dmP->msgUnderstood = 1;
    switch (dmP->messageType) {
    case DIALOG_MESSAGE_CREATE:
        if (zvlibProsjektData *pd = sharedProject())
            zvlibProject_readProjectInfoFromDesignFile(pd);
        break;
    // Any other dialog message is handed back as not understood.
    default: dmP->msgUnderstood = 0;
    }
}

void importHook(DialogItemMessage *dimP)
{
    if (!pressed(dimP))
        return;
    // Starts empty, so a cancelled file dialog leaves no stale path to open.
    char path[MDLHOST_MAXFILELENGTH] = "";
    if (zvlibUpf_defFileOpen(path, nullptr, "*.rsc", nullptr, zvlibUtil_getLanguageText(TEXT_IMPORT_TITLE),
                             FILE_DIALOG_ID) != ACTIONBUTTON_OK)
        return;
    RscFileHandle handle = nullptr;
    if (mdlResource_openFile(&handle, path, MDLHOST_RSC_READ) != MDLHOST_RSC_OK) {
        zvlibError_rscMsgBoxPrintf(STYLE_ERROR, MSG_LIST, ENTRY_OPEN, path);
        return;
    }
    // A block of another size is not a project record of ours.
    size_t size = 0;
    zvlibProsjektData loaded{};
    // The block is loaded only when its size equals sizeof loaded (1603 bytes). For example, a
    // 4-byte block of the same type and id is rejected with the "missing" box.
    bool ok = mdlResource_query(handle, ZVLIB_PROJECT_RSCTYPE, ZVLIB_PROJECT_RSCID, &size) == 0 &&
              size == sizeof loaded &&
              mdlResource_loadInto(handle, ZVLIB_PROJECT_RSCTYPE, ZVLIB_PROJECT_RSCID, &loaded, sizeof loaded) == 0;
    // The file is closed before the result is checked, so every path after a successful open
    // closes it.
    mdlResource_closeFile(handle);
    if (!ok) {
        zvlibError_rscMsgBoxPrintf(STYLE_MISSING, MSG_LIST, ENTRY_MISSING, path);
        return;
    }
    // The resource holds raw bytes, so each stored field is terminated before the texts are used
    // as strings.
    terminateFields(reinterpret_cast<char *>(&loaded), projectFields(WRITTEN_VERSION));
    // The block was loaded aside, so a failed import leaves the shared record unchanged.
    if (zvlibProsjektData *pd = sharedProject())
        *pd = loaded;
    synchDialog(dimP->db);
}

// The file is built beside the target and renamed over it, so a failed
// export leaves an existing file as it was.
void exportHook(DialogItemMessage *dimP)
{
    if (!pressed(dimP))
        return;
    zvlibProsjektData *pd = sharedProject();
    char path[MDLHOST_MAXFILELENGTH] = "";
    if (pd == nullptr || zvlibUpf_defFileCreate(path, nullptr, "*.rsc", nullptr,
                                                zvlibUtil_getLanguageText(TEXT_EXPORT_TITLE),
                                                FILE_DIALOG_ID) != ACTIONBUTTON_OK)
        return;
    // An existing file is overwritten only if the question box does not return ZVLIB_BOX_SECOND.
    // The tests show Cancel keeping the file and OK overwriting it.
    if (access(path, F_OK) == 0 &&
        zvlibError_rscMsgBoxPrintf(STYLE_OVERWRITE, MSG_LIST, ENTRY_OVERWRITE, path) == ZVLIB_BOX_SECOND)
        return;
    std::string temporary = std::string(path) + ".tmp";
    // Removes any leftover temporary file before creating it again.
    unlink(temporary.c_str());
    RscFileHandle handle = nullptr;
    if (mdlResource_createFile(temporary.c_str(), ZVLIB_PROJECT_DESCRIPTION, 1) != MDLHOST_RSC_OK ||
        mdlResource_openFile(&handle, temporary.c_str(), MDLHOST_RSC_READWRITE) != MDLHOST_RSC_OK) {
        unlink(temporary.c_str());
        zvlibError_rscMsgBoxPrintf(STYLE_ERROR, MSG_LIST, ENTRY_OPEN, path);
        return;
    }
    // The whole record goes out as its raw bytes, the size that importHook checks for.
    int status = mdlResource_add(handle, ZVLIB_PROJECT_RSCTYPE, ZVLIB_PROJECT_RSCID, pd, sizeof *pd, nullptr);
    mdlResource_closeFile(handle);
    // The file is renamed over the target only after a successful add. A failed rename is reported
    // as a write failure.
    if (status == 0 && rename(temporary.c_str(), path) != 0)
        status = MDLHOST_RSC_WRITEFAIL;
    if (status != 0)
        unlink(temporary.c_str());
    // Shows a box only for a nonzero status.
    project_reportResourceAddError(status, path);
}

// Drops unsaved edits by rereading the design file, then redraws the dialog.
void rereadHook(DialogItemMessage *dimP)
{
    if (!pressed(dimP))
        return;
    if (zvlibProsjektData *pd = sharedProject())
        zvlibProject_readProjectInfoFromDesignFile(pd);
    synchDialog(dimP->db);
}

// The shared record is written unchanged, so the dialog needs no redraw.
void saveHook(DialogItemMessage *dimP)
{
    if (!pressed(dimP))
        return;
    if (zvlibProsjektData *pd = sharedProject())
        zvlibProject_writeProjectInfoToDesignFile(pd);
}

} // namespace

// --- stored forms -------------------------------------------------------------------

int project_pack(const zvlibProsjektData *record, char *buffer, int capacity)
{
    // A null record gives the same -1 as an overflow, which writeProjectInfo turns into the
    // save-failure box.
    if (record == nullptr)
        return -1;
    return pack(reinterpret_cast<const char *>(record), projectFields(WRITTEN_VERSION), buffer, capacity);
}

// The record is cleared before the version check, so an unknown version also returns an empty
// record.
int project_unpack(zvlibProsjektData *record, int version, const char *data, int length)
{
    *record = zvlibProsjektData{};
    if (version < 1 || version > 3)
        return ZVLIB_FAILURE;
    unpack(reinterpret_cast<char *>(record), projectFields(version), data, length);
    return 0;
}

// Same contract as project_pack, using the page field list.
int page_pack(const zvlibSideData *record, char *buffer, int capacity)
{
    if (record == nullptr)
        return -1;
    return pack(reinterpret_cast<const char *>(record), pageFields(WRITTEN_VERSION), buffer, capacity);
}

// Page elements have no version 1; only 2 and 3 are read.
int page_unpack(zvlibSideData *record, int version, const char *data, int length)
{
    *record = zvlibSideData{};
    if (version != 2 && version != 3)
        return ZVLIB_FAILURE;
    unpack(reinterpret_cast<char *>(record), pageFields(version), data, length);
    return 0;
}

// --- design file ----------------------------------------------------------------------

int zvlibProject_readProjectInfoFromDesignFile(zvlibProsjektData *record)
{
    // A null record counts as no elements found.
    if (record == nullptr)
        return 0;
    *record = zvlibProsjektData{};
    // The count includes elements of unknown version, which are reported and change nothing. The
    // tests show 2 for one good element followed by one of version 4.
    return int(scan(ZVLIB_APPL_PROJECT, record).size());
}

// The record is packed before the scan. If it does not fit or is null, replaceRecord adds nothing
// and the design file keeps its elements.
int zvlibProject_writeProjectInfoToDesignFile(const zvlibProsjektData *record)
{
    char data[ZVLIB_66ELEM_MAX_DATA];
    int bytes = project_pack(record, data, sizeof data);
    // Every project element is old, so a successful write leaves exactly one.
    std::vector<int> old;
    for (const Found &f : scan(ZVLIB_APPL_PROJECT))
        old.push_back(f.filePos);
    if (replaceRecord(ZVLIB_APPL_PROJECT, data, bytes, old) != 0)
        return ZVLIB_FAILURE;
    mdlOutput_rscPrintf(STATUS_FIELD, STATUS_LIST, STATUS_PROJECT_SAVED);
    return 0;
}

// Returns the number of page elements in the model, not the number of matches. Looking up "a"
// among pages A, B and C returns 3 with the record left empty.
int zvlibProject_readPageInfoFromDesignFile(zvlibSideData *record, const char *pageName)
{
    if (record == nullptr)
        return 0;
    *record = zvlibSideData{};
    // The search name is set before the scan and is the key every element is compared against.
    zvlib::copyText(record->searchName, pageName);
    std::vector<Found> found = scan(ZVLIB_APPL_PAGE);
    for (const Found &f : found) {
        // The comparison is exact and case-sensitive.
        if (strcmp(f.page.pageName, record->searchName) != 0)
            continue;
        // searchName is not stored, so f.page brings it back empty. It is saved here and restored
        // after the copy so the record keeps the name it was read for.
        char searched[ZVLIB_PD_LINE];
        zvlib::copyText(searched, record->searchName);
        *record = f.page;
        zvlib::copyText(record->searchName, searched);
    }
    if (!found.empty())
        mdlOutput_rscPrintf(STATUS_FIELD, STATUS_LIST, STATUS_PAGE_READ);
    return int(found.size());
}

// Only elements with this record's page name are replaced; other pages stay.
int zvlibProject_writePageInfoToDesignFile(const zvlibSideData *record)
{
    char data[ZVLIB_66ELEM_MAX_DATA];
    // A null record packs to -1, skips the scan, and fails in replaceRecord with the save box.
    int bytes = page_pack(record, data, sizeof data);
    std::vector<int> old;
    if (record != nullptr)
        for (const Found &f : scan(ZVLIB_APPL_PAGE))
            if (strncmp(f.page.pageName, record->pageName, ZVLIB_PD_LINE - 1) == 0)
                old.push_back(f.filePos);
    if (replaceRecord(ZVLIB_APPL_PAGE, data, bytes, old) != 0)
        return ZVLIB_FAILURE;
    mdlOutput_rscPrintf(STATUS_FIELD, STATUS_LIST, STATUS_PAGE_SAVED);
    return 0;
}

// All deletions share one undo group, so a single undo brings back every deleted page.
int zvlibProject_deletePageInfoFromDesignFile(const char *pageName, const char *const *keep)
{
    int deleted = 0;
    mdlUndo_startGroup();
    for (const Found &f : scan(ZVLIB_APPL_PAGE)) {
        bool remove;
        // keep takes precedence over pageName. An element is removed unless its name matches one
        // of the keep entries.
        if (keep != nullptr) {
            remove = true;
            // The walk stops at the null entry or at the first name that matches.
            for (const char *const *k = keep; *k != nullptr && remove; k++)
                remove = strcmp(*k, f.page.pageName) != 0;
        } else if (pageName != nullptr) {
            remove = strcmp(pageName, f.page.pageName) == 0;
        } else {
            remove = true;
        }
        // Only deletions that succeed are counted.
        if (remove && deleteElement(f.filePos) == 0)
            deleted++;
    }
    mdlUndo_endGroup();
    return deleted;
}

// --- form data ---------------------------------------------------------------------

int zvlibProject_insertProjectData(ZvlibFormData *formData)
{
    // The global data supplies the current page name and the page record's saved flag.
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    if (formData == nullptr || g == nullptr)
        return ZVLIB_FAILURE;
    zvlibProsjektData privateProject{};
    zvlibSideData privatePage{};
    // Falls back to a local record when there is no shared one, so the texts can still be
    // gathered. The shared project record, when present, is cleared and reread here.
    zvlibProsjektData *pd = sharedProject() ? sharedProject() : &privateProject;
    // The page information dialog may hold edits of the shared page record
    // not saved yet: those stay, and the page is read aside.
    zvlibSideData *sd = sharedPage() != nullptr && g->pageRecordSaved ? sharedPage() : &privatePage;
    zvlibProject_readProjectInfoFromDesignFile(pd);
    // The page is looked up by the global page name. If nothing matches, the cleared record's
    // empty page name skips the page step below.
    zvlibProject_readPageInfoFromDesignFile(sd, g->pageName);

    // Every project text is put, even when empty, so each name has a value before any page text is
    // laid over it.
    put(formData, "pron", 0, pd->pron, false);
    for (int i = 0; i < ZVLIB_PD_PROS; i++)
        put(formData, "pros", i, pd->pros[i], false);
    for (int i = 0; i < ZVLIB_PD_KOST_LONG; i++)
        put(formData, "kost", i, pd->kost[i], false);
    // The short kost lines follow the long ones, at indexes 3 + 0 = 3 and 3 + 1 = 4.
    for (int i = 0; i < ZVLIB_PD_KOST_SHORT; i++)
        put(formData, "kost", ZVLIB_PD_KOST_LONG + i, pd->kostShort[i], false);
    putRoles(formData, pd->roles, false);
    for (int i = 0; i < ZVLIB_PD_TEGN_COUNT; i++)
        put(formData, "tegn", i, pd->tegn[i], false);

    // A matched page lays its non-empty texts over the project's. Page pros 1 to 4 go to indexes 1
    // to 4, so pros 0 always comes from the project.
    if (sd->pageName[0] != '\0') {
        for (int i = 0; i < ZVLIB_PD_PROS - 1; i++)
            put(formData, "pros", i + 1, sd->pros[i], true);
        putRoles(formData, sd->roles, true);
        for (int i = 0; i < ZVLIB_PD_TEGN_COUNT; i++)
            put(formData, "tegn", i, sd->tegn[i], true);
        for (int i = 0; i < ZVLIB_PD_KOPO_COUNT; i++)
            put(formData, "kopo", i, sd->kopo[i], true);
        put(formData, "revs", 0, sd->revs, true);
    }
    return 0;
}

// --- dialog --------------------------------------------------------------------------

int zvlibProject_dialogOpen(void)
{
    // The dialog's create message then rereads the project record from the design file.
    zvlibMain_updateBeforeDialogOpen(ZVLIB_PROJECT_DIALOG);
    return mdlDialog_open(nullptr, ZVLIB_PROJECT_DIALOG) != nullptr ? 0 : ZVLIB_FAILURE;
}

int project_reportResourceAddError(int status, const char *path)
{
    // Read-only files get their own box entry, and every other failure gets the write entry. A
    // null path is shown as empty text.
    if (status != 0)
        zvlibError_rscMsgBoxPrintf(STYLE_ERROR, MSG_LIST, status == MDLHOST_RSC_READONLY ? ENTRY_READONLY : ENTRY_WRITE,
                                   path ? path : "");
    return status;
}

void project_publishHooks(void)
{
    // Pairs each hook id with its function. The count passed below is taken from the array's size.
    static const DialogHookInfo hooks[] = {
        {HOOK_DIALOG, reinterpret_cast<MdlFunctionP>(dialogHook)},
        {HOOK_IMPORT, reinterpret_cast<MdlFunctionP>(importHook)},
        {HOOK_EXPORT, reinterpret_cast<MdlFunctionP>(exportHook)},
        {HOOK_REREAD, reinterpret_cast<MdlFunctionP>(rereadHook)},
        {HOOK_SAVE, reinterpret_cast<MdlFunctionP>(saveHook)},
    };
    mdlDialog_hookPublish(int(sizeof hooks / sizeof hooks[0]), hooks);
}

void project_defineRecords(void *symbolSet)
{
    // The symbol set arrives untyped and is used as the host's SymbolSet.
    auto *set = static_cast<SymbolSet *>(symbolSet);
    // Names, offsets and kinds of the three role texts. The count 3 passed at the first definition
    // below must match this array.
    static const MdlhostField roleFields[] = {
        MDLHOST_FIELD_OF(zvlibRolle, nav, MDLHOST_FIELD_TEXT),
        MDLHOST_FIELD_OF(zvlibRolle, sig, MDLHOST_FIELD_TEXT),
        MDLHOST_FIELD_OF(zvlibRolle, dat, MDLHOST_FIELD_TEXT),
    };
    // Text arrays are published as arrays of their rows.
    static const MdlhostField projectFields[] = {
        MDLHOST_FIELD_OF(zvlibProsjektData, pron, MDLHOST_FIELD_TEXT),
        {"pros", offsetof(zvlibProsjektData, pros), MDLHOST_FIELD_TEXT, ZVLIB_PD_LINE, ZVLIB_PD_PROS, nullptr},
        MDLHOST_STRUCTARRAY_OF(zvlibProsjektData, roles, "zvlibRolle"),
        {"kost", offsetof(zvlibProsjektData, kost), MDLHOST_FIELD_TEXT, ZVLIB_PD_LINE, ZVLIB_PD_KOST_LONG, nullptr},
        {"kostShort", offsetof(zvlibProsjektData, kostShort), MDLHOST_FIELD_TEXT, ZVLIB_PD_SHORT,
         ZVLIB_PD_KOST_SHORT, nullptr},
        {"tegn", offsetof(zvlibProsjektData, tegn), MDLHOST_FIELD_TEXT, ZVLIB_PD_TEGN, ZVLIB_PD_TEGN_COUNT, nullptr},
    };
    // searchName, unused and unusedTail are not described, so no dialog item can bind to them.
    static const MdlhostField pageFields[] = {
        MDLHOST_FIELD_OF(zvlibSideData, pageName, MDLHOST_FIELD_TEXT),
        {"pros", offsetof(zvlibSideData, pros), MDLHOST_FIELD_TEXT, ZVLIB_PD_LINE, ZVLIB_PD_PROS - 1, nullptr},
        MDLHOST_STRUCTARRAY_OF(zvlibSideData, roles, "zvlibRolle"),
        {"tegn", offsetof(zvlibSideData, tegn), MDLHOST_FIELD_TEXT, ZVLIB_PD_TEGN, ZVLIB_PD_TEGN_COUNT, nullptr},
        {"kopo", offsetof(zvlibSideData, kopo), MDLHOST_FIELD_TEXT, ZVLIB_PD_KOPO, ZVLIB_PD_KOPO_COUNT, nullptr},
        MDLHOST_FIELD_OF(zvlibSideData, revs, MDLHOST_FIELD_TEXT),
    };
    // The role struct is described under the same name the two STRUCTARRAY_OF entries use for
    // their roles.
    mdlhost_defineStruct(set, "zvlibRolle", sizeof(zvlibRolle), roleFields, 3);
    mdlhost_defineStruct(set, "zvlibProsjektData", sizeof(zvlibProsjektData), projectFields,
                         int(sizeof projectFields / sizeof projectFields[0]));
    mdlhost_defineStruct(set, "zvlibSideData", sizeof(zvlibSideData), pageFields,
                         int(sizeof pageFields / sizeof pageFields[0]));
}
