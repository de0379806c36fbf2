#include "platform/pc/vga.h"

#include <cstdlib>

#include "platform/pc/colour_registers.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/retrace_timing.h"
#include "platform/pc/tick_clock.h"
#include "platform/pc/video_memory.h"

namespace pc {
namespace {

std::uint8_t mode = 0x03;
std::unique_ptr<Presenter> presenter;
std::unique_ptr<Presenter> chosenPresenter;  // set by usePresenter for the next mode set
std::int64_t modeSetAt = 0;                  // clockNanoseconds when the mode was set
std::int64_t lastRefresh = -1;

std::uint8_t refreshColours[256 * 3];

std::unique_ptr<Presenter> openBestPresenter() {
    if (auto window = openWindowPresenter()) return window;
    if (auto terminal = openTerminalPresenter()) return terminal;
    return openHeadlessPresenter();
}

// An exit() in graphics mode (out of memory, say) still gives the console back.
void closePictureAtExit() {
    if (mode == 0x13) setVideoMode(0x03);
}

void openPicture() {
    static bool atExitRegistered = false;
    if (!atExitRegistered) {
        std::atexit(closePictureAtExit);
        atExitRegistered = true;
    }
    installStopSignals();
    if (!presenter) presenter = chosenPresenter ? std::move(chosenPresenter) : openBestPresenter();
    clearVideoMemory();
    resetColourRegisters();
    modeSetAt = clockNanoseconds();
    lastRefresh = -1;
}

}  // namespace

void setVideoMode(std::uint8_t newMode) {
    if (newMode == 0x13) {
        mode = 0x13;
        openPicture();
        refreshDisplay();
    } else {
        mode = newMode;
        presenter.reset();
    }
}

std::uint8_t videoMode() { return mode; }

void usePresenter(std::unique_ptr<Presenter> given) { chosenPresenter = std::move(given); }

Presenter* activePresenter() { return presenter.get(); }

std::int64_t displayNanoseconds() { return clockNanoseconds() - modeSetAt; }

std::int64_t clockAtDisplayTime(std::int64_t displayTime) { return modeSetAt + displayTime; }

void refreshDisplay() { refreshDisplayAsOf(displayNanoseconds()); }

void refreshDisplayAsOf(std::int64_t displayTime) {
    if (!presenter) return;
    const std::int64_t refresh = refreshNumber(displayTime);
    if (refresh <= lastRefresh) return;
    lastRefresh = refresh;
    // The presenter takes what it keeps before show() returns, so the video
    // memory itself is handed over: it is the picture as this refresh begins.
    displayedColours(refreshColours);
    presenter->show(Picture{adapterVideoMemory(), refreshColours});
}

}  // namespace pc
