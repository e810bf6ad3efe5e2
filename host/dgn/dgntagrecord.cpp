// Tag records in their compact form: one target's tags under one header,
// their names as numbers of a table the file keeps (dgn_tag_names).  Tags
// stored element by element each carried their header, range and both
// names in UTF-16, and doubled a design imported with attributes as tags.
//
// Sections: numbers; a tag's fields; writing; reading; names in memory;
// the file's names; what the store calls.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "dgn/dgntagrecord_host.h"
#include "dgncell_int.h"
#include "dgnstore_int.h"

namespace mdlhost::dgn {
namespace {

// The record:
//   word      (number of tags - 1) << 8 | kTagRecordEncoding
//   varints   the first tag's unique id, level, properties, graphic group;
//             zigzag: the unique id less the target's
//   per tag   a byte of marks (kMark*), then
//             [kMarkId]     zigzag: its unique id less the one before's + 1
//             varint        the number of its set and tag name
//             [kMarkPlace]  its range point and origin (first tag: always)
//             value         text: varint count and the bytes; long: zigzag;
//                           double: zigzag of a whole one (kMarkWhole) or
//                           its 8 bytes
// A point is a byte of 2-bit kinds, x in bits 0-1 (kPoint*), then its
// coordinates.  Every other byte of the tag is what mdlTag_create leaves:
// the writer builds each tag again from these fields and keeps the compact
// form only when that gives the tag back bit for bit.
constexpr uint8_t kKindText = 0, kKindLong = 1, kKindDouble = 2;
constexpr uint8_t kMarkKind = 0x03;
constexpr uint8_t kMarkHidden = 0x04;
constexpr uint8_t kMarkPlace = 0x08;
constexpr uint8_t kMarkId = 0x10;
constexpr uint8_t kMarkWhole = 0x20;
constexpr uint8_t kMarksKnown = 0x3F;
constexpr uint8_t kPointZero = 0, kPointWhole = 1, kPointRaw = 2;
constexpr uint32_t kMaxTags = 0x1000000; // the word's count of components, 24 bits
// Whole numbers up to this size convert to and from doubles exactly.
constexpr double kMaxWhole = 9007199254740992.0; // 2^53
constexpr size_t kTagHead = offsetof(Tag_elm, textValue);
constexpr size_t kMaxTagBytes = kTagHead + MDLHOST_MAX_TAGTEXT + 1;

// --- numbers ------------------------------------------------------------------------

void putU(std::vector<uint8_t> &out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(uint8_t(v));
}

void putZ(std::vector<uint8_t> &out, int64_t v) { putU(out, (uint64_t(v) << 1) ^ uint64_t(v >> 63)); }

struct In {
    const uint8_t *p;
    const uint8_t *end;

    bool u(uint64_t &v)
    {
        uint64_t z = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p == end)
                return false;
            const uint8_t b = *p++;
            z |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                v = z;
                return true;
            }
        }
        return false;
    }
    bool z(int64_t &v)
    {
        uint64_t x = 0;
        if (!u(x))
            return false;
        v = int64_t(x >> 1) ^ -int64_t(x & 1);
        return true;
    }
    bool byte(uint8_t &b)
    {
        if (p == end)
            return false;
        b = *p++;
        return true;
    }
    bool bytes(void *to, size_t n)
    {
        if (size_t(end - p) < n)
            return false;
        memcpy(to, p, n);
        p += n;
        return true;
    }
};

// A whole number that comes back bit for bit from an integer (not -0).
bool isWhole(double v) { return std::fabs(v) < kMaxWhole && double(int64_t(v)) == v && !(v == 0 && std::signbit(v)); }

bool sameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

