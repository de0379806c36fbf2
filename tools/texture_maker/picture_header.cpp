#include "picture_header.h"

#include <algorithm>
#include <cstring>

#include "texture_maker/decoding/picture_limits.h"

namespace {

// The file's bytes, read in bounds: a read past the end gives 0, and has()
// tells whether a part is there at all. Offsets are 64-bit, so that no sum of
// a stated length and an offset wraps.
struct Bytes {
    const std::uint8_t* data;
    std::uint64_t size;

    bool has(std::uint64_t at, std::uint64_t count) const { return at <= size && count <= size - at; }
    unsigned at(std::uint64_t i) const { return i < size ? data[i] : 0; }
    std::uint32_t be16(std::uint64_t i) const { return at(i) << 8 | at(i + 1); }
    std::uint32_t be32(std::uint64_t i) const { return be16(i) << 16 | be16(i + 2); }
    std::uint32_t le16(std::uint64_t i) const { return at(i) | at(i + 1) << 8; }
    std::uint32_t le24(std::uint64_t i) const { return le16(i) | at(i + 2) << 16; }
    std::uint32_t le32(std::uint64_t i) const { return le16(i) | le16(i + 2) << 16; }
    bool is(std::uint64_t i, const char* text) const {
        const std::size_t n = std::strlen(text);
        return has(i, n) && std::memcmp(data + i, text, n) == 0;
    }
};

// A file that ends inside a part it has begun is cut short; one whose parts
// do not fit together is damaged.
PictureEnding endingAt(const Bytes& b, std::uint64_t at, std::uint64_t count) {
    return b.has(at, count) ? PictureEnding::damaged : PictureEnding::cutShort;
}

// Chunks from the signature to IEND; tRNS gives transparency to any kind.
PictureHeader readPng(const Bytes& b) {
    PictureHeader h{PictureKind::png};
    if (!b.is(12, "IHDR") || b.be32(8) != 13) return h;
    h.width = b.be32(16);
    h.height = b.be32(20);
    const unsigned colourType = b.at(25);
    h.mayHaveAlpha = colourType == 4 || colourType == 6;
    h.ending = PictureEnding::cutShort;
    for (std::uint64_t at = 8; b.has(at, 12);) {
        const std::uint64_t length = b.be32(at);
        if (length > 0x7FFFFFFF) return h.ending = PictureEnding::damaged, h;
        if (!b.has(at, 12 + length)) return h;
        if (b.is(at + 4, "tRNS")) h.mayHaveAlpha = true;
        if (b.is(at + 4, "IEND")) return h.ending = PictureEnding::whole, h;
        at += 12 + length;
    }
    return h;
}

bool isFrameMarker(unsigned marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// After a scan's header, its entropy-coded data: up to the next marker (a
// 0xFF followed by neither a stuffed 0 nor a restart marker). Returns where
// that marker's 0xFF is, or the file's size when none comes.
std::uint64_t afterScan(const Bytes& b, std::uint64_t at) {
    while (at < b.size) {
        const void* ff = std::memchr(b.data + at, 0xFF, b.size - at);
        if (!ff) return b.size;
        at = static_cast<const std::uint8_t*>(ff) - b.data;
        const unsigned next = b.at(at + 1);
        if (at + 1 < b.size && next != 0 && next != 0xFF && (next < 0xD0 || next > 0xD7)) return at;
        ++at;
    }
    return b.size;
}

// Segments from SOI to EOI, the size from the first frame header, each scan's
// data walked to the marker after it.
PictureHeader readJpeg(const Bytes& b) {
    PictureHeader h{PictureKind::jpeg};
    h.mayHaveAlpha = false;
    h.ending = PictureEnding::cutShort;
    for (std::uint64_t at = 2;;) {
        // Bytes between segments, and fill bytes before a marker, are skipped as decoders skip them.
        while (at < b.size && b.at(at) != 0xFF) ++at;
        while (at < b.size && b.at(at) == 0xFF) ++at;
        if (at >= b.size) return h;
        const unsigned marker = b.at(at++);
        if (marker == 0xD9) {
            if (h.width == 0) h.ending = PictureEnding::damaged;
            else h.ending = PictureEnding::whole;
            return h;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        if (!b.has(at, 2)) return h;
        const std::uint64_t length = b.be16(at);
        if (length < 2) return h.ending = PictureEnding::damaged, h;
        if (!b.has(at, length)) return h;
        if (isFrameMarker(marker) && h.width == 0 && length >= 7) {
            h.height = b.be16(at + 3);
            h.width = b.be16(at + 5);
        }
        at += length;
        if (marker == 0xDA) at = afterScan(b, at);
    }
}

// Data sub-blocks, each its length first, up to an empty one; returns where
// the next part begins, or 0 when the file ends first.
std::uint64_t afterSubBlocks(const Bytes& b, std::uint64_t at) {
    for (;;) {
        if (!b.has(at, 1)) return 0;
        const unsigned length = b.at(at);
        if (length == 0) return at + 1;
        at += 1 + length;
    }
}

// The logical screen, every frame and extension, up to the trailer. A frame
// reaching past the screen makes the picture as large as some browsers do.
PictureHeader readGif(const Bytes& b) {
    PictureHeader h{PictureKind::gif};
    h.width = b.le16(6);
    h.height = b.le16(8);
    h.ending = PictureEnding::cutShort;
    const unsigned flags = b.at(10);
    std::uint64_t at = 13 + (flags & 0x80 ? 3u << ((flags & 7) + 1) : 0);
    for (;;) {
        if (!b.has(at, 1)) return h;
        const unsigned part = b.at(at);
        if (part == 0x3B) return h.ending = PictureEnding::whole, h;
        if (part == 0x21) {
            at = afterSubBlocks(b, at + 2);
        } else if (part == 0x2C) {
            if (!b.has(at, 11)) return h;
            h.width = std::max<long long>(h.width, b.le16(at + 1) + b.le16(at + 5));
            h.height = std::max<long long>(h.height, b.le16(at + 3) + b.le16(at + 7));
            const unsigned frameFlags = b.at(at + 9);
            at += 10 + (frameFlags & 0x80 ? 3u << ((frameFlags & 7) + 1) : 0) + 1;  // and the LZW code size
            at = afterSubBlocks(b, at);
        } else {
            return h.ending = PictureEnding::damaged, h;
        }
        if (at == 0) return h;
    }
}

// The RIFF container's chunks: VP8X states the canvas, else VP8 or VP8L the
// frame; every chunk and the container's stated size must be in the file.
PictureHeader readWebp(const Bytes& b) {
    PictureHeader h{PictureKind::webp};
    h.mayHaveAlpha = false;
    const std::uint64_t end = 8 + static_cast<std::uint64_t>(b.le32(4));
    bool canvas = false;
    std::uint64_t at = 12;
    for (; at < end && b.has(at, 8);) {
        const std::uint64_t length = b.le32(at + 4), body = at + 8;
        if (b.is(at, "VP8X") && length >= 10) {
            h.mayHaveAlpha = (b.at(body) & 0x10) != 0;
            h.width = b.le24(body + 4) + 1LL;
            h.height = b.le24(body + 7) + 1LL;
            canvas = true;
        } else if (b.is(at, "VP8 ") && length >= 10 && !canvas && h.width == 0) {
            if (b.at(body + 3) != 0x9D || b.at(body + 4) != 0x01 || b.at(body + 5) != 0x2A) return h;
            h.width = b.le16(body + 6) & 0x3FFF;
            h.height = b.le16(body + 8) & 0x3FFF;
        } else if (b.is(at, "VP8L") && length >= 5 && !canvas && h.width == 0) {
            if (b.at(body) != 0x2F) return h;
            const std::uint32_t bits = b.le32(body + 1);
            h.width = (bits & 0x3FFF) + 1LL;
            h.height = (bits >> 14 & 0x3FFF) + 1LL;
            h.mayHaveAlpha = (bits >> 28 & 1) != 0;
        } else if (b.is(at, "ALPH")) {
            h.mayHaveAlpha = true;
        }
        if (!b.has(body, length) || body + length > end) {
            h.ending = b.has(body, length) ? PictureEnding::damaged : PictureEnding::cutShort;
            return h;
        }
        at = body + length + (length & 1);
    }
    if (at < end) h.ending = endingAt(b, at, end - at);
    else h.ending = h.width ? PictureEnding::whole : PictureEnding::damaged;
    return h;
}

// A run-length BMP's codes, up to the end-of-bitmap code.
PictureEnding bmpRunsEnding(const Bytes& b, std::uint64_t at, bool fourBits) {
    for (;;) {
        if (!b.has(at, 2)) return PictureEnding::cutShort;
        const unsigned count = b.at(at), code = b.at(at + 1);
        at += 2;
        if (count != 0 || code == 0) continue;  // a run, or the end of a line
        if (code == 1) return PictureEnding::whole;
        if (code == 2) {
            at += 2;
        } else {
            const std::uint64_t bytes = fourBits ? (code + 1) / 2 : code;
            at += bytes + (bytes & 1);
        }
    }
}

// The file header and the bitmap header; the pixels must all be in the file.
PictureHeader readBmp(const Bytes& b) {
    PictureHeader h{PictureKind::bmp};
    const std::uint64_t pixelsAt = b.le32(10), headerSize = b.le32(14);
    unsigned bits = 0, compression = 0;
    if (headerSize == 12) {
        h.width = b.le16(18);
        h.height = b.le16(20);
        bits = b.le16(24);
    } else if (headerSize >= 40 && headerSize <= 124) {
        h.width = static_cast<std::int32_t>(b.le32(18));
        h.height = static_cast<std::int32_t>(b.le32(22));
        h.height = h.height < 0 ? -h.height : h.height;
        bits = b.le16(28);
        compression = b.le32(30);
    } else {
        return h;
    }
    if (h.width < 0) h.width = 0;
    h.mayHaveAlpha = bits == 32 || compression == 6 || (headerSize >= 56 && b.le32(66) != 0);
    if (compression == 1 || compression == 2) {
        h.ending = bmpRunsEnding(b, pixelsAt, compression == 2);
    } else if (compression == 0 || compression == 3 || compression == 6) {
        if (bits == 0 || bits > 32) return h;
        const std::uint64_t rowBytes = (static_cast<std::uint64_t>(h.width) * bits + 31) / 32 * 4;
        const std::uint64_t rows = static_cast<std::uint64_t>(h.height);
        if (rows && rowBytes > ~std::uint64_t{0} / rows) return h;
        h.ending = b.has(pixelsAt, rowBytes * rows) ? PictureEnding::whole : PictureEnding::cutShort;
        if (!b.has(0, pixelsAt)) h.ending = PictureEnding::cutShort;
    } else {
        h.kind = PictureKind::unknown;  // a JPEG or PNG inside a BMP: no browser agrees on those
    }
    return h;
}

// An ISO media box: where its body begins and where it ends (0: to the end
// of what holds it).
struct Box {
    std::uint64_t body = 0, end = 0;
};
bool boxAt(const Bytes& b, std::uint64_t at, std::uint64_t limit, Box& box) {
    if (!b.has(at, 8) || at + 8 > limit) return false;
    std::uint64_t size = b.be32(at);
    box.body = at + 8;
    if (size == 1) {
        if (!b.has(at, 16)) return false;
        size = static_cast<std::uint64_t>(b.be32(at + 8)) << 32 | b.be32(at + 12);
        box.body = at + 16;
    } else if (size == 0) {
        size = limit - at;
    }
    if (size < box.body - at || size > limit - at) return false;
    box.end = at + size;
    return true;
}

// The children of a box, one by one.
template <typename Each>
void forEachBox(const Bytes& b, Box within, Each each) {
    Box box;
    for (std::uint64_t at = within.body; boxAt(b, at, within.end, box); at = box.end) each(at, box);
}
Box childBox(const Bytes& b, Box within, const char* type) {
    Box found;
    forEachBox(b, within, [&](std::uint64_t at, Box box) {
        if (found.end == 0 && b.is(at + 4, type)) found = box;
    });
    return found;
}

// Every image spatial extent in meta/iprp/ipco; the largest counts, as the
// primary item or a grid's whole is the largest. An auxiliary image's type
// (auxC) means an alpha plane may come with it.
void readAvifProperties(const Bytes& b, Box meta, PictureHeader& h) {
    const Box properties = childBox(b, childBox(b, meta, "iprp"), "ipco");
    forEachBox(b, properties, [&](std::uint64_t at, Box box) {
        if (b.is(at + 4, "ispe") && box.end - box.body >= 12) {
            h.width = std::max<long long>(h.width, b.be32(box.body + 4));
            h.height = std::max<long long>(h.height, b.be32(box.body + 8));
        }
        if (b.is(at + 4, "auxC")) h.mayHaveAlpha = true;
    });
}

// An unsigned number of 0, 4 or 8 bytes, big-endian.
std::uint64_t beN(const Bytes& b, std::uint64_t at, unsigned bytes) {
    if (bytes == 4) return b.be32(at);
    if (bytes == 8) return static_cast<std::uint64_t>(b.be32(at)) << 32 | b.be32(at + 4);
    return 0;
}

// Where the last of the items' data in the file ends, from the item
// locations (iloc); 0 when the box cannot be read.
std::uint64_t avifDataEnd(const Bytes& b, Box meta) {
    const Box iloc = childBox(b, meta, "iloc");
    if (iloc.end == 0) return 0;
    const unsigned version = b.at(iloc.body);
    const unsigned offsetBytes = b.at(iloc.body + 4) >> 4, lengthBytes = b.at(iloc.body + 4) & 15;
    const unsigned baseBytes = b.at(iloc.body + 5) >> 4, indexBytes = version ? b.at(iloc.body + 5) & 15 : 0;
    const unsigned idBytes = version == 2 ? 4 : 2;
    std::uint64_t at = iloc.body + 6;
    const std::uint64_t items = version == 2 ? b.be32(at) : b.be16(at);
    at += idBytes;
    std::uint64_t dataEnd = 1;
    for (std::uint64_t i = 0; i < items; ++i) {
        at += idBytes;
        const unsigned method = version ? b.be16(at) & 15 : 0;
        if (version) at += 2;
        at += 2;  // the data reference
        const std::uint64_t base = beN(b, at, baseBytes);
        at += baseBytes;
        // Extents of no bytes each are all alike, and one stands for them all:
        // otherwise an item list of such extents costs 65535 turns for every six bytes.
        const std::uint64_t extents = indexBytes + offsetBytes + lengthBytes ? b.be16(at) : std::min(b.be16(at), 1u);
        at += 2;
        if (at > iloc.end) return 0;
        for (std::uint64_t e = 0; e < extents; ++e) {
            at += indexBytes;
            const std::uint64_t offset = beN(b, at, offsetBytes), length = beN(b, at + offsetBytes, lengthBytes);
            at += offsetBytes + lengthBytes;
            if (at > iloc.end) return 0;
            if (method == 0 && offset <= ~base && length <= ~(base + offset)) {
                dataEnd = std::max(dataEnd, base + offset + length);
            }
        }
    }
    return dataEnd;
}

// The top-level boxes, each wholly in the file, and every item's data in
// the file; the size from the meta box.
PictureHeader readAvif(const Bytes& b) {
    PictureHeader h{PictureKind::avif};
    h.mayHaveAlpha = false;
    std::uint64_t dataEnd = 0, at = 0;
    Box box;
    for (; boxAt(b, at, b.size, box); at = box.end) {
        if (!b.is(at + 4, "meta")) continue;
        const Box meta{box.body + 4, box.end};  // a full box: version and flags first
        readAvifProperties(b, meta, h);
        dataEnd = avifDataEnd(b, meta);
    }
    if (at < b.size) {
        h.ending = b.has(at, 8) && b.be32(at) > 1 ? PictureEnding::cutShort : PictureEnding::damaged;
    } else if (dataEnd > b.size) {
        h.ending = PictureEnding::cutShort;
    } else {
        h.ending = h.width && dataEnd ? PictureEnding::whole : PictureEnding::damaged;
    }
    return h;
}

bool isAvif(const Bytes& b) {
    if (!b.is(4, "ftyp")) return false;
    const std::uint64_t end = std::min<std::uint64_t>(b.be32(0), b.size);
    for (std::uint64_t at = 8; at + 4 <= end; at += 4) {
        if (at == 12) continue;  // the minor version
        if (b.is(at, "avif") || b.is(at, "avis")) return true;
    }
    return false;
}

// XML text whose first element, within its first few kilobytes, is an svg.
bool isSvg(const Bytes& b) {
    std::uint64_t at = b.is(0, "\xEF\xBB\xBF") ? 3 : 0;
    while (at < b.size && (b.at(at) == ' ' || b.at(at) == '\t' || b.at(at) == '\r' || b.at(at) == '\n')) ++at;
    if (b.at(at) != '<') return false;
    const std::uint64_t end = std::min<std::uint64_t>(b.size, 4096);
    for (; at + 4 <= end; ++at) {
        if (b.is(at, "<svg")) return true;
    }
    return false;
}

}  // namespace

PictureHeader readPictureHeader(const std::uint8_t* data, std::size_t size) {
    const Bytes b{data, size};
    if (b.is(0, "\x89PNG\r\n\x1A\n")) return readPng(b);
    if (b.is(0, "\xFF\xD8\xFF")) return readJpeg(b);
    if (b.is(0, "GIF87a") || b.is(0, "GIF89a")) return readGif(b);
    if (b.is(0, "RIFF") && b.is(8, "WEBP")) return readWebp(b);
    if (b.is(0, "BM") && b.has(0, 18)) return readBmp(b);
    if (isAvif(b)) return readAvif(b);
    PictureHeader h;
    if (isSvg(b)) h.kind = PictureKind::svg;
    return h;
}

std::string sizeRefusal(long long width, long long height) {
    if (width <= 0 || height <= kMostPixels / width) return {};
    return std::to_string(width) + " x " + std::to_string(height) + " pixels is more than the page takes (" +
           kMostPixelsText + ")";
}

std::string headerRefusal(const PictureHeader& header) {
    const std::string kinds = "PNG, JPEG, GIF, BMP, WebP, AVIF";
    if (header.kind == PictureKind::svg) return "an SVG drawing, not a picture of pixels the page takes (" + kinds + ")";
    if (header.kind == PictureKind::unknown) return "not a picture the page takes (" + kinds + ")";
    if (std::string tooBig = sizeRefusal(header.width, header.height); !tooBig.empty()) return tooBig;
    if (header.ending == PictureEnding::cutShort) return "the file is cut short";
    if (header.ending == PictureEnding::damaged) return "the file is damaged";
    if (header.width <= 0 || header.height <= 0) return "the picture has no pixels";
    return {};
}
