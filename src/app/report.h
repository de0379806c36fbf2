#pragma once
// The closing report: the banner and the average frame rate of the run.
#include <cstdint>
#include <cstdio>
#include <ostream>

inline constexpr const char* kInformationAddress = "https://vormistale.example.org/";

// Frames per second: frames x 1193180 / run time, formed in extended precision
// and rounded to float. A run time of 0 ticks (no frame drawn) gives 0.
float frameRate(std::int64_t frames, std::int64_t runTicks);

// The eight lines, each ended and flushed; the rate printed in the stream's
// default format, widened to double. The C stream's form is for a build that
// leaves out the C++ streams and their locales (the web page); both write the
// same bytes.
void printReport(std::ostream& out, float rate);
void printReport(std::FILE* out, float rate);
