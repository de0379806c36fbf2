#pragma once
// The twisted column: 200 slices of a 32-point outline, turned and swayed by
// time and row, emitted as spans.
//
// buildColumnTables fills `profile` and `tangents` once; drawColumn(t) turns
// every row and draws its 32 edges as spans. The pieces in between are
// exposed so that a row can be looked at on its own.
#include <cstdint>

inline constexpr int kColumnRows = 200;
inline constexpr int kOutlinePoints = 32;

void buildColumnTables();
void drawColumn(std::int64_t t);

// What depends on the frame's time alone: the same for every row.
struct ColumnMotion {
    double spin;      // t / 1948613, rounded to double: radians
    double twistA;    // cos(t / 3179640)
    double twistB;    // sin(t / 2714147)
    double swayTime;  // cos(t / 2945174)
};
ColumnMotion columnMotion(std::int64_t t);

// How one row's slice is turned and where its axis stands.
struct RowPose {
    float theta;          // radians
    float ca;             // 256 x cos theta
    float sa;             // 256 x sin theta
    std::int32_t centre;  // axis across the screen, 8.8 fixed point
};
RowPose rowPose(const ColumnMotion& motion, int y);

// The turned outline of one row.
struct RowPoints {
    std::int32_t pointX[kOutlinePoints];      // screen x, 8.8 fixed point
    std::int32_t pointDepth[kOutlinePoints];  // 1/256 pixel, negative toward the viewer
    std::int32_t pointLight[kOutlinePoints];  // light ramp position, 16.16 fixed point
};
RowPoints transformRow(const RowPose& pose, int y);

// Where a row's spans go when a test or a benchmark asks for them: drawSpan,
// or a recorder. (drawColumn runs the same edges through the span loop inline.)
using SpanSink = void (*)(std::int32_t row,
                          std::int32_t x0, std::int32_t u0, std::int32_t light0, std::int32_t depth0,
                          std::int32_t x1, std::int32_t u1, std::int32_t light1, std::int32_t depth1);
void emitRow(int y, const RowPoints& points, SpanSink sink);
