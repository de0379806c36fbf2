#pragma once
// A tool's output file, written so that nothing of the user's is harmed: a
// file that is replaced (output_place.h) appears whole or not at all, under a
// temporary name beside it until it is complete, and that temporary file goes
// on every way out: a failure, exit(), or an ending signal (ending_signals.h).
// A stream (standard output, a terminal, a FIFO) is written as it goes.
#include <cstdio>
#include <functional>
#include <string>

#include "output/output_place.h"

struct OutputFile {
    std::FILE* stream = nullptr;  // open for writing from openOutput to finishOutput
    OutputPlace place;
    std::string temporaryPath;  // while a replacement is being written
    int slot = -1;              // its record for the ending signals
};

// Each returns an empty string on success, otherwise why. openOutput's
// failure is the place's (nothing was written: bad use); finishOutput's is
// the write's own (a full disk, a file-size limit).
std::string openOutput(const std::string& name, OutputFile& output);
std::string finishOutput(OutputFile& output);  // flush, close, and rename a replacement into place
void abandonOutput(OutputFile& output);        // close, and remove a replacement's temporary file

// The three together, for one file: `write` fills the stream and returns why
// it could not, or an empty string. `placeFailed` tells which of the two
// failed, when one did.
std::string writeOutput(const std::string& name, const std::function<std::string(std::FILE*)>& write,
                        bool& placeFailed);
