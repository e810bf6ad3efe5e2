// The design-file store: one SQLite database per file in the GeoPackage
// layout, plus the host's own tables.
//
//   errors       mdlErrno, SQLite results, injected write failures
//   text         wide and UTF-8 text of the text columns
//   statements   prepared statements cached per file
//   commands     transactions: one per command, or one per write outside
//   schema       creating a file
//   opening      what a file must hold before it is read
//   records      serialised descriptors
//   scan         positions of a model in order
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <utility>

#include "base/mdlbase.h"
#include "base/text_host.h"
#include "dgn/dgn_host.h"
#include "dgnstore_int.h"
#include "sys/mdlsys.h"
#include "sys/sys_host.h"


namespace mdlhost::dgn {

// --- errors ------------------------------------------------------------------------

namespace {

int injectedError = 0;
int injectedCount = 0;

} // namespace

// SQLite counts every allocation under a global mutex for statistics the
// host never reads, and a write allocates several times a row.  Only
// before SQLite starts; later (another library started it) it is refused
// and changes nothing.
void startDesignFiles() { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); }

int takeInjectedFailure()
{
    if (injectedCount <= 0)
        return 0;
    injectedCount--;
    return injectedError;
}

bool outOfSpace();

int storeError(int sqliteResult)
{
    int e;
    switch (sqliteResult & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: e = 0; break;
    case SQLITE_FULL: e = DGNERR_DISKFULL; break;
    // A write the system cut short for want of room is a full disk too,
    // however SQLite classed it.
    case SQLITE_IOERR: e = outOfSpace() ? DGNERR_DISKFULL : DGNERR_IO; break;
    case SQLITE_READONLY:
    case SQLITE_PERM: e = DGNERR_READONLY; break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: e = DGNERR_BADFILE; break;
    case SQLITE_TOOBIG: e = DGNERR_FILEFULL; break;
    default: e = DGNERR_IO; break;
    }
    mdlErrno = e;
    return e;
}

// --- text --------------------------------------------------------------------------

std::string unitsToLatin1(const char16_t *s, size_t n)
{
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; i++)
        out.push_back(s[i] <= 0xFF ? char(s[i]) : '?');
    return out;
}

std::u16string columnWide(sqlite3_stmt *s, int col)
{
    const unsigned char *t = sqlite3_column_text(s, col);
    int n = sqlite3_column_bytes(s, col);
    if (t == nullptr || n <= 0)
        return {};
    return utf8ToUtf16(std::string_view(reinterpret_cast<const char *>(t), size_t(n)));
}

std::u16string wideString(const char16_t *s, size_t max)
{
    std::u16string out;
    if (s == nullptr)
        return out;
    for (size_t i = 0; i < max && s[i] != 0; i++)
        out.push_back(s[i]);
    return out;
}

bool copyWide(char16_t *out, int maxChars, const std::u16string &s)
{
    if (out == nullptr || maxChars <= 0)
        return false;
    size_t n = std::min(s.size(), size_t(maxChars - 1));
    std::copy_n(s.data(), n, out);
    out[n] = 0;
    return n == s.size();
}

// --- statements ---------------------------------------------------------------------

