// The command state machine and the input it takes.
//
//   log       the command-state log
//   commands  starting, ending and restarting commands
//   input     data points, resets and cursor moves
//
// Every start ends the running command (its end function runs) and resets
// the locate; then, by command:
//   default, primitive  data point -> locate (the current element)
//   modify              data point -> locate -> accept
//                       reset -> reset function, else restart function
//   fence               data point -> data-point function, else mdlFence_process
//                       reset -> reset function
//   any command         cursor move -> erase the transient display, dynamics
//   restart: end, then the restart function, else the starting command again
#include "app/mdlapp.h"

#include <climits>
#include <string>

#include "app_int.h"
#include "dgn/mdldgn.h"
#include "dgn/mdlscan.h"

// --- log ------------------------------------------------------------------

namespace {

std::string stateLog;

// A long session keeps the newest lines only.
void noteState(const std::string &line)
{
    constexpr size_t kMost = 64 * 1024;
    if (stateLog.size() + line.size() > kMost)
        stateLog.erase(0, stateLog.find('\n', stateLog.size() / 2) + 1);
    stateLog += line + "\n";
}

} // namespace

const char *mdlhost_commandStateLog(void) { return stateLog.c_str(); }

void mdlhost_clearCommandStateLog(void) { stateLog.clear(); }

// --- commands -------------------------------------------------------------

namespace {

struct Command {
    int kind = MDLHOST_COMMAND_DEFAULT;
    MdlDesc *owner = nullptr;   // current while its functions run
    uint32_t number = 0;        // the command whose function started it; 0: none
    MdlStateFunc restart = nullptr;
    MdlStateFunc accept = nullptr; // modify: accept; fence: data point
    MdlStateFunc reset = nullptr;
    MdlStateFunc end = nullptr;
    MdlStateFunc dynamics = nullptr;
};
Command current;
bool restarting = false;

int call(MdlDesc *owner, MdlStateFunc fn)
{
    return dlmSystem_callAnyFunction(owner, reinterpret_cast<MdlFunctionP>(fn), "");
}

// Ends the running command; the next one starts from the normal locate.
void endCurrent()
{
    Command ended = current;
    current = Command{};
    mdlhost_fenceCommandClear();
    mdlhost_transientClear(); // its dynamics leave nothing on the screen
    if (ended.end != nullptr)
        call(ended.owner, ended.end);
    // The applications' locate functions watch the host's own commands.
    if (mdlhost::hostCommandStarting())
        mdlLocate_normal();
    else
        mdlhost_locateReset();
}

Command begin(int kind)
{
    endCurrent();
    Command c;
    c.kind = kind;
    c.owner = mdlSystem_getCurrMdlDesc();
    c.number = c.owner != nullptr ? *mdlCommandNumberP : 0;
    return c;
}

} // namespace

void mdlhost::forgetCommandState(const MdlDesc *desc)
{
    if (current.owner == desc && desc != nullptr) {
        current = Command{};
        mdlhost_fenceCommandClear();
        mdlhost_transientClear();
    }
    mdlhost_locateForget(const_cast<MdlDesc *>(desc));
}

void mdlState_startDefaultCommand(void)
{
    current = begin(MDLHOST_COMMAND_DEFAULT);
    noteState("default");
}

int mdlState_startPrimitive(int state, int prompt)
{
    current = begin(MDLHOST_COMMAND_PRIMITIVE);
    noteState("primitive " + std::to_string(state) + " " + std::to_string(prompt));
    return 0;
}

int mdlState_startModifyCommand(MdlStateFunc restart, MdlStateFunc accept, MdlStateFunc, MdlStateFunc,
                                MdlStateFunc, int messageIndex, int promptIndex, int, int)
{
    if (accept == nullptr)
        return -1;
    Command c = begin(MDLHOST_COMMAND_MODIFY);
    c.restart = restart;
    c.accept = accept;
    current = c;
    noteState("modify " + std::to_string(messageIndex) + " " + std::to_string(promptIndex));
    return 0;
}

int mdlState_startFenceCommand(MdlFenceStateFunc content, MdlFenceStateFunc, MdlFenceStateFunc dataPoint,
                               MdlFenceStateFunc reset, int, int, int)
{
    if (content == nullptr)
        return mdlErrno = DGNERR_BADARG;
    Command c = begin(MDLHOST_COMMAND_FENCE);
    c.accept = dataPoint;
    c.reset = reset;
    current = c;
    return mdlhost_fenceCommandSet(content);
}

