/*
 * Drives a whole shell::app by posting the JSON messages its pages would send and comparing the
 * answers, the files on disk and what the fake backend recorded. The fixture builds a new app for
 * each test, with a main page, a tool header and an outside tool page already open. Work for the
 * backend is queued, so tests drain it before they look at its records. Those records pile up, and
 * tests clear the scripts first where they count or compare them. The nesting counter is tested
 * alone, without an app.
 */
#include <gtest/gtest.h>

#include "shell/generated_context.h"
#include "test_support.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// One app with the compiled-in context, a recording backend, the registered services and a
// command handler that takes exactly "download_file".
class shell_app : public testing::Test {
protected:
    void SetUp() override {
        // The handler answers false for a name it does not take, and the app then goes on to its
        // own lookup and error text. The name is compared exactly, so "Download_File" falls
        // through and ends as not found. A reply resolved without a value reaches the page as
        // null.
        app = std::make_unique<shell::app>(build_application_context(), ui, shell::shell_settings{},
                                           shell_test::host_services(),
                                           [this](shell::app&, shell::invoke_message& m) {
                                               if (m.name != "download_file") return false;
                                               commands.push_back(m.name);
                                               m.reply.resolve();
                                               return true;
                                           });
        // Creating windows only queues work, so it is drained before the tool window is opened.
        // Afterwards there are two windows, main and k1, and three web views: main, toolTitle-k1
        // and toolContent-k1. Later counts build on these, and the 100 by 80 given here is the
        // header size the webview query expects.
        app->create_configured_windows();
        ui.drain();
        shell_test::open_tool_window(*app, ui, 100, 80);
    }

    const shell::webview_spec& spec_of(const std::string& label) const {
        for (const auto& s : ui.webviews)
            if (s.label == label) return s;
        // Throwing makes a test with a wrong label fail at once, since a reference has no empty
        // value to return.
        throw std::runtime_error("no web view " + label);
    }
    static std::string token_of(const shell::webview_spec& spec) { return shell_test::token_of(spec); }

    // Posts one message as the page in `webview` showing `url` would, and returns the answer.
    json post(const std::string& webview, const std::string& url, const std::string& name, json args = json::object(),
              std::optional<std::string> token = std::nullopt) {
        // The argument of value_or is evaluated even when a token is passed in. The web view must
        // therefore exist for a forged token too, or spec_of throws before anything is posted.
        const json message{{"kind", "invoke"},
                           {"name", name},
                           {"args", std::move(args)},
                           {"token", token.value_or(token_of(spec_of(webview)))}};
        json answer;
        app->on_page_message(webview, url, message.dump(), [&](const std::string& envelope) { answer = json::parse(envelope); });
        // A null answer means that none has come yet, which works because an envelope is an
        // object. The callback writes to a local variable by reference, so the wait must not end
        // before the answer is there.
        ui.drain_until([&] { return !answer.is_null(); });   // some services answer from a task
        return answer;
    }
    // Posts raw text; every message must be answered exactly once.
    json post_text(const std::string& webview, const std::string& url, const std::string& text) {
        // Unlike post, this takes the text as it is, so it can carry what the json type could not
        // produce, and it counts the answers. It drains once and does not wait for one, so it
        // suits messages answered without a background task.
        int answers = 0;
        json answer;
        app->on_page_message(webview, url, text, [&](const std::string& envelope) {
            ++answers;
            answer = json::parse(envelope);
        });
        ui.drain();
        // The text is cut to 200 characters because some cases are 100000 levels deep and would
        // flood the test log.
        EXPECT_EQ(answers, 1) << text.substr(0, 200);
        return answer;
    }
    // Posts as the main page on its own address with its own token, the combination that passes
    // the caller check. An error seen through this helper comes from the permission, the arguments
    // or the operation itself.
    json call(const std::string& name, json args = json::object()) {
        return post("main", "app://localhost/index.html", name, std::move(args));
    }

    // The order of these members matters. They are destroyed in reverse, so app goes while the
    // backend and the temporary home folder it was built on still exist.
    shell_test::temp_home home;
    shell_test::fake_backend ui;
    std::unique_ptr<shell::app> app;
    std::vector<std::string> commands;
};

