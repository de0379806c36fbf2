// The column model on its own: the outline tables, one row's turn and sway,
// and the spans a row hands on, recorded instead of drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/column.h"
#include "render/render_state.h"

namespace {

struct Span {
    std::int32_t row, x0, u0, light0, depth0, x1, u1, light1, depth1;
};

std::vector<Span> recorded;

void record(std::int32_t row, std::int32_t x0, std::int32_t u0, std::int32_t light0, std::int32_t depth0,
            std::int32_t x1, std::int32_t u1, std::int32_t light1, std::int32_t depth1) {
    recorded.push_back({row, x0, u0, light0, depth0, x1, u1, light1, depth1});
}

std::vector<Span> spansOfFrame(std::int64_t t) {
    recorded.clear();
    const ColumnMotion motion = columnMotion(t);
    for (int y = 0; y < kColumnRows; ++y) emitRow(y, transformRow(rowPose(motion, y), y), record);
    return recorded;
}

class Column : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildColumnTables(); }
};

TEST_F(Column, OutlineIsAnEllipseOf32By96) {
    struct Case {
        int point;
        float x, y;
    };
    // Where cos or sin of the float angle is not exactly 0, the offset is a
    // few millionths of a pixel.
    const Case cases[] = {{0, 32, 0}, {8, 0, 96}, {16, -32, 0}, {24, 0, -96}};
    for (const Case& c : cases) {
        for (int r : {0, 1, 100, 199}) {
            SCOPED_TRACE(testing::Message() << "point " << c.point << " row " << r);
            EXPECT_NEAR(profile[r][c.point][0], c.x, 1e-5);
            EXPECT_NEAR(profile[r][c.point][1], c.y, 1e-4);
        }
    }
    EXPECT_EQ(profile[0][0][0], 32.0f);
    EXPECT_EQ(profile[0][8][1], 96.0f);
    EXPECT_EQ(profile[0][16][0], -32.0f);
    EXPECT_EQ(profile[0][24][1], -96.0f);
}

TEST_F(Column, EveryRowHoldsTheSameOutline) {
    for (int r = 1; r < kColumnRows; ++r) {
        for (int i = 0; i < kOutlinePoints; ++i) {
            for (int c = 0; c < 2; ++c) {
                ASSERT_EQ(profile[r][i][c], profile[0][i][c]) << r << " " << i;
                ASSERT_EQ(tangents[r][i][c], tangents[0][i][c]) << r << " " << i;
            }
        }
    }
}

TEST_F(Column, TangentsAreUnitChordsFromNeighbourToNeighbour) {
    for (int i = 0; i < kOutlinePoints; ++i) {
        SCOPED_TRACE(i);
        const int prev = (i + 31) % 32;
        const int next = (i + 1) % 32;
        const double dx = profile[0][next][0] - profile[0][prev][0];
        const double dy = profile[0][next][1] - profile[0][prev][1];
        const double length = std::hypot(dx, dy);
        EXPECT_NEAR(tangents[0][i][0], dx / length, 1e-6);
        EXPECT_NEAR(tangents[0][i][1], dy / length, 1e-6);
    }
    // Point 0 lies on the right of the axis, where the outline runs along the view.
    EXPECT_NEAR(tangents[0][0][1], 1.0, 1e-6);
    EXPECT_NEAR(tangents[0][8][0], -1.0, 1e-6);
}

TEST_F(Column, AtTimeZeroEveryRowIsTurnedByTwoPiAsFloat) {
    const ColumnMotion motion = columnMotion(0);
    for (int y = 0; y < kColumnRows; ++y) {
        const RowPose pose = rowPose(motion, y);
        ASSERT_EQ(static_cast<double>(pose.theta), 6.2831854820251465) << y;
        ASSERT_EQ(pose.ca, 256.0f) << y;
        ASSERT_NEAR(pose.sa, 4.476e-05, 0.001e-05) << y;
    }
}

// The row's own factors come from tables and the time factors are worked out
// once a frame; every row must still come out as the formula taken whole.
TEST_F(Column, RowPoseIsTheFormulaTakenWholeForEveryRow) {
    const auto direct = [](std::int64_t t, int y) {
        const long double T = static_cast<long double>(t);
        const long double Y = static_cast<long double>(y);
        const long double spin = static_cast<double>(T / 1948613);
        const long double twist = static_cast<long double>(std::cos(static_cast<double>(T / 3179640))) *
                                  static_cast<long double>(std::cos(static_cast<double>(-Y / 193))) *
                                  static_cast<long double>(std::sin(static_cast<double>(T / 2714147)));
        RowPose pose;
        pose.theta = static_cast<float>((twist + 1) * static_cast<long double>(6.283185307179586) + spin);
        pose.ca = static_cast<float>(256 * static_cast<long double>(std::cos(static_cast<double>(pose.theta))));
        pose.sa = static_cast<float>(256 * static_cast<long double>(std::sin(static_cast<double>(pose.theta))));
        pose.centre = static_cast<std::int32_t>(
            10240 * static_cast<long double>(std::cos(static_cast<double>(T / 2945174))) *
                static_cast<long double>(std::sin(static_cast<double>(Y / 59))) +
            40960);
        return pose;
    };
    for (std::int64_t t : {std::int64_t{0}, std::int64_t{1}, std::int64_t{4626302}, std::int64_t{29901292},
                           std::int64_t{-5965900}, std::int64_t{1} << 40}) {
        const ColumnMotion motion = columnMotion(t);
        for (int y = 0; y < kColumnRows; ++y) {
            const RowPose expected = direct(t, y);
            const RowPose pose = rowPose(motion, y);
            ASSERT_EQ(pose.theta, expected.theta) << "t = " << t << ", row " << y;
            ASSERT_EQ(pose.ca, expected.ca) << "t = " << t << ", row " << y;
            ASSERT_EQ(pose.sa, expected.sa) << "t = " << t << ", row " << y;
            ASSERT_EQ(pose.centre, expected.centre) << "t = " << t << ", row " << y;
        }
    }
}

