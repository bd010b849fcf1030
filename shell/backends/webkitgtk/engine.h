#pragma once
// The GTK 3 + WebKitGTK 4.1 backend of the shell.
#include <memory>
#include <vector>

#include "shell/app.h"

namespace shell::webkitgtk {

// Runs the shell: creates the toolkit, the app with the context, the configured windows and the
// event loop on the calling thread (the UI thread). Returns the exit status when the loop ends;
// throws std::runtime_error when the loop cannot start. Call it once per process.
int run(shell::context context, std::vector<std::unique_ptr<shell::service>> services, command_handler commands,
        shell_settings settings);

}  // namespace shell::webkitgtk
