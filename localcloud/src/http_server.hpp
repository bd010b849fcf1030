// The HTTP glue: maps every request of a cpp-httplib server onto handle_request.
#pragma once

#include <memory>
#include <string>

#include "service.hpp"

namespace httplib {
class Server;
}

namespace localcloud {

class http_server {
public:
    explicit http_server(service_context& ctx);
    ~http_server();
    http_server(const http_server&) = delete;
    http_server& operator=(const http_server&) = delete;

    // Binds 127.0.0.1:port (0 lets the OS choose) and returns the bound port; throws when it cannot.
    int bind(int port);
    void run();   // serves until stop()
    void stop();  // ends open listens, then the server

private:
    service_context& m_ctx;
    std::unique_ptr<httplib::Server> m_server;
};

}  // namespace localcloud
