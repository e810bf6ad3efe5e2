// Form data and page templates.
//
//   form data          create, destroy, insert
//   placeholder fill   the scanner and the value printer
//   text elements      the modify callback, page template cells, master files
//   standard values    file name, date and time, logo
//   spreadsheet        the form data sent through the DDE conversation
#include "zvlibmatlist.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zvlibcell.h"
#include "zvlibelement.h"
#include "zvliberror.h"
#include "zvlibmain.h"
#include "zvlibmem.h"
#include "zvlibtext.h"
#include "zvlibutil.h"
#include "zvlibwin32.h"

// Keeps form data as a head node followed by a linked list of named columns, each holding one
// typed value per index, and fills text templates from it. Callers create the head, insert values
// by column name and index, then fill a template string, rewrite the text elements of a page cell
// or of a master file's level, or, in spreadsheet mode, send each filled value through the DDE
// conversation. The scanner replaces each placeholder (an optional index run, a printf-style
// format, then a fixed-length name) with the matching column's value. An element column instead
// yields an element that is placed in the text's box. The head's single value records the index
// count and name length that every later call reads.
static_assert(sizeof(ZvlibFormValue) == 16, "a value entry is 16 bytes");

namespace {

// Message list and entry numbers handed to the allocation and message-box helpers.
constexpr int MSG_LIST = 20005;
constexpr int MEM_ENTRY = 14;
constexpr int BADINDEX_ENTRY = 15;
constexpr int BADINDEX_STYLE = 17;
// Index runs longer than this cannot name a value of any form data.
constexpr int INDEX_RUN_MAX = 9;
// Width and precision are kept well inside the result's capacity.
constexpr long FORMAT_NUMBER_MAX = ZVLIB_MATLIST_TEXT_LEN;

// The print settings' paper and margins (f64 at these offsets of the
// shared 840-byte record), master units.
constexpr size_t PAPER_WIDTH_AT = 8;
constexpr size_t PAPER_HEIGHT_AT = 16;
constexpr size_t LEFT_MARGIN_AT = 24;
constexpr size_t RIGHT_MARGIN_AT = 32;
constexpr size_t TOP_MARGIN_AT = 40;
constexpr size_t BOTTOM_MARGIN_AT = 48;

// The logo of zvlibMatList_insertLogoExt: one pair for the process.
char logoCellName[ZVLIB_PATH_LEN] = "LOGO";
char logoCellLibrary[ZVLIB_PATH_LEN] = "logo.cel";

// The head node's only value keeps the index count in head[0] and the name length in head[1], both
// set by zvlibMatList_createFormDataArray.
int headIndexCount(const ZvlibFormData *fd) { return fd->values[0].head[0]; }
int headNameLength(const ZvlibFormData *fd) { return fd->values[0].head[1]; }

// On failure the helper reports through the message list and returns null; callers here check for
// null.
void *allocate(size_t size) { return zvlibMem_mallocRscErrorPrintf(size, MSG_LIST, MEM_ENTRY); }

// For a text column each of the indexCount string pointers is freed before the arrays. Other types
// hold no owned memory per index.
void freeColumn(ZvlibFormData *column, int indexCount)
{
    if (column->type == ZVLIB_FORM_TEXT && column->values != nullptr)
        for (int i = 0; i < indexCount; i++)
            dlmSystem_mdlFree(column->values[i].s);
    dlmSystem_mdlFree(column->values);
    dlmSystem_mdlFree(column->isSet);
    dlmSystem_mdlFree(column->name);
    dlmSystem_mdlFree(column);
}

// The first Latin-1 letter ends a placeholder's format and starts its name, so an accented letter
// also counts.
bool isLetter(char c) { return zvlib::isLatin1Letter(static_cast<unsigned char>(c)); }

// --- the scanner ---------------------------------------------------------------

// Appends to a bounded result; false once something did not fit.
struct Out {
    char *text;
    size_t size;
    size_t used = 0;
    bool cut = false;

