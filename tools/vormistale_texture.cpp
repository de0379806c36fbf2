// vormistale-texture: turns a picture into a texture the demo takes.
//
//   vormistale-texture [OPTIONS] IN OUT.png
//
// IN is a PNG, JPEG, GIF, BMP or TGA picture; OUT.png becomes a 256 x 256
// 8-bit palette PNG of 256 colours, chosen for the lit column: the renderer
// darkens and lightens every texel by nearest-colour search in this same
// palette, so the palette holds the shades the column shows as well as the
// picture's own colours.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/palette_png.h"
#include "texture_maker/make_texture_from.h"
#include "texture_maker/picture_file.h"
#include "texture_maker/replace_file.h"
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
    "To use the texture, put it as texture.png in the folder the demo runs in.\n";

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "vormistale-texture: %s\n", why.c_str());
    std::exit(2);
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

// The preview is drawn from the finished texture file before that file takes
// its place: it shows exactly what was written, and when it cannot be made,
// the texture's place stays as it was.
void writeOutputs(const Options& options, const IndexedTexture& texture) {
    std::string failedPath = options.out;
    const std::string why = replaceFile(options.out, [&](const char* temp) {
        std::string error = writePalettePng(temp, texture.indices.data(), kTextureSide, kTextureSide, texture.palette);
        if (!error.empty() || options.preview.empty()) return error;
        error = replaceFile(options.preview, [&](const char* previewTemp) {
            return writePreview(temp, kPreviewTicks, previewTemp);
        });
        if (!error.empty()) failedPath = options.preview;
        return error;
    });
    if (!why.empty()) fail("cannot write " + failedPath + ": " + why);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseArguments(argc, argv);
    LinearPicture picture;
    if (const std::string why = loadPicture(options.in.c_str(), picture); !why.empty()) {
        fail("cannot read " + options.in + ": " + why);
    }
    MadeTexture made;
    if (const std::string why = makeTextureFrom(picture, options.request, made); !why.empty()) fail(why);
    writeOutputs(options, made.texture);
    if (options.stats) std::fputs(qualityReport(made.figures).c_str(), stdout);
    return 0;
}
