// The print dispatcher: a page descriptor fitted onto the paper and handed
// element by element to the current driver, and the print file handed to
// a printer port or a print command.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "zvlibmain.h"
#include "zvlibprint.h"
#include "zvlibprintdrv.h"
#include "zvlibprintset.h"
#include "zvlibtext.h"
#include "zvlibutil.h"

namespace {

constexpr double STROKE_TOLERANCE = 0.01; // millimetres on the paper
constexpr double TEXT_SIZE_FACTOR = 1.3;
// A page narrower than this (in either direction) is measured as
// MIN_EXTENT_USED, so that it scales to a finite size instead of "inf".
constexpr double MIN_EXTENT = 0.001;
constexpr double MIN_EXTENT_USED = 0.0001;

struct PaperSize {
    double width, height;
};
const PaperSize PAPER_SIZES[] = {{841, 1189}, {1189, 841}, {594, 841}, {841, 594}, {420, 594}, {594, 420},
                                 {297, 420},  {420, 297},  {210, 297}, {297, 210}, {148.5, 210}, {210, 148.5}};
constexpr int PAPER_CODES = int(sizeof PAPER_SIZES / sizeof PAPER_SIZES[0]);

const double LINE_WIDTHS[] = {0.1, 0.25, 0.35, 0.5, 0.7, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5, 6.0};
constexpr uint32_t DEFAULT_WEIGHT = 2;

struct StyleEntry {
    const char *dash; // PostScript dash array
    int pclType;
    double pclLength;
};
const StyleEntry STYLES[] = {
    {"", 0, 0.0},
    {"0.96 2.4", 2, 0.25},
    {"5.76 3.6", 2, 1.0},
    {"11.28 5.76", 3, 1.8},
    {"14.16 3.6 0.72 3.6", 4, 2.3},
    {"17.04 8.4", 3, 2.7},
    {"14.16 3.6 0.72 3.6 0.72 3.6", 6, 2.8},
    {"14.16 5.76 7.2 5.76", 5, 3.2},
};

int currentDriver()
{
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    return g != nullptr ? g->outputDriver : -1;
}

double lineWidth(uint32_t weight)
{
    return LINE_WIDTHS[weight < sizeof LINE_WIDTHS / sizeof LINE_WIDTHS[0] ? weight : DEFAULT_WEIGHT];
}

const StyleEntry &lineStyle(int32_t style)
{
    return STYLES[style >= 0 && style < int32_t(sizeof STYLES / sizeof STYLES[0]) ? style : 0];
}

struct PrintJob {
    int driver;
    double pageRotation; // degrees the preview turned the page
    bool backgroundPass;
};

void sendPolyline(const PrintJob &job, const DPoint3d *points, int count, uint32_t weight, int32_t style,
                  double grey)
{
    if (count < 2)
        return;
    double width = lineWidth(weight);
    const StyleEntry &s = lineStyle(style);
    switch (job.driver) {
    case ZVLIB_PRINT_POSTSCRIPT:
        zvlibPs_drawPolylineExtended(points, count, width, s.dash, nullptr, grey);
        break;
    case ZVLIB_PRINT_HPGL:
        zvlibHpgl_drawPolyline(points, count, width, nullptr, grey);
        break;
    case ZVLIB_PRINT_PCL:
        zvlibPcl_drawPolylineExtended(points, count, width, s.pclType, s.pclLength, grey);
        break;
    default:
        break;
    }
}

void strokeAndSend(const PrintJob &job, const MSElementDescr *node, uint32_t weight, int32_t style, double grey)
{
    DPoint3d *points = nullptr;
    int count = 0;
    if (mdlElmdscr_stroke(&points, &count, node, STROKE_TOLERANCE) != 0)
        return; // a stroke that fails is passed over
    sendPolyline(job, points, count, weight, style, grey);
    dlmSystem_mdlFree(points);
}

// Where a text of justification just is anchored on its baseline, and the
// alignment the drivers take: 2 left, 0 centre, 1 right.
int textAlignment(int just)
{
    if (just >= 0 && just <= 5)
        return 2;
    if (just >= 6 && just <= 8)
        return 0;
    if (just >= 9 && just <= 14)
        return 1;
    return 2; // the drivers know no other; left keeps the text on the page
}

void sendText(const PrintJob &job, const MSElement *el)
{
    char string[MDLHOST_MAX_TEXT + 1];
    DPoint3d origin;
    TextParamWide params;
    DPoint3d corners[4];
    if (mdlText_extract(string, int(sizeof string), &origin, nullptr, &params, nullptr, el) != 0 ||
        mdlText_extractShape(corners, el) != 0)
        return;
    if (string[strspn(string, " ")] == '\0')
        return;
    double angle = atan2(corners[1].y - corners[0].y, corners[1].x - corners[0].x);
    double h = hypot(corners[2].x - corners[1].x, corners[2].y - corners[1].y);
    double down = 0.0;
    int just = params.justification;
    if (just >= 0 && just <= 14 && just % 3 == 0)
        down = h;
    else if (just >= 0 && just <= 14 && just % 3 == 1)
        down = h / 2.0;
    // Down is against the text's up direction, the x axis turned by 90.
    double x = origin.x + down * sin(angle);
    double y = origin.y - down * cos(angle);
    double degrees = angle * 180.0 / M_PI;
    double size = TEXT_SIZE_FACTOR * h;
    int alignment = textAlignment(just);
    switch (job.driver) {
    case ZVLIB_PRINT_POSTSCRIPT:
        zvlibPs_drawText(x, y, string, size, degrees, alignment);
        break;
    case ZVLIB_PRINT_HPGL:
        zvlibHpgl_drawText(x, y, string, size, degrees, alignment);
        break;
    case ZVLIB_PRINT_PCL:
        zvlibPcl_drawText(x, y, string, size, degrees, alignment);
        break;
    case ZVLIB_PRINT_ASCII:
        zvlibAscii_drawText(corners, string, size, params.font, just, degrees - job.pageRotation, alignment);
        break;
    default:
        break;
    }
}

void printElement(const PrintJob &job, const MSElementDescr *node)
{
    const MSElement *el = &node->el;
    uint32_t level = 0;
    mdlElement_getProperties(&level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, el);
    bool background = level == ZVLIB_PRINT_BACKGROUND_LEVEL;
    int type = mdlElement_getType(el);
    bool drawnWhole = type == CMPLX_SHAPE_ELM || type == CMPLX_STRING_ELM;
    if (background == job.backgroundPass) {
        zvlibUtil_updateHourGlass();
        uint32_t color = 0, weight = 0;
        int32_t style = 0;
        mdlElement_getEffectiveSymbology(&color, &weight, &style, el, node->h.dgnModelRef);
        switch (type) {
        case SHAPE_ELM:
        case CMPLX_SHAPE_ELM:
        case ELLIPSE_ELM: {
            double grey = mdlElement_isFilled(el, nullptr) ? 0.0 : -1.0;
            if (background && color >= 100 && color <= 200)
                grey = 1.0 - (color - 100) * 0.01;
            strokeAndSend(job, node, weight, style, grey);
            break;
        }
        case TEXT_ELM:
            sendText(job, el);
            break;
        case CELL_HEADER_ELM:
        case TEXT_NODE_ELM:
            break; // their components are printed
        default:
            strokeAndSend(job, node, weight, style, -1.0);
            break;
        }
    }
    // A complex shape or chain is one polyline; its pieces are not printed
    // again.  Other headers pass each component through both passes.
    if (node->h.isHeader && !drawnWhole)
        for (const MSElementDescr *c = node->h.firstElem; c != nullptr; c = c->h.next)
            printElement(job, c);
}

// The range of the page's elements, its following siblings included.
bool pageRange(DRange3d &range, const MSElementDescr *page)
{
    bool found = false;
    for (const MSElementDescr *node = page; node != nullptr; node = node->h.next) {
        DRange3d r;
        if (mdlElmdscr_getRange(&r, node) != 0)
            continue;
        if (!found) {
            range = r;
        } else {
            range.low.x = std::min(range.low.x, r.low.x);
            range.low.y = std::min(range.low.y, r.low.y);
            range.high.x = std::max(range.high.x, r.high.x);
            range.high.y = std::max(range.high.y, r.high.y);
        }
        found = true;
    }
    return found;
}

void reportFailure(const char *what, int status)
{
    toolSubsystem_printf("Error executing\n%s\nReturn status = %d\n", what, status);
}

void setWhy(std::string *why, const std::string &text)
{
    if (why != nullptr && why->empty())
        *why = text;
}

bool isPort(const char *printer)
{
    if (printer[0] == '$' || (printer[0] == '\\' && printer[1] == '\\'))
        return true;
    return strlen(printer) == 4 && strncmp(printer, "LPT", 3) == 0 && printer[3] >= '1' && printer[3] <= '9';
}

// One command of a template with "%s" and "%d" filled in.  The template is
// split at ';' before this, so a file name with ';' stays one argument; the
// name goes in quoted (unless the template quotes it already), so that one
// with a blank does too.  A name holding a quote cannot be quoted: the
// caller refuses it.
std::string fillCommand(const std::string &command, const char *file, int copies)
{
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < command.size(); i++) {
        if (command[i] == '%' && i + 1 < command.size() && command[i + 1] == 's') {
            out += quoted ? std::string(file) : "\"" + std::string(file) + "\"";
            i++;
        } else if (command[i] == '%' && i + 1 < command.size() && command[i + 1] == 'd') {
            out += std::to_string(copies);
            i++;
        } else {
            quoted = command[i] == '"' ? !quoted : quoted;
            out += command[i];
        }
    }
    return out;
}

