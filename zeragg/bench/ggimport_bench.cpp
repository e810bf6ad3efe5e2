// The GIS import of a generated ZERA file with attribute lines, timed
// beside its floors in the same run.  A program that reports; it never
// fails on a figure.
//
//   ggimport_bench [N] [pg:CONNINFO]
//
// N objects (100,000 by default).  PostgreSQL is measured when a
// connection string is given here or in GGIMPORT_BENCH_PG (a server where
// the user may create a database: one is made for the run and dropped);
// host/db/testing/pgcluster.sh start FILE makes a throw-away one.
//
//   (a) the GIS import into a SQLite project, into the map files of a map
//   (b) floor: the same rows inserted by a bare loop in one transaction
//       (sqlite3, a prepared statement per table)
//   (c) floor: the same import into a project whose features have no
//       table, so the engine, the features and the design files without rows
//   (d) the GIS import into a PostgreSQL project
//   (e) floor: a bare COPY of the rows (d) made, into tables with the
//       same keys and indexes
//
// What is timed is the engine, the storage and the rows: the import of one
// file as one command (as the keyin runs it) and the last commit of the
// rows, with the work files closed.  The
// import run's frame (preparation, registering the file, finishing) adds
// work per file, not per element, and is left out.
#include <sqlite3.h>
#include <libpq-fe.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "brukerdata.h"
#include "dgnbenk.h"
#include "ggbenk.h"
#include "dgnskriv.h"
#include "ggimport.h"
#include "ggmodul_testing.h"
#include "gis/mdlgis.h"
#include "kartmotor.h"
#include "kommandoer.h"
#include "mdlhost.h"
#include "zeraggdb.h"
#include "zvlibmain.h"
#include "zvzera.h"
#include "zvlibtext.h"

