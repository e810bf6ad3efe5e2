// Feature geometries: the blob bytes of the encoder, and the design file as
// GDAL's ogrinfo reads it back.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dgn_int.h"
#include "dgn/mdlcell.h"
#include "dgn/mdlelem.h"
#include "dgn_shape_testing.h"
#include "dgn_testing.h"

namespace {

using mdlhost::dgn::encodeFeatureGeometry;

// --- element records built by hand ------------------------------------------------

struct Tree {
    // Owns every descriptor the tests build. The unique_ptr keeps each descriptor at a fixed heap
    // address, so the parent and sibling pointers that add links stay valid while the vector
    // grows.
    std::vector<std::unique_ptr<MSElementDescr>> nodes;

    // Makes a zeroed-out record of the given type and, with a parent, appends it as that parent's
    // last component. The size is given in 16-bit words, and attrOffset equals elementSize, so the
    // record has no linkages and bodyEnd sees the whole body, up to sizeof(MSElement).
    MSElementDescr *add(MSElementDescr *parent, uint32_t type, size_t bodyBytes)
    {
        nodes.push_back(std::make_unique<MSElementDescr>());
        MSElementDescr *d = nodes.back().get();
        // Components carry the complex bit, as records inside a header do.
        d->el.ehdr.type = type | (parent ? ELM_COMPLEX_BIT : 0u);
        // Rounds up to whole words: a 33-byte body is 17 words, so bodyEnd gives 34 bytes.
        uint32_t words = static_cast<uint32_t>((bodyBytes + 1) / 2);
        d->el.ehdr.elementSize = words;
        d->el.ehdr.attrOffset = words;
        if (parent) {
            d->h.myHeader = parent;
            parent->h.isHeader = 1;
            // Walks to the end of the sibling chain so that components keep the order they were
            // added in. previous ends up pointing at the former last sibling.
            MSElementDescr **slot = &parent->h.firstElem;
            while (*slot) {
                d->h.previous = *slot;
                slot = &(*slot)->h.next;
            }
            *slot = d;
            // Keeps the header's component count in step with the chain.
            parent->el.complexHdr.numComponents++;
        }
        return d;
    }
    MSElementDescr *line(MSElementDescr *parent, DPoint3d a, DPoint3d b)
    {
        // A full Line_elm body, so the encoder's bodyEnd check for lines passes.
        MSElementDescr *d = add(parent, LINE_ELM, sizeof(Line_elm));
        d->el.line.start = a;
        d->el.line.end = b;
        return d;
    }
    MSElementDescr *linear(MSElementDescr *parent, uint32_t type, const std::vector<DPoint3d> &pts)
    {
        // The body is sized from the vertex count, so linearPoints' bound (bytes after vertice /
        // sizeof(DPoint3d)) admits exactly pts.size() vertices. A test below raises numVerts past
        // it to get a refusal.
        MSElementDescr *d =
            add(parent, type, offsetof(Linear_elm, vertice) + pts.size() * sizeof(DPoint3d));
        d->el.linear.numVerts = static_cast<uint32_t>(pts.size());
        std::memcpy(d->el.linear.vertice, pts.data(), pts.size() * sizeof(DPoint3d));
        return d;
    }
    MSElementDescr *arc(MSElementDescr *parent, uint32_t type, DPoint3d centre, double a, double b,
                        double start, double sweep)
    {
        MSElementDescr *d = add(parent, type, sizeof(Ellipse_elm));
        Ellipse_elm &e = d->el.ellipse;
        e.origin = centre;
        e.primary = a;
        e.secondary = b;
        e.start = start;
        e.sweep = sweep;
        // Only the diagonal is set to one, which gives an unrotated arc when the rest holds zeros
        // as the new descriptor starts.
        for (int i = 0; i < 3; ++i)
            e.rotation.form3d[i][i] = 1.0;
        return d;
    }
    MSElementDescr *text(MSElementDescr *parent, DPoint3d origin, const std::u16string &s)
    {
        // Two bytes per UTF-16 unit, which matches textOf's bound of the body bytes after string
        // divided by sizeof(char16_t).
        MSElementDescr *d = add(parent, TEXT_ELM, offsetof(Text_elm, string) + s.size() * 2);
        d->el.text.origin = origin;
        d->el.text.numChars = static_cast<uint32_t>(s.size());
        std::memcpy(d->el.text.string, s.data(), s.size() * 2);
        return d;
    }
};

// --- a small reader of the blobs, independent of the encoder ----------------------

struct Reader {
    // The reader walks the blob. Once a read would run past the end, ok stays false and every
    // later get returns a value-initialised T, so a malformed blob ends as ok == false and cannot
    // read out of bounds.
    const std::vector<uint8_t> &b;
    size_t at = 0;
    bool ok = true;

