// Keeping database links through the host's drop and modify commands, on
// SQLite and on PostgreSQL: a dropped chain's components all carry its
// links (into the database's rows, after a reopen too), a modified chain
// keeps them, at most five are recorded, a line leaves none remembered,
// and collection mode, BRATTVOLL and a link that cannot be encoded leave
// the elements as the host wrote them.
#include <memory>
#include <string>
#include <vector>

#include "app/mdlstate.h"
#include "dgn/mdlscan.h"
#include "zera_testing.h"

namespace {

using zeratesting::ZeraTest;

class Lenker : public ZeraTest {
  protected:
    void prepare() override
    {
        run({"insert into veg (mslink, navn) values (7, 'Storgata')", "insert into bygg (mslink, bygnr) values (1, 100)"});
    }
    void SetUp() override
    {
        ZeraTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        lbgd->keepLinks = 1;
        mdlhost_clearInputQueue();
        StartBrattvoll(nullptr);
        ASSERT_EQ(mdlSystem_registerCommandNames(zera_commandNames()), 0);
    }
    void TearDown() override
    {
        linkKeep_release();
        mdlState_startDefaultCommand();
        if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, MDLHOST_DIALOG_TOOLSETTINGS, nullptr))
            mdlWindow_close(db);
        mdlhost_clearInputQueue();
        ZeraTest::TearDown();
    }
    static DatabaseLink link(const char *table, long mslink)
    {
        DatabaseLink l{};
        EXPECT_EQ(mdlDB_buildLink(&l, GEO_FEATURE_LINKAGE_TYPE, nullptr, table, mslink), 0) << table;
        return l;
    }
    // A complex chain (0,0)-(100,0)-(100,50)-(0,50) m (dy metres up) of a
    // line and a line string, its header linked to these rows; or a cell
    // of the same two.
    static uint32_t chain(const std::vector<DatabaseLink> &links, double dy = 0, bool cell = false)
    {
        auto el = std::make_unique<MSElement>();
        const DPoint3d origin{0, dy * 1000, 0};
        if (cell)
            EXPECT_EQ(mdlCell_create(el.get(), u"Kum", &origin, 0), 0);
        else
            EXPECT_EQ(mdlComplexChain_createHeader(el.get(), 0, 0), 0);
        EXPECT_EQ(linkKeep_applyLinks(el.get(), links.data(), int(links.size())), 0);
        MSElementDescr *d = nullptr;
        EXPECT_EQ(mdlElmdscr_new(&d, nullptr, el.get()), 0);
        const double y = dy * 1000;
        const DPoint3d a[2] = {{0, y, 0}, {100000, y, 0}};
        EXPECT_EQ(mdlLine_create(el.get(), nullptr, a), 0);
        EXPECT_EQ(mdlElmdscr_appendElement(d, el.get()), 0);
        const DPoint3d b[3] = {{100000, y, 0}, {100000, y + 50000, 0}, {0, y + 50000, 0}};
        EXPECT_EQ(mdlLineString_create(el.get(), nullptr, b, 3), 0);
        EXPECT_EQ(mdlElmdscr_appendElement(d, el.get()), 0);
        uint32_t pos = mdlElmdscr_add(d);
        EXPECT_NE(pos, 0u);
        mdlElmdscr_freeAll(&d);
        return pos;
    }
    // Links of the top-level elements of the active model, each as
    // "type: table:mslink ...", in file order.
    static std::vector<std::string> elements()
    {
        std::vector<std::string> out;
        auto el = std::make_unique<MSElement>();
        for (uint32_t p = 1; p < mdlModelRef_getEof(0); p++) {
            if (mdlElement_read(el.get(), 0, p) != 0 || (el->ehdr.type & ELM_COMPLEX_BIT))
                continue;
            std::string s = std::to_string(el->ehdr.type & ELM_TYPE_MASK) + ":";
            for (const std::string &l : links(*el))
                s += " " + l;
            out.push_back(s);
        }
        return out;
    }
    static void keyins(std::initializer_list<const char *> list)
    {
        for (const char *k : list)
            EXPECT_EQ(mdlhost_keyin(k), MDLHOST_KEYIN_OK) << k;
        EXPECT_EQ(mdlhost_processQueue(), 0);
    }
};

const std::vector<std::string> kThree = {"veg:7", "vegtype:2", "bygg:1"};

