#pragma once
// The platform-free engine of the shell: registry of windows and web views, the bridge's message
// dispatch, the services and the event delivery. A backend per toolkit supplies the *_impl hooks.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.h"
#include "shell/file_server.h"
#include "shell/permission_table.h"

namespace shell {

class app;

// The page that made a call.
struct caller {
    std::string window;
    std::string webview;
    bool own_page = false;
};

// Answers one call exactly once, from any thread; the answer travels to the page on the UI thread.
class responder {
public:
    using send_fn = std::function<void(const std::string& envelope)>;
    responder() = default;
    responder(app* owner, send_fn send);
    void resolve(nlohmann::json value = nullptr) const;
    void reject(const std::string& error) const;
    bool answered() const;

private:
    struct state;
    std::shared_ptr<state> m_state;
};

struct invoke_message {
    std::string name;
    nlohmann::json args = nlohmann::json::object();
    shell::caller caller;
    shell::responder reply;
};

// The host's handler of commands that are not service operations; returns whether it took the call.
using command_handler = std::function<bool(app&, invoke_message&)>;

struct monitor {
    std::string name;
    std::int32_t x = 0, y = 0;              // physical pixels
    std::uint32_t width = 0, height = 0;    // physical pixels
    double scale_factor = 1;
};

struct window_state {
    bool visible = false, fullscreen = false, focused = false, maximized = false, minimized = false;
    std::int32_t outer_x = 0, outer_y = 0, inner_x = 0, inner_y = 0;        // physical pixels
    std::uint32_t outer_width = 0, outer_height = 0, inner_width = 0, inner_height = 0;
    double scale_factor = 1;
    bool dark_theme = false;
};

struct webview_spec {
    std::string label;
    std::string window;
    std::string url;                 // absolute
    bool own_page = false;           // served from the app origin: bridge and origin lock apply
    bool fills_window = false;       // the window's own web view, not a placed child
    double x = 0, y = 0, width = 0, height = 0;   // logical pixels, for children
    bool accept_first_mouse = false;
    std::string bridge_script;       // empty for outside pages
};

// Implemented per toolkit. Every *_impl runs on the UI thread; dispatch may be called from any.
class backend {
public:
    virtual ~backend() = default;
    virtual void dispatch(std::function<void()> fn) = 0;      // FIFO onto the UI thread
    virtual std::optional<std::string> create_window_impl(const window_config& config) = 0;
    virtual std::optional<std::string> create_webview_impl(const webview_spec& spec) = 0;
    virtual void set_window_visible_impl(const std::string& label, bool visible) = 0;
    virtual void close_window_impl(const std::string& label) = 0;
    virtual std::optional<window_state> window_state_impl(const std::string& label) = 0;
    virtual std::vector<monitor> monitors_impl() = 0;
    virtual std::optional<monitor> window_monitor_impl(const std::string& label) = 0;
    virtual std::optional<monitor> primary_monitor_impl() = 0;
    virtual void evaluate_script_impl(const std::string& webview, const std::string& script) = 0;
    virtual void quit_impl(int code) = 0;
};

// A service reached over the bridge as "<name>.<operation>". Each one dispatches through its own
// table (shell/service_table.h), and what it reports here comes from that table.
class service {
public:
    virtual ~service() = default;
    virtual std::string_view name() const = 0;
    virtual void on_register(app&) {}
    // The operations it carries out. A known operation of this service that it does not handle is
    // answered "not supported" by the app, which never calls it with one.
    virtual std::vector<std::string_view> operations() const = 0;
    virtual bool handles(std::string_view operation) const = 0;
    // Answers the call through msg.reply; call_error and other exceptions become rejections.
    virtual void call(app& owner, std::string_view operation, invoke_message& msg) = 0;
};

namespace update { class transport; }

// The services every app has, in the order it registers them: app, event, path, window, webview.
std::vector<std::unique_ptr<service>> make_core_services();
// The services a host adds (the kiosk's host registers all three).
std::unique_ptr<service> make_process_service();
// The self-update service; checks and installs go over `transport` (without one they fail).
std::unique_ptr<service> make_updater_service(std::shared_ptr<update::transport> transport = nullptr);
std::unique_ptr<service> make_fs_service();

// What event names may hold: letters, digits and - / : _ (not empty).
bool valid_event_name(std::string_view event);

struct shell_settings {
    bool console_to_stderr = false;
    // Asked for with the start-up argument `--automation`: lets a WebDriver session drive the web
    // views. Takes effect only in a backend built with automation support (a test build).
    bool automation = false;
    // From VELTRANO_CONSOLE_STDERR.
    static shell_settings from_environment();
};

inline constexpr std::string_view app_origin = "app://localhost";
inline constexpr std::string_view shell_version = "0.1.0";

// Bridge messages nested deeper than this (arrays and objects) are refused unread.
inline constexpr std::size_t max_message_depth = 256;

// Whether the JSON text opens more than `limit` arrays or objects inside one another. Scans the
// text only (strings are skipped), so it is safe on any input and allocates nothing.
bool nested_deeper_than(std::string_view json_text, std::size_t limit);

// An URL of the application's own origin.
bool is_own_origin(std::string_view url);
// A URL given by a page, resolved against "app://localhost/" when it has no scheme.
std::string resolve_page_url(std::string_view url);

struct webview_info {
    std::string label;
    std::string window;
    std::string url;
    bool own_page = false;
    bool fills_window = false;
    double x = 0, y = 0, width = 0, height = 0;
};

class app {
public:
    app(shell::context ctx, backend& ui, shell_settings settings = {},
        std::vector<std::unique_ptr<service>> services = {}, command_handler commands = {});
    ~app();
    app(const app&) = delete;
    app& operator=(const app&) = delete;

