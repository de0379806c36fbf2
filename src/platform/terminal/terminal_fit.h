#pragma once
// Where the 320 x 200 picture goes in a terminal. A cell holds two picture
// rows (upper and lower half), so the picture is measured in cells across and
// half-rows down, and shown at 4:3 in the terminal's pixels, as large as
// fits, centred.
namespace pc {

struct TerminalFit {
    int columns, rows;  // the terminal, in cells
    int left, top;      // the picture's first cell column and first half-row
    int width, height;  // the picture, in cells and half-rows
};

// The cell size in pixels, where known, makes the picture 4:3 on the screen;
// without it (0 x 0, or the two-argument form) a cell is taken as twice as
// tall as wide.
TerminalFit fitTerminal(int columns, int rows, int cellWidth, int cellHeight);
TerminalFit fitTerminal(int columns, int rows);

// The picture column shown in cell column `x` of the fit, and the picture row
// shown in half-row `y`, or -1 outside the picture: the nearest pixel to the
// centre of the cell or half-row, so the picture stays sharp.
int pictureColumnAt(const TerminalFit& fit, int x);
int pictureRowAt(const TerminalFit& fit, int y);

}  // namespace pc
