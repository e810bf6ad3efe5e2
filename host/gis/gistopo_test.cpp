/*
 * Checks the topology layer end to end against fixed layouts and against GEOS. Elements are first
 * added to the design, then loaded into boundary, centroid and area tables, after which areas are
 * built from the boundaries, centroids are associated or created, and the tables are validated,
 * pruned, copied or written back as area elements. The TopoTest fixture opens a database project
 * with three features and starts a transformation in SetUp, which TearDown ends. Its helpers
 * record each added element's position and each drawn line's points. loadAll must run after the
 * elements are added, because it consumes and clears the recorded positions; lines_ keeps every
 * line for the GEOS oracle. A few tests load descriptors straight into a layer and bypass the
 * design file.
 */
#include <cmath>
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include <geos_c.h>
#include <gtest/gtest.h>

#include "db_testing.h"
#include "dgn_testing.h"
#include "mdlhost.h"

namespace {

// GEOS as the oracle: what its own polygonize makes of the same lines.
struct Oracle {
    // Each Oracle owns one GEOS context, so each fixture has its own; every call below uses the
    // reentrant API with this handle, and the destructor ends the context.
    GEOSContextHandle_t h = GEOS_init_r();
    ~Oracle() { GEOS_finish_r(h); }
    GEOSGeometry *line(const std::vector<DPoint3d> &pts) const
    {
        // Dimension 2: only x and y reach GEOS, so any z in the points is ignored.
        GEOSCoordSequence *s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pts.size()), 2);
        for (size_t i = 0; i < pts.size(); ++i)
            GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), pts[i].x, pts[i].y);
        // The sequence is owned by the new line string; the returned geometry belongs to the
        // caller.
        return GEOSGeom_createLineString_r(h, s);
    }
    // The surfaces of the polygons GEOS builds from the lines.
    std::vector<double> polygonize(const std::vector<std::vector<DPoint3d>> &lines) const
    {
        // Raw pointers only: the collection built next takes them over, so they are never
        // destroyed one by one.
        std::vector<GEOSGeometry *> g;
        for (auto &l : lines)
            g.push_back(line(l));
        // The collection owns the line strings from here on, so destroying all also frees them.
        GEOSGeometry *all = GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, g.data(), static_cast<unsigned>(g.size()));
        // Noded at end points only, as the layer joins them.
        const GEOSGeometry *in[1] = {all};
        // One input geometry; GEOS nodes nothing new, so only lines that meet at end points can
        // close a face.
        GEOSGeometry *polys = GEOSPolygonize_r(h, in, 1);
        std::vector<double> out;
        // polys is tested on every pass, so a null result gives an empty list rather than a crash.
        for (int i = 0; polys && i < GEOSGetNumGeometries_r(h, polys); ++i) {
            double a = 0;
            GEOSArea_r(h, GEOSGetGeometryN_r(h, polys, i), &a);
            out.push_back(a);
        }
        // Sorted so the list can be compared with the layer's surfaces whatever order either side
        // finds the faces in; two unit squares give {1, 1}.
        std::sort(out.begin(), out.end());
        GEOSGeom_destroy_r(h, polys);
        GEOSGeom_destroy_r(h, all);
        return out;
    }
    // True only for a point in the polygon's interior: a point on the outer ring or on an island's
    // edge gives false, which is the rule the centroid tests hold the layer to.
    bool containsProperly(const MapTArea &a, const DPoint3d &p) const
    {
        // Uses the ring's vertex list as it stands; GEOS linear rings must be closed, and
        // expectRingsHold checks that built rings repeat their first vertex at the end.
        auto ring = [&](const MapTRing &r) {
            GEOSCoordSequence *s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.numVertices), 2);
            for (int i = 0; i < r.numVertices; ++i)
                GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), r.vertices[i].x, r.vertices[i].y);
            return GEOSGeom_createLinearRing_r(h, s);
        };
        std::vector<GEOSGeometry *> holes;
        for (int i = 0; i < a.numIslands; ++i)
            holes.push_back(ring(a.islands[i]));
        // The polygon takes over the shell and the hole rings, so only poly, pt and the prepared
        // geometry are destroyed below.
        GEOSGeometry *poly = GEOSGeom_createPolygon_r(h, ring(a.outer), holes.data(), static_cast<unsigned>(holes.size()));
        GEOSGeometry *pt = GEOSGeom_createPointFromXY_r(h, p.x, p.y);
        // Prepared once for the one test; it refers to poly, so it is destroyed before poly.
        const GEOSPreparedGeometry *prep = GEOSPrepare_r(h, poly);
        bool in = GEOSPreparedContainsProperly_r(h, prep, pt) == 1;
        GEOSPreparedGeom_destroy_r(h, prep);
        GEOSGeom_destroy_r(h, pt);
        GEOSGeom_destroy_r(h, poly);
        return in;
    }
};

using Points = std::vector<DPoint3d>;

// Shoelace sum over consecutive vertex pairs with no wrap-around: it relies on the last vertex
// repeating the first. Positive means counter-clockwise. The unit square
// (0,0),(1,0),(1,1),(0,1),(0,0) gives terms 0, 1, 1, 0, so 2 / 2 = 1.
double signedArea(const MapTRing &r)
{
    double s = 0;
    for (int i = 0; i + 1 < r.numVertices; ++i)
        s += r.vertices[i].x * r.vertices[i + 1].y - r.vertices[i + 1].x * r.vertices[i].y;
    return s / 2;
}

// A 2D design in master units (1000 UOR per metre: one resolution unit is
// 0.001) with an open GIS project that knows a line, a point and an area
// feature.
class TopoTest : public dgntest::DgnTest {
  protected:
    void SetUp() override
    {
        DgnTest::SetUp();
        // A fresh database per test, so the inserted rows and mslinks below never clash between
        // tests.
        ASSERT_TRUE(db_.open("sqlite"));
        ASSERT_EQ(mdlhost_gisCreateProject(db_.name().c_str()), 0);
        // The features get mslinks 10, 11 and 12 in this order; the loading test shows feature
        // index 1 comes back as mslink 11.
        for (const char *sql : {
                 "insert into category (mslink, cname) values (1, 'Grunn')",
                 "insert into feature (mslink, fcode, category, ftype) values (10, '4001L', 1, 2)",
                 "insert into feature (mslink, fcode, category, ftype) values (11, '4001P', 1, 1)",
                 "insert into feature (mslink, fcode, category, ftype) values (12, '4001F', 1, 97)",
             })
            ASSERT_EQ(mdlDB_processSQL(sql), 0) << sql;
        // Opened only after the category and feature rows exist.
        ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
        // Paired with mdlCurrTrans_end in TearDown.
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        int32_t params[MAPTL_PARAM_WORDS] = {};
        // The centroid, boundary and area words are all set; KindsLeftOutByTheParametersAreSkipped
        // shows that a zero word makes the loader skip that kind.
        params[MAPTL_PARAM_CENTROIDS] = params[MAPTL_PARAM_BOUNDARIES] = params[MAPTL_PARAM_AREAS] = 2;
        params[3] = params[9] = 1;
        // The layer tolerance that follows from these arguments is what joins end points, judges
        // colinearity and bounds the measure comparisons in later tests.
        ASSERT_EQ(mdlMapTLayer_init(&layer_, params, 1000, 1000), 0);
        ASSERT_DOUBLE_EQ(layer_.tolerance, 0.001);
    }
    // Both layers are freed in every test, in reverse order of SetUp, then the transformation and
    // project are closed.
    void TearDown() override
    {
        mdlMapTLayer_free(&layer_);
        mdlMapTLayer_free(&copy_);
        mdlCurrTrans_end();
        mdlMapProject_close();
        DgnTest::TearDown();
    }

