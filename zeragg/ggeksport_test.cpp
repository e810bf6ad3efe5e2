// The GIS build's export on SQLite and on PostgreSQL: themes from the
// element's features, attribute lines from its rows, the fence passes with
// clipped pieces, the area lists, the height callbacks and fixed heights;
// and the lines of a row read back into Elm, whatever the row holds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dgn/mdlscan.h"
#include "eksport.h"
#include "ggeksport.h"
#include "ggeksport_testing.h"
#include "ggimport_testing.h"
#include "ggramme.h"
#include "kommandoer.h"
#include "kroker.h"
#include "testing/hode_testing.h"
#include "zvzera_services.h"

namespace {

using ggtesting::GGImportTest;

// ---- attribute lines into Elm ---------------------------------------------------------------

void tomtElm(int punkter)
{
    std::memset(&Elm, 0, sizeof Elm);
    Elm.pointCount = punkter;
    // Every node code starts at 77, a value no case writes, so a check that still sees 77 shows
    // the field was left alone.
    for (int i = 0; i < 4; i++)
        Elm.kp[i] = 77;
}

// Each case starts from a fresh Elm with its own point count, feeds its lines in order to
// LesGenAttrFraDatabase, then runs its check. Cases therefore cannot leak fields into one another.
TEST(GGAttributtLinjer, EachKeyFillsItsFieldAndOthersGoToTheRest)
{
    struct Case {
        const char *navn;
        int punkter;
        std::vector<const char *> linjer;
        std::function<void()> sjekk;
    };
    const Case cases[] = {
        {"quality: a number, * and a written 0", 3, {"KVALITET 22 * 0"},
         [] {
             // The expected six values show that a number is kept as written, '*' is stored as -1
             // and a written 0 is stored as -10. Slots with no word stay 0.
             EXPECT_EQ(std::vector<int>(Elm.kvalitet, Elm.kvalitet + 6), (std::vector<int>{22, -1, -10, 0, 0, 0}));
         }},
        {"unit", 3, {"ENHET 0.01"}, [] { EXPECT_DOUBLE_EQ(Elm.enhet, 0.01); }},
        {"node codes of the first and the last point", 3, {"KP1 3", "KP2 5"},
         [] {
             // With three points, KP1 goes to kp[0] and KP2 goes to the last point's slot, kp[2],
             // so kp[1] keeps its 77.
             EXPECT_EQ(Elm.kp[0], 3);
             EXPECT_EQ(Elm.kp[1], 77);
             EXPECT_EQ(Elm.kp[2], 5);
         }},
        {"no points: no node code is written anywhere", 0, {"KP2 5", "KP1 4"},
         [] {
             // With pointCount 0 there is no first or last point, so neither key may write. The
             // count itself must stay 0.
             EXPECT_EQ(Elm.kp[0], 77);
             EXPECT_EQ(Elm.pointCount, 0);
         }},
        {"dimension", 3, {"DIM 2.5 1.5"},
         [] {
             EXPECT_DOUBLE_EQ(Elm.dim[0], 2.5);
             EXPECT_DOUBLE_EQ(Elm.dim[1], 1.5);
         }},
        {"other lines are appended, split at newlines", 3, {"XYZ 1", "ABC\nDEF 2"},
         [] {
             // Each stored line gets a ".." prefix, and lines are joined by '\n'. A line holding a
             // newline becomes two entries. The length is 7 for "..XYZ 1", plus 1, plus 5 for
             // "..ABC", plus 1, plus 7 for "..DEF 2", which gives 21.
             EXPECT_STREQ(Elm.rest, "..XYZ 1\n..ABC\n..DEF 2");
             EXPECT_EQ(Elm.restLen, 21);
         }},
        {"words longer than their fields are cut and ended", 3,
         {"STATUS ABC", "MEDIUM ABCDEFGH", "HREF 123456"},
         [] {
             // The expected values show the sizes: status keeps one character, medium and href
             // keep three. Each is still ended by a terminator.
             EXPECT_STREQ(Elm.status, "A");
             EXPECT_STREQ(Elm.medium, "ABC");
             EXPECT_STREQ(Elm.href, "123");
         }},
        {"a key is a whole word: longer names are attributes of their own", 3,
         {"KOMMENTAR ny", "DATOFANGST 20200101", "DIMENSJON 9", "STATUSKODE X", "KP10 8"},
         [] {
             // Keys match only as whole words, so every longer name, KP10 included, goes to the
             // rest and no field is touched.
             EXPECT_EQ(Elm.komm, 0);
             EXPECT_EQ(Elm.dato, 0);
             EXPECT_EQ(Elm.dim[0], 0.0);
             EXPECT_STREQ(Elm.status, "");
             EXPECT_EQ(Elm.kp[0], 77);
             EXPECT_STREQ(Elm.rest, "..KOMMENTAR ny\n..DATOFANGST 20200101\n..DIMENSJON 9\n..STATUSKODE X\n..KP10 8");
         }},
        {"height, date, comment, object type", 3, {"H\xD8YDE 12.25", "DATO 20240315", "KOMM 4", "OBJTYPE Veg"},
         [] {
             // The height key is read as a double, the date as a whole number, the comment as a
             // number and the object type as text.
             EXPECT_DOUBLE_EQ(Elm.hoyde, 12.25);
             EXPECT_EQ(Elm.dato, 20240315);
             EXPECT_EQ(Elm.komm, 4);
             EXPECT_STREQ(Elm.objtype, "Veg");
         }},
        {"values that are no numbers leave the field", 3, {"ENHET x", "KOMM 99999", "DATO"},
         [] {
             // A non-numeric unit, a KOMM of 99999 and a DATO with no word are all expected to
             // leave their fields at the zeroed value.
             EXPECT_EQ(Elm.enhet, 0.0);
             EXPECT_EQ(Elm.komm, 0);
             EXPECT_EQ(Elm.dato, 0);
         }},
    };
    // The trace is set after the lines are fed but before the check, so a failed expectation names
    // its case.
    for (const Case &c : cases) {
        tomtElm(c.punkter);
        for (const char *l : c.linjer)
            if (l != nullptr)
                LesGenAttrFraDatabase(l);
        SCOPED_TRACE(c.navn);
        c.sjekk();
    }
}

// A 300-character object type must be cut to ZERA_NAME_LEN - 1 characters and still be terminated.
TEST(GGAttributtLinjer, OverlongObjectTypeAndRestStayInsideTheirFields)
{
    tomtElm(1);
    std::string lang = "OBJTYPE " + std::string(300, 'x');
    LesGenAttrFraDatabase(lang.c_str());
    EXPECT_EQ(std::strlen(Elm.objtype), size_t(ZERA_NAME_LEN - 1));
    // The rest takes whole lines while they fit, then none.
    std::string linje = "NAVN " + std::string(95, 'y');
    // With its ".." prefix, each line becomes 102 characters. The checks require restLen below
    // ZERA_REST_LEN and equal to the string's length, and the text must end in a whole line's 95
    // 'y's, not a cut one.
    for (int i = 0; i < 40; i++)
        LesGenAttrFraDatabase(linje.c_str());
    EXPECT_LT(Elm.restLen, ZERA_REST_LEN);
    EXPECT_EQ(size_t(Elm.restLen), std::strlen(Elm.rest));
    EXPECT_EQ(std::string(Elm.rest).substr(Elm.restLen - 95), std::string(95, 'y'));
}

// ---- head lines into the header -------------------------------------------------------------

TEST(GGHodeLinjer, EachKeyByItsPrefixAndLength)
{
    // LesHodeFraDatabase writes into the header reached through brukerDataP, so the pointer is
    // aimed at this local data. It is set back to null at the end so no later test sees a dead
    // object.
    zeraBrukerGrensesnittData data{};
    brukerDataP = &data;
    struct Case {
        const char *linje;
        std::function<void(const SheadStruct &)> sjekk;
    } cases[] = {
        {"TEGNSETT DOSN8", [](const SheadStruct &h) { EXPECT_EQ(h.charset, 3); }},
        {"TEGNSETT ISO8859-10", [](const SheadStruct &h) { EXPECT_EQ(h.charset, 1); }},
        {"TEGNSETT ND7", [](const SheadStruct &h) { EXPECT_EQ(h.charset, 2); }},
        {"TEGNSETT UTF8", [](const SheadStruct &h) { EXPECT_EQ(h.charset, 0); }},
        {"ENHET-D 0.1", [](const SheadStruct &h) { EXPECT_EQ(h.enhet, 0.0); }},
        {"ENHET-H 0.1", [](const SheadStruct &h) { EXPECT_DOUBLE_EQ(h.enhetH, 0.1); }},
        {"ENHET 0.01", [](const SheadStruct &h) { EXPECT_DOUBLE_EQ(h.enhet, 0.01); }},
        {"PRODUSENT \"Nordre Kartkontor\"",
         [](const SheadStruct &h) { EXPECT_STREQ(h.produsent, "Nordre Kartkontor"); }},
        {"EIER Kommunen", [](const SheadStruct &h) { EXPECT_STREQ(h.eier, "Kommunen"); }},
        {"KARTID \"" "0123456789012345678901234567890123456789\"",
         [](const SheadStruct &h) { EXPECT_EQ(std::strlen(h.kartid), size_t(SHEAD_TEXT_LEN - 1)); }},
        {"ORIGO-N\xD8 6600000 200000",
         [](const SheadStruct &h) {
             // Both values after the key are read into origoN and origoE, in that order.
             EXPECT_EQ(h.origoN, 6600000.0);
             EXPECT_EQ(h.origoE, 200000.0);
         }},
        {"MIN-N\xD8 6600000 200000 9",
         [](const SheadStruct &h) {
             // A third word after the two corner values is ignored.
             EXPECT_EQ(h.minN, 6600000.0);
             EXPECT_EQ(h.minE, 200000.0);
         }},
        {"GEOSYS 2 1 32",
         [](const SheadStruct &h) {
             // The three numbers fill datum, projection and zone in that order.
             EXPECT_EQ(h.geosysDatum, 2);
             EXPECT_EQ(h.geosysProjection, 1);
             EXPECT_EQ(h.geosysZone, 32);
         }},
        {"GEOSYS 2 x 32",
         [](const SheadStruct &h) {
             // Reading stops at the 'x', so datum is set while the zone keeps its zeroed 0.
             EXPECT_EQ(h.geosysDatum, 2);
             EXPECT_EQ(h.geosysZone, 0) << "read only as far as the values match";
         }},
        {"ZERA-NIV\xC5 4", [](const SheadStruct &h) { EXPECT_EQ(h.zeraNivaa, 4); }},
        {"ZERA-VERSJON 3.4", [](const SheadStruct &h) { EXPECT_DOUBLE_EQ(h.zeraVersjon, 3.4); }},
        {"FKB-DATA A B", [](const SheadStruct &h) {
             // The words fill the fkbdata slots in order, and a slot with no word stays empty.
             EXPECT_STREQ(h.fkbdata[0], "A");
             EXPECT_STREQ(h.fkbdata[1], "B");
             EXPECT_STREQ(h.fkbdata[2], "");
         }},
        {"TRANSSYS 3 1 2 3 4 5 6", [](const SheadStruct &h) {
             // The first number is the code and the six after it are the parameters, so params[5]
             // holds the last one, 6.
             EXPECT_EQ(h.transsysCode, 3);
             EXPECT_EQ(h.transsysParams[5], 6.0);
         }},
        {"UKJENT 1", [](const SheadStruct &h) { EXPECT_EQ(h.koordsys, 0); }},
    };
    for (const Case &c : cases) {
        // The header is zeroed before each line, so a check sees only what that one line wrote.
        // For "ENHET-D", this shows the prefix ENHET alone does not match.
        std::memset(&data.hode, 0, sizeof data.hode);
        LesHodeFraDatabase(c.linje);
        SCOPED_TRACE(c.linje);
        c.sjekk(data.hode);
    }
    // Cleared so that no other test writes through a pointer to this ended local.
    brukerDataP = nullptr;
}

// ---- the export through a GIS project -------------------------------------------------------

// The codes of the project's features, by mslink from 1.
const char *const KODER[] = {"1001L", "1001F", "1001P", "1002L", "2001P", "3001L", "3001P",
                             "3002L", "1003L", "1004L", "1005L", "1006L", "1007L", "1008L",
                             "1009L", "1010L", "1011L", "12345678901L"};
// The count of codes, 18 here. The feature with code KODER[i] gets mslink i + 1.
constexpr int ANTALL_KODER = int(sizeof KODER / sizeof KODER[0]);

// The fixture adds a veg table, height theme rows, a stored head and two imported files to the GIS
// project that the base class provides, and gives helpers to build elements and read the output.
class GGEksport : public ggtesting::GGEksportTest {
  protected:
    void prepare() override
    {
        // Head row 7 carries a full extent, producer, character set and level 4. Import 'kart.zer'
        // points at head 7, while '/data/ny.zer' has head id 0, that is, no head row. 2001L is a
        // rounding theme, and 3001L and 3002L are multiple-height themes.
        run({"create table veg (mslink integer primary key, navn varchar(60), mapid integer, "
             "kommentar varchar(60), kvalitet1 integer)",
             "insert into ugtable_cat (tablename, entitynum) values ('veg', 10)",
             "insert into zera_hoyde_temakoder (avrunding_tema, mult_hoyde_tema) values ('2001L', '3001L')",
             "insert into zera_hoyde_temakoder (avrunding_tema, mult_hoyde_tema) values ('2001L', '3002L')",
             "insert into hode (mslink, min_n, min_o, max_n, max_o, produsent, tegnsett, zera_nivaa) values "
             "(7, '6600000', '200000', '6601000', '201000', 'Nordre Kartkontor', 'DOSN8', 4)",
             "insert into zera_import (filnavn, hodeid, alle_kategorier) values ('c:\\data\\kart.zer', 7, 1)",
             "insert into zera_import (filnavn, hodeid, alle_kategorier) values ('/data/ny.zer', 0, 1)"});
        // Every feature uses the veg table. Only 1001L gets an object type, 'Vegkant'; the rest
        // get null.
        for (int i = 0; i < ANTALL_KODER; ++i)
            run({"insert into feature (mslink, fcode, fname, category, tablename, newdup, objtype) values (" +
                 std::to_string(i + 1) + ", '" + KODER[i] + "', '" + KODER[i] + "', 1, 'veg', 0, " +
                 (std::string(KODER[i]) == "1001L" ? "'Vegkant'" : "null") + ")"});
    }
  public:
    // Features, then a row of veg with the given columns, then the element
    // into the active model.
    uint32_t legg(MSElement &el, std::initializer_list<const char *> koder,
                  std::initializer_list<std::pair<const char *, const char *>> rad = {})
    {
        // Features are attached before the row is linked and before the element is added, so the
        // stored element carries both.
        for (const char *k : koder)
            EXPECT_EQ(mdlMap_attachElementFeature(&el, feature(k), 0, mdlModelRef_getActive()), 0) << k;
        // Only when columns are given does the element get a veg row. Columns not named are passed
        // on as fetched.
        if (rad.size() > 0) {
            DbKolonne *r = nullptr;
            int n = 0;
            EXPECT_EQ(HentKolonneListe(&r, &n, "veg"), 0);
            // Each given name is matched against every column, and a name with no column is
            // skipped without a failure.
            for (auto &[navn, verdi] : rad)
                for (int i = 0; r && i < n; ++i)
                    if (std::string(r[i].navn) == navn)
                        SettKolonneVerdi(&r[i], verdi);
            // The row is stored and its link is put on el, which is added to the model only
            // afterwards.
            EXPECT_EQ(LagreRadOgLink(&el, "veg", r, n, 0), 0);
            FrigiRad(r, n);
        }
        // Returns the element's file position, which is nonzero for an added element and is used
        // as its index position by later lookups.
        uint32_t pos = mdlElement_add(&el);
        EXPECT_NE(pos, 0u);
        return pos;
    }
    // Points in metres.
    static MSElement linje(std::vector<DPoint3d> p)
    {
        MSElement el{};
        // The identity master-unit transform between begin and end makes the given numbers metres.
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        // Two points make a line element and more make a line string. Two equal points still make
        // a line.
        if (p.size() == 2)
            EXPECT_EQ(mdlLine_create(&el, nullptr, p.data()), 0);
        else
            EXPECT_EQ(mdlLineString_create(&el, nullptr, p.data(), int(p.size())), 0);
        mdlCurrTrans_end();
        return el;
    }
    // A cell of one line about o, with the features on its header.
    uint32_t leggCelle(DPoint3d o, std::initializer_list<const char *> koder)
    {
        // The cell named KRYSS is placed at o, with the features on its header. Its one part is a
        // 2 m line from o.x - 1 to o.x + 1.
        MSElement hdr{};
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        EXPECT_EQ(mdlCell_create(&hdr, u"KRYSS", &o, 0), 0);
        mdlCurrTrans_end();
        for (const char *k : koder)
            EXPECT_EQ(mdlMap_attachElementFeature(&hdr, feature(k), 0, mdlModelRef_getActive()), 0) << k;
        MSElement del = linje({{o.x - 1, o.y, 0}, {o.x + 1, o.y, 0}});
        MSElementDescr *d = nullptr;
        EXPECT_EQ(mdlElmdscr_new(&d, nullptr, &hdr), 0);
        EXPECT_EQ(mdlElmdscr_appendElement(d, &del), 0);
        EXPECT_EQ(mdlElmdscr_validate(d, 0), 0);
        uint32_t pos = mdlElmdscr_add(d);
        EXPECT_NE(pos, 0u);
        // The descriptor is freed once it has been added; only the returned position is kept.
        mdlElmdscr_freeAll(&d);
        return pos;
    }
  protected:
    // The groups of the output, each from its group line to the next.
    static std::vector<std::string> grupper(const std::string &t)
    {
        // A group starts at each line with one leading '.' (".LINJE 1:", ".SLUTT") and takes every
        // following line up to the next one, ".."-lines included. Lines before the first group
        // line are dropped.
        std::vector<std::string> g;
        std::istringstream in(t);
        std::string l;
        while (std::getline(in, l)) {
            if (l.size() > 1 && l[0] == '.' && l[1] != '.')
                g.emplace_back();
            if (!g.empty())
                g.back() += l + "\n";
        }
        return g;
    }
    // Every element of the active model deleted.
    static void tomModell()
    {
        // Each position still readable is deleted, so every case of a table starts from an empty
        // model.
        MSElement el{};
        for (uint32_t p : posisjoner())
            if (mdlElement_read(&el, mdlModelRef_getActive(), p) == 0)
                mdlElement_undoableDelete(&el, p, 0);
    }
    // Each theme error becomes "number theme"; one with no theme text gives, for example, "35 ".
    // Reading stops at unknownCount or at BMW_MAX_UNKNOWN, whichever comes first.
    static std::vector<std::string> temafeil()
    {
        std::vector<std::string> u;
        for (int i = 0; i < Bmw.unknownCount && i < BMW_MAX_UNKNOWN; i++)
            u.push_back(std::to_string(Bmw.tem.number[i]) + " " + Bmw.tem.theme[i]);
        return u;
    }
    // Used to check that clipped pieces made during an export are removed again afterwards.
    static int antallElementer() { return int(posisjoner().size()); }
};

// The themes follow the order the features were attached in, with the code's last letter dropped.
TEST_P(GGEksport, FeaturesGiveThemesInTheHostsOrderAndAtMostTen)
{
    MSElement el = linje({{0, 0, 0}, {10, 0, 0}});
    for (const char *k : {"1001L", "1002L", "2001P"})
        ASSERT_EQ(mdlMap_attachElementFeature(&el, feature(k), 0, mdlModelRef_getActive()), 0);
    std::memset(&Elm, 0, sizeof Elm);
    char bokstav = '?';
    FeatureCodesToElm(&el, &bokstav);
    ASSERT_EQ(Elm.themeCount, 3);
    EXPECT_STREQ(Elm.theme[0], "1001");
    EXPECT_STREQ(Elm.theme[1], "1002");
    EXPECT_STREQ(Elm.theme[2], "2001");
    EXPECT_EQ(bokstav, 'L');

    // KODER[6 + i] for i from 0 to 10 takes 3001P through 1011L. The eleventh is dropped at
    // ZERA_MAX_THEMES, so theme[9] is the tenth, 1010.
    MSElement mange = linje({{0, 0, 0}, {10, 0, 0}});
    for (int i = 0; i < 11; ++i)
        ASSERT_EQ(mdlMap_attachElementFeature(&mange, feature(KODER[6 + i]), 0,
                                              mdlModelRef_getActive()),
                  0);
    std::memset(&Elm, 0, sizeof Elm);
    FeatureCodesToElm(&mange, nullptr);
    EXPECT_EQ(Elm.themeCount, ZERA_MAX_THEMES);
    EXPECT_STREQ(Elm.theme[9], "1010");

    struct Case {
        std::vector<const char *> koder;
        int linje;
    } cases[] = {{{"1001L"}, 1}, {{"2001P", "1001L"}, 0}, {{}, 0}};
    // A single line feature gives 1. A point feature ahead of a line one gives 0, and no feature
    // gives 0.
    for (const Case &c : cases) {
        MSElement e = linje({{0, 0, 0}, {10, 0, 0}});
        for (const char *k : c.koder)
            ASSERT_EQ(mdlMap_attachElementFeature(&e, feature(k), 0, mdlModelRef_getActive()), 0);
        EXPECT_EQ(ElementErLinjeTema(&e), c.linje) << (c.koder.empty() ? "none" : c.koder[0]);
    }
}

TEST_P(GGEksport, ObjectTypeOfTheThemeAndItsTypeLetter)
{
    struct Case {
        const char *tema;
        int type;
        const char *objtype;
    } cases[] = {{"1001", ZERA_LINJE, "Vegkant"}, {"1001", ZERA_PUNKT, "-"}, {"1002", ZERA_LINJE, "-"},
                 {"", ZERA_LINJE, "-"}};
    for (const Case &c : cases) {
        // objtype is preset to "-", so a case that must leave it untouched can see that it did.
        std::snprintf(Elm.objtype, sizeof Elm.objtype, "-");
        FinnObjTypeNavn(c.tema, c.type);
        EXPECT_STREQ(Elm.objtype, c.objtype) << c.tema << " " << c.type;
    }
}

TEST_P(GGEksport, ReferencesAreCheckedAgainstTheExportedElements)
{
    // The run's export index exists only between StartEksportKjoering and AvsluttEksportKjoering,
    // and lookups after the end find nothing.
    StartEksportKjoering();
    MSElement l = linje({{0, 0, 0}, {10, 0, 0}});
    uint32_t pos = legg(l, {"1001L"});
    // The member is stored with id -5; a lookup of 5 finds it through the absolute value.
    LeggTilEksportIndeks(-5, mdlModelRef_getActive(), pos, 0);
    uint32_t funnet = 0;
    DgnModelRefP m = MDLHOST_NO_MODEL;
    EXPECT_EQ(FinnEksportPostForId(5, &funnet, &m), 1);
    EXPECT_EQ(funnet, pos);
    EXPECT_EQ(m, mdlModelRef_getActive());
    EXPECT_EQ(FinnEksportPostForId(6, &funnet, &m), 0);
    // A later member of the same id (a piece of a joined curve) does not
    // answer for it; a later id does.
    LeggTilEksportIndeks(5, mdlModelRef_getActive(), pos + 1000, 0);
    // A second member of id 5 still leaves the first one answering for -5. INT32_MIN has no
    // positive counterpart in int32_t, and the test expects it to find its own member.
    LeggTilEksportIndeks(INT32_MIN, mdlModelRef_getActive(), pos + 2000, 0);
    EXPECT_EQ(FinnEksportPostForId(-5, &funnet, &m), 1);
    EXPECT_EQ(funnet, pos);
    EXPECT_EQ(FinnEksportPostForId(INT32_MIN, &funnet, &m), 1);
    EXPECT_EQ(funnet, pos + 2000);

    // fram runs the same way as the exported line, bak the reverse way, and annen ends off the
    // line.
    MSElement fram = linje({{0, 0, 0}, {10, 0, 0}}), bak = linje({{10, 0, 0}, {0, 0, 0}});
    MSElement annen = linje({{0, 0, 0}, {10, 1, 0}});
    struct Case {
        const char *navn;
        MSElement *del;
        int32_t ref;
        int oey, i;
        int svar;
    } cases[] = {
        {"same way, positive reference", &fram, 5, 0, 0, 1},
        {"same way, negative reference", &fram, -5, 0, 0, 0},
        {"the other way, negative reference", &bak, -5, 0, 0, 1},
        {"the other way, positive reference", &bak, 5, 0, 0, 0},
        {"another island", &fram, 5, 1, 0, 0},
        {"another geometry", &annen, 5, 0, 0, 0},
        {"no reference there", &fram, 5, 0, 1, 0},
        {"no exported element of the id", &fram, 7, 0, 0, 0},
    };
    // Each case gives Elm one reference with group 0. A positive reference must match a piece
    // running the same way, and a negative one a piece running the reverse way. An index i past
    // refCount, or an island other than the reference's group, gives 0.
    for (const Case &c : cases) {
        std::memset(&Elm, 0, sizeof Elm);
        Elm.refCount = 1;
        Elm.ref[0] = c.ref;
        Elm.refGroup[0] = 0;
        EXPECT_EQ(SjekkEksportertElement(c.del, c.i, c.oey), c.svar) << c.navn;
    }
    // Closing the run drops the index, so the same lookup that found pos now answers 0.
    AvsluttEksportKjoering();
    EXPECT_EQ(FinnEksportPostForId(5, &funnet, &m), 0) << "the run's index ends with it";
}

TEST_P(GGEksport, HeightCallbacksAnswerFromTheHeightTables)
{
    // A writable array, because the callback takes a non-const char pointer.
    char t2001[] = "2001";
    // 2001L is a rounding theme, so the line type answers 1 while the point type, whose code would
    // end in P, answers 0.
    EXPECT_EQ(TemaForHoydeAvrundingEllerMultHoyder(t2001, ZERA_LINJE), 1);
    EXPECT_EQ(TemaForHoydeAvrundingEllerMultHoyder(t2001, ZERA_PUNKT), 0);
    struct Case {
        const char *nokkel;
        int16_t flagg;
    } cases[] = {{"3002L", 1}, {"3001L", 1}, {"2001L", 0}, {"", 0}, {"3002", 0}};
    // Only the full codes in the multiple-height column answer 1. 2001L, found only in the
    // rounding column, an empty key and a code without its type letter all answer 0.
    for (const Case &c : cases) {
        // Preset to 9 so each case shows the flag was written.
        int16_t f = 9;
        FinnesTemakodeITabell(&f, c.nokkel);
        EXPECT_EQ(f, c.flagg) << c.nokkel;
    }
    // Empty tables answer 0.
    FrigiHoydeTemakoder();
    int16_t f = 9;
    FinnesTemakodeITabell(&f, "3002L");
    EXPECT_EQ(f, 0);
    EXPECT_EQ(TemaForHoydeAvrundingEllerMultHoyder(t2001, ZERA_LINJE), 0);
}

TEST_P(GGEksport, AFenceExportTakesThemesFromFeaturesAndAttributesFromRows)
{
    // a has a row, b has a feature but no row, c has neither, utenfor lies outside the fence, and
    // krysser crosses its edge at x = 100.
    MSElement a = linje({{10, 10, 0}, {20, 10, 0}, {20, 20, 0}});
    legg(a, {"1001L"}, {{"navn", "Storgata"}, {"kommentar", "Ny bygning"}, {"kvalitet1", "82"}});
    MSElement b = linje({{30, 10, 0}, {40, 10, 0}});
    legg(b, {"1002L"});
    MSElement c = linje({{50, 10, 0}, {60, 10, 0}});
    legg(c, {});
    MSElement utenfor = linje({{500, 10, 0}, {600, 10, 0}});
    legg(utenfor, {"1001L"}, {{"navn", "Langt unna"}});
    // Crosses the fence: its inside piece carries the row.
    MSElement krysser = linje({{70, 15, 0}, {150, 15, 0}});
    legg(krysser, {"1001L"}, {{"navn", "Kanten"}});
    // Counted before the export so the check afterwards can show that every clipped piece was
    // deleted.
    const int foer = antallElementer();
    // The fence covers 0 to 100 m both ways. With overlap on, krysser is taken in part.
    gjerde(0, 0, 100, 100);
    mdlParams_setLock(LOCK_FENCE_OVERLAP, 1);

    std::string ut = eksporter();
    std::vector<std::string> g = grupper(ut);
    // There are four groups: a, b, the inside piece of krysser, and the end. c is left out with a
    // theme error, and utenfor is never reached.
    ASSERT_EQ(g.size(), 4u) << ut;
    EXPECT_NE(g[0].find(".LINJE 1:"), std::string::npos) << g[0];
    EXPECT_NE(g[0].find("..LTEMA 1001"), std::string::npos) << g[0];
    EXPECT_NE(g[0].find("..NAVN Storgata"), std::string::npos) << g[0];
    // A value holding a space is written in double quotes.
    EXPECT_NE(g[0].find("..KOMMENTAR \"Ny bygning\""), std::string::npos) << g[0];
    EXPECT_EQ(g[0].find("..KOMM "), std::string::npos) << "a longer name is not KOMM";
    EXPECT_NE(g[1].find("..LTEMA 1002"), std::string::npos) << g[1];
    EXPECT_NE(g[2].find("..NAVN Kanten"), std::string::npos) << g[2];
    // The piece runs from 70 m to the fence edge at 100 m. The expected text writes y = 15 m as
    // 1500 ahead of x, 70 m as 7000 and 100 m as 10000.
    EXPECT_NE(g[2].find("1500 7000 0\n1500 10000 0"), std::string::npos) << "the piece inside: " << g[2];
    EXPECT_EQ(ut.find("Langt unna"), std::string::npos);
    // The end line forms a group of its own. Below, b, written as element Id=2 with no row, gets
    // one warning line, and c with no feature gives theme error 33 with an empty theme text.
    EXPECT_EQ(g[3], ".SLUTT\n");

    // The element without rows is written, with the warning line.
    EXPECT_EQ(count(textWindow(), "Advarsel!!! Ingen ZERA-egenskaper p\345 element: Id=2  Feature code=1002"), 1)
        << textWindow();
    // No feature: theme error 33, not written.
    EXPECT_EQ(temafeil(), std::vector<std::string>{"33 "});
    // Clipped pieces are gone again; the fence locks are the user's again.
    EXPECT_EQ(antallElementer(), foer);
    // The export restores the locks it changed, so overlap is still the user's 1 and clip is off.
    // The linkage mode is reset to none.
    EXPECT_EQ(mdlParams_getLock(LOCK_FENCE_OVERLAP), 1);
    EXPECT_EQ(mdlParams_getLock(LOCK_FENCE_CLIP), 0);
    EXPECT_EQ(mdlDB_activeLinkageMode(nullptr), MDLDB_LINKAGE_NONE);
}

TEST_P(GGEksport, PiecesOfAComplexElementTakeItsWholeThemesAndRows)
{
    // A feature code of twelve characters: its theme has eleven.
    MSElement hdr{};
    // The features and the row are put on the complex header, not on its parts.
    ASSERT_EQ(mdlComplexChain_createHeader(&hdr, 0, 0), 0);
    // A twelve-character code gives a theme of its first eleven characters, and its type letter is
    // dropped.
    ASSERT_EQ(mdlMap_attachElementFeature(&hdr, feature("12345678901L"), 0, mdlModelRef_getActive()), 0);
    ASSERT_EQ(mdlMap_attachElementFeature(&hdr, feature("1002L"), 0, mdlModelRef_getActive()), 0);
    DbKolonne *r = nullptr;
    int n = 0;
    ASSERT_EQ(HentKolonneListe(&r, &n, "veg"), 0);
    for (int i = 0; i < n; ++i)
        if (std::string(r[i].navn) == "navn")
            SettKolonneVerdi(&r[i], "Ringen");
    ASSERT_EQ(LagreRadOgLink(&hdr, "veg", r, n, 0), 0);
    FrigiRad(r, n);
    // b has three points, so the chain joins a line and a line string at (20, 10).
    MSElement a = linje({{10, 10, 0}, {20, 10, 0}}), b = linje({{20, 10, 0}, {20, 30, 0}, {25, 40, 0}});
    MSElementDescr *d = nullptr;
    ASSERT_EQ(mdlElmdscr_new(&d, nullptr, &hdr), 0);
    ASSERT_EQ(mdlElmdscr_appendElement(d, &a), 0);
    ASSERT_EQ(mdlElmdscr_appendElement(d, &b), 0);
    ASSERT_EQ(mdlElmdscr_validate(d, 0), 0);
    ASSERT_NE(mdlElmdscr_add(d), 0u);
    mdlElmdscr_freeAll(&d);
    data_.hode.zeraNivaa = 3;
    gjerde(0, 0, 100, 100);
    // At least one piece group plus the end group is required.
    std::vector<std::string> g = grupper(eksporter());
    ASSERT_GE(g.size(), 2u);
    // Every group but the last (the end) must carry both of the header's themes and its row, so no
    // piece is written without rows and no warning appears.
    for (size_t i = 0; i + 1 < g.size(); ++i) {
        EXPECT_NE(g[i].find("..LTEMA 12345678901\n..LTEMA 1002\n"), std::string::npos) << g[i];
        EXPECT_NE(g[i].find("..NAVN Ringen"), std::string::npos) << g[i];
    }
    EXPECT_EQ(count(textWindow(), "Advarsel"), 0) << textWindow();
}

TEST_P(GGEksport, AnExportWithoutTheFenceRouteTakesTheSameThemesAndAreaSteps)
{
    MSElement a = linje({{10, 10, 0}, {20, 10, 0}});
    legg(a, {"1001L"}, {{"navn", "Storgata"}});
    // A cell of the area feature 1001F, which no area step takes here.
    leggCelle({50, 50, 0}, {"1001F"});
    // EksporterTegning takes the drawing route instead of the fence route. The same theme reading
    // and area steps still apply.
    std::vector<std::string> g = grupper(eksporter(EksporterTegning));
    // Only the line and the end are written; the cell is reported rather than written.
    ASSERT_EQ(g.size(), 2u);
    EXPECT_NE(g[0].find("..LTEMA 1001\n"), std::string::npos) << g[0];
    EXPECT_NE(g[0].find("..NAVN Storgata"), std::string::npos) << g[0];
    // An area element no area took is reported without a theme text.
    EXPECT_EQ(temafeil(), std::vector<std::string>{"35 "});
    // The area list is gone once the run ends.
    EXPECT_EQ(flateElementListe, nullptr);
}

TEST_P(GGEksport, WithoutAFenceOnlyTheLineIsWritten)
{
    MSElement a = linje({{10, 10, 0}, {20, 10, 0}});
    legg(a, {"1001L"});
    // With no fence defined, the fence route writes only the end line and reports the missing
    // fence in the text window.
    EXPECT_EQ(grupper(eksporter()), std::vector<std::string>{".SLUTT\n"});
    EXPECT_EQ(count(textWindow(), "Fence finnes ikke.\n"), 1);
}

TEST_P(GGEksport, AreaFeaturesAndTheirPointsGoToTheAreaStep)
{
    // Each case builds its elements, then the export is run over a 0 to 100 m fence. The case
    // checks the theme errors and either the one group written or no group besides the end.
    struct Case {
        const char *navn;
        int nivaa;
        std::function<void(GGEksport &)> bygg;
        std::vector<std::string> feil; // theme errors
        const char *gruppe;            // the one group written, or null
    };
    const Case cases[] = {
        {"a cell of an area feature at level 4 waits for the area step", 4,
         [](GGEksport &t) {
             // At level 4 a cell of an area feature waits for the area step. None takes it, so
             // error 35 is reported with no theme text.
             t.leggCelle({50, 50, 0}, {"1001F"});
         },
         {"35 "}, nullptr},
        {"below level 4 it is reported at once", 3,
         [](GGEksport &t) {
             // Below level 4 there is no area step, so the same cell is reported at once as error
             // 34 with its theme.
             t.leggCelle({50, 50, 0}, {"1001F"});
         },
         {"34 1001"}, nullptr},
        {"a shape of an area feature is no area element", 4,
         [](GGEksport &t) {
             MSElement s{};
             DPoint3d p[4] = {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 10, 0}};
             mdlCurrTrans_begin();
             mdlCurrTrans_masterUnitsIdentity(1);
             // The closed shape repeats its first point; as a shape it is refused as an area
             // element with error 36.
             EXPECT_EQ(mdlShape_create(&s, nullptr, p, 4, 0), 0);
             mdlCurrTrans_end();
             t.legg(s, {"1001F"});
         },
         {"36 1001"}, nullptr},
        {"a point of an area theme is kept for its area and written when none takes it", 4,
         [](GGEksport &t) {
             // Two equal points make a point element of an area theme. At level 4 it is held for
             // an area, and it is written as a point when none takes it.
             MSElement p = linje({{50, 50, 0}, {50, 50, 0}});
             t.legg(p, {"1001P"});
         },
         {}, ".PUNKT 1:"},
        {"below level 4 the same point is a point at once", 3,
         [](GGEksport &t) {
             MSElement p = linje({{50, 50, 0}, {50, 50, 0}});
             t.legg(p, {"1001P"});
         },
         {}, ".PUNKT 1:"},
        {"a line shorter than the tolerance with a line feature is a line", 4,
         [](GGEksport &t) {
             // The line is 0.0004 m long, below the tolerance, yet it keeps its line feature.
             MSElement l = linje({{50, 50, 0}, {50.0004, 50, 0}});
             t.legg(l, {"1001L"});
         },
         {}, ".LINJE 1:"},
    };
    // The model is emptied, and the unit set to 0.0001, before each case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.navn);
        tomModell();
        // Fine enough to tell the short line's two points apart.
        data_.hode.enhet = 0.0001;
        // The level decides whether the area step runs: 4 has it, 3 does not.
        data_.hode.zeraNivaa = int16_t(c.nivaa);
        c.bygg(*this);
        gjerde(0, 0, 100, 100);
        std::vector<std::string> g = grupper(eksporter());
        EXPECT_EQ(temafeil(), c.feil);
        // One written group plus the end, or the end alone.
        ASSERT_EQ(g.size(), c.gruppe ? 2u : 1u);
        if (c.gruppe) {
            // rfind at position 0 checks that the group begins with the expected group line.
            EXPECT_EQ(g[0].rfind(c.gruppe, 0), 0u) << g[0];
        }
        if (std::string(c.navn).find("shorter") != std::string::npos) {
            // With a unit of 0.0001, 50 m becomes 500000 and 0.0004 m becomes 4, so the two points
            // are written apart as 500000 and 500004.
            EXPECT_NE(g[0].find("500000 500000 0\n500000 500004 0"), std::string::npos) << "both points: " << g[0];
        }
        // Both area lists exist only inside a run, and they are null again after every case.
        EXPECT_EQ(flateElementListe, nullptr);
        EXPECT_EQ(flatePunktListe, nullptr);
    }
}

