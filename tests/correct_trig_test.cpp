// Correctly rounded sine and cosine against MPFR, over millions of
// arguments in every range the column uses, far beyond it, and where
// rounding is hardest: next to the multiples of pi/2.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>
#include <vector>

#include "render/correct_trig.h"

namespace {

double viaMpfr(double x, int (*function)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t)) {
    mpfr_t in, out;
    mpfr_init2(in, 53);
    mpfr_init2(out, 53);
    mpfr_set_d(in, x, MPFR_RNDN);
    function(out, in, MPFR_RNDN);
    const double result = mpfr_get_d(out, MPFR_RNDN);
    mpfr_clear(in);
    mpfr_clear(out);
    return result;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Range {
    const char* name;
    std::vector<double> arguments;
};

double uniform(std::mt19937_64& random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

std::vector<Range> ranges() {
    std::mt19937_64 random(7);
    constexpr int kEach = 150000;
    std::vector<Range> all;
    auto add = [&](const char* name, auto draw) {
        Range range{name, {}};
        for (int i = 0; i < kEach; ++i) range.arguments.push_back(draw());
        all.push_back(range);
    };
    // The time factors: any tick count over the column's divisors.
    add("ticks over the column's divisors", [&] {
        const auto t = static_cast<std::int64_t>(random()) >> (random() % 64);
        const long double divisors[] = {3179640, 2714147, 2945174};
        return static_cast<double>(static_cast<long double>(t) / divisors[random() % 3]);
    });
    // The row angles: floats from a few radians to the spin after centuries.
    add("float angles", [&] {
        return static_cast<double>(static_cast<float>(std::ldexp(uniform(random, -1, 1), static_cast<int>(random() % 44))));
    });
    add("small", [&] { return std::ldexp(uniform(random, -1, 1), -static_cast<int>(random() % 30)); });
    add("any size", [&] { return std::ldexp(uniform(random, -1, 1), static_cast<int>(random() % 1024)); });
    // Next to k pi/2, where the reduced argument cancels to a few bits.
    add("next to multiples of pi/2", [&] {
        const double k = std::floor(std::ldexp(uniform(random, 0, 1), static_cast<int>(random() % 40)));
        double x = static_cast<double>(static_cast<long double>(k) * 1.5707963267948966192313216916397514L);
        for (int step = static_cast<int>(random() % 3); step > 0; --step) x = std::nextafter(x, random() % 2 ? 1e300 : 0);
        return x;
    });
    Range rows{"the column's rows and outline", {}};
    for (int y = 0; y < 200; ++y) {
        rows.arguments.push_back(static_cast<double>(-static_cast<long double>(y) / 193));
        rows.arguments.push_back(static_cast<double>(static_cast<long double>(y) / 59));
    }
    for (int i = 0; i < 32; ++i)
        rows.arguments.push_back(static_cast<float>(static_cast<long double>(i) * 3.141592653589793 * 2 / 32));
    // The double closest to a multiple of pi/2, and the edges.
    for (double x : {0x1.6ac5b262ca1ffp+849, 0.0, -0.0, 0x1p-1074, 0x1p-27, 0x1p-26, 0.78539816339744828,
                     0.78539816339744839, 1.5707963267948966, 3.141592653589793, 1e22, 1.7976931348623157e308})
        rows.arguments.push_back(x);
    all.push_back(rows);
    return all;
}

// One case a range, so that the ranges run side by side.
class CorrectlyRounded : public ::testing::TestWithParam<int> {};

TEST_P(CorrectlyRounded, SineAndCosineAreTheDoublesNearestTheTrueValues) {
    const Range range = ranges()[static_cast<std::size_t>(GetParam())];
    int libraryDiffers = 0;
    for (double x : range.arguments) {
        const double sine = viaMpfr(x, mpfr_sin), cosine = viaMpfr(x, mpfr_cos);
        ASSERT_TRUE(sameBits(correctlyRoundedSin(x), sine))
            << range.name << ": sin(" << std::hexfloat << x << ") = " << correctlyRoundedSin(x) << ", not " << sine;
        ASSERT_TRUE(sameBits(correctlyRoundedCos(x), cosine))
            << range.name << ": cos(" << std::hexfloat << x << ") = " << correctlyRoundedCos(x) << ", not " << cosine;
        libraryDiffers += !sameBits(std::sin(x), sine) + !sameBits(std::cos(x), cosine);
    }
    // For the record: how often the C library's own answer is another double.
    std::cout << range.name << ": the C library differs in " << libraryDiffers << " of " << 2 * range.arguments.size()
              << "\n";
}

// The wider pass, which the hardest arguments would fall back on, on a
// sample of each range.
TEST_P(CorrectlyRounded, TheWiderPassGivesTheSameDoubles) {
    const Range range = ranges()[static_cast<std::size_t>(GetParam())];
    for (std::size_t i = 0; i < range.arguments.size(); i += 10) {
        const double x = range.arguments[i];
        ASSERT_TRUE(sameBits(correctlyRoundedSinWide(x), viaMpfr(x, mpfr_sin))) << std::hexfloat << x;
        ASSERT_TRUE(sameBits(correctlyRoundedCosWide(x), viaMpfr(x, mpfr_cos))) << std::hexfloat << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, CorrectlyRounded, ::testing::Range(0, static_cast<int>(ranges().size())));

}  // namespace
