// The picture in a desktop window (SDL2). The frame loop's own retrace
// emulation sets the pace, so nothing here waits for the display: vsync is
// off, an unchanged picture is neither converted nor presented again, and a
// key, once seen, stays waiting. A click counts as a key and a double-click
// toggles full screen (window_clicks.h). A display that goes away, also while
// the window opens, ends the run as closing the window does (display_watch.h).
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/presenter.h"
#include "platform/window/changed_bands.h"
#include "platform/window/display_watch.h"
#include "platform/window/window_canvas.h"
#include "platform/window/window_clicks.h"
#include "platform/window/window_keys.h"

namespace pc {
namespace {

constexpr int kFirstWidth = 960;
constexpr int kFirstHeight = 720;
constexpr int kPictureBytes = kPictureWidth * kPictureHeight;
constexpr int kColourBytes = 256 * 3;
constexpr auto kPumpInterval = std::chrono::milliseconds(2);

// SDL 2.26 without a display still "succeeds", with drivers that show nothing.
bool showsNothing(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

void discardLog(void*, int, SDL_LogPriority, const char*) {}

// The time SDL counts a double-click in (its hint may set another).
std::uint32_t doubleClickTime() {
    const char* hint = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME);
    if (!hint || !*hint) return kDoubleClickMilliseconds;
    return static_cast<std::uint32_t>(std::max(0, std::atoi(hint)));
}

// Opening a window asks libraries that talk to standard error on their own
// (libwayland when there is no Wayland, Mesa when a GPU driver is missing);
// what they say is no business of the person running the demo.
class QuietStandardError {
public:
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

class WindowPresenter final : public Presenter {
public:
    WindowPresenter(std::unique_ptr<BrokenPipeIgnored> brokenPipeIgnored, SDL_Window* window,
                    std::unique_ptr<WindowCanvas> canvas)
        : brokenPipeIgnored_(std::move(brokenPipeIgnored)), window_(window), canvas_(std::move(canvas)) {
        std::fill(std::begin(xrgb_), std::end(xrgb_), 0xFF000000u);  // black until the first picture
        canvas_->present(xrgb_, PictureChange::all(), true);
    }

    ~WindowPresenter() override {
        auto close = [this] {
            canvas_.reset();
            SDL_DestroyWindow(window_);
            SDL_Quit();
        };
        // Destroying anything on a lost display would wait for its answer
        // forever: the process ends soon and takes it all along.
        if (gone_ || !talkUnlessDisplayLost(close)) static_cast<void>(canvas_.release());
        endDisplayWatch();
    }

    void show(const Picture& picture) override {
        auto present = [&] { presentNow(picture); };
        talk(present);
    }

    bool keyWaiting() override {
        auto pump = [this] { pumpEvents(); };
        talk(pump);
        return keySeen_;
    }

private:
    // Each refresh and each look for a key talks to the display through here.
    template <class Talk>
    void talk(Talk& what) {
        if (!displayGone()) talkUnlessDisplayLost(what);
        displayGone();
    }

    void presentNow(const Picture& picture) {
        pumpEvents();
        if (gone_) return;
        const auto now = std::chrono::steady_clock::now();
        // A slow presenter (a CPU canvas on a huge window) drops pictures
        // rather than take the frame loop's time: it keeps to its share.
        if (now < nextPresent_ && !stale_) return;
        const PictureChange change = changeFrom(picture);
        const bool changed = change.any();
        if (!changed && !stale_) return;
        if (changed) convert(picture, change);
        canvas_->present(xrgb_, change, stale_);
        stale_ = false;
        nextPresent_ = now + (std::chrono::steady_clock::now() - now) * 5 / 3;
    }

