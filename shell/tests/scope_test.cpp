/*
 * Checks which paths a path_scope lets through and which folders resolve_app_dirs derives from the
 * environment and the identifier. Each test first creates a temp_home, which points the XDG
 * variables at a fresh folder, then resolves the folders, and only then builds scopes or files
 * from them. The scopes come partly from the real application context and partly from short
 * pattern lists. The last tests tie both halves together: web storage has to lie outside the
 * scopes, and storage found inside app data is moved out.
 */
#include <gtest/gtest.h>

#include "shell/generated_context.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct scope_case {
    const char* name;
    std::string path;   // "$D" is the data folder, "$C" config, "$K" cache, "$H" the home of the test
    bool allowed;
};

// Replaces each two-character placeholder wherever it occurs. The search restarts at the beginning
// after each replacement, so a folder path that itself contained the placeholder would keep the
// loop running forever.
std::string expand(std::string text, const shell::app_dirs& d, const fs::path& home) {
    const std::pair<const char*, std::string> vars[] = {
        {"$D", d.app_data.string()}, {"$C", d.app_config.string()}, {"$K", d.app_cache.string()}, {"$H", home.string()}};
    for (const auto& [v, value] : vars)
        for (auto pos = text.find(v); pos != std::string::npos; pos = text.find(v)) text.replace(pos, 2, value);
    return text;
}

TEST(path_scope, judges_hostile_paths_after_resolution) {
    // Has to come before resolve_app_dirs, which reads the XDG variables set by this constructor.
    // Its destructor removes the whole tree, links included.
    shell_test::temp_home home;
    const auto dirs = shell::resolve_app_dirs("com.example.kiosk");
    for (const auto& d : {dirs.app_data, dirs.app_config, dirs.app_cache, dirs.app_log}) fs::create_directories(d);
    fs::create_directories(dirs.app_data / "media" / "images");
    // A sibling that shares the leading text of the app data path, so a plain prefix comparison
    // would wrongly let it through.
    fs::create_directories(dirs.app_data.string() + "-evil");
    fs::create_symlink(home.root() / "home" / "Documents", dirs.app_data / "link-out");
    fs::create_symlink(dirs.app_data / "media", dirs.app_data / "link-in");
    // Makes the resolved place matter: $C/to-data/images/a.png lies two levels below config, where
    // $C/a/b.json is refused, yet it is allowed because it resolves to media/images/a.png below
    // app data.
    fs::create_symlink(dirs.app_data / "media", dirs.app_config / "to-data");

    const shell::path_scope scope(build_application_context().permissions.fs_scope, dirs);
    // The files named here are not created, so a path must be judged even when its last part does
    // not exist. In the deep dot-dot row, three steps up from media/images end in the parent of
    // app data, hence the refusal. The NUL row is built by appending to a std::string, which keeps
    // the text after the NUL.
    const scope_case cases[] = {
        {"a file two folders below app data", "$D/media/images/a.png", true},
        {"the app data folder itself", "$D", true},
        {"app data with a trailing slash", "$D/", true},
        {"repeated and dot segments", "$D//media/./images///a.png", true},
        {"a direct child of the config folder", "$C/settings.json", true},
        {"two levels below the config folder", "$C/a/b.json", false},
        {"a direct child of the cache folder", "$K/x", true},
        {"dot-dot out of app data", "$D/../outside.txt", false},
        {"dot-dot deep inside then out", "$D/media/images/../../../escape", false},
        {"dot-dot that stays inside", "$D/media/../media/images/a.png", true},
        {"a sibling whose name starts like app data", "$D-evil/x", false},
        {"a symbolic link leading out", "$D/link-out/secret.txt", false},
        {"a symbolic link that stays inside", "$D/link-in/images/a.png", true},
        {"a link from config into data, one level", "$C/to-data", true},
        {"a link from config into data, deeper", "$C/to-data/images/a.png", true},
        {"the user's documents", "$H/home/Documents/letter.txt", false},
        {"the root", "/", false},
        {"a relative path", "media/images/a.png", false},
        {"an empty path", "", false},
        {"a path with a NUL", std::string("$D/a") + '\0' + "/../../x", false},
    };
    for (const auto& c : cases) {
        const std::string path = expand(c.path, dirs, home.root());
        EXPECT_EQ(scope.check(path).has_value(), c.allowed) << c.name << ": " << path;
    }
}

TEST(path_scope, local_file_scope_covers_only_what_lies_below_app_data) {
    shell_test::temp_home home;
    const auto dirs = shell::resolve_app_dirs("com.example.kiosk");
    fs::create_directories(dirs.app_data);
    const shell::path_scope scope({"$APPDATA/**"}, dirs);
    EXPECT_TRUE(scope.check(dirs.app_data / "a" / "b" / "c" / "v.mp4"));
    EXPECT_FALSE(scope.check(dirs.app_data));
    EXPECT_FALSE(scope.check(dirs.app_config / "x"));
}

