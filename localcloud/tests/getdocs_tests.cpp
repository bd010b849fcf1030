/*
 * Checks the getDocs listing both through HTTP and one layer below it. Tests built on the getdocs
 * fixture seed the same documents before each test, post JSON to the function's path and check
 * filters, sort, projection, bad input and access rules. The later listing tests open a store of
 * their own and call parse_getdocs and run_getdocs, or collection(), directly, which lets them
 * look at cached views, a second connection to the same file, a held lock and hand-written stored
 * text. Expected lists are compared in order, and a listing without a sort is expected by id.
 */
#include <future>

#include "query.hpp"
#include "raw_json.hpp"
#include "support.hpp"

using namespace localcloud;
using namespace localcloud::testing;

namespace {

const std::string call_path = "/test-project/us-central1/getDocs";

// Seeds again for each test, because googletest builds a new fixture object per test. The expected
// ids further down depend on these exact values, so a changed or added document can shift several
// tables at once.
struct getdocs : ::testing::Test {
    fixture f;
    void SetUp() override {
        // Takes the document by value and returns the stamped copy. The four members it adds are
        // the ones the projection test expects back without asking for them.
        auto stamps = [](json d) {
            d["created"] = 1;
            d["createdBy"] = "u";
            d["updated"] = 2;
            d["updatedBy"] = "u";
            return d;
        };
        // The workspaces differ in JSON type on purpose. The rank is 2, 2.0, 1 and the text "2" in
        // w1 to w4, and is missing in w5 and w6. The flag isArchived is a real boolean in w1 to
        // w4, the number 0 in w5 and the text "false" in w6. w5 also holds userIds as a plain text
        // and has no title, while w4 and w6 share the title "apple" so that a sort has a tie to
        // settle.
        f.put("Workspace", "w1", stamps({{"title", "banana"}, {"scope", "qyx"}, {"isArchived", false}, {"userIds", {"alice", "bob"}}, {"rank", 2}}));
        f.put("Workspace", "w2", stamps({{"title", "Zebra"}, {"scope", "qyx"}, {"isArchived", false}, {"userIds", {"alice"}}, {"rank", 2.0}}));
        f.put("Workspace", "w3", stamps({{"title", "\xC3\x84pfel"}, {"scope", "qyx"}, {"isArchived", true}, {"userIds", {"bob"}}, {"rank", 1}}));
        f.put("Workspace", "w4", stamps({{"title", "apple"}, {"scope", "other"}, {"isArchived", false}, {"userIds", json::array()}, {"rank", "2"}}));
        f.put("Workspace", "w5", stamps({{"scope", "qyx"}, {"isArchived", 0}, {"userIds", "alice"}}));
        f.put("Workspace", "w6", stamps({{"title", "apple"}, {"scope", "qyx"}, {"isArchived", "false"}, {"userIds", {"carol"}}}));
        // Only f1 has hasImage and location, so it serves the projection and dotted path checks.
        // Each facility points to a different workspace, which lets the rules test mix ids the
        // caller belongs to with one it does not.
        f.put("facilities", "f1", stamps({{"title", "Lobby"}, {"workspaceId", "w1"}, {"hasImage", true}, {"location", {{"city", "X"}}}}));
        f.put("facilities", "f2", stamps({{"title", "Annex"}, {"workspaceId", "w2"}}));
        f.put("facilities", "f3", stamps({{"title", "Hall"}, {"workspaceId", "w3"}}));
    }

