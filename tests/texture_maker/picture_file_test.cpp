// The texture maker's reading of a user's picture: every format it names, read
// right whichever way it is stored; everything else, and every file cut short
// or too costly, refused in one line within the time and memory limits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "picture_fixtures.h"
#include "scratch_folder.h"
#include "test_pictures.h"
#include "texture_maker/picture_file.h"
#include "texture_maker/decoding/picture_limits.h"

#include <zlib.h>

using namespace picture_fixture;
namespace fs = std::filesystem;

namespace {

using PictureFolder = ScratchFolder;

// Captures the size by value, so the returned function stays valid after this call has ended.
Colour quadrantsOf(int width, int height) {
    return [=](int x, int y) { return quadrants(x, y, width, height); };
}

// What the tool said and what the run cost, measured by the kernel.
struct ToolRun {
    // The exit code, or 128 plus the signal number when a signal ended the tool. It stays -1 if
    // the pipe could not be made, which no test takes for success or for a refusal.
    int status = -1;
    std::string said;  // standard error
    double seconds = 0, peakMegabytes = 0;
};

// The real tool, IN given as in, standard input from stdinPath (or none).
ToolRun runTool(const std::string& in, const std::string& out, const std::string& stdinPath = "/dev/null") {
    int errors[2];
    if (pipe(errors) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    // The child puts the chosen file on standard input and the pipe on standard error, then
    // becomes the tool. It closes its copy of the read end, which only the parent uses.
    if (child == 0) {
        const int input = open(stdinPath.c_str(), O_RDONLY);
        dup2(input, STDIN_FILENO);
        dup2(errors[1], STDERR_FILENO);
        close(errors[0]);
        execl(VORMISTALE_TEXTURE_PATH, VORMISTALE_TEXTURE_PATH, in.c_str(), out.c_str(), static_cast<char*>(nullptr));
        // Reached only if the tool could not be started. _exit leaves without flushing the stream
        // buffers copied from the test program, which would otherwise be written twice.
        _exit(127);
    }
    // The parent has to give up its own write end, or the loop below would never see the end of
    // the pipe.
    close(errors[1]);
    ToolRun run;
    char buffer[512];
    // Reads to the end before waiting for the child: a tool that wrote more than the pipe holds
    // would otherwise block while the parent waited for it to finish.
    for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) > 0;) run.said.append(buffer, n);
    close(errors[0]);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child. RUSAGE_CHILDREN would give the largest peak of all
    // children so far, and one costly case would spoil those after it.
    wait4(child, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The shell's convention: a tool killed by signal 11 gives 139, which cannot be mistaken for
    // the refusal code 2.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Linux states ru_maxrss in kilobytes, so a peak of 524288 would be 512 MB.
    run.peakMegabytes = usage.ru_maxrss / 1024.0;
    return run;
}

// The goals for any input: done or refused within 10 s, within 512 MB.
void expectWithinLimits(const ToolRun& run, const std::string& name) {
    EXPECT_LT(run.seconds, 10.0) << name;
    EXPECT_LT(run.peakMegabytes, 512.0) << name;
}

// A refusal has three marks: exit code 2, exactly one line break on standard error, and the
// expected words somewhere in the text. The words are searched for and not compared whole, so the
// rest of the line may change.
void expectOneLineRefusal(const ToolRun& run, const std::string& words, const std::string& name) {
    EXPECT_EQ(run.status, 2) << name << ": " << run.said;
    EXPECT_EQ(std::count(run.said.begin(), run.said.end(), '\n'), 1) << name << ": " << run.said;
    EXPECT_NE(run.said.find(words), std::string::npos) << name << ": " << run.said;
}

struct FileCase {
    std::string name;
    // Called when the case's turn comes, so the files of 64 megapixels are not all held in memory
    // at once.
    std::function<Bytes()> make;
    std::string refusal;  // empty: the file is read and a texture made
};

Bytes smallPng() { return pngFile({}, quadrantsOf(40, 30)); }
Bytes smallJpeg() { return jpegFile({}, quadrantsOf(40, 30)); }
Bytes smallBmp() { return bmpFile(40, 30, 24, false, quadrantsOf(40, 30)); }
Bytes smallGif() { return gifFile({}); }
Bytes smallTga(bool runLength) { return tgaFile(40, 30, runLength, quadrantsOf(40, 30)); }

// The JPEG with its frame header made another kind: a 12-bit or a lossless
// frame, which libjpeg-turbo's 8-bit decoder does not take, in a file that is whole.
Bytes withFrame(Bytes jpeg, std::uint8_t marker, std::uint8_t precision) {
    for (std::size_t i = 0; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 1] = marker, jpeg[i + 4] = precision;
            break;
        }
    }
    return jpeg;
}

