#pragma once
// A 320 x 200 picture and its 256 colours held in vectors, for the terminal
// tests and benchmarks to draw patterns into and hand to the cell code.
#include <cstdint>
#include <vector>

#include "platform/presenter.h"

struct PictureData {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(pc::kPictureWidth * pc::kPictureHeight);
    std::vector<std::uint8_t> colours = std::vector<std::uint8_t>(256 * 3);
    pc::Picture picture() const { return {pixels.data(), colours.data()}; }
};
