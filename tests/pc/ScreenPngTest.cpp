/*
 * Checks pc::writePng by saving a Display to a file and decoding it again with libpng, so the
 * comparison is on finished pixels. The cases cover the text screen, CGA and VGA graphics, and a
 * path that cannot be written. readPng turns a decoding failure into a zero-sized Picture, so the
 * tests assert a size before they look at pixels.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <vector>

#include "base/Cp437.hpp"
#include "pc/ScreenPng.hpp"
#include "support/StationDir.hpp"

namespace {

using namespace base::literals;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    // Gives the pixel as 0xRRGGBB from tightly packed rows; x and y must lie inside the picture.
    // At width 640, pixel (1, 1) starts at byte (640 + 1) * 3 = 1923.
    std::uint32_t at(int x, int y) const {
        auto i = static_cast<std::size_t>((y * width + x) * 3);
        return static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    }
};

Picture readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture p;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format.
    image.format = PNG_FORMAT_RGB;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) p = Picture{};
    return p;
}

class PngWriterTest : public ::testing::Test {
  protected:
    testsupport::StationDir dir;
    std::string file(const char* name) const { return (dir / name).string(); }
};

TEST_F(PngWriterTest, TextModeKeepsCellColours) {
    pc::Display d;
    d.textColor(14);
    d.textBackground(1);
    d.gotoXY(2, 1);
    d.write("ä"_cp);
    ASSERT_TRUE(pc::writePng(d, file("text.png")));
    Picture p = readPng(file("text.png"));
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 400);
    EXPECT_EQ(p.at(0, 0), 0x000000u);  // untouched cell
    bool yellow = false;
    bool blue = false;
    // Column 2 of row 1 covers x 8 to 15 and y 0 to 15. One pixel of each colour is enough, so the
    // test does not depend on the glyph's shape.
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x) {
            yellow = yellow || p.at(x, y) == 0xFFFF55u;
            blue = blue || p.at(x, y) == 0x0000AAu;
        }
    EXPECT_TRUE(yellow);
    EXPECT_TRUE(blue);
}

TEST_F(PngWriterTest, CgaStaysAt640By200) {
    pc::Display d(pc::Adapter::Cga);
    ASSERT_TRUE(d.openGraphics());
    d.putPixel(639, 199, 1);
    ASSERT_TRUE(pc::writePng(d, file("cga.png")));
    Picture p = readPng(file("cga.png"));
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 200);
    EXPECT_EQ(p.at(639, 199), 0xFFFFFFu);
    EXPECT_EQ(p.at(0, 0), 0x000000u);
}

TEST_F(PngWriterTest, VgaUsesTheBackgroundPalette) {
    pc::Display d(pc::Adapter::Vga);
    ASSERT_TRUE(d.openGraphics());
    d.setBkColor(1);
    d.putPixel(10, 479, 12);
    ASSERT_TRUE(pc::writePng(d, file("vga.png")));
    Picture p = readPng(file("vga.png"));
    ASSERT_EQ(p.height, 480);
    // Nothing was drawn at this pixel, so it shows colour 0, which setBkColor has turned blue.
    EXPECT_EQ(p.at(0, 0), 0x0000AAu);
    EXPECT_EQ(p.at(10, 479), 0xFF5555u);
}

TEST_F(PngWriterTest, UnwritablePathFails) {
    pc::Display d;
    EXPECT_FALSE(pc::writePng(d, file("no-such-dir/x.png")));
}

}  // namespace
