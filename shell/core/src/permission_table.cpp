/*
 * Decides which window may run which operation and which paths a file call may touch, and works
 * out the application folders that the path rules are built on. The folders come first, because
 * the scope's constructor replaces its variables with them. Rule roots and checked paths pass
 * through the same resolution, so links in either do not upset the comparison. Both decisions
 * refuse unless an entry or rule matches.
 */
#include "shell/permission_table.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace shell {

namespace fs = std::filesystem;

bool window_pattern_matches(std::string_view pattern, std::string_view label) {
    return pattern == "*" || pattern == label;
}

// Entries only grant: the first one that fits both operation and window is enough, and their order
// does not matter.
bool permission_table::allows(std::string_view window_label, std::string_view operation, bool own_page) const {
    if (!own_page) return false;    // every entry is for the application's own pages
    for (const auto& entry : allow) {
        if (entry.operation != operation) continue;
        for (const auto& pattern : entry.windows)
            if (window_pattern_matches(pattern, window_label)) return true;
    }
    return false;
}

namespace {

fs::path xdg_folder(const char* variable, const char* fallback_below_home) {
    // An empty or relative value is ignored, as the XDG rules ask, and the default below the home
    // folder is used. Without HOME that default hangs off the root.
    if (const char* value = std::getenv(variable); value && *value && fs::path(value).is_absolute())
        return value;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/") / fallback_below_home;
}

}  // namespace

// With HOME `/home/me`, no XDG variables and identifier `demo`, the data folder is
// `/home/me/.local/share/demo`.
app_dirs resolve_app_dirs(std::string_view identifier) {
    app_dirs dirs;
    const fs::path id{std::string(identifier)};
    dirs.app_data = xdg_folder("XDG_DATA_HOME", ".local/share") / id;
    dirs.app_local_data = dirs.app_data;
    dirs.app_config = xdg_folder("XDG_CONFIG_HOME", ".config") / id;
    dirs.app_cache = xdg_folder("XDG_CACHE_HOME", ".cache") / id;
    dirs.app_log = xdg_folder("XDG_STATE_HOME", ".local/state") / id;
    dirs.web_data = xdg_folder("XDG_DATA_HOME", ".local/share") / (std::string(identifier) + "-webview");
    return dirs;
}

// The result points into `dirs` and is valid only as long as that object; null means an unknown
// name. The web data folder has no name here, so it cannot be asked for.
const fs::path* base_folder(const app_dirs& dirs, std::string_view name) {
    const std::pair<std::string_view, const fs::path*> folders[] = {
        {"appData", &dirs.app_data},   {"appLocalData", &dirs.app_local_data}, {"appConfig", &dirs.app_config},
        {"appCache", &dirs.app_cache}, {"appLog", &dirs.app_log}};
    for (const auto& [folder_name, folder] : folders)
        if (folder_name == name) return folder;
    return nullptr;
}

void move_web_data_out_of_app_data(const app_dirs& dirs) {
    const fs::path old_place = dirs.app_data / "webview";
    std::error_code ec;
    // Moves only a real folder, and only when nothing, not even a dangling link, occupies the new
    // place. After a successful move the old folder is gone, so later calls return here.
    if (!fs::is_directory(fs::symlink_status(old_place, ec)) || fs::exists(fs::symlink_status(dirs.web_data, ec))) return;
    fs::create_directories(dirs.web_data.parent_path(), ec);
    // Overwrites any error from creating the parent; if the parent is missing, the rename fails
    // and reports that. A failure is only logged.
    fs::rename(old_place, dirs.web_data, ec);
    if (ec) std::fprintf(stderr, "could not move the web storage out of %s: %s\n", old_place.c_str(), ec.message().c_str());
}

std::optional<fs::path> resolve_for_scope(const fs::path& path) {
    const std::string& text = path.native();
    // System calls stop at a NUL, so a path holding one would be judged by its full text but
    // opened by its first part.
    if (text.empty() || text.find('\0') != std::string::npos || !path.is_absolute()) return std::nullopt;
    std::error_code ec;
    // Resolves links in the part that exists and takes the rest as written, so a file that is yet
    // to be created can be checked too.
    fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) return std::nullopt;
    resolved = resolved.lexically_normal();
    // weakly_canonical keeps a trailing separator of the input; the scope compares folders without it
    if (resolved.has_relative_path() && !resolved.has_filename()) resolved = resolved.parent_path();
    return resolved;
}

path_scope::path_scope(const std::vector<std::string>& patterns, const app_dirs& dirs) {
    const std::pair<std::string_view, const fs::path*> variables[] = {
        {"$APPCONFIG", &dirs.app_config}, {"$APPDATA", &dirs.app_data}, {"$APPLOCALDATA", &dirs.app_local_data},
        {"$APPCACHE", &dirs.app_cache},   {"$APPLOG", &dirs.app_log},
    };
    for (const std::string& pattern : patterns) {
        std::string_view text = pattern;
        depth kind = depth::self;
        if (text.ends_with("/**")) {
            kind = depth::any_below;
            text.remove_suffix(3);
        } else if (text.ends_with("/*")) {
            kind = depth::child;
            text.remove_suffix(2);
        }
        const fs::path* root = nullptr;
        for (const auto& [name, folder] : variables)
            if (text == name) root = folder;
        if (!root) throw std::invalid_argument("unsupported scope pattern '" + pattern + "'");
        // Resolved once, at construction; `check` compares with this stored root from then on.
        auto resolved = resolve_for_scope(*root);
        if (!resolved) throw std::invalid_argument("scope folder is not absolute '" + root->string() + "'");
        m_rules.push_back({*resolved, kind});
    }
}

std::optional<fs::path> path_scope::check(const fs::path& path) const {
    auto resolved = resolve_for_scope(path);
    if (!resolved) return std::nullopt;
    for (const rule& r : m_rules) {
        // Compares whole components, not text: below root `/d/app`, `/d/app/a/b` gives `a/b`,
        // while `/d/app-x` gives `../app-x` and is skipped below.
        const fs::path relative = resolved->lexically_relative(r.root);
        if (relative.empty()) continue;    // another tree
        const std::string& rel = relative.native();
        if (rel == "." ) {
            if (r.kind == depth::self) return resolved;
            continue;
        }
        // The slash matters: an entry named `..data` inside the root must not be taken for a step
        // outside it.
        if (rel == ".." || rel.starts_with("../")) continue;
        const bool one_level = relative.begin() != relative.end() && std::next(relative.begin()) == relative.end();
        if (r.kind == depth::any_below || (r.kind == depth::child && one_level)) return resolved;
    }
    return std::nullopt;
}

}  // namespace shell
