// Limits on what a request may carry: nesting depth, sizes.
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "listeners.hpp"
#include "support.hpp"

using namespace localcloud;
using namespace localcloud::testing;

namespace {

const std::string sign_in_path = "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword";
const std::string call_path = "/test-project/us-central1/getDocs";

// Builds valid JSON of the given depth around the number 1: nested(2) is [[1]], and nested(2, '{')
// is {"a":{"a":1}}. A level takes at most six characters, so reserving eight per level avoids
// reallocation.
std::string nested(std::size_t levels, char open = '[') {
    char close = open == '[' ? ']' : '}';
    std::string inner = open == '[' ? "1" : "";
    std::string text;
    text.reserve(levels * 8);
    for (std::size_t i = 0; i < levels; ++i) text += open == '[' ? "[" : "{\"a\":";
    text += open == '[' ? inner : "1";
    for (std::size_t i = 0; i < levels; ++i) text += close;
    return text;
}

// Each test starts from a seeded world and a user alice with a password. The tests rely on the
// facility fac-a, which alice may update and whose companyName starts as "Old".
struct limits : ::testing::Test {
    fixture f;
    void SetUp() override {
        seed_world(f);
        upsert_user(f.ctx, "alice@example.test", "right-password", false, "alice");
    }
};

struct nesting_case {
    const char* name;
    std::string method;
    std::string path;
    std::string body;
    // False for sign-in and refresh, which are called with an empty token, so the depth check has
    // to work before anyone is signed in.
    bool token;
};

TEST_F(limits, bodies_nested_too_deeply_are_refused_before_parsing) {
    // Wrappers count towards the depth. The body and its "data" object add two levels, so
    // nested(63) makes 65, which is just enough to be refused. The other cases are far deeper,
    // where a recursive parser could run out of stack.
    const nesting_case cases[] = {
        {"getDocs value nested 20 000 levels", "POST", call_path,
         R"({"data":{"collection":"facilities","constraints":[{"field":"x","op":"==","value":)" + nested(20000) + "}]}}",
         true},
        {"getDocs body of 100 000 open brackets", "POST", call_path, std::string(100000, '['), true},
        {"update nested 30 000 levels", "PATCH", "/v1/documents/facilities/fac-a",
         R"({"data":{"companyName":)" + nested(30000, '{') + "}}", true},
        {"update nested 65 levels", "PATCH", "/v1/documents/facilities/fac-a",
         R"({"data":{"companyName":)" + nested(63) + "}}", true},
        {"sign-in nested 50 000 levels", "POST", sign_in_path, R"({"email":)" + nested(50000) + "}", false},
        {"refresh nested 50 000 levels", "POST", "/securetoken.googleapis.com/v1/token", nested(50000, '{'), false},
    };
    for (const auto& c : cases) {
        auto r = f.call(c.method, c.path, c.body, c.token ? f.token_for("alice") : "");
        EXPECT_EQ(r.status, 400) << c.name << ": " << r.body.substr(0, 200);
        // The status alone would prove little, since 100 000 open brackets are malformed JSON and
        // would be a 400 anyway. The word "nested" shows that the depth check gave the answer.
        EXPECT_NE(r.body.find("nested"), std::string::npos) << c.name << ": " << r.body.substr(0, 200);
    }
    EXPECT_EQ((*f.db.get_doc("facilities", "fac-a"))["companyName"], "Old");
}

TEST_F(limits, nesting_within_the_limit_and_brackets_inside_texts_are_accepted) {
    // 60 levels plus the two wrappers make 62, which must be accepted.
    auto deep = f.call("PATCH", "/v1/documents/facilities/fac-a",
                       R"({"data":{"companyName":)" + nested(60) + "}}", f.token_for("alice"));
    EXPECT_EQ(deep.status, 200) << deep.body;
    // The middle part is an escaped quote in JSON. A depth count that took it for the end of the
    // text would go on to count the 5000 braces after it as nesting.
    std::string brackets = std::string(5000, '[') + "\\\"" + std::string(5000, '{');
    auto text = f.call("PATCH", "/v1/documents/facilities/fac-a",
                       R"({"data":{"companyName":")" + brackets + "\"}}", f.token_for("alice"));
    EXPECT_EQ(text.status, 200) << text.body.substr(0, 200);
}

TEST_F(limits, a_token_whose_parts_are_nested_too_deeply_is_refused) {
    // The deep part is placed first in the token's header and then in its payload, next to an
    // ordinary other half. Each must give a plain 401, so neither part may bring down the parser
    // before the signature is judged.
    for (const std::string& part : {nested(100000), nested(50000, '{')}) {
        std::string header = base64url_encode(part);
        std::string token = header + "." + base64url_encode(R"({"sub":"alice"})") + ".c2ln";
        auto r = f.call("GET", "/v1/documents/facilities/fac-a", "", token);
        EXPECT_EQ(r.status, 401) << r.body;
        token = base64url_encode(R"({"alg":"HS256"})") + "." + header + ".c2ln";
        r = f.call("GET", "/v1/documents/facilities/fac-a", "", token);
        EXPECT_EQ(r.status, 401) << r.body;
    }
}

