#include "platform/terminal/terminal_mode.h"

#include <string_view>

namespace pc {

bool insideMultiplexer(const char* tmux, const char* sty, const char* term) {
    if ((tmux && *tmux) || (sty && *sty)) return true;
    const std::string_view name = term ? term : "";
    return name.substr(0, 6) == "screen" || name.substr(0, 4) == "tmux";
}

std::string forcedModeProblem(const char* forced) {
    const std::string_view name = forced ? forced : "";
    if (name.empty() || name == "cells" || name == "sixel" || name == "kitty") return {};
    return "VORMISTALE_TERMINAL=" + std::string(name) + " is not one of cells, sixel, kitty: chosen by the terminal.";
}

bool insideScreen(const char* tmux, const char* sty, const char* term) {
    if (sty && *sty) return true;
    return !(tmux && *tmux) && std::string_view(term ? term : "").substr(0, 6) == "screen";
}

ModeChoice chooseTerminalMode(const TerminalAnswers& answers, bool multiplexer, const char* forced) {
    const std::string_view name = forced ? forced : "";
    if (name == "cells") return {TerminalMode::cells, {}};
    if (name == "sixel") return {TerminalMode::sixel, {}};
    if (name == "kitty") return {TerminalMode::kitty, {}};
    const std::string problem = forcedModeProblem(forced);
    if (multiplexer) return {TerminalMode::cells, problem};
    // konsole answers the kitty graphics query, but places and scales the
    // images its own way (not stretched over the columns, rows uneven);
    // its sixel images are exact.
    if (answers.kitty && !(answers.konsole && answers.sixel)) return {TerminalMode::kitty, problem};
    // Fewer than 256 registers would show the wrong colours.
    if (answers.sixel && (answers.colourRegisters == 0 || answers.colourRegisters >= 256))
        return {TerminalMode::sixel, problem};
    return {TerminalMode::cells, problem};
}

}  // namespace pc
