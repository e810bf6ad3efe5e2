// The dialog hooks of the ZERA application, the height callback and the
// list of height themes.
//
// Sections: helpers - dialog hooks - item hooks - the hook table - height
// themes and list services.
#include "kroker.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brukerdata.h"
#include "kartmotor.h"
#include "kommandoer.h"
#include "krokmelding.h"
#include "mdlhost.h"
#include "zeratagger.h"
#include "zvlibdialog.h"
#if ZVZERA_GG_BYGG
#include "gisbygg.h"
#endif

// The GIS build's command whose fence toggle restarts it.
constexpr uint32_t KMD_GG_GJERDE = 0x01110910;

namespace {

// ---- helpers --------------------------------------------------------------------------

constexpr int DIALOG_EKSPORT = 3;
constexpr int DIALOG_IMPORT = 6;
constexpr int DIALOG_FILVISNING = -84; // the host's text file window
constexpr int TEKST_FRA_ID = 8;        // DialogKrok2: text items from this one on
constexpr int TEKST_29 = 29;
constexpr int KNAPP_3D = 22;           // DialogKrok2: enabled in a 3D design
constexpr int KNAPP_NIVAA4 = 26;
constexpr int KNAPP_NIVAA4_3D = 21;
constexpr int KNAPP_TAGSETT = 11;
constexpr int KNAPP_DGNLIB = 10;
constexpr int TEKST_TAGSETT = 48;
constexpr int TEKST_DGNLIB = 47;
constexpr int LISTE_HOYDETEMA = 3;
constexpr int LISTE_FKB = 1;
constexpr int VALG_AVRUNDING = 15;
constexpr int LISTE_ELEMENTER = 4;
constexpr int HOYDE_AVRUNDING = 1; // KrokHoydeValg's item values
constexpr int HOYDE_MULT = 2;
constexpr unsigned TEKST_ATTRIBUTT = 0;
constexpr unsigned FKB_LISTE_ATTRIBUTT = 8;
constexpr unsigned HOYDE_LISTE_ATTRIBUTT_GG = 3;
// Key code compared with a keystroke in KrokFkbListe: the space key flips the selected row just as
// a click does.
constexpr int MELLOMROM = 32;
// Counts of items after the hook's own item that a toggle or choice enables or disables through
// aktiverEtter. The GIS build's import toggle governs 2 items instead of 12.
constexpr int IMPORT_UTEN_TEMA_ANTALL = 12;
constexpr int IMPORT_UTEN_TEMA_ANTALL_GG = 2;
constexpr int TEMA_FRA_ANTALL = 5;
constexpr int IMPORT_MAAL_ANTALL = 4;
// Column count passed with the element list when it is attached to or detached from its list box.
constexpr int ELEMENT_KOLONNER = 4;

// The shared record behind the hooks below. It can be null, so each hook that reads it checks
// first and does nothing without it.
zeraBrukerGrensesnittData *data() { return brukerDataP; }

using krokmelding::ekteEndring;
using krokmelding::forstaatt;
using krokmelding::knappSlipp;

// Sets one item's enabled state by index. Indices outside the dialog are ignored, so callers can
// pass itemIndex + n without checking that such an item exists.
void aktiver(MSDialog *db, int indeks, bool paa)
{
    if (indeks >= 0 && indeks < mdlDialog_itemCount(db))
        mdlDialog_itemSetEnabledState(db, indeks, paa ? 1 : 0, 1);
}

// The items after the hook's own, n of them.
void aktiverEtter(const DialogItemMessage *m, int n, bool paa)
{
    // Example: n = 4 at item index 10 touches items 11 to 14. Any of these beyond the dialog's
    // last item are skipped by aktiver.
    for (int i = 1; i <= n; i++)
        aktiver(m->db, m->itemIndex + i, paa);
}

// The value a toggle is about to take: the button message comes before
// the toggle flips.
bool nyVerdi(const DialogItemMessage *m)
{
    int fmt = 0;
    ValueUnion v{};
    // A current value of 0 means the toggle is off now and is about to turn on, so the result is
    // true. A failed read or a non-long value gives false.
    if (mdlDialog_itemGetValue(&fmt, &v, nullptr, 0, m->db, m->itemIndex) != 0 || fmt != FMT_LONG)
        return false;
    return v.sLongFormat == 0;
}

// A toggle's rule: on synchronise from the record's switch, on a click from
// the value the toggle is about to take.
bool toggleTilstand(const DialogItemMessage *m, int32_t felt, bool *tilstand)
{
    // On synchronise the record already holds the value, so it is taken as it is. On a release the
    // record is not yet updated, so the value the toggle is moving to is used. Any other message
    // returns false and the caller stops.
    if (m->messageType == DITEM_MESSAGE_SYNCHRONIZE) {
        *tilstand = felt != 0;
        return true;
    }
    if (knappSlipp(m)) {
        *tilstand = nyVerdi(m);
        return true;
    }
    return false;
}

int indeksAv(MSDialog *db, int type, int id)
{
    // Finds the item by type and id and converts it to an index. A result of -1 means the dialog
    // has no such item, and callers use it to skip work.
    DialogItem *it = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
    return it ? mdlDialog_itemGetIndex(it) : -1;
}

bool er3D() { return mgds_modesP->is3D != 0; }

long valgtRad(DialogItem *liste)
{
    // Only the first selected row is looked at. With no selection funnet stays 0 and the result is
    // -1.
    int funnet = 0, rad = -1, kol = 0;
    mdlDialog_listBoxGetNextSelection(&funnet, &rad, &kol, liste);
    return funnet ? rad : -1;
}

// ---- dialog hooks -------------------------------------------------------------------------

void DialogKrok2(DialogMessage *m)
{
    // Only the init message is handled; every other message is left to the host.
    if (m->messageType != DIALOG_MESSAGE_INIT)
        return;
    m->msgUnderstood = 1;
    // When the starting text item is missing, the loop starts at the item count and so changes
    // nothing.
    int fra = indeksAv(m->db, RTYPE_Text, TEKST_FRA_ID);
    for (int i = fra < 0 ? mdlDialog_itemCount(m->db) : fra; i < mdlDialog_itemCount(m->db); i++) {
        DialogItem *it = mdlDialog_itemGetByIndex(m->db, i);
        if (mdlDialog_itemGetType(it) == RTYPE_Text)
            mdlDialog_textSetInfo(it, TEKST_ATTRIBUTT);
    }
    // The 3D button is only enabled here, not disabled. In a 2D design it keeps the state it was
    // created with.
    if (er3D())
        zvlibDialog_itemEnableByTypeAndId(m->db, RTYPE_PushButton, KNAPP_3D, 1);
}

void DialogKrok3(DialogMessage *m)
{
    if (m->messageType != DIALOG_MESSAGE_INIT)
        return;
    m->msgUnderstood = 1;
    if (DialogItem *it = mdlDialog_itemGetByTypeAndId(m->db, RTYPE_Text, TEKST_29, 0))
        mdlDialog_textSetInfo(it, TEKST_ATTRIBUTT);
}

void DialogKrok4(DialogMessage *m)
{
    // Asking for resize messages at creation is what makes the resize branch below run at all.
    if (m->messageType == DIALOG_MESSAGE_CREATE) {
        m->u.create.interests |= DIALOG_INTEREST_RESIZE;
        m->msgUnderstood = 1;
    } else if (m->messageType == DIALOG_MESSAGE_RESIZE) {
        // Each resize refits the element list to the new content rectangle.
        TilpassListeboks(m->db, LISTE_ELEMENTER);
        m->msgUnderstood = 1;
    }
}

// ---- item hooks ---------------------------------------------------------------------------

void KrokEnhet(DialogItemMessage *m)
{
    if (!ekteEndring(m))
        return;
    // Only a real change gets here. The record's denominator is turned into a unit: 500 gives 1.0
    // / 500 = 0.002.
    forstaatt(m);
    // A denominator of 0 (its default) or below gives no unit: keep the one there.
    if (zeraBrukerGrensesnittData *d = data(); d && d->enhetsnevner > 0)
        d->hode.enhet = 1.0 / d->enhetsnevner;
}

void settValg(StringList *liste, long rad, long valgt, int fontHoyde)
{
    long *info = nullptr;
    // The row's info fields must exist and reach past FKB_VALG_FELT before anything is written;
    // otherwise the row is left alone.
    if (mdlStringList_getMember(nullptr, &info, liste, rad) != 0 || info == nullptr ||
        mdlStringList_infoFieldCount(liste) <= FKB_VALG_FELT)
        return;
    // Stores the choice first, then SettTagInfo recomputes the row's icon from it, so the icon and
    // the choice stay in step.
    info[FKB_VALG_FELT] = valgt;
    SettTagInfo(liste, rad, fontHoyde);
}

// The GIS build lists its categories with a hook of its own instead.
#if !ZVZERA_GG_BYGG
// Every row's marks for the dialog's font height, the list shown.
void visFkbListe(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    StringList *liste = d ? d->fkbListe : nullptr;
    // Every row's icon depends on the current font height, so it is recomputed each time the list
    // is shown.
    int hoyde = mdlDialog_fontGetCurHeight(m->db);
    for (long r = 0; r < mdlStringList_size(liste); r++)
        SettTagInfo(liste, r, hoyde);
    mdlDialog_listBoxSetStrListP(m->dialogItemP, liste, 1);
    // Only the export dialog's list gets the extra list attribute.
    if (m->dialogId == DIALOG_EKSPORT)
        mdlDialog_listBoxSetInfo(m->dialogItemP, FKB_LISTE_ATTRIBUTT);
}

void KrokFkbListe(DialogItemMessage *m)
{
    // Creation and a user message both rebuild the shown list from the record, so another item can
    // send a user message to refresh it.
    if (m->messageType == DITEM_MESSAGE_CREATE || m->messageType == DITEM_MESSAGE_USER) {
        forstaatt(m);
        visFkbListe(m);
        return;
    }
    // A mouse release or the space key toggles the selected row. All other messages are left
    // unhandled.
    bool flipp = knappSlipp(m) || (m->messageType == DITEM_MESSAGE_KEYSTROKE && m->u.keystroke.keystroke == MELLOMROM);
    if (!flipp)
        return;
    forstaatt(m);
    StringList *liste = mdlDialog_listBoxGetStrListP(m->dialogItemP);
    long rad = valgtRad(m->dialogItemP);
    long *info = nullptr;
    if (rad < 0 || mdlStringList_getMember(nullptr, &info, liste, rad) != 0 || info == nullptr ||
        mdlStringList_infoFieldCount(liste) <= FKB_VALG_FELT)
        return;
    // Flips the row's choice, so a stored 1 becomes 0 and a 0 becomes 1. The redraw then shows the
    // new icon.
    settValg(liste, rad, info[FKB_VALG_FELT] ? 0 : 1, mdlDialog_fontGetCurHeight(m->db));
    mdlDialog_listBoxDrawContents(m->dialogItemP, -1, -1);
}

#endif

// The dialog's own value of the "all groups" toggle.
int32_t alleFkbGrupper = 1;

void KrokAlleFkbGrupper(DialogItemMessage *m)
{
    if (!knappSlipp(m))
        return;
    forstaatt(m);
    // The list box is looked up by its id. Without it the list is null and the loop sees no rows.
    DialogItem *listeboks = mdlDialog_itemGetByTypeAndId(m->db, RTYPE_ListBox, LISTE_FKB, 0);
    StringList *liste = listeboks ? mdlDialog_listBoxGetStrListP(listeboks) : nullptr;
    // All rows take the value the toggle is moving to, not the value it has now.
    long valgt = nyVerdi(m) ? 1 : 0;
    int hoyde = mdlDialog_fontGetCurHeight(m->db);
    for (long r = 0; r < mdlStringList_size(liste); r++)
        settValg(liste, r, valgt, hoyde);
    if (listeboks)
        mdlDialog_listBoxDrawContents(listeboks, -1, -1);
}

// The other height toggle of the dialog: the toggle whose item value is `verdi`.
int hoydeToggle(MSDialog *db, long verdi)
{
    // Searches every toggle in the dialog for the one whose user value matches, and gives -1 when
    // none does.
    for (int i = 0; i < mdlDialog_itemCount(db); i++) {
        long v = 0;
        if (mdlDialog_itemGetType(mdlDialog_itemGetByIndex(db, i)) == RTYPE_ToggleButton &&
            mdlDialog_itemGetUserValue(&v, db, i) == 0 && v == verdi)
            return i;
    }
    return -1;
}

void KrokHoydeValg(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    if (d == nullptr)
        return;
    // Starts from the record's switches. The clicked toggle's own switch is replaced below,
    // because on a release the record is not yet updated.
    bool avrunding = d->hoydeAvrundingPaa != 0, mult = d->multHoydePaa != 0;
    long egen = 0;
    mdlDialog_itemGetUserValue(&egen, m->db, m->itemIndex);
    if (knappSlipp(m)) {
        (egen == HOYDE_MULT ? mult : avrunding) = nyVerdi(m);
    } else if (m->messageType != DITEM_MESSAGE_SYNCHRONIZE) {
        return;
    }
    forstaatt(m);
    // Each toggle's index is either this item's own or found by its user value. One hook therefore
    // serves both toggles and keeps the other toggle's dependants right.
    int iAvrunding = egen == HOYDE_AVRUNDING ? m->itemIndex : hoydeToggle(m->db, HOYDE_AVRUNDING);
    int iMult = egen == HOYDE_MULT ? m->itemIndex : hoydeToggle(m->db, HOYDE_MULT);
    // The item after each toggle follows that toggle's state.
    if (iAvrunding >= 0)
        aktiver(m->db, iAvrunding + 1, avrunding);
    if (iMult >= 0)
        aktiver(m->db, iMult + 1, mult);
    // The height theme list serves both rules, so it is enabled if either rule is on. The rounding
    // option follows rounding only.
    zvlibDialog_itemEnableByTypeAndId(m->db, RTYPE_ListBox, LISTE_HOYDETEMA, avrunding || mult);
    zvlibDialog_itemEnableByTypeAndId(m->db, RTYPE_OptionButton, VALG_AVRUNDING, avrunding);
}

void KrokNivaa4Knapp(DialogItemMessage *m)
{
    // Runs on init, synchronise and real changes, so the button follows the level whenever the
    // level may have changed.
    if (m->messageType != DITEM_MESSAGE_INIT && m->messageType != DITEM_MESSAGE_SYNCHRONIZE && !ekteEndring(m))
        return;
    forstaatt(m);
    zeraBrukerGrensesnittData *d = data();
    // The level 4 button is enabled only when the record's level is exactly 4. With no record it
    // is disabled.
    zvlibDialog_itemEnableByTypeAndId(m->db, RTYPE_PushButton, KNAPP_NIVAA4, d && d->hode.zeraNivaa == 4);
}

// True only while the current command number is the GIS build's fence command. A null command
// number pointer gives false.
bool ggGjerdeKommando() { return mdlCommandNumberP && *mdlCommandNumberP == KMD_GG_GJERDE; }

void gjerdeSynk(DialogItemMessage *m, const zeraBrukerGrensesnittData *d)
{
    // Without a defined fence nothing is enabled here, and the items keep whatever state they had.
    if (!mdlFence_isDefined())
        return;
    // The import target compared with is -2 in the GIS build and 0 otherwise.
    int maalNaa = d->geoGraphicsBygg ? -2 : 0;
    // The toggle is enabled at level 2, under the GIS fence command, or in the import dialog when
    // the target matches. Its following item is enabled only when the record already uses the
    // fence. This function does not disable anything.
    if (d->hode.zeraNivaa == 2 || ggGjerdeKommando() || (m->dialogId == DIALOG_IMPORT && d->importMaal == maalNaa)) {
        aktiver(m->db, m->itemIndex, true);
        if (d->brukGjerde)
            aktiver(m->db, m->itemIndex + 1, true);
    }
}

void KrokGjerde(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    if (d == nullptr)
        return;
    switch (m->messageType) {
    case DITEM_MESSAGE_CREATE:
        // When no fence exists at creation, a record that asks for the fence is switched off.
        if (!mdlFence_isDefined())
            d->brukGjerde = 0;
        break;
    case DITEM_MESSAGE_BUTTON:
        if (!knappSlipp(m))
            return;
        // A release flips the enabled state of the item after the toggle: enabled becomes
        // disabled, and disabled becomes enabled.
        aktiver(m->db, m->itemIndex + 1, mdlDialog_itemGetEnabledState(m->db, m->itemIndex + 1) == 0);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (!ekteEndring(m))
            return;
        // A real change restarts the current command, but only when it is the GIS fence command.
        if (ggGjerdeKommando())
            mdlState_restartCurrentCommand();
        break;
    case DITEM_MESSAGE_USER:
        // A user message first disables both items. gjerdeSynk then starts from a known state and
        // enables only what the current conditions allow.
        aktiver(m->db, m->itemIndex, false);
        aktiver(m->db, m->itemIndex + 1, false);
        gjerdeSynk(m, d);
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        gjerdeSynk(m, d);
        break;
    default:
        // Unhandled messages return before forstaatt, so they are left to the host.
        return;
    }
    forstaatt(m);
}

void KrokLagreEgenskaper(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    bool paa = false;
    if (d == nullptr || !toggleTilstand(m, d->lagreEgenskaper, &paa))
        return;
    forstaatt(m);
    aktiver(m->db, m->itemIndex + 1, paa);
    // The second item after the toggle needs three things: the toggle on, property mode 0 and a
    // tag set with themes.
    aktiver(m->db, m->itemIndex + 2, paa && d->egenskapModus == 0 && TagsetHarTema());
    // The tag set text and button do the opposite of the toggle: they are enabled only while
    // saving properties is off.
    zvlibDialog_itemEnableByTypeAndId(m->db, RTYPE_Text, TEKST_TAGSETT, !paa);
    zvlibDialog_itemEnableByTypeAndId(m->db, RTYPE_PushButton, KNAPP_TAGSETT, !paa);
}

void KrokZeraFilValg(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    if (d == nullptr)
        return;
    if (m->messageType == DITEM_MESSAGE_CREATE) {
        forstaatt(m);
        // Options are rebuilt from zeraFilListe each time the item is created. Each option's value
        // is its row number, and the record's index is reset to the first file.
        mdlDialog_optionButtonDeleteAll(m->dialogItemP);
        for (long i = 0; i < mdlStringList_size(zeraFilListe); i++) {
            const char *fil = nullptr;
            // Rows that cannot be read or that hold no name are skipped, so the option values can
            // have gaps.
            if (mdlStringList_getMember(&fil, nullptr, zeraFilListe, i) == 0 && fil)
                mdlDialog_optionButtonInsertItem(m->dialogItemP, fil, 0, i, 0, -1);
        }
        mdlDialog_optionButtonSetExtent(m->dialogItemP, 0);
        d->filIndeks = 0;
    } else if (ekteEndring(m)) {
        forstaatt(m);
#if ZVZERA_GG_BYGG
        // The target map follows the file before the file is made current.
        SettKartIndeks(d->filIndeks);
#endif
        // Only a successful choice of file, shown by a result of 0, resynchronises every item of
        // the dialog with the new file's values.
        if (VelgZeraFil(d->filIndeks) == 0)
            mdlDialog_itemsSynch(m->db);
    }
}

// The GIS build chooses its target map with a hook of its own instead.
#if !ZVZERA_GG_BYGG
void KrokImportMaal(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    bool endret = ekteEndring(m);
    if (d == nullptr || (!endret && m->messageType != DITEM_MESSAGE_SYNCHRONIZE))
        return;
    forstaatt(m);
    if (endret) {
        // A changed target sends a user message to the tag set button item, if the dialog has one.
        int knapp = indeksAv(m->db, RTYPE_PushButton, KNAPP_TAGSETT);
        if (knapp >= 0)
            mdlDialog_itemSendUserMsg(m->db, knapp, 0);
    }
    // The four items after the choice are enabled for any nonzero target.
    aktiverEtter(m, IMPORT_MAAL_ANTALL, d->importMaal != 0);
}

#endif

void KrokPunktModus(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    bool synk = m->messageType == DITEM_MESSAGE_SYNCHRONIZE;
    // Only synchronise and state changes are handled.
    if (d == nullptr || (!synk && m->messageType != DITEM_MESSAGE_STATECHANGED))
        return;
    forstaatt(m);
    int neste = m->itemIndex + 1;
    DialogItem *it = mdlDialog_itemGetByIndex(m->db, neste);
    // The hook governs the item right after its own. If there is no such item, nothing is done.
    if (it == nullptr)
        return;
    // On synchronise the following item also gets the text attribute, if it is a text item.
    if (synk && mdlDialog_itemGetType(it) == RTYPE_Text)
        mdlDialog_textSetInfo(it, TEKST_ATTRIBUTT);
    // Mode 2 hides the following item; every other mode shows it.
    if (d->punktModus == 2)
        mdlDialog_itemHide(m->db, neste);
    else
        mdlDialog_itemShow(m->db, neste);
}

void KrokTemaEgenskap(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    if (d == nullptr || !ekteEndring(m))
        return;
    forstaatt(m);
    // Same rule as the second item of KrokLagreEgenskaper: property mode 0 and a tag set with
    // themes.
    aktiver(m->db, m->itemIndex + 1, d->egenskapModus == 0 && TagsetHarTema());
}

void KrokVersjonFormat(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    // Only the text format message is handled.
    if (d == nullptr || m->messageType != DITEM_MESSAGE_TEXTFORMAT)
        return;
    forstaatt(m);
    // The shown precision follows the record's version. A value of 4.27 shows as 4.27 when
    // ZeraVersjonHarToDesimaler is true, and as 4.3 otherwise.
    mdlDialog_textSetFormat(m->dialogItemP, ZeraVersjonHarToDesimaler(d->hode.zeraVersjon) ? "%.2f" : "%.1f");
}

void lukkFilvisning()
{
    // Closes the host's text file window if one is open. It is called when the log list is
    // destroyed.
    if (MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, DIALOG_FILVISNING, nullptr))
        mdlWindow_close(db);
}

