#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "render/column_constants.h"
#include "render/correct_trig.h"
#include "render/extended.h"

namespace {

// The steps the constants come from: extended precision with a float or a
// double stored where the program names one, sines and cosines correctly
// rounded.
float asFloat(Extended x) { return toFloat(x); }

struct Outline {
    float profile[kOutlinePoints][2];
    float tangents[kOutlinePoints][2];
};

// Point i at angle i x 2 pi / 32 on the ellipse of half-axes 32 and 96; each
// tangent follows the chord from the point's previous neighbour to its next.
Outline workedOutOutline() {
    Outline o{};
    for (int i = 0; i < kOutlinePoints; ++i) {
        const float a = asFloat(divide(multiply(multiply(fromInt(i), fromDouble(3.141592653589793)), fromInt(2)), fromInt(32)));
        const float c = static_cast<float>(correctlyRoundedCos(a));
        const float s = static_cast<float>(correctlyRoundedSin(a));
        o.profile[i][0] = asFloat(multiply(fromFloat(c), fromInt(32)));
        o.profile[i][1] = asFloat(multiply(fromFloat(s), fromInt(96)));
    }
    for (int i = 0; i < kOutlinePoints; ++i) {
        const int prev = (i + kOutlinePoints - 1) % kOutlinePoints;
        const int next = (i + 1) % kOutlinePoints;
        const Extended dx = subtract(fromFloat(o.profile[next][0]), fromFloat(o.profile[prev][0]));
        const Extended dy = subtract(fromFloat(o.profile[next][1]), fromFloat(o.profile[prev][1]));
        const double length = std::sqrt(toDouble(add(multiply(dx, dx), multiply(dy, dy))));
        const float inv = asFloat(divide(fromInt(1), fromDouble(length)));
        o.tangents[i][0] = asFloat(multiply(dx, fromFloat(inv)));
        o.tangents[i][1] = asFloat(multiply(dy, fromFloat(inv)));
    }
    return o;
}

double workedOutTwist(int y) { return correctlyRoundedCos(toDouble(divide(fromInt(-y), fromInt(193)))); }
double workedOutSway(int y) { return correctlyRoundedSin(toDouble(divide(fromInt(y), fromInt(59)))); }

std::string written(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// Bit for bit, so that a zero of the wrong sign shows too; a difference names
// the entry as it should be written.
TEST(ColumnConstants, AreTheOutlineWorkedOutInExtendedPrecision) {
    const Outline o = workedOutOutline();
    for (int i = 0; i < kOutlinePoints; ++i) {
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(kOutlineProfile[i][c]), std::bit_cast<std::uint32_t>(o.profile[i][c]))
                << "kOutlineProfile[" << i << "][" << c << "] should be " << written(o.profile[i][c]);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(kOutlineTangents[i][c]), std::bit_cast<std::uint32_t>(o.tangents[i][c]))
                << "kOutlineTangents[" << i << "][" << c << "] should be " << written(o.tangents[i][c]);
        }
    }
}

TEST(ColumnConstants, AreTheRowFactorsCorrectlyRounded) {
    for (int y = 0; y < kColumnRows; ++y) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(kRowTwist[y]), std::bit_cast<std::uint64_t>(workedOutTwist(y)))
            << "kRowTwist[" << y << "] should be " << written(workedOutTwist(y));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(kRowSway[y]), std::bit_cast<std::uint64_t>(workedOutSway(y)))
            << "kRowSway[" << y << "] should be " << written(workedOutSway(y));
    }
}

}  // namespace
