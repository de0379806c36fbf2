// kitty graphics images: each picture a new image of 24-bit pixels, enlarged
// to the box (so that every pixel is as the window shows it), here or, along
// an axis where that comes out exact, by kitty (kitty_placement), through
// shared memory where the terminal is on this machine (kitty_shared_frames). Two image numbers
// take turns, the new image placed before the old one is deleted, and both
// in one synchronized update: the picture never blanks.
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/terminal/kitty_placement.h"
#include "platform/terminal/kitty_shared_frames.h"
#include "platform/terminal/pixel_box.h"
#include "platform/terminal/sequence_text.h"
#include "platform/terminal/shared_memory_object.h"
#include "platform/terminal/terminal_drawing.h"
#include "platform/terminal/terminal_signals.h"

namespace pc {
namespace {

constexpr int kImageIds[2] = {7301, 7302};
// Compressed pixels go in chunks of at most this many base64 bytes.
constexpr std::size_t kChunk = 4096;
// Without shared memory every picture goes through the terminal's input:
// keep it to 640 x 480.
constexpr int kStreamMaxScale = 2;
// An image is held five times over at most (four kept shared-memory
// objects and the buffer of our own): at this size that stays within 40 MB.
constexpr std::size_t kMostImageBytes = 8u << 20;

// The objects made afresh where none of the kept ones is free yet (kitty is
// behind), sent and perhaps not yet taken (the terminal removes each once it
// has read it): a ring of names, removed at the end.
constexpr int kFramesInFlight = 64;
constexpr std::size_t kNameSize = 64;
char frameNames[kFramesInFlight][kNameSize];  // "/dev/shm/..." ("" unused)
std::atomic<int> nextFrameName{0};

// Up to this many pixels across a picture pixel, each picture pixel is one
// 16-byte store of its colour repeated; beyond, a store a pixel.
constexpr int kBlockScale = 5;

struct ColourBlocks {
    unsigned char bytes[256][16];

    explicit ColourBlocks(const Picture& picture) {
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 16; ++k) bytes[i][k] = picture.colours[3 * i + k % 3];
    }
};

// One picture row enlarged into a box row: each picture pixel `kScale` box
// pixels across, stored at once, the next one's store overwriting what runs
// over; the last ones exactly, so as not to run past the row. (With the
// scale a variable, GCC 12 at -O3 made these stores instructions that need
// 16-byte alignment, and they faulted.)
template <int kScale>
void enlargeRow(const std::uint8_t* pixels, const ColourBlocks& blocks, unsigned char* row) {
    constexpr std::size_t step = 3 * kScale;
    // The stores of 16 bytes that end within the row; below 16 bytes a
    // pixel (scales 1 and 2) the last few pixels' would run past it.
    constexpr int blocked = static_cast<int>((kPictureWidth * step - 16) / step) + 1;
    for (int x = 0; x < blocked; ++x) std::memcpy(row + step * x, blocks.bytes[pixels[x]], 16);
    for (int x = blocked; x < kPictureWidth; ++x) std::memcpy(row + step * x, blocks.bytes[pixels[x]], step);
}

using EnlargeRow = void (*)(const std::uint8_t*, const ColourBlocks&, unsigned char*);

// For each scale up to kBlockScale.
constexpr EnlargeRow kEnlargeRow[kBlockScale + 1] = {nullptr, enlargeRow<1>, enlargeRow<2>, enlargeRow<3>,
                                                     enlargeRow<4>, enlargeRow<5>};

// The same where the scale is larger or not whole: a box pixel at a time.
void sampleRow(const std::uint8_t* pixels, const ColourBlocks& blocks, const std::vector<int>& columns, unsigned char* row) {
    const std::size_t last = columns.size() - 1;
    for (std::size_t x = 0; x < last; ++x) std::memcpy(row + 3 * x, blocks.bytes[pixels[columns[x]]], 4);
    std::memcpy(row + 3 * last, blocks.bytes[pixels[columns[last]]], 3);
}

// The image kitty is sent, as red, green, blue bytes: across, the picture's
// columns enlarged to the box here or left for kitty to stretch; down, each
// picture row once, copied for the box rows that show it again, or left for
// kitty to stretch. The black after the picture is not written: it stays
// the zeros the memory started with. (Leaving the rows that did not change
// since the memory was last filled would save nothing: in the demo nearly
// every row changes every frame.)
void fillImage(const Picture& picture, const PixelBox& box, const KittyPlacement& place,
               const std::vector<int>& columns, unsigned char* out) {
    const ColourBlocks blocks(picture);
    const std::size_t rowBytes = static_cast<std::size_t>(place.across.pixels) * 3;
    const std::size_t shownBytes = static_cast<std::size_t>(place.across.shown) * 3;
    const int scale = place.across.cells > 0 ? 1 : box.scale;
    const bool blockwise = scale > 0 && scale <= kBlockScale;
    int lastRow = -1;
    for (int y = 0; y < place.down.shown; ++y) {
        unsigned char* row = out + static_cast<std::size_t>(y) * rowBytes;
        const int source = place.down.cells > 0 ? y : boxPictureRow(box, y);
        if (source == lastRow) {
            std::memcpy(row, row - rowBytes, shownBytes);
            continue;
        }
        lastRow = source;
        const std::uint8_t* pixels = picture.pixels + source * kPictureWidth;
        if (blockwise) kEnlargeRow[scale](pixels, blocks, row);
        else sampleRow(pixels, blocks, columns, row);
    }
}

class KittyDrawing final : public TerminalDrawing {
public:
    explicit KittyDrawing(bool sharedMemory) : sharedMemory_(sharedMemory) {}

