#include "platform/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc {
namespace {

constexpr unsigned char kBell = 0x07, kCancel = 0x18, kSubstitute = 0x1A, kEscape = 0x1B, kDelete = 0x7F;
constexpr unsigned char kStringTerminator = 0x9C;

// What a person may have typed and the shell may have back: printable
// characters, Enter (CR or LF), Tab and Backspace (BS or DEL).
bool givenBack(unsigned char c) {
    return (c >= 0x20 && c < kDelete) || c == '\r' || c == '\n' || c == '\t' || c == '\b' || c == kDelete;
}

void typed(TerminalInput& input, std::string_view bytes, bool giveBack) {
    input.keyPressed = true;
    if (!giveBack || input.unplaced) return;
    if (input.keys.size() + bytes.size() > kMostKeys) {  // a flood, not a person
        input.unplaced = true;
        input.keys.clear();
        return;
    }
    input.keys += bytes;
}

// A byte that fits nowhere: nothing is given back, and what comes with it
// is dropped until the terminal is quiet (it may be the rest of an answer).
void unplaced(TerminalInput& input, InputClock::time_point now) {
    input.unplaced = true;
    input.keys.clear();
    input.state = InputState::dropping;
    input.began = now;
}

void begin(TerminalInput& input, InputState state, char kind, bool eightBit, InputClock::time_point now) {
    input.state = state;
    input.kind = kind;
    input.eightBit = eightBit;
    input.overlong = false;
    input.body.clear();
    input.began = now;
}

void keep(TerminalInput& input, unsigned char c) {
    if (input.body.size() < kMostSequenceBytes) input.body += static_cast<char>(c);
    else input.overlong = true;
}

// A cursor or function key sent as a control sequence (no private marker:
// the answers to queries carry one, or end otherwise).
bool isKeySequence(std::string_view body, unsigned char final) {
    if (!body.empty() && body[0] >= '<' && body[0] <= '?') return false;
    return std::strchr("ABCDEFHPQRSZ~", final) != nullptr && final != 0;
}

void endControlSequence(TerminalInput& input, unsigned char final, TerminalAnswers& answers) {
    input.state = InputState::ground;
    if (input.overlong) return;
    if (isKeySequence(input.body, final)) typed(input, {}, false);
    else readAnswer('[', input.body, static_cast<char>(final), answers);
}

void endString(TerminalInput& input, TerminalAnswers& answers) {
    input.state = InputState::ground;
    if (!input.overlong) readAnswer(input.kind, input.body, 0, answers);
}

// The C1 control `c` (0x80 to 0x9F), or ESC and `c` - 0x40, begins this.
void beginC1(TerminalInput& input, unsigned char final, bool eightBit, InputClock::time_point now) {
    switch (final) {
    case '[': begin(input, InputState::controlSequence, '[', eightBit, now); break;
    case 'P': case ']': case '_': case '^': case 'X':
        begin(input, InputState::string, static_cast<char>(final), eightBit, now);
        break;
    case 'N': case 'O': begin(input, InputState::singleShift, static_cast<char>(final), eightBit, now); break;
    default: input.state = InputState::ground;  // one on its own (a stray ST among them): dropped
    }
}

void readGround(TerminalInput& input, unsigned char c, InputClock::time_point now) {
    if (c == kEscape) {
        begin(input, InputState::escape, 0, false, now);
    } else if (c < 0x80) {
        typed(input, std::string_view(reinterpret_cast<const char*>(&c), 1), givenBack(c));  // Ctrl-keys end the run, kept
    } else if (c < 0xA0) {
        beginC1(input, static_cast<unsigned char>(c - 0x40), true, now);
    } else if (c >= 0xC2 && c <= 0xF4) {  // a UTF-8 character typed
        input.state = InputState::character;
        input.began = now;
        input.characterLeft = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        input.character.assign(1, static_cast<char>(c));
    } else {
        unplaced(input, now);  // no UTF-8 lead byte
    }
}

bool isIntroducer(unsigned char c) {
    return c == '[' || c == 'P' || c == ']' || c == '_' || c == '^' || c == 'X' || c == 'N' || c == 'O';
}

// One byte, read in the state the bytes before left.
void readByte(TerminalInput& input, unsigned char c, InputClock::time_point now, TerminalAnswers& answers) {
    switch (input.state) {
    case InputState::ground:
        readGround(input, c, now);
        return;
    case InputState::character:
        if (c < 0x80 || c > 0xBF) return unplaced(input, now);
        input.character += static_cast<char>(c);
        if (--input.characterLeft == 0) {
            input.state = InputState::ground;
            typed(input, input.character, true);
        }
        return;
    case InputState::escape:
        if (isIntroducer(c)) return beginC1(input, c, false, now);
        if (c == '\\') {
            input.state = InputState::ground;  // a stray ST: dropped
        } else if (c == kEscape) {
            typed(input, {}, false);  // Escape, then another sequence or Escape
            begin(input, InputState::escape, 0, false, now);
        } else if (c >= 0x20 && c <= 0x2F) {
            begin(input, InputState::escapeSequence, 0, false, input.began);
        } else if (c < 0x80) {
            input.state = InputState::ground;
            typed(input, {}, false);  // Alt and a key
        } else {
            unplaced(input, now);
        }
        return;
    case InputState::escapeSequence:  // ESC ( B and the like: dropped
        if (c >= 0x30 && c <= 0x7E) input.state = InputState::ground;
        else if (c < 0x20 || c > 0x7E) unplaced(input, now);
        return;
    case InputState::controlSequence:
        if (c >= 0x20 && c <= 0x3F) keep(input, c);
        else if (c >= 0x40 && c <= 0x7E) endControlSequence(input, c, answers);
        else if (c == kCancel || c == kSubstitute || c == kEscape || c >= 0x80) unplaced(input, now);
        // other controls inside: part of it, dropped with it
        return;
    case InputState::singleShift:
        if (c >= 0x20 && c <= 0x3F) {
            keep(input, c);
        } else if (c >= 0x40 && c <= 0x7E) {
            input.state = InputState::ground;
            typed(input, {}, false);  // F1 to F4, or a cursor key in application mode
        } else {
            unplaced(input, now);
        }
        return;
    case InputState::string:
        if (c == kEscape) input.state = InputState::stringEscape;
        else if ((c == kBell && input.kind == ']') || (c == kStringTerminator && input.eightBit)) endString(input, answers);
        else if (c == kCancel || c == kSubstitute) unplaced(input, now);
        else keep(input, c);
        return;
    case InputState::stringEscape:  // only ST ends a string: ESC and anything else cut it off
        if (c == '\\') endString(input, answers);
        else unplaced(input, now);
        return;
    case InputState::dropping:
        return;
    }
}

}  // namespace

