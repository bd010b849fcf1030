#pragma once
// The host's start-up, command router and commands (main.cpp).
#include <string>

#include "shell/app.h"

namespace host {

// Start-up in order: the shell with its services, the router, the context built on its own thread
// with an 8 MiB stack, then the shell's loop. Returns the exit status (101 for the fatal cases).
// The one start-up argument taken is `--automation` (see shell_settings); others are ignored.
int program_main(int argc, char** argv);

// The shell's handler of the host commands `inject_js` and `download_file`; false when it does not
// take the name (the shell then answers "Command {name} not found").
bool command_router(shell::app& app, shell::invoke_message& msg);

// Queues `script` to the web view labelled `label`, if there is one; fire and forget.
void inject_js(shell::app& app, const std::string& label, const std::string& script);

// The body of a `download_file` task: reads `url` and `path`, keeps the destination inside the
// application-data directory, downloads with "DOWNLOAD_PROGRESS" events and answers the call.
void download_file_task(shell::app& app, shell::invoke_message msg);

}  // namespace host