void KrokLoggListe(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    if (d == nullptr)
        return;
    if (m->messageType == DITEM_MESSAGE_CREATE) {
        forstaatt(m);
        // The list box shows the record's log list itself. The destroy branch below does not free
        // it.
        mdlDialog_listBoxSetStrListP(m->dialogItemP, d->loggListe, 1);
    } else if (m->messageType == DITEM_MESSAGE_DESTROY) {
        forstaatt(m);
        lukkFilvisning();
    } else if (knappSlipp(m) || m->messageType == DITEM_MESSAGE_SYNCHRONIZE) {
        forstaatt(m);
        StringList *liste = mdlDialog_listBoxGetStrListP(m->dialogItemP);
        const char *fil = nullptr;
        long rad = valgtRad(m->dialogItemP);
        // Shows the file named by the selected row. No selection or an empty name does nothing.
        if (rad >= 0 && mdlStringList_getMember(&fil, nullptr, liste, rad) == 0 && fil && fil[0])
            VisFil(fil);
    }
}

void KrokImportUtenTema(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    bool paa = false;
    if (d == nullptr || !toggleTilstand(m, d->importerUkjenteTema, &paa))
        return;
    forstaatt(m);
    aktiverEtter(m, d->geoGraphicsBygg ? IMPORT_UTEN_TEMA_ANTALL_GG : IMPORT_UTEN_TEMA_ANTALL, paa);
}

