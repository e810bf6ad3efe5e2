// The GIS import's targets and database rows: which feature and map file
// each ZERA object goes to (features made from the UDEF templates, map
// files made from the seed, registered with their index shapes, attached
// and opened for writing), and the row of the feature's table with its
// HODE and GENATTR rows.
//
// Sections: records - targets - storage - rows - unit of work.
#ifndef ZERAGG_GGIMPORT_H
#define ZERAGG_GGIMPORT_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "dgn/mdlelem.h"
#include "gisbygg.h"
#include "zeraggdb.h"

// ---- records ----------------------------------------------------------------------
// The records and calls the application makes of the import are declared
// in its gisbygg.h.

extern NyeFeaturesPost nyeFeatures;
// The maps this import registered (full paths, info field 0 the map
// index): the project learns them only when it is opened again.  Made by
// NullstillGGImportMaal.
extern StringList *ggRegistrerteKart;

// Start of an import command: the map table, the registered maps, the
// features made and the failed map paths are forgotten, kartLagtTil and
// indeksformEndret are 0.  Work files still open are not closed here.
void NullstillGGImportMaal(void);
// The end of the import: the list of registered maps goes.
void FrigiGGImportMaal(void);
// Features made during this import (code and mslink), for the relink after
// the project is opened again.
int AntallNyeFeatures(void);

// ---- targets ----------------------------------------------------------------------

int FinnFeatureForTema(const char *tema, int *featureIndeks, int *ukjent);
// The to-code of the first conversion row for the whole theme, else the
// theme itself.
const char *KonverterTemakode(const char *tema);
int OpprettFeatureFraMal(const char *kode, int malIndeks, long *mslink);
// 0 with *kartIndeks = mslink - 1; DB_FEIL with *kartIndeks -1 when the map
// could not be registered.
int RegistrerGGKart(const char *sti, int kategori, int *kartIndeks);
void UtvidKartIndeksform(int kartIndeks, int kategori, int entitet);
// sti holds MDLHOST_MAXFILELENGTH bytes; non-zero ("" ) when the path does
// not fit or the category is unknown.
int IndeksfilForKategori(char *sti, int kategori);
int EntitetForTabellnavn(const char *tabell);
int KuttKartnavn(char *navn);
// 1 when a map file the project has for the ZERA file (its name with a
// category's ending) holds an element, 0 when none does, -1 when the
// project has no map for it (or it cannot be read).
int GGKartfilerHarElementer(const char *zeraFil);
char *FinnOdbcDatabaseFil(char *tekst);
// The seed of new map files (256 bytes): MS_GEOSEEDFILE when that file
// exists, else seed2d.dgn or seed.dgn of the project's seed folder; without
// one the value before the load (a job's or the user's) stays, and an
// interactive user is told.
extern "C" void VelgGGSeedFil(char *seed, const char *forrige);
// The reference of the active model whose file specification is sti, byte
// for byte; 0 when none.
DgnModelRefP FinnRefFil(const char *sti);

// ---- storage ----------------------------------------------------------------------
// Each element the import writer makes goes to the current object's map
// file (or the active model) with its feature, the feature links of its
// further themes and its database rows.  Write failures are printed, never
// returned: the import goes on.

// The feature (with symbologi its symbology), the further themes' features
// and, with rader, the rows.  0, or 0x8000 when the feature or its table is
// missing (the element is still good to write).
int KnyttFeaturesTilElement(MSElement *element, int featureIndeks, int symbologi, int rader);
// Feature links of Elm's themes after the first; a feature of another
// category than kategori comes through a copy without attribute data.
int KnyttEkstraTemaTilElement(MSElement *element, int kategori);
// Writes the descriptor into the map's work file or the active model,
// indexes it and notes it for the relink.  0.
int SkrivGGElementTilFil(MSElementDescr *beskrivelse);
void SettFeatureSymbologiPaaDeler(MSElementDescr *beskrivelse);
int SettFeatureSymbologi(MSElement *element, void *feature, int operasjon, MSElementDescr *del);

// ---- rows -------------------------------------------------------------------------

int LagreGGDatabaseRader(MSElement *element, const char *tabell, int gjenbruk);
void LinjerTilKolonner(StringList *liste, DbKolonne *rad, int antall, const char *tabell);
int LinjeTilKolonne(const char *linje, DbKolonne *rad, int antall, const char *tabell);
// kolonne holds 33 bytes.  The exact position first, then a row for every
// position (0); among equal rows the one naming tabell ("table.column"),
// then one without a table.
int KolonneForZeraNavn(char *kolonne, int *aapen, const char *zeraNavn, int posisjon);
int KolonneForZeraNavn(char *kolonne, int *aapen, const char *zeraNavn, int posisjon, const char *tabell);
int SammenlignZeraNavnPosisjon(const void *a, const void *b);
// nokkel holds DB_VERDI_TEKST bytes.
int NokkelForVisningsverdi(char *nokkel, const char *verdi, const char *tabell, const char *kolonne, int aapen);
int SettInnJoinVerdi(char *nokkel, const char *tabell, const char *visKolonne, const char *verdi,
                     const char *nokkelKolonne = "mslink");
void HodeLinjerTilRad(DbKolonne *rad, int antall, const char *tabell);
void HoydeLinjeTilRad(DbKolonne *rad, int antall, const char *tabell);
void KpLinjerTilRad(DbKolonne *rad, int antall, const char *tabell);
void GenAttrLinjerTilRad(DbKolonne *rad, int antall, const char *tabell);
void AndreEgenskaperTilRad(StringList *liste, DbKolonne *rad, int antall, const char *tabell);
// Says on the text window how many attribute lines of the file no column
// or kept text took since the last call, when any.
void MeldTapteLinjer(const char *zeraFil);
void TomRadVerdier(DbKolonne *rad, int antall);

