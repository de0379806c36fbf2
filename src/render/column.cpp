#include "render/column.h"

#include <cmath>
#include <cstring>

#include "render/column_constants.h"
#include "render/correct_trig.h"
#include "render/extended.h"
#include "render/render_state.h"
#include "render/span.h"
#include "render/span_loop.h"

// Every step below is held to one arithmetic so that each frame comes out bit
// for bit on every build: extended precision (64-bit significand, round to
// nearest) done in software, sine and cosine correctly rounded, a value
// becomes a float only where it is stored or named "as float", and every
// float-to-integer conversion truncates.
//
// The steps taken for every row and every point have fast paths in doubles.
// Each one bounds its own error and is used only where that bound shows the
// extended result must round or truncate to the same value; elsewhere the
// exact step in software decides.

namespace {

constexpr double kTwoPi = 6.283185307179586;

float asFloat(Extended x) { return toFloat(x); }

// Every row of the column has the same outline and tangents (written out in
// render/column_constants.cpp).
void copyToEveryRow(float (&table)[kColumnRows][kOutlinePoints][2], const float (&row)[kOutlinePoints][2]) {
    for (int r = 0; r < kColumnRows; ++r) std::memcpy(table[r], row, sizeof table[r]);
}

// The same points again, each coordinate of a row's 32 in a row of its own,
// so that the transform below reads four points a step as they lie instead of
// sorting x from y first, and as doubles (exact), so that it converts none of
// them on the way in (a tenth of its time). Copied from profile and tangents
// once they are built.
struct RowOutline {
    double px[kOutlinePoints], py[kOutlinePoints];
    double tx[kOutlinePoints], ty[kOutlinePoints];
};
RowOutline rowOutlines[kColumnRows];

void buildRowOutlines() {
    for (int r = 0; r < kColumnRows; ++r) {
        for (int i = 0; i < kOutlinePoints; ++i) {
            rowOutlines[r].px[i] = profile[r][i][0];
            rowOutlines[r].py[i] = profile[r][i][1];
            rowOutlines[r].tx[i] = tangents[r][i][0];
            rowOutlines[r].ty[i] = tangents[r][i][1];
        }
    }
}

// theta = (twist + 1) x 2 pi + spin as float, twist = twistA x rowTwist x twistB.
float exactTheta(const ColumnMotion& motion, int y) {
    const Extended twist =
        multiply(multiply(fromDouble(motion.twistA), fromDouble(kRowTwist[y])), fromDouble(motion.twistB));
    return asFloat(add(multiply(add(twist, fromInt(1)), fromDouble(kTwoPi)), fromDouble(motion.spin)));
}

// The same in doubles. Against the extended steps, the product of the three
// factors (each at most 1) is off by less than 2^-51.9, twist + 1 by 2^-50.9,
// the turn by 2^-47.7 and the sum by that plus 2^-52.8 of itself. The slack
// below covers this and the rounding of theta -/+ slack; the float both ends
// round to is then the one the extended sum rounds to.
float thetaOf(const ColumnMotion& motion, int y) {
    const double twist = motion.twistA * kRowTwist[y] * motion.twistB;
    const double turn = (twist + 1) * kTwoPi;
    const double theta = turn + motion.spin;
    const double slack = 0x1p-46 + 0x1p-51 * std::fabs(theta);
    const float low = static_cast<float>(theta - slack);
    const float high = static_cast<float>(theta + slack);
    return low == high ? low : exactTheta(motion, y);
}

// centre = trunc(10240 x swayTime x rowSway + 40960); in doubles the sum,
// at most 51200, is off by less than 2^-36.8 from the extended one.
std::int32_t centreOf(const ColumnMotion& motion, int y) {
    const double sway = 10240 * motion.swayTime * kRowSway[y] + 40960;
    const auto low = static_cast<std::int32_t>(sway - 0x1p-34);
    const auto high = static_cast<std::int32_t>(sway + 0x1p-34);
    if (low == high) return low;
    return static_cast<std::int32_t>(truncated(
        add(multiply(multiply(fromInt(10240), fromDouble(motion.swayTime)), fromDouble(kRowSway[y])), fromInt(40960))));
}

// 256 x f(theta) as float, from the C library's value v of f (glibc's and
// musl's sine and cosine, sincos's too, are within one unit of the last
// place; the slack allows four). The correctly rounded value lies between
// v -/+ slack, so where both ends give one float it is the answer.
float scaledAsFloat(double v, double (*correct)(double), double theta) {
    const double slack = std::fabs(v) * 0x1p-50;
    const float low = static_cast<float>(256 * (v - slack));
    const float high = static_cast<float>(256 * (v + slack));
    return low == high && v != 0 ? low : static_cast<float>(256 * correct(theta));
}

// pointX, pointDepth and n are trunc(a -/+ b), a and b products of two
// floats (exact in a double), the sum rounded to 64 bits first. Let s be the
// sum rounded to a double. If s is not an integer, the exact sum lies strictly
// between the same two integers as s (rounding is monotone and integers are
// doubles), and so does its 64-bit rounding: neither can reach an integer
// without s reaching it too, since the 64-bit grid is finer. Truncating s
// then gives the same integer. Only when s is an integer can the exact sum
// lie just below (or above) it and round to 64 bits on the other side; those
// sums are worked out again in software extended precision.
std::int32_t exactDifference(float p, float q, float r, float s) {
    return static_cast<std::int32_t>(
        truncated(subtract(multiply(fromFloat(p), fromFloat(q)), multiply(fromFloat(r), fromFloat(s)))));
}

// Whether `sum` is an integer: its part after the point is exact.
bool onInteger(double sum, std::int32_t truncatedSum) { return sum - truncatedSum == 0; }

// trunc(p x q - r x s), in doubles unless the sum is an integer.
std::int32_t truncatedDifference(float p, float q, float r, float s) {
    const double sum = static_cast<double>(p) * q - static_cast<double>(r) * s;
    const auto truncatedSum = static_cast<std::int32_t>(sum);
    return onInteger(sum, truncatedSum) ? exactDifference(p, q, r, s) : truncatedSum;
}

// The row again, one sum at a time, for a row with an integer sum somewhere.
void transformExactly(const RowPose& pose, int y, RowPoints& points) {
    for (int k = 0; k < kOutlinePoints; ++k) {
        const float px = profile[y][k][0], py = profile[y][k][1];
        const float tx = tangents[y][k][0], ty = tangents[y][k][1];
        points.pointX[k] = pose.centre + truncatedDifference(px, pose.ca, py, pose.sa);
        points.pointDepth[k] = truncatedDifference(px, pose.sa, -py, pose.ca);
        const std::int32_t n = truncatedDifference(tx, pose.ca, ty, pose.sa);
        points.pointLight[k] = (256 - n) * 32768 + 8388608;
    }
}

}  // namespace

