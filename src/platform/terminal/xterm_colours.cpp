#include "platform/terminal/xterm_colours.h"

namespace pc {
namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
constexpr int kCubeStart = 16;
constexpr int kGreyStart = 232;
constexpr int kGreys = 24;

int greyLevel(int step) { return 8 + 10 * step; }

int nearestCubeStep(int level) {
    int best = 0;
    for (int step = 1; step < 6; ++step) {
        const int d = level - kCubeLevels[step], bestD = level - kCubeLevels[best];
        if (d * d < bestD * bestD) best = step;
    }
    return best;
}

int squaredDistance(Rgb a, Rgb b) {
    const int r = a.red - b.red, g = a.green - b.green, u = a.blue - b.blue;
    return r * r + g * g + u * u;
}

}  // namespace

Rgb xtermColour(int index) {
    if (index >= kGreyStart) {
        const auto level = static_cast<std::uint8_t>(greyLevel(index - kGreyStart));
        return {level, level, level};
    }
    const int cube = index - kCubeStart;
    return {static_cast<std::uint8_t>(kCubeLevels[cube / 36]),
            static_cast<std::uint8_t>(kCubeLevels[cube / 6 % 6]),
            static_cast<std::uint8_t>(kCubeLevels[cube % 6])};
}

int nearestXtermColour(Rgb colour) {
    // The cube is a product of three level sets, so its nearest entry is the
    // nearest level in each channel on its own.
    const int cube = kCubeStart + 36 * nearestCubeStep(colour.red) +
                     6 * nearestCubeStep(colour.green) + nearestCubeStep(colour.blue);
    // On the grey ramp the distance grows with the distance from the mean, so
    // the nearest grey is one of the two steps around the mean.
    const int mean10 = (colour.red + colour.green + colour.blue) * 10 / 3;  // tenfold mean
    int step = (mean10 - 80) / 100;
    if (step < 0) step = 0;
    if (step > kGreys - 1) step = kGreys - 1;
    int grey = kGreyStart + step;
    if (step + 1 < kGreys &&
        squaredDistance(colour, xtermColour(grey + 1)) < squaredDistance(colour, xtermColour(grey)))
        ++grey;
    return squaredDistance(colour, xtermColour(grey)) < squaredDistance(colour, xtermColour(cube)) ? grey
                                                                                                   : cube;
}

}  // namespace pc
