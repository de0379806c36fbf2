// The terminal's input told apart: answers read, keys kept, and nothing of
// any sequence ever among the keys given back to the shell.
#include "platform/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Piece {
    int atMilliseconds;  // when it comes, from the first piece
    std::string bytes;
};

struct Outcome {
    pc::TerminalAnswers answers;
    pc::TerminalInput input;
};

// The pieces read at their times, then time passes to `settleAt` with nothing more.
Outcome readPieces(const std::vector<Piece>& pieces, int settleAt) {
    Outcome out;
    const auto start = pc::InputClock::time_point{} + 1h;
    for (const Piece& piece : pieces)
        pc::readTerminalInput(out.input, piece.bytes, start + std::chrono::milliseconds(piece.atMilliseconds), out.answers);
    pc::settleTerminalInput(out.input, start + std::chrono::milliseconds(settleAt));
    return out;
}

// One byte every `step` ms, as a slow link brings it.
std::vector<Piece> byteByByte(const std::string& bytes, int step) {
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < bytes.size(); ++i) pieces.push_back({static_cast<int>(i) * step, bytes.substr(i, 1)});
    return pieces;
}

TEST(TerminalInput, OnlyWhatWasTypedOutsideEverySequenceIsGivenBack) {
    const std::string longDigits(10000, '1');
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        int settleAt;
        bool keyPressed;
        std::string givenBack;
        int cellWidth = 0, xtermPatch = 0;
        bool attributes = false, sixel = false, kitty = false;
    } cases[] = {
        {"OSC ended by BEL, a command inside", {{0, "\x1B]0;\ntouch INJECTED\n\a"}}, 1000, false, ""},
        {"OSC ended by ST", {{0, "\x1B]0;\ntouch INJECTED\n\x1B\\"}}, 1000, false, ""},
        {"OSC in 8 bits", {{0, "\x9D" "0;\ntouch INJECTED\n\a"}}, 1000, false, ""},
        {"PM and SOS", {{0, "\x1B^\nls\n\x1B\\\x1BX\nls\n\x1B\\\x9E\nls\n\x9C"}}, 1000, false, ""},
        {"0x9C inside a 7-bit string is not its end", {{0, "\x1B]2;\x9C\nls\n\a"}}, 1000, false, ""},
        {"SS3 is a function key, not typed text", {{0, "\x1BOP"}}, 1000, true, ""},
        {"SS3 in 8 bits", {{0, "\x8FP"}}, 1000, true, ""},
        {"a cursor key", {{0, "\x1B[1;5A"}}, 1000, true, ""},
        {"Alt and a key", {{0, "\x1Bx"}}, 1000, true, ""},
        {"Escape alone, once quiet", {{0, "\x1B"}}, 150, true, ""},
        {"Escape not yet told from an answer", {{0, "\x1B"}}, 50, false, ""},
        {"the attributes in 8 bits", {{0, "\x9B?62;4c"}}, 1000, false, "", 0, 0, true, true},
        {"XTVERSION in 8 bits", {{0, "\x90>|XTerm(379)\x9C"}}, 1000, false, "", 0, 379},
        {"kitty's answer in 8 bits", {{0, "\x9FGi=31;OK\x9C"}}, 1000, false, "", 0, 0, false, false, true},
        {"unknown answers dropped whole", {{0, "\x1B[?2026;2$y\x1BP1$r0m\x1B\\\x1B(B\x84"}}, 1000, false, ""},
        {"keys around answers kept", {{0, "ab\x1B[6;19;10tc\r\t\x7F"}}, 1000, true, "abc\r\t\x7F", 10},
        {"typed UTF-8, one with 0x9B inside", {{0, "\xC3\xA9\xC4"}, {3, "\x9B"}}, 1000, true, "\xC3\xA9\xC4\x9B"},
        {"Ctrl-D ends the run, is not given back", {{0, "a\x04"}}, 1000, true, "a"},
        {"an answer split across reads", {{0, "\x1B[6;1"}, {150, "9;10t"}}, 1000, false, "", 10},
        {"an answer one byte every 5 ms", byteByByte("\x1B[6;19;10t\x1BP>|XTerm(379)\x1B\\\x1B[?1;4c", 5), 1000, false,
         "", 10, 379, true, true},
        {"an answer cut off by CAN: what follows dropped", {{0, "\x1B[6;\x18" "9t\nls\n"}}, 1000, false, ""},
        {"a string cut off by ESC", {{0, "x\x1BPabc\x1B[1;1Rls\n"}}, 1000, true, ""},
        {"a byte no UTF-8 begins with", {{0, "x\xFF" "y"}}, 1000, true, ""},
        {"an unfinished answer given up", {{0, "x\x1B[6;19"}, {600, "t"}}, 1000, true, ""},
        {"after giving up, keys once quiet", {{0, "\x1BPAAAA"}, {600, "AAAA"}, {800, "z"}}, 1000, true, ""},
        {"an answer too long to keep", {{0, "\x1B[6;" + longDigits + ";10t"}}, 1000, false, ""},
        {"a flood of plain bytes is not a person's", {{0, std::string(300, 'a')}}, 1000, true, ""},
    };
    for (const Case& c : cases) {
        const Outcome out = readPieces(c.pieces, c.settleAt);
        EXPECT_EQ(out.input.keyPressed, c.keyPressed) << c.what;
        EXPECT_EQ(pc::keysToGiveBack(out.input), c.givenBack) << c.what;
        EXPECT_EQ(out.answers.cellWidth, c.cellWidth) << c.what;
        EXPECT_EQ(out.answers.xtermPatch, c.xtermPatch) << c.what;
        EXPECT_EQ(out.answers.attributesSeen, c.attributes) << c.what;
        EXPECT_EQ(out.answers.sixel, c.sixel) << c.what;
        EXPECT_EQ(out.answers.kitty, c.kitty) << c.what;
        EXPECT_LE(out.input.body.size(), pc::kMostSequenceBytes) << c.what;
    }
}

// An answer cut off when the probe's wait ends is still under way: the
// presenter's reading goes on with it.
TEST(TerminalInput, AnUnfinishedAnswerIsUnderWayUntilItEndsOrIsGivenUp) {
    const Outcome cut = readPieces({{0, "\x1B[?63;1;4"}}, 10);
    EXPECT_TRUE(pc::sequenceUnderWay(cut.input));
    const Outcome ended = readPieces({{0, "\x1B[?63;1;4"}, {300, "c"}}, 310);
    EXPECT_FALSE(pc::sequenceUnderWay(ended.input));
    EXPECT_TRUE(ended.answers.attributesSeen);
    const Outcome givenUp = readPieces({{0, "\x1B[?63;1;4"}}, 600);
    EXPECT_FALSE(pc::sequenceUnderWay(givenUp.input));
    EXPECT_FALSE(givenUp.answers.attributesSeen);
}

}  // namespace
