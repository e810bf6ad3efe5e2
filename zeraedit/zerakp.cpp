// End-point check of lines: the ends of every line in the fence are
// classified (meets an end, lies on another line, unresolved) and written
// to kp1 and kp2 of the line's attribute row; a view-update hook draws a
// coloured square at each classified end, and the squares can become
// marker elements of a feature, or be deleted again.
//
//   grids       ends and segments looked up by cell
//   classify    the two tests
//   collect     the fence's lines into end and vertex records
//   write       kp1 and kp2 through the row's re-store, a batch of lines per commit
//   view        the hook, the squares, the markers
//   command     zeraCmd_checkEndPoints
//   dialog      the hooks of dialog 105
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "app/mdlstate.h"
#include "gis/mdlgis.h"
#include "gis/mdltopo.h"
#include "sys/mdlsys.h"
#include "zera.h"
#include "zvliberror.h"
#include "zvlibtext.h"
#include "zvlibutil.h"

namespace {

constexpr int kBoxQuestion = 296;
constexpr int kBoxOk = 3;
constexpr int kLinesPerCommit = 1000;

// --- grids -------------------------------------------------------------------------------

// A cell of a grid over x and y.
struct Cell {
    int64_t x, y;
    bool operator<(const Cell &o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const Cell &o) const { return x == o.x && y == o.y; }
};

// Coordinates far beyond any map are clamped: such a point lands in an
// edge cell and still meets only what lies as far away.
int64_t cellIndex(double v, double size)
{
    double c = std::floor(v / size);
    if (!(c > -4.0e18))
        return INT64_MIN / 2;
    if (c > 4.0e18)
        return INT64_MAX / 2;
    return static_cast<int64_t>(c);
}

bool finite(const DPoint3d &p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Entries (cell, item) sorted by cell; the items of a cell are one range.
struct Grid {
    double size = 1.0;
    std::vector<std::pair<Cell, int32_t>> entries;

    void sort()
    {
        std::sort(entries.begin(), entries.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first || (a.first == b.first && a.second < b.second); });
    }
    template <typename F> void forEach(const Cell &c, F &&f) const
    {
        auto lo = std::lower_bound(entries.begin(), entries.end(), c,
                                   [](const auto &e, const Cell &k) { return e.first < k; });
        for (; lo != entries.end() && lo->first == c; ++lo)
            f(lo->second);
    }
};

int32_t &endClass(endPointRecord *ends, int e) { return e % 2 == 0 ? ends[e / 2].startClass : ends[e / 2].endClass; }
DPoint3d &endPoint(endPointRecord *ends, int e) { return e % 2 == 0 ? ends[e / 2].start : ends[e / 2].end; }

void progress(CompletionBar *bar, int i, int count, int &shown)
{
    int percent = count > 0 ? static_cast<int>(static_cast<int64_t>(i) * 100 / count) : 100;
    if (bar && percent != shown) {
        mdlDialog_completionBarUpdate(bar, nullptr, percent);
        shown = percent;
    }
}

// --- classify ----------------------------------------------------------------------------

// An end meets another end (of another line, or the other end of its own)
// less than tolerance away.  Cells of the tolerance's size: such a pair
// lies in neighbouring cells.
void testMeet(endPointRecord *ends, int count, double tolerance, CompletionBar *bar)
{
    Grid grid;
    grid.size = tolerance;
    grid.entries.reserve(static_cast<size_t>(count) * 2);
    for (int e = 0; e < 2 * count; ++e)
        if (finite(endPoint(ends, e)))
            grid.entries.push_back({{cellIndex(endPoint(ends, e).x, tolerance), cellIndex(endPoint(ends, e).y, tolerance)}, e});
    grid.sort();
    std::vector<char> meets(static_cast<size_t>(count) * 2, 0);
    int shown = -1;
    for (const auto &[cell, e] : grid.entries) {
        progress(bar, e / 2, count, shown);
        if (meets[static_cast<size_t>(e)])
            continue;
        const DPoint3d &p = endPoint(ends, e);
        const auto me = e; // clang 14 cannot capture a structured binding
        for (int64_t dx = -1; dx <= 1 && !meets[static_cast<size_t>(me)]; ++dx)
            for (int64_t dy = -1; dy <= 1 && !meets[static_cast<size_t>(me)]; ++dy)
                grid.forEach({cell.x + dx, cell.y + dy}, [&](int32_t o) {
                    if (o != me && mdlVec_distance(&p, &endPoint(ends, o)) < tolerance)
                        meets[static_cast<size_t>(me)] = meets[static_cast<size_t>(o)] = 1;
                });
    }
    for (int e = 0; e < 2 * count; ++e)
        if (meets[static_cast<size_t>(e)])
            endClass(ends, e) = ZERA_KP_ENDE;
}

// The segments of the vertex list: consecutive vertices, neither of them
// the point (0, 0, 0) (the closing record, and a real vertex there too).
bool isZero(const DPoint3d &p) { return p.x == 0 && p.y == 0 && p.z == 0; }

// An end that is neither 1 nor 900 lies on a segment of another element
// when it is no farther from either segment end than the segment is long
// and the three are colinear.  Each segment is entered in every cell that
// a point within reach of it can fall in, so one cell per end is looked at.
void testOnLine(endPointRecord *ends, int count, endPointVertex *vertices, int vertexCount, double tolerance,
                CompletionBar *bar)
{
    for (int k = 0; k < vertexCount; ++k)
        vertices[k].point.z = 0;
    std::vector<int32_t> segments;
    double total = 0;
    for (int k = 0; k + 1 < vertexCount; ++k) {
        const DPoint3d &a = vertices[k].point, &b = vertices[k + 1].point;
        if (isZero(a) || isZero(b) || !finite(a) || !finite(b))
            continue;
        segments.push_back(k);
        total += std::hypot(b.x - a.x, b.y - a.y);
    }
    // Cells about as large as a segment is long: a segment falls in a few.
    const double reach = 2 * tolerance;
    Grid grid;
    grid.size = std::max(segments.empty() ? 1.0 : total / static_cast<double>(segments.size()), 16 * tolerance);
    const double s = grid.size;
    for (int32_t k : segments) {
        const DPoint3d &a = vertices[k].point, &b = vertices[k + 1].point;
        const int64_t row0 = cellIndex(std::min(a.y, b.y) - reach, s), row1 = cellIndex(std::max(a.y, b.y) + reach, s);
        for (int64_t row = row0; row <= row1; ++row) {
            // The part of the segment within the row's band, widened by reach.
            double lo = static_cast<double>(row) * s - reach, hi = static_cast<double>(row + 1) * s + reach;
            double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
            if (b.y != a.y) {
                double t0 = (lo - a.y) / (b.y - a.y), t1 = (hi - a.y) / (b.y - a.y);
                if (t0 > t1)
                    std::swap(t0, t1);
                t0 = std::max(t0, 0.0);
                t1 = std::min(t1, 1.0);
                if (t0 > t1)
                    continue;
                x0 = a.x + t0 * (b.x - a.x);
                x1 = a.x + t1 * (b.x - a.x);
                if (x0 > x1)
                    std::swap(x0, x1);
            }
            for (int64_t col = cellIndex(x0 - reach, s), last = cellIndex(x1 + reach, s); col <= last; ++col)
                grid.entries.push_back({{col, row}, k});
        }
    }
    grid.sort();

    int shown = -1;
    for (int i = 0; i < count; ++i) {
        endPointRecord &r = ends[i];
        if (r.startClass == ZERA_KP_ENDE && r.endClass == ZERA_KP_ENDE)
            continue;
        r.start.z = 0;
        r.end.z = 0;
        progress(bar, i, count, shown);
        for (int which = 0; which < 2; ++which) {
            int32_t &cls = which == 0 ? r.startClass : r.endClass;
            const DPoint3d &p = which == 0 ? r.start : r.end;
            if (cls == ZERA_KP_ENDE || cls == ZERA_KP_PAA_LINJE || !finite(p))
                continue;
            grid.forEach({cellIndex(p.x, s), cellIndex(p.y, s)}, [&](int32_t k) {
                const endPointVertex &a = vertices[k], &b = vertices[k + 1];
                if (cls == ZERA_KP_PAA_LINJE || a.filePos == r.filePos || b.filePos == r.filePos)
                    return;
                double length = mdlVec_distance(&a.point, &b.point);
                // The host's test takes the point in the middle.
                if (mdlVec_distance(&p, &a.point) <= length && mdlVec_distance(&p, &b.point) <= length &&
                    mdlMapGeom_pointsColinear(&a.point, &p, &b.point))
                    cls = ZERA_KP_PAA_LINJE;
            });
        }
    }
}

// --- collect -------------------------------------------------------------------------------

struct Run {
    std::vector<endPointRecord> ends;
    std::vector<endPointVertex> vertices;
    int32_t initial = 0;
    // One buffer of the largest line for every extraction of the run.
    std::vector<DPoint3d> points = std::vector<DPoint3d>(MAX_VERTICES);
};
Run *current = nullptr;

void addEnds(uint32_t pos, const DPoint3d &start, const DPoint3d &end)
{
    current->ends.push_back({current->initial, current->initial, start, end, static_cast<int32_t>(pos)});
}

void addVertices(uint32_t pos, const DPoint3d *points, int count)
{
    for (int i = 0; i < count; ++i)
        current->vertices.push_back({points[i], static_cast<int32_t>(pos)});
    current->vertices.push_back({{0, 0, 0}, 0});
}

int addComponent(MSElement *element, void *arg, int, MSElementDescr *)
{
    const int type = mdlElement_getType(element);
    if (type != LINE_ELM && type != LINE_STRING_ELM)
        return 0;
    std::vector<DPoint3d> &points = current->points;
    int n = 0;
    if (mdlLinear_extract(points.data(), &n, element, mdlModelRef_getActive()) == 0 && n >= 2)
        addVertices(*static_cast<uint32_t *>(arg), points.data(), n);
    return 0;
}

void addComplex(uint32_t pos)
{
    MSElementDescr *dscr = nullptr;
    if (mdlElmdscr_read(&dscr, pos, mdlModelRef_getActive(), 0, nullptr) == 0 || !dscr)
        return;
    DPoint3d start{}, end{};
    if (mdlElmdscr_extractEndPoints(&start, &end, dscr, mdlModelRef_getActive()) == 0) {
        mdlElmdscr_display(dscr, mdlModelRef_getActive(), 2);
        addEnds(pos, start, end);
        if (dscr->h.firstElem)
            mdlElmdscr_operation(dscr->h.firstElem, addComponent, &pos, ELMD_ELEMENT);
    }
    mdlElmdscr_freeAll(&dscr);
}

void addElement(MSElement *element, uint32_t pos)
{
    const int type = mdlElement_getType(element);
    if (type == CMPLX_STRING_ELM) {
        addComplex(pos);
        return;
    }
    std::vector<DPoint3d> &points = current->points;
    int n = 0;
    if (mdlLinear_extract(points.data(), &n, element, mdlModelRef_getActive()) != 0 || n < 2)
        return;
    // A curve's first two and last two points steer it: its ends are the
    // third point and the third from the end.
    int first = 0, last = n - 1;
    if (type == CURVE_ELM) {
        if (n < 6)
            return;
        first = 2;
        last = n - 3;
    }
    mdlElement_display(element, 2);
    addEnds(pos, points[static_cast<size_t>(first)], points[static_cast<size_t>(last)]);
    if (type == LINE_ELM || type == LINE_STRING_ELM || type == SHAPE_ELM)
        addVertices(pos, points.data(), n);
}

int fenceContent(void)
{
    DgnModelRefP model = MDLHOST_NO_MODEL;
    uint32_t pos = mdlElement_getFilePos(FILEPOS_CURRENT, &model);
    if (!current || pos == 0 || (model != MDLHOST_NO_MODEL && !mdlModelRef_isActiveModel(model)))
        return 0;
    auto element = std::make_unique<MSElement>();
    if (mdlElement_read(element.get(), mdlModelRef_getActive(), pos) == 0)
        addElement(element.get(), pos);
    return 0;
}

// --- write ---------------------------------------------------------------------------------

bool sameName(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (zvlib::lowerAscii(*a) != zvlib::lowerAscii(*b))
            return false;
    return *a == *b;
}

// The element's first database link that is not a feature link and whose
// row can be read: its table and row.
bool readRow(const MSElement *element, char table[MDLDB_NAME_SIZE], DbKolonne **row, int *count)
{
    DatabaseLink *links = nullptr;
    int n = 0;
    bool found = false;
    if (mdlDB_extractLinkages(&links, &n, element) == 0)
        for (int i = 0; links && i < n && !found; ++i) {
            zvlib::copyText(table, MDLDB_NAME_SIZE, links[i].tableName);
            if (!ErFeatureTabell(table) && LesRadForMslink(row, count, table, links[i].mslink) == 0)
                found = true;
        }
    dlmSystem_mdlFree(links);
    return found;
}

bool holdsValue(const DbKolonne &c)
{
    return (c.type == DB_LANG && c.verdi.lang != 0) || (c.type == DB_DOBBEL && c.verdi.dobbel != 0.0) ||
           (c.type == DB_TEKST && c.verdi.tekst && *c.verdi.tekst);
}

// kp1 or kp2 takes a class of 0 or more that it does not hold already.
bool setClass(DbKolonne *row, int count, const char *name, int cls)
{
    for (int i = 1; i < count; ++i) {
        DbKolonne &c = row[i];
        if (!sameName(c.navn, name) || c.type != DB_LANG)
            continue;
        if (cls < 0 || (c.harVerdi && c.verdi.lang == cls))
            return false;
        c.verdi.lang = cls;
        c.harVerdi = 1;
        return true;
    }
    return false;
}

// --- view ------------------------------------------------------------------------------------

bool markerMode = false;
int markerFeatureIndex = -1;
int markerCount = 0;
std::vector<MSElement> pendingMarkers;

int symbolIndex(long cls)
{
    switch (cls) {
    case ZERA_KP_ENDE:
        return 0;
    case ZERA_KP_PAA_LINJE:
        return 1;
    case ZERA_KP_UAVKLART:
        return 2;
    default:
        return -1;
    }
}

void drawSymbol(const DPoint3d &at, int index, DgnModelRefP model)
{
    if (!lbgd || index < 0 || index > 2)
        return;
    const endSymbol &symbol = lbgd->symbolClass[index];
    if (!symbol.on || !(symbol.size > 0))
        return;
    // Half the size in master units, around the point as stored.
    const double h = *zvlibUtil_masterToUORP(symbol.size * 0.5);
    const DPoint3d square[5] = {{at.x - h, at.y - h, at.z},
                                {at.x + h, at.y - h, at.z},
                                {at.x + h, at.y + h, at.z},
                                {at.x - h, at.y + h, at.z},
                                {at.x - h, at.y - h, at.z}};
    MSElement shape{};
    if (mdlShape_create(&shape, nullptr, square, 5, 1) != 0)
        return;
    const uint32_t colour = static_cast<uint32_t>(symbol.colour), weight = 0;
    const int32_t style = 0;
    mdlElement_setSymbology(&shape, &colour, &weight, &style);
    mdlElement_setFillColor(&shape, colour);
    int views[MDLHOST_NUM_VIEWS] = {};
    if (lbgd->symbolView >= 0 && lbgd->symbolView < MDLHOST_NUM_VIEWS)
        views[lbgd->symbolView] = 1;
    mdlElement_displayInSelectedViews(&shape, 0, model, views);
    // The markers are added once the redraw is over: the redraw scans the
    // design the adds would change.
    if (markerMode && markerFeatureIndex >= 0 &&
        mdlMap_attachElementFeature(&shape, markerFeatureIndex, 0, mdlModelRef_getActive()) == 0)
        pendingMarkers.push_back(shape);
}

void drawElement(MSElementDescr *dscr, DgnModelRefP model, long kp1, long kp2)
{
    DPoint3d start{}, end{};
    if (!dscr || mdlElmdscr_extractEndPoints(&start, &end, dscr, model) != 0)
        return;
    if (kp1 > 0)
        drawSymbol(start, symbolIndex(kp1), model);
    if (kp2 > 0)
        drawSymbol(end, symbolIndex(kp2), model);
    const GeoControlBlock *fcb = mdlhost_gisControlBlock();
    if (fcb && fcb->redisplay && mdlElement_getType(&dscr->el) == CMPLX_STRING_ELM) {
        int views[MDLHOST_NUM_VIEWS] = {};
        views[lbgd->symbolView] = 1;
        mdlElement_displayInSelectedViews(&dscr->el, 0, model, views);
        for (MSElementDescr *c = dscr->h.firstElem; c; c = c->h.next)
            mdlElement_displayInSelectedViews(&c->el, 0, model, views);
    }
}

// The marker feature of the record, as an index of the project.
bool markerFeature(int *index)
{
    if (!lbgd || !lbgd->markerFeature[0])
        return false;
    std::u16string code;
    for (const char *c = lbgd->markerFeature; *c; ++c)
        code += static_cast<char16_t>(static_cast<unsigned char>(*c));
    return mdlMapFeature_indexFromCode(code.c_str(), index) == 0 && *index >= 0;
}

void setViewHook(int on)
{
    mdlSystem_setFunction(MDLHOST_HOOK_VIEWUPDATE, on ? reinterpret_cast<MdlFunctionP>(endPoints_viewUpdateHook) : nullptr);
}

void updateSymbolView()
{
    if (lbgd && mdlView_isVisible(lbgd->symbolView))
        mdlView_updateSingle(lbgd->symbolView);
}

} // namespace

