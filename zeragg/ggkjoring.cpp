// The frame of a GIS import: the state made ready before the import
// dialog, the register of imported ZERA files (ZERA_import) with its
// warning before a file is imported again into the same categories, and
// the finish of each file and of the import: work files closed and their
// references reloaded, the project opened again when the import added maps
// or features, feature links rewritten to the features made from
// templates, views fitted and the editing tool told.
//
// Sections: state - the register - map files and references - the project
// opened again - feature links - finish.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brukerdata.h"
#include "ggimport.h"
#include "gis/mdlgis.h"
#include "mdlhost.h"
#include "zeraggdb_int.h"
#include "zvliberror.h"
#include "zvlibtext.h"
#include "zvzera.h"

// ---- state -------------------------------------------------------------------------

namespace {

constexpr int UTELAT = 0x8000;
constexpr int MELDINGER = 5;
constexpr int BOKS_FEIL = 17;
constexpr int BOKS_JA_NEI = 194;
constexpr int SVAR_JA = 3;
constexpr size_t MAKS_KATEGORINAVN = 255;

// The register row of the file being imported: its statement waits for
// the file's end and goes in the commit of the file's last rows.
struct VentendePost {
    bool aktiv = false;
    std::string sql;
    std::string filnavn; // lower-cased, as stored
    int indeks = -1;     // its place in zeraImportRader
    bool nyRad = false;  // appended (else it replaced the row before)
    ZeraImportRad forrige{};
    int hodeId = 0;
    bool alle = false;     // registered with every category
    std::string kategorier; // else their names
};
VentendePost ventende;
// Whether the rows of the file finished last landed, and whether a file's
// rows were lost since the tables were read: the cache then holds rows the
// database rolled back, and is read again before the next file.
bool filLandet = true;
bool tabellerUtdatert = false;
// A file between its register row and its end, and whether it was given up
// (its header or its run failed).
bool filIGang = false;
bool filForkastet = false;
// Statements sent when the file's unit of work began: a file that sent
// none leaves the tables as they were, whatever became of it.
long kommandoerVedStart = 0;

bool Batch() { return batchModus != 0; }

std::u16string Bred(const std::string &s)
{
    std::u16string w;
    for (unsigned char c : s)
        w += char16_t(c);
    return w;
}

int Send(const std::string &sql)
{
    if (mdlDB_processSQL(sql.c_str()) != 0) {
        MeldDbFeil("Feil i kommando: " + sql + "\n");
        return DB_FEIL;
    }
    return 0;
}

// A line of the batch report (standard error when it has no file), and
// of the text window.
void Rapport(const std::string &tekst)
{
    FILE *ut = rapportFil ? rapportFil : toolSubsystem_getStderr();
    std::fprintf(ut, "%s", tekst.c_str());
    std::fflush(ut);
    toolSubsystem_printf("%s", tekst.c_str() + (tekst[0] == '\n'));
}

// Name and extension of a path, lower-cased.
std::string NavnMedEnding(const char *sti)
{
    char navn[MDLHOST_MAXFILELENGTH] = {}, ending[MDLHOST_MAXFILELENGTH] = {};
    mdlFile_parseName(sti, nullptr, nullptr, navn, ending);
    std::string s = std::string(navn) + ending;
    TilSmaaBokstaver(s.data());
    return s;
}

std::string KategoriNavn(GeoProject *p, int i) { return GGSmal(geoCategory_getName(geoProject_getCategory(p, i))); }

// The rows of the file wherever it lay: its name after either separator,
// or the name alone.  The name is matched as it stands, never as a pattern.
std::string RaderForFil(const std::string &navn)
{
    return "lower(filnavn) like " + SqlLike("%\\", navn.c_str()) + " or lower(filnavn) like " +
           SqlLike("%/", navn.c_str()) + " or lower(filnavn) = " + SqlTekst(navn.c_str());
}

// Puts the in-memory rows back as they were before the waiting row.
void AngreMinneRad()
{
    ZeraGGData *g = zeraGGData;
    if (!g || !ventende.aktiv || ventende.indeks < 0 || ventende.indeks >= g->antallZeraImportRader)
        return;
    if (ventende.nyRad && ventende.indeks == g->antallZeraImportRader - 1)
        g->antallZeraImportRader--;
    else if (!ventende.nyRad)
        g->zeraImportRader[ventende.indeks] = ventende.forrige;
}

// Whether the waiting register row marked merke landed: 1, 0, or -1 when
// the database cannot say.
int RaderLandet(const std::string &merke)
{
    char svar[MDLDB_VALUE_SIZE] = "";
    if (merke.empty() || !mdlhost_dbIsOpen() ||
        mdlDB_sqlQuery(svar, ("select count(*) from ZERA_import where filnavn = " + SqlTekst(merke.c_str())).c_str()) !=
            0)
        return -1;
    return std::atol(svar) > 0 ? 1 : 0;
}

// The file's map files are in place: its register row, waiting under the
// marker merke, becomes the file's own.  The rows of the file (by its name,
// wherever it lay) take its values and it goes, or, without such rows, it
// takes the file's name.  One transaction; 0, or DB_FEIL (nothing changed).
int FullforRegister(const std::string &filnavn, const std::string &merke)
{
    std::string m = SqlTekst(merke.c_str()), f = SqlTekst(filnavn.c_str());
    std::string navn = NavnMedEnding(filnavn.c_str());
    if (mdlhost_dbBegin() != 0)
        return DB_FEIL;
    auto verdi = [&](const char *kolonne, std::string &ut) {
        char svar[MDLDB_VALUE_SIZE] = "";
        bool har = mdlDB_sqlQuery(svar, (std::string("select ") + kolonne + " from ZERA_import where filnavn = " + m)
                                            .c_str()) == 0;
        ut = svar;
        return har;
    };
    std::string antall, hodeId, alle, kategorier;
    int feil = verdi("count(*)", antall) ? 0 : DB_FEIL;
    if (feil == 0 && std::atol(antall.c_str()) > 0) {
        verdi("hodeid", hodeId);
        verdi("alle_kategorier", alle);
        bool medKategorier = verdi("kategori_navn", kategorier);
        char svar[MDLDB_VALUE_SIZE] = "";
        bool finnes = mdlDB_sqlQuery(svar, ("select count(*) from ZERA_import where " + RaderForFil(navn)).c_str()) == 0 &&
                      std::atol(svar) > 0;
        long a = std::atol(alle.c_str()), h = std::atol(hodeId.c_str());
        if (!finnes) {
            feil = Send("update ZERA_import set filnavn=" + f + " where filnavn = " + m + ";");
        } else {
            feil = Send("update ZERA_import set filnavn=" + f + ", alle_kategorier=" + std::to_string(a) +
                        ", kategori_navn=" + (medKategorier ? SqlTekst(kategorier.c_str()) : std::string("NULL")) +
                        " where " + RaderForFil(navn) + ";");
            if (feil == 0 && h > 0)
                feil = Send("update ZERA_import set hodeid=" + std::to_string(h) + " where lower(filnavn) = " + f + ";");
            if (feil == 0)
                feil = Send("delete from ZERA_import where filnavn = " + m + ";");
        }
    }
    if (feil != 0) {
        mdlhost_dbRollback();
        return DB_FEIL;
    }
    return mdlhost_dbCommit() == 0 ? 0 : DB_FEIL;
}

// Sends the waiting row and commits the file's rows with it; a failed
// commit takes the row out of memory again, as it is not stored.
//
// The order that leaves the file whole or not there wherever a kill
// falls: the map files' work copies committed and closed, the journal
// written, the rows committed with the register row waiting under the
// journal's marker, the copies renamed over their maps, the register row
// made the file's own, the journal removed.  Before the rows' commit the
// maps are as they were and the next run removes the copies; after it the
// next run finds the waiting row, puts the copies still there in place
// and registers the file.
void FullforFil()
{
    bool iGang = filIGang, forkast = filForkastet;
    filIGang = filForkastet = false;
    if (forkast) {
        // Not imported after all: nothing of it stays.
        GGRaderForkast();
        GGFjernLenkerTilFeiledeRader();
        GGArbeidskopierForkast();
        GGFilensKartFullfort(0);
        mdlhost_dgnCommitCommand();
        tabellerUtdatert = tabellerUtdatert || mdlhost_dbStatementCount() != kommandoerVedStart;
        filLandet = false;
        ventende = VentendePost{};
        return;
    }
    char merke[MDLHOST_MAXFILELENGTH] = "";
    int kartFeil = 0;
    if (iGang && mdlhost_dbGivenUp()[0] == '\0') {
        // Rows the database refused when they were sent lose their links
        // in the copies before these are committed.
        if (mdlhost_dbIsOpen())
            mdlhost_dbFlushQueue();
        GGFjernLenkerTilFeiledeRader();
        kartFeil = mdlhost_dgnCommitCommand();
        GGArbeidskopierLukk();
        GGTestStopp("foer-journal");
        if (kartFeil == 0 && GGSkrivJournal(ventende.aktiv ? ventende.filnavn.c_str() : "", merke, sizeof merke) != 0) {
            toolSubsystem_printf("Journalen til kartfilene kan ikke skrives: %s\n", std::strerror(errno));
            kartFeil = -1;
        }
    }
    if (ventende.aktiv && mdlhost_dbIsOpen() && kartFeil == 0) {
        GGRaderBegynn();
        if (merke[0]) {
            // The row waits under the journal's marker until the map files
            // are in place: it tells the next run that the rows landed.
            Send("insert into ZERA_import (filnavn,hodeid,alle_kategorier,kategori_navn) values (" +
                 SqlTekst(merke) + "," + (ventende.hodeId > 0 ? std::to_string(ventende.hodeId) : "NULL") + "," +
                 (ventende.alle ? "1" : "0") + "," +
                 (ventende.alle ? std::string("NULL") : SqlTekst(ventende.kategorier.c_str())) + ");");
        } else {
            // No map file: the elements stand in the active model, which
            // landed with the command.
            Send(ventende.sql);
            if (ventende.hodeId > 0)
                Send("update ZERA_import set hodeid=" + std::to_string(ventende.hodeId) +
                     " where lower(filnavn) = " + SqlTekst(ventende.filnavn.c_str()) + ";");
        }
    }
    if (kartFeil != 0) {
        GGRaderForkast();
        toolSubsystem_printf("Kartfilene til ZERA-filen kan ikke lagres (feil %d).\n", kartFeil);
    }
    GGTestStopp("foer-rader");
    // A database given up during the file took none of its rows, even
    // when no transaction of ours was open to fail its commit.
    bool fullfort = kartFeil == 0 && GGRaderFullfor() == 0;
    bool landet = fullfort && mdlhost_dbGivenUp()[0] == '\0';
    // A commit that failed on the way back may have landed: the waiting
    // row says; when the database cannot say, the copies and the journal
    // wait for the next run.
    bool vent = false;
    if (!fullfort && kartFeil == 0 && merke[0]) {
        int r = RaderLandet(merke);
        landet = r == 1;
        vent = r < 0;
    }
    bool registrert = landet;
    std::string ikkePaaPlass;
    if (landet && merke[0]) {
        GGTestStopp("etter-rader");
        if (GGArbeidskopierPaaPlass() != 0) {
            registrert = false;
            ikkePaaPlass = "kartfilene kan ikke settes p\345 plass";
        } else {
            GGTestStopp("etter-kart");
            if (FullforRegister(ventende.filnavn, merke) != 0) {
                registrert = false;
                char feil[512] = "";
                mdlDB_getErrorText(feil, sizeof feil);
                ikkePaaPlass = feil;
            } else {
                GGTestStopp("etter-register");
            }
        }
        // Whatever did not land waits, with the journal, for the next run.
        if (!registrert)
            toolSubsystem_printf("Importen av %s fullf\370res ved neste import til prosjektet.\n",
                                 ventende.filnavn.c_str());
        GGFjernJournal(registrert ? 1 : 0);
    } else if (landet) {
        // No file of the register in progress: the copies go in place
        // once the rows are in.
        GGArbeidskopierLukk();
        GGArbeidskopierPaaPlass();
        GGFjernJournal(1);
    } else if (vent) {
        toolSubsystem_printf("Databasen kan ikke si om radene til %s ble lagret; importen fullf\370res ved neste "
                             "import til prosjektet.\n",
                             ventende.filnavn.c_str());
        GGFjernJournal(0);
    } else {
        GGArbeidskopierForkast();
    }
    bool feilet = !registrert;
    if (feilet && iGang) {
        std::string aarsak = ikkePaaPlass.empty() ? mdlhost_dbGivenUp() : ikkePaaPlass;
        if (aarsak.empty()) {
            char feil[512] = "";
            mdlDB_getErrorText(feil, sizeof feil);
            aarsak = feil;
        }
        if (ventende.aktiv) {
            toolSubsystem_printf("ZERA-filen %s er ikke registrert som importert.\n", ventende.filnavn.c_str());
            AngreMinneRad();
        }
        // The cause's first line: a server's text goes on with hints.
        aarsak = aarsak.substr(0, aarsak.find('\n'));
        if (kartFeil != 0)
            aarsak = "kartfilene kan ikke lagres";
        if (Batch())
            Rapport("\nFeil! Radene til ZERA-filen ble ikke lagret i prosjektet (" + aarsak +
                    "); filen er ikke importert.\n");
    }
    if (feilet)
        tabellerUtdatert = true;
    GGFjernLenkerTilFeiledeRader();
    GGFilensKartFullfort(landet || !iGang ? 1 : 0);
    // What a file that did not land left in the map files is taken away
    // for good, also when the run is killed right after; the index shapes
    // of a file that landed go with it.
    if (iGang)
        mdlhost_dgnCommitCommand();
    filLandet = registrert || !iGang;
    ventende = VentendePost{};
}

// Finishes what runs killed while their files landed left in the map
// folder: a journal whose waiting register row landed has its copies put
// in place and its file registered; one whose row did not has its copies
// removed.  Then what killed runs left besides goes.
void FullforAvbrutteImporter()
{
    bool venter = false;
    for (const GGAvbruttImport &a : GGFinnAvbrutteImporter()) {
        int landet = a.hel ? RaderLandet(a.merke) : 0;
        // The database cannot say: the journal waits for a run that can.
        int kopier = landet < 0 ? -1 : GGFullforAvbruttImport(a, landet);
        if (kopier < 0 || (landet && FullforRegister(a.filnavn, a.merke) != 0)) {
            venter = true;
            continue;
        }
        GGFjernAvbruttJournal(a);
        tabellerUtdatert = true;
        // Killed after its register row landed: the file was whole.
        if (!landet && kopier == 0)
            continue;
        std::string tekst = landet ? "Importen av " + a.filnavn +
                                         " ble avbrutt etter at radene var lagret; kartfilene er satt p\345 plass og "
                                         "filen er registrert."
                                   : "Importen av " + a.filnavn +
                                         " ble avbrutt f\370r radene var lagret; arbeidsfilene er fjernet.";
        if (Batch())
            Rapport("\n" + tekst + "\n");
        else
            toolSubsystem_printf("%s\n", tekst.c_str());
    }
    // The copies a waiting journal names stay with it.
    if (!venter)
        GGFjernForeldedeArbeidsfiler();
}

} // namespace

