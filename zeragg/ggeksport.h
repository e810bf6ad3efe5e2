// The GIS build's export: themes from the element's features, attributes
// from the database rows linked to it, the fence passes, the two area
// lists for the area step, the height callbacks from the GIS height tables,
// and the export head and export fence (gghode.cpp).
//
// The shared export (zeraapp/eksport.cpp, kommandoer.cpp) calls the GG*
// entries of zeraapp/gisbygg.h only when built with ZVZERA_GG_BYGG.
#ifndef ZERAGG_GGEKSPORT_H
#define ZERAGG_GGEKSPORT_H

#include <stdint.h>

#include <string_view>

#include "db/mdldb.h"
#include "dgn/mdldgn.h"
#include "dgn/mdlelem.h"
#include "dlg/mdldlg.h"
#include "gisbygg.h"

// The names shared code calls in both builds, and the steps the shared
// export calls in this one, are declared in the application's gisbygg.h.

// The feature of mslink as the next theme of Elm (when there is room);
// *bokstav (may be null) := its type letter.  Nothing for an unknown mslink.
void LeggFeatureKodeTilElm(long mslink, char *bokstav);
// Every point of Elm at the fixed height of the settings record.
void SettFastHoyde(void);

// ---- the fence passes ---------------------------------------------------------------------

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

// ---- what the shared export calls in this build ---------------------------------------------

// The linkage list of the element last located, freed and emptied.
void GGFrigiLinkageListe(void);
int GGAntallLinkager(void);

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
void FyllHodeIdValg(DialogItem *knapp);
void FyllZeraFilValg(DialogItem *knapp);
void VisHodeEllerFilValg(MSDialog *db);
void GjerdeFraZeraFil(void);
void GjerdeFraVisning(void);
void VisEksportGjerde(void);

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
