// Plot descriptors and plotting to a file: the driver file's settings, the
// paper, the fence, and the drawing of what the fence holds with cairo.
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/lazy_host.h"
#include "base/mdlbase.h"
#include "base/text_host.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlplot.h"
#include "dgn/mdlscan.h"
#include "sys/mdlsys.h"
#include "sys/sys_host.h"

namespace {

// Lists the cairo functions this file calls. MDLHOST_LAZY_LIBRARY below turns the list into the
// CairoPlotApi members reached as a.cairo_…, so a new cairo call here needs an entry in this list.
#define HOST_CAIRO_PLOT_FUNCTIONS(X)                                                                                   \
    X(cairo_pdf_surface_create_for_stream)                                                                             \
    X(cairo_ps_surface_create_for_stream)                                                                              \
    X(cairo_surface_destroy)                                                                                           \
    X(cairo_surface_finish)                                                                                            \
    X(cairo_surface_status)                                                                                            \
    X(cairo_create)                                                                                                    \
    X(cairo_destroy)                                                                                                   \
    X(cairo_status)                                                                                                    \
    X(cairo_set_source_rgb)                                                                                            \
    X(cairo_set_line_width)                                                                                            \
    X(cairo_move_to)                                                                                                   \
    X(cairo_line_to)                                                                                                   \
    X(cairo_close_path)                                                                                                \
    X(cairo_clip)                                                                                                      \
    X(cairo_new_path)                                                                                                  \
    X(cairo_stroke)                                                                                                    \
    X(cairo_save)                                                                                                      \
    X(cairo_restore)                                                                                                   \
    X(cairo_rotate)                                                                                                    \
    X(cairo_select_font_face)                                                                                          \
    X(cairo_set_font_size)                                                                                             \
    X(cairo_show_text)                                                                                                 \
    X(cairo_show_page)
// cairoPlotApi() gives the table of these functions, and mdlPlot_plot checks its ok flag before
// drawing.
MDLHOST_LAZY_LIBRARY(CairoPlotApi, cairoPlotApi, HOST_CAIRO_LIBRARY, HOST_CAIRO_PLOT_FUNCTIONS)

constexpr int kMaxFencePoints = 1001;
constexpr double kPointsPerMm = 72.0 / 25.4;

struct Paper {
    const char *name;
    double width, height; // millimetres, portrait
};
// Index 4, A4, is the default paper of a new descriptor. mdlPlot_setPaperName matches these names
// without regard to case.
constexpr Paper kPapers[] = {{"A0", 841, 1189}, {"A1", 594, 841}, {"A2", 420, 594},
                             {"A3", 297, 420},  {"A4", 210, 297}, {"A5", 148, 210}};

} // namespace

// Filled by readDriver in mdlPlot_create and then by the setters. mdlPlot_plot uses format, paper,
// fence, copies, outputName and systemPrinter.
struct MdlPlotDescr {
    int format = MDLPLOT_FORMAT_PDF;
    // Stored without a leading dot. It falls back to ps or pdf after the driver is read.
    std::string extension;
    // Tells an output_name key with an empty value apart from no key at all.
    bool hasOutputSetting = false;
    std::string outputSetting;
    std::string systemPrinter;
    // Points into kPapers, and the descriptor does not own it.
    const Paper *paper = &kPapers[4];
    int units = MDLPLOT_UNITS_MM;
    unsigned viewFlags = 0;
    std::vector<DPoint3d> fence; // UOR, closed
    int fenceView = -1;
    int copies = 1;
    bool maximized = false;
    std::string outputName;
};

