#pragma once
// The signals that end a tool's run (SIGINT, SIGTERM, SIGHUP, SIGQUIT: Ctrl-C
// and Ctrl-\ alike). Each first removes the output files still being written
// and erases a progress line, then ends the process as the signal would have.
// A signal the process was started with ignored (nohup) stays ignored.
//
// SIGXFSZ is ignored, so a write past a file-size limit fails with EFBIG and
// is reported as any failed write, rather than ending the process.
#include <csignal>

// Once, before anything is written; later calls do nothing.
void catchEndingSignals();

// While one lives, the ending signals wait: a file is never made without
// being recorded for removal, nor renamed into place while still recorded.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_;
};

// The temporary files an ending signal removes: a slot holds one path (copied;
// at most kTemporaryPathMax bytes with its end), or -1 when none is free.
constexpr int kTemporaryPathMax = 4096;
int recordTemporary(const char* path);
void forgetTemporary(int slot);

// A line on the error output that an ending signal erases (a progress bar).
void noteErasableLine(bool shown);
