// The whole engine end to end: ZERA files imported through perf_zera2dgn
// into recorded element-writer calls, exports through the writer compared
// byte for byte, round trips, the test fixtures written back, LandXML over
// two imports, the scan, and bad input of every kind ending in a numbered
// message of the report.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine_testing.h"
#include "child_testing.h"

namespace {

using zeratest::cTxtCallback;
using zeratest::fileExists;
using zeratest::readFile;

const double PI = 3.14159265358979323846;

// Pastes the compile-time ZERA_SOURCE_DIR literal in front of the name, so testdata("grunn.zer")
// gives ZERA_SOURCE_DIR "/engine/testdata/grunn.zer".
std::string testdata(const char *name) { return std::string(ZERA_SOURCE_DIR "/engine/testdata/") + name; }

// ---- recorded callbacks ----------------------------------------------------

struct Punkt {
    // Coordinates as the writer saw them in Elm.N, Elm.E and Elm.H, in the same units as the
    // expected values below.
    double n, e, h;
    // Copied from Elm.kp of the same point; in grunn_kall only the curve's second point has 1.
    int kp;
};

// What the element writer saw in Elm at one call.
struct Kall {
    // The ZERA_* type constant of the element, such as ZERA_PUNKT or ZERA_FLATE.
    int type;
    // The group's serial number; -1 marks the points and texts that the import derives from
    // another group.
    int serial;
    int themeCount;
    // Stays empty when Elm.themeCount is 0 or above ZERA_MAX_THEMES, so a curve known only by its
    // object type records "".
    std::string theme;   // theme[themeCount - 1]
    std::string level;
    // -2 wherever the import has no theme row to take a font from, as with the unknown theme 9999,
    // a raster or a point text.
    int font;
    std::vector<Punkt> punkter;
    std::string text;
    double angle;
    // Element references and their group numbers, kept in step: index i of ref belongs with index
    // i of refGroup.
    std::vector<int> ref;
    std::vector<int> refGroup;
};

// Filled by skriver, one entry per writer call, in call order; SetUp empties it, and so do tests
// that import more than once.
std::vector<Kall> kall;
// Full copies of the global Elm, taken only while taVarePaElm is true; tests assign them back to
// Elm to export or write the same elements again.
std::vector<std::unique_ptr<ElmStruct>> kopier_av_elm; // whole records, when asked for
bool taVarePaElm = false;
int stoppVedKall = 0; // the writer returns -1 at this call (1-based); 0 never

// The element-writer callback given to perf_zera2dgn: it snapshots the global Elm into a Kall,
// because the import reuses Elm for the next element.
int skriver(void)
{
    Kall k;
    k.type = Elm.type;
    k.serial = Elm.serial;
    k.themeCount = Elm.themeCount;
    // Guards the index themeCount - 1 so that a count of 0 never reads theme[-1].
    if (Elm.themeCount >= 1 && Elm.themeCount <= ZERA_MAX_THEMES)
        k.theme = Elm.theme[Elm.themeCount - 1];
    k.level = Elm.level;
    k.font = Elm.font;
    // Bounded by both pointCount and ZERA_MAX_POINTS, so a count beyond the arrays never reads
    // past them.
    for (int i = 0; i < Elm.pointCount && i < ZERA_MAX_POINTS; i++)
        k.punkter.push_back({Elm.N[i], Elm.E[i], Elm.H[i], Elm.kp[i]});
    k.text = Elm.text;
    k.angle = Elm.angle;
    for (int i = 0; i < Elm.refCount && i < ZERA_MAX_REFS; i++) {
        k.ref.push_back(Elm.ref[i]);
        k.refGroup.push_back(Elm.refGroup[i]);
    }
    kall.push_back(k);
    // The unique_ptr copy keeps the whole record, rest, dato and kvalitet included, which Kall
    // does not hold.
    if (taVarePaElm)
        kopier_av_elm.push_back(std::make_unique<ElmStruct>(Elm));
    // With stoppVedKall 3 the first two calls return 0 and the third returns -1, after that call
    // has been recorded, so kall then holds 3 entries.
    return stoppVedKall != 0 && (int)kall.size() == stoppVedKall ? -1 : 0;
}

// Each progress report as (percent, phase), in the order the engine sent them.
std::vector<std::pair<double, int>> fremdrift;
// Always returns 0, so progress reporting never stops an import.
int prosent(double p, int fase)
{
    fremdrift.push_back({p, fase});
    return 0;
}

// Theme and element type of each height question the import asks.
std::vector<std::pair<std::string, int>> hoydeKall;
// The answer hoyde_cb gives to every question; the geo tests set it to 1.
int hoydeSvar = 0;
int hoyde_cb(char *theme, int type)
{
    hoydeKall.push_back({theme, type});
    return hoydeSvar;
}

// The three overloads cast each callback signature to MdlFunctionP; overload resolution picks by
// the pointer's type, so fn(&skriver), fn(&prosent) and fn(&hoyde_cb) each compile without a cast
// at the call.
MdlFunctionP fn(int (*f)(void)) { return reinterpret_cast<MdlFunctionP>(f); }
MdlFunctionP fn(int (*f)(double, int)) { return reinterpret_cast<MdlFunctionP>(f); }
MdlFunctionP fn(int (*f)(char *, int)) { return reinterpret_cast<MdlFunctionP>(f); }

// Compares recorded calls with the expected ones, field by field.
void sammenlign(const std::vector<Kall> &faktisk, const std::vector<Kall> &forventet, double toleranse = 1e-6)
{
    // Checked with ASSERT first so the indexing below stays inside both vectors; a failing ASSERT
    // returns from sammenlign only, not from the calling test.
    ASSERT_EQ(faktisk.size(), forventet.size());
    for (size_t i = 0; i < forventet.size(); i++) {
        // Numbers calls from 1, so a failure names the writer call as counted by stoppVedKall.
        SCOPED_TRACE("call " + std::to_string(i + 1));
        const Kall &a = faktisk[i];
        const Kall &b = forventet[i];
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.serial, b.serial);
        EXPECT_EQ(a.themeCount, b.themeCount);
        EXPECT_EQ(a.theme, b.theme);
        EXPECT_EQ(a.level, b.level);
        EXPECT_EQ(a.font, b.font);
        EXPECT_EQ(a.text, b.text);
        // The angle tolerance is fixed at 1e-9 whatever toleranse is; toleranse applies to
        // coordinates only.
        EXPECT_NEAR(a.angle, b.angle, 1e-9);
        EXPECT_EQ(a.ref, b.ref);
        EXPECT_EQ(a.refGroup, b.refGroup);
        // A point-count mismatch ends the comparison at that call, so later calls are then left
        // unchecked.
        ASSERT_EQ(a.punkter.size(), b.punkter.size());
        for (size_t p = 0; p < b.punkter.size(); p++) {
            SCOPED_TRACE("point " + std::to_string(p));
            EXPECT_NEAR(a.punkter[p].n, b.punkter[p].n, toleranse);
            EXPECT_NEAR(a.punkter[p].e, b.punkter[p].e, toleranse);
            EXPECT_NEAR(a.punkter[p].h, b.punkter[p].h, toleranse);
            EXPECT_EQ(a.punkter[p].kp, b.punkter[p].kp);
        }
    }
}

bool inneholder(const std::string &tekst, const std::string &del) { return tekst.find(del) != std::string::npos; }

// The search restarts one byte after each find, so overlapping matches count: "aa" in "aaa" gives
// 2.
size_t antall_av(const std::string &tekst, const std::string &del)
{
    size_t n = 0;
    for (size_t p = tekst.find(del); p != std::string::npos; p = tekst.find(del, p + 1))
        n++;
    return n;
}

// ---- fixtures ------------------------------------------------------------------

// The header of the hand-written files: origin 6600000/500000, unit 0.01.
const char hode[] = ".HODE\n..TEGNSETT ISO8859-1\n..TRANSPAR\n...KOORDSYS 22\n...ORIGO-N\xD8 6600000 500000\n"
                    "...ENHET 0.01\n..OMR\xC5" "DE\n...MIN-N\xD8 6600000 500000\n...MAX-N\xD8 6601000 501000\n"
                    "..ZERA-VERSJON 4.0\n..ZERA-NIV\xC5 3\n..DATO 20240315\n..KVALITET 82 100 3\n";

// A file of the groups in tekst under that header.
std::string element(const std::string &tekst) { return std::string(hode) + tekst + ".SLUTT\n"; }

// The calls that testdata/grunn.zer must give with testdata/grunn.tem.
std::vector<Kall> grunn_kall()
{
    // grunn.zer's coordinates relative to the header origin; the point of theme 9999 is absent
    // because it is not imported unless asked for.
    const double N0 = 6600000, E0 = 500000;
    return {
        {ZERA_PUNKT, 1, 1, "1010", "Fastmerke", 1, {{N0 + 10, E0 + 20, 0, 0}}, "", 0, {}, {}},
        {ZERA_PUNKT, 1, 2, "2101", "Terrengpunkt", 2, {{N0 + 10, E0 + 20, 0, 0}}, "", 0, {}, {}},
        {ZERA_KURVE,
         2,
         1,
         "2000",
         "Koter",
         1,
         {{N0 + 10, E0 + 10, 100, 0}, {N0 + 20, E0 + 20, 100, 1}, {N0 + 30, E0 + 15, 100, 0}},
         "",
         0,
         {},
         {}},
        {ZERA_PUNKT, -1, 1, "2200", "Hoydepunkt", 3, {{N0 + 20, E0 + 20, 0, 0}}, "", 0, {}, {}},
        {ZERA_TEKST,
         3,
         1,
         "9001",
         "Tekst",
         4,
         {{N0 + 50, E0 + 50, 0, 0}, {N0 + 50, E0 + 50, 0, 0}, {N0 + 60, E0 + 60, 0, 0}},
         "Storgate \xD8",
         PI / 4,
         {},
         {}},
    };
}

Kall grunn_flate()
{
    // refGroup {0, 1} puts reference 5 in a second group, which the export writes as "..REF :2
    // (:5)".
    return {ZERA_FLATE, 10, 1, "4001", "Flate", 5, {{6600015, 500015, 0, 0}}, "", 0, {2, 5}, {0, 1}};
}

class E2eTest : public zeratest::EngineTest {
  protected:
    // The callback globals and engine switches outlive a test, so each is reset here after the
    // base SetUp; eksporterZeratema is the only switch turned on.
    void SetUp() override
    {
        EngineTest::SetUp();
        kall.clear();
        kopier_av_elm.clear();
        taVarePaElm = false;
        stoppVedKall = 0;
        fremdrift.clear();
        hoydeKall.clear();
        hoydeSvar = 0;
        geoGraphics = 0;
        lagreNivaa4 = 0;
        lagreNOH = 0;
        hoydeAvrunding = 0;
        multHoyde = 0;
        matchLevel = matchColor = matchStyle = matchWeight = 0;
        eksporterZeratema = 1;
        eksporterObjekttype = 0;
        // LandXML off with an empty file name, so only E2eLandXmlTest produces XML.
        settXML(0);
        settXMLFil("");
        nytt_tematab();
    }
    void TearDown() override
    {
        // Drops the Elm copies before the base class tears the engine down.
        kopier_av_elm.clear();
        EngineTest::TearDown();
    }

    // As the application does when the user picks another theme file.
    static void nytt_tematab()
    {
        // Zero counts leave both tables empty, and E2eMalTest relies on this between its two
        // imports with different theme files.
        Mstemtab.rowCount = 0;
        Fkbtab.count = 0;
    }

    // ukjent is passed straight through: 1 makes the import hand unknown themes to the writer
    // (font -2, empty level) instead of listing them in the report.
    int16_t importer(const std::string &zera, const std::string &tema = testdata("grunn.tem"), int ukjent = 0,
                     const std::string &rapport = "")
    {
        // The path is kept in rapport_ so rapport() reads the report of the latest import.
        rapport_ = rapport.empty() ? path("import.log") : rapport;
        // getXMLFile() returns the name last given to settXMLFil, so the LandXML tests control the
        // XML output through settXMLFil alone.
        return perf_zera2dgn(zera.c_str(), tema.c_str(), rapport_.c_str(), getXMLFile(), ukjent, fn(&skriver),
                             fn(&prosent), cTxtCallback(), fn(&hoyde_cb));
    }
    std::string rapport() const { return readFile(rapport_); }