void GGTestStopp(const char *punkt)
{
    char verdi[64] = "";
    if (mdlSystem_getCfgVar(verdi, "ZVZERA_TESTSTOPP", sizeof verdi) == 0 && std::strcmp(verdi, punkt) == 0)
        std::raise(SIGKILL);
}

bool KategoriIListe(const char *liste, const char *navn)
{
    if (!liste || !navn || !*navn)
        return false;
    std::string l = liste, n = navn;
    for (size_t fra = 0;;) {
        size_t komma = l.find(',', fra);
        if (l.compare(fra, (komma == std::string::npos ? l.size() : komma) - fra, n) == 0)
            return true;
        if (komma == std::string::npos)
            return false;
        fra = komma + 1;
    }
}

// ---- the register -------------------------------------------------------------------

int KlargjorGGImport(void)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    if (!d || !zeraGGData)
        return UTELAT;
    d->importMaal = -2;
    if (zeraGGBrukerGrensesnittData)
        zeraGGBrukerGrensesnittData->kartnavnModus = 1;
    // The map table, the registered maps and the features made go, and
    // kartLagtTil and indeksformEndret are 0.
    NullstillGGImportMaal();
    ventende = VentendePost{};
    if (geoProject_getCategoryCount(geoProject_getActive()) <= 0) {
        if (Batch())
            Rapport("\nFeil! Prosjektet har ingen kategorier; ingenting er importert.\n");
        else
            zvlibError_rscMsgBoxPrintf(BOKS_FEIL, MELDINGER, 101);
        return UTELAT;
    }
    // Found out here, not row by row in the middle of a file.
    if (mdlhost_dbReadOnly() == 1) {
        const char *navn = mdlhost_dbName();
        if (Batch())
            Rapport(std::string("\nFeil! Databasen ") + navn + " kan ikke skrives til; ingenting er importert.\n");
        else
            zvlibError_msgBoxPrintf(BOKS_FEIL, "Databasen %s kan ikke skrives til; ingenting er importert.", navn);
        return UTELAT;
    }
    FullforAvbrutteImporter();
    FinnOdbcDatabaseFil(d->odbcFil);
    if (ggLagredeElementer)
        mdlDArray_destroy(ggLagredeElementer);
    ggLagredeElementer = mdlDArray_create(sizeof(NyeFeaturesPost));
    return 0;
}