// Between writes a file keeps a read transaction open: its shared lock
// stays, so each read is not a transaction of its own (checking the file
// for changes and locking it again each time costs more than the read).
// Other programs can still read the file; the host is its only writer.
void beginRead(DgnFile &file)
{
    if (file.readTxn || !sqlite3_get_autocommit(file.db))
        return;
    if (sqlite3_exec(file.db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
        file.readTxn = true;
}

void endRead(DgnFile &file)
{
    if (!file.readTxn)
        return;
    // With a statement still stepping the commit may have to wait for the
    // write's own commit (StoreWrite::finish).
    if (sqlite3_get_autocommit(file.db) || sqlite3_exec(file.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        file.readTxn = false;
}

namespace {

// The same address may hold another text by now: the text is compared too.
sqlite3_stmt *recentStatement(DgnFile &file, const char *sql)
{
    for (const DgnFile::Recent &r : file.recent)
        if (r.sql == sql && strcmp(r.text->c_str(), sql) == 0)
            return r.stmt;
    return nullptr;
}

sqlite3_stmt *cachedStatement(DgnFile &file, const char *sql)
{
    sqlite3_stmt *stmt = recentStatement(file, sql);
    if (stmt == nullptr) {
        auto it = file.statements.find(std::string_view(sql));
        if (it == file.statements.end()) {
            int rc = sqlite3_prepare_v3(file.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(stmt);
                storeError(rc);
                return nullptr;
            }
            it = file.statements.emplace(sql, stmt).first;
            file.recent[file.recentNext++ % std::size(file.recent)] = {sql, &it->first, stmt};
            return stmt;
        }
        stmt = it->second;
        file.recent[file.recentNext++ % std::size(file.recent)] = {sql, &it->first, stmt};
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return stmt;
}

} // namespace

sqlite3_stmt *fileStatement(DgnFile &file, const char *sql)
{
    beginRead(file);
    return cachedStatement(file, sql);
}

int exec(DgnFile &file, const char *sql)
{
    sqlite3_stmt *stmt = cachedStatement(file, sql);
    if (stmt == nullptr)
        return SQLITE_ERROR;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

sqlite3_stmt *storeStatement(DgnModelRefP model, const char *sql)
{
    Model *m = needModel(model);
    return m ? fileStatement(*m->file, sql) : nullptr;
}

sqlite3 *storeDb(DgnModelRefP model)
{
    Model *m = findModel(model);
    return m && !m->deleted ? m->file->db : nullptr;
}

int64_t storeModelId(DgnModelRefP model)
{
    Model *m = findModel(model);
    return m && !m->deleted ? m->id : 0;
}

uint64_t storeRollbacks(DgnModelRefP model)
{
    Model *m = findModel(model);
    return m ? m->file->rollbacks : 0;
}

std::string featureTable(int64_t modelId) { return "model_" + std::to_string(modelId); }

// --- commands ---------------------------------------------------------------------
//
// Outside a command each StoreWrite is a transaction: SAVEPOINT, then RELEASE
// commits.  A command opens one transaction per file it writes (BEGIN
// IMMEDIATE at its first write) and each StoreWrite is a savepoint inside it;
// the end of the command commits them all, or rolls them all back.

namespace {

struct CommandState {
    int depth = 0;
    bool failed = false;  // a write failed, or a nested command ended with 0
    int error = 0;        // the failure's error
    std::vector<std::shared_ptr<DgnFile>> files; // transactions to end
};
CommandState command;

// Writes what is kept in memory to the settings and contents rows.
int flush(DgnFile &file)
{
    if (!file.dirty)
        return SQLITE_OK;
    sqlite3_stmt *s = fileStatement(file, "UPDATE dgn_settings SET value = ?2 WHERE key = ?1");
    if (s == nullptr)
        return SQLITE_ERROR;
    sqlite3_bind_text(s, 1, "next_pos", -1, SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, file.nextPos);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE)
        return rc;
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, "next_uid", -1, SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, int64_t(file.nextUid));
    if ((rc = sqlite3_step(s)) != SQLITE_DONE)
        return rc;
    for (const auto &[id, e] : file.extents) {
        sqlite3_stmt *c = fileStatement(file,
                                        "UPDATE gpkg_contents SET min_x = ?2, min_y = ?3, max_x = ?4, max_y = ?5, "
                                        "last_change = strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE table_name = ?1");
        if (c == nullptr)
            return SQLITE_ERROR;
        std::string table = featureTable(id);
        sqlite3_bind_text(c, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        if (e.any) {
            sqlite3_bind_double(c, 2, e.minX);
            sqlite3_bind_double(c, 3, e.minY);
            sqlite3_bind_double(c, 4, e.maxX);
            sqlite3_bind_double(c, 5, e.maxY);
        }
        if ((rc = sqlite3_step(c)) != SQLITE_DONE)
            return rc;
    }
    file.dirty = false;
    return SQLITE_OK;
}

// Ends the open transaction of file: commits when commit is set and that
// works, else rolls back.  0 or the error.
int endTransaction(DgnFile &file, bool commit)
{
    int error = 0;
    if (commit) {
        int rc = flush(file);
        if (rc == SQLITE_OK)
            rc = exec(file, "COMMIT");
        if (rc != SQLITE_OK)
            error = storeError(rc);
    }
    if (!sqlite3_get_autocommit(file.db)) {
        exec(file, "ROLLBACK");
        reloadState(file);
    } else if (!commit) {
        reloadState(file);
    }
    file.inTransaction = false;
    return error;
}

bool isStorageError(int error)
{
    return error == DGNERR_DISKFULL || error == DGNERR_FILEFULL || error == DGNERR_IO || error == DGNERR_BADFILE ||
           error == DGNERR_READONLY;
}

} // namespace

bool inCommand() { return command.depth > 0; }

void storeFailCommand(int error)
{
    if (command.depth == 0)
        return;
    command.failed = true;
    if (command.error == 0)
        command.error = error;
}

// A file closed while a command runs ends its part of the command now.
void endFileInCommand(DgnFile &file)
{
    if (!file.inTransaction)
        return;
    endTransaction(file, !command.failed);
    auto &v = command.files;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const std::shared_ptr<DgnFile> &f) { return f.get() == &file; }),
            v.end());
}

struct StoreWrite::State {
    std::shared_ptr<DgnFile> file;
    uint32_t nextPos;
    uint64_t nextUid;
    std::map<int64_t, Extent> extents;
    bool dirty;
    StoreWrite::Undo undo; // set: no savepoint was taken
    bool done = false;

    // What the file was before the write.
    void keep(const std::shared_ptr<DgnFile> &f, StoreWrite::Undo u)
    {
        file = f;
        nextPos = f->nextPos;
        nextUid = f->nextUid;
        extents = f->extents;
        dirty = f->dirty;
        undo = std::move(u);
    }
};

// One state kept from write to write (nested writes take more): a write per
// element then allocates nothing, and the copy of the extents reuses the
// nodes of the last one.
StoreWrite::State *StoreWrite::spare_ = nullptr;

StoreWrite::State *StoreWrite::takeState()
{
    if (spare_ != nullptr)
        return std::exchange(spare_, nullptr);
    return new State{};
}

void StoreWrite::keepState(State *state)
{
    if (state == nullptr)
        return;
    if (spare_ != nullptr) {
        delete state;
        return;
    }
    // Nothing of the write outlives it: the file is not held open, the undo
    // is gone.
    state->file.reset();
    state->undo = nullptr;
    state->done = false;
    spare_ = state;
}

StoreWrite::StoreWrite(DgnModelRefP model, Undo undo)
{
    Model *m = needModel(model);
    if (m == nullptr) {
        error_ = DGNERR_NOMODEL;
        return;
    }
    DgnFile &f = *m->file;
    if (!m->writable || f.readOnly) {
        error_ = mdlErrno = DGNERR_READONLY;
        return;
    }
    endRead(f);
    if (command.depth > 0 && !f.inTransaction) {
        int rc = exec(f, "BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) {
            error_ = storeError(rc);
            storeFailCommand(error_);
            return;
        }
        f.inTransaction = true;
        command.files.push_back(m->file);
    }
    if (!f.inTransaction)
        undo = nullptr; // a transaction of its own
    if (undo) {
        state_ = takeState();
        state_->keep(m->file, std::move(undo));
        return;
    }
    int rc = exec(f, "SAVEPOINT store_write");
    if (rc != SQLITE_OK) {
        error_ = storeError(rc);
        storeFailCommand(error_);
        return;
    }
    f.savepoints++;
    state_ = takeState();
    state_->keep(m->file, nullptr);
}

StoreWrite::~StoreWrite()
{
    if (state_ != nullptr && !state_->done)
        fail(mdlErrno != 0 ? mdlErrno : DGNERR_IO);
    keepState(state_);
}

int StoreWrite::fail(int error)
{
    if (error == 0)
        error = DGNERR_IO;
    error_ = error;
    if (state_ == nullptr || state_->done) {
        mdlErrno = error;
        return error;
    }
    state_->done = true;
    DgnFile &f = *state_->file;
    f.rollbacks++;
    if (state_->undo) {
        // A statement that failed has undone itself; the undo takes back the
        // ones before it.  A transaction SQLite ended (a full disk) or an undo
        // that fails leaves only the command's rollback.
        int undoError = sqlite3_get_autocommit(f.db) ? DGNERR_IO : state_->undo();
        if (undoError != 0)
            storeFailCommand(undoError);
    } else if (--f.savepoints == 0 && !f.inTransaction) {
        // A whole rollback: releasing the savepoint would still commit an
        // empty change and so touch the file.
        exec(f, "ROLLBACK");
        f.readTxn = false;
    } else {
        exec(f, "ROLLBACK TO store_write");
        exec(f, "RELEASE store_write");
    }
    f.nextPos = state_->nextPos;
    f.nextUid = state_->nextUid;
    f.extents = state_->extents;
    f.dirty = state_->dirty;
    loadLevels(f);
    if (isStorageError(error))
        storeFailCommand(error);
    mdlErrno = error;
    return error;
}

int StoreWrite::finish()
{
    if (state_ == nullptr || state_->done)
        return error_ != 0 ? (mdlErrno = error_) : 0;
    if (int injected = takeInjectedFailure())
        return fail(injected);
    DgnFile &f = *state_->file;
    if (state_->undo) {
        state_->done = true;
        mdlErrno = 0;
        return 0;
    }
    bool outermost = f.savepoints == 1 && !f.inTransaction;
    if (outermost) {
        int rc = flush(f);
        if (rc != SQLITE_OK)
            return fail(storeError(rc));
    }
    int rc = exec(f, "RELEASE store_write");
    if (rc != SQLITE_OK) {
        int error = storeError(rc);
        if (!sqlite3_get_autocommit(f.db) && !f.inTransaction) {
            // The commit failed: nothing of this write may stay.
            exec(f, "ROLLBACK");
            reloadState(f);
            state_->done = true;
            f.savepoints--;
            error_ = mdlErrno = error;
            return error;
        }
        return fail(error);
    }
    state_->done = true;
    f.savepoints--;
    if (outermost && !sqlite3_get_autocommit(f.db)) {
        // The write ran inside a read transaction that could not end first.
        int crc = f.readTxn ? exec(f, "COMMIT") : SQLITE_ERROR;
        if (crc != SQLITE_OK) {
            exec(f, "ROLLBACK");
            reloadState(f);
            f.readTxn = false;
            return error_ = mdlErrno = DGNERR_IO;
        }
        f.readTxn = false;
    }
    mdlErrno = 0;
    return 0;
}

} // namespace mdlhost::dgn

using namespace mdlhost::dgn;

void mdlhost_dgnFailWrites(int error, int n)
{
    injectedError = error;
    injectedCount = error != 0 && n > 0 ? n : 0;
}

const char *mdlhost_dgnErrorText(int error)
{
    switch (error) {
    case 0: return "no error";
    case DGNERR_DISKFULL: return "the disk is full";
    case DGNERR_READONLY: return "the design file cannot be written";
    case DGNERR_FILEFULL: return "the design file is full or the element too large";
    case DGNERR_BADELEMENT: return "an element record does not hold together";
    case DGNERR_NOTFOUND: return "no element at that position";
    case DGNERR_BADFILE: return "not a design file of this host, damaged, or of a newer layout";
    case DGNERR_NOMODEL: return "no such model or no active design file";
    case DGNERR_IO: return "design file error";
    case DGNERR_EXISTS: return "the name exists";
    case DGNERR_BADARG: return "a missing, empty or too long argument";
    case DGNERR_REFUSED: return "an application took the write over and wrote nothing";
    default: return "unknown design file error";
    }
}

int mdlhost_dgnCommandDepth(void) { return command.depth; }

void mdlhost_dgnBeginCommand(void)
{
    if (command.depth++ == 0) {
        command.failed = false;
        command.error = 0;
        command.files.clear();
        undoCommandBegin();
    }
}

int mdlhost_dgnEndCommand(int commit)
{
    if (command.depth == 0)
        return 0;
    if (!commit)
        command.failed = true;
    if (--command.depth > 0)
        return 0;
    int error = 0;
    std::vector<std::shared_ptr<DgnFile>> files;
    files.swap(command.files);
    for (const std::shared_ptr<DgnFile> &f : files) {
        if (!f->inTransaction)
            continue;
        int e = endTransaction(*f, !command.failed);
        if (error == 0)
            error = e;
    }
    if (command.failed)
        undoCommandRollback();
    if (error == 0 && command.failed)
        error = command.error;
    command.failed = false;
    command.error = 0;
    mdlErrno = error;
    return error;
}

// --- schema ----------------------------------------------------------------------

namespace mdlhost::dgn {
namespace {

const char *const kSchema[] = {
    "CREATE TABLE gpkg_spatial_ref_sys (srs_name TEXT NOT NULL, srs_id INTEGER NOT NULL PRIMARY KEY, "
    "organization TEXT NOT NULL, organization_coordsys_id INTEGER NOT NULL, definition TEXT NOT NULL, "
    "description TEXT)",
    "CREATE TABLE gpkg_contents (table_name TEXT NOT NULL PRIMARY KEY, data_type TEXT NOT NULL, "
    "identifier TEXT UNIQUE, description TEXT DEFAULT '', "
    "last_change DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')), "
    "min_x DOUBLE, min_y DOUBLE, max_x DOUBLE, max_y DOUBLE, srs_id INTEGER, "
    "CONSTRAINT fk_gc_r_srs_id FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys(srs_id))",
    "CREATE TABLE gpkg_geometry_columns (table_name TEXT NOT NULL, column_name TEXT NOT NULL, "
    "geometry_type_name TEXT NOT NULL, srs_id INTEGER NOT NULL, z TINYINT NOT NULL, m TINYINT NOT NULL, "
    "CONSTRAINT pk_geom_cols PRIMARY KEY (table_name, column_name), "
    "CONSTRAINT uk_gc_table_name UNIQUE (table_name), "
    "CONSTRAINT fk_gc_tn FOREIGN KEY (table_name) REFERENCES gpkg_contents(table_name), "
    "CONSTRAINT fk_gc_srs FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys(srs_id))",
    "INSERT INTO gpkg_spatial_ref_sys VALUES ('Undefined cartesian SRS', -1, 'NONE', -1, 'undefined', "
    "'undefined cartesian coordinate reference system')",
    "INSERT INTO gpkg_spatial_ref_sys VALUES ('Undefined geographic SRS', 0, 'NONE', 0, 'undefined', "
    "'undefined geographic coordinate reference system')",
    "INSERT INTO gpkg_spatial_ref_sys VALUES ('WGS 84 geodetic', 4326, 'EPSG', 4326, "
    "'GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],"
    "AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
    "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AUTHORITY[\"EPSG\",\"4326\"]]', "
    "'longitude/latitude coordinates in decimal degrees on the WGS 84 spheroid')",
    "CREATE TABLE dgn_settings (key TEXT NOT NULL PRIMARY KEY, value TEXT)",
    "CREATE TABLE dgn_models (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, description TEXT, "
    "is3d INTEGER NOT NULL, uor_per_master REAL NOT NULL, master_unit TEXT NOT NULL, "
    "origin_x REAL NOT NULL, origin_y REAL NOT NULL, origin_z REAL NOT NULL, feature_table TEXT NOT NULL)",
    "CREATE TABLE dgn_levels (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, description TEXT, "
    "color INTEGER NOT NULL, weight INTEGER NOT NULL, style INTEGER NOT NULL)",
    // The levels are offered to GIS tools as a table; with one such table
    // registered, GDAL lists only the registered tables.
    "INSERT INTO gpkg_contents (table_name, data_type, identifier, description) VALUES "
    "('dgn_levels', 'attributes', 'dgn_levels', 'levels of the design file')",
    "CREATE TABLE dgn_elements (pos INTEGER PRIMARY KEY, model INTEGER NOT NULL, uid INTEGER NOT NULL UNIQUE, "
    "type INTEGER NOT NULL, level INTEGER NOT NULL, ggroup INTEGER NOT NULL, deleted INTEGER NOT NULL, "
    "xlow REAL, ylow REAL, zlow REAL, xhigh REAL, yhigh REAL, zhigh REAL, data BLOB NOT NULL)",
    // No index of elements by model yet: the rows of a file of one model are
    // already in position order (kModelIndex comes with a second model).
    "CREATE TABLE dgn_sharedcell_defs (name TEXT NOT NULL PRIMARY KEY, description TEXT, data BLOB)",
    "CREATE TABLE dgn_tag_sets (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, report TEXT)",
    "CREATE TABLE dgn_tag_defs (set_id INTEGER NOT NULL, idx INTEGER NOT NULL, name TEXT NOT NULL, "
    "type INTEGER NOT NULL, prompt TEXT, default_value BLOB, PRIMARY KEY (set_id, idx))",
    "CREATE TABLE dgn_rasters (id INTEGER PRIMARY KEY, model INTEGER NOT NULL, file TEXT NOT NULL, "
    "kind INTEGER, format INTEGER, width INTEGER, height INTEGER, origin_x REAL, origin_y REAL, "
    "extent_x REAL, extent_y REAL, view_flags INTEGER, mode INTEGER)",
    "CREATE TABLE dgn_references (id INTEGER PRIMARY KEY, model INTEGER NOT NULL, file_spec TEXT NOT NULL, "
    "logical TEXT, description TEXT, flags INTEGER)",
};

// Elements by model, for the scans of one model among several.  A file of one
// model goes without it (about 14 bytes an element and part of each add);
// the add of a second model makes it in the same transaction.  Whether a file
// has it changes the meaning of no record, so the layout number stays: files
// of earlier builds keep theirs, and every build opens a file either way
// (only the tables are checked).
const char *const kModelIndex = "CREATE INDEX IF NOT EXISTS dgn_elements_model ON dgn_elements(model, pos)";

// Tables every design file has (the feature tables are checked per model).
const char *const kRequiredTables[] = {
    "gpkg_spatial_ref_sys", "gpkg_contents", "gpkg_geometry_columns", "dgn_settings",
    "dgn_models", "dgn_levels", "dgn_elements", "dgn_sharedcell_defs",
    "dgn_tag_sets", "dgn_tag_defs", "dgn_rasters", "dgn_references",
};

constexpr const char *kWriter = "mdlhost";
constexpr int32_t kGpkgApplicationId = 0x47504B47; // "GPKG"
constexpr int kGpkgVersion = 10300;

// Metres of one master unit, for the unit of the engineering CRS; a name not
// known counts as metres.
double metresPerMaster(const std::string &unit)
{
    static const std::pair<const char *, double> table[] = {
        {"m", 1.0}, {"mm", 0.001}, {"cm", 0.01}, {"dm", 0.1}, {"km", 1000.0},
        {"ft", 0.3048}, {"in", 0.0254}, {"yd", 0.9144}, {"mi", 1609.344},
    };
    for (const auto &[name, metres] : table)
        if (unit == name)
            return metres;
    return 1.0;
}

int execDb(sqlite3 *db, const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int bindRun(sqlite3 *db, const char *sql, const std::function<void(sqlite3_stmt *)> &bind)
{
    sqlite3_stmt *s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        bind(s);
        rc = sqlite3_step(s);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(s);
    return rc;
}

void configure(sqlite3 *db)
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // The rollback journal keeps a design file one file (no -wal beside it).
    execDb(db, "PRAGMA journal_mode = DELETE");
}

// SQLite reads a name that begins with "file:" as a URI; "./" keeps it a
// file name.
std::string sqliteName(const char *localPath)
{
    std::string name = localPath;
    if (name.compare(0, 5, "file:") == 0)
        name.insert(0, "./");
    return name;
}

// Closes db with every statement still prepared on it: a statement left
// behind keeps the file open for ever.
void closeConnection(sqlite3 *db)
{
    while (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr))
        sqlite3_finalize(s);
    sqlite3_close(db);
}

} // namespace

// The rows and table of a new model; SQLite result.  Used for the default
// model of a new file and for models added later.
int createModelRows(sqlite3 *db, int64_t *id, const std::string &name, const std::string &description, bool is3d,
                    double uorPerMaster, const std::string &unit, const DPoint3d &origin, int32_t srsId)
{
    int rc = bindRun(db,
                     "INSERT INTO dgn_models (name, description, is3d, uor_per_master, master_unit, origin_x, "
                     "origin_y, origin_z, feature_table) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, '')",
                     [&](sqlite3_stmt *s) {
                         sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                         sqlite3_bind_text(s, 2, description.c_str(), -1, SQLITE_TRANSIENT);
                         sqlite3_bind_int(s, 3, is3d ? 1 : 0);
                         sqlite3_bind_double(s, 4, uorPerMaster);
                         sqlite3_bind_text(s, 5, unit.c_str(), -1, SQLITE_TRANSIENT);
                         sqlite3_bind_double(s, 6, origin.x);
                         sqlite3_bind_double(s, 7, origin.y);
                         sqlite3_bind_double(s, 8, origin.z);
                     });
    if (rc != SQLITE_OK)
        return rc;
    *id = sqlite3_last_insert_rowid(db);
    std::string table = featureTable(*id);
    rc = bindRun(db, "UPDATE dgn_models SET feature_table = ?2 WHERE id = ?1", [&](sqlite3_stmt *s) {
        sqlite3_bind_int64(s, 1, *id);
        sqlite3_bind_text(s, 2, table.c_str(), -1, SQLITE_TRANSIENT);
    });
    if (rc != SQLITE_OK)
        return rc;
    // The table name is made from the model's number, never from a value.
    std::string ddl = "CREATE TABLE \"" + table +
                      "\" (fid INTEGER PRIMARY KEY, geom GEOMETRY, level TEXT, color INTEGER, weight INTEGER, "
                      "style INTEGER, type INTEGER, ggroup INTEGER, text TEXT)";
    if ((rc = execDb(db, ddl.c_str())) != SQLITE_OK)
        return rc;
    rc = bindRun(db,
                 "INSERT INTO gpkg_contents (table_name, data_type, identifier, description, srs_id) "
                 "VALUES (?1, 'features', ?2, ?3, ?4)",
                 [&](sqlite3_stmt *s) {
                     sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_text(s, 3, description.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_int(s, 4, srsId);
                 });
    if (rc != SQLITE_OK)
        return rc;
    rc = bindRun(db,
                 "INSERT INTO gpkg_geometry_columns (table_name, column_name, geometry_type_name, srs_id, z, m) "
                 "VALUES (?1, 'geom', 'GEOMETRY', ?2, ?3, 0)",
                 [&](sqlite3_stmt *s) {
                     sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
                     sqlite3_bind_int(s, 2, srsId);
                     sqlite3_bind_int(s, 3, is3d ? 1 : 0);
                 });
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_stmt *s = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT 1 FROM dgn_models LIMIT 1 OFFSET 1", -1, &s, nullptr);
    bool second = false;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        second = rc == SQLITE_ROW;
        rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(s);
    return rc == SQLITE_OK && second ? execDb(db, kModelIndex) : rc;
}

} // namespace mdlhost::dgn

int mdlhost_dgnCreateFile(const char *path, int is3d, double uorPerMaster, const char *masterUnitName,
                          const DPoint3d *globalOrigin)
{
    if (path == nullptr || path[0] == '\0' || !(uorPerMaster > 0) || !std::isfinite(uorPerMaster) ||
        masterUnitName == nullptr || strlen(masterUnitName) > 64)
        return mdlErrno = DGNERR_BADARG;
    DPoint3d origin = globalOrigin ? *globalOrigin : DPoint3d{0, 0, 0};
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
        return mdlErrno = DGNERR_BADARG;
    char mapped[MDLHOST_MAXLOCALPATH];
    if (mdlhost_mapPath(mapped, sizeof mapped, path)[0] == '\0')
        return mdlErrno = DGNERR_BADARG;
    std::error_code ec;
    if (std::filesystem::exists(mapped, ec) || ec)
        return mdlErrno = DGNERR_EXISTS;

    // Made under a temporary name and linked into place whole: a creation
    // cut short, even by a kill, never leaves the name taken by a part.
    mdlhost::removeStaleTemporaries(mapped);
    std::string temp = mdlhost::temporaryBeside(mapped);
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(sqliteName(temp.c_str()).c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        configure(db);
        // Elements run to kilobytes: larger pages mean fewer page writes per
        // add.  A file keeps the size it was made with.
        execDb(db, "PRAGMA page_size = 16384");
        char pragma[96];
        snprintf(pragma, sizeof pragma, "PRAGMA application_id = %d", int(kGpkgApplicationId));
        rc = execDb(db, pragma);
        if (rc == SQLITE_OK) {
            snprintf(pragma, sizeof pragma, "PRAGMA user_version = %d", kGpkgVersion);
            rc = execDb(db, pragma);
        }
    }
    if (rc == SQLITE_OK)
        rc = execDb(db, "BEGIN IMMEDIATE");
    for (const char *sql : kSchema)
        if (rc == SQLITE_OK)
            rc = execDb(db, sql);
    if (rc == SQLITE_OK) {
        char wkt[256];
        snprintf(wkt, sizeof wkt,
                 "LOCAL_CS[\"mdlhost design file\",LOCAL_DATUM[\"design plane\",0],UNIT[\"uor\",%.17g],"
                 "AXIS[\"X\",EAST],AXIS[\"Y\",NORTH]]",
                 metresPerMaster(masterUnitName) / uorPerMaster);
        rc = bindRun(db,
                     "INSERT INTO gpkg_spatial_ref_sys VALUES ('design file units', ?1, 'mdlhost', ?1, ?2, "
                     "'coordinates in units of resolution of the design file')",
                     [&](sqlite3_stmt *s) {
                         sqlite3_bind_int(s, 1, kUorSrsId);
                         sqlite3_bind_text(s, 2, wkt, -1, SQLITE_TRANSIENT);
                     });
    }
    const std::pair<const char *, std::string> settings[] = {
        {"layout", std::to_string(kFirstLayout)}, {"writer", kWriter}, {"next_uid", "1"}, {"next_pos", "1"}};
    for (const auto &setting : settings) {
        if (rc != SQLITE_OK)
            break;
        rc = bindRun(db, "INSERT INTO dgn_settings (key, value) VALUES (?1, ?2)", [&](sqlite3_stmt *s) {
            sqlite3_bind_text(s, 1, setting.first, -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 2, setting.second.c_str(), -1, SQLITE_TRANSIENT);
        });
    }
    int64_t id = 0;
    if (rc == SQLITE_OK)
        rc = createModelRows(db, &id, "Default", "", is3d != 0, uorPerMaster, masterUnitName, origin, kUorSrsId);
    int error = rc == SQLITE_OK ? takeInjectedFailure() : 0;
    if (rc == SQLITE_OK && error == 0)
        rc = execDb(db, "COMMIT");
    if (error == 0 && rc != SQLITE_OK)
        error = storeError(rc);
    if (sqlite3_close(db) != SQLITE_OK && error == 0)
        error = DGNERR_IO;
    if (error == 0 && link(temp.c_str(), mapped) != 0) // never over a file made meanwhile
        error = errno == EEXIST ? DGNERR_EXISTS : DGNERR_IO;
    unlink(temp.c_str());
    unlink((temp + "-journal").c_str());
    if (error == 0)
        mdlhost::syncDirectoryOf(mapped);
    return mdlErrno = error;
}

// --- opening ----------------------------------------------------------------------

namespace mdlhost::dgn {
namespace {

std::map<std::string, std::shared_ptr<DgnFile>> openFiles;

} // namespace

// Whether the last failed system call of an open file was refused for want
// of room (a full disk, a quota, a file-size limit).
bool outOfSpace()
{
    for (const auto &[key, file] : openFiles) {
        int e = file->db != nullptr ? sqlite3_system_errno(file->db) : 0;
        if (e == ENOSPC || e == EFBIG || e == EDQUOT)
            return true;
    }
    return false;
}

namespace {

// Files above this size are not read through whole on opening: damage in
// them shows as an error on the element that holds it.
constexpr uintmax_t kQuickCheckLimit = 64u << 20;

uint32_t be32(const unsigned char *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The database header must agree with the file's size: a file cut short is
// refused before SQLite reads it.  A journal beside it may restore it, so
// then only SQLite's own checks apply.
const char *headerProblem(const std::string &path)
{
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return "it cannot be read";
    unsigned char h[100];
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return "it cannot be read";
    if (!in.read(reinterpret_cast<char *>(h), sizeof h))
        return "it is not a design file";
    if (memcmp(h, "SQLite format 3", 16) != 0)
        return "it is not a design file";
    uint32_t pageSize = uint32_t(h[16]) << 8 | h[17];
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return "it is damaged";
    if (std::filesystem::exists(path + "-journal", ec))
        return nullptr;
    if (size % pageSize != 0)
        return "it is cut short or damaged";
    uint32_t pages = be32(h + 28);
    if (be32(h + 24) == be32(h + 92) && pages != 0 && uintmax_t(pages) * pageSize > size)
        return "it is cut short";
    return nullptr;
}

bool readSetting(sqlite3 *db, const char *key, std::string &value)
{
    sqlite3_stmt *s = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT value FROM dgn_settings WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL) {
            const unsigned char *t = sqlite3_column_text(s, 0);
            value.assign(t ? reinterpret_cast<const char *>(t) : "");
            found = true;
        }
    }
    sqlite3_finalize(s);
    return found;
}

// A setting is a bare decimal number as the host writes it.  parseInt64 also
// takes blanks after the number; a file whose setting has them was edited
// by another tool and stays refused as damaged.
bool parseSetting(const std::string &text, int64_t &out)
{
    if (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        return false;
    return parseInt64(text, out);
}

bool queryInt(sqlite3 *db, const char *sql, int64_t &out, bool &isNull)
{
    sqlite3_stmt *s = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        isNull = sqlite3_column_type(s, 0) == SQLITE_NULL;
        out = sqlite3_column_int64(s, 0);
        ok = true;
    }
    sqlite3_finalize(s);
    return ok;
}

bool tableExists(sqlite3 *db, const std::string &name)
{
    sqlite3_stmt *s = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &s, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        found = sqlite3_step(s) == SQLITE_ROW;
    }
    sqlite3_finalize(s);
    return found;
}

// Why the open database is not a design file this host can use; "" when it
// is.  *newer is set for a file of a newer layout.
std::string fileProblem(sqlite3 *db, bool checkWhole)
{
    int64_t v = 0;
    bool isNull = false;
    if (!queryInt(db, "PRAGMA application_id", v, isNull))
        return "it is not a design file";
    if (v != kGpkgApplicationId)
        return "it is not a design file";
    if (checkWhole) {
        sqlite3_stmt *s = nullptr;
        bool ok = false;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            const unsigned char *t = sqlite3_column_text(s, 0);
            ok = t != nullptr && strcmp(reinterpret_cast<const char *>(t), "ok") == 0;
        }
        sqlite3_finalize(s);
        if (!ok)
            return "it is damaged";
    }
    if (!tableExists(db, "dgn_settings"))
        return "it was not written by this host";
    std::string writer, layoutText, nextUid, nextPos;
    if (!readSetting(db, "writer", writer) || writer != kWriter)
        return "it was not written by this host";
    int64_t layout = 0;
    if (!readSetting(db, "layout", layoutText) || !parseSetting(layoutText, layout) || layout < 1)
        return "it is damaged (no layout number)";
    if (layout > kLayout)
        return "it was written by a newer host (layout " + layoutText + ")";
    for (const char *t : kRequiredTables)
        if (!tableExists(db, t))
            return std::string("it is damaged (no table ") + t + ")";
    int64_t pos = 0, uid = 0, maxPos = 0, maxUid = 0;
    if (!readSetting(db, "next_pos", nextPos) || !parseSetting(nextPos, pos) || !readSetting(db, "next_uid", nextUid) ||
        !parseSetting(nextUid, uid))
        return "it is damaged (settings)";
    if (!queryInt(db, "SELECT max(pos) FROM dgn_elements", maxPos, isNull) ||
        !queryInt(db, "SELECT max(uid) FROM dgn_elements", maxUid, isNull))
        return "it is damaged (elements)";
    if (pos < 1 || pos > int64_t(kMaxPosition) + 1 || pos <= maxPos || uid < 1 || uid <= maxUid || maxPos < 0)
        return "it is damaged (settings)";
    int64_t models = 0;
    if (!queryInt(db, "SELECT count(*) FROM dgn_models", models, isNull) || models < 1)
        return "it is damaged (no model)";
    sqlite3_stmt *s = nullptr;
    std::string problem;
    if (sqlite3_prepare_v2(db, "SELECT id, uor_per_master, feature_table FROM dgn_models", -1, &s, nullptr) !=
        SQLITE_OK)
        return "it is damaged (models)";
    while (problem.empty() && sqlite3_step(s) == SQLITE_ROW) {
        int64_t id = sqlite3_column_int64(s, 0);
        double uor = sqlite3_column_double(s, 1);
        const unsigned char *t = sqlite3_column_text(s, 2);
        std::string table = t ? reinterpret_cast<const char *>(t) : "";
        if (!(uor > 0) || !std::isfinite(uor) || table != featureTable(id) || !tableExists(db, table))
            problem = "it is damaged (models)";
    }
    sqlite3_finalize(s);
    return problem;
}

} // namespace

