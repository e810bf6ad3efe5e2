/* The page preview: an application's named pages shown one at a time on a
   picture of the paper, printed through the output drivers, placed in the
   design, plotted to plot files and exported to a spreadsheet workbook.

   The application gives the page names and two functions, called through
   the host's dispatcher with the application current:
     page function      "IPPI" (index, name, MSElementDescr **page, flag):
                        stores a new descriptor of the page in *page (or
                        leaves it null); flag 1 when the page is placed for
                        keeping.  page is null in the spreadsheet export,
                        where the page only fills its form data.
     page-list function "P" (char ***names): the number of pages, with
                        *names pointed at their names. */
#ifndef ZVLIB_PREVIEW_H
#define ZVLIB_PREVIEW_H

#include <stdint.h>

#include "mdlhost.h"
#include "zvlib_common.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZVLIB_PREVIEW_DIALOG 20005
#define ZVLIB_PAGEINFO_DIALOG 20024
#define ZVLIB_PLACE_DIALOG 20012
#define ZVLIB_EXCEL_DIALOG 20023

/* The stored window size: 'FoDa' 20001 in the host's preference file, two
   i32 (width, height, pixels). */
#define ZVLIB_PREVIEW_SIZE_RTYPE MDLHOST_RTYPE('F', 'o', 'D', 'a')
#define ZVLIB_PREVIEW_SIZE_RID 20001
#define ZVLIB_PREVIEW_DEFAULT_WIDTH 600
#define ZVLIB_PREVIEW_DEFAULT_HEIGHT 400
/* Pages of one page list at most. */
#define ZVLIB_PREVIEW_MAX_PAGES 100000

/* A user print function prints page index itself instead of the library. */
typedef int (*ZvlibUserPrintFunc)(int page);

/* Opens the preview (modeless) on count pages named by names (copied),
   starting at startPage; remembers both functions and clears the user
   print function.  The result of opening the dialog: 0, or ZVLIB_FAILURE
   when it did not open. */
ZVLIB_API int zvlibPreview_dialogOpenExtended(int count, int startPage, char **names, MdlFunctionP pageFunction,
                                             MdlFunctionP pageListFunction);
ZVLIB_API int zvlibPreview_dialogOpen(int count, char **names, MdlFunctionP pageFunction,
                                     MdlFunctionP pageListFunction);
ZVLIB_API void zvlibPreview_setUserPrintFunction(ZvlibUserPrintFunc fn);
/* Copies what is given into the caller's spreadsheet template path and
   sheet name (cut to their fields). */
ZVLIB_API void zvlibPreview_setExcelTemplateNames(const char *templatePath, const char *sheetName);

/* The library's own uses. */
void preview_publishHooks(void);
/* Draws the current page into the preview db (its picture). */
void preview_drawPage(MSDialog *db);
/* Prints dscr into the paper's margin box through the current driver,
   turned by 90 degrees when it does not fit unturned (a turned copy is
   printed; dscr stays as it is). */
void preview_printPage(MSElementDescr *dscr);
/* The number of names of the preview's page list. */
int preview_pageCount(void);
/* Name of page index, null past the list. */
const char *preview_pageName(int index);
/* Calls the page function for page index: its descriptor into *dscr (null
   when the page gives none, or dscr null for a fill only); 0, or
   ZVLIB_FAILURE without a page function or page. */
int preview_callPageFunction(int index, MSElementDescr **dscr, int flag);
/* The first and last page of the caller's job (0 current, 1 all, 2 the
   range), clamped to the page list; false when it holds no page. */
int preview_jobPages(int *first, int *last);
/* 1 when the page turns on the paper (the print settings' orientation). */
int preview_pageTurns(const MSElementDescr *dscr);

/* Placement, plotting and the spreadsheet export. */
/* Starts the placement command (plotting non-zero: each page is placed,
   plotted and deleted again). */
void preview_startPlacement(int plotting);
/* The data point of the placement: the job's pages at point in view
   (design coordinates). */
int preview_placeAtPoint(const DPoint3d *point, int view);
/* Plotting through the host's plotter (output type 6): the plot descriptor
   from the print settings' plotter file; on OK of the print dialog the
   placement starts with plotting.  0, or ZVLIB_FAILURE when no descriptor
   could be made or the dialog was cancelled. */
int preview_plotPages(void);
/* The plot file of pageName: the folder MS_PLTFILES (else MS_TMP), the
   design file's base name, "_", the page name (any '\\', '/' or ':' made
   '_'), "." and extension without a leading '.' ("000" when empty).
   result holds resultSize bytes; returns result, "" when it does not fit. */
char *preview_plotFileName(char *result, size_t resultSize, const char *pageName, const char *extension);
/* The caller's plot descriptor; with make non-zero one is made from the
   print settings' plotter file when there is none.  Null when there is
   none (or the driver file cannot be read). */
MdlPlotDescr *preview_plotDescriptor(int make);
/* The plotter's paper name of a paper code. */
const char *preview_paperName(int paperCode);
/* The spreadsheet export of the job's pages. */
void preview_exportToExcel(void);

#ifdef __cplusplus
}
#endif

#endif