int LagreZeraImportPost(void)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    ZeraGGData *g = zeraGGData;
    if (!d || !g)
        return 0;
    g->hodeId = 0;
    g->refFilerLastet = 0;
    ventende = VentendePost{};
    // The file's unit of work starts here: a database given up is tried
    // once more, and while it stays away the file is refused at once.
    GGRaderBegynn();
    if (const char *borte = mdlhost_dbGivenUp(); borte[0]) {
        std::string tekst = std::string("Databasen tar ikke imot rader (") + borte + "); ZERA-filen " + d->zeraFil +
                            " er ikke importert.";
        if (Batch())
            Rapport("\nFeil! " + tekst + "\n");
        else
            toolSubsystem_printf("%s\n", tekst.c_str());
        return UTELAT;
    }
    // The tables still hold rows a lost commit took back: read again, with
    // the categories chosen for this file kept.
    if (tabellerUtdatert) {
        GeoProject *prosjekt = geoProject_getActive();
        std::vector<int32_t> valgt;
        for (int i = 0; g->kategoriValgt && i < geoProject_getCategoryCount(prosjekt); ++i)
            valgt.push_back(g->kategoriValgt[i]);
        LesGGDatabase();
        for (size_t i = 0; g->kategoriValgt && i < valgt.size() &&
                           static_cast<int>(i) < geoProject_getCategoryCount(prosjekt);
             ++i)
            g->kategoriValgt[i] = valgt[i];
        tabellerUtdatert = mdlhost_dbGivenUp()[0] != '\0';
    }
    GeoProject *p = geoProject_getActive();
    int antallKategorier = geoProject_getCategoryCount(p);
    bool alle = true;
    for (int i = 0; g->kategoriValgt && i < antallKategorier; ++i)
        alle = alle && g->kategoriValgt[i] == 1;
    ZeraImportRad ny{};
    zvlib::copyText(ny.filnavn, d->zeraFil);
    TilSmaaBokstaver(ny.filnavn);
    std::string navn = NavnMedEnding(ny.filnavn);
    int funnet = -1;
    for (int i = 0; g->zeraImportRader && i < g->antallZeraImportRader && funnet < 0; ++i)
        if (NavnMedEnding(g->zeraImportRader[i].filnavn) == navn)
            funnet = i;
    bool konflikt = false;
    if (funnet >= 0) {
        const ZeraImportRad &r = g->zeraImportRader[funnet];
        if (r.alle_kategorier != 0 || alle) {
            konflikt = true;
            alle = true;
        } else {
            for (int i = 0; i < antallKategorier && !konflikt; ++i)
                konflikt = g->kategoriValgt && g->kategoriValgt[i] == 1 &&
                           KategoriIListe(r.kategori_navn, KategoriNavn(p, i).c_str());
        }
    }
    // A register row whose map files hold no element is what a run killed
    // between its commit and its map files left: the file was not
    // imported, and its row is replaced.
    if (konflikt && GGKartfilerHarElementer(d->zeraFil) == 0) {
        toolSubsystem_printf("ZERA-filen %s er registrert, men kartfilene har ingen elementer; den importeres "
                             "p\345 nytt.\n",
                             d->zeraFil);
        konflikt = false;
    }
    if (konflikt) {
        // No box waits in batch: the file is not imported again.
        if (Batch()) {
            Rapport("\nFeil! ZERA-filen " + std::string(d->zeraFil) +
                    " er importert fra f\370r til de samme kategoriene; den er ikke importert p\345 nytt.\n");
            return UTELAT;
        }
        if (zvlibError_rscMsgBoxPrintf(BOKS_JA_NEI, MELDINGER, 22, navn.c_str()) != SVAR_JA)
            return UTELAT;
    }
    std::string kategorier;
    if (!alle) {
        if (funnet >= 0)
            kategorier = g->zeraImportRader[funnet].kategori_navn;
        for (int i = 0; i < antallKategorier; ++i) {
            std::string k = KategoriNavn(p, i);
            if (!g->kategoriValgt || g->kategoriValgt[i] != 1 || (funnet >= 0 && KategoriIListe(kategorier.c_str(), k.c_str())))
                continue;
            kategorier += (kategorier.empty() ? "" : ",") + k;
        }
        // A list that does not fit would lose names, and with them the
        // warning: the file counts as imported into every category.
        if (kategorier.size() > MAKS_KATEGORINAVN) {
            toolSubsystem_printf("Kategorinavnene til %s er lengre enn %d tegn; filen registreres med alle "
                                 "kategorier.\n",
                                 ny.filnavn, static_cast<int>(MAKS_KATEGORINAVN));
            alle = true;
            kategorier.clear();
        }
    }
    ny.alle_kategorier = alle ? 1 : 0;
    zvlib::copyText(ny.kategori_navn, kategorier.c_str());
    std::string sql;
    if (funnet >= 0) {
        sql = "update ZERA_import set filnavn=" + SqlTekst(ny.filnavn) + ", alle_kategorier=" +
              std::to_string(ny.alle_kategorier) + ", kategori_navn=" + (alle ? "NULL" : SqlTekst(ny.kategori_navn)) +
              " where " + RaderForFil(navn) + ";";
        ventende.forrige = g->zeraImportRader[funnet];
        g->zeraImportRader[funnet] = ny;
        ventende.indeks = funnet;
    } else {
        sql = alle ? "insert into ZERA_import (filnavn,alle_kategorier) values (" + SqlTekst(ny.filnavn) + ",1);"
                   : "insert into ZERA_import (filnavn,alle_kategorier,kategori_navn) values (" +
                         SqlTekst(ny.filnavn) + ",0," + SqlTekst(ny.kategori_navn) + ");";
        auto *rader = static_cast<ZeraImportRad *>(
            dlmSystem_mdlRealloc(g->zeraImportRader, (g->antallZeraImportRader + 1) * sizeof(ZeraImportRad)));
        if (rader) {
            g->zeraImportRader = rader;
            rader[g->antallZeraImportRader] = ny;
            ventende.indeks = g->antallZeraImportRader++;
            ventende.nyRad = true;
        }
    }
    ventende.aktiv = true;
    ventende.alle = alle;
    ventende.kategorier = kategorier;
    ventende.sql = sql;
    ventende.filnavn = ny.filnavn;
    filIGang = true;
    filForkastet = false;
    kommandoerVedStart = mdlhost_dbStatementCount();
    return 0;
}

