// Keyins, the input queue and one turn of the host loop.
//
//   keyins      the host's own keyins (exit, design open/close, view fit,
//               fence, lock fence, point, cursor, reset, select, dialog
//               print/do, undo, answer, type, %, browse, gis
//               create/open/close/feature/current, mdl
//               load/unload/command/keyin), else the command tables
//   queue       keyins and commands queued by applications
//   loop        pending unloads, timers, queued input
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app_int.h"
#include "app/mdlapp.h"
#include "dgn/mdldgn.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "dlg/mdldlg.h"
#include "gis/mdlgis.h"
#include "sys/mdlsys.h"
#include "base/text_host.h"
#include "sys/sys_host.h"

namespace {

bool exitRequested = false;

struct Word {
    std::string_view text;
    size_t end; // offset just after the word
};

std::vector<Word> words(std::string_view s, size_t most)
{
    std::vector<Word> out;
    for (size_t i = 0; i < s.size() && out.size() < most;) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            i++;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            i++;
        if (i > start)
            out.push_back({s.substr(start, i - start), i});
    }
    return out;
}

std::string restAfter(std::string_view s, size_t at)
{
    std::string_view r = s.substr(at);
    while (!r.empty() && (r.front() == ' ' || r.front() == '\t'))
        r.remove_prefix(1);
    return std::string(r);
}

bool isOrigin(const std::string &w)
{
    return w == MDLHOST_ORIGIN_USER || w == MDLHOST_ORIGIN_INITAPPS || w == MDLHOST_ORIGIN_DGNAPPS;
}

int loadKeyin(std::string_view keyin, size_t nameEnd, std::string_view name, std::string *why)
{
    std::vector<std::string> args = mdlhost::splitArguments(restAfter(keyin, nameEnd).c_str());
    std::string origin = MDLHOST_ORIGIN_USER;
    if (!args.empty() && isOrigin(args.front())) {
        origin = args.front();
        args.erase(args.begin());
    }
    std::vector<const char *> argp;
    for (const std::string &a : args)
        argp.push_back(a.c_str());
    if (mdlhost::loadApplication(std::string(name).c_str(), origin.c_str(), int(argp.size()), argp.data(), why) != 0)
        return MDLHOST_KEYIN_FAILED;
    return MDLHOST_KEYIN_OK;
}

int unloadKeyin(const std::string &task, std::string *why)
{
    MdlDesc *desc = mdlSystem_findMdlDesc(task.c_str());
    if (desc == nullptr) {
        *why = "no task " + task + " is loaded";
        return MDLHOST_KEYIN_FAILED;
    }
    // A refusal is the application's answer, not a failed keyin.
    if (mdlhost::unloadApplication(desc, MDLHOST_UNLOAD_USER) == mdlhost::UnloadResult::Refused)
        toolSubsystem_printf("mdl unload %s: the application refused to unload\n", task.c_str());
    return MDLHOST_KEYIN_OK;
}

// A file that cannot be shown is said on the text window; the keyin itself
// did what it could.  A name in double quotes is the name without them, so
// a path with blanks can be given either way.
int typeKeyin(std::string file)
{
    if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
        file = file.substr(1, file.size() - 2);
    FILE *fp = dlmSystem_mdlFopen(file.c_str(), "r");
    if (fp == nullptr) {
        toolSubsystem_printf("type: cannot open %s: %s\n", file.c_str(), strerror(errno));
        return MDLHOST_KEYIN_OK;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf - 1, fp)) > 0) {
        buf[n] = '\0';
        toolSubsystem_printf("%s", buf);
    }
    if (ferror(fp))
        toolSubsystem_printf("type: cannot read %s: %s\n", file.c_str(), strerror(errno));
    dlmSystem_mdlFclose(fp);
    return MDLHOST_KEYIN_OK;
}

// "% PATH", "browse file PATH", "browse url ADDRESS": handed to the program
// MDLHOST_OPENER names (with its own arguments first) as one argument,
// never through a shell, and waited for: an opener hands over and returns,
// as xdg-open does.  Without one, or when it does not start, the text
// window says what would have opened.
int openKeyin(const std::string &target, bool isFile)
{
    if (target.empty()) {
        toolSubsystem_printf("Nothing to open\n");
        return MDLHOST_KEYIN_OK;
    }
    std::string local = isFile ? mdlhost::mappedPath(target.c_str()) : target;
    std::string opener;
    std::vector<std::string> words;
    if (!mdlhost::cfgLookup("MDLHOST_OPENER", opener) || !mdlhost::splitQuotedWords(opener.c_str(), words) ||
        words.empty()) {
        toolSubsystem_printf("Would open %s (no opener: define MDLHOST_OPENER)\n", local.c_str());
        return MDLHOST_KEYIN_OK;
    }
    std::vector<const char *> args;
    for (size_t i = 1; i < words.size(); i++)
        args.push_back(words[i].c_str());
    args.push_back(local.c_str());
    args.push_back(nullptr);
    MdlExternalProgram *process = nullptr;
    if (mdlExternal_extStartProgram(&process, words[0].c_str(), args.data()) != 0) {
        toolSubsystem_printf("Would open %s (the opener %s did not start)\n", local.c_str(), words[0].c_str());
        return MDLHOST_KEYIN_OK;
    }
    if (int status = mdlExternal_wait(process); status != 0)
        toolSubsystem_printf("The opener %s failed on %s (status %d)\n", words[0].c_str(), local.c_str(), status);
    return MDLHOST_KEYIN_OK;
}

