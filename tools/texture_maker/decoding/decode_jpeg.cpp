// JPEG through libjpeg-turbo, at the smallest of its DCT scales that still
// keeps kKeptSide pixels where the texture needs them, and a row at a time
// into the kept picture. Progressive files are held to kMostJpegScans scans
// and the decoder's memory to what the limits leave it.
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "picture_decoders.h"
#include "picture_limits.h"

namespace {

struct Session {
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    Decoding* decoding = nullptr;
    std::string why;
    JOCTET buffer[1 << 16];
};

Session& sessionOf(j_common_ptr cinfo) { return *static_cast<Session*>(cinfo->client_data); }

// longjmp skips destructors: the words are stored first, and no object that
// owns memory is alive in the frames it leaves.
[[noreturn]] void leave(j_common_ptr cinfo) { std::longjmp(sessionOf(cinfo).jump, 1); }

[[noreturn]] void onError(j_common_ptr cinfo) {
    Session& s = sessionOf(cinfo);
    const int code = cinfo->err->msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) {
        s.why = tooBig();
    } else {
        char words[JMSG_LENGTH_MAX];
        cinfo->err->format_message(cinfo, words);
        s.why = s.decoding->failed(words);
    }
    leave(cinfo);
}

// Warnings are passed over, but for data that ends before the picture does:
// the decoder would fill the rest with grey.
void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF) {
        sessionOf(cinfo).why = kCutShort;
        leave(cinfo);
    }
}

// Unlike libjpeg's own source, the end of the input is an error here, not a
// made-up end marker.
void startSource(j_decompress_ptr) {}
boolean fillSource(j_decompress_ptr cinfo) {
    Session& s = sessionOf(reinterpret_cast<j_common_ptr>(cinfo));
    const std::size_t got = s.decoding->input.readAhead(s.buffer, sizeof s.buffer);
    if (got == 0) {
        s.why = s.decoding->failed(kCutShort);
        leave(reinterpret_cast<j_common_ptr>(cinfo));
    }
    // Markers without end from a pipe are read no longer than pixels would be.
    if (s.decoding->overTime(static_cast<long long>(got))) {
        s.why = s.decoding->tookTooLong();
        leave(reinterpret_cast<j_common_ptr>(cinfo));
    }
    s.source.next_input_byte = s.buffer;
    s.source.bytes_in_buffer = got;
    return TRUE;
}
void skipSource(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr& source = *cinfo->src;
    while (count > 0) {
        if (source.bytes_in_buffer == 0) fillSource(cinfo);
        const std::size_t n = std::min<std::size_t>(count, source.bytes_in_buffer);
        source.next_input_byte += n;
        source.bytes_in_buffer -= n;
        count -= static_cast<long>(n);
    }
}
void endSource(j_decompress_ptr) {}

void onProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    Session& s = sessionOf(cinfo);
    if (d->input_scan_number > kMostJpegScans) {
        s.why = "it has more than " + std::to_string(kMostJpegScans) + " scans";
        leave(cinfo);
    }
    if (s.decoding->overTime(d->image_width)) {
        s.why = s.decoding->tookTooLong();
        leave(cinfo);
    }
}

// The smallest scale M/8 that keeps the side (cover) or both sides (stretch)
// at kKeptSide pixels or more, or whole where the picture has fewer.
int scaleFor(const jpeg_decompress_struct& cinfo, Fit fit) {
    auto keeps = [](long long side, int m) { return side * m / 8 >= std::min<long long>(side, kKeptSide); };
    const long long w = cinfo.image_width, h = cinfo.image_height;
    for (int m = 1; m < 8; ++m) {
        if (fit == Fit::cover ? keeps(std::min(w, h), m) : keeps(w, m) && keeps(h, m)) return m;
    }
    return 8;
}

JOCTET nextByte(j_decompress_ptr cinfo) {
    jpeg_source_mgr& source = *cinfo->src;
    if (source.bytes_in_buffer == 0) fillSource(cinfo);
    --source.bytes_in_buffer;
    return *source.next_input_byte++;
}

