// Fuzz target: any bytes as the body of a getDocs call over a small store must give an answer,
// never a crash, and leave the documents as they were.
#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "service.hpp"

using namespace localcloud;

// The statics are built on the first input and kept for the later ones, so every input meets the
// same store. A body that changed a document would therefore still be noticed on a later run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static store db(":memory:");
    static service_context* ctx = [] {
        if (sodium_init() < 0) std::abort();
        db.put_doc("Workspace", "w1", {{"title", "A"}, {"scope", "qyx"}, {"userIds", {"u1"}}, {"n", 1}, {"x", {{"y", true}}}});
        db.put_doc("Workspace", "w2", {{"title", "B"}, {"scope", "other"}, {"userIds", json::array()}, {"n", 2.5}});
        db.put_doc("facilities", "f1", {{"title", "F"}, {"workspaceId", "w1"}});
        db.put_user({"u1", "u1@example.test", "", false, 0, 0, 0, 0, 0});
        db.put_user({"root", "root@example.test", "", true, 0, 0, 0, 0, 0});
        return new service_context{db, token_signer(std::string(32, 'z'), "fuzz"), [] { return std::int64_t{1000}; },
                                   service_options{}, {}};
    }();
    // Initialising ctx above has already run sodium_init, which has to come before signing.
    static const std::string tokens[2] = {ctx->signer.sign({"u1", "", false, 0, 0, 100}),
                                          ctx->signer.sign({"root", "", true, 0, 0, 100})};
    http_request req;
    req.method = "POST";
    req.path = "/fuzz/region/getDocs";
    // The length picks the caller: a body of 6 bytes is sent as u1, one of 7 bytes as root.
    req.headers["Authorization"] = "Bearer " + tokens[size % 2];
    req.headers["Host"] = "127.0.0.1:8787";
    req.body.assign(reinterpret_cast<const char*>(data), size);
    auto res = handle_request(*ctx, req);
    // A 401, 404 or 500 aborts too, so the tokens and the path have to stay acceptable to the
    // service.
    if (res.status != 200 && res.status != 400 && res.status != 403) std::abort();
    if (db.get_doc("Workspace", "w1")->at("title") != "A") std::abort();
    return 0;
}