// The program word of a command as the user wrote it.
std::string programOf(const std::string &line)
{
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    size_t e = line.find_first_of(" \t", b);
    return line.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

std::string commandFailure(const std::string &line, int status)
{
    std::string program = programOf(line);
    if (status == MDLEXT_NOT_STARTED) {
        char found[MDLHOST_MAXFILELENGTH];
        if (mdlhost_findProgram(found, sizeof found, program.c_str()) != 0)
            return program + " not found";
        return program + " could not be started";
    }
    return program + " exited with status " + std::to_string(status);
}

// A print file is handed over only as a regular file: a device or a pipe
// named as the print file would be read without end.
bool regularFile(const char *file)
{
    char local[ZVLIB_MAPPED_PATH_LEN];
    struct stat st;
    return mdlhost_mapPath(local, sizeof local, file)[0] != '\0' && stat(local, &st) == 0 && S_ISREG(st.st_mode);
}

int sendToPort(const char *file, const char *port, int copies, std::string *why)
{
    char expanded[ZVLIB_CFGVALUE_LEN];
    if (port == nullptr || mdlSystem_expandCfgVar(port, expanded, int(sizeof expanded)) != 0) {
        reportFailure(port != nullptr ? port : "", MDLHOST_PRINT_NOPRINTER);
        setWhy(why, std::string("no printer ") + (port != nullptr ? port : ""));
        return MDLHOST_PRINT_NOPRINTER;
    }
    for (int i = 0; i < copies; i++) {
        int rc = mdlhost_printFileToPort(expanded, file);
        if (rc != MDLHOST_PRINT_OK) {
            reportFailure(expanded, rc);
            setWhy(why, mdlhost_printFailure());
            return rc;
        }
    }
    return 0;
}

} // namespace