TEST_P(Lenker, ADroppedChainsComponentsAllCarryItsLinksAlsoAfterAReopen)
{
    chain({link("veg", 7), link("vegtype", 2), link("bygg", 1)});
    keyins({"drop complex", "point 50,1"});
    EXPECT_EQ(elements(), (std::vector<std::string>{"3: veg:7 vegtype:2 bygg:1", "4: veg:7 vegtype:2 bygg:1"}));
    // The tool's toggle stood in the tool settings box while it watched.
    MSDialog *tool = mdlDialog_findByTypeAndId(RTYPE_DialogBox, MDLHOST_DIALOG_TOOLSETTINGS, nullptr);
    ASSERT_NE(tool, nullptr);
    DialogItem *toggle = mdlDialog_itemGetByTypeAndId(tool, RTYPE_ToggleButton, 113, 0);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(mdlDialog_itemGetEnabledState(tool, mdlDialog_itemGetIndex(toggle)), 1);

    // Closed and opened again, the links lead to the project's rows.
    std::string design = dir_ + "design.dgn";
    mdlhost_closeDesignFile();
    ASSERT_EQ(mdlSystem_newDesignFile(design.c_str()), 0);
    EXPECT_EQ(elements(), (std::vector<std::string>{"3: veg:7 vegtype:2 bygg:1", "4: veg:7 vegtype:2 bygg:1"}));
    EXPECT_EQ(query("select navn from veg where mslink = 7"), "Storgata");
    EXPECT_EQ(query("select navn from vegtype where mslink = 2"), "Fylkesveg");
    EXPECT_EQ(query("select bygnr from bygg where mslink = 1"), "100");
}

TEST_P(Lenker, AModifiedChainKeepsItsLinksAndALineLeavesNoneRemembered)
{
    chain({link("veg", 7), link("bygg", 1)});
    MSElement ln = line({0, 80, 0}, {100, 80, 0});
    DatabaseLink own = link("veg", 7);
    ASSERT_EQ(linkKeep_applyLinks(&ln, &own, 1), 0);
    ASSERT_NE(mdlElement_add(&ln), 0u);
    keyins({"modify element 1,1", "point 50,1"});
    EXPECT_EQ(elements(), (std::vector<std::string>{"12: veg:7 bygg:1", "3: veg:7"}));

    // A line taken by the same command: nothing remembered, written as is.
    keyins({"point 50,80"});
    EXPECT_EQ(elements(), (std::vector<std::string>{"12: veg:7 bygg:1", "3: veg:7"}));
    MSElementDescr *d = nullptr;
    ASSERT_NE(mdlElmdscr_read(&d, 1, 0, 0, nullptr), 0u);
    EXPECT_DOUBLE_EQ(d->h.firstElem->el.line.start.x, 1000); // it did move
    mdlElmdscr_freeAll(&d);
}

TEST_P(Lenker, AtMostFiveLinksAreRecordedForTheNewElements)
{
    std::vector<DatabaseLink> seven;
    for (long m = 1; m <= 7; m++)
        seven.push_back(link(m % 2 ? "veg" : "bygg", m));
    chain(seven);
    // The hook gives the written components every link; the re-linking
    // after the command gives them the first five.
    keyins({"drop complex", "point 50,1"});
    const std::string five = ": veg:1 bygg:2 veg:3 bygg:4 veg:5";
    EXPECT_EQ(elements(), (std::vector<std::string>{"3" + five, "4" + five}));
}

