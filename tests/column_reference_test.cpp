// The column against the plain model kept in reference_column.cpp: the
// tables exactly, every row of every point over thousands of times, random
// poses and motions beyond the times, and whole frames drawn both ways.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <random>
#include <vector>

#include "app/scene.h"
#include "display/screen.h"
#include "platform/pc/vga.h"
#include "platform/presenter.h"
#include "reference_column.h"
#include "render/column.h"
#include "render/render_state.h"
#include "render/span.h"
#include "scene_support.h"

#if VORMISTALE_X87_LONG_DOUBLE

namespace {

constexpr std::int64_t kSecond = 1193180;

// Thousands of consecutive frames and ticks from 0, the texture scroll's
// step, an hour, and far times either side of 0.
std::vector<std::int64_t> testedTimes() {
    std::vector<std::int64_t> times;
    for (std::int64_t frame = 0; frame < 4000; ++frame) times.push_back(frame * kSecond / 70);
    for (std::int64_t t = 1; t < 300; ++t) times.push_back(t);
    for (std::int64_t t : {31455, 31456, 62911, 62912}) times.push_back(t);  // either side of a texture scroll step
    for (std::int64_t base : {std::int64_t{31455}, 3600 * kSecond, (std::int64_t{1} << 32) + 12345,
                              (std::int64_t{1} << 40) + 6789, (std::int64_t{1} << 62) + 1, -kSecond}) {
        for (std::int64_t t = base; t < base + 200 * 17045; t += 17045) times.push_back(t);
    }
    std::mt19937_64 random(11);
    for (int i = 0; i < 1500; ++i) times.push_back(static_cast<std::int64_t>(random()) >> (random() % 64));
    return times;
}

reference::Motion asReference(const ColumnMotion& m) { return {m.spin, m.twistA, m.twistB, m.swayTime}; }

void expectSamePoints(const RowPoints& got, const reference::Points& expected, const char* what, std::int64_t t,
                      int y) {
    for (int k = 0; k < 32; ++k) {
        ASSERT_EQ(got.pointX[k], expected.x[k]) << what << " " << t << ", row " << y << ", point " << k;
        ASSERT_EQ(got.pointDepth[k], expected.depth[k]) << what << " " << t << ", row " << y << ", point " << k;
        ASSERT_EQ(got.pointLight[k], expected.light[k]) << what << " " << t << ", row " << y << ", point " << k;
    }
}

void expectSamePose(const RowPose& got, const reference::Pose& expected, const char* what, std::int64_t i, int y) {
    ASSERT_EQ(got.theta, expected.theta) << what << " " << i << ", row " << y;
    ASSERT_EQ(got.ca, expected.ca) << what << " " << i << ", row " << y;
    ASSERT_EQ(got.sa, expected.sa) << what << " " << i << ", row " << y;
    ASSERT_EQ(got.centre, expected.centre) << what << " " << i << ", row " << y;
}

class ColumnAgainstReference : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildColumnTables(); }
};

TEST_F(ColumnAgainstReference, TablesAreExactlyTheModels) {
    const reference::Tables& model = reference::tables();
    for (int r = 0; r < kColumnRows; ++r) {
        for (int i = 0; i < kOutlinePoints; ++i) {
            for (int c = 0; c < 2; ++c) {
                ASSERT_EQ(profile[r][i][c], model.profile[i][c]) << "profile row " << r << " point " << i;
                ASSERT_EQ(tangents[r][i][c], model.tangents[i][c]) << "tangent row " << r << " point " << i;
            }
        }
    }
}

TEST_F(ColumnAgainstReference, EveryRowOfEveryTestedTimeIsTheModels) {
    int factorsDiffer = 0;
    const std::vector<std::int64_t> times = testedTimes();
    for (std::int64_t t : times) {
        const ColumnMotion motion = columnMotion(t);
        const reference::Motion model = reference::motion(t);
        ASSERT_EQ(motion.spin, model.spin) << t;
        // The library's sine and cosine may be another double; the rows must not care.
        factorsDiffer += (motion.twistA != model.twistA) + (motion.twistB != model.twistB) +
                         (motion.swayTime != model.swayTime);
        for (int y = 0; y < kColumnRows; ++y) {
            const RowPose pose = rowPose(motion, y);
            const reference::Pose expected = reference::pose(model, y);
            expectSamePose(pose, expected, "t =", t, y);
            expectSamePoints(transformRow(pose, y), reference::points(expected), "t =", t, y);
        }
    }
    std::cout << "time factors from the C library another double: " << factorsDiffer << " of " << 3 * times.size()
              << "\n";
}

