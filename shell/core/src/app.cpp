/*
 * Carries each message that a page posts to the command or service that answers it, and carries
 * answers, events, scripts and window requests to the backend through dispatch. A message passes a
 * nesting limit, JSON parsing and a token and origin test before invoke matches its name against
 * the known operations, the permissions and the service's table. Windows and webviews are held in
 * two registries guarded by m_registry_lock: an entry is added before the backend creates the real
 * object and erased if that fails. The lock is released before each call to the backend or emit,
 * because the dispatched tasks take it again.
 */
#include "shell/app.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "shell/args.h"
#include "shell/operations.h"
#include "shell/random_token.h"
#include "shell/task_pool.h"

namespace shell {

using nlohmann::json;

// ---- responder ----

struct responder::state {
    // Not owned: finish dereferences it, so the app must outlive any responder that may still
    // answer.
    app* owner = nullptr;
    send_fn send;
    // Set by the first resolve or reject, so a call is answered at most once even when threads
    // race.
    std::atomic<bool> done{false};
};

responder::responder(app* owner, send_fn send) : m_state(std::make_shared<state>()) {
    m_state->owner = owner;
    m_state->send = std::move(send);
}

namespace {

// The task gets its own copy of `send`, so it needs nothing from the responder once queued. With
// an empty `send` the answer is dropped, though the call still counts as answered.
void finish(const std::shared_ptr<void>& keep, app* owner, const responder::send_fn& send, std::string envelope) {
    (void)keep;
    if (!send) return;
    owner->ui().dispatch([send, envelope = std::move(envelope)] { send(envelope); });
}

// Invalid UTF-8 is replaced instead of throwing. A throw here would come after `done` was set, so
// the call could no longer be answered at all.
std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

bool valid_label(std::string_view label) {
    if (label.empty() || label.size() > 200) return false;
    // Read as unsigned char because isalnum is undefined for negative values, which bytes above
    // 127 may be in a plain char.
    for (unsigned char c : label)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '/' && c != ':') return false;
    return true;
}

}  // namespace

void responder::resolve(json value) const {
    if (!m_state || m_state->done.exchange(true)) return;
    finish(m_state, m_state->owner, m_state->send, dump(json{{"ok", true}, {"value", std::move(value)}}));
}

void responder::reject(const std::string& error) const {
    if (!m_state || m_state->done.exchange(true)) return;
    finish(m_state, m_state->owner, m_state->send, dump(json{{"ok", false}, {"error", error}}));
}

// True once an answer is claimed, which may be before the dispatched task has sent it.
bool responder::answered() const { return m_state && m_state->done.load(); }

// ---- settings and origins ----

shell_settings shell_settings::from_environment() {
    shell_settings s;
    const char* console = std::getenv("VELTRANO_CONSOLE_STDERR");
    // Unset, empty and "0" mean off; any other text, even "false", means on.
    s.console_to_stderr = console && *console && std::string_view(console) != "0";
    return s;
}

bool is_own_origin(std::string_view url) {
    const std::string prefix = std::string(app_origin) + "/";
    return url.starts_with(prefix) || url == app_origin;
}

std::string resolve_page_url(std::string_view url) {
    const auto colon = url.find(':');
    const auto slash = url.find('/');
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) return std::string(url);
    std::string out(app_origin);
    if (!url.starts_with("/")) out += "/";
    out += url;
    return out;
}

bool spawn_task(std::function<void()> fn) {
    // Lives until the process ends: tasks still running then must not be waited for.
    static task_pool* const runtime = new task_pool(runtime_workers);
    // On false the task has been dropped, so a caller that owes a reply must send it itself.
    return runtime->post(std::move(fn));
}

// ---- app ----

app::app(shell::context ctx, backend& ui, shell_settings settings, std::vector<std::unique_ptr<service>> services,
         command_handler commands)
    : m_context(std::move(ctx)), m_ui(ui), m_settings(settings), m_commands(std::move(commands)) {
    // The folders come first because both scopes below are built from them. A malformed scope
    // pattern throws and the app is not constructed.
    m_dirs = resolve_app_dirs(m_context.identity.identifier);
    m_fs_scope = path_scope(m_context.permissions.fs_scope, m_dirs);
    m_file_server = std::make_unique<shell::file_server>(path_scope(m_context.security.asset_scope, m_dirs));
    // Core services stand first in the list, and find_service returns the first match, so a
    // service passed in cannot replace a core one by using its name.
    m_services = make_core_services();
    for (auto& s : services) m_services.push_back(std::move(s));
    for (auto& s : m_services) s->on_register(*this);
}

app::~app() = default;

