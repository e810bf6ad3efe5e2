// The PostgreSQL back end through libpq: client encoding UTF8 (ISO 8859-1
// at the interface, converted per value in the host, so a character outside
// ISO 8859-1 stored by another client is one substituted value, never a
// failed select), standard conforming strings, every statement through
// PQexecParams (which refuses a text of two statements).  A connection the
// server dropped is made again once, by the caller's rule (mdldb.cpp).
//
//   types      result columns to type codes
//   texts      ISO 8859-1 to the server's encoding and back
//   session    the settings every connection gets
//   back end   statements, describe, reconnection
#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/lazy_host.h"
#include "base/text_host.h"
#include "db_int.h"
#include "sys/sys_host.h"

// libpq is opened with the first PostgreSQL connection (base/lazy_host.h):
// linking it would load its TLS, Kerberos and directory libraries into
// every host process.  Its functions are called through pointers under
// the names its header gives them.
namespace {
#define HOST_PQ_FUNCTIONS(X) X(PQclear) X(PQcmdStatus) X(PQcmdTuples) X(PQconnectdb) X(PQconnectdbParams) X(PQerrorMessage) X(PQexecParams) X(PQfinish) X(PQfmod) X(PQfname) X(PQftype) X(PQgetisnull) X(PQgetlength) X(PQgetvalue) X(PQnfields) X(PQntuples) X(PQparameterStatus) X(PQreset) X(PQresultErrorMessage) X(PQresultStatus) X(PQsetClientEncoding) X(PQstatus)
MDLHOST_LAZY_LIBRARY(PqApi, pqApi, HOST_PQ_LIBRARY, HOST_PQ_FUNCTIONS)
// Pipeline mode (libpq 14 and later): a statement and its savepoint in one
// round trip.  An older libpq goes without it.
#define HOST_PQ_PIPELINE(X) X(PQenterPipelineMode) X(PQexitPipelineMode) X(PQpipelineSync) X(PQsendQueryParams) X(PQgetResult) X(PQsendPrepare) X(PQsendQueryPrepared) X(PQresultErrorField)
MDLHOST_LAZY_LIBRARY(PqPipeline, pqPipeline, HOST_PQ_LIBRARY, HOST_PQ_PIPELINE)
} // namespace
#define PQclear pqApi().PQclear
#define PQcmdStatus pqApi().PQcmdStatus
#define PQcmdTuples pqApi().PQcmdTuples
#define PQconnectdb pqApi().PQconnectdb
#define PQconnectdbParams pqApi().PQconnectdbParams
#define PQerrorMessage pqApi().PQerrorMessage
#define PQexecParams pqApi().PQexecParams
#define PQfinish pqApi().PQfinish
#define PQfmod pqApi().PQfmod
#define PQfname pqApi().PQfname
#define PQftype pqApi().PQftype
#define PQgetisnull pqApi().PQgetisnull
#define PQgetlength pqApi().PQgetlength
#define PQgetvalue pqApi().PQgetvalue
#define PQnfields pqApi().PQnfields
#define PQntuples pqApi().PQntuples
#define PQparameterStatus pqApi().PQparameterStatus
#define PQreset pqApi().PQreset
#define PQresultErrorMessage pqApi().PQresultErrorMessage
#define PQresultStatus pqApi().PQresultStatus
#define PQsetClientEncoding pqApi().PQsetClientEncoding
#define PQstatus pqApi().PQstatus

