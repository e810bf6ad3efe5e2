// The GIS build's topology layer and the fence's content function that
// fills it.
#include "ggtopologi.h"

#include <cstring>

#include "dgn/mdldgn.h"
#include "dgn/mdlelem.h"
#include "gis/mdlgis.h"
#include "sys/mdlsys.h"

MapTLayer topologiLag;
int32_t topologiParametre[MAPTL_PARAM_WORDS];
uint32_t topologiStartPosisjon = 0;

namespace {
// Whether topologiLag holds records to free before it is made again.
bool lagInitiert = false;
} // namespace

int InitTopologiLag(int boundaries, int centroids, int flater)
{
    // The old layer is freed only when a previous init succeeded, so a failed or first call never
    // frees an unset record.
    if (lagInitiert)
        mdlMapTLayer_free(&topologiLag);
    // Cleared before init, so if init fails the next call will not free a half-made layer.
    lagInitiert = false;
    std::memset(&topologiLag, 0, sizeof topologiLag);
    std::memset(topologiParametre, 0, sizeof topologiParametre);
    topologiParametre[0] = centroids ? 2 : 0;
    topologiParametre[1] = boundaries ? 2 : 0;
    topologiParametre[2] = flater ? 2 : 0;
    topologiParametre[3] = 1;
    topologiParametre[9] = 1;
    if (mdlMapTLayer_init(&topologiLag, topologiParametre, 1000, 1000) != 0) {
        toolSubsystem_printf("Feil i mdlMapTLayer_init\n");
        return TOPOLOGI_FEIL;
    }
    lagInitiert = true;
    return 0;
}

int LastGjerdeElementTilTopologi(void)
{
    DgnModelRefP modell = 0;
    // A position of 0 means there is no current element, so nothing is loaded.
    uint32_t pos = mdlElement_getFilePos(FILEPOS_CURRENT, &modell);
    if (pos == 0)
        return 0;
    GeoControlBlock *fcb = mdlhost_gisControlBlock();
    // The position is set only while the element loads and is reset to 0 afterwards.
    if (fcb)
        fcb->currentElementPosition = pos;
    mdlModify_elementSingle(modell, pos, mdlMapTLayer_loadDscr, &topologiLag);
    if (fcb)
        fcb->currentElementPosition = 0;
    // Only copies in the active model at or past the start position are deleted; referenced or
    // older elements stay.
    if (mdlModelRef_isActiveModel(modell) && pos >= topologiStartPosisjon) {
        static MSElement el;
        if (mdlElement_read(&el, modell, pos) == 0)
            mdlElement_undoableDelete(&el, pos, 0);
    }
    return 0;
}

int IngenHandling(void) { return 0; }