    void add(const char *s, size_t n)
    {
        if (cut)
            return;
        // One byte is kept for the terminator. Example: size 8, used 5, n 4 leaves room for 2
        // characters, so 2 are copied and cut is set.
        if (n >= size - used) {
            n = size - used - 1;
            cut = true;
        }
        memcpy(text + used, s, n);
        used += n;
        text[used] = '\0';
    }
    void add(char c) { add(&c, 1); }
};

// A print format as printf takes it: '%', flags, width, ".precision".
// False for any other character or a number past FORMAT_NUMBER_MAX, so
// that no template reaches a conversion that reads arguments of its own.
bool checkFormat(const char *f, size_t n)
{
    // Index 0 is the '%'. Example: "%-08.3" takes flags "-0", width 8, '.', precision 3 and ends
    // at n. "%5.2.1" stops at the second '.', and "%*" stops at '*'; both fail because i != n.
    size_t i = 1;
    while (i < n && strchr("-+ #0", f[i]) != nullptr)
        i++;
    for (int part = 0; part < 2; part++) {
        long number = 0;
        while (i < n && f[i] >= '0' && f[i] <= '9') {
            number = number * 10 + (f[i] - '0');
            if (number > FORMAT_NUMBER_MAX)
                return false;
            i++;
        }
        if (part == 0 && i < n && f[i] == '.')
            i++;
        else
            break;
    }
    return i == n;
}

// Prints one value of column at index with format (terminated, '%' first).
void printValue(Out &out, const ZvlibFormData *column, int index, const char *format)
{
    // conversion holds the checked format plus one conversion letter; value is limited to the
    // form's text length.
    char conversion[ZVLIB_MATLIST_FORMAT_MAX + 4];
    char value[ZVLIB_MATLIST_TEXT_LEN];
    const ZvlibFormValue &v = column->values[index];
    int n = -1;
    // The column type picks the letter appended to the format. For example, "%6.2" on a double
    // column becomes "%6.2f", and a value of 3.14159 prints as "  3.14".
    switch (column->type) {
    case ZVLIB_FORM_DOUBLE:
        snprintf(conversion, sizeof conversion, "%sf", format);
        n = snprintf(value, sizeof value, conversion, v.d);
        break;
    case ZVLIB_FORM_INT:
        snprintf(conversion, sizeof conversion, "%sd", format);
        n = snprintf(value, sizeof value, conversion, int(v.i));
        break;
    case ZVLIB_FORM_TEXT:
        snprintf(conversion, sizeof conversion, "%ss", format);
        n = snprintf(value, sizeof value, conversion, v.s != nullptr ? v.s : "");
        break;
    case ZVLIB_FORM_CHAR:
        snprintf(conversion, sizeof conversion, "%sc", format);
        n = snprintf(value, sizeof value, conversion, v.c);
        break;
    default: return;
    }
    // An encoding error marks the result cut, so the caller reports it as too long.
    if (n < 0) {
        out.cut = true;
        return;
    }
    // snprintf returns the untruncated length. When that length is beyond the buffer, the
    // truncated text is still appended and the result is marked cut.
    if (size_t(n) >= sizeof value) {
        out.add(value, sizeof value - 1);
        out.cut = true;
        return;
    }
    // %c of a zero byte prints one: a text never holds it.
    size_t len = strnlen(value, size_t(n));
    out.add(value, len);
}

// userValue is an int widened to a pointer. A direct value of 1 calls the function pointer itself;
// any other value goes through the host's call helper with the argument signature "IPPPDD" (int,
// three pointers, two doubles).
int callElementFunction(const ZvlibFormElement &e, int index, const char *name, MSElementDescr **element,
                        double width, double height)
{
    void *user = reinterpret_cast<void *>(static_cast<intptr_t>(e.userValue));
    if (e.direct == 1)
        return e.function(index, name, element, user, width, height);
    return dlmSystem_callAnyFunction(mdlSystem_getCurrMdlDesc(), reinterpret_cast<MdlFunctionP>(e.function),
                                     "IPPPDD", index, name, element, user, width, height);
}

// The result holds the template with each placeholder replaced. The return value is the type of
// the last matched column, or NOMATCH when none matched. It is ELEMENT as soon as an element
// column matches, TOOLONG when the result was cut, and BADINDEX or MALFORMED when a placeholder is
// rejected.
int fill(const char *templateText, ZvlibFormData *formData, char *result, size_t resultSize,
         MSElementDescr **element, double width, double height, int indexParsing)
{
    Out out{result, resultSize};
    result[0] = '\0';
    if (formData == nullptr || templateText == nullptr)
        return ZVLIB_MATLIST_NOMATCH;
    const int indexCount = headIndexCount(formData);
    const size_t nameLength = size_t(headNameLength(formData));
    int code = ZVLIB_MATLIST_NOMATCH;
    const char *p = templateText;
    while (*p != '\0') {
        if (*p != '%') {
            const char *q = p;
            while (*q != '\0' && *q != '%')
                q++;
            out.add(p, size_t(q - p));
            p = q;
            continue;
        }
        // "%%" yields one literal '%' and is never read as a placeholder.
        if (p[1] == '%') {
            out.add('%');
            p += 2;
            continue;
        }
        // The index run, then the format from the character after it (or
        // from the '%' itself without a run) up to the first letter.
        long index = 0;
        // Without an index run the format starts at the '%' itself and the index is 0. Example:
        // "%6.2len" with a name length of 3 gives format "%6.2", name "len" and index 0.
        const char *formatAt = p;
        // The run is only read when indexParsing is set. Example: "%3%6.2len" gives run "3", so
        // index 2 (runs count from 1), and the format starts at the second '%'.
        if (indexParsing && (isdigit(static_cast<unsigned char>(p[1])) || p[1] == '-')) {
            // The run's number as atoi reads it (a sign, then digits up to
            // the first other character), taken without its sign.
            const char *q = p + 1;
            const char *digits = *q == '-' ? q + 1 : q;
            long number = 0;
            bool tooLong = false, inNumber = true;
            // The whole run of digits and '-' is consumed. Only the first digit group after an
            // optional leading '-' counts. Run "-3" gives 3 (index 2), and "1-2" gives 1 (index
            // 0).
            for (; isdigit(static_cast<unsigned char>(*q)) || *q == '-'; q++) {
                if (q - (p + 1) >= INDEX_RUN_MAX)
                    tooLong = true;
                else if (q >= digits && inNumber && isdigit(static_cast<unsigned char>(*q)))
                    number = number * 10 + (*q - '0');
                else if (q >= digits)
                    inNumber = false;
            }
            // A run of more than INDEX_RUN_MAX characters becomes index -1, so it fails the range
            // check below and is shown as index 0.
            index = tooLong ? -1 : number - 1;
            formatAt = q;
        }
        const char *nameAt = formatAt;
        while (*nameAt != '\0' && !isLetter(*nameAt))
            nameAt++;
        // The text of the placeholder from its format on, for the box.
        char shown[ZVLIB_MATLIST_FORMAT_MAX + 2 + ZVLIB_PATH_LEN];
        // shown holds the format and the name as written in the template, cut at the template's
        // end, for the message box.
        size_t shownLength = size_t(nameAt - formatAt) + nameLength;
        zvlib::copyText(shown, sizeof shown, std::string_view(formatAt, strnlen(formatAt, shownLength)));
        // A bad index stops the whole fill, and the message box shows the 1-based index and the
        // allowed count.
        if (index < 0 || index >= indexCount) {
            zvlibError_rscMsgBoxPrintf(BADINDEX_STYLE, MSG_LIST, BADINDEX_ENTRY, int(index + 1),
                                       shown, indexCount);
            return ZVLIB_MATLIST_BADINDEX;
        }
        // The format, led by one '%' whether the template wrote it or not.
        char format[ZVLIB_MATLIST_FORMAT_MAX + 2];
        size_t formatLength = size_t(nameAt - formatAt);
        // A placeholder with no letter after it, or a format longer than ZVLIB_MATLIST_FORMAT_MAX,
        // is malformed.
        if (*nameAt == '\0' || formatLength > ZVLIB_MATLIST_FORMAT_MAX)
            return ZVLIB_MATLIST_MALFORMED;
        size_t f = 0;
        // A format that starts after an index run with a character other than '%', as in "%3
        // 5len", gets a '%' added so it reads "% 5".
        if (formatAt[0] != '%')
            format[f++] = '%';
        memcpy(format + f, formatAt, formatLength);
        format[f + formatLength] = '\0';
        if (!checkFormat(format, f + formatLength))
            return ZVLIB_MATLIST_MALFORMED;
        // The template must still hold nameLength characters from the name's start, or the name
        // would run past its end.
        if (strnlen(nameAt, nameLength) < nameLength)
            return ZVLIB_MATLIST_MALFORMED;
        // A column matches only when its name is exactly nameLength long and equals the template's
        // nameLength characters at nameAt.
        for (ZvlibFormData *c = formData->next; c != nullptr; c = c->next) {
            if (strncmp(c->name, nameAt, nameLength) != 0 || strlen(c->name) != nameLength)
                continue;
            // An element column ends the fill. Its function is called only when the entry is set
            // and the caller passed an element slot, and any text after this placeholder is not
            // scanned.
            if (c->type == ZVLIB_FORM_ELEMENT) {
                const ZvlibFormElement &e = c->values[index].e;
                if (c->isSet[index] && element != nullptr && e.function != nullptr)
                    callElementFunction(e, int(index), c->name, element, width, height);
                return out.cut ? ZVLIB_MATLIST_TOOLONG : ZVLIB_MATLIST_ELEMENT;
            }
            // An unset entry still counts as a match but adds nothing to the result.
            code = c->type;
            if (c->isSet[index])
                printValue(out, c, int(index), format);
        }
        // The scan resumes right after the name, so text after the name is copied as it stands.
        p = nameAt + nameLength;
    }
    return out.cut ? ZVLIB_MATLIST_TOOLONG : code;
}

// --- text elements ---------------------------------------------------------------

double distance(const DPoint3d &a, const DPoint3d &b)
{
    // Straight-line distance in three dimensions, built from two nested hypot calls.
    return std::hypot(std::hypot(b.x - a.x, b.y - a.y), b.z - a.z);
}

// The text rebuilt in place with text (ISO 8859-1); 1, or 2 when the host
// refuses it.
int rebuildText(MSElement *element, DgnModelRefP model, const char *text)
{
    DPoint3d origin{};
    RotMatrix rotation{};
    TextParamWide params{};
    // The origin, rotation and text parameters come from the old element. The new text is built
    // with the old element as its template and then copied over it, so it keeps its place and
    // style.
    if (mdlText_extract(nullptr, 0, &origin, &rotation, &params, nullptr, element) != 0)
        return MODIFY_STATUS_ERROR;
    const char16_t *wide = zvlibUtil_convertToUnicodeText(text);
    MSElement rebuilt{};
    if (wide == nullptr || mdlText_createWide(&rebuilt, element, wide, &origin, &rotation, model, &params) != 0)
        return MODIFY_STATUS_ERROR;
    if (mdlElement_memcpy(element, &rebuilt) != 0)
        return MODIFY_STATUS_ERROR;
    return MODIFY_STATUS_MODIFY;
}

// A text node of one line per part of text, in the old text's place.
int makeTextNode(MSElement *element, DgnModelRefP model, const char *text, double height,
                 MSElementDescr **newDscr)
{
    DPoint3d origin{};
    RotMatrix rotation{};
    TextParamWide params{};
    if (mdlText_extract(nullptr, 0, &origin, &rotation, &params, nullptr, element) != 0)
        return MODIFY_STATUS_ERROR;
    // Lines are spaced half the text box height apart.
    params.lineSpacing = height / 2;
    std::vector<std::u16string> lines;
    // The text is split at each '\n', and each byte is widened to one UTF-16 unit, which is its
    // Latin-1 code point. "a\nb\n" gives three lines: "a", "b" and "".
    for (const char *p = text;;) {
        const char *end = strchr(p, '\n');
        size_t n = end ? size_t(end - p) : strlen(p);
        std::u16string line;
        for (size_t i = 0; i < n; i++)
            line.push_back(char16_t(static_cast<unsigned char>(p[i])));
        lines.push_back(line);
        if (end == nullptr)
            break;
        p = end + 1;
    }
    // The pointers point into lines, which is not changed again before the node is built.
    std::vector<const char16_t *> pointers;
    for (const std::u16string &line : lines)
        pointers.push_back(line.c_str());
    const int count = int(pointers.size());
    MSElementDescr *node = nullptr;
    if (mdlTextNode_createWithStrings(&node, element, pointers.data(), count, &origin, &rotation, &params, model) != 0 ||
        node == nullptr)
        return MODIFY_STATUS_ERROR;
    *newDscr = node;
    return MODIFY_STATUS_REPLACEDSCR;
}

int fillTextElement(MSElement *element, ZvlibFormData *formData, DgnModelRefP model, MSElementDescr **newDscr)
{
    // Only text elements are filled; anything else is left unchanged.
    if (element == nullptr || mdlElement_getType(element) != TEXT_ELM)
        return MODIFY_STATUS_NOCHANGE;
    zvlibUtil_updateHourGlass();
    char text[MDLHOST_MAX_TEXT + 1];
    DPoint3d box[4]{};
    if (mdlText_extract(text, sizeof text, nullptr, nullptr, nullptr, nullptr, element) != 0 ||
        mdlText_extractShape(box, element) != 0)
        return MODIFY_STATUS_NOCHANGE;
    // Corners 0–1 of the text's shape give the width and corners 1–2 give the height; an element
    // function receives both.
    const double width = distance(box[0], box[1]);
    const double height = distance(box[1], box[2]);
    char filled[ZVLIB_MATLIST_TEXT_LEN];
    MSElementDescr *inserted = nullptr;
    // Without a newDscr slot no element can be inserted, so fill gets no element pointer.
    int code = fill(text, formData, filled, sizeof filled, newDscr != nullptr ? &inserted : nullptr, width, height, 1);
    // A rejected template leaves the text as it was and frees any element already produced.
    if (code == ZVLIB_MATLIST_BADINDEX || code == ZVLIB_MATLIST_TOOLONG || code == ZVLIB_MATLIST_MALFORMED) {
        if (inserted != nullptr)
            mdlElmdscr_freeAll(&inserted);
        return MODIFY_STATUS_NOCHANGE;
    }
    // The inserted element is fitted into the text's box and replaces the text.
    if (code == ZVLIB_MATLIST_ELEMENT && inserted != nullptr) {
        if (zvlibElemDscr_placeElementDescr(box, 1, inserted) != 0) {
            mdlElmdscr_freeAll(&inserted);
            return MODIFY_STATUS_ERROR;
        }
        *newDscr = inserted;
        return MODIFY_STATUS_REPLACEDSCR;
    }
    // An element placeholder that produced nothing, or an empty result, leaves a single space in
    // place of the text.
    if (code == ZVLIB_MATLIST_ELEMENT || filled[0] == '\0')
        return rebuildText(element, model, " ");
    // Multi-line results become a text node only when a replacement can be handed back. Otherwise
    // the newlines stay inside one text.
    if (strchr(filled, '\n') != nullptr && newDscr != nullptr)
        return makeTextNode(element, model, filled, height, newDscr);
    return rebuildText(element, model, filled);
}

// --- standard values ---------------------------------------------------------------

int logoFunction(int, const char *, MSElementDescr **element, void *, double, double)
{
    // This matches the element function signature. It loads the cell named by the process-wide
    // logo pair at fill time, so the latest zvlibMatList_insertLogoExt call decides which logo is
    // used.
    if (element == nullptr)
        return ZVLIB_FAILURE;
    *element = nullptr;
    if (zvlibCell_loadCellLibraryIfNeeded(logoCellLibrary) != 0)
        return ZVLIB_FAILURE;
    DPoint3d origin{};
    const char16_t *name = zvlibUtil_convertToUnicodeText(logoCellName);
    // A partly built descriptor is freed, so on failure *element is either null or freed.
    if (name == nullptr || mdlCell_getElmDscr(element, &origin, nullptr, 1, nullptr, 0, MDLHOST_NO_MODEL, name) != 0) {
        if (*element != nullptr)
            mdlElmdscr_freeAll(element);
        return ZVLIB_FAILURE;
    }
    return 0;
}

void insertText(ZvlibFormData *formData, const char *name, int index, const char *text)
{
    zvlibMatList_insertValue(formData, name, ZVLIB_FORM_TEXT, index, text);
}

void insertNumber(ZvlibFormData *formData, const char *name, int index, const char *format, int value)
{
    char text[32];
    // The caller supplies an int format; the result is truncated to 31 characters.
    snprintf(text, sizeof text, format, value);
    insertText(formData, name, index, text);
}

double readSetting(const void *record, size_t at)
{
    // Reading through memcpy avoids relying on the alignment of the record. A non-finite value
    // reads as 0, so it cannot poison the margins.
    double v = 0;
    memcpy(&v, static_cast<const char *>(record) + at, sizeof v);
    return std::isfinite(v) ? v : 0;
}

// One replace command, "" when it does not fit a command.
std::string replaceCommand(const char *placeholder, const std::string &value)
{
    // Both the placeholder and the value are quoted for DDE, and each must fit a command buffer.
    char quotedPlaceholder[ZVLIB_DDE_COMMAND_LEN], quotedValue[ZVLIB_DDE_COMMAND_LEN];
    if (zvlibWin32_DdeQuote(quotedPlaceholder, sizeof quotedPlaceholder, placeholder) != 0 ||
        zvlibWin32_DdeQuote(quotedValue, sizeof quotedValue, value.c_str()) != 0)
        return "";
    std::string command = std::string("[FORMULA.REPLACE(") + quotedPlaceholder + "," + quotedValue + ")]";
    // The whole command must fit ZVLIB_DDE_COMMAND_LEN, including the terminator.
    return command.size() < ZVLIB_DDE_COMMAND_LEN ? command : "";
}

// A text value as the macro command's argument: in quotes, each '"' doubled.
// A value too long for one command goes in pieces: each piece replaces the
// placeholder with itself followed by the placeholder again, the last with
// itself alone, so that the cell ends up holding the whole value.
int sendReplace(const char *placeholder, char *value, int type)
{
    // Only numbers take the decimal separator: a text such as "Rev. 2" or
    // a web address keeps its dots.
    if (type == ZVLIB_FORM_DOUBLE)
        return zvlibWin32_DdeReplaceText(placeholder, value);
    // The common case is a value that fits one command, so the loop below is skipped.
    std::string rest = value, command = replaceCommand(placeholder, rest);
    while (command.empty()) {
        size_t piece = 0;
        std::string next;
        // This finds the longest prefix that, with the placeholder appended, still fits a command.
        // n stays below rest.size(), so a piece never takes the whole rest. Example: with
        // "ABCDEFGH" and a fit of four, it sends "ABCD" followed by the placeholder, keeps "EFGH",
        // and retries.
        for (size_t n = 1; n < rest.size(); n++) {
            std::string c = replaceCommand(placeholder, rest.substr(0, n) + placeholder);
            if (c.empty())
                break;
            piece = n, next = c;
        }
        // Failure when not even one character plus the placeholder fits, or when sending fails.
        if (piece == 0 || zvlibWin32_DdeSendMessage(next.c_str()) != 0)
            return ZVLIB_FAILURE;
        rest.erase(0, piece);
        command = replaceCommand(placeholder, rest);
    }
    return zvlibWin32_DdeSendMessage(command.c_str());
}

// These are recorded by the last matList_exportToExcel and reported by
// matList_excelPlaceholderShape.
int excelNameLength = 0, excelIndexDigits = 0;

} // namespace

