// The editing tool loaded through the host by its task name: its library
// and resource file found without any variable, its entry exported, and
// its copy of the database module kept to itself.
#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <string>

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
    }
    static MdlDesc *zera() { return mdlSystem_findMdlDesc("ZERA"); }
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

} // namespace
