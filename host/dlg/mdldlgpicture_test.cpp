// A window's picture: what it drew since it was last cleared, as a PNG file
// of its content size.
#include "dlg/mdldlg.h"

#include <cairo.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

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

} // namespace
