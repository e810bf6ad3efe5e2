// Elements in the file: add, read, rewrite, delete and undelete, unique ids,
// compress, the feature rows GIS tools read, kept in step with them, and
// the applications' element-to-file hooks asked before each write.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "base/base_host.h"
#include "base/text_host.h"
#include "dgn/dgndescr_host.h"
#include "dgn/mdlcell.h"
#include "dgnstore_int.h"

using namespace mdlhost::dgn;

namespace mdlhost::dgn {
namespace {

struct {
    DgnModelRefP model = MDLHOST_NO_MODEL;
    uint32_t pos = 0;
} current;

// Every element of the tree holds together; words gets the tree's size.
int validateTree(const MSElementDescr *d, int depth, uint64_t &words)
{
    if (depth > kMaxNesting)
        return DGNERR_BADELEMENT;
    if (validateElement(&d->el) != 0)
        return DGNERR_BADELEMENT;
    words += d->el.ehdr.elementSize;
    for (const MSElementDescr *c = d->h.firstElem; c; c = c->h.next)
        if (int e = validateTree(c, depth + 1, words))
            return e;
    return 0;
}

uint64_t treeWords(const MSElementDescr *d)
{
    uint64_t words = d->el.ehdr.elementSize;
    for (const MSElementDescr *c = d->h.firstElem; c; c = c->h.next)
        words += treeWords(c);
    return words;
}

size_t treeBytes(const MSElementDescr *d) { return size_t(2 * treeWords(d)); }

template <typename Fn> void eachNode(MSElementDescr *d, Fn fn)
{
    fn(d);
    for (MSElementDescr *c = d->h.firstElem; c; c = c->h.next)
        eachNode(c, fn);
}

// --- feature rows -------------------------------------------------------------------

std::string insertFeatureSql(int64_t modelId)
{
    return "INSERT OR REPLACE INTO \"" + featureTable(modelId) +
           "\" (fid, geom, level, color, weight, style, type, ggroup, text) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
}

std::string deleteFeatureSql(int64_t modelId)
{
    return "DELETE FROM \"" + featureTable(modelId) + "\" WHERE fid = ?1";
}

int removeFeature(Model &m, uint32_t pos)
{
    std::string sql = deleteFeatureSql(m.id);
    sqlite3_stmt *s = fileStatement(*m.file, sql.c_str());
    if (s == nullptr)
        return mdlErrno;
    sqlite3_bind_int64(s, 1, pos);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? 0 : storeError(rc);
}

void extentAdd(Model &m, const DRange3d &r)
{
    DgnFile &f = *m.file;
    Extent &e = f.extents[m.id];
    RangeAccumulator acc;
    if (e.any)
        acc.add(DRange3d{{e.minX, e.minY, 0}, {e.maxX, e.maxY, 0}});
    FeatureFrame frame = featureFrame(m);
    acc.add(frame.map(r.low));
    acc.add(frame.map(r.high));
    DRange3d u{};
    acc.get(u);
    e = {true, u.low.x, u.low.y, u.high.x, u.high.y};
    f.dirty = true;
}

// The feature of an element as GIS tools read it.  Texts are ISO 8859-1 in
// the elements and UTF-8 in the GeoPackage.  By-level symbology is given as
// the level's.
struct Feature {
    std::vector<uint8_t> geom; // empty: the element has no geometry
    std::string text;          // UTF-8; empty: none
    const Level *level = nullptr;
    int64_t symbology[3] = {}; // color, weight, style
    bool has[3] = {};          // false: by level on a level the file lacks (NULL)
};

// The feature of dscr in m; false when it has no geometry (f.geom empty).
// The buffers of f are reused from element to element.
bool featureOf(Model &m, const MSElementDescr *dscr, Feature &f)
{
    static thread_local std::string latin1;
    f.text.clear();
    f.level = nullptr;
    std::fill(std::begin(f.has), std::end(f.has), false);
    if (!encodeFeatureGeometry(dscr, m.is3d, f.geom, latin1, featureFrame(m))) {
        f.geom.clear();
        return false;
    }
    if (!latin1.empty())
        f.text = mdlhost::latin1ToUtf8(latin1);
    const MSElement &el = dscr->el;
    const DgnFile &file = *m.file;
    if (auto it = file.levels.find(el.ehdr.level); it != file.levels.end())
        f.level = &it->second;
    if (isGraphic(elementType(&el))) {
        const Disp_hdr &d = el.line.dhdr;
        const bool own[3] = {d.color != COLOR_BYLEVEL, d.weight != WEIGHT_BYLEVEL, d.style != STYLE_BYLEVEL};
        const int64_t mine[3] = {d.color, d.weight, d.style};
        for (int i = 0; i < 3; i++) {
            f.has[i] = own[i] || f.level != nullptr;
            if (own[i])
                f.symbology[i] = mine[i];
            else if (f.level != nullptr)
                f.symbology[i] = i == 0 ? int64_t(f.level->color) : i == 1 ? int64_t(f.level->weight) : f.level->style;
        }
    }
    return true;
}

// Binds the geometry of f to parameter geom, its color, weight and style to
// those from color on, its text to text; what f lacks stays NULL.  The
// statement keeps pointers into f.
void bindFeature(sqlite3_stmt *s, int geom, int color, int text, const Feature &f)
{
    if (f.geom.empty())
        return;
    sqlite3_bind_blob(s, geom, f.geom.data(), int(f.geom.size()), SQLITE_STATIC);
    for (int i = 0; i < 3; i++)
        if (f.has[i])
            sqlite3_bind_int64(s, color + i, f.symbology[i]);
    if (!f.text.empty())
        sqlite3_bind_text(s, text, f.text.c_str(), int(f.text.size()), SQLITE_STATIC);
}

// The feature row of the element at pos in a file of two rows an element:
// written when it has a geometry, removed when it has none.  fresh: pos was
// never used, so there is no feature row to take away.
int writeFeature(Model &m, uint32_t pos, const MSElementDescr *dscr, bool fresh = false)
{
    static thread_local Feature feature;
    if (!featureOf(m, dscr, feature))
        return fresh ? 0 : removeFeature(m, pos);
    DgnFile &f = *m.file;
    const MSElement &el = dscr->el;
    // Kept, so that the statement is found by the text's address.
    static thread_local int64_t sqlModel = 0;
    static thread_local std::string sql;
    if (sqlModel != m.id || sql.empty()) {
        sql = insertFeatureSql(m.id);
        sqlModel = m.id;
    }
    sqlite3_stmt *s = fileStatement(f, sql.c_str());
    if (s == nullptr)
        return mdlErrno;
    sqlite3_bind_int64(s, 1, pos);
    std::string levelName;
    if (feature.level) {
        levelName = utf16ToUtf8(feature.level->name);
        sqlite3_bind_text(s, 3, levelName.c_str(), int(levelName.size()), SQLITE_STATIC);
    }
    // geom ?2, color, weight and style ?4-?6, text ?9 (the level is ?3).
    bindFeature(s, 2, 4, 9, feature);
    sqlite3_bind_int(s, 7, elementType(&el));
    sqlite3_bind_int64(s, 8, el.ehdr.graphicGroup);
    int rc = sqlite3_step(s);
    sqlite3_reset(s); // its bindings (the blob and texts about to go) are cleared at its next fetch
    return rc == SQLITE_DONE ? 0 : storeError(rc);
}

void bindRange(sqlite3_stmt *s, int first, const DRange3d *r)
{
    if (r == nullptr)
        return; // unbound columns are NULL
    const double v[6] = {r->low.x, r->low.y, r->low.z, r->high.x, r->high.y, r->high.z};
    for (int i = 0; i < 6; i++)
        sqlite3_bind_double(s, first + i, v[i]);
}

// An element's row: its record, and in a file of one row an element its
// feature's columns too.
constexpr const char *kInsertRecord = "INSERT INTO dgn_elements (pos, model, uid, type, level, ggroup, deleted, "
                                      "xlow, ylow, zlow, xhigh, yhigh, zhigh, data) "
                                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
constexpr const char *kInsertOneRow = "INSERT INTO dgn_elements (pos, model, uid, type, level, ggroup, deleted, "
                                      "xlow, ylow, zlow, xhigh, yhigh, zhigh, data, geom, color, weight, style, text) "
                                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
                                      "?16, ?17, ?18)";
constexpr const char *kUpdateRecord = "UPDATE dgn_elements SET pos = ?2, type = ?3, level = ?4, ggroup = ?5, "
                                      "xlow = ?6, ylow = ?7, zlow = ?8, xhigh = ?9, yhigh = ?10, zhigh = ?11, "
                                      "data = ?12 WHERE pos = ?1";
constexpr const char *kUpdateOneRow = "UPDATE dgn_elements SET pos = ?2, type = ?3, level = ?4, ggroup = ?5, "
                                      "xlow = ?6, ylow = ?7, zlow = ?8, xhigh = ?9, yhigh = ?10, zhigh = ?11, "
                                      "data = ?12, geom = ?13, color = ?14, weight = ?15, style = ?16, text = ?17 "
                                      "WHERE pos = ?1";
// The feature and record of the row being written, their buffers kept from
// write to write.
Feature rowFeature;
std::vector<uint8_t> rowRecord;

// Whether the vertices of dscr come back bit for bit from its feature
// geometry, so that its record may leave them out: a line string, shape,
// multi-line or curve (whose two control points at each end must repeat its
// end points, as curves are made).  A frame that does not map back exactly
// keeps them in the record.
bool verticesComeBack(const Model &m, const MSElementDescr *dscr, const Feature &f)
{
    const int type = elementType(&dscr->el);
    if (f.geom.empty() || !isLinear(type))
        return false;
    const Linear_elm &l = dscr->el.linear;
    const uint32_t n = l.numVerts;
    if (n == 0 || n > MAX_VERTICES || offsetof(Linear_elm, vertice) + size_t(n) * sizeof(DPoint3d) > elementBytes(&dscr->el))
        return false;
    static thread_local std::vector<uint8_t> back;
    back.resize(size_t(n) * sizeof(DPoint3d));
    return geometryVertices(f.geom.data(), f.geom.size(), m.is3d, featureFrame(m), type, n, back.data()) &&
           memcmp(back.data(), l.vertice, back.size()) == 0;
}

// Encodes dscr as m's file stores it: its feature (a one-row file) into
// rowFeature and its record into rowRecord, empty when it cannot be stored.
void encodeRow(Model &m, const MSElementDescr *dscr)
{
    DgnFile &f = *m.file;
    if (f.oneRow)
        featureOf(m, dscr, rowFeature);
    // Copied, not moved in: moving an empty result in would drop the kept
    // buffer's room at every element that is no tag record.
    std::vector<uint8_t> tags = storedTagRecord(f, dscr);
    if (!tags.empty())
        rowRecord.assign(tags.begin(), tags.end());
    else
        serializeDescrInto(rowRecord, dscr, f.layout >= kTagGroupLayout, f.layout >= kNearWholeLayout,
                           f.layout >= kPackedLayout,
                           f.oneRow && f.layout >= kPackedLayout && verticesComeBack(m, dscr, rowFeature));
}

// --- rows -------------------------------------------------------------------------

struct RowRead {
    int error = 0;
    uint64_t uid = 0;
    bool deleted = false;
};

// Reads in rising order (a pass over the design) take the next rows with
// one statement and keep their records until the file changes, instead of
// a seek and a statement per element.  Other reads seek their row alone.
constexpr int kAheadRows = 64;
constexpr size_t kAheadBytes = 256 * 1024;     // kept records at most
constexpr size_t kAheadLargest = 64 * 1024;    // a larger record is read alone
constexpr uint32_t kAheadGap = 16;             // a step up to this is "rising"

struct AheadRow {
    uint32_t pos;
    bool deleted;
    int64_t model;
    uint64_t uid;
    size_t at, size;
    size_t geomAt, geomSize; // the geometry, kept when the record needs it
};

struct ReadAhead {
    std::weak_ptr<DgnFile> file;
    sqlite3 *db = nullptr;
    int64_t changes = -1;
    uint64_t rollbacks = 0, serial = 0;
    unsigned dataVersion = 0;
    uint32_t lastRead = 0;       // the file's last position read
    uint32_t first = 0, last = 0; // every row from first to last is kept
    std::vector<AheadRow> rows;
    std::vector<uint8_t> bytes;
};
ReadAhead ahead;

unsigned dataVersion(sqlite3 *db)
{
    unsigned v = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &v);
    return v;
}

// Whether the kept rows are still the file's: same file, and nothing
// written, rolled back or committed by another connection since.
bool aheadCurrent(const DgnFile &f)
{
    return !ahead.rows.empty() && ahead.file.lock().get() == &f && ahead.db == f.db &&
           ahead.changes == sqlite3_total_changes64(f.db) && ahead.rollbacks == f.rollbacks &&
           ahead.serial == f.changeSerial && ahead.dataVersion == dataVersion(f.db);
}

// Keeps the rows from pos on; false when none could be kept.
bool readAhead(Model &m, uint32_t pos)
{
    DgnFile &f = *m.file;
    ahead.rows.clear();
    ahead.bytes.clear();
    sqlite3_stmt *s = fileStatement(f, f.oneRow ? "SELECT pos, model, uid, deleted, data, geom FROM dgn_elements "
                                                  "WHERE pos >= ?1 ORDER BY pos LIMIT ?2"
                                                : "SELECT pos, model, uid, deleted, data, NULL FROM dgn_elements "
                                                  "WHERE pos >= ?1 ORDER BY pos LIMIT ?2");
    if (s == nullptr)
        return false;
    sqlite3_bind_int64(s, 1, pos);
    sqlite3_bind_int(s, 2, kAheadRows);
    int rc;
    uint32_t last = kMaxPosition; // no row after the last one read
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const uint32_t p = uint32_t(sqlite3_column_int64(s, 0));
        const auto *blob = static_cast<const uint8_t *>(sqlite3_column_blob(s, 4));
        const int size = sqlite3_column_bytes(s, 4);
        const size_t n = blob != nullptr && size > 0 ? size_t(size) : 0;
        const uint8_t *geom = nullptr;
        size_t g = 0;
        if (needsOuterVertices(blob, n)) {
            geom = static_cast<const uint8_t *>(sqlite3_column_blob(s, 5));
            const int gsize = sqlite3_column_bytes(s, 5);
            g = geom != nullptr && gsize > 0 ? size_t(gsize) : 0;
        }
        if (n + g > kAheadLargest || ahead.bytes.size() + n + g > kAheadBytes) {
            last = p - 1;
            break;
        }
        AheadRow r{p, sqlite3_column_int(s, 3) != 0, sqlite3_column_int64(s, 1),
                   uint64_t(sqlite3_column_int64(s, 2)), ahead.bytes.size(), n, ahead.bytes.size() + n, g};
        ahead.bytes.insert(ahead.bytes.end(), blob, blob + n);
        ahead.bytes.insert(ahead.bytes.end(), geom, geom + g);
        ahead.rows.push_back(r);
        if (int(ahead.rows.size()) == kAheadRows) {
            last = p;
            break;
        }
    }
    sqlite3_reset(s);
    if ((rc != SQLITE_ROW && rc != SQLITE_DONE) || ahead.rows.empty() || ahead.rows.front().pos != pos) {
        ahead.rows.clear();
        return false;
    }
    ahead.first = pos;
    ahead.last = last;
    ahead.db = f.db;
    ahead.changes = sqlite3_total_changes64(f.db);
    ahead.rollbacks = f.rollbacks;
    ahead.serial = f.changeSerial;
    ahead.dataVersion = dataVersion(f.db);
    return true;
}

