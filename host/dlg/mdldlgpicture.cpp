// A window's picture: the drawing it keeps since it was last cleared,
// drawn with cairo into a PNG file, so a headless run shows what a screen
// would.
#include "dlg_int.h"

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/lazy_host.h"
#include "sys/sys_host.h"

namespace {

// cairo is opened on first use, as the host's other large libraries are.
#define HOST_CAIRO_FUNCTIONS(X)                                                                                        \
    X(cairo_image_surface_create)                                                                                      \
    X(cairo_surface_destroy)                                                                                           \
    X(cairo_surface_status)                                                                                            \
    X(cairo_surface_write_to_png_stream)                                                                               \
    X(cairo_create)                                                                                                    \
    X(cairo_destroy)                                                                                                   \
    X(cairo_set_source_rgb)                                                                                            \
    X(cairo_set_line_width)                                                                                            \
    X(cairo_rectangle)                                                                                                 \
    X(cairo_fill)                                                                                                      \
    X(cairo_stroke)                                                                                                    \
    X(cairo_move_to)                                                                                                   \
    X(cairo_line_to)                                                                                                   \
    X(cairo_paint)                                                                                                     \
    X(cairo_set_font_size)                                                                                             \
    X(cairo_show_text)                                                                                                 \
    X(cairo_set_dash)                                                                                                  \
    X(cairo_close_path)                                                                                                \
    X(cairo_save)                                                                                                      \
    X(cairo_restore)                                                                                                   \
    X(cairo_translate)                                                                                                 \
    X(cairo_rotate)                                                                                                    \
    X(cairo_text_extents)                                                                                              \
    X(cairo_set_line_cap)
// Used below as cairoApi(), which returns a CairoApi whose ok flag is checked before any of the
// listed cairo functions is called through it.
MDLHOST_LAZY_LIBRARY(CairoApi, cairoApi, HOST_CAIRO_LIBRARY, HOST_CAIRO_FUNCTIONS)

struct Rgb {
    // Channels are in cairo's 0 to 1 range, as cairo_set_source_rgb takes them.
    double r, g, b;
};

// Colour numbers 0 to 7 index the table below; any other number, including the -1 that colourAfter
// gives for a missing colour, draws mid grey. Colour 3 is red (1, 0, 0) and 7 is white.
Rgb colourOf(int c)
{
    static const Rgb table[] = {{0, 0, 0},   {0, 0, 1},     {0, 0.6, 0}, {1, 0, 0},
                                {1, 1, 0},   {0.6, 0, 0.6}, {1, 0.5, 0}, {1, 1, 1}};
    // The sizeof quotient is the table's entry count, 8, so the bound follows the table if it
    // grows.
    if (c >= 0 && c < int(sizeof table / sizeof table[0]))
        return table[c];
    return {0.5, 0.5, 0.5};
}

// Reads "colour <c>" after the coordinates; -1 when missing.
int colourAfter(const char *s)
{
    // The first "colour " at or after s is taken, so callers pass a pointer already past the
    // coordinates.
    const char *p = strstr(s, "colour ");
    if (p == nullptr)
        return -1;
    char *end = nullptr;
    // p + 7 skips the seven characters of "colour ". end must have moved, meaning at least one
    // digit was read, and the long must fit an int; otherwise the colour counts as missing.
    long c = strtol(p + 7, &end, 10);
    return end != p + 7 && c >= INT_MIN && c <= INT_MAX ? int(c) : -1;
}

// Drawn texts are ISO 8859-1; cairo takes UTF-8.
std::string utf8Of(std::string_view latin1)
{
    std::string out;
    // Bytes below 0x80 are the same in both encodings. Each higher byte becomes two bytes: 0xE5
    // gives 0xC0|3 = 0xC3 and 0x80|0x25 = 0xA5.
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The points after " : " of a pen line.
std::vector<std::pair<double, double>> penPoints(const char *s)
{
    // Pairs are "x,y" separated by spaces, so " : 5.00,10.00 115.00,10.00" gives (5, 10) and (115,
    // 10). With no " : " the list is empty.
    std::vector<std::pair<double, double>> out;
    const char *p = strstr(s, " : ");
    for (p = p != nullptr ? p + 3 : nullptr; p != nullptr && *p != '\0';) {
        char *end = nullptr;
        double x = strtod(p, &end);
        // The comma must follow x directly. The first malformed pair ends the list, and the pairs
        // read before it are kept.
        if (end == p || *end != ',')
            break;
        p = end + 1;
        double y = strtod(p, &end);
        if (end == p)
            break;
        out.emplace_back(x, y);
        p = end;
        // Spaces between pairs are skipped, so the next strtod starts on a digit or sign.
        while (*p == ' ')
            p++;
    }
    return out;
}

// The first point starts the path and each later one extends it. An empty list adds nothing. The
// caller strokes or fills the path.
void tracePath(const CairoApi &a, cairo_t *cr, const std::vector<std::pair<double, double>> &pts)
{
    for (size_t i = 0; i < pts.size(); i++) {
        if (i == 0)
            a.cairo_move_to(cr, pts[i].first, pts[i].second);
        else
            a.cairo_line_to(cr, pts[i].first, pts[i].second);
    }
}

// Draws the three pen forms: polylines with a width and dashes, polygons filled with a grey or a
// colour, and texts at a height, angle and alignment. A line matching none of them, or with too
// few points or no quoted text, draws nothing.
void drawPen(const CairoApi &a, cairo_t *cr, const std::string &line)
{
    const char *s = line.c_str();
    double width = 1, grey = -1, x = 0, y = 0, height = 0, angle = 0;
    int align = 2, n = 0;
    // sscanf returns 1 once the width is read, even if "dash " then fails to match. In that case n
    // stays 0, and the dash loop stops at once on the 'p' of "polyline".
    if (sscanf(s, "polyline width %lf dash %n", &width, &n) == 1) {
        std::vector<double> dashes;
        // The dash list is comma-separated and ends at a space. "6.00,4.00" gives {6, 4}, while
        // "-" gives no number and so an empty list.
        for (const char *p = s + n; *p != ' ' && *p != '\0';) {
            char *end = nullptr;
            double d = strtod(p, &end);
            if (end == p)
                break;
            dashes.push_back(d);
            p = *end == ',' ? end + 1 : end;
        }
        std::vector<std::pair<double, double>> pts = penPoints(s);
        if (pts.size() < 2)
            return;
        Rgb c = colourOf(colourAfter(s));
        // save and restore keep this line's width, cap and dash from reaching later lines. Plain
        // lines set their own width but never reset the dash.
        a.cairo_save(cr);
        a.cairo_set_source_rgb(cr, c.r, c.g, c.b);
        a.cairo_set_line_width(cr, width);
        // Butt caps end the stroke exactly at its endpoints. A width of 7 about y = 10 covers y
        // 6.5 to 13.5.
        a.cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        // With no dashes the line stays solid.
        if (!dashes.empty())
            a.cairo_set_dash(cr, dashes.data(), int(dashes.size()), 0);
        tracePath(a, cr, pts);
        a.cairo_stroke(cr);
        a.cairo_restore(cr);
    } else if (sscanf(s, "polygon grey %lf", &grey) == 1) {
        std::vector<std::pair<double, double>> pts = penPoints(s);
        if (pts.size() < 3)
            return;
        // A grey from 0 to 1 sets all three channels to it, so 0.5 gives equal halves. A grey
        // outside that range falls back to the colour number.
        Rgb c = grey >= 0 && grey <= 1 ? Rgb{grey, grey, grey} : colourOf(colourAfter(s));
        a.cairo_set_source_rgb(cr, c.r, c.g, c.b);
        tracePath(a, cr, pts);
        // Closing the path joins the last point to the first before the fill. The fill consumes
        // the path, so no save or restore is needed.
        a.cairo_close_path(cr);
        a.cairo_fill(cr);
    } else if (sscanf(s, "textat %lf %lf height %lf angle %lf align %d%n", &x, &y, &height, &angle, &align, &n) == 5) {
        const char *open = strchr(s + n, '"');
        // The last quote closes the text, so the text itself may contain quotes.
        const char *close = open != nullptr ? strrchr(open + 1, '"') : nullptr;
        if (close == nullptr || height <= 0)
            return;
        std::string text = utf8Of(std::string_view(open + 1, size_t(close - open - 1)));
        // The colour is searched for only after the align number, not in the leading numbers.
        Rgb c = colourOf(colourAfter(s + n));
        a.cairo_save(cr);
        a.cairo_set_source_rgb(cr, c.r, c.g, c.b);
        a.cairo_set_font_size(cr, height);
        // Translating first makes the anchor the origin, so the rotation turns the text about its
        // anchor.
        a.cairo_translate(cr, x, y);
        a.cairo_rotate(cr, -angle * M_PI / 180.0); // window y grows downwards
        cairo_text_extents_t e;
        a.cairo_text_extents(cr, text.c_str(), &e);
        // x_advance is measured along the rotated text. Align 0 centres the text on the anchor, 1
        // ends it there, and any other value, 2 by default, starts it there. An advance of 30 with
        // align 1 starts the text at -30.
        const double back = align == 0 ? e.x_advance / 2 : align == 1 ? e.x_advance : 0;
        a.cairo_move_to(cr, -back, 0);
        a.cairo_show_text(cr, text.c_str());
        a.cairo_restore(cr);
    }
}

// Lines starting with a pen keyword go to drawPen. Other lines are read as integer forms, and a
// line matching no form is ignored.
void drawLine(const CairoApi &a, cairo_t *cr, const std::string &line)
{
    if (line.rfind("polyline ", 0) == 0 || line.rfind("polygon ", 0) == 0 || line.rfind("textat ", 0) == 0) {
        drawPen(a, cr, line);
        return;
    }
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, n = 0;
    const char *s = line.c_str();
    if (sscanf(s, "fill %d %d %d %d%n", &x1, &y1, &x2, &y2, &n) == 4) {
        Rgb c = colourOf(colourAfter(s + n));
        a.cairo_set_source_rgb(cr, c.r, c.g, c.b);
        // The rectangle spans x1 to x2 and y1 to y2. The subtraction is done in double, so extreme
        // coordinates cannot overflow int.
        a.cairo_rectangle(cr, x1, y1, double(x2) - x1, double(y2) - y1);
        a.cairo_fill(cr);
    } else if (sscanf(s, "line %d %d %d %d%n", &x1, &y1, &x2, &y2, &n) == 4) {
        Rgb c = colourOf(colourAfter(s + n));
        a.cairo_set_source_rgb(cr, c.r, c.g, c.b);
        a.cairo_set_line_width(cr, 1.0);
        // Pixel centres, so a one-pixel line covers whole pixels.
        a.cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
        a.cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
        a.cairo_stroke(cr);
    } else if (sscanf(s, "bevel %d %d %d %d", &x1, &y1, &x2, &y2) == 4) {
        a.cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        a.cairo_set_line_width(cr, 1.0);
        // The half-pixel offset and the width less one put the outline on the centres of the first
        // and last pixels. From 0 to 10 it strokes columns 0 and 9.
        a.cairo_rectangle(cr, x1 + 0.5, y1 + 0.5, double(x2) - x1 - 1, double(y2) - y1 - 1);
        a.cairo_stroke(cr);
    } else if (sscanf(s, "text %d %d%n", &x1, &y1, &n) == 2) {
        const char *open = strchr(s + n, '"');
        const char *close = open != nullptr ? strrchr(open + 1, '"') : nullptr;
        if (close == nullptr)
            return;
        Rgb c = colourOf(colourAfter(s + n));
        a.cairo_set_source_rgb(cr, c.r, c.g, c.b);
        // Plain text has a fixed size of 12 and starts at x1, y1, with no transform to undo.
        a.cairo_set_font_size(cr, 12.0);
        a.cairo_move_to(cr, x1, y1);
        a.cairo_show_text(cr, utf8Of(std::string_view(open + 1, size_t(close - open - 1))).c_str());
    }
}

// cairo's stream callback. The closure points at the descriptor, and a false from writeWhole
// becomes CAIRO_STATUS_WRITE_ERROR, which the PNG writer returns.
cairo_status_t writeToFd(void *closure, const unsigned char *data, unsigned int length)
{
    return mdlhost::writeWhole(*static_cast<int *>(closure), data, length) ? CAIRO_STATUS_SUCCESS
                                                                            : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

// Renders the open window's picture lines over its background at its content size and saves them
// as a PNG. Returns 0 on success and -1 for a closed window, a null path, a zero or negative size,
// a missing cairo, or any failed step.
int mdlhost_windowSavePicture(const MSDialog *db, const char *path)
{
    if (!isOpen(db) || path == nullptr || db->width <= 0 || db->height <= 0)
        return -1;
    const CairoApi &a = cairoApi();
    if (!a.ok)
        return -1;
    // RGB24 has no alpha; each pixel is a 32-bit word whose low 24 bits are the colour.
    cairo_surface_t *surface = a.cairo_image_surface_create(CAIRO_FORMAT_RGB24, db->width, db->height);
    // A failed create returns an error surface rather than null, and that surface must still be
    // destroyed.
    if (a.cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        a.cairo_surface_destroy(surface);
        return -1;
    }
    cairo_t *cr = a.cairo_create(surface);
    // Grey 0.85 is the window background, which reads back as 0xD9D9D9.
    a.cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    a.cairo_paint(cr);
    // Lines are drawn in the order they were recorded, so later drawing covers earlier drawing.
    for (const std::string &line : db->picture)
        drawLine(a, cr, line);
    // The context goes first, and the surface keeps the pixels for the write.
    a.cairo_destroy(cr);

    std::string temp, target;
    int fd = mdlhost::openReplacement(mdlhost::mappedPath(path), temp, target);
    bool written = false;
    if (fd >= 0) {
        written = a.cairo_surface_write_to_png_stream(surface, writeToFd, &fd) == CAIRO_STATUS_SUCCESS;
        // The call comes before && written, so fsync and then close run even after a failed write,
        // and the descriptor is always closed.
        written = fsync(fd) == 0 && written;
        written = close(fd) == 0 && written;
    }
    a.cairo_surface_destroy(surface);
    if (fd < 0)
        return -1;
    // commitReplacement runs whether or not the write succeeded and is told which. Success needs
    // both the commit and the write.
    return mdlhost::commitReplacement(temp, target, written) && written ? 0 : -1;
}
