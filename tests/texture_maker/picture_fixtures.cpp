#include "picture_fixtures.h"

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace picture_fixture {

namespace {

void put32be(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}
// push_back rather than insert of a list: GCC 12 warns falsely on the latter.
void put16le(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32le(Bytes& b, std::uint32_t v) { put16le(b, v & 0xFFFF), put16le(b, v >> 16); }

void pngChunk(Bytes& b, const char* type, const Bytes& data) {
    put32be(b, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    put32be(b, static_cast<std::uint32_t>(crc32(0, b.data() + start, static_cast<uInt>(b.size() - start))));
}

void appendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

std::array<std::uint8_t, 4> quadrants(int x, int y, int width, int height) {
    const bool right = x >= width / 2, bottom = y >= height / 2;
    if (!right && !bottom) return {255, 0, 0, 255};
    if (right && !bottom) return {0, 255, 0, 255};
    if (!right) return {0, 0, 255, 255};
    return {255, 255, 255, 255};
}

Bytes pngFile(const PngLayout& layout, const Colour& colour) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng could not write the fixture");
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.exif.empty()) png_set_eXIf_1(png, info, static_cast<png_uint_32>(layout.exif.size()),
                                           const_cast<png_bytep>(layout.exif.data()));
    png_write_info(png, info);
    const int channels = png_get_channels(png, info), bytesPer = layout.bitDepth == 16 ? 2 : 1;
    std::vector<png_bytep> rows(layout.height);
    Bytes image(static_cast<std::size_t>(layout.height) * png_get_rowbytes(png, info));
    for (int y = 0; y < layout.height; ++y) {
        png_bytep row = rows[y] = image.data() + y * png_get_rowbytes(png, info);
        for (int x = 0; x < layout.width; ++x) {
            const auto c = colour(x, y);
            const int grey = (c[0] * 3 + c[1] * 6 + c[2]) / 10;
            const std::uint8_t values[4] = {channels < 3 ? static_cast<std::uint8_t>(grey) : c[0],
                                            channels < 3 ? c[3] : c[1], c[2], c[3]};
            if (layout.bitDepth < 8) {  // palette-less grey of 1, 2 or 4 bits: the top bits of the level
                const int perByte = 8 / layout.bitDepth, shift = 8 - layout.bitDepth * (x % perByte + 1);
                row[x / perByte] |= static_cast<png_byte>((values[0] >> (8 - layout.bitDepth)) << shift);
                continue;
            }
            for (int ch = 0; ch < channels; ++ch) {
                for (int b = 0; b < bytesPer; ++b) row[(x * channels + ch) * bytesPer + b] = values[ch];
            }
        }
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes rawPng(int width, int height, int colourType, int bitDepth, const Bytes& compressed) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32be(header, width), put32be(header, height);
    header.insert(header.end(), {static_cast<std::uint8_t>(bitDepth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
    pngChunk(b, "IHDR", header);
    pngChunk(b, "IDAT", compressed);
    pngChunk(b, "IEND", {});
    return b;
}

Bytes deflated(std::size_t zeros) {
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    const Bytes block(1 << 20, 0);
    Bytes out;
    std::uint8_t buffer[1 << 16];
    while (zeros > 0 || z.avail_in > 0) {
        if (z.avail_in == 0) {
            const std::size_t n = std::min(zeros, block.size());
            z.next_in = const_cast<Bytef*>(block.data()), z.avail_in = static_cast<uInt>(n);
            zeros -= n;
        }
        z.next_out = buffer, z.avail_out = sizeof buffer;
        deflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    }
    int done;
    do {
        z.next_out = buffer, z.avail_out = sizeof buffer;
        done = deflate(&z, Z_FINISH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (done != Z_STREAM_END);
    deflateEnd(&z);
    return out;
}

namespace {
// The inks of an sRGB colour, black as far as it goes, each stored as 255
// less the ink (Photoshop's way, which its Adobe marker tells).
void invertedCmyk(const std::array<std::uint8_t, 4>& rgb, std::uint8_t* cmyk) {
    const int most = std::max({rgb[0], rgb[1], rgb[2]});
    for (int c = 0; c < 3; ++c) cmyk[c] = static_cast<std::uint8_t>(most == 0 ? 255 : rgb[c] * 255 / most);
    cmyk[3] = static_cast<std::uint8_t>(most);
}
}  // namespace

Bytes jpegFile(const JpegLayout& layout, const Colour& colour) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &memory, &size);
    cinfo.image_width = layout.width, cinfo.image_height = layout.height;
    cinfo.input_components = layout.grey ? 1 : layout.cmyk ? 4 : 3;
    cinfo.in_color_space = layout.grey ? JCS_GRAYSCALE : layout.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (layout.fullChroma && !layout.grey) cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    if (layout.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (layout.xmpFirst) {
        static const char kXmp[] = "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(kXmp), sizeof kXmp - 1);
    }
    if (!layout.app1.empty()) jpeg_write_marker(&cinfo, JPEG_APP0 + 1, layout.app1.data(), static_cast<unsigned>(layout.app1.size()));
    Bytes row(static_cast<std::size_t>(layout.width) * cinfo.input_components);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < layout.width; ++x) {
            const auto c = colour(x, y);
            if (layout.grey) row[x] = static_cast<std::uint8_t>((c[0] * 3 + c[1] * 6 + c[2]) / 10);
            else if (layout.cmyk) invertedCmyk(c, &row[static_cast<std::size_t>(x) * 4]);
            else std::copy(c.begin(), c.begin() + 3, row.begin() + x * 3);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(memory, memory + size);
    std::free(memory);
    return out;
}

// TIFF: byte order, 42, the first directory at 8; one entry (tag 0x112, SHORT, 1 value); no next directory.
Bytes exifWithOrientation(int orientation, bool bigEndian) {
    Bytes b = {'E', 'x', 'i', 'f', 0, 0};
    auto u16 = [&](unsigned v) {
        if (!bigEndian) return put16le(b, v);
        b.push_back(static_cast<std::uint8_t>(v >> 8));
        b.push_back(static_cast<std::uint8_t>(v));
    };
    auto u32 = [&](std::uint32_t v) { bigEndian ? (u16(v >> 16), u16(v & 0xFFFF)) : (u16(v & 0xFFFF), u16(v >> 16)); };
    const std::uint8_t order = bigEndian ? 'M' : 'I';
    b.push_back(order);
    b.push_back(order);
    u16(42), u32(8);
    u16(1);                                   // entries
    u16(0x0112), u16(3), u32(1), u16(orientation), u16(0);  // the value, left-justified in its four bytes
    u32(0);
    return b;
}

Bytes withScansRepeated(const Bytes& jpeg, int scans) {
    std::size_t last = 0;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) last = i;
    }
    const std::size_t end = jpeg.size() - 2;  // the end-of-image marker
    Bytes out(jpeg.begin(), jpeg.begin() + last);
    for (int s = 0; s < scans; ++s) out.insert(out.end(), jpeg.begin() + last, jpeg.begin() + end);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

Bytes jpegHeaderOnly(const Bytes& jpeg) {
    for (std::size_t i = 0; i + 3 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return cut(jpeg, i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]));
    }
    return jpeg;
}

namespace {
int appendGif(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}
}  // namespace

Bytes gifFile(const GifLayout& layout) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendGif, &error);
    const GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, layout.width, layout.height, 2, 0, map);
    if (layout.transparent >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = layout.transparent;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    }
    EGifPutImageDesc(gif, 0, 0, layout.width, layout.height, layout.interlaced, nullptr);
    std::vector<GifPixelType> line(layout.width);
    auto put = [&](int y) {
        for (int x = 0; x < layout.width; ++x) line[x] = static_cast<GifPixelType>((x >= layout.width / 2) + 2 * (y >= layout.height / 2));
        EGifPutLine(gif, line.data(), layout.width);
    };
    if (layout.interlaced) {
        const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = starts[pass]; y < layout.height; y += steps[pass]) put(y);
    } else {
        for (int y = 0; y < layout.height; ++y) put(y);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// BITMAPINFOHEADER; 24-bit rows padded to four bytes, 32-bit with the alpha byte unused.
Bytes bmpStatingAHugeSize() {
    return {0x42, 0x4d, 0x36, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00, 0x28, 0x00,
            0x00, 0x00, 0x10, 0x00, 0x00, 0x7e, 0x67, 0x41, 0x4d, 0x41, 0x01, 0x00, 0x20, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00};
}

Bytes bmpFile(int width, int height, int bitsPerPixel, bool topDown, const Colour& colour) {
    const int stride = (width * bitsPerPixel + 31) / 32 * 4;
    Bytes b = {'B', 'M'};
    put32le(b, 54 + stride * height), put32le(b, 0), put32le(b, 54);
    put32le(b, 40), put32le(b, width), put32le(b, topDown ? -height : height);
    put16le(b, 1), put16le(b, bitsPerPixel), put32le(b, 0), put32le(b, stride * height);
    put32le(b, 2835), put32le(b, 2835), put32le(b, 0), put32le(b, 0);
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        const std::size_t start = b.size();
        for (int x = 0; x < width; ++x) {
            const auto c = colour(x, y);
            b.insert(b.end(), {c[2], c[1], c[0]});
            if (bitsPerPixel == 32) b.push_back(0);
        }
        b.resize(start + stride, 0);
    }
    return b;
}

// True colour, 24 bits, top row first; run-length packets of up to 128 equal pixels.
Bytes tgaFile(int width, int height, bool runLength, const Colour& colour) {
    Bytes b = {0, 0, static_cast<std::uint8_t>(runLength ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16le(b, width), put16le(b, height);
    b.insert(b.end(), {24, 0x20});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            const auto c = colour(x, y);
            int run = 1;
            while (runLength && x + run < width && run < 128 && colour(x + run, y) == c) ++run;
            if (runLength) b.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            b.insert(b.end(), {c[2], c[1], c[0]});
            x += run;
        }
    }
    return b;
}

Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace picture_fixture
