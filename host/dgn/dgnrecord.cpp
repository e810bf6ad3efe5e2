// Descriptors as the design-file store keeps them: each element's record
// in its encodings (raw, without zero z values, whole or near-whole
// coordinates, tags by runs of zeros, packed), read back bit for bit, and
// the descriptor nodes every module allocates and frees.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/mdlbase.h"
#include "dgnstore_int.h"

namespace mdlhost::dgn {

// --- records ----------------------------------------------------------------------
//
// Each element of a record starts with a word: its encoding in bits 0-7 and
// its number of direct components above.  Then the element:
//   0  its bytes
//   1  a linear element whose z values are all 0, stored without them
//   2  a linear element whose coordinates are whole numbers (map data in
//      millimetres): x and y as differences from the previous vertex,
//      zigzag varints; z all 0 and not stored
//   3  as 2 with z
//   4  a tag: its header as it is, then the rest as pairs of a count of zero
//      bytes and a count of bytes that follow as they are (varints); the
//      fixed name fields are mostly zeros (written in a file of the layout
//      that reads it)
//   5  a linear element whose coordinates are each within a few steps of a
//      double of a whole number (map data scaled by a decimal unit): per
//      coordinate that number as a difference from the previous vertex's
//      and the distance of the coordinate's bits from that double's, zigzag
//      varints; z all 0 and not stored (written in a file of the layout that
//      reads it)
//   6  as 5 with z
//   7  packed (written in a file of the layout that reads it): a byte telling
//      how the vertices are kept, then the first 56 bytes as 14 words, each
//      xor its usual value (the size for the attribute offset, by-level
//      symbology, 3D) as a zigzag varint of the signed word; then the bytes
//      from 56 as 8-byte slots in groups of four behind a byte of 2-bit
//      marks: zero, the same bits as the slot three before, a number near a
//      whole one (the whole one's difference from the slot three before's,
//      doubled, its low bit set when a distance in bits follows), or the
//      bytes as they are; bytes short of a slot follow as they are.  A
//      linear element whose coordinates are all near whole numbers has its
//      count and spare word as varints and its vertices as such numbers from
//      the range's low corner (z left out when all are +0, kept once when
//      all are the same; a coordinate not near one as a distance of 0 and its
//      bytes), with slots before and after them.  The top element of a
//      record in a file of one row an element may leave its vertices out
//      (its count and spare word stay) when its feature geometry gives them
//      back bit for bit; the reader is then given that geometry.
// Encodings 1-7 keep every byte they do not compute, so every element reads
// back bit for bit.

namespace {

constexpr uint32_t kRaw = 0;
constexpr uint32_t kLinearXY = 1;
constexpr uint32_t kWholeXY = 2;
constexpr uint32_t kWholeXYZ = 3;
constexpr uint32_t kZeroRuns = 4;
constexpr uint32_t kNearXY = 5;
constexpr uint32_t kNearXYZ = 6;
constexpr uint32_t kPacked = 7;
// How a packed element keeps its vertices: as slots, or near whole numbers
// without z, with it, or with one z for all.
constexpr uint8_t kSlotVertices = 0;
constexpr uint8_t kNearVertsXY = 1;
constexpr uint8_t kNearVertsXYZ = 2;
constexpr uint8_t kNearVertsOneZ = 3; // as XY, every z the bits of the first
constexpr uint8_t kOuterVertices = 4; // none: the feature geometry holds them
// The words of the element and display headers before the range.
constexpr size_t kPackedWords = 14;
constexpr size_t kRangeAt = kPackedWords * 4; // 56
constexpr size_t kSlotMarks = 4;              // slots behind each mark byte
constexpr uint8_t kSlotZero = 0, kSlotSame = 1, kSlotNear = 2, kSlotRaw = 3;
// Bounds of encodings 5 and 6, so a coordinate takes at most 7 bytes there
// (5 and 2), never more than its 8 as it is.
constexpr int64_t kNearStep = int64_t(1) << 34;
constexpr int64_t kNearBits = int64_t(1) << 13;
// Zeros shorter than this stay inside the bytes around them.
constexpr size_t kMinZeroRun = 4;
constexpr uint32_t kMaxComponents = 0xFFFFFF;
// Whole numbers up to this size convert to and from doubles exactly, and
// their differences fit 64 bits.
constexpr double kMaxWhole = 9007199254740992.0; // 2^53

// A whole number that comes back bit for bit from an integer (not -0).
inline bool isWhole(double v)
{
    return std::fabs(v) < kMaxWhole && double(int64_t(v)) == v && !(v == 0 && std::signbit(v));
}

// Writes z at p (at most 10 bytes); returns the byte after it.
uint8_t *putUVarint(uint8_t *p, uint64_t z)
{
    while (z >= 0x80) {
        *p++ = uint8_t(z | 0x80);
        z >>= 7;
    }
    *p++ = uint8_t(z);
    return p;
}

bool getUVarint(const uint8_t *&p, const uint8_t *end, uint64_t &v)
{
    uint64_t z = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (p == end)
            return false;
        uint8_t b = *p++;
        z |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            v = z;
            return true;
        }
    }
    return false;
}

