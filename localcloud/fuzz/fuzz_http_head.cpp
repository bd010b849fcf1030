// Fuzz target: any bytes as the start of a request must be read as incomplete, complete or
// refused, never crash, and a complete head must lie within what was received.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "http_wire.hpp"
#include "service.hpp"

using namespace localcloud;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto r = parse_request_head(input, max_body_bytes);
    if (r.status == head_result::kind::complete) {
        if (r.head_bytes > input.size() || r.head.content_length > max_body_bytes) std::abort();
        if (r.head.method.empty()) std::abort();
    }
    if (r.status == head_result::kind::invalid && (r.error_status < 400 || r.error.empty())) std::abort();
    return 0;
}
