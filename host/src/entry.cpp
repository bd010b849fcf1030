#include <cstdio>
#include <cstdlib>

#include "main.h"

int main(int argc, char** argv) {
    const int status = host::program_main(argc, argv);
    // Detached download tasks may still be running: end without running static destructors.
    std::fflush(nullptr);
    std::_Exit(status);
}
