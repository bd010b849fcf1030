// The download against a scripted loopback server: bytes on disk, error texts, the earlier copy,
// progress events, request headers, redirects, proxies, concurrent calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "download_file.h"
#include "download_file_test_server.h"
#include "download_proxy.h"
#include "download_temp_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using dltest::connection;
using dltest::http_request;
using dltest::http_server;
using dltest::response;
using dltest::response_head;

using handler = http_server::handler;
using time_point = std::chrono::steady_clock::time_point;

// A file that cannot be opened reads as an empty string, so comparing with "" does not prove that
// the file exists. The tests check the folder's names as well.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream is closed on return, so the bytes are in place before a download starts.
void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Lists a single level, files and folders alike. Comparing the whole set is how the tests notice a
// temporary file left behind.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Bytes that reveal lost, repeated or swapped pieces. `i * 131` alone would repeat every 256
// bytes; adding `i / 251` shifts later blocks. Byte 0 is 0, byte 1 is 131, byte 2 is 262 & 0xff =
// 6, and byte 256 is 1 instead of 0 again.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
    return s;
}

// A fresh folder under the system's temp directory, removed afterwards.
class scratch_dir {
public:
    scratch_dir() {
        // mkdtemp replaces the six X's in place, so it needs a writable string of its own.
        std::string templ = (fs::temp_directory_path() / "download-test-XXXXXX").string();
        m_path = ::mkdtemp(templ.data());
    }
    ~scratch_dir() {
        // With an error code remove_all reports a failure without throwing, which would end the
        // program from a destructor.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The system's file operations, with failures and short writes on request.
struct scripted_file_system : host::download_file_system {
    // Counts the bytes really written. It is atomic because the server's thread and the scripted
    // clock read it while the download writes.
    std::atomic<std::size_t> written{0};
    std::optional<std::size_t> fail_write_at;  // the write that would pass this many bytes fails
    std::size_t max_write = 0;                 // 0: no limit
    bool fail_close = false;
    bool fail_rename = false;

    // The size is first cut to `max_write`, then checked against the failure point. With a limit
    // of 7, a body of 10000 bytes takes at least 1429 writes, so the caller has to continue after
    // each short one. A write that would pass `fail_write_at` writes nothing: with 3000 set, a
    // single write of 5000 bytes fails with the count still at 0.
    ssize_t write(int fd, const void* data, std::size_t size) override {
        if (max_write && size > max_write) size = max_write;
        if (fail_write_at && written + size > *fail_write_at) {
            errno = ENOSPC;
            return -1;
        }
        ssize_t n = download_file_system::write(fd, data, size);
        if (n > 0) written += static_cast<std::size_t>(n);
        return n;
    }
    // Closes the descriptor for real before reporting the failure, so the case leaks nothing. It
    // imitates a file system that reports a write error only at close.
    int close(int fd) override {
        int rc = download_file_system::close(fd);
        if (fail_close) {
            errno = EIO;
            return -1;
        }
        return rc;
    }
    // Fails before anything is renamed, so both the finished temporary file and the earlier copy
    // are still there for the download to deal with.
    int rename(int folder, const std::string& from, const std::string& to) override {
        if (fail_rename) {
            errno = EACCES;
            return -1;
        }
        return download_file_system::rename(folder, from, to);
    }
};

// Collects progress events from one or several downloads. The sink may run on several threads at
// once, hence the lock; it also keeps a pointer to this object, so the log must outlive the
// downloads. Tests read `events` directly only after those have returned or been joined.
struct event_log {
    std::mutex mutex;
    std::vector<host::file_progress> events;
    host::progress_sink sink() {
        return [this](const host::file_progress& p) {
            std::lock_guard lock(mutex);
            events.push_back(p);
        };
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return events.size();
    }
};

// A clock that never moves: no progress interval ever passes, no transfer ever stalls.
time_point frozen_clock() { return time_point{} + 1h; }

// Serves `body` with its length under any target; redirects "/hops/N" to "/hops/N-1".
handler redirect_chain(const std::string& body, int status = 302) {
    // Captures by value, because the handler is used long after the function's parameters are
    // gone. A target of "/hops/N" leads to N redirects and N + 1 requests; "/hops/0" and targets
    // without the prefix get the body.
    return [=](const http_request& req, connection& c) {
        const std::string prefix = "/hops/";
        if (req.target.rfind(prefix, 0) == 0) {
            int n = std::stoi(req.target.substr(prefix.size()));
            if (n > 0) {
                c.send(response(status, "moved", {"Location: " + prefix + std::to_string(n - 1)}));
                return;
            }
        }
        c.send(response(200, body));
    };
}

struct success_case {
    const char* name;
    handler serve;
    std::string target;
    std::string expected;
    std::size_t max_write = 0;
};

TEST(download_file, writes_the_whole_body_in_place_of_the_earlier_copy) {
    // The 17 extra bytes make the last piece a short one: the server sends 64 pieces of 65536
    // bytes and then 17. The handler below refers to this string, so it has to outlive the
    // servers.
    const std::string big = pattern(4 * 1024 * 1024 + 17);
    const success_case cases[] = {
        {"small body", [](auto&, connection& c) { c.send(response(200, "hello world")); }, "/f", "hello world"},
        {"binary bytes", [](auto&, connection& c) { c.send(response(200, std::string("\0\xff\r\n\0", 5))); }, "/f",
         std::string("\0\xff\r\n\0", 5)},
        {"empty body", [](auto&, connection& c) { c.send(response(200, "")); }, "/f", ""},
        {"1000 bytes in one piece", [](auto&, connection& c) { c.send(response(200, std::string(1000, 'x'))); },
         "/f", std::string(1000, 'x')},
        {"a 2xx other than 200", [](auto&, connection& c) { c.send(response(203, "partial-ok")); }, "/f",
         "partial-ok"},
        {"interim 100 before the response",
         [](auto&, connection& c) {
             // The interim head and the real response are sent separately. The download must pass
             // over the first and take status and length from the second.
             c.send("HTTP/1.1 100 Continue\r\n\r\n");
             c.send(response(200, "after interim"));
         },
         "/f", "after interim"},
        {"body longer than announced is cut at the announced length",
         [](auto&, connection& c) {
             // Ten bytes are sent under a length of 5, and only "01234" may reach the file.
             c.send(response_head(200, {"Content-Length: 5"}) + "0123456789");
             c.close();
         },
         "/f", "01234"},
        {"4 MiB in pieces",
         [&big](auto&, connection& c) {
             c.send(response_head(200, {"Content-Length: " + std::to_string(big.size())}));
             for (std::size_t at = 0; at < big.size(); at += 65536) c.send(std::string_view(big).substr(at, 65536));
         },
         "/f", big},
        {"short writes are continued", [](auto&, connection& c) { c.send(response(200, pattern(10000))); }, "/f",
         pattern(10000), 7},
        {"ten redirects", redirect_chain("at the end"), "/hops/10", "at the end"},
        {"301 redirect", redirect_chain("moved for good", 301), "/hops/1", "moved for good"},
        {"303 redirect", redirect_chain("see other", 303), "/hops/2", "see other"},
        {"307 redirect", redirect_chain("temporary", 307), "/hops/1", "temporary"},
        {"308 redirect", redirect_chain("permanent", 308), "/hops/1", "permanent"},
    };
    // Every case gets its own folder, server and file system, so byte counts and leftovers cannot
    // carry over from one case to the next.
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        scratch_dir dir;
        http_server server(tc.serve);
        const auto path = dir.path() / "media.bin";
        // An earlier copy is always present, so a success also proves that it was replaced as a
        // whole. A short body written over it in place would leave its tail visible.
        write_file(path, "earlier copy");
        scripted_file_system files;
        files.max_write = tc.max_write;
        event_log log;
        host::download_options options;
        options.clock = frozen_clock;
        options.files = &files;
        auto result = host::download_file(server.url(tc.target), path.string(), log.sink(), options);
        EXPECT_EQ(result, std::nullopt);
        EXPECT_EQ(read_file(path), tc.expected);
        // Only the destination's name may remain: the temporary file must have become it by the
        // rename.
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"media.bin"});
        EXPECT_EQ(log.size(), 0u) << "no interval passed, so nothing is reported";
    }
}

