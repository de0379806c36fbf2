#include <iostream>

#include "app/driver.h"
#include "app/out_of_memory.h"

int main() {
    installOutOfMemoryHandler();
    return runDemo(std::cout);
}