    // The DOSN8 copy of a set-1 fixture, made by iconv.
    std::string dosn8(const std::string &iso)
    {
        // The fixture must declare ISO8859-1 in its header; 9 is that name's length, and DOSN8 is
        // written in its place so the declared set matches the bytes iconv produces.
        std::string tekst = readFile(iso);
        size_t p = tekst.find("ISO8859-1");
        tekst.replace(p, 9, "DOSN8");
        std::string inn = writeFile("iso.zer", tekst);
        // Single quotes keep a temporary path with spaces as one shell argument.
        std::string kommando = "iconv -f ISO-8859-1 -t IBM865 '" + inn + "'";
        FILE *rør = popen(kommando.c_str(), "r");
        // An empty result means "skip": either the pipe could not start or iconv failed, and the
        // caller turns "" into GTEST_SKIP.
        if (rør == nullptr)
            return "";
        std::string ut;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, rør)) > 0)
            ut.append(buf, n);
        if (pclose(rør) != 0)
            return "";
        return ut;
    }

    std::string rapport_;
};

// ---- import ------------------------------------------------------------------------

TEST_F(E2eTest, ImportOfBasicFileGivesTheCallsInFileOrder)
{
    // grunn.zer holds six elements; the five known ones reach the writer and 9999 is left out.
    ASSERT_EQ(importer(testdata("grunn.zer")), 0);
    sammenlign(kall, grunn_kall());

    // The point of theme 9999 was not handed over; the report lists it with
    // its reason, and the template row that follows the report puts it in
    // group RUT.
    EXPECT_EQ(Bmw.notImported[ZERA_PUNKT - 1], 1);
    std::string r = rapport();
    EXPECT_TRUE(inneholder(r, "9999")) << r;
    EXPECT_TRUE(inneholder(r, "MSTEMTAB 19:")) << r;
    EXPECT_TRUE(inneholder(r, "UKJENTE TEMA/OBJEKTTYPER (ikke importert):\n")) << r;
    EXPECT_TRUE(inneholder(r, "\t\t9999\tRUT\tP\t9999\t1\t0\t0\t0\t0\t0\tKRYSS\t1\t1\t0\t!\n")) << r;
    EXPECT_EQ(Bmw.fatalCount, 0);
}

TEST_F(E2eTest, UnknownThemeImportedOnRequestWithoutTemplate)
{
    // ukjent = 1 hands the 9999 point over as a sixth call, after the five of grunn_kall.
    ASSERT_EQ(importer(testdata("grunn.zer"), testdata("grunn.tem"), 1), 0);
    std::vector<Kall> forventet = grunn_kall();
    forventet.push_back({ZERA_PUNKT, 4, 1, "9999", "", -2, {{6600070, 500070, 0, 0}}, "", 0, {}, {}});
    sammenlign(kall, forventet);
    EXPECT_FALSE(inneholder(rapport(), "UKJENTE TEMA")) << rapport();
    // Handed to the writer, so not left out: the log counts none.
    EXPECT_EQ(Bmw.notImported[ZERA_PUNKT - 1], 0);
    char linje[80];
    // The report's count line: the type name padded to ten, the number read, then two zeros, the
    // first being the number left out.
    snprintf(linje, sizeof linje, "\n%-10s %6d  %6d %6d\n", "PUNKT", Bmw.read[ZERA_PUNKT - 1], 0, 0);
    EXPECT_TRUE(inneholder(rapport(), linje)) << rapport();
}

TEST_F(E2eTest, Level4DosFileBringsTheAreaLastAndTextsInSet1)
{
    std::string dos = dosn8(testdata("nivaa4.zer"));
    if (dos.empty())
        GTEST_SKIP() << "iconv with IBM865 is not available";
    ASSERT_TRUE(inneholder(dos, "..N\x9d\n")); // the coordinate key in the DOS set
    std::string fil = writeFile("dos.zer", dos);

    // lagreNivaa4 = 1 turns on the second pass, which brings the level-4 area after every other
    // element.
    lagreNivaa4 = 1;
    ASSERT_EQ(importer(fil), 0);
    std::vector<Kall> forventet = grunn_kall();
    forventet.push_back(grunn_flate());
    sammenlign(kall, forventet);

    // Each phase counts up and ends at 100, once.
    ASSERT_FALSE(fremdrift.empty());
    // Phase 1 reads the file and phase 2 is the level-4 pass; each must rise without falling back
    // and reach 100 exactly once.
    for (int fase = 1; fase <= 2; fase++) {
        SCOPED_TRACE("phase " + std::to_string(fase));
        std::vector<double> p;
        for (auto &f : fremdrift)
            if (f.second == fase)
                p.push_back(f.first);
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(p.back(), 100.0);
        EXPECT_EQ(std::count(p.begin(), p.end(), 100.0), 1);
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    }
    // The last report of the run comes from phase 2.
    EXPECT_EQ(fremdrift.back().second, 2);

    // Without the second pass the area never arrives and phase 2 is silent.
    kall.clear();
    fremdrift.clear();
    lagreNivaa4 = 0;
    ASSERT_EQ(importer(fil), 0);
    sammenlign(kall, grunn_kall());
    for (auto &f : fremdrift)
        EXPECT_EQ(f.second, 1);
    EXPECT_EQ(fremdrift.back(), std::make_pair(100.0, 1));
}

TEST_F(E2eTest, CrlfFileGivesTheSameCallsAsItsLfCopy)
{
    std::string lf = readFile(testdata("nivaa4.zer"));
    std::string crlf;
    // Puts a '\r' before every '\n', so each line ends in CR LF.
    for (char c : lf) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    lagreNivaa4 = 1;
    ASSERT_EQ(importer(writeFile("crlf.zer", crlf)), 0);
    std::vector<Kall> forventet = grunn_kall();
    forventet.push_back(grunn_flate());
    sammenlign(kall, forventet);
}

// A file whose lines end in a CR alone (or in CR CR LF) imports as its LF
// copy, and so does its header for zerget_headinfo.
TEST_F(E2eTest, LoneCrFileGivesTheSameCallsAsItsLfCopy)
{
    std::string lf = readFile(testdata("nivaa4.zer"));
    lagreNivaa4 = 1;
    // Two endings: a CR alone, and CR CR LF, each tried on the same content.
    for (const char *slutt : {"\r", "\r\r\n"}) {
        SCOPED_TRACE(slutt == std::string("\r") ? "CR" : "CR CR LF");
        std::string fil;
        for (char c : lf)
            fil += c == '\n' ? std::string(slutt) : std::string(1, c);
        std::string sti = writeFile("cr.zer", fil);
        kall.clear();
        ASSERT_EQ(importer(sti), 0);
        std::vector<Kall> forventet = grunn_kall();
        forventet.push_back(grunn_flate());
        sammenlign(kall, forventet);
        // The header must also parse through zerget_headinfo: origin 6600000 and level 4 come from
        // nivaa4.zer's header.
        SheadStruct head{};
        int32_t storrelse = 0;
        EXPECT_EQ(zerget_headinfo(sti.c_str(), &head, &storrelse, cTxtCallback()), 0);
        EXPECT_EQ(head.origoN, 6600000.0);
        EXPECT_EQ(head.zeraNivaa, 4);
    }
}

// A UTF-8 byte-order mark on the ".HODE" line: an ISO 8859 file imports as
// without it, and a UTF-8 file is refused for its character set.
TEST_F(E2eTest, ByteOrderMarkOnTheHeaderLine)
{
    // The three bytes of the UTF-8 byte-order mark, put in front of ".HODE".
    const std::string bom = "\xEF\xBB\xBF";
    ASSERT_EQ(importer(writeFile("bom.zer", bom + readFile(testdata("grunn.zer")))), 0);
    sammenlign(kall, grunn_kall());
    SheadStruct head{};
    int32_t storrelse = 0;
    EXPECT_EQ(zerget_headinfo(path("bom.zer").c_str(), &head, &storrelse, cTxtCallback()), 0);

    std::string utf8 = bom + readFile(testdata("grunn.zer"));
    // Changing the declared set to UTF-8 keeps the byte-order mark but makes the file refused.
    utf8.replace(utf8.find("ISO8859-1"), 9, "UTF-8");
    kall.clear();
    // -2 with no writer call: the refusal happens at the header, before any element.
    EXPECT_EQ(importer(writeFile("utf8.zer", utf8)), -2);
    EXPECT_TRUE(kall.empty());
    // SG_HEAD 3 is the unknown character set, as in the bad-input table; the absence of SG_HEAD 1
    // shows the mark did not hide the ".HODE" line.
    EXPECT_TRUE(inneholder(rapport(), "SG_HEAD 3:")) << rapport();
    EXPECT_FALSE(inneholder(rapport(), "SG_HEAD 1:")) << rapport();
    // zerget_headinfo returns the message number itself, 3, and it is also the first registered
    // message.
    EXPECT_EQ(zerget_headinfo(path("utf8.zer").c_str(), &head, &storrelse, cTxtCallback()), 3);
    EXPECT_EQ(Bmw.msg.number[0], 3);
}

// Commented-out key lines in an element group are comments, for the
// import and for the scan: the point comes once, with theme 1010 and the
// header's date.
TEST_F(E2eTest, CommentedKeyLinesOfAnElementAreNotRead)
{
    // Lines beginning "! " are comments; the live "..PTEMA 1010" sits between them.
    std::string fil = writeFile("kommentar.zer", std::string(hode) +
                                                      ".PUNKT 1:\n! ..PTEMA 9999 (gammelt tema)\n..PTEMA 1010\n"
                                                      "! ..DATO 19990101\n..N\xD8\n1000 2000\n.SLUTT\n");
    taVarePaElm = true;
    ASSERT_EQ(importer(fil, testdata("grunn.tem"), 1), 0);
    ASSERT_EQ(kall.size(), 1u);
    EXPECT_EQ(kall[0].theme, "1010");
    EXPECT_EQ(kall[0].themeCount, 1);
    // 20240315 is the header's date, so the commented "..DATO 19990101" was not read.
    EXPECT_EQ(kopier_av_elm[0]->dato, 20240315);
    // An empty rest shows the commented lines were not kept as unmodelled attributes either.
    EXPECT_STREQ(kopier_av_elm[0]->rest, "");

    std::string mal = path("mal.tem");
    // Scans the same file with a template path, as file 1 of the scan and no progress callback.
    ASSERT_EQ(pzerscan(fil.c_str(), mal.c_str(), path("skann.log").c_str(), "", 1, nullptr, cTxtCallback()), 0);
    EXPECT_TRUE(inneholder(readFile(mal), "\t1010\t")) << readFile(mal);
    EXPECT_FALSE(inneholder(readFile(mal), "\t9999\t")) << readFile(mal);
}

