/*
 * Sends requests straight to the request handler, without a socket, and checks how stored files,
 * static pages and the font listing are answered. Each storage test starts with two workspaces and
 * one 20-byte object in the first of them, so access can be tried as a member, an outsider, an
 * admin or the holder of a download token. A download response carries a file path, offset and
 * length instead of the bytes, and the tests check those fields. Range parsing is also tested
 * alone, as a table.
 */
#include "support.hpp"

using namespace localcloud;
using namespace localcloud::testing;

namespace {

struct storage : ::testing::Test {
    fixture f;
    std::string content = "0123456789abcdefghij";
    // The bytes are stored under the hash of their content and the database row refers to that
    // name. Both are needed: the row answers metadata requests and the blob file holds what a
    // download points to.
    void SetUp() override {
        seed_world(f);
        std::string blob = sha256_hex(content);
        f.dir.write("files/" + blob, content);
        // The size, the generation and the two times all differ, so a mix-up of fields would show
        // in the metadata. The second time is 100 seconds after the first.
        f.db.put_file({"Workspaces/ws-a/media/images/m-a", blob, static_cast<std::int64_t>(content.size()), "image/png",
                       "tok-123", 3, 1'700'000'000'000, 1'700'000'100'000});
    }
    // The scheme includes its trailing space because it is joined directly to the token. An empty
    // token sends no Authorization header at all, which is different from sending an empty one.
    http_response get(const std::string& path, const std::string& token = "", const std::string& scheme = "Firebase ") {
        auto r = f.req("GET", path);
        if (!token.empty()) r.headers["Authorization"] = scheme + token;
        return handle_request(f.ctx, r);
    }
    const std::string object = "/v0/b/test-bucket/o/Workspaces/ws-a/media/images/m-a";
};

TEST_F(storage, metadata_names_the_object_with_size_as_text_and_download_tokens) {
    auto r = get(object, f.token_for("alice"));
    ASSERT_EQ(r.status, 200) << r.body;
    auto m = body_of(r);
    EXPECT_EQ(m["name"], "Workspaces/ws-a/media/images/m-a");
    EXPECT_EQ(m["bucket"], "test-bucket");
    EXPECT_EQ(m["contentType"], "image/png");
    // Size and generation are JSON strings here, not numbers, so comparing with the number 20
    // would fail.
    EXPECT_EQ(m["size"], "20");
    EXPECT_EQ(m["downloadTokens"], "tok-123");
    EXPECT_EQ(m["generation"], "3");
    // The stored 1'700'000'000'000 ms are 1'700'000'000 seconds after the epoch, which is this
    // time in UTC.
    EXPECT_EQ(m["timeCreated"], "2023-11-14T22:13:20.000Z");
    // The same token is accepted under the "Firebase" and the "Bearer" scheme.
    EXPECT_EQ(get(object, f.token_for("alice"), "Bearer ").status, 200);
}

struct access_case {
    const char* name;
    std::string path;
    std::string token;
    int status;
};

TEST_F(storage, access_as_a_table) {
    // A missing, expired or wrong credential gives 401, while a valid account outside the
    // workspace gives 403. The cases with odd path segments use an admin token, so their 400 comes
    // from the path and not from a lack of rights. The expired token ends one second before the
    // fake clock's time.
    const access_case cases[] = {
        {"member metadata", object, f.token_for("alice"), 200},
        {"admin metadata", object, f.token_for("root", true), 200},
        {"other workspace's member", object, f.token_for("bob"), 403},
        {"no token", object, "", 401},
        {"expired token", object, f.token_for("alice", false, -1), 401},
        {"download by token", object + "?alt=media&token=tok-123", "", 200},
        {"download by wrong token", object + "?alt=media&token=tok-999", "", 401},
        {"download by member's ID token", object + "?alt=media", f.token_for("alice"), 200},
        {"missing object", "/v0/b/test-bucket/o/Workspaces/ws-a/media/images/nope", f.token_for("alice"), 404},
        {"missing object by download token", "/v0/b/test-bucket/o/Workspaces/ws-a/none?alt=media&token=tok-123", "", 404},
        {"parent segment", "/v0/b/test-bucket/o/Workspaces/ws-a/../ws-a/media/images/m-a", f.token_for("root", true), 400},
        {"dot segment", "/v0/b/test-bucket/o/Workspaces/./ws-a/media/images/m-a", f.token_for("root", true), 400},
        {"empty segment", "/v0/b/test-bucket/o/Workspaces//ws-a", f.token_for("root", true), 400},
    };
    for (const auto& c : cases) {
        auto r = get(c.path, c.token);
        EXPECT_EQ(r.status, c.status) << c.name << " " << r.body;
        if (c.status == 404) { EXPECT_EQ(body_of(r)["error"]["message"], "object not found") << c.name; }
        // Errors on these storage paths carry the numeric status as their code, unlike the /v1
        // routes, whose code is a word such as "invalid-argument".
        if (c.status >= 400) { EXPECT_EQ(body_of(r)["error"]["code"], c.status) << c.name; }
    }
}

TEST_F(storage, a_download_names_the_stored_bytes_and_announces_ranges) {
    auto r = get(object + "?alt=media&token=tok-123");
    ASSERT_EQ(r.status, 200);
    // The response names the file to send rather than holding its bytes, so the path must be
    // present before offset and length mean anything.
    ASSERT_TRUE(r.file_path);
    EXPECT_EQ(r.file_offset, 0u);
    EXPECT_EQ(r.file_length, 20u);
    EXPECT_EQ(r.content_type, "image/png");
    EXPECT_EQ(r.header("Accept-Ranges"), "bytes");
    auto ranged = f.req("GET", object + "?alt=media&token=tok-123");
    // Both ends of a byte range are inclusive, so 5-9 covers five bytes starting at offset 5.
    ranged.headers["Range"] = "bytes=5-9";
    auto p = handle_request(f.ctx, ranged);
    EXPECT_EQ(p.status, 206);
    EXPECT_EQ(p.file_offset, 5u);
    EXPECT_EQ(p.file_length, 5u);
    EXPECT_EQ(p.header("Content-Range"), "bytes 5-9/20");
    ranged.headers["Range"] = "bytes=20-";
    auto bad = handle_request(f.ctx, ranged);
    EXPECT_EQ(bad.status, 416);
    EXPECT_EQ(bad.header("Content-Range"), "bytes */20");
}

// There are three outcomes: a range as offset and length, no value for a header that is to be
// ignored, or an api_error when `unsatisfiable` is set.
struct range_case {
    const char* header;
    std::uint64_t size;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> expected;
    bool unsatisfiable;
};

TEST(ranges, parse_range_as_a_table) {
    using P = std::pair<std::uint64_t, std::uint64_t>;
    // The pair holds offset and length, not first and last byte: "bytes=2-5" gives {2, 4}. An end
    // past the file is cut, so "bytes=5-100" of 10 bytes gives {5, 5}, and a suffix longer than
    // the file, "bytes=-30", gives the whole file. Reversed, multiple, foreign or overflowing
    // ranges give no value rather than an error.
    const range_case cases[] = {
        {"bytes=0-0", 10, P{0, 1}, false},
        {"bytes=2-5", 10, P{2, 4}, false},
        {"bytes=2-", 10, P{2, 8}, false},
        {"bytes=5-100", 10, P{5, 5}, false},
        {"bytes=-3", 10, P{7, 3}, false},
        {"bytes=-30", 10, P{0, 10}, false},
        {"bytes=10-", 10, std::nullopt, true},
        {"bytes=-0", 10, std::nullopt, true},
        {"bytes=0-", 0, std::nullopt, true},
        {"bytes=5-2", 10, std::nullopt, false},
        {"bytes=0-1,4-5", 10, std::nullopt, false},
        {"items=0-1", 10, std::nullopt, false},
        {"bytes=a-b", 10, std::nullopt, false},
        {"bytes=99999999999999999999-", 10, std::nullopt, false},
    };
    for (const auto& c : cases) {
        if (c.unsatisfiable) {
            EXPECT_THROW(parse_range(c.header, c.size), api_error) << c.header;
            continue;
        }
        EXPECT_EQ(parse_range(c.header, c.size), c.expected) << c.header;
    }
}

TEST_F(storage, static_pages_are_served_from_the_static_folder_only) {
    f.dir.write("static/tool/index.html", "<h1>tool</h1>");
    f.dir.write("static/.hidden", "secret");
    // This file lies beside the static folder, so the two paths with ".." below would really reach
    // it if they were resolved on disk.
    f.dir.write("outside.txt", "outside");
    auto ok = handle_request(f.ctx, f.req("GET", "/static/tool/index.html"));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.content_type, "text/html; charset=utf-8");
    EXPECT_EQ(ok.file_length, 13u);
    // A path that ends in a slash is answered with the index.html of that folder.
    EXPECT_EQ(handle_request(f.ctx, f.req("GET", "/static/tool/")).status, 200);
    for (const char* path : {"/static/../outside.txt", "/static/tool/../../outside.txt", "/static/.hidden",
                             "/static/nope.html", "/static//etc/passwd"}) {
        auto r = handle_request(f.ctx, f.req("GET", path));
        EXPECT_TRUE(r.status == 400 || r.status == 404) << path << " " << r.status;
        // The status alone would not show whether the response still pointed to a file, so the
        // path is checked too.
        EXPECT_FALSE(r.file_path) << path;
    }
}

