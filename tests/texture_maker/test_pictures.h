#pragma once
// The kinds of picture people turn into textures, made here so that the
// tests and the benchmark need no files.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "texture_maker/picture.h"

struct TestPicture {
    std::string name;
    int width, height;
    std::vector<std::uint8_t> srgb;  // width x height x 3
};

TestPicture photoLikePicture();     // 320 x 240: sky, hills, a lake, fine detail
TestPicture logoPicture();          // 300 x 200: a few flat colours on white, smooth edges
TestPicture illustrationPicture();  // 320 x 240: shaded, outlined shapes of many hues
TestPicture fractalPicture();       // 256 x 256: every hue in every brightness
TestPicture gradientPicture();      // 400 x 300: four colours blended between the corners
TestPicture darkPicture();          // 320 x 240: a town at night
TestPicture twoColourGradientPicture();  // 256 x 256: two colours blended across the diagonal
std::vector<TestPicture> testPictures();

LinearPicture linearOf(const TestPicture& picture);

// Names a picture in test output, in place of its bytes.
inline void PrintTo(const TestPicture& picture, std::ostream* out) { *out << picture.name; }
