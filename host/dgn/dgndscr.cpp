// Element descriptors in memory: building, walking, modifying, reversing,
// flattening, transforming, validating and stroking element trees.
//
// Invariant kept by every function here: a header's numComponents counts its
// direct components, its totalWords is its own size plus its components'
// totalWords (or sizes), every component carries ELM_COMPLEX_BIT, and every
// range holds its subtree.  refreshUp restores it from a changed node to the
// top; fixTree rebuilds a whole subtree.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "dgn_int.h"
#include "dgnelem_int.h"
#include "dgn/mdlelem.h"
#include "sys/mdlsys.h"

namespace mdlhost::dgn {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Stores the code in mdlErrno and returns it, so the public entry points can report and record an
// error with one `return fail(code)`.
int fail(int error)
{
    mdlErrno = error;
    return error;
}

// A node counts as a header if it is flagged as one, already has components, or has a header
// element type. So an empty cell header still takes appended elements as components rather than
// siblings.
bool isHeaderNode(const MSElementDescr *d)
{
    return d->h.isHeader || d->h.firstElem || isHeaderType(elementType(&d->el));
}

// Headers whose body starts with Complex_hdr's counts.
bool hasCounts(const MSElement *el)
{
    // attrOffset is compared after doubling against a byte size, so it counts 16-bit words. Only a
    // header whose body is long enough to hold Complex_hdr has numComponents and totalWords to
    // keep up to date.
    return isHeaderType(elementType(el)) && el->ehdr.attrOffset * 2u >= sizeof(Complex_hdr);
}

bool hasDisplayHeader(const MSElement *el)
{
    // Only graphic elements whose attributes start at or past ELM_BODY_OFFSET have the display
    // header that holds range, color and fill color.
    return isGraphic(elementType(el)) && el->ehdr.attrOffset * 2u >= ELM_BODY_OFFSET;
}

uint32_t subtreeWords(const MSElementDescr *d)
{
    // A header with components and counts contributes its whole subtree's totalWords to its
    // parent. Any other node contributes its own elementSize.
    return hasCounts(&d->el) && d->h.firstElem ? d->el.complexHdr.totalWords : d->el.ehdr.elementSize;
}

// The stored range of a node that has one (an empty complex header has none).
bool storedRange(const MSElementDescr *d, DRange3d &r)
{
    // A complex string, complex shape or shared cell definition with no components has no
    // meaningful range, so it adds nothing to its parent's range.
    if (!hasDisplayHeader(&d->el)) return false;
    int t = elementType(&d->el);
    if (!d->h.firstElem && (t == CMPLX_STRING_ELM || t == CMPLX_SHAPE_ELM || t == SHAREDCELL_DEF_ELM)) return false;
    r = d->el.line.dhdr.range;
    return true;
}

// Counts and range of one node from its element and its components' stored
// values.
void refreshNode(MSElementDescr *d)
{
    MSElement &el = d->el;
    // A node that has gained components is marked as a header even if it was built as a plain
    // element.
    if (d->h.firstElem) d->h.isHeader = 1;
    DRange3d r{};
    bool any = false;
    if (d->h.firstElem) {
        uint32_t n = 0;
        // Summed in 64 bits and clamped when stored, so a very large subtree pins totalWords at
        // UINT32_MAX instead of wrapping around to a small count.
        uint64_t words = el.ehdr.elementSize;
        RangeAccumulator acc;
        for (const MSElementDescr *c = d->h.firstElem; c; c = c->h.next) {
            ++n;
            words += subtreeWords(c);
            DRange3d cr;
            if (storedRange(c, cr)) acc.add(cr);
        }
        if (hasCounts(&el)) {
            el.complexHdr.numComponents = n;
            el.complexHdr.totalWords = static_cast<uint32_t>(std::min<uint64_t>(words, UINT32_MAX));
        }
        int t = elementType(&el);
        DRange3d own;
        // Cells and text nodes have a placement of their own besides their components, and that
        // placement is added to the range as well.
        if ((t == CELL_HEADER_ELM || t == TEXT_NODE_ELM) && elementGeometryRange(&el, &own)) acc.add(own);
        any = acc.get(r);
    } else {
        if (hasCounts(&el)) {
            el.complexHdr.numComponents = 0;
            el.complexHdr.totalWords = el.ehdr.elementSize;
        }
        any = elementGeometryRange(&el, &r);
    }
    // The stored range changes only when some range was found and the element has a display header
    // to hold it; otherwise the old range stays.
    if (any && hasDisplayHeader(&el)) el.line.dhdr.range = r;
}

void refreshUp(MSElementDescr *d)
{
    // Walks up through myHeader so every ancestor's counts and range again include the changed
    // node.
    for (; d; d = d->h.myHeader) refreshNode(d);
}

// Rebuilds counts, flags and ranges of d's subtree (not its siblings).
int fixTree(MSElementDescr *d)
{
    // Post-order: components are fixed before their header, so refreshNode sums values that are
    // already correct. The first invalid element stops the walk, leaving later siblings unfixed.
    if (validateElement(&d->el) != 0) return DGNERR_BADELEMENT;
    for (MSElementDescr *c = d->h.firstElem; c; c = c->h.next) {
        c->h.myHeader = d;
        c->el.ehdr.type |= ELM_COMPLEX_BIT;
        int rc = fixTree(c);
        if (rc != 0) return rc;
    }
    // Only a node with no header loses the complex bit; components are forced to have it by the
    // loop above.
    if (!d->h.myHeader) d->el.ehdr.type &= ~ELM_COMPLEX_BIT;
    refreshNode(d);
    return 0;
}

MSElementDescr *nodeOf(const MSElement *el)
{
    if (!el || validateElement(el) != 0) return nullptr;
    // The node is a fresh copy of el's bytes; the caller keeps ownership of el.
    MSElementDescr *d = allocDescrNode();
    if (!d) return nullptr;
    std::memcpy(&d->el, el, elementBytes(el));
    d->h.isHeader = isHeaderType(elementType(el)) ? 1 : 0;
    return d;
}

MSElementDescr *lastOf(MSElementDescr *d)
{
    while (d && d->h.next) d = d->h.next;
    return d;
}

// Hangs chain (owned) below header as its last components.
void attachComponents(MSElementDescr *header, MSElementDescr *chain)
{
    // Precondition: chain is non-null, since its previous pointer is written unconditionally
    // below.
    header->h.isHeader = 1;
    MSElementDescr *last = lastOf(header->h.firstElem);
    if (last) {
        last->h.next = chain;
        chain->h.previous = last;
    } else {
        header->h.firstElem = chain;
        chain->h.previous = nullptr;
    }
    for (MSElementDescr *c = chain; c; c = c->h.next) {
        c->h.myHeader = header;
        c->el.ehdr.type |= ELM_COMPLEX_BIT;
        // Each attached node is rebuilt on its own before refreshUp, so a chain built elsewhere
        // brings correct counts into header's totals.
        fixTree(c);
    }
    refreshUp(header);
}

// Adds chain after the last sibling of d.
void attachSiblings(MSElementDescr *d, MSElementDescr *chain)
{
    MSElementDescr *last = lastOf(d);
    last->h.next = chain;
    chain->h.previous = last;
    for (MSElementDescr *c = chain; c; c = c->h.next) {
        // New siblings take d's header. Their complex bit follows whether that header exists, so a
        // top-level chain never carries it.
        c->h.myHeader = d->h.myHeader;
        if (d->h.myHeader)
            c->el.ehdr.type |= ELM_COMPLEX_BIT;
        else
            c->el.ehdr.type &= ~ELM_COMPLEX_BIT;
        fixTree(c);
    }
    // Top-level siblings have no header whose totals depend on them, so nothing above needs
    // refreshing.
    if (d->h.myHeader) refreshUp(d->h.myHeader);
}

MSElementDescr *copySubtree(const MSElementDescr *d, MSElementDescr *header)
{
    MSElementDescr *n = allocDescrNode();
    if (!n) return nullptr;
    // Copies element bytes and header fields but not sibling links; the copy's components are
    // built by recursion and linked by appendComponent.
    std::memcpy(&n->el, &d->el, elementBytes(&d->el));
    n->h.isHeader = d->h.isHeader;
    n->h.dgnModelRef = d->h.dgnModelRef;
    n->h.filePos = d->h.filePos;
    n->h.myHeader = header;
    MSElementDescr *prev = nullptr;
    for (const MSElementDescr *c = d->h.firstElem; c; c = c->h.next) {
        MSElementDescr *cc = copySubtree(c, n);
        if (!cc) {
            // On failure, the partly built copy, including components already attached to n, is
            // freed, and the caller gets null.
            mdlElmdscr_freeAll(&n);
            return nullptr;
        }
        appendComponent(n, prev, cc);
    }
    return n;
}

// Unlinks d (and its subtree) from its chain; returns what took its place.
void unlink(MSElementDescr *d, MSElementDescr **top)
{
    // Whichever pointer referred to d is pointed at d's next sibling instead: the previous
    // sibling, the header's firstElem, or the top chain head. The top is updated only when *top is
    // d itself.
    if (d->h.previous)
        d->h.previous->h.next = d->h.next;
    else if (d->h.myHeader)
        d->h.myHeader->h.firstElem = d->h.next;
    else if (top && *top == d)
        *top = d->h.next;
    if (d->h.next) d->h.next->h.previous = d->h.previous;
    // d is left fully detached, so freeing it afterwards cannot reach its former siblings.
    d->h.next = d->h.previous = nullptr;
    d->h.myHeader = nullptr;
}

// --- element-wise geometry ------------------------------------------------------

DPoint3d apply(const Transform &t, const DPoint3d &p)
{
    DPoint3d q = p;
    mdlTMatrix_transformPoint(&q, &t);
    return q;
}

DPoint3d column(const RotMatrix &m, int j) { return DPoint3d{m.form3d[0][j], m.form3d[1][j], m.form3d[2][j]}; }
// Applies only the 3×3 part of t, leaving out translation, because axes and direction vectors must
// not move with the origin.
DPoint3d linearPart(const Transform &t, const DPoint3d &v)
{
    const auto &f = t.form3d;
    return DPoint3d{f[0][0] * v.x + f[0][1] * v.y + f[0][2] * v.z, f[1][0] * v.x + f[1][1] * v.y + f[1][2] * v.z,
                    f[2][0] * v.x + f[2][1] * v.y + f[2][2] * v.z};
}
double norm(const DPoint3d &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
DPoint3d cross(const DPoint3d &a, const DPoint3d &b)
{
    return DPoint3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
DPoint3d unit(const DPoint3d &v)
{
    double n = norm(v);
    // A zero vector is returned unchanged; callers test the norm before relying on the result
    // being a unit vector.
    return n > 0 ? DPoint3d{v.x / n, v.y / n, v.z / n} : v;
}
void setColumns(RotMatrix &m, const DPoint3d &x, const DPoint3d &y, const DPoint3d &z)
{
    const DPoint3d c[3] = {x, y, z};
    for (int j = 0; j < 3; ++j) {
        m.form3d[0][j] = c[j].x;
        m.form3d[1][j] = c[j].y;
        m.form3d[2][j] = c[j].z;
    }
}

// The rotated and scaled axes of rotation r under t: new orthonormal
// rotation, the scales of x and y; false when an axis collapses.  flipped
// tells that the plane's normal had to be turned up.
bool mapAxes(const Transform &t, const RotMatrix &r, RotMatrix &out, double &sx, double &sy, bool &flipped)
{
    // Example: a mirror t = diag(-1,1,1) on an identity rotation gives vx=(-1,0,0) and vy=(0,1,0),
    // so sx=sy=1 and the cross product z=(0,0,-1).
    DPoint3d vx = linearPart(t, column(r, 0)), vy = linearPart(t, column(r, 1));
    sx = norm(vx);
    sy = norm(vy);
    // The negated comparisons also reject NaN lengths, which fail every comparison.
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) return false;
    DPoint3d x = unit(vx), z = unit(cross(vx, vy));
    if (!(norm(z) > 0)) return false;
    flipped = false;
    DPoint3d y = cross(z, x);
    // A mirror turns the plane over; keep its normal's sense in the sweep.
    DPoint3d zr = column(r, 2);
    DPoint3d zt = linearPart(t, zr);
    // In the mirror example, zt=(0,0,1) points against z=(0,0,-1) and z points down. So z and y
    // are negated, giving columns x=(-1,0,0), y=(0,-1,0), z=(0,0,1), a half turn that keeps the
    // normal up.
    if (zt.x * z.x + zt.y * z.y + zt.z * z.z < 0 && z.z < 0) {
        z = DPoint3d{-z.x, -z.y, -z.z};
        y = DPoint3d{-y.x, -y.y, -y.z};
        flipped = true;
    }
    setColumns(out, x, y, z);
    return true;
}

int transformElement(MSElement &el, const Transform &t)
{
    switch (elementType(&el)) {
    case LINE_ELM:
        el.line.start = apply(t, el.line.start);
        el.line.end = apply(t, el.line.end);
        break;
    case LINE_STRING_ELM:
    case SHAPE_ELM:
    case CURVE_ELM:
    case MULTILINE_ELM:
        for (uint32_t i = 0; i < el.linear.numVerts; ++i) el.linear.vertice[i] = apply(t, el.linear.vertice[i]);
        break;
    case ELLIPSE_ELM:
    case ARC_ELM: {
        Ellipse_elm &e = el.ellipse;
        RotMatrix r;
        double sx, sy;
        bool flipped;
        if (!mapAxes(t, e.rotation, r, sx, sy, flipped)) return DGNERR_BADELEMENT;
        e.origin = apply(t, e.origin);
        e.rotation = r;
        e.primary *= sx;
        e.secondary *= sy;
        if (flipped) {
            // When the normal was turned back up, the angles are negated so the arc is still
            // traced over the same points.
            e.start = -e.start;
            e.sweep = -e.sweep;
        }
        break;
    }
    case TEXT_ELM:
    case TEXT_NODE_ELM: {
        bool node = elementType(&el) == TEXT_NODE_ELM;
        DPoint3d &o = node ? el.textNode.origin : el.text.origin;
        RotMatrix &rot = node ? el.textNode.rotation : el.text.rotation;
        TextAttr &a = node ? el.textNode.attr : el.text.attr;
        RotMatrix r;
        double sx, sy;
        bool flipped;
        if (!mapAxes(t, rot, r, sx, sy, flipped)) return DGNERR_BADELEMENT;
        o = apply(t, o);
        rot = r;
        a.width *= sx;
        a.height *= sy;
        // Line spacing is a vertical distance in the text's frame, so it scales with sy, like
        // height.
        a.lineSpacing *= sy;
        break;
    }
    case CELL_HEADER_ELM: {
        // A cell keeps its placement's scale in its rotation.
        Cell_elm &c = el.cell;
        c.origin = apply(t, c.origin);
        RotMatrix lin;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) lin.form3d[i][j] = t.form3d[i][j];
        // The cell's matrix is premultiplied by t's linear part, unnormalized, so scale and shear
        // end up in the cell's rotation.
        mdlRMatrix_multiply(&c.rotation, &lin, &c.rotation);
        break;
    }
    case SHARED_CELL_ELM: {
        SharedCell_elm &s = el.sharedCell;
        RotMatrix r;
        double sx, sy;
        bool flipped;
        if (!mapAxes(t, s.rotation, r, sx, sy, flipped)) return DGNERR_BADELEMENT;
        s.origin = apply(t, s.origin);
        s.rotation = r;
        s.scale.x *= sx;
        s.scale.y *= sy;
        break;
    }
    default:
        break;
    }
    return 0;
}

// z of every coordinate := z (flatten or lift); rotations keep their turn
// about z when flattened.
void setZ(MSElement &el, double z, bool flatten)
{
    auto flatRotation = [](RotMatrix &r) {
        // The turn about z is read from the first column's x and y; form3d[2][2] < 0 means the
        // plane's normal pointed down.
        double a = std::atan2(r.form3d[1][0], r.form3d[0][0]);
        bool down = r.form3d[2][2] < 0;
        mdlRMatrix_fromAngle(&r, a);
        return down;
    };
    switch (elementType(&el)) {
    case LINE_ELM:
        el.line.start.z = el.line.end.z = z;
        break;
    case LINE_STRING_ELM:
    case SHAPE_ELM:
    case CURVE_ELM:
    case MULTILINE_ELM:
        for (uint32_t i = 0; i < el.linear.numVerts; ++i) el.linear.vertice[i].z = z;
        break;
    case ELLIPSE_ELM:
    case ARC_ELM:
        el.ellipse.origin.z = z;
        if (flatten && flatRotation(el.ellipse.rotation)) {
            // Seen from above the arc turns the other way.
            el.ellipse.start = -el.ellipse.start;
            el.ellipse.sweep = -el.ellipse.sweep;
        }
        break;
    case TEXT_ELM:
        el.text.origin.z = z;
        if (flatten) flatRotation(el.text.rotation);
        break;
    case TEXT_NODE_ELM:
        el.textNode.origin.z = z;
        if (flatten) flatRotation(el.textNode.rotation);
        break;
    case CELL_HEADER_ELM:
        el.cell.origin.z = z;
        if (flatten) {
            auto &f = el.cell.rotation.form3d;
            // The cell keeps its 2×2 in-plane part, including any scale, while the entries that
            // couple with z are cleared.
            f[0][2] = f[1][2] = f[2][0] = f[2][1] = 0;
            f[2][2] = 1;
        }
        break;
    case SHARED_CELL_ELM:
        el.sharedCell.origin.z = z;
        if (flatten) flatRotation(el.sharedCell.rotation);
        break;
    default:
        break;
    }
    // The 3D property follows the direction of the conversion for every element type, including
    // those whose coordinates were left untouched.
    if (flatten)
        el.ehdr.properties &= ~ELM_PROP_3D;
    else
        el.ehdr.properties |= ELM_PROP_3D;
}

template <typename Fn> void forEachNode(MSElementDescr *d, Fn fn)
{
    // Pre-order over d, its whole sibling chain and all of their subtrees: each node is visited
    // before its components.
    for (; d; d = d->h.next) {
        fn(d);
        forEachNode(d->h.firstElem, fn);
    }
}

void reverseElement(MSElement &el)
{
    switch (elementType(&el)) {
    case LINE_ELM:
        std::swap(el.line.start, el.line.end);
        break;
    case LINE_STRING_ELM:
    case SHAPE_ELM:
    case CURVE_ELM:
    case MULTILINE_ELM:
        std::reverse(el.linear.vertice, el.linear.vertice + el.linear.numVerts);
        break;
    case ELLIPSE_ELM:
    case ARC_ELM:
        // Example: start 0 and sweep π/2 become start π/2 and sweep -π/2, which is the same arc
        // traced from its other end.
        el.ellipse.start += el.ellipse.sweep;
        el.ellipse.sweep = -el.ellipse.sweep;
        break;
    default:
        break;
    }
}

bool reversible(const MSElementDescr *d)
{
    const int type = elementType(&d->el);
    // A strokable element is reversible only as a leaf. A complex string or shape is reversible
    // only if every component is, checked recursively; any other type is not reversible.
    if (isStrokable(type)) return !d->h.firstElem;
    if (type != CMPLX_STRING_ELM && type != CMPLX_SHAPE_ELM) return false;
    for (const MSElementDescr *c = d->h.firstElem; c; c = c->h.next)
        if (!reversible(c)) return false;
    return true;
}

void reverseTree(MSElementDescr *d)
{
    reverseElement(d->el);
    MSElementDescr *c = d->h.firstElem, *prev = nullptr;
    while (c) {
        MSElementDescr *next = c->h.next;
        reverseTree(c);
        // Each component's links are swapped as the chain is walked, so the component order is
        // reversed as well as each component's own direction.
        c->h.next = prev;
        c->h.previous = next;
        prev = c;
        c = next;
    }
    // prev ends on the old last component, which becomes the first.
    if (prev) d->h.firstElem = prev;
}

// --- stroking ---------------------------------------------------------------------

void appendJoined(std::vector<DPoint3d> &out, const std::vector<DPoint3d> &part)
{
    size_t from = 0;
    if (!out.empty() && !part.empty()) {
        const DPoint3d &a = out.back(), &b = part.front();
        // Example: if out ends at (5,0,0) and part starts at (5,0,0), the shared joint point is
        // written once.
        if (a.x == b.x && a.y == b.y && a.z == b.z) from = 1;
    }
    out.insert(out.end(), part.begin() + static_cast<std::ptrdiff_t>(from), part.end());
}

int arcSegments(const Ellipse_elm &e, double tol)
{
    double r = std::max(std::fabs(e.primary), std::fabs(e.secondary));
    // A missing or non-finite tolerance becomes a thousandth of the larger radius.
    if (!(tol > 0) || !std::isfinite(tol)) tol = r * 1e-3;
    // 2·acos(1 - tol/r) is the angle of a chord whose sagitta is tol. Example: tol=1, r=1000 gives
    // step ≈ 0.0894, so a full 2π sweep takes ceil(70.25) = 71 segments.
    double step = tol >= r ? kTwoPi / 4 : 2 * std::acos(1 - tol / r);
    // No segment spans more than a sixteenth of a turn, so a full circle gets at least 16 segments
    // even with a coarse tolerance.
    step = std::min(step, kTwoPi / 16);
    double n = std::ceil(std::fabs(e.sweep) / step);
    // The count is kept between 1 and 100000, so a zero sweep still yields one segment and a huge
    // sweep is bounded.
    return static_cast<int>(std::clamp(n, 1.0, 100000.0));
}

} // namespace