// --- classify --------------------------------------------------------------------------------

void endPoints_classify(endPointRecord *ends, int endCount, endPointVertex *vertices, int vertexCount,
                        int checkConnected, int checkOnLine, double tolerance, CompletionBar *bar)
{
    if (!ends || endCount <= 0)
        return;
    if (!(tolerance > 0) || !std::isfinite(tolerance))
        tolerance = 1.0;
    char text[256] = "";
    if (checkConnected) {
        mdlOutput_rscsPrintf(text, sizeof text, nullptr, ZERA_LISTE_TEKSTER, 2);
        if (bar)
            mdlDialog_completionBarUpdate(bar, text, 0);
        testMeet(ends, endCount, tolerance, bar);
    }
    if (checkOnLine && vertices && vertexCount > 1) {
        mdlOutput_rscsPrintf(text, sizeof text, nullptr, ZERA_LISTE_TEKSTER, 3);
        if (bar)
            mdlDialog_completionBarUpdate(bar, text, 0);
        testOnLine(ends, endCount, vertices, vertexCount, tolerance, bar);
    }
}

// --- write -------------------------------------------------------------------------------------

namespace {

// A line rewritten inside the open transaction: where it is now and the
// attributes it had, so that it can link its old row again when the
// transaction does not land.
struct Rewritten {
    uint32_t pos = 0;
    std::vector<uint16_t> attributes;
};

int writeOne(uint32_t filePos, int startClass, int endClass, Rewritten *rewritten)
{
    DgnModelRefP model = mdlModelRef_getActive();
    MSElementDescr *dscr = nullptr;
    if (mdlElmdscr_read(&dscr, filePos, model, 0, nullptr) == 0 || !dscr)
        return 0;
    auto copy = std::make_unique<MSElement>();
    char table[MDLDB_NAME_SIZE] = "";
    DbKolonne *row = nullptr;
    int count = 0;
    int written = 0;
    if (mdlElement_memcpy(copy.get(), &dscr->el) == 0 && readRow(copy.get(), table, &row, &count)) {
        // Every value the row holds goes back, hodeid, attribid and mapid
        // too: the re-stored row differs from the old one only in its
        // classes.
        for (int i = 1; i < count; ++i)
            if (holdsValue(row[i]))
                row[i].harVerdi = 1;
        bool changed = setClass(row, count, "kp1", startClass);
        changed = setClass(row, count, "kp2", endClass) || changed;
        std::vector<uint16_t> old;
        int n = 0;
        if (changed && rewritten) {
            old.resize(MAX_ELEMENT_WORDS);
            if (mdlElmdscr_extractAttributes(&n, old.data(), MAX_ELEMENT_WORDS, dscr) != 0)
                changed = false;
            old.resize(static_cast<size_t>(std::max(n, 0)));
        }
        // As saving and applying do: a feature that keeps its own rows has
        // its row updated in place, unless other elements link that row
        // too; one that shares rows links an identical row or a new one.
        const int shareRows = zeraData_featureSharesRows(copy.get());
        const long oldMslink = row[0].verdi.lang;
        row[0].harVerdi = 1;
        if (!shareRows && zeraData_rowLinkCount(table, oldMslink) > 1) {
            row[0].harVerdi = 0;
            row[0].verdi.lang = 0;
        }
        uint32_t pos = 0;
        if (changed && zeraData_removeTableLinks(copy.get(), table) == 0 &&
            LagreRadOgLink(copy.get(), table, row, count, shareRows) == 0 &&
            mdlElmdscr_replaceElement(&dscr, copy.get()) == 0 && (pos = mdlElmdscr_rewrite(dscr, nullptr, filePos)) != 0) {
            zeraData_noteRelink(table, oldMslink, row[0].verdi.lang);
            written = 1;
            if (rewritten)
                *rewritten = {pos, std::move(old)};
        }
    }
    FrigiRad(row, count);
    mdlElmdscr_freeAll(&dscr);
    return written;
}

// The lines of a transaction that was rolled back link their old rows
// again; the number that could not.
int restore(const std::vector<Rewritten> &lines)
{
    int failed = 0;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        MSElementDescr *dscr = nullptr;
        bool ok = mdlElmdscr_read(&dscr, it->pos, mdlModelRef_getActive(), 0, nullptr) != 0 && dscr &&
                  mdlElmdscr_stripAttributes(dscr) == 0 &&
                  (it->attributes.empty() ||
                   mdlElmdscr_appendAttributes(dscr, static_cast<int>(it->attributes.size()), it->attributes.data()) ==
                       0) &&
                  mdlElmdscr_rewrite(dscr, nullptr, it->pos) != 0;
        mdlElmdscr_freeAll(&dscr);
        if (!ok)
            ++failed;
    }
    return failed;
}

