// The end-point check's classification against the number of lines: a
// road network of line strings (four vertices each) on a square of 100 m
// cells, their ends meeting the next line's, every fifth line a side road
// that ends on another line's middle, and some dangles.  The two tests look
// ends and segments up on grids, so the time per line must stay about the
// same from 10 000 to 400 000 lines.
//
//   build-bench/bin/zerakp_bench
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "zera.h"

namespace {

struct Network {
    std::vector<endPointRecord> ends;
    std::vector<endPointVertex> vertices;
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
        DPoint3d p[4];
        if (i % 5 == 4) {
            // A side road from a cell's middle up to the middle of the line above.
            const double x = (cx + 0.5) * cell;
            for (int k = 0; k < 4; ++k)
                p[k] = {x + (k == 1 || k == 2 ? 700.0 * k : 0.0), cy * cell + 10000.0 + k * 30000.0, 0};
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

} // namespace

BENCHMARK_MAIN();
