// The PNG loader against fixtures written with libpng: what it stores, what
// it prints on each stream, and that it leaves no file open.
#include "texture_test_support.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

using namespace texture_test;

namespace {

constexpr const char* name = "texture.png";
constexpr const char* readError = "libpng error: Read Error\n";

// Loads through loadCaptured, which hands back the texture along with the text of both streams and
// the count of descriptors left open. The tests check all of these on the one Load.
Load loadFile(const char* fileName = name) {
    return loadCaptured([&] { return new Texture(fileName); });
}

// The palette as the loader should hold it: the file's entries, then black.
std::vector<std::uint8_t> expectedPalette(const PngLayout& layout) {
    std::vector<std::uint8_t> palette = fixturePalette(layout);
    // An entry takes three bytes, so a file with 16 entries gives 48 bytes followed by 720 zeros.
    palette.resize(768, 0);
    return palette;
}

struct LoadedCase {
    const char* what;
    PngLayout layout;
    bool damageFirstFour;  // the first 4 signature bytes, which libpng does not check
    const char* out;
    const char* err;
    bool hasPalette;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const LoadedCase& c, std::ostream* os) { *os << c.what; }

class LoadedTexture : public ScratchFolder, public ::testing::WithParamInterface<LoadedCase> {};

TEST_P(LoadedTexture, HoldsEveryRowAndThePalette) {
    const LoadedCase& c = GetParam();
    std::vector<std::uint8_t> png = fixturePng(c.layout);
    // Copies four characters without the terminator, so the fifth byte of the signature and the
    // rest of the file stay sound.
    if (c.damageFirstFour) std::memcpy(png.data(), "GIF8", 4);
    writeFile(name, png);

    Load load = loadFile();

    EXPECT_EQ(load.output.out, c.out);
    EXPECT_EQ(load.output.err, c.err);
    EXPECT_EQ(load.descriptorsLeft, 0);
    EXPECT_EQ(load.texture->file, nullptr);
    std::vector<std::uint8_t> pixels = fixturePixels(c.layout);
    // The expected size comes from the layout, so a file of 4096 rows is compared to its last row
    // and not just over the first 256.
    EXPECT_EQ(bytesOf(load.texture->pixels, pixels.size()), pixels);
    if (c.hasPalette) {
        EXPECT_EQ(bytesOf(load.texture->palette, 768), expectedPalette(c.layout));
    } else {
        EXPECT_EQ(load.texture->palette, nullptr);
    }
}

PngLayout withRows(png_uint_32 rows) {
    PngLayout layout;
    layout.height = rows;
    return layout;
}

PngLayout withComment() {
    PngLayout layout;
    layout.withComment = true;
    return layout;
}

PngLayout greyscale() {
    PngLayout layout;
    layout.colourType = PNG_COLOR_TYPE_GRAY;
    return layout;
}

// With 16 entries and an index limit of 256 the pixels may name entries the file does not have.
// The loader should keep those indices as they are, and expectedPalette has black for them.
PngLayout shortPalette(int entries, int indexLimit) {
    PngLayout layout;
    layout.paletteEntries = entries;
    layout.indexLimit = indexLimit;
    return layout;
}

// The lambda makes each case's name part of the test's name, so a name has to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texture, LoadedTexture,
    ::testing::Values(
        LoadedCase{"Conforming", {}, false, "", "", true},
        LoadedCase{"FiveHundredTwelveRows", withRows(512), false, "", "", true},
        LoadedCase{"FourThousandNinetySixRows", withRows(4096), false, "", "", true},
        LoadedCase{"WithAComment", withComment(), false, "", "", true},
        LoadedCase{"GreyscaleWithoutPalette", greyscale(), false, "", "", false},
        LoadedCase{"FirstFourBytesDamaged", {}, true, "not a png?", "", true},
        LoadedCase{"SixteenEntryPalette", shortPalette(16, 16), false, "", "", true},
        LoadedCase{"IndicesPastAShortPalette", shortPalette(16, 256), false, "", "", true}),
    [](const auto& info) { return std::string(info.param.what); });

