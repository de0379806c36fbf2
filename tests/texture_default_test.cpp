// The project's default texture: what make-texture writes, what ships in
// assets/, and how it takes the renderer's lighting.
#include "texture_test_support.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace texture_test;

namespace {

// VORMISTALE_SOURCE_DIR has to be a string literal macro: the compiler joins it to the rest of the
// path, which therefore does not depend on the folder a test runs in.
constexpr const char* assetPath = VORMISTALE_SOURCE_DIR "/assets/texture.png";

// Turns the wait status from std::system into the command's exit code, so that exit 2 comes back
// as 2. A shell that could not be started or was ended by a signal gives -1.
int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DefaultTexture : public ScratchFolder {};

TEST_F(DefaultTexture, GeneratorStillWritesTheShippedFileByteForByte) {
    // The single quotes keep a tool path with spaces in one piece for the shell. made.png is a
    // relative name, so the tool writes it where readFile looks for it below.
    ASSERT_EQ(run(std::string("'") + MAKE_TEXTURE_PATH + "' made.png"), 0);
    std::vector<std::uint8_t> shipped = readFile(assetPath);
    // Two empty vectors would compare equal, so an empty shipped file has to stop the test here.
    ASSERT_FALSE(shipped.empty());
    // Compared inside EXPECT_TRUE, so that a mismatch prints the advice and not both files byte by
    // byte.
    EXPECT_TRUE(readFile("made.png") == shipped) << "run make-texture assets/texture.png";
}

TEST_F(DefaultTexture, GeneratorWithoutAnOutputNameShowsItsUsage) {
    EXPECT_EQ(run(std::string("'") + MAKE_TEXTURE_PATH + "' 2>usage.txt"), 2);
    std::vector<std::uint8_t> usage = readFile("usage.txt");
    EXPECT_EQ(std::string(usage.begin(), usage.end()), "usage: make-texture OUT.png\n");
}

struct Header {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0, paletteEntries = 0;
};

// Reads as far as the chunks ahead of the image data, straight through libpng and not through
// Texture, so the header is checked independently of the loader. It expects a readable PNG.
Header headerOf(const char* path) {
    Header h;
    std::FILE* file = std::fopen(path, "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &h.width, &h.height, &h.bitDepth, &h.colourType, &h.interlace, nullptr,
                 nullptr);
    png_colorp entries;
    // Without a PLTE chunk libpng leaves the count alone, and it stays at the 0 it was initialised
    // with.
    png_get_PLTE(png, info, &entries, &h.paletteEntries);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return h;
}

TEST(ShippedTexture, MeetsEveryRequirementOfATexture) {
    Header h = headerOf(assetPath);
    EXPECT_EQ(h.width, 256u);
    EXPECT_EQ(h.height, 256u);
    EXPECT_EQ(h.bitDepth, 8);
    EXPECT_EQ(h.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(h.interlace, PNG_INTERLACE_NONE);
    EXPECT_EQ(h.paletteEntries, 256);

    Load load = loadCaptured([] { return new Texture(assetPath); });
    EXPECT_EQ(load.output.out, "");
    EXPECT_EQ(load.output.err, "");
    ASSERT_NE(load.texture->palette, nullptr);
    // The cleared screen shows entry 0 around the column.
    EXPECT_EQ(bytesOf(load.texture->palette, 3), (std::vector<std::uint8_t>{0, 0, 0}));
}

// The renderer shows texel colour c at shade column s as the palette entry
// nearest to c darkened (s < 240) or moved toward white (s >= 240); the light
// ramp only ever gives even columns.
struct Shading {
    double darkeningError = 0, highlightError = 0, worstError = 0;
};

// Both averages weight an entry by its share of the 65536 texels, then divide by the number of
// even columns in their range: 120 from 0 to 238, and 8 from 240 to 254. worstError is unweighted,
// so one badly served colour shows however rare it is.
Shading shadingOf(const std::uint8_t* pixels, const std::uint8_t* palette) {
    auto nearestDistance = [&](int r, int g, int b) {
        // Above any squared distance between two RGB colours, which is at most 3 * 255 * 255 =
        // 195075.
        int best = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            int dr = r - palette[3 * i], dg = g - palette[3 * i + 1], db = b - palette[3 * i + 2];
            best = std::min(best, dr * dr + dg * dg + db * db);
        }
        return std::sqrt(static_cast<double>(best));
    };
    int uses[256] = {};
    for (int texel = 0; texel < 65536; ++texel) ++uses[pixels[texel]];
    Shading shading;
    for (int index = 0; index < 256; ++index) {
        // An unused entry would add nothing to the averages, but it would still count towards
        // worstError.
        if (uses[index] == 0) continue;
        const std::uint8_t* c = palette + 3 * index;
        double weight = uses[index] / 65536.0;
        for (int s = 0; s < 256; s += 2) {
            double error;
            if (s < 240) {
                // Darkening runs from a third of the colour up to nearly all of it: a channel of
                // 255 gives 255 * 120 / 360 = 85 at s = 0, and 253 at s = 238.
                int m = s + 120;
                error = nearestDistance(c[0] * m / 360, c[1] * m / 360, c[2] * m / 360);
                shading.darkeningError += weight * error / 120;
            } else {
                // k runs from 0 to 14 out of 31, so the colour goes less than half-way to white: a
                // channel of 0 reaches 255 * 14 / 31 = 115 at s = 254.
                int k = s - 240;
                error = nearestDistance(c[0] + (255 - c[0]) * k / 31, c[1] + (255 - c[1]) * k / 31,
                                        c[2] + (255 - c[2]) * k / 31);
                shading.highlightError += weight * error / 8;
            }
            shading.worstError = std::max(shading.worstError, error);
        }
    }
    return shading;
}

TEST(ShippedTexture, PaletteHoldsEveryShadeOfTheImageClosely) {
    Load load = loadCaptured([] { return new Texture(assetPath); });
    ASSERT_NE(load.texture->pixels, nullptr);
    ASSERT_NE(load.texture->palette, nullptr);
    Shading shading = shadingOf(load.texture->pixels, load.texture->palette);
    // Distances in RGB units; a palette of ramps without the pale lines misses
    // the highlights by about 28 on average.
    EXPECT_LT(shading.darkeningError, 5.0);
    EXPECT_LT(shading.highlightError, 12.0);
    EXPECT_LT(shading.worstError, 45.0);
}

}  // namespace
