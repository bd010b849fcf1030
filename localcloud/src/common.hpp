// Shared request/response types, error answers and the injectable clock of localcloud.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace localcloud {

using json = nlohmann::json;

// Milliseconds since 1970; tests install a fake one.
using clock_fn = std::function<std::int64_t()>;
clock_fn system_clock_ms();

struct ci_less {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct http_request {
    std::string method;                          // "GET", "POST", "PATCH", "OPTIONS"
    std::string path;                            // decoded path, e.g. "/v1/documents/facilities/f1"
    std::map<std::string, std::string> query;    // decoded query parameters
    std::map<std::string, std::string, ci_less> headers;
    std::string body;

    std::string header(const std::string& name) const;
    std::string param(const std::string& name) const;
};

class subscription;

struct http_response {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Set for a live listen: the glue streams its events after `body`.
    std::shared_ptr<subscription> stream;
    // Set for a file download: the bytes [offset, offset+length) of this file are sent as the body.
    std::optional<std::string> file_path;
    std::uint64_t file_offset = 0;
    std::uint64_t file_length = 0;

    void set_header(const std::string& name, const std::string& value);
    std::string header(const std::string& name) const;
};

// Documents API error: {"error": {"code": code, "message": message}}.
http_response doc_error(int status, const std::string& code, const std::string& message);
http_response json_response(int status, const json& body);
// Compact JSON text of a value; invalid UTF-8 in its texts is replaced rather than thrown on.
std::string to_json_text(const json& value);
bool is_valid_utf8(const std::string& text);

// Thrown inside handlers; turned into the error answer of the API at hand.
struct api_error : std::runtime_error {
    int status;
    std::string code;
    api_error(int s, std::string c, const std::string& message)
        : std::runtime_error(message), status(s), code(std::move(c)) {}
};

// Deepest nesting of lists and objects a request body or token part may have. The parser and
// everything after it (copies, comparisons, serialising) recurse once per level.
constexpr std::size_t max_json_depth = 64;
// Whether a JSON text opens more than `limit` lists or objects inside one another (brackets within
// texts do not count). A linear scan that needs no parse, so it is safe on any input.
bool nested_deeper_than(const std::string& text, std::size_t limit);

// Parses a JSON body, refusing anything that is not well-formed JSON or is nested too deeply.
json parse_json_body(const std::string& body);

std::string base64url_encode(const std::string& bytes);
std::optional<std::string> base64url_decode(const std::string& text);
std::string random_token(std::size_t bytes);  // base64url of random bytes
std::string sha256_hex(const std::string& bytes);

}  // namespace localcloud
