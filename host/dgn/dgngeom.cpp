// Geometry of element records: ranges, ellipse and curve evaluation, text boxes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dgn_int.h"
#include "dgnelem_int.h"

namespace mdlhost::dgn {

bool RangeAccumulator::get(DRange3d &out) const
{
    if (!any_) return false;
    out.low = low_;
    out.high = high_;
    // An axis still at [+inf, -inf] got no number (or only that empty
    // interval): NaN, which the store and the envelopes read as no extent.
    auto settle = [](double &low, double &high) {
        if (low == kInf && high == -kInf) low = high = std::numeric_limits<double>::quiet_NaN();
    };
    settle(out.low.x, out.high.x);
    settle(out.low.y, out.high.y);
    settle(out.low.z, out.high.z);
    return true;
}

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Is angle a (any value) within the sweep from start (signed)?
bool angleInSweep(double a, double start, double sweep)
{
    if (std::fabs(sweep) >= kTwoPi) return true;
    double d = sweep >= 0 ? a - start : start - a;
    d = std::fmod(d, kTwoPi);
    if (d < 0) d += kTwoPi;
    return d <= std::fabs(sweep);
}

void ellipseRange(const Ellipse_elm &e, RangeAccumulator &acc)
{
    acc.add(ellipsePoint(e, e.start));
    acc.add(ellipsePoint(e, e.start + e.sweep));
    // Each coordinate c(t) = o + m[i][0] a cos t + m[i][1] b sin t is extreme
    // where tan t = m[i][1] b / (m[i][0] a).
    for (int i = 0; i < 3; ++i) {
        double p = e.rotation.form3d[i][0] * e.primary;
        double q = e.rotation.form3d[i][1] * e.secondary;
        if (p == 0 && q == 0) continue;
        double t = std::atan2(q, p);
        for (double a : {t, t + kTwoPi / 2}) {
            if (angleInSweep(a, e.start, e.sweep)) acc.add(ellipsePoint(e, a));
        }
    }
}

} // namespace

DPoint3d rotate(const RotMatrix &m, const DPoint3d &p)
{
    const auto &f = m.form3d;
    return DPoint3d{f[0][0] * p.x + f[0][1] * p.y + f[0][2] * p.z,
                    f[1][0] * p.x + f[1][1] * p.y + f[1][2] * p.z,
                    f[2][0] * p.x + f[2][1] * p.y + f[2][2] * p.z};
}

DPoint3d ellipsePoint(const Ellipse_elm &e, double angle)
{
    DPoint3d local{e.primary * std::cos(angle), e.secondary * std::sin(angle), 0};
    DPoint3d w = rotate(e.rotation, local);
    return DPoint3d{e.origin.x + w.x, e.origin.y + w.y, e.origin.z + w.z};
}

void strokeEllipse(const Ellipse_elm &e, int n, std::vector<DPoint3d> &out)
{
    if (n < 2) n = 2;
    for (int i = 0; i < n; ++i) out.push_back(ellipsePoint(e, e.start + e.sweep * i / (n - 1)));
}

namespace {

// Point k of perSpan on the span p1 -> p2 of a Catmull-Rom spline.
DPoint3d curveSample(const DPoint3d &p0, const DPoint3d &p1, const DPoint3d &p2, const DPoint3d &p3, int k,
                     int perSpan)
{
    double t = static_cast<double>(k) / perSpan, t2 = t * t, t3 = t2 * t;
    auto c = [&](double a0, double a1, double a2, double a3) {
        return 0.5 * (2 * a1 + (-a0 + a2) * t + (2 * a0 - 5 * a1 + 4 * a2 - a3) * t2 +
                      (-a0 + 3 * a1 - 3 * a2 + a3) * t3);
    };
    return DPoint3d{c(p0.x, p1.x, p2.x, p3.x), c(p0.y, p1.y, p2.y, p3.y), c(p0.z, p1.z, p2.z, p3.z)};
}

// Can no point of the span on this axis reach lo or hi?  A point is a mix
// of p1 and p2 plus at most 0.075 of p0 - p1 and of p3 - p2 (the negative
// weights, t (1 - t)^2 / 2 and t^2 (1 - t) / 2), given a margin for
// rounding (margin: 1e-12 of the largest magnitude of the four or more).
// An axis where all four are equal gives that value, which the stored point
// before the span already gave.
inline bool spanInside(double a0, double a1, double a2, double a3, double lo, double hi, double margin)
{
    if (a0 == a1 && a1 == a2 && a2 == a3) return true;
    double reach = 0.08 * (std::fabs(a0 - a1) + std::fabs(a3 - a2)) + margin;
    return std::min(a1, a2) - reach > lo && std::max(a1, a2) + reach < hi;
}

} // namespace

