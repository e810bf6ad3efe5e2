// The topology layer: records loaded from elements, areas built from
// boundaries, centroids, validation, area elements and map-modify.
//
//   geos        GEOS opened on first use: point in area, point on surface
//   records     allocation of the tables' records and their arrays
//   rings       measures, ranges, point in ring
//   loading     element -> centroid, boundary or element area
//   layer       init, copy, free, remove deletes
//   building    node merge, the face walk, islands
//   centroids   association, creation
//   validation  the five counts
//   elements    area elements added to the design
//   map-modify  the fence loaded into a layer, then the callback
//   dump        the layer on the text window
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <geos_c.h>

#include "base/lazy_host.h"
#include "base/text_host.h"
#include "dgn/mdlscan.h"
#include "gis/mdlgis.h"
#include "gis/mdltopo.h"
#include "sys/mdlsys.h"

namespace {

// --- geos --------------------------------------------------------------------------------

#define GIS_GEOS_FUNCTIONS(X)                                                                                          \
    X(GEOS_init_r) X(GEOS_finish_r) X(GEOSCoordSeq_copyFromBuffer_r) X(GEOSGeom_createLinearRing_r)                     \
    X(GEOSGeom_createPolygon_r) X(GEOSGeom_destroy_r) X(GEOSGeom_createPointFromXY_r) X(GEOSPrepare_r)                  \
    X(GEOSPreparedContainsProperly_r) X(GEOSPreparedGeom_destroy_r) X(GEOSPointOnSurface_r) X(GEOSGeomGetX_r)          \
    X(GEOSGeomGetY_r)
// Each GEOS function in the list is reached as geosApi().name through the GEOS macro below;
// geosApi().ok says whether the functions are there.
MDLHOST_LAZY_LIBRARY(GeosApi, geosApi, HOST_GEOS_LIBRARY, GIS_GEOS_FUNCTIONS)
#define GEOS(f) geosApi().f

// No context when GEOS cannot be opened: the layer then tests points with
// its own ray count and has no point on surface.
struct Geos {
    // The context is made only when the functions are there; otherwise it stays null, and every
    // caller falls back to the code of this file.
    GEOSContextHandle_t ctx = geosApi().ok ? GEOS(GEOS_init_r)() : nullptr;
    ~Geos()
    {
        if (ctx != nullptr)
            GEOS(GEOS_finish_r)(ctx);
    }
};

// The static makes the context on the first call and finishes it when the program ends, so all
// callers share one context; a null result means GEOS is not there.
GEOSContextHandle_t geos()
{
    static Geos g;
    return g.ctx;
}

// Lets a Geom release its GEOS geometry through the shared context when the unique_ptr goes out of
// scope.
struct GeomDeleter {
    void operator()(GEOSGeometry *g) const { GEOS(GEOSGeom_destroy_r)(geos(), g); }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;

// Builds a GEOS linear ring from a ring's x and y, with z dropped; the caller owns the result, or
// gets null when the ring is too small or GEOS refuses the points.
GEOSGeometry *ringOf(const MapTRing &r)
{
    // A linear ring needs four points, closed.
    if (r.numVertices < 4 || !r.vertices)
        return nullptr;
    // Interleaved x, y pairs, the layout GEOSCoordSeq_copyFromBuffer_r reads when told there is no
    // z and no m.
    std::vector<double> xy;
    xy.reserve(2u * static_cast<size_t>(r.numVertices));
    for (int i = 0; i < r.numVertices; ++i) {
        xy.push_back(r.vertices[i].x);
        xy.push_back(r.vertices[i].y);
    }
    // The last point is overwritten by the first, so the ring closes exactly even when the last
    // stored point differs from the first.
    xy[xy.size() - 2] = xy[0];
    xy[xy.size() - 1] = xy[1];
    // The last two arguments say the buffer holds no z and no m values.
    GEOSCoordSequence *seq =
        GEOS(GEOSCoordSeq_copyFromBuffer_r)(geos(), xy.data(), static_cast<unsigned>(r.numVertices), 0, 0);
    return seq ? GEOS(GEOSGeom_createLinearRing_r)(geos(), seq) : nullptr; // takes seq
}

// The polygon of an area (outer ring and islands); null when GEOS is not
// there or refuses the rings.
Geom polygonOf(const MapTArea &a)
{
    // Without a context no geometry can be made; callers then use the ray count.
    if (!geos())
        return nullptr;
    // With no outer ring there is no polygon, and the islands are not tried.
    GEOSGeometry *shell = ringOf(a.outer);
    if (!shell)
        return nullptr;
    std::vector<GEOSGeometry *> holes;
    // Islands that give no ring (fewer than four points) are left out rather than failing the
    // whole polygon.
    for (int i = 0; i < a.numIslands; ++i)
        if (GEOSGeometry *h = ringOf(a.islands[i]))
            holes.push_back(h);
    // GEOS takes ownership of the shell and of the holes passed to it.
    return Geom(GEOS(GEOSGeom_createPolygon_r)(geos(), shell, holes.data(), static_cast<unsigned>(holes.size())));
}

// An area's polygon prepared for many point tests.
struct PreparedArea {
    Geom polygon;
    // Null when GEOS is not there or refused the rings; insideArea then uses the ray count.
    const GEOSPreparedGeometry *prepared = nullptr;
    explicit PreparedArea(const MapTArea &a) : polygon(polygonOf(a))
    {
        if (polygon)
            prepared = GEOS(GEOSPrepare_r)(geos(), polygon.get());
    }
    // The body frees the prepared geometry before the member polygon it refers to is destroyed.
    ~PreparedArea()
    {
        if (prepared)
            GEOS(GEOSPreparedGeom_destroy_r)(geos(), prepared);
    }
    // Copies are refused so that one prepared geometry is never destroyed twice.
    PreparedArea(const PreparedArea &) = delete;
    PreparedArea &operator=(const PreparedArea &) = delete;
};

// --- records -------------------------------------------------------------------------------

template <class T> T *allocArray(size_t n)
{
    // calloc zeroes the records, so fresh records start with null arrays and zero counts, which
    // the free functions rely on; a size of zero gives null rather than an allocation.
    return n == 0 ? nullptr : static_cast<T *>(std::calloc(n, sizeof(T)));
}

// A shallow copy of n records; null for a null or empty source and when memory runs out, so
// callers test the result before trusting n.
template <class T> T *copyArray(const T *src, size_t n)
{
    if (!src || n == 0)
        return nullptr;
    T *out = allocArray<T>(n);
    if (out)
        std::memcpy(out, src, n * sizeof(T));
    return out;
}

// Room for one more record at the end of items; false when memory runs out.
template <class T> bool grow(T *&items, int &count, int &capacity)
{
    // Grows by max(16, capacity): 0 becomes 16, 16 becomes 32, 32 becomes 64, so appends cost
    // amortised constant time.
    if (count < capacity)
        return true;
    int more = std::max(16, capacity);
    // Refuses to grow past about INT32_MAX / 2 records, keeping capacity + more and the byte size
    // within range.
    if (capacity > INT32_MAX / 2 - more)
        return false;
    T *bigger = static_cast<T *>(std::realloc(items, static_cast<size_t>(capacity + more) * sizeof(T)));
    // On failure realloc leaves the old block, so items and capacity stay as they were and the
    // table stays whole.
    if (!bigger)
        return false;
    items = bigger;
    capacity += more;
    return true;
}

// Frees the ring's arrays and resets it to empty, so freeing it again frees nothing.
void freeRing(MapTRing &r)
{
    std::free(r.boundaries);
    std::free(r.vertices);
    r = MapTRing{};
}

// Frees an area's rings, island array and attributes, then zeroes it; only islands below
// numIslands are freed, so callers keep numIslands at the count actually filled.
void freeArea(MapTArea &a)
{
    freeRing(a.outer);
    for (int i = 0; i < a.numIslands; ++i)
        freeRing(a.islands[i]);
    std::free(a.islands);
    std::free(a.attributes);
    a = MapTArea{};
}

// Deep copy of a ring's boundary uses and vertices; on false the arrays that could be copied are
// still in to with matching counts, so the caller can free it.
bool copyRing(MapTRing &to, const MapTRing &from)
{
    to = MapTRing{};
    to.boundaries = copyArray(from.boundaries, static_cast<size_t>(std::max(0, from.numBoundaries)));
    to.vertices = copyArray(from.vertices, static_cast<size_t>(std::max(0, from.numVertices)));
    // A count is kept only together with its array, so a failed copy leaves a count of zero.
    to.numBoundaries = to.boundaries ? from.numBoundaries : 0;
    to.numVertices = to.vertices ? from.numVertices : 0;
    // A negative source count is taken as zero, so such a ring copies as empty and still succeeds.
    return to.numBoundaries == std::max(0, from.numBoundaries) && to.numVertices == std::max(0, from.numVertices);
}

// Records flagged deleted stay in their tables until mdlMapTLayer_removeDeletes, and building,
// association, centroid creation, validation and the area elements skip them.
bool deleted(uint32_t flags) { return (flags & MAPTL_FLAG_DELETED) != 0; }

// --- rings ---------------------------------------------------------------------------------

double dist2(const DPoint3d &a, const DPoint3d &b)
{
    // Distance in x and y only; z plays no part in any tolerance test that uses it.
    double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Surface and perimeter of a closed vertex list (0 and its length for fewer
// than three points).
void measure(const std::vector<DPoint3d> &v, double &surface, double &perimeter)
{
    // Both results are reset so a failed measure leaves nothing from the caller.
    surface = perimeter = 0;
    // A zero return from mdlMeasure_polygonArea keeps its surface and perimeter; otherwise, and
    // for fewer than three points, the points are measured as a path with no surface.
    if (v.size() >= 3 && mdlMeasure_polygonArea(&surface, &perimeter, v.data(), static_cast<int>(v.size())) == 0)
        return;
    surface = 0;
    // The path length of the points in order; for a closed list this includes the closing stretch.
    for (size_t i = 1; i < v.size(); ++i)
        perimeter += mdlVec_distance(&v[i - 1], &v[i]);
}

void measureRing(const MapTRing &r, double &surface, double &perimeter)
{
    // The vertices are copied into a vector because measure takes one; a negative count gives
    // none.
    measure(std::vector<DPoint3d>(r.vertices, r.vertices + std::max(0, r.numVertices)), surface, perimeter);
}

// Surface, perimeter and range of an area from its rings.
void measureArea(MapTArea &a)
{
    // Each island's surface is taken off the outer ring's and its perimeter added: an outer ring
    // of surface 100 and perimeter 40 with an island of 4 and 8 gives 96 and 48.
    double s = 0, p = 0;
    measureRing(a.outer, s, p);
    a.surface = s;
    a.perimeter = p;
    for (int i = 0; i < a.numIslands; ++i) {
        measureRing(a.islands[i], s, p);
        a.surface -= s;
        a.perimeter += p;
    }
    // The range comes from the outer ring alone, since the islands lie inside it; with no vertices
    // it stays all zero.
    a.range = DRange3d{};
    for (int i = 0; i < a.outer.numVertices; ++i) {
        const DPoint3d &v = a.outer.vertices[i];
        if (i == 0) {
            a.range.low = a.range.high = v;
            continue;
        }
        a.range.low.x = std::min(a.range.low.x, v.x);
        a.range.low.y = std::min(a.range.low.y, v.y);
        a.range.low.z = std::min(a.range.low.z, v.z);
        a.range.high.x = std::max(a.range.high.x, v.x);
        a.range.high.y = std::max(a.range.high.y, v.y);
        a.range.high.z = std::max(a.range.high.z, v.z);
    }
}

// Twice the signed area in x and y: positive counter-clockwise.
double signedArea2(const DPoint3d *v, size_t n)
{
    // Each term is twice the signed area of the triangle v[0], v[i], v[i + 1]; measuring from v[0]
    // keeps the products small far from the origin. For (0,0), (1,0), (1,1), (0,1), (0,0) the sum
    // is 2.
    double s = 0;
    for (size_t i = 0; i + 1 < n; ++i)
        s += (v[i].x - v[0].x) * (v[i + 1].y - v[0].y) - (v[i + 1].x - v[0].x) * (v[i].y - v[0].y);
    return s;
}

// Strictly inside a closed ring by the ray count; a point on an edge is not.
bool insideRing(const DPoint3d &p, const DPoint3d *v, int n)
{
    // Casts a ray from p towards +x and flips at each edge it crosses, so an odd count means
    // inside; the pair j, i also walks the edge from the last vertex back to the first.
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const DPoint3d &a = v[j], &b = v[i];
        // On the edge a-b: no side to be on.
        double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // A cross product near zero, relative to the edge's size, with p inside the edge's box
        // means p lies on the edge.
        if (std::fabs(cross) <= 1e-12 * (std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) &&
            p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
            p.y <= std::max(a.y, b.y))
            return false;
        // The half-open test (one end above p.y, the other not) counts a vertex the ray meets only
        // once, and it keeps b.y - a.y from being zero in the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            in = !in;
    }
    return in;
}

// Strict on every side: a point on the range's edge is outside, as insideArea treats edges.
bool inRange(const DPoint3d &p, const DRange3d &r)
{
    return p.x > r.low.x && p.x < r.high.x && p.y > r.low.y && p.y < r.high.y;
}

// Strictly inside the area: inside its outer ring, outside its islands.
bool insideArea(const DPoint3d &p, const MapTArea &a, const PreparedArea *prepared)
{
    // The cheap range test comes first, so most far areas never reach GEOS or the ray count.
    if (!inRange(p, a.range))
        return false;
    if (prepared && prepared->prepared) {
        Geom point(GEOS(GEOSGeom_createPointFromXY_r)(geos(), p.x, p.y));
        if (point) {
            // GEOS answers 0 or 1, and 2 on an exception; any other answer falls through to the
            // ray count below.
            char r = GEOS(GEOSPreparedContainsProperly_r)(geos(), prepared->prepared, point.get());
            if (r == 0 || r == 1)
                return r == 1;
        }
    }
    // The ray count on the outer ring, then on each island: a point inside an island is outside
    // the area.
    if (!insideRing(p, a.outer.vertices, a.outer.numVertices))
        return false;
    for (int i = 0; i < a.numIslands; ++i) {
        const MapTRing &r = a.islands[i];
        // An island of fewer than three vertices has no inside and is passed over.
        if (r.numVertices >= 3 && insideRing(p, r.vertices, r.numVertices))
            return false;
    }
    return true;
}

// Boxes in x and y on a uniform grid, so that a point meets the few boxes
// near it rather than every box of a large layer.
class BoxIndex {
  public:
    // Boxes whose low lies above their high (or that are not finite) are
    // left out.
    explicit BoxIndex(const std::vector<DRange3d> &boxes) : boxes_(boxes)
    {
        // The grid's overall range covers valid boxes only; with none it stays at zero and every
        // query returns nothing.
        bool any = false;
        for (const DRange3d &b : boxes_) {
            if (!valid(b))
                continue;
            if (!any) {
                low_ = b.low;
                high_ = b.high;
                any = true;
            }
            low_.x = std::min(low_.x, b.low.x);
            low_.y = std::min(low_.y, b.low.y);
            high_.x = std::max(high_.x, b.high.x);
            high_.y = std::max(high_.y, b.high.y);
        }
        // About one box per cell: side is the ceiling of the square root of the box count, between
        // 1 and 1024, so 10 boxes give a 4 by 4 grid.
        side_ = static_cast<int>(std::clamp(std::ceil(std::sqrt(static_cast<double>(boxes_.size()))), 1.0, 1024.0));
        // A zero width in x or y would divide by zero; a cell size of 1 then puts every point in
        // the first column or row.
        cellX_ = high_.x > low_.x ? (high_.x - low_.x) / side_ : 1;
        cellY_ = high_.y > low_.y ? (high_.y - low_.y) / side_ : 1;
        cells_.resize(static_cast<size_t>(side_) * static_cast<size_t>(side_));
        for (size_t i = 0; i < boxes_.size(); ++i) {
            const DRange3d &b = boxes_[i];
            if (!valid(b))
                continue;
            // Each box goes into every cell its range overlaps, from the cell of its low corner to
            // that of its high.
            int x0 = cell(b.low.x, low_.x, cellX_), x1 = cell(b.high.x, low_.x, cellX_);
            int y0 = cell(b.low.y, low_.y, cellY_), y1 = cell(b.high.y, low_.y, cellY_);
            // A box over many cells is tested with every point instead.
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) {
                big_.push_back(static_cast<int>(i));
                continue;
            }
            for (int x = x0; x <= x1; ++x)
                for (int y = y0; y <= y1; ++y)
                    cells_[static_cast<size_t>(y) * static_cast<size_t>(side_) + static_cast<size_t>(x)].push_back(
                        static_cast<int>(i));
        }
    }
    // The boxes that hold p (edges included), in ascending order.
    void query(const DPoint3d &p, std::vector<int> &out) const
    {
        // out is cleared first, so a point outside the grid's range gives an empty list.
        out.clear();
        if (!(p.x >= low_.x && p.x <= high_.x && p.y >= low_.y && p.y <= high_.y))
            return;
        // Only the cell holding p is read: any box holding p overlaps that cell and was stored
        // there or in big_.
        const std::vector<int> &near = cells_[static_cast<size_t>(cell(p.y, low_.y, cellY_)) * static_cast<size_t>(side_) +
                                              static_cast<size_t>(cell(p.x, low_.x, cellX_))];
        // big_ is tested on every query; a box is either in the cells or in big_, and once per
        // cell, so no index comes twice.
        for (const std::vector<int> *list : {&near, &big_})
            for (int i : *list) {
                const DRange3d &b = boxes_[static_cast<size_t>(i)];
                // The cell only narrows the search; each box found is still tested against p
                // itself.
                if (p.x >= b.low.x && p.x <= b.high.x && p.y >= b.low.y && p.y <= b.high.y)
                    out.push_back(i);
            }
        // Sorted so callers meet lower indexes first, which decides the first area a centroid is
        // given.
        std::sort(out.begin(), out.end());
    }

  private:
    // Boxes covering more cells than this go to big_, keeping the cell lists short.
    static constexpr int kMaxCells = 64;
    static bool valid(const DRange3d &b)
    {
        return std::isfinite(b.low.x) && std::isfinite(b.low.y) && std::isfinite(b.high.x) &&
               std::isfinite(b.high.y) && b.low.x <= b.high.x && b.low.y <= b.high.y;
    }
    // The cell of coordinate v, clamped to the grid so values at or past the high edge land in the
    // last cell.
    int cell(double v, double low, double size) const
    {
        double c = std::floor((v - low) / size);
        return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(side_ - 1)));
    }
    // A reference: the caller's vector must outlive the index and stay unchanged while it is used.
    const std::vector<DRange3d> &boxes_;
    DPoint3d low_{0, 0, 0}, high_{0, 0, 0};
    int side_ = 1;
    double cellX_ = 1, cellY_ = 1;
    std::vector<std::vector<int>> cells_;
    std::vector<int> big_;
};

