// The demo in a web page: run after run, each started by a key, click or tap
// as running the program again would start it, with the report left on the
// page between runs. The page's folder holds texture.png, the default
// texture at first and then a file a person drops or picks: one the demo's
// loader takes as it is, or one the page's texture maker made from any other
// picture. For a file that is no picture the page says so and the default
// comes back. #t=TICKS in the address, on opening or typed in later, shows
// the frame at elapsed time TICKS, still, until a key, click or tap. The
// page's clip (web/clip.js) asks what the column shows now.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>

#include "app/driver.h"
#include "app/out_of_memory.h"
#include "app/scene.h"
#include "app/texture_use.h"
#include "display/screen.h"
#include "display/timer.h"
#include "platform/web/page.h"
#include "render/render_state.h"
#include "texture/builtin_texture.h"
#include "texture/texture.h"

namespace {

constexpr const char* kTextureFile = "texture.png";

std::int64_t stillTicks = 0;  // the still frame's time, while one is shown

void placeDefaultTexture() {
    std::FILE* file = std::fopen(kTextureFile, "wb");
    std::fwrite(builtinTexturePng, 1, builtinTexturePngSize, file);
    std::fclose(file);
}

// Whether the loader takes what load() loads, with its messages kept back.
template <typename Load>
bool usableInSilence(Load load) {
    pc::mutePageConsole(true);
    const bool usable = textureUsable(load());
    std::fflush(stdout);
    pc::mutePageConsole(false);
    return usable;
}

// The demo would end at once on a texture it cannot draw (the scene's own
// test, textureUsable); the page says so and goes on with the default texture instead. The file is loaded once in
// silence to decide, and once more for the messages when it is refused, so
// that a usable file's messages come once, from the demo's own load.
void vetDroppedTexture() {
    if (usableInSilence([] { return Texture(kTextureFile); })) return;
    { const Texture again(kTextureFile); }
    std::fflush(stdout);
    pc::endPageConsoleLine();
    std::fprintf(stderr,
                 "%s cannot be used; the default texture runs again "
                 "(a texture must be a complete 8-bit palette PNG, 256 pixels wide)\n",
                 kTextureFile);
    placeDefaultTexture();
}

// Whether the demo's loader takes the stream as a texture, said in silence:
// the page asks before it decides where a dropped file goes.
bool loaderTakes(std::FILE* stream) {
    return usableInSilence([stream] { return Texture(stream, kTextureFile); });
}

// The frame at `ticks`, drawn with the demo's own steps and left on the
// canvas until a key, click, tap, texture or another still frame comes; the
// report of a run before it goes.
void showStillFrame(std::int64_t ticks) {
    pc::clearPageConsole();
    stillTicks = ticks;
    createScene();
    screen = new Screen;
    uploadPalette();
    prepareFrame(ticks);
    screen->clear();
    drawScene(ticks);
    screen->flip();
    pc::showNextRefresh();
    pc::setPageState("still");
    pc::forgetPageInput();
    pc::waitForPageInput();
    stillTicks = 0;
    delete screen;
    screen = nullptr;
    destroyScene();
}

}  // namespace

extern "C" {

// The time of the picture the column shows now: the run's elapsed time, the
// still frame's, or 0 between runs.
EMSCRIPTEN_KEEPALIVE double pageClipTicks() { return static_cast<double>(timer ? timer->elapsed() : stillTicks); }

// The texture on the column: its 256 rows of 256 indices and its palette
// (768 bytes), or null between runs.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* pageClipTextureRows() { return texture ? texture->pixels : nullptr; }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* pageClipTexturePalette() { return texture ? texture->palette : nullptr; }

}  // extern "C"

int main() {
    installOutOfMemoryHandler();
    placeDefaultTexture();
    pc::setTextureTest(loaderTakes);
    for (;;) {
        if (const auto ticks = pc::stillFrameTicks()) {
            showStillFrame(*ticks);
            continue;
        }
        pc::clearPageConsole();
        switch (pc::placeDroppedTexture(kTextureFile)) {
        case pc::DroppedTexture::placed: vetDroppedTexture(); break;
        case pc::DroppedTexture::refused: placeDefaultTexture(); break;
        case pc::DroppedTexture::none: break;
        }
        pc::setPageState("running");
        runDemo(stdout);
        pc::setPageState("report");
        pc::forgetPageInput();
        pc::waitForPageInput();
    }
}
