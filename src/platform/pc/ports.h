#pragma once
// The stand-in PC's I/O ports: the VGA colour registers (0x3C8 write index,
// 0x3C9 data) and input status register 1 (0x3DA, bit 3 set during the
// vertical retrace). Other ports read 0xFF and ignore writes.
#include <cstdint>

namespace pc {

inline constexpr std::uint16_t kColourIndexPort = 0x3C8;
inline constexpr std::uint16_t kColourDataPort = 0x3C9;
inline constexpr std::uint16_t kInputStatusPort = 0x3DA;
inline constexpr std::uint8_t kRetraceBit = 0x08;

// On the virtual clock a port read costs this long, like a read on the ISA bus.
inline constexpr std::int64_t kPortReadNanoseconds = 1000;

void outPort(std::uint16_t port, std::uint8_t value);
std::uint8_t inPort(std::uint16_t port);

}  // namespace pc
