// The real frame loop with the real scene on the stand-in PC: what the monitor
// shows, refresh after refresh, is the column as the scene draws it for the
// frame's own time, in the texture's colours.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "app/driver.h"
#include "app/scene.h"
#include "display/screen.h"
#include "platform/pc/retrace_timing.h"
#include "platform/pc/tick_clock.h"
#include "render/render_state.h"
#include "scene_support.h"
#include "texture/texture.h"
#include "virtual_pc.h"

namespace {

std::uint32_t crcOf(const std::uint8_t* pixels) { return static_cast<std::uint32_t>(crc32(0, pixels, 64000)); }

// The frames the scene draws at t = first, first + 1, ... last, as CRC-32s.
std::vector<std::uint32_t> sceneFrames(std::int64_t first, std::int64_t last) {
    pc::usePresenter(pc::openHeadlessPresenter());
    createScene();
    screen = new Screen();
    uploadPalette();
    std::vector<std::uint32_t> crcs;
    for (std::int64_t t = first; t <= last; ++t) {
        prepareFrame(t);
        screen->clear();
        drawScene(t);
        crcs.push_back(crcOf(screen->buffer));
    }
    delete screen;
    screen = nullptr;
    destroyScene();
    return crcs;
}

TEST(DemoFrames, TheMonitorShowsEachFrameOfTheColumnAtItsOwnTime) {
    scene_support::WorkingFolder folder;  // no texture.png: the built-in texture
    constexpr int kFrames = 5;
    auto log = useVirtualPc();
    pc::scriptKeyFromTest(kFrames + 1);
    std::ostringstream console;
    ASSERT_EQ(runDemo(console), 0);

    // Refresh 0 comes before the first flip; the frame copied at retrace k is
    // shown by refresh k + 1.
    ASSERT_EQ(log->pictures.size(), static_cast<std::size_t>(kFrames));
    EXPECT_EQ(crcOf(log->pictures[0].pixels.data()), crcOf(std::vector<std::uint8_t>(64000, 0).data()));
    for (int k = 0; k + 1 < kFrames; ++k) {
        SCOPED_TRACE(testing::Message() << "frame " << k);
        const ShownPicture& shown = log->pictures[static_cast<std::size_t>(k + 1)];
        // Frame 0 starts at tick 0; frame k right after the retrace that ended frame k - 1.
        const std::int64_t start =
            k == 0 ? 0 : pc::ticksAt(pc::nanosecondsAt(pc::kRetraceStartClock + (k - 1) * pc::kClocksPerFrame));
        const std::vector<std::uint32_t> candidates = sceneFrames(start, start + 8);
        const std::uint32_t crc = crcOf(shown.pixels.data());
        EXPECT_NE(std::find(candidates.begin(), candidates.end(), crc), candidates.end())
            << "not the scene's frame at ticks " << start << " to " << start + 8;
        int lit = 0;
        for (std::uint8_t index : shown.pixels) lit += index != 0;
        EXPECT_GT(lit, 8000) << "the column covers a good part of the picture";
    }

    // The colours shown are the texture palette through the 6-bit registers.
    createScene();
    const ShownPicture& last = log->pictures.back();
    for (int i = 0; i < 768; ++i) {
        ASSERT_EQ(last.colours[static_cast<std::size_t>(i)], ((texture->palette[i] >> 2) * 255 + 31) / 63) << i;
    }
    destroyScene();
}

}  // namespace
