// The ZERA application's setup and utility commands: the path choosers,
// tag sets, manual and help, the theme-table template from a scan of the
// listed ZERA files, and the three geometry commands.
//
// Sections: texts and helpers - path choosers - tag sets, manual and help -
// theme template - geometry commands.
#include "oppsett.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "brukerdata.h"
#include "dgnskriv_int.h"
#include "kartmotor.h"
#include "kartmotor_tjenester.h"
#include "kommandoer.h"
#include "mdlhost.h"
#include "zeratagger.h"
#include "zvlibcell.h"
#include "zvliberror.h"
#include "zvlibmain.h"
#include "zvlibmem.h"
#include "zvlibtext.h"
#include "zvlibupf.h"
#include "zvlibutil.h"
#include "zvzera.h"

// MicroStation build: every shape belongs to a line theme.
#if ZVZERA_GG_BYGG
extern "C" int ElementErLinjeTema(const MSElement *element);
#else
// Outside the GG build the declaration accepts any arguments, so the call in tilLinjestreng
// compiles unchanged in both builds.
extern "C" int ElementErLinjeTema(...);
#endif

namespace {

// ---- texts and helpers ----------------------------------------------------------------------

constexpr int TEKST_LISTE = 111;   // titles
constexpr int ANTALL_LISTE = 3;    // questions and counts
constexpr int MELDING_LISTE = 5;   // prompts
constexpr int SPORSMAAL_TAGSETT = 2;
constexpr int ANTALL_ENDRET = 3;
constexpr int BOKS_SPORSMAAL = 152;
constexpr int MELDINGSSENTER_FEIL = 10;
constexpr int SPRAAK_MANUAL = 61;  // the manual's language suffix

// Remembered file dialogs.
constexpr int DLG_TEMA = -9651, DLG_LOGG = -9652, DLG_TAGSETT = -9655, DLG_MAL = -9656, DLG_SEED = -9657,
              DLG_DGNLIB = -9658, DLG_CELLE = -9659;

// Item ids the choosers synchronise.
constexpr int TEKST_TEMAFIL = 1, LISTE_FKB = 1, TEKST_LOGG = 20, TEKST_SEED = 23, TEKST_CELLE = 27,
              TEKST_IMPORTKATALOG = 36, TEKST_DGNLIB = 47, TEKST_TAGSETT = 48;

constexpr int FILVALG_KATALOG = 192; // mdlFileList_edit: folders

// Formats one entry of the title list into its own buffer when constructed, so the text stays
// valid for as long as the object is in scope.
struct Tittel {
    char tekst[ZVZERA_TEKST_LEN];
    explicit Tittel(int entry) { mdlOutput_rscsPrintf(tekst, sizeof tekst, nullptr, TEKST_LISTE, entry); }
};

// Null when this application has no dialog box of that id open.
MSDialog *aapenDialog(int id) { return mdlDialog_findByTypeAndId(RTYPE_DialogBox, id, mdlSystem_getCurrMdlDesc()); }

// The first of these dialogs that is open, or null.
template <size_t N> MSDialog *forsteAapne(const int (&ider)[N])
{
    // Array order is the priority: in VelgTemafil, with both the settings and the import dialog
    // open, only the settings dialog is synchronised.
    for (int id : ider)
        if (MSDialog *db = aapenDialog(id))
            return db;
    return nullptr;
}

// A null dialog or a dialog without that text item is ignored, so callers can pass aapenDialog's
// result straight in.
void synkTekst(MSDialog *db, int tekstId)
{
    if (db == nullptr)
        return;
    if (DialogItem *it = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, tekstId, 0))
        mdlDialog_itemSynch(db, mdlDialog_itemGetIndex(it));
}

