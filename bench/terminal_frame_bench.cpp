// What a terminal refresh costs: turning a picture into cells and the changed
// cells into bytes, for a full redraw and for a picture that moves a little
// each refresh; and the whole frame loop on the terminal presenter, where the
// bench runs in a terminal (it draws there for a few seconds).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "../tests/picture_data.h"
#include "frame_loop_run.h"
#include "platform/presenter.h"
#include "platform/terminal/cell_encoder.h"
#include "platform/terminal/terminal_write_counts.h"

namespace {

// Diagonal bands of every colour, shifted by `step` pixels: most of the
// picture changes from one step to the next, as with a spinning object.
void drawBands(PictureData& data, int step) {
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) data.pixels[y * 320 + x] = static_cast<std::uint8_t>((x + y + step) / 3);
    for (int i = 0; i < 256; ++i) {
        data.colours[3 * i] = static_cast<std::uint8_t>(i);
        data.colours[3 * i + 1] = static_cast<std::uint8_t>(i * 7);
        data.colours[3 * i + 2] = static_cast<std::uint8_t>(255 - i);
    }
}

void terminalRefresh(benchmark::State& state, pc::ColourDepth depth, bool fullRedraw) {
    const pc::TerminalFit fit = pc::fitTerminal(200, 60);
    PictureData data;
    pc::CellGrid shown = pc::CellGrid::unknown(200, 60), next;
    drawBands(data, 0);
    if (!fullRedraw) pc::pictureCells(data.picture(), fit, depth, shown);
    std::string out;
    std::size_t bytes = 0;
    int step = 0;
    for (auto _ : state) {
        drawBands(data, fullRedraw ? 0 : ++step);
        pc::pictureCells(data.picture(), fit, depth, next);
        out.clear();
        pc::encodeChanges(shown, next, depth, out);
        benchmark::DoNotOptimize(out.data());
        bytes += out.size();
        if (!fullRedraw) std::swap(shown, next);
    }
    state.counters["bytes_per_refresh"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(terminalRefresh, full_200x60_true_colour, pc::ColourDepth::trueColour, true);
BENCHMARK_CAPTURE(terminalRefresh, full_200x60_xterm256, pc::ColourDepth::xterm256, true);
BENCHMARK_CAPTURE(terminalRefresh, moving_200x60_true_colour, pc::ColourDepth::trueColour, false);
BENCHMARK_CAPTURE(terminalRefresh, moving_200x60_xterm256, pc::ColourDepth::xterm256, false);

constexpr double kTerminalRunSeconds = 3.0;

// The frame loop on a freshly opened terminal presenter for a few seconds,
// with what it cost and what the terminal was sent.
void runTerminalFrameLoop(benchmark::State& state) {
    FrameLoopCost cost{};
    const pc::TerminalWriteCounts before = pc::terminalWriteCounts();
    for (auto _ : state) {
        auto presenter = pc::openTerminalPresenter();
        if (!presenter) {
            state.SkipWithError("standard output is not a terminal");
            break;
        }
        cost = runFrameLoop(std::move(presenter), kTerminalRunSeconds);
    }
    const pc::TerminalWriteCounts after = pc::terminalWriteCounts();
    const double pictures = static_cast<double>(after.pictures - before.pictures);
    state.counters["cpu_per_wall_s"] = cost.cpuSecondsPerWallSecond;
    state.counters["frames_per_s"] = cost.framesPerSecond;
    // Pictures the terminal was sent completely, and their size: what it shows.
    state.counters["pictures_per_s"] = pictures / kTerminalRunSeconds;
    state.counters["bytes_per_picture"] = pictures > 0 ? static_cast<double>(after.bytes - before.bytes) / pictures : 0;
}

// Standard input an open, empty pipe: no key until the run's scripted one.
void terminalFrameLoopCost(benchmark::State& state) {
    const int savedInput = dup(0);
    int quiet[2];
    if (pipe(quiet) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    dup2(quiet[0], 0);
    runTerminalFrameLoop(state);
    dup2(savedInput, 0);
    close(savedInput);
    close(quiet[0]);
    close(quiet[1]);
}

BENCHMARK(terminalFrameLoopCost)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same with the terminal as the keyboard, so that the presenter asks it
// what it shows and draws the way it chooses (VORMISTALE_TERMINAL forces
// one): for terminals under a display, where no one types during the run.
void terminalModeFrameLoopCost(benchmark::State& state) {
    if (!isatty(0)) {
        state.SkipWithError("standard input is not a terminal");
        return;
    }
    runTerminalFrameLoop(state);
}

BENCHMARK(terminalModeFrameLoopCost)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