// The PNG with one byte of its image data's check value changed.
Bytes withDamagedData(Bytes png) {
    for (std::size_t i = 8; i + 8 < png.size();) {
        const std::size_t length = png[i] << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3];
        if (std::memcmp(&png[i + 4], "IDAT", 4) == 0) {
            png[i + 8 + length] ^= 1;
            break;
        }
        i += 12 + length;
    }
    return png;
}

// One colour throughout compresses very well, which keeps the encoded pictures of 8192 x 8192
// small although their decoded size is at the limit.
Colour grey() {
    return [](int, int) { return std::array<std::uint8_t, 4>{128, 128, 128, 255}; };
}

// The files a hostile or broken source gives, and sound ones at the limits.
std::vector<FileCase> fileCases() {
    const std::string notNamed = "not a picture this tool reads (PNG, JPEG, GIF, BMP, TGA)";
    const std::string cutShort = "the file is cut short";
    Bytes pgm16 = text("P5\n181 181\n65535\n");
    pgm16.resize(pgm16.size() + 181 * 181 * 2, 0x80);
    Bytes hdr = text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 16 +X 64\n");
    for (int i = 0; hdr.size() < 135; ++i) hdr.insert(hdr.end(), {2, 2, 0, 64, static_cast<std::uint8_t>(0x80 + i % 64), 7});
    hdr.resize(135);
    return {
        {"a 16-bit PGM", [=] { return pgm16; }, notNamed},
        {"a 135-byte truncated run-length HDR", [=] { return hdr; }, notNamed},
        {"a PNM header alone", [] { return text("P6\n640 480\n255\n"); }, notNamed},
        {"an HDR header alone", [] { return text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 480 +X 640\n"); }, notNamed},
        {"a PSD header alone", [] { return cut(text("8BPS\x00\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x01\xe0\x00\x00\x02\x80\x00\x08\x00\x03"), 26); }, notNamed},
        {"plain text", [] { return text("just some words, no picture\n"); }, notNamed},
        {"a 1 x 1 PNG whose data inflates to 256 MB", [] { return rawPng(1, 1, 0, 8, deflated(256u << 20)); }, ""},
        // Whole, but its table segment says less than a table takes.
        {"a 9-byte JPEG", [] { return Bytes{0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x05, 0x00, 0x00, 0x00}; },
         "cannot decode it: Bogus marker length"},
        {"a 1-bit PNG of 8192 x 8192 (a few kB)", [] { return pngFile({8192, 8192, 0, 1, false, {}}, grey()); }, ""},
        {"a JPEG header of 8192 x 8192 with no data",
         [] { return jpegHeaderOnly(jpegFile({8192, 8, false, false, false, {}}, grey())); }, cutShort},
        {"a progressive JPEG of 2000 scans",
         [] { return withScansRepeated(jpegFile({2048, 2048, false, true, false, {}}, grey()), 2000); }, "more than 100 scans"},
        {"a PNG cut to 10 %", [] { Bytes b = smallPng(); return cut(b, b.size() / 10); }, cutShort},
        {"a PNG cut before its last rows", [] { Bytes b = smallPng(); return cut(b, b.size() - 40); }, cutShort},
        {"a JPEG cut to 10 %", [] { Bytes b = smallJpeg(); return cut(b, b.size() / 10); }, cutShort},
        {"a JPEG cut before its end", [] { Bytes b = smallJpeg(); return cut(b, b.size() - 20); }, cutShort},
        // Whole files the decoders cannot take say the decoder's reason, not that they are cut short.
        {"a 12-bit JPEG", [] { return withFrame(smallJpeg(), 0xC1, 12); },
         "cannot decode it: Unsupported JPEG data precision 12"},
        {"a lossless JPEG", [] { return withFrame(smallJpeg(), 0xC3, 8); },
         "cannot decode it: Unsupported JPEG process: SOF type 0xc3"},
        {"a hierarchical JPEG", [] { return withFrame(smallJpeg(), 0xC5, 8); },
         "cannot decode it: Unsupported JPEG process: SOF type 0xc5"},
        {"a PNG whose image data fails its check", [] { return withDamagedData(smallPng()); },
         "cannot decode it: IDAT: CRC error"},
        {"a BMP cut to 10 %", [] { Bytes b = smallBmp(); return cut(b, b.size() / 10); }, cutShort},
        {"a BMP header alone", [] { return cut(smallBmp(), 54); }, cutShort},
        {"a BMP short of one byte", [] { Bytes b = smallBmp(); return cut(b, b.size() - 1); }, cutShort},
        {"a GIF cut to 10 %", [] { Bytes b = smallGif(); return cut(b, b.size() / 10); }, cutShort},
        {"a GIF cut in its first frame", [] { Bytes b = smallGif(); return cut(b, b.size() - 8); }, cutShort},
        // The screen (13 bytes), four colours (12), the frame's header (10): giflib gives this no error code.
        {"a GIF cut after its frame's header", [] { return cut(smallGif(), 35); }, cutShort},
        {"a raw TGA cut to 10 %", [] { Bytes b = smallTga(false); return cut(b, b.size() / 10); }, cutShort},
        {"a raw TGA short of one byte", [] { Bytes b = smallTga(false); return cut(b, b.size() - 1); }, cutShort},
        {"a run-length TGA cut short", [] { Bytes b = smallTga(true); return cut(b, b.size() - 4); }, cutShort},
        {"a top-down BMP", [] { return bmpFile(40, 30, 24, true, quadrantsOf(40, 30)); }, ""},
        {"a 32-bit BMP", [] { return bmpFile(40, 30, 32, false, quadrantsOf(40, 30)); }, ""},
        {"a run-length TGA", [] { return smallTga(true); }, ""},
        {"a PNG of 64 megapixels", [] { return pngFile({8192, 8192, 2, 8, false, {}}, grey()); }, ""},
        {"a PNG of 64 megapixels, 16 bits and alpha, interlaced",
         [] { return pngFile({8192, 8192, 6, 16, true, {}}, grey()); }, ""},
        {"a JPEG of 64 megapixels", [] { return jpegFile({8192, 8192, false, false, false, {}}, grey()); }, ""},
        {"a progressive JPEG of 64 megapixels, full chroma",
         [] { return jpegFile({8192, 8192, false, true, true, {}}, grey()); }, ""},
        {"a BMP header stating more bytes than 64 bits count", [] { return bmpStatingAHugeSize(); },
         "2113929232 x 1095582055 pixels is more than this tool takes"},
        {"a PNG one row over the pixel cap", [] { return pngFile({8192, 8193, 0, 1, false, {}}, grey()); },
         "8192 x 8193 pixels is more than this tool takes"},
        {"a GIF of no pixels", [] { return gifFile({0, 0, false, -1}); }, "the picture has no pixels"},
    };
}

using PictureFiles = PictureFolder;

TEST_F(PictureFiles, EachIsReadOrRefusedInOneLineWithinTheLimits) {
    for (const FileCase& c : fileCases()) {
        // The input is called "in" whatever it holds, so the tool gets no help from a file
        // extension and has to go by the content.
        const std::string in = write("in", c.make()), out = path("out.png");
        const ToolRun run = runTool(in, out);
        if (c.refusal.empty()) {
            EXPECT_EQ(run.status, 0) << c.name << ": " << run.said;
            // Success is silent, so even a stray warning from a decoding library fails the case.
            EXPECT_EQ(run.said, "") << c.name;
            EXPECT_TRUE(fs::exists(out)) << c.name;
        } else {
            expectOneLineRefusal(run, c.refusal, c.name);
            // A refusal must not leave an empty or half-written output behind.
            EXPECT_FALSE(fs::exists(out)) << c.name;
        }
        expectWithinLimits(run, c.name);
        // The next case uses the same output name, and a file left here would answer its existence
        // check.
        fs::remove(out);
    }
}

// A FIFO is read as the stream it is; with no writer the wait is bounded.
TEST_F(PictureFiles, AFifoOrStandardInputIsReadAsAStream) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    const Bytes png = smallPng();
    // The writer comes late, and gives up where no reader is there within 5 s.
    std::thread writer([&] {
        // Gives the tool time to open the FIFO first, so that it meets one without a writer and
        // has to wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int fd = -1;
        for (int tries = 0; fd < 0 && tries < 100; ++tries) {
            // Opening a FIFO for writing normally blocks until a reader appears. With O_NONBLOCK
            // it fails at once instead, so the loop can try 100 times at 50 ms and give up, and
            // the join below cannot hang on a tool that never opened it.
            fd = open(path("fifo").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (fd < 0) return;
        // Back to blocking writes, so that one write call hands over the whole file even if the
        // pipe fills up on the way.
        fcntl(fd, F_SETFL, 0);
        EXPECT_EQ(::write(fd, png.data(), png.size()), static_cast<ssize_t>(png.size()));
        close(fd);
    });
    // runTool returns only when the tool has ended, which is why the writer needs a thread of its
    // own.
    const ToolRun fromFifo = runTool(path("fifo"), path("a.png"));
    writer.join();
    EXPECT_EQ(fromFifo.status, 0) << fromFifo.said;
    EXPECT_TRUE(fs::exists(path("a.png")));

    // The name "-" stands for standard input, which runTool connects to the file written here.
    const ToolRun fromStdin = runTool("-", path("b.png"), write("in.png", png));
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.said;
    EXPECT_TRUE(fs::exists(path("b.png")));

    const ToolRun noWriter = runTool(path("fifo"), path("c.png"));
    expectOneLineRefusal(noWriter, "nothing came from it for 10 s", "a FIFO no writer opens");
    // The lower bound shows that the tool really waited and did not refuse at once; half a second
    // allows for differences in timing. The upper bound replaces expectWithinLimits, whose 10 s
    // the wait itself would use up.
    EXPECT_GE(noWriter.seconds, kMostSilentSeconds - 0.5);
    EXPECT_LT(noWriter.seconds, kMostSilentSeconds + 5.0);
    EXPECT_FALSE(fs::exists(path("c.png")));
}

// Through a pipe the file's size is not known beforehand: a file cut short is
// found as it is read.
TEST(PictureStream, AFileCutShortIsRefusedFromAPipeToo) {
    // The cuts match those in fileCases, but there the input was a regular file whose size can be
    // asked for beforehand.
    const std::pair<std::string, Bytes> files[] = {
        {"PNG", cut(smallPng(), smallPng().size() - 40)},
        {"JPEG", cut(smallJpeg(), smallJpeg().size() - 20)},
        {"GIF", cut(smallGif(), smallGif().size() - 8)},
        {"BMP", cut(smallBmp(), smallBmp().size() - 1)},
        {"BMP header", cut(smallBmp(), 54)},
        {"raw TGA", cut(smallTga(false), smallTga(false).size() - 1)},
        {"run-length TGA", cut(smallTga(true), smallTga(true).size() - 4)},
    };
    for (const auto& [name, bytes] : files) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        // Written from a second thread because a pipe holds a limited amount, and the write could
        // block with nobody reading yet. The descriptor is copied into the lambda.
        std::thread writer([&, fd = ends[1]] {
            EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())) << name;
            // Closing the write end is what tells the reader that the data is over. Without it the
            // decoder would go on waiting for more.
            close(fd);
        });
        PictureInput input(ends[0]);
        LinearPicture picture;
        EXPECT_EQ(decodePicture(input, Fit::stretch, picture), "the file is cut short") << name;
        // Joined before the read end is closed: a write to a pipe without a reader raises SIGPIPE,
        // which by default would end the test program.
        writer.join();
        close(ends[0]);
    }
}