// Brackets and bars of an unmodelled attribute in an ISO 8859-1 file stay
// what they are, also when the element is written back; the same bytes in
// a 7-bit file are its letters, and rest holds them as letters.
TEST_F(E2eTest, RestKeepsBracketsOfAnIsoFileThroughWriteBack)
{
    // Brackets, braces and the bar sit inside a quoted attribute the import does not model, so
    // they land in rest.
    const std::string gruppe = ".PUNKT 1:\n..PTEMA 2101\n..NAVN \"Vei [E6] {x} a|b\"\n..N\xD8\n1000 2000\n.SLUTT\n";
    std::string syvbit = std::string(hode) + gruppe;
    // Makes the 7-bit copy: declares DECN7 and puts the 7-bit bytes '\\' and ']' in place of the
    // two set-1 bytes used by the header keys; the search resumes after each replacement so
    // inserted text is not found again.
    for (auto [fra, til] : {std::pair<std::string, std::string>{"ISO8859-1", "DECN7"}, {"\xD8", "\\"}, {"\xC5", "]"}})
        for (size_t p = syvbit.find(fra); p != std::string::npos; p = syvbit.find(fra, p + til.size()))
            syvbit.replace(p, fra.size(), til);
    const struct {
        const char *navn;
        std::string fil;
        const char *rest;
    } filer[] = {
        {"ISO 8859-1", std::string(hode) + gruppe, "..NAVN \"Vei [E6] {x} a|b\""},
        {"7-bit", syvbit, "..NAVN \"Vei \xC6" "E6\xC5 \xE6x\xE5 a\xF8" "b\""},
    };
    taVarePaElm = true;
    for (const auto &f : filer) {
        SCOPED_TRACE(f.navn);
        kopier_av_elm.clear();
        ASSERT_EQ(importer(writeFile("klammer.zer", f.fil)), 0);
        ASSERT_EQ(kopier_av_elm.size(), 1u);
        EXPECT_STREQ(kopier_av_elm[0]->rest, f.rest);
    }

    // Written back into an ISO 8859-1 file, the line is the one read.
    kopier_av_elm.clear();
    ASSERT_EQ(importer(writeFile("klammer.zer", filer[0].fil)), 0);
    ASSERT_EQ(kopier_av_elm.size(), 1u);
    // The element just read becomes Elm again, rest included, for zerput_elm.
    Elm = *kopier_av_elm[0];
    int16_t sett = ZERA_CHARSET_ISO;
    SheadStruct head{};
    ScharStruct keys{};
    // shead_init fills head and the key table for set 1; enhet is then set to the file's 0.01 so
    // coordinates are scaled as they were read.
    ASSERT_EQ(shead_init(&sett, &head, &keys), 0);
    head.enhet = 0.01;
    std::string ut = path("tilbake.txt");
    FILE *fp = fopen(ut.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    // Writes the one element in Elm to fp with no fourth argument.
    EXPECT_EQ(zerput_elm(fp, &head, &keys, nullptr), 0);
    fclose(fp);
    EXPECT_TRUE(inneholder(readFile(ut), "\n..NAVN \"Vei [E6] {x} a|b\"\n")) << readFile(ut);
}

TEST_F(E2eTest, LastGroupOfAFileWithoutSluttIsImported)
{
    ASSERT_EQ(importer(testdata("utenslutt.zer")), 0);
    ASSERT_EQ(kall.size(), 2u);
    // The second group has no ".SLUTT" after it and still arrives, with its height of 51.
    EXPECT_EQ(kall[1].serial, 2);
    EXPECT_NEAR(kall[1].punkter[0].h, 51.0, 1e-9);

    // The same for a last line without its newline.
    std::string tekst = readFile(testdata("utenslutt.zer"));
    // Drops the final newline, so the last coordinate line ends at end of file.
    tekst.pop_back();
    kall.clear();
    ASSERT_EQ(importer(writeFile("utennylinje.zer", tekst)), 0);
    ASSERT_EQ(kall.size(), 2u);
    EXPECT_EQ(kall[1].serial, 2);
}

// A level-4 element whose first theme has no row, a text on an area and on
// a trace (which has no points), and a point text from "..STRENG".
TEST_F(E2eTest, SecondPassFillsFromTheFirstKnownThemeAndPlacesTextsOnlyWithPoints)
{
    std::string zera = std::string(hode) +
                       ".PUNKT 1:\n..PTEMA 2101\n..N\xD8\n1000 1000\n"
                       ".PUNKT 2:\n..PTEMA 2101\n..STRENG \"Haug\"\n..EDIT 300\n..FLYTT 2 -1\n..N\xD8\n2000 2000\n"
                       ".FLATE 10:\n..FTEMA 7777\n..FTEMA 4001\n..STRENG \"Ola Nordmann\"\n..REF :1\n..N\xD8\n1500 1500\n"
                       ".TRASE 11:\n..LTEMA 4001\n..STRENG \"Sti\"\n..REF :1\n"
                       ".SLUTT\n";
    // "..N\xD8" above must be set-1 bytes.
    for (size_t p = zera.find("..N\xC3\x98"); p != std::string::npos; p = zera.find("..N\xC3\x98"))
        zera.replace(p, 5, "..N\xD8");
    lagreNivaa4 = 1;
    // ukjent = 1, so the unknown first theme 7777 does not keep the area out.
    ASSERT_EQ(importer(writeFile("nivaa4tekst.zer", zera), testdata("grunn.tem"), 1), 0);

    // Six calls in order: point 1, point 2, the point text from point 2's "..STRENG", the area,
    // the area's text, then the trace.
    ASSERT_EQ(kall.size(), 6u);
    EXPECT_EQ(kall[0].serial, 1);
    // The point text: serial -1, no row, second point moved by 5000 * offset.
    EXPECT_EQ(kall[1].serial, 2);
    EXPECT_EQ(kall[2].type, ZERA_TEKST);
    EXPECT_EQ(kall[2].serial, -1);
    EXPECT_EQ(kall[2].text, "Haug");
    EXPECT_EQ(kall[2].font, -2);
    ASSERT_EQ(kall[2].punkter.size(), 2u);
    // "..FLYTT 2 -1" gives the text's second point offsets of +10 north and -5 east, in the ratio
    // 2 : -1 of the two values.
    EXPECT_NEAR(kall[2].punkter[1].n - kall[2].punkter[0].n, 10.0, 1e-9);
    EXPECT_NEAR(kall[2].punkter[1].e - kall[2].punkter[0].e, -5.0, 1e-9);
    // The area comes with its second theme, the one that has a row.
    EXPECT_EQ(kall[3].type, ZERA_FLATE);
    // The area keeps both themes, themeCount 2, and is written with theme[1] = 4001 because 7777
    // has no row.
    EXPECT_EQ(kall[3].themeCount, 2);
    EXPECT_EQ(kall[3].theme, "4001");
    EXPECT_EQ(kall[3].level, "Flate");
    // Its text, blanks as '/', at the area's point; no text for the trace.
    EXPECT_EQ(kall[4].type, ZERA_TEKST);
    EXPECT_EQ(kall[4].serial, 10);
    EXPECT_EQ(kall[4].text, "Ola/Nordmann");
    ASSERT_EQ(kall[4].punkter.size(), 1u);
    // The text sits on the area's point: 1500 units × 0.01 + 6600000 = 6600015.
    EXPECT_NEAR(kall[4].punkter[0].n, 6600015, 1e-9);
    // The trace has no points, so its "..STRENG" gives no text call and the sixth call is the
    // trace itself.
    EXPECT_EQ(kall[5].type, ZERA_TRASE);
    EXPECT_EQ(kall[5].serial, 11);
}

TEST_F(E2eTest, GeoGraphicsModeHandsOverEveryThemeAndAsksBeforeRounding)
{
    // In geoGraphics mode the theme table is not needed: the file "finnes-ikke.tem" is never
    // written, yet the import returns 0.
    geoGraphics = 1;
    // 1274 units × 0.01 = 12.74, rounded to the nearest 0.5, gives the 12.5 checked below.
    hoydeAvrunding = 5; // steps of 0.5
    hoydeSvar = 1;
    std::string zera = std::string(hode) + ".PUNKT 1:\n..PTEMA 1234\n..PTEMA 5678\n..N\xD8H\n1000 1000 1274\n.SLUTT\n";
    ASSERT_EQ(importer(writeFile("geo.zer", zera), path("finnes-ikke.tem")), 0);
    // Two calls for one group: one per theme, the second with themeCount 2.
    ASSERT_EQ(kall.size(), 2u);
    EXPECT_EQ(kall[0].theme, "1234");
    EXPECT_EQ(kall[1].themeCount, 2);
    EXPECT_EQ(kall[1].theme, "5678");
    EXPECT_NEAR(kall[0].punkter[0].h, 12.5, 1e-9);
    // Only one height question, for the first theme 1234, though the group has two themes.
    ASSERT_EQ(hoydeKall.size(), 1u);
    EXPECT_EQ(hoydeKall[0], std::make_pair(std::string("1234"), (int)ZERA_PUNKT));
    EXPECT_FALSE(inneholder(rapport(), "UKJENTE TEMA"));
    // Reset here as well as in SetUp, so the switch is off however the test ends.
    geoGraphics = 0;
}

// An element left out for its height takes its "...PTEMA" points and its
// "..STRENG" text with it; the next element still arrives.
TEST_F(E2eTest, GeoGraphicsElementOffTheHeightIntervalIsLeftOutWhole)
{
    geoGraphics = 1;
    // Heights must be multiples of 10: the curve's 12.34 and point 2's 1234 × 0.01 = 12.34 are
    // not, point 3's 2000 × 0.01 = 20 is.
    multHoyde = 10;
    hoydeSvar = 1; // every theme uses the interval
    std::string zera = std::string(hode) +
                       ".KURVE 1:\n..LTEMA 2000\n..H\xD8YDE 12.34\n..N\xD8\n1000 1000\n2000 2000 ...PTEMA 2200\n"
                       ".PUNKT 2:\n..PTEMA 2101\n..STRENG \"Haug\"\n..N\xD8H\n3000 3000 1234\n"
                       ".PUNKT 3:\n..PTEMA 2101\n..N\xD8H\n4000 4000 2000\n.SLUTT\n";
    ASSERT_EQ(importer(writeFile("geo.zer", zera), path("finnes-ikke.tem")), 0);
    // Only point 3 arrives; point 2's text and the curve's "...PTEMA" point go with their groups.
    ASSERT_EQ(kall.size(), 1u);
    EXPECT_EQ(kall[0].serial, 3);
    // One curve and one point counted as left out; the derived point and text are not counted.
    EXPECT_EQ(Bmw.notImported[ZERA_KURVE - 1], 1);
    EXPECT_EQ(Bmw.notImported[ZERA_PUNKT - 1], 1);
    geoGraphics = 0;
    multHoyde = 0;
}

// One group of every type: each reaches the writer once (the line's two
// "...PTEMA" points as well), the level-4 groups last.
TEST_F(E2eTest, EveryElementTypeReachesTheWriter)
{
    lagreNivaa4 = 1;
    ASSERT_EQ(importer(testdata("typer.zer"), testdata("grunn.tem"), 1), 0) << rapport();
    std::vector<std::pair<int, int>> rekkefolge;
    for (const Kall &k : kall)
        rekkefolge.push_back({k.type, k.serial});
    // The two PUNKT -1 after KURVE 4 are its two "...PTEMA" points; TRASE 12, FLATE 13 and
    // STRUKTUR 14 come after RASTER 15 and SYMBOL 16 because they wait for the second pass.
    std::vector<std::pair<int, int>> forventet = {
        {ZERA_PUNKT, 1},     {ZERA_SVERM, 2},    {ZERA_LINJE, 3},  {ZERA_KURVE, 4},    {ZERA_PUNKT, -1},
        {ZERA_PUNKT, -1},    {ZERA_BUE, 5},      {ZERA_BUEP, 6},   {ZERA_SIRKEL, 7},   {ZERA_SIRKELP, 8},
        {ZERA_KLOTOIDE, 9},  {ZERA_TEKST, 10},   {ZERA_PUNKT, 11}, {ZERA_RASTER, 15},  {ZERA_SYMBOL, 16},
        {ZERA_TRASE, 12},    {ZERA_FLATE, 13},   {ZERA_STRUKTUR, 14},
    };
    ASSERT_EQ(rekkefolge, forventet);
    EXPECT_EQ(kall[4].theme, "2200");
    EXPECT_NEAR(kall[5].punkter[0].h, 1.2, 1e-9);
    EXPECT_EQ(kall[11].text, "\xD8vre gate");
    // kall[12] is PUNKT 11, checked for the text the writer received.
    EXPECT_EQ(kall[12].text, "1234/56,78");
    EXPECT_EQ(kall[13].font, -2); // a raster has no theme row
    EXPECT_EQ(kall[14].font, -2); // no text row for the symbol's theme
    // kall[16] is the area; the two vectors are compared whole, order included.
    EXPECT_EQ(kall[16].ref, (std::vector<int>{3, 4, 7, 8, -9}));
    EXPECT_EQ(kall[16].refGroup, (std::vector<int>{0, 0, 1, 2, 2}));
    EXPECT_EQ(Bmw.fatalCount + Bmw.errorCount, 0) << rapport();
}

// ---- unknown themes, their template and the counters -----------------------------

// The template rows appended to a report, made loadable as the user does:
// the tabs between the columns become ';'.
std::string mal_som_tematabell(const std::string &rapport)
{
    // If the report has no unknown list, start is npos and the result is "".
    std::string out;
    size_t start = rapport.find("UKJENTE TEMA/OBJEKTTYPER");
    for (size_t p = start; p != std::string::npos && p < rapport.size();) {
        size_t slutt = rapport.find('\n', p);
        std::string linje = rapport.substr(p, slutt == std::string::npos ? std::string::npos : slutt - p);
        // Only template rows begin with a tab; the first tab is dropped and the rest become ';',
        // so "\t\t9999\tRUT..." turns into ";9999;RUT...".
        if (!linje.empty() && linje[0] == '\t') {
            std::replace(linje.begin(), linje.end(), '\t', ';');
            out += linje.substr(1) + "\n";
        }
        // A last line without a newline ends the loop after being handled.
        p = slutt == std::string::npos ? slutt : slutt + 1;
    }
    return out;
}

// A report line of an unknown theme listed by object type (no theme number).
std::string ukjent_linje(const std::string &objtype, const std::string &type, int antall)
{
    // Columns of widths 25, 5 (left empty) and 10, then the count in 5; the leading "\n" anchors
    // the match to a line start.
    char linje[160];
    snprintf(linje, sizeof linje, "%-25s %-5s %-10s %5d ", objtype.c_str(), "", type.c_str(), antall);
    return std::string("\n") + linje;
}

class E2eMalTest : public E2eTest {
  protected:
    // Imports zera with grunn.tem, which knows none of its elements, then
    // again with the template appended to that report as the theme table.
    // Returns the template rows.
    std::string rundtur(const std::string &zera)
    {
        // EXPECT rather than ASSERT because ASSERT_* can only be used in a function returning
        // void.
        std::string fil = writeFile("ukjent.zer", zera);
        EXPECT_EQ(importer(fil), 0);
        // grunn.tem knows none of the file's elements, so the first import hands none over.
        EXPECT_TRUE(kall.empty());
        forsteRapport = rapport();
        std::string tabell = mal_som_tematabell(forsteRapport);
        std::string tem = writeFile("mal.tem", tabell);
        kall.clear();
        // Empties the loaded tables so the second import loads mal.tem instead of keeping
        // grunn.tem.
        nytt_tematab();
        // The second report goes to igjen.log, and rapport() reads that one from now on.
        EXPECT_EQ(importer(fil, tem, 0, path("igjen.log")), 0) << rapport();
        return tabell;
    }
    std::string forsteRapport;
};

TEST_F(E2eMalTest, CurvesKnownByObjectTypeAloneKeepTheirOwnRowsThroughTheTemplate)
{
    const char kurve[] = "..N\xD8\n1000 1000\n2000 2000\n";
    std::string tabell = rundtur(element(std::string(".KURVE 1:\n..OBJTYPE Teiggrense\n") + kurve +
                                         ".KURVE 2:\n..OBJTYPE Teiggrense\n" + kurve +
                                         ".KURVE 3:\n..OBJTYPE Fasadeliv\n" + kurve));
    // Two Teiggrense curves share one report line with count 2, followed by the MSTEMTAB 19
    // reason.
    EXPECT_TRUE(inneholder(forsteRapport, ukjent_linje("Teiggrense", "KURVE", 2) + "MSTEMTAB 19:")) << forsteRapport;
    EXPECT_TRUE(inneholder(forsteRapport, ukjent_linje("Fasadeliv", "KURVE", 1) + "MSTEMTAB 19:")) << forsteRapport;
    // One template row per object type, not per curve; both rows have theme field 0 and data type
    // L.
    EXPECT_EQ(tabell, "Teiggrense;0;FKB;L;Teiggrense;1;0;0;0;0;0;0;0;0;0;!\n"
                      "Fasadeliv;0;FKB;L;Fasadeliv;2;0;0;0;0;0;0;0;0;0;!\n");

    // Loaded as the theme table, each curve takes its own row.
    ASSERT_EQ(kall.size(), 3u);
    const char *nivaa[] = {"Teiggrense", "Teiggrense", "Fasadeliv"};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(kall[i].serial, (int)i + 1);
        EXPECT_EQ(kall[i].level, nivaa[i]) << i;
        // The curves have no theme, only ..OBJTYPE, so themeCount gives skriver nothing to copy
        // and theme stays "".
        EXPECT_EQ(kall[i].theme, "") << i;
    }
    EXPECT_FALSE(inneholder(rapport(), "UKJENTE TEMA")) << rapport();
    EXPECT_EQ(Bmw.fatalCount + Bmw.errorCount, 0) << rapport();

    // A scan lists them the same way.
    std::string mal = path("skann.tem");
    // The scan writes its own template from the file, as file 1.
    ASSERT_EQ(pzerscan(path("ukjent.zer").c_str(), mal.c_str(), path("skann.log").c_str(), "", 1, nullptr,
                       cTxtCallback()),
              0);
    std::string m = readFile(mal);
    EXPECT_TRUE(inneholder(m, "\n\tTeiggrense\t0\tFKB\tL\tTeiggrense\t1\t")) << m;
    EXPECT_TRUE(inneholder(m, "\n\tFasadeliv\t0\tFKB\tL\tFasadeliv\t2\t")) << m;
    // In a scan, Bmw.written counts template rows: two, one per object type.
    EXPECT_EQ(Bmw.written[ZERA_KURVE - 1], 2);
}

