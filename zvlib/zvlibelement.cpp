// Elements made with an attribute set, symbology by level, copies without
// attribute data, element descriptors (range, fitting, drawing into a
// dialog) and the library's user data on elements.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "mdlhost.h"
#include "zvlibelement.h"
#include "zvlibelmattr.h"
#include "zvlibmain.h"
#include "zvlibprint.h"
#include "zvlibutil.h"

namespace {

// The library's element buffer (the platform's global element buffer).
MSElement elementBuffer;

// Words of the linkage header, id, type and value before the data.
constexpr int USERDATA_HEAD_WORDS = 4;
// Word positions inside the linkage: word 0 is the header, word 1 the id, word 2 the type, word 3
// the value, and the data starts at word 4; the body handed to the host omits the first two, so
// its index is the word minus 2.
constexpr int USERDATA_TYPE_WORD = 2;
constexpr int USERDATA_VALUE_WORD = 3;
// Words of the linkage that holds ZVLIB_USERDATA_MAX bytes: no linkage the
// library writes is longer.
constexpr int USERDATA_MAX_WORDS = ((ZVLIB_USERDATA_MAX + 1) / 2 + 7) / 4 * 4;
// Worked through: 8188 bytes give ((8189 / 2) + 7) / 4 * 4 = (4094 + 7) / 4 * 4 = 4100 words, and
// 2 x 4100 - 8 = 8192, so the extract buffer holds the data of the longest linkage the library
// writes.
static_assert(2 * USERDATA_MAX_WORDS - 2 * USERDATA_HEAD_WORDS == ZVLIB_USERDATA_EXTRACT_MAX);

// Ranges narrower than this are taken as DEGENERATE_EXTENT wide, so that
// a point or a straight line still gives a finite scale.
constexpr double MIN_EXTENT = 0.001;
// The width itself stands in for 0.001 or more; below that, 0.0001 is used, so a range of 0 width
// with 99 pixels to fill gives a scale of 990000.
constexpr double DEGENERATE_EXTENT = 0.0001;

// Builds into a scratch element so that a refused element, or an
// attribute the application has not registered, leaves the buffer as it
// was.
template <class Build> int createElement(Build build, int attrId, MSElementDescr *dscr)
{
    // The builder and the attribute both act on the scratch element; only when both return 0 is it
    // copied into the buffer, so a failure in either leaves the buffer holding the previous
    // element.
    auto el = std::make_unique<MSElement>();
    if (build(el.get()) != 0 || zvlibElmAttr_setSymbologyAndProperties(el.get(), attrId, nullptr) != 0)
        return ZVLIB_FAILURE;
    // The buffer is overwritten before the append, so a failed append returns failure with the new
    // element already in the buffer.
    mdlElement_memcpy(&elementBuffer, el.get());
    if (dscr != nullptr && mdlElmdscr_appendElement(dscr, &elementBuffer) != 0)
        return ZVLIB_FAILURE;
    return 0;
}

int elementType(const MSElement &el) { return mdlElement_getType(&el); }

// The range of dscr and its following siblings (UOR); false when none has
// geometry.
bool chainRange(const MSElementDescr *dscr, DRange3d &range)
{
    // The first descriptor whose range the host gives seeds the result and later ones widen it
    // axis by axis; descriptors without a range are skipped, and only the h.next siblings are
    // walked here.
    bool any = false;
    for (const MSElementDescr *d = dscr; d != nullptr; d = d->h.next) {
        DRange3d r;
        if (mdlElmdscr_getRange(&r, d) != 0)
            continue;
        if (!any) {
            range = r;
            any = true;
            continue;
        }
        range.low.x = std::min(range.low.x, r.low.x);
        range.low.y = std::min(range.low.y, r.low.y);
        range.low.z = std::min(range.low.z, r.low.z);
        range.high.x = std::max(range.high.x, r.high.x);
        range.high.y = std::max(range.high.y, r.high.y);
        range.high.z = std::max(range.high.z, r.high.z);
    }
    return any;
}

double extent(double low, double high)
{
    double e = high - low;
    // Example: low 5 and high 5.0005 differ by 0.0005, under 0.001, so 0.0001 is returned; low 0
    // and high 20 return 20.
    return std::fabs(e) < MIN_EXTENT ? DEGENERATE_EXTENT : e;
}

// --- drawing into a dialog ---------------------------------------------------

struct WindowFit {
    // range is in UOR, scale is pixels per UOR, and left and bottom place the range's low corner
    // in window pixels.
    MSDialog *db;
    int colour; // -1: each element's own
    DRange3d range;
    double scale;
    double left, bottom; // pixel of the range's low corner
};

int pixelX(const WindowFit &f, double x)
{
    return static_cast<int>(std::lround(f.left + (x - f.range.low.x) * f.scale));
}
// Window y grows downwards.
int pixelY(const WindowFit &f, double y)
{
    // Example: with bottom 199 and scale 2, y at range.low.y maps to pixel 199 and a point 10 UOR
    // higher to 179.
    return static_cast<int>(std::lround(f.bottom - (y - f.range.low.y) * f.scale));
}

// Called by mdlElmdscr_operation for each element; it returns 0 in every case. With colour -1 the
// element's effective colour is used, or 0 when the host cannot give it.
int drawOne(MSElement *el, void *arg, int, MSElementDescr *node)
{
    const WindowFit &f = *static_cast<const WindowFit *>(arg);
    int colour = f.colour;
    if (colour == -1) {
        uint32_t c = 0;
        colour = mdlElement_getEffectiveSymbology(&c, nullptr, nullptr, el, mdlModelRef_getActive()) == 0
                     ? static_cast<int>(c)
                     : 0;
    }
    switch (elementType(*el)) {
    case LINE_ELM:
    case LINE_STRING_ELM:
    case SHAPE_ELM:
    case CURVE_ELM:
    case MULTILINE_ELM:
    case ELLIPSE_ELM:
    case ARC_ELM: {
        DPoint3d *points = nullptr;
        int n = 0;
        if (mdlElmdscr_stroke(&points, &n, node, 0) != 0)
            return 0;
        // Consecutive stroked points are joined, so n points draw n - 1 segments and fewer than 2
        // draw nothing.
        for (int i = 1; i < n; ++i)
            mdlDialog_lineDraw(f.db, pixelX(f, points[i - 1].x), pixelY(f, points[i - 1].y), pixelX(f, points[i].x),
                               pixelY(f, points[i].y), colour);
        dlmSystem_mdlFree(points);
        return 0;
    }
    case TEXT_ELM: {
        char text[MDLHOST_MAX_TEXT + 1];
        DPoint3d box[4];
        if (mdlText_extract(text, sizeof text, nullptr, nullptr, nullptr, nullptr, el) == 0 &&
            mdlText_extractShape(box, el) == 0)
            mdlDialog_textDraw(f.db, text, pixelX(f, box[0].x), pixelY(f, box[0].y), colour);
        return 0;
    }
    default:
        return 0; // nothing the top view shows as lines
    }
}

// --- the page as it prints ----------------------------------------------------

constexpr uint32_t BACKGROUND_LEVEL = 63;
// About 2.835 points to the millimetre: dash lengths from print_dashPattern are taken as points
// and turned into millimetres, then pixels.
constexpr double POINTS_PER_MM = 72.0 / 25.4;
constexpr double TEXT_SIZE_FACTOR = 1.3;

// fit carries the window mapping; backgroundPass picks whether this pass draws only level-63
// elements or only the others.
struct PaperPen {
    WindowFit fit;
    double pixelsPerMm;
    bool backgroundPass;
};

// The same mapping as pixelX and pixelY but unrounded, for drawing functions that take doubles.
DPoint3d pixel(const WindowFit &f, const DPoint3d &p) { return {f.left + (p.x - f.range.low.x) * f.scale,
                                                                f.bottom - (p.y - f.range.low.y) * f.scale, 0}; }

void penStroke(const PaperPen &pen, const MSElementDescr *node, uint32_t colour, uint32_t weight, int32_t style,
               double fillGrey, bool filled)
{
    DPoint3d *points = nullptr;
    int n = 0;
    if (mdlElmdscr_stroke(&points, &n, node, 0) != 0)
        return;
    std::vector<double> px;
    for (int i = 0; i < n; i++) {
        const DPoint3d at = pixel(pen.fit, points[i]);
        px.push_back(at.x);
        px.push_back(at.y);
    }
    dlmSystem_mdlFree(points);
    // A filled stroke of three or more points is drawn only as its polygon, with no outline;
    // fillGrey is passed through, -1 where penElement set no grey.
    if (filled && n >= 3) {
        mdlhost_polygonFill(pen.fit.db, px.data(), n, fillGrey, int(colour));
        return; // a filled shape prints as its fill
    }
    if (n < 2)
        return;
    std::vector<double> dash;
    const char *pattern = print_dashPattern(style);
    // strtod reads the numbers one after another, skipping leading white space; parsing stops at
    // the first text that is not a number. Example: "4 2" at 4 pixels per mm gives dashes of 4 /
    // 2.835 x 4 = 5.6 and 2.8 pixels, each at least 1.
    for (const char *p = pattern; p != nullptr && *p != '\0';) {
        char *end = nullptr;
        double v = strtod(p, &end);
        if (end == p)
            break;
        dash.push_back(std::max(v / POINTS_PER_MM * pen.pixelsPerMm, 1.0));
        p = end;
    }
    // print_lineWidth is scaled by pixels per millimetre, and a line is never drawn thinner than
    // one pixel.
    double width = std::max(print_lineWidth(weight) * pen.pixelsPerMm, 1.0);
    mdlhost_polylineDraw(pen.fit.db, px.data(), n, width, dash.empty() ? nullptr : dash.data(),
                         int(dash.size()), int(colour));
}

void penText(const PaperPen &pen, const MSElement *el, uint32_t colour)
{
    char string[MDLHOST_MAX_TEXT + 1];
    DPoint3d origin, corners[4];
    TextParamWide params;
    // Texts that cannot be extracted, or hold only blanks, draw nothing.
    if (mdlText_extract(string, int(sizeof string), &origin, nullptr, &params, nullptr, el) != 0 ||
        mdlText_extractShape(corners, el) != 0 || string[strspn(string, " ")] == '\0')
        return;
    // As the print places it: on its baseline, 1.3 times the box high.
    const double angle = atan2(corners[1].y - corners[0].y, corners[1].x - corners[0].x);
    // The baseline angle comes from box corner 0 to 1 and the box height from corner 1 to 2.
    const double h = hypot(corners[2].x - corners[1].x, corners[2].y - corners[1].y);
    const int just = params.justification;
    double down = 0.0;
    // For justifications 0 to 14 the remainder modulo 3 chooses the drop: 0 drops a full box
    // height, 1 half of it, 2 none; values outside 0 to 14 are not moved.
    if (just >= 0 && just <= 14 && just % 3 == 0)
        down = h;
    else if (just >= 0 && just <= 14 && just % 3 == 1)
        down = h / 2.0;
    // The drop runs at right angles below the baseline: at angle 0 with h 2.5 and a full drop,
    // base.y is origin.y - 2.5 and x is unchanged.
    const DPoint3d base{origin.x + down * sin(angle), origin.y - down * cos(angle), 0};
    const DPoint3d at = pixel(pen.fit, base);
    // The size is 1.3 x the box height in pixels, and the angle goes over in degrees.
    mdlhost_textDrawAt(pen.fit.db, string, at.x, at.y, TEXT_SIZE_FACTOR * h * pen.fit.scale, angle * 180.0 / M_PI,
                       print_textAlignment(just), int(colour));
}

// Every element and component, as the print visits them: a complex shape
// or chain is drawn whole, its pieces not again.
void penElement(const PaperPen &pen, const MSElementDescr *node)
{
    const MSElement *el = &node->el;
    uint32_t level = 0;
    mdlElement_getProperties(&level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, el);
    // Both passes visit every node, but a node draws only in the pass that matches whether it sits
    // on level 63.
    const bool background = level == BACKGROUND_LEVEL;
    const int type = elementType(*el);
    const bool drawnWhole = type == CMPLX_SHAPE_ELM || type == CMPLX_STRING_ELM;
    if (background == pen.backgroundPass) {
        uint32_t colour = 0, weight = 0;
        int32_t style = 0;
        mdlElement_getEffectiveSymbology(&colour, &weight, &style, el, node->h.dgnModelRef);
        // drawAsPrinted always passes -1, so there each element's effective colour stays.
        if (pen.fit.colour != -1)
            colour = uint32_t(pen.fit.colour);
        switch (type) {
        case SHAPE_ELM:
        case CMPLX_SHAPE_ELM:
        case ELLIPSE_ELM: {
            bool filled = mdlElement_isFilled(el, nullptr) != 0;
            double grey = -1.0;
            // A background shape with colour 100 to 200 is filled grey whether or not it is marked
            // filled: colour 100 gives 1.0, 150 gives 0.5, 200 gives 0.0.
            if (background && colour >= 100 && colour <= 200) {
                grey = 1.0 - (colour - 100) * 0.01;
                filled = true;
            }
            penStroke(pen, node, colour, weight, style, grey, filled);
            break;
        }
        case TEXT_ELM:
            penText(pen, el, colour);
            break;
        // Cell headers and text nodes draw nothing themselves; their components are visited below.
        case CELL_HEADER_ELM:
        case TEXT_NODE_ELM:
            break;
        default:
            penStroke(pen, node, colour, weight, style, -1.0, false);
        }
    }
    // Complex shapes and strings were stroked whole, so their components are not visited again;
    // other headers recurse into each component.
    if (node->h.isHeader && !drawnWhole)
        for (const MSElementDescr *c = node->h.firstElem; c != nullptr; c = c->h.next)
            penElement(pen, c);
}

// --- user data ---------------------------------------------------------------

// The first linkage of the library's id that the library could have
// written; null when there is none.  The host has checked that linkages
// tile the element, so a linkage found lies wholly inside it.
const uint16_t *findUserData(const MSElement *el, int &words)
{
    const uint16_t *linkage = nullptr;
    // Linkages of the id are tried by index until the host finds no more; the first that carries
    // the user bit and is 4 to 4100 words long is returned.
    for (int i = 0; mdlLinkage_findByID(&linkage, &words, el, ZVLIB_USERDATA_ID, i) == 0; ++i) {
        if ((linkage[0] & LINKAGE_USER) != 0 && words >= USERDATA_HEAD_WORDS && words <= USERDATA_MAX_WORDS)
            return linkage;
    }
    return nullptr;
}

} // namespace

