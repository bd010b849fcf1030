// The services' dispatch tables against the names the bridge knows: a handler whose name is not
// known could never be reached (the app answers "not found" first), and a known operation is
// either handled by its service or one of those this shell answers "not supported" for.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "shell/operations.h"
#include "shell/service_table.h"
#include "test_support.h"

namespace {

// Every service the kiosk registers: the core's own and the three its host adds.
std::vector<std::unique_ptr<shell::service>> all_services() {
    auto services = shell::make_core_services();
    for (auto& s : shell_test::host_services()) services.push_back(std::move(s));
    return services;
}

// Known operations that this shell does not carry out: a page granted one of them is answered
// "Command {name} is not supported by this shell". Whole services without a table here are named
// by their service alone.
const std::set<std::string> services_not_built = {"image", "menu", "resources", "tray"};
const std::set<std::string> operations_not_built = {
    "fs.create", "fs.fstat", "fs.ftruncate", "fs.open", "fs.read", "fs.read_text_file_lines",
    "fs.read_text_file_lines_next", "fs.seek", "fs.unwatch", "fs.watch", "fs.write",
    "updater.download", "updater.install",
    "webview.internal_toggle_devtools", "webview.webview_close", "webview.reparent", "webview.set_webview_size",
    "webview.set_webview_position", "webview.set_webview_focus", "webview.webview_show", "webview.webview_hide",
    "webview.set_webview_zoom",
    "window.cursor_position", "window.internal_toggle_maximize", "window.monitor_from_point", "window.destroy",
    "window.center", "window.maximize", "window.minimize", "window.unmaximize", "window.unminimize",
    "window.set_focus", "window.set_title", "window.set_size", "window.set_position", "window.set_fullscreen",
    "window.set_always_on_top", "window.set_decorations", "window.set_resizable", "window.set_skip_taskbar",
    "window.set_icon", "window.start_dragging",
};

std::pair<std::string, std::string> split(std::string_view full) {
    const auto dot = full.find('.');
    return {std::string(full.substr(0, dot)), std::string(full.substr(dot + 1))};
}

TEST(service_tables, every_handler_has_a_known_name_and_no_name_has_two) {
    std::set<std::string> service_names;
    for (const auto& s : all_services()) {
        EXPECT_TRUE(service_names.insert(std::string(s->name())).second) << "two services named " << s->name();
        const auto names = s->operations();
        EXPECT_FALSE(names.empty()) << s->name();
        std::set<std::string_view> seen;
        for (const auto op : names) {
            const std::string full = std::string(s->name()) + "." + std::string(op);
            EXPECT_TRUE(shell::is_known_operation(full)) << full << " has a handler but no known name";
            EXPECT_TRUE(seen.insert(op).second) << full << " has two handlers";
            EXPECT_TRUE(s->handles(op)) << full;
        }
    }
}

TEST(service_tables, every_known_operation_is_handled_or_listed_as_not_built) {
    std::map<std::string, std::unique_ptr<shell::service>> by_name;
    for (auto& s : all_services()) by_name.emplace(std::string(s->name()), std::move(s));
    for (const auto known : shell::known_operations) {
        const auto [service, op] = split(known);
        const auto it = by_name.find(service);
        const bool handled = it != by_name.end() && it->second->handles(op);
        const bool not_built = services_not_built.contains(service) || operations_not_built.contains(std::string(known));
        EXPECT_NE(handled, not_built) << known << (handled ? " is handled but listed as not built"
                                                           : " has no handler and is not listed as not built");
        EXPECT_FALSE(services_not_built.contains(service) && it != by_name.end()) << service << " exists";
    }
    for (const auto& name : operations_not_built) EXPECT_TRUE(shell::is_known_operation(name)) << name;
}

// Operation names come from pages: only the exact text of a row is handled.
TEST(service_tables, handles_only_the_exact_name_of_a_row) {
    const auto services = shell::make_core_services();
    const auto& path = *std::find_if(services.begin(), services.end(), [](const auto& s) { return s->name() == "path"; });
    const struct {
        const char* op;
        bool handled;
    } cases[] = {
        {"join", true},   {"resolve_directory", true}, {"Join", false},    {"join ", false}, {" join", false},
        {"", false},      {"path.join", false},        {"joi", false},     {"joinx", false}, {".join", false},
        {"exists", false},
    };
    for (const auto& c : cases) EXPECT_EQ(path->handles(c.op), c.handled) << "'" << c.op << "'";
    EXPECT_FALSE(path->handles(std::string_view("join\0", 5)));
}

}  // namespace
