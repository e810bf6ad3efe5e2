/* Plotting: a plot descriptor made from a plotter driver file, given a
   paper, a fence, copies and an output name, plots what the fence holds
   in the active model into a file (PDF or PostScript, drawn with cairo).

   A driver file is lines "key = value" (the value optionally quoted; '#'
   starts a comment; keys without case):
     format              pdf (default) or ps
     file_extension      the plot files' extension (default: the format's)
     output_name         the plot file name the driver sets; the key
                         given with an empty value still counts as a
                         setting (the caller names the file)
     system_printer_name the driver prints to that system printer
   Results: 0, or -1 (a null descriptor, a bad argument, a failure). */
#ifndef MDLHOST_PLOT_H
#define MDLHOST_PLOT_H

#include <stddef.h>

#include "base/host_export.h"
#include "dgn/mdldgn.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MdlPlotDescr MdlPlotDescr;

#define MDLPLOT_NAME_LEN 256      /* names and paths, terminator included */
#define MDLPLOT_UNITS_MM 4        /* plot units: millimetres */
#define MDLPLOT_FORMAT_PDF 0
#define MDLPLOT_FORMAT_PS 1

/* A new descriptor from the driver file (the path mapped as the host maps
   paths): paper "A4", units millimetres, one copy, no fence, no output
   name.  -1 (*plot null) when the file cannot be read or a value does
   not fit. */
MDLHOST_API int mdlPlot_create(MdlPlotDescr **plot, const char *driverFile);
/* Frees *plot and sets it to null; null is ignored. */
MDLHOST_API void mdlPlot_free(MdlPlotDescr **plot);

/* "A0" to "A5" (without case); -1 for another name. */
MDLHOST_API int mdlPlot_setPaperName(MdlPlotDescr *plot, const char *name);
MDLHOST_API const char *mdlPlot_getPaperName(const MdlPlotDescr *plot);
MDLHOST_API int mdlPlot_setUnits(MdlPlotDescr *plot, int units);
MDLHOST_API int mdlPlot_setViewFlags(MdlPlotDescr *plot, unsigned flags);
/* Takes the session's fence (its points and view); -1 without a fence. */
MDLHOST_API int mdlPlot_setFence(MdlPlotDescr *plot);
/* The fence taken, closed, in UOR (*count points); -1 without one. */
MDLHOST_API int mdlPlot_getFence(const MdlPlotDescr *plot, DPoint3d *points, int *count, int max);
/* copies 1 or more. */
MDLHOST_API int mdlPlot_setCopies(MdlPlotDescr *plot, int copies);
MDLHOST_API int mdlPlot_getCopies(const MdlPlotDescr *plot);
/* The fence's contents fill the paper (fitted, centred, turned with the
   paper when it is wider than high). */
MDLHOST_API int mdlPlot_maximize(MdlPlotDescr *plot);
/* The file the plot goes to; null or "" for none. */
MDLHOST_API int mdlPlot_setOutputName(MdlPlotDescr *plot, const char *name);
MDLHOST_API const char *mdlPlot_getOutputName(const MdlPlotDescr *plot);

/* Properties of the driver. */
MDLHOST_API int mdlPlot_printsToSystemPrinter(const MdlPlotDescr *plot);
MDLHOST_API const char *mdlPlot_getSystemPrinterName(const MdlPlotDescr *plot);
/* The system printer the plot goes to (the print dialog's choice); -1 for
   an empty name. */
MDLHOST_API int mdlPlot_setSystemPrinterName(MdlPlotDescr *plot, const char *name);
/* 1 with the setting (*name its value, may be ""), else 0. */
MDLHOST_API int mdlPlot_hasOutputNameSetting(const MdlPlotDescr *plot, const char **name);
/* The plot files' extension without '.'. */
MDLHOST_API const char *mdlPlot_getFileExtension(const MdlPlotDescr *plot);

/* Plots the elements of the active model that the fence's range meets,
   clipped to the fence, into the output name (written beside it and
   renamed into place).  Without an output name a driver's system printer
   gets it: a temporary file handed to lp ("-d printer -n copies"; lp found
   along PATH), removed afterwards.  -1 without a fence, without an output
   name and system printer, for a printer name lp does not take as one
   word, when the file cannot be written (the previous file then stays), or
   when lp fails. */
MDLHOST_API int mdlPlot_plot(MdlPlotDescr *plot);

#ifdef __cplusplus
}
#endif

#endif