// Ends the check's design-file command and the commands it runs inside
// (the keyin's), and opens those again: a batch's rewrites are on disk as
// soon as its rows are, so that a process killed later loses no more than
// the batch it was in.  0, or the error that rolled the rewrites back.
int commitDesign(int outer)
{
    int error = mdlhost_dgnEndCommand(1);
    for (int i = 0; i < outer; ++i)
        if (const int e = mdlhost_dgnEndCommand(1); e != 0 && error == 0)
            error = e;
    for (int i = 0; i < outer; ++i)
        mdlhost_dgnBeginCommand();
    return error;
}

// Ends a batch of lines: its database transaction (own: one was begun)
// and its design-file command, the rows first: a kill between the two
// leaves rows no line links, never a line linking a row that is not there.  When the rows do not land, the lines go
// back to their old rows and the rows read into memory are read again
// (they may hold rows that were rolled back); when the design file's
// writes do not land, the lines still link their old rows, which stay.
// The number of lines that lost their new classes.
int finishBatch(std::vector<Rewritten> &batch, bool own, int outer)
{
    const int lines = static_cast<int>(batch.size());
    int undone = 0;
    if (own && mdlhost_dbCommit() != 0) {
        char error[512] = "";
        mdlDB_getErrorText(error, sizeof error);
        const int lost = restore(batch);
        if (zeraGGData && zeraGGData->antallBufredeTabeller > 0) {
            FrigiTabellBuffer();
            BufreAlleTabeller();
        }
        toolSubsystem_printf("Endepunktkontroll: radene til %d linje(r) ble ikke lagret (%s); linjene beholder sine "
                             "gamle rader.\n",
                             lines, error);
        if (lost > 0)
            toolSubsystem_printf("Endepunktkontroll: %d linje(r) kunne ikke lenkes til sine gamle rader igjen.\n",
                                 lost);
        undone = lines;
    }
    if (const int error = commitDesign(outer); error != 0) {
        toolSubsystem_printf("Endepunktkontroll: %d linje(r) ble ikke skrevet om i tegningen (feil %d).\n", lines,
                             error);
        undone = lines;
    }
    batch.clear();
    return undone;
}

} // namespace

