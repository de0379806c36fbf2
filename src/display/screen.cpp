#include "display/screen.h"

#include <cstring>

#include "platform/pc/ports.h"
#include "platform/pc/vga.h"
#include "platform/pc/video_memory.h"

namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 200;
constexpr std::size_t kFrameBytes = kWidth * kHeight;

}  // namespace

Screen::Screen() {
    pc::setVideoMode(0x13);
    buffer = new std::uint8_t[kFrameBytes];
    std::memset(buffer, 0, kFrameBytes);
    pc::setDirectAccess(true);
    // Physical 0xA0000 as the program sees it once its segments span everything.
    vram = reinterpret_cast<std::uint8_t*>(pc::kVideoWindowAddress - pc::segmentBase());
    std::memset(vram, 0, kFrameBytes);
}

Screen::~Screen() {
    pc::setVideoMode(0x03);
    pc::setDirectAccess(false);
    delete[] buffer;
}

void Screen::setColor(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    pc::outPort(pc::kColourIndexPort, index);
    pc::outPort(pc::kColourDataPort, red);
    pc::outPort(pc::kColourDataPort, green);
    pc::outPort(pc::kColourDataPort, blue);
}

void Screen::clear() { std::memset(buffer, 0, kFrameBytes); }

void Screen::putPixel(std::uint32_t x, std::uint32_t y, std::uint8_t colour) {
    if (x <= kWidth - 1 && y <= kHeight - 1) buffer[y * kWidth + x] = colour;
}

void Screen::flip() {
    // Let a retrace under way end, so the copy begins at the very start of the next.
    while (pc::inPort(pc::kInputStatusPort) & pc::kRetraceBit) {
    }
    while (!(pc::inPort(pc::kInputStatusPort) & pc::kRetraceBit)) {
    }
    std::memcpy(vram, buffer, kFrameBytes);
}
