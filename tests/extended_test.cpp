// The software extended precision against the x87's own: every operation on
// millions of operands, random and chosen to hit ties, carries and
// cancellation, must give the same bits as long double on x86-64.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>

#include "render/extended.h"

#if LDBL_MANT_DIG == 64

namespace {

long double native(Extended x) {
    if (x.significand == 0) return x.negative ? -0.0L : 0.0L;
    const long double magnitude = std::ldexp(static_cast<long double>(x.significand), x.exponent - 63);
    return x.negative ? -magnitude : magnitude;
}

Extended soft(long double x) {
    if (x == 0) return {std::signbit(x), 0, 0};
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(x), &exponent);  // in [0.5, 1)
    return {std::signbit(x), exponent - 1, static_cast<std::uint64_t>(std::ldexp(fraction, 64))};
}

bool sameBits(long double a, long double b) { return a == b && std::signbit(a) == std::signbit(b); }

// Operands with every significand bit random, with runs of ones and zeros
// (which make carries and exact ties), or with few bits (exact results).
class Operands {
public:
    explicit Operands(unsigned seed) : random_(seed) {}

    long double next(int lowestExponent, int highestExponent) {
        std::uint64_t significand = random_();
        switch (random_() % 6) {
            case 0: significand = ~std::uint64_t{0} << (random_() % 64); break;  // ones, then zeros
            case 1: significand = ~std::uint64_t{0} >> (random_() % 64); break;  // zeros, then ones
            case 2: significand &= ~std::uint64_t{0} << (random_() % 64); break;  // short significand
            default: break;
        }
        significand |= std::uint64_t{1} << 63;
        const int exponent = lowestExponent + static_cast<int>(random_() % (highestExponent - lowestExponent + 1));
        const long double magnitude = std::ldexp(static_cast<long double>(significand), exponent - 63);
        return random_() % 2 ? -magnitude : magnitude;
    }

    // Near `x`: a few units of its last place away, or a bit or two of
    // exponent apart, so that subtraction cancels.
    long double near(long double x) {
        long double y = x;
        const int steps = static_cast<int>(random_() % 5);
        for (int i = 0; i < steps; ++i) y = std::nextafter(y, random_() % 2 ? HUGE_VALL : -HUGE_VALL);
        if (random_() % 3 == 0) y = std::ldexp(y, static_cast<int>(random_() % 5) - 2);
        return random_() % 2 ? y : -y;
    }

    std::uint64_t bits() { return random_(); }

private:
    std::mt19937_64 random_;
};

constexpr int kDraws = 1000000;

TEST(Extended, ConversionsFromIntegersFloatsAndDoublesAreExact) {
    Operands operands(1);
    const std::int64_t edges[] = {0, 1, -1, INT64_MAX, INT64_MIN, INT64_MIN + 1, (std::int64_t{1} << 62) + 1};
    for (std::int64_t i : edges) ASSERT_TRUE(sameBits(native(fromInt(i)), static_cast<long double>(i))) << i;
    for (int i = 0; i < kDraws; ++i) {
        const auto n = static_cast<std::int64_t>(operands.bits()) >> (operands.bits() % 64);
        ASSERT_TRUE(sameBits(native(fromInt(n)), static_cast<long double>(n))) << n;
        const double d = static_cast<double>(operands.next(-1030, 1000));
        ASSERT_TRUE(sameBits(native(fromDouble(d)), static_cast<long double>(d))) << d;
        const float f = static_cast<float>(operands.next(-130, 120));
        ASSERT_TRUE(sameBits(native(fromFloat(f)), static_cast<long double>(f))) << f;
    }
    ASSERT_TRUE(sameBits(native(fromDouble(-0.0)), -0.0L));
    ASSERT_TRUE(sameBits(native(fromDouble(4.9e-324)), static_cast<long double>(4.9e-324)));
}

TEST(Extended, ArithmeticRoundsAsTheX87Does) {
    struct Op {
        const char* name;
        Extended (*soft)(Extended, Extended);
        long double (*native)(long double, long double);
    };
    const Op ops[] = {
        {"add", add, [](long double a, long double b) { return a + b; }},
        {"subtract", subtract, [](long double a, long double b) { return a - b; }},
        {"multiply", multiply, [](long double a, long double b) { return a * b; }},
        {"divide", divide, [](long double a, long double b) { return a / b; }},
    };
    Operands operands(2);
    for (const Op& op : ops) {
        for (int i = 0; i < kDraws; ++i) {
            const long double a = operands.next(-200, 200);
            // Far apart, close together, or nearly equal.
            const int e = std::ilogb(a);
            const long double b = i % 3 == 0   ? operands.next(-200, 200)
                                  : i % 3 == 1 ? operands.next(e - 3, e + 3)
                                               : operands.near(a);
            const long double expected = op.native(a, b);
            const long double got = native(op.soft(soft(a), soft(b)));
            ASSERT_TRUE(sameBits(got, expected))
                << op.name << "(" << std::hexfloat << a << ", " << b << ") = " << got << ", expected " << expected;
        }
    }
}

