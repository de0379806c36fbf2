#include "render/column.h"

#include <cmath>

#include "render/render_state.h"
#include "render/span.h"

// Every step below is held to one arithmetic so that each frame comes out bit
// for bit: long double is the working precision, a value becomes a float only
// where it is stored or named "as float", and every float-to-integer
// conversion truncates.

namespace {

constexpr long double kPi = 3.141592653589793;     // the double nearest pi
constexpr long double kTwoPi = 6.283185307179586;  // the double nearest 2 pi

// The mathematics library is asked in double; its answer is kept as it comes.
long double cosOf(long double x) { return std::cos(static_cast<double>(x)); }
long double sinOf(long double x) { return std::sin(static_cast<double>(x)); }
long double sqrtOf(long double x) { return std::sqrt(static_cast<double>(x)); }

float asFloat(long double x) { return static_cast<float>(x); }
std::int32_t truncated(long double x) { return static_cast<std::int32_t>(x); }

// The row's own factors of the twist and the sway, cos(-y / 193) and
// sin(y / 59): they depend on nothing else, so they are worked out once.
long double rowTwist[kColumnRows];
long double rowSway[kColumnRows];

void buildProfile() {
    for (int i = 0; i < kOutlinePoints; ++i) {
        const float a = asFloat(static_cast<long double>(i) * kPi * 2 / 32);
        const float c = asFloat(cosOf(a));
        const float s = asFloat(sinOf(a));
        for (int r = 0; r < kColumnRows; ++r) {
            profile[r][i][0] = asFloat(static_cast<long double>(c) * 32);
            profile[r][i][1] = asFloat(static_cast<long double>(s) * 96);
        }
    }
}

// Each tangent follows the chord from the point's previous neighbour to its next.
void buildTangents() {
    for (int i = 0; i < kOutlinePoints; ++i) {
        const int prev = (i + kOutlinePoints - 1) % kOutlinePoints;
        const int next = (i + 1) % kOutlinePoints;
        for (int r = 0; r < kColumnRows; ++r) {
            const long double dx = static_cast<long double>(profile[r][next][0]) - profile[r][prev][0];
            const long double dy = static_cast<long double>(profile[r][next][1]) - profile[r][prev][1];
            const float inv = asFloat(1 / sqrtOf(dx * dx + dy * dy));
            tangents[r][i][0] = asFloat(dx * inv);
            tangents[r][i][1] = asFloat(dy * inv);
        }
    }
}

void buildRowFactors() {
    for (int y = 0; y < kColumnRows; ++y) {
        rowTwist[y] = cosOf(-static_cast<long double>(y) / 193);
        rowSway[y] = sinOf(static_cast<long double>(y) / 59);
    }
}

}  // namespace

void buildColumnTables() {
    buildProfile();
    buildTangents();
    buildRowFactors();
}

ColumnMotion columnMotion(std::int64_t t) {
    const long double ticks = static_cast<long double>(t);  // exact: 64-bit significand
    ColumnMotion motion;
    motion.spin = static_cast<double>(ticks / 1948613);
    motion.twistA = cosOf(ticks / 3179640);
    motion.twistB = sinOf(ticks / 2714147);
    motion.swayTime = cosOf(ticks / 2945174);
    return motion;
}

RowPose rowPose(const ColumnMotion& motion, int y) {
    const long double twist = motion.twistA * rowTwist[y] * motion.twistB;
    RowPose pose;
    pose.theta = asFloat((twist + 1) * kTwoPi + motion.spin);
    pose.ca = asFloat(256 * cosOf(pose.theta));
    pose.sa = asFloat(256 * sinOf(pose.theta));
    pose.centre = truncated(10240 * motion.swayTime * rowSway[y] + 40960);
    return pose;
}

// Products of two floats are exact in long double; each sum is rounded once,
// in long double, before it is truncated.
//
// Plain x87 code switches the rounding mode around each of the three
// truncations a point, and that switching cost more than all the rest of the
// column; SSE3's fisttp truncates as it stores, with the same results.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("sse3")))
#endif
RowPoints transformRow(const RowPose& pose, int y) {
    const long double ca = pose.ca;
    const long double sa = pose.sa;
    RowPoints points;
    for (int k = 0; k < kOutlinePoints; ++k) {
        const long double px = profile[y][k][0];
        const long double py = profile[y][k][1];
        const long double tx = tangents[y][k][0];
        const long double ty = tangents[y][k][1];
        points.pointX[k] = pose.centre + truncated(px * ca - py * sa);
        points.pointDepth[k] = truncated(px * sa + py * ca);
        // n, the across-the-screen part of the turned tangent, lies in -256..256,
        // so the light position stays within 0..0x1800000 and cannot overflow.
        const std::int32_t n = truncated(tx * ca - ty * sa);
        points.pointLight[k] = (256 - n) * 32768 + 8388608;
    }
    return points;
}

// Edge k runs from point k to point k + 1; the last edge closes the outline
// at point 0 but its texture column runs on to 32, so that the 32 edges cover
// the texture twice around.
void emitRow(int y, const RowPoints& points, SpanSink sink) {
    constexpr std::int32_t kDepthBias = 49152;  // 0xC000
    for (int k = 0; k < kOutlinePoints; ++k) {
        const int j = (k + 1) % kOutlinePoints;
        sink(y,
             points.pointX[k] >> 8, k << 20, points.pointLight[k], points.pointDepth[k] + kDepthBias,
             points.pointX[j] >> 8, (k + 1) << 20, points.pointLight[j], points.pointDepth[j] + kDepthBias);
    }
}

void drawColumn(std::int64_t t) {
    const ColumnMotion motion = columnMotion(t);
    for (int y = 0; y < kColumnRows; ++y) {
        emitRow(y, transformRow(rowPose(motion, y), y), drawSpan);
    }
}
