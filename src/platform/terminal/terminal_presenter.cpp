// The terminal presenter: the picture in the terminal on standard output, as
// kitty graphics, sixel or half-block cells, whichever the terminal proves
// at start that it shows (terminal_probe, terminal_mode).
//
// show() only leaves a copy of the picture in a one-picture mailbox; a writer
// thread takes the latest one, works out what differs from what the
// terminal shows and sends just that in one write. A terminal parses only a
// few megabytes a second, so while a write is under way newer pictures simply
// replace each other in the mailbox and the frame loop never waits for it.
// Resizes and Ctrl-Z are handled in terminal_signals.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/presenter.h"
#include "platform/terminal/shared_memory_object.h"
#include "platform/terminal/terminal_drawing.h"
#include "platform/terminal/terminal_geometry.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_mode.h"
#include "platform/terminal/terminal_probe.h"
#include "platform/terminal/terminal_settings.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminal_write_counts.h"

namespace pc {
namespace {

// How long the writer waits for the terminal before it looks whether it
// should stop: this bounds the wait when the presenter closes.
constexpr int kWritePollMilliseconds = 20;
// Without a new picture the writer still wakes this often to notice a resize.
constexpr auto kIdleWake = std::chrono::milliseconds(100);
// The longest the terminal is given to answer the queries at start.
constexpr int kProbeMilliseconds = 200;
// After that, answers may still come; until this long after the probe the
// end waits a little for those still owed (at most kEndReading), so that
// they do not reach the shell.
constexpr auto kLateAnswers = std::chrono::seconds(2);
constexpr auto kEndReading = std::chrono::milliseconds(500);
constexpr std::uint64_t kEndBytes = 65536;
// Where the window size comes without pixels (VTE), the cell size is asked
// again at each resize (a font change comes as one), and the answer is read
// for this long.
constexpr auto kSizeAnswerWait = std::chrono::milliseconds(500);
constexpr char kSizeQueries[] = "\x1B[16t\x1B[14t";

std::atomic<std::uint64_t> picturesWritten{0}, pictureBytesWritten{0};

// Gives typed bytes back to the terminal's input, for the shell after the
// run, where the system still allows it.
void giveBackKeys(std::string_view keys) {
    for (char c : keys) ioctl(STDIN_FILENO, TIOCSTI, &c);
}

bool inputWaiting() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) return false;
    // POLLHUP: the terminal hung up or the writer went away; POLLNVAL: no input at all.
    return (input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// A file description of our own for the picture, so that it can be
// non-blocking without changing standard output, which the shell shares.
int openPictureOutput() {
    if (const char* name = ttyname(STDOUT_FILENO)) {
        const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) return fd;
    }
    return fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
}

class TerminalPresenter final : public Presenter {
public:
    TerminalPresenter() : output_(openPictureOutput()) {
        inputIsTerminal_ = tcgetattr(STDIN_FILENO, &savedInput_) == 0;
        if (inputIsTerminal_) {
            const termios keyInput = keyInputSettings(savedInput_);
            tcsetattr(STDIN_FILENO, TCSANOW, &keyInput);
        }
        catchTerminalSignals({inputIsTerminal_, savedInput_, keyInputSettings(savedInput_)});
        removeObjectsOfEndedRuns();  // kitty's pictures a killed run left
        const bool multiplexer = insideMultiplexer(std::getenv("TMUX"), std::getenv("STY"), std::getenv("TERM"));
        const char* forced = std::getenv("VORMISTALE_TERMINAL");
        // Said on the main screen, where it stays.
        const std::string problem = forcedModeProblem(forced);
        if (!problem.empty()) writeAll(STDERR_FILENO, (problem + "\n").data(), problem.size() + 1);
        // The queries go out on the picture screen: what a terminal makes of
        // one it does not know (rxvt-unicode prints kitty's as text, st
        // scrolls at XTSMGRAPHICS) is cleared with the first picture and
        // leaves the main screen as it was.
        writeAll(STDOUT_FILENO, kEnterPictureScreen, sizeof kEnterPictureScreen - 1);
        // The answers come on the input, which must be the terminal.
        if (inputIsTerminal_ && output_ >= 0) {
            setGraphicsRelease(nullptr, 0, removeProbeObject);
            answers_ = probeTerminal(STDIN_FILENO, output_, !multiplexer, kProbeMilliseconds, input_);
            lateUntil_ = std::chrono::steady_clock::now() + kLateAnswers;
            noteAnsweredCell();
        }
        mode_ = chooseTerminalMode(answers_, multiplexer, forced).mode;
        if (mode_ == TerminalMode::kitty) drawing_ = kittyDrawing(answers_.kittySharedMemory);
        else if (mode_ == TerminalMode::sixel) drawing_ = sixelDrawing(answers_);
        else {
            const bool screen = insideScreen(std::getenv("TMUX"), std::getenv("STY"), std::getenv("TERM"));
            drawing_ = cellDrawing(colourDepthFor(screen ? nullptr : std::getenv("COLORTERM"), std::getenv("TERM"),
                                                  answers_.directColour));
        }
        graphicsLeave_ = graphicsLeave(mode_, answers_);
        setGraphicsRelease(graphicsLeave_.data(), graphicsLeave_.size(),
                           mode_ == TerminalMode::kitty ? removeKittyFrames : nullptr);
        startWriter();
    }