TEST_P(GGEksport, FixedHeightOnlyForItsLineThemes)
{
    // A fixed height of 12.5 is switched on in the settings record that SettFastHoyde reads.
    data_.fastHoyde = 1;
    data_.fastHoydeVerdi = 12.5;
    struct Case {
        const char *kode;
        int type;
        double hoyde;
    } cases[] = {{"3001", ZERA_LINJE, 12.5}, {"3001", ZERA_PUNKT, 0.0}, {"3002", ZERA_LINJE, 0.0}};
    // GGForberedSkriving is called inside a run, as it is during an export.
    StartEksportKjoering();
    for (const Case &c : cases) {
        MSElement el = linje({{0, 0, 0}, {10, 0, 0}});
        std::memset(&Elm, 0, sizeof Elm);
        // objekt sets the object's type and its one theme in Elm.
        objekt(c.type, {c.kode});
        // Three points, so three heights are checked.
        Elm.pointCount = 3;
        // Only theme 3001 as a line gets 12.5 at every point. Its point type, and theme 3002 as a
        // line, keep 0.
        EXPECT_EQ(GGForberedSkriving(&el, mdlModelRef_getActive(), 0), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Elm.H[i], c.hoyde) << c.kode << " " << c.type;
    }
    AvsluttEksportKjoering();
}