struct AbandonedCase {
    const char* what;
    // A function rather than the bytes themselves, so the file is built when its test runs and not
    // while the tests are being registered.
    std::function<std::vector<std::uint8_t>()> file;
    const char* out;
    const char* err;
    // Tells a load that failed before the pixel block existed from one that failed later and keeps
    // the block with the rows decoded so far.
    bool pixelsAllocated;
};

void PrintTo(const AbandonedCase& c, std::ostream* os) { *os << c.what; }

class AbandonedLoad : public ScratchFolder, public ::testing::WithParamInterface<AbandonedCase> {};

// Whatever the point of failure, the palette stays null and no descriptor is left. Only the pixel
// block differs from case to case.
TEST_P(AbandonedLoad, PrintsWhatWentWrongAndClosesTheFile) {
    const AbandonedCase& c = GetParam();
    writeFile(name, c.file());

    Load load = loadFile();

    EXPECT_EQ(load.output.out, c.out);
    EXPECT_EQ(load.output.err, c.err);
    EXPECT_EQ(load.descriptorsLeft, 0);
    EXPECT_EQ(load.texture->palette, nullptr);
    EXPECT_EQ(load.texture->pixels != nullptr, c.pixelsAllocated);
}

// The length comes from strlen, so the terminator is left out and a string with a zero byte inside
// would end there.
std::vector<std::uint8_t> text(const char* s) { return {s, s + std::strlen(s)}; }

// The size must not exceed the file's, because resize would then pad it with zeros instead of
// cutting it.
std::vector<std::uint8_t> conformingPrefix(std::size_t size) {
    std::vector<std::uint8_t> png = fixturePng({});
    png.resize(size);
    return png;
}

std::vector<std::uint8_t> withIhdrCrcDamaged() {
    std::vector<std::uint8_t> png = fixturePng({});
    // The signature takes 8 bytes, the chunk's length and type 8 more and the IHDR data 13, so
    // byte 29 is the first of the header's CRC. The header fields themselves stay valid.
    png[8 + 8 + 13] ^= 0x55;
    return png;
}

std::vector<std::uint8_t> cutInImageData() {
    std::vector<std::uint8_t> png = fixturePng({});
    std::vector<Chunk> chunks = chunksOf(png);
    auto first = std::find_if(chunks.begin(), chunks.end(), [](auto& c) { return c.type == "IDAT"; });
    auto last = std::find_if(chunks.rbegin(), chunks.rend(), [](auto& c) { return c.type == "IDAT"; });
    // A chunk takes 12 bytes besides its data: length, type and CRC. The sum is therefore the
    // start of the first IDAT plus the end of the last, and half of it is the middle of the image
    // data. With a start at 1000 and an end at 3000 the file would be cut at 2000.
    png.resize((first->offset + last->offset + 12 + last->length) / 2);
    return png;
}

std::vector<std::uint8_t> cutBeforeEnd() {
    std::vector<std::uint8_t> png = fixturePng({});
    // The last chunk of a sound PNG is IEND, so cutting at its offset leaves the image data
    // complete.
    png.resize(chunksOf(png).back().offset);
    return png;
}

// The two messages are independent: three bytes of a PNG are merely too few, while three bytes of
// text are too few and also wrong, so both messages come out, with no line break between them.
// Neither stops the load by itself; it is libpng's error on the other stream that ends it.
INSTANTIATE_TEST_SUITE_P(
    Texture, AbandonedLoad,
    ::testing::Values(
        AbandonedCase{"EmptyFile", [] { return std::vector<std::uint8_t>{}; }, "couldn't read",
                      readError, false},
        AbandonedCase{"ThreeBytesOfAPng", [] { return conformingPrefix(3); }, "couldn't read",
                      readError, false},
        AbandonedCase{"ThreeBytesOfText", [] { return text("abc"); }, "couldn't readnot a png?",
                      readError, false},
        AbandonedCase{"Text", [] { return text("this is plain text, not a picture\n"); },
                      "not a png?", "libpng error: PNG file corrupted by ASCII conversion\n",
                      false},
        AbandonedCase{"HeaderCrcDamaged", withIhdrCrcDamaged, "", "libpng error: IHDR: CRC error\n",
                      false},
        AbandonedCase{"CutInImageData", cutInImageData, "", readError, true},
        AbandonedCase{"CutBeforeEndChunk", cutBeforeEnd, "", readError, true}),
    [](const auto& info) { return std::string(info.param.what); });