// --- form data ---------------------------------------------------------------------

ZvlibFormData *zvlibMatList_createFormDataArray(int nameLength, int indexCount)
{
    // The name length must leave room for a terminator in a path-sized buffer, and the index count
    // must be 1 to 100000.
    if (nameLength < 1 || indexCount < 1 || nameLength >= ZVLIB_PATH_LEN || indexCount > 100000)
        return nullptr;
    auto *head = static_cast<ZvlibFormData *>(allocate(sizeof(ZvlibFormData)));
    if (head == nullptr)
        return nullptr;
    // The head carries a one-byte name and one value, so the destroy path frees it like a column.
    head->name = static_cast<char *>(allocate(1));
    head->values = static_cast<ZvlibFormValue *>(allocate(sizeof(ZvlibFormValue)));
    if (head->name == nullptr || head->values == nullptr) {
        dlmSystem_mdlFree(head->name);
        dlmSystem_mdlFree(head->values);
        dlmSystem_mdlFree(head);
        return nullptr;
    }
    head->type = ZVLIB_FORM_HEAD;
    // These two numbers are read back by headIndexCount and headNameLength.
    head->values[0].head[0] = indexCount;
    head->values[0].head[1] = nameLength;
    return head;
}

// The columns are freed with the head's index count, so text strings are freed for every index.
ZvlibFormData *zvlibMatList_destroyFormDataArray(ZvlibFormData *formData)
{
    if (formData == nullptr)
        return nullptr;
    const int indexCount = headIndexCount(formData);
    ZvlibFormData *c = formData->next;
    while (c != nullptr) {
        ZvlibFormData *next = c->next;
        freeColumn(c, indexCount);
        c = next;
    }
    dlmSystem_mdlFree(formData->values);
    dlmSystem_mdlFree(formData->name);
    dlmSystem_mdlFree(formData);
    // Returning null lets a caller write formData = zvlibMatList_destroyFormDataArray(formData).
    return nullptr;
}

