#pragma once
// When an allocation cannot be met the run ends at once: "Virtual memory
// exceeded in `new'" on the error output and exit status 255. The exit runs
// the at-exit handlers, so the console is given back.

void installOutOfMemoryHandler();
