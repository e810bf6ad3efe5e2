// A small GIS project on each back end with the editing tool's own copy of
// the database module connected to it: a road table with a value list
// (vegtype, cached) and one without its lookup table cached (vegklasse),
// a building table, ZERA_GG rows of their own, a design file that is one
// of the project's maps, the tool's record and its label attribute.
#ifndef ZERAEDIT_ZERA_TESTING_H
#define ZERAEDIT_ZERA_TESTING_H

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db_testing.h"
#include "dgn/mdlelem.h"
#include "ggmodul_testing.h"
#include "gis/mdlgis.h"
#include "mdlhost.h"
#include "sys/mdlsys.h"
#include "zera.h"
#include "zvlibelmattr.h"
#include "zvliberror.h"
#include "zvlibmain.h"

namespace zeratesting {

class ZeraTest : public ::testing::TestWithParam<const char *> {
  protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zera-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl + "/";
        mdlhost_clearTextWindow();
        DPoint3d origo{0, 0, 0};
        ASSERT_EQ(mdlhost_dgnCreateFile((dir_ + "design.dgn").c_str(), 0, 1000.0, "m", &origo), 0);
        ASSERT_EQ(mdlSystem_newDesignFile((dir_ + "design.dgn").c_str()), 0);
        app_ = mdlhost_registerApplication("ZERA", ZERA_SOURCE_DIR "/zeraedit/zera.rsc");
        ASSERT_NE(app_, nullptr);
        previous_ = mdlhost_setCurrMdlDesc(app_);
        char *argv[] = {const_cast<char *>("zera.ma"), const_cast<char *>("USER")};
        ASSERT_EQ(zvlibMain_initZvLib("Zera", 2, argv), 0);
        registerLabelAttribute();

