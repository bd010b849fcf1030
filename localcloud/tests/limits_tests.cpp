// Limits on what a request may carry: nesting depth, sizes.
#include "support.hpp"

using namespace localcloud;
using namespace localcloud::testing;

namespace {

const std::string sign_in_path = "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword";
const std::string call_path = "/test-project/us-central1/getDocs";

std::string nested(std::size_t levels, char open = '[') {
    char close = open == '[' ? ']' : '}';
    std::string inner = open == '[' ? "1" : "";
    std::string text;
    text.reserve(levels * 8);
    for (std::size_t i = 0; i < levels; ++i) text += open == '[' ? "[" : "{\"a\":";
    text += open == '[' ? inner : "1";
    for (std::size_t i = 0; i < levels; ++i) text += close;
    return text;
}

struct limits : ::testing::Test {
    fixture f;
    void SetUp() override {
        seed_world(f);
        upsert_user(f.ctx, "alice@example.test", "right-password", false, "alice");
    }
};

struct nesting_case {
    const char* name;
    std::string method;
    std::string path;
    std::string body;
    bool token;
};

TEST_F(limits, bodies_nested_too_deeply_are_refused_before_parsing) {
    const nesting_case cases[] = {
        {"getDocs value nested 20 000 levels", "POST", call_path,
         R"({"data":{"collection":"facilities","constraints":[{"field":"x","op":"==","value":)" + nested(20000) + "}]}}",
         true},
        {"getDocs body of 100 000 open brackets", "POST", call_path, std::string(100000, '['), true},
        {"update nested 30 000 levels", "PATCH", "/v1/documents/facilities/fac-a",
         R"({"data":{"companyName":)" + nested(30000, '{') + "}}", true},
        {"update nested 65 levels", "PATCH", "/v1/documents/facilities/fac-a",
         R"({"data":{"companyName":)" + nested(63) + "}}", true},
        {"sign-in nested 50 000 levels", "POST", sign_in_path, R"({"email":)" + nested(50000) + "}", false},
        {"refresh nested 50 000 levels", "POST", "/securetoken.googleapis.com/v1/token", nested(50000, '{'), false},
    };
    for (const auto& c : cases) {
        auto r = f.call(c.method, c.path, c.body, c.token ? f.token_for("alice") : "");
        EXPECT_EQ(r.status, 400) << c.name << ": " << r.body.substr(0, 200);
        EXPECT_NE(r.body.find("nested"), std::string::npos) << c.name << ": " << r.body.substr(0, 200);
    }
    EXPECT_EQ((*f.db.get_doc("facilities", "fac-a"))["companyName"], "Old");
}

TEST_F(limits, nesting_within_the_limit_and_brackets_inside_texts_are_accepted) {
    auto deep = f.call("PATCH", "/v1/documents/facilities/fac-a",
                       R"({"data":{"companyName":)" + nested(60) + "}}", f.token_for("alice"));
    EXPECT_EQ(deep.status, 200) << deep.body;
    std::string brackets = std::string(5000, '[') + "\\\"" + std::string(5000, '{');
    auto text = f.call("PATCH", "/v1/documents/facilities/fac-a",
                       R"({"data":{"companyName":")" + brackets + "\"}}", f.token_for("alice"));
    EXPECT_EQ(text.status, 200) << text.body.substr(0, 200);
}

TEST_F(limits, a_token_whose_parts_are_nested_too_deeply_is_refused) {
    for (const std::string& part : {nested(100000), nested(50000, '{')}) {
        std::string header = base64url_encode(part);
        std::string token = header + "." + base64url_encode(R"({"sub":"alice"})") + ".c2ln";
        auto r = f.call("GET", "/v1/documents/facilities/fac-a", "", token);
        EXPECT_EQ(r.status, 401) << r.body;
        token = base64url_encode(R"({"alg":"HS256"})") + "." + header + ".c2ln";
        r = f.call("GET", "/v1/documents/facilities/fac-a", "", token);
        EXPECT_EQ(r.status, 401) << r.body;
    }
}

}  // namespace
