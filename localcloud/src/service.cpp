/*
 * Answers the HTTP requests of the service: sign-in, documents, live updates, the getDocs
 * function, stored files and static pages. handle_request checks Host and Origin, route picks the
 * handler from method and path, and the CORS headers are added to what comes back. Handlers that
 * need a signed-in user pass the token to authenticate and then ask the access rules. They share
 * the store, whose mutex is held wherever a check and the read or write that follows must see the
 * same state. Account rows carry the lock-out count and the time of the last password change,
 * which decide whether a guess or a token is accepted.
 */
#include "service.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <sodium.h>

namespace localcloud {

namespace fs = std::filesystem;

namespace detail {

// ---------- small helpers ----------

std::vector<std::string> split_path(const std::string& path) {
    // A trailing slash gives an empty last part: "/static/" becomes "static" and "". Handlers rely
    // on this, since "/static" alone has one part and does not reach the static pages.
    std::vector<std::string> parts;
    std::size_t start = 1;  // paths start with '/'
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The scheme names are matched with their exact case. The result is empty when the header is
// missing or has another scheme, and authenticate reports an empty token as malformed.
std::string bearer_token(const http_request& req, bool allow_firebase_scheme) {
    std::string h = trim(req.header("Authorization"));
    if (starts_with(h, "Bearer ")) return trim(h.substr(7));
    if (allow_firebase_scheme && starts_with(h, "Firebase ")) return trim(h.substr(9));
    return {};
}

// A valid token of an account that still exists, issued after its password last changed. The admin
// flag holds only while both the token and the account carry it.
std::optional<caller> authenticate(service_context& ctx, const std::string& token, token_check* why = nullptr) {
    // Stores the reason when the caller asked for one and gives the empty result, so each failing
    // test below is one line.
    auto report = [&](token_check c) {
        if (why) *why = c;
        return std::nullopt;
    };
    if (token.empty()) return report(token_check::malformed);
    // Tokens count in seconds and the store in milliseconds, hence the division.
    auto v = ctx.signer.verify(token, ctx.now_ms() / 1000);
    if (v.status != token_check::valid) return report(v.status);
    auto account = ctx.db.user_by_uid(v.claims.uid);
    if (!account) return report(token_check::unknown_account);
    // The time of the password change is cut to whole seconds like the token's. With a change at
    // 5900 ms and a token issued at 5950 ms, both are 5 and the token holds; comparing with 5900
    // ms directly would turn it away.
    if (v.claims.issued_at < account->password_updated / 1000) return report(token_check::revoked);
    if (why) *why = token_check::valid;
    return caller{v.claims.uid, v.claims.email, v.claims.admin && account->admin};
}

const char* const denied_message = "Missing or insufficient permissions.";
const char* const body_too_large_message = "The request body is larger than 1 MiB.";
const char* const unauthenticated_message = "The request does not have a valid ID token.";

// ---------- sign-in wire format ----------

http_response auth_error(const std::string& code, const std::string& detail_text = "") {
    // Clients read the code from the front of the message, so details follow after " : ", as in
    // "INVALID_REQ_TYPE : only PASSWORD_RESET is served". The status is 400 for each of these
    // errors, also for failed sign-ins.
    std::string message = detail_text.empty() ? code : code + " : " + detail_text;
    return json_response(400, json{{"error",
                                    {{"code", 400},
                                     {"message", message},
                                     {"errors", json::array({{{"message", message},
                                                              {"domain", "global"},
                                                              {"reason", "invalid"}}})}}}});
}

// Gives nothing for text that is too deep, is not JSON or is JSON but no object. The reason is
// lost here; not_an_object_message works it out again from the request.
std::optional<json> auth_body(const http_request& req) {
    if (nested_deeper_than(req.body, max_json_depth)) return std::nullopt;
    try {
        auto body = json::parse(req.body);
        if (body.is_object()) return body;
    } catch (const json::exception&) {
    }
    return std::nullopt;
}

std::string not_an_object_message(const http_request& req) {
    return nested_deeper_than(req.body, max_json_depth) ? "the request body is nested too deeply"
                                                        : "the request body is not a JSON object";
}

// A missing field and one of another type both give an empty string, so the handlers need to test
// only for empty.
std::string string_field(const json& body, const char* name) {
    auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct issued_tokens {
    std::string id_token;
    std::string refresh_token;
};

// `auth_time_s` is when the user signed in and may lie well before now, while the issue time and
// the expiry are counted from now. All of them are in seconds.
std::string issue_id_token(service_context& ctx, const user_row& user, std::int64_t auth_time_s) {
    std::int64_t now_s = ctx.now_ms() / 1000;
    token_claims c{user.uid, user.email, user.admin, auth_time_s, now_s, now_s + id_token_lifetime_s};
    return ctx.signer.sign(c);
}

// The units differ by field: `passwordUpdatedAt` is a number in milliseconds, `validSince` a
// string in seconds, and the other two times are strings in milliseconds. A password_updated of
// 1700000000000 gives a `validSince` of "1700000000".
json user_info(const user_row& u) {
    json info = {
        {"localId", u.uid},
        {"email", u.email},
        {"emailVerified", false},
        {"providerUserInfo",
         json::array({{{"providerId", "password"}, {"email", u.email}, {"federatedId", u.email}, {"rawId", u.email}}})},
        {"passwordUpdatedAt", u.password_updated},
        {"validSince", std::to_string(u.password_updated / 1000)},
        {"lastLoginAt", std::to_string(u.last_login)},
        {"createdAt", std::to_string(u.created)},
    };
    // The value is JSON text inside a string, not a nested object.
    if (u.admin) info["customAttributes"] = json{{"admin", true}}.dump();
    return info;
}

// The body is split at '&' and '=' before anything is decoded, so an encoded "%26" stays part of
// its value. A pair without '=' is dropped, and a repeated key keeps its last value.
std::map<std::string, std::string> parse_form(const std::string& body) {
    std::map<std::string, std::string> out;
    auto decode = [](const std::string& s) {
        std::string r;
        // A percent sign without two hex digits after it is copied as it stands, so "5%" stays
        // "5%".
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '+') {
                r += ' ';
            } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                       std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
                // "%41" gives 0x41, which is 'A'. The two digits are skipped here and the percent
                // sign by the loop itself.
                r += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                r += s[i];
            }
        }
        return r;
    };
    std::size_t start = 0;
    while (start < body.size()) {
        auto amp = body.find('&', start);
        if (amp == std::string::npos) amp = body.size();
        auto pair = body.substr(start, amp - start);
        auto eq = pair.find('=');
        if (eq != std::string::npos) out[decode(pair.substr(0, eq))] = decode(pair.substr(eq + 1));
        start = amp + 1;
    }
    return out;
}

// ---------- documents ----------

json error_json(const std::string& code, const std::string& message) {
    return json{{"error", {{"code", code}, {"message", message}}}};
}

// ---------- functions ----------

http_response callable_error(int status, const std::string& s, const std::string& message) {
    // The same idea as the other error helpers, but in this format the code is called `status` and
    // is given as a word.
    return json_response(status, json{{"error", {{"status", s}, {"message", message}}}});
}

// ---------- storage ----------

http_response storage_error(int status, const std::string& message) {
    return json_response(status, json{{"error", {{"code", status}, {"message", message}}}});
}

// The extension is put into lower case first, so "A.PNG" is found as ".png". An unknown or missing
// one gives the general binary type.
std::string content_type_for(const std::string& path) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".css", "text/css"},
        {".json", "application/json"},        {".png", "image/png"},      {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},              {".svg", "image/svg+xml"},  {".mp4", "video/mp4"},
        {".pdf", "application/pdf"},          {".txt", "text/plain; charset=utf-8"}, {".ico", "image/x-icon"}};
    auto ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    auto it = types.find(ext);
    return it == types.end() ? "application/octet-stream" : it->second;
}