DRange3d rangeOf(const DPoint3d *v, size_t n)
{
    // Low above high marks the range empty for BoxIndex when there are no points; z is not
    // tracked.
    DRange3d r{{1, 1, 0}, {0, 0, 0}}; // empty
    for (size_t i = 0; i < n; ++i) {
        if (i == 0) {
            r.low = r.high = v[0];
            continue;
        }
        r.low.x = std::min(r.low.x, v[i].x);
        r.low.y = std::min(r.low.y, v[i].y);
        r.high.x = std::max(r.high.x, v[i].x);
        r.high.y = std::max(r.high.y, v[i].y);
    }
    return r;
}

// Low above high, so BoxIndex leaves out every record given this box.
const DRange3d kNoBox{{1, 1, 0}, {0, 0, 0}};

// One resolution unit (one UOR) in current coordinates.
double resolution()
{
    // The images of two points one resolution unit apart give the size of one unit in current
    // coordinates; a non-finite or zero result gives 1.
    DPoint3d uor[2] = {{0, 0, 0}, {1, 0, 0}}, cur[2];
    mdlCurrTrans_invtransPointArray(cur, uor, 2);
    double d = mdlVec_distance(&cur[0], &cur[1]);
    return std::isfinite(d) && d > 0 ? d : 1.0;
}

// --- loading -------------------------------------------------------------------------------

