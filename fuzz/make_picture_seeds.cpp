// make-picture-seeds DIR: writes the picture fuzz target's seed corpus, made by
// the texture maker tests' own fixture code: a small sound file of each kind
// the maker reads, each way it is stored, and the files it must refuse.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "picture_fixtures.h"
#include "seed_corpus.h"

using namespace picture_fixture;

namespace {

Colour quadrantsOf(int width, int height) {
    return [=](int x, int y) { return quadrants(x, y, width, height); };
}

std::vector<std::pair<std::string, Bytes>> seeds() {
    const Colour q = quadrantsOf(16, 12);
    const Bytes exif = exifWithOrientation(6, false);
    const Bytes png = pngFile({16, 12, 2, 8, false, {}}, q), jpeg = jpegFile({16, 12, false, false, false, {}}, q);
    const Bytes progressive = jpegFile({16, 12, false, true, false, {}}, q), bmp = bmpFile(16, 12, 24, false, q);
    const Bytes gif = gifFile({16, 12, false, -1}), tga = tgaFile(16, 12, true, q);
    return {
        {"rgb.png", png},
        {"grey-1-bit.png", pngFile({16, 12, 0, 1, false, {}}, q)},
        {"grey-alpha.png", pngFile({16, 12, 4, 8, false, {}}, q)},
        {"rgba-16-bit-interlaced.png", pngFile({16, 12, 6, 16, true, {}}, q)},
        {"exif.png", pngFile({16, 12, 2, 8, false, Bytes(exif.begin() + 6, exif.end())}, q)},
        {"cut.png", cut(png, png.size() / 2)},
        {"inflates-past-its-rows.png", rawPng(1, 1, 0, 8, deflated(1 << 16))},
        {"baseline.jpg", jpeg},
        {"progressive.jpg", progressive},
        {"grey.jpg", jpegFile({16, 12, true, false, false, {}}, q)},
        {"full-chroma.jpg", jpegFile({16, 12, false, false, true, {}}, q)},
        {"exif.jpg", jpegFile({16, 12, false, false, false, exif}, q)},
        {"xmp-then-exif.jpg", jpegFile({16, 12, false, false, false, exif, true}, q)},
        {"cmyk.jpg", jpegFile({16, 12, false, false, false, {}, false, true}, q)},
        {"exif-big-endian.jpg", jpegFile({16, 12, false, false, false, exifWithOrientation(8, true)}, q)},
        {"header-only.jpg", jpegHeaderOnly(jpeg)},
        {"many-scans.jpg", withScansRepeated(progressive, 120)},
        {"nine-bytes.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x05, 0x00, 0x00, 0x00}},
        {"cut.jpg", cut(jpeg, jpeg.size() / 2)},
        {"plain.gif", gif},
        {"gif87a.gif", [&] { Bytes b = gif; b[4] = '7'; return b; }()},
        {"interlaced.gif", gifFile({16, 12, true, -1})},
        {"transparent.gif", gifFile({16, 12, false, 2})},
        {"cut.gif", cut(gif, gif.size() / 2)},
        {"cut-after-frame-header.gif", cut(gif, 35)},
        {"bottom-up.bmp", bmp},
        {"top-down.bmp", bmpFile(16, 12, 24, true, q)},
        {"32-bit.bmp", bmpFile(16, 12, 32, false, q)},
        {"cut.bmp", cut(bmp, bmp.size() / 2)},
        {"huge-stated.bmp", bmpStatingAHugeSize()},
        {"raw.tga", tgaFile(16, 12, false, q)},
        {"run-length.tga", tga},
        {"cut.tga", cut(tga, tga.size() / 2)},
        {"pgm-16-bit.pgm", text("P5\n2 2\n65535\n\x01\x02\x03\x04\x05\x06\x07\x08")},
        {"radiance.hdr", text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n")},
        {"text.txt", text("not a picture\n")},
        {"empty", {}},
    };
}

}  // namespace

int main(int argc, char** argv) {
    return writeSeedCorpus(argc, argv, "make-picture-seeds",
                           "make-picture-seeds DIR  (writes the picture fuzz target's seed corpus into DIR)", seeds(),
                           "");
}
