#include "line_per_colour_sixel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/terminal/sequence_text.h"

namespace {

constexpr int kBandRows = 6;
constexpr int W = pc::kPictureWidth;

void sixels(std::string& out, int count, char sixel) {
    if (count <= 0) return;
    if (count > 3) {
        out += '!';
        pc::appendNumber(out, count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

class Band {
public:
    void clear() {
        for (int colour : used_) inUse_[colour] = false;
        used_.clear();
    }

    void addRow(const std::uint8_t* row, int bit) {
        for (int x = 0; x < W; ++x) {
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

    void encode(const pc::SixelColumns& columns, std::string& out) const {
        bool firstLine = true;
        for (int colour : used_) {
            if (!firstLine) out += '$';
            firstLine = false;
            out += '#';
            pc::appendNumber(out, colour);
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
    std::uint8_t bits_[256][W];
    int first_[256], last_[256];
};

}  // namespace

void encodeSixelLinePerColour(const pc::Picture& picture, const pc::PixelBox& box, const pc::SixelColumns& columns,
                              std::string& out) {
    out += "\x1BP0;1;0q\"1;1;";
    pc::appendNumber(out, box.left + box.width);
    out += ';';
    pc::appendNumber(out, box.top + box.height);
    for (int i = 0; i < 256; ++i) {
        out += '#';
        pc::appendNumber(out, i);
        out += ";2;";
        for (int c = 0; c < 3; ++c) {
            if (c > 0) out += ';';
            pc::appendNumber(out, pc::sixelLevel(picture.colours[3 * i + c]));
        }
    }
    static thread_local Band band;
    const int firstBand = box.top / kBandRows, endBand = (box.top + box.height + kBandRows - 1) / kBandRows;
    out.append(static_cast<std::size_t>(firstBand), '-');
    for (int b = firstBand; b < endBand; ++b) {
        if (b > firstBand) out += '-';
        band.clear();
        for (int bit = 0; bit < kBandRows; ++bit) {
            const int y = b * kBandRows + bit - box.top;
            if (y >= 0 && y < box.height) band.addRow(picture.pixels + pc::boxPictureRow(box, y) * W, bit);
        }
        band.encode(columns, out);
    }
    out += "\x1B\\";
}
