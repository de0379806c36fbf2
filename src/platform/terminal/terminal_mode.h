#pragma once
// Which way the picture goes: the best the terminal proves it shows (kitty
// graphics, then sixel, then cells; in konsole sixel before kitty graphics),
// unless VORMISTALE_TERMINAL names one.
// Behind a multiplexer (tmux, screen), which swallows graphics unless told
// otherwise and answers the queries itself, cells.
#include <string>

#include "platform/terminal/terminal_drawing.h"
#include "platform/terminal/terminal_probe.h"

namespace pc {

// Whether a multiplexer sits between us and the terminal, by the
// environment it sets (TMUX, STY) or the TERM it gives.
bool insideMultiplexer(const char* tmux, const char* sty, const char* term);

// Whether that multiplexer is screen (STY, or a screen TERM without TMUX):
// screen 4 shows no 24-bit colour whatever COLORTERM the outer terminal
// passed down, and garbles it (a few colours in stripes), so cells there are
// in 256 colours, which it passes on where the outer terminal has them.
bool insideScreen(const char* tmux, const char* sty, const char* term);

struct ModeChoice {
    TerminalMode mode;
    std::string problem;  // a line for the user where VORMISTALE_TERMINAL names no mode
};

// The line for the user where `forced` (VORMISTALE_TERMINAL) names no mode;
// empty where it names one or is not set.
std::string forcedModeProblem(const char* forced);

// forced: VORMISTALE_TERMINAL (null or empty: choose).
ModeChoice chooseTerminalMode(const TerminalAnswers& answers, bool multiplexer, const char* forced);

}  // namespace pc
