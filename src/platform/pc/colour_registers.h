#pragma once
// The VGA's 256 colour registers (the DAC): a write index, then red, green and
// blue, each write moving on; the index moves to the next entry after blue and
// wraps after 255. Levels are 6 bits: the bytes written are kept as they came,
// only their low 6 bits reach the screen.
#include <cstdint>

namespace pc {

void writeColourIndex(std::uint8_t index);  // port 0x3C8
void writeColourData(std::uint8_t level);   // port 0x3C9
// Every entry black and the index at 0, as after a mode set.
void resetColourRegisters();

// The byte last written to entry `index`, channel 0..2 (red, green, blue).
std::uint8_t colourRegister(int index, int channel);
// A 6-bit level as the nearest 8-bit level.
std::uint8_t displayedLevel(std::uint8_t level);
// All 256 entries as shown: 768 bytes, (red, green, blue) each.
void displayedColours(std::uint8_t* out);

}  // namespace pc
