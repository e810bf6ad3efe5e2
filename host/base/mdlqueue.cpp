// The input queue: keyins and commands that any floor may post; the frame
// runs them from the host loop (app/mdlkeyin.cpp).
#include <deque>
#include <string>

#include "base/base_host.h"
#include "base/mdlbase.h"

namespace {

// Shared by every sender. takeInput removes from the front, and atFront requests also insert
// there, so such an entry runs next.
std::deque<mdlhost::QueuedInput> queue;

std::string taskOrCurrent(const char *taskId)
{
    // A null or empty task id falls back to the current task's id.
    return taskId && taskId[0] ? taskId : mdlSystem_getCurrTaskID(1);
}

} // namespace

int mdlInput_sendKeyin(const char *keyin, int, int, const char *)
{
    if (keyin == nullptr)
        return -1;
    queue.push_back({MDLHOST_INPUT_KEYIN, keyin, 0, ""});
    return 0;
}

int mdlInput_sendKeyinFrom(const char *keyin, int, int atFront, const char *)
{
    if (keyin == nullptr)
        return -1;
    mdlhost::QueuedInput in{MDLHOST_INPUT_KEYIN, keyin, 0, ""};
    // Each front insert goes before earlier ones, so two front inserts run in reverse order.
    if (atFront)
        queue.push_front(std::move(in));
    else
        queue.push_back(std::move(in));
    return 0;
}

int mdlInput_sendCommand(uint32_t cmdNumber, const char *unparsed, int, const char *taskId, int)
{
    // A null unparsed text is queued as an empty one.
    queue.push_back({MDLHOST_INPUT_COMMAND, unparsed ? unparsed : "", cmdNumber, taskOrCurrent(taskId)});
    return 0;
}

int mdlDialog_cmdNumberQueue(int atFront, uint32_t cmdNumber, const char *taskId, int)
{
    mdlhost::QueuedInput in{MDLHOST_INPUT_COMMAND, "", cmdNumber, taskOrCurrent(taskId)};
    if (atFront)
        queue.push_front(std::move(in));
    else
        queue.push_back(std::move(in));
    return 0;
}

int mdlhost_inputQueueCount(void) { return int(queue.size()); }

int mdlhost_inputQueueEntry(int i, const char **text, uint32_t *cmdNumber, const char **taskId)
{
    // Entries are indexed from the front, so 0 is the next to run; an out-of-range index returns
    // 0.
    if (i < 0 || size_t(i) >= queue.size())
        return 0;
    const mdlhost::QueuedInput &in = queue[size_t(i)];
    // These pointers point into the queued entry, so they last only while that entry stays queued.
    if (text)
        *text = in.text.c_str();
    if (cmdNumber)
        *cmdNumber = in.number;
    if (taskId)
        *taskId = in.taskId.c_str();
    return in.kind;
}

void mdlhost_clearInputQueue(void) { queue.clear(); }

bool mdlhost::takeInput(QueuedInput &in)
{
    // On an empty queue, in is left untouched.
    if (queue.empty())
        return false;
    in = std::move(queue.front());
    queue.pop_front();
    return true;
}

// --- input filters ----------------------------------------------------------------

int mdlInput_setFunction(int kind, MdlInputFilterFunc fn)
{
    // Only the command filter kind is accepted, and only while an MDL descriptor is current.
    if (kind != MDLINPUT_COMMAND_FILTER || mdlSystem_getCurrMdlDesc() == nullptr)
        return -1;
    mdlSystem_setFunction(MDLHOST_HOOK_FAMILY + kind, reinterpret_cast<MdlFunctionP>(fn));
    return 0;
}

int mdlhost_filterInput(MdlInputRecord *input)
{
    if (input == nullptr || !mdlhost::anyHook(MDLHOST_HOOK_FAMILY + MDLINPUT_COMMAND_FILTER))
        return MDLINPUT_GO_ON;
    bool rejected = false;
    mdlhost::forEachHook(MDLHOST_HOOK_FAMILY + MDLINPUT_COMMAND_FILTER, [&](MdlDesc *desc, MdlFunctionP hook) {
        // After one filter rejects, later filters are not called.
        if (rejected)
            return;
        // Each filter sees the record as the host made it.
        MdlInputRecord copy = *input;
        // Only the copy is passed, so the caller's input is never changed by a filter.
        if (dlmSystem_callAnyFunction(desc, hook, "P", &copy) == MDLINPUT_REJECT)
            rejected = true;
    });
    return rejected ? MDLINPUT_REJECT : MDLINPUT_GO_ON;
}