// Markers, chunks or extensions without end on the standard input are read
// no further than the picture they come with can need, however slowly or
// quickly they come: one line, and the tool ends.
TEST_F(PictureFiles, BytesWithoutEndFromAPipeAreGivenUpPastWhatThePictureNeeds) {
    Bytes comment = {0xFF, 0xFE, 0xFF, 0xFF};  // a JPEG comment of 65,533 bytes
    comment.resize(2 + 65535, 'x');
    Bytes text(65524, 'x');  // a PNG text chunk and its check value
    Bytes textChunk = {0x00, 0x00, 0xFF, 0xF4, 't', 'E', 'X', 't'};
    textChunk.insert(textChunk.end(), text.begin(), text.end());
    const auto check = crc32(crc32(0, textChunk.data() + 4, 4), text.data(), static_cast<uInt>(text.size()));
    for (int shift = 24; shift >= 0; shift -= 8) textChunk.push_back(static_cast<std::uint8_t>(check >> shift));
    Bytes gifBlocks;  // the sub-blocks of a GIF comment extension, 255 bytes each
    for (int i = 0; i < 256; ++i) gifBlocks.push_back(255), gifBlocks.resize(gifBlocks.size() + 255, 'x');
    Bytes gifHead = cut(smallGif(), 13 + 12);  // the screen and its four colours
    gifHead.insert(gifHead.end(), {0x21, 0xFE});
    struct Case {
        std::string name;
        Bytes head, repeated;
    };
    const Case cases[] = {
        {"JPEG comments", {0xFF, 0xD8}, comment},
        // 40 x 30 pixels: they may take 9,600 bytes and the 16 MB besides.
        {"PNG chunks after the header", cut(smallPng(), 8 + 25), textChunk},
        {"a GIF comment after the screen", gifHead, gifBlocks},
    };
    const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
    for (const Case& c : cases) {
        const std::string fifo = path("endless");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        long long sent = 0;
        std::thread writer([&] {
            const int fd = open(fifo.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            bool going = ::write(fd, c.head.data(), c.head.size()) > 0;
            while (going && sent < (64LL << 20)) {
                going = ::write(fd, c.repeated.data(), c.repeated.size()) == static_cast<ssize_t>(c.repeated.size());
                if (going) sent += static_cast<long long>(c.repeated.size());
            }
            close(fd);
        });
        const ToolRun run = runTool("-", path("out.png"), fifo);
        writer.join();
        expectOneLineRefusal(run, "it goes on past 16 MB, more than its picture can need", c.name);
        EXPECT_LT(run.seconds, 5.0) << c.name;
        // What the pipe held besides is all that was sent past the bound.
        EXPECT_LT(sent, kMostExtraBytes + (2LL << 20)) << c.name;
        EXPECT_FALSE(fs::exists(path("out.png"))) << c.name;
        fs::remove(fifo);
    }
    std::signal(SIGPIPE, oldPipe);
}

// The quadrants' colours, nearest first: which one a pixel shows.
char quadrantAt(const LinearPicture& p, int x, int y) {
    // Pixels are stored row by row, three floats each. The cast makes the index arithmetic run in
    // size_t and not in int.
    const float* v = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
    const char names[4] = {'R', 'G', 'B', 'W'};
    const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    int best = 0;
    float bestDistance = 1e9f;
    for (int q = 0; q < 4; ++q) {
        float d = 0;
        for (int c = 0; c < 3; ++c) d += (v[c] - colours[q][c]) * (v[c] - colours[q][c]);
        // The strict comparison lets the earlier name win a tie. Black is equally far from red,
        // green and blue, so it comes out as 'R'.
        if (d < bestDistance) best = q, bestDistance = d;
    }
    return names[best];
}

// Top left, top right, bottom left, bottom right, a little inside.
std::string cornersOf(const LinearPicture& p) {
    // The points lie an eighth of the size in from each edge: a picture of 48 x 32 is sampled at
    // columns 6 and 41 and rows 4 and 27. That keeps clear of the outer edges and of the borders
    // between quadrants, where JPEG and scaling blend the colours.
    const int l = p.width / 8, r = p.width - 1 - l, t = p.height / 8, b = p.height - 1 - t;
    return {quadrantAt(p, l, t), quadrantAt(p, r, t), quadrantAt(p, l, b), quadrantAt(p, r, b)};
}

using Orientation = PictureFolder;

// Stored red, green / blue, white; each tag shows the picture as its camera saw it.
TEST_F(Orientation, EveryExifOrientationIsAppliedBeforeTheCrop) {
    const char* seen[9] = {"", "RGBW", "GRWB", "WBGR", "BWRG", "RBGW", "BRWG", "WGBR", "GWRB"};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (const bool bigEndian : {false, true}) {
            const Bytes exif = exifWithOrientation(orientation, bigEndian);
            const Bytes tiff(exif.begin() + 6, exif.end());
            const std::pair<std::string, Bytes> files[] = {
                {"jpeg", jpegFile({48, 32, false, false, false, exif}, quadrantsOf(48, 32))},
                // XMP comes first in many cameras' and editors' files: the EXIF block is the one after it.
                {"jpeg after XMP", jpegFile({48, 32, false, false, false, exif, true}, quadrantsOf(48, 32))},
                {"png", pngFile({48, 32, 2, 8, false, tiff}, quadrantsOf(48, 32))},
            };
            for (const auto& [kind, bytes] : files) {
                const std::string name = kind + " orientation " + std::to_string(orientation) + (bigEndian ? " MM" : " II");
                LinearPicture picture;
                ASSERT_EQ(loadPicture(write("in", bytes).c_str(), picture), "") << name;
                EXPECT_EQ(picture.width, orientation >= 5 ? 32 : 48) << name;
                EXPECT_EQ(picture.height, orientation >= 5 ? 48 : 32) << name;
                EXPECT_EQ(cornersOf(picture), seen[orientation]) << name;
                // Cover keeps the middle square of the picture turned upright.
                ASSERT_EQ(loadPicture(write("in", bytes).c_str(), picture, Fit::cover), "") << name;
                EXPECT_EQ(cornersOf(picture), seen[orientation]) << name << ", cover";
            }
        }
    }
}

