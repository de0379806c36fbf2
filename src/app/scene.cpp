#include "app/scene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdio_ext.h>

#include "app/texture_use.h"
#include "display/screen.h"
#include "render/colour_tables.h"
#include "render/column.h"
#include "render/render_state.h"
#include "texture/texture.h"
#include "texture/texture_source.h"

namespace {

constexpr int kFramePixels = 320 * 200;
constexpr std::int64_t kTicksPerTextureRow = 31456;

// The loader's own messages ("couldn't read", "not a png?") go to stdout with
// no line end. Nothing else writes stdout before the display opens, so the
// stream's buffer coming into use during the load means such a message stands
// unfinished; the reason for the refusal then starts on a line of its own.
bool stdoutInUse() { return __fbufsize(stdout) > 0; }

void endLoaderLine(bool stdoutUsedBefore) {
    if (!stdoutUsedBefore && stdoutInUse()) std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Everything after the load reads all 65536 texels and all 768 palette bytes,
// so a texture that lacks either ends the run before any table is built and
// before the display changes.
[[noreturn]] void refuseTexture(const char* programName, const char* fileName, bool stdoutUsedBefore) {
    const char* why = texture->pixels ? "no palette was loaded from it" : "no image was loaded from it";
    delete texture;
    texture = nullptr;
    endLoaderLine(stdoutUsedBefore);
    std::fprintf(stderr,
                 "%s: %s cannot be used: %s (it must be a complete 8-bit palette PNG, 256 pixels wide)\n",
                 programName, fileName, why);
    std::exit(1);
}

}  // namespace

void createScene(const char* programName) {
    const bool stdoutUsedBefore = stdoutInUse();
    texture = openTexture("texture.png");
    if (!textureUsable(*texture)) refuseTexture(programName, "texture.png", stdoutUsedBefore);
    createScene(texture);
}

void createScene(Texture* loaded) {
    texture = loaded;
    lightRamp = new std::uint8_t[256];
    fillLightRamp(lightRamp);
    shadeTable = new std::uint8_t[65536];
    buildShadeTableFor(texture->palette, texture->pixels);
    depthBuffer = new std::uint16_t[kFramePixels];  // every frame resets it
    buildColumnTables();
}

// The colour registers take 6-bit levels: the two low bits of each 8-bit level go.
void uploadPalette() {
    const std::uint8_t* entry = texture->palette;
    for (int index = 0; index < 256; ++index, entry += 3) {
        screen->setColor(static_cast<std::uint8_t>(index), entry[0] >> 2, entry[1] >> 2, entry[2] >> 2);
    }
}

void prepareFrame(std::int64_t t) {
    std::memset(depthBuffer, 0xFF, kFramePixels * sizeof *depthBuffer);  // 0xFFFF: farthest
    textureScroll = static_cast<std::int32_t>(static_cast<std::uint32_t>(t / kTicksPerTextureRow));
}

void drawScene(std::int64_t t) { drawColumn(t); }

void destroyScene() {
    delete texture;
    texture = nullptr;
    delete[] depthBuffer;
    depthBuffer = nullptr;
    delete[] shadeTable;
    shadeTable = nullptr;
    delete[] lightRamp;
    lightRamp = nullptr;
}
