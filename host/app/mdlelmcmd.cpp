// The host's own element commands that rewrite complex elements: drop a
// complex element or a cell (or either) into its components, fence drop,
// modify (any element, or only complex ones).
// They write through the same element-to-file hooks as any application,
// report drops to the change tracking, and open the tool settings box
// (-79) where applications may add their items.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app_int.h"
#include "app/mdlstate.h"
#include "dgn/mdldgn.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "dlg/mdldlg.h"
#include "base/text_host.h"

namespace {

using mdlhost::sameName;

// Set while one of these commands starts (or restarts).
bool starting = false;

// Sets the flag for the life of one start, so hostCommandStarting() reports it while a command or
// restart function runs; copying is deleted because a copy's destructor would clear the flag
// early.
struct Starting {
    Starting() { starting = true; }
    ~Starting() { starting = false; }
    Starting(const Starting &) = delete;
    Starting &operator=(const Starting &) = delete;
};


// One host command: the two keyin words (compared without case), the task and number a queued
// command names it by, and the function that starts it with the rest of the keyin, filling why
// when it fails.
struct HostCommand {
    const char *word1, *word2;
    const char *task;
    uint32_t number;
    int (*start)(const std::string &rest, std::string *why);
};

// The type is masked with ELM_TYPE_MASK so flag bits do not matter; only these four header types
// have components a drop can split out.
bool isHeader(const MSElement &el)
{
    switch (el.ehdr.type & ELM_TYPE_MASK) {
    case CELL_HEADER_ELM:
    case TEXT_NODE_ELM:
    case CMPLX_STRING_ELM:
    case CMPLX_SHAPE_ELM: return true;
    default: return false;
    }
}

// Writes the components of the header at pos as elements of their own,
// deletes the header, and reports the new elements.  The components keep
// their own attribute data; the header's goes with it.  0, or an error.
int dropAt(DgnModelRefP model, uint32_t pos)
{
    if (!mdlModelRef_isActiveModel(model))
        return DGNERR_NOMODEL;
    MSElementDescr *old = nullptr;
    // A read that returns 0 or gives no descriptor counts as nothing found at pos.
    if (mdlElmdscr_read(&old, pos, model, 0, nullptr) == 0 || old == nullptr)
        return DGNERR_NOTFOUND;
    // A header with no components cannot be dropped; old is freed on every early return.
    if (!isHeader(old->el) || old->h.firstElem == nullptr) {
        mdlElmdscr_freeAll(&old);
        return DGNERR_BADELEMENT;
    }
    MSElementDescr *parts = nullptr;
    // Components are written from a duplicate, so old stays whole for the undoable delete and for
    // the change-tracking report.
    if (mdlElmdscr_duplicate(&parts, old) != 0 || parts == nullptr) {
        mdlElmdscr_freeAll(&old);
        return DGNERR_BADELEMENT;
    }
    // The writes and the delete form one undo group, so a failure is taken back with one
    // mdlhost_undoLast.
    mdlUndo_startGroup();
    std::vector<uint32_t> written;
    int rc = 0;
    MSElementDescr *c = parts->h.firstElem;
    // The header's chain is detached, so freeing parts later frees only the header and not the
    // components freed one by one in the loop.
    parts->h.firstElem = nullptr;
    while (c != nullptr) {
        MSElementDescr *next = c->h.next;
        // Each component is unlinked and loses its complex bit, model and file position, so
        // mdlElmdscr_add writes it as a new standalone element.
        c->h.next = c->h.previous = c->h.myHeader = nullptr;
        c->el.ehdr.type &= ~ELM_COMPLEX_BIT;
        c->h.dgnModelRef = MDLHOST_NO_MODEL;
        c->h.filePos = 0;
        // After the first failed write, the remaining components are only freed and not written.
        if (rc == 0) {
            uint32_t at = mdlElmdscr_add(c);
            if (at != 0)
                written.push_back(at);
            else
                rc = mdlErrno != 0 ? mdlErrno : DGNERR_REFUSED;
        }
        mdlElmdscr_freeAll(&c);
        c = next;
    }
    mdlElmdscr_freeAll(&parts);
    // A component that could not be written keeps the element whole.
    if (rc == 0)
        rc = mdlElmdscr_undoableDelete(old, pos, 0);
    mdlUndo_endGroup();
    // Undoing the group removes the components already written, so the design file keeps the
    // header as it was.
    if (rc != 0) {
        mdlhost_undoLast();
        mdlElmdscr_freeAll(&old);
        return rc;
    }
    // The written elements are read back into one linked chain for the change tracking; positions
    // that cannot be read are skipped, and nothing is reported when none could be read.
    MSElementDescr *chain = nullptr, *last = nullptr;
    for (uint32_t at : written) {
        MSElementDescr *d = nullptr;
        if (mdlElmdscr_read(&d, at, model, 0, nullptr) == 0 || d == nullptr)
            continue;
        if (last == nullptr)
            chain = d;
        else {
            last->h.next = d;
            d->h.previous = last;
        }
        last = d;
    }
    if (chain != nullptr)
        mdlhost_changeTrack(CHANGE_TRACK_ACTION_DROP, model, pos, old, chain);
    mdlElmdscr_freeAll(&chain);
    mdlElmdscr_freeAll(&old);
    return 0;
}

// The element a data point located, offered once more as taken.
bool takeCurrent(DgnModelRefP &model, uint32_t &pos)
{
    // The current element comes with its model; the last data point is handed over when one
    // exists, and the element counts as taken only when the locate filter returns 1.
    model = MDLHOST_NO_MODEL;
    pos = mdlElement_getFilePos(FILEPOS_CURRENT, &model);
    DPoint3d at{};
    int view = 0;
    bool havePoint = mdlState_getDataPoint(&at, &view) == 0;
    return pos != 0 && mdlhost_locateTake(model, pos, havePoint ? &at : nullptr, view) == 1;
}

// Errors of dropAt are dropped here, since the command state does not use the results of its
// functions.
int dropAccept()
{
    DgnModelRefP model;
    uint32_t pos;
    if (takeCurrent(model, pos))
        dropAt(model, pos);
    return 0;
}

// Declared ahead because each restart function passes itself as its own restart function.
int dropComplexRestart();
int dropCellRestart();
int dropElementRestart();

// What a drop command takes.
enum class DropKind { complex, cells, any };

// The search mask is set after the command starts, because starting a command resets the locate
// settings.
int startDrop(DropKind kind, MdlStateFunc restart)
{
    Starting scope;
    if (mdlState_startModifyCommand(restart, dropAccept, nullptr, nullptr, nullptr, 0, 0, 0, 0) != 0)
        return -1;
    const int complexTypes[] = {TEXT_NODE_ELM, CMPLX_STRING_ELM, CMPLX_SHAPE_ELM};
    const int cellTypes[] = {CELL_HEADER_ELM};
    const int anyTypes[] = {CELL_HEADER_ELM, TEXT_NODE_ELM, CMPLX_STRING_ELM, CMPLX_SHAPE_ELM};
    switch (kind) {
    case DropKind::cells: mdlLocate_setElemSearchMask(1, cellTypes); break;
    case DropKind::complex: mdlLocate_setElemSearchMask(3, complexTypes); break;
    case DropKind::any: mdlLocate_setElemSearchMask(4, anyTypes); break;
    }
    return 0;
}

// A restart runs startDrop again, so the same mask is set again after each element.
int dropComplexRestart() { return startDrop(DropKind::complex, dropComplexRestart); }
int dropCellRestart() { return startDrop(DropKind::cells, dropCellRestart); }
int dropElementRestart() { return startDrop(DropKind::any, dropElementRestart); }

int dropComplexCommand(const std::string &, std::string *) { return dropComplexRestart(); }
int dropCellCommand(const std::string &, std::string *) { return dropCellRestart(); }
int dropElementCommand(const std::string &, std::string *) { return dropElementRestart(); }

// Runs for each fence element; only the element at the current position is read, to check its
// type, and anything that is not a header is left alone.
int fenceDropContent()
{
    DgnModelRefP model = MDLHOST_NO_MODEL;
    uint32_t pos = mdlElement_getFilePos(FILEPOS_CURRENT, &model);
    MSElement *el = new MSElement;
    if (pos != 0 && mdlElement_read(el, model, pos) == 0 && isHeader(*el))
        dropAt(model, pos);
    delete el;
    return 0;
}

// No data-point or reset function is given, so a data point processes the fence.
int fenceDropCommand(const std::string &, std::string *why)
{
    Starting scope;
    if (mdlState_startFenceCommand(fenceDropContent, nullptr, nullptr, nullptr, 0, 0, 0) != 0) {
        *why = "the fence command did not start";
        return -1;
    }
    return 0;
}

// Modify moves the element it takes by this offset (UOR).  As the
// platform's, it builds a complex element anew: its header's attribute
// data (its database links) do not come along.
DPoint3d modifyOffset{};

int modifyAccept()
{
    DgnModelRefP model;
    uint32_t pos;
    if (!takeCurrent(model, pos) || !mdlModelRef_isActiveModel(model))
        return 0;
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_read(&d, pos, model, 0, nullptr) == 0 || d == nullptr)
        return 0;
    // The offset is applied as a pure translation of an identity transform; a header loses its
    // attribute data before the rewrite at the same position.
    Transform t{};
    mdlTMatrix_getIdentity(&t);
    mdlTMatrix_translate(&t, &t, modifyOffset.x, modifyOffset.y, modifyOffset.z);
    mdlElmdscr_transform(d, &t);
    if (isHeader(d->el))
        mdlElmdscr_stripAttributes(d);
    mdlElmdscr_rewrite(d, nullptr, pos);
    mdlElmdscr_freeAll(&d);
    return 0;
}

