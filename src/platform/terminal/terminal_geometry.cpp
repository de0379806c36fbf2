#include "platform/terminal/terminal_geometry.h"

#include <algorithm>

namespace pc {

TerminalGeometry terminalGeometry(const TerminalSize& size, CellSize cell) {
    const int columns = std::clamp(size.columns, 1, kMostColumns), rows = std::clamp(size.rows, 1, kMostRows);
    if (cell.known()) {
        cell.width = std::min({cell.width, kMostCellPixels, kMostWindowPixels / columns});
        cell.height = std::min({cell.height, kMostCellPixels, kMostWindowPixels / rows});
    }
    return {columns, rows, cell};
}

}  // namespace pc
