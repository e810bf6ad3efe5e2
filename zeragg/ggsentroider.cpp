// The GIS build's centroid and area commands.
//
// Each command runs in three stages: the command makes the topology layer
// and hands the fence to map-modify; map-modify loads the fence into the
// layer and calls the callback named in the control block; the callback
// frees the layer and queues "mdl command ZvCreateExit", which runs after
// the command and shows the counts.
//
// Sections: closing message - centroids - area features from centroids -
// areas - validation.
#include "ggsentroider.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "app/mdlstate.h"
#include "brukerdata.h"
#include "dgn/mdlcell.h"
#include "dgn/mdlelem.h"
#include "dgn/mdlscan.h"
#include "dgnskriv_int.h"
#include "ggimport.h"
#include "ggtopologi.h"
#include "gis/mdlgis.h"
#include "kartmotor.h"
#include "mdlhost.h"
#include "zeraggdb.h"
#include "zvlibcell.h"
#include "zvliberror.h"
#include "zvlibutil.h"

// These counts live at file scope because ZvCreateExit runs later, as a separate queued keyin, and
// can only read what the callbacks left behind; each command's callback overwrites its own counts
// before queuing that keyin.
int32_t antallSentroider = 0;
int32_t antallMedGrenseFeature = 0;
int32_t antallMedAktivFeature = 0;
int32_t antallMedAktivCelle = 0;
int32_t antallGrenser = 0;
int32_t antallNyeFlater = 0;
int32_t fyllNyeFlater = 0;