    // Adds el with feature featureIndex (-1: none); its position.
    uint32_t add(MSElement &el, int featureIndex = -1)
    {
        // A negative index leaves the element without a feature; a failed attach is reported but
        // the element is still added.
        if (featureIndex >= 0) {
            EXPECT_EQ(mdlMap_attachElementFeature(&el, featureIndex, 0, 0), 0);
        }
        // A position of 0 means the add failed; the position is kept so loadAll can load it later.
        uint32_t pos = mdlElement_add(&el);
        EXPECT_NE(pos, 0u);
        positions_.push_back(pos);
        return pos;
    }
    // Two points make a line element, more make a line string; every call records its points for
    // the oracle, loaded or not.
    uint32_t line(const Points &pts, int feature = -1)
    {
        std::unique_ptr<MSElement> el(new MSElement);
        // A single-segment line element is used for two points rather than a two-point line
        // string.
        if (pts.size() == 2)
            EXPECT_EQ(mdlLine_create(el.get(), nullptr, pts.data()), 0);
        else
            EXPECT_EQ(mdlLineString_create(el.get(), nullptr, pts.data(), static_cast<int>(pts.size())), 0);
        lines_.push_back(pts);
        return add(*el, feature);
    }
    // A point is a zero-length line with both ends equal; the loader sorts such lines into the
    // centroid table, with or without a feature.
    uint32_t point(double x, double y, int feature = -1) { return line({{x, y, 0}, {x, y, 0}}, feature); }
    // Shapes are not recorded in lines_, so the oracle never sees them; with the area feature one
    // becomes an element area, without it a boundary.
    uint32_t shape(const Points &pts, int feature = -1)
    {
        std::unique_ptr<MSElement> el(new MSElement);
        EXPECT_EQ(mdlShape_create(el.get(), nullptr, pts.data(), static_cast<int>(pts.size()), 0), 0);
        return add(*el, feature);
    }
    // Loads every element added, as the export does: position through the
    // control block, then a single-element modify.
    void loadAll(MapTLayer &layer)
    {
        // The position goes into the control block before each modify, and back to 0 after the
        // loop, so nothing later reads a stale position.
        for (uint32_t pos : positions_) {
            mdlhost_gisControlBlock()->currentElementPosition = pos;
            // Any non-negative status from the single-element modify is accepted.
            EXPECT_GE(mdlModify_elementSingle(0, pos, mdlMapTLayer_loadDscr, &layer), 0);
        }
        mdlhost_gisControlBlock()->currentElementPosition = 0;
        // Cleared so a second loadAll or build does not load the same elements twice.
        positions_.clear();
    }
    void build()
    {
        loadAll(layer_);
        // The two trailing arguments match every other buildAreas call in this file.
        ASSERT_EQ(mdlMapTLayer_buildAreas(&layer_, 0, 1), 0);
    }
    // A reference into the area table: anything that frees or reallocates that table leaves it
    // dangling.
    MapTArea &area(int i) { return layer_.areaTable.areas[i]; }
    // The area whose range holds (x, y); -1 when none does.
    int areaAt(double x, double y, double surface)
    {
        // Matches on surface first, within 1e-9, and then on range with inclusive bounds; the
        // surface tells nested areas apart, for example (0.5, 0.5) lies in the ranges of both a
        // 0.75 outer area and its 0.25 inner one. The first match wins.
        for (int i = 0; i < layer_.areaTable.count; ++i)
            if (std::fabs(area(i).surface - surface) < 1e-9 && area(i).range.low.x <= x &&
                x <= area(i).range.high.x && area(i).range.low.y <= y && y <= area(i).range.high.y)
                return i;
        return -1;
    }
    // Every ring's boundaries, walked by their flags, join end to start and
    // run along its vertex list.
    void expectRingsHold(const MapTLayer &layer)
    {
        // For each use, a set direction means the boundary is walked from its last point to its
        // first; consecutive uses must meet within the layer tolerance.
        auto check = [&](const MapTRing &r) {
            ASSERT_GT(r.numBoundaries, 0);
            // Null for the first use, which has no previous end to meet.
            const DPoint3d *prevEnd = nullptr;
            for (int i = 0; i < r.numBoundaries; ++i) {
                const MapTBoundaryUse &u = r.boundaries[i];
                ASSERT_GE(u.boundary, 0);
                ASSERT_LT(u.boundary, layer.boundaryTable.count);
                const MapTBoundary &b = layer.boundaryTable.boundaries[u.boundary];
                const DPoint3d &start = u.direction ? b.points[b.numPoints - 1] : b.points[0];
                const DPoint3d &end = u.direction ? b.points[0] : b.points[b.numPoints - 1];
                if (prevEnd) {
                    EXPECT_LE(mdlVec_distance(prevEnd, &start), layer.tolerance);
                }
                prevEnd = &end;
            }
            // After the loop prevEnd is the last use's end, which must come back to the ring's
            // first vertex; the vertex list itself must be closed exactly.
            EXPECT_LE(mdlVec_distance(prevEnd, &r.vertices[0]), layer.tolerance);
            EXPECT_EQ(r.vertices[0].x, r.vertices[r.numVertices - 1].x);
            EXPECT_EQ(r.vertices[0].y, r.vertices[r.numVertices - 1].y);
        };
        for (int k = 0; k < layer.areaTable.count; ++k) {
            const MapTArea &a = layer.areaTable.areas[k];
            // Areas loaded from shape or cell elements have no boundary uses, so there is no walk
            // to check.
            if (a.outer.numBoundaries == 0)
                continue; // an element area
            check(a.outer);
            // Built outer rings must have positive signed area and islands zero or negative,
            // checked with signedArea above.
            EXPECT_GT(signedArea(a.outer), 0) << "built outer rings run counter-clockwise";
            for (int i = 0; i < a.numIslands; ++i) {
                check(a.islands[i]);
                EXPECT_LE(signedArea(a.islands[i]), 0) << "islands run clockwise";
            }
        }
    }
    // How many times boundary b is used in ring r with each direction.
    static std::pair<int, int> uses(const MapTRing &r, int b)
    {
        // first counts uses with direction 0, second uses with direction set; a dangle walked out
        // and back gives (1, 1).
        std::pair<int, int> n{0, 0};
        for (int i = 0; i < r.numBoundaries; ++i)
            if (r.boundaries[i].boundary == b)
                (r.boundaries[i].direction ? n.second : n.first)++;
        return n;
    }
    // Linear search by element position; -1 when no loaded boundary came from that element.
    int boundaryOf(uint32_t pos) const
    {
        for (int i = 0; i < layer_.boundaryTable.count; ++i)
            if (layer_.boundaryTable.boundaries[i].filePos == pos)
                return i;
        return -1;
    }

    dbtesting::TestDatabase db_;
    // Value-initialised so TearDown can free it even in tests that never load it.
    MapTLayer layer_{};
    // Filled only by the copy tests, yet TearDown frees it in every test.
    MapTLayer copy_{};
    // Positions added but not yet loaded; loadAll drains it.
    std::vector<uint32_t> positions_;
    // Every line and point drawn through line(), in drawing order, for the GEOS oracle.
    std::vector<Points> lines_;
    Oracle geos_;
};

// Indices passed to mdlMap_attachElementFeature; index 1 is checked against mslink 11 in the
// loading test.
constexpr int kLineFeature = 0, kPointFeature = 1, kAreaFeature = 2;

// --- building ---------------------------------------------------------------------------

