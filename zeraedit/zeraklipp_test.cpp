// Clipping that keeps database links, on SQLite and on PostgreSQL: the clip
// lists and their file, the dialog's list keyins and buttons, a line split
// by a picked square and by a chain of picked lines, complex chains with
// their links, short pieces, boundaries of modes 1 and 2 (stroked, thinned,
// refused or moved to a level at the 5000-point buffer), writes that the
// host refuses, links that cannot be encoded, and the links in the database
// after the design is opened again.  Coordinates are storage units.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/mdlstate.h"
#include "dgn/mdlscan.h"
#include "zera_testing.h"
#include "zvlibutil.h"

namespace {

using zeratesting::ZeraTest;

class Klipp : public ZeraTest {
  protected:
    void prepare() override
    {
        run({"insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
             "newdup) values (1, '2001L', 'Veg', 1, 'veg', 0, 'Veg', 4, 2, 0)",
             "insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
             "newdup) values (2, '2002L', 'Sti', 1, 'veg', 0, 'Veg', 4, 2, 0)",
             "insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
             "newdup) values (3, '3001F', 'Grense', 1, 'veg', 0, 'Grense', 3, 1, 0)",
             "insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, fcolor, fweight, "
             "newdup) values (4, '4001P', 'Kum', 1, 'veg', 0, 'Veg', 3, 1, 0)",
             "insert into ugfeature (feature) values (1)", "insert into ugfeature (feature) values (2)",
             "insert into ugfeature (feature) values (3)", "insert into ugfeature (feature) values (4)",
             "insert into veg (mslink, navn) values (7, 'Storgata')"});
    }
    void SetUp() override
    {
        ZeraTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(zera_publishDialogHooks(), 0);
        ASSERT_NE(mdlParse_loadCommandTable(nullptr), nullptr);
        ASSERT_EQ(mdlSystem_registerCommandNumbers(zera_commandNumbers()), 0);
        ASSERT_EQ(mdlSystem_registerCommandNames(zera_commandNames()), 0);
        lbgd->thinTolerance = 0.1;
        // A view 1000 storage units wide: data points locate within 10.
        for (int v : {0, 1}) {
            MdlViewExtent e{};
            ASSERT_EQ(mdlhost_viewGetExtent(v, &e), 0);
            e.origin = {-500, -500, 0};
            e.delta = {1000, 1000, 0};
            ASSERT_EQ(mdlhost_viewSetExtent(v, &e), 0);
        }
        mdlSelect_freeAll();
        mdlhost_undoClear();
    }
    void TearDown() override
    {
        mdlState_startDefaultCommand();
        mdlhost_clearInputQueue();
        if (MSDialog *db = dialog()) {
            lbgd->clipOn = 0;
            mdlWindow_close(db);
        }
        mdlFence_clear();
        mdlSelect_freeAll();
        mdlhost_undoClear();
        mdlhost_viewsReset();
        mdlSystem_defineCfgVar("ZERA_KLIPPING", nullptr);
        mdlSystem_defineCfgVar("MDLHOST_LOCATE_TOLERANCE", nullptr);
        mdlDB_activeLinkageMode("none");
        // The tool frees the lists at its end; the fixture frees only the record.
        for (StringList *&l : lbgd->clipList) {
            mdlStringList_destroy(l);
            l = nullptr;
        }
        ZeraTest::TearDown();
    }

    static MSDialog *dialog() { return mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_KLIPP, nullptr); }
    static void keyin(const std::string &k)
    {
        mdlInput_sendKeyin(k.c_str(), 0, 0, nullptr);
        mdlhost_processQueue();
    }
    static std::vector<std::string> list(int nr)
    {
        std::vector<std::string> out;
        for (long i = 0; i < mdlStringList_size(lbgd->clipList[nr]); ++i) {
            const char *t = nullptr;
            mdlStringList_getMember(&t, nullptr, lbgd->clipList[nr], i);
            out.push_back(t ? t : "");
        }
        return out;
    }
    // The clip list file of these lines, and the dialog opened with it.
    void openDialog(const std::string &lines)
    {
        std::ofstream(dir_ + "klipp.txt") << lines;
        mdlSystem_defineCfgVar("ZERA_KLIPPING", (dir_ + "klipp.txt").c_str());
        if (lbgd->clipOn)
            keyin("zera klipp dialog");
        keyin("zera klipp dialog");
        ASSERT_NE(dialog(), nullptr);
    }

    static int featureIndex(const char *code)
    {
        int i = -1;
        EXPECT_EQ(mdlMapFeature_indexFromCode(zvlibUtil_convertToUnicodeText(code), &i), 0) << code;
        return i;
    }
    // Feature links of the codes, then a link to veg 7 when asked.
    static void link(MSElement &el, std::initializer_list<const char *> codes, bool veg)
    {
        for (const char *c : codes)
            ASSERT_EQ(mdlMap_attachElementFeature(&el, featureIndex(c), 0, mdlModelRef_getActive()), 0);
        if (veg) {
            DatabaseLink l{};
            ASSERT_EQ(mdlDB_buildLink(&l, geoProject_getFeatureLinkageType(geoProject_getActive()), nullptr, "veg", 7),
                      0);
            uint16_t words[MDLDB_LINK_WORDS];
            int bytes = 0;
            ASSERT_EQ(mdlDB_encodeLink(words, &bytes, &l), 0);
            ASSERT_EQ(mdlElement_appendAttributes(&el, bytes / 2, words), 0);
        }
    }
    static uint32_t addLinear(int type, std::vector<DPoint3d> pts, std::initializer_list<const char *> codes,
                              bool veg = false)
    {
        MSElement el{};
        if (type == LINE_ELM)
            EXPECT_EQ(mdlLine_create(&el, nullptr, pts.data()), 0);
        else if (type == SHAPE_ELM)
            EXPECT_EQ(mdlShape_create(&el, nullptr, pts.data(), int(pts.size()), 0), 0);
        else if (type == CURVE_ELM)
            EXPECT_EQ(mdlCurve_create(&el, nullptr, pts.data(), int(pts.size())), 0);
        else
            EXPECT_EQ(mdlLineString_create(&el, nullptr, pts.data(), int(pts.size())), 0);
        link(el, codes, veg);
        return mdlElement_add(&el);
    }
    static uint32_t square(double x0, double y0, double x1, double y1, const char *code = "3001F")
    {
        return addLinear(SHAPE_ELM, {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}, {code});
    }
    // A complex element of the components under the header.
    static uint32_t complex(const MSElement &hdr, const std::vector<MSElement> &parts)
    {
        MSElementDescr *d = nullptr;
        EXPECT_EQ(mdlElmdscr_new(&d, nullptr, &hdr), 0);
        for (size_t i = 0; d && i < parts.size(); ++i)
            EXPECT_EQ(mdlElmdscr_appendElement(d, &parts[i]), 0);
        EXPECT_EQ(mdlElmdscr_validate(d, mdlModelRef_getActive()), 0);
        uint32_t pos = mdlElmdscr_add(d);
        mdlElmdscr_freeAll(&d);
        return pos;
    }
    static std::vector<MSElement> lines(const std::vector<DPoint3d> &pts)
    {
        std::vector<MSElement> out(pts.size() > 1 ? pts.size() - 1 : 0);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(mdlLine_create(&out[i], nullptr, &pts[i]), 0);
        return out;
    }
    // A complex chain of lines through the points, with its links on the header.
    static uint32_t chain(const std::vector<DPoint3d> &pts, std::initializer_list<const char *> codes, bool veg,
                          std::vector<uint16_t> other = {})
    {
        MSElement hdr{};
        EXPECT_EQ(mdlComplexChain_createHeader(&hdr, 0, 0), 0);
        if (!other.empty()) {
            EXPECT_EQ(mdlElement_appendAttributes(&hdr, int(other.size()), other.data()), 0);
        }
        link(hdr, codes, veg);
        return complex(hdr, lines(pts));
    }
    // n points round the rectangle 100..300 x -50..50 from its corner
    // (100, -50) and back to it, evenly spaced: the corners are among them
    // when 6 divides n - 1.
    static std::vector<DPoint3d> perimeter(int n)
    {
        std::vector<DPoint3d> out;
        for (int i = 0; i < n; ++i) {
            double t = 600.0 * i / (n - 1);
            if (t < 200)
                out.push_back({100 + t, -50, 0});
            else if (t < 300)
                out.push_back({300, -50 + (t - 200), 0});
            else if (t < 500)
                out.push_back({300 - (t - 300), 50, 0});
            else
                out.push_back({100, 50 - (t - 500), 0});
        }
        return out;
    }
    // A complex chain of boundary feature 3001F whose stroked form is the
    // points: line strings of up to 1000 points, each starting where the
    // last one ended.
    static uint32_t boundaryChain(const std::vector<DPoint3d> &pts)
    {
        MSElement hdr{};
        EXPECT_EQ(mdlComplexChain_createHeader(&hdr, 0, 0), 0);
        link(hdr, {"3001F"}, false);
        std::vector<MSElement> parts;
        for (size_t from = 0; from + 1 < pts.size(); from += 999) {
            size_t to = std::min(pts.size(), from + 1000);
            parts.emplace_back();
            EXPECT_EQ(mdlLineString_create(&parts.back(), nullptr, &pts[from], int(to - from)), 0);
        }
        return complex(hdr, parts);
    }

