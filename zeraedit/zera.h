// Zera, the ZERA editing tool: its records and the functions its files
// share.  One record, lysmoBrukerGrensesnittData, holds the tool's state
// from start-up to avsluttZera; dialog items reach its fields through the
// access name "lbgd".
//
//   zeraramme.cpp   start-up, shut-down, preference block, command table,
//                   dialog hooks, menu
//   zeradefs.cpp    attribute definition files and their match with the
//                   database
//   zerarader.cpp   attribute rows, the collect and edit dialogs, element
//                   and catalogue mode, saving one element
//   zerabruk.cpp    apply, collection mode, attribute search, row keyins
//   zeralagre.cpp   storing the rows on an element (the one write path)
//   zeravis.cpp     the show dialog
//   zerakp.cpp      end-point check of lines
//   zeraklipp.cpp   clipping that keeps database links
//   zerabratt.cpp   keeping database links through the host's commands
#ifndef ZERAEDIT_ZERA_H
#define ZERAEDIT_ZERA_H

#include <cstdint>
#include <vector>

#include "dgn/mdldgn.h"
#include "dgn/mdlscan.h"
#include "app/mdlcmd.h"
#include "dlg/mdldlg.h"
#include "rsc/mdlrsc.h"
#include "zeraggdb.h"

#define ZERA_TASK "ZERA"
#define ZERA_API __attribute__((visibility("default")))
#define ZERA_FEIL 0x8000

#define ZERA_MAKS_RADER 100
#define ZERA_NAVN_MAKS 30 /* characters kept of a ZERA name */

/* Dialogs of the resource file. */
#define ZERA_DIALOG_INNSAMLING 101
#define ZERA_DIALOG_EDITERING 102
#define ZERA_DIALOG_VIS 103
#define ZERA_DIALOG_NYVERDI 104
#define ZERA_DIALOG_ENDEPUNKT 105
#define ZERA_DIALOG_KLIPP 106
#define ZERA_DIALOG_OM 107
#define ZERA_MENY 100

/* Menu items of menu 100 whose marks show the modes. */
#define ZERA_MENYPUNKT_INNSAMLING 101
#define ZERA_MENYPUNKT_EDITERING 102
#define ZERA_MENYPUNKT_VIS 103
#define ZERA_MENYPUNKT_KLIPP 104

/* Message lists of the resource file. */
#define ZERA_LISTE_TEKSTER 211
#define ZERA_LISTE_MELDINGER 111
#define ZERA_LISTE_FEIL 5
#define ZERA_LISTE_LEDETEKST 4
#define ZERA_LISTE_ANTALL 3
#define ZERA_LISTE_KOMMANDO 1

/* The preference block. */
#define ZERA_UPF_TYPE 0x4C735533 /* 'LsU3' */
#define ZERA_UPF_ID 1
#define ZERA_UPF_STORRELSE 1144

/* One attribute definition: a line of a definition file, or an attribute
   line of an element's rows, matched with ZERA_GG and the table cache. */
typedef struct attrDef {
    ZeraGGRad head;
    char table[33];
    char label[51];
    char value[256];
    char defaultValue[256];
    int32_t enabled;
    int32_t defaultEnabled;
    int32_t locked;
    int32_t inLabel;
    int32_t hasList;
    int32_t templateIndex;
    char lookupTable[33];
    char lookupKey[33];
    char lookupText[33];
    StringList *valueList; /* owned by defs; never freed through templateDefs */
} attrDef;

/* One row of the collect and edit dialogs: items 3r (toggle), 3r+1 (text
   field) and 3r+2 (combo box). */
typedef struct attrRow {
    int32_t enabled;
    int32_t defIndex;
    int32_t hasList;
    int32_t locked;
    StringList *valueList; /* the definition's list, not owned */
    char label[51];
    char value[256];
} attrRow;

typedef struct endSymbol {
    int32_t on;
    int32_t colour;
    double size;
} endSymbol;

typedef struct lysmoBrukerGrensesnittData {
    int32_t collectOn;
    int32_t editOn;
    int32_t showOn;
    int32_t clipOn;
    char featureTable[33];
    int32_t rowCount;
    attrRow rows[ZERA_MAKS_RADER];
    int32_t defCount;
    attrDef *defs;
    attrDef *templateDefs;
    int32_t templateDefCount;
    int32_t showDetails;
    char *showText;
    int32_t showTextSize;
    int32_t applyByFence;
    int32_t editMode;
    int32_t followFeature;
    char newValue[256];
    char newValueText[256];
    int32_t checkConnected;
    int32_t checkOnLine;
    int32_t markUnresolved;
    int32_t symbolsOn;
    int32_t symbolView;
    char markerFeature[16];
    endSymbol symbolClass[3];
    int32_t clipMode;
    int32_t nullForDisabled;
    StringList *clipList[2];
    int32_t clipThin;
    int32_t clipMoveToLevel;
    char16_t clipLevel[512];
    double thinTolerance;
    int32_t keepLinks;
} lysmoBrukerGrensesnittData;

