// Sixel images at the top-left of the centred box, in sixel display mode.
#include <algorithm>
#include <chrono>

#include "platform/terminal/sixel_encoder.h"
#include "platform/terminal/terminal_drawing.h"
#include "platform/terminal/terminal_signals.h"

namespace pc {
namespace {

// xterm gave sixel display mode's switch the opposite meaning before its
// patch 369; every other terminal, and xterm since, follow the VT340.
constexpr int kXtermPatchDisplayModeTurned = 369;

// xterm shows no sixel image larger than its maxGraphicSize resource, by
// default 1000 x 1000 (and does not say it when asked).
constexpr int kXtermImageLimit = 1000;

// How far down xterm shows an image: not into the last text row, which it
// leaves out of an image that reaches it (a 960 x 720 picture in 48 rows of
// 15 pixels lost its bottom 15). 0: no limit but the window.
int roundedUp(int value, int step) { return (value + step - 1) / step * step; }

int xtermImageBottom(const TerminalGeometry& geometry, CellSize cell) {
    return std::min(kXtermImageLimit, std::max(geometry.rows - 1, 1) * cell.height);
}

bool displayModeIsSet(const TerminalAnswers& answers) {
    return answers.xtermPatch == 0 || answers.xtermPatch >= kXtermPatchDisplayModeTurned;
}

// A terminal that takes fewer pictures a second than this, over each of
// two seconds in a row (not counting the first after the picture is set up,
// when the terminal may still be busy starting), gets them a scale smaller,
// never below 320 x 240: a picture lagging behind the demo looks worse than
// a smaller one.
constexpr double kKeepingUp = 60;
constexpr auto kRateWindow = std::chrono::seconds(1);
constexpr int kSlowWindows = 2;

class SixelDrawing final : public TerminalDrawing {
public:
    explicit SixelDrawing(const TerminalAnswers& answers)
        : displayModeOn_(displayModeIsSet(answers) ? "\x1B[?80h" : "\x1B[?80l"),
          xterm_(answers.xtermPatch > 0) {}

    void resize(const TerminalGeometry& geometry, std::string& out) override {
        const CellSize cell = geometry.cell.known() ? geometry.cell : kAssumedCell;
        const int right = xterm_ ? kXtermImageLimit : geometry.columns * cell.width;
        const int bottom = xterm_ ? xtermImageBottom(geometry, cell) : geometry.rows * cell.height;
        box_ = fitPixelBox(geometry.columns * cell.width, geometry.rows * cell.height, maxScale_, xterm_ ? right : 0,
                           xterm_ ? bottom : 0);
        // The image ends at a cell's edge: konsole paints the rest of a cell
        // the image ends in with its own background, and of the column after
        // the image's last (so there it runs to the window's right edge).
        imageWidth_ = xterm_ ? std::min(roundedUp(box_.left + box_.width, cell.width), right) : right;
        imageHeight_ = std::min(roundedUp(box_.top + box_.height, cell.height), bottom);
        columns_ = SixelColumns(box_);
        out += displayModeOn_;
        out += kBlackScreen;
        haveShown_ = false;
        windowStart_ = std::chrono::steady_clock::now();
        picturesInWindow_ = 0;
        windowsSeen_ = 0;
        slowWindows_ = 0;
    }

    void draw(const Picture& picture, std::string& out) override {
        const Picture shown = shown_->picture();
        encodeSixel(picture, haveShown_ ? &shown : nullptr, box_, columns_, out, imageWidth_, imageHeight_);
        next_->take(picture);
    }

    void written(bool whole) override {
        haveShown_ = whole;
        if (whole) std::swap(shown_, next_);
        if (whole) keepUp();
    }

private:
    void keepUp() {
        ++picturesInWindow_;
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::duration<double> spent = now - windowStart_;
        if (spent < kRateWindow) return;
        const bool slow = picturesInWindow_ / spent.count() < kKeepingUp;
        const bool counted = windowsSeen_++ > 0;
        slowWindows_ = slow && counted ? slowWindows_ + 1 : 0;
        if (slowWindows_ >= kSlowWindows && box_.scale > 1) {
            maxScale_ = box_.scale - 1;
            requestRedraw();
        }
        windowStart_ = now;
        picturesInWindow_ = 0;
    }

    const char* const displayModeOn_;
    const bool xterm_;
    int maxScale_ = 0;
    std::chrono::steady_clock::time_point windowStart_{};
    int picturesInWindow_ = 0;
    int windowsSeen_ = 0, slowWindows_ = 0;
    PixelBox box_{};
    int imageWidth_ = 0, imageHeight_ = 0;
    SixelColumns columns_{box_};  // box_'s, worked out once for every picture in it
    std::unique_ptr<PictureCopy> shown_ = std::make_unique<PictureCopy>(), next_ = std::make_unique<PictureCopy>();
    bool haveShown_ = false;
};

}  // namespace

std::unique_ptr<TerminalDrawing> sixelDrawing(const TerminalAnswers& answers) {
    return std::make_unique<SixelDrawing>(answers);
}

std::string graphicsLeave(TerminalMode mode, const TerminalAnswers& answers) {
    // A picture cut off leaves its image data open; not every terminal ends
    // it at CAN (mlterm goes on reading what follows as sixels): ST ends it.
    std::string out = mode == TerminalMode::cells ? "" : "\x1B\\";
    // A picture cut off may have left an update begun; then every image, and its data.
    if (mode == TerminalMode::kitty) out += "\x1B[?2026l\x1B_Ga=d,d=A,q=2\x1B\\";
    if (mode == TerminalMode::sixel) {
        // The switch as the terminal said it was, else the other way from ours.
        const bool wasSet = answers.sixelDisplayMode == 1 || (answers.sixelDisplayMode != 2 && !displayModeIsSet(answers));
        out += wasSet ? "\x1B[?80h" : "\x1B[?80l";
    }
    // The number of colour registers the batch raised stays: putting it back
    // makes the terminal answer, and the answer would reach the shell.
    return out;
}

}  // namespace pc
