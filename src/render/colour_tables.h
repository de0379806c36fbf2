#pragma once
// Colour tables: the light ramp and the shade table, derived from a palette
// of 256 RGB entries (768 bytes) by nearest-colour search.
#include <cstdint>

void fillLightRamp(std::uint8_t* ramp);  // 256 entries of 255 - |255 - 2i|
std::uint8_t nearestColor(const std::uint8_t* palette, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void buildShadeTable(const std::uint8_t* palette);  // fills the program-wide shadeTable
