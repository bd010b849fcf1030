/*
 * Turns received bytes into a checked request head, and builds the text of response heads and body
 * chunks. parse_request_head works in stages: it looks for the blank line, checks the request
 * line, collects the headers, then settles body size, connection reuse and Expect. The first
 * failed check returns through detail::invalid with a status and a message. No state is kept
 * between calls, so an incomplete head is parsed again from its first byte once more has arrived.
 */
#include "http_wire.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace localcloud {

namespace detail {

bool is_token_char(unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string_view trim_ows(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The sizes are compared first because std::equal is given no end for `b` and would otherwise read
// past a shorter one.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether a comma-separated header value lists `token` (any case).
bool lists_token(std::string_view value, std::string_view token) {
    // Whole items are compared, so "keep-alive, Close" lists "close" but "closed" does not. An
    // empty value lists nothing.
    while (!value.empty()) {
        auto comma = value.find(',');
        if (iequals(trim_ows(value.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

head_result invalid(int status, std::string message) {
    head_result r;
    r.status = head_result::kind::invalid;
    r.error_status = status;
    r.error = std::move(message);
    return r;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace detail

// Decodes in a single pass: "%2541" gives "%41", which is not decoded again. An escape needs two
// hex digits after the '%', so "%4" and "%zz" are copied as they stand. A decoded "%2B" stays a
// plus even when `plus_is_space` is set, because it skips the replacement below.
std::string percent_decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            int hi = detail::hex_value(text[i + 1]), lo = detail::hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plus_is_space && c == '+' ? ' ' : c;
    }
    return out;
}

// Splits on '&' and the first '=' before decoding, so "a=x%26y" keeps its ampersand inside the
// value and "a=b=c" gives "b=c". A name without '=' gets an empty value, and empty pairs, as in
// "a=1&&b=2", are skipped.
std::map<std::string, std::string> parse_query(std::string_view text) {
    std::map<std::string, std::string> out;
    while (!text.empty()) {
        auto amp = text.find('&');
        std::string_view pair = text.substr(0, amp);
        if (!pair.empty()) {
            auto eq = pair.find('=');
            std::string key = percent_decode(pair.substr(0, eq), true);
            std::string value = eq == std::string_view::npos ? std::string() : percent_decode(pair.substr(eq + 1), true);
            out.emplace(std::move(key), std::move(value));  // the first of repeated names counts
        }
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
    return out;
}

head_result parse_request_head(std::string_view received, std::size_t max_body) {
    using detail::invalid;
    // Empty lines before a request line are skipped (some clients send one after a body).
    std::size_t skipped = 0;
    while (received.substr(skipped, 2) == "\r\n") skipped += 2;
    received.remove_prefix(skipped);
    auto end = received.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        // Without a blank line the head is merely incomplete, until it outgrows the limit;
        // refusing then keeps a client from making the buffer grow forever.
        if (received.size() > max_head_bytes) return invalid(431, "The request head is larger than 64 KiB.");
        return head_result{};
    }
    // The blank line may arrive together with the bytes that cross the limit, so a finished head
    // is measured too.
    if (end + 4 > max_head_bytes) return invalid(431, "The request head is larger than 64 KiB.");
    // Keeps the last line's CR LF but not the blank line, so each find("\r\n") below succeeds and
    // the header loop ends on an empty view. With no headers at all, `head` is empty right after
    // the request line is removed.
    std::string_view head = received.substr(0, end + 2);  // every line ends with CR LF
    if (head.find('\0') != std::string_view::npos) return invalid(400, "The request head holds a NUL byte.");

    head_result r;
    // Counts the skipped empty lines as well, so it is an offset into the caller's buffer, where
    // the body starts.
    r.head_bytes = skipped + end + 4;
    auto line_end = head.find("\r\n");
    std::string_view line = head.substr(0, line_end);
    head.remove_prefix(line_end + 2);

    // METHOD SP origin-form SP HTTP/1.x
    auto sp1 = line.find(' ');
    auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    // Exactly two spaces are allowed; a third would leave it unclear where the target ends.
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return invalid(400, "Malformed request line.");
    std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                     version = line.substr(sp2 + 1);
    if (method.empty() || method.size() > 16 ||
        !std::all_of(method.begin(), method.end(), [](unsigned char c) { return c >= 'A' && c <= 'Z'; }))
        return invalid(400, "Malformed request method.");
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return invalid(505, "Only HTTP/1.0 and HTTP/1.1 are served.");
    if (target.empty() || target.front() != '/') return invalid(400, "The request target must be a path.");
    if (target.size() > max_target_bytes) return invalid(414, "The request target is longer than 16 KiB.");
    for (unsigned char c : target)
        if (c <= ' ' || c >= 0x7f) return invalid(400, "The request target holds a character that must be escaped.");
    r.head.method = std::string(method);
    auto qmark = target.find('?');
    // The '?' is located in the raw target, so an escaped "%3F" remains part of the path.
    r.head.path = percent_decode(target.substr(0, qmark), false);
    if (qmark != std::string_view::npos) r.head.query = parse_query(target.substr(qmark + 1));
    // The version only sets the default; a Connection header can override it after the loop.
    r.head.keep_alive = version == "HTTP/1.1";

    std::size_t count = 0;
    bool has_length = false;
    while (!head.empty()) {
        line_end = head.find("\r\n");
        line = head.substr(0, line_end);
        head.remove_prefix(line_end + 2);
        // Counts lines, not distinct names: repeated headers and Content-Length use up the limit
        // too, and the 101st line is refused.
        if (++count > max_header_count) return invalid(431, "The request has more than 100 headers.");
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            return invalid(400, "Folded header lines are not accepted.");
        auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return invalid(400, "Malformed header line.");
        std::string_view name = line.substr(0, colon);
        // Space is no token character, so "Host : x" is refused here as well.
        if (!std::all_of(name.begin(), name.end(), detail::is_token_char)) return invalid(400, "Malformed header name.");
        std::string_view value = detail::trim_ows(line.substr(colon + 1));
        for (unsigned char c : value)
            if ((c < ' ' && c != '\t') || c == 0x7f) return invalid(400, "A header value holds a control character.");
        if (detail::iequals(name, "Transfer-Encoding"))
            return invalid(400, "Request bodies must be sent with a Content-Length.");
        if (detail::iequals(name, "Content-Length")) {
            // Eighteen digits stay below 10^18, which fits in 64 bits, so stoull cannot overflow.
            // Signs, blanks inside the number and lists such as "5, 5" fail the digit check.
            if (value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); }))
                return invalid(400, "Malformed Content-Length.");
            std::size_t length = std::stoull(std::string(value));
            // Repeating the same length is harmless; two different ones would leave the end of the
            // body ambiguous.
            if (has_length && length != r.head.content_length) return invalid(400, "Conflicting Content-Length headers.");
            has_length = true;
            r.head.content_length = length;
            // The length lives only in `content_length`; it is not found in the `headers` map.
            continue;
        }
        // A repeated name is joined to the first one's value: "Accept: a" and "Accept: b" become
        // "a, b".
        auto [it, inserted] = r.head.headers.emplace(std::string(name), std::string(value));
        if (!inserted) {
            if (detail::iequals(name, "Host")) return invalid(400, "More than one Host header.");
            it->second += ", ";
            it->second += value;
        }
    }
    // Checked after the loop so that the refusal carries every header, whatever their order.
    // `keep_alive` still holds the version's default at this point, and `head_bytes` of the
    // refusal stays 0.
    if (r.head.content_length > max_body) {
        auto refused = invalid(400, "The request body is larger than 1 MiB.");
        refused.head = std::move(r.head);  // its Origin still decides the CORS headers of the refusal
        return refused;
    }
    if (auto it = r.head.headers.find("Connection"); it != r.head.headers.end()) {
        // "close" is looked for first, so it wins when a client lists both tokens.
        if (detail::lists_token(it->second, "close")) r.head.keep_alive = false;
        else if (detail::lists_token(it->second, "keep-alive")) r.head.keep_alive = true;
    }
    if (auto it = r.head.headers.find("Expect"); it != r.head.headers.end()) {
        if (!detail::iequals(it->second, "100-continue")) return invalid(417, "Only Expect: 100-continue is understood.");
        r.head.expect_continue = true;
    }
    // Set last, so `complete` is only returned once all checks have passed.
    r.status = head_result::kind::complete;
    return r;
}

const char* reason_phrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        // Other codes get a generic phrase, so the status line is well formed for them too: 201
        // gives "OK", 502 gives "Error".
        default: return status < 400 ? "OK" : "Error";
    }
}

std::string response_head(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                          const std::string& content_type, long long content_length, bool keep_alive) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) + "\r\n";
    for (const auto& [k, v] : headers) {
        // Header values are the service's own; a line break in one would split the response.
        if (k.find_first_of("\r\n") != std::string::npos || v.find_first_of("\r\n") != std::string::npos) continue;
        out += k + ": " + v + "\r\n";
    }
    if (!content_type.empty()) out += "Content-Type: " + content_type + "\r\n";
    if (content_length >= 0) {
        // Interim 1xx answers, 204 and 304 carry no body, so the length is left out for them even
        // when the caller passes one.
        if (status != 204 && status != 304 && status >= 200) out += "Content-Length: " + std::to_string(content_length) + "\r\n";
    } else {
        out += "Transfer-Encoding: chunked\r\n";
    }
    out += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    return out;
}

// The size line is in hex and counts only the data: 26 bytes start with "1a". Empty data gives
// "0\r\n\r\n", which ends the body, so an empty piece must not be sent midway.
std::string chunk(std::string_view data) {
    char size[24];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    std::string out = size;
    out.append(data);
    out += "\r\n";
    return out;
}

}  // namespace localcloud
