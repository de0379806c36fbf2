#pragma once
// The terminal's size as the drawings take it: what the terminal says (its
// window size, its answers) held to what a 320 x 200 picture can use before
// anything is sized from it, so that no size a terminal claims costs more
// than the picture needs. A terminal larger than this shows the picture in
// the part these cover.
#include "platform/terminal/terminal_drawing.h"
#include "platform/terminal/terminal_settings.h"

namespace pc {

// Cells: more than three times the picture's 320 x 100 cells would only
// enlarge it further; a cell larger than the picture itself shows nothing
// more; a window of pixels wider or taller than 16384 neither.
inline constexpr int kMostColumns = 1024, kMostRows = 512;
inline constexpr int kMostCellPixels = 1024;
inline constexpr int kMostWindowPixels = 16384;

// `cell`: the cell size worked out from the size as said (cellSizeFrom, or
// the answers), 0 x 0 where unknown; then both are held.
TerminalGeometry terminalGeometry(const TerminalSize& size, CellSize cell);

}  // namespace pc
