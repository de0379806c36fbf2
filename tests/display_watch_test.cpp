// The guard around the window's opening, and around every later talk to the
// display, takes only the faults of a display that went away; any other fault
// reaches the handler that was there before.
#include "platform/window/display_watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void runsToItsEnd(void* data) { *static_cast<bool*>(data) = true; }

TEST(OpeningGuard, AnOpeningThatRunsToItsEndSurvives) {
    unsetenv("DISPLAY");
    bool ran = false;
    EXPECT_TRUE(pc::openUnlessDisplayLost(runsToItsEnd, &ran));
    EXPECT_TRUE(ran);
}

void readUnmappedPage(void*) {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    static_cast<void>(*static_cast<volatile char*>(page));
}
void raiseSegv(void*) { raise(SIGSEGV); }
void raiseBus(void*) { raise(SIGBUS); }
// Sent to the process, as kill(1) sends it, not to the thread as raise() does.
void killSegv(void*) { kill(getpid(), SIGSEGV); }

void exitWithCode42(int) { _exit(42); }

// With no display at all (so none that went away), a fault in the opening
// is someone's bug: it must reach the handler installed before.
TEST(OpeningGuardDeathTest, AFaultWithTheDisplayStillThereGoesToTheHandlerBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        void (*open)(void*);
        int signal;
    };
    const Case cases[] = {
        {"a read of a page that is not there", readUnmappedPage, SIGSEGV},
        {"SIGSEGV sent", raiseSegv, SIGSEGV},
        {"SIGSEGV sent with kill", killSegv, SIGSEGV},
        {"SIGBUS sent", raiseBus, SIGBUS},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                unsetenv("DISPLAY");
                signal(c.signal, exitWithCode42);
                pc::openUnlessDisplayLost(c.open, nullptr);
            },
            testing::ExitedWithCode(42), "")
            << c.name;
    }
}

// A real X server of our own, to be killed as a crashed desktop is.
pid_t running = 0;  // for a death test's fault handler to end it
class OwnServer {
public:
    // Xvfb picks a free display itself, but one that parallel starts reached
    // first gives up ("server already running"): tried again.
    OwnServer() {
        for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) start();
    }
    ~OwnServer() { kill(); }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    const std::string& display() const { return display_; }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = running = 0;
    }

private:
    void start() {
        int named[2];
        if (pipe(named) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // Nothing of the test's own (a death test's pipe) may live on in it.
            close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
            fcntl(named[1], F_SETFD, 0);
            const std::string fd = std::to_string(named[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        running = pid_;
        close(named[1]);
        char number[16] = {};
        const ssize_t got = pid_ > 0 ? read(named[0], number, sizeof number - 1) : 0;
        close(named[0]);
        if (got <= 0) return kill();
        number[std::strcspn(number, "\n")] = '\0';
        display_ = std::string(":") + number;
    }

    pid_t pid_ = 0;
    std::string display_;
};

void nothing(void*) {}

// A death test's end, which no destructor sees.
[[noreturn]] void leave(int code) {
    if (running > 0) kill(running, SIGKILL);
    _exit(code);
}
void endServerAndExitWithCode42(int) { leave(42); }

// The server gone, a call that faults on what it never sent ends only its
// talk, and nothing talks to the display again; with the server there, the
// same fault is someone's bug and reaches the handler before.
TEST(TalkGuardDeathTest, AFaultIsTheLostDisplaysOnlyWithTheServerGone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (OwnServer probe; probe.display().empty()) GTEST_SKIP() << "no Xvfb here";
    EXPECT_EXIT(
        {
            OwnServer server;
            if (server.display().empty()) leave(5);
            setenv("DISPLAY", server.display().c_str(), 1);
            if (!pc::openUnlessDisplayLost(nothing, nullptr)) leave(1);
            server.kill();
            if (pc::talkUnlessDisplayLost(readUnmappedPage, nullptr)) leave(2);
            if (!pc::displayLost()) leave(3);
            bool ran = false;
            if (pc::talkUnlessDisplayLost(runsToItsEnd, &ran) || ran) leave(4);
            pc::endDisplayWatch();
            leave(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            OwnServer server;
            if (server.display().empty()) leave(5);
            setenv("DISPLAY", server.display().c_str(), 1);
            signal(SIGSEGV, endServerAndExitWithCode42);
            if (!pc::openUnlessDisplayLost(nothing, nullptr)) leave(1);
            bool ran = false;
            if (!pc::talkUnlessDisplayLost(runsToItsEnd, &ran) || !ran) leave(2);
            pc::talkUnlessDisplayLost(readUnmappedPage, nullptr);
            leave(3);
        },
        testing::ExitedWithCode(42), "");
}

}  // namespace
