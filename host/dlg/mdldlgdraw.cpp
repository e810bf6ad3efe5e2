// Drawing into dialogs (recorded) and the completion bar.
#include "dlg_int.h"

#include <algorithm>
#include <cmath>
#include <string>

// ===== drawing and the completion bar ======================================

void mdlhost_recordDraw(MSDialog *db, const char *line)
{
    if (line == nullptr)
        return;
    // Every line goes to the process-wide draw log, whether or not the dialog is open, and each
    // ends with a newline so the log reads one line per call.
    drawLog += line;
    drawLog += '\n';
    if (isOpen(db)) {
        // The picture holds at most kMaxPictureLines entries. When it is full, the oldest line is
        // dropped before the new one is appended, so it keeps the latest lines.
        if (db->picture.size() >= kMaxPictureLines)
            db->picture.erase(db->picture.begin());
        db->picture.emplace_back(line);
    }
}

// Wipes only this dialog's picture. The global log keeps its earlier lines and gets a "clear <id>"
// record, so it still shows the order of drawing and clearing.
int mdlWindow_clear(MSDialog *db)
{
    if (!isOpen(db))
        return -1;
    db->picture.clear();
    char line[64];
    snprintf(line, sizeof line, "clear %d", db->id);
    drawLog += line;
    drawLog += '\n';
    return 0;
}

const char *mdlhost_drawLog(void) { return drawLog.c_str(); }

void mdlhost_clearDrawLog(void) { drawLog.clear(); }

namespace dlgint {

void drawf(MSDialog *db, const char *format, ...) __attribute__((format(printf, 2, 3)));
void drawf(MSDialog *db, const char *format, ...)
{
    // vsnprintf cuts formatted text longer than 599 characters before it is recorded.
    char line[600];
    va_list ap;
    va_start(ap, format);
    vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    mdlhost_recordDraw(db, line);
}

} // namespace dlgint

int mdlDialog_rscIconDraw(MSDialog *db, int rscType, long iconId, int x, int y, int colour)
{
    if (!isOpen(db))
        return -1;
    drawf(db, "icon %s %ld %d %d colour %d", fourcc(rscType).c_str(), iconId, x, y, colour);
    return 0;
}

int mdlDialog_textDraw(MSDialog *db, const char *text, int x, int y, int colour)
{
    if (!isOpen(db) || text == nullptr)
        return -1;
    drawf(db, "text %d %d colour %d \"%s\"", x, y, colour, text);
    return 0;
}

int mdlDialog_rectDrawBeveled(MSDialog *db, const BSIRect *r, int raised)
{
    if (!isOpen(db) || r == nullptr)
        return -1;
    // raised is logged as 1 or 0, whatever nonzero value was passed.
    drawf(db, "bevel %d %d %d %d %d", r->origin.x, r->origin.y, r->corner.x, r->corner.y, raised ? 1 : 0);
    return 0;
}

int mdlDialog_rectFill(MSDialog *db, const BSIRect *r, int colour)
{
    if (!isOpen(db) || r == nullptr)
        return -1;
    drawf(db, "fill %d %d %d %d colour %d", r->origin.x, r->origin.y, r->corner.x, r->corner.y, colour);
    return 0;
}

int mdlDialog_lineDraw(MSDialog *db, int x1, int y1, int x2, int y2, int colour)
{
    if (!isOpen(db))
        return -1;
    drawf(db, "line %d %d %d %d colour %d", x1, y1, x2, y2, colour);
    return 0;
}

int mdlDialog_rgbImageDraw(MSDialog *db, const BSIRect *r, int rscType, long rscId, int red, int green, int blue)
{
    if (!isOpen(db) || r == nullptr)
        return -1;
    drawf(db, "rgb %s %ld %d %d %d %d transparent %d,%d,%d", fourcc(rscType).c_str(), rscId, r->origin.x,
          r->origin.y, r->corner.x, r->corner.y, red, green, blue);
    return 0;
}

namespace {

// Pen calls with more points than kMaxPenPoints, or dash patterns with more entries than
// kMaxDashes, are refused.
constexpr int kMaxPenPoints = 100000;
constexpr int kMaxDashes = 16;

// xy holds count interleaved x,y pairs, so 2*count doubles are checked. Any NaN or infinity
// rejects the call.
bool finitePoints(const double *xy, int count)
{
    for (int i = 0; i < 2 * count; i++)
        if (!std::isfinite(xy[i]))
            return false;
    return true;
}

// Appends " :" and then each point as " x,y" with two decimals, so points {1,2, 3.5,4} give " :
// 1.00,2.00 3.50,4.00".
void appendPoints(std::string &line, const double *xy, int count)
{
    char text[64];
    line += " :";
    for (int i = 0; i < count; i++) {
        snprintf(text, sizeof text, " %.2f,%.2f", xy[2 * i], xy[2 * i + 1]);
        line += text;
    }
}

} // namespace