    // A data point on the running command.
    static int point(double x, double y) { return point(DPoint3d{x, y, 0}); }
    static int point(DPoint3d p) { return mdlhost_dataPoint(&p, 0, 0.5, nullptr); }

    struct Piece {
        uint32_t pos;
        int type;
        std::vector<DPoint3d> pts; // a complex chain: its stroked points
        std::vector<std::string> links;
    };
    // Every element of the design linked to veg 7 (or every one), in
    // position order.
    std::vector<Piece> pieces(bool all = false)
    {
        std::vector<Piece> out;
        EXPECT_EQ(mdlScan_initialize(0, nullptr), 0);
        uint32_t pos[256];
        int n = 0;
        int rc = 0;
        do {
            rc = mdlScan_file(pos, 256, &n);
            for (int i = 0; i < n; ++i) {
                MSElementDescr *d = nullptr;
                if (mdlElmdscr_read(&d, pos[i], mdlModelRef_getActive(), 0, nullptr) == 0)
                    continue;
                Piece p{pos[i], mdlElement_getType(&d->el), {}, links(d->el)};
                if (all || std::find(p.links.begin(), p.links.end(), "veg:7") != p.links.end()) {
                    DPoint3d *pts = nullptr;
                    int count = 0;
                    if (mdlElmdscr_stroke(&pts, &count, d, 0) == 0)
                        p.pts.assign(pts, pts + count);
                    dlmSystem_mdlFree(pts);
                    out.push_back(p);
                }
                mdlElmdscr_freeAll(&d);
            }
        } while (rc == 0 && n > 0);
        return out;
    }
    static std::vector<uint32_t> selected()
    {
        uint32_t *pos = nullptr;
        DgnModelRefP *models = nullptr;
        int n = 0;
        mdlSelect_returnPositions(&pos, &models, &n);
        std::vector<uint32_t> out(pos, pos + n);
        dlmSystem_mdlFree(pos);
        dlmSystem_mdlFree(models);
        std::sort(out.begin(), out.end());
        return out;
    }
    static bool exists(uint32_t pos)
    {
        MSElement el{};
        return mdlElement_read(&el, mdlModelRef_getActive(), pos) == 0;
    }
    // An empty design for the next case of a table.
    void clearDesign()
    {
        mdlState_startDefaultCommand();
        for (const Piece &p : pieces(true)) {
            MSElementDescr *d = nullptr;
            if (mdlElmdscr_read(&d, p.pos, mdlModelRef_getActive(), 0, nullptr) > 0) {
                EXPECT_EQ(mdlElmdscr_undoableDelete(d, p.pos, 0), 0);
            }
            mdlElmdscr_freeAll(&d);
        }
        mdlFence_clear();
        mdlSelect_freeAll();
        mdlhost_undoClear();
        // No box yet in this case.
        std::memset(const_cast<ZvlibBoxInfo *>(zvlibError_lastBox()), 0, sizeof(ZvlibBoxInfo));
    }
    // The line of the feature to split, crossing the left side of the
    // rectangle of perimeter(); true when it was split at x 100 only.
    bool splitAtTheLeftSide(uint32_t veg)
    {
        std::vector<Piece> ps = pieces();
        return !exists(veg) && ps.size() == 2 && ps[0].pts.back().x == 100 && ps[1].pts.front().x == 100 &&
               ps[1].pts.back().x == 200;
    }
};

const std::vector<std::string> kBoth = {"feature:1", "veg:7"};

// ---- lists ---------------------------------------------------------------------------------

TEST_P(Klipp, ClipListFileFillsBothSortedListsAndSkipsUnknownCodes)
{
    openDialog("# grenser og det som klippes\n"
               "3001F, 2001L\n"
               "XXXX 2002L\n"
               "4001P\t2001L\n");
    EXPECT_EQ(list(0), (std::vector<std::string>{"Grense", "Kum"}));
    // The file is taken as it stands: no check for doubles.
    EXPECT_EQ(list(1), (std::vector<std::string>{"Sti", "Veg", "Veg"}));
    EXPECT_TRUE(lbgd->clipOn);
    DialogItem *b0 = mdlDialog_itemGetByTypeAndId(dialog(), RTYPE_ListBox, 101, 0);
    DialogItem *b1 = mdlDialog_itemGetByTypeAndId(dialog(), RTYPE_ListBox, 102, 0);
    EXPECT_EQ(mdlDialog_listBoxNRows(b0), 2);
    EXPECT_EQ(mdlDialog_listBoxNRows(b1), 3);
    // The line features only, as codes.
    DialogItem *b3 = mdlDialog_itemGetByTypeAndId(dialog(), RTYPE_ListBox, 103, 0);
    ASSERT_NE(b3, nullptr);
    ASSERT_EQ(mdlDialog_listBoxNRows(b3), 2);
    EXPECT_STREQ(mdlhost_listBoxCellText(b3, 0, 0), "2001L");
    EXPECT_STREQ(mdlhost_listBoxCellText(b3, 1, 0), "2002L");

    // Closing and opening again reads the file anew.
    keyin("zera klipp dialog");
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(lbgd->clipOn);
    std::ofstream(dir_ + "klipp.txt") << "3001F 2002L\n";
    keyin("zera klipp dialog");
    EXPECT_EQ(list(0), (std::vector<std::string>{"Grense"}));
    EXPECT_EQ(list(1), (std::vector<std::string>{"Sti"}));
}

