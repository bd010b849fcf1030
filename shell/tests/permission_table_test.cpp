/*
 * Checks the permissions, file scope and settings that build_application_context delivers, not a
 * context made up for the test. The tests share one context through ctx(). One asks allows() about
 * single combinations of window, operation and page origin, and two others look at the raw allow
 * and scope lists, whose sizes are pinned. A change to the configured grants or settings therefore
 * has to be matched here.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/generated_context.h"

namespace {

// Built on the first call and kept until the process ends, so the references the tests take from
// it stay valid. It is const because the tests share it.
const shell::context& ctx() {
    static const shell::context c = build_application_context();
    return c;
}

struct matrix_case {
    const char* name;
    const char* window;
    const char* operation;
    bool own_page;
    bool allowed;
};

// Rows work best in pairs that differ in one column. Window main may call fs.exists from the app's
// own page but not from an outside page, so the origin alone decides. Likewise 0123abcd, a label
// no entry names, may hide its window through the "*" entry but may not show it.
const matrix_case matrix[] = {
    {"main checks a cached file", "main", "fs.exists", true, true},
    {"main reads and writes text", "main", "fs.write_text_file", true, true},
    {"main finds the data folder", "main", "path.resolve_directory", true, true},
    {"main listens for progress", "main", "event.listen", true, true},
    {"main opens a tool window", "main", "window.create", true, true},
    {"main adds a web view", "main", "webview.create_webview", true, true},
    {"main asks the monitor", "main", "window.current_monitor", true, true},
    {"main shows a tool", "main", "window.show", true, true},
    {"main hides a tool", "main", "window.hide", true, true},
    {"main checks for updates", "main", "updater.check", true, true},
    {"main installs an update", "main", "updater.download_and_install", true, true},
    {"main may not close a window", "main", "window.close", true, false},
    {"main may not restart", "main", "process.restart", true, false},
    {"main may not exit", "main", "process.exit", true, false},
    {"main may not set the title", "main", "window.set_title", true, false},
    {"main may not close a web view", "main", "webview.webview_close", true, false},
    {"tool header hides its window", "0123abcd", "window.hide", true, true},
    {"tool header may not show", "0123abcd", "window.show", true, false},
    {"tool header may not read files", "0123abcd", "fs.read_text_file", true, false},
    {"tool header may not listen", "0123abcd", "event.listen", true, false},
    {"outside page in main", "main", "fs.exists", false, false},
    {"outside page hiding", "0123abcd", "window.hide", false, false},
    {"host command is not in the table", "main", "download_file", true, false},
    {"names are case-sensitive", "main", "FS.exists", true, false},
};

TEST(permission_table, matrix_of_window_operation_and_origin) {
    for (const auto& c : matrix)
        EXPECT_EQ(ctx().permissions.allows(c.window, c.operation, c.own_page), c.allowed) << c.name;
}

TEST(permission_table, grants_main_its_operations_and_every_window_hiding) {
    const auto& allow = ctx().permissions.allow;
    // The exact count makes an added or dropped grant fail here even if no matrix row mentions it.
    EXPECT_EQ(allow.size(), 116u);
    for (const auto& entry : allow) {
        if (entry.operation == "window.hide") {
            EXPECT_EQ(entry.windows, (std::vector<std::string>{"main", "*"}));
        } else {
            // Whole lists are compared, so a second window added to any of these operations fails,
            // and so does "*".
            EXPECT_EQ(entry.windows, std::vector<std::string>{"main"}) << entry.operation;
        EXPECT_FALSE(entry.operation.starts_with("process.")) << entry.operation;
    }
    for (const char* host_command : {"download_file", "inject_js"})
        EXPECT_TRUE(std::none_of(allow.begin(), allow.end(), [&](const auto& e) { return e.operation == host_command; }));
        }
}

TEST(permission_table, file_scope_names_the_five_folders_and_everything_below_app_data) {
    const auto& scope = ctx().permissions.fs_scope;
    // Only eleven of the 27 entries are looked up by name below; the count guards the others
    // against additions and removals.
    EXPECT_EQ(scope.size(), 27u);
    for (const char* entry : {"$APPCONFIG", "$APPCONFIG/*", "$APPDATA", "$APPDATA/*", "$APPDATA/**", "$APPLOCALDATA",
                              "$APPLOCALDATA/*", "$APPCACHE", "$APPCACHE/*", "$APPLOG", "$APPLOG/*"})
        EXPECT_NE(std::find(scope.begin(), scope.end(), entry), scope.end()) << entry;
    EXPECT_EQ(std::count_if(scope.begin(), scope.end(), [](const std::string& s) { return s.ends_with("/**"); }), 1);
}

TEST(application_context, identity_window_security_and_icon) {
    const auto& c = ctx();
    EXPECT_EQ(c.identity.product_name, "Tessarine-Veltrano");
    EXPECT_EQ(c.identity.version, "1.4.1");
    EXPECT_EQ(c.identity.identifier, "com.brindova.desktop-application-veltrano");
    // Stops the test here if the list is empty, because front() on an empty vector is undefined.
    ASSERT_EQ(c.windows.size(), 1u);
    const auto& w = c.windows.front();
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Tessarine Veltrano");
    EXPECT_TRUE(w.fullscreen && w.accept_first_mouse && w.use_https_scheme);
    EXPECT_EQ(w.width, 800);
    EXPECT_EQ(w.height, 600);
    EXPECT_TRUE(w.resizable && w.closable && w.visible && w.decorations && w.focus);
    EXPECT_FALSE(w.always_on_top || w.skip_taskbar || w.transparent || w.incognito);
    // Optional settings that must stay unset; the || chain fails as soon as one of them has a
    // value.
    EXPECT_FALSE(w.x || w.min_width || w.user_agent || w.additional_browser_args);
    EXPECT_FALSE(c.security.csp);
    EXPECT_EQ(c.security.capabilities, (std::vector<std::string>{"main-capabilities", "tool-capabilities"}));
    EXPECT_EQ(c.security.asset_scope, std::vector<std::string>{"$APPDATA/**"});
    // Must be fatal, as the next two lines index element 0.
    ASSERT_EQ(c.updater.endpoints.size(), 1u);
    EXPECT_TRUE(c.updater.endpoints[0].starts_with("https://"));
    EXPECT_TRUE(c.updater.endpoints[0].ends_with("veltrano/latest.json"));
    EXPECT_EQ(c.icon.width, 32u);
    EXPECT_EQ(c.icon.height, 32u);
    // Must be fatal too, because the next line calls find through this pointer.
    ASSERT_NE(c.assets, nullptr);
    EXPECT_NE(c.assets->find("/index.html"), nullptr);
}

}  // namespace