int mdlhost_polylineDraw(MSDialog *db, const double *points, int count, double width, const double *dash,
                         int dashCount, int colour)
{
    // Needs an open dialog, between 2 and kMaxPenPoints finite points, a finite width, and 0 to
    // kMaxDashes dashes with a non-null array when any are given. Dash values are checked in the
    // loop below, before anything is recorded.
    if (!isOpen(db) || points == nullptr || count < 2 || count > kMaxPenPoints || !finitePoints(points, count) ||
        !std::isfinite(width) || dashCount < 0 || dashCount > kMaxDashes || (dashCount > 0 && dash == nullptr))
        return -1;
    char head[96];
    // Widths below 1, including zero and negatives, are logged as 1.00.
    snprintf(head, sizeof head, "polyline width %.2f dash ", std::max(width, 1.0));
    std::string line = head;
    for (int i = 0; i < dashCount; i++) {
        if (!std::isfinite(dash[i]) || dash[i] < 0)
            return -1;
        char d[32];
        // Dashes are joined with commas, so {4, 2} gives "dash 4.00,2.00". With no dashes the
        // field is "-", which keeps the line's words in fixed places.
        snprintf(d, sizeof d, "%s%.2f", i > 0 ? "," : "", dash[i]);
        line += d;
    }
    if (dashCount == 0)
        line += "-";
    line += " colour " + std::to_string(colour);
    appendPoints(line, points, count);
    mdlhost_recordDraw(db, line.c_str());
    return 0;
}

int mdlhost_polygonFill(MSDialog *db, const double *points, int count, double grey, int colour)
{
    // A polygon needs at least three points. grey only has to be non-NaN, because any value
    // outside 0..1, infinity included, is logged as -1.
    if (!isOpen(db) || points == nullptr || count < 3 || count > kMaxPenPoints || !finitePoints(points, count) ||
        std::isnan(grey))
        return -1;
    char head[96];
    // A grey of 0.3 is logged as 0.30. A grey of 1.5 or of infinity is logged as -1.00.
    snprintf(head, sizeof head, "polygon grey %.2f colour %d", grey >= 0 && grey <= 1 ? grey : -1.0, colour);
    std::string line = head;
    appendPoints(line, points, count);
    mdlhost_recordDraw(db, line.c_str());
    return 0;
}

int mdlhost_textDrawAt(MSDialog *db, const char *text, double x, double y, double height, double angle,
                       int alignment, int colour)
{
    if (!isOpen(db) || text == nullptr || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(height) ||
        !std::isfinite(angle) || height < 0)
        return -1;
    // A quote or a line end would end the logged text early.
    std::string shown;
    // The logged text is cut at 400 characters.
    for (const char *p = text; *p != '\0' && shown.size() < 400; p++)
        shown += *p == '"' || static_cast<unsigned char>(*p) < 0x20 ? ' ' : *p;
    drawf(db, "textat %.2f %.2f height %.2f angle %.2f align %d colour %d \"%s\"", x, y, height, angle,
          alignment >= 0 && alignment <= 2 ? alignment : 2, colour, shown.c_str());
    return 0;
}

CompletionBar *mdlDialog_completionBarOpen(const char *text)
{
    // Only one bar exists at a time. Opening a new one destroys the previous bar, and the old
    // pointer no longer matches, so update and close refuse it.
    completionBar = std::make_unique<CompletionBar>();
    completionBar->text = text ? text : "";
    return completionBar.get();
}

int mdlDialog_completionBarUpdate(CompletionBar *bar, const char *text, int percent)
{
    // A null or stale bar pointer fails with -1. A null text keeps the previous text.
    if (bar == nullptr || bar != completionBar.get())
        return -1;
    if (text)
        bar->text = text;
    // Percent is clamped, so 150 becomes 100 and -5 becomes 0.
    bar->percent = std::clamp(percent, 0, 100);
    return 0;
}

int mdlDialog_updateCompletionBar(CompletionBar *bar, const char *text, int percent)
{
    return mdlDialog_completionBarUpdate(bar, text, percent);
}

void mdlDialog_completionBarClose(CompletionBar *bar)
{
    if (bar != nullptr && bar == completionBar.get())
        completionBar.reset();
}

// Returns 1 and fills whichever output pointers are non-null when a bar is open, and 0 otherwise.
// The text pointer stays valid until the bar's text changes or the bar is closed.
int mdlhost_completionBarState(const char **text, int *percent)
{
    if (!completionBar)
        return 0;
    if (text)
        *text = completionBar->text.c_str();
    if (percent)
        *percent = completionBar->percent;
    return 1;
}
