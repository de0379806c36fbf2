#pragma once
// The tick timer: signed 64-bit ticks at 1,193,180 a second since construction.
#include <cstdint>

class Timer {
public:
    std::int64_t start;  // the clock reading taken at construction

    Timer();
    ~Timer();
    std::int64_t elapsed();
};

extern Timer* timer;  // the one timer of the run, owned by the driver
