// Cells and cell libraries.  A library is a design file whose models are
// its cells; one library is attached (read-only) at a time.
//
// Sections: shared helpers (wide strings, handles, statements); the
// attached library; cells as descriptors; extraction; writing libraries.
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/text_host.h"
#include "dgn_int.h"
#include "dgncell_int.h"
#include "dgn/mdlelem.h"
#include "sys/mdlsys.h"

namespace mdlhost::dgn {

// --- shared helpers -----------------------------------------------------------------

size_t wideLength(const char16_t *s, size_t max)
{
    // Counts units up to the terminator but never past max+1, so any string longer than max
    // reports max+1. validCellName relies on this: a name of MDLHOST_MAX_CELLNAME+1 units or more
    // is rejected without reading its whole length.
    size_t n = 0;
    while (n <= max && s[n]) ++n;
    return n;
}

void wideCopy(char16_t *dst, int cap, const char16_t *src)
{
    // Copies at most cap-1 units and always terminates, so cap 3 with "KRYSS" gives "KR". A null
    // source yields an empty string, and a null destination or a capacity of zero or less is left
    // untouched.
    if (!dst || cap <= 0) return;
    int n = 0;
    if (src)
        for (; n < cap - 1 && src[n]; ++n) dst[n] = src[n];
    dst[n] = 0;
}

bool wideEqual(const char16_t *a, const char16_t *b)
{
    // Advances while a is unfinished and both strings agree; they are equal only if both stop on
    // their terminators together.
    for (; *a && *a == *b; ++a, ++b) {}
    return *a == *b;
}

namespace {
// the text room's case for the ISO 8859-1 units; a unit above 0xFF stays.
char16_t foldLatin1(char16_t c)
{
    return c <= 0xFF ? static_cast<unsigned char>(upperCase(static_cast<char>(c))) : c;
}
} // namespace

bool wideEqualNoCase(const char16_t *a, const char16_t *b)
{
    // Same walk as wideEqual but on folded units, so names that differ only in the case of ISO
    // 8859-1 letters match.
    for (; *a && foldLatin1(*a) == foldLatin1(*b); ++a, ++b) {}
    return foldLatin1(*a) == foldLatin1(*b);
}

void ModelHandle::reset()
{
    // Closes only an open model and then marks the handle empty, so a second reset does nothing
    // more.
    if (model_ != MDLHOST_NO_MODEL) mdlhost_dgnCloseModel(model_);
    model_ = MDLHOST_NO_MODEL;
}

StoreStmt::StoreStmt(DgnModelRefP model, const char *sql) : st_(storeStatement(model, sql)) {}

// Resets the statement and drops its bound values but does not finalize it, leaving it prepared
// and at its start.
StoreStmt::~StoreStmt()
{
    if (st_) {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
}

int failWith(int error)
{
    // Records the code in mdlErrno and hands it back, so callers can write return failWith(code)
    // in one step.
    mdlErrno = error;
    return error;
}

int succeed()
{
    // Clears mdlErrno so a success does not leave an earlier error visible.
    mdlErrno = 0;
    return 0;
}

// --- the attached library -----------------------------------------------------------

namespace {

// State of the one attached library: the open file, the path it was found at, and a list of its
// cell names that namesLoaded marks as current.
struct Library {
    ModelHandle file; // the file's default model
    char name[MDLHOST_MAXFILELENGTH] = "";
    bool namesLoaded = false;
    std::vector<std::u16string> cellNames; // by model index
};

Library &library()
{
    // Function-local static, so there is one attached library per process, built on first use.
    static Library lib;
    return lib;
}

// Cell names of the attached library by model index, read once per attach
// (the library is read-only while attached; writing a cell drops the list).
const std::vector<std::u16string> &cellNames()
{
    Library &lib = library();
    // The list is rebuilt only when it is stale and a library is open. With none attached it
    // returns whatever is stored, which attach and detach leave empty.
    if (!lib.namesLoaded && lib.file.get()) {
        lib.cellNames.clear();
        int n = mdlhost_dgnModelCount(lib.file.get());
        for (int i = 0; i < n; ++i) {
            ModelHandle m;
            std::u16string name;
            if (mdlhost_dgnOpenModelAt(lib.file.get(), i, m.out()) == 0) {
                std::vector<char16_t> buf(MDLHOST_MAX_MODELNAME + 1);
                if (mdlhost_dgnGetModelName(m.get(), buf.data(), static_cast<int>(buf.size())) == 0)
                    name = buf.data();
            }
            // A model that cannot be opened or named still gets an empty entry, so positions in
            // the list stay equal to model indices; cellIndex skips empty entries.
            lib.cellNames.push_back(name);
        }
        lib.namesLoaded = true;
    }
    return lib.cellNames;
}

// Index of the cell in the attached library: exact name first, else case
// ignored; -1 when none.
int cellIndex(const char16_t *name)
{
    // Two passes, so an exact spelling wins over a name that matches only with case ignored.
    const auto &names = cellNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty() && wideEqual(names[i].c_str(), name)) return static_cast<int>(i);
    for (size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty() && wideEqualNoCase(names[i].c_str(), name)) return static_cast<int>(i);
    return -1;
}

bool validCellName(const char16_t *name)
{
    // Null and empty names are refused. wideLength returns MDLHOST_MAX_CELLNAME+1 for any longer
    // name, so only names of 1 to MDLHOST_MAX_CELLNAME units pass.
    if (!name || !*name) return false;
    return wideLength(name, MDLHOST_MAX_CELLNAME) <= MDLHOST_MAX_CELLNAME;
}

} // namespace

// Null while no library is attached.
DgnModelRefP cellLibrary() { return library().file.get(); }

int cellFind(DgnModelRefP lib, const char16_t *name, ModelHandle &cell)
{
    // The name is checked before the library, so a bad name reports DGNERR_BADARG even when no
    // library is attached.
    if (!validCellName(name)) return failWith(DGNERR_BADARG);
    if (!lib) return failWith(DGNERR_NOTFOUND);
    // The attached library is searched through the cached name list and opened by index; the open
    // call's own return code is passed back as is.
    if (lib == cellLibrary()) {
        int index = cellIndex(name);
        if (index < 0) return failWith(DGNERR_NOTFOUND);
        return mdlhost_dgnOpenModelAt(lib, index, cell.out());
    }
    // Any other library gets an exact lookup first, then a scan that opens each model and compares
    // its name with case ignored.
    if (mdlhost_dgnFindModel(lib, name, cell.out()) == 0) return 0;
    int n = mdlhost_dgnModelCount(lib);
    std::vector<char16_t> buf(MDLHOST_MAX_MODELNAME + 1);
    for (int i = 0; i < n; ++i) {
        if (mdlhost_dgnOpenModelAt(lib, i, cell.out()) != 0) continue;
        if (mdlhost_dgnGetModelName(cell.get(), buf.data(), static_cast<int>(buf.size())) == 0 &&
            wideEqualNoCase(buf.data(), name))
            return 0;
    }
    // Leaves the caller's handle empty when nothing matched, since the scan may have left its last
    // model open in it.
    cell.reset();
    return failWith(DGNERR_NOTFOUND);
}

// --- cells as descriptors -----------------------------------------------------------------

namespace {

void linkAfter(MSElementDescr *&head, MSElementDescr *&tail, MSElementDescr *d)
{
    // Makes d the last top-level node of the chain, cutting any sibling and header links it had.
    d->h.next = nullptr;
    d->h.previous = tail;
    d->h.myHeader = nullptr;
    if (tail) tail->h.next = d;
    else head = d;
    tail = d;
}

// Words of a node with everything below it.
uint32_t treeWords(const MSElementDescr *d)
{
    // Sums in 64 bits and clamps to UINT32_MAX, so a very large tree cannot wrap the 32-bit total.
    uint64_t words = d->el.ehdr.elementSize;
    for (const MSElementDescr *c = d->h.firstElem; c; c = c->h.next) words += treeWords(c);
    return words > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(words);
}

// Header types other than shared cell definitions get their counts and range recomputed by
// cellSetRanges.
bool isComponentHeader(int type) { return isHeaderType(type) && type != SHAREDCELL_DEF_ELM; }

// Every node of a tree (siblings of d included).
template <typename Fn>
void forEachNode(MSElementDescr *d, Fn fn)
{
    // Visits each node before its children, then moves on to the next sibling.
    for (; d; d = d->h.next) {
        fn(d);
        forEachNode(d->h.firstElem, fn);
    }
}

// Converts each tree of chain to 3D (z 0) or 2D in place of the old ones.
int convertChain(MSElementDescr *&chain, bool to3d, DgnModelRefP model)
{
    // Each tree is cut off before conversion so the convert call sees one tree, and the old tree
    // is freed whether or not it converted. After the first failure the remaining trees are only
    // freed, so on error the chain holds just the trees converted before it.
    MSElementDescr *head = nullptr, *tail = nullptr;
    int rc = 0;
    while (chain) {
        MSElementDescr *d = chain;
        chain = d->h.next;
        if (chain) chain->h.previous = nullptr;
        d->h.next = nullptr;
        MSElementDescr *converted = nullptr;
        if (rc == 0)
            rc = to3d ? mdlElmdscr_convertTo3D(&converted, d, model, 0.0) : mdlElmdscr_convertTo2D(&converted, d, model);
        mdlElmdscr_freeAll(&d);
        if (converted) linkAfter(head, tail, converted);
    }
    chain = head;
    return rc;
}

} // namespace

void cellSetRanges(MSElementDescr *dscr)
{
    // Walks the siblings of dscr and recurses into each node's children first, so a nested
    // header's totals are current before its parent adds them up.
    for (MSElementDescr *d = dscr; d; d = d->h.next) {
        // Nodes with no children, headers among them, keep their stored counts.
        if (!d->h.firstElem) continue;
        cellSetRanges(d->h.firstElem);
        const int type = elementType(&d->el);
        if (!isComponentHeader(type)) continue;
        uint32_t n = 0;
        for (const MSElementDescr *c = d->h.firstElem; c; c = c->h.next) ++n;
        d->el.complexHdr.numComponents = n;
        // totalWords includes the header's own words: a 20-word header over two 10-word lines gets
        // 40.
        d->el.complexHdr.totalWords = treeWords(d);
        DRange3d range;
        // The old range is kept when descrRange fails.
        if (descrRange(d, &range) == 0) d->el.complexHdr.dhdr.range = range;
    }
}

namespace {

// The components of the cell read last, while its file is as it was: a
// cell placed at every point of a file is read from its library once.
struct ComponentMemo {
    // Connection the memo was read through, compared by address only.
    sqlite3 *db = nullptr;
    int64_t modelId = 0;
    // -1 marks an empty memo, since sqlite3_total_changes64 never returns a negative count.
    int64_t changes = -1;
    // A rollback can undo rows without lowering the change count, so the rollback count is part of
    // the key too.
    uint64_t rollbacks = 0;
    // Owned by the memo; callers only ever get duplicates of it.
    MSElementDescr *chain = nullptr;
};

ComponentMemo &componentMemo()
{
    // Allocated once and never deleted, so it stays usable from connectionClosed however late a
    // connection closes.
    static auto *m = new ComponentMemo;
    return *m;
}

void forgetComponents()
{
    ComponentMemo &m = componentMemo();
    // Frees the chain, then resets every field, which leaves db null so no connection matches.
    mdlElmdscr_freeAll(&m.chain);
    m = ComponentMemo{};
}

// Registered only for its destroy callback; if SQL calls it, it returns NULL.
void markerFunction(sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_null(ctx); }

// A connection closed may be followed by another at the same address.
void connectionClosed(void *db)
{
    // SQLite runs this when the marker function is dropped, which happens when the connection
    // closes or when the function is registered again on the same connection.
    if (componentMemo().db == db) forgetComponents();
}

// The whole chain: a duplicate takes the siblings too.
int copyChain(const MSElementDescr *from, MSElementDescr **chain)
{
    *chain = nullptr;
    // mdlElmdscr_duplicate copies the siblings of from as well. A failure with no error recorded
    // is reported as DGNERR_IO.
    if (mdlElmdscr_duplicate(chain, from) != 0 || !*chain) return failWith(mdlErrno ? mdlErrno : DGNERR_IO);
    return 0;
}

int readComponents(DgnModelRefP cellModel, MSElementDescr **chain);

} // namespace

int cellReadComponents(DgnModelRefP cellModel, MSElementDescr **chain)
{
    *chain = nullptr;
    sqlite3 *db = storeDb(cellModel);
    // Models without a store connection are read every time, with no memo.
    if (!db) return readComponents(cellModel, chain);
    ComponentMemo &m = componentMemo();
    const int64_t modelId = storeModelId(cellModel), changes = sqlite3_total_changes64(db);
    const uint64_t rollbacks = storeRollbacks(cellModel);
    // A hit needs all four key fields equal, and the caller gets a duplicate it may change or
    // free. Placing KRYSS twice reads it once; placing BRØNN in between misses, and the next KRYSS
    // reads again.
    if (m.chain && m.db == db && m.modelId == modelId && m.changes == changes && m.rollbacks == rollbacks)
        return copyChain(m.chain, chain);
    int rc = readComponents(cellModel, chain);
    if (rc != 0) return rc;
    // The old memo is dropped before registering, since registering the marker again on the same
    // connection runs the old destroy callback.
    forgetComponents();
    // If the marker cannot be registered or the copy fails, the read still succeeds; the memo
    // keeps a null db and never matches.
    if (sqlite3_create_function_v2(db, "mdlhost_cell_memo", 0, SQLITE_UTF8, db, markerFunction, nullptr, nullptr,
                                   connectionClosed) != SQLITE_OK ||
        copyChain(*chain, &m.chain) != 0)
        return 0;
    // Set only after registering, so the destroy callback of a replaced registration, run inside
    // sqlite3_create_function_v2, cannot erase the new memo.
    m.db = db;
    m.modelId = modelId;
    m.changes = changes;
    m.rollbacks = rollbacks;
    return 0;
}

namespace {

int readComponents(DgnModelRefP cellModel, MSElementDescr **chain)
{
    *chain = nullptr;
    MSElementDescr *head = nullptr, *tail = nullptr;
    // storeScan calls back with each element position of the model, and a non-zero return from the
    // callback ends the scan with that code.
    int rc = storeScan(cellModel, ScanFilter{}, [&](uint32_t pos) {
        MSElementDescr *d = nullptr;
        // mdlElmdscr_read returns 0 on failure, so a zero result or a null descriptor is an error,
        // reported with mdlErrno or else DGNERR_BADELEMENT.
        if (mdlElmdscr_read(&d, pos, cellModel, 0, nullptr) == 0 || !d) return mdlErrno ? mdlErrno : DGNERR_BADELEMENT;
        linkAfter(head, tail, d);
        return 0;
    });
    if (rc != 0) {
        // A failed scan frees the trees read so far and leaves *chain null.
        mdlElmdscr_freeAll(&head);
        return failWith(rc);
    }
    // Copies get positions and ids of their own when they are added.
    forEachNode(head, [](MSElementDescr *d) {
        d->el.ehdr.uniqueId = 0;
        d->h.filePos = 0;
        d->h.dgnModelRef = MDLHOST_NO_MODEL;
    });
    *chain = head;
    return 0;
}

} // namespace

int cellMapLevels(MSElementDescr *dscr, DgnModelRefP source, DgnModelRefP target)
{
    // Each source level is looked up once; the map also remembers levels that went to
    // LEVEL_NULL_ID.
    std::map<uint32_t, uint32_t> mapped;
    std::vector<char16_t> name(MDLHOST_MAX_LEVELNAME + 1), description(MDLHOST_MAX_LEVELNAME + 1);
    int error = 0;
    forEachNode(dscr, [&](MSElementDescr *d) {
        uint32_t from = d->el.ehdr.level;
        // After an error the remaining nodes keep their source levels. Nodes already on the null
        // level are left as they are.
        if (error || from == LEVEL_NULL_ID) return;
        auto it = mapped.find(from);
        if (it == mapped.end()) {
            uint32_t to = LEVEL_NULL_ID;
            // A level the source does not name cannot be matched; it goes to no level.
            if (mdlLevel_getName(name.data(), static_cast<int>(name.size()), source, from) == 0) {
                // A level name the target lacks is created there and given the source level's
                // color, weight, style and non-empty description. Any of these the source cannot
                // report stays at the new level's default.
                if (mdlLevel_getIdFromName(&to, target, name.data()) != 0) {
                    if ((error = mdlLevel_create(target, name.data(), &to)) != 0) return;
                    // By-level symbology of copied elements must look as it did.
                    uint32_t color, weight;
                    int32_t style;
                    if (mdlLevel_getElementColor(&color, source, from) == 0) mdlLevel_setElementColor(target, to, color);
                    if (mdlLevel_getElementWeight(&weight, source, from) == 0)
                        mdlLevel_setElementWeight(target, to, weight);
                    if (mdlLevel_getElementStyle(&style, source, from) == 0) mdlLevel_setElementStyle(target, to, style);
                    if (mdlLevel_getDescription(description.data(), static_cast<int>(description.size()), source,
                                                from) == 0 &&
                        description[0])
                        mdlLevel_setDescription(target, to, description.data());
                }
            }
            // Found and created levels alike are remembered under the source id, so every
            // component on the library's Symbol level goes to the design's Symbol level.
            it = mapped.emplace(from, to).first;
        }
        d->el.ehdr.level = it->second;
    });
    // Only a failed level creation is an error; failed lookups and failed symbology copies are
    // not.
    return error ? failWith(error) : 0;
}

int cellTransform(MSElementDescr *chain, const Transform &t)
{
    for (MSElementDescr *d = chain; d; d = d->h.next) {
        MSElementDescr *next = d->h.next;
        d->h.next = nullptr; // one tree at a time
        int rc = mdlElmdscr_transform(d, &t);
        // The link is put back before the result is checked, so the chain stays whole even when a
        // tree fails.
        d->h.next = next;
        if (rc != 0) return failWith(rc);
    }
    return 0;
}

MSElementDescr *cellMakeHeader(MSElementDescr *components, const char16_t *name, const char16_t *description,
                               const DPoint3d &origin, const RotMatrix &rotation, bool is3d)
{
    // Only the header's own words are cleared: clearing a whole element
    // (128 KB) cost more than building the cell.  The buffer is kept: a
    // fresh 128 KB block per cell cost more than the cell too.
    static thread_local std::unique_ptr<MSElement> el(new MSElement);
    // Bytes past the cell header keep data from earlier calls; they lie beyond elementSize.
    std::memset(static_cast<void *>(el.get()), 0, sizeof(Cell_elm));
    Cell_elm &c = el->cell;
    c.ehdr.type = CELL_HEADER_ELM;
    // Sizes are in 16-bit words, and the attribute offset sits at the end of the header.
    c.ehdr.elementSize = c.ehdr.attrOffset = sizeof(Cell_elm) / 2;
    // The header takes its level and graphic group from the first component; an empty cell gets no
    // level.
    c.ehdr.level = components ? components->el.ehdr.level : LEVEL_NULL_ID;
    c.ehdr.graphicGroup = components ? components->el.ehdr.graphicGroup : 0;
    c.ehdr.properties = is3d ? ELM_PROP_3D : 0;
    c.origin = origin;
    c.rotation = rotation;
    // Name and description are cut to MDLHOST_MAX_CELLNAME units.
    wideCopy(c.name, MDLHOST_MAX_CELLNAME + 1, name);
    wideCopy(c.description, MDLHOST_MAX_CELLNAME + 1, description);
    // The range starts as the origin point; cellSetRanges replaces it once the components are
    // linked.
    c.dhdr.range.low = c.dhdr.range.high = origin;

    MSElementDescr *hdr = nullptr;
    // On failure the components are freed too, so ownership always passes to this call; the caller
    // sees nullptr and DGNERR_FILEFULL in mdlErrno.
    if (mdlElmdscr_new(&hdr, nullptr, el.get()) != 0 || !hdr) {
        mdlElmdscr_freeAll(&components);
        failWith(DGNERR_FILEFULL);
        return nullptr;
    }
    hdr->h.isHeader = 1;
    // The header owns the component chain and each top component points back to it. Every node
    // below gets the complex bit; the header itself does not.
    hdr->h.firstElem = components;
    for (MSElementDescr *d = components; d; d = d->h.next) d->h.myHeader = hdr;
    forEachNode(components, [](MSElementDescr *d) { d->el.ehdr.type |= ELM_COMPLEX_BIT; });
    cellSetRanges(hdr);
    return hdr;
}

int cellBuild(MSElementDescr **out, DgnModelRefP cell, const DPoint3d &at, const RotMatrix &rs, bool trueScale,
              bool keepLevels, DgnModelRefP model)
{
    *out = nullptr;
    // A non-finite placement matrix or origin is refused before anything is read.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!std::isfinite(rs.form3d[i][j])) return failWith(DGNERR_BADARG);
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return failWith(DGNERR_BADARG);

    // Library UOR relative to the library's origin -> model UOR.
    double units = 1.0;
    if (trueScale) {
        double from = mdlModelRef_getUorPerMaster(cell), to = mdlModelRef_getUorPerMaster(model);
        // A non-positive unit or a non-finite ratio leaves units at 1. With 100 UOR per master in
        // the library and 1000 in the design, units is 10 and a 100-UOR line becomes 1000 long.
        if (from > 0 && to > 0 && std::isfinite(to / from)) units = to / from;
    }
    DPoint3d libOrigin{0, 0, 0};
    mdlModelRef_getGlobalOrigin(cell, &libOrigin);
    const double lo[3] = {libOrigin.x, libOrigin.y, libOrigin.z};
    const double to[3] = {at.x, at.y, at.z};
    Transform t;
    // t maps a library point p to rs·units·(p − libOrigin) + at. The last column subtracts the
    // transformed library origin, so the library origin lands exactly on at.
    for (int i = 0; i < 3; ++i) {
        double shift = 0;
        for (int j = 0; j < 3; ++j) {
            t.form3d[i][j] = rs.form3d[i][j] * units;
            shift += t.form3d[i][j] * lo[j];
        }
        t.form3d[i][3] = to[i] - shift;
    }

    MSElementDescr *components = nullptr;
    // The components arrive as a private copy, owned here until cellMakeHeader takes them.
    int rc = cellReadComponents(cell, &components);
    if (rc != 0) return rc;
    // With keepLevels, levels are matched by name in the design; otherwise every node goes to no
    // level.
    if (keepLevels) rc = cellMapLevels(components, cell, model);
    else forEachNode(components, [](MSElementDescr *d) { d->el.ehdr.level = LEVEL_NULL_ID; });
    // Elements carry z exactly when their design is 3D: a 2D cell is lifted
    // before it is placed, a 3D one flattened after.
    const bool libIs3d = mdlModelRef_is3D(cell) != 0, is3d = mdlModelRef_is3D(model) != 0;
    if (rc == 0 && is3d && !libIs3d) rc = convertChain(components, true, model);
    if (rc == 0) rc = cellTransform(components, t);
    if (rc == 0 && !is3d && libIs3d) rc = convertChain(components, false, model);
    // A failure in level mapping, conversion or transform frees the components.
    if (rc != 0) {
        mdlElmdscr_freeAll(&components);
        return failWith(rc);
    }

    std::vector<char16_t> name(MDLHOST_MAX_MODELNAME + 1), description(MDLHOST_MAX_MODELNAME + 1);
    // A name or description that cannot be read becomes empty rather than failing the build.
    if (mdlhost_dgnGetModelName(cell, name.data(), static_cast<int>(name.size())) != 0) name[0] = 0;
    if (mdlhost_dgnGetModelDescription(cell, description.data(), static_cast<int>(description.size())) != 0)
        description[0] = 0;
    *out = cellMakeHeader(components, name.data(), description.data(), at, rs, mdlModelRef_is3D(model) != 0);
    // cellMakeHeader has already set mdlErrno when it returns null.
    return *out ? 0 : mdlErrno;
}

} // namespace mdlhost::dgn

