// Thinning of point lists (Douglas-Peucker).  An explicit stack of spans
// keeps long boundaries (hundreds of thousands of points) off the call stack.
#include <cmath>
#include <utility>
#include <vector>

#include "gis/mdlgis.h"

namespace {

// Distance in x and y from p to the segment a-b.
double segmentDistance(const DPoint3d &p, const DPoint3d &a, const DPoint3d &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

} // namespace

int mdlMapGeom_thin(DPoint3d *points, int *numPoints, double tolerance)
{
    if (points == nullptr || numPoints == nullptr || *numPoints < 0 || !std::isfinite(tolerance) || tolerance < 0)
        return -1;
    const int n = *numPoints;
    if (n <= 2)
        return 0;
    std::vector<char> keep(static_cast<size_t>(n), 0);
    keep[0] = keep[n - 1] = 1;
    std::vector<std::pair<int, int>> spans{{0, n - 1}};
    while (!spans.empty()) {
        auto [first, last] = spans.back();
        spans.pop_back();
        double farthest = -1;
        int at = -1;
        for (int i = first + 1; i < last; ++i) {
            double d = segmentDistance(points[i], points[first], points[last]);
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        if (at < 0 || farthest <= tolerance)
            continue;
        keep[at] = 1;
        spans.push_back({first, at});
        spans.push_back({at, last});
    }
    int out = 0;
    for (int i = 0; i < n; ++i)
        if (keep[i])
            points[out++] = points[i];
    *numPoints = out;
    return 0;
}
