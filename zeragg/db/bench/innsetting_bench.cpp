// Inserts through the layer into a table that grows: the time of the first
// 1000 and of the last 1000 of N.  Reports, never fails on a figure.
//
//   innsetting_bench PROJECT [N] [bufret|ubufret]
// PROJECT is a new SQLite file or "pg:" and a connection string to an
// empty database.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/mdlapp.h"
#include "gis/mdlgis.h"
#include "sys/mdlsys.h"
#include "zeraggdb.h"

// Both answer 0 for any name without reading anything.
extern "C" int LesHodeFraDatabase(const char *) { return 0; }
extern "C" int LesGenAttrFraDatabase(const char *) { return 0; }

// True only when the statement succeeds; otherwise the statement and the host's error text go to
// stderr, so a setup failure names its cause before main returns 1.
static bool Kjor(const char *sql)
{
    if (mdlDB_processSQL(sql) == 0)
        return true;
    char feil[512];
    mdlDB_getErrorText(feil, sizeof feil);
    std::fprintf(stderr, "%s: %s\n", sql, feil);
    return false;
}

int main(int argc, char **argv)
{
    mdlhost_initialize();
    if (argc < 2) {
        std::fprintf(stderr, "innsetting_bench PROJECT [N] [bufret|ubufret]\n");
        return 2;
    }
    const char *prosjekt = argv[1];
    // N defaults to 100000; a non-numeric N reads as 0, and the loop then never runs and prints
    // nothing.
    long n = argc > 2 ? std::atol(argv[2]) : 100000;
    // The run is cached unless the third argument is exactly "ubufret".
    bool bufret = argc <= 3 || std::string(argv[3]) != "ubufret";
    if (mdlhost_gisCreateProject(prosjekt) != 0 || LagZeraTabeller() != 0 ||
        !Kjor("insert into category (mslink, cname) values (1, 'Veg')") ||
        !Kjor("insert into ugcategory (category, dgnfex) values (1, 'dgn')") ||
        !Kjor("create table vei (mslink integer primary key, navn varchar(40), kode integer, hoyde double precision)"))
        return 1;
    // Only the cached run enters vei in ugtable_cat, as entity 10; that row is the difference
    // between the two modes.
    if (bufret && !Kjor("insert into ugtable_cat (tablename, entitynum) values ('vei', 10)"))
        return 1;
    if (mdlMapProject_open(prosjekt) != 0 || KobleTilGeoGraphics() != 0)
        return 1;
    using Klokke = std::chrono::steady_clock;
    Klokke::time_point start;
    for (long i = 0; i < n; ++i) {
        // With N = 100000 the windows are rows 0–999 and 99000–99999. With N = 1000 both hit i =
        // 999 once, and only the "first" line prints. Below 1000, i = 999 never comes, and the
        // last line times every row.
        if (i == 0 || i == n - 1000)
            start = Klokke::now();
        DbKolonne *rad = nullptr;
        int antall = 0;
        // rad[0], mslink, is left without a value, so SettInnRad numbers the row itself; columns
        // 1–3 follow the create statement's order.
        if (HentKolonneListe(&rad, &antall, "vei") != 0)
            return 1;
        SettKolonneVerdi(&rad[1], ("rad " + std::to_string(i)).c_str());
        SettKolonneVerdi(&rad[2], std::to_string(i % 97).c_str());
        SettKolonneVerdi(&rad[3], "12.5");
        // alltidSettInn = 1: always an insert, never an update.
        if (SettInnRad("vei", rad, antall, 1) != 0)
            return 1;
        FrigiRad(rad, antall);
        if (i == 999 || i == n - 1) {
            double ms = std::chrono::duration<double, std::milli>(Klokke::now() - start).count();
            std::printf("%s %s: %s 1000 of %ld: %.0f ms\n", mdlhost_dbServerType() == MDLDB_SERVER_POSTGRESQL ? "PostgreSQL" : "SQLite",
                        bufret ? "cached" : "uncached", i == 999 ? "first" : "last", n, ms);
        }
    }
    FrigiGGDatabase();
    mdlMapProject_close();
    return 0;
}