bool samePoint(const DPoint3d &a, const DPoint3d &b)
{
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

void putPoint(std::vector<uint8_t> &out, const DPoint3d &p)
{
    const double c[3] = {p.x, p.y, p.z};
    uint8_t kinds = 0;
    for (int k = 0; k < 3; k++) {
        const uint8_t kind = sameBits(c[k], 0.0) ? kPointZero : isWhole(c[k]) ? kPointWhole : kPointRaw;
        kinds |= uint8_t(kind << (2 * k));
    }
    out.push_back(kinds);
    for (int k = 0; k < 3; k++) {
        const uint8_t kind = (kinds >> (2 * k)) & 3;
        if (kind == kPointWhole) {
            putZ(out, int64_t(c[k]));
        } else if (kind == kPointRaw) {
            const uint8_t *b = reinterpret_cast<const uint8_t *>(&c[k]);
            out.insert(out.end(), b, b + sizeof(double));
        }
    }
}

bool getWhole(In &in, double &v)
{
    int64_t w = 0;
    if (!in.z(w) || !(std::fabs(double(w)) < kMaxWhole))
        return false;
    v = double(w);
    return true;
}

bool getPoint(In &in, DPoint3d &p)
{
    uint8_t kinds = 0;
    if (!in.byte(kinds) || (kinds & 0xC0) != 0)
        return false;
    double c[3] = {0, 0, 0};
    for (int k = 0; k < 3; k++) {
        const uint8_t kind = (kinds >> (2 * k)) & 3;
        if ((kind == kPointWhole && !getWhole(in, c[k])) || (kind == kPointRaw && !in.bytes(&c[k], sizeof c[k])) ||
            kind > kPointRaw)
            return false;
    }
    p = {c[0], c[1], c[2]};
    return true;
}

// --- a tag's fields -------------------------------------------------------------------

// What the compact form keeps of one tag; names point into the tag or the
// table of names.
struct TagFields {
    uint64_t uid = 0;
    uint32_t level = 0;
    uint32_t properties = 0;
    uint32_t graphicGroup = 0;
    ElementID target = 0;
    DPoint3d at{};
    DPoint3d origin{};
    bool hidden = false;
    int32_t type = TAGTYPE_TEXT;
    int32_t longValue = 0;
    double doubleValue = 0;
    std::u16string_view set, tag;
    const char *text = nullptr;
    uint32_t chars = 0;
};

// A name of at most MDLHOST_MAX_TAGNAME units, not empty, without halves of
// surrogate pairs (the table keeps UTF-8); empty when the field is not one.
std::u16string_view nameIn(const char16_t *field)
{
    size_t n = wideLength(field, MDLHOST_MAX_TAGNAME);
    if (n == 0 || n > MDLHOST_MAX_TAGNAME)
        return {};
    for (size_t i = 0; i < n; i++)
        if (field[i] >= 0xD800 && field[i] < 0xE000)
            return {};
    return {field, n};
}

// The fields of a tag as stored, when its bytes can say what they are.
bool fieldsOf(const MSElement &el, TagFields &f)
{
    const size_t bytes = elementBytes(&el);
    if (elementType(&el) != ATTRIBUTE_ELM || bytes < kTagHead || bytes > kMaxTagBytes + 1)
        return false;
    const auto *t = reinterpret_cast<const Tag_elm *>(&el);
    if (t->numChars > MDLHOST_MAX_TAGTEXT || kTagHead + t->numChars > bytes ||
        (t->type != TAGTYPE_TEXT && t->type != TAGTYPE_LONG && t->type != TAGTYPE_DOUBLE))
        return false;
    f.uid = t->ehdr.uniqueId;
    f.level = t->ehdr.level;
    f.properties = t->ehdr.properties;
    f.graphicGroup = t->ehdr.graphicGroup;
    f.target = t->targetId;
    f.at = t->dhdr.range.low;
    f.origin = t->origin;
    f.hidden = t->flags == TAG_FLAG_HIDDEN;
    f.type = t->type;
    f.longValue = t->longValue;
    f.doubleValue = t->doubleValue;
    f.set = nameIn(t->setName);
    f.tag = nameIn(t->tagName);
    f.text = t->textValue;
    f.chars = t->numChars;
    return !f.set.empty() && !f.tag.empty();
}

// The tag the fields describe, as mdlTag_create makes it, into out.
void buildTag(MSElement *out, const TagFields &f)
{
    const size_t bytes = kTagHead + f.chars;
    const uint32_t words = uint32_t((bytes + 1) / 2);
    memset(out, 0, 2u * words);
    auto *t = reinterpret_cast<Tag_elm *>(out);
    t->ehdr.type = ATTRIBUTE_ELM;
    t->ehdr.elementSize = t->ehdr.attrOffset = words;
    t->ehdr.level = f.level;
    t->ehdr.uniqueId = f.uid;
    t->ehdr.graphicGroup = f.graphicGroup;
    t->ehdr.properties = f.properties;
    t->dhdr.range.low = t->dhdr.range.high = f.at;
    t->targetId = f.target;
    t->origin = f.origin;
    t->flags = f.hidden ? TAG_FLAG_HIDDEN : 0;
    t->type = f.type;
    t->longValue = f.type == TAGTYPE_LONG ? f.longValue : 0;
    t->doubleValue = f.type == TAGTYPE_DOUBLE ? f.doubleValue : 0;
    t->numChars = f.chars;
    memcpy(t->setName, f.set.data(), f.set.size() * sizeof(char16_t));
    memcpy(t->tagName, f.tag.data(), f.tag.size() * sizeof(char16_t));
    if (f.chars > 0)
        memcpy(t->textValue, f.text, f.chars);
}

// A buffer for one tag of the largest size, kept for the thread.
MSElement *tagBuffer()
{
    struct alignas(alignof(MSElement)) Buffer {
        unsigned char bytes[kMaxTagBytes + 1];
    };
    thread_local std::unique_ptr<Buffer> buffer(new Buffer);
    return reinterpret_cast<MSElement *>(buffer.get());
}

// The fields of every tag of dscr, when the compact form gives each back bit
// for bit.
bool fieldsOfRecord(const MSElementDescr *dscr, std::vector<TagFields> &tags)
{
    tags.clear();
    if (dscr == nullptr)
        return false;
    MSElement *scratch = tagBuffer();
    for (const MSElementDescr *d = dscr; d != nullptr; d = d == dscr ? dscr->h.firstElem : d->h.next) {
        if (d != dscr && d->h.firstElem != nullptr)
            return false;
        TagFields f;
        if (!fieldsOf(d->el, f) || tags.size() >= kMaxTags)
            return false;
        if (!tags.empty()) {
            const TagFields &first = tags.front();
            if (f.target != first.target || f.level != first.level || f.properties != first.properties ||
                f.graphicGroup != first.graphicGroup)
                return false;
        }
        // Bytes beyond the tag (linkages) are not kept: such a tag keeps the older form.
        const size_t bytes = 2 * ((kTagHead + f.chars + 1) / 2);
        if (elementBytes(&d->el) != bytes)
            return false;
        buildTag(scratch, f);
        if (memcmp(scratch, &d->el, bytes) != 0)
            return false;
        tags.push_back(f);
    }
    return true;
}

// --- reading ------------------------------------------------------------------------

struct RecordHead {
    uint32_t count = 0;
    TagFields first; // the fields all tags share
};

bool readHead(In &in, RecordHead &h)
{
    uint32_t word = 0;
    if (!in.bytes(&word, sizeof word) || (word & 0xFF) != kTagRecordEncoding)
        return false;
    h.count = (word >> 8) + 1;
    uint64_t level = 0, properties = 0, group = 0;
    int64_t toTarget = 0;
    if (!in.u(h.first.uid) || !in.u(level) || !in.u(properties) || !in.u(group) || !in.z(toTarget) ||
        level > UINT32_MAX || properties > UINT32_MAX || group > UINT32_MAX)
        return false;
    h.first.level = uint32_t(level);
    h.first.properties = uint32_t(properties);
    h.first.graphicGroup = uint32_t(group);
    // Wrapping: a damaged difference names another target, never undefined behaviour.
    h.first.target = h.first.uid - uint64_t(toTarget);
    // Each tag takes at least two bytes: a damaged count is refused before
    // anything is made for it.
    return uint64_t(in.end - in.p) >= 2ull * h.count;
}

// The next tag into f (holding the one before, or the head's fields).
bool readTag(In &in, TagFields &f, bool first, TagNames &names)
{
    uint8_t marks = 0;
    if (!in.byte(marks) || (marks & ~kMarksKnown) != 0)
        return false;
    const uint8_t kind = marks & kMarkKind;
    if (kind > kKindDouble || (first && !(marks & kMarkPlace)) || ((marks & kMarkWhole) && kind != kKindDouble))
        return false;
    if (!first) {
        int64_t skip = 0;
        if ((marks & kMarkId) && !in.z(skip))
            return false;
        f.uid = f.uid + 1 + uint64_t(skip);
    } else if (marks & kMarkId) {
        return false;
    }
    uint64_t id = 0;
    if (!in.u(id) || !names.names(id, f.set, f.tag) || f.set.empty() || f.tag.empty() ||
        f.set.size() > MDLHOST_MAX_TAGNAME || f.tag.size() > MDLHOST_MAX_TAGNAME)
        return false;
    if ((marks & kMarkPlace) && (!getPoint(in, f.at) || !getPoint(in, f.origin)))
        return false;
    f.hidden = (marks & kMarkHidden) != 0;
    f.longValue = 0;
    f.doubleValue = 0;
    f.chars = 0;
    f.text = nullptr;
    if (kind == kKindText) {
        uint64_t n = 0;
        if (!in.u(n) || n > MDLHOST_MAX_TAGTEXT || n > uint64_t(in.end - in.p))
            return false;
        f.type = TAGTYPE_TEXT;
        f.chars = uint32_t(n);
        f.text = reinterpret_cast<const char *>(in.p);
        in.p += n;
    } else if (kind == kKindLong) {
        int64_t v = 0;
        if (!in.z(v) || v < INT32_MIN || v > INT32_MAX)
            return false;
        f.type = TAGTYPE_LONG;
        f.longValue = int32_t(v);
    } else {
        f.type = TAGTYPE_DOUBLE;
        if ((marks & kMarkWhole) ? !getWhole(in, f.doubleValue) : !in.bytes(&f.doubleValue, sizeof(double)))
            return false;
    }
    return true;
}

} // namespace

