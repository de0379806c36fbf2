// The canvas presenter: the page's 320 x 200 canvas shows each refresh's
// picture through the colour registers, drawn with putImageData and scaled by
// the page's CSS. The page's keys, clicks and taps are its keyboard.
//
// In a page the canvas is the program's window; a page has no terminal.
#include <cstring>

#include "platform/presenter.h"
#include "platform/web/page.h"

namespace pc {
namespace {

class CanvasPresenter final : public Presenter {
public:
    CanvasPresenter() {
        forgetPageInput();
        pageShowCanvas(true);
    }
    ~CanvasPresenter() override { pageShowCanvas(false); }

    void show(const Picture& picture) override {
        std::uint8_t* out = rgba_;
        for (int i = 0; i < kPictureWidth * kPictureHeight; ++i, out += 4) {
            std::memcpy(out, picture.colours + 3 * picture.pixels[i], 3);
            out[3] = 0xFF;
        }
        pageShowPicture(rgba_);
    }

    bool keyWaiting() override { return pageKeyWaiting(); }

private:
    std::uint8_t rgba_[kPictureWidth * kPictureHeight * 4];
};

}  // namespace

std::unique_ptr<Presenter> openWindowPresenter() {
    if (!pageHasCanvas()) return nullptr;
    return std::make_unique<CanvasPresenter>();
}

std::unique_ptr<Presenter> openTerminalPresenter() { return nullptr; }

}  // namespace pc
