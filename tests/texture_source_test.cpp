// Where the run's texture comes from: texture.png in the current directory,
// or the built-in texture when there is none.
#include "texture/texture_source.h"
#include "texture_test_support.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

using namespace texture_test;

namespace {

constexpr const char* assetPath = VORMISTALE_SOURCE_DIR "/assets/texture.png";

void bindSocket(const char* name) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

bool becomeNobody() { return setgid(65534) == 0 && setuid(65534) == 0; }

bool canBecomeNobody() {
    pid_t child = fork();
    if (child == 0) _exit(becomeNobody() ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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

// A texture.png that exists but cannot be opened, or is no regular file, is
// refused at once with the reason: never taken for a missing one, never waited on.
TEST_F(TextureSource, ATextureFileThatCannotBeOpenedIsReportedNotReplaced) {
    struct Case {
        const char* what;
        void (*make)();
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", [] { std::filesystem::create_directory("texture.png"); },
         "texture.png: a directory, not a regular file\n"},
        {"a symbolic link loop", [] { std::filesystem::create_symlink("texture.png", "texture.png"); },
         "texture.png: Too many levels of symbolic links\n"},
        {"a FIFO without a writer", [] { ASSERT_EQ(mkfifo("texture.png", 0644), 0); },
         "texture.png: a FIFO, not a regular file\n"},
        {"a socket", [] { bindSocket("texture.png"); }, "texture.png: a socket, not a regular file\n"},
        {"a link to a device", [] { std::filesystem::create_symlink("/dev/zero", "texture.png"); },
         "texture.png: a device, not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("texture.png");
        c.make();
        alarm(10);  // an open that waits would otherwise hold the whole test run
        Load load = openCaptured();
        alarm(0);
        EXPECT_EQ(load.output.out, "couldn't read");
        EXPECT_EQ(load.output.err, c.reason);
        EXPECT_EQ(load.descriptorsLeft, 0);
        EXPECT_EQ(load.texture->pixels, nullptr);
        EXPECT_EQ(load.texture->palette, nullptr);
    }
}

// Root reads a file of mode 000, so as root the load runs as nobody, in a
// child process; the folder lets nobody in but not the file.
TEST_F(TextureSource, AnUnreadableTextureFileIsReportedNotReplaced) {
    const bool asRoot = geteuid() == 0;
    if (asRoot && !canBecomeNobody()) GTEST_SKIP() << "running as root, and cannot become nobody here";
    writeFile("texture.png", fixturePng({}));
    ASSERT_EQ(chmod("texture.png", 0), 0);
    ASSERT_EQ(chmod(".", 0711), 0);
    EXPECT_EXIT(
        {
            if (asRoot && !becomeNobody()) std::_Exit(3);
            dup2(2, 1);  // both streams where the test sees them, in the order written
            Texture* texture = openTexture("texture.png");
            std::fflush(stdout);
            std::_Exit(texture->pixels == nullptr && texture->palette == nullptr ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "^couldn't readtexture\\.png: Permission denied\n$");
}

}  // namespace
