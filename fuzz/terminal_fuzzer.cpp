// libFuzzer target: one input as what a terminal says: its window size, and
// what it sends on its input, in pieces at times of its own choosing. The
// first byte is the milliseconds between pieces, the second their length,
// the next eight the window size (columns, rows, pixels across and down, 16
// bits each, as TIOCGWINSZ gives them); the rest is the bytes. Checked: every
// key given back was typed outside every sequence (a byte the terminal sent,
// printable or Enter, Tab, Backspace, or a whole UTF-8 character), nothing
// inside a string sequence ever counts as a key, what is kept stays within
// its bounds, and the drawings sized from what the terminal said (set up and
// one picture drawn, in cells, sixel and kitty's stream) stay within theirs.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_drawing.h"
#include "platform/terminal/terminal_geometry.h"
#include "platform/terminal/terminal_input.h"

namespace {

bool plainKey(unsigned char c) { return (c >= 0x20 && c <= 0x7F) || c == '\r' || c == '\n' || c == '\t' || c == '\b'; }

// Plain keys and whole UTF-8 characters only.
bool onlyTypedText(std::string_view keys) {
    for (std::size_t i = 0; i < keys.size();) {
        const unsigned char c = static_cast<unsigned char>(keys[i]);
        if (plainKey(c)) {
            ++i;
            continue;
        }
        if (c < 0xC2 || c > 0xF4) return false;
        const std::size_t length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + length > keys.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(keys[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

bool isSubsequence(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (char c : whole)
        if (at < part.size() && part[at] == c) ++at;
    return at == part.size();
}

void check(bool holds) {
    if (!holds) std::abort();
}

struct Read {
    pc::TerminalInput input;
    pc::TerminalAnswers answers;
};

Read readInPieces(std::string_view bytes, int stepMilliseconds, std::size_t pieceLength) {
    Read read;
    auto at = pc::InputClock::time_point{} + std::chrono::hours(1);
    for (std::size_t i = 0; i < bytes.size(); i += pieceLength) {
        pc::readTerminalInput(read.input, bytes.substr(i, pieceLength), at, read.answers);
        check(read.input.body.size() <= pc::kMostSequenceBytes);
        at += std::chrono::milliseconds(stepMilliseconds);
        pc::settleTerminalInput(read.input, at);
    }
    pc::settleTerminalInput(read.input, at + std::chrono::seconds(2));
    check(!pc::sequenceUnderWay(read.input));
    return read;
}

// The bytes as the content of a string sequence: without what would end it.
std::string asStringContent(std::string_view bytes) {
    std::string content;
    for (char c : bytes)
        if (c != '\x1B' && c != '\a' && c != '\x18' && c != '\x1A') content += c;
    return content;
}

std::uint16_t sizeAt(const std::uint8_t* data) { return static_cast<std::uint16_t>(data[0] | data[1] << 8); }

// A picture of every colour, different in every row.
struct TestPicture {
    std::uint8_t pixels[pc::kPictureWidth * pc::kPictureHeight];
    std::uint8_t colours[256 * 3];
    TestPicture() {
        for (int i = 0; i < pc::kPictureWidth * pc::kPictureHeight; ++i) pixels[i] = static_cast<std::uint8_t>(i % 251 + i / pc::kPictureWidth);
        for (int i = 0; i < 256 * 3; ++i) colours[i] = static_cast<std::uint8_t>(i * 7);
    }
};

// The drawings at the size the terminal said, held to its limits: each set
// up and (where `draw`) one picture drawn, its bytes for the terminal kept
// to what the largest picture needs.
void drawAt(const pc::TerminalSize& size, const pc::TerminalAnswers& answers, bool draw) {
    const pc::TerminalGeometry geometry = pc::terminalGeometry(
        size, pc::cellSizeFrom(size.columns, size.rows, size.pixelWidth, size.pixelHeight, answers));
    check(geometry.columns >= 1 && geometry.columns <= pc::kMostColumns);
    check(geometry.rows >= 1 && geometry.rows <= pc::kMostRows);
    check(geometry.cell.width >= 0 && geometry.cell.width <= pc::kMostCellPixels);
    check(geometry.cell.height >= 0 && geometry.cell.height <= pc::kMostCellPixels);
    check(static_cast<long long>(geometry.columns) * geometry.cell.width <= pc::kMostWindowPixels);
    check(static_cast<long long>(geometry.rows) * geometry.cell.height <= pc::kMostWindowPixels);
    // A picture drawn costs (a second for the largest sixel under the
    // sanitizers): one input in eight, up to 2048 pixels a side; the end-to-end
    // tests draw the largest.
    const pc::CellSize window{geometry.columns * std::max(geometry.cell.width, 10), geometry.rows * std::max(geometry.cell.height, 20)};
    draw = draw && window.width <= 2048 && window.height <= 2048;
    static const TestPicture picture;
    const pc::Picture shown{picture.pixels, picture.colours};
    for (auto& drawing : {pc::cellDrawing(pc::ColourDepth::trueColour), pc::sixelDrawing(answers), pc::kittyDrawing(false)}) {
        std::string out;
        drawing->resize(geometry, out);
        if (draw) drawing->draw(shown, out);
        check(out.size() < (16u << 20));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 10) return 0;
    const int step = data[0];
    const std::size_t pieceLength = data[1] == 0 ? size : data[1];
    const pc::TerminalSize window{sizeAt(data + 2), sizeAt(data + 4), sizeAt(data + 6), sizeAt(data + 8)};
    const std::string_view bytes(reinterpret_cast<const char*>(data + 10), size - 10);

    const Read read = readInPieces(bytes, step, pieceLength);
    const std::string keys = pc::keysToGiveBack(read.input);
    check(keys.size() <= pc::kMostKeys);
    check(onlyTypedText(keys));
    check(isSubsequence(keys, bytes));
    drawAt(window, read.answers, step % 8 == 0);

    // Inside an OSC, a DCS or an APC nothing is a key, whatever it holds.
    const std::string content = asStringContent(bytes);
    for (const std::string& wrapped : {"\x1B]" + content + "\a", "\x1BP" + content + "\x1B\\", "\x1B_" + content + "\x1B\\"}) {
        const Read inside = readInPieces(wrapped, 0, pieceLength);  // within its time
        check(!inside.input.keyPressed);
        check(pc::keysToGiveBack(inside.input).empty());
    }
    return 0;
}