// Reads nothing; it names the file and the part of it to send. parse_range has three outcomes: a
// range gives 206, no result leaves the whole file, and an api_error becomes 416. The 416 reply
// has no `file_path`, which is how the caller can tell it apart.
http_response file_response(const http_request& req, const std::string& file, std::uint64_t size,
                            const std::string& content_type) {
    http_response res;
    res.content_type = content_type;
    res.set_header("Accept-Ranges", "bytes");
    res.file_path = file;
    res.file_offset = 0;
    res.file_length = size;
    std::string range = req.header("Range");
    if (!range.empty()) {
        try {
            if (auto r = parse_range(range, size)) {
                res.status = 206;
                res.file_offset = r->first;
                res.file_length = r->second;
                // The header names the last byte itself, not the one after it: first 100 and
                // length 50 give "100-149".
                res.set_header("Content-Range", "bytes " + std::to_string(r->first) + "-" +
                                                    std::to_string(r->first + r->second - 1) + "/" +
                                                    std::to_string(size));
            }
        } catch (const api_error&) {
            http_response bad = storage_error(416, "The requested range is not satisfiable.");
            bad.set_header("Content-Range", "bytes */" + std::to_string(size));
            return bad;
        }
    }
    return res;
}

// ---------- CORS ----------

const char* const allowed_headers =
    "Authorization, Content-Type, Range, Last-Event-ID, X-Client-Version, X-Firebase-Client, X-Firebase-GMPID, "
    "X-Firebase-AppCheck, X-Firebase-Locale, X-Firebase-Storage-Version, X-Goog-Api-Client, "
    "Firebase-Instance-ID-Token";

// Origins are compared as whole strings, so scheme and port must match too. An empty origin is not
// allowed here, and handle_request deals with requests that have none.
bool origin_allowed(const service_context& ctx, const std::string& origin) {
    if (origin.empty()) return false;
    if (origin == kiosk_origin) return true;
    return std::find(ctx.options.allowed_origins.begin(), ctx.options.allowed_origins.end(), origin) !=
           ctx.options.allowed_origins.end();
}

// Tries the fixed paths first and the callable functions last. A path that matches with a method
// that is not served falls through and ends in the 404 at the bottom.
http_response route(service_context& ctx, const http_request& req) {
    const std::string& p = req.path;
    const std::string& m = req.method;
    const std::string idt = "/identitytoolkit.googleapis.com/v1/accounts:";
    if (m == "POST" && starts_with(p, idt)) {
        std::string op = p.substr(idt.size());
        if (op == "signInWithPassword") return handle_sign_in(ctx, req);
        if (op == "lookup") return handle_lookup(ctx, req);
        if (op == "sendOobCode") return handle_send_oob_code(ctx, req);
        if (op == "createAuthUri") return handle_create_auth_uri(ctx, req);
        return auth_error("OPERATION_NOT_ALLOWED", "not served by localcloud");
    }
    if (m == "POST" && p == "/securetoken.googleapis.com/v1/token") return handle_refresh_token(ctx, req);

    auto parts = split_path(p);
    if (parts.size() == 4 && parts[0] == "v1" && parts[1] == "documents") {
        if (!is_valid_doc_segment(parts[2]) || !is_valid_doc_segment(parts[3]))
            return doc_error(400, "invalid-argument", "Invalid collection or document id.");
        if (m == "GET") return handle_get_document(ctx, req, parts[2], parts[3]);
        if (m == "PATCH") return handle_update_document(ctx, req, parts[2], parts[3]);
    }
    if (parts.size() == 4 && parts[0] == "v1" && parts[1] == "listen" && m == "GET") {
        if (!is_valid_doc_segment(parts[2]) || !is_valid_doc_segment(parts[3]))
            return doc_error(400, "invalid-argument", "Invalid collection or document id.");
        return handle_listen(ctx, req, parts[2], parts[3]);
    }
    if (parts.size() >= 5 && parts[0] == "v0" && parts[1] == "b" && parts[3] == "o" && m == "GET") {
        // The object name is cut from the path itself, since it may contain slashes: in
        // "/v0/b/x/o/a/b" it is "a/b", which the split parts hold as two pieces.
        std::string prefix = "/v0/b/" + parts[2] + "/o/";
        return handle_storage_object(ctx, req, parts[2], p.substr(prefix.size()));
    }
    // 8 is the length of "/static/", which is there because the split gave at least two parts.
    if (parts.size() >= 2 && parts[0] == "static" && m == "GET") return handle_static(ctx, req, p.substr(8));
    if (p == "/fonts/webfonts/v1/webfonts" && m == "GET") return handle_font_listing(ctx, req);
    // Any POST with three non-empty parts matches, and the sign-in and token paths have three
    // parts as well. They must therefore stay above this line.
    if (parts.size() == 3 && m == "POST" && !parts[0].empty() && !parts[1].empty() && !parts[2].empty())
        return handle_callable(ctx, req, parts[2]);
    return doc_error(404, "not-found", "No such endpoint: " + m + " " + p);
}

}  // namespace detail