int commandKeyin(const std::vector<MdlDesc *> &apps, std::string_view keyin, std::string *why)
{
    MdlDesc *owner = nullptr;
    uint32_t number = 0;
    size_t restAt = 0;
    if (!mdlhost::matchCommand(apps, keyin, owner, number, restAt)) {
        *why = "unknown keyin";
        return MDLHOST_KEYIN_UNKNOWN;
    }
    return mdlhost::runCommand(owner, number, std::string(keyin.substr(restAt)).c_str(), why);
}

// "mdl keyin TASK KEYIN": KEYIN from TASK's command table only.  Applications
// send these for tasks that may be missing, so a task that is not loaded or
// has no such keyin is said on the text window rather than failing.
int taskKeyin(const std::string &task, const std::string &rest, std::string *why)
{
    MdlDesc *desc = mdlSystem_findMdlDesc(task.c_str());
    if (desc == nullptr) {
        toolSubsystem_printf("mdl keyin %s: the task %s is not loaded\n", task.c_str(), task.c_str());
        return MDLHOST_KEYIN_OK;
    }
    int rc = commandKeyin({desc}, rest, why);
    if (rc == MDLHOST_KEYIN_UNKNOWN) {
        toolSubsystem_printf("mdl keyin %s: %s is not a keyin of %s\n", task.c_str(), rest.c_str(), task.c_str());
        return MDLHOST_KEYIN_OK;
    }
    return rc;
}

// "answer modal ID STEPS": the steps of mdlhost_scriptModal for dialog ID
// (0 = any); "answer file [NAME]": the next file dialog takes NAME, or its
// default without one; "answer cancelfile": the next file dialog is
// cancelled; "answer filelist PATH;PATH...": the next file-list editor
// ends with OK and those paths (none: the list as it is);
// "answer cancelfilelist": it is cancelled; "answer printer
// [PRINTER[;PAPER]]" ends the next system print dialog with OK and those
// (none: as they are), "answer cancelprinter" cancels it.
int answerKeyin(const std::vector<Word> &w, std::string_view keyin, std::string *why)
{
    std::string_view kind = w[1].text;
    if (mdlhost::sameName(kind, "modal") && w.size() >= 3) {
        int64_t dialogId = 0;
        if (!mdlhost::parseInt64(w[2].text, dialogId) || dialogId < INT_MIN || dialogId > INT_MAX) {
            *why = "not a dialog id: " + std::string(w[2].text);
            return MDLHOST_KEYIN_FAILED;
        }
        if (mdlhost_scriptModal(int(dialogId), restAfter(keyin, w[2].end).c_str()) != 0) {
            *why = "the dialog steps are malformed";
            return MDLHOST_KEYIN_FAILED;
        }
        return MDLHOST_KEYIN_OK;
    }
    if (mdlhost::sameName(kind, "file")) {
        mdlhost_scriptFileDialog(restAfter(keyin, w[1].end).c_str());
        return MDLHOST_KEYIN_OK;
    }
    if (mdlhost::sameName(kind, "cancelfile") && w.size() == 2) {
        mdlhost_scriptFileDialog(nullptr);
        return MDLHOST_KEYIN_OK;
    }
    if (mdlhost::sameName(kind, "filelist")) {
        mdlhost_scriptFileList(restAfter(keyin, w[1].end).c_str());
        return MDLHOST_KEYIN_OK;
    }
    if (mdlhost::sameName(kind, "cancelfilelist") && w.size() == 2) {
        mdlhost_scriptFileList(nullptr);
        return MDLHOST_KEYIN_OK;
    }
    if (mdlhost::sameName(kind, "printer")) {
        mdlhost_scriptPrintDialog(restAfter(keyin, w[1].end).c_str());
        return MDLHOST_KEYIN_OK;
    }
    if (mdlhost::sameName(kind, "cancelprinter") && w.size() == 2) {
        mdlhost_scriptPrintDialog(nullptr);
        return MDLHOST_KEYIN_OK;
    }
    *why = "answer modal ID STEPS, answer file [NAME], answer cancelfile, answer filelist [PATH;PATH...], answer "
           "cancelfilelist, answer printer [PRINTER[;PAPER]] or answer cancelprinter";
    return MDLHOST_KEYIN_FAILED;
}

// Each keyin or queued command is one transaction of the design files it
// writes.  (It is no undo step: the steps are the applications' undo
// groups, and a command may keep changes out of its group on purpose.)
struct CommandScope {
    CommandScope() { mdlhost_dgnBeginCommand(); }
    ~CommandScope() { mdlhost_dgnEndCommand(1); }
    CommandScope(const CommandScope &) = delete;
    CommandScope &operator=(const CommandScope &) = delete;
};

} // namespace