    // Wraps the props in the "data" envelope that the function expects and returns the raw
    // response, so callers can also check refusals.
    http_response list(const json& props, const std::string& token) {
        return f.call("POST", call_path, json{{"data", props}}.dump(), token);
    }
    // Lists as an admin, so that access rules cannot affect a filter or sort result. The status
    // check is an EXPECT because googletest's ASSERT macros need a function that returns void.
    // After a failure the loop finds no "result" to walk, and the comparison in the caller fails
    // as well.
    std::vector<std::string> ids(const json& props) {
        auto r = list(props, f.token_for("root", true));
        EXPECT_EQ(r.status, 200) << props.dump() << " " << r.body;
        std::vector<std::string> out;
        json b = body_of(r);
        for (const auto& d : b["result"]) out.push_back(d["id"]);
        return out;
    }
};

// The expected ids are in order, so a case checks both which documents match and how they are
// sorted.
struct list_case {
    const char* name;
    json props;
    std::vector<std::string> expected;
};

TEST_F(getdocs, filters_and_sort_as_a_table) {
    // Titles compare by their UTF-8 bytes: "Zebra" starts with 0x5A, "apple" with 0x61, "banana"
    // with 0x62 and the title of w3 with 0xC3, which gives w2, w4, w6, w1, w3. w5 has no title and
    // drops out. The tie between w4 and w6 goes by id, and descending order reverses that too, so
    // w6 then comes before w4. Equality respects type: false does not match 0 or "false", and 2
    // matches 2.0 but not "2".
    const list_case cases[] = {
        {"no constraints: all by id", {{"collection", "Workspace"}}, {"w1", "w2", "w3", "w4", "w5", "w6"}},
        {"text equality", {{"collection", "Workspace"}, {"constraints", {{{"field", "scope"}, {"op", "=="}, {"value", "other"}}}}}, {"w4"}},
        {"false matches only the flag false",
         {{"collection", "Workspace"}, {"constraints", {{{"field", "isArchived"}, {"op", "=="}, {"value", false}}}}}, {"w1", "w2", "w4"}},
        {"a number equals the same number written either way",
         {{"collection", "Workspace"}, {"constraints", {{{"field", "rank"}, {"op", "=="}, {"value", 2}}}}}, {"w1", "w2"}},
        {"array-contains looks only into lists",
         {{"collection", "Workspace"}, {"constraints", {{{"field", "userIds"}, {"op", "array-contains"}, {"value", "alice"}}}}}, {"w1", "w2"}},
        {"in", {{"collection", "facilities"}, {"constraints", {{{"field", "workspaceId"}, {"op", "in"}, {"value", {"w1", "w3"}}}}}}, {"f1", "f3"}},
        {"constraints are ANDed",
         {{"collection", "Workspace"},
          {"constraints", {{{"field", "scope"}, {"op", "=="}, {"value", "qyx"}}, {{"field", "isArchived"}, {"op", "=="}, {"value", false}}}}},
         {"w1", "w2"}},
        {"sort ascending in code-point order, documents without the field dropped",
         {{"collection", "Workspace"}, {"sort", {{"by", "title"}, {"order", "ASC"}}}}, {"w2", "w4", "w6", "w1", "w3"}},
        {"sort descending",
         {{"collection", "Workspace"}, {"sort", {{"by", "title"}, {"order", "DESC"}}}}, {"w3", "w1", "w6", "w4", "w2"}},
        {"two constraints and a sort",
         {{"collection", "Workspace"},
          {"constraints", {{{"field", "scope"}, {"op", "=="}, {"value", "qyx"}}, {{"field", "isArchived"}, {"op", "=="}, {"value", false}}}},
          {"sort", {{"by", "title"}, {"order", "ASC"}}}},
         {"w2", "w1"}},
        {"dotted field path", {{"collection", "facilities"}, {"constraints", {{{"field", "location.city"}, {"op", "=="}, {"value", "X"}}}}}, {"f1"}},
        {"a value that tries to reach SQL is only a value",
         {{"collection", "Workspace"}, {"constraints", {{{"field", "scope"}, {"op", "=="}, {"value", "qyx' OR '1'='1"}}}}}, {}},
        {"in with a hostile value", {{"collection", "facilities"}, {"constraints", {{{"field", "workspaceId"}, {"op", "in"}, {"value", {"w1') OR 1=1 --"}}}}}}, {}},
    };
    // One case failing does not stop the others, and the printed props show which request went
    // wrong.
    for (const auto& c : cases) EXPECT_EQ(ids(c.props), c.expected) << c.name << " " << c.props.dump();
}

TEST_F(getdocs, projection_keeps_the_stamps_and_the_asked_fields_only) {
    // The constraint uses workspaceId, which is not among the asked fields, so filtering has to
    // look at the stored document and not at the projected one. missingField is stored nowhere and
    // must be left out of the result, not returned as null.
    auto r = list({{"collection", "facilities"}, {"fields", {"title", "hasImage", "missingField"}},
                   {"constraints", {{{"field", "workspaceId"}, {"op", "=="}, {"value", "w1"}}}}},
                  f.token_for("root", true));
    ASSERT_EQ(r.status, 200) << r.body;
    auto doc = body_of(r)["result"][0];
    std::vector<std::string> keys;
    for (const auto& [k, v] : doc.items()) keys.push_back(k);
    // Sorting the keys makes the comparison independent of the order in which members are written.
    // The exact list also proves that workspaceId and location were left out.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"created", "createdBy", "hasImage", "id", "title", "updated", "updatedBy"}));
    EXPECT_EQ(doc["hasImage"], true);
    EXPECT_EQ(doc["id"], "f1");
    // Without fields, every stored field comes back.
    auto all = body_of(list({{"collection", "facilities"}, {"constraints", {{{"field", "workspaceId"}, {"op", "=="}, {"value", "w1"}}}}},
                            f.token_for("root", true)))["result"][0];
    EXPECT_EQ(all["location"]["city"], "X");
    EXPECT_EQ(all["id"], "f1");
}

TEST_F(getdocs, malformed_requests_are_invalid_arguments_and_change_nothing) {
    // Bodies are raw text because some of them cannot be built as a json value: "{" is incomplete,
    // and 1e999 is larger than a double can hold. The field and sort cases carry quotes, spaces
    // and semicolons, which is_field_path refuses in a name.
    const std::pair<const char*, std::string> bodies[] = {
        {"not json", "{"},
        {"no data", R"({"collection":"Workspace"})"},
        {"unknown collection", R"({"data":{"collection":"sqlite_master"}})"},
        {"no collection", R"({"data":{}})"},
        {"hostile field", R"({"data":{"collection":"Workspace","constraints":[{"field":"title') OR 1=1 --","op":"==","value":1}]}})"},
        {"hostile sort", R"({"data":{"collection":"Workspace","sort":{"by":"title; DROP TABLE documents","order":"ASC"}}})"},
        {"bad order", R"({"data":{"collection":"Workspace","sort":{"by":"title","order":"UP"}}})"},
        {"unsupported op", R"({"data":{"collection":"Workspace","constraints":[{"field":"title","op":">","value":1}]}})"},
        {"in without a list", R"({"data":{"collection":"Workspace","constraints":[{"field":"title","op":"in","value":"x"}]}})"},
        {"empty in", R"({"data":{"collection":"Workspace","constraints":[{"field":"title","op":"in","value":[]}]}})"},
        {"constraint without value", R"({"data":{"collection":"Workspace","constraints":[{"field":"title","op":"=="}]}})"},
        {"projection with a path", R"({"data":{"collection":"Workspace","fields":["a.b"]}})"},
        {"number out of range", R"({"data":{"collection":"Workspace","constraints":[{"field":"n","op":"==","value":1e999}]}})"},
    };
    for (const auto& [name, body] : bodies) {
        // The admin token rules out a 401 or 403, so a 400 here comes from the request itself.
        auto r = f.call("POST", call_path, body, f.token_for("root", true));
        EXPECT_EQ(r.status, 400) << name << " " << r.body;
        EXPECT_EQ(body_of(r)["error"]["status"], "INVALID_ARGUMENT") << name;
    }
    json too_many = json::array();
    // Runs from w0 to w30, which makes 31 values, a list too long for "in". The entries are
    // otherwise ordinary texts, so the length alone causes the refusal.
    for (int i = 0; i < 31; ++i) too_many.push_back("w" + std::to_string(i));
    EXPECT_EQ(list({{"collection", "facilities"}, {"constraints", {{{"field", "workspaceId"}, {"op", "in"}, {"value", too_many}}}}},
                   f.token_for("root", true)).status,
              400);
    // All six seeded workspaces are still listed, so none of the refused requests removed or added
    // one.
    EXPECT_EQ(ids({{"collection", "Workspace"}}).size(), 6u);
}

// The who value "admin" is a marker for the admin token of root. Other values are used directly as
// the user the token is made for.
struct rule_case {
    const char* name;
    const char* who;
    json props;
    int status;
};

TEST_F(getdocs, listing_rules_as_a_matrix) {
    // Membership comes from the seeded userIds: alice is in w1 and w2, bob in w1 and w3. A
    // member's query must itself prove that it stays within those workspaces. Asking for w1 and w3
    // as alice is therefore denied as a whole instead of being cut down to w1. The templates case
    // expects 200 although the fixture seeds no templates, since the decision rests on the
    // workspace asked for and not on the documents found.
    const rule_case cases[] = {
        {"admin lists every workspace", "admin", {{"collection", "Workspace"}}, 200},
        {"member lists workspaces with its own userIds constraint", "alice",
         {{"collection", "Workspace"}, {"constraints", {{{"field", "userIds"}, {"op", "array-contains"}, {"value", "alice"}}}}}, 200},
        {"member without the userIds constraint is denied", "alice",
         {{"collection", "Workspace"}, {"constraints", {{{"field", "scope"}, {"op", "=="}, {"value", "qyx"}}}}}, 403},
        {"member asking for someone else's workspaces is denied", "alice",
         {{"collection", "Workspace"}, {"constraints", {{{"field", "userIds"}, {"op", "array-contains"}, {"value", "bob"}}}}}, 403},
        {"facilities of own workspaces", "alice",
         {{"collection", "facilities"}, {"constraints", {{{"field", "workspaceId"}, {"op", "in"}, {"value", {"w1", "w2"}}}}}}, 200},
        {"facilities of a foreign workspace", "alice",
         {{"collection", "facilities"}, {"constraints", {{{"field", "workspaceId"}, {"op", "in"}, {"value", {"w1", "w3"}}}}}}, 403},
        {"facilities without a workspace constraint", "alice", {{"collection", "facilities"}}, 403},
        {"templates by workspace equality", "bob",
         {{"collection", "templates"}, {"constraints", {{{"field", "workspaceId"}, {"op", "=="}, {"value", "w3"}}}}}, 200},
        {"users are never listed by members", "alice", {{"collection", "users"}}, 403},
    };
    for (const auto& c : cases) {
        std::string token = std::string(c.who) == "admin" ? f.token_for("root", true) : f.token_for(c.who);
        auto r = list(c.props, token);
        EXPECT_EQ(r.status, c.status) << c.name << " " << r.body;
        if (c.status == 403) { EXPECT_EQ(body_of(r)["error"]["status"], "PERMISSION_DENIED") << c.name; }
    }
    // The short-lived token has to be made before the clock moves, so that the 6000 ms step
    // carries it past its end.
    std::string expired = f.token_for("root", true, 5);
    f.advance_ms(6000);
    // Read after the clock has moved, so the forged token is within its time. That leaves the
    // signing key as the reason for its refusal.
    std::int64_t s = f.now->load() / 1000;
    std::string forged = token_signer(std::string(32, 'f'), "test-project").sign({"root", "", true, s, s, s + 3600});
    // A missing, an expired and a wrongly signed token must all give the same 401, even though the
    // last two name an admin.
    for (const std::string& token : {std::string(), expired, forged}) {
        auto r = list({{"collection", "Workspace"}}, token);
        EXPECT_EQ(r.status, 401) << token;
        EXPECT_EQ(body_of(r)["error"]["status"], "UNAUTHENTICATED") << token;
    }
    // The token is valid and the project and region match, so the 404 depends on the function name
    // alone.
    EXPECT_EQ(f.call("POST", "/test-project/us-central1/otherFunction", R"({"data":{}})", f.token_for("root", true)).status, 404);
}

// Runs one listing again and again on the same store while the data changes in three ways: through
// the service, in a transaction that fails, and through a second connection. A cached view must
// follow the first and third and show nothing of the second.
TEST(getdocs_freshness, a_listing_sees_updates_rollbacks_and_other_connections_commits) {
    temp_dir dir;
    std::string path = (dir.path / "db.sqlite3").string();
    store db(path);
    service_context ctx{db, token_signer(test_secret(), "test-project"), system_clock_ms(), fixture::cheap_options(dir), {}};
    db.put_doc("facilities", "f1", {{"title", "Before"}, {"workspaceId", "w"}});
    // Goes straight to run_getdocs, without HTTP or access rules, so a stale title can only come
    // from the store or its view.
    auto titles = [&] {
        std::vector<std::string> out;
        for (const auto& d : json::parse(run_getdocs(db, parse_getdocs({{"collection", "facilities"}, {"fields", {"title"}}}))))
            out.push_back(d["title"]);
        return out;
    };
    EXPECT_EQ(titles(), std::vector<std::string>{"Before"});  // loads the collection
    // Token times come from the context's own clock, in seconds, so the token is valid at the
    // moment the service checks it.
    std::int64_t s = ctx.now_ms() / 1000;
    db.put_user({"root", "root@example.test", "", true, 0, 0, 0, 0, 0});
    std::string admin = ctx.signer.sign({"root", "", true, s, s, s + 3600});
    http_request patch;
    patch.method = "PATCH";
    patch.path = "/v1/documents/facilities/f1";
    patch.headers["Authorization"] = "Bearer " + admin;
    patch.headers["Host"] = "127.0.0.1";
    patch.body = R"({"data":{"title":"After"}})";
    // The update takes the full request path, so the next listing shows whether a write made by
    // the service reaches a view that was already loaded.
    ASSERT_EQ(handle_request(ctx, patch).status, 200);
    EXPECT_EQ(titles(), std::vector<std::string>{"After"});

    // The document is written before the exception, so for a moment it exists inside the
    // transaction. The exception must reach the caller, and f2 must be in neither the database nor
    // the view afterwards.
    EXPECT_THROW(db.transaction([&] {
        db.put_doc("facilities", "f2", {{"title", "Rolled back"}});
        throw std::runtime_error("fail");
    }), std::runtime_error);
    EXPECT_EQ(titles(), std::vector<std::string>{"After"});

    store other(path);  // another process, such as a seed while serving
    // This write does not pass through db, which has to notice the commit by itself at its next
    // listing. f3 follows f1 because the order is by id.
    other.put_doc("facilities", "f3", {{"title", "From elsewhere"}});
    EXPECT_EQ(titles(), (std::vector<std::string>{"After", "From elsewhere"}));
}

TEST(field_paths, names_and_dotted_names_only) {
    // A path is one or more names joined by single dots, and no part may be empty, which rules out
    // "", ".a", "a." and "a..b". Quotes, spaces, "$" and brackets are refused as well.
    const std::pair<const char*, bool> cases[] = {
        {"title", true}, {"template.id", true}, {"a_b1", true}, {"", false}, {".a", false}, {"a.", false},
        {"a..b", false}, {"a b", false}, {"a'", false}, {"a\"b", false}, {"$.a", false}, {"a[0]", false}};
    for (const auto& [field, ok] : cases) EXPECT_EQ(is_field_path(field), ok) << field;
}

}  // namespace

namespace {

// Views are tracked per collection. Comparing what two calls return shows whether the view was
// kept or built again, which a comparison of contents could not tell.
TEST(getdocs_views, a_commit_elsewhere_drops_only_the_collection_it_wrote) {
    temp_dir dir;
    std::string path = (dir.path / "db.sqlite3").string();
    store db(path);
    db.put_doc("facilities", "f1", {{"title", "F"}});
    db.put_doc("templates", "t1", {{"title", "T"}});
    auto facilities = db.collection("facilities");
    auto templates = db.collection("templates");
    EXPECT_EQ(db.collection("facilities"), facilities);  // kept while nothing changes

    store other(path);  // another process, such as a seed while serving
    other.put_doc("templates", "t2", {{"title", "T2"}});
    EXPECT_EQ(db.collection("facilities"), facilities) << "a write to templates dropped facilities";
    auto fresh = db.collection("templates");
    // The old view is still held by templates, so the two can be compared directly, and the new
    // one has both t1 and t2.
    EXPECT_NE(fresh, templates);
    EXPECT_EQ(fresh->docs.size(), 2u);

    // The same check the other way round, this time with an explicit transaction: facilities must
    // be refreshed while the templates view from the previous step stays.
    other.transaction([&] { other.put_doc("facilities", "f2", {{"title", "F2"}}); });
    EXPECT_EQ(db.collection("facilities")->docs.size(), 2u);
    EXPECT_EQ(db.collection("templates"), fresh);
}

TEST(getdocs_views, a_write_here_keeps_the_view_warm_and_shares_the_unchanged_documents) {
    // An in-memory database has no file that another connection could change, yet a write through
    // the store itself must behave the same in both kinds.
    for (const char* where : {":memory:", "file"}) {
        temp_dir dir;
        store db(std::string(where) == "file" ? (dir.path / "db.sqlite3").string() : where);
        for (int i = 0; i < 5; ++i) db.put_doc("facilities", "f" + std::to_string(i), {{"title", std::to_string(i)}});
        auto before = db.collection("facilities");
        db.put_doc("facilities", "f2", {{"title", "changed"}});
        auto after = db.collection("facilities");
        // A write has to produce a new view instead of editing the old one, because a reader may
        // still be walking through the view it was given.
        ASSERT_NE(after, before) << where;
        EXPECT_EQ(json::parse(after->docs.at("f2")->raw)["title"], "changed") << where;
        EXPECT_EQ(json::parse(before->docs.at("f2")->raw)["title"], "2") << where << ": a view changed after it was handed out";
        // Only f2 was rewritten, so the entry for f1 is the same object in both views. This keeps
        // the cost of one write from growing into a copy of every document's text.
        EXPECT_EQ(after->docs.at("f1"), before->docs.at("f1")) << where;
        EXPECT_EQ(db.collection("facilities"), after) << where;
    }
}

// Holds the store's mutex on this thread while another thread lists. A listing that needed that
// mutex would still be waiting when the time limit ends.
TEST(getdocs_views, a_listing_does_not_wait_for_the_writer) {
    temp_dir dir;
    store db((dir.path / "db.sqlite3").string());
    // One transaction around all 2000 writes means one commit instead of 2000, which keeps the
    // setup short.
    db.transaction([&] {
        for (int i = 0; i < 2000; ++i) db.put_doc("facilities", "f" + std::to_string(i), {{"title", "x"}, {"workspaceId", "w"}});
    });
    auto request = parse_getdocs({{"collection", "facilities"}, {"fields", {"title"}}});
    // The cold round must build its view from the database while the mutex is held, and the warm
    // round finds it loaded. Both are prepared before the lock is taken.
    for (bool cold : {true, false}) {
        if (cold) db.drop_views();
        else db.collection("facilities");
        std::unique_lock writer(db.mutex());  // a long write in progress
        // The async policy forces a separate thread. With the default policy the call might be
        // deferred, and wait_for would then never report it as ready.
        auto listing = std::async(std::launch::async, [&] { return run_getdocs(db, request); });
        auto status = listing.wait_for(std::chrono::seconds(20));
        // Must come before the assertion. A failed ASSERT returns from the test, and the future
        // from std::async waits for its task when destroyed. The future goes before the lock does,
        // so a listing stuck on the mutex would hang the test instead of failing it.
        writer.unlock();
        ASSERT_EQ(status, std::future_status::ready) << (cold ? "cold" : "warm") << " listing waited for the writer";
        EXPECT_EQ(json::parse(listing.get()).size(), 2000u);
    }
}

}  // namespace

namespace {

// Documents as another program might have stored them: spaces, escapes, an "id" member, broken text.
TEST(getdocs_stored_text, listings_read_any_well_formed_stored_text_and_skip_the_rest) {
    store db(":memory:");
    // Inserts straight into the table, because put_doc takes a json value and could not store
    // broken text or keep spacing and escapes as written.
    auto put_raw = [&](const std::string& id, const std::string& raw) {
        statement(db.handle(), "INSERT INTO documents (collection, id, data) VALUES ('facilities', ?1, ?2)")
            .bind(1, id)
            .bind(2, raw)
            .run();
    };
    put_raw("a", R"( { "title" : "a\u0062c" , "n" : 1.0 , "tags" : [ "x" , "y" ] , "loc" : { "city" : "Z" } } )");
    put_raw("b", R"({"id":"stored","title":"abc","n":1})");
    put_raw("c", R"({})");
    put_raw("d", R"({"title":"abc", "n": )");  // cut off
    // Well-formed JSON but not an object, so it is skipped just like the text that was cut off.
    put_raw("e", R"([1,2])");
    put_raw("f", R"({"title":"q\"uote","n":2})");
    auto list = [&](const json& props) { return json::parse(run_getdocs(db, parse_getdocs(props))); };
    struct case_ {
        const char* name;
        json props;
        std::vector<std::string> ids;
    };
    // In the sort by n, f has 2 while a and b tie at 1.0 and 1. Descending order puts f first and
    // reverses the tie to b, a. c has no n and is dropped.
    const case_ cases[] = {
        {"all well-formed objects", {{"collection", "facilities"}}, {"a", "b", "c", "f"}},
        {"an escaped text equals its plain spelling",
         {{"collection", "facilities"}, {"constraints", {{{"field", "title"}, {"op", "=="}, {"value", "abc"}}}}}, {"a", "b"}},
        {"a text holding a quote", {{"collection", "facilities"}, {"constraints", {{{"field", "title"}, {"op", "=="}, {"value", "q\"uote"}}}}},
         {"f"}},
        {"1.0 equals 1", {{"collection", "facilities"}, {"constraints", {{{"field", "n"}, {"op", "in"}, {"value", {1, 5}}}}}}, {"a", "b"}},
        {"into a spaced list", {{"collection", "facilities"}, {"constraints", {{{"field", "tags"}, {"op", "array-contains"}, {"value", "y"}}}}},
         {"a"}},
        {"a dotted path", {{"collection", "facilities"}, {"constraints", {{{"field", "loc.city"}, {"op", "=="}, {"value", "Z"}}}}}, {"a"}},
        {"sorted by a number, ties by id reversed too", {{"collection", "facilities"}, {"sort", {{"by", "n"}, {"order", "DESC"}}}},
         {"f", "b", "a"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> ids;
        for (const auto& d : list(c.props)) ids.push_back(d["id"]);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
    // Without a sort the result is a, b, c, f, so index 1 is b and index 2 is c. The empty object
    // stored for c comes back with its id alone, with no stamps made up for it.
    auto whole = list({{"collection", "facilities"}});
    EXPECT_EQ(whole[1]["id"], "b");  // the document id wins over the stored member
    EXPECT_EQ(whole[1]["title"], "abc");
    EXPECT_EQ(whole[2], json({{"id", "c"}}));
    EXPECT_EQ(whole[0]["loc"]["city"], "Z");
    auto projected = list({{"collection", "facilities"}, {"fields", {"title", "tags"}}});
    EXPECT_EQ(projected[0]["title"], "abc");
    // The list was stored with spaces between its items, and the projection must still hand it
    // back as the same list.
    EXPECT_EQ(projected[0]["tags"], json({"x", "y"}));
}

TEST(raw_json_scan, malformed_texts_end_the_scan_without_reading_past_them) {
    // The texts stop at different points: inside a name, after a colon, after a backslash, within
    // a nested value or at a missing comma. None has more than one complete member before its
    // fault. For example, {"a":1 "b":2} may report a but must not go on to b.
    for (const char* text : {"", " ", "{", "{\"", "{\"a\"", "{\"a\":", "{\"a\":1", "{\"a\":1,", "{\"a\":[1,{]", "{\"a\":\"x\\",
                             "{\"a\":\"x\\\"}", "{a:1}", "{\"a\" 1}", "{\"a\":1 \"b\":2}", "[", "\"", "}", "{}}", "{\"a\":}"}) {
        std::size_t members = 0;
        raw_json::for_each_member(text, [&](std::string_view, std::string_view) {
            ++members;
            return true;
        });
        EXPECT_LE(members, 1u) << text;
        EXPECT_FALSE(raw_json::member(text, "b")) << text;
    }
    // The "]" inside the text must not close the list, or the scan would lose its place before c.
    // The value comes back as its raw text "2", not as a number.
    EXPECT_EQ(raw_json::member(R"({"a":{"b":[1,"]"]},"c":2})", "c"), std::optional<std::string_view>("2"));
    // The text takes six characters, the backslash and both outer quotes included, at positions 0
    // to 5. The result 6 is the position just after the closing quote, and the escaped quote at
    // position 3 does not end it.
    EXPECT_EQ(raw_json::value_end(R"("a\"b" x)", 0), 6u);
}

}  // namespace
