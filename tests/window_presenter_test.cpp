// Where SDL would quietly "open" a window nobody can see, there is no window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/presenter.h"

namespace {

struct NoDisplayCase {
    const char* videoDriver;  // null: SDL's own choice
};

const NoDisplayCase kNoDisplayCases[] = {{nullptr}, {"offscreen"}, {"dummy"}, {"x11"}};

TEST(WindowPresenter, WithoutADisplayThereIsNoWindowAndNoWait) {
    for (const NoDisplayCase& c : kNoDisplayCases) {
        SCOPED_TRACE(c.videoDriver ? c.videoDriver : "SDL's choice");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (c.videoDriver) setenv("SDL_VIDEODRIVER", c.videoDriver, 1);
        else unsetenv("SDL_VIDEODRIVER");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(pc::openWindowPresenter(), nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
