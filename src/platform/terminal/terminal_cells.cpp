#include "platform/terminal/terminal_cells.h"

#include "platform/terminal/xterm_colours.h"

namespace pc {

CellGrid CellGrid::unknown(int columns, int rows) {
    return {columns, rows,
            std::vector<Cell>(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
                              Cell{kUnknownColour, kUnknownColour})};
}

TerminalColour terminalColour(ColourDepth depth, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (depth == ColourDepth::xterm256) return static_cast<TerminalColour>(nearestXtermColour({red, green, blue}));
    return static_cast<TerminalColour>(red) << 16 | static_cast<TerminalColour>(green) << 8 | blue;
}

void pictureCells(const Picture& picture, const TerminalFit& fit, ColourDepth depth, CellGrid& cells) {
    TerminalColour colours[256];
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* rgb = picture.colours + 3 * i;
        colours[i] = terminalColour(depth, rgb[0], rgb[1], rgb[2]);
    }
    const TerminalColour black = terminalColour(depth, 0, 0, 0);

    std::vector<int> sourceColumn(static_cast<std::size_t>(fit.columns));
    for (int x = 0; x < fit.columns; ++x) sourceColumn[x] = pictureColumnAt(fit, x);
    auto colourAt = [&](int x, int row) {
        const int column = sourceColumn[x];
        if (row < 0 || column < 0) return black;
        return colours[picture.pixels[row * kPictureWidth + column]];
    };

    cells.columns = fit.columns;
    cells.rows = fit.rows;
    cells.cells.resize(static_cast<std::size_t>(fit.columns) * static_cast<std::size_t>(fit.rows));
    Cell* cell = cells.cells.data();
    for (int y = 0; y < fit.rows; ++y) {
        const int upperRow = pictureRowAt(fit, 2 * y), lowerRow = pictureRowAt(fit, 2 * y + 1);
        for (int x = 0; x < fit.columns; ++x) *cell++ = {colourAt(x, upperRow), colourAt(x, lowerRow)};
    }
}

}  // namespace pc