void buildColumnTables() {
    copyToEveryRow(profile, kOutlineProfile);
    copyToEveryRow(tangents, kOutlineTangents);
    buildRowOutlines();
}

ColumnMotion columnMotion(std::int64_t t) {
    const Extended ticks = fromInt(t);  // exact: 64-bit significand
    ColumnMotion motion;
    motion.spin = toDouble(divide(ticks, fromInt(1948613)));
    motion.twistA = correctlyRoundedCos(toDouble(divide(ticks, fromInt(3179640))));
    motion.twistB = correctlyRoundedSin(toDouble(divide(ticks, fromInt(2714147))));
    motion.swayTime = correctlyRoundedCos(toDouble(divide(ticks, fromInt(2945174))));
    return motion;
}

RowPose rowPose(const ColumnMotion& motion, int y) {
    RowPose pose;
    pose.theta = thetaOf(motion, y);
    const double theta = pose.theta;
    // Both at once, from one reduction of theta (GCC makes the two calls
    // this one by itself; clang, for WebAssembly, does not).
    double sine = 0, cosine = 0;
    sincos(theta, &sine, &cosine);
    pose.ca = scaledAsFloat(cosine, correctlyRoundedCos, theta);
    pose.sa = scaledAsFloat(sine, correctlyRoundedSin, theta);
    pose.centre = centreOf(motion, y);
    return pose;
}

