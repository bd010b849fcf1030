/*
 * Serves files over HTTP on the loopback address, under URLs that begin with a random secret.
 * answer_file_request decides status, headers and byte ranges without touching a socket, and
 * write_answer then sends the result. The listener thread holds the idle connections, polls them
 * and passes one with a whole request head to a worker, which answers and returns it through a
 * locked list and a wake-up pipe. A connection thus belongs to one thread at a time, and shutdown
 * must stop the loop before the workers.
 */
#include "shell/file_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "shell/content_type.h"
#include "shell/random_token.h"
#include "shell/task_pool.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

bool iequals(std::string_view a, std::string_view b) {
    // The size test comes first because this form of std::equal assumes b is at least as long as
    // a.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 marks a character that is no hex digit; valid results are 0 to 15.
    return -1;
}

// Every answer: a cached file is data, never a page of the listener's origin. The browser takes
// the type as given (no sniffing), and a file opened as a document runs no script and has no origin.
void add_content_guards(file_answer& a) {
    a.headers.emplace_back("X-Content-Type-Options", "nosniff");
    a.headers.emplace_back("Content-Security-Policy", "sandbox");
}

// Answer without a body, used for the errors and as the base of the OPTIONS reply. It carries the
// allow-origin header so that a cross-origin page can see the status, and a zero length so that
// the connection can stay open.
file_answer plain(int status, std::string_view origin) {
    file_answer a;
    a.status = status;
    a.headers = {{"Access-Control-Allow-Origin", std::string(origin)}, {"Content-Length", "0"}};
    add_content_guards(a);
    return a;
}

}  // namespace

// Names are compared without regard to case and the first match wins when a header is repeated.
// The view points into this request and must not outlive it.
std::optional<std::string_view> http_request::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (iequals(k, name)) return std::string_view(v);
    return std::nullopt;
}

// Strict decoding: a truncated escape, a non-hex digit or an encoded zero byte fails the whole
// text. "%2F" becomes 2 * 16 + 15 = 47, the slash. A plus sign stays a plus sign.
std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must exist: in "a%4" the percent is at 1 and 1 + 2 reaches the size 3, so it
        // fails.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const char c = static_cast<char>(hi * 16 + lo);
        // A zero byte would end the path early once it is passed on as a C string.
        if (c == '\0') return std::nullopt;
        out += c;
        i += 2;
    }
    return out;
}