// No search mask is set here, so any element the reset locate settings allow can be modified.
int modifyRestart()
{
    Starting scope;
    return mdlState_startModifyCommand(modifyRestart, modifyAccept, nullptr, nullptr, nullptr, 0, 0, 0, 0);
}

// The same, for cells and complex elements only.
int modifyComplexRestart()
{
    Starting scope;
    if (mdlState_startModifyCommand(modifyComplexRestart, modifyAccept, nullptr, nullptr, nullptr, 0, 0, 0, 0) != 0)
        return -1;
    const int types[] = {CELL_HEADER_ELM, TEXT_NODE_ELM, CMPLX_STRING_ELM, CMPLX_SHAPE_ELM};
    mdlLocate_setElemSearchMask(4, types);
    return 0;
}

// The offset DX,DY (master units) of a modify keyin into modifyOffset.
bool readOffset(const std::string &rest, const char *usage, std::string *why)
{
    DPoint3d by{};
    if (!rest.empty()) {
        char tail = 0;
        // The trailing %c catches extra text: "2,3" gives n == 2 and is accepted, "2,3 x" gives 3
        // and "2" gives 1, both rejected with usage.
        int n = std::sscanf(rest.c_str(), "%lf,%lf %c", &by.x, &by.y, &tail);
        if (n != 2) {
            *why = usage;
            return false;
        }
        // Master units become UOR: with 1000 UOR per master, "2,3" becomes (2000, 3000, 0); z
        // stays 0, and an empty rest gives no move.
        double uor = mdlModelRef_getUorPerMaster(MDLHOST_NO_MODEL);
        by.x *= uor;
        by.y *= uor;
    }
    modifyOffset = by;
    return true;
}

