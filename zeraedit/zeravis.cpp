// The show dialog: the ZERA attribute lines of picked elements as text,
// under a title that names the element's features.
#include "zera.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/mdlstate.h"
#include "base/mdlbase.h"
#include "dgn/mdlscan.h"
#include "gis/mdlgis.h"
#include "zvlibmem.h"
#include "zvlibutil.h"

namespace {

constexpr int MEM_LISTE = 20005;
constexpr int MEM_POST = 14;
// The show text's buffer starts at this many bytes and grows in whole steps of it. With 1000
// characters held and a 100-character line added, 1000 + 100 + 2 = 1102 >= 1024, so the buffer
// grows to 2048.
constexpr size_t TEKST_STEG = 1024;
constexpr unsigned SKAPELSE = 0x40041;
constexpr int FORSTE_BREDDE = 320, FORSTE_HOYDE = 180;
constexpr int MIN_BREDDE = 200, MIN_HOYDE = 75;
constexpr int ID_VALG = 101; // toggle and start button
constexpr int TEKST_INDEKS = 0;
constexpr const char *VIS_KEYIN = "zera vis zeradata";

int lesing = 0;             // lines reach the show text only while on
bool forsteStorrelse = true; // the dialog's first sizing is pending
bool oppfriskTekst = false;  // the text item is laid out anew on the next update
std::string visTekst;        // what the text item was given last

// Looked up anew on each call, so it gives null once the dialog is closed.
MSDialog *visDialog()
{
    return mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_VIS, mdlSystem_getCurrMdlDesc());
}

// The title is message 7 of the text list with the feature text, or message 1 when there is none.
// The text is built even without a dialog, but it is set only when db is given.
void settTittel(MSDialog *db, const char *tekst)
{
    char tittel[512] = "";
    if (tekst && *tekst)
        mdlOutput_rscsPrintf(tittel, sizeof tittel, nullptr, ZERA_LISTE_TEKSTER, 7, tekst);
    else
        mdlOutput_rscsPrintf(tittel, sizeof tittel, nullptr, ZERA_LISTE_TEKSTER, 1);
    if (db)
        mdlWindow_titleSet(db, tittel);
}

int lokaliserPaaNytt()
{
    showData_locate();
    return 0;
}

// Turning on opens the dialog unless it is already open, and goes back to off if it cannot open.
// Turning off closes the dialog if it is open. Either way the menu mark then follows showOn.
void visPaaAv()
{
    if (!lbgd)
        return;
    MSDialog *db = visDialog();
    if (!lbgd->showOn) {
        lbgd->showOn = 1;
        if (db == nullptr && mdlDialog_open(nullptr, ZERA_DIALOG_VIS) == nullptr)
            lbgd->showOn = 0; // the mode is the dialog's
    } else {
        lbgd->showOn = 0;
        if (db != nullptr)
            mdlWindow_close(db);
    }
    zera_markMenuItem(ZERA_MENYPUNKT_VIS, lbgd ? lbgd->showOn : 0);
}

} // namespace

// ---- commands -------------------------------------------------------------------

void zeraCmd_toggleShow(char *) { visPaaAv(); }

// Setting showOn first makes the flip always end off.
void zeraCmd_toggleShowAlt1(char *)
{
    if (!lbgd)
        return;
    lbgd->showOn = 1;
    visPaaAv();
}

// This flip always ends on, unless the dialog cannot be opened.
void zeraCmd_toggleShowAlt2(char *)
{
    if (!lbgd)
        return;
    lbgd->showOn = 0;
    visPaaAv();
}

// ---- the locate -------------------------------------------------------------------

void showData_locate(void)
{
    // Each locate gets a fresh, zeroed buffer of one step, so the text of an earlier pick never
    // carries over.
    if (!lbgd || !lbgd->showOn || !attrDef_checkCategories())
        return;
    showData_setReading(1);
    dlmSystem_mdlFree(lbgd->showText);
    lbgd->showText = static_cast<char *>(zvlibMem_mallocRscErrorPrintf(TEKST_STEG, MEM_LISTE, MEM_POST));
    // When the allocation fails the size becomes 0, and showData_appendLine then drops every line.
    lbgd->showTextSize = lbgd->showText ? int(TEKST_STEG) : 0;
    if (lbgd->showText)
        std::memset(lbgd->showText, 0, TEKST_STEG);
    // lokaliserPaaNytt is given as the reset, which starts the locate over.
    mdlState_startModifyCommand(lokaliserPaaNytt, showData_accept, nullptr, nullptr, nullptr, 0, 1, 0, 0);
    mdlLocate_allowLocked();
    mdlLocate_init();
}

