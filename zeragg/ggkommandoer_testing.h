// A GIS project with line, point and area features (the point features
// with a cell "KRYSS" in a library of the test's own), the GIS build's
// commands registered, and small designs drawn in metres; for the tests
// of the editing, centroid and area commands.
#ifndef ZERAGG_GGKOMMANDOER_TESTING_H
#define ZERAGG_GGKOMMANDOER_TESTING_H

#include <memory>
#include <string>
#include <vector>

#include "app/mdlcmd.h"
#include "app/mdlstate.h"
#include "dgn/mdlcell.h"
#include "dgn/mdlscan.h"
#include "dgncell_testing.h"
#include "ggimport_testing.h"
#include "ggramme.h"
#include "zvliberror.h"

namespace ggtesting {

// Feature codes by mslink from 1.  1001P and 2001P are placed as cell
// KRYSS; 4001L has no point feature, 3001P no area feature; 1101L to
// 1111L are eleven line
// features with their point features 1101P to 1111P after them.
inline std::vector<std::string> KommandoKoder()
{
    // Mslinks follow this order from 1: the eleven fixed codes take 1 to 11, 1101L to 1111L take
    // 12 to 22 and 1101P to 1111P take 23 to 33, so 1101P is mslink 23.
    std::vector<std::string> k = {"1001L", "1001P", "1001F", "2001L", "2001P", "2001F",
                                  "UDEFF", "1001X", "3001L", "3001P", "4001L"};
    for (int i = 1101; i <= 1111; ++i)
        k.push_back(std::to_string(i) + "L");
    for (int i = 1101; i <= 1111; ++i)
        k.push_back(std::to_string(i) + "P");
    return k;
}

class GGKommandoTest : public GGImportTest {
  protected:
    // Builds the cell library holding KRYSS, then the table veg (entity 10) and one feature row
    // per code from KommandoKoder, with mslink equal to the code's position plus one.
    void prepare() override
    {
        std::string lib = dir_ + "celler.cel";
        dgntest::createLibrary(lib, 1000.0, u"Default");
        MSElement l{};
        DPoint3d a[2] = {{-500, 0, 0}, {500, 0, 0}};
        // The KRYSS line is drawn under an identity transform, so its ends stay at -500 and 500 as
        // written, unlike the elements the tests draw through Metre.
        mdlCurrTrans_begin();
        mdlCurrTrans_identity();
        ASSERT_EQ(mdlLine_create(&l, nullptr, a), 0);
        mdlCurrTrans_end();
        dgntest::DscrPtr d;
        dgntest::appendTop(d, &l);
        // Stores the one-line descriptor in the library as cell KRYSS, which the point features
        // 1001P and 2001P name in their rows.
        ASSERT_EQ(mdlhost_cellLibraryAddCell(lib.c_str(), u"KRYSS", u"", d.get()), 0);
        run({"create table veg (mslink integer primary key, navn varchar(60), mapid integer)",
             "insert into ugtable_cat (tablename, entitynum) values ('veg', 10)"});
        std::vector<std::string> koder = KommandoKoder();
        for (size_t i = 0; i < koder.size(); ++i) {
            const std::string &k = koder[i];
            // Only these two codes get the library, cell name and scale 1; every other row stores
            // nulls there.
            bool punkt = k == "1001P" || k == "2001P";
            // Colours by feature: 1001x 4, 2001x 6, others 1.
            int farge = k.rfind("1001", 0) == 0 ? 4 : k.rfind("2001", 0) == 0 ? 6 : 1;
            // For i = 1 the code is "1001P", so the row reads (2, '1001P', '1001P', 1, 'veg', 0,
            // 4, 2, 0, library path, 'KRYSS', 1).
            run({"insert into feature (mslink, fcode, fname, category, tablename, ftype, fcolor, fweight, newdup"
                 ", celllibrary, fcellname, cellscale) values (" +
                 std::to_string(i + 1) + ", '" + k + "', '" + k + "', 1, 'veg', 0, " + std::to_string(farge) +
                 ", 2, 0, " + (punkt ? "'" + lib + "', 'KRYSS', 1" : "null, null, null") + ")"});
        }
    }
    void SetUp() override
    {
        GGImportTest::SetUp();
        // Once the base setup has failed fatally, the host clearing and command registration below
        // are skipped.
        if (HasFatalFailure())
            return;
        // Clears the fence, selection, text window, message fields, input queue, dialog scripts
        // and command log that an earlier test may have left behind.
        mdlFence_clear();
        mdlSelect_freeAll();
        mdlhost_clearTextWindow();
        mdlhost_clearMessageFields();
        mdlhost_clearInputQueue();
        mdlhost_clearDialogScripts();
        mdlhost_clearCommandStateLog();
        mdlState_startDefaultCommand();
        // Command numbers are registered first, and the command names after them.
        mdlSystem_registerCommandNumbers(GGKommandoer());
        GGRegistrerKommandoNavn();
    }
    void TearDown() override
    {
        // Calls the write-failure setting with zeros so that failing writes set up by one test do
        // not reach the next.
        mdlhost_dgnFailWrites(0, 0);
        mdlState_startDefaultCommand();
        mdlFence_clear();
        mdlSelect_freeAll();
        mdlhost_clearInputQueue();
        mdlhost_clearDialogScripts();
        mdlMapFeature_clearCurrent();
        mdlhost_gisSetActiveFeature(-1);
        mdlCell_detachLibrary();
        mdlhost_undoClear();
        // The base teardown runs last, after the cell library is detached and the undo buffer is
        // cleared.
        GGImportTest::TearDown();
    }