bool finitePoints(const std::vector<DPoint3d> &v)
{
    // Rejects NaN and infinite coordinates, which would upset every range and ray test.
    return std::all_of(v.begin(), v.end(), [](const DPoint3d &p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
}

bool allWithin(const std::vector<DPoint3d> &v, double tol)
{
    // True when every point lies within tol of the first, as for an element drawn as a single
    // point.
    return std::all_of(v.begin(), v.end(), [&](const DPoint3d &p) { return dist2(p, v.front()) <= tol; });
}

// Extracts the points of a line-type element; false when extraction fails or gives a count outside
// 0 to MAX_VERTICES.
bool linearPoints(const MSElement &el, std::vector<DPoint3d> &out)
{
    // One buffer of the largest element for every load: a fence of many
    // elements would otherwise clear 120 KB for each.
    static std::vector<DPoint3d> pts(MAX_VERTICES);
    int n = 0;
    if (mdlLinear_extract(pts.data(), &n, &el, MDLHOST_NO_MODEL) != 0 || n < 0 || n > MAX_VERTICES)
        return false;
    // Only the n points extracted are copied out, so the shared buffer can serve the next call.
    out.assign(pts.begin(), pts.begin() + n);
    return true;
}

// Strokes one element (and its components) alone, not its siblings.
bool strokedPoints(const MSElementDescr *d, double tolerance, std::vector<DPoint3d> &out)
{
    // The host allocates the stroked points; they are copied and freed here, so callers deal only
    // with the vector.
    DPoint3d *pts = nullptr;
    int n = 0;
    if (mdlElmdscr_stroke(&pts, &n, d, tolerance) != 0 || !pts)
        return false;
    out.assign(pts, pts + std::max(0, n));
    dlmSystem_mdlFree(pts);
    return true;
}

double strokeTolerance(const MapTLayer &layer)
{
    // The control block's stroke tolerance (0.01 when there is no block or it is not positive),
    // turned into UORs and scaled by the layer tolerance.
    const GeoControlBlock *fcb = mdlhost_gisControlBlock();
    double master = fcb && fcb->strokeTolerance > 0 ? fcb->strokeTolerance : 0.01;
    return master * mdlModelRef_getUorPerMaster(MDLHOST_NO_MODEL) * layer.tolerance;
}

// True when the attribute data carry a link to an area feature of the open
// project.
bool carriesAreaFeature(const uint16_t *words, int numWords)
{
    // Without an active project or attribute words no feature can be found, so false.
    GeoProject *p = geoProject_getActive();
    long *mslinks = nullptr;
    int count = 0;
    if (!p || numWords <= 0 || mdlMap_allFeatureMslinks(words, numWords, &mslinks, &count) != 0)
        return false;
    bool area = false;
    // Stops at the first link whose feature qualifies; links whose index cannot be found are
    // skipped.
    for (int i = 0; i < count && !area; ++i) {
        int index = -1;
        if (mdlMapFeature_indexFromMslink(mslinks[i], &index) != 0)
            continue;
        GeoFeature *f = geoProject_getFeature(p, index);
        const char16_t *code = geoFeature_getCode(f);
        size_t n = code ? std::char_traits<char16_t>::length(code) : 0;
        // A feature qualifies when its type is 97 or its code ends in an uppercase F.
        area = geoFeature_getType(f) == 97 || (n > 0 && code[n - 1] == u'F');
    }
    // The link list is freed whatever was found.
    dlmSystem_mdlFree(mslinks);
    return area;
}

// What each record loaded from one element carries: its file position, its model and a copy of its
// attribute words.
struct Identity {
    uint32_t filePos = 0;
    DgnModelRefP model = MDLHOST_NO_MODEL;
    std::vector<uint16_t> attributes;
};

// A closed ring of one element: its stroke, closed exactly; false for an
// open or too small one.
bool closedRing(const MSElementDescr *d, const MapTLayer &layer, std::vector<DPoint3d> &ring)
{
    // Only shapes, complex shapes, ellipses, complex strings and line strings can give a ring.
    int type = mdlElement_getType(&d->el);
    if (type != SHAPE_ELM && type != CMPLX_SHAPE_ELM && type != ELLIPSE_ELM && type != CMPLX_STRING_ELM &&
        type != LINE_STRING_ELM)
        return false;
    // Every accepted type is stroked at the layer's tolerance, so curved ones give a chain of
    // points.
    if (!strokedPoints(d, strokeTolerance(layer), ring) || ring.size() < 3 || !finitePoints(ring))
        return false;
    // The ends must meet within the layer tolerance; an open element is no ring.
    if (dist2(ring.front(), ring.back()) > layer.tolerance)
        return false;
    // The last point is snapped onto the first so the ring closes exactly for GEOS and the ray
    // count.
    ring.back() = ring.front();
    // Three points closed are only two distinct points and a return; a ring needs four, as a
    // triangle with its closing repeat has.
    if (ring.size() < 4)
        return false;
    return true;
}

// Replaces the ring with a copy of v and no boundary uses; false when memory runs out, leaving the
// ring empty.
bool setRing(MapTRing &r, const std::vector<DPoint3d> &v)
{
    r = MapTRing{};
    r.vertices = copyArray(v.data(), v.size());
    r.numVertices = r.vertices ? static_cast<int>(v.size()) : 0;
    return r.vertices != nullptr;
}

uint16_t *copyWords(const std::vector<uint16_t> &w) { return copyArray(w.data(), w.size()); }

// Appends a centroid with no area yet, copying the identity's attribute words; false only when the
// table cannot grow.
bool addCentroid(MapTLayer &layer, const DPoint3d &p, const Identity &id)
{
    MapTCentroidTable &t = layer.centroidTable;
    if (!grow(t.centroids, t.count, t.capacity))
        return false;
    MapTCentroid c{};
    c.point = p;
    c.area = MAPTL_NONE;
    c.filePos = id.filePos;
    c.modelRef = id.model;
    c.attributes = copyWords(id.attributes);
    c.numAttributes = c.attributes ? static_cast<int>(id.attributes.size()) : 0;
    t.centroids[t.count++] = c;
    return true;
}

// Appends a boundary of at least two finite points; on false nothing has been added.
bool addBoundary(MapTLayer &layer, const std::vector<DPoint3d> &pts, const Identity &id)
{
    if (pts.size() < 2 || !finitePoints(pts))
        return false;
    MapTBoundaryTable &t = layer.boundaryTable;
    if (!grow(t.boundaries, t.count, t.capacity))
        return false;
    MapTBoundary b{};
    b.filePos = id.filePos;
    b.modelRef = id.model;
    b.points = copyArray(pts.data(), pts.size());
    if (!b.points)
        return false;
    b.numPoints = static_cast<int>(pts.size());
    b.attributes = copyWords(id.attributes);
    // Attribute words that cannot be copied leave the boundary without them rather than failing
    // it.
    b.numAttributes = b.attributes ? static_cast<uint16_t>(id.attributes.size()) : 0;
    t.boundaries[t.count++] = b;
    return true;
}

// Appends a (its arrays now owned by the table); frees it on failure.
bool appendArea(MapTLayer &layer, MapTArea &a)
{
    // On failure a is freed here, so the caller must not free it again.
    MapTAreaTable &t = layer.areaTable;
    if (!grow(t.areas, t.count, t.capacity)) {
        freeArea(a);
        return false;
    }
    // The record's arrays move into the table; the caller's copy of a must not be freed after
    // this.
    t.areas[t.count++] = a;
    return true;
}

// An area taken straight from an element: its own rings, no boundary uses, measured before it is
// appended.
bool addElementArea(MapTLayer &layer, const std::vector<DPoint3d> &outer,
                    const std::vector<std::vector<DPoint3d>> &islands, const Identity &id)
{
    MapTArea a{};
    a.centroid = MAPTL_NONE;
    a.filePos = id.filePos;
    a.modelRef = id.model;
    bool ok = setRing(a.outer, outer);
    if (!islands.empty()) {
        a.islands = allocArray<MapTRing>(islands.size());
        ok = ok && a.islands;
        for (size_t i = 0; ok && i < islands.size(); ++i) {
            ok = setRing(a.islands[i], islands[i]);
            // numIslands counts each ring as it is tried, a failed one included, so freeArea on
            // failure frees every ring set so far; rings past it are zero from calloc.
            a.numIslands = static_cast<int>(i) + 1;
        }
    }
    // Attribute words that cannot be copied leave the area without them, as for boundaries.
    a.attributes = copyWords(id.attributes);
    a.numAttributes = a.attributes ? static_cast<int>(id.attributes.size()) : 0;
    if (!ok) {
        freeArea(a);
        return false;
    }
    measureArea(a);
    return appendArea(layer, a);
}

// A cell's rings: the first solid closed component and the hole-flagged
// closed ones.  False when it has no solid closed component.
bool cellRings(const MSElementDescr *cell, const MapTLayer &layer, std::vector<DPoint3d> &outer,
               std::vector<std::vector<DPoint3d>> &islands)
{
    // Components are walked in order; only the first solid closed one becomes the outer ring, and
    // later solid ones are ignored.
    bool haveOuter = false;
    for (const MSElementDescr *c = cell->h.firstElem; c; c = c->h.next) {
        std::vector<DPoint3d> ring;
        if (!closedRing(c, layer, ring))
            continue;
        int hole = 0;
        // The hole flag is the last property read; components without it are solid.
        mdlElement_getProperties(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &hole, &c->el);
        if (hole)
            islands.push_back(std::move(ring));
        else if (!haveOuter) {
            outer = std::move(ring);
            haveOuter = true;
        }
    }
    return haveOuter;
}

// Turns a UOR point, such as a cell origin, into current coordinates, in which the layer's points
// are kept.
DPoint3d currentOf(const DPoint3d &uor)
{
    DPoint3d p = uor;
    mdlCurrTrans_invtransPointArray(&p, &uor, 1);
    return p;
}

// Sorts one element into the layer by its type and by whether its attributes link to an area
// feature, under the layer's three switches; an unhandled type, or an element that fails a test,
// adds nothing.
void load(MapTLayer &layer, const MSElementDescr *d, const Identity &id)
{
    bool centroids = layer.params[MAPTL_PARAM_CENTROIDS] != 0;
    bool boundaries = layer.params[MAPTL_PARAM_BOUNDARIES] != 0;
    bool areas = layer.params[MAPTL_PARAM_AREAS] != 0;
    const MSElement &el = d->el;
    int type = mdlElement_getType(&el);
    // Worked out for every element, though only shapes and cells use it.
    bool areaFeature = carriesAreaFeature(id.attributes.data(), static_cast<int>(id.attributes.size()));
    std::vector<DPoint3d> pts;
    switch (type) {
    case SHAPE_ELM:
    case CMPLX_SHAPE_ELM:
        // A shape linked to an area feature gives an element area or nothing; it never falls back
        // to a boundary.
        if (areaFeature) {
            if (areas && closedRing(d, layer, pts))
                addElementArea(layer, pts, {}, id);
        } else if (boundaries && strokedPoints(d, strokeTolerance(layer), pts))
            addBoundary(layer, pts, id);
        return;
    case CELL_HEADER_ELM: {
        std::vector<std::vector<DPoint3d>> islands;
        // A cell linked to an area feature that has a solid closed component gives an area; any
        // other cell stands for a centroid at its origin.
        if (areaFeature && cellRings(d, layer, pts, islands)) {
            if (areas)
                addElementArea(layer, pts, islands, id);
        } else if (centroids)
            addCentroid(layer, currentOf(el.cell.origin), id);
        return;
    }
    case SHARED_CELL_ELM:
        if (centroids)
            addCentroid(layer, currentOf(el.sharedCell.origin), id);
        return;
    case LINE_ELM:
    case LINE_STRING_ELM:
        if (!linearPoints(el, pts) || pts.size() < 2 || !finitePoints(pts))
            return;
        // A line or line string whose points all lie within tolerance of the first is a point,
        // loaded as a centroid at its first point.
        if (allWithin(pts, layer.tolerance)) {
            if (centroids)
                addCentroid(layer, pts.front(), id);
        } else if (boundaries)
            addBoundary(layer, pts, id);
        return;
    // Six points are needed so at least two stay once the four control points are dropped.
    case CURVE_ELM:
        // The two control points at each end are no part of the line.
        if (boundaries && linearPoints(el, pts) && pts.size() >= 6)
            addBoundary(layer, std::vector<DPoint3d>(pts.begin() + 2, pts.end() - 2), id);
        return;
    // A multiline is taken as one boundary through its extracted points.
    case MULTILINE_ELM:
        if (boundaries && linearPoints(el, pts))
            addBoundary(layer, pts, id);
        return;
    // Arcs and complex strings are stroked; even a closed one becomes a boundary here, not an
    // area.
    case ARC_ELM:
    case CMPLX_STRING_ELM:
        if (boundaries && strokedPoints(d, strokeTolerance(layer), pts))
            addBoundary(layer, pts, id);
        return;
    default:
        return;
    }
}

} // namespace

// --- layer -----------------------------------------------------------------------------------

static void emptyLayer(MapTLayer *layer)
{
    // Zeroes every table and field, then points the centroid and area tables back at their layer,
    // which their free functions use to clear links held in the other table.
    std::memset(layer, 0, sizeof *layer);
    layer->centroidTable.layer = layer;
    layer->areaTable.layer = layer;
}

// The layer is emptied before any check, so even on -1 it is in a state mdlMapTLayer_free accepts.
int mdlMapTLayer_init(MapTLayer *layer, const int32_t *params, int boundarySize, int otherSize)
{
    if (!layer)
        return -1;
    emptyLayer(layer);
    // A layer needs parameters, sizes of zero or more and an active model.
    if (!params || boundarySize < 0 || otherSize < 0 || mdlModelRef_getActive() == MDLHOST_NO_MODEL)
        return -1;
    std::memcpy(layer->params, params, sizeof layer->params);
    // One resolution unit in current coordinates; joining ends, closing rings and telling point
    // lines apart all use it.
    layer->tolerance = resolution();
    // The sizes are a hint: room is made up front, more comes as needed.
    MapTBoundaryTable &b = layer->boundaryTable;
    MapTCentroidTable &c = layer->centroidTable;
    MapTAreaTable &a = layer->areaTable;
    // A failed or zero-size allocation leaves capacity zero; grow then makes room on the first
    // append rather than failing here.
    b.boundaries = allocArray<MapTBoundary>(static_cast<size_t>(boundarySize));
    b.capacity = b.boundaries ? boundarySize : 0;
    c.centroids = allocArray<MapTCentroid>(static_cast<size_t>(otherSize));
    c.capacity = c.centroids ? otherSize : 0;
    a.areas = allocArray<MapTArea>(static_cast<size_t>(otherSize));
    a.capacity = a.areas ? otherSize : 0;
    return 0;
}

// A modify callback that loads one element into the layer passed as arg; it never changes the
// element, so it always answers MODIFY_STATUS_NOCHANGE.
int mdlMapTLayer_loadDscr(MSElement *element, void *arg, DgnModelRefP model, MSElementDescr *dscr,
                          MSElementDescr **)
{
    MapTLayer *layer = static_cast<MapTLayer *>(arg);
    if (!layer || (!dscr && !element))
        return MODIFY_STATUS_NOCHANGE;
    // A bare element is loaded through a descriptor of its own.
    MSElementDescr *own = nullptr;
    if (!dscr) {
        // A descriptor made here is freed at the end; a given one is left to its owner.
        if (mdlElmdscr_new(&own, nullptr, element) != 0 || !own)
            return MODIFY_STATUS_NOCHANGE;
        dscr = own;
    }
    Identity id;
    const GeoControlBlock *fcb = mdlhost_gisControlBlock();
    // During a fence load the control block holds the element's position; otherwise the
    // descriptor's own is taken.
    id.filePos = fcb && fcb->currentElementPosition != 0 ? fcb->currentElementPosition : dscr->h.filePos;
    // The model given, else the descriptor's, else the active one.
    id.model = model != MDLHOST_NO_MODEL ? model : dscr->h.dgnModelRef;
    if (id.model == MDLHOST_NO_MODEL)
        id.model = mdlModelRef_getActive();
    // Shared across calls, so the buffer of MAX_ELEMENT_WORDS is made once; only numWords of it
    // are taken.
    static std::vector<uint16_t> words(MAX_ELEMENT_WORDS); // as the points above
    int numWords = 0;
    if (mdlElmdscr_extractAttributes(&numWords, words.data(), static_cast<int>(words.size()), dscr) != 0)
        numWords = 0;
    // The count from the host is clamped to the buffer, so a negative or too large one cannot read
    // past it.
    id.attributes.assign(words.begin(), words.begin() + std::clamp(numWords, 0, static_cast<int>(words.size())));
    load(*layer, dscr, id);
    // own is set only when a descriptor was made here.
    mdlElmdscr_freeAll(&own);
    return MODIFY_STATUS_NOCHANGE;
}

// Frees every area and the table's array; the layer's centroids are then unlinked from areas, so
// none refers to a freed record.
void mdlMapAreaTable_free(MapTAreaTable *table)
{
    if (!table)
        return;
    for (int i = 0; i < table->count; ++i)
        freeArea(table->areas[i]);
    std::free(table->areas);
    table->areas = nullptr;
    table->count = table->capacity = 0;
    if (MapTLayer *layer = table->layer)
        for (int i = 0; i < layer->centroidTable.count; ++i) {
            layer->centroidTable.centroids[i].area = MAPTL_NONE;
            layer->centroidTable.centroids[i].numAreas = 0;
        }
}

// The mirror of mdlMapAreaTable_free: the layer's areas lose their centroid links.
void mdlMapCentroidTable_free(MapTCentroidTable *table)
{
    if (!table)
        return;
    for (int i = 0; i < table->count; ++i)
        std::free(table->centroids[i].attributes);
    std::free(table->centroids);
    table->centroids = nullptr;
    table->count = table->capacity = 0;
    if (MapTLayer *layer = table->layer)
        for (int i = 0; i < layer->areaTable.count; ++i) {
            layer->areaTable.areas[i].centroid = MAPTL_NONE;
            layer->areaTable.areas[i].numCentroids = 0;
        }
}

// Frees each boundary's points and attributes, then the array, and zeroes the table.
static void freeBoundaries(MapTBoundaryTable &t)
{
    for (int i = 0; i < t.count; ++i) {
        std::free(t.boundaries[i].points);
        std::free(t.boundaries[i].attributes);
    }
    std::free(t.boundaries);
    t = MapTBoundaryTable{};
}

// Empties all three tables; the back pointers stay set so the layer can be loaded and freed again.
void mdlMapTLayer_free(MapTLayer *layer)
{
    if (!layer)
        return;
    mdlMapAreaTable_free(&layer->areaTable);
    mdlMapCentroidTable_free(&layer->centroidTable);
    freeBoundaries(layer->boundaryTable);
    layer->centroidTable.layer = layer;
    layer->areaTable.layer = layer;
}

// A deep copy of src into dest; dest is emptied first, so the caller frees whatever dest held
// before.
int mdlMapTLayer_copy(MapTLayer *dest, const MapTLayer *src, const char *name)
{
    if (!dest || !src || dest == src)
        return -1;
    emptyLayer(dest);
    std::memcpy(dest->params, src->params, sizeof dest->params);
    dest->tolerance = src->tolerance;
    // Without a name, dest's name stays zeroed.
    if (name)
        mdlhost::copyText(dest->name, name);
    bool ok = true;
    const MapTCentroidTable &sc = src->centroidTable;
    MapTCentroidTable &dc = dest->centroidTable;
    // Records are copied in order, so the indexes linking centroids, areas and boundaries stay
    // valid in the copy.
    if (sc.count > 0) {
        dc.centroids = allocArray<MapTCentroid>(static_cast<size_t>(sc.count));
        ok = dc.centroids != nullptr;
        for (int i = 0; ok && i < sc.count; ++i) {
            MapTCentroid c = sc.centroids[i];
            // Attribute words that cannot be copied are dropped without failing the copy; only
            // record arrays, points and rings fail it.
            c.attributes = copyArray(c.attributes, static_cast<size_t>(std::max(0, c.numAttributes)));
            c.numAttributes = c.attributes ? c.numAttributes : 0;
            dc.centroids[dc.count++] = c;
        }
        dc.capacity = dc.count;
    }
    const MapTBoundaryTable &sb = src->boundaryTable;
    MapTBoundaryTable &db = dest->boundaryTable;
    if (ok && sb.count > 0) {
        db.boundaries = allocArray<MapTBoundary>(static_cast<size_t>(sb.count));
        ok = db.boundaries != nullptr;
        for (int i = 0; ok && i < sb.count; ++i) {
            MapTBoundary b = sb.boundaries[i];
            b.points = copyArray(b.points, static_cast<size_t>(std::max(0, b.numPoints)));
            b.attributes = copyArray(b.attributes, b.numAttributes);
            b.numAttributes = b.attributes ? b.numAttributes : 0;
            // A boundary whose points cannot be copied is still counted, with no points, so the
            // free after failure sees it.
            ok = b.points != nullptr;
            b.numPoints = ok ? b.numPoints : 0;
            db.boundaries[db.count++] = b;
        }
        db.capacity = db.count;
    }
    const MapTAreaTable &sa = src->areaTable;
    MapTAreaTable &da = dest->areaTable;
    if (ok && sa.count > 0) {
        da.areas = allocArray<MapTArea>(static_cast<size_t>(sa.count));
        ok = da.areas != nullptr;
        // Each area is counted even when a ring copy failed, and its numIslands covers every ring
        // tried, so mdlMapTLayer_free releases all that was copied.
        for (int i = 0; ok && i < sa.count; ++i) {
            const MapTArea &from = sa.areas[i];
            // The shallow copy keeps the scalar fields and links; its pointers are cleared before
            // any array is copied, so no source array is shared.
            MapTArea a = from;
            a.outer = MapTRing{};
            a.islands = nullptr;
            a.numIslands = 0;
            a.attributes = copyArray(from.attributes, static_cast<size_t>(std::max(0, from.numAttributes)));
            a.numAttributes = a.attributes ? from.numAttributes : 0;
            ok = copyRing(a.outer, from.outer);
            if (ok && from.numIslands > 0) {
                a.islands = allocArray<MapTRing>(static_cast<size_t>(from.numIslands));
                ok = a.islands != nullptr;
                for (int k = 0; ok && k < from.numIslands; ++k) {
                    ok = copyRing(a.islands[k], from.islands[k]);
                    a.numIslands = k + 1;
                }
            }
            da.areas[da.count++] = a;
        }
        da.capacity = da.count;
    }
    // On any failure the partial copy is freed and dest is left empty.
    if (!ok) {
        mdlMapTLayer_free(dest);
        return -1;
    }
    return 0;
}

// Compacts the three tables past deleted records, freeing them, then rewrites the indexes between
// tables to the new places.
int mdlMapTLayer_removeDeletes(MapTLayer *layer)
{
    if (!layer)
        return -1;
    // New index of every record, MAPTL_NONE for a dropped one.
    auto renumber = [](auto *items, int &count, std::vector<int> &index, auto drop) {
        index.assign(static_cast<size_t>(count), MAPTL_NONE);
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (deleted(items[i].flags)) {
                drop(items[i]);
                continue;
            }
            index[static_cast<size_t>(i)] = kept;
            items[kept++] = items[i];
        }
        count = kept;
    };
    // Indexes outside the old table map to MAPTL_NONE.
    auto map = [](const std::vector<int> &index, int i) {
        return i >= 0 && static_cast<size_t>(i) < index.size() ? index[static_cast<size_t>(i)] : MAPTL_NONE;
    };
    std::vector<int> boundaryIndex, centroidIndex, areaIndex;
    MapTBoundaryTable &bt = layer->boundaryTable;
    renumber(bt.boundaries, bt.count, boundaryIndex, [](MapTBoundary &b) {
        std::free(b.points);
        std::free(b.attributes);
    });
    MapTCentroidTable &ct = layer->centroidTable;
    renumber(ct.centroids, ct.count, centroidIndex, [](MapTCentroid &c) { std::free(c.attributes); });
    MapTAreaTable &at = layer->areaTable;
    renumber(at.areas, at.count, areaIndex, [](MapTArea &a) { freeArea(a); });

    // Uses of removed boundaries are dropped from the ring; its vertices stay as they are.
    auto fixRing = [&](MapTRing &r) {
        int kept = 0;
        for (int i = 0; i < r.numBoundaries; ++i) {
            MapTBoundaryUse u = r.boundaries[i];
            u.boundary = map(boundaryIndex, u.boundary);
            if (u.boundary != MAPTL_NONE)
                r.boundaries[kept++] = u;
        }
        r.numBoundaries = kept;
    };
    for (int i = 0; i < at.count; ++i) {
        MapTArea &a = at.areas[i];
        fixRing(a.outer);
        for (int k = 0; k < a.numIslands; ++k)
            fixRing(a.islands[k]);
        // An area whose centroid was deleted gets MAPTL_NONE.
        a.centroid = map(centroidIndex, a.centroid);
    }
    for (int i = 0; i < ct.count; ++i)
        ct.centroids[i].area = map(areaIndex, ct.centroids[i].area);
    return 0;
}

