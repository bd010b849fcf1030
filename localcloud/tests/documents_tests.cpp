/*
 * Checks a document service over HTTP-style requests: reads, patches, live listens and the checks
 * on origin and host. A typical test signs a token for a named caller, sends a request through the
 * fixture, compares status and error code, then reads the stored document back to see whether it
 * changed. A listen answers in two parts: its first event sits in the response body, and later
 * ones queue on the response's stream, which a helper empties without waiting. The listen must be
 * open before the change under test is made. Expiry tests move the fixture's clock instead of
 * sleeping.
 */
#include <chrono>
#include <functional>

#include "listeners.hpp"
#include "support.hpp"

using namespace localcloud;
using namespace localcloud::testing;

namespace {

// GoogleTest constructs a new object for each test and runs SetUp before the body, so every test
// starts from a newly seeded world and may change documents without affecting the others.
struct documents : ::testing::Test {
    fixture f;
    void SetUp() override { seed_world(f); }
    // The name "admin" stands for the uid "root" with the admin flag set. Other names are used
    // directly as uids, so a table row can name its caller in one word.
    std::string tok(const std::string& who) { return who == "admin" ? f.token_for("root", true) : f.token_for(who); }
    // Wraps the fields in the {"data": ...} envelope that the endpoint expects. The token is made
    // inside the call, so after the clock has been moved it is still a current one.
    http_response patch(const std::string& path, const json& data, const std::string& who) {
        return f.call("PATCH", path, json{{"data", data}}.dump(), tok(who));
    }
};

TEST_F(documents, read_gives_the_stored_fields_beside_the_document_id) {
    // The stored "id" field differs from the document id on purpose: the reply must show "odd" at
    // the top and "x" inside data, with neither overwriting the other. The workspace ws-a is what
    // lets alice read it.
    f.put("facilities", "odd", {{"id", "x"}, {"title", "T"}, {"workspaceId", "ws-a"}});
    auto r = f.call("GET", "/v1/documents/facilities/odd", "", tok("alice"));
    ASSERT_EQ(r.status, 200) << r.body;
    auto b = body_of(r);
    EXPECT_EQ(b["id"], "odd");
    EXPECT_EQ(b["exists"], true);
    EXPECT_EQ(b["data"]["id"], "x");
    EXPECT_EQ(b["data"]["title"], "T");
}

// Absence is a normal answer here, status 200 with exists false and null data, not a 404. A patch
// to a missing document does give 404, as the write table shows.
TEST_F(documents, a_missing_document_reads_as_not_existing) {
    auto r = f.call("GET", "/v1/documents/traits2/nothing-here", "", tok("alice"));
    ASSERT_EQ(r.status, 200) << r.body;
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments.
    EXPECT_EQ(body_of(r), (json{{"id", "nothing-here"}, {"exists", false}, {"data", nullptr}}));
}

struct read_case {
    const char* who;
    const char* path;
    int status;
};

// Each row is a caller, a path and the expected status. For alice, users/nobody gives the same 403
// as users/bob, so the reply doesn't reveal which users exist. The stranger row with 200 shows
// that globalConfiguration/desktop needs a token but no workspace.
TEST_F(documents, read_rules_as_a_matrix) {
    const read_case cases[] = {
        {"admin", "/v1/documents/Workspace/ws-b", 200},
        {"admin", "/v1/documents/users/bob", 200},
        {"alice", "/v1/documents/Workspace/ws-a", 200},
        {"alice", "/v1/documents/Workspace/ws-b", 403},
        {"alice", "/v1/documents/facilities/fac-a", 200},
        {"alice", "/v1/documents/facilities/fac-b", 403},
        {"alice", "/v1/documents/templates/tpl-a", 200},
        {"alice", "/v1/documents/Media/m-a", 200},
        {"bob", "/v1/documents/Media/m-a", 403},
        {"bob", "/v1/documents/templates/tpl-a", 403},
        {"alice", "/v1/documents/users/alice", 200},
        {"alice", "/v1/documents/users/bob", 403},
        {"alice", "/v1/documents/users/nobody", 403},
        {"stranger", "/v1/documents/globalConfiguration/desktop", 200},
        {"stranger", "/v1/documents/Workspace/ws-a", 403},
        {"stranger", "/v1/documents/facilities/fac-a", 403},
    };
    for (const auto& c : cases) {
        auto r = f.call("GET", c.path, "", tok(c.who));
        EXPECT_EQ(r.status, c.status) << c.who << " " << c.path << " " << r.body;
        if (c.status == 403) { EXPECT_EQ(body_of(r)["error"]["code"], "permission-denied") << c.who << " " << c.path; }
    }
}

TEST_F(documents, nothing_is_answered_without_a_valid_token) {
    // The third argument is a lifetime in seconds: 10 seconds against a clock moved 11,000 ms
    // leaves the token one second past its end. It has to be made before the clock moves.
    std::string expired = f.token_for("alice", false, 10);
    f.advance_ms(11'000);
    // Well formed and with a far-off last time value, but signed with a different key of 32 'z'
    // characters, so the signature is what must get it refused.
    std::string forged = token_signer(std::string(32, 'z'), "test-project").sign({"alice", "", true, 0, 0, 9'999'999'999});
    for (const std::string& token : {std::string(), expired, forged, std::string("not.a.jwt")}) {
        for (const char* method : {"GET", "PATCH"}) {
            auto r = f.call(method, "/v1/documents/facilities/fac-a", R"({"data":{"companyName":"X"}})", token);
            EXPECT_EQ(r.status, 401) << method << " " << token;
            EXPECT_EQ(body_of(r)["error"]["code"], "unauthenticated");
        }
    }
    // The eight calls include four patches with a valid body; the old name shows that none of them
    // reached the store.
    EXPECT_EQ((*f.db.get_doc("facilities", "fac-a"))["companyName"], "Old");
}

struct write_case {
    const char* who;
    const char* path;
    json data;
    int status;
    const char* code;
};

// Rows run in order against one world, so a successful write stays in place for the rows after it.
// Moving a facility to another workspace and signing a change with someone else's name give 403,
// while created, createdBy and id are refused with 400 even when createdBy names the caller. The
// templates rows fail for the admin too.
TEST_F(documents, write_rules_as_a_matrix) {
    const write_case cases[] = {
        {"alice", "/v1/documents/facilities/fac-a", {{"companyName", "A1"}}, 200, ""},
        {"admin", "/v1/documents/facilities/fac-b", {{"companyName", "B1"}}, 200, ""},
        {"bob", "/v1/documents/facilities/fac-a", {{"companyName", "no"}}, 403, "permission-denied"},
        {"stranger", "/v1/documents/facilities/fac-a", {{"companyName", "no"}}, 403, "permission-denied"},
        {"alice", "/v1/documents/facilities/fac-a", {{"workspaceId", "ws-b"}}, 403, "permission-denied"},
        {"alice", "/v1/documents/templates/tpl-a", {{"title", "no"}}, 403, "permission-denied"},
        {"admin", "/v1/documents/templates/tpl-a", {{"title", "no"}}, 403, "permission-denied"},
        {"alice", "/v1/documents/users/alice", {{"name", "no"}}, 403, "permission-denied"},
        {"alice", "/v1/documents/Workspace/ws-a", {{"title", "no"}}, 403, "permission-denied"},
        {"alice", "/v1/documents/facilities/missing", {{"companyName", "no"}}, 404, "not-found"},
        {"alice", "/v1/documents/facilities/fac-a", {{"updatedBy", "bob"}}, 403, "permission-denied"},
        {"alice", "/v1/documents/facilities/fac-a", {{"created", 1}}, 400, "invalid-argument"},
        {"alice", "/v1/documents/facilities/fac-a", {{"createdBy", "alice"}}, 400, "invalid-argument"},
        {"alice", "/v1/documents/facilities/fac-a", {{"id", "other"}}, 400, "invalid-argument"},
    };
    for (const auto& c : cases) {
        // Read again on each pass because the first row really changes fac-a to "A1"; a snapshot
        // taken once before the loop would make the later refused rows fail.
        json before_a = *f.db.get_doc("facilities", "fac-a");
        auto r = patch(c.path, c.data, c.who);
        EXPECT_EQ(r.status, c.status) << c.who << " " << c.path << " " << c.data.dump() << " " << r.body;
        if (c.status != 200) {
            EXPECT_EQ(body_of(r)["error"]["code"], c.code) << c.who << " " << c.path;
            EXPECT_EQ(*f.db.get_doc("facilities", "fac-a"), before_a) << c.who << " " << c.path;
        }
    }
    // A patch must not create the document it names, so the 404 row may leave nothing behind.
    EXPECT_FALSE(f.db.get_doc("facilities", "missing").has_value());
    EXPECT_EQ((*f.db.get_doc("templates", "tpl-a"))["title"], "Main");
}

// The merge goes one level deep. Fields named in the patch are replaced entirely, so the template
// loses its logo because the new value has only an id. Fields left out, such as title and created,
// keep their values.
TEST_F(documents, an_update_replaces_each_named_top_level_field_whole) {
    f.put("facilities", "fac-a",
          {{"title", "Lobby"}, {"workspaceId", "ws-a"}, {"created", 5}, {"createdBy", "z"},
           {"template", {{"id", "tpl-a"}, {"logo", {{"media", "m-a"}}}}}, {"visitorNames", {"X", "Y"}}});
    // The empty string and empty array are real values to be stored, not requests to delete the
    // field. companyName isn't in the stored document, so this also covers adding a field.
    // updatedBy is accepted because it names the caller.
    auto r = patch("/v1/documents/facilities/fac-a",
                   {{"companyName", ""}, {"visitorNames", json::array()}, {"template", {{"id", "tpl-a"}}},
                    {"updated", 99}, {"updatedBy", "alice"}},
                   "alice");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(body_of(r)["id"], "fac-a");
    EXPECT_EQ(body_of(r)["data"]["companyName"], "");
    auto stored = *f.db.get_doc("facilities", "fac-a");
    EXPECT_EQ(stored["template"], (json{{"id", "tpl-a"}}));
    EXPECT_EQ(stored["visitorNames"], json::array());
    EXPECT_EQ(stored["companyName"], "");
    EXPECT_EQ(stored["title"], "Lobby");
    EXPECT_EQ(stored["created"], 5);
    EXPECT_EQ(stored["createdBy"], "z");
    EXPECT_EQ(stored["updatedBy"], "alice");
}

// Alice may write fac-a, so a refusal in the first loop comes from the body and not from her
// rights. The path cases use the admin for the same reason: 400 must not be confused with 403.
TEST_F(documents, hostile_bodies_and_paths_are_refused_and_change_nothing) {
    json before = *f.db.get_doc("facilities", "fac-a");
    const std::pair<const char*, std::string> bodies[] = {
        {"truncated", R"({"data":{"companyName":)"},
        {"not json", "companyName=x"},
        {"list", "[1]"},
        {"data not object", R"({"data":"x"})"},
        {"no data", R"({"companyName":"x"})"},
        {"empty field name", R"({"data":{"":1}})"},
        {"number out of range", R"({"data":{"companyName":1e999}})"},
        {"too large", R"({"data":{"companyName":")" + std::string(max_body_bytes + 10, 'a') + "\"}}"},
    };
    for (const auto& [name, body] : bodies) {
        auto r = f.call("PATCH", "/v1/documents/facilities/fac-a", body, tok("alice"));
        EXPECT_EQ(r.status, 400) << name;
        EXPECT_EQ(body_of(r)["error"]["code"], "invalid-argument") << name;
    }
    for (const char* path : {"/v1/documents/facilities/..", "/v1/documents/../fac-a", "/v1/documents/facilities/__x__",
                             "/v1/documents/facilities/"}) {
        auto r = f.call("PATCH", path, R"({"data":{"companyName":"x"}})", tok("admin"));
        EXPECT_EQ(r.status, 400) << path;
    }
    // One segment too many matches no route, which gives 404, whereas a bad id within a known
    // route gives 400.
    EXPECT_EQ(f.call("GET", "/v1/documents/facilities/fac-a/extra", "", tok("admin")).status, 404);
    // The byte C3 opens a two-byte UTF-8 sequence and needs a following byte from 80 to BF, but
    // "(" is 28, so the id is not valid text.
    auto bad_utf8 = f.call("PATCH", "/v1/documents/facilities/fac\xC3(a", R"({"data":{"companyName":"x"}})", tok("admin"));
    EXPECT_EQ(bad_utf8.status, 400);
    // FF and FE can't occur in UTF-8. The error reply must still be parseable JSON, since the next
    // checks read its code.
    auto bad_route = f.call("GET", "/nowhere/\xFF\xFE", "", tok("admin"));
    EXPECT_EQ(bad_route.status, 404);
    EXPECT_EQ(body_of(bad_route)["error"]["code"], "not-found");
    EXPECT_EQ(*f.db.get_doc("facilities", "fac-a"), before);
}

// ---------- live listen ----------

std::vector<json> drain(subscription& s, bool* closed = nullptr) {
    std::vector<json> events;
    event_text event;
    while (true) {
        auto r = s.next(event, std::chrono::milliseconds(0));
        if (r == subscription::wait_result::event) {
            const std::string& text = *event;
            auto nl = text.find('\n');
            // The text has the form "event: NAME", newline, "data: JSON", then two newlines.
            // "event: " takes 7 characters; the newline and "data: " take another 7, and the last
            // 2 are dropped. For "error" with data {} the newline is at 12, the name is 5 long,
            // the JSON starts at 19, and 23 - 12 - 7 - 2 gives its 2 characters.
            std::string name = text.substr(7, nl - 7);
            std::string data = text.substr(nl + 7, text.size() - nl - 7 - 2);
            events.push_back({{"event", name}, {"data", json::parse(data)}});
            continue;
        }
        if (closed) *closed = r == subscription::wait_result::closed;
        return events;
    }
}

// Same slicing as in drain, applied to the response body, where a listen puts its first event; the
// 9 is the 7 and the 2 taken together.
json first_event(const http_response& r) {
    auto nl = r.body.find('\n');
    return {{"event", r.body.substr(7, nl - 7)}, {"data", json::parse(r.body.substr(nl + 7, r.body.size() - nl - 9))}};
}

TEST_F(documents, listen_sends_a_first_snapshot_then_one_per_change_in_order) {
    // The token travels in the query string for listens, not as a separate argument as with the
    // other calls.
    auto r = f.call("GET", "/v1/listen/facilities/fac-a?token=" + tok("alice"));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, "text/event-stream");
    ASSERT_TRUE(r.stream);
    auto first = first_event(r);
    EXPECT_EQ(first["event"], "snapshot");
    EXPECT_EQ(first["data"]["data"]["companyName"], "Old");
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(patch("/v1/documents/facilities/fac-a", {{"companyName", "v" + std::to_string(i)}}, "alice").status, 200);
    // A change to another document, which must not show up in the stream; the count of exactly
    // three below depends on it.
    patch("/v1/documents/facilities/fac-b", {{"companyName", "other doc"}}, "admin");
    auto events = drain(*r.stream);
    // A fatal check, because the loop below indexes three entries.
    ASSERT_EQ(events.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i]["event"], "snapshot");
        EXPECT_EQ(events[i]["data"]["id"], "fac-a");
        // The outer data is the event's payload and the inner one holds the document's fields.
        EXPECT_EQ(events[i]["data"]["data"]["companyName"], "v" + std::to_string(i + 1));
    }
}

