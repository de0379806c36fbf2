#pragma once
// The texture: rows of 8-bit palette indices and a 256-entry RGB palette,
// loaded from a PNG file through libpng.
#include <cstdint>
#include <cstdio>

class Texture {
public:
    std::uint8_t* pixels = nullptr;   // height x rowbytes bytes, or null
    std::uint8_t* palette = nullptr;  // 768 bytes (256 x red, green, blue), or null
    std::FILE* file = nullptr;        // open only while the constructor runs

    explicit Texture(const char* fileName);
    // Loads from a stream the caller opened (null when opening failed); the
    // texture closes it. name is what the messages call the file.
    Texture(std::FILE* stream, const char* name);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
};
