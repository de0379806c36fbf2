#include "picture_file.h"

#include <stb_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A picture beyond this would take gigabytes once decoded to 16 bits a channel.
constexpr long long kMostPixels = 64LL * 1024 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct PixelsFree {
    void operator()(void* pixels) const { stbi_image_free(pixels); }
};

// 16-bit PNGs are decoded at 16 bits a channel, so that they keep their
// levels; everything else at 8, half the memory.
template <typename Level>
void toLinear(const Level* rgba, int width, int height, LinearPicture& picture) {
    constexpr int kLevels = 1 << (8 * sizeof(Level));
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    std::vector<float> curve(kLevels);  // the sRGB curve at every level
    for (int level = 0; level < kLevels; ++level) curve[level] = linearFromSrgb(level / float(kLevels - 1));
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    for (std::size_t p = 0; p < pixels; ++p) {
        const float alpha = rgba[4 * p + 3] / float(kLevels - 1);  // coverage of the black behind
        for (int c = 0; c < 3; ++c) picture.rgb[3 * p + c] = curve[rgba[4 * p + c]] * alpha;
    }
}

template <typename Level>
bool decode(std::FILE* file, Level* (*load)(std::FILE*, int*, int*, int*, int), LinearPicture& picture) {
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<Level, PixelsFree> rgba(load(file, &width, &height, &channels, 4));
    if (!rgba) return false;
    toLinear(rgba.get(), width, height, picture);
    return true;
}

// stb_image refuses a PNG of no pixels as of unknown type; its header says
// what is wrong: the signature, then the IHDR chunk with width and height.
bool emptyPng(std::FILE* file) {
    unsigned char head[24];
    const bool read = std::fseek(file, 0, SEEK_SET) == 0 && std::fread(head, 1, sizeof head, file) == sizeof head;
    std::rewind(file);
    constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!read || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto zero = [&](int at) { return (head[at] | head[at + 1] | head[at + 2] | head[at + 3]) == 0; };
    return zero(16) || zero(20);
}

}  // namespace

std::string loadPicture(const char* path, LinearPicture& picture) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) return std::strerror(errno);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_file(file.get(), &width, &height, &channels)) {
        if (std::ferror(file.get())) return std::strerror(errno);
        if (emptyPng(file.get())) return "the picture has no pixels";
        return std::string("not a picture this tool reads (PNG, JPEG, GIF, BMP, TGA): ") + stbi_failure_reason();
    }
    if (width <= 0 || height <= 0) return "the picture has no pixels";  // a GIF or BMP may say so
    if (static_cast<long long>(width) * height > kMostPixels) {
        return std::to_string(width) + " x " + std::to_string(height) + " pixels is more than this tool takes (" +
               std::to_string(kMostPixels) + ")";
    }
    const bool decoded = stbi_is_16_bit_from_file(file.get()) ? decode(file.get(), stbi_load_from_file_16, picture)
                                                               : decode(file.get(), stbi_load_from_file, picture);
    if (!decoded) return std::string("cannot decode it: ") + stbi_failure_reason();
    return {};
}