// --- elements --------------------------------------------------------------------

MSElement *zvlibElement_getElementBuffer(void) { return &elementBuffer; }

int zvlibElement_createLine(const DPoint3d points[2], int attrId, MSElementDescr *dscr)
{
    // Each creation function hands createElement a builder that wraps one host call; the builder's
    // status decides success.
    return createElement([&](MSElement *el) { return mdlLine_create(el, nullptr, points); }, attrId, dscr);
}

int zvlibElement_createLineString(const DPoint3d *points, int count, int attrId, MSElementDescr *dscr)
{
    return createElement([&](MSElement *el) { return mdlLineString_create(el, nullptr, points, count); }, attrId,
                         dscr);
}

int zvlibElement_createArc(const DPoint3d *centre, double radius, double startAngle, double sweepAngle, int attrId,
                           MSElementDescr *dscr)
{
    return createElement(
        [&](MSElement *el) {
            return mdlArc_create(el, nullptr, centre, radius, radius, nullptr, startAngle, sweepAngle);
        },
        attrId, dscr);
}

int zvlibElement_createArcByCenter(const DPoint3d *start, const DPoint3d *centre, const DPoint3d *end,
                                   int counterClockwise, double radius, int attrId, MSElementDescr *dscr)
{
    return createElement(
        [&](MSElement *el) {
            return mdlArc_createByCenter(el, nullptr, start, centre, end, counterClockwise, radius);
        },
        attrId, dscr);
}

