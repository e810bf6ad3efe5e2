// The canonical dump of the element record: every field of Elm that the
// element writer may read, one "name value" a line.  Texts are quoted with
// a backslash, a quote and every byte outside printable ASCII as \xNN;
// numbers keep all their digits.  kartdump prints it, and the golden files
// of engine/testdata/golden hold it, so a change shows in both.
#include "elementdump.h"

#include <cstdio>

#include "kartmotor.h"

namespace {

void tekst(std::string &dump, const char *navn, const char *s, size_t max)
{
    dump += navn;
    dump += " \"";
    for (size_t i = 0; i < max && s[i] != '\0'; i++) {
        unsigned char c = (unsigned char)s[i];
        char b[8];
        if (c == '\\' || c == '"' || c < 0x20 || c >= 0x7F) {
            snprintf(b, sizeof b, "\\x%02X", c);
            dump += b;
        } else {
            dump += (char)c;
        }
    }
    dump += "\"\n";
}

void tall(std::string &dump, const char *navn, double v)
{
    char b[64];
    snprintf(b, sizeof b, "%s %.17g\n", navn, v);
    dump += b;
}

void heltall(std::string &dump, const char *navn, long v)
{
    char b[64];
    snprintf(b, sizeof b, "%s %ld\n", navn, v);
    dump += b;
}

void punkt(std::string &dump, int i)
{
    char b[128];
    snprintf(b, sizeof b, "  %d: %.17g %.17g %.17g kp %d\n", i, Elm.N[i], Elm.E[i], Elm.H[i], Elm.kp[i]);
    dump += b;
}

} // namespace

// Everything of Elm the element writer may read.  Arrays only as far as
// their counts go, the extent only with points: beyond that they hold what
// an earlier element left.
void elementdump(std::string &dump)
{
    heltall(dump, "element type", Elm.type);
    heltall(dump, "mode", Elm.mode);
    heltall(dump, "serial", Elm.serial);
    heltall(dump, "themeCount", Elm.themeCount);
    int temaer = Elm.themeCount < 1 ? 1 : (Elm.themeCount > ZERA_MAX_THEMES ? ZERA_MAX_THEMES : Elm.themeCount);
    for (int i = 0; i < temaer; i++) {
        tekst(dump, "theme", Elm.theme[i], ZERA_THEME_LEN);
        tekst(dump, "themeCode", Elm.themeCode[i], ZERA_THEMECODE_LEN);
        if (i < Elm.themeCount)
            heltall(dump, "matchRow", Elm.matchRow[i]);
    }
    tekst(dump, "level", Elm.level, ZERA_NAME_LEN);
    tall(dump, "enhet", Elm.enhet);
    tekst(dump, "medium", Elm.medium, sizeof Elm.medium);
    for (int i = 0; i < ZERA_KVALITET_COUNT; i++)
        heltall(dump, "kvalitet", Elm.kvalitet[i]);
    heltall(dump, "dato", Elm.dato);
    tall(dump, "hoyde", Elm.hoyde);
    tall(dump, "hob", Elm.hob);
    heltall(dump, "komm", Elm.komm);
    tekst(dump, "href", Elm.href, sizeof Elm.href);
    tekst(dump, "status", Elm.status, sizeof Elm.status);
    tekst(dump, "objtype", Elm.objtype, ZERA_NAME_LEN);
    heltall(dump, "ut", Elm.ut);
    heltall(dump, "edit", Elm.edit);
    tall(dump, "flytt0", Elm.flytt[0]);
    tall(dump, "flytt1", Elm.flytt[1]);
    tall(dump, "angle", Elm.angle);
    tall(dump, "dim0", Elm.dim[0]);
    tall(dump, "dim1", Elm.dim[1]);
    heltall(dump, "glatt", Elm.glatt);
    heltall(dump, "pointCount", Elm.pointCount);
    for (int i = 0; i < Elm.pointCount && i < ZERA_MAX_POINTS; i++)
        punkt(dump, i);
    if ((Elm.type == ZERA_BUEP || Elm.type == ZERA_SIRKELP) && Elm.pointCount == 3)
        punkt(dump, 3); // the centre
    if (Elm.pointCount > 0)
        for (int i = 0; i < 6; i++)
            tall(dump, "extent", Elm.extent[i]);
    tall(dump, "radius", Elm.radius);
    heltall(dump, "storbue", Elm.storbue);
    tall(dump, "klotrad1", Elm.klotrad1);
    tall(dump, "klotrad2", Elm.klotrad2);
    tall(dump, "klotpar", Elm.klotpar);
    tekst(dump, "text", Elm.text, ZERA_TEXT_LEN);
    heltall(dump, "sameHeight", Elm.sameHeight);
    heltall(dump, "hasHoyde", Elm.hasHoyde);
    tekst(dump, "rest", Elm.rest, ZERA_REST_LEN);
    heltall(dump, "restLen", Elm.restLen);
    heltall(dump, "style", Elm.style);
    for (int i = 0; i < Elm.symbolCount && i < ZERA_MAX_SYMBOLS; i++)
        tekst(dump, "symbol", Elm.symbol[i], ZERA_SYMBOL_LEN);
    heltall(dump, "colour", Elm.colour);
    heltall(dump, "weight", Elm.weight);
    std::string celle;
    for (int i = 0; i < ZERA_CELL_LEN && Elm.cell[i] != 0; i++)
        celle += Elm.cell[i] < 0x80 ? (char)Elm.cell[i] : '?';
    tekst(dump, "cell", celle.c_str(), celle.size());
    tall(dump, "cellScaleX", Elm.cellScaleX);
    tall(dump, "cellScaleY", Elm.cellScaleY);
    heltall(dump, "font", Elm.font);
    for (int i = 0; i < Elm.refCount && i < ZERA_MAX_REFS; i++) {
        char b[64];
        snprintf(b, sizeof b, "ref %d group %d\n", Elm.ref[i], Elm.refGroup[i]);
        dump += b;
    }
    dump += "\n";
}

