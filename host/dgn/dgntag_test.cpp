// Tags: set definitions, tags attached to elements by unique id, deletion.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "dgn/dgndescr_host.h"
#include "dgn_records.h"
#include "dgn_shape_testing.h"
#include "dgn_testing.h"
#include "dgncell_testing.h"
#include "mdlhost.h"

namespace {

using dgntest::DscrPtr;

// Builds a definition with an empty prompt and a zero default of the given type. Callers that need
// a text default or a prompt fill them in afterwards, as SetUp does.
DgnTagDefinition def(const char16_t *name, int type)
{
    DgnTagDefinition d{};
    std::u16string n(name);
    // std::u16string::copy writes no terminator and stops at MDLHOST_MAX_TAGNAME units. The
    // value-initialised d supplies the terminator, so a longer name is cut rather than left open.
    n.copy(d.name, MDLHOST_MAX_TAGNAME);
    d.value.type = type;
    return d;
}

DgnTagValue textValue(const char *text)
{
    DgnTagValue v{};
    v.type = TAGTYPE_TEXT;
    // snprintf always terminates and cuts text that does not fit, so this value reaches
    // mdlTag_create terminated. Only a buffer filled by hand, as in the refusal cases, lacks an
    // end.
    snprintf(v.stringValue, sizeof v.stringValue, "%s", text);
    return v;
}

DgnTagValue longValue(int32_t n)
{
    // The zeroed text and double fields do not matter: mdlTag_create copies only the field of the
    // value's own type into the tag.
    DgnTagValue v{};
    v.type = TAGTYPE_LONG;
    v.longValue = n;
    return v;
}

DgnTagValue doubleValue(double d)
{
    DgnTagValue v{};
    v.type = TAGTYPE_DOUBLE;
    v.doubleValue = d;
    return v;
}

// The first column of the first row of sql on the design file, read as
// another program would; -1 when there is none.
int64_t fileValue(const std::string &path, const char *sql)
{
    // A separate read-only connection sees only what the host has committed. This is how the
    // rollback test can tell that a raised layout is not yet in the file while its command is
    // open.
    sqlite3 *db = nullptr;
    int64_t n = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        // n stays -1 when the query fails to prepare, for example on a table that does not exist,
        // or when it returns no row.
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    // The handle is closed even when the open failed, since sqlite3_open_v2 may return a
    // connection in that case too. Closing or finalizing a null handle does nothing.
    sqlite3_close(db);
    return n;
}

// The layout setting is stored as text, so it is cast before it is compared with plain integers.
constexpr const char *kLayoutSql = "SELECT CAST(value AS INTEGER) FROM dgn_settings WHERE key = 'layout'";
// The encoding byte of the last tag record written.
constexpr const char *kLastTagEncodingSql =
    "SELECT CAST(hex(substr(data, 1, 1)) AS INTEGER) FROM dgn_elements WHERE type = 37 ORDER BY pos DESC";

// Every test starts with one set, ZERA, in the active model. It holds OBJTYPE (text, default
// "Veg", with a prompt), DATO (long) and HOB (double). Passing 0 as the model makes each call act
// on the active model through modelOrActive.
class TagTest : public dgntest::DgnTest {
  protected:
    void SetUp() override
    {
        DgnTest::SetUp();
        DgnTagDefinition defs[] = {def(u"OBJTYPE", TAGTYPE_TEXT), def(u"DATO", TAGTYPE_LONG),
                                   def(u"HOB", TAGTYPE_DOUBLE)};
        snprintf(defs[0].value.stringValue, sizeof defs[0].value.stringValue, "Veg");
        std::u16string(u"Objekttype").copy(defs[0].prompt, MDLHOST_MAX_TAGNAME);
        ASSERT_EQ(mdlTag_createSetDef(u"ZERA", u"zvzera.rep", 0, defs, 3, 0), 0);
    }

    // A line string added to the design; its unique id.
    ElementID addTarget(uint32_t *posOut = nullptr)
    {
        // The line string's first point (1000, 2000, 0) is the anchor of its tags. A tag made with
        // an x offset of 10 shows at x 1010, and one made without an origin shows at x 1000.
        auto el = dgntest::newElement();
        DPoint3d pts[3] = {{1000, 2000, 0}, {3000, 2000, 0}, {3000, 5000, 0}};
        EXPECT_EQ(mdlLineString_create(el.get(), nullptr, pts, 3), 0);
        uint32_t pos = mdlElement_add(el.get());
        EXPECT_NE(pos, 0u);
        if (posOut) *posOut = pos;
        ElementID id = 0;
        // A tag names its target by this unique id, not by position, and tagNames and
        // mdlTag_getElementTags look tags up by it.
        EXPECT_EQ(mdlAssoc_getUniqueId(&id, pos, 0), 0);
        return id;
    }

    // Tags of target, each added as it is made.
    void addTags(ElementID target, const std::vector<std::pair<const char16_t *, DgnTagValue>> &tags)
    {
        // One element buffer is reused. Each mdlTag_create overwrites it whole and each add writes
        // it as a record of its own, so every tag added here is stored one per record.
        auto el = dgntest::newElement();
        for (const auto &[name, value] : tags) {
            DPoint3d offset{10, 20, 0};
            // The add before each later create has changed the file, so the cached target is
            // dropped and read again. The set id and tag types stay cached as long as no set
            // definition is written.
            ASSERT_EQ(mdlTag_create(el.get(), u"ZERA", name, &value, target, &offset, 0, 0), 0);
            ASSERT_NE(mdlElement_add(el.get()), 0u);
        }
    }