int zvlibElement_createEllipse(const DPoint3d *centre, double radius, int attrId, MSElementDescr *dscr)
{
    // Fill mode 0 is the not-filled circle the header describes.
    return zvlibElement_createEllipseExtended(centre, radius, 0, attrId, dscr);
}

int zvlibElement_createEllipseExtended(const DPoint3d *centre, double radius, int fillMode, int attrId,
                                       MSElementDescr *dscr)
{
    return createElement(
        [&](MSElement *el) { return mdlEllipse_create(el, nullptr, centre, radius, radius, nullptr, fillMode); },
        attrId, dscr);
}

int zvlibElement_createShape(const DPoint3d *points, int count, int fillMode, int attrId, MSElementDescr *dscr)
{
    return createElement([&](MSElement *el) { return mdlShape_create(el, nullptr, points, count, fillMode); },
                         attrId, dscr);
}

int zvlibElement_createText(const DPoint3d *origin, const char *text, double scale, const int *justification,
                            int attrId, MSElementDescr *dscr)
{
    // Text does not go through createElement: it is built directly from a copy of the attribute's
    // settings, so the symbology step is not applied separately.
    if (zvlibMain_getGlobalDataP() == nullptr)
        return ZVLIB_FAILURE;
    const ZvlibElmAttrSettings *found = elmAttr_findSettings(attrId);
    if (found == nullptr)
        return ZVLIB_FAILURE;
    // The justification applies to this text only, so it goes into a copy
    // and the attribute keeps its own.
    ZvlibElmAttrSettings settings = *found;
    if (justification != nullptr) {
        settings.justification = *justification;
        settings.useFlags |= ZVLIB_ATTR_JUSTIFICATION;
    }
    auto el = std::make_unique<MSElement>();
    if (elmAttr_createTextWithSettings(el.get(), nullptr, text, origin, nullptr, mdlModelRef_getActive(), &settings,
                                       scale) != 0)
        return ZVLIB_FAILURE;
    mdlElement_memcpy(&elementBuffer, el.get());
    if (dscr != nullptr && mdlElmdscr_appendElement(dscr, &elementBuffer) != 0)
        return ZVLIB_FAILURE;
    return 0;
}

