#include "capture/video_clip.h"

#include <limits>

#include "platform/pc/retrace_timing.h"
#include "platform/pc/tick_clock.h"

namespace {

// Ticks from the first frame to frame k; k x 359200 x 1193180 stays within
// 64 bits for any clip of at most an hour (about 252,000 frames).
std::int64_t ticksAfter(std::int64_t frame) {
    return frame * pc::kClocksPerFrame * pc::kTicksPerSecond / pc::kPixelClockHz;
}

}  // namespace

std::int64_t videoFrameCount(const VideoClip& clip) {
    // frame k starts within the clip while k x 1796 / 125875 < centiseconds / 100
    const std::int64_t limit = clip.centiseconds * kVideoFrameSecondsDenominator;
    const std::int64_t step = 100 * std::int64_t{kVideoFrameSecondsNumerator};
    return (limit + step - 1) / step;
}

std::int64_t videoFrameTicks(const VideoClip& clip, std::int64_t frame) { return clip.from + ticksAfter(frame); }

bool videoFitsClock(const VideoClip& clip) {
    return clip.from <= std::numeric_limits<std::int64_t>::max() - ticksAfter(videoFrameCount(clip) - 1);
}
