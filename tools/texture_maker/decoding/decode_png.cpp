// PNG through libpng, a row at a time (a pass at a time, interlaced) into
// the kept picture, so that no whole picture is ever held.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>

#include "picture_decoders.h"
#include "picture_limits.h"

namespace {

struct Reading {
    Decoding* decoding = nullptr;
    std::string why;      // libpng's words for its failure
    std::string refused;  // or this tool's
    bool interlaced = false, deep = false;
    int channels = 0;
    png_uint_32 width = 0, rowsLeft = 0;
    png_byte block[1 << 16];
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    static_cast<Reading*>(png_get_error_ptr(png))->why = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}  // a warning leaves a picture that is still sound

// Every ancillary chunk but transparency and EXIF goes unread: colour
// profiles, gamma and text would only be parsed (and decompressed) to be
// ignored, as the picture is taken as sRGB.
void limit(png_structp png) {
    png_set_user_limits(png, kMostPixels, kMostPixels);
    png_set_chunk_cache_max(png, 64);
    png_set_chunk_malloc_max(png, 1 << 20);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // The reader that is handed blocks has no handler of its own for eXIf.
    static const png_byte kExif[] = "eXIf";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kExif, 1);
}

int onChunk(png_structp png, png_unknown_chunkp chunk) {
    auto& decoding = *static_cast<Reading*>(png_get_user_chunk_ptr(png))->decoding;
    if (std::memcmp(chunk->name, "eXIf", 4) == 0 && decoding.exif.empty()) {
        static const char kHeader[] = "Exif\0";
        decoding.exif.assign(kHeader, kHeader + 6);
        decoding.exif.insert(decoding.exif.end(), chunk->data, chunk->data + chunk->size);
    }
    return 1;  // taken: nothing is kept for later
}

// Grey, grey and alpha, RGB or RGBA at 8 or 16 bits, 16-bit samples in the
// machine's order; palettes, small depths and tRNS expanded.
void normalise(png_structp png, png_infop info) {
    png_set_expand(png);
    if (png_get_bit_depth(png, info) == 16) png_set_swap(png);
    png_read_update_info(png, info);
}

// The rows of every pass a picture of this size has.
png_uint_32 rowsIn(png_uint_32 width, png_uint_32 height, bool interlaced) {
    if (!interlaced) return height;
    png_uint_32 rows = 0;
    for (int pass = 0; pass < 7; ++pass) {
        if (PNG_PASS_COLS(width, pass) != 0) rows += PNG_PASS_ROWS(height, pass);
    }
    return rows;
}

void onInfo(png_structp png, png_infop info) {
    auto& reading = *static_cast<Reading*>(png_get_progressive_ptr(png));
    Decoding& decoding = *reading.decoding;
    reading.refused = decoding.start(png_get_image_width(png, info), png_get_image_height(png, info));
    if (!reading.refused.empty()) png_error(png, reading.refused.c_str());  // no object that owns memory is left alive
    normalise(png, info);
    reading.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    reading.channels = png_get_channels(png, info);
    reading.deep = png_get_bit_depth(png, info) == 16;
    reading.width = png_get_image_width(png, info);
    reading.rowsLeft = rowsIn(png_get_image_width(png, info), png_get_image_height(png, info), reading.interlaced);
}

// Each pass of an interlaced picture is a smaller picture of its own: its
// rows and columns land every so many on the whole one's.
void onRow(png_structp png, png_bytep row, png_uint_32 number, int pass) {
    auto& reading = *static_cast<Reading*>(png_get_progressive_ptr(png));
    Decoding& decoding = *reading.decoding;
    if (row == nullptr || reading.rowsLeft == 0) return;
    const png_uint_32 width = reading.width;
    const int columns = static_cast<int>(reading.interlaced ? PNG_PASS_COLS(width, pass) : width);
    const int first = reading.interlaced ? PNG_PASS_START_COL(pass) : 0;
    const int step = reading.interlaced ? 1 << PNG_PASS_COL_SHIFT(pass) : 1;
    const int y = static_cast<int>(reading.interlaced ? PNG_ROW_FROM_PASS_ROW(number, pass) : number);
    if (reading.deep) {
        decoding.picture->addRow(y, first, step, reinterpret_cast<const std::uint16_t*>(row), columns, reading.channels);
    } else {
        decoding.picture->addRow(y, first, step, row, columns, reading.channels);
    }
    --reading.rowsLeft;
    if (decoding.overTime(columns)) {
        reading.refused = decoding.tookTooLong();
        png_error(png, reading.refused.c_str());
    }
}

}  // namespace

// libpng's reader that is handed the file a block at a time: it stops
// inflating as soon as the last row is out, where the reader that pulls the
// bytes itself would inflate whatever surplus a hostile file adds after it.
// What follows the image data is not read at all: nothing there changes the picture.
std::string decodePng(Decoding& decoding) {
    // libpng calls a header of no pixels invalid; its width and height say so first.
    png_byte head[24] = {};
    if (decoding.input.peek(head, sizeof head) == sizeof head && std::memcmp(head + 12, "IHDR", 4) == 0 &&
        (png_get_uint_32(head + 16) == 0 || png_get_uint_32(head + 20) == 0)) {
        return Decoding::check(0, 0);
    }
    auto reading = std::make_unique<Reading>();
    reading->decoding = &decoding;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reading.get(), onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return "out of memory";
    }
    std::string why;
    if (setjmp(png_jmpbuf(png)) == 0) {
        limit(png);
        png_set_read_user_chunk_fn(png, reading.get(), onChunk);
        png_set_progressive_read_fn(png, reading.get(), onInfo, onRow, nullptr);
        while (decoding.picture == nullptr || reading->rowsLeft > 0) {
            const std::size_t got = decoding.input.readAhead(reading->block, sizeof reading->block);
            if (got == 0) {
                why = decoding.failed(kCutShort);
                break;
            }
            png_process_data(png, info, reading->block, got);
            // Chunks without end from a pipe are read no longer than rows would be.
            if (decoding.overTime(static_cast<long long>(got))) {
                why = decoding.tookTooLong();
                break;
            }
        }
    } else {
        why = !reading->refused.empty() ? reading->refused : decoding.failed(reading->why);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return why;
}