namespace {

constexpr int FEIL = 0x8000;
constexpr int TEGN_NORMALT = 0;
constexpr int VISK_UT = 1;
constexpr int LISTE_TELLERE = 3;
constexpr int LISTE_MELDINGER = 5;
constexpr int SVAR_FORSTE = ZVLIB_BOX_FIRST;
constexpr int SVAR_ANDRE = ZVLIB_BOX_SECOND;
// Views 0 to 6 are redrawn after a command.
constexpr int OPPDATERTE_VISNINGER = 7;
// Distinct boundary features tallied per area.
constexpr int MAKS_GRENSEFEATURES = 10;

// Indexes into the active project's feature list; BrukPunktFeature checks an index for a negative
// value before using it here, but callers that pass a looked-up index rely on the lookup having
// succeeded.
GeoFeature *Feature(int indeks) { return geoProject_getFeature(geoProject_getActive(), indeks); }

// The feature's code with its last letter put to bokstav; "" for a
// feature without a code.
std::u16string KodeMedBokstav(GeoFeature *f, char16_t bokstav)
{
    // A null code is treated as empty, so the returned string is empty and no letter is replaced;
    // for "1001L" with bokstav u'P' the result is "1001P".
    const char16_t *k = geoFeature_getCode(f);
    std::u16string kode = k ? k : u"";
    if (!kode.empty())
        kode.back() = bokstav;
    return kode;
}

// Returns 0 for a feature without a code, which never equals u'P' or u'L', so such features fail
// every letter test below.
char16_t SisteBokstav(GeoFeature *f)
{
    const char16_t *k = geoFeature_getCode(f);
    std::u16string kode = k ? k : u"";
    return kode.empty() ? 0 : kode.back();
}

// Only visible views are updated, so hidden views are not redrawn.
void OppdaterVisninger()
{
    for (int v = 0; v < OPPDATERTE_VISNINGER; ++v)
        if (mdlView_isVisible(v))
            mdlView_updateSingle(v);
}

// Deletes (and erases) the element at pos of model when model is the
// active one.
void SlettElement(uint32_t pos, DgnModelRefP modell)
{
    // A position of 0 is skipped, and elements of other models are left alone, so only the active
    // model is changed.
    if (pos == 0 || !mdlModelRef_isActiveModel(modell))
        return;
    MSElementDescr *d = nullptr;
    if (mdlElmdscr_read(&d, pos, modell, 0, nullptr) != 0 && d != nullptr)
        mdlElmdscr_undoableDelete(d, pos, 1);
    mdlElmdscr_freeAll(&d);
}

// Map-modify of the fence into the topology layer, calling tilbakekall
// when it is loaded.
void KjorKartEndring(GeoMapModifyFunc tilbakekall, int melding, int ledetekst)
{
    // The control block is filled after the init call and before modifyFence starts, so map-modify
    // already sees the callback and &topologiLag when it loads the first element; with no control
    // block nothing runs and the callback is never called.
    mdlMap_modifyInit(0, 1, 65535, 0, 0);
    GeoControlBlock *fcb = mdlhost_gisControlBlock();
    if (fcb == nullptr)
        return;
    fcb->mapModifyFunction = tilbakekall;
    fcb->mapModifyArgument = &topologiLag;
    fcb->mapModifyFlags = 1;
    mdlMap_modifyFence(mdlMapTLayer_loadDscr, melding, ledetekst);
}

// The cell a centroid is placed as: name and scale.
struct Sentroidcelle {
    // One extra slot holds the terminator, so a name of MDLHOST_MAX_CELLNAME characters still
    // fits.
    char16_t navn[MDLHOST_MAX_CELLNAME + 1];
    double skala;
};

// Feature f made current (its placing command off), its cell library
// attached, its cell and scale into celle.  false when it cannot be made
// current.
bool BrukPunktFeature(int f, Sentroidcelle *celle)
{
    // A negative index is rejected before setCurrent is called, so the -1 that callers use for "no
    // feature" never reaches the map API.
    if (f < 0 || mdlMapFeature_setCurrent(f) != 0)
        return false;
    mdlMapFeature_clearCurrentCommand();
    GeoFeature *feature = Feature(f);
    const char16_t *bibliotek = geoFeature_getCellLibraryName(feature);
    // A null library name becomes "", which is passed on unchanged to
    // zvlibCell_loadCellLibraryIfNeeded.
    const char *b = bibliotek ? zvlibUtil_convertToMultibyteText(bibliotek) : nullptr;
    zvlibCell_loadCellLibraryIfNeeded(b ? b : "");
    const char16_t *navn = geoFeature_getCellName(feature);
    std::u16string n = navn ? navn : u"";
    // Truncating to MDLHOST_MAX_CELLNAME characters lets the memcpy below copy the name plus its
    // terminator without overrunning navn.
    n.resize(std::min(n.size(), size_t(MDLHOST_MAX_CELLNAME)));
    std::memcpy(celle->navn, n.c_str(), (n.size() + 1) * sizeof(char16_t));
    celle->skala = geoFeature_getCellScale(feature);
    return true;
}

// A cell at p when the attached library has it, else a zero-length line.
void PlasserSentroid(const DPoint3d &p, const Sentroidcelle &celle)
{
    // The cell is used only when it has a name and is found in the attached library; otherwise the
    // centroid becomes a line whose two end points are both p.
    if (celle.navn[0] != 0 && mdlCell_existsInLibrary(celle.navn)) {
        DPoint3d skala{celle.skala, celle.skala, celle.skala};
        mdlCell_placeCell(&p, &skala, 1, nullptr, 0, 0, 0, 0, celle.navn);
        return;
    }
    // If the line cannot be created, nothing is placed for this centroid.
    MSElement linje{};
    DPoint3d punkter[2] = {p, p};
    if (mdlLine_create(&linje, nullptr, punkter) != 0)
        return;
    mdlElement_display(&linje, TEGN_NORMALT);
    mdlElement_add(&linje);
}

} // namespace

// ---- closing message -----------------------------------------------------------------------

int ZvCreateExit(char *tekst)
{
    // The default command is started first, whichever message is shown after it.
    mdlState_startDefaultCommand();
    // The comparison is exact and case-sensitive: "ctrd" gives the centroid counts, while "CTRD",
    // "", or a null text give the area count and its second line.
    if (tekst != nullptr && std::strcmp(tekst, "ctrd") == 0) {
        mdlOutput_rscPrintf(1, LISTE_TELLERE, 4, static_cast<int>(antallSentroider),
                            static_cast<int>(antallMedGrenseFeature), static_cast<int>(antallMedAktivFeature),
                            static_cast<int>(antallMedAktivCelle));
        mdlOutput_rscPrintf(3, LISTE_TELLERE, 6, static_cast<int>(antallGrenser));
    } else {
        mdlOutput_rscPrintf(1, LISTE_TELLERE, 5, static_cast<int>(antallNyeFlater));
        mdlOutput_rscPrintf(3, LISTE_TELLERE, 0);
    }
    return 0;
}

