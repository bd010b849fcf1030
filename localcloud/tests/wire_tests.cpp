// A few tests over real loopback HTTP: lengths, ranges, server-sent events, body limits.
#include <condition_variable>
#include <thread>

#include <httplib.h>

#include "http_server.hpp"
#include "support.hpp"

using namespace localcloud;
using namespace localcloud::testing;

namespace {

struct wire : ::testing::Test {
    fixture f;
    std::unique_ptr<http_server> server;
    std::thread runner;
    int port = 0;
    std::string content;

    void SetUp() override {
        seed_world(f);
        for (int i = 0; i < 1000; ++i) content += static_cast<char>('a' + i % 26);
        std::string blob = sha256_hex(content);
        f.dir.write("files/" + blob, content);
        f.db.put_file({"Workspaces/ws-a/media/videos/v1", blob, static_cast<std::int64_t>(content.size()), "video/mp4",
                       "dl-token", 1, 0, 0});
        server = std::make_unique<http_server>(f.ctx);
        port = server->bind(0);
        runner = std::thread([this] { server->run(); });
    }
    void TearDown() override {
        server->stop();
        runner.join();
    }
    httplib::Client client() {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(30, 0);
        return c;
    }
};

TEST_F(wire, downloads_carry_content_length_and_answer_byte_ranges) {
    auto c = client();
    const std::string path = "/v0/b/bucket/o/Workspaces%2Fws-a%2Fmedia%2Fvideos%2Fv1?alt=media&token=dl-token";
    auto whole = c.Get(path);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->get_header_value("Content-Length"), "1000");
    EXPECT_EQ(whole->get_header_value("Content-Type"), "video/mp4");
    EXPECT_EQ(whole->body, content);

    auto part = c.Get(path, {{"Range", "bytes=100-199"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->get_header_value("Content-Length"), "100");
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 100-199/1000");
    EXPECT_EQ(part->body, content.substr(100, 100));

    auto tail = c.Get(path, {{"Range", "bytes=-10"}});
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->status, 206);
    EXPECT_EQ(tail->body, content.substr(990));

    auto beyond = c.Get(path, {{"Range", "bytes=1000-"}});
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->status, 416);
    EXPECT_EQ(beyond->get_header_value("Content-Range"), "bytes */1000");
}

TEST_F(wire, an_empty_stored_file_is_answered_with_a_zero_length) {
    f.dir.write("files/" + sha256_hex(""), "");
    f.db.put_file({"Workspaces/ws-a/media/pdfs/empty", sha256_hex(""), 0, "application/pdf", "dl-empty", 1, 0, 0});
    auto c = client();
    auto r = c.Get("/v0/b/bucket/o/Workspaces%2Fws-a%2Fmedia%2Fpdfs%2Fempty?alt=media&token=dl-empty");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Length"), "0");
    EXPECT_FALSE(r->has_header("Transfer-Encoding"));
    EXPECT_EQ(r->body, "");
}

TEST_F(wire, a_listen_streams_the_first_snapshot_then_each_change_in_order) {
    std::mutex m;
    std::condition_variable cv;
    std::string received;
    std::atomic<bool> stop{false};
    std::string token = f.token_for("alice");
    std::thread listener([&] {
        auto c = client();
        c.Get(("/v1/listen/facilities/fac-a?token=" + token).c_str(), {{"Origin", "app://localhost"}},
              [&](const httplib::Response& res) {
                  EXPECT_EQ(res.get_header_value("Content-Type"), "text/event-stream");
                  EXPECT_EQ(res.get_header_value("Access-Control-Allow-Origin"), "app://localhost");
                  return true;
              },
              [&](const char* data, size_t len) {
                  std::lock_guard lock(m);
                  received.append(data, len);
                  cv.notify_all();
                  return !stop.load();
              });
    });
    auto count = [&] {
        std::size_t n = 0;
        for (auto p = received.find("event: snapshot"); p != std::string::npos; p = received.find("event: snapshot", p + 1)) ++n;
        return n;
    };
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return count() >= 1; }));
    }
    auto c = client();
    for (const char* v : {"one", "two", "three"}) {
        auto r = c.Patch("/v1/documents/facilities/fac-a", {{"Authorization", "Bearer " + token}},
                         json{{"data", {{"companyName", v}}}}.dump(), "application/json");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    }
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return count() >= 4; })) << received;
        auto p0 = received.find("\"Old\"");
        auto p1 = received.find("\"one\"");
        auto p2 = received.find("\"two\"");
        auto p3 = received.find("\"three\"");
        EXPECT_TRUE(p0 < p1 && p1 < p2 && p2 < p3) << received;
        stop = true;
    }
    // Wake the stream so the receiver sees `stop`; a keep-alive would do it too, later.
    c.Patch("/v1/documents/facilities/fac-a", {{"Authorization", "Bearer " + token}},
            json{{"data", {{"companyName", "four"}}}}.dump(), "application/json");
    listener.join();
}

TEST_F(wire, huge_bodies_are_refused_with_a_json_error_and_nothing_changes) {
    auto c = client();
    std::string huge = R"({"data":{"companyName":")" + std::string(2 * 1024 * 1024, 'x') + "\"}}";
    auto r = c.Patch("/v1/documents/facilities/fac-a",
                     {{"Authorization", "Bearer " + f.token_for("alice")}, {"Origin", "app://localhost"}}, huge,
                     "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(json::parse(r->body)["error"]["code"], "invalid-argument");
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "app://localhost");
    EXPECT_EQ((*f.db.get_doc("facilities", "fac-a"))["companyName"], "Old");
}

TEST_F(wire, unknown_routes_answer_a_json_not_found) {
    auto c = client();
    auto r = c.Get("/nothing/here");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    EXPECT_EQ(json::parse(r->body)["error"]["code"], "not-found");
}

}  // namespace
