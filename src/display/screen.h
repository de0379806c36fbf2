#pragma once
// The mode 0x13 screen: a 320 x 200 back buffer of palette indices and the
// video memory it is copied to, once a frame, at the start of a vertical retrace.
#include <cstdint>

class Screen {
public:
    std::uint8_t* buffer;  // 64000 bytes, pixel (x, y) at y * 320 + x; owned
    std::uint8_t* vram;    // the video window at physical 0xA0000; not owned

    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void setColor(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void clear();
    void putPixel(std::uint32_t x, std::uint32_t y, std::uint8_t colour);
    void flip();
};

extern Screen* screen;  // the one screen of the run, owned by the driver