int zvlibMatList_insertValue(ZvlibFormData *formData, const char *name, int type, int index, ...)
{
    // Return codes: 1 for a null argument, 2 for an index out of range, 3 for a bad type or a type
    // that differs from the existing column's, ZVLIB_FAILURE for an allocation failure, and 0 for
    // success.
    if (formData == nullptr || name == nullptr)
        return 1;
    const int indexCount = headIndexCount(formData);
    const size_t nameLength = size_t(headNameLength(formData));
    if (index < 0 || index >= indexCount)
        return 2;
    if (type < ZVLIB_FORM_DOUBLE || type > ZVLIB_FORM_ELEMENT)
        return 3;
    // Names are kept to the name length: lookups compare no more.
    char key[ZVLIB_PATH_LEN];
    // A longer name is cut to the name length. With a length of 3, "quantity" and "quarter" both
    // become "qua" and share one column.
    zvlib::copyText(key, nameLength + 1, name);
    ZvlibFormData *last = formData;
    ZvlibFormData *column = nullptr;
    for (ZvlibFormData *c = formData->next; c != nullptr; c = c->next) {
        last = c;
        if (strcmp(c->name, key) == 0) {
            column = c;
            break;
        }
    }
    // A value is read as the type the caller passed; one that is not the
    // column's would be read as something it is not.
    if (column != nullptr && column->type != type)
        return 3;

    // The trailing arguments by type: a double; an int; a const char * text; a const char * whose
    // first character is taken; or a function, an int user value and an int direct flag.
    ZvlibFormValue value{};
    va_list ap;
    va_start(ap, index);
    switch (type) {
    case ZVLIB_FORM_DOUBLE: value.d = va_arg(ap, double); break;
    case ZVLIB_FORM_INT: value.i = va_arg(ap, int); break;
    case ZVLIB_FORM_TEXT: {
        const char *text = va_arg(ap, const char *);
        // A null text stores an empty string. A longer text is cut to ZVLIB_FORM_TEXT_MAX
        // characters and copied, so the caller keeps its own buffer.
        size_t n = text ? strnlen(text, ZVLIB_FORM_TEXT_MAX) : 0;
        value.s = static_cast<char *>(allocate(n + 1));
        if (value.s != nullptr)
            zvlib::copyText(value.s, n + 1, text);
        break;
    }
    case ZVLIB_FORM_CHAR: {
        const char *c = va_arg(ap, const char *);
        value.c = c ? *c : '\0';
        break;
    }
    case ZVLIB_FORM_ELEMENT:
        value.e.function = va_arg(ap, ZvlibFormElementFunc);
        value.e.userValue = va_arg(ap, int);
        value.e.direct = va_arg(ap, int);
        break;
    }
    va_end(ap);
    // The column is left untouched when the text copy could not be allocated.
    if (type == ZVLIB_FORM_TEXT && value.s == nullptr)
        return ZVLIB_FAILURE;

    // A new column is appended after the last one, so columns keep the order of their first
    // insertion.
    if (column == nullptr) {
        column = static_cast<ZvlibFormData *>(allocate(sizeof(ZvlibFormData)));
        if (column != nullptr) {
            column->name = static_cast<char *>(allocate(nameLength + 1));
            column->isSet = static_cast<int32_t *>(allocate(sizeof(int32_t) * size_t(indexCount)));
            column->values = static_cast<ZvlibFormValue *>(allocate(sizeof(ZvlibFormValue) * size_t(indexCount)));
            column->type = type;
        }
        if (column == nullptr || column->name == nullptr || column->isSet == nullptr || column->values == nullptr) {
            if (column != nullptr)
                freeColumn(column, indexCount);
            if (type == ZVLIB_FORM_TEXT)
                dlmSystem_mdlFree(value.s);
            return ZVLIB_FAILURE;
        }
        zvlib::copyText(column->name, nameLength + 1, key);
        last->next = column;
    }
    // Replacing a set text entry frees the old string first; other types are simply overwritten.
    if (type == ZVLIB_FORM_TEXT && column->isSet[index])
        dlmSystem_mdlFree(column->values[index].s);
    column->values[index] = value;
    column->isSet[index] = 1;
    return 0;
}

