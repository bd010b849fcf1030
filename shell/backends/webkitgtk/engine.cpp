// GTK 3 + WebKitGTK 4.1 backend: windows hold a GtkOverlay whose base is the window's own web view
// (or an empty area) and whose overlays are the child web views placed at x, y, width, height.
#include "engine.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace shell::webkitgtk {

namespace {

class engine;

// One record per web view. Signal handlers receive its raw address as user data, so it lives
// behind a unique_ptr in m_webviews and must not move or be freed while those handlers are
// connected.
struct webview_rec {
    engine* owner = nullptr;
    std::string label;
    std::string window;
    bool own_page = false;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    // Gives back the reference that webkit_user_content_manager_new returned; the view holds one
    // of its own. The view is not released here because the GTK container it was added to owns it.
    ~webview_rec() {
        if (content) g_object_unref(content);
    }
};

// One record per top-level window, stored by value in m_windows. A std::map never moves its nodes,
// so the address given to the signal handlers stays good until the entry is erased. A null
// `window` means the widget is gone, and the methods that look a window up by label test for that.
struct window_rec {
    std::string label;
    GtkWidget* window = nullptr;
    GtkWidget* overlay = nullptr;
    GtkWidget* base = nullptr;           // the empty area, until a web view fills the window
    bool closable = true;
    bool fullscreen_requested = false;
    // The last state reported by window-state-event, zero until the first event arrives.
    // window_state_impl reads it for full screen, maximized and minimized.
    GdkWindowState state = GdkWindowState(0);
};

// Keeps a page's pending reply alive until it is answered; released on the UI thread.
struct reply_holder {
    // Both members are references that on_message took for this holder, and the destructor owes
    // one unref for each.
    WebKitScriptMessageReply* reply;
    JSCContext* js;
    ~reply_holder() {
        auto* r = reply;
        auto* j = js;
        // The last copy of the shared holder may go away on another thread, while these objects
        // belong to the UI thread. g_idle_add_full may be called from any thread. The pointers
        // travel in a pair of their own because the holder no longer exists when the callback
        // runs.
        g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
            auto* pair = static_cast<std::pair<WebKitScriptMessageReply*, JSCContext*>*>(data);
            webkit_script_message_reply_unref(pair->first);
            g_object_unref(pair->second);
            delete pair;
            return G_SOURCE_REMOVE;
        }, new std::pair(r, j), nullptr);
    }
};

// Runs a queued function once. G_SOURCE_REMOVE makes GLib drop the source and call
// free_dispatched, so the function must not be deleted here as well. An exception must not leave
// it, since GLib's C code is the caller.
gboolean run_dispatched(gpointer data) {
    auto* fn = static_cast<std::function<void()>*>(data);
    (*fn)();
    return G_SOURCE_REMOVE;
}

