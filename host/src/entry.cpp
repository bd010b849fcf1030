#include <cstdio>
#include <cstdlib>

#include "main.h"

int main() {
    const int status = host::program_main();
    // Detached download tasks may still be running: end without running static destructors.
    std::fflush(nullptr);
    std::_Exit(status);
}