    // The tags as the import adds them: made one after another and added
    // together as one chain; the position.
    uint32_t addTagChain(ElementID target, const std::vector<std::pair<const char16_t *, DgnTagValue>> &tags)
    {
        // Nothing is written until all the tags are made. After the first create, the later ones
        // for the same target take its level and anchor from the cache instead of reading the
        // target again.
        auto el = dgntest::newElement();
        DscrPtr chain;
        for (const auto &[name, value] : tags) {
            EXPECT_EQ(mdlTag_create(el.get(), u"ZERA", name, &value, target, nullptr, 0, 0), 0);
            if (!chain.get()) {
                EXPECT_EQ(mdlElmdscr_new(chain.out(), nullptr, el.get()), 0);
            } else {
                EXPECT_EQ(mdlElmdscr_appendElement(chain.get(), el.get()), 0);
            }
        }
        // A position of 0 means the add failed. The rollback test relies on this with an injected
        // disk-full error, and the sibling checks below then skip the position check.
        uint32_t pos = mdlElmdscr_add(chain.get());
        // The caller's chain is as it was: siblings, each marked with the record.
        size_t n = 0;
        for (const MSElementDescr *d = chain.get(); d; d = d->h.next, ++n) {
            EXPECT_EQ(d->h.firstElem, nullptr);
            EXPECT_EQ(d->h.myHeader, nullptr);
            if (pos != 0) {
                EXPECT_EQ(d->h.filePos, pos);
            }
        }
        EXPECT_EQ(n, tags.size());
        return pos;
    }