namespace mdlhost::db {

// --- types ---------------------------------------------------------------------------

namespace {

// Type oids of the catalogue (pg_type), stable across versions.
enum : Oid { INT8OID = 20, INT2OID = 21, INT4OID = 23, FLOAT4OID = 700, FLOAT8OID = 701, BPCHAROID = 1042,
             VARCHAROID = 1043, NUMERICOID = 1700 };

void typeOfOid(Oid oid, int mod, int &type, int &length)
{
    switch (oid) {
    case INT2OID: case INT4OID: case INT8OID:
        type = MDLDB_TYPE_LONG;
        length = 4;
        return;
    case NUMERICOID:
        // numeric(p) and numeric(p,0) hold whole numbers: keys moved from
        // other systems are often declared so.  The modifier is
        // ((p << 16) | scale) + 4, -1 for a bare numeric.
        if (mod >= 4 && ((mod - 4) & 0xffff) == 0) {
            type = MDLDB_TYPE_LONG;
            length = 4;
            return;
        }
        type = MDLDB_TYPE_DOUBLE;
        length = 8;
        return;
    case FLOAT4OID: case FLOAT8OID:
        type = MDLDB_TYPE_DOUBLE;
        length = 8;
        return;
    default:
        type = MDLDB_TYPE_CHAR;
        // varchar(n) and char(n) carry n + 4 as their modifier.
        length = (oid == VARCHAROID || oid == BPCHAROID) && mod > 4 ? mod - 4 : MDLDB_TEXT_WIDTH;
    }
}

// --- texts ------------------------------------------------------------------------------
// The session's client encoding is UTF8, so the server converts to and from
// its own encoding and any character it holds reaches the host.  A
// database of encoding SQL_ASCII converts nothing: it holds the bytes it
// was given, ISO 8859-1 from this host all along, so they pass unchanged.

struct Codec {
    bool utf8 = true;
    std::string out(std::string_view latin1) const { return utf8 ? latin1ToUtf8(latin1) : std::string(latin1); }
    std::string in(std::string_view text, bool &substituted) const
    {
        substituted = false;
        return utf8 ? utf8ToLatin1(text, substituted) : std::string(text);
    }
    std::string in(std::string_view text) const
    {
        bool ignored = false;
        return in(text, ignored);
    }
};

std::string lastError(PGconn *conn, PGresult *res, const Codec &codec)
{
    const char *m = res ? PQresultErrorMessage(res) : PQerrorMessage(conn);
    std::string s = codec.in(m ? m : "");
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s.empty() ? "statement failed" : s;
}

// --- session ------------------------------------------------------------------------------
// What every connection gets, the first and one made again: UTF8 texts;
// with standard conforming strings a backslash in a quoted value (a
// Windows folder) is a letter; notices stay on the server; doubles as text
// with every digit they need (servers before 12 print 15 digits unless
// asked, and a value read back must be the value written).

// MDLHOST_DB_TIMEOUT in seconds, 300 when unset or not a positive number.
long statementTimeoutSeconds()
{
    std::string v;
    int64_t n = 0;
    if (cfgLookup("MDLHOST_DB_TIMEOUT", v) && parseInt64(v, n) && n > 0 && n <= 86400)
        return static_cast<long>(n);
    return 300;
}

bool setUpSession(PGconn *conn, Codec &codec, std::string &error)
{
    if (PQsetClientEncoding(conn, "UTF8") != 0) {
        error = lastError(conn, nullptr, codec);
        return false;
    }
    const char *server = PQparameterStatus(conn, "server_encoding");
    codec.utf8 = !(server && std::strcmp(server, "SQL_ASCII") == 0);
    if (!codec.utf8 && PQsetClientEncoding(conn, "SQL_ASCII") != 0) {
        error = lastError(conn, nullptr, codec);
        return false;
    }
    // A statement the server never answers would hold an import for ever.
    std::string timeout = "SET statement_timeout = " + std::to_string(statementTimeoutSeconds() * 1000);
    const char *const settings[] = {
        "SET standard_conforming_strings = on",
        "SET client_min_messages = warning",
        "SET extra_float_digits = 3",
        timeout.c_str(),
    };
    for (const char *sql : settings) {
        PGresult *res = PQexecParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
        bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
        if (!ok)
            error = lastError(conn, res, codec);
        PQclear(res);
        if (!ok)
            return false;
    }
    return true;
}

// --- back end ---------------------------------------------------------------------------

// The command tag of a statement that inserts, updates or deletes rows
// ("INSERT 0 3", "UPDATE 2", "DELETE 0", "MERGE 1").
bool changesRows(const char *tag)
{
    std::string_view t = tag ? tag : "";
    for (std::string_view kind : {"INSERT ", "UPDATE ", "DELETE ", "MERGE "})
        if (t.substr(0, kind.size()) == kind)
            return true;
    return false;
}

class Postgres final : public Backend {
  public:
    Postgres(PGconn *conn, const Codec &codec) : conn_(conn), codec_(codec) {}
    ~Postgres() override { PQfinish(conn_); }
    int serverType() const override { return MDLDB_SERVER_POSTGRESQL; }
    bool failureAbortsTransaction() const override { return true; }
    long changedRows() const override { return changes_; }
    bool connectionLost() const override { return PQstatus(conn_) == CONNECTION_BAD; }
    int readOnly() override
    {
        Result r;
        std::string error;
        if (!run("SHOW transaction_read_only", {}, &r, error) || r.rows.empty() || !r.rows[0][0])
            return -1;
        return *r.rows[0][0] == "on" ? 1 : 0;
    }

