#pragma once
// Runs the real frame loop on the real clock for a while and measures what it
// costs the machine, with the picture going to a given presenter.
#include <memory>

#include "platform/presenter.h"

struct FrameLoopCost {
    double cpuSecondsPerWallSecond;
    double framesPerSecond;  // as the closing report gives it
};

FrameLoopCost runFrameLoop(std::unique_ptr<pc::Presenter> presenter, double seconds);