TEST_F(documents, listen_on_a_missing_document_reports_it_missing) {
    // The caller asks for the user document with their own uid, which the read rules allow, so the
    // answer is a snapshot saying it is missing and not a permission error.
    auto r = f.call("GET", "/v1/listen/users/alice-nope?token=" + f.token_for("alice-nope"));
    auto first = first_event(r);
    EXPECT_EQ(first["event"], "snapshot");
    EXPECT_EQ(first["data"]["exists"], false);
}

// A refused listen still answers with status 200. The refusal is an error event in the body, and
// no stream is attached, so nothing can follow it.
TEST_F(documents, listen_denied_or_unauthenticated_sends_one_error_and_ends) {
    const std::pair<std::string, const char*> cases[] = {
        {"/v1/listen/facilities/fac-b?token=" + tok("alice"), "permission-denied"},
        {"/v1/listen/facilities/fac-a", "unauthenticated"},
        {"/v1/listen/facilities/fac-a?token=forged.token.value", "unauthenticated"},
    };
    for (const auto& [path, code] : cases) {
        auto r = f.call("GET", path);
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_FALSE(r.stream) << path;
        auto e = first_event(r);
        EXPECT_EQ(e["event"], "error") << path;
        EXPECT_EQ(e["data"]["error"]["code"], code) << path;
    }
}

