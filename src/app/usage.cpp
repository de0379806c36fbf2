#include "app/usage.h"

#include <string_view>

#ifndef VORMISTALE_VERSION
#define VORMISTALE_VERSION "unknown"
#endif

namespace {

constexpr const char* kHelp =
    "usage: vormistale\n"
    "\n"
    "A textured, lit column that spins, twists and sways, 320 x 200 in 256 colours\n"
    "at 70 frames a second. The texture is texture.png in the current directory,\n"
    "or the built-in one.\n"
    "\n"
    "The picture goes to a window when there is a display, else to the terminal,\n"
    "else nowhere (headless). Any key ends the run (the key is then also left for\n"
    "the shell, as on the original machine), and so do closing the window and\n"
    "Ctrl-C; the demo then prints its closing report with the average frame rate.\n"
    "In the window a double-click toggles full screen.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "See also vormistale-shot (frames and GIF clips) and vormistale-texture (your\n"
    "own picture as the texture).\n";

}  // namespace

bool answerInfoRequest(int argc, const char* const* argv, std::ostream& out) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out << kHelp;
            return true;
        }
        if (arg == "--version") {
            out << "vormistale " << VORMISTALE_VERSION << '\n';
            return true;
        }
    }
    return false;
}
