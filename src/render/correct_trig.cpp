#include "render/correct_trig.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "render/extended.h"

namespace {

using u128 = unsigned __int128;

// 2/pi, 64 bits a word from the binary point on: enough for every double.
constexpr std::uint64_t kTwoOverPi[24] = {
    0xA2F9836E4E441529, 0xFC2757D1F534DDC0, 0xDB6295993C439041, 0xFE5163ABDEBBC561, 0xB7246E3A424DD2E0,
    0x06492EEA09D1921C, 0xFE1DEB1CB129A73E, 0xE88235F52EBB4484, 0xE99C7026B45F7E41, 0x3991D639835339F4,
    0x9C845F8BBDF9283B, 0x1FF897FFDE05980F, 0xEF2F118B5A0A6D1F, 0x6D367ECF27CB09B7, 0x4F463F669E5FEA2D,
    0x7527BAC7EBE5F17B, 0x3D0739F78A5292EA, 0x6BFB5FB11F8D5D08, 0x56033046FC7B6BAB, 0xF0CFBC209AF4361D,
    0xA9E391615EE61B08, 0x6599855F14A06840, 0x8DFFD8804D732731, 0x06061556CA73A8C9,
};
// pi/2 - 1, the same way.
constexpr std::uint64_t kHalfPiLessOne[6] = {
    0x921FB54442D18469, 0x898CC51701B839A2, 0x52049C1114CF98E8,
    0x04177D4C76273644, 0xA29410F31C6809BB, 0xDF2A33679A748636,
};

// A number in [0, 1) with 64 x N bits after the binary point; word N - 1
// is the most significant. Products are truncated: one unit of the last
// place each.
template <int N>
struct Fixed {
    std::uint64_t word[N];
};

template <int N>
Fixed<N> operator+(const Fixed<N>& a, const Fixed<N>& b) {
    Fixed<N> sum;
    std::uint64_t carry = 0;
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) {
        const u128 s = u128{a.word[i]} + b.word[i] + carry;
        sum.word[i] = static_cast<std::uint64_t>(s);
        carry = static_cast<std::uint64_t>(s >> 64);
    }
    return sum;
}

template <int N>
Fixed<N> operator-(const Fixed<N>& a, const Fixed<N>& b) {
    Fixed<N> difference;
    std::uint64_t borrow = 0;
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) {
        const std::uint64_t d = a.word[i] - b.word[i];
        difference.word[i] = d - borrow;
        borrow = (a.word[i] < b.word[i]) || (d < borrow) ? 1 : 0;
    }
    return difference;
}

// The partial products below word N - 1 of the full product are left out:
// together they are less than N units of the last place.
template <int N>
Fixed<N> operator*(const Fixed<N>& a, const Fixed<N>& b) {
    std::uint64_t product[2 * N] = {};
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) {
        std::uint64_t carry = 0;
#pragma GCC unroll 8
        for (int j = N - 1 - i; j < N; ++j) {
            const u128 t = u128{a.word[i]} * b.word[j] + product[i + j] + carry;
            product[i + j] = static_cast<std::uint64_t>(t);
            carry = static_cast<std::uint64_t>(t >> 64);
        }
        product[i + N] = carry;
    }
    Fixed<N> high;
    for (int i = 0; i < N; ++i) high.word[i] = product[N + i];
    return high;
}

// 1 - a for 0 < a < 1: the two's complement.
template <int N>
Fixed<N> oneLess(const Fixed<N>& a) {
    return Fixed<N>{} - a;
}

template <int N>
bool isZero(const Fixed<N>& a) {
    for (std::uint64_t w : a.word) {
        if (w != 0) return false;
    }
    return true;
}

// The 1/n! as far as either precision needs, worked out once to 7 words
// (each division truncates: n units of the 7th word at most).
constexpr int kLastTerm = 76;

template <int N>
struct InverseFactorials {
    Fixed<N> term[kLastTerm + 1];
    InverseFactorials() : term{} {
        Fixed<7> exact{};
        exact.word[6] = std::uint64_t{1} << 63;  // 1/2!
        for (int n = 2; n <= kLastTerm; ++n) {
            if (n > 2) {
                u128 remainder = 0;
                for (int i = 6; i >= 0; --i) {
                    const u128 current = (remainder << 64) | exact.word[i];
                    exact.word[i] = static_cast<std::uint64_t>(current / static_cast<unsigned>(n));
                    remainder = current % static_cast<unsigned>(n);
                }
            }
            for (int i = 0; i < N; ++i) term[n].word[i] = exact.word[7 - N + i];
        }
    }
};

