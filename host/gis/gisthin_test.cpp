/*
 * Tests mdlMapGeom_thin through a helper that thins a copy of the points and trims it to the count
 * returned. A table of small cases pins which points survive at and around the tolerance. A
 * stroked circle checks that a long closed line shrinks but stays closed, and a last test checks
 * that bad arguments are refused.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "gis/mdlgis.h"

namespace {

// The points are taken by value, so each case's input stays as written; the count written back
// sets the result's size.
std::vector<DPoint3d> thinned(std::vector<DPoint3d> pts, double tolerance)
{
    int n = static_cast<int>(pts.size());
    EXPECT_EQ(mdlMapGeom_thin(pts.data(), &n, tolerance), 0);
    pts.resize(static_cast<size_t>(n));
    return pts;
}

TEST(MapGeomThin, KeepsEndsAndCornersDropsPointsWithinTolerance)
{
    // Each case lists the exact survivors. The spike case checks the distance to the segment:
    // (-5,0) lies on the line through the ends (0,0) and (1,0), but 5 from the segment, so it
    // stays.
    struct Case {
        const char *name;
        std::vector<DPoint3d> in;
        double tolerance;
        std::vector<DPoint3d> out;
    } cases[] = {
        {"straight run", {{0, 0, 0}, {1, 0.05, 0}, {2, -0.05, 0}, {3, 0, 0}}, 0.1, {{0, 0, 0}, {3, 0, 0}}},
        {"a bump above the tolerance stays", {{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}}, 0.1, {{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}}},
        {"exactly the tolerance goes", {{0, 0, 0}, {1, 0.1, 0}, {2, 0, 0}}, 0.1, {{0, 0, 0}, {2, 0, 0}}},
        {"zero tolerance keeps every corner", {{0, 0, 0}, {1, 1e-9, 0}, {2, 0, 0}}, 0, {{0, 0, 0}, {1, 1e-9, 0}, {2, 0, 0}}},
        {"closed square keeps its corners and closing point",
         {{0, 0, 0}, {5, 0.01, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
         0.1,
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}},
        {"two points", {{0, 0, 0}, {1, 1, 0}}, 5, {{0, 0, 0}, {1, 1, 0}}},
        {"a spike back past the end is measured to the segment, not the line",
         {{0, 0, 0}, {10, 0, 0}, {-5, 0, 0}, {1, 0, 0}},
         0.1,
         {{0, 0, 0}, {10, 0, 0}, {-5, 0, 0}, {1, 0, 0}}},
    };
    for (const Case &c : cases) {
        std::vector<DPoint3d> got = thinned(c.in, c.tolerance);
        ASSERT_EQ(got.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, c.out[i].x) << c.name << " " << i;
            EXPECT_EQ(got[i].y, c.out[i].y) << c.name << " " << i;
        }
    }
}

TEST(MapGeomThin, LongWigglyLineFallsBelowTheElementLimit)
{
    // A stroked circle of 20000 points within 0.5 of a 64-gon.
    std::vector<DPoint3d> pts;
    for (int i = 0; i <= 20000; ++i) {
        double a = 2 * M_PI * i / 20000.0;
        pts.push_back({1000 * std::cos(a), 1000 * std::sin(a), 0});
    }
    // Making the last point equal the first gives the first span zero length, so distances are
    // measured from that single point.
    pts.back() = pts.front();
    std::vector<DPoint3d> got = thinned(pts, 1.0);
    EXPECT_LT(got.size(), 5000u);
    EXPECT_GT(got.size(), 8u);
    // A closed line must stay closed, because both end points are always kept.
    EXPECT_EQ(got.front().x, got.back().x);
    EXPECT_EQ(got.front().y, got.back().y);
}

TEST(MapGeomThin, RefusesBadArguments)
{
    DPoint3d p[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    int n = 3;
    EXPECT_NE(mdlMapGeom_thin(nullptr, &n, 1), 0);
    EXPECT_NE(mdlMapGeom_thin(p, nullptr, 1), 0);
    EXPECT_NE(mdlMapGeom_thin(p, &n, -1), 0);
    EXPECT_NE(mdlMapGeom_thin(p, &n, NAN), 0);
    // A negative count is refused and left as it was; zero points succeed with nothing to do.
    n = -1;
    EXPECT_NE(mdlMapGeom_thin(p, &n, 1), 0);
    EXPECT_EQ(n, -1);
    n = 0;
    EXPECT_EQ(mdlMapGeom_thin(p, &n, 1), 0);
    EXPECT_EQ(n, 0);
}

} // namespace
