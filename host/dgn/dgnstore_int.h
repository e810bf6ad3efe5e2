// The design-file store's own state, shared by its files (dgnstore.cpp,
// dgnrecord.cpp, dgnmodel.cpp, dgnlevel.cpp, dgnstyle.cpp, dgnelemio.cpp).
#ifndef MDLHOST_DGNSTORE_INT_H
#define MDLHOST_DGNSTORE_INT_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

#include "dgn/dgndescr_host.h"
#include "dgn/dgntagrecord_host.h"
#include "dgn_int.h"

namespace mdlhost::dgn {

// Layout number of the host tables this build writes; a file with a larger
// one was written by a newer host and is refused.  A new file starts at
// kFirstLayout and is raised only when it first holds what older hosts
// would misread (kTagGroupLayout: tags kept as one record per target;
// kNearWholeLayout: coordinates near whole numbers kept as those numbers;
// kPackedLayout: elements packed; kCompactTagLayout: a target's tags under
// one header, their names numbers of dgn_tag_names), so files without such
// records stay readable by those hosts.  kOneRowLayout is a shape, not a
// record: an element's record and its feature are one row of dgn_elements
// and each model's feature table is a view of it.  A file is made in that
// shape (or an empty seed copy brought to it) and never changes shape
// afterwards, so the shape is read from the table itself (DgnFile::oneRow),
// not from the number, which later records may raise.
constexpr int kFirstLayout = 1;
constexpr int kTagGroupLayout = 2;
constexpr int kNearWholeLayout = 3;
constexpr int kPackedLayout = 4;
constexpr int kOneRowLayout = 5;
constexpr int kCompactTagLayout = 6;
constexpr int kLayout = kCompactTagLayout;
constexpr int32_t kUorSrsId = 1000;
constexpr uint32_t kMaxPosition = 0x7FFFFFFFu; // positions fit 31 bits

struct Level {
    std::u16string name;
    std::u16string description;
    uint32_t color = 0;
    uint32_t weight = 0;
    int32_t style = 0;
};

// gpkg_contents extent of a model's feature table.
struct Extent {
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

struct DgnFile {
    std::string key;  // canonical path: one connection per file
    std::string path; // as first opened
    sqlite3 *db = nullptr;
    bool readOnly = false; // the file could not be opened for writing
    int handles = 0;

    // Kept in memory, written to the settings and contents rows before each
    // commit, read back after a rollback.
    uint32_t nextPos = 1;
    uint64_t nextUid = 1;
    int32_t epsg = 0; // the CRS the features are in; 0: the engineering CRS
    int layout = kFirstLayout;
    // An element's feature columns sit in its dgn_elements row (the
    // feature tables are views); else they are rows of the feature tables.
    bool oneRow = false;
    bool holdsElements = false; // seen to hold element rows: its shape stays
    bool rareTypeIndex = false; // has the index of tags and application data
    std::map<int64_t, Extent> extents; // by model id
    bool dirty = false;

    std::map<uint32_t, Level> levels; // by id
    std::unordered_map<std::u16string, uint32_t> levelByName;

    bool readTxn = false;       // a read transaction is open between writes
    bool inTransaction = false; // a command's transaction is open
    int savepoints = 0;
    // Bumped when an element is deleted or moved, so scans know a batch of
    // positions they fetched may be stale.
    uint64_t changeSerial = 0;
    // Bumped by every rollback (and reload), so what was remembered of the
    // file's rows is known to be stale although SQLite's change count is not.
    uint64_t rollbacks = 0;