TEST_P(GGEksport, HeadFromTheStoredRow)
{
    // By id through dialog 14: the row's lines fill the header, the header
    // file is no longer the header's source.
    std::snprintf(data_.hodeFil, sizeof data_.hodeFil, "gammel.hod");
    // hodeValg 0 picks the head by id.
    zeraGGBrukerGrensesnittData->hodeValg = 0;
    // Dialog 14 is answered by script: button 10, the id choice, is set to head 7, then ok.
    ASSERT_EQ(mdlhost_scriptModal(14, "set OptionButton 10 7; ok"), 0);
    // Row 7's lines fill the header. DOSN8 gives charset 3, and hodeFil is emptied because the
    // header no longer comes from a file.
    HentZeraHodeFraDatabase(nullptr);
    EXPECT_EQ(zeraGGBrukerGrensesnittData->valgtHodeId, 7);
    EXPECT_STREQ(data_.hode.produsent, "Nordre Kartkontor");
    EXPECT_EQ(data_.hode.charset, 3);
    EXPECT_EQ(data_.hode.zeraNivaa, 4);
    EXPECT_EQ(data_.hode.minN, 6600000.0);
    EXPECT_EQ(data_.hode.minE, 200000.0);
    EXPECT_EQ(data_.hode.maxE, 201000.0);
    EXPECT_STREQ(data_.hodeFil, "");
    // The minimum is kept as text, north first, then east.
    EXPECT_STREQ(data_.hodeMinTekst, "6600000 200000");

    // By the imported file; a file whose head row is not there yet changes
    // nothing, the header file included.
    std::memset(&data_.hode, 0, sizeof data_.hode);
    // The header file is preset again to show that a failed choice keeps it.
    std::snprintf(data_.hodeFil, sizeof data_.hodeFil, "gammel.hod");
    // Button 12 set to 1 picks the head by file. Entry 1 is the file whose head id is 0, so no row
    // is read and nothing changes.
    ASSERT_EQ(mdlhost_scriptModal(14, "set OptionButton 12 1; select OptionButton 11 1; ok"), 0);
    HentZeraHodeFraDatabase(nullptr);
    EXPECT_EQ(zeraGGBrukerGrensesnittData->valgtFilHodeId, 0);
    EXPECT_STREQ(data_.hode.produsent, "");
    EXPECT_STREQ(data_.hodeFil, "gammel.hod");
    // Entry 0 is kart.zer, whose head is row 7.
    ASSERT_EQ(mdlhost_scriptModal(14, "set OptionButton 12 1; select OptionButton 11 0; ok"), 0);
    HentZeraHodeFraDatabase(nullptr);
    EXPECT_EQ(zeraGGBrukerGrensesnittData->valgtFilHodeId, 7);
    EXPECT_STREQ(data_.hode.produsent, "Nordre Kartkontor");

    mdlhost_clearInputQueue();
    // Showing the head post queues one keyin selecting the chosen row, 7.
    VisZeraHodePost(nullptr);
    ASSERT_EQ(mdlhost_inputQueueCount(), 1);
    const char *keyin = nullptr;
    ASSERT_TRUE(mdlhost_inputQueueEntry(0, &keyin, nullptr, nullptr));
    EXPECT_STREQ(keyin, "vsql execute select * from HODE where mslink = 7");
    mdlhost_clearInputQueue();
}

