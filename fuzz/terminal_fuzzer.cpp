// libFuzzer target: one input as what a terminal sends on its input, in
// pieces at times of its own choosing. The first byte is the milliseconds
// between pieces, the second their length; the rest is the bytes. Checked:
// every key given back was typed outside every sequence (a byte the terminal
// sent, printable or Enter, Tab, Backspace, or a whole UTF-8 character),
// nothing inside a string sequence ever counts as a key, and what is kept
// stays within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int step = data[0];
    const std::size_t pieceLength = data[1] == 0 ? size : data[1];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    const Read read = readInPieces(bytes, step, pieceLength);
    const std::string keys = pc::keysToGiveBack(read.input);
    check(keys.size() <= pc::kMostKeys);
    check(onlyTypedText(keys));
    check(isSubsequence(keys, bytes));

    // Inside an OSC, a DCS or an APC nothing is a key, whatever it holds.
    const std::string content = asStringContent(bytes);
    for (const std::string& wrapped : {"\x1B]" + content + "\a", "\x1BP" + content + "\x1B\\", "\x1B_" + content + "\x1B\\"}) {
        const Read inside = readInPieces(wrapped, 0, pieceLength);  // within its time
        check(!inside.input.keyPressed);
        check(pc::keysToGiveBack(inside.input).empty());
    }
    return 0;
}