int strokeTree(const MSElementDescr *d, double tol, std::vector<DPoint3d> &out)
{
    const MSElement &el = d->el;
    switch (elementType(&el)) {
    case LINE_ELM:
        out.push_back(el.line.start);
        out.push_back(el.line.end);
        return 0;
    case LINE_STRING_ELM:
    case SHAPE_ELM:
    case MULTILINE_ELM:
        out.insert(out.end(), el.linear.vertice, el.linear.vertice + el.linear.numVerts);
        return 0;
    case CURVE_ELM:
        strokeCurve(el.linear.vertice, static_cast<int>(el.linear.numVerts), 8, out);
        return 0;
    case ELLIPSE_ELM:
    case ARC_ELM:
        // n segments need n+1 points, the first and last at the arc's ends.
        strokeEllipse(el.ellipse, arcSegments(el.ellipse, tol) + 1, out);
        return 0;
    case CMPLX_STRING_ELM:
    case CMPLX_SHAPE_ELM: {
        // A complex element with no components cannot be stroked. Any component that cannot be
        // stroked fails the whole element.
        if (!d->h.firstElem) return DGNERR_BADELEMENT;
        for (const MSElementDescr *c = d->h.firstElem; c; c = c->h.next) {
            std::vector<DPoint3d> part;
            int rc = strokeTree(c, tol, part);
            if (rc != 0) return rc;
            appendJoined(out, part);
        }
        if (elementType(&el) == CMPLX_SHAPE_ELM && !out.empty()) {
            const DPoint3d &a = out.front(), &b = out.back();
            // A complex shape is closed by repeating its first point unless its last point already
            // matches it exactly.
            if (a.x != b.x || a.y != b.y || a.z != b.z) out.push_back(a);
        }
        return 0;
    }
    default:
        return DGNERR_BADELEMENT;
    }
}

