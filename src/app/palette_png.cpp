#include "app/palette_png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

struct WriteErrors {
    std::jmp_buf recovery;
    std::string message;
    int writeErrno = 0;  // what the failed write said, as libpng's own message does not
};

void onError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<WriteErrors*>(png_get_error_ptr(png));
    errors->message = message;
    errors->writeErrno = errno;
    std::longjmp(errors->recovery, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Everything libpng touches after setjmp lives in this function's caller or
// is reached through pointers that do not change, so the jump back is safe.
bool encode(std::FILE* file, const std::uint8_t* indices, int width, int height, const std::uint8_t* palette,
            WriteErrors& errors) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, onError, onWarning);
    if (!png) {
        errors.message = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        errors.message = "libpng could not start";
        return false;
    }
    if (setjmp(errors.recovery)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    for (int i = 0; i < 256; ++i) {
        entries[i] = png_color{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    }
    png_set_PLTE(png, info, entries, 256);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string encodePalettePng(std::FILE* file, const std::uint8_t* indices, int width, int height,
                             const std::uint8_t* palette) {
    WriteErrors errors;
    if (encode(file, indices, width, height, palette, errors)) return {};
    // A full disk or a file-size limit: the file's own reason, not libpng's "Write Error".
    if (std::ferror(file) && errors.writeErrno != 0) return std::strerror(errors.writeErrno);
    return errors.message;
}

std::string writePalettePng(const char* path, const std::uint8_t* indices, int width, int height,
                            const std::uint8_t* palette) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return std::strerror(errno);
    WriteErrors errors;
    const bool encoded = encode(file, indices, width, height, palette, errors);
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int savedErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (encoded && flushed && closed) return {};
    std::remove(path);
    if (!encoded) return errors.message;
    return std::strerror(flushed ? errno : savedErrno);
}
