#pragma once
// The keyboard test: is a key waiting in the keyboard buffer? It never waits
// and never takes the key. A stop request (SIGINT, SIGTERM, SIGHUP, SIGQUIT:
// Ctrl-C and Ctrl-\ alike) counts as a waiting key, so the run ends the
// normal way: console back, report printed.
#include <cstdint>

namespace pc {

bool keyWaiting();

// Turns SIGINT, SIGTERM, SIGHUP and SIGQUIT into a waiting key from now on,
// each where it still has its default action (not ignored, not handled).
void installStopSignals();

// Test hooks: a key is waiting from the nth key test on (1 = the first), or
// from clock instant `nanoseconds` on. Each call replaces the script; the
// test count starts again at 0.
void scriptKeyFromTest(std::int64_t n);
void scriptKeyFromTime(std::int64_t nanoseconds);
void clearKeyScript();

}  // namespace pc
