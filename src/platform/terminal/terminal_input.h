#pragma once
// What comes in from a terminal, told apart byte by byte: its answers to the
// queries, and the keys a person typed. A terminal answers in escape
// sequences (CSI, DCS, OSC, APC, PM, SOS, SS2 and SS3, each also in its
// 8-bit form); a complete one is read into TerminalAnswers where the demo
// knows it and dropped whole where it does not, and one cut off at the end
// of a read is kept, with when it began, for the bytes still to come. Only
// what a person typed outside every sequence (printable characters, Enter,
// Backspace, Tab) is kept to be given back to the shell, and nothing at all
// once a byte came that could not be placed: a terminal's answer must never
// reach the shell's input.
//
// The probe at start, the frame loop's key test and the end's last reading
// all feed one TerminalInput, so an answer split across them is still read
// as one. A query sent later (at a resize, say) is answered through it too.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_probe.h"

namespace pc {

using InputClock = std::chrono::steady_clock;

// A sequence holds at most this much (longer ones are dropped whole at their
// end), and is given up when not finished this long after it began.
inline constexpr std::size_t kMostSequenceBytes = 4096;
inline constexpr std::chrono::milliseconds kMostSequenceTime{500};
// An Escape with nothing after it for this long is the Escape key.
inline constexpr std::chrono::milliseconds kLoneEscape{100};
// After a sequence is given up, what follows is dropped until the terminal
// has been quiet this long, or for at most kMostDropping.
inline constexpr std::chrono::milliseconds kQuietAfterGivingUp{100};
inline constexpr std::chrono::milliseconds kMostDropping{500};
// More typed bytes than a person types while the demo runs: a flood, not keys.
inline constexpr std::size_t kMostKeys = 256;

enum class InputState : unsigned char {
    ground,          // between sequences: keys
    character,       // inside a typed UTF-8 character
    escape,          // after ESC
    escapeSequence,  // ESC, intermediates, then a final byte
    controlSequence, // CSI: parameters, intermediates, final byte
    singleShift,     // SS2, SS3: one character (a function or cursor key)
    string,          // DCS, OSC, APC, PM, SOS up to their string terminator
    stringEscape,    // ESC inside one of those: a terminator if '\' follows
    dropping,        // after a sequence given up: until the terminal is quiet
};

struct TerminalInput {
    InputState state = InputState::ground;
    char kind = 0;          // the sequence's introducer as its 7-bit final: '[', 'P', ']', '_', '^', 'X', 'N', 'O'
    bool eightBit = false;  // introduced by a C1 byte: a string may end with 0x9C then
    bool overlong = false;  // more came than body keeps
    std::string body;       // the sequence's bytes after its introducer, without its end
    int characterLeft = 0;  // continuation bytes the UTF-8 character still needs
    std::string character;
    InputClock::time_point began{}, lastByte{};  // the sequence under way began; the last byte came

    bool keyPressed = false;  // a key came (not an answer): the run ends
    std::string keys;         // what to give back, typed outside every sequence
    bool unplaced = false;    // a byte that could not be placed came: give nothing back
    std::uint64_t bytesRead = 0;
};

// Reads `bytes`, which came at `now`. Complete answers go into `answers`.
void readTerminalInput(TerminalInput& input, std::string_view bytes, InputClock::time_point now,
                       TerminalAnswers& answers);
// Time passed with nothing read: an Escape alone becomes the Escape key, a
// sequence past its time is given up, the dropping after it ends.
void settleTerminalInput(TerminalInput& input, InputClock::time_point now);
// Whether a sequence is under way (more of it is still to come).
bool sequenceUnderWay(const TerminalInput& input);
// The typed keys to give back: none where anything could not be placed.
std::string keysToGiveBack(const TerminalInput& input);

// At most this much is read at one call, so that a terminal that sends
// without end holds nobody up.
inline constexpr std::size_t kMostReadAtOnce = 16384;
// Reads what `fd` has waiting now (at most kMostReadAtOnce) into `input` and
// `answers`, then settles. False when the terminal is gone (hung up, or the
// end of its input): that ends the run as a key does.
bool readWaitingInput(int fd, TerminalInput& input, TerminalAnswers& answers);

}  // namespace pc