int zvlibElement_setSymbologyByLevel(MSElement *el)
{
    const uint32_t colour = COLOR_BYLEVEL, weight = WEIGHT_BYLEVEL;
    const int32_t style = STYLE_BYLEVEL;
    return mdlElement_setSymbology(el, &colour, &weight, &style) == 0 ? 0 : ZVLIB_FAILURE;
}

int zvlibElement_setSymbologyFromLevel(MSElement *el, uint32_t levelId)
{
    DgnModelRefP model = mdlModelRef_getActive();
    uint32_t colour = 0, weight = 0;
    int32_t style = 0;
    // All three level lookups must succeed before the element is changed, so a failure leaves el
    // as it was.
    if (el == nullptr || mdlLevel_getElementColor(&colour, model, levelId) != 0 ||
        mdlLevel_getElementWeight(&weight, model, levelId) != 0 ||
        mdlLevel_getElementStyle(&style, model, levelId) != 0)
        return ZVLIB_FAILURE;
    return mdlElement_setSymbology(el, &colour, &weight, &style) == 0 ? 0 : ZVLIB_FAILURE;
}

int zvlibElement_stripAttributes(MSElement *out, const MSElement *el)
{
    if (out == nullptr || el == nullptr)
        return ZVLIB_FAILURE;
    if (out != el && mdlElement_memcpy(out, el) != 0)
        return ZVLIB_FAILURE;
    // The delete's result is not checked: an element with no such linkage still returns 0.
    mdlLinkage_deleteByID(out, ZVLIB_USERDATA_ID);
    return 0;
}

