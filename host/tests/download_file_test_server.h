#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 (port chosen by the system) for the download tests.
// Raw sockets, so a handler can send any bytes: bodies with or without Content-Length, chunked
// bodies, a dropped connection, a stall.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace dltest {

struct http_request {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order, names as sent
};

class http_server;

class connection {
public:
    connection(int fd, http_server& server) : m_fd(fd), m_server(server) {}
    // Sends all bytes; false once the peer is gone.
    bool send(std::string_view bytes);
    // Closes the connection at once (the client sees the end of the stream).
    void close();
    bool closed() const { return m_fd < 0; }
    // Sleeps for `d` or until the server stops, whichever comes first.
    void pause(std::chrono::milliseconds d);
    int fd() const { return m_fd; }

private:
    int m_fd;
    http_server& m_server;
};

class http_server {
public:
    using handler = std::function<void(const http_request&, connection&)>;
    explicit http_server(handler h);
    ~http_server();
    http_server(const http_server&) = delete;
    http_server& operator=(const http_server&) = delete;

    std::uint16_t port() const { return m_port; }
    std::string url(const std::string& target) const;
    std::vector<http_request> requests() const;

    bool stopping() const { return m_stop.load(); }
    // Waits for `d` or until the server stops.
    void wait(std::chrono::milliseconds d);

private:
    void accept_loop();
    void serve(int fd);

    handler m_handler;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<http_request> m_requests;
    std::list<std::thread> m_workers;
    std::thread m_acceptor;
};

// Response head with the given status and extra header lines (each without CRLF).
std::string response_head(int status, const std::vector<std::string>& headers);
// A complete response with a Content-Length.
std::string response(int status, std::string_view body, const std::vector<std::string>& extra = {});

// A loopback port with nothing listening on it.
std::uint16_t closed_port();

}  // namespace dltest
