// Any text a page may post to the bridge, from the kiosk page, a tool header or an outside page:
// the dispatcher must answer every message exactly once and never crash, whatever the JSON holds.
// The first byte picks the sending web view; "$TOKEN" in the rest stands for that page's own token,
// so messages get past the caller check into the services (event payloads, files, windows).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/generated_context.h"
#include "test_support.h"

namespace {

struct sender {
    const char* webview;
    const char* url;
};
constexpr sender senders[] = {
    {"main", "app://localhost/index.html"},
    {"toolTitle-k1", "app://localhost/tool-header/?title=x"},
    {"toolContent-k1", "http://127.0.0.1:9/tool"},
    {"main", "http://127.0.0.1:9/elsewhere"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static shell_test::temp_home home;
    static shell_test::fake_backend ui;
    static std::string tokens[std::size(senders)];
    static shell::app* app = [] {
        auto* a = new shell::app(build_application_context(), ui, {}, shell_test::host_services());
        a->create_configured_windows();
        ui.drain();
        shell_test::open_tool_window(*a, ui);
        // Events reach the kiosk page, so emitted payloads are serialised into scripts.
        a->add_listener("main", "X");
        for (std::size_t i = 0; i < std::size(senders); ++i) tokens[i] = shell_test::token_of(ui, senders[i].webview);
        return a;
    }();
    if (size == 0) return 0;
    const std::size_t who = data[0] % std::size(senders);
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (auto at = text.find("$TOKEN"); at != std::string::npos; at = text.find("$TOKEN", at + 32))
        text.replace(at, 6, tokens[who]);
    int answers = 0;
    app->on_page_message(senders[who].webview, senders[who].url, text, [&](const std::string&) { ++answers; });
    // Some operations answer from a task thread (the update check, file work): wait for the answer.
    ui.drain_until([&] { return answers > 0; });
    ui.scripts.clear();
    ui.windows.clear();
    ui.webviews.clear();
    ui.visibility.clear();
    if (answers != 1) std::abort();
    return 0;
}
