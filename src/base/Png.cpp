/*
 * Encodes 0xRRGGBB pixels as PNG through libpng, to a file or to a string. Both public functions
 * first unpack the pixels into RGB bytes with one pointer per row, then hand the rows to a shared
 * encoder. They own those buffers because the encoder can be left by longjmp, which runs no
 * destructors.
 */
#include "base/Png.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace base {

namespace {

// libpng calls this for each piece of output; the io pointer is the string given to
// png_set_write_fn.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

// Writes rows of RGB bytes to the file, or with no file to the string; libpng
// reports failures by longjmp, so nothing with a destructor may live inside this
// function.
bool encode(std::FILE* file, std::string* memory, const std::vector<png_bytep>& rows, int width,
            int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Any libpng failure below lands here a second time with a nonzero result, so this one branch
    // frees both structs for all the later steps.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (file)
        png_init_io(png, file);
    else
        png_set_write_fn(png, memory, appendToString, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// RGB bytes of the picture and the row pointers into them.
void toRows(const std::vector<std::uint32_t>& picture, int width, int height,
            std::vector<png_byte>& rgb, std::vector<png_bytep>& rows) {
    const auto w = static_cast<std::size_t>(width);
    rgb.resize(picture.size() * 3);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        // The casts keep the low eight bits, so 0x123456 gives 12, 34, 56 and anything above bit
        // 23 is dropped.
        rgb[3 * i] = static_cast<png_byte>(picture[i] >> 16);
        rgb[3 * i + 1] = static_cast<png_byte>(picture[i] >> 8);
        rgb[3 * i + 2] = static_cast<png_byte>(picture[i]);
    }
    rows.resize(static_cast<std::size_t>(height));
    // The pointers aim into rgb, which must not be resized and must outlive the encoding.
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = rgb.data() + y * w * 3;
}

}  // namespace

bool writePng(const std::vector<std::uint32_t>& picture, int width, int height,
              const std::string& path) {
    std::vector<png_byte> rgb;
    std::vector<png_bytep> rows;
    toRows(picture, width, height, rgb, rows);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = encode(file, nullptr, rows, width, height);
    // fclose comes first in the expression so that the file is closed even after a failed encode;
    // its result counts because buffered bytes may only fail to be written here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

bool encodePng(const std::vector<std::uint32_t>& picture, int width, int height, std::string& out) {
    // Each row pointer needs a full row of pixels behind it; surplus pixels are ignored.
    if (width <= 0 || height <= 0 ||
        picture.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    std::vector<png_byte> rgb;
    std::vector<png_bytep> rows;
    toRows(picture, width, height, rgb, rows);
    // The encoder appends, so old content has to go first; after a failure the partial picture is
    // cleared too.
    out.clear();
    if (encode(nullptr, &out, rows, width, height)) return true;
    out.clear();
    return false;
}

}  // namespace base
