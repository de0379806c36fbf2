#pragma once
// What a picture file says of itself before anything decodes it: its kind,
// its size in pixels, whether it may hold transparent pixels, and whether the
// file is whole, every part up to its end marker present. The page's texture
// maker refuses on this alone a picture too big, cut short or of a kind it
// does not take, before the browser decodes it: a browser decodes the whole
// picture before it tells its size, and a picture cut short becomes whatever
// part of it came.
#include <cstddef>
#include <cstdint>
#include <string>

enum class PictureKind { unknown, png, jpeg, gif, webp, bmp, avif, svg };
enum class PictureEnding { whole, cutShort, damaged };

struct PictureHeader {
    PictureKind kind = PictureKind::unknown;
    long long width = 0;  // 0 where the file states no size
    long long height = 0;
    PictureEnding ending = PictureEnding::damaged;
    bool mayHaveAlpha = true;
};

PictureHeader readPictureHeader(const std::uint8_t* bytes, std::size_t size);

// Why the page does not take a picture of this header, in words that follow
// "NAME: " ("the file is cut short"); empty when it goes on to be decoded.
std::string headerRefusal(const PictureHeader& header);
// The same words for a picture of width x height pixels beyond the most the
// page takes, as its decoder tells them; empty when it is within them.
std::string sizeRefusal(long long width, long long height);