// As the source's destroy notify this also frees a function whose source is removed before it ran.
void free_dispatched(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// Owns the WebKit context, the two settings objects and the records of windows and web views.
// Calls that name a window or view look its label up in the maps, and signal handlers come back
// through a record or the engine pointer and pass page loads, messages and closed windows on to
// m_app. GTK and WebKit objects are touched on the UI thread; dispatch is the way in from
// elsewhere.
class engine final : public backend {
public:
    // Expects GTK to be initialised. The web data is moved first, before a data manager is created
    // on dirs.web_data. The app is not known yet, so m_app stays null until attach.
    engine(const app_dirs& dirs, bool automation, const identity& id) : m_automation(automation) {
        move_web_data_out_of_app_data(dirs);
        const std::string data = dirs.web_data.string();
        const std::string cache = (dirs.app_cache / "webview").string();
        WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        // The context takes its own reference on the manager, so the unref that follows leaves the
        // context as its owner.
        m_context = webkit_web_context_new_with_website_data_manager(manager);
        g_object_unref(manager);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_context);
        // Registered before a page can load. As a secure scheme, app: content does not count as
        // mixed content inside an HTTPS page; as a CORS-enabled one, it can be the target of
        // cross-origin requests.
        webkit_security_manager_register_uri_scheme_as_secure(security, "app");
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
        // The handler gets a raw pointer to the engine with no destroy notify, so the engine has
        // to live as long as requests can come in.
        webkit_web_context_register_uri_scheme(m_context, "app", &engine::on_app_request, this, nullptr);
#ifdef VELTRANO_AUTOMATION
        // Name and version are copied now because on_automation_started needs them later, when a
        // session begins and the identity passed in here may be gone.
        if (m_automation) {
            m_automation_name = id.product_name;
            m_automation_version = id.version;
            webkit_web_context_set_automation_allowed(m_context, TRUE);
            g_signal_connect(m_context, "automation-started", G_CALLBACK(&engine::on_automation_started), this);
        }
#else
        (void)id;
#endif

        m_settings = make_settings();
        // An own page only ever navigates to load itself afresh and is never gone back to. Kept in the
        // back/forward cache, the page it left would be frozen mid-work, an unfinished IndexedDB
        // transaction included, whose lock the next page then waits for forever (the sign-in client's
        // store after Logout). Without the cache the left page is torn down, its transactions with it.
        m_own_page_settings = make_settings();
        webkit_settings_set_enable_page_cache(m_own_page_settings, FALSE);
    }

    // Returns a new reference that the caller owns. Both kinds of page start from the same values,
    // so a setting meant for both belongs here and one for own pages belongs in the constructor.
    static WebKitSettings* make_settings() {
        WebKitSettings* settings = webkit_settings_new();
        webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        // Without a GPU render node (a bare X server such as Xvfb, a virtual machine) the accelerated
        // compositor paints nothing: draw in software there.
        if (!std::filesystem::exists("/dev/dri"))
            webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        return settings;
    }

    // Handlers are disconnected before the maps are destroyed, since they hold raw pointers to the
    // records. Matching by data removes every handler connected with that record, whichever signal
    // it was for, without keeping handler ids. Windows already destroyed have a null pointer and
    // are passed over.
    ~engine() override {
        for (auto& [label, rec] : m_windows)
            if (rec.window) g_signal_handlers_disconnect_by_data(rec.window, &rec);
        for (auto& [label, rec] : m_webviews) {
            g_signal_handlers_disconnect_by_data(rec->view, rec.get());
            g_signal_handlers_disconnect_by_data(rec->content, rec.get());
        }
        g_object_unref(m_settings);
        g_object_unref(m_own_page_settings);
        g_object_unref(m_context);
    }

    void attach(app* owner) { m_app = owner; }
    int exit_code() const { return m_exit_code; }

    // Wraps the caller's pixels without copying them, and no free function is given, so the bytes
    // must stay valid and unchanged for as long as GTK uses the icon. Rows are packed with four
    // bytes per pixel: a 32 pixel wide icon has a row stride of 128 bytes. Without pixels or width
    // the default icon is left alone.
    void set_default_icon(const window_icon& icon) {
        if (!icon.rgba || icon.width == 0) return;
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                     static_cast<int>(icon.height), static_cast<int>(icon.width * 4),
                                                     nullptr, nullptr);
        gtk_window_set_default_icon(pixbuf);
        g_object_unref(pixbuf);
    }

    // Can be called from any thread: GLib attaches the idle source to the default main context,
    // whose loop runs the function later, even if the caller is on the UI thread already. The
    // function is moved to the heap to pass through a gpointer. G_PRIORITY_DEFAULT puts it ahead
    // of ordinary idle work, which would wait for a quiet loop.
    void dispatch(std::function<void()> fn) override {
        g_idle_add_full(G_PRIORITY_DEFAULT, run_dispatched, new std::function<void()>(std::move(fn)), free_dispatched);
    }

    // Returns an error text, or nullopt on success. The window is fully set up before it is shown,
    // so it appears with its final size, place and decorations.
    std::optional<std::string> create_window_impl(const window_config& c) override {
        // Must come before the lookup below: operator[] would hand back the existing record, and
        // its window pointer would be overwritten.
        if (m_windows.contains(c.label)) return "a window with this label exists already";
        window_rec& rec = m_windows[c.label];
        rec.label = c.label;
        rec.closable = c.closable;
        rec.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWindow* w = GTK_WINDOW(rec.window);
        gtk_window_set_title(w, c.title.c_str());
        gtk_window_set_default_size(w, static_cast<int>(c.width), static_cast<int>(c.height));
        // -1 is GTK's value for no request. A minimum width of 800 without a height becomes (800,
        // -1), which leaves the height to the contents.
        if (c.min_width || c.min_height)
            gtk_widget_set_size_request(rec.window, static_cast<int>(c.min_width.value_or(-1)),
                                        static_cast<int>(c.min_height.value_or(-1)));
        // A position counts only if both coordinates are given; with x alone the window is centred
        // if `center` is set, and otherwise placed by the window manager.
        if (c.x && c.y) gtk_window_move(w, static_cast<int>(*c.x), static_cast<int>(*c.y));
        else if (c.center) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
        gtk_window_set_resizable(w, c.resizable);
        gtk_window_set_decorated(w, c.decorations);
        // Only a hint about the close button. The delete-event handler below is what refuses the
        // close.
        gtk_window_set_deletable(w, c.closable);
        gtk_window_set_keep_above(w, c.always_on_top);
        gtk_window_set_keep_below(w, c.always_on_bottom);
        gtk_window_set_skip_taskbar_hint(w, c.skip_taskbar);
        gtk_window_set_skip_pager_hint(w, c.skip_taskbar);
        gtk_window_set_accept_focus(w, TRUE);
        gtk_window_set_focus_on_map(w, c.focus);
        if (c.maximized) gtk_window_maximize(w);
        rec.overlay = gtk_overlay_new();
        // Gives the overlay a main child, so that placed views have an area to lie on until
        // create_webview_impl puts a filling view in its place.
        rec.base = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(rec.overlay), rec.base);
        gtk_container_add(GTK_CONTAINER(rec.window), rec.overlay);
        // Returning TRUE stops GTK from destroying the window, so an unclosable window answers
        // TRUE and stays. The event stands for a close request from outside; close_window_impl
        // destroys the widget directly and does not pass through here.
        g_signal_connect(rec.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                             return !static_cast<window_rec*>(data)->closable;
                         }), &rec);
        g_signal_connect(rec.window, "window-state-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer data) -> gboolean {
                             static_cast<window_rec*>(data)->state = e->new_window_state;
                             return FALSE;
                         }), &rec);
        // Runs however the window came to its end. The pointer is cleared first, so lookups made
        // during the cleanup already see no window. The record has no link to its engine, hence
        // the static instance.
        g_signal_connect(rec.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                             auto* r = static_cast<window_rec*>(data);
                             r->window = nullptr;
                             if (auto* self = s_instance) self->window_destroyed(r->label);
                         }), &rec);
        // Shows the contents but not the window itself, which stays hidden until the end of this
        // method, or until set_window_visible_impl if `visible` is false.
        gtk_widget_show_all(rec.overlay);
        if (c.fullscreen) {
            // Remembered because, without a window manager, no state event will ever confirm full
            // screen; window_state_impl then goes by this flag.
            rec.fullscreen_requested = true;
            gtk_window_fullscreen(w);
            fill_monitor_without_window_manager(rec);
        }
        if (c.visible) gtk_widget_show(rec.window);
        return std::nullopt;
    }

    // Builds the view in an order that matters: message channel and script first, then the view,
    // its handlers and its place in the window, and the load last. Both checks come before
    // anything is allocated, so a refused call leaves nothing behind.
    std::optional<std::string> create_webview_impl(const webview_spec& spec) override {
        auto win = m_windows.find(spec.window);
        if (win == m_windows.end() || !win->second.window) return "the window does not exist";
        if (m_webviews.contains(spec.label)) return "a webview with this label exists already";
        // Handlers below are given rec.get(). Moving the unique_ptr into the map at the end does
        // not change that address.
        auto rec = std::make_unique<webview_rec>();
        rec->owner = this;
        rec->label = spec.label;
        rec->window = spec.window;
        rec->own_page = spec.own_page;
        rec->content = webkit_user_content_manager_new();
        // Only own pages get the message channel and the bridge script that knows the page's token;
        // an outside page has no handler to post to at all.
        if (spec.own_page) {
            // The name registered here is the one a page posts to under
            // window.webkit.messageHandlers, and the detail after :: in the signal name must match
            // it, or on_message is not called.
            webkit_user_content_manager_register_script_message_handler_with_reply(rec->content, "veltrano", nullptr);
            g_signal_connect(rec->content, "script-message-with-reply-received::veltrano",
                             G_CALLBACK(&engine::on_message), rec.get());
        }
        if (spec.own_page && !spec.bridge_script.empty()) {
            // Injected at document start, so the bridge exists before the page's own scripts run,
            // and in the top frame only, so embedded frames do not receive it.
            WebKitUserScript* script = webkit_user_script_new(spec.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
            webkit_user_content_manager_add_script(rec->content, script);
            webkit_user_script_unref(script);
        }
        // The context, the content manager and the automation flag can be set only during
        // construction, hence g_object_new with properties instead of setters afterwards.
        rec->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "user-content-manager",
                                                 rec->content, "settings",
                                                 spec.own_page ? m_own_page_settings : m_settings,
#ifdef VELTRANO_AUTOMATION
                                                 // Every view of an automated run is a window handle of the session.
                                                 "is-controlled-by-automation", m_automation ? TRUE : FALSE,
#endif
                                                 nullptr));
