#pragma once
// Scales a picture to the texture's 256 x 256 in linear light, and blends the
// borders where the renderer wraps it.
#include "picture.h"

enum class Fit {
    cover,    // scaled to cover the square, the overhang cut off evenly on both sides
    stretch,  // the whole picture squeezed into the square
};

LinearPicture fitTexture(const LinearPicture& picture, Fit fit);

// The renderer repeats the texture every 256 texels both ways. Near each
// border every texel is mixed with its mirror image across the seam, half
// and half at the seam and fading out over kSeamBand texels, so the picture
// runs on across the seam with no step.
inline constexpr int kSeamBand = 24;
void blendSeams(LinearPicture& texture);