/* The tool's record; null before start-up and after avsluttZera. */
extern lysmoBrukerGrensesnittData *lbgd;

/* The settings the tool's copy of the database module writes at connect
   time (the point mode) and clears (the seed file); nothing else reads
   them. */
typedef struct zeraModulInnstillinger {
    int32_t punktModus;
    char seedFil[256];
} zeraModulInnstillinger;

/* --- frame (zeraramme.cpp) ----------------------------------------------- */
extern "C" ZERA_API int MdlMain(int argc, char *argv[]);
extern "C" ZERA_API void avsluttZera(void);
int zera_initialize(int argc, char *argv[]);
int zera_unloadHook(int reason);
void zera_markMenuItem(int itemId, int on);
/* The module's settings record of this run; null before start-up and after
   avsluttZera. */
extern zeraModulInnstillinger *zeraModulData;
/* The block read from the preference file into the record (defaults kept
   when there is none); the record's block written to it. */
int zera_loadPreferences(void);
int zera_savePreferences(void);
/* Menu 100 into the application's menu bar, else the command window's;
   and out of both again. */
void zera_insertMenu(void);
void zera_removeMenu(void);
/* The commands of the frame. */
void zeraCmd_openDialog(char *unparsed);
void zeraCmd_openElmAttrDialog(char *unparsed);
void zeraCmd_exit(char *unparsed);
void zeraCmd_showMessage(char *unparsed);
/* The command numbers (49 and the end) and the command names (4 and the
   end), as registered. */
const MdlCommandNumber *zera_commandNumbers(void);
const MdlCommandName *zera_commandNames(void);
/* The dialog hooks as published, and their count (23). */
const DialogHookInfo *zera_dialogHooks(int *count);
/* Publishes the tool's record as "lbgd" for the dialogs' items, and its
   dialog hooks; 0 when done. */
int zera_publishData(void);
int zera_publishDialogHooks(void);
/* The block's bytes from the record, and the record's fields from a block
   (strings terminated, numbers kept in their ranges). */
void zera_packPreferences(unsigned char block[ZERA_UPF_STORRELSE], const lysmoBrukerGrensesnittData *data);
void zera_unpackPreferences(lysmoBrukerGrensesnittData *data, const unsigned char block[ZERA_UPF_STORRELSE]);
/* The dialog of the collect or edit rows that is open (101 before 102), or
   null. */
MSDialog *zera_rowDialog(void);

/* --- definitions (zeradefs.cpp) ------------------------------------------ */
int attrDef_readFile(const char *variable, const char *fileName);
void attrDef_matchDatabase(void);
void attrDef_freeDefinitions(void);
int attrDef_checkCategories(void);
void attrDef_buildValueList(StringList **list, const char *lookupTable, const char *lookupKey, const char *lookupText,
                            int newValue);
void attrDef_makeLabel(char label[51], int zeraGGIndex, const attrDef *def);
void attrDef_todayText(char *text, size_t size);

/* --- rows, edit dialog, saving one element (zerarader.cpp) ---------------- */
void attrRows_fill(MSDialog *dialog);
void attrRows_draw(MSDialog *dialog, int setLists);
int zera_activeFeatureHook(int featureIndex);
int zeraData_rowCallback(StringList *pairs, const char *table);
/* A value of a row callback's line as stored: the double quotes the lines
   put around a value with a blank go, a value's own quotes stay.  Cut to
   size - 1. */
void zeraData_lineValue(char *out, size_t size, const char *value);
void attrDef_applyTemplate(void);
/* Forgets the edited element and disables the save button. */
void editElement_reset(void);
/* The modify command's accept: the current element's rows become the
   definitions and the rows. */