int mdlState_setFunction(int type, MdlStateFunc fn)
{
    switch (type) {
    case MDLSTATE_DATAPOINT:
        current.accept = fn;
        return 0;
    case MDLSTATE_RESET:
        current.reset = fn;
        return 0;
    case MDLSTATE_END:
        current.end = fn;
        return 0;
    case MDLSTATE_DYNAMICS:
        current.dynamics = fn;
        return 0;
    default:
        return -1;
    }
}

void mdlState_restartCurrentCommand(void)
{
    noteState("restart");
    // A restart function that asks for a restart would never return.
    if (restarting)
        return;
    Command c = current;
    if (c.kind == MDLHOST_COMMAND_MODIFY ? c.restart == nullptr : c.number == 0 || c.owner == nullptr)
        return;
    restarting = true;
    endCurrent();
    if (c.kind == MDLHOST_COMMAND_MODIFY)
        call(c.owner, c.restart);
    else {
        std::string why;
        mdlhost::runCommand(c.owner, c.number, "", &why);
    }
    restarting = false;
}

int mdlhost_commandKind(void) { return current.kind; }

// --- input ----------------------------------------------------------------

namespace {
// The last data point given to a command, as it came (design coordinates).
bool havePoint = false;
DPoint3d lastPoint{};
int lastView = 0;
// The cursor's last position, likewise.
bool haveCursor = false;
DPoint3d cursorPoint{};
int cursorView = 0;
} // namespace

int mdlState_getCursorPoint(DPoint3d *point, int *view)
{
    if (!haveCursor)
        return -1;
    if (point != nullptr)
        *point = cursorPoint;
    if (view != nullptr)
        *view = cursorView;
    return 0;
}

int mdlhost_cursorMove(const DPoint3d *point, int view)
{
    if (point == nullptr)
        return -1;
    haveCursor = true;
    cursorPoint = *point;
    cursorView = view;
    // The frames drawn at the last position go before the new ones come.
    mdlhost_transientClear();
    Command c = current;
    if (c.dynamics != nullptr)
        call(c.owner, c.dynamics);
    return 0;
}

int mdlState_getDataPoint(DPoint3d *point, int *view)
{
    if (!havePoint)
        return -1;
    if (point != nullptr)
        *point = lastPoint;
    if (view != nullptr)
        *view = lastView;
    return 0;
}

int mdlhost_dataPoint(const DPoint3d *point, int view, double tolerance, uint32_t *pos)
{
    if (pos != nullptr)
        *pos = 0;
    Command c = current;
    if (point != nullptr) {
        havePoint = true;
        lastPoint = *point;
        lastView = view;
    }
    // A primitive command with a data-point function places by itself.
    if (c.kind == MDLHOST_COMMAND_PRIMITIVE && c.accept != nullptr) {
        call(c.owner, c.accept);
        return 0;
    }
    if (c.kind == MDLHOST_COMMAND_FENCE) {
        if (c.accept != nullptr) {
            call(c.owner, c.accept);
            return 0;
        }
        // The content function is the owner's, as its own functions are.
        MdlDesc *outer = mdlhost_setCurrMdlDesc(c.owner != nullptr ? c.owner : mdlSystem_getCurrMdlDesc());
        int rc = mdlFence_process(0);
        mdlhost_setCurrMdlDesc(outer);
        return rc;
    }
    uint32_t at = 0;
    int rc = mdlhost_locateElement(&at, point, tolerance, view);
    if (rc != 0)
        return rc;
    if (pos != nullptr)
        *pos = at;
    if (c.kind == MDLHOST_COMMAND_MODIFY && c.accept != nullptr)
        call(c.owner, c.accept);
    return 0;
}

int mdlhost_reset(void)
{
    Command c = current;
    if (c.reset != nullptr)
        call(c.owner, c.reset);
    else if (c.kind == MDLHOST_COMMAND_MODIFY && c.restart != nullptr)
        call(c.owner, c.restart);
    return 0;
}

// --- the bell ----------------------------------------------------------------

namespace {
int beeps = 0;
} // namespace

void mdlUtil_beep(int count)
{
    if (count > 0)
        beeps = count > INT_MAX - beeps ? INT_MAX : beeps + count;
}

int mdlhost_beepCount(void) { return beeps; }
