#pragma once
// Picture files of every kind the texture maker reads, and of the kinds it
// must refuse, made in memory by the same libraries a user's programs write
// them with (libpng, libjpeg, giflib) or byte by byte where a file has to be
// wrong in a particular way. The tests and the picture fuzz target's seeds
// both come from here.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace picture_fixture {

using Bytes = std::vector<std::uint8_t>;
// The sRGB colour a fixture has at a pixel: red, green, blue, alpha.
using Colour = std::function<std::array<std::uint8_t, 4>(int x, int y)>;

// Four quadrants, red top left, green top right, blue bottom left, white
// bottom right: any turn or mirror of the picture shows.
std::array<std::uint8_t, 4> quadrants(int x, int y, int width, int height);

struct PngLayout {
    int width = 40, height = 30;
    int colourType = 2;  // PNG_COLOR_TYPE_RGB
    int bitDepth = 8;
    bool interlaced = false;
    Bytes exif;  // the eXIf chunk (TIFF), if any
};
Bytes pngFile(const PngLayout& layout, const Colour& colour);
// A PNG of the given header and image data, chunk by chunk (the data compressed as given).
Bytes rawPng(int width, int height, int colourType, int bitDepth, const Bytes& compressed);
Bytes deflated(std::size_t zeros);  // a zlib stream of that many zero bytes

struct JpegLayout {
    int width = 40, height = 30;
    bool grey = false, progressive = false;
    bool fullChroma = false;  // 4:4:4 rather than 4:2:0
    Bytes app1;               // an APP1 segment's data (EXIF), if any
    bool xmpFirst = false;    // an XMP block in an APP1 segment of its own before that one
    bool cmyk = false;        // CMYK as Photoshop writes it: inverted, with Adobe's marker
};
Bytes jpegFile(const JpegLayout& layout, const Colour& colour);
// An EXIF block ("Exif\0\0" and TIFF) holding only the orientation tag.
Bytes exifWithOrientation(int orientation, bool bigEndian);
// The file with its last scan given again, to scans in all.
Bytes withScansRepeated(const Bytes& progressiveJpeg, int scans);
// A JPEG's markers up to and including its start of scan, with no data after.
Bytes jpegHeaderOnly(const Bytes& jpeg);

struct GifLayout {
    int width = 40, height = 30;
    bool interlaced = false;
    int transparent = -1;  // the palette index taken as transparent
};
// Palette: index 0 red, 1 green, 2 blue, 3 white; the picture's quadrants.
Bytes gifFile(const GifLayout& layout);

Bytes bmpFile(int width, int height, int bitsPerPixel, bool topDown, const Colour& colour);
// A BMP header alone that states 2113929232 x 1095582055 pixels of 32 bits:
// the bytes such a picture needs do not fit in 64 bits.
Bytes bmpStatingAHugeSize();
Bytes tgaFile(int width, int height, bool runLength, const Colour& colour);

Bytes cut(Bytes bytes, std::size_t size);
Bytes text(const std::string& s);

}  // namespace picture_fixture
