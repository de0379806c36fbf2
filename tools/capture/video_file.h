#pragma once
// The frame-capture tool's video file, through FFmpeg's libraries (a build
// without them has no video: VORMISTALE_VIDEO undefined). The container and
// its codec:
//   mp4   H.264 (libx264), 4:2:0, fragmented where the file cannot be sought
//   webm  VP9 (libvpx), 4:2:0
//   mkv   FFV1 in RGB: lossless, every pixel the colour the registers show
// Frame k's timestamp is k in the time base 1796 / 125875 s (video_clip.h),
// kept as it is where the container's own time base allows (mp4), else
// rounded to it (WebM and Matroska keep milliseconds).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "capture/gif_clip.h"
#include "capture/video_clip.h"

enum class VideoContainer { mp4, webm, mkv };

// The container a file name's extension (".mp4", ".webm", ".mkv") or a
// format name ("mp4", "webm", "mkv") asks for.
std::optional<VideoContainer> containerOfName(const std::string& name);
std::optional<VideoContainer> containerNamed(const std::string& format);

// Writes the clip to `file` in `palette`'s colours (256 x RGB), with progress
// on a terminal. Returns an empty string on success, otherwise why it could
// not be written.
std::string writeVideoClip(const VideoClip& clip, VideoContainer container, const std::uint8_t* palette,
                           const FrameAt& frameAt, std::FILE* file);
