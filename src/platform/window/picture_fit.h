#pragma once
// Where the 320 x 200 picture goes in a window, and how it gets there sharp.
// The monitor showed it at 4:3, so a picture pixel is 1.2 times as tall as
// wide. A plain smooth scale smears every pixel; a plain nearest scale makes
// some rows and columns wider than others. So the picture is first enlarged
// by whole numbers (every pixel an equal block) to at least the size of its
// place, then scaled smoothly once into that place: only block edges blend.

namespace pc {

struct PictureFit {
    int x, y, width, height;  // the largest 4:3 rectangle, centred; the rest is black
    int blockWidth, blockHeight;  // whole-number enlargement before the smooth scale
};

// outputWidth x outputHeight: the window's drawable pixels. The enlarged
// picture (320 * blockWidth x 200 * blockHeight) stays within the largest
// texture the renderer takes (0: no limit).
PictureFit fitPicture(int outputWidth, int outputHeight, int maxTextureWidth = 0,
                      int maxTextureHeight = 0);

}  // namespace pc