using PictureReading = PictureFolder;

TEST_F(PictureReading, EveryWayOfStoringTheSamePictureReadsTheSame) {
    const Colour colour = quadrantsOf(40, 30);
    Bytes gif87a = gifFile({});  // the first version: no extension blocks, so the same bytes but the signature's
    gif87a[4] = '7';
    LinearPicture reference;
    ASSERT_EQ(loadPicture(write("ref", pngFile({}, colour)).c_str(), reference), "");
    const std::pair<std::string, Bytes> same[] = {
        {"interlaced PNG", pngFile({40, 30, 2, 8, true, {}}, colour)},
        {"RGBA PNG", pngFile({40, 30, 6, 8, false, {}}, colour)},
        {"bottom-up BMP", bmpFile(40, 30, 24, false, colour)},
        {"top-down BMP", bmpFile(40, 30, 24, true, colour)},
        {"32-bit BMP", bmpFile(40, 30, 32, true, colour)},
        {"raw TGA", tgaFile(40, 30, false, colour)},
        {"run-length TGA", tgaFile(40, 30, true, colour)},
        {"GIF", gifFile({})},
        {"GIF87a", gif87a},
        {"interlaced GIF", gifFile({40, 30, true, -1})},
    };
    for (const auto& [name, bytes] : same) {
        LinearPicture picture;
        ASSERT_EQ(loadPicture(write("in", bytes).c_str(), picture), "") << name;
        EXPECT_EQ(picture.width, 40) << name;
        EXPECT_EQ(picture.height, 30) << name;
        EXPECT_EQ(picture.rgb, reference.rgb) << name;
    }
}

