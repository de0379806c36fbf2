#include "platform/terminal/terminal_settings.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(TerminalSettings, KeyInputIsByteAtATimeWithoutEchoAndCtrlCStillSignalsAndOutputGoesOutAsWritten) {
    termios original{};
    original.c_iflag = ICRNL | IXON;
    original.c_oflag = OPOST | ONLCR;
    original.c_cflag = CS8 | CREAD;
    original.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN;
    original.c_cc[VMIN] = 4;
    original.c_cc[VTIME] = 7;
    original.c_cc[VINTR] = 3;
    const termios keys = pc::keyInputSettings(original);
    EXPECT_EQ(keys.c_lflag & (ICANON | ECHO | ECHONL), 0u);
    const auto others = ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    EXPECT_EQ(keys.c_lflag & others, original.c_lflag & others);
    EXPECT_NE(keys.c_lflag & ISIG, 0u);
    EXPECT_EQ(keys.c_cc[VMIN], 1);
    EXPECT_EQ(keys.c_cc[VTIME], 0);
    EXPECT_EQ(keys.c_cc[VINTR], 3);
    EXPECT_EQ(keys.c_iflag, original.c_iflag);  // input translation stays as it was
    EXPECT_EQ(keys.c_oflag & OPOST, 0u);          // the picture goes out untranslated
    EXPECT_EQ(keys.c_oflag & ~static_cast<tcflag_t>(OPOST), original.c_oflag & ~static_cast<tcflag_t>(OPOST));
    EXPECT_EQ(keys.c_cflag, original.c_cflag);
}

TEST(TerminalSettings, TrueColourOnlyWhenDeclared) {
    struct Case {
        const char* colorterm;
        pc::ColourDepth depth;
    } cases[] = {
        {"truecolor", pc::ColourDepth::trueColour}, {"24bit", pc::ColourDepth::trueColour},
        {nullptr, pc::ColourDepth::xterm256},       {"", pc::ColourDepth::xterm256},
        {"256color", pc::ColourDepth::xterm256},    {"yes", pc::ColourDepth::xterm256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::colourDepthFor(c.colorterm), c.depth) << (c.colorterm ? c.colorterm : "(unset)");
}

TEST(TerminalSettings, NoPicturesOnADumbTerminalOrOneOfNoType) {
    struct Case {
        const char* term;
        bool shows;
    } cases[] = {
        {nullptr, false}, {"", false}, {"dumb", false},
        {"xterm-256color", true}, {"tmux-256color", true}, {"linux", true}, {"dumber", true},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::showsPictures(c.term), c.shows) << (c.term ? c.term : "(unset)");
}

TEST(TerminalSettings, MeasuresATerminalAndFallsBackWhereThereIsNone) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    winsize size{};
    size.ws_col = 137;
    size.ws_row = 41;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
    const pc::TerminalSize measured = pc::measureTerminal(slave);
    EXPECT_EQ(measured.columns, 137);
    EXPECT_EQ(measured.rows, 41);

    size.ws_col = size.ws_row = 0;  // a terminal that does not know its size
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
    EXPECT_EQ(pc::measureTerminal(slave).columns, 80);
    close(slave);
    close(master);

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pc::TerminalSize none = pc::measureTerminal(pipeEnds[1]);
    EXPECT_EQ(none.columns, 80);
    EXPECT_EQ(none.rows, 24);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

}  // namespace
