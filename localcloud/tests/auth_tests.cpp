/*
 * Drives sign-in, lookup, refresh, password reset and token checks through whole HTTP calls, and
 * looks into the database or the signer where the answer alone does not prove enough. auth_fixture
 * creates an operator and an administrator before each test, and time is moved by advance_ms, so
 * expiry and lockout need no waiting. Hand-signed tokens test the claims one by one. The last
 * tests start many threads at once to check the lockout count and the limit on parallel password
 * hashing.
 */
#include <functional>
#include <latch>
#include <thread>
#include <vector>

#include "support.hpp"
#include "token.hpp"

using namespace localcloud;
using namespace localcloud::testing;

namespace {

const std::string sign_in_path = "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword";
const std::string lookup_path = "/identitytoolkit.googleapis.com/v1/accounts:lookup";
const std::string oob_path = "/identitytoolkit.googleapis.com/v1/accounts:sendOobCode";
const std::string auth_uri_path = "/identitytoolkit.googleapis.com/v1/accounts:createAuthUri";
// Takes a form-encoded body, unlike the sign-in, lookup, reset and createAuthUri calls, which send
// JSON.
const std::string refresh_path = "/securetoken.googleapis.com/v1/token";

// Throws when the answer has no error text, so a success where a refusal is expected fails the
// test.
std::string auth_message(const http_response& r) { return body_of(r)["error"]["message"].get<std::string>(); }

// The operator is added with a capital letter in the address while the tests sign in with small
// letters, so they also rely on addresses being normalised.
struct auth_fixture : ::testing::Test {
    fixture f;
    std::string op_uid, admin_uid;
    void SetUp() override {
        op_uid = upsert_user(f.ctx, "Operator@Example.test", "right-password", false);
        admin_uid = upsert_user(f.ctx, "admin@example.test", "admin-password", true);
    }
    http_response sign_in(const json& body) { return f.call("POST", sign_in_path + "?key=k", body.dump()); }
};

TEST_F(auth_fixture, sign_in_returns_a_signed_token_that_carries_the_account) {
    auto r = sign_in({{"email", "operator@example.test"}, {"password", "right-password"}, {"returnSecureToken", true}});
    ASSERT_EQ(r.status, 200) << r.body;
    auto b = body_of(r);
    EXPECT_EQ(b["localId"], op_uid);
    EXPECT_EQ(b["email"], "operator@example.test");
    EXPECT_EQ(b["expiresIn"], "3600");
    EXPECT_FALSE(b["refreshToken"].get<std::string>().empty());
    // The test clock counts milliseconds and tokens count seconds, hence the division by 1000 here
    // and below.
    auto v = f.ctx.signer.verify(b["idToken"], f.now->load() / 1000);
    ASSERT_EQ(v.status, token_check::valid);
    EXPECT_EQ(v.claims.uid, op_uid);
    EXPECT_FALSE(v.claims.admin);
    EXPECT_EQ(v.claims.expires - v.claims.issued_at, 3600);
}

TEST_F(auth_fixture, only_administrators_get_the_admin_claim) {
    auto admin = body_of(sign_in({{"email", "admin@example.test"}, {"password", "admin-password"}}));
    // Decodes the middle part of the token directly, to show that the claim itself is in the
    // payload. For "aaa.bbb.ccc" the dots are at 3 and 7, so the substring starts at 4 and has 7 -
    // 3 - 1 = 3 characters.
    auto payload = json::parse(*base64url_decode(admin["idToken"].get<std::string>().substr(
        admin["idToken"].get<std::string>().find('.') + 1,
        admin["idToken"].get<std::string>().rfind('.') - admin["idToken"].get<std::string>().find('.') - 1)));
    EXPECT_EQ(payload["admin"], true);
    auto op = body_of(sign_in({{"email", "operator@example.test"}, {"password", "right-password"}}));
    auto v = f.ctx.signer.verify(op["idToken"], f.now->load() / 1000);
    EXPECT_FALSE(v.claims.admin);
}

// One refused sign-in: name labels a failing check, code is the exact message expected.
struct sign_in_case {
    const char* name;
    json body;
    const char* code;
};

// A wrong password and an unknown address must give the same code, so the answer does not tell
// whether an account exists. A password that is not text counts as missing.
TEST_F(auth_fixture, sign_in_failures_answer_the_codes_the_client_maps) {
    const sign_in_case cases[] = {
        {"wrong password", {{"email", "operator@example.test"}, {"password", "nope-nope"}}, "INVALID_LOGIN_CREDENTIALS"},
        {"unknown e-mail", {{"email", "ghost@example.test"}, {"password", "whatever"}}, "INVALID_LOGIN_CREDENTIALS"},
        {"malformed e-mail", {{"email", "not-an-address"}, {"password", "x"}}, "INVALID_EMAIL"},
        {"no dot in domain", {{"email", "a@b"}, {"password", "x"}}, "INVALID_EMAIL"},
        {"empty e-mail", {{"email", ""}, {"password", "x"}}, "MISSING_EMAIL"},
        {"absent e-mail", {{"password", "x"}}, "MISSING_EMAIL"},
        {"empty password", {{"email", "operator@example.test"}, {"password", ""}}, "MISSING_PASSWORD"},
        {"password not text", {{"email", "operator@example.test"}, {"password", 12345}}, "MISSING_PASSWORD"},
    };
    for (const auto& c : cases) {
        auto r = sign_in(c.body);
        EXPECT_EQ(r.status, 400) << c.name;
        EXPECT_EQ(auth_message(r), c.code) << c.name;
        EXPECT_EQ(body_of(r)["error"]["code"], 400) << c.name;
        // The code is expected in two places of the error body, in message and in the first entry
        // of errors.
        EXPECT_EQ(body_of(r)["error"]["errors"][0]["message"], c.code) << c.name;
    }
}

TEST_F(auth_fixture, malformed_json_is_refused_without_touching_accounts) {
    // Covers cut-off text, an empty body, and valid JSON that is not an object. 1e999 is correct
    // JSON syntax but too large for a double.
    for (const char* body : {"{", "[1,2]", "", "{\"email\": \"a\"", "null", "{\"email\": 1e999}"}) {
        auto r = f.call("POST", sign_in_path, body);
        EXPECT_EQ(r.status, 400) << body;
        // rfind(text, 0) looks at position 0 only, so a result of 0 means that the message starts
        // with text; what follows is left open.
        EXPECT_EQ(auth_message(r).rfind("INVALID_ARGUMENT", 0), 0u) << body;
    }
    // A body that cannot be read must not count as a failed attempt against the account.
    EXPECT_EQ(f.db.user_by_uid(op_uid)->failed_count, 0);
}

// Five wrong passwords still get the ordinary refusal; the sixth attempt is refused even with the
// right password, which shows that the lock is tested and not the password.
TEST_F(auth_fixture, repeated_failures_lock_the_account_until_the_lock_ends) {
    const json bad = {{"email", "operator@example.test"}, {"password", "wrong-wrong"}};
    const json good = {{"email", "operator@example.test"}, {"password", "right-password"}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(auth_message(sign_in(bad)), "INVALID_LOGIN_CREDENTIALS") << i;
    auto locked = sign_in(good);
    EXPECT_EQ(locked.status, 400);
    EXPECT_EQ(auth_message(locked).rfind("TOO_MANY_ATTEMPTS_TRY_LATER : ", 0), 0u) << auth_message(locked);
    // Another account is not affected.
    EXPECT_EQ(sign_in({{"email", "admin@example.test"}, {"password", "admin-password"}}).status, 200);
    // 300001 ms, just past five minutes. The same password must then work without any other reset.
    f.advance_ms(5 * 60 * 1000 + 1);
    EXPECT_EQ(sign_in(good).status, 200);
}

// Four failures twice make eight, more than the five that lock an account. The second success is
// possible only if the first one set the count back to 0.
TEST_F(auth_fixture, a_success_resets_the_failure_count) {
    const json bad = {{"email", "operator@example.test"}, {"password", "wrong-wrong"}};
    const json good = {{"email", "operator@example.test"}, {"password", "right-password"}};
    for (int i = 0; i < 4; ++i) sign_in(bad);
    EXPECT_EQ(sign_in(good).status, 200);
    for (int i = 0; i < 4; ++i) sign_in(bad);
    EXPECT_EQ(sign_in(good).status, 200);
}

TEST_F(auth_fixture, passwords_are_stored_as_argon2id_hashes) {
    auto u = f.db.user_by_uid(op_uid);
    // The hash is stored as a text that names its algorithm first, so the prefix proves which one
    // was used.
    EXPECT_EQ(u->password_hash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(u->password_hash.find("right-password"), std::string::npos);
}

TEST_F(auth_fixture, lookup_describes_the_account_and_its_admin_attribute) {
    auto r = f.call("POST", lookup_path, json{{"idToken", f.token_for(admin_uid, true)}}.dump());
    ASSERT_EQ(r.status, 200) << r.body;
    auto user = body_of(r)["users"][0];
    EXPECT_EQ(user["localId"], admin_uid);
    EXPECT_EQ(user["email"], "admin@example.test");
    EXPECT_EQ(user["providerUserInfo"][0]["providerId"], "password");
    // customAttributes is JSON held as text inside the JSON answer, so it is parsed a second time.
    EXPECT_EQ(json::parse(user["customAttributes"].get<std::string>())["admin"], true);
}

// Only the token that is sound but too old gets TOKEN_EXPIRED; the others share INVALID_ID_TOKEN,
// whatever is wrong with them.
TEST_F(auth_fixture, lookup_refuses_expired_and_forged_tokens) {
    std::string expired = f.token_for(op_uid, false, 60);
    // One second past the 60 given to token_for.
    f.advance_ms(61 * 1000);
    token_signer other(std::string(32, 'x'), "test-project");
    // Read after the clock moved, so the tokens below are fresh and fail for their own reason, not
    // for their age.
    std::int64_t s = f.now->load() / 1000;
    // Correct project and times, but signed with a different key of 32 characters, the shortest
    // the signer accepts.
    std::string forged = other.sign({op_uid, "operator@example.test", true, s, s, s + 3600});
    std::string good = f.token_for(op_uid);
    // Header and signature come from a good token and only the payload is exchanged, so the
    // signature no longer fits.
    std::string tampered = good.substr(0, good.find('.') + 1) +
                           base64url_encode(R"({"sub":"x","aud":"test-project","iat":1,"exp":99999999999,"admin":true})") +
                           good.substr(good.rfind('.'));
    // Signed with the right secret, so the signature passes and the refusal must come from the
    // audience and issuer.
    std::string wrong_project = token_signer(test_secret(), "other").sign({op_uid, "", false, s, s, s + 3600});
    const std::pair<const char*, std::string> cases[] = {
        {"expired", expired}, {"forged", forged}, {"tampered payload", tampered}, {"other project", wrong_project},
        {"garbage", "abc.def"}, {"empty", ""}};
    for (const auto& [name, token] : cases) {
        auto r = f.call("POST", lookup_path, json{{"idToken", token}}.dump());
        EXPECT_EQ(r.status, 400) << name;
        EXPECT_EQ(auth_message(r), std::string(name) == std::string("expired") ? "TOKEN_EXPIRED" : "INVALID_ID_TOKEN")
            << name;
    }
}

TEST_F(auth_fixture, refresh_gives_a_fresh_token_with_the_current_admin_flag) {
    auto signed_in = body_of(sign_in({{"email", "operator@example.test"}, {"password", "right-password"}}));
    // The password is the same as before, so this change must leave the refresh token working;
    // compare a_new_password_revokes_the_old_sessions.
    upsert_user(f.ctx, "operator@example.test", "right-password", true);  // promoted meanwhile
    // Two hours outlast the 3600 seconds of the first ID token, while the refresh token is still
    // accepted.
    f.advance_ms(2 * 3600 * 1000);
    auto r = f.call("POST", refresh_path + "?key=k",
                    "grant_type=refresh_token&refresh_token=" + signed_in["refreshToken"].get<std::string>());
    ASSERT_EQ(r.status, 200) << r.body;
    auto b = body_of(r);
    EXPECT_EQ(b["user_id"], op_uid);
    EXPECT_EQ(b["expires_in"], "3600");
    auto v = f.ctx.signer.verify(b["id_token"], f.now->load() / 1000);
    EXPECT_EQ(v.status, token_check::valid);
    // The flag must come from the account as it is now, since the session began without it.
    EXPECT_TRUE(v.claims.admin);
}

// Three separate refusals: a token nobody was given, no token at all, and a grant type other than
// refresh_token.
TEST_F(auth_fixture, refresh_refuses_unknown_tokens) {
    EXPECT_EQ(auth_message(f.call("POST", refresh_path, "grant_type=refresh_token&refresh_token=made-up")),
              "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(auth_message(f.call("POST", refresh_path, "grant_type=refresh_token")), "MISSING_REFRESH_TOKEN");
    EXPECT_EQ(auth_message(f.call("POST", refresh_path, "grant_type=password")), "INVALID_GRANT_TYPE");
}

TEST_F(auth_fixture, password_reset_goes_to_the_outbox_only_for_known_accounts) {
    auto r = f.call("POST", oob_path, json{{"requestType", "PASSWORD_RESET"}, {"email", "Operator@example.test"}}.dump());
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(body_of(r)["email"], "operator@example.test");
    auto box = f.db.outbox();
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].email, "operator@example.test");
    EXPECT_EQ(box[0].request_type, "PASSWORD_RESET");
    // The link must carry the code, since the message is of no use without it.
    EXPECT_NE(box[0].link.find(box[0].oob_code), std::string::npos);

    const std::pair<json, const char*> failures[] = {
        {{{"requestType", "PASSWORD_RESET"}, {"email", "ghost@example.test"}}, "EMAIL_NOT_FOUND"},
        {{{"requestType", "PASSWORD_RESET"}, {"email", "bad"}}, "INVALID_EMAIL"},
        {{{"requestType", "PASSWORD_RESET"}, {"email", ""}}, "MISSING_EMAIL"},
        {{{"email", "operator@example.test"}}, "MISSING_REQ_TYPE"},
    };
    for (const auto& [body, code] : failures) EXPECT_EQ(auth_message(f.call("POST", oob_path, body.dump())), code) << code;
    // Still the one message from the first request: none of the four refusals may leave a row
    // behind.
    EXPECT_EQ(f.db.outbox().size(), 1u);
}

// An unknown but well-formed address gets an empty list, not an error; only a malformed one is
// refused.
TEST_F(auth_fixture, sign_in_methods_are_listed_for_known_addresses_only) {
    auto known = body_of(f.call("POST", auth_uri_path, json{{"identifier", "operator@example.test"}, {"continueUri", "http://localhost"}}.dump()));
    EXPECT_EQ(known["signinMethods"], json::array({"password"}));
    EXPECT_EQ(known["registered"], true);
    auto unknown = body_of(f.call("POST", auth_uri_path, json{{"identifier", "ghost@example.test"}}.dump()));
    EXPECT_EQ(unknown["signinMethods"], json::array());
    EXPECT_EQ(auth_message(f.call("POST", auth_uri_path, json{{"identifier", "bad"}}.dump())), "INVALID_IDENTIFIER");
}

TEST(accounts, adding_an_account_validates_and_replaces_by_email) {
    fixture f;
    EXPECT_THROW(upsert_user(f.ctx, "bad", "long-enough", false), std::invalid_argument);
    EXPECT_THROW(upsert_user(f.ctx, "a@example.test", "short", false), std::invalid_argument);
    auto uid = upsert_user(f.ctx, "a@example.test", "first-pass", false);
    // The address differs in letter case alone, so this updates the same account and returns the
    // same uid.
    EXPECT_EQ(upsert_user(f.ctx, "A@EXAMPLE.test", "second-pass", true), uid);
    auto u = f.db.user_by_uid(uid);
    EXPECT_TRUE(u->admin);
    // 11 is the length of "second-pass"; a result of 0 means that the password matches the stored
    // hash.
    EXPECT_EQ(crypto_pwhash_str_verify(u->password_hash.c_str(), "second-pass", 11), 0);
    EXPECT_THROW(upsert_user(f.ctx, "b@example.test", "first-pass", false, uid), std::invalid_argument);
}

}  // namespace

namespace {

// A token with any header and payload, signed with the service's own secret: only its claims can be wrong.
std::string signed_token(const json& header, const json& payload) {
    // Built by hand because token_signer::sign always writes a correct header and a full set of
    // claims. The steps must match those of sign(), or the cases would fail on the signature
    // instead of on the claim under test.
    std::string input = base64url_encode(header.dump()) + "." + base64url_encode(payload.dump());
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    std::string key = test_secret();
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    crypto_auth_hmacsha256_final(&st, mac);
    return input + "." + base64url_encode(std::string(reinterpret_cast<char*>(mac), sizeof mac));
}

// change edits a fresh header and payload in place, so each case differs from a valid token in one
// point.
struct claim_case {
    const char* name;
    std::function<void(json& header, json& payload)> change;
};

// An unchanged token is accepted first; after that, a refusal in the table can only come from the
// one change made. Each token is tried on a document read and on the lookup call.
TEST_F(auth_fixture, every_claim_of_a_well_signed_token_is_checked) {
    seed_world(f);
    // Makes the operator a member of the workspace, so that access rights do not cause a refusal.
    f.put("Workspace", "ws-a", {{"title", "A"}, {"userIds", {op_uid}}});
    std::int64_t s = f.now->load() / 1000;
    auto base = [&] {
        json header = {{"alg", "HS256"}, {"typ", "JWT"}};
        json payload = {{"iss", "https://securetoken.google.com/test-project"},
                        {"aud", "test-project"},
                        {"sub", op_uid},
                        {"user_id", op_uid},
                        {"iat", s},
                        {"auth_time", s},
                        {"exp", s + 3600}};
        return std::make_pair(header, payload);
    };
    {
        auto [h, p] = base();
        auto ok = f.call("GET", "/v1/documents/facilities/fac-a", "", signed_token(h, p));
        ASSERT_EQ(ok.status, 200) << "the unchanged token must pass: " << ok.body;
    }
    // The edges lie close to valid values: 3601 seconds is one more than allowed, and a fraction
    // of half a second makes exp no whole number. The unknown account passes the signer, which
    // only wants sub to be non-empty, and is refused later because no such account exists.
    const claim_case cases[] = {
        {"alg not a text", [](json& h, json&) { h["alg"] = 5; }},
        {"alg null", [](json& h, json&) { h["alg"] = nullptr; }},
        {"alg none", [](json& h, json&) { h["alg"] = "none"; }},
        {"header a list", [](json& h, json&) { h = json::array({"HS256"}); }},
        {"issued in the future", [&](json&, json& p) { p["iat"] = s + 600; }},
        {"not valid before a future time", [&](json&, json& p) { p["nbf"] = s + 600; }},
        {"nbf not a number", [](json&, json& p) { p["nbf"] = "0"; }},
        {"lifetime over an hour", [&](json&, json& p) { p["exp"] = s + 3601; }},
        {"lifetime of a year", [&](json&, json& p) { p["exp"] = s + 365 * 86400; }},
        {"expiry before issue", [&](json&, json& p) { p["exp"] = s - 1; }},
        {"iss missing", [](json&, json& p) { p.erase("iss"); }},
        {"iss of another project", [](json&, json& p) { p["iss"] = "https://securetoken.google.com/other"; }},
        {"iss not a text", [](json&, json& p) { p["iss"] = 1; }},
        {"aud not a text", [](json&, json& p) { p["aud"] = json::array({"test-project"}); }},
        {"sub not a text", [](json&, json& p) { p["sub"] = 7; }},
        {"sub empty", [](json&, json& p) { p["sub"] = ""; }},
        {"iat not a number", [&](json&, json& p) { p["iat"] = std::to_string(s); }},
        {"exp a fraction", [&](json&, json& p) { p["exp"] = static_cast<double>(s) + 0.5; }},
        {"account unknown", [](json&, json& p) { p["sub"] = "ghost"; }},
    };
    for (const auto& c : cases) {
        auto [h, p] = base();
        c.change(h, p);
        std::string token = signed_token(h, p);
        auto r = f.call("GET", "/v1/documents/facilities/fac-a", "", token);
        // The same bad token gives 401 on the document interface but 400 on lookup, which answers
        // in the style of the sign-in calls.
        EXPECT_EQ(r.status, 401) << c.name << ": " << r.body;
        auto l = f.call("POST", lookup_path, json{{"idToken", token}}.dump());
        EXPECT_EQ(l.status, 400) << c.name << ": " << l.body;
    }
}

TEST_F(auth_fixture, a_new_password_revokes_the_old_sessions) {
    auto signed_in = body_of(sign_in({{"email", "operator@example.test"}, {"password", "right-password"}}));
    std::string refresh = signed_in["refreshToken"];
    std::string id_token = signed_in["idToken"];
    f.put("Workspace", "ws-a", {{"title", "A"}, {"userIds", {op_uid}}});
    ASSERT_EQ(f.call("GET", "/v1/documents/Workspace/ws-a", "", id_token).status, 200);

    // Token times are whole seconds, so the password must change in a later second than the one in
    // which the first ID token was issued.
    f.advance_ms(1000);
    upsert_user(f.ctx, "operator@example.test", "a-new-password", false);
    auto r = f.call("POST", refresh_path, "grant_type=refresh_token&refresh_token=" + refresh);
    EXPECT_EQ(auth_message(r), "INVALID_REFRESH_TOKEN");
    // The old ID token is well signed and not yet expired; the changed password alone must end it.
    EXPECT_EQ(f.call("GET", "/v1/documents/Workspace/ws-a", "", id_token).status, 401);

    // The clock is not moved between the new password and this sign-in, so a token issued in the
    // same second as the change must still be accepted.
    auto again = body_of(sign_in({{"email", "operator@example.test"}, {"password", "a-new-password"}}));
    EXPECT_EQ(f.call("GET", "/v1/documents/Workspace/ws-a", "", again["idToken"]).status, 200);
    EXPECT_EQ(f.call("POST", refresh_path, "grant_type=refresh_token&refresh_token=" + again["refreshToken"].get<std::string>())
                  .status,
              200);
}

// A session that was working must stop in every place tried here: a document read, a query, a
// listener and a refresh.
TEST_F(auth_fixture, a_removed_account_reads_nothing_and_refreshes_nothing) {
    auto signed_in = body_of(sign_in({{"email", "operator@example.test"}, {"password", "right-password"}}));
    f.put("Workspace", "ws-a", {{"title", "A"}, {"userIds", {op_uid}}});
    f.put("facilities", "fac-a", {{"title", "L"}, {"workspaceId", "ws-a"}});
    std::string id_token = signed_in["idToken"];
    ASSERT_EQ(f.call("GET", "/v1/documents/Workspace/ws-a", "", id_token).status, 200);
    // Deletes the users row alone. The refresh token's row stays, as the schema does not tie the
    // two tables together, which is why the refresh below ends in USER_NOT_FOUND and not
    // INVALID_REFRESH_TOKEN.
    statement(f.db.handle(), "DELETE FROM users WHERE uid = ?1").bind(1, op_uid).run();

    EXPECT_EQ(f.call("GET", "/v1/documents/Workspace/ws-a", "", id_token).status, 401);
    EXPECT_EQ(f.call("POST", "/test-project/us-central1/getDocs",
                     json{{"data", {{"collection", "facilities"}, {"constraints", {{{"field", "workspaceId"}, {"op", "=="}, {"value", "ws-a"}}}}}}}.dump(),
                     id_token)
                  .status,
              401);
    // The listener takes its token in the address, and the refusal is looked for in the body, not
    // in the status.
    auto listen = f.call("GET", "/v1/listen/Workspace/ws-a?token=" + id_token);
    EXPECT_NE(listen.body.find("unauthenticated"), std::string::npos) << listen.body;
    EXPECT_EQ(auth_message(f.call("POST", refresh_path,
                                  "grant_type=refresh_token&refresh_token=" + signed_in["refreshToken"].get<std::string>())),
              "USER_NOT_FOUND");
}

}  // namespace

namespace {

// If a failure were counted only after its hash was done, many of the 60 guesses could be tested
// before the count reached the limit. Exactly lockout_failures of them may get the ordinary
// refusal; the others must find the account locked.
TEST_F(auth_fixture, parallel_guesses_are_counted_before_they_are_hashed) {
    const std::string bad = json{{"email", "operator@example.test"}, {"password", "wrong-guess"}}.dump();
    constexpr int guesses = 60;
    // Holds each thread until all 60 have arrived, so the requests overlap as much as possible.
    std::latch start(guesses);
    // Sized beforehand, and each thread writes only its own element, so no lock is needed; the
    // results are read after the joins.
    std::vector<std::string> answers(guesses);
    std::vector<std::thread> threads;
    for (int i = 0; i < guesses; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            answers[static_cast<std::size_t>(i)] = auth_message(f.call("POST", sign_in_path, bad));
        });
    for (auto& t : threads) t.join();
    int evaluated = 0;
    for (const auto& a : answers) {
        if (a == "INVALID_LOGIN_CREDENTIALS") ++evaluated;
        else EXPECT_EQ(a.rfind("TOO_MANY_ATTEMPTS_TRY_LATER", 0), 0u) << a;
    }
    EXPECT_EQ(evaluated, f.ctx.options.lockout_failures);
    EXPECT_LE(f.ctx.hash_slots.peak(), f.ctx.options.max_parallel_hashes);
}

// Each thread has an account of its own, so no lockout interferes: odd numbers send the right
// password and expect 200, even ones a wrong one and expect 400. With 24 callers and two slots,
// most have to wait, yet each must get its proper answer.
TEST(password_hashes, only_a_few_run_at_once_and_every_caller_is_answered) {
    fixture f;
    f.ctx.options.max_parallel_hashes = 2;
    constexpr int accounts = 24;
    for (int i = 0; i < accounts; ++i) upsert_user(f.ctx, "user" + std::to_string(i) + "@example.test", "password-" + std::to_string(i), false);
    std::latch start(accounts);
    std::vector<int> statuses(accounts);
    std::vector<std::thread> threads;
    for (int i = 0; i < accounts; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            json body = {{"email", "user" + std::to_string(i) + "@example.test"},
                         {"password", i % 2 ? "password-" + std::to_string(i) : std::string("wrong-guess")}};
            statuses[static_cast<std::size_t>(i)] = f.call("POST", sign_in_path, body.dump()).status;
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < accounts; ++i) EXPECT_EQ(statuses[static_cast<std::size_t>(i)], i % 2 ? 200 : 400) << i;
    EXPECT_LE(f.ctx.hash_slots.peak(), 2);
    // Shows that the hashing really passes through the gate; a peak of 0 would satisfy the upper
    // limit without testing anything.
    EXPECT_GE(f.ctx.hash_slots.peak(), 1);
}

// With a limit of 1, the second enter waits up to 20 ms and gives up with false. It took no slot,
// so one leave() is enough to let the next caller in, and the peak stays at 1.
TEST(password_hashes, a_gate_that_stays_full_answers_busy_instead_of_queueing_for_ever) {
    hash_gate gate;
    ASSERT_TRUE(gate.enter(1, std::chrono::milliseconds(0)));
    EXPECT_FALSE(gate.enter(1, std::chrono::milliseconds(20)));
    gate.leave();
    EXPECT_TRUE(gate.enter(1, std::chrono::milliseconds(0)));
    gate.leave();
    EXPECT_EQ(gate.peak(), 1);
}

}  // namespace
