// Half-block cells, at the cells' true shape where their size is known.
#include "platform/terminal/cell_encoder.h"
#include "platform/terminal/terminal_drawing.h"
#include "platform/terminal/terminal_settings.h"

namespace pc {
namespace {

class CellDrawing final : public TerminalDrawing {
public:
    explicit CellDrawing(ColourDepth depth) : depth_(depth) {}

    void resize(const TerminalGeometry& geometry, std::string& out) override {
        fit_ = fitTerminal(geometry.columns, geometry.rows, geometry.cell.width, geometry.cell.height);
        out += kClearScreen;
        shown_ = CellGrid::unknown(fit_.columns, fit_.rows);
    }

    void draw(const Picture& picture, std::string& out) override {
        pictureCells(picture, fit_, depth_, next_);
        encodeChanges(shown_, next_, depth_, out);
    }

    void written(bool whole) override {
        if (whole) std::swap(shown_, next_);
        else shown_ = CellGrid::unknown(fit_.columns, fit_.rows);  // cut off: what it shows is not known
    }

private:
    const ColourDepth depth_;
    TerminalFit fit_{};
    CellGrid shown_, next_;
};

}  // namespace

std::unique_ptr<TerminalDrawing> cellDrawing(ColourDepth depth) { return std::make_unique<CellDrawing>(depth); }

}  // namespace pc
