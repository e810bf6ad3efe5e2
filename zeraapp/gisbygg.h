// What the application's shared sources call of the GIS build (ZvZeraGG),
// which defines every name here (zeragg/).  The CAD build gives the names
// of the first section empty bodies (tobygg.cpp); the rest are called only
// under ZVZERA_GG_BYGG.  The GIS build's own headers include this one, so
// that the application needs none of them.
//
// Sections: names of both builds - import - export - dialogs - frame.
#ifndef ZERAAPP_GISBYGG_H
#define ZERAAPP_GISBYGG_H

#include <stdint.h>

#include <string>

#include "app/mdlcmd.h"
#include "db/mdldb.h"
#include "dgn/mdldgn.h"
#include "dgn/mdlelem.h"
#include "dlg/mdldlg.h"

// ---- names shared code calls in both builds ------------------------------------------
extern "C" {
// Chooses the feature, checks the category and opens the map file of the
// current object (Elm).  0: store it; 0x8000: leave it out.  *ukjent (may
// be null) is 1 when the object's own feature code was not found.
int AapneRiktigGeoGraphicsFil(int *ukjent);
// Stores one element: the fence clip, features and rows on every piece
// kept, the write.  Always 0.
int LagreGGElement(MSElement *element, int symbologi);
// The same for a descriptor the caller owns (a clipped one takes its place
// in the caller's hands): features and rows on its first element (each
// top-level piece of a clip), with symbologi the feature's symbology on
// every component.  Always 0.
int LagreGGElementDescr(MSElementDescr **beskrivelse, int symbologi, int rader);
// The feature's cell at the object's first point.  0.
int TegnGGPunktSymbol(int ord1, int ord2);
// The first and last node id of the line being stored, for its row.
void LagreKPinformasjon(const int16_t *kp, int antall);
// 1 when the feature of mslink belongs to a category the user left out
// (registered as theme message 26), else 0.
int UtelatKategori(long mslink);
void OppdaterGGRefFiler(int kunReferanser);
void ReloadGGRefFilerHvisNoedvendig(void);
int ReloadEnRefFil(DgnModelRefP referanse);

// Appends the codes of the element's features (each without its type
// letter) to Elm's themes, at most ZERA_MAX_THEMES in all; *bokstav (may
// be null) := the type letter of the first feature, untouched without one.
void FeatureCodesToElm(const MSElement *element, char *bokstav);
// The same for the feature-table links of a linkage list.
void FeatureCodesFromDbLinkToElm(const DatabaseLink *linker, int antall, char *bokstav);
// Elm.objtype := the object type of the feature code tema + type letter,
// when the project's object-type rows give a non-empty one.
void FinnObjTypeNavn(const char *tema, int type);
// 1 when the project has a feature "<first theme of Elm>F".
int PunktErFlatePunkt(void);
// {file position, model, 0} appended to the area-element or area-point list.
void LagreFlateElementerIListe(const MSElement *element, DgnModelRefP model, uint32_t filePos);
void LagreFlatePunktIListe(const MSElement *element, DgnModelRefP model, uint32_t filePos);
// The engine's point-height callback: *flagg := 1 when nokkel (theme and
// type letter) is in the multiple-height list, else 0.  Returns *flagg.
int FinnesTemakodeITabell(int16_t *flagg, const char *nokkel);
// 1 when the element's first feature code ends in "L".
int ElementErLinjeTema(const MSElement *element);

// Copies the category list's check marks into the category flags.  1 when
// every category of the project is chosen afterwards, else 0.  Categories
// that have no row keep their flag.
int OppdaterKategoriTabell(void);
}

// ---- import -----------------------------------------------------------------------------

// The features made for the current object, and where the storage put it.
struct NyeFeaturesPost {
    int32_t mslinker[10];
    int32_t antall;
    int32_t filPosisjon;
    int32_t kartFil; // entry of kartFiler, -1 for the active model
};
static_assert(sizeof(NyeFeaturesPost) == 52);