int loadLevels(DgnFile &file)
{
    file.levels.clear();
    file.levelByName.clear();
    sqlite3_stmt *s = fileStatement(file, "SELECT id, name, description, color, weight, style FROM dgn_levels");
    if (s == nullptr)
        return mdlErrno;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        int64_t id = sqlite3_column_int64(s, 0);
        if (id <= 0 || id > int64_t(UINT32_MAX))
            continue; // not a level id the elements can hold
        Level l;
        l.name = columnWide(s, 1);
        l.description = columnWide(s, 2);
        l.color = uint32_t(sqlite3_column_int64(s, 3));
        l.weight = uint32_t(sqlite3_column_int64(s, 4));
        l.style = int32_t(sqlite3_column_int64(s, 5));
        file.levelByName[l.name] = uint32_t(id);
        file.levels[uint32_t(id)] = std::move(l);
    }
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? 0 : storeError(rc);
}

int requireLayout(DgnModelRefP model, int layout)
{
    Model *m = needModel(model);
    if (m == nullptr)
        return mdlErrno;
    DgnFile &f = *m->file;
    if (f.layout >= layout)
        return 0;
    StoreWrite w(model);
    if (!w.ok())
        return w.error();
    sqlite3_stmt *s = fileStatement(f, "UPDATE dgn_settings SET value = ?1 WHERE key = 'layout'");
    if (s == nullptr)
        return w.fail(mdlErrno);
    std::string text = std::to_string(layout);
    sqlite3_bind_text(s, 1, text.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        return w.fail(storeError(rc));
    if (int error = w.finish())
        return error;
    // A rollback of the command reads the number back (reloadState).
    f.layout = layout;
    return 0;
}

int reloadState(DgnFile &file)
{
    file.rollbacks++;
    std::string pos, uid;
    int64_t p = 1, u = 1;
    if (readSetting(file.db, "next_pos", pos))
        parseSetting(pos, p);
    if (readSetting(file.db, "next_uid", uid))
        parseSetting(uid, u);
    file.nextPos = uint32_t(std::clamp<int64_t>(p, 1, int64_t(kMaxPosition) + 1));
    file.nextUid = uint64_t(std::max<int64_t>(u, 1));
    std::string layout;
    int64_t number = kFirstLayout;
    if (readSetting(file.db, "layout", layout))
        parseSetting(layout, number);
    file.layout = int(std::clamp<int64_t>(number, kFirstLayout, kLayout));
    std::string epsg;
    int64_t code = 0;
    file.epsg = readSetting(file.db, "epsg", epsg) && parseSetting(epsg, code) && code > 0 && code <= INT32_MAX
                    ? int32_t(code)
                    : 0;
    file.extents.clear();
    sqlite3_stmt *s = fileStatement(file,
                                    "SELECT m.id, c.min_x, c.min_y, c.max_x, c.max_y FROM dgn_models m "
                                    "JOIN gpkg_contents c ON c.table_name = m.feature_table");
    if (s != nullptr) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            Extent e;
            e.any = sqlite3_column_type(s, 1) != SQLITE_NULL;
            e.minX = sqlite3_column_double(s, 1);
            e.minY = sqlite3_column_double(s, 2);
            e.maxX = sqlite3_column_double(s, 3);
            e.maxY = sqlite3_column_double(s, 4);
            file.extents[sqlite3_column_int64(s, 0)] = e;
        }
        sqlite3_reset(s);
    }
    file.dirty = false;
    file.changeSerial++;
    return loadLevels(file);
}

