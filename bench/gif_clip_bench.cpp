// The GIF capture's writer on five seconds of the demo at 50 frames a second,
// with and without the transparent index for unchanged pixels: the time a
// frame takes to code and the bytes of the whole clip. The frames are drawn
// once beforehand (from "texture.png" in the current directory, or the
// built-in texture), so only the coding is timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/scene.h"
#include "capture/animated_gif.h"
#include "capture/gif_clip.h"
#include "display/screen.h"
#include "platform/pc/colour_registers.h"
#include "platform/pc/vga.h"
#include "platform/presenter.h"

namespace {

struct DrawnClip {
    std::vector<std::vector<std::uint8_t>> frames;
    std::uint8_t palette[768];
};

const DrawnClip& fiveSeconds() {
    static const DrawnClip clip = [] {
        DrawnClip drawn;
        pc::usePresenter(pc::openHeadlessPresenter());
        createScene();
        screen = new Screen();
        uploadPalette();
        pc::displayedColours(drawn.palette);
        const GifClip timing{0, 500, 2};
        for (std::int64_t k = 0; k < clipFrameCount(timing); ++k) {
            const std::int64_t t = clipFrameTicks(timing, k);
            prepareFrame(t);
            screen->clear();
            drawScene(t);
            drawn.frames.emplace_back(screen->buffer, screen->buffer + 64000);
        }
        delete screen;
        screen = nullptr;
        destroyScene();
        return drawn;
    }();
    return clip;
}

void gifClip(benchmark::State& state) {
    const DrawnClip& clip = fiveSeconds();
    const AnimatedGif::Options options{state.range(0) != 0};
    long bytes = 0;
    for (auto _ : state) {
        std::FILE* file = std::tmpfile();
        AnimatedGif gif(file, kClipWidth, kClipHeight, clip.palette, options);
        bool written = gif.start().empty();
        for (const auto& frame : clip.frames) written = written && gif.addFrame(frame.data(), 2).empty();
        written = written && gif.finish().empty();
        bytes = std::ftell(file);
        std::fclose(file);
        if (!written) state.SkipWithError("the GIF could not be written");
    }
    state.counters["clip_bytes"] = static_cast<double>(bytes);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(clip.frames.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(gifClip)->ArgName("transparent_index")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
