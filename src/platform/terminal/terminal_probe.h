#pragma once
// What a terminal can show, learnt at start from its own answers. The
// queries go out in one batch ending with the attribute query (CSI c), which
// every terminal answers and answers last: a terminal that knows none of the
// others costs one round trip, and one that answers nothing costs the
// bounded wait.
#include <string>
#include <string_view>

namespace pc {

struct TerminalAnswers {
    int cellWidth = 0, cellHeight = 0;      // CSI 16 t: a cell in pixels (0: not said)
    int textWidth = 0, textHeight = 0;      // CSI 14 t: the text area in pixels
    bool sixel = false;                     // a 4 among the attributes
    bool kitty = false;                     // the kitty graphics query answered OK
    bool kittySharedMemory = false;         // ... and the one through shared memory too
    int xtermPatch = 0;                     // XTVERSION's "XTerm(N)"; 0: not xterm
    bool konsole = false;                   // XTVERSION's "Konsole ..."
    bool directColour = false;              // DECRQSS gave back a 24-bit background as set
    int sixelDisplayMode = 0;               // DECRQM of mode 80: 1 set, 2 reset, 0 unknown
    int colourRegisters = 0;                // XTSMGRAPHICS: sixel colour registers, the last said (0: none)
    bool attributesSeen = false;            // the last answer came: nothing more is on its way
};

struct TerminalInput;  // terminal_input.h: the bytes read, told apart into answers and keys

// The 24-bit background the batch sets and asks back (DECRQSS): a terminal
// that keeps it as set shows 24-bit colour, whatever COLORTERM says.
inline constexpr int kDirectColourProbe[3] = {1, 2, 3};

// The kitty graphics queries' image numbers: answers carry them back.
inline constexpr int kKittyQueryId = 31, kKittySharedMemoryQueryId = 32;

// The batch. `graphics`: ask for the graphics protocols too (not where a
// multiplexer sits between, which would swallow or garble them);
// `sharedMemoryName`: a POSIX shared-memory object of 3 bytes for the
// shared-memory query, or empty to leave that query out.
std::string terminalQueries(bool graphics, std::string_view sharedMemoryName);

// Reads one complete answer into `answers`, where it is one the demo knows:
// `kind` is the sequence's introducer ('[' for CSI, 'P' DCS, '_' APC, ']'
// OSC, '^' PM, 'X' SOS), `body` what came between it and its end, `final`
// a CSI's final byte (0 for the strings).
void readAnswer(char kind, std::string_view body, char final, TerminalAnswers& answers);

// Sends the batch on `output` and reads the answers from `input` (a terminal
// already in key input mode) until the attributes come or `waitMilliseconds`
// have passed. What came is read through `reading`, which keeps an answer
// cut off by the end of the wait, and the keys typed meanwhile.
TerminalAnswers probeTerminal(int input, int output, bool graphics, int waitMilliseconds, TerminalInput& reading);

// Removes the shared-memory object of a probe under way (a signal ending the
// process meanwhile). Signal-safe.
void removeProbeObject();

// The cell size in pixels: from the window size where the terminal gives
// it in pixels (xterm counts its border in: the division rounds down), else
// from the answers; 0 x 0 when unknown.
struct CellSize {
    int width = 0, height = 0;
    bool known() const { return width > 0 && height > 0; }
};
CellSize cellSizeFrom(int columns, int rows, int pixelWidth, int pixelHeight, const TerminalAnswers& answers);

}  // namespace pc
