// The export index's temporary file: appends through a write buffer,
// reads through a small direct-mapped block cache, and a fall-back to
// memory when the file cannot be made or written.
#include "eksportlager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "sys/mdlsys.h"

namespace eksport {

// Closing the descriptor is the only cleanup needed, because aapne unlinked the file as soon as it
// was made.
TempLager::~TempLager()
{
    if (fd >= 0)
        close(fd);
}

bool TempLager::aapne(const std::string &katalog)
{
    // A second call keeps the open file and makes no new one.
    if (fd >= 0)
        return true;
    // An empty folder name means the current directory. The separator is added only when it is
    // missing.
    std::string mal = katalog.empty() ? std::string(".") : katalog;
    if (mal.back() != '/')
        mal += '/';
    mal += "zvzeraidxXXXXXX";
    // mkostemp rewrites the trailing X characters in place, so it needs a writable, NUL-terminated
    // copy of the template.
    std::vector<char> navn(mal.begin(), mal.end());
    navn.push_back('\0');
    int f = mkostemp(navn.data(), O_CLOEXEC);
    if (f < 0) {
        feil = true;
        return false;
    }
    // Nobody else needs its name, and it goes when the run does.
    unlink(navn.data());
    fd = f;
    // What was kept so far moves to the file.
    std::vector<char> foer;
    // Swapping the bytes out empties minne first. With fd now set, skriv sends them to the write
    // buffer rather than back into minne, and storrelse() is unchanged.
    foer.swap(minne);
    skriv(foer.data(), foer.size());
    return true;
}

void TempLager::bytt(TempLager &o)
{
    std::swap(fd, o.fd);
    std::swap(feil, o.feil);
    std::swap(borte, o.borte);
    std::swap(paaFil, o.paaFil);
    buf.swap(o.buf);
    minne.swap(o.minne);
    cache.swap(o.cache);
}

void TempLager::skriv(const void *p, size_t n)
{
    if (n == 0)
        return;
    const char *c = static_cast<const char *>(p);
    if (fd < 0) {
        minne.insert(minne.end(), c, c + n);
        return;
    }
    // The write buffer is reserved once. It is flushed when it reaches SKRIV, so a single large
    // skriv can leave it briefly larger than that.
    if (buf.capacity() == 0)
        buf.reserve(SKRIV);
    buf.insert(buf.end(), c, c + n);
    if (buf.size() >= SKRIV)
        skyll();
}

void TempLager::skyll()
{
    if (fd < 0 || buf.empty())
        return;
    size_t gjort = 0;
    while (gjort < buf.size()) {
        ssize_t r = pwrite(fd, buf.data() + gjort, buf.size() - gjort, off_t(paaFil + gjort));
        if (r < 0 && errno == EINTR)
            continue;
        // A result other than EINTR ends the write. The bytes already written are moved from buf
        // to paaFil first, so tilMinne reads back exactly what is on disk and then appends the
        // rest.
        if (r <= 0) {
            // A full disk: what was written comes back, the rest stays.
            paaFil += gjort;
            buf.erase(buf.begin(), buf.begin() + std::ptrdiff_t(gjort));
            tilMinne();
            return;
        }
        gjort += size_t(r);
    }
    // The block that held the file's end may be cached short.
    if (!cache.empty()) {
        Plass &pl = cache[(paaFil / BLOKK) % PLASSER];
        if (pl.blokk == paaFil / BLOKK)
            pl.blokk = ~uint64_t(0);
    }
    paaFil += buf.size();
    buf.clear();
}

void TempLager::tilMinne()
{
    feil = true;
    // The whole file is read back with direkte, bypassing the cache, and then the unwritten buffer
    // is appended. This keeps the byte order that storrelse() and les rely on.
    std::vector<char> alt(static_cast<size_t>(paaFil));
    lesFil(0, alt.data(), alt.size(), true);
    alt.insert(alt.end(), buf.begin(), buf.end());
    close(fd);
    fd = -1;
    paaFil = 0;
    std::vector<char>().swap(buf);
    std::vector<Plass>().swap(cache);
    minne.swap(alt);
}

void TempLager::lesFil(uint64_t off, void *p, size_t n, bool direkte)
{
    char *c = static_cast<char *>(p);
    // Direct reads and reads of a block or more go straight to pread. Shorter reads go through the
    // cache.
    if (n >= BLOKK || direkte) {
        size_t gjort = 0;
        while (gjort < n) {
            ssize_t r = pread(fd, c + gjort, n - gjort, off_t(off + gjort));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                feil = borte = true;
                memset(c + gjort, 0, n - gjort);
                return;
            }
            gjort += size_t(r);
        }
        return;
    }
    if (cache.empty())
        cache.resize(PLASSER);
    while (n > 0) {
        const uint64_t b = off / BLOKK;
        Plass &pl = cache[b % PLASSER];
        if (pl.blokk != b) {
            size_t gjort = 0;
            // Only the part of the block that the file holds is read. Example: with paaFil at
            // 10000, block 2 starts at 8192, so ventet is 1808.
            const size_t ventet = size_t(std::min<uint64_t>(BLOKK, paaFil - b * BLOKK));
            while (gjort < ventet) {
                ssize_t r = pread(fd, pl.data + gjort, ventet - gjort, off_t(b * BLOKK + gjort));
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0)
                    break;
                gjort += size_t(r);
            }
            // The slot stays marked as holding block b, so later reads of it return the same
            // zeros.
            if (gjort < ventet) {
                feil = borte = true;
                memset(pl.data + gjort, 0, BLOKK - gjort);
            }
            pl.blokk = b;
        }
        const size_t i = size_t(off % BLOKK);
        // Example: off 4090 and n 20 copy 6 bytes from block 0, then 14 bytes from block 1.
        const size_t k = std::min(n, BLOKK - i);
        memcpy(c, pl.data + i, k);
        c += k;
        off += k;
        n -= k;
    }
}

void TempLager::les(uint64_t off, void *p, size_t n, bool direkte)
{
    char *c = static_cast<char *>(p);
    if (n == 0)
        return;
    // The check is written as a subtraction so that off + n cannot overflow.
    if (off > storrelse() || n > storrelse() - off) {
        borte = true;
        memset(c, 0, n);
        return;
    }
    if (fd < 0) {
        memcpy(c, minne.data() + off, n);
        return;
    }
    // Bytes below paaFil come from the file. The rest come from the buffer at off - paaFil.
    if (off < paaFil) {
        const size_t k = size_t(std::min<uint64_t>(n, paaFil - off));
        lesFil(off, c, k, direkte);
        c += k;
        off += k;
        n -= k;
    }
    if (n > 0)
        memcpy(c, buf.data() + (off - paaFil), n);
}

void TempLager::tom()
{
    if (fd >= 0 && paaFil > 0 && ftruncate(fd, 0) != 0) {
        // Left as it is: it is written over from the start.
    }
    paaFil = 0;
    buf.clear();
    std::vector<char>().swap(minne);
    // The cached block numbers would otherwise return the old contents once new bytes are written
    // over them.
    for (Plass &pl : cache)
        pl.blokk = ~uint64_t(0);
}

std::string tempKatalog()
{
    char k[1024];
    // A variable counts only when the lookup returns 0 and its value is not empty.
    for (const char *navn : {"ZVZERA_TEMP", "MS_TMP"})
        if (mdlSystem_getenv(navn, k, int(sizeof k)) == 0 && k[0] != '\0')
            return k;
    const char *t = getenv("TMPDIR");
    return t != nullptr && t[0] != '\0' ? t : "/tmp";
}

} // namespace eksport
