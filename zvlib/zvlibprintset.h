/* The print settings every application of the process shares: paper,
   margins, output type, copies, printer or print command, print file and
   plotter driver file.  Kept in the host's own preference file, edited in
   dialog ZVLIB_PRINTSET_DIALOG and published as "zvlibpsd". */
#ifndef ZVLIB_PRINTSET_H
#define ZVLIB_PRINTSET_H

#include <stddef.h>
#include <stdint.h>

#include "mdlhost.h"
#include "zvlib_common.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZVLIB_PRINTSET_PRINTER_LEN 255
#define ZVLIB_PRINTSET_OUTPUTFILE_LEN 257
#define ZVLIB_PRINTSET_PLOTTERFILE_LEN 256

/* Stored as it stands (little-endian), 840 bytes. */
typedef struct zvlibPrinterSetupData {
    int32_t paperCode;   /* 1 to 12 (A0 to A5, odd portrait, even landscape); 0 a size the user types */
    int32_t unused;
    double paperWidth;   /* millimetres */
    double paperHeight;  /* millimetres */
    double leftMargin;   /* millimetres */
    double rightMargin;  /* millimetres */
    double topMargin;    /* millimetres */
    double bottomMargin; /* millimetres */
    int32_t orientation; /* 0 every page turned by 90 degrees, 1 never, 2 by the page's shape */
    int32_t outputType;  /* 0 PostScript, 1 HP-GL, 4 ASCII page, 5 PCL, 6 the host's plotter */
    int32_t copies;      /* 1 or more */
    char printer[ZVLIB_PRINTSET_PRINTER_LEN];       /* port, network printer or command template */
    char outputFile[ZVLIB_PRINTSET_OUTPUTFILE_LEN]; /* the print file */
    int32_t fileOnly;                               /* 1: write the print file only */
    char plotterFile[ZVLIB_PRINTSET_PLOTTERFILE_LEN]; /* plotter driver file (*.plt) */
} zvlibPrinterSetupData;

/* The stored forms in the host's preference file: the whole record, and
   the older one without the plotter file. */
#define ZVLIB_PRINTSET_RTYPE MDLHOST_RTYPE('P', 't', 'S', 'e')
#define ZVLIB_PRINTSET_RID 20002
#define ZVLIB_PRINTSET_OLD_RTYPE MDLHOST_RTYPE('P', 'r', 'S', 'D')
#define ZVLIB_PRINTSET_OLD_RID 20001
#define ZVLIB_PRINTSET_OLD_SIZE 584

#define ZVLIB_PRINTSET_DIALOG 20006
#define ZVLIB_PRINT_DIALOG 20007

/* The shared record (null before the library started). */
ZVLIB_API zvlibPrinterSetupData *zvlibPrintSet_getDataP(void);

/* Opens dialog ZVLIB_PRINTSET_DIALOG modal on the settings as stored;
   on OK (3) the record is saved.  Returns the dialog's action. */
ZVLIB_API int zvlibPrintSet_dialogOpen(void);

/* The library's own uses. */
/* The record from the host's preference file: the whole record, else the
   older one with the plotter file searched along MS_PLTR, else (or when
   the file does not open, after saying so) the defaults.  Values no
   printing can use are replaced by the defaults.  (At start-up the same
   without saying anything: a missing file gives the defaults.) */
void printSet_loadSettings(void);
/* Writes the record into the host's preference file, in place of the one
   stored.  0, or the resource manager's result. */
int printSet_saveSettings(void);
void printSet_reportNoUserPrefFile(void);
/* 1 when the host's user preference file exists (read it only then: the
   host reports a missing file it is asked to read). */
int printSet_userPrefFileExists(void);
void printSet_setDefaults(zvlibPrinterSetupData *data);
/* The field table the record is published with. */
const MdlhostField *printSet_fields(int *count);
/* Library start-up: publishes the hooks and loads the settings. */
void printSet_initialize(void);

#ifdef __cplusplus
}
#endif

#endif
