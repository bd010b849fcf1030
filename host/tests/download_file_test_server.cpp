/*
 * Answers HTTP requests on a loopback socket with whatever bytes a test's handler sends. The
 * constructor listens before it starts the accept thread, so a client can connect as soon as the
 * object exists. The accept thread gives each connection a worker thread, which gathers bytes up
 * to a blank line, parses the head, records the request and calls the handler. One mutex guards
 * the request and worker lists, while the atomic stop flag is polled by the loops. The destructor
 * sets that flag, wakes waiting handlers, then joins the acceptor before the workers.
 */
#include "download_file_test_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace dltest {

namespace {

int listen_loopback(std::uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the system pick a free port at bind, which getsockname then reads back for the
    // caller.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 256) != 0) {
        ::close(fd);
        throw std::runtime_error("bind/listen");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

bool parse_head(const std::string& head, http_request& req) {
    auto eol = head.find("\r\n");
    std::string line = head.substr(0, eol);
    auto s1 = line.find(' ');
    auto s2 = line.rfind(' ');
    // In "GET /f HTTP/1.1" the first space is at 3 and the last at 6, so the target is the two
    // characters from 4. A line with no space, or just one, is rejected.
    if (s1 == std::string::npos || s2 == s1) return false;
    req.method = line.substr(0, s1);
    req.target = line.substr(s1 + 1, s2 - s1 - 1);
    req.version = line.substr(s2 + 1);
    std::size_t pos = eol + 2;
    while (pos < head.size()) {
        auto end = head.find("\r\n", pos);
        // The empty line that ends the head has its CRLF right at pos.
        if (end == std::string::npos || end == pos) break;
        std::string h = head.substr(pos, end - pos);
        auto colon = h.find(':');
        std::string value = colon == std::string::npos ? "" : h.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        req.headers.emplace_back(h.substr(0, colon), value);
        pos = end + 2;
    }
    return true;
}

}  // namespace

bool connection::send(std::string_view bytes) {
    while (!bytes.empty() && m_fd >= 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return, where SIGPIPE would
        // end the test process.
        ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return m_fd >= 0;
}

void connection::close() {
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        // A handler may already have closed the connection when serve closes it again; -1 makes
        // the second call do nothing.
        m_fd = -1;
    }
}

void connection::pause(std::chrono::milliseconds d) { m_server.wait(d); }

http_server::http_server(handler h) : m_handler(std::move(h)) {
    m_listen = listen_loopback(m_port);
    m_acceptor = std::thread([this] { accept_loop(); });
}

http_server::~http_server() {
    {
        // Setting the flag under the mutex keeps a waiter from missing the notification between
        // testing its predicate and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    ::shutdown(m_listen, SHUT_RDWR);
    // Once the acceptor has ended, nothing adds to m_workers, so the list can be walked without
    // the lock.
    m_acceptor.join();
    ::close(m_listen);
    for (auto& w : m_workers) w.join();
}

std::string http_server::url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + target;
}

std::vector<http_request> http_server::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void http_server::wait(std::chrono::milliseconds d) {
    std::unique_lock lock(m_mutex);
    m_cv.wait_for(lock, d, [this] { return m_stop.load(); });
}

void http_server::accept_loop() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 50 ms timeout bounds how long an idle loop takes to notice m_stop.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard lock(m_mutex);
        m_workers.emplace_back([this, fd] { serve(fd); });
    }
}

void http_server::serve(int fd) {
    connection conn(fd, *this);
    std::string buffer;
    while (!m_stop && !conn.closed()) {
        // Bytes received after one head stay in the buffer, so a second request that came with the
        // first is served without another recv.
        auto end = buffer.find("\r\n\r\n");
        if (end == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char chunk[4096];
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        http_request req;
        bool ok = parse_head(buffer.substr(0, end + 4), req);
        buffer.erase(0, end + 4);
        if (!ok) break;
        {
            // Recording comes before the handler, so a test that has its response also finds the
            // request in requests().
            std::lock_guard lock(m_mutex);
            m_requests.push_back(req);
        }
        m_handler(req, conn);
    }
    conn.close();
}

std::string response_head(int status, const std::vector<std::string>& headers) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
    for (const auto& h : headers) head += h + "\r\n";
    return head + "\r\n";
}

std::string response(int status, std::string_view body, const std::vector<std::string>& extra) {
    std::vector<std::string> headers{"Content-Length: " + std::to_string(body.size())};
    headers.insert(headers.end(), extra.begin(), extra.end());
    return response_head(status, headers) + std::string(body);
}

std::uint16_t closed_port() {
    std::uint16_t port = 0;
    // Binding finds a free port number; closing the socket leaves connections to it refused.
    int fd = listen_loopback(port);
    ::close(fd);
    return port;
}

}  // namespace dltest