// ---------- public helpers ----------

bool hash_gate::enter(int slots, std::chrono::milliseconds wait) {
    // Waits until fewer than `slots` are held or the time is up. After false nothing is held, so
    // leave() may be called only after true.
    std::unique_lock lock(m_mutex);
    if (!m_cv.wait_for(lock, wait, [&] { return m_held < slots; })) return false;
    // The peak is the highest number of slots held at the same moment so far.
    m_peak = std::max(m_peak, ++m_held);
    return true;
}

void hash_gate::leave() {
    {
        std::lock_guard lock(m_mutex);
        --m_held;
    }
    // One slot became free, so one waiter is enough. The lock is given back first, so the woken
    // thread does not run into it at once.
    m_cv.notify_one();
}

int hash_gate::peak() const {
    std::lock_guard lock(m_mutex);
    return m_peak;
}

// Wants exactly one '@', with something on both sides, and no spaces or control characters.
// Callers pass the address through normalise_email first, as a blank at either end would fail
// here.
bool is_valid_email(const std::string& email) {
    auto at = email.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= email.size() || email.find('@', at + 1) != std::string::npos)
        return false;
    for (unsigned char c : email)
        if (c <= ' ' || c == 0x7f) return false;
    auto dot = email.find('.', at + 2);
    return dot != std::string::npos && dot + 1 < email.size();
}

std::string normalise_email(const std::string& email) {
    std::string e = detail::trim(email);
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return e;
}

// The result is libsodium's own text form, which holds the salt and the cost settings. Verifying
// needs only that text, so hashes made with other settings keep working. The same password gives a
// different text each time because of the random salt.
std::string hash_password(const service_options& o, const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), o.pwhash_opslimit, o.pwhash_memlimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("cannot hash password (out of memory)");
    return out;
}

// Creates the account of an e-mail or updates it, and returns its id. An empty `uid` accepts the
// id that is stored or draws a new one. Bad input throws std::invalid_argument before anything is
// written.
std::string upsert_user(service_context& ctx, const std::string& email_in, const std::string& password, bool admin,
                        const std::string& uid) {
    std::string email = normalise_email(email_in);
    if (!is_valid_email(email)) throw std::invalid_argument("invalid e-mail address '" + email_in + "'");
    if (password.size() < 6) throw std::invalid_argument("the password must have at least 6 characters");
    // Held from the lookups to the write, so no other thread can take the e-mail or the id in
    // between.
    std::lock_guard lock(ctx.db.mutex());
    auto existing = ctx.db.user_by_email(email);
    // Keeps e-mail and id paired one to one: an id that belongs to another address is refused, and
    // so is a second id for an address that has one.
    if (!uid.empty()) {
        if (!is_valid_doc_segment(uid)) throw std::invalid_argument("invalid account id '" + uid + "'");
        auto other = ctx.db.user_by_uid(uid);
        if (other && other->email != email)
            throw std::invalid_argument("account id '" + uid + "' belongs to another e-mail");
        if (existing && existing->uid != uid)
            throw std::invalid_argument("e-mail '" + email + "' already has another account id");
    }
    user_row u;
    if (existing) {
        u = *existing;
        // Keep the stored hash when the password is unchanged, so a repeated seed changes nothing.
        if (crypto_pwhash_str_verify(u.password_hash.c_str(), password.data(), password.size()) != 0) {
            u.password_hash = hash_password(ctx.options, password);
            // Moved only with a new password, because authenticate turns away ID tokens issued
            // before this time.
            u.password_updated = ctx.now_ms();
        }
    } else {
        u.uid = uid.empty() ? random_token(21).substr(0, 28) : uid;
        u.email = email;
        u.password_hash = hash_password(ctx.options, password);
        u.created = ctx.now_ms();
        u.password_updated = u.created;
    }
    // Comparing the hashes is enough: an unchanged password kept the stored text, and a new hash
    // has a new salt and so a new text.
    bool password_changed = existing && u.password_hash != existing->password_hash;
    // Set from the argument on each call, so calling again with false takes the flag away from an
    // existing account.
    u.admin = admin;
    // This thread has held the mutex since the lookups above, so it must be one that the same
    // thread can lock again.
    std::lock_guard write_lock(ctx.db.mutex());
    ctx.db.put_user(u);
    // A new password ends every session of the old one: refresh tokens go, older ID tokens fail.
    if (password_changed) ctx.db.remove_refresh_tokens(u.uid);
    return u.uid;
}

// Checks one part of a document path, a collection or an id. Names that both start and end with
// two underscores are refused; the length test keeps the two pairs from overlapping, so "___"
// passes and "____" does not. The limit of 1500 is in bytes.
bool is_valid_doc_segment(const std::string& s) {
    if (s.empty() || s == "." || s == ".." || s.size() > 1500 || !is_valid_utf8(s)) return false;
    if (s.size() >= 4 && detail::starts_with(s, "__") && s.compare(s.size() - 2, 2, "__") == 0) return false;
    for (unsigned char c : s)
        if (c == '/' || c < 0x20 || c == 0x7f) return false;
    return true;
}

