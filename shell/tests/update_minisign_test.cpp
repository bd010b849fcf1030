// Signatures made at test time by the minisign tool with fresh keys; nothing is stored in the tree.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>

#include "shell/update/minisign.h"
#include "update_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace shell::update;

using update_test::base64;
using update_test::read_text;
using update_test::write_text;

// Keys and signatures live in a temporary folder made once for the suite.
fs::path dir;
// The trusted comment that a signature of the 1.4.2 package must carry. It ties a signature to one
// file name and one version, so a valid signature of another release cannot stand in for it.
const std::string comment = package_comment("pkg", "1.4.2");

// The `pubkey` setting of key `name`: base64 of its public-key file.
std::string pubkey_setting(const char* name) { return base64(read_text(dir / (std::string(name) + ".pub"))); }
// Dereferences the parsed value directly, so `name` must be a key pair that the suite's setup has
// made.
public_key key(const char* name) { return *parse_public_key(pubkey_setting(name)).value; }

// The manifest's `signature` of `file` signed by key `name`.
std::string sign(const fs::path& file, const std::string& trusted, const char* name = "a", bool legacy = false) {
    // Each call reuses this one file. The result is returned as text, so an earlier signature
    // stays usable after the next call overwrites it.
    const fs::path sig = dir / "out.minisig";
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(update_test::minisign_sign(dir / (std::string(name) + ".key"), file, sig, trusted, legacy)) << trusted;
    return base64(read_text(sig));
}

// Runs the two steps an update goes through, parsing and then verifying, and gives std::nullopt
// when both succeed. The "parse: " prefix keeps a parsing error from passing for a verification
// error with the same text.
std::optional<std::string> check(const std::string& sig_setting, const fs::path& file, const public_key& k, const std::string& expected) {
    const auto sig = parse_signature(sig_setting);
    if (!sig.value) return "parse: " + sig.error;
    return verify_file(k, *sig.value, file.string(), expected);
}

