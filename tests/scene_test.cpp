// The scene as the frame loop meets it: set-up, palette upload, the per-frame
// reset and scroll, whole frames kept as CRC-32s, and the refusal of a texture
// that cannot be drawn.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/scene.h"
#include "display/screen.h"
#include "platform/pc/colour_registers.h"
#include "platform/pc/vga.h"
#include "platform/presenter.h"
#include "render/render_state.h"
#include "scene_support.h"
#include "texture/texture.h"

namespace {

using scene_support::WorkingFolder;

constexpr std::int64_t kSecond = 1193180;

// A scene on a headless screen, built in a folder of its own: with no
// texture.png there the scene draws the built-in texture.
class Scene : public ::testing::Test {
protected:
    void open() {
        pc::usePresenter(pc::openHeadlessPresenter());
        createScene();
        screen = new Screen();
        uploadPalette();
    }
    void TearDown() override {
        if (screen) {
            delete screen;
            screen = nullptr;
            destroyScene();
        }
    }
    void drawFrame(std::int64_t t) {
        prepareFrame(t);
        screen->clear();
        drawScene(t);
    }
    std::uint32_t frameCrc(std::int64_t t) {
        drawFrame(t);
        return static_cast<std::uint32_t>(crc32(0, screen->buffer, 64000));
    }

    WorkingFolder folder;
};

TEST_F(Scene, TextureScrollsOneRowEvery31456Ticks) {
    open();
    struct Case {
        std::int64_t t;
        std::int32_t scroll;
    };
    const Case cases[] = {
        {0, 0},
        {31455, 0},
        {31456, 1},
        {62911, 1},
        {62912, 2},
        {-31455, 0},  // the quotient is truncated toward zero
        {-31456, -1},
        {31456 * ((std::int64_t{1} << 32) + 7), 7},   // only the low 32 bits are kept
        {31456 * ((std::int64_t{1} << 31) + 0), INT32_MIN},
    };
    for (const Case& c : cases) {
        prepareFrame(c.t);
        EXPECT_EQ(textureScroll, c.scroll) << "t = " << c.t;
    }
}

TEST_F(Scene, EveryFrameStartsWithTheDepthBufferFarAway) {
    open();
    for (std::int64_t t : {std::int64_t{0}, 3 * kSecond, 3 * kSecond + 1, 40 * kSecond}) {
        prepareFrame(t);
        screen->clear();
        for (int p = 0; p < 64000; ++p) ASSERT_EQ(depthBuffer[p], 0xFFFF) << "t = " << t << ", pixel " << p;
        drawScene(t);
        int drawn = 0;
        for (int p = 0; p < 64000; ++p) drawn += depthBuffer[p] != 0xFFFF;
        EXPECT_GT(drawn, 5000) << "t = " << t;  // the column covers a good part of the screen
    }
}

// A 256 x 256 texture whose palette holds the levels of interest.
TEST_F(Scene, PaletteGoesToTheColourRegistersAsSixBitLevels) {
    std::vector<std::uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i * 7);
    const std::uint8_t levels[] = {255, 3, 4, 0, 252, 128, 127, 1, 2};
    for (std::size_t i = 0; i < sizeof levels; ++i) palette[i] = levels[i];
    std::vector<std::uint8_t> pixels(256 * 256, 0);
    scene_support::writePng("texture.png", 256, 256, PNG_COLOR_TYPE_PALETTE, pixels, palette);
    open();
    const std::uint8_t expected[] = {63, 0, 1, 0, 63, 32, 31, 0, 0};
    for (std::size_t i = 0; i < sizeof expected; ++i) {
        EXPECT_EQ(pc::colourRegister(static_cast<int>(i / 3), static_cast<int>(i % 3)), expected[i]) << i;
    }
    for (int i = 0; i < 768; ++i) ASSERT_EQ(pc::colourRegister(i / 3, i % 3), palette[i] >> 2) << i;
}

// Frames of the built-in texture, looked at once as pictures and kept as the
// CRC-32 of the back buffer: at rest, twisted, swayed, and far into the scroll.
TEST_F(Scene, WholeFramesStayAsTheyWereSeen) {
    open();
    struct Case {
        std::int64_t t;
        std::uint32_t crc;
        const char* what;
    };
    const Case cases[] = {
        {0, 0xdf15293d, "at rest: no spin, no twist; the sway bends the column into an arc"},
        {31455, 0xba303a66, "the last tick of texture row 0"},
        {31456, 0xbf86045c, "one tick on: the texture one row further"},
        {2 * kSecond, 0xbdb86575, "two seconds in: turned, twisted and swayed a little"},
        {4626302, 0x610fbc51, "the sway passing through the middle: the column stands straight"},
        {29901292, 0x2ed37437, "the twist at its strongest"},
        {60 * kSecond, 0xf065787f, "a minute in: the texture 2275 rows on"},
        {-5 * kSecond, 0xe30190b9, "a time before the start"},
    };
    for (const Case& c : cases) EXPECT_EQ(frameCrc(c.t), c.crc) << std::hex << "t = " << std::dec << c.t << ": " << c.what;
}

TEST_F(Scene, TheSameTimeGivesTheSameFrame) {
    open();
    const std::uint32_t first = frameCrc(7 * kSecond + 3);
    frameCrc(100);
    EXPECT_EQ(frameCrc(7 * kSecond + 3), first);
}

TEST_F(Scene, FrameCaptureWritesTheBackBufferAndTheShownPalette) {
    const std::int64_t t = 5 * kSecond + 777;
    const std::string out = folder.path() + "/frame.png";
    const std::string command = std::string(VORMISTALE_SHOT_PATH) + " " + std::to_string(t) + " " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const scene_support::PalettePicture picture = scene_support::readPng(out);
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.width, 320u);
    EXPECT_EQ(picture.height, 200u);
    EXPECT_EQ(picture.bitDepth, 8);
    EXPECT_EQ(picture.colourType, PNG_COLOR_TYPE_PALETTE);

    open();
    drawFrame(t);
    ASSERT_EQ(picture.indices.size(), 64000u);
    EXPECT_EQ(0, std::memcmp(picture.indices.data(), screen->buffer, 64000));
    ASSERT_EQ(picture.palette.size(), 768u);
    for (int i = 0; i < 768; ++i) {
        const int level = texture->palette[i] >> 2;
        ASSERT_EQ(picture.palette[i], (level * 255 + 31) / 63) << i;
    }
}

// A texture that leaves no pixels or no palette ends the run with status 1
// and a line that says why, before any table is built.
class UnusableTexture : public ::testing::Test {
protected:
    WorkingFolder folder;
};

TEST_F(UnusableTexture, EndsTheRunWithStatusOne) {
    struct Case {
        const char* what;
        void (*make)();
        const char* reason;
    };
    const Case cases[] = {
        {"a text file", [] { scene_support::writeFile("texture.png", "this is not a picture\n"); },
         "no image was loaded"},
        {"a two-byte file", [] { scene_support::writeFile("texture.png", "\x89P"); }, "no image was loaded"},
        {"a grey PNG without palette",
         [] {
             scene_support::writePng("texture.png", 256, 256, PNG_COLOR_TYPE_GRAY,
                                     std::vector<std::uint8_t>(256 * 256, 9), {});
         },
         "no palette was loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_EXIT(createScene(), ::testing::ExitedWithCode(1),
                    std::string("vormistale: texture.png cannot be used: ") + c.reason);
    }
}

}  // namespace