// The kept row at pos: found (row set, null when there is none) or not kept.
bool keptRow(Model &m, uint32_t pos, const AheadRow *&row)
{
    DgnFile &f = *m.file;
    if (ahead.file.lock().get() != &f) {
        ahead = ReadAhead{};
        ahead.file = m.file;
    }
    const uint32_t previous = ahead.lastRead;
    ahead.lastRead = pos;
    bool kept = aheadCurrent(f) && pos >= ahead.first && pos <= ahead.last;
    if (!kept) {
        if (!(pos > previous && pos - previous <= kAheadGap) || !readAhead(m, pos))
            return false;
    }
    auto it = std::lower_bound(ahead.rows.begin(), ahead.rows.end(), pos,
                               [](const AheadRow &r, uint32_t p) { return r.pos < p; });
    row = it != ahead.rows.end() && it->pos == pos ? &*it : nullptr;
    return true;
}

// The vertices a record left out, from its feature geometry in model m.
class OuterSource {
  public:
    OuterSource(const Model &m, const uint8_t *geom, size_t size)
        : geom_(geom), size_(size), is3d_(m.is3d), frame_(featureFrame(m))
    {
    }
    // Null when there is no geometry to give.
    const OuterVertices *get() const { return geom_ != nullptr ? &outer_ : nullptr; }
    OuterSource(const OuterSource &) = delete;
    OuterSource &operator=(const OuterSource &) = delete;