void strokeCurve(const DPoint3d *s, int numStored, int perSpan, std::vector<DPoint3d> &out)
{
    // Stored points 0, 1, n-2 and n-1 are control points; the curve runs
    // through 2 .. n-3 as a Catmull-Rom spline, the control points giving
    // the neighbours of the end points.
    if (numStored < 6) {
        for (int i = 2; i < numStored - 2; ++i) out.push_back(s[i]);
        return;
    }
    if (perSpan < 1) perSpan = 1;
    const int first = 2, last = numStored - 3;
    out.push_back(s[first]);
    for (int i = first; i < last; ++i) {
        const DPoint3d &p0 = s[i - 1], &p1 = s[i], &p2 = s[i + 1], &p3 = s[i + 2];
        for (int k = 1; k < perSpan; ++k) out.push_back(curveSample(p0, p1, p2, p3, k, perSpan));
        out.push_back(p2);
    }
}

void curveRange(const DPoint3d *s, int numStored, int perSpan, RangeAccumulator &acc)
{
    // The points strokeCurve gives, added in its order, so ties settle as
    // they would.  An axis of a span whose points stay strictly inside the
    // stored points' range on it cannot be an end of the range there: it is
    // not computed.
    if (numStored < 6) {
        for (int i = 2; i < numStored - 2; ++i) acc.add(s[i]);
        return;
    }
    if (perSpan < 1) perSpan = 1;
    const int first = 2, last = numStored - 3;
    // One pass: a sum of finite numbers times zero is zero, of anything
    // else NaN.  The rounding margin of the spans is the largest magnitude
    // of the curve's: a wider margin only computes a span more.
    double zero = (s[first - 1].x + s[first - 1].y + s[first - 1].z) * 0.0 +
                  (s[last + 1].x + s[last + 1].y + s[last + 1].z) * 0.0;
    DPoint3d lo = s[first], hi = s[first];
    for (int i = first; i <= last; ++i) {
        zero += (s[i].x + s[i].y + s[i].z) * 0.0;
        lo = {std::min(lo.x, s[i].x), std::min(lo.y, s[i].y), std::min(lo.z, s[i].z)};
        hi = {std::max(hi.x, s[i].x), std::max(hi.y, s[i].y), std::max(hi.z, s[i].z)};
    }
    const bool finite = zero == 0.0;
    auto margin = [&](double DPoint3d::*axis) {
        double m = std::max(std::fabs(lo.*axis), std::fabs(hi.*axis));
        m = std::max(m, std::max(std::fabs(s[first - 1].*axis), std::fabs(s[last + 1].*axis)));
        return 1e-12 * m;
    };
    acc.add(s[first]);
    // Axis by axis, each its numbers in strokeCurve's order: the lowest and
    // highest reached first on an axis are those adding the points one by
    // one gives, and added to acc after s[first] they settle as they would.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    DRange3d r{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
    // t, t^2 and t^3 of each sample, once (curves take 8 to a span).
    constexpr int kKept = 16;
    double powers[kKept][3];
    for (int k = 1; k < perSpan && k < kKept; ++k) {
        const double t = static_cast<double>(k) / perSpan, t2 = t * t;
        powers[k][0] = t;
        powers[k][1] = t2;
        powers[k][2] = t2 * t;
    }
    auto axis = [&](double DPoint3d::*a, double &low, double &high) {
        const double from = lo.*a, to = hi.*a, m = margin(a);
        const double c0 = s[first - 1].*a, c1 = s[last + 1].*a;
        if (finite && from == to && c0 == from && c1 == from) {
            // Flat on this axis: every span is its stored points, and the
            // first of them settles the range, as the loop below would.
            low = high = s[first + 1].*a;
            return;
        }
        // No span reaches further than band beyond its stored points (its
        // weights times the widest step, control points included), so a
        // span whose stored points keep band inside the range cannot give
        // an end of it, neither a computed point nor its stored one: the
        // test spanInside makes, with its reach at the most.  Rounding
        // keeps the order, so band passing means the reach passes.
        const double wide = std::max({to, c0, c1}) - std::min({from, c0, c1});
        const double band = 0.08 * (wide + wide) + m;
        for (int i = first; i < last; ++i) {
            const double a1 = s[i].*a, a2 = s[i + 1].*a;
            if (finite && std::min(a1, a2) - band > from && std::max(a1, a2) + band < to) continue;
            const double a0 = s[i - 1].*a, a3 = s[i + 2].*a;
            if (!finite || !spanInside(a0, a1, a2, a3, from, to, m)) {
                for (int k = 1; k < perSpan; ++k) {
                    // curveSample's sum.
                    double t, t2, t3;
                    if (k < kKept) {
                        t = powers[k][0];
                        t2 = powers[k][1];
                        t3 = powers[k][2];
                    } else {
                        t = static_cast<double>(k) / perSpan;
                        t2 = t * t;
                        t3 = t2 * t;
                    }
                    const double v = 0.5 * (2 * a1 + (-a0 + a2) * t + (2 * a0 - 5 * a1 + 4 * a2 - a3) * t2 +
                                            (-a0 + 3 * a1 - 3 * a2 + a3) * t3);
                    low = v < low ? v : low;
                    high = v > high ? v : high;
                }
            }
            low = a2 < low ? a2 : low;
            high = a2 > high ? a2 : high;
        }
    };
    axis(&DPoint3d::x, r.low.x, r.high.x);
    axis(&DPoint3d::y, r.low.y, r.high.y);
    axis(&DPoint3d::z, r.low.z, r.high.z);
    acc.add(r);
}

