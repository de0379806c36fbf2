#include "platform/pc/video_memory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>

#include "platform/pc/double_mapping.h"

namespace pc {
namespace {

struct Window {
    std::uint8_t* program;  // toggled between PROT_NONE and read-write
    std::uint8_t* adapter;  // always read-write, for the refresh and the mode set
    bool access = false;
};

// Cannot go on without it; said in one line, as the program's other refusals are.
[[noreturn]] void noVideoWindow(const std::string& why) {
    std::fprintf(stderr, "%s: cannot set up the video window (%s)\n", program_invocation_short_name, why.c_str());
    std::exit(1);
}

// One piece of shared memory mapped twice, so the program's view can be shut
// without shutting out the adapter.
Window openWindow() {
    const DoubleMapping views = mapTwice(kVideoWindowSize);
    if (!views.first) noVideoWindow(views.failure);
    if (mprotect(views.second, kVideoWindowSize, PROT_NONE) != 0) {
        noVideoWindow(std::string("mprotect: ") + std::strerror(errno));
    }
    return Window{views.second, views.first};
}

Window& window() {
    static Window opened = openWindow();
    return opened;
}

}  // namespace

void setDirectAccess(bool on) {
    Window& w = window();
    mprotect(w.program, kVideoWindowSize, on ? PROT_READ | PROT_WRITE : PROT_NONE);
    w.access = on;
}

bool directAccessOn() { return window().access; }

std::uintptr_t segmentBase() {
    return kVideoWindowAddress - reinterpret_cast<std::uintptr_t>(window().program);
}

const std::uint8_t* adapterVideoMemory() { return window().adapter; }

void clearVideoMemory() { std::memset(window().adapter, 0, kVideoWindowSize); }

}  // namespace pc
