#include "capture/gif_clip.h"

#include <limits>

#include "capture/animated_gif.h"
#include "capture/progress_bar.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 1193180;

// Centiseconds the frames before `frame` are shown for.
std::int64_t shownBefore(const GifClip& clip, std::int64_t frame) { return frame * clip.delay; }

}  // namespace

std::string writeGifClip(const GifClip& clip, const std::uint8_t* palette, const FrameAt& frameAt, std::FILE* file,
                         const FramesDone& done) {
    AnimatedGif gif(file, kClipWidth, kClipHeight, palette);
    std::string error = gif.start();
    const std::int64_t frames = clipFrameCount(clip);
    ProgressBar progress(frames);
    for (std::int64_t k = 0; k < frames && error.empty(); ++k) {
        error = gif.addFrame(frameAt(clipFrameTicks(clip, k)), clip.delay);
        progress.update(k + 1);
        if (done) done(k + 1, frames);
    }
    if (error.empty()) error = gif.finish();
    return error;
}

std::int64_t clipFrameCount(const GifClip& clip) { return (clip.centiseconds + clip.delay - 1) / clip.delay; }

std::int64_t clipFrameTicks(const GifClip& clip, std::int64_t frame) {
    return clip.from + shownBefore(clip, frame) * kTicksPerSecond / 100;
}

bool clipFitsClock(const GifClip& clip) {
    const std::int64_t last = shownBefore(clip, clipFrameCount(clip) - 1) * kTicksPerSecond / 100;
    return clip.from <= std::numeric_limits<std::int64_t>::max() - last;
}
