// HTTP/1.1 on the wire: reading a request head from received bytes and writing response heads.
// Pure functions over text, so the server's event loop stays small and the parser can be tested
// and fuzzed on its own.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common.hpp"

namespace localcloud {

constexpr std::size_t max_head_bytes = 64 * 1024;  // request line and headers together
constexpr std::size_t max_header_count = 100;
constexpr std::size_t max_target_bytes = 16 * 1024;

struct request_head {
    std::string method;
    std::string path;  // percent-decoded
    std::map<std::string, std::string> query;
    std::map<std::string, std::string, ci_less> headers;
    std::size_t content_length = 0;
    bool keep_alive = true;
    bool expect_continue = false;
};

struct head_result {
    enum class kind { incomplete, complete, invalid } status = kind::incomplete;
    request_head head;
    std::size_t head_bytes = 0;  // bytes of the head, its blank line included, when complete
    int error_status = 400;      // when invalid
    std::string error;           // one line, when invalid
};

// Reads the head at the start of `received`. Refuses what this server never accepts: malformed
// lines, folded or duplicate framing headers, Transfer-Encoding, a Content-Length above
// `max_body`, heads above max_head_bytes.
head_result parse_request_head(std::string_view received, std::size_t max_body);

// %XX decoding; with `plus_is_space` a '+' becomes a space (query strings). Malformed escapes stay.
std::string percent_decode(std::string_view text, bool plus_is_space);
std::map<std::string, std::string> parse_query(std::string_view text);

const char* reason_phrase(int status);

// A response head. `content_length` < 0 means the body is sent in chunks.
std::string response_head(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                          const std::string& content_type, long long content_length, bool keep_alive);
// One chunk of a chunked body; an empty text gives the last chunk.
std::string chunk(std::string_view data);

}  // namespace localcloud
