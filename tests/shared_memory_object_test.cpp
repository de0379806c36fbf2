// What a killed run left in /dev/shm goes at the next run; nothing else does.
#include "platform/terminal/shared_memory_object.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Gives the id of a process that has surely ended. The child leaves by _exit, so it runs none of
// the test program's exit handlers, and waitpid reaps it: a zombie would still count as an
// existing process.
pid_t endedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST(SharedMemoryObject, ObjectsOfEndedRunsRemovedOnlyThose) {
    const std::string ended = std::to_string(endedProcess()), alive = std::to_string(getpid());
    const std::vector<std::string> gone = {"vormistale-" + ended + "-k0", "vormistale-" + ended + "-s3",
                                "vormistale-" + ended + "-17", "vormistale-probe-" + ended};
    // Each name misses one condition: the process still runs, the ending is not a number with at
    // most a letter before it, or the prefix is another program's.
    const std::vector<std::string> kept = {"vormistale-" + alive + "-k0", "vormistale-probe-" + alive,
                                "vormistale-" + ended + "-notes", "vormistale-" + ended, "other-" + ended + "-k0",
                                "vormistale-" + ended + "-k0x"};
    for (const auto* names : {&gone, &kept})
        for (const std::string& name : *names) std::ofstream("/dev/shm/" + name) << "x";
    pc::removeObjectsOfEndedRuns();
    for (const std::string& name : gone) EXPECT_FALSE(exists("/dev/shm/" + name)) << name;
    for (const std::string& name : kept) {
        // A failed expectation does not stop the loop, so the kept files are still removed.
        EXPECT_TRUE(exists("/dev/shm/" + name)) << name;
        unlink(("/dev/shm/" + name).c_str());
    }
}

}  // namespace
