#include "texture_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace texture_test {

namespace {

int channelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        default: return 1;
    }
}

std::size_t rowBytesOf(const PngLayout& layout) {
    int channels = channelsOf(layout.colourType);
    return (std::size_t{layout.width} * channels * layout.bitDepth + 7) / 8;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

std::string readAll(int fd) {
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
}

}  // namespace

std::vector<std::uint8_t> fixturePixels(const PngLayout& layout) {
    // A fixed-seed generator: every row different and the data barely
    // compressible, so the image data spans several chunks.
    std::vector<std::uint8_t> pixels(layout.height * rowBytesOf(layout));
    std::uint32_t state = 12345;
    for (auto& byte : pixels) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>((state >> 16) % layout.indexLimit);
    }
    return pixels;
}

std::vector<std::uint8_t> fixturePalette(const PngLayout& layout) {
    std::vector<std::uint8_t> palette;
    for (int i = 0; i < layout.paletteEntries; ++i) {
        palette.push_back(static_cast<std::uint8_t>(i));
        palette.push_back(static_cast<std::uint8_t>(255 - i));
        palette.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    }
    return palette;
}

std::vector<std::uint8_t> fixturePng(const PngLayout& layout) {
    std::vector<std::uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, appendBytes, flushNothing);
    // Some fixtures use indices past a short palette on purpose.
    png_set_check_for_invalid_index(png, 0);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<std::uint8_t> paletteBytes = fixturePalette(layout);
    std::vector<png_color> palette;
    for (int i = 0; i < layout.paletteEntries; ++i) {
        palette.push_back({paletteBytes[3 * i], paletteBytes[3 * i + 1], paletteBytes[3 * i + 2]});
    }
    // A colour image may carry a suggested palette; a grey one may not.
    if ((layout.colourType & PNG_COLOR_MASK_COLOR) != 0 && layout.paletteEntries > 0) {
        png_set_PLTE(png, info, palette.data(), layout.paletteEntries);
    }
    png_text comment{};
    comment.compression = PNG_TEXT_COMPRESSION_NONE;
    comment.key = const_cast<char*>("Comment");
    comment.text = const_cast<char*>("a fixture of the texture tests");
    if (layout.withComment) png_set_text(png, info, &comment, 1);
    png_write_info(png, info);
    if (layout.interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);

    std::vector<std::uint8_t> pixels = fixturePixels(layout);
    std::vector<png_bytep> rows;
    for (png_uint_32 r = 0; r < layout.height; ++r) rows.push_back(&pixels[r * rowBytesOf(layout)]);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

std::vector<std::uint8_t> claimedChunkPng(const char* type, std::uint32_t claimed) {
    std::vector<std::uint8_t> png = fixturePng({});
    png.resize(8 + 12 + 13);  // the signature and the header chunk
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(claimed >> shift));
    png.insert(png.end(), type, type + 4);
    return png;
}

std::vector<Chunk> chunksOf(const std::vector<std::uint8_t>& png) {
    std::vector<Chunk> chunks;
    for (std::size_t at = 8; at + 8 <= png.size();) {
        std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                             std::size_t{png[at + 2]} << 8 | png[at + 3];
        chunks.push_back({at, length, std::string(png.begin() + at + 4, png.begin() + at + 8)});
        at += 12 + length;
    }
    return chunks;
}

void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int openDescriptors() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
    return count;
}

Output captureOutput(const std::function<void()>& work) {
    std::fflush(stdout);
    std::fflush(stderr);
    int savedOut = dup(1), savedErr = dup(2);
    char outName[] = "/tmp/texture-out-XXXXXX", errName[] = "/tmp/texture-err-XXXXXX";
    int outFd = mkstemp(outName), errFd = mkstemp(errName);
    unlink(outName);
    unlink(errName);
    dup2(outFd, 1);
    dup2(errFd, 2);
    work();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    Output output{readAll(outFd), readAll(errFd)};
    close(outFd);
    close(errFd);
    return output;
}

std::string captureBothStreams(const std::function<void()>& work) {
    std::string both;
    Output output = captureOutput([&] {
        std::fflush(stdout);
        int savedErr = dup(2);
        dup2(1, 2);
        work();
        std::fflush(stdout);
        dup2(savedErr, 2);
        close(savedErr);
    });
    return output.out + output.err;
}

Load loadCaptured(const std::function<Texture*()>& make) {
    Load load;
    int before = openDescriptors();
    load.output = captureOutput([&] { load.texture.reset(make()); });
    load.descriptorsLeft = openDescriptors() - before;
    return load;
}

std::vector<std::uint8_t> bytesOf(const std::uint8_t* block, std::size_t size) {
    return block == nullptr ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>(block, block + size);
}

void ScratchFolder::SetUp() {
    previous = std::filesystem::current_path();
    char name[] = "/tmp/texture-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    std::filesystem::current_path(folder);
}

void ScratchFolder::TearDown() {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

}  // namespace texture_test
