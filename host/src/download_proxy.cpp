/*
 * Reads proxy addresses from an environment lookup and picks one by a URL's scheme. The lookup is
 * passed in, so from() works on any source of names; the process-wide settings wrap getenv and are
 * built once.
 */
#include "download_proxy.h"

#include <cctype>
#include <cstdlib>

namespace host {

namespace {

std::string first_set(const proxy_settings::lookup& env, const char* lower, const char* upper) {
    for (const char* name : {lower, upper}) {
        // An empty variable counts as unset, so the upper-case name is still tried.
        if (auto value = env(name); value && !value->empty()) return *value;
    }
    return {};
}

bool has_scheme(const std::string& url, const std::string& scheme) {
    // Guarantees that the loop and the "://" comparison stay inside the URL. `scheme` must be
    // lower case, as only the URL's side is folded.
    if (url.size() < scheme.size() + 3) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    }
    return url.compare(scheme.size(), 3, "://") == 0;
}

}  // namespace

proxy_settings proxy_settings::from(const lookup& env) {
    proxy_settings s;
    std::string all = first_set(env, "all_proxy", "ALL_PROXY");
    s.http = first_set(env, "http_proxy", "HTTP_PROXY");
    // The scheme's own variable wins over the general one.
    if (s.http.empty()) s.http = all;
    s.https = first_set(env, "https_proxy", "HTTPS_PROXY");
    if (s.https.empty()) s.https = all;
    s.no_proxy = first_set(env, "no_proxy", "NO_PROXY");
    return s;
}

const std::string& proxy_settings::for_url(const std::string& url) const {
    static const std::string none;
    if (has_scheme(url, "https")) return https;
    if (has_scheme(url, "http")) return http;
    return none;
}

const proxy_settings& process_proxy_settings() {
    static const proxy_settings settings = proxy_settings::from([](const std::string& name) -> std::optional<std::string> {
        if (const char* v = std::getenv(name.c_str())) return std::string(v);
        return std::nullopt;
    });
    return settings;
}

}  // namespace host
