// The frame of a GIS import, on SQLite and on PostgreSQL: the register of
// imported files and its warning, the finish of the import, feature links
// rewritten to new features, and an import killed in the middle.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ggimport_testing.h"
#include "zvliberror.h"

namespace {

using ggtesting::GGImportTest;

constexpr int UTELAT = 0x8000;
constexpr int ZVLIB_BOKS = 20011; // the library's message box

class Kjoring : public GGImportTest {
  protected:
    void prepare() override
    {
        run({"insert into category (mslink, cname, indexname) values (2, 'Vegkant', 'index.dgn')",
             "insert into ugcategory (category, dgnfex) values (2, 'dgn')",
             "insert into category (mslink, cname, indexname) values (3, 'Bygg', 'index.dgn')",
             "insert into ugcategory (category, dgnfex) values (3, 'dgn')",
             "create table veg (mslink integer primary key, navn varchar(60), mapid integer, hodeid integer, "
             "attribid integer)",
             "insert into ugtable_cat (tablename, entitynum) values ('veg', 10)",
             "insert into feature (mslink, fcode, fname, category, tablename, newdup) "
             "values (1, 'UDEFL', 'UDEFL', 0, 'veg', 0)",
             "insert into feature (mslink, fcode, fname, category, tablename, newdup) "
             "values (2, '2001L', '2001L', 1, 'veg', 0)",
             "insert into feature (mslink, fcode, fname, category, tablename, newdup) "
             "values (3, '1001L', '1001L', 1, 'veg', 0)"});
    }
    // Chooses the categories named (project order: Veg, Vegkant, Bygg).
    void velg(std::initializer_list<std::string> navn)
    {
        GeoProject *p = geoProject_getActive();
        for (int i = 0; i < geoProject_getCategoryCount(p); ++i) {
            std::string k = GGSmalTekst(geoCategory_getName(geoProject_getCategory(p, i)));
            zeraGGData->kategoriValgt[i] = 0;
            for (const std::string &n : navn)
                zeraGGData->kategoriValgt[i] |= n == "*" || n == k;
        }
    }
    static std::string GGSmalTekst(const char16_t *w)
    {
        std::string s;
        for (; w && *w; ++w)
            s += char(*w);
        return s;
    }
    // Registers and finishes one file; the register's result.
    int registrer(const std::string &fil, std::initializer_list<std::string> kategorier)
    {
        std::snprintf(data_.zeraFil, sizeof data_.zeraFil, "%s", fil.c_str());
        velg(kategorier);
        int r = LagreZeraImportPost();
        AvsluttGGImport(0);
        return r;
    }
    std::vector<std::string> register_()
    {
        std::vector<std::string> ut;
        EXPECT_EQ(mdlDB_openCursor("select filnavn, alle_kategorier, kategori_navn from zera_import order by filnavn"),
                  0);
        MS_SQLDA r{};
        while (mdlDB_fetchRow(&r) == 0) {
            std::string rad;
            for (int i = 0; i < 3; ++i)
                rad += std::string(i ? "|" : "") + (r.values[i] ? r.values[i] : "-");
            ut.push_back(rad);
        }
        mdlDB_closeCursor();
        return ut;
    }
    // A line element of the active model with the features of the codes.
    uint32_t elementMed(std::initializer_list<const char16_t *> koder)
    {
        MSElement el{};
        DPoint3d p[2] = {{0, 0, 0}, {10, 10, 0}};
        EXPECT_EQ(mdlLine_create(&el, nullptr, p), 0);
        for (const char16_t *k : koder) {
            int i = -1;
            EXPECT_EQ(mdlMapFeature_indexFromCode(k, &i), 0);
            EXPECT_EQ(mdlMap_attachElementFeature(&el, i, 0, mdlModelRef_getActive()), 0);
        }
        return mdlElement_add(&el);
    }
    std::vector<long> featuresPaa(DgnModelRefP m, uint32_t pos)
    {
        MSElement el{};
        EXPECT_EQ(mdlElement_read(&el, m, pos), 0);
        long *l = nullptr;
        int n = 0;
        EXPECT_EQ(mdlMap_allElementFeatures(&el, &l, &n), 0);
        std::vector<long> ut(l, l + n);
        dlmSystem_mdlFree(l);
        return ut;
    }
    void lagret(const NyeFeaturesPost &post)
    {
        ASSERT_NE(ggLagredeElementer, nullptr);
        ASSERT_GE(mdlDArray_insertMember(ggLagredeElementer, &post, -1), 0);
    }
    static bool keyinSendt(const std::string &keyin)
    {
        for (int i = 0; i < mdlhost_inputQueueCount(); ++i) {
            const char *t = nullptr;
            if (mdlhost_inputQueueEntry(i, &t, nullptr, nullptr) && t && keyin == t)
                return true;
        }
        return false;
    }
};

TEST_P(Kjoring, TheFirstImportOfAFileIsRegisteredWithItsFileEnd)
{
    ASSERT_EQ(KlargjorGGImport(), 0);
    std::snprintf(data_.zeraFil, sizeof data_.zeraFil, "C:\\Data\\Kart.ZER");
    velg({"*"});
    ASSERT_EQ(LagreZeraImportPost(), 0);
    // Kept back until the file is finished.
    EXPECT_TRUE(register_().empty());
    zeraGGData->hodeId = 7;
    SettHodeIdIImportPost();
    AvsluttGGImport(0);
    EXPECT_EQ(register_(), std::vector<std::string>{"c:\\data\\kart.zer|1|-"});
    EXPECT_EQ(query("select hodeid from zera_import"), "7");
    ASSERT_EQ(zeraGGData->antallZeraImportRader, 1);
    EXPECT_STREQ(zeraGGData->zeraImportRader[0].filnavn, "c:\\data\\kart.zer");
    EXPECT_EQ(zeraGGData->zeraImportRader[0].hodeid, 0) << "memory keeps 0 until the tables are read";
}

TEST_P(Kjoring, ARepeatedImportAsksOnlyForCategoriesItHadAlready)
{
    ASSERT_EQ(KlargjorGGImport(), 0);
    // Any box would take this answer; none may come.
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_BOKS, "press PushButton -4"), 0);
    EXPECT_EQ(registrer("C:\\Data\\Kart.zer", {"Bygg"}), 0);
    EXPECT_EQ(registrer("D:\\Annen\\KART.ZER", {"Veg"}), 0);
    EXPECT_EQ(registrer("/data/lang.zer", {"Vegkant"}), 0);
    EXPECT_EQ(registrer("/data/lang.zer", {"Veg"}), 0) << "Veg is no item of Vegkant";
    EXPECT_EQ(registrer("/data/kart_1.zer", {"Veg"}), 0);
    EXPECT_EQ(registrer("/data/kartx1.zer", {"Veg"}), 0);
    EXPECT_EQ(registrer("/data/kart_1.zer", {"Bygg"}), 0);
    EXPECT_EQ(registrer("C:\\Data\\O'Brien.zer", {"Veg"}), 0);
    EXPECT_EQ(mdlhost_modalAnswersLeft(), 1) << "no box was shown";
    mdlhost_clearDialogScripts();
    std::vector<std::string> vente = {
        "/data/kart_1.zer|0|Veg,Bygg", "/data/kartx1.zer|0|Veg", "/data/lang.zer|0|Vegkant,Veg",
        "c:\\data\\o'brien.zer|0|Veg", "d:\\annen\\kart.zer|0|Bygg,Veg",
    };
    EXPECT_EQ(register_(), vente);

    // All categories now: the box; only its first button imports again.
    struct Case {
        const char *svar;
        int resultat;
        const char *rad;
    } cases[] = {
        {"press PushButton -4", UTELAT, "d:\\annen\\kart.zer|0|Bygg,Veg"},
        {"press PushButton -3", 0, "c:\\kart.zer|1|-"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(mdlhost_scriptModal(ZVLIB_BOKS, c.svar), 0);
        EXPECT_EQ(registrer("C:\\kart.zer", {"*"}), c.resultat) << c.svar;
        EXPECT_EQ(mdlhost_modalAnswersLeft(), 0) << c.svar;
        vente[4] = c.rad;
        std::vector<std::string> har = register_();
        std::sort(vente.begin(), vente.end());
        std::sort(har.begin(), har.end());
        EXPECT_EQ(har, vente) << c.svar;
    }
    // Imported with all: any category asks.
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_BOKS, "press PushButton -4"), 0);
    EXPECT_EQ(registrer("c:\\kart.zer", {"Vegkant"}), UTELAT);
    EXPECT_EQ(mdlhost_modalAnswersLeft(), 0);
}

