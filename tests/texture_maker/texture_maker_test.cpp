// The texture maker: what it makes of pictures, and what it refuses.
#include <gtest/gtest.h>
#include <png.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/colour_tables.h"
#include "render/render_state.h"
#include "scratch_folder.h"
#include "test_pictures.h"
#include "texture/texture.h"
#include "texture_maker/make_texture_from.h"
#include "texture_maker/picture_file.h"
#include "texture_maker/quality_report.h"
#include "texture_maker/texture_quality.h"

namespace fs = std::filesystem;

namespace {

std::string run(const std::string& arguments) {
    const std::string command = std::string(VORMISTALE_TEXTURE_PATH) + " " + arguments + " 2>&1";
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        output += "status " + std::to_string(WEXITSTATUS(pclose(pipe)));
    }
    return output;
}

const float* texel(const LinearPicture& picture, int x, int y) { return &picture.rgb[(y * picture.width + x) * 3]; }

LinearPicture uniformPicture(int width, int height) {
    return {width, height, std::vector<float>(static_cast<std::size_t>(width) * height * 3, 0.0f)};
}

// The scaled picture against the plain way's texture and against this
// tool's. Each picture's bounds lie just above what it measures, so that a
// mistake in the shades or in the search shows: the shade error's by 3 % of
// itself, the image error's by 0.02 of the plain way's (the search keeps it
// within 1.3 times the plain way's in any case, or, where the shades need it,
// within the plain way's and 1.5: the two-colour gradient, all but exact the
// plain way, is the one that does).
struct QualityCase {
    TestPicture picture;
    double shadeOfPlain, imageOfPlain;  // at most, as fractions of the plain way's errors
};

void PrintTo(const QualityCase& c, std::ostream* out) { *out << c.picture.name; }

std::vector<QualityCase> qualityCases() {
    const struct {
        const char* name;
        double shade, image;  // measured
    } measured[] = {
        {"photo-like", 0.240, 1.291},   {"logo", 0.092, 1.291},     {"illustration", 0.438, 1.294},
        {"fractal", 0.482, 1.295},      {"gradient", 0.216, 1.262}, {"dark", 0.313, 1.276},
        {"two-colour-gradient", 0.104, 8.289},
    };
    std::vector<QualityCase> cases;
    for (const TestPicture& picture : testPictures()) {
        for (const auto& m : measured) {
            if (picture.name == m.name) cases.push_back({picture, 1.03 * m.shade, m.image + 0.02});
        }
    }
    return cases;
}

class TextureMakerQuality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(TextureMakerQuality, ShadesMuchCloserAndThePictureNearlyAsClose) {
    const LinearPicture picture = linearOf(GetParam().picture);
    TextureRequest plainWay, shadedWay;
    plainWay.from = PaletteFrom::imageAlone;
    MadeTexture plain, shaded;
    ASSERT_EQ(makeTextureFrom(picture, plainWay, plain), "");
    ASSERT_EQ(makeTextureFrom(picture, shadedWay, shaded), "");
    ASSERT_EQ(plain.srgb, shaded.srgb);  // the same scaling: only the palette differs

    const double plainShade = shadeError(plain.texture), shade = shadeError(shaded.texture);
    const double plainImage = imageError(plain.srgb.data(), plain.texture);
    const double image = imageError(shaded.srgb.data(), shaded.texture);
    RecordProperty("shade_of_plain", std::to_string(shade / plainShade));
    RecordProperty("image_of_plain", std::to_string(image / plainImage));
    EXPECT_LE(shade, GetParam().shadeOfPlain * plainShade) << "plain " << plainShade << ", ratio " << shade / plainShade;
    EXPECT_LE(image, std::min(GetParam().imageOfPlain * plainImage, imageBoundFor(plainImage)))
        << "plain " << plainImage << ", ratio " << image / plainImage;
    // The goal: the shades much closer, on every kind of picture.
    EXPECT_LE(shade, kShadeGoal * plainShade);

    // What --stats reports is what the textures measure.
    EXPECT_DOUBLE_EQ(shaded.figures.shadeError, shade);
    EXPECT_DOUBLE_EQ(shaded.figures.imageError, image);
    EXPECT_DOUBLE_EQ(shaded.figures.plainShadeError, plainShade);
    EXPECT_DOUBLE_EQ(shaded.figures.plainImageError, plainImage);

