// export_floor: the engine's ZERA writer alone on the elements of a given
// ZERA file.  The file is read first (not timed) into a compact copy of
// each element's fields; then init_dgn2zera, one perf_dgn2zera per element
// and exit_dgn2zera write them to OUT-ZERA, and only that is timed (wall
// clock and the process's user and system time around it).  The floor of a
// whole export of the same elements: the export can go no faster than its
// writer.
//   export_floor ZERA-FILE THEME-FILE OUT-ZERA
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kartmotor.h"
#include "kartmotor_int.h"
#include "kartmotor_tjenester.h"
#include "mdlhost.h"

namespace {

// Every element read, one after another: its fixed fields, then its strings
// and points.
std::vector<unsigned char> kopi;
// Count of elements that husk has appended to kopi. The timed loop in main replays exactly this
// many records through fyll, so the two must stay in step.
long antall = 0;

// Appends the raw bytes of v to kopi. Leser reads them back with memcpy using the same types in
// the same order, so the copy is only meaningful inside this process.
template <typename T> void legg(const T &v)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(&v);
    kopi.insert(kopi.end(), p, p + sizeof v);
}

// Stores a 16-bit length followed by at most max-1 bytes, with no terminator. For example, "Veg"
// gives length 3 and then three bytes.
void leggTekst(const char *s, size_t max)
{
    size_t n = strnlen(s, max - 1);
    legg(uint16_t(n));
    kopi.insert(kopi.end(), s, s + n);
}

// Cursor over kopi. The at position must advance exactly as legg and leggTekst wrote, field by
// field, or every later field is misread.
struct Leser {
    size_t at = 0;
    template <typename T> void ta(T &v)
    {
        memcpy(&v, kopi.data() + at, sizeof v);
        at += sizeof v;
    }
    void taTekst(char *s, size_t max)
    {
        uint16_t n = 0;
        ta(n);
        // Copies at most max-1 bytes and always terminates the string. The cursor still skips the
        // full stored length n, so the next field stays aligned.
        size_t k = n < max ? n : max - 1;
        memcpy(s, kopi.data() + at, k);
        s[k] = '\0';
        at += n;
    }
};

// Element callback for perf_zera2dgn that snapshots the filled Elm into kopi. Returning 0 lets the
// read continue.
int husk(void)
{
    antall++;
    legg(Elm.type);
    legg(Elm.serial);
    // Theme and point counts are clamped to the array bounds before they are stored. fyll trusts
    // the stored counts, so this keeps its loops inside the arrays.
    int16_t temaer = Elm.themeCount < 0 ? 0 : Elm.themeCount > ZERA_MAX_THEMES ? ZERA_MAX_THEMES : Elm.themeCount;
    legg(temaer);
    for (int i = 0; i < temaer; i++)
        leggTekst(Elm.theme[i], ZERA_THEME_LEN);
    leggTekst(Elm.objtype, ZERA_NAME_LEN);
    leggTekst(Elm.level, ZERA_NAME_LEN);
    legg(Elm.enhet);
    legg(Elm.kvalitet);
    legg(Elm.dato);
    legg(Elm.hoyde);
    legg(Elm.hasHoyde);
    legg(Elm.sameHeight);
    legg(Elm.angle);
    legg(Elm.dim);
    legg(Elm.radius);
    legg(Elm.storbue);
    leggTekst(Elm.text, ZERA_TEXT_LEN);
    leggTekst(Elm.rest, ZERA_REST_LEN);
    int32_t n = Elm.pointCount < 0 ? 0 : Elm.pointCount > ZERA_MAX_POINTS ? ZERA_MAX_POINTS : Elm.pointCount;
    legg(n);
    for (int i = 0; i < n; i++) {
        legg(Elm.N[i]);
        legg(Elm.E[i]);
        legg(Elm.H[i]);
        legg(Elm.kp[i]);
    }
    return 0;
}