// The size delta is unused: refreshUp recomputes every ancestor from scratch.
void descrSizeChanged(MSElementDescr *node, uint32_t)
{
    refreshUp(node);
}

} // namespace mdlhost::dgn

using namespace mdlhost::dgn;

extern "C" {

int mdlElmdscr_new(MSElementDescr **dscr, MSElementDescr *header, const MSElement *el)
{
    mdlErrno = 0;
    if (!dscr) return fail(DGNERR_BADELEMENT);
    MSElementDescr *d = nodeOf(el);
    // Only a null dscr, an invalid or null element, or a failed allocation fail here.
    if (!d) return fail(el ? DGNERR_BADELEMENT : DGNERR_BADELEMENT);
    // With a header, the new node becomes its last component and the header's totals are updated.
    // Without one, the node stands alone with its own counts and range.
    if (header)
        attachComponents(header, d);
    else
        refreshNode(d);
    *dscr = d;
    return 0;
}

int mdlElmdscr_appendElement(MSElementDescr *dscr, const MSElement *el)
{
    mdlErrno = 0;
    if (!dscr) return fail(DGNERR_BADELEMENT);
    MSElementDescr *d = nodeOf(el);
    if (!d) return fail(DGNERR_BADELEMENT);
    // A header-like dscr takes the new element as a component; otherwise it goes after the last
    // sibling in dscr's chain.
    if (isHeaderNode(dscr))
        attachComponents(dscr, d);
    else
        attachSiblings(dscr, d);
    return 0;
}

int mdlElmdscr_appendDscr(MSElementDescr *dscr, MSElementDescr *append)
{
    mdlErrno = 0;
    // append and its chain become part of dscr's tree, which then owns them. Appending dscr to
    // itself is refused because it would link a node to itself.
    if (!dscr || !append || append == dscr) return fail(DGNERR_BADELEMENT);
    if (isHeaderNode(dscr))
        attachComponents(dscr, append);
    else
        attachSiblings(dscr, append);
    return 0;
}

void mdlElmdscr_freeAll(MSElementDescr **dscr)
{
    if (!dscr || !*dscr) return;
    // Iterative, so a long chain or a deep tree cannot exhaust the stack.
    // The top of the stack beyond the first few (most trees) is allocated.
    MSElementDescr *few[16];
    size_t count = 0;
    std::vector<MSElementDescr *> more;
    auto push = [&](MSElementDescr *d) {
        if (count < std::size(few))
            few[count++] = d;
        else
            more.push_back(d);
    };
    // Frees the node, its whole sibling chain and every subtree. *dscr is cleared first, so the
    // caller's pointer never refers to freed memory.
    push(*dscr);
    *dscr = nullptr;
    while (count > 0) {
        MSElementDescr *d = nullptr;
        if (!more.empty()) {
            d = more.back();
            more.pop_back();
        } else {
            d = few[--count];
        }
        // Both links are read before the node is freed.
        if (d->h.next) push(d->h.next);
        if (d->h.firstElem) push(d->h.firstElem);
        freeDescrNode(d);
    }
}

int mdlElmdscr_duplicate(MSElementDescr **out, const MSElementDescr *in)
{
    mdlErrno = 0;
    if (!out || !in) return fail(DGNERR_BADELEMENT);
    MSElementDescr *head = nullptr, *prev = nullptr;
    // Copies every sibling in in's chain, not just the first node; the new top-level nodes have no
    // header.
    for (const MSElementDescr *d = in; d; d = d->h.next) {
        MSElementDescr *c = copySubtree(d, nullptr);
        if (!c) {
            mdlElmdscr_freeAll(&head);
            // An allocation failure frees the copies made so far and leaves *out untouched.
            return fail(DGNERR_FILEFULL);
        }
        c->h.previous = prev;
        if (prev)
            prev->h.next = c;
        else
            head = c;
        prev = c;
    }
    *out = head;
    return 0;
}

int mdlElmdscr_replaceElement(MSElementDescr **dscr, const MSElement *el)
{
    mdlErrno = 0;
    if (!dscr || !*dscr || !el || validateElement(el) != 0) return fail(DGNERR_BADELEMENT);
    MSElementDescr *d = *dscr;
    // memmove, and skipping the copy when el is already the node's element, allow el to overlap
    // d->el.
    if (el != &d->el) std::memmove(&d->el, el, elementBytes(el));
    if (d->h.myHeader)
        d->el.ehdr.type |= ELM_COMPLEX_BIT;
    else
        d->el.ehdr.type &= ~ELM_COMPLEX_BIT;
    // A header type marks the node as a header; a node already marked keeps the mark even if its
    // new type is not a header type.
    if (isHeaderType(elementType(&d->el))) d->h.isHeader = 1;
    refreshUp(d);
    return 0;
}

int mdlElmdscr_operation(MSElementDescr *dscr, MdlElementOperationFunc fn, void *arg, unsigned flags)
{
    mdlErrno = 0;
    if (!fn) return fail(DGNERR_BADELEMENT);
    for (MSElementDescr *d = dscr; d; d = d->h.next) {
        int rc = 0;
        uint32_t before = d->el.ehdr.elementSize;
        // Headers are passed to fn only with ELMD_HEADER. Their components are visited whether or
        // not the header itself was.
        if (isHeaderNode(d)) {
            if (flags & ELMD_HEADER) rc = fn(&d->el, arg, static_cast<int>(ELMD_HEADER), d);
            if (rc == 0 && d->h.firstElem) rc = mdlElmdscr_operation(d->h.firstElem, fn, arg, flags);
        } else if (flags & ELMD_ELEMENT) {
            rc = fn(&d->el, arg, static_cast<int>(ELMD_ELEMENT), d);
        }
        // If fn changed an element's size, the totals of every header above it are brought up to
        // date before stopping on a nonzero rc.
        if (d->el.ehdr.elementSize != before) refreshUp(d);
        if (rc != 0) return rc;
    }
    return 0;
}

namespace {

// Walks chain *first (a top chain or a header's components) for
// mdlModify_elementDescr; returns the or-ed statuses, stopping on ABORT.
int modifyChain(MSElementDescr **first, DgnModelRefP model, MdlModifyElementFunc fn, void *arg, bool &abort)
{
    int all = 0;
    MSElementDescr *d = *first;
    while (d && !abort) {
        // next is saved before fn runs, because deleting or replacing d frees it.
        MSElementDescr *next = d->h.next;
        MSElementDescr *replacement = nullptr;
        int st = fn(&d->el, arg, model, d, &replacement);
        all |= st;
        // ABORT still lets the current element's delete or replace take effect; no later element
        // or component is visited.
        if (st & MODIFY_STATUS_ABORT) abort = true;
        if (st & (MODIFY_STATUS_DELETE | MODIFY_STATUS_REPLACEDSCR)) {
            MSElementDescr *header = d->h.myHeader, *prev = d->h.previous;
            unlink(d, first);
            mdlElmdscr_freeAll(&d);
            // DELETE takes precedence over REPLACEDSCR; a replacement that is not used is freed
            // here, so fn's replacement is always consumed.
            if ((st & MODIFY_STATUS_REPLACEDSCR) && !(st & MODIFY_STATUS_DELETE) && replacement) {
                // The new chain takes the old element's place.
                MSElementDescr *last = lastOf(replacement);
                replacement->h.previous = prev;
                last->h.next = next;
                if (next) next->h.previous = last;
                if (prev)
                    prev->h.next = replacement;
                else if (header)
                    header->h.firstElem = replacement;
                else
                    *first = replacement;
                // The replacement nodes get the old element's header. Their counts and bits are
                // rebuilt by the fixTree pass after the walk.
                for (MSElementDescr *r = replacement; r != next; r = r->h.next) r->h.myHeader = header;
            } else {
                mdlElmdscr_freeAll(&replacement);
            }
        } else {
            if (replacement) mdlElmdscr_freeAll(&replacement);
            // Components are walked only for elements that were kept, so a deleted or replaced
            // element's subtree is never visited.
            if (d->h.firstElem) all |= modifyChain(&d->h.firstElem, model, fn, arg, abort);
        }
        d = next;
    }
    return all;
}

} // namespace

int mdlModify_elementDescr(MSElementDescr **dscr, DgnModelRefP model, MdlModifyElementFunc fn, void *arg)
{
    mdlErrno = 0;
    if (!dscr || !*dscr || !fn) return fail(DGNERR_BADELEMENT);
    bool abort = false;
    int all = modifyChain(dscr, model, fn, arg, abort);
    // After the callbacks, every top-level tree is rebuilt so counts, bits and ranges match
    // whatever fn changed.
    for (MSElementDescr *d = *dscr; d; d = d->h.next) fixTree(d);
    return all;
}

int mdlModify_elementDescr2(MSElementDescr **dscr, DgnModelRefP model, MdlModifyElementFunc fn, void *arg)
{
    mdlErrno = 0;
    return mdlModify_elementDescr(dscr, model, fn, arg);
}

int mdlModify_elementSingle(DgnModelRefP model, uint32_t pos, MdlModifyElementFunc fn, void *arg)
{
    mdlErrno = 0;
    if (!fn) return fail(DGNERR_BADELEMENT);
    MSElementDescr *d = nullptr;
    // A zero return from mdlElmdscr_read is treated as failure; mdlErrno is reported if set,
    // otherwise not found.
    if (mdlElmdscr_read(&d, pos, model, 0, nullptr) == 0 || !d) return mdlErrno ? mdlErrno : fail(DGNERR_NOTFOUND);
    MSElementDescr *replacement = nullptr;
    int st = fn(&d->el, arg, model, d, &replacement);
    int rc = 0;
    if (st & MODIFY_STATUS_DELETE) {
        rc = mdlElmdscr_undoableDelete(d, pos, 0);
    } else if ((st & MODIFY_STATUS_REPLACEDSCR) && replacement) {
        // The replacement is validated and rewritten in place of the element read from pos; a zero
        // from rewrite counts as failure.
        if (fixTree(replacement) != 0 || mdlElmdscr_rewrite(replacement, d, pos) == 0)
            rc = mdlErrno ? mdlErrno : DGNERR_BADELEMENT;
    } else if (st & MODIFY_STATUS_MODIFY) {
        if (fixTree(d) != 0 || mdlElmdscr_rewrite(d, nullptr, pos) == 0) rc = mdlErrno ? mdlErrno : DGNERR_BADELEMENT;
    }
    mdlElmdscr_freeAll(&replacement);
    mdlElmdscr_freeAll(&d);
    // Errors come back negative, so they cannot be mistaken for the non-negative status bits
    // returned on success.
    return rc != 0 ? (rc < 0 ? rc : -rc) : st;
}

int mdlElmdscr_reverse(MSElementDescr **out, const MSElementDescr *in, DgnModelRefP)
{
    mdlErrno = 0;
    if (!out || !in || !reversible(in)) return fail(DGNERR_BADELEMENT);
    // The input is left unchanged; the reversed tree is a new copy owned by the caller.
    MSElementDescr *c = copySubtree(in, nullptr);
    if (!c) return fail(DGNERR_FILEFULL);
    reverseTree(c);
    fixTree(c);
    *out = c;
    return 0;
}

static int convertZ(MSElementDescr **out, const MSElementDescr *in, double z, bool flatten)
{
    if (!out || !in || !std::isfinite(z)) return fail(DGNERR_BADELEMENT);
    MSElementDescr *c = copySubtree(in, nullptr);
    if (!c) return fail(DGNERR_FILEFULL);
    // Every node, components included, gets the same z, and then each tree is rebuilt. A tree that
    // no longer validates is freed and not returned.
    forEachNode(c, [&](MSElementDescr *d) { setZ(d->el, z, flatten); });
    if (fixTree(c) != 0) {
        mdlElmdscr_freeAll(&c);
        return fail(DGNERR_BADELEMENT);
    }
    *out = c;
    return 0;
}

int mdlElmdscr_convertTo2D(MSElementDescr **out, const MSElementDescr *in, DgnModelRefP)
{
    mdlErrno = 0;
    return convertZ(out, in, 0.0, true);
}

int mdlElmdscr_convertTo3D(MSElementDescr **out, const MSElementDescr *in, DgnModelRefP, double height)
{
    mdlErrno = 0;
    return convertZ(out, in, height, false);
}

int mdlElmdscr_addFill(MSElementDescr *dscr, const uint32_t *fillColor)
{
    mdlErrno = 0;
    if (!dscr) return fail(DGNERR_BADELEMENT);
    // Without a fillColor, the element's own display color is used for the fill.
    uint32_t color = fillColor ? *fillColor : dscr->el.line.dhdr.color;
    return mdlElement_setFillColor(&dscr->el, color);
}

int mdlElmdscr_stripFill(MSElementDescr *dscr)
{
    mdlErrno = 0;
    if (!dscr || !hasDisplayHeader(&dscr->el)) return fail(DGNERR_BADELEMENT);
    dscr->el.ehdr.properties &= ~ELM_PROP_FILLED;
    dscr->el.line.dhdr.fillColor = 0;
    return 0;
}

int mdlElmdscr_transform(MSElementDescr *dscr, const Transform *t)
{
    mdlErrno = 0;
    if (!dscr || !t) return fail(DGNERR_BADELEMENT);
    // The whole matrix is checked before anything changes, so a non-finite entry leaves the tree
    // untouched.
    for (const auto &row : t->form3d)
        for (double v : row)
            if (!std::isfinite(v)) return fail(DGNERR_BADELEMENT);
    int rc = 0;
    forEachNode(dscr, [&](MSElementDescr *d) {
        // After the first failing node, later nodes are skipped, but nodes already done keep their
        // new geometry and are still rebuilt below.
        if (rc == 0) rc = transformElement(d->el, *t);
    });
    for (MSElementDescr *d = dscr; d; d = d->h.next) fixTree(d);
    return rc ? fail(rc) : 0;
}

int mdlElmdscr_validate(MSElementDescr *dscr, DgnModelRefP)
{
    mdlErrno = 0;
    if (!dscr) return fail(DGNERR_BADELEMENT);
    for (MSElementDescr *d = dscr; d; d = d->h.next)
        if (fixTree(d) != 0) return fail(DGNERR_BADELEMENT);
    return 0;
}

int mdlElmdscr_setRange(MSElementDescr *dscr, DgnModelRefP model)
{
    mdlErrno = 0;
    // Ranges are rebuilt by the same fixTree pass that validates the tree.
    return mdlElmdscr_validate(dscr, model);
}

int mdlElmdscr_getRange(DRange3d *range, const MSElementDescr *dscr)
{
    mdlErrno = 0;
    if (!range || !dscr) return fail(DGNERR_BADELEMENT);
    return descrRange(dscr, range) == 0 ? 0 : fail(DGNERR_BADELEMENT);
}

int mdlElmdscr_extractEndPoints(DPoint3d *start, DPoint3d *end, const MSElementDescr *dscr, DgnModelRefP)
{
    mdlErrno = 0;
    if (!dscr) return fail(DGNERR_BADELEMENT);
    const MSElement &el = dscr->el;
    DPoint3d p[2];
    switch (elementType(&el)) {
    case LINE_ELM:
        p[0] = el.line.start;
        p[1] = el.line.end;
        break;
    case LINE_STRING_ELM:
    case SHAPE_ELM:
    case MULTILINE_ELM:
        if (el.linear.numVerts < 1) return fail(DGNERR_BADELEMENT);
        p[0] = el.linear.vertice[0];
        p[1] = el.linear.vertice[el.linear.numVerts - 1];
        break;
    case CURVE_ELM: {
        uint32_t n = el.linear.numVerts;
        if (n < 1) return fail(DGNERR_BADELEMENT);
        // With six or more vertices, the ends are taken two vertices in from each end. Example: 8
        // vertices give indices 2 and 5.
        p[0] = el.linear.vertice[n >= 6 ? 2 : 0];
        p[1] = el.linear.vertice[n >= 6 ? n - 3 : n - 1];
        break;
    }
    case ELLIPSE_ELM:
    case ARC_ELM:
        p[0] = ellipsePoint(el.ellipse, el.ellipse.start);
        p[1] = ellipsePoint(el.ellipse, el.ellipse.start + el.ellipse.sweep);
        break;
    case CMPLX_STRING_ELM:
    case CMPLX_SHAPE_ELM: {
        const MSElementDescr *first = dscr->h.firstElem, *last = lastOf(dscr->h.firstElem);
        if (!first) return fail(DGNERR_BADELEMENT);
        DPoint3d a, b, ignore;
        // The recursive calls run under an identity current transform, between begin and end. The
        // two points are then converted once, by the fromUor below.
        mdlCurrTrans_begin();
        mdlCurrTrans_identity();
        int rc = mdlElmdscr_extractEndPoints(&a, &ignore, first, 0);
        if (rc == 0) rc = mdlElmdscr_extractEndPoints(&ignore, &b, last, 0);
        mdlCurrTrans_end();
        if (rc != 0) return rc;
        p[0] = a;
        p[1] = b;
        break;
    }
    default:
        return fail(DGNERR_BADELEMENT);
    }
    // Found in UOR, then converted together. Either output pointer may be null to skip that end.
    fromUor(p, 2);
    if (start) *start = p[0];
    if (end) *end = p[1];
    return 0;
}

int mdlElmdscr_stroke(DPoint3d **points, int *numPoints, const MSElementDescr *dscr, double tolerance)
{
    mdlErrno = 0;
    if (!points || !numPoints || !dscr) return fail(DGNERR_BADELEMENT);
    std::vector<DPoint3d> out;
    // The tolerance is converted to UOR. A non-positive or non-finite value becomes 0, which
    // arcSegments replaces with a thousandth of the radius.
    double tol = std::isfinite(tolerance) && tolerance > 0 ? lengthToUor(tolerance) : 0;
    int rc = strokeTree(dscr, tol, out);
    if (rc != 0 || out.empty()) return fail(DGNERR_BADELEMENT);
    // The limit keeps the byte count and the returned point count within a 32-bit int.
    if (out.size() > static_cast<size_t>(INT32_MAX / sizeof(DPoint3d))) return fail(DGNERR_FILEFULL);
    // The caller owns the returned buffer, which comes from dlmSystem_mdlMalloc and holds points
    // already converted from UOR.
    DPoint3d *mem = static_cast<DPoint3d *>(dlmSystem_mdlMalloc(out.size() * sizeof(DPoint3d)));
    if (!mem) return fail(DGNERR_FILEFULL);
    std::memcpy(mem, out.data(), out.size() * sizeof(DPoint3d));
    fromUor(mem, static_cast<int>(out.size()));
    *points = mem;
    *numPoints = static_cast<int>(out.size());
    return 0;
}

} // extern "C"
