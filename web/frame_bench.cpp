// The frame's work in WebAssembly (node build-web/vormistale-frame-bench.js):
// prepare, clear, draw and the copy to video memory, as the native
// benchmark's wholeFrame measures it, over consecutive frames at 70 a
// second; beside it the column's own work and its two parts, and the floor
// of the same run, the buffer resets and the copy alone. Prints one line for
// each, in microseconds a frame.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/scene.h"
#include "display/screen.h"
#include "platform/pc/vga.h"
#include "platform/presenter.h"
#include "render/column.h"
#include "render/render_state.h"
#include "texture/builtin_texture.h"

namespace {

constexpr std::int64_t kTicksPerFrame = 1193180 / 70;
constexpr int kFrames = 2000;

// Each frame's work is called through a pointer, so that it stays a function
// of its own instead of being inlined into this loop: the engine replaces a
// function's first, quickly compiled code with its optimised code only for the
// calls after that, never while it runs, and this loop runs once. (In the
// page each frame comes back in through the refresh's wait and so runs the
// optimised code.)
using Work = void (*)(int);

void measure(const char* name, Work work) {
    Work volatile call = work;
    std::vector<double> micros;
    for (int i = -kFrames / 10; i < kFrames; ++i) {  // the first tenth warms the engine up
        const double start = emscripten_get_now();
        call(i);
        if (i >= 0) micros.push_back((emscripten_get_now() - start) * 1000.0);
    }
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros) sum += m;
    std::printf("%-12s mean %8.1f us   median %8.1f us   90%% %8.1f us   (%d frames)\n", name,
                sum / micros.size(), micros[micros.size() / 2], micros[micros.size() * 9 / 10], kFrames);
}

// One time's motion and row poses, for the column's two parts alone.
ColumnMotion fixedMotion;
RowPose fixedPoses[kColumnRows];

}  // namespace

int main() {
    // The scene reads texture.png from the current folder of the module's own file system.
    std::FILE* file = std::fopen("texture.png", "wb");
    std::fwrite(builtinTexturePng, 1, builtinTexturePngSize, file);
    std::fclose(file);
    pc::usePresenter(pc::openHeadlessPresenter());
    createScene();
    screen = new Screen();
    uploadPalette();
    measure("wholeFrame", [](int i) {
        const std::int64_t t = (i + kFrames) * kTicksPerFrame;
        prepareFrame(t);
        screen->clear();
        drawScene(t);
        std::memcpy(screen->vram, screen->buffer, 64000);
    });
    // The column's own work alone (time factors, row poses, turned
    // outlines, no spans), as the native columnFrame measures it.
    measure("columnFrame", [](int i) {
        const ColumnMotion motion = columnMotion((i + kFrames) * kTicksPerFrame);
        for (int y = 0; y < kColumnRows; ++y) {
            const RowPoints points = transformRow(rowPose(motion, y), y);
            volatile std::int32_t keep = points.pointX[0];
            (void)keep;
        }
    });
    // Its two parts, as the native transformRows and rowPoses measure them:
    // the turned outlines of one time's poses, and those poses.
    fixedMotion = columnMotion(12345678);
    for (int y = 0; y < kColumnRows; ++y) fixedPoses[y] = rowPose(fixedMotion, y);
    measure("transformRows", [](int) {
        for (int y = 0; y < kColumnRows; ++y) {
            const RowPoints points = transformRow(fixedPoses[y], y);
            volatile std::int32_t keep = points.pointX[0];
            (void)keep;
        }
    });
    measure("rowPoses", [](int) {
        for (int y = 0; y < kColumnRows; ++y) {
            volatile float keep = rowPose(fixedMotion, y).ca;
            (void)keep;
        }
    });
    measure("frameFloor", [](int) {
        std::memset(depthBuffer, 0xFF, 128000);
        screen->clear();
        std::memcpy(screen->vram, screen->buffer, 64000);
    });
    delete screen;
    destroyScene();
    return 0;
}
