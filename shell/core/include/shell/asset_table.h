#pragma once
// The front end's files, compiled in brotli-compressed, looked up by absolute key in constant time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct asset_record {
    std::string_view key;          // "/index.html"
    std::uint32_t offset;          // into the blob
    std::uint32_t size;            // compressed bytes
    std::uint32_t original_size;   // bytes after decompression
};

// Open-addressing hash table generated at build time: slots hold record index + 1, 0 is empty.
struct asset_table {
    const asset_record* records = nullptr;
    std::size_t record_count = 0;
    const std::uint32_t* slots = nullptr;
    std::size_t slot_count = 0;    // a power of two, larger than record_count
    const unsigned char* blob = nullptr;

    // Exact-key lookup; no allocation.
    const asset_record* find(std::string_view key) const noexcept;
};

// Brotli-decodes one stored body; nullopt when it is not a valid stream of the recorded size.
std::optional<std::vector<unsigned char>> decompress_asset(const asset_table& table,
                                                           const asset_record& record);

struct asset_response {
    std::string key;               // the record that was served
    std::string content_type;
    std::vector<unsigned char> body;
};

// Serves a request path of the app origin: lookup order path, path + ".html",
// path + "/index.html", "index.html". nullopt when not even "index.html" exists.
std::optional<asset_response> serve_asset(const asset_table& table, std::string_view url_path);

// The table compiled into this program (defined by the generated context library).
const asset_table& generated_asset_table();

}  // namespace shell
