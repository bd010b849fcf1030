#pragma once
// The release manifest of the update feed (docs/update-feed.md): one JSON object naming the
// latest release and, per platform, the package's address, size and minisign signature.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace shell::update {

inline constexpr std::size_t max_manifest_bytes = 1024 * 1024;
inline constexpr std::uint64_t max_package_bytes = std::uint64_t{4} * 1024 * 1024 * 1024;
inline constexpr std::size_t max_url_length = 2048;
inline constexpr std::size_t max_signature_length = 4096;

// The platform key of this build ("linux-x86_64", ...).
std::string_view this_platform();

struct package {
    std::string url;          // https
    std::uint64_t size = 0;   // exact byte count of the package
    std::string signature;    // base64 of the minisign signature file
    std::string file_name;    // last path segment of `url`; the signature's trusted comment names it
};

struct release {
    std::string version;
    std::string pub_date;
    std::string notes;
    std::optional<update::package> package;   // absent when the release offers nothing for the platform
};

// A manifest that cannot be used; what() is a one-line English reason.
class manifest_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the manifest text and picks the entry of `platform`. Throws manifest_error for text
// that is not such a manifest (bad JSON, a missing or mistyped field, a bad version, address or size).
release parse_manifest(std::string_view text, std::string_view platform);

// "https://host[:port]/path" with a host, no credentials, no spaces or control characters.
bool is_https_url(std::string_view url);

// The last path segment of an URL (query and fragment dropped); empty when there is none.
std::string url_file_name(std::string_view url);

}  // namespace shell::update
