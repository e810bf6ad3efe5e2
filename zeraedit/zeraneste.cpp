// Bodies that wait for the end-point check and the clipping: each command
// says on the text window that it is not available yet, and the hooks
// handle nothing.  Goes when those arrive.
#include "zera.h"

#include "sys/mdlsys.h"

namespace {

void ikkeTilgjengelig(const char *kommando)
{
    toolSubsystem_printf("Zera: %s er ikke tilgjengelig enn\345.\n", kommando);
}

} // namespace

void zeraCmd_clip(char *) { ikkeTilgjengelig("zeraCmd_clip"); }
void zeraCmd_toggleClipDialog(char *) { ikkeTilgjengelig("zeraCmd_toggleClipDialog"); }
void zeraCmd_setClipMode(char *) { ikkeTilgjengelig("zeraCmd_setClipMode"); }
void zeraCmd_editClipLists(char *) { ikkeTilgjengelig("zeraCmd_editClipLists"); }
void RestartZeraKlipp(char *) { ikkeTilgjengelig("RestartZeraKlipp"); }

void clip_dialogHook(DialogMessage *dmP) { dmP->msgUnderstood = 0; }
void clipFeatures_listHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void lineFeatures_listHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void clipLists_buttonHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void clipMode_optionHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void clipThin_toggleHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
void clipMoveToLevel_toggleHook(DialogItemMessage *dimP) { dimP->msgUnderstood = 0; }