int zvlibElement_stripAttributes2(MSElement *out, const MSElement *el)
{
    return mdlElement_stripAttributes(out, el) == 0 ? 0 : ZVLIB_FAILURE;
}

// --- element descriptors ------------------------------------------------------------

int zvlibElemDscr_getRange(DPoint3d *low, DPoint3d *high, const MSElementDescr *dscr)
{
    DRange3d range;
    if (low == nullptr || high == nullptr || dscr == nullptr || mdlElmdscr_getRange(&range, dscr) != 0)
        return ZVLIB_FAILURE;
    *low = range.low;
    *high = range.high;
    return 0;
}

int zvlibElemDscr_placeElementDescr(const DPoint3d *rectangle, int centre, MSElementDescr *dscr)
{
    DRange3d range;
    if (rectangle == nullptr || dscr == nullptr || mdlElmdscr_validate(dscr, mdlModelRef_getActive()) != 0 ||
        !chainRange(dscr, range))
        return ZVLIB_FAILURE;
    // Only rectangle[0] and rectangle[2] are read. Example: a rectangle 0 to 100 by 0 to 50 and a
    // range 0 to 10 by 0 to 10 give scale min(10, 5) = 5.
    const DPoint3d &low = rectangle[0], &high = rectangle[2];
    double width = high.x - low.x, height = high.y - low.y;
    if (width == 0)
        width = 1;
    if (height == 0)
        height = 1;
    const double rangeWidth = extent(range.low.x, range.high.x), rangeHeight = extent(range.low.y, range.high.y);
    const double scale = std::min(width / rangeWidth, height / rangeHeight);
    if (!std::isfinite(scale))
        return ZVLIB_FAILURE;
    Transform t{};
    t.form3d[0][0] = t.form3d[1][1] = t.form3d[2][2] = scale;
    if (centre) {
        // Continuing the example, x shift = (100 - 50) / 2 - 0 + 0 = 25, so the range lands on 25
        // to 75; without centre there is no shift and the scaling is about the design origin.
        t.form3d[0][3] = (width - scale * rangeWidth) / 2 - scale * range.low.x + low.x;
        t.form3d[1][3] = (height - scale * rangeHeight) / 2 - scale * range.low.y + low.y;
    }
    return mdlElmdscr_transform(dscr, &t) == 0 ? 0 : ZVLIB_FAILURE;
}

