// vormistale-shot: writes the frames the demo draws, as 320 x 200 palette PNGs.
//
//   vormistale-shot TICKS OUT.png           the frame at elapsed time TICKS
//   vormistale-shot --frames N --fps F DIR  N frames at F a second from time 0,
//                                           as DIR/frame-00000.png and on
//
// The scene is built from "texture.png" in the current directory, exactly as
// the demo builds it, and drawn with the demo's own frame steps; no display is
// opened. Each PNG holds the back buffer's palette indices unchanged, with the
// palette as the colour registers show it.
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "app/palette_png.h"
#include "app/scene.h"
#include "display/screen.h"
#include "platform/pc/colour_registers.h"
#include "platform/presenter.h"
#include "platform/pc/vga.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 1193180;
constexpr const char* kUsage = "usage: vormistale-shot TICKS OUT.png | vormistale-shot --frames N --fps F DIR";

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "vormistale-shot: %s\n", why.c_str());
    std::exit(2);
}

std::optional<std::int64_t> parseInteger(const char* text) {
    // strtoll would also take leading blanks; a count is digits with an optional sign
    if (!*text || std::isspace(static_cast<unsigned char>(*text))) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (errno == ERANGE || *end != '\0') return std::nullopt;
    return value;
}

std::int64_t parseCount(const char* what, const char* text, std::int64_t lowest, std::int64_t highest) {
    const auto value = parseInteger(text);
    if (!value || *value < lowest || *value > highest) {
        fail(std::string(what) + " must be a whole number from " + std::to_string(lowest) + " to " +
             std::to_string(highest) + ", not '" + text + "' (" + kUsage + ")");
    }
    return *value;
}

void writeFrame(std::int64_t t, const std::string& path, const std::uint8_t* rgb) {
    prepareFrame(t);
    screen->clear();
    drawScene(t);
    const std::string error = writePalettePng(path.c_str(), screen->buffer, 320, 200, rgb);
    if (!error.empty()) fail("cannot write " + path + ": " + error);
}

struct Request {
    bool series = false;
    std::int64_t ticks = 0;  // one frame
    std::string out;         // its file, or the series' folder
    std::int64_t frames = 0;
    std::int64_t fps = 0;
};

Request parseArguments(int argc, char** argv) {
    Request request;
    if (argc == 3) {
        const auto ticks = parseInteger(argv[1]);
        if (!ticks) fail(std::string("TICKS must be a signed 64-bit whole number, not '") + argv[1] + "' (" + kUsage + ")");
        request.ticks = *ticks;
        request.out = argv[2];
        return request;
    }
    if (argc == 6 && std::strcmp(argv[1], "--frames") == 0 && std::strcmp(argv[3], "--fps") == 0) {
        request.series = true;
        request.frames = parseCount("N", argv[2], 1, 10000000);
        request.fps = parseCount("F", argv[4], 1, kTicksPerSecond);
        request.out = argv[5];
        return request;
    }
    fail(kUsage);
}

void prepareFolder(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error || !std::filesystem::is_directory(dir)) {
        fail("cannot write into " + dir + ": " + (error ? error.message() : "not a folder"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Request request = parseArguments(argc, argv);
    if (request.series) prepareFolder(request.out);

    pc::usePresenter(pc::openHeadlessPresenter());
    createScene();
    screen = new Screen();
    uploadPalette();
    std::uint8_t rgb[768];  // the colour registers as the monitor shows them
    pc::displayedColours(rgb);

    if (request.series) {
        for (std::int64_t i = 0; i < request.frames; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%05" PRId64 ".png", i);
            writeFrame(i * kTicksPerSecond / request.fps, request.out + "/" + name, rgb);
        }
    } else {
        writeFrame(request.ticks, request.out, rgb);
    }

    delete screen;
    screen = nullptr;
    destroyScene();
    return 0;
}
