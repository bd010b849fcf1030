// Any text a page may post to the bridge: the dispatcher must answer every message exactly once
// and never crash, whatever the JSON holds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/generated_context.h"
#include "test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static shell_test::temp_home home;
    static shell_test::fake_backend ui;
    static shell::app* app = [] {
        std::vector<std::unique_ptr<shell::service>> services;
        services.push_back(shell::make_process_service());
        services.push_back(shell::make_updater_service());
        services.push_back(shell::make_fs_service());
        auto* a = new shell::app(build_application_context(), ui, {}, std::move(services));
        a->create_configured_windows();
        ui.drain();
        return a;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    int answers = 0;
    app->on_page_message("main", "app://localhost/index.html", text, [&](const std::string&) { ++answers; });
    ui.drain();
    ui.scripts.clear();
    ui.windows.clear();
    ui.webviews.clear();
    if (answers != 1) std::abort();
    return 0;
}