TEST(Extended, ZerosKeepTheSignsTheX87Gives) {
    const long double values[] = {0.0L, -0.0L, 1.5L, -1.5L};
    for (long double a : values) {
        for (long double b : values) {
            SCOPED_TRACE(testing::Message() << a << ", " << b);
            EXPECT_TRUE(sameBits(native(add(soft(a), soft(b))), a + b));
            EXPECT_TRUE(sameBits(native(subtract(soft(a), soft(b))), a - b));
            EXPECT_TRUE(sameBits(native(multiply(soft(a), soft(b))), a * b));
            if (b != 0) {
                EXPECT_TRUE(sameBits(native(divide(soft(a), soft(b))), a / b));
            }
        }
    }
}

TEST(Extended, RoundingToDoubleAndFloatAndTruncationMatchTheStores) {
    Operands operands(3);
    for (int i = 0; i < kDraws; ++i) {
        const long double wide = operands.next(-1000, 1000);
        ASSERT_EQ(toDouble(soft(wide)), static_cast<double>(wide)) << std::hexfloat << wide;
        const long double narrow = operands.next(-120, 120);
        ASSERT_EQ(toFloat(soft(narrow)), static_cast<float>(narrow)) << std::hexfloat << narrow;
        const long double integer = operands.next(-3, 62);
        ASSERT_EQ(truncated(soft(integer)), static_cast<std::int64_t>(integer)) << std::hexfloat << integer;
    }
    // Ties: halfway between two doubles and two floats, either way to even.
    for (long double tie : {1.0L + 0x1p-53L, 1.0L + 0x3p-53L, 1.0L + 0x1p-24L, 1.0L + 0x3p-24L, -(1.0L + 0x3p-24L)}) {
        EXPECT_EQ(toDouble(soft(tie)), static_cast<double>(tie));
        EXPECT_EQ(toFloat(soft(tie)), static_cast<float>(tie));
    }
    EXPECT_TRUE(std::signbit(toDouble(soft(-0.0L))));
}

// The column's own steps: integer tick counts divided by its constants,
// products and sums of doubles and floats in its ranges.
TEST(Extended, TheColumnsStepsMatchLongDouble) {
    Operands operands(4);
    const long double divisors[] = {1948613, 3179640, 2714147, 2945174, 193, 59, 32};
    for (int i = 0; i < kDraws; ++i) {
        const auto t = static_cast<std::int64_t>(operands.bits()) >> (operands.bits() % 64);
        for (long double d : divisors) {
            const long double q = static_cast<long double>(t) / d;
            ASSERT_EQ(toDouble(divide(fromInt(t), soft(d))), static_cast<double>(q)) << t << " / " << d;
        }
        const double a = static_cast<double>(operands.next(-30, 1));
        const double b = static_cast<double>(operands.next(-30, 1));
        const double c = static_cast<double>(operands.next(-30, 45));
        const long double chain = (static_cast<long double>(a) * b * c + 1) * 6.283185307179586 + c;
        const Extended soft_chain =
            add(multiply(add(multiply(multiply(fromDouble(a), fromDouble(b)), fromDouble(c)), fromInt(1)),
                         fromDouble(6.283185307179586)),
                fromDouble(c));
        ASSERT_EQ(toFloat(soft_chain), static_cast<float>(chain)) << std::hexfloat << a << " " << b << " " << c;
        const float p = static_cast<float>(operands.next(-30, 7)), q = static_cast<float>(operands.next(-30, 7));
        const float r = static_cast<float>(operands.next(-30, 8)), s = static_cast<float>(operands.next(-30, 8));
        const long double sum = static_cast<long double>(p) * r - static_cast<long double>(q) * s;
        ASSERT_EQ(truncated(subtract(multiply(fromFloat(p), fromFloat(r)), multiply(fromFloat(q), fromFloat(s)))),
                  static_cast<std::int64_t>(sum));
    }
}

}  // namespace

#endif