TEST_F(PictureReading, AGifsTransparentColourIsBlack) {
    LinearPicture picture;
    ASSERT_EQ(loadPicture(write("in", gifFile({40, 30, false, 0})).c_str(), picture), "");
    // Summed directly because cornersOf cannot tell this case: quadrantAt calls black 'R', the
    // same as the red it replaces. That is also why the next check drops the first corner.
    EXPECT_EQ(picture.rgb[0] + picture.rgb[1] + picture.rgb[2], 0.0f);  // red, index 0, top left
    EXPECT_EQ(cornersOf(picture).substr(1), "GBW");
}

// Reduced while it is decoded, a large picture makes the texture the whole
// picture would: the box average before the resampler changes next to nothing.
TEST_F(PictureReading, ALargePictureIsKeptSmallAndMakesTheSameTexture) {
    struct Case {
        int width, height;
        Fit fit;
        int keptWidth, keptHeight;  // blocks of 2 x 2, 2 x 1 ...
    };
    // At 2 x 2 the height 2100 becomes 1050, and the 1068 columns kept are 18 more than the square
    // that cover needs. With stretch, only the width of 3000 is halved and the 1000 rows stay
    // whole, so the two directions are reduced independently.
    const Case cases[] = {{2400, 2100, Fit::cover, 1068, 1050}, {3000, 1000, Fit::stretch, 1500, 1000}};
    for (const Case& c : cases) {
        TestPicture full{"large", c.width, c.height, {}};
        full.srgb.resize(static_cast<std::size_t>(c.width) * c.height * 3);
        // Smooth waves with values from 0 to 255. The three channels differ in direction and
        // wavelength, the middle one varying along x only, so mixed-up channels or axes would show
        // as large differences.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    full.srgb[(static_cast<std::size_t>(y) * c.width + x) * 3 + ch] = static_cast<std::uint8_t>(
                        127.5 + 127.5 * std::sin(x * (0.004 + 0.003 * ch) + y * 0.006 * (ch - 1)));
        // The encoder gets the very bytes held in full, so any difference measured below comes
        // from the reduction and not from the source.
        const Bytes png = pngFile({c.width, c.height, 2, 8, false, {}}, [&](int x, int y) {
            const std::uint8_t* p = &full.srgb[(static_cast<std::size_t>(y) * c.width + x) * 3];
            return std::array<std::uint8_t, 4>{p[0], p[1], p[2], 255};
        });
        LinearPicture kept;
        ASSERT_EQ(loadPicture(write("in.png", png).c_str(), kept, c.fit), "");
        EXPECT_EQ(kept.width, c.keptWidth);
        EXPECT_EQ(kept.height, c.keptHeight);
        // Two routes to the same texture: through the picture reduced while decoding, and straight
        // from all the pixels. Both end in fitTexture with the same fit, so their results have the
        // same size and can be compared value by value.
        const LinearPicture fromKept = fitTexture(kept, c.fit), fromFull = fitTexture(linearOf(full), c.fit);
        double most = 0, sum = 0;
        for (std::size_t i = 0; i < fromKept.rgb.size(); ++i) {
            const double d = std::fabs(fromKept.rgb[i] - fromFull.rgb[i]);
            most = std::max(most, d), sum += d;
        }
        // Measured: at most 0.0005 of white, 0.00002 on average; twice that and more fails.
        EXPECT_LT(most, 0.001) << c.width << " x " << c.height;
        EXPECT_LT(sum / fromKept.rgb.size(), 0.0001) << c.width << " x " << c.height;
    }
}

