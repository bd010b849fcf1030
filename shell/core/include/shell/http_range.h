#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace shell {

struct byte_range {
    std::uint64_t first;
    std::uint64_t last;    // inclusive
    bool operator==(const byte_range&) const = default;
};

enum class range_outcome { whole, partial, unsatisfiable };

struct range_request {
    range_outcome outcome = range_outcome::whole;
    std::vector<byte_range> ranges;   // for partial: clamped to the file, in request order
};

// Reads a "Range" header value against a file of `size` bytes. A header that is not a valid
// "bytes=" list is ignored (the whole file); ranges that all lie beyond the end are unsatisfiable.
range_request parse_range_header(std::string_view header, std::uint64_t size);

}  // namespace shell
