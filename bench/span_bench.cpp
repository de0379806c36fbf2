// drawSpan in pixels a second, on spans of the widths the column gives
// (1 to 60 pixels), with every pixel visible, every pixel hidden, and a mix.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <random>
#include <vector>

#include "../tests/span_pixel_by_pixel.h"
#include "../tests/test_palettes.h"
#include "display/screen.h"
#include "platform/pc/vga.h"
#include "platform/presenter.h"
#include "render/colour_tables.h"
#include "render/column.h"
#include "render/render_state.h"
#include "render/span.h"
#include "texture/texture.h"

namespace {

struct SpanArgs {
    std::int32_t row, x0, u0, light0, depth0, x1, u1, light1, depth1;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    file->insert(file->end(), data, data + length);
}

// A 256 x 256 paletted PNG of random texels, written in memory.
std::vector<std::uint8_t> texturePng(const test_palettes::Palette& paletteBytes) {
    std::vector<std::uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, appendBytes, nullptr);
    png_set_IHDR(png, info, 256, 256, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = {paletteBytes[3 * i], paletteBytes[3 * i + 1], paletteBytes[3 * i + 2]};
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    std::mt19937 draw(3);
    std::vector<std::uint8_t> row(256);
    for (int r = 0; r < 256; ++r) {
        for (auto& texel : row) texel = static_cast<std::uint8_t>(draw());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

// The program-wide state a span needs, set up once for all span benchmarks.
void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    pc::usePresenter(pc::openHeadlessPresenter());
    screen = new Screen;
    static std::vector<std::uint8_t> png = texturePng(test_palettes::random(1));
    texture = new Texture(fmemopen(png.data(), png.size(), "rb"), "bench.png");
    lightRamp = new std::uint8_t[256];
    fillLightRamp(lightRamp);
    shadeTable = new std::uint8_t[65536];
    buildShadeTable(texture->palette);
    depthBuffer = new std::uint16_t[64000];
}

// A frame's worth of spans: 200 rows x 32 spans, widths 1 to 60 (or all of
// one width), laid side by side from a random start and wrapped at the row's end.
std::vector<SpanArgs> frameOfSpans(std::int32_t depthLow, std::int32_t depthHigh, std::int32_t onlyWidth = 0) {
    std::mt19937 draw(5);
    auto between = [&](std::int32_t low, std::int32_t high) { return low + std::int32_t(draw() % std::uint32_t(high - low + 1)); };
    std::vector<SpanArgs> spans;
    for (std::int32_t row = 0; row < 200; ++row) {
        std::int32_t x = between(0, 100);
        for (int edge = 0; edge < 32; ++edge) {
            const std::int32_t width = onlyWidth ? onlyWidth : between(1, 60);
            if (x + width > 320) x = 0;
            spans.push_back({row, x, between(0, 255) << 16, between(0, 255) << 16, between(depthLow, depthHigh) + 0xC000,
                             x + width, between(0, 255) << 16, between(0, 255) << 16, between(depthLow, depthHigh) + 0xC000});
            x += width;
        }
    }
    return spans;
}

std::int64_t pixelsOf(const std::vector<SpanArgs>& spans) {
    std::int64_t pixels = 0;
    for (const SpanArgs& s : spans) pixels += std::max(0, s.x1 - s.x0);
    return pixels;
}

using SpanDrawer = void (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                            std::int32_t, std::int32_t, std::int32_t);

void drawFrame(const std::vector<SpanArgs>& spans, SpanDrawer draw = drawSpan) {
    for (const SpanArgs& s : spans) draw(s.row, s.x0, s.u0, s.light0, s.depth0, s.x1, s.u1, s.light1, s.depth1);
}

// depthReset: the depth every entry holds before a frame (0xFFFF: all drawn; 0: all hidden).
// A benchmark argument other than 0 makes every span that wide.
void spans(benchmark::State& state, std::uint16_t depthReset, SpanDrawer draw = drawSpan) {
    setUpOnce();
    const std::vector<SpanArgs> frame = frameOfSpans(-8000, 8000, std::int32_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::fill(depthBuffer, depthBuffer + 64000, depthReset);
        state.ResumeTiming();
        drawFrame(frame, draw);
        benchmark::DoNotOptimize(screen->buffer);
    }
    state.SetItemsProcessed(state.iterations() * pixelsOf(frame));
    state.counters["spans"] = double(frame.size());
}

// Every pixel passes the depth test: the first drawing of a freshly reset frame.
void spansVisible(benchmark::State& state) { spans(state, 0xFFFF); }
// The baseline: the same spans drawn one pixel after the other, with divisions.
void spansVisiblePixelByPixel(benchmark::State& state) { spans(state, 0xFFFF, drawSpanPixelByPixel); }
// Every pixel fails the depth test.
void spansHidden(benchmark::State& state) { spans(state, 0); }
// The frame drawn twice over the same reset: the second pass finds about half its pixels nearer.
void spansMixed(benchmark::State& state) {
    setUpOnce();
    const std::vector<SpanArgs> first = frameOfSpans(-8000, 8000);
    std::vector<SpanArgs> second = frameOfSpans(-8000, 8000);
    for (SpanArgs& s : second) std::swap(s.depth0, s.depth1);
    for (auto _ : state) {
        state.PauseTiming();
        std::fill(depthBuffer, depthBuffer + 64000, 0xFFFF);
        drawFrame(first);
        state.ResumeTiming();
        drawFrame(second);
        benchmark::DoNotOptimize(screen->buffer);
    }
    state.SetItemsProcessed(state.iterations() * pixelsOf(second));
}

// The spans the column itself gives over a second of frames (widths 1 to about
// 20, nearly every pixel visible), each frame on a fresh depth buffer.
std::vector<SpanArgs> recordedSpans;
void recordSpan(std::int32_t row, std::int32_t x0, std::int32_t u0, std::int32_t light0, std::int32_t depth0,
                std::int32_t x1, std::int32_t u1, std::int32_t light1, std::int32_t depth1) {
    recordedSpans.push_back({row, x0, u0, light0, depth0, x1, u1, light1, depth1});
}

void columnSpans(benchmark::State& state, SpanDrawer draw) {
    setUpOnce();
    static std::vector<std::vector<SpanArgs>> frames;
    if (frames.empty()) {
        buildColumnTables();
        for (std::int64_t t = 0; t < 1193180; t += 1193180 / 70) {
            recordedSpans.clear();
            const ColumnMotion motion = columnMotion(t);
            for (int y = 0; y < kColumnRows; ++y) emitRow(y, transformRow(rowPose(motion, y), y), recordSpan);
            frames.push_back(recordedSpans);
        }
    }
    std::size_t next = 0;
    std::int64_t pixels = 0;
    for (auto _ : state) {
        const std::vector<SpanArgs>& frame = frames[next++ % frames.size()];
        state.PauseTiming();
        std::fill(depthBuffer, depthBuffer + 64000, 0xFFFF);
        state.ResumeTiming();
        drawFrame(frame, draw);
        benchmark::DoNotOptimize(screen->buffer);
        pixels += pixelsOf(frame);
    }
    state.SetItemsProcessed(pixels);
}
BENCHMARK_CAPTURE(columnSpans, drawSpan, drawSpan)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(columnSpans, pixel_by_pixel, drawSpanPixelByPixel)->Unit(benchmark::kMicrosecond);

BENCHMARK(spansVisible)->Arg(0)->Arg(1)->Arg(4)->Arg(16)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(spansVisiblePixelByPixel)->Arg(0)->Arg(1)->Arg(4)->Arg(16)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(spansHidden)->Arg(0)->Arg(1)->Arg(4)->Arg(16)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(spansMixed)->Unit(benchmark::kMicrosecond);

}  // namespace
