#include "stb_bmp_tga.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC  // beside Debian's own stb library, which has every format
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

std::uint8_t* stbLoad(const StbReader& reader, int* width, int* height, int* channels) {
    const stbi_io_callbacks callbacks{reader.read, reader.skip, reader.eof};
    return stbi_load_from_callbacks(&callbacks, reader.user, width, height, channels, 0);
}

void stbFree(std::uint8_t* pixels) { stbi_image_free(pixels); }

const char* stbFailure() { return stbi_failure_reason(); }
