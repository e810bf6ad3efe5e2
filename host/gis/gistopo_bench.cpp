// Building areas against the size of the layer: a grid of n x n unit
// squares drawn as single lines (each shared side once), one point in each
// square, loaded into a topology layer; the time of mdlMapTLayer_buildAreas
// with the centroids associated.  The face walk, the islands and the
// association each look only near what they test, so the time per area
// must stay about the same from 2 500 to 40 000 areas.
//
//   build-bench/bin/gistopo_bench
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "mdlhost.h"

namespace {

namespace fs = std::filesystem;

// Loads an element made in memory, as a fence load would.
void loadLine(MapTLayer &layer, const DPoint3d a, const DPoint3d b, MSElement &el)
{
    DPoint3d pts[2] = {a, b};
    MSElementDescr *d = nullptr;
    if (mdlLine_create(&el, nullptr, pts) == 0 && mdlElmdscr_new(&d, nullptr, &el) == 0)
        mdlMapTLayer_loadDscr(&d->el, &layer, 0, d, nullptr);
    mdlElmdscr_freeAll(&d);
}

void BuildAreas(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::string tmpl = (fs::temp_directory_path() / "topobench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string design = tmpl + "/grid.dgn";
    DPoint3d origin{0, 0, 0};
    if (mdlhost_dgnCreateFile(design.c_str(), 0, 1000, "m", &origin) != 0 ||
        mdlSystem_newDesignFile(design.c_str()) != 0) {
        state.SkipWithError("the design cannot be made");
        return;
    }
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    int32_t params[MAPTL_PARAM_WORDS] = {2, 2, 2, 1, 0, 0, 0, 0, 0, 1};
    MapTLayer loaded{};
    std::unique_ptr<MSElement> el(new MSElement);
    if (mdlMapTLayer_init(&loaded, params, 1000, 1000) == 0) {
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j < n; ++j) {
                loadLine(loaded, {double(j), double(i), 0}, {double(j + 1), double(i), 0}, *el);
                loadLine(loaded, {double(i), double(j), 0}, {double(i), double(j + 1), 0}, *el);
            }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                loadLine(loaded, {i + 0.5, j + 0.5, 0}, {i + 0.5, j + 0.5, 0}, *el);
    }
    int areas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MapTLayer layer{};
        mdlMapTLayer_copy(&layer, &loaded, "KOPI");
        state.ResumeTiming();
        mdlMapTLayer_buildAreas(&layer, 0, 1);
        state.PauseTiming();
        areas = layer.areaTable.count;
        mdlMapTLayer_free(&layer);
        state.ResumeTiming();
    }
    if (areas != n * n)
        state.SkipWithError("wrong number of areas");
    state.counters["areas"] = areas;
    state.counters["per_area"] =
        benchmark::Counter(static_cast<double>(areas), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    mdlMapTLayer_free(&loaded);
    mdlCurrTrans_end();
    mdlhost_closeDesignFile();
    std::error_code ec;
    fs::remove_all(tmpl, ec);
}
BENCHMARK(BuildAreas)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
