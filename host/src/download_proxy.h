#pragma once
// Proxy settings of the download client, taken from the environment: ALL_PROXY, HTTP_PROXY,
// HTTPS_PROXY and NO_PROXY, each also in lower case (the lower-case form wins when both are set).
#include <functional>
#include <optional>
#include <string>

namespace host {

struct proxy_settings {
    std::string http;      // proxy for http:// URLs; empty for a direct connection
    std::string https;     // proxy for https:// URLs; empty for a direct connection
    std::string no_proxy;  // comma-separated host list that bypasses the proxy ("*" for all)

    using lookup = std::function<std::optional<std::string>(const std::string& name)>;
    static proxy_settings from(const lookup& env);

    // The proxy for a URL, chosen by its scheme (compared without regard to case); empty for none.
    const std::string& for_url(const std::string& url) const;
};

// The settings of this process, read from the environment on first use and kept.
const proxy_settings& process_proxy_settings();

}  // namespace host
