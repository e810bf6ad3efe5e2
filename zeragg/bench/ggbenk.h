// What the GIS benchmarks share: the seconds since a moment, and one
// statement run on the project with its failure said.
#ifndef ZERAGG_GGBENK_H
#define ZERAGG_GGBENK_H

#include <time.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

#include <chrono>
#include <cstdio>
#include <string>

#include "db/mdldb.h"

namespace ggbenk {

using Klokke = std::chrono::steady_clock;

inline double sekunder(Klokke::time_point fra) { return std::chrono::duration<double>(Klokke::now() - fra).count(); }

// The process's processor time in seconds: on a loaded machine the wall
// clock also counts the waits for a core.
inline double prosessorTid()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Under callgrind, the instructions of one timed part as a dump of its
// own (callgrind.out.PID.N, named by its part); elsewhere nothing.
inline void tellFraNaa()
{
#ifdef CALLGRIND_ZERO_STATS
    CALLGRIND_ZERO_STATS;
#endif
}
inline void tellingTil(const char *del)
{
#ifdef CALLGRIND_DUMP_STATS_AT
    CALLGRIND_DUMP_STATS_AT(del);
#else
    (void)del;
#endif
}

inline bool kjor(const std::string &sql)
{
    if (mdlDB_processSQL(sql.c_str()) == 0)
        return true;
    char feil[512];
    mdlDB_getErrorText(feil, sizeof feil);
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), feil);
    return false;
}

} // namespace ggbenk

#endif
