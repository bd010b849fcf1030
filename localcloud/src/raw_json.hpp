// Reading stored documents without parsing them whole: where a member's value lies in the stored
// text. Listings look at a few fields of many documents, and copying a value's text is what its
// serialising would give (documents are stored as compact JSON).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace localcloud::raw_json {

// The end of the JSON value that starts at `pos` (leading white space skipped), or npos when the
// text is not a well-formed value there.
std::size_t value_end(std::string_view text, std::size_t pos);

// Calls f(key, value) for each member of the object `object` (its whole text); `key` is the key's
// text between its quotes, still escaped. f returns false to stop. False when `object` is not a
// well-formed object (members already reported stay reported).
template <typename F>
bool for_each_member(std::string_view object, F&& f);

// The value of member `key` of an object text; nullopt when absent or malformed.
std::optional<std::string_view> member(std::string_view object, std::string_view key);

bool is_space(char c);

template <typename F>
bool for_each_member(std::string_view object, F&& f) {
    std::size_t i = 0, n = object.size();
    auto skip = [&] {
        while (i < n && is_space(object[i])) ++i;
    };
    skip();
    if (i >= n || object[i] != '{') return false;
    ++i;
    skip();
    if (i < n && object[i] == '}') return true;
    while (i < n) {
        if (object[i] != '"') return false;
        std::size_t key_end = value_end(object, i);
        if (key_end == std::string_view::npos) return false;
        std::string_view key = object.substr(i + 1, key_end - i - 2);
        i = key_end;
        skip();
        if (i >= n || object[i] != ':') return false;
        ++i;
        skip();
        std::size_t end = value_end(object, i);
        if (end == std::string_view::npos) return false;
        if (!f(key, object.substr(i, end - i))) return true;
        i = end;
        skip();
        if (i < n && object[i] == ',') {
            ++i;
            skip();
            continue;
        }
        return i < n && object[i] == '}';
    }
    return false;
}

}  // namespace localcloud::raw_json