// Rebuilds Elm from the next record in kopi, in the order husk wrote it. elmclr runs first, so any
// field husk does not save keeps its cleared value.
void fyll(Leser &l)
{
    elmclr();
    l.ta(Elm.type);
    l.ta(Elm.serial);
    l.ta(Elm.themeCount);
    for (int i = 0; i < Elm.themeCount; i++)
        l.taTekst(Elm.theme[i], ZERA_THEME_LEN);
    l.taTekst(Elm.objtype, ZERA_NAME_LEN);
    l.taTekst(Elm.level, ZERA_NAME_LEN);
    l.ta(Elm.enhet);
    l.ta(Elm.kvalitet);
    l.ta(Elm.dato);
    l.ta(Elm.hoyde);
    l.ta(Elm.hasHoyde);
    l.ta(Elm.sameHeight);
    l.ta(Elm.angle);
    l.ta(Elm.dim);
    l.ta(Elm.radius);
    l.ta(Elm.storbue);
    l.taTekst(Elm.text, ZERA_TEXT_LEN);
    l.taTekst(Elm.rest, ZERA_REST_LEN);
    // restLen is not saved in the record; it is derived again from the restored text.
    Elm.restLen = int16_t(strlen(Elm.rest));
    l.ta(Elm.pointCount);
    for (int i = 0; i < Elm.pointCount; i++) {
        l.ta(Elm.N[i]);
        l.ta(Elm.E[i]);
        l.ta(Elm.H[i]);
        l.ta(Elm.kp[i]);
    }
}

// Returns the user plus system processor seconds this process has used so far. main takes the
// difference across the timed part.
double prosessor()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

} // namespace

int main(int argc, char **argv)
{
    mdlhost_initialize();
    if (argc != 4) {
        fprintf(stderr, "usage: %s ZERA-FILE THEME-FILE OUT-ZERA\n", argv[0]);
        return 2;
    }
    const char *rsc = getenv("ZVZERA_RSC");
    MdlDesc *app = mdlhost_registerApplication("ZVZERA", rsc ? rsc : ZERA_SOURCE_DIR "/zeraapp/zvzera.rsc");
    if (app == nullptr)
        return 1;
    mdlhost_setCurrMdlDesc(app);
    const std::string ut = argv[3];
    const std::string elementer = ut + ".elm", rapport = ut + ".log";
    SheadStruct hode;
    int32_t size = 0;
    // The input's header becomes the output's header, so init_dgn2zera gets the same coordinate
    // system, origin and unit.
    if (zerget_headinfo(argv[1], &hode, &size, (MdlFunctionP)&c_txt) != 0) {
        fprintf(stderr, "export_floor: %s: the header cannot be read\n", argv[1]);
        return 1;
    }
    settXML(0);
    mdlhost_setActiveDesignFile("");
    // Untimed pass: each element read from the input goes through husk into kopi.
    if (perf_zera2dgn(argv[1], argv[2], rapport.c_str(), "", 0, (MdlFunctionP)&husk, nullptr, (MdlFunctionP)&c_txt,
                      nullptr) != 0) {
        fprintf(stderr, "export_floor: %s could not be read\n", argv[1]);
        return 1;
    }
    mdlhost_clearTextWindow();

    geoGraphics = 0;
    // Timing starts only here, once every element is already held in memory.
    const double cpu0 = prosessor();
    const auto t0 = std::chrono::steady_clock::now();
    if (init_dgn2zera(argv[2], elementer.c_str(), &hode, (MdlFunctionP)&c_txt) != 0)
        return 1;
    Leser l;
    for (long i = 0; i < antall; i++) {
        fyll(l);
        perf_dgn2zera(nullptr, nullptr);
    }
    // exit_dgn2zera is inside the timed span because it finishes the output file. The temporary
    // element file is removed afterwards, whatever rc is.
    int rc = exit_dgn2zera(rapport.c_str(), ut.c_str(), elementer.c_str(), argv[2], "", "", (MdlFunctionP)&c_txt);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = prosessor() - cpu0;
    std::error_code ec;
    std::filesystem::remove(elementer, ec);
    if (rc != 0) {
        fprintf(stderr, "export_floor: exit_dgn2zera gave %d\n", rc);
        return 1;
    }
    printf("writer alone: %.3f s wall, %.3f s processor, %ld elements, %ld bytes\n", wall, cpu, antall,
           long(std::filesystem::file_size(ut)));
    return 0;
}
