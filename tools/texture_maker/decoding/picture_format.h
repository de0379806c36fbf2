#pragma once
// Which of the formats the tool names a file is, from its first bytes alone.
// Only a file that passes here reaches a decoder, and only that format's.
#include <cstddef>
#include <cstdint>

enum class PictureFormat { unknown, png, jpeg, gif, bmp, tga };

// Little-endian fields, as BMP and TGA headers hold them.
inline unsigned le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
inline std::uint32_t le32(const std::uint8_t* p) { return le16(p) | static_cast<std::uint32_t>(le16(p + 2)) << 16; }

inline constexpr std::size_t kSignatureBytes = 40;  // enough for each format's header test

PictureFormat pictureFormatOf(const std::uint8_t* head, std::size_t size);
