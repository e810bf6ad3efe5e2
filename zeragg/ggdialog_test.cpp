// The GIS build's import dialog on the host's dialog manager, on SQLite and
// on PostgreSQL: the category list and its flags, the target-map option
// button with its own entries kept last, the map-name command, the hooks
// of this build, the height themes by feature name, and the tag functions
// that this build leaves alone.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ggdialog.h"
#include "ggimport_testing.h"
#include "ggramme.h"
#include "kommandoer.h"
#include "kroker.h"
#include "zeratagger.h"

namespace {

using ggtesting::GGImportTest;

// Dialog 6 is the import dialog whose option button 6 lists the target maps. Dialog 16 is opened
// only to check that the line-theme toggle follows the project's categories.
constexpr int DIALOG_IMPORT = 6;
constexpr int DIALOG_LINJER = 16;

// Each test opens dialogs through the host's dialog manager. It talks to them only through the
// helpers below, so db_ is always the dialog opened last, or null once it is closed.
class Dialog : public GGImportTest {
  protected:
    void prepare() override
    {
        // The rows give the project a Bygg category and a Vann category, the maps kart1.dgn and
        // sentrum.dgn, and feature 2001L named Vegkant. The height-theme table gets 2001L twice,
        // 9999L, and an empty code, which the height-theme test expects to be listed as just 9999L
        // and Vegkant.
        run({"insert into category (mslink, cname, indexname) values (2, 'Bygg', 'index.dgn')",
             "insert into ugcategory (category, dgnfex) values (2, 'byg')",
             "insert into category (mslink, cname, indexname) values (3, 'Vann', 'index.dgn')",
             "insert into ugcategory (category, dgnfex) values (3, 'van')",
             "insert into maps (mslink, category, mapname) values (1, 1, 'kart1.dgn')",
             "insert into ugmap (mapid, mdir) values (1, 'x')",
             "insert into maps (mslink, category, mapname) values (2, 2, 'sentrum.dgn')",
             "insert into ugmap (mapid, mdir) values (2, 'x')",
             "insert into feature (mslink, fcode, fname, category, objtype, newdup) "
             "values (1, '2001L', 'Vegkant', 1, 'Vegkant', 0)",
             "insert into ugfeature (feature) values (1)",
             "insert into zera_hoyde_temakoder values ('2001L', null)",
             "insert into zera_hoyde_temakoder values ('9999L', null)",
             "insert into zera_hoyde_temakoder values ('2001L', null)",
             "insert into zera_hoyde_temakoder values ('', null)"});
    }
    void SetUp() override
    {
        // If the base setup failed fatally, the code returns at once so publishing does not run
        // against an unprepared database.
        GGImportTest::SetUp();
        if (HasFatalFailure())
            return;
        // The build flag is set before the user data, the GIS data and the hooks are published, in
        // that order. The hook table checked in HooksOfThisBuildAreEnabledByTheProject is what
        // PubliserKroker leaves.
        data_.geoGraphicsBygg = 1;
        ASSERT_EQ(PubliserBrukerData(), 0);
        GGPubliser();
        ASSERT_EQ(PubliserKroker(), 0);
        // Each test starts with one ZERA file, which is why option button 24 is found disabled in
        // InMapNameModeZeroTheTargetFollowsTheZeraFile.
        filer({"c:\\zera\\kart1.zer"});
    }
    void TearDown() override
    {
        // The dialog is closed before FrigiKategoriListe because the category list outlives the
        // dialog. The file list is set to null after it is destroyed, so the next filer call does
        // not destroy it twice.
        lukk();
        mdlhost_clearDialogScripts();
        FrigiKategoriListe();
        if (zeraFilListe)
            mdlStringList_destroy(zeraFilListe);
        zeraFilListe = nullptr;
        GGImportTest::TearDown();
    }
    // The global file list is replaced by a new one, with each path appended at the end (position
    // -1). The button therefore meets the files in the given order, for example kart1 before veg.
    void filer(std::initializer_list<const char *> stier)
    {
        if (zeraFilListe)
            mdlStringList_destroy(zeraFilListe);
        zeraFilListe = mdlStringList_create(0, 1);
        for (const char *s : stier) {
            long i = 0;
            mdlStringList_insertMember(&i, zeraFilListe, -1, 1);
            mdlStringList_setMember(zeraFilListe, i, s, nullptr);
        }
    }
    MSDialog *aapne(int id = DIALOG_IMPORT)
    {
        // Any open dialog is closed first, so each call builds the category list and the option
        // button again from the current flags, files and project.
        lukk();
        db_ = mdlDialog_open(nullptr, id);
        EXPECT_NE(db_, nullptr) << textWindow();
        return db_;
    }
    void lukk()
    {
        // The dialog is closed with Cancel and only if it is still open. db_ is cleared either
        // way.
        if (db_ && mdlhost_dialogIsOpen(db_))
            mdlDialog_closeWithAction(db_, ACTIONBUTTON_CANCEL);
        db_ = nullptr;
    }
    // One scripted step. A failing step stops the test, and the message shows the step and the
    // host's text window.
    void gjoer(const std::string &steg) { ASSERT_EQ(mdlhost_dialogDo(db_, steg.c_str()), 0) << steg << textWindow(); }
    DialogItem *item(int type, int id) { return mdlDialog_itemGetByTypeAndId(db_, type, id, 0); }
    int indeks(int type, int id) { return mdlDialog_itemGetIndex(item(type, id)); }
    DialogItem *knapp() { return item(RTYPE_OptionButton, 6); }
    std::vector<std::string> valg()
    {
        std::vector<std::string> ut;
        for (int i = 0; i < mdlDialog_optionButtonGetCount(knapp()); i++) {
            char t[300] = "";
            mdlDialog_optionButtonGetEntry(t, sizeof t, nullptr, nullptr, knapp(), i);
            ut.push_back(t);
        }
        return ut;
    }
    // The button's entries less its own four.
    std::vector<std::string> navn()
    {
        // When fewer than four entries exist, nothing is cut. In that case the names shown include
        // the button's own entries.
        std::vector<std::string> v = valg();
        if (v.size() >= KART_FASTE_VALG)
            v.resize(v.size() - KART_FASTE_VALG);
        return v;
    }
    static std::vector<std::string> faste()
    {
        // These are the button's own entries in resource order. Comparing them with sisteFire
        // checks that inserted names never land among or below them.
        return {"Velg kartfil...", "Sist valgte kart", "----------------", "Aktiv modell"};
    }
    std::vector<std::string> sisteFire()
    {
        std::vector<std::string> v = valg();
        // With fewer than four entries, every entry is returned, so the comparison with faste
        // fails instead of reading before the start.
        return v.size() < 4 ? v : std::vector<std::string>(v.end() - 4, v.end());
    }
    std::vector<int> flagg()
    {
        // The flags are read up to the active project's category count, so a project that gains or
        // loses categories changes the vector's length.
        return std::vector<int>(zeraGGData->kategoriValgt,
                                zeraGGData->kategoriValgt + geoProject_getCategoryCount(geoProject_getActive()));
    }
    // The rows of the category list: name, flag, category index.
    std::vector<std::string> rader()
    {
        std::vector<std::string> ut;
        StringList *l = mdlDialog_listBoxGetStrListP(item(RTYPE_ListBox, 1));
        for (long r = 0; r < mdlStringList_size(l); r++) {
            const char *t = nullptr;
            long *info = nullptr;
            mdlStringList_getMember(&t, &info, l, r);
            // A row reads as name, flag, project index. For example, "Vann 1 2" is Vann, checked,
            // at project index 2.
            ut.push_back(std::string(t) + " " + std::to_string(info[KATEGORI_VALG_FELT]) + " " +
                         std::to_string(info[KATEGORI_INDEKS_FELT]));
        }
        return ut;
    }
    MSDialog *db_ = nullptr;
};

using Rader = std::vector<std::string>;
using Navn = std::vector<std::string>;

TEST_P(Dialog, CategoryListIsSortedByNameAndItsMarksBecomeTheFlags)
{
    ASSERT_NE(aapne(), nullptr);
    // The rows are sorted by name while their indexes are not: Veg is index 0, Bygg 1, Vann 2.
    // OppdaterKategoriTabell gives 1 here with all three flags on, and 0 once Bygg is off.
    EXPECT_EQ(rader(), (Rader{"Bygg 1 1", "Vann 1 2", "Veg 1 0"}));
    EXPECT_EQ(OppdaterKategoriTabell(), 1);

    gjoer("select ListBox 1 0"); // Bygg off
    EXPECT_EQ(rader(), (Rader{"Bygg 0 1", "Vann 1 2", "Veg 1 0"}));
    EXPECT_EQ(OppdaterKategoriTabell(), 0);
    EXPECT_EQ(flagg(), (std::vector<int>{1, 0, 1}));

    // The space bar toggles as a click does; the mark follows the flag.
    StringList *l = mdlDialog_listBoxGetStrListP(item(RTYPE_ListBox, 1));
    long *info = nullptr;
    mdlStringList_getMember(nullptr, &info, l, 0);
    // Field 2 holds the mark's icon. Turning Bygg back on with the space bar makes the icon one
    // less than it was while Bygg was off.
    long avIkon = info[2];
    gjoer("key ListBox 1 32");
    EXPECT_EQ(info[2], avIkon - 1);
    EXPECT_EQ(OppdaterKategoriTabell(), 1);
    EXPECT_EQ(flagg(), (std::vector<int>{1, 1, 1}));

    // The list keeps the flags it was made from: reopened, Bygg stays off.
    gjoer("select ListBox 1 0");
    EXPECT_EQ(OppdaterKategoriTabell(), 0);
    // Reopening builds the list from the flags OppdaterKategoriTabell left, so Bygg comes back
    // unchecked.
    ASSERT_NE(aapne(), nullptr);
    EXPECT_EQ(rader(), (Rader{"Bygg 0 1", "Vann 1 2", "Veg 1 0"}));
}

TEST_P(Dialog, CategoryRowsOutsideTheProjectAreLeftAndUnlistedCategoriesKeepTheirFlag)
{
    // No list yet: every flag stays as it is.
    zeraGGData->kategoriValgt[2] = 0;
    // Without a list, kategoriValgt[2] keeps its 0 and the call returns 0.
    EXPECT_EQ(OppdaterKategoriTabell(), 0);
    EXPECT_EQ(flagg(), (std::vector<int>{1, 1, 0}));

    // A list made for three categories, then the project has two.
    ASSERT_NE(aapne(), nullptr);
    gjoer("select ListBox 1 2"); // Veg off
    lukk();
    run({"delete from ugcategory where category = 3", "delete from category where mslink = 3"});
    apne();
    // Rows are taken up to the category count; a row naming a category the
    // project no longer has is left.
    EXPECT_EQ(OppdaterKategoriTabell(), 1);
    EXPECT_EQ(flagg(), (std::vector<int>{1, 1}));

    // And a project with a category more than the list.
    run({"insert into category (mslink, cname, indexname) values (4, 'Ledning', 'index.dgn')",
         "insert into ugcategory (category, dgnfex) values (4, 'led')"});
    apne();
    ASSERT_NE(aapne(), nullptr);
    lukk();
    run({"insert into category (mslink, cname, indexname) values (5, 'Tre', 'index.dgn')",
         "insert into ugcategory (category, dgnfex) values (5, 'tre')"});
    apne();
    // The list was built while the project had three categories, so index 3 has no row and keeps
    // the 0 set here.
    zeraGGData->kategoriValgt[3] = 0;
    EXPECT_EQ(OppdaterKategoriTabell(), 0);
    EXPECT_EQ(flagg(), (std::vector<int>{1, 1, 1, 0}));
}

TEST_P(Dialog, FoundNamesAreNotInsertedAgainAndTheButtonsOwnEntriesStayLast)
{
    filer({"c:\\zera\\kart1.zer", "c:\\zera\\veg.zer"});
    ASSERT_NE(aapne(), nullptr);
    // The names read kart1 and veg from the files, then sentrum from the project. The project's
    // kart1 is already present, so it is not listed again.
    ASSERT_EQ(navn(), (Navn{"kart1.*", "veg.*", "sentrum.*"}));
    DialogItem *k = knapp();
    // Only the first two entries are searched. ny.* is inserted at position 2 with value 2, above
    // sentrum.
    EXPECT_EQ(FinnEllerSettInnKartValg(k, "kart1.*", 2), 0);
    EXPECT_EQ(FinnEllerSettInnKartValg(k, "ny.*", 2), -1);
    EXPECT_EQ(navn(), (Navn{"kart1.*", "veg.*", "ny.*", "sentrum.*"}));
    long verdi = 0;
    mdlDialog_optionButtonGetEntry(nullptr, 0, &verdi, nullptr, k, 2);
    EXPECT_EQ(verdi, 2);
    // A count outside the button is held to it.
    EXPECT_EQ(FinnEllerSettInnKartValg(k, "sentrum.*", 100), 3);
    EXPECT_EQ(FinnEllerSettInnKartValg(k, "forst.*", -3), -1);
    EXPECT_EQ(valg().front(), "forst.*");
    EXPECT_EQ(sisteFire(), faste());
}

TEST_P(Dialog, TheButtonListsEachFileAndMapOnceCutToTheMapNameLimit)
{
    // Each case lists the chosen files, the map-name limit, and the names expected above the
    // button's own entries.
    struct Tilfelle {
        std::vector<const char *> filer;
        int maks;
        Navn navn;
    } tilfeller[] = {
        {{"c:\\zera\\kart1.zer", "d:\\annet\\kart1.zer"}, 14, {"kart1.*", "sentrum.*"}},
        {{"c:\\zera\\abcdefghijklmnopq.zer"}, 14, {"abcdefghijklmn.*", "kart1.*", "sentrum.*"}},
        // Project maps are listed as they are.
        {{"c:\\zera\\sentrumsnavn.zer"}, 7, {"sentrum.*", "kart1.*"}},
        // No limit known: nothing is cut, nothing written outside the name.
        {{"c:\\zera\\abcdefghijklmnopq.zer"}, 0, {"abcdefghijklmnopq.*", "kart1.*", "sentrum.*"}},
        {{"c:\\zera\\abcdefghijklmnopq.zer"}, -20, {"abcdefghijklmnopq.*", "kart1.*", "sentrum.*"}},
        {{}, 14, {"kart1.*", "sentrum.*"}},
    };
    // SCOPED_TRACE labels failures by the limit only, so the three cases with 14 share a label.
    for (const Tilfelle &t : tilfeller) {
        SCOPED_TRACE(t.maks);
        if (zeraFilListe)
            mdlStringList_destroy(zeraFilListe);
        zeraFilListe = mdlStringList_create(0, 1);
        for (const char *s : t.filer) {
            long i = 0;
            mdlStringList_insertMember(&i, zeraFilListe, -1, 1);
            mdlStringList_setMember(zeraFilListe, i, s, nullptr);
        }
        // The limit is set before opening because the button is filled when the dialog opens. With
        // 14, the 17-letter base name abcdefghijklmnopq becomes abcdefghijklmn. With 7,
        // sentrumsnavn becomes sentrum and matches the project map, which is then listed only
        // once.
        zeraGGData->maksKartnavn = t.maks;
        ASSERT_NE(aapne(), nullptr);
        EXPECT_EQ(navn(), t.navn);
        EXPECT_EQ(sisteFire(), faste());
    }
}

TEST_P(Dialog, TheMapCommandTakesItsNameFromDialog13)
{
    // Dialog 6 closed: nothing, dialog 13 not asked.
    ASSERT_EQ(mdlhost_scriptModal(13, "set Text 1 C:\\maps\\veg.dgn ; ok"), 0);
    // With dialog 6 closed, the call returns 0, importMaal keeps its -2, and the scripted answer
    // is left unused. It is cleared so it cannot answer the next call.
    EXPECT_EQ(VelgGGKartForImport(nullptr), 0);
    EXPECT_EQ(data_.importMaal, -2);
    EXPECT_EQ(mdlhost_modalAnswersLeft(), 1);
    mdlhost_clearDialogScripts();

    ASSERT_NE(aapne(), nullptr);
    std::snprintf(zeraGGData->valgtKartnavn, sizeof zeraGGData->valgtKartnavn, "forrige");
    ASSERT_EQ(mdlhost_scriptModal(13, "set Text 1 C:\\maps\\veg.dgn ; ok"), 0);
    EXPECT_EQ(VelgGGKartForImport(nullptr), 0);
    // The name is taken from C:\maps\veg.dgn without its directory or extension. It becomes veg.*
    // at entry 2, after kart1 and sentrum.
    EXPECT_EQ(navn(), (Navn{"kart1.*", "sentrum.*", "veg.*"}));
    EXPECT_EQ(sisteFire(), faste());
    EXPECT_EQ(data_.importMaal, 2);
    EXPECT_STREQ(zeraGGData->valgtKartnavn, "veg");
    EXPECT_EQ(zeraGGBrukerGrensesnittData->kartnavnModus, 1);
    char vist[64] = "";
    mdlDialog_itemGetValue(nullptr, nullptr, vist, sizeof vist, db_, indeks(RTYPE_OptionButton, 6));
    EXPECT_STREQ(vist, "veg.*");

    // A name the button has: found, not added.
    ASSERT_EQ(mdlhost_scriptModal(13, "set Text 1 /data/sentrum.dgn ; ok"), 0);
    VelgGGKartForImport(nullptr);
    // A slash path naming a map the button already has selects the existing entry 1 and adds
    // nothing.
    EXPECT_EQ(data_.importMaal, 1);
    EXPECT_EQ(navn().size(), 3u);
    EXPECT_STREQ(zeraGGData->valgtKartnavn, "sentrum");

    // Cancelled: the first entry, and the name that goes with it.
    ASSERT_EQ(mdlhost_scriptModal(13, "cancel"), 0);
    VelgGGKartForImport(nullptr);
    // A cancelled dialog 13 falls back to entry 0, and valgtKartnavn takes that entry's name,
    // kart1.
    EXPECT_EQ(data_.importMaal, 0);
    EXPECT_EQ(navn().size(), 3u);
    EXPECT_STREQ(zeraGGData->valgtKartnavn, "kart1");

    // The button's own entry for a map file runs the command.
    ASSERT_EQ(mdlhost_scriptModal(13, "set Text 1 ny.dgn ; ok"), 0);
    // Entry -4 is KART_VALG_FRA_FIL. Selecting it runs the map-name command, which appends ny.* at
    // entry 3.
    gjoer("set OptionButton 6 -4");
    EXPECT_EQ(navn(), (Navn{"kart1.*", "sentrum.*", "veg.*", "ny.*"}));
    EXPECT_EQ(data_.importMaal, 3);
    EXPECT_STREQ(zeraGGData->valgtKartnavn, "ny");
}

TEST_P(Dialog, PickingAnEntryChoosesItsNameButNotTheButtonsOwnEntries)
{
    filer({"c:\\zera\\kart1.zer", "c:\\zera\\veg.zer"});
    data_.importMaal = 5;
    ASSERT_NE(aapne(), nullptr);
    // importMaal 5 is reset to 0 when the dialog opens.
    EXPECT_EQ(data_.importMaal, 0); // a target above 0 starts at 0
    char etikett[300] = "";
    // The label sits two items before option button 6, as SettKartEtikett reads it.
    mdlDialog_itemGetLabel(etikett, sizeof etikett, db_, indeks(RTYPE_OptionButton, 6) - 2);
    EXPECT_EQ(std::string(etikett), std::string("Prosjekt: ") + zeraGGBrukerGrensesnittData->prosjektTekst);

    std::snprintf(zeraGGData->valgtKartnavn, sizeof zeraGGData->valgtKartnavn, "forrige");
    zeraGGBrukerGrensesnittData->kartnavnModus = 0;
    // Entry -2 is one of the button's own entries. It sets the target but leaves valgtKartnavn as
    // "forrige".
    gjoer("set OptionButton 6 -2"); // the active model
    EXPECT_EQ(data_.importMaal, -2);
    EXPECT_STREQ(zeraGGData->valgtKartnavn, "forrige");

    // Entry 2 is sentrum, which is not the current file's entry, so kartnavnModus becomes 1.
    gjoer("set OptionButton 6 2");
    EXPECT_STREQ(zeraGGData->valgtKartnavn, "sentrum");
    EXPECT_EQ(zeraGGBrukerGrensesnittData->kartnavnModus, 1);
}

TEST_P(Dialog, InMapNameModeZeroTheTargetFollowsTheZeraFile)
{
    ASSERT_NE(aapne(), nullptr);
    // Button 24 stays disabled while only one ZERA file is chosen.
    EXPECT_EQ(mdlDialog_itemGetEnabledState(db_, indeks(RTYPE_OptionButton, 24)), 0); // one file

    filer({"c:\\zera\\kart1.zer", "c:\\zera\\veg.zer"});
    ASSERT_NE(aapne(), nullptr);
    ASSERT_EQ(mdlDialog_itemGetEnabledState(db_, indeks(RTYPE_OptionButton, 24)), 1);
    data_.filIndeks = 1;
    zeraGGBrukerGrensesnittData->kartnavnModus = 1;
    // Leaving mode 1 for mode 0 moves the target to the file index, so importMaal becomes 1
    // (veg.*).
    gjoer("set OptionButton 24 0");
    EXPECT_EQ(zeraGGBrukerGrensesnittData->kartnavnModus, 0);
    EXPECT_EQ(data_.importMaal, 1);

    // The file option moves the target with it, before the file is read.
    gjoer("set OptionButton 17 0");
    EXPECT_EQ(data_.importMaal, 0);
    // In mode 1 it does not.
    zeraGGBrukerGrensesnittData->kartnavnModus = 1;
    // In mode 1, file option 17 leaves the target at 0.
    gjoer("set OptionButton 17 1");
    EXPECT_EQ(data_.importMaal, 0);
}

TEST_P(Dialog, HooksOfThisBuildAreEnabledByTheProject)
{
    ASSERT_NE(aapne(), nullptr);
    EXPECT_EQ(mdlDialog_itemGetEnabledState(db_, indeks(RTYPE_ToggleButton, 38)), 1);
    // The object-type row count is saved and restored, so the toggle's state is checked with both
    // a zero and a non-zero count.
    int rader = zeraGGData->antallObjTypeRader;
    zeraGGData->antallObjTypeRader = 0;
    ASSERT_NE(aapne(), nullptr);
    EXPECT_EQ(mdlDialog_itemGetEnabledState(db_, indeks(RTYPE_ToggleButton, 38)), 0);
    zeraGGData->antallObjTypeRader = rader;

    // The line-theme toggle: on with categories.
    data_.kunLinjetema = 0;
    ASSERT_NE(aapne(DIALOG_LINJER), nullptr);
    // Synching the items sets kunLinjetema from the project. It is 1 with categories, and 0 after
    // they are deleted and the project is opened again.
    mdlDialog_itemsSynch(db_);
    EXPECT_EQ(data_.kunLinjetema, 1);
    EXPECT_EQ(mdlDialog_itemIsVisible(db_, indeks(RTYPE_Label, 1)), 1);
    run({"delete from ugcategory", "delete from category"});
    apne();
    mdlDialog_itemsSynch(db_);
    EXPECT_EQ(data_.kunLinjetema, 0);

    // This build's table: its own 11, 19, 24, 31, 38 and the export head's
    // 25 to 28.
    for (int id : {2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 33,
                   34, 35, 36, 37, 38, 39, 40, 41})
        EXPECT_NE(mdlhost_findHook(nullptr, id), nullptr) << id;
}

TEST_P(Dialog, HeightThemesAreListedByFeatureNameOnce)
{
    ASSERT_NE(aapne(), nullptr);
    StringList *l = mdlDialog_listBoxGetStrListP(item(RTYPE_ListBox, 3));
    std::vector<std::string> tekster;
    for (long r = 0; r < mdlStringList_size(l); r++) {
        const char *t = nullptr;
        mdlStringList_getMember(&t, nullptr, l, r);
        tekster.push_back(t);
    }
    // Of the four table rows, 2001L shows as its feature name Vegkant and only once, 9999L shows
    // as its code, and the empty code gives no row.
    EXPECT_EQ(tekster, (std::vector<std::string>{"9999L", "Vegkant"}));
}

TEST_P(Dialog, TheTagFunctionsWriteAndReadNoTags)
{
    std::string fil = dir_ + "tagger.txt";
    std::ofstream(fil) << "..TEMA ZERA T0 3 1 1 0 0\n..TEMA ZERA T1 3 1 1 0 0\n";
    std::snprintf(data_.tagsetFil, sizeof data_.tagsetFil, "%s", fil.c_str());
    // The file's two ..TEMA ZERA lines are read without error, yet no theme, tag set or tag
    // results from them.
    ASSERT_EQ(LesZeraTagsetInputFil(0, nullptr), 0);
    EXPECT_EQ(TagsetHarTema(), 0);
    EXPECT_EQ(LagTagsett(), 0);
    EXPECT_EQ(TagsettFinnes(u"ZERA"), 0);
    EXPECT_EQ(SkrivZeraTagger(1), 0u);
    std::snprintf(Elm.rest, sizeof Elm.rest, "..NAVN x\n");
    auto el = std::make_unique<MSElement>();
    LesZeraTagger(el.get());
    // LesZeraTagger leaves Elm.rest exactly as it was set.
    EXPECT_STREQ(Elm.rest, "..NAVN x\n");
    FjernTagsett();
    int antall = -1;
    // The count starts at -1, so the call's effect on it can be seen. The returned table is
    // released at the end.
    EXPECT_NE(ZeraTagsetTabell(&antall), nullptr); // the table is not the design's
    FrigjorTagsetTabell();
}

// Every test in the Dialog fixture runs once per backend in dbtesting::kBackends.
INSTANTIATE_TEST_SUITE_P(Backends, Dialog, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
