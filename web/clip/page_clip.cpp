// The clip maker in the page's worker (web/clip/clip_worker.js): the demo's
// frames drawn here with its own steps, from a copy of the texture on the
// column (the page hands over its rows and palette, so no loader comes in
// here), as the same GIF as vormistale-shot --gif writes, or as the video
// frames of vormistale-shot --video (4:2:0 Y'CbCr, each picture pixel a
// sharp block) for the browser's video encoder.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/scene.h"
#include "capture/gif_clip.h"
#include "capture/video_clip.h"
#include "capture/video_picture.h"
#include "display/screen.h"
#include "platform/pc/colour_registers.h"
#include "platform/pc/vga.h"
#include "platform/presenter.h"
#include "texture/texture.h"

namespace {

std::uint8_t rgb[768];  // the colour registers as the monitor shows them

const std::uint8_t* drawFrame(std::int64_t t) {
    prepareFrame(t);
    screen->clear();
    drawScene(t);
    return screen->buffer;
}

struct Gif {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::string failure;
};
Gif gif;

struct VideoFrames {
    VideoPalette colours;
    BlockLayout layout;
    std::vector<std::uint8_t> planes;  // Y', then Cb, then Cr, rows end to end
};
VideoFrames video;

EM_JS(void, postFramesDone, (double done, double total), { postMessage({ progress: done, total: total }); });

}  // namespace

extern "C" {

// Room for the texture's rows (65536 bytes) and then its palette (768), which
// the page copies in before setUpClip.
EMSCRIPTEN_KEEPALIVE std::uint8_t* clipTextureRoom() {
    static std::uint8_t room[256 * 256 + 768];
    return room;
}

// The scene as vormistale-shot builds it, with that texture.
EMSCRIPTEN_KEEPALIVE void setUpClip() {
    const std::uint8_t* room = clipTextureRoom();
    pc::usePresenter(pc::openHeadlessPresenter());
    createScene(new Texture(room, room + 256 * 256));
    screen = new Screen();
    uploadPalette();
    pc::displayedColours(rgb);
}

// The GIF of `centiseconds` from `from` ticks, telling the page of each
// frame: null when it is made (clipGifBytes, clipGifSize), otherwise why not.
EMSCRIPTEN_KEEPALIVE const char* writeClipGif(double from, int centiseconds) {
    GifClip clip;
    clip.from = static_cast<std::int64_t>(from);
    clip.centiseconds = centiseconds;
    std::FILE* file = open_memstream(&gif.bytes, &gif.size);
    if (!file) return "no memory for the clip";
    gif.failure = writeGifClip(clip, rgb, drawFrame, file, [](std::int64_t done, std::int64_t total) {
        postFramesDone(static_cast<double>(done), static_cast<double>(total));
    });
    if (std::fclose(file) != 0 && gif.failure.empty()) gif.failure = "no memory for the clip";
    return gif.failure.empty() ? nullptr : gif.failure.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* clipGifBytes() { return gif.bytes; }
EMSCRIPTEN_KEEPALIVE int clipGifSize() { return static_cast<int>(gif.size); }

EMSCRIPTEN_KEEPALIVE int gifFrameTotal(int centiseconds) {
    GifClip clip;
    clip.centiseconds = centiseconds;
    return static_cast<int>(clipFrameCount(clip));
}

EMSCRIPTEN_KEEPALIVE int videoFrameTotal(int centiseconds) {
    VideoClip clip;
    clip.centiseconds = centiseconds;
    return static_cast<int>(videoFrameCount(clip));
}

// Frame k of a video from `from` ticks at width x height: its three planes,
// one after the other, as the encoder takes I420.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* videoFrame(double from, int k, int width, int height) {
    if (video.layout.width != width || video.layout.height != height) {
        video.colours = videoPalette(rgb);
        video.layout = blockLayout(width, height);
        video.planes.assign(static_cast<std::size_t>(width) * height * 3 / 2, 0);
    }
    VideoClip clip;
    clip.from = static_cast<std::int64_t>(from);
    std::uint8_t* luma = video.planes.data();
    std::uint8_t* cb = luma + static_cast<std::size_t>(width) * height;
    std::uint8_t* cr = cb + static_cast<std::size_t>(width / 2) * (height / 2);
    writeYuv420(drawFrame(videoFrameTicks(clip, k)), video.colours, video.layout,
                {{luma, cb, cr}, {width, width / 2, width / 2}});
    return luma;
}

}  // extern "C"