    template <class T> T get()
    {
        T v{};
        if (at + sizeof v > b.size()) {
            ok = false;
            return v;
        }
        std::memcpy(&v, b.data() + at, sizeof v);
        at += sizeof v;
        return v;
    }
};

// "%.15g" prints 40 as "40" and 30.5 as "30.5", the form the expected WKT strings use, and
// canonicalWkt brings GDAL's output to the same form.
std::string num(double v)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Turns one ISO WKB geometry back into WKT without using any encoder code. Only byte order 1
// (little-endian) is accepted, and a Z type is the base type plus 1000. For example, 1002 reads as
// "LINESTRING Z".
void wkt(Reader &r, std::string &out)
{
    if (r.get<uint8_t>() != 1) {
        r.ok = false;
        return;
    }
    uint32_t type = r.get<uint32_t>();
    bool z = type > 1000;
    uint32_t base = type % 1000;
    auto coords = [&](uint32_t n) {
        out += "(";
        for (uint32_t i = 0; i < n && r.ok; ++i) {
            if (i)
                out += ",";
            // One read per statement: the order of the coordinates matters.
            out += num(r.get<double>());
            out += " " + num(r.get<double>());
            if (z)
                out += " " + num(r.get<double>());
        }
        out += ")";
    };
    // Indexed by base type. The empty entries (0 and the multi types 4 to 6) are refused, so an
    // unexpected kind fails instead of printing.
    const char *names[] = {"", "POINT", "LINESTRING", "POLYGON", "", "", "", "GEOMETRYCOLLECTION"};
    if (base >= 8 || !*names[base]) {
        r.ok = false;
        return;
    }
    out += names[base];
    if (z)
        out += " Z";
    out += " ";
    switch (base) {
    case 1:
        coords(1);
        break;
    case 2:
        coords(r.get<uint32_t>());
        break;
    // A polygon is a ring count followed by, for each ring, its point count and coordinates. A
    // count of 0 prints "POLYGON ()".
    case 3: {
        uint32_t rings = r.get<uint32_t>();
        out += "(";
        for (uint32_t i = 0; i < rings && r.ok; ++i) {
            if (i)
                out += ",";
            coords(r.get<uint32_t>());
        }
        out += ")";
        break;
    }
    // Collections recurse. With zero parts this prints "GEOMETRYCOLLECTION ()", the empty form
    // checked further on.
    case 7: {
        uint32_t n = r.get<uint32_t>();
        out += "(";
        for (uint32_t i = 0; i < n && r.ok; ++i) {
            if (i)
                out += ",";
            wkt(r, out);
        }
        out += ")";
        break;
    }
    }
}

// ok is true only when every byte was read and none is left over. A size the encoder computed too
// large or too small therefore shows up as a failure.
struct Decoded {
    bool ok = false;
    uint8_t flags = 0;
    int32_t srs = 0;
    std::vector<double> envelope;
    std::string wkt;
};

// Checks the "GP" magic and version byte 0, then reads flags and srs id. It then reads the
// envelope, whose double count per envelope kind (0, 4, 6, 6, 8) mirrors the encoder's
// kEnvelopeBytes divided by 8. Kinds above 4 are refused.
Decoded decode(const std::vector<uint8_t> &blob)
{
    Decoded d;
    Reader r{blob};
    if (r.get<uint8_t>() != 'G' || r.get<uint8_t>() != 'P' || r.get<uint8_t>() != 0)
        return d;
    d.flags = r.get<uint8_t>();
    d.srs = r.get<int32_t>();
    int doubles[] = {0, 4, 6, 6, 8};
    int kind = (d.flags >> 1) & 7;
    if (kind > 4)
        return d;
    for (int i = 0; i < doubles[kind]; ++i)
        d.envelope.push_back(r.get<double>());
    wkt(r, d.wkt);
    // A trailing byte, or a read past the end, fails the decode.
    d.ok = r.ok && r.at == blob.size();
    return d;
}

// --- the encoder's bytes ------------------------------------------------------------

TEST(FeatureBlob, TwoPointLineHasHeaderAndWkbWithoutEnvelope)
{
    Tree t;
    MSElementDescr *d = t.line(nullptr, {30, 20, 5}, {10, 40, 7});
    std::vector<uint8_t> blob;
    // Starts with a non-empty text to show that the encoder clears it for an element that has
    // none.
    std::string text = "stale";
    ASSERT_TRUE(encodeFeatureGeometry(d, false, blob, text));
    EXPECT_EQ(text, "");

    // The header is "GP", version 0, flags 0x01 (little-endian, no envelope) and srs id 1000 as a
    // little-endian int32 (0xE8 0x03 0 0). The default frame gives 1000, as the 3D check below
    // also expects.
    std::vector<uint8_t> want = {'G', 'P', 0, 0x01, 0xE8, 0x03, 0, 0};
    auto putDouble = [&](double v) {
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        want.insert(want.end(), b, b + 8);
    };
    // WKB byte order 1, type 2 (LineString) as uint32, and point count 2. In 2D the z values 5 and
    // 7 are dropped, so four doubles follow.
    for (uint8_t b : {1, 2, 0, 0, 0, 2, 0, 0, 0})
        want.push_back(b);
    for (double v : {30.0, 20.0, 10.0, 40.0})
        putDouble(v);
    EXPECT_EQ(blob, want);

    // A 3D file: the Z type, still no envelope.
    ASSERT_TRUE(encodeFeatureGeometry(d, true, blob, text));
    Decoded z = decode(blob);
    ASSERT_TRUE(z.ok);
    EXPECT_EQ(z.flags, 0x01);
    EXPECT_EQ(z.srs, 1000);
    EXPECT_TRUE(z.envelope.empty());
    EXPECT_EQ(z.wkt, "LINESTRING Z (30 20 5,10 40 7)");
}

TEST(FeatureBlob, EachTypeGivesItsGeometry)
{
    Tree t;
    std::vector<DPoint3d> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    std::vector<DPoint3d> closed = square;
    // Repeats the first vertex, so closeRing finds the ring already closed and adds nothing.
    closed.push_back(square[0]);

    // The line ends at (10,0,0), where the line string starts. appendJoined drops that repeated
    // joint, so the joined chain has 4 points, not 5.
    MSElementDescr *chain = t.add(nullptr, CMPLX_STRING_ELM, sizeof(Complex_hdr));
    t.line(chain, {0, 0, 0}, {10, 0, 0});
    t.linear(chain, LINE_STRING_ELM, {{10, 0, 0}, {10, 10, 0}, {20, 10, 0}});

    // The string ends at (10,10,0), where the line starts. The line runs back to the origin, so
    // the joined points are already closed and the polygon keeps 4 points.
    MSElementDescr *cshape = t.add(nullptr, CMPLX_SHAPE_ELM, sizeof(Complex_hdr));
    t.linear(cshape, LINE_STRING_ELM, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    t.line(cshape, {10, 10, 0}, {0, 0, 0});

    // The node's point is its own origin, and its text is the component texts joined by a newline,
    // in component order.
    MSElementDescr *node = t.add(nullptr, TEXT_NODE_ELM, sizeof(TextNode_elm));
    node->el.textNode.origin = {5, 6, 0};
    t.text(node, {5, 6, 0}, u"first");
    t.text(node, {5, 4, 0}, u"second");

    // Cell parts are built with no text pointer, so the text inside the cell is not collected and
    // the feature's text stays empty. The nested cell holds one solid shape and no hole, so it
    // stays a collection.
    MSElementDescr *cell = t.add(nullptr, CELL_HEADER_ELM, sizeof(Cell_elm));
    t.line(cell, {1, 2, 0}, {3, 4, 0});
    t.text(cell, {7, 8, 0}, u"in cell");
    MSElementDescr *inner = t.add(cell, CELL_HEADER_ELM, sizeof(Cell_elm));
    t.linear(inner, SHAPE_ELM, closed);

    // In the curve case the seven points lose the two outer ones at each end, which leaves three.
    // In the text case the UTF-16 letters arrive as their ISO 8859-1 bytes.
    const struct {
        const char *what;
        const MSElementDescr *d;
        const char *wkt;
        const char *text;
    } cases[] = {
        {"line string", t.linear(nullptr, LINE_STRING_ELM, {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}}),
         "LINESTRING (1 2,3 4,5 6)", ""},
        {"shape", t.linear(nullptr, SHAPE_ELM, closed), "POLYGON ((0 0,10 0,10 10,0 10,0 0))", ""},
        {"shape not closed is closed", t.linear(nullptr, SHAPE_ELM, square),
         "POLYGON ((0 0,10 0,10 10,0 10,0 0))", ""},
        {"curve without control points",
         t.linear(nullptr, CURVE_ELM,
                  {{-9, -9, 0}, {-8, -8, 0}, {0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {8, 8, 0}, {9, 9, 0}}),
         "LINESTRING (0 0,1 1,2 0)", ""},
        {"multi-line work line", t.linear(nullptr, MULTILINE_ELM, {{0, 0, 0}, {4, 0, 0}}),
         "LINESTRING (0 0,4 0)", ""},
        {"complex chain joined", chain, "LINESTRING (0 0,10 0,10 10,20 10)", ""},
        {"complex shape", cshape, "POLYGON ((0 0,10 0,10 10,0 0))", ""},
        {"text", t.text(nullptr, {100, 200, 0}, u"Bl\u00E5b\u00E6r\u00F8y \u00C6\u00D8\u00C5"),
         "POINT (100 200)", "Bl\xE5" "b\xE6r\xF8y \xC6\xD8\xC5"},
        {"text node", node, "POINT (5 6)", "first\nsecond"},
        {"cell", cell,
         "GEOMETRYCOLLECTION (LINESTRING (1 2,3 4),POINT (7 8),"
         "GEOMETRYCOLLECTION (POLYGON ((0 0,10 0,10 10,0 10,0 0))))",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> blob;
        std::string text;
        ASSERT_TRUE(encodeFeatureGeometry(c.d, false, blob, text));
        Decoded got = decode(blob);
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(got.wkt, c.wkt);
        EXPECT_EQ(text, c.text);
    }
}

// A cell of one solid shape and hole shapes is one polygon with the holes
// as interior rings; other mixes stay a collection.
TEST(FeatureBlob, AnAreaCellWithIslandsIsOnePolygon)
{
    Tree t;
    auto ring = [](double x0, double y0, double size) {
        return std::vector<DPoint3d>{{x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0},
                                     {x0, y0 + size, 0}, {x0, y0, 0}};
    };
    // Marks a component as a hole through the property bit that asPolygonWithHoles tests.
    auto hole = [](MSElementDescr *d) { d->el.ehdr.properties |= ELM_PROP_HOLE; };

    // The hole comes before the solid. asPolygonWithHoles finds the one solid wherever it stands,
    // makes it the exterior ring, and adds the holes in component order. The complex-shape hole
    // joins to the 4-point ring 5 5, 7 5, 7 7, 5 5, enough for the size bound of 4.
    MSElementDescr *islands = t.add(nullptr, CELL_HEADER_ELM, sizeof(Cell_elm));
    hole(t.linear(islands, SHAPE_ELM, ring(1, 1, 2)));
    t.linear(islands, SHAPE_ELM, ring(0, 0, 10));
    MSElementDescr *chain = t.add(islands, CMPLX_SHAPE_ELM, sizeof(Complex_hdr));
    hole(chain);
    t.linear(chain, LINE_STRING_ELM, {{5, 5, 0}, {7, 5, 0}, {7, 7, 0}});
    t.line(chain, {7, 7, 0}, {5, 5, 0});

    // A second solid ends the merge, so all three polygons stay separate parts of a collection.
    MSElementDescr *twoSolids = t.add(nullptr, CELL_HEADER_ELM, sizeof(Cell_elm));
    t.linear(twoSolids, SHAPE_ELM, ring(0, 0, 10));
    t.linear(twoSolids, SHAPE_ELM, ring(20, 0, 10));
    hole(t.linear(twoSolids, SHAPE_ELM, ring(1, 1, 2)));

    // A line is not a shape, ellipse or complex shape, so the cell stays a collection even with
    // one solid and one hole.
    MSElementDescr *withLine = t.add(nullptr, CELL_HEADER_ELM, sizeof(Cell_elm));
    t.linear(withLine, SHAPE_ELM, ring(0, 0, 10));
    hole(t.linear(withLine, SHAPE_ELM, ring(1, 1, 2)));
    t.line(withLine, {0, 0, 0}, {1, 1, 0});

    const struct {
        const char *what;
        const MSElementDescr *d;
        const char *wkt;
    } cases[] = {
        {"one solid and two holes", islands,
         "POLYGON ((0 0,10 0,10 10,0 10,0 0),(1 1,3 1,3 3,1 3,1 1),(5 5,7 5,7 7,5 5))"},
        {"two solids", twoSolids,
         "GEOMETRYCOLLECTION (POLYGON ((0 0,10 0,10 10,0 10,0 0)),POLYGON ((20 0,30 0,30 10,20 10,20 0)),"
         "POLYGON ((1 1,3 1,3 3,1 3,1 1)))"},
        {"a line beside", withLine,
         "GEOMETRYCOLLECTION (POLYGON ((0 0,10 0,10 10,0 10,0 0)),POLYGON ((1 1,3 1,3 3,1 3,1 1)),"
         "LINESTRING (0 0,1 1))"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both dimensions must decode to exactly the blob's length. The WKT is compared only in
        // 2D, where it has no z values.
        for (bool is3d : {false, true}) {
            std::vector<uint8_t> blob;
            std::string text;
            ASSERT_TRUE(encodeFeatureGeometry(c.d, is3d, blob, text));
            Decoded got = decode(blob);
            ASSERT_TRUE(got.ok) << is3d;
            if (!is3d) {
                EXPECT_EQ(got.wkt, c.wkt);
            }
        }
    }
}

// No geometry carries an envelope (GIS tools compute it from every
// component); a geometry without points says it is empty.
TEST(FeatureBlob, NoEnvelopeAndAGeometryWithoutPointsSaysItIsEmpty)
{
    Tree t;
    MSElementDescr *cell = t.add(nullptr, CELL_HEADER_ELM, sizeof(Cell_elm));
    t.line(cell, {1, 2, 0}, {3, 4, 0});
    t.text(cell, {-7, 80, 0}, u"x");
    std::vector<uint8_t> blob;
    std::string text;
    ASSERT_TRUE(encodeFeatureGeometry(cell, false, blob, text));
    Decoded all = decode(blob);
    ASSERT_TRUE(all.ok);
    // A geometry with points gets flags 0x01: little-endian, no envelope bits, empty bit clear.
    EXPECT_EQ(all.flags, 0x01);
    EXPECT_TRUE(all.envelope.empty());
    EXPECT_EQ(all.wkt, "GEOMETRYCOLLECTION (LINESTRING (1 2,3 4),POINT (-7 80))");

    // A cell without components has no point anywhere, so anyPoint is false, the flags gain the
    // empty bit (0x11), and the WKB is a collection of zero parts.
    MSElementDescr *empty = t.add(nullptr, CELL_HEADER_ELM, sizeof(Cell_elm));
    ASSERT_TRUE(encodeFeatureGeometry(empty, true, blob, text));
    Decoded got = decode(blob);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.flags, 0x11);
    EXPECT_TRUE(got.envelope.empty());
    EXPECT_EQ(got.wkt, "GEOMETRYCOLLECTION Z ()");
}

// Arcs and ellipses become lines whose chords stay within one UOR of the
// curve, with a bounded number of points however large the radius.
TEST(FeatureBlob, ArcsAreDensifiedWithinOneUor)
{
    // With the encoder's one-UOR tolerance, radius 50 gives a step of 2·acos(0.98) ≈ 0.40 rad, so
    // the quarter turn takes ceil(1.571/0.40) = 4 segments, 5 points. Radius 0.1 is within the
    // tolerance, so its step is π/2; the half turn's floor of ceil(8·0.5) = 4 segments wins. At
    // 1e300, 1 − 1/r rounds to 1, the step is 0, and 720 segments are used.
    const double pi = std::numbers::pi;
    const struct {
        const char *what;
        uint32_t type;
        double radius, start, sweep;
    } cases[] = {
        {"arc of a small radius", ARC_ELM, 50.0, 0.0, pi / 2},
        {"arc of 100 m", ARC_ELM, 100000.0, 0.25, -pi},
        {"circle", ELLIPSE_ELM, 20000.0, 0.0, 2 * pi},
        {"arc of a huge radius", ARC_ELM, 1e12, 0.0, pi},
        {"circle of a radius no map has", ELLIPSE_ELM, 1e300, 0.0, 2 * pi},
        {"tiny arc", ARC_ELM, 0.1, 0.0, pi},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        DPoint3d centre{1000, 2000, 0};
        MSElementDescr *d = t.arc(nullptr, c.type, centre, c.radius, c.radius, c.start, c.sweep);
        std::vector<uint8_t> blob;
        std::string text;
        ASSERT_TRUE(encodeFeatureGeometry(d, false, blob, text));
        Decoded got = decode(blob);
        ASSERT_TRUE(got.ok);
        // rfind at position 0 succeeds only for a prefix, so this is a starts-with test.
        EXPECT_EQ(got.wkt.rfind(c.type == ARC_ELM ? "LINESTRING (" : "POLYGON ((", 0), 0u) << got.wkt;
        // Points from the blob's WKB (after the header): count then x y pairs.
        size_t at = 8 + 5 + (c.type == ELLIPSE_ELM ? 4 : 0);
        uint32_t n;
        std::memcpy(&n, blob.data() + at, 4);
        at += 4;
        ASSERT_GE(n, 2u);
        // The encoder writes at most 720 segments, which is 721 points, whatever the radius.
        EXPECT_LE(n, 1000u);
        std::vector<double> xy(2 * n);
        std::memcpy(xy.data(), blob.data() + at, xy.size() * 8);
        double firstAngle = std::atan2(xy[1] - centre.y, xy[0] - centre.x);
        // Compares angles modulo a full turn. For example, the case with start 0.25 and sweep −π
        // ends at 0.25 − π, which atan2 reports as its equivalent in (−π, π].
        EXPECT_NEAR(std::remainder(firstAngle - c.start, 2 * pi), 0.0, 1e-9);
        double lastAngle = std::atan2(xy[2 * n - 1] - centre.y, xy[2 * n - 2] - centre.x);
        EXPECT_NEAR(std::remainder(lastAngle - (c.start + c.sweep), 2 * pi), 0.0, 1e-9);
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_NEAR(std::hypot(xy[2 * i] - centre.x, xy[2 * i + 1] - centre.y), c.radius,
                        c.radius * 1e-12);
        // At radius 1e12 the 720-segment bound leaves a sagitta of about r·(π/720)²/8 ≈ 2.4e6 UOR,
        // so the chord error is checked only for radii where the tolerance decides the count.
        if (c.radius < 1e9) {
            double worst = 0;
            for (uint32_t i = 0; i + 1 < n; ++i) {
                // The chord's midpoint falls short of the radius by the sagitta, the largest
                // distance between chord and arc.
                double mx = (xy[2 * i] + xy[2 * i + 2]) / 2 - centre.x;
                double my = (xy[2 * i + 1] + xy[2 * i + 3]) / 2 - centre.y;
                worst = std::fmax(worst, c.radius - std::hypot(mx, my));
            }
            EXPECT_LT(worst, 1.0);
        }
    }
}

// Elements without geometry give no feature; records whose counts overrun
// them are refused instead of read past their end.
TEST(FeatureBlob, NoFeatureForApplicationElementsTagsAndDamagedRecords)
{
    Tree t;
    MSElementDescr *appl = t.add(nullptr, MICROSTATION_ELM, 64);
    MSElementDescr *tag = t.add(nullptr, ATTRIBUTE_ELM, 200);
    MSElementDescr *overrun = t.linear(nullptr, LINE_STRING_ELM, {{0, 0, 0}, {1, 1, 0}});
    overrun->el.linear.numVerts = 3;
    MSElementDescr *huge = t.linear(nullptr, SHAPE_ELM, {{0, 0, 0}, {1, 1, 0}});
    huge->el.linear.numVerts = 0xFFFFFFFFu;
    MSElementDescr *longText = t.text(nullptr, {0, 0, 0}, u"abc");
    longText->el.text.numChars = 4;
    MSElementDescr *shortLine = t.add(nullptr, LINE_ELM, sizeof(Line_elm) - 8);

    const struct {
        const char *what;
        const MSElementDescr *d;
    } cases[] = {
        {"application element", appl},     {"tag", tag},
        {"vertex count past the record", overrun}, {"vertex count huge", huge},
        {"text past the record", longText}, {"line record cut short", shortLine},
        {"no descriptor", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Prefilled outputs show that a refusal clears both the blob and the text.
        std::vector<uint8_t> blob = {1, 2, 3};
        std::string text = "stale";
        EXPECT_FALSE(encodeFeatureGeometry(c.d, false, blob, text));
        EXPECT_TRUE(blob.empty());
        EXPECT_EQ(text, "");
    }
}

// --- the file as ogrinfo reads it -------------------------------------------------

struct OgrFeature {
    std::map<std::string, std::string> fields; // as printed; "(null)" for NULL
    std::string geometry;                      // WKT
};

using dgntest::ogrinfo;
// SetUp skips every OgrFile test when this is not executable.
constexpr const char *kOgrinfo = "/usr/bin/ogrinfo";

bool startsWith(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

// WKT with every number printed as num() prints it (GDAL writes "40.0" for 40).
std::string canonicalWkt(const std::string &wkt)
{
    std::string out;
    const char *p = wkt.c_str();
    while (*p) {
        bool number = (*p >= '0' && *p <= '9') || ((*p == '-' || *p == '.') && p[1] >= '0' && p[1] <= '9');
        if (number) {
            char *end;
            out += num(std::strtod(p, &end));
            p = end;
        } else {
            out.push_back(*p++);
        }
    }
    return out;
}

// Features of `ogrinfo -q` by fid.  A field's value runs on over the
// lines that are neither a field nor the geometry (texts with newlines).
std::map<long, OgrFeature> parseFeatures(const std::string &out)
{
    std::map<long, OgrFeature> features;
    OgrFeature *cur = nullptr;
    std::string *lastField = nullptr;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (startsWith(line, "Layer name:")) {
            cur = nullptr;
            lastField = nullptr;
            continue;
        }
        if (startsWith(line, "OGRFeature(")) {
            size_t colon = line.find("):");
            cur = colon == std::string::npos ? nullptr : &features[std::stol(line.substr(colon + 2))];
            lastField = nullptr;
            continue;
        }
        if (!cur)
            continue;
        size_t paren = line.find(" (");
        size_t eq = line.find(") = ");
        // A field line looks like "  color (Integer64) = 12" and yields fields["color"] = "12".
        // Requiring the first space after the indent to be the one before "(" keeps a continued
        // text line that holds parentheses from reading as a field.
        if (startsWith(line, "  ") && paren != std::string::npos && eq != std::string::npos && paren < eq &&
            line.find(' ', 2) == paren) {
            lastField = &cur->fields[line.substr(2, paren - 2)];
            *lastField = line.substr(eq + 4);
            continue;
        }
        // The geometry line is the two-space-indented WKT. MULTI types are recognised too, though
        // the encoder writes none.
        static const char *const kinds[] = {"  POINT", "  LINESTRING", "  POLYGON", "  GEOMETRYCOLLECTION",
                                            "  MULTI"};
        bool isGeometry = false;
        for (const char *k : kinds)
            isGeometry = isGeometry || startsWith(line, k);
        if (isGeometry) {
            cur->geometry = canonicalWkt(line.substr(2));
            lastField = nullptr;
        } else if (lastField && !line.empty()) {
            *lastField += "\n" + line;
        }
    }
    return features;
}

// Numbers of a WKT text in order.
std::vector<double> wktNumbers(const std::string &wkt)
{
    std::vector<double> v;
    const char *p = wkt.c_str();
    while (*p) {
        char *end;
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
            v.push_back(std::strtod(p, &end));
            p = end;
        } else {
            ++p;
        }
    }
    return v;
}

// UTF-8 of ISO 8859-1 letters, as the file stores texts.
std::string utf8(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

class OgrFile : public dgntest::DgnTest {
  protected:
    void SetUp() override
    {
        if (access(kOgrinfo, X_OK) != 0)
            GTEST_SKIP() << kOgrinfo << " is not installed; the design file is not checked with GDAL";
        DgnTest::SetUp();
        // Every test gets a level with a non-ASCII name in the active model, so the level field
        // also checks text encoding.
        model_ = mdlModelRef_getActive();
        ASSERT_EQ(mdlLevel_create(model_, kLevelName, &level_), 0);
    }

    // Level, symbology and graphic group every element of these tests gets.
    void dress(MSElement &el, uint32_t color, uint32_t weight, int32_t style)
    {
        // Graphic group 77 is what every feature's ggroup field is expected to show.
        uint32_t group = 77;
        ASSERT_EQ(mdlElement_setSymbology(&el, &color, &weight, &style), 0);
        ASSERT_EQ(mdlElement_setProperties(&el, &level_, &group, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr),
                  0);
    }
    // The returned file position is what the tests look features up by as their fid.
    uint32_t add(MSElement &el, uint32_t color = 3, uint32_t weight = 2, int32_t style = 1)
    {
        dress(el, color, weight, style);
        uint32_t pos = mdlElement_add(&el);
        EXPECT_NE(pos, 0u) << "mdlErrno " << mdlErrno;
        return pos;
    }
    // Adds header with components (freed afterwards).
    uint32_t addTree(MSElement &header, const std::vector<MSElement *> &components)
    {
        // Header and components are all dressed with colour 4, weight 1, style 0, which is why the
        // complex and cell features expect those values.
        dress(header, 4, 1, 0);
        MSElementDescr *d = nullptr;
        EXPECT_EQ(mdlElmdscr_new(&d, nullptr, &header), 0);
        for (MSElement *c : components) {
            dress(*c, 4, 1, 0);
            EXPECT_EQ(mdlElmdscr_appendElement(d, c), 0);
        }
        uint32_t pos = mdlElmdscr_add(d);
        EXPECT_NE(pos, 0u) << "mdlErrno " << mdlErrno;
        // The descriptor is freed once added; the tests read back only the returned position.
        mdlElmdscr_freeAll(&d);
        return pos;
    }
    // Closes the design file first, then lists it read-only and quietly through ogrinfo and parses
    // the output by fid.
    std::map<long, OgrFeature> closeAndRead()
    {
        mdlhost_closeDesignFile();
        return parseFeatures(ogrinfo("-ro -q", dgnPath()));
    }

    static constexpr const char16_t *kLevelName = u"Vannl\u00F8p \u00C6\u00D8\u00C5";
    DgnModelRefP model_ = MDLHOST_NO_MODEL;
    uint32_t level_ = 0;
};

// Elements whose geometry GDAL gives back exactly as written, with their
// level name, symbology and text.
TEST_F(OgrFile, EveryElementTypeReadsBackWithItsAttributes)
{
    MSElement el;
    struct Expect {
        const char *what;
        uint32_t pos;
        const char *wkt;
        std::string text; // UTF-8; "(null)" when the element has none
        const char *color, *weight, *style;
    };
    std::vector<Expect> expect;

    DPoint3d two[2] = {{0, 0, 0}, {1000, 2000, 0}};
    ASSERT_EQ(mdlLine_create(&el, nullptr, two), 0);
    // Position, expected WKT, text ("(null)" when the element has none), then colour, weight and
    // style as ogrinfo prints them.
    expect.push_back({"line", add(el, 3, 2, 1), "LINESTRING (0 0,1000 2000)", "(null)", "3", "2", "1"});

    DPoint3d three[3] = {{10, 20, 0}, {30.5, 40, 0}, {-50, 60.25, 0}};
    ASSERT_EQ(mdlLineString_create(&el, nullptr, three, 3), 0);
    expect.push_back({"line string", add(el, 7, 0, 3), "LINESTRING (10 20,30.5 40,-50 60.25)", "(null)", "7", "0", "3"});

    DPoint3d square[4] = {{0, 0, 0}, {500, 0, 0}, {500, 500, 0}, {0, 500, 0}};
    ASSERT_EQ(mdlShape_create(&el, nullptr, square, 4, 0), 0);
    expect.push_back({"shape", add(el, 1, 5, 0), "POLYGON ((0 0,500 0,500 500,0 500,0 0))", "(null)", "1", "5", "0"});

    DPoint3d through[4] = {{0, 0, 0}, {100, 50, 0}, {200, 0, 0}, {300, 50, 0}};
    // Four points are not more than four, so lineStringOf strips no control points and all four
    // come back.
    ASSERT_EQ(mdlCurve_create(&el, nullptr, through, 4), 0);
    expect.push_back({"curve", add(el, 2, 1, 0), "LINESTRING (0 0,100 50,200 0,300 50)", "(null)", "2", "1", "0"});

    // ISO 8859-1 in the element, UTF-8 in the file.
    TextSizeParam size{200, 300};
    TextParam params{1, TEXT_JUST_LEFT_BOTTOM, 1.0, 1, {-1, -1}};
    DPoint3d at{1500, 2500, 0};
    // The element holds ISO 8859-1 bytes, and the expected field value is the same letters in
    // UTF-8.
    ASSERT_EQ(mdlText_create(&el, nullptr, "Bl\xE5" "b\xE6r \xC6\xD8\xC5 \xE6\xF8\xE5", &at, nullptr, &size, &params), 0);
    expect.push_back({"text", add(el, 6, 0, 0), "POINT (1500 2500)", utf8(u"Bl\u00E5b\u00E6r \u00C6\u00D8\u00C5 \u00E6\u00F8\u00E5"), "6", "0", "0"});

    MSElement header, a, b;
    ASSERT_EQ(mdlComplexChain_createHeader(&header, 0, 0), 0);
    DPoint3d first[2] = {{0, 0, 0}, {100, 0, 0}};
    DPoint3d second[3] = {{100, 0, 0}, {100, 100, 0}, {200, 100, 0}};
    ASSERT_EQ(mdlLine_create(&a, nullptr, first), 0);
    ASSERT_EQ(mdlLineString_create(&b, nullptr, second, 3), 0);
    // The second component starts at the first one's end, so (100,0) appears once.
    expect.push_back({"complex chain", addTree(header, {&a, &b}), "LINESTRING (0 0,100 0,100 100,200 100)", "(null)", "4", "1", "0"});

    // The second header argument set to 1 makes this header a shape, as the expected POLYGON
    // shows. Its components run line, two-point string, then back to the origin, so the joined
    // ring is already closed.
    ASSERT_EQ(mdlComplexChain_createHeader(&header, 1, 0), 0);
    DPoint3d back[3] = {{100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
    ASSERT_EQ(mdlLineString_create(&a, nullptr, second, 2), 0);
    ASSERT_EQ(mdlLineString_create(&b, nullptr, back, 3), 0);
    MSElement c;
    ASSERT_EQ(mdlLine_create(&c, nullptr, first), 0);
    expect.push_back({"complex shape", addTree(header, {&c, &a, &b}), "POLYGON ((0 0,100 0,100 100,0 100,0 0))", "(null)", "4", "1", "0"});

    DPoint3d origin{5000, 6000, 0};
    ASSERT_EQ(mdlCell_create(&header, u"HUS", &origin, 0), 0);
    ASSERT_EQ(mdlShape_create(&a, nullptr, square, 4, 0), 0);
    ASSERT_EQ(mdlText_create(&b, nullptr, "nr 12", &at, nullptr, &size, &params), 0);
    // The polygon keeps the square's own coordinates and the point the text's origin, not shifted
    // to the cell origin.
    expect.push_back({"cell", addTree(header, {&a, &b}),
                      "GEOMETRYCOLLECTION (POLYGON ((0 0,500 0,500 500,0 500,0 0)),POINT (1500 2500))", "(null)", "4", "1", "0"});

    const char16_t *lines[] = {u"F\u00F8rste linje", u"andre"};
    TextParamWide wide{};
    wide.size = {100, 150};
    wide.justification = TEXT_JUST_LEFT_BOTTOM;
    wide.lineSpacing = 50;
    wide.style[0] = wide.style[1] = -1;
    MSElementDescr *node = nullptr;
    DPoint3d nodeAt{700, 800, 0};
    ASSERT_EQ(mdlTextNode_createWithStrings(&node, nullptr, lines, 2, &nodeAt, nullptr, &wide, model_), 0);
    // The node has its own symbology (9, 1, 2), checked against its feature like any other
    // element.
    dress(node->el, 9, 1, 2);
    uint32_t nodePos = mdlElmdscr_add(node);
    mdlElmdscr_freeAll(&node);
    ASSERT_NE(nodePos, 0u);
    expect.push_back({"text node", nodePos, "POINT (700 800)", utf8(u"F\u00F8rste linje\nandre"), "9", "1", "2"});

    // An application element has no geometry: no feature.
    MSElement appl{};
    // A bare record of 20 words on the test level. Its type has no geometry, so it gets no
    // feature, and the final count shows it added none.
    appl.ehdr.type = MICROSTATION_ELM;
    appl.ehdr.elementSize = appl.ehdr.attrOffset = 20;
    appl.ehdr.level = level_;
    uint32_t applPos = mdlElement_add(&appl);
    ASSERT_NE(applPos, 0u);

    std::map<long, OgrFeature> got = closeAndRead();
    for (const Expect &e : expect) {
        SCOPED_TRACE(e.what);
        ASSERT_EQ(got.count(e.pos), 1u);
        OgrFeature &f = got[e.pos];
        EXPECT_EQ(f.geometry, e.wkt);
        EXPECT_EQ(f.fields["level"], utf8(kLevelName));
        EXPECT_EQ(f.fields["color"], e.color);
        EXPECT_EQ(f.fields["weight"], e.weight);
        EXPECT_EQ(f.fields["style"], e.style);
        EXPECT_EQ(f.fields["ggroup"], "77");
        EXPECT_EQ(f.fields["text"], e.text);
    }
    EXPECT_EQ(got.count(applPos), 0u);
    EXPECT_EQ(got.size(), expect.size());
}

// Arcs and ellipses: lines through points on the curve, ends where the
// element ends, within one UOR of the curve.
// A GIS tool measures an area with an island without the island.
TEST_F(OgrFile, AnAreaWithAnIslandIsOnePolygonWithAnInteriorRing)
{
    MSElement header, outer, island;
    DPoint3d origin{500, 500, 0};
    ASSERT_EQ(mdlCell_create(&header, u"OMR", &origin, 0), 0);
    DPoint3d km[4] = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}};
    DPoint3d hundred[4] = {{200, 200, 0}, {300, 200, 0}, {300, 300, 0}, {200, 300, 0}};
    ASSERT_EQ(mdlShape_create(&outer, nullptr, km, 4, 0), 0);
    ASSERT_EQ(mdlShape_create(&island, nullptr, hundred, 4, 0), 0);
    int hole = 1;
    ASSERT_EQ(mdlElement_setProperties(&island, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &hole),
              0);
    // The hole property set on the island makes the cell an area with one interior ring.
    uint32_t pos = addTree(header, {&outer, &island});
    std::map<long, OgrFeature> got = closeAndRead();
    ASSERT_EQ(got.count(pos), 1u);
    EXPECT_EQ(got[pos].geometry,
              "POLYGON ((0 0,1000 0,1000 1000,0 1000,0 0),(200 200,300 200,300 300,200 300,200 200))");
    // ogrinfo computes the area itself: 1000·1000 − 100·100 = 990000, so the island's area is left
    // out.
    std::string area = ogrinfo("-ro -q -dialect OGRSQL -sql \"SELECT OGR_GEOM_AREA AS a FROM model_1 WHERE fid = " +
                                   std::to_string(pos) + "\"",
                               dgnPath(), "");
    EXPECT_NE(area.find("a (Real) = 990000"), std::string::npos) << area;
}

TEST_F(OgrFile, ArcsAndEllipsesAreDensifiedLines)
{
    const double pi = std::numbers::pi;
    MSElement el;
    DPoint3d centre{10000, 20000, 0};
    // Start π/6 and sweep π/2, so the arc ends at 2π/3. With radius 5000 the step is 2·acos(1 −
    // 1/5000) ≈ 0.04 rad, about 40 segments.
    ASSERT_EQ(mdlArc_create(&el, nullptr, &centre, 5000, 5000, nullptr, pi / 6, pi / 2), 0);
    uint32_t arcPos = add(el);
    RotMatrix turn;
    mdlRMatrix_fromAngle(&turn, pi / 3);
    ASSERT_EQ(mdlEllipse_create(&el, nullptr, &centre, 8000, 3000, &turn, 0), 0);
    uint32_t ellipsePos = add(el);

    std::map<long, OgrFeature> got = closeAndRead();
    ASSERT_EQ(got.count(arcPos), 1u);
    ASSERT_EQ(got.count(ellipsePos), 1u);

    const std::string &arc = got[arcPos].geometry;
    ASSERT_TRUE(startsWith(arc, "LINESTRING (")) << arc;
    std::vector<double> v = wktNumbers(arc);
    ASSERT_GE(v.size(), 6u);
    size_t n = v.size() / 2;
    EXPECT_NEAR(v[0], centre.x + 5000 * std::cos(pi / 6), 1e-6);
    EXPECT_NEAR(v[1], centre.y + 5000 * std::sin(pi / 6), 1e-6);
    EXPECT_NEAR(v[2 * n - 2], centre.x + 5000 * std::cos(2 * pi / 3), 1e-6);
    EXPECT_NEAR(v[2 * n - 1], centre.y + 5000 * std::sin(2 * pi / 3), 1e-6);
    for (size_t i = 0; i < n; ++i)
        EXPECT_NEAR(std::hypot(v[2 * i] - centre.x, v[2 * i + 1] - centre.y), 5000, 1e-6);
    for (size_t i = 0; i + 1 < n; ++i) {
        double mx = (v[2 * i] + v[2 * i + 2]) / 2 - centre.x, my = (v[2 * i + 1] + v[2 * i + 3]) / 2 - centre.y;
        // The chord midpoint's shortfall from the radius is the sagitta, which must stay under one
        // UOR.
        EXPECT_LT(5000 - std::hypot(mx, my), 1.0);
    }

    const std::string &ellipse = got[ellipsePos].geometry;
    ASSERT_TRUE(startsWith(ellipse, "POLYGON ((")) << ellipse;
    v = wktNumbers(ellipse);
    n = v.size() / 2;
    ASSERT_GE(n, 8u);
    // Exact equality: closeRing repeats the first point itself, so the closing vertex is
    // bit-for-bit the first.
    EXPECT_EQ(v[0], v[2 * n - 2]);
    EXPECT_EQ(v[1], v[2 * n - 1]);
    // Back in the ellipse's own axes every vertex satisfies its equation.
    for (size_t i = 0; i < n; ++i) {
        double dx = v[2 * i] - centre.x, dy = v[2 * i + 1] - centre.y;
        // Rotates each offset back by π/3 into the ellipse's own axes, where u²/8000² + w²/3000²
        // must be 1.
        double u = dx * std::cos(pi / 3) + dy * std::sin(pi / 3);
        double w = -dx * std::sin(pi / 3) + dy * std::cos(pi / 3);
        EXPECT_NEAR(u * u / (8000.0 * 8000.0) + w * w / (3000.0 * 3000.0), 1.0, 1e-9);
    }
}

// A shared cell is its definition placed at the instance; an instance whose
// definition the design lacks still shows where it is.
TEST_F(OgrFile, SharedCellsArePlacedFromTheirDefinition)
{
    std::string library = path("tre.cel");
    DPoint3d zero{0, 0, 0};
    // A separate file, used as a cell library, holds the definition TRE: one vertical 100-UOR line
    // from the origin.
    ASSERT_EQ(mdlhost_dgnCreateFile(library.c_str(), 0, dgntest::kUorPerMaster, "m", &zero), 0);
    MSElement line;
    DPoint3d stem[2] = {{0, 0, 0}, {0, 100, 0}};
    ASSERT_EQ(mdlLine_create(&line, nullptr, stem), 0);
    MSElementDescr *components = nullptr;
    ASSERT_EQ(mdlElmdscr_new(&components, nullptr, &line), 0);
    ASSERT_EQ(mdlhost_cellLibraryAddCell(library.c_str(), u"TRE", u"et tre", components), 0);
    mdlElmdscr_freeAll(&components);
    ASSERT_EQ(mdlCell_attachLibraryEx(nullptr, library.c_str(), nullptr), 0);
    ASSERT_EQ(mdlSharedCell_makeSureDefExists(u"TRE", model_), 0);

    MSElement el;
    DPoint3d origin{1000, 2000, 0}, scale{2, 2, 1};
    ASSERT_EQ(mdlSharedCell_create(&el, 0, &origin, nullptr, &scale, u"TRE", level_), 0);
    uint32_t placed = add(el);
    DPoint3d elsewhere{-300, 400, 0};
    // No definition under this name exists, so the encoder falls back to the instance origin as a
    // lone point.
    ASSERT_EQ(mdlSharedCell_create(&el, 0, &elsewhere, nullptr, nullptr, u"MANGLER", level_), 0);
    uint32_t missing = add(el);
    mdlCell_detachLibrary();

    std::map<long, OgrFeature> got = closeAndRead();
    EXPECT_EQ(got[placed].geometry, "GEOMETRYCOLLECTION (LINESTRING (1000 2000,1000 2200))");
    EXPECT_EQ(got[missing].geometry, "GEOMETRYCOLLECTION (POINT (-300 400))");
    EXPECT_EQ(got[placed].fields["level"], utf8(kLevelName));
}

// By-level symbology is written as the level's; the layer summary names
// the table, counts the features and spans their extent in UOR.
TEST_F(OgrFile, ByLevelSymbologyAndLayerSummary)
{
    // The level's own symbology, which the element's by-level values are expected to resolve to.
    ASSERT_EQ(mdlLevel_setElementColor(model_, level_, 12), 0);
    ASSERT_EQ(mdlLevel_setElementWeight(model_, level_, 4), 0);
    ASSERT_EQ(mdlLevel_setElementStyle(model_, level_, 2), 0);
    MSElement el;
    DPoint3d pts[2] = {{-100, 50, 0}, {900, 3050, 0}};
    ASSERT_EQ(mdlLine_create(&el, nullptr, pts), 0);
    uint32_t pos = add(el, COLOR_BYLEVEL, WEIGHT_BYLEVEL, STYLE_BYLEVEL);
    DPoint3d more[2] = {{0, 0, 0}, {10, 10, 0}};
    ASSERT_EQ(mdlLine_create(&el, nullptr, more), 0);
    add(el);

    std::map<long, OgrFeature> got = closeAndRead();
    EXPECT_EQ(got[pos].fields["color"], "12");
    EXPECT_EQ(got[pos].fields["weight"], "4");
    EXPECT_EQ(got[pos].fields["style"], "2");

    std::string summary = ogrinfo("-ro -so", dgnPath());
    EXPECT_NE(summary.find("Layer name: model_1"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Feature Count: 2"), std::string::npos) << summary;
    // The extent spans both features: x from −100 to 900, and y from 0 (the second line's start)
    // to 3050.
    EXPECT_NE(summary.find("Extent: (-100.000000, 0.000000) - (900.000000, 3050.000000)"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("Geometry: Unknown (any)"), std::string::npos) << summary;
    // The layer's CRS is the file's: one unit is one UOR, a millimetre here.
    EXPECT_NE(summary.find("LENGTHUNIT[\"uor\",0.001]"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("ERROR"), std::string::npos) << summary;
}

// The features follow the elements: a rewrite (in place, or moved because
// it grew) replaces the geometry, a delete removes the feature.
TEST_F(OgrFile, FeaturesFollowRewritesAndDeletes)
{
    MSElement el;
    DPoint3d square[4] = {{0, 0, 0}, {500, 0, 0}, {500, 500, 0}, {0, 500, 0}};
    ASSERT_EQ(mdlLineString_create(&el, nullptr, square, 4), 0);
    uint32_t inPlace = add(el);
    ASSERT_EQ(mdlLine_create(&el, nullptr, square), 0);
    uint32_t grows = add(el);
    ASSERT_EQ(mdlLine_create(&el, nullptr, square + 2), 0);
    uint32_t deleted = add(el);

    // Three vertices make a shape that fits the 4-vertex string's record, so the rewrite keeps its
    // position and becomes the closed ring 0 0, 500 0, 500 500, 0 0.
    ASSERT_EQ(mdlShape_create(&el, nullptr, square, 3, 0), 0);
    dress(el, 3, 2, 1);
    ASSERT_EQ(mdlElement_rewrite(&el, nullptr, inPlace), inPlace);
    ASSERT_EQ(mdlLineString_create(&el, nullptr, square, 4), 0);
    dress(el, 3, 2, 1);
    // A 4-point string is larger than the 2-point line it replaces, and the test expects it at a
    // new position, with no feature left at the old one.
    uint32_t moved = mdlElement_rewrite(&el, nullptr, grows);
    ASSERT_NE(moved, 0u);
    ASSERT_EQ(mdlElement_read(&el, model_, deleted), 0);
    ASSERT_EQ(mdlElement_undoableDelete(&el, deleted, 0), 0);

    std::map<long, OgrFeature> got = closeAndRead();
    EXPECT_EQ(got[inPlace].geometry, "POLYGON ((0 0,500 0,500 500,0 0))");
    EXPECT_EQ(got[moved].geometry, "LINESTRING (0 0,500 0,500 500,0 500)");
    EXPECT_NE(moved, grows);
    EXPECT_EQ(got.count(grows), 0u);
    EXPECT_EQ(got.count(deleted), 0u);
    EXPECT_EQ(got.size(), 2u);
}

// A file of one row an element shows GIS tools the features a file of two
// rows (its feature table of its own) shows, field for field: the same
// fields with the same types, the same features with the same values.
TEST_F(OgrFile, OneRowAnElementListsTheFeaturesTwoRowsListed)
{
    ASSERT_EQ(mdlLevel_setElementColor(model_, level_, 12), 0);
    MSElement el;
    DPoint3d pts[4] = {{0, 0, 0}, {500, 0, 0}, {500, 500, 0}, {0, 500, 0}};
    ASSERT_EQ(mdlLineString_create(&el, nullptr, pts, 4), 0);
    add(el, 3, 2, 1);
    ASSERT_EQ(mdlShape_create(&el, nullptr, pts, 4, 0), 0);
    add(el, COLOR_BYLEVEL, WEIGHT_BYLEVEL, STYLE_BYLEVEL);
    ASSERT_EQ(mdlCurve_create(&el, nullptr, pts, 4), 0);
    add(el, 9, 1, 0);
    TextSizeParam size{200, 300};
    TextParam params{1, TEXT_JUST_LEFT_BOTTOM, 1.0, 1, {-1, -1}};
    DPoint3d at{10, 20, 0};
    ASSERT_EQ(mdlText_create(&el, nullptr, "V\xE5gen", &at, nullptr, &size, &params), 0);
    add(el);
    ASSERT_EQ(mdlLine_create(&el, nullptr, pts), 0);
    uint32_t gone = add(el);
    ASSERT_EQ(mdlElement_undoableDelete(nullptr, gone, 0), 0);
    // An element on a level the file does not have: no level name.
    ASSERT_EQ(mdlLineString_create(&el, nullptr, pts + 1, 3), 0);
    // Level 999 is not in the file, so the level field has no name. The feature still counts: four
    // kept elements plus this one make the 5 features, and the deleted line is left out.
    el.ehdr.level = 999;
    ASSERT_NE(mdlElement_add(&el), 0u);
    mdlhost_closeDesignFile();
    const std::string twoRows = path("tworows.dgn");
    std::filesystem::copy_file(dgnPath(), twoRows);
    dgntest::toTwoRows(twoRows, 4);
    auto listing = [](const std::string &file) {
        std::string out = ogrinfo("-ro -al", file, "");
        // The file's name differs; nothing else may.
        for (size_t at; (at = out.find(file)) != std::string::npos;)
            out.erase(at, file.size());
        return out;
    };
    std::string one = listing(dgnPath()), two = listing(twoRows);
    EXPECT_EQ(one, two);
    EXPECT_NE(one.find("Feature Count: 5"), std::string::npos) << one;
    EXPECT_NE(one.find("level: String"), std::string::npos) << one;
    EXPECT_NE(one.find("color (Integer64) = 12"), std::string::npos) << "by level: the level's\n" << one;
}

// A 3D file carries z in every geometry.
TEST_F(OgrFile, ThreeDimensionalFileHasZ)
{
    make3d();
    // After make3d the active model is taken again and the test level is created in it.
    model_ = mdlModelRef_getActive();
    ASSERT_EQ(mdlLevel_create(model_, kLevelName, &level_), 0);
    MSElement el;
    DPoint3d pts[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, -9}};
    ASSERT_EQ(mdlLineString_create(&el, nullptr, pts, 3), 0);
    uint32_t line = add(el);
    TextSizeParam size{200, 300};
    TextParam params{1, TEXT_JUST_LEFT_BOTTOM, 1.0, 1, {-1, -1}};
    DPoint3d at{10, 20, 30};
    ASSERT_EQ(mdlText_create(&el, nullptr, "h\xF8yde", &at, nullptr, &size, &params), 0);
    uint32_t text = add(el);

    std::map<long, OgrFeature> got = closeAndRead();
    EXPECT_EQ(got[line].geometry, "LINESTRING Z (1 2 3,4 5 6,7 8 -9)");
    EXPECT_EQ(got[text].geometry, "POINT Z (10 20 30)");
    EXPECT_EQ(got[text].fields["text"], utf8(u"h\u00F8yde"));
    std::string summary = ogrinfo("-ro -so", dgnPath());
    EXPECT_NE(summary.find("Geometry: 3D Unknown (any)"), std::string::npos) << summary;
}

// A file that names an EPSG code has its features in that CRS, in master
// units with the global origin added; one that names none keeps UOR.
TEST_F(OgrFile, FeaturesInTheFilesEpsgCrs)
{
    std::string utm = path("utm.dgn");
    // With 1000 UOR per metre the global origin is 500000 m east and 6600000 m north. The point
    // (1000, 2000) UOR therefore lands at 500001, 6600002, and (3500, 4000) at 500003.5, 6600004.
    DPoint3d origin{500000000, 6600000000, 0}; // UOR, a millimetre each
    ASSERT_EQ(mdlhost_dgnCreateFile(utm.c_str(), 0, 1000, "m", &origin), 0);
    ASSERT_EQ(mdlSystem_newDesignFile(utm.c_str()), 0);
    model_ = mdlModelRef_getActive();
    EXPECT_EQ(mdlhost_dgnGetEpsg(model_), 0);
    // Unknown and negative codes are refused, and the code stays 0.
    EXPECT_EQ(mdlhost_dgnSetEpsg(model_, 999999), DGNERR_BADARG); // PROJ knows no such code
    EXPECT_EQ(mdlhost_dgnSetEpsg(model_, -5), DGNERR_BADARG);
    ASSERT_EQ(mdlhost_dgnSetEpsg(model_, 25832), 0);
    EXPECT_EQ(mdlhost_dgnGetEpsg(model_), 25832);
    ASSERT_EQ(mdlLevel_create(model_, kLevelName, &level_), 0);
    MSElement el;
    DPoint3d pts[2] = {{1000, 2000, 0}, {3500, 4000, 0}};
    ASSERT_EQ(mdlLine_create(&el, nullptr, pts), 0);
    uint32_t pos = add(el);
    // Features already written would be in the old frame.
    EXPECT_EQ(mdlhost_dgnSetEpsg(model_, 25833), DGNERR_BADARG);
    EXPECT_EQ(mdlhost_dgnGetEpsg(model_), 25832);
    mdlhost_closeDesignFile();

    std::map<long, OgrFeature> got = parseFeatures(ogrinfo("-ro -q", utm));
    EXPECT_EQ(got[pos].geometry, "LINESTRING (500001 6600002,500003.5 6600004)");
    std::string summary = ogrinfo("-ro -so", utm);
    EXPECT_NE(summary.find("ID[\"EPSG\",25832]"), std::string::npos) << summary;
    EXPECT_NE(summary.find("UTM zone 32N"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Extent: (500001.000000, 6600002.000000) - (500003.500000, 6600004.000000)"),
              std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("ERROR"), std::string::npos) << summary;

    // The code stays with the file, and a model made later is in its CRS.
    ASSERT_EQ(mdlSystem_newDesignFile(utm.c_str()), 0);
    EXPECT_EQ(mdlhost_dgnGetEpsg(mdlModelRef_getActive()), 25832);
    DgnModelRefP second = MDLHOST_NO_MODEL;
    ASSERT_EQ(mdlhost_dgnCreateModel(mdlModelRef_getActive(), u"Second", u"", &second), 0);
    mdlhost_dgnCloseModel(second);
    mdlhost_closeDesignFile();
    std::string layers = ogrinfo("-ro -so", utm, "model_2");
    EXPECT_NE(layers.find("ID[\"EPSG\",25832]"), std::string::npos) << layers;
}

TEST_F(OgrFile, FileWithoutEpsgKeepsUor)
{
    MSElement el;
    DPoint3d pts[2] = {{1000, 2000, 0}, {3500, 4000, 0}};
    ASSERT_EQ(mdlLine_create(&el, nullptr, pts), 0);
    uint32_t pos = add(el);
    EXPECT_EQ(mdlhost_dgnGetEpsg(model_), 0);
    std::map<long, OgrFeature> got = closeAndRead();
    // With no EPSG code the coordinates are the element's UOR values unchanged.
    EXPECT_EQ(got[pos].geometry, "LINESTRING (1000 2000,3500 4000)");
    std::string summary = ogrinfo("-ro -so", dgnPath());
    EXPECT_NE(summary.find("LENGTHUNIT[\"uor\",0.001]"), std::string::npos) << summary;
}

} // namespace
