// Request paths of the app origin: always an answer from the table (the main page at worst).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/asset_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const auto response = shell::serve_asset(shell::generated_asset_table(), path);
    if (!response || response->body.empty()) std::abort();
    return 0;
}
