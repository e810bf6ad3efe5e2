// The host's start-up: each floor that listens to a floor below it, or sets
// up a library before its first use, is started here, from the ground up,
// so that the order is one that can be read rather than the linker's.
#include "app/mdlapp.h"
#include "app_int.h"
#include "dgn/dgn_host.h"
#include "rsc/rsc_host.h"

namespace {

void startFloors()
{
    // base, sys and svc need nothing started.
    mdlhost::startResources();
    mdlhost::dgn::startDesignFiles();
    // dlg, xml, db and gis need nothing started; the frame comes last.
    mdlhost::startFrame();
    mdlhost::startDesignFileApplications();
    mdlhost::startLevelLists();
}

} // namespace

void mdlhost_initialize(void)
{
    static const bool started = (startFloors(), true);
    (void)started;
}
