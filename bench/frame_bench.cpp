// One frame's work without the retrace wait, the scene's start-up, and beside
// them the floor no frame can beat: the buffer resets and the copy alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/scene.h"
#include "display/screen.h"
#include "platform/pc/vga.h"
#include "platform/presenter.h"
#include "render/render_state.h"
#include "scene_folder.h"

namespace {

constexpr std::int64_t kTicksPerFrame = 1193180 / 70;

// What the demo does for a frame, but for the wait for the retrace.
void drawWholeFrame(std::int64_t t) {
    prepareFrame(t);
    screen->clear();
    drawScene(t);
    std::memcpy(screen->vram, screen->buffer, 64000);
    benchmark::ClobberMemory();
}

void wholeFrame(benchmark::State& state) {
    TextureFolder folder;
    openScene();
    std::int64_t t = 0;
    for (auto _ : state) {
        drawWholeFrame(t);
        t += kTicksPerFrame;
    }
    closeScene();
}
BENCHMARK(wholeFrame)->Unit(benchmark::kMicrosecond);

double threadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

// The same frame as the running demo meets it: after a refresh's sleep, with
// whatever the sleep let go cold. Timed in CPU time, the sleep left out.
void wholeFrameAfterSleep(benchmark::State& state) {
    TextureFolder folder;
    openScene();
    std::int64_t t = 0;
    for (auto _ : state) {
        usleep(14000);
        const double start = threadCpuMicroseconds();
        drawWholeFrame(t);
        state.SetIterationTime((threadCpuMicroseconds() - start) * 1e-6);
        t += kTicksPerFrame;
    }
    closeScene();
}
BENCHMARK(wholeFrameAfterSleep)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

void sceneStartUp(benchmark::State& state) {
    TextureFolder folder;
    for (auto _ : state) {
        createScene();
        state.PauseTiming();
        destroyScene();
        state.ResumeTiming();
    }
}
BENCHMARK(sceneStartUp)->Unit(benchmark::kMillisecond);

// 64,000 bytes of back buffer and 128,000 of depth buffer reset, 64,000 copied.
void frameFloor(benchmark::State& state) {
    TextureFolder folder;
    openScene();
    for (auto _ : state) {
        std::memset(screen->buffer, 0, 64000);
        std::memset(depthBuffer, 0xFF, 128000);
        std::memcpy(screen->vram, screen->buffer, 64000);
        benchmark::ClobberMemory();
    }
    closeScene();
}
BENCHMARK(frameFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
