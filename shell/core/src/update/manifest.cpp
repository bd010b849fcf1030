/*
 * Turns the text of an update manifest into a release and refuses bad shapes with a
 * manifest_error. parse_manifest checks the document's own fields, then finds the entry for one
 * platform and hands it to package_of, which checks the URL, size and signature length. The
 * signature is carried as text and is not verified here.
 */
#include "shell/update/manifest.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "shell/update/version.h"

namespace shell::update {

using nlohmann::json;

std::string_view this_platform() {
#if defined(__linux__) && defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__linux__) && defined(__aarch64__)
    return "linux-aarch64";
#elif defined(_WIN32) && defined(_M_X64)
    return "windows-x86_64";
#else
    return "unknown";
#endif
}

bool is_https_url(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    // At least one character must follow the 8 of the scheme; this also keeps the indexing below
    // in range.
    if (url.size() > max_url_length || url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    // Spaces, control characters and non-ASCII bytes are refused. So is a backslash, which some
    // URL parsers treat as a slash and would then see a different host.
    for (const unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f || c == '\\') return false;
    const std::string_view rest = url.substr(scheme.size());
    // The authority ends at the first slash, question mark or hash. An at sign in it is refused
    // because the text before it is user information, not the host: in a@b the host is b.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
    return authority.front() != ':';
}

// The query and fragment are cut first, so a slash in them is not taken for a path separator. The
// path /v2/app.bin?x=a/b gives app.bin; a URL with no path, or ending in a slash, gives an empty
// name. Percent escapes stay as written.
std::string url_file_name(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    const auto scheme_end = url.find("://");
    if (scheme_end != std::string_view::npos) {
        url.remove_prefix(scheme_end + 3);
        const auto slash = url.find('/');
        if (slash == std::string_view::npos) return "";
        url.remove_prefix(slash);
    }
    const auto last = url.find_last_of('/');
    return std::string(last == std::string_view::npos ? url : url.substr(last + 1));
}

namespace {

// The result refers into object, so object must outlive it.
const json& field(const json& object, std::string_view key, std::string_view where) {
    const auto it = object.find(key);
    if (it == object.end()) throw manifest_error("The update manifest has no `" + std::string(key) + "`" + std::string(where));
    return *it;
}

std::string text_field(const json& object, std::string_view key, std::string_view where) {
    const json& value = field(object, key, where);
    if (!value.is_string())
        throw manifest_error("The update manifest's `" + std::string(key) + "`" + std::string(where) + " is not text");
    return value.get<std::string>();
}

package package_of(const json& entry, std::string_view platform) {
    const std::string where = " for " + std::string(platform);
    if (!entry.is_object()) throw manifest_error("The update manifest's entry" + where + " is not an object");
    package p;
    p.url = text_field(entry, "url", where);
    if (!is_https_url(p.url)) throw manifest_error("The update manifest's `url`" + where + " is not an https address");
    p.file_name = url_file_name(p.url);
    if (p.file_name.empty() || p.file_name == "." || p.file_name == "..")
        throw manifest_error("The update manifest's `url`" + where + " names no file");
    const json& size = field(entry, "size", where);
    // Negative and fractional numbers are not of the unsigned type and fail first, so get reads a
    // true count. 1024 passes this test, while -1, 10.0 and 0 do not.
    if (!size.is_number_unsigned() || size.get<std::uint64_t>() == 0 || size.get<std::uint64_t>() > max_package_bytes)
        throw manifest_error("The update manifest's `size`" + where + " is not a byte count up to 4 GiB");
    p.size = size.get<std::uint64_t>();
    p.signature = text_field(entry, "signature", where);
    if (p.signature.empty() || p.signature.size() > max_signature_length)
        throw manifest_error("The update manifest's `signature`" + where + " is empty or too long");
    return p;
}

}  // namespace

release parse_manifest(std::string_view text, std::string_view platform) {
    if (text.size() > max_manifest_bytes) throw manifest_error("The update manifest is larger than 1 MiB");
    // With exceptions turned off, bad text gives a discarded value, which the next line reports as
    // a manifest_error.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw manifest_error("The update manifest is not JSON");
    if (!doc.is_object()) throw manifest_error("The update manifest is not a JSON object");
    release r;
    r.version = text_field(doc, "version", "");
    if (!is_version(r.version)) throw manifest_error("The update manifest's `version` is not a version such as 1.4.2");
    r.pub_date = text_field(doc, "pub_date", "");
    if (r.pub_date.empty() || r.pub_date.size() > 64) throw manifest_error("The update manifest's `pub_date` is empty or too long");
    // Notes may be missing, but when present they must be text; null is refused.
    if (doc.contains("notes")) r.notes = text_field(doc, "notes", "");
    const json& platforms = field(doc, "platforms", "");
    if (!platforms.is_object()) throw manifest_error("The update manifest's `platforms` is not an object");
    // A manifest without this platform is still valid: package keeps its default. Entries for
    // other platforms are not checked.
    if (const auto it = platforms.find(platform); it != platforms.end()) r.package = package_of(*it, platform);
    return r;
}

}  // namespace shell::update
