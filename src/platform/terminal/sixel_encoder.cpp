#include "platform/terminal/sixel_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/terminal/sequence_text.h"

namespace pc {
namespace {

constexpr int kBandRows = 6;

// A colour's stretch goes on over a gap of fewer shown columns than this;
// a longer gap starts a new one, so that other colours can be drawn in the
// gap on the same line.
constexpr int kSplittingGap = 8;

// 0 to 999 in decimal, for the numbers the data is full of.
struct Decimal {
    char digits[4];
    int length;
};

constexpr auto kDecimals = [] {
    std::array<Decimal, 1000> table{};
    for (int value = 0; value < 1000; ++value) {
        Decimal& d = table[static_cast<std::size_t>(value)];
        d.length = value >= 100 ? 3 : value >= 10 ? 2 : 1;
        for (int i = d.length - 1, v = value; i >= 0; --i, v /= 10) d.digits[i] = static_cast<char>('0' + v % 10);
    }
    return table;
}();

// A band's sixel data, written into room made for the most it can take.
struct Writer {
    char* at;

    void put(char c) { *at++ = c; }

    void put(int value) {  // in decimal; never negative here
        if (value >= 1000) {
            put(value / 1000);
            const Decimal& low = kDecimals[value % 1000];
            for (int i = 0; i < 3 - low.length; ++i) *at++ = '0';
            for (int i = 0; i < low.length; ++i) *at++ = low.digits[i];
            return;
        }
        const Decimal& d = kDecimals[value];
        std::memcpy(at, d.digits, 4);  // the room always has the bytes after
        at += d.length;
    }

    // `count` device columns of one sixel: repeated where that is shorter.
    void sixels(int count, char sixel) {
        if (count <= 0) return;
        if (count > 3) {
            *at++ = '!';
            put(count);
            *at++ = sixel;
        } else {
            for (int i = 0; i < count; ++i) *at++ = sixel;
        }
    }
};

// Shown columns [begin, end) of one colour's pixels, gaps shorter than
// kSplittingGap inside: drawn after one colour introducer.
struct Stretch {
    int colour;
    int begin, end;
    int line;  // the line it is drawn in; -1 while left out (the block's colour)
};

constexpr int kMostStretches = kPictureWidth * kBandRows + 1;  // a new one each colour and column, and the block
// Lines from this one on paint nothing over (there are hardly ever so many).
constexpr int kLastLineOver = 127;
// A stretch's data at most: a '$', a colour introducer ("#255"), a skip,
// and a repeat for each group of columns in it; a repeat or a skip at most
// "!262144~" (16 x 16,384 device columns).
constexpr std::size_t kMostRepeatBytes = 8, kMostStretchStart = 1 + 4 + kMostRepeatBytes;

// One band of six rows. Each colour's pixels are found as stretches across
// the shown columns; the colour whose pattern changes most often is drawn
// first, as one block over all six rows from its first column to its last,
// and the other stretches over it in lines, each line from the left: the
// first stretch not yet drawn, then each one beginning where the line has
// got to. A stretch's sixels set its own pixels and may set any pixel that
// a later line paints again, where that makes a run of one pattern longer.
class Band {
public:
    // rows: the six picture rows, null outside the box.
    void collect(const std::uint8_t* const rows[kBandRows], const SixelColumns& columns) {
        stretchCount_ = 0;
        ++band_;
        shownCount_ = columns.shownCount;
        // The band's picture rows, each once, with the bits it covers: the
        // rows are stretched, so six bits hold two or three picture rows.
        const std::uint8_t* distinct[kBandRows];
        rowCount_ = 0;
        bandBits_ = 0;
        for (int bit = 0; bit < kBandRows; ++bit) {
            if (!rows[bit]) continue;
            if (rowCount_ == 0 || distinct[rowCount_ - 1] != rows[bit]) {
                distinct[rowCount_] = rows[bit];
                rowBytes_[rowCount_] = 0;
                rowBits_[rowCount_++] = 0;
            }
            rowBits_[rowCount_ - 1] |= 1 << bit;
            rowBytes_[rowCount_ - 1] |= std::uint64_t{1} << (8 * bit);
            bandBits_ |= 1 << bit;
        }
        // Columns the same as the one before make a group with it: the
        // stretches of the group's colours go on to its end, set at the next.
        int colours[kBandRows], patterns[kBandRows], count = 0;
        std::uint8_t pixels[kBandRows], before[kBandRows] = {};
        groupCount_ = 0;
        for (int k = 0; k < shownCount_; ++k) {
            const int x = columns.shown[k];
            bool same = k > 0;
            for (int i = 0; i < rowCount_; ++i) {
                pixels[i] = distinct[i][x];
                same = same && pixels[i] == before[i];
            }
            if (same) {
                groupOf_[k] = groupCount_ - 1;
                continue;
            }
            for (int j = 0; j < count; ++j) stretches_[stretchOf_[colours[j]]].end = k;
            // The column's colours and their patterns.
            count = 0;
            int rowColour[kBandRows];
            for (int i = 0; i < rowCount_; ++i) {
                before[i] = pixels[i];
                int j = 0;
                while (j < count && colours[j] != pixels[i]) ++j;
                if (j == count) {
                    colours[count] = pixels[i];
                    patterns[count++] = 0;
                }
                patterns[j] |= rowBits_[i];
                rowColour[i] = j;
            }
            for (int j = 0; j < count; ++j) add(colours[j], k, patterns[j]);
            const int group = groupCount_++;
            groupStart_[group] = k;
            groupOf_[k] = group;
            for (int i = 0; i < rowCount_; ++i) stretchAt_[group][i] = stretchOf_[colours[rowColour[i]]];
        }
        for (int j = 0; j < count; ++j) stretches_[stretchOf_[colours[j]]].end = shownCount_;
        groupStart_[groupCount_] = shownCount_;
        underpaint();
    }

