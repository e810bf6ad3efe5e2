// The GIS build's element-editing commands.
//
// Sections: the active feature onto elements - complex shapes rebuilt
// filled.
#include "ggkommandoer.h"

#include <memory>

#include "app/mdlstate.h"
#include "brukerdata.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "gis/mdlgis.h"
#include "mdlhost.h"
#include "zvliberror.h"
#include "zvlibelement.h"
#include "zvlibutil.h"

// Elements rewritten with the active feature. EndreElementFeature zeroes it on every start, and a
// restart through StartEndreElementFeature is such a start, so in locate mode the count covers one
// element, while a fence scan or a selection set is summed whole.
int32_t antallEndret = 0;

namespace {

// Failure status of the acceptor and of LeggTilAktivFeature; EndreFeaturePaaElement treats any
// non-zero status as failure.
constexpr int FEIL = 0x8000;
// Display modes: an element is erased in its old form before a change and drawn again afterwards,
// even when nothing was written.
constexpr int TEGN_NORMALT = 0;
constexpr int VISK_UT = 1;

// Lists of the application's resource file.
constexpr int LISTE_TELLERE = 3;
constexpr int LISTE_LEDETEKSTER = 4;
constexpr int LISTE_MELDINGER = 5;
constexpr int BOKS_INGEN_AKTIV_FEATURE = 24;
constexpr int STIL_OK = 17;

// Work buffers of the host's largest element: too large for the stack.
MSElement *Arbeidsbuffer(int nr)
{
    // Created on the first call and kept for the program's life; nr must be 0 or 1. Buffer 0 holds
    // the element being changed or the new shape header, and buffer 1 is LeggTilAktivFeature's
    // scratch copy. They are kept apart because that function gets buffer 0 as el.
    static std::unique_ptr<MSElement> buffer[2] = {std::make_unique<MSElement>(), std::make_unique<MSElement>()};
    return buffer[nr].get();
}

uint16_t *Attributtbuffer()
{
    // Shared by LeggTilAktivFeature and LagFyltKomplekstForm, so its words are valid only until
    // the next of those calls.
    static std::unique_ptr<uint16_t[]> ord = std::make_unique<uint16_t[]>(MAX_ELEMENT_WORDS);
    return ord.get();
}

// Without user data the fence is never used, whether or not one exists.
bool BrukGjerde() { return brukerDataP != nullptr && brukerDataP->brukGjerde != 0; }

int AktivFeatureIndeks() { return geoProject_getActiveFeatureIndex(geoProject_getActive()); }

// The command's reset function: the command starts again.
int StartEndreElementFeature(void) { return EndreElementFeature(nullptr); }

} // namespace

// ---- the active feature onto elements -----------------------------------------------------

int EndreElementFeature(char *)
{
    // Checked before the count is zeroed, so without an active feature antallEndret keeps its
    // value and no command starts.
    if (AktivFeatureIndeks() < 0) {
        zvlibError_rscMsgBoxPrintf(STIL_OK, LISTE_MELDINGER, BOKS_INGEN_AKTIV_FEATURE);
        return 0;
    }
    antallEndret = 0;
    // Fence mode needs both the option and a defined fence. The fence command hands each element
    // inside to EndreElementFeatureAksepter, which never restarts it, so the count sums the fence.
    if (BrukGjerde() && mdlFence_isDefined()) {
        mdlState_startFenceCommand(EndreElementFeatureAksepter, nullptr, nullptr, StartEndreElementFeature, 14, 0, 0);
        mdlOutput_rscPrintf(2, LISTE_LEDETEKSTER, 3);
        return 0;
    }
    mdlState_startModifyCommand(StartEndreElementFeature, EndreElementFeatureAksepter, nullptr, nullptr, nullptr, 14,
                                15, 1, 1);
    mdlLocate_normal();
    mdlLocate_init();
    // With a selection set, the whole set is taken on the first data point. A reset then ends the
    // command through AvbrytEndreFeature instead of starting over.
    if (mdlSelect_isActive()) {
        mdlLocate_setCursor();
        mdlState_setFunction(MDLSTATE_RESET, AvbrytEndreFeature);
        mdlOutput_rscPrintf(2, LISTE_LEDETEKSTER, 1);
    } else {
        mdlOutput_rscPrintf(2, LISTE_LEDETEKSTER, 2);
    }
    return 0;
}