  public:
    static int feature(const std::string &kode)
    {
        // Widens each byte on its own, which matches the code only for ASCII codes like those in
        // KommandoKoder.
        std::u16string w(kode.begin(), kode.end());
        int i = -1;
        // On a failed lookup the test is marked failed and -1 is returned.
        EXPECT_EQ(mdlMapFeature_indexFromCode(w.c_str(), &i), 0) << kode;
        return i;
    }
    static long mslink(const std::string &kode)
    {
        // With the rows from prepare, mslink("1001P") gives 2.
        return geoFeature_getMslink(geoProject_getFeature(geoProject_getActive(), feature(kode)));
    }
    static void features(MSElement *el, const std::vector<std::string> &koder)
    {
        // A failed ASSERT here returns only from this helper; the caller carries on with the
        // element.
        for (const std::string &k : koder)
            ASSERT_EQ(mdlMap_attachElementFeature(el, feature(k), 0, mdlModelRef_getActive()), 0) << k;
    }
    // The feature codes of an element, in link order.
    static std::vector<std::string> koderPaa(const MSElement *el)
    {
        std::vector<std::string> ut;
        long *m = nullptr;
        int n = 0;
        // An element the host gives no feature list for yields an empty vector.
        if (mdlMap_allElementFeatures(el, &m, &n) != 0)
            return ut;
        for (int i = 0; i < n; ++i) {
            int f = -1;
            // Mslinks with no feature in the project are skipped, so the result can be shorter
            // than n.
            if (mdlMapFeature_indexFromMslink(m[i], &f) == 0) {
                std::u16string k = geoFeature_getCode(geoProject_getFeature(geoProject_getActive(), f));
                ut.emplace_back(k.begin(), k.end());
            }
        }
        // The mslink array comes from the host and is released through its allocator.
        dlmSystem_mdlFree(m);
        return ut;
    }