// v zigzagged, so small negative numbers stay short.
uint8_t *putVarint(uint8_t *p, int64_t v) { return putUVarint(p, (uint64_t(v) << 1) ^ uint64_t(v >> 63)); }

bool getVarint(const uint8_t *&p, const uint8_t *end, int64_t &v)
{
    uint64_t z = 0;
    if (!getUVarint(p, end, z))
        return false;
    v = int64_t(z >> 1) ^ -int64_t(z & 1);
    return true;
}

uint64_t bitsOf(double v)
{
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

// v as a whole number w (a difference from last within kNearStep) and the
// distance d of its bits from double(w)'s (within kNearBits).
inline bool nearWhole(double v, int64_t last, int64_t &w, int64_t &d)
{
    if (!(std::fabs(v) < kMaxWhole))
        return false;
    // Any rounding will do: the reader takes w as stored.
    w = int64_t(v + std::copysign(0.5, v));
    d = int64_t(bitsOf(v) - bitsOf(double(w)));
    const int64_t step = int64_t(uint64_t(w) - uint64_t(last));
    return step > -kNearStep && step < kNearStep && d > -kNearBits && d < kNearBits;
}

uint32_t encodingOf(const MSElement &el, bool allowNear)
{
    if (!isLinear(elementType(&el)))
        return kRaw;
    // The vertices must lie inside the element before they are looked at.
    const Linear_elm &l = el.linear;
    if (l.numVerts > MAX_VERTICES ||
        offsetof(Linear_elm, vertice) + size_t(l.numVerts) * sizeof(DPoint3d) > elementBytes(&el))
        return kRaw;
    bool flat = true, whole = true, wholeZ = true, near = allowNear;
    int64_t last[3] = {0, 0, 0};
    for (uint32_t i = 0; i < l.numVerts; i++) {
        const DPoint3d &p = l.vertice[i];
        uint64_t zbits;
        memcpy(&zbits, &p.z, sizeof zbits);
        flat = flat && zbits == 0;
        whole = whole && isWhole(p.x) && isWhole(p.y);
        wholeZ = wholeZ && isWhole(p.z);
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; near && k < 3; k++) {
            int64_t d;
            near = nearWhole(c[k], last[k], last[k], d);
        }
        if (!flat && !whole && !near)
            return kRaw;
    }
    if (whole && (flat || wholeZ))
        return flat ? kWholeXY : kWholeXYZ;
    if (near)
        return flat ? kNearXY : kNearXYZ;
    return flat ? kLinearXY : kRaw;
}

// The bytes of v that are zero, as 0x80 in each (no false ones).
inline uint64_t zeroBytes(uint64_t v)
{
    const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((v & low7) + low7) | v | low7);
}