namespace {

using mdlhost::sameName;

std::string unquoted(std::string s)
{
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return s;
}

// "design open PATH" makes PATH the active design file and fits the open
// views to it, as a host shows a file it opens; "design close" closes it.
int designKeyin(const std::vector<Word> &w, std::string_view keyin, std::string *why)
{
    if (sameName(w[1].text, "close") && w.size() == 2) {
        mdlhost_closeDesignFile();
        return MDLHOST_KEYIN_OK;
    }
    if (!sameName(w[1].text, "open") || w.size() < 3) {
        *why = "design open PATH or design close";
        return MDLHOST_KEYIN_FAILED;
    }
    std::string path = unquoted(restAfter(keyin, w[1].end));
    if (int rc = mdlSystem_newDesignFile(path.c_str()); rc != 0) {
        *why = "cannot open the design file " + path + " (error " + std::to_string(rc) + ")";
        return MDLHOST_KEYIN_FAILED;
    }
    for (int v = 0; v < MDLHOST_NUM_VIEWS; v++)
        if (mdlView_isVisible(v))
            mdlView_fit(v, 0); // an empty design keeps the views as they are
    return MDLHOST_KEYIN_OK;
}

bool parseView(std::string_view text, int &view)
{
    int64_t v = -1;
    if (!mdlhost::parseInt64(text, v) || v < 0 || v >= MDLHOST_NUM_VIEWS)
        return false;
    view = int(v);
    return true;
}

// "X,Y" or "X,Y,Z" in master units of the active design.
bool parsePoint(std::string_view text, DPoint3d &p)
{
    std::vector<std::string> parts = mdlhost::splitAt(text, ',');
    double c[3] = {0, 0, 0};
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    for (size_t i = 0; i < parts.size(); i++)
        if (!mdlhost::parseDouble(mdlhost::trimmed(parts[i]), c[i]) || !std::isfinite(c[i]))
            return false;
    p = {c[0], c[1], c[2]};
    return true;
}

// Points and a view after a keyin's words: "[view N] X,Y[,Z] ...".  The
// view is the one given, else the first open one whose box holds the first
// point, else view 0.
bool pointsAndView(const std::vector<std::string> &args, std::vector<DPoint3d> &points, int &view, bool &viewGiven,
                   std::string *why)
{
    size_t i = 0;
    viewGiven = false;
    if (args.size() >= 2 && sameName(args[0], "view")) {
        if (!parseView(args[1], view)) {
            *why = "not a view (0 to 7): " + args[1];
            return false;
        }
        viewGiven = true;
        i = 2;
    }
    for (; i < args.size(); i++) {
        DPoint3d p{};
        if (!parsePoint(args[i], p)) {
            *why = "not a point X,Y or X,Y,Z: " + args[i];
            return false;
        }
        points.push_back(p);
    }
    return true;
}

// Points and lengths of these keyins are master units of the active model.
struct MasterUnits {
    MasterUnits()
    {
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
    }
    ~MasterUnits() { mdlCurrTrans_end(); }
    MasterUnits(const MasterUnits &) = delete;
    MasterUnits &operator=(const MasterUnits &) = delete;
};

int pickView(bool viewGiven, int view, const DPoint3d &at)
{
    if (viewGiven)
        return view;
    DPoint3d uor = at;
    mdlCurrTrans_transformPointArray(&uor, &uor, 1);
    int found = mdlhost_viewAtPoint(&uor);
    return found >= 0 ? found : 0;
}

// The locate tolerance: MDLHOST_LOCATE_TOLERANCE master units, else a
// hundredth of the view's width, as a few pixels of a screen would be.
double locateTolerance(int view)
{
    std::string text;
    double t = 0;
    if (mdlhost::cfgLookup("MDLHOST_LOCATE_TOLERANCE", text) && mdlhost::parseDouble(mdlhost::trimmed(text), t) &&
        std::isfinite(t) && t > 0)
        return t;
    MdlViewExtent extent{};
    if (mdlhost_viewGetExtent(view, &extent) != 0)
        return 1.0;
    double width = std::max(extent.delta.x, extent.delta.y) / 100.0;
    double uorPerMaster = mdlModelRef_getUorPerMaster(mdlModelRef_getActive());
    return width > 0 && uorPerMaster > 0 ? width / uorPerMaster : 1.0;
}

// The point and view of "[view N] X,Y[,Z]" (master units), view picked as
// pointsAndView says.
int onePoint(const std::vector<std::string> &args, DPoint3d &point, int &view, std::string *why)
{
    std::vector<DPoint3d> pts;
    bool viewGiven = false;
    if (!pointsAndView(args, pts, view, viewGiven, why))
        return MDLHOST_KEYIN_FAILED;
    if (pts.size() != 1) {
        *why = "one point X,Y or X,Y,Z is wanted";
        return MDLHOST_KEYIN_FAILED;
    }
    point = pts[0];
    view = pickView(viewGiven, view, point);
    return MDLHOST_KEYIN_OK;
}

std::string notLocated(int rc, const DPoint3d &at, int view)
{
    if (rc == DGNERR_NOMODEL)
        return "no design file is open";
    char text[128];
    snprintf(text, sizeof text, "%.17g,%.17g", at.x, at.y);
    return "no element found at " + std::string(text) + " in view " + std::to_string(view);
}

// The element a point locates, "[view N] X,Y[,Z]", without a command seeing
// it.
int locateAt(const std::vector<std::string> &args, uint32_t &pos, std::string *why)
{
    DPoint3d point{};
    int view = 0;
    MasterUnits units;
    if (int rc = onePoint(args, point, view, why); rc != MDLHOST_KEYIN_OK)
        return rc;
    int rc = mdlhost_locateElement(&pos, &point, locateTolerance(view), view);
    if (rc != 0) {
        *why = notLocated(rc, point, view);
        return MDLHOST_KEYIN_FAILED;
    }
    return MDLHOST_KEYIN_OK;
}

void sayLocated(uint32_t pos)
{
    MSElement *el = static_cast<MSElement *>(malloc(sizeof(MSElement)));
    int type = 0;
    if (el != nullptr && mdlElement_read(el, MDLHOST_NO_MODEL, pos) == 0)
        type = mdlElement_getType(el);
    free(el);
    toolSubsystem_printf("Located element of type %d at position %u\n", type, unsigned(pos));
}

// "point [view N] X,Y[,Z]": a data point for the running command.
int pointKeyin(std::string_view keyin, size_t at, std::string *why)
{
    DPoint3d point{}, uor{};
    int view = 0;
    double tolerance = 0;
    {
        MasterUnits units;
        if (int rc = onePoint(mdlhost::splitBlankWords(restAfter(keyin, at)), point, view, why);
            rc != MDLHOST_KEYIN_OK)
            return rc;
        uor = point;
        mdlCurrTrans_transformPointArray(&uor, &uor, 1);
        mdlCnv_masterToUOR(&tolerance, locateTolerance(view), MDLHOST_NO_MODEL);
    }
    // The command's functions see the data point as a view gives it, in
    // the default coordinates.
    const int kind = mdlhost_commandKind();
    uint32_t pos = 0;
    int rc = mdlhost_dataPoint(&uor, view, tolerance, &pos);
    if (rc != 0) {
        *why = kind == MDLHOST_COMMAND_FENCE ? "the fence was not processed (error " + std::to_string(rc) + ")"
                                             : notLocated(rc, point, view);
        return MDLHOST_KEYIN_FAILED;
    }
    if (kind != MDLHOST_COMMAND_FENCE)
        sayLocated(pos);
    return MDLHOST_KEYIN_OK;
}

// "cursor [view N] X,Y[,Z]": the cursor moves there, and the running
// command's dynamics draw at it.
int cursorKeyin(std::string_view keyin, size_t at, std::string *why)
{
    DPoint3d point{};
    int view = 0;
    {
        MasterUnits units;
        if (int rc = onePoint(mdlhost::splitBlankWords(restAfter(keyin, at)), point, view, why);
            rc != MDLHOST_KEYIN_OK)
            return rc;
        mdlCurrTrans_transformPointArray(&point, &point, 1);
    }
    mdlhost_cursorMove(&point, view);
    return MDLHOST_KEYIN_OK;
}

// "select list": the selection set's size and positions on the text
// window, so that a script shows what a command selected.
int listSelection()
{
    uint32_t *positions = nullptr;
    DgnModelRefP *models = nullptr;
    int count = 0;
    if (mdlSelect_isActive())
        mdlSelect_returnPositions(&positions, &models, &count);
    std::string line = "Selection set: " + std::to_string(count) + (count == 1 ? " element" : " elements");
    for (int i = 0; positions && i < count; ++i)
        line += (i > 0 ? ", " : count == 1 ? " at position " : " at positions ") + std::to_string(positions[i]);
    toolSubsystem_printf("%s\n", line.c_str());
    dlmSystem_mdlFree(positions);
    dlmSystem_mdlFree(models);
    return MDLHOST_KEYIN_OK;
}

// "select point [view N] X,Y[,Z]" adds the element the point locates to the
// selection set, "select position N" the element at position N of the
// active model, "select clear" empties the set, "select list" shows it.
int selectKeyin(const std::vector<Word> &w, std::string_view keyin, std::string *why)
{
    std::vector<std::string> args = mdlhost::splitBlankWords(restAfter(keyin, w[1].end));
    uint32_t pos = 0;
    if (sameName(w[1].text, "clear") && args.empty()) {
        mdlSelect_freeAll();
        return MDLHOST_KEYIN_OK;
    }
    if (sameName(w[1].text, "list") && args.empty())
        return listSelection();
    if (sameName(w[1].text, "point")) {
        if (int rc = locateAt(args, pos, why); rc != MDLHOST_KEYIN_OK)
            return rc;
    } else if (sameName(w[1].text, "position") && args.size() == 1) {
        if (!mdlhost::parseUint32(args[0], pos, 10) || pos == 0) {
            *why = "not a file position: " + args[0];
            return MDLHOST_KEYIN_FAILED;
        }
    } else {
        *why = "select point [view N] X,Y, select position N, select clear or select list";
        return MDLHOST_KEYIN_FAILED;
    }
    if (int rc = mdlSelect_addElement(pos, MDLHOST_NO_MODEL, nullptr, 0); rc != 0) {
        *why = rc == DGNERR_NOMODEL ? "no design file is open" : "no element at position " + std::to_string(pos);
        return MDLHOST_KEYIN_FAILED;
    }
    return MDLHOST_KEYIN_OK;
}

// "dialog print ID": the newest open dialog of that id, as a user reads
// it: its title, then each shown item that holds a value or a text, with
// its label; a text of several lines keeps its lines.  "dialog do ID
// STEPS": the steps of mdlhost_dialogDo on it, as a user would act (press
// a button, type into a field).
int dialogKeyin(const std::vector<Word> &w, std::string_view keyin, std::string *why)
{
    std::string rest = restAfter(keyin, w[1].end);
    std::vector<Word> idWord = words(rest, 1);
    bool print = sameName(w[1].text, "print");
    std::string steps = idWord.empty() ? "" : restAfter(rest, idWord[0].end);
    long id = 0;
    char *end = nullptr;
    std::string idText = idWord.empty() ? "" : std::string(idWord[0].text);
    if (!idText.empty())
        id = strtol(idText.c_str(), &end, 10);
    if (idText.empty() || *end || id < INT_MIN || id > INT_MAX || print != steps.empty()) {
        *why = "dialog print ID or dialog do ID STEPS";
        return MDLHOST_KEYIN_FAILED;
    }
    MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, int(id), nullptr);
    if (db == nullptr) {
        *why = "no dialog " + idText + " is open";
        return MDLHOST_KEYIN_FAILED;
    }
    if (!print) {
        if (mdlhost_dialogDo(db, steps.c_str()) != 0) {
            *why = "the steps were refused (see the text window)";
            return MDLHOST_KEYIN_FAILED;
        }
        return MDLHOST_KEYIN_OK;
    }
    const char *title = mdlWindow_titleGet(db);
    toolSubsystem_printf("Dialog %ld: %s\n", id, title ? title : "");
    for (int i = 0; i < mdlDialog_itemCount(db); ++i) {
        DialogItem *item = mdlDialog_itemGetByIndex(db, i);
        int type = item ? mdlDialog_itemGetType(item) : 0;
        if (!item || mdlDialog_itemIsVisible(db, i) != 1 || type == RTYPE_PushButton || type == RTYPE_Label ||
            type == RTYPE_GroupBox)
            continue;
        int format = FMT_NONE;
        char text[4096] = "", label[256] = "";
        mdlDialog_itemGetValue(&format, nullptr, text, sizeof text, db, i);
        if (format == FMT_NONE && !text[0])
            continue;
        mdlDialog_itemGetLabel(label, sizeof label, db, i);
        std::string shown = text;
        if (shown.find('\n') != std::string::npos) {
            // A text of lines: under its label, each line indented.
            size_t n = strlen(label);
            std::string out = n == 0 ? "" : std::string(label) + (label[n - 1] == ':' ? "\n" : ":\n");
            for (size_t at = 0; at < shown.size();) {
                size_t nl = shown.find('\n', at);
                if (nl == std::string::npos)
                    nl = shown.size();
                if (nl > at)
                    out += "  " + shown.substr(at, nl - at) + "\n";
                at = nl + 1;
            }
            toolSubsystem_printf("%s", out.c_str());
        } else {
            // Labels that end in a colon keep theirs.
            size_t n = strlen(label);
            const char *colon = n == 0 ? "" : label[n - 1] == ':' ? " " : ": ";
            toolSubsystem_printf("  %s%s%s\n", label, colon, text);
        }
    }
    return MDLHOST_KEYIN_OK;
}

