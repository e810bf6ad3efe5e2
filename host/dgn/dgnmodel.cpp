// Models: handles, the active design file, models of a file, units and the
// design range.
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "base/mdlbase.h"
#include "base/text_host.h"
#include "dgnstore_int.h"
#include "sys/mdlsys.h"
#include "sys/sys_host.h"

namespace mdlhost::dgn {

void releaseFile(const std::shared_ptr<DgnFile> &file);
void forgetStatements(DgnFile &file, const std::string &table);
int createModelRows(sqlite3 *db, int64_t *id, const std::string &name, const std::string &description, bool is3d,
                    double uorPerMaster, const std::string &unit, const DPoint3d &origin, int32_t srsId,
                    bool oneRow);

namespace {

// Owns every Model, keyed by the handle the caller holds. Handles are given out from 1 upward by
// nextHandle and are not reused while the counter runs.
std::map<DgnModelRefP, std::unique_ptr<Model>> handles;
DgnModelRefP nextHandle = 1;
// MDLHOST_NO_MODEL passed as a handle stands for this active model in findModel.
DgnModelRefP activeHandle = MDLHOST_NO_MODEL;
// The work file of a design made whole (mdlhost_newDesignFileWhole) while
// it is the active design, and the file it is to replace.
std::string workFile, workTarget;

// Once the work file's design is closed: renamed over its target when kept,
// else removed.  False when a kept file did not land.
bool endWorkFile(bool keep)
{
    // No work file means nothing to commit, which counts as success.
    if (workFile.empty())
        return true;
    // The names are taken and cleared before the commit, so later calls see no work file even if
    // the commit fails. When keep is false the result is always true.
    std::string work = std::move(workFile), target = std::move(workTarget);
    workFile.clear();
    workTarget.clear();
    return mdlhost::commitReplacement(work, target, keep) || !keep;
}

// Returns the first column of the first row, or 0 when there is no row or the statement can't be
// prepared. Callers treat 0 as "none": for example, min(id) over an empty table is NULL and reads
// as 0.
int64_t firstId(DgnFile &file, const char *sql, const std::function<void(sqlite3_stmt *)> &bind)
{
    sqlite3_stmt *s = fileStatement(file, sql);
    if (s == nullptr)
        return 0;
    bind(s);
    int64_t id = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    return id;
}

// A model handle the caller gets: a new handle of model id of m's file.
int giveHandle(Model *m, int64_t id, DgnModelRefP *model)
{
    // An id of 0 means the lookup that produced it found no model.
    if (id == 0)
        return mdlErrno = DGNERR_NOMODEL;
    // The new handle shares m's file and carries over m's writable and reference flags.
    DgnModelRefP h = newHandle(m->file, id, m->writable, m->reference);
    if (h == MDLHOST_NO_MODEL)
        return mdlErrno;
    *model = h;
    return mdlErrno = 0;
}

bool validName(const char16_t *name)
{
    // The name must be non-empty and at most MDLHOST_MAX_MODELNAME characters, using the same
    // one-extra-character read.
    return name != nullptr && name[0] != 0 && wideString(name, MDLHOST_MAX_MODELNAME + 1).size() <= MDLHOST_MAX_MODELNAME;
}

} // namespace

Model *findModel(DgnModelRefP handle)
{
    // Passing no handle means the active model. If nothing is active, the find fails.
    if (handle == MDLHOST_NO_MODEL)
        handle = activeHandle;
    auto it = handles.find(handle);
    return it == handles.end() ? nullptr : it->second.get();
}

Model *needModel(DgnModelRefP handle)
{
    Model *m = findModel(handle);
    // Deleted models keep their handles in the map, so findModel still sees them, but needModel
    // refuses them.
    if (m == nullptr || m->deleted) {
        mdlErrno = DGNERR_NOMODEL;
        return nullptr;
    }
    return m;
}

int64_t defaultModelId(DgnFile &file)
{
    // The lowest model id is the file's default model; the result is 0 when the file has no
    // models.
    return firstId(file, "SELECT min(id) FROM dgn_models", [](sqlite3_stmt *) {});
}

DgnModelRefP newHandle(const std::shared_ptr<DgnFile> &file, int64_t id, bool writable, bool reference)
{
    // The model's row is read once here: units and origin are cached in the Model, so later
    // changes to the row are not seen through this handle.
    sqlite3_stmt *s =
        fileStatement(*file, "SELECT is3d, uor_per_master, master_unit, origin_x, origin_y, origin_z FROM dgn_models "
                             "WHERE id = ?1");
    if (s == nullptr)
        return MDLHOST_NO_MODEL;
    sqlite3_bind_int64(s, 1, id);
    if (sqlite3_step(s) != SQLITE_ROW) {
        sqlite3_reset(s);
        mdlErrno = DGNERR_NOMODEL;
        return MDLHOST_NO_MODEL;
    }
    auto m = std::make_unique<Model>();
    m->file = file;
    m->id = id;
    m->is3d = sqlite3_column_int(s, 0) != 0;
    m->uorPerMaster = sqlite3_column_double(s, 1);
    const unsigned char *unit = sqlite3_column_text(s, 2);
    m->unitName = unit ? reinterpret_cast<const char *>(unit) : "";
    m->origin = {sqlite3_column_double(s, 3), sqlite3_column_double(s, 4), sqlite3_column_double(s, 5)};
    sqlite3_reset(s);
    // A handle is writable only when asked for and the file is not read-only.
    m->writable = writable && !file->readOnly;
    m->reference = reference;
    m->handle = nextHandle++;
    // Counts the file's open handles. A file with no handle yet has a count of 0, which the open
    // paths below test.
    file->handles++;
    DgnModelRefP h = m->handle;
    handles[h] = std::move(m);
    return h;
}

void closeHandle(DgnModelRefP handle)
{
    auto it = handles.find(handle);
    if (it == handles.end())
        return;
    // The local shared_ptr keeps the file alive while its Model is erased, until releaseFile is
    // given it.
    std::shared_ptr<DgnFile> file = it->second->file;
    handles.erase(it);
    forgetSelectionOf(handle);
    releaseFile(file);
}

} // namespace mdlhost::dgn