// --- writing ------------------------------------------------------------------------

bool fitsTagRecord(const MSElementDescr *dscr)
{
    thread_local std::vector<TagFields> tags;
    return dscr != nullptr && elementType(&dscr->el) == ATTRIBUTE_ELM && fieldsOfRecord(dscr, tags);
}

std::vector<uint8_t> serializeTagRecord(const MSElementDescr *dscr, TagNames &names)
{
    std::vector<uint8_t> out;
    thread_local std::vector<TagFields> tags;
    thread_local std::vector<uint64_t> numbers;
    if (dscr == nullptr || elementType(&dscr->el) != ATTRIBUTE_ELM || !fieldsOfRecord(dscr, tags))
        return out;
    // Every name has its number before a byte is written: a pair the
    // table cannot take leaves the record to the older form.
    numbers.clear();
    for (const TagFields &f : tags) {
        uint64_t n = names.number(f.set, f.tag);
        if (n == 0)
            return out;
        numbers.push_back(n);
    }
    size_t room = 32;
    for (const TagFields &f : tags)
        room += 64 + f.chars;
    out.reserve(room);
    const TagFields &head = tags.front();
    const uint32_t word = uint32_t(tags.size() - 1) << 8 | kTagRecordEncoding;
    out.resize(sizeof word);
    memcpy(out.data(), &word, sizeof word);
    putU(out, head.uid);
    putU(out, head.level);
    putU(out, head.properties);
    putU(out, head.graphicGroup);
    putZ(out, int64_t(head.uid - head.target));
    for (size_t i = 0; i < tags.size(); i++) {
        const TagFields &f = tags[i];
        const TagFields *before = i > 0 ? &tags[i - 1] : nullptr;
        const uint8_t kind = f.type == TAGTYPE_TEXT ? kKindText : f.type == TAGTYPE_LONG ? kKindLong : kKindDouble;
        uint8_t marks = kind;
        if (f.hidden)
            marks |= kMarkHidden;
        if (!before || !samePoint(f.at, before->at) || !samePoint(f.origin, before->origin))
            marks |= kMarkPlace;
        if (before && f.uid != before->uid + 1)
            marks |= kMarkId;
        if (kind == kKindDouble && isWhole(f.doubleValue))
            marks |= kMarkWhole;
        out.push_back(marks);
        if (marks & kMarkId)
            putZ(out, int64_t(f.uid - before->uid - 1));
        putU(out, numbers[i]);
        if (marks & kMarkPlace) {
            putPoint(out, f.at);
            putPoint(out, f.origin);
        }
        if (kind == kKindText) {
            putU(out, f.chars);
            out.insert(out.end(), f.text, f.text + f.chars);
        } else if (kind == kKindLong) {
            putZ(out, f.longValue);
        } else if (marks & kMarkWhole) {
            putZ(out, int64_t(f.doubleValue));
        } else {
            const uint8_t *b = reinterpret_cast<const uint8_t *>(&f.doubleValue);
            out.insert(out.end(), b, b + sizeof(double));
        }
    }
    return out;
}

