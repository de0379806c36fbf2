#pragma once
// Input status register 1 of the VGA (port 0x3DA): bit 3 is set while the
// vertical retrace pulse is on. Reading it also paces the program's retrace
// wait: a read made while the retrace is far away sleeps toward it.
#include <cstdint>

namespace pc {

std::uint8_t readInputStatus();

}  // namespace pc
