#include "shell/update/updater.h"

#include <fstream>
#include <sstream>

#include "shell/random_token.h"
#include "shell/update/install.h"
#include "shell/update/minisign.h"
#include "shell/update/version.h"

namespace shell::update {

namespace fs = std::filesystem;

class updater::busy_guard {
public:
    explicit busy_guard(std::atomic<bool>& busy) : m_busy(busy) {
        if (m_busy.exchange(true)) throw update_error("An update check or install is already running");
    }
    ~busy_guard() {
        if (!m_kept) m_busy = false;
    }
    // Stays busy for good: the program is being replaced and this process is about to end, so
    // nothing of the updater may be touched once the restart has been asked for.
    void keep() { m_kept = true; }
    busy_guard(const busy_guard&) = delete;
    busy_guard& operator=(const busy_guard&) = delete;

private:
    std::atomic<bool>& m_busy;
    bool m_kept = false;
};

namespace {

// A temporary file of the service in the cache folder, removed when it goes out of scope.
class cache_file {
public:
    cache_file(const fs::path& folder, std::string_view stem) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) throw update_error("Cannot create the update cache folder '" + folder.string() + "'");
        m_path = folder / (std::string(stem) + "-" + random_token().substr(0, 12));
    }
    ~cache_file() {
        std::error_code ec;
        fs::remove(m_path, ec);
    }
    cache_file(const cache_file&) = delete;
    cache_file& operator=(const cache_file&) = delete;
    std::string path() const { return m_path.string(); }

private:
    fs::path m_path;
};

std::string read_small_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    if (!in && !in.eof()) throw update_error("Cannot read the update manifest");
    return s.str();
}

// Files an interrupted earlier run left in the cache folder (only ever the service's own).
void sweep(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with("update-")) fs::remove(it->path(), ec);
}

public_key key_of(const std::string& setting) {
    auto key = parse_public_key(setting);
    if (!key.value) throw update_error(key.error);
    return *key.value;
}

}  // namespace

updater::updater(update::settings s, std::shared_ptr<update::transport> t, restart_fn restart)
    : m_settings(std::move(s)), m_transport(std::move(t)), m_restart(std::move(restart)) {}

std::optional<update_record> updater::check() {
    busy_guard busy(m_busy);
    key_of(m_settings.pubkey);   // without a usable key nothing could be installed: do not ask
    if (!m_transport) throw update_error("This build has no network client for updates");
    if (!is_https_url(m_settings.endpoint))
        throw update_error("The update endpoint is not an https address '" + m_settings.endpoint + "'");

    sweep(m_settings.cache_dir);   // no other check or install runs now
    const cache_file manifest_file(m_settings.cache_dir, "update-manifest");
    fetch_request request{m_settings.endpoint, manifest_file.path(), max_manifest_bytes, m_settings.ca_file, {}};
    if (const auto error = m_transport->fetch(request)) throw update_error(*error);
    release latest;
    try {
        latest = parse_manifest(read_small_file(manifest_file.path()), m_settings.platform);
    } catch (const manifest_error& e) {
        throw update_error(e.what());
    }

    std::lock_guard lock(m_lock);
    if (!latest.package || !is_newer(latest.version, m_settings.running_version)) {
        m_pending.reset();
        return std::nullopt;
    }
    m_pending = latest;
    m_pending_rid = m_next_rid++;
    return update_record{m_pending_rid, latest.version, m_settings.running_version, latest.pub_date, latest.notes};
}

void updater::download_and_install(std::uint64_t rid, const download_events& events) {
    busy_guard busy(m_busy);
    release pending;
    {
        std::lock_guard lock(m_lock);
        if (!m_pending || rid != m_pending_rid)
            throw update_error("There is no pending update with the id " + std::to_string(rid));
        pending = *m_pending;
    }
    // No downgrade and no reinstall, whatever the feed says.
    if (!is_newer(pending.version, m_settings.running_version))
        throw update_error("The update " + pending.version + " is not newer than " + m_settings.running_version);
    const public_key key = key_of(m_settings.pubkey);
    const auto sig = parse_signature(pending.package->signature);
    if (!sig.value) throw update_error(sig.error);
    if (!m_transport) throw update_error("This build has no network client for updates");
    if (m_settings.executable.empty()) throw update_error("The running program's file is unknown");

    const package& pkg = *pending.package;
    const cache_file download(m_settings.cache_dir, "update-package");
    fetch_request request{pkg.url, download.path(), pkg.size, m_settings.ca_file, events};
    request.events.finished = nullptr;
    if (const auto error = m_transport->fetch(request)) throw update_error(*error);
    std::error_code ec;
    if (fs::file_size(download.path(), ec) != pkg.size || ec)
        throw update_error("The downloaded update is not the size the feed names");
    if (events.finished) events.finished();

    // The copy beside the program is the one checked, so exactly the verified bytes are installed.
    std::string error;
    auto staged = staged_executable::stage(download.path(), m_settings.executable, error);
    if (!staged) throw update_error(error);
    if (const auto bad = verify_file(key, *sig.value, staged->path(), package_comment(pkg.file_name, pending.version)))
        throw update_error(*bad);
    if (const auto failed = staged->commit()) throw update_error(*failed);
    {
        std::lock_guard lock(m_lock);
        m_pending.reset();
    }
    busy.keep();
    const restart_fn restart = m_restart;
    const std::string executable = m_settings.executable;
    if (!restart) return;
    try {
        restart(executable);
    } catch (...) {
        m_busy = false;   // nothing was ended: the new file starts next time
        throw;
    }
}

}  // namespace shell::update