bool isTagRecord(const uint8_t *data, size_t size)
{
    uint32_t word = 0;
    if (data == nullptr || size < sizeof word)
        return false;
    memcpy(&word, data, sizeof word);
    return (word & 0xFF) == kTagRecordEncoding;
}

MSElementDescr *deserializeTagRecord(const uint8_t *data, size_t size, TagNames &names)
{
    if (!isTagRecord(data, size))
        return nullptr;
    In in{data, data + size};
    RecordHead h;
    if (!readHead(in, h))
        return nullptr;
    TagFields f = h.first;
    MSElementDescr *head = nullptr, *last = nullptr;
    for (uint32_t i = 0; i < h.count; i++) {
        MSElementDescr *node = nullptr;
        if (!readTag(in, f, i == 0, names) || (node = allocDescrNode()) == nullptr) {
            freeTree(head);
            return nullptr;
        }
        buildTag(&node->el, f);
        if (head == nullptr) {
            head = node;
        } else {
            node->h.myHeader = head;
            appendComponent(head, last, node);
        }
    }
    if (in.p != in.end || head == nullptr) {
        freeTree(head);
        return nullptr;
    }
    head->h.isHeader = h.count > 1;
    return head;
}

int decodeTagRecordTop(const uint8_t *data, size_t size, MSElement *out, uint32_t *components, TagNames &names)
{
    if (!isTagRecord(data, size) || out == nullptr)
        return DGNERR_BADELEMENT;
    In in{data, data + size};
    RecordHead h;
    if (!readHead(in, h) || !readTag(in, h.first, true, names))
        return DGNERR_BADELEMENT;
    buildTag(out, h.first);
    if (components)
        *components = h.count - 1;
    return 0;
}

