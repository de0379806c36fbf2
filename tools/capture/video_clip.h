#pragma once
// The frame-capture tool's video clip: the demo's frames at its own rate, one
// a refresh of the VGA's 70.086 Hz (359,200 pixel clocks of 25.175 MHz), from
// a start time on. Frame k is shown at k x 359200 / 25175000 seconds, which a
// container keeps exactly as k steps of the time base 1796 / 125875 s, and
// holds the picture at
//   from + floor(k x 359200 x 1193180 / 25175000) ticks.
#include <cstdint>

struct VideoClip {
    std::int64_t from = 0;          // ticks of the first frame
    std::int64_t centiseconds = 0;  // how long the clip lasts, at least 1
    int width = 1440, height = 1080;
};

// The time base in which frame k's time is exactly k (seconds).
constexpr int kVideoFrameSecondsNumerator = 1796, kVideoFrameSecondsDenominator = 125875;

// The frames that start within the clip's length.
std::int64_t videoFrameCount(const VideoClip& clip);
std::int64_t videoFrameTicks(const VideoClip& clip, std::int64_t frame);
// Whether every frame's ticks are a signed 64-bit number.
bool videoFitsClock(const VideoClip& clip);
