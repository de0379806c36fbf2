#pragma once
// The main of a seed maker: writes each named seed into the folder given,
// or says how it is used.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using Seeds = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// `usage` is the line --help prints; each seed goes to DIR/name + suffix.
inline int writeSeedCorpus(int argc, char** argv, const char* tool, const char* usage, const Seeds& seeds,
                           const char* suffix) {
    if (argc != 2 || argv[1][0] == '-') {
        const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
        std::fprintf(help ? stdout : stderr, "usage: %s\n", usage);
        return help ? 0 : 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    for (const auto& [name, bytes] : seeds) {
        const std::string path = std::string(argv[1]) + "/" + name + suffix;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        bool written = out != nullptr && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size());
        if (out != nullptr && std::fclose(out) != 0) written = false;
        if (!written) {
            std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
            std::remove(path.c_str());
            return 2;
        }
    }
    return 0;
}