TEST_F(documents, a_change_that_makes_the_document_unreadable_ends_the_listen_with_an_error) {
    auto r = f.call("GET", "/v1/listen/facilities/fac-a?token=" + tok("alice"));
    ASSERT_TRUE(r.stream);
    // The first change moves the facility out of alice's workspace. The second is made while the
    // queue is still unread, and it must add nothing: one error event, then closed.
    ASSERT_EQ(patch("/v1/documents/facilities/fac-a", {{"workspaceId", "ws-b"}}, "admin").status, 200);
    ASSERT_EQ(patch("/v1/documents/facilities/fac-a", {{"companyName", "later"}}, "admin").status, 200);
    bool closed = false;
    auto events = drain(*r.stream, &closed);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "error");
    EXPECT_EQ(events[0]["data"]["error"]["code"], "permission-denied");
    EXPECT_TRUE(closed);
}

// Two requests per origin. The preflight gives 204 or 403. The plain GET carries no token, so 401
// means that it got past the origin check and failed only at sign-in.
TEST(cors, only_the_kiosk_origin_and_configured_origins_get_cors_headers) {
    fixture f;
    struct cors_case {
        const char* origin;
        bool allowed;
    };
    const cors_case cases[] = {
        {"app://localhost", true}, {"http://127.0.0.1:5173", true}, {"http://evil.example", false},
        {"app://localhost.evil", false}, {"", false}};
    for (const auto& c : cases) {
        auto pre = f.req("OPTIONS", "/v1/documents/facilities/x");
        // An empty string means that the header is left out, not sent empty.
        if (*c.origin) pre.headers["Origin"] = c.origin;
        pre.headers["Access-Control-Request-Method"] = "PATCH";
        auto r = handle_request(f.ctx, pre);
        EXPECT_EQ(r.status, c.allowed ? 204 : 403) << c.origin;
        EXPECT_EQ(r.header("Access-Control-Allow-Origin"), c.allowed ? c.origin : "") << c.origin;
        if (c.allowed) {
            std::string allowed = r.header("Access-Control-Allow-Headers");
            for (const char* h : {"Authorization", "Content-Type", "X-Client-Version", "X-Firebase-GMPID",
                                  "X-Firebase-Client", "X-Firebase-AppCheck", "Firebase-Instance-ID-Token"})
                EXPECT_NE(allowed.find(h), std::string::npos) << h;
            EXPECT_NE(r.header("Access-Control-Allow-Methods").find("PATCH"), std::string::npos);
        }
        auto get = f.req("GET", "/v1/documents/facilities/x");
        if (*c.origin) get.headers["Origin"] = c.origin;
        auto g = handle_request(f.ctx, get);
        EXPECT_EQ(g.status, c.allowed || !*c.origin ? 401 : 403) << c.origin;
        EXPECT_EQ(g.header("Access-Control-Allow-Origin"), c.allowed ? c.origin : "") << c.origin;
    }
}