using namespace mdlhost::dgn;

// --- the active design file ----------------------------------------------------------

int mdlSystem_newDesignFile(const char *path)
{
    if (path == nullptr || path[0] == '\0')
        return mdlErrno = DGNERR_BADARG;
    std::shared_ptr<DgnFile> file = openFile(path, path);
    if (file == nullptr)
        return mdlErrno;
    DgnModelRefP h = newHandle(file, defaultModelId(*file), true, false);
    if (h == MDLHOST_NO_MODEL) {
        // When no handle could be made on a file nothing else uses, the count is raised to 1
        // first, so releaseFile sees the same state a closed handle leaves.
        if (file->handles == 0) {
            file->handles = 1;
            releaseFile(file);
        }
        return mdlErrno = DGNERR_BADFILE;
    }
    // The new handle becomes active before the old one is closed. If both are on the same file,
    // the file keeps a counted handle throughout.
    DgnModelRefP old = activeHandle;
    activeHandle = h;
    if (old != MDLHOST_NO_MODEL)
        closeHandle(old);
    // A work file left from an earlier whole-design open is discarded, not committed.
    endWorkFile(false);
    // The applications' hooks see the new file once it is active.
    mdlhost_newDesignFile(path);
    return mdlErrno = 0;
}

int mdlhost_newDesignFileWhole(const char *path, const char *seedFile)
{
    char mapped[MDLHOST_MAXLOCALPATH];
    if (path == nullptr || path[0] == '\0' || seedFile == nullptr ||
        mdlhost_mapPath(mapped, sizeof mapped, path)[0] == '\0')
        return mdlErrno = DGNERR_BADARG;
    // A seed that is no design file is refused before anything is copied:
    // a device such as /dev/zero would never end.
    char seed[MDLHOST_MAXLOCALPATH];
    if (mdlhost_mapPath(seed, sizeof seed, seedFile)[0] == '\0')
        return mdlErrno = DGNERR_IO;
    bool regular = false;
    // A refused seed gives DGNERR_BADFILE when it is a regular file and DGNERR_IO otherwise.
    if (const char *why = seedProblem(seed, &regular)) {
        toolSubsystem_printf("Seed file %s cannot be used: %s\n", seedFile, why);
        return mdlErrno = regular ? DGNERR_BADFILE : DGNERR_IO;
    }
    mdlhost::removeStaleTemporaries(mapped);
    std::string work = mdlhost::temporaryBeside(mapped);
    // The seed is copied to a temporary file next to the mapped target, and the design is opened
    // from that copy. Every failure from here removes the copy again.
    if (mdlFile_copy(work.c_str(), seedFile) != 0) {
        unlink(work.c_str());
        return mdlErrno = DGNERR_IO;
    }
    std::shared_ptr<DgnFile> file = openFile(work, path);
    DgnModelRefP h = file == nullptr ? MDLHOST_NO_MODEL : newHandle(file, defaultModelId(*file), true, false);
    if (h == MDLHOST_NO_MODEL) {
        int e = file == nullptr ? mdlErrno : DGNERR_BADFILE;
        if (file != nullptr && file->handles == 0) {
            file->handles = 1;
            releaseFile(file);
        }
        unlink(work.c_str());
        return mdlErrno = e;
    }
    DgnModelRefP old = activeHandle;
    activeHandle = h;
    if (old != MDLHOST_NO_MODEL)
        closeHandle(old);
    // Any earlier work file is discarded before the new pair is recorded. The target is replaced
    // only when mdlhost_closeDesignFileKeeping is called with a nonzero keep.
    endWorkFile(false);
    workFile = work;
    workTarget = mapped;
    mdlhost_newDesignFile(path);
    return mdlErrno = 0;
}