int AvbrytEndreFeature(void)
{
    mdlState_startDefaultCommand();
    return 0;
}

int EndreElementFeatureAksepter(void)
{
    // Only outside fence mode; with the option on, elements go one at a time below even if a
    // selection is active.
    if (!BrukGjerde() && mdlSelect_isActive()) {
        uint32_t *posisjoner = nullptr;
        DgnModelRefP *modeller = nullptr;
        int antall = 0;
        if (mdlSelect_returnPositions(&posisjoner, &modeller, &antall) != 0)
            return FEIL;
        // A selected element of a reference can share its position with an element of the active
        // model, so the model test keeps that element untouched.
        for (int i = 0; i < antall; ++i)
            if (mdlModelRef_isActiveModel(modeller[i]) && posisjoner[i] > 0)
                EndreFeaturePaaElement(posisjoner[i]);
        dlmSystem_mdlFree(posisjoner);
        dlmSystem_mdlFree(modeller);
        VisAntallEndret();
        // The set was handled in one pass, so the command ends.
        AvbrytEndreFeature();
        return 0;
    }
    DgnModelRefP modell = 0;
    // In fence mode this is the element the scan has reached, otherwise the one just located.
    uint32_t pos = mdlElement_getFilePos(FILEPOS_CURRENT, &modell);
    if (pos > 0 && mdlModelRef_isActiveModel(modell))
        EndreFeaturePaaElement(pos);
    VisAntallEndret();
    // In locate mode the command starts over for the next element, which also zeroes the count. A
    // fence scan must go on, so there is no restart.
    if (!BrukGjerde())
        mdlState_restartCurrentCommand();
    return 0;
}

void EndreFeaturePaaElement(uint32_t pos)
{
    DgnModelRefP aktiv = mdlModelRef_getActive();
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_read(&d, pos, aktiv, 0, nullptr) == 0 || d == nullptr)
        return;
    mdlElmdscr_display(d, aktiv, VISK_UT);

    int aktivIndeks = AktivFeatureIndeks();
    MSElement *buf = Arbeidsbuffer(0);
    // The change is built on a copy in buffer 0; d changes only through mdlElmdscr_replaceElement.
    mdlElement_memcpy(buf, &d->el);
    long *mslinker = nullptr;
    int antall = 0;
    bool harDen = false;
    // Example: an element linked only to 1001L, with 2001L active, gives antall 1 and harDen
    // false, so the link is added beside it. If listing fails, antall becomes 0 and the element is
    // treated as having no features.
    if (mdlMap_allElementFeatures(buf, &mslinker, &antall) == 0)
        for (int i = 0; i < antall && !harDen; ++i) {
            int indeks = -1;
            harDen = mdlMapFeature_indexFromMslink(mslinker[i], &indeks) == 0 && indeks == aktivIndeks;
        }
    else
        antall = 0;
    dlmSystem_mdlFree(mslinker);
    // Already linked: drawn back and freed, not rewritten or counted.
    if (harDen) {
        mdlElmdscr_display(d, aktiv, TEGN_NORMALT);
        mdlElmdscr_freeAll(&d);
        return;
    }

    // Without features the element takes the feature's symbology; with
    // others it keeps its own and gains the link.
    int status = antall == 0 ? mdlMap_attachElementFeature(buf, aktivIndeks, 1, aktiv) : LeggTilAktivFeature(buf);
    if (status == 0 && mdlElmdscr_replaceElement(&d, buf) == 0) {
        // After a first feature, a descriptor with a file position is rebuilt with the active
        // feature's mslink. d is swapped only when that rebuild succeeds and yields a descriptor.
        if (antall == 0 && d->h.filePos != 0) {
            MSElementDescr *ny = nullptr;
            long mslink = geoFeature_getMslink(geoProject_getActiveFeature(geoProject_getActive()));
            if (mdlMap_elmdscrReset(&ny, d, mslink, 1) == 0 && ny != nullptr) {
                mdlElmdscr_freeAll(&d);
                d = ny;
            }
        }
        // Only an element that reached the file counts as changed.
        if (mdlElmdscr_rewrite(d, nullptr, pos) != 0)
            ++antallEndret;
    }
    mdlElmdscr_display(d, aktiv, TEGN_NORMALT);
    mdlElmdscr_freeAll(&d);
}