using namespace mdlhost::dgn;

// --- the attached library (API) ----------------------------------------------------

int mdlCell_attachLibraryEx(char *foundName, const char *name, const char *path)
{
    // The found name is emptied first, so a failure never leaves a stale path in it.
    if (foundName) foundName[0] = 0;
    if (!name || !*name) return failWith(DGNERR_BADARG);
    char found[MDLHOST_MAXFILELENGTH];
    // The name is looked up along path with the cel extension, so symbols finds symbols.cel.
    if (mdlFile_find(found, name, path, "cel") != 0) return failWith(DGNERR_NOTFOUND);
    ModelHandle file;
    // The new file is opened before the attached library is touched, so a missing or unreadable
    // file leaves the old library attached.
    int rc = mdlhost_dgnOpenModel(file.out(), found, DGN_OPEN_READONLY);
    if (rc != 0) return failWith(rc);
    Library &lib = library();
    // The old file is closed first; then the new handle moves in without being closed.
    lib.file.reset();
    *lib.file.out() = file.release();
    mdlhost::copyText(lib.name, found);
    // The new file's cell names are read on first use.
    lib.namesLoaded = false;
    lib.cellNames.clear();
    if (foundName) mdlhost::copyText(foundName, MDLHOST_MAXFILELENGTH, found);
    return succeed();
}