    // Every stretch drawn, the lines one after the other; `used` marks each
    // colour drawn.
    void encode(const SixelColumns& columns, bool* used, std::string& out) {
        if (stretchCount_ == 0) return;
        pack();
        markLines();
        Writer writer{text_.data()};
        int at = 0;
        for (int line = 0; line < lineCount_; ++line) {
            int x = 0;
            for (; at < lineEnds_[line]; ++at) {
                const Stretch& stretch = stretches_[order_[at]];
                makeRoom(stretch, writer);
                if (line > 0 && x == 0) writer.put('$');
                writer.put('#');
                writer.put(stretch.colour);
                used[stretch.colour] = true;
                x = draw(order_[at], columns, x, writer);
            }
        }
        out.append(text_.data(), static_cast<std::size_t>(writer.at - text_.data()));
    }

private:
    // Room for the most the stretch can take (and the 4 bytes a number may
    // write past its digits).
    void makeRoom(const Stretch& stretch, Writer& writer) {
        const auto used = static_cast<std::size_t>(writer.at - text_.data());
        const auto groups = static_cast<std::size_t>(groupOf_[stretch.end - 1] - groupOf_[stretch.begin] + 1);
        const std::size_t need = used + kMostStretchStart + groups * kMostRepeatBytes + 4;
        if (need <= text_.size()) return;
        text_.resize(2 * need);
        writer.at = text_.data() + used;
    }

    // The colour's pattern in shown column k, where it was not in the column
    // before or had another pattern there: its stretch goes on over a short
    // gap, else a new one begins.
    void add(int colour, int k, int pattern) {
        if (stretchBand_[colour] == band_) {
            Stretch& stretch = stretches_[stretchOf_[colour]];
            if (stretch.end == k && pattern == patternOf_[colour]) {
                stretch.end = k + 1;
                return;
            }
            patternOf_[colour] = pattern;
            ++changesOf_[colour];
            if (k - stretch.end < kSplittingGap) {
                stretch.end = k + 1;
                return;
            }
        } else {
            stretchBand_[colour] = band_;
            patternOf_[colour] = pattern;
            changesOf_[colour] = 1;
        }
        stretchOf_[colour] = stretchCount_;
        stretches_[stretchCount_++] = {colour, k, k + 1, 0};
    }

