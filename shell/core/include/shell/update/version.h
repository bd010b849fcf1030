#pragma once
// Release versions of the self-update service: dotted parts of decimal digits ("1.4.1", "1.10.0"),
// ordered part by part as numbers, so "1.10.0" is above "1.4.1".
#include <compare>
#include <optional>
#include <string_view>

namespace shell::update {

inline constexpr std::size_t max_version_length = 64;

// One or more non-empty parts of ASCII digits joined by single dots, at most 64 characters.
bool is_version(std::string_view text);

// Part by part as numbers of any size; a missing trailing part counts as 0 ("1.4" == "1.4.0").
// std::nullopt when either text is not a version.
std::optional<std::strong_ordering> compare_versions(std::string_view a, std::string_view b);

// True only when both are versions and `candidate` is strictly above `running`.
bool is_newer(std::string_view candidate, std::string_view running);

}  // namespace shell::update
