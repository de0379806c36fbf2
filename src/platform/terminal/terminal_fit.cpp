#include "platform/terminal/terminal_fit.h"

#include <algorithm>

#include "platform/presenter.h"

namespace pc {
namespace {

// n x 2 + 1 over 2 x size: the centre of step n of `size` steps over `span`.
int sampleAt(int n, int size, int span) { return (2 * n + 1) * span / (2 * size); }

// num / den, rounded to nearest.
int roundedQuotient(long long num, long long den) { return static_cast<int>((2 * num + den) / (2 * den)); }

}  // namespace

TerminalFit fitTerminal(int columns, int rows, int cellWidth, int cellHeight) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    if (cellWidth <= 0 || cellHeight <= 0) cellWidth = 1, cellHeight = 2;
    const int halfRows = 2 * rows;
    // w cells across and h half-rows down are 4:3 in pixels where
    // w x cellWidth x 3 = h x (cellHeight / 2) x 4.
    const long long across = 3LL * cellWidth, down = 2LL * cellHeight;
    int width, height;
    if (columns * across <= halfRows * down) {  // the width is the limit
        width = columns;
        height = std::min(halfRows, roundedQuotient(width * across, down));
    } else {
        height = halfRows;
        width = std::min(columns, roundedQuotient(height * down, across));
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    return {columns, rows, (columns - width) / 2, (halfRows - height) / 2, width, height};
}

TerminalFit fitTerminal(int columns, int rows) { return fitTerminal(columns, rows, 1, 2); }

int pictureColumnAt(const TerminalFit& fit, int x) {
    x -= fit.left;
    return x < 0 || x >= fit.width ? -1 : sampleAt(x, fit.width, kPictureWidth);
}

int pictureRowAt(const TerminalFit& fit, int y) {
    y -= fit.top;
    return y < 0 || y >= fit.height ? -1 : sampleAt(y, fit.height, kPictureHeight);
}

}  // namespace pc