// ---- centroids -----------------------------------------------------------------------------

int LagSentroiderIGjerde(char *)
{
    // When InitTopologiLag fails, the command stops before any transform or map-modify is started.
    if (InitTopologiLag(1, 1, 0) != 0)
        return 0;
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    if (!mdlFence_isDefined())
        mdlUtil_beep(1);
    // The map-modify is run inside the identity transform begun above, and that transform is ended
    // after the map-modify returns.
    KjorKartEndring(LagSentroiderForGrenser, 10, 11);
    mdlCurrTrans_end();
    return 0;
}

int LagSentroiderForGrenser(void)
{
    MapTLayer *lag = &topologiLag;
    // Existing centroids are replaced only when the user gives the first answer; any other answer
    // frees the layer and returns before the keyin is queued, so no closing message appears.
    if (lag->centroidTable.count > 0) {
        if (zvlibError_rscMsgBoxPrintf(290, LISTE_MELDINGER, 107, lag->centroidTable.count) != SVAR_FORSTE) {
            mdlMapTLayer_free(lag);
            return 0;
        }
        // Old centroid elements are deleted and the table is freed so that createCentroids starts
        // from an empty table and does not keep stale entries.
        for (int i = 0; i < lag->centroidTable.count; ++i)
            SlettElement(lag->centroidTable.centroids[i].filePos, lag->centroidTable.centroids[i].modelRef);
        mdlMapCentroidTable_free(&lag->centroidTable);
    }
    // Areas have to be built before centroids can be created, because each centroid refers to an
    // area through c.area.
    mdlMapTLayer_buildAreas(lag, 0, 1);
    mdlMapTLayer_createCentroids(lag);

    Sentroidcelle aktivCelle{};
    // The terminator is forced at the last slot because the active-parameter call may fill the
    // whole buffer; the active cell is always placed at scale 1.
    mdlParams_getActive(aktivCelle.navn, ACTIVEPARAM_CELLNAME);
    aktivCelle.navn[MDLHOST_MAX_CELLNAME] = 0;
    aktivCelle.skala = 1.0;
    char aktivtBibliotek[MDLHOST_MAXFILELENGTH] = "";
    mdlCell_getLibraryName(aktivtBibliotek, sizeof aktivtBibliotek);
    int aktivFeature = geoProject_getActiveFeatureIndex(geoProject_getActive());
    // The active feature counts as a point feature only when its code ends in 'P'; for example,
    // "2001L" falls through to the active cell.
    bool aktivErPunkt = aktivFeature >= 0 && SisteBokstav(Feature(aktivFeature)) == u'P';

    // All placements share one undo group, so a single undo removes every placed centroid.
    mdlUndo_startGroup();
    antallSentroider = lag->centroidTable.count;
    antallGrenser = lag->boundaryTable.count;
    // The three tallies are reset here; each centroid adds exactly one to one of them, so their
    // sum equals antallSentroider.
    antallMedGrenseFeature = antallMedAktivFeature = antallMedAktivCelle = 0;
    for (int i = 0; i < lag->centroidTable.count; ++i) {
        MapTCentroid &c = lag->centroidTable.centroids[i];
        MapTArea *flate = c.area >= 0 && c.area < lag->areaTable.count ? &lag->areaTable.areas[c.area] : nullptr;
        // lag is &topologiLag, so FlyttSentroidTilTyngdepunkt writes straight into c.point, and
        // the placement below uses the moved point.
        if (c.point.x == 0.0 && c.point.y == 0.0 && flate != nullptr)
            FlyttSentroidTilTyngdepunkt(flate);
        Sentroidcelle celle{};
        int f = -1;
        // The fallbacks are tried in order: the point feature of the line feature shared by all
        // boundaries, then the active point feature, then the active cell with no feature current.
        if (flate != nullptr && FindCentroidFeatureFromBoundaryFeature(flate, &f) == 0 && BrukPunktFeature(f, &celle)) {
            ++antallMedGrenseFeature;
        } else if (aktivErPunkt && BrukPunktFeature(aktivFeature, &celle)) {
            ++antallMedAktivFeature;
        } else {
            mdlMapFeature_clearCurrent();
            zvlibCell_loadCellLibraryIfNeeded(aktivtBibliotek);
            celle = aktivCelle;
            ++antallMedAktivCelle;
        }
        PlasserSentroid(c.point, celle);
    }
    // The layer is freed before the undo group closes and before the feature is restored, so
    // nothing that follows reads it.
    mdlMapTLayer_free(lag);
    mdlUndo_endGroup();
    // BrukPunktFeature changed the current feature, so the feature that was active before the
    // command is made current again, or none if it was none or cannot be set.
    if (aktivFeature >= 0 && mdlMapFeature_setCurrent(aktivFeature) == 0)
        mdlMapFeature_clearCurrentCommand();
    else
        mdlMapFeature_clearCurrent();

    OppdaterVisninger();
    // The keyin is queued and runs after this callback and its command return; it shows the counts
    // set above.
    mdlInput_sendKeyin("mdl command ZvCreateExit ctrd", 1, -1, nullptr);
    return 0;
}

