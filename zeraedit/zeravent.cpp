// Bodies that wait for the apply, collect, search and row keyins: each
// command says on the text window that it is not available yet, and the
// hooks handle nothing.  Goes when those arrive.
#include "zera.h"

#include "sys/mdlsys.h"

namespace {

void ikkeTilgjengelig(const char *kommando)
{
    toolSubsystem_printf("Zera: %s er ikke tilgjengelig enn\345.\n", kommando);
}

} // namespace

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

void searchOperators_menuHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
