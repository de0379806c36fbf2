#pragma once
// Input status register 1 of the VGA (port 0x3DA): bit 3 is set while the
// vertical retrace pulse is on. Reading it also paces the program's retrace
// wait: a read made while the retrace is far away sleeps toward it.
#include <cstdint>

namespace pc {

std::uint8_t readInputStatus();

// The display brought up to now by the host, while the program sleeps (the
// page, at each of its animation frames), but never past the start of the
// pulse a sleeping read waits for: the program copies its frame when it
// wakes, as if its read had seen the pulse begin, and the refreshes after
// that start show the new frame.
void refreshDisplayWhileAsleep();

}  // namespace pc