class TextureLoad : public ScratchFolder {};

TEST_F(TextureLoad, CutInImageDataKeepsTheRowsDecodedBeforeTheCut) {
    writeFile(name, cutInImageData());
    Load load = loadFile();
    // bytesOf below reads through this pointer, so a missing block has to end the test first.
    ASSERT_NE(load.texture->pixels, nullptr);
    // The cut falls about half-way through the image; the first quarter is surely in.
    std::vector<std::uint8_t> pixels = fixturePixels({});
    // 64 rows of 256 one-byte pixels, 16384 bytes. Compressed size does not follow the row count
    // exactly, so the check stays well short of the cut.
    pixels.resize(64 * 256);
    EXPECT_EQ(bytesOf(load.texture->pixels, pixels.size()), pixels);
}

// The error comes after the last row. The table above expects a read error and a null palette for
// this same file, so here the pixels are the one thing that survives.
TEST_F(TextureLoad, CutBeforeEndChunkKeepsTheWholeImage) {
    writeFile(name, cutBeforeEnd());
    Load load = loadFile();
    std::vector<std::uint8_t> pixels = fixturePixels({});
    EXPECT_EQ(bytesOf(load.texture->pixels, pixels.size()), pixels);
}

// tEXt is an ancillary chunk, so libpng answers a bad CRC in it with a warning, whereas the same
// damage in IHDR is an error that ends the load.
TEST_F(TextureLoad, LibpngWarningsArePrintedAndTheLoadGoesOn) {
    PngLayout layout;
    layout.withComment = true;
    std::vector<std::uint8_t> png = fixturePng(layout);
    for (const Chunk& chunk : chunksOf(png)) {
        if (chunk.type == "tEXt") png[chunk.offset + 8 + chunk.length] ^= 0x55;  // its CRC
    }
    writeFile(name, png);

    Load load = loadFile();

    EXPECT_EQ(load.output.out, "");
    EXPECT_EQ(load.output.err, "libpng warning: tEXt: CRC error\n");
    std::vector<std::uint8_t> pixels = fixturePixels(layout);
    EXPECT_EQ(bytesOf(load.texture->pixels, pixels.size()), pixels);
    EXPECT_EQ(bytesOf(load.texture->palette, 768), expectedPalette(layout));
}

TEST_F(TextureLoad, OwnMessagesComeOutAheadOfLibpngs) {
    writeFile(name, conformingPrefix(3));
    // Captures both streams into one text, since separate captures could not show their order.
    // Standard output is usually buffered and standard error is not, so the order holds only if
    // the first message is flushed in time.
    std::string both = captureBothStreams([] { Texture texture(name); });
    EXPECT_EQ(both, std::string("couldn't read") + readError);
}

// Every way out of libpng, at any point of the file, must come back to the
// recovery point with the file closed and nothing half-made but the rows.
TEST_F(TextureLoad, FileCutAnywhereIsAbandonedCleanly) {
    std::vector<std::uint8_t> png = fixturePng({});
    // Starts at 4 because a shorter file also brings "couldn't read" on standard output. Each part
    // lacks at least one byte of the file, so no load may succeed. The odd step of 97 lands at
    // varied places inside the chunks and keeps the number of loads down.
    for (std::size_t cut = 4; cut < png.size(); cut += 97) {
        SCOPED_TRACE(cut);
        std::vector<std::uint8_t> part(png.begin(), png.begin() + cut);
        writeFile(name, part);
        Load load = loadFile();
        EXPECT_EQ(load.output.out, "");
        EXPECT_EQ(load.output.err, readError);
        EXPECT_EQ(load.descriptorsLeft, 0);
        EXPECT_EQ(load.texture->palette, nullptr);
    }
}

