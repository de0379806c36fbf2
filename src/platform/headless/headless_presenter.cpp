// The headless presenter: shows nothing. Standard input stands in for the
// keyboard: a key is waiting when a byte is ready or the input is at its end,
// so a run with input from /dev/null ends at once.
#include <poll.h>

#include "platform/presenter.h"

namespace pc {
namespace {

class HeadlessPresenter final : public Presenter {
public:
    void show(const Picture&) override {}
    bool showsPictures() const override { return false; }
    bool keyWaiting() override {
        pollfd input{0, POLLIN, 0};
        if (poll(&input, 1, 0) <= 0) return false;
        // POLLHUP: the writer has gone; POLLNVAL: no standard input at all.
        return (input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
};

}  // namespace

std::unique_ptr<Presenter> openHeadlessPresenter() { return std::make_unique<HeadlessPresenter>(); }

}  // namespace pc