int zvlibElemDscr_drawElementDescr(MSDialog *db, const BSIRect *rect, MSElementDescr *dscr, const void *, int colour)
{
    if (db == nullptr || rect == nullptr || dscr == nullptr || !mdlhost_dialogIsOpen(db))
        return ZVLIB_FAILURE;
    WindowFit f{db, colour, {}, 0, 0, 0};
    if (!chainRange(dscr, f.range))
        return ZVLIB_FAILURE;
    // The corner is exclusive, so the last pixel is one before it.
    const double width = std::max(1, rect->corner.x - rect->origin.x - 1);
    const double height = std::max(1, rect->corner.y - rect->origin.y - 1);
    const double rangeWidth = extent(f.range.low.x, f.range.high.x);
    const double rangeHeight = extent(f.range.low.y, f.range.high.y);
    f.scale = std::min(width / rangeWidth, height / rangeHeight);
    f.left = rect->origin.x + (width - f.scale * (f.range.high.x - f.range.low.x)) / 2;
    f.bottom = rect->corner.y - 1 - (height - f.scale * (f.range.high.y - f.range.low.y)) / 2;
    // Records and ranges are UOR; stroking gives current coordinates, so
    // those are made UOR while drawing.
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    mdlElmdscr_operation(dscr, drawOne, &f, ELMD_ELEMENT);
    // Every path that begins the transform reaches this end, so the caller's current transform is
    // back in force on return.
    mdlCurrTrans_end();
    return 0;
}

int elemDscr_drawAsPrinted(MSDialog *db, const BSIRect *rect, MSElementDescr *dscr, double pixelsPerMm)
{
    if (db == nullptr || rect == nullptr || dscr == nullptr || !mdlhost_dialogIsOpen(db) ||
        !std::isfinite(pixelsPerMm) || pixelsPerMm <= 0)
        return ZVLIB_FAILURE;
    PaperPen pen{{db, -1, {}, 0, 0, 0}, pixelsPerMm, true};
    WindowFit &f = pen.fit;
    if (!chainRange(dscr, f.range))
        return ZVLIB_FAILURE;
    const double width = std::max(1, rect->corner.x - rect->origin.x - 1);
    const double height = std::max(1, rect->corner.y - rect->origin.y - 1);
    f.scale = std::min(width / extent(f.range.low.x, f.range.high.x), height / extent(f.range.low.y, f.range.high.y));
    f.left = rect->origin.x + (width - f.scale * (f.range.high.x - f.range.low.x)) / 2;
    f.bottom = rect->corner.y - 1 - (height - f.scale * (f.range.high.y - f.range.low.y)) / 2;
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    // Pass 0 draws the level-63 backgrounds and pass 1 the rest, so the rest lands over the
    // backgrounds.
    for (int pass = 0; pass < 2; pass++) {
        pen.backgroundPass = pass == 0;
        for (const MSElementDescr *node = dscr; node != nullptr; node = node->h.next)
            penElement(pen, node);
    }
    mdlCurrTrans_end();
    return 0;
}

