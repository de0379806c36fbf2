#include "capture/animated_gif.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstring>

#include "capture/frame_change.h"

namespace {

int writeToFile(GifFileType* gif, const GifByteType* bytes, int count) {
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(count), static_cast<std::FILE*>(gif->UserData)));
}

int countBytes(GifFileType* gif, const GifByteType*, int count) {
    *static_cast<long long*>(gif->UserData) += count;
    return count;
}

// A write that failed on the file says why in errno; giflib's own faults have their own text.
std::string whyFailed(int code, std::FILE* file) {
    if (file && std::ferror(file)) return std::strerror(errno);
    return GifErrorString(code);
}

// Opens a giflib writer over `sink` and writes the header and the global colour table.
GifFileType* openWriter(void* sink, OutputFunc output, int width, int height, const std::uint8_t* palette,
                        int& error) {
    GifFileType* gif = EGifOpen(sink, output, &error);
    if (!gif) return nullptr;
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifSetGifVersion(gif, true);  // the graphic control and loop blocks are GIF89a
    const bool written = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;  // copies the map
    GifFreeMapObject(map);
    if (written) return gif;
    error = map ? gif->Error : E_GIF_ERR_NOT_ENOUGH_MEM;
    EGifCloseFile(gif, nullptr);
    return nullptr;
}

// The NETSCAPE2.0 application block: repeat count 0, for ever.
bool putLoopForever(GifFileType* gif) {
    static const GifByteType kLoop[3] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, kLoop) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool putImage(GifFileType* gif, PixelRect rect, std::vector<std::uint8_t>& pixels) {
    return EGifPutImageDesc(gif, rect.left, rect.top, rect.width, rect.height, false, nullptr) == GIF_OK &&
           EGifPutLine(gif, pixels.data(), rect.width * rect.height) == GIF_OK;
}

// The pixels of `rect` in `after`, with those equal in `before` as `transparent` unless it is -1.
void codeRectangle(const std::uint8_t* before, const std::uint8_t* after, int width, PixelRect rect,
                   int transparent, std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
    std::uint8_t* to = out.data();
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(rect.left);
        for (std::size_t i = start; i < start + static_cast<std::size_t>(rect.width); ++i) {
            *to++ = transparent >= 0 && after[i] == before[i] ? static_cast<std::uint8_t>(transparent) : after[i];
        }
    }
}

// How many bytes giflib codes `pixels` in, as an image of `rect`.
long long codedSize(int width, int height, const std::uint8_t* palette, PixelRect rect,
                    std::vector<std::uint8_t>& pixels) {
    long long bytes = 0;
    int error = 0;
    GifFileType* gif = openWriter(&bytes, countBytes, width, height, palette, error);
    if (!gif) return -1;
    const long long header = bytes;
    const bool coded = putImage(gif, rect, pixels);
    const long long size = bytes - header;
    EGifCloseFile(gif, nullptr);
    return coded ? size : -1;
}

}  // namespace

AnimatedGif::AnimatedGif(std::FILE* file, int width, int height, const std::uint8_t* palette, Options options)
    : file_(file), width_(width), height_(height), palette_(palette, palette + 768), options_(options) {}

AnimatedGif::~AnimatedGif() {
    if (gif_) EGifCloseFile(gif_, nullptr);
}

std::string AnimatedGif::start() {
    int error = 0;
    gif_ = openWriter(file_, writeToFile, width_, height_, palette_.data(), error);
    if (!gif_) return whyFailed(error, file_);
    if (!putLoopForever(gif_)) return whyFailed(gif_->Error, file_);
    return {};
}

// Codes `rect` of `indices` into coded_: with the transparent index for the
// pixels that stay when an index is free and that codes smaller. Returns the
// transparent index, or NO_TRANSPARENT_COLOR.
int AnimatedGif::codeChange(const std::uint8_t* indices, PixelRect rect) {
    codeRectangle(shown_.data(), indices, width_, rect, NO_TRANSPARENT_COLOR, coded_);
    const int free = options_.transparentIndex ? freeIndex(shown_.data(), indices, width_, rect) : -1;
    if (free < 0) return NO_TRANSPARENT_COLOR;
    codeRectangle(shown_.data(), indices, width_, rect, free, holed_);
    if (holed_ == coded_) return NO_TRANSPARENT_COLOR;  // every pixel inside changed
    const long long holedSize = codedSize(width_, height_, palette_.data(), rect, holed_);
    const long long plainSize = codedSize(width_, height_, palette_.data(), rect, coded_);
    if (holedSize < 0 || holedSize >= plainSize) return NO_TRANSPARENT_COLOR;
    coded_.swap(holed_);
    return free;
}

std::string AnimatedGif::addFrame(const std::uint8_t* indices, int delayCentiseconds) {
    if (!gif_) return "the GIF was not started";
    const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, delayCentiseconds, NO_TRANSPARENT_COLOR};
    PixelRect rect{0, 0, width_, height_};
    if (shown_.empty()) {
        coded_.assign(indices, indices + pixels);
    } else {
        rect = changedRectangle(shown_.data(), indices, width_, height_);
        if (rect.width == 0) rect = {0, 0, 1, 1};  // a frame must hold a pixel: one that stays as it is
        control.TransparentColor = codeChange(indices, rect);
    }
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, block) != GIF_OK || !putImage(gif_, rect, coded_)) {
        return whyFailed(gif_->Error, file_);
    }
    shown_.assign(indices, indices + pixels);
    return {};
}

std::string AnimatedGif::finish() {
    if (!gif_) return "the GIF was not started";
    int error = 0;
    const int closed = EGifCloseFile(gif_, &error);  // frees the writer whatever it returns
    gif_ = nullptr;
    if (closed != GIF_OK) return whyFailed(error, file_);
    return {};
}
