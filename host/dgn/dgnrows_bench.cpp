// The floor under an import into a design file: the row an import writes
// per element (its record and its feature in one row of dgn_elements),
// taken from a finished design file (of either shape) and inserted into a
// new one with a prepared statement in one transaction, on the host's
// connection.  What an import costs beyond this is the host's and the
// writer's own.  Arg 0 inserts the features alone into a plain GeoPackage
// feature table: the floor of any file that keeps its elements as features.
//
// DGN_ROWS_FROM names the design file to take the rows from (required;
// scripts/bench-import.sh passes its import's); DGN_ROWS_DIR where the new
// file goes (default the temporary directory).  The rows are read in
// batches of about 32 MB while the clock is stopped, so memory stays flat
// in the file's size; the time is the inserts and the commit alone.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "dgn_int.h"
#include "dgn/mdldgn.h"
#include "mdlhost.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kBatchBytes = size_t(32) << 20;

// One column's value, bound as it was read.
struct Cell {
    int type = SQLITE_NULL;
    int64_t i = 0;
    double d = 0;
    std::string bytes;

    void read(sqlite3_stmt *s, int col)
    {
        type = sqlite3_column_type(s, col);
        if (type == SQLITE_INTEGER)
            i = sqlite3_column_int64(s, col);
        else if (type == SQLITE_FLOAT)
            d = sqlite3_column_double(s, col);
        else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const void *p = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_column_text(s, col))
                                                : sqlite3_column_blob(s, col);
            int n = sqlite3_column_bytes(s, col);
            bytes.assign(static_cast<const char *>(p), p != nullptr && n > 0 ? size_t(n) : 0);
        }
    }
    void bind(sqlite3_stmt *s, int param) const
    {
        switch (type) {
        case SQLITE_INTEGER: sqlite3_bind_int64(s, param, i); break;
        case SQLITE_FLOAT: sqlite3_bind_double(s, param, d); break;
        case SQLITE_TEXT: sqlite3_bind_text(s, param, bytes.data(), int(bytes.size()), SQLITE_STATIC); break;
        case SQLITE_BLOB: sqlite3_bind_blob(s, param, bytes.data(), int(bytes.size()), SQLITE_STATIC); break;
        default: sqlite3_bind_null(s, param); break;
        }
    }
};

constexpr int kRecordColumns = 14;
constexpr int kFeatureColumns = 9;
constexpr const char *kReadRecords = "SELECT pos, model, uid, type, level, ggroup, deleted, xlow, ylow, zlow, xhigh, "
                                     "yhigh, zhigh, data FROM dgn_elements ORDER BY pos";
// A file of one row an element: the feature's columns beside the record's.
constexpr const char *kReadRows = "SELECT pos, model, uid, type, level, ggroup, deleted, xlow, ylow, zlow, xhigh, "
                                  "yhigh, zhigh, data, pos, geom, (SELECT name FROM dgn_levels WHERE id = e.level), "
                                  "color, weight, style, type, ggroup, text FROM dgn_elements AS e ORDER BY pos";
// The host's own statement, text for text.
constexpr const char *kInsertOneRow = "INSERT INTO dgn_elements (pos, model, uid, type, level, ggroup, deleted, "
                                      "xlow, ylow, zlow, xhigh, yhigh, zhigh, data, geom, color, weight, style, text) "
                                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
                                      "?16, ?17, ?18)";
constexpr const char *kFeatureTable = "CREATE TABLE features_alone (fid INTEGER PRIMARY KEY, geom GEOMETRY, "
                                      "level TEXT, color INTEGER, weight INTEGER, style INTEGER, type INTEGER, "
                                      "ggroup INTEGER, text TEXT)";

// An element's rows: its record and, when it has a geometry, its feature.
struct Element {
    Cell record[kRecordColumns];
    Cell feature[kFeatureColumns];
    bool hasFeature = false;
};

