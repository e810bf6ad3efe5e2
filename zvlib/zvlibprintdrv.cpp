// The output drivers of printing.
//
//   PostScript   prolog, drawing, EPS inclusion
//   HP-GL        pen plotter commands
//   PCL          page-start escapes, HP-GL/2 drawing, the font state
//   ASCII        texts kept until close, then written as rows and columns
//
// Single writes are not checked: a stream remembers a failed write, and
// the close reports it (or its own failure, a full disk showing first
// there), so that a short file is never handed to a printer.  A driver
// without an open file ignores every call, so a failed open cannot turn
// into a write to nowhere.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zvlibprintdrv.h"

namespace {

constexpr double K = ZVLIB_PS_POINTS_PER_MM;
constexpr double HPGL_UNITS = 38.4615384615384599;
constexpr double PCL_FONT_HEIGHT = 2.7932960893854752;
constexpr double ASCII_COLUMNS_PER_MM = 0.8333333333333334;
constexpr double ASCII_ROW_GAP = 2.0;
// A text far off the page must not write a file without end.
constexpr long ASCII_MAX_FEEDS = 10000;
constexpr long ASCII_MAX_COLUMN = 10000;
constexpr double DEG = M_PI / 180.0;
constexpr char LABEL_END = 3;

FILE *psFile = nullptr;
double psPaperWidth = 0.0, psPaperHeight = 0.0; // millimetres; 0 declares no paper
FILE *hpglFile = nullptr;
FILE *pclFile = nullptr;
FILE *asciiFile = nullptr;

// 0, or ZVLIB_FAILURE with errno saying why the file is not whole.
int closeFile(FILE *&fp)
{
    if (fp == nullptr)
        return 0;
    int error = 0;
    if (fflush(fp) != 0)
        error = errno != 0 ? errno : EIO;
    else if (ferror(fp))
        error = EIO;
    if (dlmSystem_mdlFclose(fp) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    fp = nullptr;
    errno = error;
    return error == 0 ? 0 : ZVLIB_FAILURE;
}

// A second open of a driver ends the file it had open.
bool openFile(FILE *&fp, const char *path, const char *failure)
{
    closeFile(fp);
    fp = path != nullptr ? dlmSystem_mdlFopen(path, "w") : nullptr;
    if (fp == nullptr) {
        toolSubsystem_printf(failure, path != nullptr ? path : "");
        return false;
    }
    return true;
}

// A label ends at byte 3 and the plotter reads what follows as commands:
// control characters never go into one.
std::string labelText(const char *string)
{
    std::string out;
    for (const char *p = string != nullptr ? string : ""; *p != '\0'; p++)
        if (static_cast<unsigned char>(*p) >= 0x20)
            out += *p;
    return out;
}

// Direction cosines: one decimal where that is exact (the axis directions),
// else four, so that a slightly turned text keeps its angle.
void writeDirection(FILE *fp, double angle)
{
    double c = cos(angle * DEG), s = sin(angle * DEG);
    auto exact = [](double v) { return fabs(v * 10.0 - std::round(v * 10.0)) < 1e-9; };
    if (exact(c) && exact(s))
        fprintf(fp, "DI%.1f,%.1f;", c + 0.0, s + 0.0);
    else
        fprintf(fp, "DI%.4f,%.4f;", c, s);
}

// --- PostScript --------------------------------------------------------------------

const char *const PS_PROLOG[] = {
    "%!PS-Adobe",
    "/reencsmalldict 12 dict def",
    "/ReEncodeSmall",
    "  { reencsmalldict begin",
    "    /newcodesandnames exch def",
    "    /newfontname exch def",
    "    /basefontname exch def",
    "    /basefontdict basefontname findfont def",
    "    /newfont basefontdict maxlength dict def",
    "    basefontdict",
    "      { exch dup /FID ne",
    "          { dup /Encoding eq",
    "              { exch dup length array copy",
    "                  newfont 3 1 roll put }",
    "              { exch newfont 3 1 roll put }",
    "              ifelse",
    "          }",
    "          { pop pop }",
    "          ifelse",
    "      } forall",
    "    newfont /FontName newfontname put",
    "    newcodesandnames aload pop",
    "    newcodesandnames length 2 idiv",
    "      { newfont /Encoding get 3 1 roll put }",
    "      repeat",
    "    newfontname newfont definefont pop",
    "    end",
    "  } def",
    "/scandvec [",
    "  8#304 /Adieresis 8#344 /adieresis",
    "  8#326 /Odieresis 8#366 /odieresis",
    "  8#334 /Udieresis 8#374 /udieresis",
    "  8#337 /germandbls",
    "  8#346 /ae 8#306 /AE",
    "  8#370 /oslash 8#330 /Oslash",
    "  8#345 /aring 8#305 /Aring",
    "  8#251 /copyright",
    "] def",
    "/Helvetica /Helvetica-Norsk scandvec",
    "  ReEncodeSmall",
    "/_dl",
    "{ %def",
    "  /lwid exch def",
    "  /ytwo exch def",
    "  /xtwo exch def",
    "  /yone exch def",
    "  /xone exch def",
    "  lwid setlinewidth",
    "  xone yone moveto",
    "  xtwo ytwo lineto",
    "  stroke",
    "} bind def",
};

// The three text procedures differ only in how far they move back.
void writeTextProcedure(FILE *fp, const char *name, const char *moveBack)
{
    fprintf(fp,
            "%s\n{ %%def\n  /angle exch def\n  /height exch def\n  /s exch def\n  /y exch def\n  /x exch def\n"
            "  /Helvetica-Norsk findfont height scalefont setfont\n  x y translate\n  angle rotate\n"
            "  0 0 moveto\n",
            name);
    if (moveBack != nullptr)
        fprintf(fp, "  %s\n", moveBack);
    fprintf(fp, "  s show\n  angle neg rotate\n  x neg y neg translate\n} bind def\n");
}

// Backslash and both parentheses are escaped: an unbalanced parenthesis
// would end the string early and fail the whole job.
std::string psString(const char *string)
{
    std::string out;
    for (const char *p = string != nullptr ? string : ""; *p != '\0'; p++) {
        if (*p == '\\' || *p == '(' || *p == ')')
            out += '\\';
        out += *p;
    }
    return out;
}

void psPolyline(const DPoint3d *points, int count, double width, double grey)
{
    bool filled = grey >= 0.0 && grey <= 1.0;
    if (filled)
        fprintf(psFile, "%.2f setgray\n", grey);
    fprintf(psFile, "%.2f setlinewidth\n", width * K);
    for (int i = 0; i < count; i++)
        fprintf(psFile, "%.2f %.2f %s\n", points[i].x * K, points[i].y * K, i == 0 ? "moveto" : "lineto");
    if (filled)
        fprintf(psFile, "closepath fill\n%.2f setgray\n", 0.0);
    else
        fprintf(psFile, "stroke\n");
}

void psArc(double x, double y, double radius, double startAngle, double endAngle)
{
    fprintf(psFile, "%.2f %.2f %.2f %.2f %.2f arc\n", x * K, y * K, radius * K, startAngle, endAngle);
}

// --- HP-GL -------------------------------------------------------------------------

// Plotter units kept inside the range HP-GL/2 devices take: a coordinate
// far off the paper is drawn at the edge of that range, never converted
// out of an int's range.
constexpr double PLOTTER_LIMIT = 1073741823.0; // 2^30 - 1

int plotterUnits(double v)
{
    return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -PLOTTER_LIMIT, PLOTTER_LIMIT));
}

