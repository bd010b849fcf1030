#pragma once
// The loopback HTTP listener that serves files of the application-data directory to the pages
// (the toolkit's media engine loads video only from http(s), not from a custom scheme).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/http_range.h"
#include "shell/permission_table.h"

namespace shell {

struct http_request {
    std::string method;
    std::string target;                                    // "/secret/home/u/file.mp4?x"
    std::vector<std::pair<std::string, std::string>> headers;
    // Value of a header (case-insensitive name), nullopt when absent.
    std::optional<std::string_view> header(std::string_view name) const;
};

// What to answer: status and headers, plus the file parts to stream after them.
struct file_answer {
    int status = 500;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                                      // small fixed bodies (multipart framing lives in parts)
    std::filesystem::path file;                            // empty: no file content follows
    struct part {
        std::string preamble;                              // multipart part header, or empty
        byte_range range;
    };
    std::vector<part> parts;
    std::string epilogue;                                  // multipart closing delimiter
};

// Percent-decodes an URL path; nullopt for a malformed escape or an encoded NUL.
std::optional<std::string> percent_decode(std::string_view text);
// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~ /.
std::string percent_encode_path(std::string_view path);

// Decides the answer to one request. `host` is the only accepted Host header ("127.0.0.1:port").
file_answer answer_file_request(const http_request& request, const path_scope& scope, std::string_view secret,
                                std::string_view host);

// How much the listener gives any local process, with or without the secret.
struct file_server_limits {
    std::size_t max_connections = 256;                      // also at most a quarter of the descriptor limit
    // Requests answered at once. A playing video holds one while it streams (the media engine
    // reads at its own pace), so this is generous; only pages that know the secret get past a
    // short refusal, so only they can hold workers.
    std::size_t workers = 64;
    std::chrono::milliseconds idle_timeout{15000};          // a connection without a whole request head
    // A reader that stops reading for this long is dropped (a paused video stops reading too).
    std::chrono::milliseconds send_timeout{10 * 60 * 1000};
    std::chrono::milliseconds accept_backoff{100};          // out of descriptors with nothing to close
};

class file_server {
public:
    // Binds 127.0.0.1 on a port the system chooses and makes a new random secret.
    // Throws std::runtime_error when the socket cannot be set up.
    explicit file_server(path_scope scope, file_server_limits limits = {});
    ~file_server();
    file_server(const file_server&) = delete;
    file_server& operator=(const file_server&) = delete;

    std::uint16_t port() const;
    const std::string& secret() const;
    // "http://127.0.0.1:{port}/{secret}"
    std::string base_url() const;
    // base_url() + the percent-encoded absolute path
    std::string url_for(std::string_view absolute_path) const;

private:
    struct impl;
    std::shared_ptr<impl> m_impl;
};

}  // namespace shell
