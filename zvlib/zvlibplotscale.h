/* The process's list of plot scales ("1:500" and its value) with one of
   them active: the list the library starts with, the active scale told to
   every application, the list stored in resource files, and the scale
   dialog that edits it. */
#ifndef ZVLIB_PLOTSCALE_H
#define ZVLIB_PLOTSCALE_H

#include "mdlhost.h"
#include "rsc/mdlrsc.h"
#include "zvlib_common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The stored form: string list of this id, two members a row (the name,
   then the value as text); info field 0 of the active row's name is 1. */
#define ZVLIB_PLOTSCALE_LIST 20001
/* The scale dialog and its list box, brought up to date on a read. */
#define ZVLIB_PLOTSCALE_DIALOG 20026
#define ZVLIB_PLOTSCALE_LISTBOX 20010

/* Replaces the list by the one stored in handle: each row is made from its
   name, then its value cell takes the stored value text; the first row
   whose name is flagged becomes active (row 0 when none is); the active
   scale is that row's value when it is a number above 0, else 1.0.  An
   open scale dialog shows the new list; when the active scale changed by
   more than the host's epsilon, the other applications hear of it through
   their scale functions.  Returns 0, or ZVLIB_FAILURE with the list
   unchanged when there is no stored list, it holds no row (the list always
   keeps one), or the library has not started. */
ZVLIB_API int zvlibPlotScale_readSettings(RscFileHandle handle);

/* The list at the library's start-up: the resource file that
   configuration variable ZV_PLOTSCALES names, found along ZV_DATA and read
   read-only, else (undefined, not found, not readable, no list in it) the
   15 built-in scales with "1:1" active at 1.0.  Returns 0 when the file's
   list was taken, 1 when the built-in one was, ZVLIB_FAILURE when the
   library has not started. */
ZVLIB_API int zvlibPlotScale_loadStartupList(void);

/* The active scale of the process (null before the library started). */
ZVLIB_API double *zvlibPlotScale_getActiveScaleP(void);
/* Makes the first row whose value lies within the host's epsilon of scale
   active: the active scale takes that row's value, the items of synonym
   20005 are synchronised and the applications hear of it (the caller's
   own scale function too when notifyAll is set).  A scale within epsilon
   of the active one changes nothing.  Returns 0; ZVLIB_FAILURE, nothing
   changed, when no row carries the scale or there is no list. */
ZVLIB_API int zvlibPlotScale_setActiveScale(double scale, int notifyAll);
/* Stores the list in handle as string list ZVLIB_PLOTSCALE_LIST.  Returns
   the store's result; ZVLIB_FAILURE without a list. */
ZVLIB_API int zvlibPlotScale_saveSettings(RscFileHandle handle);
/* The scale dialog (modal).  Afterwards the scale option button of every
   open library dialog shows the names again. */
ZVLIB_API void zvlibPlotScale_dialogOpen(void);

/* A new last row made from name: its value is b / a for a name "a:b" of two
   numbers above 0, else the number after the name's first two characters
   (0 when there is none).  Returns the row, -1 when it cannot be made. */
ZVLIB_API int plotScale_addScaleRow(ListModel *model, const char *name);
/* The end of an in-place edit of cell (row, column) with text: a value
   above 0 stays, any other becomes 1.0; a name "a:b" sets the value to
   b / a; every value is written "%.6f".  Returns 0, ZVLIB_FAILURE for a
   cell outside the list. */
ZVLIB_API int plotScale_editCell(int row, int column, const char *text);
/* The add (0) and remove (1) actions on the selected row (-1: none, and
   nothing is done).  Returns 0 when the list changed. */
ZVLIB_API int plotScale_addOrRemove(int action, int selectedRow);
/* The scale dialog's hooks (library start-up). */
ZVLIB_API void plotScale_publishHooks(void);

#define ZVLIB_PLOTSCALE_SYNONYM 20005
#define ZVLIB_PLOTSCALE_OPTION 20016 /* the scale option button of the print dialogs */
#define ZVLIB_PLOTSCALE_DESCRIPTION "Plotscales"

#ifdef __cplusplus
}
#endif

#endif
