// The back ends of the database interface.  Not exported.
#ifndef MDLHOST_DB_INT_H
#define MDLHOST_DB_INT_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/mdldb.h"

namespace mdlhost::db {

// A statement's whole result: names and type codes of its columns, rows of
// ISO 8859-1 texts (nullopt: NULL).  A text that held characters outside
// ISO 8859-1 comes with '?' in their places, and its column is listed for
// its row in substituted (rows without one have an empty list, so a clean
// result costs nothing).
struct Result {
    std::vector<MdlDbColumn> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;
    std::vector<std::vector<int>> substituted; // per row: columns replaced
    long substitutedValues = 0;                // over all rows
    // Adds row r's value of column c, noting a substitution.
    void markSubstituted(size_t r, int c)
    {
        if (substituted.size() <= r)
            substituted.resize(r + 1);
        substituted[r].push_back(c);
        ++substitutedValues;
    }
};

// One open database.  Texts in and out are ISO 8859-1; each call runs one
// statement (a text of two fails before anything runs) and sets error on
// failure.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual int serverType() const = 0;
    // params bound in order (nullopt: NULL); result may be null.
    virtual bool run(std::string_view sql, const std::vector<std::optional<std::string>> &params, Result *result,
                     std::string &error) = 0;
    // As run, inside a savepoint of its own (for a transaction that a
    // failure would abort): rolled back to it on failure, released on
    // success; changes gets the statement's own changedRows.  False
    // without running when the savepoint cannot be set.
    virtual bool runGuarded(std::string_view sql, const std::vector<std::optional<std::string>> &params,
                            Result *result, std::string &error, long &changes)
    {
        changes = -1;
        if (!run("SAVEPOINT mdlhost_statement", {}, nullptr, error))
            return false;
        bool ok = run(sql, params, result, error);
        if (ok)
            changes = changedRows();
        std::string ignored;
        run(ok ? "RELEASE SAVEPOINT mdlhost_statement" : "ROLLBACK TO SAVEPOINT mdlhost_statement", {}, nullptr,
            ignored);
        return ok;
    }
    // Whether runValues binds typed values; else the caller sends texts.
    virtual bool takesValues() const { return false; }
    // As run without a result, each value bound by its type.
    virtual bool runValues(std::string_view sql, const MdlDbValue *values, int count, std::string &error)
    {
        (void)sql;
        (void)values;
        (void)count;
        error = "this database takes no typed values";
        return false;
    }
    // Statements of a transaction queued to be sent later, many in one
    // round trip: false for a back end that runs each at once.
    virtual bool queues() const { return false; }
    // Queues a statement of the open transaction; nothing is known of it
    // until flush.
    virtual void queue(std::string_view sql, const std::vector<std::optional<std::string>> &params)
    {
        (void)sql;
        (void)params;
    }
    // Sends what is queued.  A statement that fails is rolled back alone,
    // as runGuarded would, and the others stand; failed gets its queue
    // index and error.  False when the connection failed: every statement
    // not known to stand is in failed.
    virtual bool flush(std::vector<std::pair<size_t, std::string>> &failed)
    {
        (void)failed;
        return true;
    }
    // Columns in declared order; false for an unknown table.
    virtual bool describe(std::string_view table, std::vector<MdlDbColumn> &columns, std::string &error) = 0;
    // Whether a failed statement inside a transaction aborts it.
    virtual bool failureAbortsTransaction() const = 0;
    // Rows inserted, updated or deleted by the last statement run, 0 for
    // any other statement (and after a failure).
    virtual long changedRows() const = 0;
    // True when the connection to a server is gone, or a file cannot be
    // worked on any more (locked by another process past the wait, read
    // only, disk full, damaged): the last failure may be its cause.
    virtual bool connectionLost() const { return false; }
    // 1 when the database takes no writes, 0 when it does, -1 when that
    // cannot be told.
    virtual int readOnly() = 0;
    // Connects again with the same parameters and session settings; false
    // (error set) when the server still cannot be reached.
    virtual bool reconnect(std::string &error)
    {
        error = "the connection cannot be made again";
        return false;
    }
    // After the database was given up, at the next unit of work: true when
    // it may take statements again (a server that answers, a file that was
    // locked or full).
    virtual bool revive(std::string &error) { return reconnect(error); }
};

std::unique_ptr<Backend> openSqlite(const std::string &path, std::string &error);
std::unique_ptr<Backend> openPostgres(const std::string &conninfo, std::string &error);

// Type code and width of a declared SQL type ("VARCHAR(20)", "integer", ...).
void typeOfDeclared(std::string_view declared, int &type, int &length);

} // namespace mdlhost::db

#endif