    // Entry 0 is what the cleared screen around the column shows.
    EXPECT_EQ(shaded.texture.palette[0] | shaded.texture.palette[1] | shaded.texture.palette[2], 0);
}

INSTANTIATE_TEST_SUITE_P(EachKindOfPicture, TextureMakerQuality, ::testing::ValuesIn(qualityCases()),
                         [](const auto& info) {
                             const std::string& name = info.param.picture.name;
                             if (name == "photo-like") return std::string("photo");
                             std::string words = name;  // a test's name has no hyphens
                             std::replace(words.begin(), words.end(), '-', '_');
                             return words;
                         });

TEST(TextureMakerQuality, EveryKindOfPictureHasItsBounds) { EXPECT_EQ(qualityCases().size(), testPictures().size()); }

TEST(TextureMakerQuality, TheSamePictureGivesTheSameTexture) {
    const LinearPicture logo = linearOf(logoPicture());
    MadeTexture first, second;
    ASSERT_EQ(makeTextureFrom(logo, {}, first), "");
    ASSERT_EQ(makeTextureFrom(logo, {}, second), "");
    EXPECT_EQ(std::vector<std::uint8_t>(std::begin(first.texture.palette), std::end(first.texture.palette)),
              std::vector<std::uint8_t>(std::begin(second.texture.palette), std::end(second.texture.palette)));
    EXPECT_EQ(first.texture.indices, second.texture.indices);
}

// The picture against its texture as the eye takes them in from a little
// way off: each 4 x 4 block's mean colour, the mean RGB distance of those.
// Dithering moves each texel off its own colour to bring every such
// neighbourhood closer, so the texel by texel image error grows with it.
double blockError(const MadeTexture& made) {
    constexpr int kBlock = 4;
    double sum = 0;
    for (int by = 0; by < kTextureSide; by += kBlock) {
        for (int bx = 0; bx < kTextureSide; bx += kBlock) {
            double want[3] = {}, got[3] = {};
            for (int y = by; y < by + kBlock; ++y) {
                for (int x = bx; x < bx + kBlock; ++x) {
                    const int p = y * kTextureSide + x;
                    for (int c = 0; c < 3; ++c) {
                        want[c] += made.srgb[3 * p + c];
                        got[c] += made.texture.palette[3 * made.texture.indices[p] + c];
                    }
                }
            }
            sum += std::hypot(want[0] - got[0], want[1] - got[1], want[2] - got[2]) / (kBlock * kBlock);
        }
    }
    return sum / (kTexels / (kBlock * kBlock));
}

TEST(TextureMakerQuality, DitheringBringsTheGradientCloser) {
    const LinearPicture gradient = linearOf(gradientPicture());
    TextureRequest undithered;
    undithered.dither = 0;
    MadeTexture flat, dithered;
    ASSERT_EQ(makeTextureFrom(gradient, undithered, flat), "");
    ASSERT_EQ(makeTextureFrom(gradient, {}, dithered), "");
    EXPECT_NE(flat.texture.indices, dithered.texture.indices);
    const double flatError = blockError(flat), ditheredError = blockError(dithered);
    EXPECT_LT(ditheredError, 0.5 * flatError) << "undithered " << flatError << ", dithered " << ditheredError;
}

TEST(TextureMakerQuality, ShadeWeightsAreTheLightLevelsOfEachColumn) {
    const std::vector<std::uint32_t> weights = shadeColumnWeights();
    std::uint32_t total = 0;
    for (int s = 0; s < 256; ++s) {
        EXPECT_EQ(weights[s], s % 2 == 0 ? 2u : 0u) << "column " << s;  // the ramp's even columns, each twice
        total += weights[s];
    }
    EXPECT_EQ(total, 256u);
}

TEST(TextureMakerQuality, ShadesAreTheColourTablesOwnTargets) {
    // A channel value in a shade column: darkened by (s + 120) / 360, or
    // lightened k / 31 of the way to white in highlight column 240 + k.
    const struct {
        std::int32_t channel, column, shaded;
    } cases[] = {
        {255, 0, 85},    {255, 239, 254}, {90, 120, 60}, {0, 240, 0},     {200, 240, 200},
        {0, 255, 123},   {200, 250, 217}, {255, 255, 255}, {100, 241, 105},
    };
    for (const auto& c : cases) EXPECT_EQ(shadedChannel(c.channel, c.column), c.shaded) << c.channel << " in " << c.column;

    // With a palette of all 256 greys the shade table finds every target
    // exactly: its entries are the targets of the colour tables' own code.
    std::uint8_t greys[768];
    for (int i = 0; i < 768; ++i) greys[i] = static_cast<std::uint8_t>(i / 3);
    std::vector<std::uint8_t> table(65536);
    std::uint8_t* const before = shadeTable;
    shadeTable = table.data();
    buildShadeTable(greys);
    shadeTable = before;
    for (int grey = 0; grey < 256; ++grey) {
        for (int s = 0; s < 256; ++s) ASSERT_EQ(shadedChannel(grey, s), table[grey * 256 + s]) << grey << " in " << s;
    }
}