int endPoints_writeElement(uint32_t filePos, int startClass, int endClass)
{
    return writeOne(filePos, startClass, endClass, nullptr);
}

namespace {

int writeAll(Run &run, CompletionBar *bar)
{
    char text[256] = "";
    mdlOutput_rscsPrintf(text, sizeof text, nullptr, ZERA_LISTE_TEKSTER, 4);
    if (bar)
        mdlDialog_completionBarUpdate(bar, text, 0);
    // Under the overlap lock the fence may cut lines: their outside ends
    // keep what the database holds.
    std::vector<DPoint3d> fence;
    if (mdlParams_getLock(LOCK_FENCE_OVERLAP)) {
        auto shape = std::make_unique<MSElement>();
        std::vector<DPoint3d> points(MAX_VERTICES);
        int n = 0;
        if (mdlFence_toShape(shape.get()) == 0 &&
            mdlLinear_extract(points.data(), &n, shape.get(), mdlModelRef_getActive()) == 0 && n >= 3)
            fence.assign(points.begin(), points.begin() + n);
    }
    int written = 0, shown = -1;
    const int count = static_cast<int>(run.ends.size());
    // The rows go in transactions of kLinesPerCommit lines, and the design
    // file's rewrites in commands as long: one commit each instead of one
    // per statement and per element.
    bool inTransaction = mdlhost_dbIsOpen() && mdlhost_dbBegin() == 0;
    const int outer = mdlhost_dgnCommandDepth();
    mdlhost_dgnBeginCommand();
    std::vector<Rewritten> batch;
    for (int i = 0; i < count; ++i) {
        endPointRecord &r = run.ends[static_cast<size_t>(i)];
        progress(bar, i, count, shown);
        if (!fence.empty()) {
            if (mdlMapGeom_pointInShape(&r.start, fence.data(), static_cast<int>(fence.size())) == -1)
                r.startClass = ZERA_KP_UTENFOR;
            if (mdlMapGeom_pointInShape(&r.end, fence.data(), static_cast<int>(fence.size())) == -1)
                r.endClass = ZERA_KP_UTENFOR;
        }
        Rewritten line;
        if (writeOne(static_cast<uint32_t>(r.filePos), r.startClass, r.endClass, &line)) {
            ++written;
            batch.push_back(std::move(line));
        }
        if ((i + 1) % kLinesPerCommit == 0 && i + 1 < count) {
            written -= finishBatch(batch, inTransaction, outer);
            inTransaction = mdlhost_dbIsOpen() && mdlhost_dbBegin() == 0;
            mdlhost_dgnBeginCommand();
        }
    }
    written -= finishBatch(batch, inTransaction, outer);
    mdlOutput_rscPrintf(0, ZERA_LISTE_ANTALL, 2, written);
    return written;
}

} // namespace