int LeggTilAktivFeature(MSElement *el)
{
    // Buffer 1, so el in buffer 0 survives while the link is built.
    MSElement *kopi = Arbeidsbuffer(1);
    // Without el's attribute data, the copy's attribute words after the attach are only the new
    // link.
    if (zvlibElement_stripAttributes2(kopi, el) != 0)
        return FEIL;
    // Flag 0 where elements without features get 1, so el keeps its own symbology.
    int status = mdlMap_attachElementFeature(kopi, AktivFeatureIndeks(), 0, mdlModelRef_getActive());
    if (status != 0)
        return status;
    // el changes only through the append below; each earlier return leaves it as it was.
    uint16_t *ord = Attributtbuffer();
    int antall = 0;
    if (mdlElement_extractAttributes(&antall, ord, int(MAX_ELEMENT_WORDS), kopi) != 0)
        return FEIL;
    // An element too full for the link is not changed and must not count.
    if (antall > 0 && mdlElement_appendAttributes(el, antall, ord) != 0)
        return FEIL;
    return 0;
}

void VisAntallEndret(void)
{
    // A missing name or a failed conversion prints as empty text, for instance "Feature 2001L: 1
    // elementer er endret.".
    const char16_t *navn = geoFeature_getName(geoProject_getActiveFeature(geoProject_getActive()));
    const char *tekst = navn ? zvlibUtil_convertToMultibyteText(navn) : "";
    mdlOutput_rscPrintf(1, LISTE_TELLERE, 7, tekst ? tekst : "", static_cast<int>(antallEndret));
}

// ---- complex shapes rebuilt filled --------------------------------------------------------

int KonverterFlaterIGjerde(char *)
{
    if (!mdlFence_isDefined()) {
        mdlUtil_beep(1);
        return 0;
    }
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    mdlState_startFenceCommand(KonverterFlateElement, nullptr, nullptr, nullptr, 13, 11, 0);
    // Locked elements are scanned as well.
    mdlLocate_allowLocked();
    mdlLocate_init();
    mdlCurrTrans_end();
    return 0;
}

