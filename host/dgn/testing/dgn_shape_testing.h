// Design files in the shape hosts of layouts 1-4 write (two rows an element:
// the record in dgn_elements, the feature in the model's own table), made
// from a file of today's shape for the tests of older files.
#ifndef MDLHOST_DGN_SHAPE_TESTING_H
#define MDLHOST_DGN_SHAPE_TESTING_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "dgn/dgndescr_host.h"
#include "mdlhost.h"

namespace dgntest {

// Turns the design file at path (closed on return) into the two-row shape with that layout number, each record encoded as hosts of
// that layout wrote it.  The file must not be open.
inline void toTwoRows(const std::string &path, int layout)
{
    // The records whole (today's may leave their vertices to the geometry).
    std::map<uint32_t, std::vector<uint8_t>> records;
    std::vector<std::pair<uint32_t, bool>> rows; // position, deleted
    std::vector<int64_t> models;
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT pos, deleted FROM dgn_elements ORDER BY pos", -1, &s, nullptr), SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.emplace_back(uint32_t(sqlite3_column_int64(s, 0)), sqlite3_column_int(s, 1) != 0);
    sqlite3_finalize(s);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT id FROM dgn_models ORDER BY id", -1, &s, nullptr), SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW)
        models.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    ASSERT_EQ(mdlSystem_newDesignFile(path.c_str()), 0);
    for (const auto &[pos, deleted] : rows) {
        if (deleted) {
            EXPECT_EQ(mdlhost_dgnUndelete(0, pos), 0);
        }
        MSElementDescr *d = nullptr;
        EXPECT_GT(mdlElmdscr_read(&d, pos, 0, 0, nullptr), 0u) << pos;
        if (d != nullptr)
            records[pos] = mdlhost::dgn::serializeDescr(d, layout >= 2, layout >= 3, layout >= 4);
        mdlElmdscr_freeAll(&d);
        if (deleted) {
            EXPECT_EQ(mdlhost_dgnDeleteInModel(0, pos), 0);
        }
    }
    mdlhost_closeDesignFile();

    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt *s2 = nullptr;
    std::string sql;
    for (int64_t id : models) {
        const std::string table = "model_" + std::to_string(id);
        sql += "DROP VIEW " + table + "; CREATE TABLE " + table +
               " (fid INTEGER PRIMARY KEY, geom GEOMETRY, level TEXT, color INTEGER, weight INTEGER, style INTEGER, "
               "type INTEGER, ggroup INTEGER, text TEXT); INSERT INTO " + table +
               " SELECT pos, geom, (SELECT name FROM dgn_levels WHERE id = e.level), color, weight, style, type, "
               "ggroup, text FROM dgn_elements AS e WHERE model = " + std::to_string(id) +
               " AND deleted = 0 AND geom IS NOT NULL;";
    }
    sql +=
        "CREATE TABLE old_elements (pos INTEGER PRIMARY KEY, model INTEGER NOT NULL, uid INTEGER NOT NULL UNIQUE, "
        "type INTEGER NOT NULL, level INTEGER NOT NULL, ggroup INTEGER NOT NULL, deleted INTEGER NOT NULL, "
        "xlow REAL, ylow REAL, zlow REAL, xhigh REAL, yhigh REAL, zhigh REAL, data BLOB NOT NULL);"
        "INSERT INTO old_elements SELECT pos, model, uid, type, level, ggroup, deleted, xlow, ylow, zlow, xhigh, "
        "yhigh, zhigh, data FROM dgn_elements;"
        "DROP TABLE dgn_elements;"
        "ALTER TABLE old_elements RENAME TO dgn_elements;";
    if (models.size() > 1)
        sql += "CREATE INDEX dgn_elements_model ON dgn_elements(model, pos);";
    sql += "UPDATE dgn_settings SET value = '" + std::to_string(layout) + "' WHERE key = 'layout'";
    char *err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE dgn_elements SET data = ?1 WHERE pos = ?2", -1, &s2, nullptr),
              SQLITE_OK);
    for (const auto &[pos, bytes] : records) {
        sqlite3_bind_blob(s2, 1, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(s2, 2, pos);
        EXPECT_EQ(sqlite3_step(s2), SQLITE_DONE);
        sqlite3_reset(s2);
    }
    sqlite3_finalize(s2);
    sqlite3_close(db);
}

} // namespace dgntest

#endif
