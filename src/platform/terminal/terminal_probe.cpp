#include "platform/terminal/terminal_probe.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "platform/terminal/sequence_text.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/shared_memory_object.h"

namespace pc {
namespace {

// The numbers of a CSI sequence's parameters, separated by ';' (a missing
// one counts as 0); stops at the first byte that is neither.
int numbers(std::string_view text, int* values, int most) {
    int count = 0, value = 0;
    bool any = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (value > 1000000) value = 1000000;
            any = true;
        } else if (c == ';') {
            if (count < most) values[count++] = value;
            value = 0;
            any = true;
        } else {
            break;
        }
    }
    if (any && count < most) values[count++] = value;
    return count;
}

void readControlSequence(std::string_view body, char final, TerminalAnswers& answers) {
    int values[32];
    if (final == 'c' && !body.empty() && body[0] == '?') {  // the attributes: CSI ? 6x ; a ; b ... c
        const int n = numbers(body.substr(1), values, 32);
        for (int i = 1; i < n; ++i)
            if (values[i] == 4) answers.sixel = true;
        answers.attributesSeen = true;
    } else if (final == 't') {
        const int n = numbers(body, values, 3);
        if (n == 3 && values[0] == 6) answers.cellHeight = values[1], answers.cellWidth = values[2];
        if (n == 3 && values[0] == 4) answers.textHeight = values[1], answers.textWidth = values[2];
    } else if (final == 'y' && body.size() > 1 && body[0] == '?' && body.back() == '$') {  // CSI ? 80 ; m $ y
        const int n = numbers(body.substr(1), values, 2);
        if (n == 2 && values[0] == 80) answers.sixelDisplayMode = values[1];
    } else if (final == 'S' && !body.empty() && body[0] == '?') {  // CSI ? 1 ; 0 ; registers S
        const int n = numbers(body.substr(1), values, 3);
        if (n == 3 && values[0] == 1 && values[1] == 0) answers.colourRegisters = values[2];
    }
}

// Whether the SGR a DECRQSS gave back (DCS 1 $ r ... m ST) holds the 24-bit
// background the batch set: 48, 2, then the three levels, with ';' or ':'
// between and maybe an empty colour space ("0;48:2::1:2:3" from xterm,
// "48:2:1:2:3" from kitty). mlterm gives back the nearest of its 256 ("48;5;16").
bool keptDirectBackground(std::string_view sgr) {
    const std::size_t at = sgr.find("48");
    if (at == std::string_view::npos || (at > 0 && sgr[at - 1] != ';')) return false;
    int values[6], count = 0, value = -1;
    for (std::size_t i = at; i <= sgr.size() && count < 6; ++i) {
        const char c = i < sgr.size() ? sgr[i] : ';';
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 255) return false;
        } else if (c == ';' || c == ':') {
            if (value >= 0) values[count++] = value;
            value = -1;
            if (c == ';' && count >= 5) break;
        } else {
            return false;
        }
    }
    return count == 5 && values[0] == 48 && values[1] == 2 && values[2] == kDirectColourProbe[0] &&
           values[3] == kDirectColourProbe[1] && values[4] == kDirectColourProbe[2];
}

// The body of a string sequence (DCS or APC), without its introducer and ST.
void readStringSequence(char kind, std::string_view body, TerminalAnswers& answers) {
    if (kind == 'P' && body.substr(0, 2) == ">|") {  // XTVERSION: DCS > | name ST
        const std::string_view name = body.substr(2);
        if (name.substr(0, 6) == "XTerm(") numbers(name.substr(6), &answers.xtermPatch, 1);
        if (name.substr(0, 8) == "Konsole ") answers.konsole = true;
    } else if (kind == 'P' && body.substr(0, 3) == "1$r" && !body.empty() && body.back() == 'm') {
        answers.directColour = answers.directColour || keptDirectBackground(body.substr(3, body.size() - 4));
    } else if (kind == '_' && !body.empty() && body[0] == 'G') {  // kitty: APC G i=N ; OK ST
        int id = 0;
        if (body.substr(1, 2) == "i=") numbers(body.substr(3), &id, 1);
        const bool ok = body.size() >= 3 && body.substr(body.size() - 3) == ";OK";
        if (ok && id == kKittyQueryId) answers.kitty = true;
        if (ok && id == kKittySharedMemoryQueryId) answers.kittySharedMemory = true;
    }
}