// A remembered file dialog with the application folder as default.
bool velgFil(char *ut, const char *forslag, const char *filter, int tittel, int dialogId, bool ny = false)
{
    // Without the settings record the dialogs get an empty default folder instead of the
    // installation folder.
    const zeraBrukerGrensesnittData *d = brukerDataP;
    Tittel t(tittel);
    const char *katalog = d ? d->installasjonsKatalog : "";
    int svar = ny ? zvlibUpf_defFileCreate(ut, forslag, filter, katalog, t.tekst, dialogId)
                  : zvlibUpf_defFileOpen(ut, forslag, filter, katalog, t.tekst, dialogId);
    // Cancel and an OK with an empty name both count as no choice, so callers never store an empty
    // path.
    return svar == ACTIONBUTTON_OK && ut[0] != '\0';
}

// The words of a keyin's rest: blanks part them, double quotes keep a
// path with blanks whole.
std::vector<std::string> delOrd(const char *tekst)
{
    // Example: `a "b c" d` gives three words: a, b c, d. A quote that is never closed takes the
    // rest of the text, and `""` gives one empty word.
    std::vector<std::string> ord;
    // A null rest of keyin is treated as empty and gives no words.
    const char *p = tekst ? tekst : "";
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == '\0')
            break;
        std::string w;
        if (*p == '"') {
            for (++p; *p != '\0' && *p != '"'; ++p)
                w += *p;
            if (*p == '"')
                ++p;
        } else {
            for (; *p != '\0' && *p != ' ' && *p != '\t'; ++p)
                w += *p;
        }
        ord.push_back(w);
    }
    return ord;
}

// ---- geometry helpers ----------------------------------------------------------------------

// Positions of the active model's elements of one type, read before any is
// rewritten (a rewrite may move an element to a new position).
std::vector<uint32_t> posisjoner(int type)
{
    std::vector<uint32_t> ut;
    MdlScanCriteria *sc = mdlScanCriteria_create();
    if (sc == nullptr)
        return ut;
    // The mask has only the bit of the one requested type set, so the scan returns only that
    // element type.
    uint32_t maske[MDLSCAN_MASK_WORDS] = {};
    MDLSCAN_MASK_SET(maske, type);
    mdlScanCriteria_setModel(sc, MDLHOST_NO_MODEL);
    mdlScanCriteria_setElementTypeTest(sc, maske, MDLSCAN_MASK_WORDS);
    uint32_t pos[512];
    int n = 0, rc = 0;
    do {
        // Reads positions in batches of up to 512; the batch that comes with MDLSCAN_END is still
        // added before the loop stops.
        rc = mdlScanCriteria_scan(sc, pos, 512, &n);
        // Any other nonzero code stops the scan, keeping the positions already collected.
        if (rc != 0 && rc != MDLSCAN_END)
            break;
        ut.insert(ut.end(), pos, pos + n);
    } while (rc == 0 && n > 0);
    mdlScanCriteria_free(&sc);
    return ut;
}

// One element and the points extracted from it; n is the count used, at most MAX_VERTICES.
struct Linje {
    MSElement el;
    DPoint3d p[MAX_VERTICES];
    int n = 0;
};

bool lesLinje(Linje &l, uint32_t pos)
{
    // True only when both the read and the point extraction succeed, so callers may trust l.n only
    // after a true result.
    return mdlElement_read(&l.el, MDLHOST_NO_MODEL, pos) == 0 &&
           mdlLinear_extract(l.p, &l.n, &l.el, MDLHOST_NO_MODEL) == 0;
}

// A modal confirmation dialog of the command: true when it ends with OK.
bool bekreftet(int dialogId)
{
    // Starts as cancel, so a dialog that never sets the answer counts as not confirmed.
    int svar = ACTIONBUTTON_CANCEL;
    return mdlDialog_openModal(&svar, nullptr, dialogId) == 0 && svar == ACTIONBUTTON_OK;
}

// The end of a geometry command: the count of changed elements.
void sluttmelding(int antall)
{
    // Clears output field 4, then writes the changed count to field 0 and prompt entry 0 of the
    // message list to field 1.
    mdlOutput_printf(4, "%s", "");
    mdlOutput_rscPrintf(0, ANTALL_LISTE, ANTALL_ENDRET, antall);
    mdlOutput_rscPrintf(1, MELDING_LISTE, 0);
}

