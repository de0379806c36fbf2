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
    void markUsed(bool* used) const {
        for (int colour : used_) used[colour] = true;
    }

    // Only what the band used is cleared: most colours fill a few columns.
    void clear() {
        for (int colour : used_) {
            inUse_[colour] = false;
            rowOf_[colour] = 0;
            std::memset(bits_[colour] + first_[colour], 0, static_cast<std::size_t>(last_[colour] - first_[colour] + 1));
        }
        used_.clear();
        rows_ = 0;
    }

    // Per pixel only its bit and where its colour was seen last in the row;
    // each colour's span in the band is brought up to date once a row.
    void addRow(const std::uint8_t* row, int bit) {
        const std::uint8_t mask = static_cast<std::uint8_t>(1 << bit);
        inRow_.clear();
        for (int x = 0; x < kPictureWidth; ++x) {
            const int colour = row[x];
            if (rowOf_[colour] != bit + 1) {  // first seen in this row
                rowOf_[colour] = static_cast<std::uint8_t>(bit + 1);
                inRow_.push_back(colour);
                if (!inUse_[colour]) {
                    inUse_[colour] = true;
                    used_.push_back(colour);
                    first_[colour] = x;
                    last_[colour] = x;
                }
                first_[colour] = std::min(first_[colour], x);
            }
            bits_[colour][x] |= mask;
            lastInRow_[colour] = x;
        }
        for (int colour : inRow_) last_[colour] = std::max(last_[colour], lastInRow_[colour]);
        rows_ |= mask;
    }

    // The band as lines of sixels. The first paints the colour that spans
    // most of the band (most often the black around the column) over the
    // whole box in one run (a later sixel paints over an earlier one), and
    // that colour is drawn nowhere else. Each other line is a row of segments
    // side by side: a segment is one colour's stretch of set columns (a gap
    // between two costs less than empty sixels in one), and each, from the
    // left, goes after the line that ended nearest before it starts. So a
    // line carries many colours, each a short skip from the one before.
    void encode(const SixelColumns& columns, std::string& out) {
        int base = used_.front();
        for (int colour : used_)
            if (last_[colour] - first_[colour] > last_[base] - first_[base]) base = colour;
        out += '#';
        appendNumber(out, base);
        const int left = columns.start[0], right = columns.start[kPictureWidth - 1] + columns.width[kPictureWidth - 1];
        sixels(out, left, '?');
        sixels(out, right - left, static_cast<char>('?' + rows_));
        findSegments(base);
        placeSegments(columns);
        for (const Line& line : lines_) {
            out += '$';
            int x = 0, colour = -1;
            for (int i = line.first; i >= 0; i = segments_[static_cast<std::size_t>(i)].next) {
                const Segment& segment = segments_[static_cast<std::size_t>(i)];
                if (segment.colour != colour) {
                    out += '#';
                    appendNumber(out, segment.colour);
                    colour = segment.colour;
                }
                sixels(out, columns.start[segment.first] - x, '?');
                writeSixels(columns, segment, out);
                x = columns.start[segment.last] + columns.width[segment.last];
            }
        }
    }