TEST(download_file, creates_a_new_file_with_the_usual_permissions) {
    scratch_dir dir;
    http_server server([](auto&, connection& c) { c.send(response(200, "fresh")); });
    const auto path = dir.path() / "new.txt";
    ::umask(022);
    EXPECT_EQ(host::download_file(server.url("/f"), path.string(), {}), std::nullopt);
    EXPECT_EQ(read_file(path), "fresh");
    // With a umask of 022, a file created with mode 0666 ends up as 0644. If the temporary file
    // were created private, with 0600, the rename would carry that mode to the destination and
    // this check would fail.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

struct failure_case {
    const char* name;
    handler serve;
    // A function and not a string, because the server's port is known only once the server of the
    // case is running.
    std::function<std::string(const http_server&)> url;
    std::string expected;  // "{url}" and "{path}" stand for the arguments
    std::function<void(scripted_file_system&)> arrange_files = {};
    std::string file_name = "media.bin";  // a path below a missing folder or a folder itself
    std::chrono::milliseconds stall_limit = 60s;  // short only where the case waits for it
};

// Puts the real arguments into an expected text, replacing the first occurrence of each key.
// "Failed to GET from '{url}'" with the URL "not a url at all" becomes "Failed to GET from 'not a
// url at all'"; a text without keys comes back unchanged.
std::string fill(std::string text, const std::string& url, const std::string& path) {
    for (auto [key, value] : {std::pair<std::string, std::string>{"{url}", url}, {"{path}", path}}) {
        if (auto at = text.find(key); at != std::string::npos) text.replace(at, key.size(), value);
    }
    return text;
}

// The error text tells which stage failed: the request, the length, creating or renaming the file,
// the transfer, or writing. Whatever the stage, the earlier copy and the folder's contents must be
// as before.
TEST(download_file, fails_with_its_text_and_leaves_the_earlier_copy_as_it_was) {
    // Builds the `url` member for cases that only need a path on their own server. The target is
    // captured by value, since the returned function runs later, in the loop.
    const auto at = [](const std::string& target) {
        return [target](const http_server& s) { return s.url(target); };
    };
    const auto ok = [](auto&, connection& c) { c.send(response(200, "new content")); };
    const std::string get_failed = "Failed to GET from '{url}'";
    const std::string no_length = "Failed to get content length from '{url}'";
    const std::string cannot_create = "Failed to create file '{path}'";
    const std::string stream_failed = "Error while downloading file";
    const std::string write_failed = "Error while writing to file";
    const failure_case cases[] = {
        {"nothing listens on the port", ok,
         [](auto&) { return "http://127.0.0.1:" + std::to_string(dltest::closed_port()) + "/f"; }, get_failed},
        {"not a URL", ok, [](auto&) { return std::string("not a url at all"); }, get_failed},
        {"a file URL", ok, [](auto&) { return std::string("file:///etc/hostname"); }, get_failed},
        {"an ftp URL", ok, [](auto&) { return "ftp://127.0.0.1:" + std::to_string(dltest::closed_port()) + "/f"; },
         get_failed},
        {"https to a server without TLS", ok,
         [](const http_server& s) { return "https://127.0.0.1:" + std::to_string(s.port()) + "/f"; }, get_failed, {},
         "media.bin", 300ms},
        {"404 with a body", [](auto&, connection& c) { c.send(response(404, "not found")); }, at("/f"), get_failed},
        {"500 with a body", [](auto&, connection& c) { c.send(response(500, "oops")); }, at("/f"), get_failed},
        {"304 without a body", [](auto&, connection& c) { c.send(response_head(304, {})); }, at("/f"), get_failed},
        {"eleven redirects", redirect_chain("too far"), at("/hops/11"), get_failed},
        {"redirect to a file URL",
         [](auto&, connection& c) { c.send(response(302, "", {"Location: file:///etc/hostname"})); }, at("/f"),
         get_failed},
        {"redirect without a Location", [](auto&, connection& c) { c.send(response(302, "")); }, at("/f"),
         get_failed},
        {"connection closed before the head", [](auto&, connection& c) { c.close(); }, at("/f"), get_failed},
        {"no byte before the head within the stall limit", [](auto&, connection& c) { c.pause(20s); }, at("/f"),
         get_failed, {}, "media.bin", 300ms},
        {"chunked body",
         [](auto&, connection& c) {
             // The body is valid and complete, but chunked encoding announces no total. The
             // download insists on a length, so this counts as a failure.
             c.send(response_head(200, {"Transfer-Encoding: chunked"}) + "5\r\nhello\r\n0\r\n\r\n");
         },
         at("/f"), no_length},
        {"body until the connection closes",
         [](auto&, connection& c) {
             // Here only the closing connection marks the end of the body, so a complete body
             // could not be told from one cut short.
             c.send(response_head(200, {"Connection: close"}) + "no length here");
             c.close();
         },
         at("/f"), no_length},
        {"two different lengths",
         [](auto&, connection& c) {
             // With contradicting lengths neither is taken, even though the six bytes sent would
             // match the second one.
             c.send(response_head(200, {"Content-Length: 5", "Content-Length: 6"}) + "hello!");
             c.close();
         },
         at("/f"), no_length},
        {"connection dropped halfway",
         [](auto&, connection& c) {
             // The length is accepted, so the download is already under way when the connection
             // ends after 500 of 1000 bytes. The error is therefore the transfer's and not the
             // request's.
             c.send(response_head(200, {"Content-Length: 1000"}) + std::string(500, 'h'));
             c.close();
         },
         at("/f"), stream_failed},
        {"stall in the body",
         [](auto&, connection& c) {
             // Half of the body arrives and then nothing for 20 seconds. The 300 ms stall limit
             // has to end the download long before the server goes on.
             c.send(response_head(200, {"Content-Length: 10"}) + "12345");
             c.pause(20s);
         },
         at("/f"), stream_failed, {}, "media.bin", 300ms},
        {"missing folder", ok, at("/f"), cannot_create, {}, "missing/media.bin"},
        {"path is a folder", ok, at("/f"), cannot_create, {}, "folder"},
        {"write fails", [](auto&, connection& c) { c.send(response(200, pattern(5000))); }, at("/f"), write_failed,
         [](scripted_file_system& f) { f.fail_write_at = 3000; }},
        {"close reports a failed write", ok, at("/f"), write_failed, [](scripted_file_system& f) { f.fail_close = true; }},
        {"rename onto the destination fails", ok, at("/f"), cannot_create,
         [](scripted_file_system& f) { f.fail_rename = true; }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        scratch_dir dir;
        // Serves the case whose destination is a folder. It exists in all cases, so the snapshot
        // taken below includes it and the final check can show that nothing was put inside.
        fs::create_directory(dir.path() / "folder");
        write_file(dir.path() / "media.bin", "earlier copy");
        const auto before = names_in(dir.path());
        http_server server(tc.serve);
        scripted_file_system files;
        if (tc.arrange_files) tc.arrange_files(files);
        host::download_options options;
        options.files = &files;
        options.stall_limit = tc.stall_limit;
        const std::string url = tc.url(server);
        const std::string path = (dir.path() / tc.file_name).string();
        event_log log;
        auto result = host::download_file(url, path, log.sink(), options);
        // ASSERT, because the next line reads the value; an unexpected success ends the test here.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, fill(tc.expected, url, path));
        EXPECT_EQ(read_file(dir.path() / "media.bin"), "earlier copy");
        EXPECT_EQ(names_in(dir.path()), before) << "no temporary file or folder is left behind";
        EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
    }
}

TEST(download_file, sends_accept_and_no_other_header_of_its_own_on_every_hop) {
    scratch_dir dir;
    http_server server(redirect_chain("body"));
    ASSERT_EQ(host::download_file(server.url("/hops/1"), (dir.path() / "f").string(), {}), std::nullopt);
    const auto requests = server.requests();
    // Must hold before the loop, which uses the request's index to look up `targets`.
    ASSERT_EQ(requests.size(), 2u);
    const std::vector<std::string> targets{"/hops/1", "/hops/0"};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].target);
        EXPECT_EQ(requests[i].method, "GET");
        EXPECT_EQ(requests[i].target, targets[i]);
        using header = std::pair<std::string, std::string>;
        // ElementsAre compares the number and order of the headers too, so a User-Agent or a
        // Referer added by the HTTP library would fail the test, on the redirected request as
        // well.
        EXPECT_THAT(requests[i].headers,
                    testing::ElementsAre(header{"Host", "127.0.0.1:" + std::to_string(server.port())},
                                         header{"Accept", "*/*"}));
    }
}

