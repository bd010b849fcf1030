/*
 * Sends page messages through a real shell::app on a fake UI backend and checks the answers, the
 * evaluated scripts and the files left on disk. The fixture builds the windows first, then `call`
 * posts a message with the web view's token and drains the UI queue until the answer arrives.
 * Scripts are queued separately from answers, so the tests drain once more before they look at
 * `ui.scripts`. One test bypasses the shell and calls the router directly. The download test runs
 * against a small loopback server with its own thread.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "main.h"
#include "shell/generated_context.h"
#include "test_support.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class router : public testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<shell::app>(build_application_context(), ui, shell::shell_settings{},
                                           shell_test::host_services(), host::command_router);
        app->create_configured_windows();
        ui.drain();
        shell_test::open_tool_window(*app, ui);
        // Opening the windows may itself evaluate scripts, so the record is emptied last. The
        // tests then compare `ui.scripts` with exactly what they injected.
        ui.scripts.clear();
    }

    std::string token_of(const std::string& label) const { return shell_test::token_of(ui, label); }

    // Calls `name` as the page of `webview` and waits for the answer.
    json call(const std::string& name, json args, const std::string& webview = "main",
              const std::string& url = "app://localhost/index.html") {
        // Shared with the callback, because a download answers from its own task and the answer
        // may come after this function has given up. A null value means that no answer has arrived
        // yet.
        auto answer = std::make_shared<json>();
        const json message{{"kind", "invoke"}, {"name", name}, {"args", std::move(args)}, {"token", token_of(webview)}};
        app->on_page_message(webview, url, message.dump(), [answer](const std::string& e) { *answer = json::parse(e); });
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a failed wait the caller gets a null json.
        EXPECT_TRUE(ui.drain_until([&] { return !answer->is_null(); })) << name;
        return *answer;
    }

    shell_test::temp_home home;
    // Declared before `app`, so it is destroyed after it: the app works on this backend until its
    // own end.
    shell_test::fake_backend ui;
    std::unique_ptr<shell::app> app;
};

struct router_case {
    const char* name;
    const char* command;
    json args;
    bool ok;
    json expected;                                            // value or error text
    std::vector<std::pair<std::string, std::string>> scripts; // evaluated afterwards
};

// Pins the exact error texts, the order in which arguments are read (label before string, url
// before path) and the case-sensitive command names. An unknown label still resolves with null,
// since injecting is fire and forget.
TEST_F(router, answers_host_commands_with_their_argument_errors) {
    const std::string data = app->dirs().app_data.string();
    const router_case cases[] = {
        {"inject into a tool's content", "inject_js", {{"label", "toolContent-k1"}, {"string", "a()"}}, true, nullptr,
         {{"toolContent-k1", "a()"}}},
        {"inject with an unknown label", "inject_js", {{"label", "toolContent-none"}, {"string", "a()"}}, true, nullptr, {}},
        {"inject without string", "inject_js", {{"label", "toolContent-k1"}}, false,
         "invalid args `string` for command `inject_js`: command inject_js missing required key string", {}},
        {"inject without anything reads label first", "inject_js", json::object(), false,
         "invalid args `label` for command `inject_js`: command inject_js missing required key label", {}},
        {"inject with a number as label", "inject_js", {{"label", 5}, {"string", "a()"}}, false,
         "invalid args `label` for command `inject_js`: invalid type: integer `5`, expected a string", {}},
        {"inject in another letter case", "Inject_js", {{"label", "main"}, {"string", "a()"}}, false,
         "Command Inject_js not found", {}},
        {"download without anything reads url first", "download_file", json::object(), false,
         "invalid args `url` for command `download_file`: command download_file missing required key url", {}},
        {"download without path", "download_file", {{"url", "http://127.0.0.1:9/a"}}, false,
         "invalid args `path` for command `download_file`: command download_file missing required key path", {}},
        {"download with a list as path", "download_file", {{"url", "http://127.0.0.1:9/a"}, {"path", json::array()}},
         false, "invalid args `path` for command `download_file`: invalid type: sequence, expected a string", {}},
        {"download outside the data folder", "download_file", {{"url", "http://127.0.0.1:9/a"}, {"path", "/etc/passwd"}},
         false, "Failed to create file '/etc/passwd'", {}},
        {"download escaping the data folder", "download_file",
         {{"url", "http://127.0.0.1:9/a"}, {"path", data + "/../escaped.bin"}}, false,
         "Failed to create file '" + data + "/../escaped.bin'", {}},
        {"download in capitals", "DOWNLOAD_FILE", {{"url", "x"}, {"path", "y"}}, false, "Command DOWNLOAD_FILE not found",
         {}},
    };
    for (const auto& c : cases) {
        ui.scripts.clear();
        const json answer = call(c.command, c.args);
        EXPECT_EQ(answer["ok"], c.ok) << c.name << ": " << answer.dump();
        EXPECT_EQ(c.ok ? answer["value"] : answer["error"], c.expected) << c.name;
        // The command is answered as soon as the script is queued, so the script may still be
        // waiting when the answer is in. Without this drain the comparison could miss it.
        ui.drain();
        EXPECT_EQ(ui.scripts, c.scripts) << c.name;
    }
    // The rejection text alone would not show that nothing was written: `data + "/../escaped.bin"`
    // would land beside the data folder, which is where this looks.
    EXPECT_FALSE(fs::exists(app->dirs().app_data.parent_path() / "escaped.bin"));
}

TEST_F(router, host_commands_are_refused_for_outside_pages) {
    for (const char* command : {"inject_js", "download_file"}) {
        // The arguments satisfy both commands, so a refusal can only come from the caller's page
        // and not from a missing key.
        const json answer = call(command, {{"label", "main"}, {"string", "x()"}, {"url", "http://127.0.0.1:9/"},
                                           {"path", app->dirs().app_data.string() + "/x"}},
                                 "toolContent-k1", "http://127.0.0.1:9/tool");
        EXPECT_EQ(answer["error"], std::string("Command ") + command + " not allowed by ACL");
    }
    // The router itself refuses a call that claims no own page.
    shell::invoke_message msg;
    msg.name = "inject_js";
    msg.args = {{"label", "main"}, {"string", "x()"}};
    json answer;
    msg.reply = shell::responder(app.get(), [&](const std::string& e) { answer = json::parse(e); });
    // True although the call is rejected: the return value says that the router took the name.
    // False would make the shell answer "not found" instead.
    EXPECT_TRUE(host::command_router(*app, msg));
    ui.drain();
    EXPECT_EQ(answer["error"], "Command inject_js not allowed by ACL");
    EXPECT_TRUE(ui.scripts.empty());
}

TEST_F(router, injected_scripts_run_later_in_call_order) {
    ASSERT_TRUE(call("inject_js", {{"label", "toolContent-k1"}, {"string", "first()"}})["ok"]);
    ASSERT_TRUE(call("inject_js", {{"label", "toolContent-k1"}, {"string", "second()"}})["ok"]);
    ui.drain();
    EXPECT_EQ(ui.scripts, (std::vector<std::pair<std::string, std::string>>{{"toolContent-k1", "first()"},
                                                                            {"toolContent-k1", "second()"}}));
}

// Serves one fixed body over loopback to each connection.
class one_file_server {
public:
    explicit one_file_server(std::string body) : m_body(std::move(body)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 8);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        // `sin_port` was zero at bind, so the kernel chose a free port, and getsockname has just
        // written it back. Listening starts before the thread does, so an early client waits in
        // the backlog.
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            // Accepts once, so one server object answers one request.
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) return;
            char buf[4096];
            std::string request;
            // A request head may arrive in several pieces; the blank line marks its end. A GET has
            // no body to read after it.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_body.size()) +
                                       "\r\nConnection: close\r\n\r\n" + m_body;
            ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(c);
        });
    }
    // Shutting down the listening socket wakes a thread still blocked in accept, so the join can
    // finish even if no client came. The descriptor is closed only after the join, while no other
    // thread uses it.
    ~one_file_server() {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/media/a.bin"; }

private:
    std::string m_body;
    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

TEST_F(router, download_writes_the_file_inside_the_data_folder) {
    one_file_server server(std::string(100000, 'v'));
    // The download does not create folders, so the destination's folder has to exist beforehand.
    fs::create_directories(app->dirs().app_data / "media");
    const std::string path = (app->dirs().app_data / "media" / "a.bin").string();
    const json answer = call("download_file", {{"url", server.url()}, {"path", path}});
    EXPECT_EQ(answer, (json{{"ok", true}, {"value", nullptr}}));
    EXPECT_EQ(fs::file_size(path), 100000u);
}

}  // namespace