// --- view --------------------------------------------------------------------------------------

int endPoints_readClasses(const MSElement *element, long *kp1, long *kp2)
{
    char table[MDLDB_NAME_SIZE] = "";
    DbKolonne *row = nullptr;
    int count = 0;
    *kp1 = *kp2 = 0;
    if (!element || !readRow(element, table, &row, &count))
        return ZERA_FEIL;
    for (int i = 1; i < count; ++i) {
        if (row[i].type != DB_LANG || !row[i].harVerdi)
            continue;
        if (sameName(row[i].navn, "kp1"))
            *kp1 = row[i].verdi.lang;
        else if (sameName(row[i].navn, "kp2"))
            *kp2 = row[i].verdi.lang;
    }
    FrigiRad(row, count);
    return 0;
}

int endPoints_viewUpdateHook(MSElement *element, int mode, MdlViewDisplayData *data, int view, MSElementDescr *dscr,
                             DgnModelRefP model)
{
    if (!lbgd || !element || mode != MDLHOST_VIEWUPDATE_NORMAL || view != lbgd->symbolView || !data ||
        !(data->flags & MDLHOST_DISPLAY_DRAW) || (element->ehdr.type & ELM_COMPLEX_BIT))
        return 0;
    long kp1 = 0, kp2 = 0;
    if (endPoints_readClasses(element, &kp1, &kp2) == 0 && (kp1 > 0 || kp2 > 0))
        drawElement(dscr, model, kp1, kp2);
    return 0;
}