template <int N>
const InverseFactorials<N>& inverseFactorials() {
    static const InverseFactorials<N> table;
    return table;
}

// The last term that still counts for |r| <= pi/4: (pi/4)^n / n! is below
// one unit of the last place beyond it.
template <int N>
constexpr int lastTerm() {
    return 16 + 10 * N;
}

template <int N>
Fixed<N> sinOf(const Fixed<N>& r) {
    const Fixed<N> z = r * r;
    constexpr int last = lastTerm<N>() % 2 ? lastTerm<N>() : lastTerm<N>() - 1;
    const Fixed<N>* c = inverseFactorials<N>().term;
    Fixed<N> s = c[last];
    for (int n = last - 2; n >= 3; n -= 2) s = c[n] - z * s;
    return r - r * (z * s);
}

template <int N>
Fixed<N> cosOf(const Fixed<N>& r) {
    const Fixed<N> z = r * r;
    constexpr int last = lastTerm<N>() % 2 ? lastTerm<N>() - 1 : lastTerm<N>();
    const Fixed<N>* c = inverseFactorials<N>().term;
    Fixed<N> sum = c[last];
    for (int n = last - 2; n >= 2; n -= 2) sum = c[n] - z * sum;
    return oneLess(z * sum);
}

// |x| = (4k + quadrant) x pi/2 + (negative ? -r : r), with 0 <= r <= pi/4.
template <int N>
struct Reduced {
    Fixed<N> r;
    int quadrant;
    bool negative;
};

// The 64 bits of `bits` (words of which the first is least significant)
// from bit `from` on; bits past the end are 0.
template <int W>
std::uint64_t bitsFrom(const std::uint64_t (&bits)[W], int from) {
    const int word = from / 64, shift = from % 64;
    const std::uint64_t low = word < W ? bits[word] : 0;
    const std::uint64_t high = word + 1 < W ? bits[word + 1] : 0;
    return shift == 0 ? low : (low >> shift) | (high << (64 - shift));
}

// Payne and Hanek: with |x| = m x 2^e, only the bits of 2/pi from about
// position e on matter modulo 4; the ones after those taken here change
// the fraction by less than 2^-(64 N + 70).
template <int N>
Reduced<N> reduced(double magnitude) {
    const std::uint64_t bits = bitsOf(magnitude);
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int e = static_cast<int>(bits >> 52) - 1075;
    const int first = e - 2 < 0 ? 0 : (e - 2) / 64;
    constexpr int kTaken = N + 3;
    std::uint64_t product[kTaken + 1] = {};
    std::uint64_t carry = 0;
    for (int i = 0; i < kTaken; ++i) {
        const u128 t = u128{m} * kTwoOverPi[first + kTaken - 1 - i] + carry;
        product[i] = static_cast<std::uint64_t>(t);
        carry = static_cast<std::uint64_t>(t >> 64);
    }
    product[kTaken] = carry;
    const int point = 64 * (first + kTaken) - e;  // bits of the product below the binary point
    Reduced<N> out;
    out.quadrant = static_cast<int>(bitsFrom(product, point) & 3);
    Fixed<N> fraction;
    for (int i = 0; i < N; ++i) fraction.word[i] = bitsFrom(product, point - 64 * (N - i));
    out.negative = (fraction.word[N - 1] >> 63) != 0;
    if (out.negative) {  // past the half: measure from the next multiple of pi/2
        fraction = oneLess(fraction);
        out.quadrant = (out.quadrant + 1) & 3;
    }
    Fixed<N> halfPiLessOne;
    for (int i = 0; i < N; ++i) halfPiLessOne.word[i] = kHalfPiLessOne[N - 1 - i];
    out.r = fraction + fraction * halfPiLessOne;
    return out;
}

