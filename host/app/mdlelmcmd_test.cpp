// The host's drop and modify commands driven by keyins, as an application
// watching them sees them: the input its command filter is shown, the
// element it locate filter is offered when the command takes one, the
// element-to-file hook and the change tracking, and the tool settings box.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dgn_testing.h"
#include "dlg/mdldlg.h"

namespace {

MdlDesc *app = nullptr;
std::vector<std::string> seen; // input records, filter stages, hooks, tracking
bool rejectResets = false;

std::string hex(uint32_t n)
{
    char t[16];
    std::snprintf(t, sizeof t, "%08X", unsigned(n));
    return t;
}

int filter(MdlInputRecord *in)
{
    std::string s = "input " + std::to_string(in->inputClass);
    if (in->inputType == MDLINPUT_TYPE_COMMAND)
        s += std::string(" ") + in->taskId + " " + hex(in->cmdNumber);
    seen.push_back(s + (mdlSystem_getCurrMdlDesc() == app ? "" : " (not current)"));
    return rejectResets && in->inputClass == MDLINPUT_CLASS_RESET ? MDLINPUT_REJECT : MDLINPUT_GO_ON;
}

int locate(int stage, MSElement *el, DgnModelRefP, uint32_t pos, const DPoint3d *, int)
{
    seen.push_back("locate " + std::to_string(stage) + " type " + std::to_string(el->ehdr.type & ELM_TYPE_MASK) +
                   " at " + std::to_string(pos));
    return MDLLOCATE_ACCEPT;
}

int toFile(int action, DgnModelRefP, MSElementDescr *d, MSElementDescr **)
{
    seen.push_back("file " + std::to_string(action) + " type " + std::to_string(d->el.ehdr.type & ELM_TYPE_MASK) +
                   ((d->el.ehdr.type & ELM_COMPLEX_BIT) ? " component" : ""));
    return ELEMENTTOFILE_WRITE;
}

int track(MSElementDescr *first, MSElementDescr *second, MdlChangeTrackInfo *info, int *)
{
    std::string s = "track " + std::to_string(info->action) + " from type " +
                    std::to_string(first->el.ehdr.type & ELM_TYPE_MASK) + ":";
    for (MSElementDescr *d = second; d; d = d->h.next) {
        MSElement now;
        s += " " + std::to_string(d->el.ehdr.type & ELM_TYPE_MASK);
        // Each new element is in the file under the id it is reported with.
        EXPECT_NE(mdlAssoc_getElement(&now, mdlElement_getID(&d->el), 0), 0u);
    }
    seen.push_back(s);
    return 0;
}

class ElementCommandTest : public dgntest::DgnTest {
  protected:
    void SetUp() override
    {
        DgnTest::SetUp();
        mdlhost_viewsReset();
        mdlFence_clear();
        mdlhost_undoClear();
        mdlhost_clearInputQueue();
        seen.clear();
        rejectResets = false;
        app = mdlhost_registerApplication("WATCHER", nullptr);
        ASSERT_NE(app, nullptr);
        MdlDesc *outer = mdlhost_setCurrMdlDesc(app);
        ASSERT_EQ(mdlInput_setFunction(MDLINPUT_COMMAND_FILTER, filter), 0);
        ASSERT_EQ(mdlChangeTrack_setFunction(CHANGE_TRACK_FUNC_CHANGED, track), 0);
        mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE, reinterpret_cast<MdlFunctionP>(toFile));
        ASSERT_EQ(mdlLocate_setFunction(MDLLOCATE_FILTER, locate), 0);
        mdlhost_setCurrMdlDesc(outer);
        mdlState_startDefaultCommand();
        ASSERT_EQ(mdlLocate_setFunction(MDLLOCATE_FILTER, nullptr), 0);
        chain_ = addChain();
        mdlhost_undoClear();
        seen.clear();
    }
    void TearDown() override
    {
        mdlState_startDefaultCommand();
        if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, MDLHOST_DIALOG_TOOLSETTINGS, nullptr))
            mdlWindow_close(db);
        mdlhost_unregisterApplication(app);
        app = nullptr;
        mdlFence_clear();
        mdlhost_undoClear();
        mdlhost_clearInputQueue();
        mdlhost_viewsReset();
        DgnTest::TearDown();
    }
    // Sets the watcher's locate filter, as a command filter would.
    static void watchLocate()
    {
        MdlDesc *outer = mdlhost_setCurrMdlDesc(app);
        mdlLocate_setFunction(MDLLOCATE_FILTER, locate);
        mdlhost_setCurrMdlDesc(outer);
    }
    // A complex chain of a line and a line string (0,0)-(100,0)-(100,50)-(0,50)
    // m, with a user linkage of its own on the header.
    static uint32_t addChain()
    {
        MSElementDescr *d = nullptr;
        auto el = std::make_unique<MSElement>();
        EXPECT_EQ(mdlComplexChain_createHeader(el.get(), 0, 0), 0);
        const uint16_t user[4] = {uint16_t(LINKAGE_USER | 3), 0x4F2, 7, 0};
        EXPECT_EQ(mdlElement_appendAttributes(el.get(), 4, user), 0);
        EXPECT_EQ(mdlElmdscr_new(&d, nullptr, el.get()), 0);
        const DPoint3d a[2] = {{0, 0, 0}, {100000, 0, 0}};
        EXPECT_EQ(mdlLine_create(el.get(), nullptr, a), 0);
        EXPECT_EQ(mdlElmdscr_appendElement(d, el.get()), 0);
        const DPoint3d b[3] = {{100000, 0, 0}, {100000, 50000, 0}, {0, 50000, 0}};
        EXPECT_EQ(mdlLineString_create(el.get(), nullptr, b, 3), 0);
        EXPECT_EQ(mdlElmdscr_appendElement(d, el.get()), 0);
        uint32_t pos = mdlElmdscr_add(d);
        EXPECT_NE(pos, 0u);
        mdlElmdscr_freeAll(&d);
        return pos;
    }
    // Types of the top-level elements of the active model, in file order.
    static std::vector<int> types()
    {
        std::vector<int> out;
        auto el = std::make_unique<MSElement>();
        for (uint32_t p = 1; p < mdlModelRef_getEof(0); p++)
            if (mdlElement_read(el.get(), 0, p) == 0 && !(el->ehdr.type & ELM_COMPLEX_BIT))
                out.push_back(int(el->ehdr.type & ELM_TYPE_MASK));
        return out;
    }
    uint32_t chain_ = 0;
};