std::string percent_encode_path(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Taking the bytes as unsigned keeps c >> 4 within 0 to 15 for UTF-8 bytes above 127 too.
    // Slashes stay, so the path keeps its structure; a space (0x20) becomes "%20".
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Works out the full answer for one request. The checks run from cheap to costly: Host, secret,
// method, path scope, then the file itself. The file contents are not loaded; the answer names the
// file and the ranges to send, and write_answer opens it again.
file_answer answer_file_request(const http_request& request, const path_scope& scope, std::string_view secret,
                                std::string_view host) {
    const std::string origin(request.header("Origin").value_or("*"));
    // A request without a Host header compares unequal and is refused too. The match is exact,
    // port included.
    if (request.header("Host") != host) return plain(403, origin);
    std::string_view target = request.target;
    target = target.substr(0, target.find_first_of("?#"));
    const std::string prefix = "/" + std::string(secret) + "/";
    // The secret is checked before the method, so even OPTIONS needs it. An empty secret refuses
    // all requests instead of matching "//".
    if (secret.empty() || !target.starts_with(prefix)) return plain(403, origin);
    if (request.method == "OPTIONS") {
        file_answer a = plain(204, origin);
        a.headers.emplace_back("Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
        a.headers.emplace_back("Access-Control-Allow-Headers", "Range");
        return a;
    }
    if (request.method != "GET" && request.method != "HEAD") return plain(405, origin);

    // For a secret "abc" the prefix "/abc/" has 5 characters; dropping 4 turns "/abc/home/x" into
    // "/home/x".
    target.remove_prefix(prefix.size() - 1);    // keep the leading "/" of the absolute path
    auto decoded = percent_decode(target);
    if (!decoded) return plain(403, origin);
    // The scope check gets the decoded path, so escapes cannot hide parts of it, and from here on
    // only the resolved path it returns is used.
    auto resolved = scope.check(fs::path(*decoded));
    if (!resolved) return plain(403, origin);

    struct stat info {};
    if (::stat(resolved->c_str(), &info) != 0) return plain(errno == ENOENT || errno == ENOTDIR ? 404 : 500, origin);
    // Only regular files are served. This also comes before open, which could block on a pipe.
    if (!S_ISREG(info.st_mode)) return plain(S_ISDIR(info.st_mode) ? 404 : 500, origin);
    const int fd = ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return plain(500, origin);
    std::array<unsigned char, 64> head{};
    // 64 bytes are enough for the signatures that content_type_for compares. A short read is fine,
    // since only the bytes received are passed on.
    const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    ::close(fd);
    if (got < 0) return plain(500, origin);
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    const std::string type = content_type_for(resolved->native(), std::span(head.data(), static_cast<std::size_t>(got)));

    file_answer a;
    a.headers = {{"Access-Control-Allow-Origin", origin},
                 {"Access-Control-Expose-Headers", "Content-Range, Content-Length, Accept-Ranges"},
                 {"Accept-Ranges", "bytes"}};
    // The allow-origin value echoes the request's Origin, so a cache must not reuse the answer for
    // another origin.
    if (origin != "*") a.headers.emplace_back("Vary", "Origin");
    add_content_guards(a);
    const range_request ranges =
        request.header("Range") ? parse_range_header(*request.header("Range"), size) : range_request{};
    switch (ranges.outcome) {
    case range_outcome::whole:
        a.status = 200;
        a.headers.emplace_back("Content-Type", type);
        a.headers.emplace_back("Content-Length", std::to_string(size));
        // Ranges include both ends, so a file of 10 bytes is 0 to 9. An empty file gets no part,
        // as size - 1 would wrap around.
        if (size > 0) a.parts.push_back({{}, {0, size - 1}});
        break;
    case range_outcome::unsatisfiable:
        a.status = 416;
        // A 416 reports only the total size, so the client can ask again with a fitting range.
        a.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        a.headers.emplace_back("Content-Length", "0");
        return a;
    case range_outcome::partial:
        a.status = 206;
        if (ranges.ranges.size() == 1) {
            const byte_range r = ranges.ranges.front();
            a.headers.emplace_back("Content-Type", type);
            a.headers.emplace_back("Content-Range", "bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) +
                                                        "/" + std::to_string(size));
            // Both ends count: bytes 0 to 99 of a 1000-byte file give "bytes 0-99/1000" and a
            // length of 100.
            a.headers.emplace_back("Content-Length", std::to_string(r.last - r.first + 1));
            a.parts.push_back({{}, r});
        } else {
            // The boundary must not occur in the file data, which a random token makes very
            // unlikely.
            const std::string boundary = random_token();
            std::uint64_t length = 0;
            for (const byte_range& r : ranges.ranges) {
                std::string preamble = "\r\n--" + boundary + "\r\nContent-Type: " + type + "\r\nContent-Range: bytes " +
                                       std::to_string(r.first) + "-" + std::to_string(r.last) + "/" +
                                       std::to_string(size) + "\r\n\r\n";
                // Content-Length covers the framing as well as the data, so each preamble is
                // counted exactly as it will be sent. A change to the preamble text must stay
                // ahead of this sum.
                length += preamble.size() + (r.last - r.first + 1);
                a.parts.push_back({std::move(preamble), r});
            }
            a.epilogue = "\r\n--" + boundary + "--\r\n";
            length += a.epilogue.size();
            a.headers.emplace_back("Content-Type", "multipart/byteranges; boundary=" + boundary);
            a.headers.emplace_back("Content-Length", std::to_string(length));
        }
        break;
    }
    a.file = *resolved;
    // HEAD keeps the headers of the matching GET, Content-Length included, but clears everything
    // that write_answer would send after them. With no file name it does not open the file either.
    if (request.method == "HEAD") {
        a.parts.clear();
        a.epilogue.clear();
        a.file.clear();
    }
    return a;
}

namespace {

const char* reason_phrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    default: return "Internal Server Error";
    }
}

// Sends the whole buffer or fails. One send may take only a part, so the loop moves on by what was
// accepted. On a socket with a send time-out, an expired wait also ends here as false.
bool send_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the answer; false when the connection should close.
bool write_answer(int fd, file_answer answer) {
    int file = -1;
    if (!answer.file.empty()) {
        // The file is opened before the status line goes out, because after that the answer can no
        // longer turn into a 500.
        file = ::open(answer.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) {    // vanished or unreadable since the decision
            answer = plain(500, "*");
        }
    }
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason_phrase(answer.status) + "\r\n";
    for (const auto& [k, v] : answer.headers) head += k + ": " + v + "\r\n";
    head += "\r\n";
    bool ok = send_all(fd, head.data(), head.size()) && send_all(fd, answer.body.data(), answer.body.size());
    // Files are copied through this fixed buffer, so memory use does not grow with the file size.
    std::vector<char> buffer(256 * 1024);
    for (const auto& part : answer.parts) {
        if (!ok || file < 0) break;
        ok = send_all(fd, part.preamble.data(), part.preamble.size());
        std::uint64_t offset = part.range.first, left = part.range.last - part.range.first + 1;
        while (ok && left > 0) {
            // pread takes an explicit offset, so ranges may come in any order without seeking.
            // Each read is capped at what is left of the range, so a file that has grown does not
            // exceed the announced length.
            const ssize_t n = ::pread(file, buffer.data(), std::min<std::uint64_t>(left, buffer.size()),
                                      static_cast<off_t>(offset));
            if (n <= 0) {
                ok = false;    // the length is already announced: close the connection
                break;
            }
            ok = send_all(fd, buffer.data(), static_cast<std::size_t>(n));
            offset += static_cast<std::uint64_t>(n);
            left -= static_cast<std::uint64_t>(n);
        }
    }
    if (ok) ok = send_all(fd, answer.epilogue.data(), answer.epilogue.size());
    if (file >= 0) ::close(file);
    return ok;
}

// One connection of the listener and what it has read so far.
struct file_connection {
    int fd = -1;
    std::string buffer;
    // Since when it waits for its next request: accepted, or its last answer sent. A request head
    // must be whole within the idle time-out of this, however slowly its bytes trickle in.
    std::chrono::steady_clock::time_point waiting_since;
};

// The request head at the front of `buffer`, removed from it; nullopt when it is malformed.
std::optional<std::pair<http_request, bool>> take_request(std::string& buffer, std::size_t end) {
    http_request request;
    std::string_view text(buffer.data(), end);
    auto line_end = text.find("\r\n");
    std::string_view line = text.substr(0, line_end);
    const auto sp1 = line.find(' '), sp2 = line.rfind(' ');
    // A request line needs two separate spaces. With only one, find and rfind give the same
    // position and the request is malformed.
    if (sp1 == std::string_view::npos || sp2 == sp1) return std::nullopt;
    request.method = std::string(line.substr(0, sp1));
    request.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
    // Connections are kept open only for HTTP/1.1; other versions get one answer and a close.
    bool keep_alive = line.substr(sp2 + 1) == "HTTP/1.1";
    std::string_view rest = line_end == std::string_view::npos ? std::string_view{} : text.substr(line_end + 2);
    while (!rest.empty()) {
        const auto e = rest.find("\r\n");
        std::string_view h = rest.substr(0, e);
        rest = e == std::string_view::npos ? std::string_view{} : rest.substr(e + 2);
        const auto colon = h.find(':');
        // A header line without a colon is skipped rather than failing the request.
        if (colon == std::string_view::npos) continue;
        std::string_view value = h.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
        request.headers.emplace_back(std::string(h.substr(0, colon)), std::string(value));
    }
    // The views above point into this buffer, so it is cut only after the values have been copied.
    // The 4 is the blank line "\r\n\r\n" that starts at end.
    buffer.erase(0, end + 4);
    if (auto c = request.header("Connection"); c && iequals(*c, "close")) keep_alive = false;
    // A request body is not read. Its bytes would be taken for the next request, so the connection
    // closes after this answer.
    if (request.header("Content-Length") || request.header("Transfer-Encoding")) keep_alive = false;
    return std::pair{std::move(request), keep_alive};
}

// Limits both an unfinished head and whatever else a connection has buffered.
constexpr std::size_t max_head_bytes = 64 * 1024;

}  // namespace