inline uint64_t wordAt(const uint8_t *p)
{
    uint64_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

constexpr bool kLittle = std::endian::native == std::endian::little;

// The first byte at or after from that is not zero, else bytes.
inline size_t skipZeros(const uint8_t *p, size_t from, size_t bytes)
{
    for (; kLittle && from + 8 <= bytes; from += 8)
        if (uint64_t v = wordAt(p + from); v != 0)
            return from + size_t(std::countr_zero(v)) / 8;
    while (from < bytes && p[from] == 0)
        from++;
    return from;
}

// Where the zeros that end p[first, bytes) begin (bytes when it ends in
// none).
inline size_t zeroTail(const uint8_t *p, size_t first, size_t bytes)
{
    size_t tail = bytes;
    for (; kLittle && tail >= first + 8; tail -= 8)
        if (uint64_t v = wordAt(p + tail - 8); v != 0)
            return tail - size_t(std::countl_zero(v)) / 8;
    while (tail > first && p[tail - 1] == 0)
        tail--;
    return tail;
}

// The first q in [from, limit) where kMinZeroRun zero bytes begin inside
// bytes, else limit.  Eight bytes are looked at a time, each window
// overlapping the last so that no run is missed.
inline size_t firstZeroRun(const uint8_t *p, size_t from, size_t limit, size_t bytes)
{
    static_assert(kMinZeroRun == 4, "the word test looks for four zero bytes");
    size_t q = from;
    for (; kLittle && q < limit && q + 8 <= bytes; q += 5) {
        uint64_t z = zeroBytes(wordAt(p + q));
        if (uint64_t r = z & (z >> 8) & (z >> 16) & (z >> 24); r != 0) { // runs starting at byte 0 .. 4
            size_t at = q + size_t(std::countr_zero(r)) / 8;
            return at < limit ? at : limit;
        }
    }
    for (; q < limit && q + kMinZeroRun <= bytes; q++)
        if (p[q] == 0 && p[q + 1] == 0 && p[q + 2] == 0 && p[q + 3] == 0)
            return q;
    return limit;
}

// The bytes of an element after its header as zero runs, at w (room for
// 2 * bytes + 16); the end, or null when that would not be shorter than the
// bytes.  Bytes run up to the next kMinZeroRun zeros or the zeros that end
// the element; shorter zeros stay inside them.  This runs per tag.
uint8_t *putZeroRuns(uint8_t *w, const uint8_t *p, size_t bytes)
{
    uint8_t *const start = w;
    const size_t tail = zeroTail(p, sizeof(Elm_hdr), bytes);
    size_t i = sizeof(Elm_hdr);
    while (i < bytes) {
        size_t from = skipZeros(p, i, bytes);
        size_t end = from < bytes ? firstZeroRun(p, from, tail, bytes) : from;
        w = putVarint(w, int64_t(from - i));
        w = putVarint(w, int64_t(end - from));
        memcpy(w, p + from, end - from);
        w += end - from;
        i = end;
        if (size_t(w - start) >= bytes - sizeof(Elm_hdr))
            return nullptr;
    }
    return w;
}

// Bytes of output a node of that many bytes may take before it is known
// (no more than the largest element: a damaged size is refused later).
size_t nodeRoom(size_t bytes, bool tryRuns)
{
    bytes = std::min<size_t>(bytes, MAX_ELEMENT_SIZE);
    return 4 + (tryRuns ? 2 * bytes + 16 : bytes + 8);
}

bool mayTryRuns(const MSElement &el, bool compactTags)
{
    return compactTags && elementType(&el) == ATTRIBUTE_ELM;
}

// Tags keep their zero runs; every other element is packed where allowed.
inline bool mayPack(const MSElement &el, bool packed) { return packed && elementType(&el) != ATTRIBUTE_ELM; }

// Room for a packed element of that many bytes: its words may take 70 bytes
// for 56, its slots a mark byte per 32, vertices no more than they are.
size_t packedRoom(size_t bytes)
{
    bytes = std::min<size_t>(bytes, MAX_ELEMENT_SIZE);
    return 4 + bytes + bytes / 4 + 96;
}

// What word i of the first 14 usually holds (the attribute offset: the size,
// no linkages), so that it is stored as a zero.
inline uint32_t usualWord(size_t i, uint32_t size)
{
    switch (i) {
    case 2:
        return size;
    case 7:
        return ELM_PROP_3D;
    case 8:
        return COLOR_BYLEVEL;
    case 9:
        return WEIGHT_BYLEVEL;
    case 10:
        return uint32_t(STYLE_BYLEVEL);
    default:
        return 0;
    }
}

// The whole numbers a packed linear element's vertices count from: its
// range's low corner, whatever bytes stand there (the reader has them by
// then).
void vertexBase(const uint8_t *el, int64_t base[3])
{
    for (int k = 0; k < 3; k++) {
        double v;
        memcpy(&v, el + kRangeAt + 8 * k, sizeof v);
        base[k] = std::fabs(v) < kMaxWhole ? int64_t(v + std::copysign(0.5, v)) : 0;
    }
}

// c as a whole number counted from last and, when not exactly it, the
// distance of c's bits; false (nothing written) when c is not near one.  At
// most 8 bytes (the bounds of nearWhole).
inline bool putNear(uint8_t *&w, double c, int64_t &last)
{
    int64_t whole = 0, d = 0;
    if (!nearWhole(c, last, whole, d))
        return false;
    const int64_t step = int64_t(uint64_t(whole) - uint64_t(last));
    const uint64_t z = (uint64_t(step) << 1) ^ uint64_t(step >> 63);
    w = putUVarint(w, z << 1 | (d != 0 ? 1 : 0));
    if (d != 0)
        w = putVarint(w, d);
    last = whole;
    return true;
}

// A vertex coordinate: as putNear, or a distance of 0 (never written by
// putNear) and the coordinate's bytes as they are.
void putVertex(uint8_t *&w, double c, int64_t &last)
{
    if (putNear(w, c, last))
        return;
    *w++ = 1;
    *w++ = 0;
    memcpy(w, &c, sizeof c);
    w += sizeof c;
}

bool getNear(const uint8_t *&v, const uint8_t *end, int64_t &last, uint64_t &bits, bool vertex = false)
{
    uint64_t z = 0;
    if (!getUVarint(v, end, z))
        return false;
    const uint64_t s = z >> 1;
    const int64_t step = int64_t(s >> 1) ^ -int64_t(s & 1);
    // Wrapping: a damaged step gives a wrong number, not undefined behaviour.
    last = int64_t(uint64_t(last) + uint64_t(step));
    bits = bitsOf(double(last));
    if (z & 1) {
        int64_t d = 0;
        if (!getVarint(v, end, d))
            return false;
        if (d == 0) {
            if (!vertex || size_t(end - v) < sizeof bits)
                return false;
            memcpy(&bits, v, sizeof bits);
            v += sizeof bits;
        }
        bits += uint64_t(d);
    }
    return true;
}

// The last zero or near-whole slot of each of three lanes (x, y, z of the
// range and of the points that follow it).
struct Lanes {
    int64_t whole[3] = {0, 0, 0};
    uint64_t bits[3] = {0, 0, 0};
};

inline int laneOf(size_t at) { return int((at - kRangeAt) / 8 % 3); }

// Bytes [from, to) of the element at p as slots, the bytes short of a slot
// as they are.
uint8_t *putSlots(uint8_t *w, const uint8_t *p, size_t from, size_t to, Lanes &lanes)
{
    uint8_t *marks = nullptr;
    size_t n = 0;
    for (size_t at = from; at + 8 <= to; at += 8, n++) {
        if (n % kSlotMarks == 0) {
            marks = w++;
            *marks = 0;
        }
        const int lane = laneOf(at);
        const uint64_t bits = wordAt(p + at);
        uint8_t mark = kSlotRaw;
        if (bits == 0) {
            mark = kSlotZero;
            lanes.whole[lane] = 0;
            lanes.bits[lane] = 0;
        } else if (bits == lanes.bits[lane]) {
            mark = kSlotSame;
        } else {
            double c;
            memcpy(&c, &bits, sizeof c);
            int64_t last = lanes.whole[lane];
            uint8_t *back = w;
            if (putNear(w, c, last) && w - back < 8) {
                mark = kSlotNear;
                lanes.whole[lane] = last;
                lanes.bits[lane] = bits;
            } else {
                w = back;
                memcpy(w, &bits, sizeof bits);
                w += sizeof bits;
            }
        }
        *marks = uint8_t(*marks | mark << (2 * (n % kSlotMarks)));
    }
    const size_t rest = (to - from) % 8;
    memcpy(w, p + to - rest, rest);
    return w + rest;
}

bool getSlots(const uint8_t *&v, const uint8_t *end, uint8_t *dst, size_t from, size_t to, Lanes &lanes)
{
    uint8_t marks = 0;
    size_t n = 0;
    for (size_t at = from; at + 8 <= to; at += 8, n++) {
        if (n % kSlotMarks == 0) {
            if (v == end)
                return false;
            marks = *v++;
        }
        const int lane = laneOf(at);
        uint64_t bits = 0;
        switch ((marks >> (2 * (n % kSlotMarks))) & 3) {
        case kSlotZero:
            lanes.whole[lane] = 0;
            lanes.bits[lane] = 0;
            break;
        case kSlotSame:
            bits = lanes.bits[lane];
            break;
        case kSlotNear:
            if (!getNear(v, end, lanes.whole[lane], bits))
                return false;
            lanes.bits[lane] = bits;
            break;
        default:
            if (size_t(end - v) < sizeof bits)
                return false;
            memcpy(&bits, v, sizeof bits);
            v += sizeof bits;
            break;
        }
        memcpy(dst + at, &bits, sizeof bits);
    }
    const size_t rest = (to - from) % 8;
    if (size_t(end - v) < rest)
        return false;
    memcpy(dst + to - rest, v, rest);
    v += rest;
    return true;
}

// How a packed element keeps its vertices: near whole numbers counting from
// the range's low corner when no more than a quarter of the coordinates are
// not near one (a curve's outer control points), else as slots.  This gives
// the shape the near way would take (flat, one z or all three); putPacked
// counts the coordinates not near a whole number as it writes them and
// falls back to slots past the quarter.
uint8_t vertexShape(const MSElement &el)
{
    const size_t head = offsetof(Linear_elm, vertice);
    const size_t bytes = elementBytes(&el);
    const Linear_elm &l = el.linear;
    if (!isLinear(elementType(&el)) || bytes < head || l.numVerts > MAX_VERTICES ||
        head + size_t(l.numVerts) * sizeof(DPoint3d) > bytes)
        return kSlotVertices;
    if (l.numVerts == 0)
        return kNearVertsXY;
    const uint64_t z0 = bitsOf(l.vertice[0].z);
    for (uint32_t i = 1; i < l.numVerts; i++)
        if (bitsOf(l.vertice[i].z) != z0)
            return kNearVertsXYZ;
    return z0 == 0 ? kNearVertsXY : kNearVertsOneZ;
}

// The vertices of a linear element near whole numbers (mode: one of the
// near ways) at w; nullptr when more than a quarter of the coordinates,
// counting the z of each vertex however it is kept, are not near one.
uint8_t *putNearVertices(uint8_t *w, const Linear_elm &l, const uint8_t *p, uint8_t mode)
{
    const uint32_t n = l.numVerts;
    int64_t last[3];
    vertexBase(p, last);
    size_t far = 0;
    // One z for all: near for each vertex when near for the first, as the
    // count from the same whole number gives the same answer every time.
    if (mode != kNearVertsXYZ && n > 0) {
        int64_t whole, d;
        if (!nearWhole(l.vertice[0].z, last[2], whole, d))
            far = n;
    }
    const size_t most = 3 * size_t(n); // far may reach a quarter of 3n coordinates
    if (4 * far > most)
        return nullptr;
    if (mode == kNearVertsOneZ && n > 0)
        putVertex(w, l.vertice[0].z, last[2]);
    // One coordinate as putVertex; false past the quarter.
    auto put = [&](double c, int64_t &from) {
        if (putNear(w, c, from))
            return true;
        if (4 * ++far > most)
            return false;
        *w++ = 1;
        *w++ = 0;
        memcpy(w, &c, sizeof c);
        w += sizeof c;
        return true;
    };
    int64_t x = last[0], y = last[1], z = last[2];
    if (mode == kNearVertsXYZ) {
        for (uint32_t i = 0; i < n; i++)
            if (!put(l.vertice[i].x, x) || !put(l.vertice[i].y, y) || !put(l.vertice[i].z, z))
                return nullptr;
    } else {
        for (uint32_t i = 0; i < n; i++)
            if (!put(l.vertice[i].x, x) || !put(l.vertice[i].y, y))
                return nullptr;
    }
    return w;
}

// The element at p of that many bytes packed at w (room: packedRoom); with
// outer its vertices are left out (the caller checked that they can be).
uint8_t *putPacked(uint8_t *w, const MSElement &el, size_t bytes, bool outer = false)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&el);
    uint8_t shape = bytes >= kRangeAt ? vertexShape(el) : kSlotVertices;
    if (outer && shape != kSlotVertices)
        shape = kOuterVertices;
    uint8_t *const start = w;
    for (uint8_t mode = shape;; mode = kSlotVertices) {
        w = start;
        *w++ = mode;
        const size_t words = std::min(bytes, kRangeAt) / 4;
        for (size_t i = 0; i < words; i++) {
            uint32_t v;
            memcpy(&v, p + 4 * i, sizeof v);
            w = putVarint(w, int32_t(v ^ usualWord(i, el.ehdr.elementSize)));
        }
        if (bytes < kRangeAt) {
            memcpy(w, p + 4 * words, bytes - 4 * words);
            return w + (bytes - 4 * words);
        }
        Lanes lanes;
        if (mode == kSlotVertices)
            return putSlots(w, p, kRangeAt, bytes, lanes);
        const size_t count = offsetof(Linear_elm, numVerts), head = offsetof(Linear_elm, vertice);
        w = putSlots(w, p, kRangeAt, count, lanes);
        const Linear_elm &l = el.linear;
        w = putUVarint(w, l.numVerts);
        w = putUVarint(w, l.reserved);
        if (mode != kOuterVertices)
            w = putNearVertices(w, l, p, mode);
        if (w != nullptr)
            return putSlots(w, p, head + l.numVerts * sizeof(DPoint3d), bytes, lanes);
    }
}

