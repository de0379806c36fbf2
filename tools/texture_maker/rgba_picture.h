#pragma once
// A decoded picture's 8-bit RGBA pixels in linear light, the way the maker's
// own decoding gives them: each channel through the sRGB curve, transparent
// parts on black, and only what the texture needs of it kept
// (picture_reduction.h). The page hands the maker what the browser decoded
// this way.
#include <cstdint>

#include "picture.h"
#include "texture_fit.h"

// rgba: width x height x 4 bytes, row-major.
LinearPicture linearFromRgba(const std::uint8_t* rgba, int width, int height, Fit fit);
