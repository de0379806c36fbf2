#pragma once
// Writes an animated GIF of palette pictures through giflib, lossless: one
// global colour table of 256 entries, the pictures' indices unchanged, looping
// forever. Every frame after the first holds only the rectangle that changed
// and is left in place under the next; inside it, pixels that did not change
// may take a palette index the changed ones leave free, marked transparent,
// when that codes smaller.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "capture/frame_change.h"

struct GifFileType;

class AnimatedGif {
public:
    struct Options {
        bool transparentIndex = true;  // false: unchanged pixels keep their own index
    };

    // `palette`: 256 x red, green, blue. Nothing is written before `start`.
    AnimatedGif(std::FILE* file, int width, int height, const std::uint8_t* palette, Options options);
    AnimatedGif(std::FILE* file, int width, int height, const std::uint8_t* palette)
        : AnimatedGif(file, width, height, palette, Options{}) {}
    ~AnimatedGif();
    AnimatedGif(const AnimatedGif&) = delete;
    AnimatedGif& operator=(const AnimatedGif&) = delete;

    // Each returns an empty string on success, otherwise why the file could not be written.
    std::string start();  // header, colour table, loop
    std::string addFrame(const std::uint8_t* indices, int delayCentiseconds);
    std::string finish();  // trailer; the file itself stays open

private:
    int codeChange(const std::uint8_t* indices, PixelRect rect);

    std::FILE* file_;
    int width_, height_;
    std::vector<std::uint8_t> palette_;
    Options options_;
    GifFileType* gif_ = nullptr;
    std::vector<std::uint8_t> shown_;  // the picture as composited so far
    std::vector<std::uint8_t> coded_, holed_;  // scratch: one frame's rectangle as coded
    std::string failure_;
};