void tell(int &antall)
{
    // Updates the hourglass on every tenth change (10, 20, 30, ...), not on each one.
    if (++antall % 10 == 0)
        zvlibUtil_updateHourGlass();
}

bool lukkLinjestreng(uint32_t pos, double toleranse, bool fyll)
{
    // Static, so the large point buffer is not on the stack; every call overwrites it.
    static Linje l;
    // Needs at least 3 points and ends no farther apart than the tolerance: with tolerance 5, ends
    // (0,0) and (3,4) are 5 apart and close.
    if (!lesLinje(l, pos) || l.n < 3 || mdlVec_distance(&l.p[0], &l.p[l.n - 1]) > toleranse)
        return false;
    MSElement flate;
    // The line string is passed as the template element, so the new shape takes its properties.
    if (mdlShape_create(&flate, &l.el, l.p, l.n, fyll ? 1 : 0) != 0)
        return false;
    // Without fill, or when the shape already carries fill, it replaces the line string at the
    // same position; mdlElement_rewrite returns a nonzero position on success.
    if (!fyll || mdlElement_isFilled(&flate, nullptr))
        return mdlElement_rewrite(&flate, &l.el, pos) != 0;
    // Otherwise the shape is wrapped in a descriptor so fill can be added, and the line string is
    // deleted before the filled shape is added as a new element.
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_new(&d, nullptr, &flate) != 0)
        return false;
    mdlElmdscr_addFill(d, nullptr);
    bool ok = mdlElement_undoableDelete(&l.el, pos, 0) == 0 && mdlElmdscr_add(d) != 0;
    mdlElmdscr_freeAll(&d);
    return ok;
}

// A curve's real ends are its points 2 and n-3: the others are control points.
bool lukkKurve(uint32_t pos, double toleranse, bool fyll)
{
    static Linje l;
    // At least 7 points are needed so that points 2 and n-3 exist: for n = 9 the ends compared are
    // p[2] and p[6].
    if (!lesLinje(l, pos) || l.n < 7 || mdlVec_distance(&l.p[2], &l.p[l.n - 3]) > toleranse)
        return false;
    MSElement hode;
    if (mdlComplexChain_createHeader(&hode, 1, fyll ? 1 : 0) != 0)
        return false;
    // Zeroed so a value the curve does not supply is written to the header as 0.
    uint32_t farge = 0, vekt = 0, nivaa = 0, gruppe = 0, klasse = 0;
    int32_t stil = 0;
    // The chain header takes the curve's colour, weight, style, level, graphic group and class, so
    // the shape looks and sorts like the curve it replaces.
    mdlElement_getSymbology(&farge, &vekt, &stil, &l.el);
    mdlElement_setSymbology(&hode, &farge, &vekt, &stil);
    mdlElement_getProperties(&nivaa, &gruppe, &klasse, nullptr, nullptr, nullptr, nullptr, nullptr, &l.el);
    mdlElement_setProperties(&hode, &nivaa, &gruppe, &klasse, nullptr, nullptr, nullptr, nullptr, nullptr);
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_new(&d, nullptr, &hode) != 0)
        return false;
    // True only when the curve is appended as a component, the original is deleted and the chain
    // is added, in that order.
    bool ok = mdlElmdscr_appendElement(d, &l.el) == 0 && mdlElement_undoableDelete(&l.el, pos, 0) == 0 &&
              mdlElmdscr_add(d) != 0;
    mdlElmdscr_freeAll(&d);
    return ok;
}

