#pragma once
// Which windows may call which service operations, and the file-system scope.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct permission_entry {
    std::string operation;                 // "fs.read_text_file"
    std::vector<std::string> windows;      // label patterns: "main", "*"
};

struct permission_table {
    std::vector<permission_entry> allow;   // resolved from the capability sets at build time
    std::vector<std::string> fs_scope;     // "$APPDATA/**", "$APPCONFIG/*", "$APPLOG"

    // An own page of the window `window_label` may call `operation`. Outside pages may call nothing.
    bool allows(std::string_view window_label, std::string_view operation, bool own_page) const;
};

// Label pattern: "*" matches every label, other text matches itself exactly.
bool window_pattern_matches(std::string_view pattern, std::string_view label);

// The application's per-user folders.
struct app_dirs {
    std::filesystem::path app_config, app_data, app_local_data, app_cache, app_log;
    // The web view's own storage (local storage, IndexedDB): a sibling of app_data, outside every
    // scope, so that neither the file service nor the local-file listener reaches it.
    std::filesystem::path web_data;
};

// Per-user folders named by `identifier` under the XDG folders of the environment
// (XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_STATE_HOME, falling back under HOME).
app_dirs resolve_app_dirs(std::string_view identifier);

// The folder that a call names as its base folder: "appData", "appLocalData", "appConfig",
// "appCache" or "appLog" (exact letter case); nullptr for any other name.
const std::filesystem::path* base_folder(const app_dirs& dirs, std::string_view name);

// Makes sure the web view's storage is in `dirs.web_data`: storage left inside the application-data
// folder by an earlier version ("<app_data>/webview") is moved there once, so nothing is lost.
void move_web_data_out_of_app_data(const app_dirs& dirs);

// A set of path patterns ("<folder>", "<folder>/*", "<folder>/**") over the app folders.
// Paths are judged after resolving "." and "..", and symbolic links of the part that exists.
class path_scope {
public:
    path_scope() = default;
    // Throws std::invalid_argument for a pattern of another form or an unknown variable.
    path_scope(const std::vector<std::string>& patterns, const app_dirs& dirs);

    // The resolved path when `path` (absolute) lies in the scope, nullopt otherwise.
    std::optional<std::filesystem::path> check(const std::filesystem::path& path) const;

private:
    enum class depth { self, child, any_below };
    struct rule {
        std::filesystem::path root;        // resolved folder
        depth kind;
    };
    std::vector<rule> m_rules;
};

// Resolves `path` as the scope does: absolute, "." and ".." removed, symbolic links of the existing
// part followed. nullopt for a path that is relative, empty or holds a NUL character.
std::optional<std::filesystem::path> resolve_for_scope(const std::filesystem::path& path);

}  // namespace shell
