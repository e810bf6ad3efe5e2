// Bodies that wait for the rows, edit dialog, apply, collect, search and
// row keyins: each command says on the text window that it is not
// available yet, and the hooks handle nothing.  Goes when those arrive.
#include "zera.h"

#include "sys/mdlsys.h"

namespace {

void ikkeTilgjengelig(const char *kommando)
{
    toolSubsystem_printf("Zera: %s er ikke tilgjengelig enn\345.\n", kommando);
}

} // namespace

void zeraCmd_toggleEdit(char *) { ikkeTilgjengelig("zeraCmd_toggleEdit"); }
void zeraCmd_toggleEditAlt1(char *) { ikkeTilgjengelig("zeraCmd_toggleEditAlt1"); }
void zeraCmd_toggleEditAlt2(char *) { ikkeTilgjengelig("zeraCmd_toggleEditAlt2"); }
void zeraCmd_edit(char *) { ikkeTilgjengelig("zeraCmd_edit"); }
void zeraCmd_editElement(char *) { ikkeTilgjengelig("zeraCmd_editElement"); }
void zeraCmd_openCatalogue(char *) { ikkeTilgjengelig("zeraCmd_openCatalogue"); }
void zeraCmd_saveElementData(char *) { ikkeTilgjengelig("zeraCmd_saveElementData"); }
void zeraCmd_applyData(char *) { ikkeTilgjengelig("zeraCmd_applyData"); }
void zeraCmd_setValue(char *) { ikkeTilgjengelig("zeraCmd_setValue"); }
void zeraCmd_qualityPreset1(char *) { ikkeTilgjengelig("zeraCmd_qualityPreset1"); }
void zeraCmd_qualityPreset2(char *) { ikkeTilgjengelig("zeraCmd_qualityPreset2"); }
void zeraCmd_setRowState(char *) { ikkeTilgjengelig("zeraCmd_setRowState"); }
void zeraCmd_toggleCollect(char *) { ikkeTilgjengelig("zeraCmd_toggleCollect"); }
void zeraCmd_toggleCollectAlt1(char *) { ikkeTilgjengelig("zeraCmd_toggleCollectAlt1"); }
void zeraCmd_toggleCollectAlt2(char *) { ikkeTilgjengelig("zeraCmd_toggleCollectAlt2"); }
void zeraCmd_searchByAttributes(char *) { ikkeTilgjengelig("zeraCmd_searchByAttributes"); }
void zeraCmd_resetToDefaults(char *) { ikkeTilgjengelig("zeraCmd_resetToDefaults"); }
void zeraCmd_setApplyOption(char *) { ikkeTilgjengelig("zeraCmd_setApplyOption"); }
void zeraCmd_setShowDetails(char *) { ikkeTilgjengelig("zeraCmd_setShowDetails"); }
void zeraCmd_setFollowFeature(char *) { ikkeTilgjengelig("zeraCmd_setFollowFeature"); }
void zeraCmd_setLabelOption(char *) { ikkeTilgjengelig("zeraCmd_setLabelOption"); }
void zeraCmd_redrawRows(char *) { ikkeTilgjengelig("zeraCmd_redrawRows"); }
void zeraCmd_enableRowsWithLists(char *) { ikkeTilgjengelig("zeraCmd_enableRowsWithLists"); }
void zeraCmd_reloadTables(char *) { ikkeTilgjengelig("zeraCmd_reloadTables"); }

void zeraData_dialogHook(DialogMessage *dmP) { dmP->msgUnderstood = 0; }
void attrRow_enableHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void attrRow_valueComboHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void attrRow_valueTextHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void toggle_enableNextHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void editMode_optionHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void followFeature_toggleHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void searchOperators_menuHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
