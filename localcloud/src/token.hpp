// ID tokens: HS256 JWTs signed with the data folder's secret.
#pragma once

#include <cstdint>
#include <string>

#include "common.hpp"

namespace localcloud {

constexpr std::int64_t id_token_lifetime_s = 3600;

struct token_claims {
    std::string uid;
    std::string email;
    bool admin = false;
    std::int64_t auth_time = 0;  // seconds
    std::int64_t issued_at = 0;  // seconds
    std::int64_t expires = 0;    // seconds
};

// `unknown_account` and `revoked` are decided by the service from its accounts, after the signature.
enum class token_check { valid, malformed, bad_signature, expired, wrong_audience, unknown_account, revoked };

struct verified_token {
    token_check status = token_check::malformed;
    token_claims claims;
};

class token_signer {
public:
    token_signer(std::string secret, std::string project);

    std::string sign(const token_claims& claims) const;
    verified_token verify(const std::string& token, std::int64_t now_s) const;
    const std::string& project() const { return m_project; }
    std::string issuer() const { return "https://securetoken.google.com/" + m_project; }

private:
    std::string mac(const std::string& signing_input) const;
    std::string m_secret;
    std::string m_project;
};

// Reads the secret file of a data folder, creating it (32 random bytes, mode 0600) when absent.
std::string load_or_create_secret(const std::string& path);

}  // namespace localcloud