    bool reconnect(std::string &error) override
    {
        PQreset(conn_);
        // A new session holds none of the old one's statements.
        named_.clear();
        if (PQstatus(conn_) != CONNECTION_OK) {
            error = "connecting again failed: " + lastError(conn_, nullptr, codec_);
            return false;
        }
        return setUpSession(conn_, codec_, error);
    }

    // The parameters in the server's encoding, and the pointers libpq takes
    // (null for SQL NULL) into texts, which must outlive the call.
    void encode(const std::vector<std::optional<std::string>> &params, std::vector<std::string> &texts,
                std::vector<const char *> &values) const
    {
        texts.clear();
        texts.reserve(params.size());
        for (auto &p : params)
            if (p)
                texts.push_back(codec_.out(*p));
        values.clear();
        size_t t = 0;
        for (auto &p : params)
            values.push_back(p ? texts[t++].c_str() : nullptr);
    }

    bool run(std::string_view sql, const std::vector<std::optional<std::string>> &params, Result *result,
             std::string &error) override
    {
        changes_ = 0;
        std::string text = codec_.out(sql);
        std::vector<std::string> texts;
        std::vector<const char *> values;
        encode(params, texts, values);
        PGresult *res = PQexecParams(conn_, text.c_str(), static_cast<int>(values.size()), nullptr,
                                     values.empty() ? nullptr : values.data(), nullptr, nullptr, 0);
        return take(res, result, error);
    }