void mdlhost_closeDesignFile(void) { mdlhost_closeDesignFileKeeping(0); }

int mdlhost_closeDesignFileKeeping(int keep)
{
    // With nothing open this does nothing and returns 0.
    if (activeHandle == MDLHOST_NO_MODEL)
        return 0;
    // Order: the applications' hooks, then the references, then the handle. The active handle is
    // cleared before the handle is closed.
    mdlhost_closeDesignFileHooks();
    // Its references go with it: nothing else would close them.
    closeReferences();
    DgnModelRefP old = activeHandle;
    activeHandle = MDLHOST_NO_MODEL;
    closeHandle(old);
    // Returns DGNERR_IO only when a kept work file could not be committed.
    return endWorkFile(keep != 0) ? 0 : (mdlErrno = DGNERR_IO);
}

// --- models -------------------------------------------------------------------------

DgnModelRefP mdlModelRef_getActive(void) { return activeHandle; }

int mdlModelRef_areSame(DgnModelRefP a, DgnModelRefP b)
{
    Model *ma = findModel(a), *mb = findModel(b);
    if (ma == nullptr || mb == nullptr)
        return ma == mb && a == b;
    return ma->file == mb->file && ma->id == mb->id;
}

int mdlModelRef_isActiveModel(DgnModelRefP model)
{
    return activeHandle != MDLHOST_NO_MODEL && findModel(model) != nullptr && mdlModelRef_areSame(model, activeHandle);
}

int mdlModelRef_isReference(DgnModelRefP model)
{
    Model *m = findModel(model);
    return m && m->reference;
}

int mdlModelRef_isReadOnly(DgnModelRefP model)
{
    Model *m = findModel(model);
    // An unknown handle reads as read-only.
    return m == nullptr || !m->writable || m->file->readOnly;
}

int mdlModelRef_is3D(DgnModelRefP model)
{
    Model *m = findModel(model);
    return m && m->is3d;
}

double mdlModelRef_getUorPerMaster(DgnModelRefP model)
{
    Model *m = needModel(model);
    return m ? m->uorPerMaster : 0.0;
}

int mdlModelRef_getGlobalOrigin(DgnModelRefP model, DPoint3d *origin)
{
    Model *m = needModel(model);
    if (m == nullptr)
        return mdlErrno;
    if (origin)
        *origin = m->origin;
    return mdlErrno = 0;
}

int mdlModelRef_getMasterUnitName(DgnModelRefP model, char *name, int size)
{
    Model *m = needModel(model);
    if (m == nullptr)
        return mdlErrno;
    // The name must fit with its terminator. For example, "m" needs a size of at least 2, and a
    // size equal to the name's length is refused.
    if (name == nullptr || size <= 0 || m->unitName.size() >= size_t(size))
        return mdlErrno = DGNERR_BADARG;
    mdlhost::copyText(name, size_t(size), m->unitName.c_str());
    return mdlErrno = 0;
}

uint32_t mdlModelRef_getEof(DgnModelRefP model)
{
    Model *m = needModel(model);
    return m ? m->file->nextPos : 0;
}

int mdlModelRef_getFileName(DgnModelRefP model, char *name, int size)
{
    Model *m = needModel(model);
    if (m == nullptr)
        return mdlErrno;
    if (name == nullptr || size <= 0 || m->file->path.size() >= size_t(size))
        return mdlErrno = DGNERR_BADARG;
    mdlhost::copyText(name, size_t(size), m->file->path.c_str());
    return mdlErrno = 0;
}