// --- filling -----------------------------------------------------------------------

int zvlibMatList_generateFormatedTextSized(const char *templateText, ZvlibFormData *formData, char *resultText,
                                           size_t resultSize, MSElementDescr **element, double width, double height,
                                           int indexParsing)
{
    // An empty result buffer cannot even hold the terminator, so it is reported as too long.
    if (resultText == nullptr || resultSize == 0)
        return ZVLIB_MATLIST_TOOLONG;
    return fill(templateText, formData, resultText, resultSize, element, width, height, indexParsing);
}

int zvlibMatList_generateFormatedText(const char *templateText, ZvlibFormData *formData, char *resultText,
                                      MSElementDescr **element, double width, double height, int indexParsing)
{
    // The result buffer is assumed to hold ZVLIB_MATLIST_TEXT_LEN bytes.
    return zvlibMatList_generateFormatedTextSized(templateText, formData, resultText, ZVLIB_MATLIST_TEXT_LEN, element,
                                                  width, height, indexParsing);
}

int matList_fillTextCallback(MSElement *element, void *arg, DgnModelRefP model, MSElementDescr *elemDscr,
                             MSElementDescr **newDscr)
{
    (void)elemDscr;
    // This adapts fillTextElement to the host's modify callback, where arg is the form data.
    return fillTextElement(element, static_cast<ZvlibFormData *>(arg), model, newDscr);
}

