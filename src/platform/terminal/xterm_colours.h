#pragma once
// xterm's 256-colour palette, for terminals that do not take 24-bit colour.
// Entries 0 to 15 are left out: each terminal and theme sets them its own way,
// while the 6 x 6 x 6 cube (16 to 231) and the grey ramp (232 to 255) are the
// same everywhere.
#include <cstdint>

namespace pc {

struct Rgb {
    std::uint8_t red, green, blue;
};

// The colour xterm shows for entry `index` (16 to 255).
Rgb xtermColour(int index);

// The entry of the cube or the grey ramp nearest to `colour` (squared
// distance in RGB), 16 to 255.
int nearestXtermColour(Rgb colour);

}  // namespace pc