TEST(download_file, reports_progress_when_50_ms_have_passed_since_the_last_report) {
    // One-byte chunks; the clock shows `arrival[n]` once n bytes are written, and the server
    // sends the next byte only once the previous one is on disk, so each byte is its own chunk
    // however busy the machine is.
    struct progress_case {
        const char* name;
        std::vector<std::chrono::milliseconds> arrival;  // per byte, since the head
        std::vector<std::pair<int, const char*>> events;  // transferred_bytes, percentage
    };
    // Percentages are cut to whole numbers and printed with one decimal: 1 of 3 bytes is "33.0"
    // and 2 of 3 is "66.0". In the second case 60 ms is reported, 90 ms is only 30 ms later and is
    // skipped, and 120 ms is 60 ms after the last report. The third case shows that a finished
    // download need not report 100 percent.
    const progress_case cases[] = {
        {"three bytes 60 ms apart", {60ms, 120ms, 180ms}, {{1, "33.0"}, {2, "66.0"}, {3, "100.0"}}},
        {"the interval runs from the last report", {60ms, 90ms, 120ms}, {{1, "33.0"}, {3, "100.0"}}},
        {"the last chunk within 50 ms is not reported", {60ms, 120ms, 130ms}, {{1, "33.0"}, {2, "66.0"}}},
        {"all within 50 ms", {10ms, 20ms, 49ms}, {}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        scratch_dir dir;
        scripted_file_system files;
        const std::size_t size = tc.arrival.size();
        http_server server([&](auto&, connection& c) {
            c.send(response_head(200, {"Content-Length: " + std::to_string(size)}));
            for (std::size_t i = 0; i < size; ++i) {
                c.send(std::string(1, static_cast<char>('a' + i)));
                // Holds back the next byte until the file system has counted this one. The wait is
                // bounded at 2000 times 5 ms, about 10 seconds, so a download that stops writing
                // fails the test instead of hanging it.
                for (int wait = 0; wait < 2000 && files.written < i + 1; ++wait) c.pause(5ms);
            }
        });
        host::download_options options;
        options.files = &files;
        // Derives the time from the bytes written, not from a real clock. Nothing written means 0
        // ms; in the second case two written bytes mean `arrival[1]`, which is 90 ms. The index
        // stays in range because the download takes no more than the announced length.
        options.clock = [&] {
            const std::size_t n = files.written.load();
            return time_point{} + (n == 0 ? 0ms : tc.arrival[n - 1]);
        };
        fs::create_directories(dir.path() / "media/images");
        const std::string path = dir.path().string() + "/media/images/abc.jpg";
        event_log log;
        ASSERT_EQ(host::download_file(server.url("/f"), path, log.sink(), options), std::nullopt);
        EXPECT_EQ(read_file(path), std::string("abc").substr(0, size));
        std::vector<std::string> payloads, expected;
        // Compares the JSON text itself, which also fixes the order of the keys, the unescaped
        // slashes in the path and the ".0" of whole percentages.
        for (const auto& e : log.events) payloads.push_back(host::file_progress_json(e));
        for (auto [bytes, percentage] : tc.events) {
            expected.push_back("{\"path\":\"" + path + "\",\"total_bytes\":" + std::to_string(size) +
                               ",\"transferred_bytes\":" + std::to_string(bytes) + ",\"percentage\":" + percentage + "}");
        }
        EXPECT_EQ(payloads, expected);
    }
}

TEST(download_file, keeps_concurrent_downloads_apart) {
    constexpr int count = 8;
    http_server server([](const http_request& req, connection& c) {
        // The target carries the wanted size, so one server can give each download a different
        // body: "/20000" asks for 20000 bytes.
        const std::size_t size = std::stoul(req.target.substr(1));
        const std::string body = pattern(size);
        c.send(response_head(200, {"Content-Length: " + std::to_string(size)}));
        // Small pieces with pauses keep the downloads running side by side. A body of 20000 bytes
        // goes out as four pieces of 4096 and one of 3616.
        for (std::size_t at = 0; at < size; at += 4096) {
            c.send(std::string_view(body).substr(at, 4096));
            c.pause(1ms);
        }
    });
    scratch_dir dir;
    // Every reading of the clock is 50 ms after the previous one, so every chunk is reported.
    std::atomic<long> ticks{0};
    host::download_options options;
    options.clock = [&ticks] { return time_point{} + 50ms * ticks.fetch_add(1); };
    // The shared clock jumps 50 ms at each reading by any thread, so it runs far ahead of real
    // time. A limit of 60 seconds could be used up after 1200 readings; 1000 hours allow 72
    // million.
    options.stall_limit = std::chrono::hours(1000);
    event_log log;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and needs no lock.
    std::vector<std::optional<std::string>> results(count);
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            const std::string path = (dir.path() / ("file-" + std::to_string(i))).string();
            results[i] = host::download_file(server.url("/" + std::to_string(20000 + 1000 * i)), path, log.sink(), options);
        });
    }
    for (auto& t : threads) t.join();
    std::map<std::string, std::uint64_t> last_seen;
    for (const auto& e : log.events) {
        const auto name = fs::path(e.path).filename().string();
        // Events must carry the final name, not that of a temporary file; the number after "file-"
        // then tells which size to expect.
        ASSERT_EQ(name.rfind("file-", 0), 0u);
        const int i = std::stoi(name.substr(5));
        EXPECT_EQ(e.total_bytes, 20000u + 1000u * i) << name;
        // Each path's count must grow strictly from one event to the next. A path not seen before
        // starts at 0, so its first event must already report some bytes.
        EXPECT_GT(e.transferred_bytes, last_seen[e.path]) << name;
        last_seen[e.path] = e.transferred_bytes;
    }
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i], std::nullopt);
        const auto path = dir.path() / ("file-" + std::to_string(i));
        EXPECT_EQ(read_file(path), pattern(20000 + 1000 * i));
        EXPECT_TRUE(last_seen.count(path.string())) << "each download reported under its own path";
    }
}

