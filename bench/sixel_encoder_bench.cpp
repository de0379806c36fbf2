// The sixel encoder on the demo's own frames at 640 x 480: the bytes a
// picture and the time to write it, each picture whole (as after a resize,
// and as another encoder writes it), beside the encoder as it was before
// colours shared lines (line_per_colour_sixel), in the same run.
// bench/terminal_graphics.sh sets these beside libsixel's img2sixel on the
// same frames; with VORMISTALE_SIXEL_OUT=FILE the case at the window's corner
// also writes its 200 pictures to FILE, for a terminal to be timed on them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/picture_data.h"
#include "app/scene.h"
#include "display/screen.h"
#include "line_per_colour_sixel.h"
#include "platform/pc/colour_registers.h"
#include "platform/terminal/sixel_encoder.h"
#include "scene_folder.h"

namespace {

// As `vormistale-shot --frames 200 --fps 70` writes them.
constexpr int kFrames = 200;
constexpr std::int64_t kTicksPerSecond = 1193180;

const std::vector<PictureData>& demoFrames() {
    static const std::vector<PictureData> frames = [] {
        TextureFolder folder;
        openScene();
        std::vector<PictureData> drawn(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            const std::int64_t t = i * kTicksPerSecond / 70;
            prepareFrame(t);
            screen->clear();
            drawScene(t);
            std::memcpy(drawn[i].pixels.data(), screen->buffer, drawn[i].pixels.size());
            pc::displayedColours(drawn[i].colours.data());
        }
        closeScene();
        return drawn;
    }();
    return frames;
}

enum class Encoder { current, linePerColour };

// `box`: where the picture is in the terminal's window. Five rounds of the frames.
void sixelDemoFrames(benchmark::State& state, Encoder encoder, pc::PixelBox box, bool written) {
    const std::vector<PictureData>& frames = demoFrames();
    const pc::SixelColumns columns(box);
    const char* const outPath = written ? std::getenv("VORMISTALE_SIXEL_OUT") : nullptr;
    std::string out, all;  // one picture; all of them, for the file
    std::size_t bytes = 0, pictures = 0;
    for (auto _ : state) {
        const pc::Picture picture = frames[pictures++ % frames.size()].picture();
        out.clear();
        if (encoder == Encoder::current)
            pc::encodeSixel(picture, nullptr, box, columns, out);
        else
            encodeSixelLinePerColour(picture, box, columns, out);
        benchmark::DoNotOptimize(out.data());
        bytes += out.size();
    }
    state.counters["bytes_per_picture"] = static_cast<double>(bytes) / static_cast<double>(pictures);
    if (!outPath) return;
    for (const PictureData& frame : frames) pc::encodeSixel(frame.picture(), nullptr, box, columns, all);
    if (!(std::ofstream(outPath, std::ios::binary) << all)) state.SkipWithError("cannot write the pictures");
}

// 640 x 480 centred in xterm's 900 x 600 (100 x 40 cells of 9 x 15), and at
// the window's corner, as a plain image is drawn.
constexpr pc::PixelBox kInXterm{130, 60, 640, 480, 2}, kAtCorner{0, 0, 640, 480, 2};
constexpr int kRounds = 5 * kFrames;

BENCHMARK_CAPTURE(sixelDemoFrames, in_xterm_900x600, Encoder::current, kInXterm, false)
    ->Iterations(kRounds)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sixelDemoFrames, in_xterm_900x600_line_per_colour, Encoder::linePerColour, kInXterm, false)
    ->Iterations(kRounds)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sixelDemoFrames, at_corner, Encoder::current, kAtCorner, true)
    ->Iterations(kRounds)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sixelDemoFrames, at_corner_line_per_colour, Encoder::linePerColour, kAtCorner, false)
    ->Iterations(kRounds)->Unit(benchmark::kMicrosecond);

}  // namespace