int mdlhost_dgnOpenModel(DgnModelRefP *model, const char *path, int mode)
{
    if (model == nullptr || path == nullptr || path[0] == '\0')
        return mdlErrno = DGNERR_BADARG;
    *model = MDLHOST_NO_MODEL;
    std::shared_ptr<DgnFile> file = openFile(path, path);
    if (file == nullptr)
        return mdlErrno;
    bool write = (mode & DGN_OPEN_WRITE) != 0;
    // Read before any handle is made: a file just opened by this call has no handles yet, and only
    // then is it released on failure.
    bool unused = file->handles == 0;
    if (write && file->readOnly) {
        if (unused) {
            file->handles = 1;
            releaseFile(file);
        }
        return mdlErrno = DGNERR_READONLY;
    }
    DgnModelRefP h = newHandle(file, defaultModelId(*file), write, (mode & DGN_OPEN_REFERENCE) != 0);
    if (h == MDLHOST_NO_MODEL) {
        if (unused) {
            file->handles = 1;
            releaseFile(file);
        }
        return mdlErrno = DGNERR_BADFILE;
    }
    *model = h;
    return mdlErrno = 0;
}

// The active design file is closed by mdlhost_closeDesignFile only.
void mdlhost_dgnCloseModel(DgnModelRefP model)
{
    if (model != MDLHOST_NO_MODEL && model != activeHandle)
        closeHandle(model);
}

// --- models of a file ---------------------------------------------------------------

int mdlhost_dgnCreateModel(DgnModelRefP fileModel, const char16_t *name, const char16_t *description,
                           DgnModelRefP *model)
{
    if (model == nullptr || !validName(name) ||
        (description && wideString(description, MDLHOST_MAX_MODELNAME + 1).size() > MDLHOST_MAX_MODELNAME))
        return mdlErrno = DGNERR_BADARG;
    *model = MDLHOST_NO_MODEL;
    Model *m = needModel(fileModel);
    if (m == nullptr)
        return mdlErrno;
    // Both texts were already checked against the limit, so this cut changes nothing.
    std::string name8 = mdlhost::utf16ToUtf8(wideString(name, MDLHOST_MAX_MODELNAME));
    std::string descr8 = mdlhost::utf16ToUtf8(wideString(description, MDLHOST_MAX_MODELNAME));
    // The name is checked against existing models before the write starts; a match gives
    // DGNERR_EXISTS.
    if (firstId(*m->file, "SELECT id FROM dgn_models WHERE name = ?1", [&](sqlite3_stmt *s) {
            sqlite3_bind_text(s, 1, name8.c_str(), -1, SQLITE_TRANSIENT);
        }) != 0)
        return mdlErrno = DGNERR_EXISTS;
    StoreWrite w(fileModel);
    if (!w.ok())
        return w.error();
    int64_t id = 0;
    // The file's EPSG code is used when positive, otherwise kUorSrsId.
    int rc = createModelRows(m->file->db, &id, name8, descr8, m->is3d, m->uorPerMaster, m->unitName, m->origin,
                             m->file->epsg > 0 ? m->file->epsg : kUorSrsId, m->file->oneRow);
    // The low byte of an extended SQLite result code is its primary code, so every kind of
    // constraint failure lands here.
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) // the name is taken by another table of the file
        return w.fail(DGNERR_EXISTS);
    if (rc != SQLITE_OK)
        return w.fail(storeError(rc));
    // The new model starts with an empty extent entry.
    m->file->extents[id] = Extent{};
    if (int e = w.finish())
        return e;
    // The handle is made after the model is committed, so a giveHandle failure still leaves the
    // model in the file.
    return giveHandle(m, id, model);
}

int mdlhost_dgnModelCount(DgnModelRefP fileModel)
{
    Model *m = needModel(fileModel);
    if (m == nullptr)
        return 0;
    return int(firstId(*m->file, "SELECT count(*) FROM dgn_models", [](sqlite3_stmt *) {}));
}

int mdlhost_dgnOpenModelAt(DgnModelRefP fileModel, int index, DgnModelRefP *model)
{
    if (model == nullptr || index < 0)
        return mdlErrno = DGNERR_BADARG;
    *model = MDLHOST_NO_MODEL;
    Model *m = needModel(fileModel);
    if (m == nullptr)
        return mdlErrno;
    // Takes the index-th model in id order. An index past the count finds no row, giving id 0 and
    // DGNERR_NOMODEL.
    int64_t id = firstId(*m->file, "SELECT id FROM dgn_models ORDER BY id LIMIT 1 OFFSET ?1",
                         [&](sqlite3_stmt *s) { sqlite3_bind_int(s, 1, index); });
    return giveHandle(m, id, model);
}