TEST(download_file, writes_into_the_folder_it_opened_though_the_path_is_swapped_for_a_link) {
    scratch_dir dir;
    fs::create_directories(dir.path() / "media");
    fs::create_directories(dir.path() / "outside");
    // While the response is on its way, the folder is moved aside and a link leading out takes its name.
    http_server server([&](auto&, connection& c) {
        fs::rename(dir.path() / "media", dir.path() / "media-moved");
        fs::create_directory_symlink(dir.path() / "outside", dir.path() / "media");
        c.send(response(200, "payload"));
    });
    const std::string path = (dir.path() / "media" / "a.bin").string();
    EXPECT_EQ(host::download_file(server.url("/f"), path, {}), std::nullopt);
    // This holds only if the folder is opened before the response arrives and the file is created
    // and renamed relative to that open folder. Looking the path up again after the swap would
    // follow the link into `outside`.
    EXPECT_TRUE(names_in(dir.path() / "outside").empty());
    EXPECT_EQ(read_file(dir.path() / "media-moved" / "a.bin"), "payload");
}

TEST(download_file, removes_what_an_interrupted_earlier_download_left) {
    scratch_dir dir;
    write_file(dir.path() / "a.bin", "earlier copy");
    write_file(dir.path() / "a.bin.download-0123456789ab", "cut off by a power cut");
    write_file(dir.path() / "b.bin.download-0123456789ab", "another file's");
    http_server server([](auto&, connection& c) { c.send(response(200, "fresh")); });
    EXPECT_EQ(host::download_file(server.url("/f"), (dir.path() / "a.bin").string(), {}), std::nullopt);
    // The cleanup goes by the destination's own name: the leftover of a.bin is gone, while the one
    // of b.bin stays, as it could belong to another download.
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.bin", "b.bin.download-0123456789ab"}));
    EXPECT_EQ(read_file(dir.path() / "a.bin"), "fresh");
}