std::shared_ptr<DgnFile> openFile(const std::string &path, const std::string &displayName)
{
    char mapped[MDLHOST_MAXLOCALPATH];
    if (path.empty() || mdlhost_mapPath(mapped, sizeof mapped, path.c_str())[0] == '\0') {
        mdlErrno = DGNERR_BADARG;
        return nullptr;
    }
    std::error_code ec;
    std::string key = std::filesystem::weakly_canonical(mapped, ec).string();
    if (ec)
        key = mapped;
    if (auto it = openFiles.find(key); it != openFiles.end())
        return it->second;

    auto refuse = [&](int error, const std::string &why) -> std::shared_ptr<DgnFile> {
        toolSubsystem_printf("Design file %s cannot be opened: %s\n", displayName.c_str(), why.c_str());
        mdlErrno = error;
        return nullptr;
    };
    std::filesystem::file_status status = std::filesystem::status(mapped, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) // a folder on the way that may not be entered
        return refuse(DGNERR_IO, "it cannot be read");
    if (status.type() == std::filesystem::file_type::directory)
        return refuse(DGNERR_IO, "it is a directory");
    if (status.type() != std::filesystem::file_type::regular)
        return refuse(DGNERR_IO, std::filesystem::exists(status) ? "it is not a design file" : "it does not exist");
    if (const char *why = headerProblem(mapped))
        return refuse(DGNERR_BADFILE, why);

    sqlite3 *db = nullptr;
    // One thread uses a file's connection, so SQLite's own locks per call
    // would only cost.
    int rc = sqlite3_open_v2(sqliteName(mapped).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return refuse(DGNERR_IO, sqlite3_errstr(rc));
    }
    configure(db);
    std::string why = fileProblem(db, std::filesystem::file_size(mapped, ec) <= kQuickCheckLimit);
    if (!why.empty()) {
        closeConnection(db);
        return refuse(DGNERR_BADFILE, why);
    }
    auto file = std::make_shared<DgnFile>();
    file->key = key;
    file->path = mapped;
    file->db = db;
    file->readOnly = sqlite3_db_readonly(db, "main") == 1;
    if (reloadState(*file) != 0) {
        file->statements.clear();
        file->forgetRecent();
        file->db = nullptr;
        closeConnection(db);
        return refuse(DGNERR_BADFILE, "it is damaged (levels)");
    }
    openFiles[key] = file;
    return file;
}