int mdlCell_detachLibrary(void)
{
    // Succeeds whether or not a library was attached.
    Library &lib = library();
    lib.file.reset();
    lib.name[0] = 0;
    lib.namesLoaded = false;
    lib.cellNames.clear();
    return succeed();
}

int mdlCell_getLibraryName(char *name, int size)
{
    if (!name || size <= 0) return failWith(DGNERR_BADARG);
    const Library &lib = library();
    // With no library attached, the buffer gets an empty string and the result is DGNERR_NOTFOUND.
    mdlhost::copyText(name, static_cast<size_t>(size), lib.file.get() ? lib.name : "");
    return lib.file.get() ? succeed() : failWith(DGNERR_NOTFOUND);
}

int mdlCell_existsInLibrary(const char16_t *cellName)
{
    // Answers 1 or 0, never an error code, and leaves mdlErrno alone.
    if (!cellLibrary() || !validCellName(cellName)) return 0;
    return cellIndex(cellName) >= 0 ? 1 : 0;
}

int mdlCell_getLibraryCell(int index, char16_t *name, int nameChars, char16_t *description, int descriptionChars)
{
    if (!cellLibrary()) return failWith(DGNERR_NOTFOUND);
    // Indices are model indices, so the library's default model is listed too. An index past the
    // end returns DGNERR_NOTFOUND, which ends an enumeration.
    const auto &names = cellNames();
    if (index < 0 || static_cast<size_t>(index) >= names.size()) return failWith(DGNERR_NOTFOUND);
    wideCopy(name, nameChars, names[static_cast<size_t>(index)].c_str());
    if (description && descriptionChars > 0) {
        description[0] = 0;
        ModelHandle m;
        std::vector<char16_t> buf(MDLHOST_MAX_MODELNAME + 1);
        // The description is read by opening the model on each call; if that fails, the
        // description is empty and the call still succeeds.
        if (mdlhost_dgnOpenModelAt(cellLibrary(), index, m.out()) == 0 &&
            mdlhost_dgnGetModelDescription(m.get(), buf.data(), static_cast<int>(buf.size())) == 0)
            wideCopy(description, descriptionChars, buf.data());
    }
    return succeed();
}

