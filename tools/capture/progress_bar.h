#pragma once
// A one-line progress bar on the error output for long work, shown only when
// the error output is a terminal: "[#####.....]  120/500 frames, 8 s left",
// redrawn at most ten times a second and erased when the work is done, or
// when an ending signal cuts it short (ending_signals.h).
#include <chrono>
#include <cstdint>
#include <string>

// The line for `done` of `total` after `elapsed` seconds (no time left before
// the first item is done).
std::string progressLine(std::int64_t done, std::int64_t total, double elapsedSeconds);

class ProgressBar {
public:
    explicit ProgressBar(std::int64_t total);
    ~ProgressBar();  // erases the line
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(std::int64_t done);
    void erase();

private:
    using Clock = std::chrono::steady_clock;
    std::int64_t total_;
    bool shown_;  // on a terminal, and not yet erased
    Clock::time_point start_, lastDrawn_;
};
