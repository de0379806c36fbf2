#include "platform/pc/ports.h"

#include "platform/pc/colour_registers.h"
#include "platform/pc/input_status.h"
#include "platform/pc/tick_clock.h"
#include "platform/pc/vga.h"

namespace pc {

void outPort(std::uint16_t port, std::uint8_t value) {
    // A colour change must not reach a refresh that began before it.
    refreshDisplay();
    if (port == kColourIndexPort) writeColourIndex(value);
    if (port == kColourDataPort) writeColourData(value);
}

std::uint8_t inPort(std::uint16_t port) {
    if (port == kInputStatusPort) return readInputStatus();
    spendTime(kPortReadNanoseconds);
    return 0xFF;
}

}  // namespace pc