int hpglX(double x) { return plotterUnits((x - 10.0) * HPGL_UNITS); }
int hpglY(double y) { return plotterUnits((y - 1.0) * HPGL_UNITS); }

// The plotter's 7-bit Norwegian set puts the six letters on the ASCII
// brackets.
char hpglLetter(char c)
{
    switch (static_cast<unsigned char>(c)) {
    case 0xE6: return '{';
    case 0xF8: return '|';
    case 0xE5: return '}';
    case 0xC6: return '[';
    case 0xD8: return '\\';
    case 0xC5: return ']';
    default: return c;
    }
}

// --- PCL ---------------------------------------------------------------------------

int pclPaperCode = 0;
double pclLastSize = 0.0;
double pclLastAngle = 0.0;
int pclLastAlignment = 2;

int pclX(double x) { return plotterUnits(40.0 * x) - 240; }
int pclY(double y) { return plotterUnits(40.0 * y); }

void pclPageStart()
{
    pclLastSize = 0.0;
    pclLastAngle = 0.0;
    pclLastAlignment = 2;
    bool landscape = pclPaperCode == 10 || pclPaperCode == 12;
    fprintf(pclFile, "%s%s%s%s%s%s%s\n", "\033E", landscape ? "\033&l26a1O" : "\033&l26a0O",
            landscape ? "\033*c8418x5952Y" : "\033*c5952x8418Y", "\033&l0E", "\033*p0x0Y\033*c0T", "\033%1B",
            "IN;SP1;PA0,0;");
}

