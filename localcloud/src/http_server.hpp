// The HTTP server: one event-loop thread owns every connection (reading heads and bodies, writing
// answers, file downloads and live listens), and a small pool of workers runs handle_request.
// A live listen or a slow client holds no worker, so a thousand listens cost a thousand sockets and
// nothing more, and clients that never finish their headers are closed at a deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "service.hpp"

namespace localcloud {

struct http_limits {
    std::chrono::milliseconds request_timeout{10000};  // from a request's first byte to its whole body
    std::chrono::milliseconds idle_timeout{60000};     // a kept-alive connection waiting for its next request
    std::chrono::milliseconds write_timeout{60000};    // an answer the client stops reading
    std::size_t max_connections = 4096;                // further ones are closed at once
    unsigned workers = 0;                              // 0: twice the processors, at least 8
};

class http_server {
public:
    explicit http_server(service_context& ctx, http_limits limits = {});
    ~http_server();
    http_server(const http_server&) = delete;
    http_server& operator=(const http_server&) = delete;

    // Binds 127.0.0.1:port (0 lets the OS choose) and returns the bound port; throws when it cannot.
    int bind(int port);
    void run();   // serves until stop()
    void stop();  // ends open listens, then the server; callable from any thread
    std::size_t open_connections() const;

    struct impl;

private:
    std::unique_ptr<impl> m;
};

}  // namespace localcloud