const std::string sign_in_path = "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword";

TEST(foreign_callers, only_loopback_host_names_are_served) {
    fixture f;
    // The account and its correct password make each request succeed on its own merits, so a 403
    // below can come only from the Host value.
    upsert_user(f.ctx, "operator@example.test", "right-password", false);
    struct host_case {
        const char* host;
        bool served;
    };
    const host_case cases[] = {
        {"127.0.0.1:8787", true}, {"127.0.0.1", true}, {"localhost:8787", true}, {"LocalHost:1", true},
        {"[::1]:8787", true}, {"attacker.example:8787", false}, {"attacker.example", false},
        {"127.0.0.1.attacker.example", false}, {"localhost.attacker.example:8787", false}, {"localhost.", false},
        {"127.0.0.1:8787@attacker.example", false}, {"127.0.0.1:", false}, {"127.0.0.1:99999x", false},
        {"", false}, {"127.0.0.2:8787", false}, {"0.0.0.0:8787", false},
    };
    const json credentials = {{"email", "operator@example.test"}, {"password", "right-password"}};
    for (const auto& c : cases) {
        auto r = f.req("POST", sign_in_path, credentials.dump());
        // Removes any Host the fixture may have set, so that the empty row is sent without the
        // header.
        r.headers.erase("Host");
        if (*c.host) r.headers["Host"] = c.host;
        auto res = handle_request(f.ctx, r);
        EXPECT_EQ(res.status, c.served ? 200 : 403) << c.host << ": " << res.body;
        // For a refused host the expected position is npos, meaning that the reply must hold no
        // token.
        EXPECT_EQ(res.body.find("idToken"), c.served ? res.body.find("idToken") : std::string::npos) << c.host;
        if (!c.served) {
            EXPECT_NE(res.body.find("Host"), std::string::npos) << c.host << ": " << res.body;
        }
    }
}

