// The demo's peak memory beside each seed of the fuzz corpus as its
// texture.png, among them files whose chunks claim 2 GB: no input may take
// the run above 64 MB (a conforming 4096-row texture needs about 1 MB).
#include <cstdio>
#include <filesystem>
#include <string>

#include "texture_test_support.h"

using namespace texture_test;

namespace {

constexpr long kMostKilobytes = 64 * 1024;
constexpr const char* corpusFolder = VORMISTALE_SOURCE_DIR "/fuzz/corpus";

struct DemoRun {
    int status = -1;  // the demo's exit status
    long peakKilobytes = 0;
};

// One run of the real demo in the current folder, with nothing on standard
// input (so a texture it takes ends the run at once) and its output
// discarded; its peak resident memory as its parent sees it. The parent is a
// small fresh process: a child forked from this large test process would
// carry this process's peak into its own figure across exec.
DemoRun runDemo() {
    const char* measure =
        "python3 -c 'import resource, subprocess, sys\n"
        "run = subprocess.run([sys.argv[1]], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, "
        "stderr=subprocess.DEVNULL)\n"
        "print(run.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' " VORMISTALE_PATH;
    DemoRun run;
    std::FILE* pipe = popen(measure, "r");
    if (pipe == nullptr) return run;
    if (std::fscanf(pipe, "%d %ld", &run.status, &run.peakKilobytes) != 2) run.status = -1;
    pclose(pipe);
    return run;
}

class TextureMemory : public ScratchFolder {};

TEST_F(TextureMemory, NoSeedTakesTheDemoAbove64Megabytes) {
    int seeds = 0;
    DemoRun highest;
    std::string highestSeed;
    for (const auto& entry : std::filesystem::directory_iterator(corpusFolder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::filesystem::copy_file(entry.path(), "texture.png",
                                   std::filesystem::copy_options::overwrite_existing);
        const DemoRun run = runDemo();
        ASSERT_GE(run.status, 0) << "the demo did not end normally";
        EXPECT_LE(run.peakKilobytes, kMostKilobytes);
        if (run.peakKilobytes > highest.peakKilobytes) highest = run, highestSeed = entry.path().filename();
        ++seeds;
    }
    EXPECT_GE(seeds, 30);
    std::printf("highest peak: %ld kB, beside %s\n", highest.peakKilobytes, highestSeed.c_str());
}

}  // namespace