TEST(download_file, goes_through_the_proxy_of_the_scheme_unless_the_host_is_excepted) {
    http_server origin([](auto&, connection& c) { c.send(response(200, "direct")); });
    // A client speaking to an HTTP proxy puts the full URL in the request line, so the echoed
    // target proves both that the proxy was used and which address it was asked for.
    http_server proxy([](const http_request& req, connection& c) { c.send(response(200, "via proxy " + req.target)); });
    const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());
    struct proxy_case {
        const char* name;
        host::proxy_settings settings;
        std::string expected;
    };
    const proxy_case cases[] = {
        {"no proxy", {}, "direct"},
        {"http proxy", {proxy_url, "", ""}, "via proxy " + origin.url("/f")},
        {"only an https proxy", {"", proxy_url, ""}, "direct"},
        {"host excepted", {proxy_url, proxy_url, "localhost,127.0.0.1"}, "direct"},
        {"everything excepted", {proxy_url, proxy_url, "*"}, "direct"},
        {"another host excepted", {proxy_url, proxy_url, "example.test"}, "via proxy " + origin.url("/f")},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        scratch_dir dir;
        host::download_options options;
        // Only a pointer is handed over, so the settings must live until the download returns;
        // they belong to the table of cases, which does. Setting them here gives each case its own
        // proxy rules.
        options.proxy = &tc.settings;
        const auto path = dir.path() / "f";
        ASSERT_EQ(host::download_file(origin.url("/f"), path.string(), {}, options), std::nullopt);
        EXPECT_EQ(read_file(path), tc.expected);
    }
}

}  // namespace