    void pumpEvents() {
        if (displayGone()) return;
        // The frame loop asks for a key just after each refresh is shown; one
        // look at the X server serves both (each look costs system calls).
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPump_ < kPumpInterval) return;
        lastPump_ = now;
        // One pump, then only what it queued: each pump asks the X server again.
        SDL_PumpEvents();
        if (displayGone()) return;
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            switch (event.type) {
                case SDL_QUIT:
                    keySeen_ = true;
                    break;
                case SDL_KEYDOWN:
                    if (!isModifierKey(event.key.keysym.sym)) keySeen_ = true;
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (event.button.button == SDL_BUTTON_LEFT &&
                        doubleClicked(clicks_, event.button.clicks, event.button.timestamp))
                        toggleFullScreen();
                    break;
                case SDL_WINDOWEVENT:
                    windowEvent(event.window.event);
                    break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    refit_ = stale_ = true;
                    break;
                default:
                    break;
            }
        }
        if (singleClickDue(clicks_, SDL_GetTicks(), doubleClickTime_)) keySeen_ = true;
        if (refit_) {
            refit_ = false;
            canvas_->refit();
        }
    }

    // Desktop full screen: the screen's own mode, the picture 4:3 in it
    // between black bars as in a window (the new size refits it), and no
    // pointer over it. Leaving gives the window back its size and place.
    void toggleFullScreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
        SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
        refit_ = stale_ = true;
    }

    // Once the display is gone a key is waiting, and it stays gone.
    bool displayGone() {
        if (gone_ || !displayLost()) return gone_;
        gone_ = keySeen_ = true;
        std::fputs("vormistale: the display went away\n", stderr);
        return true;
    }

    void windowEvent(Uint8 what) {
        switch (what) {
            case SDL_WINDOWEVENT_CLOSE:
                keySeen_ = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                refit_ = stale_ = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
                stale_ = true;
                break;
            default:
                break;
        }
    }

    // Where the picture differs from the one on show: all of it when the
    // colours changed.
    PictureChange changeFrom(const Picture& picture) const {
        if (!shown_ || std::memcmp(picture.colours, colours_, kColourBytes) != 0) return PictureChange::all();
        return changedBands(pixels_, picture.pixels);
    }

    void convert(const Picture& picture, const PictureChange& change) {
        std::memcpy(pixels_, picture.pixels, kPictureBytes);
        std::memcpy(colours_, picture.colours, kColourBytes);
        shown_ = true;
        std::uint32_t xrgb[256];
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t* c = colours_ + i * 3;
            xrgb[i] = 0xFF000000u | std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
        }
        for (const ScaleRect& part : change.bands)
            for (int y = part.top; y < part.bottom; ++y)
                for (int x = part.left; x < part.right; ++x) xrgb_[y * kPictureWidth + x] = xrgb[pixels_[y * kPictureWidth + x]];
    }

    std::unique_ptr<BrokenPipeIgnored> brokenPipeIgnored_;  // first: the last to go
    SDL_Window* window_;
    std::unique_ptr<WindowCanvas> canvas_;
    bool keySeen_ = false;
    bool gone_ = false;  // the display went away: nothing may talk to it again
    bool stale_ = false;  // the window needs presenting again (exposed, resized, reset)
    std::chrono::steady_clock::time_point nextPresent_{};
    std::chrono::steady_clock::time_point lastPump_{};
    bool refit_ = false;
    bool shown_ = false;
    Clicks clicks_;
    const std::uint32_t doubleClickTime_ = doubleClickTime();
    std::uint8_t pixels_[kPictureBytes];  // what is on show, to skip unchanged refreshes
    std::uint8_t colours_[kColourBytes];
    std::uint32_t xrgb_[kPictureBytes];
};

// The display went away while the window opened: the run ends at once, as
// after a later loss, and nothing talks to the display again.
class NoWindow final : public Presenter {
public:
    explicit NoWindow(std::unique_ptr<BrokenPipeIgnored> brokenPipeIgnored)
        : brokenPipeIgnored_(std::move(brokenPipeIgnored)) {}
    void show(const Picture&) override {}
    bool keyWaiting() override { return true; }
    bool showsPictures() const override { return false; }

private:
    std::unique_ptr<BrokenPipeIgnored> brokenPipeIgnored_;
};