namespace {

namespace fs = std::filesystem;
using ggbenk::Klokke;

// The tables the import writes rows into.
const char *const radTabeller[] = {"veg", "fastmerke", "genattr", "andre_egenskaper", "hode"};

using ggbenk::kjor;
using ggbenk::sekunder;

// ---- project ---------------------------------------------------------------------------
// Two categories with a map extension each, a line feature and a point
// feature (with its cell) with their tables, a join to a table of road
// types, ZERA_GG rows for the names that are not the columns' own (the
// table of the lines no column takes and its join come with the ZERA
// tables); medTabeller false: the same features without tables.
bool lagProsjekt(const std::string &prosjekt, const std::string &celler, bool medTabeller)
{
    if (mdlhost_gisCreateProject(prosjekt.c_str()) != 0 || LagZeraTabeller() != 0)
        return false;
    std::vector<std::string> sql = {
        "insert into category (mslink, cname, indexname) values (1, 'Veg', 'indeks.dgn')",
        "insert into ugcategory (category, dgnfex) values (1, 'dgn')",
        "insert into category (mslink, cname, indexname) values (2, 'Fastmerker', 'indeksfm.dgn')",
        "insert into ugcategory (category, dgnfex) values (2, 'fm')",
        "create table veg (mslink integer primary key, vegnr integer, navn varchar(60), klasse_a integer, "
        "klasse_b integer, typeid integer, hoyde double precision, mapid integer, hodeid integer, attribid integer, "
        "kp1 integer, kp2 integer)",
        "create table fastmerke (mslink integer primary key, punktnr varchar(20), eier varchar(40), "
        "mapid integer, hodeid integer, attribid integer)",
        "create table vegtyper (mslink integer primary key, navn varchar(40))",
        "insert into vegtyper (mslink, navn) values (1, 'Riksveg')",
        "insert into vegtyper (mslink, navn) values (2, 'Fylkesveg')",
        "insert into vegtyper (mslink, navn) values (3, 'Kommunal')",
        "insert into vegtyper (mslink, navn) values (4, 'Privat')",
        "insert into ugtable_cat (tablename, entitynum) values ('veg', 10)",
        "insert into ugtable_cat (tablename, entitynum) values ('fastmerke', 11)",
        "insert into ugtable_cat (tablename, entitynum) values ('vegtyper', 12)",
        "insert into ugjoin_cat (table0, index0, table1, index1, value1) "
        "values ('VEG', 'TYPEID', 'VEGTYPER', 'MSLINK', 'NAVN')",
        "insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste) values ('navn', 'GATE', 1, 0)",
        "insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste) values ('klasse_a', 'KLASSE', 1, 0)",
        "insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste) values ('klasse_b', 'KLASSE', 2, 0)",
        "insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste) values ('typeid', 'VEGTYPE', 1, 0)",
        std::string("insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
                    "newdup) values (1, '3001L', 'Vegkant', 1, ") +
            (medTabeller ? "'veg'" : "null") + ", 0, 'Vegkant', 3, 1, 0)",
        std::string("insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
                    "newdup, celllibrary, fcellname, cellscale) values (2, '2101P', 'Fastmerke', 2, ") +
            (medTabeller ? "'fastmerke'" : "null") + ", 0, 'Fastmerke', 5, 0, 0, '" + celler + "', 'KRYSS', 1)",
        "insert into ugfeature (feature) values (1)",
        "insert into ugfeature (feature) values (2)",
    };
    for (const std::string &s : sql)
        if (!kjor(s))
            return false;
    return true;
}

// ---- the import ------------------------------------------------------------------------

struct Import {
    double sekunder = -1;
    double prosessor = -1; // processor seconds of the same span
    long rader = 0; // rows in the tables of radTabeller
};

long tellRader()
{
    long sum = 0;
    for (const char *t : radTabeller) {
        char svar[MDLDB_VALUE_SIZE];
        if (mdlDB_sqlQuery(svar, (std::string("select count(*) from ") + t).c_str()) == 0)
            sum += std::atol(svar);
    }
    return sum;
}

// One GIS import of zera into map kart of the project, in a design file of
// its own; the project is closed afterwards.
Import importer(const char *del, const std::string &dir, const std::string &prosjekt, const std::string &zera,
                const std::string &kart, zeraBrukerGrensesnittData &d)
{
    Import ut;
    std::string dgn = dir + "/" + kart + "-aktiv.dgn";
    DPoint3d o{0, 0, 0};
    if (mdlhost_dgnCreateFile(dgn.c_str(), 0, 1000.0, "m", &o) != 0 || mdlSystem_newDesignFile(dgn.c_str()) != 0)
        return ut;
    if (mdlMapProject_open(prosjekt.c_str()) != 0 || KobleTilGeoGraphics() != 0) {
        std::fprintf(stderr, "%s: the project does not open\n", prosjekt.c_str());
        return ut;
    }
    NullstillGGImportMaal();
    zeraGGData->kartIndeks = -1;
    GeoProject *p = geoProject_getActive();
    for (int i = 0; zeraGGData->kategoriValgt && i < geoProject_getCategoryCount(p); ++i)
        zeraGGData->kategoriValgt[i] = 1;
    // Into the map named, one work file per category.
    d.importMaal = 0;
    zeraGGBrukerGrensesnittData->kartnavnModus = 1;
    zvlib::copyText(zeraGGData->valgtKartnavn, kart.c_str());
    ggLagredeElementer = mdlDArray_create(sizeof(NyeFeaturesPost));
    mdlhost_clearTextWindow();

    // One command, as the keyin runs it: the design files' writes are one
    // transaction each.
    ggbenk::tellFraNaa();
    auto start = Klokke::now();
    double cpuStart = ggbenk::prosessorTid();
    mdlhost_dgnBeginCommand();
    int rc = ImporterTilAktivTegning(zera.c_str());
    int fullfort = GGRaderFullfor();
    GGFjernLenkerTilFeiledeRader();
    int slutt = mdlhost_dgnEndCommand(1);
    for (int i = 0; i < zeraGGData->antallKartFiler; ++i)
        if (zeraGGData->kartFiler[i].arbeidsfil) {
            mdlWorkDgn_closeFile(zeraGGData->kartFiler[i].arbeidsfil);
            zeraGGData->kartFiler[i].arbeidsfil = 0;
        }
    ut.sekunder = sekunder(start);
    ut.prosessor = ggbenk::prosessorTid() - cpuStart;
    ggbenk::tellingTil(del);

    if (rc != 0 || fullfort != 0 || slutt != 0)
        std::fprintf(stderr, "%s: the import answered %d, the rows' commit %d, the command's %d\n",
                     prosjekt.c_str(), rc, fullfort, slutt);
    std::string tekst = mdlhost_textWindow();
    if (!tekst.empty())
        std::fprintf(stderr, "%s: text window: %.400s%s\n", prosjekt.c_str(), tekst.c_str(),
                     tekst.size() > 400 ? "..." : "");
    ut.rader = tellRader();
    mdlDArray_destroy(ggLagredeElementer);
    ggLagredeElementer = nullptr;
    FrigiGGImportMaal();
    frigiGGModul();
    mdlRefFile_detach(REFERENCE_ALL);
    mdlhost_closeDesignFile();
    return ut;
}

// ---- floor on SQLite -------------------------------------------------------------------

struct Verdi {
    int type = SQLITE_NULL;
    sqlite3_int64 heltall = 0;
    double dobbel = 0;
    std::string tekst;
};
struct Tabell {
    std::string navn, skjema;
    int kolonner = 0;
    std::vector<std::vector<Verdi>> rader;
};

// The rows the import made, as stored, with each table's statement.
std::vector<Tabell> lesSqliteRader(const std::string &fil)
{
    std::vector<Tabell> ut;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(fil.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return ut;
    }
    for (const char *navn : radTabeller) {
        Tabell t;
        t.navn = navn;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "select sql from sqlite_schema where type = 'table' and name = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, navn, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            t.skjema = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, ("select * from " + t.navn).c_str(), -1, &st, nullptr);
        t.kolonner = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto &rad = t.rader.emplace_back(static_cast<size_t>(t.kolonner));
            for (int k = 0; k < t.kolonner; ++k) {
                Verdi &v = rad[static_cast<size_t>(k)];
                v.type = sqlite3_column_type(st, k);
                if (v.type == SQLITE_INTEGER)
                    v.heltall = sqlite3_column_int64(st, k);
                else if (v.type == SQLITE_FLOAT)
                    v.dobbel = sqlite3_column_double(st, k);
                else if (v.type != SQLITE_NULL)
                    v.tekst.assign(reinterpret_cast<const char *>(sqlite3_column_text(st, k)),
                                   static_cast<size_t>(sqlite3_column_bytes(st, k)));
            }
        }
        sqlite3_finalize(st);
        ut.push_back(std::move(t));
    }
    sqlite3_close_v2(db);
    return ut;
}