// Every way a JPEG stores the quadrants shows them (JPEG is lossy, so
// nearest colours are compared, not values).
TEST_F(PictureReading, EveryKindOfJpegShowsItsColours) {
    const std::pair<std::string, JpegLayout> kinds[] = {
        {"baseline 4:2:0", {}},
        {"progressive", {40, 30, false, true, false, {}}},
        {"full chroma", {40, 30, false, false, true, {}}},
        {"CMYK as Photoshop writes it", {40, 30, false, false, false, {}, false, true}},
    };
    for (const auto& [name, layout] : kinds) {
        LinearPicture picture;
        ASSERT_EQ(loadPicture(write("in.jpg", jpegFile(layout, quadrantsOf(40, 30))).c_str(), picture), "") << name;
        EXPECT_EQ(cornersOf(picture), "RGBW") << name;
    }
}

// A large JPEG is decoded at the smallest scale that keeps 1024 pixels
// where the texture needs them: for cover, across its shorter side.
TEST_F(PictureReading, ALargeJpegIsDecodedAtAReducedScale) {
    struct Case {
        int width, height;
        Fit fit;
        int keptWidth, keptHeight;
    };
    const Case cases[] = {
        {4096, 4096, Fit::cover, 1024, 1024},
        // The middle square, and the texels around it the resampler reaches.
        {4096, 2048, Fit::cover, 1044, 1024},
        {2048, 4096, Fit::cover, 1024, 1044},
        {4096, 2048, Fit::stretch, 1024, 1024},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
        const Bytes jpeg = jpegFile({c.width, c.height, false, false, false, {}}, quadrantsOf(c.width, c.height));
        LinearPicture picture;
        ASSERT_EQ(loadPicture(write("in.jpg", jpeg).c_str(), picture, c.fit), "") << name;
        EXPECT_EQ(picture.width, c.keptWidth) << name;
        EXPECT_EQ(picture.height, c.keptHeight) << name;
        if (c.fit == Fit::stretch) {
            EXPECT_EQ(cornersOf(picture), "RGBW") << name;
        }
    }
}

}  // namespace