// A packed element from v into dst, vertices left out taken from outer;
// false when the bytes do not hold together.  Nothing is written past the
// size its words give.
bool getPacked(const uint8_t *&v, const uint8_t *end, uint8_t *dst, const OuterVertices *outer)
{
    if (v == end)
        return false;
    const uint8_t mode = *v++;
    if (mode > kOuterVertices || (mode == kOuterVertices && outer == nullptr))
        return false;
    uint32_t words[kPackedWords] = {};
    size_t count = kPackedWords, bytes = 0;
    for (size_t i = 0; i < count; i++) {
        int64_t x = 0;
        if (!getVarint(v, end, x) || x < INT32_MIN || x > INT32_MAX)
            return false;
        words[i] = uint32_t(int32_t(x)) ^ usualWord(i, words[1]);
        if (i == 1) {
            if (words[1] > MAX_ELEMENT_WORDS || 2u * size_t(words[1]) < sizeof(Elm_hdr))
                return false;
            bytes = 2u * size_t(words[1]);
            count = std::min(bytes, kRangeAt) / 4;
        }
    }
    memcpy(dst, words, 4 * count);
    if (bytes < kRangeAt) {
        const size_t rest = bytes - 4 * count;
        if (mode != kSlotVertices || size_t(end - v) < rest)
            return false;
        memcpy(dst + 4 * count, v, rest);
        v += rest;
        return true;
    }
    Lanes lanes;
    if (mode == kSlotVertices)
        return getSlots(v, end, dst, kRangeAt, bytes, lanes);
    const size_t countAt = offsetof(Linear_elm, numVerts), head = offsetof(Linear_elm, vertice);
    if (!isLinear(int(words[0] & ELM_TYPE_MASK)) || bytes < head || !getSlots(v, end, dst, kRangeAt, countAt, lanes))
        return false;
    uint64_t n = 0, spare = 0;
    if (!getUVarint(v, end, n) || !getUVarint(v, end, spare) || n > MAX_VERTICES || spare > UINT32_MAX ||
        head + n * sizeof(DPoint3d) > bytes)
        return false;
    const uint32_t counts[2] = {uint32_t(n), uint32_t(spare)};
    memcpy(dst + countAt, counts, sizeof counts);
    if (mode == kOuterVertices)
        return outer->fill(outer->context, int(words[0] & ELM_TYPE_MASK), uint32_t(n), dst + head) &&
               getSlots(v, end, dst, head + n * sizeof(DPoint3d), bytes, lanes);
    int64_t last[3];
    vertexBase(dst, last);
    const int dims = mode == kNearVertsXYZ ? 3 : 2;
    uint64_t z = 0;
    if (mode == kNearVertsOneZ && n > 0 && !getNear(v, end, last[2], z, true))
        return false;
    for (size_t i = 0; i < n; i++) {
        uint64_t c[3] = {0, 0, z};
        for (int k = 0; k < dims; k++)
            if (!getNear(v, end, last[k], c[k], true))
                return false;
        memcpy(dst + head + i * sizeof(DPoint3d), c, sizeof c);
    }
    return getSlots(v, end, dst, head + n * sizeof(DPoint3d), bytes, lanes);
}