TEST_F(E2eMalTest, SymbolTemplateRowMatchesTheSymbol)
{
    std::string tabell = rundtur(element(".SYMBOL 1:\n..PTEMA 1234\n..N\xD8\n1000 1000\n1100 1000\n1000 1100\n"));
    // The symbol gets a row of data type T, not P, although its theme line is "..PTEMA".
    EXPECT_EQ(tabell, ";1234;HDB;T;1234;1;0;0;1;10;10;0;0;0;0;!\n");
    ASSERT_EQ(kall.size(), 1u);
    EXPECT_EQ(kall[0].type, ZERA_SYMBOL);
    EXPECT_EQ(kall[0].theme, "1234");
    EXPECT_EQ(kall[0].level, "1234");
    // MSTEMTAB 25 is the reason for a row of another data type, so its absence shows the row fits
    // the symbol.
    EXPECT_FALSE(inneholder(rapport(), "MSTEMTAB 25")) << rapport();
    EXPECT_FALSE(inneholder(rapport(), "UKJENTE TEMA")) << rapport();
}

// Level-4 groups that are not stored are counted as read and left out.
// The name of type 12 is the message text's (the application words it by
// its own settings; zeraapp's services tests check that).
TEST_F(E2eTest, Level4GroupsNotStoredAreCountedReadAndLeftOut)
{
    const struct {
        int32_t lagre;
        int utelatt;
    } cases[] = {{0, 1}, {1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lagre);
        kall.clear();
        lagreNivaa4 = c.lagre;
        ASSERT_EQ(importer(testdata("typer.zer")), 0);
        std::string r = rapport();
        // Each of the three level-4 groups is read once either way.
        for (int type : {ZERA_TRASE, ZERA_FLATE, ZERA_STRUKTUR}) {
            EXPECT_EQ(Bmw.read[type - 1], 1) << type;
            EXPECT_EQ(Bmw.notImported[type - 1], c.utelatt) << type;
        }
        char linje[80];
        for (const char *navn : {"TRASE", "FLATE", "STRUKTUR"}) {
            // Name, read 1, left out as the case says, then 0.
            snprintf(linje, sizeof linje, "\n%-10s %6d  %6d %6d\n", navn, 1, c.utelatt, 0);
            EXPECT_TRUE(inneholder(r, linje)) << linje << "\n" << r;
        }
    }
}

// ---- stopping --------------------------------------------------------------------

TEST_F(E2eTest, WriterStopAtTheThirdElementEndsTheImport)
{
    stoppVedKall = 3;
    // The third call's -1 ends the run with -2 and ZERA2DGN 11; the unknown list is not written
    // after a stop.
    EXPECT_EQ(importer(testdata("grunn.zer")), -2);
    EXPECT_EQ(kall.size(), 3u);
    EXPECT_TRUE(inneholder(rapport(), "ZERA2DGN 11:")) << rapport();
    EXPECT_FALSE(inneholder(rapport(), "UKJENTE TEMA"));
}

// The writer's -1 is honoured for every hand-over: the point text of a
// "..STRENG", the area and its text in the second pass.
TEST_F(E2eTest, WriterStopIsHonouredForDerivedTexts)
{
    std::string zera = std::string(hode) +
                       ".PUNKT 1:\n..PTEMA 2101\n..STRENG \"Haug\"\n..N\xD8\n2000 2000\n"
                       ".FLATE 10:\n..FTEMA 4001\n..STRENG \"Ola\"\n..REF :1\n..N\xD8\n1500 1500\n.SLUTT\n";
    std::string fil = writeFile("stopp.zer", zera);
    lagreNivaa4 = 1;
    // The calls are point 1, its "..STRENG" text, the area and its text, so stops 1 to 4 hit each
    // kind of hand-over; kall then holds exactly the calls made up to the stop.
    for (int ved = 1; ved <= 4; ved++) {
        SCOPED_TRACE("stop at call " + std::to_string(ved));
        kall.clear();
        stoppVedKall = ved;
        EXPECT_EQ(importer(fil, testdata("grunn.tem"), 1), -2);
        EXPECT_EQ((int)kall.size(), ved);
        EXPECT_TRUE(inneholder(rapport(), "ZERA2DGN 11:"));
    }
    kall.clear();
    stoppVedKall = 0;
    EXPECT_EQ(importer(fil, testdata("grunn.tem"), 1), 0);
    EXPECT_EQ(kall.size(), 4u);
}

// ---- export ------------------------------------------------------------------------

// The export of the elements below, with a header of set 3, unit 0.01,
// origin 6600000/500000, version and level as given.
class Eksport {
  public:
    // shead_init prepares a set-3 header, whose fields are then overwritten; head_.zeraNivaa is
    // the level asked for, yet the file written says 3 when no area is exported.
    Eksport(const std::string &dir, double versjon, int nivaa, bool medFlate)
        : dir_(dir)
    {
        int16_t set = ZERA_CHARSET_DOS;
        ScharStruct keys{};
        shead_init(&set, &head_, &keys);
        head_.koordsys = 22;
        head_.origoN = 6600000;
        head_.origoE = 500000;
        head_.enhet = 0.01;
        head_.zeraVersjon = versjon;
        head_.zeraNivaa = (int16_t)nivaa;
        head_.dato = 20240315;
        kopier(head_.kartid, sizeof head_.kartid, "Test \xD8");
        medFlate_ = medFlate;
    }

    std::string zera() const { return dir_ + "/ut.zer"; }
    std::string rapport() const { return dir_ + "/eksport.log"; }

    // Runs the export as the application does.
    void kjor(const std::string &tema)
    {
        std::string elementer = dir_ + "/elementer.tmp";
        ASSERT_EQ(init_dgn2zera(tema.c_str(), elementer.c_str(), &head_, cTxtCallback()), 0);

        ny(ZERA_PUNKT, 1, "2101");
        Elm.pointCount = 1;
        // Relative to the origin in units of 0.01: 12.34 / 0.01 = 1234 and 56.78 / 0.01 = 5678,
        // written as "1234 5678".
        sett(0, 6600012.34, 500056.78, 12.5);
        EXPECT_EQ(perf_dgn2zera(nullptr, nullptr), 0);

        ny(ZERA_KURVE, 2, "2000");
        // The fourth point repeats the third; the expected file has three coordinate lines, and
        // 100.5 m is written as 10050 units.
        Elm.pointCount = 4;
        sett(0, 6600010, 500010, 100.5);
        sett(1, 6600020, 500020, 101);
        sett(2, 6600030, 500030, 102);
        sett(3, 6600030, 500030, 102);
        EXPECT_EQ(perf_dgn2zera(nullptr, nullptr), 0);

        ny(ZERA_TEKST, 3, "9001");
        Elm.pointCount = 1;
        sett(0, 6600050, 500050, 0);
        Elm.angle = PI / 4;
        // A dimension of 25 is written as "..DIM 2.5 2.5".
        Elm.dim[0] = Elm.dim[1] = 25;
        kopier(Elm.text, sizeof Elm.text, "Store \xD8");
        EXPECT_EQ(perf_dgn2zera(nullptr, nullptr), 0);

        if (medFlate_) {
            ny(ZERA_FLATE, 10, "4001");
            Elm.pointCount = 1;
            sett(0, 6600015, 500015, 0);
            // Two references in two groups: the first plain, the second in parentheses, ":2 (:5)".
            Elm.refCount = 2;
            Elm.ref[0] = 2;
            Elm.ref[1] = 5;
            Elm.refGroup[0] = 0;
            Elm.refGroup[1] = 1;
            EXPECT_EQ(perf_dgn2zera(nullptr, nullptr), 0);
        }

        // exit_dgn2zera takes the report, the output file, the element file and the theme file
        // again.
        ASSERT_EQ(exit_dgn2zera(rapport().c_str(), zera().c_str(), elementer.c_str(), tema.c_str(), "", "",
                                cTxtCallback()),
                  0);
    }