    // Elements drawn in metres.
    struct Metre {
        // Elements made while a Metre is in scope take their coordinates in master units; the
        // transform ends when the Metre is destroyed.
        Metre()
        {
            mdlCurrTrans_begin();
            mdlCurrTrans_masterUnitsIdentity(1);
        }
        ~Metre() { mdlCurrTrans_end(); }
    };
    static std::unique_ptr<MSElement> linje(std::vector<DPoint3d> p)
    {
        auto el = std::make_unique<MSElement>();
        Metre m;
        // Two points give a line element and any other count a line string; leggPunkt relies on
        // this by passing two equal points.
        if (p.size() == 2)
            EXPECT_EQ(mdlLine_create(el.get(), nullptr, p.data()), 0);
        else
            EXPECT_EQ(mdlLineString_create(el.get(), nullptr, p.data(), int(p.size())), 0);
        return el;
    }
    static uint32_t legg(MSElement *el, const std::vector<std::string> &koder = {})
    {
        // Features are attached before the add, so the written element already carries their
        // links.
        features(el, koder);
        uint32_t pos = mdlElement_add(el);
        EXPECT_NE(pos, 0u);
        return pos;
    }
    static uint32_t leggLinje(std::vector<DPoint3d> p, const std::vector<std::string> &koder = {})
    {
        // The temporary element lives until the end of this statement, so legg reads and writes
        // valid memory.
        return legg(linje(std::move(p)).get(), koder);
    }
    // A point as a zero-length line.
    static uint32_t leggPunkt(DPoint3d p, const std::vector<std::string> &koder)
    {
        return leggLinje({p, p}, koder);
    }
    // A closed complex shape of two line strings around the rectangle.
    static MSElementDescr *kompleksForm(double x0, double y0, double x1, double y1, uint32_t farge, bool fylt)
    {
        MSElement hode{}, a{}, b{};
        EXPECT_EQ(mdlComplexChain_createHeader(&hode, 1, fylt ? 1 : 0), 0);
        mdlElement_setSymbology(&hode, &farge, nullptr, nullptr);
        if (fylt)
            mdlElement_setFillColor(&hode, farge);
        // For (0, 0, 10, 5) the first string runs (0,0) (10,0) (10,5) and the second runs (10,5)
        // (0,5) (0,0), meeting at both corners so the chain closes.
        DPoint3d pa[3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}};
        DPoint3d pb[3] = {{x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
        {
            Metre m;
            EXPECT_EQ(mdlLineString_create(&a, nullptr, pa, 3), 0);
            EXPECT_EQ(mdlLineString_create(&b, nullptr, pb, 3), 0);
        }
        mdlElement_setSymbology(&a, &farge, nullptr, nullptr);
        mdlElement_setSymbology(&b, &farge, nullptr, nullptr);
        MSElementDescr *d = nullptr;
        EXPECT_EQ(mdlElmdscr_new(&d, nullptr, &hode), 0);
        EXPECT_EQ(mdlElmdscr_appendElement(d, &a), 0);
        EXPECT_EQ(mdlElmdscr_appendElement(d, &b), 0);
        // Validation comes after both components are appended, so the header reflects the finished
        // chain. The caller owns the returned descriptor.
        EXPECT_EQ(mdlElmdscr_validate(d, mdlModelRef_getActive()), 0);
        return d;
    }
    static uint32_t leggDscr(MSElementDescr *d)
    {
        // The descriptor is freed even when the add fails, so the caller must not use it
        // afterwards.
        uint32_t pos = mdlElmdscr_add(d);
        EXPECT_NE(pos, 0u);
        mdlElmdscr_freeAll(&d);
        return pos;
    }
    static void gjerde(double x0, double y0, double x1, double y1)
    {
        // Four corners, not repeated at the end, taken in metres.
        DPoint3d p[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        Metre m;
        ASSERT_EQ(mdlFence_fromPoints(p, 4, 0), 0);
    }
    static std::unique_ptr<MSElement> les(uint32_t pos)
    {
        auto el = std::make_unique<MSElement>();
        EXPECT_EQ(mdlElement_read(el.get(), mdlModelRef_getActive(), pos), 0) << pos;
        return el;
    }
    // Elements that grow on a rewrite move: found again by their id.
    static ElementID id(uint32_t pos) { return mdlElement_getID(les(pos).get()); }
    static std::unique_ptr<MSElement> lesId(ElementID id)
    {
        auto el = std::make_unique<MSElement>();
        // A return of 0 means no element with that id was found in the active model.
        EXPECT_NE(mdlAssoc_getElement(el.get(), id, mdlModelRef_getActive()), 0u);
        return el;
    }
    static std::vector<uint32_t> avType(int type)
    {
        std::vector<uint32_t> ut;
        // Scans every position from posisjoner() and reads each element to compare its type.
        for (uint32_t p : posisjoner())
            if (mdlElement_getType(les(p).get()) == type)
                ut.push_back(p);
        return ut;
    }
    // The last box's text, its lines joined by blanks.
    static std::string boks()
    {
        const ZvlibBoxInfo *b = zvlibError_lastBox();
        std::string t;
        // For box lines "A" and "B" the result is "A B".
        for (int i = 0; i < b->lineCount; ++i)
            t += (i ? " " : "") + std::string(b->lines[i]);
        return t;
    }
    static std::string felt(int f) { return mdlhost_messageField(f); }
    static std::string ko(int i)
    {
        const char *t = nullptr;
        mdlhost_inputQueueEntry(i, &t, nullptr, nullptr);
        // An entry with no text gives an empty string.
        return t ? t : "";
    }
};

} // namespace ggtesting

#endif