TEST(TextureMakerQuality, StatsSayWhatHeldTheShadeErrorBack) {
    const struct {
        TextureFigures figures;
        const char* report;
    } cases[] = {
        {{.shadeError = 2.0, .imageError = 1.2, .plainShadeError = 10.0, .plainImageError = 1.0, .imageBound = 1.3},
         "shade error 2.00, plain 10.00 (20 %)\nimage error 1.20, plain 1.00 (120 %)\n"},
        {{.shadeError = 7.0, .imageError = 1.25, .plainShadeError = 10.0, .plainImageError = 1.0, .imageBound = 1.3,
          .refusedShadeError = 5.5, .refusedImageError = 1.4},
         "shade error 7.00, plain 10.00 (70 %)\nimage error 1.25, plain 1.00 (125 %)\n"
         "the image bound held, the shade goal of 60 % missed by 10 points: the palette nearer it (55 %) took the "
         "image error to 140 %, over its bound of 130 %\n"},
        {{.shadeError = 7.0, .imageError = 1.1, .plainShadeError = 10.0, .plainImageError = 1.0, .imageBound = 1.3},
         "shade error 7.00, plain 10.00 (70 %)\nimage error 1.10, plain 1.00 (110 %)\n"
         "the shade goal of 60 % missed by 10 points, the image error 20 points within its bound of 130 %: "
         "no palette tried came nearer\n"},
        // Where the floor set the bound, the line says so.
        {{.shadeError = 7.0, .imageError = 1.6, .plainShadeError = 10.0, .plainImageError = 0.5, .imageBound = 2.0,
          .refusedShadeError = 6.0, .refusedImageError = 2.2},
         "shade error 7.00, plain 10.00 (70 %)\nimage error 1.60, plain 0.50 (320 %)\n"
         "the image bound held, the shade goal of 60 % missed by 10 points: the palette nearer it (60 %) took the "
         "image error to 440 %, over its bound of 400 % (the plain way's plus 1.5)\n"},
        {{.shadeError = 10.0, .imageError = 1.0, .plainShadeError = 10.0, .plainImageError = 1.0, .imageBound = 1.3,
          .plainWay = true},
         "shade error 10.00, plain 10.00 (100 %)\nimage error 1.00, plain 1.00 (100 %)\n"},
        {{.shadeError = 1.0, .imageError = 0.0, .plainShadeError = 8.0, .plainImageError = 0.0, .imageBound = 1.5},
         "shade error 1.00, plain 8.00 (13 %)\nimage error 0.00, plain 0.00\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(qualityReport(c.figures), c.report);
}

// What --stats names as having held the shade error back: of the palettes
// the image bound refused, the one with the next lower shade error.
TEST(TextureMakerQuality, TheRefusedPaletteNamedIsTheOneNearestBelow) {
    const PaletteErrors chosen{7.0, 1.25};
    const struct {
        const char* name;
        std::vector<PaletteErrors> tried;
        int named;  // its index in tried, or -1 for none
    } cases[] = {
        {"the nearest below, not the lowest", {{9.0, 1.0}, {3.0, 2.0}, {5.5, 1.4}, {4.0, 1.8}, chosen}, 2},
        {"a lower one within the bound is not refused", {{6.5, 1.3}, {5.0, 1.6}, chosen}, 1},
        {"a higher one over the bound did not hold it back", {{8.0, 1.5}, chosen}, -1},
        {"none refused", {{10.0, 1.0}, chosen}, -1},
    };
    for (const auto& c : cases) {
        const PaletteErrors* named = nextRefused(c.tried, chosen, 1.3);
        EXPECT_EQ(named ? named - c.tried.data() : -1, c.named) << c.name;
    }
}

TEST(TextureFit, CoverKeepsTheMiddleAndStretchKeepsAll) {
    // Three bands across a 2:1 picture: red, then green over the middle half, then blue.
    LinearPicture bands = uniformPicture(512, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) bands.rgb[(y * 512 + x) * 3 + (x < 128 ? 0 : x < 384 ? 1 : 2)] = 1.0f;

    const LinearPicture cover = fitTexture(bands, Fit::cover);
    ASSERT_EQ(cover.width, 256);
    ASSERT_EQ(cover.height, 256);
    for (int x : {0, 128, 255}) {
        EXPECT_NEAR(texel(cover, x, 128)[1], 1.0f, 1e-3) << x;
        EXPECT_NEAR(texel(cover, x, 128)[0] + texel(cover, x, 128)[2], 0.0f, 1e-3) << x;
    }
    const LinearPicture stretch = fitTexture(bands, Fit::stretch);
    EXPECT_NEAR(texel(stretch, 10, 128)[0], 1.0f, 1e-3);
    EXPECT_NEAR(texel(stretch, 128, 128)[1], 1.0f, 1e-3);
    EXPECT_NEAR(texel(stretch, 245, 128)[2], 1.0f, 1e-3);
}

TEST(TextureFit, AveragesLightNotCodes) {
    // A black and white checkerboard at half size is half the light: sRGB 188, not 128.
    LinearPicture checks = uniformPicture(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            if ((x + y) % 2) std::fill_n(&checks.rgb[(y * 512 + x) * 3], 3, 1.0f);
    const std::vector<std::uint8_t> srgb = srgbBytes(fitTexture(checks, Fit::cover));
    EXPECT_NEAR(srgb[(128 * 256 + 128) * 3], 188, 2);
}

TEST(TextureFit, TileLeavesNoStepAtTheWrap) {
    // Dark on the left half, bright on the right: without blending, the wrap
    // puts the brightest texel right beside the darkest.
    LinearPicture halves = uniformPicture(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 128; x < 256; ++x) std::fill_n(&halves.rgb[(y * 256 + x) * 3], 3, y < 128 ? 1.0f : 0.5f);
    LinearPicture tiled = fitTexture(halves, Fit::cover);
    blendSeams(tiled);
    const float step = 1.0f / kSeamBand;  // the most a neighbour may differ by inside the band
    for (int y = 0; y < 256; ++y) {
        EXPECT_LE(std::fabs(texel(tiled, 0, y)[0] - texel(tiled, 255, y)[0]), step) << "row " << y;
        EXPECT_LE(std::fabs(texel(tiled, y, 0)[0] - texel(tiled, y, 255)[0]), step) << "column " << y;
    }
    EXPECT_FLOAT_EQ(texel(tiled, 64, 64)[0], 0.0f);  // the middle is left alone
    EXPECT_FLOAT_EQ(texel(tiled, 192, 64)[0], 1.0f);
}

using PictureFile = ScratchFolder;

TEST_F(PictureFile, AlphaIsLaidOverBlack) {
    // Opaque white, half-covered white, and transparent white, as an RGBA PNG.
    const std::uint8_t rgba[] = {255, 255, 255, 255, 255, 255, 255, 128, 255, 255, 255, 0};
    ASSERT_TRUE(stbi_write_png(path("alpha.png").c_str(), 3, 1, 4, rgba, 12));
    LinearPicture picture;
    ASSERT_EQ(loadPicture(path("alpha.png").c_str(), picture), "");
    ASSERT_EQ(picture.width, 3);
    EXPECT_FLOAT_EQ(picture.rgb[0], 1.0f);
    EXPECT_NEAR(picture.rgb[3], 128 / 255.0f, 1e-3);  // half the light
    EXPECT_FLOAT_EQ(picture.rgb[6], 0.0f);
}

TEST_F(PictureFile, SixteenBitLevelsAreKept) {
    // Two greys that are the same at 8 bits a channel.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_LINEAR_Y;
    const png_uint_16 greys[] = {0x1000, 0x1080};
    ASSERT_TRUE(png_image_write_to_file(&image, path("grey16.png").c_str(), 0, greys, 0, nullptr));
    LinearPicture picture;
    ASSERT_EQ(loadPicture(path("grey16.png").c_str(), picture), "");
    EXPECT_NEAR(picture.rgb[0], linearFromSrgb(0x1000 / 65535.0f), 1e-6);
    EXPECT_NEAR(picture.rgb[3], linearFromSrgb(0x1080 / 65535.0f), 1e-6);
}

TEST_F(PictureFile, ReadsEachCommonFormat) {
    std::vector<std::uint8_t> rgb(40 * 30 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(stbi_write_png(path("p.png").c_str(), 40, 30, 3, rgb.data(), 120));
    ASSERT_TRUE(stbi_write_jpg(path("p.jpg").c_str(), 40, 30, 3, rgb.data(), 90));
    ASSERT_TRUE(stbi_write_bmp(path("p.bmp").c_str(), 40, 30, 3, rgb.data()));
    ASSERT_TRUE(stbi_write_tga(path("p.tga").c_str(), 40, 30, 3, rgb.data()));
    for (const char* name : {"p.png", "p.jpg", "p.bmp", "p.tga"}) {
        LinearPicture picture;
        EXPECT_EQ(loadPicture(path(name).c_str(), picture), "") << name;
        EXPECT_EQ(picture.width, 40) << name;
        EXPECT_EQ(picture.height, 30) << name;
    }
}

TEST_F(PictureFile, RefusesWhatGivesNoPicture) {
    writeBytes("text.png", "just some words, no picture\n");
    writeBytes("empty.png", "");
    // A PNG header of 0 x 10 pixels (CRC included), and a GIF screen of 0 x 0.
    writeBytes("zero.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\0\0\0\0\x0a\x08\x02\0\0\0\x1a\x8d\x8f\x4b", 33));
    writeBytes("zero.gif", std::string("GIF89a\0\0\0\0\0\0\0;", 14));
    struct Case {
        std::string name, why;
    };
    const Case cases[] = {
        {"missing.png", "No such file or directory"},
        {"text.png", "not a picture this tool reads (PNG, JPEG, GIF, BMP, TGA)"},
        {"empty.png", "not a picture this tool reads"},
        {"zero.png", "the picture has no pixels"},
        {"zero.gif", "the picture has no pixels"},
        {".", "Is a directory"},
    };
    for (const Case& c : cases) {
        LinearPicture picture;
        EXPECT_NE(loadPicture(path(c.name).c_str(), picture).find(c.why), std::string::npos) << c.name;
    }
}

using TextureMakerTool = ScratchFolder;

TEST_F(TextureMakerTool, WritesATextureTheDemoLoadsAndItsPreview) {
    const TestPicture photo = photoLikePicture();
    ASSERT_TRUE(stbi_write_png(path("photo.png").c_str(), photo.width, photo.height, 3, photo.srgb.data(),
                               photo.width * 3));
    EXPECT_EQ(run("--tile --dither 0.5 --preview " + path("preview.png") + " " + path("photo.png") + " " +
                  path("texture.png")),
              "status 0");
    EXPECT_EQ(names(), (std::vector<std::string>{"photo.png", "preview.png", "texture.png"}));

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Texture texture(path("texture.png").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(texture.pixels, nullptr);
    ASSERT_NE(texture.palette, nullptr);
    EXPECT_EQ(texture.palette[0] | texture.palette[1] | texture.palette[2], 0);

    int width = 0, height = 0, channels = 0;
    stbi_uc* frame = stbi_load(path("preview.png").c_str(), &width, &height, &channels, 3);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(frame[0] | frame[1] | frame[2], 0);  // the background
    const stbi_uc* middle = frame + (100 * 320 + 160) * 3;
    EXPECT_NE(middle[0] | middle[1] | middle[2], 0);  // the column
    stbi_image_free(frame);
}

TEST_F(TextureMakerTool, StatsPrintBothFigures) {
    const TestPicture logo = logoPicture();
    ASSERT_TRUE(stbi_write_png(path("logo.png").c_str(), logo.width, logo.height, 3, logo.srgb.data(),
                               logo.width * 3));
    const std::string output = run("--stats " + path("logo.png") + " " + path("texture.png"));
    double shade = -1, plainShade = -1, image = -1, plainImage = -1;
    EXPECT_EQ(std::sscanf(output.c_str(), "shade error %lf, plain %lf (%*d %%)\nimage error %lf, plain %lf (%*d %%)\nstatus 0",
                          &shade, &plainShade, &image, &plainImage),
              4)
        << output;
    EXPECT_GT(shade, 0);
    EXPECT_LT(shade, plainShade);
    EXPECT_GT(image, 0);
}

}  // namespace