TEST_F(TextureLoad, DamagedBytesNeverLeaveTheFileOpen) {
    std::vector<std::uint8_t> png = fixturePng({});
    // A fixed start and a hand-written generator damage the same bytes on each run, so a failing
    // trial can be repeated. The unsigned arithmetic wraps at 32 bits by definition.
    std::uint32_t state = 2024;
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<std::uint8_t> damaged = png;
        state = state * 1103515245u + 12345u;
        // Picks a byte from 4 up to the last. Damage to the first four would bring "not a png?" on
        // standard output, which is expected to stay empty below.
        std::size_t at = 4 + (state >> 8) % (damaged.size() - 4);
        // The mask lies between 1 and 255, never 0, so the byte is sure to change.
        damaged[at] ^= static_cast<std::uint8_t>(1 + (state >> 3) % 255);
        SCOPED_TRACE(at);
        writeFile(name, damaged);
        Load load = loadFile();
        EXPECT_EQ(load.output.out, "");
        EXPECT_EQ(load.descriptorsLeft, 0);
        // Some damage may pass without a message, so silence is accepted. Otherwise rfind from
        // position 0 checks that the text begins with libpng's own prefix, whether for a warning
        // or an error.
        if (!load.output.err.empty()) {
            EXPECT_EQ(load.output.err.rfind("libpng ", 0), 0u) << load.output.err;
        }
    }
}

TEST_F(TextureLoad, MissingFileIsReportedAndNothingIsRead) {
    Load load = loadFile("no-such-texture.png");
    EXPECT_EQ(load.output.out, "couldn't read");
    EXPECT_EQ(load.output.err, "no-such-texture.png: No such file or directory\n");
    EXPECT_EQ(load.descriptorsLeft, 0);
    EXPECT_EQ(load.texture->pixels, nullptr);
    EXPECT_EQ(load.texture->palette, nullptr);
}

TEST_F(TextureLoad, AFolderIsNoTexture) {
    // On Linux a folder can be opened for reading and fails only once it is read, so a successful
    // open does not show that there is a file.
    std::filesystem::create_directory(name);
    Load load = loadFile();
    EXPECT_EQ(load.output.out, "couldn't read");
    EXPECT_EQ(load.output.err, "texture.png: a directory, not a regular file\n");
    EXPECT_EQ(load.descriptorsLeft, 0);
    EXPECT_EQ(load.texture->pixels, nullptr);
}

