// Definition files on SQLite and on PostgreSQL: the fields of a line, the
// match with ZERA_GG (table prefix, position), labels, tables from the
// cache, value lists through the join catalogue, the date default, the
// template copy, and reads that fail.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "zera_testing.h"

namespace {

using zeratesting::ZeraTest;

class Definisjoner : public ZeraTest {};

std::string today()
{
    std::time_t t = std::time(nullptr);
    char s[16];
    std::strftime(s, sizeof s, "%Y%m%d", std::localtime(&t));
    return s;
}

std::vector<std::string> members(StringList *list)
{
    std::vector<std::string> out;
    for (long i = 0; list && i < mdlStringList_size(list); ++i) {
        const char *text = nullptr;
        long *info = nullptr;
        mdlStringList_getMember(&text, &info, list, i);
        out.push_back(text ? text : "");
    }
    return out;
}

TEST_P(Definisjoner, TheBundledFileGivesItsDefinitions)
{
    ASSERT_EQ(attrDef_readFile(nullptr, ZERA_SOURCE_DIR "/zeraedit/testdata/vegdata.def"), 0) << box();
    struct Want {
        const char *name;
        int pos;
        const char *table, *column, *label, *value;
        int enabled, locked, inLabel, hasList;
    } want[] = {
        {"bygningsnummer", 0, "BYGG", "bygnr", "Byg:", "", 1, 1, 1, 0},
        {"kvalitet", 2, "GENATTR", "kvalitet2", "KVALITET (par. 2):", "", 0, 1, 0, 0},
        {"kvalitetsmetode", 0, "VEG", "kvalitetsmetode", "Kvalitetsmetode:", "", 1, 0, 0, 0},
        {"vegtype", 0, "VEG", "vegtypeid", "VEGTYPE:", "Riksveg", 1, 0, 1, 1},
        {"navn", 0, "VEG", "navn", "Vegnavn:", "", 1, 0, 1, 0},
        {"kvalitet", 1, "GENATTR", "kvalitet1", "KVALITET (par. 1):", "82", 1, 0, 0, 0},
    };
    // The comment lines and the blank line give none; the continued line one.
    ASSERT_EQ(lbgd->defCount, 7);
    for (const Want &w : want) {
        SCOPED_TRACE(w.name);
        const attrDef *d = def(w.name, w.pos);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->table, w.table);
        EXPECT_STREQ(d->head.kolonne, w.column);
        EXPECT_STREQ(d->label, w.label);
        EXPECT_STREQ(d->value, w.value);
        EXPECT_STREQ(d->defaultValue, w.value);
        EXPECT_EQ(d->enabled, w.enabled);
        EXPECT_EQ(d->defaultEnabled, w.enabled);
        EXPECT_EQ(d->locked, w.locked);
        EXPECT_EQ(d->inLabel, w.inLabel);
        EXPECT_EQ(d->hasList, w.hasList);
    }
    EXPECT_EQ(def("dato")->value, today());
    EXPECT_STREQ(def("dato")->table, "GENATTR");
}

TEST_P(Definisjoner, DateDefaultOnlyWithoutAValue)
{
    ASSERT_EQ(read("1 dato 0 - - 0\n"), 0);
    EXPECT_EQ(std::string(def("dato")->value), today());
    EXPECT_EQ(std::string(def("dato")->defaultValue), today());
    ASSERT_EQ(read("1 dato 0 20200101 - 0\n"), 0);
    EXPECT_STREQ(def("dato")->value, "20200101");
}

// The table part of a ZERA_GG column must be the definition's table whole.
TEST_P(Definisjoner, TablePrefixMatchesTheWholeTableName)
{
    struct {
        const char *line, *name;
        int pos;
        const char *column;
        bool box;
    } cases[] = {
        {"1 BYGG.bygningsnummer 0 - - 0", "bygningsnummer", 0, "bygnr", false},
        {"1 BYG.bygningsnummer 0 - - 0", "bygningsnummer", 0, "bygningsnummer", false},
        // bygg_ekstra.nr is no column of BYGG.
        {"1 BYGG.nummer 1 - - 0", "nummer", 1, "bygg_ekstra.nr", true},
        {"1 BYGG_EKSTRA.nummer 1 - - 0", "nummer", 1, "nr", false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(read(std::string(c.line) + "\n"), 0);
        const attrDef *d = def(c.name, c.pos);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->head.kolonne, c.column);
        if (c.box) {
            EXPECT_NE(box().find("finnes ikke i tabellen ZERA_GG"), std::string::npos) << box();
        }
    }
}

