// The committed seed corpus of the texture fuzz target is what the fixture
// code makes today, file for file and byte for byte.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "texture_test_support.h"

using namespace texture_test;

namespace {

std::map<std::string, std::vector<std::uint8_t>> filesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

class FuzzSeeds : public ScratchFolder {};

TEST_F(FuzzSeeds, CommittedCorpusIsWhatTheFixtureCodeMakes) {
    ASSERT_EQ(std::system(MAKE_FUZZ_SEEDS_PATH " made"), 0);
    const auto made = filesIn("made");
    const auto committed = filesIn(VORMISTALE_SOURCE_DIR "/fuzz/corpus");
    for (const auto& [name, bytes] : made) {
        auto found = committed.find(name);
        if (found == committed.end()) {
            ADD_FAILURE() << name << " is not committed (run make-fuzz-seeds fuzz/corpus)";
        } else {
            EXPECT_TRUE(found->second == bytes) << name << " differs from what the fixture code makes";
        }
    }
    for (const auto& [name, bytes] : committed)
        EXPECT_TRUE(made.count(name) == 1) << name << " is committed but no longer made";
}

}  // namespace