struct RefusedCase {
    const char* what;
    PngLayout layout;
    const char* err;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class RefusedHeader : public ScratchFolder, public ::testing::WithParamInterface<RefusedCase> {};

// Apart from the one property named, these are PNGs that libpng reads without complaint. The
// refusal is therefore the loader's own, and starts with the file name instead of "libpng error".
TEST_P(RefusedHeader, SaysWhatATextureNeedsAndAllocatesNothing) {
    const RefusedCase& c = GetParam();
    writeFile(name, fixturePng(c.layout));

    Load load = loadFile();

    EXPECT_EQ(load.output.out, "");
    EXPECT_EQ(load.output.err, c.err);
    EXPECT_EQ(load.descriptorsLeft, 0);
    EXPECT_EQ(load.texture->pixels, nullptr);
    EXPECT_EQ(load.texture->palette, nullptr);
}

PngLayout wide(png_uint_32 width) {
    PngLayout layout;
    layout.width = width;
    return layout;
}

// The index limit follows the depth, 16 for 4 bits, but stops at 256, so 16 bits do not give
// 65536. An entry count of 0 stands for a file without a palette.
PngLayout depth(int bits, int colourType, int entries) {
    PngLayout layout;
    layout.bitDepth = bits;
    layout.colourType = colourType;
    layout.paletteEntries = entries;
    layout.indexLimit = 1 << std::min(bits, 8);
    return layout;
}

PngLayout interlaced() {
    PngLayout layout;
    layout.interlace = PNG_INTERLACE_ADAM7;
    return layout;
}

// PNG lets an RGB image carry a palette as a suggestion, so the presence of one does not make a
// palette image and the colour type has to decide. The row counts 255 and 5000 lie outside the two
// ends of the accepted range; 4096 itself is among the loaded cases.
INSTANTIATE_TEST_SUITE_P(
    Texture, RefusedHeader,
    ::testing::Values(
        RefusedCase{"TooWide", wide(512), "texture.png: 512 pixels wide; a texture must be 256 wide\n"},
        RefusedCase{"TooNarrow", wide(128), "texture.png: 128 pixels wide; a texture must be 256 wide\n"},
        RefusedCase{"SixteenBit", depth(16, PNG_COLOR_TYPE_GRAY, 0),
                    "texture.png: bit depth 16; a texture must have bit depth 8\n"},
        RefusedCase{"FourBit", depth(4, PNG_COLOR_TYPE_PALETTE, 16),
                    "texture.png: bit depth 4; a texture must have bit depth 8\n"},
        RefusedCase{"RgbWithAPalette", depth(8, PNG_COLOR_TYPE_RGB, 256),
                    "texture.png: RGB colour; a texture must be a palette image\n"},
        RefusedCase{"RgbaWithAPalette", depth(8, PNG_COLOR_TYPE_RGB_ALPHA, 256),
                    "texture.png: RGBA colour; a texture must be a palette image\n"},
        RefusedCase{"RgbWithoutPalette", depth(8, PNG_COLOR_TYPE_RGB, 0),
                    "texture.png: RGB colour; a texture must be a palette image\n"},
        RefusedCase{"Interlaced", interlaced(),
                    "texture.png: interlaced; a texture must not be interlaced\n"},
        RefusedCase{"FiveThousandRows", withRows(5000),
                    "texture.png: 5000 rows; a texture must have 256 to 4096 rows\n"},
        RefusedCase{"FewerRowsThanTheRendererReads", withRows(255),
                    "texture.png: 255 rows; a texture must have 256 to 4096 rows\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// The heap in use, as the sanitizers' allocator counts it, or else glibc's.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

std::size_t heapBytesInUse() {
    // The symbol is weak, so its address is null unless a sanitizer's runtime is linked in. With
    // one, allocations bypass glibc's heap and mallinfo2 would not see them.
    if (__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
    return mallinfo2().uordblks;
}

// A load that ends before either block exists leaves nothing to release: the
// destructor frees no memory, touches no stream, and does not fail. It runs in
// a child process, so that a fault in it fails the test instead of ending it.
class TextureDestruction : public ScratchFolder, public ::testing::WithParamInterface<const char*> {};

TEST_P(TextureDestruction, ReleasesNothingAfterALoadAbandonedEarly) {
    writeFile("text.png", text("this is plain text, not a picture\n"));
    writeFile("wide.png", fixturePng(wide(512)));
    // An optional lets the test choose the moment of destruction with reset().
    std::optional<Texture> texture;
    captureOutput([&] { texture.emplace(GetParam()); });
    ASSERT_EQ(texture->pixels, nullptr);
    ASSERT_EQ(texture->palette, nullptr);
    ASSERT_EQ(texture->file, nullptr);
    // The block runs in the child alone, so the parent still holds its texture afterwards and
    // destroys it when the test ends.
    EXPECT_EXIT(
        {
            const std::size_t before = heapBytesInUse();
            texture.reset();
            std::_Exit(heapBytesInUse() == before ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The names are matched to the values by position, so a value added below needs its name added
// here at the same place. The values cannot serve as names themselves because of their dots and
// hyphens.
std::string destructionCaseName(const ::testing::TestParamInfo<const char*>& info) {
    static const char* const names[] = {"MissingFile", "Text", "TooWide", "Folder"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Texture, TextureDestruction,
                         ::testing::Values("no-such-texture.png", "text.png", "wide.png", "."),
                         destructionCaseName);

}  // namespace