int endPoints_createMarkers(void)
{
    markerCount = 0;
    int index = -1;
    if (lbgd && zvlibError_rscMsgBoxPrintf(kBoxQuestion, ZERA_LISTE_ANTALL, 6, lbgd->symbolView + 1) == kBoxOk &&
        markerFeature(&index)) {
        markerMode = true;
        markerFeatureIndex = index;
        pendingMarkers.clear();
        updateSymbolView();
        markerMode = false;
        markerFeatureIndex = -1;
        // Neither the current feature nor collection mode may take a marker.
        GeoControlBlock *fcb = mdlhost_gisControlBlock();
        int currentFeature = fcb ? fcb->currentFeature : -1;
        if (fcb)
            fcb->currentFeature = -1;
        for (MSElement &marker : pendingMarkers)
            if (mdlElement_add(&marker) != 0)
                ++markerCount;
        if (fcb)
            fcb->currentFeature = currentFeature;
        pendingMarkers.clear();
    }
    mdlOutput_rscPrintf(0, ZERA_LISTE_ANTALL, 4, markerCount);
    return markerCount;
}

int endPoints_deleteMarkers(void)
{
    int deleted = 0, index = -1;
    GeoProject *project = geoProject_getActive();
    if (zvlibError_rscMsgBoxPrintf(kBoxQuestion, ZERA_LISTE_ANTALL, 7) == kBoxOk && project && markerFeature(&index)) {
        const long mslink = geoFeature_getMslink(geoProject_getFeature(project, index));
        const int entity = geoProject_getFeatureEntity(project);
        // The positions first: the deletes would change the running scan.
        const std::vector<uint32_t> positions = zeraData_activePositions();
        auto element = std::make_unique<MSElement>();
        for (uint32_t pos : positions) {
            if (mdlElement_read(element.get(), mdlModelRef_getActive(), pos) != 0)
                continue;
            DatabaseLink *links = nullptr;
            int n = 0;
            bool marker = mdlDB_extractLinkages(&links, &n, element.get()) == 0 && links && n > 0 &&
                          links[0].mslink == mslink && links[0].entityNumber == entity;
            dlmSystem_mdlFree(links);
            if (marker && mdlElement_undoableDelete(element.get(), pos, 1) == 0)
                ++deleted;
        }
    }
    mdlOutput_rscPrintf(0, ZERA_LISTE_ANTALL, 5, deleted);
    return deleted;
}

