#pragma once
// Reads a picture file (PNG of any kind, JPEG, GIF, BMP, TGA) into linear
// light, its transparency laid over black, the demo's background, and turned
// the way its EXIF orientation says. Only what the texture needs is kept
// (picture_reduction.h): the middle square for Fit::cover, and at
// most a few thousand pixels a side. The file may be a pipe or a FIFO, or "-"
// for standard input. Each format has a decoder of its own, under the limits
// of decoding/picture_limits.h; a file that passes them, is of another format
// or is cut short is refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "picture.h"
#include "texture_maker/decoding/picture_input.h"
#include "texture_fit.h"

// Returns an empty string on success, otherwise why the file gave no picture.
std::string loadPicture(const char* path, LinearPicture& picture, Fit fit = Fit::stretch);

// The same from a stream already open.
std::string decodePicture(PictureInput& input, Fit fit, LinearPicture& picture);