// The source's rows in position order, the feature beside its record.
class Source {
  public:
    bool open(const std::string &path, std::string &table, bool &is3d, double &uor, std::string &unit)
    {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return false;
        sqlite3_stmt *m = nullptr;
        bool ok = sqlite3_prepare_v2(db_, "SELECT feature_table, is3d, uor_per_master, master_unit FROM dgn_models "
                                          "ORDER BY id LIMIT 1", -1, &m, nullptr) == SQLITE_OK &&
                  sqlite3_step(m) == SQLITE_ROW;
        if (ok) {
            table = reinterpret_cast<const char *>(sqlite3_column_text(m, 0));
            is3d = sqlite3_column_int(m, 1) != 0;
            uor = sqlite3_column_double(m, 2);
            unit = reinterpret_cast<const char *>(sqlite3_column_text(m, 3));
        }
        sqlite3_finalize(m);
        sqlite3_stmt *shape = nullptr;
        oneRow_ = ok &&
                  sqlite3_prepare_v2(db_, "SELECT 1 FROM pragma_table_info('dgn_elements') WHERE name = 'geom'", -1,
                                     &shape, nullptr) == SQLITE_OK &&
                  sqlite3_step(shape) == SQLITE_ROW;
        sqlite3_finalize(shape);
        if (oneRow_)
            return ok && sqlite3_prepare_v2(db_, kReadRows, -1, &records_, nullptr) == SQLITE_OK;
        std::string features = "SELECT fid, geom, level, color, weight, style, type, ggroup, text FROM \"" + table +
                               "\" ORDER BY fid";
        return ok && sqlite3_prepare_v2(db_, kReadRecords, -1, &records_, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db_, features.c_str(), -1, &features_, nullptr) == SQLITE_OK;
    }
    ~Source()
    {
        sqlite3_finalize(records_);
        sqlite3_finalize(features_);
        sqlite3_close(db_);
    }
    // The next batch into out (reusing its cells); false at the end.
    bool next(std::vector<Element> &out, size_t &count)
    {
        count = 0;
        size_t bytes = 0;
        // A step after the last row would start again from the first.
        while (!recordsDone_ && bytes < kBatchBytes) {
            if (sqlite3_step(records_) != SQLITE_ROW) {
                recordsDone_ = true;
                break;
            }
            if (count == out.size())
                out.emplace_back();
            Element &e = out[count++];
            for (int c = 0; c < kRecordColumns; ++c)
                e.record[c].read(records_, c);
            bytes += e.record[kRecordColumns - 1].bytes.size();
            if (oneRow_) {
                for (int c = 0; c < kFeatureColumns; ++c)
                    e.feature[c].read(records_, kRecordColumns + c);
                e.hasFeature = e.feature[1].type != SQLITE_NULL;
                bytes += e.feature[1].bytes.size();
                continue;
            }
            if (!featureRead_)
                featureRead_ = true, featureLeft_ = sqlite3_step(features_) == SQLITE_ROW;
            e.hasFeature = featureLeft_ && sqlite3_column_int64(features_, 0) == e.record[0].i;
            if (e.hasFeature) {
                for (int c = 0; c < kFeatureColumns; ++c)
                    e.feature[c].read(features_, c);
                bytes += e.feature[1].bytes.size();
                featureLeft_ = sqlite3_step(features_) == SQLITE_ROW;
            }
        }
        return count > 0;
    }

  private:
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *records_ = nullptr;
    sqlite3_stmt *features_ = nullptr;
    bool oneRow_ = false;
    bool recordsDone_ = false;
    bool featureRead_ = false;
    bool featureLeft_ = false;
};

// Inserts n elements' rows (without records: the features alone); false on
// the first failure.  Not inlined, so that a profile shows the inserts apart
// from the reading.
[[gnu::noinline]] bool insertRows(sqlite3_stmt *record, sqlite3_stmt *feature, const std::vector<Element> &rows, size_t n,
                                  bool records)
{
    for (size_t k = 0; k < n; ++k) {
        const Element &e = rows[k];
        int rc = SQLITE_DONE;
        if (records) {
            // The record's columns but deleted, which the statement gives as
            // 0, then the feature's geometry, symbology and text.
            for (int c = 0, param = 1; c < kRecordColumns; ++c)
                if (c != 6)
                    e.record[c].bind(record, param++);
            for (int c : {1, 3, 4, 5, 8})
                e.feature[c].bind(record, c == 1 ? 14 : c == 8 ? 18 : 12 + c);
            if (!e.hasFeature)
                for (int param = 14; param <= 18; ++param)
                    sqlite3_bind_null(record, param);
            rc = sqlite3_step(record);
            sqlite3_reset(record);
            if (rc != SQLITE_DONE)
                return false;
            continue;
        }
        if (!e.hasFeature)
            continue;
        for (int c = 0; c < kFeatureColumns; ++c)
            e.feature[c].bind(feature, c + 1);
        rc = sqlite3_step(feature);
        sqlite3_reset(feature);
        sqlite3_clear_bindings(feature);
        if (rc != SQLITE_DONE)
            return false;
    }
    return true;
}

