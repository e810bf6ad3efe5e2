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

#include "dgn/mdlelem.h"
#include "zeraggdb.h"

// ---- records ----------------------------------------------------------------------

// The features made for the current object, and where the storage put it.
struct NyeFeaturesPost {
    int32_t mslinker[10];
    int32_t antall;
    int32_t filPosisjon;
    int32_t kartFil; // entry of kartFiler, -1 for the active model
};
static_assert(sizeof(NyeFeaturesPost) == 52);

extern NyeFeaturesPost nyeFeatures;
// The stored elements that got newly made features: one NyeFeaturesPost
// each, with the element's file position and map entry, for the relink
// after the project is opened again.  Made empty by the import's
// preparation, appended by the storage, emptied by the relink; null
// outside an import.
extern MdlDArray *ggLagredeElementer;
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

// Chooses the feature, checks the category and opens the map file of the
// current object (Elm).  0: store it; 0x8000: leave it out.  *ukjent (may
// be null) is 1 when the object's own feature code was not found.
extern "C" int AapneRiktigGeoGraphicsFil(int *ukjent);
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

// Stores one element: the fence clip, features and rows on every piece
// kept, the write.  Always 0.
extern "C" int LagreGGElement(MSElement *element, int symbologi);
// The same for a descriptor the caller owns (a clipped one takes its place
// in the caller's hands): features and rows on its first element (each
// top-level piece of a clip), with symbologi the feature's symbology on
// every component.  Always 0.
extern "C" int LagreGGElementDescr(MSElementDescr **beskrivelse, int symbologi, int rader);
// The feature's cell at the object's first point.  0.
extern "C" int TegnGGPunktSymbol(int ord1, int ord2);
// The first and last node id of the line being stored, for its row.
extern "C" void LagreKPinformasjon(const int16_t *kp, int antall);
// 1 when the feature of mslink belongs to a category the user left out
// (registered as theme message 26), else 0.
extern "C" int UtelatKategori(long mslink);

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
// Elements written since the caller last set it to 0: a file of which
// none was stored is no import.
extern long ggElementerLagret;
void SettFeatureSymbologiPaaDeler(MSElementDescr *beskrivelse);
int SettFeatureSymbologi(MSElement *element, void *feature, int operasjon, MSElementDescr *del);
// Width, height, font and justification of the current feature.
void TekstParametreFraFeature(TextSizeParam *storrelse, TextParam *param);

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
// Non-zero when the rows and register row of the last file finished
// (AvsluttGGImport) landed in the project.
int GGFilLandet(void);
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
// a file registered whose rows did not all land.

// 0, or 0x8000 (after a box, or a line in the batch report) when the
// project has no categories or takes no writes.
int KlargjorGGImport(void);
// 0, or 0x8000 when a repeated import of the current file is declined (in
// batch it is: the report says so).
int LagreZeraImportPost(void);
// The current file is not imported after all (its header failed): its row
// is forgotten, the in-memory rows are as before.
void ForkastZeraImportPost(void);
// Finishes a file (0) or the import (1).
void AvsluttGGImport(int sist);
extern "C" void OppdaterGGRefFiler(int kunReferanser);
extern "C" void ReloadGGRefFilerHvisNoedvendig(void);
extern "C" int ReloadEnRefFil(DgnModelRefP referanse);
void GjenaapneGGProsjekt(void);
// 0 with *kartIndeks the map of the reopened project whose file tekst
// names; 0x8000 when it is no map of the project.
int KnyttKartPaaNytt(int *kartIndeks, const char *tekst);
void OppdaterFeatureLinker(void);
// 0, or non-zero when the element's links could not be rewritten.
int OppdaterFeatureLinkPaaElement(MSElementDescr *dscr, const NyeFeaturesPost *post);
int OppdaterFeatureLinkIKartfil(ggKartFil *kart, const NyeFeaturesPost *post);
void VarsleZeraVerktoy(void);
// The category names of a register row hold navn as one of their comma
// separated items.
bool KategoriIListe(const char *liste, const char *navn);

#endif