  private:
    static bool fill(const void *context, int type, uint32_t count, uint8_t *out)
    {
        const auto *o = static_cast<const OuterSource *>(context);
        return geometryVertices(o->geom_, o->size_, o->is3d_, o->frame_, type, count, out);
    }
    const uint8_t *geom_;
    size_t size_;
    bool is3d_;
    FeatureFrame frame_;
    OuterVertices outer_{fill, this};
};

// Calls fn with the record at pos of model m and where the vertices it left
// out come from (fn sees the bytes only while it runs).  NOTFOUND when there is none in that model, or it is deleted
// and wantDeleted is not set.
template <typename Fn> RowRead readRow(Model &m, uint32_t pos, bool wantDeleted, Fn fn)
{
    RowRead r;
    if (pos == 0 || pos > kMaxPosition) {
        r.error = mdlErrno = DGNERR_NOTFOUND;
        return r;
    }
    const AheadRow *kept = nullptr;
    if (keptRow(m, pos, kept)) {
        if (kept == nullptr || kept->model != m.id || kept->deleted != wantDeleted) {
            r.error = mdlErrno = DGNERR_NOTFOUND;
            return r;
        }
        r.uid = kept->uid;
        r.deleted = kept->deleted;
        OuterSource outer(m, kept->geomSize > 0 ? ahead.bytes.data() + kept->geomAt : nullptr, kept->geomSize);
        r.error = fn(kept->size > 0 ? ahead.bytes.data() + kept->at : nullptr, kept->size, outer.get());
        return r;
    }
    sqlite3_stmt *s = fileStatement(*m.file, m.file->oneRow
                                                 ? "SELECT model, uid, deleted, data, geom FROM dgn_elements WHERE pos = ?1"
                                                 : "SELECT model, uid, deleted, data, NULL FROM dgn_elements WHERE pos = ?1");
    if (s == nullptr) {
        r.error = mdlErrno;
        return r;
    }
    sqlite3_bind_int64(s, 1, pos);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(s);
        r.error = rc == SQLITE_DONE ? (mdlErrno = DGNERR_NOTFOUND) : storeError(rc);
        return r;
    }
    r.uid = uint64_t(sqlite3_column_int64(s, 1));
    r.deleted = sqlite3_column_int(s, 2) != 0;
    if (sqlite3_column_int64(s, 0) != m.id || r.deleted != wantDeleted) {
        sqlite3_reset(s);
        r.error = mdlErrno = DGNERR_NOTFOUND;
        return r;
    }
    const auto *blob = static_cast<const uint8_t *>(sqlite3_column_blob(s, 3));
    int size = sqlite3_column_bytes(s, 3);
    const size_t n = blob != nullptr && size > 0 ? size_t(size) : 0;
    const uint8_t *geom = nullptr;
    int gsize = 0;
    if (needsOuterVertices(blob, n)) {
        geom = static_cast<const uint8_t *>(sqlite3_column_blob(s, 4));
        gsize = sqlite3_column_bytes(s, 4);
    }
    OuterSource outer(m, geom, size_t(gsize > 0 ? gsize : 0));
    r.error = fn(blob, n, outer.get());
    sqlite3_reset(s);
    return r;
}

MSElementDescr *readTree(Model &m, uint32_t pos, bool wantDeleted, RowRead *row)
{
    MSElementDescr *tree = nullptr;
    *row = readRow(m, pos, wantDeleted, [&](const uint8_t *data, size_t size, const OuterVertices *outer) {
        tree = deserializeStored(*m.file, data, size, outer);
        return tree ? 0 : DGNERR_BADELEMENT;
    });
    if (row->error != 0) {
        freeTree(tree);
        mdlErrno = row->error;
        return nullptr;
    }
    return tree;
}

void markRead(MSElementDescr *tree, DgnModelRefP handle, uint32_t pos)
{
    eachNode(tree, [&](MSElementDescr *n) {
        n->h.dgnModelRef = handle;
        n->h.filePos = pos;
    });
}

// --- element-to-file hooks ---------------------------------------------------------

// Process numbers of the applications whose hook runs now: their own
// writes meanwhile do not ask it again (a hook that adds the element
// itself would otherwise see it for ever).
std::vector<int> hooksRunning;

// One asking of the hooks: the model written and the first position the
// hooks wrote there while they ran (nested askings count for every one).
struct HookFrame {
    DgnModelRefP model;
    uint32_t first;
};
std::vector<HookFrame> hookFrames;

void noteHookWrite(DgnModelRefP model, uint32_t pos)
{
    for (HookFrame &f : hookFrames)
        if (f.first == 0 && f.model == model)
            f.first = pos;
}

// What the hooks decided about one write.
struct HookVerdict {
    bool done = false;                     // a hook took the write over
    uint32_t written = 0;                  // then: the first position the hooks wrote
    MSElementDescr *replacement = nullptr; // the host's: written instead
    HookVerdict() = default;
    HookVerdict(const HookVerdict &) = delete;
    HookVerdict &operator=(const HookVerdict &) = delete;
    ~HookVerdict()
    {
        if (replacement != nullptr)
            mdlElmdscr_freeAll(&replacement);
    }
    MSElementDescr *pick(MSElementDescr *given) const { return replacement ? replacement : given; }
};