void FlyttSentroidTilTyngdepunkt(MapTArea *area)
{
    // An area with fewer than three vertices, or with no valid centroid index, is left alone; the
    // centroid is looked up in topologiLag, not in any other layer.
    if (area == nullptr || area->outer.numVertices < 3 || area->centroid < 0 ||
        area->centroid >= topologiLag.centroidTable.count)
        return;
    MSElementDescr *d = nullptr;
    // A temporary element is built from the outer ring only, so holes are not taken into account
    // for the centre of mass.
    if (mdlElmdscr_createFromVertices(&d, nullptr, area->outer.vertices, area->outer.numVertices, 1, 0) != 0)
        return;
    DPoint3d tyngdepunkt{};
    // The point changes only when the measurement succeeds; otherwise the centroid stays where it
    // was, for example at the origin.
    if (mdlMeasure_areaProperties(nullptr, nullptr, &tyngdepunkt, d, 0.0) == 0)
        topologiLag.centroidTable.centroids[area->centroid].point = tyngdepunkt;
    mdlElmdscr_freeAll(&d);
}

int FindCentroidFeatureFromBoundaryFeature(MapTArea *area, int *featureIndeks)
{
    if (area == nullptr || featureIndeks == nullptr || area->outer.numBoundaries <= 0)
        return FEIL;
    // The table holds at most MAKS_GRENSEFEATURES distinct mslinks in order of first sight; mslink
    // 0 marks the first free slot.
    struct Opptelling {
        long mslink; // 0: an empty entry
        int antall;
    } tabell[MAKS_GRENSEFEATURES] = {};
    const MapTBoundaryTable &grenser = topologiLag.boundaryTable;
    // Boundaries with an index outside the table add nothing, yet they still count in
    // numBoundaries, so no feature can then reach the full count.
    for (int i = 0; i < area->outer.numBoundaries; ++i) {
        int g = area->outer.boundaries[i].boundary;
        if (g < 0 || g >= grenser.count)
            continue;
        long *mslinker = nullptr;
        int antall = 0;
        if (mdlMap_allFeatureMslinks(grenser.boundaries[g].attributes, grenser.boundaries[g].numAttributes, &mslinker,
                                     &antall) != 0)
            continue;
        // Each mslink either raises its entry's count or takes the first free slot; when the table
        // is full, a new mslink matches nothing and is dropped. For example, with eleven codes on
        // one line, the eleventh is never counted.
        for (int m = 0; m < antall; ++m)
            for (Opptelling &t : tabell) {
                if (t.mslink == mslinker[m]) {
                    ++t.antall;
                    break;
                }
                if (t.mslink == 0) {
                    t.mslink = mslinker[m];
                    t.antall = 1;
                    break;
                }
            }
        dlmSystem_mdlFree(mslinker);
    }
    // The first entry whose count equals numBoundaries wins. With four boundaries, 1001L counted
    // four times wins, while 2001L counted once does not.
    long felles = 0;
    for (const Opptelling &t : tabell) {
        if (t.mslink == 0)
            break;
        // A count equal to the number of boundaries means the feature is on every boundary.
        if (t.antall == area->outer.numBoundaries) {
            felles = t.mslink;
            break;
        }
    }
    int linje = -1;
    // The shared feature must be a line feature, with a code ending in 'L'; an area code such as
    // "1001F" is rejected here.
    if (felles == 0 || mdlMapFeature_indexFromMslink(felles, &linje) != 0 || SisteBokstav(Feature(linje)) != u'L')
        return FEIL;
    // The point feature is looked up by the same code with the last letter replaced by 'P';
    // "4001L" fails when no "4001P" exists.
    std::u16string punkt = KodeMedBokstav(Feature(linje), u'P');
    return mdlMapFeature_indexFromCode(punkt.c_str(), featureIndeks) == 0 ? 0 : FEIL;
}

