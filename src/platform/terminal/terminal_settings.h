#pragma once
// What the terminal presenter asks of a terminal, and how it gives it back.
#include <termios.h>

#include "platform/terminal/terminal_cells.h"

namespace pc {

// The picture screen: the alternate screen, cleared, with the cursor hidden.
inline constexpr char kEnterPictureScreen[] = "\x1B[?1049h\x1B[?25l\x1B[0m\x1B[2J";
// Back to the main screen as it was. CAN first ends any escape sequence a
// cut-off picture write left open, SGR 0 leaves no colours behind. The
// picture is cleared first and the cursor put home: where the alternate
// screen is not kept apart (screen, by default) the report then starts at
// the left margin of an empty screen, not after the picture's last cell.
inline constexpr char kLeavePictureScreen[] = "\x18\x1B[0m\x1B[H\x1B[2J\x1B[?25h\x1B[?1049l";
// Before drawing at a new size: plain colours, whole screen cleared.
inline constexpr char kClearScreen[] = "\x1B[0m\x1B[2J";

// Settings under which a single key is waiting at once and is not echoed:
// not canonical, no echo, one byte at a time; Ctrl-C still raises SIGINT
// (ISIG stays as it was). Output goes out as written (no OPOST): the picture
// holds no line ends to translate, and the terminal driver would otherwise
// look at each of its 60 kB or so a refresh, a quarter of the demo's CPU.
termios keyInputSettings(termios original);

// Whether a terminal of this TERM can show the picture: not one that names
// no type, nor "dumb", which has no cursor movement and no colours.
bool showsPictures(const char* term);

// 24-bit colour where the terminal declares it through COLORTERM, where it
// kept a 24-bit colour set as set (`directColourAnswered`: xterm, which sets
// no COLORTERM), or where TERM names st (which sets none and answers no
// query of it, but has drawn 24-bit colour since 0.6).
ColourDepth colourDepthFor(const char* colorterm, const char* term = nullptr, bool directColourAnswered = false);

struct TerminalSize {
    int columns, rows;
    int pixelWidth = 0, pixelHeight = 0;  // 0 where the terminal does not say
};
// The size of the terminal on `fd`; 80 x 24 when it does not say.
TerminalSize measureTerminal(int fd);

}  // namespace pc