// "undo": takes back the newest undo step (the last undo group, or a change
// made outside any); with none the text window says so.
int undoKeyin(std::string *why)
{
    int rc = mdlhost_undoLast();
    if (rc < 0) {
        *why = std::string("the last step could not be undone: ") + mdlhost_dgnErrorText(rc);
        return MDLHOST_KEYIN_FAILED;
    }
    if (rc == 0)
        toolSubsystem_printf("Nothing to undo\n");
    // Elements the step took away leave the selection set with it.
    uint32_t *positions = nullptr;
    DgnModelRefP *models = nullptr;
    int count = 0;
    if (rc > 0 && mdlSelect_returnPositions(&positions, &models, &count) == 0) {
        MSElement el{};
        for (int i = 0; i < count; i++)
            if (mdlElement_read(&el, models[i], positions[i]) != 0)
                mdlSelect_removeElement(positions[i], models[i], 0);
    }
    dlmSystem_mdlFree(positions);
    dlmSystem_mdlFree(models);
    return MDLHOST_KEYIN_OK;
}

// "fence points [view N] X,Y[,Z] X,Y[,Z] X,Y[,Z] ...", "fence view N",
// "fence shape [[view N] X,Y[,Z]]" (the shape or line string the point
// locates, else the current element), "fence delete".
int fenceKeyin(const std::vector<Word> &w, std::string_view keyin, std::string *why)
{
    std::string_view kind = w[1].text;
    std::vector<std::string> args = mdlhost::splitBlankWords(restAfter(keyin, w[1].end));
    if (sameName(kind, "delete") && args.empty()) {
        mdlFence_clear();
        return MDLHOST_KEYIN_OK;
    }
    if (mdlModelRef_getActive() == MDLHOST_NO_MODEL) {
        *why = "no design file is open";
        return MDLHOST_KEYIN_FAILED;
    }
    int rc = 0;
    if (sameName(kind, "view") && args.size() == 1) {
        int view = 0;
        if (!parseView(args[0], view)) {
            *why = "not a view (0 to 7): " + args[0];
            return MDLHOST_KEYIN_FAILED;
        }
        rc = mdlFence_fromView(view);
    } else if (sameName(kind, "points")) {
        std::vector<DPoint3d> pts;
        int view = 0;
        bool viewGiven = false;
        if (!pointsAndView(args, pts, view, viewGiven, why))
            return MDLHOST_KEYIN_FAILED;
        if (pts.size() < 3) {
            *why = "a fence needs at least three points";
            return MDLHOST_KEYIN_FAILED;
        }
        MasterUnits units;
        rc = mdlFence_fromPoints(pts.data(), int(pts.size()), pickView(viewGiven, view, pts[0]));
    } else if (sameName(kind, "shape")) {
        uint32_t pos = 0;
        DgnModelRefP model = MDLHOST_NO_MODEL;
        if (args.empty()) {
            pos = mdlElement_getFilePos(FILEPOS_CURRENT, &model);
            if (!mdlModelRef_isActiveModel(model))
                pos = 0; // the current element of a reference or a closed file
        } else if (int r = locateAt(args, pos, why); r != MDLHOST_KEYIN_OK)
            return r;
        MSElement *el = static_cast<MSElement *>(malloc(sizeof(MSElement)));
        if (el == nullptr) {
            *why = "out of memory";
            return MDLHOST_KEYIN_FAILED;
        }
        rc = pos == 0 || mdlElement_read(el, MDLHOST_NO_MODEL, pos) != 0 ? DGNERR_NOTFOUND : 0;
        if (rc == 0) {
            int view = mdlFence_getViewIndex();
            rc = mdlFence_fromShape(el, view >= 0 ? view : 0);
        }
        free(el);
        if (rc == DGNERR_NOTFOUND) {
            *why = "no element to take the fence from";
            return MDLHOST_KEYIN_FAILED;
        }
    } else {
        *why = "fence points [view N] X,Y X,Y X,Y..., fence view N, fence shape [X,Y] or fence delete";
        return MDLHOST_KEYIN_FAILED;
    }
    if (rc != 0) {
        *why = rc == DGNERR_NOTFOUND ? std::string("no such view")
                                     : "the fence has no area, too few or too many points, or is not a shape";
        return MDLHOST_KEYIN_FAILED;
    }
    return MDLHOST_KEYIN_OK;
}