bool hooksWanted() { return mdlhost::anyHook(MDLHOST_HOOK_ELEMENTTOFILE); }

// Asks every application's hook, in load order, about writing dscr to
// model (a real handle).  Each is looked up again just before its call: an
// earlier one may have changed hooks or unloaded an application.
void askHooks(int action, DgnModelRefP model, MSElementDescr *dscr, HookVerdict &v)
{
    // Without an open model the write fails on its own: nothing to ask.
    if (model == MDLHOST_NO_MODEL || !hooksWanted())
        return;
    std::vector<int> processes;
    for (MdlDesc *d : mdlhost::applications())
        processes.push_back(d->processNumber);
    hookFrames.push_back({model, 0});
    const size_t frame = hookFrames.size() - 1;
    for (int pn : processes) {
        if (std::find(hooksRunning.begin(), hooksRunning.end(), pn) != hooksRunning.end())
            continue;
        MdlDesc *desc = mdlSystem_getMdlDescFromProcessNumber(pn);
        MdlFunctionP hook = mdlhost_getFunction(desc, MDLHOST_HOOK_ELEMENTTOFILE);
        if (hook == nullptr)
            continue;
        MSElementDescr *seen = v.pick(dscr);
        MSElementDescr *out = nullptr;
        hooksRunning.push_back(pn);
        int result = dlmSystem_callAnyFunction(desc, hook, "IIPP", action, int(model), seen, &out);
        hooksRunning.pop_back();
        if (result == ELEMENTTOFILE_DONE) {
            v.done = true;
            break;
        }
        // The slot is the host's only with WRITEOUT; a hook that handed back
        // what it was given changed nothing.
        if (result != ELEMENTTOFILE_WRITEOUT || out == nullptr || out == seen || out == dscr)
            continue;
        if (action == ELEMENTTOFILE_DELETE) {
            mdlElmdscr_freeAll(&out);
            continue;
        }
        if (v.replacement != nullptr)
            mdlElmdscr_freeAll(&v.replacement);
        v.replacement = out;
    }
    v.written = hookFrames[frame].first;
    hookFrames.pop_back();
}

// The result of an add or rewrite that a hook took over.
uint32_t takenOver(const HookVerdict &v)
{
    if (v.written == 0) {
        mdlErrno = DGNERR_REFUSED;
        return 0;
    }
    mdlErrno = 0;
    return v.written;
}

// The handle hooks are given for handle (0: the active model's); 0 when
// the model is not open (the write then fails on its own).
DgnModelRefP hookModel(DgnModelRefP handle)
{
    Model *m = findModel(handle);
    return m != nullptr ? m->handle : MDLHOST_NO_MODEL;
}

// --- writes -----------------------------------------------------------------------

uint32_t addTree(DgnModelRefP handle, MSElementDescr *dscr)
{
    Model *m = needModel(handle);
    if (m == nullptr)
        return 0;
    uint64_t words = 0;
    if (dscr == nullptr || validateTree(dscr, 0, words) != 0) {
        mdlErrno = DGNERR_BADELEMENT;
        return 0;
    }
    DgnFile &f = *m->file;
    // An empty copy of an older seed takes the current shape at its first
    // add; should that fail, the file is written as it is.
    if ((!f.oneRow || !f.rareTypeIndex) && !f.holdsElements)
        requireCurrentShape(handle);
    // The first record of near-whole coordinates raises the layout (once a
    // file); should that fail, the record is written as older hosts read it.
    if (f.layout < kCompactTagLayout && fitsTagRecord(dscr))
        requireLayout(handle, kCompactTagLayout);
    else if (f.layout < kPackedLayout && usesPacking(dscr))
        requireLayout(handle, kPackedLayout);
    else if (f.layout < kNearWholeLayout && usesNearWholes(dscr))
        requireLayout(handle, kNearWholeLayout);
    uint32_t pos = 0; // an add that fails inside a command deletes its rows
    // What the undo needs, taken by one reference: the undo then fits the
    // function object itself, with no allocation per element.
    struct Added {
        DgnFile &f;
        Model *m;
        uint32_t &pos;
    } added{f, m, pos};
    StoreWrite w(handle, [&added]() -> int {
        sqlite3_stmt *d = fileStatement(added.f, "DELETE FROM dgn_elements WHERE pos = ?1");
        if (d == nullptr)
            return mdlErrno;
        sqlite3_bind_int64(d, 1, added.pos);
        int rc = sqlite3_step(d);
        sqlite3_reset(d);
        if (rc != SQLITE_DONE)
            return storeError(rc);
        return added.f.oneRow ? 0 : removeFeature(*added.m, added.pos);
    });
    if (!w.ok())
        return 0;
    if (f.nextPos > kMaxPosition) {
        w.fail(DGNERR_FILEFULL);
        return 0;
    }
    // Every element added gets a new id, copies of elements read included.
    // Those of a few nodes (most trees) kept without an allocation.
    std::pair<MSElementDescr *, uint64_t> fewIds[8];
    size_t fewCount = 0;
    std::vector<std::pair<MSElementDescr *, uint64_t>> moreIds;
    eachNode(dscr, [&](MSElementDescr *n) {
        if (fewCount < std::size(fewIds))
            fewIds[fewCount++] = {n, n->el.ehdr.uniqueId};
        else
            moreIds.emplace_back(n, n->el.ehdr.uniqueId);
        n->el.ehdr.uniqueId = f.nextUid++;
    });
    auto undoIds = [&] {
        for (size_t i = 0; i < fewCount; i++)
            fewIds[i].first->el.ehdr.uniqueId = fewIds[i].second;
        for (auto &[n, id] : moreIds)
            n->el.ehdr.uniqueId = id;
    };
    pos = f.nextPos++;
    // The counters are written at the commit even when no extent grows (an
    // element without a range): else the file reopens with its last
    // position past next_pos and is refused as damaged.
    f.dirty = true;
    DRange3d range;
    bool hasRange = isGraphic(elementType(&dscr->el)) && descrRange(dscr, &range) == 0;
    encodeRow(*m, dscr);
    const Feature &feature = rowFeature;
    const std::vector<uint8_t> &bytes = rowRecord;
    sqlite3_stmt *s = fileStatement(f, f.oneRow ? kInsertOneRow : kInsertRecord);
    int error = bytes.empty() ? DGNERR_BADELEMENT : s == nullptr ? mdlErrno : 0;
    if (error == 0) {
        const Elm_hdr &h = dscr->el.ehdr;
        sqlite3_bind_int64(s, 1, pos);
        sqlite3_bind_int64(s, 2, m->id);
        sqlite3_bind_int64(s, 3, int64_t(h.uniqueId));
        sqlite3_bind_int(s, 4, elementType(&dscr->el));
        sqlite3_bind_int64(s, 5, h.level);
        sqlite3_bind_int64(s, 6, h.graphicGroup);
        bindRange(s, 7, hasRange ? &range : nullptr);
        sqlite3_bind_blob(s, 13, bytes.data(), int(bytes.size()), SQLITE_STATIC);
        if (f.oneRow)
            bindFeature(s, 14, 15, 18, feature);
        int rc = sqlite3_step(s);
        sqlite3_reset(s); // its bindings go at its next fetch
        if (rc != SQLITE_DONE)
            error = storeError(rc);
    }
    if (error == 0 && !f.oneRow)
        error = writeFeature(*m, pos, dscr, true);
    if (error != 0) {
        w.fail(error);
        undoIds();
        return 0;
    }
    if (hasRange)
        extentAdd(*m, range);
    if (w.finish() != 0) {
        undoIds();
        return 0;
    }
    markRead(dscr, m->handle, pos);
    setCurrentPosition(m->handle, pos);
    noteTagTarget(m->handle, dscr->el);
    undoNoteAdd(m->handle, dscr->el.ehdr.uniqueId);
    noteHookWrite(m->handle, pos);
    return pos;
}