// Made for GL from the start, so that trying the GPU does not make SDL
// destroy and recreate the window; shown once something can draw in it.
SDL_Window* openWindow() {
    constexpr Uint32 kFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    SDL_Window* window = nullptr;
    for (Uint32 gl : {Uint32{SDL_WINDOW_OPENGL}, Uint32{0}}) {
        window = SDL_CreateWindow("Vormistale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kFirstWidth, kFirstHeight, kFlags | gl);
        if (window) break;
    }
    if (!window) return nullptr;
    watchDisplay(window);
    SDL_SetWindowMinimumSize(window, kPictureWidth, kPictureWidth * 3 / 4);
    SDL_StopTextInput();  // keys, not text: no input method in the way
    return window;
}

// What the guarded opening leaves: the presenter, or why there is none.
struct Opening {
    std::unique_ptr<BrokenPipeIgnored> brokenPipeIgnored;
    std::unique_ptr<Presenter> presenter;
    bool started = false;         // SDL's video is up: SDL_Quit is owed
    SDL_Window* window = nullptr;  // made, but no presenter took it
    std::string noWindow;          // why not, in a few words
};

void open(void* data) {
    Opening& opening = *static_cast<Opening*>(data);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        opening.noWindow = SDL_GetError();
        return;
    }
    opening.started = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || showsNothing(driver)) {
        opening.noWindow = "it cannot be reached";
        return;
    }
    opening.window = openWindow();
    if (!opening.window) {
        opening.noWindow = SDL_GetError();
        return;
    }
    std::unique_ptr<WindowCanvas> canvas = openGpuCanvas(opening.window);
    if (!canvas) canvas = openCpuCanvas(opening.window);
    if (!canvas) {
        opening.noWindow = SDL_GetError();
        return;
    }
    // Showing waits for the server to map the window: not on a lost one (the
    // presenter then ends the run at its first look).
    if (!displayLost()) SDL_ShowWindow(opening.window);
    opening.presenter = std::make_unique<WindowPresenter>(std::move(opening.brokenPipeIgnored), opening.window,
                                                          std::move(canvas));
    opening.window = nullptr;
}

// Only where a display was named: without one, the terminal is the place
// meant, and nothing needs saying.
void sayWhyNoWindow(const std::string& why) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x && *x) && !(wayland && *wayland)) return;
    std::fprintf(stderr, "vormistale: no window on the display \"%s\": %s\n", x && *x ? x : wayland,
                 why.empty() ? "the reason is unknown" : why.c_str());
}

}  // namespace

std::unique_ptr<Presenter> openWindowPresenter() {
    SDL_LogSetOutputFunction(discardLog, nullptr);
    // The stand-in PC handles SIGINT, SIGTERM, SIGHUP and SIGQUIT itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Left to the compositor, a window presented without vsync does not tear.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Finding out whether GL is llvmpipe takes GL contexts; this spares them
    // the thread pool llvmpipe would otherwise start, and keep, for nothing.
    setenv("LP_NUM_THREADS", "0", 0);
    Opening opening;
    opening.brokenPipeIgnored = std::make_unique<BrokenPipeIgnored>();
    bool survived;
    {
        QuietStandardError quiet;
        survived = openUnlessDisplayLost(open, &opening);
    }
    if (!survived || (!opening.presenter && displayLost())) {
        // Everything made is left alone, as a presenter on a lost display leaves it.
        std::fputs("vormistale: the display went away while the window opened\n", stderr);
        endDisplayWatch();
        return std::make_unique<NoWindow>(std::move(opening.brokenPipeIgnored));
    }
    if (opening.presenter) return std::move(opening.presenter);
    if (opening.window) SDL_DestroyWindow(opening.window);
    if (opening.started) SDL_Quit();
    endDisplayWatch();
    sayWhyNoWindow(opening.noWindow);
    return nullptr;
}

}  // namespace pc
