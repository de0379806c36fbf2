// The whole load runs in the constructor, through libpng with its default
// error and warning handlers; a libpng error comes back to the recovery point
// in decode() by a long jump.
#include "texture/texture.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

constexpr png_uint_32 textureWidth = 256;
constexpr png_uint_32 fewestRows = 256;   // the rasterizer reads rows 0 to 255
constexpr png_uint_32 mostRows = 4096;    // keeps a hostile header from a huge allocation
constexpr int paletteEntries = 256;
// libpng's own defaults, set here so that no build of libpng can lift them:
// the most it may allocate for one chunk or a chunk's inflated data, and the
// most ancillary chunks it may keep.
constexpr png_alloc_size_t mostChunkBytes = 8000000;
constexpr png_uint_32 mostCachedChunks = 1000;

// The loader's own messages carry no line end; flushing keeps them ahead of
// libpng's messages, which go unbuffered to the error output.
void say(const char* message) {
    std::printf("%s", message);
    std::fflush(stdout);
}

// Names, in one line, what keeps the header from being a texture's; false
// when it is fit. Checked before the pixel block exists, so that every later
// reader of the block stays inside it.
bool refuseHeader(const char* name, png_uint_32 width, png_uint_32 height, int bitDepth,
                  int colourType, int interlace) {
    if (bitDepth != 8) {
        std::fprintf(stderr, "%s: bit depth %d; a texture must have bit depth 8\n", name, bitDepth);
    } else if (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_RGB_ALPHA) {
        // Rows of colour, which may come with a palette chunk all the same.
        std::fprintf(stderr, "%s: %s colour; a texture must be a palette image\n", name,
                     colourType == PNG_COLOR_TYPE_RGB ? "RGB" : "RGBA");
    } else if (width != textureWidth) {
        std::fprintf(stderr, "%s: %u pixels wide; a texture must be 256 wide\n", name,
                     static_cast<unsigned>(width));
    } else if (interlace != PNG_INTERLACE_NONE) {
        std::fprintf(stderr, "%s: interlaced; a texture must not be interlaced\n", name);
    } else if (height < fewestRows || height > mostRows) {
        std::fprintf(stderr, "%s: %u rows; a texture must have 256 to 4096 rows\n", name,
                     static_cast<unsigned>(height));
    } else {
        return false;
    }
    return true;
}

// A short palette fills the missing entries with black; nothing past the
// entries libpng holds is read.
void copyPalette(png_structp png, png_infop info, Texture& texture) {
    png_colorp entries = nullptr;
    int count = 0;
    if ((png_get_PLTE(png, info, &entries, &count) & PNG_INFO_PLTE) == 0) return;
    if (count > paletteEntries) count = paletteEntries;
    texture.palette = new std::uint8_t[paletteEntries * 3]();
    for (int i = 0; i < count; ++i) {
        texture.palette[3 * i] = entries[i].red;
        texture.palette[3 * i + 1] = entries[i].green;
        texture.palette[3 * i + 2] = entries[i].blue;
    }
}

// libpng keeps every ancillary chunk by default, and allocates a buffer of
// the size a chunk's length field claims before reading it: a 41-byte file
// can claim 2 GB. A texture uses none of these chunks, so all but the critical
// ones (and tRNS, which has its own small buffer) are read past unkept, their
// CRCs still checked; the limits stand for whatever libpng still allocates.
void boundChunkMemory(png_structp png) {
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png, mostChunkBytes);
    png_set_chunk_cache_max(png, mostCachedChunks);
}

// Everything after the recovery point. A libpng error leaves this function by
// a long jump, so it holds no object with a destructor; whatever it has
// stored in the texture by then stays there.
void readImage(png_structp png, png_infop info, Texture& texture, const char* name) {
    png_init_io(png, texture.file);
    png_set_sig_bytes(png, 4);
    boundChunkMemory(png);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (refuseHeader(name, width, height, bitDepth, colourType, interlace)) return;

    std::size_t rowBytes = png_get_rowbytes(png, info);
    texture.pixels = new std::uint8_t[std::size_t{height} * rowBytes];
    for (png_uint_32 r = 0; r < height; ++r) {
        png_read_row(png, texture.pixels + std::size_t{r} * rowBytes, nullptr);
    }
    png_read_end(png, info);
    copyPalette(png, info, texture);
}

// Owns the two libpng structures. They are set before the recovery point and
// never changed after it, so both are intact when an error jumps back.
void decode(Texture& texture, const char* name) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return;
    }
    if (setjmp(png_jmpbuf(png)) == 0) readImage(png, info, texture, name);
    png_destroy_read_struct(&png, &info, nullptr);
}

}  // namespace

Texture::Texture(const char* fileName) : Texture(pc::openRegularFile(fileName), fileName) {}

Texture::Texture(std::FILE* stream, const char* name) : Texture(pc::OpenedFile{stream}, name) {}

Texture::Texture(const pc::OpenedFile& opened, const char* name) {
    file = opened.stream;
    // Nothing can be read from a file that did not open; no stream is touched.
    // The reason follows the loader's own message, as libpng's messages do.
    if (file == nullptr) {
        say("couldn't read");
        if (opened.why != nullptr) std::fprintf(stderr, "%s: %s\n", name, opened.why);
        return;
    }
    // After a short read only the bytes that arrived are compared; libpng's
    // own read error follows in any case.
    png_byte signature[4] = {};
    std::size_t got = std::fread(signature, 1, 4, file);
    if (got < 4) say("couldn't read");
    if (got > 0 && png_sig_cmp(signature, 0, got) != 0) say("not a png?");

    decode(*this, name);
    std::fclose(file);
    file = nullptr;
}

Texture::Texture(const std::uint8_t* rows, const std::uint8_t* rgb)
    : pixels(new std::uint8_t[256 * 256]), palette(new std::uint8_t[paletteEntries * 3]) {
    std::memcpy(pixels, rows, 256 * 256);
    std::memcpy(palette, rgb, paletteEntries * 3);
}

Texture::~Texture() {
    if (pixels != nullptr) delete[] pixels;
    if (palette != nullptr) delete[] palette;
}