    // The colour with the most changes of pattern becomes one block, drawn
    // first: its own stretches are left out of the lines.
    void underpaint() {
        int first = stretches_[0].colour;
        for (int s = 1; s < stretchCount_; ++s)
            if (changesOf_[stretches_[s].colour] > changesOf_[first]) first = stretches_[s].colour;
        int begin = shownCount_, end = 0;
        for (int s = 0; s < stretchCount_; ++s)
            if (stretches_[s].colour == first) {
                begin = std::min(begin, stretches_[s].begin);
                end = std::max(end, stretches_[s].end);
                stretches_[s].line = -1;
            }
        block_ = stretchCount_;
        stretches_[stretchCount_++] = {first, begin, end, 0};
    }

    // The lines: order_ lists the stretches in drawing order, lineEnds_ where
    // each line ends in it. The block begins the first line.
    void pack() {
        // The stretches not yet drawn, in the order they begin.
        int waiting = 0;
        for (int s = 0; s < block_; ++s)
            if (stretches_[s].line == 0) waiting_[waiting++] = s;
        int drawn = 0;
        lineCount_ = 0;
        order_[drawn++] = block_;
        int end = stretches_[block_].end;  // the shown column the line has got to
        while (true) {
            int kept = 0;
            for (int i = 0; i < waiting; ++i) {
                const int s = waiting_[i];
                if (stretches_[s].begin < end) {
                    waiting_[kept++] = s;
                    continue;
                }
                stretches_[s].line = lineCount_;
                order_[drawn++] = s;
                end = stretches_[s].end;
            }
            lineEnds_[lineCount_++] = drawn;
            waiting = kept;
            if (waiting == 0) break;
            end = 0;
        }
        // The block's colour's pixels are the block's, on the first line.
        for (int s = 0; s < block_; ++s)
            if (stretches_[s].line < 0) stretches_[s].line = 0;
    }

    // For each group of columns, the line that paints each of the band's pixels.
    void markLines() {
        for (int g = 0; g < groupCount_; ++g) {
            std::uint64_t lines = 0;
            for (int i = 0; i < rowCount_; ++i)
                lines |= static_cast<std::uint64_t>(std::min(stretches_[stretchAt_[g][i]].line, kLastLineOver)) *
                         rowBytes_[i];
            linesAt_[g] = lines;
        }
    }

    // The stretch's sixels from device column x; returns the column after
    // them. A run of one pattern goes on while one pattern holds all of its
    // columns' own pixels and none that an earlier line painted (or this
    // line, outside the stretch). `masks(group, own, free)`: the stretch's
    // own pixels in a group of columns, and those a later line paints.
    template <typename Masks>
    int draw(const Stretch& stretch, const SixelColumns& columns, int x, Writer& out, Masks masks) const {
        out.sixels(columns.shownStart[stretch.begin] - x, '?');
        for (int g = groupOf_[stretch.begin]; groupStart_[g] < stretch.end;) {
            int must, may, next = g + 1;
            masks(g, must, may);
            may |= must;
            for (; groupStart_[next] < stretch.end; ++next) {
                int own, free;
                masks(next, own, free);
                if ((must | own) & ~(may & (own | free))) break;
                must |= own;
                may &= own | free;
            }
            out.sixels(columns.shownStart[groupStart_[next]] - columns.shownStart[groupStart_[g]],
                       static_cast<char>('?' + must));
            g = next;
        }
        return columns.shownStart[stretch.end];
    }