// Frees one island ring and closes the gap, keeping the others in order; the island array keeps
// its allocation.
int mdlhost_topoRemoveIsland(MapTArea *area, int index)
{
    if (!area || index < 0 || index >= area->numIslands)
        return -1;
    freeRing(area->islands[index]);
    std::memmove(area->islands + index, area->islands + index + 1,
                 static_cast<size_t>(area->numIslands - index - 1) * sizeof(MapTRing));
    --area->numIslands;
    return 0;
}

// --- building --------------------------------------------------------------------------------
//
// Every boundary is an edge between the nodes of its end points, walked as
// two half-edges: 2k from its first point (direction flag 0), 2k + 1 from
// its last (flag 1).  Around each node the outgoing half-edges are sorted
// counter-clockwise by the direction of their first stretch; a walk that
// arrives at a node leaves by the half-edge next clockwise from the one it
// came back along, which keeps the face on its left.  Bounded faces then
// run counter-clockwise; the outside of each connected group runs clockwise
// (or has no area, for a group without a cycle).

namespace {

// Disjoint sets over 0 to n - 1; each root is the lowest index of its set.
struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(size_t n) : parent(n)
    {
        for (size_t i = 0; i < n; ++i)
            parent[i] = static_cast<int>(i);
    }
    int find(int i)
    {
        while (parent[static_cast<size_t>(i)] != i) {
            int &p = parent[static_cast<size_t>(i)];
            // Path halving: each visited entry is pointed at its grandparent, shortening later
            // finds.
            p = parent[static_cast<size_t>(p)];
            i = p;
        }
        return i;
    }
    void join(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a != b)
            parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
    }
};

