/*
 * Tests the serving of local files at two levels. The fixture builds a temporary home with files
 * inside and outside the allowed scope, and its get helper passes hand-made requests straight to
 * answer_file_request. Other tests start a real file_server and talk to it over raw loopback
 * sockets, checking the bytes on the wire, idle timeouts and behaviour under many open
 * connections. Where the descriptor limit or CPU use must belong to the listener alone, it runs in
 * a forked child that reports its port and URL through a pipe.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/file_server.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Names are compared exactly, case included, and the first match wins. A missing header gives an
// empty string, so a comparison with a non-empty value fails.
std::string header_of(const shell::file_answer& a, const std::string& name) {
    for (const auto& [k, v] : a.headers)
        if (k == name) return v;
    return {};
}

class local_files : public testing::Test {
protected:
    void SetUp() override {
        dirs = shell::resolve_app_dirs("com.example.kiosk");
        std::string video(1000, '\0');
        // The period of 251 keeps the pattern out of step with powers of two: byte 256 holds 5,
        // not 0, so data read from an offset wrong by 256 would differ.
        for (std::size_t i = 0; i < video.size(); ++i) video[i] = static_cast<char>(i % 251);
        // Eight bytes replace eight, so the size stays 1000. The marker at bytes 4 to 11 makes the
        // content recognisable as mp4.
        video.replace(4, 8, "ftypisom");
        shell_test::write_file(dirs.app_data / "video.mp4", video);
        shell_test::write_file(dirs.app_data / "a" / "b" / "c" / "deep.txt", "deep");
        shell_test::write_file(dirs.app_data / "media" / "images" / "space name.png", "\x89PNG\r\n\x1a\nxx");
        shell_test::write_file(home.root() / "home" / "Documents" / "letter.txt", "private");
        // The link lies within the allowed folder but its target does not, so a check of the
        // path's text alone would let it through.
        fs::create_symlink(home.root() / "home" / "Documents", dirs.app_data / "docs");
        ::mkfifo((dirs.app_data / "pipe").c_str(), 0600);
        scope = shell::path_scope({"$APPDATA/**"}, dirs);
        // The local variable hides the member of the same name, hence this->.
        this->video = video;
    }
    // Builds a request that passes by default and lets a test alter one aspect of it. With encode
    // false the path goes out as written, so ready-made escapes such as %2e reach the code under
    // test unchanged. The secret parameter affects only the target; the expected secret stays
    // fixed in the call below.
    shell::file_answer get(const std::string& path, std::vector<std::pair<std::string, std::string>> extra = {},
                           const std::string& secret = "s3cret", bool encode = true) {
        shell::http_request r;
        r.method = "GET";
        r.target = "/" + secret + (encode ? shell::percent_encode_path(path) : path);
        r.headers = {{"Host", "127.0.0.1:4321"}, {"Origin", "app://localhost"}};
        for (auto& h : extra) {
            // An extra header with the name of a default one overwrites its value, so a test that
            // passes Host still sends exactly one Host header.
            bool replaced = false;
            for (auto& [k, v] : r.headers)
                if (k == h.first) v = h.second, replaced = true;
            if (!replaced) r.headers.push_back(h);
        }
        return shell::answer_file_request(r, scope, "s3cret", "127.0.0.1:4321");
    }

    // Built before SetUp runs, which writes below home.root(), and declared first so that it is
    // destroyed after the other members.
    shell_test::temp_home home;
    shell::app_dirs dirs;
    shell::path_scope scope;
    std::string video;
};

TEST_F(local_files, answers_by_scope_existence_and_readability) {
    const std::string d = dirs.app_data.string();
    // The status tells the cases apart: letter.txt exists but lies outside the scope, so it gives
    // 403; a missing file or a folder inside the scope gives 404; the FIFO is inside and exists
    // but cannot be served, so it gives 500.
    struct {
        const char* name;
        std::string path;
        int status;
        bool encode = true;
    } cases[] = {
        {"a file directly in app data", d + "/video.mp4", 200},
        {"a file three folders below", d + "/a/b/c/deep.txt", 200},
        {"a name with a space", d + "/media/images/space name.png", 200},
        {"the user's documents", (home.root() / "home/Documents/letter.txt").string(), 403},
        {"dot-dot out of app data", d + "/../../home/Documents/letter.txt", 403},
        {"escaped dot-dot out of app data", d + "/%2e%2e/%2E%2E/home/Documents/letter.txt", 403, false},
        {"escaped slash and dot-dot", d + "%2F..%2F..%2Fhome/Documents/letter.txt", 403, false},
        {"a symbolic link leading out", d + "/docs/letter.txt", 403},
        {"a malformed escape", d + "/video%zz.mp4", 403, false},
        {"an encoded NUL", d + "/video.mp4%00.txt", 403, false},
        {"a missing file", d + "/media/none.mp4", 404},
        {"a folder", d + "/a", 404},
        {"a file that cannot be read", d + "/pipe", 500},
        {"HTML under an unknown extension", d + "/media/page.xyz", 200},
        {"HTML under its own extension", d + "/media/page.html", 200},
    };
    // The table above holds only paths, so both pages must be written before the loop requests
    // them.
    shell_test::write_file(dirs.app_data / "media" / "page.xyz", "<script>parent.x=1</script>");
    shell_test::write_file(dirs.app_data / "media" / "page.html", "<script>parent.x=1</script>");
    for (const auto& c : cases) {
        const auto answer = get(c.path, {}, "s3cret", c.encode);
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(header_of(answer, "Access-Control-Allow-Origin"), "app://localhost") << c.name;
        // A cached file never runs as a page of the listener's origin, whatever it holds.
        EXPECT_EQ(header_of(answer, "X-Content-Type-Options"), "nosniff") << c.name;
        EXPECT_EQ(header_of(answer, "Content-Security-Policy"), "sandbox") << c.name;
        if (c.status != 200) {
            EXPECT_TRUE(answer.parts.empty()) << c.name;
        }
    }
}

// The secret and the Host header are each varied alone. Host must match including its form, so
// localhost:4321 is refused although it names the same machine. The last request uses the same
// path with both values right, which shows that the path did not cause the refusals.
TEST_F(local_files, refuses_requests_without_the_secret_or_with_another_host) {
    const std::string path = (dirs.app_data / "video.mp4").string();
    EXPECT_EQ(get(path, {}, "wrong").status, 403);
    EXPECT_EQ(get(path, {}, "").status, 403);
    EXPECT_EQ(get(path, {{"Host", "localhost:4321"}}).status, 403);
    EXPECT_EQ(get(path, {{"Host", "evil.example"}}).status, 403);
    EXPECT_EQ(header_of(get(path, {{"Host", "evil.example"}}), "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(get(path).status, 200);
}

TEST_F(local_files, serves_ranges) {
    const std::string path = (dirs.app_data / "video.mp4").string();
    const auto whole = get(path);
    EXPECT_EQ(header_of(whole, "Content-Type"), "video/mp4");
    EXPECT_EQ(header_of(whole, "Content-Length"), "1000");

    // Both ends of a range are inclusive, so 0-99 covers 100 bytes.
    const auto one = get(path, {{"Range", "bytes=0-99"}});
    EXPECT_EQ(one.status, 206);
    EXPECT_EQ(header_of(one, "Content-Range"), "bytes 0-99/1000");
    EXPECT_EQ(header_of(one, "Content-Length"), "100");
    ASSERT_EQ(one.parts.size(), 1u);
    EXPECT_EQ(one.parts[0].range, (shell::byte_range{0, 99}));

    // An open end runs to the last byte: 990- becomes 990-999. With two ranges the file's own type
    // gives way to the multipart one, and each part states its range in its preamble.
    const auto several = get(path, {{"Range", "bytes=0-9,990-"}});
    EXPECT_EQ(several.status, 206);
    EXPECT_TRUE(header_of(several, "Content-Type").starts_with("multipart/byteranges; boundary="));
    ASSERT_EQ(several.parts.size(), 2u);
    EXPECT_NE(several.parts[1].preamble.find("Content-Range: bytes 990-999/1000"), std::string::npos);

    // The start lies past the 1000 bytes, so nothing can be sent; the star form of Content-Range
    // still tells the client the real size.
    const auto beyond = get(path, {{"Range", "bytes=5000-"}});
    EXPECT_EQ(beyond.status, 416);
    EXPECT_EQ(header_of(beyond, "Content-Range"), "bytes */1000");
}