void KrokLagreNivaa4(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    bool paa = false;
    if (d == nullptr || !toggleTilstand(m, d->lagreNivaa4, &paa))
        return;
    forstaatt(m);
    aktiver(m->db, m->itemIndex + 1, paa);
    // In a 3D design the 3D level 4 button also follows the toggle.
    if (er3D())
        zvlibDialog_itemEnableByTypeAndId(m->db, RTYPE_PushButton, KNAPP_NIVAA4_3D, paa);
}

// A list box's own string list, let go of before it is destroyed.
void frigjorListe(DialogItem *listeboks)
{
    // The list is detached from the box before it is destroyed, so the box does not point at it
    // afterwards.
    StringList *liste = mdlDialog_listBoxGetStrListP(listeboks);
    mdlDialog_listBoxSetStrListP(listeboks, nullptr, 1);
    if (liste != nullptr)
        mdlStringList_destroy(liste);
}

void KrokHoydeTemaListe(DialogItemMessage *m)
{
    if (m->messageType == DITEM_MESSAGE_CREATE) {
        forstaatt(m);
        // A new list is made each time the item is created. The box holds it until the destroy
        // branch frees it through frigjorListe.
        StringList *liste = mdlStringList_create(0, 1);
#if ZVZERA_GG_BYGG
        FyllHoydeTemaListe(liste);
#else
        LagHoydeTemaListe(liste);
#endif
        // Rows are sorted before they are shown, so their order does not follow the theme table.
        mdlStringList_sortByColumn(liste, 1, 0, nullptr);
        mdlDialog_listBoxSetStrListP(m->dialogItemP, liste, 1);
        // Only the GIS build's export dialog gets the extra list attribute.
        if (data() && data()->geoGraphicsBygg && m->dialogId == DIALOG_EKSPORT)
            mdlDialog_listBoxSetInfo(m->dialogItemP, HOYDE_LISTE_ATTRIBUTT_GG);
    } else if (m->messageType == DITEM_MESSAGE_DESTROY) {
        // Freed whether or not it has members: an empty list is memory too.
        forstaatt(m);
        frigjorListe(m->dialogItemP);
    }
}

