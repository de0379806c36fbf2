// The column's own work for one frame (the time factors, 200 row poses and
// 200 turned outlines, no spans drawn) against the plain long double model
// kept in the tests, in the same run; and the pieces it spends on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "reference_column.h"
#include "render/column.h"
#include "render/correct_trig.h"

namespace {

constexpr std::int64_t kTicksPerFrame = 1193180 / 70;

void columnFrame(benchmark::State& state) {
    buildColumnTables();
    std::int64_t t = 0;
    for (auto _ : state) {
        const ColumnMotion motion = columnMotion(t);
        for (int y = 0; y < kColumnRows; ++y) {
            RowPoints points = transformRow(rowPose(motion, y), y);
            benchmark::DoNotOptimize(points);
        }
        t += kTicksPerFrame;
    }
}
BENCHMARK(columnFrame)->Unit(benchmark::kMicrosecond);

void columnFrameLongDoubleModel(benchmark::State& state) {
    std::int64_t t = 0;
    for (auto _ : state) {
        const reference::Motion motion = reference::motion(t);
        for (int y = 0; y < kColumnRows; ++y) {
            reference::Points points = reference::points(reference::pose(motion, y));
            benchmark::DoNotOptimize(points);
        }
        t += kTicksPerFrame;
    }
}
BENCHMARK(columnFrameLongDoubleModel)->Unit(benchmark::kMicrosecond);

void columnMotionOnly(benchmark::State& state) {
    std::int64_t t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(columnMotion(t));
        t += kTicksPerFrame;
    }
}
BENCHMARK(columnMotionOnly)->Unit(benchmark::kNanosecond);

// A time factor's argument: the correctly rounded cosine against the C library's.
void cosineCorrectlyRounded(benchmark::State& state) {
    double x = 1.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(correctlyRoundedCos(x));
        x += 0.0053;
    }
}
BENCHMARK(cosineCorrectlyRounded)->Unit(benchmark::kNanosecond);

void cosineOfTheLibrary(benchmark::State& state) {
    double x = 1.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::cos(x));
        x += 0.0053;
    }
}
BENCHMARK(cosineOfTheLibrary)->Unit(benchmark::kNanosecond);

}  // namespace

namespace {

// The turned outlines alone, 200 rows of one frame's poses.
void transformRows(benchmark::State& state) {
    buildColumnTables();
    const ColumnMotion motion = columnMotion(12345678);
    RowPose poses[kColumnRows];
    for (int y = 0; y < kColumnRows; ++y) poses[y] = rowPose(motion, y);
    for (auto _ : state) {
        for (int y = 0; y < kColumnRows; ++y) {
            RowPoints points = transformRow(poses[y], y);
            benchmark::DoNotOptimize(points);
        }
    }
}
BENCHMARK(transformRows)->Unit(benchmark::kMicrosecond);

void rowPoses(benchmark::State& state) {
    buildColumnTables();
    const ColumnMotion motion = columnMotion(12345678);
    for (auto _ : state) {
        for (int y = 0; y < kColumnRows; ++y) benchmark::DoNotOptimize(rowPose(motion, y));
    }
}
BENCHMARK(rowPoses)->Unit(benchmark::kMicrosecond);

}  // namespace