TEST_F(shell_app, creates_main_from_the_context_on_its_own_origin) {
    // Stops the test here when there is no window, since the next lines index the first one.
    ASSERT_GE(ui.windows.size(), 1u);
    EXPECT_EQ(ui.windows[0].label, "main");
    EXPECT_TRUE(ui.windows[0].fullscreen);
    const auto& main = spec_of("main");
    EXPECT_EQ(main.url, "app://localhost/index.html");
    EXPECT_TRUE(main.own_page && main.fills_window);
    EXPECT_NE(main.bridge_script.find("\"windowLabel\":\"main\""), std::string::npos);
    // The page learns the file server's address from its bridge script, so the server must have
    // its address before the web view is created.
    EXPECT_NE(main.bridge_script.find(app->file_server().base_url()), std::string::npos);
}

TEST_F(shell_app, tool_content_gets_no_bridge_and_the_header_its_own_labels) {
    const auto& header = spec_of("toolTitle-k1");
    EXPECT_EQ(header.url, "app://localhost/tool-header/?title=x");
    EXPECT_TRUE(header.own_page);
    EXPECT_NE(header.bridge_script.find("\"webviewLabel\":\"toolTitle-k1\""), std::string::npos);
    EXPECT_NE(header.bridge_script.find("\"windowLabel\":\"k1\""), std::string::npos);
    // Tokens differ between web views, so the token of the tool header does not identify its
    // bearer as the main page.
    EXPECT_NE(token_of(header), token_of(spec_of("main")));
    const auto& content = spec_of("toolContent-k1");
    // The tool page comes from another origin. Without a bridge script it is handed neither a
    // token nor labels.
    EXPECT_FALSE(content.own_page);
    EXPECT_TRUE(content.bridge_script.empty());
}

// One row of the dispatch table. The flag for a forged token comes last and has a default, so rows
// that use the page's real token can leave it out.
struct dispatch_case {
    const char* name;
    const char* webview;
    const char* url;
    const char* command;
    json args;
    bool ok;
    json expected;   // the value, or the error text
    bool forged_token = false;
};

