#include "platform/terminal/terminal_fit.h"

#include <algorithm>

#include "platform/presenter.h"

namespace pc {
namespace {

// n x 2 + 1 over 2 x size: the centre of step n of `size` steps over `span`.
int sampleAt(int n, int size, int span) { return (2 * n + 1) * span / (2 * size); }

}  // namespace

TerminalFit fitTerminal(int columns, int rows) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    const int halfRows = 2 * rows;
    int width, height;
    if (columns * 3 <= halfRows * 4) {  // the width is the limit
        width = columns;
        height = std::min(halfRows, (width * 3 * 2 + 4) / 8);  // width x 3/4, rounded
    } else {
        height = halfRows;
        width = std::min(columns, (height * 4 * 2 + 3) / 6);  // height x 4/3, rounded
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    return {columns, rows, (columns - width) / 2, (halfRows - height) / 2, width, height};
}

int pictureColumnAt(const TerminalFit& fit, int x) {
    x -= fit.left;
    return x < 0 || x >= fit.width ? -1 : sampleAt(x, fit.width, kPictureWidth);
}

int pictureRowAt(const TerminalFit& fit, int y) {
    y -= fit.top;
    return y < 0 || y >= fit.height ? -1 : sampleAt(y, fit.height, kPictureHeight);
}

}  // namespace pc
