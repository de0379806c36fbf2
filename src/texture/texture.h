#pragma once
// The texture: rows of 8-bit palette indices and a 256-entry RGB palette,
// loaded from a PNG file through libpng.
#include <cstdint>
#include <cstdio>

#include "platform/pc/regular_file.h"

class Texture {
public:
    std::uint8_t* pixels = nullptr;   // height x rowbytes bytes, or null
    std::uint8_t* palette = nullptr;  // 768 bytes (256 x red, green, blue), or null
    std::FILE* file = nullptr;        // open only while the constructor runs

    // Opens fileName as a regular file only (see regular_file.h) and loads it.
    explicit Texture(const char* fileName);
    // Loads what the caller opened; the texture closes its stream. A file that
    // did not open is reported with its reason. name is what the messages
    // call the file.
    Texture(const pc::OpenedFile& opened, const char* name);
    // Loads from a stream the caller opened (null when opening failed); the
    // texture closes it.
    Texture(std::FILE* stream, const char* name);
    // A copy of a texture already loaded: the renderer's 256 rows of 256
    // indices and the 256-entry palette (the page's clip maker is handed the
    // one on the column this way, and so needs no loader of its own).
    Texture(const std::uint8_t* rows, const std::uint8_t* rgb);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
};
