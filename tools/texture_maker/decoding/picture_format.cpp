#include "picture_format.h"

#include <cstring>
#include <initializer_list>

namespace {

bool starts(const std::uint8_t* head, std::size_t size, const char* magic, std::size_t length) {
    return size >= length && std::memcmp(head, magic, length) == 0;
}

// "BM", then a Windows or OS/2 header of one of the sizes they come in, one
// plane, and a depth that exists.
bool isBmp(const std::uint8_t* head, std::size_t size) {
    if (size < 30 || !starts(head, size, "BM", 2)) return false;
    const std::uint32_t header = le32(head + 14);
    if (header != 12 && header != 40 && header != 52 && header != 56 && header != 108 && header != 124) return false;
    const unsigned planes = le16(head + (header == 12 ? 22 : 26)), depth = le16(head + (header == 12 ? 24 : 28));
    return planes == 1 && (depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32);
}

// TGA has no magic number: its 18-byte header must describe a picture that
// exists, a colour-mapped one or a true-colour or grey one, raw or run-length.
bool isTga(const std::uint8_t* head, std::size_t size) {
    if (size < 18) return false;
    const unsigned mapType = head[1], type = head[2], mapDepth = head[7], depth = head[16];
    auto oneOf = [](unsigned v, std::initializer_list<unsigned> set) {
        for (unsigned s : set) if (v == s) return true;
        return false;
    };
    if (mapType == 1) {
        if (!oneOf(type, {1, 9}) || !oneOf(mapDepth, {8, 15, 16, 24, 32}) || !oneOf(depth, {8, 16})) return false;
    } else if (mapType == 0) {
        if (!oneOf(type, {2, 3, 10, 11}) || !oneOf(depth, {8, 15, 16, 24, 32})) return false;
    } else {
        return false;
    }
    return le16(head + 12) > 0 && le16(head + 14) > 0;
}

}  // namespace

PictureFormat pictureFormatOf(const std::uint8_t* head, std::size_t size) {
    if (starts(head, size, "\x89PNG\r\n\x1a\n", 8)) return PictureFormat::png;
    if (starts(head, size, "\xff\xd8\xff", 3)) return PictureFormat::jpeg;
    if (starts(head, size, "GIF87a", 6) || starts(head, size, "GIF89a", 6)) return PictureFormat::gif;
    if (isBmp(head, size)) return PictureFormat::bmp;
    if (isTga(head, size)) return PictureFormat::tga;
    return PictureFormat::unknown;
}
