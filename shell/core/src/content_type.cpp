/*
 * Picks a content type for a file from its path and its first bytes. Known signatures at the start
 * of the data win over the extension, except for svg, which is decided by extension alone; the
 * extension table is the fallback.
 */
#include "shell/content_type.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cstring>

namespace shell {

namespace {

bool starts_with(std::span<const unsigned char> head, std::string_view magic, std::size_t at = 0) {
    // The length is tested first, so memcmp does not read past a short or empty head.
    return head.size() >= at + magic.size() && std::memcmp(head.data() + at, magic.data(), magic.size()) == 0;
}

std::string lower_extension(std::string_view path) {
    const auto slash = path.find_last_of('/');
    // Cutting at the last slash first keeps a dot in a directory name out: "/v1.2/data" has no
    // extension, "/a/B.PNG" gives "png".
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

std::string_view sniff_content_type(std::span<const unsigned char> head) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the full length of a literal, zero bytes included. As a plain C string,
    // the font/ttf signature below would be empty and match any data.
    if (starts_with(head, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
    if (starts_with(head, "\xff\xd8\xff"sv)) return "image/jpeg";
    if (starts_with(head, "GIF87a"sv) || starts_with(head, "GIF89a"sv)) return "image/gif";
    // RIFF is a shared container, so the format name at offset 8 must match too.
    if (starts_with(head, "RIFF"sv) && starts_with(head, "WEBP"sv, 8)) return "image/webp";
    if (starts_with(head, "\x00\x01\x00\x00\x00"sv)) return "font/ttf";
    if (starts_with(head, "OTTO"sv)) return "font/otf";
    if (starts_with(head, "wOFF"sv)) return "font/woff";
    if (starts_with(head, "wOF2"sv)) return "font/woff2";
    if (starts_with(head, "%PDF-"sv)) return "application/pdf";
    if (starts_with(head, "ftyp"sv, 4)) return "video/mp4";
    if (starts_with(head, "\x1a\x45\xdf\xa3"sv)) return "video/webm";
    return {};
}

std::string content_type_for(std::string_view path, std::span<const unsigned char> head) {
    const std::string ext = lower_extension(path);
    if (ext == "svg") return "image/svg+xml";
    // A PNG named "x.css" is therefore reported as image/png.
    if (auto sniffed = sniff_content_type(head); !sniffed.empty()) return std::string(sniffed);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> table{{
        {"css", "text/css"},
        {"html", "text/html"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"json", "application/json"},
        {"svg", "image/svg+xml"},
        {"mp4", "video/mp4"},
        {"csv", "text/csv"},
        {"ico", "image/vnd.microsoft.icon"},
        {"rtf", "application/rtf"},
        {"bin", "application/octet-stream"},
        {"", "application/octet-stream"},
    }};
    for (const auto& [e, type] : table)
        if (e == ext) return std::string(type);
    // An unlisted extension such as "x.foo" lands here, while a name without extension matched the
    // empty entry and became application/octet-stream.
    return "text/html";
}

}  // namespace shell