void settleTerminalInput(TerminalInput& input, InputClock::time_point now) {
    switch (input.state) {
    case InputState::ground:
        return;
    case InputState::escape:
        if (now - input.lastByte < kLoneEscape) return;
        // The Escape key; what follows may yet be the rest of an answer.
        typed(input, {}, false);
        unplaced(input, now);
        return;
    case InputState::dropping:
        if (now - input.lastByte >= kQuietAfterGivingUp || now - input.began >= kMostDropping)
            input.state = InputState::ground;
        return;
    default:
        if (now - input.began >= kMostSequenceTime) unplaced(input, now);
    }
}

void readTerminalInput(TerminalInput& input, std::string_view bytes, InputClock::time_point now,
                       TerminalAnswers& answers) {
    if (bytes.empty()) return;
    input.bytesRead += bytes.size();
    settleTerminalInput(input, now);
    input.lastByte = now;
    for (char byte : bytes) {
        const unsigned char c = static_cast<unsigned char>(byte);
        readByte(input, c, now, answers);
    }
}

bool sequenceUnderWay(const TerminalInput& input) {
    return input.state != InputState::ground && input.state != InputState::dropping;
}

std::string keysToGiveBack(const TerminalInput& input) { return input.unplaced ? std::string() : input.keys; }

bool readWaitingInput(int fd, TerminalInput& input, TerminalAnswers& answers) {
    char bytes[4096];
    for (std::size_t read = 0; read < kMostReadAtOnce;) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 0) <= 0) break;
        if (!(waiting.revents & POLLIN)) return false;  // POLLHUP, POLLERR, POLLNVAL: gone
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return false;
        if (n < 0) break;
        readTerminalInput(input, {bytes, static_cast<std::size_t>(n)}, InputClock::now(), answers);
        read += static_cast<std::size_t>(n);
    }
    settleTerminalInput(input, InputClock::now());
    return true;
}

}  // namespace pc
