#pragma once
// Reads a picture file (PNG of any kind, JPEG, GIF, BMP, TGA) into linear
// light, its transparency laid over black, the demo's background.
#include <string>

#include "picture.h"

// Returns an empty string on success, otherwise why the file gave no picture.
std::string loadPicture(const char* path, LinearPicture& picture);