// One usable boundary: its index in the boundary table and the nodes of its first and last points.
struct Edge {
    int boundary;
    int from, to; // nodes
};

// A closed walk of half-edges with the points it passes.
struct Face {
    std::vector<int> halfEdges;
    std::vector<DPoint3d> ring;
    double area2 = 0; // twice the signed area
    // The root node of the connected group of boundaries the face runs along.
    int component = 0;
    std::vector<int> islands; // faces whose ring is an island of this one
};

// The direction in which a run of points leaves its first point: towards
// the first point farther than tol from it.
double leaving(const DPoint3d *p, int n, int step, double tol)
{
    // Step 1 starts from the first point, -1 from the last; a run whose points all lie within tol
    // gives angle 0.
    int start = step > 0 ? 0 : n - 1;
    const DPoint3d &o = p[start];
    for (int i = start + step; i >= 0 && i < n; i += step)
        if (dist2(p[i], o) > tol)
            return std::atan2(p[i].y - o.y, p[i].x - o.x);
    return 0;
}

// The grid cell of v, clamped so a huge coordinate cannot overflow the conversion to int64.
int64_t cellOf(double v, double size)
{
    double c = std::floor(v / size);
    return static_cast<int64_t>(std::clamp(c, -4e18, 4e18));
}

struct CellHash {
    size_t operator()(const std::pair<int64_t, int64_t> &c) const
    {
        // Mixes the two cell numbers so that neighbouring cells spread over the hash table.
        return std::hash<int64_t>()(c.first) * 1000003u ^ std::hash<int64_t>()(c.second);
    }
};

// Fills a ring with a face's boundary uses and vertices; false only when a non-empty copy failed,
// with what was copied left in r for freeArea.
bool ringOfUse(const std::vector<MapTBoundaryUse> &uses, MapTRing &r, const std::vector<DPoint3d> &v)
{
    r = MapTRing{};
    r.boundaries = copyArray(uses.data(), uses.size());
    r.numBoundaries = r.boundaries ? static_cast<int>(uses.size()) : 0;
    r.vertices = copyArray(v.data(), v.size());
    r.numVertices = r.vertices ? static_cast<int>(v.size()) : 0;
    return (uses.empty() || r.boundaries) && (v.empty() || r.vertices);
}

// Boundaries that are not deleted and reach farther than tol; their nodes
// are set by joinEnds.
std::vector<Edge> edgesOf(const MapTBoundaryTable &bt, double tol)
{
    std::vector<Edge> edges;
    for (int i = 0; i < bt.count; ++i) {
        const MapTBoundary &b = bt.boundaries[i];
        // Deleted boundaries and those without two points take no part.
        if (deleted(b.flags) || b.numPoints < 2 || !b.points)
            continue;
        bool reaches = false;
        // A boundary whose points all lie within tol of its first point is taken for a point and
        // left out.
        for (int k = 1; k < b.numPoints && !reaches; ++k)
            reaches = dist2(b.points[k], b.points[0]) > tol;
        if (reaches)
            edges.push_back(Edge{i, 0, 0});
    }
    return edges;
}

// Joins the edges' end points within tol into nodes, found through a grid
// of tol, and sets each edge's nodes; the number of nodes.
int joinEnds(const MapTBoundaryTable &bt, std::vector<Edge> &edges, double tol)
{
    // End 2k is the first point of edge k, end 2k + 1 its last.
    const size_t ends = 2 * edges.size();
    auto endPoint = [&](size_t e) -> const DPoint3d & {
        const MapTBoundary &b = bt.boundaries[edges[e / 2].boundary];
        return e % 2 == 0 ? b.points[0] : b.points[b.numPoints - 1];
    };
    UnionFind nodesOf(ends);
    // A zero tolerance still needs a positive cell size for the grid.
    const double cell = tol > 0 ? tol : 1e-9;
    std::unordered_map<std::pair<int64_t, int64_t>, std::vector<int>, CellHash> grid;
    for (size_t e = 0; e < ends; ++e) {
        const DPoint3d &p = endPoint(e);
        // A point within tol of p lies in p's cell or one of its eight neighbours, since the cells
        // are tol wide.
        int64_t cx = cellOf(p.x, cell), cy = cellOf(p.y, cell);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                auto it = grid.find({cx + dx, cy + dy});
                if (it == grid.end())
                    continue;
                // Each end is tested only against ends met before it, since it enters the grid
                // after the test, so each pair is tested once.
                for (int other : it->second)
                    if (dist2(endPoint(static_cast<size_t>(other)), p) <= tol)
                        nodesOf.join(static_cast<int>(e), other);
            }
        grid[{cx, cy}].push_back(static_cast<int>(e));
    }
    // Nodes are numbered 0, 1, 2 in the order of their lowest end.
    std::vector<int> nodeId(ends, -1);
    int nodes = 0;
    for (size_t e = 0; e < ends; ++e) {
        int root = nodesOf.find(static_cast<int>(e));
        if (nodeId[static_cast<size_t>(root)] < 0)
            nodeId[static_cast<size_t>(root)] = nodes++;
        nodeId[e] = nodeId[static_cast<size_t>(root)];
    }
    for (size_t k = 0; k < edges.size(); ++k) {
        edges[k].from = nodeId[2 * k];
        edges[k].to = nodeId[2 * k + 1];
    }
    return nodes;
}

// Half-edge 2k runs along edge k from its start, 2k+1 back from its end;
// each node's leaving half-edges are kept counter-clockwise.
struct HalfEdges {
    // A reference: the edges must outlive the half-edges.
    const std::vector<Edge> &edges;
    std::vector<std::vector<int>> around; // by node
    std::vector<int> slot;                // a half-edge's place around its node

    // The node half-edge h leaves from: the edge's start for even h, its end for odd h.
    int origin(int h) const
    {
        const Edge &e = edges[static_cast<size_t>(h / 2)];
        return h % 2 == 0 ? e.from : e.to;
    }
    // The half-edge after h along the face on its left.
    int next(int h) const
    {
        // The twin leaves the node h arrives at; the half-edge just before it counter-clockwise is
        // the next one clockwise. With a, b, c around that node and the twin at slot 0, the walk
        // goes on along c.
        int twin = h ^ 1;
        const std::vector<int> &out = around[static_cast<size_t>(origin(twin))];
        int n = static_cast<int>(out.size());
        return out[static_cast<size_t>((slot[static_cast<size_t>(twin)] - 1 + n) % n)];
    }
};

