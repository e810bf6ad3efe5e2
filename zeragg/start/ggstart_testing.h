// Fixtures shared by the GIS build's tests that run it through the host:
// small invented ZERA files and reading back what a job wrote.
#ifndef ZERAGG_START_GGSTART_TESTING_H
#define ZERAGG_START_GGSTART_TESTING_H

#include <fstream>
#include <sstream>
#include <string>

namespace ggstart {

// The whole file at p; "" when it cannot be read.
inline std::string lesAlt(const std::string &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// How many times del stands in tekst.
inline int antall(const std::string &tekst, const std::string &del)
{
    int n = 0;
    for (size_t p = tekst.find(del); p != std::string::npos; p = tekst.find(del, p + 1))
        ++n;
    return n;
}

// A two-point curve of theme tema, its place moved by n.
inline std::string kurve(int serie, const char *tema, int n)
{
    return ".KURVE " + std::to_string(serie) + ":\n..LTEMA " + tema + "\n..N\xD8H\n" + std::to_string(660000000 + n) +
           " 50000000 1000\n" + std::to_string(660001000 + n) + " 50001000 1000\n";
}

// A level-3 file in ISO 8859-1, unit 0.01, holding objekter.
inline std::string zera(const std::string &objekter)
{
    return ".HODE\n..TEGNSETT ISO8859-1\n..TRANSPAR\n...KOORDSYS 22\n...ORIGO-N\xD8 0 0\n...ENHET 0.01\n"
           "..OMR\xC5" "DE\n...MIN-N\xD8 6600000 500000\n...MAX-N\xD8 6601000 501000\n..ZERA-NIV\xC5 3\n" +
           objekter + ".SLUTT\n";
}

} // namespace ggstart

#endif
