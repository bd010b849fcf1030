#pragma once
// Starting the installed program once this process has ended, with this process's arguments.
#include <optional>
#include <string>

namespace shell::update {

// Forks a child that waits until this process has exited (so the new program finds the window,
// the ports and the folders free), then becomes `executable` with the same arguments and
// environment. std::nullopt when the child is on its way, else the reason.
std::optional<std::string> start_after_exit(const std::string& executable);

}  // namespace shell::update
