// Keeping database links through the host's own drop and modify commands.
// While a watched command runs, the links of each complex element it
// locates are remembered, the elements it writes get them, and the
// elements a drop makes are recorded and linked again once the command
// has written them ("ExitZeraDropFunction").  Stands aside in collection
// mode (which has the element-to-file hook itself) and, under the task id
// ZERA, when BRATTVOLL keeps the links.
#include "zera.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "app/mdlstate.h"
#include "base/mdlbase.h"
#include "db/mdldb.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "dlg/mdldlg.h"
#include "gis/mdlgis.h"
#include "zvlibelement.h"

namespace {

#define LENKER_PER_POST 5
#define VERKTOYDIALOG (-79)
#define VERKTOYBRYTER 113
#define VERKTOYBRYTER_RESSURS 101
#define LAAS_KLIPP 0x200

struct NyttElement {
    ElementID id;
    int antall;
    DatabaseLink lenker[LENKER_PER_POST];
};

// The watch: cleared whenever it ends.
DatabaseLink *husketLenker = nullptr;
int husketAntall = 0;
bool foelgNye = false;   // drop commands: new elements are recorded
bool gjerdeDropp = false; // fence drop
bool vaktInstallert = false;
// Elements a drop wrote, for ExitZeraDropFunction; lives beyond the watch.
std::vector<NyttElement> *nyeElementer = nullptr;

void glemLenker()
{
    dlmSystem_mdlFree(husketLenker);
    husketLenker = nullptr;
    husketAntall = 0;
}

void avsluttVakt()
{
    if (vaktInstallert) {
        mdlLocate_setFunction(MDLLOCATE_FILTER, nullptr);
        mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE, nullptr);
        mdlChangeTrack_setFunction(CHANGE_TRACK_FUNC_CHANGED, nullptr);
        vaktInstallert = false;
    }
    glemLenker();
    foelgNye = false;
    gjerdeDropp = false;
}

bool erKompleks(uint32_t type)
{
    switch (type & ELM_TYPE_MASK) {
    case CELL_HEADER_ELM:
    case SHARED_CELL_ELM:
    case TEXT_NODE_ELM:
    case CMPLX_STRING_ELM:
    case CMPLX_SHAPE_ELM: return true;
    default: return false;
    }
}

// Attribute data without its database links: what the element keeps of
// its own when it is given the remembered ones.
int utenDatabaselenker(uint16_t *ord, int antall)
{
    int ut = 0;
    for (int i = 0; i < antall;) {
        uint16_t hode = ord[i];
        int lengde = (hode & LINKAGE_LONG) ? ((hode & LINKAGE_LENGTH_MASK) + 1) * 4 : (hode & LINKAGE_LENGTH_MASK) + 1;
        if (lengde <= 0 || i + lengde > antall)
            break;
        DatabaseLink l{};
        if (mdlhost_dbDecodeLink(&l, ord + i, lengde) != 0) {
            std::memmove(ord + ut, ord + i, sizeof(uint16_t) * size_t(lengde));
            ut += lengde;
        }
        i += lengde;
    }
    return ut;
}

int ComplexElementLocate(int aktivitet, MSElement *el, DgnModelRefP modell, uint32_t posisjon, const DPoint3d *,
                         int)
{
    if (aktivitet == 5 || aktivitet == 6 || el == nullptr || !mdlModelRef_isActiveModel(modell) || !lbgd ||
        !lbgd->keepLinks || (gjerdeDropp && !mdlParams_getLock(LAAS_KLIPP)))
        return MDLLOCATE_ACCEPT;
    glemLenker();
    MSElement *kilde = nullptr;
    MSElement hode;
    if (erKompleks(el->ehdr.type))
        kilde = el;
    else {
        ElementRefP ref = mdlModelRef_getElementRef(modell, posisjon);
        if (ref != nullptr && elementRef_isComplexHeader(ref) && elementRef_getElement(ref, &hode) == 0)
            kilde = &hode;
    }
    if (kilde != nullptr && mdlDB_extractLinkages(&husketLenker, &husketAntall, kilde) != 0) {
        dlmSystem_mdlFree(husketLenker);
        husketLenker = nullptr;
        husketAntall = 0;
    }
    return MDLLOCATE_ACCEPT;
}

int ElmFunc(MSElement *el, void *arg, DgnModelRefP, MSElementDescr *, MSElementDescr **)
{
    if (!foelgNye && (el->ehdr.type & ELM_COMPLEX_BIT))
        return MODIFY_STATUS_NOCHANGE;
    // Changed in place: replacing a header would take its components along.
    MSElement *kopi = new MSElement;
    mdlElement_memcpy(kopi, el);
    int rc = MODIFY_STATUS_NOCHANGE;
    if (linkKeep_applyLinks(kopi, husketLenker, husketAntall) == 0) {
        mdlElement_memcpy(el, kopi);
        *static_cast<int *>(arg) = 1;
        rc = MODIFY_STATUS_MODIFY;
    }
    delete kopi;
    return rc;
}

