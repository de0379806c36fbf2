#include "platform/pc/video_memory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace pc {
namespace {

struct Window {
    std::uint8_t* program;  // toggled between PROT_NONE and read-write
    std::uint8_t* adapter;  // always read-write, for the refresh and the mode set
    bool access = false;
};

// Cannot go on without it; said in one line, as the program's other refusals are.
[[noreturn]] void noVideoWindow(const char* step) {
    std::fprintf(stderr, "%s: cannot set up the video window (%s: %s)\n", program_invocation_short_name, step,
                 std::strerror(errno));
    std::exit(1);
}

// One piece of shared memory mapped twice, so the program's view can be shut
// without shutting out the adapter. The second mapping is mremap's copy of the
// first (an old size of 0 maps the same pages again). Anonymous memory rather
// than a memfd: growing a memfd counts against the file-size limit, which a
// run under a small `ulimit -f` would hit.
Window openWindow() {
    void* adapter = mmap(nullptr, kVideoWindowSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (adapter == MAP_FAILED) noVideoWindow("mmap");
    void* program = mremap(adapter, 0, kVideoWindowSize, MREMAP_MAYMOVE);
    if (program == MAP_FAILED) noVideoWindow("mremap");
    if (mprotect(program, kVideoWindowSize, PROT_NONE) != 0) noVideoWindow("mprotect");
    return Window{static_cast<std::uint8_t*>(program), static_cast<std::uint8_t*>(adapter)};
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
