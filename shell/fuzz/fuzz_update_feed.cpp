// The update feed's outside input: the manifest text and the signature and key texts it carries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/update/manifest.h"
#include "shell/update/minisign.h"
#include "shell/update/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto release = shell::update::parse_manifest(text, "linux-x86_64");
        (void)shell::update::is_newer(release.version, "1.4.1");
        if (release.package) (void)shell::update::parse_signature(release.package->signature);
    } catch (const shell::update::manifest_error&) {
    }
    (void)shell::update::parse_signature(text);
    (void)shell::update::parse_public_key(text);
    (void)shell::update::compare_versions(text, "1.4.1");
    return 0;
}
