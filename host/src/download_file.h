#pragma once
// The transfer core of the `download_file` command: one HTTP GET streamed into a file, with
// progress reported through a sink. The command wrapper in main.cpp reads the call's arguments,
// checks the destination against the file-system scope and forwards the progress as the event
// "DOWNLOAD_PROGRESS".
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "download_temp_file.h"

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

struct proxy_settings;

// What a caller may replace; the defaults are what the command uses.
struct download_options {
    // A transfer that receives no byte for this long fails.
    std::chrono::milliseconds stall_limit{std::chrono::seconds(30)};
    // Monotonic clock for the progress interval and the stall limit; steady_clock when empty.
    std::function<std::chrono::steady_clock::time_point()> clock;
    // File operations; the system's when null.
    download_file_system* files = nullptr;
    // Proxy settings; the ones read from this process's environment when null.
    const proxy_settings* proxy = nullptr;
    // Where the file goes; when unset, target_of_path(path) at the start of the call. The folder
    // is held open for the whole call, so the file is created in that very folder.
    std::optional<download_target> target;
    // Schemes that the address and every redirect may use (libcurl's protocol list).
    std::string protocols = "http,https";
    // A body announced longer than this is refused before anything is written.
    std::optional<std::uint64_t> max_bytes;
    // Certificate authorities to trust instead of the system's store; the system's when empty.
    std::string ca_file;
    // Called once the body's head is accepted, with its length, and then for every chunk written
    // (the chunk's length), unthrottled. Failures in them do not stop the download.
    std::function<void(std::uint64_t content_length)> on_started;
    std::function<void(std::size_t chunk_length)> on_chunk;
};

// Fetches `url` into `path`. Returns std::nullopt once the whole body is written, otherwise one
// of the command's error texts ("Failed to GET from '{url}'", ..., "The response from '{url}' is
// larger than allowed" past `max_bytes`). The body goes to a temporary file beside the
// destination that replaces it only when complete: on failure it is untouched.
// Temporary files of the same destination left by an interrupted earlier run are removed first.
// Blocking: run it off the UI thread. Calls may run concurrently on different threads.
std::optional<std::string> download_file(const std::string& url, const std::string& path,
                                         const progress_sink& emit);
std::optional<std::string> download_file(const std::string& url, const std::string& path,
                                         const progress_sink& emit, const download_options& options);

}  // namespace host