int zvlibMatList_generatePageElementDescr(const char *cellName, const char *cellLibrary, MSElementDescr **dscr,
                                          ZvlibFormData *formData, DgnModelRefP model)
{
    if (dscr == nullptr)
        return -1;
    *dscr = nullptr;
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    // In spreadsheet mode no page is built: *dscr stays null, and the export's result is returned.
    if (g != nullptr && g->excelExportMode)
        return matList_exportToExcel(formData);
    // Without a library name, the cell is looked up in whatever library is already loaded.
    if (cellLibrary != nullptr && cellLibrary[0] != '\0' && zvlibCell_loadCellLibraryIfNeeded(cellLibrary) != 0)
        return -2;
    const char16_t *wide = zvlibUtil_convertToUnicodeText(cellName ? cellName : "");
    DPoint3d origin{};
    if (wide == nullptr || mdlCell_getElmDscr(dscr, &origin, nullptr, 1, nullptr, 0, model, wide) != 0 ||
        *dscr == nullptr) {
        if (*dscr != nullptr)
            mdlElmdscr_freeAll(dscr);
        return -1;
    }
    mdlElmdscr_setRange(*dscr, model);
    DPoint3d low{}, high{};
    // The scale fits the cell into the paper less its margins, converted to UORs. Example: usable
    // 200×280 and cell 100×100 give min(2, 2.8) = 2.
    if (g != nullptr && zvlibElemDscr_getRange(&low, &high, *dscr) == 0) {
        const void *settings = zvlibMain_printerSetupData();
        double usableWidth = 0, usableHeight = 0;
        if (settings != nullptr) {
            usableWidth = readSetting(settings, PAPER_WIDTH_AT) - readSetting(settings, LEFT_MARGIN_AT) -
                          readSetting(settings, RIGHT_MARGIN_AT);
            usableHeight = readSetting(settings, PAPER_HEIGHT_AT) - readSetting(settings, TOP_MARGIN_AT) -
                           readSetting(settings, BOTTOM_MARGIN_AT);
        }
        usableWidth = *zvlibUtil_masterToUORP(usableWidth);
        usableHeight = *zvlibUtil_masterToUORP(usableHeight);
        const double cellWidth = high.x - low.x, cellHeight = high.y - low.y;
        // A cell of no extent in one direction is fitted by the other; a
        // cell of none at all, or paper with no room, keeps the scale.
        double scale = 0;
        // A zero or negative extent, or no usable paper, leaves that direction out, so the other
        // direction alone sets the scale.
        if (cellWidth > 0 && usableWidth > 0)
            scale = usableWidth / cellWidth;
        if (cellHeight > 0 && usableHeight > 0 && (scale == 0 || usableHeight / cellHeight < scale))
            scale = usableHeight / cellHeight;
        if (scale > 0 && std::isfinite(scale))
            g->pageScale = scale;
    }
    // Each text element in the cell is filled. The range is then reset because filling can change
    // or replace elements.
    mdlModify_elementDescr(dscr, model, matList_fillTextCallback, formData);
    if (*dscr != nullptr)
        mdlElmdscr_setRange(*dscr, model);
    return 0;
}