int GGFilLandet(void) { return filLandet ? 1 : 0; }

void ForkastZeraImportPost(void)
{
    filForkastet = filIGang;
    AngreMinneRad();
    ventende = VentendePost{};
}

extern "C" void SettHodeIdIImportPost(void)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    if (!d || !zeraGGData || !d->zeraFil[0])
        return;
    std::string filnavn = d->zeraFil;
    TilSmaaBokstaver(filnavn.data());
    // The file's row is not stored yet: the id goes with it.  The row in
    // memory keeps 0 until the tables are read again.
    if (ventende.aktiv && ventende.filnavn == filnavn) {
        ventende.hodeId = zeraGGData->hodeId;
        return;
    }
    Send("update ZERA_import set hodeid=" + std::to_string(zeraGGData->hodeId) +
         " where lower(filnavn) = " + SqlTekst(filnavn.c_str()) + ";");
}

// ---- map files and references ---------------------------------------------------------

extern "C" void OppdaterGGRefFiler(int kunReferanser)
{
    ZeraGGData *g = zeraGGData;
    if (!g)
        return;
    for (int i = 0; i < g->antallKartFiler && i < 256; ++i) {
        ggKartFil &k = g->kartFiler[i];
        // A work copy stays open until its file lands: the elements
        // written so far are read in it, not through the map's reference.
        if (GGHarArbeidskopi(i))
            continue;
        if (k.arbeidsfil) {
            mdlWorkDgn_closeFile(k.arbeidsfil);
            if (!kunReferanser) {
                if (k.modelRef)
                    mdlRefFile_reload(k.modelRef, 0, 0);
            } else if (DgnModelRefP ref = FinnRefFil(k.navn)) {
                k.modelRef = ref;
                mdlRefFile_reload(ref, 0, 0);
            }
        }
        k.arbeidsfil = 0;
    }
}

