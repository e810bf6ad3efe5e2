// The editing tool's frame: its record, start-up and shut-down, the
// preference block, the command table, the dialog hooks and menu 100.
//
// Sections: records - preference block - start-up steps - menu - hooks -
// the exported frame - commands of the frame - tables.
#include "zera.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/mdlbase.h"
#include "dgn/mdlscan.h"
#include "gis/mdlgis.h"
#include "mdlhost.h"
#include "sys/mdlsys.h"
#include "zvlibelmattr.h"
#include "zvliberror.h"
#include "zvlibintro.h"
#include "zvlibmain.h"
#include "zvlibmem.h"
#include "zvlibupf.h"

// The application's menu services (zeraapp/zvzera.h), taken from ZvZeraMS
// when the tool is loaded.  Weak, so that the tool's objects also link
// without the application's library: without it there is no menu bar.
extern "C" MenuBar *GetZvZeraMenuBar(void) __attribute__((weak));
// Both services are declared weak, so their addresses are null when the application's library is
// absent. Callers compare them with null before calling, as zvzeraMenylinje and zera_insertMenu
// do.
extern "C" void LeggInnZvZeraMeny(int meny, int foran) __attribute__((weak));

// This is the tool's user-interface record, created by zera_allocRecords and freed by
// frigjorPoster. Null means there is no record, and the preference, unload and exit paths test for
// that before they touch it.
lysmoBrukerGrensesnittData *lbgd = nullptr;
// Allocated together with lbgd and zero-filled. zera_initialize passes its punktModus and seedFil
// to SettGGInnstillinger right after allocation, so this record must exist before that call.
zeraModulInnstillinger *zeraModulData = nullptr;

