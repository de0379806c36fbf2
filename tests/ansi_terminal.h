#pragma once
// A tiny terminal for tests: understands exactly the sequences the terminal
// presenter may send and keeps the cells they draw, as the colours of their
// upper and lower halves. Anything else it meets is
// a fault and is kept in `fault`.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal_cells.h"

namespace test {

// The colour of a cell no one has coloured (after a clear, or SGR 0).
inline constexpr pc::TerminalColour kDefaultColour = 0xFFFFFFFEu;
inline constexpr pc::TerminalColour kOtherKindColour = 0xFFFFFFFDu;

class AnsiTerminal {
public:
    AnsiTerminal(int columns, int rows, pc::ColourDepth depth) : depth_(depth) { resize(columns, rows); }

    void resize(int columns, int rows) {
        columns_ = columns;
        rows_ = rows;
        cells_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
                      pc::Cell{kDefaultColour, kDefaultColour});
        x_ = y_ = 0;
        pendingWrap_ = false;
    }

    // Starts from a screen showing `grid` (of the same size).
    void show(const pc::CellGrid& grid) { cells_ = grid.cells; }

    // Takes bytes as they come; a sequence may be split between two calls.
    void feed(std::string_view bytes) {
        pending_ += bytes;
        std::size_t at = 0;
        while (at < pending_.size() && fault.empty()) {
            const std::size_t used = step(std::string_view(pending_).substr(at));
            if (used == 0) break;  // an incomplete sequence: wait for more
            at += used;
        }
        pending_.erase(0, at);
    }

    bool matches(const pc::CellGrid& grid) const {
        return grid.columns == columns_ && grid.rows == rows_ && grid.cells == cells_;
    }
    pc::Cell cell(int x, int y) const { return cells_[static_cast<std::size_t>(y * columns_ + x)]; }
    bool idle() const { return pending_.empty(); }

    std::string fault;
    int glyphs = 0, colourChanges = 0, moves = 0, wraps = 0, clears = 0;
    // Cells drawn on a background that is neither of their colours: where a
    // font's block glyph leaves a line of the cell uncovered, it shows there.
    int seams = 0;
    bool alternateScreen = false, cursorShown = true;
    int queries = 0;               // queries seen
    bool attributesAsked = false;  // CSI c: every terminal answers it
    pc::TerminalColour foreground = kDefaultColour, background = kDefaultColour;

private:
    std::size_t step(std::string_view s) {
        const unsigned char c = static_cast<unsigned char>(s[0]);
        if (c == 0x18) return 1;  // CAN: ends a sequence, prints nothing
        if (c == 0x1B) return escape(s);
        if (c == 0xE2) {
            // A write cut off inside a character, then CAN: the terminal drops it.
            for (std::size_t i = 1; i < 3 && i < s.size(); ++i)
                if (s[i] == 0x18) return i + 1;
            if (s.size() < 3) return 0;
            const std::string_view glyph = s.substr(0, 3);
            if (glyph == "\xE2\x96\x80") draw({foreground, background});  // upper half block
            else if (glyph == "\xE2\x96\x84") draw({background, foreground});  // lower half block
            else if (glyph == "\xE2\x96\x88") draw({foreground, foreground});  // full block
            else return failWith("a character other than the three blocks");
            return 3;
        }
        return failWith("unexpected byte " + std::to_string(c));
    }

    std::size_t escape(std::string_view s) {
        if (s.size() < 2) return 0;
        if (s[1] == 0x18) return 2;
        // A kitty graphics query (APC ... ST) or a request of a setting (DCS ... ST): a terminal
        // that does not know it ignores it.
        if (s[1] == '_' || s[1] == 'P') {
            const std::size_t end = s.find("\x1B\\");
            if (end == std::string_view::npos) return 0;
            ++queries;
            return end + 2;
        }
        if (s[1] != '[') return failWith("an escape that is not CSI");
        std::size_t end = 2;
        while (end < s.size() && (s[end] < 0x40 || s[end] > 0x7E)) {
            if (s[end] == 0x18) return end + 1;  // CAN ends a sequence cut off
            ++end;
        }
        if (end == s.size()) return 0;
        const std::string_view body = s.substr(2, end - 2);
        const char final = s[end];
        // What the presenter asks at start (sizes, attributes, version, modes,
        // registers), which this terminal leaves unanswered.
        const bool query = final == 't' || final == 'c' || (!body.empty() && body[0] == '>') ||
                           (!body.empty() && body[0] == '?' && (final == 'p' || final == 'S'));
        if (query) {
            ++queries;
            if (final == 'c') attributesAsked = true;
        } else if (!body.empty() && body[0] == '?') {
            privateMode(body.substr(1), final);
        } else {
            std::vector<int> numbers = parameters(body);
            switch (final) {
            case 'H': cursorTo(numbers); break;
            case 'C': cursorForward(numbers); break;
            case 'm': colours(numbers); break;
            case 'J':
                if (numbers.size() != 1 || numbers[0] != 2) failWith("a partial erase");
                clear();
                break;
            default: failWith(std::string("CSI ") + final);
            }
        }
        return fault.empty() ? end + 1 : 0;
    }

