#pragma once
// Puts a pipe in place of standard input for the life of the object, so a
// test can play the keyboard of the headless presenter.
#include <unistd.h>

#include <string>

class PipedStandardInput {
public:
    PipedStandardInput() : saved_(dup(0)) {
        if (pipe(ends_) == 0) dup2(ends_[0], 0);
    }
    ~PipedStandardInput() {
        dup2(saved_, 0);
        close(saved_);
        close(ends_[0]);
        closeWriter();
    }
    void type(const std::string& bytes) {
        if (write(ends_[1], bytes.data(), bytes.size()) < 0) closeWriter();
    }
    void closeWriter() {
        if (ends_[1] >= 0) close(ends_[1]);
        ends_[1] = -1;
    }

private:
    int saved_;
    int ends_[2] = {-1, -1};
};