TEST_F(Column, AtTimeZeroTheSwayFollowsTheRow) {
    struct Case {
        int row;
        std::int32_t centre;
    };
    const Case cases[] = {{0, 40960}, {59, 49576}, {92, 51199}, {93, 51199}, {199, 38612}};
    const ColumnMotion motion = columnMotion(0);
    for (const Case& c : cases) EXPECT_EQ(rowPose(motion, c.row).centre, c.centre) << "row " << c.row;
}

TEST_F(Column, AtTimeZeroRowZeroPointZeroFacesTheViewerSideways) {
    const RowPoints points = transformRow(rowPose(columnMotion(0), 0), 0);
    EXPECT_EQ(points.pointX[0], 49152);
    EXPECT_EQ(points.pointDepth[0], 0);
    EXPECT_EQ(points.pointLight[0], 0x1000000);
    // Point 8, straight toward the far side, lies on the axis, 96 pixels away.
    EXPECT_EQ(points.pointX[8] >> 8, 160);
    EXPECT_EQ(points.pointDepth[8], 96 * 256 - 1);
}

TEST_F(Column, EdgesRunFromPointToNextPointAndTheLastClosesTheOutline) {
    const std::int64_t t = 5 * 1193180 + 12345;
    const std::vector<Span> spans = spansOfFrame(t);
    ASSERT_EQ(spans.size(), 200u * 32u);
    const ColumnMotion motion = columnMotion(t);
    for (int y : {0, 77, 199}) {
        const RowPoints points = transformRow(rowPose(motion, y), y);
        for (int k = 0; k < 32; ++k) {
            const Span& s = spans[static_cast<std::size_t>(y * 32 + k)];
            const int j = (k + 1) % 32;
            SCOPED_TRACE(testing::Message() << "row " << y << " edge " << k);
            EXPECT_EQ(s.row, y);
            EXPECT_EQ(s.x0, points.pointX[k] >> 8);
            EXPECT_EQ(s.x1, points.pointX[j] >> 8);
            EXPECT_EQ(s.u0, k << 20);
            EXPECT_EQ(s.u1, (k + 1) << 20);
            EXPECT_EQ(s.light0, points.pointLight[k]);
            EXPECT_EQ(s.light1, points.pointLight[j]);
            EXPECT_EQ(s.depth0, points.pointDepth[k] + 0xC000);
            EXPECT_EQ(s.depth1, points.pointDepth[j] + 0xC000);
        }
        const Span& last = spans[static_cast<std::size_t>(y * 32 + 31)];
        EXPECT_EQ(last.u0, 31 << 20);
        EXPECT_EQ(last.u1, 32 << 20);
        EXPECT_EQ(last.x1, points.pointX[0] >> 8);
    }
}

// Over minutes of animation every span stays inside the row, every depth
// within the outline's half-depth of the bias, every light on ramp 128..384.
TEST_F(Column, SpansStayWithinTheirRangesOverTime) {
    std::int32_t lowestX = 1000, highestX = -1000;
    bool faced = false;
    for (std::int64_t t = 0; t < 600LL * 1193180; t += 1193180 * 2 + 9973) {
        for (const Span& s : spansOfFrame(t)) {
            lowestX = std::min({lowestX, s.x0, s.x1});
            highestX = std::max({highestX, s.x0, s.x1});
            for (std::int32_t depth : {s.depth0, s.depth1}) {
                ASSERT_GE(depth, 0xC000 - 96 * 256) << t;
                ASSERT_LE(depth, 0xC000 + 96 * 256) << t;
            }
            for (std::int32_t light : {s.light0, s.light1}) {
                ASSERT_GE(light, 128 << 16) << t;
                ASSERT_LE(light, 384 << 16) << t;
            }
            faced = faced || s.x0 < s.x1;
        }
    }
    EXPECT_GE(lowestX, 24);
    EXPECT_LE(highestX, 296);
    // ...and the sweep does come close to both ends.
    EXPECT_LE(lowestX, 26);
    EXPECT_GE(highestX, 294);
    EXPECT_TRUE(faced);
}

// Far from time zero the long double keeps the tick count exact and the
// argument rounding is the only one: two ticks apart stay distinct times.
TEST_F(Column, TimeIsTakenExactlyAtLargeTickCounts) {
    const std::int64_t t = (std::int64_t{1} << 62) + 1;
    const ColumnMotion a = columnMotion(t);
    EXPECT_EQ(a.spin, static_cast<long double>(static_cast<double>(static_cast<long double>(t) / 1948613)));
    const ColumnMotion negative = columnMotion(-1193180);
    const ColumnMotion positive = columnMotion(1193180);
    EXPECT_EQ(negative.spin, -positive.spin);
    EXPECT_EQ(negative.twistA, positive.twistA);
    EXPECT_EQ(negative.twistB, -positive.twistB);
}

}  // namespace
