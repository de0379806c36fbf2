#pragma once
// What the texture tests share: PNG fixtures written with libpng, a scratch
// folder that is the current directory while a test runs, and a load that
// records both output streams and the file descriptors left open.
#include "texture/texture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace texture_test {

struct PngLayout {
    png_uint_32 width = 256;
    png_uint_32 height = 256;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_PALETTE;
    int interlace = PNG_INTERLACE_NONE;
    int paletteEntries = 256;  // written for palette and colour images
    int indexLimit = 256;      // image bytes run over 0 .. indexLimit - 1
    bool withComment = false;  // a tEXt chunk before the image data
};

// The image bytes a fixture holds, row after row (rowbytes each).
std::vector<std::uint8_t> fixturePixels(const PngLayout& layout);
// The palette a fixture holds: paletteEntries x (red, green, blue).
std::vector<std::uint8_t> fixturePalette(const PngLayout& layout);
// The whole PNG file of a fixture.
std::vector<std::uint8_t> fixturePng(const PngLayout& layout);

// A fixture's signature and header, then one chunk of the given type whose
// length field claims `claimed` bytes and which holds none of them.
std::vector<std::uint8_t> claimedChunkPng(const char* type, std::uint32_t claimed);

struct Chunk {
    std::size_t offset;  // of the length field
    std::size_t length;  // of the data
    std::string type;
};
std::vector<Chunk> chunksOf(const std::vector<std::uint8_t>& png);

void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::string& name);
int openDescriptors();

struct Output {
    std::string out;  // what reached file descriptor 1
    std::string err;  // what reached file descriptor 2
};
// Runs work with descriptors 1 and 2 sent to files, stdio flushed on both sides.
Output captureOutput(const std::function<void()>& work);
// The same with both descriptors sent to one file, as on a terminal.
std::string captureBothStreams(const std::function<void()>& work);

struct Load {
    std::unique_ptr<Texture> texture;
    Output output;
    int descriptorsLeft;  // opened by the load and still open after it
};
Load loadCaptured(const std::function<Texture*()>& make);

std::vector<std::uint8_t> bytesOf(const std::uint8_t* block, std::size_t size);

// Each test runs in a fresh scratch folder as its current directory.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string folder;

private:
    std::string previous;
};

}  // namespace texture_test