TEST_F(shell_app, dispatches_by_name_origin_and_permission) {
    const std::string data = app->dirs().app_data.string();
    // These files have to exist before the calls. The image shows that a path in scope is read,
    // and the letter that a refusal is due to the scope and not to a missing file.
    fs::create_directories(app->dirs().app_data / "media" / "images");
    shell_test::write_file(app->dirs().app_data / "media" / "images" / "a.png", "png");
    shell_test::write_file(home.root() / "home" / "Documents" / "letter.txt", "private");
    const std::string letter = (home.root() / "home" / "Documents" / "letter.txt").string();
    const char* main_url = "app://localhost/index.html";
    const char* header_url = "app://localhost/tool-header/?title=x";
    // The rows also fix which check speaks first. A command without permission gets the ACL error,
    // while a granted one that is not built is called unsupported. Ids such as -1, 1.5 and 1e300
    // are numbers, so they pass the type check and are reported as unknown with their value
    // unchanged, whereas the text "1" fails the type check. A bad event name is reported although
    // no update 1 is pending, so it is checked before the id is looked up.
    const dispatch_case cases[] = {
        {"host command", "main", main_url, "download_file", json::object(), true, nullptr},
        {"host command in another letter case", "main", main_url, "Download_File", json::object(), false,
         "Command Download_File not found"},
        {"unknown operation of a known service", "main", main_url, "fs.frobnicate", json::object(), false,
         "Command fs.frobnicate not found"},
        {"unknown service", "main", main_url, "bogus.exists", json::object(), false, "Command bogus.exists not found"},
        {"application version", "main", main_url, "app.version", json::object(), true, "1.4.1"},
        {"application name", "main", main_url, "app.name", json::object(), true, "Tessarine-Veltrano"},
        {"data folder", "main", main_url, "path.resolve_directory", {{"directory", "appData"}}, true, data},
        {"cached file two folders below", "main", main_url, "fs.exists",
         {{"path", "media/images/a.png"}, {"base", "appData"}}, true, true},
        {"absent cached file", "main", main_url, "fs.exists", {{"path", "media/images/b.png"}, {"base", "appData"}},
         true, false},
        {"absolute path in scope", "main", main_url, "fs.read_text_file", {{"path", data + "/media/images/a.png"}}, true,
         "png"},
        {"documents are out of scope", "main", main_url, "fs.read_text_file", {{"path", letter}}, false,
         "Path is outside the file-system scope: '" + letter + "'"},
        {"relative escape is out of scope", "main", main_url, "fs.read_text_file",
         {{"path", "../../home/Documents/letter.txt"}, {"base", "appData"}}, false,
         "Path is outside the file-system scope: '../../home/Documents/letter.txt'"},
        {"missing argument", "main", main_url, "fs.exists", json::object(), false,
         "invalid args `path` for command `fs.exists`: command fs.exists missing required key path"},
        {"argument of the wrong type", "main", main_url, "fs.exists", {{"path", 5}}, false,
         "invalid args `path` for command `fs.exists`: invalid type: integer `5`, expected a string"},
        {"closing is refused", "main", main_url, "window.close", json::object(), false,
         "Command window.close not allowed by ACL"},
        {"restart is refused", "main", main_url, "process.restart", json::object(), false,
         "Command process.restart not allowed by ACL"},
        {"granted but not built", "main", main_url, "image.new", json::object(), false,
         "Command image.new is not supported by this shell"},
        {"update check in a build without a key", "main", main_url, "updater.check", json::object(), false,
         "No update key is configured in this build"},
        {"install without an id", "main", main_url, "updater.download_and_install", json::object(), false,
         "invalid args `rid` for command `updater.download_and_install`: command updater.download_and_install missing "
         "required key rid"},
        {"install of an unknown update", "main", main_url, "updater.download_and_install", {{"rid", 7}}, false,
         "There is no pending update with the id 7"},
        {"install of a negative id", "main", main_url, "updater.download_and_install", {{"rid", -1}}, false,
         "There is no pending update with the id -1"},
        {"install of a fractional id", "main", main_url, "updater.download_and_install", {{"rid", 1.5}}, false,
         "There is no pending update with the id 1.5"},
        {"install of a huge id", "main", main_url, "updater.download_and_install", {{"rid", 1e300}}, false,
         "There is no pending update with the id 1e+300"},
        {"install with an id as text", "main", main_url, "updater.download_and_install", {{"rid", "1"}}, false,
         "invalid args `rid` for command `updater.download_and_install`: invalid type: string \"1\", expected a number"},
        {"install with a bad event name", "main", main_url, "updater.download_and_install",
         {{"rid", 1}, {"event", "x'); alert(1); ('"}}, false,
         "Event names may hold only letters, digits and - / : _ 'x'); alert(1); (''"},
        {"download alone is not built", "main", main_url, "updater.download", json::object(), false,
         "Command updater.download is not supported by this shell"},
        {"tool header hides its window", "toolTitle-k1", header_url, "window.hide", json::object(), true, nullptr},
        {"tool header may not show", "toolTitle-k1", header_url, "window.show", json::object(), false,
         "Command window.show not allowed by ACL"},
        {"outside page calls a service", "toolContent-k1", "http://127.0.0.1:9/tool", "window.hide", json::object(),
         false, "Command window.hide not allowed by ACL"},
        {"outside page calls a host command", "toolContent-k1", "http://127.0.0.1:9/tool", "download_file",
         json::object(), false, "Command download_file not allowed by ACL"},
        {"own web view showing another origin", "main", "http://127.0.0.1:9/", "app.version", json::object(), false,
         "Command app.version not allowed by ACL"},
        {"forged token", "main", main_url, "app.version", json::object(), false, "Command app.version not allowed by ACL",
         true},
    };
    for (const auto& c : cases) {
        commands.clear();
        const json answer = c.forged_token ? post(c.webview, c.url, c.command, c.args, std::string(32, 'a'))
                                           : post(c.webview, c.url, c.command, c.args);
        // Looking up a key in a const json that is not an object throws, so the shape is checked
        // first and a wrong answer ends the test with the row's name.
        ASSERT_TRUE(answer.is_object()) << c.name;
        EXPECT_EQ(answer["ok"], c.ok) << c.name << ": " << answer.dump();
        // The row's ok flag picks the side to compare: the value of a success or the error text of
        // a refusal. An expected nullptr stands for a JSON null, as returned by commands that have
        // no result.
        EXPECT_EQ(c.ok ? answer["value"] : answer["error"], c.expected) << c.name;
    }
    EXPECT_TRUE(commands.empty()) << "the outside page reached the command handler";
    // The records are not cleared between rows, so this covers the whole table: the single change
    // is the header's own hide. The refused show and the outside page's hide never reached the
    // backend. The hide call names no window, yet k1 is hidden, so the window is taken from the
    // calling web view.
    EXPECT_EQ(ui.visibility, (std::vector<std::pair<std::string, bool>>{{"k1", false}}));
}

// One raw message and the refusal it must get. The text is a std::string because some are
// generated and one holds a NUL, at which a plain C string would end.
struct hostile_message {
    const char* name;
    const char* webview;
    std::string text;    // "$TOKEN" stands for the web view's own token
    std::string error;
};

