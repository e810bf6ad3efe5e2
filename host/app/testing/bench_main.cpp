// The benchmark programs' start: the host first, as mdlhost's own main
// starts it, then the benchmarks.
#include <benchmark/benchmark.h>

#include "app/mdlapp.h"

int main(int argc, char **argv)
{
    mdlhost_initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