TEST_F(TopoTest, TwoSquaresSharingAnEdgeInMixedDirections)
{
    // (0,0)-(2,1): the shared edge x = 1 is drawn downwards.
    line({{0, 0, 0}, {1, 0, 0}}, kLineFeature);
    // Drawn from (2,0) back to (1,0), so the bottom is two lines meeting at the node (1,0).
    line({{2, 0, 0}, {1, 0, 0}});
    line({{0, 1, 0}, {0, 0, 0}});
    // Kept to find the shared edge's boundary after the build.
    uint32_t shared = line({{1, 1, 0}, {1, 0, 0}});
    line({{2, 0, 0}, {2, 1, 0}});
    line({{0, 1, 0}, {1, 1, 0}});
    line({{2, 1, 0}, {1, 1, 0}});
    build();
    // One boundary per line: seven lines give seven boundaries, nothing merged or split.
    ASSERT_EQ(layer_.boundaryTable.count, 7);
    ASSERT_EQ(layer_.areaTable.count, 2);
    EXPECT_EQ(geos_.polygonize(lines_), (std::vector<double>{1, 1}));
    expectRingsHold(layer_);
    // Both squares have surface 1, so the probe point alone tells them apart.
    int b = boundaryOf(shared);
    int left = areaAt(0.5, 0.5, 1), right = areaAt(1.5, 0.5, 1);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    ASSERT_NE(left, right);
    // Counter-clockwise, the left square walks x = 1 upwards (against the
    // line), the right one downwards (with it).
    mdlhost_clearTextWindow();
    // The text window is cleared first so the searches below see only this dump.
    mdlhost_topoDump(&layer_);
    EXPECT_NE(std::string(mdlhost_textWindow()).find("7 boundaries, 2 areas"), std::string::npos);
    // A boundary walked against its line shows up in the dump as a minus sign before its index.
    EXPECT_NE(std::string(mdlhost_textWindow()).find(" -" + std::to_string(b)), std::string::npos);
    EXPECT_EQ(uses(area(left).outer, b), std::make_pair(0, 1));
    EXPECT_EQ(uses(area(right).outer, b), std::make_pair(1, 0));
    for (int a : {left, right}) {
        EXPECT_EQ(area(a).outer.numBoundaries, 4);
        EXPECT_EQ(area(a).outer.numVertices, 5); // four corners, closed
        EXPECT_NEAR(area(a).surface, 1, 1e-12);
        EXPECT_NEAR(area(a).perimeter, 4, 1e-12);
        EXPECT_EQ(area(a).numIslands, 0);
        // Built areas come from no element of their own, so their position is 0.
        EXPECT_EQ(area(a).filePos, 0u);
    }
    // The range spans the ring's vertices, here x 1..2 and y 0..1.
    EXPECT_EQ(area(right).range.low.x, 1);
    EXPECT_EQ(area(right).range.high.x, 2);
    EXPECT_EQ(area(right).range.low.y, 0);
    EXPECT_EQ(area(right).range.high.y, 1);
}

