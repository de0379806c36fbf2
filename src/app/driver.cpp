#include "app/driver.h"

#include <cstdint>

#include "app/report.h"
#include "app/scene.h"
#include "display/screen.h"
#include "display/timer.h"
#include "platform/pc/keyboard.h"

Screen* screen = nullptr;
Timer* timer = nullptr;

namespace {

// Start-up, the frame loop and shut-down: the run's frame rate.
float runFrames() {
    createScene();
    screen = new Screen;
    uploadPalette();
    timer = new Timer;
    const std::int64_t startReading = timer->elapsed();
    std::int64_t frames = 0;

    // The key is looked at only between frames: a frame once begun is presented.
    while (!pc::keyWaiting()) {
        const std::int64_t t = timer->elapsed();
        prepareFrame(t);
        screen->clear();
        drawScene(t);
        screen->flip();
        ++frames;
    }

    const std::int64_t runTicks = timer->elapsed() - startReading;
    delete timer;
    timer = nullptr;
    const float rate = frameRate(frames, runTicks);
    delete screen;
    screen = nullptr;
    destroyScene();
    return rate;
}

}  // namespace

int runDemo(std::ostream& console) {
    printReport(console, runFrames());
    return 0;
}

int runDemo(std::FILE* console) {
    printReport(console, runFrames());
    return 0;
}
