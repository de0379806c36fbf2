// The canvas presenter: the page's 320 x 200 canvas shows the refreshes'
// pictures through the colour registers, put with putImageData and scaled by
// the page's CSS. The page's keys, clicks and taps are its keyboard.
//
// A browser shows at most one picture an animation frame, 60 a second on
// most screens, against the VGA's 70 refreshes. So from the run's first
// picture on, the page takes the refreshes itself, at each animation frame
// (pageTakeRefresh): the program need not wake at each refresh start to hand
// one over, and sleeps once a frame, to the retrace. Until then it hands them
// over as they begin, and the page asks for an animation frame only when one
// comes (web/page.js says why). A refresh's picture is only kept here, and
// the page has the newest one turned into RGBA (pagePictureRgba) and puts it.
// Pictures nobody would see are neither converted nor put.
//
// In a page the canvas is the program's window; a page has no terminal.
#include <emscripten.h>

#include "platform/pc/input_status.h"
#include "platform/presenter.h"
#include "platform/web/page.h"

namespace pc {
namespace {

constexpr int kPixels = kPictureWidth * kPictureHeight;

class CanvasPresenter final : public Presenter {
public:
    CanvasPresenter() {
        forgetPageInput();
        pageShowCanvas(true);
        shown = this;
    }
    ~CanvasPresenter() override {
        shown = nullptr;
        pageShowCanvas(false);
    }

    // A refresh like the one kept last is not offered again: a still frame
    // costs no put at each animation frame.
    void show(const Picture& picture) override {
        if (haveKept_ && kept_.same(picture)) return;
        kept_.take(picture);
        haveKept_ = true;
        offerPagePicture();
    }

    bool keyWaiting() override { return pageKeyWaiting(); }
    bool wantsRefreshWakeUps() const override { return !converted_; }

    // The kept picture as RGBA, little-endian words of red, green, blue and 0xFF.
    const std::uint8_t* rgba() {
        std::uint32_t words[256];
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t* c = kept_.colours + 3 * i;
            words[i] = c[0] | c[1] << 8 | c[2] << 16 | 0xFF000000u;
        }
        for (int i = 0; i < kPixels; ++i) rgba_[i] = words[kept_.pixels[i]];
        converted_ = true;
        return reinterpret_cast<const std::uint8_t*>(rgba_);
    }

    static CanvasPresenter* shown;

private:
    bool haveKept_ = false;
    bool converted_ = false;  // the page has put a picture: it takes the refreshes from now on
    PictureCopy kept_;
    std::uint32_t rgba_[kPixels];
};

CanvasPresenter* CanvasPresenter::shown = nullptr;

}  // namespace

std::unique_ptr<Presenter> openWindowPresenter() {
    if (!pageHasCanvas()) return nullptr;
    return std::make_unique<CanvasPresenter>();
}

std::unique_ptr<Presenter> openTerminalPresenter() { return nullptr; }

}  // namespace pc

// Called by the page at each animation frame while the canvas is open: the
// refresh that has begun by then is handed over (offerPagePicture), if it
// was not yet.
extern "C" EMSCRIPTEN_KEEPALIVE void pageTakeRefresh() { pc::refreshDisplayWhileAsleep(); }

// Called by the page at an animation frame after offerPagePicture; null once
// the canvas is closed.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* pagePictureRgba() {
    return pc::CanvasPresenter::shown ? pc::CanvasPresenter::shown->rgba() : nullptr;
}