#ifdef VELTRANO_AUTOMATION
        // The session closes a handle by the view's close request: the view's window goes with it
        // (the main window's end ends the loop). Pages' own close requests never get here otherwise.
        if (m_automation)
            g_signal_connect(rec->view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                                 auto* r = static_cast<webview_rec*>(data);
                                 // Destroying the window leads to window_destroyed, which frees
                                 // this record, so nothing may use `r` after this call.
                                 r->owner->close_window_impl(r->window);
                             }), rec.get());
#endif
        g_signal_connect(rec->view, "decide-policy", G_CALLBACK(&engine::on_decide_policy), rec.get());
        g_signal_connect(rec->view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                             return nullptr;    // no new windows from pages
                         }), rec.get());
        g_signal_connect(rec->view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                             auto* r = static_cast<webview_rec*>(data);
                             // Of the load stages only the start is passed on, which comes with
                             // each new load, a reload included. m_app is tested because the
                             // engine exists before its app does.
                             if (event == WEBKIT_LOAD_STARTED && r->owner->m_app) r->owner->m_app->on_page_load_started(r->label);
                         }), rec.get());
        g_signal_connect(rec->view, "web-process-terminated",
                         G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                             // Just a log line: the view and its record stay in place, and no
                             // reload is started here.
                             std::fprintf(stderr, "web content of '%s' stopped\n", static_cast<webview_rec*>(data)->label.c_str());
                         }), rec.get());
        // acceptFirstMouse has no counterpart here: X11 delivers the first click to the page anyway.
        GtkWidget* widget = GTK_WIDGET(rec->view);
        window_rec& w = win->second;
        if (spec.fills_window) {
            // GtkOverlay holds one main child, so the placeholder must leave before the view can
            // be added. Removing it drops the last reference and destroys it, which is why `base`
            // is cleared. For the same reason a window has room for one filling view.
            if (w.base) gtk_container_remove(GTK_CONTAINER(w.overlay), w.base);
            w.base = nullptr;
            gtk_container_add(GTK_CONTAINER(w.overlay), widget);
        } else {
            // With start alignment on both axes the margins act as offsets from the top left
            // corner. x 100, y 40, width 300, height 200 covers 100 to 400 across and 40 to 240
            // down. With the default fill alignment the view would stretch instead.
            gtk_widget_set_halign(widget, GTK_ALIGN_START);
            gtk_widget_set_valign(widget, GTK_ALIGN_START);
            gtk_widget_set_margin_start(widget, static_cast<int>(spec.x));
            gtk_widget_set_margin_top(widget, static_cast<int>(spec.y));
            gtk_widget_set_size_request(widget, static_cast<int>(spec.width), static_cast<int>(spec.height));
            gtk_overlay_add_overlay(GTK_OVERLAY(w.overlay), widget);
        }
        gtk_widget_show(widget);
        // Comes after the script and the handlers are in place, so the first document already gets
        // the bridge and passes through on_decide_policy.
        webkit_web_view_load_uri(rec->view, spec.url.c_str());
        m_webviews.emplace(spec.label, std::move(rec));
        return std::nullopt;
    }

    void set_window_visible_impl(const std::string& label, bool visible) override {
        auto it = m_windows.find(label);
        if (it == m_windows.end() || !it->second.window) return;
        // Presenting also raises a window that is already visible and asks for focus. Hiding keeps
        // the widget and its web views.
        if (visible) gtk_window_present(GTK_WINDOW(it->second.window));
        else gtk_widget_hide(it->second.window);
    }

    void close_window_impl(const std::string& label) override {
        auto it = m_windows.find(label);
        // The destroy handler runs inside this call and erases the map entry, so `it` is invalid
        // afterwards.
        if (it != m_windows.end() && it->second.window) gtk_widget_destroy(it->second.window);
    }

    // GTK reports sizes and positions in logical units; the results are multiplied by the scale
    // factor into device pixels. A window of 800 by 600 at scale 2 yields 1600 by 1200. An unknown
    // or destroyed window yields nullopt.
    std::optional<window_state> window_state_impl(const std::string& label) override {
        auto it = m_windows.find(label);
        if (it == m_windows.end() || !it->second.window) return std::nullopt;
        const window_rec& rec = it->second;
        GtkWindow* w = GTK_WINDOW(rec.window);
        window_state s;
        const int scale = gtk_widget_get_scale_factor(rec.window);
        s.scale_factor = scale;
        s.visible = gtk_widget_get_visible(rec.window);
        // Either the window manager reported full screen, or there is none and the window was made
        // to cover the monitor at creation.
        s.fullscreen = (rec.state & GDK_WINDOW_STATE_FULLSCREEN) || (rec.fullscreen_requested && !has_window_manager());
        s.maximized = rec.state & GDK_WINDOW_STATE_MAXIMIZED;
        s.minimized = rec.state & GDK_WINDOW_STATE_ICONIFIED;
        s.focused = gtk_window_is_active(w);
        int width = 0, height = 0, x = 0, y = 0;
        gtk_window_get_size(w, &width, &height);
        gtk_window_get_position(w, &x, &y);
        s.inner_width = static_cast<std::uint32_t>(width * scale);
        s.inner_height = static_cast<std::uint32_t>(height * scale);
        s.inner_x = s.outer_x = x * scale;
        s.inner_y = s.outer_y = y * scale;
        // The outer values begin as copies of the inner ones. They are replaced by the frame's
        // extents below once the window is realized; before that it has no GdkWindow to ask.
        s.outer_width = s.inner_width;
        s.outer_height = s.inner_height;
        if (GdkWindow* gdk = gtk_widget_get_window(rec.window)) {
            GdkRectangle frame;
            gdk_window_get_frame_extents(gdk, &frame);
            s.outer_x = frame.x * scale;
            s.outer_y = frame.y * scale;
            s.outer_width = static_cast<std::uint32_t>(frame.width * scale);
            s.outer_height = static_cast<std::uint32_t>(frame.height * scale);
        }
        GtkSettings* settings = gtk_settings_get_default();
        // Has to be a gboolean rather than a bool, because g_object_get writes an int-sized value
        // through the pointer. It stays FALSE if there are no settings.
        gboolean dark = FALSE;
        if (settings) g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
        s.dark_theme = dark;
        return s;
    }

    std::vector<monitor> monitors_impl() override {
        std::vector<monitor> out;
        GdkDisplay* display = gdk_display_get_default();
        for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
            out.push_back(describe(gdk_display_get_monitor(display, i), i));
        return out;
    }

    // Falls back to the primary monitor if the label is unknown, the window has not been realized
    // yet or GDK names no monitor for it.
    std::optional<monitor> window_monitor_impl(const std::string& label) override {
        GdkDisplay* display = gdk_display_get_default();
        auto it = m_windows.find(label);
        if (it != m_windows.end() && it->second.window) {
            if (GdkWindow* gdk = gtk_widget_get_window(it->second.window)) {
                if (GdkMonitor* m = gdk_display_get_monitor_at_window(display, gdk)) return describe(m, index_of(m));
            }
        }
        return primary_monitor_impl();
    }

    std::optional<monitor> primary_monitor_impl() override {
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* m = gdk_display_get_primary_monitor(display);
        // A display need not have a primary monitor marked; the first one stands in, and nullopt
        // is left for a display with none.
        if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
        if (!m) return std::nullopt;
        return describe(m, index_of(m));
    }

    // Starts the script and returns at once. No callback is passed, so neither its result nor an
    // error comes back to the caller, and an unknown label is ignored.
    void evaluate_script_impl(const std::string& webview, const std::string& script) override {
        auto it = m_webviews.find(webview);
        if (it == m_webviews.end()) return;
        webkit_web_view_evaluate_javascript(it->second->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    }

    void quit_impl(int code) override {
        // Stored before the loop is told to stop, because run reads it as soon as gtk_main
        // returns.
        m_exit_code = code;
        gtk_main_quit();
    }

    // Set by run before the first window is created; the destroy handler of a window finds the
    // engine through it.
    static inline engine* s_instance = nullptr;

private:
#ifdef VELTRANO_AUTOMATION
    // A WebDriver session started: it drives the views that exist, beginning with the main one.
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        auto* self = static_cast<engine*>(data);
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, self->m_automation_name.c_str());
        // sscanf leaves parts it cannot read untouched, so the zeros serve as defaults: "2.5"
        // gives 2, 5, 0 and a text without a leading number gives 0, 0, 0.
        unsigned major = 0, minor = 0, micro = 0;
        std::sscanf(self->m_automation_version.c_str(), "%u.%u.%u", &major, &minor, &micro);
        webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                            static_cast<guint64>(micro));
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        // Connected while the session is starting, so the handler is in place when the session
        // asks for its view.
        g_signal_connect(session, "create-web-view", G_CALLBACK(&engine::on_automation_create_view), self);
    }

    // The session's first browsing context is the main window's view, so the session drives the
    // page, origin and bridge that users see. The kiosk opens no further windows for a session.
    static WebKitWebView* on_automation_create_view(WebKitAutomationSession* session, gpointer data) {
        auto* self = static_cast<engine*>(data);
        // A second request from the same session is for another window and is refused; a different
        // session gets the main view again.
        if (self->m_automation_session == session) {
            std::fprintf(stderr, "automation: the kiosk opens no new windows for a session\n");
            return nullptr;
        }
        // The main view is made as the loop starts; a session may ask a moment before.
        const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
        while (!self->main_view() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, TRUE);
        // The wait above keeps the main context running, so the callbacks that create the view can
        // run inside this handler. It ends with a view or after the deadline, so the result has to
        // be looked up once more.
        WebKitWebView* view = self->main_view();
        if (!view) {
            std::fprintf(stderr, "automation: the main window has no web view\n");
            return nullptr;
        }
        self->m_automation_session = session;
        return view;
    }

    // Both the view and its window must be labelled "main"; a view of that name in another window
    // does not count.
    WebKitWebView* main_view() const {
        auto it = m_webviews.find("main");
        return it != m_webviews.end() && it->second->window == "main" ? it->second->view : nullptr;
    }

