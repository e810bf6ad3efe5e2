// What the floors above design files call of it.  Host internal: not
// exported, never seen by a deliverable.
#ifndef MDLHOST_DGN_DGN_HOST_H
#define MDLHOST_DGN_DGN_HOST_H

namespace mdlhost::dgn {

// Starts the floor: SQLite set up before its first use.  Called once, by
// mdlhost_initialize.
void startDesignFiles();

} // namespace mdlhost::dgn

#endif
