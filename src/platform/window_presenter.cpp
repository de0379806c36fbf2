/*
 * Supplies a window opener that opens nothing and always returns null.
 */
#include "platform/presenter.h"

namespace pc {
std::unique_ptr<Presenter> openWindowPresenter() { return nullptr; }
}  // namespace pc
