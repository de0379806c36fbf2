#include "make_texture_from.h"

std::string makeTextureFrom(const LinearPicture& picture, const TextureRequest& request, MadeTexture& made) {
    LinearPicture scaled = fitTexture(picture, request.fit);
    if (request.tile) blendSeams(scaled);
    made.srgb = srgbBytes(scaled);
    return choosePalette(made.srgb.data(), request.from, request.dither, made.texture, made.figures);
}