int ElmdscrToFile(int handling, DgnModelRefP modell, MSElementDescr *ny, MSElementDescr **ut)
{
    if (!mdlModelRef_isActiveModel(modell) || husketAntall <= 0 || ny == nullptr || ut == nullptr ||
        (handling != ELEMENTTOFILE_ADD && handling != ELEMENTTOFILE_REWRITE))
        return ELEMENTTOFILE_WRITE;
    if (mdlElmdscr_duplicate(ut, ny) != 0 || *ut == nullptr)
        return ELEMENTTOFILE_WRITE;
    int endret = 0;
    mdlModify_elementDescr(ut, mdlModelRef_getActive(), ElmFunc, &endret);
    if (endret && *ut != nullptr)
        return ELEMENTTOFILE_WRITEOUT;
    mdlElmdscr_freeAll(ut);
    return ELEMENTTOFILE_WRITE;
}

int AddToList(MSElement *el, void *, int, MSElementDescr *)
{
    if (nyeElementer == nullptr) {
        nyeElementer = new std::vector<NyttElement>;
        mdlInput_sendKeyin("mdl command ExitZeraDropFunction", 0, 0, nullptr);
    }
    NyttElement post{};
    post.id = mdlElement_getID(el);
    post.antall = husketAntall < LENKER_PER_POST ? husketAntall : LENKER_PER_POST;
    for (int i = 0; i < post.antall; ++i)
        post.lenker[i] = husketLenker[i];
    nyeElementer->push_back(post);
    return 0;
}

int WriteToFile(MSElementDescr *, MSElementDescr *nye, MdlChangeTrackInfo *info, int *)
{
    if (info != nullptr && info->action == CHANGE_TRACK_ACTION_DROP && nye != nullptr && husketAntall > 0 && foelgNye)
        mdlElmdscr_operation(nye, AddToList, nullptr, ELMD_ELEMENT | ELMD_HEADER);
    return 0;
}

int userInput_commandFilter(MdlInputRecord *inn)
{
    if (std::strcmp(mdlSystem_getCurrTaskID(1), ZERA_TASK) == 0 && mdlSystem_findMdlDesc("BRATTVOLL") != nullptr)
        return MDLINPUT_GO_ON;
    if (gjerdeDropp && inn->inputClass == MDLINPUT_CLASS_RESET) {
        if (mdlDialog_findByTypeAndId(RTYPE_DialogBox, VERKTOYDIALOG, nullptr) != nullptr)
            mdlDialog_closeCommandQueue(VERKTOYDIALOG);
        mdlInput_sendKeyinFrom("fence delete", 0, 1, nullptr);
        mdlInput_sendKeyinFrom("fence delete", 0, 1, nullptr);
    }
    if (inn->inputClass == MDLINPUT_CLASS_DATAPOINT || inn->inputClass == MDLINPUT_CLASS_RESET ||
        inn->inputClass == MDLINPUT_CLASS_EVENT || (lbgd != nullptr && lbgd->collectOn))
        return MDLINPUT_GO_ON;
    avsluttVakt();
    if (inn->inputType != MDLINPUT_TYPE_COMMAND)
        return MDLINPUT_GO_ON;
    bool ustn = std::strcmp(inn->taskId, "USTN") == 0, drop = std::strcmp(inn->taskId, "DROP") == 0;
    uint32_t nr = inn->cmdNumber;
    if (!(ustn && (nr == 0x20130100u || nr == 0x20030000u || nr == 0x19030000u || nr == 0x88000000u)) &&
        !(drop && (nr == 0x01010000u || nr == 0x01090000u)))
        return MDLINPUT_GO_ON;
    gjerdeDropp = ustn && nr == 0x20030000u;
    foelgNye = drop || (ustn && nr == 0x20130100u);
    bool tilstand = tcbP->state == 2;
    linkKeep_addToolToggle(tilstand);
    if (!tilstand)
        return MDLINPUT_GO_ON;
    mdlLocate_setFunction(MDLLOCATE_FILTER, ComplexElementLocate);
    mdlSystem_setFunction(MDLHOST_HOOK_ELEMENTTOFILE, reinterpret_cast<MdlFunctionP>(ElmdscrToFile));
    if (foelgNye)
        mdlChangeTrack_setFunction(CHANGE_TRACK_FUNC_CHANGED, WriteToFile);
    vaktInstallert = true;
    return MDLINPUT_GO_ON;
}