    // The savepoint, the statement and the release sent together, read in
    // one round trip; on a failure the rollback to the savepoint follows.
    bool runGuarded(std::string_view sql, const std::vector<std::optional<std::string>> &params, Result *result,
                    std::string &error, long &changes) override
    {
        const PqPipeline &pp = pqPipeline();
        if (!pp.ok || pp.PQenterPipelineMode(conn_) != 1)
            return Backend::runGuarded(sql, params, result, error, changes);
        changes = -1;
        changes_ = 0;
        std::string text = codec_.out(sql);
        std::vector<std::string> texts;
        std::vector<const char *> values;
        encode(params, texts, values);
        const char *const sent[3] = {"SAVEPOINT mdlhost_statement", text.c_str(),
                                     "RELEASE SAVEPOINT mdlhost_statement"};
        bool queued = true;
        int n = 0;
        for (; n < 3 && queued; ++n)
            queued = n == 1 ? pp.PQsendQueryParams(conn_, sent[n], static_cast<int>(values.size()), nullptr,
                                                   values.empty() ? nullptr : values.data(), nullptr, nullptr, 0) == 1
                            : pp.PQsendQueryParams(conn_, sent[n], 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        if (!queued)
            --n;
        bool synced = pp.PQpipelineSync(conn_) == 1;
        // Each query's results end with a null; the sync with its own result.
        bool saved = false, ok = false;
        std::string ignored;
        for (int i = 0; i < n; ++i) {
            PGresult *res = nullptr;
            bool first = true;
            while ((res = pp.PQgetResult(conn_)) != nullptr) {
                if (!first) {
                    PQclear(res);
                    continue;
                }
                first = false;
                if (i == 0) {
                    saved = PQresultStatus(res) == PGRES_COMMAND_OK;
                    if (!saved)
                        error = lastError(conn_, res, codec_);
                    PQclear(res);
                } else if (i == 1) {
                    if (saved) {
                        ok = take(res, result, error);
                        if (ok)
                            changes = changes_;
                    } else {
                        PQclear(res);
                    }
                } else {
                    PQclear(res);
                }
            }
            if (first && i <= 1 && (i == 0 || saved) && error.empty())
                error = lastError(conn_, nullptr, codec_);
            if (PQstatus(conn_) == CONNECTION_BAD)
                break;
        }
        if (synced && PQstatus(conn_) != CONNECTION_BAD)
            while (PGresult *res = pp.PQgetResult(conn_)) {
                bool sync = PQresultStatus(res) == PGRES_PIPELINE_SYNC;
                PQclear(res);
                if (sync)
                    break;
            }
        pp.PQexitPipelineMode(conn_);
        if (!queued && error.empty())
            error = lastError(conn_, nullptr, codec_);
        if (saved && !ok) {
            long kept = changes_;
            run("ROLLBACK TO SAVEPOINT mdlhost_statement", {}, nullptr, ignored);
            changes_ = kept;
        }
        return saved && ok && queued;
    }

    bool queues() const override { return pqPipeline().ok; }

    // The batch opens with a savepoint of its own; the statements follow
    // in pipeline mode without waiting for their results.
    void queue(std::string_view sql, const std::vector<std::optional<std::string>> &params) override
    {
        const PqPipeline &pp = pqPipeline();
        if (!batchOpen_) {
            batchOpen_ = true;
            sent_ = 0;
            sendFailed_ = pp.PQenterPipelineMode(conn_) != 1;
            if (!sendFailed_)
                sendOneQueued("SAVEPOINT mdlhost_batch", {});
            savepointSent_ = sent_ == 1;
        }
        queued_.push_back({std::string(sql), params});
        if (!sendFailed_)
            sendOneQueued(codec_.out(sql), params);
    }

    // All statements of the batch in one round trip.  When one failed, the
    // server skipped the rest: the batch is rolled back to its savepoint
    // and sent again one statement at a time, each under its own.
    bool flush(std::vector<std::pair<size_t, std::string>> &failed) override
    {
        if (!batchOpen_)
            return true;
        const PqPipeline &pp = pqPipeline();
        std::vector<Queued> batch;
        batch.swap(queued_);
        batchOpen_ = false;
        if (!sendFailed_)
            sendOneQueued("RELEASE SAVEPOINT mdlhost_batch", {});
        bool allOk = !sendFailed_, saved = false;
        if (sent_ > 0 && pp.PQpipelineSync(conn_) == 1) {
            // Each query's results end with a null; then the sync's own.
            for (size_t q = 0; q < sent_ && PQstatus(conn_) != CONNECTION_BAD; ++q) {
                bool first = true;
                while (PGresult *res = pp.PQgetResult(conn_)) {
                    if (first) {
                        ExecStatusType st = PQresultStatus(res);
                        bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
                        if (q == 0 && savepointSent_)
                            saved = ok;
                        // A statement prepared stands from here on, whatever
                        // becomes of the transaction.
                        if (ok && q < preparedAt_.size() && preparedAt_[q] >= 0)
                            named_.insert(preparing_[static_cast<size_t>(preparedAt_[q])]);
                        // A statement of ours the server no longer holds (a
                        // pool between us that changes sessions): none is
                        // named on this connection any more.
                        const char *state = st == PGRES_FATAL_ERROR ? pp.PQresultErrorField(res, 'C') : nullptr;
                        if (state && std::strcmp(state, "26000") == 0) {
                            nameStatements_ = false;
                            named_.clear();
                        }
                        allOk = allOk && ok;
                    }
                    first = false;
                    PQclear(res);
                }
                allOk = allOk && !first;
            }
            for (int nulls = 0; nulls < 3 && PQstatus(conn_) != CONNECTION_BAD;) {
                PGresult *res = pp.PQgetResult(conn_);
                if (!res) {
                    ++nulls;
                    continue;
                }
                bool sync = PQresultStatus(res) == PGRES_PIPELINE_SYNC;
                PQclear(res);
                if (sync)
                    break;
            }
        } else {
            allOk = false;
        }
        pp.PQexitPipelineMode(conn_);
        sent_ = 0;
        sendFailed_ = false;
        preparing_.clear();
        preparedAt_.clear();
        if (allOk)
            return true;
        std::string error;
        if (PQstatus(conn_) == CONNECTION_BAD) {
            error = lastError(conn_, nullptr, codec_);
            for (size_t i = 0; i < batch.size(); ++i)
                failed.emplace_back(i, error);
            return false;
        }
        if (saved) {
            std::string ignored;
            run("ROLLBACK TO SAVEPOINT mdlhost_batch", {}, nullptr, ignored);
            run("RELEASE SAVEPOINT mdlhost_batch", {}, nullptr, ignored);
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            long changes = -1;
            error.clear();
            if (runGuarded(batch[i].sql, batch[i].params, nullptr, error, changes))
                continue;
            failed.emplace_back(i, error);
            if (PQstatus(conn_) == CONNECTION_BAD) {
                for (size_t j = i + 1; j < batch.size(); ++j)
                    failed.emplace_back(j, error);
                return false;
            }
        }
        return true;
    }

  private:
    struct Queued {
        std::string sql;
        std::vector<std::optional<std::string>> params;
    };
    std::vector<Queued> queued_;
    bool batchOpen_ = false;
    bool savepointSent_ = false;
    bool sendFailed_ = false;
    size_t sent_ = 0; // queries of the open batch sent

    // A batch's statements with values (a row per element, a few texts)
    // are prepared by name once per session, so that the server parses and
    // plans each text once rather than once per row.  named_: texts (in the
    // server's encoding) the server is known to hold, with their names;
    // preparing_: those sent in the open batch, known once it is read, and
    // for each query sent, the entry of preparing_ it prepares (-1: none).
    std::unordered_map<std::string, std::string> named_;
    std::vector<std::pair<std::string, std::string>> preparing_;
    std::vector<int> preparedAt_;
    bool nameStatements_ = true;
    unsigned long nextName_ = 0;
    // Names the server keeps for the session: a few texts in practice.
    static constexpr size_t kNamedStatements = 256;

    // The name a statement text is sent by, prepared in this batch when it
    // is new; null for a text sent as it is.
    const char *nameFor(const std::string &text, int nParams)
    {
        if (!nameStatements_)
            return nullptr;
        if (auto it = named_.find(text); it != named_.end())
            return it->second.c_str();
        for (auto &[t, name] : preparing_)
            if (t == text)
                return name.c_str();
        if (named_.size() + preparing_.size() >= kNamedStatements)
            return nullptr;
        std::string name = "mdlhost_row" + std::to_string(++nextName_);
        if (pqPipeline().PQsendPrepare(conn_, name.c_str(), text.c_str(), nParams, nullptr) != 1) {
            sendFailed_ = true;
            return nullptr;
        }
        preparedAt_.resize(sent_, -1);
        preparedAt_.push_back(static_cast<int>(preparing_.size()));
        ++sent_;
        preparing_.emplace_back(text, std::move(name));
        return preparing_.back().second.c_str();
    }

    // text is in the server's encoding already.
    void sendOneQueued(const std::string &text, const std::vector<std::optional<std::string>> &params)
    {
        std::vector<std::string> texts;
        std::vector<const char *> values;
        encode(params, texts, values);
        const PqPipeline &pp = pqPipeline();
        int n = static_cast<int>(values.size());
        const char *const *v = values.empty() ? nullptr : values.data();
        const char *name = n > 0 ? nameFor(text, n) : nullptr;
        if (sendFailed_)
            return;
        if ((name ? pp.PQsendQueryPrepared(conn_, name, n, v, nullptr, nullptr, 0)
                  : pp.PQsendQueryParams(conn_, text.c_str(), n, nullptr, v, nullptr, nullptr, 0)) == 1)
            ++sent_;
        else
            sendFailed_ = true;
    }

    // A statement's result into result (may be null); takes res.
    bool take(PGresult *res, Result *result, std::string &error)
    {
        ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            error = lastError(conn_, res, codec_);
            PQclear(res);
            return false;
        }
        // PQcmdTuples counts the rows of a SELECT, FETCH, MOVE or COPY too:
        // only the kinds that change rows count here.
        int64_t changed = 0;
        if (changesRows(PQcmdStatus(res)) && parseInt64(PQcmdTuples(res), changed))
            changes_ = static_cast<long>(changed);
        if (result) {
            *result = Result{};
            int n = PQnfields(res), rows = PQntuples(res);
            result->columns.assign(static_cast<size_t>(n), MdlDbColumn{});
            result->rows.assign(static_cast<size_t>(rows), {});
            for (int c = 0; c < n; ++c) {
                MdlDbColumn &col = result->columns[static_cast<size_t>(c)];
                const char *name = PQfname(res, c);
                copyText(col.name, codec_.in(name ? name : ""));
                typeOfOid(PQftype(res, c), PQfmod(res, c), col.type, col.length);
            }
            for (int r = 0; r < rows; ++r) {
                auto &row = result->rows[static_cast<size_t>(r)];
                row.reserve(static_cast<size_t>(n));
                for (int c = 0; c < n; ++c) {
                    if (PQgetisnull(res, r, c)) {
                        row.emplace_back(std::nullopt);
                        continue;
                    }
                    bool substituted = false;
                    std::string v = codec_.in(
                        std::string_view(PQgetvalue(res, r, c), static_cast<size_t>(PQgetlength(res, r, c))),
                        substituted);
                    if (substituted)
                        result->markSubstituted(static_cast<size_t>(r), c);
                    // char(n) comes back padded; the layer compares byte for byte.
                    if (PQftype(res, c) == BPCHAROID)
                        while (!v.empty() && v.back() == ' ')
                            v.pop_back();
                    row.emplace_back(std::move(v));
                }
            }
        }
        PQclear(res);
        return true;
    }

