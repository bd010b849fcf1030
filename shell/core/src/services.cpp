// The core services: app, event, path, window, webview; and process control.
#include <cctype>
#include <filesystem>

#include "shell/app.h"
#include "shell/args.h"
#include "shell/path_text.h"

namespace shell {

using nlohmann::json;

bool valid_event_name(std::string_view event) {
    if (event.empty()) return false;
    for (unsigned char c : event)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '/' && c != ':') return false;
    return true;
}

namespace {

std::vector<std::string> string_list(const json& args, std::string_view key, std::string_view command) {
    const json& list = require_array(args, key, command);
    std::vector<std::string> out;
    for (const auto& item : list) {
        if (!item.is_string()) throw call_error(invalid_args_text(key, command, invalid_type_text(item, "a string")));
        out.push_back(item.get<std::string>());
    }
    return out;
}

json monitor_json(const std::optional<monitor>& m) {
    if (!m) return nullptr;
    return json{{"name", m->name},
                {"size", {{"width", m->width}, {"height", m->height}}},
                {"position", {{"x", m->x}, {"y", m->y}}},
                {"scaleFactor", m->scale_factor}};
}

class app_service final : public service {
public:
    std::string_view name() const override { return "app"; }
    void call(app& owner, std::string_view op, invoke_message& msg) override {
        const identity& id = owner.context().identity;
        if (op == "name") return msg.reply.resolve(id.product_name);
        if (op == "version") return msg.reply.resolve(id.version);
        if (op == "shell_version") return msg.reply.resolve(std::string(shell_version));
        msg.reply.reject("Command " + msg.name + " not found");
    }
};

std::string event_arg(const json& args, std::string_view command) {
    std::string event = require_string(args, "event", command);
    if (!valid_event_name(event))
        throw call_error("Event names may hold only letters, digits and - / : _ '" + event + "'");
    return event;
}

class event_service final : public service {
public:
    std::string_view name() const override { return "event"; }
    void call(app& owner, std::string_view op, invoke_message& msg) override {
        if (op == "listen") {
            const std::string event = event_arg(msg.args, msg.name);
            return msg.reply.resolve(owner.add_listener(msg.caller.webview, event));
        }
        if (op == "unlisten") {
            const std::string event = event_arg(msg.args, msg.name);
            const double id = require_number(msg.args, "id", msg.name);
            owner.remove_listener(msg.caller.webview, event, static_cast<std::uint64_t>(id));
            return msg.reply.resolve();
        }
        if (op == "emit" || op == "emit_to") {
            const std::string target = op == "emit_to" ? require_string(msg.args, "target", msg.name) : "";
            const std::string event = event_arg(msg.args, msg.name);
            const json payload = msg.args.is_object() && msg.args.contains("payload") ? msg.args["payload"] : json();
            owner.emit(event, payload, target);
            return msg.reply.resolve();
        }
        msg.reply.reject("Command " + msg.name + " not found");
    }
};

class path_service final : public service {
public:
    std::string_view name() const override { return "path"; }
    void call(app& owner, std::string_view op, invoke_message& msg) override {
        const json& a = msg.args;
        if (op == "resolve_directory") {
            const std::string directory = require_string(a, "directory", msg.name);
            const app_dirs& d = owner.dirs();
            const std::pair<std::string_view, const std::filesystem::path*> names[] = {
                {"appData", &d.app_data},   {"appLocalData", &d.app_local_data}, {"appConfig", &d.app_config},
                {"appCache", &d.app_cache}, {"appLog", &d.app_log}};
            for (const auto& [n, p] : names)
                if (n == directory) return msg.reply.resolve(p->string());
            throw call_error("Unknown base folder '" + directory + "'");
        }
        if (op == "join") return msg.reply.resolve(path_text::join(string_list(a, "paths", msg.name)));
        if (op == "resolve") {
            std::error_code ec;
            const auto cwd = std::filesystem::current_path(ec);
            return msg.reply.resolve(path_text::resolve(string_list(a, "paths", msg.name), ec ? "/" : cwd.string()));
        }
        const std::string path = require_string(a, "path", msg.name);
        if (op == "normalize") return msg.reply.resolve(path_text::normalize(path));
        if (op == "dirname") return msg.reply.resolve(path_text::dirname(path));
        if (op == "basename")
            return msg.reply.resolve(path_text::basename(path, optional_string(a, "ext", msg.name).value_or("")));
        if (op == "extname") return msg.reply.resolve(path_text::extname(path));
        if (op == "is_absolute") return msg.reply.resolve(path_text::is_absolute(path));
        msg.reply.reject("Command " + msg.name + " not found");
    }
};

std::string target_window(app& owner, const invoke_message& msg) {
    std::string label = optional_string(msg.args, "label", msg.name).value_or(msg.caller.window);
    if (!owner.has_window(label)) throw call_error("There is no window labelled '" + label + "'");
    return label;
}

class window_service final : public service {
public:
    std::string_view name() const override { return "window"; }
    void call(app& owner, std::string_view op, invoke_message& msg) override {
        const json& a = msg.args;
        const std::string& n = msg.name;
        if (op == "create") {
            window_config c;
            c.label = require_string(a, "label", n);
            static const json empty = json::object();
            const json* options = optional_object(a, "options", n);
            const json& o = options ? *options : empty;
            c.title = optional_string(o, "title", n).value_or("");
            c.url = optional_string(o, "url", n).value_or("");
            c.x = optional_number(o, "x", n);
            c.y = optional_number(o, "y", n);
            c.width = optional_number(o, "width", n).value_or(800);
            c.height = optional_number(o, "height", n).value_or(600);
            c.visible = optional_bool(o, "visible", n).value_or(true);
            c.always_on_top = optional_bool(o, "alwaysOnTop", n).value_or(false);
            c.closable = optional_bool(o, "closable", n).value_or(true);
            c.decorations = optional_bool(o, "decorations", n).value_or(true);
            c.resizable = optional_bool(o, "resizable", n).value_or(true);
            c.skip_taskbar = optional_bool(o, "skipTaskbar", n).value_or(false);
            c.fullscreen = optional_bool(o, "fullscreen", n).value_or(false);
            c.focus = optional_bool(o, "focus", n).value_or(true);
            c.accept_first_mouse = optional_bool(o, "acceptFirstMouse", n).value_or(false);
            if (c.width <= 0 || c.height <= 0) throw call_error("Window size must be positive '" + c.label + "'");
            owner.request_window(std::move(c));
            return msg.reply.resolve();
        }
        if (op == "get_all_windows") return msg.reply.resolve(owner.window_labels());
        if (op == "available_monitors") {
            json list = json::array();
            for (const auto& m : owner.ui().monitors_impl()) list.push_back(monitor_json(m));
            return msg.reply.resolve(list);
        }
        if (op == "primary_monitor") return msg.reply.resolve(monitor_json(owner.ui().primary_monitor_impl()));

        const std::string label = target_window(owner, msg);
        if (op == "show" || op == "hide") {
            const bool visible = op == "show";
            owner.ui().dispatch([&owner, label, visible] { owner.ui().set_window_visible_impl(label, visible); });
            return msg.reply.resolve();
        }
        if (op == "close") {
            owner.ui().dispatch([&owner, label] { owner.ui().close_window_impl(label); });
            return msg.reply.resolve();
        }
        if (op == "current_monitor") return msg.reply.resolve(monitor_json(owner.ui().window_monitor_impl(label)));

        const window_config config = owner.window_config_of(label).value_or(window_config{});
        if (op == "is_closable") return msg.reply.resolve(config.closable);
        if (op == "is_decorated") return msg.reply.resolve(config.decorations);
        if (op == "is_resizable") return msg.reply.resolve(config.resizable);
        if (op == "is_maximizable") return msg.reply.resolve(config.maximizable);
        if (op == "is_minimizable") return msg.reply.resolve(config.minimizable);
        if (op == "is_enabled") return msg.reply.resolve(true);

        const auto state = owner.ui().window_state_impl(label);
        if (!state) throw call_error("There is no window labelled '" + label + "'");
        if (op == "title") return msg.reply.resolve(config.title);
        if (op == "theme") return msg.reply.resolve(state->dark_theme ? "dark" : "light");
        if (op == "scale_factor") return msg.reply.resolve(state->scale_factor);
        if (op == "is_visible") return msg.reply.resolve(state->visible);
        if (op == "is_fullscreen") return msg.reply.resolve(state->fullscreen);
        if (op == "is_focused") return msg.reply.resolve(state->focused);
        if (op == "is_maximized") return msg.reply.resolve(state->maximized);
        if (op == "is_minimized") return msg.reply.resolve(state->minimized);
        if (op == "inner_size") return msg.reply.resolve(json{{"width", state->inner_width}, {"height", state->inner_height}});
        if (op == "outer_size") return msg.reply.resolve(json{{"width", state->outer_width}, {"height", state->outer_height}});
        if (op == "inner_position") return msg.reply.resolve(json{{"x", state->inner_x}, {"y", state->inner_y}});
        if (op == "outer_position") return msg.reply.resolve(json{{"x", state->outer_x}, {"y", state->outer_y}});
        msg.reply.reject("Command " + msg.name + " not found");
    }
};

class webview_service final : public service {
public:
    std::string_view name() const override { return "webview"; }
    void call(app& owner, std::string_view op, invoke_message& msg) override {
        const json& a = msg.args;
        const std::string& n = msg.name;
        if (op == "create_webview") {
            webview_spec spec;
            spec.window = require_string(a, "window", n);
            spec.label = require_string(a, "label", n);
            static const json empty = json::object();
            const json* options = optional_object(a, "options", n);
            const json& o = options ? *options : empty;
            spec.url = require_string(o, "url", n);
            spec.x = optional_number(o, "x", n).value_or(0);
            spec.y = optional_number(o, "y", n).value_or(0);
            spec.width = require_number(o, "width", n);
            spec.height = require_number(o, "height", n);
            spec.accept_first_mouse = optional_bool(o, "acceptFirstMouse", n).value_or(false);
            if (spec.width <= 0 || spec.height <= 0) throw call_error("Webview size must be positive '" + spec.label + "'");
            owner.request_webview(std::move(spec));
            return msg.reply.resolve();
        }
        if (op == "get_all_webviews") {
            json list = json::array();
            for (const auto& w : owner.webviews()) list.push_back(json{{"label", w.label}, {"window", w.window}});
            return msg.reply.resolve(list);
        }
        const std::string label = optional_string(a, "label", n).value_or(msg.caller.webview);
        const auto info = owner.find_webview(label);
        if (!info) throw call_error("There is no webview labelled '" + label + "'");
        if (op == "webview_position") return msg.reply.resolve(json{{"x", info->x}, {"y", info->y}});
        if (op == "webview_size") {
            if (info->fills_window) {
                const auto state = owner.ui().window_state_impl(info->window);
                const double scale = state && state->scale_factor > 0 ? state->scale_factor : 1;
                return msg.reply.resolve(json{{"width", state ? state->inner_width / scale : 0},
                                              {"height", state ? state->inner_height / scale : 0}});
            }
            return msg.reply.resolve(json{{"width", info->width}, {"height", info->height}});
        }
        msg.reply.reject("Command " + msg.name + " not found");
    }
};

class process_service final : public service {
public:
    std::string_view name() const override { return "process"; }
    void call(app& owner, std::string_view op, invoke_message& msg) override {
        if (op == "exit") {
            const int code = static_cast<int>(optional_number(msg.args, "code", msg.name).value_or(0));
            msg.reply.resolve();
            owner.quit(code);
            return;
        }
        if (op == "restart") {
            msg.reply.resolve();
            owner.ui().dispatch([] { ::execl("/proc/self/exe", "/proc/self/exe", static_cast<char*>(nullptr)); });
            return;
        }
        msg.reply.reject("Command " + msg.name + " not found");
    }
};

}  // namespace

std::unique_ptr<service> make_app_service() { return std::make_unique<app_service>(); }
std::unique_ptr<service> make_event_service() { return std::make_unique<event_service>(); }
std::unique_ptr<service> make_path_service() { return std::make_unique<path_service>(); }
std::unique_ptr<service> make_window_service() { return std::make_unique<window_service>(); }
std::unique_ptr<service> make_webview_service() { return std::make_unique<webview_service>(); }
std::unique_ptr<service> make_process_service() { return std::make_unique<process_service>(); }

}  // namespace shell