// Rewrites the record at pos with tree.  With keepComponents the record's
// components stay under the new header (a header rewritten alone).
uint32_t rewriteTree(DgnModelRefP handle, MSElementDescr *tree, uint32_t pos, bool keepComponents)
{
    Model *m = needModel(handle);
    if (m == nullptr)
        return 0;
    if (tree == nullptr || validateElement(&tree->el) != 0) {
        mdlErrno = DGNERR_BADELEMENT;
        return 0;
    }
    RowRead row;
    MSElementDescr *old = readTree(*m, pos, false, &row);
    if (old == nullptr)
        return 0;
    std::unique_ptr<MSElementDescr, void (*)(MSElementDescr *)> oldTree(old, freeTree);
    const uint64_t oldWords = treeWords(old); // before its components move
    // What undo puts back, taken before the components move.
    std::vector<uint8_t> before = undoRecording() ? serializeDescr(old) : std::vector<uint8_t>{};
    // A header given alone takes over the stored components.
    std::unique_ptr<MSElementDescr, void (*)(MSElementDescr *)> joined(nullptr, freeTree);
    const int newType = elementType(&tree->el);
    const bool header = isHeaderType(newType);
    if (keepComponents && header && old->h.firstElem != nullptr && tree->h.firstElem == nullptr) {
        MSElementDescr *node = allocDescrNode();
        if (node == nullptr) {
            mdlErrno = DGNERR_IO;
            return 0;
        }
        memcpy(&node->el, &tree->el, elementBytes(&tree->el));
        node->h.isHeader = 1;
        node->h.firstElem = old->h.firstElem;
        old->h.firstElem = nullptr;
        for (MSElementDescr *c = node->h.firstElem; c; c = c->h.next)
            c->h.myHeader = node;
        joined.reset(node);
    }
    MSElementDescr *write = joined ? joined.get() : tree;
    uint64_t words = 0;
    if (validateTree(write, 0, words) != 0) {
        mdlErrno = DGNERR_BADELEMENT;
        return 0;
    }
    if (m->file->layout < kCompactTagLayout && fitsTagRecord(write))
        requireLayout(handle, kCompactTagLayout);
    else if (m->file->layout < kPackedLayout && usesPacking(write))
        requireLayout(handle, kPackedLayout);
    else if (m->file->layout < kNearWholeLayout && usesNearWholes(write))
        requireLayout(handle, kNearWholeLayout);
    StoreWrite w(handle);
    if (!w.ok())
        return 0;
    DgnFile &f = *m->file;
    std::vector<std::pair<MSElementDescr *, uint64_t>> oldIds;
    eachNode(write, [&](MSElementDescr *n) { oldIds.emplace_back(n, n->el.ehdr.uniqueId); });
    write->el.ehdr.uniqueId = row.uid;
    eachNode(write, [&](MSElementDescr *n) {
        if (n != write && n->el.ehdr.uniqueId == 0)
            n->el.ehdr.uniqueId = f.nextUid++;
    });
    auto undoIds = [&] {
        for (auto &[n, id] : oldIds)
            n->el.ehdr.uniqueId = id;
    };
    // An element that grew does not fit where it was: it moves to the end.
    uint32_t newPos = pos;
    if (words > oldWords) {
        if (f.nextPos > kMaxPosition) {
            w.fail(DGNERR_FILEFULL);
            undoIds();
            return 0;
        }
        newPos = f.nextPos++;
    }
    f.dirty = true; // ids of new components, the position moved to
    DRange3d range;
    bool hasRange = isGraphic(elementType(&write->el)) && descrRange(write, &range) == 0;
    encodeRow(*m, write);
    const Feature &feature = rowFeature;
    const std::vector<uint8_t> &bytes = rowRecord;
    sqlite3_stmt *s = fileStatement(f, f.oneRow ? kUpdateOneRow : kUpdateRecord);
    int error = bytes.empty() ? DGNERR_BADELEMENT : s == nullptr ? mdlErrno : 0;
    if (error == 0) {
        const Elm_hdr &h = write->el.ehdr;
        sqlite3_bind_int64(s, 1, pos);
        sqlite3_bind_int64(s, 2, newPos);
        sqlite3_bind_int(s, 3, elementType(&write->el));
        sqlite3_bind_int64(s, 4, h.level);
        sqlite3_bind_int64(s, 5, h.graphicGroup);
        bindRange(s, 6, hasRange ? &range : nullptr);
        sqlite3_bind_blob(s, 12, bytes.data(), int(bytes.size()), SQLITE_STATIC);
        if (f.oneRow)
            bindFeature(s, 13, 14, 17, feature);
        int rc = sqlite3_step(s);
        sqlite3_reset(s); // its bindings go at its next fetch
        if (rc != SQLITE_DONE)
            error = storeError(rc);
    }
    if (error == 0 && newPos != pos) {
        error = f.oneRow ? 0 : removeFeature(*m, pos);
        f.changeSerial++;
    }
    if (error == 0 && !f.oneRow)
        error = writeFeature(*m, newPos, write);
    if (error != 0) {
        w.fail(error);
        undoIds();
        return 0;
    }
    if (hasRange)
        extentAdd(*m, range);
    if (w.finish() != 0) {
        undoIds();
        return 0;
    }
    if (write != tree) // the caller's header gets the id it now has
        tree->el.ehdr.uniqueId = write->el.ehdr.uniqueId;
    markRead(tree, m->handle, newPos);
    setCurrentPosition(m->handle, newPos);
    if (!before.empty())
        undoNoteRewrite(m->handle, row.uid, std::move(before));
    noteHookWrite(m->handle, newPos);
    return newPos;
}

int setDeleted(DgnModelRefP handle, uint32_t pos, bool deleted)
{
    Model *m = needModel(handle);
    if (m == nullptr)
        return mdlErrno;
    RowRead row;
    MSElementDescr *tree = nullptr;
    if (deleted) {
        row = readRow(*m, pos, false, [](const uint8_t *, size_t, const OuterVertices *) { return 0; });
        if (row.error != 0)
            return mdlErrno = row.error;
    } else {
        // Only a record that still holds together comes back.
        tree = readTree(*m, pos, true, &row);
        if (tree == nullptr)
            return mdlErrno;
    }
    std::unique_ptr<MSElementDescr, void (*)(MSElementDescr *)> owned(tree, freeTree);
    StoreWrite w(handle);
    if (!w.ok())
        return w.error();
    DgnFile &f = *m->file;
    sqlite3_stmt *s = fileStatement(f, "UPDATE dgn_elements SET deleted = ?2 WHERE pos = ?1");
    if (s == nullptr)
        return w.fail(mdlErrno);
    sqlite3_bind_int64(s, 1, pos);
    sqlite3_bind_int(s, 2, deleted ? 1 : 0);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        return w.fail(storeError(rc));
    // A row of its own keeps its feature columns: the views leave out what
    // is deleted.
    int error = f.oneRow ? 0 : deleted ? removeFeature(*m, pos) : writeFeature(*m, pos, tree);
    if (error != 0)
        return w.fail(error);
    if (deleted)
        f.changeSerial++;
    if (int e = w.finish(); e != 0)
        return e;
    if (deleted)
        undoNoteDelete(m->handle, row.uid);
    else
        undoNoteAdd(m->handle, row.uid);
    return 0;
}

