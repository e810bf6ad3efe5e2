// Active parameters, locks and the modes of the active design.
//
//   graphic group   the next free group of the active model
//   parameters      mdlParams_getActive / setActive: symbology, cell, text,
//                   fill, graphic group
//   locks           fence overlap and clip
//   modes           mgds_modesP
#include <cmath>
#include <cstdint>
#include <string>

#include "base/mdlbase.h"
#include "dgn/mdldgn.h"
#include "dgn/mdlscan.h"

namespace {

// The active graphic group belongs to the model it was worked out for; a
// model handle is never reused, so another handle means another file.
DgnModelRefP groupModel = MDLHOST_NO_MODEL;
// Holds the next graphic group to give out. It is valid only while groupModel equals the active
// model, so every read, write or bump goes through syncGroup first.
uint32_t activeGroup = 0;
// Holds only 0 or 1, because mdlParams_setActive folds any nonzero fill to 1.
int32_t activeFill = 0;
// The symbology and cell the user works with, as the session keeps them.
uint32_t activeColor = 0;
uint32_t activeWeight = 0;
int32_t activeStyle = 0;
std::u16string activeCell;
int32_t activeFont = 0;
double activeTextSize = 1.0;
// Each fence lock reads back from mdlParams_getLock as 0 or 1.
bool fenceOverlap = false;
bool fenceClip = false;
bool fenceVoid = false;

// Follows the sibling chain and recurses into each descriptor's components, so a group used only
// inside a cell still counts. It only raises highest, so the caller must start it at 0.
void highestGroup(const MSElementDescr *d, uint32_t &highest)
{
    for (; d != nullptr; d = d->h.next) {
        if (d->el.ehdr.graphicGroup > highest)
            highest = d->el.ehdr.graphicGroup;
        highestGroup(d->h.firstElem, highest);
    }
}

// Scan callback: arg is syncGroup's local highest. Returning 0 lets the scan go on to the next
// element.
int noteGroups(MSElementDescr *dscr, void *arg, MdlScanCriteria *)
{
    highestGroup(dscr, *static_cast<uint32_t *>(arg));
    return 0;
}

// Makes activeGroup that of the active model: a file opened again goes on
// after the groups it holds, so no group is given twice.
int syncGroup()
{
    DgnModelRefP model = mdlModelRef_getActive();
    if (model == MDLHOST_NO_MODEL)
        return mdlErrno = DGNERR_NOMODEL;
    // With the same model, the counter is kept as it is, including any value set or bumped since
    // the last scan. No rescan happens.
    if (model == groupModel)
        return 0;
    MdlScanCriteria *sc = mdlScanCriteria_create();
    if (sc == nullptr)
        return mdlErrno = DGNERR_IO;
    uint32_t highest = 0;
    mdlScanCriteria_setModel(sc, model);
    mdlScanCriteria_setReturnType(sc, MDLSCAN_RETURN_ELMDSCR);
    mdlScanCriteria_setElmDscrCallback(sc, noteGroups, &highest);
    int rc = mdlScanCriteria_scan(sc, nullptr, 0, nullptr);
    mdlScanCriteria_free(&sc);
    // On a failed scan groupModel stays unchanged, so the next call scans again.
    if (rc != 0)
        return rc;
    // Set only after a full scan. For example, if the highest group found is 41, activeGroup
    // becomes 42.
    groupModel = model;
    // Group 0 means "no group"; past the last one there is nothing to give.
    activeGroup = highest == UINT32_MAX ? UINT32_MAX : highest + 1;
    return 0;
}

} // namespace

// value must point at the parameter's own type: uint32_t for color, weight and group; int32_t for
// style, fill and font; double for text size; a char16_t buffer for the cell name. An unknown
// param gives -1.
int mdlParams_getActive(void *value, int param)
{
    if (value == nullptr)
        return -1;
    switch (param) {
    case ACTIVEPARAM_COLOR:
        *static_cast<uint32_t *>(value) = activeColor;
        return 0;
    case ACTIVEPARAM_LINEWEIGHT:
        *static_cast<uint32_t *>(value) = activeWeight;
        return 0;
    case ACTIVEPARAM_LINESTYLE:
        *static_cast<int32_t *>(value) = activeStyle;
        return 0;
    case ACTIVEPARAM_CELLNAME: {
        char16_t *out = static_cast<char16_t *>(value);
        // The name is copied without a terminator and one is then added, so out needs room for
        // size()+1 characters, which is at most MDLHOST_MAX_CELLNAME+1.
        activeCell.copy(out, activeCell.size());
        out[activeCell.size()] = 0;
        return 0;
    }
    default:
        break;
    }
    if (param == ACTIVEPARAM_FILL) {
        *static_cast<int32_t *>(value) = activeFill;
        return 0;
    }
    if (param == ACTIVEPARAM_FONT) {
        *static_cast<int32_t *>(value) = activeFont;
        return 0;
    }
    if (param == ACTIVEPARAM_TEXTSIZE) {
        *static_cast<double *>(value) = activeTextSize;
        return 0;
    }
    if (param != ACTIVEPARAM_GRAPHGROUP)
        return -1;
    // Reading the group first syncs with the active model, so after a model change the result is
    // the new model's next free group. If the sync fails, its error is returned and *value is left
    // untouched.
    int rc = syncGroup();
    if (rc != 0)
        return rc;
    *static_cast<uint32_t *>(value) = activeGroup;
    return 0;
}