TEST_P(Lenker, CollectionModeBrattvollAndTheToggleLeaveTheHostsElements)
{
    struct Case {
        const char *name;
        void (*before)();
        std::vector<std::string> expected;
    } cases[] = {
        {"collection mode", [] { lbgd->collectOn = 1; }, {"3:", "4:"}},
        {"keepLinks off", [] { lbgd->keepLinks = 0; }, {"3:", "4:"}},
        {"BRATTVOLL loaded", [] { mdlhost_registerApplication("BRATTVOLL", nullptr); }, {"3:", "4:"}},
        {"StopBrattvoll", [] { StopBrattvoll(nullptr); }, {"3:", "4:"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto el = std::make_unique<MSElement>();
        for (uint32_t p = 1; p < mdlModelRef_getEof(0); p++)
            if (mdlElement_read(el.get(), 0, p) == 0)
                mdlElement_undoableDelete(el.get(), p, 0);
        lbgd->collectOn = 0;
        lbgd->keepLinks = 1;
        linkKeep_release();
        StartBrattvoll(nullptr);
        c.before();
        chain({link("veg", 7)});
        keyins({"drop complex", "point 50,1"});
        EXPECT_EQ(elements(), c.expected);
        mdlState_startDefaultCommand();
        if (MdlDesc *b = mdlSystem_findMdlDesc("BRATTVOLL"))
            mdlhost_unregisterApplication(b);
    }
}

TEST_P(Lenker, ALinkThatCannotBeEncodedLeavesTheElementAsItWas)
{
    MSElement el = line({0, 0, 0}, {10, 0, 0});
    const uint16_t user[4] = {uint16_t(LINKAGE_USER | 3), 0x4F2, 7, 0};
    ASSERT_EQ(mdlElement_appendAttributes(&el, 4, user), 0);
    DatabaseLink first = link("bygg", 1);
    ASSERT_EQ(linkKeep_applyLinks(&el, &first, 1), 0);
    DatabaseLink good[2] = {link("veg", 7), link("vegtype", 2)};
    DatabaseLink bad[2] = {link("veg", 7), link("vegtype", 2)};
    bad[1].entityNumber = -5;

    // Its own database links give way; the user linkage stays.
    MSElement copy;
    mdlElement_memcpy(&copy, &el);
    ASSERT_EQ(linkKeep_applyLinks(&copy, good, 2), 0);
    EXPECT_EQ(links(copy), (std::vector<std::string>{"veg:7", "vegtype:2"}));
    int words = 0;
    uint16_t buf[64];
    ASSERT_EQ(mdlElement_extractAttributes(&words, buf, 64, &copy), 0);
    EXPECT_EQ(std::vector<uint16_t>(buf, buf + 4), std::vector<uint16_t>(user, user + 4));

    mdlElement_memcpy(&copy, &el);
    EXPECT_EQ(linkKeep_applyLinks(&copy, bad, 2), ZERA_FEIL);
    EXPECT_EQ(links(copy), (std::vector<std::string>{"bygg:1"}));
    EXPECT_EQ(mdlElement_extractAttributes(&words, buf, 64, &copy), 0);
    EXPECT_EQ(words, 4 + 8);
}

TEST_P(Lenker, AResetInAFenceDropClosesTheToolSettingsAndDeletesTheFence)
{
    chain({link("veg", 7)});
    keyins({"fence points -10,-10 200,-10 200,100 -10,100", "fence drop"});
    ASSERT_NE(mdlDialog_findByTypeAndId(RTYPE_DialogBox, MDLHOST_DIALOG_TOOLSETTINGS, nullptr), nullptr);
    ASSERT_EQ(mdlhost_keyin("reset"), MDLHOST_KEYIN_OK);
    EXPECT_EQ(mdlDialog_findByTypeAndId(RTYPE_DialogBox, MDLHOST_DIALOG_TOOLSETTINGS, nullptr), nullptr);
    const char *text = nullptr;
    ASSERT_EQ(mdlhost_inputQueueCount(), 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(mdlhost_inputQueueEntry(i, &text, nullptr, nullptr), MDLHOST_INPUT_KEYIN);
        EXPECT_STREQ(text, "fence delete");
    }
    EXPECT_EQ(mdlhost_processQueue(), 0);
    EXPECT_EQ(mdlFence_isDefined(), 0);
}

TEST_P(Lenker, UnderTaskZeraEBesideBrattvollLinksAreKeptAndTheListIsEmptiedAfterwards)
{
    // The tool as ZERA_E, with BRATTVOLL loaded: only ZERA stands aside.
    linkKeep_release();
    MdlDesc *zera = mdlSystem_getCurrMdlDesc();
    MdlDesc *brattvoll = mdlhost_registerApplication("BRATTVOLL", nullptr);
    MdlDesc *asE = mdlhost_registerApplication("ZERA_E", ZERA_SOURCE_DIR "/zeraedit/zera.rsc");
    ASSERT_NE(asE, nullptr);
    mdlhost_setCurrMdlDesc(asE);
    struct Back {
        MdlDesc *zera, *asE, *brattvoll;
        ~Back()
        {
            linkKeep_release();
            mdlState_startDefaultCommand();
            mdlhost_setCurrMdlDesc(zera);
            mdlhost_forgetResources(asE);
            mdlhost_unregisterApplication(asE);
            if (brattvoll)
                mdlhost_unregisterApplication(brattvoll);
        }
    } back{zera, asE, brattvoll};
    ASSERT_EQ(mdlSystem_registerCommandNames(zera_commandNames()), 0);
    StartBrattvoll(nullptr);
    auto toggleEnabled = [] {
        MSDialog *tool = mdlDialog_findByTypeAndId(RTYPE_DialogBox, MDLHOST_DIALOG_TOOLSETTINGS, nullptr);
        DialogItem *toggle = tool ? mdlDialog_itemGetByTypeAndId(tool, RTYPE_ToggleButton, 113, 0) : nullptr;
        return toggle ? mdlDialog_itemGetEnabledState(tool, mdlDialog_itemGetIndex(toggle)) : -1;
    };

    // Without a design file's command state the toggle stands disabled
    // and nothing is watched.
    chain({link("bygg", 1)});
    const int state = tcbP->state;
    tcbP->state = MDLHOST_STATE_NONE;
    EXPECT_EQ(mdlhost_keyin("drop complex"), MDLHOST_KEYIN_OK);
    tcbP->state = state;
    EXPECT_EQ(toggleEnabled(), 0);
    keyins({"point 50,1"});
    EXPECT_EQ(elements(), (std::vector<std::string>{"3:", "4:"}));

    chain({link("veg", 7), link("vegtype", 2)}, 200);
    keyins({"drop complex", "point 50,201"});
    EXPECT_EQ(toggleEnabled(), 1);
    const std::string two = ": veg:7 vegtype:2";
    EXPECT_EQ(elements(), (std::vector<std::string>{"3:", "4:", "3" + two, "4" + two}));
    EXPECT_EQ(mdlhost_inputQueueCount(), 0);

    // The list went with its re-linking: run again, it gives nothing back
    // to a component that lost its links since.
    auto el = std::make_unique<MSElement>();
    uint32_t last = 0;
    for (uint32_t p = 1; p < mdlModelRef_getEof(0); p++)
        if (mdlElement_read(el.get(), 0, p) == 0 && !(el->ehdr.type & ELM_COMPLEX_BIT))
            last = p;
    ASSERT_EQ(mdlElement_read(el.get(), 0, last), 0);
    ASSERT_EQ(linkKeep_applyLinks(el.get(), nullptr, 0), 0);
    ASSERT_NE(mdlElement_rewrite(el.get(), nullptr, last), 0u);
    keyins({"mdl command ExitZeraDropFunction"});
    EXPECT_EQ(elements(), (std::vector<std::string>{"3:", "4:", "3" + two, "4:"}));
}

TEST_P(Lenker, ACellDroppedByTheHostGivesItsLinksToItsComponents)
{
    chain({link("veg", 7), link("bygg", 1)}, 0, true);
    keyins({"drop cell", "point 50,1"});
    EXPECT_EQ(elements(), (std::vector<std::string>{"3: veg:7 bygg:1", "4: veg:7 bygg:1"}));
    EXPECT_EQ(mdlhost_inputQueueCount(), 0);
}

TEST_P(Lenker, DropElementAndModifyComplexKeepTheLinksToo)
{
    struct Case {
        const char *command;
        bool cell;
        std::vector<std::string> expected;
    } cases[] = {
        {"drop element", false, {"3: veg:7 bygg:1", "4: veg:7 bygg:1"}},
        {"drop element", true, {"3: veg:7 bygg:1", "4: veg:7 bygg:1"}},
        {"modify complex 1,1", false, {"12: veg:7 bygg:1"}},
        {"modify complex 1,1", true, {"2: veg:7 bygg:1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.cell ? " (cell)" : ""));
        auto el = std::make_unique<MSElement>();
        for (uint32_t p = 1; p < mdlModelRef_getEof(0); p++)
            if (mdlElement_read(el.get(), 0, p) == 0)
                mdlElement_undoableDelete(el.get(), p, 0);
        chain({link("veg", 7), link("bygg", 1)}, 0, c.cell);
        keyins({c.command, "point 50,1"});
        EXPECT_EQ(elements(), c.expected);
        EXPECT_EQ(mdlhost_inputQueueCount(), 0);
        mdlState_startDefaultCommand();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Lenker, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