// Position of the element with uid in m that is deleted or not, as deleted
// says; 0 with mdlErrno set when there is none.
uint32_t positionOfUid(Model &m, uint64_t uid, bool deleted)
{
    sqlite3_stmt *s = fileStatement(*m.file, "SELECT pos FROM dgn_elements WHERE uid = ?1 AND model = ?2 "
                                             "AND deleted = ?3");
    if (s == nullptr)
        return 0;
    sqlite3_bind_int64(s, 1, int64_t(uid));
    sqlite3_bind_int64(s, 2, m.id);
    sqlite3_bind_int(s, 3, deleted ? 1 : 0);
    int rc = sqlite3_step(s);
    int64_t at = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        storeError(rc);
        return 0;
    }
    if (at < 1 || at > int64_t(kMaxPosition)) {
        mdlErrno = DGNERR_NOTFOUND;
        return 0;
    }
    return uint32_t(at);
}

} // namespace

int setDeletedByUid(DgnModelRefP handle, uint64_t uid, bool deleted)
{
    Model *m = needModel(handle);
    if (m == nullptr)
        return mdlErrno;
    uint32_t pos = positionOfUid(*m, uid, !deleted);
    return pos == 0 ? mdlErrno : setDeleted(handle, pos, deleted);
}

int rewriteByUid(DgnModelRefP handle, uint64_t uid, const std::vector<uint8_t> &bytes)
{
    Model *m = needModel(handle);
    if (m == nullptr)
        return mdlErrno;
    uint32_t pos = positionOfUid(*m, uid, false);
    if (pos == 0)
        return mdlErrno;
    MSElementDescr *tree = deserializeDescr(bytes.data(), bytes.size());
    if (tree == nullptr)
        return mdlErrno = DGNERR_BADELEMENT;
    uint32_t at = rewriteTree(handle, tree, pos, false);
    freeTree(tree);
    return at != 0 ? 0 : mdlErrno;
}

namespace {
AddFilter addFilter = nullptr;

void filterAdd(MSElementDescr *top)
{
    if (addFilter && isGraphic(elementType(&top->el)))
        addFilter(&top->el);
}
} // namespace

void setAddFilter(AddFilter fn) { addFilter = fn; }

void setCurrentPosition(DgnModelRefP model, uint32_t pos)
{
    current.model = model;
    current.pos = pos;
}

} // namespace mdlhost::dgn

// --- the API -----------------------------------------------------------------------

uint32_t mdlElement_add(MSElement *el)
{
    if (el == nullptr || validateElement(el) != 0) {
        mdlErrno = DGNERR_BADELEMENT;
        return 0;
    }
    // One node kept for single elements: a node is large to make each time.
    // An add from inside a hook makes its own, as the outer add still
    // holds the kept one.
    static MSElementDescr *scratch = allocDescrNode();
    static bool scratchBusy = false;
    std::unique_ptr<MSElementDescr, void (*)(MSElementDescr *)> own(nullptr, freeDescrNode);
    if (scratchBusy)
        own.reset(allocDescrNode());
    MSElementDescr *node = scratchBusy ? own.get() : scratch;
    if (node == nullptr) {
        mdlErrno = DGNERR_IO;
        return 0;
    }
    memset(&node->h, 0, sizeof node->h);
    memcpy(&node->el, el, elementBytes(el));
    filterAdd(node);
    const bool wasBusy = scratchBusy;
    scratchBusy = true;
    HookVerdict v;
    askHooks(ELEMENTTOFILE_ADD, hookModel(MDLHOST_NO_MODEL), node, v);
    uint32_t pos = 0;
    if (v.done)
        pos = takenOver(v);
    else if ((pos = addTree(MDLHOST_NO_MODEL, v.pick(node))) != 0)
        el->ehdr.uniqueId = v.pick(node)->el.ehdr.uniqueId;
    scratchBusy = wasBusy;
    return pos;
}

namespace {

// Tags of one target added together are kept as one record: the first tag
// with the others as its components (each keeps its own unique id).  A
// record per tag cost more than the element the tags describe.
bool isTagGroup(const MSElementDescr *dscr)
{
    ElementID target = 0;
    for (const MSElementDescr *d = dscr; d != nullptr; d = d->h.next) {
        if (elementType(&d->el) != ATTRIBUTE_ELM || d->h.firstElem != nullptr ||
            elementBytes(&d->el) < offsetof(Tag_elm, origin))
            return false;
        ElementID t = reinterpret_cast<const Tag_elm *>(&d->el)->targetId;
        if (d != dscr && t != target)
            return false;
        target = t;
    }
    return true;
}

// A record of several tags is read whole only by hosts of the layout that
// knows it: a file gets that layout number in the command that writes the
// first such record, so a file without one stays readable by older hosts.
template <typename Fn> uint32_t inTagLayout(DgnModelRefP model, const MSElementDescr *tree, Fn write)
{
    Model *m = findModel(model);
    if (tree == nullptr || elementType(&tree->el) != ATTRIBUTE_ELM || tree->h.firstElem == nullptr || m == nullptr ||
        m->file->layout >= kTagGroupLayout)
        return write();
    mdlhost_dgnBeginCommand();
    uint32_t pos = requireLayout(model, kTagGroupLayout) == 0 ? write() : 0;
    int error = mdlErrno;
    int end = mdlhost_dgnEndCommand(pos != 0);
    if (pos == 0 || end != 0) {
        mdlErrno = pos == 0 ? error : end;
        return 0;
    }
    return pos;
}

uint32_t addTagGroup(DgnModelRefP model, MSElementDescr *dscr)
{
    // Linked as the first tag's components for the add, siblings again after.
    MSElementDescr *rest = dscr->h.next;
    dscr->h.next = nullptr;
    dscr->h.firstElem = rest;
    rest->h.previous = nullptr;
    for (MSElementDescr *c = rest; c != nullptr; c = c->h.next)
        c->h.myHeader = dscr;
    uint32_t pos = inTagLayout(model, dscr, [&] { return addTree(model, dscr); });
    dscr->h.firstElem = nullptr;
    dscr->h.next = rest;
    rest->h.previous = dscr;
    for (MSElementDescr *c = rest; c != nullptr; c = c->h.next)
        c->h.myHeader = nullptr;
    return pos;
}

// A descriptor may be a chain of top-level siblings (tags collected for one
// element are added together): each is an element of its own, all or none.
uint32_t addChain(DgnModelRefP model, MSElementDescr *dscr)
{
    if (dscr == nullptr || dscr->h.next == nullptr)
        return inTagLayout(model, dscr, [&] { return addTree(model, dscr); });
    // Refusals come before any write, so only a storage failure can stop the
    // chain half-way, and that rolls the command back anyway.
    for (MSElementDescr *d = dscr; d != nullptr; d = d->h.next) {
        MSElementDescr *next = d->h.next;
        d->h.next = nullptr;
        uint64_t words = 0;
        int bad = validateTree(d, 0, words);
        d->h.next = next;
        if (bad != 0) {
            mdlErrno = DGNERR_BADELEMENT;
            return 0;
        }
    }
    if (isTagGroup(dscr))
        return addTagGroup(model, dscr);
    mdlhost_dgnBeginCommand();
    uint32_t first = 0;
    for (MSElementDescr *d = dscr; d != nullptr; d = d->h.next) {
        MSElementDescr *next = d->h.next;
        d->h.next = nullptr; // add this tree alone
        uint32_t pos = addTree(model, d);
        d->h.next = next;
        if (pos == 0) {
            int error = mdlErrno;
            mdlhost_dgnEndCommand(0);
            mdlErrno = error;
            return 0;
        }
        if (first == 0)
            first = pos;
    }
    if (mdlhost_dgnEndCommand(1) != 0)
        return 0;
    return first;
}

} // namespace

