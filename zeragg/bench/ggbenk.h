// What the GIS benchmarks share: the seconds since a moment, and one
// statement run on the project with its failure said.
#ifndef ZERAGG_GGBENK_H
#define ZERAGG_GGBENK_H

#include <chrono>
#include <cstdio>
#include <string>

#include "db/mdldb.h"

namespace ggbenk {

using Klokke = std::chrono::steady_clock;

inline double sekunder(Klokke::time_point fra) { return std::chrono::duration<double>(Klokke::now() - fra).count(); }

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
