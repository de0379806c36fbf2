#pragma once
// Reads an animated GIF back through giflib and composites it as a viewer
// does, for the tests of the GIF capture: each frame's picture of palette
// indices once drawn over the ones before it, with what the file says of it.
#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gif_decoding {

struct Frame {
    std::vector<std::uint8_t> picture;  // the whole canvas after this frame, row-major indices
    GifImageDesc rect{};                // where the frame's own pixels lie
    GraphicsControlBlock control{};
};

struct Clip {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    std::vector<std::uint8_t> palette;  // the global colour table, 3 bytes an entry
    bool loopsForever = false;          // a NETSCAPE2.0 block with repeat count 0
    bool localColourTables = false;
    std::vector<Frame> frames;
};

inline bool loopsForever(const SavedImage& first) {
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = first.ExtensionBlocks[i];
        const ExtensionBlock& next = first.ExtensionBlocks[i + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 && next.Bytes[0] == 1 &&
            next.Bytes[1] == 0 && next.Bytes[2] == 0) {
            return true;
        }
    }
    return false;
}

inline Clip decode(const std::string& path) {
    Clip clip;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        clip.error = GifErrorString(error);
        return clip;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        clip.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return clip;
    }
    clip.width = gif->SWidth;
    clip.height = gif->SHeight;
    if (gif->SColorMap) {
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            clip.palette.insert(clip.palette.end(), {c.Red, c.Green, c.Blue});
        }
    }
    clip.loopsForever = gif->ImageCount > 0 && loopsForever(gif->SavedImages[0]);
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(clip.width) * static_cast<std::size_t>(clip.height),
                                     static_cast<std::uint8_t>(gif->SBackGroundColor));
    for (int k = 0; k < gif->ImageCount; ++k) {
        const SavedImage& image = gif->SavedImages[k];
        Frame frame;
        frame.rect = image.ImageDesc;
        frame.control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, k, &frame.control);
        clip.localColourTables |= image.ImageDesc.ColorMap != nullptr;
        const GifImageDesc& r = image.ImageDesc;
        if (r.Left < 0 || r.Top < 0 || r.Left + r.Width > clip.width || r.Top + r.Height > clip.height) {
            clip.error = "frame " + std::to_string(k) + " lies outside the picture";
            DGifCloseFile(gif, &error);
            return clip;
        }
        for (int y = 0; y < r.Height; ++y) {
            for (int x = 0; x < r.Width; ++x) {
                const int index = image.RasterBits[y * r.Width + x];
                if (index != frame.control.TransparentColor) {
                    canvas[static_cast<std::size_t>((r.Top + y) * clip.width + r.Left + x)] = static_cast<std::uint8_t>(index);
                }
            }
        }
        frame.picture = canvas;
        clip.frames.push_back(std::move(frame));
        // The capture only ever leaves frames in place; anything else fails the
        // tests through the disposal they check, so no disposal is done here.
    }
    clip.ok = true;
    DGifCloseFile(gif, &error);
    return clip;
}

}  // namespace gif_decoding
