#include "platform/presenter.h"

namespace pc {
std::unique_ptr<Presenter> openTerminalPresenter() { return nullptr; }
}  // namespace pc
