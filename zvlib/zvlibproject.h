/* Project and page records: texts of a project and of each named page of
   it, kept in the design file as application elements (application ids
   101 and 110), shown and edited in the project dialog, exported to and
   imported from resource files. */
#ifndef ZVLIB_PROJECT_H
#define ZVLIB_PROJECT_H

#include <stdint.h>

#include "mdlhost.h"
#include "zvlib_common.h"
#include "zvlibmatlist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Field sizes, terminator included. */
#define ZVLIB_PD_SHORT 31   /* pron, dates, short kost lines */
#define ZVLIB_PD_LINE 81    /* pros, names, long kost lines, page names */
#define ZVLIB_PD_SIG 42     /* signatures */
#define ZVLIB_PD_TEGN 40    /* tegn lines */
#define ZVLIB_PD_KOPO 21    /* kopo lines */
#define ZVLIB_PD_REVS 11
#define ZVLIB_PD_PROS 5
#define ZVLIB_PD_KOST_LONG 3
#define ZVLIB_PD_KOST_SHORT 2
#define ZVLIB_PD_TEGN_COUNT 10
#define ZVLIB_PD_KOPO_COUNT 20
#define ZVLIB_PD_UNUSED_TAIL 305

/* The three roles' name, signature and date. */
typedef struct zvlibRolle {
    char nav[ZVLIB_PD_LINE];
    char sig[ZVLIB_PD_SIG];
    char dat[ZVLIB_PD_SHORT];
} zvlibRolle;

/* The project record, 1603 bytes (also the 'CmPr' 3 resource as it is). */
typedef struct zvlibProsjektData {
    char pron[ZVLIB_PD_SHORT];
    char pros[ZVLIB_PD_PROS][ZVLIB_PD_LINE];
    zvlibRolle roles[3]; /* U, R, S */
    char kost[ZVLIB_PD_KOST_LONG][ZVLIB_PD_LINE];
    char kostShort[ZVLIB_PD_KOST_SHORT][ZVLIB_PD_SHORT]; /* kost 3 and 4 */
    char tegn[ZVLIB_PD_TEGN_COUNT][ZVLIB_PD_TEGN];
} zvlibProsjektData;

/* The page record, 2115 bytes. */
typedef struct zvlibSideData {
    char unused[ZVLIB_PD_SHORT];
    char pageName[ZVLIB_PD_LINE];                /* the key of the record */
    char pros[ZVLIB_PD_PROS - 1][ZVLIB_PD_LINE]; /* pros 1 to 4 */
    char searchName[ZVLIB_PD_LINE];              /* the page a read looks for */
    zvlibRolle roles[3];
    char unusedTail[ZVLIB_PD_UNUSED_TAIL];
    char tegn[ZVLIB_PD_TEGN_COUNT][ZVLIB_PD_TEGN];
    char kopo[ZVLIB_PD_KOPO_COUNT][ZVLIB_PD_KOPO];
    char revs[ZVLIB_PD_REVS];
} zvlibSideData;

#define ZVLIB_PROJECT_DIALOG 20008
#define ZVLIB_PROJECT_RSCTYPE MDLHOST_RTYPE('C', 'm', 'P', 'r')
#define ZVLIB_PROJECT_RSCID 3
#define ZVLIB_PROJECT_DESCRIPTION "Prosjekt info"

/* Clears record, then reads every project element of the active model in
   file order, each one overwriting the record (the last wins).  An element
   of an unknown version is reported (box 17/20005/11) and changes nothing.
   Returns the number of project elements found. */
ZVLIB_API int zvlibProject_readProjectInfoFromDesignFile(zvlibProsjektData *record);
/* Writes record as the one project element of the active model: the new
   element is added first, then the old ones are deleted (undoable).
   Returns 0 (status 20003/4); ZVLIB_FAILURE after box 17/20005/12 with
   the design file unchanged. */
ZVLIB_API int zvlibProject_writeProjectInfoToDesignFile(const zvlibProsjektData *record);
/* Clears record and reads into it the page element whose page name equals
   pageName (exact; the last in file order wins).  Returns the number of
   page elements of the model (status 20003/6 when there is any). */
ZVLIB_API int zvlibProject_readPageInfoFromDesignFile(zvlibSideData *record, const char *pageName);
/* Writes record as the page element of its page name, adding it first and
   then deleting the page's old ones (undoable); other pages stay.  Returns
   0 (status 20003/7); ZVLIB_FAILURE after box 17/20005/12 with the design
   file unchanged. */
ZVLIB_API int zvlibProject_writePageInfoToDesignFile(const zvlibSideData *record);
/* Deletes (undoable) every page element whose name is not in keep (a
   null-terminated array of names); without keep those of pageName; with
   neither every page element.  Returns the number deleted. */
ZVLIB_API int zvlibProject_deletePageInfoFromDesignFile(const char *pageName, const char *const *keep);
/* Reads the project record and the calling application's current page
   record from the design file and puts their texts into formData (names of
   4 characters, 20 indexes for kopo): pron, pros, kost, UNav ... SDat and
   tegn of the project, then every non-empty field of the page (pros 1 to
   4, the roles, tegn, kopo, revs) over them.  While the page information
   dialog holds unsaved changes the shared page record is left alone.
   Returns 0, ZVLIB_FAILURE for null form data or no library record. */
ZVLIB_API int zvlibProject_insertProjectData(ZvlibFormData *formData);
/* Opens the project dialog: 0, or ZVLIB_FAILURE. */
ZVLIB_API int zvlibProject_dialogOpen(void);

/* The project dialog's hooks (library start-up). */
ZVLIB_API void project_publishHooks(void);
/* The resource add status as the export reports it: -906 box 17/20005/10,
   any other failure 17/20005/9, both with path.  Returns status. */
ZVLIB_API int project_reportResourceAddError(int status, const char *path);
/* Describes both records' fields for the dialog items bound to them. */
ZVLIB_API void project_defineRecords(void *symbolSet);

/* The stored forms (element data): pack returns the bytes written into
   buffer (capacity bytes), -1 when they do not fit; unpack reads at most
   length bytes of data, each text cut to its field, and returns 0, or
   ZVLIB_FAILURE for a version it does not know (record then cleared). */
ZVLIB_API int project_pack(const zvlibProsjektData *record, char *buffer, int capacity);
ZVLIB_API int project_unpack(zvlibProsjektData *record, int version, const char *data, int length);
ZVLIB_API int page_pack(const zvlibSideData *record, char *buffer, int capacity);
ZVLIB_API int page_unpack(zvlibSideData *record, int version, const char *data, int length);

#ifdef __cplusplus
}
#endif

#endif
