// The editing tool loaded through the host by its task name: its library
// and resource file found without any variable, its entry exported, and
// its copy of the database module kept to itself.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame_testing.h"

namespace fs = std::filesystem;

namespace {

class ZeraStartTest : public frametest::FrameTest {
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        define("MS_USERPREF", path("user.upf"));
        define("MDLHOST_USERPREF", path("host.upf"));
        define("MS_TMP", dir_ + "/");
        define("ZV_DIR", dir_ + "/");
        mdlhost_clearDialogScripts();
    }
    void TearDown() override
    {
        for (const char *task : {"ZERA", "ZVZERA"}) {
            if (mdlSystem_findMdlDesc(task) != nullptr) {
                mdlhost_keyin(std::string(task) == "ZERA" ? "zera avslutt" : "zvzera avslutt");
                mdlhost_processQueue();
            }
        }
        mdlhost_clearDialogScripts();
        FrameTest::TearDown();
        mdlhost_closeUserPrefs();
        mdlMapProject_close();
        mdlhost_dbClose();
    }
    static MdlDesc *zera() { return mdlSystem_findMdlDesc("ZERA"); }
    static MdlDesc *zvzera() { return mdlSystem_findMdlDesc("ZVZERA"); }

    // A project with its catalogue and a category, opened by name.
    void project()
    {
        ASSERT_EQ(mdlhost_gisCreateProject(path("prosjekt.db").c_str()), 0);
        ASSERT_EQ(mdlDB_processSQL("insert into category (mslink, cname) values (1, 'Veg')"), 0);
        mdlhost_dbClose();
        define("MDLHOST_GISPROJECT", path("prosjekt.db"));
    }
    // A field of the tool's record as its dialogs see it; "<none>" when
    // the record is not published.
    static std::string field(const std::string &name)
    {
        MdlDesc *before = mdlhost_setCurrMdlDesc(zera());
        char out[300] = "";
        int rc = mdlhost_accessGetText(out, sizeof out, ("lbgd." + name).c_str());
        mdlhost_setCurrMdlDesc(before);
        return rc == 0 ? out : "<none>";
    }
    static void setField(const std::string &name, const std::string &value)
    {
        MdlDesc *before = mdlhost_setCurrMdlDesc(zera());
        EXPECT_EQ(mdlhost_accessSetText(("lbgd." + name).c_str(), value.c_str()), 0) << name;
        mdlhost_setCurrMdlDesc(before);
    }
    // The menu ids of a bar, in order.
    static std::vector<int> menus(MenuBar *bar)
    {
        std::vector<int> ids;
        for (int i = 0; bar && i < mdlhost_menuBarCount(bar); ++i)
            ids.push_back(mdlhost_menuBarMenuId(bar, i, nullptr));
        return ids;
    }
    static MenuBar *zvzeraBar()
    {
        MSDialog *db = zvzera() ? mdlDialog_findByTypeAndId(RTYPE_DialogBox, 100, zvzera()) : nullptr;
        return db ? mdlDialog_menuBarFind(db) : nullptr;
    }
    // The preference block in the tool's preference file; empty when none.
    std::string block()
    {
        MdlDesc *before = mdlhost_setCurrMdlDesc(nullptr);
        std::string out;
        RscFileHandle h = nullptr;
        if (mdlResource_openFile(&h, path("zera.upf").c_str(), MDLHOST_RSC_READ) == 0) {
            size_t size = 0;
            if (void *b = mdlResource_load(h, 0x4C735533u, 1, &size)) {
                out.assign(static_cast<char *>(b), size);
                mdlResource_free(b);
            }
            mdlResource_closeFile(h);
        }
        mdlhost_setCurrMdlDesc(before);
        return out;
    }
    // A preference file holding only this block.
    void writeBlock(const std::string &bytes)
    {
        std::string text = "Resource 'LsU3' 1\n{\n";
        static const char hex[] = "0123456789abcdef";
        for (size_t at = 0; at < bytes.size(); at += 32) {
            text += "    hex \"";
            for (size_t i = at; i < bytes.size() && i < at + 32; ++i) {
                text += hex[static_cast<unsigned char>(bytes[i]) >> 4];
                text += hex[static_cast<unsigned char>(bytes[i]) & 15];
            }
            text += "\"\n";
        }
        writeFile("zera.upf", text + "}\n");
    }
};

TEST_F(ZeraStartTest, TheTaskNameFindsTheLibraryAndItsResourceFile)
{
    mdlSystem_defineCfgVar("MS_MDL", nullptr);
    char library[MDLHOST_MAXFILELENGTH], resources[MDLHOST_MAXFILELENGTH];
    for (const char *task : {"zera", "ZERA"}) {
        ASSERT_EQ(mdlhost_findApplication(task, library, sizeof library, resources, sizeof resources), 0) << library;
        EXPECT_TRUE(fs::equivalent(library, appPath("libZeraEdit.so"))) << library;
        EXPECT_EQ(std::string(resources), ZERA_SOURCE_DIR "/zeraedit/zera.rsc");
    }
}