int mdlhost_dgnFindModel(DgnModelRefP fileModel, const char16_t *name, DgnModelRefP *model)
{
    if (model == nullptr || !validName(name))
        return mdlErrno = DGNERR_BADARG;
    *model = MDLHOST_NO_MODEL;
    Model *m = needModel(fileModel);
    if (m == nullptr)
        return mdlErrno;
    std::string name8 = mdlhost::utf16ToUtf8(wideString(name, MDLHOST_MAX_MODELNAME));
    int64_t id = firstId(*m->file, "SELECT id FROM dgn_models WHERE name = ?1", [&](sqlite3_stmt *s) {
        sqlite3_bind_text(s, 1, name8.c_str(), -1, SQLITE_TRANSIENT);
    });
    return giveHandle(m, id, model);
}

namespace {

// Shared by the name and description getters; each statement's ?1 is bound to the model's id.
int modelText(DgnModelRefP model, const char *sql, char16_t *out, int maxChars)
{
    if (out == nullptr || maxChars <= 0)
        return mdlErrno = DGNERR_BADARG;
    out[0] = 0;
    Model *m = needModel(model);
    if (m == nullptr)
        return mdlErrno;
    sqlite3_stmt *s = fileStatement(*m->file, sql);
    if (s == nullptr)
        return mdlErrno;
    sqlite3_bind_int64(s, 1, m->id);
    if (sqlite3_step(s) != SQLITE_ROW) {
        sqlite3_reset(s);
        return mdlErrno = DGNERR_NOMODEL;
    }
    std::u16string text = columnWide(s, 0);
    sqlite3_reset(s);
    copyWide(out, maxChars, text);
    return mdlErrno = 0;
}

} // namespace

int mdlhost_dgnGetModelName(DgnModelRefP model, char16_t *name, int maxChars)
{
    return modelText(model, "SELECT name FROM dgn_models WHERE id = ?1", name, maxChars);
}

int mdlhost_dgnGetModelDescription(DgnModelRefP model, char16_t *description, int maxChars)
{
    return modelText(model, "SELECT description FROM dgn_models WHERE id = ?1", description, maxChars);
}

