// The window of a build without SDL2 (VORMISTALE_WINDOW off, as in a cross
// build with only zlib, libpng and giflib): there is never one to open, so the
// picture goes to the terminal or nowhere, as on a machine without a display.
#include "platform/presenter.h"

namespace pc {

std::unique_ptr<Presenter> openWindowPresenter() { return nullptr; }

}  // namespace pc
