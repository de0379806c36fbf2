// vormistale-texture: turns a picture into a texture the demo takes.
//
//   vormistale-texture [OPTIONS] IN OUT.png
//
// IN is a PNG, JPEG, GIF, BMP or TGA picture; OUT.png (or "-", the standard
// output; never IN itself) becomes a 256 x 256 8-bit palette PNG of 256
// colours, chosen for the lit column: the renderer darkens and lightens every
// texel by nearest-colour search in this same palette, so the palette holds
// the shades the column shows as well as the picture's own colours.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "app/palette_png.h"
#include "texture_maker/make_texture_from.h"
#include "output/ending_signals.h"
#include "output/output_file.h"
#include "texture_maker/picture_file.h"
#include "texture_maker/texture_preview.h"
#include "texture_maker/quality_report.h"

namespace {

constexpr const char* kUsage = "usage: vormistale-texture [OPTIONS] IN OUT.png (--help for more)";

constexpr const char* kHelp =
    "usage: vormistale-texture [OPTIONS] IN OUT.png\n"
    "\n"
    "Turns a picture (PNG, JPEG, GIF, BMP or TGA) into a texture for the demo:\n"
    "a 256 x 256 8-bit palette PNG of 256 colours, chosen so that the column's\n"
    "dark and bright parts keep the picture's hues. Transparent parts become black.\n"
    "\n"
    "  --fit cover     scale to cover the square and cut the overhang off evenly (default)\n"
    "  --fit stretch   squeeze the whole picture into the square\n"
    "  --tile          blend the borders, so the texture repeats without seams\n"
    "  --dither LEVEL  dithering from 0 (none) to 1 (full; the default)\n"
    "  --preview FILE  also write the demo's frame at two seconds with this texture (PNG)\n"
    "  --stats         print the shade error and the image error (mean RGB distances),\n"
    "                  beside the plain way's\n"
    "  --plain         choose the colours from the picture alone, as other tools do\n"
    "                  (for comparison; the column's shades then suffer)\n"
    "  --help          show this and exit\n"
    "\n"
    "IN - reads standard input; a pipe or FIFO is read as it comes, and given up\n"
    "after 10 s without a byte. A photo's orientation tag is applied.\n"
    "OUT or FILE - writes to standard output. An existing file is replaced only\n"
    "once the new one is whole; a link is followed and the file it points to is\n"
    "replaced. A terminal, pipe or device is written to as it is, never replaced.\n"
    "OUT may not be IN itself.\n"
    "\n"
    "Bad arguments, a picture that cannot be read or a place that cannot be\n"
    "written: one line on the error output, status 2. A write that fails on the\n"
    "way (a full disk): one line, status 1. Either way, and on Ctrl-C, no\n"
    "unfinished file is left behind.\n"
    "\n"
    "To use the texture, put it as texture.png in the folder the demo runs in.\n";

constexpr int kBadUse = 2, kWriteFailed = 1;

[[noreturn]] void fail(const std::string& why, int status = kBadUse) {
    std::fprintf(stderr, "vormistale-texture: %s\n", why.c_str());
    std::exit(status);
}

struct Options {
    TextureRequest request;
    std::string in, out, preview;
    bool stats = false;
};

float parseDither(const char* text) {
    errno = 0;
    char* end = nullptr;
    const float level = std::strtof(text, &end);
    if (!*text || *end != '\0' || errno == ERANGE || !(level >= 0.0f && level <= 1.0f)) {
        fail(std::string("--dither takes a number from 0 to 1, not '") + text + "'");
    }
    return level;
}

Options parseArguments(int argc, char** argv) {
    Options options;
    int files = 0;
    bool onlyFiles = false;  // after "--", a name may start with -
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyFiles || arg == "-" || arg[0] != '-') {
            (files == 0 ? options.in : options.out) = arg;
            if (++files > 2) fail(std::string("too many file names (") + kUsage + ")");
            continue;
        }
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) fail(arg + " needs a value (" + kUsage + ")");
            return argv[++i];
        };
        if (arg == "--help") {
            std::fputs(kHelp, stdout);
            std::exit(0);
        } else if (arg == "--fit") {
            const std::string fit = value();
            if (fit == "cover") options.request.fit = Fit::cover;
            else if (fit == "stretch") options.request.fit = Fit::stretch;
            else fail("--fit takes cover or stretch, not '" + fit + "'");
        } else if (arg == "--tile") {
            options.request.tile = true;
        } else if (arg == "--dither") {
            options.request.dither = parseDither(value());
        } else if (arg == "--preview") {
            options.preview = value();
        } else if (arg == "--stats") {
            options.stats = true;
        } else if (arg == "--plain") {
            options.request.from = PaletteFrom::imageAlone;
        } else if (arg == "--") {
            onlyFiles = true;
        } else {
            fail("unknown option " + arg + " (" + kUsage + ")");
        }
    }
    if (files != 2) fail(kUsage);
    if (options.preview == options.out) fail("the preview and the texture cannot be the same file");
    return options;
}

