#include "app/out_of_memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

void outOfMemory() {
    std::fputs("Virtual memory exceeded in `new'\n", stderr);
    std::exit(255);
}

}  // namespace

void installOutOfMemoryHandler() { std::set_new_handler(outOfMemory); }