// --- user data ------------------------------------------------------------------------

int zvlibAttrib_appendElementUserData(int type, int value, MSElement *el, const void *data, int bytes)
{
    // The size limit is tested before the other checks and is the only refusal that prints.
    if (bytes > ZVLIB_USERDATA_MAX) {
        toolSubsystem_printf("Userdata er for stor. buffersize=%d\n", bytes);
        return ZVLIB_FAILURE;
    }
    if (el == nullptr || bytes < 0 || (bytes > 0 && data == nullptr) || type < INT16_MIN || type > INT16_MAX ||
        value < INT16_MIN || value > INT16_MAX)
        return ZVLIB_FAILURE;
    // Example: 10 bytes give ((11 / 2) + 7) / 4 * 4 = 12 words, 8 of them data, holding 16 bytes;
    // 0 bytes give 4 words, the head alone.
    const int words = ((bytes + 1) / 2 + 7) / 4 * 4;
    LinkageHeader hdr{LINKAGE_USER, ZVLIB_USERDATA_ID};
    if (mdlLinkage_setWords(&hdr, words) != 0)
        return ZVLIB_FAILURE;
    // Zero-filled, so the padding after the data is zero.
    std::vector<uint16_t> body(static_cast<size_t>(words - 2), 0);
    // The value is stored as its 16-bit two's complement: -1 becomes 0xFFFF and is read back as -1
    // through int16_t.
    body[USERDATA_TYPE_WORD - 2] = static_cast<uint16_t>(static_cast<int16_t>(type));
    body[USERDATA_VALUE_WORD - 2] = static_cast<uint16_t>(static_cast<int16_t>(value));
    if (bytes > 0)
        std::memcpy(&body[USERDATA_HEAD_WORDS - 2], data, static_cast<size_t>(bytes));
    return mdlLinkage_appendToElement(el, &hdr, body.data()) == 0 ? 0 : ZVLIB_FAILURE;
}

int zvlibAttrib_extractElementUserDataExtended(const MSElement *el, int type, int *value, void *data, int capacity,
                                               int *bytes)
{
    if (el == nullptr)
        return ZVLIB_FAILURE;
    int words = 0;
    const uint16_t *linkage = findUserData(el, words);
    // Only the first accepted linkage is compared; a later one of the wanted type is not looked
    // for.
    if (linkage == nullptr || static_cast<int16_t>(linkage[USERDATA_TYPE_WORD]) != type)
        return ZVLIB_FAILURE;
    // Padding counts as data: 12 words hold 2 x 12 - 8 = 16 bytes.
    const int held = 2 * words - 2 * USERDATA_HEAD_WORDS;
    if (value != nullptr)
        *value = static_cast<int16_t>(linkage[USERDATA_VALUE_WORD]);
    if (bytes != nullptr)
        *bytes = held;
    // With capacity 0 or less, or no data buffer, no data is copied while *value and *bytes are
    // still filled in.
    if (data != nullptr && capacity > 0)
        std::memcpy(data, linkage + USERDATA_HEAD_WORDS, static_cast<size_t>(std::min(held, capacity)));
    return 0;
}

int zvlibAttrib_extractElementUserData(const MSElement *el, int type, int *value, void *data, int *bytes)
{
    // 8192 bytes is the most any linkage the library writes holds, so the whole data always fits.
    return zvlibAttrib_extractElementUserDataExtended(el, type, value, data, ZVLIB_USERDATA_EXTRACT_MAX, bytes);
}
