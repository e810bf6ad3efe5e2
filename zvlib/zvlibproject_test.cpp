/*
 * Tests the project and page records against a scripted host: raw element bytes, field cutting,
 * stored forms of each version, last-wins reading, replacement and undo, deletion by name, the
 * form data overlay, and the dialog's export, import, save and reread. The helpers read stored
 * elements directly (stored, pageNames) and write crafted elements that bypass packing (texts,
 * add). This lets tests set up old versions and malformed data and then check what the library
 * reads back. The fixture's TearDown turns off injected write failures, so one test cannot leave
 * writes failing for the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mdlhost.h"
#include "testing/zvlibdgn_testing.h"
#include "zvlib66elem.h"
#include "zvliberror.h"
#include "zvlibmain.h"
#include "zvlibmatlist.h"
#include "zvlibproject.h"

namespace {

// An element as scanned: its position, its stored version and its raw data bytes.
struct Stored {
    int filePos;
    int version;
    std::string data;
};

// Copies length bytes, terminators included, so the test sees the stored form unchanged.
int collect(void *arg, int version, MSElement *, int filePos, int, const char *data, int length)
{
    static_cast<std::vector<Stored> *>(arg)->push_back({filePos, version, std::string(data, size_t(length))});
    return 0;
}

std::vector<Stored> stored(int application)
{
    std::vector<Stored> all;
    zvlib66Elem_scanDataFromFileExtended(&all, application, 0, collect, 1);
    return all;
}

// Texts joined by their terminators, as they are stored.
std::string texts(const std::vector<std::string> &t)
{
    // For example, texts({"A", "a0"}) gives "A\0a0\0", 5 bytes.
    std::string s;
    for (const std::string &x : t)
        s += x + '\0';
    return s;
}

// Saves data as an element with any version, without going through pack.
void add(int application, int version, const std::string &data)
{
    int pos = 0;
    ASSERT_EQ(zvlib66Elem_saveDataToFile(application, version, data.data(), int(data.size()), &pos), 0);
}

// uNav fills roles[0].nav, which pack stores as the first of the three names.
zvlibSideData page(const char *name, const char *uNav = "")
{
    zvlibSideData p{};
    strcpy(p.pageName, name);
    strcpy(p.roles[0].nav, uNav);
    return p;
}

std::vector<std::string> pageNames()
{
    std::vector<std::string> names;
    for (const Stored &s : stored(ZVLIB_APPL_PAGE))
        names.push_back(s.data.c_str());
    return names;
}

class ZvlibProjectTest : public zvlibtest::DgnAppTest {
  protected:
    void TearDown() override
    {
        // Turns off write failures injected with mdlhost_dgnFailWrites.
        mdlhost_dgnFailWrites(0, 0);
        DgnAppTest::TearDown();
    }
    zvlibProsjektData *shared() { return static_cast<zvlibProsjektData *>(zvlibMain_projectData()); }
};

TEST_F(ZvlibProjectTest, ProjectElementIsWrittenByteForByte)
{
    zvlibProsjektData pd{};
    strcpy(pd.pron, "P1");
    ASSERT_EQ(zvlibProject_writeProjectInfoToDesignFile(&pd), 0);
    std::vector<Stored> all = stored(ZVLIB_APPL_PROJECT);
    ASSERT_EQ(all.size(), 1u);
    MSElement el{};
    ASSERT_EQ(mdlElement_read(&el, mdlModelRef_getActive(), uint32_t(all[0].filePos)), 0);
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&el);
    // The packed record is 32 bytes: "P1" with its terminator, then 29 empty texts of one
    // terminator byte each.
    EXPECT_EQ(b[4] | b[5] << 8, 35) << "19 + 33 / 2 words";
    EXPECT_EQ(b[12], 20);
    const uint8_t ids[] = {0x9D, 0x00, 0x65, 0x00, 0x03, 0x00};
    EXPECT_EQ(memcmp(b + 32, ids, sizeof ids), 0);
    std::string data(reinterpret_cast<const char *>(b) + 38, 32);
    EXPECT_EQ(data, std::string("P1") + std::string(30, '\0'));
    EXPECT_EQ(mdlhost_messageField(0), std::string(mdlhost_messageListEntry(app_, 20003, 4)));
}

TEST_F(ZvlibProjectTest, FullFieldsSurviveTheDesignFile)
{
    zvlibProsjektData pd;
    // No field holds a terminator, so pack writes each one as size - 1 characters: 30 for pron, 41
    // for a signature, 39 for a tegn line.
    memset(&pd, 'x', sizeof pd);
    // Each field full: its size - 1 characters (the last byte is cut off
    // when the record holds no terminator).
    ASSERT_EQ(zvlibProject_writeProjectInfoToDesignFile(&pd), 0);
    zvlibProsjektData read{};
    ASSERT_EQ(zvlibProject_readProjectInfoFromDesignFile(&read), 1);
    EXPECT_STREQ(read.pron, std::string(30, 'x').c_str());
    EXPECT_STREQ(read.roles[2].sig, std::string(41, 'x').c_str());
    EXPECT_STREQ(read.kostShort[1], std::string(30, 'x').c_str());
    EXPECT_STREQ(read.tegn[9], std::string(39, 'x').c_str());

    zvlibSideData sd;
    memset(&sd, 'y', sizeof sd);
    // The terminator at index 5 makes the page name "yyyyy". The read then restores that name as
    // searchName.
    sd.pageName[5] = '\0';
    ASSERT_EQ(zvlibProject_writePageInfoToDesignFile(&sd), 0);
    zvlibSideData readPage{};
    ASSERT_EQ(zvlibProject_readPageInfoFromDesignFile(&readPage, "yyyyy"), 1);
    EXPECT_STREQ(readPage.kopo[19], std::string(20, 'y').c_str());
    EXPECT_STREQ(readPage.revs, std::string(10, 'y').c_str());
    EXPECT_STREQ(readPage.roles[1].dat, std::string(30, 'y').c_str());
    EXPECT_STREQ(readPage.searchName, "yyyyy");
    EXPECT_EQ(readPage.unused[0], '\0') << "fields not stored stay empty";
}

TEST_F(ZvlibProjectTest, TheLastProjectElementWinsAndWritingLeavesOne)
{
    // The first element is version 3 with pron and pros 0. The second is version 2; its seventh
    // text is kost 0, since pron takes index 0, pros 1 to 5 and kost begins at 6.
    add(ZVLIB_APPL_PROJECT, 3, texts({"A", "a0"}));
    add(ZVLIB_APPL_PROJECT, 2, texts({"B", "b0", "", "", "", "", "k0"}));
    zvlibProsjektData pd;
    memset(&pd, 'z', sizeof pd);
    EXPECT_EQ(zvlibProject_readProjectInfoFromDesignFile(&pd), 2);
    EXPECT_STREQ(pd.pron, "B");
    EXPECT_STREQ(pd.pros[0], "b0");
    EXPECT_STREQ(pd.kost[0], "k0");
    // The 'z' filling is cleared before reading, and B stores no tegn texts, so tegn comes back
    // empty.
    EXPECT_STREQ(pd.tegn[0], "") << "cleared first";

    ASSERT_EQ(zvlibProject_writeProjectInfoToDesignFile(&pd), 0);
    std::vector<Stored> all = stored(ZVLIB_APPL_PROJECT);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].version, 3);
    // Undoing the write restores both old elements, so the add and the deletes formed one undo
    // step.
    EXPECT_GT(mdlhost_undoLast(), 0);
    EXPECT_EQ(stored(ZVLIB_APPL_PROJECT).size(), 2u) << "the write is one undo step";
    // Rewrites so that the failure case below starts from a single element.
    ASSERT_EQ(zvlibProject_writeProjectInfoToDesignFile(&pd), 0);

    // A write that the host refuses keeps the record there was.
    strcpy(pd.pron, "C");
    // While writes fail, the add fails, the save box shows entry 12, and the old element with pron
    // "B" stays.
    mdlhost_dgnFailWrites(DGNERR_DISKFULL, 1);
    EXPECT_EQ(zvlibProject_writeProjectInfoToDesignFile(&pd), ZVLIB_FAILURE);
    mdlhost_dgnFailWrites(0, 0);
    EXPECT_EQ(std::string(zvlibError_lastBox()->lines[0]),
              std::string(mdlhost_messageListEntry(app_, 20005, 12)));
    zvlibProsjektData again{};
    EXPECT_EQ(zvlibProject_readProjectInfoFromDesignFile(&again), 1);
    EXPECT_STREQ(again.pron, "B");
}

TEST_F(ZvlibProjectTest, StoredFormsOfEveryVersion)
{
    // Version 1: each name followed by a text that is not kept.
    std::vector<std::string> v1(27, "");
    v1[0] = "P";
    v1[11] = "usig";
    v1[26] = "t9";
    for (const char *s : {"Per", "skip1", "Rolf", "skip2", "Siri", "skip3"})
        v1.push_back(s);
    zvlibProsjektData pd{};
    ASSERT_EQ(project_unpack(&pd, 1, texts(v1).data(), int(texts(v1).size())), 0);
    EXPECT_STREQ(pd.roles[0].sig, "usig");
    EXPECT_STREQ(pd.tegn[9], "t9");
    EXPECT_STREQ(pd.roles[0].nav, "Per");
    EXPECT_STREQ(pd.roles[1].nav, "Rolf");
    EXPECT_STREQ(pd.roles[2].nav, "Siri");

    // A page of version 2 has no kopo and revs; what follows is not read.
    std::vector<std::string> v2(24, "");
    v2[0] = "A";
    v2[21] = "Una";
    v2.push_back("not kopo");
    zvlibSideData sd{};
    ASSERT_EQ(page_unpack(&sd, 2, texts(v2).data(), int(texts(v2).size())), 0);
    EXPECT_STREQ(sd.pageName, "A");
    EXPECT_STREQ(sd.roles[0].nav, "Una");
    EXPECT_STREQ(sd.kopo[0], "");
    // The unknown version is refused, and the record is still cleared.
    EXPECT_EQ(page_unpack(&sd, 4, "A", 2), ZVLIB_FAILURE);
    EXPECT_STREQ(sd.pageName, "");
}

TEST_F(ZvlibProjectTest, CraftedElementsAreReadWithinTheirFields)
{
    // UDat (the 13th text) of 100 characters, and a last text without its
    // terminator that runs to the end of the data.
    std::vector<std::string> t(30, "");
    t[0] = "P";
    // Index 12 is the U date. Its 100 characters arrive as 30, the most its 31-byte field holds.
    t[12] = std::string(100, 'd');
    std::string data = texts(t);
    data += std::string(50, 'n'); // SNav without a terminator
    add(ZVLIB_APPL_PROJECT, 3, data);
    zvlibProsjektData pd{};
    EXPECT_EQ(zvlibProject_readProjectInfoFromDesignFile(&pd), 1);
    EXPECT_STREQ(pd.roles[0].dat, std::string(30, 'd').c_str());
    EXPECT_EQ(strlen(pd.roles[2].nav), 0u) << "the texts end with the data";

    // A version the library does not know is reported and changes nothing.
    add(ZVLIB_APPL_PROJECT, 4, texts({"Q"}));
    // The version 4 element still counts, but it is read into a separate record that is dropped,
    // so pron keeps "P" from the earlier element.
    EXPECT_EQ(zvlibProject_readProjectInfoFromDesignFile(&pd), 2);
    EXPECT_STREQ(pd.pron, "P");
    EXPECT_STREQ(zvlibError_lastBox()->lines[0], "Prosjektdata av ukjent versjon (4) er ikke lest.");
}

TEST_F(ZvlibProjectTest, PageRecordsByName)
{
    // Each page's U name is set to its own page name.
    for (const char *n : {"A", "B", "C"}) {
        zvlibSideData p = page(n, n);
        ASSERT_EQ(zvlibProject_writePageInfoToDesignFile(&p), 0);
    }
    zvlibSideData a = page("A", "ny");
    ASSERT_EQ(zvlibProject_writePageInfoToDesignFile(&a), 0);
    // Rewriting A adds a new element at the end and deletes the old one, which moves A after B and
    // C.
    EXPECT_EQ(pageNames(), (std::vector<std::string>{"B", "C", "A"}));
    zvlibSideData read{};
    EXPECT_EQ(zvlibProject_readPageInfoFromDesignFile(&read, "A"), 3);
    EXPECT_STREQ(read.roles[0].nav, "ny");
    EXPECT_EQ(zvlibProject_readPageInfoFromDesignFile(&read, "a"), 3);
    EXPECT_STREQ(read.pageName, "") << "names compare exactly";

    const char *keep[] = {"A", "B", nullptr};
    // keep lists A and B, so only C goes.
    EXPECT_EQ(zvlibProject_deletePageInfoFromDesignFile(nullptr, keep), 1);
    EXPECT_EQ(pageNames(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(zvlibProject_deletePageInfoFromDesignFile("B", nullptr), 1);
    EXPECT_EQ(pageNames(), (std::vector<std::string>{"A"}));
    zvlibSideData c = page("C");
    ASSERT_EQ(zvlibProject_writePageInfoToDesignFile(&c), 0);
    // With neither argument every page element is deleted, within one undo group that the undo
    // below reverses.
    EXPECT_EQ(zvlibProject_deletePageInfoFromDesignFile(nullptr, nullptr), 2);
    EXPECT_TRUE(pageNames().empty());
    EXPECT_EQ(mdlhost_undoLast(), 2);
    EXPECT_EQ(pageNames().size(), 2u) << "one undo step brings the pages back";
}

TEST_F(ZvlibProjectTest, FormDataTakesNonEmptyPageFieldsOverTheProject)
{
    zvlibProsjektData pd{};
    strcpy(pd.pron, "Oslo");
    strcpy(pd.roles[0].nav, "Per");
    strcpy(pd.roles[1].nav, "Rolf");
    strcpy(pd.kostShort[1], "k4");
    ASSERT_EQ(zvlibProject_writeProjectInfoToDesignFile(&pd), 0);
    zvlibSideData p = page("P1", "");
    strcpy(p.roles[1].nav, "Kari");
    strcpy(p.kopo[19], "siste");
    ASSERT_EQ(zvlibProject_writePageInfoToDesignFile(&p), 0);
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    strcpy(g->pageName, "P1");

    // Form data for 4-character names with 20 indexes each, the number kopo needs.
    ZvlibFormData *fd = zvlibMatList_createFormDataArray(4, 20);
    ASSERT_EQ(zvlibProject_insertProjectData(fd), 0);
    char out[ZVLIB_MATLIST_TEXT_LEN];
    zvlibMatList_generateFormatedText("%pron|%UNav|%RNav|%05%kost|%20%kopo", fd, out, nullptr, 0, 0, 1);
    // UNav comes from the project because the page's U name is empty. RNav comes from the page.
    // kostShort[1] sits at kost index 4, and kopo[19] at the last kopo index.
    EXPECT_STREQ(out, "Oslo|Per|Kari|k4|siste");

    // Unsaved edits of the shared page record are left alone.
    zvlibSideData *shared = static_cast<zvlibSideData *>(zvlibMain_pageData());
    // With the saved flag off, the page is read into a local record, so these edits in the shared
    // record survive.
    strcpy(shared->pageName, "P2");
    strcpy(shared->roles[0].nav, "ulagret");
    g->pageRecordSaved = 0;
    ASSERT_EQ(zvlibProject_insertProjectData(fd), 0);
    EXPECT_STREQ(shared->roles[0].nav, "ulagret");
    g->pageRecordSaved = 1;
    zvlibMatList_destroyFormDataArray(fd);
    EXPECT_EQ(zvlibProject_insertProjectData(nullptr), ZVLIB_FAILURE);
}

TEST_F(ZvlibProjectTest, ExportAndImportThroughAResourceFile)
{
    ASSERT_EQ(zvlibProject_dialogOpen(), 0);
    MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZVLIB_PROJECT_DIALOG, nullptr);
    ASSERT_NE(db, nullptr);
    strcpy(shared()->pron, "Eksport");
    const std::string file = path("prosjekt.rsc");

    // The next file dialog is answered with this path.
    mdlhost_scriptFileDialog(file.c_str());
    ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20026"), 0);
    ASSERT_TRUE(std::filesystem::exists(file));

    // The file exists: the question first; Cancel keeps it as it is.
    strcpy(shared()->pron, "Nyere");
    mdlhost_scriptFileDialog(file.c_str());
    // The overwrite question is answered with cancel, so the file keeps "Eksport", as the import
    // below shows.
    mdlhost_scriptModal(0, "cancel");
    ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20026"), 0);
    EXPECT_EQ(zvlibError_lastBox()->type, 8);
    mdlhost_scriptFileDialog(file.c_str());
    ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20025"), 0);
    EXPECT_STREQ(shared()->pron, "Eksport");

    // Answered yes: overwritten.
    strcpy(shared()->pron, "Nyere");
    mdlhost_scriptFileDialog(file.c_str());
    mdlhost_scriptModal(0, "ok");
    ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20026"), 0);
    // The shared record is zeroed first, so the values seen after import can only come from the
    // file.
    memset(shared(), 0, sizeof *shared());
    mdlhost_scriptFileDialog(file.c_str());
    ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20025"), 0);
    EXPECT_STREQ(shared()->pron, "Nyere");
    char shown[64];
    // The import redraws the dialog, so the bound item shows the imported text.
    ASSERT_EQ(mdlhost_accessGetText(shown, sizeof shown, "zvlibpd->pron"), 0);
    EXPECT_STREQ(shown, "Nyere");

    // A 'CmPr' of another size is not taken; every field is terminated.
    ASSERT_EQ(mdlResource_createFile(path("kort.rsc").c_str(), "Prosjekt info", 1), 0);
    RscFileHandle h = nullptr;
    ASSERT_EQ(mdlResource_openFile(&h, path("kort.rsc").c_str(), MDLHOST_RSC_READWRITE), 0);
    ASSERT_EQ(mdlResource_add(h, ZVLIB_PROJECT_RSCTYPE, ZVLIB_PROJECT_RSCID, "abc", 4, nullptr), 0);
    mdlResource_closeFile(h);
    mdlhost_scriptFileDialog(path("kort.rsc").c_str());
    ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20025"), 0);
    EXPECT_STREQ(shared()->pron, "Nyere");
    EXPECT_EQ(zvlibError_lastBox()->type, 2);

    // Save and re-read go through the design file.
    ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20028"), 0);
    strcpy(shared()->pron, "endret");
    ASSERT_EQ(mdlhost_dialogDo(db, "press PushButton 20027"), 0);
    EXPECT_STREQ(shared()->pron, "Nyere");
    mdlWindow_close(db);
}

TEST_F(ZvlibProjectTest, ANewDesignFileBringsItsProjectRecord)
{
    zvlibProsjektData pd{};
    strcpy(pd.pron, "Lagret");
    ASSERT_EQ(zvlibProject_writeProjectInfoToDesignFile(&pd), 0);
    strcpy(shared()->pron, "i minnet");
    // Opening a design file replaces the in-memory record with the stored one.
    ASSERT_EQ(mdlSystem_newDesignFile(dgnPath().c_str()), 0);
    EXPECT_STREQ(shared()->pron, "Lagret");
    // The dialog reads the design file each time it opens.
    strcpy(shared()->pron, "i minnet");
    ASSERT_EQ(zvlibProject_dialogOpen(), 0);
    EXPECT_STREQ(shared()->pron, "Lagret");
    mdlWindow_close(mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZVLIB_PROJECT_DIALOG, nullptr));
}

} // namespace
