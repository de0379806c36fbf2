// The demo's peak memory beside each seed of the fuzz corpus as its
// texture.png, among them files whose chunks claim 2 GB: no input may take
// the run above 64 MB (a conforming 4096-row texture needs about 1 MB).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "texture_test_support.h"

using namespace texture_test;

namespace {

constexpr long kMostKilobytes = 64 * 1024;
constexpr const char* corpusFolder = VORMISTALE_SOURCE_DIR "/fuzz/corpus";

struct DemoRun {
    int status;
    long peakKilobytes;
};

// The real demo in the current folder, with nothing on standard input (so a
// texture it takes ends the run at once) and its output discarded.
DemoRun runDemo() {
    pid_t child = fork();
    if (child == 0) {
        int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, 0);
        dup2(nothing, 1);
        dup2(nothing, 2);
        execl(VORMISTALE_PATH, VORMISTALE_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return {-1, 0};
    return {status, usage.ru_maxrss};
}

class TextureMemory : public ScratchFolder {};

TEST_F(TextureMemory, NoSeedTakesTheDemoAbove64Megabytes) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpusFolder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::filesystem::copy_file(entry.path(), "texture.png",
                                   std::filesystem::copy_options::overwrite_existing);
        const DemoRun run = runDemo();
        ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
        EXPECT_LE(run.peakKilobytes, kMostKilobytes);
        ++seeds;
    }
    EXPECT_GE(seeds, 30);
}

}  // namespace