double print_lineWidth(uint32_t weight) { return lineWidth(weight); }

const char *print_dashPattern(int32_t style) { return lineStyle(style).dash; }

int print_textAlignment(int justification) { return textAlignment(justification); }

int zvlibPrint_fopen(const char *path, int type)
{
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    if (g == nullptr)
        return 0;
    g->outputDriver = type;
    switch (type) {
    case ZVLIB_PRINT_POSTSCRIPT: {
        const zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
        zvlibPs_setPaperSize(d != nullptr ? d->paperWidth : 0.0, d != nullptr ? d->paperHeight : 0.0);
        int rc = zvlibPs_fopen(path);
        zvlibPs_setPaperSize(0.0, 0.0);
        return rc;
    }
    case ZVLIB_PRINT_HPGL:
        return zvlibHpgl_fopen(path);
    case ZVLIB_PRINT_ASCII:
        return zvlibAscii_fopen(path);
    case ZVLIB_PRINT_PCL:
        return zvlibPcl_fopen(path, g->paperCode);
    default:
        return 1;
    }
}

void zvlibPrint_newPage(void)
{
    switch (currentDriver()) {
    case ZVLIB_PRINT_POSTSCRIPT:
        zvlibPs_newPage();
        break;
    case ZVLIB_PRINT_HPGL:
        zvlibHpgl_newPage();
        break;
    case ZVLIB_PRINT_PCL:
        zvlibPcl_newPage();
        break;
    default:
        break;
    }
}

int zvlibPrint_fclose(void)
{
    switch (currentDriver()) {
    case ZVLIB_PRINT_POSTSCRIPT:
        return zvlibPs_fclose();
    case ZVLIB_PRINT_HPGL:
        return zvlibHpgl_fclose();
    case ZVLIB_PRINT_ASCII:
        return zvlibAscii_fclose();
    case ZVLIB_PRINT_PCL:
        return zvlibPcl_fclose();
    default:
        return 0;
    }
}

