// Fuzz target: any method, path, query and body through the whole API must answer, never crash.
#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "service.hpp"

using namespace localcloud;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static store db(":memory:");
    // Runs once, on the first input; the store and the context then serve all later inputs, so
    // what one request leaves behind is there for the next.
    static service_context* ctx = [] {
        if (sodium_init() < 0) std::abort();
        db.put_doc("Workspace", "w1", {{"title", "A"}, {"userIds", {"u1"}}});
        db.put_doc("facilities", "f1", {{"title", "F"}, {"workspaceId", "w1"}});
        db.put_user({"u1", "u1@example.test", "", false, 0, 0, 0, 0, 0});
        service_options o;
        o.files_dir = "/nonexistent-localcloud-fuzz/files";
        o.static_dir = "/nonexistent-localcloud-fuzz/static";
        return new service_context{db, token_signer(std::string(32, 'z'), "fuzz"), [] { return std::int64_t{1000}; }, o, {}};
    }();
    static const std::string token = ctx->signer.sign({"u1", "", false, 0, 0, 100});
    static const char* const methods[] = {"GET", "POST", "PATCH", "OPTIONS"};
    std::string input(reinterpret_cast<const char*>(data), size);
    // Layout of an input: method selector byte, then path, a NUL, query value, a NUL, body.
    if (input.empty()) return 0;
    http_request req;
    // The cast keeps bytes from 0x80 up from becoming a negative index. Byte 6 gives 6 % 4 = 2, a
    // PATCH.
    req.method = methods[static_cast<unsigned char>(input[0]) % 4];
    // The search starts at 1 so that a selector byte of zero is not taken for the first separator.
    // With "docs", NUL, "t", NUL, "{}" after the selector, a is 5 and b is 7: path "/docs", token
    // "t", body "{}".
    auto a = input.find('\0', 1);
    req.path = "/" + input.substr(1, a == std::string::npos ? std::string::npos : a - 1);
    if (a != std::string::npos) {
        auto b = input.find('\0', a + 1);
        req.query["token"] = input.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
        req.query["alt"] = "media";
        if (b != std::string::npos) req.body = input.substr(b + 1);
    }
    req.headers["Authorization"] = "Bearer " + token;
    req.headers["Origin"] = "app://localhost";
    req.headers["Host"] = "127.0.0.1:8787";
    auto res = handle_request(*ctx, req);
    // A 500 is singled out within the allowed range; other 5xx answers pass.
    if (res.status < 200 || res.status > 599 || res.status == 500) std::abort();
    return 0;
}
