// The tick clock in a page or in node: the host's monotonic clock
// (performance.now). Browsers round it, to 5 to 100 microseconds depending
// on the page's isolation, so ticks come in steps of that size there.
//
// A sleep yields to the browser through Asyncify, so the page draws and takes
// input while the program waits for the retrace; how it wakes on time is up
// to pageWaitUntil in web/wait.js.
#include <emscripten.h>

#include "platform/pc/tick_clock.h"

namespace pc {
namespace {

EM_ASYNC_JS(void, waitUntilMilliseconds, (double milliseconds), { await pageWaitUntil(milliseconds); });

}  // namespace

std::int64_t clockNanoseconds() {
    // Never backwards, whatever the host's rounding does.
    static std::int64_t latest = 0;
    const auto now = static_cast<std::int64_t>(emscripten_get_now() * 1e6);
    if (now > latest) latest = now;
    return latest;
}

void sleepUntil(std::int64_t nanoseconds) {
    if (nanoseconds > clockNanoseconds()) waitUntilMilliseconds(static_cast<double>(nanoseconds) / 1e6);
}

// A port access costs no time that the program could see here.
void spendTime(std::int64_t) {}

bool clockIsVirtual() { return false; }

}  // namespace pc
