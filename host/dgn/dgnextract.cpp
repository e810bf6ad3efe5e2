// Extraction: points, arcs and texts out of element records, in the
// current coordinates.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/text_host.h"
#include "dgn_int.h"
#include "dgnelem_int.h"
#include "dgn/mdlelem.h"

using namespace mdlhost::dgn;

namespace {

// Stores the code in mdlErrno and hands it back, so a caller can set the error and return it in
// one statement.
int fail(int error)
{
    mdlErrno = error;
    return error;
}

// A null element counts as invalid without calling validateElement; otherwise only a zero result
// from validateElement passes.
bool valid(const MSElement *el)
{
    return el && validateElement(el) == 0;
}

// A null p is skipped so the extract functions can take null for params. *p is value-initialized
// first, so any field not set below keeps its default. Width, height and line spacing are
// converted from UOR to current units, while slant and flags are copied unchanged and both style
// slots become -1.
void paramsOf(const TextAttr &a, TextParamWide *p)
{
    if (!p) return;
    *p = TextParamWide{};
    p->size.width = lengthFromUor(a.width);
    p->size.height = lengthFromUor(a.height);
    p->font = static_cast<int>(a.font);
    p->justification = static_cast<int>(a.justification);
    p->lineSpacing = lengthFromUor(a.lineSpacing);
    p->slant = a.slant;
    p->flags = a.flags;
    p->style[0] = p->style[1] = -1;
}

// Shared by mdlText_extract and mdlText_extractWide. Each output is optional, and any element
// other than a valid TEXT_ELM fails with DGNERR_BADELEMENT before an output is written.
int textParts(DPoint3d *origin, RotMatrix *rotation, TextParamWide *params, TextSizeParam *extent,
              const MSElement *el)
{
    if (!valid(el) || elementType(el) != TEXT_ELM) return fail(DGNERR_BADELEMENT);
    const Text_elm &t = el->text;
    if (origin) {
        *origin = t.origin;
        fromUor(origin, 1);
    }
    if (rotation) {
        *rotation = t.rotation;
        rotationFromUor(rotation);
    }
    paramsOf(t.attr, params);
    if (extent) {
        // The extent width is the per-character width times the character count, converted once at
        // the end. For example, a width of 10 UOR and 3 characters gives the current-unit length
        // of 30 UOR.
        extent->width = lengthFromUor(t.attr.width * t.numChars);
        extent->height = lengthFromUor(t.attr.height);
    }
    return 0;
}

} // namespace

extern "C" {

// mdlErrno is cleared and never set here, so an invalid or non-linear element returns 0 with no
// error code. A LINE_ELM always counts 2, and other linear types give their stored vertex count.
int mdlLinear_getPointCount(const MSElement *el)
{
    mdlErrno = 0;
    if (!valid(el)) return 0;
    int type = elementType(el);
    if (type == LINE_ELM) return 2;
    return isLinear(type) ? static_cast<int>(el->linear.numVerts) : 0;
}

// points must hold as many points as mdlLinear_getPointCount reports, since the count comes from
// the element. The model reference is not used, and numPoints is optional.
int mdlLinear_extract(DPoint3d *points, int *numPoints, const MSElement *el, DgnModelRefP)
{
    mdlErrno = 0;
    if (!points || !valid(el)) return fail(DGNERR_BADELEMENT);
    int type = elementType(el), n;
    if (type == LINE_ELM) {
        points[0] = el->line.start;
        points[1] = el->line.end;
        n = 2;
    } else if (isLinear(type)) {
        n = static_cast<int>(el->linear.numVerts);
        std::memcpy(points, el->linear.vertice, static_cast<size_t>(n) * sizeof(DPoint3d));
    } else {
        return fail(DGNERR_BADELEMENT);
    }
    // Conversion happens in place, in the caller's buffer, after the raw UOR copy.
    fromUor(points, n);
    if (numPoints) *numPoints = n;
    return 0;
}

// Each segment is tested in UOR against the point, and the projection with the smallest squared
// distance wins. Because the comparison is strict, a tie keeps the earlier segment. The closest
// point is returned in current units, and the segment index is counted from the element's first
// stored vertex.
int mdlLinear_getClosestSegment(DPoint3d *closest, int *segment, const MSElement *el, const DPoint3d *point)
{
    mdlErrno = 0;
    if (!point || !valid(el)) return fail(DGNERR_BADELEMENT);
    int type = elementType(el);
    // The vertices are looked at where they are: a copy per call cost more
    // than the search (a tag's place is found per tagged line).
    DPoint3d line[2];
    const DPoint3d *pts = nullptr;
    size_t count = 0;
    int first = 0;
    if (type == LINE_ELM) {
        line[0] = el->line.start;
        line[1] = el->line.end;
        pts = line;
        count = 2;
    } else if (isLinear(type)) {
        pts = el->linear.vertice;
        count = el->linear.numVerts;
        // A curve's control points are not on it.
        if (type == CURVE_ELM && count >= 6) {
            first = 2;
            pts += 2;
            count -= 4;
        }
    } else {
        return fail(DGNERR_BADELEMENT);
    }
    // A linear element with no vertices cannot give a closest point.
    if (count == 0) return fail(DGNERR_BADELEMENT);
    DPoint3d p = *point;
    // The query point moves into UOR so it compares directly with the stored vertices.
    toUor(&p, 1);
    double best = INFINITY;
    DPoint3d bestPoint = pts[0];
    int bestSeg = 0;
    // With a single point the loop makes one pass and treats it as a zero-length segment. There dd
    // is 0, t becomes 0 and q is that point.
    for (size_t i = 0; i + 1 < count || (count == 1 && i == 0); ++i) {
        const DPoint3d &a = pts[i], &b = count == 1 ? pts[0] : pts[i + 1];
        DPoint3d d{b.x - a.x, b.y - a.y, b.z - a.z};
        double dd = d.x * d.x + d.y * d.y + d.z * d.z;
        // t is the projection parameter along a..b, and the clamp keeps q on the segment. For
        // a=(0,0), b=(10,0) and p=(15,3), t is 1.5, clamped to 1, so q=(10,0) and dist=9.
        double t = dd > 0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y + (p.z - a.z) * d.z) / dd : 0;
        t = std::clamp(t, 0.0, 1.0);
        DPoint3d q{a.x + t * d.x, a.y + t * d.y, a.z + t * d.z};
        double dist = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
        if (dist < best) {
            best = dist;
            bestPoint = q;
            bestSeg = static_cast<int>(i);
        }
        if (count == 1) break;
    }
    fromUor(&bestPoint, 1);
    if (closest) *closest = bestPoint;
    if (segment) *segment = first + bestSeg;
    return 0;
}

