// The range accumulator: the one rule every element range, view box and
// feature envelope is grown by, NaN and infinities included.
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dgn_int.h"
#include "dgnelem_int.h"

namespace {

using mdlhost::dgn::RangeAccumulator;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A point, or a range when isRange is set.
struct Input {
    DPoint3d low;
    DPoint3d high{};
    bool isRange = false;
};

Input point(double x, double y, double z) { return {{x, y, z}}; }
Input range(DPoint3d low, DPoint3d high) { return {low, high, true}; }

// Equal, NaN matching NaN, and the sign of a zero counting.
bool same(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

TEST(RangeAccumulator, OneRuleForPointsRangesNaNAndInfinities)
{
    const DPoint3d untouched{7, 7, 7};
    const struct {
        const char *name;
        std::vector<Input> inputs;
        bool any;
        DPoint3d low, high;
    } cases[] = {
        {"nothing", {}, false, untouched, untouched},
        {"one point", {point(1, 2, 3)}, true, {1, 2, 3}, {1, 2, 3}},
        {"points", {point(1, 5, -1), point(3, -2, 0), point(2, 2, 2)}, true, {1, -2, -1}, {3, 5, 2}},
        {"NaN among points", {point(0, 0, 0), point(kNaN, kNaN, kNaN), point(1, 1, 1)}, true, {0, 0, 0}, {1, 1, 1}},
        {"NaN in the first point", {point(kNaN, 1, 1), point(2, kNaN, 3), point(4, 5, kNaN)}, true, {2, 1, 1},
         {4, 5, 3}},
        {"an axis never a number", {point(kNaN, 1, 2), point(kNaN, 3, 4)}, true, {kNaN, 1, 2}, {kNaN, 3, 4}},
        {"all NaN", {point(kNaN, kNaN, kNaN), point(kNaN, kNaN, kNaN)}, true, {kNaN, kNaN, kNaN},
         {kNaN, kNaN, kNaN}},
        {"infinities widen", {point(-kInf, 0, 1), point(kInf, 1, kInf), point(0, -kInf, 0)}, true,
         {-kInf, -kInf, 0}, {kInf, 1, kInf}},
        {"an infinity alone", {point(kInf, -kInf, 0)}, true, {kInf, -kInf, 0}, {kInf, -kInf, 0}},
        {"ranges", {range({0, 0, 0}, {1, 1, 1}), range({-1, 2, 0}, {0, 3, 5})}, true, {-1, 0, 0}, {1, 3, 5}},
        {"a range with NaN", {range({kNaN, 0, 0}, {kNaN, 1, 1}), point(2, kNaN, 5)}, true, {2, 0, 0}, {2, 1, 5}},
        {"an inverted range is kept", {range({2, 0, 0}, {1, 0, 0})}, true, {2, 0, 0}, {1, 0, 0}},
        {"a tie keeps the range's value", {point(0, 0, 0), point(-0.0, -0.0, -0.0)}, true, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RangeAccumulator acc;
        for (const Input &in : c.inputs) {
            if (in.isRange)
                acc.add(DRange3d{in.low, in.high});
            else
                acc.add(in.low);
        }
        EXPECT_EQ(acc.any(), c.any);
        DRange3d out{untouched, untouched};
        EXPECT_EQ(acc.get(out), c.any);
        EXPECT_TRUE(same(out.low.x, c.low.x)) << out.low.x;
        EXPECT_TRUE(same(out.low.y, c.low.y)) << out.low.y;
        EXPECT_TRUE(same(out.low.z, c.low.z)) << out.low.z;
        EXPECT_TRUE(same(out.high.x, c.high.x)) << out.high.x;
        EXPECT_TRUE(same(out.high.y, c.high.y)) << out.high.y;
        EXPECT_TRUE(same(out.high.z, c.high.z)) << out.high.z;
    }
}

// A curve's range found without stroking it is the range of its stroke, bit
// for bit: spans at the ends of the range, flat and constant axes, signed
// zeros, NaN and infinities, and too few points to have spans; each axis of
// a span is sampled on its own.
TEST(CurveRange, SameAsTheRangeOfTheStroke)
{
    auto wave = [](int n, double amp) {
        std::vector<DPoint3d> v;
        for (int i = 0; i < n; ++i) v.push_back({5e8 + i * 310.0, 6.6e9 + amp * ((i * 17) % 211), 0});
        return v;
    };
    std::vector<std::pair<std::string, std::vector<DPoint3d>>> curves = {
        {"map-like", wave(64, 10)},
        {"straight", wave(40, 0)},
        {"overshoot at the ends", {{0, 0, 0}, {0, 0, 0}, {1, 10, 5}, {2, -10, -5}, {3, 10, 5}, {4, -10, 0}, {4, 0, 0}}},
        {"overshoot beyond the highest stored point",
         {{0, 0, 0}, {0, 0, 0}, {0, 9, 0}, {0, 9, 0}, {0, 0, 0}, {0, 9.5, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"signed zeros", {{-0.0, 0, -0.0}, {0, -0.0, 0}, {-0.0, 0, 0}, {0, -0.0, -0.0}, {-0.0, 0, 0}, {0, 0, -0.0}}},
        {"NaN", {{0, 0, 0}, {1, 1, 1}, {2, kNaN, 2}, {3, 3, 3}, {4, 4, kNaN}, {5, 5, 5}, {6, 6, 6}, {7, 7, 7}}},
        {"infinity", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {kInf, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}}},
        {"huge", {{1e308, 0, 0}, {-1e308, 1, 0}, {1e308, 2, 0}, {-1e308, 3, 0}, {1e308, 4, 0}, {-1e308, 5, 0}}},
        {"finite axes whose sum is not",
         {{1e308, 1e308, 0}, {1e308, 1e308, 1}, {9e307, 1e308, -0.0}, {1e308, 9e307, 0}, {8e307, 1e308, 0},
          {1e308, 1e308, 1}, {1e308, 1e308, 0}}},
        {"five points", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}},
    };
    { // control points far outside the stored points' range, on one axis
        // flat between them
        std::vector<DPoint3d> v = wave(40, 1);
        for (DPoint3d &p : v) p.z = 7;
        v.front() = {-1e4, 6.6e9 + 1e4, -50};
        v.back() = {5e8 + 1e6, 6.6e9 - 1e4, 50};
        curves.emplace_back("control points far out", v);
    }
    { // flat on every axis, signed zeros between the stored points
        std::vector<DPoint3d> v;
        for (int i = 0; i < 12; ++i) v.push_back({i % 2 ? -0.0 : 0.0, 3, i % 3 ? 0.0 : -0.0});
        curves.emplace_back("flat with signed zeros", v);
    }
    for (int hump = 1; hump < 60; hump += 7) { // a peak inside a long curve
        std::vector<DPoint3d> v = wave(64, 0);
        v[size_t(hump)].y += 1000;
        v[size_t(hump) + 1].z -= 3;
        curves.emplace_back("hump at " + std::to_string(hump), v);
    }
    // Seeded random curves: steps one way then the other, jumps, runs
    // that touch their extremes again, a coarse grid so that ties come up.
    std::mt19937_64 r(77);
    for (int c = 0; c < 300; ++c) {
        const int n = 6 + int(r() % 40);
        const double grid = c % 3 == 0 ? 1 : c % 3 == 1 ? 0.25 : 1e-3;
        std::vector<DPoint3d> v;
        double at[3] = {0, 0, 0};
        for (int i = 0; i < n; ++i) {
            for (double &a : at) {
                const uint64_t k = r() % 16;
                a += k < 6 ? double(k) : k < 12 ? -double(k - 6) : k < 15 ? 0 : double(int64_t(r() % 200) - 100);
            }
            v.push_back({at[0] * grid, at[1] * grid, at[2] * grid});
        }
        curves.emplace_back("random " + std::to_string(c), v);
    }
    for (const auto &[name, pts] : curves) {
        for (int perSpan : {1, 2, 8, 20}) {
            std::vector<DPoint3d> stroke;
            mdlhost::dgn::strokeCurve(pts.data(), int(pts.size()), perSpan, stroke);
            RangeAccumulator a, b;
            for (const DPoint3d &p : stroke) a.add(p);
            mdlhost::dgn::curveRange(pts.data(), int(pts.size()), perSpan, b);
            DRange3d ra{}, rb{};
            ASSERT_EQ(a.get(ra), b.get(rb)) << name;
            const double x[] = {ra.low.x, ra.low.y, ra.low.z, ra.high.x, ra.high.y, ra.high.z};
            const double y[] = {rb.low.x, rb.low.y, rb.low.z, rb.high.x, rb.high.y, rb.high.z};
            for (int i = 0; i < 6; ++i) EXPECT_TRUE(same(x[i], y[i])) << name << " per span " << perSpan << " " << i;
        }
    }
}

} // namespace