void endFileInCommand(DgnFile &file);

// Closes file when its last handle goes.
void releaseFile(const std::shared_ptr<DgnFile> &file)
{
    if (--file->handles > 0)
        return;
    endFileInCommand(*file);
    endRead(*file);
    for (auto &[sql, stmt] : file->statements)
        sqlite3_finalize(stmt);
    file->statements.clear();
    file->forgetRecent();
    sqlite3_close(file->db);
    file->db = nullptr;
    openFiles.erase(file->key);
}

// Statements of a dropped table would fail on their next use.
void forgetStatements(DgnFile &file, const std::string &table)
{
    file.forgetRecent();
    for (auto it = file.statements.begin(); it != file.statements.end();) {
        if (it->first.find(table) != std::string::npos) {
            sqlite3_finalize(it->second);
            it = file.statements.erase(it);
        } else {
            ++it;
        }
    }
}

// --- records ----------------------------------------------------------------------
//
// Each element of a record starts with a word: its encoding in bits 0-7 and
// its number of direct components above.  Then the element:
//   0  its bytes
//   1  a linear element whose z values are all 0, stored without them
//   2  a linear element whose coordinates are whole numbers (map data in
//      millimetres): x and y as differences from the previous vertex,
//      zigzag varints; z all 0 and not stored
//   3  as 2 with z
//   4  a tag: its header as it is, then the rest as pairs of a count of zero
//      bytes and a count of bytes that follow as they are (varints); the
//      fixed name fields are mostly zeros (written in a file of the layout
//      that reads it)
//   5  a linear element whose coordinates are each within a few steps of a
//      double of a whole number (map data scaled by a decimal unit): per
//      coordinate that number as a difference from the previous vertex's
//      and the distance of the coordinate's bits from that double's, zigzag
//      varints; z all 0 and not stored (written in a file of the layout that
//      reads it)
//   6  as 5 with z
//   7  packed (written in a file of the layout that reads it): a byte telling
//      how the vertices are kept, then the first 56 bytes as 14 words, each
//      xor its usual value (the size for the attribute offset, by-level
//      symbology, 3D) as a zigzag varint of the signed word; then the bytes
//      from 56 as 8-byte slots in groups of four behind a byte of 2-bit
//      marks: zero, the same bits as the slot three before, a number near a
//      whole one (the whole one's difference from the slot three before's,
//      doubled, its low bit set when a distance in bits follows), or the
//      bytes as they are; bytes short of a slot follow as they are.  A
//      linear element whose coordinates are all near whole numbers has its
//      count and spare word as varints and its vertices as such numbers from
//      the range's low corner (z left out when all are +0, kept once when
//      all are the same; a coordinate not near one as a distance of 0 and its
//      bytes), with slots before and after them.
// Encodings 1-7 keep every byte they do not compute, so every element reads
// back bit for bit.

namespace {

constexpr uint32_t kRaw = 0;
constexpr uint32_t kLinearXY = 1;
constexpr uint32_t kWholeXY = 2;
constexpr uint32_t kWholeXYZ = 3;
constexpr uint32_t kZeroRuns = 4;
constexpr uint32_t kNearXY = 5;
constexpr uint32_t kNearXYZ = 6;
constexpr uint32_t kPacked = 7;
// How a packed element keeps its vertices: as slots, or near whole numbers
// without z, with it, or with one z for all.
constexpr uint8_t kSlotVertices = 0;
constexpr uint8_t kNearVertsXY = 1;
constexpr uint8_t kNearVertsXYZ = 2;
constexpr uint8_t kNearVertsOneZ = 3; // as XY, every z the bits of the first
// The words of the element and display headers before the range.
constexpr size_t kPackedWords = 14;
constexpr size_t kRangeAt = kPackedWords * 4; // 56
constexpr size_t kSlotMarks = 4;              // slots behind each mark byte
constexpr uint8_t kSlotZero = 0, kSlotSame = 1, kSlotNear = 2, kSlotRaw = 3;
// Bounds of encodings 5 and 6, so a coordinate takes at most 7 bytes there
// (5 and 2), never more than its 8 as it is.
constexpr int64_t kNearStep = int64_t(1) << 34;
constexpr int64_t kNearBits = int64_t(1) << 13;
// Zeros shorter than this stay inside the bytes around them.
constexpr size_t kMinZeroRun = 4;
constexpr uint32_t kMaxComponents = 0xFFFFFF;
// Whole numbers up to this size convert to and from doubles exactly, and
// their differences fit 64 bits.
constexpr double kMaxWhole = 9007199254740992.0; // 2^53

// A whole number that comes back bit for bit from an integer (not -0).
inline bool isWhole(double v)
{
    return std::fabs(v) < kMaxWhole && double(int64_t(v)) == v && !(v == 0 && std::signbit(v));
}

// Writes z at p (at most 10 bytes); returns the byte after it.
uint8_t *putUVarint(uint8_t *p, uint64_t z)
{
    while (z >= 0x80) {
        *p++ = uint8_t(z | 0x80);
        z >>= 7;
    }
    *p++ = uint8_t(z);
    return p;
}

bool getUVarint(const uint8_t *&p, const uint8_t *end, uint64_t &v)
{
    uint64_t z = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (p == end)
            return false;
        uint8_t b = *p++;
        z |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            v = z;
            return true;
        }
    }
    return false;
}

// v zigzagged, so small negative numbers stay short.
uint8_t *putVarint(uint8_t *p, int64_t v) { return putUVarint(p, (uint64_t(v) << 1) ^ uint64_t(v >> 63)); }

bool getVarint(const uint8_t *&p, const uint8_t *end, int64_t &v)
{
    uint64_t z = 0;
    if (!getUVarint(p, end, z))
        return false;
    v = int64_t(z >> 1) ^ -int64_t(z & 1);
    return true;
}

uint64_t bitsOf(double v)
{
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

// v as a whole number w (a difference from last within kNearStep) and the
// distance d of its bits from double(w)'s (within kNearBits).
inline bool nearWhole(double v, int64_t last, int64_t &w, int64_t &d)
{
    if (!(std::fabs(v) < kMaxWhole))
        return false;
    // Any rounding will do: the reader takes w as stored.
    w = int64_t(v + std::copysign(0.5, v));
    d = int64_t(bitsOf(v) - bitsOf(double(w)));
    const int64_t step = int64_t(uint64_t(w) - uint64_t(last));
    return step > -kNearStep && step < kNearStep && d > -kNearBits && d < kNearBits;
}

uint32_t encodingOf(const MSElement &el, bool allowNear)
{
    if (!isLinear(elementType(&el)))
        return kRaw;
    // The vertices must lie inside the element before they are looked at.
    const Linear_elm &l = el.linear;
    if (l.numVerts > MAX_VERTICES ||
        offsetof(Linear_elm, vertice) + size_t(l.numVerts) * sizeof(DPoint3d) > elementBytes(&el))
        return kRaw;
    bool flat = true, whole = true, wholeZ = true, near = allowNear;
    int64_t last[3] = {0, 0, 0};
    for (uint32_t i = 0; i < l.numVerts; i++) {
        const DPoint3d &p = l.vertice[i];
        uint64_t zbits;
        memcpy(&zbits, &p.z, sizeof zbits);
        flat = flat && zbits == 0;
        whole = whole && isWhole(p.x) && isWhole(p.y);
        wholeZ = wholeZ && isWhole(p.z);
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; near && k < 3; k++) {
            int64_t d;
            near = nearWhole(c[k], last[k], last[k], d);
        }
        if (!flat && !whole && !near)
            return kRaw;
    }
    if (whole && (flat || wholeZ))
        return flat ? kWholeXY : kWholeXYZ;
    if (near)
        return flat ? kNearXY : kNearXYZ;
    return flat ? kLinearXY : kRaw;
}

// The bytes of v that are zero, as 0x80 in each (no false ones).
inline uint64_t zeroBytes(uint64_t v)
{
    const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((v & low7) + low7) | v | low7);
}

