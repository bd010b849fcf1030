#pragma once
// Every service operation the bridge knows by name ("service.operation"): the names a permission
// table may grant, and the only ones the context generator accepts in a capability file. A call of
// any other dotted name is answered "not found". Which of these this shell carries out is not
// recorded here: each service's own dispatch table tells (service::handles), and a known operation
// that no registered service handles is answered "not supported".
#include <string_view>

namespace shell {

inline constexpr std::string_view known_operations[] = {
    "app.name", "app.version", "app.shell_version",
    "event.emit", "event.emit_to", "event.listen", "event.unlisten",
    "fs.copy_file", "fs.create", "fs.exists", "fs.fstat", "fs.ftruncate", "fs.lstat", "fs.mkdir", "fs.open",
    "fs.read", "fs.read_dir", "fs.read_file", "fs.read_text_file", "fs.read_text_file_lines",
    "fs.read_text_file_lines_next", "fs.remove", "fs.rename", "fs.seek", "fs.size", "fs.stat", "fs.truncate",
    "fs.unwatch", "fs.watch", "fs.write", "fs.write_file", "fs.write_text_file",
    "image.from_bytes", "image.from_path", "image.new", "image.rgba", "image.size",
    "menu.append", "menu.create_default", "menu.get", "menu.insert", "menu.is_checked", "menu.is_enabled",
    "menu.items", "menu.new", "menu.popup", "menu.prepend", "menu.remove", "menu.remove_at",
    "menu.set_accelerator", "menu.set_as_app_menu", "menu.set_as_help_menu_for_nsapp",
    "menu.set_as_window_menu", "menu.set_as_windows_menu_for_nsapp", "menu.set_checked", "menu.set_enabled",
    "menu.set_icon", "menu.set_text", "menu.text",
    "path.basename", "path.dirname", "path.extname", "path.is_absolute", "path.join", "path.normalize",
    "path.resolve", "path.resolve_directory",
    "process.exit", "process.restart",
    "resources.close",
    "tray.get_by_id", "tray.new", "tray.remove_by_id", "tray.set_icon", "tray.set_icon_as_template",
    "tray.set_menu", "tray.set_show_menu_on_left_click", "tray.set_temp_dir_path", "tray.set_title",
    "tray.set_tooltip", "tray.set_visible",
    "updater.check", "updater.download", "updater.download_and_install", "updater.install",
    "webview.create_webview", "webview.get_all_webviews", "webview.internal_toggle_devtools",
    "webview.webview_position", "webview.webview_size", "webview.webview_close", "webview.reparent",
    "webview.set_webview_size", "webview.set_webview_position", "webview.set_webview_focus",
    "webview.webview_show", "webview.webview_hide", "webview.set_webview_zoom",
    "window.available_monitors", "window.create", "window.current_monitor", "window.cursor_position",
    "window.get_all_windows", "window.hide", "window.inner_position", "window.inner_size",
    "window.internal_toggle_maximize", "window.is_closable", "window.is_decorated", "window.is_enabled",
    "window.is_focused", "window.is_fullscreen", "window.is_maximizable", "window.is_maximized",
    "window.is_minimizable", "window.is_minimized", "window.is_resizable", "window.is_visible",
    "window.monitor_from_point", "window.outer_position", "window.outer_size", "window.primary_monitor",
    "window.scale_factor", "window.show", "window.theme", "window.title", "window.close", "window.destroy",
    "window.center", "window.maximize", "window.minimize", "window.unmaximize", "window.unminimize",
    "window.set_focus", "window.set_title", "window.set_size", "window.set_position", "window.set_fullscreen",
    "window.set_always_on_top", "window.set_decorations", "window.set_resizable", "window.set_skip_taskbar",
    "window.set_icon", "window.start_dragging",
};

constexpr bool is_known_operation(std::string_view name) {
    for (const auto known : known_operations)
        if (known == name) return true;
    return false;
}

}  // namespace shell