// The points first..last of the element at pos as a line string in its place.
bool tilLinjestreng(uint32_t pos, int fjernForan, int fjernBak, bool kunLinjetema)
{
    static Linje l;
    if (!lesLinje(l, pos))
        return false;
    if (kunLinjetema && !ElementErLinjeTema(&l.el))
        return false;
    // Points kept after trimming: a 10-point curve with 2 and 2 removed gives the 6 points
    // p[2]..p[7].
    int n = l.n - fjernForan - fjernBak;
    MSElement linje;
    // Fewer than 2 remaining points cannot form a line string, so the element is left as it is.
    if (n < 2 || mdlLineString_create(&linje, &l.el, l.p + fjernForan, n) != 0)
        return false;
    return mdlElement_rewrite(&linje, &l.el, pos) != 0;
}

// The commands work in storage units whatever transformation is current.
struct LagringsEnheter {
    // Identity current transformation from construction to destruction, so every return path of a
    // command ends it again.
    LagringsEnheter()
    {
        mdlCurrTrans_begin();
        mdlCurrTrans_identity();
    }
    ~LagringsEnheter() { mdlCurrTrans_end(); }
};

constexpr int PRIMITIV = 1;
constexpr int LEDETEKST_LUKK = 3, LEDETEKST_FLATER = 4, LEDETEKST_KURVER = 5;

} // namespace

extern "C" {

// ---- path choosers -------------------------------------------------------------------------

int VelgTemafil(char *)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    char fil[MDLHOST_MAXFILELENGTH] = "";
    // The new table is read before its path is stored, so on failure the record still names the
    // table in force.
    if (d == nullptr || !velgFil(fil, "", "*.tem", 12, DLG_TEMA))
        return 0;
    if (LesTemafil(fil) != 0) {
        // The table in force before stays in force.
        if (d->temaFil[0] != '\0')
            LesTemafil(d->temaFil);
        return 0;
    }
    zvlib::copyText(d->temaFil, fil);
    static const int DIALOGER[] = {ZVZERA_DIALOG_INNSTILLINGER, ZVZERA_DIALOG_IMPORT, ZVZERA_DIALOG_EKSPORT,
                                   ZVZERA_DIALOG_TEMA};
    // Only the first open of the four dialogs is updated: its path text is synchronised and its
    // list box is sent a user message and redrawn.
    if (MSDialog *db = forsteAapne(DIALOGER)) {
        synkTekst(db, TEKST_TEMAFIL);
        if (DialogItem *liste = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, LISTE_FKB, 0)) {
            mdlDialog_itemSendUserMsg(db, mdlDialog_itemGetIndex(liste), 0);
            mdlDialog_listBoxDrawContents(liste, -1, -1);
        }
    }
    return 0;
}

int VelgDgnlib(char *)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    char fil[MDLHOST_MAXFILELENGTH] = "";
    if (d == nullptr)
        return 0;
    // Unlike velgFil, it suggests the current dgnlib file and uses a literal title.
    if (zvlibUpf_defFileOpen(fil, d->dgnlibFil, "*.dgnlib", d->installasjonsKatalog, "Velg dgnlib", DLG_DGNLIB) !=
            ACTIONBUTTON_OK ||
        fil[0] == '\0')
        return 0;
    zvlib::copyText(d->dgnlibFil, fil);
    synkTekst(aapenDialog(ZVZERA_DIALOG_IMPORT), TEKST_DGNLIB);
    return 0;
}

int VelgSeedfil(char *)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    char fil[MDLHOST_MAXFILELENGTH] = "";
    if (d == nullptr || !velgFil(fil, d->seedFil, "*.dgn", 13, DLG_SEED))
        return 0;
    zvlib::copyText(d->seedFil, fil);
    synkTekst(aapenDialog(ZVZERA_DIALOG_IMPORT), TEKST_SEED);
    return 0;
}

