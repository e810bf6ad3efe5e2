// The import and export commands: the ZERA file list, headers, the theme
// table, the import run over the files (each into the current design or a
// design made from the seed), the export run with its header and temporary
// element file, header files, side files and the logs shown afterwards.
//
// Sections: state - headers and the theme table - files - the import run -
// the export run - header files and logs - commands.
#include "kommandoer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "brukerdata.h"
#include "dgnskriv.h"
#include "dgnskriv_int.h"
#include "eksport.h"
#include "kartmotor_tjenester.h"
#include "kroker.h"
#include "mdlhost.h"
#include "oppsett.h"
#include "zeratagger.h"
#include "zvliberror.h"
#include "zvlibtext.h"
#include "zvlibupf.h"
#include "zvlibutil.h"
#include "zvzera.h"
#if ZVZERA_GG_BYGG
#include "gisbygg.h"
#include "zeraggdb.h"
#endif

// ---- state -----------------------------------------------------------------------------
StringList *zeraFilListe = nullptr;
// Destroyed and made anew, with one info word per member, at the start of each export. When
// antallElementer is above 0 after the run, the element-list dialog opens.
StringList *elementListe = nullptr;
// Reset to 0 at the start of each export, and read only after the run.
int32_t antallElementer = 0;

namespace {

// Resource list ids of messages and titles, the kinds of message box, the answer a box gives for
// yes, and the dialog ids opened by these commands.
constexpr int MELDINGER = 5;   // prompts and messages of the commands
constexpr int TEKSTER = 111;   // titles
constexpr int BOKS_FEIL = 17;
constexpr int BOKS_JA_NEI = 194;
constexpr int BOKS_FORTSETT = 193;
constexpr int BOKS_ERSTATT = 290;
constexpr int SVAR_JA = 3;
constexpr int DIALOG_EKSPORT = 3;
constexpr int DIALOG_IMPORT = 6;
constexpr int DIALOG_LOGGLISTE = 12;
constexpr int DIALOG_ELEMENTLISTE = 20;
constexpr long FEILFARGE = 3; // the log list's mark of a file that failed
// Size of the path and name buffers used here. FinnTempKatalog writes at most this many
// characters.
constexpr size_t TEKST = ZVZERA_TEKST_LEN;

// A title or message of the application's resources.
std::string ressurstekst(int liste, int nr)
{
    // An empty string when the list or the entry cannot be loaded.
    char tekst[512] = "";
    if (mdlResource_loadFromStringList(tekst, sizeof tekst, nullptr, liste, nr) != 0)
        return "";
    return tekst;
}

std::string meldingTekst(const char *rutine, short nr)
{
    // c_txt takes non-const pointers, hence the cast and the copy of nr into a local.
    char tekst[BMW_CTXT_LEN] = "";
    c_txt(const_cast<char *>(rutine), &nr, tekst);
    return tekst;
}

// In batch mode no box is shown: failures go to the report, or go unreported when there is none.
bool erBatch() { return batchModus != 0; }

} // namespace

extern "C" {

// ---- headers and the theme table ------------------------------------------------------------

void MotorensMelding(int siste, char *ut)
{
    if (ut == nullptr)
        return;
    ut[0] = '\0';
    // The count is clamped to the slots the engine keeps. siste picks the last stored message,
    // otherwise the first, and no messages leaves ut empty.
    int n = Bmw.msgCount < BMW_MAX_MESSAGES ? Bmw.msgCount : BMW_MAX_MESSAGES;
    if (n < 1)
        return;
    int i = siste ? n - 1 : 0;
    // The routine-name field may fill its whole width with no terminator. %.*s copies at most that
    // width into a buffer one byte longer, so c_txt gets a terminated name.
    char rutine[sizeof Bmw.msg.rutnam[0] + 1];
    snprintf(rutine, sizeof rutine, "%.*s", (int)sizeof Bmw.msg.rutnam[0], Bmw.msg.rutnam[i]);
    short nr = Bmw.msg.number[i];
    c_txt(rutine, &nr, ut);
}

} // extern "C"

std::string zeraMotorensMelding(bool siste)
{
    // The buffer has the size c_txt fills. With no engine message the result is empty.
    char tekst[BMW_CTXT_LEN];
    MotorensMelding(siste ? 1 : 0, tekst);
    return tekst;
}