namespace {

// What the self-update service asks of a download: a size cap, https only, per-chunk reports.
TEST(download_file, a_size_cap_refuses_a_longer_body_before_writing_it) {
    struct cap_case {
        const char* name;
        std::size_t body;
        std::uint64_t cap;
        bool accepted;
    };
    // The cap is inclusive: 1000 bytes pass under a cap of 1000 and 1001 do not.
    const cap_case cases[] = {
        {"one byte over", 1001, 1000, false},
        {"exactly the cap", 1000, 1000, true},
        {"below the cap", 10, 1000, true},
        {"far over", 50 * 1024 * 1024, 1000, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        scratch_dir dir;
        write_file(dir.path() / "pkg", "earlier");
        http_server server([&](auto&, connection& c) {
            // Announce the length; send the body only when it is small.
            c.send(response_head(200, {"Content-Length: " + std::to_string(tc.body)}));
            // The case of 50 MiB never gets a body, so its refusal has to come from the announced
            // length alone. A download that waited for the data would fail with a different text.
            if (tc.body <= 2000) c.send(std::string(tc.body, 'p'));
        });
        host::download_options options;
        options.max_bytes = tc.cap;
        const auto url = server.url("/pkg");
        const auto result = host::download_file(url, (dir.path() / "pkg").string(), {}, options);
        if (tc.accepted) {
            EXPECT_EQ(result, std::nullopt);
            EXPECT_EQ(read_file(dir.path() / "pkg"), std::string(tc.body, 'p'));
        } else {
            EXPECT_EQ(result, "The response from '" + url + "' is larger than allowed");
            // The refusal comes before the destination is touched, so the earlier copy survives.
            EXPECT_EQ(read_file(dir.path() / "pkg"), "earlier");
        }
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"pkg"});
    }
}