// "view fit [N]": fits view N, or every open view, to the active design.
int viewKeyin(const std::vector<Word> &w, std::string_view keyin, std::string *why)
{
    std::vector<std::string> args = mdlhost::splitBlankWords(restAfter(keyin, w[1].end));
    int view = -1;
    if (!sameName(w[1].text, "fit") || args.size() > 1 || (args.size() == 1 && !parseView(args[0], view))) {
        *why = "view fit [N] (N from 0 to 7)";
        return MDLHOST_KEYIN_FAILED;
    }
    for (int v = 0; v < MDLHOST_NUM_VIEWS; v++) {
        if ((view >= 0 && v != view) || (view < 0 && !mdlView_isVisible(v)))
            continue;
        if (int rc = mdlView_fit(v, 0); rc != 0) {
            *why = rc == DGNERR_NOMODEL ? "the design holds no element" : "view " + std::to_string(v) + " is not open";
            return MDLHOST_KEYIN_FAILED;
        }
    }
    return MDLHOST_KEYIN_OK;
}

// "lock fence inside|overlap|clip": the selection of fence processing;
// "lock fence void on|off": its outside instead of its inside.
int lockKeyin(const std::vector<Word> &w, std::string_view keyin, std::string *why)
{
    std::string mode = restAfter(keyin, w[1].end);
    bool inside = sameName(mode, "inside"), overlap = sameName(mode, "overlap"), clip = sameName(mode, "clip");
    bool voidOn = sameName(mode, "void on"), voidOff = sameName(mode, "void off");
    if (!sameName(w[1].text, "fence") || !(inside || overlap || clip || voidOn || voidOff)) {
        *why = "lock fence inside, lock fence overlap or lock fence clip, or lock fence void on|off";
        return MDLHOST_KEYIN_FAILED;
    }
    if (voidOn || voidOff) {
        mdlParams_setLock(LOCK_FENCE_VOID, voidOn ? 1 : 0);
        return MDLHOST_KEYIN_OK;
    }
    mdlParams_setLock(LOCK_FENCE_OVERLAP, overlap ? 1 : 0);
    mdlParams_setLock(LOCK_FENCE_CLIP, clip ? 1 : 0);
    return MDLHOST_KEYIN_OK;
}

