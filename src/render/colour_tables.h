#pragma once
// Colour tables: the light ramp and the shade table, derived from a palette
// of 256 RGB entries (768 bytes) by nearest-colour search.
#include <cstdint>

void fillLightRamp(std::uint8_t* ramp);  // 256 entries of 255 - |255 - 2i|
std::uint8_t nearestColor(const std::uint8_t* palette, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void buildShadeTable(const std::uint8_t* palette);  // fills the program-wide shadeTable
// Fills the rows of the program-wide shadeTable that the 65536 texels read (a
// texel reads only its own colour's row) and sets every other row to 0.
void buildShadeTableFor(const std::uint8_t* palette, const std::uint8_t* texels);