// A chain of siblings (tags of one element) is one write to the hooks.
uint32_t mdlElmdscr_add(MSElementDescr *dscr)
{
    for (MSElementDescr *d = dscr; d != nullptr; d = d->h.next)
        filterAdd(d);
    HookVerdict v;
    if (dscr != nullptr)
        askHooks(ELEMENTTOFILE_ADD, hookModel(MDLHOST_NO_MODEL), dscr, v);
    return v.done ? takenOver(v) : addChain(MDLHOST_NO_MODEL, v.pick(dscr));
}

uint32_t mdlhost_dgnAddToModel(DgnModelRefP model, MSElementDescr *dscr) { return addChain(model, dscr); }

int mdlElement_read(MSElement *el, DgnModelRefP model, uint32_t pos)
{
    Model *m = needModel(model);
    if (m == nullptr)
        return mdlErrno;
    if (el == nullptr)
        return mdlErrno = DGNERR_BADARG;
    RowRead row = readRow(*m, pos, false, [&](const uint8_t *data, size_t size, const OuterVertices *outer) {
        return decodeStoredTop(*m->file, data, size, el, outer);
    });
    if (row.error != 0)
        return mdlErrno = row.error;
    setCurrentPosition(m->handle, pos);
    return mdlErrno = 0;
}

size_t mdlElmdscr_read(MSElementDescr **dscr, uint32_t pos, DgnModelRefP model, int, uint32_t *nextPos)
{
    if (dscr == nullptr) {
        mdlErrno = DGNERR_BADARG;
        return 0;
    }
    *dscr = nullptr;
    Model *m = needModel(model);
    if (m == nullptr)
        return 0;
    RowRead row;
    MSElementDescr *tree = readTree(*m, pos, false, &row);
    if (tree == nullptr)
        return 0;
    markRead(tree, m->handle, pos);
    if (nextPos) {
        *nextPos = m->file->nextPos;
        sqlite3_stmt *s = fileStatement(*m->file, "SELECT pos FROM dgn_elements WHERE model = ?1 AND pos > ?2 "
                                                  "AND deleted = 0 ORDER BY pos LIMIT 1");
        if (s != nullptr) {
            sqlite3_bind_int64(s, 1, m->id);
            sqlite3_bind_int64(s, 2, pos);
            if (sqlite3_step(s) == SQLITE_ROW)
                *nextPos = uint32_t(sqlite3_column_int64(s, 0));
            sqlite3_reset(s);
        }
    }
    setCurrentPosition(m->handle, pos);
    *dscr = tree;
    mdlErrno = 0;
    return treeBytes(tree);
}

uint32_t mdlElement_rewrite(MSElement *newEl, MSElement *, uint32_t pos)
{
    if (newEl == nullptr || validateElement(newEl) != 0) {
        mdlErrno = DGNERR_BADELEMENT;
        return 0;
    }
    MSElementDescr *node = allocDescrNode();
    if (node == nullptr) {
        mdlErrno = DGNERR_IO;
        return 0;
    }
    memcpy(&node->el, newEl, elementBytes(newEl));
    node->h.dgnModelRef = hookModel(MDLHOST_NO_MODEL);
    node->h.filePos = pos;
    HookVerdict v;
    askHooks(ELEMENTTOFILE_REWRITE, node->h.dgnModelRef, node, v);
    uint32_t at = 0;
    if (v.done)
        at = takenOver(v);
    else if ((at = rewriteTree(MDLHOST_NO_MODEL, v.pick(node), pos, true)) != 0)
        newEl->ehdr.uniqueId = v.pick(node)->el.ehdr.uniqueId;
    freeDescrNode(node);
    return at;
}

// A descriptor read from a model is rewritten there; a new one in the
// active model.
uint32_t mdlElmdscr_rewrite(MSElementDescr *newDscr, MSElementDescr *oldDscr, uint32_t pos)
{
    if (newDscr == nullptr) {
        mdlErrno = DGNERR_BADELEMENT;
        return 0;
    }
    if (pos == 0)
        pos = oldDscr ? oldDscr->h.filePos : newDscr->h.filePos;
    DgnModelRefP model = oldDscr && oldDscr->h.dgnModelRef ? oldDscr->h.dgnModelRef : newDscr->h.dgnModelRef;
    if (model != MDLHOST_NO_MODEL && findModel(model) == nullptr)
        model = MDLHOST_NO_MODEL;
    HookVerdict v;
    if (hooksWanted()) {
        newDscr->h.dgnModelRef = hookModel(model);
        newDscr->h.filePos = pos;
        askHooks(ELEMENTTOFILE_REWRITE, newDscr->h.dgnModelRef, newDscr, v);
    }
    if (v.done)
        return takenOver(v);
    MSElementDescr *write = v.pick(newDscr);
    return inTagLayout(model, write, [&] { return rewriteTree(model, write, pos, false); });
}

uint32_t mdlhost_dgnRewriteInModel(DgnModelRefP model, MSElementDescr *dscr, uint32_t pos)
{
    return inTagLayout(model, dscr, [&] { return rewriteTree(model, dscr, pos, false); });
}

namespace {

// A delete the hooks are asked about first, with the element as stored.
int deleteAsked(DgnModelRefP handle, uint32_t pos)
{
    Model *m = hooksWanted() ? findModel(handle) : nullptr;
    if (m == nullptr)
        return setDeleted(handle, pos, true);
    RowRead row;
    std::unique_ptr<MSElementDescr, void (*)(MSElementDescr *)> tree(readTree(*m, pos, false, &row), freeTree);
    if (!tree) // nothing there, or a record that no longer holds together
        return setDeleted(handle, pos, true);
    const DgnModelRefP model = m->handle;
    markRead(tree.get(), model, pos);
    HookVerdict v;
    askHooks(ELEMENTTOFILE_DELETE, model, tree.get(), v);
    if (!v.done)
        return setDeleted(handle, pos, true);
    // Taken over: done when the element is gone (a hook deleted it).
    m = findModel(handle);
    bool there = m != nullptr && readRow(*m, pos, false, [](const uint8_t *, size_t, const OuterVertices *) { return 0; }).error == 0;
    return mdlErrno = there ? DGNERR_REFUSED : 0;
}

} // namespace

int mdlElement_undoableDelete(MSElement *, uint32_t pos, int) { return deleteAsked(MDLHOST_NO_MODEL, pos); }

int mdlElmdscr_undoableDelete(MSElementDescr *dscr, uint32_t pos, int)
{
    DgnModelRefP model = MDLHOST_NO_MODEL;
    if (dscr != nullptr) {
        if (pos == 0)
            pos = dscr->h.filePos;
        if (dscr->h.dgnModelRef != MDLHOST_NO_MODEL && findModel(dscr->h.dgnModelRef) != nullptr)
            model = dscr->h.dgnModelRef;
    }
    return deleteAsked(model, pos);
}