int showData_accept(void)
{
    // If show went off while the locate ran, the default command ends it.
    if (!lbgd || !lbgd->showOn) {
        mdlState_startDefaultCommand();
        return 0;
    }
    DgnModelRefP model{};
    // A position of 0 means nothing was accepted. Title and text are then left as they were, and
    // the command still restarts for the next pick.
    uint32_t pos = mdlElement_getFilePos(FILEPOS_CURRENT, &model);
    MSElement el{};
    if (pos != 0 && mdlElement_read(&el, model, pos) == 0) {
        // The element's lines come back through LesHodeFraDatabase and LesGenAttrFraDatabase into
        // lbgd->showText before the text is set.
        HentGGAttributtDataFraElement(&el, lbgd->showDetails, nullptr, nullptr);
        showData_setTitle(&el);
        showData_setText(nullptr, lbgd && lbgd->showText ? lbgd->showText : "");
    }
    mdlState_restartCurrentCommand();
    return 0;
}

// ---- the text ------------------------------------------------------------------------

void showData_setReading(int on) { lesing = on ? 1 : 0; }

int showData_reading(void) { return lesing; }

void showData_appendLine(const char *line)
{
    // There is no buffer when the allocation failed or the buffer was freed, and every line is
    // then ignored.
    if (!lbgd || !lbgd->showText || lbgd->showTextSize <= 0 || !line)
        return;
    size_t lengde = std::strlen(lbgd->showText);
    size_t n = std::strlen(line);
    size_t storrelse = size_t(lbgd->showTextSize);
    size_t ny = storrelse;
    // The 2 leaves room for the separating newline and the terminator.
    while (lengde + n + 2 >= ny)
        ny += TEKST_STEG;
    if (ny != storrelse) {
        // showTextSize is an int, so a size that would pass INT32_MAX drops the line.
        if (ny > size_t(INT32_MAX))
            return;
        void *p = zvlibMem_reallocRscErrorPrintf(lbgd->showText, storrelse, ny, MEM_LISTE, MEM_POST);
        if (p == nullptr)
            return; // the text so far stays
        lbgd->showText = static_cast<char *>(p);
        lbgd->showTextSize = int(ny);
    }
    char *slutt = lbgd->showText + lengde;
    // The newline goes only between lines, so the text never ends in one.
    if (lengde > 0)
        *slutt++ = '\n';
    std::memcpy(slutt, line, n + 1);
}

void showData_setText(MSDialog *dialog, const char *text)
{
    MSDialog *db = dialog ? dialog : visDialog();
    if (!db)
        return;
    // The kept copy lets the update handler set the same text again after a resize.
    visTekst = text ? text : "";
    mdlDialog_itemSetValue(FMT_STRING, nullptr, visTekst.c_str(), db, TEKST_INDEKS);
}

void showData_setTitle(const MSElement *element)
{
    std::string tekst;
    long *mslinker = nullptr;
    int antall = 0;
    GeoProject *prosjekt = geoProject_getActive();
    // One feature gives its name. Several give their codes joined with ", ", for example "K1, K2".
    // A link whose index cannot be found is skipped, and no features give the plain title.
    if (element && prosjekt && mdlMap_allElementFeatures(element, &mslinker, &antall) == 0) {
        for (int i = 0; i < antall; ++i) {
            int indeks = -1;
            if (mdlMapFeature_indexFromMslink(mslinker[i], &indeks) != 0)
                continue;
            GeoFeature *f = geoProject_getFeature(prosjekt, indeks);
            if (antall == 1) {
                tekst = zvlibUtil_convertToMultibyteText(geoFeature_getName(f));
            } else {
                if (!tekst.empty())
                    tekst += ", ";
                tekst += zvlibUtil_convertToMultibyteText(geoFeature_getCode(f));
            }
        }
    }
    // Freed on every path; it starts as null when the call fails.
    dlmSystem_mdlFree(mslinker);
    settTittel(visDialog(), tekst.c_str());
}

// The module hands every finished line to these two.
extern "C" int LesHodeFraDatabase(const char *linje)
{
    // Head lines reach the text only with showDetails. Both hooks take nothing while reading is
    // off, for instance during other reads of the same rows.
    if (lesing && lbgd && lbgd->showDetails)
        showData_appendLine(linje);
    return 0;
}

extern "C" int LesGenAttrFraDatabase(const char *linje)
{
    if (lesing && lbgd)
        showData_appendLine(linje);
    return 0;
}

// ---- the dialog ----------------------------------------------------------------------