extern "C" void ReloadGGRefFilerHvisNoedvendig(void)
{
    if (!zeraGGData || zeraGGData->refFilerLastet)
        return;
    zeraGGData->refFilerLastet = 1;
    OppdaterGGRefFiler(0);
}

extern "C" int ReloadEnRefFil(DgnModelRefP referanse)
{
    if (referanse && mdlModelRef_isReference(referanse))
        mdlRefFile_reload(referanse, 0, 0);
    return 0;
}

// ---- the project opened again -------------------------------------------------------------

namespace {

struct Referanse {
    std::string fil, logisk, beskrivelse;
    int vis = 1, finn = 1, skrevet = 0;
};

} // namespace

int KnyttKartPaaNytt(int *kartIndeks, const char *tekst)
{
    *kartIndeks = -1;
    // The map whose file it is, folder and all: a map of the same name in
    // another folder, or one whose name is only part of it, is another file.
    int i = -1;
    if (!tekst || mdlMap_indexFromMapName(Bred(tekst).c_str(), &i) != 0 || i < 0)
        return UTELAT;
    *kartIndeks = i;
    return 0;
}

void GjenaapneGGProsjekt(void)
{
    std::vector<Referanse> referanser;
    ModelRefIterator *it = nullptr;
    if (mdlModelRefIterator_create(&it, mdlModelRef_getActive(), MODELREF_ITERATE_REFERENCES) == 0) {
        while (DgnModelRefP m = mdlModelRefIterator_getNext(it)) {
            char fil[MDLHOST_MAXFILELENGTH] = {}, logisk[MDLHOST_MAXFILELENGTH] = {},
                 beskrivelse[MDLHOST_MAXFILELENGTH] = {};
            if (mdlRefFile_getParameters(fil, REFERENCE_FILESPEC, m) != 0 || std::strstr(fil, "vicinity"))
                continue;
            Referanse r;
            r.fil = fil;
            if (mdlRefFile_getParameters(logisk, REFERENCE_LOGICAL, m) == 0)
                r.logisk = logisk;
            if (mdlRefFile_getParameters(beskrivelse, REFERENCE_DESCRIPTION, m) == 0)
                r.beskrivelse = beskrivelse;
            mdlRefFile_getParameters(&r.vis, REFERENCE_DISPLAY, m);
            mdlRefFile_getParameters(&r.finn, REFERENCE_LOCATE, m);
            mdlRefFile_getParameters(&r.skrevet, REFERENCE_WRITTEN, m);
            referanser.push_back(r);
        }
        mdlModelRefIterator_free(&it);
    }
    const GeoControlBlock *fcb = mdlhost_gisControlBlock();
    std::string prosjekt = zeraGGBrukerGrensesnittData ? zeraGGBrukerGrensesnittData->prosjektTekst : "";
    if (prosjekt.empty() && fcb)
        prosjekt = GGSmal(fcb->projectFolder) + GGSmal(fcb->projectName);
    std::u16string tekst = Bred(prosjekt), bruker, verdi;
    if (fcb) {
        bruker = fcb->userName ? fcb->userName : u"";
        verdi = fcb->userValue ? fcb->userValue : u"";
    }
    mdlMapProject_close(1);
    mdlRefFile_detach(REFERENCE_ALL);
    if (mdlSystem_findMdlDesc("MAPMAN"))
        mdlSystem_unloadMdlProgram("MAPMAN");
    mdlMapProject_open(tekst.c_str(), 0, bruker.c_str(), verdi.c_str(), 1, 1, 0, 1, 1, 0, 1);
    for (const Referanse &r : referanser) {
        int indeks = -1;
        if (KnyttKartPaaNytt(&indeks, r.fil.c_str()) == 0 && mdlMap_attachMap(indeks) == 0)
            continue;
        // Not a map of the project: the user's own attachment comes back
        // as it was.
        DgnModelRefP ny = 0;
        if (mdlRefFile_attachCoincident(&ny, r.fil.c_str(), r.logisk.c_str(), r.beskrivelse.c_str(), 0, r.vis,
                                        r.finn) == 0 &&
            ny && r.skrevet)
            mdlRefFile_writeAttachment(ny);
    }
}