// --- names in memory ----------------------------------------------------------------

bool TagNameList::names(uint64_t id, std::u16string_view &set, std::u16string_view &tag)
{
    if (id == 0 || id > pairs_.size())
        return false;
    set = pairs_[id - 1].first;
    tag = pairs_[id - 1].second;
    return true;
}

uint64_t TagNameList::number(std::u16string_view set, std::u16string_view tag)
{
    for (size_t i = 0; i < pairs_.size(); i++)
        if (pairs_[i].first == set && pairs_[i].second == tag)
            return i + 1;
    pairs_.emplace_back(set, tag);
    return pairs_.size();
}

// --- the file's names ----------------------------------------------------------------
// Read from dgn_tag_names once per connection and kept while nothing of the
// file was rolled back; a pair new to the file is added to the table in the
// write that stores its first record.  The table comes with the first
// compact record, so files without one stay as they were.

namespace {

struct PairLess {
    using is_transparent = void;
    template <class A, class B> bool operator()(const A &a, const B &b) const
    {
        const int c = std::u16string_view(a.first).compare(std::u16string_view(b.first));
        return c != 0 ? c < 0 : std::u16string_view(a.second) < std::u16string_view(b.second);
    }
};

class FileTagNames : public TagNames {
  public:
    bool names(uint64_t id, std::u16string_view &set, std::u16string_view &tag) override;
    uint64_t number(std::u16string_view set, std::u16string_view tag) override;
    // Binds the names to file for the next calls.
    void use(DgnFile &file);

  private:
    bool load();
    DgnFile *file_ = nullptr;
    uint64_t rollbacks_ = 0;
    bool loaded_ = false;
    bool table_ = false; // dgn_tag_names is there
    std::unordered_map<uint64_t, std::pair<std::u16string, std::u16string>> byId_;
    std::map<std::pair<std::u16string, std::u16string>, uint64_t, PairLess> byPair_;
};

// Never destroyed: connections may close during exit, after statics go.
std::map<sqlite3 *, std::unique_ptr<FileTagNames>> &fileNames()
{
    static auto *m = new std::map<sqlite3 *, std::unique_ptr<FileTagNames>>;
    return *m;
}

void noValue(sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_null(ctx); }

// A connection's names go with it (the marker function's destructor tells),
// so a new connection at the same address never finds them.
void connectionGone(void *db) { fileNames().erase(static_cast<sqlite3 *>(db)); }

void FileTagNames::use(DgnFile &file)
{
    file_ = &file;
    if (loaded_ && rollbacks_ != file.rollbacks) {
        loaded_ = false;
        byId_.clear();
        byPair_.clear();
    }
}

bool FileTagNames::load()
{
    if (loaded_)
        return true;
    byId_.clear();
    byPair_.clear();
    table_ = false;
    sqlite3_stmt *s = fileStatement(*file_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                            "AND name = 'dgn_tag_names'");
    if (s == nullptr)
        return false;
    int rc = sqlite3_step(s);
    table_ = rc == SQLITE_ROW && sqlite3_column_int(s, 0) > 0;
    sqlite3_reset(s);
    if (rc != SQLITE_ROW)
        return false;
    if (table_) {
        s = fileStatement(*file_, "SELECT id, set_name, tag_name FROM dgn_tag_names");
        if (s == nullptr)
            return false;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const int64_t id = sqlite3_column_int64(s, 0);
            std::u16string set = columnWide(s, 1), tag = columnWide(s, 2);
            if (id <= 0)
                continue; // no record names it
            byPair_.emplace(std::make_pair(set, tag), uint64_t(id));
            byId_.emplace(uint64_t(id), std::make_pair(std::move(set), std::move(tag)));
        }
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            return false;
    }
    loaded_ = true;
    rollbacks_ = file_->rollbacks;
    return true;
}