class minisign_keys : public testing::Test {
protected:
    // GoogleTest runs this once for each suite built on the fixture, so the tests named
    // minisign_keys and those named minisign_verify each get a new folder and new keys. Signatures
    // must therefore not be carried from one suite to the other.
    static void SetUpTestSuite() {
        // sodium_init gives 0 the first time, 1 when the library is already initialised and -1 on
        // failure, so a second suite in the same process passes too.
        ASSERT_GE(sodium_init(), 0);
        std::string pattern = (fs::temp_directory_path() / "minisign-test-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        for (const char* name : {"a", "b"}) ASSERT_TRUE(update_test::make_minisign_key(dir, name)) << name;
        write_text(dir / "pkg", std::string(200000, 'k') + "the package body");
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
};

TEST_F(minisign_keys, package_comment_is_file_then_version_tab_separated) {
    EXPECT_EQ(comment, "file:pkg\tversion:1.4.2");
}

TEST_F(minisign_keys, the_public_key_setting_is_the_key_file_in_base64) {
    const std::string setting = pubkey_setting("a");
    // 152 base64 characters are 38 groups of four, so the key file has 112 to 114 bytes. Its key
    // line takes 56 of them: 2 bytes of algorithm, 8 of key id and 32 of key make 42 bytes, or 14
    // groups.
    EXPECT_EQ(setting.size(), 152u);
    EXPECT_TRUE(parse_public_key(setting).value);
}

struct verify_case {
    const char* name;
    // A function rather than a ready signature, because the folder and the keys do not exist yet
    // when the table is built. It runs inside the test, after the suite's setup.
    std::function<std::optional<std::string>(const fs::path& dir, const std::string& comment)> run;
    std::optional<std::string> expected;   // std::nullopt: verified
};

class minisign_verify : public minisign_keys, public testing::WithParamInterface<verify_case> {};

TEST_P(minisign_verify, gives_the_expected_answer) {
    EXPECT_EQ(GetParam().run(dir, comment), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(update, minisign_verify, testing::Values(
    verify_case{"prehashed_good", [](const fs::path& d, const std::string& c) {
        return check(sign(d / "pkg", c), d / "pkg", key("a"), c); }, std::nullopt},
    verify_case{"legacy_good", [](const fs::path& d, const std::string& c) {
        return check(sign(d / "pkg", c, "a", true), d / "pkg", key("a"), c); }, std::nullopt},
    verify_case{"one_byte_of_the_package_changed", [](const fs::path& d, const std::string& c) {
        // Signed before the body is changed, so the signature is genuine and belongs to the
        // original bytes.
        const auto sig = sign(d / "pkg", c);
        std::string body = read_text(d / "pkg");
        // Flips one bit and keeps the length, so a comparison of sizes would not notice the
        // change.
        body[1000] ^= 1;
        write_text(d / "tampered", body);
        return check(sig, d / "tampered", key("a"), c); },
        "The update's signature does not match the package"},
    verify_case{"one_byte_changed_legacy", [](const fs::path& d, const std::string& c) {
        const auto sig = sign(d / "pkg", c, "a", true);
        std::string body = read_text(d / "pkg");
        // Changes the final "y" (0x79) to "Y" (0x59). Touching the very last byte shows that the
        // file is covered to its end.
        body.back() ^= 0x20;
        write_text(d / "tampered", body);
        return check(sig, d / "tampered", key("a"), c); },
        "The update's signature does not match the package"},
    verify_case{"package_cut_short", [](const fs::path& d, const std::string& c) {
        const auto sig = sign(d / "pkg", c);
        write_text(d / "short", read_text(d / "pkg").substr(0, 1000));
        return check(sig, d / "short", key("a"), c); },
        "The update's signature does not match the package"},
    verify_case{"signed_by_another_key", [](const fs::path& d, const std::string& c) {
        // The signature carries the key id of "b", so it is refused by its id, with a clearer
        // message than a failed signature check would give.
        return check(sign(d / "pkg", c, "b"), d / "pkg", key("a"), c); },
        "The update was signed with another key"},
    verify_case{"right_key_wrong_key_id", [](const fs::path& d, const std::string& c) {
        auto k = key("a");
        // Only the id changes and the key bytes stay right. The signature would still verify
        // mathematically, so the refusal shows that the id is compared in its own right.
        k.key_id[0] ^= 1;
        return check(sign(d / "pkg", c), d / "pkg", k, c); },
        "The update was signed with another key"},
    verify_case{"signature_of_b_relabelled_with_the_key_id_of_a", [](const fs::path& d, const std::string& c) {
        auto sig = *parse_signature(sign(d / "pkg", c, "b")).value;
        // With the id of "a" copied in, the id comparison passes and the Ed25519 check has to
        // refuse. The id is only a label that anyone can write.
        sig.key_id = key("a").key_id;
        return verify_file(key("a"), sig, (d / "pkg").string(), c); },
        "The update's signature does not match the package"},
    verify_case{"trusted_comment_of_another_version", [](const fs::path& d, const std::string& c) {
        // The signature is valid in every part but was made for 1.4.0. Only the comparison with
        // the expected comment stops an older signed package from being offered as 1.4.2.
        return check(sign(d / "pkg", package_comment("pkg", "1.4.0")), d / "pkg", key("a"), c); },
        "The update's signature names another file or version 'file:pkg\tversion:1.4.0'"},
    verify_case{"trusted_comment_of_another_file", [](const fs::path& d, const std::string& c) {
        return check(sign(d / "pkg", package_comment("other", "1.4.2")), d / "pkg", key("a"), c); },
        "The update's signature names another file or version 'file:other\tversion:1.4.2'"},
    verify_case{"default_trusted_comment", [](const fs::path& d, const std::string& c) {
        // A comment in this form names the file but no version, so it cannot prove which release
        // was signed and is refused.
        return check(sign(d / "pkg", "timestamp:1\tfile:pkg\thashed"), d / "pkg", key("a"), c); },
        "The update's signature names another file or version 'timestamp:1\tfile:pkg\thashed'"},
    verify_case{"trusted_comment_edited_after_signing", [](const fs::path& d, const std::string& c) {
        // Signed for 1.4.0, the comment then rewritten to claim 1.4.2: the global signature fails.
        const auto sig64 = sign(d / "pkg", package_comment("pkg", "1.4.0"));
        auto sig = *parse_signature(sig64).value;
        // The comment now equals the expected one, so comparing the two finds nothing wrong. The
        // global signature, made over the package signature together with the trusted comment, is
        // what exposes the edit.
        sig.trusted_comment = c;
        return verify_file(key("a"), sig, (d / "pkg").string(), c); },
        "The update's trusted comment is not signed by the update key"},
    verify_case{"legacy_trusted_comment_edited", [](const fs::path& d, const std::string& c) {
        auto sig = *parse_signature(sign(d / "pkg", package_comment("pkg", "1.4.0"), "a", true)).value;
        sig.trusted_comment = c;
        return verify_file(key("a"), sig, (d / "pkg").string(), c); },
        "The update's trusted comment is not signed by the update key"},
    verify_case{"algorithm_flipped_to_legacy", [](const fs::path& d, const std::string& c) {
        auto sig = *parse_signature(sign(d / "pkg", c)).value;
        // A prehashed signature covers the BLAKE2b hash of the file, a legacy one the file's
        // bytes. Reading one as the other checks the wrong message, so the flag cannot be switched
        // without the signature failing.
        sig.prehashed = false;
        return verify_file(key("a"), sig, (d / "pkg").string(), c); },
        "The update's signature does not match the package"}),
    [](const auto& info) { return std::string(info.param.name); });

// The missing-package case names the path, which differs per run; compare its start only.
TEST_F(minisign_keys, a_missing_package_names_its_path) {
    // The signature is made from the package that exists and then checked against a path that does
    // not, so the failure comes from reading the file and not from signing.
    const auto got = check(sign(dir / "pkg", comment), dir / "absent", key("a"), comment);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, "Cannot read the downloaded update '" + (dir / "absent").string() + "'");
}

struct text_case {
    const char* name;
    std::string text;   // the decoded file; base64-encoded before parsing unless raw
    // When true, `text` goes to the parser as it stands, which the cases about the base64 layer
    // itself need.
    bool raw = false;
    const char* error;
};

class hostile_signature : public testing::TestWithParam<text_case> {};

// Right in form only: 2 bytes of algorithm, 8 of key id and 64 of signature make 74 bytes. The
// filler letters verify nothing, which is enough here because parsing checks the layout and not
// the cryptography.
const std::string good_sig_line = base64(std::string("ED") + std::string(8, 'i') + std::string(64, 's'));
const std::string good_global = base64(std::string(64, 'g'));

TEST_P(hostile_signature, is_refused_with_its_reason) {
    const auto& c = GetParam();
    const auto got = parse_signature(c.raw ? c.text : base64(c.text));
    EXPECT_FALSE(got.value) << c.name;
    EXPECT_EQ(got.error, c.error) << c.name;
}

// The raw cases stop at the base64 layer; the others decode and fail on the content.
// `short_signature` decodes to 10 bytes where 74 are needed. `unknown_algorithm` has the full 2 +
// 72 = 74 bytes, so its length is right and only the letters "EX" are wrong. The escape character
// in a trusted comment is refused at parsing because that comment is later quoted in error
// messages.
INSTANTIATE_TEST_SUITE_P(update, hostile_signature, testing::Values(
    text_case{"not_base64", "@@@@", true, "The update's signature is not base64 text"},
    text_case{"base64_with_trailing_junk", base64("x") + "!", true, "The update's signature is not base64 text"},
    text_case{"url_safe_alphabet", "____", true, "The update's signature is not base64 text"},
    text_case{"oversized", std::string(6000, 'A'), true, "The update's signature is not base64 text"},
    text_case{"empty_file", "", false, "The update's signature is not a minisign signature"},
    text_case{"three_lines", "untrusted comment: x\n" + good_sig_line + "\ntrusted comment: y\n", false,
              "The update's signature is not a minisign signature"},
    text_case{"five_lines", "untrusted comment: x\n" + good_sig_line + "\ntrusted comment: y\n" + good_global + "\nmore\n",
              false, "The update's signature is not a minisign signature"},
    text_case{"no_untrusted_prefix", "comment: x\n" + good_sig_line + "\ntrusted comment: y\n" + good_global, false,
              "The update's signature is not a minisign signature"},
    text_case{"no_trusted_prefix", "untrusted comment: x\n" + good_sig_line + "\ncomment: y\n" + good_global, false,
              "The update's signature is not a minisign signature"},
    text_case{"short_signature", "untrusted comment: x\n" + base64("ED12345678") + "\ntrusted comment: y\n" + good_global,
              false, "The update's signature is not a minisign signature"},
    text_case{"short_global", "untrusted comment: x\n" + good_sig_line + "\ntrusted comment: y\n" + base64("g"), false,
              "The update's signature is not a minisign signature"},
    text_case{"signature_line_not_base64", "untrusted comment: x\n!!\ntrusted comment: y\n" + good_global, false,
              "The update's signature is not a minisign signature"},
    text_case{"unknown_algorithm",
              "untrusted comment: x\n" + base64(std::string("EX") + std::string(72, 'x')) + "\ntrusted comment: y\n" +
                  good_global, false, "The update's signature uses an unknown algorithm"},
    text_case{"control_character_in_comment",
              "untrusted comment: x\n" + good_sig_line + "\ntrusted comment: a\x1b[2Jb\n" + good_global, false,
              "The update's signature is not a minisign signature"},
    text_case{"huge_trusted_comment",
              "untrusted comment: x\n" + good_sig_line + "\ntrusted comment: " + std::string(1100, 'c') + "\n" +
                  good_global, false, "The update's signature is not a minisign signature"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(update_minisign, accepts_crlf_line_ends) {
    const std::string text = "untrusted comment: x\r\n" + good_sig_line + "\r\ntrusted comment: y\r\n" + good_global + "\r\n";
    const auto got = parse_signature(base64(text));
    ASSERT_TRUE(got.value) << got.error;
    // A carriage return left at the end of the line would make this "y\r" and break the exact
    // comparison with the expected comment.
    EXPECT_EQ(got.value->trusted_comment, "y");
    // The two letters "ED" mark a prehashed signature; minisign's legacy form is marked "Ed".
    EXPECT_TRUE(got.value->prehashed);
}

class hostile_public_key : public testing::TestWithParam<text_case> {};

// Mirrors the signature test for the key setting: a refusal must leave `value` empty and give the
// exact reason.
TEST_P(hostile_public_key, is_refused_with_its_reason) {
    const auto& c = GetParam();
    const auto got = parse_public_key(c.raw ? c.text : base64(c.text));
    EXPECT_FALSE(got.value) << c.name;
    EXPECT_EQ(got.error, c.error) << c.name;
}

// 2 bytes of algorithm, 8 of key id and 32 of key make the 42 bytes a key line must decode to.
const std::string good_key_line = base64(std::string("Ed") + std::string(8, 'i') + std::string(32, 'k'));

// `other_algorithm` has 2 + 40 = 42 bytes, the right length, so only its letters are at fault.
// `short_key` has 6 bytes and `long_key` 2 + 41 = 43, one too many, so the length must match
// exactly and extra bytes are not ignored.
INSTANTIATE_TEST_SUITE_P(update, hostile_public_key, testing::Values(
    text_case{"empty_setting", "", true, "No update key is configured in this build"},
    text_case{"not_base64", "not base64!", true, "The update key is not base64 text"},
    text_case{"key_line_only", good_key_line, false, "The update key is not a minisign public-key file"},
    text_case{"three_lines", "untrusted comment: k\n" + good_key_line + "\nextra\n", false,
              "The update key is not a minisign public-key file"},
    text_case{"no_comment_prefix", "comment: k\n" + good_key_line, false,
              "The update key is not a minisign public-key file"},
    text_case{"other_algorithm", "untrusted comment: k\n" + base64(std::string("ED") + std::string(40, 'k')), false,
              "The update key is not a minisign Ed25519 public key"},
    text_case{"short_key", "untrusted comment: k\n" + base64("Ed1234"), false,
              "The update key is not a minisign Ed25519 public key"},
    text_case{"long_key", "untrusted comment: k\n" + base64(std::string("Ed") + std::string(41, 'k')), false,
              "The update key is not a minisign Ed25519 public key"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
