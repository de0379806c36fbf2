#pragma once
// The ways the terminal presenter draws: half-block cells, sixel images, or
// kitty graphics images. The writer thread alone calls a drawing: it asks
// for the bytes that set the picture up at a new size, then for the bytes
// that turn what the terminal shows into each new picture, and says whether
// those bytes reached the terminal whole.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/presenter.h"
#include "platform/terminal/terminal_cells.h"
#include "platform/terminal/terminal_probe.h"

namespace pc {

struct TerminalGeometry {
    int columns, rows;
    CellSize cell;  // 0 x 0 where unknown
};

// The cell the graphics modes take where the terminal does not say its size.
inline constexpr CellSize kAssumedCell{10, 20};

// The terminal all black: the picture's surroundings, as on the monitor.
inline constexpr char kBlackScreen[] = "\x1B[0;48;5;16m\x1B[2J";

class TerminalDrawing {
public:
    virtual ~TerminalDrawing() = default;
    // After a resize, a stop or at the start: what the terminal shows is unknown.
    virtual void resize(const TerminalGeometry& geometry, std::string& out) = 0;
    virtual void draw(const Picture& picture, std::string& out) = 0;
    // Whether the bytes of the last draw() reached the terminal whole.
    virtual void written(bool whole) = 0;
};

enum class TerminalMode { cells, sixel, kitty };

// The bytes that give the terminal back what a graphics mode took (images
// deleted, modes put back): sent before the main screen returns, also from
// a signal handler. Empty for cells.
std::string graphicsLeave(TerminalMode mode, const TerminalAnswers& answers);

std::unique_ptr<TerminalDrawing> cellDrawing(ColourDepth depth);
std::unique_ptr<TerminalDrawing> sixelDrawing(const TerminalAnswers& answers);
// sharedMemory: frames through POSIX shared memory, else compressed in the stream.
std::unique_ptr<TerminalDrawing> kittyDrawing(bool sharedMemory);

// Removes the kitty frames' shared-memory objects that the terminal has not
// taken yet. Signal-safe.
void removeKittyFrames();

}  // namespace pc