// The status alone wouldn't prove that a refusal came early enough, so the test looks for side
// effects afterwards: failed sign-ins, outgoing mail, a changed document and open listens.
TEST(foreign_callers, requests_from_other_origins_are_refused_before_they_do_anything) {
    fixture f;
    seed_world(f);
    std::string uid = upsert_user(f.ctx, "operator@example.test", "right-password", false);
    auto from = [&](const std::string& origin, const std::string& method, const std::string& path, const std::string& body,
                    const std::string& token = "") {
        auto r = f.req(method, path, body, token);
        r.headers["Origin"] = origin;
        r.headers["Content-Type"] = "text/plain;charset=UTF-8";  // a "simple" request: no preflight
        return handle_request(f.ctx, r);
    };
    // "null" is what browsers send for opaque origins such as sandboxed frames. The last entry
    // differs from an accepted local origin only by its port, so the port has to count.
    for (const char* origin : {"http://evil.example", "null", "app://localhost.evil", "http://127.0.0.1:8788"}) {
        // Six wrong passwords for each of four origins make 24 in all. If any reached the password
        // check, the failure count read below would not be zero.
        for (int i = 0; i < 6; ++i) {
            auto r = from(origin, "POST", sign_in_path, R"({"email":"operator@example.test","password":"wrong-guess"})");
            EXPECT_EQ(r.status, 403) << origin;
            EXPECT_TRUE(r.header("Access-Control-Allow-Origin").empty()) << origin;
        }
        auto reset = from(origin, "POST", "/identitytoolkit.googleapis.com/v1/accounts:sendOobCode",
                          R"({"requestType":"PASSWORD_RESET","email":"operator@example.test"})");
        EXPECT_EQ(reset.status, 403) << origin;
        // Alice's token is valid and she may edit this facility, so only the origin can explain
        // the 403.
        auto write = from(origin, "PATCH", "/v1/documents/facilities/fac-a", R"({"data":{"companyName":"Evil"}})",
                          f.token_for("alice"));
        EXPECT_EQ(write.status, 403) << origin;
        auto listen = from(origin, "GET", "/v1/listen/facilities/fac-a?token=" + f.token_for("alice"), "");
        EXPECT_EQ(listen.status, 403) << origin;
        EXPECT_FALSE(listen.stream) << origin;
    }
    auto user = f.db.user_by_uid(uid);
    EXPECT_EQ(user->failed_count, 0);
    EXPECT_EQ(user->locked_until, 0);
    EXPECT_TRUE(f.db.outbox().empty());
    EXPECT_EQ((*f.db.get_doc("facilities", "fac-a"))["companyName"], "Old");
    EXPECT_EQ(f.ctx.hub.open_count(), 0u);
    // The kiosk's own origin and requests without an origin (the host's downloads) still work.
    auto ok = from("app://localhost", "POST", sign_in_path, R"({"email":"operator@example.test","password":"right-password"})");
    EXPECT_EQ(ok.status, 200) << ok.body;
    EXPECT_EQ(f.call("POST", sign_in_path, R"({"email":"operator@example.test","password":"right-password"})").status, 200);
}