TEST_P(GGEksport, TheExportDialogSetsTheFenceFromAFilesStoredExtent)
{
    // A small fence is set first so that a move to the stored extent can be seen.
    gjerde(1, 1, 2, 2);
    ASSERT_EQ(KlargjorGGEksport(), 0);
    MSDialog *db = mdlDialog_open(nullptr, 3);
    ASSERT_NE(db, nullptr);
    // The file choice lists every imported file by its name alone; the directory of
    // "c:\data\kart.zer" is cut off.
    DialogItem *filer = mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, KNAPP_HODE_FIL, 0);
    ASSERT_NE(filer, nullptr);
    ASSERT_EQ(mdlDialog_optionButtonGetCount(filer), 2);
    char etikett[64] = "";
    mdlDialog_optionButtonGetEntry(etikett, sizeof etikett, nullptr, nullptr, filer, 0);
    EXPECT_STREQ(etikett, "kart.zer");
    // Reads the fence points back in metres, x as east and y as north.
    auto punkter = [] {
        DPoint3d p[8];
        int n = 0;
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        EXPECT_EQ(mdlFence_getPoints(p, &n, 8), 0);
        mdlCurrTrans_end();
        std::vector<std::pair<double, double>> v;
        for (int i = 0; i < n; ++i)
            v.push_back({p[i].x, p[i].y});
        return v;
    };
    const auto foer = punkter();
    // A choice without a press of the button moves nothing.
    ASSERT_EQ(mdlhost_dialogDo(db, "select OptionButton 11 0"), 0);
    // A choice without a press of the button moves nothing.
    EXPECT_EQ(punkter(), foer);
    // The file without a stored row leaves the fence.
    ASSERT_EQ(mdlhost_dialogDo(db, "press OptionButton 11; select OptionButton 11 1"), 0);
    // A press then a choice of the file without a head row leaves the fence where it was.
    EXPECT_EQ(punkter(), foer);
    // The file with head 7 moves the fence to its extent.
    ASSERT_EQ(mdlhost_dialogDo(db, "press OptionButton 11; select OptionButton 11 0"), 0);
    auto etter = punkter();
    ASSERT_GE(etter.size(), 4u);
    EXPECT_EQ(etter[0], (std::pair<double, double>{200000, 6600000}));
    EXPECT_EQ(etter[2], (std::pair<double, double>{201000, 6601000}));
    // gjerdeVisning 0 marks a fence taken from a file, not from a view.
    EXPECT_EQ(zeraGGBrukerGrensesnittData->gjerdeVisning, 0);
    // The shape that shows it.
    uint32_t farge = 0, vekt = 0;
    // The symbology of the shape that shows the fence is expected to be color 3, weight 6, style
    // 3.
    int32_t stil = 0;
    mdlElement_getSymbology(&farge, &vekt, &stil, &zeraGGData->gjerdeElement);
    EXPECT_EQ(farge, 3u);
    EXPECT_EQ(vekt, 6u);
    EXPECT_EQ(stil, 3);

    // The head by file shows the file button in place of the id button.
    auto synlig = [&](int id) {
        return mdlDialog_itemIsVisible(db, mdlDialog_itemGetIndex(
                                               mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, id, 0)));
    };
    // Button 12 switches which of the id and file buttons is visible.
    ASSERT_EQ(mdlhost_dialogDo(db, "set OptionButton 12 0"), 0);
    EXPECT_EQ(synlig(KNAPP_HODE_ID), 1);
    EXPECT_EQ(synlig(KNAPP_HODE_FIL), 0);
    ASSERT_EQ(mdlhost_dialogDo(db, "set OptionButton 12 1"), 0);
    EXPECT_EQ(synlig(KNAPP_HODE_ID), 0);
    EXPECT_EQ(synlig(KNAPP_HODE_FIL), 1);

    // The fence from a view; closed views cannot be chosen.
    ASSERT_EQ(mdlhost_dialogDo(db, "press OptionButton 13; select OptionButton 13 1"), 0);
    // A press and choice on button 13 takes the fence from view index 1 and records it in
    // gjerdeVisning.
    EXPECT_EQ(zeraGGBrukerGrensesnittData->gjerdeVisning, 1);
    EXPECT_EQ(mdlFence_getViewIndex(), 1);
    EXPECT_NE(punkter(), etter);
    DialogItem *visninger = mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, 13, 0);
    // Each view entry is enabled only when that view is visible.
    for (int v : {0, 5}) {
        int aktiv = -1;
        mdlDialog_optionButtonGetEntry(nullptr, 0, nullptr, &aktiv, visninger, v);
        EXPECT_EQ(aktiv, mdlView_isVisible(v) ? 1 : 0) << v;
    }
    mdlDialog_closeWithAction(db, ACTIONBUTTON_CANCEL);
}