inline uint64_t wordAt(const uint8_t *p)
{
    uint64_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

constexpr bool kLittle = std::endian::native == std::endian::little;

// The first byte at or after from that is not zero, else bytes.
inline size_t skipZeros(const uint8_t *p, size_t from, size_t bytes)
{
    for (; kLittle && from + 8 <= bytes; from += 8)
        if (uint64_t v = wordAt(p + from); v != 0)
            return from + size_t(std::countr_zero(v)) / 8;
    while (from < bytes && p[from] == 0)
        from++;
    return from;
}

// Where the zeros that end p[first, bytes) begin (bytes when it ends in
// none).
inline size_t zeroTail(const uint8_t *p, size_t first, size_t bytes)
{
    size_t tail = bytes;
    for (; kLittle && tail >= first + 8; tail -= 8)
        if (uint64_t v = wordAt(p + tail - 8); v != 0)
            return tail - size_t(std::countl_zero(v)) / 8;
    while (tail > first && p[tail - 1] == 0)
        tail--;
    return tail;
}

// The first q in [from, limit) where kMinZeroRun zero bytes begin inside
// bytes, else limit.  Eight bytes are looked at a time, each window
// overlapping the last so that no run is missed.
inline size_t firstZeroRun(const uint8_t *p, size_t from, size_t limit, size_t bytes)
{
    static_assert(kMinZeroRun == 4, "the word test looks for four zero bytes");
    size_t q = from;
    for (; kLittle && q < limit && q + 8 <= bytes; q += 5) {
        uint64_t z = zeroBytes(wordAt(p + q));
        if (uint64_t r = z & (z >> 8) & (z >> 16) & (z >> 24); r != 0) { // runs starting at byte 0 .. 4
            size_t at = q + size_t(std::countr_zero(r)) / 8;
            return at < limit ? at : limit;
        }
    }
    for (; q < limit && q + kMinZeroRun <= bytes; q++)
        if (p[q] == 0 && p[q + 1] == 0 && p[q + 2] == 0 && p[q + 3] == 0)
            return q;
    return limit;
}

// The bytes of an element after its header as zero runs, at w (room for
// 2 * bytes + 16); the end, or null when that would not be shorter than the
// bytes.  Bytes run up to the next kMinZeroRun zeros or the zeros that end
// the element; shorter zeros stay inside them.  This runs per tag.
uint8_t *putZeroRuns(uint8_t *w, const uint8_t *p, size_t bytes)
{
    uint8_t *const start = w;
    const size_t tail = zeroTail(p, sizeof(Elm_hdr), bytes);
    size_t i = sizeof(Elm_hdr);
    while (i < bytes) {
        size_t from = skipZeros(p, i, bytes);
        size_t end = from < bytes ? firstZeroRun(p, from, tail, bytes) : from;
        w = putVarint(w, int64_t(from - i));
        w = putVarint(w, int64_t(end - from));
        memcpy(w, p + from, end - from);
        w += end - from;
        i = end;
        if (size_t(w - start) >= bytes - sizeof(Elm_hdr))
            return nullptr;
    }
    return w;
}

// Bytes of output a node of that many bytes may take before it is known
// (no more than the largest element: a damaged size is refused later).
size_t nodeRoom(size_t bytes, bool tryRuns)
{
    bytes = std::min<size_t>(bytes, MAX_ELEMENT_SIZE);
    return 4 + (tryRuns ? 2 * bytes + 16 : bytes + 8);
}

bool mayTryRuns(const MSElement &el, bool compactTags)
{
    return compactTags && elementType(&el) == ATTRIBUTE_ELM;
}

// Tags keep their zero runs; every other element is packed where allowed.
inline bool mayPack(const MSElement &el, bool packed) { return packed && elementType(&el) != ATTRIBUTE_ELM; }

// Room for a packed element of that many bytes: its words may take 70 bytes
// for 56, its slots a mark byte per 32, vertices no more than they are.
size_t packedRoom(size_t bytes)
{
    bytes = std::min<size_t>(bytes, MAX_ELEMENT_SIZE);
    return 4 + bytes + bytes / 4 + 96;
}

// What word i of the first 14 usually holds (the attribute offset: the size,
// no linkages), so that it is stored as a zero.
inline uint32_t usualWord(size_t i, uint32_t size)
{
    switch (i) {
    case 2:
        return size;
    case 7:
        return ELM_PROP_3D;
    case 8:
        return COLOR_BYLEVEL;
    case 9:
        return WEIGHT_BYLEVEL;
    case 10:
        return uint32_t(STYLE_BYLEVEL);
    default:
        return 0;
    }
}

// The whole numbers a packed linear element's vertices count from: its
// range's low corner, whatever bytes stand there (the reader has them by
// then).
void vertexBase(const uint8_t *el, int64_t base[3])
{
    for (int k = 0; k < 3; k++) {
        double v;
        memcpy(&v, el + kRangeAt + 8 * k, sizeof v);
        base[k] = std::fabs(v) < kMaxWhole ? int64_t(v + std::copysign(0.5, v)) : 0;
    }
}

// c as a whole number counted from last and, when not exactly it, the
// distance of c's bits; false (nothing written) when c is not near one.  At
// most 8 bytes (the bounds of nearWhole).
inline bool putNear(uint8_t *&w, double c, int64_t &last)
{
    int64_t whole = 0, d = 0;
    if (!nearWhole(c, last, whole, d))
        return false;
    const int64_t step = int64_t(uint64_t(whole) - uint64_t(last));
    const uint64_t z = (uint64_t(step) << 1) ^ uint64_t(step >> 63);
    w = putUVarint(w, z << 1 | (d != 0 ? 1 : 0));
    if (d != 0)
        w = putVarint(w, d);
    last = whole;
    return true;
}

// A vertex coordinate: as putNear, or a distance of 0 (never written by
// putNear) and the coordinate's bytes as they are.
void putVertex(uint8_t *&w, double c, int64_t &last)
{
    if (putNear(w, c, last))
        return;
    *w++ = 1;
    *w++ = 0;
    memcpy(w, &c, sizeof c);
    w += sizeof c;
}

bool getNear(const uint8_t *&v, const uint8_t *end, int64_t &last, uint64_t &bits, bool vertex = false)
{
    uint64_t z = 0;
    if (!getUVarint(v, end, z))
        return false;
    const uint64_t s = z >> 1;
    const int64_t step = int64_t(s >> 1) ^ -int64_t(s & 1);
    // Wrapping: a damaged step gives a wrong number, not undefined behaviour.
    last = int64_t(uint64_t(last) + uint64_t(step));
    bits = bitsOf(double(last));
    if (z & 1) {
        int64_t d = 0;
        if (!getVarint(v, end, d))
            return false;
        if (d == 0) {
            if (!vertex || size_t(end - v) < sizeof bits)
                return false;
            memcpy(&bits, v, sizeof bits);
            v += sizeof bits;
        }
        bits += uint64_t(d);
    }
    return true;
}

// The last zero or near-whole slot of each of three lanes (x, y, z of the
// range and of the points that follow it).
struct Lanes {
    int64_t whole[3] = {0, 0, 0};
    uint64_t bits[3] = {0, 0, 0};
};

inline int laneOf(size_t at) { return int((at - kRangeAt) / 8 % 3); }

// Bytes [from, to) of the element at p as slots, the bytes short of a slot
// as they are.
uint8_t *putSlots(uint8_t *w, const uint8_t *p, size_t from, size_t to, Lanes &lanes)
{
    uint8_t *marks = nullptr;
    size_t n = 0;
    for (size_t at = from; at + 8 <= to; at += 8, n++) {
        if (n % kSlotMarks == 0) {
            marks = w++;
            *marks = 0;
        }
        const int lane = laneOf(at);
        const uint64_t bits = wordAt(p + at);
        uint8_t mark = kSlotRaw;
        if (bits == 0) {
            mark = kSlotZero;
            lanes.whole[lane] = 0;
            lanes.bits[lane] = 0;
        } else if (bits == lanes.bits[lane]) {
            mark = kSlotSame;
        } else {
            double c;
            memcpy(&c, &bits, sizeof c);
            int64_t last = lanes.whole[lane];
            uint8_t *back = w;
            if (putNear(w, c, last) && w - back < 8) {
                mark = kSlotNear;
                lanes.whole[lane] = last;
                lanes.bits[lane] = bits;
            } else {
                w = back;
                memcpy(w, &bits, sizeof bits);
                w += sizeof bits;
            }
        }
        *marks = uint8_t(*marks | mark << (2 * (n % kSlotMarks)));
    }
    const size_t rest = (to - from) % 8;
    memcpy(w, p + to - rest, rest);
    return w + rest;
}

bool getSlots(const uint8_t *&v, const uint8_t *end, uint8_t *dst, size_t from, size_t to, Lanes &lanes)
{
    uint8_t marks = 0;
    size_t n = 0;
    for (size_t at = from; at + 8 <= to; at += 8, n++) {
        if (n % kSlotMarks == 0) {
            if (v == end)
                return false;
            marks = *v++;
        }
        const int lane = laneOf(at);
        uint64_t bits = 0;
        switch ((marks >> (2 * (n % kSlotMarks))) & 3) {
        case kSlotZero:
            lanes.whole[lane] = 0;
            lanes.bits[lane] = 0;
            break;
        case kSlotSame:
            bits = lanes.bits[lane];
            break;
        case kSlotNear:
            if (!getNear(v, end, lanes.whole[lane], bits))
                return false;
            lanes.bits[lane] = bits;
            break;
        default:
            if (size_t(end - v) < sizeof bits)
                return false;
            memcpy(&bits, v, sizeof bits);
            v += sizeof bits;
            break;
        }
        memcpy(dst + at, &bits, sizeof bits);
    }
    const size_t rest = (to - from) % 8;
    if (size_t(end - v) < rest)
        return false;
    memcpy(dst + to - rest, v, rest);
    v += rest;
    return true;
}

// How a packed element keeps its vertices: near whole numbers counting from
// the range's low corner when no more than a quarter of the coordinates are
// not near one (a curve's outer control points), else as slots.  This gives
// the shape the near way would take (flat, one z or all three); putPacked
// counts the coordinates not near a whole number as it writes them and
// falls back to slots past the quarter.
uint8_t vertexShape(const MSElement &el)
{
    const size_t head = offsetof(Linear_elm, vertice);
    const size_t bytes = elementBytes(&el);
    const Linear_elm &l = el.linear;
    if (!isLinear(elementType(&el)) || bytes < head || l.numVerts > MAX_VERTICES ||
        head + size_t(l.numVerts) * sizeof(DPoint3d) > bytes)
        return kSlotVertices;
    if (l.numVerts == 0)
        return kNearVertsXY;
    const uint64_t z0 = bitsOf(l.vertice[0].z);
    for (uint32_t i = 1; i < l.numVerts; i++)
        if (bitsOf(l.vertice[i].z) != z0)
            return kNearVertsXYZ;
    return z0 == 0 ? kNearVertsXY : kNearVertsOneZ;
}

// The vertices of a linear element near whole numbers (mode: one of the
// near ways) at w; nullptr when more than a quarter of the coordinates,
// counting the z of each vertex however it is kept, are not near one.
uint8_t *putNearVertices(uint8_t *w, const Linear_elm &l, const uint8_t *p, uint8_t mode)
{
    const uint32_t n = l.numVerts;
    int64_t last[3];
    vertexBase(p, last);
    size_t far = 0;
    // One z for all: near for each vertex when near for the first, as the
    // count from the same whole number gives the same answer every time.
    if (mode != kNearVertsXYZ && n > 0) {
        int64_t whole, d;
        if (!nearWhole(l.vertice[0].z, last[2], whole, d))
            far = n;
    }
    const size_t most = 3 * size_t(n); // far may reach a quarter of 3n coordinates
    if (4 * far > most)
        return nullptr;
    if (mode == kNearVertsOneZ && n > 0)
        putVertex(w, l.vertice[0].z, last[2]);
    // One coordinate as putVertex; false past the quarter.
    auto put = [&](double c, int64_t &from) {
        if (putNear(w, c, from))
            return true;
        if (4 * ++far > most)
            return false;
        *w++ = 1;
        *w++ = 0;
        memcpy(w, &c, sizeof c);
        w += sizeof c;
        return true;
    };
    int64_t x = last[0], y = last[1], z = last[2];
    if (mode == kNearVertsXYZ) {
        for (uint32_t i = 0; i < n; i++)
            if (!put(l.vertice[i].x, x) || !put(l.vertice[i].y, y) || !put(l.vertice[i].z, z))
                return nullptr;
    } else {
        for (uint32_t i = 0; i < n; i++)
            if (!put(l.vertice[i].x, x) || !put(l.vertice[i].y, y))
                return nullptr;
    }
    return w;
}

// The element at p of that many bytes packed at w (room: packedRoom).
uint8_t *putPacked(uint8_t *w, const MSElement &el, size_t bytes)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&el);
    const uint8_t shape = bytes >= kRangeAt ? vertexShape(el) : kSlotVertices;
    uint8_t *const start = w;
    for (uint8_t mode = shape;; mode = kSlotVertices) {
        w = start;
        *w++ = mode;
        const size_t words = std::min(bytes, kRangeAt) / 4;
        for (size_t i = 0; i < words; i++) {
            uint32_t v;
            memcpy(&v, p + 4 * i, sizeof v);
            w = putVarint(w, int32_t(v ^ usualWord(i, el.ehdr.elementSize)));
        }
        if (bytes < kRangeAt) {
            memcpy(w, p + 4 * words, bytes - 4 * words);
            return w + (bytes - 4 * words);
        }
        Lanes lanes;
        if (mode == kSlotVertices)
            return putSlots(w, p, kRangeAt, bytes, lanes);
        const size_t count = offsetof(Linear_elm, numVerts), head = offsetof(Linear_elm, vertice);
        w = putSlots(w, p, kRangeAt, count, lanes);
        const Linear_elm &l = el.linear;
        w = putUVarint(w, l.numVerts);
        w = putUVarint(w, l.reserved);
        w = putNearVertices(w, l, p, mode);
        if (w != nullptr)
            return putSlots(w, p, head + l.numVerts * sizeof(DPoint3d), bytes, lanes);
    }
}

