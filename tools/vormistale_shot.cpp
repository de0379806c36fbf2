// vormistale-shot: writes the frames the demo draws, as 320 x 200 palette PNGs
// or as an animated GIF.
//
//   vormistale-shot TICKS OUT.png           the frame at elapsed time TICKS
//   vormistale-shot --frames N --fps F DIR  N frames at F a second from time 0,
//                                           as DIR/frame-00000.png and on
//   vormistale-shot --gif SECONDS OUT.gif [--from TICKS] [--delay CS]
//                                           a clip at the demo's own speed
//
// OUT may be "-" for the standard output. A file that is replaced appears
// whole or not at all, and nothing but a plain file is ever replaced
// (output/output_file.h).
//
// The scene is built from "texture.png" in the current directory, exactly as
// the demo builds it, and drawn with the demo's own frame steps; no display is
// opened. Each file holds the back buffer's palette indices unchanged, with the
// palette as the colour registers show it.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/palette_png.h"
#include "app/scene.h"
#include "capture/gif_clip.h"
#include "display/screen.h"
#include "output/ending_signals.h"
#include "output/output_file.h"
#include "platform/pc/colour_registers.h"
#include "platform/pc/vga.h"
#include "platform/presenter.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 1193180;
constexpr const char* kUsage =
    "usage: vormistale-shot TICKS OUT.png | --frames N --fps F DIR | --gif SECONDS OUT.gif [--from TICKS] [--delay CS]"
    " (--help for more)";
constexpr const char* kHelp =
    "usage: vormistale-shot TICKS OUT.png\n"
    "       vormistale-shot --frames N --fps F DIR\n"
    "       vormistale-shot --gif SECONDS OUT.gif [--from TICKS] [--delay CS]\n"
    "\n"
    "Writes the frames the demo draws, without opening a display, with texture.png\n"
    "from the current directory or the built-in texture. Time is in ticks,\n"
    "1193180 a second.\n"
    "\n"
    "  TICKS OUT.png           the frame at elapsed time TICKS, as a 320 x 200\n"
    "                          palette PNG\n"
    "  --frames N --fps F DIR  N frames at F a second from time 0:\n"
    "                          DIR/frame-00000.png, DIR/frame-00001.png, ...\n"
    "  --gif SECONDS OUT.gif   an animated GIF of SECONDS (up to 3600, at most two\n"
    "                          decimals) that loops, in the demo's exact colours\n"
    "                          and at its own speed\n"
    "  --from TICKS            the clip starts at TICKS instead of 0\n"
    "  --delay CS              centiseconds a frame, 2 (50 a second) to 65535\n"
    "  --help                  this text\n"
    "\n"
    "OUT - writes to standard output. An existing file at OUT is replaced only\n"
    "once the new one is whole; a link is followed and the file it points to is\n"
    "replaced. A terminal, pipe or device is written to as it is, never replaced.\n"
    "DIR is made if it is missing, but not the folders above it.\n"
    "\n"
    "Bad arguments or a place that cannot be written: one line on the error\n"
    "output, status 2. A write that fails on the way (a full disk): one line,\n"
    "status 1. Either way, and on Ctrl-C, no unfinished file is left behind.\n";

constexpr int kBadUse = 2, kWriteFailed = 1;

[[noreturn]] void fail(const std::string& why, int status = kBadUse) {
    std::fprintf(stderr, "vormistale-shot: %s\n", why.c_str());
    std::exit(status);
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

const std::uint8_t* drawFrame(std::int64_t t) {
    prepareFrame(t);
    screen->clear();
    drawScene(t);
    return screen->buffer;
}

// Writes through `write`: a file that is replaced appears whole or not at all
// (output_file.h), so a failure or an interruption leaves any earlier file at
// the path as it was.
void writeOut(const std::string& path, const std::function<std::string(std::FILE*)>& write) {
    bool placeFailed = false;
    const std::string error = writeOutput(path, write, placeFailed);
    if (!error.empty()) fail("cannot write " + path + ": " + error, placeFailed ? kBadUse : kWriteFailed);
}

void writeFrame(std::int64_t t, const std::string& path, const std::uint8_t* rgb) {
    writeOut(path, [&](std::FILE* file) { return encodePalettePng(file, drawFrame(t), 320, 200, rgb); });
}

// SECONDS as centiseconds: digits with at most two decimals, e.g. "4", "0.5", "2.25".
std::optional<std::int64_t> parseCentiseconds(const char* text) {
    std::int64_t whole = 0, fraction = 0;
    int digits = 0, decimals = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)) && digits < 9; ++text, ++digits) whole = whole * 10 + (*text - '0');
    if (*text == '.') {
        for (++text; std::isdigit(static_cast<unsigned char>(*text)) && decimals < 2; ++text, ++decimals) {
            fraction = fraction * 10 + (*text - '0');
        }
        if (decimals == 0) return std::nullopt;
    }
    if (*text != '\0' || digits + decimals == 0) return std::nullopt;
    return whole * 100 + (decimals == 1 ? fraction * 10 : fraction);
}

struct Request {
    bool series = false;
    bool gif = false;
    GifClip clip;
    std::int64_t ticks = 0;  // one frame
    std::string out;         // its file, or the series' folder
    std::int64_t frames = 0;
    std::int64_t fps = 0;
};

