// The terminal presenter on a real pseudo-terminal: a child process runs it
// with the terminal as its standard input and output and its controlling
// terminal; the test is the terminal, parsing everything it receives.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "ansi_terminal.h"
#include "picture_data.h"
#include "platform/presenter.h"
#include "platform/terminal/terminal_cells.h"
#include "platform/terminal/terminal_write_counts.h"

namespace {

using Clock = std::chrono::steady_clock;

PictureData pattern() {
    PictureData data;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            data.pixels[y * 320 + x] = static_cast<std::uint8_t>((x / 8) * 3 + (y / 10) * 17);
    for (int i = 0; i < 256; ++i) {
        data.colours[3 * i] = static_cast<std::uint8_t>(i);
        data.colours[3 * i + 1] = static_cast<std::uint8_t>(i * 5);
        data.colours[3 * i + 2] = static_cast<std::uint8_t>(255 - i);
    }
    return data;
}

// A block in the middle in a colour of its own.
PictureData withBlock(PictureData data) {
    for (int y = 90; y < 110; ++y)
        for (int x = 150; x < 170; ++x) data.pixels[y * 320 + x] = 255;
    data.colours[3 * 255] = 1;
    data.colours[3 * 255 + 1] = 2;
    data.colours[3 * 255 + 2] = 3;
    return data;
}

pc::CellGrid expectedCells(const PictureData& data, int columns, int rows, pc::ColourDepth depth) {
    pc::CellGrid cells;
    pc::pictureCells(data.picture(), pc::fitTerminal(columns, rows), depth, cells);
    return cells;
}

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Recurses until the stack runs out: the limit is never reached, and the sum
// after the call keeps the compiler from making a loop of it.
volatile int deepest = std::numeric_limits<int>::max();
int runOutOfStack(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return depth < deepest ? runOutOfStack(depth + 1) + frame[0] : 0;
}

// The child's side: commands come on `commands`, answers go to `answers`.
// 'b' block, 'k' key test, 'f' a burst of changing pictures, 'n' how many
// pictures went out completely since the last burst ended (0 to 9), 'v' a
// memory fault, 'o' a stack overflow (the sanitizers' report of either, if
// any, goes nowhere), 'q' close. Exit
// status 0 when the terminal came back as it was and the key is still there.
[[noreturn]] void runPresenter(const char* slaveName, int commands, int answers) {
    setsid();
    // Without the signal stack a sanitizer gives the test process: as the demo starts.
    stack_t noSignalStack{};
    noSignalStack.ss_flags = SS_DISABLE;
    sigaltstack(&noSignalStack, nullptr);
    const int slave = open(slaveName, O_RDWR);
    if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(20);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    termios before{};
    tcgetattr(STDIN_FILENO, &before);

    auto presenter = pc::openTerminalPresenter();
    if (!presenter) _exit(21);
    PictureData data = pattern();
    std::uint64_t writtenAfterBurst = 0;
    for (;;) {
        pollfd command{commands, POLLIN, 0};
        if (poll(&command, 1, 10) == 0) {
            presenter->show(data.picture());  // a refresh, about every 10 ms
            continue;
        }
        char c = 0;
        if (read(commands, &c, 1) != 1 || c == 'q') break;
        char answer = '.';
        if (c == 'b') data = withBlock(data);
        if (c == 'k') answer = presenter->keyWaiting() ? '1' : '0';
        if (c == 'v' || c == 'o') dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
        if (c == 'v') {
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(page) = 1;
        }
        if (c == 'o') answer = static_cast<char>(runOutOfStack(1));
        if (c == 'f')
            for (int i = 0; i < 300; ++i) {  // while nobody reads the terminal
                data.pixels[static_cast<std::size_t>(i * 211 % 64000)] ^= 0x55;
                data.colours[static_cast<std::size_t>(i % 768)] ^= 0x33;
                presenter->show(data.picture());
                usleep(1000);  // the writer gets to send many of them
            }
        if (c == 'f') writtenAfterBurst = pc::terminalWriteCounts().pictures;
        if (c == 'n') answer = static_cast<char>('0' + std::min<std::uint64_t>(9, pc::terminalWriteCounts().pictures - writtenAfterBurst));
        if (write(answers, &answer, 1) != 1) _exit(22);
    }
    presenter.reset();

    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    if (!sameSettings(before, after)) _exit(23);
    // The key is still waiting, for whoever reads the terminal next (as a shell would).
    termios shell = after;
    shell.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    shell.c_cc[VMIN] = 0;
    shell.c_cc[VTIME] = 20;
    tcsetattr(STDIN_FILENO, TCSANOW, &shell);
    char key = 0;
    const bool gotKey = read(STDIN_FILENO, &key, 1) == 1 && key == 'x';
    tcsetattr(STDIN_FILENO, TCSANOW, &after);
    _exit(gotKey ? 0 : 24);
}

class PresenterOnPty : public testing::TestWithParam<pc::ColourDepth> {
protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        ASSERT_EQ(tcgetattr(master_, &initial_), 0);
        setSize(80, 24);
        int toChild[2], fromChild[2];
        ASSERT_EQ(pipe(toChild), 0);
        ASSERT_EQ(pipe(fromChild), 0);
        const std::string slaveName = ptsname(master_);
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            close(master_);
            close(toChild[1]);
            close(fromChild[0]);
            setenv("TERM", "xterm-256color", 1);
            if (GetParam() == pc::ColourDepth::trueColour) setenv("COLORTERM", "truecolor", 1);
            else unsetenv("COLORTERM");
            runPresenter(slaveName.c_str(), toChild[0], fromChild[1]);
        }
        close(toChild[0]);
        close(fromChild[1]);
        commands_ = toChild[1];
        answers_ = fromChild[0];
    }

    void TearDown() override {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        for (int fd : {master_, commands_, answers_})
            if (fd >= 0) close(fd);
    }

    void setSize(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &size);
    }

    // Reads what the child sends until `done` holds, the terminal finds a
    // fault, the child hangs up, or 10 s pass (the child is then stuck).
    bool answered_ = false;

    bool readUntil(const std::function<bool()>& done) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (!terminal_.fault.empty() || Clock::now() > end) return false;
            pollfd output{master_, POLLIN, 0};
            if (poll(&output, 1, 50) <= 0) continue;
            char buffer[65536];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return done();  // EIO: the child has closed the terminal
            received_ += static_cast<std::size_t>(n);
            terminal_.feed({buffer, static_cast<std::size_t>(n)});
            // A terminal of cells only: the attributes, and no answer to the rest.
            if (terminal_.attributesAsked && !answered_) {
                answered_ = true;
                static constexpr char kAttributes[] = "\x1B[?62;22c";
                if (write(master_, kAttributes, sizeof kAttributes - 1) != sizeof kAttributes - 1) return false;
            }
        }
        return true;
    }

    void expectTerminalBackAfter(char fault);

    char ask(char command) {
        char answer = 0;
        if (write(commands_, &command, 1) != 1) return 0;
        pollfd reply{answers_, POLLIN, 0};
        if (poll(&reply, 1, 10000) != 1 || read(answers_, &answer, 1) != 1) return 0;
        return answer;
    }

    // The wait status of the child, or -1 when it is still running after 10 s.
    int childWaitStatus() {
        int status = 0;
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (waitpid(child_, &status, WNOHANG) == 0) {
            if (Clock::now() > end) return -1;
            usleep(10000);
        }
        child_ = -1;
        return status;
    }

    int childStatus() {
        const int status = childWaitStatus();
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int master_ = -1, commands_ = -1, answers_ = -1;
    pid_t child_ = -1;
    termios initial_{};
    test::AnsiTerminal terminal_{80, 24, GetParam()};
    std::size_t received_ = 0;
};