// ---- feature links -------------------------------------------------------------------------

namespace {

// The code of the feature with mslink: the project's, else the table's
// (a feature made in this import that the project does not know yet).
std::string FeatureKode(long mslink)
{
    int i = -1;
    if (mdlMapFeature_indexFromMslink(mslink, &i) == 0)
        return GGSmal(geoFeature_getCode(geoProject_getFeature(geoProject_getActive(), i)));
    char svar[MDLDB_VALUE_SIZE] = {};
    if (mdlDB_sqlQuery(svar, ("select fcode from feature where mslink = " + std::to_string(mslink)).c_str()) == 0)
        return svar;
    return "";
}

bool ErMal(const std::string &kode) { return kode.size() == 5 && kode.compare(0, 4, "UDEF") == 0; }

} // namespace

int OppdaterFeatureLinkPaaElement(MSElementDescr *dscr, const NyeFeaturesPost *post)
{
    if (!dscr || !post)
        return -1;
    std::vector<uint16_t> ord(MAX_ELEMENT_WORDS);
    int antallOrd = 0;
    if (mdlElmdscr_extractAttributes(&antallOrd, ord.data(), static_cast<int>(ord.size()), dscr) != 0)
        return -1;
    long *gamle = nullptr;
    int antallGamle = 0;
    if (mdlMap_allFeatureMslinks(ord.data(), antallOrd, &gamle, &antallGamle) != 0) {
        dlmSystem_mdlFree(gamle);
        return -1;
    }
    struct Ny {
        long mslink;
        char bokstav;
        bool brukt;
    };
    std::vector<Ny> nye;
    for (int i = 0; i < post->antall && i < 10; ++i) {
        std::string kode = FeatureKode(post->mslinker[i]);
        nye.push_back({post->mslinker[i], kode.empty() ? '\0' : kode.back(), false});
    }
    // Each template link gives its place to a new feature of its type; the
    // element's other features stay where they were.
    std::vector<long> linker;
    for (int i = 0; i < antallGamle; ++i) {
        std::string kode = FeatureKode(gamle[i]);
        Ny *valgt = nullptr;
        if (ErMal(kode)) {
            for (Ny &n : nye)
                if (!n.brukt && !valgt && (n.bokstav == kode[4] || n.bokstav == '\0'))
                    valgt = &n;
        }
        if (valgt) {
            valgt->brukt = true;
            linker.push_back(valgt->mslink);
        } else {
            linker.push_back(gamle[i]);
        }
    }
    dlmSystem_mdlFree(gamle);
    for (const Ny &n : nye) {
        bool har = false;
        for (long l : linker)
            har = har || l == n.mslink;
        if (!har)
            linker.push_back(n.mslink);
    }
    if (mdlMap_removeFeature(ord.data(), &antallOrd) != 0 ||
        mdlMap_addFeatureLinks(ord.data(), &antallOrd, static_cast<int>(ord.size()), linker.data(),
                               static_cast<int>(linker.size()), mdlElement_getType(&dscr->el)) != 0 ||
        mdlMap_replaceElmdscrAttr(dscr, ord.data(), antallOrd) != 0)
        return -1;
    return 0;
}