    static std::vector<int> parameters(std::string_view body) {
        std::vector<int> numbers{0};
        for (char c : body) {
            if (c == ';') numbers.push_back(0);
            else if (c >= '0' && c <= '9') numbers.back() = numbers.back() * 10 + (c - '0');
            else return {-1};
        }
        if (body.empty()) numbers.clear();
        return numbers;
    }

    void privateMode(std::string_view mode, char final) {
        const bool on = final == 'h';
        if (final != 'h' && final != 'l') failWith("a private mode not set or reset");
        else if (mode == "1049") {
            alternateScreen = on;
            clear();
        } else if (mode == "25") cursorShown = on;
        else failWith("private mode " + std::string(mode));
    }

    void cursorTo(const std::vector<int>& n) {
        const int row = n.size() > 0 && n[0] > 0 ? n[0] : 1, column = n.size() > 1 && n[1] > 0 ? n[1] : 1;
        if (n.size() > 2 || row > rows_ || column > columns_) failWith("a cursor position off the screen");
        y_ = row - 1;
        x_ = column - 1;
        pendingWrap_ = false;
        ++moves;
    }

    void cursorForward(const std::vector<int>& n) {
        const int by = n.empty() || n[0] == 0 ? 1 : n[0];
        if (n.size() > 1 || x_ + by >= columns_) failWith("a cursor move off the line");
        x_ += by;
        pendingWrap_ = false;
        ++moves;
    }

    void colours(const std::vector<int>& n) {
        ++colourChanges;
        if (n.empty()) foreground = background = kDefaultColour;
        for (std::size_t i = 0; i < n.size() && fault.empty();) {
            if (n[i] == 0) {
                foreground = background = kDefaultColour;
                ++i;
                continue;
            }
            if (n[i] != 38 && n[i] != 48) {
                failWith("SGR " + std::to_string(n[i]));
                break;
            }
            pc::TerminalColour& target = n[i] == 38 ? foreground : background;
            const bool direct = i + 1 < n.size() && n[i + 1] == 2, indexed = i + 1 < n.size() && n[i + 1] == 5;
            // A colour of the other kind may be set (the probe sets a 24-bit one to ask it back), but
            // nothing may be drawn in it: draw() fails on kOtherKindColour.
            if (direct && i + 4 < n.size() && n[i + 2] < 256 && n[i + 3] < 256 && n[i + 4] < 256) {
                target = depth_ == pc::ColourDepth::trueColour
                             ? static_cast<pc::TerminalColour>(n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4])
                             : kOtherKindColour;
                i += 5;
            } else if (indexed && i + 2 < n.size() && n[i + 2] < 256) {
                target = depth_ == pc::ColourDepth::xterm256 ? static_cast<pc::TerminalColour>(n[i + 2])
                                                            : kOtherKindColour;
                i += 3;
            } else {
                failWith("a colour not of the expected kind");
            }
        }
    }

    void clear() {
        for (pc::Cell& c : cells_) c = {kDefaultColour, kDefaultColour};
        ++clears;
    }

    void draw(pc::Cell shown) {
        if (pendingWrap_) {  // a real terminal wraps here, and scrolls at the bottom
            ++wraps;
            x_ = 0;
            if (++y_ == rows_) failWith("a scroll");
            pendingWrap_ = false;
        }
        if (!fault.empty()) return;
        if (foreground == kOtherKindColour || background == kOtherKindColour)
            return static_cast<void>(failWith("a colour not of the expected kind"));
        if (background != shown.upper && background != shown.lower) ++seams;
        cells_[static_cast<std::size_t>(y_ * columns_ + x_)] = shown;
        ++glyphs;
        if (x_ + 1 < columns_) ++x_;
        else pendingWrap_ = true;
    }

    std::size_t failWith(std::string what) {
        if (fault.empty()) fault = what;
        return 0;
    }

    pc::ColourDepth depth_;
    int columns_ = 0, rows_ = 0, x_ = 0, y_ = 0;
    bool pendingWrap_ = false;
    std::vector<pc::Cell> cells_;
    std::string pending_;
};

}  // namespace test
