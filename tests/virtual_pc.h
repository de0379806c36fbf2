#pragma once
// A stand-in PC for tests: the virtual clock, no scripted key, and a presenter
// that records every picture it is handed, with the display time of the hand-over.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pc/input_status.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/tick_clock.h"
#include "platform/pc/vga.h"
#include "platform/presenter.h"

struct ShownPicture {
    std::int64_t displayTime;
    std::vector<std::uint8_t> pixels;   // 64000
    std::vector<std::uint8_t> colours;  // 768
};

struct PresenterLog {
    std::vector<ShownPicture> pictures;
    bool closed = false;
};

class RecordingPresenter final : public pc::Presenter {
public:
    explicit RecordingPresenter(std::shared_ptr<PresenterLog> log, bool wantsRefreshWakeUps = true)
        : log_(std::move(log)), wantsRefreshWakeUps_(wantsRefreshWakeUps) {}
    ~RecordingPresenter() override { log_->closed = true; }
    void show(const pc::Picture& picture) override {
        log_->pictures.push_back(ShownPicture{
            pc::displayNanoseconds(),
            std::vector<std::uint8_t>(picture.pixels, picture.pixels + 64000),
            std::vector<std::uint8_t>(picture.colours, picture.colours + 768)});
    }
    bool keyWaiting() override { return false; }
    bool wantsRefreshWakeUps() const override { return wantsRefreshWakeUps_; }

private:
    std::shared_ptr<PresenterLog> log_;
    bool wantsRefreshWakeUps_;
};

// Sets up the virtual PC; the next mode 0x13 shows on the recorder, handed
// each refresh as it begins, or (hostTakesRefreshes) only at the stand-in's
// calls and at the host's turns while the program sleeps, as in the page.
inline std::shared_ptr<PresenterLog> useVirtualPc(bool hostTakesRefreshes = false) {
    pc::useVirtualClock(0);
    pc::clearKeyScript();
    auto log = std::make_shared<PresenterLog>();
    pc::usePresenter(std::make_unique<RecordingPresenter>(log, !hostTakesRefreshes));
    if (hostTakesRefreshes) pc::duringVirtualSleeps(pc::refreshDisplayWhileAsleep);
    return log;
}
