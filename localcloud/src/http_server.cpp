#include "http_server.hpp"

#include <fstream>

#include <httplib.h>

namespace localcloud {

namespace detail {

http_request to_request(const httplib::Request& r) {
    http_request req;
    req.method = r.method;
    req.path = r.path;
    for (const auto& [k, v] : r.params) req.query.emplace(k, v);
    for (const auto& [k, v] : r.headers) req.headers.emplace(k, v);
    req.body = r.body;
    return req;
}

void write_response(const http_response& out, httplib::Response& res, service_context& ctx) {
    res.status = out.status;
    for (const auto& [k, v] : out.headers) res.set_header(k, v);
    if (out.stream) {
        auto sub = out.stream;
        auto first = std::make_shared<std::string>(out.body);
        auto interval = ctx.options.keep_alive_interval;
        res.set_chunked_content_provider(
            out.content_type,
            [sub, first, interval](size_t, httplib::DataSink& sink) {
                if (!first->empty()) {
                    std::string text = std::move(*first);
                    first->clear();
                    return sink.write(text.data(), text.size());
                }
                event_text event;
                switch (sub->next(event, interval)) {
                    case subscription::wait_result::event:
                        return sink.write(event->data(), event->size());
                    case subscription::wait_result::timeout: {
                        if (sub->on_idle) {
                            sub->on_idle();
                            if (sub->next(event, std::chrono::milliseconds(0)) == subscription::wait_result::event)
                                return sink.write(event->data(), event->size());
                        }
                        static const std::string ping = ": keep-alive\n\n";
                        return sink.write(ping.data(), ping.size());
                    }
                    case subscription::wait_result::closed:
                        sink.done();
                        return true;
                }
                return false;
            },
            [sub](bool) { sub->close(); });
        return;
    }
    if (out.file_path && out.file_length == 0) {
        // A provider of no bytes would be sent without a length; an empty body carries Content-Length: 0.
        res.set_content("", out.content_type);
        return;
    }
    if (out.file_path) {
        auto in = std::make_shared<std::ifstream>(*out.file_path, std::ios::binary);
        if (!*in) {
            auto err = doc_error(500, "internal", "The stored file cannot be read.");
            res.status = err.status;
            res.set_content(err.body, err.content_type);
            return;
        }
        std::uint64_t base = out.file_offset;
        res.set_content_provider(
            static_cast<size_t>(out.file_length), out.content_type,
            [in, base](size_t offset, size_t length, httplib::DataSink& sink) {
                char buf[64 * 1024];
                in->clear();
                in->seekg(static_cast<std::streamoff>(base + offset));
                size_t n = std::min(length, sizeof buf);
                in->read(buf, static_cast<std::streamsize>(n));
                auto got = static_cast<size_t>(in->gcount());
                if (got == 0) return false;
                return sink.write(buf, got);
            });
        return;
    }
    if (out.status != 204) res.set_content(out.body, out.content_type);
}

}  // namespace detail

http_server::http_server(service_context& ctx) : m_ctx(ctx), m_server(std::make_unique<httplib::Server>()) {
    auto& svr = *m_server;
    // Every open listen holds one worker for its lifetime.
    svr.new_task_queue = [] { return new httplib::ThreadPool(256); };
    svr.set_payload_max_length(max_body_bytes);
    auto handler = [this](const httplib::Request& r, httplib::Response& res) {
        // Ranges are answered by the handlers themselves; the library must not cut the body again.
        const_cast<httplib::Request&>(r).ranges.clear();
        auto out = handle_request(m_ctx, detail::to_request(r));
        detail::write_response(out, res, m_ctx);
    };
    svr.Get(".*", handler);
    svr.Post(".*", handler);
    svr.Patch(".*", handler);
    svr.Options(".*", handler);
    svr.set_error_handler([this](const httplib::Request& r, httplib::Response& res) {
        if (!res.body.empty() || res.content_provider_) return;
        bool too_large = res.status == 413;
        if (too_large) res.status = 400;  // answered like every other refused body
        http_response err = too_large ? doc_error(400, "invalid-argument", "The request body is larger than 1 MiB.")
                                              : doc_error(res.status, res.status == 404 ? "not-found" : "invalid-argument",
                                                          "The request was refused (HTTP " + std::to_string(res.status) + ").");
        std::string origin = r.get_header_value("Origin");
        http_request probe;
        probe.method = "GET";
        probe.path = "/";
        probe.headers.emplace("Origin", origin);
        probe.headers.emplace("Host", "127.0.0.1");
        auto cors = handle_request(m_ctx, probe);  // only its CORS headers are used
        for (const auto& [k, v] : cors.headers)
            if (k.rfind("Access-Control-", 0) == 0 || k == "Vary") res.set_header(k, v);
        res.set_content(err.body, err.content_type);
    });
}

http_server::~http_server() = default;

int http_server::bind(int port) {
    bool ok = port == 0 ? (port = m_server->bind_to_any_port("127.0.0.1")) > 0
                        : m_server->bind_to_port("127.0.0.1", port);
    if (!ok) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    return port;
}

void http_server::run() { m_server->listen_after_bind(); }

void http_server::stop() {
    m_ctx.hub.close_all();
    m_server->stop();
}

}  // namespace localcloud