// --- cells as descriptors (API) --------------------------------------------------------

int mdlCell_getElmDscr(MSElementDescr **cellDscr, const DPoint3d *origin, const DPoint3d *scale, int trueScale,
                       const RotMatrix *rotation, uint32_t graphicGroup, DgnModelRefP model,
                       const char16_t *cellName)
{
    if (!cellDscr) return failWith(DGNERR_BADARG);
    *cellDscr = nullptr;
    model = modelOrActive(model);
    // A model with no store connection is refused before the library is searched.
    if (!storeDb(model)) return failWith(DGNERR_NOMODEL);
    ModelHandle cell;
    // Only the attached library is searched, by exact name or with case ignored.
    int rc = cellFind(cellLibrary(), cellName, cell);
    if (rc != 0) return rc;

    DPoint3d at = origin ? *origin : DPoint3d{0, 0, 0};
    // The origin is converted to UOR, and a 2D design drops its z.
    toUor(&at, 1);
    if (!mdlModelRef_is3D(model)) at.z = 0;
    DPoint3d s = scale ? *scale : DPoint3d{1, 1, 1};
    RotMatrix rs; // the placement: rotation times scale
    if (rotation) rs = *rotation;
    else mdlRMatrix_getIdentity(&rs);
    // Scaling the columns gives rotation times diag(scale): a quarter turn with scale 2 sends a
    // 1000-UOR line along x to 2000 UOR along y.
    for (int i = 0; i < 3; ++i) {
        rs.form3d[i][0] *= s.x;
        rs.form3d[i][1] *= s.y;
        rs.form3d[i][2] *= s.z;
    }
    // Levels are always matched by name here.
    if ((rc = cellBuild(cellDscr, cell.get(), at, rs, trueScale != 0, true, model)) != 0) return rc;
    // Every node, header included, gets the caller's graphic group, replacing the one
    // cellMakeHeader copied.
    forEachNode(*cellDscr, [&](MSElementDescr *d) { d->el.ehdr.graphicGroup = graphicGroup; });
    return succeed();
}

