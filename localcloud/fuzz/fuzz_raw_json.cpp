// Fuzz target: any stored text read member by member must stay within the text, and every text the
// parser reads as an object must be read whole.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "raw_json.hpp"

using namespace localcloud;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t members = 0;
    bool ok = raw_json::for_each_member(text, [&](std::string_view key, std::string_view value) {
        if (key.data() < text.data() || value.data() + value.size() > text.data() + text.size()) std::abort();
        ++members;
        (void)raw_json::member(value, "a");
        return true;
    });
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    // Every text the parser reads as an object is read whole here too (repeated keys count once there).
    if (parsed.is_object() && (!ok || members < parsed.size())) std::abort();
    return 0;
}