int mdlhost_dgnDeleteInModel(DgnModelRefP model, uint32_t pos) { return setDeleted(model, pos, true); }

int mdlhost_dgnUndelete(DgnModelRefP model, uint32_t pos) { return setDeleted(model, pos, false); }

uint32_t mdlElement_getFilePos(int which, DgnModelRefP *model)
{
    if (which == FILEPOS_EOF) {
        DgnModelRefP active = mdlModelRef_getActive();
        if (model)
            *model = active;
        Model *m = findModel(active);
        return m ? m->file->nextPos : 0;
    }
    if (which != FILEPOS_CURRENT) {
        if (model)
            *model = MDLHOST_NO_MODEL;
        return 0;
    }
    if (model)
        *model = current.model;
    return current.pos;
}

ElementID mdlElement_getID(const MSElement *el) { return el ? el->ehdr.uniqueId : 0; }

int mdlAssoc_getUniqueId(ElementID *id, uint32_t pos, DgnModelRefP model)
{
    Model *m = needModel(model);
    if (m == nullptr)
        return mdlErrno;
    RowRead row = readRow(*m, pos, false, [](const uint8_t *, size_t, const OuterVertices *) { return 0; });
    if (row.error != 0)
        return mdlErrno = row.error;
    if (id)
        *id = row.uid;
    return mdlErrno = 0;
}

uint32_t mdlAssoc_getElement(MSElement *el, ElementID id, DgnModelRefP model)
{
    Model *m = needModel(model);
    if (m == nullptr)
        return 0;
    // The record comes with its position: a second lookup by position cost
    // as much as the first (a tag's target is read per tagged element).
    const char *sql = el == nullptr ? "SELECT pos FROM dgn_elements WHERE uid = ?1 AND model = ?2 AND deleted = 0"
                      : m->file->oneRow ? "SELECT pos, data, geom FROM dgn_elements WHERE uid = ?1 AND model = ?2 "
                                          "AND deleted = 0"
                                        : "SELECT pos, data FROM dgn_elements WHERE uid = ?1 AND model = ?2 "
                                          "AND deleted = 0";
    sqlite3_stmt *s = fileStatement(*m->file, sql);
    if (s == nullptr)
        return 0;
    sqlite3_bind_int64(s, 1, int64_t(id));
    sqlite3_bind_int64(s, 2, m->id);
    int rc = sqlite3_step(s);
    int64_t at = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    uint32_t pos = at >= 1 && at <= int64_t(kMaxPosition) ? uint32_t(at) : 0;
    int error = 0;
    if (pos != 0 && el != nullptr) {
        const auto *blob = static_cast<const uint8_t *>(sqlite3_column_blob(s, 1));
        int size = sqlite3_column_bytes(s, 1);
        const size_t n = blob != nullptr && size > 0 ? size_t(size) : 0;
        const uint8_t *geom = nullptr;
        int gsize = 0;
        if (m->file->oneRow && needsOuterVertices(blob, n)) {
            geom = static_cast<const uint8_t *>(sqlite3_column_blob(s, 2));
            gsize = sqlite3_column_bytes(s, 2);
        }
        OuterSource outer(*m, geom, size_t(gsize > 0 ? gsize : 0));
        error = decodeStoredTop(*m->file, blob, n, el, outer.get());
    }
    sqlite3_reset(s);
    if (pos == 0) {
        mdlErrno = rc == SQLITE_ROW || rc == SQLITE_DONE ? DGNERR_NOTFOUND : storeError(rc);
        return 0;
    }
    if (error != 0) {
        mdlErrno = error;
        return 0;
    }
    if (el != nullptr)
        setCurrentPosition(m->handle, pos);
    mdlErrno = 0;
    return pos;
}

// --- compress ----------------------------------------------------------------------
//
// Deleted records go; the rest are numbered 1, 2, ... in their order, in every
// model of the file, and the feature rows follow their elements.  Positions
// that change go through negative numbers so no two rows ever share one.

int mdlSystem_compressDgnFile(void)
{
    Model *m = needModel(MDLHOST_NO_MODEL);
    if (m == nullptr)
        return mdlErrno;
    DgnFile &f = *m->file;
    StoreWrite w(MDLHOST_NO_MODEL);
    if (!w.ok())
        return w.error();
    std::vector<int64_t> models;
    if (!modelIds(f, models))
        return w.fail(mdlErrno);
    std::vector<std::string> steps = {"DELETE FROM dgn_elements WHERE deleted <> 0"};
    // A file of one row an element has no feature rows of its own.
    for (int64_t id : f.oneRow ? std::vector<int64_t>{} : models) // rows left by an older writer
        steps.push_back("DELETE FROM \"" + featureTable(id) + "\" WHERE fid NOT IN (SELECT pos FROM dgn_elements)");
    for (const char *sql : {
             "CREATE TEMP TABLE IF NOT EXISTS dgn_renumber (old INTEGER PRIMARY KEY, new INTEGER NOT NULL)",
             "DELETE FROM temp.dgn_renumber",
             "INSERT INTO temp.dgn_renumber (old, new) SELECT pos, row_number() OVER (ORDER BY pos) FROM dgn_elements",
             "DELETE FROM temp.dgn_renumber WHERE old = new",
             "UPDATE dgn_elements SET pos = -(SELECT new FROM temp.dgn_renumber WHERE old = pos) "
             "WHERE pos IN (SELECT old FROM temp.dgn_renumber)",
             "UPDATE dgn_elements SET pos = -pos WHERE pos < 0",
         })
        steps.push_back(sql);
    for (int64_t id : f.oneRow ? std::vector<int64_t>{} : models) {
        std::string t = "\"" + featureTable(id) + "\"";
        steps.push_back("UPDATE " + t + " SET fid = -(SELECT new FROM temp.dgn_renumber WHERE old = fid) " +
                        "WHERE fid IN (SELECT old FROM temp.dgn_renumber)");
        steps.push_back("UPDATE " + t + " SET fid = -fid WHERE fid < 0");
    }
    steps.push_back("DELETE FROM temp.dgn_renumber");
    for (const std::string &sql : steps) {
        int rc = sqlite3_exec(f.db, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return w.fail(storeError(rc));
    }
    sqlite3_stmt *s = fileStatement(f, "SELECT count(*) FROM dgn_elements");
    if (s == nullptr)
        return w.fail(mdlErrno);
    int64_t count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    f.nextPos = uint32_t(count + 1);
    // The extents shrink to what is left.
    for (int64_t id : models)
        f.extents[id] = Extent{};
    s = fileStatement(f, "SELECT model, min(xlow), min(ylow), max(xhigh), max(yhigh) FROM dgn_elements "
                         "WHERE xlow IS NOT NULL GROUP BY model");
    if (s == nullptr)
        return w.fail(mdlErrno);
    while (sqlite3_step(s) == SQLITE_ROW)
        f.extents[sqlite3_column_int64(s, 0)] = {true, sqlite3_column_double(s, 1), sqlite3_column_double(s, 2),
                                                 sqlite3_column_double(s, 3), sqlite3_column_double(s, 4)};
    sqlite3_reset(s);
    f.dirty = true;
    f.changeSerial++;
    if (int e = w.finish(); e != 0)
        return e;
    clearSelection();
    return 0;
}
