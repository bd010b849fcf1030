#pragma once
// The transfer core of the `download_file` command: one HTTP GET streamed into a file, with
// progress reported through a sink. The command wrapper in main.cpp reads the call's arguments,
// checks the destination against the file-system scope and forwards the progress as the event
// "DOWNLOAD_PROGRESS".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace host {

// Payload of "DOWNLOAD_PROGRESS"; serialised with its keys in declaration order.
struct file_progress {
    std::string path;
    std::uint64_t total_bytes = 0;
    std::uint64_t transferred_bytes = 0;
    double percentage = 0;
};

// {"path":…,"total_bytes":…,"transferred_bytes":…,"percentage":…}
std::string file_progress_json(const file_progress& progress);

using progress_sink = std::function<void(const file_progress&)>;

// Fetches `url` into `path`. Returns std::nullopt once the whole body is written, otherwise one
// of the command's error texts ("Failed to GET from '{url}'", ...). Blocking: run it off the UI thread.
std::optional<std::string> download_file(const std::string& url, const std::string& path,
                                         const progress_sink& emit);

}  // namespace host
