#include "platform/window/display_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace pc {
namespace {

std::atomic<bool> lost{false};

// In place of Xlib's message: the presenter says it in its own words.
int quietIOError(Display*) { return 0; }

// In place of Xlib's exit(): the call that met the error returns.
void noteLost(Display*, void*) { lost.store(true); }

}  // namespace

void watchDisplay(SDL_Window* window) {
    lost.store(false);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSetIOErrorHandler(quietIOError);
    XSetIOErrorExitHandler(info.info.x11.display, noteLost, nullptr);
}

bool displayLost() { return lost.load(); }

BrokenPipeIgnored::BrokenPipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved_);
}

BrokenPipeIgnored::~BrokenPipeIgnored() { sigaction(SIGPIPE, &saved_, nullptr); }

}  // namespace pc