TEST_P(Klipp, MissingFileOrVariableLeavesTheListsEmpty)
{
    openDialog("3001F 2001L\n");
    keyin("zera klipp dialog");
    mdlSystem_defineCfgVar("ZERA_KLIPPING", nullptr);
    keyin("zera klipp dialog");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(list(0).empty());
    EXPECT_TRUE(list(1).empty());
    keyin("zera klipp dialog");
    mdlSystem_defineCfgVar("ZERA_KLIPPING", (dir_ + "finnes-ikke.txt").c_str());
    keyin("zera klipp dialog");
    EXPECT_TRUE(list(0).empty());
    EXPECT_TRUE(list(1).empty());
}

TEST_P(Klipp, ListKeyinsAddRefuseAndRemove)
{
    openDialog("3001F, 2001L\n");
    struct Step {
        const char *keyin;
        std::vector<std::string> list0, list1;
    } steps[] = {
        {"zera klipp liste 1 legg til 3001F", {"Grense"}, {"Veg"}},  // stands in list 0
        {"zera klipp liste 1 legg til 2001L", {"Grense"}, {"Veg"}},  // stands in list 1
        {"zera klipp liste 1 legg til 2002L", {"Grense"}, {"Sti", "Veg"}},
        {"zera klipp liste 0 legg til XXXX", {"Grense"}, {"Sti", "Veg"}},
        {"zera klipp liste 0 legg til 4001P", {"Grense", "Kum"}, {"Sti", "Veg"}},
        {"zera klipp liste 1 fjern 2001L", {"Grense", "Kum"}, {"Sti"}},
        {"zera klipp liste 0 fjern Alle", {"Grense", "Kum"}, {"Sti"}},
        {"zera klipp liste 0 fjern alle", {}, {"Sti"}},
        {"zera klipp liste 1 fjern ALLE", {}, {}},
    };
    for (const Step &s : steps) {
        keyin(s.keyin);
        EXPECT_EQ(list(0), s.list0) << s.keyin;
        EXPECT_EQ(list(1), s.list1) << s.keyin;
    }
    DialogItem *b1 = mdlDialog_itemGetByTypeAndId(dialog(), RTYPE_ListBox, 102, 0);
    EXPECT_EQ(mdlDialog_listBoxNRows(b1), 0);

    // Without the dialog the keyins do nothing.
    keyin("zera klipp dialog");
    keyin("zera klipp liste 0 legg til 3001F");
    EXPECT_TRUE(list(0).empty());
}

TEST_P(Klipp, ButtonsMoveSelectedRowsAndTheModeEnablesTheLevelItems)
{
    openDialog("3001F 2002L\n");
    MSDialog *db = dialog();
    auto press = [&](int id) {
        DialogItem *it = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, id, 0);
        ASSERT_NE(it, nullptr);
        DialogItemMessage m{};
        m.messageType = DITEM_MESSAGE_BUTTON;
        m.db = db;
        m.itemIndex = mdlDialog_itemGetIndex(it);
        m.dialogItemP = it;
        m.u.button.buttonTrans = BUTTONTRANS_UP;
        clipLists_buttonHook(&m);
    };
    DialogItem *lines = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 103, 0);
    mdlDialog_listBoxSelectRows(lines, 0, 1, 1); // 2001L and 2002L
    press(3);
    EXPECT_EQ(list(1), (std::vector<std::string>{"Sti", "Veg"}));
    press(1); // both stand in list 1 now
    EXPECT_EQ(list(0), (std::vector<std::string>{"Grense"}));
    DialogItem *b1 = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 102, 0);
    mdlDialog_listBoxSelectRows(b1, 0, 0, 1);
    press(4);
    EXPECT_EQ(list(1), (std::vector<std::string>{"Veg"}));
    EXPECT_EQ(mdlDialog_listBoxNRows(b1), 1);

    int toggle = mdlDialog_itemGetIndex(mdlDialog_itemGetByTypeAndId(db, RTYPE_ToggleButton, 112, 0));
    struct Case {
        int mode, move;
        int toggleOn, labelOn, buttonShown;
    } cases[] = {{0, 1, 0, 0, 0}, {1, 0, 1, 0, 0}, {1, 1, 1, 1, 1}, {2, 1, 1, 1, 1}};
    for (const Case &c : cases) {
        lbgd->clipMoveToLevel = c.move;
        keyin(c.mode == 0 ? "zera klipp modus 0" : c.mode == 1 ? "zera klipp modus 1" : "zera klipp modus 2");
        EXPECT_EQ(lbgd->clipMode, c.mode);
        EXPECT_EQ(mdlDialog_itemGetEnabledState(db, toggle), c.toggleOn) << c.mode << c.move;
        EXPECT_EQ(mdlDialog_itemGetEnabledState(db, toggle + 1), c.labelOn) << c.mode << c.move;
        EXPECT_EQ(mdlDialog_itemIsVisible(db, toggle + 2), c.buttonShown) << c.mode << c.move;
    }
    int thin = mdlDialog_itemGetIndex(mdlDialog_itemGetByTypeAndId(db, RTYPE_ToggleButton, 113, 0));
    for (int on : {0, 1}) {
        lbgd->clipThin = on;
        mdlDialog_itemsSynch(db);
        EXPECT_EQ(mdlDialog_itemGetEnabledState(db, thin + 1), on);
    }
}

TEST_P(Klipp, ClosingTheDialogClearsTheModeThroughItsKeyin)
{
    openDialog("3001F 2001L\n");
    mdlWindow_close(dialog());
    EXPECT_TRUE(lbgd->clipOn); // until the queued keyin runs
    mdlhost_processQueue();
    EXPECT_FALSE(lbgd->clipOn);
    EXPECT_EQ(dialog(), nullptr);
}

// ---- the clip --------------------------------------------------------------------------------