TEST_P(PresenterOnPty, DrawsChangesRefitsKeepsTheKeyAndRestores) {
    const pc::ColourDepth depth = GetParam();
    const PictureData first = pattern(), second = withBlock(first);

    // In the alternate screen, cursor hidden, the whole picture drawn.
    const pc::CellGrid full = expectedCells(first, 80, 24, depth);
    ASSERT_TRUE(readUntil(
        [&] { return terminal_.alternateScreen && !terminal_.cursorShown && terminal_.matches(full); }))
        << terminal_.fault;
    // Shown again and again, the same picture sends nothing more.
    const std::size_t fullBytes = received_;
    ASSERT_EQ(ask('.'), '.');
    const auto settle = Clock::now() + std::chrono::milliseconds(200);
    readUntil([&] { return Clock::now() > settle; });
    EXPECT_EQ(received_, fullBytes) << "an unchanged picture was sent again";
    RecordProperty("full_frame_bytes_80x24", std::to_string(fullBytes));

    // A change sends only the cells that differ.
    const pc::CellGrid changed = expectedCells(second, 80, 24, depth);
    int differing = 0;
    for (std::size_t i = 0; i < full.cells.size(); ++i) differing += full.cells[i] == changed.cells[i] ? 0 : 1;
    ASSERT_GT(differing, 0);
    const int glyphsBefore = terminal_.glyphs;
    ASSERT_EQ(ask('b'), '.');
    ASSERT_TRUE(readUntil([&] { return terminal_.matches(changed); })) << terminal_.fault;
    EXPECT_EQ(terminal_.glyphs - glyphsBefore, differing);

    // A new size: cleared and drawn again in full, fitted to it.
    setSize(100, 30);
    terminal_.resize(100, 30);
    const int clearsBefore = terminal_.clears;
    const pc::CellGrid resized = expectedCells(second, 100, 30, depth);
    ASSERT_TRUE(readUntil([&] { return terminal_.matches(resized); })) << terminal_.fault;
    EXPECT_GT(terminal_.clears, clearsBefore);

    // A key typed is waiting, and stays waiting however often it is asked about.
    EXPECT_EQ(ask('k'), '0');
    ASSERT_EQ(write(master_, "x", 1), 1);
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (ask('k') != '1' && Clock::now() < end) usleep(10000);
    EXPECT_EQ(ask('k'), '1');
    EXPECT_EQ(ask('k'), '1');

    // Closed: main screen, cursor shown, plain colours; the child checks the
    // settings and that the key is still there.
    ASSERT_EQ(write(commands_, "q", 1), 1);
    readUntil([&] { return !terminal_.alternateScreen; });
    EXPECT_EQ(terminal_.fault, "") << "(an echoed key would show up here as an unexpected byte)";
    EXPECT_FALSE(terminal_.alternateScreen);
    EXPECT_TRUE(terminal_.cursorShown);
    EXPECT_EQ(terminal_.foreground, test::kDefaultColour);
    EXPECT_EQ(terminal_.background, test::kDefaultColour);
    EXPECT_EQ(terminal_.wraps, 0);
    EXPECT_EQ(childStatus(), 0) << "21: not opened, 23: settings changed, 24: the key was taken";
}

