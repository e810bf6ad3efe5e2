// dgndump: prints each element of a design file the way the host reads it,
// for anyone who must see why a file converts as it does: its record (type,
// size, level, symbology, range and points or text), its linkages word by
// word, its database links and the features they name; a complex element's
// components below it, indented.
//
//   dgndump DESIGN-FILE
//
// Exit status 0, 1 when the file cannot be opened, 2 for a bad command line.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "mdlhost.h"

namespace {

// Prints each element of a design file as lines of text. main walks the file by position, reads
// each element descriptor and passes it to element, which prints the header, range, geometry,
// linkages, database links and features. It then recurses into the descriptor's components one
// level deeper. Each line is built up in linje by skriv and sent out by ferdig, so every printed
// line is one skriv sequence closed by one ferdig.
std::string linje;

void skriv(const char *format, ...) __attribute__((format(printf, 1, 2)));
void skriv(const char *format, ...)
{
    // Each call's output is cut to 511 characters by vsnprintf; longer texts are truncated, not
    // split.
    char b[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(b, sizeof b, format, ap);
    va_end(ap);
    linje += b;
}

// The line so far, to the terminal in UTF-8 (texts are ISO 8859-1).
void ferdig()
{
    linje += '\n';
    mdlhost_terminalPuts(stdout, linje.c_str());
    linje.clear();
}

void punkter(const DPoint3d *p, int n, const char *inn)
{
    for (int i = 0; i < n; i++) {
        skriv("%s  %d: %.17g %.17g %.17g", inn, i, p[i].x, p[i].y, p[i].z);
        ferdig();
    }
}

void element(const MSElementDescr *d, DgnModelRefP modell, int dybde)
{
    // Two spaces per level: a component at depth 2 gets four leading spaces on each of its lines.
    const std::string inn(2 * (size_t)dybde, ' ');
    const MSElement *el = &d->el;
    uint32_t nivaa = 0, gruppe = 0, klasse = 0, farge = 0, vekt = 0, fyll = 0;
    int32_t stil = 0;
    mdlElement_getProperties(&nivaa, &gruppe, &klasse, nullptr, nullptr, nullptr, nullptr, nullptr, el);
    mdlElement_getSymbology(&farge, &vekt, &stil, el);
    // Only top-level elements show their file position; components are identified by their
    // indentation under it.
    if (dybde == 0)
        skriv("%s@%u ", inn.c_str(), d->h.filePos);
    else
        skriv("%s", inn.c_str());
    // The size from mdlElement_size is halved before printing under the label "words".
    skriv("type %d words %d id %llu level %u group %u class %u colour %u weight %u style %d",
          mdlElement_getType(el), mdlElement_size(el) / 2, (unsigned long long)mdlElement_getID(el), nivaa, gruppe,
          klasse, farge, vekt, stil);
    if (mdlElement_isFilled(el, &fyll))
        skriv(" filled %u", fyll);
    ferdig();

    DRange3d r;
    if (mdlElement_extractRange(&r, el) == 0) {
        skriv("%s  range %.17g %.17g %.17g  %.17g %.17g %.17g", inn.c_str(), r.low.x, r.low.y, r.low.z, r.high.x,
              r.high.y, r.high.z);
        ferdig();
    }
    const int type = mdlElement_getType(el);
    // Only one geometry branch runs: an element with a point count prints points even if it is
    // also text or an arc.
    if (mdlLinear_getPointCount(el) > 0) {
        // Static so the MAX_VERTICES buffer is not on the stack of every recursive call; it is
        // fully printed before element recurses, so reuse at deeper levels does no harm.
        static DPoint3d p[MAX_VERTICES];
        int n = 0;
        if (mdlLinear_extract(p, &n, el, modell) == 0) {
            skriv("%s  points %d", inn.c_str(), n);
            ferdig();
            punkter(p, n, inn.c_str());
        }
    } else if (type == TEXT_ELM) {
        // One extra byte for the terminator; it starts empty so a partial extract still prints a
        // terminated string.
        char tekst[MDLHOST_MAX_TEXT + 1] = "";
        DPoint3d o{0, 0, 0};
        if (mdlText_extract(tekst, sizeof tekst, &o, nullptr, nullptr, nullptr, el) == 0) {
            skriv("%s  text \"%s\" at %.17g %.17g %.17g", inn.c_str(), tekst, o.x, o.y, o.z);
            ferdig();
        }
    } else if (type == ARC_ELM || type == ELLIPSE_ELM) {
        double start = 0, sveip = 0, a1 = 0, a2 = 0;
        DPoint3d sentrum{0, 0, 0};
        if (mdlArc_extract(nullptr, &start, &sveip, &a1, &a2, nullptr, &sentrum, el) == 0) {
            skriv("%s  centre %.17g %.17g %.17g axes %.17g %.17g start %.17g sweep %.17g", inn.c_str(), sentrum.x,
                  sentrum.y, sentrum.z, a1, a2, start, sveip);
            ferdig();
        }
    }

    // Linkages word by word, then what the host reads of them.
    for (int i = 0;; i++) {
        const uint16_t *l = nullptr;
        int ord = 0;
        if (mdlLinkage_findByID(&l, &ord, el, -1, i) != 0 || l == nullptr)
            break;
        // l[1] is printed as the linkage's ID, and the word dump that follows starts at l[0], so
        // the header words are included in the count.
        skriv("%s  linkage 0x%04X words %d:", inn.c_str(), l[1], ord);
        for (int w = 0; w < ord; w++)
            skriv(" %04X", l[w]);
        ferdig();
    }
    DatabaseLink *lenker = nullptr;
    int antall = 0;
    if (mdlDB_extractLinkages(&lenker, &antall, el) == 0)
        for (int i = 0; i < antall; i++) {
            skriv("%s  database link type %d entity %d mslink %ld properties %d", inn.c_str(), lenker[i].linkageType,
                  lenker[i].entityNumber, lenker[i].mslink, lenker[i].properties);
            if (lenker[i].tableName[0] != '\0')
                skriv(" table %s", lenker[i].tableName);
            ferdig();
        }
    dlmSystem_mdlFree(lenker);
    long *egenskaper = nullptr;
    antall = 0;
    // The features line is skipped when the list is empty, not printed bare.
    if (mdlMap_allElementFeatures(el, &egenskaper, &antall) == 0 && antall > 0) {
        skriv("%s  features", inn.c_str());
        for (int i = 0; i < antall; i++)
            skriv(" %ld", egenskaper[i]);
        ferdig();
    }
    dlmSystem_mdlFree(egenskaper);

    // Components are printed after all of the parent's lines, each one level deeper.
    for (const MSElementDescr *k = d->h.firstElem; k != nullptr; k = k->h.next)
        element(k, modell, dybde + 1);
}

} // namespace

int main(int argc, char **argv)
{
    // The host is set up before the argument check, so the usage message also goes out after
    // initialization.
    mdlhost_initialize();
    if (argc != 2) {
        fprintf(stderr, "usage: %s DESIGN-FILE\n", argv[0]);
        return 2;
    }
    DgnModelRefP modell = 0;
    if (mdlWorkDgn_openFile(&modell, argv[1], 1) != 0) {
        fprintf(stderr, "dgndump: %s cannot be opened as a design file\n", argv[1]);
        return 1;
    }
    // Positions start at 1 and run to the model's end-of-file value.
    for (uint32_t pos = 1; pos < mdlModelRef_getEof(modell);) {
        MSElementDescr *d = nullptr;
        uint32_t neste = pos + 1;
        // Only a nonzero return that also yields a descriptor counts as an element to print;
        // anything else is skipped silently.
        if (mdlElmdscr_read(&d, pos, modell, 0, &neste) != 0 && d != nullptr) {
            element(d, modell, 0);
            mdlElmdscr_freeAll(&d);
        }
        // If the reader does not move neste past pos, the scan steps one position on, so a bad
        // record cannot stall the loop.
        pos = neste > pos ? neste : pos + 1;
    }
    mdlWorkDgn_closeFile(modell);
    return 0;
}
