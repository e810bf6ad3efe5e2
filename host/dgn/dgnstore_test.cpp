// The design-file store: the file, positions and ids, records, transactions,
// damaged and foreign files, models and units.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "dgn/dgntagrecord_host.h"
#include "dgn_int.h"
#include "dgn_records.h"
#include "dgn_shape_testing.h"
#include "dgn_testing.h"
#include "child_testing.h"

using namespace dgntest;
using mdlhost::dgn::ScanFilter;
using mdlhost::dgn::storeScan;

namespace {

// Corners run counterclockwise from (x, y), so square(10, 0) spans x 10 to 110 and y 0 to 100;
// addLine builds on it, which is why addLine(x) covers x to x + 100 in the range checks further
// down.
std::vector<DPoint3d> square(double x, double y, double size = 100)
{
    return {{x, y, 0}, {x + size, y, 0}, {x + size, y + size, 0}, {x, y + size, 0}};
}

// Collects positions in the order storeScan hands them over; the callback returns 0 so the scan
// never stops early, and the scan's own result is dropped.
std::vector<uint32_t> scanAll(DgnModelRefP model = 0, const ScanFilter &f = {})
{
    std::vector<uint32_t> out;
    storeScan(model, f, [&](uint32_t pos) {
        out.push_back(pos);
        return 0;
    });
    return out;
}

// Runs sql on a closed design file, as another program would.
void sqlOnFile(const std::string &path, const std::string &sql)
{
    // Opened with sqlite3_open's default flags, so the connection may write and also creates a
    // missing file; ForeignAndNewer relies on that to make plain.sqlite and other.gpkg from
    // nothing.
    sqlite3 *db = nullptr;
    // An ASSERT failing here returns from this helper only; the calling test goes on with the file
    // unchanged.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char *err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Reads the first column of the first row as an integer through a connection of its own, so it
// sees only what the host has committed; -1 when the file does not open, the statement does not
// prepare or no row comes back.
int64_t countRows(const std::string &path, const std::string &sql)
{
    sqlite3 *db = nullptr;
    int64_t n = -1;
    // Opened read-only, so asking about a file that does not exist never creates it.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

std::string run(const std::string &command) { return dgntest::runCommand(command); }

// True when the shell command exits with status 0, that is, when ogrinfo runs at all.
bool haveOgrinfo() { return std::system("ogrinfo --version >/dev/null 2>&1") == 0; }

// Map coordinates in UOR of a decimal unit: a few bits off whole numbers.
std::vector<DPoint3d> scaledPoints(int n, bool withZ)
{
    // Each coordinate is a whole count of hundredths scaled by 1000 in floating point, e.g. i = 0
    // gives x near 500003090, y near 6600000000 and z near 1200000, each a few bits off the whole
    // number; x steps by 31 hundredths and y by -17 per point.
    std::vector<DPoint3d> v;
    for (int i = 0; i < n; i++)
        v.push_back({(50000309 + 31 * i) * 0.01 * 1000, (660000000 - 17 * i) * 0.01 * 1000,
                     withZ ? (1200 + i) * 0.01 * 1000 : 0});
    return v;
}

// Every cut of a record is refused; every byte from `from` on, flipped,
// gives null or an element that holds together (sanitizers watch the reads).
void expectDamageRefusedOrSound(const std::vector<uint8_t> &good, size_t from)
{
    // Every proper prefix, from zero bytes up to one byte short, must be refused outright.
    for (size_t n = 0; n < good.size(); n++) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        EXPECT_EQ(mdlhost::dgn::deserializeDescr(cut.data(), cut.size()), nullptr) << n;
    }
    // Bytes before from are only cut, not flipped; from each byte on, four masks are tried in
    // turn.
    for (size_t i = from; i < good.size(); i++) {
        for (uint8_t flip : {0x01, 0x40, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = good;
            bad[i] ^= flip;
            MSElementDescr *d = mdlhost::dgn::deserializeDescr(bad.data(), bad.size());
            // A flipped record may still decode; what it gives must then pass validateElement, and
            // mdlElmdscr_freeAll is still given the result when it is null.
            if (d) {
                EXPECT_EQ(mdlhost::dgn::validateElement(&d->el), 0);
            }
            mdlElmdscr_freeAll(&d);
        }
    }
}

// The setting is read through CAST so that countRows gets an integer whatever type the value
// column stores it as.
constexpr const char *kLayoutSql = "SELECT CAST(value AS INTEGER) FROM dgn_settings WHERE key = 'layout'";

class StoreTest : public DgnTest {
  protected:
    // Adds the square at x with the given level and graphic group to the active model; the
    // position it got, or 0 when refused.
    uint32_t addLine(double x, uint32_t level = 1, uint32_t gg = 0)
    {
        ElementP el = linear(square(x, 0), level, gg);
        return mdlElement_add(el.get());
    }
};

} // namespace

// --- the file -------------------------------------------------------------------------

TEST_F(StoreTest, GisToolsOpenTheFileAndSeeEachGraphicElementAsAFeature)
{
    // Skipped rather than failed where GDAL's command-line tools are absent.
    if (!haveOgrinfo())
        GTEST_SKIP() << "ogrinfo is not installed";
    ElementP a = linear(square(0, 0), 1);
    ElementP app = application({1, 2, 3});
    ASSERT_NE(mdlElement_add(a.get()), 0u);
    // The application element has no geometry, so the layer holds one feature although the model
    // holds two elements.
    ASSERT_NE(mdlElement_add(app.get()), 0u); // no geometry: no feature
    // A read-only summary of every layer, with standard error joined to the output so warnings and
    // errors land in the text searched below.
    std::string out = run("ogrinfo -ro -so -al '" + dgnPath() + "' 2>&1");
    EXPECT_NE(out.find("Layer name: model_1"), std::string::npos) << out;
    EXPECT_NE(out.find("IDENTIFIER=Default"), std::string::npos) << out;
    EXPECT_NE(out.find("Feature Count: 1"), std::string::npos) << out;
    for (const char *field : {"level: String", "color: Integer", "weight: Integer", "style: Integer", "text: String"})
        EXPECT_NE(out.find(field), std::string::npos) << field << "\n" << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    // The only remark is about the extension, which is ".dgn" by design.
    size_t warning = out.find("Warning");
    // Either no warning at all, or the first one is the extension remark: the phrase must come
    // before the end of the line the warning is on.
    EXPECT_TRUE(warning == std::string::npos || out.find("non conformant file extension", warning) < out.find('\n', warning))
        << out;
    // Searches again just past the first warning; when there was none the search starts at npos
    // and finds nothing, so the check holds.
    EXPECT_EQ(out.find("Warning", warning == std::string::npos ? warning : warning + 1), std::string::npos) << out;
    // Host tables other than the levels are not offered as layers.
    EXPECT_EQ(out.find("Layer name: dgn_elements"), std::string::npos) << out;
}

TEST_F(StoreTest, TheFilePassesGdalsGeoPackageValidator)
{
    // Only this installed location of GDAL's validator is tried.
    const char *validator = "/usr/lib/python3/dist-packages/osgeo_utils/samples/validate_gpkg.py";
    if (!std::filesystem::exists(validator))
        GTEST_SKIP() << "GDAL's validate_gpkg.py is not installed";
    uint32_t level = 0;
    ASSERT_EQ(mdlLevel_create(0, u"3001", &level), 0);
    ASSERT_NE(mdlElement_add(linear(square(0, 0), level).get()), 0u);
    uint32_t gone = mdlElement_add(linear(square(10, 10), level).get());
    // A deleted element is left in the file, so the validator also sees a file holding a deleted
    // element row.
    ASSERT_EQ(mdlElement_undoableDelete(nullptr, gone, 0), 0);
    DgnModelRefP cell = 0;
    // A second model, created and closed, gives the file a second feature table to validate.
    ASSERT_EQ(mdlhost_dgnCreateModel(0, u"KRYSS", u"", &cell), 0);
    mdlhost_dgnCloseModel(cell);
    make3d();
    ASSERT_NE(mdlElement_add(linear({{1, 2, 3}, {4, 5, 6}}, 1, 0, LINE_STRING_ELM, true).get()), 0u);
    mdlhost_closeDesignFile();
    for (const char *name : {"design", "design3d"}) {
        // The one requirement a design file does not meet by design: its
        // extension.  A copy named .gpkg is checked.
        std::string file = path(std::string(name) + ".gpkg");
        std::filesystem::copy_file(path(std::string(name) + ".dgn"), file);
        // Appending "echo rc=$?" puts the validator's exit status into the text, so rc=0 in the
        // output means it passed.
        std::string out = run(std::string("python3 ") + validator + " '" + file + "' 2>&1; echo rc=$?");
        EXPECT_NE(out.find("rc=0"), std::string::npos) << file << "\n" << out;
    }
}

TEST_F(StoreTest, FileHoldsTheGeoPackageMarksAndHostSettings)
{
    // Closed first, so the checks below read the committed file through their own connection.
    mdlhost_closeDesignFile();
    EXPECT_EQ(countRows(dgnPath(), "PRAGMA application_id"), 0x47504B47);
    EXPECT_EQ(countRows(dgnPath(), "PRAGMA user_version"), 10300);
    // A new file carries layout 5, kOneRowLayout: made in the one-row shape and holding no record
    // that needs a later number yet.
    EXPECT_EQ(countRows(dgnPath(), "SELECT value FROM dgn_settings WHERE key = 'layout'"), 5);
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM sqlite_master WHERE type = 'view' AND name = 'model_1'"), 1)
        << "the features are a view of the element rows";
    // Four reference systems, 1000 among them, which is kUorSrsId, the one the default model's
    // features use per the contents row checked next.
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM gpkg_spatial_ref_sys WHERE srs_id IN (-1, 0, 4326, 1000)"), 4);
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM gpkg_contents WHERE identifier = 'Default' "
                                   "AND table_name = 'model_1' AND srs_id = 1000"),
              1);
    // One file: no journal or log left beside it.
    EXPECT_FALSE(std::filesystem::exists(dgnPath() + "-journal"));
    EXPECT_FALSE(std::filesystem::exists(dgnPath() + "-wal"));
}

TEST_F(StoreTest, CreateRefusesAnExistingFileAndBadUnits)
{
    DPoint3d o{0, 0, 0};
    // The fixture's own file already exists, so creating it again is refused before the units are
    // looked at.
    EXPECT_EQ(mdlhost_dgnCreateFile(dgnPath().c_str(), 0, 1000, "m", &o), DGNERR_EXISTS);
    // A UOR-per-master of 0 and one of NaN are both refused as bad arguments.
    EXPECT_EQ(mdlhost_dgnCreateFile(path("x.dgn").c_str(), 0, 0, "m", &o), DGNERR_BADARG);
    EXPECT_EQ(mdlhost_dgnCreateFile(path("x.dgn").c_str(), 0, NAN, "m", &o), DGNERR_BADARG);
    // Neither refused creation leaves a file behind.
    EXPECT_FALSE(std::filesystem::exists(path("x.dgn")));
}

// --- positions and ids -------------------------------------------------------------

TEST_F(StoreTest, PositionZeroNeverNamesAnElement)
{
    MSElement el;
    // Asked before any element exists and again after the first add: position 0 is never an
    // element.
    EXPECT_EQ(mdlElement_read(&el, 0, 0), DGNERR_NOTFOUND);
    uint32_t first = addLine(0);
    EXPECT_GE(first, 1u);
    EXPECT_EQ(mdlElement_read(&el, 0, 0), DGNERR_NOTFOUND);
    // A delete at position 0 is refused the same way as a read.
    EXPECT_EQ(mdlElement_undoableDelete(nullptr, 0, 0), DGNERR_NOTFOUND);
}

TEST_F(StoreTest, PositionsFit31BitsAndIncreaseAsElementsAreAdded)
{
    // The end of the file taken before the adds; every add must land at or beyond it.
    uint32_t eof = mdlModelRef_getEof(0);
    uint32_t last = 0;
    for (int i = 0; i < 20; i++) {
        uint32_t pos = addLine(i);
        ASSERT_NE(pos, 0u);
        EXPECT_GE(pos, eof); // copies made after the end was taken lie beyond it
        EXPECT_GT(pos, last);
        // kMaxPosition: positions fit in 31 bits.
        EXPECT_LE(pos, 0x7FFFFFFFu);
        last = pos;
    }
    // The end of the file always lies past the last element added.
    EXPECT_GT(mdlModelRef_getEof(0), last);
    DgnModelRefP model = -1;
    // FILEPOS_EOF answers with the same end of file and reports the active model as the one it
    // belongs to.
    EXPECT_EQ(mdlElement_getFilePos(FILEPOS_EOF, &model), mdlModelRef_getEof(0));
    EXPECT_EQ(model, mdlModelRef_getActive());
}

// The applications pass the platform's numbers as they stand:
// "mdlElement_getFilePos 1" for the current element, "0" for the end of
// the file.
TEST_F(StoreTest, FilePositionQuestionsTakeThePlatformsNumbers)
{
    // The host's constants must keep the platform's numbers, 0 and 1, since applications pass the
    // numbers themselves.
    EXPECT_EQ(FILEPOS_EOF, 0);
    EXPECT_EQ(FILEPOS_CURRENT, 1);
    addLine(0);
    uint32_t pos = addLine(1);
    addLine(2);
    MSElement el;
    // Reading the middle element makes it the current one, so question 1 must name it and not the
    // last one added.
    ASSERT_EQ(mdlElement_read(&el, 0, pos), 0);
    DgnModelRefP model = -1;
    EXPECT_EQ(mdlElement_getFilePos(1, &model), pos) << "1: the element just read";
    EXPECT_EQ(model, mdlModelRef_getActive());
    EXPECT_EQ(mdlElement_getFilePos(0, nullptr), mdlModelRef_getEof(0)) << "0: the end of the file";
    EXPECT_GT(mdlElement_getFilePos(0, nullptr), pos);
    model = -1;
    // An unknown question answers 0 and sets the model to MDLHOST_NO_MODEL, overwriting the -1
    // placed there before the call.
    EXPECT_EQ(mdlElement_getFilePos(7, &model), 0u) << "no such question";
    EXPECT_EQ(model, MDLHOST_NO_MODEL);
}

TEST_F(StoreTest, RewriteKeepsThePositionWhenItFitsAndMovesItKeepingTheIdOtherwise)
{
    ElementP el = linear(square(0, 0));
    uint32_t pos = mdlElement_add(el.get());
    ASSERT_NE(pos, 0u);
    // The add writes the unique id it gave back into the element passed in.
    ElementID id = el->ehdr.uniqueId;
    ASSERT_NE(id, 0u);
    // With another element after it, the one rewritten is not the last in the file.
    addLine(500); // something after it

    // The space a rewrite is measured against is the stored element's.
    struct Case {
        const char *what;
        size_t points; // of the new version
        bool moves;
    } cases[] = {
        {"smaller", 3, false},
        {"same size", 3, false},
        {"larger than stored", 4, true},
        {"smaller again", 2, false},
    };
    for (const Case &c : cases) {
        std::vector<DPoint3d> pts;
        for (size_t i = 0; i < c.points; i++)
            pts.push_back({double(i), double(i * i), 0});
        ElementP next = linear(pts);
        // The rewrite returns the position the element ends up at, or 0 when refused.
        uint32_t at = mdlElement_rewrite(next.get(), nullptr, pos);
        ASSERT_NE(at, 0u) << c.what;
        EXPECT_EQ(at != pos, c.moves) << c.what;
        // A rewrite keeps the unique id whether the element stays or moves, and writes it into the
        // element passed in.
        EXPECT_EQ(next->ehdr.uniqueId, id) << c.what;
        // The lookup by id follows the element to its new position.
        EXPECT_EQ(mdlAssoc_getElement(nullptr, id, 0), at) << c.what;
        MSElement back;
        ASSERT_EQ(mdlElement_read(&back, 0, at), 0) << c.what;
        EXPECT_EQ(back.linear.numVerts, c.points) << c.what;
        if (at != pos) {
            // After a move the old position holds nothing.
            EXPECT_EQ(mdlElement_read(&back, 0, pos), DGNERR_NOTFOUND) << c.what;
        }
        // The next case is measured against the version just stored at its new position.
        pos = at;
    }
}

TEST_F(StoreTest, RewritingAHeaderAloneKeepsItsComponentsAndAnotherTypeReplacesThem)
{
    ElementP hdr = chainHeader(1);
    MSElementDescr *chain = node(*hdr);
    append(chain, node(*linear({{0, 0, 0}, {1, 1, 0}})));
    append(chain, node(*linear({{1, 1, 0}, {2, 0, 0}})));
    uint32_t pos = mdlElmdscr_add(chain);
    mdlElmdscr_freeAll(&chain);
    ASSERT_NE(pos, 0u);
    MSElement head;
    // mdlElement_read gives the header element alone, not its components.
    ASSERT_EQ(mdlElement_read(&head, 0, pos), 0);
    head.ehdr.level = 9;
    // The header rewritten alone, at its own position, keeps the components already stored under
    // it.
    ASSERT_EQ(mdlElement_rewrite(&head, nullptr, pos), pos);
    MSElementDescr *d = nullptr;
    ASSERT_NE(mdlElmdscr_read(&d, pos, 0, 0, nullptr), 0u);
    EXPECT_EQ(d->el.ehdr.level, 9u);
    ASSERT_NE(d->h.firstElem, nullptr);
    // Both components are still there, the second reached through the first's next link.
    ASSERT_NE(d->h.firstElem->h.next, nullptr);
    mdlElmdscr_freeAll(&d);
    // A line string in its place: the components go with the old element.
    ElementP line = linear({{0, 0, 0}, {2, 0, 0}});
    ASSERT_EQ(mdlElement_rewrite(line.get(), nullptr, pos), pos);
    ASSERT_NE(mdlElmdscr_read(&d, pos, 0, 0, nullptr), 0u);
    EXPECT_EQ(d->el.ehdr.type, uint32_t(LINE_STRING_ELM));
    EXPECT_EQ(d->h.firstElem, nullptr);
    mdlElmdscr_freeAll(&d);
}

