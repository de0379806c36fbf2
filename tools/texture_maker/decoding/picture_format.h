#pragma once
// Which of the formats the tool names a file is, from its first bytes alone.
// Only a file that passes here reaches a decoder, and only that format's.
#include <cstddef>
#include <cstdint>

enum class PictureFormat { unknown, png, jpeg, gif, bmp, tga };

inline constexpr std::size_t kSignatureBytes = 40;  // enough for each format's header test

PictureFormat pictureFormatOf(const std::uint8_t* head, std::size_t size);
