#include "app/driver.h"

#include <cstdint>

#include "app/report.h"
#include "app/scene.h"
#include "display/screen.h"
#include "display/timer.h"
#include "platform/pc/keyboard.h"

Screen* screen = nullptr;
Timer* timer = nullptr;

int runDemo(std::ostream& console) {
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
    printReport(console, rate);
    return 0;
}