HalfEdges orderAround(const MapTBoundaryTable &bt, const std::vector<Edge> &edges, int nodes, double tol)
{
    // around gets one list per node; slot is filled once the lists are sorted.
    HalfEdges he{edges, std::vector<std::vector<int>>(static_cast<size_t>(nodes)), {}};
    const size_t halves = 2 * edges.size();
    std::vector<double> angle(halves);
    for (size_t k = 0; k < edges.size(); ++k) {
        const MapTBoundary &b = bt.boundaries[edges[k].boundary];
        // Each half-edge's angle is the direction, between -pi and pi, in which it leaves its
        // node.
        angle[2 * k] = leaving(b.points, b.numPoints, 1, tol);
        angle[2 * k + 1] = leaving(b.points, b.numPoints, -1, tol);
        he.around[static_cast<size_t>(edges[k].from)].push_back(static_cast<int>(2 * k));
        he.around[static_cast<size_t>(edges[k].to)].push_back(static_cast<int>(2 * k + 1));
    }
    // Sides that leave a node in one direction (a boundary drawn twice) are
    // ordered one way at their lower node and the other way at their upper
    // one, so that the walk keeps them apart as a plane drawing would.
    auto tie = [&](int h) {
        // Plus one so edge 0 still has a sign; for edge 3 from node 2 to node 5 the key is 4 at
        // node 2 and -4 at node 5.
        int edge = h / 2 + 1;
        return he.origin(h) <= he.origin(h ^ 1) ? edge : -edge;
    };
    he.slot.resize(halves);
    for (auto &out : he.around) {
        std::sort(out.begin(), out.end(), [&](int a, int b) {
            double da = angle[static_cast<size_t>(a)], db = angle[static_cast<size_t>(b)];
            // Equal angles fall back to the key, so the order is total and does not depend on the
            // sort.
            return da != db ? da < db : tie(a) < tie(b);
        });
        // slot records where each half-edge sits, so next finds a twin's neighbour in constant
        // time.
        for (size_t i = 0; i < out.size(); ++i)
            he.slot[static_cast<size_t>(out[i])] = static_cast<int>(i);
    }
    return he;
}

// Every face of the plane drawing, each with the connected group of
// boundaries it runs along (for telling islands from its own boundaries).
std::vector<Face> walkFaces(const MapTBoundaryTable &bt, const HalfEdges &he, int nodes)
{
    const std::vector<Edge> &edges = he.edges;
    // Groups of nodes linked by boundaries; each face is tagged with its group.
    UnionFind groups(static_cast<size_t>(nodes));
    for (const Edge &e : edges)
        groups.join(e.from, e.to);

    const size_t halves = 2 * edges.size();
    std::vector<Face> faces;
    // Each half-edge is walked once, so a walk stops when it meets one already walked.
    std::vector<char> walked(halves, 0);
    for (size_t start = 0; start < halves; ++start) {
        if (walked[start])
            continue;
        Face f;
        int h = static_cast<int>(start);
        // The step cap ends a walk even if next never leads back to its start.
        for (size_t steps = 0; !walked[static_cast<size_t>(h)] && steps < halves; ++steps) {
            walked[static_cast<size_t>(h)] = 1;
            f.halfEdges.push_back(h);
            const MapTBoundary &b = bt.boundaries[edges[static_cast<size_t>(h / 2)].boundary];
            bool back = h % 2 == 1;
            // A boundary's first point repeats the previous one's last, at the same node, so it is
            // skipped after the first boundary; an odd half-edge reads its boundary backwards.
            for (int i = f.ring.empty() ? 0 : 1; i < b.numPoints; ++i)
                f.ring.push_back(b.points[back ? b.numPoints - 1 - i : i]);
            h = he.next(h);
        }
        if (f.ring.empty())
            continue;
        // End points were joined within tol, so the ring is closed exactly by copying its first
        // point over its last.
        f.ring.back() = f.ring.front();
        f.area2 = signedArea2(f.ring.data(), f.ring.size());
        // The face's group is that of the node its first half-edge leaves.
        f.component = groups.find(he.origin(f.halfEdges.front()));
        faces.push_back(std::move(f));
    }
    return faces;
}

// Which faces bound an area: those that run counter-clockwise by more than
// the slack of joining end points within tol along their length.
std::vector<char> areaFaces(const std::vector<Face> &faces, double tol)
{
    std::vector<char> isArea(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        const Face &f = faces[i];
        double length = 0;
        for (size_t k = 1; k < f.ring.size(); ++k)
            length += dist2(f.ring[k - 1], f.ring[k]);
        // The test asks for a surface above tol times the length: a 10 by 10 square with tol 0.01
        // has area2 200 against 2 * 0.01 * 40 = 0.8 and is an area; a sliver along a doubled
        // boundary is not.
        isArea[i] = f.area2 > 2 * tol * length;
    }
    return isArea;
}

// Islands: the outside of a group (its one face that is no area, the most
// clockwise: others, between a boundary and its double, bound nothing) lies
// in the smallest face of another group that holds it.
void findIslands(std::vector<Face> &faces, const std::vector<char> &isArea)
{
    // For each group, the non-area face with the most negative area2, taken as its outside.
    std::unordered_map<int, int> outside; // group -> face
    for (size_t i = 0; i < faces.size(); ++i) {
        if (isArea[i])
            continue;
        auto [it, fresh] = outside.try_emplace(faces[i].component, static_cast<int>(i));
        if (!fresh && faces[i].area2 < faces[static_cast<size_t>(it->second)].area2)
            it->second = static_cast<int>(i);
    }
    // Non-area faces keep kNoBox and so never come back from a query.
    std::vector<DRange3d> boxes(faces.size(), kNoBox);
    for (size_t i = 0; i < faces.size(); ++i)
        if (isArea[i])
            boxes[i] = rangeOf(faces[i].ring.data(), faces[i].ring.size());
    BoxIndex index(boxes);
    std::vector<int> near;
    for (size_t i = 0; i < faces.size(); ++i) {
        if (isArea[i] || outside[faces[i].component] != static_cast<int>(i))
            continue;
        // The first point of the outside ring is tested for the whole group.
        const DPoint3d &p = faces[i].ring.front();
        int best = -1;
        index.query(p, near);
        for (int k : near) {
            const Face &f = faces[static_cast<size_t>(k)];
            // Faces of the same group, and faces no smaller than the best so far, are skipped, so
            // the smallest face holding the point is kept.
            if (f.component == faces[i].component ||
                (best >= 0 && f.area2 >= faces[static_cast<size_t>(best)].area2))
                continue;
            if (insideRing(p, f.ring.data(), static_cast<int>(f.ring.size())))
                best = k;
        }
        // A group in no face of another group is no island of any area.
        if (best >= 0)
            faces[static_cast<size_t>(best)].islands.push_back(static_cast<int>(i));
    }
}

// Adds the areas among faces to layer, with their islands; false when out
// of memory.
bool appendAreas(MapTLayer &layer, const std::vector<Edge> &edges, const std::vector<Face> &faces,
                 const std::vector<char> &isArea)
{
    // Each half-edge gives a use of its boundary; direction 1 means the ring runs along the
    // boundary from its last point to its first.
    auto usesOf = [&](const Face &f) {
        std::vector<MapTBoundaryUse> uses;
        for (int h : f.halfEdges)
            uses.push_back(MapTBoundaryUse{edges[static_cast<size_t>(h / 2)].boundary, h % 2});
        return uses;
    };
    for (size_t i = 0; i < faces.size(); ++i) {
        if (!isArea[i])
            continue;
        const Face &f = faces[i];
        MapTArea a{};
        a.centroid = MAPTL_NONE;
        // Areas built from boundaries have no element of their own, hence no file position and no
        // model.
        a.modelRef = MDLHOST_NO_MODEL;
        // The outer ring carries the face's boundary uses as well as its points; removeDeletes and
        // the dump read them.
        bool ok = ringOfUse(usesOf(f), a.outer, f.ring);
        if (ok && !f.islands.empty()) {
            a.islands = allocArray<MapTRing>(f.islands.size());
            ok = a.islands != nullptr;
            for (size_t k = 0; ok && k < f.islands.size(); ++k) {
                const Face &island = faces[static_cast<size_t>(f.islands[k])];
                ok = ringOfUse(usesOf(island), a.islands[k], island.ring);
                // As in addElementArea, numIslands covers every ring tried so freeArea releases
                // them on failure.
                a.numIslands = static_cast<int>(k) + 1;
            }
        }
        if (!ok) {
            freeArea(a);
            return false;
        }
        // Surface, perimeter and range are set here; association reads the range.
        measureArea(a);
        // appendArea has already freed a when it fails.
        if (!appendArea(layer, a))
            return false;
    }
    return true;
}

} // namespace

// Areas as the faces of the plane drawing the boundaries make, their end
// points joined within the layer's tolerance.
int mdlMapTLayer_buildAreas(MapTLayer *layer, int, int associate)
{
    if (!layer)
        return -1;
    // Every step joins ends and judges faces with the layer's tolerance.
    const double tol = layer->tolerance;
    const MapTBoundaryTable &bt = layer->boundaryTable;
    // Each step takes what the one before made, so the order is fixed.
    std::vector<Edge> edges = edgesOf(bt, tol);
    int nodes = joinEnds(bt, edges, tol);
    HalfEdges he = orderAround(bt, edges, nodes, tol);
    std::vector<Face> faces = walkFaces(bt, he, nodes);
    std::vector<char> isArea = areaFaces(faces, tol);
    findIslands(faces, isArea);
    // New areas are appended after any already in the table; on -1 those appended before the
    // failure stay.
    if (!appendAreas(*layer, edges, faces, isArea))
        return -1;
    // Association is optional; it rescans every centroid and area.
    return associate ? mdlMapTLayer_associateCentroids(layer) : 0;
}

// --- centroids -------------------------------------------------------------------------------

int mdlMapTLayer_associateCentroids(MapTLayer *layer)
{
    if (!layer)
        return -1;
    MapTCentroidTable &ct = layer->centroidTable;
    MapTAreaTable &at = layer->areaTable;
    // All links and counts are reset first, so a rerun gives the same result and no stale link
    // remains.
    for (int i = 0; i < ct.count; ++i) {
        ct.centroids[i].area = MAPTL_NONE;
        ct.centroids[i].numAreas = 0;
    }
    std::vector<DRange3d> boxes(static_cast<size_t>(at.count), kNoBox);
    for (int k = 0; k < at.count; ++k) {
        MapTArea &a = at.areas[k];
        a.centroid = MAPTL_NONE;
        a.numCentroids = 0;
        // Deleted areas and outer rings too small to bound anything keep kNoBox and are never
        // matched.
        if (!deleted(a.flags) && a.outer.numVertices >= 4)
            boxes[static_cast<size_t>(k)] = a.range;
    }
    BoxIndex index(boxes);
    // Each area's polygon is made once, when a centroid first comes near.
    std::vector<std::unique_ptr<PreparedArea>> prepared(static_cast<size_t>(at.count));
    std::vector<int> near;
    for (int i = 0; i < ct.count; ++i) {
        MapTCentroid &c = ct.centroids[i];
        if (deleted(c.flags))
            continue;
        index.query(c.point, near);
        for (int k : near) {
            MapTArea &a = at.areas[k];
            std::unique_ptr<PreparedArea> &p = prepared[static_cast<size_t>(k)];
            // query counts a point on the box edge while inRange does not, so edge points are
            // dropped here.
            if (!inRange(c.point, a.range))
                continue;
            if (!p)
                p = std::make_unique<PreparedArea>(a);
            if (!insideArea(c.point, a, p.get()))
                continue;
            // Areas come in ascending order, so a centroid in several areas keeps the lowest
            // index; an area likewise keeps the lowest centroid inside it.
            if (c.area == MAPTL_NONE)
                c.area = k;
            if (a.centroid == MAPTL_NONE)
                a.centroid = i;
            // These counts are what validation reads: zero, or more than one, is reported there.
            ++c.numAreas;
            ++a.numCentroids;
        }
    }
    return 0;
}