namespace {

// Maps file names to contents, leaving out the folder, so that two folders can be compared by
// name. Only plain files are expected inside.
std::map<std::string, Bytes> filesIn(const fs::path& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The stream-buffer iterator takes the bytes as they are; a formatted read would skip
        // those that look like white space.
        files[entry.path().filename().string()] = Bytes(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

using PictureFuzzSeeds = PictureFolder;

TEST_F(PictureFuzzSeeds, CommittedCorpusIsWhatTheFixtureCodeMakes) {
    // A failed run has to stop the test, as the comparison would otherwise report the whole corpus
    // as no longer made.
    ASSERT_EQ(std::system((std::string(MAKE_PICTURE_SEEDS_PATH) + " " + path("made")).c_str()), 0);
    const auto made = filesIn(path("made")), committed = filesIn(VORMISTALE_SOURCE_DIR "/fuzz/picture-corpus");
    // Two passes, one for each direction: this one finds seeds that are missing from the corpus or
    // differ, the second finds committed ones that the code no longer makes. Neither stops at a
    // failure, so a single run lists all the names to put right.
    for (const auto& [name, bytes] : made) {
        const auto found = committed.find(name);
        if (found == committed.end()) ADD_FAILURE() << name << " is not committed (run make-picture-seeds fuzz/picture-corpus)";
        else EXPECT_TRUE(found->second == bytes) << name << " differs from what the fixture code makes";
    }
    for (const auto& [name, bytes] : committed) EXPECT_EQ(made.count(name), 1u) << name << " is committed but no longer made";
}

}  // namespace
