/* Form data (named columns of typed, indexed values) and the placeholder
   language that fills texts, page template cells and master-file texts
   from it.

   Placeholders, scanned left to right (everything else is copied):
     %%            one '%'
     %name         value 0 of column name (name-length characters)
     %fmtname      the same printed with a printf format: flags "-+ #0",
                   width and ".precision" (at most 18 characters)
     %NN%fmtname   with index parsing on: value |NN| - 1 */
#ifndef ZVLIB_MATLIST_H
#define ZVLIB_MATLIST_H

#include <stddef.h>
#include <stdint.h>

#include "mdlhost.h"
#include "zvlib_common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Column types. */
#define ZVLIB_FORM_DOUBLE 1
#define ZVLIB_FORM_INT 2
#define ZVLIB_FORM_TEXT 3
#define ZVLIB_FORM_CHAR 4
#define ZVLIB_FORM_ELEMENT 5
#define ZVLIB_FORM_HEAD 255

/* Bytes a text value keeps (longer texts are cut). */
#define ZVLIB_FORM_TEXT_MAX 1024
/* Capacity of a filled text, terminator included: zvlibMatList_generateFormatedText
   never writes more into the caller's buffer. */
#define ZVLIB_MATLIST_TEXT_LEN 2048
/* Characters of a placeholder's print format. */
#define ZVLIB_MATLIST_FORMAT_MAX 18

/* Results of the fill besides the column types 1 to 4. */
#define ZVLIB_MATLIST_BADINDEX 0  /* a value number outside the index count (after the box) */
#define ZVLIB_MATLIST_NOMATCH 3   /* no form data, or no column name matched */
#define ZVLIB_MATLIST_ELEMENT 5   /* an element column ended the scan */
#define ZVLIB_MATLIST_TOOLONG 6   /* the filled text does not fit; the result is cut and not to be used */
#define ZVLIB_MATLIST_MALFORMED 7 /* a placeholder that cannot be read (a format of other
                                     characters or too long, a name cut by the end of the
                                     text); the result holds the text before it, not to be used */

/* An element column's function: index, column name, where the new element
   descriptor goes, the entry's user value (as a pointer-sized word), and
   width and height of the text holding the placeholder.  Called directly
   (direct 1) or through the host's dispatcher as "IPPPDD". */
typedef int (*ZvlibFormElementFunc)(int index, const char *name, MSElementDescr **element, void *userValue,
                                    double width, double height);

typedef struct ZvlibFormElement {
    ZvlibFormElementFunc function;
    int32_t userValue;
    int32_t direct; /* 1: a function of this library, called directly */
} ZvlibFormElement;

/* One value entry: 16 bytes by the column's type. */
typedef union ZvlibFormValue {
    double d;
    int32_t i;
    char *s; /* owned */
    char c;
    ZvlibFormElement e;
    int32_t head[2]; /* the head: index count, name length */
} ZvlibFormValue;

typedef struct ZvlibFormData {
    char *name;             /* owned, name-length + 1 bytes; "" in the head */
    int32_t type;           /* ZVLIB_FORM_*; ZVLIB_FORM_HEAD in the head */
    int32_t *isSet;         /* index-count flags, 1 where a value is stored */
    ZvlibFormValue *values; /* index-count entries (one in the head) */
    struct ZvlibFormData *next;
} ZvlibFormData;

/* A new form data head for names of nameLength characters and indexCount
   values per name (both 1 or more); null when an argument is out of range
   or memory ran out (after the library's memory box). */
ZVLIB_API ZvlibFormData *zvlibMatList_createFormDataArray(int nameLength, int indexCount);
/* Frees every column with its texts; returns null. */
ZVLIB_API ZvlibFormData *zvlibMatList_destroyFormDataArray(ZvlibFormData *formData);
/* Stores one value of type at index of the column name (found, else
   appended with that type; a name longer than the name length keeps its
   first name-length characters).  The value follows: a double, an int, a
   text (copied, cut to ZVLIB_FORM_TEXT_MAX bytes), a pointer to a char,
   or a ZvlibFormElementFunc, an int user value and an int direct flag.
   Returns 0; 1 when formData or name is null; 2 for an index outside 0 to
   index count - 1; 3 for an unknown type or one other than the existing
   column's; ZVLIB_FAILURE when memory ran out.  Nothing is stored on
   failure. */
