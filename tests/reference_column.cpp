#include "reference_column.h"

#include <cmath>

namespace reference {
namespace {

constexpr long double kPi = 3.141592653589793;
constexpr long double kTwoPi = 6.283185307179586;

long double cosOf(long double x) { return std::cos(static_cast<double>(x)); }
long double sinOf(long double x) { return std::sin(static_cast<double>(x)); }

Tables built() {
    Tables t{};
    for (int i = 0; i < 32; ++i) {
        const float a = static_cast<float>(static_cast<long double>(i) * kPi * 2 / 32);
        const float c = static_cast<float>(cosOf(a));
        const float s = static_cast<float>(sinOf(a));
        t.profile[i][0] = static_cast<float>(static_cast<long double>(c) * 32);
        t.profile[i][1] = static_cast<float>(static_cast<long double>(s) * 96);
    }
    for (int i = 0; i < 32; ++i) {
        const int prev = (i + 31) % 32, next = (i + 1) % 32;
        const long double dx = static_cast<long double>(t.profile[next][0]) - t.profile[prev][0];
        const long double dy = static_cast<long double>(t.profile[next][1]) - t.profile[prev][1];
        const float inv = static_cast<float>(1 / static_cast<long double>(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
        t.tangents[i][0] = static_cast<float>(dx * inv);
        t.tangents[i][1] = static_cast<float>(dy * inv);
    }
    for (int y = 0; y < 200; ++y) {
        t.rowTwist[y] = cosOf(-static_cast<long double>(y) / 193);
        t.rowSway[y] = sinOf(static_cast<long double>(y) / 59);
    }
    return t;
}

}  // namespace

const Tables& tables() {
    static const Tables t = built();
    return t;
}

Motion motion(std::int64_t t) {
    const long double ticks = static_cast<long double>(t);
    return {static_cast<double>(ticks / 1948613), cosOf(ticks / 3179640), sinOf(ticks / 2714147),
            cosOf(ticks / 2945174)};
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("sse3")))
#endif
Pose pose(const Motion& m, int y) {
    const long double twist = m.twistA * tables().rowTwist[y] * m.twistB;
    Pose p;
    p.theta = static_cast<float>((twist + 1) * kTwoPi + m.spin);
    p.ca = static_cast<float>(256 * cosOf(p.theta));
    p.sa = static_cast<float>(256 * sinOf(p.theta));
    p.centre = static_cast<std::int32_t>(10240 * m.swayTime * tables().rowSway[y] + 40960);
    return p;
}

// SSE3's fisttp truncates without switching the x87's rounding mode, as the
// program's first column did; the results are the same either way.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("sse3")))
#endif
Points points(const Pose& pose) {
    const long double ca = pose.ca, sa = pose.sa;
    Points out;
    for (int k = 0; k < 32; ++k) {
        const long double px = tables().profile[k][0], py = tables().profile[k][1];
        const long double tx = tables().tangents[k][0], ty = tables().tangents[k][1];
        out.x[k] = pose.centre + static_cast<std::int32_t>(px * ca - py * sa);
        out.depth[k] = static_cast<std::int32_t>(px * sa + py * ca);
        out.light[k] = (256 - static_cast<std::int32_t>(tx * ca - ty * sa)) * 32768 + 8388608;
    }
    return out;
}

}  // namespace reference