    // The probe carries only the unique id, which is all that mdlTag_getElementTags reads from its
    // target. A zero id gives an empty list without looking at the file.
    std::vector<std::u16string> tagNames(ElementID target)
    {
        auto el = dgntest::newElement();
        el->ehdr.uniqueId = target;
        DscrPtr tags;
        int count = -1;
        EXPECT_EQ(mdlTag_getElementTags(tags.out(), &count, el.get(), 0), 0);
        std::vector<std::u16string> names;
        for (const MSElementDescr *d = tags.get(); d; d = d->h.next) {
            char16_t name[MDLHOST_MAX_TAGNAME + 1];
            EXPECT_EQ(mdlTag_extract(nullptr, name, nullptr, nullptr, nullptr, nullptr, &d->el), 0);
            names.push_back(name);
        }
        // The reported count must agree with the list, since both come from the same walk over the
        // split records.
        EXPECT_EQ(count, static_cast<int>(names.size()));
        return names;
    }
};

TEST_F(TagTest, SetDefinitionsRoundTrip)
{
    DgnTagSetName *names = nullptr;
    int count = 0;
    // The names come back in the order the sets were made, in one block from dlmSystem_mdlMalloc
    // that the caller frees with dlmSystem_mdlFree.
    ASSERT_EQ(mdlTag_getSetNames(&names, &count, 0), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::u16string(names[0].name), u"ZERA");
    dlmSystem_mdlFree(names);

    DgnTagDefinition *defs = nullptr;
    char16_t report[64];
    // The definitions come back in the order they were given, and the report name is copied into a
    // 64-unit buffer.
    ASSERT_EQ(mdlTag_getSetDef(&defs, &count, report, 64, u"ZERA", 0), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::u16string(report), u"zvzera.rep");
    EXPECT_EQ(std::u16string(defs[0].name), u"OBJTYPE");
    EXPECT_EQ(std::u16string(defs[0].prompt), u"Objekttype");
    EXPECT_EQ(defs[0].value.type, TAGTYPE_TEXT);
    EXPECT_STREQ(defs[0].value.stringValue, "Veg");
    EXPECT_EQ(defs[1].value.type, TAGTYPE_LONG);
    EXPECT_EQ(defs[2].value.type, TAGTYPE_DOUBLE);
    mdlTag_freeTagDefArray(defs, count);

    // An unknown set fails before any array is made, and the outputs are cleared first, so defs is
    // null rather than still pointing at the block freed above.
    EXPECT_EQ(mdlTag_getSetDef(&defs, &count, nullptr, 0, u"ANNET", 0), DGNERR_NOTFOUND);
    EXPECT_EQ(defs, nullptr);
}

TEST_F(TagTest, BadSetDefinitionsAreRefused)
{
    // Each case has one fault and otherwise uses this valid definition, so the named fault is what
    // decides the result.
    DgnTagDefinition good = def(u"A", TAGTYPE_TEXT);
    struct Case {
        const char *what;
        const char16_t *set;
        std::vector<DgnTagDefinition> defs;
        int expected;
    } cases[] = {
        {"existing set", u"ZERA", {good}, DGNERR_EXISTS},
        {"no definitions", u"NY", {}, DGNERR_BADARG},
        {"empty tag name", u"NY", {def(u"", TAGTYPE_TEXT)}, DGNERR_BADARG},
        {"same tag twice", u"NY", {good, good}, DGNERR_BADARG},
        {"unknown type", u"NY", {def(u"B", 2)}, DGNERR_BADARG},
        {"empty set name", u"", {good}, DGNERR_BADARG},
        {"set name of 33", u"123456789012345678901234567890123", {good}, DGNERR_BADARG},
    };
    // All argument checks run before the set is looked up, so the existing-set case reaches
    // DGNERR_EXISTS only because its definitions are valid. A count of 0 is refused whatever
    // data() returns for an empty vector.
    for (const Case &c : cases)
        EXPECT_EQ(mdlTag_createSetDef(c.set, u"r", 0, c.defs.data(), static_cast<int>(c.defs.size()), 0), c.expected)
            << c.what;
    // A text default without its terminator is not read past its buffer.
    DgnTagDefinition unterminated = good;
    // Filling the whole buffer leaves no terminator. textBytes stops its scan at
    // MDLHOST_MAX_TAGTEXT + 1, which is over the limit, so the definition is refused without
    // reading past the buffer.
    memset(unterminated.value.stringValue, 'x', sizeof unterminated.value.stringValue);
    EXPECT_EQ(mdlTag_createSetDef(u"NY", u"r", 0, &unterminated, 1, 0), DGNERR_BADARG);

    // There is still only one set, because every refusal happens before the write starts and none
    // left a set row behind.
    DgnTagSetName *names = nullptr;
    int count = 0;
    ASSERT_EQ(mdlTag_getSetNames(&names, &count, 0), 0);
    EXPECT_EQ(count, 1);
    dlmSystem_mdlFree(names);
}

TEST_F(TagTest, TagsAreFoundByTheirTargetAndExtractedWithTheirValues)
{
    // The second target has a tag of its own, which shows that lookups key tags by target and do
    // not mix in other targets' tags.
    ElementID target = addTarget(), other = addTarget();
    addTags(target, {{u"OBJTYPE", textValue("Bj\xF8rnes\xE5s veg")}, {u"DATO", longValue(20240131)},
                     {u"HOB", doubleValue(12.375)}});
    addTags(other, {{u"DATO", longValue(1)}});

    auto probe = dgntest::newElement();
    probe->ehdr.uniqueId = target;
    DscrPtr tags;
    int count = 0;
    ASSERT_EQ(mdlTag_getElementTags(tags.out(), &count, probe.get(), 0), 0);
    ASSERT_EQ(count, 3);
    const MSElementDescr *d = tags.get();
    char16_t set[MDLHOST_MAX_TAGNAME + 1], tag[MDLHOST_MAX_TAGNAME + 1];
    DgnTagValue value;
    ElementID got = 0;
    DPoint3d offset;
    int hidden = -1;
    ASSERT_EQ(mdlTag_extract(set, tag, &value, &got, &offset, &hidden, &d->el), 0);
    EXPECT_EQ(std::u16string(set), u"ZERA");
    EXPECT_EQ(std::u16string(tag), u"OBJTYPE");
    // The text holds bytes above 127, which are copied into the tag as they are and come back out
    // unchanged.
    EXPECT_STREQ(value.stringValue, "Bj\xF8rnes\xE5s veg");
    EXPECT_EQ(got, target);
    EXPECT_DOUBLE_EQ(offset.x, 10);
    EXPECT_DOUBLE_EQ(offset.y, 20);
    EXPECT_EQ(hidden, 0);
    // Shown at the offset from the line string's first point.
    EXPECT_DOUBLE_EQ(d->el.line.dhdr.range.low.x, 1010);
    // The tags come back in the order they were added, because the positions kept for a target
    // follow the order of the scan.
    ASSERT_EQ(mdlTag_extract(nullptr, nullptr, &value, nullptr, nullptr, nullptr, &d->h.next->el), 0);
    EXPECT_EQ(value.longValue, 20240131);
    ASSERT_EQ(mdlTag_extract(nullptr, nullptr, &value, nullptr, nullptr, nullptr, &d->h.next->h.next->el), 0);
    EXPECT_DOUBLE_EQ(value.doubleValue, 12.375);

    EXPECT_EQ(tagNames(other), std::vector<std::u16string>{u"DATO"});
    // A new target has an id that no tag names, so the lookup misses and the call succeeds with an
    // empty list.
    EXPECT_TRUE(tagNames(addTarget()).empty());
}

TEST_F(TagTest, TagsFollowATargetThatMoves)
{
    uint32_t pos = 0;
    ElementID target = addTarget(&pos);
    addTags(target, {{u"DATO", longValue(7)}});
    // A rewrite that grows the element moves it; the id goes along.
    auto el = dgntest::newElement();
    // 400 vertices need more room than the three the target was made with, so the rewrite cannot
    // stay in place and returns a new position.
    std::vector<DPoint3d> pts(400);
    for (size_t i = 0; i < pts.size(); ++i) pts[i] = {double(i), double(i % 7), 0};
    ASSERT_EQ(mdlLineString_create(el.get(), nullptr, pts.data(), static_cast<int>(pts.size())), 0);
    // The rewrite keeps the old unique id. The tags record that id, not a position, so they still
    // belong to the element after it moves.
    el->ehdr.uniqueId = target;
    uint32_t moved = mdlElement_rewrite(el.get(), nullptr, pos);
    ASSERT_NE(moved, 0u);
    auto back = dgntest::newElement();
    ASSERT_EQ(mdlElement_read(back.get(), 0, moved), 0);
    EXPECT_EQ(back->ehdr.uniqueId, target);
    EXPECT_EQ(tagNames(target), std::vector<std::u16string>{u"DATO"});
}

// Each tag takes its target and set as they are when it is made: after a
// rewrite, after a command that was rolled back, after the set was made
// again.
TEST_F(TagTest, EachTagTakesItsTargetAsItIsNow)
{
    uint32_t pos = 0;
    ElementID target = addTarget(&pos);
    auto tag = dgntest::newElement();
    DgnTagValue n = longValue(1);
    // tagAt returns the tag's displayed x, which with no origin is the target's first point. On
    // failure it returns the error code negated, so both kinds of result fit one comparison.
    auto tagAt = [&](ElementID id) {
        int rc = mdlTag_create(tag.get(), u"ZERA", u"DATO", &n, id, nullptr, 0, 0);
        return rc != 0 ? -double(rc) : reinterpret_cast<Tag_elm *>(tag.get())->dhdr.range.low.x;
    };
    // The two-point line string is no longer than the target, so the rewrite keeps the element at
    // pos, as the assertion requires.
    auto moveTo = [&](double x) {
        auto el = dgntest::newElement();
        DPoint3d pts[2] = {{x, 8000, 0}, {x + 2000, 8000, 0}};
        ASSERT_EQ(mdlLineString_create(el.get(), nullptr, pts, 2), 0);
        el->ehdr.uniqueId = target;
        ASSERT_EQ(mdlElement_rewrite(el.get(), nullptr, pos), pos);
    };
    EXPECT_EQ(tagAt(target), 1000);
    moveTo(7000);
    // The rewrite changed the file's total change count, so the cached target is dropped and the
    // new first point at x 7000 is read.
    EXPECT_EQ(tagAt(target), 7000);

    mdlhost_dgnBeginCommand();
    moveTo(4000);
    EXPECT_EQ(tagAt(target), 4000);
    // Ending the command with 0 rolls it back. This changes the store's rollback count, which
    // empties the whole cache, so the next tag reads the target as it was restored.
    mdlhost_dgnEndCommand(0);
    EXPECT_EQ(tagAt(target), 7000) << "the move was rolled back";

    mdlhost_dgnBeginCommand();
    ElementID added = addTarget();
    EXPECT_EQ(tagAt(added), 1000);
    mdlhost_dgnEndCommand(0);
    // Once its add is rolled back the target no longer exists. The lookup of its id then fails
    // with DGNERR_NOTFOUND, even though a tag was made for it inside the command.
    EXPECT_EQ(tagAt(added), -DGNERR_NOTFOUND) << "the target's add was rolled back";

    // Deleting the set and defining it again each bump the counter of set-definition writes, so
    // the cached long type of DATO is thrown away. The new set makes DATO text, and the long value
    // is refused.
    ASSERT_EQ(mdlTag_deleteSetDef(u"ZERA", 0), 0);
    DgnTagDefinition defs[] = {def(u"DATO", TAGTYPE_TEXT)};
    ASSERT_EQ(mdlTag_createSetDef(u"ZERA", u"zvzera.rep", 0, defs, 1, 0), 0);
    EXPECT_EQ(tagAt(target), -DGNERR_BADELEMENT) << "the tag is a text now";
}

TEST_F(TagTest, CreateRefusesWhatTheSetDoesNotHold)
{
    ElementID target = addTarget();
    auto el = dgntest::newElement();
    DgnTagValue text = textValue("x"), number = longValue(1);
    DgnTagValue tooLong{};
    tooLong.type = TAGTYPE_TEXT;
    memset(tooLong.stringValue, 'y', sizeof tooLong.stringValue); // no terminator
    struct Case {
        const char *what;
        const char16_t *set, *tag;
        const DgnTagValue *value;
        ElementID target;
        int expected;
    } cases[] = {
        {"value of another type", u"ZERA", u"DATO", &text, target, DGNERR_BADELEMENT},
        {"unknown tag", u"ZERA", u"KOMM", &number, target, DGNERR_NOTFOUND},
        {"unknown set", u"ANNET", u"DATO", &number, target, DGNERR_NOTFOUND},
        {"unknown target", u"ZERA", u"DATO", &number, target + 1000, DGNERR_NOTFOUND},
        {"text without end", u"ZERA", u"OBJTYPE", &tooLong, target, DGNERR_BADELEMENT},
    };
    // mdlTag_create checks the set, then the tag, the value's type, the text length and finally
    // the target, so each case fails at its own step. target + 1000 is taken to be an id that no
    // element has.
    for (const Case &c : cases)
        EXPECT_EQ(mdlTag_create(el.get(), c.set, c.tag, c.value, c.target, nullptr, 1, 0), c.expected) << c.what;

    // A tag record whose count runs past its element is refused, not read.
    ASSERT_EQ(mdlTag_create(el.get(), u"ZERA", u"OBJTYPE", &text, target, nullptr, 1, 0), 0);
    // Passing hidden as 1 gives the tag TAG_FLAG_HIDDEN, which extract returns as 1.
    int hidden = 0;
    ASSERT_EQ(mdlTag_extract(nullptr, nullptr, nullptr, nullptr, nullptr, &hidden, el.get()), 0);
    EXPECT_EQ(hidden, 1);
    // The count now runs far past the element's size as recorded in its header, so asTag rejects
    // the record before any text is copied.
    reinterpret_cast<Tag_elm *>(el.get())->numChars = 5000;
    DgnTagValue v;
    EXPECT_EQ(mdlTag_extract(nullptr, nullptr, &v, nullptr, nullptr, nullptr, el.get()), DGNERR_BADELEMENT);
}

TEST_F(TagTest, DeletingInstancesAndSets)
{
    // ANNET also has a tag named DATO, so deleting by tag name must match the set name as well.
    DgnTagDefinition other[] = {def(u"DATO", TAGTYPE_LONG)};
    ASSERT_EQ(mdlTag_createSetDef(u"ANNET", nullptr, 0, other, 1, 0), 0);
    ElementID target = addTarget();
    addTags(target, {{u"OBJTYPE", textValue("a")}, {u"DATO", longValue(2)}, {u"HOB", doubleValue(3)}});
    {
        auto el = dgntest::newElement();
        DgnTagValue v = longValue(9);
        ASSERT_EQ(mdlTag_create(el.get(), u"ANNET", u"DATO", &v, target, nullptr, 0, 0), 0);
        ASSERT_NE(mdlElement_add(el.get()), 0u);
    }
    EXPECT_EQ(tagNames(target).size(), 4u);

    // Only the instances of ZERA/DATO go; ANNET's DATO stays.
    ASSERT_EQ(mdlTag_deleteTagInstances(0, u"ZERA", u"DATO"), 0);
    // ZERA's DATO record is deleted whole. The rest are listed in position order, which puts
    // ANNET's DATO, added last, at the end.
    EXPECT_EQ(tagNames(target), (std::vector<std::u16string>{u"OBJTYPE", u"HOB", u"DATO"}));

    // The set goes with its remaining tags.
    ASSERT_EQ(mdlTag_deleteSetDef(u"ZERA", 0), 0);
    // Deleting the set removes its remaining tags, then its definitions and set row, all within
    // one command, which leaves ANNET's tag alone.
    EXPECT_EQ(tagNames(target), std::vector<std::u16string>{u"DATO"});
    DgnTagSetName *names = nullptr;
    int count = 0;
    ASSERT_EQ(mdlTag_getSetNames(&names, &count, 0), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::u16string(names[0].name), u"ANNET");
    dlmSystem_mdlFree(names);
    // The set row is gone, so setId reports DGNERR_NOTFOUND for a second delete.
    EXPECT_EQ(mdlTag_deleteSetDef(u"ZERA", 0), DGNERR_NOTFOUND);
    // The name is free again.
    DgnTagDefinition again[] = {def(u"X", TAGTYPE_TEXT)};
    EXPECT_EQ(mdlTag_createSetDef(u"ZERA", nullptr, 0, again, 1, 0), 0);
}

// An element's tags added together are one record in the file, under one
// header, so an import does not pay a record per tag; each is still found,
// read and deleted on its own, beside tags stored one per record.
TEST_F(TagTest, TagsAddedTogetherAreOneRecordAndEachStillItsOwn)
{
    ElementID single = addTarget();
    addTags(single, {{u"DATO", longValue(5)}});
    EXPECT_EQ(fileValue(dgnPath(), kLayoutSql), 6) << "the first compact tag record";
    // kLastTagEncodingSql takes the hex text of the newest tag record's first byte and casts it. A
    // byte 0x08 gives "08", which compares as 8.
    EXPECT_EQ(fileValue(dgnPath(), kLastTagEncodingSql), 8) << "a tag alone has its header too";

    ElementID target = addTarget();
    ASSERT_NE(addTagChain(target, {{u"OBJTYPE", textValue("Bj\xF8rnes\xE5s veg")},
                                   {u"DATO", longValue(20240131)},
                                   {u"HOB", doubleValue(12.375)}}),
              0u);
    // There are two tag records: the single tag's and the group of three.
    EXPECT_EQ(fileValue(dgnPath(), "SELECT count(*) FROM dgn_elements WHERE type = 37"), 2);
    EXPECT_EQ(fileValue(dgnPath(), kLayoutSql), 6);
    EXPECT_EQ(fileValue(dgnPath(), kLastTagEncodingSql), 8) << "one header";
    // This is the byte length of the newest tag record: the group of three fits in under 80 bytes.
    EXPECT_LT(fileValue(dgnPath(), "SELECT length(data) FROM dgn_elements WHERE type = 37 ORDER BY pos DESC"), 80)
        << "three tags";
    // The table of names holds three rows, one for each tag name used so far.
    EXPECT_EQ(fileValue(dgnPath(), "SELECT count(*) FROM dgn_tag_names"), 3);

    // Read back from the file as a later session finds it.
    mdlhost_closeDesignFile();
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    auto probe = dgntest::newElement();
    probe->ehdr.uniqueId = target;
    DscrPtr tags;
    int count = 0;
    ASSERT_EQ(mdlTag_getElementTags(tags.out(), &count, probe.get(), 0), 0);
    ASSERT_EQ(count, 3);
    std::vector<ElementID> ids;
    DgnTagValue value;
    ElementID got = 0;
    DPoint3d offset;
    const MSElementDescr *d = tags.get();
    ASSERT_EQ(mdlTag_extract(nullptr, nullptr, &value, &got, &offset, nullptr, &d->el), 0);
    EXPECT_STREQ(value.stringValue, "Bj\xF8rnes\xE5s veg");
    EXPECT_EQ(got, target);
    // The tag was made without an origin, so it sits at the target's first point.
    EXPECT_DOUBLE_EQ(d->el.line.dhdr.range.low.x, 1000);
    ASSERT_EQ(mdlTag_extract(nullptr, nullptr, &value, &got, nullptr, nullptr, &d->h.next->el), 0);
    EXPECT_EQ(value.longValue, 20240131);
    EXPECT_EQ(got, target);
    ASSERT_EQ(mdlTag_extract(nullptr, nullptr, &value, nullptr, nullptr, nullptr, &d->h.next->h.next->el), 0);
    EXPECT_DOUBLE_EQ(value.doubleValue, 12.375);
    // Tags come out of the group split apart: each is a top-level descriptor with no components
    // and no header link, just like tags stored one per record.
    for (const MSElementDescr *t = d; t; t = t->h.next) {
        EXPECT_EQ(t->h.firstElem, nullptr);
        EXPECT_EQ(t->h.myHeader, nullptr);
        ids.push_back(t->el.ehdr.uniqueId);
    }
    EXPECT_TRUE(ids[0] != ids[1] && ids[1] != ids[2] && ids[0] != ids[2]) << "each tag keeps an id of its own";
    EXPECT_EQ(tagNames(single), std::vector<std::u16string>{u"DATO"});

    // Out of a group one by one: the record keeps the others, then goes.
    ASSERT_EQ(mdlTag_deleteTagInstances(0, u"ZERA", u"OBJTYPE"), 0);
    EXPECT_EQ(tagNames(target), (std::vector<std::u16string>{u"DATO", u"HOB"}));
    // DATO matches in both records. The single tag's record is deleted, and the group keeps HOB.
    ASSERT_EQ(mdlTag_deleteTagInstances(0, u"ZERA", u"DATO"), 0);
    EXPECT_EQ(tagNames(target), std::vector<std::u16string>{u"HOB"});
    EXPECT_TRUE(tagNames(single).empty());
    ASSERT_EQ(mdlTag_deleteTagInstances(0, u"ZERA", u"HOB"), 0);
    EXPECT_TRUE(tagNames(target).empty());
    // Taking the last tag out of the group deletes the record. Counting only rows with deleted = 0
    // shows that no live tag record is left, whether or not deleted rows stay in the table.
    EXPECT_EQ(fileValue(dgnPath(), "SELECT count(*) FROM dgn_elements WHERE type = 37 AND deleted = 0"), 0);
}

// A target and its group added in a command that is rolled back take the
// raised layout number with them: a file of layout 1 (two rows an element,
// holding an element) stays one that older hosts read.
TEST_F(TagTest, AGroupRolledBackLeavesTheLayoutAsItWas)
{
    addTarget();
    mdlhost_closeDesignFile();
    // The file is turned into layout 1 before it is reopened, so the group added in the command is
    // what would raise the layout.
    dgntest::toTwoRows(dgnPath(), 1);
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    mdlhost_dgnBeginCommand();
    ElementID target = addTarget();
    EXPECT_NE(addTagChain(target, {{u"DATO", longValue(1)}, {u"HOB", doubleValue(2)}}), 0u);
    // The open command has not committed yet, and fileValue reads through its own connection, so
    // it still sees layout 1.
    EXPECT_EQ(fileValue(dgnPath(), kLayoutSql), 1) << "not committed yet";
    mdlhost_dgnEndCommand(0);
    EXPECT_EQ(fileValue(dgnPath(), kLayoutSql), 1);
    // Only the first target's row survives the rollback. The new target, its group and the raised
    // layout are all gone.
    EXPECT_EQ(fileValue(dgnPath(), "SELECT count(*) FROM dgn_elements"), 1);
    target = addTarget();
    EXPECT_TRUE(tagNames(target).empty());
    EXPECT_EQ(fileValue(dgnPath(), "SELECT count(*) FROM sqlite_master WHERE name = 'dgn_tag_names'"), 0)
        << "the table of names went with the command";
    // Outside a command the single tag is written at once. This add raises the layout, and it
    // stays raised from here on.
    addTags(target, {{u"DATO", longValue(3)}});
    EXPECT_EQ(fileValue(dgnPath(), kLastTagEncodingSql), 8);

    // A failed write of the group leaves nothing either.
    mdlhost_dgnFailWrites(DGNERR_DISKFULL, 1);
    EXPECT_EQ(addTagChain(target, {{u"OBJTYPE", textValue("x")}, {u"HOB", doubleValue(2)}}), 0u);
    EXPECT_EQ(mdlErrno, DGNERR_DISKFULL);
    mdlhost_dgnFailWrites(0, 0);
    // The layout is still the one the single tag raised, and DATO is still the only tag: the
    // failed group wrote nothing.
    EXPECT_EQ(fileValue(dgnPath(), kLayoutSql), 6);
    EXPECT_EQ(tagNames(target), std::vector<std::u16string>{u"DATO"});
    EXPECT_NE(addTagChain(target, {{u"OBJTYPE", textValue("x")}, {u"HOB", doubleValue(2)}}), 0u);
    // A retry with the same tags succeeds, and they follow DATO in position order.
    EXPECT_EQ(tagNames(target), (std::vector<std::u16string>{u"DATO", u"OBJTYPE", u"HOB"}));
}

// A target with hundreds of tags, long texts among them, placed and hidden
// apart: one record, little more than the values, read back whole and in
// order in a later session, the first tag alone as well.
TEST_F(TagTest, ManyTagsWithLongTextsAreOneRecordThatReadsBackWhole)
{
    constexpr int kTags = 200;
    std::vector<DgnTagDefinition> defs;
    for (int i = 0; i < kTags; i++) {
        // The names T000 to T199 come from the digits of i. The rest of name is zero, so each name
        // ends within its eight units.
        char16_t name[8] = {u'T', char16_t(u'0' + i / 100), char16_t(u'0' + i / 10 % 10), char16_t(u'0' + i % 10)};
        // Types cycle through text, long and double, so tag 0 is text, as is every third tag after
        // it.
        defs.push_back(def(name, i % 3 == 0 ? TAGTYPE_TEXT : i % 3 == 1 ? TAGTYPE_LONG : TAGTYPE_DOUBLE));
    }
    ASSERT_EQ(mdlTag_createSetDef(u"MANGE", nullptr, 0, defs.data(), kTags, 0), 0);
    uint32_t targetPos = 0;
    ElementID target = addTarget(&targetPos);
    struct Made {
        DgnTagValue value;
        DPoint3d offset;
        int hidden;
    };
    std::vector<Made> made(kTags);
    size_t valueBytes = 0;
    auto el = dgntest::newElement();
    DscrPtr chain;
    for (int i = 0; i < kTags; i++) {
        Made &m = made[size_t(i)];
        m.value.type = defs[size_t(i)].value.type;
        if (m.value.type == TAGTYPE_TEXT) {
            // Tag 0 holds the longest text allowed, and the others vary in length. For example,
            // tag 3 holds 3 * 37 = 111 bytes when the limit is above that.
            size_t n = i == 0 ? MDLHOST_MAX_TAGTEXT : size_t(i * 37 % MDLHOST_MAX_TAGTEXT);
            for (size_t j = 0; j < n; j++)
                m.value.stringValue[j] = char(1 + (i + j) % 255);
            valueBytes += n;
        } else if (m.value.type == TAGTYPE_LONG) {
            // Longs and doubles take both signs and values near the ends of their ranges, so each
            // must come back exactly.
            m.value.longValue = i % 2 ? -i * 100003 : INT32_MAX - i;
        } else {
            m.value.doubleValue = i % 2 ? i * 0.1 : -double(i) * 1e9;
        }
        // Every seventh tag has its own offset and every fifth is hidden, so these per-tag fields
        // must be stored for each tag, not taken from the first.
        m.offset = i % 7 == 0 ? DPoint3d{double(i), -0.5 * i, 0} : DPoint3d{0, 0, 0};
        m.hidden = i % 5 == 0;
        // All 200 tags are made before the add, so only the first create reads the target and the
        // rest take it from the cache.
        ASSERT_EQ(mdlTag_create(el.get(), u"MANGE", defs[size_t(i)].name, &m.value, target, &m.offset, m.hidden, 0), 0)
            << i;
        if (!chain.get()) {
            ASSERT_EQ(mdlElmdscr_new(chain.out(), nullptr, el.get()), 0);
        } else {
            ASSERT_EQ(mdlElmdscr_appendElement(chain.get(), el.get()), 0);
        }
    }
    uint32_t pos = mdlElmdscr_add(chain.get());
    ASSERT_NE(pos, 0u);
    EXPECT_EQ(fileValue(dgnPath(), "SELECT count(*) FROM dgn_elements WHERE type = 37"), 1);
    EXPECT_EQ(fileValue(dgnPath(), kLastTagEncodingSql), 8);
    // The record stays smaller than the text bytes plus 16 bytes a tag.
    EXPECT_LT(fileValue(dgnPath(), "SELECT length(data) FROM dgn_elements WHERE type = 37"),
              int64_t(valueBytes + 16 * kTags))
        << "the values and a few bytes a tag";

    mdlhost_closeDesignFile();
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    auto probe = dgntest::newElement();
    probe->ehdr.uniqueId = target;
    DscrPtr tags;
    int count = 0;
    ASSERT_EQ(mdlTag_getElementTags(tags.out(), &count, probe.get(), 0), 0);
    // All 200 tags come back from the one record after the reopen.
    ASSERT_EQ(count, kTags);
    int i = 0;
    for (const MSElementDescr *d = tags.get(); d; d = d->h.next, i++) {
        char16_t set[MDLHOST_MAX_TAGNAME + 1], tag[MDLHOST_MAX_TAGNAME + 1];
        DgnTagValue v;
        ElementID got = 0;
        DPoint3d offset;
        int hidden = -1;
        ASSERT_EQ(mdlTag_extract(set, tag, &v, &got, &offset, &hidden, &d->el), 0) << i;
        const Made &m = made[size_t(i)];
        EXPECT_EQ(std::u16string(set), u"MANGE");
        EXPECT_EQ(std::u16string(tag), std::u16string(defs[size_t(i)].name)) << i;
        EXPECT_EQ(v.type, m.value.type) << i;
        // Long and double tags have no text, so both sides are empty strings and the comparison
        // holds for every type.
        EXPECT_STREQ(v.stringValue, m.value.stringValue) << i;
        EXPECT_EQ(v.longValue, m.value.longValue) << i;
        EXPECT_EQ(v.doubleValue, m.value.doubleValue) << i;
        EXPECT_EQ(got, target);
        // Offsets are compared exactly after going into the tag through vectorToUor and back out
        // through vectorFromUor.
        EXPECT_EQ(offset.x, m.offset.x) << i;
        EXPECT_EQ(offset.y, m.offset.y) << i;
        EXPECT_EQ(hidden, m.hidden) << i;
    }
    EXPECT_EQ(i, kTags);
    auto first = dgntest::newElement();
    // Read as a single element, the record at pos gives only its first tag, byte for byte, and
    // that is what the index scan sees. A group is therefore listed under its first tag's target,
    // and mdlTag_getElementTags splits the record and keeps only the tags that name the id asked
    // for.
    ASSERT_EQ(mdlElement_read(first.get(), 0, pos), 0);
    EXPECT_TRUE(dgntest::sameBytes(*first, tags.get()->el)) << "the first tag as the scans read it";
}

// A file of an earlier layout keeps its tag records as they were (one tag
// a record, groups with their zeros counted) and reads them; its first
// compact record raises the layout, and a group rewritten takes the
// compact form.
TEST_F(TagTest, TagRecordsOfEarlierLayoutsStillRead)
{
    struct Case {
        int layout;
        bool grouped;
    } cases[] = {{1, false}, {2, true}, {3, true}, {4, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        ElementID target = addTarget();
        if (c.grouped) {
            ASSERT_NE(addTagChain(target, {{u"OBJTYPE", textValue("Veg")}, {u"DATO", longValue(20240131)},
                                           {u"HOB", doubleValue(2.5)}}),
                      0u);
        } else {
            addTags(target, {{u"OBJTYPE", textValue("Veg")}, {u"DATO", longValue(20240131)},
                             {u"HOB", doubleValue(2.5)}});
        }
        // The records as hosts of that layout stored them, in a file of it.
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> old;
        // Every position up to the end of the file is tried, and any that cannot be read as a
        // descriptor is skipped.
        for (uint32_t pos = 1; pos < mdlElement_getFilePos(FILEPOS_EOF, nullptr); pos++) {
            MSElementDescr *d = nullptr;
            if (mdlElmdscr_read(&d, pos, 0, 0, nullptr) == 0 || !d) continue;
            if (mdlElement_getType(&d->el) == ATTRIBUTE_ELM)
                old.emplace_back(pos, mdlhost::dgn::serializeDescr(d, c.layout >= 2));
            mdlElmdscr_freeAll(&d);
        }
        ASSERT_EQ(old.size(), c.grouped ? 1u : 3u);
        // The host's connection is closed before the raw edits, so the next open reads the file as
        // edited.
        mdlhost_closeDesignFile();
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(dgnPath().c_str(), &db), SQLITE_OK);
        sqlite3_stmt *s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE dgn_elements SET data = ?1 WHERE pos = ?2", -1, &s, nullptr),
                  SQLITE_OK);
        for (const auto &[pos, bytes] : old) {
            sqlite3_bind_blob(s, 1, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(s, 2, pos);
            EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        std::string layout = "UPDATE dgn_settings SET value = '" + std::to_string(c.layout) + "' WHERE key = 'layout'";
        // The table of names is dropped and the layout set back, so the file looks like one of
        // that layout. The check that follows expects the last tag record's first byte for that
        // layout.
        EXPECT_EQ(sqlite3_exec(db, "DROP TABLE dgn_tag_names", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, layout.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        EXPECT_EQ(fileValue(dgnPath(), kLastTagEncodingSql), c.layout >= 2 ? 4 : 0);

        ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
        // The older records read back with the same names in the same order, and, as the next
        // check shows, reading them leaves the layout unchanged.
        EXPECT_EQ(tagNames(target), (std::vector<std::u16string>{u"OBJTYPE", u"DATO", u"HOB"}));
        EXPECT_EQ(fileValue(dgnPath(), kLayoutSql), c.layout) << "reading leaves the layout";
        ElementID next = addTarget();
        ASSERT_NE(addTagChain(next, {{u"DATO", longValue(1)}, {u"HOB", doubleValue(3)}}), 0u);
        // Adding the new group raises the layout and writes the group in the compact form.
        EXPECT_EQ(fileValue(dgnPath(), kLayoutSql), 6);
        EXPECT_EQ(fileValue(dgnPath(), kLastTagEncodingSql), 8);
        EXPECT_EQ(tagNames(target), (std::vector<std::u16string>{u"OBJTYPE", u"DATO", u"HOB"}));
        // Deleting OBJTYPE rewrites the old group without it. The new group has no OBJTYPE and
        // keeps both its tags.
        ASSERT_EQ(mdlTag_deleteTagInstances(0, u"ZERA", u"OBJTYPE"), 0);
        EXPECT_EQ(tagNames(target), (std::vector<std::u16string>{u"DATO", u"HOB"}));
        EXPECT_EQ(tagNames(next), (std::vector<std::u16string>{u"DATO", u"HOB"}));
        // The next case starts from a new file.
        mdlhost_closeDesignFile();
        DPoint3d origin{0, 0, 0};
        // The file is removed and made again with a fresh ZERA set, as SetUp would, so each layout
        // case starts from the same state.
        std::filesystem::remove(dgnPath());
        ASSERT_EQ(mdlhost_dgnCreateFile(dgnPath().c_str(), 0, 1000, "m", &origin), 0);
        ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
        DgnTagDefinition defs[] = {def(u"OBJTYPE", TAGTYPE_TEXT), def(u"DATO", TAGTYPE_LONG),
                                   def(u"HOB", TAGTYPE_DOUBLE)};
        ASSERT_EQ(mdlTag_createSetDef(u"ZERA", u"zvzera.rep", 0, defs, 3, 0), 0);
    }
}

// The names of a tag are numbers of a table that only grows: tags whose
// set was deleted come back with their names when the delete is taken
// back, and keep them through a compress and a later session.
TEST_F(TagTest, TagsBroughtBackAfterTheirSetWentKeepTheirNames)
{
    ElementID target = addTarget();
    ASSERT_NE(addTagChain(target, {{u"OBJTYPE", textValue("Veg")}, {u"DATO", longValue(7)}}), 0u);
    ElementID gone = addTarget();
    // The undo history is cleared and the delete grouped on its own, so undoLast takes back only
    // the set delete and its tags.
    mdlhost_undoClear();
    mdlUndo_startGroup();
    ASSERT_EQ(mdlTag_deleteSetDef(u"ZERA", 0), 0);
    mdlUndo_endGroup();
    EXPECT_TRUE(tagNames(target).empty());
    EXPECT_GT(mdlhost_undoLast(), 0);
    // The undo brings the tag records back with their names. The set row stays gone, since ZERA
    // can be defined again below.
    EXPECT_EQ(tagNames(target), (std::vector<std::u16string>{u"OBJTYPE", u"DATO"}));
    // A new set of the same name with other tags takes no number of the old.
    DgnTagDefinition other[] = {def(u"KOMM", TAGTYPE_LONG)};
    // The new ZERA holds only KOMM, yet the old tags must still read as OBJTYPE and DATO.
    ASSERT_EQ(mdlTag_createSetDef(u"ZERA", nullptr, 0, other, 1, 0), 0);
    auto el = dgntest::newElement();
    DgnTagValue v = longValue(5);
    ASSERT_EQ(mdlTag_create(el.get(), u"ZERA", u"KOMM", &v, gone, nullptr, 0, 0), 0);
    ASSERT_NE(mdlElement_add(el.get()), 0u);
    EXPECT_EQ(tagNames(target), (std::vector<std::u16string>{u"OBJTYPE", u"DATO"}));
    // The file is compressed and then reopened, and the names must survive both.
    ASSERT_EQ(mdlSystem_compressDgnFile(), 0);
    mdlhost_closeDesignFile();
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    EXPECT_EQ(tagNames(target), (std::vector<std::u16string>{u"OBJTYPE", u"DATO"}));
    EXPECT_EQ(tagNames(gone), std::vector<std::u16string>{u"KOMM"});
}

// A design attached as a reference reads its tags with its own table of
// names, not the active file's.
TEST_F(TagTest, TagsOfAReferenceAreReadWithItsNames)
{
    ElementID target = addTarget();
    ASSERT_NE(addTagChain(target, {{u"HOB", doubleValue(1.5)}, {u"OBJTYPE", textValue("Bygning")}}), 0u);
    mdlhost_closeDesignFile();
    // A new active file gets its own set, ANNET, whose OBJTYPE comes second, so its names and
    // their order differ from the reference's.
    std::string active = path("active.dgn");
    DPoint3d origin{0, 0, 0};
    ASSERT_EQ(mdlhost_dgnCreateFile(active.c_str(), 0, 1000, "m", &origin), 0);
    ASSERT_EQ(mdlSystem_newDesignFile(active.c_str()), 0);
    DgnTagDefinition defs[] = {def(u"KOMM", TAGTYPE_LONG), def(u"OBJTYPE", TAGTYPE_TEXT)};
    ASSERT_EQ(mdlTag_createSetDef(u"ANNET", nullptr, 0, defs, 2, 0), 0);
    ElementID own = addTarget();
    auto el = dgntest::newElement();
    DgnTagValue v = longValue(301);
    // This tag in the active file shows that the active file's own tags still read with its own
    // names after the attachment.
    ASSERT_EQ(mdlTag_create(el.get(), u"ANNET", u"KOMM", &v, own, nullptr, 0, 0), 0);
    ASSERT_NE(mdlElement_add(el.get()), 0u);

    DgnModelRefP ref = 0;
    // The first design is attached as a reference, and its model is passed to
    // mdlTag_getElementTags, which then indexes and reads that file's records.
    ASSERT_EQ(mdlRefFile_attachCoincident(&ref, dgnPath().c_str(), "Ref", "tagged", 0, 1, 1), 0);
    auto probe = dgntest::newElement();
    probe->ehdr.uniqueId = target;
    DscrPtr tags;
    int count = 0;
    ASSERT_EQ(mdlTag_getElementTags(tags.out(), &count, probe.get(), ref), 0);
    ASSERT_EQ(count, 2);
    char16_t set[MDLHOST_MAX_TAGNAME + 1], tag[MDLHOST_MAX_TAGNAME + 1];
    DgnTagValue got;
    // The second tag of the group, OBJTYPE, reads back with the reference's set name and text.
    ASSERT_EQ(mdlTag_extract(set, tag, &got, nullptr, nullptr, nullptr, &tags.get()->h.next->el), 0);
    EXPECT_EQ(std::u16string(set), u"ZERA");
    EXPECT_EQ(std::u16string(tag), u"OBJTYPE");
    EXPECT_STREQ(got.stringValue, "Bygning");
    EXPECT_EQ(tagNames(own), std::vector<std::u16string>{u"KOMM"});
}

} // namespace
