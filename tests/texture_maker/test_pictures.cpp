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

// Fills p with colourAt(x, y), a colour {r, g, b} at any point of the picture,
// averaged over 4 x 4 samples in each pixel, for smooth edges.
template <typename ColourAt>
void fillSupersampled(TestPicture& p, ColourAt colourAt) {
    constexpr int kSub = 4;  // samples a side
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            double r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const auto [cr, cg, cb] = colourAt(x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub);
                    r += cr, g += cg, b += cb;
                }
            }
            p.srgb.insert(p.srgb.end(), {level(r / 16), level(g / 16), level(b / 16)});
        }
    }
}

struct Rgb {
    double r, g, b;
};

TestPicture logoPicture() {
    TestPicture p{"logo", 300, 200, {}};
    fillSupersampled(p, [](double fx, double fy) {
        Rgb c{250, 250, 245};                                                       // paper
        if (std::hypot(fx - 90, fy - 100) < 60) c = {200, 30, 40};                  // red disc
        if (fx > 150 && fx < 270 && fy > 50 && fy < 150) c = {20, 60, 160};         // blue block
        if (fy > 80 && fy < 120 && fx > 170 && fx < 250 && fy - 80 < (fx - 170) / 2) c = {240, 190, 30};  // gold wedge
        return c;
    });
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

TestPicture twoColourGradientPicture() {
    // Navy in the bottom left corner to orange in the top right, each level
    // cut down to a whole one: the very pixels of ImageMagick's
    // -define gradient:angle=45 gradient:navy-orange at this size.
    TestPicture p{"two-colour-gradient", 256, 256, {}};
    const double from[3] = {0, 0, 128}, to[3] = {255, 165, 0};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const double t = (x + p.height - 1 - y) / (p.width + p.height - 2.0);
            for (int ch = 0; ch < 3; ++ch) {
                p.srgb.push_back(static_cast<std::uint8_t>(std::floor(from[ch] + (to[ch] - from[ch]) * t + 1e-6)));
            }
        }
    }
    return p;
}

TestPicture illustrationPicture() {
    // Bright, saturated shapes with soft shading inside and dark outlines,
    // over a pale sky: the way a drawing or a cartoon is coloured.
    TestPicture p{"illustration", 320, 240, {}};
    struct Blob {
        double x, y, radius, r, g, b;
    };
    const Blob blobs[] = {{70, 150, 60, 230, 60, 50},   {160, 110, 70, 250, 200, 40}, {250, 160, 55, 60, 170, 230},
                          {120, 60, 35, 150, 70, 200},  {260, 60, 40, 70, 200, 90},   {200, 210, 30, 250, 120, 180}};
    fillSupersampled(p, [&](double fx, double fy) {
        Rgb c{200 + 30 * fy / p.height, 225, 250};  // sky
        for (const Blob& blob : blobs) {             // later shapes lie over earlier ones
            const double d = std::hypot(fx - blob.x, fy - blob.y);
            if (d >= blob.radius) continue;
            if (d > blob.radius - 3) {
                c = {25, 25, 25};  // the outline
                continue;
            }
            // Lit from the upper left: brighter toward that side.
            const double light = 0.75 + 0.35 * ((blob.x - fx) + (blob.y - fy)) / (2 * blob.radius);
            c = {blob.r * light, blob.g * light, blob.b * light};
        }
        return c;
    });
    return p;
}

TestPicture fractalPicture() {
    // Each channel a fractal noise of its own, down to single pixels: colours
    // all through the cube, in every brightness, as a plasma fractal has.
    TestPicture p{"fractal", 256, 256, {}};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            std::uint8_t c[3];
            for (int ch = 0; ch < 3; ++ch) {
                const double u = x / 64.0 + 17 * ch, v = y / 64.0 + 5 * ch;
                const double fine = fractal(u * 32, v * 32) - 0.5;  // the octaves below fractal's finest
                c[ch] = level(255 * (fractal(u, v) + 0.12 * fine - 0.15) / 0.7);
            }
            p.srgb.insert(p.srgb.end(), {c[0], c[1], c[2]});
        }
    }
    return p;
}

TestPicture darkPicture() {
    // A town at night: a deep blue sky, near-black roofs, a few warm windows and a pale moon.
    TestPicture p{"dark", 320, 240, {}};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const double u = x / 40.0, v = y / 40.0;
            const double roofs = 150 + 30 * std::floor(4 * fractal(std::floor(x / 28.0) * 0.7, 3.1));
            double r, g, b;
            if (y < roofs) {
                const double glow = std::max(0.0, 1 - std::hypot(x - 250, y - 50) / 90);
                r = 8 + 14 * y / roofs + 40 * glow * glow;
                g = 12 + 16 * y / roofs + 40 * glow * glow;
                b = 35 + 25 * y / roofs + 45 * glow * glow;
                if (std::hypot(x - 250, y - 50) < 16) r = 230, g = 225, b = 190;  // the moon
            } else {
                const double grain = 0.7 + 0.6 * fractal(u * 2, v * 2);
                r = 14 * grain, g = 12 * grain, b = 18 * grain;
                if (x % 28 > 8 && x % 28 < 16 && (y - static_cast<int>(roofs)) % 30 > 10 &&
                    (y - static_cast<int>(roofs)) % 30 < 20 && fractal(x / 28 * 1.3, y / 30 * 1.7) > 0.45) {
                    r = 250 * grain, g = 180 * grain, b = 70 * grain;  // a lit window
                }
            }
            p.srgb.insert(p.srgb.end(), {level(r), level(g), level(b)});
        }
    }
    return p;
}

std::vector<TestPicture> testPictures() {
    return {photoLikePicture(), logoPicture(), illustrationPicture(), fractalPicture(), gradientPicture(), darkPicture(),
            twoColourGradientPicture()};
}

LinearPicture linearOf(const TestPicture& picture) {
    LinearPicture linear{picture.width, picture.height, std::vector<float>(picture.srgb.size())};
    for (std::size_t i = 0; i < picture.srgb.size(); ++i) linear.rgb[i] = linearFromSrgb(picture.srgb[i] / 255.0f);
    return linear;
}