TEST_F(storage, the_font_listing_names_the_asked_family_with_files_under_static) {
    // The file names in the listing are relative to static/fonts. The service puts the request's
    // host and /static/fonts/ in front of them to form full URLs.
    f.dir.write("static/fonts/families.json",
                R"([{"family": "DejaVu Serif", "version": "v2", "files": {"regular": "dejavu-serif/DejaVuSerif.ttf",
                    "700": "dejavu-serif/DejaVuSerif-Bold.ttf"}},
                   {"family": "Other", "version": "v1", "files": {"regular": "other/Other.ttf"}}])");
    auto asked = [&](const std::string& query, const std::string& host = "127.0.0.1:8787") {
        auto r = f.req("GET", "/fonts/webfonts/v1/webfonts" + query);
        r.headers["Host"] = host;
        return handle_request(f.ctx, r);
    };
    // The query is not percent-decoded by the test helper, so the family is written with a plain
    // space.
    auto found = asked("?key=k&family=DejaVu Serif");
    ASSERT_EQ(found.status, 200);
    auto items = json::parse(found.body)["items"];
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["family"], "DejaVu Serif");
    EXPECT_EQ(items[0]["version"], "v2");
    EXPECT_EQ(items[0]["files"]["700"], "http://127.0.0.1:8787/static/fonts/dejavu-serif/DejaVuSerif-Bold.ttf");

    // An unknown family gives an empty list, while a request without a key is refused with 400.
    EXPECT_TRUE(json::parse(asked("?key=k&family=Missing").body)["items"].empty());
    EXPECT_EQ(asked("?family=Other").status, 400);
    // A Host that isn't loopback is refused before the listing is made, so it is never echoed.
    auto foreign = asked("?key=k&family=Other", "evil.example:80");
    EXPECT_EQ(foreign.status, 403);
    EXPECT_EQ(foreign.body.find("evil"), std::string::npos);
}

}  // namespace