    int draw(int s, const SixelColumns& columns, int x, Writer& out) const {
        const Stretch& stretch = stretches_[s];
        if (stretch.line >= kLastLineOver)  // by the stretches, nothing painted over
            return draw(stretch, columns, x, out, [&](int group, int& own, int& free) {
                own = free = 0;
                for (int i = 0; i < rowCount_; ++i)
                    if (stretchAt_[group][i] == s) own |= rowBits_[i];
            });
        // On its line only the stretch draws within its columns. The six
        // lines, a byte each and all below 128: each byte's top bit says
        // whether it is above the stretch's line (or at least that), and the
        // top bits are gathered into the low six.
        constexpr std::uint64_t ones = 0x0101010101010101, tops = ones << 7;
        const std::uint64_t atLeast = ones * static_cast<std::uint64_t>(stretch.line), above = atLeast + ones;
        return draw(stretch, columns, x, out, [&](int group, int& own, int& free) {
            auto gather = [](std::uint64_t bits) { return static_cast<int>((bits >> 7) * 0x0102040810204080 >> 56); };
            const std::uint64_t lines = linesAt_[group] | tops;
            const std::uint64_t later = (lines - above) & tops;
            free = gather(later) & bandBits_;
            own = gather((lines - atLeast) & tops & ~later) & bandBits_;
        });
    }

    Stretch stretches_[kMostStretches];
    int stretchCount_ = 0, block_ = 0;
    int waiting_[kMostStretches], order_[kMostStretches], lineEnds_[kMostStretches];
    int lineCount_ = 0;
    int shownCount_ = 0;
    int rowCount_ = 0;
    int rowBits_[kBandRows] = {};
    std::uint64_t rowBytes_[kBandRows] = {};  // a 1 in the byte of each of the row's bits
    int bandBits_ = 0;  // the bits of the rows in the box
    // Groups of like columns: where each starts (groupStart_[groupCount_]:
    // the band's end), each column's group, the stretch holding each band
    // row's pixels there, and the line painting each of the six bits' (a
    // byte each, the lowest first).
    int groupCount_ = 0;
    int groupStart_[kPictureWidth + 1], groupOf_[kPictureWidth];
    int stretchAt_[kPictureWidth][kBandRows];
    std::uint64_t linesAt_[kPictureWidth];
    // Per colour: the band (a count over the whole run) it was last seen in,
    // its last stretch there, its last pattern and how often that changed.
    unsigned band_ = 0;
    unsigned stretchBand_[256] = {};
    int stretchOf_[256] = {}, patternOf_[256] = {}, changesOf_[256] = {};
    std::string text_;  // the band's data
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
    shownCount = 0;
    for (int column = 0; column < kPictureWidth; ++column)
        if (width[column] > 0) {
            shown[shownCount] = column;
            shownStart[shownCount++] = start[column];
        }
    shownStart[shownCount] = box.left + box.width;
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

    static thread_local Band band;
    bool used[256] = {};
    const std::size_t registersAt = out.size();
    const int firstBand = box.top / kBandRows, endBand = (box.top + box.height + kBandRows - 1) / kBandRows;
    out.append(static_cast<std::size_t>(firstBand), '-');  // the empty bands above the box
    for (int b = firstBand; b < endBand; ++b) {
        if (b > firstBand) out += '-';
        // The band's rows: picture row for each of its six, or null outside the box.
        const std::uint8_t* rows[kBandRows];
        bool changed = shown == nullptr;
        for (int bit = 0; bit < kBandRows; ++bit) {
            const int y = b * kBandRows + bit - box.top;
            const int row = y < 0 || y >= box.height ? -1 : boxPictureRow(box, y);
            rows[bit] = row < 0 ? nullptr : picture.pixels + row * kPictureWidth;
            if (row >= 0 && !changed) changed = rowsDiffer(picture, *shown, row);
        }
        if (!changed) continue;
        band.collect(rows, columns);
        band.encode(columns, used, out);
    }
    out += "\x1B\\";
    // The registers of the colours drawn, set before any sixel: xterm shows
    // some pixels in other colours where a register is set after the first
    // sixels of the image.
    std::string registers;
    for (int i = 0; i < 256; ++i) {
        if (!used[i]) continue;
        registers += '#';
        appendNumber(registers, i);
        registers += ";2;";
        for (int c = 0; c < 3; ++c) {
            if (c > 0) registers += ';';
            appendNumber(registers, sixelLevel(picture.colours[3 * i + c]));
        }
    }
    out.insert(registersAt, registers);
}

}  // namespace pc