TEST_P(Klipp, LineCrossingAPickedSquareSplitsWithLinksOnBothPiecesUndoably)
{
    openDialog("3001F 2001L\n");
    uint32_t grense = square(100, -50, 300, 50);
    uint32_t veg = addLinear(LINE_ELM, {{0, 0, 0}, {200, 0, 0}}, {"2001L"}, true);
    uint32_t ute = addLinear(LINE_ELM, {{0, 200, 0}, {200, 200, 0}}, {"2001L"}, true);
    uint32_t inne = addLinear(LINE_ELM, {{150, 20, 0}, {250, 20, 0}}, {"2001L"}, true);
    uint32_t annen = addLinear(LINE_ELM, {{0, -20, 0}, {200, -20, 0}}, {"2002L"}, true);

    keyin("zera klipp");
    ASSERT_EQ(point(300, 0), 0); // the square's edge
    ASSERT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
    ASSERT_EQ(point(150, 0), 0);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);

    EXPECT_FALSE(exists(veg));
    EXPECT_TRUE(exists(grense) && exists(ute) && exists(inne) && exists(annen));
    std::vector<Piece> ps = pieces();
    ASSERT_EQ(ps.size(), 5u); // ute, inne, annen and the two pieces
    const Piece &a = ps[3], &b = ps[4];
    // Outside first, then inside; each with the links of the line.
    ASSERT_EQ(a.pts.size(), 2u);
    ASSERT_EQ(b.pts.size(), 2u);
    EXPECT_EQ(a.pts[0].x, 0);
    EXPECT_EQ(a.pts[1].x, 100);
    EXPECT_EQ(b.pts[0].x, 100);
    EXPECT_EQ(b.pts[1].x, 200);
    EXPECT_EQ(a.links, kBoth);
    EXPECT_EQ(b.links, kBoth);
    // The inside piece and the line lying inside are selected.
    EXPECT_EQ(selected(), (std::vector<uint32_t>{inne, b.pos}));

    EXPECT_GT(mdlhost_undoLast(), 0);
    EXPECT_TRUE(exists(veg));
    EXPECT_FALSE(exists(a.pos));
    EXPECT_FALSE(exists(b.pos));
    MSElement el{};
    ASSERT_EQ(mdlElement_read(&el, mdlModelRef_getActive(), veg), 0);
    EXPECT_EQ(links(el), kBoth);
}

// Ten roads across a picked square: one undo takes the whole clip back,
// every road whole again with its links, and the pieces that were
// selected leave the selection set.
TEST_P(Klipp, OneUndoTakesBackTheWholeClip)
{
    openDialog("3001F 2001L\n");
    square(100, -50, 300, 50);
    std::vector<uint32_t> roads;
    for (int i = 0; i < 10; ++i)
        roads.push_back(addLinear(LINE_ELM, {{0, -45.0 + 10 * i, 0}, {400, -45.0 + 10 * i, 0}}, {"2001L"}, true));
    const int steps = mdlhost_undoSteps();
    keyin("zera klipp");
    ASSERT_EQ(point(300, 0), 0);
    ASSERT_EQ(point(150, 0), 0);
    for (uint32_t r : roads)
        EXPECT_FALSE(exists(r));
    EXPECT_EQ(pieces().size(), 30u) << "each road: two outside pieces and one inside";
    EXPECT_EQ(selected().size(), 10u);
    EXPECT_EQ(mdlhost_undoSteps(), steps + 1);

    keyin("undo");
    for (uint32_t r : roads)
        EXPECT_TRUE(exists(r));
    std::vector<Piece> ps = pieces();
    ASSERT_EQ(ps.size(), 10u);
    for (const Piece &p : ps) {
        EXPECT_EQ(p.links, kBoth);
        EXPECT_EQ(p.pts.front().x, 0);
        EXPECT_EQ(p.pts.back().x, 400);
    }
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(mdlhost_undoSteps(), steps);
}

TEST_P(Klipp, ComplexChainPiecesGetTheLinksOnceOnTheirHeaders)
{
    openDialog("3001F 2001L\n");
    square(100, -50, 300, 50);
    // A linkage of another kind on the header goes to the pieces too.
    const std::vector<uint16_t> user = {uint16_t(LINKAGE_USER | 3), 0x4f1b, 17, 42};
    uint32_t kjede = chain({{0, 0, 0}, {150, 0, 0}, {200, 10, 0}}, {"2001L"}, true, user);
    // A chain without links is not split.
    uint32_t uten = chain({{0, 30, 0}, {150, 30, 0}, {200, 30, 0}}, {}, false);
    keyin("zera klipp");
    ASSERT_EQ(point(300, 0), 0);
    ASSERT_EQ(point(150, 0), 0);
    EXPECT_FALSE(exists(kjede));
    EXPECT_TRUE(exists(uten));
    std::vector<Piece> ps = pieces();
    ASSERT_EQ(ps.size(), 2u);
    for (const Piece &p : ps) {
        EXPECT_EQ(p.type, CMPLX_STRING_ELM);
        EXPECT_EQ(p.links, kBoth);
        MSElementDescr *d = nullptr;
        ASSERT_GT(mdlElmdscr_read(&d, p.pos, mdlModelRef_getActive(), 0, nullptr), 0u);
        std::vector<uint16_t> words(MAX_ELEMENT_WORDS);
        int n = 0;
        ASSERT_EQ(mdlElement_extractAttributes(&n, words.data(), MAX_ELEMENT_WORDS, &d->el), 0);
        words.resize(size_t(n));
        EXPECT_NE(std::search(words.begin(), words.end(), user.begin(), user.end()), words.end());
        for (MSElementDescr *c = d->h.firstElem; c != nullptr; c = c->h.next)
            EXPECT_TRUE(links(c->el).empty());
        mdlElmdscr_freeAll(&d);
    }
    EXPECT_EQ(ps[0].pts.front().x, 0);
    EXPECT_EQ(ps[1].pts.back().x, 200);
}

TEST_P(Klipp, ShortPiecesAndCurvesAreDroppedAndTheOriginalKeptWhenNothingIsLeft)
{
    openDialog("3001F 2001L\n");
    square(100, -50, 300, 50);
    // Crosses at x 100: 0.5 outside, 50 inside.
    uint32_t stump = addLinear(LINE_ELM, {{99.5, 10, 0}, {150, 10, 0}}, {"2001L"}, true);
    // Both pieces 1.0 or shorter: it stays as it is.
    uint32_t smaa = addLinear(LINE_ELM, {{99.5, 20, 0}, {100.5, 20, 0}}, {"2001L"}, true);
    // Curves cut to two real points outside: 2.0 apart a line, 0.5 apart
    // nothing; their inside pieces stay curves.
    uint32_t kurveA = addLinear(CURVE_ELM, {{98, 30, 0}, {102, 30, 0}, {140, 31, 0}}, {"2001L"}, true);
    uint32_t kurveB = addLinear(CURVE_ELM, {{99.5, 40, 0}, {120, 40, 0}, {130, 41, 0}}, {"2001L"}, true);
    keyin("zera klipp");
    ASSERT_EQ(point(300, 0), 0);
    ASSERT_EQ(point(150, 0), 0);

    EXPECT_FALSE(exists(stump));
    EXPECT_TRUE(exists(smaa));
    EXPECT_FALSE(exists(kurveA));
    EXPECT_FALSE(exists(kurveB));
    std::vector<std::string> got;
    for (const Piece &p : pieces()) {
        ASSERT_FALSE(p.pts.empty());
        got.push_back(std::to_string(p.type) + ": " + std::to_string(std::lround(p.pts.front().x * 10)) + " " +
                      std::to_string(std::lround(p.pts.back().x * 10)));
        EXPECT_EQ(p.links, kBoth) << got.back();
    }
    EXPECT_EQ(got, (std::vector<std::string>{"3: 995 1005",   // smaa, untouched
                                             "3: 1000 1500",  // stump's inside only
                                             "3: 980 1000",   // curve A's outside as a line
                                             "11: 1000 1400", // curve A's inside
                                             "11: 1000 1300"}));
}