// A packed element from v into dst; false when the bytes do not hold
// together.  Nothing is written past the size its words give.
bool getPacked(const uint8_t *&v, const uint8_t *end, uint8_t *dst)
{
    if (v == end)
        return false;
    const uint8_t mode = *v++;
    if (mode > kNearVertsOneZ)
        return false;
    uint32_t words[kPackedWords] = {};
    size_t count = kPackedWords, bytes = 0;
    for (size_t i = 0; i < count; i++) {
        int64_t x = 0;
        if (!getVarint(v, end, x) || x < INT32_MIN || x > INT32_MAX)
            return false;
        words[i] = uint32_t(int32_t(x)) ^ usualWord(i, words[1]);
        if (i == 1) {
            if (words[1] > MAX_ELEMENT_WORDS || 2u * size_t(words[1]) < sizeof(Elm_hdr))
                return false;
            bytes = 2u * size_t(words[1]);
            count = std::min(bytes, kRangeAt) / 4;
        }
    }
    memcpy(dst, words, 4 * count);
    if (bytes < kRangeAt) {
        const size_t rest = bytes - 4 * count;
        if (mode != kSlotVertices || size_t(end - v) < rest)
            return false;
        memcpy(dst + 4 * count, v, rest);
        v += rest;
        return true;
    }
    Lanes lanes;
    if (mode == kSlotVertices)
        return getSlots(v, end, dst, kRangeAt, bytes, lanes);
    const size_t countAt = offsetof(Linear_elm, numVerts), head = offsetof(Linear_elm, vertice);
    if (!isLinear(int(words[0] & ELM_TYPE_MASK)) || bytes < head || !getSlots(v, end, dst, kRangeAt, countAt, lanes))
        return false;
    uint64_t n = 0, spare = 0;
    if (!getUVarint(v, end, n) || !getUVarint(v, end, spare) || n > MAX_VERTICES || spare > UINT32_MAX ||
        head + n * sizeof(DPoint3d) > bytes)
        return false;
    const uint32_t counts[2] = {uint32_t(n), uint32_t(spare)};
    memcpy(dst + countAt, counts, sizeof counts);
    int64_t last[3];
    vertexBase(dst, last);
    const int dims = mode == kNearVertsXYZ ? 3 : 2;
    uint64_t z = 0;
    if (mode == kNearVertsOneZ && n > 0 && !getNear(v, end, last[2], z, true))
        return false;
    for (size_t i = 0; i < n; i++) {
        uint64_t c[3] = {0, 0, z};
        for (int k = 0; k < dims; k++)
            if (!getNear(v, end, last[k], c[k], true))
                return false;
        memcpy(dst + head + i * sizeof(DPoint3d), c, sizeof c);
    }
    return getSlots(v, end, dst, head + n * sizeof(DPoint3d), bytes, lanes);
}

// Appends the element of that many bytes in encodings 0-6 with its word.
bool serializeOne(const MSElement &el, size_t bytes, uint32_t children, std::vector<uint8_t> &out, bool compactTags,
                  bool nearWholes)
{
    const size_t start = out.size();
    uint32_t encoding = encodingOf(el, nearWholes);
    // Room for the element as it is: a difference below 2^54 takes at most
    // 8 bytes, so no vertex grows.  Zero runs may take up to twice the bytes
    // before they are found longer and dropped.
    const bool tryRuns = compactTags && encoding == kRaw && elementType(&el) == ATTRIBUTE_ELM;
    out.resize(start + nodeRoom(bytes, tryRuns));
    uint8_t *w = out.data() + start;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&el);
    uint8_t *runsEnd = nullptr;
    if (tryRuns) {
        memcpy(w + 4, p, sizeof(Elm_hdr));
        if ((runsEnd = putZeroRuns(w + 4 + sizeof(Elm_hdr), p, bytes)) != nullptr)
            encoding = kZeroRuns;
    }
    uint32_t word = uint32_t(children) << 8 | encoding;
    memcpy(w, &word, 4);
    w += 4;
    if (encoding == kZeroRuns) {
        w = runsEnd;
    } else if (encoding == kRaw) {
        memcpy(w, p, bytes);
        w += bytes;
    } else {
        const size_t head = offsetof(Linear_elm, vertice);
        const Linear_elm &l = el.linear;
        memcpy(w, p, head);
        w += head;
        int64_t last[3] = {0, 0, 0};
        const int dims = encoding == kWholeXYZ || encoding == kNearXYZ ? 3 : 2;
        for (uint32_t i = 0; i < l.numVerts; i++) {
            const DPoint3d &v = l.vertice[i];
            if (encoding == kLinearXY) {
                memcpy(w, &v, 2 * sizeof(double));
                w += 2 * sizeof(double);
                continue;
            }
            const double c[3] = {v.x, v.y, v.z};
            if (encoding == kNearXY || encoding == kNearXYZ) {
                for (int k = 0; k < dims; k++) {
                    int64_t whole = 0, d = 0;
                    nearWhole(c[k], last[k], whole, d);
                    w = putVarint(w, int64_t(uint64_t(whole) - uint64_t(last[k])));
                    w = putVarint(w, d);
                    last[k] = whole;
                }
                continue;
            }
            for (int k = 0; k < dims; k++) {
                int64_t whole = int64_t(c[k]);
                w = putVarint(w, whole - last[k]);
                last[k] = whole;
            }
        }
        const size_t tail = head + l.numVerts * sizeof(DPoint3d);
        memcpy(w, p + tail, bytes - tail);
        w += bytes - tail;
    }
    out.resize(size_t(w - out.data()));
    return true;
}

bool serializeNode(const MSElementDescr *d, std::vector<uint8_t> &out, int depth, bool compactTags, bool nearWholes,
                   bool packed)
{
    if (depth > kMaxNesting)
        return false;
    size_t children = 0;
    for (const MSElementDescr *c = d->h.firstElem; c; c = c->h.next)
        children++;
    if (children > kMaxComponents)
        return false;
    const MSElement &el = d->el;
    const size_t bytes = elementBytes(&el);
    if (bytes < sizeof(Elm_hdr) || bytes > MAX_ELEMENT_SIZE)
        return false;
    if (mayPack(el, packed)) {
        // Packed in a buffer of the largest room, then copied: growing out
        // by the room would clear bytes only to overwrite most of them.
        static thread_local std::unique_ptr<uint8_t[]> room(new uint8_t[packedRoom(MAX_ELEMENT_SIZE)]);
        const uint32_t word = uint32_t(children) << 8 | kPacked;
        memcpy(room.get(), &word, 4);
        const uint8_t *end = putPacked(room.get() + 4, el, bytes);
        out.insert(out.end(), static_cast<const uint8_t *>(room.get()), end);
    } else if (!serializeOne(el, bytes, uint32_t(children), out, compactTags, nearWholes)) {
        return false;
    }
    for (const MSElementDescr *c = d->h.firstElem; c; c = c->h.next)
        if (!serializeNode(c, out, depth + 1, compactTags, nearWholes, packed))
            return false;
    return true;
}
} // namespace

// Frees node and its components (not its siblings).
void freeTree(MSElementDescr *node)
{
    if (node == nullptr)
        return;
    std::vector<MSElementDescr *> stack{node};
    while (!stack.empty()) {
        MSElementDescr *x = stack.back();
        stack.pop_back();
        for (MSElementDescr *y = x->h.firstElem; y; y = y->h.next)
            stack.push_back(y);
        freeDescrNode(x);
    }
}

namespace {

struct Reader {
    const uint8_t *p;
    size_t left;
};

// Decodes the next element of r into dst (MSElement size) and tells how many
// direct components follow it; false when the bytes do not hold together.
bool decodeOne(Reader &r, MSElement *out, uint32_t *children)
{
    if (r.left < 4)
        return false;
    uint32_t word;
    memcpy(&word, r.p, 4);
    uint32_t encoding = word & 0xFF;
    *children = word >> 8;
    if (encoding == kPacked) {
        const uint8_t *v = r.p + 4;
        if (!getPacked(v, r.p + r.left, reinterpret_cast<uint8_t *>(out)) || validateElement(out) != 0)
            return false;
        r.left -= size_t(v - r.p);
        r.p = v;
        return true;
    }
    if (r.left < 4 + sizeof(Elm_hdr))
        return false;
    Elm_hdr h;
    memcpy(&h, r.p + 4, sizeof h);
    if (h.elementSize > MAX_ELEMENT_WORDS || 2u * size_t(h.elementSize) < sizeof(Elm_hdr))
        return false;
    const uint8_t *src = r.p + 4;
    size_t left = r.left - 4;
    size_t bytes = 2u * size_t(h.elementSize);
    uint8_t *dst = reinterpret_cast<uint8_t *>(out);
    if (encoding == kRaw) {
        if (bytes > left)
            return false;
        memcpy(dst, src, bytes);
        src += bytes;
    } else if (encoding == kZeroRuns) {
        const uint8_t *v = src + sizeof(Elm_hdr), *end = src + left;
        memcpy(dst, src, sizeof(Elm_hdr));
        size_t at = sizeof(Elm_hdr);
        while (at < bytes) {
            int64_t zeros = 0, n = 0;
            if (!getVarint(v, end, zeros) || !getVarint(v, end, n) || zeros < 0 || n < 0 ||
                uint64_t(zeros) > bytes - at || uint64_t(n) > bytes - at - size_t(zeros) ||
                uint64_t(n) > size_t(end - v) || zeros + n == 0)
                return false;
            memset(dst + at, 0, size_t(zeros));
            at += size_t(zeros);
            memcpy(dst + at, v, size_t(n));
            at += size_t(n);
            v += n;
        }
        src = v;
    } else if (encoding == kLinearXY || encoding == kWholeXY || encoding == kWholeXYZ || encoding == kNearXY ||
               encoding == kNearXYZ) {
        const size_t head = offsetof(Linear_elm, vertice);
        if (!isLinear(elementType(h)) || head > bytes || head > left)
            return false;
        memcpy(dst, src, head);
        uint32_t n = out->linear.numVerts;
        if (n > MAX_VERTICES)
            return false;
        const size_t full = head + size_t(n) * sizeof(DPoint3d);
        if (full > bytes)
            return false;
        const uint8_t *v = src + head, *end = src + left;
        int64_t last[3] = {0, 0, 0};
        for (uint32_t i = 0; i < n; i++) {
            double c[3] = {0, 0, 0};
            if (encoding == kLinearXY) {
                if (size_t(end - v) < 2 * sizeof(double))
                    return false;
                memcpy(c, v, 2 * sizeof(double));
                v += 2 * sizeof(double);
            } else {
                const bool nearW = encoding == kNearXY || encoding == kNearXYZ;
                for (int k = 0; k < (encoding == kWholeXYZ || encoding == kNearXYZ ? 3 : 2); k++) {
                    int64_t d;
                    if (!getVarint(v, end, d))
                        return false;
                    // Wrapping arithmetic: a damaged difference gives a wrong
                    // number, never undefined behaviour.
                    last[k] = int64_t(uint64_t(last[k]) + uint64_t(d));
                    c[k] = double(last[k]);
                    if (nearW) {
                        int64_t off;
                        if (!getVarint(v, end, off))
                            return false;
                        uint64_t b = bitsOf(c[k]) + uint64_t(off);
                        memcpy(&c[k], &b, sizeof b);
                    }
                }
            }
            memcpy(dst + head + i * sizeof(DPoint3d), c, sizeof(DPoint3d));
        }
        if (size_t(end - v) < bytes - full)
            return false;
        memcpy(dst + full, v, bytes - full);
        src = v + (bytes - full);
    } else {
        return false;
    }
    if (validateElement(out) != 0)
        return false;
    r.left -= size_t(src - r.p);
    r.p = src;
    return true;
}

MSElementDescr *readNode(Reader &r, MSElementDescr *header, int depth)
{
    if (depth > kMaxNesting)
        return nullptr;
    MSElementDescr *node = allocDescrNode();
    if (node == nullptr)
        return nullptr;
    uint32_t children = 0;
    if (!decodeOne(r, &node->el, &children)) {
        freeDescrNode(node);
        return nullptr;
    }
    node->h.myHeader = header;
    node->h.isHeader = isHeaderType(elementType(&node->el)) || children > 0;
    MSElementDescr *last = nullptr;
    for (uint32_t i = 0; i < children; i++) {
        MSElementDescr *c = readNode(r, node, depth + 1);
        if (c == nullptr) {
            freeTree(node);
            return nullptr;
        }
        appendComponent(node, last, c);
    }
    return node;
}

} // namespace

