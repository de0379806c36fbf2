// make-fuzz-seeds DIR: writes the fuzz target's seed corpus, made by the
// texture tests' own fixture code: conforming textures, one file for each way
// the loader refuses or abandons a file, and the reproducers of past faults.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "seed_corpus.h"
#include "texture_test_support.h"

using namespace texture_test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Image bytes all 0: the seeds stay small, so the fuzzer runs fast.
PngLayout small() {
    PngLayout layout;
    layout.indexLimit = 1;
    return layout;
}

PngLayout with(void (*change)(PngLayout&)) {
    PngLayout layout = small();
    change(layout);
    return layout;
}

Bytes png(void (*change)(PngLayout&)) { return fixturePng(with(change)); }

Bytes text(const char* s) { return {s, s + std::strlen(s)}; }

Bytes damaged(Bytes bytes, std::size_t at) {
    bytes[at] ^= 0x55;
    return bytes;
}

Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes cutInImageData() {
    Bytes bytes = fixturePng(small());
    for (const Chunk& chunk : chunksOf(bytes))
        if (chunk.type == "IDAT") return cut(bytes, chunk.offset + 8 + chunk.length / 2);
    return bytes;
}

Bytes commentCrcDamaged() {
    Bytes bytes = png([](PngLayout& l) { l.withComment = true; });
    for (const Chunk& chunk : chunksOf(bytes))
        if (chunk.type == "tEXt") return damaged(bytes, chunk.offset + 8 + chunk.length);
    return bytes;
}

std::vector<std::pair<std::string, Bytes>> seeds() {
    std::vector<std::pair<std::string, Bytes>> all = {
        {"conforming", fixturePng(small())},
        {"4096-rows", png([](PngLayout& l) { l.height = 4096; })},
        {"16-entry-palette", png([](PngLayout& l) { l.paletteEntries = 16; })},
        {"first-four-bytes-damaged", damaged(fixturePng(small()), 0)},
        {"grey-without-palette", png([](PngLayout& l) { l.colourType = PNG_COLOR_TYPE_GRAY; })},
        {"with-comment", png([](PngLayout& l) { l.withComment = true; })},
        {"comment-crc-damaged", commentCrcDamaged()},
        {"rgb-with-palette", png([](PngLayout& l) { l.colourType = PNG_COLOR_TYPE_RGB; })},
        {"rgba-with-palette", png([](PngLayout& l) { l.colourType = PNG_COLOR_TYPE_RGB_ALPHA; })},
        {"grey-16-bit", png([](PngLayout& l) { l.colourType = PNG_COLOR_TYPE_GRAY, l.bitDepth = 16; })},
        {"palette-4-bit", png([](PngLayout& l) { l.bitDepth = 4, l.paletteEntries = 16; })},
        {"interlaced", png([](PngLayout& l) { l.interlace = PNG_INTERLACE_ADAM7; })},
        {"512-wide", png([](PngLayout& l) { l.width = 512; })},
        {"128-wide", png([](PngLayout& l) { l.width = 128; })},
        {"255-rows", png([](PngLayout& l) { l.height = 255; })},
        {"5000-rows", png([](PngLayout& l) { l.height = 5000; })},
        {"empty", {}},
        {"three-bytes", cut(fixturePng(small()), 3)},
        {"text", text("this is plain text, not a picture\n")},
        {"header-crc-damaged", damaged(fixturePng(small()), 8 + 8 + 13)},
        {"cut-in-image-data", cutInImageData()},
        {"cut-before-end-chunk", cut(fixturePng(small()), fixturePng(small()).size() - 12)},
    };
    // Each claims 2 GB, once allocated in full before the read failed.
    for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "pCAL", "sCAL", "sPLT", "eXIf", "prVt", "IDAT", "PLTE", "tRNS"})
        all.push_back({std::string("claims-2gb-") + type, claimedChunkPng(type, 0x7fffffff)});
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    return writeSeedCorpus(argc, argv, "make-fuzz-seeds",
                           "make-fuzz-seeds DIR  (writes the texture fuzz target's seed corpus into DIR)", seeds(),
                           ".png");
}