TEST_F(StoreTest, ScansGiveTopLevelElementsInOrderAndSkipDeletedOnes)
{
    // A complex chain with two components is one hit.
    ElementP hdr = chainHeader();
    MSElementDescr *chain = node(*hdr);
    ElementP c1 = linear({{0, 0, 0}, {1, 1, 0}});
    ElementP c2 = linear({{1, 1, 0}, {2, 0, 0}});
    append(chain, node(*c1));
    append(chain, node(*c2));
    uint32_t a = addLine(0);
    // The chain header and its two components make one hit, at b.
    uint32_t b = mdlElmdscr_add(chain);
    uint32_t c = addLine(10);
    uint32_t d = addLine(20);
    mdlElmdscr_freeAll(&chain);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(scanAll(), (std::vector<uint32_t>{a, b, c, d}));
    // A deleted element drops out of the scan while the positions around it stay as they were.
    ASSERT_EQ(mdlElement_undoableDelete(nullptr, c, 0), 0);
    EXPECT_EQ(scanAll(), (std::vector<uint32_t>{a, b, d}));
    // The undelete brings the element back at its old position, so the scan order is as before.
    ASSERT_EQ(mdlhost_dgnUndelete(0, c), 0);
    EXPECT_EQ(scanAll(), (std::vector<uint32_t>{a, b, c, d}));
}

TEST_F(StoreTest, CompressRemovesDeletedElementsAndRenumbersKeepingOrderAndIds)
{
    std::vector<uint32_t> pos;
    for (int i = 0; i < 6; i++)
        pos.push_back(addLine(i * 10));
    ElementID last;
    // The id of the last element, to follow it across the renumbering.
    ASSERT_EQ(mdlAssoc_getUniqueId(&last, pos[5], 0), 0);
    ASSERT_EQ(mdlElement_undoableDelete(nullptr, pos[1], 0), 0);
    ASSERT_EQ(mdlElement_undoableDelete(nullptr, pos[3], 0), 0);
    // With elements 2 and 4 of 6 deleted, the four left are renumbered 1 to 4 in their old order.
    ASSERT_EQ(mdlSystem_compressDgnFile(), 0);
    std::vector<uint32_t> after = scanAll();
    EXPECT_EQ(after, (std::vector<uint32_t>{1, 2, 3, 4}));
    // The last element keeps its id and is now at position 4; the read below shows it is the
    // square that began at x 50.
    EXPECT_EQ(mdlAssoc_getElement(nullptr, last, 0), 4u);
    MSElement el;
    ASSERT_EQ(mdlElement_read(&el, 0, 4), 0);
    EXPECT_DOUBLE_EQ(el.linear.vertice[0].x, 50);
    // The end of the file closes up to one past the last position left.
    EXPECT_EQ(mdlModelRef_getEof(0), 5u);
    // The deleted element is gone, so no undelete finds it.
    EXPECT_EQ(mdlhost_dgnUndelete(0, pos[3]), DGNERR_NOTFOUND); // gone for good
    // The feature rows followed their elements.
    mdlhost_closeDesignFile();
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM model_1"), 4);
    // Each feature row joins an element row by fid = pos, so the features were renumbered with
    // their elements.
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM model_1 m JOIN dgn_elements e ON e.pos = m.fid"), 4);
}

TEST_F(StoreTest, UniqueIdsStayWithTheirElementsAcrossReopening)
{
    ElementP el = linear(square(0, 0));
    uint32_t pos = mdlElement_add(el.get());
    ElementID id = el->ehdr.uniqueId;
    ElementP other = linear(square(5, 5));
    ASSERT_NE(mdlElement_add(other.get()), 0u);
    EXPECT_NE(other->ehdr.uniqueId, id);
    // Opening the same file again makes the host read its ids and positions from the file.
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    EXPECT_EQ(mdlAssoc_getElement(nullptr, id, 0), pos);
    ElementP third = linear(square(7, 7));
    ASSERT_NE(mdlElement_add(third.get()), 0u);
    // The next id continues past those given before the reopening, so an id is never given twice.
    EXPECT_GT(third->ehdr.uniqueId, other->ehdr.uniqueId); // ids are not given twice
}

// --- records ---------------------------------------------------------------------------

TEST_F(StoreTest, ElementsReadBackAsTheyWereAdded)
{
    // Large map coordinates with fractional steps, a value near the smallest double and -0, which
    // must come back bit for bit.
    std::vector<DPoint3d> flat = {{6.5e8, 6.6e9, 0}, {6.5e8 + 0.001, 6.6e9 - 1e-3, 0}, {1e-300, -0.0, 0}};
    std::vector<DPoint3d> high = {{1, 2, 3}, {4, 5, 6.125}};
    // 2^53 - 1.
    const double big = 9007199254740991.0; // the largest whole number kept as a difference
    std::vector<ElementP> cases;
    cases.push_back(linear(flat));                                            // 2D, stored without z
    cases.push_back(linear(high, 7, 9, SHAPE_ELM, true));                     // z kept
    cases.push_back(linear({{1, 1, 0}, {2, 2, 1e-9}}));                       // a z that is not 0
    cases.push_back(linear({{650000000, 6600000000, 0}, {650000001, 6599990000, 0}})); // millimetres
    cases.push_back(linear({{1, 2, 3}, {-4, 5, -6}, {0, 0, 0}}, 1, 0, CURVE_ELM, true));
    // big + 1 is 2^53, one past big.
    cases.push_back(linear({{big, -big, 0}, {-big, big, 0}, {big + 1, 0, 0}})); // 2^53: not as a difference
    // Values that are not finite must come back bit for bit as well.
    cases.push_back(linear({{1e300, -1e300, 0}, {INFINITY, NAN, 0}}));
    // A graphic group of all ones, on a curve with a linkage added next.
    cases.push_back(linear(flat, 2, 0xFFFFFFFFu, CURVE_ELM));
    addLinkage(*cases.back(), 0, 17, 2);
    cases.push_back(application({0x9D, 0, 0x65, 0, 3, 0, 'P', '1', 0}));
    for (ElementP &el : cases) {
        uint32_t pos = mdlElement_add(el.get());
        ASSERT_NE(pos, 0u);
        MSElement back;
        ASSERT_EQ(mdlElement_read(&back, 0, pos), 0);
        // The whole element is compared byte by byte, the header and the id given by the add
        // included.
        EXPECT_TRUE(sameBytes(back, *el)) << "type " << (el->ehdr.type & 0xFF);
        MSElementDescr *d = nullptr;
        uint32_t next = 0;
        // mdlElmdscr_read returns the element's size in bytes: elementSize counts 16-bit words, so
        // twice that.
        EXPECT_EQ(mdlElmdscr_read(&d, pos, 0, 0, &next), 2u * el->ehdr.elementSize);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(sameBytes(d->el, *el));
        EXPECT_EQ(d->h.filePos, pos);
        // Each case is the latest element added, so the next position after it is the end of the
        // file.
        EXPECT_EQ(next, mdlModelRef_getEof(0));
        mdlElmdscr_freeAll(&d);
    }
}

TEST(StoreRecords, SerialisedDescriptorsRebuildTheSameTree)
{
    ElementP hdr = chainHeader();
    MSElementDescr *tree = node(*hdr);
    ElementP inner = chainHeader();
    MSElementDescr *nested = node(*inner);
    ElementP a = linear({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    ElementP b = linear({{1, 1, 5}, {2, 2, 5}}, 1, 0, LINE_STRING_ELM, true);
    addLinkage(*a, 20275, 6, 1);
    append(nested, node(*b));
    append(tree, node(*a));
    append(tree, nested);
    // The tree is a chain header holding a line string and a nested chain header, which holds a 3D
    // line string.
    std::vector<uint8_t> bytes = mdlhost::dgn::serializeDescr(tree);
    MSElementDescr *back = mdlhost::dgn::deserializeDescr(bytes.data(), bytes.size());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(sameBytes(back->el, tree->el));
    ASSERT_NE(back->h.firstElem, nullptr);
    EXPECT_TRUE(sameBytes(back->h.firstElem->el, *a));
    MSElementDescr *n2 = back->h.firstElem->h.next;
    ASSERT_NE(n2, nullptr);
    // The nested header's back link is rebuilt to the new top node, not left pointing into the
    // tree serialized.
    EXPECT_EQ(n2->h.myHeader, back);
    EXPECT_TRUE(n2->h.isHeader);
    ASSERT_NE(n2->h.firstElem, nullptr);
    EXPECT_TRUE(sameBytes(n2->h.firstElem->el, *b));
    EXPECT_EQ(n2->h.firstElem->h.next, nullptr);
    // A 2D element's zeros are not stored: the record is smaller than its bytes.
    EXPECT_LT(bytes.size(), size_t(2 * (hdr->ehdr.elementSize * 2 + a->ehdr.elementSize + b->ehdr.elementSize)));
    mdlElmdscr_freeAll(&back);
    mdlElmdscr_freeAll(&tree);
}

TEST(StoreRecords, DamagedRecordsAreRefusedNeverOverrun)
{
    ElementP hdr = chainHeader();
    MSElementDescr *tree = node(*hdr);
    ElementP a = linear(square(0, 0));
    addLinkage(*a, 1, 2, 3);
    append(tree, node(*a));
    std::vector<uint8_t> good = mdlhost::dgn::serializeDescr(tree);
    mdlElmdscr_freeAll(&tree);
    // Every cut is refused; every flipped byte gives null or a tree that
    // holds together (sanitizers watch the reads).
    for (size_t n = 0; n < good.size(); n++) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        EXPECT_EQ(mdlhost::dgn::deserializeDescr(cut.data(), cut.size()), nullptr) << n;
    }
    for (size_t i = 0; i < good.size(); i++) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = good;
            bad[i] ^= flip;
            MSElementDescr *d = mdlhost::dgn::deserializeDescr(bad.data(), bad.size());
            // Only the chain of first components is walked and validated; siblings reached through
            // next are not.
            for (MSElementDescr *x = d; x; x = x->h.firstElem)
                EXPECT_EQ(mdlhost::dgn::validateElement(&x->el), 0);
            mdlElmdscr_freeAll(&d);
        }
    }
    // A byte left over after a whole record also makes it refused: a record must be read to its
    // exact end.
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(mdlhost::dgn::deserializeDescr(longer.data(), longer.size()), nullptr);
    // Components nested deeper than any tree the host builds.
    std::vector<uint8_t> deep;
    ElementP h = chainHeader();
    // 100000 repetitions of a four-byte word followed by a chain header's bytes.
    for (int i = 0; i < 100000; i++) {
        uint32_t word = 1u << 8;
        deep.insert(deep.end(), reinterpret_cast<uint8_t *>(&word), reinterpret_cast<uint8_t *>(&word) + 4);
        deep.insert(deep.end(), reinterpret_cast<uint8_t *>(h.get()),
                    reinterpret_cast<uint8_t *>(h.get()) + 2 * h->ehdr.elementSize);
    }
    // That nesting is refused, not turned into a tree.
    EXPECT_EQ(mdlhost::dgn::deserializeDescr(deep.data(), deep.size()), nullptr);
}

// A tag as mdlTag_create lays it out: zeros after the names' ends.
ElementP tagElement(const std::u16string &tagName, const std::string &text, uint64_t uid)
{
    ElementP el(new MSElement);
    // Bytes up to the text's end; (bytes + 1) / 2 rounds up to whole words, so an odd count leaves
    // one zero pad byte, which memset supplied.
    size_t bytes = offsetof(Tag_elm, textValue) + text.size();
    uint32_t words = uint32_t((bytes + 1) / 2);
    // Only the words the element uses are zeroed; the names copied below carry no terminator, so
    // the zeros after them come from here.
    memset(el.get(), 0, 2u * words);
    auto *t = reinterpret_cast<Tag_elm *>(el.get());
    t->ehdr.type = ATTRIBUTE_ELM;
    // attrOffset equal to the size: the tag carries no linkage.
    t->ehdr.elementSize = t->ehdr.attrOffset = words;
    t->ehdr.level = 3;
    t->ehdr.uniqueId = uid;
    t->dhdr.range.low = t->dhdr.range.high = {1000.5, 2000, 0};
    t->targetId = 77;
    t->type = TAGTYPE_TEXT;
    t->numChars = uint32_t(text.size());
    std::u16string(u"ZERA").copy(t->setName, MDLHOST_MAX_TAGNAME);
    // At most MDLHOST_MAX_TAGNAME characters are copied, and the rest of the field stays zero.
    tagName.copy(t->tagName, MDLHOST_MAX_TAGNAME);
    memcpy(t->textValue, text.data(), text.size());
    return el;
}