TEST_F(ElementCommandTest, DropComplexWritesTheComponentsThroughTheHooksAndReportsThem)
{
    watchLocate(); // as a command filter sets it: the host's command keeps it
    ASSERT_EQ(mdlhost_keyin("drop complex"), MDLHOST_KEYIN_OK);
    // The tool settings box stands before the filters see the command.
    MSDialog *tool = mdlDialog_findByTypeAndId(RTYPE_DialogBox, MDLHOST_DIALOG_TOOLSETTINGS, nullptr);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(mdlDialog_getOwner(tool), nullptr);
    ASSERT_EQ(mdlhost_keyin("point 50,1"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "input 3 DROP 01010000", "input 2",
                        "locate 5 type 12 at " + std::to_string(chain_),
                        "locate 4 type 12 at " + std::to_string(chain_),
                        "file 1 type 3", "file 1 type 4", "file 2 type 12", "track 6 from type 12: 3 4"}));
    EXPECT_EQ(types(), (std::vector<int>{3, 4}));
    // The components carry their own data, not the header's.
    auto el = std::make_unique<MSElement>();
    int words = -1;
    for (uint32_t p = chain_ + 1; p < mdlModelRef_getEof(0); p++)
        if (mdlElement_read(el.get(), 0, p) == 0) {
            uint16_t buf[64];
            EXPECT_EQ(mdlElement_extractAttributes(&words, buf, 64, el.get()), 0);
            EXPECT_EQ(words, 0);
        }
    // One undo step brings the chain back whole.
    EXPECT_GT(mdlhost_undoLast(), 0);
    EXPECT_EQ(types(), (std::vector<int>{12}));
    // The command stays: a reset keeps it running.
    EXPECT_EQ(mdlhost_keyin("reset"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_MODIFY);
}

