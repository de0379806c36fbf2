// The VGA window in WebAssembly: a block of the module's own memory. There is
// no memory protection to shut the program's view with, so direct access is
// only a flag; the program's pointer is formed as on the PC, from the segment
// base.
#include <cstring>

#include "platform/pc/video_memory.h"

namespace pc {
namespace {

alignas(16) std::uint8_t window[kVideoWindowSize];
bool access = false;

}  // namespace

void setDirectAccess(bool on) { access = on; }

bool directAccessOn() { return access; }

std::uintptr_t segmentBase() { return kVideoWindowAddress - reinterpret_cast<std::uintptr_t>(window); }

const std::uint8_t* adapterVideoMemory() { return window; }

void clearVideoMemory() { std::memset(window, 0, kVideoWindowSize); }

}  // namespace pc