TEST_P(PresenterOnPty, NeverHoldsTheCallerWhenTheTerminalFallsBehindAndStillCloses) {
    ASSERT_TRUE(readUntil([&] { return terminal_.alternateScreen; }));
    // Nobody reads the terminal now: its buffer fills, yet every show returns.
    EXPECT_EQ(ask('f'), '.');
    EXPECT_EQ(ask('f'), '.');
    ASSERT_EQ(write(master_, "x", 1), 1);
    ASSERT_EQ(write(commands_, "q", 1), 1);
    ASSERT_TRUE(readUntil([&] { return !terminal_.alternateScreen; })) << terminal_.fault;
    EXPECT_TRUE(terminal_.cursorShown);
    EXPECT_EQ(terminal_.foreground, test::kDefaultColour);
    EXPECT_EQ(childStatus(), 0);
    RecordProperty("bytes_received", std::to_string(received_));
}

// Fallen behind while nobody read the terminal, the writer finishes the one
// picture under way and then sends the newest: none of those in between.
TEST_P(PresenterOnPty, AfterFallingBehindSendsOnlyTheNewestPicture) {
    const pc::ColourDepth depth = GetParam();
    ASSERT_TRUE(readUntil([&] { return terminal_.matches(expectedCells(pattern(), 80, 24, depth)); })) << terminal_.fault;
    EXPECT_EQ(ask('f'), '.');
    PictureData newest = pattern();  // what the burst left, as the child made it
    for (int i = 0; i < 300; ++i) {
        newest.pixels[static_cast<std::size_t>(i * 211 % 64000)] ^= 0x55;
        newest.colours[static_cast<std::size_t>(i % 768)] ^= 0x33;
    }
    ASSERT_TRUE(readUntil([&] { return terminal_.matches(expectedCells(newest, 80, 24, depth)); })) << terminal_.fault;
    const auto settle = Clock::now() + std::chrono::milliseconds(200);
    readUntil([&] { return Clock::now() > settle; });
    // That the newest went out the terminal shows above; it may have gone out
    // before the burst was over, so this counts none, one or two.
    const char written = ask('n');
    EXPECT_LE(written, '2') << "pictures sent after the burst: the one under way and the newest at most";
    ASSERT_EQ(write(commands_, "q", 1), 1);
    readUntil([&] { return !terminal_.alternateScreen; });
}

