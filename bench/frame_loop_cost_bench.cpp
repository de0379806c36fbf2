// What the running demo costs the machine: CPU seconds per wall second over a
// few seconds of the frame loop paced by the emulated 70 Hz retrace.
// Target: below 0.02. A presenter is a case of its own: one BENCHMARK_CAPTURE
// with the function that opens it.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "../tests/standard_input.h"
#include "frame_loop_run.h"

namespace {

// The finished demo shows a new picture every refresh; the scene here draws
// none yet, so this puts a moving pattern in front of the presenter instead.
class MovingPicture final : public pc::Presenter {
public:
    explicit MovingPicture(std::unique_ptr<pc::Presenter> shown) : shown_(std::move(shown)) {
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c) colours_[i * 3 + c] = static_cast<std::uint8_t>(i);
    }
    void show(const pc::Picture&) override {
        ++refresh_;
        for (int y = 0; y < pc::kPictureHeight; ++y)
            for (int x = 0; x < pc::kPictureWidth; ++x)
                pixels_[y * pc::kPictureWidth + x] = static_cast<std::uint8_t>(x + y + refresh_);
        shown_->show(pc::Picture{pixels_, colours_});
    }
    bool keyWaiting() override { return shown_->keyWaiting(); }

private:
    std::unique_ptr<pc::Presenter> shown_;
    unsigned refresh_ = 0;
    std::uint8_t pixels_[pc::kPictureWidth * pc::kPictureHeight];
    std::uint8_t colours_[256 * 3];
};

std::unique_ptr<pc::Presenter> openWindowWithMovingPicture() {
    auto window = pc::openWindowPresenter();
    if (!window) return nullptr;
    return std::make_unique<MovingPicture>(std::move(window));
}

constexpr double kRunSeconds = 3.0;

void frameLoopCost(benchmark::State& state, std::unique_ptr<pc::Presenter> (*open)()) {
    // Headless, standard input is the keyboard: an open pipe with nothing in
    // it means no key, whatever the bench was started with.
    PipedStandardInput quiet;
    FrameLoopCost cost{};
    for (auto _ : state) {
        auto presenter = open();
        if (!presenter) {
            state.SkipWithError("this presenter cannot be opened here");
            break;
        }
        cost = runFrameLoop(std::move(presenter), kRunSeconds);
    }
    state.counters["cpu_per_wall_s"] = cost.cpuSecondsPerWallSecond;
    state.counters["frames_per_s"] = cost.framesPerSecond;
}

BENCHMARK_CAPTURE(frameLoopCost, headless, pc::openHeadlessPresenter)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// These two need a display (DISPLAY, e.g. a private Xvfb); without one they are skipped.
BENCHMARK_CAPTURE(frameLoopCost, window, pc::openWindowPresenter)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK_CAPTURE(frameLoopCost, window_moving_picture, openWindowWithMovingPicture)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