void pclPolyline(const DPoint3d *points, int count, double width, double grey)
{
    if (count < 1)
        return;
    if (grey < 0.0 || grey > 1.0) {
        fprintf(pclFile, "PU;PW%.2f;PA%d,%d;", width, pclX(points[0].x), pclY(points[0].y));
        for (int i = 1; i < count; i++)
            fprintf(pclFile, "PD;PA%d,%d;\n", pclX(points[i].x), pclY(points[i].y));
        return;
    }
    fprintf(pclFile, "PU;PW%.2f;PA%d,%d;PM0;PD", width, pclX(points[0].x), pclY(points[0].y));
    for (int i = 1; i < count; i++)
        fprintf(pclFile, "%d,%d,", pclX(points[i].x), pclY(points[i].y));
    fprintf(pclFile, "%d,%d;\n", pclX(points[0].x), pclY(points[0].y));
    if (grey != 0.0)
        fprintf(pclFile, "PM2;FT10,%d;FP;", plotterUnits((1.0 - grey) * 100.0));
    else
        fprintf(pclFile, "PM2;FT1;FP;");
}

// --- ASCII -------------------------------------------------------------------------

struct AsciiItem {
    std::string text;
    DPoint3d corners[4];
    int font;
    int justification;
};

std::vector<AsciiItem> asciiItems;
double asciiMinX = static_cast<double>(INT32_MAX);

// The page in rows from the top: a row holds the texts whose first corners
// lie less than a row gap apart one after the other down the page, read
// from left to right.  (Comparing every pair by "y apart, else x" is no
// ordering at all when the texts step down by less than the gap.)  Each
// row after the first starts on a new line, one more for every further
// row gap down from the row before.
void asciiWritePage()
{
    std::stable_sort(asciiItems.begin(), asciiItems.end(),
                     [](const AsciiItem &a, const AsciiItem &b) { return a.corners[0].y > b.corners[0].y; });
    long column = 0;
    for (size_t start = 0; start < asciiItems.size();) {
        size_t end = start + 1;
        while (end < asciiItems.size() &&
               asciiItems[end - 1].corners[0].y - asciiItems[end].corners[0].y < ASCII_ROW_GAP)
            end++;
        std::stable_sort(asciiItems.begin() + long(start), asciiItems.begin() + long(end),
                         [](const AsciiItem &a, const AsciiItem &b) { return a.corners[0].x < b.corners[0].x; });
        if (start > 0) {
            double gap = asciiItems[start - 1].corners[0].y - asciiItems[start].corners[0].y;
            long feeds = 1;
            while (feeds < ASCII_MAX_FEEDS && ASCII_ROW_GAP * double(feeds + 1) < gap)
                feeds++;
            for (long k = 0; k < feeds; k++)
                fputc('\n', asciiFile);
            column = 0;
        }
        for (size_t i = start; i < end; i++) {
            const AsciiItem &item = asciiItems[i];
            double at = (item.corners[0].x - asciiMinX) * ASCII_COLUMNS_PER_MM;
            long itemColumn = static_cast<long>(std::min(at, double(ASCII_MAX_COLUMN)));
            if (itemColumn > column) {
                fprintf(asciiFile, "%*s", static_cast<int>(itemColumn - column), " ");
                column = itemColumn;
            }
            fputs(item.text.c_str(), asciiFile);
            column += static_cast<long>(item.text.size());
        }
        start = end;
    }
    fputc('\n', asciiFile);
}

} // namespace