// Puts all openers before all closers: "[" and "]" with 3 levels give "[[[]]]". With an opener
// that ends in a colon the innermost object has no value, so the result is nested but is not valid
// JSON.
std::string nested(const std::string& open, const std::string& close, std::size_t levels) {
    std::string out;
    for (std::size_t i = 0; i < levels; ++i) out += open;
    for (std::size_t i = 0; i < levels; ++i) out += close;
    return out;
}

TEST_F(shell_app, malformed_messages_are_refused_and_never_fatal) {
    const std::string too_deep = "Message refused: it is nested deeper than 256 levels";
    const std::string not_bridge = "Message refused: it is not a bridge message";
    // Wraps the payload in two more levels, the message object and its args, so a payload of 257
    // levels makes a message of 259.
    const auto emit = [](const std::string& payload) {
        return R"({"kind":"invoke","name":"event.emit","token":"$TOKEN","args":{"event":"X","payload":)" + payload + "}}";
    };
    // The expected errors pin the order of the checks. Nesting is measured on the raw text before
    // parsing, which is why invalid JSON that is deep is still called too deep, even from the
    // outside page. Next the text must be a JSON object. Then the caller is checked, so an outside
    // page with a bad kind gets the ACL error and learns nothing about the fields. Only after that
    // are kind, name and the other fields looked at.
    const hostile_message cases[] = {
        {"kind is a number, outside page", "toolContent-k1", R"({"kind":5,"name":"app.version"})",
         "Command app.version not allowed by ACL"},
        {"kind is null, outside page", "toolContent-k1", R"({"kind":null})", "Command  not allowed by ACL"},
        {"empty object, outside page", "toolContent-k1", "{}", "Command  not allowed by ACL"},
        {"name is a number, outside page", "toolContent-k1", R"({"kind":"invoke","name":5})", "Command  not allowed by ACL"},
        {"token is a number", "main", R"({"kind":"invoke","name":"app.version","token":5})",
         "Command app.version not allowed by ACL"},
        {"token is an object", "main", R"({"name":"app.version","token":{"a":1}})", "Command app.version not allowed by ACL"},
        {"unknown web view", "nobody", R"({"name":"app.version","token":"$TOKEN"})", "Command app.version not allowed by ACL"},
        {"kind is a number", "main", R"({"kind":5,"name":"app.version","token":"$TOKEN"})",
         "Message refused: `kind` is not text"},
        {"kind is a list", "main", R"({"kind":["invoke"],"name":"app.version","token":"$TOKEN"})",
         "Message refused: `kind` is not text"},
        {"unknown kind", "main", R"({"kind":"eval","name":"app.version","token":"$TOKEN"})",
         "Message refused: unknown kind 'eval'"},
        {"name is a number", "main", R"({"kind":"invoke","name":5,"token":"$TOKEN"})", "Message refused: `name` is not text"},
        {"console level is a number", "main", R"({"kind":"console","level":5,"text":"x","token":"$TOKEN"})",
         "Message refused: `level` is not text"},
        {"console text is an object", "main", R"({"kind":"console","level":"log","text":{},"token":"$TOKEN"})",
         "Message refused: `text` is not text"},
        {"args is a string", "main", R"({"name":"fs.exists","args":"x","token":"$TOKEN"})",
         "invalid args `path` for command `fs.exists`: command fs.exists missing required key path"},
        {"args is a list", "main", R"({"name":"path.join","args":[1,2],"token":"$TOKEN"})",
         "invalid args `paths` for command `path.join`: command path.join missing required key paths"},
        {"not JSON", "main", "{\"kind\":", not_bridge},
        {"a list", "main", "[]", not_bridge},
        {"a string", "main", "\"invoke\"", not_bridge},
        {"empty text", "main", "", not_bridge},
        {"a NUL inside", "main", std::string("{\"name\":\"app.version\"\0}", 25), not_bridge},
        {"payload nested 257 levels", "main", emit(nested("[", "]", 257)), too_deep},
        {"payload nested 100000 levels", "main", emit(nested("[", "]", 100000)), too_deep},
        {"objects nested 100000 levels", "main", emit(nested("{\"a\":", "}", 100000)), too_deep},
        {"nesting hidden in no string", "main", emit(nested("[", "]", 300) + "\"]]]\""), too_deep},
        {"deep outside page", "toolContent-k1", nested("[", "]", 100000), too_deep},
    };
    const std::string main_token = token_of(spec_of("main"));
    for (const auto& c : cases) {
        std::string text = c.text;
        // One replacement is enough because no row holds the placeholder twice. The token is that
        // of main even for the web view "nobody", which shows that a real token is of no use under
        // another label.
        if (auto at = text.find("$TOKEN"); at != std::string::npos) text.replace(at, 6, main_token);
        // The address without index.html still counts as the app's own origin, since rows sent
        // from it get past the caller check.
        const std::string url = std::string(c.webview) == "toolContent-k1" ? "http://127.0.0.1:9/tool" : "app://localhost/";
        const json answer = post_text(c.webview, url, text);
        EXPECT_EQ(answer["ok"], false) << c.name;
        EXPECT_EQ(answer["error"], c.error) << c.name;
    }
    // The dispatcher still answers after all of them.
    EXPECT_EQ(call("app.version")["value"], "1.4.1");
}