// Neither output may take the place of the picture, nor of each other, nor of
// anything that is not a file; each is refused before any work is done.
void refuseHarmfulOutputs(const Options& options) {
    if (sameFile(options.out, options.in)) fail(options.out + " is the picture itself (IN): give OUT another name");
    if (options.preview.empty()) return;
    if (sameFile(options.preview, options.in)) fail(options.preview + " is the picture itself (IN): give the preview another name");
    if (sameFile(options.preview, options.out)) fail("the preview and the texture cannot be the same file");
    for (const std::string* name : {&options.out, &options.preview}) {
        OutputPlace place;
        if (const std::string why = findOutputPlace(*name, place); !why.empty()) fail("cannot write " + *name + ": " + why);
    }
}

// What `encode` writes, as bytes in memory.
std::string encoded(const std::function<std::string(std::FILE*)>& encode, std::string& bytes) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&buffer, &size);
    if (!memory) return std::strerror(errno);
    std::string why = encode(memory);
    if (std::fclose(memory) != 0 && why.empty()) why = std::strerror(errno);
    if (buffer) bytes.assign(buffer, size);
    std::free(buffer);
    return why;
}

void writeBytes(OutputFile& output, const std::string& name, const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), output.stream) == bytes.size()) return;
    const std::string why = std::strerror(errno);
    fail("cannot write " + name + ": " + why, kWriteFailed);  // exit removes the unfinished files
}

void openOrFail(const std::string& name, OutputFile& output) {
    if (const std::string why = openOutput(name, output); !why.empty()) fail("cannot write " + name + ": " + why);
}

void finishOrFail(const std::string& name, OutputFile& output) {
    if (const std::string why = finishOutput(output); !why.empty()) fail("cannot write " + name + ": " + why, kWriteFailed);
}

// The preview is drawn from the texture file's own bytes before either file is
// opened: it shows exactly what is written, and when it cannot be made, the
// texture's place stays as it was. The texture takes its place last.
void writeOutputs(const Options& options, const IndexedTexture& texture) {
    std::string texturePng, previewPng;
    std::string why = encoded([&](std::FILE* file) {
        return encodePalettePng(file, texture.indices.data(), kTextureSide, kTextureSide, texture.palette);
    }, texturePng);
    if (why.empty() && !options.preview.empty()) {
        why = encoded([&](std::FILE* file) { return writePreview(texturePng, kPreviewTicks, file); }, previewPng);
    }
    if (!why.empty()) fail(why, kWriteFailed);
    OutputFile out, preview;
    openOrFail(options.out, out);
    writeBytes(out, options.out, texturePng);
    if (!options.preview.empty()) {
        openOrFail(options.preview, preview);
        writeBytes(preview, options.preview, previewPng);
        finishOrFail(options.preview, preview);
    }
    finishOrFail(options.out, out);
}

}  // namespace

int main(int argc, char** argv) {
    catchEndingSignals();
    const Options options = parseArguments(argc, argv);
    refuseHarmfulOutputs(options);
    LinearPicture picture;
    if (const std::string why = loadPicture(options.in.c_str(), picture, options.request.fit); !why.empty()) {
        fail("cannot read " + options.in + ": " + why);
    }
    MadeTexture made;
    if (const std::string why = makeTextureFrom(picture, options.request, made); !why.empty()) fail(why);
    writeOutputs(options, made.texture);
    if (options.stats) std::fputs(qualityReport(made.figures).c_str(), stdout);
    return 0;
}