// One thread waits on every idle connection at once (poll) and hands each complete request to a
// small pool of workers, which answer it and give the connection back. An idle connection costs a
// descriptor, not a thread; idle ones time out, the oldest idle one makes room when the cap or the
// descriptor limit is reached, and a failed accept backs off instead of spinning.
struct file_server::impl {
    path_scope scope;
    std::string secret;
    std::string host;
    std::uint16_t port = 0;
    // These settings and the descriptors above are filled in before the loop thread starts and
    // then only read, so they need no lock.
    file_server_limits limits;
    int listen_fd = -1;
    // Self-pipe: a byte written by a worker or the destructor ends the loop's poll early.
    int wake_read = -1, wake_write = -1;
    std::thread loop;
    std::unique_ptr<task_pool> workers;

    // Guards stopping, returned and in_service. The list of idle connections is local to run() and
    // belongs to the loop thread alone.
    std::mutex lock;
    bool stopping = false;
    std::vector<file_connection> returned;     // given back by workers, to wait for their next request
    std::vector<int> in_service;               // being answered (shut down when stopping)

    void wake() {
        // The write may fail when the pipe is full, which is harmless: unread bytes already make
        // the loop wake up.
        const char c = 1;
        (void)!::write(wake_write, &c, 1);
    }

    // Answers the requests at the front of the connection's buffer; false when it should close.
    bool answer(file_connection& c) {
        std::size_t end;
        // A client may send several requests without waiting, so the loop goes on until no
        // complete head is left. A partial one stays in the buffer.
        while ((end = c.buffer.find("\r\n\r\n")) != std::string::npos) {
            auto request = take_request(c.buffer, end);
            if (!request) return false;
            // The answer is sent first and keep-alive looked at afterwards, so a last request is
            // still answered before the close.
            if (!write_answer(c.fd, answer_file_request(request->first, scope, secret, host)) || !request->second)
                return false;
        }
        return c.buffer.size() <= max_head_bytes;
    }

