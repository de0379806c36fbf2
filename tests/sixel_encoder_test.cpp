#include "platform/terminal/sixel_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr int W = pc::kPictureWidth, H = pc::kPictureHeight;

// A sixel reader for what the encoder writes: painted register per pixel
// (-1: never painted), drawn over `screen`, later sixels over earlier ones,
// and the registers' levels. A terminal may keep registers per image, so
// each image must set every register it draws with, and before its first
// sixel: xterm shows some pixels in other colours where a register is set
// after that.
struct SixelScreen {
    int width, height;
    std::vector<int> pixels;
    int registers[256][3] = {};

    SixelScreen(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), -1) {}

    void draw(const std::string& text) {
        ASSERT_EQ(text.substr(0, 2), "\x1BP");
        ASSERT_EQ(text.substr(text.size() - 2), "\x1B\\");
        std::size_t at = text.find('q') + 1;
        auto number = [&] {
            int n = 0;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') n = n * 10 + (text[at++] - '0');
            return n;
        };
        int x = 0, band = 0, colour = 0;
        bool defined[256] = {}, drawn = false;
        while (at < text.size() - 2) {
            const char c = text[at++];
            if (c == '"') {
                for (int i = 0; i < 4; ++i, ++at) number();
                --at;
            } else if (c == '#') {
                colour = number();
                if (text[at] == ';') {
                    ASSERT_FALSE(drawn) << "register " << colour << " set after the first sixel";
                    ++at;
                    ASSERT_EQ(number(), 2);
                    for (int k = 0; k < 3; ++k) {
                        ++at;  // the ';' before each level
                        registers[colour][k] = number();
                    }
                    defined[colour] = true;
                }
            } else if (c == '$') {
                x = 0;
            } else if (c == '-') {
                x = 0;
                ++band;
            } else {
                int count = 1;
                char sixel = c;
                if (c == '!') {
                    count = number();
                    sixel = text[at++];
                }
                ASSERT_TRUE(sixel >= '?' && sixel <= '~') << int(sixel);
                ASSERT_TRUE(sixel == '?' || defined[colour]) << "register " << colour << " drawn with, not set";
                drawn = true;
                for (int i = 0; i < count; ++i, ++x)
                    for (int bit = 0; bit < 6; ++bit)
                        if ((sixel - '?') >> bit & 1) {
                            const int y = band * 6 + bit;
                            ASSERT_TRUE(x < width && y < height) << x << "," << y;
                            pixels[static_cast<std::size_t>(y * width + x)] = colour;
                        }
            }
        }
    }
};

struct TestPicture {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(W * H), colours = std::vector<std::uint8_t>(768);
    pc::Picture picture() const { return {pixels.data(), colours.data()}; }
};

TestPicture randomPicture(std::mt19937& random) {
    TestPicture p;
    for (auto& c : p.colours) c = static_cast<std::uint8_t>((random() % 64 * 255 + 31) / 63);
    // Runs of a few colours, as a picture has, and lone pixels.
    for (int i = 0; i < W * H;) {
        const auto colour = static_cast<std::uint8_t>(random() % 256);
        for (int n = static_cast<int>(random() % 9); n >= 0 && i < W * H; --n) p.pixels[i++] = colour;
    }
    return p;
}

// What the screen must show: the box's pixels, the picture pixel under each centre.
void expectShows(const SixelScreen& screen, const TestPicture& p, const pc::PixelBox& box, const std::string& what) {
    int wrong = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const bool inside = x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height;
            const int expected = inside ? p.pixels[pc::boxPictureRow(box, y - box.top) * W + pc::boxPictureColumn(box, x - box.left)] : -1;
            wrong += screen.pixels[static_cast<std::size_t>(y * screen.width + x)] != expected;
        }
    EXPECT_EQ(wrong, 0) << what;
}

// Every pixel shown in its register's colour: the picture's colour of that index.
void expectColours(const SixelScreen& screen, const TestPicture& p) {
    int wrong = 0;
    for (int r : screen.pixels)
        if (r >= 0)
            for (int k = 0; k < 3; ++k) wrong += screen.registers[r][k] != pc::sixelLevel(p.colours[3 * r + k]);
    EXPECT_EQ(wrong, 0);
}

// The picture encoded whole and drawn on an empty screen: the box exactly, in the picture's colours.
void expectDrawnExactly(const TestPicture& p, const pc::PixelBox& box, const std::string& what) {
    std::string out;
    pc::encodeSixel(p.picture(), nullptr, box, out);
    SixelScreen screen(box.left + box.width, box.top + box.height);
    screen.draw(out);
    expectShows(screen, p, box, what);
    expectColours(screen, p);
}

TEST(SixelEncoder, DrawsTheBoxExactlyAndOnlyIt) {
    std::mt19937 random(3);
    struct Case {
        int windowWidth, windowHeight;
    } cases[] = {{900, 600}, {800, 456}, {639, 396}, {1260, 990}, {300, 200}, {321, 247}};
    for (const Case& c : cases) {
        const pc::PixelBox box = pc::fitPixelBox(c.windowWidth, c.windowHeight, 0);
        const std::string what = std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight);
        expectDrawnExactly(randomPicture(random), box, what);
    }
}