// Beyond the times: random turns, including the exact ones (ca = 256 at
// time 0) and short floats that make sums land on integers.
TEST_F(ColumnAgainstReference, EveryPointOfRandomPosesIsTheModels) {
    std::mt19937_64 random(12);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (int i = 0; i < 100000; ++i) {
        RowPose pose{};
        pose.centre = 30000 + static_cast<std::int32_t>(random() % 22000);
        switch (i % 4) {
            case 0: pose.ca = 256 * unit(random), pose.sa = 256 * unit(random); break;
            case 1: pose.ca = static_cast<float>(static_cast<int>(random() % 513) - 256) / 4, pose.sa = std::sqrt(65536 - pose.ca * pose.ca); break;
            case 2: pose.ca = 256, pose.sa = std::ldexp(unit(random), -static_cast<int>(random() % 30)); break;
            default: pose.ca = std::ldexp(unit(random), -static_cast<int>(random() % 30)), pose.sa = 256 * unit(random); break;
        }
        if (random() % 2) std::swap(pose.ca, pose.sa);
        const int y = static_cast<int>(random() % kColumnRows);
        expectSamePoints(transformRow(pose, y), reference::points({pose.theta, pose.ca, pose.sa, pose.centre}),
                         "pose", i, y);
    }
}

// Random motions: any mix of the time factors, exact ones among them, spins
// that cancel the turn, and spins that put one row's theta or centre right
// on a rounding boundary, where only the exact steps can tell.
TEST_F(ColumnAgainstReference, EveryRowOfRandomMotionsIsTheModels) {
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> unit(-1, 1);
    auto factor = [&] {
        const int pick = static_cast<int>(random() % 8);
        return pick == 0 ? 0.0 : pick == 1 ? 1.0 : pick == 2 ? -1.0 : unit(random);
    };
    const reference::Tables& model = reference::tables();
    for (int i = 0; i < 20000; ++i) {
        ColumnMotion motion{};
        motion.twistA = factor(), motion.twistB = factor(), motion.swayTime = factor();
        // Not row 157: its sin(157 / 59) is one of the C library's values one unit off.
        int steered = 1 + static_cast<int>(random() % (kColumnRows - 1));
        if (steered == 157) steered = 156;
        const double turn =
            (motion.twistA * static_cast<double>(model.rowTwist[steered]) * motion.twistB + 1) * 6.283185307179586;
        switch (i % 5) {
            case 0: motion.spin = std::ldexp(unit(random), static_cast<int>(random() % 43)); break;
            case 1: motion.spin = -6.283185307179586 * (1 + motion.twistA * motion.twistB * unit(random)); break;
            case 2: {  // theta halfway between two floats
                const float f = static_cast<float>(std::ldexp(unit(random), static_cast<int>(random() % 40)));
                const double halfway = (static_cast<double>(f) + std::nextafter(f, 2 * f)) / 2;
                motion.spin = halfway - turn;
                break;
            }
            case 3: {  // the centre's sum on an integer
                const double sway = static_cast<double>(model.rowSway[steered]);
                motion.spin = unit(random) * 20;
                motion.swayTime = (std::floor(unit(random) * 10240 * sway) + 0.0) / (10240 * sway);
                break;
            }
            default: motion.spin = unit(random) * 20; break;
        }
        const reference::Motion expectedMotion = asReference(motion);
        for (int y = static_cast<int>(random() % 8); y < kColumnRows; y += 8) {
            for (int row : {y, steered}) {
                expectSamePose(rowPose(motion, row), reference::pose(expectedMotion, row), "motion", i, row);
            }
        }
    }
}

// Whole frames: the scene's own drawing against the model's points drawn
// through the same spans.
TEST(ColumnFramesAgainstReference, FramesAreTheModelsFrames) {
    scene_support::WorkingFolder folder;  // the built-in texture
    pc::usePresenter(pc::openHeadlessPresenter());
    createScene();
    screen = new Screen();
    std::vector<std::uint8_t> drawn(64000);
    std::mt19937_64 random(14);
    for (int i = 0; i < 300; ++i) {
        const std::int64_t t = i < 200 ? i * 31456 / 3 : static_cast<std::int64_t>(random()) >> (random() % 64);
        prepareFrame(t);
        screen->clear();
        drawScene(t);
        std::memcpy(drawn.data(), screen->buffer, drawn.size());
        prepareFrame(t);
        screen->clear();
        const reference::Motion model = reference::motion(t);
        for (int y = 0; y < kColumnRows; ++y) {
            const reference::Points p = reference::points(reference::pose(model, y));
            RowPoints points;
            std::memcpy(points.pointX, p.x, sizeof p.x);
            std::memcpy(points.pointDepth, p.depth, sizeof p.depth);
            std::memcpy(points.pointLight, p.light, sizeof p.light);
            emitRow(y, points, drawSpan);
        }
        ASSERT_EQ(std::memcmp(drawn.data(), screen->buffer, drawn.size()), 0) << "t = " << t;
    }
    delete screen;
    screen = nullptr;
    destroyScene();
}

}  // namespace

#endif