bool FileTagNames::names(uint64_t id, std::u16string_view &set, std::u16string_view &tag)
{
    if (!load())
        return false;
    auto it = byId_.find(id);
    if (it == byId_.end())
        return false;
    set = it->second.first;
    tag = it->second.second;
    return true;
}

uint64_t FileTagNames::number(std::u16string_view set, std::u16string_view tag)
{
    if (!load())
        return 0;
    if (auto it = byPair_.find(std::make_pair(set, tag)); it != byPair_.end())
        return it->second;
    // Only inside a write: the pair lands with the record that names it.
    if (!file_->inTransaction && file_->savepoints == 0)
        return 0;
    if (!table_) {
        if (exec(*file_, "CREATE TABLE IF NOT EXISTS dgn_tag_names (id INTEGER PRIMARY KEY, "
                         "set_name TEXT NOT NULL, tag_name TEXT NOT NULL, UNIQUE (set_name, tag_name))") != SQLITE_OK)
            return 0;
        table_ = true;
    }
    sqlite3_stmt *s = fileStatement(*file_, "INSERT INTO dgn_tag_names (set_name, tag_name) VALUES (?1, ?2)");
    if (s == nullptr)
        return 0;
    sqlite3_bind_text16(s, 1, set.data(), int(set.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    sqlite3_bind_text16(s, 2, tag.data(), int(tag.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        return 0;
    const uint64_t id = uint64_t(sqlite3_last_insert_rowid(file_->db));
    byPair_.emplace(std::make_pair(std::u16string(set), std::u16string(tag)), id);
    byId_.emplace(id, std::make_pair(std::u16string(set), std::u16string(tag)));
    return id;
}

// The names of file, null when its connection cannot be watched.
FileTagNames *namesOf(DgnFile &file)
{
    auto found = fileNames().find(file.db);
    if (found == fileNames().end()) {
        if (sqlite3_create_function_v2(file.db, "mdlhost_tag_names", 0, SQLITE_UTF8, file.db, noValue, nullptr,
                                       nullptr, connectionGone) != SQLITE_OK)
            return nullptr;
        found = fileNames().emplace(file.db, std::make_unique<FileTagNames>()).first;
    }
    found->second->use(file);
    return found->second.get();
}

} // namespace

// --- what the store calls --------------------------------------------------------------

std::vector<uint8_t> storedTagRecord(DgnFile &file, const MSElementDescr *dscr)
{
    if (file.layout < kCompactTagLayout || dscr == nullptr || elementType(&dscr->el) != ATTRIBUTE_ELM)
        return {};
    FileTagNames *names = namesOf(file);
    return names ? serializeTagRecord(dscr, *names) : std::vector<uint8_t>{};
}

MSElementDescr *deserializeStored(DgnFile &file, const uint8_t *data, size_t size, const OuterVertices *outer)
{
    if (!isTagRecord(data, size))
        return deserializeDescr(data, size, outer);
    FileTagNames *names = namesOf(file);
    return names ? deserializeTagRecord(data, size, *names) : nullptr;
}

int decodeStoredTop(DgnFile &file, const uint8_t *data, size_t size, MSElement *out, const OuterVertices *outer)
{
    if (!isTagRecord(data, size))
        return decodeTopElement(data, size, out, nullptr, outer);
    FileTagNames *names = namesOf(file);
    return names ? decodeTagRecordTop(data, size, out, nullptr, *names) : DGNERR_BADELEMENT;
}

} // namespace mdlhost::dgn