int zvlibMatList_changeTextInMasterFile(ZvlibFormData *formData, uint32_t level, DgnModelRefP model)
{
    MdlScanCriteria *criteria = mdlScanCriteria_create();
    if (criteria == nullptr)
        return ZVLIB_FAILURE;
    // The scan is limited to text elements on one level of one model.
    uint32_t mask[MDLSCAN_MASK_WORDS] = {};
    MDLSCAN_MASK_SET(mask, TEXT_ELM);
    int rc = mdlScanCriteria_setModel(criteria, model);
    if (rc == 0)
        rc = mdlScanCriteria_setElementTypeTest(criteria, mask, MDLSCAN_MASK_WORDS);
    if (rc == 0)
        rc = mdlScanCriteria_setLevelTest(criteria, &level, 1);
    // Positions first, then the rewrites: a rewrite never moves an element
    // into the part of the file still to be scanned.
    std::basic_string<uint32_t> positions;
    // Positions arrive in batches of 64 until the scan reports its end; any other nonzero status
    // fails the whole call.
    while (rc == 0) {
        uint32_t batch[64];
        int count = 0;
        int status = mdlScanCriteria_scan(criteria, batch, 64, &count);
        if (status != 0 && status != MDLSCAN_END) {
            rc = status;
            break;
        }
        positions.append(batch, size_t(count));
        if (status == MDLSCAN_END)
            break;
    }
    mdlScanCriteria_free(&criteria);
    if (rc != 0)
        return ZVLIB_FAILURE;
    zvlibUtil_initHourGlass();
    // Each collected text element is rewritten through the same callback used for page cells.
    for (uint32_t pos : positions)
        mdlModify_elementSingle(model, pos, matList_fillTextCallback, formData);
    return 0;
}

double *zvlibMatList_getCurrentPageScaleP(void)
{
    zvlibGlobalData *g = zvlibMain_getGlobalDataP();
    // Null when there is no global data; otherwise the pointer stays with the global record.
    return g ? &g->pageScale : nullptr;
}

void zvlibMatList_setExportToExcel(int flag)
{
    if (zvlibGlobalData *g = zvlibMain_getGlobalDataP())
        g->excelExportMode = flag;
}

// --- standard values ---------------------------------------------------------------

void zvlibMatList_insertFileName(const char *path, const char *name, ZvlibFormData *formData)
{
    if (path == nullptr || name == nullptr || formData == nullptr)
        return;
    char device[MDLHOST_MAXFILELENGTH], directory[MDLHOST_MAXFILELENGTH], file[MDLHOST_MAXFILELENGTH],
        extension[MDLHOST_MAXFILELENGTH];
    mdlFile_parseName(path, device, directory, file, extension);
    // The host gives the device with its ':' and the extension with its
    // '.'; the values take each once.
    std::string value = device;
    // "C:" stays as it is, and "C" becomes "C:".
    if (!value.empty() && value.back() != ':')
        value += ':';
    insertText(formData, name, 0, value.c_str());
    value.clear();
    // Index 1 is the directory with each '%' doubled, so "\a%b\" is stored as "\a%%b\".
    for (const char *p = directory; *p; p++) {
        value += *p;
        if (*p == '%')
            value += '%';
    }
    insertText(formData, name, 1, value.c_str());
    insertText(formData, name, 2, file);
    // With extension ".dgn" and file "plan", index 3 is ".dgn" and index 4 is "plan.dgn".
    const char *ext = extension[0] == '.' ? extension + 1 : extension;
    insertText(formData, name, 3, (std::string(".") + ext).c_str());
    insertText(formData, name, 4, (std::string(file) + "." + ext).c_str());
}

