#pragma once
// What the scene needs of a loaded texture before anything reads it. The
// loader refuses every file whose blocks would be smaller than the renderer's
// reads (rows 0 to 255 of 256 bytes, 768 palette bytes), so both blocks
// present means both are whole.
#include "texture/texture.h"

inline bool textureUsable(const Texture& texture) {
    return texture.pixels != nullptr && texture.palette != nullptr;
}