// The probe's shared-memory object while it may exist, for removeProbeObject.
char probeObjectPath[64];

// A 3-byte shared-memory object for kitty's shared-memory query; its name,
// or empty where none could be made.
std::string makeProbeObject() {
    char name[48];
    std::snprintf(name, sizeof name, "/vormistale-probe-%ld", static_cast<long>(getpid()));
    const int fd = createSharedObject(name, probeObjectPath, sizeof probeObjectPath);
    if (fd < 0) return {};
    const char pixel[3] = {0, 0, 0};
    const bool written = write(fd, pixel, 3) == 3;
    close(fd);
    if (!written) {
        removeProbeObject();
        return {};
    }
    return name;
}

}  // namespace

std::string terminalQueries(bool graphics, std::string_view sharedMemoryName) {
    // The cell size and the text area in pixels; xterm's version and the
    // sixel display mode, whose meaning changed between xterm's versions.
    std::string out = "\x1B[16t\x1B[14t";
    if (graphics) {
        out += "\x1B_Gi=" + std::to_string(kKittyQueryId) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1B\\";
        if (!sharedMemoryName.empty()) {
            out += "\x1B_Gi=" + std::to_string(kKittySharedMemoryQueryId) + ",s=1,v=1,a=q,t=s,f=24;";
            appendBase64(sharedMemoryName, out);
            out += "\x1B\\";
        }
        // The sixel colour registers before and after asking for 256.
        out += "\x1B[>q\x1B[?80$p\x1B[?1;1S\x1B[?1;3;256S\x1B[?1;1S";
        // A 24-bit background set and asked back, then plain colours again.
        out += "\x1B[48;2;" + std::to_string(kDirectColourProbe[0]) + ';' + std::to_string(kDirectColourProbe[1]) + ';' +
               std::to_string(kDirectColourProbe[2]) + "m\x1BP$qm\x1B\\\x1B[0m";
    }
    out += "\x1B[c";
    return out;
}

void readAnswer(char kind, std::string_view body, char final, TerminalAnswers& answers) {
    if (kind == '[') readControlSequence(body, final, answers);
    else readStringSequence(kind, body, answers);
}

TerminalAnswers probeTerminal(int input, int output, bool graphics, int waitMilliseconds, TerminalInput& reading) {
    const std::string object = graphics ? makeProbeObject() : std::string();
    const std::string queries = terminalQueries(graphics, object);
    TerminalAnswers answers;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    const char* data = queries.data();
    std::size_t left = queries.size();
    while (!answers.attributesSeen) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        pollfd fds[2] = {{input, POLLIN, 0}, {output, static_cast<short>(left > 0 ? POLLOUT : 0), 0}};
        const int wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
        if (poll(fds, 2, wait) < 0) continue;  // EINTR: a resize, say
        if (fds[1].revents & POLLOUT) {
            const ssize_t n = write(output, data, left);
            if (n > 0) data += n, left -= static_cast<std::size_t>(n);
        }
        if (fds[0].revents && !readWaitingInput(input, reading, answers)) {
            reading.keyPressed = true;  // the terminal is gone: that ends the run too
            break;
        }
    }
    removeProbeObject();  // kitty removes it itself once read, but it may not have
    return answers;
}

void removeProbeObject() { removeSharedObject(probeObjectPath); }

CellSize cellSizeFrom(int columns, int rows, int pixelWidth, int pixelHeight, const TerminalAnswers& answers) {
    if (columns <= 0 || rows <= 0) return {};
    if (pixelWidth > 0 && pixelHeight > 0 && pixelWidth >= columns && pixelHeight >= rows)
        return {pixelWidth / columns, pixelHeight / rows};
    if (answers.cellWidth > 0 && answers.cellHeight > 0) return {answers.cellWidth, answers.cellHeight};
    if (answers.textWidth >= columns && answers.textHeight >= rows)
        return {answers.textWidth / columns, answers.textHeight / rows};
    return {};
}

}  // namespace pc
