// What the GIS benchmarks share: the seconds since a moment, and one
// statement run on the project with its failure said.
#ifndef ZERAGG_GGBENK_H
#define ZERAGG_GGBENK_H

#include <time.h>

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