void zvlibPrint_printElementDescr(MSElementDescr *page, double x, double y, double width, double height)
{
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    DRange3d range;
    if (g == nullptr || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) ||
        width <= 0.0 || height <= 0.0 || !pageRange(range, page))
        return;
    double dx = range.high.x - range.low.x, dy = range.high.y - range.low.y;
    if (!(dx >= MIN_EXTENT))
        dx = MIN_EXTENT_USED;
    if (!(dy >= MIN_EXTENT))
        dy = MIN_EXTENT_USED;
    double l = std::min(width / dx, height / dy);
    double ox = (width - dx * l) / 2.0, oy = (height - dy * l) / 2.0;
    PrintJob job{g->outputDriver, g->printRotation, true};

    // The current coordinates become paper millimetres: UOR = low + (c - corner) / l,
    // where corner is where the range's low corner lands.  The plotter's
    // picture is turned by -90 degrees and moved up by the box width, so
    // that it lies in the positive quadrant of a landscape plotter.
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    DPoint3d low = range.low;
    mdlCurrTrans_translateOrigin(&low);
    mdlCurrTrans_scale(1.0 / l);
    DPoint3d corner{-(x + ox), -(y + oy), 0.0};
    if (job.driver == ZVLIB_PRINT_HPGL) {
        corner.x += 2.0 * x + width;
        mdlCurrTrans_translateOrigin(&corner);
        RotMatrix quarter;
        mdlRMatrix_fromAngle(&quarter, M_PI / 2.0);
        mdlCurrTrans_rotateByRMatrix(&quarter);
    } else {
        mdlCurrTrans_translateOrigin(&corner);
    }
    for (int pass = 0; pass < 2; pass++) {
        job.backgroundPass = pass == 0;
        for (const MSElementDescr *node = page; node != nullptr; node = node->h.next)
            printElement(job, node);
    }
    mdlCurrTrans_end();
}

void zvlibPrint_getPageSize(double *width, double *height, int paperCode)
{
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    if (g != nullptr)
        g->paperCode = paperCode;
    if (paperCode < 1 || paperCode > PAPER_CODES)
        return;
    if (width != nullptr)
        *width = PAPER_SIZES[paperCode - 1].width;
    if (height != nullptr)
        *height = PAPER_SIZES[paperCode - 1].height;
}

int zvlibPrint_sendFileToPrinterPort(const char *file, const char *port, int copies)
{
    return sendToPort(file, port, copies, nullptr);
}

namespace {

int handOver(const char *file, const char *printer, int copies, std::string *why)
{
    if (file == nullptr || printer == nullptr) {
        setWhy(why, "no print file or printer");
        return ZVLIB_FAILURE;
    }
    if (!regularFile(file)) {
        setWhy(why, std::string(file) + ": not a regular file");
        return ZVLIB_FAILURE;
    }
    // No copies would report a print that never happened.
    if (copies < 1)
        copies = 1;
    if (isPort(printer))
        return sendToPort(file, printer, copies, why) == 0 ? 0 : ZVLIB_FAILURE;
    if (strchr(file, '"') != nullptr) {
        setWhy(why, std::string(file) + ": a quote in the name");
        return ZVLIB_FAILURE;
    }

    std::vector<std::string> commands;
    std::string rest = printer;
    while (!rest.empty() && int(commands.size()) < ZVLIB_PRINT_MAX_COMMANDS) {
        size_t semi = rest.find(';');
        commands.push_back(rest.substr(0, semi));
        rest = semi == std::string::npos ? std::string() : rest.substr(semi + 1);
    }
    bool countInCommand = strstr(printer, "%d") != nullptr;
    int runs = countInCommand ? 1 : copies;
    int result = 0;
    bool ran = false;
    for (int run = 0; run < runs; run++) {
        for (const std::string &command : commands) {
            if (command.find_first_not_of(" \t") == std::string::npos)
                continue;
            ran = true;
            std::string line = fillCommand(command, file, copies);
            int status = MDLEXT_NOT_STARTED;
            // Cut short, a command would print something else: it is refused.
            if (line.size() >= ZVLIB_PRINT_COMMAND_LEN) {
                reportFailure(line.substr(0, ZVLIB_PRINT_COMMAND_LEN - 1).c_str(), status);
                setWhy(why, "the command is longer than " + std::to_string(ZVLIB_PRINT_COMMAND_LEN - 1) +
                                " characters");
                result = ZVLIB_FAILURE;
                continue;
            }
            if (zvlibExternal_executeCommandLine(line.c_str(), &status) != 0 || status != 0) {
                reportFailure(line.c_str(), status);
                setWhy(why, commandFailure(line, status));
                result = ZVLIB_FAILURE;
            }
        }
    }
    if (!ran) {
        setWhy(why, "no printer or print command");
        return ZVLIB_FAILURE;
    }
    return result;
}

} // namespace

int print_handOver(const char *file, const char *printer, int copies, char *why, size_t whySize)
{
    std::string text;
    int rc = handOver(file, printer, copies, &text);
    if (why != nullptr && whySize > 0)
        zvlib::copyText(why, whySize, text.c_str());
    return rc;
}

int zvlibPrint_sendFileToPrinter(const char *file, const char *printer, int copies)
{
    return handOver(file, printer, copies, nullptr);
}