    void resize(const TerminalGeometry& geometry, std::string& out) override {
        cell_ = geometry.cell.known() ? geometry.cell : kAssumedCell;
        // A scale smaller while the image would take more than its share.
        for (int maxScale = sharedMemory_ ? 0 : kStreamMaxScale;; maxScale = box_.scale - 1) {
            box_ = fitPixelBox(geometry.columns * cell_.width, geometry.rows * cell_.height, maxScale);
            place_ = kittyPlacement(box_, cell_, geometry.columns, geometry.rows);
            if (imageBytes() <= kMostImageBytes || box_.scale <= 1) break;
        }
        columns_.resize(static_cast<std::size_t>(box_.width));
        for (int x = 0; x < box_.width; ++x) columns_[x] = boxPictureColumn(box_, x);
        pixels_.assign(imageBytes(), 0);
        out += "\x1B_Ga=d,d=A,q=2\x1B\\";
        out += kBlackScreen;
        frames_.forget();
    }

    void draw(const Picture& picture, std::string& out) override {
        const std::size_t size = imageBytes();
        const int id = kImageIds[turn_], old = kImageIds[1 - turn_];
        out += "\x1B[?2026h";
        // The image is put at the cursor: the cell holding the box's corner.
        out += "\x1B[";
        appendNumber(out, place_.down.cell + 1);
        out += ';';
        appendNumber(out, place_.across.cell + 1);
        out += 'H';
        out += "\x1B_Ga=T,f=24,q=2,C=1,s=";
        appendNumber(out, place_.across.pixels);
        out += ",v=";
        appendNumber(out, place_.down.pixels);
        out += ",i=";
        appendNumber(out, id);
        out += ",X=";
        appendNumber(out, place_.across.offset);
        out += ",Y=";
        appendNumber(out, place_.down.offset);
        if (place_.across.cells > 0) {
            out += ",c=";
            appendNumber(out, place_.across.cells);
        }
        if (place_.down.cells > 0) {
            out += ",r=";
            appendNumber(out, place_.down.cells);
        }
        // Objects are made only while the terminal is ours, inside the bracket of
        // a write: a way out (a signal) removes every object made, once the
        // one being made is there, and then no more are.
        const bool ours = sharedMemory_ && startTerminalWrite();
        const bool shared = ours && sendShared(picture, size, out);
        if (ours) endTerminalWrite();
        if (!shared) sendInStream(picture, size, out);
        out += "\x1B_Ga=d,d=I,q=2,i=";
        appendNumber(out, old);
        out += "\x1B\\\x1B[?2026l";
    }

    void written(bool whole) override {
        if (whole) turn_ = 1 - turn_;
        else frames_.forget();
    }

private:
    std::size_t imageBytes() const {
        return static_cast<std::size_t>(place_.across.pixels) * static_cast<std::size_t>(place_.down.pixels) * 3;
    }

    bool sendShared(const Picture& picture, std::size_t size, std::string& out) {
        if (unsigned char* memory = frames_.next(size)) {
            fillImage(picture, box_, place_, columns_, memory);
            if (const char* name = frames_.publish()) {
                sharedCommand(name, size, out);
                return true;
            }
        }
        return sendFreshObject(picture, size, out);
    }

    void sharedCommand(const char* name, std::size_t size, std::string& out) {
        out += ",t=s,S=";
        appendNumber(out, static_cast<long>(size));
        out += ';';
        appendBase64(name, out);
        out += "\x1B\\";
    }

    bool sendFreshObject(const Picture& picture, std::size_t size, std::string& out) {
        const int slot = nextFrameName.fetch_add(1) % kFramesInFlight;
        removeSharedObject(frameNames[slot]);
        char name[kNameSize - 8];
        std::snprintf(name, sizeof name, "/vormistale-%ld-%d", static_cast<long>(getpid()), slot);
        const int fd = createSharedObject(name, frameNames[slot], kNameSize);
        if (fd < 0) return false;
        // Written from a buffer of our own rather than mapped: no page faults
        // on a fresh object each refresh.
        fillImage(picture, box_, place_, columns_, pixels_.data());
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = write(fd, pixels_.data() + done, size - done);
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) done += static_cast<std::size_t>(n);
        }
        close(fd);
        if (done < size) {
            removeSharedObject(frameNames[slot]);
            return false;
        }
        sharedCommand(name, size, out);
        return true;
    }

    void sendInStream(const Picture& picture, std::size_t size, std::string& out) {
        fillImage(picture, box_, place_, columns_, pixels_.data());
        uLongf packedSize = compressBound(static_cast<uLong>(size));
        packed_.resize(packedSize);
        compress2(packed_.data(), &packedSize, pixels_.data(), static_cast<uLong>(size), 1);
        text_.clear();
        appendBase64({reinterpret_cast<const char*>(packed_.data()), packedSize}, text_);
        out += ",t=d,o=z,";
        for (std::size_t at = 0;; at += kChunk) {
            const bool last = at + kChunk >= text_.size();
            out += last ? "m=0;" : "m=1;";
            out.append(text_, at, kChunk);
            out += "\x1B\\";
            if (last) break;
            out += "\x1B_G";
        }
    }

    const bool sharedMemory_;
    CellSize cell_{};
    PixelBox box_{};
    KittyPlacement place_{};
    std::vector<int> columns_;
    int turn_ = 0;
    std::vector<unsigned char> pixels_, packed_;
    std::string text_;
    KittySharedFrames frames_;
};

}  // namespace

std::unique_ptr<TerminalDrawing> kittyDrawing(bool sharedMemory) { return std::make_unique<KittyDrawing>(sharedMemory); }

void removeKittyFrames() {
    for (int slot = 0; slot < kFramesInFlight; ++slot) removeSharedObject(frameNames[slot]);
    removeKittySharedFrames();
}

}  // namespace pc
