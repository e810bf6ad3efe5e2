// How the GIS import stores each element the import writer makes: the
// feature of the object's first theme (with its symbology), the feature
// links of its further themes, its database rows, and the write into the
// map's work file or the active model; the feature's point cells; the end
// nodes of lines; categories left out on export.
//
// Sections: features on an element - the write - storing - point cells,
// nodes and categories.
#include <cstring>
#include <memory>
#include <string>

#include "brukerdata.h"
#include "dgnskriv.h"
#include "dgnskriv_int.h"
#include "eksport.h"
#include "ggimport.h"
#include "gis/mdlgis.h"
#include "kartmotor.h"
#include "mdlhost.h"
#include "zeraggdb_int.h"
#include "zvlibcell.h"
#include "zvlibelement.h"
#include "zvlibtext.h"
#include "zvlibutil.h"

namespace {

constexpr int UTELAT = 0x8000;
constexpr int TEMAFEIL_KATEGORI = 26;
constexpr unsigned ALLE_DELER = ELMD_ELEMENT | ELMD_COMPONENTS | ELMD_HEADER;

GeoFeature *Feature(int indeks) { return geoProject_getFeature(geoProject_getActive(), indeks); }

GeoFeature *GjeldendeFeature() { return zeraGGData ? Feature(zeraGGData->featureIndeks) : nullptr; }

// A work buffer that holds the host's largest element; the elements are
// too large for the stack.
MSElement *Arbeidsbuffer(int nr)
{
    static std::unique_ptr<MSElement> buffer[2] = {std::make_unique<MSElement>(), std::make_unique<MSElement>()};
    return buffer[nr].get();
}

// The level the feature names, made when missing; LEVEL_NULL_ID for none.
uint32_t FeatureNivaa(GeoFeature *f)
{
    const char16_t *navn = geoFeature_getLevelName(f);
    if (!navn || !*navn)
        return LEVEL_NULL_ID;
    return zvlibUtil_levelIdFromName(navn);
}

// Features and rows on every top-level element of the descriptor.
void KnyttFeaturesTilAlle(MSElementDescr *d, int symbologi, int rader)
{
    for (MSElementDescr *del = d; del; del = del->h.next) {
        MSElement *buf = Arbeidsbuffer(0);
        mdlElement_memcpy(buf, &del->el);
        KnyttFeaturesTilElement(buf, zeraGGData->featureIndeks, symbologi, rader);
        MSElementDescr *denne = del;
        mdlElmdscr_replaceElement(&denne, buf);
    }
}

// An element of the active design's level, on the level of that name in
// the map file it goes into (made there when missing): a map file opened
// alone, or read by a GIS tool, shows its elements' levels.
struct Nivaabytte {
    DgnModelRefP fra, til;
};

int BytteNivaa(MSElement *element, void *arg, int, MSElementDescr *)
{
    const Nivaabytte &b = *static_cast<const Nivaabytte *>(arg);
    uint32_t nivaa = LEVEL_NULL_ID;
    if (mdlElement_getProperties(&nivaa, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, element) != 0)
        return 0;
    char16_t navn[MDLHOST_MAX_LEVELNAME + 1];
    uint32_t ny = LEVEL_NULL_ID;
    if (mdlLevel_getName(navn, MDLHOST_MAX_LEVELNAME + 1, b.fra, nivaa) != 0 || navn[0] == u'\0')
        return 0;
    if (mdlLevel_getIdFromName(&ny, b.til, navn) != 0 && mdlLevel_create(b.til, navn, &ny) != 0)
        return 0;
    if (ny != nivaa)
        mdlElement_setProperties(element, &ny, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return 0;
}

} // namespace

// ---- features on an element -------------------------------------------------------------

int KnyttFeaturesTilElement(MSElement *element, int featureIndeks, int symbologi, int rader)
{
    if (mdlMap_attachElementFeature(element, featureIndeks, symbologi, mdlModelRef_getActive()) != 0)
        return UTELAT;
    GeoFeature *f = Feature(featureIndeks);
    KnyttEkstraTemaTilElement(element, geoFeature_getCategoryIndex(f));
    if (!rader)
        return 0;
    char tabell[DB_MAKS_TABELLNAVN + 1];
    if (TabellnavnForEntitet(tabell, geoFeature_getDBEntityNumber(f)) != 0)
        return UTELAT;
    TilSmaaBokstaver(tabell);
    LagreGGDatabaseRader(element, tabell, geoFeature_getLinkageMode(f) > 1 ? 1 : 0);
    return 0;
}

int KnyttEkstraTemaTilElement(MSElement *element, int kategori)
{
    int antall = Elm.themeCount < ZERA_MAX_THEMES ? Elm.themeCount : ZERA_MAX_THEMES;
    for (int i = 1; i < antall; ++i) {
        char tema[ZERA_THEME_LEN];
        zvlib::copyText(tema, Elm.theme[i]);
        int f = -1;
        if (FinnFeatureForTema(tema, &f, nullptr) != 0)
            continue;
        if (geoFeature_getCategoryIndex(Feature(f)) == kategori) {
            mdlMap_attachElementFeature(element, f, 0, mdlModelRef_getActive());
            continue;
        }
        // The link of a feature of another category is made on a bare copy
        // and carried over as it came out.
        MSElement *kopi = Arbeidsbuffer(1);
        if (zvlibElement_stripAttributes2(kopi, element) != 0 ||
            mdlMap_attachElementFeature(kopi, f, 0, mdlModelRef_getActive()) != 0)
            continue;
        static uint16_t ord[MAX_ELEMENT_WORDS];
        int antallOrd = 0;
        if (mdlElement_extractAttributes(&antallOrd, ord, MAX_ELEMENT_WORDS, kopi) == 0 && antallOrd > 0)
            mdlElement_appendAttributes(element, antallOrd, ord);
    }
    return 0;
}

int SettFeatureSymbologi(MSElement *element, void *feature, int, MSElementDescr *)
{
    GeoFeature *f = static_cast<GeoFeature *>(feature);
    uint32_t farge = static_cast<uint32_t>(geoFeature_getColorForElement(f));
    uint32_t vekt = static_cast<uint32_t>(geoFeature_getWeightForElement(f));
    int32_t stil = geoFeature_getLineStyleIndex(f);
    mdlElement_setSymbology(element, &farge, &vekt, &stil);
    uint32_t nivaa = FeatureNivaa(f);
    if (nivaa != LEVEL_NULL_ID)
        mdlElement_setProperties(element, &nivaa, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return 0;
}

void SettFeatureSymbologiPaaDeler(MSElementDescr *beskrivelse)
{
    if (GeoFeature *f = GjeldendeFeature())
        mdlElmdscr_operation(beskrivelse, SettFeatureSymbologi, f, ALLE_DELER);
}

void TekstParametreFraFeature(TextSizeParam *storrelse, TextParam *param)
{
    GeoFeature *f = GjeldendeFeature();
    if (!f)
        return;
    storrelse->width = geoFeature_getTextWidth(f);
    storrelse->height = geoFeature_getTextHeight(f);
    param->font = geoFeature_getTextFontIndex(f);
    param->justification = geoFeature_getTextJustification(f);
}

// ---- the write ---------------------------------------------------------------------------

long ggElementerLagret = 0;

int SkrivGGElementTilFil(MSElementDescr *beskrivelse)
{
    zeraBrukerGrensesnittData &d = zeraData();
    bool aktiv = d.importMaal == -2;
    DgnModelRefP modell = 0;
    uint32_t pos = 0;
    if (aktiv) {
        modell = mdlModelRef_getActive();
        pos = mdlElmdscr_add(beskrivelse);
    } else if (zeraGGData && zeraGGData->gjeldendeKartFil >= 0 &&
               zeraGGData->gjeldendeKartFil < zeraGGData->antallKartFiler) {
        const ggKartFil &kart = zeraGGData->kartFiler[zeraGGData->gjeldendeKartFil];
        modell = kart.modelRef;
        if (kart.arbeidsfil) {
            Nivaabytte b{mdlModelRef_getActive(), kart.arbeidsfil};
            mdlElmdscr_operation(beskrivelse, BytteNivaa, &b, ALLE_DELER);
            pos = mdlWorkDgn_write(beskrivelse, WORKDGN_APPEND, kart.arbeidsfil);
        }
    }
    if (pos == 0) {
        toolSubsystem_printf("Feil ved lagring av element. id=%d  model=%d\n", static_cast<int>(Elm.serial),
                             static_cast<int>(modell));
        return 0;
    }
    GGElementSkrevet(pos, aktiv ? -1 : zeraGGData->gjeldendeKartFil);
    ggElementerLagret++;
    GGFilensElement(pos, aktiv ? -1 : zeraGGData->gjeldendeKartFil);
    if (d.visUnderveis)
        mdlElmdscr_display(beskrivelse, modell, 0);
    // Areas and traces find lines and arcs through the index; points are
    // never referred to.
    // A map's elements are read in its work copy until the file lands.
    if (Elm.type > ZERA_SVERM) {
        DgnModelRefP kopi = aktiv ? 0 : GGArbeidskopiModell(zeraGGData->gjeldendeKartFil);
        LeggTilElementIndeks(pos, kopi ? kopi : modell);
    }
    if (nyeFeatures.antall > 0) {
        nyeFeatures.filPosisjon = static_cast<int32_t>(pos);
        nyeFeatures.kartFil = aktiv ? -1 : zeraGGData->gjeldendeKartFil;
        if (ggLagredeElementer)
            mdlDArray_insertMember(ggLagredeElementer, &nyeFeatures, -1);
    }
    return 0;
}

// ---- storing -----------------------------------------------------------------------------

extern "C" int LagreGGElement(MSElement *element, int symbologi)
{
    if (!element || !zeraGGData)
        return 0;
    MSElementDescr *d = nullptr;
    if (gjerdeOmraade) {
        if (mdlElmdscr_new(&d, nullptr, element) != 0)
            return 0;
        if (!zeraKlippMotGjerde(&d)) {
            mdlElmdscr_freeAll(&d);
            return 0;
        }
        // Every piece the fence kept is a feature of its own.
        KnyttFeaturesTilAlle(d, symbologi, 1);
    } else {
        // An element whose feature could not be attached is still written.
        KnyttFeaturesTilElement(element, zeraGGData->featureIndeks, symbologi, 1);
        if (mdlElmdscr_new(&d, nullptr, element) != 0) {
            toolSubsystem_printf("Feil ved lagring av element. id=%d  model=%d\n", static_cast<int>(Elm.serial), 0);
            return 0;
        }
    }
    int rc = SkrivGGElementTilFil(d);
    mdlElmdscr_freeAll(&d);
    return rc;
}

extern "C" int LagreGGElementDescr(MSElementDescr **beskrivelse, int symbologi, int rader)
{
    if (!beskrivelse || !*beskrivelse || !zeraGGData)
        return 0;
    if (!zeraKlippMotGjerde(beskrivelse))
        return 0;
    // A cell or chain keeps one set on its header; the pieces of a clip
    // each get theirs.
    KnyttFeaturesTilAlle(*beskrivelse, symbologi, rader);
    if (symbologi)
        SettFeatureSymbologiPaaDeler(*beskrivelse);
    return SkrivGGElementTilFil(*beskrivelse);
}

// ---- point cells, nodes and categories ----------------------------------------------------

extern "C" int TegnGGPunktSymbol(int, int)
{
    GeoFeature *f = GjeldendeFeature();
    if (Elm.pointCount < 1 || !f)
        return 0;
    DPoint3d origo{Elm.E[0], Elm.N[0], Elm.H[0]};
    if (gjerdeOmraade && zeraPunktUtenforGjerde(&origo))
        return 0;
    std::string bibliotek = GGSmal(geoFeature_getCellLibraryName(f));
    if (zvlibCell_loadCellLibraryIfNeeded(bibliotek.c_str()) != 0) {
        MeldSkrivefeil(12, 0);
        return 0;
    }
    const char16_t *celle = geoFeature_getCellName(f);
    if (!celle || !*celle || !mdlCell_existsInLibrary(celle)) {
        MeldSkrivefeil(9, 0);
        return 0;
    }
    double skala = geoFeature_getCellScale(f);
    if (!(skala > 0))
        skala = 1.0;
    DPoint3d s{skala, skala, 1.0};
    RotMatrix rot;
    mdlRMatrix_fromAngle(&rot, Elm.angle);
    MSElementDescr *d = nullptr;
    if (mdlCell_getElmDscr(&d, &origo, &s, 1, &rot, 0, mdlModelRef_getActive(), celle) != 0 || !d) {
        MeldSkrivefeil(9, mdlErrno);
        return 0;
    }
    uint32_t nivaa = FeatureNivaa(f);
    if (nivaa != LEVEL_NULL_ID)
        mdlCell_fixLevels(d, nivaa);
    LagreGGElementDescr(&d, 1, 1);
    mdlElmdscr_freeAll(&d);
    return 0;
}

extern "C" void LagreKPinformasjon(const int16_t *kp, int antall)
{
    if (!zeraGGData)
        return;
    // No points, no end nodes.
    bool har = kp && antall > 0;
    zeraGGData->forsteKp = har ? kp[0] : 0;
    zeraGGData->sisteKp = har ? kp[antall - 1] : 0;
    zeraData().ggKpInfo = 1;
}

extern "C" int UtelatKategori(long mslink)
{
    int indeks = -1;
    if (mslink == 0 || !zeraGGData || mdlMapFeature_indexFromMslink(mslink, &indeks) != 0)
        return 0;
    GeoFeature *f = Feature(indeks);
    int kategori = geoFeature_getCategoryIndex(f);
    // A feature without a category belongs to none the user could leave out.
    if (kategori < 0 || kategori >= geoProject_getCategoryCount(geoProject_getActive()) ||
        !zeraGGData->kategoriValgt || zeraGGData->kategoriValgt[kategori] != 0)
        return 0;
    char kode[11];
    zvlib::copyText(kode, GGSmal(geoFeature_getCode(f)).c_str());
    MeldEksportTemaFeil(TEMAFEIL_KATEGORI, kode);
    return 1;
}
