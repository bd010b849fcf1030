// The core services: app, event, path, window, webview; and process control.
#include <cctype>
#include <climits>
#include <filesystem>

#include "shell/app.h"
#include "shell/args.h"
#include "shell/path_text.h"
#include "shell/service_table.h"

namespace shell {

using nlohmann::json;

// The characters are read as unsigned because isalnum is undefined for negative values, which
// bytes above 127 would be where char is signed.
bool valid_event_name(std::string_view event) {
    if (event.empty()) return false;
    for (unsigned char c : event)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '/' && c != ':') return false;
    return true;
}

namespace {

// One element that is not a string refuses the entire list; an empty array is accepted and gives
// an empty list.
std::vector<std::string> string_list(const json& args, std::string_view key, std::string_view command) {
    const json& list = require_array(args, key, command);
    std::vector<std::string> out;
    for (const auto& item : list) {
        if (!item.is_string()) throw call_error(invalid_args_text(key, command, invalid_type_text(item, "a string")));
        out.push_back(item.get<std::string>());
    }
    return out;
}

// A template so that whole pixel counts stay JSON integers while fractional sizes stay fractional.
template <class T>
json size_json(T width, T height) {
    return json{{"width", width}, {"height", height}};
}

template <class T>
json position_json(T x, T y) {
    return json{{"x", x}, {"y", y}};
}

json monitor_json(const std::optional<monitor>& m) {
    // No monitor is an ordinary answer, sent to the page as null.
    if (!m) return nullptr;
    return json{{"name", m->name},
                {"size", size_json(m->width, m->height)},
                {"position", position_json(m->x, m->y)},
                {"scaleFactor", m->scale_factor}};
}

constexpr operation<plain_handler> app_operations[] = {
    {"name", [](app& owner, invoke_message& msg) { msg.reply.resolve(owner.context().identity.product_name); }},
    {"version", [](app& owner, invoke_message& msg) { msg.reply.resolve(owner.context().identity.version); }},
    {"shell_version", [](app&, invoke_message& msg) { msg.reply.resolve(std::string(shell_version)); }},
};

// Shared by listening, unlistening and emitting, so a name refused for one is refused for all of
// them.
std::string event_arg(const json& args, std::string_view command) {
    std::string event = require_string(args, "event", command);
    if (!valid_event_name(event))
        throw call_error("Event names may hold only letters, digits and - / : _ '" + event + "'");
    return event;
}

// `emit` to every listening web view, `emit_to` to one web view or window.
void emit_event(app& owner, invoke_message& msg, bool targeted) {
    // `target` is read only for `emit_to`; a stray one in an `emit` call is ignored.
    const std::string target = targeted ? require_string(msg.args, "target", msg.name) : "";
    const std::string event = event_arg(msg.args, msg.name);
    // A missing payload is delivered as JSON null, so listeners still receive the event.
    const json payload = msg.args.is_object() && msg.args.contains("payload") ? msg.args["payload"] : json();
    owner.emit(event, payload, target);
    msg.reply.resolve();
}

constexpr operation<plain_handler> event_operations[] = {
    {"listen",
     [](app& owner, invoke_message& msg) {
         const std::string event = event_arg(msg.args, msg.name);
         // The listener belongs to the calling web view, and the value returned here is what the
         // page passes back as `id` to `unlisten`.
         msg.reply.resolve(owner.add_listener(msg.caller.webview, event));
     }},
    {"unlisten",
     [](app& owner, invoke_message& msg) {
         // The name is validated before the id is looked at, so a malformed name is refused, while
         // an id that fits no listener still resolves.
         const std::string event = event_arg(msg.args, msg.name);
         // An id that is not a whole number a page can hold names no listener: nothing to remove.
         if (const auto id = whole_id(require_number(msg.args, "id", msg.name)))
             owner.remove_listener(msg.caller.webview, event, *id);
         msg.reply.resolve();
     }},
    {"emit", [](app& owner, invoke_message& msg) { emit_event(owner, msg, false); }},
    {"emit_to", [](app& owner, invoke_message& msg) { emit_event(owner, msg, true); }},
};

// The `path` argument of the text operations on one path.
std::string path_arg(const invoke_message& msg) { return require_string(msg.args, "path", msg.name); }

// Apart from `resolve_directory` and `resolve`, these work on the text of their arguments alone.
// None of them consults the file-system scope, because none opens a file.
constexpr operation<plain_handler> path_operations[] = {
    {"resolve_directory",
     [](app& owner, invoke_message& msg) {
         const std::string directory = require_string(msg.args, "directory", msg.name);
         const std::filesystem::path* folder = base_folder(owner.dirs(), directory);
         if (!folder) throw call_error("Unknown base folder '" + directory + "'");
         msg.reply.resolve(folder->string());
     }},
    {"join",
     [](app&, invoke_message& msg) { msg.reply.resolve(path_text::join(string_list(msg.args, "paths", msg.name))); }},
    {"resolve",
     [](app&, invoke_message& msg) {
         std::error_code ec;
         const auto cwd = std::filesystem::current_path(ec);
         // The working folder can be unavailable, for instance after it was deleted; the root then
         // takes its place so that the result is still absolute.
         msg.reply.resolve(path_text::resolve(string_list(msg.args, "paths", msg.name), ec ? "/" : cwd.string()));
     }},
    {"normalize", [](app&, invoke_message& msg) { msg.reply.resolve(path_text::normalize(path_arg(msg))); }},
    {"dirname", [](app&, invoke_message& msg) { msg.reply.resolve(path_text::dirname(path_arg(msg))); }},
    {"basename",
     [](app&, invoke_message& msg) {
         const std::string path = path_arg(msg);
         // The temporary string from value_or lives until the end of this statement, long enough
         // for the view that basename takes. Without `ext` nothing is stripped.
         msg.reply.resolve(path_text::basename(path, optional_string(msg.args, "ext", msg.name).value_or("")));
     }},
    {"extname", [](app&, invoke_message& msg) { msg.reply.resolve(path_text::extname(path_arg(msg))); }},
    {"is_absolute", [](app&, invoke_message& msg) { msg.reply.resolve(path_text::is_absolute(path_arg(msg))); }},
};

// The window a call names with `label`, the calling window without it; refused when there is none.
std::string target_window(app& owner, const invoke_message& msg) {
    // Without a `label` argument the call concerns the window it came from.
    std::string label = optional_string(msg.args, "label", msg.name).value_or(msg.caller.window);
    if (!owner.has_window(label)) throw call_error("There is no window labelled '" + label + "'");
    return label;
}

// What the target window was created with.
window_config config_of(app& owner, const invoke_message& msg) {
    // When the application has no configuration for the window, the defaults of window_config are
    // the answer instead of an error.
    return owner.window_config_of(target_window(owner, msg)).value_or(window_config{});
}

// The target window's configuration and its state as the toolkit reports it now.
struct window_facts {
    window_config config;
    window_state state;
};

// Joins two sources: the configuration kept by the application and the live state kept by the
// toolkit.
window_facts facts_of(app& owner, const invoke_message& msg) {
    const std::string label = target_window(owner, msg);
    window_config config = owner.window_config_of(label).value_or(window_config{});
    const auto state = owner.ui().window_state_impl(label);
    // The application may know a label for which the toolkit reports no state; the caller then
    // gets the same refusal as for an unknown label.
    if (!state) throw call_error("There is no window labelled '" + label + "'");
    return {std::move(config), *state};
}

// Takes `label` from the call itself and everything else from the optional `options` object,
// filling in defaults. All arguments are read and checked before the request is made, so a wrong
// type creates nothing.
void create_window(app& owner, invoke_message& msg) {
    const json& a = msg.args;
    const std::string& n = msg.name;
    window_config c;
    c.label = require_string(a, "label", n);
    // Stands in for absent options so that the lines below need no second route. It is static
    // because `o` refers to it.
    static const json empty = json::object();
    const json* options = optional_object(a, "options", n);
    const json& o = options ? *options : empty;
    c.title = optional_string(o, "title", n).value_or("");
    c.url = optional_string(o, "url", n).value_or("");
    // The position stays optional: a missing coordinate is passed on as missing, not as 0.
    c.x = optional_number(o, "x", n);
    c.y = optional_number(o, "y", n);
    // The default applies only when the value is absent; an explicit 0 is kept and refused below.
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
    // Comes before the move, as the message needs the label.
    if (c.width <= 0 || c.height <= 0) throw call_error("Window size must be positive '" + c.label + "'");
    // `c` is moved from here and must not be read afterwards.
    owner.request_window(std::move(c));
    msg.reply.resolve();
}

void set_window_visible(app& owner, invoke_message& msg, bool visible) {
    const std::string label = target_window(owner, msg);
    // The label is captured by value because the task may run after this function has returned;
    // `owner` is captured by reference and has to outlive the task. The reply confirms the
    // request, not that the window has changed.
    owner.ui().dispatch([&owner, label, visible] { owner.ui().set_window_visible_impl(label, visible); });
    msg.reply.resolve();
}

// The entries fall into three kinds: changes handed to the toolkit through dispatch, answers from
// the creation-time configuration (config_of), and answers from the live state (facts_of). A
// property that can change after creation belongs with facts_of, since config_of would go on
// giving the initial value.
constexpr operation<plain_handler> window_operations[] = {
    {"create", create_window},
    {"get_all_windows", [](app& owner, invoke_message& msg) { msg.reply.resolve(owner.window_labels()); }},
    {"available_monitors",
     [](app& owner, invoke_message& msg) {
         json list = json::array();
         // monitor_json takes an optional, into which each monitor converts, so a list element has
         // the same shape as the single-monitor answers.
         for (const auto& m : owner.ui().monitors_impl()) list.push_back(monitor_json(m));
         msg.reply.resolve(list);
     }},
    {"primary_monitor",
     [](app& owner, invoke_message& msg) { msg.reply.resolve(monitor_json(owner.ui().primary_monitor_impl())); }},
    {"show", [](app& owner, invoke_message& msg) { set_window_visible(owner, msg, true); }},
    {"hide", [](app& owner, invoke_message& msg) { set_window_visible(owner, msg, false); }},
    {"close",
     [](app& owner, invoke_message& msg) {
         const std::string label = target_window(owner, msg);
         // Queued in the same way as showing and hiding, with a copy of the label, and answered
         // without waiting for the window to close.
         owner.ui().dispatch([&owner, label] { owner.ui().close_window_impl(label); });
         msg.reply.resolve();
     }},
    {"current_monitor",
     [](app& owner, invoke_message& msg) {
         const std::string label = target_window(owner, msg);
         // Answers null when the toolkit names no monitor for the window.
         msg.reply.resolve(monitor_json(owner.ui().window_monitor_impl(label)));
     }},
    {"is_closable", [](app& owner, invoke_message& msg) { msg.reply.resolve(config_of(owner, msg).closable); }},
    {"is_decorated", [](app& owner, invoke_message& msg) { msg.reply.resolve(config_of(owner, msg).decorations); }},
    {"is_resizable", [](app& owner, invoke_message& msg) { msg.reply.resolve(config_of(owner, msg).resizable); }},
    {"is_maximizable", [](app& owner, invoke_message& msg) { msg.reply.resolve(config_of(owner, msg).maximizable); }},
    {"is_minimizable", [](app& owner, invoke_message& msg) { msg.reply.resolve(config_of(owner, msg).minimizable); }},
    {"is_enabled",
     [](app& owner, invoke_message& msg) {
         // Called only for its refusal: an unknown label must fail here and not be answered with
         // true.
         target_window(owner, msg);
         msg.reply.resolve(true);
     }},
    {"title", [](app& owner, invoke_message& msg) { msg.reply.resolve(facts_of(owner, msg).config.title); }},
    {"theme",
     [](app& owner, invoke_message& msg) { msg.reply.resolve(facts_of(owner, msg).state.dark_theme ? "dark" : "light"); }},
    {"scale_factor", [](app& owner, invoke_message& msg) { msg.reply.resolve(facts_of(owner, msg).state.scale_factor); }},
    {"is_visible", [](app& owner, invoke_message& msg) { msg.reply.resolve(facts_of(owner, msg).state.visible); }},
    {"is_fullscreen", [](app& owner, invoke_message& msg) { msg.reply.resolve(facts_of(owner, msg).state.fullscreen); }},
    {"is_focused", [](app& owner, invoke_message& msg) { msg.reply.resolve(facts_of(owner, msg).state.focused); }},
    {"is_maximized", [](app& owner, invoke_message& msg) { msg.reply.resolve(facts_of(owner, msg).state.maximized); }},
    {"is_minimized", [](app& owner, invoke_message& msg) { msg.reply.resolve(facts_of(owner, msg).state.minimized); }},
    {"inner_size",
     [](app& owner, invoke_message& msg) {
         // One snapshot supplies both numbers, so they belong together. They are passed on as the
         // toolkit reports them, without the division by the scale factor that `webview_size`
         // does.
         const window_state s = facts_of(owner, msg).state;
         msg.reply.resolve(size_json(s.inner_width, s.inner_height));
     }},
    {"outer_size",
     [](app& owner, invoke_message& msg) {
         const window_state s = facts_of(owner, msg).state;
         msg.reply.resolve(size_json(s.outer_width, s.outer_height));
     }},
    {"inner_position",
     [](app& owner, invoke_message& msg) {
         // The inner position is that of the content area in the toolkit's state, and the next
         // entry gives the outer one; each is read from a single snapshot.
         const window_state s = facts_of(owner, msg).state;
         msg.reply.resolve(position_json(s.inner_x, s.inner_y));
     }},
    {"outer_position",
     [](app& owner, invoke_message& msg) {
         const window_state s = facts_of(owner, msg).state;
         msg.reply.resolve(position_json(s.outer_x, s.outer_y));
     }},
};

// Differs from create_window in what it insists on: `url`, `width` and `height` are required, and
// only the position and the first-mouse flag have defaults.
void create_webview(app& owner, invoke_message& msg) {
    const json& a = msg.args;
    const std::string& n = msg.name;
    webview_spec spec;
    spec.window = require_string(a, "window", n);
    spec.label = require_string(a, "label", n);
    static const json empty = json::object();
    const json* options = optional_object(a, "options", n);
    // If `options` is absent the empty object is used, so the call is refused at the missing `url`
    // below.
    const json& o = options ? *options : empty;
    spec.url = require_string(o, "url", n);
    // A missing position means the origin, whereas create_window keeps it open.
    spec.x = optional_number(o, "x", n).value_or(0);
    spec.y = optional_number(o, "y", n).value_or(0);
    spec.width = require_number(o, "width", n);
    spec.height = require_number(o, "height", n);
    spec.accept_first_mouse = optional_bool(o, "acceptFirstMouse", n).value_or(false);
    // Checked before the request, so a zero or negative size never reaches the application; the
    // label is still readable because the move comes after.
    if (spec.width <= 0 || spec.height <= 0) throw call_error("Webview size must be positive '" + spec.label + "'");
    owner.request_webview(std::move(spec));
    msg.reply.resolve();
}

// The web view a call names with `label`, the calling one without it; refused when there is none.
webview_info target_webview(app& owner, const invoke_message& msg) {
    const std::string label = optional_string(msg.args, "label", msg.name).value_or(msg.caller.webview);
    auto info = owner.find_webview(label);
    if (!info) throw call_error("There is no webview labelled '" + label + "'");
    // Moves the value out of the local optional; returning `*info` alone would copy it.
    return std::move(*info);
}

constexpr operation<plain_handler> webview_operations[] = {
    {"create_webview", create_webview},
    {"get_all_webviews",
     [](app& owner, invoke_message& msg) {
         json list = json::array();
         // Only the label and the owning window are given; position and size have their own
         // operations.
         for (const auto& w : owner.webviews()) list.push_back(json{{"label", w.label}, {"window", w.window}});
         msg.reply.resolve(list);
     }},
    {"webview_position",
     [](app& owner, invoke_message& msg) {
         const webview_info info = target_webview(owner, msg);
         msg.reply.resolve(position_json(info.x, info.y));
     }},
    {"webview_size",
     [](app& owner, invoke_message& msg) {
         const webview_info info = target_webview(owner, msg);
         // A web view that fills its window has the window's size, so the live inner size is used
         // and not the one in `info`.
         if (info.fills_window) {
             const auto state = owner.ui().window_state_impl(info.window);
             // The inner size is divided by the scale: 1600 at scale 2 is reported as 800. A
             // missing or non-positive scale counts as 1, which rules out a division by zero.
             const double scale = state && state->scale_factor > 0 ? state->scale_factor : 1;
             // Without a window state the size is reported as 0 by 0 and the call does not fail.
             return msg.reply.resolve(size_json(state ? state->inner_width / scale : 0.0,
                                                state ? state->inner_height / scale : 0.0));
         }
         msg.reply.resolve(size_json(info.width, info.height));
     }},
};

constexpr operation<plain_handler> process_operations[] = {
    {"exit",
     [](app& owner, invoke_message& msg) {
         // A code no int can hold (1e300) would be undefined to convert: it ends the process with 1.
         const double asked = optional_number(msg.args, "code", msg.name).value_or(0);
         // Both comparisons are false for NaN, so it also ends up as 1. The fraction is cut off,
         // so 2.7 becomes 2, and the strict bounds send INT_MAX and INT_MIN themselves to 1.
         const int code = asked > INT_MIN && asked < INT_MAX ? static_cast<int>(asked) : 1;
         // Resolved before quit, so that the answer is handed over while the application is still
         // running.
         msg.reply.resolve();
         owner.quit(code);
     }},
    {"restart",
     [](app& owner, invoke_message& msg) {
         // Has to come before the dispatch: a successful exec replaces the process, and nothing
         // after it would run.
         msg.reply.resolve();
         // `/proc/self/exe` is Linux's link to the running program, so the restart does not depend
         // on the working folder or PATH. The process id stays the same, and the command line of
         // the first start is not passed on.
         owner.ui().dispatch([] { ::execl("/proc/self/exe", "/proc/self/exe", static_cast<char*>(nullptr)); });
     }},
};

// Uniqueness is needed only within a table, because each table is served under its own service
// name; a repeated name stops the build.
static_assert(has_unique_names(app_operations) && has_unique_names(event_operations) &&
              has_unique_names(path_operations) && has_unique_names(window_operations) &&
              has_unique_names(webview_operations) && has_unique_names(process_operations));

}  // namespace

// Rejects the reply directly and does not throw, so it can be called where no handler is running.
void reject_unknown_operation(const invoke_message& msg) { msg.reply.reject("Command " + msg.name + " not found"); }

// The first argument is the name under which a table is served. The tables are constants, so
// calling this again builds new service objects over the same entries. Process control is not in
// the list and has to be added through make_process_service.
std::vector<std::unique_ptr<service>> make_core_services() {
    std::vector<std::unique_ptr<service>> services;
    services.push_back(std::make_unique<table_service>("app", app_operations));
    services.push_back(std::make_unique<table_service>("event", event_operations));
    services.push_back(std::make_unique<table_service>("path", path_operations));
    services.push_back(std::make_unique<table_service>("window", window_operations));
    services.push_back(std::make_unique<table_service>("webview", webview_operations));
    return services;
}

// Kept apart from the core list, so that exit and restart exist only where the caller adds this
// service.
std::unique_ptr<service> make_process_service() {
    return std::make_unique<table_service>("process", process_operations);
}

}  // namespace shell