// The rows into a new file with the same tables and the host's settings,
// by a prepared statement per table in one transaction; seconds (and the
// processor's in prosessor), -1 on a failure.
double settInnSqlite(const std::string &fil, const std::vector<Tabell> &tabeller, double &prosessor)
{
    prosessor = -1;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(fil.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    for (const Tabell &t : tabeller)
        if (t.skjema.empty() || sqlite3_exec(db, t.skjema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            return -1;
        }
    bool ok = true;
    ggbenk::tellFraNaa();
    auto start = Klokke::now();
    double cpuStart = ggbenk::prosessorTid();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const Tabell &t : tabeller) {
        std::string sql = "insert into " + t.navn + " values (";
        for (int k = 0; k < t.kolonner; ++k)
            sql += k ? ",?" : "?";
        sql += ")";
        sqlite3_stmt *st = nullptr;
        ok = ok && sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK;
        for (size_t r = 0; ok && r < t.rader.size(); ++r) {
            for (int k = 0; k < t.kolonner; ++k) {
                const Verdi &v = t.rader[r][static_cast<size_t>(k)];
                if (v.type == SQLITE_INTEGER)
                    sqlite3_bind_int64(st, k + 1, v.heltall);
                else if (v.type == SQLITE_FLOAT)
                    sqlite3_bind_double(st, k + 1, v.dobbel);
                else if (v.type == SQLITE_NULL)
                    sqlite3_bind_null(st, k + 1);
                else
                    sqlite3_bind_text(st, k + 1, v.tekst.data(), static_cast<int>(v.tekst.size()), SQLITE_STATIC);
            }
            ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_reset(st) == SQLITE_OK;
        }
        sqlite3_finalize(st);
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    double s = sekunder(start);
    prosessor = ok ? ggbenk::prosessorTid() - cpuStart : -1;
    ggbenk::tellingTil("(b) floor: the rows by a bare loop");
    if (!ok)
        std::fprintf(stderr, "bare inserts: %s\n", sqlite3_errmsg(db));
    sqlite3_close_v2(db);
    return ok ? s : -1;
}

// ---- floor on PostgreSQL ---------------------------------------------------------------

bool pgKjor(PGconn *c, const std::string &sql)
{
    PGresult *r = PQexec(c, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(c));
    PQclear(r);
    return ok;
}

// A value in COPY's text format.
void copyVerdi(std::string &linje, const char *v)
{
    for (; *v; ++v) {
        switch (*v) {
        case '\\': linje += "\\\\"; break;
        case '\t': linje += "\\t"; break;
        case '\n': linje += "\\n"; break;
        case '\r': linje += "\\r"; break;
        default: linje += *v;
        }
    }
}

// The rows the import made, as COPY lines per table (read before the
// timing), then copied into tables made like the import's with their keys,
// indexes and constraints (the import's inserts keep them up too), in one
// transaction; seconds, -1 on a failure.
double copyPg(PGconn *c)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> tabeller;
    for (const char *navn : radTabeller) {
        std::string kopi = std::string("benk_") + navn;
        if (!pgKjor(c, "create table " + kopi + " (like " + navn + " including all)"))
            return -1;
        PGresult *r = PQexec(c, (std::string("select * from ") + navn).c_str());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s: %s", navn, PQerrorMessage(c));
            PQclear(r);
            return -1;
        }
        std::vector<std::string> linjer;
        for (int i = 0; i < PQntuples(r); ++i) {
            std::string linje;
            for (int k = 0; k < PQnfields(r); ++k) {
                if (k)
                    linje += '\t';
                if (PQgetisnull(r, i, k))
                    linje += "\\N";
                else
                    copyVerdi(linje, PQgetvalue(r, i, k));
            }
            linje += '\n';
            linjer.push_back(std::move(linje));
        }
        PQclear(r);
        tabeller.emplace_back(kopi, std::move(linjer));
    }
    auto start = Klokke::now();
    bool ok = pgKjor(c, "begin");
    for (auto &[navn, linjer] : tabeller) {
        PGresult *r = PQexec(c, ("copy " + navn + " from stdin").c_str());
        ok = ok && PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!ok)
            break;
        for (const std::string &l : linjer)
            ok = ok && PQputCopyData(c, l.data(), static_cast<int>(l.size())) == 1;
        ok = PQputCopyEnd(c, nullptr) == 1 && ok;
        while ((r = PQgetResult(c)) != nullptr) {
            ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
    }
    ok = pgKjor(c, ok ? "commit" : "rollback") && ok;
    double s = sekunder(start);
    if (!ok)
        std::fprintf(stderr, "COPY: %s", PQerrorMessage(c));
    return ok ? s : -1;
}

