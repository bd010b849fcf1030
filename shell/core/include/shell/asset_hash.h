#pragma once
// Hash of asset keys, shared by the build-time table generator and the run-time lookup.
#include <cstdint>
#include <string_view>

namespace shell {

constexpr std::uint64_t asset_key_hash(std::string_view key) noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : key) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace shell
