// Test helpers: a service over an in-memory database with a fake clock.
#pragma once

#include <sodium.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "service.hpp"

namespace localcloud::testing {

inline std::string test_secret() { return std::string(32, 'k'); }

// Owns a new folder and deletes it with all its content on destruction. A copy would delete the
// folder while the first object still uses it, so pass it by reference.
struct temp_dir {
    std::filesystem::path path;
    temp_dir() {
        // libsodium must be initialised before its other functions are used. The folder is the
        // fixture's first member, so this runs before the store and the signer are built. Repeated
        // calls return 1, so only a negative result is a failure.
        if (sodium_init() < 0) throw std::runtime_error("sodium_init failed");
        std::string tmpl = (std::filesystem::temp_directory_path() / "localcloud-test-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer with the name it chose, so it needs a
        // writable string, and the path is read from it afterwards.
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path = tmpl;
    }
    ~temp_dir() {
        // With an error code, remove_all reports a failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Missing parent folders are created and an existing file is replaced. The temporary stream
    // closes at the end of the statement, so the content can be read as soon as this returns.
    void write(const std::string& rel, const std::string& content) const {
        auto p = path / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
};

// The order of the members matters: dir, now and db are built before ctx, which uses all three,
// and destroyed after it.
struct fixture {
    temp_dir dir;
    // The clock counts milliseconds. It is atomic because the wire tests read it from server
    // threads, and shared because the function in ctx keeps its own copy of the pointer.
    std::shared_ptr<std::atomic<std::int64_t>> now = std::make_shared<std::atomic<std::int64_t>>(1'700'000'000'000);
    store db{":memory:"};
    service_context ctx;

    static service_options cheap_options(const temp_dir& d) {
        service_options o;
        o.files_dir = (d.path / "files").string();
        o.static_dir = (d.path / "static").string();
        // The lowest hashing cost libsodium allows keeps tests that create accounts fast.
        o.pwhash_opslimit = crypto_pwhash_OPSLIMIT_MIN;
        o.pwhash_memlimit = crypto_pwhash_MEMLIMIT_MIN;
        o.allowed_origins = {"http://127.0.0.1:5173"};
        return o;
    }

    fixture()
        : ctx{db, token_signer(test_secret(), "test-project"), [n = now] { return n->load(); }, cheap_options(dir), {}} {
        // Only the files folder is made here. The seed tests rely on static_dir not existing until
        // something is imported into it.
        std::filesystem::create_directories(ctx.options.files_dir);
    }

    void advance_ms(std::int64_t ms) { *now += ms; }

    // A token of an account, made (without a password) when it does not exist yet.
    std::string token_for(const std::string& uid, bool admin = false, std::int64_t lifetime_s = 3600) {
        // Token times are in seconds, the clock in milliseconds. A lifetime of -1 gives a token
        // that expired one second ago.
        std::int64_t s = now->load() / 1000;
        auto account = db.user_by_uid(uid);
        if (!account) {
            db.put_user({uid, uid + "@example.test", "", admin, 0, 0, 0, 0, 0});
        } else if (admin && !account->admin) {
            // The stored account is raised to admin to match the token, but it is not lowered
            // again by a later call without admin.
            account->admin = true;
            db.put_user(*account);
        }
        return ctx.signer.sign({uid, uid + "@example.test", admin, s, s, s + lifetime_s});
    }

    void put(const std::string& collection, const std::string& id, const json& data) { db.put_doc(collection, id, data); }

    // Builds a request as it looks after parsing, without percent-decoding. For example,
    // "/a?x=1&y" gives the path "/a" and the query x = "1", y = "".
    http_request req(const std::string& method, const std::string& path, const std::string& body = "",
                     const std::string& token = "") {
        http_request r;
        r.method = method;
        auto q = path.find('?');
        r.path = path.substr(0, q);
        if (q != std::string::npos) {
            std::string qs = path.substr(q + 1);
            std::size_t start = 0;
            while (start < qs.size()) {
                auto amp = qs.find('&', start);
                // The last pair has no '&' after it and runs to the end; `start` then lies past
                // the size and the loop ends.
                if (amp == std::string::npos) amp = qs.size();
                auto kv = qs.substr(start, amp - start);
                auto eq = kv.find('=');
                r.query[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
                start = amp + 1;
            }
        }
        r.body = body;
        r.headers["Host"] = "127.0.0.1:8787";
        if (!token.empty()) r.headers["Authorization"] = "Bearer " + token;
        return r;
    }

    http_response call(const std::string& method, const std::string& path, const std::string& body = "",
                       const std::string& token = "") {
        return handle_request(ctx, req(method, path, body, token));
    }
};

inline json body_of(const http_response& r) { return json::parse(r.body); }

// A small workspace world: ws-a holds alice, ws-b holds bob; facilities, templates and media in each.
inline void seed_world(fixture& f) {
    f.put("Workspace", "ws-a", {{"title", "A"}, {"scope", "qyx"}, {"isArchived", false}, {"userIds", {"alice"}}});
    f.put("Workspace", "ws-b", {{"title", "B"}, {"scope", "qyx"}, {"isArchived", false}, {"userIds", {"bob"}}});
    // The value "Old" is what the wire tests look for, as the first snapshot or as proof that a
    // refused request changed nothing.
    f.put("facilities", "fac-a", {{"title", "Lobby"}, {"workspaceId", "ws-a"}, {"companyName", "Old"}, {"visitorNames", {"X"}}});
    f.put("facilities", "fac-b", {{"title", "Annex"}, {"workspaceId", "ws-b"}});
    f.put("templates", "tpl-a", {{"title", "Main"}, {"workspaceId", "ws-a"}});
    f.put("Media", "m-a", {{"type", "image"}, {"workspaceId", "ws-a"}});
    f.put("users", "alice", {{"email", "alice@example.test"}, {"name", "Alice"}});
    f.put("users", "bob", {{"email", "bob@example.test"}});
    f.put("globalConfiguration", "desktop", {{"minAppVersion", "1.0.0"}});
}

}  // namespace localcloud::testing