int VelgImportkatalog(char *)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    if (d == nullptr)
        return 0;
    char katalog[MDLHOST_MAXFILELENGTH];
    // The folder chooser starts from the current import folder.
    zvlib::copyText(katalog, d->importKatalog);
    Tittel tittel(14), ledetekst(15);
    if (mdlFileList_edit(nullptr, katalog, FILVALG_KATALOG, tittel.tekst, ledetekst.tekst, "") != ACTIONBUTTON_OK ||
        katalog[0] == '\0')
        return 0;
    // The import joins the folder and a file name: it must end in a separator.
    size_t n = strlen(katalog);
    // Example: "C:\data" is stored as "C:\data\"; n - 1 is a valid index because an empty result
    // returned above.
    if (katalog[n - 1] != '\\' && katalog[n - 1] != '/') {
        // A folder that would not fit with its separator is not stored, and the old folder stays.
        if (n + 1 >= ZVZERA_TEKST_LEN)
            return 0;
        katalog[n] = '\\';
        katalog[n + 1] = '\0';
    }
    zvlib::copyText(d->importKatalog, katalog);
    synkTekst(aapenDialog(ZVZERA_DIALOG_IMPORT), TEKST_IMPORTKATALOG);
    return 0;
}

int VelgLoggfil(char *)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    char fil[MDLHOST_MAXFILELENGTH] = "";
    // A create dialog (ny true), so a log file that does not exist yet can be named.
    if (d == nullptr || !velgFil(fil, "", "*.log", 23, DLG_LOGG, true))
        return 0;
    zvlib::copyText(d->loggFil, fil);
    static const int DIALOGER[] = {ZVZERA_DIALOG_INNSTILLINGER, ZVZERA_DIALOG_IMPORT, ZVZERA_DIALOG_EKSPORT};
    synkTekst(forsteAapne(DIALOGER), TEKST_LOGG);
    return 0;
}

int VelgCellebibliotek(char *)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    char fil[MDLHOST_MAXFILELENGTH] = "";
    if (d == nullptr || !velgFil(fil, "", "*.cel", 29, DLG_CELLE))
        return 0;
    char enhet[MDLHOST_MAXFILELENGTH], katalog[MDLHOST_MAXFILELENGTH], navn[MDLHOST_MAXFILELENGTH],
        filtype[MDLHOST_MAXFILELENGTH];
    // Keeps only the name and extension of the chosen file, dropping its device and folder.
    if (mdlFile_parseName(fil, enhet, katalog, navn, filtype) != 0)
        return 0;
    char celle[MDLHOST_MAXFILELENGTH];
    if (mdlFile_buildName(celle, nullptr, nullptr, navn, filtype) != 0)
        return 0;
    zvlib::copyText(d->cellebibliotekNavn, celle);
    // The full path is looked up from the bare name; when the lookup fails, the bare name is
    // stored as the path as well.
    if (zvlibCell_getCellPathAndName(d->cellebibliotek, d->cellebibliotekNavn) != 0)
        zvlib::copyText(d->cellebibliotek, d->cellebibliotekNavn);
    static const int DIALOGER[] = {ZVZERA_DIALOG_INNSTILLINGER, ZVZERA_DIALOG_IMPORT};
    synkTekst(forsteAapne(DIALOGER), TEKST_CELLE);
    return 0;
}

// ---- tag sets, manual and help -------------------------------------------------------------

int LagTagsettKommando(char *)
{
    char tekst[ZVZERA_TEKST_LEN];
    // Shows title entry 24 when the tag set is made and entry 25 when it is not.
    mdlOutput_rscsPrintf(tekst, sizeof tekst, nullptr, TEKST_LISTE, LagTagsett() == 0 ? 24 : 25);
    mdlOutput_message(tekst);
    return 0;
}

int VelgTagsetFil(char *)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    // The question is asked before the file dialog; any answer but OK leaves the current tag set
    // untouched.
    if (d == nullptr || zvlibError_rscMsgBoxPrintf(BOKS_SPORSMAAL, ANTALL_LISTE, SPORSMAAL_TAGSETT) != ACTIONBUTTON_OK)
        return 0;
    char fil[MDLHOST_MAXFILELENGTH] = "";
    if (!velgFil(fil, "", "*.tag", 30, DLG_TAGSETT))
        return 0;
    // The current tag set is removed and the new path stored before the read is started.
    FjernTagsett();
    zvlib::copyText(d->tagsetFil, fil);
    LesZeraTagsetInputFil(0, nullptr);
    synkTekst(aapenDialog(ZVZERA_DIALOG_IMPORT), TEKST_TAGSETT);
    return 0;
}

