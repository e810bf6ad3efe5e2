// A window's picture: what it drew since it was last cleared, as a PNG file
// of its content size.
#include "dlg/mdldlg.h"

#include <cairo.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class PictureTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "mdlpicture-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        db_ = mdlhost_createDialog(29900, "bilde", 120, 80);
        ASSERT_NE(db_, nullptr);
    }
    void TearDown() override
    {
        if (mdlhost_dialogIsOpen(db_))
            mdlWindow_close(db_);
        fs::remove_all(dir_);
    }
    // The pixel at x, y (0xRRGGBB) of a saved picture; its size in w, h.
    static uint32_t pixel(const std::string &file, int x, int y, int *w = nullptr, int *h = nullptr)
    {
        cairo_surface_t *s = cairo_image_surface_create_from_png(file.c_str());
        uint32_t v = 0xDEAD;
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            if (w != nullptr)
                *w = cairo_image_surface_get_width(s);
            if (h != nullptr)
                *h = cairo_image_surface_get_height(s);
            const unsigned char *row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
            v = reinterpret_cast<const uint32_t *>(row)[x] & 0xFFFFFF;
        }
        cairo_surface_destroy(s);
        return v;
    }
    std::string dir_;
    MSDialog *db_ = nullptr;
};

TEST_F(PictureTest, FillsAndLinesLandWhereTheyWereDrawn)
{
    BSIRect paper{{10, 10}, {60, 70}};
    ASSERT_EQ(mdlDialog_rectFill(db_, &paper, 7), 0);
    ASSERT_EQ(mdlDialog_lineDraw(db_, 10, 40, 59, 40, 0), 0);
    ASSERT_EQ(mdlDialog_lineDraw(db_, 80, 5, 80, 70, 3), 0);
    std::string file = dir_ + "/a.png";
    ASSERT_EQ(mdlhost_windowSavePicture(db_, file.c_str()), 0);
    int w = 0, h = 0;
    EXPECT_EQ(pixel(file, 20, 20, &w, &h), 0xFFFFFFu); // the white paper
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 80);
    EXPECT_EQ(pixel(file, 30, 40), 0x000000u);  // the black line on it
    EXPECT_EQ(pixel(file, 80, 30), 0xFF0000u);  // the red one beside it
    EXPECT_EQ(pixel(file, 100, 30), 0xD9D9D9u); // the window's background

    // Cleared, the window shows nothing of it.
    ASSERT_EQ(mdlWindow_clear(db_), 0);
    ASSERT_EQ(mdlDialog_lineDraw(db_, 0, 0, 119, 0, 0), 0);
    ASSERT_EQ(mdlhost_windowSavePicture(db_, file.c_str()), 0);
    EXPECT_EQ(pixel(file, 20, 20), 0xD9D9D9u);
    EXPECT_EQ(pixel(file, 30, 0), 0x000000u);
}

TEST_F(PictureTest, RefusedWithoutAWindowOrAPlaceToWrite)
{
    std::string file = dir_ + "/a.png";
    ASSERT_EQ(mdlhost_windowSavePicture(db_, file.c_str()), 0);
    // A failed write leaves the previous picture.
    EXPECT_EQ(mdlhost_windowSavePicture(db_, (dir_ + "/no/dir/b.png").c_str()), -1);
    EXPECT_EQ(mdlhost_windowSavePicture(db_, nullptr), -1);
    mdlWindow_extentSet(db_, 0, 0);
    EXPECT_EQ(mdlhost_windowSavePicture(db_, file.c_str()), -1);
    EXPECT_EQ(pixel(file, 0, 0), 0xD9D9D9u);
    mdlWindow_close(db_);
    EXPECT_EQ(mdlhost_windowSavePicture(db_, file.c_str()), -1);
    EXPECT_EQ(mdlWindow_clear(db_), -1);
}

// The pens of printed pages: a wide line covers its width, a dashed one
// leaves gaps, a polygon is filled with its grey, and a text turned a
// quarter runs up the window; what no pen can draw is refused.
TEST_F(PictureTest, PensDrawWidthsDashesGreysAndTurnedTexts)
{
    const double wide[] = {5, 10, 115, 10}, dashed[] = {5, 30.5, 115, 30.5};
    const double dash[] = {6, 4};
    const double square[] = {5, 40, 25, 40, 25, 60, 5, 60};
    ASSERT_EQ(mdlhost_polylineDraw(db_, wide, 2, 7, nullptr, 0, 0), 0);
    ASSERT_EQ(mdlhost_polylineDraw(db_, dashed, 2, 1, dash, 2, 0), 0);
    ASSERT_EQ(mdlhost_polygonFill(db_, square, 4, 0.5, 3), 0);
    ASSERT_EQ(mdlhost_textDrawAt(db_, "Tekst", 100, 75, 14, 90, 2, 0), 0);
    EXPECT_NE(std::string(mdlhost_drawLog()).find("polyline width 7.00 dash - colour 0 : 5.00,10.00 115.00,10.00"),
              std::string::npos)
        << mdlhost_drawLog();
    std::string file = dir_ + "/pen.png";
    ASSERT_EQ(mdlhost_windowSavePicture(db_, file.c_str()), 0);
    // Every pixel once: reading the file per pixel would take seconds.
    int w = 0, h = 0;
    pixel(file, 0, 0, &w, &h);
    ASSERT_EQ(w, 120);
    std::vector<uint32_t> px;
    cairo_surface_t *surface = cairo_image_surface_create_from_png(file.c_str());
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            px.push_back(reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(surface) +
                                                            y * cairo_image_surface_get_stride(surface))[x] &
                         0xFFFFFF);
    cairo_surface_destroy(surface);
    auto at = [&](int x, int y) { return px[size_t(y * w + x)]; };
    EXPECT_EQ(at(50, 7), 0x000000u) << "inside the 7 pixels of the wide line";
    EXPECT_EQ(at(50, 12), 0x000000u);
    EXPECT_NE(at(50, 16), 0x000000u);
    int gaps = 0;
    for (int x = 6; x < 110; x++)
        gaps += at(x, 30) != 0x000000u && at(x - 1, 30) == 0x000000u ? 1 : 0;
    EXPECT_GE(gaps, 9) << "a gap after every dash of 6 pixels";
    EXPECT_EQ(at(15, 50), 0x808080u) << "grey 0.5, not the colour";
    int dark = 0, lowest = 1000, highest = -1, left = 1000, right = -1;
    for (int y = 0; y < 80; y++)
        for (int x = 80; x < 120; x++)
            if (at(x, y) == 0x000000u && y > 16 && !(y >= 29 && y <= 31))
                dark++, lowest = std::min(lowest, y), highest = std::max(highest, y), left = std::min(left, x),
                    right = std::max(right, x);
    ASSERT_GT(dark, 0);
    EXPECT_GT(highest - lowest, 2 * (right - left)) << "taller than wide";
    EXPECT_LE(right, 101) << "the letters stand to the left of their baseline";

    const double one[] = {1, 1}, bad[] = {1, 1, 0.0 / 0.0, 2};
    EXPECT_EQ(mdlhost_polylineDraw(db_, one, 1, 1, nullptr, 0, 0), -1);
    EXPECT_EQ(mdlhost_polylineDraw(db_, bad, 2, 1, nullptr, 0, 0), -1);
    EXPECT_EQ(mdlhost_polygonFill(db_, wide, 2, 0, 0), -1);
    EXPECT_EQ(mdlhost_textDrawAt(db_, "x", 1, 1, 1.0 / 0.0, 0, 2, 0), -1);
}

} // namespace
