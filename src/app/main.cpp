#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/driver.h"
#include "app/out_of_memory.h"

int main() {
    installOutOfMemoryHandler();
    errno = 0;
    const int status = runDemo(std::cout);
    // The report is what a run leaves behind: lost (a full disk, a closed
    // output), it is not lost silently.
    if (!std::cout) {
        const int why = errno;
        if (why != 0) std::fprintf(stderr, "vormistale: the report could not be written: %s\n", std::strerror(why));
        else std::fputs("vormistale: the report could not be written\n", stderr);
        return 1;
    }
    return status;
}