private:
    struct Segment {
        int colour, first, last;  // picture columns, both ends set
        int next;                 // the next segment on its line, -1: none
    };
    struct Line {
        int end;          // where its last segment ends, in device columns
        int first, last;  // its segments
    };

    // The segment's sixels, runs of one pattern together.
    void writeSixels(const SixelColumns& columns, const Segment& segment, std::string& out) const {
        const std::uint8_t* bits = bits_[segment.colour];
        for (int c = segment.first; c <= segment.last;) {
            int run = 0;
            const std::uint8_t pattern = bits[c];
            for (; c <= segment.last && bits[c] == pattern; ++c) run += columns.width[c];
            sixels(out, run, static_cast<char>('?' + pattern));
        }
    }

    // The segments in order of their first column (a counting sort), each
    // chained after the last segment of the line that ended nearest before
    // it starts (the shortest skip), or on a new line where every line runs
    // past its start. `byEnd_` keeps the lines in order of where they end.
    void placeSegments(const SixelColumns& columns) {
        std::fill(std::begin(startCount_), std::end(startCount_), 0);
        for (const Segment& segment : segments_) ++startCount_[segment.first + 1];
        for (int c = 0; c < kPictureWidth; ++c) startCount_[c + 1] += startCount_[c];
        order_.resize(segments_.size());
        for (std::size_t i = 0; i < segments_.size(); ++i) order_[startCount_[segments_[i].first]++] = static_cast<int>(i);
        lines_.clear();
        byEnd_.clear();
        for (int i : order_) {
            Segment& segment = segments_[static_cast<std::size_t>(i)];
            segment.next = -1;
            const int start = columns.start[segment.first];
            const int end = columns.start[segment.last] + columns.width[segment.last];
            // The last line (in byEnd_) that ends at or before the start.
            std::size_t at = byEnd_.size();
            while (at > 0 && lines_[static_cast<std::size_t>(byEnd_[at - 1])].end > start) --at;
            int line;
            if (at == 0) {
                line = static_cast<int>(lines_.size());
                lines_.push_back({end, i, i});
                byEnd_.insert(byEnd_.begin(), line);
                at = 1;
            } else {
                line = byEnd_[at - 1];
                Line& chosen = lines_[static_cast<std::size_t>(line)];
                segments_[static_cast<std::size_t>(chosen.last)].next = i;
                chosen.last = i;
                chosen.end = end;
            }
            // Moved up to its new end's place.
            for (; at < byEnd_.size() && lines_[static_cast<std::size_t>(byEnd_[at])].end < end; ++at)
                std::swap(byEnd_[at - 1], byEnd_[at]);
        }
    }

    // Each used colour's stretches of set columns (runs of columns where
    // any of its six rows is set), but the base colour's.
    void findSegments(int base) {
        segments_.clear();
        for (int colour : used_) {
            if (colour == base) continue;
            const std::uint8_t* bits = bits_[colour];
            const int end = last_[colour] + 1;
            for (int c = first_[colour]; c < end;) {
                const int first = c;
                while (c < end && bits[c] != 0) ++c;
                segments_.push_back({colour, first, c - 1, 0});
                while (c < end && bits[c] == 0) ++c;
            }
        }
    }

    std::vector<Segment> segments_;
    int startCount_[kPictureWidth + 1];
    std::vector<int> order_;  // the segments by their first column
    std::vector<Line> lines_;
    std::vector<int> byEnd_;
    bool inUse_[256] = {};
    std::vector<int> used_;
    std::uint8_t rows_ = 0;    // the band's rows inside the box
    std::uint8_t rowOf_[256] = {};  // the row (1 to 6) a colour was last seen in, 0: not in this band
    int lastInRow_[256];
    std::vector<int> inRow_;   // the colours of the row being added
    std::uint8_t bits_[256][kPictureWidth] = {};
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

    // The bands first, to learn which registers they use: only those are set.
    static thread_local Band band;
    static thread_local std::string bands;
    bool used[256] = {};
    bands.clear();
    const int firstBand = box.top / kBandRows, endBand = (box.top + box.height + kBandRows - 1) / kBandRows;
    bands.append(static_cast<std::size_t>(firstBand), '-');  // the empty bands above the box
    for (int b = firstBand; b < endBand; ++b) {
        if (b > firstBand) bands += '-';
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
        band.encode(columns, bands);
        band.markUsed(used);
    }
    for (int i = 0; i < 256; ++i) {
        if (!used[i]) continue;
        out += '#';
        appendNumber(out, i);
        out += ";2;";
        for (int c = 0; c < 3; ++c) {
            if (c > 0) out += ';';
            appendNumber(out, sixelLevel(picture.colours[3 * i + c]));
        }
    }
    out += bands;
    out += "\x1B\\";
}

}  // namespace pc
