#pragma once
// A presenter puts the stand-in PC's picture in front of a person: in a
// window, in a terminal, or nowhere (headless). The virtual VGA hands it one
// picture per display refresh; the keyboard asks it whether a key is waiting.
#include <cstdint>
#include <cstring>
#include <memory>

namespace pc {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;

// What the monitor shows during one refresh; valid only while show() runs.
struct Picture {
    const std::uint8_t* pixels;   // 320 x 200 palette indices, row-major
    const std::uint8_t* colours;  // 256 x (red, green, blue), 8-bit levels as displayed
};

// A picture kept past the show() that gave it, whose pointers hold only meanwhile.
struct PictureCopy {
    std::uint8_t pixels[kPictureWidth * kPictureHeight];
    std::uint8_t colours[256 * 3];

    void take(const Picture& picture) {
        std::memcpy(pixels, picture.pixels, sizeof pixels);
        std::memcpy(colours, picture.colours, sizeof colours);
    }
    bool same(const Picture& picture) const {
        return std::memcmp(pixels, picture.pixels, sizeof pixels) == 0 &&
               std::memcmp(colours, picture.colours, sizeof colours) == 0;
    }
    Picture picture() const { return {pixels, colours}; }
};

class Presenter {
public:
    virtual ~Presenter() = default;  // gives back everything it took (window, terminal state)
    // Called once a refresh. Must return promptly: never holds the caller
    // longer than one refresh (about 14.3 ms); drops pictures rather than wait.
    virtual void show(const Picture& picture) = 0;
    // Whether a key is waiting. Never waits and never takes the key away.
    virtual bool keyWaiting() = 0;
    // Whether show() puts the picture anywhere. One that does not spares the
    // frame loop its wake-up at each refresh start.
    virtual bool showsPictures() const { return true; }
    // Whether the frame loop wakes at each refresh start to hand the picture
    // over: not for one that shows nothing, nor for one whose host takes the
    // refreshes itself when it can show them (refreshDisplayWhileAsleep,
    // platform/pc/input_status.h).
    virtual bool wantsRefreshWakeUps() const { return showsPictures(); }
};

std::unique_ptr<Presenter> openWindowPresenter();    // null when no real window can be opened
std::unique_ptr<Presenter> openTerminalPresenter();  // null unless standard output is a terminal that shows pictures
std::unique_ptr<Presenter> openHeadlessPresenter();

}  // namespace pc