ZVLIB_API int zvlibMatList_insertValue(ZvlibFormData *formData, const char *name, int type, int index, ...);

/* Fills template into resultText (ZVLIB_MATLIST_TEXT_LEN bytes at least).
   element (may be null) receives an element column's new descriptor;
   width and height are handed to its function.  Returns the type (1 to 4)
   of the last column whose name matched a placeholder; ZVLIB_MATLIST_NOMATCH
   when none did or formData is null; ZVLIB_MATLIST_ELEMENT when an element
   column ended the scan (the result text is then not to be used); or one
   of ZVLIB_MATLIST_BADINDEX (after box 17/20005/15 with |index|, the
   placeholder and the index count), ZVLIB_MATLIST_TOOLONG or
   ZVLIB_MATLIST_MALFORMED.  resultText is always terminated. */
ZVLIB_API int zvlibMatList_generateFormatedText(const char *templateText, ZvlibFormData *formData, char *resultText,
                                                MSElementDescr **element, double width, double height,
                                                int indexParsing);
/* The same into a buffer of resultSize bytes (1 or more). */
ZVLIB_API int zvlibMatList_generateFormatedTextSized(const char *templateText, ZvlibFormData *formData,
                                                     char *resultText, size_t resultSize, MSElementDescr **element,
                                                     double width, double height, int indexParsing);

/* Reads cell cellName of cellLibrary (attached when needed) into a new
   descriptor for model (0: the active model), sets the calling
   application's page scale to the smaller of usable paper width / cell
   width and usable paper height / cell height (the print settings' paper
   less its margins), and fills every text of the cell.  In Excel export
   mode the form data is sent to the spreadsheet instead.  Returns 0 with
   *dscr the cell (the caller frees it); -2 when the library cannot be
   attached, -1 when the cell is not found (*dscr null); in Excel export
   mode the export's result. */
ZVLIB_API int zvlibMatList_generatePageElementDescr(const char *cellName, const char *cellLibrary,
                                                    MSElementDescr **dscr, ZvlibFormData *formData,
                                                    DgnModelRefP model);
/* Fills every text element of model (0: active) on level in place.
   Returns 0, ZVLIB_FAILURE when no scan could be set up. */
ZVLIB_API int zvlibMatList_changeTextInMasterFile(ZvlibFormData *formData, uint32_t level, DgnModelRefP model);
/* The calling application's page scale (null without a library record). */
ZVLIB_API double *zvlibMatList_getCurrentPageScaleP(void);
ZVLIB_API void zvlibMatList_setExportToExcel(int flag);
/* Texts under name: 0 the device ("d:"), 1 the directory with each '%'
   doubled, 2 the file name, 3 "." and the extension, 4 name.extension. */
ZVLIB_API void zvlibMatList_insertFileName(const char *path, const char *name, ZvlibFormData *formData);
/* "file" of the active design file, "date" (0 to 7) and "time" (0 to 5)
   from the local clock; needs 8 indexes for all of them. */
ZVLIB_API void zvlibMatList_insertSystemData(ZvlibFormData *formData);
/* Element column "LOGO" index 0: cell "LOGO" of "logo.cel". */
ZVLIB_API int zvlibMatList_insertLogo(ZvlibFormData *formData);
/* The same with the given cell and library (kept for the whole process). */
ZVLIB_API int zvlibMatList_insertLogoExt(ZvlibFormData *formData, const char *cellName, const char *cellLibrary);

/* The element-modification function that fills one text element from the
   form data in arg; statuses of the host's modify walk. */
ZVLIB_API int matList_fillTextCallback(MSElement *element, void *arg, DgnModelRefP model, MSElementDescr *elemDscr,
                                       MSElementDescr **newDscr);
/* "date" and "time" from the given clock reading (weekday 0 Sunday). */
ZVLIB_API void matList_insertDateAndTime(ZvlibFormData *formData, int year, int month, int day, int hour, int minute,
                                         int second, int weekday);
/* Sends every value of columns 1 to 4 to the open spreadsheet
   conversation.  0, ZVLIB_FAILURE for null form data. */
ZVLIB_API int matList_exportToExcel(ZvlibFormData *formData);
/* The placeholders the last matList_exportToExcel filled looked like: the
   name length and the digits of the largest index (0, 0 before any). */
ZVLIB_API void matList_excelPlaceholderShape(int *nameLength, int *indexDigits);

#ifdef __cplusplus
}
#endif

#endif