namespace {

// Nodes given back are kept for the next ones: freed one by one, blocks of
// 128 KiB went back to the system and were taken again for the next
// element (a descriptor of tags per imported element), which cost more than
// the import itself.  The sanitizer build frees them at once, so that a use
// after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepNodes = false;
#else
constexpr bool kKeepNodes = true;
#endif
constexpr size_t kKeptNodes = 32;

thread_local bool keptNodesGone = false;
struct KeptNodes {
    MSElementDescr *nodes[kKeptNodes] = {};
    size_t count = 0;
    ~KeptNodes()
    {
        keptNodesGone = true; // nodes freed after this go to free()
        while (count > 0)
            free(nodes[--count]);
    }
};
thread_local KeptNodes keptNodes;

} // namespace

// A node holds a whole MSElement (128 KiB); only the links and the head of
// the element are cleared, since every writer of an element sets its size
// and the bytes it counts.  Clearing all of it cost more than the adds.
MSElementDescr *allocDescrNode()
{
    MSElementDescr *node = nullptr;
    if (kKeepNodes && !keptNodesGone && keptNodes.count > 0)
        node = keptNodes.nodes[--keptNodes.count];
    else
        node = static_cast<MSElementDescr *>(malloc(sizeof(MSElementDescr)));
    if (node == nullptr)
        return nullptr;
    memset(&node->h, 0, sizeof node->h);
    constexpr size_t kCleared = 4096;
    memset(&node->el, 0, sizeof node->el < kCleared ? sizeof node->el : kCleared);
    return node;
}

void freeDescrNode(MSElementDescr *node)
{
    if (node != nullptr && kKeepNodes && !keptNodesGone && keptNodes.count < kKeptNodes) {
        keptNodes.nodes[keptNodes.count++] = node;
        return;
    }
    free(node);
}

bool usesNearWholes(const MSElementDescr *dscr)
{
    if (dscr == nullptr)
        return false;
    const uint32_t e = encodingOf(dscr->el, true);
    if (e == kNearXY || e == kNearXYZ)
        return true;
    for (const MSElementDescr *c = dscr->h.firstElem; c; c = c->h.next)
        if (usesNearWholes(c))
            return true;
    return false;
}

bool usesPacking(const MSElementDescr *dscr)
{
    if (dscr == nullptr)
        return false;
    if (mayPack(dscr->el, true))
        return true;
    for (const MSElementDescr *c = dscr->h.firstElem; c; c = c->h.next)
        if (usesPacking(c))
            return true;
    return false;
}

std::vector<uint8_t> serializeDescr(const MSElementDescr *dscr, bool compactTags, bool nearWholes, bool packed)
{
    std::vector<uint8_t> out;
    // Room for the node and its components at their largest, so that a
    // tag group is not moved once per tag; deeper nodes grow it as needed.
    auto room = [&](const MSElement &el) {
        const size_t bytes = elementBytes(&el);
        return mayPack(el, packed) ? packedRoom(bytes) : nodeRoom(bytes, mayTryRuns(el, compactTags));
    };
    if (dscr != nullptr) {
        size_t total = room(dscr->el);
        int n = 0;
        for (const MSElementDescr *c = dscr->h.firstElem; c != nullptr && n < 64; c = c->h.next, ++n)
            total += room(c->el);
        out.reserve(total);
    }
    if (dscr == nullptr || !serializeNode(dscr, out, 0, compactTags, nearWholes, packed))
        out.clear();
    return out;
}

int decodeTopElement(const uint8_t *data, size_t size, MSElement *out, uint32_t *components)
{
    if (data == nullptr || out == nullptr)
        return DGNERR_BADELEMENT;
    Reader r{data, size};
    uint32_t children = 0;
    if (!decodeOne(r, out, &children))
        return DGNERR_BADELEMENT;
    if (components)
        *components = children;
    return 0;
}

MSElementDescr *deserializeDescr(const uint8_t *data, size_t size)
{
    if (data == nullptr)
        return nullptr;
    Reader r{data, size};
    MSElementDescr *d = readNode(r, nullptr, 0);
    if (d != nullptr && r.left != 0) {
        freeTree(d);
        return nullptr;
    }
    return d;
}

// --- scan -------------------------------------------------------------------------

int storeScan(DgnModelRefP model, const ScanFilter &filter, const std::function<int(uint32_t pos)> &fn)
{
    Model *m = needModel(model);
    if (m == nullptr || m->deleted)
        return mdlErrno = DGNERR_NOMODEL;
    std::shared_ptr<DgnFile> file = m->file; // fn may close the model's handle
    const int64_t modelId = m->id;
    bool anyType = std::all_of(std::begin(filter.typeMask), std::end(filter.typeMask), [](uint32_t w) { return w == 0; });
    constexpr int kBatch = 512;
    std::vector<uint32_t> batch;
    batch.reserve(kBatch);
    int64_t from = std::max<uint32_t>(filter.fromPos, 1);
    // In a file of one model the rows are walked in position order; the
    // model's index, which files of earlier builds have, would add a seek into
    // the table per row.
    bool oneModel = false;
    if (sqlite3_stmt *c = fileStatement(*file, "SELECT count(*) FROM dgn_models")) {
        oneModel = sqlite3_step(c) == SQLITE_ROW && sqlite3_column_int64(c, 0) <= 1;
        sqlite3_reset(c);
    }
    for (;;) {
        if (file->db == nullptr)
            return 0;
        sqlite3_stmt *s =
            fileStatement(*file, oneModel ? "SELECT pos, type, level, ggroup, xlow, ylow, xhigh, yhigh FROM dgn_elements "
                                            "WHERE +model = ?1 AND pos >= ?2 AND deleted = 0 ORDER BY pos LIMIT ?3"
                                          : "SELECT pos, type, level, ggroup, xlow, ylow, xhigh, yhigh FROM dgn_elements "
                                            "WHERE model = ?1 AND pos >= ?2 AND deleted = 0 ORDER BY pos LIMIT ?3");
        if (s == nullptr)
            return mdlErrno;
        sqlite3_bind_int64(s, 1, modelId);
        sqlite3_bind_int64(s, 2, from);
        sqlite3_bind_int(s, 3, kBatch);
        batch.clear();
        int rows = 0, rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            rows++;
            int64_t pos = sqlite3_column_int64(s, 0);
            from = pos + 1;
            int type = sqlite3_column_int(s, 1) & 0xFF;
            if (!anyType && !(filter.typeMask[type >> 5] & (1u << (type & 31))))
                continue;
            if (!filter.levels.empty() &&
                std::find(filter.levels.begin(), filter.levels.end(), uint32_t(sqlite3_column_int64(s, 2))) ==
                    filter.levels.end())
                continue;
            if (filter.useGraphicGroup && uint32_t(sqlite3_column_int64(s, 3)) != filter.graphicGroup)
                continue;
            if (filter.anyGraphicGroup && sqlite3_column_int64(s, 3) == 0)
                continue;
            if (filter.useRange) {
                if (sqlite3_column_type(s, 4) == SQLITE_NULL)
                    continue;
                double xl = sqlite3_column_double(s, 4), yl = sqlite3_column_double(s, 5);
                double xh = sqlite3_column_double(s, 6), yh = sqlite3_column_double(s, 7);
                if (xh < filter.range.low.x || xl > filter.range.high.x || yh < filter.range.low.y ||
                    yl > filter.range.high.y)
                    continue;
            }
            batch.push_back(uint32_t(pos));
        }
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            return storeError(rc);
        uint64_t serial = file->changeSerial;
        for (uint32_t pos : batch) {
            if (file->db == nullptr)
                return 0;
            if (file->changeSerial != serial) {
                // Something was deleted or moved since the batch was read.
                sqlite3_stmt *c = fileStatement(*file, "SELECT 1 FROM dgn_elements WHERE pos = ?1 AND model = ?2 "
                                                       "AND deleted = 0");
                if (c == nullptr)
                    return mdlErrno;
                sqlite3_bind_int64(c, 1, pos);
                sqlite3_bind_int64(c, 2, modelId);
                bool alive = sqlite3_step(c) == SQLITE_ROW;
                sqlite3_reset(c);
                if (!alive)
                    continue;
            }
            if (int stop = fn(pos))
                return stop;
        }
        if (rows < kBatch)
            return 0;
    }
}

} // namespace mdlhost::dgn