// The index of the open project's feature with that code: the code as
// given, else the one code equal to it with case folded; -1 when none.
int featureIndexOf(const std::string &code)
{
    std::u16string wide = mdlhost::utf8ToUtf16(mdlhost::latin1ToUtf8(code));
    int index = -1;
    if (mdlMapFeature_indexFromCode(wide.c_str(), &index) == 0)
        return index;
    GeoProject *p = geoProject_getActive();
    int found = -1;
    for (int i = 0; i < geoProject_getFeatureCount(p); i++) {
        const char16_t *c = geoFeature_getCode(geoProject_getFeature(p, i));
        std::string latin1 = mdlhost::utf8ToLatin1(mdlhost::utf16ToUtf8(c, std::char_traits<char16_t>::length(c)));
        if (sameName(latin1, code)) {
            if (found >= 0)
                return -1; // two codes differ only in case: the user must say which
            found = i;
        }
    }
    return found;
}

// "gis feature CODE|none" sets or clears the project's active feature (the
// applications' map system function 4 hears of it); "gis current
// CODE|none" the current feature that new elements are linked to.
int gisFeatureKeyin(bool active, const std::string &code, std::string *why)
{
    if (geoProject_getActive() == nullptr) {
        *why = "no project is open";
        return MDLHOST_KEYIN_FAILED;
    }
    if (sameName(code, "none")) {
        if (active)
            mdlhost_gisSetActiveFeature(-1);
        else
            mdlMapFeature_clearCurrent();
        return MDLHOST_KEYIN_OK;
    }
    int index = featureIndexOf(code);
    if (index < 0) {
        *why = "the project has no feature " + code;
        return MDLHOST_KEYIN_FAILED;
    }
    if ((active ? mdlhost_gisSetActiveFeature(index) : mdlMapFeature_setCurrent(index)) != 0) {
        *why = "the feature " + code + " could not be set";
        return MDLHOST_KEYIN_FAILED;
    }
    return MDLHOST_KEYIN_OK;
}

