/*
 * Checks how the text of an update feed becomes a version, a date, notes and the package for one
 * platform. Most cases start from one good manifest, change it as a JSON value, dump it back to
 * text and parse that text. A platform that is not listed gives a result without a package, while
 * a malformed document or entry raises manifest_error, whose exact wording the table of bad cases
 * pins down.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/update/manifest.h"

namespace {

using nlohmann::json;
using shell::update::manifest_error;
using shell::update::parse_manifest;

// Parsed afresh on each call, so a test may change its copy freely. Both listed platforms have
// well-formed entries, which lets a test break one and still read the other.
json good_manifest() {
    return json::parse(R"({
      "version": "1.4.2",
      "pub_date": "2026-12-16T12:00:00Z",
      "notes": "Faster start",
      "platforms": {
        "linux-x86_64": {"url": "https://feed.example/veltrano/1.4.2/tessarine-veltrano", "size": 1234,
                         "signature": "c2lnbmF0dXJl"},
        "windows-x86_64": {"url": "https://feed.example/veltrano/1.4.2/setup.exe", "size": 99,
                           "signature": "b3RoZXI="}
      }})");
}

TEST(update_manifest, reads_the_entry_of_the_platform) {
    const auto r = parse_manifest(good_manifest().dump(), "linux-x86_64");
    EXPECT_EQ(r.version, "1.4.2");
    EXPECT_EQ(r.pub_date, "2026-12-16T12:00:00Z");
    EXPECT_EQ(r.notes, "Faster start");
    ASSERT_TRUE(r.package);
    EXPECT_EQ(r.package->url, "https://feed.example/veltrano/1.4.2/tessarine-veltrano");
    EXPECT_EQ(r.package->size, 1234u);
    EXPECT_EQ(r.package->signature, "c2lnbmF0dXJl");
    // The manifest has no field for the file name; it is taken from the last segment of the URL.
    EXPECT_EQ(r.package->file_name, "tessarine-veltrano");
}

TEST(update_manifest, offers_nothing_for_a_platform_it_does_not_list) {
    // An unlisted platform is an ordinary answer, not an error: the call returns and only
    // `package` is empty. The same holds when `platforms` is an empty object.
    EXPECT_FALSE(parse_manifest(good_manifest().dump(), "linux-aarch64").package);
    auto m = good_manifest();
    m["platforms"] = json::object();
    EXPECT_FALSE(parse_manifest(m.dump(), "linux-x86_64").package);
}

TEST(update_manifest, other_platforms_entries_are_not_read) {
    auto m = good_manifest();
    // Text in place of an object and a size of -1 would both be refused for the requested
    // platform. Here they must not matter, so a feed can carry entries in forms this reader does
    // not know.
    m["platforms"]["windows-x86_64"] = "whatever";
    m["platforms"]["plan9-mips"] = {{"size", -1}};
    EXPECT_TRUE(parse_manifest(m.dump(), "linux-x86_64").package);
}

// A missing `notes` is accepted, unlike a missing `version` or `pub_date`. When it is present it
// must still be text, as the `notes_list` case below shows.
TEST(update_manifest, notes_are_optional) {
    auto m = good_manifest();
    m.erase("notes");
    EXPECT_EQ(parse_manifest(m.dump(), "linux-x86_64").notes, "");
}

struct bad_case {
    const char* name;
    // Edits a good manifest in place. Each case should break one thing only, because the test
    // compares the whole message and a second fault could be reported first.
    std::function<void(json&)> change;
    const char* error;
};

class bad_manifest : public testing::TestWithParam<bad_case> {};

TEST_P(bad_manifest, is_refused_with_its_reason) {
    auto m = good_manifest();
    GetParam().change(m);
    try {
        parse_manifest(m.dump(), "linux-x86_64");
        // Reached only when parsing did not throw. FAIL returns from the test, and it raises no
        // manifest_error that the handler below could mistake for a refusal.
        FAIL() << GetParam().name << " was accepted";
    } catch (const manifest_error& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().error) << GetParam().name;
    }
}

// Returns a reference into `m`, so assigning to the result replaces the whole entry and indexing
// it changes one field. The non-const operator[] would create a missing key, so this relies on the
// good manifest having the entry.
json& entry(json& m) { return m["platforms"]["linux-x86_64"]; }

// The size cases take in each JSON form a number can have: -1 is a signed integer, 12.5 a
// fraction, 18446744073709551615 the largest unsigned 64-bit value, and 1e300 fits no integer
// type. All must end in the same message rather than in a converted number. The lambda at the end
// turns `name` into the test's name, so names must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(update, bad_manifest, testing::Values(
    bad_case{"not_an_object", [](json& m) { m = json::array(); }, "The update manifest is not a JSON object"},
    bad_case{"no_version", [](json& m) { m.erase("version"); }, "The update manifest has no `version`"},
    bad_case{"version_number", [](json& m) { m["version"] = 1.42; }, "The update manifest's `version` is not text"},
    bad_case{"version_text", [](json& m) { m["version"] = "latest"; },
             "The update manifest's `version` is not a version such as 1.4.2"},
    bad_case{"no_pub_date", [](json& m) { m.erase("pub_date"); }, "The update manifest has no `pub_date`"},
    bad_case{"pub_date_null", [](json& m) { m["pub_date"] = nullptr; }, "The update manifest's `pub_date` is not text"},
    bad_case{"notes_list", [](json& m) { m["notes"] = json::array(); }, "The update manifest's `notes` is not text"},
    bad_case{"no_platforms", [](json& m) { m.erase("platforms"); }, "The update manifest has no `platforms`"},
    bad_case{"platforms_list", [](json& m) { m["platforms"] = json::array(); },
             "The update manifest's `platforms` is not an object"},
    bad_case{"entry_text", [](json& m) { entry(m) = "https://x/y"; },
             "The update manifest's entry for linux-x86_64 is not an object"},
    bad_case{"no_url", [](json& m) { entry(m).erase("url"); }, "The update manifest has no `url` for linux-x86_64"},
    bad_case{"http_url", [](json& m) { entry(m)["url"] = "http://feed.example/veltrano/pkg"; },
             "The update manifest's `url` for linux-x86_64 is not an https address"},
    bad_case{"file_url", [](json& m) { entry(m)["url"] = "file:///usr/bin/pkg"; },
             "The update manifest's `url` for linux-x86_64 is not an https address"},
    bad_case{"credentials_in_url", [](json& m) { entry(m)["url"] = "https://user:pw@feed.example/pkg"; },
             "The update manifest's `url` for linux-x86_64 is not an https address"},
    bad_case{"space_in_url", [](json& m) { entry(m)["url"] = "https://feed.example/a pkg"; },
             "The update manifest's `url` for linux-x86_64 is not an https address"},
    bad_case{"no_host", [](json& m) { entry(m)["url"] = "https:///pkg"; },
             "The update manifest's `url` for linux-x86_64 is not an https address"},
    bad_case{"url_without_file", [](json& m) { entry(m)["url"] = "https://feed.example/veltrano/"; },
             "The update manifest's `url` for linux-x86_64 names no file"},
    bad_case{"url_dot_dot", [](json& m) { entry(m)["url"] = "https://feed.example/veltrano/.."; },
             "The update manifest's `url` for linux-x86_64 names no file"},
    bad_case{"no_size", [](json& m) { entry(m).erase("size"); }, "The update manifest has no `size` for linux-x86_64"},
    bad_case{"size_text", [](json& m) { entry(m)["size"] = "1234"; },
             "The update manifest's `size` for linux-x86_64 is not a byte count up to 4 GiB"},
    bad_case{"size_negative", [](json& m) { entry(m)["size"] = -1; },
             "The update manifest's `size` for linux-x86_64 is not a byte count up to 4 GiB"},
    bad_case{"size_zero", [](json& m) { entry(m)["size"] = 0; },
             "The update manifest's `size` for linux-x86_64 is not a byte count up to 4 GiB"},
    bad_case{"size_fraction", [](json& m) { entry(m)["size"] = 12.5; },
             "The update manifest's `size` for linux-x86_64 is not a byte count up to 4 GiB"},
    bad_case{"size_huge", [](json& m) { entry(m)["size"] = 18446744073709551615ull; },
             "The update manifest's `size` for linux-x86_64 is not a byte count up to 4 GiB"},
    bad_case{"size_beyond_64_bits", [](json& m) { entry(m)["size"] = 1e300; },
             "The update manifest's `size` for linux-x86_64 is not a byte count up to 4 GiB"},
    bad_case{"no_signature", [](json& m) { entry(m).erase("signature"); },
             "The update manifest has no `signature` for linux-x86_64"},
    bad_case{"signature_empty", [](json& m) { entry(m)["signature"] = ""; },
             "The update manifest's `signature` for linux-x86_64 is empty or too long"},
    bad_case{"signature_huge", [](json& m) { entry(m)["signature"] = std::string(5000, 'A'); },
             "The update manifest's `signature` for linux-x86_64 is empty or too long"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(update_manifest, refuses_text_that_is_not_json) {
    // In order: no text, an object cut short, a trailing comma, bytes that are not valid UTF-8,
    // and `null`, which is valid JSON but not an object.
    for (const char* text : {"", "{", "{\"version\": \"1.4.2\",}", "\xff\xfe{}", "null"}) {
        EXPECT_THROW(parse_manifest(text, "linux-x86_64"), manifest_error) << text;
    }
}

TEST(update_manifest, refuses_a_manifest_over_one_mebibyte) {
    auto m = good_manifest();
    // The notes alone are 1048576 characters, exactly one mebibyte, so the keys and other fields
    // around them push the whole text over the limit.
    m["notes"] = std::string(1024 * 1024, 'x');
    EXPECT_THROW(parse_manifest(m.dump(), "linux-x86_64"), manifest_error);
}

TEST(update_manifest, a_huge_number_in_the_text_is_refused_not_wrapped) {
    std::string text = good_manifest().dump();
    // The dump orders keys alphabetically and nothing before the Linux entry's `size` contains
    // these digits, so the first match is the size. A change to the good manifest must keep that
    // so.
    const auto at = text.find("1234");
    // This is 2^64 times 10000. It fits no 64-bit integer, and the JSON library reads such a
    // literal as a floating-point number. The edit is made in the text so that the digits reach
    // the parser unchanged.
    text.replace(at, 4, "184467440737095516160000");
    EXPECT_THROW(parse_manifest(text, "linux-x86_64"), manifest_error);
}

TEST(update_manifest, file_name_is_the_last_segment_without_query) {
    // The query and the fragment are cut off before the last segment is taken. A URL with no path,
    // or one ending in a slash, has no file name.
    EXPECT_EQ(shell::update::url_file_name("https://h/a/b/pkg-1.4.2?sig=1#x"), "pkg-1.4.2");
    EXPECT_EQ(shell::update::url_file_name("https://h"), "");
    EXPECT_EQ(shell::update::url_file_name("https://h/"), "");
}

}  // namespace