TEST_P(Klipp, ChainedBoundaryOfPickedLinesClosesAndClips)
{
    openDialog("3001F 2001L\n");
    uint32_t l1 = addLinear(LINE_ELM, {{100, -50, 0}, {300, -50, 0}}, {"3001F"});
    uint32_t l2 = addLinear(LINE_STRING_ELM, {{300, 50, 0}, {300, -50, 0}}, {"3001F"}); // reversed
    uint32_t l3 = addLinear(LINE_ELM, {{100, 50, 0}, {300, 50, 0}}, {"3001F"});
    uint32_t l4 = addLinear(LINE_ELM, {{100, 50, 0}, {100, -50, 0}}, {"3001F"});
    uint32_t mist = addLinear(LINE_ELM, {{300.002, 50, 0}, {300.002, 150, 0}}, {"3001F"});
    uint32_t veg = addLinear(LINE_ELM, {{0, 0, 0}, {200, 0, 0}}, {"2001L"}, true);
    (void)l1, (void)l2, (void)l3, (void)l4;

    keyin("zera klipp");
    ASSERT_EQ(point(200, -50), 0);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_PRIMITIVE);
    ASSERT_EQ(point(300, 0), 0);
    // One that misses the chain's end by 0.002 is left out.
    box();
    ASSERT_EQ(point(300.002, 100), 0);
    EXPECT_NE(box().find("henger ikke sammen"), std::string::npos);
    ASSERT_EQ(point(200, 50), 0);
    // Its end meets the chain's start and its start the chain's end: the
    // first of the two wins, and the chain turns round.
    ASSERT_EQ(point(100, -30), 0);
    ASSERT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_PRIMITIVE);
    // A click in empty space closes the five points.
    ASSERT_EQ(point(-400, 400), 0);
    ASSERT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
    ASSERT_EQ(point(150, 0), 0);
    EXPECT_FALSE(exists(veg));
    EXPECT_TRUE(exists(mist));
    std::vector<Piece> ps = pieces();
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0].pts.back().x, 100);
    EXPECT_EQ(ps[1].pts.front().x, 100);
}

// In a view fitted to a large map the chain locates with the host's
// locate tolerance, not a hundredth of the view: a click with no line
// within it closes the chain, though lines lie a little farther off.
TEST_P(Klipp, AChainClosesInAViewOfALargeMap)
{
    openDialog("3001F 2001L\n");
    for (int v : {0, 1}) {
        MdlViewExtent e{};
        ASSERT_EQ(mdlhost_viewGetExtent(v, &e), 0);
        e.origin = {-50000, -50000, 0};
        e.delta = {100000, 100000, 0};
        ASSERT_EQ(mdlhost_viewSetExtent(v, &e), 0);
    }
    mdlSystem_defineCfgVar("MDLHOST_LOCATE_TOLERANCE", "0.01"); // 10 storage units
    addLinear(LINE_ELM, {{100, -50, 0}, {300, -50, 0}}, {"3001F"});
    addLinear(LINE_ELM, {{300, -50, 0}, {300, 50, 0}}, {"3001F"});
    addLinear(LINE_ELM, {{300, 50, 0}, {100, 50, 0}}, {"3001F"});
    uint32_t fjern = addLinear(LINE_ELM, {{100, 115, 0}, {300, 115, 0}}, {"3001F"});
    uint32_t veg = addLinear(LINE_ELM, {{0, 0, 0}, {200, 0, 0}}, {"2001L"}, true);

    keyin("zera klipp");
    ASSERT_EQ(point(200, -50), 0);
    ASSERT_EQ(point(300, 0), 0);
    ASSERT_EQ(point(200, 50), 0);
    std::memset(const_cast<ZvlibBoxInfo *>(zvlibError_lastBox()), 0, sizeof(ZvlibBoxInfo));
    // 30 from the chain's last line, 35 from the other one: empty space.
    ASSERT_EQ(point(200, 80), 0);
    EXPECT_EQ(box(), "");
    ASSERT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
    ASSERT_EQ(point(150, 0), 0);
    EXPECT_FALSE(exists(veg));
    EXPECT_TRUE(exists(fjern));
    std::vector<Piece> ps = pieces();
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0].pts.back().x, 100);
    EXPECT_EQ(ps[1].pts.front().x, 100);
}

TEST_P(Klipp, ChainNeedsThreePointsToClose)
{
    openDialog("3001F 2001L\n");
    addLinear(LINE_ELM, {{100, -50, 0}, {300, -50, 0}}, {"3001F"});
    addLinear(LINE_ELM, {{300, -50, 0}, {200, 50, 0}}, {"3001F"});
    uint32_t veg = addLinear(LINE_ELM, {{150, -100, 0}, {150, 100, 0}}, {"2001L"}, true);
    keyin("zera klipp");
    ASSERT_EQ(point(200, -50), 0);
    ASSERT_EQ(point(-400, 400), 0); // two points: the command starts again
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_MODIFY);
    ASSERT_EQ(point(200, -50), 0);
    ASSERT_EQ(point(250, 0), 0);
    ASSERT_EQ(point(-400, 400), 0); // a triangle
    ASSERT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
    ASSERT_EQ(point(150, 0), 0);
    EXPECT_FALSE(exists(veg));
    EXPECT_EQ(pieces().size(), 3u);
}

TEST_P(Klipp, ChainOfManyPointsStopsAtTheBuffer)
{
    openDialog("3001F 2001L\n");
    // A zigzag of 3 lines of 2000 points each: the chain closes at 4999
    // points and the closing point still fits.
    std::vector<DPoint3d> z;
    for (int i = 0; i < 2000; ++i)
        z.push_back({double(i) / 10, (i % 2) ? 1.0 : 0.0, 0});
    addLinear(LINE_STRING_ELM, z, {"3001F"});
    std::vector<DPoint3d> z2;
    for (int i = 0; i < 2000; ++i)
        z2.push_back({z.back().x, z.back().y - i * 0.1, 0});
    addLinear(LINE_STRING_ELM, z2, {"3001F"});
    std::vector<DPoint3d> z3;
    for (int i = 0; i < 2000; ++i)
        z3.push_back({z2.back().x - i * 0.1, z2.back().y - 0.0, 0});
    addLinear(LINE_STRING_ELM, z3, {"3001F"});
    keyin("zera klipp");
    ASSERT_EQ(point(z[10].x, z[10].y), 0);
    ASSERT_EQ(point(z2[1000].x, z2[1000].y), 0);
    ASSERT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_PRIMITIVE);
    ASSERT_EQ(point(z3[1000].x, z3[1000].y), 0);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
}

