// Jobs the preview starts for its pages: placing them in the design at a
// data point, plotting them to plot files through the host's plotter, and
// exporting their form data into a spreadsheet workbook.
//
//   placement  preview_startPlacement: the dynamics draw the job's page
//              frames at the cursor; preview_placeAtPoint: page frames
//              from the point, corner crosses, each page fitted inside its
//              margins; when plotting each frame is recorded
//   plotting   plotPlaced: each recorded frame becomes the fence, is
//              plotted into its plot file, and the placed page goes again
//   export     preview_exportToExcel: the template copied to a workbook,
//              each page copied into a sheet of its own and filled
#include "zvlibpreview.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zvliberror.h"
#include "zvlibelement.h"
#include "zvlibmain.h"
#include "zvlibmatlist.h"
#include "zvlibprint.h"
#include "zvlibprintset.h"
#include "zvlibtext.h"
#include "zvlibupf.h"
#include "zvlibutil.h"
#include "zvlibwin32.h"

namespace {

constexpr int STATUS_FIELD = 0;
constexpr int STATUS_LIST = 20003;
constexpr int STATUS_DONE = 0;
constexpr int STATUS_PAGE = 1;
constexpr int STATUS_PLOT_INFO = 14;
constexpr int MSG_LIST = 20005;
constexpr int BOX_ERROR = 17;
constexpr int BOX_INFO = 68;
constexpr int MSG_NO_TEMPLATE = 22;
constexpr int MSG_NO_PROGRAM = 23;
constexpr int MSG_NOT_STARTED = 24;
constexpr int MSG_NO_CONNECTION = 25;
constexpr int MSG_NO_EXTERNAL = 26;
constexpr int MSG_NOT_PLOTTED = 27;
constexpr int MSG_NOT_OPENED = 29;
constexpr int MSG_NOT_SAVED = 30;
constexpr int MSG_NOT_NAMED = 35; // the page, the sheet name
constexpr size_t SHEET_NAME_CHARS = 31;
constexpr int LANG_PROMPT = 35;
constexpr int LANG_WORKBOOK_TITLE = 36;
constexpr int WORKBOOK_FILE_DIALOG = -20004;
constexpr int PLACEMENT_STATE = 20005;
constexpr int CONNECT_TRIES = 10;
constexpr int CONNECT_WAIT_TICKS = 120;
constexpr double CROSS_ARM = 2.0; // master units each way from a corner
constexpr const char *SPREADSHEET_PROGRAM = "C:\\Program Files\\Microsoft Office\\Office\\excel.exe";
constexpr int PLOT_FENCE_POINTS = 5;
constexpr int PAGENAME_LEN = 256;

// One page of a plotting run.
struct Placement {
    DPoint3d corners[PLOT_FENCE_POINTS]; // the paper rectangle, closed, design coordinates
    uint32_t filePos = 0;                // placed page element; 0 while none
    int view = 0;
    char name[PAGENAME_LEN] = "";
};

struct PlacementState {
    bool plotting = false;
    std::vector<Placement> records;
};
PlacementState placing;

MdlPlotDescr *plotDescr()
{
    zvlibGlobalData *g = zvlibMain_findGlobalDataP();
    return g != nullptr ? static_cast<MdlPlotDescr *>(g->plotDescriptor) : nullptr;
}

double uor(double master)
{
    const double *v = zvlibUtil_masterToUORP(master);
    return v != nullptr ? *v : master;
}

int32_t *printJob()
{
    zvlibGlobalData *g = zvlibMain_findGlobalDataP();
    return g != nullptr && g->dialogData != nullptr ? g->dialogData->printJob : nullptr;
}

// A cross of two lines along the view's axes (the columns of toDesign).
void addCross(const DPoint3d &c, const Transform &toDesign, uint32_t group)
{
    const double arm = uor(CROSS_ARM);
    for (int axis = 0; axis < 2; axis++) {
        const DPoint3d d{toDesign.form3d[0][axis] * arm, toDesign.form3d[1][axis] * arm,
                         toDesign.form3d[2][axis] * arm};
        const DPoint3d pts[2] = {{c.x - d.x, c.y - d.y, c.z - d.z}, {c.x + d.x, c.y + d.y, c.z + d.z}};
        MSElement el;
        if (mdlLine_create(&el, nullptr, pts) != 0)
            continue;
        mdlElement_setProperties(&el, nullptr, &group, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (mdlElement_add(&el) != 0)
            mdlElement_display(&el, 0);
    }
}

// The pages are laid out along the axes of the view the point was given
// in, from the point: local (x, y) is point + x * axis 1 + y * axis 2.
Transform viewTransform(const DPoint3d &point, int view)
{
    Transform t{};
    MdlViewExtent extent;
    RotMatrix r{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    if (mdlhost_viewGetExtent(view, &extent) == 0)
        r = extent.rotation;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            t.form3d[i][j] = r.form3d[j][i];
    }
    t.form3d[0][3] = point.x, t.form3d[1][3] = point.y, t.form3d[2][3] = point.z;
    return t;
}

DPoint3d apply(const Transform &t, const DPoint3d &p)
{
    return {t.form3d[0][0] * p.x + t.form3d[0][1] * p.y + t.form3d[0][2] * p.z + t.form3d[0][3],
            t.form3d[1][0] * p.x + t.form3d[1][1] * p.y + t.form3d[1][2] * p.z + t.form3d[1][3],
            t.form3d[2][0] * p.x + t.form3d[2][1] * p.y + t.form3d[2][2] * p.z + t.form3d[2][3]};
}

// The paper of a page in design units: its millimetres as master units,
// turned for an always-turned orientation.
bool pageSize(double &width, double &height)
{
    const zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    if (d == nullptr)
        return false;
    width = uor(d->paperWidth), height = uor(d->paperHeight);
    if (d->orientation == 0)
        std::swap(width, height);
    return true;
}

// The closed paper rectangle that hangs from origin: (0, -height) to
// (width, 0) about it.
void paperFrame(const DPoint3d &origin, double width, double height, DPoint3d rect[PLOT_FENCE_POINTS])
{
    rect[0] = {origin.x, origin.y - height, origin.z};
    rect[1] = {origin.x + width, origin.y - height, origin.z};
    rect[2] = {origin.x + width, origin.y, origin.z};
    rect[3] = {origin.x, origin.y, origin.z};
    rect[4] = rect[0];
}

// Calls fn(page, origin) for the pages first to last laid out from the
// point (view coordinates): along a row to the right, rows downwards.
template <class Fn> void forEachFrame(int first, int last, double width, double height, Fn fn)
{
    const int perRow = 1;
    DPoint3d origin{0, 0, 0};
    for (int page = first, inRow = 0; page <= last; page++) {
        fn(page, origin);
        if (++inRow < perRow) {
            origin.x += width;
        } else {
            inRow = 0;
            origin.x = 0;
            origin.y -= height;
        }
    }
}

// Places one page in the rectangle that hangs from origin (view
// coordinates; toDesign takes them into the design).
void placePage(int page, const DPoint3d &origin, double width, double height, const Transform &toDesign, int view)
{
    zvlibGlobalData *g = zvlibMain_findGlobalDataP();
    const zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    const char *name = preview_pageName(page);
    if (g == nullptr || d == nullptr || name == nullptr)
        return;
    DPoint3d rect[PLOT_FENCE_POINTS];
    paperFrame(origin, width, height, rect);
    DPoint3d corners[PLOT_FENCE_POINTS];
    for (int i = 0; i < PLOT_FENCE_POINTS; i++)
        corners[i] = apply(toDesign, rect[i]);
    Placement *rec = nullptr;
    if (placing.plotting) {
        rec = &placing.records.emplace_back();
        std::copy(corners, corners + PLOT_FENCE_POINTS, rec->corners);
        rec->view = view;
        zvlib::copyText(rec->name, sizeof rec->name, name);
    } else {
        uint32_t group = zvlibUtil_newGraphicGroup();
        for (int i = 0; i < 4; i++)
            addCross(corners[i], toDesign, group);
    }
    DPoint3d inner[PLOT_FENCE_POINTS];
    std::copy(rect, rect + PLOT_FENCE_POINTS, inner);
    inner[0].x += uor(d->leftMargin), inner[0].y += uor(d->bottomMargin);
    inner[2].x -= uor(d->rightMargin), inner[2].y -= uor(d->topMargin);
    zvlib::copyText(g->pageName, sizeof g->pageName, name);
    MSElementDescr *dscr = nullptr;
    preview_callPageFunction(page, &dscr, placing.plotting ? 0 : 1);
    if (dscr == nullptr)
        return; // nothing to place for a page the application gives no drawing of
    if (zvlibElemDscr_placeElementDescr(inner, 1, dscr) == 0 && mdlElmdscr_transform(dscr, &toDesign) == 0) {
        uint32_t pos = mdlElmdscr_add(dscr);
        if (pos != 0)
            mdlElmdscr_display(dscr, 0, 0);
        if (rec != nullptr)
            rec->filePos = pos;
    }
    mdlElmdscr_freeAll(&dscr);
}

void freePlot()
{
    placing.records.clear();
    zvlibGlobalData *g = zvlibMain_findGlobalDataP();
    if (g == nullptr)
        return;
    auto *plot = static_cast<MdlPlotDescr *>(g->plotDescriptor);
    mdlPlot_free(&plot);
    g->plotDescriptor = nullptr;
}

void deletePlaced(uint32_t pos)
{
    MSElementDescr *dscr = nullptr;
    if (mdlElmdscr_read(&dscr, pos, 0, 0, nullptr) > 0 && dscr != nullptr)
        mdlElmdscr_undoableDelete(dscr, pos, 1);
    mdlElmdscr_freeAll(&dscr);
}

// Plots one placed page; false when it was not plotted.  target gets where
// the plot went (its file, else the system printer).
bool plotOne(MdlPlotDescr *plot, const zvlibPrinterSetupData *d, const Placement &rec, char *target,
             size_t targetSize)
{
    target[0] = '\0';
    if (plot == nullptr || d == nullptr)
        return false;
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    int rc = mdlFence_fromPoints(rec.corners, PLOT_FENCE_POINTS, placing.records[0].view);
    mdlCurrTrans_end();
    char file[MDLHOST_MAXFILELENGTH] = "";
    const char *setting = nullptr;
    if (mdlPlot_printsToSystemPrinter(plot))
        file[0] = '\0';
    else if (mdlPlot_hasOutputNameSetting(plot, &setting) && setting != nullptr && setting[0] != '\0')
        zvlib::copyText(file, sizeof file, setting);
    else
        preview_plotFileName(file, sizeof file, rec.name, mdlPlot_getFileExtension(plot));
    const char *printer = mdlPlot_getSystemPrinterName(plot);
    zvlib::copyText(target, targetSize, file[0] != '\0' ? file : printer != nullptr ? printer : "");
    if (rc != 0 || mdlPlot_setFence(plot) != 0)
        return false;
    mdlPlot_setCopies(plot, std::max(d->copies, 1));
    mdlPlot_maximize(plot);
    mdlPlot_setOutputName(plot, file);
    return mdlPlot_plot(plot) == 0;
}

void plotPlaced()
{
    const zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    MdlPlotDescr *plot = plotDescr();
    int placed = 0, failed = 0;
    char firstPage[PAGENAME_LEN] = "", firstTarget[MDLHOST_MAXFILELENGTH] = "";
    for (Placement &rec : placing.records) {
        if (rec.filePos == 0)
            continue;
        placed++;
        char target[MDLHOST_MAXFILELENGTH];
        if (!plotOne(plot, d, rec, target, sizeof target) && failed++ == 0) {
            zvlib::copyText(firstPage, sizeof firstPage, rec.name);
            zvlib::copyText(firstTarget, sizeof firstTarget, target);
        }
        deletePlaced(rec.filePos);
    }
    freePlot();
    mdlFence_clear();
    // A page that was not plotted must not pass for plotted.
    if (failed > 0)
        zvlibError_rscMsgBoxPrintf(BOX_ERROR, MSG_LIST, MSG_NOT_PLOTTED, failed, placed, firstPage, firstTarget);
}

// ---- the spreadsheet ------------------------------------------------------------------

bool fileExists(const char *path)
{
    char local[MDLHOST_MAXFILELENGTH];
    return mdlhost_mapPath(local, sizeof local, path)[0] != '\0' && access(local, F_OK) == 0;
}

// Sends "[NAME(args)]" with each text quoted; false when it does not fit
// or the spreadsheet refused it.
bool send(const char *name, std::initializer_list<const char *> texts)
{
    std::string command = std::string("[") + name + "(";
    bool first = true;
    for (const char *t : texts) {
        char quoted[ZVLIB_DDE_COMMAND_LEN];
        if (zvlibWin32_DdeQuote(quoted, sizeof quoted, t) != 0)
            return false;
        command += first ? "" : ",";
        command += quoted;
        first = false;
    }
    command += ")]";
    if (command.size() >= ZVLIB_DDE_COMMAND_LEN)
        return false;
    return zvlibWin32_DdeSendMessage(command.c_str()) == 0;
}

bool sameSheetName(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (zvlib::upperLatin1(a[i]) != zvlib::upperLatin1(b[i]))
            return false;
    return true;
}

// A page's name as a sheet may be named: no character sheets refuse
// ([]:*?/\ and control characters become '_', as do quotes at either
// end), at most 31 characters, and none that an earlier sheet of the
// workbook took (case does not count), made different by " (2)" ....
std::string sheetNameFor(const char *page, const std::vector<std::string> &taken)
{
    std::string name;
    for (const char *p = page; *p != '\0'; p++)
        name += strchr("[]:*?/\\", *p) != nullptr || static_cast<unsigned char>(*p) < 0x20 ? '_' : *p;
    if (name.empty())
        name = "_";
    if (name.size() > SHEET_NAME_CHARS)
        name.resize(SHEET_NAME_CHARS);
    if (name.front() == '\'')
        name.front() = '_';
    if (name.back() == '\'')
        name.back() = '_';
    auto isTaken = [&](const std::string &n) {
        return std::any_of(taken.begin(), taken.end(), [&](const std::string &t) { return sameSheetName(t, n); });
    };
    std::string candidate = name;
    for (int n = 2; isTaken(candidate); n++) {
        std::string suffix = " (" + std::to_string(n) + ")";
        std::string base = name.substr(0, SHEET_NAME_CHARS - suffix.size());
        if (!base.empty() && base.back() == '\'')
            base.back() = '_';
        candidate = base + suffix;
    }
    return candidate;
}

// The form data's placeholders left on a sheet (%NN%name, of the shape the
// export filled) are cleared; a '%' of the sheet's own text stays.
void clearPlaceholders()
{
    int nameLength = 0, digits = 0;
    matList_excelPlaceholderShape(&nameLength, &digits);
    if (nameLength <= 0)
        return;
    for (int d = 2; d <= digits; d++) {
        std::string pattern = "%" + std::string(size_t(d), '?') + "%" + std::string(size_t(nameLength), '?');
        char empty[1] = "";
        zvlibWin32_DdeReplaceText(pattern.c_str(), empty);
    }
}

bool connectSpreadsheet()
{
    if (zvlibWin32_DdeInitialize("Excel", "system") == 0)
        return true;
    if (zvlibUtil_mdlExternalNotAvailable()) {
        zvlibError_rscMsgBoxPrintf(BOX_ERROR, MSG_LIST, MSG_NO_EXTERNAL);
        return false;
    }
    if (!fileExists(SPREADSHEET_PROGRAM)) {
        zvlibError_rscMsgBoxPrintf(BOX_ERROR, MSG_LIST, MSG_NO_PROGRAM, SPREADSHEET_PROGRAM);
        return false;
    }
    int status = ZVLIB_NO_WAIT;
    if (zvlibExternal_executeProgram(SPREADSHEET_PROGRAM, "/e", &status) != 0) {
        zvlibError_rscMsgBoxPrintf(BOX_ERROR, MSG_LIST, MSG_NOT_STARTED);
        return false;
    }
    for (int i = 0; i < CONNECT_TRIES; i++) {
        zvlibUtil_waitTicks(CONNECT_WAIT_TICKS);
        if (zvlibWin32_DdeInitialize("Excel", "system") == 0)
            return true;
    }
    zvlibError_rscMsgBoxPrintf(BOX_ERROR, MSG_LIST, MSG_NO_CONNECTION);
    return false;
}

} // namespace

const char *preview_paperName(int paperCode)
{
    static const char *const names[] = {"A0", "A1", "A2", "A3", "A4", "A5"};
    return paperCode >= 1 && paperCode <= 12 ? names[(paperCode - 1) / 2] : "A4";
}

MdlPlotDescr *preview_plotDescriptor(int make)
{
    zvlibGlobalData *g = zvlibMain_findGlobalDataP();
    const zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    if (g == nullptr)
        return nullptr;
    if (g->plotDescriptor == nullptr && make && d != nullptr) {
        MdlPlotDescr *plot = nullptr;
        if (mdlPlot_create(&plot, d->plotterFile) == 0)
            g->plotDescriptor = plot;
    }
    return static_cast<MdlPlotDescr *>(g->plotDescriptor);
}

char *preview_plotFileName(char *result, size_t resultSize, const char *pageName, const char *extension)
{
    if (result == nullptr || resultSize == 0)
        return result;
    result[0] = '\0';
    char folder[MDLHOST_MAXFILELENGTH] = "";
    if (mdlSystem_getCfgVar(folder, "MS_PLTFILES", int(sizeof folder)) != 0)
        mdlSystem_getCfgVar(folder, "MS_TMP", int(sizeof folder));
    char base[MDLHOST_MAXFILELENGTH] = "";
    mdlFile_parseName(tcbP != nullptr ? tcbP->dgnfilenm : "", nullptr, nullptr, base, nullptr);
    // A page name is no path: separators would put the file elsewhere.
    std::string page = pageName != nullptr ? pageName : "";
    for (char &c : page)
        if (c == '\\' || c == '/' || c == ':')
            c = '_';
    const char *ext = extension != nullptr ? extension : "";
    if (ext[0] == '.')
        ext++;
    std::string name = std::string(folder) + base + "_" + page + "." + (ext[0] != '\0' ? ext : "000");
    if (!zvlib::copyWhole(result, resultSize, name))
        result[0] = '\0';
    return result;
}

namespace {

// The placement command's data point places the job there; its reset
// gives the default command back.
int placementDataPoint(void)
{
    DPoint3d point{};
    int view = 0;
    if (mdlState_getDataPoint(&point, &view) == 0)
        preview_placeAtPoint(&point, view);
    return 0;
}

int placementReset(void)
{
    mdlState_startDefaultCommand();
    return 0;
}

// The dynamics show the job's page frames where the data point would put
// them, so the user sees where the pages go before placing them.
int placementDynamics(void)
{
    DPoint3d point{};
    int view = 0, first = 0, last = -1;
    double width = 0, height = 0;
    if (mdlState_getCursorPoint(&point, &view) != 0 || !preview_jobPages(&first, &last) || !pageSize(width, height))
        return 0;
    // More frames than the screen keeps would only be drawn to be dropped.
    last = std::min(last, first + MDLHOST_TRANSIENT_MAX - 1);
    const Transform toDesign = viewTransform(point, view);
    forEachFrame(first, last, width, height, [&](int, const DPoint3d &origin) {
        DPoint3d rect[PLOT_FENCE_POINTS];
        paperFrame(origin, width, height, rect);
        for (DPoint3d &p : rect)
            p = apply(toDesign, p);
        MSElement el;
        if (mdlLineString_create(&el, nullptr, rect, PLOT_FENCE_POINTS) == 0)
            mdlElement_display(&el, MDLHOST_DRAW_DYNAMICS);
    });
    return 0;
}

} // namespace

void preview_startPlacement(int plotting)
{
    placing.plotting = plotting != 0;
    if (placing.plotting)
        zvlibError_rscMsgBoxPrintf(BOX_INFO, STATUS_LIST, STATUS_PLOT_INFO);
    mdlState_startPrimitive(PLACEMENT_STATE, LANG_PROMPT);
    mdlState_setFunction(MDLSTATE_DATAPOINT, placementDataPoint);
    mdlState_setFunction(MDLSTATE_RESET, placementReset);
    mdlState_setFunction(MDLSTATE_DYNAMICS, placementDynamics);
}

int preview_placeAtPoint(const DPoint3d *point, int view)
{
    zvlibGlobalData *g = zvlibMain_findGlobalDataP();
    const zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    int first = 0, last = -1;
    if (point == nullptr || g == nullptr || d == nullptr || !preview_jobPages(&first, &last)) {
        mdlState_startDefaultCommand();
        return ZVLIB_FAILURE;
    }
    double width = 0, height = 0;
    pageSize(width, height);
    if (placing.plotting)
        placing.records.clear();
    const Transform toDesign = viewTransform(*point, view);
    forEachFrame(first, last, width, height, [&](int page, const DPoint3d &origin) {
        placePage(page, origin, width, height, toDesign, view);
    });
    zvlib::copyText(g->pageName, sizeof g->pageName, preview_pageName(g->previewCurrentPage));
    if (placing.plotting)
        plotPlaced();
    mdlState_startDefaultCommand();
    return 0;
}

int preview_plotPages(void)
{
    const zvlibPrinterSetupData *d = zvlibPrintSet_getDataP();
    if (d == nullptr)
        return ZVLIB_FAILURE;
    // The plotter file may have changed since the last run.
    freePlot();
    MdlPlotDescr *plot = preview_plotDescriptor(1);
    if (plot == nullptr)
        return ZVLIB_FAILURE;
    mdlPlot_setPaperName(plot, preview_paperName(d->paperCode));
    mdlPlot_setUnits(plot, MDLPLOT_UNITS_MM);
    mdlPlot_setViewFlags(plot, 0);
    int action = ACTIONBUTTON_CANCEL;
    if (mdlDialog_openModal(&action, nullptr, ZVLIB_PRINT_DIALOG) != 0 || action != ACTIONBUTTON_OK) {
        freePlot();
        return ZVLIB_FAILURE;
    }
    preview_startPlacement(1);
    return 0;
}

void preview_exportToExcel(void)
{
    zvlibGlobalData *g = zvlibMain_findGlobalDataP();
    int32_t *job = printJob();
    if (g == nullptr || g->dialogData == nullptr || job == nullptr)
        return;
    const char *templatePath = g->dialogData->excelTemplate;
    const char *sheet = g->dialogData->excelSheet;
    if (!fileExists(templatePath)) {
        zvlibError_rscMsgBoxPrintf(BOX_ERROR, MSG_LIST, MSG_NO_TEMPLATE, templatePath);
        return;
    }
    char path[MDLHOST_MAXFILELENGTH];
    if (zvlibUpf_defFileCreate(path, nullptr, "*.xls", "ZV_DIR", zvlibUtil_getLanguageText(LANG_WORKBOOK_TITLE),
                               WORKBOOK_FILE_DIALOG) != ACTIONBUTTON_OK)
        return;
    if (mdlFile_copy(path, templatePath) != 0)
        return;
    char name[MDLHOST_MAXFILELENGTH], ext[MDLHOST_MAXFILELENGTH];
    mdlFile_parseName(path, nullptr, nullptr, name, ext);
    std::string workbook = std::string(name) + ext;
    if (!connectSpreadsheet())
        return;
    // No spreadsheet window shows its own error here: a template the
    // spreadsheet cannot read would leave an unfilled copy without a word.
    if (!send("open", {path})) {
        zvlibError_rscMsgBoxPrintf(BOX_ERROR, MSG_LIST, MSG_NOT_OPENED, templatePath);
        zvlibWin32_DdeDisconnect();
        return;
    }
    zvlibWin32_DdeSendMessage("[OPTIONS.GENERAL(2)]");
    zvlibWin32_DdeSendMessage("[OPTIONS.VIEW(,,,,,,,,,,,,,,FALSE)]");
    int first = 0, last = -1;
    std::string firstExported;
    // The sheet names given so far, the template's among them: a page
    // whose name a sheet cannot have, or that an earlier page's sheet
    // took, would otherwise leave its values in another page's sheet.
    // The template's copy is found by the name the spreadsheet gives it,
    // so no page's sheet may have that name either.
    std::vector<std::string> taken{sheet, std::string(sheet) + " (2)"};
    if (preview_jobPages(&first, &last)) {
        for (int page = first; page <= last; page++) {
            const char *pageName = preview_pageName(page);
            if (pageName == nullptr)
                break;
            mdlOutput_rscPrintf(STATUS_FIELD, STATUS_LIST, STATUS_PAGE, pageName);
            const std::string sheetName = sheetNameFor(pageName, taken);
            std::string copy = std::string(sheet) + " (2)";
            send("WORKBOOK.COPY", {sheet, workbook.c_str()});
            send("WORKBOOK.ACTIVATE", {copy.c_str()});
            if (!send("WORKBOOK.NAME", {copy.c_str(), sheetName.c_str()})) {
                zvlibError_rscMsgBoxPrintf(BOX_ERROR, MSG_LIST, MSG_NOT_NAMED, pageName, sheetName.c_str());
                break;
            }
            taken.push_back(sheetName);
            if (firstExported.empty())
                firstExported = sheetName;
            zvlibWin32_DdeSendMessage("[SELECT(\"R100C1\")]");
            zvlibMatList_setExportToExcel(1);
            int rc = preview_callPageFunction(page, nullptr, 0);
            zvlibMatList_setExportToExcel(0);
            clearPlaceholders();
            zvlibWin32_DdeSendMessage("[CLEAR(1)]");
            zvlibWin32_DdeSendMessage("[SELECT(\"R1C1\")]");
            if (rc != 0)
                break;
        }
    }
    mdlOutput_rscPrintf(STATUS_FIELD, STATUS_LIST, STATUS_DONE);
    send("WORKBOOK.MOVE", {sheet, workbook.c_str()});
    if (!firstExported.empty())
        send("WORKBOOK.ACTIVATE", {firstExported.c_str()});
    zvlibWin32_DdeSendMessage("[OPTIONS.GENERAL(1)]");
    zvlibWin32_DdeSendMessage("[OPTIONS.VIEW(,,,,,,,,,,,,,,TRUE)]");
    const bool saved = zvlibWin32_DdeSendMessage("[SAVE()]") == 0;
    zvlibWin32_DdeDisconnect();
    if (!saved)
        zvlibError_rscMsgBoxPrintf(BOX_ERROR, MSG_LIST, MSG_NOT_SAVED, path);
}
