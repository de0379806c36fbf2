#include "platform/terminal/sixel_encoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/terminal/sequence_text.h"

namespace pc {
namespace {

constexpr int kBandRows = 6;

// `count` device columns of one sixel: repeated where that is shorter.
void sixels(std::string& out, int count, char sixel) {
    if (count <= 0) return;
    if (count > 3) {
        out += '!';
        appendNumber(out, count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

// One band: each colour's six-row bit patterns across the picture columns.
class Band {
public:
    void clear() {
        for (int colour : used_) inUse_[colour] = false;
        used_.clear();
    }

    void addRow(const std::uint8_t* row, int bit) {
        for (int x = 0; x < kPictureWidth; ++x) {
            const int colour = row[x];
            if (!inUse_[colour]) {
                inUse_[colour] = true;
                used_.push_back(colour);
                std::memset(bits_[colour], 0, sizeof bits_[colour]);
                first_[colour] = x;
                last_[colour] = x;
            }
            bits_[colour][x] |= static_cast<std::uint8_t>(1 << bit);
            first_[colour] = std::min(first_[colour], x);
            last_[colour] = std::max(last_[colour], x);
        }
    }

    // Each colour's line: from the band's left edge, skip to its first
    // column, then its sixels, runs of one pattern together.
    void encode(const SixelColumns& columns, std::string& out) const {
        bool firstLine = true;
        for (int colour : used_) {
            if (!firstLine) out += '$';
            firstLine = false;
            out += '#';
            appendNumber(out, colour);
            const std::uint8_t* bits = bits_[colour];
            int x = first_[colour];
            sixels(out, columns.start[x], '?');
            while (x <= last_[colour]) {
                int run = 0;
                const std::uint8_t pattern = bits[x];
                for (; x <= last_[colour] && bits[x] == pattern; ++x) run += columns.width[x];
                sixels(out, run, static_cast<char>('?' + pattern));
            }
        }
    }

private:
    bool inUse_[256] = {};
    std::vector<int> used_;
    std::uint8_t bits_[256][kPictureWidth];
    int first_[256], last_[256];
};

bool rowsDiffer(const Picture& a, const Picture& b, int row) {
    return std::memcmp(a.pixels + row * kPictureWidth, b.pixels + row * kPictureWidth, kPictureWidth) != 0;
}

}  // namespace

SixelColumns::SixelColumns(const PixelBox& box) {
    std::fill(std::begin(width), std::end(width), 0);
    std::fill(std::begin(start), std::end(start), box.left + box.width);
    for (int x = box.width - 1; x >= 0; --x) {
        const int column = boxPictureColumn(box, x);
        start[column] = box.left + x;
        ++width[column];
    }
    // A column not shown (the box scaled down) starts where the next one does.
    for (int column = kPictureWidth - 2; column >= 0; --column)
        if (width[column] == 0) start[column] = start[column + 1];
}

int sixelLevel(std::uint8_t level) { return (level * 100 + 127) / 255; }

void encodeSixel(const Picture& picture, const Picture* shown, const PixelBox& box, std::string& out) {
    encodeSixel(picture, shown, box, SixelColumns(box), out);
}

void encodeSixel(const Picture& picture, const Picture* shown, const PixelBox& box, const SixelColumns& columns,
                 std::string& out, int imageWidth, int imageHeight) {
    if (shown && std::memcmp(picture.colours, shown->colours, 256 * 3) != 0) shown = nullptr;
    // Nothing changed: nothing to send.
    if (shown && std::memcmp(picture.pixels, shown->pixels, kPictureWidth * kPictureHeight) == 0) return;

    // P2 = 1: pixels not set keep what is there. The raster attributes say
    // square pixels and the size, from the window's corner.
    out += "\x1BP0;1;0q\"1;1;";
    appendNumber(out, std::max(imageWidth, box.left + box.width));
    out += ';';
    appendNumber(out, std::max(imageHeight, box.top + box.height));
    for (int i = 0; i < 256; ++i) {
        out += '#';
        appendNumber(out, i);
        out += ";2;";
        for (int c = 0; c < 3; ++c) {
            if (c > 0) out += ';';
            appendNumber(out, sixelLevel(picture.colours[3 * i + c]));
        }
    }

    static thread_local Band band;
    const int firstBand = box.top / kBandRows, endBand = (box.top + box.height + kBandRows - 1) / kBandRows;
    out.append(static_cast<std::size_t>(firstBand), '-');  // the empty bands above the box
    for (int b = firstBand; b < endBand; ++b) {
        if (b > firstBand) out += '-';
        // The band's rows: picture row for each of its six, or -1 outside the box.
        int rows[kBandRows];
        bool changed = shown == nullptr;
        for (int bit = 0; bit < kBandRows; ++bit) {
            const int y = b * kBandRows + bit - box.top;
            rows[bit] = y < 0 || y >= box.height ? -1 : boxPictureRow(box, y);
            if (rows[bit] >= 0 && !changed) changed = rowsDiffer(picture, *shown, rows[bit]);
        }
        if (!changed) continue;
        band.clear();
        for (int bit = 0; bit < kBandRows; ++bit)
            if (rows[bit] >= 0) band.addRow(picture.pixels + rows[bit] * kPictureWidth, bit);
        band.encode(columns, out);
    }
    out += "\x1B\\";
}

}  // namespace pc