constexpr int SYMB_FARGE = 1, SYMB_STIL = 2, SYMB_VEKT = 3;

// By-level and by-cell rows mean nothing for elements without a theme row.
bool vedNivaaEllerCelle(long v) { return v == -1 || v == -2 || v == INT_MAX || v == INT_MAX - 1; }

void KrokSymbologiListe(DialogItemMessage *m)
{
    if (m->messageType == DITEM_MESSAGE_CREATE) {
        forstaatt(m);
        long type = 0;
        // The item's user value picks the symbology: 1 for colour, 2 for style, 3 for weight. Any
        // other value gives no model, and the combo box is left without one.
        mdlDialog_itemGetUserValue(&type, m->db, m->itemIndex);
        int slag = type == SYMB_FARGE ? LEVELLIST_COLOR
                   : type == SYMB_STIL ? LEVELLIST_STYLE
                   : type == SYMB_VEKT ? LEVELLIST_WEIGHT
                                       : 0;
        ListModel *lm = slag ? mdlLevelList_createSymbologyModel(mdlModelRef_getActive(), slag) : nullptr;
        if (lm == nullptr)
            return;
        // The host gives one or both of them first.
        for (int i = 0; i < 2; i++) {
            long v = 0;
            // Drops at most two leading rows, and only while the first row's first cell is a
            // by-level or by-cell value. A failed read stops the loop early.
            if (mdlListModel_getCellValue(lm, 0, 0, &v) != 0 || !vedNivaaEllerCelle(v))
                break;
            mdlListModel_removeRow(lm, 0);
        }
        mdlDialog_comboBoxSetListModelP(m->dialogItemP, lm);
    } else if (m->messageType == DITEM_MESSAGE_DESTROY) {
        forstaatt(m);
        // The model is detached before it is destroyed. Nothing is destroyed when the box has no
        // model.
        ListModel *lm = mdlDialog_comboBoxGetListModelP(m->dialogItemP);
        mdlDialog_comboBoxSetListModelP(m->dialogItemP, nullptr);
        if (lm != nullptr)
            mdlListModel_destroy(lm);
    }
}

