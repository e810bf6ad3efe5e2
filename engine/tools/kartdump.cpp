// kartdump: shows what the engine makes of a ZERA file, for anyone who must
// see why a file converts as it does.  Each element the import hands over is
// printed in the canonical dump (elementdump.h): its type, serial, themes
// and keys, and its coordinates.
//
//   kartdump ZERA-FILE [THEME-FILE]
//
// With a theme table each element comes as the application gets it, once
// per matched theme (an unknown theme once, unmatched); without one as the
// GIS build gets it, with the themes of the file and nothing matched.  The
// engine's messages go to standard error.  Exit status 0, 1 when the import
// failed, 2 for a bad command line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "elementdump.h"
#include "kartmotor.h"
#include "kartmotor_tjenester.h"
#include "mdlhost.h"

namespace {

std::string ut;

int skrivElement(void)
{
    ut.clear();
    elementdump(ut);
    fwrite(ut.data(), 1, ut.size(), stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    mdlhost_initialize();
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: %s ZERA-FILE [THEME-FILE]\n", argv[0]);
        return 2;
    }
    const char *rsc = getenv("ZVZERA_RSC");
    MdlDesc *app = mdlhost_registerApplication("ZVZERA", rsc ? rsc : ZERA_RSC_PATH);
    if (app == nullptr) {
        fprintf(stderr, "kartdump: the application could not be registered\n");
        return 1;
    }
    mdlhost_setCurrMdlDesc(app);

    // The import writes its report; here it goes to a folder of its own,
    // removed at the end.
    std::error_code ec;
    std::string mappe = (std::filesystem::temp_directory_path(ec) / "kartdump-XXXXXX").string();
    if (ec || mkdtemp(mappe.data()) == nullptr) {
        fprintf(stderr, "kartdump: no temporary folder\n");
        return 1;
    }
    const std::string rapport = mappe + "/import.log";

    const bool tabell = argc == 3;
    geoGraphics = tabell ? 0 : 1;
    lagreNivaa4 = 1;
    settXML(0);
    mdlhost_setActiveDesignFile("");
    int rc = perf_zera2dgn(argv[1], tabell ? argv[2] : "", rapport.c_str(), "", tabell ? 1 : 0,
                           (MdlFunctionP)&skrivElement, nullptr, (MdlFunctionP)&c_txt, nullptr);
    fflush(stdout);
    mdlhost_terminalPuts(stderr, mdlhost_textWindow());
    std::filesystem::remove_all(mappe, ec);
    return rc == 0 ? 0 : 1;
}
