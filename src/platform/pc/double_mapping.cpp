#include "platform/pc/double_mapping.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/shm.h>

namespace pc {
namespace {

DoubleMapping failed(const char* step) {
    return DoubleMapping{nullptr, nullptr, std::string(step) + ": " + std::strerror(errno)};
}

}  // namespace

DoubleMapping mapTwiceByRemap(std::size_t size) {
    void* first = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (first == MAP_FAILED) return failed("mmap");
    void* second = mremap(first, 0, size, MREMAP_MAYMOVE);
    if (second == MAP_FAILED) {
        DoubleMapping none = failed("mremap");
        munmap(first, size);
        return none;
    }
    return DoubleMapping{static_cast<std::uint8_t*>(first), static_cast<std::uint8_t*>(second), {}};
}

// Memory, not a file: unlike a memfd grown to size, a segment does not count
// against the file-size limit (a run under `ulimit -f 1` would otherwise die of
// SIGXFSZ, and that limit's hard half is set too, so it cannot be raised). It
// is marked for removal as soon as both views hold it, so it goes with them
// and nothing of it outlives the process.
DoubleMapping mapTwiceBySegment(std::size_t size) {
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) return failed("shmget");
    void* first = shmat(id, nullptr, 0);
    void* second = first == reinterpret_cast<void*>(-1) ? first : shmat(id, nullptr, 0);
    DoubleMapping mapped{static_cast<std::uint8_t*>(first), static_cast<std::uint8_t*>(second), {}};
    if (second == reinterpret_cast<void*>(-1)) {
        mapped = failed("shmat");
        if (first != reinterpret_cast<void*>(-1)) shmdt(first);
    }
    shmctl(id, IPC_RMID, nullptr);
    return mapped;
}

DoubleMapping mapTwice(std::size_t size) {
    DoubleMapping byRemap = mapTwiceByRemap(size);
    if (byRemap.first) return byRemap;
    DoubleMapping bySegment = mapTwiceBySegment(size);
    if (!bySegment.first) bySegment.failure = byRemap.failure + "; " + bySegment.failure;
    return bySegment;
}

}  // namespace pc
