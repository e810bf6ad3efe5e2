// Batch jobs on small files shaped like real deliveries (object types
// without themes, areas with islands, themes no row takes, long nested
// attributes), run through the host as a user starts them: what the design
// and the ZERA file hold afterwards, and what the report and the log say.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dgncell_testing.h"
#include "frame_testing.h"

namespace fs = std::filesystem;

namespace {

std::string lesAlt(const std::string &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t antall(const std::string &t, const std::string &del)
{
    size_t n = 0;
    for (size_t p = t.find(del); p != std::string::npos; p = t.find(del, p + 1))
        n++;
    return n;
}

const std::string HODE = ".HODE\n..TEGNSETT ISO8859-1\n..TRANSPAR\n...KOORDSYS 22\n...ORIGO-N\xD8 0 0\n"
                         "...ENHET 0.01\n..ZERA-VERSJON 3.4\n..ZERA-NIV\xC5 4\n";

// An electoral map as delivered: object types only, two areas, one with
// an island that is the other area.
const std::string VALGKRETSER = HODE +
                                ".KURVE 1:\n..OBJTYPE Valgkretsgrense\n..N\xD8\n660000000 50000000\n"
                                "660000000 50010000\n660010000 50010000\n660010000 50000000\n660000000 50000000\n"
                                ".KURVE 2:\n..OBJTYPE Valgkretsgrense\n..N\xD8\n660002000 50002000\n"
                                "660002000 50004000\n660004000 50004000\n660004000 50002000\n660002000 50002000\n"
                                ".FLATE 3:\n..OBJTYPE Valgkrets\n..REF :1 (:2)\n..N\xD8\n660001000 50001000\n"
                                ".FLATE 4:\n..OBJTYPE Valgkrets\n..REF :2\n..N\xD8\n660003000 50003000\n"
                                ".SLUTT\n";

class BatchVeiTest : public frametest::FrameTest {
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        for (const char *d : {"zer", "out", "tmp", "prefs"})
            fs::create_directories(path(d));
        define("MS_USERPREF", path("prefs/user.upf"));
        define("MDLHOST_USERPREF", path("host.upf"));
        define("ZV_DIR", dir_ + "/");
        define("ZVZERA_TEMP", path("tmp") + "/");
        // The cell the template's area and point rows name.
        std::string lib = path("zvzera.cel");
        dgntest::createLibrary(lib, 1000.0, u"Default");
        MSElement l1{}, l2{};
        DPoint3d a[2] = {{-500, 0, 0}, {500, 0, 0}}, b[2] = {{0, -500, 0}, {0, 500, 0}};
        mdlCurrTrans_begin();
        mdlCurrTrans_identity();
        ASSERT_EQ(mdlLine_create(&l1, nullptr, a), 0);
        ASSERT_EQ(mdlLine_create(&l2, nullptr, b), 0);
        mdlCurrTrans_end();
        dgntest::DscrPtr d;
        dgntest::appendTop(d, &l1);
        dgntest::appendTop(d, &l2);
        ASSERT_EQ(mdlhost_cellLibraryAddCell(lib.c_str(), u"KRYSS", u"", d.get()), 0);
        define("ZVZERA_CELL", lib);
        DPoint3d origo{0, 0, 0};
        ASSERT_EQ(mdlhost_dgnCreateFile(path("seed.dgn").c_str(), 1, 1000.0, "m", &origo), 0);
        mdlhost_clearDialogScripts();
    }
    void TearDown() override
    {
        mdlhost_closeDesignFile();
        mdlCell_detachLibrary();
        mdlhost_clearDialogScripts();
        FrameTest::TearDown();
        mdlhost_closeUserPrefs();
    }
    // A batch job through the host as a user starts it; its report.
    std::string kjor(const std::string &jobb)
    {
        writeFile("job.txt", jobb);
        std::remove(path("rep.txt").c_str());
        keyin("mdl load zvzera USER -i" + path("job.txt") + " -i" + path("rep.txt"));
        mdlhost_processQueue();
        return lesAlt(path("rep.txt"));
    }
    std::string skann(const std::string &mal, const std::string &zera)
    {
        return kjor("Type: SKANN\nTemamal: " + path(mal) + "\nZERA-dir: " + path("zer") + "\nFilnavn: " + zera + "\n");
    }
    std::string importer(const std::string &tema, const std::string &zera, const std::string &brytere)
    {
        return kjor("Type: IMPORT\nTemafil: " + path(tema) + "\nSeedfil: " + path("seed.dgn") +
                    "\nBrytere-import: " + brytere + "\nZERA-dir: " + path("zer") + "\nDGN-dir: " + path("out") +
                    "\nFilnavn: * " + zera + "\n");
    }
    std::string eksporter(const std::string &tema, const std::string &dgn, const std::string &zera,
                          const std::string &brytere, const std::string &hodefil = "")
    {
        return kjor("Type: EKSPORT\nTemafil: " + path(tema) + "\nBrytere-eksport: " + brytere +
                    (hodefil.empty() ? "" : "\nHodefil: " + path(hodefil)) + "\nDGN-dir: " + path("out") +
                    "\nZERA-dir: " + path("zer") + "\nFilnavn: " + dgn + " " + zera + "\n");
    }
};

// Every element of a design and each part nested in it: type and level name.
struct Del {
    int type;
    std::string nivaa;
};

std::vector<Del> deler(const std::string &dgn)
{
    std::vector<Del> ut;
    mdlhost_closeDesignFile();
    if (mdlSystem_newDesignFile(dgn.c_str()) != 0)
        return ut;
    MdlScanCriteria *sc = mdlScanCriteria_create();
    uint32_t pos[256];
    int n = 0;
    mdlScanCriteria_scan(sc, pos, 256, &n);
    mdlScanCriteria_free(&sc);
    auto nivaa = [](const MSElement &el) {
        uint32_t l = 0;
        mdlElement_getProperties(&l, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &el);
        char16_t navn[64] = {};
        mdlLevel_getName(navn, 64, 0, l);
        std::string s;
        for (const char16_t *c = navn; *c; ++c)
            s += char(*c);
        return s;
    };
    std::function<void(MSElementDescr *)> gaa = [&](MSElementDescr *d) {
        for (; d != nullptr; d = d->h.next) {
            ut.push_back({mdlElement_getType(&d->el), nivaa(d->el)});
            gaa(d->h.firstElem);
        }
    };
    for (int i = 0; i < n; ++i) {
        MSElementDescr *d = nullptr;
        if (mdlElmdscr_read(&d, pos[i], 0, 0, nullptr) == 0 || d == nullptr)
            continue;
        gaa(d);
        mdlElmdscr_freeAll(&d);
    }
    mdlhost_closeDesignFile();
    return ut;
}

// Object types without themes, areas among them: a template scanned from
// the file, the import with it and the export with the level check give
// each area back once with its object type, at level 4, and every part of
// an area (its boundary chains, its point symbol) on the area's level.
TEST_F(BatchVeiTest, AnObjectTypeAreaComesBackThroughAScanTemplateWithTheLevelCheck)
{
    writeFile("zer/v.zer", VALGKRETSER);
    std::string s = skann("v.tem", "v.zer");
    ASSERT_NE(s.find("\n1 ZERA-filer er skannet til temamalen"), std::string::npos) << s;
    std::string inn = importer("v.tem", "v.zer", "1 0 0 0 0 2");
    ASSERT_NE(inn.find("\n1 ZERA-filer er importert"), std::string::npos) << inn;

    std::set<std::string> nivaaer;
    int celler = 0, symboler = 0;
    for (const Del &d : deler(path("out/v.dgn"))) {
        nivaaer.insert(d.nivaa);
        celler += d.type == CELL_HEADER_ELM;
        symboler += d.type == SHARED_CELL_ELM;
    }
    EXPECT_EQ(celler, 2);
    EXPECT_EQ(symboler, 2) << "each area's point symbol";
    EXPECT_EQ(nivaaer, (std::set<std::string>{"Valgkrets", "Valgkretsgrense"}));

    std::string ut = eksporter("v.tem", "v.dgn", "ut.zer", "1 0 0 0 0 0 1", "zer/v.zer");
    EXPECT_NE(ut.find("\n4 ZERA-elementer er skrevet, 0 er utelatt.\n"), std::string::npos) << ut;
    EXPECT_NE(ut.find("\n1 ZERA-filer er eksportert"), std::string::npos) << ut;
    std::string zera = lesAlt(path("zer/ut.zer"));
    EXPECT_NE(zera.find("..ZERA-NIV\xC5 4\n"), std::string::npos) << zera;
    EXPECT_EQ(antall(zera, "\n.FLATE "), 2u) << zera;
    EXPECT_EQ(antall(zera, "..OBJTYPE Valgkrets\n"), 2u) << zera;
    EXPECT_EQ(antall(zera, "..OBJTYPE Valgkretsgrense\n"), 2u) << zera;
    EXPECT_NE(zera.find("..REF :1 (:2)\n"), std::string::npos) << zera;
    std::string logg = lesAlt(path("zer/ut.log"));
    EXPECT_EQ(logg.find("MSTEMTAB"), std::string::npos) << logg;
}

// A road file whose themes the table lacks, imported with "import unknown
// themes": the elements stand on "UnDefined" and keep their codes, so the
// export writes them back, also with the level check on.
TEST_F(BatchVeiTest, UnknownThemesKeepTheirCodesThroughTheDesign)
{
    writeFile("tema.tem", "Kystkontur;3001;KYS;L;3001;2;1;0;0;0;0;KRYSS;1;1;0\n");
    writeFile("zer/veg.zer", HODE +
                                 ".LINJE 1:\n..LTEMA 0999\n..N\xD8\n660000000 50000000\n660001000 50001000\n"
                                 ".LINJE 2:\n..LTEMA 4905\n..LTEMA 0999\n..N\xD8\n660002000 50000000\n660003000 50001000\n"
                                 ".LINJE 3:\n..LTEMA 3001\n..N\xD8\n660004000 50000000\n660005000 50001000\n"
                                 ".PUNKT 4:\n..PTEMA 4905\n..N\xD8\n660006000 50006000\n.SLUTT\n");
    std::string inn = importer("tema.tem", "veg.zer", "0 0 1 0 0 0");
    ASSERT_NE(inn.find("\n1 ZERA-filer er importert"), std::string::npos) << inn;
    std::vector<std::string> nivaaer;
    for (const Del &d : deler(path("out/veg.dgn")))
        if (d.type != CELL_HEADER_ELM || nivaaer.empty() || nivaaer.back() != d.nivaa)
            nivaaer.push_back(d.nivaa);
    ASSERT_GE(nivaaer.size(), 4u);
    EXPECT_EQ(nivaaer[0], "UnDefined");
    EXPECT_EQ(nivaaer[1], "UnDefined");
    EXPECT_EQ(nivaaer[2], "3001");

    for (const char *brytere : {"0 0 0 0 0 0 0", "1 0 0 0 0 0 0"}) {
        SCOPED_TRACE(brytere);
        std::string ut = eksporter("tema.tem", "veg.dgn", "ut.zer", brytere);
        EXPECT_NE(ut.find("\n4 ZERA-elementer er skrevet, 0 er utelatt.\n"), std::string::npos) << ut;
        std::string zera = lesAlt(path("zer/ut.zer"));
        EXPECT_NE(zera.find(".LINJE 1:\n..LTEMA 0999\n"), std::string::npos) << zera;
        EXPECT_NE(zera.find(".LINJE 2:\n..LTEMA 4905\n..LTEMA 0999\n"), std::string::npos) << zera;
        EXPECT_NE(zera.find("..LTEMA 3001\n", zera.find(".LINJE 3:\n")), std::string::npos) << zera;
        EXPECT_NE(zera.find(".PUNKT 4:\n..PTEMA 4905\n"), std::string::npos) << zera;
    }
}

// An export item that fails writes no ZERA file: an earlier file of that
// name stays as it was, and the log says nothing was written without
// calling it a write error.
TEST_F(BatchVeiTest, AFailedExportItemLeavesNoFileAndKeepsTheEarlierOne)
{
    writeFile("tema.tem", "Kystkontur;3001;KYS;L;3001;2;1;0;0;0;0;KRYSS;1;1;0\n");
    fs::copy_file(path("seed.dgn"), path("out/tom.dgn"));
    writeFile("zer/tidligere.zer", "the earlier file\n");
    struct {
        const char *zera;
        std::string foer;
    } tilfeller[] = {{"ny.zer", ""}, {"tidligere.zer", "the earlier file\n"}};
    for (const auto &t : tilfeller) {
        SCOPED_TRACE(t.zera);
        std::string r = eksporter("tema.tem", "tom.dgn", t.zera, "0 0 0 0 0 0 0");
        EXPECT_NE(r.find("Feil! Ingen elementer er skrevet til " + path("zer") + "\\" + t.zera + "."),
                  std::string::npos)
            << r;
        EXPECT_NE(r.find("\n0 ZERA-filer er eksportert"), std::string::npos) << r;
        EXPECT_EQ(fs::exists(path("zer/") + t.zera), !t.foer.empty());
        EXPECT_EQ(lesAlt(path("zer/") + t.zera), t.foer);
        std::string logg = lesAlt(path("zer/") + std::string(t.zera).replace(std::string(t.zera).size() - 3, 3, "log"));
        EXPECT_NE(logg.find("ZERA2DGN 16"), std::string::npos) << logg;
        EXPECT_EQ(logg.find("ZERA2DGN 9"), std::string::npos) << logg;
        EXPECT_EQ(logg.find("FATALE FEIL"), std::string::npos) << logg;
    }
    for (const auto &e : fs::directory_iterator(path("zer")))
        EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
}

// The export's element file is its own: a link planted in the shared
// temporary folder under the old fixed name leads nowhere, and nothing of
// the export stays there.
TEST_F(BatchVeiTest, TheExportsElementFileIsPrivateToIt)
{
    writeFile("tema.tem", "Kystkontur;3001;KYS;L;3001;2;1;0;0;0;0;KRYSS;1;1;0\n");
    writeFile("zer/k.zer", HODE + ".LINJE 1:\n..LTEMA 3001\n..N\xD8\n660000000 50000000\n660001000 50001000\n"
                                  ".SLUTT\n");
    ASSERT_NE(importer("tema.tem", "k.zer", "0 0 0 0 0 0").find("\n1 ZERA-filer er importert"), std::string::npos);
    writeFile("offer.txt", "the user's own file\n");
    ASSERT_EQ(symlink(path("offer.txt").c_str(), path("tmp/dgn2zera.tmp").c_str()), 0);
    std::string r = eksporter("tema.tem", "k.dgn", "ut.zer", "0 0 0 0 0 0 0");
    EXPECT_NE(r.find("\n1 ZERA-filer er eksportert"), std::string::npos) << r;
    EXPECT_EQ(lesAlt(path("offer.txt")), "the user's own file\n");
    EXPECT_NE(lesAlt(path("zer/ut.zer")).find("..LTEMA 3001\n"), std::string::npos);
    std::vector<std::string> igjen;
    for (const auto &e : fs::directory_iterator(path("tmp")))
        igjen.push_back(e.path().filename().string());
    EXPECT_EQ(igjen, std::vector<std::string>{"dgn2zera.tmp"});
}

// A theme table the loader refuses: the report names the file, its line
// and the cause on the line before its last, on the batch road as in the
// dialogs.
TEST_F(BatchVeiTest, ABadThemeTableIsNamedWithItsLineAndCause)
{
    writeFile("tema.tem", "Kystkontur;3001;KYS;L;3001;2;1;0;0;0;0;KRYSS;1;1;0\nKyst;3002\n");
    writeFile("zer/k.zer", HODE + ".SLUTT\n");
    std::string r = importer("tema.tem", "k.zer", "0 0 0 0 0 0");
    const std::string slutt = "\nFeil ved lesing av temafilen: " + path("tema.tem") + "\n";
    ASSERT_GE(r.size(), slutt.size());
    EXPECT_EQ(r.substr(r.size() - slutt.size()), slutt) << r;
    std::string foer = r.substr(0, r.size() - slutt.size());
    std::string nestSiste = foer.substr(foer.rfind('\n') + 1);
    EXPECT_NE(nestSiste.find("MSTEMTAB"), std::string::npos) << r;
    EXPECT_NE(nestSiste.find("(linje 2)"), std::string::npos) << r;
    EXPECT_NE(foer.find("Temafilen " + path("tema.tem") + " kan ikke leses:\n"), std::string::npos) << r;
}

// What the logs say: left-outs of the multiple-heights rule in a list of
// their own, not among the themes without a row; a 2D design's dropped
// heights counted with the errors they are listed as; a scan's themes
// without a cause of failure; attributes too long for the element named
// with where they were cut.
TEST_F(BatchVeiTest, TheLogsSayWhatHappened)
{
    writeFile("tema.tem", "Hoydekurve;2001;HDB;L;2001;2;1;0;0;0;0;KRYSS;1;1;1\n"
                          "Stedsnavn;2101;HDB;P;2101;3;0;0;0;0;0;KRYSS;1;1;0\n");
    std::string zera = HODE;
    for (int i = 0; i < 3; ++i) {
        std::string n = std::to_string(660000000 + i * 1000);
        zera += ".KURVE " + std::to_string(i + 1) + ":\n..LTEMA 2001\n..H\xD8YDE " + std::to_string(110 + 10 * i) +
                "\n..N\xD8\n" + n + " 50000000\n" + n + " 50000500\n" + n + " 50001000\n";
    }
    // A place name with five levels of nested attributes, 2 191 characters.
    std::string navn = ".PUNKT 4:\n..PTEMA 2101\n..STEDSNAVN\n";
    for (int i = 0; navn.size() < 2191; ++i)
        navn += "..." + std::string(3 + i % 3, '.').substr(0, i % 3) + "SKRIVEMATE" + std::to_string(i) +
                " \"Navn nummer " + std::to_string(i) + " med en lang tekst\"\n";
    zera += navn + "..N\xD8H\n660009000 50009000 120\n.SLUTT\n";
    writeFile("zer/h.zer", zera);

    // Into a 2D design: its heights are dropped, once listed and counted.
    DPoint3d origo{0, 0, 0};
    ASSERT_EQ(mdlhost_dgnCreateFile(path("seed2d.dgn").c_str(), 0, 1000.0, "m", &origo), 0);
    fs::create_directories(path("out2d"));
    std::string inn = kjor("Type: IMPORT\nTemafil: " + path("tema.tem") + "\nSeedfil: " + path("seed2d.dgn") +
                           "\nBrytere-import: 0 0 0 0 0 2\nZERA-dir: " + path("zer") + "\nDGN-dir: " + path("out2d") +
                           "\nFilnavn: * h.zer\n");
    ASSERT_NE(inn.find("\n1 ZERA-filer er importert"), std::string::npos) << inn;
    std::string logg = lesAlt(path("zer/h.log"));
    EXPECT_NE(logg.find("ZERA2DGN 34"), std::string::npos) << logg;
    size_t kurve = logg.find("\nKURVE ");
    ASSERT_NE(kurve, std::string::npos) << logg;
    std::istringstream linje(logg.substr(kurve + 1, logg.find('\n', kurve + 1) - kurve - 1));
    std::string type;
    long lest = 0, utelatt = 0, feil = 0;
    linje >> type >> lest >> utelatt >> feil;
    EXPECT_EQ(feil, 1) << logg;
    // The cut is named: the element, and the first line left out.
    size_t kutt = logg.find("SG_ELM 24");
    ASSERT_NE(kutt, std::string::npos) << logg;
    std::string kuttLinje = logg.substr(logg.rfind('\n', kutt) + 1, logg.find('\n', kutt) - logg.rfind('\n', kutt) - 1);
    EXPECT_NE(kuttLinje.find("SKRIVEMATE"), std::string::npos) << kuttLinje;
    EXPECT_NE(kuttLinje.find("2101"), std::string::npos) << kuttLinje;
    EXPECT_NE(kuttLinje.find(" 4:"), std::string::npos) << kuttLinje;

    // Into a 3D design, exported with "only multiple heights of 20 m".
    ASSERT_NE(importer("tema.tem", "h.zer", "0 0 0 0 0 2").find("\n1 ZERA-filer er importert"), std::string::npos);
    std::string ut = eksporter("tema.tem", "h.dgn", "ut.zer", "0 0 0 0 0 20 0");
    EXPECT_NE(ut.find("\n1 ZERA-filer er eksportert"), std::string::npos) << ut;
    std::string ulogg = lesAlt(path("zer/ut.log"));
    EXPECT_EQ(ulogg.find("UKJENTE TEMA"), std::string::npos) << ulogg;
    EXPECT_EQ(ulogg.find("uten rad i temafilen"), std::string::npos) << ulogg;
    size_t hoyde = ulogg.find("multiplum");
    ASSERT_NE(hoyde, std::string::npos) << ulogg;
    EXPECT_NE(ulogg.find("2001", hoyde), std::string::npos) << ulogg;

    // A scan: each theme found, with no cause of failure beside it.
    std::string s = skann("h.tem", "h.zer");
    ASSERT_NE(s.find("\n1 ZERA-filer er skannet til temamalen"), std::string::npos) << s;
    std::string slogg = lesAlt(path("h.log"));
    EXPECT_NE(slogg.find("2001"), std::string::npos) << slogg;
    EXPECT_EQ(slogg.find("ZERA2DGN"), std::string::npos) << slogg;
    EXPECT_EQ(slogg.find("kan ikke leses"), std::string::npos) << slogg;
}

// A scan of files the engine refuses writes no template: an earlier one
// stays, and the report says none was scanned.
TEST_F(BatchVeiTest, AScanOfRefusedFilesWritesNoTemplate)
{
    writeFile("zer/uten.zer", "! no header, no group\n");
    writeFile("m.tem", "Kystkontur;3001;KYS;L;3001;2;1;0;0;0;0;KRYSS;1;1;0\n");
    std::string s = skann("m.tem", "uten.zer");
    EXPECT_NE(s.find("\n0 ZERA-filer er skannet.\n"), std::string::npos) << s;
    EXPECT_NE(s.find("i filen: " + path("zer") + "\\uten.zer"), std::string::npos) << s;
    EXPECT_EQ(lesAlt(path("m.tem")), "Kystkontur;3001;KYS;L;3001;2;1;0;0;0;0;KRYSS;1;1;0\n");
    std::remove(path("m.tem").c_str());
    skann("m.tem", "uten.zer");
    EXPECT_FALSE(fs::exists(path("m.tem")));
}

// A job file that is a FIFO, named by the user's own load: refused with its
// name in the report, never waited on.
TEST_F(BatchVeiTest, AJobFileThatIsAFifoIsRefused)
{
    ASSERT_EQ(mkfifo(path("jobb.fifo").c_str(), 0600), 0);
    keyin("mdl load zvzera USER -i" + path("jobb.fifo") + " -i" + path("rep.txt"));
    mdlhost_processQueue();
    std::string r = lesAlt(path("rep.txt"));
    EXPECT_NE(r.find("\nFeil! Jobbfilen " + path("jobb.fifo") + " kan ikke leses: "), std::string::npos) << r;
}

// The coordinate system's definition is read once in a job, not once per
// design: three files of one system, three designs in it.
TEST_F(BatchVeiTest, TheCoordinateSystemIsReadOncePerJob)
{
    writeFile("tema.tem", "Kystkontur;3001;KYS;L;3001;2;1;0;0;0;0;KRYSS;1;1;0\n");
    for (const char *n : {"a", "b", "c"})
        writeFile(std::string("zer/") + n + ".zer",
                  HODE + ".LINJE 1:\n..LTEMA 3001\n..N\xD8\n660000000 50000000\n660001000 50001000\n.SLUTT\n");
    const int foer = mdlhost_dgnCrsReads();
    std::string r = kjor("Type: IMPORT\nTemafil: " + path("tema.tem") + "\nSeedfil: " + path("seed.dgn") +
                         "\nZERA-dir: " + path("zer") + "\nDGN-dir: " + path("out") +
                         "\nFilnavn: * a.zer\nFilnavn: * b.zer\nFilnavn: * c.zer\n");
    ASSERT_NE(r.find("\n3 ZERA-filer er importert"), std::string::npos) << r;
    EXPECT_LE(mdlhost_dgnCrsReads() - foer, 1);
    for (const char *n : {"a", "b", "c"}) {
        ASSERT_EQ(mdlSystem_newDesignFile(path(std::string("out/") + n + ".dgn").c_str()), 0) << n;
        EXPECT_EQ(mdlhost_dgnGetEpsg(mdlModelRef_getActive()), 25832) << n;
        mdlhost_closeDesignFile();
    }
}

// ---- inputs that are not files ------------------------------------------------------

class BatchInndataTest : public frametest::FrameTest {
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        for (const char *d : {"zer", "dgn", "tmp", "prefs", "zvzera"})
            fs::create_directories(path(d));
        writeFile("tema.tem", "Kystkontur;3001;KYS;L;3001;2;1;0;0;0;0;KRYSS;1;1;0\n");
        writeFile("zer/a.zer", HODE + ".KURVE 1:\n..LTEMA 3001\n..N\xD8H\n660000000 50000000 1000\n"
                                      "660001000 50001000 1000\n.SLUTT\n");
        DPoint3d origo{0, 0, 0};
        ASSERT_EQ(mdlhost_dgnCreateFile(path("seed.dgn").c_str(), 1, 1000.0, "m", &origo), 0);
        ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    }
    // The host program on a job, as a user's start-up load runs it; a run
    // that would hang is cut after a minute.  The host's exit status.
    int kjor(const std::string &jobb, const std::string &ekstraCfg = "")
    {
        writeFile("host.cfg", "MS_USERPREF = " + path("prefs/user.upf") + "\nZV_DIR = " + dir_ +
                                  "/\nZVZERA_TEMP = " + path("tmp") + "/\n" + ekstraCfg);
        std::string cmd = "env -u MS_MDL -u MDLHOST_ECHO timeout 60 '" MDLHOST_PROGRAM "' -c '" + path("host.cfg") +
                          "' -k 'mdl load zvzera MS_INITAPPS -i" + jobb + " -i" + path("rep.txt") + "' >'" +
                          path("out.txt") + "' 2>'" + path("err.txt") + "'";
        int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string importJobb(const std::string &navn, const std::string &tema, const std::string &seed,
                           const std::string &ekstra = "")
    {
        writeFile(navn, "Type: IMPORT\nTemafil: " + tema + "\nSeedfil: " + seed + "\n" + ekstra +
                            "ZERA-dir: " + path("zer") + "\nDGN-dir: " + path("dgn") + "\nFilnavn: * a.zer\n");
        return path(navn);
    }
};

// A theme table, seed, job or tag file that is a FIFO or a device is
// refused with its name in the report; the job never waits on it, and a
// seed that is no design file is refused before anything is copied.
TEST_F(BatchInndataTest, InputsThatAreNotFilesAreRefusedByName)
{
    struct {
        const char *hva;
        std::string jobb, cfg, melding;
    } tilfeller[] = {
        {"a theme table that is a FIFO", importJobb("1.job", path("fifo"), path("seed.dgn")), "",
         "\nFeil ved lesing av temafilen: " + path("fifo") + "\n"},
        {"a seed that is a FIFO", importJobb("2.job", path("tema.tem"), path("fifo")), "",
         "\nFeil! Seedfil: " + path("fifo") + " kan ikke kopieres\n"},
        {"a seed that is /dev/zero", importJobb("3.job", path("tema.tem"), "/dev/zero"), "",
         "\nFeil! Seedfil: /dev/zero kan ikke kopieres\n"},
        {"a seed that is no design file", importJobb("4.job", path("tema.tem"), path("tema.tem")), "",
         "\nFeil! Seedfil: " + path("tema.tem") + " kan ikke kopieres\n"},
        {"a job file that is a FIFO", path("fifo"), "", "\nFEIL!  Finner ikke filen: " + path("fifo") + "\n"},
        {"a tag file that is a FIFO",
         importJobb("5.job", path("tema.tem"), path("seed.dgn"), "Brytere-import: 0 1 0 0 0 2\n"),
         "ZVZERA_TAGSET = " + path("fifo") + "\n", "\nFEIL!  Finner ikke filen: " + path("fifo") + "\n"},
    };
    for (const auto &t : tilfeller) {
        SCOPED_TRACE(t.hva);
        fs::remove_all(path("dgn"));
        fs::create_directories(path("dgn"));
        EXPECT_EQ(kjor(t.jobb, t.cfg), 0) << lesAlt(path("err.txt"));
        std::string r = lesAlt(path("rep.txt"));
        EXPECT_NE(r.find(t.melding), std::string::npos) << r;
        for (const auto &e : fs::directory_iterator(path("dgn")))
            EXPECT_LT(e.file_size(), 10u << 20) << e.path();
    }
    // A symbol table that is a FIFO is passed over: the job runs.
    ASSERT_EQ(mkfifo(path("zvzera/zvzera.symb").c_str(), 0600), 0);
    EXPECT_EQ(kjor(importJobb("6.job", path("tema.tem"), path("seed.dgn"))), 0) << lesAlt(path("err.txt"));
    EXPECT_NE(lesAlt(path("rep.txt")).find("\n1 ZERA-filer er importert"), std::string::npos) << lesAlt(path("rep.txt"));
}

} // namespace