// The centre of mass of an area in x and y (islands taken out); false when
// it has no surface.
static bool centreOfMass(const MapTArea &a, DPoint3d &out)
{
    // Sums weighted by surface: the outer ring adds, each island takes away.
    double sx = 0, sy = 0, sa = 0;
    auto add = [&](const MapTRing &r, double sign) {
        if (r.numVertices < 4)
            return;
        // Coordinates are taken relative to the first vertex to keep the products small.
        const DPoint3d o = r.vertices[0];
        double cx = 0, cy = 0, a2 = 0;
        for (int i = 0; i + 1 < r.numVertices; ++i) {
            double x0 = r.vertices[i].x - o.x, y0 = r.vertices[i].y - o.y;
            double x1 = r.vertices[i + 1].x - o.x, y1 = r.vertices[i + 1].y - o.y;
            // Twice the signed area of the triangle o, i, i + 1; the ring's centroid is o + (cx,
            // cy) / (3 * a2). For the unit square from (0,0) counter-clockwise a2 is 2 and cx, cy
            // are 3, giving (0.5, 0.5).
            double c = x0 * y1 - x1 * y0;
            a2 += c;
            cx += (x0 + x1) * c;
            cy += (y0 + y1) * c;
        }
        if (a2 == 0)
            return;
        // The weight is the unsigned surface, so the ring's direction does not matter: dividing by
        // the signed a2 above cancels its sign.
        double w = sign * std::fabs(a2) / 2;
        sx += w * (o.x + cx / (3 * a2));
        sy += w * (o.y + cy / (3 * a2));
        sa += w;
    };
    add(a.outer, 1);
    for (int i = 0; i < a.numIslands; ++i)
        add(a.islands[i], -1);
    // No outer ring, or islands as large as it, leave no surface.
    if (!(sa > 0))
        return false;
    out.x = sx / sa;
    out.y = sy / sa;
    // The centre of mass may lie outside the area, as for a ring shaped like a C; the caller tests
    // it.
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// Without GEOS, or when its point fails: the middle of the widest stretch
// of the area on the horizontal line halfway up its range (or a quarter
// up, should that line run along an edge).
static bool scanLinePoint(const MapTArea &a, DPoint3d &out)
{
    // The halfway line is tried first, then the quarter lines when it meets no stretch of any
    // width.
    for (double share : {0.5, 0.25, 0.75}) {
        double y = a.range.low.y + share * (a.range.high.y - a.range.low.y);
        std::vector<double> xs;
        auto cut = [&](const MapTRing &r) {
            for (int i = 0; i + 1 < r.numVertices; ++i) {
                const DPoint3d &p = r.vertices[i], &q = r.vertices[i + 1];
                // A half-open test as in insideRing, so a vertex on the line counts once and the
                // division is never by zero.
                if ((p.y > y) != (q.y > y))
                    xs.push_back(p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y));
            }
        };
        cut(a.outer);
        for (int i = 0; i < a.numIslands; ++i)
            cut(a.islands[i]);
        // Sorted crossings pair up as entries into and exits from the area, islands included.
        std::sort(xs.begin(), xs.end());
        // For crossings at 0, 2, 5 and 9 the stretches are 0 to 2 and 5 to 9, and the point goes
        // to x 7.
        double widest = 0;
        // Between the 1st and 2nd crossing, the 3rd and 4th ... is inside.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            if (xs[i + 1] - xs[i] > widest) {
                widest = xs[i + 1] - xs[i];
                out.x = (xs[i] + xs[i + 1]) / 2;
                out.y = y;
            }
        if (widest > 0)
            return true;
    }
    return false;
}

// Gives each non-deleted area without a centroid a new one, linked both ways.
int mdlMapTLayer_createCentroids(MapTLayer *layer)
{
    if (!layer)
        return -1;
    MapTAreaTable &at = layer->areaTable;
    for (int k = 0; k < at.count; ++k) {
        MapTArea &a = at.areas[k];
        // Areas that already have a centroid keep it; an area with no outer vertex is skipped.
        if (deleted(a.flags) || a.centroid != MAPTL_NONE || a.outer.numVertices < 1)
            continue;
        // Prepared once and used by all three tries below.
        PreparedArea prepared(a);
        // z comes from the outer ring's first vertex; only x and y are searched.
        DPoint3d p{0, 0, a.outer.vertices[0].z};
        // First try: the centre of mass, kept only when strictly inside.
        bool found = centreOfMass(a, p) && insideArea(p, a, &prepared);
        // Second try: GEOS's point on surface, again tested with insideArea.
        if (!found && prepared.polygon) {
            Geom on(GEOS(GEOSPointOnSurface_r)(geos(), prepared.polygon.get()));
            DPoint3d q = p;
            if (on && GEOS(GEOSGeomGetX_r)(geos(), on.get(), &q.x) == 1 &&
                GEOS(GEOSGeomGetY_r)(geos(), on.get(), &q.y) == 1 && insideArea(q, a, &prepared)) {
                p = q;
                found = true;
            }
        }
        // Third try: the scan line.
        if (!found)
            found = scanLinePoint(a, p) && insideArea(p, a, &prepared);
        // When every try fails the centroid is still made, at x and y zero, and linked to the
        // area.
        if (!found)
            p.x = p.y = 0;
        // A made centroid has no element: file position zero, no model, no attributes.
        Identity none;
        if (!addCentroid(*layer, p, none))
            return -1;
        MapTCentroidTable &ct = layer->centroidTable;
        // Taken after addCentroid, since growing the table may have moved its records.
        MapTCentroid &c = ct.centroids[ct.count - 1];
        c.area = k;
        c.numAreas = 1;
        a.centroid = ct.count - 1;
        a.numCentroids = 1;
    }
    return 0;
}

// --- validation ------------------------------------------------------------------------------

namespace {

// A chain of new descriptors, appended as siblings.
struct Chain {
    // Sibling descriptors linked by h.next and h.previous; head is what the caller receives.
    MSElementDescr *head = nullptr, *tail = nullptr;
    void append(MSElementDescr *d)
    {
        if (!d)
            return;
        if (!head)
            head = d;
        else {
            tail->h.next = d;
            d->h.previous = tail;
        }
        tail = d;
        // An appended descriptor may carry siblings of its own; the tail moves to the last of
        // them.
        while (tail->h.next)
            tail = tail->h.next;
    }
};

// Marks a point with a line of zero length from p to p.
void markPoint(Chain &chain, const DPoint3d &p)
{
    std::unique_ptr<MSElement> el(new MSElement);
    DPoint3d pts[2] = {p, p};
    MSElementDescr *d = nullptr;
    // A failed element or descriptor gives no mark; the caller has already counted it.
    if (mdlLine_create(el.get(), nullptr, pts) == 0 && mdlElmdscr_new(&d, nullptr, el.get()) == 0)
        chain.append(d);
}

// Marks an area by a shape of its outer ring; rings of fewer than three vertices give no mark.
void markArea(Chain &chain, const MapTArea &a)
{
    MSElementDescr *d = nullptr;
    if (a.outer.numVertices >= 3 &&
        mdlElmdscr_createFromVertices(&d, nullptr, a.outer.vertices, a.outer.numVertices, 1, 0) == 0)
        chain.append(d);
}

} // namespace

// Counts, and marks with new elements when asked, centroids in no area, centroids without a
// feature link, centroids in several areas, areas without a centroid and areas with several; the
// area counts come from the last association.
int mdlMapTLayer_validate(MSElementDescr **cnaDscr, int *cna, MSElementDescr **cnlDscr, int *cnl,
                          MSElementDescr **cmaDscr, int *cma, MSElementDescr **ancDscr, int *anc,
                          MSElementDescr **amcDscr, int *amc, int, MapTLayer *layer)
{
    // Every output is cleared first, so a missing layer still gives zeros and null chains.
    for (MSElementDescr **d : {cnaDscr, cnlDscr, cmaDscr, ancDscr, amcDscr})
        if (d)
            *d = nullptr;
    for (int *n : {cna, cnl, cma, anc, amc})
        if (n)
            *n = 0;
    if (!layer)
        return -1;
    int counts[5] = {0, 0, 0, 0, 0};
    Chain chains[5];
    MSElementDescr **wanted[5] = {cnaDscr, cnlDscr, cmaDscr, ancDscr, amcDscr};
    // which is the output's slot, 0 to 4 in parameter order; marks are made only for outputs the
    // caller asked for.
    auto note = [&](int which, auto mark) {
        ++counts[which];
        if (wanted[which])
            mark(chains[which]);
    };
    const MapTCentroidTable &ct = layer->centroidTable;
    for (int i = 0; i < ct.count; ++i) {
        const MapTCentroid &c = ct.centroids[i];
        if (deleted(c.flags))
            continue;
        auto mark = [&](Chain &chain) { markPoint(chain, c.point); };
        if (c.numAreas == 0)
            note(0, mark);
        // A centroid whose attributes give no positive first feature link counts as without a
        // feature.
        if (mdlMap_firstFeatureMslink(c.attributes, c.numAttributes) <= 0)
            note(1, mark);
        if (c.numAreas > 1)
            note(2, mark);
    }
    const MapTAreaTable &at = layer->areaTable;
    for (int i = 0; i < at.count; ++i) {
        const MapTArea &a = at.areas[i];
        if (deleted(a.flags))
            continue;
        auto mark = [&](Chain &chain) { markArea(chain, a); };
        if (a.numCentroids == 0)
            note(3, mark);
        if (a.numCentroids > 1)
            note(4, mark);
    }
    // Each chain goes to the caller, who owns its descriptors from here.
    int *out[5] = {cna, cnl, cma, anc, amc};
    for (int k = 0; k < 5; ++k) {
        if (out[k])
            *out[k] = counts[k];
        if (wanted[k])
            *wanted[k] = chains[k].head;
    }
    return 0;
}

// --- elements --------------------------------------------------------------------------------