TEST_P(Klipp, LineStringBoundaryOfAFullBufferIsRefusedWhenItsClosingPointWouldNotFit)
{
    openDialog("3001F 2001L\n");
    const DPoint3d fence[4] = {{-100, -200, 0}, {500, -200, 0}, {500, 200, 0}, {-100, 200, 0}};
    struct Case {
        int mode;
        double dx, dy; // the last of the 5000 points from the first
        bool used;
    } cases[] = {
        {1, 0, 0, true},              // closed already: no point is added
        {1, 0.0005, 0, true},         // the last point becomes the first
        {1, 0.0009, 0.0009, false},   // a boundary, 0.0013 apart: 5001 points
        {2, 0.0009, 0.0009, false},   // the same in a fence
        {0, 0.0009, 0.0009, false},   // picked: a chain of 5000, closed by a click
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.dx));
        clearDesign();
        std::vector<DPoint3d> pts = perimeter(5000);
        pts.back().x += c.dx;
        pts.back().y += c.dy;
        uint32_t grense = addLinear(LINE_STRING_ELM, pts, {"3001F"});
        ASSERT_NE(grense, 0u);
        uint32_t veg = addLinear(LINE_ELM, {{0, 0, 0}, {200, 0, 0}}, {"2001L"}, true);
        if (c.mode == 0) {
            keyin("zera klipp modus 0");
            keyin("zera klipp");
            ASSERT_EQ(point(200, -50), 0);
            ASSERT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_PRIMITIVE);
            ASSERT_EQ(point(-400, 400), 0);
        } else {
            if (c.mode == 2) {
                ASSERT_EQ(mdlFence_fromPoints(fence, 4, 0), 0);
            }
            keyin(c.mode == 1 ? "zera klipp modus 1" : "zera klipp modus 2");
            keyin("zera klipp");
            ASSERT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
            ASSERT_EQ(point(0, 0), 0);
        }
        EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
        EXPECT_TRUE(exists(grense));
        if (c.used) {
            EXPECT_TRUE(splitAtTheLeftSide(veg));
            EXPECT_EQ(box(), "");
        } else {
            EXPECT_TRUE(exists(veg));
            EXPECT_EQ(pieces().size(), 1u);
            EXPECT_NE(box().find("Grensen har 5001 punkter"), std::string::npos);
        }
    }
}

TEST_P(Klipp, PickedComplexBoundaryIsThinnedAboveTheLimitAndRefusedFromFiveThousandPoints)
{
    openDialog("3001F 2001L\n");
    lbgd->thinTolerance = *zvlibUtil_UORToMasterP(1.0); // one storage unit
    struct Case {
        int points, thin;
        bool zigzag;  // every other point 3 off the side: thinning keeps them
        bool refused; // with the count after thinning in the box
    } cases[] = {
        {4999, 0, false, false},
        {5000, 0, false, true},
        {6001, 0, false, true},
        {6001, 1, false, false}, // thinned to its corners
        {6001, 1, true, true},   // thinned a little, not enough
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " " + std::to_string(c.thin) + " " + std::to_string(c.zigzag));
        clearDesign();
        lbgd->clipThin = c.thin;
        std::vector<DPoint3d> pts = perimeter(c.points);
        for (size_t i = 1; c.zigzag && i + 1 < pts.size(); i += 2)
            pts[i].x += 3, pts[i].y += 3;
        std::vector<DPoint3d> thinned = pts;
        int count = int(thinned.size());
        if (c.thin) {
            ASSERT_EQ(mdlMapGeom_thin(thinned.data(), &count, 1.0), 0);
        }
        ASSERT_EQ(count >= 5000, c.refused);
        uint32_t grense = boundaryChain(pts);
        ASSERT_NE(grense, 0u);
        uint32_t veg = addLinear(LINE_ELM, {{0, 0, 0}, {200, 0, 0}}, {"2001L"}, true);
        keyin("zera klipp");
        ASSERT_EQ(point(200, -50), 0);
        if (!c.refused) {
            ASSERT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
            ASSERT_EQ(point(150, 0), 0);
            EXPECT_TRUE(splitAtTheLeftSide(veg));
        } else {
            EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
            EXPECT_NE(box().find("Grensen har " + std::to_string(count) + " punkter"), std::string::npos) << box();
            EXPECT_TRUE(exists(veg));
        }
        EXPECT_TRUE(exists(grense));
    }
}

TEST_P(Klipp, CollectedComplexBoundaryAboveTheLimitIsThinnedOrMovedToTheClipLevel)
{
    openDialog("3001F 2001L\n");
    lbgd->thinTolerance = *zvlibUtil_UORToMasterP(1.0);
    const std::u16string nivaa = u"Klippegrenser";
    std::copy(nivaa.begin(), nivaa.end(), lbgd->clipLevel);
    lbgd->clipLevel[nivaa.size()] = 0;
    struct Case {
        int thin, move;
        bool used, moved;
    } cases[] = {
        {1, 1, true, false},
        {0, 0, false, false},
        {0, 1, false, true},
    };
    keyin("zera klipp modus 1");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.thin) + " " + std::to_string(c.move));
        clearDesign();
        lbgd->clipThin = c.thin;
        lbgd->clipMoveToLevel = c.move;
        uint32_t grense = boundaryChain(perimeter(6001));
        uint32_t veg = addLinear(LINE_ELM, {{0, 0, 0}, {200, 0, 0}}, {"2001L"}, true);
        uint32_t before = 0;
        MSElement el{};
        ASSERT_EQ(mdlElement_read(&el, mdlModelRef_getActive(), grense), 0);
        mdlElement_getProperties(&before, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el);
        keyin("zera klipp");
        if (c.used) {
            ASSERT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
            ASSERT_EQ(point(0, 0), 0);
            EXPECT_TRUE(splitAtTheLeftSide(veg));
        } else {
            EXPECT_NE(box().find("Fant ingen grenser"), std::string::npos);
            EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
            EXPECT_TRUE(exists(veg));
        }
        MSElementDescr *d = nullptr;
        ASSERT_GT(mdlElmdscr_read(&d, grense, mdlModelRef_getActive(), 0, nullptr), 0u);
        uint32_t flyttet = LEVEL_NULL_ID;
        if (mdlLevel_getIdFromName(&flyttet, mdlModelRef_getActive(), nivaa.c_str()) != 0)
            flyttet = LEVEL_NULL_ID;
        // Header and components alike.
        for (MSElementDescr *e = d; e != nullptr; e = e == d ? d->h.firstElem : e->h.next) {
            uint32_t level = 0;
            mdlElement_getProperties(&level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &e->el);
            if (c.moved) {
                EXPECT_NE(flyttet, LEVEL_NULL_ID);
                EXPECT_EQ(level, flyttet);
            } else {
                EXPECT_EQ(level, before);
            }
        }
        mdlElmdscr_freeAll(&d);
    }
}