uint32_t mdlCell_placeCell(const DPoint3d *origin, const DPoint3d *scale, int trueScale, const RotMatrix *rotation,
                           uint32_t graphicGroup, int relative, uint32_t baseLevel, int shared,
                           const char16_t *cellName)
{
    DgnModelRefP model = mdlModelRef_getActive();
    // Shared placement makes sure the definition exists in the design and adds one shared cell
    // element that refers to it. The base level is passed only when relative is set and baseLevel
    // is non-zero.
    if (shared) {
        if (mdlSharedCell_makeSureDefExists(cellName, model) != 0) return 0;
        auto el = std::make_unique<MSElement>();
        // The definition is in the design's units already, so trueScale has
        // nothing left to convert.
        if (mdlSharedCell_create(el.get(), 0, origin, rotation, scale, cellName,
                                 relative && baseLevel ? baseLevel : LEVEL_NULL_ID) != 0 ||
            mdlSharedCell_setRange(el.get(), model) != 0)
            return 0;
        el->ehdr.graphicGroup = graphicGroup;
        // Returns the added element's position, or 0 when any step failed.
        return mdlElement_add(el.get());
    }
    MSElementDescr *dscr = nullptr;
    if (mdlCell_getElmDscr(&dscr, origin, scale, trueScale, rotation, graphicGroup, model, cellName) != 0) return 0;
    // Relative placement puts the header and every component on baseLevel; otherwise baseLevel is
    // ignored.
    if (relative && baseLevel != LEVEL_NULL_ID) mdlCell_fixLevels(dscr, baseLevel);
    uint32_t pos = mdlElmdscr_add(dscr);
    // The add's mdlErrno is kept across freeing the descriptor, which the caller never sees.
    int error = mdlErrno;
    mdlElmdscr_freeAll(&dscr);
    mdlErrno = error;
    return pos;
}