// The first EXIF block of the APP1 segments is kept, the others passed over:
// libjpeg's own saving would keep every one, without end from a pipe.
boolean readApp1(j_decompress_ptr cinfo) {
    Decoding& decoding = *sessionOf(reinterpret_cast<j_common_ptr>(cinfo)).decoding;
    const int high = nextByte(cinfo);
    long length = (high << 8 | nextByte(cinfo)) - 2;
    const bool keep = decoding.exif.empty();
    std::vector<unsigned char>& exif = decoding.exif;
    for (; length > 0 && keep; --length) exif.push_back(nextByte(cinfo));
    if (length > 0) skipSource(cinfo, length);
    if (keep && (exif.size() <= 6 || std::memcmp(exif.data(), "Exif\0\0", 6) != 0)) exif.clear();
    return TRUE;
}

void chooseOutput(jpeg_decompress_struct& cinfo, Fit fit) {
    cinfo.scale_num = static_cast<unsigned>(scaleFor(cinfo, fit));
    cinfo.scale_denom = 8;
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) cinfo.out_color_space = JCS_GRAYSCALE;
    else if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) cinfo.out_color_space = JCS_CMYK;
    else cinfo.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&cinfo);
}

// CMYK as Photoshop writes it, inverted, unless the file says otherwise.
void rgbFromCmyk(const JSAMPLE* cmyk, std::uint8_t* rgb, JDIMENSION pixels, bool inverted) {
    for (JDIMENSION p = 0; p < pixels; ++p, cmyk += 4, rgb += 3) {
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        for (int c = 0; c < 3; ++c) rgb[c] = static_cast<std::uint8_t>((inverted ? cmyk[c] : 255 - cmyk[c]) * k / 255);
    }
}

// Only objects without destructors live here, as libjpeg leaves by longjmp.
void decodeRows(jpeg_decompress_struct& cinfo, Decoding& decoding, JSAMPLE* row, std::uint8_t* rgb) {
    jpeg_start_decompress(&cinfo);
    const JDIMENSION width = cinfo.output_width;
    const int channels = cinfo.out_color_space == JCS_GRAYSCALE ? 1 : 3;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (cinfo.out_color_space == JCS_CMYK) rgbFromCmyk(row, rgb, width, cinfo.saw_Adobe_marker != 0);
        decoding.picture->addRow(y, 0, 1, cinfo.out_color_space == JCS_CMYK ? rgb : row, static_cast<int>(width), channels);
        if (decoding.overTime(width)) {
            sessionOf(reinterpret_cast<j_common_ptr>(&cinfo)).why = decoding.tookTooLong();
            leave(reinterpret_cast<j_common_ptr>(&cinfo));
        }
    }
    jpeg_finish_decompress(&cinfo);
}

}  // namespace

std::string decodeJpeg(Decoding& decoding) {
    auto session = std::make_unique<Session>();
    session->decoding = &decoding;
    jpeg_decompress_struct cinfo{};
    cinfo.err = jpeg_std_error(&session->errors);
    session->errors.error_exit = onError;
    session->errors.emit_message = onMessage;
    std::vector<JSAMPLE> row, rgb;  // made before the jump point, freed after it
    std::string why;
    if (setjmp(session->jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return session->why;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.client_data = session.get();
    session->source = {nullptr, 0, startSource, fillSource, skipSource, jpeg_resync_to_restart, endSource};
    cinfo.src = &session->source;
    session->progress.progress_monitor = onProgress;
    cinfo.progress = &session->progress;
    jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 1, readApp1);
    jpeg_read_header(&cinfo, TRUE);
    why = decoding.admit(cinfo.image_width, cinfo.image_height);
    if (why.empty()) {
        chooseOutput(cinfo, decoding.fit);
        decoding.keep(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
        cinfo.mem->max_memory_to_use = static_cast<long>(kMostDecoderBytes - decoding.picture->bytes());
        row.resize(static_cast<std::size_t>(cinfo.output_width) * cinfo.out_color_components);
        rgb.resize(static_cast<std::size_t>(cinfo.output_width) * 3);
        decodeRows(cinfo, decoding, row.data(), rgb.data());
    }
    jpeg_destroy_decompress(&cinfo);
    return why;
}