// ---- area features from centroids ----------------------------------------------------------

int AreaFeatureFromCentroid(char *)
{
    if (InitTopologiLag(1, 1, 1) != 0)
        return 0;
    // Unlike the other two commands, a missing fence stops this one after the beep, so the
    // elements are left unchanged.
    if (!mdlFence_isDefined()) {
        mdlUtil_beep(1);
        return 0;
    }
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    // The end-of-file position is stored before the fence is processed, so elements written from
    // here on can be told apart from those already there.
    topologiStartPosisjon = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
    mdlState_startFenceCommand(LastGjerdeElementTilTopologi, nullptr, IngenHandling, nullptr, 0, 0, 0);
    mdlLocate_allowLocked();
    mdlLocate_init();
    // The fence is processed synchronously, so the layer is already loaded when centroids are
    // associated on the next line.
    mdlFence_process(0);
    mdlMapTLayer_associateCentroids(&topologiLag);
    SettFlateFeatureFraSentroid(&topologiLag);
    mdlMapTLayer_free(&topologiLag);
    mdlCurrTrans_end();
    return 0;
}

void SettFlateFeatureFraSentroid(MapTLayer *layer)
{
    // Without zeraGGData nothing is rewritten, because each area's feature index is put into
    // zeraGGData.
    if (layer == nullptr || zeraGGData == nullptr)
        return;
    // No further themes: the store attaches only the area feature.
    std::memset(&Elm, 0, sizeof Elm);
    zeraBrukerGrensesnittData &d = zeraData();
    d.zeraFil[0] = '\0';
    d.importMaal = -2;
    // An import's record of made features must not follow these elements.
    std::memset(&nyeFeatures, 0, sizeof nyeFeatures);

    // The buffer is allocated once on the first call and reused on every later call and for every
    // area.
    static std::unique_ptr<uint16_t[]> ord = std::make_unique<uint16_t[]>(MAX_ELEMENT_WORDS);
    for (int i = 0; i < layer->areaTable.count; ++i) {
        const MapTArea &a = layer->areaTable.areas[i];
        // Deleted areas, and areas without a valid centroid index, are skipped.
        if ((a.flags & MAPTL_FLAG_DELETED) != 0 || a.centroid < 0 || a.centroid >= layer->centroidTable.count)
            continue;
        const MapTCentroid &c = layer->centroidTable.centroids[a.centroid];
        // Only the first feature on the centroid is used; an area is skipped when the centroid has
        // no mslink or that mslink names no feature.
        long mslink = mdlMap_firstFeatureMslink(c.attributes, c.numAttributes);
        int punkt = -1;
        if (mslink <= 0 || mdlMapFeature_indexFromMslink(mslink, &punkt) != 0)
            continue;
        // Whatever the centroid's last letter is, it is replaced: "1001P" and also "1001X" both
        // give "1001F". The area is skipped when that code does not exist, as with "3001F"; in
        // that case it keeps its old feature.
        std::u16string flatekode = KodeMedBokstav(Feature(punkt), u'F');
        if (flatekode.empty() || mdlMapFeature_indexFromCode(flatekode.c_str(), &zeraGGData->featureIndeks) != 0)
            continue;

        MSElementDescr *gammel = nullptr;
        // Here a read result of 0 means failure, the same as in SlettElement.
        if (mdlElmdscr_read(&gammel, a.filePos, a.modelRef, 0, nullptr) == 0 || gammel == nullptr) {
            toolSubsystem_printf("Feil ved lesing av elm. filpos=%d  model=%d\n", static_cast<int>(a.filePos),
                                 static_cast<int>(a.modelRef));
            continue;
        }
        MSElementDescr *ny = nullptr;
        if (mdlElmdscr_duplicate(&ny, gammel) != 0 || ny == nullptr) {
            mdlElmdscr_freeAll(&gammel);
            continue;
        }
        // Clearing the position and model reference makes the copy a new element when it is
        // stored, rather than a rewrite of the old one.
        ny->h.filePos = 0;
        ny->h.dgnModelRef = 0;
        int antall = 0;
        // The old feature is taken out of the attribute words and the remaining words are put
        // back, so other linkages, such as a database row link, stay on the new element.
        if (mdlElmdscr_extractAttributes(&antall, ord.get(), int(MAX_ELEMENT_WORDS), ny) == 0 && antall > 0) {
            mdlElmdscr_stripAttributes(ny);
            mdlMap_removeFeature(ord.get(), &antall);
            if (antall > 0)
                mdlElmdscr_appendAttributes(ny, antall, ord.get());
        }
        int32_t fyll = 0;
        // The active fill setting decides whether an unfilled copy gets a fill; an element that is
        // already filled is not given a second fill.
        mdlParams_getActive(&fyll, ACTIVEPARAM_FILL);
        if (fyll != 0 && !mdlElement_isFilled(&ny->el, nullptr))
            mdlElmdscr_addFill(ny, nullptr);
        // The new element is written before the old one goes: a failed
        // write must not lose the area.
        uint32_t slutt = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
        // Success is judged only by whether the end of file moved past slutt. For example, if a
        // disk-full failure leaves it where it was, the old element stays drawn and undeleted.
        LagreGGElementDescr(&ny, 1, 0);
        // The old element is erased and deleted only when it belongs to the active model;
        // otherwise both elements remain.
        if (mdlElement_getFilePos(FILEPOS_EOF, nullptr) > slutt && mdlModelRef_isActiveModel(a.modelRef)) {
            mdlElmdscr_display(gammel, a.modelRef, VISK_UT);
            mdlElmdscr_undoableDelete(gammel, a.filePos, 1);
        }
        mdlElmdscr_freeAll(&ny);
        mdlElmdscr_freeAll(&gammel);
    }
    OppdaterVisninger();
}

