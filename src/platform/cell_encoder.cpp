#include "platform/cell_encoder.h"

namespace pc {
namespace {

constexpr char kUpperHalfBlock[] = "\xE2\x96\x80";  // U+2580

void appendNumber(std::string& out, unsigned value) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) out += digits[--n];
}

// "38" sets the foreground, "48" the background.
void appendColour(std::string& out, const char* which, TerminalColour colour, ColourDepth depth) {
    out += which;
    if (depth == ColourDepth::xterm256) {
        out += ";5;";
        appendNumber(out, colour);
        return;
    }
    out += ";2;";
    appendNumber(out, colour >> 16);
    out += ';';
    appendNumber(out, colour >> 8 & 0xFF);
    out += ';';
    appendNumber(out, colour & 0xFF);
}

class Encoder {
public:
    Encoder(int columns, ColourDepth depth, std::string& out) : columns_(columns), depth_(depth), out_(out) {}

    void write(int x, int y, const Cell& cell) {
        moveTo(x, y);
        setColours(cell);
        out_ += kUpperHalfBlock;
        // After the last column the cursor waits to wrap: treat it as unknown.
        cursorX_ = x + 1 < columns_ ? x + 1 : -1;
    }

private:
    void moveTo(int x, int y) {
        if (y == cursorY_ && x == cursorX_) return;
        if (y == cursorY_ && cursorX_ >= 0 && x > cursorX_) {
            out_ += "\x1B[";
            if (x - cursorX_ > 1) appendNumber(out_, static_cast<unsigned>(x - cursorX_));
            out_ += 'C';
        } else {
            out_ += "\x1B[";
            appendNumber(out_, static_cast<unsigned>(y + 1));
            if (x > 0) {
                out_ += ';';
                appendNumber(out_, static_cast<unsigned>(x + 1));
            }
            out_ += 'H';
        }
        cursorX_ = x;
        cursorY_ = y;
    }

    void setColours(const Cell& cell) {
        const bool foreground = cell.upper != foreground_, background = cell.lower != background_;
        if (!foreground && !background) return;
        out_ += "\x1B[";
        if (foreground) appendColour(out_, "38", cell.upper, depth_);
        if (foreground && background) out_ += ';';
        if (background) appendColour(out_, "48", cell.lower, depth_);
        out_ += 'm';
        foreground_ = cell.upper;
        background_ = cell.lower;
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