void textBoxLocal(const TextAttr &a, uint32_t numChars, double &x0, double &y0, double &x1, double &y1)
{
    const double w = a.width * numChars, h = a.height;
    uint32_t j = a.justification <= 14 ? a.justification : 2;
    // Codes run in threes (top, middle, bottom) from left to right.
    uint32_t column = j / 3, row = j % 3;
    x0 = column <= 1 ? 0 : column == 2 ? -w / 2 : -w;
    y0 = row == 0 ? -h : row == 1 ? -h / 2 : 0;
    x1 = x0 + w;
    y1 = y0 + h;
}

void textBox(const Text_elm &t, DPoint3d corners[4])
{
    double x0, y0, x1, y1;
    textBoxLocal(t.attr, t.numChars, x0, y0, x1, y1);
    const DPoint3d local[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    for (int i = 0; i < 4; ++i) {
        DPoint3d r = rotate(t.rotation, local[i]);
        corners[i] = DPoint3d{t.origin.x + r.x, t.origin.y + r.y, t.origin.z + r.z};
    }
}

bool elementGeometryRange(const MSElement *el, DRange3d *range)
{
    RangeAccumulator acc;
    switch (elementType(el)) {
    case LINE_ELM:
        acc.add(el->line.start);
        acc.add(el->line.end);
        break;
    case LINE_STRING_ELM:
    case SHAPE_ELM:
    case MULTILINE_ELM: {
        uint32_t n = std::min<uint32_t>(el->linear.numVerts, MAX_VERTICES);
        for (uint32_t i = 0; i < n; ++i) acc.add(el->linear.vertice[i]);
        break;
    }
    case CURVE_ELM: {
        // A new curve's range is asked for when it is made, put in a
        // descriptor and added: the last one is kept by its vertices' bytes.
        struct Last {
            std::vector<DPoint3d> verts;
            RangeAccumulator acc;
            bool valid = false;
        };
        static thread_local Last last;
        int n = static_cast<int>(std::min<uint32_t>(el->linear.numVerts, MAX_VERTICES));
        const size_t bytes = size_t(n) * sizeof(DPoint3d);
        if (last.valid && last.verts.size() == size_t(n) &&
            (n == 0 || std::memcmp(last.verts.data(), el->linear.vertice, bytes) == 0)) {
            acc = last.acc;
            break;
        }
        curveRange(el->linear.vertice, n, 8, acc);
        last.verts.assign(el->linear.vertice, el->linear.vertice + n);
        last.acc = acc;
        last.valid = true;
        break;
    }
    case ELLIPSE_ELM:
    case ARC_ELM:
        ellipseRange(el->ellipse, acc);
        break;
    case TEXT_ELM: {
        DPoint3d c[4];
        textBox(el->text, c);
        for (const DPoint3d &p : c) acc.add(p);
        break;
    }
    case CELL_HEADER_ELM:
        acc.add(el->cell.origin);
        break;
    case TEXT_NODE_ELM:
        acc.add(el->textNode.origin);
        break;
    case SHARED_CELL_ELM: {
        // The extent of the placed definition is known only where the
        // definition is; keep what the placement stored.
        acc.add(el->sharedCell.origin);
        const DRange3d &r = el->sharedCell.dhdr.range;
        if (finitePoint(r.low) && finitePoint(r.high)) {
            acc.add(r.low);
            acc.add(r.high);
        }
        break;
    }
    case CMPLX_STRING_ELM:
    case CMPLX_SHAPE_ELM:
    case SHAREDCELL_DEF_ELM:
        break; // their geometry is their components'
    default:
        // Types whose geometry the host does not know keep the range their
        // writer stored.
        if (isGraphic(elementType(el)) && el->ehdr.attrOffset * 2u >= ELM_BODY_OFFSET) {
            acc.add(el->line.dhdr.range.low);
            acc.add(el->line.dhdr.range.high);
        }
        break;
    }
    return acc.get(*range);
}

} // namespace mdlhost::dgn