  private:
    static void ny(int type, int serial, const char *theme)
    {
        // Clears every field of the previous element, so only what each element sets reaches
        // perf_dgn2zera.
        memset(&Elm, 0, sizeof Elm);
        Elm.type = (int16_t)type;
        Elm.serial = serial;
        Elm.themeCount = 1;
        kopier(Elm.theme[0], sizeof Elm.theme[0], theme);
    }
    static void sett(int i, double n, double e, double h)
    {
        Elm.N[i] = n;
        Elm.E[i] = e;
        Elm.H[i] = h;
    }

    std::string dir_;
    SheadStruct head_{};
    bool medFlate_ = true;
};

TEST_F(E2eTest, ExportGivesTheExactZeraFile)
{
    for (bool medFlate : {true, false}) {
        SCOPED_TRACE(medFlate ? "with the area" : "without the area");
        // The MIN and MAX lines come from the elements, not from head_: MAX 6600058 covers the
        // text's third point at 6600057.07.
        Eksport eksport(dir_, 4.0, 4, medFlate);
        eksport.kjor(testdata("grunn.tem"));
        std::string forventet = std::string(".HODE\n"
                                            "..TEGNSETT DOSN8\n"
                                            "..TRANSPAR\n"
                                            "...KOORDSYS 22\n"
                                            "...ORIGO-N\x9d 6600000 500000\n"
                                            "...ENHET 0.0100\n"
                                            "..OMR\x8f" "DE\n"
                                            "...MIN-N\x9d 6600010 500010\n"
                                            "...MAX-N\x9d 6600058 500058\n"
                                            "..ZERA-VERSJON 4.0\n") +
                                (medFlate ? "..ZERA-NIV\x8f 4\n" : "..ZERA-NIV\x8f 3\n") +
                                "..KARTID \"Test \x9d\"\n"
                                "! " + std::string(Bmw.date) + "\n"
                                "! ZVZERA  Export 03.04 - 04.12.2009\n"
                                "! " + eksport.zera() + "\n"
                                "!\n"
                                ".PUNKT 1:\n"
                                "..PTEMA 2101\n"
                                "..DATO 20240315\n"
                                "..H\x9dYDE 12.500\n"
                                "..N\x9d\n"
                                "1234 5678\n"
                                ".KURVE 2:\n"
                                "..LTEMA 2000\n"
                                "..DATO 20240315\n"
                                "..N\x9dH\n"
                                "1000 1000 10050\n"
                                "2000 2000 10100\n"
                                "3000 3000 10200\n"
                                ".TEKST 3:\n"
                                "..TTEMA 9001\n"
                                "..DATO 20240315\n"
                                "..DIM 2.5 2.5\n"
                                "..STRENG \"Store \x9d\"\n"
                                "..N\x9d\n"
                                "5000 5000\n"
                                "5000 5000\n"
                                "5707 5707\n" +
                                (medFlate ? ".FLATE 10:\n"
                                            "..FTEMA 4001\n"
                                            "..DATO 20240315\n"
                                            "..REF :2 (:5)\n"
                                            "..N\x9d\n"
                                            "1500 1500\n"
                                          : "") +
                                ".SLUTT\n";
        EXPECT_EQ(readFile(eksport.zera()), forventet);

        std::string r = readFile(eksport.rapport());
        // The report's first line is its title, "ZVZERA  Export".
        EXPECT_EQ(r.substr(0, r.find('\n')), "ZVZERA  Export");
        EXPECT_EQ(Bmw.written[ZERA_PUNKT - 1], 1);
        EXPECT_EQ(Bmw.written[ZERA_KURVE - 1], 1);
        EXPECT_EQ(Bmw.written[ZERA_TEKST - 1], 1);
        EXPECT_EQ(Bmw.written[ZERA_FLATE - 1], medFlate ? 1 : 0);
    }
}

TEST_F(E2eTest, ExportThenImportGivesTheElementsBack)
{
    // Exported with version 2.1 and 4.0 headers, then imported again with the second pass.
    for (double versjon : {2.1, 4.0}) {
        SCOPED_TRACE("version " + std::to_string(versjon));
        Eksport eksport(dir_, versjon, 4, true);
        eksport.kjor(testdata("grunn.tem"));
        kall.clear();
        lagreNivaa4 = 1;
        ASSERT_EQ(importer(eksport.zera()), 0) << rapport();
        // Coordinates within half a unit: the file holds whole units.
        std::vector<Kall> forventet = {
            {ZERA_PUNKT, 1, 1, "2101", "Terrengpunkt", 2, {{6600012.34, 500056.78, 12.5, 0}}, "", 0, {}, {}},
            {ZERA_KURVE,
             2,
             1,
             "2000",
             "Koter",
             1,
             {{6600010, 500010, 100.5, 0}, {6600020, 500020, 101, 0}, {6600030, 500030, 102, 0}},
             "",
             0,
             {},
             {}},
            {ZERA_TEKST,
             3,
             1,
             "9001",
             "Tekst",
             4,
             {{6600050, 500050, 0, 0}, {6600050, 500050, 0, 0}, {6600057.07, 500057.07, 0, 0}},
             "Store \xD8",
             PI / 4,
             {},
             {}},
            {ZERA_FLATE, 10, 1, "4001", "Flate", 5, {{6600015, 500015, 0, 0}}, "", 0, {2, 5}, {0, 1}},
        };
        // Half a unit, 0.01 / 2, since the file stores whole units; the curve comes back with
        // three points, the repeated fourth gone.
        sammenlign(kall, forventet, 0.005);
    }
}

// Version 2.1 elements leave out the quality and date they share with the
// header; export and import again must give every element the same values.
TEST_F(E2eTest, Version21HeaderInheritanceSurvivesExportAndReimport)
{
    // The header's DATO 20000101 and KVALITET 82 100 3 are inherited; point 2 overrides the
    // quality and point 3 the date.
    std::string zera = ".HODE\n..TEGNSETT ISO8859-1\n...KOORDSYS 22\n...ORIGO-N\xD8 6600000 500000\n"
                       "...ENHET 0.01\n..ZERA-VERSJON 2.1\n..ZERA-NIV\xC5 3\n..DATO 20000101\n..KVALITET 82 100 3\n"
                       ".PUNKT 1:\n..PTEMA 2101\n..N\xD8\n1000 1000\n"
                       ".PUNKT 2:\n..PTEMA 2101\n..KVALITET 90\n..N\xD8\n1100 1100\n"
                       ".PUNKT 3:\n..PTEMA 2101\n..DATO 20050505\n..N\xD8\n1200 1200\n"
                       ".SLUTT\n";
    std::string inn = writeFile("v21.zer", zera);
    taVarePaElm = true;
    ASSERT_EQ(importer(inn), 0);
    ASSERT_EQ(kopier_av_elm.size(), 3u);
    // A moved-from vector is valid but unspecified, so it is cleared before the second import
    // fills it.
    std::vector<std::unique_ptr<ElmStruct>> forste = std::move(kopier_av_elm);
    kopier_av_elm.clear();

    SheadStruct head{};
    int32_t storrelse = 0;
    // The export uses the header read from the input file, so both files share date and quality.
    ASSERT_EQ(zerget_headinfo(inn.c_str(), &head, &storrelse, cTxtCallback()), 0);
    std::string elementer = path("v21.tmp");
    std::string ut = path("v21ut.zer");
    ASSERT_EQ(init_dgn2zera(testdata("grunn.tem").c_str(), elementer.c_str(), &head, cTxtCallback()), 0);
    for (auto &e : forste) {
        Elm = *e;
        EXPECT_EQ(perf_dgn2zera(nullptr, nullptr), 0);
    }
    ASSERT_EQ(exit_dgn2zera(path("v21ut.log").c_str(), ut.c_str(), elementer.c_str(), testdata("grunn.tem").c_str(),
                            "", "", cTxtCallback()),
              0);

    kall.clear();
    ASSERT_EQ(importer(ut), 0);
    ASSERT_EQ(kopier_av_elm.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE("element " + std::to_string(i + 1));
        // Compares all six quality places of each element.
        for (int q = 0; q < 6; q++)
            EXPECT_EQ(kopier_av_elm[i]->kvalitet[q], forste[i]->kvalitet[q]) << "place " << q;
        EXPECT_EQ(kopier_av_elm[i]->dato, forste[i]->dato);
    }
    EXPECT_EQ(forste[0]->dato, 20000101);
    EXPECT_EQ(forste[2]->dato, 20050505);
    EXPECT_EQ(forste[1]->kvalitet[0], 90);
}

// ---- the fixtures written back ---------------------------------------------------

// Each fixture imported with every element handed over, then exported
// element by element with the header it was read with (and once more in
// DOSN8 at version 2.1); the ZERA file is compared byte for byte with its
// copy in testdata/skrevet.  ZERA_SKRIV_FASIT=1 writes those copies anew.
TEST_F(E2eTest, FixturesWrittenBackAreByteExact)
{
    struct Variant {
        const char *navn;
        // Each variant either keeps the fixture's header values (0) or forces set and version.
        int16_t charset; // 0: the fixture's own
        double versjon;  // 0: the fixture's own
    };
    const Variant varianter[] = {{"", 0, 0.0}, {".dos21", ZERA_CHARSET_DOS, 2.1}};
    const bool skrivFasit = getenv("ZERA_SKRIV_FASIT") != nullptr;
    // Object types are written too, so fixtures known by object type come back whole.
    eksporterObjekttype = 1;
    for (const char *fixture : {"grunn", "nivaa4", "typer", "utenslutt"}) {
        for (const Variant &v : varianter) {
            std::string navn = std::string(fixture) + v.navn;
            SCOPED_TRACE(navn);
            std::string inn = testdata((std::string(fixture) + ".zer").c_str());
            kall.clear();
            kopier_av_elm.clear();
            taVarePaElm = true;
            lagreNivaa4 = 1;
            // Every element handed over (ukjent 1, second pass on), each copied whole for the
            // export below.
            ASSERT_EQ(importer(inn, testdata("grunn.tem"), 1), 0) << rapport();
            taVarePaElm = false;

            SheadStruct head{};
            int32_t storrelse = 0;
            ASSERT_EQ(zerget_headinfo(inn.c_str(), &head, &storrelse, cTxtCallback()), 0);
            if (v.charset != 0)
                head.charset = v.charset;
            if (v.versjon != 0.0)
                head.zeraVersjon = v.versjon;
            std::string elementer = path("tilbake.tmp"), ut = path("tilbake.zer");
            ASSERT_EQ(init_dgn2zera(testdata("grunn.tem").c_str(), elementer.c_str(), &head, cTxtCallback()), 0);
            // A fixed date after init_dgn2zera, so the header's "! date" line is the same on every
            // run.
            kopier(Bmw.date, sizeof Bmw.date, "15-Mar-24");
            for (auto &e : kopier_av_elm) {
                Elm = *e;
                perf_dgn2zera(nullptr, nullptr);
            }
            ASSERT_EQ(exit_dgn2zera(path("tilbake.log").c_str(), ut.c_str(), elementer.c_str(),
                                    testdata("grunn.tem").c_str(), "", "", cTxtCallback()),
                      0);
            std::string skrevet = readFile(ut);
            // The header names the output path; it is replaced by navn + ".zer", such as
            // "grunn.dos21.zer", so the expected file does not depend on the temporary directory.
            size_t p = skrevet.find(ut);
            ASSERT_NE(p, std::string::npos);
            skrevet.replace(p, ut.size(), navn + ".zer");

            std::string fasit = testdata(("skrevet/" + navn + ".zer").c_str());
            if (skrivFasit) {
                // Written in binary so the bytes are exactly those compared; the comparison then
                // runs against the fresh copy.
                FILE *f = fopen(fasit.c_str(), "wb");
                ASSERT_NE(f, nullptr) << fasit;
                fwrite(skrevet.data(), 1, skrevet.size(), f);
                fclose(f);
            }
            EXPECT_EQ(skrevet, readFile(fasit));
        }
    }
}

// ---- LandXML over two imports -------------------------------------------------------