// "gis create NAME" makes an empty GIS project (its catalogue tables),
// "gis open NAME" opens one, "gis close" closes it; "gis feature" and "gis
// current" as above.
int gisKeyin(const std::vector<Word> &w, std::string_view keyin, std::string *why)
{
    std::string name = w.size() >= 3 ? restAfter(keyin, w[1].end) : "";
    bool feature = sameName(w[1].text, "feature"), current = sameName(w[1].text, "current");
    if ((feature || current) && !name.empty())
        return gisFeatureKeyin(feature, name, why);
    int rc = -1;
    if (sameName(w[1].text, "close"))
        rc = mdlMapProject_close();
    else if (sameName(w[1].text, "create") && !name.empty())
        rc = mdlhost_gisCreateProject(name.c_str());
    else if (sameName(w[1].text, "open") && !name.empty())
        rc = mdlMapProject_open(name.c_str());
    else {
        *why = "gis create NAME, gis open NAME, gis close, gis feature CODE|none or gis current CODE|none";
        return MDLHOST_KEYIN_FAILED;
    }
    if (rc != 0) {
        char error[512];
        mdlDB_getErrorText(error, sizeof error);
        *why = std::string(error[0] ? error : "no project is open");
        return MDLHOST_KEYIN_FAILED;
    }
    return MDLHOST_KEYIN_OK;
}

} // namespace

int mdlhost::runKeyin(const std::string &text, std::string *why)
{
    CommandScope command;
    std::string_view keyin = text;
    while (!keyin.empty() && strchr(" \t\r\n", keyin.back()))
        keyin.remove_suffix(1);
    std::vector<Word> w = words(keyin, 3);
    if (w.empty())
        return MDLHOST_KEYIN_OK;
    if (w.size() == 1 && sameName(w[0].text, "exit")) {
        exitRequested = true;
        return MDLHOST_KEYIN_OK;
    }
    // The host's own fence, design, view and lock keyins; other words after
    // these go to the command tables.  A second "fence delete" without a
    // fence is harmless.
    auto second = [&](std::string_view first, std::initializer_list<const char *> names) {
        if (w.size() < 2 || !sameName(w[0].text, first))
            return false;
        for (const char *n : names)
            if (sameName(w[1].text, n))
                return true;
        return false;
    };
    {
        const char *task = nullptr;
        uint32_t number = 0;
        size_t restAt = 0;
        if (mdlhost::matchHostCommand(keyin, task, number, restAt))
            return mdlhost::runHostCommand(task, number, restAfter(keyin, restAt), why);
    }
    if (second("fence", {"delete", "view", "points", "shape"}))
        return fenceKeyin(w, keyin, why);
    if (second("design", {"open", "close"}))
        return designKeyin(w, keyin, why);
    if (second("view", {"fit"}))
        return viewKeyin(w, keyin, why);
    if (second("lock", {"fence"}))
        return lockKeyin(w, keyin, why);
    if (w.size() >= 2 && sameName(w[0].text, "point"))
        return pointKeyin(keyin, w[0].end, why);
    if (w.size() >= 2 && sameName(w[0].text, "cursor"))
        return cursorKeyin(keyin, w[0].end, why);
    if (w.size() == 1 && sameName(w[0].text, "reset")) {
        mdlhost_reset();
        return MDLHOST_KEYIN_OK;
    }
    if (second("select", {"point", "position", "clear", "list"}))
        return selectKeyin(w, keyin, why);
    if (second("dialog", {"print", "do"}))
        return dialogKeyin(w, keyin, why);
    if (w.size() == 1 && sameName(w[0].text, "undo"))
        return undoKeyin(why);
    // Answers for the dialogs a batch run will meet, queued ahead of them.
    if (sameName(w[0].text, "answer") && w.size() >= 2)
        return answerKeyin(w, keyin, why);
    if (sameName(w[0].text, "type") && w.size() >= 2)
        return typeKeyin(restAfter(keyin, w[0].end));
    if (keyin.front() == '%')
        return openKeyin(restAfter(keyin, 1), true);
    if (sameName(w[0].text, "browse") && w.size() >= 3 && (sameName(w[1].text, "file") || sameName(w[1].text, "url")))
        return openKeyin(restAfter(keyin, w[1].end), sameName(w[1].text, "file"));
    if (sameName(w[0].text, "gis") && w.size() >= 2)
        return gisKeyin(w, keyin, why);
    // The GIS add-on's query viewer; its cause goes to the text window.
    if (sameName(w[0].text, "vsql") && w.size() >= 3 && sameName(w[1].text, "execute")) {
        if (mdlhost_gisShowQuery(restAfter(keyin, w[1].end).c_str()) == 0)
            return MDLHOST_KEYIN_OK;
        *why = "the query was not shown (see the text window)";
        return MDLHOST_KEYIN_FAILED;
    }
    if (sameName(w[0].text, "mdl") && w.size() >= 2) {
        std::string_view sub = w[1].text;
        if (w.size() < 3) {
            *why = "a name is missing";
            return MDLHOST_KEYIN_FAILED;
        }
        std::string name(w[2].text), rest = restAfter(keyin, w[2].end);
        if (sameName(sub, "load"))
            return loadKeyin(keyin, w[2].end, w[2].text, why);
        if (sameName(sub, "unload"))
            return unloadKeyin(name, why);
        if (sameName(sub, "command"))
            return runNamedCommand(name, rest.c_str(), why);
        if (sameName(sub, "keyin"))
            return taskKeyin(name, rest, why);
    }
    return commandKeyin(applications(), keyin, why);
}

