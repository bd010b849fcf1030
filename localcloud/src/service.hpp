// The HTTP API of localcloud as plain functions from an http_request to an http_response.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common.hpp"
#include "listeners.hpp"
#include "rules.hpp"
#include "store.hpp"
#include "token.hpp"

namespace localcloud {

inline const std::string kiosk_origin = "app://localhost";
// The hosted database holds documents of up to 1 MiB; a request body may carry no more either.
constexpr std::size_t max_body_bytes = 1024 * 1024;
constexpr std::size_t max_document_bytes = 1024 * 1024;

struct service_options {
    std::vector<std::string> allowed_origins;  // besides the kiosk's own origin
    std::string files_dir;                     // stored file contents, named by their SHA-256
    std::string static_dir;                    // pages served under /static/
    unsigned long long pwhash_opslimit = 2;    // Argon2id cost (libsodium's interactive level)
    std::size_t pwhash_memlimit = 64u * 1024u * 1024u;
    int lockout_failures = 5;
    // Password checks running at once (each holds pwhash_memlimit bytes), and how long a sign-in
    // waits for one before it is answered "try later".
    int max_parallel_hashes = 4;
    std::chrono::milliseconds hash_wait{2000};
    std::int64_t lockout_ms = 5 * 60 * 1000;
    std::chrono::milliseconds keep_alive_interval{15000};
};

// A counting gate for the memory-hard password checks.
class hash_gate {
public:
    // Waits until fewer than `slots` are held; false when none came free in time.
    bool enter(int slots, std::chrono::milliseconds wait);
    void leave();
    int peak() const;  // the most slots ever held at once

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_held = 0;
    int m_peak = 0;
};

struct service_context {
    store& db;
    token_signer signer;
    clock_fn now_ms;
    service_options options;
    listener_hub hub;
    hash_gate hash_slots{};
};

// The whole API, CORS included: what the HTTP glue calls for every request.
http_response handle_request(service_context& ctx, const http_request& req);

// Adds the CORS answer headers for a request from `origin` when that origin is allowed.
void apply_cors(const service_context& ctx, const std::string& origin, http_response& res);

// Individual endpoints (handle_request routes to them; tests may call them directly).
http_response handle_sign_in(service_context& ctx, const http_request& req);
http_response handle_lookup(service_context& ctx, const http_request& req);
http_response handle_send_oob_code(service_context& ctx, const http_request& req);
http_response handle_create_auth_uri(service_context& ctx, const http_request& req);
http_response handle_refresh_token(service_context& ctx, const http_request& req);
http_response handle_get_document(service_context& ctx, const http_request& req, const std::string& collection,
                                  const std::string& id);
http_response handle_update_document(service_context& ctx, const http_request& req, const std::string& collection,
                                     const std::string& id);
http_response handle_listen(service_context& ctx, const http_request& req, const std::string& collection,
                            const std::string& id);
http_response handle_callable(service_context& ctx, const http_request& req, const std::string& name);
http_response handle_font_listing(service_context& ctx, const http_request& req);
http_response handle_storage_object(service_context& ctx, const http_request& req, const std::string& bucket,
                                    const std::string& name);
http_response handle_static(service_context& ctx, const http_request& req, const std::string& rel_path);

// Accounts (command line and seed).
bool is_valid_email(const std::string& email);
std::string normalise_email(const std::string& email);
// Creates the account, or replaces password and admin flag of the account with that e-mail; returns its id.
std::string upsert_user(service_context& ctx, const std::string& email, const std::string& password, bool admin,
                        const std::string& uid = "");
std::string hash_password(const service_options& options, const std::string& password);

// Path rules shared by the documents API, storage and seed.
bool is_valid_doc_segment(const std::string& segment);
bool is_valid_object_name(const std::string& name);
// Splits "bytes=a-b" against a size: {offset, length}; nullopt when it asks nothing we answer (serve whole);
// throws api_error(416) when unsatisfiable.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_range(const std::string& header, std::uint64_t size);

std::string iso_time(std::int64_t ms);

// 127.0.0.1, localhost or [::1], with or without a port: the only Host values served.
bool is_loopback_host(const std::string& host);

}  // namespace localcloud