TEST_P(Klipp, ComplexShapeWithAnArcIsStrokedIntoItsBoundary)
{
    openDialog("3001F 2001L\n");
    // A rectangle whose right side bulges out to x 350.
    MSElement hdr{};
    ASSERT_EQ(mdlComplexChain_createHeader(&hdr, 1, 0), 0);
    link(hdr, {"3001F"}, false);
    std::vector<MSElement> parts = lines({{100, 50, 0}, {100, -50, 0}, {300, -50, 0}});
    parts.emplace_back();
    const DPoint3d a = {300, -50, 0}, m = {350, 0, 0}, b = {300, 50, 0};
    ASSERT_EQ(mdlArc_createByPoints(&parts.back(), nullptr, &a, &m, &b), 0);
    parts.emplace_back();
    const DPoint3d top[2] = {{300, 50, 0}, {100, 50, 0}};
    ASSERT_EQ(mdlLine_create(&parts.back(), nullptr, top), 0);
    ASSERT_NE(complex(hdr, parts), 0u);
    uint32_t veg = addLinear(LINE_ELM, {{0, 0, 0}, {400, 0, 0}}, {"2001L"}, true);
    keyin("zera klipp modus 1");
    keyin("zera klipp");
    ASSERT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
    ASSERT_EQ(point(0, 0), 0);
    EXPECT_FALSE(exists(veg));
    std::vector<Piece> ps = pieces();
    ASSERT_EQ(ps.size(), 3u);
    // Outside on both sides, then the inside up to the stroked arc.
    EXPECT_EQ(ps[0].pts.front().x, 0);
    EXPECT_EQ(ps[0].pts.back().x, 100);
    EXPECT_NEAR(ps[1].pts.front().x, 350, 1.0);
    EXPECT_EQ(ps[1].pts.back().x, 400);
    EXPECT_EQ(ps[2].pts.front().x, 100);
    EXPECT_NEAR(ps[2].pts.back().x, 350, 1.0);
    EXPECT_GT(ps[2].pts.back().x, 340);
    EXPECT_EQ(selected(), (std::vector<uint32_t>{ps[2].pos}));
}

TEST_P(Klipp, ModeTwoTakesTheBoundariesWhollyInsideTheFence)
{
    openDialog("3001F 2001L\n");
    square(100, -50, 300, 50);
    square(450, -50, 550, 50); // across the fence's edge
    square(700, -50, 900, 50); // outside it
    uint32_t veg = addLinear(LINE_ELM, {{0, 0, 0}, {1000, 0, 0}}, {"2001L"}, true);
    const DPoint3d f[4] = {{50, -100, 0}, {500, -100, 0}, {500, 100, 0}, {50, 100, 0}};
    ASSERT_EQ(mdlFence_fromPoints(f, 4, 0), 0);
    keyin("zera klipp modus 2");
    keyin("zera klipp");
    ASSERT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
    ASSERT_EQ(point(0, 0), 0);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
    EXPECT_FALSE(exists(veg));
    std::vector<double> xs;
    std::vector<Piece> ps = pieces();
    for (const Piece &p : ps) {
        EXPECT_EQ(p.links, kBoth);
        xs.insert(xs.end(), {p.pts.front().x, p.pts.back().x});
    }
    EXPECT_EQ(xs, (std::vector<double>{0, 100, 300, 1000, 100, 300}));
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_EQ(selected(), (std::vector<uint32_t>{ps[2].pos}));
    EXPECT_FALSE(mdlFence_isDefined());
}

// What the element-to-file hook of the refusing application does.
struct Refusal {
    int action = 0;  // the action refused, 0 none
    int nth = 1;     // the first, second, ... of that action
    int seen = 0;
} refusal;

int refusingHook(int action, DgnModelRefP, MSElementDescr *, MSElementDescr **)
{
    if (action != refusal.action)
        return ELEMENTTOFILE_WRITE;
    // Done without writing anything: the host's write fails.
    return ++refusal.seen == refusal.nth ? ELEMENTTOFILE_DONE : ELEMENTTOFILE_WRITE;
}

// Another application whose element-to-file hook refuses some writes.
struct RefusingApplication {
    MdlDesc *desc = mdlhost_registerApplication("KLIPPNEI", nullptr);
    RefusingApplication()
    {
        refusal = Refusal{};
        MdlDesc *was = mdlhost_setCurrMdlDesc(desc);
        mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE, reinterpret_cast<MdlFunctionP>(refusingHook));
        mdlhost_setCurrMdlDesc(was);
    }
    ~RefusingApplication() { mdlhost_unregisterApplication(desc); }
};