#endif
    // Drops the records of a window's views, then the window's own. Called from the destroy
    // signal, whose connected handlers run before GTK tears down the child widgets, so the view
    // pointers are still usable here.
    void window_destroyed(const std::string& label) {
        for (auto& [name, rec] : m_webviews)
            if (rec->window == label) {
                // The views outlive their records for a short while and could still emit signals;
                // a handler left connected would be called with a freed record.
                g_signal_handlers_disconnect_by_data(rec->view, rec.get());
                g_signal_handlers_disconnect_by_data(rec->content, rec.get());
            }
        // A separate pass, since erasing inside the loop above would invalidate its iterator.
        std::erase_if(m_webviews, [&](const auto& item) { return item.second->window == label; });
        m_windows.erase(label);
        if (m_app) m_app->on_window_destroyed(label);
    }

    // Asks whether a running window manager announces support for full screen. The type check
    // comes first because the query accepts only X11 screens. The answer is not stored, so a
    // window manager that starts later is noticed.
    static bool has_window_manager() {
        GdkScreen* screen = gdk_screen_get_default();
        return GDK_IS_X11_SCREEN(screen) &&
               gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
    }

    // Without a window manager (a bare X server) nothing acts on the full-screen request: cover
    // the primary monitor ourselves.
    void fill_monitor_without_window_manager(window_rec& rec) {
        if (has_window_manager()) return;
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* m = gdk_display_get_primary_monitor(display);
        if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
        if (!m) return;
        GdkRectangle g;
        gdk_monitor_get_geometry(m, &g);
        // Monitor geometry and window placement use the same logical units, so no scale factor is
        // applied here, unlike in describe.
        gtk_window_move(GTK_WINDOW(rec.window), g.x, g.y);
        gtk_window_set_default_size(GTK_WINDOW(rec.window), g.width, g.height);
        gtk_window_resize(GTK_WINDOW(rec.window), g.width, g.height);
    }

    // Finds the position by comparing pointers, or 0 if the monitor is no longer listed. describe
    // uses the number only to make up a name.
    static int index_of(GdkMonitor* m) {
        GdkDisplay* display = gdk_monitor_get_display(m);
        for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
            if (gdk_display_get_monitor(display, i) == m) return i;
        return 0;
    }

    static monitor describe(GdkMonitor* m, int index) {
        GdkRectangle g;
        gdk_monitor_get_geometry(m, &g);
        const int scale = gdk_monitor_get_scale_factor(m);
        monitor out;
        const char* model = gdk_monitor_get_model(m);
        // A missing or empty model name is replaced by one built from the index, such as
        // "monitor-0".
        out.name = model && *model ? model : "monitor-" + std::to_string(index);
        // Converted to device pixels like the window values: a 1920 by 1080 logical monitor at x
        // 1920 with scale 2 is reported as 3840 by 2160 at x 3840.
        out.x = g.x * scale;
        out.y = g.y * scale;
        out.width = static_cast<std::uint32_t>(g.width * scale);
        out.height = static_cast<std::uint32_t>(g.height * scale);
        out.scale_factor = scale;
        return out;
    }

    // Answers requests for the app: scheme from the app's asset table. Until attach has run there
    // is no table, and a request then ends in the same error as an unknown asset.
    static void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<engine*>(data);
        const std::string uri = webkit_uri_scheme_request_get_uri(request);
        const std::string prefix = std::string(app_origin);
        const asset_table* table = self->m_app ? self->m_app->context().assets : nullptr;
        std::optional<asset_response> response;
        if (table && (uri == prefix || uri.starts_with(prefix + "/") || uri.starts_with(prefix + "?")))
            response = serve_asset(*table, std::string_view(uri).substr(prefix.size()));
        if (!response) {
            GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %s", uri.c_str());
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        // The body moves to the heap so that GBytes can wrap it without a copy. The free function
        // is given the vector, not its data pointer, and deletes it when the last reference to the
        // bytes goes.
        auto* body = new std::vector<unsigned char>(std::move(response->body));
        GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                                   [](gpointer p) { delete static_cast<std::vector<unsigned char>*>(p); }, body);
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
        webkit_uri_scheme_response_set_content_type(answer, response->content_type.c_str());
        webkit_uri_scheme_response_set_status(answer, 200, nullptr);
        webkit_uri_scheme_request_finish_with_response(request, answer);
        // The request keeps its own references to what it still has to send, so the local ones can
        // go right away.
        g_object_unref(answer);
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }

    // Hands a page's message to the app along with a callback for the answer. Returning TRUE tells
    // WebKit that the reply is taken care of, even if it comes later; FALSE leaves the message
    // unhandled while there is no app.
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
        auto* rec = static_cast<webview_rec*>(data);
        engine* self = rec->owner;
        if (!self->m_app) return FALSE;
        std::string text;
        // A value that is not a string is still passed on, as empty text, so the app decides how
        // to answer it.
        if (jsc_value_is_string(value)) {
            char* s = jsc_value_to_string(value);
            text = s;
            g_free(s);
        }
        // The address is asked of the view rather than taken from the message, so the page's
        // script does not get to state it.
        const char* uri = webkit_web_view_get_uri(rec->view);
        // The reply and the script context are only lent for the length of this signal, so each
        // gets an extra reference for a later answer. The holder is shared because std::function
        // needs a callable that can be copied; the last copy to go releases both.
        std::shared_ptr<reply_holder> holder(
            new reply_holder{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))});
        // No exception may cross back into the toolkit's loop.
        try {
            self->m_app->on_page_message(rec->label, uri ? uri : "", text, [holder](const std::string& envelope) {
                JSCValue* answer = jsc_value_new_string(holder->js, envelope.c_str());
                webkit_script_message_reply_return_value(holder->reply, answer);
                g_object_unref(answer);
            });
        } catch (...) {
            std::fprintf(stderr, "a message of '%s' could not be handled\n", rec->label.c_str());
        }
        return TRUE;
    }

    // TRUE means the decision was made here, FALSE leaves it to WebKit's default. Requests for a
    // new window are dropped in all views. Own pages may navigate only within their own origin, so
    // a link to an outside site does nothing there, while outside pages navigate freely.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data) {
        auto* rec = static_cast<webview_rec*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && rec->own_page) {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // A request without an address is treated like a foreign one and ignored.
            if (!uri || !is_own_origin(uri)) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
        }
        return FALSE;
    }

    bool m_automation = false;
