// vormistale-shot --gif as a user runs it: the GIF read back through giflib
// and composited holds, frame after frame, exactly the picture the scene draws
// at that frame's time, in the colours the registers show.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "app/scene.h"
#include "display/screen.h"
#include "gif_decoding.h"
#include "platform/pc/colour_registers.h"
#include "platform/pc/vga.h"
#include "platform/presenter.h"
#include "scene_support.h"

namespace {

constexpr std::int64_t kSecond = 1193180;
constexpr std::int64_t kLastTick = std::numeric_limits<std::int64_t>::max();

int runShot(const std::string& arguments) {
    const std::string command = std::string(VORMISTALE_SHOT_PATH) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The scene as the tool builds it, here in the test: the built-in texture.
class GifClip : public ::testing::Test {
protected:
    void SetUp() override {
        pc::usePresenter(pc::openHeadlessPresenter());
        createScene();
        screen = new Screen();
        uploadPalette();
    }
    void TearDown() override {
        delete screen;
        screen = nullptr;
        destroyScene();
    }
    const std::uint8_t* sceneAt(std::int64_t t) {
        prepareFrame(t);
        screen->clear();
        drawScene(t);
        return screen->buffer;
    }

    scene_support::WorkingFolder folder;  // no texture.png: the built-in one, in the tool as here
};

TEST_F(GifClip, EachCompositedFrameIsTheSceneAtItsTime) {
    struct Case {
        const char* what;
        const char* seconds;
        std::int64_t from;
        int delay;  // 0: the tool's default of 2
        std::size_t frames;
    };
    const Case cases[] = {
        {"half a second from the start", "0.5", 0, 0, 25},
        {"a one-frame clip", "0.02", 0, 0, 1},
        {"less than one frame's time is still a frame", "0.01", 3 * kSecond, 0, 1},
        {"a slower clip: 3 cs a frame, times that do not fall on whole ticks", "0.2", 5 * kSecond + 11, 3, 7},
        {"a thousand years on", "0.1", 1000LL * 365 * 86400 * kSecond, 0, 5},
        {"a time before the start", "0.06", -2 * kSecond, 0, 3},
        {"ending on the last tick there is", "0.04", kLastTick - kSecond * 2 / 100, 0, 2},
    };
    std::uint8_t shownColours[768];
    pc::displayedColours(shownColours);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int delay = c.delay ? c.delay : 2;
        std::string arguments = std::string("--gif ") + c.seconds + " clip.gif --from " + std::to_string(c.from);
        if (c.delay) arguments += " --delay " + std::to_string(c.delay);
        ASSERT_EQ(runShot(arguments), 0) << arguments;

        const gif_decoding::Clip clip = gif_decoding::decode("clip.gif");
        ASSERT_TRUE(clip.ok) << clip.error;
        EXPECT_EQ(clip.width, 320);
        EXPECT_EQ(clip.height, 200);
        EXPECT_TRUE(clip.loopsForever);
        EXPECT_FALSE(clip.localColourTables);
        ASSERT_EQ(clip.palette.size(), 768u);
        EXPECT_EQ(0, std::memcmp(clip.palette.data(), shownColours, 768)) << "the colours as the registers show them";
        ASSERT_EQ(clip.frames.size(), c.frames);
        std::int64_t centiseconds = 0;  // shown before frame k
        for (std::size_t k = 0; k < clip.frames.size(); ++k) {
            const gif_decoding::Frame& frame = clip.frames[k];
            const std::int64_t t = c.from + centiseconds * kSecond / 100;
            SCOPED_TRACE(testing::Message() << "frame " << k << " at " << t << " ticks");
            EXPECT_EQ(frame.control.DelayTime, delay);
            EXPECT_EQ(frame.control.DisposalMode, DISPOSE_DO_NOT);
            if (k == 0) {
                EXPECT_EQ(frame.rect.Width * frame.rect.Height, 64000) << "the first frame is whole";
            }
            EXPECT_EQ(0, std::memcmp(frame.picture.data(), sceneAt(t), 64000));
            centiseconds += frame.control.DelayTime;
        }
    }
}

TEST_F(GifClip, LaterFramesHoldOnlyWhatChangedAndUseAFreeIndexForTheRest) {
    ASSERT_EQ(runShot("--gif 0.2 clip.gif --from 40000000"), 0);
    const gif_decoding::Clip clip = gif_decoding::decode("clip.gif");
    ASSERT_TRUE(clip.ok) << clip.error;
    ASSERT_EQ(clip.frames.size(), 10u);
    int transparent = 0;
    for (std::size_t k = 1; k < clip.frames.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "frame " << k);
        const gif_decoding::Frame& frame = clip.frames[k];
        // the column never reaches the picture's sides: its frames leave them out
        EXPECT_LT(frame.rect.Width, 320);
        transparent += frame.control.TransparentColor != NO_TRANSPARENT_COLOR;
    }
    EXPECT_GT(transparent, 0) << "the background beside the column codes smaller as one free index";
}

}  // namespace