int editElement_accept(void);
/* Dialog 104 for row r, whose combo box is item itemIndex of db. */
int attrRow_newValueDialog(MSDialog *db, int itemIndex, int row);
/* The attribute table the edited element's row was read from ("" none). */
const char *editElement_table(void);
void zeraCmd_toggleEdit(char *unparsed);
void zeraCmd_toggleEditAlt1(char *unparsed);
void zeraCmd_toggleEditAlt2(char *unparsed);
void zeraCmd_edit(char *unparsed);
void zeraCmd_editElement(char *unparsed);
void zeraCmd_openCatalogue(char *unparsed);
void zeraCmd_saveElementData(char *unparsed);
void zeraData_dialogHook(DialogMessage *dmP);
void attrRow_enableHook(DialogItemMessage *dimP);
void attrRow_valueComboHook(DialogItemMessage *dimP);
void attrRow_valueTextHook(DialogItemMessage *dimP);
void toggle_enableNextHook(DialogItemMessage *dimP);
void editMode_optionHook(DialogItemMessage *dimP);
void followFeature_toggleHook(DialogItemMessage *dimP);

/* --- apply, collect, search, keyins (zerabruk.cpp) ------------------------ */
void zeraCmd_applyData(char *unparsed);
void zeraCmd_setValue(char *unparsed);
void zeraCmd_qualityPreset1(char *unparsed);
void zeraCmd_qualityPreset2(char *unparsed);
void zeraCmd_setRowState(char *unparsed);
void zeraCmd_toggleCollect(char *unparsed);
void zeraCmd_toggleCollectAlt1(char *unparsed);
void zeraCmd_toggleCollectAlt2(char *unparsed);
void zeraCmd_searchByAttributes(char *unparsed);
void zeraCmd_resetToDefaults(char *unparsed);
void zeraCmd_setApplyOption(char *unparsed);
void zeraCmd_setShowDetails(char *unparsed);
void zeraCmd_setFollowFeature(char *unparsed);
void zeraCmd_setLabelOption(char *unparsed);
void zeraCmd_redrawRows(char *unparsed);
void zeraCmd_enableRowsWithLists(char *unparsed);
void zeraCmd_reloadTables(char *unparsed);
int zeraData_applyToElement(uint32_t filePos);
int collect_elementToFileHook(int action, DgnModelRefP model, MSElementDescr *descr, MSElementDescr **out);
void zeraData_setRowValue(const char *text);
int search_matchCriteria(const char *value, const char *criteria);
int search_matchTerm(const char *value, const char *term);
void searchOperators_menuHook(DialogItemMessage *dimP);

/* --- store (zeralagre.cpp) ------------------------------------------------ */
int zeraData_store(MSElement *element, char *table, DbKolonne *columns, int columnCount, int headFromDefinitions,
                   MSElementDescr **labelOut, int shareRows, long rowMslink);
void zeraData_setColumn(DbKolonne *columns, int count, const char *name, const char *value, int position,
                        int hasList, const char *lookupTable, const char *lookupKey, const char *lookupText);
void zeraData_markSetColumns(DbKolonne *columns, int count);
void zeraData_setColumnNull(DbKolonne *columns, int count, const char *name);
int zeraData_labelPoint(const MSElement *element, DPoint3d *point);
void zeraData_coordinateValue(char value[256], const char *templateText, int row, const MSElement *element);
void zeraData_addLabel(MSElementDescr **label);
int zeraData_removeTableLinks(MSElement *element, const char *table);
/* 1 when the element's feature shares identical rows (linkage mode above
   1, or no feature known), 0 when its rows are its own. */
int zeraData_featureSharesRows(const MSElement *element);
/* How many elements of the active model link the row (table, mslink); an
   in-place update of a row that others link would change theirs too.
   Counted once per command and design file (zeraData_forgetRowLinks
   starts afresh). */
int zeraData_rowLinkCount(const char *table, long mslink);
/* The element that linked (table, from) links (table, to) now. */
void zeraData_noteRelink(const char *table, long from, long to);
void zeraData_forgetRowLinks(void);
/* The positions of the active model's elements, read before a pass that
   changes them (a write would move the running scan). */
std::vector<uint32_t> zeraData_activePositions();

/* --- show (zeravis.cpp) --------------------------------------------------- */
void zeraCmd_toggleShow(char *unparsed);
void zeraCmd_toggleShowAlt1(char *unparsed);
void zeraCmd_toggleShowAlt2(char *unparsed);
void showData_dialogHook(DialogMessage *dmP);
void showData_startHook(DialogItemMessage *dimP);
void showData_locate(void);
/* The show-reading switch: lines reach the show text only while it is on. */
void showData_setReading(int on);
int showData_reading(void);
void showData_appendLine(const char *line);
void showData_setText(MSDialog *dialog, const char *text);
void showData_setTitle(const MSElement *element);
int showData_accept(void);
/* The show dialog's items laid out for a content of w by h. */
void showData_layout(MSDialog *dialog);