int mdlhost_dgnSetModelDescription(DgnModelRefP model, const char16_t *description)
{
    if (description && wideString(description, MDLHOST_MAX_MODELNAME + 1).size() > MDLHOST_MAX_MODELNAME)
        return mdlErrno = DGNERR_BADARG;
    Model *m = needModel(model);
    if (m == nullptr)
        return mdlErrno;
    std::string d = mdlhost::utf16ToUtf8(wideString(description, MDLHOST_MAX_MODELNAME));
    StoreWrite w(model);
    if (!w.ok())
        return w.error();
    // The description is written to the model's row and to the GeoPackage contents row of its
    // feature table. A failure in either goes through w.fail.
    for (const char *sql : {"UPDATE dgn_models SET description = ?2 WHERE id = ?1",
                            "UPDATE gpkg_contents SET description = ?2 WHERE table_name = "
                            "(SELECT feature_table FROM dgn_models WHERE id = ?1)"}) {
        sqlite3_stmt *s = fileStatement(*m->file, sql);
        if (s == nullptr)
            return w.fail(mdlErrno);
        sqlite3_bind_int64(s, 1, m->id);
        sqlite3_bind_text(s, 2, d.c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            return w.fail(storeError(rc));
    }
    return w.finish();
}

int mdlhost_dgnDeleteModel(DgnModelRefP model)
{
    Model *m = needModel(model);
    if (m == nullptr)
        return mdlErrno;
    DgnFile &f = *m->file;
    // The default model (lowest id) and the active model cannot be deleted.
    if (m->id == defaultModelId(f) || mdlModelRef_isActiveModel(model))
        return mdlErrno = DGNERR_BADARG;
    const int64_t id = m->id;
    const std::string table = featureTable(id);
    StoreWrite w(model);
    if (!w.ok())
        return w.error();
    // The model's elements, rasters and references are removed first, then its GeoPackage
    // registrations, then its table or view, and the model row last.
    for (const char *sql : {"DELETE FROM dgn_elements WHERE model = ?1", "DELETE FROM dgn_rasters WHERE model = ?1",
                            "DELETE FROM dgn_references WHERE model = ?1"}) {
        sqlite3_stmt *s = fileStatement(f, sql);
        if (s == nullptr)
            return w.fail(mdlErrno);
        sqlite3_bind_int64(s, 1, id);
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            return w.fail(storeError(rc));
    }
    for (const char *sql : {"DELETE FROM gpkg_geometry_columns WHERE table_name = ?1",
                            "DELETE FROM gpkg_contents WHERE table_name = ?1"}) {
        sqlite3_stmt *s = fileStatement(f, sql);
        if (s == nullptr)
            return w.fail(mdlErrno);
        sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            return w.fail(storeError(rc));
    }
    // Cached statements on the table are dropped before the table itself, so none are left naming
    // it.
    forgetStatements(f, "\"" + table + "\"");
    // In oneRow files the feature table is a view.
    std::string drop = (f.oneRow ? "DROP VIEW \"" : "DROP TABLE \"") + table + "\"";
    int rc = sqlite3_exec(f.db, drop.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_stmt *s = fileStatement(f, "DELETE FROM dgn_models WHERE id = ?1");
        if (s == nullptr)
            return w.fail(mdlErrno);
        sqlite3_bind_int64(s, 1, id);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        // Turns SQLITE_DONE into SQLITE_OK, so one check below covers both the drop and the
        // delete.
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (rc != SQLITE_OK)
        return w.fail(storeError(rc));
    f.extents.erase(id);
    f.changeSerial++;
    if (int e = w.finish())
        return e;
    // After the commit, every handle on this model, from any caller, is marked deleted rather than
    // erased: needModel then refuses it, while findModel still finds it.
    for (auto &[h, other] : handles)
        if (other->file.get() == &f && other->id == id)
            other->deleted = true;
    return mdlErrno = 0;
}

// --- units ---------------------------------------------------------------------------

int mdlCnv_masterToUOR(double *uor, double master, DgnModelRefP model)
{
    Model *m = needModel(model);
    if (m == nullptr || uor == nullptr)
        return m ? (mdlErrno = DGNERR_BADARG) : mdlErrno;
    *uor = master * m->uorPerMaster;
    return mdlErrno = 0;
}

int mdlCnv_UORToMaster(double *master, double uor, DgnModelRefP model)
{
    Model *m = needModel(model);
    if (m == nullptr || master == nullptr)
        return m ? (mdlErrno = DGNERR_BADARG) : mdlErrno;
    *master = uor / m->uorPerMaster;
    return mdlErrno = 0;
}

void mdlCnv_doubleToFileFormat(double *out, const double *in)
{
    // A plain copy of one double. memmove also allows out and in to be the same.
    if (out && in)
        memmove(out, in, sizeof *out);
}

void mdlCnv_doubleFromFileFormat(double *out, const double *in)
{
    if (out && in)
        memmove(out, in, sizeof *out);
}

// --- design range --------------------------------------------------------------------

int mdlSystem_computeDesignRange(DPoint3d *low, DPoint3d *high, DgnModelRefP model)
{
    Model *m = needModel(model);
    if (m == nullptr)
        return mdlErrno;
    // Only non-deleted elements that have a range count. The aggregate always returns one row, and
    // its min is NULL when no element qualifies.
    sqlite3_stmt *s = fileStatement(*m->file,
                                    "SELECT min(xlow), min(ylow), min(zlow), max(xhigh), max(yhigh), max(zhigh) "
                                    "FROM dgn_elements WHERE model = ?1 AND deleted = 0 AND xlow IS NOT NULL");
    if (s == nullptr)
        return mdlErrno;
    sqlite3_bind_int64(s, 1, m->id);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(s);
        return storeError(rc);
    }
    if (sqlite3_column_type(s, 0) == SQLITE_NULL) {
        sqlite3_reset(s);
        return mdlErrno = DGNERR_NOTFOUND; // nothing with a range
    }
    DPoint3d lo{sqlite3_column_double(s, 0), sqlite3_column_double(s, 1), sqlite3_column_double(s, 2)};
    DPoint3d hi{sqlite3_column_double(s, 3), sqlite3_column_double(s, 4), sqlite3_column_double(s, 5)};
    sqlite3_reset(s);
    if (low)
        *low = lo;
    if (high)
        *high = hi;
    return mdlErrno = 0;
}