INSTANTIATE_TEST_SUITE_P(Depths, PresenterOnPty,
                         testing::Values(pc::ColourDepth::trueColour, pc::ColourDepth::xterm256),
                         [](const auto& info) {
                             return info.param == pc::ColourDepth::trueColour ? "TrueColour" : "Xterm256";
                         });

// A fault ('v') or a stack run out ('o') gives the terminal back, then ends
// the process by the fault itself or by the sanitizer that reported it (status 1).
void PresenterOnPty::expectTerminalBackAfter(char fault) {
    ASSERT_TRUE(readUntil([&] { return terminal_.alternateScreen && !terminal_.cursorShown; }));
    ASSERT_EQ(write(commands_, &fault, 1), 1);
    ASSERT_TRUE(readUntil([&] { return !terminal_.alternateScreen; })) << terminal_.fault;
    EXPECT_TRUE(terminal_.cursorShown);
    EXPECT_EQ(terminal_.foreground, test::kDefaultColour);
    const int status = childWaitStatus();
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) || (WIFEXITED(status) && WEXITSTATUS(status) == 1))
        << "wait status " << status;
    termios after{};
    ASSERT_EQ(tcgetattr(master_, &after), 0);
    EXPECT_TRUE(sameSettings(after, initial_)) << "the key input settings were left on";
}

TEST_P(PresenterOnPty, AFaultGivesTheTerminalBackBeforeItEndsTheProcess) { expectTerminalBackAfter('v'); }
TEST_P(PresenterOnPty, AStackRunOutGivesTheTerminalBackBeforeItEndsTheProcess) { expectTerminalBackAfter('o'); }

TEST_P(PresenterOnPty, ASignalEndsTheProcessSoonAlsoWhenTheTerminalTakesNothing) {
    ASSERT_TRUE(readUntil([&] { return terminal_.alternateScreen; }));
    EXPECT_EQ(ask('f'), '.');  // nobody reads the terminal now: its buffer is full
    const auto sent = Clock::now();
    ASSERT_EQ(kill(child_, SIGUSR1), 0);
    const int status = childWaitStatus();
    EXPECT_LT(Clock::now() - sent, std::chrono::seconds(3));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1) << "wait status " << status;
}

TEST(TerminalPresenter, NotOpenedWhenOutputIsNotATerminal) {
    int sink[2];
    ASSERT_EQ(pipe(sink), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(sink[1], STDOUT_FILENO);
        _exit(pc::openTerminalPresenter() ? 1 : 0);
    }
    close(sink[1]);
    int status = 0;
    waitpid(child, &status, 0);
    char byte;
    EXPECT_EQ(read(sink[0], &byte, 1), 0) << "wrote to an output that is not a terminal";
    close(sink[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
