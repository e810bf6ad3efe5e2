/* The reader's platform fast paths, in one place: searches and byte masks
   16 bytes at a time on SSE2, digits joined in registers on x86-64, and a
   window of a file read with pread on unix.  Each has a portable form
   beside it, which other processors take, and every build configured with
   ZERA_PORTABLE (CI runs the engine's tests once that way).  The parser
   files call only what is declared here.

   Where a fast path is a whole search, the function does it on either
   side.  Where it is a road of its own through the parser (64 bytes of
   lines at a time, coordinate lines read whole), a constant below tells
   whether to take it; the portable forms of its pieces are exact but slow,
   and only there so that both sides compile. */
#ifndef KARTMOTOR_PLATTFORM_H
#define KARTMOTOR_PLATTFORM_H

#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#if defined(__SSE2__) && !defined(ZERA_PORTABLE)
#define ZERA_SSE2 1
#include <emmintrin.h>
#endif
#if defined(ZERA_SSE2) && defined(__x86_64__)
#define ZERA_X86_64 1
#endif
#if (defined(__unix__) || defined(__APPLE__)) && !defined(ZERA_PORTABLE)
#define ZERA_UNIX 1
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plattform {

#if defined(ZERA_SSE2)
inline constexpr bool SSE2 = true;
#else
inline constexpr bool SSE2 = false;
#endif
/* The coordinate lines read whole: the byte masks, and eight digits
   joined from one load, which needs the low byte first. */
#if defined(ZERA_SSE2) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
inline constexpr bool HELE_PUNKTLINJER = true;
#else
inline constexpr bool HELE_PUNKTLINJER = false;
#endif
#if defined(ZERA_X86_64)
inline constexpr bool SIFFER16 = true;
#else
inline constexpr bool SIFFER16 = false;
#endif

// --- searches ------------------------------------------------------------------------

/* The first '.' in [p, end), or end: the next line's dots are near, while a
   coordinate block may hold none for long, which the C library's search
   crosses faster. */
inline const char *finn_prikk(const char *p, const char *end)
{
#if defined(ZERA_SSE2)
    const __m128i prikk = _mm_set1_epi8('.');
    for (int i = 0; i < 2 && end - p >= 16; i++, p += 16) {
        unsigned m = (unsigned)_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), prikk));
        if (m != 0)
            return p + __builtin_ctz(m);
    }
#endif
    const char *q = (const char *)memchr(p, '.', (size_t)(end - p));
    return q != nullptr ? q : end;
}

/* Past the whole 16-byte blocks from p that hold no key boundary (NUL, tab,
   LF, VT, FF, CR, blank, ':'): the first boundary when a block holds one,
   else where fewer than 16 bytes are left before end.  The portable side
   leaves p as it is; the caller searches on byte by byte. */
inline const char *forbi_uten_grense(const char *p, const char *end)
{
#if defined(ZERA_SSE2)
    const __m128i blank = _mm_set1_epi8(' '), kolon = _mm_set1_epi8(':'), null = _mm_setzero_si128();
    const __m128i ni = _mm_set1_epi8(9), tretten = _mm_set1_epi8(13);
    for (; end - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // tab, LF, VT, FF and CR are 9 to 13
        __m128i kontroll = _mm_and_si128(_mm_cmpeq_epi8(_mm_subs_epu8(v, tretten), null),
                                         _mm_cmpeq_epi8(_mm_subs_epu8(ni, v), null));
        __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, kolon)),
                                 _mm_or_si128(_mm_cmpeq_epi8(v, null), kontroll));
        unsigned bits = (unsigned)_mm_movemask_epi8(m);
        if (bits != 0)
            return p + __builtin_ctz(bits);
    }
#else
    (void)end;
#endif
    return p;
}

/* The first LF in [p, slutt), or slutt: attribute lines are short, so they
   are searched 16 bytes at a time without a call. */
inline const char *linjeslutt(const char *p, const char *slutt)
{
#if defined(ZERA_SSE2)
    for (; slutt - p >= 16; p += 16) {
        unsigned m = (unsigned)_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), _mm_set1_epi8('\n')));
        if (m != 0)
            return p + __builtin_ctz(m);
    }
