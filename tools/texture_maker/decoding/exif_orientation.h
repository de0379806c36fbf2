#pragma once
// The EXIF orientation tag: how a camera held on its side or upside down says
// which way is up. The stored pixels are turned to match before anything is cut.
#include <cstddef>

#include "texture_maker/picture.h"

// 1 (as stored) to 8, from an EXIF block ("Exif\0\0", then TIFF); 1 where it says none.
int exifOrientation(const unsigned char* exif, std::size_t size);

// The picture as it is meant to be seen: 2 mirrored, 3 turned half round,
// 4 flipped, 5 mirrored across the main diagonal, 6 turned a quarter
// clockwise, 7 mirrored across the other diagonal, 8 turned a quarter anticlockwise.
LinearPicture oriented(LinearPicture stored, int orientation);
