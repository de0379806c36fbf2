#include "platform/pc/colour_registers.h"

namespace pc {
namespace {

std::uint8_t entries[256][3];
unsigned writeIndex = 0;  // entry being filled
unsigned channel = 0;     // 0 red, 1 green, 2 blue

}  // namespace

void writeColourIndex(std::uint8_t index) {
    writeIndex = index;
    channel = 0;
}

void writeColourData(std::uint8_t level) {
    entries[writeIndex][channel] = level;
    if (++channel == 3) {
        channel = 0;
        writeIndex = (writeIndex + 1) & 0xFF;
    }
}

void resetColourRegisters() {
    for (auto& entry : entries) entry[0] = entry[1] = entry[2] = 0;
    writeIndex = 0;
    channel = 0;
}

std::uint8_t colourRegister(int index, int channelNumber) { return entries[index][channelNumber]; }

std::uint8_t displayedLevel(std::uint8_t level) {
    return static_cast<std::uint8_t>(((level & 63u) * 255u + 31u) / 63u);
}

void displayedColours(std::uint8_t* out) {
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) out[i * 3 + c] = displayedLevel(entries[i][c]);
}

}  // namespace pc