class E2eLandXmlTest : public E2eTest {
  protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        // File a has two points and a curve with height 120 (a contour in LandXML); file b has one
        // point. Both use theme 2101 with landxml.tem.
        std::string a = std::string(hode) + ".PUNKT 1:\n..PTEMA 2101\n..N\xD8H\n1000 2000 5000\n"
                                            ".PUNKT 2:\n..PTEMA 2101\n..N\xD8H\n1100 2100 5100\n"
                                            ".KURVE 3:\n..LTEMA 2001\n..H\xD8YDE 120\n..N\xD8\n1000 1000\n2000 2000\n"
                                            ".SLUTT\n";
        std::string b = std::string(hode) + ".PUNKT 1:\n..PTEMA 2101\n..N\xD8H\n7000 8000 9000\n.SLUTT\n";
        filA_ = writeFile("a.zer", a);
        filB_ = writeFile("b.zer", b);
        // Loads the LandXML theme table before the switch is turned on.
        ASSERT_EQ(mt_init(testdata("landxml.tem").c_str(), 0), 0);
        settXML(1);
    }
    void TearDown() override
    {
        settXML(0);
        E2eTest::TearDown();
    }

    int16_t importer_xml(const std::string &zera, const std::string &xml)
    {
        // importer passes getXMLFile(), which returns this name.
        settXMLFil(xml.c_str());
        return importer(zera, testdata("landxml.tem"));
    }

    // xmllint against the LandXML 1.0 schema: "" when valid or when the
    // check cannot run (the reason is then in *hoppet, and the test ends
    // as skipped: the schema lies outside the project).
    static std::string valider(const std::string &xml, std::string *hoppet)
    {
        std::string xsd = std::string(ZERA_SHARED_DATA) + "/LandXML-1.0.xsd";
        if (!fileExists(xsd)) {
            *hoppet = "schema not found at " + xsd;
            return "";
        }
        if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
            *hoppet = "xmllint not installed";
            return "";
        }
        // Quoted paths, stderr joined to stdout so xmllint's messages land in ut.
        std::string kommando = "xmllint --noout --schema '" + xsd + "' '" + xml + "' 2>&1";
        FILE *rør = popen(kommando.c_str(), "r");
        std::string ut;
        char buf[512];
        while (fgets(buf, sizeof buf, rør) != nullptr)
            ut += buf;
        // A non-zero exit returns xmllint's messages as the failure text.
        return pclose(rør) == 0 ? "" : ut;
    }

    std::string filA_, filB_;
};

TEST_F(E2eLandXmlTest, EachImportWritesOnlyItsOwnNodes)
{
    std::string xmlA = path("a.xml"), xmlB = path("b.xml");
    ASSERT_EQ(importer_xml(filA_, xmlA), 0);
    ASSERT_EQ(importer_xml(filB_, xmlB), 0);
    std::string a = readFile(xmlA), b = readFile(xmlB);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // 1000 2000 5000 units × 0.01 from the origin give 6600010, 500020 and height 50.
    EXPECT_TRUE(inneholder(a, "6600010.000000 500020.000000 50.000000")) << a;
    EXPECT_TRUE(inneholder(a, "Contour")) << a;
    // b's point, 7000 8000 9000 → 6600070, 500080, 90, must not appear in a's file.
    EXPECT_FALSE(inneholder(a, "6600070.000000")) << a;
    EXPECT_TRUE(inneholder(b, "6600070.000000 500080.000000 90.000000")) << b;
    EXPECT_FALSE(inneholder(b, "6600010.000000")) << b;
    EXPECT_FALSE(inneholder(b, "Contour")) << b;
    // One DataPoints element in b: nothing from the first import is carried into the second.
    EXPECT_EQ(antall_av(b, "<DataPoints"), 1u) << b;
    std::string hoppet;
    for (const std::string &fil : {xmlA, xmlB})
        EXPECT_EQ(valider(fil, &hoppet), "") << fil;
    // Skipped after the checks above, so the content checks still count.
    if (!hoppet.empty())
        GTEST_SKIP() << "LandXML schema check skipped: " << hoppet;
}

TEST_F(E2eLandXmlTest, CancelledSaveLeavesNoFileAndNothingForTheNextImport)
{
    std::string xmlA = path("a.xml"), xmlB = path("b.xml");
    // The host's file dialog is scripted with nullptr; with it, import A writes no LandXML file.
    mdlhost_scriptFileDialog(nullptr);
    ASSERT_EQ(importer_xml(filA_, xmlA), 0);
    EXPECT_FALSE(fileExists(xmlA));
    ASSERT_EQ(importer_xml(filB_, xmlB), 0);
    std::string b = readFile(xmlB);
    EXPECT_TRUE(inneholder(b, "6600070.000000 500080.000000 90.000000")) << b;
    EXPECT_FALSE(inneholder(b, "6600010.000000")) << b;
    EXPECT_EQ(antall_av(b, "<DataPoints"), 1u) << b;
    std::string hoppet;
    EXPECT_EQ(valider(xmlB, &hoppet), "");
    if (!hoppet.empty())
        GTEST_SKIP() << "LandXML schema check skipped: " << hoppet;
}

