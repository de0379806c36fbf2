#pragma once
// The frame-capture tool's clip: the demo's frames from a start time on, as
// an animated GIF that plays at the demo's own speed. Frame k is shown for
// `delay` centiseconds and holds the picture at
//   from + floor(c_k x 1193180 / 100) ticks, c_k = k x delay,
// the centiseconds the frames before it are shown for.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

struct GifClip {
    std::int64_t from = 0;          // ticks of the first frame
    std::int64_t centiseconds = 0;  // how long the clip lasts, at least 1
    int delay = 2;                  // centiseconds a frame, 2 to 65535
};

constexpr int kClipWidth = 320, kClipHeight = 200;

// The frames that start within the clip's length.
std::int64_t clipFrameCount(const GifClip& clip);
std::int64_t clipFrameTicks(const GifClip& clip, std::int64_t frame);
// Whether every frame's ticks are a signed 64-bit number.
bool clipFitsClock(const GifClip& clip);

// The picture of palette indices (kClipWidth x kClipHeight) at the given ticks.
using FrameAt = std::function<const std::uint8_t*(std::int64_t ticks)>;

// Told after each frame is written: how many are, of how many.
using FramesDone = std::function<void(std::int64_t done, std::int64_t total)>;

// Writes the clip to `file` in `palette`'s colours (256 x RGB), with progress
// on a terminal (and to `done`, if given). Returns an empty string on
// success, otherwise why it could not be written.
std::string writeGifClip(const GifClip& clip, const std::uint8_t* palette, const FrameAt& frameAt, std::FILE* file,
                         const FramesDone& done = nullptr);