// Accepts arcs and ellipses, and every output is optional. The end points come from ellipsePoint
// at start and at start+sweep. The angles are returned as stored, with no unit conversion, while
// the axes go through lengthFromUor.
int mdlArc_extract(DPoint3d startEnd[2], double *start, double *sweep, double *axis1, double *axis2,
                   RotMatrix *rotation, DPoint3d *center, const MSElement *el)
{
    mdlErrno = 0;
    if (!valid(el) || (elementType(el) != ARC_ELM && elementType(el) != ELLIPSE_ELM))
        return fail(DGNERR_BADELEMENT);
    const Ellipse_elm &e = el->ellipse;
    if (startEnd) {
        startEnd[0] = ellipsePoint(e, e.start);
        startEnd[1] = ellipsePoint(e, e.start + e.sweep);
        fromUor(startEnd, 2);
    }
    if (start) *start = e.start;
    if (sweep) *sweep = e.sweep;
    if (axis1) *axis1 = lengthFromUor(e.primary);
    if (axis2) *axis2 = lengthFromUor(e.secondary);
    if (rotation) {
        *rotation = e.rotation;
        rotationFromUor(rotation);
    }
    if (center) {
        *center = e.origin;
        fromUor(center, 1);
    }
    return 0;
}

// If string is null or stringSize is 0 or less, only the geometry outputs are filled, and
// textParts' result is returned.
int mdlText_extract(char *string, int stringSize, DPoint3d *origin, RotMatrix *rotation, TextParamWide *params,
                    TextSizeParam *extent, const MSElement *el)
{
    mdlErrno = 0;
    int rc = textParts(origin, rotation, params, extent, el);
    if (rc != 0 || !string || stringSize <= 0) return rc;
    const Text_elm &t = el->text;
    // At most stringSize-1 units are converted, which leaves room for the terminator that copyText
    // writes within stringSize.
    size_t n = std::min<size_t>(t.numChars, static_cast<size_t>(stringSize) - 1);
    mdlhost::copyText(string, static_cast<size_t>(stringSize), unitsToLatin1(t.string, n));
    return 0;
}

int mdlText_extractWide(char16_t *string, int maxChars, DPoint3d *origin, RotMatrix *rotation,
                        TextParamWide *params, TextSizeParam *extent, const MSElement *el)
{
    mdlErrno = 0;
    int rc = textParts(origin, rotation, params, extent, el);
    if (rc != 0 || !string || maxChars <= 0) return rc;
    const Text_elm &t = el->text;
    // For example, maxChars 4 and numChars 10 copy 3 units and put the terminator at string[3].
    size_t n = std::min<size_t>(t.numChars, static_cast<size_t>(maxChars) - 1);
    std::memcpy(string, t.string, n * sizeof(char16_t));
    string[n] = 0;
    return 0;
}

int mdlText_extractShape(DPoint3d corners[4], const MSElement *el)
{
    mdlErrno = 0;
    if (!corners || !valid(el) || elementType(el) != TEXT_ELM) return fail(DGNERR_BADELEMENT);
    // textBox gives the four corners in UOR, and they are converted together afterwards.
    textBox(el->text, corners);
    fromUor(corners, 4);
    return 0;
}

// Same pattern as textParts, but for TEXT_NODE_ELM and without an extent. Null outputs are
// skipped.
int mdlTextNode_extract(DPoint3d *origin, RotMatrix *rotation, TextParamWide *params, const MSElement *el)
{
    mdlErrno = 0;
    if (!valid(el) || elementType(el) != TEXT_NODE_ELM) return fail(DGNERR_BADELEMENT);
    if (origin) {
        *origin = el->textNode.origin;
        fromUor(origin, 1);
    }
    if (rotation) {
        *rotation = el->textNode.rotation;
        rotationFromUor(rotation);
    }
    paramsOf(el->textNode.attr, params);
    return 0;
}

} // extern "C"
