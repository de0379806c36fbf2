#include "test_pictures.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint8_t level(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

// Smooth value noise: a lattice of fixed pseudo-random values, blended with a smoothstep.
double lattice(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double noise(double x, double y) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    auto ease = [](double t) { return t * t * (3 - 2 * t); };
    const double fx = ease(x - x0), fy = ease(y - y0);
    const double top = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * fx;
    const double bottom = lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}
double fractal(double x, double y) {
    double sum = 0, amplitude = 0.5;
    for (int octave = 0; octave < 5; ++octave, x *= 2, y *= 2, amplitude /= 2) sum += noise(x, y) * amplitude;
    return sum;
}

}  // namespace

TestPicture photoLikePicture() {
    TestPicture p{"photo-like", 320, 240, {}};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const double u = x / 40.0, v = y / 40.0, grain = fractal(u * 3, v * 3);
            const double ridge = 110 + 40 * fractal(u * 0.5, 7.3) + 20 * std::sin(x / 23.0);
            double r, g, b;
            if (y < ridge) {  // sky, paler toward the hills, with soft clouds
                const double cloud = std::max(0.0, fractal(u * 0.8, v * 2) - 0.45) * 2.5;
                r = 70 + 90 * y / ridge + 150 * cloud;
                g = 120 + 80 * y / ridge + 130 * cloud;
                b = 200 + 40 * y / ridge + 40 * cloud;
            } else if (y < 190) {  // green and brown hills
                const double shade = 0.55 + 0.6 * grain;
                r = (60 + 70 * fractal(u, v + 3)) * shade;
                g = (110 + 40 * grain) * shade;
                b = 40 * shade;
            } else {  // a lake reflecting the sky, darker
                const double wave = 0.8 + 0.3 * std::sin(x / 5.0 + 9 * fractal(u, v));
                r = 40 * wave;
                g = 80 * wave;
                b = 130 * wave;
            }
            p.srgb.insert(p.srgb.end(), {level(r), level(g), level(b)});
        }
    }
    return p;
}

TestPicture logoPicture() {
    TestPicture p{"logo", 300, 200, {}};
    constexpr int kSub = 4;  // samples a side, for smooth edges
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            double r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const double fx = x + (sx + 0.5) / kSub, fy = y + (sy + 0.5) / kSub;
                    double cr = 250, cg = 250, cb = 245;                                              // paper
                    if (std::hypot(fx - 90, fy - 100) < 60) cr = 200, cg = 30, cb = 40;             // red disc
                    if (fx > 150 && fx < 270 && fy > 50 && fy < 150) cr = 20, cg = 60, cb = 160;    // blue block
                    if (fy > 80 && fy < 120 && fx > 170 && fx < 250 && fy - 80 < (fx - 170) / 2) {  // gold wedge
                        cr = 240, cg = 190, cb = 30;
                    }
                    r += cr, g += cg, b += cb;
                }
            }
            p.srgb.insert(p.srgb.end(), {level(r / 16), level(g / 16), level(b / 16)});
        }
    }
    return p;
}

TestPicture gradientPicture() {
    TestPicture p{"gradient", 400, 300, {}};
    const double corners[4][3] = {{230, 40, 40}, {250, 220, 60}, {30, 60, 200}, {40, 170, 90}};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const double fx = x / (p.width - 1.0), fy = y / (p.height - 1.0);
            std::uint8_t c[3];
            for (int ch = 0; ch < 3; ++ch) {
                const double top = corners[0][ch] + (corners[1][ch] - corners[0][ch]) * fx;
                const double bottom = corners[2][ch] + (corners[3][ch] - corners[2][ch]) * fx;
                c[ch] = level(top + (bottom - top) * fy);
            }
            p.srgb.insert(p.srgb.end(), {c[0], c[1], c[2]});
        }
    }
    return p;
}

std::vector<TestPicture> testPictures() { return {photoLikePicture(), logoPicture(), gradientPicture()}; }

LinearPicture linearOf(const TestPicture& picture) {
    LinearPicture linear{picture.width, picture.height, std::vector<float>(picture.srgb.size())};
    for (std::size_t i = 0; i < picture.srgb.size(); ++i) linear.rgb[i] = linearFromSrgb(picture.srgb[i] / 255.0f);
    return linear;
}