  public:
    bool describe(std::string_view table, std::vector<MdlDbColumn> &columns, std::string &error) override
    {
        Result r;
        // Unquoted names fold to lower case, so the project's tables are
        // found in any case the caller writes them.
        static const char *sql =
            "SELECT a.attname, a.atttypid::int, a.atttypmod FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
            "WHERE c.oid = to_regclass(lower($1)) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";
        std::string name(table);
        if (!mdlhost_dbIsIdentifier(name.c_str())) {
            error = "no such table: " + name;
            return false;
        }
        if (!run(sql, {name}, &r, error))
            return false;
        columns.clear();
        for (auto &row : r.rows) {
            MdlDbColumn col{};
            copyText(col.name, row[0].value_or(""));
            int64_t oid = 0, mod = -1;
            parseInt64(row[1].value_or("0"), oid);
            parseInt64(row[2].value_or("-1"), mod);
            typeOfOid(static_cast<Oid>(oid), static_cast<int>(mod), col.type, col.length);
            columns.push_back(col);
        }
        if (columns.empty()) {
            error = "no such table: " + name;
            return false;
        }
        return true;
    }

  private:
    PGconn *conn_;
    Codec codec_;
    long changes_ = 0;
};

} // namespace

std::unique_ptr<Backend> openPostgres(const std::string &conninfo, std::string &error)
{
    if (!pqApi().ok) {
        error = "PostgreSQL cannot be reached: " HOST_PQ_LIBRARY " cannot be loaded";
        return nullptr;
    }
    Codec codec;
    // A server that does not answer, or a connection that dies on the way,
    // is noticed within seconds.  These come before the caller's conninfo,
    // which may set each of them itself; so may the PG* variables.
    std::vector<const char *> keys, values;
    auto standard = [&](const char *key, const char *env, const char *value) {
        if (!env || !std::getenv(env)) {
            keys.push_back(key);
            values.push_back(value);
        }
    };
    standard("connect_timeout", "PGCONNECT_TIMEOUT", "10");
    standard("keepalives", nullptr, "1");
    standard("keepalives_idle", nullptr, "30");
    standard("keepalives_interval", nullptr, "10");
    standard("keepalives_count", nullptr, "3");
    keys.push_back("dbname");
    values.push_back(conninfo.c_str());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK || !setUpSession(conn, codec, error)) {
        if (error.empty())
            error = lastError(conn, nullptr, codec);
        PQfinish(conn);
        return nullptr;
    }
    return std::make_unique<Postgres>(conn, codec);
}

} // namespace mdlhost::db
