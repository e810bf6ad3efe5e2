// Undo: the adds, deletes and rewrites of elements recorded in steps (one
// per outermost undo group, else one per change), and taking the newest
// step back.  A change names its element by model handle and unique id,
// which survive moves and compresses; a deleted record keeps its bytes, so
// bringing it back restores its id, attributes and linkages, and a rewrite
// keeps the form it replaced.
#include <cstdint>
#include <deque>
#include <vector>

#include "dgnstore_int.h"

namespace {

enum class Kind { Added, Deleted, Rewritten };

struct Change {
    Kind kind;
    DgnModelRefP handle; // a handle of its own, never reused
    uint64_t uid;
    uint64_t serial;             // order of recording, for a command's rollback
    std::vector<uint8_t> before; // Rewritten: the stored form it replaced
};

struct Step {
    std::vector<Change> changes;
    size_t bytes = 0;       // of the rewrites' stored forms
    bool truncated = false; // too large to keep whole: cannot be taken back
};

// A step of more changes or bytes is not kept whole (an import of a large
// file in one group); taking back part of it would leave the file half
// undone.
constexpr size_t kMaxChangesPerStep = size_t(1) << 18;
constexpr size_t kMaxBytesPerStep = size_t(64) << 20;

std::deque<Step> steps; // oldest first
Step open;              // the changes of the group open now
int depth = 0;          // groups open
bool replaying = false; // changes made by an undo are not recorded
uint64_t nextSerial = 1;
uint64_t commandMark = 0; // first serial of the running command

void pushStep(Step &&s)
{
    if (s.changes.empty() && !s.truncated)
        return;
    steps.push_back(std::move(s));
    while (steps.size() > MDLHOST_UNDO_STEPS)
        steps.pop_front();
}

void note(Kind kind, DgnModelRefP handle, uint64_t uid, std::vector<uint8_t> &&before = {})
{
    if (replaying || handle == MDLHOST_NO_MODEL)
        return;
    const size_t bytes = before.size();
    Change c{kind, handle, uid, nextSerial++, std::move(before)};
    if (depth == 0) {
        Step s;
        s.bytes = bytes;
        s.changes.push_back(std::move(c));
        pushStep(std::move(s));
        return;
    }
    if (open.truncated)
        return;
    if (open.changes.size() >= kMaxChangesPerStep || open.bytes + bytes > kMaxBytesPerStep) {
        open.truncated = true;
        open.changes.clear();
        open.changes.shrink_to_fit();
        open.bytes = 0;
        return;
    }
    open.bytes += bytes;
    open.changes.push_back(std::move(c));
}

} // namespace

namespace mdlhost::dgn {

void undoNoteAdd(DgnModelRefP handle, uint64_t uid) { note(Kind::Added, handle, uid); }

void undoNoteDelete(DgnModelRefP handle, uint64_t uid) { note(Kind::Deleted, handle, uid); }

void undoNoteRewrite(DgnModelRefP handle, uint64_t uid, std::vector<uint8_t> &&before)
{
    note(Kind::Rewritten, handle, uid, std::move(before));
}

bool undoRecording() { return !replaying; }

void undoCommandBegin() { commandMark = nextSerial; }

void undoCommandRollback()
{
    // The command's changes are gone from the files: nothing to take back.
    auto drop = [](Step &s) {
        while (!s.changes.empty() && s.changes.back().serial >= commandMark) {
            s.bytes -= s.changes.back().before.size();
            s.changes.pop_back();
        }
    };
    drop(open);
    while (!steps.empty()) {
        Step &s = steps.back();
        drop(s);
        if (!s.changes.empty() || s.truncated)
            break;
        steps.pop_back();
    }
}

} // namespace mdlhost::dgn

int mdlUndo_startGroup(void)
{
    depth++;
    return 0;
}

int mdlUndo_endGroup(void)
{
    if (depth == 0)
        return -1;
    if (--depth == 0) {
        pushStep(std::move(open));
        open = Step{};
    }
    return 0;
}

int mdlhost_undoLast(void)
{
    if (steps.empty())
        return 0;
    Step s = std::move(steps.back());
    steps.pop_back();
    if (s.truncated)
        return mdlErrno = DGNERR_FILEFULL;
    replaying = true;
    int undone = 0, error = 0;
    for (auto it = s.changes.rbegin(); it != s.changes.rend(); ++it) {
        int rc = it->kind == Kind::Rewritten
                     ? mdlhost::dgn::rewriteByUid(it->handle, it->uid, it->before)
                     : mdlhost::dgn::setDeletedByUid(it->handle, it->uid, it->kind == Kind::Added);
        if (rc == 0)
            undone++;
        else if (rc != DGNERR_NOTFOUND && rc != DGNERR_NOMODEL && error == 0)
            error = rc;
    }
    replaying = false;
    if (error != 0)
        return mdlErrno = error;
    mdlErrno = 0;
    return undone;
}

int mdlhost_undoSteps(void) { return int(steps.size()); }

void mdlhost_undoClear(void)
{
    steps.clear();
    open = Step{};
    depth = 0;
}