TEST_F(ElementCommandTest, DropTakesOnlyItsTypesAndModifyRewritesTheHeaderWithoutItsData)
{
    auto el = std::make_unique<MSElement>();
    const DPoint3d p[2] = {{0, 80000, 0}, {100000, 80000, 0}};
    ASSERT_EQ(mdlLine_create(el.get(), nullptr, p), 0);
    uint32_t line = mdlElement_add(el.get());
    ASSERT_NE(line, 0u);
    ASSERT_EQ(mdlhost_keyin("drop cell"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_keyin("point 50,1"), MDLHOST_KEYIN_FAILED); // a chain is no cell
    EXPECT_EQ(mdlhost_keyin("drop complex"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_keyin("point 50,80"), MDLHOST_KEYIN_FAILED); // nor is a line complex
    EXPECT_EQ(types(), (std::vector<int>{12, 3}));

    seen.clear();
    ASSERT_EQ(mdlhost_keyin("modify element 10,5"), MDLHOST_KEYIN_OK);
    ASSERT_EQ(mdlhost_keyin("point 50,1"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(seen, (std::vector<std::string>{"input 3 USTN 19030000", "input 2", "file 3 type 12"}));
    ASSERT_EQ(mdlElement_read(el.get(), 0, chain_), 0);
    int words = -1;
    uint16_t buf[64];
    EXPECT_EQ(mdlElement_extractAttributes(&words, buf, 64, el.get()), 0);
    EXPECT_EQ(words, 0);
    MSElementDescr *d = nullptr;
    ASSERT_NE(mdlElmdscr_read(&d, chain_, 0, 0, nullptr), 0u);
    ASSERT_NE(d->h.firstElem, nullptr);
    EXPECT_DOUBLE_EQ(d->h.firstElem->el.line.start.x, 10000);
    EXPECT_DOUBLE_EQ(d->h.firstElem->el.line.start.y, 5000);
    mdlElmdscr_freeAll(&d);
    EXPECT_EQ(mdlhost_keyin("modify element 10"), MDLHOST_KEYIN_FAILED);
}

TEST_F(ElementCommandTest, DropElementTakesCellsAndComplexElementsAndModifyComplexOnlyThese)
{
    // A cell of a line, with data of its own on the header, and a line.
    auto el = std::make_unique<MSElement>();
    const DPoint3d origin{0, 200000, 0};
    ASSERT_EQ(mdlCell_create(el.get(), u"Kum", &origin, 0), 0);
    const uint16_t user[4] = {uint16_t(LINKAGE_USER | 3), 0x4F2, 9, 0};
    ASSERT_EQ(mdlElement_appendAttributes(el.get(), 4, user), 0);
    MSElementDescr *d = nullptr;
    ASSERT_EQ(mdlElmdscr_new(&d, nullptr, el.get()), 0);
    const DPoint3d c[2] = {{0, 200000, 0}, {100000, 200000, 0}};
    ASSERT_EQ(mdlLine_create(el.get(), nullptr, c), 0);
    ASSERT_EQ(mdlElmdscr_appendElement(d, el.get()), 0);
    uint32_t cell = mdlElmdscr_add(d);
    mdlElmdscr_freeAll(&d);
    ASSERT_NE(cell, 0u);
    const DPoint3d p[2] = {{0, 80000, 0}, {100000, 80000, 0}};
    ASSERT_EQ(mdlLine_create(el.get(), nullptr, p), 0);
    ASSERT_NE(mdlElement_add(el.get()), 0u);
    watchLocate();
    seen.clear();

    // Modify complex moves the chain without its header's data; the line
    // is not its to take.
    ASSERT_EQ(mdlhost_keyin("modify complex 0,10"), MDLHOST_KEYIN_OK);
    ASSERT_EQ(mdlhost_keyin("point 50,1"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_keyin("point 50,80"), MDLHOST_KEYIN_FAILED);
    EXPECT_EQ(seen, (std::vector<std::string>{"input 3 USTN 88000000", "input 2",
                                              "locate 5 type 12 at " + std::to_string(chain_),
                                              "locate 4 type 12 at " + std::to_string(chain_), "file 3 type 12",
                                              "input 2"}));
    ASSERT_EQ(mdlElement_read(el.get(), 0, chain_), 0);
    int words = -1;
    uint16_t buf[64];
    EXPECT_EQ(mdlElement_extractAttributes(&words, buf, 64, el.get()), 0);
    EXPECT_EQ(words, 0);
    ASSERT_NE(mdlElmdscr_read(&d, chain_, 0, 0, nullptr), 0u);
    EXPECT_DOUBLE_EQ(d->h.firstElem->el.line.start.y, 10000);
    mdlElmdscr_freeAll(&d);
    EXPECT_EQ(mdlhost_keyin("modify complex 10"), MDLHOST_KEYIN_FAILED);

    // Drop element drops the chain and the cell, each reported, and
    // passes the line over.
    seen.clear();
    ASSERT_EQ(mdlhost_keyin("drop element"), MDLHOST_KEYIN_OK);
    ASSERT_EQ(mdlhost_keyin("point 50,11"), MDLHOST_KEYIN_OK);
    ASSERT_EQ(mdlhost_keyin("point 50,200"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_keyin("point 50,80"), MDLHOST_KEYIN_FAILED);
    std::vector<std::string> tracked;
    for (const std::string &s : seen)
        if (s.rfind("input 3", 0) == 0 || s.rfind("track", 0) == 0 || s.rfind("file 2", 0) == 0)
            tracked.push_back(s);
    EXPECT_EQ(tracked, (std::vector<std::string>{"input 3 USTN 20130100", "file 2 type 12", "track 6 from type 12: 3 4",
                                                 "file 2 type 2", "track 6 from type 2: 3"}));
    EXPECT_EQ(types(), (std::vector<int>{3, 3, 4, 3}));
    // One undo brings back the cell whole, with its data.
    EXPECT_GT(mdlhost_undoLast(), 0);
    ASSERT_EQ(mdlElement_read(el.get(), 0, cell), 0);
    EXPECT_EQ(mdlElement_extractAttributes(&words, buf, 64, el.get()), 0);
    EXPECT_EQ(std::vector<uint16_t>(buf, buf + words), std::vector<uint16_t>(user, user + 4));
}

TEST_F(ElementCommandTest, InputRecordsTellClassesCommandsAndKeyinsApart)
{
    mdlInput_sendKeyin("cursor 5,5", 0, 0, nullptr);
    mdlInput_sendKeyin("fence delete", 0, 0, nullptr);
    mdlInput_sendCommand(0x88000700u, "", 0, "ustn", 0);
    mdlInput_sendKeyinFrom("reset", 0, 1, nullptr);
    ASSERT_EQ(mdlhost_inputQueueCount(), 4);
    const char *text = nullptr;
    EXPECT_EQ(mdlhost_inputQueueEntry(0, &text, nullptr, nullptr), MDLHOST_INPUT_KEYIN);
    EXPECT_STREQ(text, "reset");
    // The host has no command 0x88000700: it fails after the filters saw it.
    EXPECT_EQ(mdlhost_processQueue(), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"input 5", "input 28", "input 1", "input 3 USTN 88000700"}));

    // A filter that drops an input keeps it from running.
    seen.clear();
    ASSERT_EQ(mdlhost_keyin("fence drop"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
    rejectResets = true;
    ASSERT_EQ(mdlhost_keyin("reset"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlhost_commandKind(), MDLHOST_COMMAND_FENCE);
    EXPECT_EQ(seen, (std::vector<std::string>{"input 3 USTN 20030000", "input 5"}));

    // Removed, it sees nothing; outside an application none is set.
    MdlDesc *outer = mdlhost_setCurrMdlDesc(app);
    ASSERT_EQ(mdlInput_setFunction(MDLINPUT_COMMAND_FILTER, nullptr), 0);
    EXPECT_EQ(mdlInput_setFunction(2, filter), -1);
    mdlhost_setCurrMdlDesc(nullptr);
    EXPECT_EQ(mdlInput_setFunction(MDLINPUT_COMMAND_FILTER, filter), -1);
    mdlhost_setCurrMdlDesc(outer);
    seen.clear();
    mdlhost_keyin("reset");
    EXPECT_TRUE(seen.empty());
}

TEST_F(ElementCommandTest, FenceDropDropsTheComplexElementsInTheFence)
{
    ASSERT_EQ(mdlhost_keyin("fence points -10,-10 200,-10 200,100 -10,100"), MDLHOST_KEYIN_OK);
    ASSERT_EQ(mdlhost_keyin("fence drop"), MDLHOST_KEYIN_OK);
    ASSERT_EQ(mdlhost_keyin("point 500,500"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(types(), (std::vector<int>{3, 4}));
    EXPECT_NE(std::find(seen.begin(), seen.end(), "track 6 from type 12: 3 4"), seen.end());
}

TEST_F(ElementCommandTest, ElementReferencesNameHeadersAndGoWithTheirElement)
{
    ElementRefP ref = mdlModelRef_getElementRef(0, chain_);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(elementRef_isComplexHeader(ref), 1);
    EXPECT_EQ(elementRef_getFilePos(ref), chain_);
    EXPECT_EQ(elementRef_getModelRef(ref), mdlModelRef_getActive());
    auto el = std::make_unique<MSElement>();
    ASSERT_EQ(elementRef_getElement(ref, el.get()), 0);
    EXPECT_EQ(el->ehdr.type & ELM_TYPE_MASK, uint32_t(CMPLX_STRING_ELM));
    // A line is no header; a position without an element has no reference.
    const DPoint3d p[2] = {{0, 80000, 0}, {100000, 80000, 0}};
    ASSERT_EQ(mdlLine_create(el.get(), nullptr, p), 0);
    ElementRefP line = mdlModelRef_getElementRef(0, mdlElement_add(el.get()));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(elementRef_isComplexHeader(line), 0);
    ASSERT_EQ(mdlElement_read(el.get(), 0, chain_), 0);
    EXPECT_EQ(mdlModelRef_getElementRef(0, 0), nullptr);
    EXPECT_EQ(mdlModelRef_getElementRef(0, mdlModelRef_getEof(0)), nullptr);
    EXPECT_EQ(elementRef_isComplexHeader(nullptr), 0);
    EXPECT_EQ(elementRef_getElement(nullptr, el.get()), DGNERR_BADARG);
    // Deleted, the reference reads as gone.
    ASSERT_EQ(mdlElement_undoableDelete(el.get(), chain_, 0), 0);
    EXPECT_EQ(elementRef_getElement(ref, el.get()), DGNERR_NOTFOUND);
    EXPECT_EQ(elementRef_isComplexHeader(ref), 0);
}

} // namespace
