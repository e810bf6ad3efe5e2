/* The command state: which command takes the user's data points, resets
   and cursor moves, the functions it gave for them, and its end.  With no
   screen the input arrives from keyins ("point", "reset", "cursor") and
   tests (mdlhost_dataPoint, mdlhost_reset, mdlhost_cursorMove), the way a
   view would deliver it. */
#ifndef MDLHOST_STATE_H
#define MDLHOST_STATE_H

#include "base/host_export.h"
#include "base/mdlbase.h"
#include "dgn/mdlscan.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A function of the command state; it runs with the application that
   started the command current.  Results are not used. */
typedef int (*MdlStateFunc)(void);

/* Commands:
     default   no command of an application: a data point locates an element
               and makes it the current one
     primitive a placement the application drives itself: a data point calls
               its data-point function (mdlState_setFunction), else locates
     modify    each data point locates an element (the locate settings and
               filter in force, MDLLOCATE_STAGE_POINT) and calls the accept
               function with it as the current element
     fence     a data point calls the data-point function, else processes
               the fence (mdlFence_process)
   Starting a command ends the one that ran: its end function runs, then the
   locate settings, functions and cursor are reset (mdlhost_locateReset).
   Each start, and each restart, is recorded as a line of the command-state
   log ("default", "primitive STATE PROMPT", "modify MESSAGE PROMPT",
   "restart"; a fence command is not logged). */
#define MDLHOST_COMMAND_DEFAULT 0
#define MDLHOST_COMMAND_PRIMITIVE 1
#define MDLHOST_COMMAND_MODIFY 2
#define MDLHOST_COMMAND_FENCE 3
MDLHOST_API void mdlState_startDefaultCommand(void);
MDLHOST_API int mdlState_startPrimitive(int state, int prompt);
/* restart starts the command again (after each element, and on a reset
   unless a reset function is set); accept takes each located element;
   dynamics, show and clean are kept for the callers but never called, as
   are the message and prompt numbers, modifyInPlace and points.  0, -1
   without an accept function (the running command stays). */
MDLHOST_API int mdlState_startModifyCommand(MdlStateFunc restart, MdlStateFunc accept, MdlStateFunc dynamics,
                                            MdlStateFunc show, MdlStateFunc clean, int messageIndex,
                                            int promptIndex, int modifyInPlace, int points);
/* content is called per fence element (mdlFence_process); dataPoint (may be
   null) is what a data point calls; reset (may be null) what a reset
   calls; outline, the numbers and modifyFlags are kept for the callers'
   signature.  0, DGNERR_BADARG without content (the running command
   stays). */
MDLHOST_API int mdlState_startFenceCommand(MdlFenceStateFunc content, MdlFenceStateFunc outline,
                                           MdlFenceStateFunc dataPoint, MdlFenceStateFunc reset, int messageIndex,
                                           int promptIndex, int modifyFlags);
/* The last data point a command was given (design coordinates, as the view
   delivered it) and its view; -1 before the first one.  A primitive
   command's data-point function reads it here. */
MDLHOST_API int mdlState_getDataPoint(DPoint3d *point, int *view);
/* The cursor's last position (design coordinates) and its view; -1 before
   the cursor first moved.  A dynamics function reads it here. */
MDLHOST_API int mdlState_getCursorPoint(DPoint3d *point, int *view);
/* Sets a function of the running command: MDLSTATE_DATAPOINT the accept
   (modify) or data-point (primitive, fence) function, MDLSTATE_RESET the
   reset function, MDLSTATE_END the function that runs when the command
   ends (any command, also the default and primitive ones),
   MDLSTATE_DYNAMICS the function that draws at the cursor each time it
   moves (mdlhost_cursorMove), in MDLHOST_DRAW_DYNAMICS.  fn null removes
   it.  0, -1 for another type. */
/* The platform's numbers, which the applications pass as they are. */
#define MDLSTATE_DATAPOINT 1
#define MDLSTATE_RESET 2
#define MDLSTATE_END 5
#define MDLSTATE_DYNAMICS 4
MDLHOST_API int mdlState_setFunction(int type, MdlStateFunc fn);
/* Ends the running command (its end function runs) and starts it again: a
   modify command by its restart function, any other command that an
   application's command function started by running that command again
   (with an empty text).  A restart asked for while one runs is only
   logged. */
MDLHOST_API void mdlState_restartCurrentCommand(void);
/* MDLHOST_COMMAND_* of the running command. */
MDLHOST_API int mdlhost_commandKind(void);

/* A data point at point (current coordinates) in view; tolerance is the
   locate's (current coordinates).  Default and primitive commands: the
   located element becomes the current one (*pos, may be null, gets it).
   Modify: the accept function runs with it.  Fence: the data-point
   function, else the fence is processed.  0; DGNERR_NOTFOUND (nothing
   located, or no fence to process), or another error of the locate or the
   fence. */
MDLHOST_API int mdlhost_dataPoint(const DPoint3d *point, int view, double tolerance, uint32_t *pos);
/* A reset: the reset function of a modify or fence command, else a modify
   command's restart function; nothing in other commands.  Returns 0. */
MDLHOST_API int mdlhost_reset(void);
/* The cursor moves to point (design coordinates) in view, as a screen
   would report it: the transient display is erased and the running
   command's dynamics function (if any) runs with its owner current and
   draws there.  The transient display is also erased when a command ends.
   0; -1 for a null point. */
MDLHOST_API int mdlhost_cursorMove(const DPoint3d *point, int view);

MDLHOST_API const char *mdlhost_commandStateLog(void);
MDLHOST_API void mdlhost_clearCommandStateLog(void);

/* Sounds the bell count times: with no screen, counted for tests. */
MDLHOST_API void mdlUtil_beep(int count);
MDLHOST_API int mdlhost_beepCount(void);

#ifdef __cplusplus
}
#endif

#endif