#endif
    while (p < slutt && *p != '\n')
        p++;
    return p;
}

/* The first LF, CR or NUL (and '!' with UTROP) at or after p.  The block's
   terminator ends the search; the block has room to read 16 bytes past it. */
template <bool UTROP> const char *finn_spesiell(const char *p)
{
#if defined(ZERA_SSE2)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    const __m128i utrop = _mm_set1_epi8('!');
    for (;; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, nul));
        if (UTROP)
            m = _mm_or_si128(m, _mm_cmpeq_epi8(v, utrop));
        unsigned bits = (unsigned)_mm_movemask_epi8(m);
        if (bits != 0)
            return p + __builtin_ctz(bits);
    }
#else
    while (*p != '\n' && *p != '\r' && *p != '\0' && (!UTROP || *p != '!'))
        p++;
    return p;
#endif
}

// --- 64 bytes of lines at a time (taken when SSE2) -------------------------------------

/* The bytes of the 64 at p that matter to a run of lines, one bit each. */
struct Masker {
    uint64_t lf, cr, prikk, annet; // annet: NUL, and '!' when asked
};
inline Masker masker64(const char *p, bool utrop)
{
    Masker m{0, 0, 0, 0};
#if defined(ZERA_SSE2)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), prikk = _mm_set1_epi8('.');
    const __m128i nul = _mm_setzero_si128(), bang = _mm_set1_epi8(utrop ? '!' : '\0');
    for (int i = 0; i < 4; i++) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
        int s = 16 * i;
        m.lf |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf)) << s;
        m.cr |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(x, cr)) << s;
        m.prikk |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(x, prikk)) << s;
        m.annet |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, nul), _mm_cmpeq_epi8(x, bang)))
                   << s;
    }
#else
    for (int i = 0; i < 64; i++) {
        const uint64_t b = (uint64_t)1 << i;
        m.lf |= p[i] == '\n' ? b : 0;
        m.cr |= p[i] == '\r' ? b : 0;
        m.prikk |= p[i] == '.' ? b : 0;
        m.annet |= p[i] == '\0' || (utrop && p[i] == '!') ? b : 0;
    }
#endif
    return m;
}

/* The LFs of the 64 bytes at p, one bit each, when none of them is a '.',
   CR, NUL or (when asked) '!'; else all bits set. */
inline uint64_t lf_uten_spesielle(const char *p, bool utrop)
{
#if defined(ZERA_SSE2)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), prikk = _mm_set1_epi8('.');
    const __m128i nul = _mm_setzero_si128(), bang = _mm_set1_epi8(utrop ? '!' : '\0');
    __m128i spesiell = nul;
    uint64_t linjer = 0;
    for (int i = 0; i < 4; i++) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
        linjer |= (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf)) << (16 * i);
        spesiell = _mm_or_si128(spesiell, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, prikk), _mm_cmpeq_epi8(x, cr)),
                                                       _mm_or_si128(_mm_cmpeq_epi8(x, nul), _mm_cmpeq_epi8(x, bang))));
    }
    return _mm_movemask_epi8(spesiell) == 0 ? linjer : ~(uint64_t)0;
#else
    const Masker m = masker64(p, utrop);
    return (m.prikk | m.cr | m.annet) == 0 ? m.lf : ~(uint64_t)0;
#endif
}

/* 16 bytes from s to d, which may run past the ends the caller needs. */
inline void kopier16(char *d, const char *s)
{
#if defined(ZERA_SSE2)
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_loadu_si128(reinterpret_cast<const __m128i *>(s)));
#else
    memcpy(d, s, 16);
#endif
}

// --- coordinate lines read whole (taken when HELE_PUNKTLINJER) --------------------------

