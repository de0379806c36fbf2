#include <gtest/gtest.h>

#include <cstdio>
#include <new>

#include "app/out_of_memory.h"
#include "display/screen.h"
#include "virtual_pc.h"

namespace {

class ClosingPresenter final : public pc::Presenter {
public:
    ~ClosingPresenter() override { std::fputs("picture closed\n", stderr); }
    void show(const pc::Picture&) override {}
    bool keyWaiting() override { return false; }
};

TEST(OutOfMemoryDeathTest, PrintsTheMessageAndEndsWithStatus255) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            installOutOfMemoryHandler();
            std::get_new_handler()();
        },
        testing::ExitedWithCode(255), "^Virtual memory exceeded in `new'\n$");
}

TEST(OutOfMemoryDeathTest, GivesTheConsoleBackOnTheWayOut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            pc::useVirtualClock(0);
            pc::usePresenter(std::make_unique<ClosingPresenter>());
            new Screen;
            installOutOfMemoryHandler();
            std::get_new_handler()();
        },
        testing::ExitedWithCode(255), "^Virtual memory exceeded in `new'\npicture closed\n$");
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizers' allocator ends the process itself on a failed allocation,
// so the real thing is tried only in an unsanitized build.
TEST(OutOfMemoryDeathTest, AnAllocationThatCannotBeMetEndsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            installOutOfMemoryHandler();
            volatile std::size_t huge = std::size_t{1} << 62;
            char* never = new char[huge];
            std::printf("%p", static_cast<void*>(never));
        },
        testing::ExitedWithCode(255), "^Virtual memory exceeded in `new'\n$");
}
#endif

}  // namespace
