#pragma once
// What a click in the window means, as in the web page: a double-click
// toggles full screen, and a single click ends the run, as a key does, once
// it is clear that no double-click follows (else the first click of every
// double-click would end the run).
#include <cstdint>

namespace pc {

// SDL counts the clicks of a double-click within this time, unless its hint
// says otherwise; a single click waits as long.
inline constexpr std::uint32_t kDoubleClickMilliseconds = 500;

struct Clicks {
    bool waiting = false;  // a single click, waiting to be sure
    std::uint32_t at = 0;  // when it came (SDL's milliseconds)
};

// A click of the left button ended, the `count`th in a row (SDL's count):
// true where it completes a double-click, which then toggles full screen.
// `count` is at least 1.
bool doubleClicked(Clicks& clicks, int count, std::uint32_t now);

// Whether a single click has waited out the double-click time.
bool singleClickDue(const Clicks& clicks, std::uint32_t now, std::uint32_t doubleClickTime);

}  // namespace pc