extern "C" {

int LesZeraHode(const char *zeraFil, SheadStruct *hode, int32_t *storrelse, FILE *rapport)
{
    // The header is read into a zeroed local and copied out only on success, so hode and storrelse
    // keep their values when the read fails.
    SheadStruct buffer;
    memset(&buffer, 0, sizeof buffer);
    int32_t str = 0;
    int rc = zeraFil != nullptr ? zerget_headinfo(zeraFil, &buffer, &str, reinterpret_cast<MdlFunctionP>(c_txt)) : 1;
    if (rc == 0) {
        if (hode != nullptr)
            *hode = buffer;
        if (storrelse != nullptr)
            *storrelse = str;
        return 0;
    }
    // A file that cannot be opened or holds no group leaves no message of
    // the engine's: the cause is named here.
    std::string aarsak = zeraMotorensMelding();
    if (aarsak.empty())
        aarsak = rc == 1 ? meldingTekst("ZERA2DGN", 1) : meldingTekst("SG_HEAD", 1);
    std::string tekst = aarsak + "\ni filen: " + (zeraFil ? zeraFil : "");
    if (!erBatch())
        zvlibError_msgBoxPrintf(BOKS_FEIL, "%s", tekst.c_str());
    else if (rapport != nullptr)
        fprintf(rapport, "\n%s\n", tekst.c_str());
    return ZVZERA_FEIL;
}

int LesTemafil(const char *temaFil)
{
    if (!erBatch())
        return LesTemafilMedRapport(temaFil, nullptr);
    // No box waits in batch: the report says it.
    FILE *rapport = rapportFil ? rapportFil : toolSubsystem_getStderr();
    int rc = LesTemafilMedRapport(temaFil, rapport);
    if (rc != 0)
        fputc('\n', rapport);
    return rc;
}

int LesTemafilMedRapport(const char *temaFil, FILE *rapport)
{
    // An empty table for the loader: it writes each row it keeps whole and
    // every reader stops at rowCount, so the rows (3 MB) need no clearing.
    Mstemtab.rowCount = 0;
    // Both are cleared so that, after a failed load, only this load's engine messages are read.
    memset(&Fkbtab, 0, sizeof Fkbtab);
    memset(&Bmw, 0, sizeof Bmw);
    zeraBrukerGrensesnittData &d = zeraData();
    // The old group list goes before the load, so a failed load leaves none in place.
    if (d.fkbListe != nullptr) {
        mdlStringList_destroy(d.fkbListe);
        d.fkbListe = nullptr;
    }
    if (temaFil == nullptr || mt_init(temaFil, 0) != 0) {
        std::string melding = zeraMotorensMelding();
        // The line number the engine gave with its first message, or 0 without messages.
        int linje = Bmw.msgCount > 0 ? Bmw.msg.line[0] : 0;
        if (rapport != nullptr) {
            char tekst[1024];
            mdlOutput_rscsPrintf(tekst, sizeof tekst, nullptr, MELDINGER, 8, temaFil ? temaFil : "", melding.c_str(),
                                 linje);
            fprintf(rapport, "\n%s", tekst);
        } else {
            zvlibError_rscMsgBoxPrintf(BOKS_FEIL, MELDINGER, 8, temaFil ? temaFil : "", melding.c_str(), linje);
        }
        return ZVZERA_FEIL;
    }
    // Built from the group table the successful load just filled.
    d.fkbListe = LagStringListFraFkbTabell();
    return 0;
}

void VisHodeOmraade(const SheadStruct *hode)
{
    zeraBrukerGrensesnittData &d = zeraData();
    if (hode == nullptr)
        return;
    snprintf(d.hodeMinTekst, sizeof d.hodeMinTekst, "%.0f %.0f", hode->minN, hode->minE);
    snprintf(d.hodeMaksTekst, sizeof d.hodeMaksTekst, "%.0f %.0f", hode->maxN, hode->maxE);
    snprintf(d.hodeKvalitetTekst, sizeof d.hodeKvalitetTekst, "%d %d", hode->kvalitet[0], hode->kvalitet[1]);
    // The denominator of the ground unit, e.g. 0.01 gives 100. A unit of 0 or below gives 0.
    d.enhetsnevner = hode->enhet > 0 ? static_cast<int32_t>(1.0 / hode->enhet) : 0;
}

void LagStandardHode(SheadStruct *hode)
{
    if (hode == nullptr)
        return;
    memset(hode, 0, sizeof *hode);
    hode->charset = ZERA_CHARSET_DOS;
    hode->koordsys = 99;
    hode->enhet = 0.01;
    int aar = 0, mnd = 0, dag = 0;
    zvlibUtil_getDateAndTime(&aar, &mnd, &dag, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Today as year * 10000 + month * 100 + day, eight digits for a four-digit year.
    hode->dato = aar * 10000 + mnd * 100 + dag;
    // The version follows the user's ZERA 4.0 choice.
    hode->zeraVersjon = zeraData().zera40 ? 4.0 : 3.4;
    hode->zeraNivaa = 3;
    hode->kvalitet[0] = 22;
    hode->kvalitet[1] = 36;
}

void TilpassStandardHode(SheadStruct *hode)
{
    DgnModelRefP aktiv = mdlModelRef_getActive();
    if (hode == nullptr || aktiv == MDLHOST_NO_MODEL)
        return;
    // The coordinate system is replaced only when the model's EPSG code maps to a non-zero ZERA
    // one.
    if (int koordsys = zeraKoordsysAvEpsg(mdlhost_dgnGetEpsg(aktiv)); koordsys != 0)
        hode->koordsys = static_cast<int16_t>(koordsys);
    // Rounding to the standard's centimetre would lose what a design of
    // finer resolution holds.
    const double uor = mdlModelRef_getUorPerMaster(aktiv);
    // The unit only ever gets finer. With 1000 units per master, 1 / uor = 0.001 passes the first
    // step, giving 0.001. With 10000 both steps pass, giving 0.0001. The 1e-9 margin absorbs the
    // rounding of 1 / uor.
    for (double enhet : {0.001, 0.0001})
        if (uor > 0.0 && 1.0 / uor <= enhet * (1.0 + 1e-9) && enhet < hode->enhet)
            hode->enhet = enhet;
}

int VelgZeraFil(int indeks)
{
    zeraBrukerGrensesnittData &d = zeraData();
    const char *navn = nullptr;
    long *info = nullptr;
    // An index outside the list, or a member without a name, fails without touching d.
    if (zeraFilListe == nullptr || indeks < 0 || indeks >= mdlStringList_size(zeraFilListe) ||
        mdlStringList_getMember(&navn, &info, zeraFilListe, indeks) != 0 || navn == nullptr)
        return ZVZERA_FEIL;
    zvlib::copyText(d.zeraFil, navn);
    // The size is cleared first, so a failed header read leaves 0 rather than the previous file's
    // size.
    d.zeraFilStoerrelse = 0;
    if (LesZeraHode(d.zeraFil, &d.hode, &d.zeraFilStoerrelse, erBatch() ? rapportFil : nullptr) != 0)
        return ZVZERA_FEIL;
    VisHodeOmraade(&d.hode);
    // The names are made from the user's base, not from the last name made
    // from it, so they do not grow from run to run.  A name the user set
    // since (in a dialog or a chooser) is the new base.
    static std::string loggBase, xmlBase, sisteLogg, sisteXml;
    if (sisteLogg != d.loggFil)
        loggBase = d.loggFil;
    if (sisteXml != d.xmlFil)
        xmlBase = d.xmlFil;
    // With one log per ZERA file, the names come from the ZERA file alone with index 0, and the
    // XML name only when an XML file is wanted. Otherwise both come from the kept base and the
    // file's index.
    if (d.loggPerZeraFil) {
        LagLoggfilNavnFraZerafilEllerIndeks("", d.zeraFil, 0);
        if (d.lagXmlFil)
            LagXMLfilNavnFraZerafilEllerIndeks("", d.zeraFil, 0);
    } else {
        LagLoggfilNavnFraZerafilEllerIndeks(loggBase.c_str(), d.zeraFil, indeks);
        LagXMLfilNavnFraZerafilEllerIndeks(xmlBase.c_str(), d.zeraFil, indeks);
    }
    // The names just made are remembered, so the next call tells a name the user changed from one
    // made here.
    sisteLogg = d.loggFil;
    sisteXml = d.xmlFil;
    return 0;
}

// ---- files -------------------------------------------------------------------------------

void AapneSidefiler(void)
{
    zeraBrukerGrensesnittData &d = zeraData();
    char enhet[MDLHOST_MAXFILELENGTH], katalog[MDLHOST_MAXFILELENGTH], navn[MDLHOST_MAXFILELENGTH];
    // The side files are named after the active design, in its folder, with the extensions drv and
    // xyz.
    mdlFile_parseName(tcbP->dgnfilenm, enhet, katalog, navn, nullptr);
    char sti[MDLHOST_MAXFILELENGTH];
    // A file already open is kept, so calling this for each file of a run opens it once. A failed
    // open leaves the pointer null, with a box only outside batch mode.
    if (d.lagEtikettfil && d.etikettfil == nullptr && mdlFile_buildName(sti, enhet, katalog, navn, "drv") == 0) {
        d.etikettfil = dlmSystem_mdlFopen(sti, "w");
        if (d.etikettfil != nullptr)
            fputs("pds_file_type{01 00}\n", d.etikettfil);
        else if (!erBatch())
            zvlibError_rscMsgBoxPrintf(BOKS_FEIL, MELDINGER, 7, sti);
    }
    if (d.lagXyzFil && d.xyzFil == nullptr && mdlFile_buildName(sti, enhet, katalog, navn, "xyz") == 0) {
        d.xyzFil = dlmSystem_mdlFopen(sti, "w");
        if (d.xyzFil == nullptr && !erBatch())
            zvlibError_rscMsgBoxPrintf(BOKS_FEIL, MELDINGER, 7, sti);
    }
}

void LukkSidefiler(void)
{
    zeraBrukerGrensesnittData &d = zeraData();
    if (d.etikettfil != nullptr)
        dlmSystem_mdlFclose(d.etikettfil);
    if (d.xyzFil != nullptr)
        dlmSystem_mdlFclose(d.xyzFil);
    // Both pointers are cleared, so the next AapneSidefiler opens, and truncates, the files anew.
    d.etikettfil = d.xyzFil = nullptr;
}

void FinnTempKatalog(char *katalog)
{
    if (katalog == nullptr)
        return;
    // ZVZERA_TEMP comes first, then MS_TMP, and a variable that is set but empty counts as unset.
    // The value is used as it stands: LagTempElementfil joins names to it without adding a
    // separator.
    if (mdlSystem_getenv("ZVZERA_TEMP", katalog, TEKST) == 0 && katalog[0] != '\0')
        return;
    if (mdlSystem_getenv("MS_TMP", katalog, TEKST) == 0 && katalog[0] != '\0')
        return;
    zvlib::copyText(katalog, TEKST, "C:\\temp\\");
}

int LagTempElementfil(char *fil, size_t size)
{
    // Each failure leaves errno set, because the export names the cause through strerror.
    if (fil == nullptr || size == 0) {
        errno = EINVAL;
        return ZVZERA_FEIL;
    }
    fil[0] = '\0';
    char katalog[TEKST];
    FinnTempKatalog(katalog);
    // A name of its own, made here and never through a link or a file
    // already there: the folder may be shared with other users and runs.
    static std::mt19937_64 tilfeldig{std::random_device{}() ^ (uint64_t(getpid()) << 32)};
    static const char TEGN[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int forsok = 0; forsok < 100; forsok++) {
        char navn[32];
        // "dgn2zera-", ten characters from the 36 of TEGN, then ".tmp".
        char *p = navn + snprintf(navn, sizeof navn, "dgn2zera-");
        for (int i = 0; i < 10; i++)
            *p++ = TEGN[tilfeldig() % (sizeof TEGN - 1)];
        snprintf(p, sizeof navn - size_t(p - navn), ".tmp");
        std::string hel = std::string(katalog) + navn;
        char lokal[MDLHOST_MAXLOCALPATH];
        // Both a name too long for fil and a failed host mapping are given as ENAMETOOLONG.
        if (hel.size() >= size || mdlhost_mapPath(lokal, sizeof lokal, hel.c_str())[0] == '\0') {
            errno = ENAMETOOLONG;
            return ZVZERA_FEIL;
        }
        // O_EXCL fails when the name exists, O_NOFOLLOW refuses a symbolic link in the last step,
        // and 0600 keeps the file to its owner.
        int fd = open(lokal, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a clash with an existing file tries a new name, up to 100 times. Any other open
        // error returns with open's errno.
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return ZVZERA_FEIL;
        // The file is left empty and closed. The caller gets the host path, not the mapped local
        // one.
        close(fd);
        zvlib::copyText(fil, size, hel.c_str());
        return 0;
    }
    errno = EEXIST;
    return ZVZERA_FEIL;
}

void SlettTempElementfil(const char *fil)
{
    char lokal[MDLHOST_MAXLOCALPATH];
    // A null or empty name, or one that cannot be mapped, deletes nothing.
    if (fil != nullptr && fil[0] != '\0' && mdlhost_mapPath(lokal, sizeof lokal, fil)[0] != '\0')
        unlink(lokal);
}

int LeggTilZeraFil(const char *tempFil, const char *zeraFil)
{
    FILE *inn = dlmSystem_mdlFopen(tempFil, "r");
    if (inn == nullptr) {
        if (!erBatch())
            zvlibError_rscMsgBoxPrintf(BOKS_FEIL, MELDINGER, 7, tempFil);
        return ZVZERA_FEIL;
    }
    // The element file is appended to the ZERA file, which is created when it is not there yet.
    FILE *ut = dlmSystem_mdlFopen(zeraFil, "a");
    if (ut == nullptr) {
        if (!erBatch())
            zvlibError_rscMsgBoxPrintf(BOKS_FEIL, MELDINGER, 7, zeraFil);
        fclose(inn);
        return ZVZERA_FEIL;
    }
    char buf[512];
    bool ok = true;
    // Lines longer than the buffer pass in pieces, unchanged.
    while (ok && fgets(buf, sizeof buf, inn) != nullptr)
        ok = fputs(buf, ut) != EOF;
    // A read error counts as a failure just like a write error or a failed close.
    ok = ok && !ferror(inn);
    fclose(inn);
    if (fclose(ut) != 0)
        ok = false;
    if (!ok) {
        // The element file stays, so nothing of the export is lost.
        if (!erBatch())
            zvlibError_rscMsgBoxPrintf(BOKS_FEIL, MELDINGER, 7, zeraFil);
        return ZVZERA_FEIL;
    }
    // The element file is removed only when every line was appended.
    remove(tempFil);
    return 0;
}

int AapneMaalTegning(const char *fil)
{
    zeraBrukerGrensesnittData &d = zeraData();
    if (fil == nullptr || fil[0] == '\0')
        return ZVZERA_FEIL;
    // The current design itself, compared without regard to case, is a target already open and
    // needs no copy.
    if (strcasecmp(fil, tcbP->dgnfilenm) == 0)
        return 0;
    FILE *finnes = dlmSystem_mdlFopen(fil, "r");
    if (finnes != nullptr) {
        fclose(finnes);
        // An existing file is replaced only when the user says yes. In batch mode it is never
        // replaced, and the file counts as failed.
        if (erBatch() || zvlibError_rscMsgBoxPrintf(BOKS_ERSTATT, MELDINGER, 23, fil) != SVAR_JA)
            return ZVZERA_FEIL;
    }
    // The target is made as a copy of the seed design, then opened as the current design.
    if (mdlFile_copy(fil, d.seedFil) != 0)
        return ZVZERA_FEIL;
    if (mdlSystem_newDesignFile(fil) != 0)
        return ZVZERA_FEIL;
    return 0;
}

int ImporterTilAktivTegning(const char *zeraFil)
{
    zeraBrukerGrensesnittData &d = zeraData();
    // The element index lives only for the engine's run, and the coordinate system is set from the
    // current header before it.
    NyElementIndeks();
    SettKoordinatsystem(d.hode.koordsys);
    // The engine's points go through a master-unit identity transform that is begun before the run
    // and ended after it. The level table is rewritten afterwards.
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    int rc = perf_zera2dgn(zeraFil, d.temaFil, d.loggFil, d.xmlFil, d.importerUkjenteTema,
                           reinterpret_cast<MdlFunctionP>(dgnput_elm),
                           reinterpret_cast<MdlFunctionP>(prosent_ferdig), reinterpret_cast<MdlFunctionP>(c_txt),
                           reinterpret_cast<MdlFunctionP>(TemaForHoydeAvrundingEllerMultHoyder));
    mdlCurrTrans_end();
    SlettElementIndeks();
    mdlLevelTable_rewrite(mdlModelRef_getActive());
    return rc;
}

} // extern "C"

// ---- the import run -------------------------------------------------------------------------

namespace {

[[maybe_unused]] int aapneMaalForZeraFil()
{
    zeraBrukerGrensesnittData &d = zeraData();
    // In target mode 1 the design is the ZERA file's base name with the extension dgn, in the
    // import folder.
    if (d.importMaal != 1)
        return AapneMaalTegning("");
    char enhet[MDLHOST_MAXFILELENGTH], katalog[MDLHOST_MAXFILELENGTH], navn[MDLHOST_MAXFILELENGTH];
    mdlFile_parseName(d.importKatalog, enhet, katalog, nullptr, nullptr);
    mdlFile_parseName(d.zeraFil, nullptr, nullptr, navn, nullptr);
    char maal[MDLHOST_MAXFILELENGTH];
    if (mdlFile_buildName(maal, enhet, katalog, navn, "dgn") != 0)
        return ZVZERA_FEIL;
    return AapneMaalTegning(maal);
}

[[maybe_unused]] void settImportkatalogFraZera()
{
    zeraBrukerGrensesnittData &d = zeraData();
    char enhet[MDLHOST_MAXFILELENGTH], katalog[MDLHOST_MAXFILELENGTH];
    mdlFile_parseName(d.zeraFil, enhet, katalog, nullptr, nullptr);
    // The device gets a colon unless it already ends in one, and the folder a closing backslash.
    // For example, device "D" and folder "\data" give "D:\data\", while a name with neither stays
    // empty.
    std::string k = std::string(enhet) + (enhet[0] && enhet[strlen(enhet) - 1] != ':' ? ":" : "") + katalog;
    if (!k.empty() && k.back() != '\\' && k.back() != '/')
        k += "\\";
    zvlib::copyText(d.importKatalog, k);
}

// Selection flags of the FKB groups from the list; true when all are on.
bool lesValgteFkbGrupper()
{
    zeraBrukerGrensesnittData &d = zeraData();
    bool alle = true;
    long n = d.fkbListe ? mdlStringList_size(d.fkbListe) : 0;
    // Members beyond FKB_MAX_GROUPS are ignored. A member without info is skipped and does not
    // make alle false, and an empty list gives true. Flags of groups without a member keep their
    // values.
    for (long i = 0; i < n && i < FKB_MAX_GROUPS; ++i) {
        const char *tekst = nullptr;
        long *info = nullptr;
        if (mdlStringList_getMember(&tekst, &info, d.fkbListe, i) != 0 || info == nullptr)
            continue;
        // The fifth info word holds the member's check mark.
        Fkbtab.selected[i] = info[4] != 0 ? 1 : 0;
        alle = alle && info[4] != 0;
    }
    return alle;
}

void settMotorord()
{
    zeraBrukerGrensesnittData &d = zeraData();
    multHoyde = d.multHoydePaa ? d.multHoydeVerdi : 0;
    // The rounding step goes to the engine in tenths: 0.5 gives 5, and -5 when every point is
    // rounded. Either value is 0 when the option is off.
    hoydeAvrunding = d.hoydeAvrundingPaa ? static_cast<int32_t>(d.hoydeAvrundingSteg * 10) : 0;
    if (hoydeAvrunding != 0 && d.avrundHvertPunkt)
        hoydeAvrunding = -hoydeAvrunding;
}

[[maybe_unused]] void tilpassVisninger()
{
    // All eight views are fitted, and a view is redrawn only when its fit succeeded.
    for (int v = 0; v < 8; ++v)
        if (mdlView_fit(v, 0) == 0)
            mdlView_updateSingle(v);
}

// One ZERA file of the run into its target design.
void importerFil()
{
    zeraBrukerGrensesnittData &d = zeraData();
    mdlState_startPrimitive(1, 3);
    bool bibliotek = false;
#if !ZVZERA_GG_BYGG
    // The GIS build takes its symbology from the features: no tag sets, no
    // level library.
    if (d.lagreEgenskaper)
        LagTagsett();
    // Whether the attach succeeded is remembered, so the library is detached only when it was
    // attached.
    if (d.brukDgnlib == 1)
        bibliotek = mdlLevelLibrary_attach(d.dgnlibFil) == 0;
#endif
    if (d.lagEtikettfil || d.lagXyzFil)
        AapneSidefiler();
    ImporterTilAktivTegning(d.zeraFil);
    if (bibliotek)
        mdlLevelLibrary_detach();
}

} // namespace

extern "C" {

void ImporterZeraFiler(void)
{
    zeraBrukerGrensesnittData &d = zeraData();
    d.antallFiler = zeraFilListe ? static_cast<int32_t>(mdlStringList_size(zeraFilListe)) : 0;
    // With no files, or when the first file's header cannot be read, nothing is done.
    if (d.antallFiler == 0 || VelgZeraFil(0) != 0)
        return;
    // Level 4 is proposed when the first file's header says so. The dialog may change
    // d.lagreNivaa4, which is copied back to the engine after it closes.
    lagreNivaa4 = d.hode.zeraNivaa > 3 ? 1 : 0;
    d.lagreNivaa4 = lagreNivaa4;
    if (d.loggListe != nullptr) {
        mdlStringList_destroy(d.loggListe);
        d.loggListe = nullptr;
    }
#if ZVZERA_GG_BYGG
    // The project's state in place of the theme table and the import folder.
    if (KlargjorGGImport() != 0)
        return;
    constexpr int GRUPPETEKST = 17;
    // The target of the dialog's "current design": the active model.
    constexpr int AKTIV_TEGNING = -2;
#else
    if (LesTemafil(d.temaFil) != 0)
        VelgTemafil(nullptr);
    if (d.importKatalog[0] == '\0')
        settImportkatalogFraZera();
    constexpr int GRUPPETEKST = 16;
    constexpr int AKTIV_TEGNING = 0;
#endif
    int svar = 0;
    if (mdlDialog_openModal(&svar, nullptr, DIALOG_IMPORT) != 0 || svar != ACTIONBUTTON_OK)
        return;
#if ZVZERA_GG_BYGG
    bool alleGrupper = OppdaterKategoriTabell() == 1;
#else
    bool alleGrupper = lesValgteFkbGrupper();
#endif
    // Importing unknown themes with only some groups chosen, or together with multiple heights,
    // goes on only after a yes.
    if (d.importerUkjenteTema && !alleGrupper &&
        zvlibError_rscMsgBoxPrintf(BOKS_JA_NEI, MELDINGER, 25, ressurstekst(TEKSTER, GRUPPETEKST).c_str(),
                                   ressurstekst(TEKSTER, 18).c_str()) != SVAR_JA)
        return;
    if (d.importerUkjenteTema && d.multHoydePaa && zvlibError_rscMsgBoxPrintf(BOKS_JA_NEI, MELDINGER, 26) != SVAR_JA)
        return;
    // The previous run's fence region is freed. A fence is used only when the target is the active
    // design.
    mdlClip_free(&gjerdeOmraade);
    if (mdlFence_isDefined() && d.brukGjerde && d.importMaal == AKTIV_TEGNING) {
        gjerdeKlipp = mdlParams_getLock(LOCK_FENCE_CLIP);
        gjerdeOverlapp = mdlParams_getLock(LOCK_FENCE_OVERLAP);
        gjerdeVisning = mdlFence_getViewIndex();
        // A fence that gives no clip region leaves the import unclipped.
        if (mdlClip_getFence(&gjerdeOmraade) != 0)
            gjerdeOmraade = nullptr;
    }
    lagreNivaa4 = d.lagreNivaa4;
    settMotorord();
    mdlSystem_extendedAbortEnable(1);
    fremdriftsLinje = mdlDialog_completionBarOpen("");
    [[maybe_unused]] char startTegning[MDLHOST_MAXFILELENGTH];
    zvlib::copyText(startTegning, tcbP->dgnfilenm);
    settXML(d.lagXmlFil);
    // One log member per file: the log name on success, and an empty name marked with FEILFARGE on
    // failure.
    d.loggListe = mdlStringList_create(d.antallFiler, 2);
    for (d.filIndeks = 0; d.filIndeks < d.antallFiler; ++d.filIndeks) {
        int rc = VelgZeraFil(d.filIndeks);
        long merke[2] = {0, FEILFARGE};
        if (rc == 0) {
            mdlStringList_setMember(d.loggListe, d.filIndeks, d.loggFil, nullptr);
            // The file's log name is entered in the list before the old log is removed.
            remove(d.loggFil); // each run's log is new
        }
#if ZVZERA_GG_BYGG
        // A repeated import the user declines is skipped without a further box.
        if (LagreZeraImportPost() != 0) {
            d.loggFil[0] = '\0';
            mdlStringList_setMember(d.loggListe, d.filIndeks, "", merke);
            continue;
        }
        // A file that is not imported is not registered.
        if (rc != 0)
            ForkastZeraImportPost();
#endif
        if (rc != 0) {
            d.loggFil[0] = '\0';
            mdlStringList_setMember(d.loggListe, d.filIndeks, "", merke);
            // After a file that cannot be read, the run goes on only when the user says yes.
            if (zvlibError_rscMsgBoxPrintf(BOKS_FORTSETT, MELDINGER, 21, d.zeraFil) != SVAR_JA)
                break;
            continue;
        }
#if !ZVZERA_GG_BYGG
        // When its own target design cannot be opened, the file is skipped without a box, and its
        // log member is marked.
        if (d.importMaal > 0 && aapneMaalForZeraFil() != 0) {
            mdlStringList_setMember(d.loggListe, d.filIndeks, d.loggFil, merke);
            continue;
        }
#endif
        importerFil();
#if ZVZERA_GG_BYGG
        // Every file but the last is finished here, and the last one after the loop.
        if (d.filIndeks < d.antallFiler - 1)
            AvsluttGGImport(0);
#else
        // Side files belong to their design: a new target gets new ones.
        if (d.importMaal > 0)
            LukkSidefiler();
#endif
    }
    LukkSidefiler();
    mdlClip_free(&gjerdeOmraade);
    mdlSystem_extendedAbortEnable(0);
    // A run of one file leaves an empty list behind for the next list import.
    if (d.antallFiler <= 1)
        NyZeraFilListe(nullptr);
#if ZVZERA_GG_BYGG
    // The last file and the import are finished together: the project
    // opened again when needed, views fitted, the editing tool told.
    AvsluttGGImport(1);
#else
    // The design current before the run is opened again when the run moved to another. Otherwise
    // the views are fitted, unless the design was shown during the run.
    if (d.importMaal > 0 && strcmp(tcbP->dgnfilenm, startTegning) != 0)
        mdlSystem_newDesignFile(startTegning);
    else if (!d.visUnderveis)
        tilpassVisninger();
#endif
    // The empty message clears the status line before the log is shown.
    mdlOutput_printf(0, "%s", "");
    mdlDialog_completionBarClose(fremdriftsLinje);
    fremdriftsLinje = nullptr;
    VisLoggfil(nullptr);
}

// ---- the export run ----------------------------------------------------------------------------

int EksporterTilZera(char *)
{
    zeraBrukerGrensesnittData &d = zeraData();
#if ZVZERA_GG_BYGG
    // The export covers the fence; a project without categories has nothing.
    if (KlargjorGGEksport() != 0)
        return 0;
#endif
    // An open element-list dialog is closed before its list is destroyed and made anew.
    if (mdlDialog_findByTypeAndId(RTYPE_DialogBox, DIALOG_ELEMENTLISTE, mdlSystem_getCurrMdlDesc()) != nullptr)
        mdlDialog_closeCommandQueue(DIALOG_ELEMENTLISTE);
    if (elementListe != nullptr)
        mdlStringList_destroy(elementListe);
    elementListe = mdlStringList_create(0, 1);
    antallElementer = 0;

    char eksportDir[TEKST] = "";
    // ZVZERA_EKSPORTDIR, when set, is the chooser's starting folder.
    bool harDir = mdlSystem_getenv("ZVZERA_EKSPORTDIR", eksportDir, sizeof eksportDir) == 0;
    if (zvlibUpf_defFileCreate(d.zeraFil, nullptr, "*.zer", harDir ? eksportDir : nullptr,
                               ressurstekst(TEKSTER, 26).c_str(), harDir ? -9653 : 0) != ACTIONBUTTON_OK)
        return 0;
    // The header file is used when it is named and readable. Otherwise the standard head is used,
    // adapted to the active model.
    if (d.hodeFil[0] == '\0' || LesZeraHode(d.hodeFil, &d.hode, nullptr, nullptr) != 0) {
        LagStandardHode(&d.hode);
#if ZVZERA_GG_BYGG
        // A head taken from the project stands in for the standard one,
        // dated as an export is.
        if (const SheadStruct *lagret = d.hodeFil[0] == '\0' ? HodeFraDatabase() : nullptr) {
            int32_t idag = d.hode.dato;
            d.hode = *lagret;
            d.hode.dato = idag;
        } else
#endif
            TilpassStandardHode(&d.hode);
    }
    // The extent: the design's range, or the fence's.
    DPoint3d hjorner[2] = {{0, 0, 0}, {0, 0, 0}};
    mdlCurrTrans_begin();
    mdlCurrTrans_masterUnitsIdentity(1);
    bool gjerde = mdlFence_isDefined() != 0;
    // A fence gives its shape's range, and a fence that cannot be turned into a shape leaves both
    // corners at 0. Without a fence the design range is used, and when that fails too both corners
    // are 0. Either range goes back through the inverse of the master-unit transform.
    if (gjerde) {
        MSElement form;
        DRange3d r{};
        if (mdlFence_toShape(&form) == 0 && mdlElement_extractRange(&r, &form) == 0) {
            hjorner[0] = r.low;
            hjorner[1] = r.high;
            mdlCurrTrans_invtransPointArray(hjorner, hjorner, 2);
        }
    } else if (mdlSystem_computeDesignRange(&hjorner[0], &hjorner[1], mdlModelRef_getActive()) == 0) {
        mdlCurrTrans_invtransPointArray(hjorner, hjorner, 2);
    } else {
        hjorner[0] = hjorner[1] = DPoint3d{0, 0, 0};
    }
    mdlCurrTrans_end();
    // North comes from y and east from x.
    d.hode.minN = hjorner[0].y;
    d.hode.minE = hjorner[0].x;
    d.hode.minH = hjorner[0].z;
    d.hode.maxN = hjorner[1].y;
    d.hode.maxE = hjorner[1].x;
    d.hode.maxH = hjorner[1].z;
    VisHodeOmraade(&d.hode);
#if !ZVZERA_GG_BYGG
    // The GIS build takes its themes from the features, not a theme table.
    if (LesTemafil(d.temaFil) != 0)
        VelgTemafil(nullptr);
#endif
    if (d.loggListe != nullptr) {
        mdlStringList_destroy(d.loggListe);
        d.loggListe = nullptr;
    }
    if (d.loggPerZeraFil)
        LagLoggfilNavnFraZerafilEllerIndeks("", d.zeraFil, 0);
    int svar = 0;
    if (mdlDialog_openModal(&svar, nullptr, DIALOG_EKSPORT) != 0 || svar != ACTIONBUTTON_OK)
        return 0;
    // eksportHode keeps the header as confirmed in the dialog.
    d.eksportHode = d.hode;
    d.antallFiler = 0;
    mdlSystem_compressDgnFile();
    mdlState_startPrimitive(2, 4);
    char tempFil[TEKST];
    if (LagTempElementfil(tempFil, sizeof tempFil) != 0) {
        // errno is saved at once, since the folder lookup and the box may change it.
        int e = errno;
        char temp[TEKST];
        FinnTempKatalog(temp);
        zvlibError_msgBoxPrintf(BOKS_FEIL, "Feil! Elementfilen kan ikke lages i den midlertidige katalogen %s: %s",
                                temp, strerror(e));
        return 0;
    }
    if (init_dgn2zera(d.temaFil, tempFil, &d.hode, reinterpret_cast<MdlFunctionP>(c_txt)) != 0) {
        // The element file made just before is deleted when the engine refuses to start.
        SlettTempElementfil(tempFil);
        zvlibError_msgBoxPrintf(BOKS_FEIL, "%s", zeraMotorensMelding().c_str());
        return 0;
    }
    // The group check marks reach the engine's table before the run, and only the flags are used.
    lesValgteFkbGrupper();
#if ZVZERA_GG_BYGG
    LesGGDatabase();
    OppdaterKategoriTabell();
#endif
    // The dialog's matching and storage choices are copied into the engine's own words before the
    // run.
    temaFra = d.temaFra;
    matchLevel = d.matchLevel;
    matchColor = d.matchColor;
    matchStyle = d.matchStyle;
    matchWeight = d.matchWeight;
    lagreNOH = d.lagreNOH;
    lagreObjType = d.lagreObjType;
    // As the batch road: every element carries its object type and, unless
    // ZERA 4.0 is chosen, its theme; without them this application's own
    // import refuses the file.
    d.eksporterObjekttype = 1;
    d.eksporterZeratema = d.zera40 ? 0 : 1;
    eksporterZeratema = d.eksporterZeratema;
    eksporterObjekttype = d.eksporterObjekttype;
    settMotorord();
    fremdriftsLinje = mdlDialog_completionBarOpen("");
    mdlSystem_extendedAbortEnable(1);
#if ZVZERA_GG_BYGG
    EksporterGjerde();
#else
    EksporterTegning();
#endif
    mdlSystem_extendedAbortEnable(0);
    // The elements written are summed over every ZERA type the engine counts.
    long skrevet = 0;
    for (int t = 0; t < ZERA_TYPE_COUNT; t++)
        skrevet += Bmw.written[t];
    // A file with a header and .SLUTT only is no export: none is made, and
    // an earlier file of that name stays as it was.
    if (skrevet == 0)
        forkast_dgn2zera();
    // The engine writes the ZERA file whole, the elements after the header;
    // its log names a failure.
    exit_dgn2zera(d.loggFil, d.zeraFil, tempFil, d.temaFil, d.hodeFil, d.xmlFil,
                  reinterpret_cast<MdlFunctionP>(c_txt));
    // exit_dgn2zera has read the element file by now, so it is deleted whatever the outcome.
    SlettTempElementfil(tempFil);
    mdlDialog_completionBarClose(fremdriftsLinje);
    fremdriftsLinje = nullptr;
    if (skrevet == 0)
        zvlibError_msgBoxPrintf(BOKS_FEIL, "Feil! Ingen elementer er skrevet til %s.", d.zeraFil);
    VisLoggfil(nullptr);
    if (antallElementer > 0)
        mdlDialog_open(nullptr, DIALOG_ELEMENTLISTE);
#if ZVZERA_GG_BYGG
    OppfriskEksportGjerde();
#endif
    return 0;
}

// ---- header files and logs ---------------------------------------------------------------------

int SkrivHodefil(const char *fil, SheadStruct *hode) { return zercre_head(fil, hode, 1); }

void VisFil(const char *fil)
{
    if (fil == nullptr || fil[0] == '\0')
        return;
    // Quoted, so a name with blanks stays one argument.
    std::string keyin = std::string("type \"") + fil + "\"";
    mdlInput_sendKeyin(keyin.c_str(), 0, 0, nullptr);
}

int VisLoggfil(char *)
{
    zeraBrukerGrensesnittData &d = zeraData();
    // Without a log name nothing is shown, even when a list of logs exists.
    if (d.loggFil[0] == '\0')
        return 0;
    // A run of more than one file shows the log list, and a single log is shown directly.
    if (d.loggListe != nullptr && mdlStringList_size(d.loggListe) > 1)
        mdlDialog_open(nullptr, DIALOG_LOGGLISTE);
    else
        VisFil(d.loggFil);
    return 0;
}

namespace {

void synkEksportdialog()
{
    // The export dialog, when open, is refreshed after the header or its file name changed.
    MSDialog *db = mdlDialog_findByTypeAndId(RTYPE_DialogBox, DIALOG_EKSPORT, mdlSystem_getCurrMdlDesc());
    if (db != nullptr)
        mdlDialog_itemsSynch(db);
}

} // namespace

int AapneHodefil(char *)
{
    zeraBrukerGrensesnittData &d = zeraData();
    char fil[TEKST] = "";
    if (zvlibUpf_defFileOpen(fil, nullptr, "*.hod", d.installasjonsKatalog, ressurstekst(TEKSTER, 27).c_str(),
                             -9654) != ACTIONBUTTON_OK)
        return 0;
    // The header file's name is kept only after its header was read, and an unreadable file leaves
    // d as before.
    if (LesZeraHode(fil, &d.hode, nullptr, nullptr) != 0)
        return 0;
    zvlib::copyText(d.hodeFil, fil);
    VisHodeOmraade(&d.hode);
    synkEksportdialog();
    return 0;
}

int LagreHodefilSom(char *)
{
    zeraBrukerGrensesnittData &d = zeraData();
    char fil[TEKST] = "";
    if (zvlibUpf_defFileCreate(fil, nullptr, "*.hod", d.installasjonsKatalog, ressurstekst(TEKSTER, 28).c_str(),
                               -9654) != ACTIONBUTTON_OK)
        return 0;
    SkrivHodefil(fil, &d.hode);
    zvlib::copyText(d.hodeFil, fil);
    synkEksportdialog();
    return 0;
}

int LagreHodefil(char *arg)
{
    zeraBrukerGrensesnittData &d = zeraData();
    // With no header file named yet, the user is asked for a new name.
    if (d.hodeFil[0] != '\0')
        SkrivHodefil(d.hodeFil, &d.hode);
    else
        LagreHodefilSom(arg);
    return 0;
}

// ---- commands --------------------------------------------------------------------------------

int NyZeraFilListe(char *)
{
    if (zeraFilListe != nullptr)
        mdlStringList_destroy(zeraFilListe);
    // The new list has one info word per member, the same as the other lists made here.
    zeraFilListe = mdlStringList_create(0, 1);
    return 0;
}

int ImporterEnZeraFil(char *)
{
    char fil[TEKST] = "";
    if (zvlibUpf_defFileOpen(fil, nullptr, "*.zer", nullptr, ressurstekst(TEKSTER, 20).c_str(), -9650) !=
        ACTIONBUTTON_OK)
        return 0;
    // The list is replaced by the chosen file alone, so the run imports only that file.
    NyZeraFilListe(nullptr);
    long forste = 0;
    mdlStringList_insertMember(&forste, zeraFilListe, -1, 1);
    mdlStringList_setMember(zeraFilListe, forste, fil, nullptr);
    ImporterZeraFiler();
    return 0;
}

int ImporterZeraFilListe(char *)
{
    zeraBrukerGrensesnittData &d = zeraData();
    if (zeraFilListe == nullptr)
        zeraFilListe = mdlStringList_create(0, 1);
    int status = 0;
    // The list is kept between calls, so the user edits the previous one. A failed edit, a status
    // of 0, or cancel ends the command.
    if (zvlibUpf_defFileListEdit(&status, zeraFilListe, 283, ressurstekst(TEKSTER, 21).c_str(),
                                 ressurstekst(TEKSTER, 22).c_str(), "*.zer", nullptr, -9649) != 0 ||
        status == 0 || status == ACTIONBUTTON_CANCEL)
        return 0;
    const char *forste = nullptr;
    long *info = nullptr;
    // The first name is also copied to d.zeraFil before the run, which reads that file's header
    // again through VelgZeraFil(0).
    if (mdlStringList_size(zeraFilListe) > 0 && mdlStringList_getMember(&forste, &info, zeraFilListe, 0) == 0 &&
        forste != nullptr)
        zvlib::copyText(d.zeraFil, forste);
    ImporterZeraFiler();
    return 0;
}

} // extern "C"
