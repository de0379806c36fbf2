#pragma once
// Helpers for the scene tests: a throw-away working folder (the scene reads
// "texture.png" from the current directory), small PNG fixtures written with
// libpng, and a libpng reader for palette PNGs.
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace scene_support {

// Makes a fresh folder, enters it, and on the way out goes back and removes it.
class WorkingFolder {
public:
    WorkingFolder() {
        char pattern[] = "/tmp/vormistale-scene-XXXXXX";
        path_ = mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~WorkingFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::filesystem::path previous_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// colourType PNG_COLOR_TYPE_PALETTE with `palette` (3 bytes an entry), or
// PNG_COLOR_TYPE_GRAY without one; 8 bits a sample.
inline void writePng(const std::string& path, int width, int height, int colourType,
                     const std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>& palette) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> entries;
    for (std::size_t i = 0; i + 2 < palette.size(); i += 3) {
        entries.push_back({palette[i], palette[i + 1], palette[i + 2]});
    }
    if (!entries.empty()) png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

struct PalettePicture {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::vector<std::uint8_t> indices;  // width x height, as stored
    std::vector<std::uint8_t> palette;  // 3 bytes an entry
};

// Decodes into `picture`; false when libpng reports an error.
inline bool decodePng(std::FILE* file, PalettePicture& picture) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &picture.width, &picture.height, &picture.bitDepth, &picture.colourType, nullptr,
                 nullptr, nullptr);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    picture.indices.resize(rowBytes * picture.height);
    for (png_uint_32 y = 0; y < picture.height; ++y) png_read_row(png, picture.indices.data() + y * rowBytes, nullptr);
    png_read_end(png, info);
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &entries, &count)) {
        for (int i = 0; i < count; ++i) {
            picture.palette.insert(picture.palette.end(), {entries[i].red, entries[i].green, entries[i].blue});
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Reads a PNG without transformations: for an 8-bit palette file the rows are its indices.
inline PalettePicture readPng(const std::string& path) {
    PalettePicture picture;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return picture;
    picture.ok = decodePng(file, picture);
    std::fclose(file);
    return picture;
}

}  // namespace scene_support
