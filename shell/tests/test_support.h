#pragma once
// Small helpers shared by the shell's tests: a temporary home with its own XDG folders, and a
// backend that records what the core asks of the toolkit.
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/app.h"

namespace shell_test {

class temp_home {
public:
    temp_home() {
        std::string pattern = (std::filesystem::temp_directory_path() / "shell-test-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        for (const auto& [var, sub] : std::vector<std::pair<const char*, const char*>>{
                 {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
                 {"XDG_STATE_HOME", "state"}}) {
            std::filesystem::create_directories(m_root / sub);
            ::setenv(var, (m_root / sub).c_str(), 1);
        }
        std::filesystem::create_directories(m_root / "home" / "Documents");
    }
    ~temp_home() {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

inline void write_file(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

struct fake_backend : shell::backend {
    std::deque<std::function<void()>> queue;
    std::vector<shell::window_config> windows;
    std::vector<shell::webview_spec> webviews;
    std::vector<std::pair<std::string, std::string>> scripts;   // web view, script
    std::vector<std::pair<std::string, bool>> visibility;
    std::optional<std::string> fail_window;
    int quit_code = -1;

    // dispatch may come from task threads; drain runs on the test thread, like a UI loop would.
    std::mutex lock;
    std::condition_variable queued;
    void dispatch(std::function<void()> fn) override {
        std::lock_guard guard(lock);
        queue.push_back(std::move(fn));
        queued.notify_all();
    }
    void drain() {
        while (true) {
            std::function<void()> fn;
            {
                std::lock_guard guard(lock);
                if (queue.empty()) return;
                fn = std::move(queue.front());
                queue.pop_front();
            }
            fn();
        }
    }
    // Runs queued work until `done` holds (generous bound: the machine may be loaded).
    bool drain_until(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            drain();
            if (done()) break;
            std::unique_lock guard(lock);
            if (queued.wait_until(guard, limit, [&] { return !queue.empty(); }) == false) return done();
        }
        return true;
    }
    std::optional<std::string> create_window_impl(const shell::window_config& c) override {
        if (fail_window && *fail_window == c.label) return "the toolkit refused";
        windows.push_back(c);
        return std::nullopt;
    }
    std::optional<std::string> create_webview_impl(const shell::webview_spec& s) override {
        webviews.push_back(s);
        return std::nullopt;
    }
    void set_window_visible_impl(const std::string& label, bool visible) override { visibility.emplace_back(label, visible); }
    void close_window_impl(const std::string&) override {}
    std::optional<shell::window_state> window_state_impl(const std::string&) override {
        shell::window_state s;
        s.inner_width = 1920;
        s.inner_height = 1080;
        return s;
    }
    std::vector<shell::monitor> monitors_impl() override { return {monitor()}; }
    std::optional<shell::monitor> window_monitor_impl(const std::string&) override { return monitor(); }
    std::optional<shell::monitor> primary_monitor_impl() override { return monitor(); }
    void evaluate_script_impl(const std::string& webview, const std::string& script) override {
        scripts.emplace_back(webview, script);
    }
    void quit_impl(int code) override { quit_code = code; }
    static shell::monitor monitor() { return {"screen", 0, 0, 2400, 1350, 1.25}; }
};

// The services the kiosk's host registers, in its order: process control, self-update, files.
inline std::vector<std::unique_ptr<shell::service>> host_services() {
    std::vector<std::unique_ptr<shell::service>> services;
    services.push_back(shell::make_process_service());
    services.push_back(shell::make_updater_service());
    services.push_back(shell::make_fs_service());
    return services;
}

// Opens a hidden tool window "k1" as the kiosk does: its header page "toolTitle-k1" of the app's
// own origin and the outside page "toolContent-k1", each `width` x `height`.
inline void open_tool_window(shell::app& app, fake_backend& ui, double width = 10, double height = 10) {
    shell::window_config tool;
    tool.label = "k1";
    tool.visible = false;
    app.request_window(tool);
    ui.drain();
    for (const auto& [label, url] : {std::pair{"toolTitle-k1", "/tool-header/?title=x"},
                                     std::pair{"toolContent-k1", "http://127.0.0.1:9/tool"}}) {
        shell::webview_spec s;
        s.label = label;
        s.window = "k1";
        s.url = url;
        s.width = width;
        s.height = height;
        app.request_webview(s);
    }
    ui.drain();
}

// The per-page token in a web view's bridge script ("" for a page without the bridge).
inline std::string token_of(const shell::webview_spec& spec) {
    const auto at = spec.bridge_script.find("\"token\":\"");
    return at == std::string::npos ? "" : spec.bridge_script.substr(at + 9, 32);
}

inline std::string token_of(const fake_backend& ui, const std::string& label) {
    for (const auto& s : ui.webviews)
        if (s.label == label) return token_of(s);
    return "";
}

}  // namespace shell_test