        DBTEST_OPEN(db_, GetParam());
        ASSERT_EQ(mdlhost_gisCreateProject(db_.name().c_str()), 0);
        ASSERT_EQ(LagZeraTabeller(), 0);
        run({"insert into category (mslink, cname) values (1, 'Veg')",
             "insert into ugcategory (category, dgnfex) values (1, 'dgn')",
             "insert into maps (mslink, category, mapname) values (2, 1, 'design.dgn')",
             "insert into ugmap (mapid, mdir) values (2, '" + dir_ + "')",
             "create table veg (mslink integer primary key, hodeid integer, attribid integer, mapid integer, "
             "kp1 integer, kp2 integer, vegtypeid integer, klasseid integer, navn varchar(255), "
             "kvalitetsmetode varchar(10), koordx varchar(300), bredde double precision)",
             "create table vegtype (mslink integer primary key, id integer, navn varchar(40), kort varchar(4))",
             "create table vegklasse (mslink integer primary key, id integer, navn varchar(40))",
             "create table bygg (mslink integer primary key, bygnr integer, hodeid integer, attribid integer, "
             "mapid integer)",
             "insert into ugtable_cat (tablename, entitynum) values ('veg', 10)",
             "insert into ugtable_cat (tablename, entitynum) values ('vegtype', 11)",
             "insert into ugtable_cat (tablename, entitynum) values ('bygg', 12)",
             "insert into vegtype (mslink, id, navn, kort) values (1, 1, 'Riksveg', 'R')",
             "insert into vegtype (mslink, id, navn, kort) values (2, 2, 'Fylkesveg', 'F')",
             "insert into vegklasse (mslink, id, navn) values (1, 1, 'Hoved')",
             "insert into ugjoin_cat (table0, index0, table1, index1, value1) "
             "values ('VEG', 'VEGTYPEID', 'vegtype', 'id', 'navn')",
             "insert into ugjoin_cat (table0, index0, table1, index1, value1) "
             "values ('VEG', 'KLASSEID', 'vegklasse', 'id', 'navn')",
             "insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste, tekst) "
             "values ('bygg.bygnr', 'BYGNINGSNUMMER', 0, 0, NULL)",
             "insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste, tekst) "
             "values ('bygg_ekstra.nr', 'NUMMER', 1, 0, NULL)",
             "insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste, tekst) "
             "values ('kvalitetsmetode', 'KVALITETSMETODE', 0, 0, 'kvalitetsmetode')",
             "insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste, tekst) "
             "values ('vegtypeid', 'VEGTYPE', 0, 1, NULL)"});
        prepare();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(mdlMapProject_open(db_.name().c_str()), 0);
        ASSERT_EQ(KobleTilGeoGraphics(), 0);
        lbgd = static_cast<lysmoBrukerGrensesnittData *>(std::calloc(1, sizeof *lbgd));
        ASSERT_NE(lbgd, nullptr);
    }
    void TearDown() override
    {
        if (lbgd) {
            attrDef_freeDefinitions();
            dlmSystem_mdlFree(lbgd->templateDefs);
            std::free(lbgd);
            lbgd = nullptr;
        }
        mdlSystem_defineCfgVar("ZERA_TEST_DEFS", nullptr);
        frigiGGModul();
        mdlhost_closeDesignFile();
        if (app_) {
            mdlhost_setCurrMdlDesc(previous_);
            mdlhost_forgetResources(app_);
            mdlhost_unregisterApplication(app_);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Statements of the project before it opens.
    virtual void prepare() {}

    // The label attribute as the tool registers it at start-up.
    static void registerLabelAttribute()
    {
        zvlibElmAttr_setGroupeNames(1, "ZERA", 0, 1u);
        ZvlibElmAttrSettings s{};
        s.weight = 1;
        s.useFlags = 0xF7;
        s.font = 105;
        s.textWidth = 3.5;
        s.textHeight = 3.5;
        s.justification = 8;
        s.lineSpacingFactor = 0.5;
        ASSERT_EQ(zvlibElmAttr_addAttribute(1, "Etikett", 0, 4, 16, nullptr, 0, &s), 0);
    }

    // A definition file of these lines in the test's folder; its path.
    std::string definitions(const std::string &name, const std::string &text)
    {
        std::ofstream(dir_ + name, std::ios::binary) << text;
        return dir_ + name;
    }
    // Reads the lines as a definition file.
    int read(const std::string &text) { return attrDef_readFile(nullptr, definitions("defs.txt", text).c_str()); }
    // The definition named name (position pos), or null.
    static attrDef *def(const char *name, int pos = 0)
    {
        for (int i = 0; lbgd && i < lbgd->defCount; ++i)
            if (std::strcmp(lbgd->defs[i].head.zeraNavn, name) == 0 && lbgd->defs[i].head.posisjon == pos)
                return &lbgd->defs[i];
        return nullptr;
    }
    // One dialog row per definition, as the dialogs fill them.
    static void rowsFromDefinitions()
    {
        lbgd->rowCount = lbgd->defCount;
        for (int i = 0; i < lbgd->defCount; ++i) {
            attrRow &r = lbgd->rows[i];
            const attrDef &d = lbgd->defs[i];
            r.enabled = d.enabled;
            r.defIndex = i;
            r.hasList = d.hasList;
            r.locked = d.locked;
            r.valueList = d.valueList;
            std::snprintf(r.label, sizeof r.label, "%s", d.label);
            std::snprintf(r.value, sizeof r.value, "%s", d.value);
        }
    }
    // The row of the definition named name.
    static attrRow &row(const char *name, int pos = 0)
    {
        attrDef *d = def(name, pos);
        EXPECT_NE(d, nullptr) << name;
        return lbgd->rows[d ? d - lbgd->defs : 0];
    }
    // The last box's text, its lines joined by blanks; cleared for the next.
    static std::string box()
    {
        const ZvlibBoxInfo *b = zvlibError_lastBox();
        std::string t;
        for (int i = 0; b && i < b->lineCount; ++i)
            t += (i ? " " : "") + std::string(b->lines[i]);
        return t;
    }

    static void run(std::initializer_list<std::string> sql)
    {
        for (auto &s : sql)
            ASSERT_EQ(mdlDB_processSQL(s.c_str()), 0) << s << ": " << error();
    }
    static std::string error()
    {
        char e[512];
        mdlDB_getErrorText(e, sizeof e);
        return e;
    }
    // The first value of the first row, "<null>" for NULL or none.
    static std::string query(const std::string &sql)
    {
        std::string out = "<none>";
        if (mdlDB_openCursor(sql.c_str()) != 0)
            return "<error>";
        MS_SQLDA r{};
        if (mdlDB_fetchRow(&r) == 0)
            out = r.numColumns > 0 && r.values[0] ? r.values[0] : "<null>";
        mdlDB_closeCursor();
        return out;
    }

    // A line (master units) in memory, not in the design.
    static MSElement line(DPoint3d a, DPoint3d b)
    {
        MSElement el{};
        DPoint3d p[2] = {a, b};
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        EXPECT_EQ(mdlLine_create(&el, nullptr, p), 0);
        mdlCurrTrans_end();
        return el;
    }
    // The element's database links as "table:mslink", in order.
    static std::vector<std::string> links(const MSElement &el)
    {
        std::vector<std::string> out;
        DatabaseLink *l = nullptr;
        int n = 0;
        mdlDB_extractLinkages(&l, &n, &el);
        for (int i = 0; l && i < n; ++i) {
            std::string t = l[i].tableName;
            for (char &c : t)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out.push_back(t + ":" + std::to_string(l[i].mslink));
        }
        dlmSystem_mdlFree(l);
        return out;
    }

    dbtesting::TestDatabase db_;
    std::string dir_;
    MdlDesc *app_ = nullptr, *previous_ = nullptr;
};

} // namespace zeratesting

#endif