TEST_F(documents, a_listen_ends_when_its_token_expires) {
    auto r = f.call("GET", "/v1/listen/facilities/fac-a?token=" + f.token_for("alice", false, 60));
    ASSERT_TRUE(r.stream);
    // 61 seconds against a 60-second token. The patch comes afterwards because here it is the
    // published change that leads to the expiry being noticed.
    f.advance_ms(61 * 1000);
    ASSERT_EQ(patch("/v1/documents/facilities/fac-a", {{"companyName", "after expiry"}}, "admin").status, 200);
    bool closed = false;
    auto events = drain(*r.stream, &closed);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "error");
    EXPECT_EQ(events[0]["data"]["error"]["code"], "unauthenticated");
    // The change that set off the check must not reach the expired caller, not even inside the
    // error event.
    EXPECT_EQ(events[0].dump().find("after expiry"), std::string::npos);
    EXPECT_TRUE(closed);
}

TEST_F(documents, an_idle_listen_ends_at_the_keep_alive_once_its_token_expired) {
    auto r = f.call("GET", "/v1/listen/facilities/fac-a?token=" + f.token_for("alice", false, 60));
    ASSERT_TRUE(r.stream);
    ASSERT_TRUE(r.stream->on_idle);
    // Calls the keep-alive hook by hand. With a valid token it queues nothing; once the token has
    // expired, the same call queues the error and closes the stream, with no document change
    // needed.
    r.stream->on_idle();
    EXPECT_TRUE(drain(*r.stream).empty());
    f.advance_ms(61 * 1000);
    r.stream->on_idle();
    bool closed = false;
    auto events = drain(*r.stream, &closed);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["data"]["error"]["code"], "unauthenticated");
    EXPECT_TRUE(closed);
}

