// BMP and TGA through stb_image, once their headers are checked here: the
// size they state against the pixel cap, and the bytes a raw picture of that
// size needs against what the file has, since stb would take a file cut
// short as black.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "picture_decoders.h"
#include "picture_format.h"
#include "stb_bmp_tga.h"

namespace {

struct Stated {
    long long width = 0, height = 0;
    long long bytes = 0;  // the file's least size for its pixels, where it can be known
    long long leastBytes = 0;  // what even a run-length file of this size takes
    std::string refused;
};

// A negative height is a picture stored top row first.
Stated bmpHeader(const std::uint8_t* h) {
    Stated s;
    const std::uint32_t header = le32(h + 14);
    unsigned depth = 0, compression = 0;
    if (header == 12) {
        s.width = le16(h + 18), s.height = le16(h + 20), depth = le16(h + 24);
    } else {
        s.width = static_cast<std::int32_t>(le32(h + 18));
        s.height = std::llabs(static_cast<std::int32_t>(le32(h + 22)));
        depth = le16(h + 28), compression = le32(h + 30);
    }
    if (compression != 0 && !(compression == 3 && (depth == 16 || depth == 32))) {
        s.refused = "a compressed BMP (only uncompressed ones are read)";
    }
    // A header may state any size: past what a file can hold, the product
    // would overflow, so it is taken as more than any file (the pixel cap
    // refuses such a picture anyway).
    const long long stride = (s.width * depth + 31) / 32 * 4, offset = le32(h + 10);
    if (s.width <= 0 || s.height <= 0) s.bytes = offset;
    else if (stride > (LLONG_MAX - offset) / s.height) s.bytes = LLONG_MAX;
    else s.bytes = offset + stride * s.height;
    return s;
}

Stated tgaHeader(const std::uint8_t* h) {
    Stated s;
    s.width = le16(h + 12), s.height = le16(h + 14);
    const unsigned type = h[2];
    const long long map = h[1] == 1 ? le16(h + 5) * ((h[7] + 7) / 8) : 0, pixel = (h[16] + 7) / 8;
    if (type < 8) {  // raw, not run-length
        s.bytes = 18 + h[0] + map + s.width * s.height * pixel;
    } else {  // a packet of one pixel's value for at most 128 pixels
        s.leastBytes = 18 + h[0] + map + (s.width * s.height + 127) / 128 * (1 + pixel);
    }
    return s;
}

int readBytes(void* user, char* data, int size) {
    return static_cast<int>(static_cast<PictureInput*>(user)->read(data, static_cast<std::size_t>(size)));
}
void skipBytes(void* user, int n) {
    char scratch[4096];
    while (n > 0) {
        const int got = readBytes(user, scratch, std::min<int>(n, sizeof scratch));
        if (got == 0) return;
        n -= got;
    }
}
int atEnd(void* user) { return static_cast<PictureInput*>(user)->atEnd(); }

// Whether the input holds at least bytes in all, reading on where stb stopped short.
bool holds(PictureInput& input, long long bytes) {
    char scratch[4096];
    while (static_cast<long long>(input.delivered()) < bytes) {
        const long long want = std::min<long long>(bytes - static_cast<long long>(input.delivered()), sizeof scratch);
        if (input.read(scratch, static_cast<std::size_t>(want)) == 0) return false;
    }
    return true;
}

struct PixelsFree {
    void operator()(std::uint8_t* pixels) const { stbFree(pixels); }
};

}  // namespace

std::string decodeBmpOrTga(Decoding& decoding, bool bmp) {
    std::uint8_t head[kSignatureBytes] = {};
    decoding.input.peek(head, sizeof head);
    const Stated stated = bmp ? bmpHeader(head) : tgaHeader(head);
    if (!stated.refused.empty()) return stated.refused;
    if (std::string why = decoding.start(stated.width, stated.height); !why.empty()) return why;
    // stb reads on through a file cut short as if it went on in zeros: where
    // the size is known, a file too small is refused before that work.
    const long long size = decoding.input.knownSize();
    if (size >= 0 && size < std::max(stated.bytes, stated.leastBytes)) return kCutShort;
    int width = 0, height = 0, channels = 0;
    const StbReader reader{&decoding.input, readBytes, skipBytes, atEnd};
    std::unique_ptr<std::uint8_t, PixelsFree> pixels(stbLoad(reader, &width, &height, &channels));
    if (!decoding.input.failure().empty()) return decoding.input.failure();
    if (decoding.input.ranDry() || !holds(decoding.input, stated.bytes)) return decoding.failed(kCutShort);
    if (!pixels) return "cannot decode it: " + std::string(stbFailure());
    if (width != stated.width || height != stated.height) return "cannot decode it: the header is inconsistent";
    const std::size_t rowSamples = static_cast<std::size_t>(width) * channels;
    for (int y = 0; y < height; ++y) decoding.picture->addRow(y, 0, 1, pixels.get() + y * rowSamples, width, channels);
    return {};
}