// A stored extent with a corner missing is no extent: the fence stays
// where it is rather than reaching to the origin.  A whole row moves it.
TEST_P(GGEksport, AHeadRowWithoutItsWholeExtentLeavesTheFence)
{
    // Rows 20 to 23 each lack a corner or hold an empty one. Row 24 is whole and lies away from
    // both the fence and row 7.
    run({"insert into hode (mslink, min_n, min_o, max_n, max_o) values (20, '6600000', '200000', '6601000', NULL)",
         "insert into hode (mslink, min_n, min_o, max_n, max_o) values (21, '6600000', '200000', '6601000', '')",
         "insert into hode (mslink, min_n, min_o, max_n, max_o) values (22, NULL, '200000', '6601000', '201000')",
         "insert into hode (mslink, min_n, min_o) values (23, '6600000', '200000')",
         "insert into hode (mslink, min_n, min_o, max_n, max_o) values (24, '6602000', '202000', '6603000', "
         "'203000')"});
    apne();
    auto punkter = [] {
        DPoint3d p[8];
        int n = 0;
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        EXPECT_EQ(mdlFence_getPoints(p, &n, 8), 0);
        mdlCurrTrans_end();
        std::vector<std::pair<double, double>> v;
        for (int i = 0; i < n; ++i)
            v.push_back({p[i].x, p[i].y});
        return v;
    };
    gjerde(1, 1, 2, 2);
    const auto foer = punkter();
    ASSERT_GE(foer.size(), 4u);
    struct Case {
        const char *navn;
        int32_t id;
    } cases[] = {{"max_o NULL", 20}, {"max_o empty", 21}, {"min_n NULL", 22}, {"no max at all", 23},
                 {"no such row", 99}};
    // No incomplete row and no missing row may move the fence or touch gjerdeVisning.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.navn);
        zeraGGBrukerGrensesnittData->valgtFilHodeId = c.id;
        // Preset to 3, so any write of 0 would show.
        zeraGGBrukerGrensesnittData->gjerdeVisning = 3;
        GjerdeFraZeraFil();
        EXPECT_EQ(punkter(), foer);
        EXPECT_EQ(zeraGGBrukerGrensesnittData->gjerdeVisning, 3);
    }
    // The whole row moves the fence to its own corners and sets gjerdeVisning to 0.
    zeraGGBrukerGrensesnittData->valgtFilHodeId = 24;
    GjerdeFraZeraFil();
    const auto etter = punkter();
    ASSERT_GE(etter.size(), 4u);
    EXPECT_EQ(etter[0], (std::pair<double, double>{202000, 6602000}));
    EXPECT_EQ(etter[2], (std::pair<double, double>{203000, 6603000}));
    EXPECT_EQ(zeraGGBrukerGrensesnittData->gjerdeVisning, 0);
}

