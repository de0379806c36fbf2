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

TEST(TerminalSettings, TrueColourOnlyWhereDeclaredShownOrSt) {
    constexpr auto kTrue = pc::ColourDepth::trueColour, k256 = pc::ColourDepth::xterm256;
    struct Case {
        const char* colorterm;
        const char* term;
        bool answered;  // the terminal kept a 24-bit colour as set
        pc::ColourDepth depth;
    } cases[] = {
        {"truecolor", "xterm", false, kTrue}, {"24bit", nullptr, false, kTrue},
        {nullptr, "xterm", false, k256},      {"", "xterm-256color", false, k256},
        {"256color", "xterm", false, k256},   {"yes", nullptr, false, k256},
        {nullptr, "xterm", true, kTrue},      // xterm answers DECRQSS
        {nullptr, "st-256color", false, kTrue}, {nullptr, "st", false, kTrue},
        {nullptr, "stterm", false, k256},     {nullptr, "screen", false, k256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::colourDepthFor(c.colorterm, c.term, c.answered), c.depth)
            << (c.colorterm ? c.colorterm : "(unset)") << " " << (c.term ? c.term : "(unset)") << " " << c.answered;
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