TEST(download_file, reports_the_length_then_every_chunk_unthrottled) {
    scratch_dir dir;
    const std::string body = pattern(300000);
    http_server server([&](auto&, connection& c) {
        c.send(response_head(200, {"Content-Length: " + std::to_string(body.size())}));
        // Sends 300 pieces of 1000 bytes, but the network may join or split them. The test
        // therefore expects an exact sum and merely more than one chunk.
        for (std::size_t at = 0; at < body.size(); at += 1000) c.send(std::string_view(body).substr(at, 1000));
    });
    std::vector<std::uint64_t> started;
    std::uint64_t chunks = 0, total = 0;
    host::download_options options;
    options.clock = frozen_clock;   // the 50 ms rule never lets a progress event through
    options.on_started = [&](std::uint64_t length) { started.push_back(length); };
    options.on_chunk = [&](std::size_t n) {
        ++chunks;
        total += n;
    };
    event_log log;
    ASSERT_EQ(host::download_file(server.url("/f"), (dir.path() / "f").string(), log.sink(), options), std::nullopt);
    // Exactly one call, carrying the full length, even though the body arrives in many chunks.
    EXPECT_EQ(started, std::vector<std::uint64_t>{body.size()});
    EXPECT_EQ(total, body.size());
    EXPECT_GT(chunks, 1u);
    // The 50 ms rule holds for the progress sink alone: under the same frozen clock the chunk
    // callback ran and the sink did not.
    EXPECT_EQ(log.size(), 0u);
}

TEST(download_file, https_only_refuses_plain_http) {
    scratch_dir dir;
    http_server server([](auto&, connection& c) { c.send(response(200, "plain")); });
    host::download_options options;
    options.protocols = "https";
    const auto url = server.url("/f");
    EXPECT_EQ(host::download_file(url, (dir.path() / "f").string(), {}, options), "Failed to GET from '" + url + "'");
    // The refusal must come before a request is sent, not after a plain response has been
    // received.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
