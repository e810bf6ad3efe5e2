// The frame of a GIS import, on SQLite and on PostgreSQL: the register of
// imported files and its warning, the finish of the import, feature links
// rewritten to new features, and an import killed in the middle.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ggimport_testing.h"
#include "verdier_testing.h"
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
    // The maps rows the index file's shapes are linked to, in file order.
    std::vector<long> indeksformer()
    {
        std::vector<long> ut;
        DgnModelRefP m = 0;
        if (mdlWorkDgn_openFile(&m, (dir_ + "index.dgn").c_str(), 1) != 0)
            return ut;
        for (uint32_t pos = 1; pos < mdlModelRef_getEof(m); ++pos) {
            MSElementDescr *d = nullptr;
            if (mdlElmdscr_read(&d, pos, m, 0, nullptr) == 0 || !d)
                continue;
            DatabaseLink *l = nullptr;
            int n = 0;
            if (mdlElement_getType(&d->el) == 6 && mdlDB_extractLinkages(&l, &n, &d->el) == 0)
                for (int i = 0; i < n; ++i)
                    ut.push_back(l[i].mslink);
            dlmSystem_mdlFree(l);
            mdlElmdscr_freeAll(&d);
        }
        mdlWorkDgn_closeFile(m);
        return ut;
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

// Names of ZERA files and maps that would change a statement built from
// them, or that LIKE takes for patterns: each file is registered, found
// again and given its map under exactly its own name.
TEST_P(Kjoring, HostileFileAndMapNamesAreStoredExactly)
{
    ASSERT_EQ(KlargjorGGImport(), 0);
    omfang(6600000, 500000, 6601000, 501000);
    auto smaa = [](std::string t) {
        for (char &c : t)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return t;
    };
    std::vector<std::string> stier;
    std::multiset<std::string> kart, mapper;
    for (const char *v : ggtesting::kHostile) {
        // A backslash parts folders in a stored path: such a value names
        // the ZERA file's folder, and no map.
        bool mappe = std::strchr(v, '\\') != nullptr;
        std::string sti = mappe ? v + std::string("fil") + std::to_string(stier.size()) + ".zer"
                                : std::string("C:\\data\\") + v + ".zer";
        std::snprintf(data_.zeraFil, sizeof data_.zeraFil, "%s", sti.c_str());
        velg({"Veg"});
        ASSERT_EQ(LagreZeraImportPost(), 0) << v;
        // Its object into the map of its name, else into the active model.
        data_.importMaal = mappe ? -2 : 0;
        zeraGGBrukerGrensesnittData->kartnavnModus = 1;
        std::snprintf(zeraGGData->valgtKartnavn, sizeof zeraGGData->valgtKartnavn, "%s", v);
        objekt(ZERA_LINJE, {"2001"});
        ASSERT_EQ(AapneRiktigGeoGraphicsFil(nullptr), 0) << v << textWindow();
        linjer("..NAVN x");
        MSElement el{};
        DPoint3d p[2] = {{0, 0, 0}, {10, 10, 0}};
        ASSERT_EQ(mdlLine_create(&el, nullptr, p), 0);
        EXPECT_EQ(LagreGGDatabaseRader(&el, "veg", 0), 0) << v;
        if (!mappe) {
            kart.insert(std::string(v) + ".dgn");
            mapper.insert(dir_);
        }
        AvsluttGGImport(0);
        stier.push_back(sti);
    }
    std::vector<std::string> vente;
    for (const std::string &s : stier)
        vente.push_back(smaa(s) + "|0|Veg");
    // Sorted here: the back ends' collations differ.
    auto registeret = [&] {
        std::vector<std::string> r = register_();
        std::sort(r.begin(), r.end());
        return r;
    };
    std::sort(vente.begin(), vente.end());
    EXPECT_EQ(registeret(), vente);
    EXPECT_EQ(query("select count(*) from zera_import where hodeid is null"), "0") << "each file's HODE id found it";
    EXPECT_EQ(column("select mapname from maps"), kart);
    EXPECT_EQ(column("select mdir from ugmap"), mapper);
    EXPECT_EQ(column("select m.mapname from veg v, maps m where v.mapid = m.mslink"), kart);
    EXPECT_EQ(query("select count(*) from veg where mapid is null"), std::to_string(stier.size() - kart.size()));
    EXPECT_EQ(textWindow().find("Error in command"), std::string::npos) << textWindow();

    // Each file again into another category: its own row takes it, no other.
    for (const std::string &sti : stier) {
        std::snprintf(data_.zeraFil, sizeof data_.zeraFil, "%s", sti.c_str());
        velg({"Bygg"});
        ASSERT_EQ(LagreZeraImportPost(), 0) << sti;
        AvsluttGGImport(0);
    }
    for (std::string &r : vente)
        r += ",Bygg";
    EXPECT_EQ(registeret(), vente);

    // The project opened again knows each map by its own name.
    AvsluttGGImport(1);
    for (const std::string &k : kart) {
        int i = -1;
        std::string sti = dir_ + k;
        std::u16string bred;
        for (unsigned char c : sti)
            bred += char16_t(c);
        EXPECT_EQ(mdlMap_indexFromMapName(bred.c_str(), &i), 0) << k;
        EXPECT_EQ(query("select mapname from maps where mslink = " + std::to_string(i + 1)), k);
    }
}

// The import child: one whole file, then a second one that is killed in
// the middle of its rows (some of them sent to the database by then).
// Each file makes a feature from a template, registers a map of its own
// and writes a HODE row of its own.  The parent checks that the project
// database is whole, that the first file is registered with all of its
// rows, and that the killed file left no row, map, feature or index shape.
TEST_P(Kjoring, AnImportKilledInTheMiddleLeavesOnlyWholeFilesRegistered)
{
    const int rader = 1500;
    std::string navn = db_.name(), design = dir_ + "design.dgn";
    // Neither the project's nor the design's connection may cross the fork.
    mdlMapProject_close();
    mdlhost_dbClose();
    mdlRefFile_detach(REFERENCE_ALL);
    mdlhost_closeDesignFile();
    int ror[2];
    ASSERT_EQ(pipe(ror), 0);
    pid_t barn = fork();
    ASSERT_GE(barn, 0);
    if (barn == 0) {
        close(ror[0]);
        alarm(120);
        if (mdlSystem_newDesignFile(design.c_str()) != 0 || mdlMapProject_open(navn.c_str()) != 0 ||
            KobleTilGeoGraphics() != 0 || KlargjorGGImport() != 0)
            _exit(2);
        data_.importerUkjenteTema = data_.lagManglendeFeatures = 1;
        for (int fil = 0;; ++fil) {
            std::string nr = std::to_string(fil);
            std::snprintf(data_.zeraFil, sizeof data_.zeraFil, "/data/fil%d.zer", fil);
            for (int i = 0; zeraGGData->kategoriValgt && i < 3; ++i)
                zeraGGData->kategoriValgt[i] = 1;
            LagreZeraImportPost();
            omfang(6600000, 500000 + fil, 6601000, 501000);
            std::snprintf(data_.hode.produsent, sizeof data_.hode.produsent, "fil%d", fil);
            data_.importMaal = -2;
            objekt(ZERA_LINJE, {("900" + nr).c_str()});
            if (AapneRiktigGeoGraphicsFil(nullptr) != 0)
                _exit(3);
            data_.importMaal = 0;
            zeraGGBrukerGrensesnittData->kartnavnModus = 1;
            std::snprintf(zeraGGData->valgtKartnavn, sizeof zeraGGData->valgtKartnavn, "kart%d", fil);
            objekt(ZERA_LINJE, {"2001"});
            if (AapneRiktigGeoGraphicsFil(nullptr) != 0)
                _exit(4);
            linjer("..NAVN fil" + nr);
            for (int r = 0; r < rader; ++r) {
                MSElement el{};
                DPoint3d p[2] = {{0, 0, 0}, {double(r), 1, 0}};
                mdlLine_create(&el, nullptr, p);
                LagreGGDatabaseRader(&el, "veg", 0);
                if (fil == 1 && r == 1010) {
                    char c = 'x';
                    if (write(ror[1], &c, 1) != 1)
                        _exit(5);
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
    ASSERT_EQ(mdlSystem_newDesignFile(design.c_str()), 0);
    ASSERT_EQ(mdlhost_dbOpen(navn.c_str()), 0);
    if (std::string(GetParam()) == "sqlite") {
        EXPECT_EQ(query("pragma integrity_check"), "ok");
    }
    EXPECT_EQ(register_(), std::vector<std::string>{"/data/fil0.zer|1|-"});
    EXPECT_EQ(query("select count(*) from veg where navn = 'fil0'"), std::to_string(rader));
    EXPECT_EQ(query("select count(*) from veg v, zera_import z where v.hodeid = z.hodeid and v.navn = 'fil0'"),
              std::to_string(rader))
        << "the file's HODE id went with its row";
    EXPECT_EQ(query("select count(*) from veg v, maps m where v.mapid = m.mslink and m.mapname = 'kart0.dgn'"),
              std::to_string(rader));
    // The killed file: nothing at all.
    EXPECT_EQ(query("select count(*) from veg"), std::to_string(rader));
    EXPECT_EQ(column("select produsent from hode"), std::multiset<std::string>{"fil0"});
    EXPECT_EQ(column("select mapname from maps"), std::multiset<std::string>{"kart0.dgn"});
    EXPECT_EQ(query("select count(*) from ugmap u, maps m where u.mapid = m.mslink"), "1");
    EXPECT_EQ(query("select count(*) from ugmap"), "1");
    EXPECT_EQ(column("select fcode from feature where fcode like '900%'"), std::multiset<std::string>{"9000L"});
    EXPECT_EQ(column("select f.fcode from ugfeature u, feature f where u.feature = f.mslink"),
              std::multiset<std::string>{"9000L"});
    EXPECT_EQ(query("select count(*) from ugfeature"), "1");
    EXPECT_EQ(indeksformer(), std::vector<long>{std::atol(query("select mslink from maps").c_str())})
        << "one index shape, that of the committed map";
    apne();
}

INSTANTIATE_TEST_SUITE_P(Backends, Kjoring, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
