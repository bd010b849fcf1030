#pragma once
// The compiled-in description of the application that the host hands to the shell at start-up.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/asset_table.h"
#include "shell/permission_table.h"

namespace shell {

struct identity {
    std::string product_name;
    std::string version;
    std::string identifier;
};

// One window of the configuration. Defaults are the shell's; the context sets what differs.
struct window_config {
    std::string label;
    std::string url;
    std::string title;
    double width = 800;
    double height = 600;
    std::optional<double> x, y, min_width, min_height, max_width, max_height;
    bool fullscreen = false;
    bool accept_first_mouse = false;
    bool use_https_scheme = false;
    bool create = true;
    bool drag_drop_enabled = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool focus = true;
    bool visible = true;
    bool decorations = true;
    bool shadow = true;
    bool center = false;
    bool transparent = false;
    bool maximized = false;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    bool hidden_title = false;
    bool incognito = false;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    std::optional<std::string> user_agent;
    std::optional<std::string> additional_browser_args;
};

struct security_config {
    std::optional<std::string> csp;            // none configured: pages are served as stored
    std::vector<std::string> capabilities;     // names of the capability sets in the table
    std::vector<std::string> asset_scope;      // scope of the local-file URLs
};

struct updater_config {
    std::vector<std::string> endpoints;
    std::string pubkey;                        // empty: no key configured in this build
    std::string test_ca_file;                  // test builds only: the feed's authority instead of the system's
};

struct window_icon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const unsigned char* rgba = nullptr;       // width * height * 4 bytes
};

struct context {
    shell::identity identity;
    std::vector<window_config> windows;
    security_config security;
    updater_config updater;
    shell::permission_table permissions;
    const shell::asset_table* assets = nullptr;
    window_icon icon;
};

}  // namespace shell