namespace {

// Together with MEM_POST, this is the list and entry handed to zvlibMem_mallocRscErrorPrintf for
// the message it prints when an allocation fails.
constexpr int MEM_LISTE = 20005; // zvlib's allocation failure
constexpr int MEM_POST = 14;
constexpr int BOKS_FEIL = 17;
constexpr int BOKS_MELDING = 20;
constexpr int ETIKETT_ATTRIBUTT = 1;
constexpr int ZVZERA_MENY_FORAN = 3; // the application's help menu
// When the last start-up argument equals this text, zera_initialize goes on even without the
// application's menu bar.
constexpr const char *LYSMO = "lysmo";
constexpr const char *ZVZERA_TASK = "ZVZERA";

// ---- records ---------------------------------------------------------------------

void settStandardverdier(lysmoBrukerGrensesnittData *d)
{
    // Zeroing first leaves every field not set below at 0. This includes templateDefs, showText
    // and the clipList slots, which frigjorPoster later passes to its free and destroy calls.
    std::memset(d, 0, sizeof *d);
    d->checkConnected = 1;
    d->checkOnLine = 1;
    d->markUnresolved = 1;
    // Each entry is {on, colour, size}, and the colours are 1, 2 and 3 in order, so symbolClass[2]
    // becomes {1, 3, 0.5}.
    for (int i = 0; i < 3; ++i)
        d->symbolClass[i] = {1, i + 1, 0.5};
    // This value is also the fallback zera_unpackPreferences uses for a stored tolerance that is
    // not finite or not above zero.
    d->thinTolerance = 0.1;
    d->keepLinks = 1;
}

// Returns 0 or ZERA_FEIL. The globals are assigned only after both allocations succeed, and a
// failed second allocation frees the first. Callers therefore get both new records or leaves lbgd
// and zeraModulData as they were.
int zera_allocRecords()
{
    auto *d = static_cast<lysmoBrukerGrensesnittData *>(
        zvlibMem_mallocRscErrorPrintf(sizeof(lysmoBrukerGrensesnittData), MEM_LISTE, MEM_POST));
    if (d == nullptr)
        return ZERA_FEIL;
    auto *m = static_cast<zeraModulInnstillinger *>(
        zvlibMem_mallocRscErrorPrintf(sizeof(zeraModulInnstillinger), MEM_LISTE, MEM_POST));
    if (m == nullptr) {
        dlmSystem_mdlFree(d);
        return ZERA_FEIL;
    }
    // Defaults are written only once both blocks exist, so nothing is filled in that is then
    // thrown away.
    settStandardverdier(d);
    std::memset(m, 0, sizeof *m);
    lbgd = d;
    zeraModulData = m;
    return 0;
}

// Everything the records own, then the records; each only when it exists.
void frigjorPoster()
{
    // The attribute definitions, template definitions, shown text and clip lists are released only
    // while lbgd is set, and lbgd is nulled after its free. A second call therefore skips this
    // whole branch.
    if (lbgd != nullptr) {
        attrDef_freeDefinitions();
        dlmSystem_mdlFree(lbgd->templateDefs);
        dlmSystem_mdlFree(lbgd->showText);
        // The loop takes each slot by reference so it can null it after the destroy call.
        for (StringList *&l : lbgd->clipList) {
            mdlStringList_destroy(l);
            l = nullptr;
        }
        dlmSystem_mdlFree(lbgd);
        lbgd = nullptr;
    }
    // This step runs whether or not lbgd existed. zeraModulData is set to null after its free, so
    // the global never keeps the freed address.
    FrigiGGModul();
    dlmSystem_mdlFree(zeraModulData);
    zeraModulData = nullptr;
    showData_setReading(0);
}

// ---- preference block ------------------------------------------------------------
// Little-endian whatever the machine.

void putU32(unsigned char *p, uint32_t v)
{
    // Byte i takes bits 8i to 8i+7, so 0x01020304 is stored as 04 03 02 01. getU32 below puts them
    // back in the same order.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t getU32(const unsigned char *p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}
// Signed values travel as their 32-bit pattern. For example, -1 is stored as FF FF FF FF and
// getI32 turns it back into -1.
void putI32(unsigned char *p, int32_t v) { putU32(p, static_cast<uint32_t>(v)); }
int32_t getI32(const unsigned char *p) { return static_cast<int32_t>(getU32(p)); }
// The double's 64 bits are taken out with memcpy. The low word goes to p and the high word to p +
// 4, so the stored order does not follow the machine's byte order.
void putF64(unsigned char *p, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    putU32(p, static_cast<uint32_t>(bits));
    putU32(p + 4, static_cast<uint32_t>(bits >> 32));
}
double getF64(const unsigned char *p)
{
    // Rebuilds the bit pattern as the low word OR the high word shifted left by 32, the reverse of
    // putF64.
    uint64_t bits = getU32(p) | (uint64_t(getU32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// These are the byte offsets of the preference block. Each int field takes 4 bytes and
// markerFeature takes 16. Each of the three symbol classes takes 16: on at +0, colour at +4 and
// size at +8. clipLevel holds 512 two-byte characters. For example, 112 + 1024 = 1136, where the
// 8-byte tolerance starts.
enum : size_t {
    UPF_SHOWDETAILS = 0,
    UPF_APPLYBYFENCE = 4,
    UPF_EDITMODE = 8,
    UPF_FOLLOWFEATURE = 12,
    UPF_NULLFORDISABLED = 16,
    UPF_CLIPMODE = 20,
    UPF_CHECKCONNECTED = 24,
    UPF_CHECKONLINE = 28,
    UPF_MARKUNRESOLVED = 32,
    UPF_SYMBOLVIEW = 36,
    UPF_MARKERFEATURE = 40, // 16 bytes
    UPF_SYMBOLCLASS = 56,   // 3 x 16 bytes
    UPF_CLIPTHIN = 104,
    UPF_CLIPMOVETOLEVEL = 108,
    UPF_CLIPLEVEL = 112, // 512 wide characters
    UPF_THINTOLERANCE = 1136,
};
// The block ends right after the tolerance, at 1144 bytes. These asserts stop the build if the
// header's block size or the record's array widths no longer match the offsets above.
static_assert(UPF_THINTOLERANCE + 8 == ZERA_UPF_STORRELSE);
static_assert(sizeof(lysmoBrukerGrensesnittData::markerFeature) == 16);
static_assert(sizeof(lysmoBrukerGrensesnittData::clipLevel) == 1024);

// Accepts zero but rejects NaN, infinities and negative values. It is used only for symbol sizes;
// the tolerance check at the end of unpacking is stricter and also rejects zero.
bool gyldigStorrelse(double v) { return std::isfinite(v) && v >= 0.0; }

// ---- menu ------------------------------------------------------------------------

MenuBar *zvzeraMenylinje() { return GetZvZeraMenuBar != nullptr ? GetZvZeraMenuBar() : nullptr; }

// ---- hooks -----------------------------------------------------------------------

// Host hooks and functions the tool can have set; none may outlive the
// records they read.
void fjernVerter()
{
    mdlSystem_setFunction(MDLHOST_HOOK_UNLOAD, nullptr);
    mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE, nullptr);
    mdlSystem_setFunction(MDLHOST_HOOK_VIEWUPDATE, nullptr);
    mdlLocate_setFunction(MDLLOCATE_FILTER, nullptr);
    mdlMapSystem_setFunction(GEO_SYSTEM_PROJECT_OPENED, nullptr);
    mdlMapSystem_setFunction(GEO_SYSTEM_PROJECT_CLOSING, nullptr);
    mdlMapSystem_setFunction(GEO_SYSTEM_ACTIVE_FEATURE, nullptr);
    linkKeep_release();
}

// The host's unload command for the current task is put in the command queue rather than run here.
// The tool therefore leaves after the code that called this returns.
void koeUtlasting() { mdlDialog_cmdNumberQueue(0, MDLHOST_CMD_UNLOAD, mdlSystem_getCurrTaskID(1), 1); }

void zera_registerElmAttr()
{
    // Registers the group and then one label attribute. The label's name is printed from entry 5
    // of the tool's text list into a 64-byte buffer.
    zvlibElmAttr_setGroupeNames(1, "ZERA", 0, 1u);
    char etikett[64] = "";
    mdlOutput_rscsPrintf(etikett, sizeof etikett, nullptr, ZERA_LISTE_TEKSTER, 5);
    // The braces value-initialise the settings, so every field not set below starts at zero.
    ZvlibElmAttrSettings s{};
    s.colour = 0;
    s.lineStyle = 0;
    s.weight = 1;
    s.elementClass = 0;
    s.useFlags = 0xF7;
    s.font = 105;
    s.textWidth = 3.5;
    s.textHeight = 3.5;
    s.justification = 8;
    s.lineSpacingFactor = 0.5;
    zvlibElmAttr_addAttribute(ETIKETT_ATTRIBUTT, etikett, 0, 4, 16u, nullptr, 0, &s);
}

void zera_loadElmAttr()
{
    if (ZvHandle *h = zvlibUpf_getZvHandle())
        zvlibElmAttr_readResourceByHandle(h);
}

void zera_saveElmAttr()
{
    if (ZvHandle *h = zvlibUpf_getZvHandle())
        zvlibElmAttr_writeResourceByHandle(h);
}

int unloadHookEntry(int reason) { return zera_unloadHook(reason); }

// A command function of the host's form around one of the tool's.
template <void (*F)(char *)> int kommando(char *unparsed)
{
    // Each instantiation is a separate function whose address can go into the host's tables. It
    // passes the unparsed text straight on and always returns 0.
    F(unparsed);
    return 0;
}

// The overload is chosen by the hook's message type. Both overloads cast to the host's generic
// function pointer that DialogHookInfo holds.
MdlFunctionP hook(void (*f)(DialogMessage *)) { return reinterpret_cast<MdlFunctionP>(f); }
MdlFunctionP hook(void (*f)(DialogItemMessage *)) { return reinterpret_cast<MdlFunctionP>(f); }

} // namespace

// Describes attrRow, endSymbol and then the record to the host's expression set, and publishes
// them under the name "lbgd". Returns -1 if the set cannot be made or any definition fails, and
// otherwise the publish call's result.
int zera_publishData()
{
    using L = lysmoBrukerGrensesnittData;
    // The field tables are static, so they are built once and stay valid after this function
    // returns.
    static const MdlhostField rad[] = {
        MDLHOST_FIELD_OF(attrRow, enabled, MDLHOST_FIELD_INT), MDLHOST_FIELD_OF(attrRow, defIndex, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(attrRow, hasList, MDLHOST_FIELD_INT), MDLHOST_FIELD_OF(attrRow, locked, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(attrRow, label, MDLHOST_FIELD_TEXT),  MDLHOST_FIELD_OF(attrRow, value, MDLHOST_FIELD_TEXT),
    };
    static const MdlhostField symbol[] = {
        MDLHOST_FIELD_OF(endSymbol, on, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(endSymbol, colour, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(endSymbol, size, MDLHOST_FIELD_DOUBLE),
    };
    static const MdlhostField felter[] = {
        MDLHOST_FIELD_OF(L, collectOn, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, editOn, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, showOn, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, clipOn, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, featureTable, MDLHOST_FIELD_TEXT),
        MDLHOST_FIELD_OF(L, rowCount, MDLHOST_FIELD_INT),
        MDLHOST_STRUCTARRAY_OF(L, rows, "attrRow"),
        MDLHOST_FIELD_OF(L, defCount, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, showDetails, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, applyByFence, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, editMode, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, followFeature, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, newValue, MDLHOST_FIELD_TEXT),
        MDLHOST_FIELD_OF(L, newValueText, MDLHOST_FIELD_TEXT),
        MDLHOST_FIELD_OF(L, checkConnected, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, checkOnLine, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, markUnresolved, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, symbolsOn, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, symbolView, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, markerFeature, MDLHOST_FIELD_TEXT),
        MDLHOST_STRUCTARRAY_OF(L, symbolClass, "endSymbol"),
        MDLHOST_FIELD_OF(L, clipMode, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, nullForDisabled, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, clipThin, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, clipMoveToLevel, MDLHOST_FIELD_INT),
        MDLHOST_FIELD_OF(L, thinTolerance, MDLHOST_FIELD_DOUBLE),
        MDLHOST_FIELD_OF(L, keepLinks, MDLHOST_FIELD_INT),
    };
    SymbolSet *sett = mdlCExpression_initializeSet(4, 0, 1);
    if (sett == nullptr)
        return -1;
    // The two inner structures are defined first because the record's rows and symbolClass arrays
    // refer to them by these names. The chain of || stops at the first definition that fails.
    if (mdlhost_defineStruct(sett, "attrRow", sizeof(attrRow), rad, int(sizeof rad / sizeof rad[0])) != 0 ||
        mdlhost_defineStruct(sett, "endSymbol", sizeof(endSymbol), symbol, int(sizeof symbol / sizeof symbol[0])) != 0 ||
        mdlhost_defineStruct(sett, "lysmoBrukerGrensesnittData", sizeof(L), felter,
                             int(sizeof felter / sizeof felter[0])) != 0)
        return -1;
    // The pointer variable's own address is passed, not the record's, together with the type name
    // defined just above.
    return mdlDialog_publishComplexPtr(sett, "lysmoBrukerGrensesnittData", "lbgd", &lbgd);
}

// The count comes from zera_dialogHooks, so the host receives exactly the 23 entries of that
// table.
int zera_publishDialogHooks()
{
    int n = 0;
    const DialogHookInfo *hooks = zera_dialogHooks(&n);
    return mdlDialog_hookPublish(n, hooks);
}

// ---- preference block ---------------------------------------------------------------

void zera_packPreferences(unsigned char block[ZERA_UPF_STORRELSE], const lysmoBrukerGrensesnittData *d)
{
    // Clearing the whole block first makes padding and the unused tails of markerFeature and
    // clipLevel zero. Fields outside the block, such as rowCount, symbolsOn and keepLinks, are not
    // written.
    std::memset(block, 0, ZERA_UPF_STORRELSE);
    putI32(block + UPF_SHOWDETAILS, d->showDetails);
    putI32(block + UPF_APPLYBYFENCE, d->applyByFence);
    putI32(block + UPF_EDITMODE, d->editMode);
    putI32(block + UPF_FOLLOWFEATURE, d->followFeature);
    putI32(block + UPF_NULLFORDISABLED, d->nullForDisabled);
    putI32(block + UPF_CLIPMODE, d->clipMode);
    putI32(block + UPF_CHECKCONNECTED, d->checkConnected);
    putI32(block + UPF_CHECKONLINE, d->checkOnLine);
    putI32(block + UPF_MARKUNRESOLVED, d->markUnresolved);
    putI32(block + UPF_SYMBOLVIEW, d->symbolView);
    // Zero-terminated within its 16 bytes, whatever the record holds.
    size_t n = strnlen(d->markerFeature, 15);
    // At most 15 bytes are copied, so byte 55 stays zero from the clear above. For example,
    // "9999P" fills bytes 40 to 44, and bytes 45 to 55 remain zero.
    std::memcpy(block + UPF_MARKERFEATURE, d->markerFeature, n);
    for (int i = 0; i < 3; ++i) {
        // Class i starts at byte 56 + 16i. Class 1 is at 72, and its size is at 80.
        unsigned char *p = block + UPF_SYMBOLCLASS + 16 * i;
        putI32(p, d->symbolClass[i].on);
        putI32(p + 4, d->symbolClass[i].colour);
        putF64(p + 8, d->symbolClass[i].size);
    }
    putI32(block + UPF_CLIPTHIN, d->clipThin);
    putI32(block + UPF_CLIPMOVETOLEVEL, d->clipMoveToLevel);
    // Copies up to 511 characters and stops at the first zero, writing the low byte and then the
    // high byte of each. For example, U+00E6 is stored as E6 00. Bytes 1134 and 1135 are never
    // written here, so they keep the zero terminator from the clear.
    for (int i = 0; i < 511 && d->clipLevel[i] != 0; ++i) {
        block[UPF_CLIPLEVEL + 2 * i] = static_cast<unsigned char>(d->clipLevel[i]);
        block[UPF_CLIPLEVEL + 2 * i + 1] = static_cast<unsigned char>(d->clipLevel[i] >> 8);
    }
    // The tolerance is the last field and ends exactly at ZERA_UPF_STORRELSE.
    putF64(block + UPF_THINTOLERANCE, d->thinTolerance);
}

void zera_unpackPreferences(lysmoBrukerGrensesnittData *d, const unsigned char block[ZERA_UPF_STORRELSE])
{
    // A block is data from a file: strings are cut to their terminators and
    // numbers that steer code paths are kept in their ranges.
    d->showDetails = getI32(block + UPF_SHOWDETAILS);
    // Apart from the checks below, the int fields are taken as read. Only editMode, clipMode and
    // symbolView are range-checked here.
    d->applyByFence = getI32(block + UPF_APPLYBYFENCE);
    d->editMode = getI32(block + UPF_EDITMODE);
    // editMode must be 0 or 1, clipMode 0 to 2 and symbolView 0 to 7, and any value outside its
    // range becomes 0. For example, a stored symbolView of 99 or -1 reads as 0, while 7 stays 7.
    if (d->editMode < 0 || d->editMode > 1)
        d->editMode = 0;
    d->followFeature = getI32(block + UPF_FOLLOWFEATURE);
    d->nullForDisabled = getI32(block + UPF_NULLFORDISABLED);
    d->clipMode = getI32(block + UPF_CLIPMODE);
    if (d->clipMode < 0 || d->clipMode > 2)
        d->clipMode = 0;
    d->checkConnected = getI32(block + UPF_CHECKCONNECTED);
    d->checkOnLine = getI32(block + UPF_CHECKONLINE);
    d->markUnresolved = getI32(block + UPF_MARKUNRESOLVED);
    d->symbolView = getI32(block + UPF_SYMBOLVIEW);
    if (d->symbolView < 0 || d->symbolView > 7)
        d->symbolView = 0;
    // All 16 bytes are copied and the last is then forced to zero. A block without a terminator
    // therefore still yields a name of at most 15 characters.
    std::memcpy(d->markerFeature, block + UPF_MARKERFEATURE, 16);
    d->markerFeature[15] = '\0';
    for (int i = 0; i < 3; ++i) {
        const unsigned char *p = block + UPF_SYMBOLCLASS + 16 * i;
        d->symbolClass[i].on = getI32(p);
        d->symbolClass[i].colour = getI32(p + 4);
        double size = getF64(p + 8);
        // A NaN, infinite or negative size becomes 0.5, the default, while a size of zero is kept.
        d->symbolClass[i].size = gyldigStorrelse(size) ? size : 0.5;
    }
    d->clipThin = getI32(block + UPF_CLIPTHIN);
    d->clipMoveToLevel = getI32(block + UPF_CLIPMOVETOLEVEL);
    // All 512 characters are read and the last is then forced to zero. A block filled with 'A'
    // bytes gives 511 characters of 0x4141.
    for (int i = 0; i < 512; ++i)
        d->clipLevel[i] = static_cast<char16_t>(block[UPF_CLIPLEVEL + 2 * i] | (block[UPF_CLIPLEVEL + 2 * i + 1] << 8));
    d->clipLevel[511] = 0;
    double t = getF64(block + UPF_THINTOLERANCE);
    // The tolerance must be finite and strictly positive. Zero, negative and NaN values all fall
    // back to 0.1.
    d->thinTolerance = std::isfinite(t) && t > 0.0 ? t : 0.1;
}

// Returns ZERA_FEIL when there is no record or the load fails. The record is changed only after a
// successful load, so on failure it keeps the values it already had.
int zera_loadPreferences(void)
{
    if (lbgd == nullptr)
        return ZERA_FEIL;
    unsigned char block[ZERA_UPF_STORRELSE];
    if (zvlibUpf_load(ZERA_UPF_TYPE, ZERA_UPF_ID, block, sizeof block) != 0)
        return ZERA_FEIL;
    zera_unpackPreferences(lbgd, block);
    return 0;
}

int zera_savePreferences(void)
{
    if (lbgd == nullptr)
        return ZERA_FEIL;
    unsigned char block[ZERA_UPF_STORRELSE];
    zera_packPreferences(block, lbgd);
    // Any nonzero result from zvlibUpf_save is reported as ZERA_FEIL.
    return zvlibUpf_save(ZERA_UPF_TYPE, ZERA_UPF_ID, block, sizeof block) == 0 ? 0 : ZERA_FEIL;
}

// ---- menu ---------------------------------------------------------------------------------

void zera_insertMenu(void)
{
    // The application's service is used only when the ZVZERA task is loaded. If the task is found
    // but the weak service is not linked, no menu is inserted at all. Otherwise the menu goes into
    // the host's command window bar, ahead of the host's help menu.
    if (mdlSystem_findMdlDesc(ZVZERA_TASK) != nullptr) {
        if (LeggInnZvZeraMeny != nullptr)
            LeggInnZvZeraMeny(ZERA_MENY, ZVZERA_MENY_FORAN);
    } else if (MenuBar *bar = mdlDialog_menuBarGetCmdWinP()) {
        PulldownMenu *foran = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, MENUID_HostHelp);
        mdlDialog_menuBarInsMenu(bar, RTYPE_PulldownMenu, ZERA_MENY, nullptr, foran);
    }
    // The linkage mode is set whichever branch ran, including when neither bar was found.
    mdlDB_activeLinkageMode("duplicate");
}

void zera_removeMenu(void)
{
    // The menu went where the application's bar was at start-up; it may
    // have come or gone since, so both bars are cleared.
    if (MenuBar *bar = zvzeraMenylinje())
        mdlDialog_menuBarDeleteMenu(bar, RTYPE_PulldownMenu, ZERA_MENY);
    // If the application's bar was gone at start-up, the menu went into this bar instead, so it is
    // cleared here as well.
    if (MenuBar *bar = mdlDialog_menuBarGetCmdWinP())
        mdlDialog_menuBarDeleteMenu(bar, RTYPE_PulldownMenu, ZERA_MENY);
}

// The item is searched for first in the application's bar and then in the host's. The mark value
// is 2 when on is nonzero and 1 otherwise, and nothing happens if neither bar holds the item.
void zera_markMenuItem(int itemId, int on)
{
    PulldownMenuItem *item = nullptr;
    if (MenuBar *bar = zvzeraMenylinje())
        item = mdlDialog_menuBarFindItem(bar, RTYPE_PulldownMenu, ZERA_MENY, itemId);
    if (item == nullptr) {
        if (MenuBar *bar = mdlDialog_menuBarGetCmdWinP())
            item = mdlDialog_menuBarFindItem(bar, RTYPE_PulldownMenu, ZERA_MENY, itemId);
    }
    if (item != nullptr)
        mdlDialog_textPDMItemSetMark(item, on ? 2 : 1);
}

// ---- start-up and the unload hook -------------------------------------------------------

MSDialog *zera_rowDialog(void)
{
    // Only dialogs of this tool's own descriptor are searched. If both dialogs are open, the
    // collecting dialog is returned; if neither is open, the result is null.
    MdlDesc *self = mdlSystem_getCurrMdlDesc();
    if (MSDialog *collect = mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_INNSAMLING, self))
        return collect;
    return mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_EDITERING, self);
}

// The order follows data dependencies. The preference file is opened before the preferences are
// read, the records exist before the attribute and preference loads and SettGGInnstillinger fill
// them, and the unload hook is set only after the records exist. Every path returns 0.
int zera_initialize(int argc, char *argv[])
{
    zvlibMain_initZvLib("Zera", argc, argv);
    // With argc of 0 or a null argv there is no last argument, and the tool behaves as if started
    // without "lysmo".
    const char *sist = argc > 0 && argv != nullptr ? argv[argc - 1] : nullptr;
    bool lysmo = sist != nullptr && std::strcmp(sist, LYSMO) == 0;
    // On this path nothing is allocated and no hook is set. The key-in asks for the application to
    // be loaded, and the tool queues its own unload.
    if (!lysmo && zvzeraMenylinje() == nullptr) {
        // The application is missing: it is loaded, and the tool leaves.
        mdlInput_sendKeyin("mdl load zvzera", 0, 0, nullptr);
        koeUtlasting();
        return 0;
    }
    zvlibUpf_open(nullptr, "ZERA_UPF", "zera.upf");
    // avsluttZera also copes with a null lbgd here: preferences are saved only when it exists, and
    // frigjorPoster skips the missing record.
    if (zera_allocRecords() != 0) {
        avsluttZera();
        return 0;
    }
    zera_registerElmAttr();
    zera_loadElmAttr();
    // A failed preference load is ignored, and the defaults from settStandardverdier stay in
    // force.
    zera_loadPreferences();

    SettGGInnstillinger(&zeraModulData->punktModus, zeraModulData->seedFil, nullptr);
    if (KobleTilGeoGraphics() != 0) {
        avsluttZera();
        return 0;
    }
    // A missing command table only shows an error box, and start-up carries on.
    if (mdlParse_loadCommandTable(nullptr) == nullptr)
        zvlibError_rscMsgBoxPrintf(BOKS_FEIL, ZERA_LISTE_FEIL, 1);
    mdlSystem_setFunction(MDLHOST_HOOK_UNLOAD, reinterpret_cast<MdlFunctionP>(unloadHookEntry));
    zera_publishData();
    zera_publishDialogHooks();
    StartBrattvoll(nullptr);
    zera_insertMenu();
    return 0;
}

// Non-negative reasons return 1 and do nothing more.
int zera_unloadHook(int reason)
{
    if (reason >= 0)
        return 1;
    // The host ends without the exit command: the settings are kept all
    // the same, and nothing is left behind.
    if (lbgd != nullptr) {
        // The preferences and attributes are saved before fjernVerter and frigjorPoster, because
        // saving reads the records these calls remove. When lbgd is already null only the two
        // shutdown calls below run.
        zera_savePreferences();
        zera_saveElmAttr();
        fjernVerter();
        frigjorPoster();
    }
    mdlMap_unloadApplication(reason);
    zvlibUpf_close();
    return 0;
}

// ---- the exported frame -------------------------------------------------------------------

int MdlMain(int argc, char *argv[])
{
    // The result of initialisation is not checked. The command numbers and names are registered
    // even when zera_initialize queued an unload.
    zera_initialize(argc, argv);
    zvlibIntro_setVersionNumber();
    mdlSystem_registerCommandNumbers(zera_commandNumbers());
    mdlSystem_registerCommandNames(zera_commandNames());
    return 0;
}

void avsluttZera(void)
{
    // The menu is removed first and the default command started, so no tool command keeps running.
    // The host hooks are cleared before any record is freed.
    zera_removeMenu();
    mdlState_startDefaultCommand();
    fjernVerter();
    if (lbgd != nullptr)
        zera_savePreferences();
    // This save runs even when lbgd is null, as after a failed allocation at start-up.
    zera_saveElmAttr();
    frigjorPoster();
    // At this point frigjorPoster has nulled lbgd, so the hook's save-and-free branch is skipped.
    zera_unloadHook(MDLHOST_UNLOAD_EXIT);
    koeUtlasting();
}

// ---- commands of the frame ------------------------------------------------------------------

void zeraCmd_openDialog(char *)
{
    // The dialog is opened only when this tool does not already have it open, so a repeated
    // command does not open a second copy.
    if (mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_OM, mdlSystem_getCurrMdlDesc()) == nullptr)
        mdlDialog_open(nullptr, ZERA_DIALOG_OM);
}

void zeraCmd_openElmAttrDialog(char *) { zvlibElmAttr_dialogOpen(); }

void zeraCmd_exit(char *)
{
    mdlOutput_rscPrintf(3, ZERA_LISTE_KOMMANDO, 0);
    mdlOutput_rscPrintf(4, 0, 0);
    mdlOutput_rscPrintf(2, ZERA_LISTE_LEDETEKST, 0);
    mdlOutput_rscPrintf(1, ZERA_LISTE_FEIL, 0);
    avsluttZera();
}

void zeraCmd_showMessage(char *) { zvlibError_rscMsgBoxPrintf(BOKS_MELDING, ZERA_LISTE_KOMMANDO, 1); }

// ---- tables -------------------------------------------------------------------------------

const MdlCommandNumber *zera_commandNumbers(void)
{
    // The host reads entries up to the {nullptr, 0} entry. Several numbers share one function,
    // such as the five for zeraCmd_setRowState, and the static_assert below holds the length at 49
    // commands plus the end entry.
    static const MdlCommandNumber tabell[] = {
        {kommando<zeraCmd_checkEndPoints>, 0x010a0000},
        {kommando<zeraCmd_openDialog>, 0x01160000},
        {kommando<zeraCmd_openElmAttrDialog>, 0x01170100},
        {kommando<zeraCmd_exit>, 0x01010000},
        {kommando<zeraCmd_editElement>, 0x01070120},
        {kommando<zeraCmd_openCatalogue>, 0x01070110},
        {kommando<zeraCmd_edit>, 0x01070100},
        {kommando<zeraCmd_saveElementData>, 0x01050100},
        {kommando<zeraCmd_applyData>, 0x01050200},
        {kommando<zeraCmd_setValue>, 0x01000000},
        {kommando<zeraCmd_qualityPreset1>, 0x010b0100},
        {kommando<zeraCmd_qualityPreset2>, 0x010b0200},
        {kommando<zeraCmd_setRowState>, 0x01100000},
        {kommando<zeraCmd_setRowState>, 0x010e0000},
        {kommando<zeraCmd_setRowState>, 0x010f0000},
        {kommando<zeraCmd_setRowState>, 0x01180000},
        {kommando<zeraCmd_setRowState>, 0x01190000},
        {kommando<zeraCmd_toggleCollect>, 0x01020100},
        {kommando<zeraCmd_toggleCollectAlt1>, 0x01020110},
        {kommando<zeraCmd_toggleCollectAlt2>, 0x01020120},
        {kommando<zeraCmd_toggleEdit>, 0x01030100},
        {kommando<zeraCmd_toggleEditAlt1>, 0x01030110},
        {kommando<zeraCmd_toggleEditAlt2>, 0x01030120},
        {kommando<zeraCmd_searchByAttributes>, 0x01110100},
        {kommando<zeraCmd_toggleShow>, 0x01040100},
        {kommando<zeraCmd_toggleShowAlt1>, 0x01040110},
        {kommando<zeraCmd_toggleShowAlt2>, 0x01040120},
        {kommando<zeraCmd_resetToDefaults>, 0x01080000},
        {kommando<zeraCmd_setApplyOption>, 0x01140100},
        {kommando<zeraCmd_setApplyOption>, 0x01140200},
        {kommando<zeraCmd_setShowDetails>, 0x01120100},
        {kommando<zeraCmd_setShowDetails>, 0x01120200},
        {kommando<zeraCmd_setFollowFeature>, 0x01130100},
        {kommando<zeraCmd_setFollowFeature>, 0x01130200},
        {kommando<zeraCmd_setLabelOption>, 0x01150100},
        {kommando<zeraCmd_setLabelOption>, 0x01150200},
        {kommando<zeraCmd_redrawRows>, 0x011a0000},
        {kommando<zeraCmd_enableRowsWithLists>, 0x011b0000},
        {kommando<zeraCmd_showMessage>, 0x01090000},
        {kommando<zeraCmd_reloadTables>, 0x010d0000},
        {kommando<zeraCmd_clip>, 0x010c0200},
        {kommando<zeraCmd_toggleClipDialog>, 0x010c0100},
        {kommando<zeraCmd_setClipMode>, 0x010c0300},
        {kommando<zeraCmd_setClipMode>, 0x010c0400},
        {kommando<zeraCmd_setClipMode>, 0x010c0500},
        {kommando<zeraCmd_editClipLists>, 0x010c0610},
        {kommando<zeraCmd_editClipLists>, 0x010c0620},
        {kommando<zeraCmd_editClipLists>, 0x010c0710},
        {kommando<zeraCmd_editClipLists>, 0x010c0720},
        {nullptr, 0},
    };
    static_assert(sizeof tabell / sizeof tabell[0] == 50, "49 commands and the end");
    return tabell;
}

const MdlCommandName *zera_commandNames(void)
{
    // The list ends with a null entry. Each name is wrapped by kommando, like the numbered
    // commands.
    static const MdlCommandName navn[] = {
        {kommando<RestartZeraKlipp>, "RestartZeraKlipp"},
        {kommando<ExitZeraDropFunction>, "ExitZeraDropFunction"},
        {kommando<StartBrattvoll>, "StartBrattvoll"},
        {kommando<StopBrattvoll>, "StopBrattvoll"},
        {nullptr, nullptr},
    };
    return navn;
}

const DialogHookInfo *zera_dialogHooks(int *count)
{
    // The ids run from 101 to 128, with 105 to 109 unused. Ids 101 and 102 share
    // zeraData_dialogHook.
    static const DialogHookInfo hooks[] = {
        {101, hook(zeraData_dialogHook)},
        {102, hook(zeraData_dialogHook)},
        {103, hook(showData_dialogHook)},
        {104, hook(clip_dialogHook)},
        {110, hook(attrRow_enableHook)},
        {111, hook(attrRow_valueComboHook)},
        {112, hook(attrRow_valueTextHook)},
        {113, hook(showData_startHook)},
        {114, hook(toggle_enableNextHook)},
        {115, hook(editMode_optionHook)},
        {116, hook(followFeature_toggleHook)},
        {117, hook(clipFeatures_listHook)},
        {118, hook(lineFeatures_listHook)},
        {119, hook(clipLists_buttonHook)},
        {120, hook(endPointSymbols_toggleHook)},
        {121, hook(endPointClass_toggleHook)},
        {122, hook(endPointMarkers_buttonHook)},
        {123, hook(symbolView_optionHook)},
        {124, hook(markerFeature_textHook)},
        {125, hook(clipMode_optionHook)},
        {126, hook(clipThin_toggleHook)},
        {127, hook(clipMoveToLevel_toggleHook)},
        {128, hook(searchOperators_menuHook)},
    };
    static_assert(sizeof hooks / sizeof hooks[0] == 23);
    // A null count pointer is allowed; the table is still returned.
    if (count)
        *count = int(sizeof hooks / sizeof hooks[0]);
    return hooks;
}
