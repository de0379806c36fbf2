#include "texture_fit.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <new>

namespace {

// The part of the picture that covers the square, in the resizer's 0 .. 1 coordinates.
struct Region {
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
};

Region coverRegion(int width, int height) {
    const float side = static_cast<float>(std::min(width, height));
    const float keptAcross = side / width, keptDown = side / height;
    return {(1 - keptAcross) / 2, (1 - keptDown) / 2, (1 + keptAcross) / 2, (1 + keptDown) / 2};
}

// Texel i of a line of kTextureSide, whose mirror across the wrap seam is side - 1 - i.
void blendLine(float* first, std::ptrdiff_t step) {
    for (int i = 0; i < kSeamBand; ++i) {
        const float mirror = 0.5f * (1.0f - (i + 0.5f) / kSeamBand);  // 1/2 at the seam, 0 past the band
        float* near = first + i * step;
        float* far = first + (kTextureSide - 1 - i) * step;
        for (int c = 0; c < 3; ++c) {
            const float a = near[c], b = far[c];
            near[c] = a + (b - a) * mirror;
            far[c] = b + (a - b) * mirror;
        }
    }
}

// Catmull-Rom passes texels through unchanged at the same size and enlarges
// sharply; Mitchell reduces without ringing. (The resizer's own default takes
// Mitchell at the same size too, which blurs a picture that already fits.)
stbir_filter filterFor(float sourceSpan, int sourcePixels) {
    return sourceSpan * sourcePixels <= kTextureSide + 0.01f ? STBIR_FILTER_CATMULLROM : STBIR_FILTER_MITCHELL;
}

}  // namespace

// On linear values, so that a fine pattern averages to its real brightness.
LinearPicture fitTexture(const LinearPicture& picture, Fit fit) {
    const Region r = fit == Fit::cover ? coverRegion(picture.width, picture.height) : Region{};
    LinearPicture texture;
    texture.width = texture.height = kTextureSide;
    texture.rgb.resize(kTexels * 3);
    const int done = stbir_resize_region(picture.rgb.data(), picture.width, picture.height, picture.width * 3 * 4,
                        texture.rgb.data(), kTextureSide, kTextureSide, kTextureSide * 3 * 4, STBIR_TYPE_FLOAT, 3,
                        STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, filterFor(r.s1 - r.s0, picture.width),
                        filterFor(r.t1 - r.t0, picture.height), STBIR_COLORSPACE_LINEAR, nullptr, r.s0, r.t0, r.s1, r.t1);
    if (!done) throw std::bad_alloc();  // its only failure: no memory for its buffers
    // Cubic filters overshoot at hard edges; light is never negative nor brighter than white.
    for (float& v : texture.rgb) v = std::clamp(v, 0.0f, 1.0f);
    return texture;
}

void blendSeams(LinearPicture& texture) {
    constexpr std::ptrdiff_t texel = 3, row = kTextureSide * 3;
    for (int y = 0; y < kTextureSide; ++y) blendLine(&texture.rgb[y * row], texel);
    for (int x = 0; x < kTextureSide; ++x) blendLine(&texture.rgb[x * texel], row);
}
