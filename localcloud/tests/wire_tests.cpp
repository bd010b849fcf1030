// A few tests over real loopback HTTP: lengths, ranges, server-sent events, body limits.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <thread>

#include <httplib.h>

#include <functional>

#include "http_server.hpp"
#include "support.hpp"

using namespace localcloud;
using namespace localcloud::testing;

namespace {

// The clients below write to sockets the server may close; the server itself never raises SIGPIPE.
const bool sigpipe_ignored = [] {
    // This runs while the program's static objects are set up, before the first test, and applies
    // to the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();

// Runs a real server on its own thread and talks to it over loopback. The tests share the
// fixture's database with the server, so they can check stored data directly after a request.
struct wire : ::testing::Test {
    fixture f;
    std::unique_ptr<http_server> server;
    std::thread runner;
    int port = 0;
    std::string content;

    // All data is written before the server thread starts, so nothing here runs beside a request.
    void SetUp() override {
        seed_world(f);
        // The content repeats the alphabet, so a slice from a wrong offset usually shows: byte 0
        // is 'a' and byte 100 is 'w', since 100 % 26 is 22.
        for (int i = 0; i < 1000; ++i) content += static_cast<char>('a' + i % 26);
        std::string blob = sha256_hex(content);
        f.dir.write("files/" + blob, content);
        f.db.put_file({"Workspaces/ws-a/media/videos/v1", blob, static_cast<std::int64_t>(content.size()), "video/mp4",
                       "dl-token", 1, 0, 0});
        server = std::make_unique<http_server>(f.ctx);
        // Port 0 lets the system choose a free port, so tests can run side by side. The real
        // number is needed before any client can be made.
        port = server->bind(0);
        runner = std::thread([this] { server->run(); });
    }
    // run() has to return before the join can finish, so stop() comes first. Destroying the thread
    // object without joining it would end the whole process.
    void TearDown() override {
        server->stop();
        runner.join();
    }
    httplib::Client client() {
        httplib::Client c("127.0.0.1", port);
        // A server that doesn't answer makes the test fail after 30 seconds instead of hanging.
        c.set_read_timeout(30, 0);
        return c;
    }
};

TEST_F(wire, downloads_carry_content_length_and_answer_byte_ranges) {
    auto c = client();
    // The slashes in the object name are sent as %2F, so this also covers the decoding that the
    // direct handler tests skip.
    const std::string path = "/v0/b/bucket/o/Workspaces%2Fws-a%2Fmedia%2Fvideos%2Fv1?alt=media&token=dl-token";
    auto whole = c.Get(path);
    // The result is empty when the exchange itself failed, so it has to be checked before it is
    // dereferenced.
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->get_header_value("Content-Length"), "1000");
    EXPECT_EQ(whole->get_header_value("Content-Type"), "video/mp4");
    EXPECT_EQ(whole->body, content);

    // The range is inclusive: 100-199 is 100 bytes, the same as substr(100, 100).
    auto part = c.Get(path, {{"Range", "bytes=100-199"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->get_header_value("Content-Length"), "100");
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 100-199/1000");
    EXPECT_EQ(part->body, content.substr(100, 100));

    // A suffix range counts from the end, so the last 10 of 1000 bytes start at offset 990.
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
    // Empty content has a hash like any other, so the blob file exists and is merely zero bytes
    // long.
    f.dir.write("files/" + sha256_hex(""), "");
    f.db.put_file({"Workspaces/ws-a/media/pdfs/empty", sha256_hex(""), 0, "application/pdf", "dl-empty", 1, 0, 0});
    auto c = client();
    auto r = c.Get("/v0/b/bucket/o/Workspaces%2Fws-a%2Fmedia%2Fpdfs%2Fempty?alt=media&token=dl-empty");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Length"), "0");
    // The length must be stated even when it is zero. Without it the client could not tell an
    // empty body from one still to come.
    EXPECT_FALSE(r->has_header("Transfer-Encoding"));
    EXPECT_EQ(r->body, "");
}

// One thread holds the stream open and collects its text while the test thread changes the
// document. The mutex guards `received`, and the condition variable wakes the test thread after
// each piece.
TEST_F(wire, a_listen_streams_the_first_snapshot_then_each_change_in_order) {
    std::mutex m;
    std::condition_variable cv;
    std::string received;
    std::atomic<bool> stop{false};
    std::string token = f.token_for("alice");
    std::thread listener([&] {
        auto c = client();
        // This call blocks for as long as the stream lasts, which is why it has its own thread. It
        // ends when the content callback returns false.
        c.Get(("/v1/listen/facilities/fac-a?token=" + token).c_str(), {{"Origin", "app://localhost"}},
              [&](const httplib::Response& res) {
                  EXPECT_EQ(res.get_header_value("Content-Type"), "text/event-stream");
                  EXPECT_EQ(res.get_header_value("Access-Control-Allow-Origin"), "app://localhost");
                  return true;
              },
              [&](const char* data, size_t len) {
                  // A piece may hold part of an event or several events, so the text is appended
                  // and searched as a whole.
                  std::lock_guard lock(m);
                  received.append(data, len);
                  cv.notify_all();
                  return !stop.load();
              });
    });
    // Reads `received` without locking, so it may be called only with the mutex held, as the wait
    // conditions do.
    auto count = [&] {
        std::size_t n = 0;
        for (auto p = received.find("event: snapshot"); p != std::string::npos; p = received.find("event: snapshot", p + 1)) ++n;
        return n;
    };
    {
        std::unique_lock lock(m);
        // The first snapshot has to arrive before the first change is sent. Otherwise it could
        // already contain "one", and "Old" would not appear at all.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return count() >= 1; }));
    }
    auto c = client();
    // Each change is answered before the next is sent, which fixes the order the stream has to
    // follow.
    for (const char* v : {"one", "two", "three"}) {
        auto r = c.Patch("/v1/documents/facilities/fac-a", {{"Authorization", "Bearer " + token}},
                         json{{"data", {{"companyName", v}}}}.dump(), "application/json");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    }
    {
        std::unique_lock lock(m);
        // Four snapshots are expected: the state at the start and one for each of the three
        // changes.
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
    // The listener uses the mutex, the text and the flag on this stack, so it has to end before
    // they go out of scope.
    listener.join();
}

TEST_F(wire, huge_bodies_are_refused_with_a_json_error_and_nothing_changes) {
    auto c = client();
    // The 2 MiB value is well over the 1 MiB body limit, and the body is otherwise a valid change,
    // so only its size can cause the refusal.
    std::string huge = R"({"data":{"companyName":")" + std::string(2 * 1024 * 1024, 'x') + "\"}}";
    auto r = c.Patch("/v1/documents/facilities/fac-a",
                     {{"Authorization", "Bearer " + f.token_for("alice")}, {"Origin", "app://localhost"}}, huge,
                     "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(json::parse(r->body)["error"]["code"], "invalid-argument");
    // The error carries the cross-origin header too. Without it a browser would hide the error
    // from the page that sent the request.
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

// A plain socket to the server, for clients that misbehave or come in the thousands.
struct raw_socket {
    // The destructor closes the descriptor, so the object is its only owner.
    int fd = -1;
    // Everything read so far, headers and bodies together, in the order it arrived. Nothing is
    // removed, so tests can search the whole exchange.
    std::string received;
    bool closed = false;
    explicit raw_socket(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // Port and address have to be in network byte order.
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("cannot connect");
    }
    ~raw_socket() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor twice, so copying is off and the tests keep these
    // objects behind unique_ptr.
    raw_socket(const raw_socket&) = delete;
    raw_socket& operator=(const raw_socket&) = delete;
    void send_text(const std::string& text) const {
        // A failed ASSERT leaves only this function, not the calling test. MSG_NOSIGNAL turns a
        // write to a closed connection into an error result.
        ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }
    // Reads what is there (waiting up to `ms` for the first bytes).
    void read_some(int ms) {
        pollfd p{fd, POLLIN, 0};
        // Both a timeout and a poll error return with nothing changed, so callers loop against a
        // deadline of their own.
        if (::poll(&p, 1, ms) <= 0) return;
        char buf[65536];
        // One call takes at most 64 KiB and doesn't wait, so a longer answer needs several calls.
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) received.append(buf, static_cast<std::size_t>(n));
        // recv returns 0 once the server has closed its side and all its data has been read. A
        // negative result leaves both fields as they were.
        if (n == 0) closed = true;
    }
};

// The search moves on by one character after a match, so overlapping matches would be counted too.
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// Reads from all sockets until `done` holds for each, or the time is up.
bool read_until(std::vector<std::unique_ptr<raw_socket>>& socks, const std::function<bool(const raw_socket&)>& done,
                std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // The list is built anew in each round, so sockets that are finished or closed drop out. A
        // closed socket left in it would be readable at once each time and the loop would spin.
        std::vector<pollfd> fds;
        std::vector<raw_socket*> waiting;
        for (auto& s : socks)
            if (!done(*s) && !s->closed) {
                fds.push_back({s->fd, POLLIN, 0});
                waiting.push_back(s.get());
            }
        // No socket is left to wait for, but some may have closed before reaching the goal, so
        // `done` is checked again for all of them.
        if (waiting.empty()) return std::all_of(socks.begin(), socks.end(), [&](const auto& s) { return done(*s); });
        // The wait is limited to 200 ms so that the deadline is checked even when nothing arrives.
        if (::poll(fds.data(), fds.size(), 200) < 0) return false;
        for (std::size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents) waiting[i]->read_some(0);
    }
    return false;
}

TEST_F(wire, a_thousand_listens_stay_open_and_other_requests_are_still_served) {
    // Both ends of each connection are in this process, so the test needs more than 2000 open file
    // descriptors.
    constexpr int listens = 1000;
    std::string token = f.token_for("alice");
    std::vector<std::unique_ptr<raw_socket>> socks;
    for (int i = 0; i < listens; ++i) {
        socks.push_back(std::make_unique<raw_socket>(port));
        socks.back()->send_text("GET /v1/listen/facilities/fac-a?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    auto first = [](const raw_socket& s) { return count_of(s.received, "event: snapshot") >= 1; };
    // All streams must have their first snapshot before the change is made, so that "to all" can
    // only reach them as a later event.
    ASSERT_TRUE(read_until(socks, first, std::chrono::seconds(60)));
    EXPECT_GE(server->open_connections(), static_cast<std::size_t>(listens));

    auto c = client();
    auto read = c.Get("/v1/documents/facilities/fac-a", {{"Authorization", "Bearer " + token}});
    // A server that gave each open stream one of a fixed set of threads could run out of them and
    // leave this read waiting.
    ASSERT_TRUE(read) << "a plain read is not answered beside " << listens << " listens";
    EXPECT_EQ(read->status, 200);
    auto write = c.Patch("/v1/documents/facilities/fac-a", {{"Authorization", "Bearer " + token}},
                         json{{"data", {{"companyName", "to all"}}}}.dump(), "application/json");
    ASSERT_TRUE(write);
    ASSERT_EQ(write->status, 200);
    auto second = [](const raw_socket& s) { return s.received.find("to all") != std::string::npos; };
    EXPECT_TRUE(read_until(socks, second, std::chrono::seconds(60)));
    // read_until gives only true or false, so the sockets are counted again to show how many were
    // reached when the test fails.
    std::size_t reached = std::count_if(socks.begin(), socks.end(), [&](const auto& s) { return second(*s); });
    EXPECT_EQ(reached, static_cast<std::size_t>(listens));
}

TEST_F(wire, clients_that_never_finish_their_headers_hold_up_nobody) {
    std::vector<std::unique_ptr<raw_socket>> slow;
    for (int i = 0; i < 300; ++i) {
        slow.push_back(std::make_unique<raw_socket>(port));
        // The last header has no line end and no blank line follows, so the server can't treat the
        // request as complete.
        slow.back()->send_text("GET /v1/documents/facilities/fac-a HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    }
    auto c = client();
    // The short timeout makes a delay visible: a server that waited for the unfinished heads in
    // turn would not answer within 5 seconds.
    c.set_read_timeout(5, 0);
    auto r = c.Get("/v1/documents/facilities/fac-a", {{"Authorization", "Bearer " + f.token_for("alice")}});
    ASSERT_TRUE(r) << "a request was not answered beside 300 unfinished ones";
    EXPECT_EQ(r->status, 200);
}

TEST(wire_deadlines, a_head_that_is_not_finished_in_time_is_answered_408_and_closed) {
    fixture f;
    http_limits limits;
    // An unfinished request gets 300 ms and a connection without any request 600 ms. Both are far
    // below the 10 second bound of the loops, so a slow machine doesn't fail the test.
    limits.request_timeout = std::chrono::milliseconds(300);
    limits.idle_timeout = std::chrono::milliseconds(600);
    http_server server(f.ctx, limits);
    int port = server.bind(0);
    std::thread runner([&] { server.run(); });
    {
        // One client stops in the middle of its head, one keeps sending single bytes and one sends
        // nothing. The block closes all three before the server is stopped.
        raw_socket slow(port), dribbling(port), idle(port);
        slow.send_text("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // One byte at a time keeps no connection alive past the deadline either.
        while (!dribbling.closed && std::chrono::steady_clock::now() < end) {
            // A failed send means the server has already closed the connection, which ends this
            // loop as well.
            if (::send(dribbling.fd, "x", 1, MSG_NOSIGNAL) != 1) break;
            dribbling.read_some(50);
        }
        while (!(slow.closed && idle.closed) && std::chrono::steady_clock::now() < end) {
            slow.read_some(50);
            idle.read_some(50);
        }
        EXPECT_TRUE(slow.closed);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // answer begins with 408.
        EXPECT_EQ(slow.received.rfind("HTTP/1.1 408 ", 0), 0u) << slow.received;
        EXPECT_LT(std::chrono::steady_clock::now(), end);
        EXPECT_TRUE(idle.closed);
        // A connection that sent nothing has no request to answer, so it is closed without a 408.
        EXPECT_TRUE(idle.received.empty());
    }
    server.stop();
    runner.join();
}

// The raw bytes of one request and the status its answer has to start with.
struct head_case {
    const char* name;
    std::string request;
    int status;
};

TEST_F(wire, hostile_request_heads_are_answered_with_an_error_and_closed) {
    const std::string host = "Host: 127.0.0.1\r\n";
    // The texts are sent as they are, past any client library that would correct them. The header
    // with a NUL byte is built with an explicit length of 12, because a plain literal would end at
    // the NUL. The length 1048577 is one byte above 1 MiB and is refused from the header alone, as
    // no body follows.
    const head_case cases[] = {
        {"not HTTP", "HELLO\r\n\r\n", 400},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 505},
        {"lower-case method", "get / HTTP/1.1\r\n" + host + "\r\n", 400},
        {"version 1.2", "GET / HTTP/1.2\r\n" + host + "\r\n", 505},
        {"absolute target", "GET http://127.0.0.1/ HTTP/1.1\r\n" + host + "\r\n", 400},
        {"two spaces", "GET  / HTTP/1.1\r\n" + host + "\r\n", 400},
        {"raw control byte in target", "GET /\x01 HTTP/1.1\r\n" + host + "\r\n", 400},
        {"NUL in a header", "GET / HTTP/1.1\r\n" + host + std::string("X-A: a\0b\r\n\r\n", 12), 400},
        {"header without colon", "GET / HTTP/1.1\r\n" + host + "Broken\r\n\r\n", 400},
        {"space before colon", "GET / HTTP/1.1\r\n" + host + "X-A : b\r\n\r\n", 400},
        {"folded header", "GET / HTTP/1.1\r\n" + host + "X-A: a\r\n b\r\n\r\n", 400},
        {"two Hosts", "GET / HTTP/1.1\r\n" + host + "Host: attacker.example\r\n\r\n", 400},
        {"chunked body", "POST /p/r/getDocs HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"negative length", "POST /p/r/getDocs HTTP/1.1\r\n" + host + "Content-Length: -1\r\n\r\n", 400},
        {"length with sign", "POST /p/r/getDocs HTTP/1.1\r\n" + host + "Content-Length: +5\r\n\r\nhello", 400},
        {"huge length", "POST /p/r/getDocs HTTP/1.1\r\n" + host + "Content-Length: 99999999999999999999\r\n\r\n", 400},
        {"conflicting lengths", "POST /p/r/getDocs HTTP/1.1\r\n" + host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
        {"length above 1 MiB", "POST /p/r/getDocs HTTP/1.1\r\n" + host + "Content-Length: 1048577\r\n\r\n", 400},
        {"unknown expectation", "POST /p/r/getDocs HTTP/1.1\r\n" + host + "Expect: magic\r\nContent-Length: 2\r\n\r\n{}", 417},
        {"head over 64 KiB", "GET / HTTP/1.1\r\n" + host + "X-Big: " + std::string(70 * 1024, 'a') + "\r\n\r\n", 431},
        {"unending head", "GET / HTTP/1.1\r\n" + host + "X-Big: " + std::string(70 * 1024, 'a'), 431},
        {"too many headers", [&] {
             std::string r = "GET / HTTP/1.1\r\n" + host;
             // With the Host line this makes 121 headers but little more than 1 KiB, so the number
             // of headers causes the 431 and not the size of the head.
             for (int i = 0; i < 120; ++i) r += "X-" + std::to_string(i) + ": v\r\n";
             return r + "\r\n";
         }(), 431},
        {"target over 16 KiB", "GET /" + std::string(17 * 1024, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
        {"unknown method", "DELETE /v1/documents/facilities/fac-a HTTP/1.1\r\n" + host + "\r\n", 405},
    };
    for (const auto& c : cases) {
        // Each case needs a new connection because the server closes it after the error. The send
        // that follows is not checked, since the server may answer and close before it has taken
        // all of a long head.
        raw_socket s(port);
        ::send(s.fd, c.request.data(), c.request.size(), MSG_NOSIGNAL);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!s.closed && std::chrono::steady_clock::now() < end) s.read_some(100);
        EXPECT_TRUE(s.closed) << c.name;
        EXPECT_EQ(s.received.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0), 0u) << c.name << ": " << s.received.substr(0, 80);
        // The blank line ends the response head; what follows must be valid JSON, even for
        // requests that could not be parsed.
        auto body = s.received.find("\r\n\r\n");
        if (body != std::string::npos) {
            EXPECT_TRUE(json::accept(s.received.substr(body + 4))) << c.name;
        }
    }
    // The document still has its first value, so none of these requests had an effect on it.
    EXPECT_EQ((*f.db.get_doc("facilities", "fac-a"))["companyName"], "Old");
    // The server is still there.
    auto r = client().Get("/nothing");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
}

TEST_F(wire, requests_on_one_connection_are_answered_in_turn) {
    raw_socket s(port);
    std::string token = f.token_for("alice");
    std::string get = "GET /v1/documents/facilities/fac-a HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
    std::string body = R"({"data":{"companyName":"Piped"}})";
    std::string patch = "PATCH /v1/documents/facilities/fac-a HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // All three requests go out in one piece, before any answer is read. The extra line end before
    // the last one must be skipped and not taken as an empty request.
    s.send_text(get + patch + "\r\n" + get);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (count_of(s.received, "HTTP/1.1 200 ") < 3 && std::chrono::steady_clock::now() < end) s.read_some(100);
    EXPECT_EQ(count_of(s.received, "HTTP/1.1 200 "), 3u) << s.received;
    // The first "Old" comes from the first read and the last "Piped" from the final one, so this
    // order shows that the change was applied between them.
    auto old_at = s.received.find("\"Old\""), piped_at = s.received.rfind("\"Piped\"");
    EXPECT_LT(old_at, piped_at);
    // Three answers don't end the connection; it stays open for further requests.
    EXPECT_FALSE(s.closed);
}

TEST_F(wire, a_request_sent_before_the_client_shuts_its_side_is_still_answered) {
    raw_socket s(port);
    s.send_text("GET /v1/documents/facilities/fac-a HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                f.token_for("alice") + "\r\n\r\n");
    ::shutdown(s.fd, SHUT_WR);
    // The server now sees the end of the input, but the other direction still works. It has to
    // answer what it already has and then close, since no further request can come.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!s.closed && std::chrono::steady_clock::now() < end) s.read_some(100);
    EXPECT_EQ(s.received.rfind("HTTP/1.1 200 ", 0), 0u) << s.received;
    EXPECT_NE(s.received.find("\"Old\""), std::string::npos);
    EXPECT_TRUE(s.closed);
}

TEST_F(wire, a_large_body_announced_with_expect_continue_is_read_after_the_go_ahead) {
    raw_socket s(port);
    // 200 KiB is within the 1 MiB limit, so the server has to ask for the body and not refuse it.
    std::string body = json{{"data", {{"companyName", std::string(200 * 1024, 'c')}}}}.dump();
    s.send_text("PATCH /v1/documents/facilities/fac-a HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                f.token_for("alice") + "\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n\r\n");
    s.read_some(5000);
    // The whole text is compared, so the interim answer must be the only thing sent before the
    // body arrives.
    EXPECT_EQ(s.received, "HTTP/1.1 100 Continue\r\n\r\n");
    s.send_text(body);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s.received.find("HTTP/1.1 200 ") == std::string::npos && std::chrono::steady_clock::now() < end) s.read_some(100);
    // The final answer is searched for anywhere in the text because the interim answer stands in
    // front of it.
    EXPECT_NE(s.received.find("HTTP/1.1 200 "), std::string::npos) << s.received.substr(0, 200);
}

TEST(wire_limits, connections_past_the_cap_are_refused_at_once_and_the_rest_keep_working) {
    fixture f;
    seed_world(f);
    http_limits limits;
    // The low cap lets the test reach the limit with 21 connections. The limits are passed at
    // construction, so this test builds its own server.
    limits.max_connections = 20;
    http_server server(f.ctx, limits);
    int port = server.bind(0);
    std::thread runner([&] { server.run(); });
    {
        std::vector<std::unique_ptr<raw_socket>> held;
        for (int i = 0; i < 20; ++i) held.push_back(std::make_unique<raw_socket>(port));
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // connect() can succeed in the kernel before the server has accepted the connection.
        // Waiting for the count makes sure the next client is the one past the cap.
        while (server.open_connections() < 20 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        raw_socket extra(port);
        while (!extra.closed && std::chrono::steady_clock::now() < end) extra.read_some(100);
        // The extra client has sent nothing, so the 503 answers the connection itself and not a
        // request.
        EXPECT_EQ(extra.received.rfind("HTTP/1.1 503 ", 0), 0u) << extra.received;
        // A connection held since before the refusal is still served.
        held[0]->send_text("GET /v1/documents/facilities/fac-a HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                           f.token_for("alice") + "\r\n\r\n");
        while (held[0]->received.find("\"Old\"") == std::string::npos && std::chrono::steady_clock::now() < end)
            held[0]->read_some(100);
        EXPECT_NE(held[0]->received.find("HTTP/1.1 200 "), std::string::npos);
    }
    // The held sockets are already closed by the end of the block; the server is then stopped
    // before its thread is joined.
    server.stop();
    runner.join();
}

}  // namespace