// --- PostScript ----------------------------------------------------------------------

void zvlibPs_setPaperSize(double width, double height)
{
    bool usable = std::isfinite(width) && std::isfinite(height) && width > 0.0 && height > 0.0 &&
                  width <= ZVLIB_PAPER_MAX_MM && height <= ZVLIB_PAPER_MAX_MM;
    psPaperWidth = usable ? width : 0.0;
    psPaperHeight = usable ? height : 0.0;
}

int zvlibPs_fopen(const char *path)
{
    if (!openFile(psFile, path, "zvpslib: cannot open %s.\n"))
        return 0;
    // With a paper the file says which (a printer otherwise takes its own
    // default paper and cuts a larger page): the comments for spoolers and
    // viewers, the page size for the printer, asked in a guard so that a
    // printer without that paper still prints.
    const bool declared = psPaperWidth > 0.0;
    const double w = psPaperWidth * K, h = psPaperHeight * K;
    if (declared)
        fprintf(psFile, "%s-3.0\n%%%%BoundingBox: 0 0 %ld %ld\n%%%%DocumentMedia: Plain %.2f %.2f 0 () ()\n"
                        "%%%%EndComments\n",
                PS_PROLOG[0], std::lround(w), std::lround(h), w, h);
    for (const char *line : PS_PROLOG)
        if (!declared || line != PS_PROLOG[0])
            fprintf(psFile, "%s\n", line);
    writeTextProcedure(psFile, "/_dtfl", nullptr);
    writeTextProcedure(psFile, "/_dtfr", "s stringwidth pop neg 0 rmoveto");
    writeTextProcedure(psFile, "/_dtfc", "s stringwidth pop 2 div neg 0 rmoveto");
    if (declared)
        fprintf(psFile, "%%%%BeginSetup\nmark { << /PageSize [%.2f %.2f] >> setpagedevice } stopped cleartomark\n"
                        "%%%%EndSetup\n",
                w, h);
    return 1;
}

void zvlibPs_drawLine(double x1, double y1, double x2, double y2, double width)
{
    if (psFile != nullptr)
        fprintf(psFile, "%.2f %.2f %.2f %.2f %.2f _dl\n", x1 * K, y1 * K, x2 * K, y2 * K, width * K);
}

void zvlibPs_drawPolyline(const DPoint3d *points, int count, double width, void *, double grey)
{
    if (psFile != nullptr && points != nullptr && count > 0)
        psPolyline(points, count, width, grey);
}

void zvlibPs_drawPolylineExtended(const DPoint3d *points, int count, double width, const char *dash, void *,
                                  double grey)
{
    if (psFile == nullptr || points == nullptr || count < 1)
        return;
    fprintf(psFile, "[%s] 0 setdash\n", dash != nullptr ? dash : "");
    psPolyline(points, count, width, grey);
}

void zvlibPs_drawText(double x, double y, const char *string, double size, double angle, int alignment)
{
    static const char *const PROCEDURES[] = {"_dtfc", "_dtfr", "_dtfl"};
    if (psFile == nullptr || alignment < 0 || alignment > 2)
        return;
    fprintf(psFile, "%.2f %.2f (%s) %.2f %.2f %s\n", x * K, y * K, psString(string).c_str(), size * K, angle,
            PROCEDURES[alignment]);
}

void zvlibPs_drawArc(double x, double y, double radius, double startAngle, double endAngle, double width)
{
    if (psFile == nullptr)
        return;
    fprintf(psFile, "%.2f setlinewidth\n", width * K);
    fprintf(psFile, "%.2f %.2f moveto\n", (x + radius * cos(startAngle * DEG)) * K,
            (y + radius * sin(startAngle * DEG)) * K);
    psArc(x, y, radius, startAngle, endAngle);
    fprintf(psFile, "stroke\n");
}

