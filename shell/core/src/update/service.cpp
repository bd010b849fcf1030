// The bridge side of the self-update service: `updater.check` and `updater.download_and_install`
// run on the shell's runtime, one at a time; progress goes to the calling web view as events.
#include <nlohmann/json.hpp>

#include "shell/app.h"
#include "shell/args.h"
#include "shell/service_table.h"
#include "shell/update/install.h"
#include "shell/update/restart.h"
#include "shell/update/updater.h"

namespace shell {

namespace {

using nlohmann::json;

// The page reads these key names, and rid is the value it passes back to download_and_install.
json record_json(const update::update_record& r) {
    return json{{"rid", r.rid}, {"currentVersion", r.current_version}, {"version", r.version},
                {"date", r.date}, {"body", r.notes}};
}

void check(update::updater& updater, app&, invoke_message& msg) {
    // The handler may return before the task runs, so reply is copied out of msg. The updater is
    // held by reference and must outlive the task.
    spawn_task([&updater, reply = msg.reply] {
        try {
            const auto record = updater.check();
            // Having no record is a normal answer, sent as null; rejection is kept for exceptions.
            reply.resolve(record ? record_json(*record) : json(nullptr));
        } catch (const std::exception& e) {
            reply.reject(e.what());
        }
    });
}

// Arguments are checked before the task is spawned, so bad ones throw from the call itself, while
// a failed download reaches the page through reply.reject. A bad event name is reported before a
// bad id.
void download_and_install(update::updater& updater, app& owner, invoke_message& msg) {
    const std::optional<std::uint64_t> rid = whole_id(require_number(msg.args, "rid", msg.name));
    const std::string event = optional_string(msg.args, "event", msg.name).value_or("");
    if (!event.empty() && !valid_event_name(event))
        throw call_error("Event names may hold only letters, digits and - / : _ '" + event + "'");
    // Ids are whole numbers a page can hold exactly; anything else names no update.
    if (!rid)
        throw call_error("There is no pending update with the id " + msg.args["rid"].dump());
    update::download_events events;
    // Without an event name the three callbacks stay empty and no progress is sent.
    if (!event.empty()) {
        // Copied because the callbacks can run after msg is gone.
        const std::string target = msg.caller.webview;
        const auto send = [&owner, event, target](const json& payload) { owner.emit(event, payload, target); };
        events.started = [send](std::uint64_t length) {
            // The doubled inner braces make data an object; a single pair would give an array. A
            // length of 1000 is sent as {"event":"Started","data":{"contentLength":1000}}.
            send({{"event", "Started"}, {"data", {{"contentLength", length}}}});
        };
        events.progress = [send](std::size_t chunk) { send({{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}}); };
        events.finished = [send] { send({{"event", "Finished"}}); };
    }
    // events is captured by value, since this frame's variables may be gone when the callbacks
    // run. They hold their own copies of the event name and target, but refer to the app, which
    // must outlive them.
    spawn_task([&updater, reply = msg.reply, id = *rid, events] {
        try {
            // On success the program is replaced and this process ends: no answer follows.
            updater.download_and_install(id, events);
        } catch (const std::exception& e) {
            reply.reject(e.what());
        }
    });
}

using updater_handler = void (*)(update::updater& updater, app& owner, invoke_message& msg);

// Listing, lookup and dispatch all read this table, so a new operation needs just a handler and a
// row. The assertion below rejects repeated names, which a lookup by name could not tell apart.
constexpr operation<updater_handler> updater_operations[] = {
    {"check", check},
    {"download_and_install", download_and_install},
};
static_assert(has_unique_names(updater_operations));

// m_updater stays null until on_register runs, so registration must come before a call to either
// operation.
class updater_service final : public service {
public:
    explicit updater_service(std::shared_ptr<update::transport> transport) : m_transport(std::move(transport)) {}

    std::string_view name() const override { return "updater"; }
    std::vector<std::string_view> operations() const override { return operation_names(updater_operations); }
    bool handles(std::string_view op) const override { return find_operation_in(updater_operations, op) != nullptr; }

    void on_register(app& owner) override {
        const auto& config = owner.context().updater;
        update::settings s;
        // The endpoint is taken when exactly one is configured; with none or several, the setting
        // is left empty.
        s.endpoint = config.endpoints.size() == 1 ? config.endpoints.front() : std::string();
        s.pubkey = config.pubkey;
        s.ca_file = config.test_ca_file;
        s.running_version = owner.context().identity.version;
        s.platform = std::string(update::this_platform());
        s.cache_dir = owner.dirs().app_cache / "updates";
        // Read at registration, before an update can replace the file and change what the link
        // reports.
        s.executable = update::running_executable();
        // The child must be waiting before quit, because this process's exit is what releases it.
        // If it cannot be created, the throw skips quit.
        m_updater = std::make_unique<update::updater>(std::move(s), m_transport, [&owner](const std::string& exe) {
            if (const auto error = update::start_after_exit(exe)) throw update::update_error(*error);
            owner.quit(0);
        });
    }

    void call(app& owner, std::string_view op, invoke_message& msg) override {
        if (const auto* row = find_operation_in(updater_operations, op)) return row->run(*m_updater, owner, msg);
        reject_unknown_operation(msg);
    }

private:
    std::shared_ptr<update::transport> m_transport;
    std::unique_ptr<update::updater> m_updater;
};

}  // namespace

std::unique_ptr<service> make_updater_service(std::shared_ptr<update::transport> transport) {
    return std::make_unique<updater_service>(std::move(transport));
}

}  // namespace shell
