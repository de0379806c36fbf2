// The capture tool's output helpers: a file that appears whole or not at all,
// whatever ends the process, and the progress line it shows meanwhile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/pending_file.h"
#include "capture/progress_bar.h"
#include "scene_support.h"

namespace {

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

class PendingFiles : public ::testing::Test {
protected:
    scene_support::WorkingFolder folder;
};

TEST_F(PendingFiles, AppearOnlyWhenCommittedWithTheUsualMode) {
    const mode_t previous = umask(027);
    PendingFile pending;
    ASSERT_EQ(openPendingFile("clip.gif", pending), "");
    std::fputs("GIF89a", pending.file);
    EXPECT_EQ(namesIn(".").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists("clip.gif")) << "not under its name before it is whole";
    ASSERT_EQ(commitPendingFile(pending), "");
    umask(previous);
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"clip.gif"});
    EXPECT_EQ(std::filesystem::file_size("clip.gif"), 6u);
    struct stat status {};
    ASSERT_EQ(stat("clip.gif", &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    ASSERT_EQ(openPendingFile("clip.gif", pending), "");
    std::fputs("half", pending.file);
    discardPendingFile(pending);
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"clip.gif"});
    EXPECT_EQ(std::filesystem::file_size("clip.gif"), 6u) << "the earlier file stays as it was";
}

TEST_F(PendingFiles, RefuseWhatCannotBeWritten) {
    std::filesystem::create_directory("folder");
    scene_support::writeFile("plain", "text");
    for (const char* path : {"missing/clip.gif", "folder", "folder/", "plain/clip.gif", ""}) {
        PendingFile pending;
        EXPECT_NE(openPendingFile(path, pending), "") << path;
        EXPECT_EQ(pending.file, nullptr) << path;
    }
    EXPECT_TRUE(std::filesystem::is_empty("folder"));
    EXPECT_EQ(namesIn(".").size(), 2u);
}

// However the process ends before the commit, the temporary file goes with it.
TEST_F(PendingFiles, LeaveNothingBehindOnExitOrSignal) {
    for (int ending : {0, SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PendingFile pending;
            if (!openPendingFile("clip.gif", pending).empty()) _exit(3);
            std::fputs("partial", pending.file);
            if (ending) raise(ending);
            std::exit(2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (ending) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending) << "ends by its signal " << ending;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
        }
        EXPECT_TRUE(namesIn(".").empty()) << "ending " << ending;
    }
}

TEST(ProgressLine, ShowsTheBarTheCountAndTheTimeLeft) {
    struct Case {
        std::int64_t done, total;
        double elapsed;
        const char* line;
    };
    const Case cases[] = {
        {0, 500, 0.0, "[..............................]   0/500 frames"},
        {120, 500, 12.0, "[#######.......................] 120/500 frames, 38 s left"},
        {250, 500, 61.0, "[###############...............] 250/500 frames, 1 min 01 s left"},
        {499, 500, 10.0, "[#############################.] 499/500 frames, 0 s left"},
        {500, 500, 10.0, "[##############################] 500/500 frames"},
        {1, 1, 0.1, "[##############################] 1/1 frames"},
    };
    for (const Case& c : cases) EXPECT_EQ(progressLine(c.done, c.total, c.elapsed), c.line);
}

}  // namespace
