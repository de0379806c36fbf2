#pragma once
// The signals a terminal sends while the picture is up. SIGWINCH (a new size)
// asks for the picture to be fitted and drawn again. SIGTSTP (Ctrl-Z) gives
// the terminal back as it was before the process stops, and on SIGCONT the
// picture screen and the key input settings come back and the picture is
// drawn anew. Both are caught only while a terminal presenter is open, and
// SIGTSTP only where it would stop the process by default.
//
// Every other signal that would end the process (SIGQUIT, SIGINT, SIGTERM and
// SIGHUP end the run instead: keyboard.h) first gives the terminal back, in
// writes and tcsetattr alone, then ends it as it would have: by default, or
// through the sanitizer that reports a fault.
#include <signal.h>
#include <termios.h>

#include <cstddef>

namespace pc {

struct TerminalModes {
    bool inputIsTerminal;
    termios original;  // given back when the process stops
    termios keyInput;  // taken again when it goes on
};

void catchTerminalSignals(const TerminalModes& modes);
// What a graphics mode gives back before the main screen returns: `text`
// (in static storage, kept until releaseFatalSignals) written, `release`
// (signal-safe, or null) called. Set once the mode is known.
void setGraphicsRelease(const char* text, std::size_t size, void (*release)());
// The presenter's own end, once the terminal's settings are back: what
// setGraphicsRelease registered, then the main screen and the cursor, within
// about a second (a stopped output is started again for the second half).
// Whether the terminal took it all.
bool giveTerminalBackAtEnd();
// Resize and stop: before the presenter gives the terminal back.
void releaseTerminalSignals();
// The fatal signals: after it, so that none finds the terminal half given back.
void releaseFatalSignals();
// Takes out of `mask` the faults a thread may cause itself: blocked, they
// would end the process at once, the terminal never given back.
void leaveFaultsUnblocked(sigset_t& mask);

// Whether the terminal asked for a full redraw since the last take.
bool redrawRequested();
bool takeRedrawRequest();
void requestRedraw();

// The picture writer brackets each write to the terminal with these; while
// the terminal is given back, startTerminalWrite returns false and nothing may
// be written.
bool startTerminalWrite();
void endTerminalWrite();
// How often the process has stopped and gone on: a frame written across a
// stop is cut off and must be drawn again.
unsigned terminalSuspensions();

// Writes everything, waiting as long as the terminal needs (for the few bytes
// that enter and leave the picture screen). Safe in a signal handler.
void writeAll(int fd, const char* data, std::size_t size);

}  // namespace pc
