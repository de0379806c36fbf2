// What the page's texture maker reads of a picture before the browser decodes
// it: the size from each format's header, and a file cut short or damaged
// told apart from a whole one, so that the page refuses them in one line.
#include <gtest/gtest.h>

#include "picture_fixtures.h"
#include "texture_maker/picture_header.h"

using namespace picture_fixture;

namespace {

// The size is captured by value, so the returned function stays usable after this call. The
// picture builders below ask it for the colour at each x, y.
Colour quadrantsOf(int width, int height) {
    return [=](int x, int y) { return quadrants(x, y, width, height); };
}

using Byte = std::uint8_t;

// Big-endian, as AVIF boxes store their numbers; WebP and its RIFF container need putLe32 instead.
// With the wrong one, a size of 8 would read as 0x08000000.
void putBe32(Bytes& b, std::uint32_t v) { b.insert(b.end(), {Byte(v >> 24), Byte(v >> 16), Byte(v >> 8), Byte(v)}); }
void putLe32(Bytes& b, std::uint32_t v) { b.insert(b.end(), {Byte(v), Byte(v >> 8), Byte(v >> 16), Byte(v >> 24)}); }
// Appends the characters alone, with no terminating zero, so a four-letter tag takes exactly four
// bytes.
void put(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// A WebP container holding one chunk (a lossless frame's header and a few
// bytes, as a real file begins), its stated size as given or the true one.
Bytes webp(const std::string& chunk, const Bytes& body, long stated = -1) {
    Bytes b;
    put(b, "RIFF");
    // The RIFF size leaves out its own 8-byte header but counts "WEBP" (4), the chunk's header
    // (8), its body and the pad byte. A 10-byte body gives 22 in a file of 30 bytes. Any negative
    // stated value asks for this true size.
    putLe32(b, stated >= 0 ? stated : static_cast<std::uint32_t>(4 + 8 + body.size() + (body.size() & 1)));
    put(b, "WEBP");
    put(b, chunk);
    // The chunk's own size leaves out the pad byte, though the container's size above counts it.
    putLe32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    // RIFF chunks start at even offsets, so an odd body gets one zero byte. The bodies made in
    // these tests are all 10 bytes long and need none.
    if (body.size() & 1) b.push_back(0);
    return b;
}
// A VP8L frame header: width and height less one in 14 bits each, the alpha bit.
Bytes losslessFrame(std::uint32_t width, std::uint32_t height, bool alpha) {
    Bytes b{0x2F};
    // Width fills bits 0 to 13, height bits 14 to 27, alpha bit 28, and the version bits above
    // stay 0. For 300 x 200 without alpha this is 299 | 199 << 14. Both sides must lie in 1 to
    // 16384: 0 would wrap round, and a greater width would spill into the height.
    putLe32(b, (width - 1) | (height - 1) << 14 | (alpha ? 1u : 0u) << 28);
    b.insert(b.end(), {1, 2, 3, 4, 5});
    return b;
}
// The body of a VP8X chunk: a flag byte with alpha at 0x10, three reserved bytes, then each side
// less one in 24 bits, little-endian. 20000 becomes 19999, or 1F 4E 00. A VP8L header's 14 bits
// could not hold that side, so the oversized WebP case uses this chunk.
Bytes canvasChunk(std::uint32_t width, std::uint32_t height, bool alpha) {
    Bytes b{Byte(alpha ? 0x10 : 0), 0, 0, 0};
    for (std::uint32_t v : {width - 1, height - 1}) b.insert(b.end(), {Byte(v), Byte(v >> 8), Byte(v >> 16)});
    return b;
}

// A box's size counts its own 8 bytes of size and type, so an empty body gives 8. Boxes nest by
// passing one box's result as the body of another.
Bytes box(const std::string& type, const Bytes& body) {
    Bytes b;
    putBe32(b, static_cast<std::uint32_t>(8 + body.size()));
    put(b, type);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
// Takes the left side by value and extends that copy, so a chain of + joins parts in order and
// leaves named operands unchanged.
Bytes operator+(Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }
// An AVIF's boxes as an encoder lays them out: ftyp, meta with the image's
// spatial extent among its properties and its item's place, then the coded
// data (300 bytes).
Bytes avif(std::uint32_t width, std::uint32_t height) {
    // The four zero bytes are the version and flags that come before the fields of this kind of
    // box.
    Bytes ispe{0, 0, 0, 0};
    putBe32(ispe, width);
    putBe32(ispe, height);
    Bytes brands;
    put(brands, "avif");
    putBe32(brands, 0);
    put(brands, "mif1miaf");
    // Builds all that precedes the coded data, given the offset at which the mdat box will start.
    const auto layout = [&](std::uint32_t dataAt) {
        // Version 0; offsets and lengths of 4 bytes, no base; one item of one extent.
        Bytes iloc{0, 0, 0, 0, 0x44, 0x00, 0, 1, 0, 1, 0, 0, 0, 1};
        // The extent's offset counts from the start of the file and points at the data itself, so
        // it skips the mdat box's 8-byte header.
        putBe32(iloc, dataAt + 8);
        putBe32(iloc, 300);
        const Bytes meta = Bytes{0, 0, 0, 0} + box("hdlr", Bytes(24, 0)) + box("iloc", iloc) +
                           box("iprp", box("ipco", box("ispe", ispe)));
        return box("ftyp", brands) + box("meta", meta);
    };
    // The offset depends on the head's length, and the head contains the offset. It is always
    // written in 4 bytes, so a first pass with 0 already has the final length: 134 bytes. The
    // second pass then states the data at 142, and its 300 bytes end at 442, exactly the file's
    // end.
    const Bytes head = layout(static_cast<std::uint32_t>(layout(0).size()));
    return head + box("mdat", Bytes(300, 7));
}

Bytes bmpRle8(bool ended) {
    Bytes b = bmpFile(4, 2, 8, false, quadrantsOf(4, 2));
    b[30] = 1;  // BI_RLE8: the pixels become runs
    // Drops the plain pixels and keeps what precedes them; bytes 10 and 11 are the low half of the
    // header's offset to the pixel data.
    b.resize(b[10] | b[11] << 8);
    // A run of four pixels of index 1, the end-of-line code 0 0, then a run of four of index 2:
    // both rows are complete even without the end code 0 1, so only that code tells the two
    // variants apart.
    b.insert(b.end(), {4, 1, 0, 0, 4, 2});
    if (ended) b.insert(b.end(), {0, 1});
    return b;
}

struct HeaderCase {
    const char* name;
    Bytes bytes;
    PictureKind kind;
    // Wide enough for a PNG side of 4294967295, which a signed 32-bit number cannot hold.
    long long width, height;
    PictureEnding ending;
    std::string refusal;  // what headerRefusal says, empty when it is taken
};

std::vector<HeaderCase> headerCases() {
    const Bytes png = pngFile({40, 30, 2, 8, false, {}}, quadrantsOf(40, 30));
    const Bytes jpeg = jpegFile({40, 30, false, false, false, {}}, quadrantsOf(40, 30));
    // Orientation 6 means a quarter turn for display, yet the table expects 40 x 30: the header
    // reports the size as stored, not as turned.
    const Bytes progressive = jpegFile({40, 30, false, true, false, exifWithOrientation(6, true)}, quadrantsOf(40, 30));
    const Bytes gif = gifFile({40, 30, false, -1});
    const Bytes bmp = bmpFile(40, 30, 24, false, quadrantsOf(40, 30));
    const Bytes lossless = webp("VP8L", losslessFrame(300, 200, false));
    using K = PictureKind;
    using E = PictureEnding;
    const auto whole = E::whole, cutShort = E::cutShort, damaged = E::damaged;
    const std::string cutLine = "the file is cut short";
    // Ending and refusal are separate expectations. A picture both too large and cut short has the
    // ending cutShort, but its refusal names the size. The cap is 8192 x 8192 = 67108864 pixels
    // and is itself accepted; one more row is refused. The small cuts remove exact end marks: 12
    // bytes for a PNG's IEND chunk, 2 for a JPEG's end marker, 1 for a GIF's trailer. The damaged
    // WebP states 12 container bytes, which leaves no room for its chunk's 10-byte body.
    return {
        {"a PNG", png, K::png, 40, 30, whole, ""},
        {"a PNG without its IEND", cut(png, png.size() - 12), K::png, 40, 30, cutShort, cutLine},
        {"a PNG cut in its data", cut(png, 60), K::png, 40, 30, cutShort, cutLine},
        {"a PNG of 20000 x 20000 pixels, its data cut off",
         cut(rawPng(20000, 20000, 0, 1, deflated(1000)), 40), K::png, 20000, 20000, cutShort,
         "20000 x 20000 pixels is more than the page takes (64 megapixels)"},
        {"a PNG stating 2^32 - 1 pixels a side", rawPng(-1, -1, 0, 1, deflated(10)), K::png, 4294967295LL,
         4294967295LL, whole, "4294967295 x 4294967295 pixels is more than the page takes (64 megapixels)"},
        {"a PNG one row over the cap", rawPng(8192, 8193, 0, 1, deflated(10)), K::png, 8192, 8193, whole,
         "8192 x 8193 pixels is more than the page takes (64 megapixels)"},
        {"a PNG of exactly 64 megapixels", rawPng(8192, 8192, 0, 1, deflated(10)), K::png, 8192, 8192, whole, ""},
        {"a JPEG", jpeg, K::jpeg, 40, 30, whole, ""},
        {"a progressive JPEG with EXIF", progressive, K::jpeg, 40, 30, whole, ""},
        {"a JPEG without its end marker", cut(jpeg, jpeg.size() - 2), K::jpeg, 40, 30, cutShort, cutLine},
        {"a JPEG cut in half", cut(jpeg, jpeg.size() / 2), K::jpeg, 40, 30, cutShort, cutLine},
        {"a progressive JPEG cut after its first scans", cut(progressive, progressive.size() * 2 / 3), K::jpeg, 40, 30,
         cutShort, cutLine},
        {"a JPEG's markers up to its scan", jpegHeaderOnly(jpeg), K::jpeg, 40, 30, cutShort, cutLine},
        {"a GIF", gif, K::gif, 40, 30, whole, ""},
        {"a GIF without its trailer", cut(gif, gif.size() - 1), K::gif, 40, 30, cutShort, cutLine},
        {"a GIF cut after its frame's header", cut(gif, 35), K::gif, 40, 30, cutShort, cutLine},
        {"a BMP", bmp, K::bmp, 40, 30, whole, ""},
        {"a top-down 32-bit BMP", bmpFile(40, 30, 32, true, quadrantsOf(40, 30)), K::bmp, 40, 30, whole, ""},
        {"a BMP short of one byte", cut(bmp, bmp.size() - 1), K::bmp, 40, 30, cutShort, cutLine},
        {"a BMP stating more bytes than 64 bits count", bmpStatingAHugeSize(), K::bmp, 2113929232, 1095582055,
         cutShort, "2113929232 x 1095582055 pixels is more than the page takes (64 megapixels)"},
        {"a run-length BMP", bmpRle8(true), K::bmp, 4, 2, whole, ""},
        {"a run-length BMP without its end code", bmpRle8(false), K::bmp, 4, 2, cutShort, cutLine},
        {"a lossless WebP", lossless, K::webp, 300, 200, whole, ""},
        {"a lossless WebP cut short", cut(lossless, lossless.size() - 3), K::webp, 300, 200, cutShort, cutLine},
        {"a WebP whose container states more than its chunks", webp("VP8L", losslessFrame(300, 200, true), 400),
         K::webp, 300, 200, cutShort, cutLine},
        {"a WebP whose chunk states more than its container",
         [&] { Bytes b = lossless; b[4] = 12; return b; }(), K::webp, 300, 200, damaged, "the file is damaged"},
        {"an extended WebP of 20000 x 20000", webp("VP8X", canvasChunk(20000, 20000, true)), K::webp, 20000, 20000,
         whole, "20000 x 20000 pixels is more than the page takes (64 megapixels)"},
        {"a lossy WebP's frame header",
         webp("VP8 ", Bytes{0x10, 0x02, 0, 0x9D, 0x01, 0x2A, 0x40, 0x01, 0xF0, 0x00}), K::webp, 320, 240, whole, ""},
        {"an AVIF", avif(4000, 3000), K::avif, 4000, 3000, whole, ""},
        {"an AVIF cut in its data", cut(avif(4000, 3000), avif(4000, 3000).size() - 10), K::avif, 4000, 3000, cutShort,
         cutLine},
        {"an AVIF of 20000 x 20000", avif(20000, 20000), K::avif, 20000, 20000, whole,
         "20000 x 20000 pixels is more than the page takes (64 megapixels)"},
        {"an SVG drawing", text("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>"),
         K::svg, 0, 0, damaged, "an SVG drawing, not a picture of pixels the page takes (PNG, JPEG, GIF, BMP, WebP, AVIF)"},
        {"a text file", text("hello, not a picture at all\n"), K::unknown, 0, 0, damaged,
         "not a picture the page takes (PNG, JPEG, GIF, BMP, WebP, AVIF)"},
        {"an empty file", {}, K::unknown, 0, 0, damaged, "not a picture the page takes (PNG, JPEG, GIF, BMP, WebP, AVIF)"},
    };
}

TEST(PictureHeader, TellsEachFormatsSizeAndWhetherTheFileIsWhole) {
    for (const HeaderCase& c : headerCases()) {
        // For the empty file the size is 0 and data() may be null, so the reader must check the
        // size before it touches a byte.
        const PictureHeader h = readPictureHeader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(h.kind, c.kind) << c.name;
        EXPECT_EQ(h.width, c.width) << c.name;
        EXPECT_EQ(h.height, c.height) << c.name;
        // For these two kinds the refusal rests on the kind, so the ending in their table rows is
        // only a filler and is not compared.
        if (c.kind != PictureKind::unknown && c.kind != PictureKind::svg) {
            EXPECT_EQ(h.ending, c.ending) << c.name;
        }
        EXPECT_EQ(headerRefusal(h), c.refusal) << c.name;
    }
}

TEST(PictureHeader, SaysWhichPicturesMayHaveTransparentPixels) {
    // Takes the answer from the header reader alone; no pixel is decoded, so true means only that
    // transparency is possible.
    const auto alpha = [](const Bytes& b) { return readPictureHeader(b.data(), b.size()).mayHaveAlpha; };
    EXPECT_FALSE(alpha(jpegFile({40, 30, false, false, false, {}}, quadrantsOf(40, 30))));
    EXPECT_FALSE(alpha(pngFile({40, 30, 2, 8, false, {}}, quadrantsOf(40, 30))));
    // Differs from the line above only in colour type: 6 carries an alpha channel, 2 is plain RGB.
    EXPECT_TRUE(alpha(pngFile({40, 30, 6, 8, false, {}}, quadrantsOf(40, 30))));
    EXPECT_FALSE(alpha(bmpFile(40, 30, 24, false, quadrantsOf(40, 30))));
    EXPECT_TRUE(alpha(bmpFile(40, 30, 32, false, quadrantsOf(40, 30))));
    EXPECT_FALSE(alpha(webp("VP8L", losslessFrame(30, 20, false))));
    EXPECT_TRUE(alpha(webp("VP8L", losslessFrame(30, 20, true))));
    EXPECT_TRUE(alpha(gifFile({40, 30, false, 2})));
}

// Every cut of a whole file is told: never taken as whole.
TEST(PictureHeader, NoCutOfAWholeFileIsTakenAsWhole) {
    const Bytes files[] = {pngFile({40, 30, 2, 8, false, {}}, quadrantsOf(40, 30)),
                           jpegFile({40, 30, false, true, false, {}}, quadrantsOf(40, 30)), gifFile({40, 30, false, -1}),
                           bmpFile(40, 30, 24, false, quadrantsOf(40, 30)), webp("VP8L", losslessFrame(300, 200, false)),
                           avif(64, 64), bmpRle8(true)};
    for (const Bytes& file : files) {
        // The loop below proves nothing unless the uncut file reads as whole, so a failure here
        // ends the test.
        ASSERT_EQ(readPictureHeader(file.data(), file.size()).ending, PictureEnding::whole);
        // Stops one byte short of the full length, the only size that may read as whole. A 30-byte
        // WebP is tried at 0 to 29 bytes.
        for (std::size_t size = 0; size < file.size(); ++size) {
            // The buffer still holds the entire file and only the stated size shrinks. A reader
            // that looked past that size would find the real bytes there and could take the cut
            // for whole.
            const PictureHeader h = readPictureHeader(file.data(), size);
            // Asks only for something other than whole, since a cut within the first few bytes may
            // not even show its format.
            EXPECT_NE(h.ending, PictureEnding::whole) << "kind " << int(h.kind) << " cut to " << size << " bytes";
        }
    }
}

}  // namespace
