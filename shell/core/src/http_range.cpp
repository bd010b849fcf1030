/*
 * Turns a range header and a content size into inclusive byte ranges. The specs between commas are
 * read in one pass, and a single malformed one discards them all and returns the untouched default
 * request. Well-formed specs that select no bytes are skipped, and if none remain the outcome is
 * unsatisfiable.
 */
#include "shell/http_range.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace shell {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Accepts digits only: for an unsigned type from_chars takes neither sign nor space, a value
// beyond 64 bits is an error, and the end test refuses leftovers such as the x in `12x`.
std::optional<std::uint64_t> number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace

range_request parse_range_header(std::string_view header, std::uint64_t size) {
    range_request whole;
    header = trim(header);
    constexpr std::string_view unit = "bytes=";
    if (header.size() < unit.size()) return whole;
    for (std::size_t i = 0; i < unit.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(header[i])) != unit[i]) return whole;
    header.remove_prefix(unit.size());

    range_request result;
    result.outcome = range_outcome::partial;
    bool any = false;
    while (true) {
        const auto comma = header.find(',');
        std::string_view spec = trim(header.substr(0, comma));
        const auto dash = spec.find('-');
        if (dash == std::string_view::npos) return whole;
        const std::string_view a = trim(spec.substr(0, dash)), b = trim(spec.substr(dash + 1));
        any = true;
        if (a.empty()) {    // suffix: the last n bytes
            auto n = number(b);
            if (!n) return whole;
            // With size 1000, `-200` gives 800 to 999 and `-5000` is clamped to 0 to 999. Testing
            // for zero first keeps `size - 1` from wrapping.
            if (*n > 0 && size > 0) result.ranges.push_back({size - std::min(*n, size), size - 1});
        } else {
            auto first = number(a);
            if (!first) return whole;
            std::optional<std::uint64_t> last;
            if (!b.empty()) {
                last = number(b);
                if (!last || *last < *first) return whole;
            }
            // A start below `size` proves the content is not empty, so `size - 1` cannot wrap.
            // With size 1000, `500-` and `500-5000` both give 500 to 999.
            if (*first < size) result.ranges.push_back({*first, std::min(last.value_or(size - 1), size - 1)});
        }
        if (comma == std::string_view::npos) break;
        header.remove_prefix(comma + 1);
    }
    if (!any) return whole;
    if (result.ranges.empty()) result.outcome = range_outcome::unsatisfiable;
    return result;
}

}  // namespace shell