void zvlibPs_fillCirc(double x, double y, double radius, double startAngle, double endAngle, double grey)
{
    if (psFile == nullptr)
        return;
    fprintf(psFile, "%.2f setgray\n", grey);
    fprintf(psFile, "%.2f %.2f moveto\n", x * K, y * K);
    psArc(x, y, radius, startAngle, endAngle);
    fprintf(psFile, "closepath fill\n%.2f setgray\n", 0.0);
}

int zvlibPs_includeEPSFile(const char *path, double xScale, double yScale, double angle, double x, double y)
{
    if (psFile == nullptr)
        return 0;
    // Read whole before anything is written, so a file that fails halfway
    // leaves no open save behind in the page.
    FILE *in = path != nullptr ? mdlhost_fopenRegular(path) : nullptr;
    std::string content;
    bool ok = in != nullptr;
    if (ok) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
            content.append(buffer, n);
        ok = !ferror(in);
        fclose(in);
    }
    if (!ok) {
        toolSubsystem_printf("zvpslib: unable to load %s.\n", path != nullptr ? path : "");
        return 0;
    }
    fprintf(psFile, "/EPSsave save def\n/showpage {} def\n");
    fprintf(psFile, "%.2f %.2f translate %.3f %.3f scale %.2f rotate\n", x * K, y * K, xScale, yScale, angle);
    fprintf(psFile, "%% begin included EPS file\n");
    fwrite(content.data(), 1, content.size(), psFile);
    fprintf(psFile, "%% end included EPS file\nEPSsave restore\n");
    return 1;
}

void zvlibPs_newPage(void)
{
    if (psFile != nullptr)
        fprintf(psFile, "showpage\n");
}

int zvlibPs_fclose(void)
{
    zvlibPs_newPage();
    return closeFile(psFile);
}

// --- HP-GL ---------------------------------------------------------------------------

int zvlibHpgl_fopen(const char *path)
{
    if (!openFile(hpglFile, path, "zvhpgllib: cannot open %s.\n"))
        return 0;
    fprintf(hpglFile, "IN;PU;VS80;IP,603,521,10603,7721;SP1;CS32;\n");
    return 1;
}

void zvlibHpgl_drawPolyline(const DPoint3d *points, int count, double, void *, double)
{
    if (hpglFile == nullptr || points == nullptr || count < 1)
        return;
    fprintf(hpglFile, "PU;PA%d,%d;PD;", hpglX(points[0].x), hpglY(points[0].y));
    for (int i = 1; i < count; i++)
        fprintf(hpglFile, "PD;PA%d,%d;\n", hpglX(points[i].x), hpglY(points[i].y));
}

void zvlibHpgl_drawText(double x, double y, const char *string, double size, double angle, int alignment)
{
    if (hpglFile == nullptr)
        return;
    std::string text = labelText(string);
    fprintf(hpglFile, "PU;PA%d,%d;SI%.2f,%.2f;", hpglX(x), hpglY(y), size * 0.03, size * 0.06);
    writeDirection(hpglFile, angle);
    if (alignment == 0)
        fprintf(hpglFile, "CP%.2f,0;", -static_cast<double>(text.size()) / 2.0);
    else if (alignment == 1)
        fprintf(hpglFile, "CP%d,0;", -static_cast<int>(std::min<size_t>(text.size(), INT_MAX)));
    for (char &c : text)
        c = hpglLetter(c);
    fprintf(hpglFile, "SS;LB%s%c\n", text.c_str(), LABEL_END);
}

void zvlibHpgl_newPage(void)
{
    if (hpglFile != nullptr)
        fprintf(hpglFile, "PU;PA0,0;PG;\n");
}

int zvlibHpgl_fclose(void)
{
    zvlibHpgl_newPage();
    return closeFile(hpglFile);
}