// The other side of the limit: 254 levels of payload plus the message and its args make exactly
// 256, which is still accepted. One level more would be refused.
TEST_F(shell_app, payloads_up_to_the_nesting_limit_are_delivered) {
    ASSERT_TRUE(call("event.listen", {{"event", "DEEP"}})["ok"]);
    // Drops the scripts recorded so far, so that the count below covers this one event.
    ui.scripts.clear();
    // The message and its arguments are two of the 256 levels.
    const std::string payload = nested("[", "]", 254);
    const json answer = post_text("main", "app://localhost/",
                                  R"({"kind":"invoke","name":"event.emit","token":")" + token_of(spec_of("main")) +
                                      R"(","args":{"event":"DEEP","payload":)" + payload + "}}");
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    ui.drain();
    ASSERT_EQ(ui.scripts.size(), 1u);
    // The payload must arrive with its full depth, so writing it into the script has to cope with
    // the same 256 levels as reading it.
    EXPECT_NE(ui.scripts[0].second.find(R"("payload":)" + payload), std::string::npos);
}

TEST(nesting_depth, counts_arrays_and_objects_outside_strings) {
    // Brackets inside strings do not count, so the scan has to follow escapes. In the row with an
    // escaped quote the string goes on and its brackets are ignored, giving depth 1. In the row
    // with an escaped backslash the string ends, and the lists after it reach depth 3, over the
    // limit of 2. Closers with nothing open must not wrap an unsigned count round to a huge depth,
    // and an opener that is never closed still counts.
    const struct {
        const char* text;
        std::size_t limit;
        bool deeper;
    } cases[] = {
        {"[]", 1, false},          {"[[]]", 1, true},         {R"({"a":{"b":[]}})", 3, false},
        {R"({"a":{"b":[]}})", 2, true}, {R"("[[[[")", 1, false}, {R"(["\"[[["])", 1, false},
        {R"(["\\",[[]]])", 2, true},  {"]]]][[", 2, false},    {"", 0, false},
        {"[", 0, true},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::nested_deeper_than(c.text, c.limit), c.deeper) << c.text;
}

TEST_F(shell_app, events_reach_only_own_pages_that_listen) {
    const json id = call("event.listen", {{"event", "DOWNLOAD_PROGRESS"}});
    ASSERT_TRUE(id["ok"]);
    ui.scripts.clear();
    // Two events are emitted but one script is expected: nobody listens for OTHER, and the tool
    // header, though an own page as well, has not asked for DOWNLOAD_PROGRESS.
    app->emit("DOWNLOAD_PROGRESS", {{"path", "/x"}});
    app->emit("OTHER", {{"n", 1}});
    ui.drain();
    ASSERT_EQ(ui.scripts.size(), 1u);
    EXPECT_EQ(ui.scripts[0].first, "main");
    EXPECT_NE(ui.scripts[0].second.find(R"({"event":"DOWNLOAD_PROGRESS","payload":{"path":"/x"}})"), std::string::npos);

    // Removal takes the event name together with the id that listen returned. The same event is
    // then emitted again and must produce no script.
    ASSERT_TRUE(call("event.unlisten", {{"event", "DOWNLOAD_PROGRESS"}, {"id", id["value"]}})["ok"]);
    ui.scripts.clear();
    app->emit("DOWNLOAD_PROGRESS", {{"path", "/x"}});
    ui.drain();
    EXPECT_TRUE(ui.scripts.empty());
}

TEST_F(shell_app, unlisten_with_an_id_no_listener_can_have_removes_nothing) {
    const json id = call("event.listen", {{"event", "DOWNLOAD_PROGRESS"}});
    ASSERT_TRUE(id["ok"]);
    // Each id is a number, so the call succeeds, but none may be rounded or cut to a real one: 1.5
    // cut to 1 could remove somebody's listener. Converting 1e300 to an integer type is undefined
    // in C++, so the range has to be checked first. The last value is 2^53, from which on a double
    // can no longer tell all whole numbers apart.
    for (const json& hostile : {json(-1), json(-0.5), json(1.5), json(1e300), json(-1e300), json(9007199254740992.0)}) {
        EXPECT_TRUE(call("event.unlisten", {{"event", "DOWNLOAD_PROGRESS"}, {"id", hostile}})["ok"]) << hostile;
    }
    EXPECT_EQ(call("event.unlisten", {{"event", "DOWNLOAD_PROGRESS"}, {"id", "1"}})["error"],
              "invalid args `id` for command `event.unlisten`: invalid type: string \"1\", expected a number");
    ui.scripts.clear();
    app->emit("DOWNLOAD_PROGRESS", {{"path", "/x"}});
    ui.drain();
    EXPECT_EQ(ui.scripts.size(), 1u) << "the real listener must survive every hostile id";
}

TEST_F(shell_app, window_and_webview_creation_announce_themselves) {
    // The listeners must be registered before anything is created, because an event emitted
    // earlier is not delivered to a page that was not yet listening.
    ASSERT_TRUE(call("event.listen", {{"event", "WINDOW_CREATED"}})["ok"]);
    ASSERT_TRUE(call("event.listen", {{"event", "WEBVIEW_CREATED"}})["ok"]);
    ASSERT_TRUE(call("event.listen", {{"event", "WINDOW_CREATE_ERROR"}})["ok"]);
    ui.scripts.clear();
    const json options{{"alwaysOnTop", true}, {"closable", false}, {"decorations", false}, {"resizable", false},
                       {"skipTaskbar", true}, {"visible", false},  {"x", 312},           {"y", 162},
                       {"width", 1296},       {"height", 756}};
    ASSERT_TRUE(call("window.create", {{"label", "k2"}, {"options", options}})["ok"]);
    ASSERT_TRUE(call("webview.create_webview",
                     {{"window", "k2"}, {"label", "toolContent-k2"},
                      {"options", {{"url", "http://127.0.0.1:9/"}, {"x", 0}, {"y", 0}, {"width", 1296}, {"height", 676}}}})["ok"]);
    // The new window is the last one recorded, so this has to be read before the next window is
    // created.
    const auto& w = ui.windows.back();
    EXPECT_EQ(w.label, "k2");
    EXPECT_TRUE(w.always_on_top && w.skip_taskbar);
    EXPECT_FALSE(w.closable || w.decorations || w.resizable || w.visible);
    EXPECT_EQ(*w.x, 312);
    EXPECT_EQ(w.height, 756);
    EXPECT_EQ(spec_of("toolContent-k2").height, 676);
    // The scripts are joined into one text, so the test does not depend on which script carries
    // which event or on their order.
    std::string seen;
    for (const auto& [label, script] : ui.scripts) seen += script + "\n";
    EXPECT_NE(seen.find(R"({"event":"WINDOW_CREATED","payload":{"label":"k2"}})"), std::string::npos) << seen;
    EXPECT_NE(seen.find(R"("event":"WEBVIEW_CREATED","payload":{"label":"toolContent-k2","window":"k2"})"), std::string::npos);

    // A label in use is known at once and refused in the answer itself, unlike the failure of the
    // backend tested next.
    EXPECT_EQ(call("window.create", {{"label", "k2"}})["error"], "A window with this label already exists 'k2'");
    // Makes the backend fail for k3. The call still answers ok, because the answer does not wait
    // for the backend's result, and the failure is announced by an event instead.
    ui.fail_window = "k3";
    ASSERT_TRUE(call("window.create", {{"label", "k3"}})["ok"]);
    // The failed k3 must not stay in the list. The labels come in alphabetical order, not in order
    // of creation, as main was created first.
    EXPECT_EQ(call("window.get_all_windows")["value"], (json{"k1", "k2", "main"}));
    // Listening for X adds no script of its own, so the last script recorded must be the one about
    // k3.
    ASSERT_TRUE(call("event.listen", {{"event", "X"}})["ok"]);
    EXPECT_NE(ui.scripts.back().second.find("WINDOW_CREATE_ERROR"), std::string::npos);
}

TEST_F(shell_app, window_queries_answer_for_the_named_window) {
    const json monitor = call("window.current_monitor")["value"];
    EXPECT_EQ(monitor["scaleFactor"], 1.25);
    EXPECT_EQ(monitor["size"], (json{{"width", 2400}, {"height", 1350}}));
    EXPECT_EQ(monitor["position"], (json{{"x", 0}, {"y", 0}}));
    // The monitor is measured in device pixels and the window in scaled units: 2400 / 1.25 = 1920
    // and 1350 / 1.25 = 1080.
    EXPECT_EQ(call("window.inner_size")["value"], (json{{"width", 1920}, {"height", 1080}}));
    EXPECT_EQ(call("window.is_closable", {{"label", "main"}})["value"], true);
    EXPECT_EQ(call("window.show", {{"label", "nope"}})["error"], "There is no window labelled 'nope'");
    EXPECT_EQ(call("webview.get_all_webviews")["value"].size(), 3u);
    EXPECT_EQ(call("webview.webview_size", {{"label", "toolTitle-k1"}})["value"], (json{{"width", 100}, {"height", 80}}));
}

TEST_F(shell_app, files_round_trip_inside_the_scope) {
    // The parent folder media does not exist yet, so the recursive option is needed. The same kind
    // of call without it must fail further down, where x and x/y are absent.
    ASSERT_TRUE(call("fs.mkdir", {{"path", "media/videos"}, {"base", "appData"}, {"recursive", true}})["ok"]);
    ASSERT_TRUE(call("fs.write_text_file", {{"path", "media/font.json"}, {"base", "appData"}, {"data", "{\"v\":1}"}})["ok"]);
    EXPECT_EQ(call("fs.read_text_file", {{"path", "media/font.json"}, {"base", "appData"}})["value"], "{\"v\":1}");
    // The text {"v":1} is 7 bytes long, so nothing was added or converted on the way to disk.
    EXPECT_EQ(call("fs.stat", {{"path", "media/font.json"}, {"base", "appData"}})["value"]["size"], 7);
    // Binary data travels as a JSON list of numbers. The values 0 and 255 show that neither a NUL
    // nor a byte outside ASCII is lost.
    ASSERT_TRUE(call("fs.write_file", {{"path", "b.bin"}, {"base", "appData"}, {"data", {0, 255, 7}}})["ok"]);
    EXPECT_EQ(call("fs.read_file", {{"path", "b.bin"}, {"base", "appData"}})["value"], (json{0, 255, 7}));
    const json listing = call("fs.read_dir", {{"path", "media"}, {"base", "appData"}})["value"];
    // The two entries are the videos folder and font.json.
    EXPECT_EQ(listing.size(), 2u);
    EXPECT_FALSE(call("fs.mkdir", {{"path", "x/y/z"}, {"base", "appData"}})["ok"]);
    ASSERT_TRUE(call("fs.rename", {{"oldPath", "b.bin"}, {"newPath", "c.bin"}, {"base", "appData"}})["ok"]);
    EXPECT_EQ(call("fs.exists", {{"path", "c.bin"}, {"base", "appData"}})["value"], true);
    // Both paths of a rename are checked. The source is in scope here, so it is the target that
    // causes the refusal.
    EXPECT_EQ(call("fs.rename", {{"oldPath", "c.bin"}, {"newPath", "../../c.bin"}, {"base", "appData"}})["error"],
              "Path is outside the file-system scope: '../../c.bin'");
}

TEST_F(shell_app, writes_never_follow_a_final_symbolic_link) {
    const fs::path data = app->dirs().app_data;
    const fs::path outside = home.root() / "home" / "outside";
    fs::create_directories(outside);
    fs::create_directories(data / "media");
    shell_test::write_file(data / "media" / "kept.txt", "kept");
    shell_test::write_file(outside / "existing.txt", "outside");
    fs::create_symlink(outside / "new.txt", data / "evil");                 // dangling, leads outside
    fs::create_symlink(outside / "existing.txt", data / "evil-existing");   // leads to a file outside
    fs::create_symlink(data / "media" / "kept.txt", data / "inner");        // leads to a file inside
    // This error names the resolved absolute path, whereas the scope error repeats the path as the
    // caller wrote it. The texts therefore tell which of the two checks refused.
    const auto refused = [](const std::string& name) {
        return "Refused to write through a symbolic link '" + name + "'";
    };
    const std::string outside_scope = "Path is outside the file-system scope: ";
    // The scope check comes first and follows links whose target exists, so evil-existing fails
    // there. The dangling evil has no file to resolve to and gets past it, so a second check must
    // refuse the link itself, or the write would create new.txt outside. That check refuses inner
    // as well, although its target is in scope. Copying a file onto itself must fail before the
    // target is emptied.
    const struct {
        const char* name;
        const char* command;
        json args;
        std::string error;
    } cases[] = {
        {"text through a dangling link", "fs.write_text_file", {{"path", "evil"}, {"base", "appData"}, {"data", "x"}},
         refused((data / "evil").string())},
        {"appended text through a dangling link", "fs.write_text_file",
         {{"path", "evil"}, {"base", "appData"}, {"data", "x"}, {"append", true}}, refused((data / "evil").string())},
        {"bytes through a dangling link", "fs.write_file", {{"path", "evil"}, {"base", "appData"}, {"data", {1, 2}}},
         refused((data / "evil").string())},
        {"copy onto a dangling link", "fs.copy_file",
         {{"fromPath", "media/kept.txt"}, {"toPath", "evil"}, {"base", "appData"}}, refused((data / "evil").string())},
        {"text through a link to a file outside", "fs.write_text_file",
         {{"path", "evil-existing"}, {"base", "appData"}, {"data", "x"}}, outside_scope + "'evil-existing'"},
        {"copy onto a link to a file outside", "fs.copy_file",
         {{"fromPath", "media/kept.txt"}, {"toPath", "evil-existing"}, {"base", "appData"}},
         outside_scope + "'evil-existing'"},
        {"text through a link to a file inside", "fs.write_text_file", {{"path", "inner"}, {"base", "appData"}, {"data", "x"}},
         refused((data / "inner").string())},
        {"copy of a file onto itself", "fs.copy_file",
         {{"fromPath", "media/kept.txt"}, {"toPath", "media/kept.txt"}, {"base", "appData"}},
         "Failed to copy (File exists) '" + (data / "media" / "kept.txt").string() + "'"},
    };
    for (const auto& c : cases) {
        const json answer = call(c.command, c.args);
        EXPECT_EQ(answer["ok"], false) << c.name;
        EXPECT_EQ(answer["error"], c.error) << c.name;
    }
    EXPECT_FALSE(fs::exists(outside / "new.txt"));
    EXPECT_EQ(call("fs.read_text_file", {{"path", outside.string() + "/existing.txt"}})["ok"], false);
    // Read directly from disk, because the file service refuses this path, as the line before
    // shows.
    std::ifstream existing(outside / "existing.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(existing), {}), "outside");
    // Proves two things at once: reading may follow a link that stays in scope, and neither the
    // refused write through inner nor the copy onto itself changed kept.txt.
    EXPECT_EQ(call("fs.read_text_file", {{"path", "inner"}, {"base", "appData"}})["value"], "kept");
    // Reading through a link inside, plain writes and copies, and removing a link itself still work.
    ASSERT_TRUE(call("fs.copy_file", {{"fromPath", "inner"}, {"toPath", "media/copy.txt"}, {"base", "appData"}})["ok"]);
    EXPECT_EQ(call("fs.read_text_file", {{"path", "media/copy.txt"}, {"base", "appData"}})["value"], "kept");
    ASSERT_TRUE(call("fs.write_text_file", {{"path", "media/copy.txt"}, {"base", "appData"}, {"data", "!"}, {"append", true}})["ok"]);
    EXPECT_EQ(call("fs.read_text_file", {{"path", "media/copy.txt"}, {"base", "appData"}})["value"], "kept!");
    ASSERT_TRUE(call("fs.remove", {{"path", "evil"}, {"base", "appData"}})["ok"]);
    // symlink_status looks at the link itself. A plain exists on the path would follow the link
    // and be false even if it were still there, since its target never existed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / "evil")));
}

TEST_F(shell_app, scripts_run_in_call_order_in_the_named_web_view_only) {
    app->evaluate_script("toolContent-k1", "one()");
    app->evaluate_script("toolContent-k1", "two()");
    app->evaluate_script("nobody", "three()");
    // Clearing after the calls but before the drain shows that evaluate_script only queues: had a
    // script run at once, its record would be lost here and the comparison would fail. The script
    // for the unknown label is dropped without an error. The tool page has no bridge, yet the host
    // can still run scripts in it.
    ui.scripts.clear();
    ui.drain();
    EXPECT_EQ(ui.scripts, (std::vector<std::pair<std::string, std::string>>{{"toolContent-k1", "one()"},
                                                                            {"toolContent-k1", "two()"}}));
}

}  // namespace
