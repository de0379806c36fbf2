#include "platform/terminal/terminal_settings.h"

#include <sys/ioctl.h>

#include <cstring>

namespace pc {

termios keyInputSettings(termios settings) {
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return settings;
}

bool showsPictures(const char* term) { return term && *term && std::strcmp(term, "dumb") != 0; }

ColourDepth colourDepthFor(const char* colorterm, const char* term, bool directColourAnswered) {
    if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return ColourDepth::trueColour;
    if (directColourAnswered) return ColourDepth::trueColour;
    if (term && (std::strcmp(term, "st") == 0 || std::strncmp(term, "st-", 3) == 0)) return ColourDepth::trueColour;
    return ColourDepth::xterm256;
}

TerminalSize measureTerminal(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {80, 24};
    return {size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

}  // namespace pc