int OppdaterFeatureLinkIKartfil(ggKartFil *kart, const NyeFeaturesPost *post)
{
    if (!kart || !post)
        return -1;
    if (!kart->arbeidsfil && (mdlWorkDgn_openFile(&kart->arbeidsfil, kart->navn, 0) != 0 || !kart->arbeidsfil)) {
        kart->arbeidsfil = 0;
        toolSubsystem_printf("Feil ved \345pning av fil: %s\n", kart->navn);
        return -1;
    }
    MSElementDescr *d = nullptr;
    uint32_t pos = mdlWorkDgn_read(&d, static_cast<uint32_t>(post->filPosisjon), kart->arbeidsfil);
    int resultat = -1;
    if (pos != 0 && d && OppdaterFeatureLinkPaaElement(d, post) == 0 && mdlWorkDgn_write(d, pos, kart->arbeidsfil) != 0)
        resultat = 0;
    mdlElmdscr_freeAll(&d);
    return resultat;
}

void OppdaterFeatureLinker(void)
{
    int n = ggLagredeElementer ? mdlDArray_getCount(ggLagredeElementer) : 0;
    bool iKartfil = false;
    for (int i = 0; i < n; ++i) {
        const auto *p = static_cast<const NyeFeaturesPost *>(mdlDArray_getMemberP(ggLagredeElementer, i));
        if (!p)
            continue;
        NyeFeaturesPost post = *p;
        if (post.kartFil == -1) {
            MSElementDescr *d = nullptr;
            if (mdlElmdscr_read(&d, static_cast<uint32_t>(post.filPosisjon), mdlModelRef_getActive(), 0, nullptr) != 0 &&
                d && OppdaterFeatureLinkPaaElement(d, &post) == 0)
                mdlElmdscr_rewrite(d, nullptr, static_cast<uint32_t>(post.filPosisjon));
            mdlElmdscr_freeAll(&d);
        } else if (zeraGGData && post.kartFil >= 0 && post.kartFil < zeraGGData->antallKartFiler) {
            iKartfil = true;
            OppdaterFeatureLinkIKartfil(&zeraGGData->kartFiler[post.kartFil], &post);
        }
    }
    if (iKartfil)
        OppdaterGGRefFiler(1);
    if (ggLagredeElementer)
        mdlDArray_destroy(ggLagredeElementer);
    ggLagredeElementer = nullptr;
}