TEST_P(Kjoring, AFileNotImportedIsNotRegistered)
{
    ASSERT_EQ(KlargjorGGImport(), 0);
    EXPECT_EQ(registrer("/data/a.zer", {"Veg"}), 0);
    std::snprintf(data_.zeraFil, sizeof data_.zeraFil, "/data/a.zer");
    velg({"Bygg"});
    ASSERT_EQ(LagreZeraImportPost(), 0);
    ForkastZeraImportPost();
    AvsluttGGImport(0);
    EXPECT_EQ(register_(), std::vector<std::string>{"/data/a.zer|0|Veg"});
    ASSERT_EQ(zeraGGData->antallZeraImportRader, 1);
    EXPECT_STREQ(zeraGGData->zeraImportRader[0].kategori_navn, "Veg");
}

TEST_P(Kjoring, AProjectWithoutCategoriesOrWritesIsRefused)
{
    run({"delete from ugcategory", "delete from category"});
    apne();
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_BOKS, "press PushButton -3"), 0);
    EXPECT_EQ(KlargjorGGImport(), UTELAT);
    EXPECT_EQ(mdlhost_modalAnswersLeft(), 0);
    EXPECT_NE(std::string(zvlibError_lastBox()->lines[0]).find("ingen kategorier"), std::string::npos);
    if (std::string(GetParam()) != "postgresql")
        return;
    // A database that takes no writes is said before anything is written.
    run({"insert into category (mslink, cname, indexname) values (1, 'Veg', 'index.dgn')"});
    std::string dbname = db_.name().substr(db_.name().rfind("dbname=") + 7);
    run({"ALTER DATABASE " + dbname + " SET default_transaction_read_only = on"});
    apne();
    ASSERT_EQ(mdlhost_scriptModal(ZVLIB_BOKS, "press PushButton -3"), 0);
    EXPECT_EQ(KlargjorGGImport(), UTELAT);
    EXPECT_NE(std::string(zvlibError_lastBox()->lines[0]).find("kan ikke skrives"), std::string::npos);
}

