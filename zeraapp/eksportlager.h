// The export index's storage: its members and the tables that find them by
// id, by position and by end point live in an unlinked temporary file,
// written through a small buffer and read through a small cache, so the
// export's memory does not grow with the design.  The page cache holds
// what the kernel keeps of the file, not the process.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <queue>
#include <string>
#include <vector>

namespace eksport {

// Bytes appended to an unlinked temporary file and read back from
// anywhere.  When the file cannot be made, or a write to it fails, the
// bytes are kept in memory instead and feilet() says so.  A read that
// comes back short gives zeros, and tapt() says so from then on: the
// bytes read are not those written.
class TempLager {
  public:
    TempLager() = default;
    ~TempLager();
    TempLager(const TempLager &) = delete;
    TempLager &operator=(const TempLager &) = delete;

    // Makes the file in katalog (a folder name, with or without its
    // separator); false, the bytes then kept in memory, when it cannot.
    bool aapne(const std::string &katalog);
    void skriv(const void *p, size_t n);
    // n bytes from off, which must lie within storrelse(); direkte past
    // the block cache (for a caller that keeps what it reads).
    void les(uint64_t off, void *p, size_t n, bool direkte = false);
    uint64_t storrelse() const { return paaFil + buf.size() + minne.size(); }
    // Empties it, keeping its file.
    void tom();
    bool feilet() const { return feil; }
    bool tapt() const { return borte; }
    bool iMinne() const { return fd < 0; }
    void bytt(TempLager &o);

  private:
    static constexpr size_t SKRIV = 64 * 1024;
    static constexpr size_t BLOKK = 4096;
    static constexpr size_t PLASSER = 32;
    struct Plass {
        uint64_t blokk = ~uint64_t(0);
        char data[BLOKK];
    };
    void skyll();
    void tilMinne();
    void lesFil(uint64_t off, void *p, size_t n, bool direkte);

