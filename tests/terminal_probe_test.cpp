#include "platform/terminal/terminal_probe.h"

#include <gtest/gtest.h>

#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_mode.h"

namespace {

// What real terminals answered to the batch, and what is learnt from it.
TEST(TerminalProbe, ReadsWhatRealTerminalsAnswer) {
    struct Case {
        const char* terminal;
        std::string answers;
        int cellWidth, cellHeight, xtermPatch, displayMode, registers;
        bool sixel, kitty, sharedMemory;
        pc::TerminalMode chosen;
    } cases[] = {
        {"xterm -ti vt340", "\x1BP>|XTerm(379)\x1B\\\x1B[?80;2$y\x1B[?1;0;256S\x1B[?1;0;256S\x1B[?63;1;2;4;6;9;15;16;22;28c",
         0, 0, 379, 2, 256, true, false, false, pc::TerminalMode::sixel},
        {"xterm, 16 registers", "\x1BP>|XTerm(379)\x1B\\\x1B[?1;0;16S\x1B[?1;0;16S\x1B[?63;1;2;4;6c",
         0, 0, 379, 0, 16, true, false, false, pc::TerminalMode::cells},
        {"xterm", "\x1BP>|XTerm(379)\x1B\\\x1B[?80;2$y\x1B[?64;1;2;6;9;15;16;17;18;21;22;28c",
         0, 0, 379, 2, 0, false, false, false, pc::TerminalMode::cells},
        {"mlterm", "\x1B[6;19;10t\x1B[4;456;800t\x1B[?80;2$y\x1B[?63;1;2;3;4;6;7;15;18;22;29c",
         10, 19, 0, 2, 0, true, false, false, pc::TerminalMode::sixel},
        {"kitty", "\x1B[6;18;9t\x1B[4;396;639t\x1B_Gi=31;OK\x1B\\\x1B_Gi=32;OK\x1B\\\x1BP>|kitty(0.26.5)\x1B\\\x1B[?80;0$y\x1B[?62;c",
         9, 18, 0, 0, 0, false, true, true, pc::TerminalMode::kitty},
        {"kitty elsewhere", "\x1B_Gi=31;OK\x1B\\\x1B_Gi=32;ENOENT:no such object\x1B\\\x1B[?62;c",
         0, 0, 0, 0, 0, false, true, false, pc::TerminalMode::kitty},
        {"konsole 22.12", "\x1B[6;17;8t\x1B[4;476;880t\x1B_Gi=31;OK\x1B\\\x1B_Gi=32;ENOTSUPPORTED:\x1B\\"
         "\x1BP>|Konsole 22.12.3\x1B\\\x1B[?1;0;256S\x1B[?1;0;256S\x1B[?62;1;4c",
         8, 17, 0, 0, 256, true, true, false, pc::TerminalMode::sixel},
        {"xfce4-terminal 1.0 (VTE 0.70)", "\x1B[4;456;800t\x1B[?80;2$y\x1B[?1;1S\x1B[?1;1S\x1B[?1;1S\x1B[?65;1;9c",
         0, 0, 0, 2, 0, false, false, false, pc::TerminalMode::cells},
        {"rxvt-unicode 9.30", "\x1B[4;316;496t\x1B[?80;0$y\x1B[?1;2c", 0, 0, 0, 0, 0, false, false, false, pc::TerminalMode::cells},
        {"st 0.9", "\x1B[?6c", 0, 0, 0, 0, 0, false, false, false, pc::TerminalMode::cells},
        {"a plain VT100", "\x1B[?1;2c", 0, 0, 0, 0, 0, false, false, false, pc::TerminalMode::cells},
    };
    for (const Case& c : cases) {
        pc::TerminalAnswers answers;
        pc::TerminalInput input;
        pc::readTerminalInput(input, c.answers, pc::InputClock::now(), answers);
        EXPECT_FALSE(pc::sequenceUnderWay(input)) << c.terminal;
        EXPECT_EQ(answers.cellWidth, c.cellWidth) << c.terminal;
        EXPECT_EQ(answers.cellHeight, c.cellHeight) << c.terminal;
        EXPECT_EQ(answers.xtermPatch, c.xtermPatch) << c.terminal;
        EXPECT_EQ(answers.sixelDisplayMode, c.displayMode) << c.terminal;
        EXPECT_EQ(answers.colourRegisters, c.registers) << c.terminal;
        EXPECT_EQ(answers.sixel, c.sixel) << c.terminal;
        EXPECT_EQ(answers.kitty, c.kitty) << c.terminal;
        EXPECT_EQ(answers.kittySharedMemory, c.sharedMemory) << c.terminal;
        EXPECT_TRUE(answers.attributesSeen) << c.terminal;
        EXPECT_FALSE(input.keyPressed) << c.terminal;
        EXPECT_FALSE(input.unplaced) << c.terminal;
        EXPECT_EQ(pc::chooseTerminalMode(answers, false, nullptr).mode, c.chosen) << c.terminal;
        // Behind a multiplexer: cells, whatever it passed on.
        EXPECT_EQ(pc::chooseTerminalMode(answers, true, nullptr).mode, pc::TerminalMode::cells) << c.terminal;
    }
}

// The 24-bit background the batch sets, asked back with DECRQSS: kept as set
// where the terminal shows 24-bit colour, else its nearest of 256, or refused.
TEST(TerminalProbe, DirectColourWhereTheBackgroundComesBackAsSet) {
    struct Case {
        const char* terminal;
        std::string answer;
        bool direct;
    } cases[] = {
        {"xterm 379", "\x1BP1$r0;48:2::1:2:3m\x1B\\", true},
        {"kitty 0.26", "\x1BP1$r48:2:1:2:3m\x1B\\", true},
        {"semicolons", "\x1BP1$r0;48;2;1;2;3m\x1B\\", true},
        {"mlterm 3.9", "\x1BP1$r0;48;5;16m\x1B\\", false},
        {"VTE 0.70", "\x1BP0$r\x1B\\", false},
        {"another colour", "\x1BP1$r0;48:2::1:2:4m\x1B\\", false},
        {"the foreground", "\x1BP1$r0;38:2::1:2:3m\x1B\\", false},
        {"not valid", "\x1BP0$r0;48:2::1:2:3m\x1B\\", false},
        {"a level too large", "\x1BP1$r48;2;1;2;1003m\x1B\\", false},
    };
    for (const Case& c : cases) {
        pc::TerminalAnswers answers;
        pc::TerminalInput input;
        pc::readTerminalInput(input, c.answer + "\x1B[?6c", pc::InputClock::now(), answers);
        EXPECT_EQ(answers.directColour, c.direct) << c.terminal;
        EXPECT_FALSE(input.keyPressed) << c.terminal;
    }
    const std::string queries = pc::terminalQueries(true, "");
    const std::size_t set = queries.find("\x1B[48;2;1;2;3m\x1BP$qm\x1B\\\x1B[0m");
    EXPECT_NE(set, std::string::npos);  // set, asked, and plain again
    EXPECT_LT(set, queries.find("\x1B[c"));
}

TEST(TerminalProbe, OneBatchEndingWithTheAttributeQuery) {
    for (bool graphics : {false, true}) {
        const std::string queries = pc::terminalQueries(graphics, graphics ? "/vormistale-probe-1" : "");
        EXPECT_EQ(queries.substr(queries.size() - 3), "\x1B[c");
        EXPECT_EQ(queries.find("\x1B[c"), queries.size() - 3);  // the last, and once
        EXPECT_NE(queries.find("\x1B[16t"), std::string::npos);
        EXPECT_EQ(queries.find("\x1B_G") != std::string::npos, graphics);  // not to a multiplexer
    }
}

TEST(TerminalProbe, CellSizeFromTheWindowRoundedDownElseFromTheAnswers) {
    pc::TerminalAnswers answers;
    answers.cellWidth = 7, answers.cellHeight = 14;
    struct Case {
        int columns, rows, pixelWidth, pixelHeight, width, height;
    } cases[] = {
        {100, 40, 904, 604, 9, 15},  // xterm's border counts in
        {71, 22, 639, 396, 9, 18},
        {80, 24, 0, 0, 7, 14},       // no pixels: the answers
    };
    for (const Case& c : cases) {
        const pc::CellSize cell = pc::cellSizeFrom(c.columns, c.rows, c.pixelWidth, c.pixelHeight, answers);
        EXPECT_EQ(cell.width, c.width) << c.pixelWidth;
        EXPECT_EQ(cell.height, c.height) << c.pixelHeight;
    }
    pc::TerminalAnswers text;
    text.textWidth = 800, text.textHeight = 456;
    EXPECT_EQ(pc::cellSizeFrom(80, 24, 0, 0, text).height, 19);
    EXPECT_FALSE(pc::cellSizeFrom(80, 24, 0, 0, pc::TerminalAnswers{}).known());
}

TEST(TerminalMode, ForcedByTheEnvironment) {
    pc::TerminalAnswers kitty;
    kitty.kitty = true;
    EXPECT_EQ(pc::chooseTerminalMode(kitty, false, "cells").mode, pc::TerminalMode::cells);
    EXPECT_EQ(pc::chooseTerminalMode(kitty, false, "sixel").mode, pc::TerminalMode::sixel);
    EXPECT_EQ(pc::chooseTerminalMode({}, true, "kitty").mode, pc::TerminalMode::kitty);
    const pc::ModeChoice wrong = pc::chooseTerminalMode(kitty, false, "ascii");
    EXPECT_EQ(wrong.mode, pc::TerminalMode::kitty);
    EXPECT_NE(wrong.problem.find("VORMISTALE_TERMINAL=ascii"), std::string::npos);
    EXPECT_TRUE(pc::chooseTerminalMode(kitty, false, "").problem.empty());
    EXPECT_TRUE(pc::insideScreen(nullptr, "1234.pts-0.host", "screen"));
    EXPECT_TRUE(pc::insideScreen(nullptr, nullptr, "screen-256color"));
    EXPECT_FALSE(pc::insideScreen("/tmp/tmux-0/default,1,0", nullptr, "screen"));  // tmux's TERM
    EXPECT_FALSE(pc::insideScreen(nullptr, nullptr, "xterm-256color"));
    EXPECT_TRUE(pc::insideMultiplexer("/tmp/tmux-0/default,1,0", nullptr, "xterm"));
    EXPECT_TRUE(pc::insideMultiplexer(nullptr, nullptr, "screen-256color"));
    EXPECT_TRUE(pc::insideMultiplexer(nullptr, nullptr, "tmux-256color"));
    EXPECT_FALSE(pc::insideMultiplexer("", nullptr, "xterm-256color"));
}

}  // namespace