// A plain HTTP exchange over loopback, enough to read one answer.
std::string exchange(std::uint16_t port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::send(fd, request.data(), request.size(), 0);
    std::string out;
    char buf[4096];
    // Reads until the server closes the connection. No receive timeout is set, so the last request
    // sent must ask for Connection: close.
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

TEST_F(local_files, listener_streams_ranges_and_keeps_connections_alive) {
    shell::file_server server(scope);
    EXPECT_EQ(server.secret().size(), 32u);
    const std::string url = server.url_for((dirs.app_data / "video.mp4").string());
    ASSERT_TRUE(url.starts_with("http://127.0.0.1:" + std::to_string(server.port()) + "/" + server.secret() + "/"));
    const std::string target = url.substr(url.find('/', 7));
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";

    // Both requests go out in one send over one connection. The first has no Connection: close, so
    // a second answer proves that the connection was kept; the second asks for the close that ends
    // the read in exchange.
    const std::string two = exchange(server.port(), "GET " + target + " HTTP/1.1\r\n" + host + "Range: bytes=0-99\r\n\r\n" +
                                                        "GET " + target + " HTTP/1.1\r\n" + host +
                                                        "Range: bytes=900-909,0-1\r\nConnection: close\r\n\r\n");
    const auto first_body = two.find("\r\n\r\n") + 4;
    ASSERT_TRUE(two.starts_with("HTTP/1.1 206 Partial Content\r\n"));
    EXPECT_EQ(two.substr(first_body, 100), video.substr(0, 100));
    // The search starts at the first body, so it cannot match the first status line again.
    const auto second = two.find("HTTP/1.1 206", first_body);
    ASSERT_NE(second, std::string::npos);
    const std::string multipart = two.substr(second);
    // Ranges are requested out of order, 900-909 before 0-1. Each part must hold exactly its
    // bytes: the blank line comes directly before them and the line break with the boundary's
    // dashes directly after.
    EXPECT_NE(multipart.find("Content-Range: bytes 900-909/1000\r\n\r\n" + video.substr(900, 10) + "\r\n--"), std::string::npos);
    EXPECT_NE(multipart.find("Content-Range: bytes 0-1/1000\r\n\r\n" + video.substr(0, 2) + "\r\n--"), std::string::npos);

    const std::string refused = exchange(server.port(), "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(refused.starts_with("HTTP/1.1 403")) << refused;
}

// A connection that only connects (the handshake may still be pending): what any local process
// can open by the thousand without knowing the secret.
int idle_connection(std::uint16_t port) {
    // A non-blocking connect returns at once, so a loop can open hundreds without waiting for the
    // listener to accept them. The caller must close the descriptor.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

// One GET of `target` with a generous bound on the wait; the status line, or "" when no answer came.
std::string status_of(std::uint16_t port, const std::string& target) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before connect because on Linux the send timeout bounds connect as well. The limit holds
    // for each call; when it expires, recv returns -1 and the loop below ends as it does on a
    // close.
    const timeval limit{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string out;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::string request =
            "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Without a line break find returns npos and the whole text is returned, which is "" when
    // nothing arrived.
    return out.substr(0, out.find("\r\n"));
}

// CPU seconds a process has used, and its thread count, from /proc.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The second field is the command name in parentheses and may itself contain spaces or
    // parentheses. Starting two characters after the last ')' puts the stream at field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    // Fields 14 and 15 are user and system time in clock ticks. At 100 ticks per second, 30 and 20
    // add up to 0.5 seconds.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}
// Returns -1 when the status file cannot be read or has no such line.
int threads_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

// Runs a listener in a child process with `descriptor_limit`, leaving it `spare` descriptors
// beyond what it holds after start (all when negative); returns its pid, port and a file's target.
struct child_listener {
    pid_t pid = -1;
    std::uint16_t port = 0;
    std::string target;
    // The child waits in an endless pause and would outlive the test, so it is killed and then
    // reaped. The check on pid matters because kill with -1 or 0 addresses whole groups of
    // processes.
    ~child_listener() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};
// ASSERT macros need a function returning void, so the results go through out. The pid is stored
// right at the fork, which lets the destructor end the child even if a later step fails.
void start_child_listener(child_listener& out, const shell::path_scope& scope, const fs::path& file,
                          rlim_t descriptor_limit, int spare) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    out.pid = ::fork();
    // The child stays in this block until it is killed; leaving it would run the remaining tests a
    // second time.
    if (out.pid == 0) {
        // Lowered before the server is created, so everything the listener opens counts against
        // it. The server is started after the fork because only the forking thread exists in the
        // child.
        rlimit limit{descriptor_limit, descriptor_limit};
        ::setrlimit(RLIMIT_NOFILE, &limit);
        shell::file_server server(scope);
        // The parent reads this report with a single read into 512 bytes, so the port and URL
        // together must fit in that.
        const std::string line = std::to_string(server.port()) + " " + server.url_for(file.string());
        (void)!::write(report[1], line.data(), line.size());
        ::close(report[1]);
        if (spare >= 0) {    // the rest of the process holds every other descriptor
            std::vector<int> held;
            // Opening until failure uses up the limit exactly; closing the last few again leaves
            // spare descriptors free.
            for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) held.push_back(fd);
            for (int i = 0; i < spare && !held.empty(); ++i) {
                ::close(held.back());
                held.pop_back();
            }
        }
        while (true) ::pause();
    }
    ::close(report[1]);
    char buf[512];
    // The parent has closed its own write end, so if the child dies before reporting, read returns
    // 0 instead of blocking and the assertion below fails.
    const ssize_t got = ::read(report[0], buf, sizeof buf);
    ::close(report[0]);
    ASSERT_GT(got, 0);
    std::istringstream line(std::string(buf, static_cast<std::size_t>(got)));
    std::string url;
    line >> out.port >> url;
    out.target = url.substr(url.find('/', 7));
}

TEST_F(local_files, listener_keeps_answering_when_local_processes_hold_idle_connections) {
    // A listener with 1 024 descriptors; the idle connections come from this process.
    child_listener child;
    start_child_listener(child, scope, dirs.app_data / "a/b/c/deep.txt", 1024, -1);
    std::vector<int> idle;
    // More connections than the child's 1024 descriptors, so it cannot hold all of them at once.
    for (int i = 0; i < 1100; ++i) idle.push_back(idle_connection(child.port));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(status_of(child.port, child.target), "HTTP/1.1 200 OK") << "request " << i;
    // Held connections cost neither a thread each nor a spinning accept.
    const double before = cpu_seconds(child.pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Measured over one second: a loop that kept one core busy would use about 1.0. The thread
    // limit below is far under the number of connections, so one thread for each would exceed it.
    EXPECT_LT(cpu_seconds(child.pid) - before, 0.5);
    EXPECT_LE(threads_of(child.pid), 12);
    for (int i = 0; i < 200; ++i) idle.push_back(idle_connection(child.port));
    EXPECT_EQ(status_of(child.port, child.target), "HTTP/1.1 200 OK") << "after a second wave";
    for (int fd : idle) ::close(fd);
}

TEST_F(local_files, listener_out_of_descriptors_backs_off_and_recovers) {
    // The rest of the process has taken all but two descriptors: accept fails with EMFILE.
    child_listener child;
    start_child_listener(child, scope, dirs.app_data / "a/b/c/deep.txt", 64, 2);
    std::vector<int> idle;
    // With two free descriptors most of these stay in the kernel's queue. A waiting connection
    // keeps the listening socket ready, so retrying accept without a pause would run continuously.
    for (int i = 0; i < 300; ++i) idle.push_back(idle_connection(child.port));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double before = cpu_seconds(child.pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(cpu_seconds(child.pid) - before, 0.5) << "accept spins on EMFILE";
    // Once the connections are gone, their descriptors come back and requests are answered again.
    for (int fd : idle) ::close(fd);
    // Gives the listener time to notice the closed connections and release their descriptors.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(status_of(child.port, child.target), "HTTP/1.1 200 OK");
}

TEST_F(local_files, idle_and_slow_connections_are_closed_after_the_idle_time) {
    shell::file_server_limits limits;
    limits.idle_timeout = std::chrono::milliseconds(300);
    shell::file_server server(scope, limits);
    // Makes the socket blocking again and collects bytes until the server closes it. An empty
    // result means closed without an answer; a timeout of 20 seconds or any other receive error
    // gives "(still open)".
    const auto closed_by_server = [](int fd) {
        const timeval limit{20, 0};
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char c;
        std::string got;
        ssize_t n;
        while ((n = ::recv(fd, &c, 1, 0)) > 0) got += c;
        return n == 0 ? got : "(still open)";
    };
    const int silent = idle_connection(server.port());
    // Bytes that trickle in without ever completing the head do not keep a connection.
    const int trickle = idle_connection(server.port());
    std::thread slow([&] {
        // Forty bytes 50 ms apart take two seconds, well beyond the 300 ms limit. Once the
        // connection is gone a send can fail, and MSG_NOSIGNAL turns that into a return value
        // instead of a signal that ends the process.
        for (int i = 0; i < 40; ++i) {
            if (::send(trickle, "G", 1, MSG_NOSIGNAL) != 1) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // A kept-alive connection that asks nothing more after its answer goes as well.
    const int kept = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server.port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(kept, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const std::string url = server.url_for((dirs.app_data / "a/b/c/deep.txt").string());
    // No Connection: close here, so after the answer the connection stays open until the idle
    // limit ends it.
    const std::string request = "GET " + url.substr(url.find('/', 7)) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                std::to_string(server.port()) + "\r\n\r\n";
    ::send(kept, request.data(), request.size(), MSG_NOSIGNAL);
    EXPECT_EQ(closed_by_server(silent), "");
    // The ending shows that the full answer arrived before the close.
    EXPECT_TRUE(closed_by_server(kept).ends_with("\r\n\r\ndeep"));
    // Joined first, so the sending thread has finished with the descriptor before it is read and
    // closed here.
    slow.join();
    EXPECT_EQ(closed_by_server(trickle), "");
    for (int fd : {silent, trickle, kept}) ::close(fd);
}

TEST_F(local_files, thousands_of_idle_connections_hold_no_thread_each) {
    shell::file_server server(scope);
    // The server runs in this process, so its threads are part of the count. Taking the baseline
    // after the start includes those it has already created; the margin of 8 allows a few more but
    // not one for each of 2000 connections.
    const int baseline = threads_of(::getpid());
    std::vector<int> idle;
    for (int i = 0; i < 2000; ++i) idle.push_back(idle_connection(server.port()));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string url = server.url_for((dirs.app_data / "video.mp4").string());
    EXPECT_EQ(status_of(server.port(), url.substr(url.find('/', 7))), "HTTP/1.1 200 OK");
    EXPECT_LE(threads_of(::getpid()), baseline + 8);
    for (int fd : idle) ::close(fd);
}

}  // namespace
