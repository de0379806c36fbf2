// The window's CPU scaling: the part of a 960 x 720 window that a running
// demo picture changes each refresh, drawn from the picture, beside copying
// the same window pixels from a buffer already scaled (the writes it must do).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/presenter.h"
#include "platform/window/picture_fit.h"
#include "platform/window/sharp_scale.h"

namespace {

constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;
// About what the column changes: picture columns 110 to 260 in every band of 25 rows.
constexpr int kChangedLeft = 110;
constexpr int kChangedRight = 260;
constexpr int kBandRows = 25;

struct Window {
    pc::PictureFit fit = pc::fitPicture(kWindowWidth, kWindowHeight);
    std::vector<pc::ScaleTap> columns = pc::scaleTaps(fit.width, pc::kPictureWidth, fit.blockWidth);
    std::vector<pc::ScaleTap> rows = pc::scaleTaps(fit.height, pc::kPictureHeight, fit.blockHeight);
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kWindowWidth * kWindowHeight);
    std::uint32_t* place() { return pixels.data() + fit.y * kWindowWidth + fit.x; }
    std::vector<pc::ScaleRect> changedParts() const {
        std::vector<pc::ScaleRect> parts;
        for (int top = 0; top < pc::kPictureHeight; top += kBandRows)
            parts.push_back(pc::scaledPart(columns, rows, {kChangedLeft, top, kChangedRight, top + kBandRows}));
        return parts;
    }
};

std::vector<std::uint32_t> randomPicture() {
    std::mt19937 draw(9);
    std::vector<std::uint32_t> picture(pc::kPictureWidth * pc::kPictureHeight);
    for (auto& pixel : picture) pixel = draw() & 0xFFFFFFu;
    return picture;
}

std::int64_t areaOf(const std::vector<pc::ScaleRect>& parts) {
    std::int64_t area = 0;
    for (const pc::ScaleRect& part : parts) area += std::int64_t{part.right - part.left} * (part.bottom - part.top);
    return area;
}

void windowScaleChangedPart(benchmark::State& state) {
    Window window;
    const std::vector<std::uint32_t> picture = randomPicture();
    const std::vector<pc::ScaleRect> parts = window.changedParts();
    for (auto _ : state) {
        for (const pc::ScaleRect& part : parts)
            pc::sharpScalePart(picture.data(), window.columns, window.rows, part, window.place(), kWindowWidth);
        benchmark::ClobberMemory();
    }
    state.counters["window_pixels"] = static_cast<double>(areaOf(parts));
}
BENCHMARK(windowScaleChangedPart)->Unit(benchmark::kMicrosecond);

void windowScaleFloor(benchmark::State& state) {
    Window window;
    const std::vector<std::uint32_t> scaled(window.pixels.size(), 0x123456u);
    const std::vector<pc::ScaleRect> parts = window.changedParts();
    for (auto _ : state) {
        for (const pc::ScaleRect& part : parts)
            for (int y = part.top; y < part.bottom; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * kWindowWidth + part.left;
                std::memcpy(window.place() + at, scaled.data() + at, (part.right - part.left) * 4u);
            }
        benchmark::ClobberMemory();
    }
    state.counters["window_pixels"] = static_cast<double>(areaOf(parts));
}
BENCHMARK(windowScaleFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
