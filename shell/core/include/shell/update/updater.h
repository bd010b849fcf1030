#pragma once
// The self-update service's work, free of the bridge: check the feed, then download, verify and
// install one release. The network comes through `transport` (the host lends its download code),
// the restart through a callback, so tests drive it all with fakes and a temporary folder.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "shell/update/manifest.h"

namespace shell::update {

// A failed check or install; what() is a one-line English reason.
class update_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct download_events {
    std::function<void(std::uint64_t content_length)> started;
    std::function<void(std::size_t chunk_length)> progress;
    std::function<void()> finished;
};

struct fetch_request {
    std::string url;
    std::string path;            // written only when the whole body arrived
    std::uint64_t max_bytes = 0;
    std::string ca_file;         // test builds only: the authority to trust instead of the system's
    download_events events;      // `finished` is not the transport's to call
};

// HTTPS GET into a file: https only (redirects too), the certificate checked, a body announced
// longer than max_bytes refused. std::nullopt on success, else the reason.
class transport {
public:
    virtual ~transport() = default;
    virtual std::optional<std::string> fetch(const fetch_request& request) = 0;
};

struct settings {
    std::string endpoint;
    std::string pubkey;
    std::string ca_file;
    std::string running_version;
    std::string platform;
    std::filesystem::path cache_dir;   // temporary files of the service
    std::string executable;            // the program that an install replaces
};

// What the front end is given about an offered release.
struct update_record {
    std::uint64_t rid = 0;
    std::string version;
    std::string current_version;
    std::string date;
    std::string notes;
};

class updater {
public:
    // Called after a verified install with the replaced executable: starts it and ends this process.
    using restart_fn = std::function<void(const std::string& executable)>;

    updater(update::settings s, std::shared_ptr<update::transport> t, restart_fn restart);

    // Reads the manifest. std::nullopt when it offers nothing newer for this platform; the latest
    // answer replaces the pending update. Blocking; throws update_error.
    std::optional<update_record> check();

    // Downloads the pending update `rid` with its events, verifies it, replaces the executable and
    // calls the restart. Blocking; throws update_error (nothing on disk is changed then).
    void download_and_install(std::uint64_t rid, const download_events& events);

private:
    class busy_guard;

    update::settings m_settings;
    std::shared_ptr<update::transport> m_transport;
    restart_fn m_restart;
    std::atomic<bool> m_busy{false};   // one check or install at a time
    std::mutex m_lock;
    std::optional<release> m_pending;
    std::uint64_t m_pending_rid = 0;
    std::uint64_t m_next_rid = 1;
};

}  // namespace shell::update
