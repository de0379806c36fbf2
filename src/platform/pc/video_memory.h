#pragma once
// The 64 KiB VGA graphics window at emulated physical address 0xA0000.
//
// The program reaches it like a DOS program under a DPMI host: with direct
// access on, physical address p is at linear address p - segmentBase(). With
// direct access off the program's view is unmapped (PROT_NONE), so a stray
// write faults. The adapter (the refresh) reads the same memory through a view
// of its own, which is always readable.
#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr std::uintptr_t kVideoWindowAddress = 0xA0000;
inline constexpr std::size_t kVideoWindowSize = 0x10000;

void setDirectAccess(bool on);
bool directAccessOn();
// The linear base of the program's segments: the program's pointer to
// physical p is p - segmentBase(), in pointer-width unsigned arithmetic.
std::uintptr_t segmentBase();

// The adapter's view of the window, for the refresh.
const std::uint8_t* adapterVideoMemory();
// What a mode set does to the window: every byte 0.
void clearVideoMemory();

}  // namespace pc