// One way of losing access: take_away alters the account in the given fixture, and code is the
// error the open listen must then end with.
struct lost_rights_case {
    const char* name;
    std::function<void(fixture&)> take_away;
    const char* code;
};

// Root can read fac-b only through admin rights, and the token stays the same throughout, so the
// outcome has to come from the account as stored now. A demoted user is still known and gets
// permission-denied; a removed account or a changed password makes the token itself invalid.
TEST_F(documents, a_listen_ends_when_its_caller_loses_the_right_to_read) {
    const lost_rights_case cases[] = {
        {"administrator demoted",
         [](fixture& fx) {
             auto u = fx.db.user_by_uid("root");
             u->admin = false;
             fx.db.put_user(*u);
         },
         "permission-denied"},
        {"account removed",
         [](fixture& fx) { statement(fx.db.handle(), "DELETE FROM users WHERE uid = 'root'").run(); }, "unauthenticated"},
        {"password changed",
         [](fixture& fx) {
             auto u = fx.db.user_by_uid("root");
             // Dated one second ahead so that it falls after the token was issued. If the listen
             // opens at T, the password changes at T+1000 and the clock stands at T+2000 when the
             // change is published.
             u->password_updated = fx.now->load() + 1000;
             fx.db.put_user(*u);
         },
         "unauthenticated"},
    };
    for (const auto& c : cases) {
        // Each row damages the root account, so each needs a world of its own rather than the one
        // shared by the test.
        fixture fx;
        seed_world(fx);
        auto r = fx.call("GET", "/v1/listen/facilities/fac-b?token=" + fx.token_for("root", true));
        ASSERT_TRUE(r.stream) << c.name;
        c.take_away(fx);
        fx.advance_ms(2000);
        // Published straight to the hub, with no patch, because root's rights are gone and the
        // check has to run on delivery to the open listen.
        fx.ctx.hub.publish("facilities", "fac-b", json{{"title", "changed"}, {"workspaceId", "ws-b"}});
        bool closed = false;
        auto events = drain(*r.stream, &closed);
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0]["event"], "error") << c.name;
        EXPECT_EQ(events[0]["data"]["error"]["code"], c.code) << c.name;
        EXPECT_TRUE(closed) << c.name;
    }
}

}  // namespace
