/*
 * Compares dotted version texts part by part as numbers without converting them, so a long part
 * cannot overflow. is_version guards compare_versions, which yields nullopt unless both texts
 * pass, and is_newer turns that into false, so an unreadable version never counts as newer.
 */
#include "shell/update/version.h"

#include <vector>

namespace shell::update {

namespace {

std::vector<std::string_view> parts_of(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto dot = text.find('.', start);
        // The parts are views into the caller's text. A trailing dot gives an empty last part,
        // "1." becoming "1" and "", which is_version refuses.
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

std::string_view without_leading_zeros(std::string_view part) {
    while (part.size() > 1 && part.front() == '0') part.remove_prefix(1);
    return part;
}

// Digit texts compared as numbers: the longer one (without leading zeros) is larger.
std::strong_ordering compare_parts(std::string_view a, std::string_view b) {
    a = without_leading_zeros(a);
    b = without_leading_zeros(b);
    if (a.size() != b.size()) return a.size() <=> b.size();
    // For digit texts of equal length, character order is numeric order.
    const int c = a.compare(b);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace

bool is_version(std::string_view text) {
    if (text.empty() || text.size() > max_version_length) return false;
    for (const auto part : parts_of(text)) {
        if (part.empty()) return false;
        for (const char c : part)
            if (c < '0' || c > '9') return false;
    }
    return true;
}

std::optional<std::strong_ordering> compare_versions(std::string_view a, std::string_view b) {
    if (!is_version(a) || !is_version(b)) return std::nullopt;
    const auto pa = parts_of(a), pb = parts_of(b);
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // A missing part counts as 0: "1.4" equals "1.4.0", while "1.10" beats "1.9" because 10
        // has more digits.
        const auto c = compare_parts(i < pa.size() ? pa[i] : "0", i < pb.size() ? pb[i] : "0");
        if (c != std::strong_ordering::equal) return c;
    }
    return std::strong_ordering::equal;
}

bool is_newer(std::string_view candidate, std::string_view running) {
    const auto c = compare_versions(candidate, running);
    return c && *c == std::strong_ordering::greater;
}

}  // namespace shell::update