    // Nothing here waits for the terminal without a limit: the answers still
    // owed are read for at most kEndReading, the settings come back before
    // anything is written, and what is written gets about a second.
    ~TerminalPresenter() override {
        releaseTerminalSignals();
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        // exit() called on the writer itself (memory ran out there) cannot wait for it.
        if (writer_.get_id() == std::this_thread::get_id()) writer_.detach();
        else writer_.join();
        if (output_ >= 0) close(output_);
        if (inputIsTerminal_) {
            readOwedAnswers();
            giveBackKeys(keysToGiveBack(input_));  // before echo comes back: as if typed now, unseen
            tcsetattr(STDIN_FILENO, TCSANOW, &savedInput_);
        }
        // A terminal that took nothing of it would hold the report up for ever.
        if (!giveTerminalBackAtEnd()) pointOutputNowhere();
        releaseFatalSignals();
    }

    void show(const Picture& picture) override {
        if (redrawRequested()) wake_.notify_one();
        if (haveLastGiven_ && lastGiven_.same(picture)) return;
        lastGiven_.take(picture);
        haveLastGiven_ = true;
        {
            std::lock_guard lock(mutex_);
            mailbox_->take(picture);
            mailboxFull_ = true;
        }
        wake_.notify_one();
    }

    bool keyWaiting() override {
        if (input_.keyPressed) return true;  // typed while the terminal was asked
        if (!readsInput()) return inputWaiting();  // the key is left for the shell
        readInput();
        return input_.keyPressed;
    }

private:
    // What comes is read and told apart while an answer may be on its way
    // (the attributes, answered last, have not come; or within the late
    // answers' time, as a multiplexer answers the attributes itself before
    // the terminal behind it answers the rest) or is under way; otherwise a
    // key is only looked at, and left waiting.
    bool readsInput() {
        if (!inputIsTerminal_) return false;
        std::lock_guard lock(mutex_);
        return !answers_.attributesSeen || std::chrono::steady_clock::now() < lateUntil_ || sequenceUnderWay(input_) ||
               sizeOwed();
    }

    // Under mutex_.
    bool sizeOwed() const { return std::chrono::steady_clock::now() < sizeOwedUntil_; }

    // The cell size the answers give at the size the terminal has now: the
    // text area is the size of the moment it was asked, and holds for the
    // columns and rows of that moment, not those of a resize after. Under mutex_.
    void noteAnsweredCell() {
        const TerminalSize size = measureTerminal(output_);
        answeredCell_ = cellSizeFrom(size.columns, size.rows, 0, 0, answers_);
    }

    // An answer's cell size, come late, is the picture's to use.
    void readInput() {
        std::lock_guard lock(mutex_);
        const TerminalAnswers before = answers_;
        if (!readWaitingInput(STDIN_FILENO, input_, answers_)) input_.keyPressed = true;  // the terminal is gone
        if (answers_.cellWidth != before.cellWidth || answers_.cellHeight != before.cellHeight ||
            answers_.textWidth != before.textWidth || answers_.textHeight != before.textHeight) {
            noteAnsweredCell();
            requestRedraw();
        }
    }

    // At the end: what is waiting, and what is still owed while it may yet
    // come, read off so that no answer reaches the shell.
    void readOwedAnswers() {
        const auto now = std::chrono::steady_clock::now();
        const auto until = std::min(now + kEndReading, std::max(lateUntil_, now + kMostSequenceTime));
        // A terminal that sends this much more is not answering: no use waiting.
        const std::uint64_t most = input_.bytesRead + kEndBytes;
        while (input_.bytesRead < most) {
            if (readsInput()) readInput();
            bool owed;
            {
                std::lock_guard lock(mutex_);
                owed = sequenceUnderWay(input_) || sizeOwed() ||
                       (!answers_.attributesSeen && std::chrono::steady_clock::now() < lateUntil_);
            }
            if (!owed || std::chrono::steady_clock::now() >= until) return;
            pollfd input{STDIN_FILENO, POLLIN, 0};
            poll(&input, 1, 10);
        }
    }

    // Standard output to /dev/null: the report then cannot block either.
    static void pointOutputNowhere() {
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere >= 0) {
            dup2(nowhere, STDOUT_FILENO);
            close(nowhere);
        }
    }