void matList_insertDateAndTime(ZvlibFormData *formData, int year, int month, int day, int hour, int minute,
                               int second, int weekday)
{
    if (formData == nullptr)
        return;
    // The "date" indices run from 0 to 7: day, two-digit day, weekday name, month name, month,
    // two-digit month, year, two-digit year. The "time" indices run from 0 to 5: hour, minute and
    // second, each plain and then two-digit.
    insertNumber(formData, "date", 0, "%d", day);
    insertNumber(formData, "date", 1, "%02d", day);
    // Weekdays 0–6 take language entries 14–20, and months 1–12 take entries 2–13. Out-of-range
    // values store an empty text.
    insertText(formData, "date", 2, weekday >= 0 && weekday <= 6 ? zvlibUtil_getLanguageText(14 + weekday) : "");
    insertText(formData, "date", 3, month >= 1 && month <= 12 ? zvlibUtil_getLanguageText(2 + month - 1) : "");
    insertNumber(formData, "date", 4, "%d", month);
    insertNumber(formData, "date", 5, "%02d", month);
    insertNumber(formData, "date", 6, "%d", year);
    // The double modulo keeps the result 0–99 even for negative years: 2024 gives "24", 5 gives
    // "05", and -1 gives "99".
    insertNumber(formData, "date", 7, "%02d", ((year % 100) + 100) % 100);
    insertNumber(formData, "time", 0, "%d", hour);
    insertNumber(formData, "time", 1, "%02d", hour);
    insertNumber(formData, "time", 2, "%d", minute);
    insertNumber(formData, "time", 3, "%02d", minute);
    insertNumber(formData, "time", 4, "%d", second);
    insertNumber(formData, "time", 5, "%02d", second);
}

void zvlibMatList_insertSystemData(ZvlibFormData *formData)
{
    if (formData == nullptr)
        return;
    char file[MDLHOST_MAXFILELENGTH] = "";
    // Without a current design file the file name values are all built from an empty path.
    if (tcbP != nullptr)
        zvlib::copyText(file, tcbP->dgnfilenm);
    zvlibMatList_insertFileName(file, "file", formData);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, weekday = 0;
    zvlibUtil_getDateAndTime(&year, &month, &day, &hour, &minute, &second, &weekday, nullptr, nullptr);
    matList_insertDateAndTime(formData, year, month, day, hour, minute, second, weekday);
}

int zvlibMatList_insertLogoExt(ZvlibFormData *formData, const char *cellName, const char *cellLibrary)
{
    // The names are stored process-wide and read when the logo is drawn, so they apply to every
    // form data's LOGO column.
    zvlib::copyText(logoCellName, cellName);
    zvlib::copyText(logoCellLibrary, cellLibrary);
    // The logo goes at index 0 with user value 0 and direct flag 1, so logoFunction is called
    // directly.
    return zvlibMatList_insertValue(formData, "LOGO", ZVLIB_FORM_ELEMENT, 0, logoFunction, 0, 1);
}

int zvlibMatList_insertLogo(ZvlibFormData *formData)
{
    return zvlibMatList_insertLogoExt(formData, "LOGO", "logo.cel");
}

// --- spreadsheet -------------------------------------------------------------------

void matList_excelPlaceholderShape(int *nameLength, int *indexDigits)
{
    // This reports the name length and index digit count of the most recent export, or 0 for both
    // before any export.
    if (nameLength != nullptr)
        *nameLength = excelNameLength;
    if (indexDigits != nullptr)
        *indexDigits = excelIndexDigits;
}

int matList_exportToExcel(ZvlibFormData *formData)
{
    if (formData == nullptr)
        return ZVLIB_FAILURE;
    const int indexCount = headIndexCount(formData);
    excelNameLength = headNameLength(formData);
    // Two digits up to 99 indices; beyond that, the digit count of indexCount, so 250 gives 3.
    excelIndexDigits = indexCount >= 100 ? int(std::to_string(indexCount).size()) : 2;
    for (ZvlibFormData *c = formData->next; c != nullptr; c = c->next) {
        if (c->type < ZVLIB_FORM_DOUBLE || c->type > ZVLIB_FORM_CHAR)
            continue;
        for (int i = 1; i <= indexCount; i++) {
            char placeholder[ZVLIB_PATH_LEN + 16];
            // Placeholders look like "%07%qty": fill reads the run "07" as index 6 and the second
            // '%' as the format.
            snprintf(placeholder, sizeof placeholder, "%%%02d%%%s", i, c->name);
            char text[ZVLIB_MATLIST_TEXT_LEN];
            // Non-value results (NOMATCH, TOOLONG, BADINDEX, MALFORMED) and empty values are
            // skipped. Indices from 1 to indexCount are always in range.
            int code = fill(placeholder, formData, text, sizeof text, nullptr, 0, 0, 1);
            if (code < ZVLIB_FORM_DOUBLE || code > ZVLIB_FORM_CHAR || text[0] == '\0')
                continue;
            char quoted[ZVLIB_DDE_COMMAND_LEN], command[ZVLIB_DDE_COMMAND_LEN];
            if (zvlibWin32_DdeQuote(quoted, sizeof quoted, placeholder) != 0)
                continue;
            // The FORMULA command is sent with the quoted placeholder, and then that placeholder
            // is replaced by the value.
            int n = snprintf(command, sizeof command, "[FORMULA(%s)]", quoted);
            if (n < 0 || size_t(n) >= sizeof command)
                continue;
            zvlibWin32_DdeSendMessage(command);
            sendReplace(placeholder, text, c->type);
        }
    }
    return 0;
}
