// Arbitrary element records through the export road: init_dgn2zera with a
// header of any set, version and level, perf_dgn2zera for each element the
// bytes describe (types, counts, themes, points and texts of any value),
// then exit_dgn2zera with its header, element file and report.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_testing.h"
#include "kartmotor_int.h"
#include "kartmotor_tjenester.h"
#include "mdlhost.h"

namespace {

// Paths into the fuzz work folder, set once by sett_opp and used by every run.
std::string temaFil, elementFil, zeraFil, rapportFil;

const char tema[] = ";2101;HDB;P;Terrengpunkt;3;0;0;1;0;0;KRYSS;1;1;0\n"
                    "Veglenke;7001;VSI;L;Veg;4;2;0;1;0;0;KRYSS;1;1;0\n"
                    ";9001;RUT;T;Tekst;7;0;0;1;25;25;KRYSS;1;1;0\n"
                    ";5000;BYG;F;Bygg;6;0;0;1;0;0;BYGG;1;1;10\n";

// Runs once, from LLVMFuzzerInitialize. It writes the fixed four-row theme table and makes the
// registered application current, so every init_dgn2zera reads the same themes.
void sett_opp()
{
    const std::string &k = fuzz::folder("fuzz_export");
    temaFil = k + "/tema.tem";
    elementFil = k + "/element.tmp";
    zeraFil = k + "/ut.zer";
    rapportFil = k + "/ut.log";
    // sizeof counts the array's terminating NUL, so subtracting one writes only the text.
    fuzz::writeFile(temaFil, tema, sizeof tema - 1);
    MdlDesc *app = mdlhost_registerApplication("ZVZERA", ZERA_SOURCE_DIR "/zeraapp/zvzera.rsc");
    mdlhost_setCurrMdlDesc(app);
}

void tekst(FuzzedDataProvider &d, char *ut, size_t plass)
{
    // Asking for at most plass-1 characters and copying size()+1 bytes keeps the terminator inside
    // the field. For example, plass 8 gives up to 7 characters plus NUL, so 8 bytes.
    std::string s = d.ConsumeRandomLengthString(plass - 1);
    memcpy(ut, s.c_str(), s.size() + 1);
}

double tall(FuzzedDataProvider &d)
{
    // Mostly map values; now and then anything a double holds.
    if (d.ConsumeIntegralInRange<int>(0, 15) == 0)
        return d.ConsumeFloatingPoint<double>();
    // The other fifteen draws in sixteen stay within ±1e7.
    return d.ConsumeFloatingPointInRange<double>(-1e7, 1e7);
}

// The element the application would hand over, with counts that may lie
// outside their arrays, as a careless caller's would.
void element(FuzzedDataProvider &d, int32_t serie)
{
    // Elm is a shared global, so it is cleared first; fields not drawn below keep what elmclr
    // leaves rather than the previous element's values.
    elmclr();
    Elm.mode = d.ConsumeIntegralInRange<int16_t>(0, 2);
    Elm.type = d.ConsumeIntegralInRange<int16_t>(-3, 17);
    Elm.serial = d.ConsumeBool() ? serie : d.ConsumeIntegral<int32_t>();
    Elm.themeCount = d.ConsumeIntegralInRange<int16_t>(-1, ZERA_MAX_THEMES + 1);
    // Bounded by both the array size and the count. A count of -1 fills no theme, and
    // ZERA_MAX_THEMES+1 fills only ZERA_MAX_THEMES.
    for (int i = 0; i < ZERA_MAX_THEMES && i < Elm.themeCount; i++)
        tekst(d, Elm.theme[i], ZERA_THEME_LEN);
    tekst(d, Elm.objtype, sizeof Elm.objtype);
    tekst(d, Elm.level, sizeof Elm.level);
    tekst(d, Elm.text, sizeof Elm.text);
    if (d.ConsumeBool())
        tekst(d, Elm.rest, sizeof Elm.rest);
    Elm.dato = d.ConsumeIntegral<int32_t>();
    Elm.hoyde = tall(d);
    Elm.angle = tall(d);
    Elm.radius = tall(d);
    Elm.storbue = d.ConsumeIntegralInRange<int16_t>(0, 1);
    Elm.dim[0] = tall(d);
    Elm.dim[1] = tall(d);
    Elm.style = d.ConsumeIntegralInRange<int32_t>(-1, 600);
    Elm.colour = d.ConsumeIntegralInRange<int32_t>(-1, 256);
    Elm.sameHeight = d.ConsumeIntegralInRange<int16_t>(0, 1);
    Elm.hasHoyde = d.ConsumeIntegralInRange<int16_t>(0, 1);
    Elm.symbolCount = d.ConsumeIntegralInRange<int16_t>(-1, 5);
    for (int i = 0; i < Elm.symbolCount; i++)
        tekst(d, Elm.symbol[i], ZERA_SYMBOL_LEN);
    Elm.refCount = d.ConsumeIntegralInRange<int16_t>(-1, 40);
    for (int i = 0; i < Elm.refCount; i++) {
        Elm.ref[i] = d.ConsumeIntegral<int32_t>();
        Elm.refGroup[i] = d.ConsumeIntegralInRange<int16_t>(-1, 3);
    }
    // A count beyond the arrays is said once in a while; points follow.
    Elm.pointCount = d.ConsumeIntegralInRange<int>(0, 30) == 0 ? d.ConsumeIntegral<int32_t>()
                                                                : d.ConsumeIntegralInRange<int32_t>(0, 60);
    // The count is stored as drawn, but at most 60 points are written. A count of 100 fills
    // indices 0–59, and a negative count fills none.
    for (int i = 0; i < Elm.pointCount && i < 60; i++) {
        Elm.N[i] = tall(d);
        Elm.E[i] = tall(d);
        Elm.H[i] = tall(d);
        Elm.kp[i] = d.ConsumeIntegralInRange<int16_t>(0, 3);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    mdlhost_initialize();
    sett_opp();
    return 0;
}

// Each input sets the export flags and a header, then drives one full init/perform/exit export.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider d(data, size);
    eksporterZeratema = d.ConsumeIntegralInRange<int>(0, 1);
    eksporterObjekttype = d.ConsumeIntegralInRange<int>(0, 1);
    hoydeAvrunding = d.ConsumeIntegralInRange<int>(0, 1);
    // The tables are emptied so that nothing loaded by an earlier run carries into this one.
    geoGraphics = 0;
    Mstemtab.rowCount = 0;
    Fkbtab.count = 0;

    SheadStruct hode{};
    int16_t set = d.ConsumeIntegralInRange<int16_t>(0, 4);
    // set goes in by pointer, so the next line stores whatever value it holds after shead_init.
    shead_init(&set, &hode, &Schar);
    hode.charset = set;
    hode.koordsys = d.ConsumeIntegralInRange<int16_t>(-2, 99);
    hode.origoN = tall(d);
    hode.origoE = tall(d);
    // Unit and version lists include 0.0 and, for the unit, -1.0, so degenerate headers are
    // reached.
    hode.enhet = d.PickValueInArray({0.001, 0.01, 0.1, 1.0, 0.0, -1.0});
    hode.zeraVersjon = d.PickValueInArray({1.0, 2.0, 2.1, 3.0, 3.1, 4.0, 4.5, 0.0});
    hode.zeraNivaa = d.ConsumeIntegralInRange<int16_t>(0, 7);
    hode.dato = d.ConsumeIntegral<int32_t>();

    // Elements are written and the export is closed only when init returns 0.
    if (init_dgn2zera(temaFil.c_str(), elementFil.c_str(), &hode, reinterpret_cast<MdlFunctionP>(&c_txt)) == 0) {
        // At most 20 elements, with serials 1 to 20. The loop stops early once the input is used
        // up.
        for (int32_t n = 1; n <= 20 && d.remaining_bytes() > 0; n++) {
            element(d, n);
            perf_dgn2zera(nullptr, nullptr);
        }
        exit_dgn2zera(rapportFil.c_str(), zeraFil.c_str(), elementFil.c_str(), temaFil.c_str(), "", "",
                      reinterpret_cast<MdlFunctionP>(&c_txt));
    }
    // Rounding is put back to 0 so it does not stay set for whatever runs next.
    hoydeAvrunding = 0;
    mdlhost_clearTextWindow();
    mdlhost_clearMessageCenter();
    mdlhost_clearDialogScripts();
    return 0;
}