int modifyCommand(const std::string &rest, std::string *why)
{
    return readOffset(rest, "modify element [DX,DY] (master units)", why) ? modifyRestart() : -1;
}

int modifyComplexCommand(const std::string &rest, std::string *why)
{
    return readOffset(rest, "modify complex [DX,DY] (master units)", why) ? modifyComplexRestart() : -1;
}

// Looked up in order by word pair and by task and number; no two entries share either.
const HostCommand kCommands[] = {
    {"drop", "complex", "DROP", MDLHOST_CMD_DROP_COMPLEX, dropComplexCommand},
    {"drop", "cell", "DROP", MDLHOST_CMD_DROP_CELL, dropCellCommand},
    {"fence", "drop", "USTN", MDLHOST_CMD_FENCE_DROP, fenceDropCommand},
    {"modify", "element", "USTN", MDLHOST_CMD_MODIFY_ELEMENT, modifyCommand},
    {"drop", "element", "USTN", MDLHOST_CMD_DROP_ELEMENT, dropElementCommand},
    {"modify", "complex", "USTN", MDLHOST_CMD_MODIFY_COMPLEX, modifyComplexCommand},
};

// A tool settings box that already exists is kept; the current application is cleared while
// creating it, so no application owns it, then restored.
void openToolSettings()
{
    if (mdlDialog_findByTypeAndId(RTYPE_DialogBox, MDLHOST_DIALOG_TOOLSETTINGS, nullptr) != nullptr)
        return;
    MdlDesc *was = mdlhost_setCurrMdlDesc(nullptr);
    mdlhost_createDialog(MDLHOST_DIALOG_TOOLSETTINGS, "Tool Settings", 200, 40);
    mdlhost_setCurrMdlDesc(was);
}

} // namespace

