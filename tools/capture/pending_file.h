#pragma once
// An output file that appears whole or not at all: it is written under a
// temporary name in the folder of its final path and renamed to that path when
// complete. Until then the temporary file is removed on every way out: a
// failure, exit(), or SIGINT, SIGTERM or SIGHUP. One pending file at a time.
#include <cstdio>
#include <functional>
#include <string>

struct PendingFile {
    std::FILE* file = nullptr;  // open for writing while pending
    std::string path;           // the final name
};

// Each returns an empty string on success, otherwise why the file cannot be written.
std::string openPendingFile(const std::string& path, PendingFile& pending);
std::string commitPendingFile(PendingFile& pending);  // flush, close, rename
void discardPendingFile(PendingFile& pending);        // close and remove the temporary file

// The three together: `write` fills the open file and returns why it could
// not, or an empty string; the file is then committed, or discarded.
std::string writePendingFile(const std::string& path, const std::function<std::string(std::FILE*)>& write);