    int fd = -1;
    bool feil = false;
    bool borte = false;
    uint64_t paaFil = 0;       // bytes in the file
    std::vector<char> buf;     // bytes after them, not yet written
    std::vector<char> minne;   // every byte, when there is no file
    std::vector<Plass> cache;  // direct mapped by block number
};

// The folder the export's temporary files go to: ZVZERA_TEMP, else
// MS_TMP, else TMPDIR, else /tmp.
std::string tempKatalog();

// A multiset of records T (ordered by operator<) built by adds and looked
// up between them: added records are sorted in runs of RUN and written
// out; the first lookup after adds merges the runs into one sorted file.
// Lookups search that file and the records added since.
template <typename T> class SortertLager {
  public:
    static constexpr size_t RUN = 32768;

    bool aapne(const std::string &katalog)
    {
        // Both are tried: one may go to a file while the other cannot.
        const bool a = sortert.aapne(katalog);
        const bool b = runs.aapne(katalog);
        return a && b;
    }
    bool feilet() const { return sortert.feilet() || runs.feilet(); }
    // A read of the files came back short: lookups may give wrong members.
    bool tapt() const { return taptFoer || sortert.tapt() || runs.tapt(); }
    bool iMinne() const { return sortert.iMinne() || runs.iMinne(); }
    size_t size() const { return nSortert + nRuns + nye.size(); }

    void legg(const T &t)
    {
        if (nye.capacity() == 0)
            nye.reserve(RUN);
        if (nyeSortert && !nye.empty() && t < nye.back())
            nyeSortert = false;
        nye.push_back(t);
        if (nye.size() >= RUN)
            skrivRun();
    }

    // Calls f with the records from the first not below lav, in order,
    // while it returns true: first those of the file, then again from lav
    // those added since (all later adds than the file's).
    template <typename F> void fra(const T &lav, F &&f)
    {
        ordne();
        // The group that may hold the first record not below lav: the one
        // before the first group that starts at or above it.
        size_t g = size_t(std::lower_bound(grense.begin(), grense.end(), lav) - grense.begin());
        if (g > 0)
            g--;
        bool videre = true;
        for (bool forste = true; videre && g * GRUPPE < nSortert; g++, forste = false) {
            const Gruppe &s = gruppe(g);
            const T *i = forste ? std::lower_bound(s.p, s.p + s.n, lav) : s.p;
            for (; i != s.p + s.n && videre; ++i)
                videre = f(*i);
        }
        for (auto it = std::lower_bound(nye.begin(), nye.end(), lav); it != nye.end(); ++it)
            if (!f(*it))
                break;
    }

  private:
    // The file is read in groups of a block; the first record of each
    // group stays in memory, so a lookup reads one group.
    static constexpr size_t GRUPPE = 4096 / sizeof(T) > 0 ? 4096 / sizeof(T) : 1;
    static constexpr size_t GRUPPER = 64;
    struct Gruppe {
        size_t nr = ~size_t(0);
        size_t n = 0;
        T p[GRUPPE];
    };
    const Gruppe &gruppe(size_t g)
    {
        if (grupper.empty())
            grupper.resize(GRUPPER);
        Gruppe &s = grupper[g % GRUPPER];
        if (s.nr != g) {
            s.n = std::min(GRUPPE, nSortert - g * GRUPPE);
            sortert.les(uint64_t(g) * GRUPPE * sizeof(T), s.p, s.n * sizeof(T), true);
            s.nr = g;
        }
        return s;
    }

    void sorterNye()
    {
        if (!nyeSortert)
            std::stable_sort(nye.begin(), nye.end());
        nyeSortert = true;
    }

    void skrivRun()
    {
        sorterNye();
        runs.skriv(nye.data(), nye.size() * sizeof(T));
        runLengder.push_back(nye.size());
        nRuns += nye.size();
        nye.clear();
    }

    // Reads one sorted run in pieces.
    struct Leser {
        TempLager *l;
        uint64_t at, slutt; // in records
        std::vector<T> del;
        size_t i = 0;
        bool neste(size_t bit)
        {
            if (i < del.size())
                return true;
            if (at >= slutt)
                return false;
            size_t n = size_t(std::min<uint64_t>(bit, slutt - at));
            del.resize(n);
            l->les(at * sizeof(T), del.data(), n * sizeof(T));
            at += n;
            i = 0;
            return true;
        }
    };

    // The sorted file and every run merged into one sorted file.
    void ordne()
    {
        sorterNye();
        if (runLengder.empty())
            return;
        TempLager ut;
        const bool iFil = !sortert.iMinne() && !runs.iMinne();
        if (iFil)
            ut.aapne(tempKatalog());
        std::vector<Leser> lesere;
        lesere.push_back(Leser{&sortert, 0, nSortert, {}});
        uint64_t start = 0;
        for (size_t n : runLengder) {
            lesere.push_back(Leser{&runs, start, start + n, {}});
            start += n;
        }
        // About a megabyte of reading in all, at least a block per run.
        const size_t bit = std::max<size_t>(4096 / sizeof(T) + 1, (1u << 20) / sizeof(T) / lesere.size());
        using Hode = std::pair<T, size_t>;
        auto stoerre = [](const Hode &a, const Hode &b) {
            return b.first < a.first || (!(a.first < b.first) && b.second < a.second);
        };
        std::priority_queue<Hode, std::vector<Hode>, decltype(stoerre)> koe(stoerre);
        for (size_t k = 0; k < lesere.size(); k++)
            if (lesere[k].neste(bit))
                koe.push({lesere[k].del[lesere[k].i++], k});
        std::vector<T> utBuf;
        utBuf.reserve(4096);
        grense.clear();
        std::vector<Gruppe>().swap(grupper);
        for (size_t n = 0; !koe.empty(); n++) {
            Hode h = koe.top();
            koe.pop();
            if (n % GRUPPE == 0)
                grense.push_back(h.first);
            utBuf.push_back(h.first);
            if (utBuf.size() == utBuf.capacity()) {
                ut.skriv(utBuf.data(), utBuf.size() * sizeof(T));
                utBuf.clear();
            }
            Leser &l = lesere[h.second];
            if (l.neste(bit))
                koe.push({l.del[l.i++], h.second});
        }
        ut.skriv(utBuf.data(), utBuf.size() * sizeof(T));
        nSortert += nRuns;
        nRuns = 0;
        runLengder.clear();
        // A short read while merging went into the new file.
        taptFoer = taptFoer || sortert.tapt() || runs.tapt() || ut.tapt();
        runs.tom();
        sortert.bytt(ut);
    }

    TempLager sortert;
    size_t nSortert = 0;
    TempLager runs;
    size_t nRuns = 0;
    std::vector<size_t> runLengder;
    std::vector<T> nye;
    bool nyeSortert = true;
    bool taptFoer = false;
    std::vector<T> grense; // the first record of each group
    std::vector<Gruppe> grupper; // direct mapped by group number
};

} // namespace eksport