// |x| < pi/4 as it stands: its bits lie well inside the fixed point.
template <int N>
Reduced<N> unreduced(double magnitude) {
    const std::uint64_t bits = bitsOf(magnitude);
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int e = static_cast<int>(bits >> 52) - 1075;  // -79 < e < -52
    std::uint64_t placed[N + 1] = {};
    const int at = 64 * N + e;  // bit of m's lowest bit
    placed[at / 64] = m << (at % 64);
    if (at % 64 != 0) placed[at / 64 + 1] = m >> (64 - at % 64);
    Reduced<N> out{{}, 0, false};
    for (int i = 0; i < N; ++i) out.r.word[i] = placed[i];
    return out;
}

// a < b
template <int N>
bool below(const Fixed<N>& a, const Fixed<N>& b) {
    for (int i = N - 1; i >= 0; --i) {
        if (a.word[i] != b.word[i]) return a.word[i] < b.word[i];
    }
    return false;
}

// The double nearest `v` (at least 2^-120); false when `v` lies within the
// computation's error (well under 2^10 units of its last place) of halfway
// between two doubles, where the nearest could be the other one.
template <int N>
bool nearestDouble(const Fixed<N>& v, double& out) {
    int top = N - 1;
    while (v.word[top] == 0) --top;
    const int lead = 64 * top + 63 - std::countl_zero(v.word[top]);  // bit index of the leading 1
    const int lowest = lead - 52;                                    // of the double's last bit
    std::uint64_t significand = bitsFrom(v.word, lowest) & ((std::uint64_t{1} << 53) - 1);
    // What lies below the last bit, against a half of it.
    Fixed<N> rest = v, half{};
    for (int i = 0; i < N; ++i) {
        const int kept = lowest - 64 * i;
        if (kept <= 0) rest.word[i] = 0;
        else if (kept < 64) rest.word[i] &= (std::uint64_t{1} << kept) - 1;
    }
    half.word[(lowest - 1) / 64] = std::uint64_t{1} << ((lowest - 1) % 64);
    const bool up = below(half, rest);
    const Fixed<N> distance = up ? rest - half : half - rest;
    bool close = distance.word[0] < (std::uint64_t{1} << 10);
    for (int i = 1; i < N; ++i) close = close && distance.word[i] == 0;
    if (up) ++significand;  // reaching 2^53 is still exact
    out = std::ldexp(static_cast<double>(significand), lowest - 64 * N);
    return !close;
}

// sin x or cos x with N words of fixed point; false if not settled.
template <int N>
bool sineOrCosineIn(double x, bool wantSine, double& out) {
    const double magnitude = std::fabs(x);
    const Reduced<N> reduction = magnitude < 0.78539816339744828 ? unreduced<N>(magnitude) : reduced<N>(magnitude);
    const int quadrant = wantSine ? reduction.quadrant : (reduction.quadrant + 1) & 3;
    // sin(|x|) by quadrant: sin r, cos r, -sin r, -cos r; cos x = sin(|x| + pi/2).
    const bool useSine = quadrant % 2 == 0;
    const Fixed<N> value = useSine ? sinOf(reduction.r) : cosOf(reduction.r);
    double rounded = 0;
    const bool settled = nearestDouble(value, rounded);
    bool negative = quadrant >= 2;
    if (useSine && reduction.negative) negative = !negative;
    if (wantSine && x < 0) negative = !negative;
    out = negative ? -rounded : rounded;
    return settled;
}

double sineOrCosine(double x, bool wantSine, bool wideOnly) {
    if (!std::isfinite(x)) return x - x;
    if (wantSine && std::fabs(x) < 0x1p-26) return x;  // |sin x - x| < |x|^3 / 6: under half a unit
    if (!wantSine && std::fabs(x) < 0x1p-27) return 1;  // 1 - cos x < x^2 / 2: under half a unit below 1
    double out = 0;
    if (!wideOnly && sineOrCosineIn<3>(x, wantSine, out)) return out;
    // Twice the bits, for what the first pass could not settle (no double
    // known to be hard to round needs them).
    sineOrCosineIn<6>(x, wantSine, out);
    return out;
}

}  // namespace

double correctlyRoundedSin(double x) { return sineOrCosine(x, true, false); }
double correctlyRoundedCos(double x) { return sineOrCosine(x, false, false); }
double correctlyRoundedSinWide(double x) { return sineOrCosine(x, true, true); }
double correctlyRoundedCosWide(double x) { return sineOrCosine(x, false, true); }
