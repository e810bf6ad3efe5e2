// The compact form of a tag record: one target's tags with one header.
// Host internal, so that the element record fuzzer and the store's tests
// reach it; not exported.
#ifndef MDLHOST_DGN_DGNTAGRECORD_HOST_H
#define MDLHOST_DGN_DGNTAGRECORD_HOST_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dgn/mdlelem.h"

namespace mdlhost::dgn {

// The encoding the first word of a record names (bits 0-7) when the record
// is compact tags; the other encodings are serializeDescr's.
constexpr uint32_t kTagRecordEncoding = 8;

// A tag's set and tag name by one number, as a file keeps them
// (dgn_tag_names).  Numbers are never given to another pair, so a record
// still reads after its set is deleted (an undo brings tags back).
class TagNames {
  public:
    virtual ~TagNames() = default;
    // The pair numbered id; false when there is none.
    virtual bool names(uint64_t id, std::u16string_view &set, std::u16string_view &tag) = 0;
    // The number of the pair, a new one when it has none; 0 when none can be
    // given (the record is then stored in the older form).
    virtual uint64_t number(std::u16string_view set, std::u16string_view tag) = 0;
};

// Pairs kept in memory, numbered from 1 in the order asked (tests and the
// record fuzzer).
class TagNameList : public TagNames {
  public:
    bool names(uint64_t id, std::u16string_view &set, std::u16string_view &tag) override;
    uint64_t number(std::u16string_view set, std::u16string_view tag) override;

  private:
    std::vector<std::pair<std::u16string, std::u16string>> pairs_;
};

// dscr (a tag, its components tags of the same target) as one compact
// record: the first tag's header, target and place once, then per tag its
// name's number, what differs from the tag before, and its value.  Empty
// when dscr is not such a record or a tag holds bytes this form would not
// give back bit for bit; the caller then stores it with serializeDescr.
std::vector<uint8_t> serializeTagRecord(const MSElementDescr *dscr, TagNames &names);
// Whether serializeTagRecord would take dscr (names aside).
bool fitsTagRecord(const MSElementDescr *dscr);
// Whether the record's first word names the compact form.
bool isTagRecord(const uint8_t *data, size_t size);
// The tags back, the first with the others as its components; null when
// the bytes do not hold together or name a number names does not have.
MSElementDescr *deserializeTagRecord(const uint8_t *data, size_t size, TagNames &names);
// The first tag into out (MSElement size) and the number of the others;
// 0 or DGNERR_BADELEMENT.
int decodeTagRecordTop(const uint8_t *data, size_t size, MSElement *out, uint32_t *components, TagNames &names);

} // namespace mdlhost::dgn

#endif
