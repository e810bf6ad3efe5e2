// Scans: criteria with callbacks or position batches, and the one running
// position scan (mdlScan_*) whose context a nested scan saves and restores.
#include <algorithm>
#include <memory>
#include <new>

#include "dgn_int.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"

using mdlhost::dgn::ScanFilter;

// The settings of one criteria scan: the model, the filter handed to the store, which of the three
// shapes mdlScanCriteria_scan returns, the callbacks for the element and descriptor shapes, and
// where the next position batch starts. Every setter of the model, a test or the return type puts
// nextPos back to 1, so the next batch starts over; the callback setters leave it alone.
struct MdlScanCriteria {
    DgnModelRefP model = MDLHOST_NO_MODEL;
    ScanFilter filter;
    int returnType = MDLSCAN_RETURN_POSITIONS;
    MdlScanDscrFunc dscrFn = nullptr;
    void *dscrArg = nullptr;
    MdlScanElementFunc elementFn = nullptr;
    void *elementArg = nullptr;
    uint32_t nextPos = 1; // position batches go on from here; 0 when complete
};

namespace {

// The one mdlScan_* scan, shared by mdlScan_initialize, mdlScan_file and the context calls. A
// nested scan must save it with mdlScan_saveContext and restore it afterwards, or the outer scan
// goes on from the nested scan's position and tests.
MdlScanContext running{}; // the mdlScan_* scan

// Sets mdlErrno and hands the code back, so each failure path is a single return.
int fail(int error)
{
    mdlErrno = error;
    return error;
}

// MDLHOST_NO_MODEL stands for whatever model is active when the scan runs.
DgnModelRefP modelOf(DgnModelRefP model)
{
    return model != MDLHOST_NO_MODEL ? model : mdlModelRef_getActive();
}

// Checked before any Scanlist is turned into a filter, since filterOf copies levelCount entries
// from its levels array.
bool validLevelCount(int count) { return count >= 0 && count <= MDLSCAN_MAX_LEVELS; }

// Rebuilds the store's filter from a Scanlist; fromPos is left for fetchPositions to set.
ScanFilter filterOf(const Scanlist &list)
{
    ScanFilter f;
    std::copy(std::begin(list.typeMask), std::end(list.typeMask), f.typeMask);
    f.levels.assign(list.levels, list.levels + list.levelCount);
    f.useGraphicGroup = list.useGraphicGroup != 0;
    f.graphicGroup = list.graphicGroup;
    f.useRange = list.useRange != 0;
    f.range = list.range;
    return f;
}

// Up to max positions from `from` on; `next` is the first position not
// given, 0 when none is left.  Fetching one more than max tells whether the
// scan is complete without another query.
int fetchPositions(DgnModelRefP model, ScanFilter filter, uint32_t from, uint32_t *positions, int max, int *count,
                   uint32_t &next)
{
    // The filter is a copy, so setting fromPos here leaves the caller's filter as it was.
    filter.fromPos = from;
    int n = 0;
    next = 0;
    int rc = mdlhost::dgn::storeScan(model, filter, [&](uint32_t pos) {
        // With max 3 and matches 5, 9, 12 and 20, positions gets 5, 9 and 12, then 20 becomes next
        // and the scan stops: the call returns 0 and the next batch starts at 20. With matches 5,
        // 9 and 12 only, next stays 0 and the call returns MDLSCAN_END with a count of 3.
        if (n == max) {
            next = pos;
            return 1;
        }
        positions[n++] = pos;
        return 0;
    });
    *count = n;
    // The count still reports the positions gathered before the store failed.
    if (rc < 0)
        return fail(rc);
    mdlErrno = 0;
    // MDLSCAN_END may come with a nonzero count: the last batch, which the caller should still
    // use.
    return next == 0 ? MDLSCAN_END : 0;
}

} // namespace

// --- criteria ------------------------------------------------------------------------

MdlScanCriteria *mdlScanCriteria_create(void)
{
    // Null when out of memory. The defaults scan the active model for positions, from the first
    // one.
    return new (std::nothrow) MdlScanCriteria();
}

// Takes the pointer's address so it can leave the caller's pointer null after the delete.
void mdlScanCriteria_free(MdlScanCriteria **criteria)
{
    if (criteria == nullptr)
        return;
    delete *criteria;
    *criteria = nullptr;
}