// Appends the element of that many bytes in encodings 0-6 with its word.
bool serializeOne(const MSElement &el, size_t bytes, uint32_t children, std::vector<uint8_t> &out, bool compactTags,
                  bool nearWholes)
{
    const size_t start = out.size();
    uint32_t encoding = encodingOf(el, nearWholes);
    // Room for the element as it is: a difference below 2^54 takes at most
    // 8 bytes, so no vertex grows.  Zero runs may take up to twice the bytes
    // before they are found longer and dropped.
    const bool tryRuns = compactTags && encoding == kRaw && elementType(&el) == ATTRIBUTE_ELM;
    out.resize(start + nodeRoom(bytes, tryRuns));
    uint8_t *w = out.data() + start;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&el);
    uint8_t *runsEnd = nullptr;
    if (tryRuns) {
        memcpy(w + 4, p, sizeof(Elm_hdr));
        if ((runsEnd = putZeroRuns(w + 4 + sizeof(Elm_hdr), p, bytes)) != nullptr)
            encoding = kZeroRuns;
    }
    uint32_t word = uint32_t(children) << 8 | encoding;
    memcpy(w, &word, 4);
    w += 4;
    if (encoding == kZeroRuns) {
        w = runsEnd;
    } else if (encoding == kRaw) {
        memcpy(w, p, bytes);
        w += bytes;
    } else {
        const size_t head = offsetof(Linear_elm, vertice);
        const Linear_elm &l = el.linear;
        memcpy(w, p, head);
        w += head;
        int64_t last[3] = {0, 0, 0};
        const int dims = encoding == kWholeXYZ || encoding == kNearXYZ ? 3 : 2;
        for (uint32_t i = 0; i < l.numVerts; i++) {
            const DPoint3d &v = l.vertice[i];
            if (encoding == kLinearXY) {
                memcpy(w, &v, 2 * sizeof(double));
                w += 2 * sizeof(double);
                continue;
            }
            const double c[3] = {v.x, v.y, v.z};
            if (encoding == kNearXY || encoding == kNearXYZ) {
                for (int k = 0; k < dims; k++) {
                    int64_t whole = 0, d = 0;
                    nearWhole(c[k], last[k], whole, d);
                    w = putVarint(w, int64_t(uint64_t(whole) - uint64_t(last[k])));
                    w = putVarint(w, d);
                    last[k] = whole;
                }
                continue;
            }
            for (int k = 0; k < dims; k++) {
                int64_t whole = int64_t(c[k]);
                w = putVarint(w, whole - last[k]);
                last[k] = whole;
            }
        }
        const size_t tail = head + l.numVerts * sizeof(DPoint3d);
        memcpy(w, p + tail, bytes - tail);
        w += bytes - tail;
    }
    out.resize(size_t(w - out.data()));
    return true;
}

