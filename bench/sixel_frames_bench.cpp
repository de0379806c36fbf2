// The sixel encoder on the demo's own frames, each picture whole in a
// 640 x 480 box: bytes and time a picture. The frames are vormistale-shot's
// palette PNGs in the folder VORMISTALE_SIXEL_FRAMES, the same frames
// bench/terminal_graphics.sh hands libsixel's img2sixel.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/terminal/pixel_box.h"
#include "platform/terminal/sixel_encoder.h"

namespace {

struct Frame {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(pc::kPictureWidth * pc::kPictureHeight);
    std::vector<std::uint8_t> colours = std::vector<std::uint8_t>(768);
};

std::uint32_t bigEndian(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// vormistale-shot's frame: 320 x 200 palette indices in unfiltered rows.
bool readFrame(const std::filesystem::path& path, Frame& frame) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> data{std::istreambuf_iterator<char>(file), {}};
    std::vector<unsigned char> packed;
    for (std::size_t at = 8; at + 12 <= data.size();) {
        const std::uint32_t length = bigEndian(&data[at]);
        if (at + 12 + length > data.size()) return false;
        const unsigned char* body = &data[at + 8];
        if (std::memcmp(&data[at + 4], "PLTE", 4) == 0) std::memcpy(frame.colours.data(), body, std::min<std::size_t>(length, 768));
        if (std::memcmp(&data[at + 4], "IDAT", 4) == 0) packed.insert(packed.end(), body, body + length);
        at += 12 + length;
    }
    std::vector<unsigned char> rows(static_cast<std::size_t>(pc::kPictureHeight) * (pc::kPictureWidth + 1));
    uLongf size = rows.size();
    if (uncompress(rows.data(), &size, packed.data(), packed.size()) != Z_OK || size != rows.size()) return false;
    for (int y = 0; y < pc::kPictureHeight; ++y) {
        const unsigned char* row = &rows[static_cast<std::size_t>(y) * (pc::kPictureWidth + 1)];
        if (row[0] != 0) return false;
        std::memcpy(&frame.pixels[static_cast<std::size_t>(y) * pc::kPictureWidth], row + 1, pc::kPictureWidth);
    }
    return true;
}

void sixelDemoFrames(benchmark::State& state) {
    const char* folder = std::getenv("VORMISTALE_SIXEL_FRAMES");
    if (!folder) {
        state.SkipWithError("VORMISTALE_SIXEL_FRAMES names no folder of frames");
        return;
    }
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<Frame> frames(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (!readFrame(paths[i], frames[i])) {
            state.SkipWithError(("not a frame of vormistale-shot: " + paths[i].string()).c_str());
            return;
        }
    if (frames.empty()) {
        state.SkipWithError("no frames");
        return;
    }
    const pc::PixelBox box = pc::fitPixelBox(640, 480, 0);
    const pc::SixelColumns columns(box);
    std::string out;
    std::size_t bytes = 0;
    for (const Frame& frame : frames) {  // the bytes of each frame once
        out.clear();
        pc::encodeSixel({frame.pixels.data(), frame.colours.data()}, nullptr, box, columns, out);
        bytes += out.size();
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const Frame& frame = frames[next];
        next = (next + 1) % frames.size();
        out.clear();
        pc::encodeSixel({frame.pixels.data(), frame.colours.data()}, nullptr, box, columns, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_picture"] = static_cast<double>(bytes) / static_cast<double>(frames.size());
}
BENCHMARK(sixelDemoFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
