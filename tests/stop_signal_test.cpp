// A stop signal to the real program ends the run the normal way.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the program headless: no display, input an open pipe (no key), output
// to a file; `ignored` (if not 0) ignored from the start, as nohup does.
pid_t startHeadless(const std::string& outputPath, int& inputWriteEnd, int ignored = 0) {
    int input[2];
    if (pipe(input) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(input[0], 0);
        close(input[0]);
        close(input[1]);
        const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        close(out);
        if (ignored) signal(ignored, SIG_IGN);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (chdir(VORMISTALE_SOURCE_DIR "/assets") != 0) _exit(126);
        execl(VORMISTALE_PATH, VORMISTALE_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    inputWriteEnd = input[1];
    return child;
}

// Whether the process has a handler for `signal` (the SigCgt mask of /proc/PID/status).
bool catches(pid_t process, int signal) {
    const std::string status = readFile("/proc/" + std::to_string(process) + "/status");
    const std::size_t at = status.find("SigCgt:");
    if (at == std::string::npos) return false;
    const unsigned long long mask = std::stoull(status.substr(at + 7), nullptr, 16);
    return (mask >> (signal - 1)) & 1u;
}

// Waits (bounded) until the program has opened its display and so handles stop signals.
bool waitUntilCatching(pid_t process, int signal) {
    for (int i = 0; i < 3000; ++i) {
        if (catches(process, signal)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The wait status, or -1 once the program has run `seconds` without ending
// (it is then killed): a program that ignores the signal fails, never hangs.
int waitAtMost(pid_t process, int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 100; ++i) {
        if (waitpid(process, &status, WNOHANG) == process) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(process, SIGKILL);
    waitpid(process, &status, 0);
    return -1;
}

class StopSignal : public testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsTheRunWithTheReportAndStatus0) {
    const std::string outputPath = testing::TempDir() + "vormistale_stop_" + std::to_string(GetParam()) + ".txt";
    int inputWriteEnd = -1;
    const pid_t child = startHeadless(outputPath, inputWriteEnd);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(waitUntilCatching(child, GetParam()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a few frames
    kill(child, GetParam());
    const int status = waitAtMost(child, 10);
    close(inputWriteEnd);
    ASSERT_NE(status, -1) << "still running 10 s after the signal";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string report = readFile(outputPath);
    EXPECT_EQ(report.rfind("                             Quarvenith\n", 0), 0u) << report;
    const std::string lastLine = report.substr(report.rfind('\n', report.size() - 2) + 1);
    EXPECT_NE(lastLine.find(" frames per second.\n"), std::string::npos) << report;
    EXPECT_GT(std::stod(lastLine), 0.0) << "frames were drawn before the signal";
    std::remove(outputPath.c_str());
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT));

// Whether the process ignores `signal` (the SigIgn mask of /proc/PID/status).
bool ignores(pid_t process, int signal) {
    const std::string status = readFile("/proc/" + std::to_string(process) + "/status");
    const std::size_t at = status.find("SigIgn:");
    return at != std::string::npos && (std::stoull(status.substr(at + 7), nullptr, 16) >> (signal - 1)) & 1u;
}

// Under nohup: a hangup neither ends the run nor counts as a key; SIGTERM still does.
TEST(StopSignal, OneIgnoredFromTheStartStaysIgnored) {
    const std::string outputPath = testing::TempDir() + "vormistale_stop_nohup.txt";
    int inputWriteEnd = -1;
    const pid_t child = startHeadless(outputPath, inputWriteEnd, SIGHUP);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(waitUntilCatching(child, SIGTERM));
    EXPECT_TRUE(ignores(child, SIGHUP));
    EXPECT_FALSE(catches(child, SIGHUP));
    kill(child, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the run ended on a hangup it was told to ignore";
    kill(child, SIGTERM);
    status = waitAtMost(child, 10);
    close(inputWriteEnd);
    ASSERT_NE(status, -1) << "still running 10 s after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::remove(outputPath.c_str());
}

}  // namespace