bool serializeNode(const MSElementDescr *d, std::vector<uint8_t> &out, int depth, bool compactTags, bool nearWholes,
                   bool packed, bool outerVertices = false)
{
    if (depth > kMaxNesting)
        return false;
    size_t children = 0;
    for (const MSElementDescr *c = d->h.firstElem; c; c = c->h.next)
        children++;
    if (children > kMaxComponents)
        return false;
    const MSElement &el = d->el;
    const size_t bytes = elementBytes(&el);
    if (bytes < sizeof(Elm_hdr) || bytes > MAX_ELEMENT_SIZE)
        return false;
    if (mayPack(el, packed)) {
        // Packed in a buffer of the largest room, then copied: growing out
        // by the room would clear bytes only to overwrite most of them.
        static thread_local std::unique_ptr<uint8_t[]> room(new uint8_t[packedRoom(MAX_ELEMENT_SIZE)]);
        const uint32_t word = uint32_t(children) << 8 | kPacked;
        memcpy(room.get(), &word, 4);
        const uint8_t *end = putPacked(room.get() + 4, el, bytes, outerVertices && depth == 0);
        out.insert(out.end(), static_cast<const uint8_t *>(room.get()), end);
    } else if (!serializeOne(el, bytes, uint32_t(children), out, compactTags, nearWholes)) {
        return false;
    }
    for (const MSElementDescr *c = d->h.firstElem; c; c = c->h.next)
        if (!serializeNode(c, out, depth + 1, compactTags, nearWholes, packed))
            return false;
    return true;
}
} // namespace

// Frees node and its components (not its siblings).
void freeTree(MSElementDescr *node)
{
    if (node == nullptr)
        return;
    std::vector<MSElementDescr *> stack{node};
    while (!stack.empty()) {
        MSElementDescr *x = stack.back();
        stack.pop_back();
        for (MSElementDescr *y = x->h.firstElem; y; y = y->h.next)
            stack.push_back(y);
        freeDescrNode(x);
    }
}