int AapneBrukerveiledning(char *)
{
    char rot[ZVZERA_TEKST_LEN];
    // Without ZV_DIR the command does nothing and shows no message.
    if (mdlSystem_getenv("ZV_DIR", rot, sizeof rot) != 0)
        return 0;
    const char *app = zvlibMain_getApplicationName();
    const char *spraak = zvlibUtil_getLanguageText(SPRAAK_MANUAL);
    char sti[MDLHOST_MAXFILELENGTH], funnet[MDLHOST_MAXFILELENGTH];
    // No separator is added after ZV_DIR, so its value must end with one; with application name A
    // and language suffix S the path is "<ZV_DIR>doc\manual\AS.pdf".
    int n = snprintf(sti, sizeof sti, "%sdoc\\manual\\%s%s.pdf", rot, app ? app : "", spraak ? spraak : "");
    // A path cut off by the buffer and a file that cannot be found both give the same message.
    if (n < 0 || (size_t)n >= sizeof sti || mdlFile_find(funnet, sti, nullptr, nullptr) != 0) {
        mdlOutput_messageCenter(MELDINGSSENTER_FEIL,
                                "Cannot open ZVZera User's manual\nCannot open ZVZera User's manual. File is missing.");
        return 0;
    }
    zvlibExternal_openFile(funnet);
    return 0;
}

int AapneHjelp(char *)
{
    // Help is opened through a keyin to the help loader, not by a direct call.
    mdlInput_sendKeyin("mdl keyin HELPLOAD HELP SEARCH ZVZERA", 0, 0, nullptr);
    return 0;
}

// ---- theme template ---------------------------------------------------------------------------

int LagTemamal(const char *mal, const char *const *filer, int antall, FILE *rapport)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    // Returns -1 before touching the record when the template name or file list is missing or the
    // count is below 1.
    if (d == nullptr || mal == nullptr || mal[0] == '\0' || antall < 1 || filer == nullptr)
        return -1;
    // Reports go to the given report file, or to the text window when rapport is null.
    auto melding = [&](const std::string &tekst) {
        if (rapport != nullptr)
            fprintf(rapport, "\n%s\n", tekst.c_str());
        else
            toolSubsystem_printf("%s\n", tekst.c_str());
    };

    // Put between the file names joined for mt_creat: "a.zer" and "b.zer" become "a.zer\n!
    // ZERA-fil: b.zer".
    static const char SKILLE[] = "\n! ZERA-fil: ";
    std::string navn; // every path, also one longer than the record's field
    // Scan mode is on only for this loop and is set back to 0 right after it.
    d->skannModus = 1;
    d->antallFiler = (int32_t)antall;
    // Files A (fails), B (succeeds) and C (fails) are scanned with 1, reset to 0, then 1, then 2,
    // so the first successful scan always starts a new one.
    int skannet = 0; // the first file scanned starts a new scan
    int feil = 0;
    for (int i = 0; i < antall; i++) {
        const char *fil = filer[i] ? filer[i] : "";
        d->filIndeks = (int32_t)i;
        if (strlen(fil) >= ZVZERA_TEKST_LEN) {
            // A cut path would scan another file, or none.
            melding(std::string("ZERA-filen er ikke skannet, navnet er for langt: ") + fil);
            feil++;
        } else {
            zvlib::copyText(d->zeraFil, fil);
            if (pzerscan(d->zeraFil, "", d->loggFil, d->xmlFil, ++skannet, reinterpret_cast<MdlFunctionP>(prosent_ferdig),
                         reinterpret_cast<MdlFunctionP>(c_txt)) != 0) {
                // The file adds nothing; the next one starts the scan again
                // when none was scanned before it.
                melding(zeraMotorensMelding() + "\ni filen: " + fil);
                feil++;
                if (skannet == 1)
                    skannet = 0;
            }
        }
        // Every name joins the list, including files that were skipped or failed.
        navn += (i > 0 ? SKILLE : "") + std::string(fil);
    }
    d->skannModus = 0;
    // A template of no theme (a header alone) would be refused by the
    // import that takes it: none is written, an earlier one stays.
    if (feil == antall) {
        // The scan is still ended, so its log is written even though no template is.
        exit_zera2dgn(d->loggFil, d->zeraFil, mal, d->xmlFil, 0, reinterpret_cast<MdlFunctionP>(c_txt));
        melding(std::string("Temamalen er ikke skrevet, ingen ZERA-fil er skannet: ") + mal);
        return -1;
    }
    // Writes the template from the scanned data, with the joined names of all files.
    if (mt_creat(navn.c_str(), mal, 1) != 0) {
        melding(zeraMotorensMelding() + "\ni filen: " + mal);
        return -1;
    }
    // The program field holds a different text only for the final call and is set to the import's
    // text afterwards.
    zvlib::copyText(Bmw.program, "VADUZU Dederira");
    int slutt = exit_zera2dgn(d->loggFil, d->zeraFil, mal, d->xmlFil, 0, reinterpret_cast<MdlFunctionP>(c_txt));
    zvlib::copyText(Bmw.program, "ZVZERA Import");
    if (slutt != 0)
        melding(std::string("Loggfilen kan ikke skrives: ") + d->loggFil);
    // The number of files that were scanned, which the caller can compare with antall.
    return antall - feil;
}

