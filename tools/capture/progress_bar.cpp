#include "capture/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "output/ending_signals.h"

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string timeLeft(double seconds) {
    const auto whole = static_cast<std::int64_t>(seconds + 0.5);
    char text[48];
    if (whole < 60) {
        std::snprintf(text, sizeof text, "%" PRId64 " s left", whole);
    } else {
        std::snprintf(text, sizeof text, "%" PRId64 " min %02" PRId64 " s left", whole / 60, whole % 60);
    }
    return text;
}

void writeError(const std::string& text) {
    // stderr is unbuffered: one write keeps the line whole
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

std::string progressLine(std::int64_t done, std::int64_t total, double elapsedSeconds) {
    const int filled = total > 0 ? static_cast<int>(done * kBarWidth / total) : kBarWidth;
    std::string line(1, '[');
    line.append(static_cast<std::size_t>(filled), '#').append(static_cast<std::size_t>(kBarWidth - filled), '.');
    line += "] ";
    const std::string count = std::to_string(total), doneText = std::to_string(done);
    line.append(count.size() - std::min(count.size(), doneText.size()), ' ');  // the count right-aligned
    line += doneText + "/" + count + " frames";
    if (done > 0 && done < total) line += ", " + timeLeft(elapsedSeconds * static_cast<double>(total - done) / static_cast<double>(done));
    return line;
}

ProgressBar::ProgressBar(std::int64_t total)
    : total_(total), shown_(isatty(STDERR_FILENO) == 1), start_(Clock::now()), lastDrawn_(start_ - kRedrawEvery) {}

ProgressBar::~ProgressBar() { erase(); }

void ProgressBar::update(std::int64_t done) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (now - lastDrawn_ < kRedrawEvery && done < total_) return;
    lastDrawn_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    std::string text(1, '\r');
    text += progressLine(done, total_, elapsed);
    text += "\033[K";
    noteErasableLine(true);  // a Ctrl-C from now on erases it too
    writeError(text);
}

void ProgressBar::erase() {
    if (!shown_) return;
    shown_ = false;
    noteErasableLine(false);
    writeError("\r\033[K");
}
