#pragma once
// The whole life of a run: scene set-up, screen, timer, the frame loop until a
// key is waiting, shut-down and the closing report on `console`.
#include <ostream>

int runDemo(std::ostream& console);