int mdlScanCriteria_setModel(MdlScanCriteria *criteria, DgnModelRefP model)
{
    if (criteria == nullptr)
        return fail(DGNERR_BADELEMENT);
    criteria->model = model;
    criteria->nextPos = 1;
    return 0;
}

int mdlScanCriteria_setElementTypeTest(MdlScanCriteria *criteria, const uint32_t *mask, int words)
{
    if (criteria == nullptr)
        return fail(DGNERR_BADELEMENT);
    // All words are cleared first, so a shorter mask leaves the rest zero and words past
    // MDLSCAN_MASK_WORDS are ignored.
    std::fill(std::begin(criteria->filter.typeMask), std::end(criteria->filter.typeMask), 0u);
    if (mask != nullptr && words > 0)
        std::copy(mask, mask + std::min(words, MDLSCAN_MASK_WORDS), criteria->filter.typeMask);
    criteria->nextPos = 1;
    return 0;
}

int mdlScanCriteria_setLevelTest(MdlScanCriteria *criteria, const uint32_t *levels, int count)
{
    if (criteria == nullptr || !validLevelCount(count) || (count > 0 && levels == nullptr))
        return fail(DGNERR_BADELEMENT);
    // A count of 0 empties the level list; levels may then be null.
    criteria->filter.levels.assign(levels, levels + count);
    criteria->nextPos = 1;
    return 0;
}

int mdlScanCriteria_setGraphicGroupTest(MdlScanCriteria *criteria, int enable, uint32_t graphicGroup)
{
    if (criteria == nullptr)
        return fail(DGNERR_BADELEMENT);
    // MDLSCAN_ANY_GRAPHIC_GROUP sets the any-group flag and clears the group test, any other
    // nonzero value tests graphicGroup, and 0 turns both off.
    criteria->filter.anyGraphicGroup = enable == MDLSCAN_ANY_GRAPHIC_GROUP;
    criteria->filter.useGraphicGroup = enable != 0 && !criteria->filter.anyGraphicGroup;
    criteria->filter.graphicGroup = graphicGroup;
    criteria->nextPos = 1;
    return 0;
}

int mdlScanCriteria_setRangeTest(MdlScanCriteria *criteria, const DRange3d *range)
{
    if (criteria == nullptr)
        return fail(DGNERR_BADELEMENT);
    // A null range turns the test off and keeps the old corners.
    criteria->filter.useRange = range != nullptr;
    if (range != nullptr) {
        DPoint3d corners[2] = {range->low, range->high};
        // The corners are converted to UOR before they are stored, so the store compares them in
        // the units the elements are kept in.
        mdlhost::dgn::toUor(corners, 2);
        // A transformation may swap the corners.
        criteria->filter.range.low = {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                                      std::min(corners[0].z, corners[1].z)};
        criteria->filter.range.high = {std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y),
                                       std::max(corners[0].z, corners[1].z)};
    }
    criteria->nextPos = 1;
    return 0;
}

int mdlScanCriteria_setReturnType(MdlScanCriteria *criteria, int returnType)
{
    if (criteria == nullptr || returnType < MDLSCAN_RETURN_POSITIONS || returnType > MDLSCAN_RETURN_ELMDSCR)
        return fail(DGNERR_BADELEMENT);
    criteria->returnType = returnType;
    criteria->nextPos = 1;
    return 0;
}

int mdlScanCriteria_setElmDscrCallback(MdlScanCriteria *criteria, MdlScanDscrFunc fn, void *arg)
{
    if (criteria == nullptr)
        return fail(DGNERR_BADELEMENT);
    // Changing a callback does not change which positions match, so the batch position is kept.
    criteria->dscrFn = fn;
    criteria->dscrArg = arg;
    return 0;
}

int mdlScanCriteria_setElementCallback(MdlScanCriteria *criteria, MdlScanElementFunc fn, void *arg)
{
    if (criteria == nullptr)
        return fail(DGNERR_BADELEMENT);
    criteria->elementFn = fn;
    criteria->elementArg = arg;
    return 0;
}