// Records the file's HODE id in its ZERA_import row (the import run's).
extern "C" void SettHodeIdIImportPost(void);

// ---- unit of work -----------------------------------------------------------------
// The database work of a ZERA file is one transaction of this module's
// (each statement still fails on its own, under its savepoint): the
// element rows, HODE and GENATTR rows, the features and maps the file made
// and its ZERA_import row, committed by GGRaderFullfor at the file's end.
// A killed import leaves every file it committed whole and none of the
// rest.  The index shapes of the file's new maps are written after the
// commit.

// 0, or non-zero when the commit failed (the file's rows are lost; the
// text window says so, and the maps and features the file made are
// forgotten, to be made again).
int GGRaderFullfor(void);
// The file is not imported after all: its rows are rolled back and the
// maps and features it made forgotten.
void GGRaderForkast(void);
// After the commit (lagret 1): the index shapes of the maps registered
// since the last one.  After a lost commit (0): those maps and features are
// forgotten.  Called by GGRaderFullfor.
void GGKatalogFullfor(int lagret);
// An element the file being imported wrote (kartFil: entry of kartFiler,
// -1 for the active model).
void GGFilensElement(uint32_t pos, int kartFil);
// The file's end: with landet 0 (its rows did not land) the map files it
// made from the seed are removed with their attachments and the elements
// it wrote into other maps deleted, so that a rerun finds no copy.  Then
// the file's list starts again.
void GGFilensKartFullfort(int landet);
// ---- work copies of the map files ---------------------------------------------------
// A ZERA file's elements go into copies of its map files made beside them
// (path.~<process>-<n>); the file lands in this order: the copies'
// writes committed and closed (GGArbeidskopierLukk), the journal naming
// the copies and the marker of the file's waiting register row written
// (GGSkrivJournal), the rows with that waiting row committed, the copies
// put in place (GGArbeidskopierPaaPlass), the register row made the
// file's own, the journal removed (GGFjernJournal).  A run killed anywhere
// leaves a journal or nothing: the next import finds it
// (GGFinnAvbrutteImporter) and, by whether the waiting row landed, puts
// the copies in place and registers the file, or removes them.

// 1 when entry kartFil of kartFiler writes into a work copy.
int GGHarArbeidskopi(int kartFil);
// The work copy of entry kartFil seen as a reference, where the elements
// the file wrote so far are read (areas find their boundaries there); 0
// when it has none.
DgnModelRefP GGArbeidskopiModell(int kartFil);
// Closes the copies' handles (their writes committed before); the entries
// look their maps up again at their next object.
void GGArbeidskopierLukk(void);
// The file did not land: the copies and the journal are removed.
void GGArbeidskopierForkast(void);
// Writes the journal of the copies; merke (storrelse bytes) gets the
// marker of the waiting register row ("" when the file wrote no copy).
// 0, or -1 when it cannot be written.
int GGSkrivJournal(const char *zeraFil, char *merke, size_t storrelse);
// Renames each copy over its map and opens the map's attachment anew; 0,
// or -1 when one did not land (it stays, with the journal, for the next
// run).
int GGArbeidskopierPaaPlass(void);
// The file's copies and journal are forgotten; with slett (the file is
// registered) the journal goes, unless a copy is left.
void GGFjernJournal(int slett);
// A journal a killed run left in the map folder.
struct GGAvbruttImport {
    std::string journal, filnavn, merke;
    std::vector<std::pair<std::string, std::string>> kart; // map, its work copy
    bool hel = false; // written whole
};
std::vector<GGAvbruttImport> GGFinnAvbrutteImporter(void);
// raderLandet: the copies still there are put in place; else they are
// removed.  The number of copies found, or -1 when one cannot be put in
// place.
int GGFullforAvbruttImport(const GGAvbruttImport &a, int raderLandet);
void GGFjernAvbruttJournal(const GGAvbruttImport &a);
// Removes what killed runs left in the map folder besides journals: work
// copies, the temporaries of copies and whole-file writes.
void GGFjernForeldedeArbeidsfiler(void);
// A test kills the process at the named point of a file's landing when
// ZVZERA_TESTSTOPP names it: what a crash there leaves is what the next
// run must mend.
void GGTestStopp(const char *punkt);

// An element written with its rows' links (kartFil: entry of kartFiler, -1
// for the active model), noted while the rows may still be queued.
void GGElementSkrevet(uint32_t pos, int kartFil);
// Takes the links to rows the database refused when they were sent off
// the elements noted since the last call, and forgets them; the number of
// elements changed.  Call after the rows' commit, with the work files open.
int GGFjernLenkerTilFeiledeRader(void);
// Opens the module's transaction when none is open, so that statements of
// the import run go with the rows of the file.
void GGRaderBegynn(void);

// ---- the import run and its finish ------------------------------------------------
// One import command: KlargjorGGImport, then per file LagreZeraImportPost,
// the engine's run and AvsluttGGImport (0) (the last file: (1)).  The
// file's ZERA_import row is kept back until the file is finished and goes
// in the commit that ends the file's rows, so a killed import never leaves
// a file registered whose rows did not all land.  Those calls are
// declared in gisbygg.h.

void GjenaapneGGProsjekt(void);
// 0 with *kartIndeks the map of the reopened project whose file tekst
// names; 0x8000 when it is no map of the project.
int KnyttKartPaaNytt(int *kartIndeks, const char *tekst);
// 0, or non-zero when the element's links could not be rewritten.
int OppdaterFeatureLinkPaaElement(MSElementDescr *dscr, const NyeFeaturesPost *post);
int OppdaterFeatureLinkIKartfil(ggKartFil *kart, const NyeFeaturesPost *post);
void VarsleZeraVerktoy(void);

#endif
