#pragma once
// The POSIX shared-memory objects that carry pictures to kitty, each known
// by its path under /dev/shm, kept in static storage so that a signal
// handler can remove what is left.
#include <cstddef>

namespace pc {

// Creates the object `name` ("/..."), which must not exist yet, for this
// user alone; keeps its path ("/dev/shm/...") in `path`. Returns its file
// descriptor, or -1 (then `path` is left as it was).
int createSharedObject(const char* name, char* path, std::size_t pathSize);

// Removes the object at `path`, if any, and empties `path`. Signal-safe.
void removeSharedObject(char* path);

// Removes what runs that ended without removing their objects left (a
// SIGKILL leaves them until the machine restarts): only objects named as
// the demo names them, this user's, of a process that no longer exists.
void removeObjectsOfEndedRuns();

}  // namespace pc