/* Digit, LF and blank masks of the 16 bytes at p, one bit each. */
struct Masker16 {
    unsigned siffer, lf, blank;
};
inline Masker16 masker16(const char *p)
{
#if defined(ZERA_SSE2)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8('0'));
    return {(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d)),
            (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n'))),
            (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')))};
#else
    Masker16 m{0, 0, 0};
    for (int i = 0; i < 16; i++) {
        m.siffer |= (unsigned)(p[i] - '0') < 10u ? 1u << i : 0;
        m.lf |= p[i] == '\n' ? 1u << i : 0;
        m.blank |= p[i] == ' ' ? 1u << i : 0;
    }
    return m;
#endif
}

/* The value of the n (1 to 15) decimal digits that end at e, the 16 bytes
   before e readable: one load, the bytes before the number masked off, and
   pairs, fours and eights joined across the register. */
inline uint64_t siffer16(const char *e, unsigned n)
{
#if defined(ZERA_X86_64)
    alignas(16) static const uint8_t maske[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                                  0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m128i null = _mm_setzero_si128();
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(e - 16));
    x = _mm_and_si128(_mm_sub_epi8(x, _mm_set1_epi8('0')),
                      _mm_loadu_si128(reinterpret_cast<const __m128i *>(maske + n)));
    const __m128i ti = _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1);
    __m128i v = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(x, null), ti),
                                _mm_madd_epi16(_mm_unpackhi_epi8(x, null), ti));
    v = _mm_madd_epi16(v, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
    v = _mm_packs_epi32(v, v);
    v = _mm_madd_epi16(v, _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
    const uint64_t w = (uint64_t)_mm_cvtsi128_si64(v);
    return (w & 0xFFFFFFFFull) * 100000000ull + (w >> 32);
#else
    uint64_t v = 0;
    for (const char *p = e - n; p < e; p++)
        v = v * 10 + (uint64_t)(*p - '0');
    return v;
#endif
}

/* The values of two numbers of one to fifteen digits that end at a and b
   (with na and nb digits, 16 bytes before each readable) into t[0] and
   t[1]: on x86-64 as the two lanes of one register, the last joins and the
   conversion to double done for both at once.  Below 2^52 a whole number
   converts exactly by the exponent trick. */
inline void siffer16_par(const char *a, unsigned na, const char *b, unsigned nb, double t[2])
{
#if defined(ZERA_X86_64)
    alignas(16) static const uint8_t maske[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                                  0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m128i null = _mm_setzero_si128();
    const __m128i ti = _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1);
    const __m128i hundre = _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1);
    auto fire = [&](const char *e, unsigned n) { // four groups of four digits, 32 bits each
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(e - 16));
        x = _mm_and_si128(_mm_sub_epi8(x, _mm_set1_epi8('0')),
                          _mm_loadu_si128(reinterpret_cast<const __m128i *>(maske + n)));
        __m128i v = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(x, null), ti),
                                    _mm_madd_epi16(_mm_unpackhi_epi8(x, null), ti));
        return _mm_madd_epi16(v, hundre);
    };
    // High and low eight digits of a, then of b.
    const __m128i v = _mm_madd_epi16(_mm_packs_epi32(fire(a, na), fire(b, nb)),
                                     _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
    const __m128i sum = _mm_add_epi64(_mm_mul_epu32(v, _mm_set1_epi32(100000000)), _mm_srli_epi64(v, 32));
    const __m128d to = _mm_sub_pd(_mm_castsi128_pd(_mm_or_si128(sum, _mm_set1_epi64x(0x4330000000000000ll))),
                                  _mm_set1_pd(4503599627370496.0));
    t[0] = _mm_cvtsd_f64(to);
    t[1] = _mm_cvtsd_f64(_mm_unpackhi_pd(to, to));
#else
    t[0] = (double)(int64_t)siffer16(a, na);
    t[1] = (double)(int64_t)siffer16(b, nb);
#endif
}

// --- points two at a time ---------------------------------------------------------------

/* From point i on, two points at a time while two are left: true when one of
   them has a coordinate beyond maks or no number (|x| <= maks is false for a
   NaN).  i is left at the first point not looked at; the portable side looks
   at none. */