TEST_F(ZeraStartTest, LoadsAsTaskZeraWithItsModuleStateHidden)
{
    keyin("mdl load zera lysmo");
    ASSERT_NE(zera(), nullptr) << text();
    void *h = dlopen(mdlResource_getApplLoadFile(zera()), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(dlsym(h, "MdlMain"), nullptr);
    // The GIS build carries the same names: neither deliverable may show
    // its module's records to the other.
    for (const char *name : {"zeraGGData", "zeraGGBrukerGrensesnittData", "lbgd", "LesHodeFraDatabase"})
        EXPECT_EQ(dlsym(h, name), nullptr) << name;
    dlclose(h);
}

// Without the application and without "lysmo": the application is loaded
// by keyin and the tool leaves; its commands are registered all the same.
TEST_F(ZeraStartTest, WithoutTheApplicationItLoadsItAndLeaves)
{
    project();
    keyin("mdl load zera");
    ASSERT_NE(zera(), nullptr);
    ASSERT_EQ(mdlhost_inputQueueCount(), 2);
    const char *text = nullptr, *task = nullptr;
    uint32_t number = 0;
    EXPECT_EQ(mdlhost_inputQueueEntry(0, &text, nullptr, nullptr), MDLHOST_INPUT_KEYIN);
    EXPECT_STREQ(text, "mdl load zvzera");
    EXPECT_EQ(mdlhost_inputQueueEntry(1, nullptr, &number, &task), MDLHOST_INPUT_COMMAND);
    EXPECT_EQ(number, 0x79020000u);
    EXPECT_STREQ(task, "ZERA");
    EXPECT_EQ(field("showOn"), "<none>") << "no record";
    EXPECT_EQ(mdlDB_activeLinkageMode(nullptr), MDLDB_LINKAGE_NONE);
    MdlDesc *before = mdlhost_setCurrMdlDesc(zera());
    EXPECT_NE(mdlSystem_getMdlAppVersionNumber(), 0);
    mdlhost_setCurrMdlDesc(before);
    // Its command table is the application's to load; its numbers are there.
    mdlhost_clearInputQueue();
    mdlhost_processQueue();
}

// "lysmo" without the application: menu 100 goes before the command
// window's help menu; commands arrive by keyin; a user's unload is refused
// and the exit command ends the tool and takes the menu out.
TEST_F(ZeraStartTest, AloneItsMenuGoesIntoTheCommandWindowAndItsKeyinsArrive)
{
    project();
    keyin("mdl load zera lysmo");
    ASSERT_NE(zera(), nullptr) << text();
    ASSERT_EQ(field("keepLinks"), "1") << text();
    std::vector<int> bar = menus(mdlDialog_menuBarGetCmdWinP());
    ASSERT_GE(bar.size(), 2u);
    EXPECT_EQ(bar[bar.size() - 2], 100);
    EXPECT_EQ(bar.back(), MENUID_HostHelp);
    EXPECT_EQ(mdlDB_activeLinkageMode(nullptr), MDLDB_LINKAGE_DUPLICATE);

    keyin("zera vis zeradata");
    EXPECT_EQ(field("showOn"), "1");
    EXPECT_NE(mdlDialog_findByTypeAndId(RTYPE_DialogBox, 103, zera()), nullptr);
    PulldownMenuItem *item = mdlDialog_menuBarFindItem(mdlDialog_menuBarGetCmdWinP(), RTYPE_PulldownMenu, 100, 103);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(mdlDialog_textPDMItemGetMark(item), 2);
    // Closed by its window control: the mode goes off by the keyin.
    mdlWindow_close(mdlDialog_findByTypeAndId(RTYPE_DialogBox, 103, zera()));
    mdlhost_processQueue();
    EXPECT_EQ(field("showOn"), "0");
    EXPECT_EQ(mdlDialog_textPDMItemGetMark(item), 1);
    // A menu entry reaches the tool as its keyin does.
    EXPECT_EQ(mdlhost_menuChoose(mdlDialog_menuBarGetCmdWinP(), 100, 107), 0);
    mdlhost_processQueue();
    EXPECT_NE(mdlDialog_findByTypeAndId(RTYPE_DialogBox, 107, zera()), nullptr);
    // The application's keyin is understood: the tables are read again.
    keyin("Zera LesDbTabeller");
    EXPECT_EQ(text().find("ikke tilgjengelig"), std::string::npos) << text();
    // Every command of the table has its body: the end-point check asks its
    // options first.
    keyin("zera sjekk endepunkter");
    EXPECT_EQ(text().find("ikke tilgjengelig"), std::string::npos) << text();
    EXPECT_NE(text().find("Dialog 105"), std::string::npos) << text();

    mdlhost_keyin("mdl unload zera");
    mdlhost_processQueue();
    EXPECT_NE(zera(), nullptr) << "a user's unload is refused";
    keyin("zera avslutt");
    mdlhost_processQueue();
    EXPECT_EQ(zera(), nullptr);
    bar = menus(mdlDialog_menuBarGetCmdWinP());
    EXPECT_EQ(std::count(bar.begin(), bar.end(), 100), 0);
}

// The preference block written at the exit, byte for byte, and read at the
// next start; the two fields that are never saved start afresh.
TEST_F(ZeraStartTest, ThePreferenceBlockIsWrittenAtTheExitAndReadAtTheStart)
{
    project();
    keyin("mdl load zera lysmo");
    ASSERT_NE(zera(), nullptr) << text();
    EXPECT_EQ(block(), "") << "written only at the exit";
    for (auto [name, value] : std::vector<std::pair<const char *, const char *>>{
             {"showDetails", "1"}, {"applyByFence", "1"}, {"editMode", "1"}, {"followFeature", "1"},
             {"nullForDisabled", "1"}, {"clipMode", "2"}, {"checkConnected", "0"}, {"checkOnLine", "0"},
             {"markUnresolved", "0"}, {"symbolView", "3"}, {"markerFeature", "9999P"},
             {"symbolClass[1].on", "0"}, {"symbolClass[1].colour", "5"}, {"symbolClass[1].size", "1.25"},
             {"clipThin", "1"}, {"clipMoveToLevel", "1"}, {"thinTolerance", "0.25"}, {"symbolsOn", "1"},
             {"keepLinks", "0"}})
        setField(name, value);
    keyin("zera avslutt");
    mdlhost_processQueue();
    ASSERT_EQ(zera(), nullptr);

    std::string b = block();
    ASSERT_EQ(b.size(), 1144u);
    auto i32 = [&](size_t at) { int32_t v; std::memcpy(&v, b.data() + at, 4); return v; };
    auto f64 = [&](size_t at) { double v; std::memcpy(&v, b.data() + at, 8); return v; };
    EXPECT_EQ(i32(20), 2);
    EXPECT_EQ(i32(36), 3);
    EXPECT_EQ(b.substr(40, 16), std::string("9999P\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(i32(72), 0);
    EXPECT_EQ(i32(76), 5);
    EXPECT_EQ(f64(80), 1.25);
    EXPECT_EQ(f64(1136), 0.25);

    // A level name the dialogs cannot type goes in by the block itself.
    const char klipp[] = "K\0l\0i\0p\0p\0\0";
    b.replace(112, sizeof klipp - 1, klipp, sizeof klipp - 1);
    writeBlock(b);
    keyin("mdl load zera lysmo");
    ASSERT_NE(zera(), nullptr) << text();
    for (auto [name, value] : std::vector<std::pair<const char *, const char *>>{
             {"showDetails", "1"}, {"clipMode", "2"}, {"checkConnected", "0"}, {"symbolView", "3"},
             {"markerFeature", "9999P"}, {"symbolClass[1].colour", "5"}, {"symbolClass[1].size", "1.25"},
             {"thinTolerance", "0.25"}, {"symbolsOn", "0"}, {"keepLinks", "1"}})
        EXPECT_EQ(field(name), value) << name;
    keyin("zera avslutt");
    mdlhost_processQueue();
    EXPECT_EQ(block(), b) << "read and written again unchanged";
}

// The host ends without the exit command: the settings are kept all the
// same.
TEST_F(ZeraStartTest, TheHostsEndKeepsTheSettings)
{
    project();
    keyin("mdl load zera lysmo");
    ASSERT_NE(zera(), nullptr) << text();
    setField("markerFeature", "8888P");
    mdlhost_shutdown();
    EXPECT_EQ(zera(), nullptr);
    std::string b = block();
    ASSERT_EQ(b.size(), 1144u);
    EXPECT_EQ(std::string(b.c_str() + 40), "8888P");
}

// A block of a hostile file: strings cut to their fields, numbers kept in
// their ranges.
TEST_F(ZeraStartTest, AHostileBlockIsReadSafely)
{
    project();
    std::string b(1144, 'A');
    int32_t view = 99, mode = 7;
    b.replace(36, 4, reinterpret_cast<const char *>(&view), 4);
    b.replace(20, 4, reinterpret_cast<const char *>(&mode), 4);
    writeBlock(b);
    keyin("mdl load zera lysmo");
    ASSERT_NE(zera(), nullptr) << text();
    EXPECT_EQ(field("markerFeature"), std::string(15, 'A'));
    EXPECT_EQ(field("symbolView"), "0");
    EXPECT_EQ(field("clipMode"), "0");
}

// Beside the GIS build: both loaded, each with its own module state; the
// menu goes into the application's bar before its help menu, and the
// tool's exit leaves the application and its project as they were.
TEST_F(ZeraStartTest, BesideTheGisBuildEachKeepsItsOwnState)
{
    // A second project whose ZERA_GG row names the column "vegbredde".
    ASSERT_EQ(mdlhost_gisCreateProject(path("prosjekt2.db").c_str()), 0);
    for (const char *sql : {"insert into category (mslink, cname) values (1, 'Veg')",
                            "create table if not exists zera_gg (kolonne varchar(32), zera_navn varchar(30), "
                            "posisjon integer, aapen_liste integer, tekst varchar(51))",
                            "insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste, tekst) "
                            "values ('bredde', 'vegbredde', 0, 0, 'Bredde i prosjekt 2')",
                            "create table veg (mslink integer primary key, bredde double precision)",
                            "insert into ugtable_cat (tablename, entitynum) values ('veg', 10)"})
        ASSERT_EQ(mdlDB_processSQL(sql), 0) << sql;
    mdlhost_dbClose();
    writeFile("katalog.def", "1 vegbredde 0 - 0 0\n");
    project();
    define("MS_MDL", appPath("gis") + ";" + MDLHOST_TEST_APPDIR);
    keyin("mdl load zvzera");
    ASSERT_NE(zvzera(), nullptr) << text();
    keyin("mdl load zera");
    ASSERT_NE(zera(), nullptr) << text();
    EXPECT_EQ(mdlhost_inputQueueCount(), 0) << "it stays";
    EXPECT_EQ(menus(zvzeraBar()), (std::vector<int>{1, 2, 100, 3}));
    EXPECT_EQ(field("checkOnLine"), "1");
    std::string zeraLib = mdlResource_getApplLoadFile(zera()), ggLib = mdlResource_getApplLoadFile(zvzera());
    EXPECT_NE(zeraLib, ggLib);
    for (const std::string &lib : {zeraLib, ggLib}) {
        void *h = dlopen(lib.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(h, nullptr) << lib;
        EXPECT_EQ(dlsym(h, "zeraGGData"), nullptr) << lib;
        dlclose(h);
    }

    keyin("zera vis zeradata");
    PulldownMenuItem *item = mdlDialog_menuBarFindItem(zvzeraBar(), RTYPE_PulldownMenu, 100, 103);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(mdlDialog_textPDMItemGetMark(item), 2);

    // Each deliverable's map-system functions 1 and 2 run for its own
    // module: a project opened anew is read by both, each into its own
    // records (the tool's catalogue rows take their label from its ZERA_GG
    // rows, the application's record names the project).
    auto ggProject = [] {
        MdlDesc *before = mdlhost_setCurrMdlDesc(zvzera());
        char out[300] = "";
        EXPECT_EQ(mdlhost_accessGetText(out, sizeof out, "sGGbgd.prosjektTekst"), 0);
        mdlhost_setCurrMdlDesc(before);
        return std::string(out);
    };
    auto catalogueLabel = [&] {
        keyin("zera rediger katalog " + path("katalog.def"));
        return field("rows[0].label");
    };
    keyin("zera endre zeradata");
    ASSERT_EQ(field("editOn"), "1");
    EXPECT_EQ(catalogueLabel(), "VEGBREDDE:");
    for (const char *name : {"prosjekt2.db", "prosjekt.db", "prosjekt2.db"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(mdlMapProject_close(), 0);
        ASSERT_EQ(mdlMapProject_open(path(name).c_str()), 0);
        EXPECT_TRUE(fs::equivalent(ggProject(), path(name))) << ggProject();
        EXPECT_EQ(catalogueLabel(), std::string(name) == "prosjekt.db" ? "VEGBREDDE:" : "Bredde i prosjekt 2:")
            << text();
    }
    keyin("zera endre zeradata");
    ASSERT_EQ(mdlMapProject_close(), 0);
    ASSERT_EQ(mdlMapProject_open(path("prosjekt.db").c_str()), 0);

    keyin("zera avslutt");
    mdlhost_processQueue();
    EXPECT_EQ(zera(), nullptr);
    ASSERT_NE(zvzera(), nullptr);
    EXPECT_EQ(menus(zvzeraBar()), (std::vector<int>{1, 2, 3}));
    EXPECT_NE(geoProject_getActive(), nullptr) << "the application's project stays open";
    MdlDesc *before = mdlhost_setCurrMdlDesc(zvzera());
    char out[300] = "";
    EXPECT_EQ(mdlhost_accessGetText(out, sizeof out, "sGGbgd.prosjektTekst"), 0);
    mdlhost_setCurrMdlDesc(before);
    EXPECT_TRUE(fs::equivalent(out, path("prosjekt.db"))) << out;
}

} // namespace
