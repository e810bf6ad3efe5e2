// Element references, and the change tracking the host's own commands
// report to.
#include <cstdint>

#include "base/base_host.h"
#include "dgn/mdldgn.h"
#include "dgn/mdlelem.h"

namespace {

// A reference carries its model and position in its own bits: nothing to
// free, and a deleted element simply reads as gone.
static_assert(sizeof(ElementRefP) >= sizeof(uint64_t), "element references need 64 bits");

// Packs a reference into one 64-bit value: the model in the high 32 bits and the file position in
// the low 32. For example, model 3 at position 0x40 gives 0x0000000300000040.
ElementRefP makeRef(DgnModelRefP model, uint32_t pos)
{
    return reinterpret_cast<ElementRefP>((uint64_t(uint32_t(model)) << 32) | pos);
}

// Recovers the model from the high 32 bits of the packed value.
DgnModelRefP refModel(ElementRefP ref) { return DgnModelRefP(uint32_t(reinterpret_cast<uint64_t>(ref) >> 32)); }

// Recovers the file position from the low 32 bits of the packed value.
uint32_t refPos(ElementRefP ref) { return uint32_t(reinterpret_cast<uint64_t>(ref)); }

// Masks with ELM_TYPE_MASK first, so any other bits in the type word do not change the answer.
bool isHeaderType(uint32_t type)
{
    switch (type & ELM_TYPE_MASK) {
    case CELL_HEADER_ELM:
    case TEXT_NODE_ELM:
    case CMPLX_STRING_ELM:
    case CMPLX_SHAPE_ELM: return true;
    default: return false;
    }
}

} // namespace

ElementRefP mdlModelRef_getElementRef(DgnModelRefP model, uint32_t pos)
{
    if (model == MDLHOST_NO_MODEL)
        model = mdlModelRef_getActive();
    // A non-positive model or position zero gives null without reading anything.
    if (model <= 0 || pos == 0)
        return nullptr;
    // The element is read only to prove that the position holds a readable element. The reference
    // is built from the model and position, not from what was read.
    MSElement *el = new MSElement;
    int rc = mdlElement_read(el, model, pos);
    delete el;
    return rc == 0 ? makeRef(model, pos) : nullptr;
}

int elementRef_getElement(ElementRefP ref, MSElement *el)
{
    // The error goes into mdlErrno and is also returned, so callers can test either.
    if (ref == nullptr || el == nullptr)
        return mdlErrno = DGNERR_BADARG;
    // Every call reads the model again, so the caller gets the element as it is now, or an error
    // once it is gone.
    return mdlElement_read(el, refModel(ref), refPos(ref));
}

int elementRef_isComplexHeader(ElementRefP ref)
{
    if (ref == nullptr)
        return 0;
    MSElement *el = new MSElement;
    // A failed read counts as "not a header" rather than as an error.
    int yes = elementRef_getElement(ref, el) == 0 && isHeaderType(el->ehdr.type) ? 1 : 0;
    delete el;
    return yes;
}

uint32_t elementRef_getFilePos(ElementRefP ref) { return ref ? refPos(ref) : 0; }

DgnModelRefP elementRef_getModelRef(ElementRefP ref) { return ref ? refModel(ref) : MDLHOST_NO_MODEL; }

// --- change tracking ------------------------------------------------------------

namespace {

// The same slot is used to register the hook and to call it. Only the "changed" kind has a slot.
constexpr int kChangeTrackHook = MDLHOST_HOOK_FAMILY + 0x100 + CHANGE_TRACK_FUNC_CHANGED;

} // namespace

int mdlChangeTrack_setFunction(int kind, MdlChangeTrackFunc fn)
{
    // Refused unless the kind is CHANGE_TRACK_FUNC_CHANGED and an MDL descriptor is current; the
    // hook is registered for that descriptor.
    if (kind != CHANGE_TRACK_FUNC_CHANGED || mdlSystem_getCurrMdlDesc() == nullptr)
        return -1;
    mdlSystem_setFunction(kChangeTrackHook, reinterpret_cast<MdlFunctionP>(fn));
    return 0;
}

int mdlhost_changeTrack(int action, DgnModelRefP model, uint32_t filePos, MSElementDescr *first,
                        MSElementDescr *second)
{
    // With no hook registered, nothing is built and the call reports 0.
    if (!mdlhost::anyHook(kChangeTrackHook))
        return 0;
    // Each hook gets its own info record and its own zeroed cantBeUndone flag. The flag's value
    // after the call is not read here.
    return mdlhost::forEachHook(kChangeTrackHook, [&](MdlDesc *desc, MdlFunctionP hook) {
        MdlChangeTrackInfo info{action, model, filePos};
        int cantBeUndone = 0;
        dlmSystem_callAnyFunction(desc, hook, "PPPP", first, second, &info, &cantBeUndone);
    });
}
