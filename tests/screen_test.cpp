/*
 * Exercises the screen on a virtual PC whose clock moves only as the code sleeps, so moments can
 * be compared to the nanosecond. Pixels are stored in a 320 x 200 back buffer, flip waits for a
 * retrace to begin and copies the buffer to video memory, and a refresh that begins after that
 * hands pixels and colours to the presenter, whose log the tests read. The virtual PC has to be in
 * place before a screen is made. A test that needs a fresh start deletes the screen, calls
 * useVirtualPc again and makes a new one. Retrace 0 comes before refresh 1, so a frame copied at
 * retrace n shows in refresh n + 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

#include "display/screen.h"
#include "platform/pc/colour_registers.h"
#include "platform/pc/input_status.h"
#include "platform/pc/ports.h"
#include "platform/pc/retrace_timing.h"
#include "platform/pc/video_memory.h"
#include "virtual_pc.h"

namespace {

bool allBytes(const std::uint8_t* bytes, std::size_t size, std::uint8_t value) {
    return std::all_of(bytes, bytes + size, [value](std::uint8_t b) { return b == value; });
}

class ScreenTest : public testing::Test {
protected:
    void SetUp() override {
        log = useVirtualPc();
        screen = new Screen;
    }
    // Deleting a null pointer does nothing, so a test that ends without a screen sets the member
    // to nullptr first.
    void TearDown() override { delete screen; }

    // Belongs to the virtual PC it was returned with: a test that starts another one and then
    // reads pictures must take the new log as well.
    std::shared_ptr<PresenterLog> log;
    Screen* screen = nullptr;
};

TEST_F(ScreenTest, StartsWithBackBufferAndPictureAllZero) {
    delete screen;
    // The fill is not zero, so the zeros expected below must have been written by the restart. It
    // is done while no screen exists.
    std::memset(const_cast<std::uint8_t*>(pc::adapterVideoMemory()), 0x55, 64000);
    useVirtualPc();
    screen = new Screen;
    EXPECT_TRUE(allBytes(screen->buffer, 64000, 0));
    EXPECT_TRUE(allBytes(pc::adapterVideoMemory(), 64000, 0));
}

TEST_F(ScreenTest, VramIsTheVideoWindow) {
    screen->vram[1234] = 77;
    EXPECT_EQ(pc::adapterVideoMemory()[1234], 77);
    // Adding the segment base to the pointer must give 0xA0000, the linear address of the VGA
    // graphics window.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(screen->vram) + pc::segmentBase(), 0xA0000u);
}

// The coordinates are unsigned, so a negative one arrives as a huge number: -1 becomes 4294967295.
struct PixelCase {
    std::uint32_t x, y;
    bool stored;
};

TEST_F(ScreenTest, PutPixelStoresOnlyInsideTheFrame) {
    // Each coordinate needs its own check, as a test of the offset alone would let some through:
    // (320, 0) gives 320, the first pixel of row 1, and (-1, 5) gives 1599, the last pixel of row
    // 4.
    const PixelCase cases[] = {
        {0, 0, true},          {319, 199, true},       {320, 0, false},
        {320, 199, false},     {0, 200, false},        {319, 200, false},
        {static_cast<std::uint32_t>(-1), 5, false},    {5, static_cast<std::uint32_t>(-1), false},
        {static_cast<std::uint32_t>(-320), 1, false},  // -320 + 320 would land in row 0
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        screen->clear();
        screen->putPixel(c.x, c.y, 9);
        if (c.stored) {
            EXPECT_EQ(screen->buffer[c.y * 320 + c.x], 9);
            // Exactly one 9 in the whole buffer shows that no second pixel was written along with
            // the right one.
            EXPECT_EQ(std::count(screen->buffer, screen->buffer + 64000, 9), 1);
        } else {
            EXPECT_TRUE(allBytes(screen->buffer, 64000, 0));
        }
    }
}

TEST_F(ScreenTest, ClearTouchesOnlyTheBackBuffer) {
    std::memset(screen->buffer, 3, 64000);
    // Puts the 3s into video memory, so that the clear after it has something there to leave
    // alone.
    screen->flip();
    screen->clear();
    EXPECT_TRUE(allBytes(screen->buffer, 64000, 0));
    EXPECT_TRUE(allBytes(pc::adapterVideoMemory(), 64000, 3));
}

TEST_F(ScreenTest, SetColorProgramsOneEntry) {
    screen->setColor(7, 1, 2, 3);
    screen->setColor(8, 63, 0, 200);  // above 63 passes unchanged
    EXPECT_EQ(pc::colourRegister(7, 0), 1);
    EXPECT_EQ(pc::colourRegister(7, 1), 2);
    EXPECT_EQ(pc::colourRegister(7, 2), 3);
    EXPECT_EQ(pc::colourRegister(8, 0), 63);
    EXPECT_EQ(pc::colourRegister(8, 2), 200);
    // The entries on both sides must stay zero: three levels fill one entry and nothing spills
    // into the next.
    EXPECT_EQ(pc::colourRegister(6, 0), 0);
    EXPECT_EQ(pc::colourRegister(9, 0), 0);
}

// Ten levels written from entry 254 on: 10 to 12 fill 254, 20 to 22 fill 255, 30 to 32 land in
// entry 0, and 40 is the red of entry 1, whose green stays zero.
TEST_F(ScreenTest, ColourDataMovesToTheNextEntryAndWrapsAfter255) {
    pc::outPort(pc::kColourIndexPort, 254);
    const std::uint8_t levels[] = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40};
    for (std::uint8_t level : levels) pc::outPort(pc::kColourDataPort, level);
    EXPECT_EQ(pc::colourRegister(254, 2), 12);
    EXPECT_EQ(pc::colourRegister(255, 0), 20);
    EXPECT_EQ(pc::colourRegister(0, 1), 31);
    EXPECT_EQ(pc::colourRegister(1, 0), 40);
    EXPECT_EQ(pc::colourRegister(1, 1), 0);
}

TEST(ColourLevels, ShowAsTheNearest8BitLevelOfTheLow6Bits) {
    struct Case {
        std::uint8_t written, shown;
    };
    // Masked to six bits and scaled by 255 / 63: 200 keeps 8, and 8 * 255 / 63 = 32.4 shows as 32,
    // while 64 keeps nothing and shows as 0.
    const Case cases[] = {{0, 0}, {1, 4}, {31, 125}, {32, 130}, {62, 251}, {63, 255},
                          {64, 0}, {127, 255}, {200, 32}, {255, 255}};
    for (const Case& c : cases) EXPECT_EQ(pc::displayedLevel(c.written), c.shown) << int(c.written);
}

// Display time of the first nanosecond of retrace n (0 = the first after the mode set).
std::int64_t retraceStart(int n) { return pc::nanosecondsAt(pc::kRetraceStartClock + n * pc::kClocksPerFrame); }

struct FlipCase {
    const char* when;
    std::int64_t calledAt;  // display time
    // Counted from 0 as in retraceStart. A retrace already under way does not count, not even in
    // its first nanosecond, so a call at the start of retrace 0 expects 1.
    int expectedRetrace;
};

TEST_F(ScreenTest, FlipCopiesAtTheStartOfTheNextRetrace) {
    const FlipCase cases[] = {
        {"right after the mode set", 0, 0},
        {"just before a retrace", retraceStart(0) - 2000, 0},
        {"at a retrace start", retraceStart(0), 1},
        {"during a retrace", retraceStart(0) + 30000, 1},
        {"just after a retrace", retraceStart(0) + 63600, 1},
        {"late in a frame", retraceStart(4) - 100000, 4},
    };
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(c.when);
        // Every case starts the machine again, since the display time left by the case before may
        // already be past this one's call time.
        delete screen;
        useVirtualPc();
        screen = new Screen;
        pc::sleepUntil(pc::clockAtDisplayTime(c.calledAt));
        std::memset(screen->buffer, 6, 64000);
        screen->flip();
        const std::int64_t copiedAt = pc::displayNanoseconds();
        EXPECT_EQ(copiedAt, retraceStart(c.expectedRetrace));
        EXPECT_TRUE(pc::inRetrace(copiedAt));
        // One nanosecond earlier the pulse had not begun, so the copy falls on its very first
        // nanosecond.
        EXPECT_FALSE(pc::inRetrace(copiedAt - 1));
        EXPECT_TRUE(allBytes(pc::adapterVideoMemory(), 64000, 6));
    }
}

// The second flip is called at the very start of retrace 0 and must wait a whole frame instead of
// taking the same pulse again.
TEST_F(ScreenTest, TwoFlipsPresentInTwoRetraces) {
    screen->flip();
    const std::int64_t first = pc::displayNanoseconds();
    screen->flip();
    const std::int64_t second = pc::displayNanoseconds();
    EXPECT_EQ(first, retraceStart(0));
    EXPECT_EQ(second, retraceStart(1));
}

TEST_F(ScreenTest, ALateWakeUpDoesNotCostAFrame) {
    // Each sleep of the retrace wait wakes 2 ms late, far past the 63.6 us pulse.
    pc::oversleepVirtualClock(2000000);
    // Five milliseconds of lead keep the flip ahead of retrace 0 even if this sleep also ends 2 ms
    // late.
    pc::sleepUntil(pc::clockAtDisplayTime(retraceStart(0) - 5000000));
    screen->flip();
    const std::int64_t first = pc::displayNanoseconds();
    screen->flip();
    const std::int64_t second = pc::displayNanoseconds();
    // Both copies come late, but each within the frame of its own retrace, so two flips still take
    // two retraces.
    EXPECT_GT(first, retraceStart(0));
    EXPECT_LT(first, retraceStart(1));
    EXPECT_GT(second, retraceStart(1));
    EXPECT_LT(second, retraceStart(2));
}

TEST_F(ScreenTest, AWakeUpLaterThanAFrameLosesTheRetraceItSleptThrough) {
    // Each sleep wakes 16 ms late, past the next retrace as well: the pulse
    // slept to is still reported, but the next one had begun before the next
    // flip, which waits for the one after.
    pc::oversleepVirtualClock(16000000);
    screen->flip();
    const std::int64_t first = pc::displayNanoseconds();
    screen->flip();
    EXPECT_GT(first, retraceStart(1));
    EXPECT_LT(first, retraceStart(2));
    // There is only a lower bound, because this wait oversleeps by 16 ms as well.
    EXPECT_GT(pc::displayNanoseconds(), retraceStart(2));
}

// The first flip returns 2 ms after retrace 0 began. The second must neither return at once for
// that same pulse nor skip one, so it ends exactly at retrace 1.
TEST_F(ScreenTest, AWakeUpOnTimeAfterALateOneCopiesOncePerRetrace) {
    pc::oversleepVirtualClock(2000000);
    screen->flip();
    pc::oversleepVirtualClock(0);
    screen->flip();
    const std::int64_t second = pc::displayNanoseconds();
    screen->flip();
    EXPECT_EQ(second, retraceStart(1));
    EXPECT_EQ(pc::displayNanoseconds(), retraceStart(2));
}

// The picture the presenter was last handed, as of the display time now.
const ShownPicture& lastShown(const PresenterLog& log) { return log.pictures.back(); }

struct LateWakeCase {
    const char* when;
    std::int64_t oversleep;
};

// The late read stands for one made as the pulse began, and the frame copied
// after it is what the refresh that began meanwhile would have shown: that
// refresh is never handed over with the frame before.
// So too where the host takes the refreshes itself while the program sleeps
// (the page, at its animation frames): the host's turn just before the late
// wake-up must not hand over the refresh that began after the pulse.
TEST_F(ScreenTest, AFrameCopiedAfterALateWakeUpShowsInTheRefreshThatBeganMeanwhile) {
    const LateWakeCase cases[] = {
        {"2 ms late, past the start of the refresh", 2000000},
        {"16 ms late, past the next retrace and refresh too", 16000000},
    };
    for (const bool hostTakesRefreshes : {false, true}) {
        for (const LateWakeCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.when << (hostTakesRefreshes ? ", the host taking the refreshes" : ""));
            delete screen;
            log = useVirtualPc(hostTakesRefreshes);
            screen = new Screen;
            screen->setColor(5, 63, 0, 0);
            pc::oversleepVirtualClock(c.oversleep);
            std::memset(screen->buffer, 5, 64000);
            screen->flip();
            pc::keyWaiting();
            // Without a picture from refresh 1 or later, the loop below would skip everything and
            // pass with nothing checked.
            ASSERT_GE(lastShown(*log).displayTime, pc::refreshStart(1));
            for (const ShownPicture& shown : log->pictures) {
                // Earlier refreshes began before the copy and rightly show the old picture.
                if (shown.displayTime < pc::refreshStart(1)) continue;
                EXPECT_TRUE(allBytes(shown.pixels.data(), 64000, 5)) << "a refresh after the pulse, at " << shown.displayTime;
            }
        }
    }
}

// The page takes each refresh at its animation frames, so the retrace wait
// sleeps once a frame, to the retrace, and each refresh still shows the
// frame copied at the retrace before it.
TEST_F(ScreenTest, AHostThatTakesTheRefreshesSparesTheWakeUpAtEachRefreshStart) {
    delete screen;
    log = useVirtualPc(true);
    screen = new Screen;
    for (std::uint8_t frame = 1; frame <= 3; ++frame) {
        std::memset(screen->buffer, frame, 64000);
        screen->flip();
    }
    pc::refreshDisplayWhileAsleep();
    // The third frame is copied at retrace 2 and refresh 3 has not begun, so it is not in the log
    // yet.
    ASSERT_EQ(log->pictures.size(), 3u);  // the mode set's, refreshes 1 and 2
    for (std::size_t n = 1; n < log->pictures.size(); ++n) {
        const ShownPicture& shown = log->pictures[n];
        EXPECT_EQ(pc::refreshNumber(shown.displayTime), static_cast<std::int64_t>(n));
        // A time equal to the refresh start would mean that the wait had woken there just to hand
        // the picture over.
        EXPECT_NE(shown.displayTime, pc::refreshStart(static_cast<std::int64_t>(n))) << "woken at a refresh start";
        EXPECT_TRUE(allBytes(shown.pixels.data(), 64000, static_cast<std::uint8_t>(n))) << "refresh " << n;
    }
}

TEST_F(ScreenTest, AFrameCopiedAtRetraceStartShowsFromTheNextRefresh) {
    screen->setColor(5, 63, 0, 0);
    std::memset(screen->buffer, 5, 64000);
    screen->flip();
    const std::int64_t nextRefresh = pc::refreshStart(1);

    // One nanosecond before the refresh the copied frame is already in video memory, but the
    // picture last shown must still be the zeros.
    pc::sleepUntil(pc::clockAtDisplayTime(nextRefresh - 1));
    pc::keyWaiting();
    EXPECT_TRUE(allBytes(lastShown(*log).pixels.data(), 64000, 0)) << "shown before the refresh began";

    pc::sleepUntil(pc::clockAtDisplayTime(nextRefresh));
    pc::keyWaiting();
    EXPECT_EQ(lastShown(*log).displayTime, nextRefresh);
    EXPECT_TRUE(allBytes(lastShown(*log).pixels.data(), 64000, 5));
    EXPECT_EQ(lastShown(*log).colours[5 * 3 + 0], 255);
    EXPECT_EQ(lastShown(*log).colours[5 * 3 + 1], 0);
}

TEST_F(ScreenTest, AColourChangeShowsAtTheNextRefreshAlsoOnPixelsAlreadyShown) {
    screen->setColor(5, 63, 0, 0);
    std::memset(screen->buffer, 5, 64000);
    screen->flip();
    pc::sleepUntil(pc::clockAtDisplayTime(pc::refreshStart(1)));
    pc::keyWaiting();
    const std::size_t shownBefore = log->pictures.size();

    pc::sleepUntil(pc::clockAtDisplayTime(pc::refreshStart(1) + 5000000));
    screen->setColor(5, 0, 63, 0);
    pc::keyWaiting();
    EXPECT_EQ(log->pictures.size(), shownBefore) << "a refresh under way does not change colour";

    pc::sleepUntil(pc::clockAtDisplayTime(pc::refreshStart(2)));
    pc::keyWaiting();
    // No flip came in between: the colour change alone must reach the presenter, with the same
    // pixels and new colours.
    ASSERT_EQ(log->pictures.size(), shownBefore + 1);
    EXPECT_EQ(lastShown(*log).displayTime, pc::refreshStart(2));
    EXPECT_TRUE(allBytes(lastShown(*log).pixels.data(), 64000, 5));
    EXPECT_EQ(lastShown(*log).colours[5 * 3 + 0], 0);
    EXPECT_EQ(lastShown(*log).colours[5 * 3 + 1], 255);
}

TEST_F(ScreenTest, DestroyingGivesTheConsoleBackInTextMode) {
    delete screen;
    screen = nullptr;
    EXPECT_EQ(pc::videoMode(), 0x03);
    EXPECT_TRUE(log->closed);

    // Whatever mode was set beforehand, text mode 0x03 is expected once the screen is gone.
    pc::setVideoMode(0x12);
    useVirtualPc();
    screen = new Screen;
    delete screen;
    screen = nullptr;
    EXPECT_EQ(pc::videoMode(), 0x03);
}

TEST(ScreenDeathTest, VideoMemoryIsUnreachableWhileDirectAccessIsOff) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    useVirtualPc();
    Screen* screen = new Screen;
    // Taken while the screen exists, as the member cannot be read after the delete. Being
    // volatile, the write below cannot be optimised away.
    volatile std::uint8_t* vram = screen->vram;
    delete screen;
    EXPECT_FALSE(pc::directAccessOn());
    EXPECT_DEATH(vram[0] = 1, "");
}

// A file-size limit (ulimit -f) must not keep the picture from opening: the
// video window is memory, not a file.
[[noreturn]] void openThePictureUnderAOneKilobyteFileLimit() {
    // The limit is in bytes and holds for the whole process, so this runs only in the child of a
    // death test. Byte 63999, written below, lies far beyond it.
    const rlimit oneKilobyte{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &oneKilobyte);
    useVirtualPc();
    Screen screen;
    screen.vram[63999] = 42;
    // The exit status carries the result to the parent test.
    std::exit(pc::adapterVideoMemory()[63999] == 42 ? 0 : 1);
}

TEST(ScreenDeathTest, TheVideoWindowOpensUnderASmallFileSizeLimit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(openThePictureUnderAOneKilobyteFileLimit(), testing::ExitedWithCode(0), "");
}

}  // namespace