    void serve(file_connection c) {
        const bool keep = answer(c);
        std::lock_guard guard(lock);
        // The descriptor leaves in_service under the same lock that closes or returns it.
        // Otherwise the destructor could shut down a number the system has already given to
        // another connection, or accept_new could miss this one in its count.
        std::erase(in_service, c.fd);
        if (!keep || stopping) {
            ::close(c.fd);
            return;
        }
        // The idle time starts anew after each answer, so time spent sending does not count
        // against the connection.
        c.waiting_since = std::chrono::steady_clock::now();
        returned.push_back(std::move(c));
        wake();
    }

    void hand_off(file_connection c) {
        {
            std::lock_guard guard(lock);
            // Registered before the job is posted, so a worker that finishes at once finds the
            // entry to remove and the destructor can already interrupt it.
            in_service.push_back(c.fd);
        }
        // Shared ownership keeps the connection reachable here after the job has been built, which
        // the fallback below needs when post refuses it.
        auto shared = std::make_shared<file_connection>(std::move(c));
        if (!workers->post([this, shared] { serve(std::move(*shared)); }))
            serve(std::move(*shared));    // no worker could start: answer here rather than drop it
    }

    // Reads what has arrived; false when the peer closed or the head grew too large.
    static bool read_some(file_connection& c) {
        char chunk[8192];
        while (true) {
            // Accepted sockets are blocking, which the workers' sends rely on; MSG_DONTWAIT makes
            // just this read non-blocking so the loop thread cannot stall.
            const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                c.buffer.append(chunk, static_cast<std::size_t>(n));
                if (c.buffer.size() > max_head_bytes) return false;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // Having drained the socket is success. End of stream (n == 0) and other errors mean
            // the connection is finished.
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    // The loop thread. Each round takes back returned connections, hands off complete requests,
    // drops the expired, polls, reads, and accepts last.
    void run() {
        using clock = std::chrono::steady_clock;
        std::vector<file_connection> idle;
        std::vector<pollfd> polled;
        // The clock's epoch lies in the past, so accepting starts unpaused.
        clock::time_point accept_paused_until{};
        while (true) {
            {
                std::lock_guard guard(lock);
                if (stopping) break;
                for (auto& c : returned) idle.push_back(std::move(c));
                returned.clear();
            }
            // Connections that already hold a whole request go to the workers.
            for (auto it = idle.begin(); it != idle.end();) {
                // This runs before the expiry check, so a connection whose request is already
                // complete is not closed as idle. It also catches heads read during the last round
                // or while accepting, for which poll may report nothing more.
                if (it->buffer.find("\r\n\r\n") != std::string::npos) {
                    hand_off(std::move(*it));
                    it = idle.erase(it);
                } else {
                    ++it;
                }
            }
            const auto now = clock::now();
            for (auto it = idle.begin(); it != idle.end();) {
                // The deadline does not move when bytes arrive, only when an answer has been sent.
                if (now - it->waiting_since >= limits.idle_timeout) {
                    ::close(it->fd);
                    it = idle.erase(it);
                } else {
                    ++it;
                }
            }
            polled.clear();
            const bool accepting = now >= accept_paused_until;
            polled.push_back({wake_read, POLLIN, 0});
            // poll ignores a negative descriptor, so a pause in accepting leaves the entry in
            // place. Slots 0 and 1 stay fixed and idle[i] is always polled[i + 2].
            polled.push_back({accepting ? listen_fd : -1, POLLIN, 0});
            for (const auto& c : idle) polled.push_back({c.fd, POLLIN, 0});
            auto next = now + limits.idle_timeout;
            // poll sleeps no longer than until the earliest idle deadline or the end of an accept
            // pause.
            for (const auto& c : idle) next = std::min(next, c.waiting_since + limits.idle_timeout);
            if (!accepting) next = std::min(next, accept_paused_until);
            // duration_cast rounds down, so one millisecond is added. With 0.4 ms left the wait
            // would otherwise be 0 and the loop would spin until the deadline.
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
            const int ready = ::poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(wait, 0)));
            if (ready < 0) {
                if (errno == EINTR) continue;
                // Keeps a lasting poll error from turning into a busy loop.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            if (polled[0].revents & POLLIN) {
                char drain[256];
                // The pipe is non-blocking, so this empties it and then stops. Bytes left behind
                // would make the next poll return at once.
                while (::read(wake_read, drain, sizeof drain) > 0) {
                }
            }
            // Idle connections with news: read it; a closed or overgrown one goes.
            std::vector<file_connection> still_idle;
            still_idle.reserve(idle.size());
            for (std::size_t i = 0; i < idle.size(); ++i) {
                // idle must not change between building polled and this loop, or the events would
                // be matched to the wrong connections.
                const short events = polled[i + 2].revents;
                if (events & (POLLIN | POLLHUP | POLLERR)) {
                    if (!read_some(idle[i])) {
                        ::close(idle[i].fd);
                        continue;
                    }
                }
                still_idle.push_back(std::move(idle[i]));
            }
            idle = std::move(still_idle);
            // Accepting comes last because it adds to idle and may evict from it, which would
            // break the index pairing above.
            if (accepting && (polled[1].revents & POLLIN)) accept_new(idle, accept_paused_until);
        }
        // Only idle connections are closed here; those with workers or in returned are dealt with
        // by serve and the destructor.
        for (auto& c : idle) ::close(c.fd);
    }

