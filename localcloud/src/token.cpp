/*
 * Issues and checks HS256 ID tokens, and loads the secret that signs them. sign() joins the
 * encoded header and payload with a dot and appends the encoded mac() of that text; verify()
 * recomputes the same mac over the received text before it looks at a claim. load_or_create_secret
 * supplies at least 32 bytes, the minimum the constructor accepts. Times are whole seconds, and
 * verify() gets the current time from its caller.
 */
#include "token.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include <sodium.h>

namespace localcloud {

token_signer::token_signer(std::string secret, std::string project)
    : m_secret(std::move(secret)), m_project(std::move(project)) {
    if (m_secret.size() < 32) throw std::runtime_error("token secret is too short");
}

// Returns the 32 raw bytes of the HMAC, not hex; sign() encodes them and verify() compares them
// with the decoded signature.
std::string token_signer::mac(const std::string& signing_input) const {
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(m_secret.data()), m_secret.size());
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(signing_input.data()),
                                  signing_input.size());
    crypto_auth_hmacsha256_final(&st, out);
    return std::string(reinterpret_cast<char*>(out), sizeof out);
}

std::string token_signer::sign(const token_claims& c) const {
    json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    json payload = {
        {"iss", issuer()},
        {"aud", m_project},
        {"auth_time", c.auth_time},
        {"user_id", c.uid},
        {"sub", c.uid},
        {"iat", c.issued_at},
        {"exp", c.expires},
        {"email", c.email},
        {"email_verified", false},
        {"firebase", {{"identities", {{"email", json::array({c.email})}}}, {"sign_in_provider", "password"}}},
    };
    // Left out for everyone else; verify() reads a missing claim as false.
    if (c.admin) payload["admin"] = true;
    std::string input = base64url_encode(header.dump()) + "." + base64url_encode(payload.dump());
    return input + "." + base64url_encode(mac(input));
}

// The status starts as malformed, so a plain return out refuses the token. Claims are filled in
// only at the end, for valid and expired tokens, so callers must look at the status first.
verified_token token_signer::verify(const std::string& token, std::int64_t now_s) const {
    verified_token out;
    auto first = token.find('.');
    auto second = first == std::string::npos ? std::string::npos : token.find('.', first + 1);
    // Exactly two dots are needed: "a.b.c" goes on, "a.b" and "a.b.c.d" are malformed.
    if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) return out;
    std::string input = token.substr(0, second);
    auto header_raw = base64url_decode(token.substr(0, first));
    auto payload_raw = base64url_decode(token.substr(first + 1, second - first - 1));
    auto sig = base64url_decode(token.substr(second + 1));
    if (!header_raw || !payload_raw || !sig) return out;
    // Checked before parsing, so deeply nested input does not reach json::parse.
    if (nested_deeper_than(*header_raw, max_json_depth) || nested_deeper_than(*payload_raw, max_json_depth)) return out;
    json header, payload;
    try {
        header = json::parse(*header_raw);
        payload = json::parse(*payload_raw);
    } catch (const json::exception&) {
        return out;
    }
    auto alg = header.is_object() ? header.find("alg") : header.end();
    // The algorithm is fixed here, not chosen by the token: "none" or a non-text value ends the
    // check.
    if (!header.is_object() || alg == header.end() || !alg->is_string() || *alg != "HS256" || !payload.is_object())
        return out;
    std::string expected = mac(input);
    // sodium_memcmp needs equal lengths, hence the size test first; its time does not depend on
    // where the bytes differ.
    if (sig->size() != expected.size() || sodium_memcmp(sig->data(), expected.data(), expected.size()) != 0) {
        out.status = token_check::bad_signature;
        return out;
    }
    // Only this service signs with the secret, but every claim is still read with its kind checked.
    auto text = [&](const char* name) -> std::optional<std::string> {
        auto it = payload.find(name);
        if (it == payload.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto whole_number = [&](const char* name) -> std::optional<std::int64_t> {
        auto it = payload.find(name);
        if (it == payload.end() || !it->is_number_integer()) return std::nullopt;
        return it->get<std::int64_t>();
    };
    auto sub = text("sub"), aud = text("aud"), iss = text("iss");
    auto iat = whole_number("iat"), exp = whole_number("exp");
    if (!sub || sub->empty() || !aud || !iss || !iat || !exp) return out;
    if (*aud != m_project || *iss != issuer()) {
        out.status = token_check::wrong_audience;
        return out;
    }
    // nbf is optional, but once present it must be a whole number that has been reached.
    if (payload.contains("nbf")) {
        auto nbf = whole_number("nbf");
        if (!nbf || *nbf > now_s) return out;
    }
    // With iat 1000, exp 4600 is the latest allowed; 4601 exceeds the 3600 seconds.
    if (*iat > now_s || *exp <= *iat || *exp - *iat > id_token_lifetime_s) return out;
    out.claims.uid = *sub;
    out.claims.email = text("email").value_or("");
    // Only the JSON value true counts; 1 or "true" gives false.
    out.claims.admin = payload.contains("admin") && payload["admin"] == true;
    out.claims.auth_time = whole_number("auth_time").value_or(0);
    out.claims.issued_at = *iat;
    out.claims.expires = *exp;
    // The second of exp itself is already expired: exp 4600 at time 4600 is refused.
    out.status = now_s >= out.claims.expires ? token_check::expired : token_check::valid;
    return out;
}

std::string load_or_create_secret(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        std::string secret(32, '\0');
        randombytes_buf(secret.data(), secret.size());
        // O_EXCL lets just one of several starting processes create the file; the others get
        // EEXIST and read it below.
        int wfd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (wfd >= 0) {
            bool ok = ::write(wfd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
            ok = ::fsync(wfd) == 0 && ok;
            ::close(wfd);
            // A partly written file is removed, or the next start would find it in place of a
            // secret.
            if (!ok) {
                ::unlink(path.c_str());
                throw std::runtime_error("cannot write secret file '" + path + "'");
            }
            return secret;
        }
        if (errno != EEXIST) throw std::runtime_error("cannot create secret file '" + path + "': " + std::strerror(errno));
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);  // created meanwhile by another process
    }
    if (fd < 0) throw std::runtime_error("cannot read secret file '" + path + "': " + std::strerror(errno));
    std::string secret(64, '\0');
    ssize_t n = ::read(fd, secret.data(), secret.size());
    ::close(fd);
    // A failed read gives -1 and is caught here too. At most the first 64 bytes of the file are
    // used.
    if (n < 32) throw std::runtime_error("secret file '" + path + "' is too short");
    secret.resize(static_cast<std::size_t>(n));
    return secret;
}

}  // namespace localcloud