void KrokTemaFra(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    if (d == nullptr || (!ekteEndring(m) && m->messageType != DITEM_MESSAGE_SYNCHRONIZE))
        return;
    forstaatt(m);
    // The five items after the choice are enabled for any nonzero source.
    aktiverEtter(m, TEMA_FRA_ANTALL, d->temaFra != 0);
}

void KrokKopierListemodell(DialogItemMessage *m)
{
    if (m->messageType != DITEM_MESSAGE_CREATE)
        return;
    forstaatt(m);
    // The combo box gets the host's font list model. This hook does not destroy it.
    mdlDialog_comboBoxSetListModelP(m->dialogItemP, mdlhost_hostListModel(COMBOBOXID_Fonts));
}

void KrokDgnlibValg(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    if (d == nullptr || (!ekteEndring(m) && m->messageType != DITEM_MESSAGE_SYNCHRONIZE))
        return;
    forstaatt(m);
    // The design library's text and button both follow the record's switch.
    zvlibDialog_itemEnableByTypeAndId(m->db, RTYPE_Text, TEKST_DGNLIB, d->brukDgnlib != 0);
    zvlibDialog_itemEnableByTypeAndId(m->db, RTYPE_PushButton, KNAPP_DGNLIB, d->brukDgnlib != 0);
}