#ifdef VELTRANO_AUTOMATION
    std::string m_automation_name, m_automation_version;
    WebKitAutomationSession* m_automation_session = nullptr;   // the session the main view went to
#endif
    WebKitWebContext* m_context = nullptr;
    WebKitSettings* m_settings = nullptr;             // outside pages
    WebKitSettings* m_own_page_settings = nullptr;    // the app's own pages
    // Not owned. Null between construction and attach, which is why the handlers test it first.
    app* m_app = nullptr;
    // Stays 0 if the loop is ended by a signal instead of quit_impl.
    int m_exit_code = 0;
    std::map<std::string, window_rec> m_windows;
    std::map<std::string, std::unique_ptr<webview_rec>> m_webviews;
};

}  // namespace

// Sets up GTK, engine and app, runs the main loop on the calling thread and returns the exit code.
// The order of the steps matters, because each one uses what the one before has prepared.
int run(shell::context context, std::vector<std::unique_ptr<shell::service>> services, command_handler commands,
        shell_settings settings) {
#ifdef VELTRANO_AUTOMATION
    const bool automation = settings.automation;
#else
    // The option is reported and otherwise ignored; the program starts as usual.
    if (settings.automation) std::fprintf(stderr, "--automation: this build has no automation support\n");
    const bool automation = false;
#endif
    // WebKit opens an unauthenticated inspector server (which can reach the bridge) whenever one of
    // these is set; only a WebDriver session of a test build may keep the one its driver set.
    if (!automation) {
        // Cleared before the engine creates its WebKit context, and removed from the environment
        // that child processes inherit.
        g_unsetenv("WEBKIT_INSPECTOR_SERVER");
        g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
    }
    // Has to succeed before any window, monitor or web context is used. Without a display the
    // caller gets the exception and nothing has been created yet.
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");
    const app_dirs dirs = resolve_app_dirs(context.identity.identifier);
    // The engine and the app live until the process ends: download tasks on the runtime's threads
    // may still answer or report into them after the loop has stopped.
    auto* ui = new engine(dirs, automation, context.identity);
    engine::s_instance = ui;
    ui->set_default_icon(context.icon);
    // The context is moved away here, so the identity and the icon had to be read from it above.
    auto* shell = new app(std::move(context), *ui, settings, std::move(services), std::move(commands));
    // The app's constructor needs the engine, so the link back is made afterwards, yet before the
    // windows are created: their first asset requests would otherwise find no table and fail.
    ui->attach(shell);
    shell->create_configured_windows();
    // A polite stop (service manager, Ctrl+C) ends the loop, so web data is written out.
    g_unix_signal_add(SIGTERM, +[](gpointer) -> gboolean { gtk_main_quit(); return G_SOURCE_CONTINUE; }, nullptr);
    // GLib delivers the signal through the main loop rather than in a raw signal handler, where
    // calling GTK would not be allowed. G_SOURCE_CONTINUE keeps the handler installed for a
    // repeated signal.
    g_unix_signal_add(SIGINT, +[](gpointer) -> gboolean { gtk_main_quit(); return G_SOURCE_CONTINUE; }, nullptr);
    gtk_main();
    return ui->exit_code();
}

}  // namespace shell::webkitgtk
