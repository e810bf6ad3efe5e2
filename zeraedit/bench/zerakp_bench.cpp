// The end-point check against the number of lines: a road network of line
// strings (four vertices each) on a square of 100 m cells, their ends
// meeting the next line's, every fifth line a side road that ends on
// another line's middle, and some dangles.
//
//   Classify  the two tests alone, on records made here: ends and
//             segments are looked up on grids, so the time per line must
//             stay about the same from 10 000 to 400 000 lines.
//   Check     the whole command on a design file and a SQLite project:
//             the fence collected, the ends classified and every line's
//             row stored again with its kp1 and kp2.
//
//   build-bench/bin/zerakp_bench
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/mdlstate.h"
#include "dgn/mdlelem.h"
#include "ggmodul_testing.h"
#include "gis/mdlgis.h"
#include "mdlhost.h"
#include "sys/mdlsys.h"
#include "zera.h"
#include "zvlibmain.h"

namespace {

struct Network {
    std::vector<endPointRecord> ends;
    std::vector<endPointVertex> vertices;
    std::vector<std::vector<DPoint3d>> lines; // UOR
};

// UOR, 1000 to a metre: cells of 100 m.
Network network(int lines)
{
    Network n;
    const double cell = 100000.0;
    // Odd, so that the line above a side road is a road.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(lines)))) | 1;
    for (int i = 0; i < lines; ++i) {
        const int cx = i % side, cy = i / side;
        const int32_t pos = i + 1;
        std::vector<DPoint3d> p(4);
        if (i % 5 == 4) {
            // A side road from a cell's middle up to the middle of the line above.
            const double x = (cx + 0.5) * cell;
            for (int k = 0; k < 4; ++k)
                p[size_t(k)] = {x + (k == 1 || k == 2 ? 700.0 * k : 0.0), cy * cell + 10000.0 + k * 30000.0, 0};
            // The road above passes the cell's middle 0.27 m below its row.
            p[3] = {x, (cy + 1) * cell + 800.0 - 1600.0 * (20000.0 / 30000.0), 0};
        } else {
            // A road along the cell's bottom, its end on the next one's start;
            // every seventh stops short and dangles.
            const double y = cy * cell;
            const double end = (cx + 1) * cell - (i % 7 == 0 ? 500.0 : 0.0);
            p[0] = {cx * cell, y, 0};
            p[1] = {cx * cell + 30000.0, y + 800.0, 0};
            p[2] = {cx * cell + 60000.0, y - 800.0, 0};
            p[3] = {end, y, 0};
        }
        n.ends.push_back({999, 999, p[0], p[3], pos});
        for (const DPoint3d &q : p)
            n.vertices.push_back({q, pos});
        n.vertices.push_back({{0, 0, 0}, 0});
        n.lines.push_back(std::move(p));
    }
    return n;
}

void Classify(benchmark::State &state)
{
    const Network base = network(static_cast<int>(state.range(0)));
    int meets = 0, onLine = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Network n = base;
        state.ResumeTiming();
        endPoints_classify(n.ends.data(), static_cast<int>(n.ends.size()), n.vertices.data(),
                           static_cast<int>(n.vertices.size()), 1, 1, 1.0, nullptr);
        state.PauseTiming();
        meets = onLine = 0;
        for (const endPointRecord &r : n.ends)
            for (int c : {r.startClass, r.endClass}) {
                meets += c == ZERA_KP_ENDE;
                onLine += c == ZERA_KP_PAA_LINJE;
            }
        state.ResumeTiming();
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    state.counters["ends 1"] = meets;
    state.counters["ends 900"] = onLine;
}
BENCHMARK(Classify)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// A design file of the network's lines, each of feature 2001L linked to a
// veg row of its own, in a SQLite project; the tool as it runs.
class Project {
  public:
    explicit Project(const Network &n)
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zerakp-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            return;
        dir_ = tmpl + "/";
        DPoint3d origo{0, 0, 0};
        if (mdlhost_dgnCreateFile((dir_ + "design.dgn").c_str(), 0, 1000.0, "m", &origo) != 0 ||
            mdlSystem_newDesignFile((dir_ + "design.dgn").c_str()) != 0)
            return;
        app_ = mdlhost_registerApplication("ZERA", ZERA_SOURCE_DIR "/zeraedit/zera.rsc");
        if (!app_)
            return;
        previous_ = mdlhost_setCurrMdlDesc(app_);
        char *argv[] = {const_cast<char *>("zera.ma"), const_cast<char *>("USER")};
        if (zvlibMain_initZvLib("Zera", 2, argv) != 0 || mdlhost_dbOpen((dir_ + "project.db").c_str()) != 0 ||
            mdlhost_gisCreateProject((dir_ + "project.db").c_str()) != 0 || LagZeraTabeller() != 0)
            return;
        const std::string lines = std::to_string(n.lines.size());
        for (const std::string &sql : {
                 std::string("insert into category (mslink, cname) values (1, 'Veg')"),
                 std::string("insert into ugcategory (category, dgnfex) values (1, 'dgn')"),
                 std::string("insert into maps (mslink, category, mapname) values (2, 1, 'design.dgn')"),
                 "insert into ugmap (mapid, mdir) values (2, '" + dir_ + "')",
                 std::string("create table veg (mslink integer primary key, hodeid integer, attribid integer, "
                             "mapid integer, kp1 integer, kp2 integer, navn varchar(255))"),
                 std::string("insert into ugtable_cat (tablename, entitynum) values ('veg', 10)"),
                 std::string("insert into feature (mslink, fcode, fname, category, tablename, ftype, flevel, "
                             "fcolor, fweight, newdup) values (1, '2001L', 'Veg', 1, 'veg', 0, 'Veg', 4, 2, 0)"),
                 std::string("insert into ugfeature (feature) values (1)"),
                 "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + lines +
                     ") insert into veg (mslink, hodeid, attribid, mapid, navn) select i, 11, 12, 2, 'L' || i from n",
             })
            if (mdlDB_processSQL(sql.c_str()) != 0)
                return;
        if (mdlMapProject_open((dir_ + "project.db").c_str()) != 0 || KobleTilGeoGraphics() != 0)
            return;
        lbgd = static_cast<lysmoBrukerGrensesnittData *>(std::calloc(1, sizeof *lbgd));
        if (!lbgd)
            return;
        lbgd->checkConnected = lbgd->checkOnLine = lbgd->markUnresolved = 1;
        int feature = -1;
        if (mdlMapFeature_indexFromCode(u"2001L", &feature) != 0)
            return;
        const int linkType = geoProject_getFeatureLinkageType(geoProject_getActive());
        long mslink = 0;
        for (const std::vector<DPoint3d> &p : n.lines) {
            MSElement el{};
            DatabaseLink link{};
            uint16_t words[MDLDB_LINK_WORDS];
            int bytes = 0;
            if (mdlLineString_create(&el, nullptr, p.data(), static_cast<int>(p.size())) != 0 ||
                mdlMap_attachElementFeature(&el, feature, 0, mdlModelRef_getActive()) != 0 ||
                mdlDB_buildLink(&link, linkType, nullptr, "veg", ++mslink) != 0 ||
                mdlDB_encodeLink(words, &bytes, &link) != 0 || mdlElement_appendAttributes(&el, bytes / 2, words) != 0 ||
                mdlElement_add(&el) == 0)
                return;
        }
        // The rows put in with SQL, cached as at a connect.
        FrigiTabellBuffer();
        BufreAlleTabeller();
        ready_ = true;
    }
    ~Project()
    {
        mdlState_startDefaultCommand();
        mdlFence_clear();
        if (lbgd) {
            attrDef_freeDefinitions();
            dlmSystem_mdlFree(lbgd->templateDefs);
            std::free(lbgd);
            lbgd = nullptr;
        }
        frigiGGModul();
        mdlhost_closeDesignFile();
        mdlhost_dbClose();
        if (app_) {
            mdlhost_setCurrMdlDesc(previous_);
            mdlhost_forgetResources(app_);
            mdlhost_unregisterApplication(app_);
        }
        std::error_code ec;
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ec);
    }
    Project(const Project &) = delete;
    Project &operator=(const Project &) = delete;
    bool ready() const { return ready_; }

  private:
    std::string dir_;
    MdlDesc *app_ = nullptr, *previous_ = nullptr;
    bool ready_ = false;
};

// "lbgd" and the hooks for dialog 105, as the frame publishes them.
bool publishRecord() { return zera_publishDialogHooks() == 0 && zera_publishData() == 0; }

// One run per project: the check writes the classes, so a second run
// would find them in place and write nothing.
void Check(benchmark::State &state)
{
    const Network n = network(static_cast<int>(state.range(0)));
    Project project(n);
    // A fence around the whole network (master units).
    const double side = std::ceil(std::sqrt(static_cast<double>(n.lines.size()))) * 100.0 + 200.0;
    const DPoint3d fence[4] = {{-100, -100, 0}, {side, -100, 0}, {side, side, 0}, {-100, side, 0}};
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    const bool fenced = project.ready() && mdlFence_fromPoints(fence, 4, 0) == 0;
    mdlCurrTrans_end();
    if (!fenced || !publishRecord() || mdlhost_scriptModal(ZERA_DIALOG_ENDEPUNKT, "ok") != 0) {
        state.SkipWithError("the project, its fence or the options dialog could not be made");
        return;
    }
    for (auto _ : state)
        zeraCmd_checkEndPoints(nullptr);
    if (mdlhost_lastModalAction() != 3)
        state.SkipWithError("the options dialog did not answer OK");
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(Check)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
