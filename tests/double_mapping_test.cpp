// The two ways the video window's memory is mapped twice: the mremap copy the
// PC uses where it can, and the System V segment it falls back to where it
// cannot (under qemu-user). Each must give two views of the same bytes, each
// view shut on its own, under any file-size limit, and leave nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <unistd.h>

#include "platform/pc/double_mapping.h"

namespace {

constexpr std::size_t kSize = 0x10000;

struct Way {
    const char* name;
    pc::DoubleMapping (*map)(std::size_t);
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

class DoubleMappingTest : public testing::TestWithParam<Way> {};

TEST_P(DoubleMappingTest, BothViewsHoldTheSameBytes) {
    const pc::DoubleMapping views = GetParam().map(kSize);
    ASSERT_NE(views.first, nullptr) << views.failure;
    ASSERT_NE(views.first, views.second);
    views.first[0] = 1;
    views.first[kSize - 1] = 42;
    views.second[4711] = 7;
    EXPECT_EQ(views.second[0], 1);
    EXPECT_EQ(views.second[kSize - 1], 42);
    EXPECT_EQ(views.first[4711], 7);
}

TEST_P(DoubleMappingTest, OneViewShutLeavesTheOtherOpen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const pc::DoubleMapping views = GetParam().map(kSize);
    ASSERT_NE(views.first, nullptr) << views.failure;
    ASSERT_EQ(mprotect(views.second, kSize, PROT_NONE), 0);
    views.first[100] = 9;
    EXPECT_EQ(views.first[100], 9);
    volatile std::uint8_t* shut = views.second;
    EXPECT_DEATH(shut[100] = 1, "");
}

// `ulimit -f 1` sets the hard limit too: nothing may grow a file to map it.
[[noreturn]] void mapUnderAOneKilobyteFileLimit(const Way& way) {
    const rlimit oneKilobyte{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &oneKilobyte);
    const pc::DoubleMapping views = way.map(kSize);
    if (!views.first) std::exit(1);
    views.first[kSize - 1] = 42;
    std::exit(views.second[kSize - 1] == 42 ? 0 : 2);
}

TEST_P(DoubleMappingTest, MapsUnderASmallFileSizeLimit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(mapUnderAOneKilobyteFileLimit(GetParam()), testing::ExitedWithCode(0), "");
}

// The System V segments this process made that are not yet marked for
// removal: each would stay in the system (`ipcs -m`) after the process ends.
int keptSegments() {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);  // the heading
    int kept = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key, id, size, creator;
        unsigned mode;
        fields >> key >> id >> std::oct >> mode >> std::dec >> size >> creator;
        if (creator == getpid() && !(mode & SHM_DEST)) ++kept;
    }
    return kept;
}

TEST_P(DoubleMappingTest, NothingOutlivesTheProcess) {
    const pc::DoubleMapping views = GetParam().map(kSize);
    ASSERT_NE(views.first, nullptr) << views.failure;
    EXPECT_EQ(keptSegments(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, DoubleMappingTest,
                         testing::Values(Way{"Remap", pc::mapTwiceByRemap}, Way{"Segment", pc::mapTwiceBySegment},
                                         Way{"FirstThatWorks", pc::mapTwice}),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

}  // namespace
