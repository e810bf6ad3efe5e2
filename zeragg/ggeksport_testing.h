// A GIS project on each back end ready for an export through a fence: the
// export's settings of the GIS build in force, the records published, the
// element list empty; and the look-ups the export's tests share.
#ifndef ZERAGG_GGEKSPORT_TESTING_H
#define ZERAGG_GGEKSPORT_TESTING_H

#include <cstring>
#include <string>

#include "dgn/mdlscan.h"
#include "eksport.h"
#include "ggimport_testing.h"
#include "ggramme.h"
#include "kroker.h"
#include "testing/hode_testing.h"

namespace ggtesting {

class GGEksportTest : public GGImportTest {
  protected:
    void SetUp() override
    {
        GGImportTest::SetUp();
        if (HasFatalFailure())
            return;
        hodetest::nyttHode(ZERA_CHARSET_ISO, &data_.hode);
        data_.hode.enhet = 0.01;
        data_.hode.zeraVersjon = 3.4;
        data_.hode.zeraNivaa = 4;
        data_.hode.dato = 20240315;
        eksporterZeratema = 1;
        eksporterObjekttype = 0;
        geoGraphics = 1;
        multHoyde = hoydeAvrunding = 0;
        lagreNOH = 1;
        mdlFence_clear();
        mdlhost_clearTextWindow();
        data_.geoGraphicsBygg = 1;
        ASSERT_EQ(PubliserBrukerData(), 0);
        GGPubliser();
        ASSERT_EQ(PubliserKroker(), 0);
    }
    void TearDown() override
    {
        geoGraphics = 0;
        lagreNOH = 0;
        mdlFence_clear();
        mdlParams_setLock(LOCK_FENCE_CLIP, 0);
        mdlParams_setLock(LOCK_FENCE_OVERLAP, 0);
        mdlDB_activeLinkageMode("none");
        GGImportTest::TearDown();
    }

  public:
    // The index of the feature with code kode.
    static int feature(const char *kode)
    {
        std::u16string w(kode, kode + std::strlen(kode));
        int i = -1;
        EXPECT_EQ(mdlMapFeature_indexFromCode(w.c_str(), &i), 0) << kode;
        return i;
    }
    // A fence of the box, in metres.
    static void gjerde(double x0, double y0, double x1, double y1)
    {
        DPoint3d p[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        mdlCurrTrans_begin();
        mdlCurrTrans_masterUnitsIdentity(1);
        ASSERT_EQ(mdlFence_fromPoints(p, 4, 0), 0);
        mdlCurrTrans_end();
    }
};

} // namespace ggtesting

#endif