    // Makes room by closing the connection that has waited longest for a request. One whose request
    // has arrived meanwhile (not yet seen by poll) is answered instead, and the next oldest goes.
    bool evict_oldest(std::vector<file_connection>& idle) {
        // Each pass removes one connection, so the loop ends. False means that nothing was closed,
        // because idle was empty or its connections all went to workers.
        while (!idle.empty()) {
            auto oldest = std::min_element(idle.begin(), idle.end(), [](const auto& a, const auto& b) {
                return a.waiting_since < b.waiting_since;
            });
            file_connection c = std::move(*oldest);
            idle.erase(oldest);
            if (read_some(c) && c.buffer.find("\r\n\r\n") != std::string::npos) {
                hand_off(std::move(c));
                continue;
            }
            ::close(c.fd);
            return true;
        }
        return false;
    }

    void accept_new(std::vector<file_connection>& idle, std::chrono::steady_clock::time_point& paused_until) {
        // The bound lets a flood of new connections not keep the loop from those it already holds;
        // what remains is seen by the next poll.
        for (int round = 0; round < 64; ++round) {
            const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                // Neither error concerns the listener itself: the call was interrupted, or that
                // client gave up before it was accepted.
                if (errno == EINTR || errno == ECONNABORTED) continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: free one if an idle connection can go, else wait a little.
                    if (evict_oldest(idle)) continue;
                    // The waiting client keeps the listener readable, so without a pause poll
                    // would return at once, again and again.
                    paused_until = std::chrono::steady_clock::now() + limits.accept_backoff;
                }
                return;    // EAGAIN: nothing more waiting
            }
            std::size_t busy;
            {
                std::lock_guard guard(lock);
                // Connections at the workers or on their way back count towards the cap too,
                // although only idle ones can be evicted.
                busy = in_service.size() + returned.size();
            }
            if (idle.size() + busy >= limits.max_connections && !evict_oldest(idle)) {
                ::close(fd);
                continue;
            }
            // Headers and file data go out in separate sends; with TCP_NODELAY a small one does
            // not wait for earlier data to be acknowledged.
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // A reader that stops reading cannot hold a worker for ever.
            const timeval send_limit{static_cast<time_t>(limits.send_timeout.count() / 1000),
                                     static_cast<suseconds_t>(limits.send_timeout.count() % 1000 * 1000)};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
            file_connection c{fd, {}, std::chrono::steady_clock::now()};
            // Takes in what has already arrived, so a complete request is handed off at the top of
            // the next round without waiting for poll.
            if (!read_some(c)) {
                ::close(fd);
                continue;
            }
            idle.push_back(std::move(c));
        }
    }
};

