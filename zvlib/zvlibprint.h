/* Printing a page, given as an element descriptor, through one of the
   output drivers (zvlibprintdrv.h), the paper sizes, and handing a finished
   print file to a printer port or a print command. */
#ifndef ZVLIB_PRINT_H
#define ZVLIB_PRINT_H

#include "mdlhost.h"
#include "zvlib_common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Driver types (the print settings' output type). */
#define ZVLIB_PRINT_POSTSCRIPT 0
#define ZVLIB_PRINT_HPGL 1
#define ZVLIB_PRINT_ASCII 4
#define ZVLIB_PRINT_PCL 5
#define ZVLIB_PRINT_PLOTTER 6

/* Level code of the backgrounds, drawn before everything else. */
#define ZVLIB_PRINT_BACKGROUND_LEVEL 63
/* Commands of one print command template at most. */
#define ZVLIB_PRINT_MAX_COMMANDS 20
/* Characters of one print command, terminator included. */
#define ZVLIB_PRINT_COMMAND_LEN 1024

/* Opens the driver of type on path and makes it the caller's current
   driver.  The driver's result (1 opened, 0 not, after its message); 1
   without opening anything for the types that have no driver.  The PCL
   driver takes the paper code last given to zvlibPrint_getPageSize. */
ZVLIB_API int zvlibPrint_fopen(const char *path, int type);
ZVLIB_API void zvlibPrint_newPage(void);
/* The current driver's close: 0, or ZVLIB_FAILURE with errno saying why
   the file is not whole. */
ZVLIB_API int zvlibPrint_fclose(void);

/* Prints page, fitted and centred into the box x, y, width, height (paper
   millimetres from the lower left), through the current driver: elements
   on the background level first, then the rest. */
ZVLIB_API void zvlibPrint_printElementDescr(MSElementDescr *page, double x, double y, double width, double height);

/* Width and height in millimetres of paper codes 1 to 12 (odd portrait,
   even landscape, A0 to A5); other codes leave both unchanged.  The code is
   remembered for the PCL driver either way. */
ZVLIB_API void zvlibPrint_getPageSize(double *width, double *height, int paperCode);

/* Copies file onto port (expanded as a configuration expression) copies
   times through the host's printers.  0, or the failing copy's host
   result (MDLHOST_PRINT_*), after a text-window line. */
ZVLIB_API int zvlibPrint_sendFileToPrinterPort(const char *file, const char *port, int copies);

/* Hands file to printer: "LPT1" to "LPT9" and texts that begin with "$" or
   "\\" are ports; anything else is a command template of up to
   ZVLIB_PRINT_MAX_COMMANDS commands separated by ';', in which "%s" stands
   for the file and "%d" for the copies.  With "%d" the commands run once,
   else copies times (copies below 1 count as 1).  Each command runs as a
   program with an argument vector, never through a shell.  0 when every
   copy and command succeeded; ZVLIB_FAILURE when any failed, each failure
   told on the text window with its status (the rest still run). */
ZVLIB_API int zvlibPrint_sendFileToPrinter(const char *file, const char *printer, int copies);

/* zvlibPrint_sendFileToPrinter for the preview: also refuses a print file
   that is not a regular file or (for a command) holds a quote, and puts why
   the first failure happened into why ("no printer LPT1", "lp not found",
   "lp exited with status 1"); "" on success. */
int print_handOver(const char *file, const char *printer, int copies, char *why, size_t whySize);

/* The pen a page's element prints with, for pictures of it: the line width
   in millimetres of a weight, the PostScript dash array (lengths in
   points, "" solid) of a line style, and the alignment (0 centre, 1 right,
   2 left) of a text justification. */
double print_lineWidth(uint32_t weight);
const char *print_dashPattern(int32_t style);
int print_textAlignment(int justification);

#ifdef __cplusplus
}
#endif

#endif
