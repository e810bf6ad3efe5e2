// Arbitrary bytes as a plotter driver file: the descriptor made of it
// answers every property, takes a paper and copies, and is freed.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_testing.h"
#include "mdlhost.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    mdlhost_initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &k = fuzz::folder("fuzz_plotdriver");
    const std::string file = k + "/driver.plt";
    fuzz::writeFile(file, data, size);
    MdlPlotDescr *plot = nullptr;
    if (mdlPlot_create(&plot, file.c_str()) != 0)
        return 0;
    const char *name = nullptr;
    size_t total = strlen(mdlPlot_getSystemPrinterName(plot)) + strlen(mdlPlot_getFileExtension(plot));
    if (mdlPlot_hasOutputNameSetting(plot, &name))
        total += strlen(name);
    if (total >= 3 * MDLPLOT_NAME_LEN)
        __builtin_trap(); // each value was refused past its capacity
    mdlPlot_printsToSystemPrinter(plot);
    mdlPlot_setPaperName(plot, "A3");
    mdlPlot_setCopies(plot, 2);
    mdlPlot_plot(plot); // no fence: refused
    mdlPlot_free(&plot);
    return 0;
}
