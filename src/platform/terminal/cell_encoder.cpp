#include "platform/terminal/cell_encoder.h"

#include <cstdint>
#include <cstring>

namespace pc {
namespace {

// The longest cell: a cursor position, both colours in 24 bits, the block.
constexpr std::size_t kLongestCell = 64;

// Decimal numbers 0 to 255 spelled out once: most numbers written are colour levels.
struct SmallNumbers {
    char text[256][3];
    std::uint8_t length[256];
    SmallNumbers() {
        for (unsigned n = 0; n < 256; ++n) {
            length[n] = static_cast<std::uint8_t>(n < 10 ? 1 : n < 100 ? 2 : 3);
            for (unsigned i = length[n], rest = n; i-- > 0; rest /= 10)
                text[n][i] = static_cast<char>('0' + rest % 10);
        }
    }
};
const SmallNumbers smallNumbers;

// Builds one cell's bytes in place, then hands them on in one piece.
class CellText {
public:
    void text(const char* s, std::size_t n) {
        std::memcpy(end_, s, n);
        end_ += n;
    }
    template <std::size_t N>
    void text(const char (&s)[N]) {
        text(s, N - 1);
    }
    void character(char c) { *end_++ = c; }
    void number(unsigned value) {
        if (value < 256) {
            text(smallNumbers.text[value], smallNumbers.length[value]);
            return;
        }
        char digits[10];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0) *end_++ = digits[--n];
    }
    void appendTo(std::string& out) const { out.append(bytes_, static_cast<std::size_t>(end_ - bytes_)); }

private:
    char bytes_[kLongestCell];
    char* end_ = bytes_;
};

// "38" sets the foreground, "48" the background.
void colour(CellText& cell, const char (&which)[3], TerminalColour colour, ColourDepth depth) {
    cell.text(which);
    if (depth == ColourDepth::xterm256) {
        cell.text(";5;");
        cell.number(colour);
        return;
    }
    cell.text(";2;");
    cell.number(colour >> 16);
    cell.character(';');
    cell.number(colour >> 8 & 0xFF);
    cell.character(';');
    cell.number(colour & 0xFF);
}

// A cell's two colours can be shown two ways: the upper half block (the
// foreground above, the background below) and the lower half block with the
// colours the other way round. Each cell takes the way that needs the fewest
// colour changes from the colours in effect: most of a moving picture's
// bytes are colours. A cell of one colour sets both too: many fonts' block
// glyphs leave a line of the cell uncovered, and a background left from
// another cell would show there as a seam between the rows.
constexpr char kUpperHalf[] = "\xE2\x96\x80", kLowerHalf[] = "\xE2\x96\x84";

struct Drawing {
    const char (&glyph)[4];
    TerminalColour foreground, background;
};

class Encoder {
public:
    Encoder(int columns, ColourDepth depth, std::string& out) : columns_(columns), depth_(depth), out_(out) {}

    void write(int x, int y, const Cell& cell) {
        CellText text;
        moveTo(text, x, y);
        const Drawing drawing = cheapestDrawing(cell);
        setColours(text, drawing.foreground, drawing.background);
        text.text(drawing.glyph);
        text.appendTo(out_);
        // After the last column the cursor waits to wrap: treat it as unknown.
        cursorX_ = x + 1 < columns_ ? x + 1 : -1;
    }

private:
    void moveTo(CellText& text, int x, int y) {
        if (y == cursorY_ && x == cursorX_) return;
        text.text("\x1B[");
        if (y == cursorY_ && cursorX_ >= 0 && x > cursorX_) {
            if (x - cursorX_ > 1) text.number(static_cast<unsigned>(x - cursorX_));
            text.character('C');
        } else {
            text.number(static_cast<unsigned>(y + 1));
            if (x > 0) {
                text.character(';');
                text.number(static_cast<unsigned>(x + 1));
            }
            text.character('H');
        }
        cursorX_ = x;
        cursorY_ = y;
    }

    int changesFor(const Drawing& drawing) const {
        return (drawing.foreground != foreground_) + (drawing.background != background_);
    }

    // The first of the ways to draw the cell with the fewest changes.
    Drawing cheapestDrawing(const Cell& cell) const {
        const Drawing upper{kUpperHalf, cell.upper, cell.lower}, lower{kLowerHalf, cell.lower, cell.upper};
        return changesFor(lower) < changesFor(upper) ? lower : upper;
    }

    void setColours(CellText& text, TerminalColour foreground, TerminalColour background) {
        const bool newForeground = foreground != foreground_;
        const bool newBackground = background != background_;
        if (!newForeground && !newBackground) return;
        text.text("\x1B[");
        if (newForeground) colour(text, "38", foreground, depth_);
        if (newForeground && newBackground) text.character(';');
        if (newBackground) colour(text, "48", background, depth_);
        text.character('m');
        foreground_ = foreground;
        background_ = background;
    }

    int columns_;
    ColourDepth depth_;
    std::string& out_;
    int cursorX_ = -1, cursorY_ = -1;
    TerminalColour foreground_ = kUnknownColour, background_ = kUnknownColour;
};

}  // namespace

void encodeChanges(const CellGrid& shown, const CellGrid& next, ColourDepth depth, std::string& out) {
    Encoder encoder(next.columns, depth, out);
    const Cell* before = shown.cells.data();
    const Cell* after = next.cells.data();
    for (int y = 0; y < next.rows; ++y)
        for (int x = 0; x < next.columns; ++x, ++before, ++after)
            if (!(*before == *after)) encoder.write(x, y, *after);
}

}  // namespace pc
