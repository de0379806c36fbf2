#pragma once
// Opening a file to read, as fopen(name, "rb") does, but only a regular file:
// opening a FIFO waits for a writer that may never come, and a device, socket
// or directory holds no file's bytes. Such a name is refused before any byte
// of it is read, and the open itself never waits.
#include <cstdio>

namespace pc {

struct OpenedFile {
    std::FILE* stream = nullptr;  // open for reading, or null
    int error = 0;                // errno when the name could not be opened; 0 otherwise
    const char* why = nullptr;    // with a null stream: the reason, as one line's text
};

OpenedFile openRegularFile(const char* name);

}  // namespace pc