// Pictures whose bands take each way the encoder has: one colour alone; a
// colour in stretches far apart with others between (drawn on lines of
// their own, over a block of the commonest colour); colours alternating
// column by column; long runs and runs of 1 to 4 device columns; rows that
// change within a band. Each must come out exact wherever the box is.
TEST(SixelEncoder, EveryKindOfBandExact) {
    std::mt19937 random(11);
    struct Case {
        const char* what;
        std::uint8_t (*pixel)(int x, int y, std::mt19937& random);
    } pictures[] = {
        {"one colour", [](int, int, std::mt19937&) -> std::uint8_t { return 7; }},
        {"stripes far apart",
         [](int x, int y, std::mt19937&) -> std::uint8_t { return x % 40 < 3 ? 200 : x % 40 < 20 ? y % 7 : 9; }},
        {"columns alternating", [](int x, int y, std::mt19937&) -> std::uint8_t { return (x + y / 3) % 2 ? 1 : 250; }},
        {"diagonal edges", [](int x, int y, std::mt19937&) -> std::uint8_t { return (x + 2 * y) / 9 % 5 * 50; }},
        {"lone pixels on black",
         [](int, int, std::mt19937& r) -> std::uint8_t { return r() % 23 == 0 ? static_cast<std::uint8_t>(r()) : 0; }},
        {"noise", [](int, int, std::mt19937& r) -> std::uint8_t { return static_cast<std::uint8_t>(r() % 6); }},
    };
    const pc::PixelBox boxes[] = {pc::fitPixelBox(900, 600, 0), pc::fitPixelBox(1260, 990, 0),
                                  pc::fitPixelBox(800, 456, 0), pc::fitPixelBox(321, 247, 0)};
    for (const Case& c : pictures) {
        TestPicture p = randomPicture(random);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) p.pixels[y * W + x] = c.pixel(x, y, random);
        for (const pc::PixelBox& box : boxes)
            expectDrawnExactly(p, box, std::string(c.what) + " at scale " + std::to_string(box.scale));
    }
}

TEST(SixelEncoder, OnlyChangedBandsSentAndTheyMendThePicture) {
    std::mt19937 random(5);
    const pc::PixelBox box = pc::fitPixelBox(900, 600, 0);  // 640 x 480 at 130, 60
    TestPicture first = randomPicture(random), second = first;
    struct Change {
        int row;
    } changes[] = {{0}, {57}, {199}};
    for (const Change& change : changes) second.pixels[change.row * W + 100] ^= 1;
    std::string full, changed, none;
    pc::encodeSixel(first.picture(), nullptr, box, full);
    const pc::Picture shown = first.picture();
    pc::encodeSixel(second.picture(), &shown, box, changed);
    EXPECT_LT(changed.size() * 10, full.size());  // three picture rows: a few bands of 80
    SixelScreen screen(box.left + box.width, box.top + box.height);
    screen.draw(full);
    screen.draw(changed);
    expectShows(screen, second, box, "changed bands");
    expectColours(screen, second);
    pc::encodeSixel(first.picture(), &shown, box, none);
    EXPECT_EQ(none, "");
    // New colours: everything again, in them.
    TestPicture recoloured = first;
    recoloured.colours[0] ^= 4;
    std::string all;
    pc::encodeSixel(recoloured.picture(), &shown, box, all);
    SixelScreen fresh(box.left + box.width, box.top + box.height);
    fresh.draw(all);
    expectShows(fresh, recoloured, box, "new colours");
    expectColours(fresh, recoloured);
}

TEST(PixelBox, WholePixelsAcrossRowsStretchedToFourByThree) {
    struct Case {
        int windowWidth, windowHeight, maxScale;
        pc::PixelBox box;
        int extent = 0;  // the largest image, from the window's corner
    } cases[] = {
        {1260, 990, 0, {310, 255, 640, 480, 2}, 1000},  // 960 x 720 would end past xterm's 1000
        {1196, 900, 0, {278, 210, 640, 480, 2}, 1000},
        {1000, 800, 0, {20, 40, 960, 720, 3}, 1000},
        {2200, 1500, 0, {20, 140, 960, 720, 3}, 1000},  // no room to centre: centred where images reach
        {900, 600, 0, {130, 60, 640, 480, 2}},
        {1260, 990, 0, {150, 135, 960, 720, 3}},
        {1260, 990, 2, {310, 255, 640, 480, 2}},
        {800, 456, 0, {240, 108, 320, 240, 1}},
        {300, 200, 0, {17, 0, 266, 200, 0}},  // smaller than 320 x 240: scaled down, still 4:3
    };
    for (const Case& c : cases) {
        const pc::PixelBox box = pc::fitPixelBox(c.windowWidth, c.windowHeight, c.maxScale, c.extent, c.extent);
        EXPECT_EQ(box.left, c.box.left) << c.windowWidth;
        EXPECT_EQ(box.top, c.box.top) << c.windowWidth;
        EXPECT_EQ(box.width, c.box.width) << c.windowWidth;
        EXPECT_EQ(box.height, c.box.height) << c.windowWidth;
        EXPECT_EQ(box.scale, c.box.scale) << c.windowWidth;
    }
    // Scale 2: each picture row 2 or 3 rows (1.2 on average), each column 2.
    const pc::PixelBox box = pc::fitPixelBox(900, 600, 0);
    std::vector<int> rows(H), columns(W);
    for (int y = 0; y < box.height; ++y) ++rows[pc::boxPictureRow(box, y)];
    for (int x = 0; x < box.width; ++x) ++columns[pc::boxPictureColumn(box, x)];
    for (int n : rows) EXPECT_TRUE(n == 2 || n == 3);
    for (int n : columns) EXPECT_EQ(n, 2);
}

}  // namespace