// Prepares the state, binds to a free loopback port and starts the loop. Throws std::runtime_error
// when the listener cannot be set up.
file_server::file_server(path_scope scope, file_server_limits limits) : m_impl(std::make_shared<impl>()) {
    m_impl->scope = std::move(scope);
    m_impl->secret = random_token();
    // Keep room for the files the answers open and for the rest of the process.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        limits.max_connections = std::max<std::size_t>(1, std::min<std::size_t>(limits.max_connections, files.rlim_cur / 4));
    m_impl->limits = limits;
    // The listener is non-blocking because accept_new calls accept until it reports that nothing
    // is waiting.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) throw std::runtime_error(std::string("cannot create the file listener: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int wake[2];
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        // The reason is saved before close, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1: " + reason);
    }
    m_impl->listen_fd = fd;
    m_impl->wake_read = wake[0];
    m_impl->wake_write = wake[1];
    m_impl->port = ntohs(address.sin_port);
    // This exact text is what the Host header of each request is compared with, and base_url is
    // built from it as well.
    m_impl->host = "127.0.0.1:" + std::to_string(m_impl->port);
    m_impl->workers = std::make_unique<task_pool>(limits.workers);
    // Started last, since the thread reads the fields set above without a lock. It holds a plain
    // pointer, which stays valid because the destructor joins it.
    m_impl->loop = std::thread([state = m_impl.get()] { state->run(); });
}

// The order matters: set the flag, wake and join the loop so that it hands off nothing more, then
// end the workers, and only then close what both of them used.
file_server::~file_server() {
    {
        std::lock_guard guard(m_impl->lock);
        m_impl->stopping = true;
        // shutdown, unlike close, makes a send blocked in a worker fail while leaving the
        // descriptor to serve, which closes it.
        for (int fd : m_impl->in_service) ::shutdown(fd, SHUT_RDWR);
    }
    m_impl->wake();
    m_impl->loop.join();
    m_impl->workers.reset();    // answers in progress end (their sockets are shut down); workers joined
    // Connections a worker gave back after the loop last collected them; with both sides joined,
    // no lock is needed.
    for (auto& c : m_impl->returned) ::close(c.fd);
    ::close(m_impl->listen_fd);
    ::close(m_impl->wake_read);
    ::close(m_impl->wake_write);
}

std::uint16_t file_server::port() const { return m_impl->port; }
const std::string& file_server::secret() const { return m_impl->secret; }
std::string file_server::base_url() const { return "http://" + m_impl->host + "/" + m_impl->secret; }
// Expects a path that begins with "/", as nothing else separates it from the secret. "/a b" is
// appended as "/a%20b", which answer_file_request decodes again.
std::string file_server::url_for(std::string_view absolute_path) const {
    return base_url() + percent_encode_path(absolute_path);
}

}  // namespace shell
