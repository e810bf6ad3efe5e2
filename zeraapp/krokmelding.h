// What the application's dialog hooks ask of an item message, the same in
// both builds: the GIS build's hooks use them beside the application's.
#ifndef ZVZERA_KROKMELDING_H
#define ZVZERA_KROKMELDING_H

#include "dlg/mdldlg.h"

namespace krokmelding {

// The hook has handled the message.
inline void forstaatt(DialogItemMessage *m) { m->msgUnderstood = 1; }

// A state change that changed the value, not one that set it again.
inline bool ekteEndring(const DialogItemMessage *m)
{
    return m->messageType == DITEM_MESSAGE_STATECHANGED && m->u.stateChanged.reallyChanged;
}

// A push button let go: its action runs then, not when pressed.
inline bool knappSlipp(const DialogItemMessage *m)
{
    return m->messageType == DITEM_MESSAGE_BUTTON && m->u.button.buttonTrans == BUTTONTRANS_UP;
}

} // namespace krokmelding

#endif
