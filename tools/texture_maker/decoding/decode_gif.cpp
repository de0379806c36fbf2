// GIF through giflib: the first frame, on the screen the file states, with
// what it leaves uncovered and its transparent colour black.
#include <gif_lib.h>

#include <algorithm>
#include <vector>

#include "picture_decoders.h"

namespace {

// giflib gives some failures no code, and has no words for those (a file
// cut short just after a frame's header, for one).
std::string wordsFor(int error) {
    const char* words = GifErrorString(error);
    return words != nullptr ? words : "the image data is damaged";
}

int readBytes(GifFileType* gif, GifByteType* buffer, int size) {
    return static_cast<int>(static_cast<Decoding*>(gif->UserData)->input.read(buffer, static_cast<std::size_t>(size)));
}

struct Gif {
    explicit Gif(Decoding& decoding) : file(DGifOpen(&decoding, readBytes, &error)) {}
    ~Gif() {
        if (file != nullptr) DGifCloseFile(file, &error);
    }
    int error = 0;
    GifFileType* file;
};

// The transparent index a graphic control block gives, or -1.
int transparentIn(GifFileType* gif, GifByteType* extension, int code, Decoding& decoding) {
    int transparent = -1;
    GraphicsControlBlock control{};
    if (code == GRAPHICS_EXT_FUNC_CODE && extension != nullptr &&
        DGifExtensionToGCB(extension[0], extension + 1, &control) == GIF_OK) {
        transparent = control.TransparentColor;
    }
    while (extension != nullptr) {
        if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) return -2;
        if (decoding.overTime(extension != nullptr ? extension[0] : 0)) return -3;
    }
    return transparent;
}

// Interlaced rows come every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
int frameRow(int line, int height, bool interlaced) {
    if (!interlaced) return line;
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = (height - starts[pass] + steps[pass] - 1) / steps[pass];
        if (line < rows) return starts[pass] + line * steps[pass];
        line -= std::max(rows, 0);
    }
    return height;
}

std::string readFrame(GifFileType* gif, int transparent, Decoding& decoding) {
    const GifImageDesc& frame = gif->Image;
    if (const std::string why = Decoding::check(frame.Width, frame.Height); !why.empty()) return "its first frame: " + why;
    const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (colours == nullptr) return "the GIF has no colour table";
    std::vector<GifPixelType> line(frame.Width);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(frame.Width) * 4);
    for (int l = 0; l < frame.Height; ++l) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return decoding.failed(wordsFor(gif->Error));
        for (int x = 0; x < frame.Width; ++x) {
            const int index = line[x];
            const bool known = index < colours->ColorCount;
            const GifColorType colour = known ? colours->Colors[index] : GifColorType{0, 0, 0};
            std::uint8_t* p = &rgba[static_cast<std::size_t>(x) * 4];
            p[0] = colour.Red, p[1] = colour.Green, p[2] = colour.Blue;
            p[3] = index == transparent ? 0 : 255;
        }
        decoding.picture->addRow(frame.Top + frameRow(l, frame.Height, frame.Interlace), frame.Left, 1, rgba.data(),
                                 frame.Width, 4);
        if (decoding.overTime(frame.Width)) return decoding.tookTooLong();
    }
    return {};
}

}  // namespace

std::string decodeGif(Decoding& decoding) {
    Gif gif(decoding);
    if (gif.file == nullptr) return decoding.failed(wordsFor(gif.error));
    if (std::string why = decoding.start(gif.file->SWidth, gif.file->SHeight); !why.empty()) return why;
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.file, &type) == GIF_ERROR) return decoding.failed(wordsFor(gif.file->Error));
        if (type == TERMINATE_RECORD_TYPE) return "the GIF has no frame";
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(gif.file, &code, &extension) == GIF_ERROR) {
                return decoding.failed(wordsFor(gif.file->Error));
            }
            const int found = transparentIn(gif.file, extension, code, decoding);
            if (found == -2) return decoding.failed(wordsFor(gif.file->Error));
            if (found == -3) return decoding.tookTooLong();
            if (code == GRAPHICS_EXT_FUNC_CODE) transparent = found;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.file) == GIF_ERROR) return decoding.failed(wordsFor(gif.file->Error));
            return readFrame(gif.file, transparent, decoding);
        }
        if (decoding.overTime(0)) return decoding.tookTooLong();
    }
}