TEST_P(Klipp, AFailedWriteLeavesTheOriginalWithItsLinksAndUndoesNothingElse)
{
    openDialog("3001F 2001L\n");
    struct Case {
        const char *what;
        int action, nth;
    } cases[] = {
        {"the outside piece refused", ELEMENTTOFILE_ADD, 1},
        {"the inside piece refused", ELEMENTTOFILE_ADD, 2},
        {"the delete refused", ELEMENTTOFILE_DELETE, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearDesign();
        uint32_t grense = square(100, -50, 300, 50);
        uint32_t veg = addLinear(LINE_ELM, {{0, 0, 0}, {200, 0, 0}}, {"2001L"}, true);
        uint32_t kjede = chain({{0, 20, 0}, {150, 20, 0}, {200, 30, 0}}, {"2001L"}, true);
        // Added last: the step an undo too many would take back.
        uint32_t siste = addLinear(LINE_ELM, {{0, 400, 0}, {200, 400, 0}}, {"2002L"});
        int steps = mdlhost_undoSteps();
        RefusingApplication app;
        ASSERT_NE(app.desc, nullptr);
        refusal.action = c.action;
        refusal.nth = c.nth;
        keyin("zera klipp");
        ASSERT_EQ(point(300, 0), 0);
        ASSERT_EQ(point(150, 0), 0);
        EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
        EXPECT_TRUE(exists(grense));
        EXPECT_TRUE(exists(siste));
        // The first element cut met the refusal and is there as it was; the
        // second one, cut after it, went as usual.
        std::vector<Piece> ps = pieces();
        ASSERT_EQ(ps.size(), 3u);
        EXPECT_EQ(ps[0].pos, veg);
        EXPECT_EQ(ps[0].links, kBoth);
        EXPECT_EQ(ps[0].pts.front().x, 0);
        EXPECT_EQ(ps[0].pts.back().x, 200);
        EXPECT_FALSE(exists(kjede));
        EXPECT_EQ(ps[1].type, CMPLX_STRING_ELM);
        EXPECT_EQ(ps[2].type, CMPLX_STRING_ELM);
        EXPECT_EQ(selected(), (std::vector<uint32_t>{ps[2].pos}));
        // One step: the chain's cut.
        EXPECT_EQ(mdlhost_undoSteps(), steps + 1);
    }
}

TEST_P(Klipp, AChainWhoseLinksCannotBeWrittenAgainStaysWhole)
{
    openDialog("3001F 2001L\n");
    square(100, -50, 300, 50);
    MSElement hdr{};
    ASSERT_EQ(mdlComplexChain_createHeader(&hdr, 0, 0), 0);
    link(hdr, {"2001L"}, true);
    // A database linkage of entity 0 after the good ones: it reads, but
    // cannot be written again, so pieces would lose every link.
    const uint16_t bad[MDLDB_LINK_WORDS] = {MDLDB_LINK_WORDS - 1, MDLDB_LINKAGE_ID, 0, 0, 5, 0, 0, 0};
    ASSERT_EQ(mdlElement_appendAttributes(&hdr, MDLDB_LINK_WORDS, bad), 0);
    ASSERT_EQ(links(hdr).size(), 3u);
    uint32_t kjede = complex(hdr, lines({{0, 0, 0}, {150, 0, 0}, {200, 10, 0}}));
    // A plain line of the same feature beside it is still cut.
    uint32_t veg = addLinear(LINE_ELM, {{0, 20, 0}, {200, 20, 0}}, {"2001L"}, true);
    int steps = mdlhost_undoSteps();
    keyin("zera klipp");
    ASSERT_EQ(point(300, 0), 0);
    ASSERT_EQ(point(150, 0), 0);
    ASSERT_TRUE(exists(kjede));
    EXPECT_FALSE(exists(veg));
    MSElement el{};
    ASSERT_EQ(mdlElement_read(&el, mdlModelRef_getActive(), kjede), 0);
    EXPECT_EQ(links(el).size(), 3u);
    EXPECT_EQ(mdlhost_undoSteps(), steps + 1);
}

TEST_P(Klipp, ModeOneTakesClosedBoundariesOfListZeroInViewOne)
{
    openDialog("3001F 2001L\n");
    // Ends 0.0005 apart: a boundary; 0.002 apart: none.
    addLinear(LINE_STRING_ELM, {{100, -50, 0}, {300, -50, 0}, {300, 50, 0}, {100, 50, 0}, {100.0005, -50, 0}},
              {"3001F"});
    addLinear(LINE_STRING_ELM, {{400, -50, 0}, {600, -50, 0}, {600, 50, 0}, {400, 50, 0}, {400.002, -50, 0}},
              {"3001F"});
    // A closed shape of another feature is no boundary.
    square(700, -50, 900, 50, "2002L");
    uint32_t veg = addLinear(LINE_ELM, {{0, 0, 0}, {1000, 0, 0}}, {"2001L"}, true);
    keyin("zera klipp modus 1");
    keyin("zera klipp");
    ASSERT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
    EXPECT_EQ(std::string(mdlhost_messageField(0)).find('1') != std::string::npos, true)
        << mdlhost_messageField(0);
    ASSERT_EQ(point(0, 0), 0);
    EXPECT_FALSE(exists(veg));
    std::vector<Piece> ps = pieces();
    ASSERT_EQ(ps.size(), 3u);
    std::vector<double> xs;
    for (const Piece &p : ps)
        xs.insert(xs.end(), {p.pts.front().x, p.pts.back().x});
    // The outside pieces, then the inside one.
    EXPECT_EQ(xs, (std::vector<double>{0, 100, 300, 1000, 100, 300}));
    // Selected when the command ended.
    EXPECT_EQ(selected(), (std::vector<uint32_t>{ps[2].pos}));
}

TEST_P(Klipp, OverlappingBoundariesSelectOnlyPiecesThatStillExist)
{
    openDialog("3001F 2001L\n");
    square(100, -50, 300, 50);
    square(200, -50, 400, 50);
    addLinear(LINE_ELM, {{0, 0, 0}, {500, 0, 0}}, {"2001L"}, true);
    keyin("zera klipp modus 1");
    keyin("zera klipp");
    ASSERT_EQ(point(0, 0), 0);
    // The first square's inside piece was cut again by the second one.
    std::vector<Piece> ps = pieces();
    std::vector<double> xs;
    for (const Piece &p : ps)
        xs.insert(xs.end(), {p.pts.front().x, p.pts.back().x});
    EXPECT_EQ(xs, (std::vector<double>{0, 100, 400, 500, 300, 400, 100, 200, 200, 300})) << ps.size();
    ASSERT_EQ(ps.size(), 5u);
    // The two inside pieces of the second square; the first square's inside
    // piece is gone and not selected.
    EXPECT_EQ(selected(), (std::vector<uint32_t>{ps[2].pos, ps[4].pos}));
}

TEST_P(Klipp, ModeTwoWithoutAFenceBeepsAndNoBoundaryTellsSo)
{
    openDialog("3001F 2001L\n");
    int beeps = mdlhost_beepCount();
    keyin("zera klipp modus 2");
    keyin("zera klipp");
    EXPECT_EQ(mdlhost_beepCount(), beeps + 1);
    const DPoint3d f[4] = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
    ASSERT_EQ(mdlFence_fromPoints(f, 4, 0), 0);
    box();
    keyin("zera klipp");
    EXPECT_NE(box().find("Fant ingen grenser"), std::string::npos);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_DEFAULT);
}

TEST_P(Klipp, ACurrentFeatureIsClearedAndTheClipRestartedFromTheDialog)
{
    openDialog("3001F 2001L\n");
    ASSERT_EQ(mdlMapFeature_setCurrent(featureIndex("2001L")), 0);
    keyin("zera klipp");
    EXPECT_LT(mdlhost_gisControlBlock()->currentFeature, 0);
    // The queued restart ran the clip: its pick is waiting.
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_MODIFY);
}

TEST_P(Klipp, LinksOfThePiecesAreThereAfterTheDesignIsOpenedAgain)
{
    openDialog("3001F 2001L\n");
    square(100, -50, 300, 50);
    chain({{0, 0, 0}, {150, 0, 0}, {200, 10, 0}}, {"2001L"}, true);
    addLinear(LINE_ELM, {{0, 20, 0}, {200, 20, 0}}, {"2001L"}, true);
    keyin("zera klipp");
    ASSERT_EQ(point(300, 0), 0);
    ASSERT_EQ(point(150, 0), 0);
    mdlState_startDefaultCommand();
    mdlSelect_freeAll();
    mdlhost_undoClear();
    ASSERT_EQ(mdlSystem_newDesignFile((dir_ + "design.dgn").c_str()), 0);
    std::vector<Piece> ps = pieces();
    ASSERT_EQ(ps.size(), 4u);
    for (const Piece &p : ps)
        EXPECT_EQ(p.links, kBoth) << p.type;
    EXPECT_EQ(query("select navn from veg where mslink = 7"), "Storgata");
}

INSTANTIATE_TEST_SUITE_P(Backends, Klipp, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
