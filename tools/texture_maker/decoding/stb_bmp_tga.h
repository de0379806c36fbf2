#pragma once
// stb_image, compiled here with its BMP and TGA readers alone: no other of
// its formats is in the tool at all.
#include <cstdint>

struct StbReader {
    void* user;
    int (*read)(void* user, char* data, int size);
    void (*skip)(void* user, int n);
    int (*eof)(void* user);
};

// The pixels as the file has them, 1 to 4 channels of 8 bits; free with stbFree.
std::uint8_t* stbLoad(const StbReader& reader, int* width, int* height, int* channels);
void stbFree(std::uint8_t* pixels);
const char* stbFailure();
