#pragma once
// Where the picture goes in a terminal that shows pixels (sixel, kitty
// graphics): the largest 4:3 box of the window's pixels, centred, in which
// each picture pixel is a whole number of pixels across and 1.2 times that
// down, the rows stretched as the monitor did (some picture rows one pixel
// taller than others). Where not even 320 x 240 fits, the largest 4:3 box
// that does, each pixel sampled at its centre.
namespace pc {

struct PixelBox {
    int left, top;      // in the window's pixels
    int width, height;  // 320 x scale by 240 x scale, or smaller where scale is 0
    int scale;          // whole pixels across per picture pixel; 0: scaled down
};

// A picture pixel is at most this many screen pixels across (an 8K screen
// gives 18): beyond, the picture would only cost more.
inline constexpr int kMostPixelScale = 16;

// maxScale: the largest scale the terminal keeps up with (0: up to kMostPixelScale).
// extentWidth x extentHeight: the largest image the terminal shows, counted
// from the window's corner, where its images start (0: no limit); the box
// stays centred within it, a scale smaller where need be.
PixelBox fitPixelBox(int windowWidth, int windowHeight, int maxScale, int extentWidth = 0, int extentHeight = 0);

// The picture column shown in column `x` of the box, and the picture row in
// row `y`: the pixel under the centre.
int boxPictureColumn(const PixelBox& box, int x);
int boxPictureRow(const PixelBox& box, int y);

}  // namespace pc
