// The guard around the window's opening takes only the faults of a display
// that went away; any other fault reaches the handler that was there before.
#include "platform/window/display_watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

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

}  // namespace
