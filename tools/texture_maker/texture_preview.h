#pragma once
// The demo's frame at one time with a given texture file, as a 320 x 200
// palette PNG like the frame-capture tool's.
#include <cstdint>
#include <cstdio>
#include <string>

inline constexpr std::int64_t kPreviewTicks = 2386360;  // two seconds into the run

// Loads the texture file's bytes (a PNG, as written) through the demo's own
// loader and draws the frame with the scene's own steps into `preview`.
// Returns an empty string on success, otherwise why not.
std::string writePreview(const std::string& texturePng, std::int64_t ticks, std::FILE* preview);