// A full disk at the end of an import fails the run and leaves the previous
// LandXML file and report whole; a surface that cannot be written at all
// fails the run, named in its report.
TEST_F(E2eLandXmlTest, ASurfaceOrReportNotWrittenFailsTheRunAndKeepsThePreviousFiles)
{
    const std::string xml = path("a.xml"), gammelXml = "<x/>\n", gammelRapport = "forrige\n";
    writeFile("a.xml", gammelXml);
    writeFile("import.log", gammelRapport);
    // The lambda runs in a child under a file-size limit of gammelXml.size(), four bytes; rc is 0
    // when ZERA2DGN 13 was registered, 1 when the import did not return -2, 2 otherwise.
    int rc = hosttest::inChildWithFileLimit(gammelXml.size(), [&] {
        if (importer_xml(filA_, xml) != -2)
            return 1;
        for (int i = 0; i < Bmw.msgCount; i++)
            if (strcmp(Bmw.msg.rutnam[i], "ZERA2DGN") == 0 && Bmw.msg.number[i] == 13)
                return 0;
        return 2;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(readFile(xml), gammelXml);
    EXPECT_EQ(readFile(path("import.log")), gammelRapport);
    // No leftover files named a.xml.* or import.log.*: both listings joined must be empty.
    EXPECT_EQ(hosttest::filesBeginningWith(path(""), "a.xml.") + hosttest::filesBeginningWith(path(""), "import.log."),
              "");

    // The directory "mangler" is never made, so the XML file cannot be created at all.
    EXPECT_EQ(importer_xml(filA_, path("mangler/a.xml")), -2);
    EXPECT_TRUE(inneholder(rapport(), "ZERA2DGN 13:")) << rapport();
}

int skriver_slaar_paa_xml(void)
{
    settXML(1);
    return skriver();
}

// The switch taken at the start decides the save: turned on during a run,
// it neither saves nor says the table has no LandXML data.
TEST_F(E2eTest, LandXmlSwitchedOnDuringARunWaitsForTheNextRun)
{
    settXML(0);
    // No progress or height callback, and an empty XML file name.
    int16_t rc = perf_zera2dgn(testdata("grunn.zer").c_str(), testdata("grunn.tem").c_str(), path("import.log").c_str(),
                               "", 0, fn(&skriver_slaar_paa_xml), nullptr, cTxtCallback(), nullptr);
    settXML(0);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(kall.size(), grunn_kall().size());
    // No message in the message center, so nothing claimed the table lacked LandXML data.
    EXPECT_EQ(mdlhost_messageCenterCount(), 0);
}

// ---- scan ---------------------------------------------------------------------------

TEST_F(E2eTest, ScanOfTwoFilesWritesOneTemplateAndOneReport)
{
    std::string mal = path("mal.tem"), rapportFil = path("skann.log");
    // File 1 of a scan, given no template path; its report and template must not be written yet.
    EXPECT_EQ(pzerscan(testdata("grunn.zer").c_str(), "", rapportFil.c_str(), "", 1, fn(&prosent), cTxtCallback()),
              0);
    EXPECT_FALSE(fileExists(mal));
    EXPECT_FALSE(fileExists(rapportFil));
    ASSERT_FALSE(fremdrift.empty());
    EXPECT_EQ(fremdrift.back(), std::make_pair(100.0, 1));
    // Every progress value of this scan is an even number.
    for (auto &f : fremdrift)
        EXPECT_EQ(std::fmod(f.first, 2.0), 0.0) << f.first;

    // File 2 of the same scan, given both paths: the template and report cover both files.
    EXPECT_EQ(pzerscan(testdata("utenslutt.zer").c_str(), mal.c_str(), rapportFil.c_str(), "", 2, fn(&prosent),
                       cTxtCallback()),
              0);
    std::string m = readFile(mal);
    std::string r = readFile(rapportFil);
    // Themes of both files, each once per element type.
    for (const char *tema : {"\n\t\t1010\t", "\n\t\t2101\t", "\n\t\t2000\t", "\n\t\t2200\t", "\n\t\t9001\t",
                             "\n\t\t9999\t"})
        EXPECT_EQ(antall_av(m, tema), 1u) << tema << "\n" << m;
    EXPECT_TRUE(inneholder(m, "! TEM -fil: " + mal)) << m;
    EXPECT_EQ(r.substr(0, r.find('\n')), "VADUZU Dederira");
    // A scan writes its own report variant, named on this line.
    EXPECT_TRUE(inneholder(r, "Skanning av ZERA-fil\n")) << r; // the scan variant of the report
    // Points: three of the first file (one of them the sub-point), two of the second.
    EXPECT_EQ(Bmw.read[ZERA_PUNKT - 1], 5);
    EXPECT_EQ(Bmw.written[ZERA_PUNKT - 1], 4); // template rows: 1010, 2101, 2200, 9999
    EXPECT_EQ(Bmw.unknownCount, 6);
}

TEST_F(E2eTest, ScanRegistersAFileThatCannotBeRead)
{
    // A file that cannot be opened returns -2 and ends in ZERA2DGN 1.
    EXPECT_EQ(pzerscan(path("finnes-ikke.zer").c_str(), "", "", "", 1, nullptr, cTxtCallback()), -2);
    ASSERT_GE(Bmw.msgCount, 1);
    EXPECT_STREQ(Bmw.msg.rutnam[Bmw.msgCount - 1], "ZERA2DGN");
    EXPECT_EQ(Bmw.msg.number[Bmw.msgCount - 1], 1);
}

// ---- output that cannot be written ------------------------------------------------------

// A report that is not written fails the import; a template only is named.
TEST_F(E2eTest, ReportThatCannotBeWrittenFailsTheImportATemplateIsNamed)
{
    std::string rapportFil = path("mangler/import.log");
    // All five writer calls are made, yet the unwritten report turns the result into -2.
    EXPECT_EQ(importer(testdata("grunn.zer"), testdata("grunn.tem"), 0, rapportFil), -2);
    EXPECT_EQ(kall.size(), 5u);
    EXPECT_TRUE(inneholder(mdlhost_textWindow(), rapportFil)) << mdlhost_textWindow();
    ASSERT_GE(Bmw.msgCount, 1);
    EXPECT_STREQ(Bmw.msg.rutnam[Bmw.msgCount - 1], "ZERA2DGN");
    // ZERA2DGN 7 is the last message registered.
    EXPECT_EQ(Bmw.msg.number[Bmw.msgCount - 1], 7);

    // In a scan the template is written before the report, which shows it.
    mdlhost_clearTextWindow();
    std::string mal = path("mangler/mal.tem");
    // The template cannot be written into "mangler", yet the scan returns 0; its path goes to the
    // text window and the report holds ZERA2DGN 6.
    EXPECT_EQ(pzerscan(testdata("grunn.zer").c_str(), mal.c_str(), path("skann.log").c_str(), "", 1, nullptr,
                       cTxtCallback()),
              0);
    EXPECT_TRUE(inneholder(mdlhost_textWindow(), mal)) << mdlhost_textWindow();
    EXPECT_TRUE(inneholder(readFile(path("skann.log")), "ZERA2DGN 6:"));
}

// A NUL byte in a group refuses that group, registered, instead of reading
// as a blank ("1<NUL>2000" is not N 1, E 2000); the groups around it come.
TEST_F(E2eTest, AGroupWithANulByteIsRefusedAndRegistered)
{
    std::string fil = element(std::string(".PUNKT 1:\n..PTEMA 2101\n..N\xD8H\n1000 2000 5000\n"
                                          ".PUNKT 2:\n..PTEMA 2101\n..N\xD8H\n1") +
                              '\0' + "2000 15000 11250\n.PUNKT 3:\n..PTEMA 2101\n..N\xD8H\n1100 2100 5100\n");
    // The run returns 0: only point 2 is refused, points 1 and 3 arrive.
    ASSERT_EQ(importer(writeFile("nul.zer", fil)), 0);
    ASSERT_EQ(kall.size(), 2u);
    EXPECT_EQ(kall[0].serial, 1);
    EXPECT_EQ(kall[1].serial, 3);
    EXPECT_TRUE(inneholder(rapport(), "SG_BUFF 3:")) << rapport();
}

// The path to cut; cleared after the first cut so later writer calls only record.
std::string krympendeFil;

// Cuts the file being imported to a tenth at the first element.
int skriver_som_kutter(void)
{
    if (!krympendeFil.empty()) {
        std::error_code ec;
        // The error_code overload, so a failed resize does not throw inside the callback.
        std::filesystem::resize_file(krympendeFil, std::filesystem::file_size(krympendeFil) / 10, ec);
        krympendeFil.clear();
    }
    return skriver();
}

// A file that shrinks while it is read is not taken for the whole file:
// the size it had when it was opened shows the shortfall.
TEST_F(E2eTest, AFileThatShrinksWhileItIsReadFailsTheImport)
{
    std::string tekst = hode;
    // Groups are added until the file is three read blocks or more, so it is larger than one block
    // when the first element is written.
    for (int i = 1; tekst.size() < 3 * ZERA_READ_BLOCK; i++)
        tekst += ".PUNKT " + std::to_string(i) + ":\n..PTEMA 2101\n..N\xD8H\n1000 2000 5000\n";
    krympendeFil = writeFile("krymper.zer", tekst + ".SLUTT\n");
    int16_t rc = perf_zera2dgn(krympendeFil.c_str(), testdata("grunn.tem").c_str(), path("import.log").c_str(), "", 0,
                               fn(&skriver_som_kutter), nullptr, cTxtCallback(), nullptr);
    // The elements read before the cut arrive, but the run ends in -2 with ZERA2DGN 14.
    EXPECT_EQ(rc, -2);
    EXPECT_FALSE(kall.empty());
    EXPECT_TRUE(inneholder(readFile(path("import.log")), "ZERA2DGN 14:")) << readFile(path("import.log"));
}

// ---- bad input -------------------------------------------------------------------------

struct DarligInndata {
    const char *navn;
    std::string zera;        // "" : the file does not exist
    std::string tema;        // "" : testdata/grunn.tem
    // Copied into lagreNivaa4 before the import; 1 for the cases that need the area checked.
    int nivaa4;              // lagreNivaa4
    // -2 for a run that stops (file, header, theme table); 0 where only the group is refused and
    // the run goes on.
    int16_t resultat;
    std::vector<const char *> meldinger; // "<ROUTINE> <n>:" in the report
};

// Repeats del n times; n of 0 or below gives "".
std::string mange(const std::string &del, int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += del;
    return s;
}

// References :1 to :n with a newline after every tenth, so n = 12 gives ":1 ... :10" on the
// "..REF" line and " :11 :12" on the next.
std::string referanser(int n)
{
    std::string s = ".FLATE 10:\n..FTEMA 4001\n..REF";
    for (int i = 1; i <= n; i++)
        s += " :" + std::to_string(i) + (i % 10 == 0 ? "\n" : "");
    return s + "\n..N\xD8\n1500 1500\n";
}

// One coordinate line per point, "i i%7": point 8 is "8 1".
std::string punkter(int n)
{
    std::string s = ".KURVE 5:\n..LTEMA 2000\n..N\xD8\n";
    for (int i = 0; i < n; i++)
        s += std::to_string(i) + " " + std::to_string(i % 7) + "\n";
    return s;
}

// A valid row: a leading empty field and fourteen values, fifteen fields split at ';'; "row of 14
// fields" drops the last.
const char temaRad[] = ";2101;HDB;P;Terrengpunkt;3;0;0;1;0;0;KRYSS;1;1;0\n";
// The valid row comes first, so each table case fails on the row under test, not on an empty
// table.
std::string tema_med(const std::string &rad) { return std::string(temaRad) + rad; }

std::vector<DarligInndata> lag_darlige_filer()
{
    const std::string p = ".PUNKT 1:\n..PTEMA 2101\n..N\xD8\n1000 1000\n";
    // Removes the first occurrence of linje; the line must be in hode.
    auto hode_uten = [](const std::string &linje) {
        std::string h = hode;
        size_t a = h.find(linje);
        h.erase(a, linje.size());
        return h;
    };
    // Replaces the first occurrence of fra; fra must be in hode.
    auto hode_med = [](const std::string &fra, const std::string &til) {
        std::string h = hode;
        h.replace(h.find(fra), fra.size(), til);
        return h;
    };
    return {
        // The file and the header.
        {"missing file", "", "", 0, -2, {"ZERA2DGN 1:"}},
        {"empty file", "\n\n", "", 0, -2, {"ZERA2DGN 4:"}},
        {"no .HODE", p + ".SLUTT\n", "", 0, -2, {"SG_HEAD 1:", "ZERA2DGN 5:"}},
        {"no ..TEGNSETT", hode_uten("..TEGNSETT ISO8859-1\n") + p, "", 0, -2, {"SG_HEAD 2:", "ZERA2DGN 5:"}},
        {"unknown set", hode_med("ISO8859-1", "UTF8") + p, "", 0, -2, {"SG_HEAD 3:", "ZERA2DGN 5:"}},
        {"no origin", hode_uten("...ORIGO-N\xD8 6600000 500000\n") + p, "", 0, -2, {"SG_HEAD 5:"}},
        {"no unit", hode_uten("...ENHET 0.01\n") + p, "", 0, -2, {"SG_HEAD 6:"}},
        {"max below min", hode_med("...MAX-N\xD8 6601000", "...MAX-N\xD8 6500000") + p, "", 0, -2, {"SG_HEAD 16:"}},
        {"origin key of another set", hode_med("...ORIGO-N\xD8", "...ORIGO-N\\") + p, "", 0, -2, {"SG_HEAD 17:"}},
        {"unit 0", hode_med("...ENHET 0.01", "...ENHET 0") + p, "", 0, -2, {"SG_HEAD 18:"}},
        {"unit 1e300", hode_med("...ENHET 0.01", "...ENHET 1e300") + p, "", 0, -2, {"SG_HEAD 22:"}},
        {"version below 1", hode_med("..ZERA-VERSJON 4.0", "..ZERA-VERSJON 0.5") + p, "", 0, -2, {"SG_HEAD 19:"}},
        {"level 7", hode_med("..ZERA-NIV\xC5 3", "..ZERA-NIV\xC5 7") + p, "", 0, -2, {"SG_HEAD 20:"}},
        // Groups and values.
        {"group of 800,000 characters",
         element(".PUNKT 9:\n..X " + std::string(ZERA_GROUP_BUFFER, 'x') + "\n..PTEMA 2101\n..N\xD8\n1 1\n" + p), "",
         0, 0, {"SG_BUFF 2:"}},
        {"text without value", element(".TEKST 3:\n..TTEMA 9001\n..STRENG\n..N\xD8\n5000 5000\n"), "", 0, 0,
         {"SG_STR 2:", "SG_ELM 8:"}},
        {"quoted text of 80 characters",
         element(".TEKST 3:\n..TTEMA 9001\n..STRENG \"" + std::string(80, 'a') + "\"\n..N\xD8\n5000 5000\n"), "", 0, 0,
         {"SG_STR 3:"}},
        {"unknown group", element(".FOO 5:\n..PTEMA 2101\n"), "", 0, 0, {"SG_ELM 1:"}},
        {"serial 0", element(".PUNKT 0:\n..PTEMA 2101\n..N\xD8\n1000 1000\n"), "", 0, 0, {"SG_ELM 2:"}},
        {"no colon", element(".PUNKT 1 " + std::string(120, 'x') + "\n..PTEMA 2101\n..N\xD8\n1000 1000\n"), "", 0, 0,
         {"SG_ELM 3:"}},
        {"no coordinates", element(".PUNKT 1:\n..PTEMA 2101\n"), "", 0, 0, {"SG_ELM 4:"}},
        {"eleven themes", element(".PUNKT 1:\n" + mange("..PTEMA 2101\n", 11) + "..N\xD8\n1000 1000\n"), "", 0, 0,
         {"SG_ELM 5:"}},
        {"no theme", element(".PUNKT 1:\n..N\xD8\n1000 1000\n"), "", 0, 0, {"SG_ELM 6:"}},
        {"circle without radius", element(".SIRKEL 1:\n..LTEMA 2000\n..N\xD8\n1000 1000\n"), "", 0, 0, {"SG_ELM 7:"}},
        {"text without ..STRENG", element(".TEKST 3:\n..TTEMA 9001\n..N\xD8\n5000 5000\n"), "", 0, 0, {"SG_ELM 9:"}},
        {"area without references", element(".FLATE 10:\n..FTEMA 4001\n..N\xD8\n1500 1500\n"), "", 1, 0,
         {"SG_ELM 10:"}},
        {"arc radius shorter than half the chord",
         element(".BUE 1:\n..LTEMA 2000\n..RADIUS 4\n..N\xD8\n0 0\n0 1000\n"), "", 0, 0, {"SG_ELM 11:"}},
        {"6000 references", element(referanser(6000)), "", 1, 0, {"SG_ELM 12:"}},
        {"reference repeated", element(".FLATE 10:\n..FTEMA 4001\n..REF :1 :2 :1\n..N\xD8\n1500 1500\n"), "", 1, 0,
         {"SG_ELM 13:"}},
        {"arc radius below the unit", element(".BUE 1:\n..LTEMA 2000\n..RADIUS 0.001\n..N\xD8\n0 0\n0 1\n"), "", 0,
         0, {"SG_ELM 14:"}},
        {".DEF group", element(".DEF\n..X 1\n"), "", 0, 0, {"SG_ELM 15:"}},
        {".HODE among elements", element(".HODE\n..TEGNSETT ISO8859-1\n"), "", 0, 0, {"SG_ELM 16:"}},
        {"raster without pixel size", element(".RASTER 1:\n...BILDE-FIL \"a.tif\"\n..N\xD8\n1 1\n"), "", 0, 0,
         {"SG_ELM 21:"}},
        {"raster without image file", element(".RASTER 1:\n..PIXEL-ST\xD8RR 1 1\n..N\xD8\n1 1\n"), "", 0, 0,
         {"SG_ELM 22:"}},
        {"25,000 points", element(punkter(25000)), "", 0, 0, {"SG_COORD 1:"}},
        {"curve of one point", element(".KURVE 5:\n..LTEMA 2000\n..N\xD8\n1 1\n"), "", 0, 0, {"SG_COORD 3:"}},
        {"three-point arc on a line", element(".BUEP 6:\n..LTEMA 2000\n..N\xD8\n0 0\n100 100\n200 200\n"), "", 0, 0,
         {"SG_COORD 8:"}},
        {"coordinate beyond any map",
         element(".KURVE 5:\n..LTEMA 2000\n..N\xD8\n1 1\n100000000000000000000 1\n"), "", 0, 0, {"SG_COORD 9:"}},
        {"height beyond any map", element(".PUNKT 5:\n..PTEMA 2000\n..N\xD8H\n1 1 1e300\n"), "", 0, 0,
         {"SG_COORD 9:"}},
        {"circle of radius 1e300", element(".SIRKEL 1:\n..LTEMA 2000\n..RADIUS 1e300\n..N\xD8\n1000 1000\n"), "", 0,
         0, {"SG_ELM 23:"}},
        {"circle of radius -5", element(".SIRKEL 1:\n..LTEMA 2000\n..RADIUS -5\n..N\xD8\n1000 1000\n"), "", 0, 0,
         {"SG_ELM 23:"}},
        {"arc of radius 1e300", element(".BUE 1:\n..LTEMA 2000\n..RADIUS -1e300\n..N\xD8\n0 0\n0 1000\n"), "", 0, 0,
         {"SG_ELM 23:"}},
        // The theme table.
        {"theme file missing", element(p), "-", 0, -2, {"MSTEMTAB 1:", "ZERA2DGN 3:"}},
        {"2001 rows", element(p), mange(temaRad, 2001), 0, -2, {"MSTEMTAB 2:"}},
        {"row of 14 fields", element(p), tema_med(";1;HDB;P;a;1;0;0;1;0;0;KRYSS;1;1\n"), 0, -2, {"MSTEMTAB 3:"}},
        {"theme with letters", element(p), tema_med(";12a;HDB;P;a;1;0;0;1;0;0;KRYSS;1;1;0\n"), 0, -2,
         {"MSTEMTAB 4:"}},
        {"FKB group with digits", element(p), tema_med(";1;H1;P;a;1;0;0;1;0;0;KRYSS;1;1;0\n"), 0, -2,
         {"MSTEMTAB 5:"}},
        {"data type X", element(p), tema_med(";1;HDB;X;a;1;0;0;1;0;0;KRYSS;1;1;0\n"), 0, -2, {"MSTEMTAB 6:"}},
        {"colour 300", element(p), tema_med(";1;HDB;P;a;300;0;0;1;0;0;KRYSS;1;1;0\n"), 0, -2, {"MSTEMTAB 8:"}},
        {"weight 40", element(p), tema_med(";1;HDB;P;a;1;40;0;1;0;0;KRYSS;1;1;0\n"), 0, -2, {"MSTEMTAB 9:"}},
        {"style 9", element(p), tema_med(";1;HDB;P;a;1;0;9;1;0;0;KRYSS;1;1;0\n"), 0, -2, {"MSTEMTAB 10:"}},
        {"font -5", element(p), tema_med(";1;HDB;P;a;1;0;0;-5;0;0;KRYSS;1;1;0\n"), 0, -2, {"MSTEMTAB 11:"}},
        {"text height -5", element(p), tema_med(";1;HDB;P;a;1;0;0;1;-5;0;KRYSS;1;1;0\n"), 0, -2, {"MSTEMTAB 12:"}},
        {"text width -5", element(p), tema_med(";1;HDB;P;a;1;0;0;1;0;-5;KRYSS;1;1;0\n"), 0, -2, {"MSTEMTAB 13:"}},
        {"no cell", element(p), tema_med(";1;HDB;P;a;1;0;0;1;0;0;;1;1;0\n"), 0, -2, {"MSTEMTAB 14:"}},
        {"cell scale X -5", element(p), tema_med(";1;HDB;P;a;1;0;0;1;0;0;KRYSS;-5;1;0\n"), 0, -2, {"MSTEMTAB 15:"}},
        {"cell scale Y -5", element(p), tema_med(";1;HDB;P;a;1;0;0;1;0;0;KRYSS;1;-5;0\n"), 0, -2, {"MSTEMTAB 16:"}},
        {"no rows", element(p), "! bare kommentar\n", 0, -2, {"MSTEMTAB 17:"}},
        {"description of 170 characters", element(p), tema_med("." + std::string(170, 'd') + "\n"), 0, -2,
         {"MSTEMTAB 18:"}},
        {"LandXML name of 60 characters", element(p),
         tema_med(";1;HDB;P;a;1;0;0;1;0;0;KRYSS;1;1;0 !c #" + std::string(60, 'N') + " R 1 1\n"), 0, -2,
         {"MSTEMTAB 40:"}},
        {"LandXML kind X", element(p), tema_med(";1;HDB;P;a;1;0;0;1;0;0;KRYSS;1;1;0 !c #N X 1 1\n"), 0, -2,
         {"MSTEMTAB 6:"}},
        {"LandXML flag 1 is 2", element(p), tema_med(";1;HDB;P;a;1;0;0;1;0;0;KRYSS;1;1;0 !c #N R 2 1\n"), 0, -2,
         {"MSTEMTAB 41:"}},
        {"LandXML flag 2 is 2", element(p), tema_med(";1;HDB;P;a;1;0;0;1;0;0;KRYSS;1;1;0 !c #N R 1 2\n"), 0, -2,
         {"MSTEMTAB 42:"}},
        // Themes the table cannot place (reasons of the unknown list).
        {"theme not in the table", element(".PUNKT 4:\n..PTEMA 9999\n..N\xD8\n1 1\n"), "", 0, 0, {"MSTEMTAB 19:"}},
        {"row of another data type", element(".KURVE 5:\n..LTEMA 2101\n..N\xD8\n1 1\n2 2\n"), "", 0, 0,
         {"MSTEMTAB 25:"}},
        {"description that does not hold", element(".PUNKT 4:\n..PTEMA 3333\n..N\xD8\n1 1\n"),
         tema_med(";3333;HDB;P;a;1;0;0;1;0;0;KRYSS;1;1;0\n..STATUS X\n"), 0, 0, {"MSTEMTAB 21:"}},
    };
}

// Built once: every test name of the table asks for it, and its files are large.
const std::vector<DarligInndata> &darlige_filer()
{
    // A function-local static, built once on first use: at test registration by the name
    // generator, and again read by every test.
    static const std::vector<DarligInndata> filer = lag_darlige_filer();
    return filer;
}

// The parameter is an index into darlige_filer().
class E2eDarligInndataTest : public E2eTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(E2eDarligInndataTest, EndsInTheNumberedMessageOfTheReport)
{
    const DarligInndata &d = darlige_filer()[GetParam()];
    SCOPED_TRACE(d.navn);
    // "" gives a path that is never written; "-" for the theme file does the same, and any other
    // text is written as the table.
    std::string zera = d.zera.empty() ? path("finnes-ikke.zer") : writeFile("inn.zer", d.zera);
    std::string tema = d.tema.empty() ? testdata("grunn.tem") : d.tema == "-" ? path("finnes-ikke.tem")
                                                                                : writeFile("tema.tem", d.tema);
    lagreNivaa4 = d.nivaa4;
    EXPECT_EQ(importer(zera, tema), d.resultat);
    std::string r = rapport();
    for (const char *m : d.meldinger)
        EXPECT_TRUE(inneholder(r, m)) << m << " not in:\n" << r;

    // The engine is fine afterwards: the next import runs as ever.
    kall.clear();
    nytt_tematab();
    lagreNivaa4 = 0;
    EXPECT_EQ(importer(testdata("grunn.zer")), 0);
    EXPECT_EQ(kall.size(), grunn_kall().size());
}

// One test per table row, indices 0 to size - 1.
INSTANTIATE_TEST_SUITE_P(Tabell, E2eDarligInndataTest, ::testing::Range<size_t>(0, darlige_filer().size()),
                         [](const ::testing::TestParamInfo<size_t> &i) {
                             std::string navn = darlige_filer()[i.param].navn;
                             for (char &c : navn)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return navn;
                         });

// Areas whose texts together outgrow what the first pass keeps of them:
// the later ones are read from the file again, and all arrive whole, in
// order.
TEST_F(E2eTest, AreasBeyondTheKeptTextsAreReadFromTheFileAgain)
{
    // Each coordinate line is 16 bytes, "1000000 2000000\n", so 20000 points make about 320 KB per
    // area.
    const int omrader = 7, punkter = 20000; // about 330 KB a group
    std::string zera = hode;
    for (int a = 0; a < omrader; a++) {
        zera += ".FLATE " + std::to_string(10 + a) + ":\n..FTEMA 4001\n..REF :1\n..N\xD8\n";
        for (int i = 0; i < punkter; i++)
            zera += std::to_string(1000000 + 100 * a) + " " + std::to_string(2000000 + i) + "\n";
        // A curve between areas, so the areas are not adjacent in the file.
        zera += ".KURVE " + std::to_string(100 + a) + ":\n..LTEMA 4001\n..N\xD8\n1 1\n2 2\n";
    }
    // A small last area whose coordinate line is not numbers.
    zera += ".FLATE 99:\n..FTEMA 4001\n..REF :1\n..N\xD8\nx y\n.SLUTT\n";
    lagreNivaa4 = 1;
    ASSERT_EQ(importer(writeFile("store_flater.zer", zera)), 0);
    std::vector<const Kall *> flater;
    for (const Kall &k : kall)
        if (k.type == ZERA_FLATE)
            flater.push_back(&k);
    ASSERT_EQ(flater.size(), (size_t)omrader);
    for (int a = 0; a < omrader; a++) {
        EXPECT_EQ(flater[a]->serial, 10 + a);
        ASSERT_EQ(flater[a]->punkter.size(), (size_t)punkter) << a;
        // Area a's first point: 6600000 + (1000000 + 100a) × 0.01, so area 0 starts at N 6610000.
        EXPECT_DOUBLE_EQ(flater[a]->punkter[0].n, 6600000 + (1000000 + 100 * a) * 0.01) << a;
        // The last east value is 500000 + 2019999 × 0.01 = 520199.99 for every area.
        EXPECT_DOUBLE_EQ(flater[a]->punkter[punkter - 1].e, 500000 + (2000000 + punkter - 1) * 0.01) << a;
    }
    // The small last area, kept again after those that did not fit, is
    // refused as ever.
    EXPECT_TRUE(inneholder(rapport(), "FLATE      99: 0.00 0.00 SG_COORD 3:")) << rapport();
}

TEST_F(E2eTest, DeferredListOverflowIsNamedOnTheTextWindowOnce)
{
    lagreNivaa4 = 1;
    // Two more areas than the deferred list holds.
    std::string zera = element(mange(".FLATE 10:\n..FTEMA 4001\n..REF :1\n..N\xD8\n1 1\n", ZERA_MAX_DEFERRED + 2));
    ASSERT_EQ(importer(writeFile("mange.zer", zera)), 0);
    EXPECT_EQ(antall_av(mdlhost_textWindow(), "For mange ZERA-niv\xE5 4 elementer (.FLATE) i ZERA-fil:"), 1u);
    EXPECT_TRUE(inneholder(mdlhost_textWindow(), "Max=50000.")) << mdlhost_textWindow();
    EXPECT_EQ(kall.size(), (size_t)ZERA_MAX_DEFERRED);
    // ZERA2DGN 12 twice, one for each of the two areas beyond the limit.
    EXPECT_EQ(antall_av(rapport(), "ZERA2DGN 12:"), 2u);

    // Without a second pass no area was to come, so none is reported lost.
    mdlhost_clearTextWindow();
    kall.clear();
    lagreNivaa4 = 0;
    ASSERT_EQ(importer(path("mange.zer")), 0);
    // The limit is still met in the first pass and named once, but no area is handed over and none
    // is reported lost.
    EXPECT_EQ(antall_av(mdlhost_textWindow(), "Max=50000."), 1u);
    EXPECT_TRUE(kall.empty());
    EXPECT_FALSE(inneholder(rapport(), "ZERA2DGN 12:")) << rapport();
}

// Lines, values and headers far beyond every bound, lone CR line ends,
// every prefix of a file and random bytes: no crash, no hang, a result.
TEST_F(E2eTest, MalformedFilesEndWithAResult)
{
    std::vector<std::string> filer = {
        element(".PUNKT 1:\n..PTEMA 2101\n..X " + std::string(100000, 'y') + "\n..N\xD8\n1000 1000\n"),
        element(".PUNKT 1:\n..PTEMA " + std::string(5000, '7') + "\n..OBJTYPE " + std::string(5000, 'o') +
                "\n..STRENG " + std::string(300, 's') + "\n..N\xD8\n1000 1000\n"),
        std::string(hode) + "..KARTID " + std::string(12000, 'k') + "\n" + ".SLUTT\n",
        element(".KURVE 2:\n..LTEMA 2000\n..N\xD8\n" + std::string(3000, '1') + " " + std::string(3000, '2') + "\n"),
        element(".FLATE 10:\n..FTEMA 4001\n..REF " + mange("(", 7000) + ":1\n..N\xD8\n1 1\n"),
        element(referanser(7000)),
    };
    std::string lf = readFile(testdata("nivaa4.zer"));
    std::string cr = lf;
    // Every '\n' becomes '\r', so the file has no LF at all.
    for (char &c : cr)
        if (c == '\n')
            c = '\r';
    filer.push_back(cr);
    // Prefixes of every third length from 0, the empty file included, cutting the file inside
    // headers, keys and coordinates.
    for (size_t n = 0; n < lf.size(); n += 3)
        filer.push_back(lf.substr(0, n));
    // A fixed seed gives the same random files on every run.
    std::mt19937 tall(2024);
    for (int i = 0; i < 40; i++) {
        // Lengths from 0 to 3999, each byte from 0 to 255.
        std::string s((size_t)(tall() % 4000), '\0');
        for (char &c : s)
            c = (char)(tall() % 256);
        if (i % 2 == 0)
            s = std::string(hode) + s; // garbage after a good header
        filer.push_back(s);
    }

    lagreNivaa4 = 1;
    for (size_t i = 0; i < filer.size(); i++) {
        SCOPED_TRACE("file " + std::to_string(i));
        int16_t rc = importer(writeFile("inn.zer", filer[i]));
        // Any input ends in one of the engine's two results, never another value.
        EXPECT_TRUE(rc == 0 || rc == -2);
        EXPECT_TRUE(fileExists(path("import.log")));
    }
}

} // namespace