// Checks a path with slashes, as used for stored files, static pages and seed sources. A backslash
// is refused, so '/' is the only separator that counts.
bool is_valid_object_name(const std::string& name) {
    if (name.empty() || name.size() > 1024 || name.front() == '/' || name.back() == '/' || !is_valid_utf8(name))
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    // Walks the segments and refuses empty ones, "." and "..", so "a//b" and "a/../b" fail and the
    // name cannot climb out of the folder it is joined to.
    std::size_t start = 0;
    while (start <= name.size()) {
        auto slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        auto seg = name.substr(start, slash - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = slash + 1;
    }
    return true;
}

// Gives the first byte and the number of bytes. No result means that the header is ignored and the
// whole body is sent; an api_error means that the range is well formed but lies outside the
// content.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_range(const std::string& header, std::uint64_t size) {
    const std::string unit = "bytes=";
    if (!detail::starts_with(header, unit)) return std::nullopt;
    std::string spec = detail::trim(header.substr(unit.size()));
    if (spec.find(',') != std::string::npos) return std::nullopt;  // several ranges: the whole body is sent
    auto dash = spec.find('-');
    if (dash == std::string::npos) return std::nullopt;
    std::string a = detail::trim(spec.substr(0, dash)), b = detail::trim(spec.substr(dash + 1));
    auto all_digits = [](const std::string& s) {
        // A number of 19 digits is below 10 to the 19th and fits into 64 bits, so std::stoull
        // cannot overflow on what passes here.
        return !s.empty() && s.size() <= 19 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    if (a.empty()) {  // suffix: the last n bytes
        if (!all_digits(b)) return std::nullopt;
        std::uint64_t n = std::stoull(b);
        if (n == 0 || size == 0) throw api_error(416, "out-of-range", "unsatisfiable range");
        // Of 1000 bytes, "-500" gives start 500 and length 500, while "-5000" is cut to the whole
        // 1000 from byte 0.
        n = std::min(n, size);
        return std::make_pair(size - n, n);
    }
    if (!all_digits(a) || (!b.empty() && !all_digits(b))) return std::nullopt;
    std::uint64_t first = std::stoull(a);
    // With a size of 0 the subtraction wraps round to the largest number, but then `first >= size`
    // holds for each start and throws before `last` is used.
    std::uint64_t last = b.empty() ? size - 1 : std::stoull(b);
    // A range that runs backwards, such as "5-2", counts as malformed rather than as out of reach,
    // so the header is ignored.
    if (!b.empty() && last < first) return std::nullopt;
    if (first >= size) throw api_error(416, "out-of-range", "unsatisfiable range");
    // An end past the content is cut: of 1000 bytes, "900-5000" ends at 999 and has a length of
    // 100.
    last = std::min(last, size - 1);
    return std::make_pair(first, last - first + 1);
}

std::string iso_time(std::int64_t ms) {
    // The time is given in UTC and the milliseconds are added by hand, since std::tm has no field
    // for them: 1500 gives "1970-01-01T00:00:01.500Z".
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

// ---------- sign-in ----------

http_response handle_sign_in(service_context& ctx, const http_request& req) {
    // Works in three steps: count the attempt under the lock, check the password without it, then
    // take the lock again to clear the count and hand out tokens. Empty and malformed fields are
    // answered first and do not count as attempts.
    auto body = detail::auth_body(req);
    if (!body) return detail::auth_error("INVALID_ARGUMENT", detail::not_an_object_message(req));
    std::string email = normalise_email(detail::string_field(*body, "email"));
    std::string password = detail::string_field(*body, "password");
    if (email.empty()) return detail::auth_error("MISSING_EMAIL");
    if (!is_valid_email(email)) return detail::auth_error("INVALID_EMAIL");
    if (password.empty()) return detail::auth_error("MISSING_PASSWORD");

    auto locked_out = [] {
        return detail::auth_error("TOO_MANY_ATTEMPTS_TRY_LATER",
                                  "Access to this account has been temporarily disabled due to many failed login "
                                  "attempts. Try again later.");
    };
    // The guess counts as a failure before it is checked, so parallel guesses reach the lock-out
    // after the allowed number instead of all being checked; a success clears the count again.
    std::int64_t now = ctx.now_ms();
    std::optional<user_row> user;
    {
        std::lock_guard lock(ctx.db.mutex());
        user = ctx.db.user_by_email(email);
        if (!user) return detail::auth_error("INVALID_LOGIN_CREDENTIALS");
        // A locked account is turned away before its count is touched, so attempts during the
        // lock-out do not make it longer.
        if (user->locked_until > now) return locked_out();
        user->failed_count += 1;
        // With a limit of 5, the fifth attempt in a row sets the lock and puts the count back to
        // 0, so counting starts afresh after the lock-out. That attempt is still checked below,
        // and if its password is right the lock is lifted again.
        if (user->failed_count >= ctx.options.lockout_failures) {
            user->failed_count = 0;
            user->locked_until = now + ctx.options.lockout_ms;
        }
        // Written before the mutex is given back, so the next attempt sees this one in the count.
        ctx.db.put_user(*user);
    }
    // Each check holds a lot of memory on purpose, so only a few run at once; a sign-in that finds
    // them all busy for a while is told to try later rather than holding a worker for long.
    if (!ctx.hash_slots.enter(ctx.options.max_parallel_hashes, ctx.options.hash_wait))
        return detail::auth_error("TOO_MANY_ATTEMPTS_TRY_LATER", "Too many sign-ins at once. Try again later.");
    // Gives the slot back on each way out, also when something throws. It must come after a
    // successful enter(), since a refused one holds nothing.
    struct slot_release {
        hash_gate& gate;
        ~slot_release() { gate.leave(); }
    } release{ctx.hash_slots};
    // The hash check is slow on purpose; it runs without holding the store.
    bool password_ok = crypto_pwhash_str_verify(user->password_hash.c_str(), password.data(), password.size()) == 0;
    // Nothing needs to be written here, as the attempt was counted before the check.
    if (!password_ok) return detail::auth_error("INVALID_LOGIN_CREDENTIALS");
    // The account may have been changed or removed while the hash was worked out. It is read again
    // so that writing back the old copy does not undo such a change.
    std::lock_guard lock(ctx.db.mutex());
    user = ctx.db.user_by_email(email);
    if (!user) return detail::auth_error("INVALID_LOGIN_CREDENTIALS");
    user->failed_count = 0;
    user->locked_until = 0;
    // handle_refresh_token later uses this as the sign-in time, so a refreshed token carries the
    // same one as the token issued here.
    user->last_login = now;
    ctx.db.put_user(*user);
    std::string refresh = random_token(32);
    ctx.db.add_refresh_token(refresh, user->uid, now);
    return json_response(200, json{{"kind", "identitytoolkit#VerifyPasswordResponse"},
                                   {"localId", user->uid},
                                   {"email", user->email},
                                   {"displayName", ""},
                                   {"idToken", detail::issue_id_token(ctx, *user, now / 1000)},
                                   {"registered", true},
                                   {"refreshToken", refresh},
                                   {"expiresIn", std::to_string(id_token_lifetime_s)}});
}

// The token comes in the body, not in a header. `why` is needed to tell a removed account and an
// expired token from the rest; a revoked token gets the same answer as a malformed one.
http_response handle_lookup(service_context& ctx, const http_request& req) {
    auto body = detail::auth_body(req);
    if (!body) return detail::auth_error("INVALID_ARGUMENT", detail::not_an_object_message(req));
    token_check why = token_check::malformed;
    auto who = detail::authenticate(ctx, detail::string_field(*body, "idToken"), &why);
    if (!who && why == token_check::unknown_account) return detail::auth_error("USER_NOT_FOUND");
    if (!who) return detail::auth_error(why == token_check::expired ? "TOKEN_EXPIRED" : "INVALID_ID_TOKEN");
    // A caller holds only uid, e-mail and the admin flag, so the row is read again for the times.
    // The account may have gone since the token was checked, hence the second test.
    auto user = ctx.db.user_by_uid(who->uid);
    if (!user) return detail::auth_error("USER_NOT_FOUND");
    return json_response(200, json{{"kind", "identitytoolkit#GetAccountInfoResponse"},
                                   {"users", json::array({detail::user_info(*user)})}});
}

// No mail is sent from here: the code and its link are put into the outbox table, and the reply
// names only the address.
http_response handle_send_oob_code(service_context& ctx, const http_request& req) {
    auto body = detail::auth_body(req);
    if (!body) return detail::auth_error("INVALID_ARGUMENT", detail::not_an_object_message(req));
    std::string type = detail::string_field(*body, "requestType");
    if (type.empty()) return detail::auth_error("MISSING_REQ_TYPE");
    if (type != "PASSWORD_RESET") return detail::auth_error("INVALID_REQ_TYPE", "only PASSWORD_RESET is served");
    std::string email = normalise_email(detail::string_field(*body, "email"));
    if (email.empty()) return detail::auth_error("MISSING_EMAIL");
    if (!is_valid_email(email)) return detail::auth_error("INVALID_EMAIL");
    auto user = ctx.db.user_by_email(email);
    if (!user) return detail::auth_error("EMAIL_NOT_FOUND");
    outbox_row row;
    row.email = user->email;
    row.request_type = type;
    row.oob_code = random_token(24);
    // The link carries the code stored in the same row.
    row.link = "http://127.0.0.1/__/auth/action?mode=resetPassword&oobCode=" + row.oob_code;
    row.created = ctx.now_ms();
    ctx.db.add_outbox(row);
    return json_response(200, json{{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}, {"email", user->email}});
}

// Tells whether an address has an account and how it can sign in. It needs no token and changes
// nothing; an unknown address is a normal answer with empty lists, not an error.
http_response handle_create_auth_uri(service_context& ctx, const http_request& req) {
    auto body = detail::auth_body(req);
    if (!body) return detail::auth_error("INVALID_ARGUMENT", detail::not_an_object_message(req));
    std::string email = normalise_email(detail::string_field(*body, "identifier"));
    if (email.empty()) return detail::auth_error("MISSING_IDENTIFIER");
    if (!is_valid_email(email)) return detail::auth_error("INVALID_IDENTIFIER");
    bool known = ctx.db.user_by_email(email).has_value();
    json methods = known ? json::array({"password"}) : json::array();
    return json_response(200, json{{"kind", "identitytoolkit#CreateAuthUriResponse"},
                                   {"registered", known},
                                   {"allProviders", methods},
                                   {"signinMethods", methods},
                                   {"sessionId", random_token(16)}});
}

// Trades a refresh token for a new ID token. The body may be JSON or a form, and JSON is tried
// first.
http_response handle_refresh_token(service_context& ctx, const http_request& req) {
    std::string grant, refresh;
    // auth_body gives the same empty result for JSON that is too deep as for a form. Without this
    // test such a body would be read as a form and answered with a misleading error.
    if (nested_deeper_than(req.body, max_json_depth))
        return detail::auth_error("INVALID_ARGUMENT", detail::not_an_object_message(req));
    if (auto body = detail::auth_body(req)) {
        grant = detail::string_field(*body, "grant_type");
        refresh = detail::string_field(*body, "refresh_token");
    } else {
        auto form = detail::parse_form(req.body);
        // Reading a missing key of the map adds an empty string, which the tests below then
        // report.
        grant = form["grant_type"];
        refresh = form["refresh_token"];
    }
    if (grant != "refresh_token") return detail::auth_error("INVALID_GRANT_TYPE");
    if (refresh.empty()) return detail::auth_error("MISSING_REFRESH_TOKEN");
    // The stored refresh token is all that proves the session. upsert_user removes it when the
    // password changes, so it is no longer found here.
    auto uid = ctx.db.uid_for_refresh_token(refresh);
    if (!uid) return detail::auth_error("INVALID_REFRESH_TOKEN");
    auto user = ctx.db.user_by_uid(*uid);
    if (!user) return detail::auth_error("USER_NOT_FOUND");
    // The sign-in time stays that of the last real sign-in, so a refresh does not pass for a new
    // one.
    std::string id_token = detail::issue_id_token(ctx, *user, user->last_login / 1000);
    // The refresh token is not replaced; the same one goes back and can be used again.
    // `access_token` and `id_token` hold the same token.
    return json_response(200, json{{"access_token", id_token},
                                   {"expires_in", std::to_string(id_token_lifetime_s)},
                                   {"token_type", "Bearer"},
                                   {"refresh_token", refresh},
                                   {"id_token", id_token},
                                   {"user_id", user->uid},
                                   {"project_id", ctx.signer.project()}});
}

// ---------- documents ----------

http_response handle_get_document(service_context& ctx, const http_request& req, const std::string& collection,
                                  const std::string& id) {
    // Only the "Bearer" scheme is accepted for documents.
    auto who = detail::authenticate(ctx, detail::bearer_token(req, false));
    if (!who) return doc_error(401, "unauthenticated", detail::unauthenticated_message);
    // One lock covers the document and the workspace that can_read looks up, so both come from the
    // same state.
    std::lock_guard lock(ctx.db.mutex());
    auto data = ctx.db.get_doc(collection, id);
    if (!can_read(ctx.db, *who, collection, id, data)) return doc_error(403, "permission-denied", detail::denied_message);
    // A document that does not exist is no error: `data` is then empty, and snapshot_json builds a
    // 200 reply from that.
    return json_response(200, snapshot_json(id, data));
}

// Merges the sent fields into an existing document, stores it and tells the listeners. What can be
// judged from the request alone comes first, without the lock; existence, rights and the final
// size are checked under it.
http_response handle_update_document(service_context& ctx, const http_request& req, const std::string& collection,
                                     const std::string& id) {
    auto who = detail::authenticate(ctx, detail::bearer_token(req, false));
    if (!who) return doc_error(401, "unauthenticated", detail::unauthenticated_message);
    if (req.body.size() > max_body_bytes) return doc_error(400, "invalid-argument", detail::body_too_large_message);
    json body;
    try {
        body = parse_json_body(req.body);
    } catch (const api_error& e) {
        return doc_error(e.status, e.code, e.what());
    }
    if (!body.is_object() || !body.contains("data") || !body["data"].is_object())
        return doc_error(400, "invalid-argument", "The body must be {\"data\": {...}}.");
    const json& fields = body["data"];
    // The id and the creation stamps are fixed once a document exists, so a write that names one
    // of them is refused as a whole instead of having the field dropped.
    for (const auto& [key, value] : fields.items()) {
        if (key.empty()) return doc_error(400, "invalid-argument", "A field name may not be empty.");
        if (key == "id" || key == "created" || key == "createdBy")
            return doc_error(400, "invalid-argument", "The field '" + key + "' may not be written.");
    }
    // The field may be left out, and the stored value then stays. When it is sent, it must name
    // the caller, also for an admin.
    if (fields.contains("updatedBy") && fields["updatedBy"] != who->uid)
        return doc_error(403, "permission-denied", "updatedBy must be the signed-in account.");

    // Held until after the publish. Two updates can then not both start from the same old document
    // and lose one change, and listeners get the changes in the order in which they were stored.
    std::lock_guard lock(ctx.db.mutex());
    // Tested before the lookup, so the answer for other collections is the same whether or not the
    // document exists.
    if (collection != "facilities") return doc_error(403, "permission-denied", detail::denied_message);
    auto stored = ctx.db.get_doc(collection, id);
    if (!stored) return doc_error(404, "not-found", "No document to update: " + collection + "/" + id);
    if (!can_update(ctx.db, *who, collection, *stored, fields))
        return doc_error(403, "permission-denied", detail::denied_message);
    json next = *stored;
    // Merges at the top level only. With {"a": {"x": 1, "y": 2}} stored, sending {"a": {"x": 3}}
    // leaves {"a": {"x": 3}}, and `y` is gone. A null is stored as a value and does not remove the
    // field.
    for (const auto& [key, value] : fields.items()) next[key] = value;
    // The merged document is measured, because many small writes can make it grow past the limit
    // although each body is small.
    if (auto size = to_json_text(next).size(); size > max_document_bytes)
        return doc_error(400, "invalid-argument",
                         "The document would be larger than 1 MiB (" + std::to_string(size) + " bytes).");
    ctx.db.put_doc(collection, id, next);
    ctx.hub.publish(collection, id, next);
    // Returns the fields as they were sent, not the whole merged document.
    return json_response(200, json{{"id", id}, {"data", fields}});
}

// Sends the current document as the first event and then keeps the stream open for changes. Errors
// at the start are also sent as an event, in a reply without a stream, so the client reads them
// the same way as later ones.
http_response handle_listen(service_context& ctx, const http_request& req, const std::string& collection,
                            const std::string& id) {
    http_response res;
    res.content_type = "text/event-stream";
    res.set_header("Cache-Control", "no-cache");
    std::string token = detail::bearer_token(req, false);
    // A browser's EventSource cannot set request headers, so the token may come in the query
    // instead.
    if (token.empty()) token = req.param("token");
    auto who = detail::authenticate(ctx, token);
    if (!who) {
        res.body = sse_event("error", detail::error_json("unauthenticated", detail::unauthenticated_message).dump());
        return res;
    }
    // Held from reading the document until the subscription is added. A change in between would
    // otherwise be missing from both the first snapshot and the stream.
    std::lock_guard lock(ctx.db.mutex());
    auto data = ctx.db.get_doc(collection, id);
    if (!can_read(ctx.db, *who, collection, id, data)) {
        res.body = sse_event("error", detail::error_json("permission-denied", detail::denied_message).dump());
        return res;
    }
    res.body = sse_event("snapshot", snapshot_json(id, data).dump());
    auto sub = std::make_shared<subscription>();
    // The callbacks are stored inside the subscription itself. Capturing the shared pointer in
    // them would make it own itself and it would never be freed, so they hold a plain pointer.
    subscription* self = sub.get();
    // The caller is checked again before every delivery and at every keep-alive: an expired token,
    // a removed account, a new password or lost rights end the stream with its error event.
    auto still_signed_in = [self, &ctx, token]() -> std::optional<caller> {
        auto now = detail::authenticate(ctx, token);
        if (!now)
            self->push(sse_event("error", detail::error_json("unauthenticated", detail::unauthenticated_message).dump()),
                       true);
        return now;
    };
    enum verdict { unauthenticated = 0, denied = 1, readable = 2 };
    sub->on_change = [self, &ctx, token, collection, id](const std::optional<json>& next, const event_text& snapshot,
                                                          delivery_memo& memo) {
        // Listeners with the same token share one check per delivery: emplace adds an entry only
        // for a token not seen yet, and `fresh` tells whether it did. The verdict also depends on
        // this document and its new content, so a memo must not be reused for another change.
        auto [it, fresh] = memo.verdicts.emplace(token, unauthenticated);
        if (fresh) {
            auto now = detail::authenticate(ctx, token);
            // Rights are judged on the new content, so a document moved to a workspace the caller
            // is not in ends the stream instead of showing the move.
            it->second = !now ? unauthenticated : can_read(ctx.db, *now, collection, id, next) ? readable : denied;
        }
        if (it->second == unauthenticated)
            self->push(sse_event("error", detail::error_json("unauthenticated", detail::unauthenticated_message).dump()),
                       true);
        else if (it->second == denied)
            self->push(sse_event("error", detail::error_json("permission-denied", detail::denied_message).dump()), true);
        else
            self->push_snapshot(snapshot);
    };
    sub->on_idle = [still_signed_in] { still_signed_in(); };
    // Comes after both callbacks are set, since a change can reach the subscription once the hub
    // knows it.
    ctx.hub.add(collection, id, sub);
    res.stream = sub;
    return res;
}

// ---------- functions ----------

http_response handle_callable(service_context& ctx, const http_request& req, const std::string& name) {
    // getDocs is the only function, and an unknown name is answered before the token is looked at.
    if (name != "getDocs") return detail::callable_error(404, "NOT_FOUND", "No function named '" + name + "'.");
    auto who = detail::authenticate(ctx, detail::bearer_token(req, false));
    if (!who) return detail::callable_error(401, "UNAUTHENTICATED", detail::unauthenticated_message);
    if (req.body.size() > max_body_bytes)
        return detail::callable_error(400, "INVALID_ARGUMENT", detail::body_too_large_message);
    try {
        json body = parse_json_body(req.body);
        if (!body.is_object() || !body.contains("data"))
            return detail::callable_error(400, "INVALID_ARGUMENT", "The body must be {\"data\": ...}.");
        auto request = parse_getdocs(body["data"]);
        // The query is judged by its constraints before it runs, so a refused one reads no
        // documents.
        if (!can_list(ctx.db, *who, request))
            return detail::callable_error(403, "PERMISSION_DENIED", detail::denied_message);
        http_response res;
        // run_getdocs gives JSON text already, so it is put between the braces as it is rather
        // than parsed and written out again.
        res.body = "{\"result\":" + run_getdocs(ctx.db, request) + "}";
        return res;
    } catch (const api_error& e) {
        // The status of the error is kept, but its own code is replaced by the one name this
        // format uses here.
        return detail::callable_error(e.status, "INVALID_ARGUMENT", e.what());
    }
}

// ---------- storage ----------

http_response handle_storage_object(service_context& ctx, const http_request& req, const std::string& bucket,
                                    const std::string& name) {
    // There are two ways in: the file's own download token, or an ID token of a user who may read
    // the path. The bucket plays no part in the lookup and is only repeated in the reply.
    if (!is_valid_object_name(name)) return detail::storage_error(400, "Invalid object name.");
    bool media = req.param("alt") == "media";
    std::lock_guard lock(ctx.db.mutex());
    auto file = ctx.db.file(name);
    std::string download_token = req.param("token");
    // The download token opens only the contents; the details of the file need an ID token. The
    // lengths are compared first because sodium_memcmp reads the same number of bytes from both,
    // and it takes equally long wherever they differ.
    bool by_download_token = media && !download_token.empty() && file &&
                             download_token.size() == file->download_token.size() &&
                             sodium_memcmp(download_token.data(), file->download_token.data(), download_token.size()) == 0;
    if (!by_download_token) {
        auto who = detail::authenticate(ctx, detail::bearer_token(req, true));
        if (!who) {
            // A link with a download token to a file that is gone gets a plain 404, since asking
            // for a sign-in would not help.
            if (media && !download_token.empty() && !file) return detail::storage_error(404, "object not found");
            return detail::storage_error(401, "The request does not have a valid ID token or download token.");
        }
        // Rights are tested before existence, so a user who may not read the path gets 403 whether
        // or not a file is there.
        if (!can_read_file(ctx.db, *who, name)) return detail::storage_error(403, "Permission denied.");
    }
    if (!file) return detail::storage_error(404, "object not found");
    if (media) {
        // The blob name is the hash given at import, so the type has to come from the row; the
        // name on disk has no extension.
        auto res = detail::file_response(req, ctx.options.files_dir + "/" + file->blob,
                                         static_cast<std::uint64_t>(file->size), file->content_type);
        // A 416 reply has no file and keeps its JSON error body without this header.
        if (res.file_path) res.set_header("Content-Disposition", "inline");
        return res;
    }
    return json_response(200, json{{"name", file->path},
                                   {"bucket", bucket},
                                   {"generation", std::to_string(file->generation)},
                                   {"metageneration", "1"},
                                   {"contentType", file->content_type},
                                   {"timeCreated", iso_time(file->created)},
                                   {"updated", iso_time(file->updated)},
                                   {"storageClass", "STANDARD"},
                                   {"size", std::to_string(file->size)},
                                   {"etag", file->blob.substr(0, 16)},
                                   {"contentEncoding", "identity"},
                                   {"contentDisposition", "inline"},
                                   {"downloadTokens", file->download_token}});
}

http_response handle_static(service_context& ctx, const http_request& req, const std::string& rel_in) {
    std::string rel = rel_in;
    if (rel.empty() || rel.back() == '/') rel += "index.html";
    if (!is_valid_object_name(rel)) return doc_error(400, "invalid-argument", "Invalid path.");
    // Looks at the first character of each segment, so ".x" and "a/.x/b" are answered as if they
    // did not exist.
    for (std::size_t start = 0; start < rel.size();) {
        if (rel[start] == '.') return doc_error(404, "not-found", "No such file: /static/" + rel_in);
        auto slash = rel.find('/', start);
        start = slash == std::string::npos ? rel.size() : slash + 1;
    }
    std::error_code ec;
    // Both paths are resolved, links included, and then compared part by part. A link that leads
    // out of the folder is refused, and "/srv/static2" does not pass for "/srv/static", as it
    // would if only the text were compared.
    fs::path root = fs::weakly_canonical(ctx.options.static_dir, ec);
    fs::path target = fs::weakly_canonical(root / rel, ec);
    auto mismatch = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (ec || mismatch.first != root.end() || !fs::is_regular_file(target, ec))
        return doc_error(404, "not-found", "No such file: /static/" + rel_in);
    auto size = fs::file_size(target, ec);
    if (ec) return doc_error(404, "not-found", "No such file: /static/" + rel_in);
    // The type follows the requested name, not the name of the file that a link may lead to.
    return detail::file_response(req, target.string(), size, detail::content_type_for(rel));
}

// ---------- the fonts service stand-in ----------

// The listing of the web-font families kept in static/fonts/families.json (written by the demo
// seed from a Debian font package): [{"family", "version", "files": {variant: path below
// static/fonts/}}]. Answers like the fonts service: {"items": [...]} for the asked family, files as
// absolute URLs of this service.
http_response handle_font_listing(service_context& ctx, const http_request& req) {
    if (req.param("key").empty()) return detail::storage_error(400, "API key not valid. Please pass a valid API key.");
    const std::string family = req.param("family");
    json families = json::array();
    std::error_code ec;
    fs::path listing = fs::path(ctx.options.static_dir) / "fonts" / "families.json";
    if (fs::is_regular_file(listing, ec)) {
        std::ifstream in(listing, std::ios::binary);
        // Parsing without exceptions gives a discarded value for broken text. That is no array, so
        // it ends in the same 500 as a wrong list, while a missing listing leaves `families` empty
        // and gives an empty answer.
        families = json::parse(in, nullptr, false);
        if (!families.is_array()) return doc_error(500, "internal", "fonts/families.json is not a list");
    }
    // The host name was checked to be a loopback name before any handler runs.
    std::string host = req.header("Host");
    json items = json::array();
    for (const auto& entry : families) {
        // Entries of another family or without files are passed over; an entry without a version
        // is kept with an empty one.
        if (!entry.is_object() || entry.value("family", "") != family || !entry.contains("files")) continue;
        json files = json::object();
        for (const auto& [variant, rel] : entry["files"].items()) {
            if (!rel.is_string()) continue;
            // Uses the host and port of the request, so the links work under whichever loopback
            // name and port the page used.
            files[variant] = "http://" + host + "/static/fonts/" + rel.get<std::string>();
        }
        items.push_back({{"family", family}, {"version", entry.value("version", "")}, {"files", files},
                         {"kind", "webfonts#webfont"}});
    }
    return json_response(200, json{{"kind", "webfonts#webfontList"}, {"items", items}});
}

// ---------- the router with CORS ----------

bool is_loopback_host(const std::string& host) {
    // The whole string must match, so "localhost:8080" passes while "localhostx" and an empty Host
    // header do not. Upper and lower case are treated alike.
    static const std::regex loopback(R"(^(127\.0\.0\.1|localhost|\[::1\])(:[0-9]{1,5})?$)", std::regex::icase);
    return std::regex_match(host, loopback);
}

// The entry point for each request. The order is Host, then Origin, then preflight or routing; the
// CORS headers come last, so error replies from the handlers carry them too.
http_response handle_request(service_context& ctx, const http_request& req) {
    // Only loopback names: a page of any other site that a DNS name was pointed here for sends its
    // own name, and is turned away before anything is read or changed.
    if (!is_loopback_host(req.header("Host")))
        return doc_error(403, "permission-denied", "Host not allowed: localcloud serves loopback names only.");
    std::string origin = req.header("Origin");
    // Requests without an Origin, such as those of command line tools, go on to the router but get
    // no CORS headers.
    bool cors = detail::origin_allowed(ctx, origin);
    // A browser sends the page's origin with every cross-site request that can have an effect, even
    // the "simple" ones that need no preflight: refuse those of other sites before handling them.
    if (!origin.empty() && !cors) return doc_error(403, "permission-denied", "Origin not allowed.");
    http_response res;
    if (req.method == "OPTIONS") {
        // Foreign origins were refused above, so this meets only an OPTIONS request that has no
        // Origin and is thus no preflight.
        if (!cors) return doc_error(403, "permission-denied", "Origin not allowed.");
        res.status = 204;
        res.content_type.clear();
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PATCH, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", detail::allowed_headers);
        res.set_header("Access-Control-Max-Age", "600");
    } else {
        // Exceptions become replies here instead of leaving the function, so the page still gets
        // the CORS headers it needs to read the error.
        try {
            res = detail::route(ctx, req);
        } catch (const api_error& e) {
            res = doc_error(e.status, e.code, e.what());
        } catch (const std::exception& e) {
            res = doc_error(500, "internal", std::string("Internal error: ") + e.what());
        }
    }
    apply_cors(ctx, origin, res);
    return res;
}

// Repeats the one origin that asked instead of a wildcard. The reply then differs by origin, and
// `Vary` tells caches to keep such replies apart. The last header lets page scripts read the range
// and length headers, which browsers otherwise hide from them in part.
void apply_cors(const service_context& ctx, const std::string& origin, http_response& res) {
    if (!detail::origin_allowed(ctx, origin)) return;
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Vary", "Origin");
    res.set_header("Access-Control-Expose-Headers", "Content-Length, Content-Range, Content-Type, Accept-Ranges");
}

}  // namespace localcloud