/* --- end-point check (zerakp.cpp) ---------------------------------------- */
/* End classes written to kp1 and kp2. */
#define ZERA_KP_ENDE 1       /* meets another end */
#define ZERA_KP_PAA_LINJE 900 /* lies on a segment of another line */
#define ZERA_KP_UAVKLART 999 /* unresolved, with markUnresolved */
#define ZERA_KP_UTENFOR (-1) /* outside the fence under lock 0x1FF: not written */

/* One line of the check: the classes and points of its two ends (UOR, as
   the element stores them) and the element's position. */
typedef struct endPointRecord {
    int32_t startClass;
    int32_t endClass;
    DPoint3d start;
    DPoint3d end;
    int32_t filePos;
} endPointRecord;
/* A vertex of a line that other lines' ends may lie on; each element's
   vertices are closed by a record (0, 0, 0) at position 0. */
typedef struct endPointVertex {
    DPoint3d point;
    int32_t filePos;
} endPointVertex;

void zeraCmd_checkEndPoints(char *unparsed);
/* Classifies the ends: 1 where an end lies less than tolerance (UOR) from
   another end, then 900 where an end that is not 1 lies on a segment of
   another element's vertices.  The heights of the vertices, and of the
   points of records whose ends are not both 1, are set to 0 by the second
   test.  Ends and segments are looked up on grids, so the cost grows with
   the number of lines, not with its square.  bar (may be null) shows the
   progress. */
void endPoints_classify(endPointRecord *ends, int endCount, endPointVertex *vertices, int vertexCount,
                        int checkConnected, int checkOnLine, double tolerance, CompletionBar *bar);
/* Writes the classes of 0 or more to kp1 and kp2 of the element's first
   readable attribute row; 1 when the row changed and was stored. */
int endPoints_writeElement(uint32_t filePos, int startClass, int endClass);
/* kp1 and kp2 of the element's first readable attribute row (0 for
   columns without a value); non-zero when it has none. */
int endPoints_readClasses(const MSElement *element, long *kp1, long *kp2);
int endPoints_viewUpdateHook(MSElement *element, int mode, MdlViewDisplayData *data, int view,
                             MSElementDescr *dscr, DgnModelRefP model);
/* Marker elements of the symbols drawn in the symbol view (after a box
   that asks), and their deletion; the number made or deleted. */
int endPoints_createMarkers(void);
int endPoints_deleteMarkers(void);
void endPointSymbols_toggleHook(DialogItemMessage *dimP);
void endPointClass_toggleHook(DialogItemMessage *dimP);
void endPointMarkers_buttonHook(DialogItemMessage *dimP);
void symbolView_optionHook(DialogItemMessage *dimP);
void markerFeature_textHook(DialogItemMessage *dimP);

/* --- clipping (zeraklipp.cpp) --------------------------------------------- */
void zeraCmd_clip(char *unparsed);
void zeraCmd_toggleClipDialog(char *unparsed);
void zeraCmd_setClipMode(char *unparsed);
void zeraCmd_editClipLists(char *unparsed);
void RestartZeraKlipp(char *unparsed);
void clip_dialogHook(DialogMessage *dmP);
void clipFeatures_listHook(DialogItemMessage *dimP);
void lineFeatures_listHook(DialogItemMessage *dimP);
void clipLists_buttonHook(DialogItemMessage *dimP);
void clipMode_optionHook(DialogItemMessage *dimP);
void clipThin_toggleHook(DialogItemMessage *dimP);
void clipMoveToLevel_toggleHook(DialogItemMessage *dimP);
/* 1 when a feature of the element stands in clip list nr (0 boundaries,
   1 features to split), else 0. */
int FinnesElementFeatureIListe(const MSElement *el, int nr);

/* --- keeping database links (zerabratt.cpp) ------------------------------ */
void StartBrattvoll(char *unparsed);
void StopBrattvoll(char *unparsed);
void ExitZeraDropFunction(char *unparsed);
/* el gets exactly these database links in place of its own; its other
   attribute data stay.  ZERA_FEIL, el unchanged, when one cannot be
   encoded or they do not fit. */
int linkKeep_applyLinks(MSElement *el, const DatabaseLink *links, int count);
/* Toggle 113 in the host's tool settings box, enabled or not. */
int linkKeep_addToolToggle(int enable);
/* Ends a watch, removes the filter and frees what the link keeping holds. */
void linkKeep_release(void);

#endif
