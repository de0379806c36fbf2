// The texture maker: what it makes of pictures, and what it refuses.
#include <gtest/gtest.h>
#include <png.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_pictures.h"
#include "texture/texture.h"
#include "texture_maker/make_texture_from.h"
#include "texture_maker/picture_file.h"
#include "texture_maker/texture_quality.h"

namespace fs = std::filesystem;

namespace {

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/texture-maker-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    void writeBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    fs::path folder;
};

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

// The scaled picture against the plain way's texture and against this tool's.
class TextureMakerQuality : public ::testing::TestWithParam<TestPicture> {};

TEST_P(TextureMakerQuality, ShadesMuchCloserAndThePictureNearlyAsClose) {
    const LinearPicture picture = linearOf(GetParam());
    TextureRequest plainWay, shadedWay;
    plainWay.from = PaletteFrom::imageAlone;
    MadeTexture plain, shaded;
    ASSERT_EQ(makeTextureFrom(picture, plainWay, plain), "");
    ASSERT_EQ(makeTextureFrom(picture, shadedWay, shaded), "");
    ASSERT_EQ(plain.srgb, shaded.srgb);  // the same scaling: only the palette differs

    const double plainShade = shadeError(plain.texture), shade = shadeError(shaded.texture);
    const double plainImage = imageError(plain.srgb.data(), plain.texture);
    const double image = imageError(shaded.srgb.data(), shaded.texture);
    RecordProperty("shade_error", std::to_string(shade) + " (plain " + std::to_string(plainShade) + ")");
    RecordProperty("image_error", std::to_string(image) + " (plain " + std::to_string(plainImage) + ")");
    EXPECT_LE(shade, 0.60 * plainShade) << "plain " << plainShade;
    EXPECT_LE(image, 1.30 * plainImage) << "plain " << plainImage;

    // Entry 0 is what the cleared screen around the column shows.
    EXPECT_EQ(shaded.texture.palette[0] | shaded.texture.palette[1] | shaded.texture.palette[2], 0);
}

INSTANTIATE_TEST_SUITE_P(ThreePictures, TextureMakerQuality, ::testing::ValuesIn(testPictures()),
                         [](const auto& info) { return info.param.name == "photo-like" ? "photo" : info.param.name; });

TEST(TextureMakerQuality, ShadeWeightsAreTheLightLevelsOfEachColumn) {
    const std::vector<std::uint32_t> weights = shadeColumnWeights();
    std::uint32_t total = 0;
    for (int s = 0; s < 256; ++s) {
        EXPECT_EQ(weights[s], s % 2 == 0 ? 2u : 0u) << "column " << s;  // the ramp's even columns, each twice
        total += weights[s];
    }
    EXPECT_EQ(total, 256u);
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
    double shade = -1, image = -1;
    EXPECT_EQ(std::sscanf(output.c_str(), "shade error %lf\nimage error %lf\nstatus 0", &shade, &image), 2) << output;
    EXPECT_GT(shade, 0);
    EXPECT_GT(image, 0);
}

}  // namespace
