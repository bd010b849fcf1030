/*
 * Builds the small pieces the rest of the server shares: header and parameter lookup, JSON
 * answers, checks on incoming text, and sodium-backed encoding, hashing and random tokens. Text is
 * checked before it is used: a JSON body is scanned for depth before it is parsed, and a refusal
 * leaves as an api_error carrying its status and code. The functions keep no state between calls.
 */
#include "common.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include <sodium.h>

namespace localcloud {

clock_fn system_clock_ms() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
}

bool ci_less::operator()(const std::string& a, const std::string& b) const {
    // The cast matters because std::tolower is undefined for negative char values. Two names count
    // as equal when neither sorts before the other, which is how set_header and header compare
    // them.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

std::string http_request::header(const std::string& name) const {
    // A missing header and an empty one both come back as an empty string; callers that must tell
    // them apart have to look in the map.
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

std::string http_request::param(const std::string& name) const {
    auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
}

void http_response::set_header(const std::string& name, const std::string& value) {
    // Replaces the first header of that name, whatever its case, and keeps the spelling it was
    // first stored with.
    for (auto& [k, v] : headers) {
        if (!ci_less()(k, name) && !ci_less()(name, k)) {
            v = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

std::string http_response::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (!ci_less()(k, name) && !ci_less()(name, k)) return v;
    return {};
}

http_response json_response(int status, const json& body) {
    http_response res;
    res.status = status;
    res.body = to_json_text(body);
    return res;
}

std::string to_json_text(const json& value) {
    // Texts taken from a request (a path in a message) may hold invalid UTF-8; never fail on them.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Decodes one code point per round. The bytes E2 82 AC give 0x2, then 0x82, then 0x20AC, which is
// accepted as a three-byte form.
bool is_valid_utf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        std::uint32_t cp;
        if (c < 0x80) {
            extra = 0;
            cp = c;
        } else if ((c >> 5) == 0x6) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c >> 4) == 0xE) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c >> 3) == 0x1E) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // A continuation byte with no lead (0x80 to 0xBF) and the bytes from 0xF8 up end here.
            return false;
        }
        // Keeps the loop below within the text: a three-byte lead at index 0 of a two-byte text
        // gives 0 + 2 >= 2 and is refused.
        if (extra > 0 && i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses values written longer than needed (C0 80 decodes to 0, below 0x80), those above
        // 0x10FFFF, and surrogates.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

http_response doc_error(int status, const std::string& code, const std::string& message) {
    return json_response(status, json{{"error", {{"code", code}, {"message", message}}}});
}

bool nested_deeper_than(const std::string& text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_text = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_text) {
            // Skips the escaped character, so that \" does not end the text.
            if (c == '\\') ++i;
            else if (c == '"') in_text = false;
        } else if (c == '"') {
            in_text = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, "[[[" returns true at the third bracket, while "[][][]" never
            // gets past depth 1.
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket at depth 0 is ignored, as the unsigned depth would wrap; the
            // parser refuses such text later.
            --depth;
        }
    }
    return false;
}

json parse_json_body(const std::string& body) {
    if (nested_deeper_than(body, max_json_depth))
        throw api_error(400, "invalid-argument",
                        "The request body is nested deeper than " + std::to_string(max_json_depth) + " levels.");
    try {
        return json::parse(body);
    } catch (const json::exception&) {  // malformed, or a number out of range
        throw api_error(400, "invalid-argument", "The request body is not valid JSON.");
    }
}

std::string base64url_encode(const std::string& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // The encoded length from sodium counts the closing NUL, which is cut off here.
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::string> base64url_decode(const std::string& text) {
    // Decoded bytes never outnumber the characters they came from, so the text's own size is
    // enough room.
    std::string out(text.size(), '\0');
    size_t len = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium stops at the first foreign character and still reports success,
    // so the comparison with the end of the text is what refuses trailing rubbish.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &len, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(len);
    return out;
}

std::string random_token(std::size_t bytes) {
    std::string raw(bytes, '\0');
    // The text is longer than the count asked for: 32 random bytes become 43 characters.
    randombytes_buf(raw.data(), raw.size());
    return base64url_encode(raw);
}

std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // Two digits for each of the 32 digest bytes plus the closing NUL.
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace localcloud
