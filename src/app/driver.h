#pragma once
// The whole life of a run: scene set-up, screen, timer, the frame loop until a
// key is waiting, shut-down and the closing report on `console`, a C++ stream
// or (for a build without the C++ streams) a C one.
#include <cstdio>
#include <ostream>

int runDemo(std::ostream& console);
int runDemo(std::FILE* console);