// ---- areas ---------------------------------------------------------------------------------

int LagFlaterIGjerde(char *tekst)
{
    if (InitTopologiLag(1, 1, 1) != 0)
        return 0;
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    if (!mdlFence_isDefined())
        mdlUtil_beep(1);
    fyllNyeFlater = 1;
    // A null or empty text keeps the default of filled shapes.
    if (tekst != nullptr && tekst[0] != '\0') {
        TilStoreBokstaver(tekst);
        // The text is passed to TilStoreBokstaver before the two-character compare. "No fill"
        // matches and turns the fill off, while "N" does not match because it ends after one
        // character.
        if (std::strncmp(tekst, "NO", 2) == 0)
            fyllNyeFlater = 0;
    }
    KjorKartEndring(LagFlaterFraGrenser, 12, 11);
    mdlCurrTrans_end();
    return 0;
}

int LagFlaterFraGrenser(void)
{
    MapTLayer *lag = &topologiLag;
    // This works like the centroid command: any answer but the first keeps the old areas, frees
    // the layer and returns without a keyin.
    if (lag->areaTable.count > 0) {
        if (zvlibError_rscMsgBoxPrintf(290, LISTE_MELDINGER, 105, lag->areaTable.count) != SVAR_FORSTE) {
            mdlMapTLayer_free(lag);
            return 0;
        }
        // Old area elements are deleted and the area table is freed, so buildAreas below starts
        // without stale entries.
        for (int i = 0; i < lag->areaTable.count; ++i)
            SlettElement(lag->areaTable.areas[i].filePos, lag->areaTable.areas[i].modelRef);
        mdlMapAreaTable_free(&lag->areaTable);
    }
    mdlMapTLayer_buildAreas(lag, 0, 1);

    int cna = 0, anc = 0, amc = 0;
    MSElementDescr *cnaDscr = nullptr, *ancDscr = nullptr, *amcDscr = nullptr;
    // The counts and chains of the other two checks are not asked for, so ValiderTopologiLag frees
    // them itself; these three chains are freed here whatever the answers are.
    ValiderTopologiLag(&cna, nullptr, nullptr, &anc, &amc, &cnaDscr, nullptr, nullptr, &ancDscr, &amcDscr);
    int svar = 0;
    // The user is asked only when there is a problem; with no problems, svar stays 0 and the
    // command goes on.
    if (cna > 0 || anc > 0 || amc > 0) {
        svar = zvlibError_rscMsgBoxPrintf(194, LISTE_MELDINGER, 106, anc, amc, cna);
        if (svar == SVAR_FORSTE) {
            svar = zvlibError_rscMsgBoxPrintf(296, LISTE_MELDINGER, 200);
            // Drawing the problems happens only when the first question was answered SVAR_FORSTE
            // and the second SVAR_ANDRE.
            if (svar == SVAR_ANDRE)
                for (MSElementDescr *kjede : {cnaDscr, ancDscr, amcDscr})
                    for (MSElementDescr *e = kjede; e != nullptr;) {
                        // Each element of the chain goes on its own.
                        MSElementDescr *neste = e->h.next;
                        // Cutting the link keeps display and add to this one element; the link is
                        // restored afterwards so that freeAll below still reaches the whole chain.
                        e->h.next = nullptr;
                        mdlElmdscr_display(e, mdlModelRef_getActive(), TEGN_NORMALT);
                        mdlElmdscr_add(e);
                        e->h.next = neste;
                        e = neste;
                    }
        }
    }
    // svar keeps the last answer: SVAR_ANDRE from either question ends the command here, after the
    // chains are freed and before any shape is added.
    mdlElmdscr_freeAll(&cnaDscr);
    mdlElmdscr_freeAll(&ancDscr);
    mdlElmdscr_freeAll(&amcDscr);
    if (svar == SVAR_ANDRE) {
        mdlMapTLayer_free(lag);
        return 0;
    }

    // antallNyeFlater is counted before the shapes are added, from the areas that buildAreas made.
    antallNyeFlater = lag->areaTable.count;
    MSElement mal{};
    // The five corners describe a closed unit square, which serves as the template element for
    // each new area shape.
    DPoint3d hjorner[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    mdlShape_create(&mal, nullptr, hjorner, 5, -1);
    mdlUndo_startGroup();
    // fyllNyeFlater, set by LagFlaterIGjerde, decides whether the new shapes are filled.
    mdlMapAreaTable_addExtended(&lag->areaTable, &mal, 0, 0, 0, 1, 1, 0, 0, fyllNyeFlater);
    mdlMapTLayer_free(lag);
    // The area features are set inside the same undo group as the new shapes, so one undo removes
    // both.
    AreaFeatureFromCentroid(nullptr);
    mdlUndo_endGroup();
    // Without "ctrd", ZvCreateExit shows antallNyeFlater and the second area line.
    mdlInput_sendKeyin("mdl command ZvCreateExit", 1, -1, nullptr);
    return 0;
}

// ---- validation ----------------------------------------------------------------------------

void ValiderTopologiLag(int *cna, int *cnl, int *cma, int *anc, int *amc, MSElementDescr **cnaDscr,
                        MSElementDescr **cnlDscr, MSElementDescr **cmaDscr, MSElementDescr **ancDscr,
                        MSElementDescr **amcDscr)
{
    // The validate call fills its chains and counts in the order cna, cnl, cma, anc, amc, and the
    // two arrays below keep that same order.
    int antall[5] = {};
    MSElementDescr *kjeder[5] = {};
    mdlMapTLayer_validate(&kjeder[0], &antall[0], &kjeder[1], &antall[1], &kjeder[2], &antall[2], &kjeder[3],
                          &antall[3], &kjeder[4], &antall[4], 0, &topologiLag);
    int *tall[5] = {cna, cnl, cma, anc, amc};
    MSElementDescr **ut[5] = {cnaDscr, cnlDscr, cmaDscr, ancDscr, amcDscr};
    for (int i = 0; i < 5; ++i) {
        if (tall[i] != nullptr)
            *tall[i] = antall[i];
        // When an out pointer is given, the caller owns the chain and must free it; a chain
        // without one is freed here.
        if (ut[i] != nullptr)
            *ut[i] = kjeder[i];
        else
            mdlElmdscr_freeAll(&kjeder[i]);
    }
}
