// Where the run's texture comes from: texture.png in the current directory,
// or the built-in texture when there is none.
#include "texture/texture_source.h"
#include "texture_test_support.h"

#include <cstring>
#include <filesystem>

using namespace texture_test;

namespace {

constexpr const char* assetPath = VORMISTALE_SOURCE_DIR "/assets/texture.png";

Load openCaptured() {
    return loadCaptured([] { return openTexture("texture.png"); });
}

class TextureSource : public ScratchFolder {};

TEST_F(TextureSource, WithoutTextureFileLoadsTheBuiltInTextureAndSaysSo) {
    Load shipped = loadCaptured([] { return new Texture(assetPath); });
    ASSERT_EQ(shipped.output.out, "");
    ASSERT_EQ(shipped.output.err, "");

    Load load = openCaptured();

    EXPECT_EQ(load.output.out, "");
    EXPECT_EQ(load.output.err, "texture.png not found; using the built-in texture\n");
    EXPECT_EQ(load.descriptorsLeft, 0);
    EXPECT_EQ(bytesOf(load.texture->pixels, 65536), bytesOf(shipped.texture->pixels, 65536));
    EXPECT_EQ(bytesOf(load.texture->palette, 768), bytesOf(shipped.texture->palette, 768));
}

TEST_F(TextureSource, PrefersTheTextureFile) {
    writeFile("texture.png", fixturePng({}));

    Load load = openCaptured();

    EXPECT_EQ(load.output.out, "");
    EXPECT_EQ(load.output.err, "");
    EXPECT_EQ(load.descriptorsLeft, 0);
    EXPECT_EQ(bytesOf(load.texture->pixels, 65536), fixturePixels({}));
    EXPECT_EQ(bytesOf(load.texture->palette, 768), fixturePalette({}));
}

TEST_F(TextureSource, AFaultyTextureFileIsReportedNotReplaced) {
    const char* notes = "this is plain text, not a picture\n";
    writeFile("texture.png", std::vector<std::uint8_t>(notes, notes + std::strlen(notes)));

    Load load = openCaptured();

    EXPECT_EQ(load.output.out, "not a png?");
    EXPECT_EQ(load.output.err, "libpng error: PNG file corrupted by ASCII conversion\n");
    EXPECT_EQ(load.descriptorsLeft, 0);
    EXPECT_EQ(load.texture->pixels, nullptr);
    EXPECT_EQ(load.texture->palette, nullptr);
}

TEST_F(TextureSource, ATextureFileThatCannotBeReadIsReportedNotReplaced) {
    std::filesystem::create_directory("texture.png");

    Load load = openCaptured();

    EXPECT_EQ(load.output.out, "couldn't read");
    EXPECT_EQ(load.output.err, "libpng error: Read Error\n");
    EXPECT_EQ(load.descriptorsLeft, 0);
    EXPECT_EQ(load.texture->pixels, nullptr);
}

}  // namespace
