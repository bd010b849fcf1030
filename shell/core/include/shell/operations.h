#pragma once
// Every service operation this shell knows, as the bridge names it ("service.operation").
// Operations the permission table may grant must be known here; the table generator checks it.
#include <array>
#include <string_view>

namespace shell {

struct known_operation {
    std::string_view name;
    bool implemented;
};

inline constexpr known_operation known_operations[] = {
    {"app.name", true}, {"app.version", true}, {"app.shell_version", true},
    {"event.emit", true}, {"event.emit_to", true}, {"event.listen", true}, {"event.unlisten", true},
    {"fs.copy_file", true}, {"fs.create", false}, {"fs.exists", true}, {"fs.fstat", false},
    {"fs.ftruncate", false}, {"fs.lstat", true}, {"fs.mkdir", true}, {"fs.open", false},
    {"fs.read", false}, {"fs.read_dir", true}, {"fs.read_file", true}, {"fs.read_text_file", true},
    {"fs.read_text_file_lines", false}, {"fs.read_text_file_lines_next", false}, {"fs.remove", true},
    {"fs.rename", true}, {"fs.seek", false}, {"fs.size", true}, {"fs.stat", true},
    {"fs.truncate", true}, {"fs.unwatch", false}, {"fs.watch", false}, {"fs.write", false},
    {"fs.write_file", true}, {"fs.write_text_file", true},
    {"image.from_bytes", false}, {"image.from_path", false}, {"image.new", false}, {"image.rgba", false},
    {"image.size", false},
    {"menu.append", false}, {"menu.create_default", false}, {"menu.get", false}, {"menu.insert", false},
    {"menu.is_checked", false}, {"menu.is_enabled", false}, {"menu.items", false}, {"menu.new", false},
    {"menu.popup", false}, {"menu.prepend", false}, {"menu.remove", false}, {"menu.remove_at", false},
    {"menu.set_accelerator", false}, {"menu.set_as_app_menu", false},
    {"menu.set_as_help_menu_for_nsapp", false}, {"menu.set_as_window_menu", false},
    {"menu.set_as_windows_menu_for_nsapp", false}, {"menu.set_checked", false},
    {"menu.set_enabled", false}, {"menu.set_icon", false}, {"menu.set_text", false}, {"menu.text", false},
    {"path.basename", true}, {"path.dirname", true}, {"path.extname", true}, {"path.is_absolute", true},
    {"path.join", true}, {"path.normalize", true}, {"path.resolve", true}, {"path.resolve_directory", true},
    {"process.exit", true}, {"process.restart", true},
    {"resources.close", false},
    {"tray.get_by_id", false}, {"tray.new", false}, {"tray.remove_by_id", false}, {"tray.set_icon", false},
    {"tray.set_icon_as_template", false}, {"tray.set_menu", false},
    {"tray.set_show_menu_on_left_click", false}, {"tray.set_temp_dir_path", false},
    {"tray.set_title", false}, {"tray.set_tooltip", false}, {"tray.set_visible", false},
    {"updater.check", true}, {"updater.download", false}, {"updater.download_and_install", true},
    {"updater.install", false},
    {"webview.create_webview", true}, {"webview.get_all_webviews", true},
    {"webview.internal_toggle_devtools", false}, {"webview.webview_position", true},
    {"webview.webview_size", true}, {"webview.webview_close", false}, {"webview.reparent", false},
    {"webview.set_webview_size", false}, {"webview.set_webview_position", false},
    {"webview.set_webview_focus", false}, {"webview.webview_show", false}, {"webview.webview_hide", false},
    {"webview.set_webview_zoom", false},
    {"window.available_monitors", true}, {"window.create", true}, {"window.current_monitor", true},
    {"window.cursor_position", false}, {"window.get_all_windows", true}, {"window.hide", true},
    {"window.inner_position", true}, {"window.inner_size", true}, {"window.internal_toggle_maximize", false},
    {"window.is_closable", true}, {"window.is_decorated", true}, {"window.is_enabled", true},
    {"window.is_focused", true}, {"window.is_fullscreen", true}, {"window.is_maximizable", true},
    {"window.is_maximized", true}, {"window.is_minimizable", true}, {"window.is_minimized", true},
    {"window.is_resizable", true}, {"window.is_visible", true}, {"window.monitor_from_point", false},
    {"window.outer_position", true}, {"window.outer_size", true}, {"window.primary_monitor", true},
    {"window.scale_factor", true}, {"window.show", true}, {"window.theme", true}, {"window.title", true},
    {"window.close", true}, {"window.destroy", false}, {"window.center", false}, {"window.maximize", false},
    {"window.minimize", false}, {"window.unmaximize", false}, {"window.unminimize", false},
    {"window.set_focus", false}, {"window.set_title", false}, {"window.set_size", false},
    {"window.set_position", false}, {"window.set_fullscreen", false}, {"window.set_always_on_top", false},
    {"window.set_decorations", false}, {"window.set_resizable", false}, {"window.set_skip_taskbar", false},
    {"window.set_icon", false}, {"window.start_dragging", false},
};

// nullptr when the shell knows no such operation.
constexpr const known_operation* find_operation(std::string_view name) {
    for (const auto& op : known_operations)
        if (op.name == name) return &op;
    return nullptr;
}

}  // namespace shell