// A double's whole part (truncated toward zero) and what is left after it,
// for |v| < 2^31; both builds give the same two values.
struct WholeAndFraction {
    std::int32_t whole;
    double fraction;
};

WholeAndFraction split(double v) {
#if defined(__wasm__)
    // WebAssembly engines check the range around every conversion from a
    // double to an integer (in V8 a rounding, the conversion, one back and
    // two branches), which made the loop below take twice the time. Here
    // the whole part is taken as a double; added to 1.5 x 2^52, an integer
    // smaller than 2^51 in magnitude is exactly the sum's low bits.
    const double whole = std::trunc(v);
    return {static_cast<std::int32_t>(bitsOf(whole + 0x1.8p52)), v - whole};
#else
    const auto whole = static_cast<std::int32_t>(v);
    return {whole, v - whole};
#endif
}

// Where the machine has AVX2 the loop below runs four points a step instead
// of two; the arithmetic, and so every result, is the same. (The choice is
// made at load time through glibc's indirect functions.)
#if defined(__x86_64__) && defined(__GLIBC__)
__attribute__((target_clones("avx2", "default")))
#endif
RowPoints transformRow(const RowPose& pose, int y) {
    const double ca = pose.ca;
    const double sa = pose.sa;
    const RowOutline& outline = rowOutlines[y];
    RowPoints points;
    std::int32_t anyOnInteger = 0;
    for (int k = 0; k < kOutlinePoints; ++k) {
        const double px = outline.px[k];
        const double py = outline.py[k];
        const double tx = outline.tx[k];
        const double ty = outline.ty[k];
        const WholeAndFraction x = split(px * ca - py * sa);
        const WholeAndFraction depth = split(px * sa + py * ca);
        const WholeAndFraction n = split(tx * ca - ty * sa);
        points.pointX[k] = pose.centre + x.whole;
        points.pointDepth[k] = depth.whole;
        // n, the across-the-screen part of the turned tangent, lies in -256..256,
        // so the light position stays within 0..0x1800000 and cannot overflow.
        points.pointLight[k] = (256 - n.whole) * 32768 + 8388608;
        // The parts after the point are exact, and their product is 0 when
        // one is (or, harmlessly, when it is too small for a float). Tested
        // as a float and kept in 32-bit integers, this loop is turned into
        // vector code on any x86-64.
        const double fractions = x.fraction * depth.fraction * n.fraction;
        anyOnInteger |= static_cast<float>(fractions) == 0.0f;
    }
    if (anyOnInteger) transformExactly(pose, y, points);
    return points;
}

// Edge k runs from point k to point k + 1; the last edge closes the outline
// at point 0 but its texture column runs on to 32, so that the 32 edges cover
// the texture twice around.
template <typename Sink>
void forEachEdge(int y, const RowPoints& points, Sink&& sink) {
    constexpr std::int32_t kDepthBias = 49152;  // 0xC000
    for (int k = 0; k < kOutlinePoints; ++k) {
        const int j = (k + 1) % kOutlinePoints;
        sink(y,
             points.pointX[k] >> 8, k << 20, points.pointLight[k], points.pointDepth[k] + kDepthBias,
             points.pointX[j] >> 8, (k + 1) << 20, points.pointLight[j], points.pointDepth[j] + kDepthBias);
    }
}

void emitRow(int y, const RowPoints& points, SpanSink sink) { forEachEdge(y, points, sink); }

void drawColumn(std::int64_t t) {
    const ColumnMotion motion = columnMotion(t);
    const SpanSurface surface = currentSpanSurface();
    const auto draw = [&surface](auto... span) { drawSpanOn(surface, span...); };
    for (int y = 0; y < kColumnRows; ++y) {
        forEachEdge(y, transformRow(rowPose(motion, y), y), draw);
    }
}
