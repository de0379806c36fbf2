#pragma once
// What the terminal presenters of this process have sent so far: the
// pictures written out completely and their bytes. For measurements only.
#include <cstdint>

namespace pc {

struct TerminalWriteCounts {
    std::uint64_t pictures = 0;
    std::uint64_t bytes = 0;
};

TerminalWriteCounts terminalWriteCounts();

}  // namespace pc
