// What the floors above resource files call of it.  Host internal: not
// exported, never seen by a deliverable.
#ifndef MDLHOST_RSC_RSC_HOST_H
#define MDLHOST_RSC_RSC_HOST_H

namespace mdlhost {

// Starts the floor: an application's resource file opens when it registers
// and closes when it goes.  Called once, by mdlhost_initialize.
void startResources();

} // namespace mdlhost

#endif
