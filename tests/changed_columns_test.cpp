#include "platform/window/changed_columns.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The same, one byte at a time.
pc::ChangedColumns plainChangedColumns(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
    const int width = static_cast<int>(before.size());
    int left = 0;
    while (left < width && before[left] == after[left]) ++left;
    if (left == width) return {0, 0};
    int right = width;
    while (before[right - 1] == after[right - 1]) --right;
    return {left, right};
}

TEST(ChangedColumns, FindsTheFirstAndLastDifferenceWhereverTheyFall) {
    struct Case {
        const char* name;
        std::vector<int> changed;  // columns of a 320-byte row that differ
        int left, right;
    };
    const Case cases[] = {
        {"the same row", {}, 0, 0},
        {"only the first byte", {0}, 0, 1},
        {"only the last byte", {319}, 319, 320},
        {"the last byte of a word and the first of the next", {7, 8}, 7, 9},
        {"both ends", {0, 319}, 0, 320},
        {"inside one word", {42}, 42, 43},
        {"far apart", {13, 200}, 13, 201},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> before(320, 5), after = before;
        for (int x : c.changed) after[x] = 6;
        const pc::ChangedColumns got = pc::changedColumns(before.data(), after.data(), 320);
        EXPECT_EQ(got.left, c.left) << c.name;
        EXPECT_EQ(got.right, c.right) << c.name;
    }
}

// Widths that are not whole words, and random rows with few differences.
TEST(ChangedColumns, AgreesWithTheByteByByteSearch) {
    std::mt19937 draw(17);
    for (int width : {1, 7, 8, 9, 15, 16, 17, 63, 320}) {
        for (int round = 0; round < 200; ++round) {
            std::vector<std::uint8_t> before(width), after;
            for (auto& b : before) b = static_cast<std::uint8_t>(draw());
            after = before;
            for (int k = static_cast<int>(draw() % 3); k > 0; --k) after[draw() % width] ^= 1 + draw() % 255;
            const pc::ChangedColumns want = plainChangedColumns(before, after);
            const pc::ChangedColumns got = pc::changedColumns(before.data(), after.data(), width);
            ASSERT_EQ(got.left, want.left) << "width " << width << ", round " << round;
            ASSERT_EQ(got.right, want.right) << "width " << width << ", round " << round;
        }
    }
}

}  // namespace