// --- command -----------------------------------------------------------------------------------

void zeraCmd_checkEndPoints(char *)
{
    if (!lbgd)
        return;
    int action = 0;
    if (mdlDialog_openModal(&action, nullptr, ZERA_DIALOG_ENDEPUNKT) != 0 || action != kBoxOk)
        return;
    const bool ownFence = !mdlFence_isDefined();
    if (ownFence && mdlFence_fromView(0) != 0)
        return;
    char text[256] = "";
    mdlOutput_rscsPrintf(text, sizeof text, nullptr, ZERA_LISTE_TEKSTER, 1);
    CompletionBar *bar = mdlDialog_completionBarOpen(text);

    Run run;
    run.initial = lbgd->markUnresolved ? ZERA_KP_UAVKLART : 0;
    zeraData_forgetRowLinks();
    current = &run;
    if (mdlState_startFenceCommand(fenceContent, nullptr, nullptr, nullptr, 0, 0, 0) == 0) {
        mdlLocate_normal();
        mdlFence_process(0);
    }
    current = nullptr;
    mdlState_startDefaultCommand();

    if (!run.ends.empty()) {
        // One resolution unit: the points are compared as stored.
        endPoints_classify(run.ends.data(), static_cast<int>(run.ends.size()), run.vertices.data(),
                           static_cast<int>(run.vertices.size()), lbgd->checkConnected, lbgd->checkOnLine, 1.0, bar);
        writeAll(run, bar);
    }
    if (ownFence)
        mdlFence_clear();
    if (bar)
        mdlDialog_completionBarClose(bar);
}

