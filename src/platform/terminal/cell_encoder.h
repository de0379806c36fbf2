#pragma once
// Turns the difference between what a terminal shows and the next picture
// into the bytes that change it: only cells that differ are written, each with
// the block glyph that needs the fewest colour changes; colours are set only
// when they change and the cursor moves only over gaps.
#include <string>

#include "platform/terminal/terminal_cells.h"

namespace pc {

// Appends to `out` what turns `shown` into `next` (grids of the same size).
// Nothing is assumed of the cursor or the colours in effect beforehand; the
// colours last set stay in effect afterwards.
void encodeChanges(const CellGrid& shown, const CellGrid& next, ColourDepth depth, std::string& out);

}  // namespace pc