TEST_P(Definisjoner, ValueListsFromTheJoinCatalogue)
{
    ASSERT_EQ(read("1 vegtype 0 - - 0\n1 klasseid 0 - - 0\n1 vegtypeid 0 - - 0\n"), 0);
    const attrDef *open = def("vegtype");
    ASSERT_NE(open, nullptr);
    EXPECT_STREQ(open->lookupTable, "vegtype");
    EXPECT_STREQ(open->lookupKey, "id");
    EXPECT_STREQ(open->lookupText, "navn");
    // Each cached row gives its text and the column after it; the open list
    // ends with the member that lets the user add a value.
    std::vector<std::string> want{"Riksveg", "R", "Fylkesveg", "F", " ", "Ny verdi..."};
    EXPECT_EQ(members(open->valueList), want);
    const char *text = nullptr;
    long *info = nullptr;
    ASSERT_EQ(mdlStringList_getMember(&text, &info, open->valueList, 5), 0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info[1], 1);
    // Without an open list, no such member.
    EXPECT_EQ(members(def("vegtypeid")->valueList), (std::vector<std::string>{"Riksveg", "R", "Fylkesveg", "F"}));
    // A lookup table outside the cache: a list row without a list.
    const attrDef *closed = def("klasseid");
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->hasList, 1);
    EXPECT_EQ(closed->valueList, nullptr);
    EXPECT_STREQ(closed->lookupTable, "vegklasse");
}

TEST_P(Definisjoner, TheTemplateIsACopyWithoutTheLists)
{
    ASSERT_EQ(read("6 vegtype 0 - Vegtype: 0\n1 navn 0 - - 0\n"), 0);
    ASSERT_EQ(lbgd->templateDefCount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(lbgd->templateDefs[i].label, lbgd->defs[i].label);
        EXPECT_EQ(lbgd->templateDefs[i].locked, lbgd->defs[i].locked);
        EXPECT_EQ(lbgd->templateDefs[i].enabled, lbgd->defs[i].enabled);
        // The lists die with defs: the copy must not point at them.
        EXPECT_EQ(lbgd->templateDefs[i].valueList, nullptr);
    }
    EXPECT_NE(lbgd->defs[0].valueList, nullptr);
}

TEST_P(Definisjoner, FailedReadsLeaveNoDefinitionsAndKeepTheTemplate)
{
    ASSERT_EQ(read("1 navn 0 - - 0\n"), 0);
    rowsFromDefinitions();
    ASSERT_EQ(lbgd->rowCount, 1);
    attrDef *oldTemplate = lbgd->templateDefs;

    EXPECT_EQ(attrDef_readFile("ZERA_TEST_DEFS", nullptr), ZERA_FEIL);
    EXPECT_NE(box().find("ZERA_TEST_DEFS er ikke satt"), std::string::npos) << box();
    EXPECT_EQ(lbgd->defCount, 0);
    EXPECT_EQ(lbgd->defs, nullptr);
    // The rows pointed into the definitions that went.
    EXPECT_EQ(lbgd->rowCount, 0);
    EXPECT_EQ(lbgd->templateDefs, oldTemplate);
    EXPECT_EQ(lbgd->templateDefCount, 1);

    EXPECT_EQ(attrDef_readFile(nullptr, (dir_ + "finnes-ikke.def").c_str()), ZERA_FEIL);
    EXPECT_EQ(lbgd->defCount, 0);

    // Named by the variable, and empty: no definitions, no failure.
    mdlSystem_defineCfgVar("ZERA_TEST_DEFS", definitions("tom.def", "# ingenting\n\n").c_str());
    EXPECT_EQ(attrDef_readFile("ZERA_TEST_DEFS", nullptr), 0);
    EXPECT_EQ(lbgd->defCount, 0);
    EXPECT_EQ(lbgd->templateDefCount, 0);
}

TEST_P(Definisjoner, AProjectWithoutCategoriesHasNoDefinitions)
{
    run({"delete from ugcategory", "delete from category"});
    ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
    EXPECT_EQ(read("1 navn 0 - - 0\n"), ZERA_FEIL);
    EXPECT_NE(box().find("ingen kategorier"), std::string::npos) << box();
    EXPECT_EQ(lbgd->defCount, 0);
}

