#pragma once
// Writes a picture of 8-bit palette indices as a palette PNG, index for
// index, with a palette of 256 RGB entries. Used by the frame-capture tool.
#include <cstdint>
#include <string>

// Returns an empty string on success, otherwise why the file could not be written.
std::string writePalettePng(const char* path, const std::uint8_t* indices, int width, int height,
                            const std::uint8_t* palette /* 256 x red, green, blue */);
