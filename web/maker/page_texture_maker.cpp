// The texture maker in the page's worker (web/maker/maker_worker.js): the
// pixels the browser decoded go in, texture.png and its figures come out,
// made by the same steps as vormistale-texture with its --fit and --tile.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "app/palette_png.h"
#include "texture_maker/make_texture_from.h"
#include "texture_maker/rgba_picture.h"

namespace {

constexpr const char* kMadeFile = "/texture.png";

MadeTexture made;
std::string failure;

int paletteColours(const IndexedTexture& texture) {
    std::set<std::uint32_t> colours;
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* c = texture.palette + 3 * i;
        colours.insert(std::uint32_t{c[0]} << 16 | c[1] << 8 | c[2]);
    }
    return static_cast<int>(colours.size());
}

}  // namespace

extern "C" {

// rgba: width x height x 4 bytes from malloc, released here as soon as the
// picture is in linear light, which halves the most memory held at once.
// Returns null when kMadeFile is written, otherwise what failed.
EMSCRIPTEN_KEEPALIVE const char* makePageTexture(std::uint8_t* rgba, int width, int height, int stretch, int tile) {
    TextureRequest request;
    request.fit = stretch ? Fit::stretch : Fit::cover;
    request.tile = tile != 0;
    LinearPicture picture = linearFromRgba(rgba, width, height, request.fit);
    std::free(rgba);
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
EMSCRIPTEN_KEEPALIVE int madeColours() { return paletteColours(made.texture); }
EMSCRIPTEN_KEEPALIVE double plainShadeError() { return made.figures.plainShadeError; }

}  // extern "C"