// ---- finish -------------------------------------------------------------------------------

void VarsleZeraVerktoy(void)
{
    if (mdlSystem_findMdlDesc("ZERA") || mdlSystem_findMdlDesc("ZERA_E"))
        mdlInput_sendKeyin("Zera LesDbTabeller", 0, 0, nullptr);
}

void AvsluttGGImport(int sist)
{
    zeraBrukerGrensesnittData *d = brukerDataP;
    MeldTapteLinjer(d ? d->zeraFil : nullptr);
    // The file's rows and its register row reach the disk together.
    FullforFil();
    if (!d || !zeraGGData)
        return;
    if (!sist && zeraGGBrukerGrensesnittData && zeraGGBrukerGrensesnittData->kartnavnModus == 1)
        return;
    OppdaterGGRefFiler(0);
    if (!sist)
        return;
    bool lagret = ggLagredeElementer && mdlDArray_getCount(ggLagredeElementer) > 0;
    // Features made in this import count even when their elements were
    // relinked already (a batch relinks each design before it closes).
    bool nyeFeatures = d->lagManglendeFeatures && (lagret || AntallNyeFeatures() > 0);
    if (zeraGGData->kartLagtTil == 1 || zeraGGData->indeksformEndret == 1 || nyeFeatures)
        GjenaapneGGProsjekt();
    if (d->lagManglendeFeatures && lagret)
        OppdaterFeatureLinker();
    FrigiGGImportMaal();
    if (d->importMaal == -2 && !d->visUnderveis)
        for (int v = 0; v < 7; ++v)
            if (mdlView_fit(v, 0) == 0)
                mdlView_updateSingle(v);
    VarsleZeraVerktoy();
}