namespace {

// What the input filters are shown of a keyin or queued command.
MdlInputRecord inputRecord(int kind, const std::string &text, uint32_t number, const std::string &taskId)
{
    MdlInputRecord r{};
    r.inputClass = MDLINPUT_CLASS_KEYIN;
    r.text = text.c_str();
    auto command = [&](const char *task, uint32_t n) {
        r.inputClass = MDLINPUT_CLASS_COMMAND;
        r.inputType = MDLINPUT_TYPE_COMMAND;
        mdlhost::copyText(r.taskId, task);
        for (char *c = r.taskId; *c; c++)
            *c = char(toupper(static_cast<unsigned char>(*c)));
        r.cmdNumber = n;
    };
    if (kind == MDLHOST_INPUT_COMMAND) {
        command(taskId.c_str(), number);
        return r;
    }
    std::vector<Word> w = words(text, 2);
    if (w.empty())
        return r;
    const char *task = nullptr;
    uint32_t n = 0;
    size_t restAt = 0;
    MdlDesc *owner = nullptr;
    if (mdlhost::matchHostCommand(text, task, n, restAt))
        command(task, n);
    else if (w.size() >= 2 && sameName(w[0].text, "point"))
        r.inputClass = MDLINPUT_CLASS_DATAPOINT;
    else if (w.size() == 1 && sameName(w[0].text, "reset"))
        r.inputClass = MDLINPUT_CLASS_RESET;
    else if (w.size() >= 2 && sameName(w[0].text, "cursor"))
        r.inputClass = MDLINPUT_CLASS_EVENT;
    else if (!sameName(w[0].text, "mdl") && mdlhost::matchCommand(mdlhost::applications(), text, owner, n, restAt))
        command(mdlSystem_getMdlTaskID(owner), n);
    return r;
}

// Shows the input to the filters; false when one dropped it.
bool passesFilters(int kind, const std::string &text, uint32_t number, const std::string &taskId)
{
    MdlInputRecord r = inputRecord(kind, text, number, taskId);
    if (r.inputClass == MDLINPUT_CLASS_COMMAND && mdlhost::isHostTask(r.taskId))
        mdlhost::prepareHostCommand();
    return mdlhost_filterInput(&r) == MDLINPUT_GO_ON;
}

} // namespace

int mdlhost_keyin(const char *keyin)
{
    std::string why;
    std::string text = keyin ? keyin : "";
    if (!passesFilters(MDLHOST_INPUT_KEYIN, text, 0, ""))
        return MDLHOST_KEYIN_OK;
    int rc = mdlhost::runKeyin(text, &why);
    if (rc != MDLHOST_KEYIN_OK) {
        std::string text = std::string("Keyin \"") + (keyin ? keyin : "") + "\" failed: " + why;
        mdlOutput_messageCenter(MDLHOST_MSG_KEYIN, text.c_str());
    }
    return rc;
}

// --- queue --------------------------------------------------------------------

namespace {


// Applications that keep queueing input from their own queued input would
// otherwise keep one turn of the loop going for ever.
constexpr int kMaxInputsPerTurn = 10000;

int runQueued(const mdlhost::QueuedInput &in, std::string *why)
{
    if (!passesFilters(in.kind, in.text, in.number, in.taskId))
        return MDLHOST_KEYIN_OK;
    if (in.kind == MDLHOST_INPUT_KEYIN)
        return mdlhost::runKeyin(in.text, why);
    if (mdlhost::isHostTask(in.taskId)) {
        CommandScope command;
        return mdlhost::runHostCommand(in.taskId, in.number, in.text, why);
    }
    MdlDesc *desc = mdlSystem_findMdlDesc(in.taskId.c_str());
    if (desc == nullptr) {
        *why = "no task " + in.taskId + " is loaded";
        return MDLHOST_KEYIN_FAILED;
    }
    if (in.number == MDLHOST_CMD_UNLOAD)
        return unloadKeyin(in.taskId, why);
    CommandScope command;
    return mdlhost::runCommand(desc, in.number, in.text.c_str(), why);
}

std::string describe(const mdlhost::QueuedInput &in)
{
    if (in.kind == MDLHOST_INPUT_KEYIN)
        return "Keyin \"" + in.text + "\"";
    char text[64];
    snprintf(text, sizeof text, "Command 0x%08X of ", unsigned(in.number));
    return text + (in.taskId.empty() ? std::string("no task") : in.taskId);
}

} // namespace

void mdlhost::resetInput()
{
    mdlhost_clearInputQueue();
    exitRequested = false;
}

// --- loop ---------------------------------------------------------------------

int mdlhost_processQueue(void)
{
    mdlhost::runPendingUnloads();
    mdlhost_runTimers();
    mdlhost::runPendingUnloads();
    int failures = 0;
    mdlhost::QueuedInput in;
    for (int n = 0; mdlhost_inputQueueCount() > 0 && !exitRequested; n++) {
        if (n == kMaxInputsPerTurn) {
            mdlOutput_messageCenter(MDLHOST_MSG_KEYIN, "The input queue did not empty; the rest waits for the next turn");
            break;
        }
        mdlhost::takeInput(in);
        std::string why;
        if (runQueued(in, &why) != MDLHOST_KEYIN_OK) {
            failures++;
            mdlOutput_messageCenter(MDLHOST_MSG_KEYIN, (describe(in) + " failed: " + why).c_str());
        }
        mdlhost::runPendingUnloads();
    }
    return failures;
}

int mdlhost_exitRequested(void) { return exitRequested ? 1 : 0; }