// ---- report --------------------------------------------------------------------------------

// Wall clock, then the processor time where it is known (cpu >= 0).
void linje(const char *hva, double s, long elementer, long rader, double cpu = -1)
{
    if (s < 0) {
        std::printf("  %-46s failed\n", hva);
        return;
    }
    std::printf("  %-46s %8.3f s %9.0f elements/s", hva, s, elementer / s);
    if (rader > 0)
        std::printf(" %9.0f rows/s", rader / s);
    if (cpu >= 0)
        std::printf("  [processor %.3f s, %.0f elements/s]", cpu, cpu > 0 ? elementer / cpu : 0.0);
    std::printf("\n");
}

void forhold(const char *hva, double a, double b)
{
    if (a > 0 && b > 0)
        std::printf("  %-46s %8.2f\n", hva, a / b);
}

} // namespace

int main(int argc, char **argv)
{
    mdlhost_initialize();
    long n = argc > 1 ? std::atol(argv[1]) : 100000;
    if (n < 1) {
        std::fprintf(stderr, "ggimport_bench [N] [pg:CONNINFO]\n");
        return 2;
    }
    std::string pg = argc > 2 ? argv[2] : (getenv("GGIMPORT_BENCH_PG") ? getenv("GGIMPORT_BENCH_PG") : "");
    if (pg.rfind("pg:", 0) == 0)
        pg = pg.substr(3);

    std::string dir = (fs::temp_directory_path() / "ggimport_bench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr)
        return 1;
    std::string zera = dir + "/gis.zer", celler = dir + "/zvzera.cel";
    dgnbenk::lagGGZeraFil(zera, n);
    dgnbenk::lagCellebibliotek(celler);
    DPoint3d o{0, 0, 0};
    if (mdlhost_dgnCreateFile((dir + "/seed2d.dgn").c_str(), 0, 1000.0, "m", &o) != 0)
        return 1;
    FILE *tema = fopen((dir + "/tema.tem").c_str(), "wb");
    if (!tema || fputs(dgnbenk::temaTekst, tema) == EOF || fclose(tema) != 0)
        return 1;
    MdlDesc *app = mdlhost_registerApplication("ZVZERA", ZERA_SOURCE_DIR "/zeragg/zvzeragg.rsc");
    mdlhost_setCurrMdlDesc(app);
    static zeraBrukerGrensesnittData d{};
    dgnbenk::settBrukerData(d, celler);
    for (const char *v : {"MDLHOST_GISSEEDDIR", "MDLHOST_GISMAPDIR", "MDLHOST_GISINDEXDIR"})
        mdlSystem_defineCfgVar(v, (dir + "/").c_str());
    zvlib::copyText(d.seedFil, (dir + "/seed2d.dgn").c_str());
    zvlib::copyText(d.zeraFil, zera.c_str());
    zvlib::copyText(d.temaFil, (dir + "/tema.tem").c_str());
    zvlib::copyText(d.loggFil, (dir + "/import.log").c_str());
    d.punktModus = 1;
    d.hode.koordsys = 22;
    d.hode.minN = 6600000;
    d.hode.minE = 500000;
    d.hode.maxN = 6700000;
    d.hode.maxE = 600000;
    batchModus = 1;
    lagreNivaa4 = 0;

    long lines = n - n / 5;
    std::printf("GIS import of %ld objects (%ld lines, %ld points), %.1f MB, into one map of two categories\n", n,
                lines, n / 5, static_cast<double>(fs::file_size(zera)) / 1e6);

    // (c) first, so each import finds the file in the page cache.
    std::string uten = dir + "/utenrader.db", med = dir + "/prosjekt.db";
    Import c = lagProsjekt(uten, celler, false)
                   ? importer("(c) floor: the import without rows", dir, uten, zera, "UtenRader", d)
                   : Import{};
    Import a = lagProsjekt(med, celler, true) ? importer("(a) GIS import", dir, med, zera, "Kart", d) : Import{};
    double bCpu = -1;
    double b = a.sekunder >= 0 ? settInnSqlite(dir + "/gulv.db", lesSqliteRader(med), bCpu) : -1;
    std::printf("SQLite (%ld rows)\n", a.rader);
    linje("(a) GIS import", a.sekunder, n, a.rader, a.prosessor);
    linje("(b) floor: the rows by a bare loop, one commit", b, n, a.rader, bCpu);
    linje("(c) floor: the import without rows", c.sekunder, n, 0, c.prosessor);
    forhold("(a) / (b)", a.sekunder, b);
    forhold("(a) / (c)", a.sekunder, c.sekunder);
    forhold("(a) / ((b) + (c))", a.sekunder, b + c.sekunder);
    if (b >= 0)
        forhold("processor: (a) / ((b) + (c))", a.prosessor, bCpu + c.prosessor);

    if (pg.empty()) {
        std::printf("PostgreSQL: no database given (GGIMPORT_BENCH_PG or the second argument); skipped\n");
    } else {
        std::string db = "ggimport_bench_" + std::to_string(getpid());
        PGconn *admin = PQconnectdb(pg.c_str());
        if (PQstatus(admin) != CONNECTION_OK || !pgKjor(admin, "create database " + db)) {
            std::printf("PostgreSQL: %s: %s; skipped\n", pg.c_str(), PQerrorMessage(admin));
        } else {
            std::string prosjekt = "pg:" + pg + " dbname=" + db;
            Import dd = lagProsjekt(prosjekt, celler, true)
                            ? importer("(d) PostgreSQL GIS import", dir, prosjekt, zera, "KartPg", d)
                            : Import{};
            mdlhost_dbClose();
            double e = -1;
            PGconn *c2 = PQconnectdb((pg + " dbname=" + db).c_str());
            if (dd.sekunder >= 0 && PQstatus(c2) == CONNECTION_OK)
                e = copyPg(c2);
            PQfinish(c2);
            std::printf("PostgreSQL (%ld rows)\n", dd.rader);
            linje("(d) GIS import", dd.sekunder, n, dd.rader, dd.prosessor);
            linje("(e) floor: COPY of the rows, one commit", e, n, dd.rader);
            forhold("(d) / (e)", dd.sekunder, e);
            forhold("((d) - (c)) / (e): the rows' part over COPY", dd.sekunder - c.sekunder, e);
            pgKjor(admin, "drop database if exists " + db);
        }
        PQfinish(admin);
    }
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak resident %.0f MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
    std::printf("target: (a) >= 50000 elements/s and within 2x of its floor; (d) within 3x of (e)\n");
    mdlhost_dbClose();
    std::error_code ec;
    if (!getenv("GGIMPORT_BENCH_KEEP"))
        fs::remove_all(dir, ec);
    else
        std::printf("files kept in %s\n", dir.c_str());
    return 0;
}
