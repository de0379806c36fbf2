// What the running demo costs the machine: CPU seconds per wall second over a
// few seconds of the frame loop paced by the emulated 70 Hz retrace.
// Target: below 0.02. A presenter is a case of its own: one BENCHMARK_CAPTURE
// with the function that opens it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "frame_loop_run.h"

namespace {

// Headless, standard input is the keyboard: an open pipe with nothing in it
// means no key, whatever the bench was started with.
class QuietInput {
public:
    QuietInput() : saved_(dup(0)) {
        if (pipe(pipe_) == 0) dup2(pipe_[0], 0);
    }
    ~QuietInput() {
        dup2(saved_, 0);
        close(saved_);
        close(pipe_[0]);
        close(pipe_[1]);
    }

private:
    int saved_;
    int pipe_[2] = {-1, -1};
};

constexpr double kRunSeconds = 3.0;

void frameLoopCost(benchmark::State& state, std::unique_ptr<pc::Presenter> (*open)()) {
    QuietInput quiet;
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

}  // namespace