// Arg 1: the records and the features; 0: the features alone, the floor of
// any file that keeps its elements as GeoPackage features.
void BM_ImportRows(benchmark::State &state)
{
    const bool records = state.range(0) != 0;
    const char *from = getenv("DGN_ROWS_FROM");
    if (from == nullptr || *from == '\0') {
        state.SkipWithError("DGN_ROWS_FROM must name a design file to take the rows from");
        return;
    }
    const char *base = getenv("DGN_ROWS_DIR");
    std::string tmpl =
        (fs::path(base && *base ? base : fs::temp_directory_path().string()) / "dgnrows_bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        state.SkipWithError("cannot make the folder for the new file");
        return;
    }
    const std::string file = tmpl + "/rows.dgn";
    long elements = 0;
    double rowBytes = 0;
    std::vector<Element> rows;
    for (auto _ : state) {
        state.PauseTiming();
        Source source;
        std::string table, unit;
        bool is3d = false;
        double uor = 1;
        DPoint3d origin{0, 0, 0};
        std::error_code ec;
        fs::remove(file, ec);
        if (!source.open(from, table, is3d, uor, unit) ||
            mdlhost_dgnCreateFile(file.c_str(), is3d ? 1 : 0, uor, unit.c_str(), &origin) != 0 ||
            mdlSystem_newDesignFile(file.c_str()) != 0) {
            state.SkipWithError("cannot read the rows or make the new design file");
            break;
        }
        sqlite3 *db = mdlhost::dgn::storeDb(mdlModelRef_getActive());
        const std::string insertFeature = "INSERT OR REPLACE INTO features_alone "
                                          "(fid, geom, level, color, weight, style, type, ggroup, text) "
                                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
        sqlite3_stmt *record = nullptr, *feature = nullptr;
        bool ok = sqlite3_exec(db, kFeatureTable, nullptr, nullptr, nullptr) == SQLITE_OK &&
                  sqlite3_prepare_v3(db, kInsertOneRow, -1, SQLITE_PREPARE_PERSISTENT, &record, nullptr) == SQLITE_OK &&
                  sqlite3_prepare_v3(db, insertFeature.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &feature, nullptr) ==
                      SQLITE_OK;
        elements = 0;
        rowBytes = 0;
        size_t n = 0;
        // Opening the file left its read transaction open.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        ok = ok && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        while (ok) {
            state.PauseTiming();
            bool more = source.next(rows, n);
            for (size_t k = 0; k < n; ++k)
                rowBytes += double((records ? rows[k].record[kRecordColumns - 1].bytes.size() : 0) +
                                   rows[k].feature[1].bytes.size());
            elements += long(n);
            state.ResumeTiming();
            if (!more)
                break;
            ok = insertRows(record, feature, rows, n, records);
        }
        ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        state.PauseTiming();
        const std::string why = ok ? "" : "an insert or the commit failed: " + std::string(sqlite3_errmsg(db));
        sqlite3_finalize(record);
        sqlite3_finalize(feature);
        mdlhost_closeDesignFile();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError(why.c_str());
            break;
        }
    }
    std::error_code ec;
    fs::remove_all(tmpl, ec);
    state.counters["elements"] = double(elements);
    state.counters["elements_per_s"] = benchmark::Counter(double(elements), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["blob_MB"] = rowBytes / 1e6;
}

} // namespace

// Whole passes: each makes a new file and takes a second or more
// (--benchmark_repetitions=3 for a median).
BENCHMARK(BM_ImportRows)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->MeasureProcessCPUTime();