// --- extraction -------------------------------------------------------------------------

namespace {
bool isCell(const MSElement *el)
{
    // Null is not a cell.
    return el && elementType(el) == CELL_HEADER_ELM;
}
} // namespace

int mdlCell_extract(DPoint3d *origin, RotMatrix *rotation, char16_t *name, int nameChars, const MSElement *cell)
{
    if (!isCell(cell)) return failWith(DGNERR_BADELEMENT);
    if (origin) {
        *origin = cell->cell.origin;
        // The header origin is stored in UOR and handed back through fromUor. The rotation is as
        // stored, which for cells built here is rotation times scale.
        fromUor(origin, 1);
    }
    if (rotation) *rotation = cell->cell.rotation;
    if (name) wideCopy(name, nameChars, cell->cell.name);
    return succeed();
}

int mdlCell_extractName(char16_t *name, int nameChars, const MSElement *cell)
{
    // A non-cell reports DGNERR_BADELEMENT even when the buffer is null; a cell with no buffer
    // reports DGNERR_BADARG.
    if (!isCell(cell) || !name) return failWith(isCell(cell) ? DGNERR_BADARG : DGNERR_BADELEMENT);
    wideCopy(name, nameChars, cell->cell.name);
    return succeed();
}

int mdlCell_extractDescription(char16_t *description, int descriptionChars, const MSElement *cell)
{
    if (!isCell(cell) || !description) return failWith(isCell(cell) ? DGNERR_BADARG : DGNERR_BADELEMENT);
    wideCopy(description, descriptionChars, cell->cell.description);
    return succeed();
}

