/*
 * Serves files from an in-memory table of Brotli-compressed records. A URL path is cleaned and
 * decoded into a key, a few fallback keys are tried in turn, and the first one that is found and
 * decompresses becomes the response, with its content type worked out from key and body.
 */
#include "shell/asset_table.h"

#include <brotli/decode.h>

#include "shell/asset_hash.h"
#include "shell/content_type.h"
#include "shell/file_server.h"

namespace shell {

const asset_record* asset_table::find(std::string_view key) const noexcept {
    if (slot_count == 0) return nullptr;
    // The mask replaces a modulo, which holds only when slot_count is a power of two. With 8
    // slots, hash 13 starts at 13 & 7 = 5 and probing goes on to 6, 7, 0.
    const std::size_t mask = slot_count - 1;
    for (std::size_t i = asset_key_hash(key) & mask, probes = 0; probes < slot_count; i = (i + 1) & mask, ++probes) {
        const std::uint32_t slot = slots[i];
        // Slots store the record index plus one, so 0 can mean empty and ends the search.
        if (slot == 0) return nullptr;
        const asset_record& record = records[slot - 1];
        if (record.key == key) return &record;
    }
    return nullptr;
}

std::optional<std::vector<unsigned char>> decompress_asset(const asset_table& table, const asset_record& record) {
    std::vector<unsigned char> out(record.original_size);
    std::size_t decoded = out.size();
    const auto result =
        BrotliDecoderDecompress(record.size, table.blob + record.offset, &decoded, out.data());
    // The output buffer is exactly original_size long; a stream that yields fewer bytes is
    // rejected as well as one that fails.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != out.size()) return std::nullopt;
    return out;
}

namespace {

std::optional<asset_response> try_key(const asset_table& table, const std::string& key) {
    const asset_record* record = table.find(key);
    if (!record) return std::nullopt;
    auto body = decompress_asset(table, *record);
    if (!body) return std::nullopt;    // a body that cannot be decoded counts as absent
    asset_response response;
    response.key = key;
    response.content_type = content_type_for(key, *body);
    response.body = std::move(*body);
    return response;
}

}  // namespace

std::optional<asset_response> serve_asset(const asset_table& table, std::string_view url_path) {
    std::string_view path = url_path.substr(0, url_path.find_first_of("?#"));
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // A path with a broken escape is used undecoded.
    std::string decoded = percent_decode(path).value_or(std::string(path));
    if (decoded.empty()) decoded = "index.html";
    else if (decoded.front() == '/') decoded.erase(0, 1);

    const std::string key = "/" + decoded;
    // "/docs/" tries "/docs", "/docs.html", "/docs/index.html" and last "/index.html", so an
    // unknown path still gets the root page if the table has one.
    for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
        if (auto response = try_key(table, candidate)) return response;
    }
    return std::nullopt;
}

}  // namespace shell