int LagTemafilFraZeraFiler(char *tekst)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    if (d == nullptr)
        return 0;
    // "MAL [ZERA-FIL ...]": the template and the files are named, no dialog;
    // without files the listed ones are scanned.
    std::vector<std::string> ord = delOrd(tekst);
    char mal[MDLHOST_MAXFILELENGTH] = "";
    // A first word names the template; without words a create dialog asks for it.
    if (!ord.empty())
        zvlib::copyText(mal, ord[0]);
    else if (!velgFil(mal, "", "*.tem", 31, DLG_MAL, true))
        return 0;
    // The words after the first are the ZERA files; when there are none, the listed files are
    // used.
    std::vector<std::string> navn(ord.size() > 1 ? ord.begin() + 1 : ord.end(), ord.end());
    if (navn.empty()) {
        long antall = zeraFilListe ? mdlStringList_size(zeraFilListe) : 0;
        for (long i = 0; i < antall; i++) {
            const char *fil = nullptr;
            mdlStringList_getMember(&fil, nullptr, zeraFilListe, i);
            navn.push_back(fil ? fil : "");
        }
    }
    if (navn.empty()) {
        toolSubsystem_printf("Ingen ZERA-filer er valgt; temamalen %s er ikke laget.\n", mal);
        return 0;
    }
    std::vector<const char *> filer;
    for (const std::string &n : navn)
        filer.push_back(n.c_str());
    // Without a log path one is derived from the template name before the scan.
    if (d->loggFil[0] == '\0')
        LagLoggfilNavnFraZerafilEllerIndeks("", mal, 0);

    MSDialog *import = aapenDialog(ZVZERA_DIALOG_IMPORT);
    // The import dialog is moved behind during the scan and floated again only if it is still open
    // afterwards.
    if (import)
        mdlWindow_sink(import);
    // The progress bar is kept in fremdriftsLinje while the scan runs and set back to null once
    // closed.
    fremdriftsLinje = mdlDialog_completionBarOpen("");
    // The result is not used: LagTemamal reports its own failures in the text window.
    LagTemamal(mal, filer.data(), (int)filer.size(), nullptr);
    mdlDialog_completionBarClose(fremdriftsLinje);
    fremdriftsLinje = nullptr;
    if (import && mdlhost_dialogIsOpen(import))
        mdlWindow_float(import);
    return 0;
}