TEST_P(GGEksport, WithoutAFenceTheExportTakesViewOne)
{
    // No fence is set beforehand. Preparation is expected to define one, record 0 in
    // gjerdeVisning, and keep a shape element for showing it.
    ASSERT_EQ(KlargjorGGEksport(), 0);
    EXPECT_TRUE(mdlFence_isDefined());
    EXPECT_EQ(zeraGGBrukerGrensesnittData->gjerdeVisning, 0);
    EXPECT_EQ(mdlElement_getType(&zeraGGData->gjerdeElement), SHAPE_ELM);
}

// Each test of the fixture runs once for each backend in dbtesting::kBackends.
INSTANTIATE_TEST_SUITE_P(Backends, GGEksport, ::testing::ValuesIn(dbtesting::kBackends));

// A project whose tables hold no head and no imported file, and no category.
class GGEksportTom : public GGImportTest {
  protected:
    // The base project is set up without the extra rows GGEksport adds, so head, import and choice
    // tables stay empty.
    void SetUp() override
    {
        GGImportTest::SetUp();
        // When the base setup has failed, no further step is tried.
        if (HasFatalFailure())
            return;
        // The GIS build flag is set before the user data, the GIS entries and the hooks are
        // published.
        data_.geoGraphicsBygg = 1;
        ASSERT_EQ(PubliserBrukerData(), 0);
        GGPubliser();
        ASSERT_EQ(PubliserKroker(), 0);
        mdlFence_clear();
    }
    void TearDown() override
    {
        // Leftover dialog scripts and the fence are cleared before the base teardown, so no later
        // test inherits them.
        mdlhost_clearDialogScripts();
        mdlFence_clear();
        GGImportTest::TearDown();
    }
};

