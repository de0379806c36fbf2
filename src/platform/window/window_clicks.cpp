#include "platform/window/window_clicks.h"

namespace pc {

// SDL goes on counting clicks that follow each other quickly: every second
// one completes a double-click (in and out of full screen again at once),
// and an odd one, a third say, waits as a single click does.
bool doubleClicked(Clicks& clicks, int count, std::uint32_t now) {
    if (count % 2 == 0) {
        clicks.waiting = false;
        return true;
    }
    clicks.waiting = true;
    clicks.at = now;
    return false;
}

// SDL's clock wraps after 49 days; the difference does not care.
bool singleClickDue(const Clicks& clicks, std::uint32_t now, std::uint32_t doubleClickTime) {
    return clicks.waiting && now - clicks.at > doubleClickTime;
}

}  // namespace pc
