// Bodies that wait for the rows and the edit dialog: each command says on
// the text window that it is not available yet, and the hooks handle
// nothing.  Goes when those arrive.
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

void zeraData_dialogHook(DialogMessage *dmP) { dmP->msgUnderstood = 0; }
void attrRow_enableHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void attrRow_valueComboHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void attrRow_valueTextHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void toggle_enableNextHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void editMode_optionHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void followFeature_toggleHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