Request parseGifArguments(int argc, char** argv) {
    Request request;
    request.gif = true;
    const char* seconds = nullptr;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool takesValue = option == "--gif" || option == "--from" || option == "--delay";
        if (takesValue && i + 1 == argc) fail(option + " needs a value (" + kUsage + ")");
        if (option == "--gif") {
            seconds = argv[++i];
        } else if (option == "--from") {
            const auto from = parseInteger(argv[++i]);
            if (!from) fail(std::string("--from TICKS must be a signed 64-bit whole number, not '") + argv[i] + "'");
            request.clip.from = *from;
        } else if (option == "--delay") {
            request.clip.delay = static_cast<int>(parseCount("--delay CS", argv[++i], 2, 65535));
        } else if (option.starts_with("--")) {
            fail("unknown option " + option + " (" + kUsage + ")");
        } else if (out) {
            fail("unexpected '" + option + "' (" + kUsage + ")");
        } else {
            out = argv[i];
        }
    }
    if (!out) fail(std::string("no OUT.gif given (") + kUsage + ")");
    const auto centiseconds = parseCentiseconds(seconds);
    if (!centiseconds || *centiseconds < 1 || *centiseconds > 360000) {
        fail(std::string("SECONDS must be more than 0 and at most 3600, with at most two decimals, not '") + seconds + "'");
    }
    request.clip.centiseconds = *centiseconds;
    request.out = out;
    if (!clipFitsClock(request.clip)) fail("the clip would run past the largest tick count (2^63 - 1): start it earlier");
    return request;
}

bool hasArgument(int argc, char** argv, const char* wanted) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], wanted) == 0) return true;
    return false;
}

// The one frame's TICKS OUT.png, or the series' --frames N --fps F DIR, each
// missing or unknown piece named before the usage.
Request parseArguments(int argc, char** argv) {
    if (hasArgument(argc, argv, "--help") || hasArgument(argc, argv, "-h")) {
        std::fputs(kHelp, stdout);
        std::exit(0);
    }
    if (hasArgument(argc, argv, "--gif")) return parseGifArguments(argc, argv);
    const char* frames = nullptr;
    const char* fps = nullptr;
    std::vector<const char*> given;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--frames" || option == "--fps") {
            if (i + 1 == argc) fail(option + " needs a value (" + kUsage + ")");
            (option == "--frames" ? frames : fps) = argv[++i];
        } else if (option == "--from" || option == "--delay") {
            fail(option + " goes with --gif (" + kUsage + ")");
        } else if (option.starts_with("--")) {
            fail("unknown option " + option + " (" + kUsage + ")");
        } else {
            given.push_back(argv[i]);
        }
    }
    Request request;
    if (frames || fps) {
        if (!frames) fail(std::string("--fps F goes with --frames N (") + kUsage + ")");
        if (!fps) fail(std::string("--frames N needs --fps F (") + kUsage + ")");
        if (given.empty()) fail(std::string("no folder DIR given for the frames (") + kUsage + ")");
        if (given.size() > 1) fail(std::string("unexpected '") + given[1] + "' (" + kUsage + ")");
        request.series = true;
        request.frames = parseCount("N", frames, 1, 10000000);
        request.fps = parseCount("F", fps, 1, kTicksPerSecond);
        request.out = given[0];
        return request;
    }
    if (given.empty()) fail(kUsage);
    if (given.size() == 1) fail(std::string("no OUT.png given after TICKS (") + kUsage + ")");
    if (given.size() > 2) fail(std::string("unexpected '") + given[2] + "' (" + kUsage + ")");
    const auto ticks = parseInteger(given[0]);
    if (!ticks) fail(std::string("TICKS must be a signed 64-bit whole number, not '") + given[0] + "' (" + kUsage + ")");
    request.ticks = *ticks;
    request.out = given[1];
    return request;
}

// DIR is made as mkdir makes it: the last folder only, never the path to it.
void prepareFolder(const std::string& dir) {
    if (mkdir(dir.c_str(), 0777) == 0) return;
    const int error = errno;
    struct stat status {};
    if (error == EEXIST && stat(dir.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return;
    if (error == EEXIST) fail("cannot write into " + dir + ": it is not a folder");
    if (error == ENOENT) {
        const std::string parent = std::filesystem::path(dir).parent_path().string();
        fail("cannot make the folder " + dir + ": " + (parent.empty() ? "." : parent) + " does not exist");
    }
    fail("cannot make the folder " + dir + ": " + std::strerror(error));
}

// The texture the frames are drawn from is read from the current folder: a
// frame written over it would take the user's texture away.
void refuseOutputOverTheTexture(const Request& request) {
    if (request.series) return;
    if (sameFile(request.out, "texture.png")) {
        fail("cannot write " + request.out + ": it is texture.png, the texture the frames are drawn from");
    }
    OutputPlace place;
    if (const std::string why = findOutputPlace(request.out, place); !why.empty()) {
        fail("cannot write " + request.out + ": " + why);
    }
}

}  // namespace

int main(int argc, char** argv) {
    catchEndingSignals();
    const Request request = parseArguments(argc, argv);
    refuseOutputOverTheTexture(request);
    if (request.series) prepareFolder(request.out);

    pc::usePresenter(pc::openHeadlessPresenter());
    createScene("vormistale-shot");
    screen = new Screen();
    uploadPalette();
    std::uint8_t rgb[768];  // the colour registers as the monitor shows them
    pc::displayedColours(rgb);

    if (request.gif) {
        writeOut(request.out, [&](std::FILE* file) { return writeGifClip(request.clip, rgb, drawFrame, file); });
    } else if (request.series) {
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