// An unknown variable and a wildcard mixed with other text both throw from the constructor, so
// such a pattern cannot end up in a scope that silently ignores it.
TEST(path_scope, rejects_patterns_it_cannot_judge) {
    shell_test::temp_home home;
    const auto dirs = shell::resolve_app_dirs("com.example.kiosk");
    EXPECT_THROW(shell::path_scope({"$HOME/**"}, dirs), std::invalid_argument);
    EXPECT_THROW(shell::path_scope({"$APPDATA/*.json"}, dirs), std::invalid_argument);
}

TEST(app_dirs, follow_the_xdg_folders_and_the_identifier) {
    shell_test::temp_home home;
    const auto dirs = shell::resolve_app_dirs("com.brindova.desktop-application-veltrano");
    EXPECT_EQ(dirs.app_data, home.root() / "data" / "com.brindova.desktop-application-veltrano");
    EXPECT_EQ(dirs.app_local_data, dirs.app_data);
    EXPECT_EQ(dirs.app_config, home.root() / "config" / "com.brindova.desktop-application-veltrano");
    EXPECT_EQ(dirs.app_cache, home.root() / "cache" / "com.brindova.desktop-application-veltrano");
    EXPECT_EQ(dirs.app_log, home.root() / "state" / "com.brindova.desktop-application-veltrano");
    EXPECT_EQ(dirs.web_data, home.root() / "data" / "com.brindova.desktop-application-veltrano-webview");
    ::setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
    ::setenv("HOME", home.root().c_str(), 1);
    // XDG base folders must be absolute, so the relative value is skipped in favour of
    // .local/share under HOME. This also shows that the environment is read again on each call.
    EXPECT_EQ(shell::resolve_app_dirs("x").app_data, home.root() / ".local/share/x");
}

// Base-folder names come from pages: only the five exact names name a folder.
TEST(app_dirs, base_folders_by_their_exact_names) {
    shell_test::temp_home home;
    const auto dirs = shell::resolve_app_dirs("com.example.kiosk");
    const struct {
        std::string_view name;
        // Compared by address, since app_data and app_local_data hold equal paths and only the
        // pointer tells them apart. It points into dirs, which must outlive it.
        const fs::path* folder;
    } cases[] = {
        {"appData", &dirs.app_data},     {"appLocalData", &dirs.app_local_data}, {"appConfig", &dirs.app_config},
        {"appCache", &dirs.app_cache},   {"appLog", &dirs.app_log},              {"AppData", nullptr},
        {"appdata", nullptr},            {"appData ", nullptr},                  {" appData", nullptr},
        {"", nullptr},                   {"appData/..", nullptr},                {"$APPDATA", nullptr},
        {"webData", nullptr},            {"home", nullptr},                      {"appLogs", nullptr},
        {std::string_view("appData\0x", 9), nullptr},
    };
    // The row with the embedded NUL passes a length of 9, so a comparison that stopped at the NUL
    // would see appData and wrongly match.
    for (const auto& c : cases) EXPECT_EQ(shell::base_folder(dirs, c.name), c.folder) << "'" << c.name << "'";
}

TEST(app_dirs, web_storage_lies_outside_every_scope) {
    shell_test::temp_home home;
    const auto dirs = shell::resolve_app_dirs("com.example.kiosk");
    const shell::path_scope fs_scope(build_application_context().permissions.fs_scope, dirs);
    const shell::path_scope asset_scope(build_application_context().security.asset_scope, dirs);
    for (const auto& path : {dirs.web_data, dirs.web_data / "localstorage" / "app_localhost_0.localstorage",
                             dirs.web_data / "databases" / "indexeddb" / "x"}) {
        EXPECT_FALSE(fs_scope.check(path)) << path;
        EXPECT_FALSE(asset_scope.check(path)) << path;
    }
}

TEST(app_dirs, web_storage_of_an_earlier_version_is_moved_out_once) {
    shell_test::temp_home home;
    const auto dirs = shell::resolve_app_dirs("com.example.kiosk");
    const fs::path stored = fs::path("localstorage") / "app_localhost_0.localstorage";
    shell_test::write_file(dirs.app_data / "webview" / stored, "old");
    // The target does not exist yet, so the old folder is moved there as a whole and app_data no
    // longer has a webview entry.
    shell::move_web_data_out_of_app_data(dirs);
    EXPECT_FALSE(fs::exists(dirs.app_data / "webview"));
    std::ifstream moved(dirs.web_data / stored);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(moved), {}), "old");

    // Storage already in its place wins over a left-over copy, which stays untouched.
    shell_test::write_file(dirs.app_data / "webview" / stored, "stale");
    shell::move_web_data_out_of_app_data(dirs);
    // Opened anew, because the first stream was already read to its end and could not show an
    // overwritten file.
    std::ifstream kept(dirs.web_data / stored);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    EXPECT_TRUE(fs::exists(dirs.app_data / "webview" / stored));

    // Nothing to move: nothing happens.
    const auto fresh = shell::resolve_app_dirs("com.example.fresh");
    shell::move_web_data_out_of_app_data(fresh);
    // Not even an empty target may be left behind, as existing storage is what makes a later move
    // stand back.
    EXPECT_FALSE(fs::exists(fresh.web_data));
}

}  // namespace
