// Pick lists built from the active design: symbology models of a level
// list, and the fonts and text styles of the host's own combo boxes.
#include <cstdio>
#include <iterator>

#include "app/mdllevellist.h"
#include "app_int.h"
#include "dgn/mdlcell.h"
#include "sys/mdlsys.h"

namespace {

// Appends one row at the end (row -1), with text and value in column 0; if the insert fails, no
// row is added and nothing is reported.
void appendRow(ListModel *model, const char *text, long value)
{
    int r = mdlListModel_insertRow(model, -1);
    if (r < 0)
        return;
    mdlListModel_setCellText(model, r, 0, text);
    mdlListModel_setCellValue(model, r, 0, value);
}

void appendNumbers(ListModel *model, int last)
{
    // The bound is inclusive: appendNumbers(model, 3) adds rows "0" to "3", four rows with values
    // 0 to 3.
    for (int i = 0; i <= last; i++) {
        char text[16];
        snprintf(text, sizeof text, "%d", i);
        appendRow(model, text, i);
    }
}

void appendNamedStyles(ListModel *model, DgnModelRefP dgn)
{
    int32_t numbers[1024];
    const int n = mdlhost_lineStyleNumbers(dgn, numbers, int(std::size(numbers)));
    for (int i = 0; i < n; i++) {
        char name[MDLHOST_MAX_LINESTYLENAME + 1];
        // A named style's value is its number negated, so style 12 is stored as -12; styles whose
        // name can't be read get no row.
        if (mdlLineStyle_getName(name, sizeof name, dgn, numbers[i]) == 0)
            appendRow(model, name, -long(numbers[i]));
    }
}

int appendFont(const MdlFontInfo *font, void *arg)
{
    char text[MDLHOST_MAX_FONTNAME + 16];
    // The row reads as number then name, so font 3 named "X" shows "3 X", and its value is the
    // plain number 3.
    snprintf(text, sizeof text, "%u %s", font->number, font->name);
    appendRow(static_cast<ListModel *>(arg), text, long(font->number));
    return 0;
}

void fillFonts(ListModel *model) { mdlFontMgr_traverseAvailableFonts(appendFont, model); }

void fillTextStyles(ListModel *model)
{
    int32_t ids[1024];
    // The caller's mdlErrno is kept and put back, so failed lookups here leave it as it was.
    const int saved = mdlErrno;
    const int n = mdlhost_textStyleIds(0, ids, int(std::size(ids)));
    for (int i = 0; i < n; i++) {
        char16_t wide[MDLHOST_MAX_TEXTSTYLENAME + 1];
        char name[MDLHOST_MAX_TEXTSTYLENAME + 1];
        if (mdlTextStyle_getName(wide, MDLHOST_MAX_TEXTSTYLENAME + 1, 0, ids[i]) != 0)
            continue;
        // Names come back as UTF-16 and are converted to multibyte for the row text.
        mdlCnv_convertUnicodeToMultibyte(wide, -1, name, sizeof name);
        appendRow(model, name, ids[i]);
    }
    mdlErrno = saved; // no design open is no style, not an error
}

} // namespace

// The host's combo boxes take their rows from the design files through
// this floor, the lowest that sees both.
void mdlhost::startLevelLists()
{
    mdlhost_setHostListFiller(COMBOBOXID_Fonts, fillFonts);
    mdlhost_setHostListFiller(COMBOBOXID_TextStyles, fillTextStyles);
}

ListModel *mdlLevelList_createSymbologyModel(DgnModelRefP model, int kind)
{
    // Any other kind returns null before a list is created.
    if (kind != LEVELLIST_COLOR && kind != LEVELLIST_STYLE && kind != LEVELLIST_WEIGHT)
        return nullptr;
    ListModel *list = mdlListModel_create(1);
    if (list == nullptr)
        return nullptr;
    // The first row is always "ByLevel": its value is STYLE_BYLEVEL for a style list and -1 for
    // colour and weight.
    appendRow(list, "ByLevel", kind == LEVELLIST_STYLE ? long(STYLE_BYLEVEL) : -1L);
    if (kind == LEVELLIST_COLOR) {
        appendNumbers(list, MDLHOST_MAX_COLOR);
    } else if (kind == LEVELLIST_WEIGHT) {
        appendNumbers(list, MDLHOST_MAX_WEIGHT);
    } else {
        appendNumbers(list, MDLHOST_MAX_STANDARD_STYLE);
        // Errors from the named-style lookups are hidden, so the list still holds at least the
        // numbered styles.
        const int saved = mdlErrno;
        appendNamedStyles(list, model);
        mdlErrno = saved;
    }
    return list;
}

int mdlhost_listModelRowOfValue(const ListModel *listModel, long value)
{
    const int rows = mdlListModel_getRowCount(listModel);
    // Finds the first row whose column-0 value matches, skipping rows whose value can't be read,
    // and returns -1 if none matches; in a colour list, -1 finds row 0 ("ByLevel") and 5 finds row
    // 6.
    for (int r = 0; r < rows; r++) {
        long v = 0;
        if (mdlListModel_getCellValue(listModel, r, 0, &v) == 0 && v == value)
            return r;
    }
    return -1;
}
