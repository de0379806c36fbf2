#include "platform/pc/video_memory.h"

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

// One piece of memory mapped twice, so the program's view can be shut
// without shutting out the adapter.
Window openWindow() {
    const int fd = memfd_create("vga-window", 0);
    if (fd < 0 || ftruncate(fd, kVideoWindowSize) != 0) {
        std::perror("memfd_create");
        std::abort();
    }
    void* program = mmap(nullptr, kVideoWindowSize, PROT_NONE, MAP_SHARED, fd, 0);
    void* adapter = mmap(nullptr, kVideoWindowSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (program == MAP_FAILED || adapter == MAP_FAILED) {
        std::perror("mmap");
        std::abort();
    }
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