namespace {

// The template's symbology and level, all zero when no template is given.
struct Symbology {
    uint32_t level = 0, color = 0, weight = 0;
    int32_t style = 0;
};

void applySymbology(MSElement &el, const Symbology &s)
{
    // Local copies because the setters take non-const pointers.
    uint32_t level = s.level, color = s.color, weight = s.weight;
    int32_t style = s.style;
    mdlElement_setSymbology(&el, &color, &weight, &style);
    mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// A complex shape of a closed ring: line strings of at most MAX_VERTICES
// points that share their end points.
MSElementDescr *complexShapeOf(const MapTRing &r, const Symbology &s, bool fill, bool hole)
{
    // Needs a closed ring of at least four vertices.
    if (r.numVertices < 4 || !r.vertices)
        return nullptr;
    std::unique_ptr<MSElement> el(new MSElement);
    // The header is made in the element, and the same element is then reused for each line string.
    if (mdlComplexChain_createHeader(el.get(), 1, 0) != 0)
        return nullptr;
    applySymbology(*el, s);
    // Island shapes carry the hole flag, which cellRings reads back when loading.
    if (hole) {
        int one = 1;
        mdlElement_setProperties(el.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &one);
    }
    if (fill)
        mdlElement_setFillColor(el.get(), s.color);
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_new(&d, nullptr, el.get()) != 0 || !d)
        return nullptr;
    // Parts share their end points: with a limit of 5 and 12 vertices, they cover vertices 0 to 4,
    // 4 to 8 and 8 to 11.
    for (int at = 0; at + 1 < r.numVertices;) {
        int n = std::min(MAX_VERTICES, r.numVertices - at);
        MSElementDescr *part = nullptr;
        if (mdlLineString_create(el.get(), nullptr, r.vertices + at, n) != 0 ||
            (applySymbology(*el, s), mdlElmdscr_new(&part, d, el.get()) != 0)) {
            // Any failed part drops the whole shape.
            mdlElmdscr_freeAll(&d);
            return nullptr;
        }
        at += n - 1;
    }
    return d;
}

} // namespace

// Adds one element to the design for each non-deleted area, a complex shape or, with islands, a
// cell of the shape and its holes, in the template's symbology, and records each added element's
// position and model in its area.
int mdlMapAreaTable_addExtended(MapTAreaTable *table, const MSElement *templ, int, int, int, int, int, int, int,
                                int fill)
{
    if (!table)
        return -1;
    Symbology s;
    if (templ) {
        mdlElement_getSymbology(&s.color, &s.weight, &s.style, templ);
        mdlElement_getProperties(&s.level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, templ);
    }
    int status = 0;
    for (int i = 0; i < table->count; ++i) {
        MapTArea &a = table->areas[i];
        if (deleted(a.flags))
            continue;
        // Only the outer shape is filled, and only when fill is 1.
        MSElementDescr *d = complexShapeOf(a.outer, s, fill == 1, false);
        if (d && a.numIslands > 0) {
            // A cell of the outer shape and its holes.
            std::unique_ptr<MSElement> cell(new MSElement);
            // The cell's origin is the middle of the area's range in x and y, at its lowest z.
            DPoint3d origin{(a.range.low.x + a.range.high.x) / 2, (a.range.low.y + a.range.high.y) / 2,
                            a.range.low.z};
            MSElementDescr *c = nullptr;
            if (mdlCell_create(cell.get(), nullptr, &origin, 0) == 0 &&
                (applySymbology(*cell, s), mdlElmdscr_new(&c, nullptr, cell.get()) == 0) && c) {
                mdlElmdscr_appendDscr(c, d);
                for (int k = 0; k < a.numIslands; ++k)
                    if (MSElementDescr *h = complexShapeOf(a.islands[k], s, false, true))
                        mdlElmdscr_appendDscr(c, h);
                d = c;
            } else
                mdlElmdscr_freeAll(&d);
        }
        uint32_t pos = 0;
        // An element that fails validation is not added.
        if (d && mdlElmdscr_validate(d, MDLHOST_NO_MODEL) == 0)
            pos = mdlElmdscr_add(d);
        // status keeps the last error while later areas are still tried.
        if (pos == 0)
            status = mdlErrno != 0 ? mdlErrno : -1;
        else {
            a.filePos = pos;
            a.modelRef = mdlModelRef_getActive();
        }
        // The descriptor is freed after adding in every case.
        mdlElmdscr_freeAll(&d);
    }
    return status;
}

// --- map-modify -------------------------------------------------------------------------------

int mdlMap_modifyInit(int, int, int, int, int)
{
    // Clears the completion callback, its argument and the flags.
    GeoControlBlock *fcb = mdlhost_gisControlBlock();
    if (!fcb)
        return -1;
    fcb->mapModifyFunction = nullptr;
    fcb->mapModifyArgument = nullptr;
    fcb->mapModifyFlags = 0;
    return 0;
}

namespace {

// The load callback and its argument, carried through the fence process to each element.
struct FenceLoad {
    MdlModifyElementFunc load;
    void *arg;
};

// Reads the element at pos and passes it to the load callback.
int loadFenceElement(uint32_t pos, DgnModelRefP model, void *arg)
{
    const FenceLoad &f = *static_cast<FenceLoad *>(arg);
    MSElementDescr *d = nullptr;
    // A zero result or no descriptor skips the element.
    if (mdlElmdscr_read(&d, pos, model, 0, nullptr) == 0 || !d)
        return 0;
    // Set before the load so mdlMapTLayer_loadDscr takes pos as the element's position.
    if (GeoControlBlock *fcb = mdlhost_gisControlBlock())
        fcb->currentElementPosition = pos;
    MSElementDescr *replaced = nullptr;
    f.load(&d->el, f.arg, model, d, &replaced);
    // Any replacement the callback made is freed, as is the descriptor read.
    mdlElmdscr_freeAll(&replaced);
    mdlElmdscr_freeAll(&d);
    return 0;
}

} // namespace

// Loads each element the fence selects through loadFn, then runs the completion callback from the
// control block and returns its result.
int mdlMap_modifyFence(MdlModifyElementFunc loadFn, int, int)
{
    GeoControlBlock *fcb = mdlhost_gisControlBlock();
    if (!fcb || !loadFn)
        return -1;
    // The argument comes from the control block.
    FenceLoad f{loadFn, fcb->mapModifyArgument};
    if (mdlFence_isDefined()) {
        // Topology takes whole elements: a clip lock selects as overlap does.
        int mode = mdlParams_getLock(LOCK_FENCE_OVERLAP) || mdlParams_getLock(LOCK_FENCE_CLIP) ? MDLFENCE_OVERLAP
                                                                                               : MDLFENCE_INSIDE;
        mdlhost_fenceProcess(mode, nullptr, 1, loadFenceElement, &f);
    }
    // The project may have been closed by a load; read the block again.
    fcb = mdlhost_gisControlBlock();
    // Reset so a later load outside a fence takes the descriptor's own position.
    if (fcb)
        fcb->currentElementPosition = 0;
    GeoMapModifyFunc done = fcb ? fcb->mapModifyFunction : nullptr;
    // Without a callback the result is 0.
    return done ? done() : 0;
}

// --- dump ----------------------------------------------------------------------------------------

namespace {

// One line for a ring: its vertex count and its boundary uses, with a minus before a boundary
// walked from its last point.
void dumpRing(const char *what, const MapTRing &r)
{
    toolSubsystem_printf("    %s %d vertices, boundaries", what, r.numVertices);
    for (int i = 0; i < r.numBoundaries; ++i)
        toolSubsystem_printf(" %s%d", r.boundaries[i].direction ? "-" : "", r.boundaries[i].boundary);
    toolSubsystem_printf("\n");
}

} // namespace

void mdlhost_topoDump(const MapTLayer *layer)
{
    if (!layer) {
        toolSubsystem_printf("topology layer: none\n");
        return;
    }
    // The name is printed up to the size of its buffer, so it need not end in a zero.
    toolSubsystem_printf("topology layer \"%.*s\": tolerance %g, %d centroids, %d boundaries, %d areas\n",
                         static_cast<int>(sizeof layer->name), layer->name, layer->tolerance,
                         layer->centroidTable.count, layer->boundaryTable.count, layer->areaTable.count);
    for (int i = 0; i < layer->centroidTable.count; ++i) {
        const MapTCentroid &c = layer->centroidTable.centroids[i];
        toolSubsystem_printf("  centroid %d: pos %u model %d flags 0x%x (%g, %g) area %d of %d, %d words\n", i,
                             c.filePos, c.modelRef, c.flags, c.point.x, c.point.y, c.area, c.numAreas,
                             c.numAttributes);
    }
    for (int i = 0; i < layer->boundaryTable.count; ++i) {
        const MapTBoundary &b = layer->boundaryTable.boundaries[i];
        toolSubsystem_printf("  boundary %d: pos %u model %d flags 0x%x, %d points, %d words\n", i, b.filePos,
                             b.modelRef, b.flags, b.numPoints, b.numAttributes);
    }
    for (int i = 0; i < layer->areaTable.count; ++i) {
        const MapTArea &a = layer->areaTable.areas[i];
        toolSubsystem_printf("  area %d: pos %u model %d flags 0x%x surface %g perimeter %g centroid %d of %d\n", i,
                             a.filePos, a.modelRef, a.flags, a.surface, a.perimeter, a.centroid, a.numCentroids);
        dumpRing("outer", a.outer);
        for (int k = 0; k < a.numIslands; ++k)
            dumpRing("island", a.islands[k]);
    }
}

// --- geometry ---------------------------------------------------------------------------------

int mdlMapGeom_pointsColinear(const DPoint3d *p0, const DPoint3d *p1, const DPoint3d *p2)
{
    // Returns 1 when p1 lies within one resolution unit of the segment p0 to p2, its ends extended
    // by that unit; 0 otherwise or on null input.
    if (!p0 || !p1 || !p2)
        return 0;
    const double tol = resolution();
    double dx = p2->x - p0->x, dy = p2->y - p0->y, dz = p2->z - p0->z;
    double len2 = dx * dx + dy * dy + dz * dz;
    // A segment no longer than tol is a point: p1 must then lie within tol of p0.
    if (!(len2 > tol * tol))
        return mdlVec_distance(p0, p1) <= tol ? 1 : 0;
    // t is where p1's foot falls along the segment, 0 at p0 and 1 at p2.
    double t = ((p1->x - p0->x) * dx + (p1->y - p0->y) * dy + (p1->z - p0->z) * dz) / len2;
    DPoint3d foot{p0->x + t * dx, p0->y + t * dy, p0->z + t * dz};
    double len = std::sqrt(len2);
    // For p0 (0,0,0), p2 (10,0,0), p1 (5,0.0005,0) and tol 0.001, t is 0.5, the foot is (5,0,0)
    // and p1 lies 0.0005 from it, so the points are colinear.
    bool between = t * len >= -tol && (t - 1) * len <= tol;
    return between && mdlVec_distance(&foot, p1) <= tol ? 1 : 0;
}

// 1 strictly inside, 0 within one resolution unit of an edge, -1 outside or on bad input; the
// shape may be given closed or open.
int mdlMapGeom_pointInShape(const DPoint3d *point, const DPoint3d *shape, int count)
{
    if (!point || !shape || count < 3)
        return -1;
    const double tol = resolution();
    const double px = point->x, py = point->y;
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const DPoint3d &a = shape[j], &b = shape[i];
        // On the edge a-b (a closing repeat of the first point gives an
        // edge of no length, which only its end point can touch).
        double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // The nearest point of the edge to the point, at parameter t clamped to the edge.
        double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
        if (std::hypot(px - (a.x + t * dx), py - (a.y + t * dy)) <= tol)
            return 0;
        // The crossing test makes a.y and b.y differ, so dy is not zero.
        if ((a.y > py) != (b.y > py) && px < a.x + (py - a.y) * dx / dy)
            inside = !inside;
    }
    return inside ? 1 : -1;
}
