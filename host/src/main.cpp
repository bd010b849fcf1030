// The host process: start-up (`program_main`), the command router and the two host commands.
#include "main.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "download_file.h"
#include "engine.h"
#include "shell/args.h"
#include "shell/generated_context.h"
#include "update_transport.h"

namespace host {

namespace {

constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

// Refuses calls from pages that are not the application's own (the shell refuses them first;
// the router does not rely on that).
bool refuse_outside(shell::invoke_message& msg) {
    if (msg.caller.own_page) return false;
    msg.reply.reject("Command " + msg.name + " not allowed by ACL");
    return true;
}

}  // namespace

void inject_js(shell::app& app, const std::string& label, const std::string& script) {
    // The registry lock is held by the lookup only; the evaluation is queued to the UI thread.
    if (app.find_webview(label)) app.evaluate_script(label, script);
}

void download_file_task(shell::app& app, shell::invoke_message msg) {
    std::string url, path;
    try {
        url = shell::require_string(msg.args, "url", "download_file");
        path = shell::require_string(msg.args, "path", "download_file");
    } catch (const shell::call_error& e) {
        msg.reply.reject(e.what());
        return;
    }
    // Downloads write into the application-data directory only. The destination's folder is opened
    // now and judged where it really is; the file is created in that open folder later, whatever
    // becomes of the path's folders meanwhile.
    const shell::path_scope data_scope({"$APPDATA/**"}, app.dirs());
    const auto resolved = data_scope.check(path);
    if (!resolved) {
        msg.reply.reject("Failed to create file '" + path + "'");
        return;
    }
    host::download_options options;
    options.target = host::download_target{
        host::download_folder::open(resolved->parent_path().string(), host::system_file_system()),
        resolved->filename().string()};
    if (options.target->folder) {
        const auto real = options.target->folder->real_path();
        if (!real || !data_scope.check(std::filesystem::path(*real) / options.target->name)) {
            msg.reply.reject("Failed to create file '" + path + "'");
            return;
        }
    }
    try {
        const auto error = host::download_file(url, path, [&app](const host::file_progress& progress) {
            app.emit_json("DOWNLOAD_PROGRESS", host::file_progress_json(progress));
        }, options);
        if (error) msg.reply.reject(*error);
        else msg.reply.resolve(nullptr);
    } catch (const std::exception& e) {
        msg.reply.reject(std::string("Error while downloading file: ") + e.what());
    }
}

bool command_router(shell::app& app, shell::invoke_message& msg) {
    if (msg.name == "inject_js") {
        if (refuse_outside(msg)) return true;
        std::string label, script;
        try {
            label = shell::require_string(msg.args, "label", "inject_js");
            script = shell::require_string(msg.args, "string", "inject_js");
        } catch (const shell::call_error& e) {
            msg.reply.reject(e.what());
            return true;
        }
        inject_js(app, label, script);
        msg.reply.resolve(nullptr);
        return true;
    }
    if (msg.name == "download_file") {
        if (refuse_outside(msg)) return true;
        const shell::responder reply = msg.reply;
        if (!shell::spawn_task([&app, call = std::move(msg)]() mutable { download_file_task(app, std::move(call)); }))
            reply.reject("Error while downloading file");
        return true;
    }
    return false;
}

namespace {

struct context_job {
    std::optional<shell::context> context;
    std::string error;
};

shell::context create_context() {
#ifdef VELTRANO_TEST_SWITCHES
    // Test builds only: lets the end-to-end test see the fatal start-up path.
    if (const char* fail = std::getenv("VELTRANO_TEST_FAIL_CONTEXT"); fail && *fail && std::strcmp(fail, "0") != 0)
        throw std::runtime_error("forced to fail by VELTRANO_TEST_FAIL_CONTEXT");
#endif
    return build_application_context();
}

void* context_thread(void* data) {
    auto* job = static_cast<context_job*>(data);
    try {
        job->context = create_context();
    } catch (const std::exception& e) {
        job->error = e.what();
    } catch (...) {
        job->error = "unknown failure";
    }
    return nullptr;
}

}  // namespace

int program_main(int argc, char** argv) {
    shell::shell_settings settings = shell::shell_settings::from_environment();
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--automation") == 0) settings.automation = true;

    // The services the host adds to the shell's own (process control, self-update, files), in this
    // order; the shell itself is made by shell::webkitgtk::run below, with the settings read above.
    std::vector<std::unique_ptr<shell::service>> services;
    services.push_back(shell::make_process_service());
    services.push_back(shell::make_updater_service(host::make_update_transport()));
    services.push_back(shell::make_fs_service());
    const shell::command_handler router = command_router;

    context_job job;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_stack_size);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, context_thread, &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(started));
        return 101;
    }
    pthread_join(thread, nullptr);
    if (!job.context) {
        std::fprintf(stderr, "error: the generated application context failed during its creation: %s\n",
                     job.error.c_str());
        return 101;
    }

    try {
        return shell::webkitgtk::run(std::move(*job.context), std::move(services), router, settings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error while running the application: %s\n", e.what());
        return 101;
    }
}

}  // namespace host