void KrokFastHoyde(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    bool paa = false;
    if (d == nullptr || !toggleTilstand(m, d->fastHoyde, &paa))
        return;
    forstaatt(m);
    aktiver(m->db, m->itemIndex + 1, paa);
}

// The element list's highlight: armed by a change of selection.
bool elementValgVentet = false;
// Position and model of the element drawn highlighted. A position of 0 means none is highlighted.
uint32_t uthevetPos = 0;
DgnModelRefP uthevetModell = MDLHOST_NO_MODEL;

void visElement(uint32_t pos, DgnModelRefP modell, int modus)
{
    MSElementDescr *dscr = nullptr;
    // Position 0 or a failed read draws nothing. A descriptor that was read is freed after it is
    // displayed.
    if (pos == 0 || mdlElmdscr_read(&dscr, pos, modell, 0, nullptr) == 0)
        return;
    mdlElmdscr_display(dscr, modell, modus);
    mdlElmdscr_freeAll(&dscr);
}

// A number cell of the list; text that is no number, or too large, is 0.
long celleTall(DialogItem *liste, long rad, int kol)
{
    const char *t = mdlhost_listBoxCellText(liste, (int)rad, kol);
    if (t == nullptr)
        return 0;
    errno = 0;
    // errno is cleared first, so only this call's error counts. strtol sets ERANGE for values
    // beyond long, and that case gives 0.
    long v = strtol(t, nullptr, 10);
    return errno == 0 ? v : 0;
}

void uthevValgt(DialogItem *listeboks)
{
    long rad = valgtRad(listeboks);
    if (rad < 0)
        return;
    // The previous highlight is redrawn in mode 0 before the new one is drawn in mode 2, so only
    // one element stays highlighted.
    visElement(uthevetPos, uthevetModell, 0);
    long pos = celleTall(listeboks, rad, 0), modell = celleTall(listeboks, rad, 1);
    // Column 0 holds the position and column 1 the model. A position that is 0, negative or above
    // UINT32_MAX becomes 0 and draws nothing. A model outside int range becomes MDLHOST_NO_MODEL.
    uthevetPos = pos > 0 && pos <= (long)UINT32_MAX ? (uint32_t)pos : 0;
    uthevetModell = modell >= INT_MIN && modell <= INT_MAX ? (DgnModelRefP)modell : MDLHOST_NO_MODEL;
    visElement(uthevetPos, uthevetModell, 2);
}