// Takes the first two words split at blanks or tabs; restAt is just past the second word, with its
// following blanks not skipped: "DROP cell  x" gives restAt 9. With one word, b is empty and
// nothing matches.
bool mdlhost::matchHostCommand(std::string_view keyin, const char *&task, uint32_t &number, size_t &restAt)
{
    size_t i = 0;
    auto word = [&](std::string_view &w) {
        while (i < keyin.size() && (keyin[i] == ' ' || keyin[i] == '\t'))
            i++;
        size_t start = i;
        while (i < keyin.size() && keyin[i] != ' ' && keyin[i] != '\t')
            i++;
        w = keyin.substr(start, i - start);
    };
    std::string_view a, b;
    word(a);
    word(b);
    for (const HostCommand &c : kCommands)
        if (sameName(a, c.word1) && sameName(b, c.word2)) {
            task = c.task;
            number = c.number;
            restAt = i;
            return true;
        }
    return false;
}

bool mdlhost::isHostTask(std::string_view task)
{
    for (const HostCommand &c : kCommands)
        if (sameName(task, c.task))
            return true;
    return false;
}

void mdlhost::prepareHostCommand() { openToolSettings(); }

bool mdlhost::hostCommandStarting() { return starting; }

// The tool settings box opens before the start function runs; a failure that left why empty gets a
// general reason.
int mdlhost::runHostCommand(std::string_view task, uint32_t number, const std::string &rest, std::string *why)
{
    for (const HostCommand &c : kCommands)
        if (sameName(task, c.task) && c.number == number) {
            openToolSettings();
            if (c.start(rest, why) != 0) {
                if (why->empty())
                    *why = "the command did not start";
                return MDLHOST_KEYIN_FAILED;
            }
            return MDLHOST_KEYIN_OK;
        }
    // The task is printed by its length because a string_view need not end in a null; snprintf
    // cuts the text at 80 bytes.
    char text[80];
    std::snprintf(text, sizeof text, "the host has no command 0x%08X of %.*s", unsigned(number), int(task.size()),
                  task.data());
    *why = text;
    return MDLHOST_KEYIN_NOFUNC;
}
