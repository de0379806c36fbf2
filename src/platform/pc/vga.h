#pragma once
// The virtual VGA: the video mode, and the monitor's refresh, which shows the
// video window through the colour registers once a frame.
//
// Each refresh shows video memory as it stands when the refresh begins (line 0
// of the frame, 37 lines after the retrace began). The stand-in PC has no
// thread of its own, so the picture of a refresh is taken at the first
// stand-in call (a status read, a port write, a key test, a mode set) after
// the refresh began; the program writes video memory only in flip, right
// after a status read, so what is taken is what stood at the refresh start.
// The presenter gets a picture every refresh, changed or not: it may need to
// draw again after its window or terminal was resized.
#include <cstdint>
#include <memory>

#include "platform/presenter.h"

namespace pc {

// BIOS "set video mode": 0x13 opens the picture on the best presenter (window,
// else terminal, else headless), clears video memory and sets every colour to
// black; 0x03 closes the presenter, giving the console back as it was.
void setVideoMode(std::uint8_t mode);
std::uint8_t videoMode();

// The next mode 0x13 shows on `presenter` instead of choosing one.
void usePresenter(std::unique_ptr<Presenter> presenter);
// The presenter of the open picture, or null in text mode.
Presenter* activePresenter();

// Nanoseconds since the mode was set: the time base of the retrace and refresh.
std::int64_t displayNanoseconds();
// The clock instant (clockNanoseconds) of a display time.
std::int64_t clockAtDisplayTime(std::int64_t displayNanoseconds);

// Hands the presenter the picture of the refresh under way, once a refresh.
void refreshDisplay();
// The same for the refresh that was under way at `displayTime` (not after
// now); one that began since then waits for a later call.
void refreshDisplayAsOf(std::int64_t displayTime);

}  // namespace pc