TEST_P(GGEksportTom, EmptyTablesGiveEmptyChoicesAndNoCategoryStopsTheExport)
{
    // With no heads and no imported files, both choice buttons hold no entries and neither id is
    // chosen.
    MSDialog *db = mdlDialog_open(nullptr, 14);
    ASSERT_NE(db, nullptr);
    for (int id : {KNAPP_HODE_ID, KNAPP_HODE_FIL})
        EXPECT_EQ(mdlDialog_optionButtonGetCount(mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, id, 0)), 0);
    EXPECT_EQ(zeraGGBrukerGrensesnittData->valgtHodeId, 0);
    EXPECT_EQ(zeraGGBrukerGrensesnittData->valgtFilHodeId, 0);
    mdlDialog_closeWithAction(db, ACTIONBUTTON_CANCEL);

    // The categories are removed and the project is opened again.
    run({"delete from ugcategory", "delete from category"});
    apne();
    // Answers the message box that is expected to appear.
    ASSERT_EQ(mdlhost_scriptModal(0, "ok"), 0);
    // Without any category, preparation returns 0x8000 and defines no fence.
    EXPECT_EQ(KlargjorGGEksport(), 0x8000);
    EXPECT_EQ(mdlhost_modalAnswersLeft(), 0) << "the box was shown";
    EXPECT_FALSE(mdlFence_isDefined());
}

INSTANTIATE_TEST_SUITE_P(Backends, GGEksportTom, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