namespace {

struct Reader {
    const uint8_t *p;
    size_t left;
};

// Decodes the next element of r into dst (MSElement size) and tells how many
// direct components follow it; false when the bytes do not hold together.
bool decodeOne(Reader &r, MSElement *out, uint32_t *children, const OuterVertices *outer)
{
    if (r.left < 4)
        return false;
    uint32_t word;
    memcpy(&word, r.p, 4);
    uint32_t encoding = word & 0xFF;
    *children = word >> 8;
    if (encoding == kPacked) {
        const uint8_t *v = r.p + 4;
        if (!getPacked(v, r.p + r.left, reinterpret_cast<uint8_t *>(out), outer) || validateElement(out) != 0)
            return false;
        r.left -= size_t(v - r.p);
        r.p = v;
        return true;
    }
    if (r.left < 4 + sizeof(Elm_hdr))
        return false;
    Elm_hdr h;
    memcpy(&h, r.p + 4, sizeof h);
    if (h.elementSize > MAX_ELEMENT_WORDS || 2u * size_t(h.elementSize) < sizeof(Elm_hdr))
        return false;
    const uint8_t *src = r.p + 4;
    size_t left = r.left - 4;
    size_t bytes = 2u * size_t(h.elementSize);
    uint8_t *dst = reinterpret_cast<uint8_t *>(out);
    if (encoding == kRaw) {
        if (bytes > left)
            return false;
        memcpy(dst, src, bytes);
        src += bytes;
    } else if (encoding == kZeroRuns) {
        const uint8_t *v = src + sizeof(Elm_hdr), *end = src + left;
        memcpy(dst, src, sizeof(Elm_hdr));
        size_t at = sizeof(Elm_hdr);
        while (at < bytes) {
            int64_t zeros = 0, n = 0;
            if (!getVarint(v, end, zeros) || !getVarint(v, end, n) || zeros < 0 || n < 0 ||
                uint64_t(zeros) > bytes - at || uint64_t(n) > bytes - at - size_t(zeros) ||
                uint64_t(n) > size_t(end - v) || zeros + n == 0)
                return false;
            memset(dst + at, 0, size_t(zeros));
            at += size_t(zeros);
            memcpy(dst + at, v, size_t(n));
            at += size_t(n);
            v += n;
        }
        src = v;
    } else if (encoding == kLinearXY || encoding == kWholeXY || encoding == kWholeXYZ || encoding == kNearXY ||
               encoding == kNearXYZ) {
        const size_t head = offsetof(Linear_elm, vertice);
        if (!isLinear(elementType(h)) || head > bytes || head > left)
            return false;
        memcpy(dst, src, head);
        uint32_t n = out->linear.numVerts;
        if (n > MAX_VERTICES)
            return false;
        const size_t full = head + size_t(n) * sizeof(DPoint3d);
        if (full > bytes)
            return false;
        const uint8_t *v = src + head, *end = src + left;
        int64_t last[3] = {0, 0, 0};
        for (uint32_t i = 0; i < n; i++) {
            double c[3] = {0, 0, 0};
            if (encoding == kLinearXY) {
                if (size_t(end - v) < 2 * sizeof(double))
                    return false;
                memcpy(c, v, 2 * sizeof(double));
                v += 2 * sizeof(double);
            } else {
                const bool nearW = encoding == kNearXY || encoding == kNearXYZ;
                for (int k = 0; k < (encoding == kWholeXYZ || encoding == kNearXYZ ? 3 : 2); k++) {
                    int64_t d;
                    if (!getVarint(v, end, d))
                        return false;
                    // Wrapping arithmetic: a damaged difference gives a wrong
                    // number, never undefined behaviour.
                    last[k] = int64_t(uint64_t(last[k]) + uint64_t(d));
                    c[k] = double(last[k]);
                    if (nearW) {
                        int64_t off;
                        if (!getVarint(v, end, off))
                            return false;
                        uint64_t b = bitsOf(c[k]) + uint64_t(off);
                        memcpy(&c[k], &b, sizeof b);
                    }
                }
            }
            memcpy(dst + head + i * sizeof(DPoint3d), c, sizeof(DPoint3d));
        }
        if (size_t(end - v) < bytes - full)
            return false;
        memcpy(dst + full, v, bytes - full);
        src = v + (bytes - full);
    } else {
        return false;
    }
    if (validateElement(out) != 0)
        return false;
    r.left -= size_t(src - r.p);
    r.p = src;
    return true;
}

MSElementDescr *readNode(Reader &r, MSElementDescr *header, int depth, const OuterVertices *outer = nullptr)
{
    if (depth > kMaxNesting)
        return nullptr;
    MSElementDescr *node = allocDescrNode();
    if (node == nullptr)
        return nullptr;
    uint32_t children = 0;
    if (!decodeOne(r, &node->el, &children, outer)) {
        freeDescrNode(node);
        return nullptr;
    }
    node->h.myHeader = header;
    node->h.isHeader = isHeaderType(elementType(&node->el)) || children > 0;
    MSElementDescr *last = nullptr;
    for (uint32_t i = 0; i < children; i++) {
        MSElementDescr *c = readNode(r, node, depth + 1);
        if (c == nullptr) {
            freeTree(node);
            return nullptr;
        }
        appendComponent(node, last, c);
    }
    return node;
}

} // namespace

