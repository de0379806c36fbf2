#pragma once
// The timing of the VGA in mode 0x13: a 25.175 MHz pixel clock, 800 clocks a
// line, 449 lines a frame (70.086 Hz). Line 0 is the first line of the picture;
// the vertical retrace pulse covers lines 412 and 413, so the picture starts
// again 37 lines after each retrace begins. All positions are whole pixel
// clocks counted from the moment the mode was set, in integers only.
#include <cstdint>

namespace pc {

inline constexpr std::int64_t kPixelClockHz = 25175000;
inline constexpr std::int64_t kClocksPerLine = 800;
inline constexpr std::int64_t kLinesPerFrame = 449;
inline constexpr std::int64_t kClocksPerFrame = kClocksPerLine * kLinesPerFrame;  // 359200
inline constexpr std::int64_t kRetraceStartClock = 412 * kClocksPerLine;
inline constexpr std::int64_t kRetraceClocks = 2 * kClocksPerLine;  // 63.55 microseconds

// Pixel clocks that have passed `nanoseconds` after the mode was set (floor).
std::int64_t pixelClocksAt(std::int64_t nanoseconds);
// The first nanosecond at which `clocks` pixel clocks have passed.
std::int64_t nanosecondsAt(std::int64_t clocks);

// Whether the retrace pulse is on (input status bit 3).
bool inRetrace(std::int64_t nanoseconds);
// The first nanosecond of the next retrace pulse strictly after `nanoseconds`'s clock.
std::int64_t nextRetraceStart(std::int64_t nanoseconds);
// The first nanosecond after the pulse under way (or the last one) ends.
std::int64_t retraceEnd(std::int64_t nanoseconds);
// Number of the refresh (picture scan) under way; refresh n begins at frame n's line 0.
std::int64_t refreshNumber(std::int64_t nanoseconds);
// The first nanosecond of refresh n.
std::int64_t refreshStart(std::int64_t n);

}  // namespace pc