    // Found by the text without copying it (statements are fetched per row).
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, sqlite3_stmt *, TextHash, std::equal_to<>> statements;
    // The last few found, by the address of the text asked with: a write
    // asks for the same two or three per element, and hashing their text
    // each time costs more than the rest of the lookup.
    struct Recent {
        const char *sql = nullptr;
        const std::string *text = nullptr; // the key in statements
        sqlite3_stmt *stmt = nullptr;
    };
    Recent recent[4];
    unsigned recentNext = 0;
    void forgetRecent()
    {
        for (Recent &r : recent)
            r = Recent{};
    }
};

// A model handle's view of its model.
struct Model {
    DgnModelRefP handle = 0;
    std::shared_ptr<DgnFile> file;
    int64_t id = 0;
    bool is3d = false;
    double uorPerMaster = 1.0;
    DPoint3d origin{};
    std::string unitName;
    bool writable = true;
    bool reference = false;
    bool deleted = false; // its model was deleted through another handle
};

// The model of handle (0: the active model); null when not open.
Model *findModel(DgnModelRefP handle);
// As findModel, setting mdlErrno to DGNERR_NOMODEL when there is none.
Model *needModel(DgnModelRefP handle);
// Opens (or shares) the file at path; null with mdlErrno set when it is not
// a design file this host can read.  Messages name displayName.
std::shared_ptr<DgnFile> openFile(const std::string &path, const std::string &displayName);
// Why the local file mapped cannot be a seed (not a regular file, not a
// design file, cut short), read without blocking on a FIFO or a device;
// null when it can.  *regular tells whether it is a regular file.
const char *seedProblem(const std::string &mapped, bool *regular);
// Gives a new handle for model row id of file.
DgnModelRefP newHandle(const std::shared_ptr<DgnFile> &file, int64_t id, bool writable, bool reference);
void closeHandle(DgnModelRefP handle);
int64_t defaultModelId(DgnFile &file);

// Statement of file for sql, reset; null with mdlErrno set.  Outside a
// write it opens the file's read transaction (beginRead).
sqlite3_stmt *fileStatement(DgnFile &file, const char *sql);
void beginRead(DgnFile &file);
// Ends the read transaction before a write or a close.
void endRead(DgnFile &file);
// Runs sql without results; a SQLite result code.
int exec(DgnFile &file, const char *sql);

// The ids of f's models in rising order; false with mdlErrno set.
bool modelIds(DgnFile &f, std::vector<int64_t> &ids);
// Raises the layout number of model's file to layout (never lowers it), in
// the write that needs it; 0 or the error.
int requireLayout(DgnModelRefP model, int layout);

// A file that holds no element yet (an empty seed of an earlier build,
// copied) takes the shape files are made in now, in a write of its own
// before its first add: one row an element, and the index of tags and
// application data.  0 or the error (the file then stays as it was).
int requireCurrentShape(DgnModelRefP model);

// Settings, extents and levels again from the file (after a rollback).
int reloadState(DgnFile &file);
int loadLevels(DgnFile &file);

// How the features of m are written: master units with the global origin in
// the file's EPSG CRS, or UOR in the engineering CRS when it names none.
FeatureFrame featureFrame(const Model &m);

// True while a command runs.
bool inCommand();
// The feature table of a model.
std::string featureTable(int64_t modelId);

// The text columns (names, descriptions, feature texts) are UTF-8, written
// with the text room's codec.  columnWide reads column col of s as wide text (a
// NULL column: empty).
std::u16string columnWide(sqlite3_stmt *s, int col);
std::u16string wideString(const char16_t *s, size_t max);
// Copies s into out (maxChars with the terminator); false when it does not fit.
bool copyWide(char16_t *out, int maxChars, const std::u16string &s);

// Failure injection (mdlhost_dgnFailWrites): the error the next write gets,
// 0 when none.
int takeInjectedFailure();

// Frees node and its components (not its siblings).
void freeTree(MSElementDescr *node);

// --- tag records (dgntagrecord.cpp) ---
// dscr as file stores it when it is a tag record of the compact form (a
// file of kCompactTagLayout; a pair of names new to the file is added in
// the write that is open); empty otherwise: serializeDescr's form then.
std::vector<uint8_t> storedTagRecord(DgnFile &file, const MSElementDescr *dscr);
// deserializeDescr and decodeTopElement for a record of file, whichever
// form it has (outer: the vertices a one-row record left to its geometry).
MSElementDescr *deserializeStored(DgnFile &file, const uint8_t *data, size_t size,
                                  const OuterVertices *outer = nullptr);
int decodeStoredTop(DgnFile &file, const uint8_t *data, size_t size, MSElement *out,
                    const OuterVertices *outer = nullptr);

// The last position read, added or rewritten (mdlElement_getFilePos).
void setCurrentPosition(DgnModelRefP model, uint32_t pos);

// --- undo (dgnundo.cpp) ---
// An element added (or brought back), deleted, or rewritten (before: its
// stored form until then), by handle and unique id.
void undoNoteAdd(DgnModelRefP handle, uint64_t uid);
void undoNoteDelete(DgnModelRefP handle, uint64_t uid);
void undoNoteRewrite(DgnModelRefP handle, uint64_t uid, std::vector<uint8_t> &&before);
// False while an undo runs: its own changes are not recorded.
bool undoRecording();
// The outermost command begins; its changes are dropped when it fails and
// the files roll back.
void undoCommandBegin();
void undoCommandRollback();
// Deletes (deleted) or brings back the element with uid in the model of
// handle, without recording it; DGNERR_NOTFOUND when no such element is
// there in the other state (dgnelemio.cpp).
int setDeletedByUid(DgnModelRefP handle, uint64_t uid, bool deleted);
// Rewrites the element with uid with the stored form bytes, without
// recording it; DGNERR_NOTFOUND when it is not there.
int rewriteByUid(DgnModelRefP handle, uint64_t uid, const std::vector<uint8_t> &bytes);

// --- the selection set (dgnselect.cpp) ---
// Members of a handle that closes leave the set; a compress renumbers every
// position, so the whole set goes.
void forgetSelectionOf(DgnModelRefP handle);
void clearSelection();

} // namespace mdlhost::dgn

#endif
