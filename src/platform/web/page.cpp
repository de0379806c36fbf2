// The C++ side of web/page.js: each call is one step of the page object there.
#include "platform/web/page.h"

#include <emscripten.h>

#include "platform/pc/retrace_timing.h"
#include "platform/pc/tick_clock.h"
#include "platform/pc/vga.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pc {
namespace {

EM_JS(int, jsHasCanvas, (), { return typeof page !== 'undefined' && page.canvas ? 1 : 0; });
EM_JS(void, jsOfferPicture, (), { page.offerPicture(); });
EM_ASYNC_JS(void, jsWaitForPicturePut, (), { await page.picturePut(); });
EM_JS(void, jsShowCanvas, (int shown), { page.showCanvas(shown !== 0); });
EM_JS(int, jsKeyWaiting, (), { return page.keyWaiting ? 1 : 0; });
EM_JS(void, jsForgetInput, (), { page.keyWaiting = false; });
EM_ASYNC_JS(void, jsWaitForInput, (), { await page.nextInput(); });
EM_JS(void, jsClearConsole, (), { page.console.clear(); });
EM_JS(void, jsMuteConsole, (int muted), { page.console.muted = muted !== 0; });
EM_JS(void, jsEndConsoleLine, (), { page.console.endLine(); });
EM_JS(void, jsAddressFragment, (char* out, int size), { stringToUTF8(page.takeStillFrame(), out, size); });
EM_JS(void, jsSetState, (const char* state), {
    document.body.dataset.state = UTF8ToString(state);
    performance.mark(document.body.dataset.state);
});

bool (*textureTest)(std::FILE*) = nullptr;

}  // namespace

bool pageHasCanvas() { return jsHasCanvas() != 0; }
void offerPagePicture() { jsOfferPicture(); }
void pageShowCanvas(bool shown) { jsShowCanvas(shown ? 1 : 0); }

bool pageKeyWaiting() { return jsKeyWaiting() != 0; }
void forgetPageInput() { jsForgetInput(); }
void waitForPageInput() { jsWaitForInput(); }

void clearPageConsole() { jsClearConsole(); }
void mutePageConsole(bool muted) { jsMuteConsole(muted ? 1 : 0); }
void endPageConsoleLine() { jsEndConsoleLine(); }

void setTextureTest(bool (*takes)(std::FILE*)) { textureTest = takes; }

void showNextRefresh() {
    const std::int64_t next = refreshNumber(displayNanoseconds()) + 1;
    while (refreshNumber(displayNanoseconds()) < next) sleepUntil(clockAtDisplayTime(refreshStart(next)));
    refreshDisplay();
    jsWaitForPicturePut();
}

std::optional<std::int64_t> stillFrameTicks() {
    char fragment[64] = {};
    jsAddressFragment(fragment, sizeof fragment);
    if (std::strncmp(fragment, "#t=", 3) != 0) return std::nullopt;
    const char* digits = fragment + 3;
    errno = 0;
    char* end = nullptr;
    const long long ticks = std::strtoll(digits, &end, 10);
    if (end == digits || *end != '\0' || errno == ERANGE) return std::nullopt;
    return ticks;
}

void setPageState(const char* state) { jsSetState(state); }

}  // namespace pc

// page.js calls this while the demo runs or waits, with the dropped file's
// bytes in memory it allocated.
extern "C" EMSCRIPTEN_KEEPALIVE int pageTextureTakenAsItIs(const std::uint8_t* bytes, std::size_t size) {
    if (pc::textureTest == nullptr || size == 0) return 0;
    return pc::textureTest(fmemopen(const_cast<std::uint8_t*>(bytes), size, "rb")) ? 1 : 0;
}
