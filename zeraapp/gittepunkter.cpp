// The given-points linkage.  Layout after the two header words, all
// little-endian 16-bit words:
//   version, piece number, piece count, point count, serial (two words,
//   low first), then per point N, E, H (four words each, IEEE double) and
//   its node code; padded to a multiple of four words.
#include "gittepunkter.h"

#include <cstring>

#include "dgn/mdlelem.h"

namespace {

// Six header words come before the first point: version, piece number, piece count, point count
// and the two words of the serial.
constexpr int HODE_ORD = 6;
// Each point takes thirteen words: four for each of N, E and H, then one for the node code.
constexpr int ORD_PER_PUNKT = 13;

// Appends the double's 64-bit pattern as four words, lowest first. memcpy moves the bits without a
// type-punning cast, so the value read back by lesDouble is bit-identical, NaN and signed zero
// included.
void leggTilDouble(std::vector<uint16_t> &ord, double v)
{
    uint64_t b = 0;
    memcpy(&b, &v, sizeof b);
    for (int i = 0; i < 4; i++)
        ord.push_back(static_cast<uint16_t>(b >> (16 * i)));
}

double lesDouble(const uint16_t *ord)
{
    uint64_t b = 0;
    for (int i = 0; i < 4; i++)
        b |= uint64_t(ord[i]) << (16 * i);
    double v = 0;
    memcpy(&v, &b, sizeof v);
    return v;
}

} // namespace

int LeggTilGitte(MSElement *el, const Gitte &g)
{
    // The null and point-count checks come before any word is built, so el is untouched on -1.
    if (el == nullptr || g.punkter.size() > size_t(GITTE_MAKS_PUNKTER))
        return -1;
    std::vector<uint16_t> ord;
    ord.push_back(GITTE_VERSJON);
    ord.push_back(g.stykke);
    ord.push_back(g.stykker);
    ord.push_back(static_cast<uint16_t>(g.punkter.size()));
    // A negative serial keeps its bit pattern through the uint32 cast, and LesGitte's int32 cast
    // restores it.
    const uint32_t s = static_cast<uint32_t>(g.serie);
    ord.push_back(static_cast<uint16_t>(s & 0xFFFFu));
    ord.push_back(static_cast<uint16_t>(s >> 16));
    for (const GittPunkt &p : g.punkter) {
        leggTilDouble(ord, p.n);
        leggTilDouble(ord, p.e);
        leggTilDouble(ord, p.h);
        ord.push_back(static_cast<uint16_t>(p.kp));
    }
    // The two linkage header words count toward the multiple of four. With no points, 6 + 2 = 8
    // words need no padding; with one point, 6 + 13 + 2 = 21 words get three zero words to reach
    // 24.
    while ((ord.size() + 2) % 4 != 0)
        ord.push_back(0);
    LinkageHeader hdr{LINKAGE_USER, GITTE_LINKAGE_ID};
    if (mdlLinkage_setWords(&hdr, int(ord.size()) + 2) != 0)
        return -1;
    return mdlLinkage_appendToElement(el, &hdr, ord.data());
}

bool LesGitte(const MSElement *el, Gitte &g)
{
    // g is reset first. A failure before the point loop leaves it at its defaults, while one
    // inside the loop leaves the header fields and the points read so far.
    g = Gitte{};
    const uint16_t *l = nullptr;
    int ord = 0;
    if (el == nullptr || mdlLinkage_findByID(&l, &ord, el, GITTE_LINKAGE_ID, 0) != 0 || l == nullptr)
        return false;
    // ord counts the two header words, which d skips. The length check comes before d[3] is read,
    // so a short linkage is never read past its end.
    const int data = ord - 2;
    if (data < HODE_ORD)
        return false;
    const uint16_t *d = l + 2;
    const int n = d[3];
    if (d[0] != GITTE_VERSJON || n > GITTE_MAKS_PUNKTER || HODE_ORD + n * ORD_PER_PUNKT > data)
        return false;
    // A piece number above the piece count marks the linkage as damaged.
    if (d[1] > d[2])
        return false;
    g.stykke = d[1];
    g.stykker = d[2];
    g.serie = static_cast<int32_t>(uint32_t(d[4]) | (uint32_t(d[5]) << 16));
    for (int i = 0; i < n; i++) {
        const uint16_t *p = d + HODE_ORD + i * ORD_PER_PUNKT;
        GittPunkt gp{lesDouble(p), lesDouble(p + 4), lesDouble(p + 8), static_cast<int16_t>(p[12])};
        if (!(gp.n == gp.n && gp.e == gp.e && gp.h == gp.h)) // NaN: damaged
            return false;
        g.punkter.push_back(gp);
    }
    return true;
}

int LeggTilTemakoder(MSElement *el, const std::vector<std::string> &koder)
{
    // ord[1] is the code count, raised only for codes that are kept. Empty codes neither count
    // toward TEMA_MAKS_KODER nor take room, so an eleventh non-empty code makes the call fail.
    std::vector<uint16_t> ord{TEMA_VERSJON, 0};
    for (const std::string &k : koder) {
        if (k.empty())
            continue;
        if (k.size() > size_t(TEMA_MAKS_TEGN) || ord[1] >= TEMA_MAKS_KODER)
            return -1;
        ord[1]++;
        ord.push_back(static_cast<uint16_t>(k.size()));
        // Two characters go in each word, the first in the low byte. "ABC" becomes a length word
        // 3, then 'A' | 'B' << 8, then 'C' with a zero high byte.
        for (size_t i = 0; i < k.size(); i += 2)
            ord.push_back(static_cast<uint16_t>(static_cast<unsigned char>(k[i]) |
                                                (i + 1 < k.size() ? static_cast<unsigned char>(k[i + 1]) << 8 : 0)));
    }
    // The element is checked only after the codes. When every code is empty, nothing is appended
    // and the result is -1.
    if (el == nullptr || ord[1] == 0)
        return -1;
    while ((ord.size() + 2) % 4 != 0)
        ord.push_back(0);
    LinkageHeader hdr{LINKAGE_USER, TEMA_LINKAGE_ID};
    if (mdlLinkage_setWords(&hdr, int(ord.size()) + 2) != 0)
        return -1;
    return mdlLinkage_appendToElement(el, &hdr, ord.data());
}

bool LesTemakoder(const MSElement *el, std::vector<std::string> &koder)
{
    koder.clear();
    const uint16_t *l = nullptr;
    int ord = 0;
    if (el == nullptr || mdlLinkage_findByID(&l, &ord, el, TEMA_LINKAGE_ID, 0) != 0 || l == nullptr)
        return false;
    const int data = ord - 2;
    const uint16_t *d = l + 2;
    if (data < 2 || d[0] != TEMA_VERSJON || d[1] > TEMA_MAKS_KODER)
        return false;
    int i = 2;
    // i walks the data words. Each code is checked against the length before its length word and
    // its (n + 1) / 2 character words are read, and padding after the last code is ignored. On a
    // failure, koder keeps the codes read before the damaged one.
    for (int k = 0; k < d[1]; k++) {
        if (i >= data)
            return false;
        const int n = d[i++];
        if (n < 1 || n > TEMA_MAKS_TEGN || i + (n + 1) / 2 > data)
            return false;
        std::string kode;
        for (int c = 0; c < n; c++)
            kode += static_cast<char>(c % 2 == 0 ? d[i + c / 2] & 0xFF : d[i + c / 2] >> 8);
        // A code holding a zero byte counts as damage, even though its length word allows it.
        if (kode.find('\0') != std::string::npos)
            return false;
        i += (n + 1) / 2;
        koder.push_back(kode);
    }
    return true;
}
