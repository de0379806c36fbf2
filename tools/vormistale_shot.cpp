// vormistale-shot: writes the frames the demo draws, as 320 x 200 palette PNGs
// or as an animated GIF.
//
//   vormistale-shot TICKS OUT.png           the frame at elapsed time TICKS
//   vormistale-shot --frames N --fps F DIR  N frames at F a second from time 0,
//                                           as DIR/frame-00000.png and on
//   vormistale-shot --gif SECONDS OUT.gif [--from TICKS] [--delay CS]
//                                           a clip at the demo's own speed
//   vormistale-shot --video SECONDS OUT [--from TICKS] [--size WxH] [--format F]
//                                           a video at the demo's own rate
//                                           (a build with FFmpeg's libraries)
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
#include "capture/video_file.h"
#include "display/screen.h"
#include "output/ending_signals.h"
#include "output/output_file.h"
#include "platform/pc/colour_registers.h"
#include "platform/pc/vga.h"
#include "platform/presenter.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 1193180;
#ifdef VORMISTALE_VIDEO
constexpr bool kVideo = true;
#define VIDEO_USAGE " | --video SECONDS OUT [--from TICKS] [--size WxH] [--format F]"
#define VIDEO_HELP \
    "  --video SECONDS OUT     a video of SECONDS (as for --gif) at the demo's own\n" \
    "                          rate, 70.086 frames a second at their exact times,\n" \
    "                          each picture pixel a sharp block: OUT.mp4 (H.264),\n" \
    "                          OUT.webm (VP9) or OUT.mkv (lossless FFV1, exact colours)\n" \
    "  --size WxH              the video's size, even numbers from 320x200 to\n" \
    "                          7680x4320; 1440x1080 (4:3) unless given\n" \
    "  --format F              mp4, webm or mkv, where OUT's name does not say (-)\n"
#else
constexpr bool kVideo = false;
#define VIDEO_USAGE ""
#define VIDEO_HELP \
    "  (--video, MP4, WebM and Matroska files: not in this build, which was made\n" \
    "  without FFmpeg's libraries libavformat and libavcodec)\n"
#endif

constexpr const char* kUsage =
    "usage: vormistale-shot TICKS OUT.png | --frames N --fps F DIR | --gif SECONDS OUT.gif [--from TICKS] [--delay CS]"
    VIDEO_USAGE " (--help for more)";
constexpr const char* kHelp =
    "usage: vormistale-shot TICKS OUT.png\n"
    "       vormistale-shot --frames N --fps F DIR\n"
    "       vormistale-shot --gif SECONDS OUT.gif [--from TICKS] [--delay CS]\n"
#ifdef VORMISTALE_VIDEO
    "       vormistale-shot --video SECONDS OUT [--from TICKS] [--size WxH] [--format F]\n"
#endif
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
    VIDEO_HELP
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
    bool video = false;
    GifClip clip;
    VideoClip videoClip;
    VideoContainer container = VideoContainer::mp4;
    std::int64_t ticks = 0;  // one frame
    std::string out;         // its file, or the series' folder
    std::int64_t frames = 0;
    std::int64_t fps = 0;
};

// --size WxH: even numbers (the colour planes are half size) within bounds.
void parseSize(const char* text, VideoClip& clip) {
    int width = 0, height = 0;
    char x = 0, rest = 0;
    const bool read = std::sscanf(text, "%5d%c%5d%c", &width, &x, &height, &rest) == 3 && x == 'x' &&
                      std::isdigit(static_cast<unsigned char>(text[0]));
    if (!read || width < 320 || height < 200 || width > 7680 || height > 4320 || width % 2 || height % 2) {
        fail(std::string("--size must be WxH, even numbers from 320x200 to 7680x4320, not '") + text + "'");
    }
    clip.width = width;
    clip.height = height;
}

// A clip, --gif SECONDS OUT.gif or --video SECONDS OUT, with its options.
Request parseClipArguments(int argc, char** argv, bool video) {
    Request request;
    (video ? request.video : request.gif) = true;
    const char* seconds = nullptr;
    const char* out = nullptr;
    const char* format = nullptr;
    const std::string clipOption = video ? "--video" : "--gif";
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool takesValue = option == "--gif" || option == "--video" || option == "--from" ||
                                option == "--delay" || option == "--size" || option == "--format";
        if (takesValue && i + 1 == argc) fail(option + " needs a value (" + kUsage + ")");
        if (option == clipOption) {
            seconds = argv[++i];
        } else if (option == "--from") {
            const auto from = parseInteger(argv[++i]);
            if (!from) fail(std::string("--from TICKS must be a signed 64-bit whole number, not '") + argv[i] + "'");
            request.clip.from = request.videoClip.from = *from;
        } else if (option == "--delay" && !video) {
            request.clip.delay = static_cast<int>(parseCount("--delay CS", argv[++i], 2, 65535));
        } else if (option == "--size" && video) {
            parseSize(argv[++i], request.videoClip);
        } else if (option == "--format" && video) {
            format = argv[++i];
        } else if (option == "--gif" || option == "--video" || option == "--delay" || option == "--size" ||
                   option == "--format") {
            fail(option + (video ? " goes with --gif (" : " goes with --video (") + kUsage + ")");
        } else if (option.starts_with("--")) {
            fail("unknown option " + option + " (" + kUsage + ")");
        } else if (out) {
            fail("unexpected '" + option + "' (" + kUsage + ")");
        } else {
            out = argv[i];
        }
    }
    if (!out) fail(std::string(video ? "no OUT given (" : "no OUT.gif given (") + kUsage + ")");
    const auto centiseconds = parseCentiseconds(seconds);
    if (!centiseconds || *centiseconds < 1 || *centiseconds > 360000) {
        fail(std::string("SECONDS must be more than 0 and at most 3600, with at most two decimals, not '") + seconds + "'");
    }
    request.clip.centiseconds = request.videoClip.centiseconds = *centiseconds;
    request.out = out;
    if (video) {
        const auto container = format ? containerNamed(format) : containerOfName(out);
        if (format && !container) fail(std::string("--format must be mp4, webm or mkv, not '") + format + "'");
        if (!container) fail(std::string("cannot tell the video's container from '") + out + "': name it .mp4, .webm or .mkv, or add --format mp4|webm|mkv");
        request.container = *container;
        if (!videoFitsClock(request.videoClip)) fail("the clip would run past the largest tick count (2^63 - 1): start it earlier");
    } else if (!clipFitsClock(request.clip)) {
        fail("the clip would run past the largest tick count (2^63 - 1): start it earlier");
    }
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
    const bool video = hasArgument(argc, argv, "--video");
    if (video && !kVideo) fail("--video: this build has no video files (it was made without FFmpeg's libraries)");
    if (video && hasArgument(argc, argv, "--gif")) fail(std::string("--gif and --video: one clip at a time (") + kUsage + ")");
    if (video || hasArgument(argc, argv, "--gif")) return parseClipArguments(argc, argv, video);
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
        } else if (option == "--size" || option == "--format") {
            fail(option + " goes with --video (" + kUsage + ")");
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
    } else if (request.video) {
#ifdef VORMISTALE_VIDEO
        writeOut(request.out, [&](std::FILE* file) {
            return writeVideoClip(request.videoClip, request.container, rgb, drawFrame, file);
        });
#endif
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
