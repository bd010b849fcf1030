#pragma once
// minisign signatures, verified with libsodium: Ed25519 over the file's BLAKE2b-512 hash ("ED",
// the default) or over the file itself (legacy "Ed"), plus the global signature over the
// signature and its trusted comment.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell::update {

struct public_key {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> key{};
};

struct signature {
    bool prehashed = true;   // "ED"; false for the legacy "Ed"
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 64> value{};
    std::string trusted_comment;
    std::array<unsigned char, 64> global{};
};

// A one-line English reason, or the parsed value.
template <typename T>
struct parsed {
    std::optional<T> value;
    std::string error;
};

// The `pubkey` setting: base64 of a minisign public-key file (its comment line, then the key).
parsed<public_key> parse_public_key(std::string_view setting);

// base64 of a minisign signature file (untrusted comment, signature, trusted comment, global signature).
parsed<signature> parse_signature(std::string_view base64_file);

// Checks `sig` over the file at `path` with `key`, and that its trusted comment is exactly
// `expected_comment`. std::nullopt when all holds, else the reason.
std::optional<std::string> verify_file(const public_key& key, const signature& sig, const std::string& path,
                                       std::string_view expected_comment);

// The trusted comment an update package's signature must carry: "file:<name>\tversion:<version>".
std::string package_comment(std::string_view file_name, std::string_view version);

}  // namespace shell::update