TEST_P(Kjoring, TheFinishOpensTheProjectAgainOnlyWhenTheImportAddedToIt)
{
    // A user's own reference, no map of the project.
    DgnModelRefP egen = 0;
    ASSERT_EQ(mdlRefFile_attachCoincident(&egen, (dir_ + "seed2d.dgn").c_str(), "Egen", "Brukerens", 0, 1, 1), 0);
    struct Case {
        int kartLagtTil;
        const char *oppgave; // an editing tool loaded, or null
        bool gjenaapnet, keyin;
    } cases[] = {
        {0, nullptr, false, false},
        {0, "ZERA_E", false, true},
        {1, "ZERA", true, true},
    };
    int nr = 0;
    for (const Case &c : cases) {
        ASSERT_EQ(KlargjorGGImport(), 0);
        // A feature the project learns only when it is opened again.
        std::string kode = "900" + std::to_string(nr++) + "L";
        run({"insert into feature (mslink, fcode, fname, category, newdup) values (" + std::to_string(10 + nr) +
             ", '" + kode + "', 'x', 1, 0)"});
        zeraGGData->kartLagtTil = c.kartLagtTil;
        MdlDesc *verktoy = c.oppgave ? mdlhost_registerApplication(c.oppgave, nullptr) : nullptr;
        mdlhost_clearInputQueue();
        AvsluttGGImport(1);
        int i = -1;
        EXPECT_EQ(mdlMapFeature_indexFromCode(std::u16string(kode.begin(), kode.end()).c_str(), &i) == 0,
                  c.gjenaapnet)
            << kode;
        EXPECT_EQ(keyinSendt("Zera LesDbTabeller"), c.keyin) << kode;
        EXPECT_EQ(ggRegistrerteKart, nullptr);
        if (verktoy)
            mdlhost_unregisterApplication(verktoy);
        // The user's reference is there, also after the project opened again.
        DgnModelRefP ref = FinnRefFil((dir_ + "seed2d.dgn").c_str());
        ASSERT_NE(ref, 0) << kode;
        char logisk[MDLHOST_MAXFILELENGTH] = {};
        mdlRefFile_getParameters(logisk, REFERENCE_LOGICAL, ref);
        EXPECT_STREQ(logisk, "Egen");
    }
    mdlhost_clearInputQueue();
}

