// The texture maker in the page's worker (web/maker/maker_worker.js): the
// pixels the browser decoded go in, a band of rows at a time, texture.png and
// its figures come out, made by the same steps as vormistale-texture with
// its --fit and --tile.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "app/palette_png.h"
#include "texture_maker/make_texture_from.h"
#include "texture_maker/picture_header.h"
#include "texture_maker/picture_reduction.h"

namespace {

constexpr const char* kMadeFile = "/texture.png";
// Rows a band holds: a few megabytes at most, the only copy of the pixels in
// this module (the whole picture would be 48 MB at 12 megapixels).
constexpr int kBandRows = 64;

struct Taking {
    int width = 0;
    Fit fit = Fit::cover;
    std::unique_ptr<ReducingPicture> picture;
    std::unique_ptr<std::uint8_t[]> band;
};

Taking taking;
MadeTexture made;
std::string failure;
PictureHeader header;
std::string refusal;

int distinctColours(const IndexedTexture& texture) {
    std::set<std::uint32_t> colours;
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* c = texture.palette + 3 * i;
        colours.insert(std::uint32_t{c[0]} << 16 | c[1] << 8 | c[2]);
    }
    return static_cast<int>(colours.size());
}

}  // namespace

extern "C" {

// The file's header, read before the browser decodes it: why the page does
// not take the picture (null: it goes on to be decoded), in words that follow
// "NAME: ", and whether it may have transparent pixels.
EMSCRIPTEN_KEEPALIVE const char* pageHeaderRefusal(const std::uint8_t* bytes, std::size_t size) {
    header = readPictureHeader(bytes, size);
    refusal = headerRefusal(header);
    return refusal.empty() ? nullptr : refusal.c_str();
}
EMSCRIPTEN_KEEPALIVE int pageHeaderMayHaveAlpha() { return header.mayHaveAlpha ? 1 : 0; }
// Why the page does not take the decoded picture of width x height pixels
// (null: it does), in the same words.
EMSCRIPTEN_KEEPALIVE const char* pageSizeRefusal(int width, int height) {
    refusal = sizeRefusal(width, height);
    return refusal.empty() ? nullptr : refusal.c_str();
}

// A picture of width x height pixels to come. Returns the band its 8-bit RGBA
// rows go into, kBandRows of them at a time (bandRows() says how many).
EMSCRIPTEN_KEEPALIVE std::uint8_t* beginPageTexture(int width, int height, int stretch) {
    taking.width = width;
    taking.fit = stretch ? Fit::stretch : Fit::cover;
    taking.picture = std::make_unique<ReducingPicture>(width, height, taking.fit);
    taking.band = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(width) * 4 * kBandRows);
    return taking.band.get();
}
EMSCRIPTEN_KEEPALIVE int bandRows() { return kBandRows; }

// The band holds rows first .. first + rows - 1.
EMSCRIPTEN_KEEPALIVE void addPageRows(int first, int rows) {
    const std::size_t row = static_cast<std::size_t>(taking.width) * 4;
    for (int i = 0; i < rows; ++i) taking.picture->addRow(first + i, 0, 1, taking.band.get() + i * row, taking.width, 4);
}

// Makes the texture of the picture given. Returns null when kMadeFile is
// written, otherwise what failed.
EMSCRIPTEN_KEEPALIVE const char* makePageTexture(int tile) {
    TextureRequest request;
    request.fit = taking.fit;
    request.tile = tile != 0;
    taking.band.reset();
    const LinearPicture picture = taking.picture->finish();
    taking.picture.reset();
    failure = makeTextureFrom(picture, request, made);
    if (failure.empty()) {
        failure = writePalettePng(kMadeFile, made.texture.indices.data(), kTextureSide, kTextureSide,
                                  made.texture.palette);
    }
    return failure.empty() ? nullptr : failure.c_str();
}

// Of the texture just made, and of the plain way's from the same picture,
// which the choice of palette has already measured.
EMSCRIPTEN_KEEPALIVE double madeShadeError() { return made.figures.shadeError; }
EMSCRIPTEN_KEEPALIVE int madeColours() { return distinctColours(made.texture); }
EMSCRIPTEN_KEEPALIVE double plainShadeError() { return made.figures.plainShadeError; }

}  // extern "C"