namespace {

// Every component under header takes the colour, weight and style.
void SettSymbologiPaaDeler(MSElementDescr *header, const uint32_t *farge, const uint32_t *vekt, const int32_t *stil)
{
    // Only direct components are walked, not those nested below them.
    for (MSElementDescr *del = header->h.firstElem; del != nullptr; del = del->h.next)
        mdlElement_setSymbology(&del->el, farge, vekt, stil);
}

// A new filled complex shape in place of the one in *d: the old outline's
// colour becomes the fill, its level and other attribute data stay, and
// the outline takes the colour, weight and style a new header gets.
bool LagFyltKomplekstForm(MSElementDescr **d)
{
    // The header's own colour, weight and style are read before anything is set on it, and later
    // given to every component.
    MSElement *hode = Arbeidsbuffer(0);
    if (mdlComplexChain_createHeader(hode, 1, 1) != 0)
        return false;
    uint32_t farge = 0, vekt = 0;
    int32_t stil = 0;
    mdlElement_getSymbology(&farge, &vekt, &stil, hode);

    MSElementDescr *gammel = *d;
    mdlElmdscr_stripFill(gammel);
    uint16_t *ord = Attributtbuffer();
    int antall = 0;
    // Missing attribute words are not a failure; when present they carry features such as 1001F
    // over to the new shape.
    if (mdlElement_extractAttributes(&antall, ord, int(MAX_ELEMENT_WORDS), &gammel->el) == 0 && antall > 0)
        mdlElement_appendAttributes(hode, antall, ord);
    uint32_t nivaa = 0, gammelFarge = 0;
    // Only the level is copied from the old properties.
    mdlElement_getProperties(&nivaa, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &gammel->el);
    mdlElement_setProperties(hode, &nivaa, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mdlElement_getSymbology(&gammelFarge, nullptr, nullptr, &gammel->el);
    // Example: an outline of colour 5 gives a header filled with colour 5.
    mdlElement_setFillColor(hode, gammelFarge);

    MSElementDescr *ny = nullptr;
    if (mdlElmdscr_new(&ny, nullptr, hode) != 0)
        return false;
    MSElementDescr *deler = nullptr;
    // A shape without components gets only the header. On failure, the partial copy and the new
    // descriptor are freed, and *d still holds the old shape for the caller to redraw.
    if (gammel->h.firstElem != nullptr &&
        (mdlElmdscr_duplicate(&deler, gammel->h.firstElem) != 0 || mdlElmdscr_appendDscr(ny, deler) != 0)) {
        mdlElmdscr_freeAll(&deler);
        mdlElmdscr_freeAll(&ny);
        return false;
    }
    SettSymbologiPaaDeler(ny, &farge, &vekt, &stil);
    mdlElmdscr_validate(ny, mdlModelRef_getActive());
    // The old shape is freed only now, once the new one is complete.
    mdlElmdscr_freeAll(d);
    *d = ny;
    return true;
}

// The filled complex shape that opens a cell takes the active colour,
// weight and style, its former colour becoming the fill.
void SettAktivSymbologiPaaCelleform(MSElementDescr *form)
{
    uint32_t farge = 0, vekt = 0, tidligere = 0;
    int32_t stil = 0;
    // Example: active 2/3/1 on a shape of colour 7 give an outline of 2/3/1 filled with 7.
    mdlParams_getActive(&farge, ACTIVEPARAM_COLOR);
    mdlParams_getActive(&vekt, ACTIVEPARAM_LINEWEIGHT);
    mdlParams_getActive(&stil, ACTIVEPARAM_LINESTYLE);
    // Read before the set below overwrites it.
    mdlElement_getSymbology(&tidligere, nullptr, nullptr, &form->el);
    mdlElement_setSymbology(&form->el, &farge, &vekt, &stil);
    mdlElement_setFillColor(&form->el, tidligere);
    SettSymbologiPaaDeler(form, &farge, &vekt, &stil);
}

} // namespace

int KonverterFlateElement(void)
{
    DgnModelRefP modell = 0;
    uint32_t pos = mdlElement_getFilePos(FILEPOS_CURRENT, &modell);
    // Only elements of the active model are changed.
    if (pos == 0 || !mdlModelRef_isActiveModel(modell))
        return 0;
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_read(&d, pos, modell, 0, nullptr) == 0 || d == nullptr)
        return 0;
    bool endret = false;
    int type = mdlElement_getType(&d->el);
    MSElementDescr *forste = d->h.firstElem;
    if (type == CMPLX_SHAPE_ELM) {
        mdlElmdscr_display(d, modell, VISK_UT);
        // On failure d is still the old shape, drawn back unchanged.
        endret = LagFyltKomplekstForm(&d);
        if (!endret)
            mdlElmdscr_display(d, modell, TEGN_NORMALT);
    } else if (type == CELL_HEADER_ELM && forste != nullptr && mdlElement_getType(&forste->el) == CMPLX_SHAPE_ELM &&
               mdlElement_isFilled(&forste->el, nullptr)) {
        // Cells whose first component is unfilled or not a complex shape, and all other types,
        // fall through unchanged.
        mdlElmdscr_display(d, modell, VISK_UT);
        SettAktivSymbologiPaaCelleform(forste);
        mdlElmdscr_validate(d, modell);
        endret = true;
    }
    if (endret) {
        mdlElmdscr_display(d, modell, TEGN_NORMALT);
        mdlElmdscr_rewrite(d, nullptr, pos);
    }
    // After a rebuild, d is the new descriptor, so this frees the one just written.
    mdlElmdscr_freeAll(&d);
    return 0;
}