    // The writer gets no signals but its own faults: the others go to the
    // frame loop's thread, which is where the stop request and the resize
    // note belong.
    void startWriter() {
        sigset_t all, before;
        sigfillset(&all);
        leaveFaultsUnblocked(all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        writer_ = std::thread([this] { writePictures(); });
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

    void writePictures() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait_for(lock, kIdleWake, [this] { return stopping_ || mailboxFull_ || redrawRequested(); });
            if (stopping_) return;
            const bool newPicture = mailboxFull_;
            if (newPicture) {
                std::swap(mailbox_, current_);
                mailboxFull_ = false;
                havePicture_ = true;
            }
            lock.unlock();
            writeChanges(newPicture);
            lock.lock();
        }
    }

    void writeChanges(bool newPicture) {
        out_.clear();
        bool redraw = false;
        if (takeRedrawRequest()) {
            const TerminalSize size = measureTerminal(output_);
            const bool pixels = size.pixelWidth >= size.columns && size.pixelHeight >= size.rows;
            CellSize cell;
            bool ask;
            {
                std::lock_guard lock(mutex_);
                cell = pixels ? cellSizeFrom(size.columns, size.rows, size.pixelWidth, size.pixelHeight, answers_)
                              : answeredCell_;
                // Asked only of a terminal that answered before, and the answer read through the input.
                ask = !pixels && answeredCell_.known() && inputIsTerminal_;
                if (ask) sizeOwedUntil_ = std::chrono::steady_clock::now() + kSizeAnswerWait;
            }
            if (ask) out_ += kSizeQueries;
            drawing_->resize(terminalGeometry(size, cell), out_);
            redraw = true;
        }
        const bool draw = havePicture_ && (newPicture || redraw);
        if (draw) drawing_->draw(current_->picture(), out_);
        if (out_.empty()) return;
        // The cursor waits at the top-left: a terminal that is made smaller
        // keeps its cursor's row (st slides both screens up to it, and the
        // main screen's first lines were lost).
        out_ += "\x1B[H";
        const bool whole = writeFrame();
        if (draw) drawing_->written(whole);
        if (whole) {
            if (draw) picturesWritten.fetch_add(1, std::memory_order_relaxed);
            pictureBytesWritten.fetch_add(out_.size(), std::memory_order_relaxed);
        }
    }

    // One write for the whole frame where the terminal takes it; gives up
    // (returns false) when the presenter closes, the terminal is gone, or the
    // process stopped in between (the picture is then drawn anew anyway).
    bool writeFrame() {
        const char* data = out_.data();
        std::size_t size = out_.size();
        const unsigned suspensions = terminalSuspensions();
        while (size > 0) {
            if (!startTerminalWrite()) {  // given back to the shell for now
                if (!waitForTerminal()) return false;
                continue;
            }
            const bool cut = terminalSuspensions() != suspensions;
            const ssize_t n = cut ? 0 : ::write(output_, data, size);
            const int error = errno;
            endTerminalWrite();
            if (cut) return false;
            if (n > 0) {
                data += n;
                size -= static_cast<std::size_t>(n);
            } else if (n < 0 && error == EAGAIN) {
                if (!waitForTerminal()) return false;
            } else if (!(n < 0 && error == EINTR)) {
                return false;
            }
        }
        return true;
    }

    // Waits a little for the terminal to take more; false when closing.
    bool waitForTerminal() {
        pollfd output{output_, POLLOUT, 0};
        poll(&output, 1, kWritePollMilliseconds);
        std::lock_guard lock(mutex_);
        return !stopping_;
    }

    const int output_;
    bool inputIsTerminal_ = false;
    termios savedInput_{};
    // What the terminal said (answers_, under mutex_: the frame loop reads
    // late answers into it, the writer sizes the picture from it) and the
    // frame loop's reading of its input.
    TerminalAnswers answers_;
    TerminalInput input_;
    std::chrono::steady_clock::time_point lateUntil_{};
    CellSize answeredCell_{};                                // from the answers, at the size they were read
    std::chrono::steady_clock::time_point sizeOwedUntil_{};  // a size query sent at a resize
    TerminalMode mode_ = TerminalMode::cells;
    std::string graphicsLeave_;

    // The frame loop's side.
    PictureCopy lastGiven_;
    bool haveLastGiven_ = false;

    // Shared with the writer, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::unique_ptr<PictureCopy> mailbox_ = std::make_unique<PictureCopy>();
    bool mailboxFull_ = false;
    bool stopping_ = false;

    // The writer's side.
    std::unique_ptr<PictureCopy> current_ = std::make_unique<PictureCopy>();
    bool havePicture_ = false;
    std::unique_ptr<TerminalDrawing> drawing_;
    std::string out_;
    std::thread writer_;
};

}  // namespace

TerminalWriteCounts terminalWriteCounts() {
    return {picturesWritten.load(std::memory_order_relaxed), pictureBytesWritten.load(std::memory_order_relaxed)};
}

std::unique_ptr<Presenter> openTerminalPresenter() {
    if (!isatty(STDOUT_FILENO) || !showsPictures(std::getenv("TERM"))) return nullptr;
    return std::make_unique<TerminalPresenter>();
}

}  // namespace pc
