/*
 * Renders the display into 0xRRGGBB pixels, unpacks them to three bytes each and gives libpng a
 * table of pointers to the rows. The buffers and the file belong to writePng and encode only
 * borrows them, so a jump out of libpng passes over no destructor.
 */
#include "platform/PngWriter.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

// Writes rows of RGB bytes; libpng reports failures by longjmp, so nothing with a
// destructor may live inside this function.
bool encode(std::FILE* file, const std::vector<png_bytep>& rows, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // setjmp gives 0 on the way in; an error in a libpng call below lands here again with a
    // nonzero value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const Display& display, const std::string& path) {
    std::vector<std::uint32_t> picture;
    int width = 0;
    int height = 0;
    display.render(picture, width, height);
    const auto w = static_cast<std::size_t>(width);
    std::vector<png_byte> rgb(picture.size() * 3);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        // The casts keep the low eight bits: 0x123456 becomes 0x12, 0x34, 0x56.
        rgb[3 * i] = static_cast<png_byte>(picture[i] >> 16);
        rgb[3 * i + 1] = static_cast<png_byte>(picture[i] >> 8);
        rgb[3 * i + 2] = static_cast<png_byte>(picture[i]);
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    // The rows point into rgb, which must not be resized after this; at width 640, row 2 starts at
    // byte 3840.
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = rgb.data() + y * w * 3;

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = encode(file, rows, width, height);
    // The close comes first in the expression, so it happens even when encoding failed, and an
    // error in flushing the last bytes counts too.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

}  // namespace platform