namespace {

// Nodes given back are kept for the next ones: freed one by one, blocks of
// 128 KiB went back to the system and were taken again for the next
// element (a descriptor of tags per imported element), which cost more than
// the import itself.  The sanitizer build frees them at once, so that a use
// after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepNodes = false;
#else
constexpr bool kKeepNodes = true;
#endif
constexpr size_t kKeptNodes = 32;

thread_local bool keptNodesGone = false;
struct KeptNodes {
    MSElementDescr *nodes[kKeptNodes] = {};
    size_t count = 0;
    ~KeptNodes()
    {
        keptNodesGone = true; // nodes freed after this go to free()
        while (count > 0)
            free(nodes[--count]);
    }
};
thread_local KeptNodes keptNodes;

} // namespace

// A node holds a whole MSElement (128 KiB); only the links and the head of
// the element are cleared, since every writer of an element sets its size
// and the bytes it counts.  Clearing all of it cost more than the adds.
MSElementDescr *allocDescrNode()
{
    MSElementDescr *node = nullptr;
    if (kKeepNodes && !keptNodesGone && keptNodes.count > 0)
        node = keptNodes.nodes[--keptNodes.count];
    else
        node = static_cast<MSElementDescr *>(malloc(sizeof(MSElementDescr)));
    if (node == nullptr)
        return nullptr;
    memset(&node->h, 0, sizeof node->h);
    constexpr size_t kCleared = 4096;
    memset(&node->el, 0, sizeof node->el < kCleared ? sizeof node->el : kCleared);
    return node;
}

void freeDescrNode(MSElementDescr *node)
{
    if (node != nullptr && kKeepNodes && !keptNodesGone && keptNodes.count < kKeptNodes) {
        keptNodes.nodes[keptNodes.count++] = node;
        return;
    }
    free(node);
}

bool usesNearWholes(const MSElementDescr *dscr)
{
    if (dscr == nullptr)
        return false;
    const uint32_t e = encodingOf(dscr->el, true);
    if (e == kNearXY || e == kNearXYZ)
        return true;
    for (const MSElementDescr *c = dscr->h.firstElem; c; c = c->h.next)
        if (usesNearWholes(c))
            return true;
    return false;
}

bool needsOuterVertices(const uint8_t *data, size_t size)
{
    // The encoding is the low byte of the first word (little-endian).
    return data != nullptr && size > 4 && data[0] == kPacked && data[4] == kOuterVertices;
}

bool usesPacking(const MSElementDescr *dscr)
{
    if (dscr == nullptr)
        return false;
    if (mayPack(dscr->el, true))
        return true;
    for (const MSElementDescr *c = dscr->h.firstElem; c; c = c->h.next)
        if (usesPacking(c))
            return true;
    return false;
}

std::vector<uint8_t> serializeDescr(const MSElementDescr *dscr, bool compactTags, bool nearWholes, bool packed)
{
    std::vector<uint8_t> out;
    serializeDescrInto(out, dscr, compactTags, nearWholes, packed, false);
    return out;
}

void serializeDescrInto(std::vector<uint8_t> &out, const MSElementDescr *dscr, bool compactTags, bool nearWholes,
                        bool packed, bool outerVertices)
{
    out.clear();
    // Room for the node and its components at their largest, so that a
    // tag group is not moved once per tag; deeper nodes grow it as needed.
    auto room = [&](const MSElement &el) {
        const size_t bytes = elementBytes(&el);
        return mayPack(el, packed) ? packedRoom(bytes) : nodeRoom(bytes, mayTryRuns(el, compactTags));
    };
    if (dscr != nullptr) {
        size_t total = room(dscr->el);
        int n = 0;
        for (const MSElementDescr *c = dscr->h.firstElem; c != nullptr && n < 64; c = c->h.next, ++n)
            total += room(c->el);
        out.reserve(total);
    }
    if (dscr == nullptr || !serializeNode(dscr, out, 0, compactTags, nearWholes, packed, outerVertices))
        out.clear();
}

int decodeTopElement(const uint8_t *data, size_t size, MSElement *out, uint32_t *components,
                     const OuterVertices *outer)
{
    if (data == nullptr || out == nullptr)
        return DGNERR_BADELEMENT;
    Reader r{data, size};
    uint32_t children = 0;
    if (!decodeOne(r, out, &children, outer))
        return DGNERR_BADELEMENT;
    if (components)
        *components = children;
    return 0;
}

MSElementDescr *deserializeDescr(const uint8_t *data, size_t size, const OuterVertices *outer)
{
    if (data == nullptr)
        return nullptr;
    Reader r{data, size};
    MSElementDescr *d = readNode(r, nullptr, 0, outer);
    if (d != nullptr && r.left != 0) {
        freeTree(d);
        return nullptr;
    }
    return d;
}

} // namespace mdlhost::dgn