void KrokElementListe(DialogItemMessage *m)
{
    switch (m->messageType) {
    case DITEM_MESSAGE_CREATE:
        // A new list starts with no selection change pending.
        elementValgVentet = false;
        mdlDialog_listBoxSetStrListP(m->dialogItemP, elementListe, ELEMENT_KOLONNER);
        break;
    case DITEM_MESSAGE_DESTROY:
        // The list goes with its dialog; the command makes a new one.
        mdlDialog_listBoxSetStrListP(m->dialogItemP, nullptr, ELEMENT_KOLONNER);
        // The global list and its count are cleared, so the command sees no list once the dialog
        // is gone. The highlight position is forgotten too.
        if (elementListe != nullptr) {
            mdlStringList_destroy(elementListe);
            elementListe = nullptr;
            antallElementer = 0;
        }
        uthevetPos = 0;
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // A selection change only arms the highlight. The release or key message that follows
        // draws it.
        elementValgVentet = true;
        break;
    case DITEM_MESSAGE_BUTTON:
    case DITEM_MESSAGE_KEYSTROKE:
        // A button message highlights only on a release after an armed change. A keystroke
        // highlights only when its key code is 0.
        if (m->messageType == DITEM_MESSAGE_BUTTON ? !(knappSlipp(m) && elementValgVentet)
                                                   : m->u.keystroke.keystroke != 0)
            return;
        elementValgVentet = false;
        uthevValgt(m->dialogItemP);
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        // Synchronise refits the list box to the dialog, just as a resize does.
        TilpassListeboks(m->db, LISTE_ELEMENTER);
        break;
    default:
        return;
    }
    forstaatt(m);
}

void KrokEksportTemaValg(DialogItemMessage *m)
{
    zeraBrukerGrensesnittData *d = data();
    if (d == nullptr || (m->messageType != DITEM_MESSAGE_STATECHANGED && m->messageType != DITEM_MESSAGE_SYNCHRONIZE))
        return;
    forstaatt(m);
    // Any state change or synchronise turns object type export on. Zera theme export is turned off
    // for zera40 and on otherwise.
    d->eksporterObjekttype = 1;
    d->eksporterZeratema = d->zera40 ? 0 : 1;
}

// ---- the hook table -----------------------------------------------------------------------

template <typename F> MdlFunctionP krok(F f) { return reinterpret_cast<MdlFunctionP>(f); }

} // namespace