TEST_F(limits, documents_may_not_grow_past_one_mebibyte) {
    std::string token = f.token_for("alice");
    // One chunk is 921,600 bytes and fits in 1 MiB, which is 1,048,576. Two chunks make 1,843,200
    // and do not. Each request is small enough by itself, so the refusal has to come from the size
    // of the document after the update is merged in.
    std::string chunk(900 * 1024, 'x');
    auto first = f.call("PATCH", "/v1/documents/facilities/fac-a", json{{"data", {{"notes1", chunk}}}}.dump(), token);
    ASSERT_EQ(first.status, 200);
    // A refused update must leave nothing behind, so each attempt meets the same stored document
    // and gets the same answer.
    for (int i = 2; i <= 20; ++i) {
        auto r = f.call("PATCH", "/v1/documents/facilities/fac-a",
                        json{{"data", {{"notes" + std::to_string(i), chunk}}}}.dump(), token);
        EXPECT_EQ(r.status, 400) << i;
        EXPECT_EQ(body_of(r)["error"]["code"], "invalid-argument");
        EXPECT_NE(body_of(r)["error"]["message"].get<std::string>().find("1 MiB"), std::string::npos) << r.body;
    }
    auto stored = *f.db.get_doc("facilities", "fac-a");
    EXPECT_FALSE(stored.contains("notes2"));
    EXPECT_LE(stored.dump().size(), max_document_bytes);
}

struct size_case {
    const char* name;
    std::string method;
    std::string path;
    std::string body;
};

TEST_F(limits, bodies_over_one_mebibyte_are_refused_with_a_clear_400) {
    // Both wrappers are longer than the 20 bytes taken off here. The update body ends up 8 bytes
    // over the limit and the getDocs body 24 over, so the check is tested close to its edge.
    std::string big(max_body_bytes + 1 - 20, 'y');
    const size_case cases[] = {
        {"update", "PATCH", "/v1/documents/facilities/fac-a", R"({"data":{"companyName":")" + big + "\"}}"},
        {"getDocs", "POST", call_path, R"({"data":{"collection":"facilities","x":")" + big + "\"}}"},
    };
    for (const auto& c : cases) {
        // Guards the arithmetic above: if a wrapper were shortened, the case would stop here
        // instead of testing a body that is allowed.
        ASSERT_GT(c.body.size(), max_body_bytes) << c.name;
        auto r = f.call(c.method, c.path, c.body, f.token_for("alice"));
        EXPECT_EQ(r.status, 400) << c.name;
        EXPECT_NE(r.body.find("larger than 1 MiB"), std::string::npos) << c.name << ": " << r.body;
    }
    EXPECT_EQ((*f.db.get_doc("facilities", "fac-a"))["companyName"], "Old");
}

// Without a bound, 30 updates of 800 KiB would leave over 23 MiB waiting in each of the 20 unread
// streams.
TEST_F(limits, snapshots_of_a_large_document_are_shared_and_do_not_pile_up) {
    std::vector<std::shared_ptr<subscription>> subs;
    for (int i = 0; i < 20; ++i) {
        auto r = f.call("GET", "/v1/listen/facilities/fac-a?token=" + f.token_for("alice"));
        ASSERT_TRUE(r.stream);
        subs.push_back(r.stream);
    }
    std::string token = f.token_for("alice");
    for (int round = 0; round < 30; ++round) {
        // The same field is replaced in each round, so the document stays under its own size
        // limit. The changing letter makes each snapshot differ from the one before.
        std::string notes(800 * 1024, static_cast<char>('a' + round % 26));
        auto r = f.call("PATCH", "/v1/documents/facilities/fac-a",
                        json{{"data", {{"notes", notes}, {"round", round}}}}.dump(), token);
        ASSERT_EQ(r.status, 200) << round;
    }
    // Nobody has read anything: each stream holds only a bounded backlog, of one shared text each.
    for (const auto& s : subs) EXPECT_LE(s->queued_bytes(), subscription::max_queued_bytes);
    std::shared_ptr<const std::string> a, b;
    ASSERT_EQ(subs[0]->next(a, std::chrono::milliseconds(0)), subscription::wait_result::event);
    ASSERT_EQ(subs[1]->next(b, std::chrono::milliseconds(0)), subscription::wait_result::event);
    // Compares addresses, not contents: both streams must hold the same string object, so a
    // snapshot is stored once however many listeners there are.
    EXPECT_EQ(a.get(), b.get());
    // The newest state is never the one dropped.
    std::shared_ptr<const std::string> last = a;
    while (subs[0]->next(a, std::chrono::milliseconds(0)) == subscription::wait_result::event) last = a;
    // Rounds run from 0 to 29, so 29 is the final state. Older snapshots may be dropped from a
    // full queue, but a reader that catches up must end on this one.
    EXPECT_NE(last->find("\"round\":29"), std::string::npos);
}

TEST(database_file, holds_secrets_so_only_its_owner_may_read_it) {
    temp_dir dir;
    // Covers a file the store creates itself and one that was already there with wider rights,
    // which opening must narrow. The empty file made below is a valid empty database to SQLite.
    for (const bool existed : {false, true}) {
        auto path = dir.path / (existed ? "old.sqlite3" : "new.sqlite3");
        if (existed) {
            std::ofstream(path).close();
            std::filesystem::permissions(path, std::filesystem::perms(0644));
        }
        store db(path.string());
        db.put_doc("facilities", "f", {{"title", "x"}});
        // In write-ahead mode SQLite keeps recent data in the files ending in -wal and -shm, so
        // they need the same rights. The check runs while db is open, because SQLite normally
        // removes both when the last connection closes.
        for (const std::string suffix : {"", "-wal", "-shm"}) {
            auto p = std::filesystem::path(path.string() + suffix);
            if (!std::filesystem::exists(p)) continue;
            auto mode = std::filesystem::status(p).permissions() & std::filesystem::perms::all;
            EXPECT_EQ(mode, std::filesystem::perms(0600)) << p;
        }
    }
}

}  // namespace
