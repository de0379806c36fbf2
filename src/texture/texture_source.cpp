#include "texture/texture_source.h"

#include "texture/builtin_texture.h"

#include <cerrno>
#include <cstdio>

namespace {

// The built-in PNG read through the same loader as a file on disk.
Texture* openBuiltinTexture() {
    // A stream opened for reading never writes to its buffer.
    void* bytes = const_cast<unsigned char*>(builtinTexturePng);
    return new Texture(fmemopen(bytes, builtinTexturePngSize, "rb"), "built-in texture");
}

}  // namespace

Texture* openTexture(const char* fileName) {
    pc::OpenedFile opened = pc::openRegularFile(fileName);
    if (opened.stream != nullptr || opened.error != ENOENT) return new Texture(opened, fileName);
    std::fprintf(stderr, "%s not found; using the built-in texture\n", fileName);
    return openBuiltinTexture();
}