namespace {

// Strips spaces, tabs and carriage returns at both ends, so "  A4\r" becomes "A4". An all-blank
// string gives "".
std::string trim(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::string lower(std::string s)
{
    // The cast to unsigned char keeps tolower's argument in range for bytes above 127.
    for (char &c : s)
        c = char(tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads key = value lines, where '#' starts a comment and keys ignore case. Lines without '=' and
// unknown keys are skipped. The result is false if the file cannot be opened or if any value
// reaches MDLPLOT_NAME_LEN characters.
bool readDriver(MdlPlotDescr &p, const char *driverFile)
{
    std::ifstream in(mdlhost::mappedPath(driverFile));
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = lower(trim(line.substr(0, eq))), value = trim(line.substr(eq + 1));
        // Removes one pair of surrounding quotes, so "\"out\"" becomes out. A single lone quote
        // character is kept.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.size() >= MDLPLOT_NAME_LEN)
            return false;
        if (key == "format")
            p.format = lower(value) == "ps" ? MDLPLOT_FORMAT_PS : MDLPLOT_FORMAT_PDF;
        else if (key == "file_extension")
            p.extension = value[0] == '.' ? value.substr(1) : value;
        else if (key == "output_name") {
            p.hasOutputSetting = true;
            p.outputSetting = value;
        } else if (key == "system_printer_name")
            p.systemPrinter = value;
    }
    // An absent or empty file_extension takes the format's own extension.
    if (p.extension.empty())
        p.extension = p.format == MDLPLOT_FORMAT_PS ? "ps" : "pdf";
    return true;
}

// Cairo stream callback whose closure is the file descriptor. A short write is reported as a write
// error, which shows in the surface status at the end.
cairo_status_t writeToFd(void *closure, const unsigned char *data, unsigned int length)
{
    return mdlhost::writeWhole(*static_cast<int *>(closure), data, length) ? CAIRO_STATUS_SUCCESS
                                                                            : CAIRO_STATUS_WRITE_ERROR;
}

// Design (UOR) to paper points: the fence's range fitted and centred.
struct Mapping {
    // lowX and lowY are the fence's low corner in UOR, scale is points per UOR, the offsets centre
    // the drawing, and paperHeight flips y.
    double lowX, lowY, scale, offsetX, offsetY, paperHeight;
    double x(double ux) const { return offsetX + (ux - lowX) * scale; }
    // The paper's y runs down, so a point at lowY lands at paperHeight - offsetY.
    double y(double uy) const { return paperHeight - (offsetY + (uy - lowY) * scale); }
};

// A text at its origin along its baseline, as high as its box, in a plain
// sans-serif face (the design's fonts are not the paper's).
bool drawText(const CairoPlotApi &a, cairo_t *cr, const Mapping &m, const MSElement &el)
{
    // Returns false for a non-text element, a failed extraction or empty text, and the caller then
    // strokes the element instead. A height that is zero, negative or not finite counts as
    // handled, and nothing is drawn.
    char text[1024];
    DPoint3d origin{};
    RotMatrix rotation{};
    TextSizeParam extent{};
    if ((el.ehdr.type & ELM_TYPE_MASK) != TEXT_ELM ||
        mdlText_extract(text, int(sizeof text), &origin, &rotation, nullptr, &extent, &el) != 0 || text[0] == '\0')
        return false;
    double height = extent.height * m.scale;
    if (!(height > 0) || !std::isfinite(height))
        return true;
    // mdlText_extract gives Latin-1 text, while cairo_show_text takes UTF-8.
    std::string utf8 = mdlhost::latin1ToUtf8(text);
    // Save and restore keep the rotation and font to this one text, so the lines stroked after it
    // are not turned.
    a.cairo_save(cr);
    a.cairo_move_to(cr, m.x(origin.x), m.y(origin.y));
    // The paper's y runs down: the design's angle turns the other way.
    a.cairo_rotate(cr, -std::atan2(rotation.form3d[1][0], rotation.form3d[0][0]));
    a.cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    a.cairo_set_font_size(cr, height);
    a.cairo_show_text(cr, utf8.c_str());
    a.cairo_restore(cr);
    return true;
}

// For each descriptor it tries text first, then a polyline from mdlElmdscr_stroke, then the
// header's components. The stroke's points are freed on every pass.
void strokeTree(const CairoPlotApi &a, cairo_t *cr, const Mapping &m, const MSElementDescr *d)
{
    for (; d != nullptr; d = d->h.next) {
        DPoint3d *points = nullptr;
        int n = 0;
        if (drawText(a, cr, m, d->el)) {
            // drawn as text
        } else if (mdlElmdscr_stroke(&points, &n, d, 0) == 0 && points != nullptr && n >= 2) {
            a.cairo_move_to(cr, m.x(points[0].x), m.y(points[0].y));
            for (int i = 1; i < n; i++)
                a.cairo_line_to(cr, m.x(points[i].x), m.y(points[i].y));
            a.cairo_stroke(cr);
        } else if (d->h.isHeader) {
            // A cell or another header that strokes as no single line:
            // its components are drawn one by one.
            strokeTree(a, cr, m, d->h.firstElem);
        }
        if (points != nullptr)
            dlmSystem_mdlFree(points);
        // A descriptor with no header is the scan's own element, so its siblings are not drawn
        // here. Components inside a header go on along next.
        if (d->h.myHeader == nullptr)
            break; // a top-level descriptor stands alone
    }
}

// Passed to drawOne through the scan as void*. It lives on drawPlot's stack for the whole scan.
struct DrawArg {
    const CairoPlotApi *api;
    cairo_t *cr;
    Mapping map;
};

int drawOne(MSElementDescr *dscr, void *arg, MdlScanCriteria *)
{
    DrawArg *d = static_cast<DrawArg *>(arg);
    strokeTree(*d->api, d->cr, d->map, dscr);
    return 0;
}

} // namespace

// *plot is cleared first, so the caller sees null on any failure. On success the caller owns the
// descriptor until mdlPlot_free.
int mdlPlot_create(MdlPlotDescr **plot, const char *driverFile)
{
    if (plot == nullptr)
        return -1;
    *plot = nullptr;
    if (driverFile == nullptr)
        return -1;
    auto *p = new MdlPlotDescr;
    if (!readDriver(*p, driverFile)) {
        delete p;
        return -1;
    }
    *plot = p;
    return 0;
}

void mdlPlot_free(MdlPlotDescr **plot)
{
    if (plot == nullptr)
        return;
    // Clearing the caller's pointer makes a second call delete nullptr, which does nothing.
    delete *plot;
    *plot = nullptr;
}

// An unknown name returns -1 and keeps the current paper.
int mdlPlot_setPaperName(MdlPlotDescr *plot, const char *name)
{
    if (plot == nullptr || name == nullptr)
        return -1;
    for (const Paper &p : kPapers) {
        if (strcasecmp(p.name, name) == 0) {
            plot->paper = &p;
            return 0;
        }
    }
    return -1;
}

const char *mdlPlot_getPaperName(const MdlPlotDescr *plot) { return plot != nullptr ? plot->paper->name : ""; }

int mdlPlot_setUnits(MdlPlotDescr *plot, int units)
{
    if (plot == nullptr)
        return -1;
    plot->units = units;
    return 0;
}

int mdlPlot_setViewFlags(MdlPlotDescr *plot, unsigned flags)
{
    if (plot == nullptr)
        return -1;
    plot->viewFlags = flags;
    return 0;
}

int mdlPlot_setFence(MdlPlotDescr *plot)
{
    if (plot == nullptr || !mdlFence_isDefined())
        return -1;
    DPoint3d points[kMaxFencePoints];
    int count = 0;
    // The points are read under an identity current transform, so they are design UOR, like the
    // coordinates drawPlot's scan works in.
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    int rc = mdlFence_getPoints(points, &count, kMaxFencePoints);
    mdlCurrTrans_end();
    // Fewer than three points enclose no area.
    if (rc != 0 || count < 3)
        return -1;
    plot->fence.assign(points, points + count);
    plot->fenceView = mdlFence_getViewIndex();
    return 0;
}

int mdlPlot_getFence(const MdlPlotDescr *plot, DPoint3d *points, int *count, int max)
{
    // The copy needs max to be at least the fence's size. On failure *count is left unchanged.
    if (plot == nullptr || points == nullptr || count == nullptr || plot->fence.empty() ||
        int(plot->fence.size()) > max)
        return -1;
    std::copy(plot->fence.begin(), plot->fence.end(), points);
    *count = int(plot->fence.size());
    return 0;
}

int mdlPlot_setCopies(MdlPlotDescr *plot, int copies)
{
    // The copy count later goes to lp as -n.
    if (plot == nullptr || copies < 1)
        return -1;
    plot->copies = copies;
    return 0;
}

int mdlPlot_getCopies(const MdlPlotDescr *plot) { return plot != nullptr ? plot->copies : 0; }

int mdlPlot_maximize(MdlPlotDescr *plot)
{
    if (plot == nullptr)
        return -1;
    plot->maximized = true;
    return 0;
}

int mdlPlot_setOutputName(MdlPlotDescr *plot, const char *name)
{
    if (plot == nullptr || (name != nullptr && strlen(name) >= MDLPLOT_NAME_LEN))
        return -1;
    // A null name clears the output name, and mdlPlot_plot then sends the plot to the system
    // printer.
    plot->outputName = name != nullptr ? name : "";
    return 0;
}

const char *mdlPlot_getOutputName(const MdlPlotDescr *plot) { return plot != nullptr ? plot->outputName.c_str() : ""; }

int mdlPlot_printsToSystemPrinter(const MdlPlotDescr *plot)
{
    return plot != nullptr && !plot->systemPrinter.empty() ? 1 : 0;
}

const char *mdlPlot_getSystemPrinterName(const MdlPlotDescr *plot)
{
    return plot != nullptr ? plot->systemPrinter.c_str() : "";
}

int mdlPlot_setSystemPrinterName(MdlPlotDescr *plot, const char *name)
{
    if (plot == nullptr || name == nullptr || name[0] == '\0')
        return -1;
    plot->systemPrinter = name;
    return 0;
}

int mdlPlot_hasOutputNameSetting(const MdlPlotDescr *plot, const char **name)
{
    // A driver output_name key with an empty value still returns 1. name may be null to test only.
    if (plot == nullptr || !plot->hasOutputSetting)
        return 0;
    if (name != nullptr)
        *name = plot->outputSetting.c_str();
    return 1;
}

const char *mdlPlot_getFileExtension(const MdlPlotDescr *plot) { return plot != nullptr ? plot->extension.c_str() : ""; }

namespace {

// Draws what the plot's fence holds into fd as one page; false when the
// scan or a write failed.
bool drawPlot(const CairoPlotApi &a, const MdlPlotDescr *plot, int &fd)
{
    DRange3d range;
    // The scan range is the fence's x-y box, and z is left open so elements at any depth qualify.
    range.low = range.high = plot->fence[0];
    for (const DPoint3d &p : plot->fence) {
        range.low.x = std::min(range.low.x, p.x), range.low.y = std::min(range.low.y, p.y);
        range.high.x = std::max(range.high.x, p.x), range.high.y = std::max(range.high.y, p.y);
    }
    range.low.z = -1e300, range.high.z = 1e300;
    // The 1e-9 floor keeps a flat fence from dividing by zero below.
    const double dx = std::max(range.high.x - range.low.x, 1e-9), dy = std::max(range.high.y - range.low.y, 1e-9);
    // The paper turns with a fence that is wider than high.
    double pw = plot->paper->width * kPointsPerMm, ph = plot->paper->height * kPointsPerMm;
    if (dx > dy)
        std::swap(pw, ph);
    Mapping m{};
    m.lowX = range.low.x, m.lowY = range.low.y, m.paperHeight = ph;
    // For example, A4 is 595.3 by 841.9 points and a fence is 1000 by 500 UOR. Then dx > dy swaps
    // the paper to 841.9 by 595.3, scale = min(0.8419, 1.1906) = 0.8419, offsetX = 0 and offsetY =
    // (595.3 - 420.9) / 2, about 87.2.
    m.scale = std::min(pw / dx, ph / dy);
    m.offsetX = (pw - dx * m.scale) / 2, m.offsetY = (ph - dy * m.scale) / 2;

    // The surface has the size of the paper, turned if needed. fd's address becomes writeToFd's
    // closure.
    cairo_surface_t *surface = plot->format == MDLPLOT_FORMAT_PS
                                   ? a.cairo_ps_surface_create_for_stream(writeToFd, &fd, pw, ph)
                                   : a.cairo_pdf_surface_create_for_stream(writeToFd, &fd, pw, ph);
    cairo_t *cr = a.cairo_create(surface);
    a.cairo_set_source_rgb(cr, 0, 0, 0);
    a.cairo_set_line_width(cr, 0.5);
    a.cairo_move_to(cr, m.x(plot->fence[0].x), m.y(plot->fence[0].y));
    for (size_t i = 1; i < plot->fence.size(); i++)
        a.cairo_line_to(cr, m.x(plot->fence[i].x), m.y(plot->fence[i].y));
    a.cairo_close_path(cr);
    // Clipping to the fence's outline cuts elements that cross its edge.
    a.cairo_clip(cr);

    bool ok = true;
    MdlScanCriteria *criteria = mdlScanCriteria_create();
    DrawArg arg{&a, cr, m};
    // The identity transform keeps the scan and the callbacks in UOR, the same space as the fence
    // and Mapping.
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    // A failing step marks the plot failed, but the page is still shown and every cairo object is
    // still released.
    if (criteria == nullptr || mdlScanCriteria_setRangeTest(criteria, &range) != 0 ||
        mdlScanCriteria_setReturnType(criteria, MDLSCAN_RETURN_ELMDSCR) != 0 ||
        mdlScanCriteria_setElmDscrCallback(criteria, drawOne, &arg) != 0 ||
        mdlScanCriteria_scan(criteria, nullptr, 0, nullptr) != 0)
        ok = false;
    mdlCurrTrans_end();
    mdlScanCriteria_free(&criteria);
    a.cairo_show_page(cr);
    ok = ok && a.cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    a.cairo_destroy(cr);
    // Finishing flushes the rest of the output through writeToFd, so write errors show in the
    // surface status only after this.
    a.cairo_surface_finish(surface);
    ok = ok && a.cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    a.cairo_surface_destroy(surface);
    return ok;
}

// A plot for a system printer goes to a temporary file that lp prints.
int plotToPrinter(const CairoPlotApi &a, const MdlPlotDescr *plot)
{
    // Never empty here, because mdlPlot_plot calls this only for a set printer name. A leading '-'
    // is refused so lp cannot read the name as an option.
    const std::string &queue = plot->systemPrinter;
    // lp takes a queue name as one word; anything else names no queue.
    if (queue[0] == '-' || queue.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                   "0123456789_.-") != std::string::npos)
        return -1;
    std::string temp = (std::filesystem::temp_directory_path() / "mdlplot-XXXXXX").string();
    // mkostemp replaces XXXXXX and creates the file exclusively. O_CLOEXEC keeps the descriptor
    // out of the lp child.
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    bool written = drawPlot(a, plot, fd);
    // A failed close also counts as an unwritten plot.
    written = close(fd) == 0 && written;
    int status = -1;
    if (written) {
        std::string copies = std::to_string(plot->copies);
        const char *args[] = {"-d", queue.c_str(), "-n", copies.c_str(), temp.c_str(), nullptr};
        MdlExternalProgram *lp = nullptr;
        // status stays -1 unless lp starts, and only a wait result of 0 counts as printed.
        if (mdlExternal_extStartProgram(&lp, "lp", args) == 0)
            status = mdlExternal_wait(lp);
    }
    // The temporary file is removed whether or not lp ran.
    unlink(temp.c_str());
    return status == 0 ? 0 : -1;
}

} // namespace

int mdlPlot_plot(MdlPlotDescr *plot)
{
    // Needs a fence of at least three points from mdlPlot_setFence. An output name plots to that
    // file, otherwise the plot goes to the printer, and with neither the result is -1.
    if (plot == nullptr || plot->fence.size() < 3)
        return -1;
    // Cairo is loaded when first needed, and a failed load gives -1.
    const CairoPlotApi &a = cairoPlotApi();
    if (!a.ok)
        return -1;
    if (plot->outputName.empty())
        return plot->systemPrinter.empty() ? -1 : plotToPrinter(a, plot);
    std::string temp, target;
    int fd = mdlhost::openReplacement(mdlhost::mappedPath(plot->outputName.c_str()), temp, target);
    if (fd < 0)
        return -1;
    bool written = drawPlot(a, plot, fd);
    // fsync puts the data on disk before commitReplacement puts the file in place.
    written = fsync(fd) == 0 && written;
    written = close(fd) == 0 && written;
    // commitReplacement is told whether everything was written. -1 follows if either the write or
    // the commit failed.
    if (!mdlhost::commitReplacement(temp, target, written) || !written)
        return -1;
    return 0;
}