// The stored elements that got newly made features: one NyeFeaturesPost
// each, with the element's file position and map entry, for the relink
// after the project is opened again.  Made empty by the import's
// preparation, appended by the storage, emptied by the relink; null
// outside an import.
extern MdlDArray *ggLagredeElementer;
// Elements written since the caller last set it to 0: a file of which
// none was stored is no import.
extern long ggElementerLagret;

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
// Non-zero when the rows and register row of the last file finished
// (AvsluttGGImport) landed in the project.
int GGFilLandet(void);
void OppdaterFeatureLinker(void);
// The category names of a register row hold navn as one of their comma
// separated items.
bool KategoriIListe(const char *liste, const char *navn);
// Width, height, font and justification of the current feature.
void TekstParametreFraFeature(TextSizeParam *storrelse, TextParam *param);
// A wide text of the GIS add-on as 8-bit text.
std::string GGSmal(const char16_t *tekst);

// ---- export -----------------------------------------------------------------------------

// The GIS export: the fence's elements, then the area step and rasters.
// Needs brukerDataP and a run opened by init_dgn2zera.
void EksporterGjerde(void);
// The area lists of the running export, and the area step that writes
// their areas and then frees them.
void InitFlateLister(void);
void FrigiFlateLister(void);
void EksporterGGFlater(void);
// The feature and area steps of EksporterElement after the element was
// classified into Elm (design type dt).  1 when the caller goes on to
// write it, 0 when it is done with (reported, or kept for the area step).
int GGTemaForElement(const MSElement *element, DgnModelRefP model, uint32_t filePos, int dt, int fraGjerde);
// Around the pieces of a complex element or text node: they take its
// themes and its links.
void GGStartKompleks(const MSElement *hode, DgnModelRefP model, uint32_t filePos);
void GGSluttKompleks(void);
// The steps of SkrivZeraElement before the serial: themes of a piece,
// the multiple-height filter, the object type, the attribute rows, the
// category filter and the fixed height.  1 when the element is written,
// 0 when it is left out.
int GGForberedSkriving(const MSElement *element, DgnModelRefP model, uint32_t filePos);
// The fence route's content step for the element at pos: its links, then
// EksporterElement from the fence; and the progress after it.
int GGEksporterGjerdeElement(uint32_t pos, DgnModelRefP model, uint32_t startPos);
void GGGjerdeFremdrift(void);
// The point-height callback the export hands the engine in this build.
MdlFunctionP GGPunktHoydeKallet(void);
// The GIS body of the dialogs' height callback: 1 when theme + type letter
// is in the height-rounding list.
int GGTemaForHoydeAvrunding(const char *tema, int type);
// The head HentZeraHodeFraDatabase last took from a stored row, or null.
const struct SheadStruct *HodeFraDatabase(void);
// The export's first step: 0, or 0x8000 when the project has no category.
int KlargjorGGEksport(void);
void OppfriskEksportGjerde(void);

// ---- dialogs ----------------------------------------------------------------------------

// The five item hooks of the import dialog and the four of the export's
// head and fence items, for the hook table.
int GGKroker(DialogHookInfo *kroker, int plass);
int GGEksportKroker(DialogHookInfo *kroker, int plass);
// In map-name mode 0 the target follows the ZERA file: importMaal := indeks.
void SettKartIndeks(int indeks);
// The list of height themes in this build: the names of the features of
// the height-rounding codes (the code itself without a feature).
void FyllHoydeTemaListe(StringList *liste);

// ---- frame ------------------------------------------------------------------------------
// What the GIS build's start-up, end, about box and command table do
// beside the application's own (zvzera.cpp).

// The message-centre warning when the project's topology works in two
// dimensions; nothing otherwise or without a project.
void GGVarsleTopologi(void);
// After the engine's object-type table is allocated: connects to the GIS
// project and copies the feature codes with their object types into stot.
// Non-zero: no project, the application ends.
int GGKobleTil(void);
// Publishes the GIS dialog record as "sGGbgd".
void GGPubliser(void);
// The host unloads the application: the map application ends, and the
// database module lets go of the settings record.
void GGVedUtlasting(int grunn);
// The two GIS records freed, their pointers cleared (the settings record
// is gone by then).
void GGFrigjor(void);
// The about box of this build.
void GGTegnIntroBoks(int timeout);
// The ten commands of this build, ended by {nullptr, 0}; and the three named
// commands registered.
const MdlCommandNumber *GGKommandoer(void);
void GGRegistrerKommandoNavn(void);
// Bodies that give nothing: the tag functions' in this build (it keeps
// ZERA attributes in database rows), and command 0x01110400.
int IngenVerdi(void);
void TomFunksjon(void);
int TomFunksjon(char *);

#endif