// Returns -1 for a null value, an out-of-range value or an unknown param, and then leaves the
// stored value unchanged.
int mdlParams_setActive(const void *value, int param)
{
    if (value == nullptr)
        return -1;
    switch (param) {
    case ACTIVEPARAM_COLOR: {
        uint32_t color = *static_cast<const uint32_t *>(value);
        // Accepts 0 to 255 or COLOR_BYLEVEL. For example, 256 is rejected unless it equals
        // COLOR_BYLEVEL.
        if (color > 255 && color != COLOR_BYLEVEL)
            return -1;
        activeColor = color;
        return 0;
    }
    case ACTIVEPARAM_LINEWEIGHT: {
        uint32_t weight = *static_cast<const uint32_t *>(value);
        if (weight > 31 && weight != WEIGHT_BYLEVEL)
            return -1;
        activeWeight = weight;
        return 0;
    }
    case ACTIVEPARAM_LINESTYLE: {
        int32_t style = *static_cast<const int32_t *>(value);
        if (style > 7 && style != STYLE_BYLEVEL)
            return -1;
        activeStyle = style;
        return 0;
    }
    case ACTIVEPARAM_CELLNAME: {
        const char16_t *name = static_cast<const char16_t *>(value);
        size_t n = std::char_traits<char16_t>::length(name);
        if (n > MDLHOST_MAX_CELLNAME)
            return -1;
        activeCell.assign(name, n);
        return 0;
    }
    default:
        break;
    }
    if (param == ACTIVEPARAM_FILL) {
        activeFill = *static_cast<const int32_t *>(value) != 0 ? 1 : 0;
        return 0;
    }
    if (param == ACTIVEPARAM_FONT) {
        int32_t font = *static_cast<const int32_t *>(value);
        if (font < 0)
            return -1;
        activeFont = font;
        return 0;
    }
    if (param == ACTIVEPARAM_TEXTSIZE) {
        double size = *static_cast<const double *>(value);
        if (!std::isfinite(size) || size <= 0)
            return -1;
        activeTextSize = size;
        return 0;
    }
    if (param != ACTIVEPARAM_GRAPHGROUP)
        return -1;
    // The sync must come before the store. Otherwise, after a model change, the rescan would
    // overwrite the value just given.
    int rc = syncGroup();
    if (rc != 0)
        return rc;
    activeGroup = *static_cast<const uint32_t *>(value);
    return 0;
}

// Advances past a group that has just been used, for example 42 to 43. At UINT32_MAX it stops, so
// that group is given again.
int mdlSystem_updateGraphicGroup(void)
{
    int rc = syncGroup();
    if (rc != 0)
        return rc;
    if (activeGroup < UINT32_MAX)
        activeGroup++;
    return 0;
}

// --- locks ------------------------------------------------------------------

int mdlParams_getLock(int lock)
{
    if (lock == LOCK_FENCE_OVERLAP)
        return fenceOverlap ? 1 : 0;
    if (lock == LOCK_FENCE_CLIP)
        return fenceClip ? 1 : 0;
    if (lock == LOCK_FENCE_VOID)
        return fenceVoid ? 1 : 0;
    // An unknown lock reads as off.
    return 0;
}

int mdlParams_setLock(int lock, int on)
{
    if (lock == LOCK_FENCE_OVERLAP)
        fenceOverlap = on != 0;
    else if (lock == LOCK_FENCE_CLIP)
        fenceClip = on != 0;
    else if (lock == LOCK_FENCE_VOID)
        fenceVoid = on != 0;
    else
        return -1;
    return 0;
}

// --- modes ------------------------------------------------------------------

const MgdsModes *mdlhost_mgdsModes(void)
{
    // Static, so the returned pointer stays valid. Each call rewrites is3D from the active model,
    // and with no model it is 0.
    static MgdsModes modes;
    DgnModelRefP model = mdlModelRef_getActive();
    modes.is3D = model != MDLHOST_NO_MODEL && mdlModelRef_is3D(model) ? 1 : 0;
    return &modes;
}
