#pragma once
// The picture as terminal cells: each cell is an upper half block whose
// foreground is the upper pixel and whose background is the lower one.
#include <cstdint>
#include <vector>

#include "platform/presenter.h"
#include "platform/terminal/terminal_fit.h"

namespace pc {

enum class ColourDepth { trueColour, xterm256 };

// A terminal colour: 0xRRGGBB in true colour, an xterm entry number otherwise.
using TerminalColour = std::uint32_t;
// A colour no cell has: a cell holding it is always written again.
inline constexpr TerminalColour kUnknownColour = 0xFFFFFFFFu;

struct Cell {
    TerminalColour upper, lower;
    bool operator==(const Cell&) const = default;
};

struct CellGrid {
    int columns = 0, rows = 0;
    std::vector<Cell> cells;  // row-major

    // A grid that matches no picture: what the terminal shows after a clear is
    // taken as unknown, so that everything is drawn.
    static CellGrid unknown(int columns, int rows);
};

// The terminal colour for an 8-bit RGB colour.
TerminalColour terminalColour(ColourDepth depth, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The whole terminal as cells: the picture placed by `fit`, black around it.
void pictureCells(const Picture& picture, const TerminalFit& fit, ColourDepth depth, CellGrid& cells);

}  // namespace pc
