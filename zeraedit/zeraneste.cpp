// Bodies that wait for the end-point check and the link keeping: each
// command says on the text window that it is not available
// yet, and the hooks handle nothing.  Goes when those arrive.
#include "zera.h"

#include "sys/mdlsys.h"

namespace {

void ikkeTilgjengelig(const char *kommando)
{
    toolSubsystem_printf("Zera: %s er ikke tilgjengelig enn\345.\n", kommando);
}

} // namespace

void zeraCmd_checkEndPoints(char *) { ikkeTilgjengelig("zeraCmd_checkEndPoints"); }
void ExitZeraDropFunction(char *) { ikkeTilgjengelig("ExitZeraDropFunction"); }
void StopBrattvoll(char *) { ikkeTilgjengelig("StopBrattvoll"); }

void endPointSymbols_toggleHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void endPointClass_toggleHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void endPointMarkers_buttonHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void symbolView_optionHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void markerFeature_textHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }

// Started at start-up: nothing to install until the link keeping arrives.
void StartBrattvoll(char *) {}
