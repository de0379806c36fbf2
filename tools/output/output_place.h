#pragma once
// Where a tool's output goes, found before a byte is written. A regular file
// or a new name is replaced whole, through a temporary file beside it; a
// symbolic link is followed and its target replaced, the link kept; "-" is
// standard output, and so is any of the process's own open files named
// through /proc (/dev/stdout, /dev/fd/N); a terminal, FIFO or other character
// device is written in place as a stream. A folder, a socket and a disk are
// refused: nothing is ever put in their place.
#include <sys/types.h>

#include <string>

struct OutputPlace {
    enum class Kind { replaced, descriptor, stream } kind = Kind::replaced;
    std::string path;   // replaced: the file to rename onto; stream: what to open
    int descriptor = -1;  // descriptor: the process's own open file
    bool exists = false;  // replaced: a file is there, whose mode and owner the new one keeps
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

// An empty string, or why nothing can be written at `name`.
std::string findOutputPlace(const std::string& name, OutputPlace& place);

// Whether the two names are one file (device and inode), links followed.
// "-" is standard input or output, never a named file.
bool sameFile(const std::string& a, const std::string& b);

// The temporary name beside `path`: ".NAME.XXXXXX" for mkstemp, in the same
// folder, the name cut so that the whole stays within NAME_MAX.
std::string temporaryNameBeside(const std::string& path);