TEST_F(TopoTest, ClosedLineStringIsOneAreaOfOneBoundary)
{
    // One closed line string is a single boundary; the 3 by 2 rectangle gives surface 6 and
    // perimeter 2 * (3 + 2) = 10.
    line({{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    build();
    ASSERT_EQ(layer_.areaTable.count, 1);
    EXPECT_EQ(geos_.polygonize(lines_), (std::vector<double>{6}));
    EXPECT_EQ(area(0).outer.numBoundaries, 1);
    EXPECT_NEAR(area(0).surface, 6, 1e-12);
    EXPECT_NEAR(area(0).perimeter, 10, 1e-12);
    expectRingsHold(layer_);
}

TEST_F(TopoTest, SeparateInnerSquareIsAnIslandAndAnAreaOfItsOwn)
{
    line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    // Drawn clockwise, and as two lines.
    line({{0.25, 0.25, 0}, {0.25, 0.75, 0}, {0.75, 0.75, 0}});
    line({{0.75, 0.75, 0}, {0.75, 0.25, 0}, {0.25, 0.25, 0}});
    build();
    // The inner square is both an area of its own and an island of the outer one.
    ASSERT_EQ(layer_.areaTable.count, 2);
    EXPECT_EQ(geos_.polygonize(lines_), (std::vector<double>{0.25, 0.75}));
    // Outer surface is 1 - 0.25 = 0.75; the perimeter adds the island's 4 * 0.5 = 2 to the outer
    // 4.
    int outer = areaAt(0.1, 0.1, 0.75), inner = areaAt(0.5, 0.5, 0.25);
    ASSERT_GE(outer, 0);
    ASSERT_GE(inner, 0);
    ASSERT_EQ(area(outer).numIslands, 1);
    // Two uses, because the island was drawn as two lines.
    EXPECT_EQ(area(outer).islands[0].numBoundaries, 2);
    EXPECT_NEAR(area(outer).perimeter, 4 + 2, 1e-12);
    EXPECT_EQ(area(inner).numIslands, 0);
    expectRingsHold(layer_);
    // An island the caller does not keep leaves the list (and the heap).
    EXPECT_NE(mdlhost_topoRemoveIsland(&area(outer), 1), 0);
    ASSERT_EQ(mdlhost_topoRemoveIsland(&area(outer), 0), 0);
    EXPECT_EQ(area(outer).numIslands, 0);
}

TEST_F(TopoTest, DanglingLineIsWalkedBothWaysInItsArea)
{
    // Four unit sides, then a dangle from corner (0,0) into the square.
    line({{0, 0, 0}, {1, 0, 0}});
    line({{1, 0, 0}, {1, 1, 0}});
    line({{1, 1, 0}, {0, 1, 0}});
    line({{0, 1, 0}, {0, 0, 0}});
    uint32_t dangle = line({{0, 0, 0}, {0.4, 0.3, 0}, {0.5, 0.5, 0}});
    build();
    ASSERT_EQ(layer_.areaTable.count, 1);
    EXPECT_EQ(geos_.polygonize(lines_), (std::vector<double>{1}));
    EXPECT_EQ(uses(area(0).outer, boundaryOf(dangle)), std::make_pair(1, 1));
    // Four sides plus the dangle twice; the out-and-back walk adds nothing to the surface, which
    // stays 1.
    EXPECT_EQ(area(0).outer.numBoundaries, 6);
    EXPECT_NEAR(area(0).surface, 1, 1e-12);
    expectRingsHold(layer_);
}

TEST_F(TopoTest, BridgeToAnInnerRingIsWalkedBothWays)
{
    line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    line({{0.25, 0.25, 0}, {0.75, 0.25, 0}, {0.75, 0.75, 0}, {0.25, 0.75, 0}, {0.25, 0.25, 0}});
    uint32_t bridge = line({{0, 0, 0}, {0.25, 0.25, 0}});
    // Points become centroids in load order: this one, in the inner square, is centroid 0.
    point(0.5, 0.5);
    // Centroid 1, between the two rings and so in the outer area.
    point(0.1, 0.5);
    build();
    ASSERT_EQ(layer_.areaTable.count, 2);
    EXPECT_EQ(geos_.polygonize(lines_), (std::vector<double>{0.25, 0.75}));
    int outer = areaAt(0.1, 0.1, 0.75), inner = areaAt(0.5, 0.5, 0.25);
    ASSERT_GE(outer, 0);
    ASSERT_GE(inner, 0);
    // One group: the inner ring is walked through the bridge, no island.
    EXPECT_EQ(area(outer).numIslands, 0);
    EXPECT_EQ(uses(area(outer).outer, boundaryOf(bridge)), std::make_pair(1, 1));
    // The inner square's own ring never uses the bridge.
    EXPECT_EQ(uses(area(inner).outer, boundaryOf(bridge)), std::make_pair(0, 0));
    EXPECT_EQ(area(inner).centroid, 0);
    EXPECT_EQ(area(outer).centroid, 1);
    EXPECT_EQ(area(outer).numCentroids, 1);
    expectRingsHold(layer_);
}

TEST_F(TopoTest, EndPointsJoinWithinOneResolutionUnit)
{
    struct Case {
        double gap;
        int areas;
    } cases[] = {{0.0005, 1}, {0.001, 1}, {0.002, 0}, {0.01, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gap);
        // The layer is emptied before each case so the area count is that case's alone; loadAll
        // has already cleared the previous case's positions.
        mdlMapTLayer_free(&layer_);
        line({{0, 0, 0}, {4, 0, 0}});
        line({{4, 0, 0}, {0, 3, 0}});
        line({{0, 3, 0}, {0, c.gap, 0}});
        build();
        ASSERT_EQ(layer_.areaTable.count, c.areas);
        if (c.areas) {
            // Legs 4 and 3 give 6; the wider margin allows for the end that was joined across a
            // gap.
            EXPECT_NEAR(area(0).surface, 6, 0.01);
        }
    }
}

TEST_F(TopoTest, SideDrawnTwiceMakesNoExtraAreaOrIsland)
{
    line({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});
    line({{1, 1, 0}, {2, 1, 0}});
    line({{2, 1, 0}, {2, 2, 0}});
    line({{2, 2, 0}, {1, 2, 0}});
    line({{1, 2, 0}, {1, 1, 0}});
    // The side (1,1)-(2,1) is drawn three times in all, twice forward and once reversed.
    line({{2, 1, 0}, {1, 1, 0}}); // the first side again, reversed
    line({{1, 1, 0}, {2, 1, 0}}); // and once more
    build();
    ASSERT_EQ(layer_.areaTable.count, 2);
    // The outer area is 16 - 1 = 15 with the inner square as its island.
    int outer = areaAt(0.5, 0.5, 15), inner = areaAt(1.5, 1.5, 1);
    ASSERT_GE(outer, 0);
    ASSERT_GE(inner, 0);
    EXPECT_EQ(area(outer).numIslands, 1);
    // Still four uses: the repeated side is not walked again.
    EXPECT_EQ(area(inner).outer.numBoundaries, 4);
    EXPECT_NEAR(area(inner).perimeter, 4, 1e-12);
    expectRingsHold(layer_);
}

TEST_F(TopoTest, NestedGroupsAreIslandsOfTheSmallestFace)
{
    // Three nested squares, each its own group, beside a fourth square.
    for (double s : {0.0, 1.0, 2.0})
        line({{s, s, 0}, {6 - s, s, 0}, {6 - s, 6 - s, 0}, {s, 6 - s, 0}, {s, s, 0}});
    line({{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0}, {10, 0, 0}});
    build();
    ASSERT_EQ(layer_.areaTable.count, 4);
    auto expected = geos_.polygonize(lines_);
    std::vector<double> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(area(i).surface);
    std::sort(got.begin(), got.end());
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(area(i).numIslands, area(i).range.low.x < 2 ? 1 : 0);
    expectRingsHold(layer_);
}

// Random subsets of a grid's unit sides: groups that touch at corners,
// dangles, bridges, holes and nested groups, checked against GEOS's
// polygonize of the same sides.
TEST_F(TopoTest, GridSubsetsGiveTheFacesGeosFinds)
{
    std::unique_ptr<MSElement> el(new MSElement);
    // Each seed gives a different random subset of sides; the layer and lines_ are emptied first
    // so seeds do not mix.
    for (unsigned seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE(seed);
        mdlMapTLayer_free(&layer_);
        lines_.clear();
        unsigned state = seed;
        auto coin = [&] {
            // A fixed linear congruential step makes each seed's layout repeatable; the bits above
            // 16 pass the test 7 times in 10.
            state = state * 1103515245u + 12345u;
            return (state >> 16) % 10 < 7;
        };
        // For each i, the horizontal side at y = i and the vertical side at x = i, for j from 0 to
        // 11: 13 * 12 * 2 = 312 candidate sides.
        for (int i = 0; i <= 12; ++i)
            for (int j = 0; j < 12; ++j)
                for (Points side : {Points{{double(j), double(i), 0}, {double(j + 1), double(i), 0}},
                                    Points{{double(i), double(j), 0}, {double(i), double(j + 1), 0}}}) {
                    if (!coin())
                        continue;
                    // A second draw reverses the side, so directions are mixed as well.
                    if (coin())
                        std::swap(side[0], side[1]);
                    // The oracle sees the side in the same direction as the layer.
                    lines_.push_back(side);
                    MSElementDescr *d = nullptr;
                    ASSERT_EQ(mdlLine_create(el.get(), nullptr, side.data()), 0);
                    ASSERT_EQ(mdlElmdscr_new(&d, nullptr, el.get()), 0);
                    // Loaded straight from a descriptor, without adding the element to the design,
                    // so the element is never given a file position.
                    mdlMapTLayer_loadDscr(&d->el, &layer_, 0, d, nullptr);
                    mdlElmdscr_freeAll(&d);
                }
        ASSERT_EQ(mdlMapTLayer_buildAreas(&layer_, 0, 1), 0);
        std::vector<double> got;
        // Counts how often each boundary is used across all outer rings; island uses are not
        // counted.
        std::vector<int> used(static_cast<size_t>(layer_.boundaryTable.count));
        for (int k = 0; k < layer_.areaTable.count; ++k) {
            got.push_back(area(k).surface);
            for (int i = 0; i < area(k).outer.numBoundaries; ++i)
                ++used[static_cast<size_t>(area(k).outer.boundaries[i].boundary)];
        }
        std::sort(got.begin(), got.end());
        auto expected = geos_.polygonize(lines_);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9);
        // Each side bounds at most its two faces.
        for (int n : used)
            EXPECT_LE(n, 2);
        expectRingsHold(layer_);
    }
}

// Lines that cross without a node, overlap or repeat make no faces to
// trust, but the walk still ends and every ring still holds together.
TEST_F(TopoTest, CrossingAndRepeatedLinesKeepTheWalkWhole)
{
    std::unique_ptr<MSElement> el(new MSElement);
    unsigned state = 99;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        // Coordinates are whole numbers 0 to 5, so lines often cross, overlap, repeat or share end
        // points.
        return static_cast<double>((state >> 16) % 6);
    };
    for (int i = 0; i < 150; ++i) {
        Points side{{next(), next(), 0}, {next(), next(), 0}};
        // Every tenth line is made a point, so centroids are mixed in.
        if (i % 10 == 0)
            side[1] = side[0]; // a point
        MSElementDescr *d = nullptr;
        ASSERT_EQ(mdlLine_create(el.get(), nullptr, side.data()), 0);
        ASSERT_EQ(mdlElmdscr_new(&d, nullptr, el.get()), 0);
        mdlMapTLayer_loadDscr(&d->el, &layer_, 0, d, nullptr);
        mdlElmdscr_freeAll(&d);
    }
    ASSERT_EQ(mdlMapTLayer_buildAreas(&layer_, 0, 1), 0);
    // Creating centroids on such faces must still succeed.
    ASSERT_EQ(mdlMapTLayer_createCentroids(&layer_), 0);
    expectRingsHold(layer_);
    int counts[5];
    // The counts come back in the order of the validate call in CentroidsGoToTheAreaThatHoldsThem.
    EXPECT_EQ(mdlMapTLayer_validate(nullptr, &counts[0], nullptr, &counts[1], nullptr, &counts[2], nullptr,
                                    &counts[3], nullptr, &counts[4], 0, &layer_),
              0);
    // The fourth count is the one that becomes 2 in that test once both of its areas lose their
    // centroids; here createCentroids has given each area one, so it must be 0.
    EXPECT_EQ(counts[3], 0);
}

// --- loading ---------------------------------------------------------------------------

TEST_F(TopoTest, ElementsAreSortedIntoCentroidsBoundariesAndAreas)
{
    // Four corners without the closing point; the shape element closes itself.
    Points square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::unique_ptr<MSElement> el(new MSElement);
    uint32_t areaShape = shape(square, kAreaFeature);
    // No feature, so this shape is loaded as a boundary, not an area.
    uint32_t plainShape = shape({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}});
    uint32_t pt = point(0.5, 0.5, kPointFeature);
    Points curvePts{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    ASSERT_EQ(mdlCurve_create(el.get(), nullptr, curvePts.data(), 3), 0);
    uint32_t curve = add(*el);
    DPoint3d c{0, 0, 0}, a{1, 0, 0}, b{0, 1, 0};
    ASSERT_EQ(mdlArc_createByCenter(el.get(), nullptr, &a, &c, &b, 1, 1), 0);
    uint32_t arc = add(*el);
    // Text is loaded into none of the tables, as the counts below show: one area, two centroids,
    // three boundaries.
    TextSizeParam size{1, 1};
    TextParam tp{};
    ASSERT_EQ(mdlText_create(el.get(), nullptr, "tekst", &c, nullptr, &size, &tp), 0);
    add(*el);
    DPoint3d origin{7, 8, 0};
    // A cell becomes a centroid at its origin (7, 8); the tick line inside it is not loaded as a
    // boundary of its own.
    ASSERT_EQ(mdlCell_create(el.get(), u"PKT", &origin, 1), 0);
    MSElementDescr *cell = nullptr;
    ASSERT_EQ(mdlElmdscr_new(&cell, nullptr, el.get()), 0);
    Points tick{{7, 8, 0}, {7.1, 8, 0}};
    ASSERT_EQ(mdlLine_create(el.get(), nullptr, tick.data()), 0);
    MSElementDescr *part = nullptr;
    ASSERT_EQ(mdlElmdscr_new(&part, cell, el.get()), 0);
    // The whole cell is added as one descriptor, so its position is recorded by hand instead of
    // through add.
    uint32_t cellPos = mdlElmdscr_add(cell);
    mdlElmdscr_freeAll(&cell);
    positions_.push_back(cellPos);
    loadAll(layer_);

    ASSERT_EQ(layer_.areaTable.count, 1);
    EXPECT_EQ(area(0).filePos, areaShape);
    EXPECT_EQ(area(0).modelRef, mdlModelRef_getActive());
    EXPECT_NEAR(area(0).surface, 1, 1e-12);
    // An element area carries no boundary uses.
    EXPECT_EQ(area(0).outer.numBoundaries, 0);
    // The attached area feature comes through as attributes.
    EXPECT_GT(area(0).numAttributes, 0);
    ASSERT_EQ(layer_.centroidTable.count, 2);
    EXPECT_EQ(layer_.centroidTable.centroids[0].filePos, pt);
    EXPECT_EQ(mdlMap_firstFeatureMslink(layer_.centroidTable.centroids[0].attributes,
                                        layer_.centroidTable.centroids[0].numAttributes),
              11);
    EXPECT_EQ(layer_.centroidTable.centroids[1].filePos, cellPos);
    EXPECT_EQ(layer_.centroidTable.centroids[1].point.x, 7);
    EXPECT_EQ(layer_.centroidTable.centroids[1].point.y, 8);
    ASSERT_EQ(layer_.boundaryTable.count, 3);
    EXPECT_EQ(layer_.boundaryTable.boundaries[0].filePos, plainShape);
    EXPECT_EQ(layer_.boundaryTable.boundaries[1].filePos, curve);
    // The curve's own points, without its control points.
    ASSERT_EQ(layer_.boundaryTable.boundaries[1].numPoints, 3);
    EXPECT_EQ(layer_.boundaryTable.boundaries[1].points[1].y, 1);
    EXPECT_EQ(layer_.boundaryTable.boundaries[2].filePos, arc);
    // The arc is stroked into more points than its three defining ones.
    EXPECT_GT(layer_.boundaryTable.boundaries[2].numPoints, 3);
}

TEST_F(TopoTest, KindsLeftOutByTheParametersAreSkipped)
{
    int32_t params[MAPTL_PARAM_WORDS] = {};
    // The area word stays zero, so no areas are loaded.
    params[MAPTL_PARAM_BOUNDARIES] = 2;
    params[MAPTL_PARAM_CENTROIDS] = 2;
    MapTLayer layer{};
    ASSERT_EQ(mdlMapTLayer_init(&layer, params, 0, 0), 0);
    // With areas skipped, the area-feature shape is not loaded as a boundary either: the one
    // boundary counted is the line.
    shape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, kAreaFeature);
    point(0.5, 0.5);
    line({{0, 0, 0}, {1, 1, 0}});
    loadAll(layer);
    EXPECT_EQ(layer.areaTable.count, 0);
    EXPECT_EQ(layer.centroidTable.count, 1);
    EXPECT_EQ(layer.boundaryTable.count, 1);
    mdlMapTLayer_free(&layer);
}

