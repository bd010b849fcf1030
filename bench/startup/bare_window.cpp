// The yardstick of the start-up benchmarks: a bare WebKitGTK window that loads the same page from a
// custom scheme (files read from a folder) and says "BENCH-READY" when the page's first script runs,
// or, with --ready-on-load, when the page's own load event has fired (for a page that does not say so
// itself). The web view's "load finished" signal is no stand-in for that: it comes some 80 ms into the
// navigation, before the page's module scripts have run (the page's load event some 450 ms later).
//   bench_bare_window [--ready-on-load] <page folder>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string folder;

const char* mime_type_of(const std::string& path) {
    const auto ext = std::filesystem::path(path).extension().string();
    if (ext == ".js" || ext == ".mjs") return "text/javascript";
    if (ext == ".css") return "text/css";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".png") return "image/png";
    if (ext == ".json") return "application/json";
    if (ext == ".woff2") return "font/woff2";
    if (ext == ".ttf") return "font/ttf";
    return "text/html";
}

void say_ready() {
    std::fprintf(stderr, "BENCH-READY\n");
    std::fflush(stderr);
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/") path = "/index.html";
    std::ifstream in(folder + path, std::ios::binary);
    if (!in) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    std::ostringstream body;
    body << in.rdbuf();
    auto* text = new std::string(std::move(body).str());
    GBytes* bytes = g_bytes_new_with_free_func(text->data(), text->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, text);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)), mime_type_of(path));
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    const bool ready_on_load = argc >= 3 && std::string(argv[1]) == "--ready-on-load";
    if (argc < 2 || (argc >= 3 && !ready_on_load)) {
        std::fprintf(stderr, "usage: bench_bare_window [--ready-on-load] <page folder>\n");
        return 2;
    }
    folder = argv[argc - 1];
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_new();
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "app");
    webkit_web_context_register_uri_scheme(context, "app", on_request, nullptr, nullptr);
    WebKitSettings* settings = webkit_settings_new();
    if (!std::filesystem::exists("/dev/dri"))
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "bench");
    g_signal_connect(content, "script-message-received::bench", G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
                         say_ready();
                     }), nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    if (!monitor) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
    if (monitor) {
        GdkRectangle g;
        gdk_monitor_get_geometry(monitor, &g);
        gtk_window_move(GTK_WINDOW(window), g.x, g.y);
        gtk_window_set_default_size(GTK_WINDOW(window), g.width, g.height);
    }
    gtk_window_fullscreen(GTK_WINDOW(window));
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, "settings", settings, nullptr));
    gtk_container_add(GTK_CONTAINER(window), view);
    if (ready_on_load) {
        WebKitUserScript* on_load = webkit_user_script_new(
            "addEventListener('load', () => webkit.messageHandlers.bench.postMessage('load'), { once: true });",
            WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, on_load);
        webkit_user_script_unref(on_load);
    }
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "app://localhost/index.html");
    gtk_main();
    return 0;
}
