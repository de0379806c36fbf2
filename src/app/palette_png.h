#pragma once
// Writes a picture of 8-bit palette indices as a palette PNG, index for
// index, with a palette of 256 RGB entries. Used by the frame-capture tool.
#include <cstdint>
#include <cstdio>
#include <string>

// Each returns an empty string on success, otherwise why the file could not be written.
// writePalettePng removes a file it could not finish.
std::string writePalettePng(const char* path, const std::uint8_t* indices, int width, int height,
                            const std::uint8_t* palette /* 256 x red, green, blue */);

// The same into a file already open for writing, left open; the caller
// flushes and closes it (and finds any error that is left to say then).
std::string encodePalettePng(std::FILE* file, const std::uint8_t* indices, int width, int height,
                             const std::uint8_t* palette);