TEST(StoreRecords, TagsWithTheirZerosCountedReadBackBitForBit)
{
    struct Case {
        const char *what;
        std::u16string name;
        std::string text;
    } cases[] = {
        {"no text", u"DATO", ""},
        {"odd text", u"EIER", "Etat 7"},
        {"longest name", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", std::string(2047, '\xE5')},
        {"zeros inside the text", u"X", std::string("a\0\0\0\0\0b\0c", 9)},
        // Runs of 1 to 9 zeros at every offset of a word, some counted and
        // some kept inside the bytes, and a text that ends in zeros.
        {"zeros at every offset", u"KV2", [] {
             // For runs of 1 to 9 zeros, each after 1 to 8 letters: 72 pieces, so zero runs start
             // at every offset within a word.
             std::string t;
             for (int run = 1; run <= 9; run++)
                 for (int lead = 1; lead <= 8; lead++)
                     t += std::string(size_t(lead), 'z') + std::string(size_t(run), '\0');
             return t;
         }()},
        {"three zeros at the end", u"KV3", std::string("ab\0\0\0", 5)},
    };
    MSElementDescr *group = nullptr;
    uint64_t uid = 10;
    size_t rawBytes = 0;
    for (const Case &c : cases) {
        ElementP el = tagElement(c.name, c.text, uid++);
        // The plain form takes 4 bytes beside each element's bytes, as the comparison below
        // expects.
        rawBytes += 4 + 2u * el->ehdr.elementSize;
        // The first tag is the head; the others are appended to it.
        if (!group) group = node(*el);
        else append(group, node(*el));
    }
    std::vector<uint8_t> plain = mdlhost::dgn::serializeDescr(group);
    // The second argument asks for the compact form of the tags.
    std::vector<uint8_t> compact = mdlhost::dgn::serializeDescr(group, true);
    EXPECT_EQ(plain.size(), rawBytes) << "a file of the older layout gets the bytes as they are";
    // Compact must save at least 400 bytes over the raw tags.
    EXPECT_LE(compact.size() + 4 * 100, rawBytes) << "the names' zeros are not stored";
    for (const std::vector<uint8_t> *bytes : {&plain, &compact}) {
        MSElementDescr *back = mdlhost::dgn::deserializeDescr(bytes->data(), bytes->size());
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(sameBytes(back->el, group->el));
        // Components are walked in step; each pair must match byte for byte.
        const MSElementDescr *b = back->h.firstElem, *g = group->h.firstElem;
        for (; b && g; b = b->h.next, g = g->h.next)
            EXPECT_TRUE(sameBytes(b->el, g->el)) << (bytes == &compact ? "compact" : "plain");
        // Both lists must also end together: none lost, none added.
        EXPECT_TRUE(!b && !g);
        mdlElmdscr_freeAll(&back);
    }
    mdlElmdscr_freeAll(&group);

    // A damaged compact record is refused, never read past.
    ElementP one = tagElement(u"KVALITET", "82", 1);
    MSElementDescr *single = node(*one);
    std::vector<uint8_t> good = mdlhost::dgn::serializeDescr(single, true);
    mdlElmdscr_freeAll(&single);
    // The bytes before the element's body are only cut, never flipped.
    expectDamageRefusedOrSound(good, 4 + sizeof(Elm_hdr));
}

// A target's tags in the compact form: one header, each tag its name's
// number, what differs from the tag before and its value; read back bit
// for bit whatever the tags hold, and a tag this form cannot give back
// leaves the record to the older one.
TEST(StoreRecords, TagsOfOneTargetUnderOneHeaderReadBackBitForBit)
{
    // A tag from tagElement, then changed by the optional change.
    auto tagged = [](const std::u16string &name, const std::string &text, uint64_t uid,
                     const std::function<void(Tag_elm &)> &change = nullptr) {
        ElementP el = tagElement(name, text, uid);
        if (change) change(*reinterpret_cast<Tag_elm *>(el.get()));
        return el;
    };
    // The others as components of the first, its bytes as they are (a
    // tag has no count of components).
    auto group = [](const std::vector<const MSElement *> &els) {
        // The first element is the head; the others are added as its components with
        // appendComponent.
        MSElementDescr *head = node(*els[0]), *last = nullptr;
        for (size_t i = 1; i < els.size(); i++) {
            MSElementDescr *c = node(*els[i]);
            c->h.myHeader = head;
            mdlhost::dgn::appendComponent(head, last, c);
            // The head is marked a header although a tag has no count of components.
            head->h.isHeader = 1;
        }
        return head;
    };
    // Each makes a change that turns a tag into one holding a long value instead of text.
    auto asLong = [](int32_t v) {
        return [v](Tag_elm &t) { t.type = TAGTYPE_LONG; t.longValue = v; };
    };
    // The same for a double value.
    auto asDouble = [](double v) {
        return [v](Tag_elm &t) { t.type = TAGTYPE_DOUBLE; t.doubleValue = v; };
    };
    std::vector<ElementP> tags;
    uint64_t uid = 1000;
    tags.push_back(tagged(u"OBJTYPE", "Bj\xF8rnes\xE5s veg", uid++));
    tags.push_back(tagged(u"DATO", "", uid++, asLong(20241201)));
    tags.push_back(tagged(u"KV0", "", uid++, asLong(-7)));
    tags.push_back(tagged(u"HOB", "", uid++, asDouble(12.375)));
    tags.push_back(tagged(u"HOB2", "", uid++, asDouble(-4e15)));
    tags.push_back(tagged(u"NAN", "", uid++, asDouble(NAN)));
    tags.push_back(tagged(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", std::string(2047, '\xE5'), uid++));
    tags.push_back(tagged(u"NULLER", std::string("a\0\0\0\0\0b\0c", 9), uid++));
    // Placed elsewhere and hidden; then an id out of turn; then back.
    tags.push_back(tagged(u"ANDRE", "..PLANREF\n...KOMM 1234", uid++, [](Tag_elm &t) {
        t.origin = {0.25, -3, -0.0};
        t.dhdr.range.low = t.dhdr.range.high = {1000.75, 1997, 1e300};
        t.flags = TAG_FLAG_HIDDEN;
    }));
    // An id 40 past the one in turn, then a lower one, 900, so ids do not simply rise by one.
    tags.push_back(tagged(u"SENERE", "x", uid + 40));
    tags.push_back(tagged(u"F\xF8R", "y", 900));
    std::vector<const MSElement *> all;
    size_t rawBytes = 0;
    for (const ElementP &el : tags) {
        rawBytes += 2u * el->ehdr.elementSize;
        all.push_back(el.get());
    }
    MSElementDescr *tree = group(all);
    mdlhost::dgn::TagNameList names;
    // Names new to names are added to it while serializing, and the record refers to them by
    // number.
    std::vector<uint8_t> compact = mdlhost::dgn::serializeTagRecord(tree, names);
    ASSERT_FALSE(compact.empty());
    EXPECT_TRUE(mdlhost::dgn::isTagRecord(compact.data(), compact.size()));
    // All eleven tags fit in little more than the 2047-byte text, whatever their raw size.
    EXPECT_LT(compact.size(), 2047 + 200u) << "the long text and little more; the tags took " << rawBytes;
    MSElementDescr *back = mdlhost::dgn::deserializeTagRecord(compact.data(), compact.size(), names);
    ASSERT_NE(back, nullptr);
    size_t n = 0;
    const MSElementDescr *b = back, *g = tree;
    // The walk goes from the head to its first component, then along next, in both trees at once.
    for (; b && g; b = b == back ? back->h.firstElem : b->h.next, g = g == tree ? tree->h.firstElem : g->h.next) {
        EXPECT_TRUE(sameBytes(b->el, g->el)) << n;
        // Only the head has components, unless it is the only tag.
        EXPECT_EQ(b->h.firstElem == nullptr, b != back || tags.size() == 1) << n;
        n++;
    }
    EXPECT_TRUE(!b && !g);
    EXPECT_EQ(n, tags.size());
    MSElement top;
    uint32_t components = 0;
    // The first tag alone, with the count of the others under it: 10 for 11 tags.
    ASSERT_EQ(mdlhost::dgn::decodeTagRecordTop(compact.data(), compact.size(), &top, &components, names), 0);
    EXPECT_TRUE(sameBytes(top, *tags[0]));
    EXPECT_EQ(components, tags.size() - 1);
    mdlElmdscr_freeAll(&back);

    // One tag alone, its name's number kept from the first record.
    MSElementDescr *single = node(*tags[1]);
    // DATO was numbered in names by the first record, so a single tag needs only its number, under
    // 40 bytes.
    std::vector<uint8_t> one = mdlhost::dgn::serializeTagRecord(single, names);
    EXPECT_LT(one.size(), 40u);
    mdlElmdscr_freeAll(&single);
    mdlhost::dgn::TagNameList fresh;
    // A list that never saw that number refuses the record.
    EXPECT_EQ(mdlhost::dgn::deserializeTagRecord(one.data(), one.size(), fresh), nullptr)
        << "a number the file does not have";

    // What the form does not keep: the record keeps the older form.
    struct Odd {
        const char *what;
        std::function<void(Tag_elm &)> change;
    } odd[] = {
        {"a colour", [](Tag_elm &t) { t.dhdr.color = 3; }},
        {"a range with an extent", [](Tag_elm &t) { t.dhdr.range.high.x += 1; }},
        {"other flags", [](Tag_elm &t) { t.flags = 6; }},
        {"a long value beside a text", [](Tag_elm &t) { t.longValue = 1; }},
        {"bytes after the set name", [](Tag_elm &t) { t.setName[20] = u'x'; }},
        {"half a surrogate pair", [](Tag_elm &t) { t.tagName[0] = 0xD800; }},
        {"another target", [](Tag_elm &t) { t.targetId = 78; }},
        {"another level", [](Tag_elm &t) { t.ehdr.level = 4; }},
    };
    // Each change is a value the compact form does not keep, so serializing gives nothing and
    // fitsTagRecord must agree.
    for (const Odd &o : odd) {
        ElementP changed = tagged(u"B", "b", 2000, o.change);
        MSElementDescr *d = group({tags[0].get(), changed.get()});
        EXPECT_TRUE(mdlhost::dgn::serializeTagRecord(d, names).empty()) << o.what;
        EXPECT_FALSE(mdlhost::dgn::fitsTagRecord(d)) << o.what;
        mdlElmdscr_freeAll(&d);
    }

    // Damage is refused, never read past: every cut, and bits flipped in
    // every byte (a flip may still give tags that hold together), of the
    // record without its long text.
    all.erase(all.begin() + 6);
    MSElementDescr *shorter = group(all);
    std::vector<uint8_t> good = mdlhost::dgn::serializeTagRecord(shorter, names);
    mdlElmdscr_freeAll(&shorter);
    ASSERT_FALSE(good.empty());
    for (size_t len = 0; len < good.size(); len++) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(len));
        EXPECT_EQ(mdlhost::dgn::deserializeTagRecord(cut.data(), cut.size(), names), nullptr) << len;
    }
    for (size_t i = 0; i < good.size(); i++) {
        for (uint8_t flip : {0x01, 0x40, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = good;
            bad[i] ^= flip;
            MSElementDescr *d = mdlhost::dgn::deserializeTagRecord(bad.data(), bad.size(), names);
            // Whatever a flip decodes to, head and components alike, must pass validateElement.
            for (const MSElementDescr *t = d; t; t = t == d ? d->h.firstElem : t->h.next)
                EXPECT_EQ(mdlhost::dgn::validateElement(&t->el), 0) << i;
            mdlElmdscr_freeAll(&d);
            MSElement first;
            // The header decode is run on damaged bytes too, only to have its reads checked; its
            // result is ignored.
            mdlhost::dgn::decodeTagRecordTop(bad.data(), bad.size(), &first, nullptr, names);
        }
    }
    std::vector<uint8_t> many = good;
    // Bytes 1 to 3 all set make a count of tags the few bytes after them cannot hold, and the
    // record must be refused.
    many[1] = many[2] = many[3] = 0xFF; // 16 million tags in a record of a few bytes
    EXPECT_EQ(mdlhost::dgn::deserializeTagRecord(many.data(), many.size(), names), nullptr);
    mdlElmdscr_freeAll(&tree);
}

// Map coordinates scaled by a decimal unit lie a few bits off whole
// numbers: stored as those numbers and the bits between, and read back bit
// for bit; what does not fit (halves, huge steps, -0, NaN) keeps another
// encoding.  A damaged record is refused or holds together.
TEST(StoreRecords, CoordinatesNearWholeNumbersReadBackBitForBit)
{
    struct Case {
        const char *what;
        std::vector<DPoint3d> pts;
        bool is3d;
        bool smaller; // than the plain record
    } cases[] = {
        {"2D map data", scaledPoints(40, false), false, true},
        {"3D map data", scaledPoints(40, true), true, true},
        {"negative and small", {{-0.07 * 1000, -3.3 * 1000, -0.01 * 1000}, {0.1 * 3 * 1000, 0.2 * 1000, 0}}, true, true},
        {"a half", {{0.5, 1, 2}, {3, 4, 5}}, true, false},
        {"a step beyond the bound", {{1e3 * 0.01 * 1000, 0.0, 1}, {3e12 * 0.01, 0.0, 1}}, true, false},
        {"-0 as z", {{0.01 * 1000, 0.02 * 1000, -0.0}, {0.03 * 1000, 0.04 * 1000, 1}}, true, false},
        {"NaN and infinity", {{0.01 * 1000, NAN, 1}, {INFINITY, 0.03 * 1000, 1}}, true, false},
        {"near 2^53", {{9007199254740990.0, -9007199254740990.0, 3}, {4503599627370497.5, 1, 2}}, true, false},
    };
    for (const Case &c : cases) {
        ElementP el = linear(c.pts, 1, 0, LINE_STRING_ELM, c.is3d);
        addLinkage(*el, 20275, 6, 1);
        MSElementDescr *d = node(*el);
        // The same element serialized with the near-whole encoding off and on.
        std::vector<uint8_t> plain = mdlhost::dgn::serializeDescr(d, true, false);
        std::vector<uint8_t> near = mdlhost::dgn::serializeDescr(d, true, true);
        // usesNearWholes decides in advance whether the encoding applies.
        EXPECT_EQ(mdlhost::dgn::usesNearWholes(d), c.smaller) << c.what;
        if (c.smaller)
            EXPECT_LT(near.size() + 8 * c.pts.size(), plain.size()) << c.what;
        else
            EXPECT_EQ(near, plain) << c.what;
        for (const std::vector<uint8_t> *bytes : {&plain, &near}) {
            MSElementDescr *back = mdlhost::dgn::deserializeDescr(bytes->data(), bytes->size());
            ASSERT_NE(back, nullptr) << c.what;
            EXPECT_TRUE(sameBytes(back->el, *el)) << c.what;
            mdlElmdscr_freeAll(&back);
        }
        mdlElmdscr_freeAll(&d);
    }
    ElementP one = linear(scaledPoints(3, true), 1, 0, LINE_STRING_ELM, true);
    MSElementDescr *single = node(*one);
    // A single 3D element with near-whole coordinates, tags not compact.
    std::vector<uint8_t> good = mdlhost::dgn::serializeDescr(single, false, true);
    mdlElmdscr_freeAll(&single);
    expectDamageRefusedOrSound(good, 4 + sizeof(Elm_hdr));
}

// Packed: headers and coordinates as varints.  Every kind of element reads
// back bit for bit, whether its header holds the usual values or not, its
// range matches its points or not, and whatever its size; packed it is
// smaller than in the encodings before it.
TEST(StoreRecords, PackedElementsReadBackBitForBit)
{
    // A point as the import writes it: a line whose ends and range are one.
    auto point = [](double x, double y, double z) {
        // Built as a line string, then turned into a line whose two ends and range are the same
        // point.
        ElementP el = linear({{x, y, z}, {x, y, z}}, 1, 0, LINE_STRING_ELM, true);
        el->ehdr.type = LINE_ELM;
        el->ehdr.elementSize = el->ehdr.attrOffset = uint32_t(sizeof(Line_elm) / 2);
        el->line.start = el->line.end = {x, y, z};
        return el;
    };
    // The symbology marked BYLEVEL and a fixed id.
    auto usual = [](ElementP el) {
        el->line.dhdr.color = COLOR_BYLEVEL;
        el->line.dhdr.weight = WEIGHT_BYLEVEL;
        el->line.dhdr.style = STYLE_BYLEVEL;
        el->ehdr.uniqueId = 123456;
        return el;
    };
    // Sets the range alone, so it need not match the points.
    auto withRange = [](ElementP el, DRange3d r) {
        el->line.dhdr.range = r;
        return el;
    };
    // Sets the size in words and fills each word from 16 up to the size with a pattern; sizes 16,
    // 17, 29 and 33 are used below.
    auto sized = [](ElementP el, uint32_t words) {
        el->ehdr.elementSize = el->ehdr.attrOffset = words;
        for (uint32_t i = 16; i < words; i++)
            el->buf[i] = uint16_t(i * 7919);
        return el;
    };
    // -0, NaN, 1e300, infinity, the smallest denormal and a low above its high.
    const DRange3d odd{{-0.0, NAN, 1e300}, {INFINITY, 5e-324, -3}};
    struct Case {
        const char *what;
        ElementP el;
        // Defaults to true; the two smallest elements are not required to shrink.
        bool smaller = true; // than with tags compact and near whole numbers
    } cases[] = {
        {"a point", usual(point(500000000, 6600000000, 10000))},
        {"a scaled point with a range of its own", withRange(point(0.07 * 1000, 3.3 * 1000, 1), odd)},
        {"2D map data", usual(linear(scaledPoints(40, false)))},
        {"3D map data", usual(linear(scaledPoints(30, true), 4, 7, LINE_STRING_ELM, true))},
        {"a curve with a linkage", linear(scaledPoints(8, false), 2, 0xFFFFFFFFu, CURVE_ELM)},
        {"vertices not near whole numbers", linear({{0.5, 1e300, 2}, {NAN, -0.0, 5}, {INFINITY, 1, 1}}, 1, 0,
                                                   SHAPE_ELM, true)},
        {"-0 as z", linear({{1000, 2000, -0.0}, {3000, 4000, 1}}, 1, 0, LINE_STRING_ELM, true)},
        {"a range unlike the points", withRange(linear(scaledPoints(5, true)), odd)},
        {"an application element", application({0x9D, 0, 0x65, 0, 3, 0, 'P', '1', 0})},
        {"the smallest element", sized(application({1}), 16), false},
        {"two bytes beyond a word", sized(application({1}), 17), false},
        {"ends inside the range", sized(application({1}), 29)},
        {"two bytes beyond a slot", sized(application({1}), 33)},
        {"a chain header", chainHeader()},
        {"a curve with outer points off whole numbers", linear(scaledPoints(12, true), 1, 0, CURVE_ELM, true)},
        {"a contour: one z for all", linear({{1000, 2000, 100000}, {1310, 2170, 100000}, {1620, 1990, 100000}}, 1, 0,
                                            CURVE_ELM, true)},
    };
    // cases[4], the curve, takes a linkage.
    addLinkage(*cases[4].el, 20275, 6, 1);
    // cases[5], the vertices off whole numbers, takes every properties bit set.
    cases[5].el->ehdr.properties = 0xFFFFFFFFu;
    // cases[14]: two vertices are moved off whole numbers, making it the case that keeps a few
    // vertices as they are.
    Linear_elm &curve = cases[14].el->linear;
    curve.vertice[0] = {499999924.140625, NAN, -0.0};
    curve.vertice[11].y = 6600000000.5;
    for (const Case &c : cases) {
        // Each case must be valid before it is serialized.
        ASSERT_EQ(mdlhost::dgn::validateElement(c.el.get()), 0) << c.what;
        MSElementDescr *d = node(*c.el);
        // Compact tags and near wholes, without packing: what packing must beat.
        std::vector<uint8_t> before = mdlhost::dgn::serializeDescr(d, true, true);
        std::vector<uint8_t> packed = mdlhost::dgn::serializeDescr(d, true, true, true);
        EXPECT_TRUE(mdlhost::dgn::usesPacking(d)) << c.what;
        // The packed form starts with byte 7; the cases below name its fifth byte the mode the
        // vertices are kept in.
        EXPECT_EQ(packed[0], 7) << c.what;
        if (c.smaller) {
            EXPECT_LT(packed.size(), before.size()) << c.what;
        }
        MSElementDescr *back = mdlhost::dgn::deserializeDescr(packed.data(), packed.size());
        ASSERT_NE(back, nullptr) << c.what;
        EXPECT_TRUE(sameBytes(back->el, *c.el)) << c.what;
        mdlElmdscr_freeAll(&back);
        mdlElmdscr_freeAll(&d);
    }
    // The import's point and map lines take a fraction of their bytes.
    MSElementDescr *p = node(*cases[0].el);
    // A point as the import writes it packs into fewer than 60 bytes.
    EXPECT_LT(mdlhost::dgn::serializeDescr(p, true, true, true).size(), 60u);
    mdlElmdscr_freeAll(&p);
    MSElementDescr *m = node(*cases[3].el);
    // 30 3D vertices under 30 * 6 + 60 bytes: about six bytes a vertex with room for the rest.
    EXPECT_LT(mdlhost::dgn::serializeDescr(m, true, true, true).size(), 30u * 6 + 60);
    mdlElmdscr_freeAll(&m);

    // A tree keeps its shape; tags in it keep their zero runs.
    ElementP hdr = chainHeader();
    MSElementDescr *tree = node(*hdr);
    append(tree, node(*cases[2].el));
    append(tree, node(*tagElement(u"DATO", "20240131", 77)));
    append(tree, node(*cases[0].el));
    std::vector<uint8_t> bytes = mdlhost::dgn::serializeDescr(tree, true, true, true);
    MSElementDescr *back = mdlhost::dgn::deserializeDescr(bytes.data(), bytes.size());
    ASSERT_NE(back, nullptr);
    const MSElementDescr *x = tree->h.firstElem, *y = back->h.firstElem;
    EXPECT_TRUE(sameBytes(back->el, tree->el));
    for (; x && y; x = x->h.next, y = y->h.next)
        EXPECT_TRUE(sameBytes(x->el, y->el));
    EXPECT_TRUE(x == nullptr && y == nullptr);
    mdlElmdscr_freeAll(&back);
    mdlElmdscr_freeAll(&tree);

    // Cut or damaged records are refused, or hold together (sanitizers
    // watch the reads).
    for (const ElementP *el :
         {&cases[1].el, &cases[3].el, &cases[4].el, &cases[5].el, &cases[11].el, &cases[14].el, &cases[15].el}) {
        MSElementDescr *one = node(**el);
        std::vector<uint8_t> good = mdlhost::dgn::serializeDescr(one, true, true, true);
        mdlElmdscr_freeAll(&one);
        std::vector<uint8_t> longer = good;
        longer.push_back(0);
        // A byte past a packed record also makes it refused.
        EXPECT_EQ(mdlhost::dgn::deserializeDescr(longer.data(), longer.size()), nullptr);
        // from 0: every byte of a packed record is flipped, the first byte included.
        expectDamageRefusedOrSound(good, 0);
    }
    // A size beyond any element, vertices beyond the size, an unknown mode.
    std::vector<uint8_t> huge = {7, 0, 0, 0, 0, 8, 0xFE, 0xFF, 0x07};
    EXPECT_EQ(mdlhost::dgn::deserializeDescr(huge.data(), huge.size()), nullptr);
    MSElementDescr *l = node(*cases[2].el);
    std::vector<uint8_t> good = mdlhost::dgn::serializeDescr(l, true, true, true);
    mdlElmdscr_freeAll(&l);
    // Mode 1 for the 2D map line.
    ASSERT_EQ(good[4], 1) << "2D vertices near whole numbers";
    MSElementDescr *c = node(*cases[14].el);
    EXPECT_EQ(mdlhost::dgn::serializeDescr(c, true, true, true)[4], 2) << "3D vertices, a few as they are";
    mdlElmdscr_freeAll(&c);
    MSElementDescr *contour = node(*cases[15].el);
    EXPECT_EQ(mdlhost::dgn::serializeDescr(contour, true, true, true)[4], 3) << "one z";
    mdlElmdscr_freeAll(&contour);
    std::vector<uint8_t> mode = good;
    // Mode 4 in the 2D record makes deserializeDescr refuse it.
    mode[4] = 4;
    EXPECT_EQ(mdlhost::dgn::deserializeDescr(mode.data(), mode.size()), nullptr);
}

// The packed bytes of a table of element kinds and of seeded random linear
// elements (whole, near-whole and far coordinates around the share that
// decides how vertices are kept, flat, one z or many, far bases, odd
// ranges, linkages) are the bytes this encoding has always written, and
// read back bit for bit.  The hash was taken from the first encoder; a
// faster one must give the same.
TEST(StoreRecords, PackedBytesStayAsTheyWere)
{
    // A fixed seed gives the same elements each run; every draw from r feeds the expected total
    // and hash, so adding, removing or reordering one changes them.
    std::mt19937_64 r(20261212);
    auto pick = [&](uint64_t n) { return r() % n; };
    // Kind 0 is the whole number, 1 a few bits off it, 2 a half off, 3 any 64-bit pattern (NaN and
    // infinity included), any other a millionfold step.
    auto coordinate = [&](double whole, int kind) {
        switch (kind) {
        case 0:
            return whole;
        case 1: { // a few bits off the whole number
            double v = whole;
            uint64_t b;
            memcpy(&b, &v, sizeof b);
            // Adds to the bit pattern; -pick(9000) wraps as an unsigned number, so adding it moves
            // the pattern down.
            b += pick(2) ? pick(9000) : -pick(9000);
            memcpy(&v, &b, sizeof v);
            return v;
        }
        case 2:
            return whole + 0.5;
        case 3: {
            uint64_t b = r();
            double v;
            memcpy(&v, &b, sizeof v);
            return v;
        }
        default:
            return whole * 1e6; // a step beyond what counts as near
        }
    };
    // The type cycles through five entries by i % 5.
    const int types[] = {LINE_STRING_ELM, SHAPE_ELM, CURVE_ELM, LINE_STRING_ELM, CURVE_ELM};
    std::vector<ElementP> els;
    for (int i = 0; i < 600; i++) {
        // One element in seven may have up to 300 points, the others up to 70.
        const int n = 1 + int(pick(i % 7 == 0 ? 300 : 70));
        const int farShare = int(pick(5)); // about 0, 1/8, 1/4, 1/3, 1/2 of the coordinates
        const int zKind = int(pick(5));    // flat, one z, -0, varied, varied far
        // One base in four is 2^40; the others lie between 50,000,000 and 50,999,999.
        const double base = pick(4) == 0 ? double(int64_t(1) << 40) : 50000000.0 + double(pick(1000000));
        std::vector<DPoint3d> pts;
        double z0 = double(pick(100000));
        for (int k = 0; k < n; k++) {
            auto kind = [&] {
                const uint64_t d = pick(24);
                // Out of 24: fewer than 3 is 1/8, fewer than 6 is 1/4, fewer than 8 is 1/3 and
                // fewer than 12 is 1/2 of the coordinates far.
                const bool far = farShare == 0 ? false
                                 : farShare == 1 ? d < 3
                                 : farShare == 2 ? d < 6
                                 : farShare == 3 ? d < 8
                                                 : d < 12;
                // Far draws kinds 2 to 4, near ones 0 or 1.
                return far ? int(2 + pick(3)) : int(pick(2));
            };
            const double x = coordinate(base + 31.0 * k + double(pick(50)), kind());
            const double y = coordinate(660000000.0 - 17.0 * k, kind());
            double z = 0;
            // zKind 0 leaves z at 0; 1 one z for all; 2 -0 on the first point only; 3 near z
            // values; 4 z values as mixed as x and y.
            switch (zKind) {
            case 1: z = z0; break;
            case 2: z = k == 0 ? -0.0 : 0.0; break;
            case 3: z = coordinate(z0 + k, int(pick(2))); break;
            case 4: z = coordinate(z0 + k, kind()); break;
            default: break;
            }
            pts.push_back({x, y, z});
        }
        // Level 1 to 60, group 0 to 2; 3D whenever z varies from 0, otherwise on a coin toss.
        ElementP el = linear(pts, uint32_t(1 + pick(60)), uint32_t(pick(3)), types[i % 5], zKind != 0 || pick(2));
        if (pick(3) == 0) {
            el->line.dhdr.color = COLOR_BYLEVEL;
            el->line.dhdr.weight = WEIGHT_BYLEVEL;
            el->line.dhdr.style = STYLE_BYLEVEL;
        }
        // One range in four gets a low z unlike its points.
        if (pick(4) == 0)
            el->line.dhdr.range.low.z = -1e300;
        // A linkage only where its 4 more words still fit under MAX_ELEMENT_WORDS.
        if (pick(3) == 0 && el->ehdr.elementSize + 4 <= MAX_ELEMENT_WORDS)
            addLinkage(*el, uint16_t(20275 + pick(3)), uint16_t(pick(100)), 1);
        // The top 44 bits of a draw.
        el->ehdr.uniqueId = r() >> 20;
        els.push_back(std::move(el));
    }
    // The kinds beside them: a line, a point, a text-like application
    // element, a header and elements too small to reach the range.
    ElementP line = linear({{1000, 2000, 3}, {1310, 2170, 3}}, 1, 0, LINE_STRING_ELM, true);
    // Turned into a line of two points as the import writes it.
    line->ehdr.type = LINE_ELM;
    line->ehdr.elementSize = line->ehdr.attrOffset = uint32_t(sizeof(Line_elm) / 2);
    line->line.start = {1000, 2000, 3};
    line->line.end = {1310, 2170, 3};
    els.push_back(std::move(line));
    els.push_back(application({0x9D, 0, 0x65, 0, 3, 0, 'P', '1', 0}));
    els.push_back(chainHeader(7));
    // Elements too small to reach the range, the same four sizes as in the packed test.
    for (uint32_t words : {16u, 17u, 29u, 33u}) {
        ElementP small = application({1});
        small->ehdr.elementSize = small->ehdr.attrOffset = words;
        els.push_back(std::move(small));
    }
    // An FNV-1a hash over every packed byte, begun with its 64-bit offset basis.
    uint64_t hash = 1469598103934665603ull;
    size_t total = 0, modes[4] = {};
    for (const ElementP &el : els) {
        ASSERT_EQ(mdlhost::dgn::validateElement(el.get()), 0);
        MSElementDescr *d = node(*el);
        std::vector<uint8_t> packed = mdlhost::dgn::serializeDescr(d, true, true, true);
        mdlElmdscr_freeAll(&d);
        ASSERT_GT(packed.size(), 4u);
        // Counts the mode in the low two bits of the fifth byte.
        modes[packed[4] & 3]++;
        for (uint8_t b : packed)
            hash = (hash ^ b) * 1099511628211ull;
        total += packed.size();
        MSElementDescr *back = mdlhost::dgn::deserializeDescr(packed.data(), packed.size());
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(sameBytes(back->el, *el));
        mdlElmdscr_freeAll(&back);
    }
    // Every way of keeping vertices came up, falling back to slots too.
    for (size_t m : modes)
        EXPECT_GT(m, 20u);
    // The total size and the hash of the 607 records are fixed; any change in the packed bytes
    // fails here.
    EXPECT_EQ(total, 383879u);
    EXPECT_EQ(hash, 0x7102e676a68c2121ull);
}

// A long command commits its parts one by one: what it wrote so far lands
// while it goes on, and what it writes after that still rolls back alone.
TEST_F(StoreTest, ACommandCommitsItsPartsOneByOne)
{
    const std::string count = "SELECT count(*) FROM dgn_elements";
    // Counted through another connection, which sees only committed rows.
    int64_t before = countRows(dgnPath(), count);
    mdlhost_dgnBeginCommand();
    ASSERT_NE(addLine(0), 0u);
    EXPECT_EQ(countRows(dgnPath(), count), before) << "not landed yet";
    // A commit inside a command lands what was written so far and leaves the command open.
    EXPECT_EQ(mdlhost_dgnCommitCommand(), 0);
    EXPECT_EQ(countRows(dgnPath(), count), before + 1) << "landed while the command goes on";
    ASSERT_NE(addLine(1), 0u);
    // Ending with 0 rolls back only the part after the commit.
    mdlhost_dgnEndCommand(0);
    EXPECT_EQ(countRows(dgnPath(), count), before + 1) << "the part after the commit is rolled back";
    // Returns 0 outside a command as well.
    EXPECT_EQ(mdlhost_dgnCommitCommand(), 0) << "outside a command there is nothing to commit";
}

// A file of an earlier layout (two rows an element) still reads as it was,
// takes packed records beside its own (the first raising its layout, in the
// command that writes it), and keeps its feature rows in step.
TEST_F(StoreTest, FilesOfEarlierLayoutsStillReadAndWriteInTheirOwnShape)
{
    // The hex of the first byte of the row with the highest position, read as an integer, so byte
    // 7 reads as 7.
    const char *lastEncodingSql = "SELECT CAST(hex(substr(data, 1, 1)) AS INTEGER) FROM dgn_elements ORDER BY pos DESC";
    // A whole, a near-whole and a raw record between them.
    ElementP whole = linear({{650000000, 6600000000, 0}, {650000001, 6599990000, 0}});
    ElementP scaled = linear({{0.1 * 3 * 1000, 1.1 * 3 * 1000, 0}, {0.7 * 3 * 1000, 500003.09 * 1000, 0}});
    ElementP raw = linear({{0.5, NAN, 0}, {1e300, 2, 0}}, 1, 0, LINE_STRING_ELM, true);
    std::vector<std::pair<uint32_t, ElementP>> added; // as stored, with their ids
    for (const ElementP *el : {&whole, &scaled, &raw}) {
        uint32_t pos = mdlElement_add(el->get());
        ASSERT_NE(pos, 0u);
        added.emplace_back(pos, std::make_unique<MSElement>(**el));
        // The expected copy takes the id its row holds, so sameBytes compares against the stored
        // id.
        added.back().second->ehdr.uniqueId =
            uint64_t(countRows(dgnPath(), "SELECT uid FROM dgn_elements WHERE pos = " + std::to_string(pos)));
    }
    mdlhost_closeDesignFile();

    // The same elements as hosts of layout 3 stored them (whole, near whole,
    // as they are), in a file of that layout and shape.
    toTwoRows(dgnPath(), 3);
    // The first bytes of the three records in hex, joined and read as one integer; the leading
    // zero of the first falls away.
    EXPECT_EQ(countRows(dgnPath(), "SELECT group_concat(hex(substr(data, 1, 1)), '') FROM "
                                   "(SELECT data FROM dgn_elements WHERE deleted = 0 ORDER BY pos)"),
              20501)
        << "whole, near whole and 2D numbers as they are";
    const std::string features = "SELECT count(*) FROM model_1";
    // Round 0 reads, writes and compresses; round 1 reopens and reads everything back.
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
        for (const auto &[pos, el] : added) {
            MSElement back;
            ASSERT_EQ(mdlElement_read(&back, 0, pos), 0);
            EXPECT_TRUE(sameBytes(back, *el)) << pos << " round " << round;
        }
        if (round == 0) {
            EXPECT_EQ(countRows(dgnPath(), kLayoutSql), 3) << "reading leaves the layout";
            mdlhost_dgnBeginCommand();
            ASSERT_NE(mdlElement_add(whole.get()), 0u);
            mdlhost_dgnEndCommand(0);
            // The add inside the rolled-back command raised the layout in its own write, so the
            // rollback undoes that too.
            EXPECT_EQ(countRows(dgnPath(), kLayoutSql), 3) << "the command rolled back takes the number with it";
            uint32_t pos = mdlElement_add(whole.get());
            ASSERT_NE(pos, 0u);
            // The add outside a command commits its packed record and, in the same write, layout
            // 4.
            EXPECT_EQ(countRows(dgnPath(), kLayoutSql), 4);
            EXPECT_EQ(countRows(dgnPath(), lastEncodingSql), 7);
            EXPECT_EQ(countRows(dgnPath(), features), 4) << "a feature row of its own";
            // The column count of dgn_elements stays what it was: the file keeps the two-row
            // shape.
            EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM pragma_table_info('dgn_elements')"), 14)
                << "the file keeps its shape";
            // Rewritten larger (it moves), deleted, compressed: the feature
            // rows follow.
            ElementP longer = linear({{1, 2, 0}, {3, 4, 0}, {5, 6, 0}});
            uint32_t moved = mdlElement_rewrite(longer.get(), nullptr, added[0].first);
            ASSERT_NE(moved, 0u);
            EXPECT_NE(moved, added[0].first);
            EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM model_1 WHERE fid = " + std::to_string(moved)), 1);
            // Deletes the element added at round 0, which takes its feature row with it.
            ASSERT_EQ(mdlElement_undoableDelete(nullptr, pos, 0), 0);
            EXPECT_EQ(countRows(dgnPath(), features), 3);
            // After compress the positions close up in order: the two untouched elements first,
            // then the moved one at 3.
            ASSERT_EQ(mdlSystem_compressDgnFile(), 0);
            EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM model_1 m JOIN dgn_elements e ON e.pos = m.fid"), 3);
            MSElement back;
            ASSERT_EQ(mdlElement_read(&back, 0, 3), 0);
            EXPECT_TRUE(sameBytes(back, *longer)) << "moved to the end, renumbered";
            // Back as it was for the next round.
            longer->ehdr.uniqueId = back.ehdr.uniqueId;
            added[0] = {3, std::move(longer)};
            added[1].first = 1;
            added[2].first = 2;
        }
        mdlhost_closeDesignFile();
    }
}

// A new file keeps each element in one row: its record, and its feature as
// the model's view shows it to GIS tools.  The vertices of line strings and
// shapes are kept once, in the geometry, when they come back from it bit for
// bit; any other element keeps them in its record.
TEST_F(StoreTest, AnElementIsOneRowAndItsVerticesAreKeptOnce)
{
    // Packed records whose fifth byte is mode 4: those counted as keeping their vertices only in
    // the geometry.
    const char *outerSql = "SELECT count(*) FROM dgn_elements WHERE hex(substr(data, 1, 1)) = '07' "
                           "AND hex(substr(data, 5, 1)) = '04' AND pos = ";
    struct Case {
        const char *what;
        ElementP el;
        bool once; // its vertices only in the geometry
    };
    std::vector<DPoint3d> lifted = square(5, 5);
    // z = 7 on a 2D element; a 2D feature has no z, so those vertices stay in the record.
    lifted[2].z = 7; // a 2D feature has no z to give it back
    // A curve as mdlCurve_create makes it: its end points given twice more.
    std::vector<DPoint3d> curvePoints = scaledPoints(9, false);
    // The first three and the last three points made equal, the ends repeated as mdlCurve_create
    // makes them.
    curvePoints[0] = curvePoints[1] = curvePoints[2];
    curvePoints[8] = curvePoints[7] = curvePoints[6];
    std::vector<DPoint3d> steered = curvePoints;
    // A first control point the feature's geometry does not hold.
    steered[0].x += 1; // a control point the geometry does not hold
    Case cases[] = {
        {"line string", linear(scaledPoints(40, false)), true},
        {"shape", linear(square(100, 200), 1, 0, SHAPE_ELM), true},
        {"closed shape", linear({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, 1, 0, SHAPE_ELM), true},
        {"curve as made, its ends repeated", linear(curvePoints, 1, 0, CURVE_ELM), true},
        {"curve of another control point", linear(steered, 1, 0, CURVE_ELM), false},
        {"a z the feature lacks", linear(lifted), false},
        {"NaN and huge numbers", linear({{0.5, NAN, 0}, {1e300, -0.0, 0}}), true},
    };
    std::vector<uint32_t> positions;
    for (Case &c : cases) {
        uint32_t pos = mdlElement_add(c.el.get());
        ASSERT_NE(pos, 0u) << c.what;
        positions.push_back(pos);
        // The id the add gave is taken from the row, so the reads below compare the whole element.
        c.el->ehdr.uniqueId = uint64_t(countRows(dgnPath(), "SELECT uid FROM dgn_elements WHERE pos = " +
                                                                std::to_string(pos)));
        EXPECT_EQ(countRows(dgnPath(), outerSql + std::to_string(pos)), c.once ? 1 : 0) << c.what;
    }
    // Added last: an element without a range still moves the file's next
    // position and id on, so that the file reopens.
    ElementP app = application({1, 2, 3});
    ASSERT_NE(mdlElement_add(app.get()), 0u);
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM dgn_elements"), int64_t(std::size(cases)) + 1)
        << "one row an element";
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM model_1"), int64_t(std::size(cases)))
        << "the application element has no feature";
    // Read back bit for bit: in the same session, by id, and after reopening.
    for (int round = 0; round < 2; round++) {
        for (size_t i = 0; i < std::size(cases); i++) {
            MSElement back;
            ASSERT_EQ(mdlElement_read(&back, 0, positions[i]), 0) << cases[i].what;
            EXPECT_TRUE(sameBytes(back, *cases[i].el)) << cases[i].what << " round " << round;
            MSElement byId;
            EXPECT_EQ(mdlAssoc_getElement(&byId, cases[i].el->ehdr.uniqueId, 0), positions[i]);
            EXPECT_TRUE(sameBytes(byId, *cases[i].el)) << cases[i].what;
            MSElementDescr *d = nullptr;
            ASSERT_GT(mdlElmdscr_read(&d, positions[i], 0, 0, nullptr), 0u);
            EXPECT_TRUE(sameBytes(d->el, *cases[i].el)) << cases[i].what;
            mdlElmdscr_freeAll(&d);
        }
        mdlhost_closeDesignFile();
        // The text window is printed when the reopening fails.
        ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0) << mdlhost_textWindow();
    }
    // A delete keeps the row (the view leaves it out); the undelete brings
    // back the same element.
    ASSERT_EQ(mdlElement_undoableDelete(nullptr, positions[0], 0), 0);
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM model_1"), int64_t(std::size(cases)) - 1);
    // The undelete shows the element again in the view and gives back the same element.
    ASSERT_EQ(mdlhost_dgnUndelete(0, positions[0]), 0);
    MSElement back;
    ASSERT_EQ(mdlElement_read(&back, 0, positions[0]), 0);
    EXPECT_TRUE(sameBytes(back, *cases[0].el));
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM model_1"), int64_t(std::size(cases)));
}

TEST_F(StoreTest, AnElementRecordDamagedInTheFileIsAnErrorAndTheRestStillReads)
{
    uint32_t a = addLine(0), b = addLine(10), c = addLine(20);
    mdlhost_closeDesignFile();
    // Vertex count beyond the record; then a record that is not one at all.
    sqlOnFile(dgnPath(), "UPDATE dgn_elements SET data = substr(data, 1, length(data) - 8) WHERE pos = " + std::to_string(b));
    // c's record becomes a single zero byte.
    sqlOnFile(dgnPath(), "UPDATE dgn_elements SET data = x'00' WHERE pos = " + std::to_string(c));
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    MSElement el;
    EXPECT_EQ(mdlElement_read(&el, 0, a), 0);
    for (uint32_t pos : {b, c}) {
        // A damaged record reads as DGNERR_BADELEMENT, through both reads, without touching the
        // others.
        EXPECT_EQ(mdlElement_read(&el, 0, pos), DGNERR_BADELEMENT);
        MSElementDescr *d = nullptr;
        EXPECT_EQ(mdlElmdscr_read(&d, pos, 0, 0, nullptr), 0u);
        EXPECT_EQ(d, nullptr);
        // A rewrite at a damaged position is refused.
        EXPECT_EQ(mdlElement_rewrite(linear(square(1, 1)).get(), nullptr, pos), 0u);
    }
    // The scan still lists all three positions; it does not refuse the damaged rows.
    EXPECT_EQ(scanAll().size(), 3u);
    EXPECT_NE(addLine(30), 0u);
}

TEST_F(StoreTest, InvalidElementsAreRefusedWithoutWriting)
{
    uint32_t eof = mdlModelRef_getEof(0);
    ElementP tooMany = linear(square(0, 0));
    // 9 vertices counted where the record holds 4.
    tooMany->linear.numVerts = 9; // beyond the record
    ElementP noType = linear(square(0, 0));
    noType->ehdr.type = 0;
    ElementP badLinkage = linear(square(0, 0));
    // Three words at the end that no linkage fills.
    badLinkage->ehdr.elementSize += 3; // three words no linkage fills
    for (ElementP *el : {&tooMany, &noType, &badLinkage}) {
        EXPECT_EQ(mdlElement_add(el->get()), 0u);
        EXPECT_EQ(mdlErrno, DGNERR_BADELEMENT);
    }
    // A null element is refused too.
    EXPECT_EQ(mdlElement_add(nullptr), 0u);
    // No refused add used up a position.
    EXPECT_EQ(mdlModelRef_getEof(0), eof);
    EXPECT_TRUE(scanAll().empty());
}

// --- transactions -------------------------------------------------------------------

TEST_F(StoreTest, ACommandIsOneTransaction)
{
    // An element every case deletes inside its command.
    uint32_t before = addLine(0);
    struct Case {
        const char *what;
        int commit;
        bool failWrite;
        bool kept;
    } cases[] = {
        {"committed", 1, false, true},
        {"ended with 0", 0, false, false},
        {"a write failed", 1, true, false},
    };
    for (const Case &c : cases) {
        size_t count = scanAll().size();
        uint32_t eof = mdlModelRef_getEof(0);
        uint32_t level = 0;
        mdlhost_dgnBeginCommand();
        EXPECT_NE(addLine(100), 0u) << c.what;
        // The level name takes a letter from the element count: 1, 2, 2 give Lb, Lc, Lc, and Lc is
        // free again because the round that made it first was rolled back.
        ASSERT_EQ(mdlLevel_create(0, (std::u16string(u"L") + char16_t(u'a' + count)).c_str(), &level), 0);
        EXPECT_EQ(mdlElement_undoableDelete(nullptr, before, 0), 0) << c.what;
        if (c.failWrite) {
            // The next write fails with DGNERR_DISKFULL.
            mdlhost_dgnFailWrites(DGNERR_DISKFULL, 1);
            EXPECT_EQ(addLine(200), 0u) << c.what;
            EXPECT_EQ(mdlErrno, DGNERR_DISKFULL) << c.what;
        }
        // Ending with 1 after a failed write still rolls back and returns the failure.
        int rc = mdlhost_dgnEndCommand(c.commit);
        EXPECT_EQ(rc, c.failWrite ? DGNERR_DISKFULL : 0) << c.what;
        if (c.kept) {
            // One added and one deleted leave the count as before; before is then brought back for
            // the next round.
            EXPECT_EQ(scanAll().size(), count) << c.what; // one added, one deleted
            ASSERT_EQ(mdlhost_dgnUndelete(0, before), 0);
        } else {
            EXPECT_EQ(scanAll().size(), count) << c.what;
            // On rollback the end of the file, the level and the deleted element all return to
            // their state before the command.
            EXPECT_EQ(mdlModelRef_getEof(0), eof) << c.what;
            EXPECT_EQ(mdlLevel_getElementColor(nullptr, 0, level), DGNERR_NOTFOUND) << c.what;
            MSElement el;
            EXPECT_EQ(mdlElement_read(&el, 0, before), 0) << c.what;
        }
    }
    // Nothing is left open: a write now commits by itself and survives.
    uint32_t after = addLine(300);
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    MSElement el;
    EXPECT_EQ(mdlElement_read(&el, 0, after), 0);
}

// SQLite would take a name beginning "file:" as a URI: "file:other.db"
// would make other.db a design file, and "file:a.dgn" open a.dgn.
// Statements are found again by the address of their text first: another
// text at the same address, and the same text at another, each get their
// own statement's rows.
TEST_F(StoreTest, AStatementIsFoundByItsTextWhateverAddressHoldsIt)
{
    // Fetches the statement for sql from the active file, steps one row and resets it.
    auto value = [](const char *sql) {
        sqlite3_stmt *s = mdlhost::dgn::storeStatement(0, sql);
        EXPECT_NE(s, nullptr) << sql;
        if (s == nullptr)
            return int64_t(-1);
        int64_t v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_reset(s);
        return v;
    };
    // One buffer is filled with a new text each time, so the same address holds different texts.
    char text[32];
    for (int round = 0; round < 3; ++round) {
        // Six different texts, more than the four kept at hand in DgnFile::recent, and the first
        // again at the end.
        for (int64_t n : {1, 2, 3, 4, 5, 6, 1}) { // more texts than are kept at hand
            snprintf(text, sizeof text, "SELECT %lld", static_cast<long long>(n));
            EXPECT_EQ(value(text), n) << text;
            // The same text at another address must give the same value.
            std::string copy = text; // the same text elsewhere
            EXPECT_EQ(value(copy.c_str()), n) << text;
        }
    }
    // A statement taking a parameter has it cleared at each fetch.
    snprintf(text, sizeof text, "SELECT ?1 IS NULL");
    sqlite3_stmt *s = mdlhost::dgn::storeStatement(0, text);
    ASSERT_NE(s, nullptr);
    // A value is bound; fetching again must clear it, so ?1 IS NULL gives 1.
    sqlite3_bind_int(s, 1, 7);
    EXPECT_EQ(value(text), 1);
}

TEST_F(StoreTest, ANameBeginningWithFileIsAFileName)
{
    mdlhost_closeDesignFile();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Works in the test folder so the names below are relative.
    ASSERT_EQ(chdir(path("").c_str()), 0);
    std::ofstream("other.db") << "keep";
    DPoint3d o{0, 0, 0};
    // Creates a file named "file:other.db" itself; other.db stays as it was.
    EXPECT_EQ(mdlhost_dgnCreateFile("file:other.db", 0, 1000, "m", &o), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file("file:other.db"));
    std::ifstream other("other.db");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "keep");

    ASSERT_EQ(mdlhost_dgnCreateFile("a.dgn", 0, 1000, "m", &o), 0);
    ASSERT_EQ(mdlhost_dgnCreateFile("file:a.dgn", 0, 1000, "m", &o), 0);
    // A line added to "file:a.dgn" must not appear in a.dgn.
    ASSERT_EQ(mdlSystem_newDesignFile("file:a.dgn"), 0);
    EXPECT_NE(addLine(0), 0u);
    mdlhost_closeDesignFile();
    ASSERT_EQ(mdlSystem_newDesignFile("a.dgn"), 0);
    EXPECT_TRUE(scanAll().empty());
    mdlhost_closeDesignFile();
    // Back to the folder the test started in.
    ASSERT_EQ(chdir(cwd), 0);
}

