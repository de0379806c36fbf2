#pragma once
// One piece of shared memory seen at two addresses: what is written through
// one view is read through the other, and either view can be shut (mprotect)
// without shutting the other. The video window is made of it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

struct DoubleMapping {
    std::uint8_t* first = nullptr;   // both null when the mapping failed
    std::uint8_t* second = nullptr;
    std::string failure;             // then the call that failed and why, e.g. "mremap: Cannot allocate memory"
};

// Anonymous shared memory and mremap's copy of it (an old size of 0 maps the
// same pages again).
DoubleMapping mapTwiceByRemap(std::size_t size);
// A System V segment attached twice, for where mremap cannot copy a mapping
// (qemu-user cannot).
DoubleMapping mapTwiceBySegment(std::size_t size);
// The first of the two ways that works; when neither does, why each failed.
DoubleMapping mapTwice(std::size_t size);

}  // namespace pc