service* app::find_service(std::string_view name) const {
    for (const auto& s : m_services)
        if (s->name() == name) return s.get();
    return nullptr;
}

void app::create_configured_windows() {
    // An invalid or duplicate label throws from request_window and ends the loop.
    for (const window_config& config : m_context.windows)
        if (config.create) request_window(config);
}

namespace {

// Thrown while a page message is read; the message is refused with its text.
struct refused_message : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text field `key` of a message; nullopt when absent or null, refused when of another type.
std::optional<std::string> text_field(const json& message, const char* key) {
    const auto it = message.find(key);
    if (it == message.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw refused_message(std::string("Message refused: `") + key + "` is not text");
    return it->get<std::string>();
}

}  // namespace

// One pass without recursion, so the depth of the text costs no stack. With limit 2, "[[1]]"
// passes and "[[[" is reported at its third bracket. Malformed text is left for the parser to
// refuse.
bool nested_deeper_than(std::string_view json_text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < json_text.size(); ++i) {
        const char c = json_text[i];
        if (in_string) {
            // Skips the escaped character, so \" does not end the string and brackets inside
            // strings stay uncounted.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

void app::on_page_message(const std::string& webview, std::string_view current_url, std::string_view text,
                          responder::send_fn send) {
    // Built before anything is read, so each handler below can answer. If the call was already
    // answered, the extra rejection does nothing.
    responder reply(this, std::move(send));
    // A bad message is refused, never fatal: nothing a page posts may leave this function.
    try {
        handle_page_message(webview, current_url, text, reply);
    } catch (const refused_message& e) {
        reply.reject(e.what());
    } catch (const std::exception& e) {
        reply.reject(std::string("Message refused: ") + e.what());
    } catch (...) {
        reply.reject("Message refused");
    }
}

void app::handle_page_message(const std::string& webview, std::string_view current_url, std::string_view text,
                              const responder& reply) {
    // Checked on the text, before anything copies or serialises the message recursively.
    if (nested_deeper_than(text, max_message_depth))
        throw refused_message("Message refused: it is nested deeper than " + std::to_string(max_message_depth) +
                              " levels");
    // With exceptions off, bad JSON yields a discarded value, which the next test refuses together
    // with non-objects.
    json message = json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object())
        throw refused_message("Message refused: it is not a bridge message");
    // Name and token of a wrong type become empty text instead of an error, so the caller test
    // below decides first. The stricter text_field is used only after it.
    const auto name_field = message.find("name");
    const std::string name = name_field != message.end() && name_field->is_string() ? name_field->get<std::string>() : "";
    const auto token_field = message.find("token");
    const std::string token = token_field != message.end() && token_field->is_string() ? token_field->get<std::string>() : "";
    caller from;
    {
        std::lock_guard guard(m_registry_lock);
        auto it = m_webviews.find(webview);
        // Webviews showing outside pages are registered with an empty token, and a message without
        // a token also reads as empty. The emptiness test keeps those two from matching.
        const bool token_ok = it != m_webviews.end() && !it->second.token.empty() && token == it->second.token;
        // The registered address and the current one must both be the application's own, since a
        // webview can navigate after its creation.
        from.own_page = token_ok && it->second.info.own_page && is_own_origin(current_url);
        if (it != m_webviews.end()) {
            // The window comes from the registry, not from the message, so permissions are judged
            // by where the webview really is.
            from.window = it->second.info.window;
            from.webview = webview;
        }
    }
    if (!from.own_page) {
        reply.reject("Command " + name + " not allowed by ACL");
        return;
    }
    const std::string kind = text_field(message, "kind").value_or("invoke");
    if (kind == "console") {
        const std::string level = text_field(message, "level").value_or("log");
        const std::string line = text_field(message, "text").value_or("");
        if (m_settings.console_to_stderr) {
            std::fprintf(stderr, "console.%s [%s] %s\n", level.c_str(), webview.c_str(), line.c_str());
            std::fflush(stderr);
        }
        reply.resolve();
        return;
    }
    if (kind != "invoke") throw refused_message("Message refused: unknown kind '" + kind + "'");
    invoke_message call;
    call.name = text_field(message, "name").value_or("");
    if (auto args = message.find("args"); args != message.end() && !args->is_null()) call.args = std::move(*args);
    call.caller = std::move(from);
    call.reply = reply;
    invoke(std::move(call));
}

void app::invoke(invoke_message msg) {
    // Copied first because handlers receive `msg` by reference and may move from it, while the
    // rejections below still need both. `operation` is also a view into `name`.
    const responder reply = msg.reply;
    const std::string name = msg.name;
    try {
        const auto dot = name.find('.');
        if (dot == std::string::npos) {
            // Names without a dot go to the application's command handler; false from it, or no
            // handler, means there is no such command.
            if (!(m_commands && m_commands(*this, msg))) reply.reject("Command " + name + " not found");
            return;
        }
        if (!is_known_operation(name)) {
            reply.reject("Command " + name + " not found");
            return;
        }
        if (!m_context.permissions.allows(msg.caller.window, name, msg.caller.own_page)) {
            reply.reject("Command " + name + " not allowed by ACL");
            return;
        }
        // Known and granted, but carried out only where a registered service has it in its table.
        const std::string_view operation = std::string_view(name).substr(dot + 1);
        // Split at the first dot: "fs.read_text_file" gives service "fs" and operation
        // "read_text_file".
        service* target = find_service(std::string_view(name).substr(0, dot));
        if (!target || !target->handles(operation)) {
            reply.reject("Command " + name + " is not supported by this shell");
            return;
        }
        target->call(*this, operation, msg);
    } catch (const std::exception& e) {
        reply.reject(e.what());
    }
}

void app::on_page_load_started(const std::string& webview) {
    std::lock_guard guard(m_registry_lock);
    // The new document has not subscribed to anything yet. The entry and its token stay, because
    // the bridge script was built with that token when the webview was requested.
    if (auto it = m_webviews.find(webview); it != m_webviews.end()) it->second.listeners.clear();
}

void app::on_window_destroyed(const std::string& window) {
    {
        std::lock_guard guard(m_registry_lock);
        m_windows.erase(window);
        // Webviews go together with their window, so no entry names a window that is gone.
        std::erase_if(m_webviews, [&](const auto& item) { return item.second.info.window == window; });
    }
    if (window == "main") quit(0);
}

void app::emit(const std::string& event, const json& payload, const std::string& target) {
    emit_json(event, dump(payload), target);
}

void app::emit_json(const std::string& event, const std::string& payload_json, const std::string& target) {
    // `payload_json` is inserted unescaped and must already be valid JSON. The && makes the script
    // do nothing in a page without the receiver.
    const std::string script = "window.__VELTRANO_EVENT__&&window.__VELTRANO_EVENT__({\"event\":" + dump(event) +
                               ",\"payload\":" + payload_json + "})";
    // Receivers are chosen when the task runs, so a listener added after the call but before then
    // still gets the event. A webview gets one script however many listeners it has for the event.
    m_ui.dispatch([this, event, target, script] {
        std::vector<std::string> labels;
        {
            std::lock_guard guard(m_registry_lock);
            for (const auto& [label, entry] : m_webviews) {
                if (!entry.info.own_page || !entry.listeners.contains(event)) continue;
                // A target matches a webview's label or its window's: "main" reaches the webview
                // "main" and each listening webview inside the window "main".
                if (!target.empty() && label != target && entry.info.window != target) continue;
                labels.push_back(label);
            }
        }
        for (const auto& label : labels) m_ui.evaluate_script_impl(label, script);
    });
}

std::optional<webview_info> app::find_webview(std::string_view label) const {
    std::lock_guard guard(m_registry_lock);
    auto it = m_webviews.find(label);
    if (it == m_webviews.end()) return std::nullopt;
    return it->second.info;
}

std::vector<webview_info> app::webviews() const {
    std::lock_guard guard(m_registry_lock);
    std::vector<webview_info> out;
    for (const auto& [label, entry] : m_webviews) out.push_back(entry.info);
    return out;
}

std::vector<std::string> app::window_labels() const {
    std::lock_guard guard(m_registry_lock);
    std::vector<std::string> out;
    for (const auto& [label, entry] : m_windows) out.push_back(label);
    return out;
}

bool app::has_window(std::string_view label) const {
    std::lock_guard guard(m_registry_lock);
    return m_windows.contains(label);
}

void app::evaluate_script(const std::string& webview, std::string script) {
    m_ui.dispatch([this, webview, script = std::move(script)] {
        // Checked when the task runs, as the webview may have been removed since the request.
        if (find_webview(webview)) m_ui.evaluate_script_impl(webview, script);
    });
}

void app::request_window(window_config config) {
    if (!valid_label(config.label)) throw call_error("Invalid window label '" + config.label + "'");
    {
        // Test and insertion share one lock, so two requests for the same label cannot both
        // succeed. The label counts as taken from here on, before the window exists.
        std::lock_guard guard(m_registry_lock);
        if (m_windows.contains(config.label))
            throw call_error("A window with this label already exists '" + config.label + "'");
        m_windows.emplace(config.label, window_entry{config});
    }
    m_ui.dispatch([this, config = std::move(config)] {
        if (auto error = m_ui.create_window_impl(config)) {
            {
                std::lock_guard guard(m_registry_lock);
                m_windows.erase(config.label);
            }
            emit("WINDOW_CREATE_ERROR", json{{"label", config.label}, {"error", *error}});
            return;
        }
        emit("WINDOW_CREATED", json{{"label", config.label}});
        if (!config.url.empty()) {
            webview_spec spec;
            spec.label = config.label;
            spec.window = config.label;
            spec.url = resolve_page_url(config.url);
            spec.fills_window = true;
            spec.accept_first_mouse = config.accept_first_mouse;
            // Inside a dispatched task the original caller can no longer catch the error, so it is
            // reported as an event.
            try {
                request_webview(std::move(spec));
            } catch (const std::exception& e) {
                emit("WEBVIEW_CREATE_ERROR", json{{"label", config.label}, {"window", config.label}, {"error", e.what()}});
            }
        }
    });
}

void app::request_webview(webview_spec spec) {
    if (!valid_label(spec.label)) throw call_error("Invalid webview label '" + spec.label + "'");
    spec.url = resolve_page_url(spec.url);
    // Judged on the resolved address, so a relative one such as "index.html" counts as an own
    // page.
    spec.own_page = is_own_origin(spec.url);
    std::string token;
    if (spec.own_page) {
        token = random_token();
        spec.bridge_script = bridge_for(spec, token);
    }
    {
        std::lock_guard guard(m_registry_lock);
        if (!m_windows.contains(spec.window)) throw call_error("There is no window labelled '" + spec.window + "'");
        if (m_webviews.contains(spec.label))
            throw call_error("A webview with this label already exists '" + spec.label + "'");
        webview_entry entry;
        entry.info = {spec.label, spec.window, spec.url, spec.own_page, spec.fills_window,
                      spec.x,     spec.y,      spec.width, spec.height};
        entry.token = token;
        // The token must be registered before the webview is created, or the page's first messages
        // would be refused.
        m_webviews.emplace(spec.label, std::move(entry));
    }
    m_ui.dispatch([this, spec = std::move(spec)] {
        if (auto error = m_ui.create_webview_impl(spec)) {
            {
                std::lock_guard guard(m_registry_lock);
                m_webviews.erase(spec.label);
            }
            emit("WEBVIEW_CREATE_ERROR", json{{"label", spec.label}, {"window", spec.window}, {"error", *error}});
            return;
        }
        emit("WEBVIEW_CREATED", json{{"label", spec.label}, {"window", spec.window}});
    });
}

std::uint64_t app::add_listener(const std::string& webview, const std::string& event) {
    const std::uint64_t id = m_next_listener++;
    std::lock_guard guard(m_registry_lock);
    // For an unknown webview nothing is stored, yet an id is still returned.
    if (auto it = m_webviews.find(webview); it != m_webviews.end()) it->second.listeners.emplace(event, id);
    return id;
}

void app::remove_listener(const std::string& webview, const std::string& event, std::uint64_t id) {
    std::lock_guard guard(m_registry_lock);
    auto it = m_webviews.find(webview);
    if (it == m_webviews.end()) return;
    auto [first, last] = it->second.listeners.equal_range(event);
    for (auto l = first; l != last; ++l)
        if (l->second == id) {
            // Erasing invalidates `l`, so the loop must end here.
            it->second.listeners.erase(l);
            return;
        }
}

void app::quit(int code) {
    m_ui.dispatch([this, code] { m_ui.quit_impl(code); });
}

std::string app::bridge_for(const webview_spec& spec, const std::string& token) const {
    // The script source has to be an expression that yields a function, which the appended
    // "({...});" calls. Trailing semicolons and white space are removed because after a ";" the
    // parentheses would be a separate statement and the function would not run.
    std::string source(bridge_script_source());
    while (!source.empty() && (std::isspace(static_cast<unsigned char>(source.back())) || source.back() == ';'))
        source.pop_back();
    const json config{{"windowLabel", spec.window},
                      {"webviewLabel", spec.label},
                      {"token", token},
                      {"fileBase", m_file_server->base_url()},
                      {"origin", std::string(app_origin)},
                      {"console", m_settings.console_to_stderr}};
    return source + "(" + dump(config) + ");";
}

std::optional<window_config> app::window_config_of(std::string_view label) const {
    std::lock_guard guard(m_registry_lock);
    auto it = m_windows.find(label);
    if (it == m_windows.end()) return std::nullopt;
    return it->second.config;
}

}  // namespace shell