TEST_P(Kjoring, TheRelinkReplacesTemplateLinksAndKeepsTheOthers)
{
    ASSERT_EQ(KlargjorGGImport(), 0);
    data_.lagManglendeFeatures = 1;
    uint32_t pos = elementMed({u"UDEFL", u"2001L"});
    ASSERT_NE(pos, 0u);
    NyeFeaturesPost post{};
    post.mslinker[0] = 3;
    post.antall = 1;
    post.filPosisjon = static_cast<int32_t>(pos);
    post.kartFil = -1;
    lagret(post);
    // A map entry whose work file cannot be opened keeps its element as it is.
    zeraGGData->antallKartFiler = 1;
    std::string mangler = dir_ + "mangler/kart.dgn";
    std::snprintf(zeraGGData->kartFiler[0].navn, sizeof zeraGGData->kartFiler[0].navn, "%s", mangler.c_str());
    post.kartFil = 0;
    lagret(post);
    AvsluttGGImport(1);
    EXPECT_EQ(featuresPaa(mdlModelRef_getActive(), pos), (std::vector<long>{3, 2}));
    EXPECT_EQ(count(textWindow(), "Feil ved \345pning av fil: " + mangler + "\n"), 1) << textWindow();
    EXPECT_EQ(ggLagredeElementer, nullptr);
}

// The import child: one whole file, then a second one that is killed in
// the middle (after a commit of its rows).  The parent checks that the
// project database is whole and that only the first file is registered.
TEST_P(Kjoring, AnImportKilledInTheMiddleLeavesOnlyWholeFilesRegistered)
{
    if (std::string(GetParam()) != "sqlite")
        GTEST_SKIP() << "the kill test runs on a project file";
    const int rader = 1500;
    std::string navn = db_.name();
    mdlMapProject_close();
    mdlhost_dbClose();
    int ror[2];
    ASSERT_EQ(pipe(ror), 0);
    pid_t barn = fork();
    ASSERT_GE(barn, 0);
    if (barn == 0) {
        close(ror[0]);
        alarm(120);
        if (mdlMapProject_open(navn.c_str()) != 0 || KobleTilGeoGraphics() != 0 || KlargjorGGImport() != 0)
            _exit(2);
        for (int fil = 0;; ++fil) {
            std::snprintf(data_.zeraFil, sizeof data_.zeraFil, "/data/fil%d.zer", fil);
            for (int i = 0; zeraGGData->kategoriValgt && i < 3; ++i)
                zeraGGData->kategoriValgt[i] = 1;
            LagreZeraImportPost();
            objekt(ZERA_LINJE, {"2001"});
            linjer("..NAVN fil" + std::to_string(fil));
            for (int r = 0; r < rader; ++r) {
                MSElement el{};
                DPoint3d p[2] = {{0, 0, 0}, {double(r), 1, 0}};
                mdlLine_create(&el, nullptr, p);
                LagreGGDatabaseRader(&el, "veg", 0);
                if (fil == 1 && r == GG_RADER_PER_COMMIT + 10) {
                    char c = 'x';
                    if (write(ror[1], &c, 1) != 1)
                        _exit(3);
                    pause();
                }
            }
            AvsluttGGImport(0);
        }
    }
    close(ror[1]);
    char c = 0;
    ASSERT_EQ(read(ror[0], &c, 1), 1) << "the child died before the middle of its second file";
    close(ror[0]);
    kill(barn, SIGKILL);
    int status = 0;
    waitpid(barn, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(mdlhost_dbOpen(navn.c_str()), 0);
    EXPECT_EQ(query("pragma integrity_check"), "ok");
    EXPECT_EQ(register_(), std::vector<std::string>{"/data/fil0.zer|1|-"});
    EXPECT_EQ(query("select count(*) from veg where navn = 'fil0'"), std::to_string(rader));
    EXPECT_EQ(query("select count(*) from veg v, zera_import z where v.hodeid = z.hodeid and v.navn = 'fil0'"),
              std::to_string(rader))
        << "the file's HODE id went with its row";
    apne();
}

INSTANTIATE_TEST_SUITE_P(Backends, Kjoring, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