inline bool par_utenfor(const double *n, const double *e, const double *h, int32_t antall, double maks, int32_t &i)
{
#if defined(ZERA_SSE2)
    const __m128d grense = _mm_set1_pd(maks);
    const __m128d abs = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    for (; i + 2 <= antall; i += 2) {
        __m128d inne = _mm_and_pd(_mm_cmple_pd(_mm_and_pd(_mm_loadu_pd(&n[i]), abs), grense),
                                  _mm_cmple_pd(_mm_and_pd(_mm_loadu_pd(&e[i]), abs), grense));
        inne = _mm_and_pd(inne, _mm_cmple_pd(_mm_and_pd(_mm_loadu_pd(&h[i]), abs), grense));
        if (_mm_movemask_pd(inne) != 3)
            return true;
    }
#else
    (void)n;
    (void)e;
    (void)h;
    (void)antall;
    (void)maks;
    (void)i;
#endif
    return false;
}

/* The extent of antall (4 or more) points two at a time: min and max of n
   and e, of h the largest and the smallest above 0 (HUGE_VAL for none).
   False when it cannot be told so: fewer than 4 points, the portable side,
   or a zero among the results, where the first of 0 and -0 must win, which
   the lanes cannot tell; the caller then reads them one at a time. */
struct Utstrekning {
    double nMin, nMax, eMin, eMax, hMin, hMax;
};
inline bool utstrekning_par(const double *n, const double *e, const double *h, int32_t antall, Utstrekning &u)
{
#if defined(ZERA_SSE2)
    if (antall < 4)
        return false;
    const __m128d null = _mm_setzero_pd(), ingen = _mm_set1_pd(HUGE_VAL);
    __m128d nLo = _mm_set1_pd(n[0]), nHi = nLo, eLo = _mm_set1_pd(e[0]), eHi = eLo, hLo = ingen, hHi = null;
    int32_t i = 0;
    for (; i + 2 <= antall; i += 2) {
        __m128d vn = _mm_loadu_pd(&n[i]), ve = _mm_loadu_pd(&e[i]), vh = _mm_loadu_pd(&h[i]);
        nLo = _mm_min_pd(vn, nLo);
        nHi = _mm_max_pd(vn, nHi);
        eLo = _mm_min_pd(ve, eLo);
        eHi = _mm_max_pd(ve, eHi);
        hHi = _mm_max_pd(vh, hHi);
        __m128d over = _mm_cmpgt_pd(vh, null);
        hLo = _mm_min_pd(_mm_or_pd(_mm_and_pd(over, vh), _mm_andnot_pd(over, ingen)), hLo);
    }
    double a[2], b[2];
    auto samle = [&](__m128d lo, __m128d hi, double &mn, double &mx) {
        _mm_storeu_pd(a, lo);
        _mm_storeu_pd(b, hi);
        mn = a[1] < a[0] ? a[1] : a[0];
        mx = b[1] > b[0] ? b[1] : b[0];
    };
    samle(nLo, nHi, u.nMin, u.nMax);
    samle(eLo, eHi, u.eMin, u.eMax);
    samle(hLo, hHi, u.hMin, u.hMax);
    return !(u.nMin == 0.0 || u.nMax == 0.0 || u.eMin == 0.0 || u.eMax == 0.0);
#else
    (void)n;
    (void)e;
    (void)h;
    (void)antall;
    (void)u;
    return false;
#endif
}

// --- files ------------------------------------------------------------------------------

/* The length of fp's file when it is a regular file whose every byte a
   window can reach; -1 otherwise, and always on the portable side, which
   reads every file in blocks. */
inline long fil_lengde(FILE *fp)
{
#if defined(ZERA_UNIX)
    struct stat st;
    if (fp != nullptr && fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= LONG_MAX)
        return (long)st.st_size;
#else
    (void)fp;
#endif
    return -1;
}

/* Reads lengde bytes of fp's file from start into buf, whatever the stream's
   own position; false when the file is shorter now or cannot be read (and
   always on the portable side, where fil_lengde gave no length). */
inline bool les_vindu(FILE *fp, char *buf, size_t lengde, long start)
{
#if defined(ZERA_UNIX)
    size_t lest = 0;
    while (lest < lengde) {
        ssize_t n = pread(fileno(fp), buf + lest, lengde - lest, start + (off_t)lest);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        lest += (size_t)n;
    }
    return true;
#else
    (void)fp;
    (void)buf;
    (void)lengde;
    (void)start;
    return false;
#endif
}

} // namespace plattform

#endif