// --- dialog 105 ----------------------------------------------------------------------------------

void symbolView_optionHook(DialogItemMessage *dimP)
{
    dimP->msgUnderstood = 1;
    if (dimP->messageType != DITEM_MESSAGE_CREATE || !lbgd) {
        dimP->msgUnderstood = 0;
        return;
    }
    int first = -1;
    for (int view = 0; view < MDLHOST_NUM_VIEWS; ++view) {
        const int visible = mdlView_isVisible(view);
        mdlDialog_optionButtonSetEnabled(dimP->dialogItemP, view, visible);
        if (visible && first < 0)
            first = view;
    }
    if (!mdlView_isVisible(lbgd->symbolView))
        lbgd->symbolView = first >= 0 ? first : 7;
}

void endPointSymbols_toggleHook(DialogItemMessage *dimP)
{
    // At its creation too, so that the dialog opens as the switch stands.
    const int m = dimP->messageType;
    if (!lbgd || (m != DITEM_MESSAGE_STATECHANGED && m != DITEM_MESSAGE_SYNCHRONIZE && m != DITEM_MESSAGE_INIT)) {
        dimP->msgUnderstood = 0;
        return;
    }
    dimP->msgUnderstood = 1;
    MSDialog *db = dimP->db;
    const int on = lbgd->symbolsOn ? 1 : 0;
    for (int i = dimP->itemIndex + 1, n = mdlDialog_itemCount(db); i < n; ++i)
        mdlDialog_itemSetEnabledState(db, i, on, 0);
    if (m == DITEM_MESSAGE_INIT)
        return;
    setViewHook(on);
    if (m != DITEM_MESSAGE_STATECHANGED)
        return;
    if (on) {
        // The class toggles and the marker text set their followers.
        for (int id : {108, 109, 110})
            if (DialogItem *it = mdlDialog_itemGetByTypeAndId(db, RTYPE_ToggleButton, id, 0))
                mdlDialog_itemSynch(db, mdlDialog_itemGetIndex(it));
        if (DialogItem *it = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, 103, 0))
            mdlDialog_itemSynch(db, mdlDialog_itemGetIndex(it));
    }
    updateSymbolView();
}

namespace {

// The class and marker items set the two items after them on init, on a
// change, and on a synchronise while the symbols are on; false for the
// other messages, which they leave to the host.
bool takesSymbolMessage(DialogItemMessage *dimP)
{
    const int m = dimP->messageType;
    dimP->msgUnderstood = lbgd && (m == DITEM_MESSAGE_INIT || m == DITEM_MESSAGE_STATECHANGED ||
                                   (m == DITEM_MESSAGE_SYNCHRONIZE && lbgd->symbolsOn));
    return dimP->msgUnderstood;
}

void enableNextTwo(DialogItemMessage *dimP, int on)
{
    for (int i = dimP->itemIndex + 1; i <= dimP->itemIndex + 2; ++i)
        mdlDialog_itemSetEnabledState(dimP->db, i, on, 0);
}

} // namespace

void endPointClass_toggleHook(DialogItemMessage *dimP)
{
    if (!takesSymbolMessage(dimP))
        return;
    long index = 0;
    mdlDialog_itemGetUserValue(&index, dimP->db, dimP->itemIndex);
    if (index < 0 || index > 2)
        return;
    enableNextTwo(dimP, lbgd->symbolsOn && lbgd->symbolClass[index].on ? 1 : 0);
}

void markerFeature_textHook(DialogItemMessage *dimP)
{
    if (!takesSymbolMessage(dimP))
        return;
    int index = -1;
    enableNextTwo(dimP, lbgd->symbolsOn && markerFeature(&index) ? 1 : 0);
}

void endPointMarkers_buttonHook(DialogItemMessage *dimP)
{
    if (dimP->messageType != DITEM_MESSAGE_BUTTON || dimP->u.button.buttonTrans != BUTTONTRANS_UP) {
        dimP->msgUnderstood = 0;
        return;
    }
    dimP->msgUnderstood = 1;
    long value = 0;
    mdlDialog_itemGetUserValue(&value, dimP->db, dimP->itemIndex);
    if (value == 1)
        endPoints_createMarkers();
    else
        endPoints_deleteMarkers();
}