// A file refused while its state is read (its levels lack a column) must
// not keep its connection, and with it a descriptor, open.
TEST_F(StoreTest, ARefusedFileClosesItsConnection)
{
    mdlhost_closeDesignFile();
    // Dropping the style column from dgn_levels makes the levels fail to load once the file is
    // open.
    sqlOnFile(dgnPath(), "ALTER TABLE dgn_levels DROP COLUMN style");
    mdlhost_clearTextWindow();
    // The count of open descriptors before, to compare after the refusals.
    int before = hosttest::openDescriptorCount();
    // Ten refusals in a row would show a leak as a rise in the count.
    for (int i = 0; i < 10; i++)
        EXPECT_NE(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    EXPECT_EQ(hosttest::openDescriptorCount(), before);
    EXPECT_NE(std::string(mdlhost_textWindow()).find("damaged"), std::string::npos) << mdlhost_textWindow();
}

// Killed at any write of its creation, or failing between its steps, a new
// file leaves its name free for the next attempt.
TEST_F(StoreTest, AnInterruptedCreationLeavesTheNameFree)
{
    const std::string name = path("new.dgn");
    const DPoint3d o{0, 0, 0};
    // File-size limits from nothing to 80000 bytes, so creation is cut at different writes in the
    // child.
    for (rlim_t limit : {rlim_t(0), rlim_t(512), rlim_t(4096), rlim_t(20000), rlim_t(40000), rlim_t(80000)}) {
        SCOPED_TRACE(limit);
        std::filesystem::remove(name);
        int rc = hosttest::inChildWithFileLimit(
            limit, [&] { return mdlhost_dgnCreateFile(name.c_str(), 0, 1000, "m", &o) == 0 ? 0 : 1; }, true);
        // A nonzero result must be -1, the child killed mid-write; the name must then be free and
        // creating again must work.
        if (rc != 0) {
            EXPECT_EQ(rc, -1); // killed mid-write
            EXPECT_FALSE(std::filesystem::exists(name));
            ASSERT_EQ(mdlhost_dgnCreateFile(name.c_str(), 0, 1000, "m", &o), 0);
        }
        // Whether made by the child or again here, the file opens.
        EXPECT_EQ(mdlSystem_newDesignFile(name.c_str()), 0);
        mdlhost_closeDesignFile();
    }
    std::filesystem::remove(name);
    // Creation meets an injected failure this time instead of a kill.
    mdlhost_dgnFailWrites(DGNERR_DISKFULL, 1);
    EXPECT_EQ(mdlhost_dgnCreateFile(name.c_str(), 0, 1000, "m", &o), DGNERR_DISKFULL);
    // Nothing beginning with new.dgn is left: no file, no journal.
    EXPECT_EQ(hosttest::filesBeginningWith(path(""), "new.dgn"), "");
    EXPECT_EQ(mdlhost_dgnCreateFile(name.c_str(), 0, 1000, "m", &o), 0);
}

// Messages that name the real cause.
TEST_F(StoreTest, ARefusedFileIsNamedWithItsCause)
{
    mdlhost_closeDesignFile();
    // A directory whose name ends in .dgn.
    std::filesystem::create_directory(path("folder.dgn"));
    struct Case {
        std::string file;
        const char *why;
    };
    const Case cases[] = {{path("folder.dgn"), "is a directory"}, {path("none.dgn"), "does not exist"}};
    for (const Case &c : cases) {
        mdlhost_clearTextWindow();
        EXPECT_NE(mdlSystem_newDesignFile(c.file.c_str()), 0) << c.file;
        std::string text = mdlhost_textWindow();
        EXPECT_NE(text.find(c.file), std::string::npos) << text;
        EXPECT_NE(text.find(c.why), std::string::npos) << text;
    }
    // A file its user may not read, and one in a folder they may not enter;
    // root reads every file, so the child gives up root first.
    std::filesystem::copy_file(dgnPath(), path("locked.dgn"));
    // A copy of the fixture file no one may read.
    std::filesystem::permissions(path("locked.dgn"), std::filesystem::perms::none);
    for (bool folderOpen : {true, false}) {
        // With the folder closed to other users, the child cannot reach the file through it.
        std::filesystem::permissions(path(""), folderOpen ? std::filesystem::perms::all : std::filesystem::perms::owner_all);
        int rc = hosttest::inChildWithFileLimit(RLIM_INFINITY, [&] {
            // Running as root, the child takes uid and gid 65534, since root reads every file; 3
            // if that fails.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                return 3;
            mdlhost_clearTextWindow();
            if (mdlSystem_newDesignFile(path("locked.dgn").c_str()) == 0)
                return 2;
            // 0 when the message names the file and that it cannot be read; 1 for another message;
            // 2 when the file opened.
            return std::string(mdlhost_textWindow()).find("locked.dgn cannot be opened: it cannot be read") !=
                           std::string::npos
                       ? 0
                       : 1;
        });
        EXPECT_EQ(rc, 0) << (folderOpen ? "file" : "folder");
    }
    // The folder opened again for its owner, so the fixture can clean up.
    std::filesystem::permissions(path(""), std::filesystem::perms::owner_all);
}

TEST_F(StoreTest, DiskFullOnAddGivesPositionZeroAndLeavesTheFileAsItWas)
{
    addLine(0);
    mdlhost_closeDesignFile();
    std::string before;
    {
        std::ifstream in(dgnPath(), std::ios::binary);
        // The file's bytes before the failed add.
        before.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    uint32_t eof = mdlModelRef_getEof(0);
    mdlhost_dgnFailWrites(DGNERR_DISKFULL, 1);
    EXPECT_EQ(addLine(10), 0u);
    EXPECT_EQ(mdlErrno, DGNERR_DISKFULL);
    // The failed add used up no position.
    EXPECT_EQ(mdlModelRef_getEof(0), eof);
    mdlhost_closeDesignFile();
    std::ifstream in(dgnPath(), std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(in)), {});
    // The file is byte for byte as it was.
    EXPECT_TRUE(after == before);
    // The next write works and takes the position the failed one did not.
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    // The next add takes the position the failed one did not.
    EXPECT_EQ(addLine(20), eof);
}

TEST_F(StoreTest, ARefusedElementInsideACommandDoesNotUndoTheOthers)
{
    mdlhost_dgnBeginCommand();
    uint32_t a = addLine(0);
    ElementP bad = linear(square(0, 0));
    bad->ehdr.type = 0;
    // Refused as invalid, inside the command.
    EXPECT_EQ(mdlElement_add(bad.get()), 0u);
    uint32_t b = addLine(10);
    // Commits with 1 and returns 0.
    EXPECT_EQ(mdlhost_dgnEndCommand(1), 0);
    // The refused element cost neither of the others.
    EXPECT_EQ(scanAll(), (std::vector<uint32_t>{a, b}));
}

TEST_F(StoreTest, AnAddFailingAfterItsRowsWentInsideACommandTakesThemBackAndTheCommandGoesOn)
{
    // Inside a command an add takes no savepoint: its failure deletes what
    // it wrote, and its position goes to the next add.
    mdlhost_dgnBeginCommand();
    uint32_t a = addLine(0);
    // The next write fails after its rows went in.
    mdlhost_dgnFailWrites(DGNERR_BADELEMENT, 1);
    uint32_t eof = mdlModelRef_getEof(0);
    EXPECT_EQ(addLine(10), 0u);
    EXPECT_EQ(mdlErrno, DGNERR_BADELEMENT);
    // The failed add's position is given back.
    EXPECT_EQ(mdlModelRef_getEof(0), eof);
    uint32_t b = addLine(20);
    // So the next add takes it.
    EXPECT_EQ(b, eof);
    EXPECT_EQ(mdlhost_dgnEndCommand(1), 0);
    mdlhost_closeDesignFile();
    // Two element rows and two feature rows: the failed add left no row behind.
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM dgn_elements"), 2);
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM model_1"), 2);
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    EXPECT_EQ(scanAll(), (std::vector<uint32_t>{a, b}));
}

TEST_F(StoreTest, NewFilesGetLargePagesAndAFileKeepsThePagesItWasMadeWith)
{
    mdlhost_closeDesignFile();
    // A new file has 16384-byte pages.
    EXPECT_EQ(countRows(dgnPath(), "PRAGMA page_size"), 16384);
    // Rebuilt with 4096-byte pages by another connection.
    sqlOnFile(dgnPath(), "PRAGMA page_size = 4096; VACUUM");
    ASSERT_EQ(countRows(dgnPath(), "PRAGMA page_size"), 4096);
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    mdlhost_dgnBeginCommand();
    uint32_t pos = addLine(0);
    EXPECT_EQ(mdlhost_dgnEndCommand(1), 0);
    mdlhost_closeDesignFile();
    // A write by the host leaves the pages at 4096.
    EXPECT_EQ(countRows(dgnPath(), "PRAGMA page_size"), 4096);
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    EXPECT_EQ(scanAll(), (std::vector<uint32_t>{pos}));
}

TEST_F(StoreTest, ASiblingChainIsAddedAsElementsOfTheirOwnAllOrNone)
{
    // Elements collected as siblings of one descriptor (tags of an element)
    // become separate top-level elements, in chain order.
    auto chain = [](bool spoilSecond) {
        // Three elements linked only as siblings, by hand, with no header.
        MSElementDescr *first = node(*linear(square(0, 0)));
        MSElementDescr *second = node(*linear(square(10, 0)));
        MSElementDescr *third = node(*linear(square(20, 0)));
        // A type of 0 makes the second invalid.
        if (spoilSecond)
            second->el.ehdr.type = 0;
        first->h.next = second;
        second->h.previous = first;
        second->h.next = third;
        third->h.previous = second;
        return first;
    };
    uint32_t before = mdlModelRef_getEof(mdlModelRef_getActive());
    MSElementDescr *good = chain(false);
    // The position returned is the first one's.
    uint32_t pos = mdlElmdscr_add(good);
    mdlElmdscr_freeAll(&good);
    ASSERT_NE(pos, 0u);
    std::vector<uint32_t> all = scanAll();
    ASSERT_EQ(all.size(), 3u);
    // The file held nothing before, so the first scanned is the first added.
    EXPECT_EQ(all.front(), pos);
    EXPECT_GE(pos, before);

    MSElementDescr *bad = chain(true);
    // One invalid sibling refuses the whole chain.
    EXPECT_EQ(mdlElmdscr_add(bad), 0u);
    EXPECT_EQ(mdlErrno, DGNERR_BADELEMENT);
    mdlElmdscr_freeAll(&bad);
    // Nothing of the refused chain was added.
    EXPECT_EQ(scanAll(), all);
}

TEST_F(StoreTest, AnInterruptedCommandLeavesTheFileAsItWas)
{
    uint32_t kept = addLine(0);
    mdlhost_closeDesignFile();
    // The child writes and exits without ending its command; the parent then opens what is left.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Enough to spill pages into the file before the end that never comes.
        if (mdlSystem_newDesignFile(dgnPath().c_str()) != 0)
            _exit(2);
        mdlhost_dgnBeginCommand();
        std::vector<DPoint3d> pts;
        for (int i = 0; i < 200; i++)
            pts.push_back({double(i) * 1.5, double(i % 7) * 0.25, 0});
        // 3000 elements of 200 points inside one command.
        for (int i = 0; i < 3000; i++)
            if (mdlElement_add(linear(pts).get()) == 0)
                _exit(3);
        // _exit skips the cleanup that would close the file, so the command never ends.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The rollback journal is left beside the file.
    EXPECT_TRUE(std::filesystem::exists(dgnPath() + "-journal"));
    // Opening it rolls the interrupted command back: only the element added before remains.
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    EXPECT_EQ(scanAll(), (std::vector<uint32_t>{kept}));
    // The end of the file is just past that element.
    EXPECT_EQ(mdlModelRef_getEof(0), kept + 1);
    EXPECT_NE(addLine(10), 0u);
    // After the next write the journal is gone.
    EXPECT_FALSE(std::filesystem::exists(dgnPath() + "-journal"));
}

TEST_F(StoreTest, WritesOutsideACommandAreSeenByOtherReadersAtOnce)
{
    for (int n = 1; n <= 3; n++) {
        uint32_t pos = addLine(n);
        MSElement el;
        // The read between the writes does not hide the committed row from another connection.
        ASSERT_EQ(mdlElement_read(&el, 0, pos), 0); // the host reads between writes
        EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM dgn_elements"), n);
    }
    // Inside a command the others see nothing until its end.
    mdlhost_dgnBeginCommand();
    addLine(10);
    // The element added inside the command is not seen by other readers yet.
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM dgn_elements"), 3);
    EXPECT_EQ(mdlhost_dgnEndCommand(1), 0);
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM dgn_elements"), 4);
}

// --- files that are not ours or not whole -------------------------------------------

TEST_F(StoreTest, FilesThatAreNotWholeDesignFilesAreRefusedWithAMessage)
{
    // 30 elements make the file larger than 8192 bytes, so it can be cut after a page.
    for (int i = 0; i < 30; i++)
        addLine(i);
    mdlhost_closeDesignFile();
    std::string good;
    {
        std::ifstream in(dgnPath(), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(good.size(), 8192u);
    auto write = [&](const std::string &name, const std::string &bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    };
    struct Case {
        const char *what;
        std::string file;
    } cases[] = {
        {"empty", write("empty.dgn", "")},
        {"text", write("text.dgn", "..HODE\n..TEGNSETT ISO8859-1\n")},
        {"cut in the header", write("cut1.dgn", good.substr(0, 60))},
        {"cut after the first page", write("cut2.dgn", good.substr(0, 4096))},
        {"cut short by a page", write("cut3.dgn", good.substr(0, good.size() - 4096))},
        {"cut mid-page", write("cut4.dgn", good.substr(0, good.size() - 100))},
    };
    DPoint3d o{0, 0, 0};
    // An active file made first, to show the refusals leave it alone.
    ASSERT_EQ(mdlhost_dgnCreateFile(path("active.dgn").c_str(), 0, 1000, "m", &o), 0);
    ASSERT_EQ(mdlSystem_newDesignFile(path("active.dgn").c_str()), 0);
    uint32_t kept = addLine(0);
    for (const Case &c : cases) {
        mdlhost_clearTextWindow();
        // Each is refused with DGNERR_BADFILE and a message naming the file.
        EXPECT_EQ(mdlSystem_newDesignFile(c.file.c_str()), DGNERR_BADFILE) << c.what;
        EXPECT_NE(std::string(mdlhost_textWindow()).find(c.file), std::string::npos) << c.what;
        DgnModelRefP m = 0;
        // Opened as another model, it is refused the same way.
        EXPECT_EQ(mdlhost_dgnOpenModel(&m, c.file.c_str(), DGN_OPEN_READONLY), DGNERR_BADFILE) << c.what;
        // The active file stays active and usable.
        MSElement el;
        EXPECT_EQ(mdlElement_read(&el, 0, kept), 0) << c.what;
        // The active file's name is unchanged.
        EXPECT_EQ(std::string(tcbP->dgnfilenm), path("active.dgn")) << c.what;
    }
    EXPECT_NE(addLine(5), 0u);
}

TEST_F(StoreTest, AByteChangedAnywhereIsRefusedOrReadConsistently)
{
    for (int i = 0; i < 10; i++)
        addLine(i);
    mdlhost_closeDesignFile();
    std::string good;
    {
        std::ifstream in(dgnPath(), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // One byte in 97 is flipped with 0x5A, each in a copy of its own.
    for (size_t at = 0; at < good.size(); at += 97) {
        std::string bad = good;
        bad[at] = char(bad[at] ^ 0x5A);
        std::string file = path("flip.dgn");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
        // A file refused must be refused as DGNERR_BADFILE.
        int rc = mdlSystem_newDesignFile(file.c_str());
        if (rc != 0) {
            EXPECT_EQ(rc, DGNERR_BADFILE) << at;
            continue;
        }
        // Opened: every read is an element or an error.
        for (uint32_t pos : scanAll()) {
            MSElement el;
            int r = mdlElement_read(&el, 0, pos);
            // Each read gives the element or one of these errors, never a crash.
            EXPECT_TRUE(r == 0 || r == DGNERR_BADELEMENT || r == DGNERR_NOTFOUND || r == DGNERR_BADFILE)
                << at << " " << r;
        }
        mdlhost_closeDesignFile();
    }
    // The original file still opens with all 10 elements.
    EXPECT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    EXPECT_EQ(scanAll().size(), 10u);
}

TEST_F(StoreTest, ForeignAndNewerFilesAreRefusedNamingTheFile)
{
    mdlhost_closeDesignFile();
    std::string plain = path("plain.sqlite"), gpkg = path("other.gpkg"), newer = path("newer.dgn"),
                noTable = path("notable.dgn"), noModel = path("nomodel.dgn");
    sqlOnFile(plain, "CREATE TABLE t (a)");
    // An application id of 1196444487, the decimal of the 0x47504B47 checked above, with a
    // contents table but none of the host's tables.
    sqlOnFile(gpkg, "PRAGMA application_id = 1196444487; CREATE TABLE gpkg_contents (table_name TEXT)");
    for (const std::string &f : {newer, noTable, noModel})
        std::filesystem::copy_file(dgnPath(), f);
    // Layout 99, above kLayout, is refused as newer.
    sqlOnFile(newer, "UPDATE dgn_settings SET value = '99' WHERE key = 'layout'");
    // A host table dropped.
    sqlOnFile(noTable, "DROP TABLE dgn_tag_defs");
    // A file with no model.
    sqlOnFile(noModel, "DELETE FROM dgn_models");
    struct Case {
        std::string file;
        const char *why;
    } cases[] = {
        {plain, "not a design file"},
        {gpkg, "not written by this host"},
        {newer, "newer host (layout 99)"},
        {noTable, "dgn_tag_defs"},
        {noModel, "no model"},
    };
    for (const Case &c : cases) {
        mdlhost_clearTextWindow();
        EXPECT_EQ(mdlSystem_newDesignFile(c.file.c_str()), DGNERR_BADFILE) << c.file;
        std::string text = mdlhost_textWindow();
        EXPECT_NE(text.find(c.file), std::string::npos) << text;
        EXPECT_NE(text.find(c.why), std::string::npos) << text;
        // The refusal leaves no active model.
        EXPECT_EQ(mdlModelRef_getActive(), MDLHOST_NO_MODEL);
    }
}

TEST_F(StoreTest, ASeedCopiedAsAPlainFileOpensAsANewEmptyDesign)
{
    mdlhost_closeDesignFile();
    DPoint3d origin{1000, 2000, -50};
    std::string seed = path("seed3d.dgn"), copy = path("copy.dgn");
    // A 3D seed with 250 UOR per foot and an origin of its own.
    ASSERT_EQ(mdlhost_dgnCreateFile(seed.c_str(), 1, 250, "ft", &origin), 0);
    // Copied as a plain file, without the host.
    std::filesystem::copy_file(seed, copy);
    ASSERT_EQ(mdlSystem_newDesignFile(copy.c_str()), 0);
    EXPECT_TRUE(scanAll().empty());
    // The copy has the seed's dimension, units, origin and unit name.
    EXPECT_TRUE(mdlModelRef_is3D(0));
    EXPECT_DOUBLE_EQ(mdlModelRef_getUorPerMaster(0), 250);
    DPoint3d o;
    ASSERT_EQ(mdlModelRef_getGlobalOrigin(0, &o), 0);
    EXPECT_DOUBLE_EQ(o.x, 1000);
    EXPECT_DOUBLE_EQ(o.z, -50);
    char unit[8];
    ASSERT_EQ(mdlModelRef_getMasterUnitName(0, unit, sizeof unit), 0);
    EXPECT_STREQ(unit, "ft");
    ASSERT_NE(addLine(0), 0u);
    // Writing the copy leaves the seed as it was.
    mdlhost_closeDesignFile();
    // The seed is unchanged by the write to the copy.
    ASSERT_EQ(mdlSystem_newDesignFile(seed.c_str()), 0);
    EXPECT_TRUE(scanAll().empty());
}

// A seed of an earlier layout holds no element: a design made from it takes
// the one-row shape at its first element (every road copies seeds its own
// way), while the seed, and an empty file only opened, stay as they were.
TEST_F(StoreTest, AnEmptySeedOfAnEarlierLayoutGivesDesignsOfOneRowAnElement)
{
    mdlhost_closeDesignFile();
    std::string seed = path("seed.dgn"), whole = path("whole.dgn"), copy = path("copy.dgn");
    DPoint3d origin{0, 0, 0};
    // The seed gets a level and a second model before it is turned to an earlier layout.
    ASSERT_EQ(mdlhost_dgnCreateFile(seed.c_str(), 0, 1000, "m", &origin), 0);
    uint32_t level = 0;
    ASSERT_EQ(mdlSystem_newDesignFile(seed.c_str()), 0);
    ASSERT_EQ(mdlLevel_create(0, u"3001", &level), 0);
    DgnModelRefP second = 0;
    ASSERT_EQ(mdlhost_dgnCreateModel(0, u"KRYSS", u"", &second), 0);
    mdlhost_dgnCloseModel(second);
    mdlhost_closeDesignFile();
    // The seed is turned to layout 1, without views.
    toTwoRows(seed, 1);
    const char *views = "SELECT count(*) FROM sqlite_master WHERE type = 'view'";
    ASSERT_EQ(countRows(seed, views), 0);
    // A second design by a plain copy.
    std::filesystem::copy_file(seed, copy);
    for (const std::string &design : {whole, copy}) {
        if (design == whole) {
            // One design made whole from the seed, the other copied.
            ASSERT_EQ(mdlhost_newDesignFileWhole(design.c_str(), seed.c_str()), 0);
        } else {
            ASSERT_EQ(mdlSystem_newDesignFile(design.c_str()), 0);
        }
        EXPECT_TRUE(scanAll().empty());
        ElementP line = linear(square(0, 0), level);
        // The first add gives the design the current shape.
        uint32_t pos = mdlElement_add(line.get());
        ASSERT_NE(pos, 0u) << design;
        MSElement back;
        ASSERT_EQ(mdlElement_read(&back, 0, pos), 0);
        line->ehdr.uniqueId = back.ehdr.uniqueId;
        EXPECT_TRUE(sameBytes(back, *line)) << design;
        mdlhost_closeDesignFileKeeping(1);
        // Layout 5, kOneRowLayout.
        EXPECT_EQ(countRows(design, kLayoutSql), 5) << design;
        EXPECT_EQ(countRows(design, views), 2) << design << ": both models' features are views";
        // The level's name appears in the view.
        EXPECT_EQ(countRows(design, "SELECT count(*) FROM model_1 WHERE level = '3001'"), 1) << design;
        // Two models, so the index of elements by model.
        EXPECT_EQ(countRows(design, "SELECT count(*) FROM sqlite_master WHERE name = 'dgn_elements_model'"), 1)
            << design << ": two models, so the index by model";
    }
    // Opened and left, the seed keeps its shape and number.
    ASSERT_EQ(mdlSystem_newDesignFile(seed.c_str()), 0);
    EXPECT_TRUE(scanAll().empty());
    mdlhost_closeDesignFile();
    // The seed, only opened and closed, keeps layout 1 and no views.
    EXPECT_EQ(countRows(seed, kLayoutSql), 1);
    EXPECT_EQ(countRows(seed, views), 0);
}

// --- models and units -----------------------------------------------------------------

TEST_F(StoreTest, UnitsComeFromTheFile)
{
    double uor = 0, master = 0;
    // The fixture file has 1000 UOR per master unit.
    EXPECT_DOUBLE_EQ(mdlModelRef_getUorPerMaster(0), 1000);
    ASSERT_EQ(mdlCnv_masterToUOR(&uor, 1.5, 0), 0);
    // 1.5 master units are 1500 UOR.
    EXPECT_DOUBLE_EQ(uor, 1500);
    ASSERT_EQ(mdlCnv_UORToMaster(&master, 1.0, 0), 0);
    // 1 UOR is 0.001 master units.
    EXPECT_DOUBLE_EQ(master, 0.001);
    double d = 6.6e6, out = 0, back = 0;
    mdlCnv_doubleToFileFormat(&out, &d);
    mdlCnv_doubleFromFileFormat(&back, &out);
    // The double comes back as it was.
    EXPECT_EQ(back, d);
    EXPECT_FALSE(mdlModelRef_is3D(0));
    make3d();
    EXPECT_TRUE(mdlModelRef_is3D(0));
    mdlhost_closeDesignFile();
    // With no file open, conversions and adds give DGNERR_NOMODEL.
    EXPECT_EQ(mdlCnv_masterToUOR(&uor, 1, 0), DGNERR_NOMODEL);
    EXPECT_EQ(mdlElement_add(linear(square(0, 0)).get()), 0u);
    EXPECT_EQ(mdlErrno, DGNERR_NOMODEL);
}

// A design made whole from a seed: the applications see its own name, the
// earlier file under that name stays as it was until the design is closed
// and kept; discarded, replaced by another or killed, it never lands, and
// the work files of dead processes go at the next making.
TEST_F(StoreTest, ADesignMadeWholeReplacesTheEarlierOnlyWhenKept)
{
    // The fixture's file is the seed; ny is the design made from it.
    const std::string seed = dgnPath(), ny = path("ny.dgn");
    mdlhost_closeDesignFile();
    const std::string tidligere = "an earlier design, whole";
    // Writes the earlier file under the design's name before each case.
    auto skrivTidligere = [&] { std::ofstream(ny, std::ios::binary) << tidligere; };
    auto les = [](const std::string &p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    // Files beside the design whose names begin ny.dgn.~.
    auto lageBeside = [&] { return hosttest::filesBeginningWith(path(""), "ny.dgn.~"); };

    struct Tilfelle {
        const char *hva;
        std::function<void()> slutt;
        bool landet;
    } tilfeller[] = {
        {"closed and kept", [] { EXPECT_EQ(mdlhost_closeDesignFileKeeping(1), 0); }, true},
        {"closed without keeping", [] { EXPECT_EQ(mdlhost_closeDesignFileKeeping(0), 0); }, false},
        {"closed the usual way", [] { mdlhost_closeDesignFile(); }, false},
        {"another file opened", [&] { EXPECT_EQ(mdlSystem_newDesignFile(seed.c_str()), 0); }, false},
    };
    for (const Tilfelle &t : tilfeller) {
        SCOPED_TRACE(t.hva);
        skrivTidligere();
        // The design made whole from the seed, under the name ny.
        ASSERT_EQ(mdlhost_newDesignFileWhole(ny.c_str(), seed.c_str()), 0);
        EXPECT_EQ(std::string(tcbP->dgnfilenm), ny);
        ASSERT_NE(mdlElement_add(linear(square(0, 0)).get()), 0u);
        // The earlier file is unchanged while the design is open.
        EXPECT_EQ(les(ny), tidligere);
        t.slutt();
        mdlhost_closeDesignFile();
        // No work file is left beside the design after the close.
        EXPECT_EQ(lageBeside(), "");
        if (t.landet) {
            // Kept: the design's one element row is now in ny.
            EXPECT_EQ(countRows(ny, "SELECT count(*) FROM dgn_elements"), 1);
        } else {
            EXPECT_EQ(les(ny), tidligere);
        }
    }

    // Killed while the design is open: the earlier file stays, and its work
    // file goes when the next design is made beside it.
    skrivTidligere();
    // A child makes a design, adds an element and kills itself.
    int rc = hosttest::inChildWithFileLimit(RLIM_INFINITY, [&] {
        if (mdlhost_newDesignFileWhole(ny.c_str(), seed.c_str()) != 0 || mdlElement_add(linear(square(0, 0)).get()) == 0)
            return 1;
        kill(getpid(), SIGKILL);
        return 2;
    });
    // -1: the child was killed.
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(les(ny), tidligere);
    // The killed child's work file is left.
    EXPECT_NE(lageBeside(), "");
    // The next design made beside it removes it.
    ASSERT_EQ(mdlhost_newDesignFileWhole(ny.c_str(), seed.c_str()), 0);
    mdlhost_closeDesignFile();
    EXPECT_EQ(lageBeside(), "");

    // A seed that is no design leaves nothing beside the name.
    EXPECT_NE(mdlhost_newDesignFileWhole(ny.c_str(), path("mangler.dgn").c_str()), 0);
    std::ofstream(path("tekst.dgn")) << "not a design";
    // A seed that is text is refused as DGNERR_BADFILE.
    EXPECT_EQ(mdlhost_newDesignFileWhole(ny.c_str(), path("tekst.dgn").c_str()), DGNERR_BADFILE);
    EXPECT_EQ(lageBeside(), "");
    // The earlier file is still unchanged after all of it.
    EXPECT_EQ(les(ny), tidligere);
}

TEST_F(StoreTest, NewDesignFileFiresTheHooksAndNamesTheFileAsGiven)
{
    EXPECT_EQ(std::string(tcbP->dgnfilenm), dgnPath());
    char name[4096];
    // The name asked of the active model ends in design.dgn.
    ASSERT_EQ(mdlModelRef_getFileName(0, name, sizeof name), 0);
    EXPECT_EQ(std::filesystem::path(name).filename(), "design.dgn");
    mdlhost_closeDesignFile();
    // Closing clears the name and the active model.
    EXPECT_STREQ(tcbP->dgnfilenm, "");
    EXPECT_EQ(mdlModelRef_getActive(), MDLHOST_NO_MODEL);
    // A missing file gives DGNERR_IO, not DGNERR_BADFILE.
    EXPECT_EQ(mdlSystem_newDesignFile(path("missing.dgn").c_str()), DGNERR_IO);
}

TEST_F(StoreTest, ModelsOfAFileAreListedFoundAndRemoved)
{
    DgnModelRefP active = mdlModelRef_getActive();
    DgnModelRefP kryss = 0, pil = 0;
    // A description with letters outside ASCII.
    ASSERT_EQ(mdlhost_dgnCreateModel(active, u"KRYSS", u"Kryss \u00C6\u00D8\u00C5", &kryss), 0);
    // A null description is taken.
    ASSERT_EQ(mdlhost_dgnCreateModel(active, u"pil", nullptr, &pil), 0);
    DgnModelRefP refused = 0;
    // A duplicate name is refused with DGNERR_EXISTS.
    EXPECT_EQ(mdlhost_dgnCreateModel(active, u"KRYSS", u"", &refused), DGNERR_EXISTS);
    // An empty name is refused; the handle stays MDLHOST_NO_MODEL.
    EXPECT_EQ(mdlhost_dgnCreateModel(active, u"", u"", &refused), DGNERR_BADARG);
    EXPECT_EQ(refused, MDLHOST_NO_MODEL);
    // The default model and the two new ones.
    EXPECT_EQ(mdlhost_dgnModelCount(active), 3);
    std::vector<std::u16string> names;
    for (int i = 0; i < 3; i++) {
        DgnModelRefP m = 0;
        // Models are opened by index in rising order of id, so Default first.
        ASSERT_EQ(mdlhost_dgnOpenModelAt(active, i, &m), 0);
        char16_t name[MDLHOST_MAX_MODELNAME + 1];
        ASSERT_EQ(mdlhost_dgnGetModelName(m, name, MDLHOST_MAX_MODELNAME + 1), 0);
        names.push_back(name);
        // Only index 0 is the active model.
        EXPECT_EQ(mdlModelRef_areSame(m, active), i == 0);
        mdlhost_dgnCloseModel(m);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Default", u"KRYSS", u"pil"}));
    DgnModelRefP again = 0;
    ASSERT_EQ(mdlhost_dgnFindModel(active, u"KRYSS", &again), 0);
    EXPECT_TRUE(mdlModelRef_areSame(again, kryss));
    // The found model is the same, through a new handle.
    EXPECT_NE(again, kryss);
    char16_t descr[64];
    ASSERT_EQ(mdlhost_dgnGetModelDescription(again, descr, 64), 0);
    EXPECT_EQ(std::u16string(descr), u"Kryss \u00C6\u00D8\u00C5");
    // Names are matched exactly, case included.
    EXPECT_EQ(mdlhost_dgnFindModel(active, u"kryss", &refused), DGNERR_NOMODEL); // exact names

    // Elements of a model are its own: scans of the others do not see them.
    ElementP el = linear(square(0, 0));
    MSElementDescr *d = node(*el);
    // Added to KRYSS through its handle.
    uint32_t inCell = mdlhost_dgnAddToModel(kryss, d);
    mdlElmdscr_freeAll(&d);
    ASSERT_NE(inCell, 0u);
    // The active model's scan does not see it.
    EXPECT_TRUE(scanAll(active).empty());
    EXPECT_EQ(scanAll(kryss), (std::vector<uint32_t>{inCell}));
    MSElement back;
    // Reading its position through the active model gives DGNERR_NOTFOUND.
    EXPECT_EQ(mdlElement_read(&back, active, inCell), DGNERR_NOTFOUND);

    // The active model cannot be deleted.
    EXPECT_EQ(mdlhost_dgnDeleteModel(active), DGNERR_BADARG);
    ASSERT_EQ(mdlhost_dgnDeleteModel(kryss), 0);
    // The handle of the deleted model now reads DGNERR_NOMODEL.
    EXPECT_EQ(mdlElement_read(&back, kryss, inCell), DGNERR_NOMODEL);
    EXPECT_EQ(mdlhost_dgnModelCount(active), 2);
    mdlhost_dgnCloseModel(kryss);
    mdlhost_dgnCloseModel(again);
    mdlhost_dgnCloseModel(pil);
    // GDAL, where installed, shows pil and not the deleted KRYSS.
    if (haveOgrinfo()) {
        std::string out = run("ogrinfo -ro -so -al '" + dgnPath() + "' 2>&1");
        EXPECT_NE(out.find("IDENTIFIER=pil"), std::string::npos) << out;
        EXPECT_EQ(out.find("IDENTIFIER=KRYSS"), std::string::npos) << out;
    }
}

// --- elements by model -----------------------------------------------------------------

namespace {

bool hasModelIndex(const std::string &path)
{
    // The one index is counted by its name in sqlite_master.
    return countRows(path, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'dgn_elements_model'") ==
           1;
}

double firstX(DgnModelRefP model, uint32_t pos)
{
    MSElement el;
    // -1 on any failed read; every x placed in these checks is 0 or above.
    return mdlElement_read(&el, model, pos) == 0 ? el.linear.vertice[0].x : -1;
}

} // namespace

TEST_F(StoreTest, TheIndexOfElementsByModelComesWithASecondModelOnly)
{
    // A new file with one model has no index of elements by model.
    EXPECT_FALSE(hasModelIndex(dgnPath()));
    DgnModelRefP active = mdlModelRef_getActive();
    // A model add that is undone takes its index with it.
    struct Failed {
        const char *what;
        bool inCommand;
    } failed[] = {{"the add fails", false}, {"its command ends with 0", true}};
    for (const Failed &c : failed) {
        DgnModelRefP m = 0;
        if (c.inCommand) {
            mdlhost_dgnBeginCommand();
            ASSERT_EQ(mdlhost_dgnCreateModel(active, u"andre", nullptr, &m), 0) << c.what;
            mdlhost_dgnCloseModel(m);
            mdlhost_dgnEndCommand(0);
        } else {
            // The model's create fails its write.
            mdlhost_dgnFailWrites(DGNERR_IO, 1);
            EXPECT_EQ(mdlhost_dgnCreateModel(active, u"andre", nullptr, &m), DGNERR_IO) << c.what;
            EXPECT_EQ(m, MDLHOST_NO_MODEL) << c.what;
        }
        EXPECT_EQ(mdlhost_dgnModelCount(active), 1) << c.what;
        EXPECT_FALSE(hasModelIndex(dgnPath())) << c.what;
        // Only model_1's table or view remains.
        EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM sqlite_master WHERE name LIKE 'model_%'"), 1) << c.what;
    }
    // An element in a file of one model adds no index.
    ASSERT_NE(addLine(0), 0u);
    EXPECT_FALSE(hasModelIndex(dgnPath()));
    for (const char16_t *name : {u"andre", u"tredje"}) {
        DgnModelRefP m = 0;
        // A second model brings the index; a third keeps it.
        ASSERT_EQ(mdlhost_dgnCreateModel(active, name, nullptr, &m), 0);
        mdlhost_dgnCloseModel(m);
        EXPECT_TRUE(hasModelIndex(dgnPath()));
    }
    // Back to one model, the index stays.
    DgnModelRefP m = 0;
    ASSERT_EQ(mdlhost_dgnFindModel(active, u"andre", &m), 0);
    // Back to one model by deleting both; the index stays.
    ASSERT_EQ(mdlhost_dgnDeleteModel(m), 0);
    mdlhost_dgnCloseModel(m);
    ASSERT_EQ(mdlhost_dgnFindModel(active, u"tredje", &m), 0);
    ASSERT_EQ(mdlhost_dgnDeleteModel(m), 0);
    mdlhost_dgnCloseModel(m);
    EXPECT_EQ(mdlhost_dgnModelCount(active), 1);
    EXPECT_TRUE(hasModelIndex(dgnPath()));
}

TEST_F(StoreTest, ElementsOfAModelAreFoundAlikeWithAndWithoutTheIndexOfElementsByModel)
{
    struct Case {
        const char *what;
        bool twoModels;
        bool index; // as the file is reopened (an earlier build's file has it)
    } cases[] = {
        {"one model, as made now", false, false},
        {"one model, of an earlier build", false, true},
        {"two models, as made now", true, true},
        {"two models, index removed by another tool", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mdlhost_closeDesignFile();
        // A file of its own per case.
        std::string file = path(std::string("models-") + (c.twoModels ? "2" : "1") + (c.index ? "i" : "") + ".dgn");
        DPoint3d origin{0, 0, 0};
        ASSERT_EQ(mdlhost_dgnCreateFile(file.c_str(), 0, kUorPerMaster, "m", &origin), 0);
        ASSERT_EQ(mdlSystem_newDesignFile(file.c_str()), 0);
        DgnModelRefP active = mdlModelRef_getActive();
        DgnModelRefP other = 0;
        if (c.twoModels) {
            ASSERT_EQ(mdlhost_dgnCreateModel(active, u"andre", nullptr, &other), 0);
        }
        // Elements of the two models and deleted ones between each other:
        // x = 10 * i; every third is deleted; with two models, odd i go to the other.
        struct Added {
            uint32_t pos;
            ElementID uid;
            bool mine;
            bool deleted;
        };
        std::vector<Added> added;
        // i = 1, 4, 7 and 10 are deleted; with two models the active model keeps 0, 2, 6 and 8,
        // the other 3, 5, 9 and 11.
        for (int i = 0; i < 12; i++) {
            bool mine = !c.twoModels || i % 2 == 0;
            DgnModelRefP into = mine ? active : other;
            ElementP el = linear(square(10.0 * i, 0));
            MSElementDescr *d = node(*el);
            uint32_t pos = mdlhost_dgnAddToModel(into, d);
            mdlElmdscr_freeAll(&d);
            ASSERT_NE(pos, 0u);
            ElementID uid = 0;
            ASSERT_EQ(mdlAssoc_getUniqueId(&uid, pos, into), 0);
            bool deleted = i % 3 == 1;
            if (deleted) {
                ASSERT_EQ(mdlhost_dgnDeleteInModel(into, pos), 0);
            }
            added.push_back({pos, uid, mine, deleted});
        }
        if (other != 0)
            mdlhost_dgnCloseModel(other);
        mdlhost_closeDesignFile();
        // The index made or removed on the closed file, as that case needs.
        sqlOnFile(file, c.index ? "CREATE INDEX IF NOT EXISTS dgn_elements_model ON dgn_elements(model, pos)"
                                : "DROP INDEX IF EXISTS dgn_elements_model");
        ASSERT_EQ(mdlSystem_newDesignFile(file.c_str()), 0);
        active = mdlModelRef_getActive();
        other = 0;
        if (c.twoModels) {
            ASSERT_EQ(mdlhost_dgnFindModel(active, u"andre", &other), 0);
        }

        for (bool compressed : {false, true}) {
            SCOPED_TRACE(compressed ? "compressed" : "as written");
            for (bool mine : {true, false}) {
                if (!mine && !c.twoModels)
                    continue;
                DgnModelRefP model = mine ? active : other;
                std::vector<uint32_t> live;
                for (const Added &a : added)
                    if (a.mine == mine && !a.deleted)
                        live.push_back(a.pos);
                EXPECT_EQ(scanAll(model), live);
                ScanFilter from;
                // A scan from the second live position gives the rest.
                from.fromPos = live[1];
                EXPECT_EQ(scanAll(model, from), std::vector<uint32_t>(live.begin() + 1, live.end()));
                for (size_t i = 0; i < added.size(); i++) {
                    const Added &a = added[i];
                    bool here = a.mine == mine && !a.deleted;
                    if (!(compressed && a.deleted)) { // else its old place holds another
                        EXPECT_EQ(firstX(model, a.pos), here ? 10.0 * double(i) : -1) << i;
                    }
                    // A lookup by id finds only the model's own live elements.
                    EXPECT_EQ(mdlAssoc_getElement(nullptr, a.uid, model), here ? a.pos : 0u) << i;
                    if (!here)
                        continue;
                    MSElementDescr *d = nullptr;
                    uint32_t next = 0;
                    EXPECT_GT(mdlElmdscr_read(&d, a.pos, model, 0, &next), 0u) << i;
                    mdlElmdscr_freeAll(&d);
                    auto after = std::upper_bound(live.begin(), live.end(), a.pos);
                    // The next position after an element is the next live one of its model, or the
                    // file's end.
                    EXPECT_EQ(next, after != live.end() ? *after : mdlModelRef_getEof(active)) << i;
                }
            }
            if (compressed)
                break;
            // Compress renumbers every position from 1, across both models, in order.
            ASSERT_EQ(mdlSystem_compressDgnFile(), 0);
            // The positions close up over the deleted elements, in order.
            std::vector<Added> kept;
            for (const Added &a : added)
                if (!a.deleted)
                    kept.push_back(a);
            for (size_t i = 0; i < kept.size(); i++)
                kept[i].pos = uint32_t(i + 1);
            // Deleted ones stay out of the lookups at their old places.
            for (Added &a : added)
                if (!a.deleted)
                    a.pos = std::find_if(kept.begin(), kept.end(), [&](const Added &k) { return k.uid == a.uid; })->pos;
        }
        if (other != 0)
            mdlhost_dgnCloseModel(other);
        mdlhost_closeDesignFile();
        EXPECT_EQ(hasModelIndex(file), c.index);
        // 12 rows less the 4 deleted.
        EXPECT_EQ(countRows(file, "SELECT count(*) FROM dgn_elements"), 8);
    }
}

// --- application data and tags found by type -------------------------------------------

namespace {

bool hasRareTypeIndex(const std::string &path)
{
    // The one index is counted by its name in sqlite_master.
    return countRows(path, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'dgn_elements_rare'") ==
           1;
}

ScanFilter ofTypes(std::initializer_list<int> types)
{
    ScanFilter f;
    // Type t sets bit t % 32 of word t / 32.
    for (int t : types)
        f.typeMask[t / 32] |= 1u << (t % 32);
    return f;
}

} // namespace

TEST_F(StoreTest, ApplicationDataIsFoundAlikeWithAndWithoutItsIndex)
{
    struct Case {
        const char *what;
        bool fromEmptySeedWithout; // an empty file of an earlier build: takes the index at its first add
        bool dropAfter;            // removed by another tool (or never made: a full file of an earlier build)
        bool indexAtEnd;
    } cases[] = {
        {"made now", false, false, true},
        {"empty seed of an earlier build", true, false, true},
        {"a full file without it", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mdlhost_closeDesignFile();
        std::string file = path(std::string("rare-") + c.what + ".dgn");
        DPoint3d origin{0, 0, 0};
        ASSERT_EQ(mdlhost_dgnCreateFile(file.c_str(), 0, kUorPerMaster, "m", &origin), 0);
        // A new file is made with the index.
        EXPECT_TRUE(hasRareTypeIndex(file));
        // Dropped before the first open, as an empty file of an earlier build.
        if (c.fromEmptySeedWithout)
            sqlOnFile(file, "DROP INDEX dgn_elements_rare");
        ASSERT_EQ(mdlSystem_newDesignFile(file.c_str()), 0);
        // Lines, application elements and a deleted one of each among them.
        std::vector<uint32_t> lines, apps;
        for (int i = 0; i < 9; i++) {
            // i = 1, 4 and 7 are application elements; i = 4 and 5 are deleted, so apps keep 1 and
            // 7, lines keep 0, 2, 3, 6 and 8.
            ElementP el = i % 3 == 1 ? application({uint8_t(i), 1, 2, 3}) : linear(square(10.0 * i, 0));
            uint32_t pos = mdlElement_add(el.get());
            ASSERT_NE(pos, 0u) << i;
            if (i == 4 || i == 5) {
                ASSERT_EQ(mdlElement_undoableDelete(el.get(), pos, 0), 0) << i;
                continue;
            }
            (i % 3 == 1 ? apps : lines).push_back(pos);
        }
        mdlhost_closeDesignFile();
        // Dropped after, as by another tool.
        if (c.dropAfter)
            sqlOnFile(file, "DROP INDEX dgn_elements_rare");
        ASSERT_EQ(mdlSystem_newDesignFile(file.c_str()), 0);
        // Adds to a file holding elements leave it as it is.
        uint32_t added = mdlElement_add(application({9}).get());
        ASSERT_NE(added, 0u);
        apps.push_back(added);
        // The scans give the same positions whether the index is there or not.
        EXPECT_EQ(scanAll(0, ofTypes({MICROSTATION_ELM})), apps);
        EXPECT_EQ(scanAll(0, ofTypes({LINE_STRING_ELM})), lines);
        EXPECT_TRUE(scanAll(0, ofTypes({ATTRIBUTE_ELM})).empty());
        ScanFilter later = ofTypes({MICROSTATION_ELM});
        later.fromPos = apps[1];
        EXPECT_EQ(scanAll(0, later), std::vector<uint32_t>(apps.begin() + 1, apps.end()));
        std::vector<uint32_t> both = lines;
        both.insert(both.end(), apps.begin(), apps.end());
        std::sort(both.begin(), both.end());
        EXPECT_EQ(scanAll(0, ofTypes({LINE_STRING_ELM, MICROSTATION_ELM})), both);
        mdlhost_closeDesignFile();
        // The index ends as each case expects.
        EXPECT_EQ(hasRareTypeIndex(file), c.indexAtEnd);
    }
}

TEST_F(StoreTest, AnotherFileOpensAsAModelOfItsOwnSharingOneConnection)
{
    DPoint3d o{0, 0, 0};
    std::string lib = path("lib.dgn");
    // A second file with 100 UOR per master.
    ASSERT_EQ(mdlhost_dgnCreateFile(lib.c_str(), 0, 100, "m", &o), 0);
    DgnModelRefP ro = 0, rw = 0;
    // A read-only reference handle and a writable one on the same file.
    ASSERT_EQ(mdlhost_dgnOpenModel(&ro, lib.c_str(), DGN_OPEN_READONLY | DGN_OPEN_REFERENCE), 0);
    ASSERT_EQ(mdlhost_dgnOpenModel(&rw, lib.c_str(), DGN_OPEN_WRITE), 0);
    EXPECT_TRUE(mdlModelRef_isReadOnly(ro));
    EXPECT_TRUE(mdlModelRef_isReference(ro));
    EXPECT_FALSE(mdlModelRef_isReadOnly(rw));
    EXPECT_FALSE(mdlModelRef_isActiveModel(rw));
    // Both handles reach the same model.
    EXPECT_TRUE(mdlModelRef_areSame(ro, rw));
    EXPECT_DOUBLE_EQ(mdlModelRef_getUorPerMaster(rw), 100);
    ElementP el = linear(square(0, 0));
    MSElementDescr *d = node(*el);
    // The read-only handle refuses the add.
    EXPECT_EQ(mdlhost_dgnAddToModel(ro, d), 0u);
    EXPECT_EQ(mdlErrno, DGNERR_READONLY);
    uint32_t pos = mdlhost_dgnAddToModel(rw, d);
    mdlElmdscr_freeAll(&d);
    ASSERT_NE(pos, 0u);
    // Written through one handle, read through the other at once.
    MSElement back;
    // Written through one handle, read at once through the other.
    EXPECT_EQ(mdlElement_read(&back, ro, pos), 0);
    // The active model, in another file, sees nothing.
    EXPECT_TRUE(scanAll().empty()); // the active file is another
    mdlhost_dgnCloseModel(rw);
    EXPECT_EQ(mdlElement_read(&back, ro, pos), 0);
    mdlhost_dgnCloseModel(ro);
    // With both handles closed, reading gives DGNERR_NOMODEL.
    EXPECT_EQ(mdlElement_read(&back, ro, pos), DGNERR_NOMODEL);
}

// --- scans, ranges, deletes -------------------------------------------------------------

TEST_F(StoreTest, ScanFiltersByTypeLevelGroupAndRange)
{
    // a at x 0 in level 1, group 7; b a shape at x 1000 in level 2, group 7; c at x 2000 in level
    // 2, group 8; d an application element.
    uint32_t a = mdlElement_add(linear(square(0, 0), 1, 7).get());
    uint32_t b = mdlElement_add(linear(square(1000, 0), 2, 7, SHAPE_ELM).get());
    uint32_t c = mdlElement_add(linear(square(2000, 0), 2, 8).get());
    uint32_t d = mdlElement_add(application({1, 2}).get());
    ASSERT_TRUE(a && b && c && d);
    auto typeMask = [](std::initializer_list<int> types) {
        ScanFilter f;
        for (int t : types)
            f.typeMask[t / 32] |= 1u << (t % 32);
        return f;
    };
    ScanFilter level2;
    level2.levels = {2};
    ScanFilter group7;
    group7.useGraphicGroup = true;
    group7.graphicGroup = 7;
    ScanFilter box;
    box.useRange = true;
    // Only b's square, x 1000 to 1100, meets the box.
    box.range = {{950, -10, 0}, {1050, 10, 0}};
    ScanFilter from;
    // From b + 1: c and d.
    from.fromPos = b + 1;
    struct Case {
        const char *what;
        ScanFilter filter;
        std::vector<uint32_t> want;
    } cases[] = {
        {"all", {}, {a, b, c, d}},
        {"line strings", typeMask({LINE_STRING_ELM}), {a, c}},
        {"application", typeMask({MICROSTATION_ELM}), {d}},
        {"level 2", level2, {b, c}},
        {"group 7", group7, {a, b}},
        {"range", box, {b}},
        {"from", from, {c, d}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scanAll(0, c.filter), c.want) << c.what;
}

TEST_F(StoreTest, ScanCallbacksMayWriteAndStop)
{
    std::vector<uint32_t> pos;
    // The adds in one command.
    mdlhost_dgnBeginCommand();
    // 1200 adds, more than one batch of the scan.
    for (int i = 0; i < 1200; i++) // more than one batch
        pos.push_back(addLine(i));
    // Deleting ahead of the scan hides those; what is added is seen; the
    // callback's value stops it.
    std::vector<uint32_t> seen;
    uint32_t added = 0;
    int rc = storeScan(0, {}, [&](uint32_t p) {
        seen.push_back(p);
        if (p == pos[0]) {
            // Deleted ahead of the scan, so it does not reach them.
            mdlElement_undoableDelete(nullptr, pos[1], 0);
            mdlElement_undoableDelete(nullptr, pos[1100], 0);
            // An add past the end, which the scan reaches.
            added = addLine(5000);
        }
        // 42 at the add stops the scan, which returns 42.
        return p == added ? 42 : 0;
    });
    EXPECT_EQ(rc, 42);
    // 1200 less the 2 deleted plus the 1 added.
    EXPECT_EQ(seen.size(), 1200u - 2 + 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), pos[1]), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), pos[1100]), 0);
    EXPECT_EQ(seen.back(), added);
    EXPECT_EQ(mdlhost_dgnEndCommand(1), 0);
}

TEST_F(StoreTest, DesignRangeCoversTheElementsLeft)
{
    DPoint3d lo, hi;
    // An empty file has no range.
    EXPECT_NE(mdlSystem_computeDesignRange(&lo, &hi, 0), 0);
    mdlElement_add(application({1}).get());
    // An application element alone has no geometry, so still no range.
    EXPECT_NE(mdlSystem_computeDesignRange(&lo, &hi, 0), 0); // no geometry
    addLine(-500);
    // Its square spans x 10000 to 10100.
    uint32_t far = addLine(10000);
    ASSERT_EQ(mdlSystem_computeDesignRange(&lo, &hi, 0), 0);
    EXPECT_DOUBLE_EQ(lo.x, -500);
    EXPECT_DOUBLE_EQ(hi.x, 10100);
    ASSERT_EQ(mdlElement_undoableDelete(nullptr, far, 0), 0);
    ASSERT_EQ(mdlSystem_computeDesignRange(&lo, &hi, 0), 0);
    // With it deleted, the range ends at -400, where the square from -500 ends.
    EXPECT_DOUBLE_EQ(hi.x, -400);
}

TEST_F(StoreTest, UndeleteBringsBackTheSameElementAndItsFeature)
{
    ElementP el = linear(square(0, 0));
    // A linkage, so the element comes back with it.
    addLinkage(*el, 20275, 6, 0);
    uint32_t pos = mdlElement_add(el.get());
    ASSERT_EQ(mdlElement_undoableDelete(nullptr, pos, 0), 0);
    // The deleted element cannot be deleted again.
    EXPECT_EQ(mdlElement_undoableDelete(nullptr, pos, 0), DGNERR_NOTFOUND);
    ElementID id;
    // While deleted it has no id and its id finds nothing.
    EXPECT_EQ(mdlAssoc_getUniqueId(&id, pos, 0), DGNERR_NOTFOUND);
    EXPECT_EQ(mdlAssoc_getElement(nullptr, el->ehdr.uniqueId, 0), 0u);
    ASSERT_EQ(mdlhost_dgnUndelete(0, pos), 0);
    // A second undelete finds nothing.
    EXPECT_EQ(mdlhost_dgnUndelete(0, pos), DGNERR_NOTFOUND);
    MSElement back;
    ASSERT_EQ(mdlElement_read(&back, 0, pos), 0);
    EXPECT_TRUE(sameBytes(back, *el));
    EXPECT_EQ(mdlAssoc_getElement(nullptr, el->ehdr.uniqueId, 0), pos);
    mdlhost_closeDesignFile();
    // The feature row is back.
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM model_1 WHERE fid = " + std::to_string(pos)), 1);
}

TEST_F(StoreTest, FeatureRowsFollowAddRewriteAndDelete)
{
    uint32_t level = 0;
    // A level name with a letter outside ASCII.
    ASSERT_EQ(mdlLevel_create(0, u"3001\u00D8", &level), 0);
    // Colour 5 for the level.
    ASSERT_EQ(mdlLevel_setElementColor(0, level, 5), 0);
    ElementP el = linear(square(0, 0), level, 12);
    // BYLEVEL colour, so the feature takes the level's 5.
    el->line.dhdr.color = COLOR_BYLEVEL;
    uint32_t pos = mdlElement_add(el.get());
    // 5 points against the stored 4: it moves.
    ElementP bigger = linear({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}, level, 13);
    bigger->line.dhdr.color = COLOR_BYLEVEL;
    uint32_t moved = mdlElement_rewrite(bigger.get(), nullptr, pos);
    ASSERT_NE(moved, pos);
    // An element added and deleted.
    uint32_t gone = addLine(100);
    ASSERT_EQ(mdlElement_undoableDelete(nullptr, gone, 0), 0);
    mdlhost_closeDesignFile();
    std::string at = std::to_string(moved);
    // One feature left: the moved element.
    EXPECT_EQ(countRows(dgnPath(), "SELECT count(*) FROM model_1"), 1);
    // The feature's group is the rewritten one's, 13.
    EXPECT_EQ(countRows(dgnPath(), "SELECT ggroup FROM model_1 WHERE fid = " + at), 13);
    EXPECT_EQ(countRows(dgnPath(), "SELECT color FROM model_1 WHERE fid = " + at), 5);
    // The level name as UTF-8 in the feature.
    EXPECT_EQ(countRows(dgnPath(), "SELECT level = '3001\xC3\x98' FROM model_1 WHERE fid = " + at), 1);
    // max_x reaches 100 although the only live feature lies between x 0 and 4: the extent is not
    // narrowed by the move or the delete.
    EXPECT_EQ(countRows(dgnPath(), "SELECT max_x >= 100 FROM gpkg_contents WHERE table_name = 'model_1'"), 1);
}