void showData_layout(MSDialog *db)
{
    BSIRect r{};
    if (mdlWindow_contentRectGet(&r, db) != 0)
        return;
    // At 320 x 180 the toggle sits at (6, 160), the start button from (160, 155) is 157 wide, and
    // the text item is 295 x 140.
    int w = r.corner.x - r.origin.x, h = r.corner.y - r.origin.y;
    if (DialogItem *valg = mdlDialog_itemGetByTypeAndId(db, RTYPE_ToggleButton, ID_VALG, 0))
        mdlDialog_itemMove(db, mdlDialog_itemGetIndex(valg), 6, h - 20, 0);
    if (DialogItem *start = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, ID_VALG, 0)) {
        int i = mdlDialog_itemGetIndex(start);
        BSIRect e{};
        mdlDialog_itemGetExtent(&e, db, i);
        int hoyde = e.corner.y - e.origin.y;
        // The button spans the right half, keeps its own height and leaves 3 at the edge.
        BSIRect ny{{w / 2, h - 25}, {w / 2 + (w / 2 - 3), h - 25 + hoyde}};
        mdlDialog_itemSetExtent(db, i, &ny, 0);
    }
    BSIRect e{};
    if (mdlDialog_itemGetExtent(&e, db, TEKST_INDEKS) == 0) {
        BSIRect ny{e.origin, {e.origin.x + (w - 25), e.origin.y + (h - 40)}};
        mdlDialog_itemSetExtent(db, TEKST_INDEKS, &ny, 0);
    }
}

void showData_dialogHook(DialogMessage *dmP)
{
    // Set first so that each handled case needs nothing more; only the default case clears it.
    dmP->msgUnderstood = 1;
    switch (dmP->messageType) {
    case DIALOG_MESSAGE_CREATE:
        dmP->u.create.createAttributes |= SKAPELSE;
        // Without this interest no RESIZE messages arrive, and the layout below never runs.
        dmP->u.create.interests |= DIALOG_INTEREST_RESIZE;
        // Each newly created dialog gets its first size again.
        forsteStorrelse = true;
        break;
    case DIALOG_MESSAGE_INIT:
        // The first size, once the items are there to be laid out.
        if (forsteStorrelse) {
            forsteStorrelse = false;
            // The text is laid out again once the dialog has its size.
            oppfriskTekst = true;
            mdlWindow_extentSet(dmP->db, FORSTE_BREDDE, FORSTE_HOYDE);
        }
        break;
    case DIALOG_MESSAGE_DESTROY:
        // Closed by its window control while show is on, the dialog queues the show keyin, so the
        // command turns the mode off and keeps the menu mark right.
        if (lbgd && lbgd->showOn)
            mdlInput_sendKeyin(VIS_KEYIN, 0, 0, nullptr);
        break;
    case DIALOG_MESSAGE_UPDATE:
        if (oppfriskTekst) {
            oppfriskTekst = false;
            // A copy is needed because setting the empty text overwrites visTekst. Setting empty
            // and then the text again makes the item lay it out at its new size.
            std::string tekst = visTekst;
            if (!tekst.empty()) {
                showData_setText(dmP->db, "");
                showData_setText(dmP->db, tekst.c_str());
            }
        }
        break;
    case DIALOG_MESSAGE_RESIZE: {
        const BSIRect &r = dmP->u.resize.newContent;
        int w = r.corner.x - r.origin.x, h = r.corner.y - r.origin.y;
        if (w < MIN_BREDDE || h < MIN_HOYDE) {
            // Raised to the smallest size; that size lays the items out.
            mdlWindow_extentSet(dmP->db, std::max(w, MIN_BREDDE), std::max(h, MIN_HOYDE));
            break;
        }
        // The text is set again on the next update.
        showData_layout(dmP->db);
        oppfriskTekst = true;
        break;
    }
    default:
        dmP->msgUnderstood = 0;
        break;
    }
}

void showData_startHook(DialogItemMessage *dimP)
{
    // Only the release of a press counts, so one click starts one locate.
    bool trykket = dimP->messageType == DITEM_MESSAGE_BUTTON && dimP->u.button.buttonTrans == BUTTONTRANS_UP;
    if (!trykket && dimP->messageType != DITEM_MESSAGE_SYNCHRONIZE) {
        dimP->msgUnderstood = 0;
        return;
    }
    dimP->msgUnderstood = 1;
    if (!lbgd)
        return;
    // Title and text are cleared before the new locate, so a miss leaves nothing from the last
    // pick.
    settTittel(dimP->db, nullptr);
    showData_setText(dimP->db, "");
    showData_locate();
}
