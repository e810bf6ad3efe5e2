// The GIS build's export: themes from the element's features, attributes
// from the database rows linked to it, the fence passes, the two area
// lists for the area step, the height callbacks from the GIS height tables,
// and the export head and export fence (gghode.cpp).
//
// The shared export (zeraapp/eksport.cpp, kommandoer.cpp) calls the GG*
// entries below only when built with ZVZERA_GG_BYGG.
#ifndef ZERAGG_GGEKSPORT_H
#define ZERAGG_GGEKSPORT_H

#include <stdint.h>

#include <string_view>

#include "db/mdldb.h"
#include "dgn/mdldgn.h"
#include "dgn/mdlelem.h"
#include "dlg/mdldlg.h"

// ---- names shared code calls in both builds ------------------------------------------
extern "C" {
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
}

// The GIS body of the dialogs' height callback: 1 when theme + type letter
// is in the height-rounding list.
int GGTemaForHoydeAvrunding(const char *tema, int type);
// The feature of mslink as the next theme of Elm (when there is room);
// *bokstav (may be null) := its type letter.  Nothing for an unknown mslink.
void LeggFeatureKodeTilElm(long mslink, char *bokstav);
// Every point of Elm at the fixed height of the settings record.
void SettFastHoyde(void);

// ---- the fence passes ---------------------------------------------------------------------

// The GIS export: the fence's elements, then the area step and rasters.
// Needs brukerDataP and a run opened by init_dgn2zera.
void EksporterGjerde(void);
// Content function of the counting pass: counts one element.
int TellGjerdeElement(void);
// The locate filter (host filter slot 9): at stage 4 the linkage list
// becomes the element's database links.  Always 1 (accepted).
#define LOCATE_FASE_FILTER 4
int HentElementLinkager(int fase, const MSElement *element);
// The first export-index member whose id has |id|'s absolute value: its
// position and model.  1 when found, else 0 (out values untouched).
int FinnEksportPostForId(int32_t id, uint32_t *filePos, DgnModelRefP *model);
// 1 when entry i of Elm's references, of island oey, is an exported element
// of element's geometry running in the reference's direction.
int SjekkEksportertElement(MSElement *element, int i, int oey);

// ---- the area lists -----------------------------------------------------------------------
// Members of both lists; brukt is set by the area step when it has used
// the member.
struct FlateListePost {
    uint32_t filPos;
    int32_t modelRef; // the host's model id, never a pointer
    uint16_t brukt;
    uint16_t reservert;
};
static_assert(sizeof(FlateListePost) == 12, "members of the area lists are 12 bytes");
// The lists of the running export; null outside it (and below level 4).
extern MdlDArray *flateElementListe;
extern MdlDArray *flatePunktListe;
void InitFlateLister(void);
void FrigiFlateLister(void);
// The area step: writes the areas of the two lists, then frees them.
void EksporterGGFlater(void);

// ---- what the shared export calls in this build ---------------------------------------------

// The linkage list of the element last located, freed and emptied.
void GGFrigiLinkageListe(void);
int GGAntallLinkager(void);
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

// ---- the export head and fence (gghode.cpp) -------------------------------------------------

#define KROK_GG_HODE_ELLER_FIL 25
#define KROK_GG_HODE_ID_VALG 26
#define KROK_GG_ZERAFIL_GJERDE 27
#define KROK_GG_VISNING_GJERDE 28
// The option buttons of the head choice in dialogs 3 and 14.
#define KNAPP_HODE_ID 10
#define KNAPP_HODE_FIL 11

// Parses one head line into the current header.  Always 0.
extern "C" int LesHodeFraDatabase(const char *linje);
// Parses one attribute line into Elm.  Always 0.
extern "C" int LesGenAttrFraDatabase(const char *linje);
// The value of a head line as text into felt (size bytes): the text
// between double quotes when the line has one, else its second word.
void KopierHodeTekst(const char *linje, char *felt, size_t size);
int VisZeraHodePost(char *);
int HentZeraHodeFraDatabase(char *);
// The head HentZeraHodeFraDatabase last took from a stored row, or null.
const struct SheadStruct *HodeFraDatabase(void);
void FyllHodeIdValg(DialogItem *knapp);
void FyllZeraFilValg(DialogItem *knapp);
void VisHodeEllerFilValg(MSDialog *db);
void GjerdeFraZeraFil(void);
void GjerdeFraVisning(void);
// The export's first step: 0, or 0x8000 when the project has no category.
int KlargjorGGEksport(void);
void OppfriskEksportGjerde(void);
void VisEksportGjerde(void);
// The four hooks of the head and fence items, for the hook table.
int GGEksportKroker(DialogHookInfo *kroker, int plass);

// The words of an attribute or head line after its key, read one at a
// time.
class GGOrd {
  public:
    explicit GGOrd(const char *p) : p_(p) {}
    // The next word, empty at the end of the line.
    std::string_view neste()
    {
        while (*p_ == ' ' || *p_ == '\t')
            p_++;
        const char *start = p_;
        while (*p_ != '\0' && *p_ != ' ' && *p_ != '\t' && *p_ != '\n' && *p_ != '\r')
            p_++;
        return std::string_view(start, size_t(p_ - start));
    }

  private:
    const char *p_;
};

#endif