// Gives one recorded element its links again; false when it was left.
bool lenkPaaNytt(const NyttElement &post)
{
    DgnModelRefP aktiv = mdlModelRef_getActive();
    MSElement *el = new MSElement;
    uint32_t pos = mdlAssoc_getElement(el, post.id, aktiv);
    bool gjort = false;
    if (pos != 0 && elementRef_isComplexHeader(mdlModelRef_getElementRef(aktiv, pos))) {
        MSElementDescr *d = nullptr;
        if (mdlElmdscr_read(&d, pos, aktiv, 0, nullptr) != 0 && d != nullptr) {
            mdlElement_memcpy(el, &d->el);
            if (linkKeep_applyLinks(el, post.lenker, post.antall) == 0 && mdlElmdscr_replaceElement(&d, el) == 0) {
                mdlElmdscr_display(d, aktiv, 0);
                gjort = mdlElmdscr_rewrite(d, nullptr, pos) != 0;
            }
            mdlElmdscr_freeAll(&d);
        }
    } else if (pos != 0 && linkKeep_applyLinks(el, post.lenker, post.antall) == 0) {
        mdlElement_display(el, 0);
        gjort = mdlElement_rewrite(el, nullptr, pos) != 0;
    }
    delete el;
    return gjort;
}

} // namespace

int linkKeep_applyLinks(MSElement *el, const DatabaseLink *lenker, int antall)
{
    if (el == nullptr || antall < 0 || (antall > 0 && lenker == nullptr))
        return ZERA_FEIL;
    // Every link is encoded before the element changes: one that cannot
    // be leaves the element as it was, not half linked.
    std::vector<uint16_t> nye;
    for (int i = 0; i < antall; ++i) {
        uint16_t ord[MDLDB_LINK_WORDS * 4] = {};
        int bytes = 0;
        if (mdlDB_encodeLink(ord, &bytes, &lenker[i]) != 0 || bytes <= 0 || bytes / 2 > int(std::size(ord)))
            return ZERA_FEIL;
        nye.insert(nye.end(), ord, ord + bytes / 2);
    }
    // Attribute data that are not database links stay with the element.
    std::vector<uint16_t> egne(MAX_ELEMENT_WORDS);
    int antallEgne = 0;
    if (mdlElement_extractAttributes(&antallEgne, egne.data(), int(egne.size()), el) != 0)
        antallEgne = 0;
    antallEgne = utenDatabaselenker(egne.data(), antallEgne);
    MSElement *ny = new MSElement;
    int rc = ZERA_FEIL;
    if (zvlibElement_stripAttributes2(ny, el) == 0 &&
        (antallEgne == 0 || mdlElement_appendAttributes(ny, antallEgne, egne.data()) == 0) &&
        (nye.empty() || mdlElement_appendAttributes(ny, int(nye.size()), nye.data()) == 0)) {
        mdlElement_memcpy(el, ny);
        rc = 0;
    }
    delete ny;
    return rc;
}

int linkKeep_addToolToggle(int enable)
{
    if (gjerdeDropp && !mdlParams_getLock(LAAS_KLIPP))
        return 0;
    MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, VERKTOYDIALOG, nullptr);
    if (db == nullptr)
        return ZERA_FEIL;
    DialogItem *bryter = mdlDialog_itemGetByTypeAndId(db, RTYPE_ToggleButton, VERKTOYBRYTER, 0);
    if (bryter == nullptr) {
        int hoyde = mdlDialog_fontGetCurHeight(db);
        int antall = mdlDialog_itemCount(db);
        int x = 12, y = hoyde / 4;
        for (int i = 0; i < antall; ++i) {
            BSIRect r;
            if (mdlDialog_itemGetExtent(&r, db, i) == 0 && r.corner.y + hoyde / 4 > y) {
                x = r.origin.x;
                y = r.corner.y + hoyde / 4;
            }
        }
        int indeks = mdlDialog_itemLoad(db, VERKTOYBRYTER_RESSURS, x, y);
        if (indeks < 0)
            return ZERA_FEIL;
        BSIRect vindu;
        if (mdlWindow_contentRectGet(&vindu, db) == 0)
            mdlWindow_extentSet(db, vindu.corner.x, vindu.corner.y + hoyde * 5 / 4);
        bryter = mdlDialog_itemGetByIndex(db, indeks);
    }
    int indeks = mdlDialog_itemGetIndex(bryter);
    mdlDialog_itemSetEnabledState(db, indeks, enable ? 1 : 0, 0);
    mdlDialog_itemDraw(db, indeks);
    mdlDialog_itemSetFocus(db, indeks);
    return 0;
}

void linkKeep_release(void)
{
    mdlInput_setFunction(MDLINPUT_COMMAND_FILTER, nullptr);
    avsluttVakt();
    delete nyeElementer;
    nyeElementer = nullptr;
}

void StartBrattvoll(char *) { mdlInput_setFunction(MDLINPUT_COMMAND_FILTER, userInput_commandFilter); }

void StopBrattvoll(char *) { mdlInput_setFunction(MDLINPUT_COMMAND_FILTER, nullptr); }

void ExitZeraDropFunction(char *)
{
    if (nyeElementer == nullptr)
        return;
    std::vector<NyttElement> *liste = nyeElementer;
    nyeElementer = nullptr;
    for (const NyttElement &post : *liste)
        lenkPaaNytt(post);
    delete liste;
}
