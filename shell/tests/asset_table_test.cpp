/*
 * Checks how a request path turns into a stored asset: which record answers it, whether its body
 * matches the fixture file, and which content type it gets. Most cases run against the generated
 * table, through serve_asset or through find directly. The failure cases need a body that cannot
 * be decoded, so they build small tables by hand from a compressed blob, an array of records and a
 * hash slot array. The content type rules are also tested alone, with a path and a few leading
 * bytes.
 */
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <fstream>
#include <sstream>

#include "shell/asset_table.h"
#include "shell/asset_hash.h"
#include "shell/content_type.h"

namespace {

const shell::asset_table& fixture() { return shell::generated_asset_table(); }

// The key starts with a slash and is appended to FIXTURE_DIR as it stands. Binary mode keeps the
// bytes of images and fonts unchanged. A file that cannot be opened gives an empty string, so the
// body comparison fails for a non-empty asset.
std::string fixture_file(const std::string& key) {
    std::ifstream in(std::string(FIXTURE_DIR) + key, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The key serves twice: as the record expected to answer the path and as the name of the fixture
// file that holds the expected body.
struct lookup_case {
    const char* name;
    const char* path;
    const char* key;
    const char* type;
};

// An unknown extension and a missing one are told apart: main-abc123.js.map expects text/html,
// LICENSE expects application/octet-stream.
const lookup_case lookup_cases[] = {
    {"root", "/", "/index.html", "text/html"},
    {"empty path", "", "/index.html", "text/html"},
    {"tool header with title query", "/tool-header/?title=x", "/tool-header/index.html", "text/html"},
    {"tool header without trailing slash", "/tool-header", "/tool-header/index.html", "text/html"},
    {"page by name without .html", "/about", "/about.html", "text/html"},
    {"unknown path falls back to the main page", "/settings/unknown", "/index.html", "text/html"},
    {"fragment is not part of the lookup", "/#/x", "/index.html", "text/html"},
    {"script", "/assets/main-abc123.js", "/assets/main-abc123.js", "text/javascript"},
    {"source map is served as html", "/assets/main-abc123.js.map", "/assets/main-abc123.js.map", "text/html"},
    {"module worker", "/assets/pdf.worker.mjs", "/assets/pdf.worker.mjs", "text/javascript"},
    {"style sheet", "/assets/index-1.css", "/assets/index-1.css", "text/css"},
    {"svg by extension", "/common/logo.svg", "/common/logo.svg", "image/svg+xml"},
    {"font recognised by its bytes", "/common/Inter.ttf", "/common/Inter.ttf", "font/ttf"},
    {"png recognised by its bytes", "/common/icon.png", "/common/icon.png", "image/png"},
    {"json", "/common/data.json", "/common/data.json", "application/json"},
    {"csv", "/common/table.csv", "/common/table.csv", "text/csv"},
    {"no extension", "/common/LICENSE", "/common/LICENSE", "application/octet-stream"},
    {"percent escapes are decoded", "/common/%6Cogo.svg", "/common/logo.svg", "image/svg+xml"},
};

class asset_lookup : public testing::TestWithParam<lookup_case> {};

TEST_P(asset_lookup, serves_the_expected_record_with_its_type) {
    const auto& c = GetParam();
    auto response = shell::serve_asset(fixture(), c.path);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->key, c.key);
    EXPECT_EQ(response->content_type, c.type);
    const std::string expected = fixture_file(c.key);
    EXPECT_EQ(std::string(response->body.begin(), response->body.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(asset_table, asset_lookup, testing::ValuesIn(lookup_cases),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores here, so "page
                             // by name without .html" becomes page_by_name_without__html. Names
                             // must still differ after this replacement. The unsigned char cast is
                             // needed because isalnum is undefined for negative values.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// find does no fallback of its own: "/nothing.js" gives nullptr here, while serve_asset answers an
// unknown path with /index.html.
TEST(asset_table, finds_exact_keys_only) {
    EXPECT_NE(fixture().find("/index.html"), nullptr);
    EXPECT_EQ(fixture().find("index.html"), nullptr);
    EXPECT_EQ(fixture().find("/INDEX.HTML"), nullptr);
    EXPECT_EQ(fixture().find("/nothing.js"), nullptr);
}

// Two keys with equal content must share one offset. The comparison with /index.html rules out a
// table where every record has the same offset.
TEST(asset_table, stores_identical_bodies_once) {
    const auto* a = fixture().find("/common/logo.svg");
    const auto* b = fixture().find("/common/logo-copy.svg");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->offset, b->offset);
    EXPECT_NE(fixture().find("/index.html")->offset, a->offset);
}

std::string brotli(const std::string& text) {
    std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
    // On entry size holds the buffer's capacity; the encoder replaces it with the number of bytes
    // written, and the resize below drops the unused tail.
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const uint8_t*>(text.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

TEST(asset_table, undecodable_body_counts_as_absent_and_missing_index_fails) {
    const std::string index = brotli("<main page>");
    const std::string blob = index + "garbage that is not brotli";
    // The compressed page sits at offset 0 and unpacks to 11 characters. The 26 bytes of garbage
    // follow directly, so the second offset equals the first record's stored size.
    const shell::asset_record records[] = {
        {"/index.html", 0, static_cast<std::uint32_t>(index.size()), 11},
        {"/broken.js", static_cast<std::uint32_t>(index.size()), 26, 100},
    };
    // Zero marks a free slot, so record i is entered as i + 1. The mask 7 fits the 8 slots; on a
    // collision the search moves on by one and wraps from 7 to 0. It ends because two records
    // cannot fill eight slots.
    std::uint32_t slots[8] = {};
    for (std::uint32_t i = 0; i < 2; ++i) {
        std::size_t s = shell::asset_key_hash(records[i].key) & 7;
        while (slots[s]) s = (s + 1) & 7;
        slots[s] = i + 1;
    }
    const shell::asset_table table{records, 2, slots, 8, reinterpret_cast<const unsigned char*>(blob.data())};
    auto response = shell::serve_asset(table, "/broken.js");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->key, "/index.html");
    EXPECT_EQ(std::string(response->body.begin(), response->body.end()), "<main page>");

    const shell::asset_table only_broken{records + 1, 1, slots, 8, reinterpret_cast<const unsigned char*>(blob.data())};
    std::uint32_t one_slot[8] = {};
    // With records + 1 as its start, this table has /broken.js as record 0, so its slot holds 1.
    // The offset still counts from the start of the same blob.
    one_slot[shell::asset_key_hash("/broken.js") & 7] = 1;
    const shell::asset_table no_index{records + 1, 1, one_slot, 8, reinterpret_cast<const unsigned char*>(blob.data())};
    EXPECT_FALSE(shell::serve_asset(no_index, "/"));
    (void)only_broken;
}

struct type_case {
    const char* name;
    const char* path;
    // A std::string with an explicit length keeps the leading NULs of the mp4 case: 4 bytes plus
    // "ftypisom" makes 12. That literal is split because the f would otherwise be read as part of
    // the hex escape \x18.
    std::string head;
    const char* type;
};

// Each stage is shown by a conflict or a gap: .svg beats PNG bytes, PNG bytes beat .bin, and
// "...." under .mp4 leaves only the extension to decide. favicon.ICO shows that case is ignored.
TEST(content_type, svg_by_extension_then_body_then_extension_table) {
    const type_case cases[] = {
        {"svg wins over sniffed bytes", "/a.svg", "\x89PNG\r\n\x1a\n", "image/svg+xml"},
        {"png bytes under another name", "/a.bin", "\x89PNG\r\n\x1a\n....", "image/png"},
        {"jpeg bytes", "/media/images/x.jpg", "\xff\xd8\xff\xe0", "image/jpeg"},
        {"mp4 bytes", "/media/videos/x", std::string("\0\0\0\x18" "ftypisom", 12), "video/mp4"},
        {"pdf bytes without extension", "/media/pdfs/x", "%PDF-1.7", "application/pdf"},
        {"woff2 font", "/f.woff2", "wOF2....", "font/woff2"},
        {"unknown extension is html", "/a.map", "{}", "text/html"},
        {"ico", "/favicon.ICO", "..", "image/vnd.microsoft.icon"},
        {"rtf", "/a.rtf", "{\\rtf", "application/rtf"},
        {"mp4 by extension", "/a.mp4", "....", "video/mp4"},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.head.data());
        EXPECT_EQ(shell::content_type_for(c.path, std::span(bytes, c.head.size())), c.type) << c.name;
    }
}

}  // namespace