// Odd lines: long fields are cut to their limits, a missing field reads as
// nothing, and a column nobody has gives the table box.
TEST_P(Definisjoner, LongAndShortLinesStayWithinTheirFields)
{
    std::string longName(40, 'n'), longLabel(80, 'l'), longValue(300, 'v');
    ASSERT_EQ(read("1 T." + longName + " 0 " + longValue + " " + longLabel + " 1\n1 ukjent\n"), 0);
    ASSERT_EQ(lbgd->defCount, 2);
    const attrDef &a = lbgd->defs[0];
    EXPECT_STREQ(a.table, "T");
    EXPECT_EQ(std::string(a.head.zeraNavn), std::string(28, 'n'));
    EXPECT_EQ(std::string(a.label), std::string(50, 'l'));
    EXPECT_EQ(std::strlen(a.value), 255u);
    const attrDef &b = lbgd->defs[1];
    EXPECT_STREQ(b.head.zeraNavn, "ukjent");
    EXPECT_STREQ(b.label, "UKJENT:");
    EXPECT_EQ(b.inLabel, 0);
    EXPECT_STREQ(b.table, "");
    EXPECT_NE(box().find("Ingen tabell har kolonnen ukjent"), std::string::npos) << box();
}

// Definitions that can never reach a column are said when the file is
// read, each with the file and its line, all in one box and on the text
// window; the good ones beside them are read as usual.
TEST_P(Definisjoner, DefinitionsThatCannotWorkAreSaidAtLoadWithTheirLines)
{
    std::string text = "1 VEG.navn 0 - - 0\n"
                       "# a comment line counts as a line of the file\n"
                       "1 OBJEKT.merknad 0 - - 0\n"
                       "1 objekt;drop.navn 0 - - 0\n"
                       "1 VEG.finnesikke 0 - - 0\n";
    for (int i = 0; i < 30; ++i)
        text += "1 ukjent 3 - - 0\n";
    mdlhost_clearTextWindow();
    const std::string path = definitions("feil.def", text);
    ASSERT_EQ(attrDef_readFile(nullptr, path.c_str()), 0);
    EXPECT_EQ(lbgd->defCount, 34);
    ASSERT_NE(def("navn"), nullptr);
    EXPECT_STREQ(def("navn")->table, "VEG");
    const std::string said = box();
    EXPECT_EQ(said.rfind("33 definisjon(er) kan ikke brukes", 0), 0u) << said;
    const std::string window = mdlhost_textWindow();
    for (const std::string &want : {path + ", linje 3: tabellen OBJEKT finnes ikke i databasen",
                                    path + ", linje 4: tabellnavnet OBJEKT;DROP er ikke et navn",
                                    path + ", linje 5: tabellen VEG har ingen kolonne finnesikke",
                                    path + ", linje 6: ZERA-navnet ukjent finnes ikke i tabellen ZERA_GG.",
                                    path + ", linje 35: ZERA-navnet ukjent finnes ikke i tabellen ZERA_GG."}) {
        EXPECT_NE(window.find(want), std::string::npos) << want << "\n" << window;
    }
    EXPECT_EQ(said.find(path + ", linje 1:"), std::string::npos) << said;
}

// A line the reader cannot take (over its length, or holding a NUL byte)
// refuses the whole file with its name and line, instead of ending the
// definitions there without a word; a clean file reads after it.
TEST_P(Definisjoner, ALineThatCannotBeReadRefusesTheFileWithItsLine)
{
    struct Case {
        const char *name;
        std::string second;
    } cases[] = {
        {"a long line", "1 navn 0 " + std::string(1500, 'v') + " - 0"},
        {"a NUL byte", std::string("1 navn 0 a\0b - 0", 16)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = definitions("feil.def", "1 VEG.navn 0 - - 0\n" + c.second + "\n1 kvalitet 1 - - 0\n");
        EXPECT_EQ(attrDef_readFile(nullptr, path.c_str()), ZERA_FEIL);
        EXPECT_EQ(lbgd->defCount, 0);
        const std::string said = box();
        EXPECT_NE(said.find(path + ", linje 2:"), std::string::npos) << said;
        EXPECT_NE(said.find("Ingen definisjoner er lest"), std::string::npos) << said;
        EXPECT_EQ(read("1 VEG.navn 0 - - 0\n"), 0);
        EXPECT_EQ(lbgd->defCount, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Definisjoner, ::testing::ValuesIn(dbtesting::kBackends));

} // namespace