int mdlScanCriteria_scan(MdlScanCriteria *criteria, uint32_t *positions, int max, int *count)
{
    // Zeroed first, so the count is 0 on each early failure.
    if (count != nullptr)
        *count = 0;
    if (criteria == nullptr)
        return fail(DGNERR_BADELEMENT);
    DgnModelRefP model = modelOf(criteria->model);
    if (mdlhost::dgn::storeDb(model) == nullptr)
        return fail(DGNERR_NOMODEL);

    if (criteria->returnType == MDLSCAN_RETURN_POSITIONS) {
        if (positions == nullptr || max <= 0 || count == nullptr)
            return fail(DGNERR_BADELEMENT);
        if (criteria->nextPos == 0) // complete: nothing left until a test changes
            return MDLSCAN_END;
        uint32_t next = 0;
        int rc = fetchPositions(model, criteria->filter, criteria->nextPos, positions, max, count, next);
        // On failure nextPos is kept, so the same batch can be asked for again.
        if (rc >= 0)
            criteria->nextPos = next;
        return rc;
    }

    if (criteria->returnType == MDLSCAN_RETURN_ELEMENT) {
        if (criteria->elementFn == nullptr)
            return fail(DGNERR_BADELEMENT);
        // A buffer for the largest element, on the heap: callbacks may nest scans.
        std::unique_ptr<MSElement> el(new (std::nothrow) MSElement);
        if (!el)
            return fail(DGNERR_IO);
        // A nonzero return from the callback stops the scan; the result is storeScan's own.
        int rc = mdlhost::dgn::storeScan(model, criteria->filter, [&](uint32_t pos) {
            if (mdlElement_read(el.get(), model, pos) != 0)
                return 0; // vanished meanwhile (a callback deleted it)
            int stop = criteria->elementFn(el.get(), pos, criteria->elementArg, criteria);
            return stop;
        });
        return rc;
    }

    // The only shape left is descriptors, which need their callback.
    if (criteria->dscrFn == nullptr)
        return fail(DGNERR_BADELEMENT);
    return mdlhost::dgn::storeScan(model, criteria->filter, [&](uint32_t pos) {
        MSElementDescr *dscr = nullptr;
        // A failed read or a null descriptor skips the position. The descriptor is freed after
        // each callback, so the callback must not keep it.
        if (mdlElmdscr_read(&dscr, pos, model, 0, nullptr) == 0 || dscr == nullptr)
            return 0;
        int stop = criteria->dscrFn(dscr, criteria->dscrArg, criteria);
        mdlElmdscr_freeAll(&dscr);
        return stop;
    });
}

// --- the running position scan -----------------------------------------------------

int mdlScan_initialize(DgnModelRefP model, const Scanlist *list)
{
    if (list != nullptr && !validLevelCount(list->levelCount))
        return fail(DGNERR_BADELEMENT);
    DgnModelRefP m = modelOf(model);
    if (mdlhost::dgn::storeDb(m) == nullptr)
        return fail(DGNERR_NOMODEL);
    // Clears the whole context, position included; without a list the scan keeps the
    // value-initialized Scanlist.
    running = MdlScanContext{};
    running.model = m;
    running.nextPos = 1;
    if (list != nullptr)
        running.list = *list;
    mdlErrno = 0;
    return 0;
}

int mdlScan_file(uint32_t *positions, int max, int *count)
{
    if (count != nullptr)
        *count = 0;
    if (positions == nullptr || max <= 0 || count == nullptr)
        return fail(DGNERR_BADELEMENT);
    if (running.model == MDLHOST_NO_MODEL)
        return fail(DGNERR_NOMODEL);
    if (running.nextPos == 0)
        return MDLSCAN_END;
    uint32_t next = 0;
    // The filter is rebuilt from the Scanlist on each call, so a restored context scans with its
    // own tests.
    int rc = fetchPositions(running.model, filterOf(running.list), running.nextPos, positions, max, count, next);
    if (rc >= 0)
        running.nextPos = next;
    return rc;
}

int mdlScan_saveContext(MdlScanContext *context)
{
    if (context == nullptr)
        return fail(DGNERR_BADELEMENT);
    *context = running;
    return 0;
}

int mdlScan_restoreContext(const MdlScanContext *context)
{
    // The level count is checked here because filterOf will later copy that many levels from the
    // restored list.
    if (context == nullptr || !validLevelCount(context->list.levelCount))
        return fail(DGNERR_BADELEMENT);
    running = *context;
    return 0;
}
