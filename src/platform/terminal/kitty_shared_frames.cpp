#include "platform/terminal/kitty_shared_frames.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/terminal/shared_memory_object.h"

namespace pc {
namespace {

constexpr int kSlots = KittySharedFrames::kSlots;
constexpr std::size_t kPathSize = 64;
// "/dev/shm/..." paths, "" where unused: static, for the signal handler.
char keptPaths[kSlots][kPathSize];
char sentPaths[kSlots][kPathSize];
constexpr std::size_t kShmDirectory = sizeof "/dev/shm" - 1;

bool exists(const char* path) { return path[0] != '\0' && access(path, F_OK) == 0; }

}  // namespace

KittySharedFrames::~KittySharedFrames() { forget(); }

unsigned char* KittySharedFrames::next(std::size_t size) {
    if (size != size_) forget();
    size_ = size;
    const int slot = static_cast<int>(sent_ % kSlots);
    filled_ = -1;
    if (memory_[slot] != nullptr) {
        // kitty opened the picture sent after this slot's last: it is done with that one.
        if (exists(sentPaths[(slot + 1) % kSlots]) || exists(sentPaths[slot])) return nullptr;
        filled_ = slot;
        return memory_[slot];
    }
    char name[kPathSize - kShmDirectory];
    std::snprintf(name, sizeof name, "/vormistale-%ld-k%d", static_cast<long>(getpid()), slot);
    const int fd = createSharedObject(name, keptPaths[slot], kPathSize);
    if (fd < 0) return nullptr;
    void* memory = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(size_)) == 0)
        memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (memory == MAP_FAILED) {
        removeSharedObject(keptPaths[slot]);
        return nullptr;
    }
    // Every page made now, not at the first picture's writes.
    std::memset(memory, 0, size_);
    memory_[slot] = static_cast<unsigned char*>(memory);
    filled_ = slot;
    return memory_[slot];
}

const char* KittySharedFrames::publish() {
    if (filled_ < 0) return nullptr;
    const int slot = filled_;
    filled_ = -1;
    char* path = sentPaths[slot];
    std::snprintf(path, kPathSize, "/dev/shm/vormistale-%ld-s%d", static_cast<long>(getpid()), slot);
    if (link(keptPaths[slot], path) != 0) {
        path[0] = '\0';
        return nullptr;
    }
    ++sent_;
    return path + kShmDirectory;
}

void KittySharedFrames::forget() {
    // kitty may still be reading an object: it keeps its own mapping, and
    // the next pictures go into new ones.
    for (int slot = 0; slot < kSlots; ++slot) {
        if (memory_[slot] != nullptr) munmap(memory_[slot], size_);
        memory_[slot] = nullptr;
        removeSharedObject(sentPaths[slot]);
        removeSharedObject(keptPaths[slot]);
    }
    filled_ = -1;
    sent_ = 0;
}

void removeKittySharedFrames() {
    for (int slot = 0; slot < kSlots; ++slot) {
        removeSharedObject(sentPaths[slot]);
        removeSharedObject(keptPaths[slot]);
    }
}

}  // namespace pc
