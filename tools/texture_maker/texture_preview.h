#pragma once
// The demo's frame at one time with a given texture file, as a 320 x 200
// palette PNG like the frame-capture tool's.
#include <cstdint>
#include <string>

inline constexpr std::int64_t kPreviewTicks = 2386360;  // two seconds into the run

// Loads the texture through the demo's own loader and draws the frame with
// the scene's own steps. Returns an empty string on success, otherwise why not.
std::string writePreview(const char* texturePath, std::int64_t ticks, const char* previewPath);