void zvlibHpgl_drawArc(double, double, double, double, double, double) {}
void zvlibHpgl_drawLine(double, double, double, double, double) {}
void zvlibHpgl_fillCirc(double, double, double, double, double, double) {}

// --- PCL -----------------------------------------------------------------------------

int zvlibPcl_fopen(const char *path, int paperCode)
{
    pclPaperCode = paperCode;
    if (!openFile(pclFile, path, "zvlibPcl: cannot open %s.\n"))
        return 0;
    pclPageStart();
    return 1;
}

void zvlibPcl_drawPolyline(const DPoint3d *points, int count, double width, double grey)
{
    if (pclFile != nullptr && points != nullptr)
        pclPolyline(points, count, width, grey);
}

void zvlibPcl_drawPolylineExtended(const DPoint3d *points, int count, double width, int lineType,
                                   double patternLength, double grey)
{
    if (pclFile == nullptr || points == nullptr || count < 1)
        return;
    if (lineType > 0)
        fprintf(pclFile, "LT%d,%.2f;", lineType, patternLength);
    pclPolyline(points, count, width, grey);
    if (lineType > 0)
        fprintf(pclFile, "LT");
}

void zvlibPcl_drawText(double x, double y, const char *string, double size, double angle, int alignment)
{
    if (pclFile == nullptr)
        return;
    if (size != pclLastSize || angle != pclLastAngle) {
        fprintf(pclFile, "PU;PA%d,%d;SD1,14,2,1,4,%d,5,0,5,-7,7,52;SS;", pclX(x), pclY(y),
                plotterUnits(size * PCL_FONT_HEIGHT));
        writeDirection(pclFile, angle);
        pclLastSize = size;
        pclLastAngle = angle;
    } else {
        fprintf(pclFile, "PU;PA%d,%d;", pclX(x), pclY(y));
    }
    if (alignment != pclLastAlignment) {
        if (alignment == 0)
            fprintf(pclFile, "LO4;");
        else if (alignment == 1)
            fprintf(pclFile, "LO7;");
        else if (alignment == 2)
            fprintf(pclFile, "LO1;");
        pclLastAlignment = alignment;
    }
    fprintf(pclFile, "LB%s%c\n", labelText(string).c_str(), LABEL_END);
}

void zvlibPcl_newPage(void)
{
    if (pclFile == nullptr)
        return;
    fprintf(pclFile, "\033%%1A");
    pclPageStart();
}

int zvlibPcl_fclose(void)
{
    if (pclFile == nullptr)
        return 0;
    fprintf(pclFile, "\033%%1A\033E");
    return closeFile(pclFile);
}

void zvlibPcl_drawArc(double, double, double, double, double, double) {}
void zvlibPcl_drawLine(double, double, double, double, double) {}
void zvlibPcl_fillCirc(double, double, double, double, double, double) {}

// --- ASCII ---------------------------------------------------------------------------

int zvlibAscii_fopen(const char *path)
{
    asciiItems.clear();
    asciiMinX = static_cast<double>(INT32_MAX);
    return openFile(asciiFile, path, "zvlibAscii: cannot open %s.\n") ? 1 : 0;
}

void zvlibAscii_drawText(const DPoint3d corners[4], const char *string, double, int font, int justification,
                         double angle, int)
{
    if (asciiFile == nullptr || corners == nullptr || !std::isfinite(angle) || !std::isfinite(corners[0].x) ||
        !std::isfinite(corners[0].y))
        return;
    // 359.5 degrees is as level as -0.5.
    double turned = std::remainder(angle, 360.0);
    if (turned > 1.0 || turned < -1.0)
        return;
    AsciiItem item{string != nullptr ? string : "", {corners[0], corners[1], corners[2], corners[3]}, font,
                   justification};
    asciiItems.push_back(std::move(item));
    asciiMinX = std::min(asciiMinX, corners[0].x);
}

void zvlibAscii_newPage(void) {}

int zvlibAscii_fclose(void)
{
    if (asciiFile == nullptr)
        return 0;
    asciiWritePage();
    asciiItems.clear();
    asciiItems.shrink_to_fit();
    return closeFile(asciiFile);
}
