#include "texture_preview.h"

#include "app/palette_png.h"
#include "app/scene.h"
#include "display/screen.h"
#include "platform/pc/colour_registers.h"
#include "platform/pc/vga.h"
#include "platform/presenter.h"
#include "render/colour_tables.h"
#include "render/column.h"
#include "render/render_state.h"
#include "texture/texture.h"

namespace {

// The scene's start-up with this texture in place of the current folder's texture.png.
bool sceneWith(const std::string& texturePng) {
    // The loader only reads; fmemopen wants a buffer it could write.
    std::FILE* bytes = fmemopen(const_cast<char*>(texturePng.data()), texturePng.size(), "rb");
    texture = new Texture(bytes, "the texture");
    if (!texture->pixels || !texture->palette) return false;
    lightRamp = new std::uint8_t[256];
    fillLightRamp(lightRamp);
    shadeTable = new std::uint8_t[65536];
    buildShadeTable(texture->palette);
    depthBuffer = new std::uint16_t[320 * 200];
    buildColumnTables();
    return true;
}

}  // namespace

std::string writePreview(const std::string& texturePng, std::int64_t ticks, std::FILE* preview) {
    if (!sceneWith(texturePng)) {
        destroyScene();
        return "the demo cannot load the texture";
    }
    pc::usePresenter(pc::openHeadlessPresenter());
    screen = new Screen();
    uploadPalette();
    std::uint8_t rgb[768];  // the colour registers as the monitor shows them
    pc::displayedColours(rgb);
    prepareFrame(ticks);
    screen->clear();
    drawScene(ticks);
    std::string why = encodePalettePng(preview, screen->buffer, 320, 200, rgb);
    delete screen;
    screen = nullptr;
    destroyScene();
    return why;
}