TEST_F(TopoTest, AreaCellWithIslandIsAnElementArea)
{
    std::unique_ptr<MSElement> el(new MSElement);
    DPoint3d origin{0, 0, 0};
    ASSERT_EQ(mdlCell_create(el.get(), u"FLATE", &origin, 0), 0);
    ASSERT_EQ(mdlMap_attachElementFeature(el.get(), kAreaFeature, 0, 0), 0);
    MSElementDescr *cell = nullptr, *part = nullptr;
    ASSERT_EQ(mdlElmdscr_new(&cell, nullptr, el.get()), 0);
    Points outer{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    Points hole{{0.5, 0.5, 0}, {1.5, 0.5, 0}, {1.5, 1.5, 0}, {0.5, 1.5, 0}};
    ASSERT_EQ(mdlShape_create(el.get(), nullptr, outer.data(), 4, 0), 0);
    ASSERT_EQ(mdlElmdscr_new(&part, cell, el.get()), 0);
    ASSERT_EQ(mdlShape_create(el.get(), nullptr, hole.data(), 4, 0), 0);
    int one = 1;
    // The last property is set on the second shape; the area-element test later reads this
    // property back as the hole flag.
    mdlElement_setProperties(el.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &one);
    ASSERT_EQ(mdlElmdscr_new(&part, cell, el.get()), 0);
    uint32_t pos = mdlElmdscr_add(cell);
    mdlElmdscr_freeAll(&cell);
    ASSERT_NE(pos, 0u);
    positions_.push_back(pos);
    point(0.2, 0.2, kPointFeature);
    point(1, 1, kPointFeature); // in the hole
    loadAll(layer_);

    ASSERT_EQ(layer_.areaTable.count, 1);
    // The cell's shapes make an element area only, with no boundaries.
    EXPECT_EQ(layer_.boundaryTable.count, 0);
    ASSERT_EQ(layer_.centroidTable.count, 2);
    EXPECT_EQ(area(0).filePos, pos);
    ASSERT_EQ(area(0).numIslands, 1);
    // 4 - 1 = 3, and the perimeter adds the hole's 4 to the outer 8.
    EXPECT_NEAR(area(0).surface, 3, 1e-12);
    EXPECT_NEAR(area(0).perimeter, 8 + 4, 1e-12);
    ASSERT_EQ(mdlMapTLayer_associateCentroids(&layer_), 0);
    EXPECT_EQ(area(0).centroid, 0);
    // The second centroid lies in the hole, so it gets no area.
    EXPECT_EQ(layer_.centroidTable.centroids[1].area, MAPTL_NONE);
}

// --- centroids ---------------------------------------------------------------------------

TEST_F(TopoTest, CentroidsGoToTheAreaThatHoldsThem)
{
    line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    line({{0.25, 0.25, 0}, {0.75, 0.25, 0}, {0.75, 0.75, 0}, {0.25, 0.75, 0}, {0.25, 0.25, 0}});
    point(0.1, 0.1, kPointFeature);  // 0: outer area
    point(0.5, 0.5, kPointFeature);  // 1: in the island, so the inner area
    point(2, 2, kPointFeature);      // 2: in no area
    point(0.9, 0.9);                 // 3: second in the outer area, no feature
    point(0.25, 0.5, kPointFeature); // 4: on the island's edge: in neither
    build();
    ASSERT_EQ(layer_.areaTable.count, 2);
    // A pointer into the centroid table, valid until the table is freed.
    const MapTCentroid *c = layer_.centroidTable.centroids;
    int outer = areaAt(0.1, 0.1, 0.75), inner = areaAt(0.5, 0.5, 0.25);
    EXPECT_EQ(c[0].area, outer);
    EXPECT_EQ(area(outer).centroid, 0);
    EXPECT_EQ(area(outer).numCentroids, 2);
    EXPECT_EQ(c[1].area, inner);
    EXPECT_EQ(area(inner).centroid, 1);
    EXPECT_EQ(c[2].area, MAPTL_NONE);
    EXPECT_EQ(c[3].area, outer);
    EXPECT_EQ(c[4].area, MAPTL_NONE);
    // Every centroid and area pair is checked with GEOS: containment must hold exactly when the
    // layer linked them.
    for (int i = 0; i < layer_.centroidTable.count; ++i)
        for (int k = 0; k < layer_.areaTable.count; ++k)
            EXPECT_EQ(geos_.containsProperly(area(k), c[i].point), c[i].area == k) << i << " " << k;

    int cna = -1, cnl = -1, cma = -1, anc = -1, amc = -1;
    MSElementDescr *cnaD = nullptr, *cnlD = nullptr, *ancD = nullptr, *amcD = nullptr;
    // In this layout centroids 2 and 4 lie in no area, centroid 3 has no feature, and the outer
    // area holds two centroids; these match the counts 2, 1 and 1 expected below.
    ASSERT_EQ(mdlMapTLayer_validate(&cnaD, &cna, &cnlD, &cnl, nullptr, &cma, &ancD, &anc, &amcD, &amc, 0, &layer_), 0);
    EXPECT_EQ(cna, 2);
    EXPECT_EQ(cnl, 1);
    EXPECT_EQ(cma, 0);
    EXPECT_EQ(anc, 0);
    EXPECT_EQ(amc, 1);
    // Counts a returned chain by following h.next.
    auto chainLength = [](const MSElementDescr *d) {
        int n = 0;
        for (; d; d = d->h.next)
            ++n;
        return n;
    };
    EXPECT_EQ(chainLength(cnaD), 2);
    EXPECT_EQ(chainLength(cnlD), 1);
    EXPECT_EQ(ancD, nullptr);
    ASSERT_EQ(chainLength(amcD), 1);
    EXPECT_EQ(mdlElement_getType(&amcD->el), SHAPE_ELM);
    // The returned chains belong to the caller and are freed here; ancD is null and needs nothing.
    for (MSElementDescr *d : {cnaD, cnlD, amcD}) {
        MSElementDescr *own = d;
        mdlElmdscr_freeAll(&own);
    }
    // Without the centroid table every area is without centroid.
    mdlMapCentroidTable_free(&layer_.centroidTable);
    EXPECT_EQ(area(outer).centroid, MAPTL_NONE);
    ASSERT_EQ(mdlMapTLayer_validate(nullptr, &cna, nullptr, nullptr, nullptr, nullptr, nullptr, &anc, nullptr, &amc,
                                    0, &layer_),
              0);
    EXPECT_EQ(anc, 2);
    EXPECT_EQ(amc, 0);
}

TEST_F(TopoTest, CreatedCentroidsLieStrictlyInside)
{
    // An L whose centre of mass lies outside it, a ring with an island that
    // holds the ring's centre of mass, and a square.
    line({{0, 0, 0}, {2, 0, 0}, {2, 0.2, 0}, {0.2, 0.2, 0}, {0.2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    line({{10, 0, 0}, {14, 0, 0}, {14, 4, 0}, {10, 4, 0}, {10, 0, 0}});
    line({{11, 1, 0}, {13, 1, 0}, {13, 3, 0}, {11, 3, 0}, {11, 1, 0}});
    line({{20, 0, 0}, {21, 0, 0}, {21, 1, 0}, {20, 1, 0}, {20, 0, 0}});
    // The ring's centre of mass (12, 2) lies in its island, the inner square; this loaded point
    // already sits in that inner square.
    point(11.5, 2, kPointFeature); // already in the inner square
    build();
    ASSERT_EQ(layer_.areaTable.count, 4);
    ASSERT_EQ(mdlMapTLayer_createCentroids(&layer_), 0);
    // One loaded and three created: the inner square keeps its own centroid.
    ASSERT_EQ(layer_.centroidTable.count, 4);
    for (int k = 0; k < layer_.areaTable.count; ++k) {
        ASSERT_NE(area(k).centroid, MAPTL_NONE);
        const MapTCentroid &c = layer_.centroidTable.centroids[area(k).centroid];
        EXPECT_EQ(c.area, k);
        EXPECT_TRUE(geos_.containsProperly(area(k), c.point)) << c.point.x << " " << c.point.y;
    }
    int square = areaAt(20.5, 0.5, 1);
    ASSERT_GE(square, 0);
    const MapTCentroid &c = layer_.centroidTable.centroids[area(square).centroid];
    // For a convex square the created point is its centre, (20.5, 0.5).
    EXPECT_NEAR(c.point.x, 20.5, 1e-12);
    EXPECT_NEAR(c.point.y, 0.5, 1e-12);
    // A created centroid comes from no element, so it has no position and no model.
    EXPECT_EQ(c.filePos, 0u);
    EXPECT_EQ(c.modelRef, MDLHOST_NO_MODEL);
    // Associating again keeps what was created.
    ASSERT_EQ(mdlMapTLayer_associateCentroids(&layer_), 0);
    for (int k = 0; k < layer_.areaTable.count; ++k)
        EXPECT_EQ(area(k).numCentroids, 1);
}

// --- tables --------------------------------------------------------------------------------

TEST_F(TopoTest, RemoveDeletesLeavesNoDanglingReference)
{
    line({{0, 0, 0}, {1, 0, 0}});
    line({{1, 0, 0}, {1, 1, 0}});
    line({{1, 1, 0}, {0, 1, 0}});
    line({{0, 1, 0}, {0, 0, 0}});
    // The right square as one line string, sharing the side (1,0)-(1,1) with the left square.
    line({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}});
    point(0.5, 0.5);
    point(1.5, 0.5);
    build();
    ASSERT_EQ(layer_.areaTable.count, 2);
    int left = areaAt(0.5, 0.5, 1);
    // Two areas at indices 0 and 1, so the right one is whichever the left is not.
    int right = 1 - left;
    // The point (1.5, 0.5) is centroid 1 and lies in the right square.
    ASSERT_EQ(area(right).centroid, 1);
    // The left square's first side, the left area and the first centroid go.
    layer_.boundaryTable.boundaries[0].flags |= MAPTL_FLAG_DELETED;
    area(left).flags |= MAPTL_FLAG_DELETED;
    layer_.centroidTable.centroids[0].flags |= MAPTL_FLAG_DELETED;
    // Kept by position because boundary indices shift once the deleted entries leave.
    uint32_t sharedPos = layer_.boundaryTable.boundaries[1].filePos;
    ASSERT_EQ(mdlMapTLayer_removeDeletes(&layer_), 0);

    // Five boundaries minus the one marked deleted.
    ASSERT_EQ(layer_.boundaryTable.count, 4);
    ASSERT_EQ(layer_.areaTable.count, 1);
    ASSERT_EQ(layer_.centroidTable.count, 1);
    const MapTArea &a = area(0);
    // The surviving area and centroid have both moved to index 0, and their links to each other
    // were renumbered with them.
    EXPECT_EQ(a.centroid, 0);
    EXPECT_EQ(layer_.centroidTable.centroids[0].area, 0);
    // The right square's ring: the shared side and the line string.
    EXPECT_EQ(a.outer.numBoundaries, 2);
    bool sharedSeen = false;
    for (int i = 0; i < a.outer.numBoundaries; ++i) {
        ASSERT_GE(a.outer.boundaries[i].boundary, 0);
        ASSERT_LT(a.outer.boundaries[i].boundary, layer_.boundaryTable.count);
        sharedSeen |= layer_.boundaryTable.boundaries[a.outer.boundaries[i].boundary].filePos == sharedPos;
    }
    EXPECT_TRUE(sharedSeen);

    // A centroid whose area went loses its link.
    area(0).flags |= MAPTL_FLAG_DELETED;
    // Deleting the last area must also clear the link held by the centroid that lay in it.
    ASSERT_EQ(mdlMapTLayer_removeDeletes(&layer_), 0);
    EXPECT_EQ(layer_.areaTable.count, 0);
    EXPECT_EQ(layer_.centroidTable.centroids[0].area, MAPTL_NONE);
}

TEST_F(TopoTest, CopyKeepsElementIdentitiesAndStandsAlone)
{
    line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, kLineFeature);
    line({{0.25, 0.25, 0}, {0.75, 0.25, 0}, {0.75, 0.75, 0}, {0.25, 0.75, 0}, {0.25, 0.25, 0}});
    point(0.1, 0.1, kPointFeature);
    shape({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}}, kAreaFeature);
    build();
    // The copy must be a separate layer; copying a layer onto itself is refused, as the null-input
    // test shows.
    ASSERT_EQ(mdlMapTLayer_copy(&copy_, &layer_, "KOPI"), 0);
    EXPECT_STREQ(copy_.name, "KOPI");
    ASSERT_EQ(copy_.boundaryTable.count, layer_.boundaryTable.count);
    ASSERT_EQ(copy_.centroidTable.count, layer_.centroidTable.count);
    ASSERT_EQ(copy_.areaTable.count, layer_.areaTable.count);
    for (int i = 0; i < layer_.boundaryTable.count; ++i) {
        const MapTBoundary &a = layer_.boundaryTable.boundaries[i], &b = copy_.boundaryTable.boundaries[i];
        EXPECT_EQ(a.filePos, b.filePos);
        EXPECT_EQ(a.modelRef, b.modelRef);
        ASSERT_EQ(a.numAttributes, b.numAttributes);
        // Point arrays are allocated again, not shared with the source.
        EXPECT_NE(a.points, b.points);
        for (int k = 0; k < a.numAttributes; ++k)
            EXPECT_EQ(a.attributes[k], b.attributes[k]);
    }
    const MapTCentroid &c = copy_.centroidTable.centroids[0];
    EXPECT_EQ(c.filePos, layer_.centroidTable.centroids[0].filePos);
    EXPECT_EQ(mdlMap_firstFeatureMslink(c.attributes, c.numAttributes), 11);
    EXPECT_EQ(c.area, layer_.centroidTable.centroids[0].area);
    for (int k = 0; k < layer_.areaTable.count; ++k) {
        EXPECT_EQ(copy_.areaTable.areas[k].filePos, area(k).filePos);
        EXPECT_EQ(copy_.areaTable.areas[k].numIslands, area(k).numIslands);
        EXPECT_EQ(copy_.areaTable.areas[k].outer.numBoundaries, area(k).outer.numBoundaries);
    }
    // The copy's tables are its own: freeing its areas leaves the source's,
    // and clears only the copy's centroid links.
    mdlMapAreaTable_free(&copy_.areaTable);
    EXPECT_EQ(copy_.areaTable.count, 0);
    EXPECT_EQ(copy_.centroidTable.centroids[0].area, MAPTL_NONE);
    EXPECT_NE(layer_.centroidTable.centroids[0].area, MAPTL_NONE);
    // Rebuilt from the copy's own boundaries: two built areas, because the element area from the
    // shape is not rebuilt.
    ASSERT_EQ(mdlMapTLayer_buildAreas(&copy_, 0, 1), 0);
    EXPECT_EQ(copy_.areaTable.count, 2);
    // The source is freed before the copy is read, so the copy must own all its storage.
    mdlMapTLayer_free(&layer_);
    int held = copy_.centroidTable.centroids[0].area;
    ASSERT_NE(held, MAPTL_NONE);
    // Centroid 0 at (0.1, 0.1) lies in the outer area, whose island is the inner square.
    EXPECT_EQ(copy_.areaTable.areas[held].numIslands, 1);
    expectRingsHold(copy_);
}

// The export's use: element areas stay in the loaded layer, a copy builds
// areas from the boundaries, and the two meet through the centroid's
// element and measure alike.
TEST_F(TopoTest, BuiltAreaMeetsItsElementAreaThroughTheCentroid)
{
    Points ring{{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {1.5, 2.5, 0}, {0, 2, 0}};
    // Five corners, closed by the shape itself: a 3 by 2 rectangle with a 0.5 high gable, surface
    // 6.75.
    uint32_t element = shape(ring, kAreaFeature);
    // The same ring as boundaries, starting elsewhere and partly reversed.
    line({{3, 0, 0}, {3, 2, 0}, {1.5, 2.5, 0}}, kLineFeature);
    line({{0, 2, 0}, {1.5, 2.5, 0}}, kLineFeature);
    line({{0, 2, 0}, {0, 0, 0}, {3, 0, 0}}, kLineFeature);
    uint32_t pt = point(1, 1, kPointFeature);
    // The shape loads as an element area, the three lines as boundaries, the point as a centroid.
    loadAll(layer_);
    ASSERT_EQ(layer_.areaTable.count, 1);
    ASSERT_EQ(layer_.boundaryTable.count, 3);
    ASSERT_EQ(mdlMapTLayer_copy(&copy_, &layer_, "KOPI"), 0);
    // Emptied so buildAreas makes areas from the boundaries only, without the element area from
    // the shape.
    mdlMapAreaTable_free(&copy_.areaTable);
    ASSERT_EQ(mdlMapTLayer_buildAreas(&copy_, 0, 1), 0);
    // Links the point to the element area in the source layer; the copy got its link when it built
    // its areas.
    ASSERT_EQ(mdlMapTLayer_associateCentroids(&layer_), 0);
    ASSERT_EQ(copy_.areaTable.count, 1);
    const MapTArea &built = copy_.areaTable.areas[0];
    ASSERT_NE(built.centroid, MAPTL_NONE);
    const MapTCentroid &c = copy_.centroidTable.centroids[built.centroid];
    EXPECT_EQ(c.filePos, pt);
    const MapTArea &own = area(0);
    EXPECT_EQ(own.filePos, element);
    ASSERT_NE(own.centroid, MAPTL_NONE);
    EXPECT_EQ(layer_.centroidTable.centroids[own.centroid].filePos, c.filePos);
    // Both ways of measuring the same ring must agree within the tolerance.
    EXPECT_LT(std::fabs(built.surface - own.surface), layer_.tolerance);
    EXPECT_LT(std::fabs(built.perimeter - own.perimeter), layer_.tolerance);
    // The five corners, with the boundaries' shared end points taken once, plus the closing repeat
    // of the first.
    EXPECT_EQ(built.outer.numVertices, 6);
    expectRingsHold(copy_);
}

// --- area elements ----------------------------------------------------------------------------

TEST_F(TopoTest, AddExtendedMakesComplexShapesAndHoleCells)
{
    line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    line({{0.25, 0.25, 0}, {0.75, 0.25, 0}, {0.75, 0.75, 0}, {0.25, 0.75, 0}, {0.25, 0.25, 0}});
    build();
    ASSERT_EQ(layer_.areaTable.count, 2);
    std::unique_ptr<MSElement> templ(new MSElement);
    Points unit{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    // The template supplies the symbology for the elements written.
    ASSERT_EQ(mdlShape_create(templ.get(), nullptr, unit.data(), 5, -1), 0);
    uint32_t color = 3, weight = 2;
    int32_t style = 1;
    // Colour 3 is checked on every written shape below.
    mdlElement_setSymbology(templ.get(), &color, &weight, &style);
    struct Case {
        int fill;
    } cases[] = {{1}, {0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fill);
        // Run once filled and once unfilled; each run writes every area and sets its position.
        ASSERT_EQ(mdlMapAreaTable_addExtended(&layer_.areaTable, templ.get(), 0, 0, 0, 1, 1, 0, 0, c.fill), 0);
        for (int k = 0; k < 2; ++k) {
            const MapTArea &a = area(k);
            ASSERT_NE(a.filePos, 0u);
            MSElementDescr *d = nullptr;
            ASSERT_GT(mdlElmdscr_read(&d, a.filePos, 0, 0, nullptr), 0u);
            const MSElementDescr *shapeD = d;
            // An area with an island is written as a cell whose first child is the complex shape
            // and whose next child is the hole.
            if (a.numIslands > 0) {
                ASSERT_EQ(mdlElement_getType(&d->el), CELL_HEADER_ELM);
                shapeD = d->h.firstElem;
                ASSERT_NE(shapeD, nullptr);
                ASSERT_NE(shapeD->h.next, nullptr);
                int hole = 0;
                mdlElement_getProperties(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &hole,
                                         &shapeD->h.next->el);
                EXPECT_EQ(hole, 1);
            }
            ASSERT_EQ(mdlElement_getType(&shapeD->el), CMPLX_SHAPE_ELM);
            uint32_t got = 0;
            mdlElement_getSymbology(&got, nullptr, nullptr, &shapeD->el);
            EXPECT_EQ(got, 3u);
            EXPECT_EQ(mdlElement_isFilled(&shapeD->el, nullptr) != 0, c.fill == 1);
            double surface = 0;
            // The element's measured surface must equal the area's surface, which for the outer
            // area already leaves the hole out: 0.75.
            ASSERT_EQ(mdlMeasure_areaProperties(nullptr, &surface, nullptr, d, 0), 0);
            EXPECT_NEAR(surface, a.surface, 1e-9);
            mdlElmdscr_freeAll(&d);
        }
    }
}

// --- map-modify --------------------------------------------------------------------------------

int callbackCalls;
// The boundary count seen by the callback shows what the fence load had finished before calling
// back.
int callbackBoundaries;
MapTLayer *callbackLayer;
// Stands in the control block as the map-modify function; returns 0.
int countLoaded()
{
    ++callbackCalls;
    callbackBoundaries = callbackLayer->boundaryTable.count;
    return 0;
}

TEST_F(TopoTest, ModifyFenceLoadsTheFenceThenCallsBack)
{
    // A closed triangle wholly inside the fence below.
    uint32_t inside = line({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    // Starts inside the fence and ends outside it, so only fence overlap takes it.
    uint32_t crossing = line({{0.5, 0.5, 0}, {9, 9, 0}});
    line({{8, 8, 0}, {9, 8, 0}});
    // These elements are reached through the fence, not loadAll, so the recorded positions are
    // dropped.
    positions_.clear();
    Points fence{{-1, -1, 0}, {2, -1, 0}, {2, 2, 0}, {-1, 2, 0}};
    ASSERT_EQ(mdlFence_fromPoints(fence.data(), 4, 0), 0);
    struct Case {
        int overlap;
        std::vector<uint32_t> loaded;
    } cases[] = {{0, {inside}}, {1, {inside, crossing}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.overlap);
        mdlMapTLayer_free(&layer_);
        ASSERT_EQ(mdlParams_setLock(LOCK_FENCE_OVERLAP, c.overlap), 0);
        // modifyInit comes before the callback fields are set, because it clears the callback, as
        // shown near the end.
        ASSERT_EQ(mdlMap_modifyInit(0, 1, 65535, 0, 0), 0);
        GeoControlBlock *fcb = mdlhost_gisControlBlock();
        fcb->mapModifyFunction = countLoaded;
        fcb->mapModifyArgument = &layer_;
        fcb->mapModifyFlags = 1;
        callbackCalls = 0;
        callbackLayer = &layer_;
        ASSERT_EQ(mdlMap_modifyFence(mdlMapTLayer_loadDscr, 10, 11), 0);
        EXPECT_EQ(callbackCalls, 1);
        // The count is taken inside the callback, so loading was complete before it ran.
        ASSERT_EQ(callbackBoundaries, static_cast<int>(c.loaded.size()));
        for (size_t i = 0; i < c.loaded.size(); ++i)
            EXPECT_EQ(layer_.boundaryTable.boundaries[i].filePos, c.loaded[i]);
    }
    // The lock is put back so the overlap setting does not outlast the test.
    mdlParams_setLock(LOCK_FENCE_OVERLAP, 0);
    // Without a fence nothing is loaded, and the command still ends.
    mdlFence_clear();
    mdlMapTLayer_free(&layer_);
    callbackCalls = 0;
    // With no fence the call still succeeds and still calls back, with nothing loaded.
    ASSERT_EQ(mdlMap_modifyFence(mdlMapTLayer_loadDscr, 10, 11), 0);
    EXPECT_EQ(callbackCalls, 1);
    EXPECT_EQ(callbackBoundaries, 0);
    // modifyInit forgets the callback.
    ASSERT_EQ(mdlMap_modifyInit(0, 1, 65535, 0, 0), 0);
    ASSERT_EQ(mdlMap_modifyFence(mdlMapTLayer_loadDscr, 10, 11), 0);
    EXPECT_EQ(callbackCalls, 1);
    // A null loading function is refused.
    EXPECT_NE(mdlMap_modifyFence(nullptr, 10, 11), 0);
    // With the project closed, both calls fail.
    mdlMapProject_close();
    EXPECT_NE(mdlMap_modifyInit(0, 1, 65535, 0, 0), 0);
    EXPECT_NE(mdlMap_modifyFence(mdlMapTLayer_loadDscr, 10, 11), 0);
}

// --- geometry -----------------------------------------------------------------------------------

TEST_F(TopoTest, PointsColinearWithinOneResolutionUnit)
{
    struct Case {
        DPoint3d p0, p1, p2;
        int colinear;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1},
        {{0, 0, 0}, {1, 0.0009, 0}, {2, 0, 0}, 1},
        {{0, 0, 0}, {1, 0.002, 0}, {2, 0, 0}, 0},
        {{0, 0, 0}, {3, 0, 0}, {2, 0, 0}, 0},  // beyond the end
        {{0, 0, 0}, {-1, 0, 0}, {2, 0, 0}, 0}, // before the start
        {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, 1},  // on the end
        {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, 1},
        {{1, 1, 0}, {1.5, 1, 0}, {1, 1, 0}, 0},
    };
    // p1 is tested against the segment p0 to p2: within 0.001 and between the end points counts,
    // ends included; when all three points coincide it counts, and a point 0.5 off a zero-length
    // segment does not.
    for (const Case &c : cases)
        EXPECT_EQ(mdlMapGeom_pointsColinear(&c.p0, &c.p1, &c.p2), c.colinear) << c.p1.x << " " << c.p1.y;
}

// A point against a polygon: inside, outside, on an edge or a corner
// within one resolution unit (0.001 here), in a concave notch, and with
// the closing point given or left out.
TEST_F(TopoTest, PointInShapeInsideOnAndOutside)
{
    // A U: the notch (4..6, 4..10) is outside.
    const DPoint3d u[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {6, 10, 0}, {6, 4, 0}, {4, 4, 0}, {4, 10, 0}, {0, 10, 0}};
    struct Case {
        DPoint3d p;
        int want;
    } cases[] = {
        {{2, 2, 5}, 1},        // inside, whatever its height
        {{5, 7, 0}, -1},       // in the notch
        {{11, 5, 0}, -1},      // right of it
        {{5, 0, 0}, 0},        // on the bottom edge
        {{5, 0.0009, 0}, 0},   // within one unit of it
        {{5, -0.002, 0}, -1},  // beyond
        {{5, 0.002, 0}, 1},    // just inside
        {{10, 10, 0}, 0},      // a corner
        {{6, 7, 0}, 0},        // the notch's side
        {{2, 10, 0}, 0},       // the top edge of a leg
        {{-1, 4, 0}, -1},      // level with the notch's bottom, outside
        {{8, 4, 0}, 1},        // level with the notch's bottom, inside
    };
    // Results must not depend on whether the closing point is repeated.
    for (bool closed : {false, true}) {
        std::vector<DPoint3d> shape(std::begin(u), std::end(u));
        if (closed)
            shape.push_back(u[0]);
        // 1 means inside, 0 on an edge or corner within the tolerance, and -1 outside; the point's
        // z plays no part.
        for (const Case &c : cases)
            EXPECT_EQ(mdlMapGeom_pointInShape(&c.p, shape.data(), int(shape.size())), c.want)
                << c.p.x << " " << c.p.y << (closed ? " closed" : " open");
    }
    const DPoint3d p{1, 1, 0};
    // Fewer than three vertices, or a null point or vertex list, give -1.
    EXPECT_EQ(mdlMapGeom_pointInShape(&p, u, 2), -1);
    EXPECT_EQ(mdlMapGeom_pointInShape(nullptr, u, 8), -1);
    EXPECT_EQ(mdlMapGeom_pointInShape(&p, nullptr, 8), -1);
}

TEST_F(TopoTest, NullAndEmptyInputsAreRefusedQuietly)
{
    // A null layer, null parameters or a negative first tolerance argument are refused.
    EXPECT_NE(mdlMapTLayer_init(nullptr, nullptr, 0, 0), 0);
    MapTLayer layer{};
    EXPECT_NE(mdlMapTLayer_init(&layer, nullptr, 1, 1), 0);
    int32_t params[MAPTL_PARAM_WORDS] = {2, 2, 2};
    EXPECT_NE(mdlMapTLayer_init(&layer, params, -1, 1), 0);
    ASSERT_EQ(mdlMapTLayer_init(&layer, params, 0, 0), 0);
    // An empty layer builds nothing and creates no centroids, and both succeed.
    EXPECT_EQ(mdlMapTLayer_buildAreas(&layer, 0, 1), 0);
    EXPECT_EQ(mdlMapTLayer_createCentroids(&layer), 0);
    // A null element is reported as no change.
    EXPECT_EQ(mdlMapTLayer_loadDscr(nullptr, &layer, 0, nullptr, nullptr), MODIFY_STATUS_NOCHANGE);
    EXPECT_NE(mdlMapTLayer_copy(&layer, &layer, "X"), 0);
    EXPECT_NE(mdlMapTLayer_buildAreas(nullptr, 0, 1), 0);
    mdlMapTLayer_free(&layer);
    // The free functions accept null and do nothing.
    mdlMapTLayer_free(nullptr);
    mdlMapAreaTable_free(nullptr);
    mdlMapCentroidTable_free(nullptr);
}

} // namespace
