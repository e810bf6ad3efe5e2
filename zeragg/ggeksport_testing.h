// A GIS project on each back end ready for an export through a fence: the
// export's settings of the GIS build in force, the records published, the
// element list empty; and the look-ups the export's tests share.
#ifndef ZERAGG_GGEKSPORT_TESTING_H
#define ZERAGG_GGEKSPORT_TESTING_H

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "dgn/mdlscan.h"
#include "eksport.h"
#include "ggeksport.h"
#include "ggimport_testing.h"
#include "ggramme.h"
#include "kroker.h"
#include "testing/hode_testing.h"
#include "zvzera_services.h"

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
    // The export run kjoering makes between the engine's start and end, its
    // ZERA file read back after the header.
    std::string eksporter(void (*kjoering)(void) = EksporterGjerde)
    {
        std::ofstream(dir_ + "tom.tem") << "";
        std::string tmp = dir_ + "elementer.tmp", zer = dir_ + "ut.zer";
        MdlFunctionP ctxt = reinterpret_cast<MdlFunctionP>(&c_txt);
        EXPECT_EQ(init_dgn2zera((dir_ + "tom.tem").c_str(), tmp.c_str(), &data_.hode, ctxt), 0);
        kjoering();
        EXPECT_EQ(exit_dgn2zera((dir_ + "ut.log").c_str(), zer.c_str(), tmp.c_str(), (dir_ + "tom.tem").c_str(), "",
                                "", ctxt),
                  0);
        std::ifstream in(zer, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string t = s.str();
        size_t p = t.find("\n!\n");
        return p == std::string::npos ? t : t.substr(p + 3);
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