int mdlCell_fixLevels(MSElementDescr *cellDscr, uint32_t level)
{
    if (!cellDscr) return failWith(DGNERR_BADARG);
    // The header and every node below it move to level; the header's siblings are left alone.
    cellDscr->el.ehdr.level = level;
    forEachNode(cellDscr->h.firstElem, [&](MSElementDescr *d) { d->el.ehdr.level = level; });
    return succeed();
}

int mdlCell_setRange(MSElementDescr *cellDscr, DgnModelRefP)
{
    if (!cellDscr) return failWith(DGNERR_BADARG);
    MSElementDescr *next = cellDscr->h.next;
    cellDscr->h.next = nullptr; // this cell only
    // Recomputes counts, words and ranges bottom-up within this one cell before the link is
    // restored.
    cellSetRanges(cellDscr);
    cellDscr->h.next = next;
    return succeed();
}

// --- writing libraries ----------------------------------------------------------------

int mdlhost_cellLibraryAddCell(const char *libraryFile, const char16_t *cellName, const char16_t *description,
                               const MSElementDescr *components)
{
    // Arguments are checked before the file is opened for writing.
    if (!libraryFile || !validCellName(cellName)) return failWith(DGNERR_BADARG);
    ModelHandle file, cell;
    int rc = mdlhost_dgnOpenModel(file.out(), libraryFile, DGN_OPEN_WRITE);
    if (rc != 0) return failWith(rc);
    // A name that is already a model in the file fails here, before anything is written.
    if ((rc = mdlhost_dgnCreateModel(file.get(), cellName, description ? description : u"", cell.out())) != 0)
        return failWith(rc);
    MSElementDescr *copies = nullptr;
    // The caller's components are duplicated and left untouched; with none, the cell is created
    // empty.
    if (components && (rc = mdlElmdscr_duplicate(&copies, components)) != 0) rc = failWith(rc);
    for (MSElementDescr *d = copies; d && rc == 0; d = d->h.next) {
        MSElementDescr *next = d->h.next;
        d->h.next = nullptr; // one tree per add
        // mdlhost_dgnAddToModel returns 0 on failure, and each top-level tree is added by itself.
        if (mdlhost_dgnAddToModel(cell.get(), d) == 0) rc = mdlErrno ? mdlErrno : DGNERR_IO;
        d->h.next = next;
    }
    // The copies are freed on success and failure alike.
    mdlElmdscr_freeAll(&copies);
    if (rc != 0) {
        // No half cell: the model goes with what was added to it.
        mdlhost_dgnDeleteModel(cell.get());
        return failWith(rc);
    }
    // Only the attached library's name list is dropped, whichever file was written, so a library
    // attached before this write lists the new cell.
    library().namesLoaded = false;
    return succeed();
}