int SettInnstillingKommando(char *tekst)
{
    std::vector<std::string> ord = delOrd(tekst);
    zeraBrukerGrensesnittData *d = brukerDataP;
    const char *navn = ord.size() > 0 ? ord[0].c_str() : "";
    const char *verdi = ord.size() > 1 ? ord[1].c_str() : "";
    // Two words set a value; any other count only looks the name up: a negative result means an
    // unknown name (-1), otherwise the value-format message (-2) is shown.
    int rc = ord.size() == 2 ? SettInnstilling(d, navn, verdi) : (LesInnstilling(d, navn) < 0 ? -1 : -2);
    if (rc == 0) {
        toolSubsystem_printf("zvzera set %s %s\n", navn, verdi);
        return 0;
    }
    if (rc == -2) {
        toolSubsystem_printf("zvzera set %s: verdien er 0 eller 1, ikke \"%s\"\n", navn, verdi);
        return 0;
    }
    std::string alle;
    // Collects the known names until InnstillingNavn returns null, to list them after an unknown
    // name.
    for (int i = 0; InnstillingNavn(i) != nullptr; i++)
        alle += std::string(i > 0 ? ", " : "") + InnstillingNavn(i);
    toolSubsystem_printf("zvzera set: ukjent innstilling \"%s\"; innstillingene er %s\n", navn, alle.c_str());
    return 0;
}

// ---- geometry commands -------------------------------------------------------------------------

int LukkTilFlater(char *)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    // With both switches off the command ends after confirmation, without starting the primitive.
    if (d == nullptr || !bekreftet(ZVZERA_DIALOG_LUKK) || (!d->lukkLinjestrenger && !d->lukkKjeder))
        return 0;
    mdlState_startPrimitive(PRIMITIV, LEDETEKST_LUKK);
    LagringsEnheter uor;
    // The tolerance is converted from master units to storage units after the identity
    // transformation is in force.
    double toleranse = *zvlibUtil_masterToUORP(d->lukkeToleranse);
    bool fyll = d->fyllFlater != 0;
    int antall = 0;
    // Line strings are closed before curves; each pass collects its positions before it rewrites
    // anything.
    if (d->lukkLinjestrenger)
        for (uint32_t pos : posisjoner(LINE_STRING_ELM))
            if (lukkLinjestreng(pos, toleranse, fyll))
                tell(antall);
    if (d->lukkKjeder)
        for (uint32_t pos : posisjoner(CURVE_ELM))
            if (lukkKurve(pos, toleranse, fyll))
                tell(antall);
    sluttmelding(antall);
    return 0;
}

int GjoerOmTilLinjer(char *)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    if (d == nullptr || !bekreftet(ZVZERA_DIALOG_FLATER_TIL_LINJER))
        return 0;
    mdlState_startPrimitive(PRIMITIV, LEDETEKST_FLATER);
    LagringsEnheter uor;
    int antall = 0;
    // Every point of each shape is kept; with kunLinjetema set, only shapes of a line theme are
    // converted.
    for (uint32_t pos : posisjoner(SHAPE_ELM))
        if (tilLinjestreng(pos, 0, 0, d->kunLinjetema != 0))
            tell(antall);
    sluttmelding(antall);
    return 0;
}

int KurverTilLinjer(char *)
{
    if (brukerDataP == nullptr || !bekreftet(ZVZERA_DIALOG_KURVER_TIL_LINJER))
        return 0;
    mdlState_startPrimitive(PRIMITIV, LEDETEKST_KURVER);
    LagringsEnheter uor;
    int antall = 0;
    for (uint32_t pos : posisjoner(CURVE_ELM))
        if (tilLinjestreng(pos, 2, 2, false))
            tell(antall);
    sluttmelding(antall);
    return 0;
}

} // extern "C"
