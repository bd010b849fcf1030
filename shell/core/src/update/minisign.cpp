/*
 * Reads minisign public keys and signatures and checks a file against them with libsodium. Both
 * arrive as base64 of a whole minisign file whose key and signature lines are base64 again, so
 * from_base64 is applied twice. The two parsers check shape alone; verify_file does the
 * cryptography and ties the result to the expected file name and version. Bad input comes back as
 * error text, while a failed libsodium start throws.
 */
#include "shell/update/minisign.h"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

namespace shell::update {

namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
constexpr std::size_t max_comment_length = 1024;

void init_sodium() {
    static std::once_flag once;
    // Threads arriving together wait for one initialisation. If the lambda throws, the flag stays
    // unset and the next call tries again.
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    });
}

std::optional<std::vector<unsigned char>> from_base64(std::string_view text, std::size_t max_bytes) {
    init_sodium();
    // The spare byte lets a result one byte over the limit decode and then fail the length check;
    // longer ones fail inside the decoder.
    std::vector<unsigned char> out(max_bytes + 1);
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, the decoder can stop at a foreign character and still report success.
    // Comparing end with the end of the text is what rejects trailing characters, such as a line
    // break after valid base64.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || length > max_bytes)
        return std::nullopt;
    out.resize(length);
    return out;
}

// The lines of a small text file: "\n" or "\r\n" endings, a final newline optional.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// Tab is let through because package_comment puts one between the file and the version.
bool has_control(std::string_view text) {
    for (const unsigned char c : text)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
    return false;
}

}  // namespace

parsed<public_key> parse_public_key(std::string_view setting) {
    if (setting.empty()) return {std::nullopt, "No update key is configured in this build"};
    const auto file = from_base64(setting, 1024);
    if (!file) return {std::nullopt, "The update key is not base64 text"};
    const auto lines = lines_of(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
    if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix))
        return {std::nullopt, "The update key is not a minisign public-key file"};
    const auto raw = from_base64(lines[1], 42);
    // The 42 bytes are a 2-byte algorithm tag, an 8-byte key id and a 32-byte key, hence the
    // copies from offsets 2 and 10.
    if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
        return {std::nullopt, "The update key is not a minisign Ed25519 public key"};
    public_key key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return {key, {}};
}

parsed<signature> parse_signature(std::string_view base64_file) {
    const auto file = from_base64(base64_file, 4096);
    if (!file) return {std::nullopt, "The update's signature is not base64 text"};
    const std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
    const auto lines = lines_of(text);
    constexpr std::string_view malformed = "The update's signature is not a minisign signature";
    if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix))
        return {std::nullopt, std::string(malformed)};
    // The 74 bytes are the tag, the key id and a 64-byte signature. The fourth line holds a second
    // signature, which covers the trusted comment.
    const auto raw = from_base64(lines[1], 74);
    const auto global = from_base64(lines[3], 64);
    if (!raw || raw->size() != 74 || !global || global->size() != 64) return {std::nullopt, std::string(malformed)};
    signature sig;
    // ED marks a signature over a BLAKE2b hash of the file, Ed one over the file's own bytes.
    // verify_file branches on this flag.
    if ((*raw)[0] == 'E' && (*raw)[1] == 'D') sig.prehashed = true;
    else if ((*raw)[0] == 'E' && (*raw)[1] == 'd') sig.prehashed = false;
    else return {std::nullopt, "The update's signature uses an unknown algorithm"};
    std::memcpy(sig.key_id.data(), raw->data() + 2, 8);
    std::memcpy(sig.value.data(), raw->data() + 10, 64);
    sig.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    if (sig.trusted_comment.size() > max_comment_length || has_control(sig.trusted_comment))
        return {std::nullopt, std::string(malformed)};
    std::memcpy(sig.global.data(), global->data(), 64);
    return {sig, {}};
}

// The signer's trusted comment must equal this byte for byte. For app.bin at 1.4.2 it is
// file:app.bin, a tab, then version:1.4.2.
std::string package_comment(std::string_view file_name, std::string_view version) {
    return "file:" + std::string(file_name) + "\tversion:" + std::string(version);
}

// An empty result means that the checks passed; a value is the reason for refusal.
std::optional<std::string> verify_file(const public_key& key, const signature& sig, const std::string& path,
                                       std::string_view expected_comment) {
    init_sodium();
    // The id is a label that allows a clearer message for a wrong key. The proof lies in the
    // signature checks below.
    if (sig.key_id != key.key_id) return "The update was signed with another key";

    std::ifstream in(path, std::ios::binary);
    if (!in) return "Cannot read the downloaded update '" + path + "'";
    int verified = -1;
    if (sig.prehashed) {
        crypto_generichash_state state;
        crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
        std::vector<char> buffer(64 * 1024);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // A short last read puts the stream in a failed state, yet its bytes still count, so
            // gcount decides. A 70000-byte file is hashed as 65536 and then 4464 bytes.
            if (in.gcount() > 0)
                crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                          static_cast<unsigned long long>(in.gcount()));
        }
        if (in.bad()) return "Cannot read the downloaded update '" + path + "'";
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash_final(&state, hash, sizeof hash);
        verified = crypto_sign_verify_detached(sig.value.data(), hash, sizeof hash, key.key.data());
    } else {
        // This form verifies the whole message in one call, so memory use grows with the file.
        const std::vector<char> body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return "Cannot read the downloaded update '" + path + "'";
        verified = crypto_sign_verify_detached(sig.value.data(), reinterpret_cast<const unsigned char*>(body.data()),
                                               body.size(), key.key.data());
    }
    if (verified != 0) return "The update's signature does not match the package";

    // The global signature covers the 64 signature bytes followed by the comment text, so a
    // comment moved here from another signature fails.
    std::vector<unsigned char> signed_comment(sig.value.begin(), sig.value.end());
    signed_comment.insert(signed_comment.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
    if (crypto_sign_verify_detached(sig.global.data(), signed_comment.data(), signed_comment.size(),
                                    key.key.data()) != 0)
        return "The update's trusted comment is not signed by the update key";
    // A genuine signature for an older version or another file passes the checks above; this
    // comparison refuses it. It comes after the comment has been verified, so the text compared is
    // the signer's.
    if (sig.trusted_comment != expected_comment)
        return "The update's signature names another file or version '" + sig.trusted_comment + "'";
    return std::nullopt;
}

}  // namespace shell::update
