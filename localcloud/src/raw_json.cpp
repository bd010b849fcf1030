#include "raw_json.hpp"

namespace localcloud::raw_json {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t value_end(std::string_view text, std::size_t pos) {
    constexpr auto bad = std::string_view::npos;
    std::size_t i = pos, n = text.size();
    while (i < n && is_space(text[i])) ++i;
    if (i >= n) return bad;
    char c = text[i];
    if (c == '"') {
        for (++i; i < n; ++i) {
            if (text[i] == '\\') ++i;
            else if (text[i] == '"') return i + 1;
        }
        return bad;
    }
    if (c == '{' || c == '[') {
        // Brackets are counted, texts skipped; the stored text was written by the serialiser, so
        // balanced brackets are all that is left to check.
        std::size_t depth = 0;
        for (; i < n; ++i) {
            char d = text[i];
            if (d == '"') {
                for (++i; i < n && text[i] != '"'; ++i)
                    if (text[i] == '\\') ++i;
                if (i >= n) return bad;
            } else if (d == '{' || d == '[') {
                ++depth;
            } else if (d == '}' || d == ']') {
                if (--depth == 0) return i + 1;
            }
        }
        return bad;
    }
    // A number or true, false, null: up to the next delimiter.
    std::size_t start = i;
    while (i < n && text[i] != ',' && text[i] != '}' && text[i] != ']' && !is_space(text[i])) ++i;
    return i > start ? i : bad;
}

std::optional<std::string_view> member(std::string_view object, std::string_view key) {
    std::optional<std::string_view> found;
    for_each_member(object, [&](std::string_view k, std::string_view v) {
        if (k != key) return true;
        found = v;
        return false;
    });
    return found;
}

}  // namespace localcloud::raw_json