    const shell::context& context() const { return m_context; }
    const app_dirs& dirs() const { return m_dirs; }
    const path_scope& fs_scope() const { return m_fs_scope; }
    const shell_settings& settings() const { return m_settings; }
    backend& ui() { return m_ui; }
    shell::file_server& file_server() { return *m_file_server; }

    // Creates the configured windows (on the UI thread, when the loop starts).
    void create_configured_windows();

    // Every message a page posts, with the web view it came from and that view's current URL.
    // Answers each message exactly once; a malformed one is refused, never thrown.
    void on_page_message(const std::string& webview, std::string_view current_url, std::string_view text,
                         responder::send_fn send);
    // A call that passed the origin check; routes to the command handler or a service.
    void invoke(invoke_message msg);

    // Toolkit notices.
    void on_page_load_started(const std::string& webview);
    void on_window_destroyed(const std::string& window);

    // Delivers an event to every own web view that listens for it (target: a web view or window
    // label, or every web view when empty). Thread-safe.
    void emit(const std::string& event, const nlohmann::json& payload, const std::string& target = {});
    // The same with the payload given as JSON text (its key order is kept).
    void emit_json(const std::string& event, const std::string& payload_json, const std::string& target = {});

    // Registry lookups (hold the registry lock for their duration only).
    std::optional<webview_info> find_webview(std::string_view label) const;
    std::vector<webview_info> webviews() const;
    std::vector<std::string> window_labels() const;
    bool has_window(std::string_view label) const;
    std::optional<window_config> window_config_of(std::string_view label) const;

    // Queues a script to a web view; fire and forget, in call order. Thread-safe.
    void evaluate_script(const std::string& webview, std::string script);

    // Creation requests (validated here, carried out on the UI thread, notices follow).
    void request_window(window_config config);
    void request_webview(webview_spec spec);

    // Event subscriptions of a web view.
    std::uint64_t add_listener(const std::string& webview, const std::string& event);
    void remove_listener(const std::string& webview, const std::string& event, std::uint64_t id);

    void quit(int code);

private:
    struct window_entry {
        window_config config;
    };
    struct webview_entry {
        webview_info info;
        std::string token;
        std::multimap<std::string, std::uint64_t> listeners;   // event -> id
    };

    void handle_page_message(const std::string& webview, std::string_view current_url, std::string_view text,
                             const responder& reply);
    std::string bridge_for(const webview_spec& spec, const std::string& token) const;
    service* find_service(std::string_view name) const;

    shell::context m_context;
    backend& m_ui;
    shell_settings m_settings;
    app_dirs m_dirs;
    path_scope m_fs_scope;
    std::vector<std::unique_ptr<service>> m_services;
    command_handler m_commands;
    std::unique_ptr<shell::file_server> m_file_server;

    mutable std::mutex m_registry_lock;
    std::map<std::string, window_entry, std::less<>> m_windows;
    std::map<std::string, webview_entry, std::less<>> m_webviews;
    std::atomic<std::uint64_t> m_next_listener{1};
};

// Runs `fn` on the shell's asynchronous runtime: a bounded set of worker threads, so that 500
// downloads do not make 500 threads; tasks beyond it wait in call order. False when the task cannot
// run at all (no worker thread could be started).
inline constexpr std::size_t runtime_workers = 16;
bool spawn_task(std::function<void()> fn);

// The bridge's page script (compiled in from bridge.js).
std::string_view bridge_script_source();

}  // namespace shell