extern "C" {

// The table has room for 40 entries. The listed hooks fill its start, and the GIS build's extra
// hooks are appended after them.
int PubliserKroker(void)
{
    // The GIS build has a category list and a map choice of its own in
    // place of the FKB list and the import target, and five hooks more.
    DialogHookInfo kroker[40] = {
        {KROK_DIALOG_TEKSTER, krok(DialogKrok2)},
        {KROK_DIALOG_TEKST29, krok(DialogKrok3)},
        {KROK_DIALOG_LISTEBOKS, krok(DialogKrok4)},
        {KROK_ENHET, krok(KrokEnhet)},
#if !ZVZERA_GG_BYGG
        {KROK_FKB_LISTE, krok(KrokFkbListe)},
#endif
        {KROK_ALLE_FKB, krok(KrokAlleFkbGrupper)},
        {KROK_HOYDE_VALG, krok(KrokHoydeValg)},
        {KROK_NIVAA4_KNAPP, krok(KrokNivaa4Knapp)},
        {KROK_GJERDE, krok(KrokGjerde)},
        {KROK_LAGRE_EGENSKAPER, krok(KrokLagreEgenskaper)},
        {KROK_ZERAFIL_VALG, krok(KrokZeraFilValg)},
#if !ZVZERA_GG_BYGG
        {KROK_IMPORT_MAAL, krok(KrokImportMaal)},
#endif
        {KROK_PUNKT_MODUS, krok(KrokPunktModus)},
        {KROK_TEMA_EGENSKAP, krok(KrokTemaEgenskap)},
        {KROK_VERSJON_FORMAT, krok(KrokVersjonFormat)},
        {KROK_LOGG_LISTE, krok(KrokLoggListe)},
        {KROK_IMPORT_UTEN_TEMA, krok(KrokImportUtenTema)},
        {KROK_LAGRE_NIVAA4, krok(KrokLagreNivaa4)},
        {KROK_HOYDE_TEMA_LISTE, krok(KrokHoydeTemaListe)},
        {KROK_SYMBOLOGI_LISTE, krok(KrokSymbologiListe)},
        {KROK_TEMA_FRA, krok(KrokTemaFra)},
        {KROK_KOPIER_LISTEMODELL, krok(KrokKopierListemodell)},
        {KROK_DGNLIB_VALG, krok(KrokDgnlibValg)},
        {KROK_FAST_HOYDE, krok(KrokFastHoyde)},
        {KROK_ELEMENT_LISTE, krok(KrokElementListe)},
        {KROK_EKSPORT_TEMA_VALG, krok(KrokEksportTemaValg)},
    };
    // Counts the listed entries: 26 here, or 24 when the FKB list and import target hooks are left
    // out.
    int antall = 26;
#if ZVZERA_GG_BYGG
    antall = 24;
    // Each GIS function appends its hooks after those already there and is given the number of
    // free slots. From 24 that is 40 - 24 = 16, and the number it returns moves the count on.
    antall += GGKroker(kroker + antall, (int)(sizeof kroker / sizeof kroker[0]) - antall);
    antall += GGEksportKroker(kroker + antall, (int)(sizeof kroker / sizeof kroker[0]) - antall);
#endif
    // A failed publish returns -1 before the variable is published.
    if (mdlDialog_hookPublish(antall, kroker) != 0)
        return -1;
    SymbolSet *sett = mdlCExpression_initializeSet(4, 0, 1);
    if (sett == nullptr)
        return -1;
    // Publishes alleFkbGrupper under the name zvzeraAlleFkb so dialog items can refer to it by
    // that name. Its result is this function's result.
    return mdlDialog_publishBasicVariable(sett, MDLHOST_FIELD_INT, sizeof alleFkbGrupper, "zvzeraAlleFkb",
                                          &alleFkbGrupper);
}

// ---- height themes and list services --------------------------------------------------------

int TemaForHoydeAvrundingEllerMultHoyder(char *tema, int type)
{
#if ZVZERA_GG_BYGG
    // The GIS build's themes with the height rules are its height tables'.
    return GGTemaForHoydeAvrunding(tema, type);
#endif
    if (tema == nullptr)
        return 0;
    // The element type is turned into its letter code. No code, or an empty one, means no theme
    // has the rule.
    const char *bokstav = FinnZeraElementType(type);
    if (bokstav == nullptr || bokstav[0] == '\0')
        return 0;
    // The table's row count is clamped to 0..MT_MAX_ROWS before indexing: -3 gives 0, and a count
    // above the limit gives MT_MAX_ROWS.
    int n = Mstemtab.rowCount < 0 ? 0 : (Mstemtab.rowCount > MT_MAX_ROWS ? MT_MAX_ROWS : Mstemtab.rowCount);
    // A row matches when it has the height rule and both its data type and its theme equal the
    // ones asked for. The first match returns 1.
    for (int i = 0; i < n; i++)
        if (Mstemtab.multHoyde[i] && strcmp(Mstemtab.datatype[i], bokstav) == 0 && strcmp(Mstemtab.tema[i], tema) == 0)
            return 1;
    return 0;
}

void LagHoydeTemaListe(StringList *liste)
{
    if (liste == nullptr)
        return;
    int n = Mstemtab.rowCount < 0 ? 0 : (Mstemtab.rowCount > MT_MAX_ROWS ? MT_MAX_ROWS : Mstemtab.rowCount);
    for (int i = 0; i < n; i++) {
        // Only rows with the height rule are listed.
        if (!Mstemtab.multHoyde[i])
            continue;
        // Room for three fields of up to MT_FIELD_LEN characters, two spaces and a terminator.
        // snprintf truncates anything longer.
        char rad[3 * MT_FIELD_LEN + 8];
        snprintf(rad, sizeof rad, "%s %s %s", Mstemtab.tema[i], Mstemtab.datatype[i], Mstemtab.fkbGroup[i]);
        long ny = 0;
        // A failed insert stops the listing, and the rows added before it stay.
        if (mdlStringList_insertMember(&ny, liste, -1, 1) != 0)
            return;
        mdlStringList_setMember(liste, ny, rad, nullptr);
    }
}

void TilpassListeboks(MSDialog *db, int listeboksId)
{
    // A null dialog or a missing list box leaves everything as it is, and so does a failed read of
    // either rectangle.
    int i = db ? indeksAv(db, RTYPE_ListBox, listeboksId) : -1;
    BSIRect innhold{}, rect{};
    if (i < 0 || mdlWindow_contentRectGet(&innhold, db) != 0 || mdlDialog_itemGetExtent(&rect, db, i) != 0)
        return;
    // The box keeps its origin. Its width is the content width less 15, and its height is the
    // content height less 30 for the element list or less 55 for others. A content area of 400 by
    // 300 gives an element list of 385 by 270. Results of 0 or below are clamped to 1.
    int bredde = innhold.corner.x - innhold.origin.x - 15;
    int hoyde = innhold.corner.y - innhold.origin.y - (listeboksId == LISTE_ELEMENTER ? 30 : 55);
    rect.corner.x = rect.origin.x + (bredde > 0 ? bredde : 1);
    rect.corner.y = rect.origin.y + (hoyde > 0 ? hoyde : 1);
    mdlDialog_itemSetExtent(db, i, &rect, 1);
    // The box is shown after resizing, even if it was hidden.
    mdlDialog_itemShow(db, i);
}

void SettTagInfo(StringList *liste, long rad, int fontHoyde)
{
    long *info = nullptr;
    if (mdlStringList_getMember(nullptr, &info, liste, rad) != 0 || info == nullptr ||
        mdlStringList_infoFieldCount(liste) <= FKB_VALG_FELT)
        return;
    // The base depends on the font height band. For example, height 12 gives -68, so a chosen row
    // (1) gets -69 and an unchosen row (0) gets -68.
    long base = fontHoyde <= 8 ? -64 : fontHoyde <= 10 ? -66 : fontHoyde <= 12 ? -68 : fontHoyde <= 16 ? -70
                : fontHoyde <= 22 ? -72 : -74;
    info[FKB_IKON_FELT] = base - info[FKB_VALG_FELT];
    // The value field is set to 2 for every row handled here.
    info[FKB_VERDI_FELT] = 2;
}

} // extern "C"
