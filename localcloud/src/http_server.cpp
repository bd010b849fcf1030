/*
 * Serves HTTP over loopback with one epoll loop that owns the sockets and a pool of workers that
 * runs the handlers. A connection gathers a head and a body, hands the request to a worker and
 * stops reading; the worker's answer comes back through a locked mailbox and an eventfd, and the
 * loop writes it out before turning to the next request. Live listens stay open and are fed the
 * same way, their streams posting ids to the mailbox. Workers refer to connections by id only,
 * because a connection may close while its request is handled. bind must come before run, and stop
 * makes run return.
 */
#include "http_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "http_wire.hpp"

namespace localcloud {

namespace {

using steady = std::chrono::steady_clock;

// Keys below 2 are reserved for the listener and the eventfd. Connection ids count up from 2 and
// are not reused, so a late event or answer for a closed connection finds nothing.
constexpr std::uint64_t listener_key = 0;
constexpr std::uint64_t wake_key = 1;
constexpr std::size_t read_chunk = 64 * 1024;
constexpr std::size_t file_chunk = 256 * 1024;
// Descriptors kept free for the database, stored files and the workers.
constexpr std::size_t spare_descriptors = 64;

// Handlers run here; they may wait on the store's lock or a password check, never the event loop.
class worker_pool {
public:
    explicit worker_pool(unsigned n) {
        // Started in the constructor body, when every member, including those declared after
        // m_threads, is ready for work() to use.
        for (unsigned i = 0; i < n; ++i) m_threads.emplace_back([this] { work(); });
    }
    ~worker_pool() { stop(); }
    void post(std::function<void()> task) {
        {
            std::lock_guard lock(m_mutex);
            // A task posted after stop() is dropped without notice.
            if (m_stopping) return;
            m_tasks.push_back(std::move(task));
        }
        m_cv.notify_one();
    }
    // Finishes the queued tasks, then ends the threads.
    void stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_cv.notify_all();
        // Joined outside the lock, which the threads need to finish the queue. Clearing the list
        // lets stop() be called again, as run() and the destructors do.
        for (auto& t : m_threads)
            if (t.joinable()) t.join();
        m_threads.clear();
    }

private:
    void work() {
        while (true) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [&] { return m_stopping || !m_tasks.empty(); });
                // The wait ends with an empty queue only when stopping, so tasks already queued
                // are still run before a thread leaves.
                if (m_tasks.empty()) return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // Run without the lock, so that a slow handler does not hold up post() or the other
            // workers.
            task();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

event_text shared_text(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

const event_text& crlf() {
    static const event_text text = shared_text("\r\n");
    return text;
}

struct connection {
    // draining: a refused request's answer is sent and the sending side shut; what the client still
    // sends (the body it was told not to) is read and dropped for a moment, so that closing with
    // unread bytes does not reset the connection before the client has read the answer.
    enum class phase { head, body, handling, writing, streaming, draining };
    int fd = -1;
    std::uint64_t id = 0;
    phase state = phase::head;
    std::string in;
    request_head head;
    bool request_started = false;  // a byte of the current request has arrived
    bool close_after = false;
    bool linger = false;  // drain before closing
    // What it limits depends on the phase: the wait for a request, the arrival of one, the lack of
    // progress in sending, or the draining. It is not looked at while a handler runs.
    steady::time_point deadline;
    std::uint32_t events = 0;  // what epoll watches for this socket
    // What is still to be sent: texts (shared event texts are not copied), then a file's bytes.
    std::deque<event_text> out;
    // Bytes of the first piece in out that have been sent already; it goes back to 0 whenever that
    // piece is removed.
    std::size_t out_offset = 0;
    int file_fd = -1;
    std::uint64_t file_pos = 0;
    std::uint64_t file_left = 0;
    // A live listen.
    std::shared_ptr<subscription> stream;
    // The closing chunk has been queued; the connection closes once everything in out is sent.
    bool stream_ended = false;
    // Set while an idle check is with the workers and cleared by the next event pulled, so that a
    // slow check is not queued twice.
    bool ping_pending = false;
    steady::time_point last_sent;
};

void raise_open_file_limit() {
    rlimit lim{};
    // Failure is not reported: descriptor_budget() reads whatever limit is then in force and sizes
    // the server to that.
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 1 << 16);
        setrlimit(RLIMIT_NOFILE, &lim);
    }
}

std::size_t descriptor_budget() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return 1 << 16;
    // A limit of 1024 leaves 1024 - 64 = 960 for connections. At 128 or below half is used
    // instead, so a limit of 100 gives 50 and the subtraction cannot wrap.
    return lim.rlim_cur > spare_descriptors * 2 ? static_cast<std::size_t>(lim.rlim_cur) - spare_descriptors
                                                : static_cast<std::size_t>(lim.rlim_cur) / 2;
}

// Error codes for requests refused before a handler sees them; any status not listed, such as a
// malformed head's, counts as an invalid argument.
const char* code_for(int status) {
    switch (status) {
        case 408: return "deadline-exceeded";
        case 503: return "unavailable";
        case 500: return "internal";
        default: return "invalid-argument";
    }
}

}  // namespace

struct http_server::impl {
    service_context& ctx;
    http_limits limits;
    int listen_fd = -1;
    int epoll_fd = -1;
    int wake_fd = -1;
    std::size_t max_connections = 0;
    std::atomic<bool> stopping{false};
    // Kept beside conns because open_connections() may be asked from another thread, while the map
    // belongs to the loop.
    std::atomic<std::size_t> open_count{0};
    std::unordered_map<std::uint64_t, std::unique_ptr<connection>> conns;  // event loop only
    std::uint64_t next_id = 2;
    bool accept_paused = false;
    steady::time_point accept_resume;

    std::mutex mailbox_mutex;
    std::vector<std::pair<std::uint64_t, http_response>> finished;  // answers made by workers
    std::vector<std::uint64_t> ready;                                // streams with something to send
    // Declared last, so it is built after the mailbox its tasks write to and destroyed before it.
    worker_pool pool;

    // With no worker count given, the pool gets twice the number of cores but at least 8: 2 cores
    // give 8 workers, 16 give 32.
    impl(service_context& c, http_limits l)
        : ctx(c),
          limits(l),
          pool(l.workers ? l.workers : std::max(8u, 2 * std::max(1u, std::thread::hardware_concurrency()))) {
        epoll_fd = epoll_create1(EPOLL_CLOEXEC);
        wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (epoll_fd < 0 || wake_fd < 0) throw std::runtime_error(std::string("cannot start the server: ") + std::strerror(errno));
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = wake_key;
        epoll_ctl(epoll_fd, EPOLL_CTL_ADD, wake_fd, &ev);
    }

    ~impl() {
        // Comes first because queued tasks still use the mailbox, the eventfd and the context.
        // After a full run() the connections are gone already; the loop below matters when run()
        // did not clean up.
        pool.stop();
        for (auto& [id, c] : conns) {
            ::close(c->fd);
            if (c->file_fd >= 0) ::close(c->file_fd);
            if (c->stream) c->stream->close();
        }
        if (listen_fd >= 0) ::close(listen_fd);
        ::close(wake_fd);
        ::close(epoll_fd);
    }

    void wake() {
        // The eventfd adds up the writes until the loop reads it, so several wakes in a row cost
        // one pass.
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake_fd, &one, sizeof one);
    }

    // The loop is woken once per batch: it takes the whole mailbox each time it wakes.
    void post_finished(std::uint64_t id, http_response res) {
        bool was_empty;
        {
            std::lock_guard lock(mailbox_mutex);
            // If something was waiting already, whoever put it there has sent a wake that the loop
            // has not yet acted on, so another is not needed. This relies on both lists being
            // emptied together in read_mailbox().
            was_empty = finished.empty() && ready.empty();
            finished.emplace_back(id, std::move(res));
        }
        if (was_empty) wake();
    }

    // Called through a stream's notify. It only records the id, because the connection itself may
    // be touched by the loop alone.
    void post_ready(std::uint64_t id) {
        bool was_empty;
        {
            std::lock_guard lock(mailbox_mutex);
            was_empty = finished.empty() && ready.empty();
            ready.push_back(id);
        }
        if (was_empty) wake();
    }

    // ---------- the loop ----------

    void run() {
        epoll_event events[256];
        auto last_sweep = steady::now();
        while (!stopping.load()) {
            // The 100 ms limit keeps sweep() running, and the stop flag looked at, when no socket
            // has anything to report.
            int n = epoll_wait(epoll_fd, events, 256, 100);
            if (n < 0 && errno != EINTR) break;
            for (int i = 0; i < n; ++i) {
                std::uint64_t key = events[i].data.u64;
                if (key == listener_key) {
                    accept_all();
                } else if (key == wake_key) {
                    std::uint64_t count;
                    // Emptied before read_mailbox() takes the lists. An answer posted between the
                    // two is taken in this pass and merely causes one idle pass more; the other
                    // order could leave it waiting.
                    while (::read(wake_fd, &count, sizeof count) > 0) {
                    }
                } else if (auto it = conns.find(key); it != conns.end()) {
                    // The lookup by id guards against an event earlier in the same batch having
                    // closed this connection.
                    on_event(*it->second, events[i].events);
                }
            }
            read_mailbox();
            auto now = steady::now();
            if (now - last_sweep >= std::chrono::milliseconds(100)) {
                sweep(now);
                last_sweep = now;
            }
        }
        // Open listens end first, so that handlers waiting on nothing finish; then the workers.
        ctx.hub.close_all();
        if (listen_fd >= 0) {
            ::close(listen_fd);
            listen_fd = -1;
        }
        // The ids are copied first because close_connection() erases from the map.
        std::vector<std::uint64_t> ids;
        for (auto& [id, c] : conns) ids.push_back(id);
        for (auto id : ids) close_connection(*conns.at(id));
        pool.stop();
        // The workers have ended, so nothing is added any more. Answers they finished after the
        // last mailbox read have no connection left, and their streams are closed here.
        std::lock_guard lock(mailbox_mutex);
        for (auto& [id, res] : finished)
            if (res.stream) res.stream->close();
        finished.clear();
    }

    void read_mailbox() {
        std::vector<std::pair<std::uint64_t, http_response>> answers;
        std::vector<std::uint64_t> streams;
        {
            std::lock_guard lock(mailbox_mutex);
            // Swapped out so that the lock is held only briefly and is free while answers are
            // started, since a stream's notify takes the same lock.
            answers.swap(finished);
            streams.swap(ready);
        }
        for (auto& [id, res] : answers) {
            auto it = conns.find(id);
            if (it == conns.end()) {
                if (res.stream) res.stream->close();  // the client left while it was handled
                continue;
            }
            start_answer(*it->second, std::move(res));
        }
        // A stream that notified several times needs one flush: ids 5, 3, 5 become 3, 5.
        std::sort(streams.begin(), streams.end());
        streams.erase(std::unique(streams.begin(), streams.end()), streams.end());
        for (auto id : streams)
            if (auto it = conns.find(id); it != conns.end() && it->second->state == connection::phase::streaming)
                flush(*it->second);
    }

    void sweep(steady::time_point now) {
        // Ends the pause that accept_all() began when descriptors ran out. Accepting starts at
        // once, and may pause again if there are still none.
        if (accept_paused && now >= accept_resume) {
            accept_paused = false;
            watch_listener(true);
            accept_all();
        }
        // Collected first and dealt with after the loop, because closing a connection erases it
        // from the map being walked.
        std::vector<std::uint64_t> expired;
        for (auto& [id, cp] : conns) {
            connection& c = *cp;
            if (c.state == connection::phase::streaming) {
                if (!c.ping_pending && now - c.last_sent >= ctx.options.keep_alive_interval) {
                    // The caller is checked again on a worker (it reads the store), then the
                    // keep-alive (or the error that ends the stream) arrives like any event.
                    c.ping_pending = true;
                    c.last_sent = now;
                    // The task holds its own share of the stream, which therefore outlives a
                    // connection that closes before a worker gets to it.
                    auto sub = c.stream;
                    pool.post([sub] {
                        if (sub->on_idle) sub->on_idle();
                        sub->push(std::string(": keep-alive\n\n"));
                    });
                }
                // A quiet listen may stay open for as long as it likes; the deadline counts only
                // while the client leaves bytes untaken.
                if (!c.out.empty() && now > c.deadline) expired.push_back(id);
                continue;
            }
            // A request being handled has no time limit here; its deadline is set anew when the
            // answer starts.
            if (c.state != connection::phase::handling && now > c.deadline) expired.push_back(id);
        }
        for (auto id : expired) {
            auto it = conns.find(id);
            if (it == conns.end()) continue;
            connection& c = *it->second;
            // Only a client that has begun a request is told 408. A kept-alive connection with
            // nothing sent is closed without a word.
            bool mid_request = (c.state == connection::phase::head || c.state == connection::phase::body) &&
                               (c.request_started || c.state == connection::phase::body);
            if (mid_request)
                refuse(c, 408, "The request did not arrive in time.");
            else
                close_connection(c);
        }
    }

    // ---------- connections ----------

    void watch_listener(bool on) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = listener_key;
        epoll_ctl(epoll_fd, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listen_fd, &ev);
    }

    void accept_all() {
        // Takes every waiting connection, until accept4 reports that none is left or the
        // descriptors run out.
        while (!accept_paused) {
            int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                // These errors concern a single call or a connection that has already failed, so
                // the next one is tried.
                if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: stop accepting for a moment instead of spinning on the error.
                    accept_paused = true;
                    accept_resume = steady::now() + std::chrono::milliseconds(100);
                    watch_listener(false);
                }
                return;
            }
            if (conns.size() >= max_connections) {
                static const char busy[] =
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: 83\r\n"
                    "Connection: close\r\n\r\n"
                    "{\"error\":{\"code\":\"unavailable\",\"message\":\"Too many open connections; try again.\"}}";
                [[maybe_unused]] auto n = ::send(fd, busy, sizeof busy - 1, MSG_NOSIGNAL);
                ::close(fd);
                continue;
            }
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto c = std::make_unique<connection>();
            c->fd = fd;
            c->id = next_id++;
            // Covers the wait for the first byte; take_input() replaces it with the request's own
            // limit.
            c->deadline = steady::now() + limits.idle_timeout;
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = c->id;
            if (epoll_ctl(epoll_fd, EPOLL_CTL_ADD, fd, &ev) != 0) {
                ::close(fd);
                continue;
            }
            c->events = EPOLLIN;
            conns.emplace(c->id, std::move(c));
            open_count.fetch_add(1);
        }
    }

    void close_connection(connection& c) {
        epoll_ctl(epoll_fd, EPOLL_CTL_DEL, c.fd, nullptr);
        ::close(c.fd);
        if (c.file_fd >= 0) ::close(c.file_fd);
        if (c.stream) {
            // Detached before closing, so that the close does not post an id that is about to
            // vanish, and so that a stream still held elsewhere keeps no callback into this
            // server.
            c.stream->set_notify(nullptr);
            c.stream->close();
        }
        open_count.fetch_sub(1);
        conns.erase(c.id);  // c is gone after this
    }

    // Makes epoll watch what the current phase needs. While a request is handled or its answer
    // written nothing is read, so a client that sends ahead is held back by the socket's own
    // buffer.
    void update_events(connection& c) {
        std::uint32_t want = 0;
        if (c.state == connection::phase::head || c.state == connection::phase::body ||
            c.state == connection::phase::streaming || c.state == connection::phase::draining)
            want |= EPOLLIN;
        // Asked for only while something is unsent: a writable socket would otherwise be reported
        // on every wait and keep the loop spinning.
        if (!c.out.empty() || c.file_left > 0) want |= EPOLLOUT;
        if (want == c.events) return;
        epoll_event ev{};
        ev.events = want;
        ev.data.u64 = c.id;
        epoll_ctl(epoll_fd, EPOLL_CTL_MOD, c.fd, &ev);
        c.events = want;
    }

    void on_event(connection& c, std::uint32_t events) {
        std::uint64_t id = c.id;
        if (events & EPOLLERR) {
            close_connection(c);
            return;
        }
        // A hang-up goes through recv as well, so that bytes which arrived before it are read
        // first. epoll reports it even when reading is not being watched.
        if (events & (EPOLLIN | EPOLLHUP)) {
            if (!on_readable(c)) return;
        }
        // The connection is looked up afresh, since dealing with its input may have closed and
        // erased it.
        auto it = conns.find(id);
        if (it != conns.end() && (events & EPOLLOUT)) flush(*it->second);
    }

    // Reads what has arrived; false when the connection was closed.
    bool on_readable(connection& c) {
        char buf[read_chunk];
        bool got = false;
        while (true) {
            ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n > 0) {
                // A listen's client has nothing to say; a refused one's rest is dropped.
                if (c.state == connection::phase::streaming || c.state == connection::phase::draining) continue;
                c.in.append(buf, static_cast<std::size_t>(n));
                got = true;
                // Bounds the memory one client can fill. What stays in the socket is reported
                // again by epoll, which is used level-triggered here.
                if (c.in.size() > max_head_bytes + max_body_bytes + read_chunk) break;  // more is read once this is handled
                continue;
            }
            if (n == 0) {
                // The client shut its sending side: a request it sent whole is still answered
                // (then the connection closes); anything else ends here.
                bool reading = c.state == connection::phase::head || c.state == connection::phase::body;
                // The buffered bytes may hold a whole request that this loop has read but not yet
                // passed to take_input().
                if (reading && !c.in.empty()) {
                    c.close_after = true;
                    std::uint64_t id = c.id;
                    if (!take_input(c)) return false;
                    auto it = conns.find(id);
                    if (it == conns.end()) return false;
                    connection& still = *it->second;
                    // Having left the head and body phases means the request was complete and its
                    // answer is on the way. If it is still in one of them the rest can no longer
                    // come, and the connection is closed below.
                    if (still.state != connection::phase::head && still.state != connection::phase::body) {
                        still.close_after = true;
                        return true;
                    }
                }
                close_connection(c);
                return false;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            close_connection(c);
            return false;
        }
        if (got && (c.state == connection::phase::head || c.state == connection::phase::body)) return take_input(c);
        return true;
    }

    // Turns buffered bytes into a request once its head and body are complete.
    bool take_input(connection& c) {
        if (c.state == connection::phase::head) {
            if (c.in.empty()) return true;
            if (!c.request_started) {
                // Set on the first byte only, so a client that trickles its request cannot push
                // the deadline back with each piece.
                c.request_started = true;
                c.deadline = steady::now() + limits.request_timeout;
            }
            auto parsed = parse_request_head(c.in, max_body_bytes);
            if (parsed.status == head_result::kind::incomplete) return true;
            if (parsed.status == head_result::kind::invalid) {
                // Whatever was read of the head is kept, as refuse() looks there for the Origin
                // header.
                c.head = std::move(parsed.head);
                return refuse(c, parsed.error_status, parsed.error);
            }
            c.head = std::move(parsed.head);
            // What follows the head stays in the buffer: the body, and perhaps the start of the
            // next request.
            c.in.erase(0, parsed.head_bytes);
            c.state = connection::phase::body;
            // The client is waiting for leave to send its body. With a length of 10 and 4 bytes
            // here the interim answer goes out; with all 10 here it would be pointless.
            if (c.head.expect_continue && c.head.content_length > c.in.size()) {
                c.out.push_back(shared_text("HTTP/1.1 100 Continue\r\n\r\n"));
                if (!flush(c)) return false;
            }
        }
        if (c.state != connection::phase::body || c.in.size() < c.head.content_length) return true;
        http_request req;
        req.method = c.head.method;
        req.path = std::move(c.head.path);
        req.query = std::move(c.head.query);
        req.headers = c.head.headers;
        // Takes exactly the announced length. With 12 bytes buffered and a length of 10, the last
        // 2 remain as the start of the next request.
        req.body = c.in.substr(0, c.head.content_length);
        c.in.erase(0, c.head.content_length);
        static const char* const methods[] = {"GET", "POST", "PATCH", "OPTIONS"};
        if (std::find(std::begin(methods), std::end(methods), req.method) == std::end(methods)) {
            auto res = doc_error(405, "invalid-argument", "Method not allowed: " + req.method);
            res.set_header("Allow", "GET, POST, PATCH, OPTIONS");
            c.close_after = true;
            c.state = connection::phase::handling;
            // Kept because start_answer() may send everything and close the connection, leaving c
            // dangling.
            std::uint64_t id = c.id;
            start_answer(c, std::move(res));
            return conns.count(id) > 0;
        }
        // One request at a time is handled per connection, so answers leave in the order the
        // requests came.
        c.state = connection::phase::handling;
        update_events(c);
        // The task takes the id and its own copy of the request, not the connection, which may be
        // closed before the handler returns.
        pool.post([this, id = c.id, req = std::move(req)] {
            http_response res;
            // The pool does not catch exceptions, and one leaving a thread would end the process,
            // so a failed handler becomes a 500 here.
            try {
                res = handle_request(ctx, req);
            } catch (const std::exception& e) {
                res = doc_error(500, "internal", std::string("Internal error: ") + e.what());
            } catch (...) {
                res = doc_error(500, "internal", "Internal error.");
            }
            post_finished(id, std::move(res));
        });
        return true;
    }

    // Answers a request this layer refuses before any handler, then closes the connection.
    bool refuse(connection& c, int status, const std::string& message) {
        auto res = doc_error(status, code_for(status), message);
        // Added here because no handler runs for this request; without these headers a browser
        // would hide the error from the page.
        apply_cors(ctx, c.head.headers.count("Origin") ? c.head.headers.at("Origin") : std::string(), res);
        c.close_after = true;
        c.linger = true;
        // The rest of the input cannot be trusted to begin at a request, so it is dropped and the
        // connection is not used again.
        c.in.clear();
        c.state = connection::phase::handling;
        std::uint64_t id = c.id;
        start_answer(c, std::move(res));
        return conns.count(id) > 0;
    }

    void start_answer(connection& c, http_response res) {
        // Kept open only if the client's head allows it and nothing has since asked for closing,
        // such as a client that shut its sending side.
        bool keep = c.head.keep_alive && !c.close_after;
        auto now = steady::now();
        c.deadline = now + limits.write_timeout;
        if (res.stream) {
            // A listen has no length to announce, so -1 is passed and the body goes out in chunks
            // until the closing one.
            c.out.push_back(shared_text(response_head(res.status, res.headers, res.content_type, -1, false)));
            if (!res.body.empty()) push_chunk(c, shared_text(std::move(res.body)));
            c.stream = std::move(res.stream);
            c.state = connection::phase::streaming;
            c.last_sent = now;
            c.close_after = true;
            std::uint64_t id = c.id;
            // The callback may run on another thread, so it only posts the id. The flush that
            // follows picks up events queued before the callback was set, which would otherwise
            // wait for the next one.
            c.stream->set_notify([this, id] { post_ready(id); });
            flush(c);
            return;
        }
        c.state = connection::phase::writing;
        c.close_after = !keep;
        // A file of no bytes skips this branch and is answered through res.body.
        if (res.file_path && res.file_length > 0) {
            // Opened before the head is queued, so a failure can still be answered with a 500.
            int fd = ::open(res.file_path->c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                c.file_fd = fd;
                c.file_pos = res.file_offset;
                c.file_left = res.file_length;
                c.out.push_back(shared_text(response_head(res.status, res.headers, res.content_type,
                                                          static_cast<long long>(res.file_length), keep)));
                flush(c);
                return;
            }
            // Saved before res is replaced: the error has to carry the same cross-origin headers,
            // or the browser would not let the page read it.
            auto headers = res.headers;
            res = doc_error(500, "internal", "The stored file cannot be read.");
            for (const auto& [k, v] : headers)
                if (k.rfind("Access-Control-", 0) == 0 || k == "Vary") res.set_header(k, v);
        }
        if (res.status == 204) res.body.clear();
        c.out.push_back(shared_text(response_head(res.status, res.headers, res.content_type,
                                                  static_cast<long long>(res.body.size()), keep)));
        if (!res.body.empty()) c.out.push_back(shared_text(std::move(res.body)));
        flush(c);
    }

    // Frames a text as one HTTP chunk, its size in hex: 26 bytes are announced as "1a". The text
    // must not be empty, as a chunk of size 0 ends the body.
    void push_chunk(connection& c, event_text text) {
        char size[24];
        std::snprintf(size, sizeof size, "%zx\r\n", text->size());
        c.out.push_back(shared_text(size));
        c.out.push_back(std::move(text));
        c.out.push_back(crlf());
    }

    // Takes queued events of a listen, a few at a time, so that a client that does not read holds
    // back the stream's own queue (which keeps only what matters) instead of this one.
    void pull_events(connection& c) {
        // An event takes three pieces, so starting from an empty queue at most 8 events are taken
        // at once.
        while (!c.stream_ended && c.out.size() < 24) {
            event_text ev;
            // A wait of zero, because the loop must not block on one stream; notify brings it back
            // when there is more.
            auto r = c.stream->next(ev, std::chrono::milliseconds(0));
            if (r == subscription::wait_result::event) {
                push_chunk(c, std::move(ev));
                c.ping_pending = false;
                c.last_sent = steady::now();
                continue;
            }
            if (r == subscription::wait_result::closed) {
                // The empty chunk tells the client that the body ended properly and was not cut
                // off.
                c.out.push_back(shared_text("0\r\n\r\n"));
                c.stream_ended = true;
            }
            break;
        }
    }

    // Sends what it can; false when the connection was closed.
    bool flush(connection& c) {
        while (true) {
            while (!c.out.empty()) {
                // All queued pieces in one call: a listen's event is three of them.
                iovec parts[64];
                std::size_t count = 0;
                for (auto it = c.out.begin(); it != c.out.end() && count < 64; ++it, ++count) {
                    // Only the first piece can be partly sent, so the offset applies to it alone.
                    std::size_t skip = count == 0 ? c.out_offset : 0;
                    parts[count].iov_base = const_cast<char*>((*it)->data() + skip);
                    parts[count].iov_len = (*it)->size() - skip;
                }
                msghdr msg{};
                msg.msg_iov = parts;
                msg.msg_iovlen = count;
                ssize_t n = ::sendmsg(c.fd, &msg, MSG_NOSIGNAL);
                if (n > 0) {
                    // Drops what was sent. With pieces of 4, 10 and 2 bytes and 7 sent, the first
                    // is removed and the second is left with an offset of 3.
                    auto left = static_cast<std::size_t>(n);
                    while (left > 0) {
                        std::size_t rest = c.out.front()->size() - c.out_offset;
                        if (left < rest) {
                            c.out_offset += left;
                            break;
                        }
                        left -= rest;
                        c.out.pop_front();
                        c.out_offset = 0;
                    }
                    // Any progress renews the time, so a large download to a slow client goes on
                    // and only one that takes nothing expires.
                    c.deadline = steady::now() + limits.write_timeout;
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                // The socket's buffer is full. update_events() asks for EPOLLOUT, and on_event()
                // calls flush again when there is room.
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    update_events(c);
                    return true;
                }
                close_connection(c);
                return false;
            }
            if (c.file_left > 0) {
                // Reached only with an empty queue, so at most one block of a file is in memory
                // per connection. A file of 600 KiB is read as up to 256, 256 and 88 KiB.
                std::string buf(static_cast<std::size_t>(std::min<std::uint64_t>(c.file_left, file_chunk)), '\0');
                ssize_t n = ::pread(c.file_fd, buf.data(), buf.size(), static_cast<off_t>(c.file_pos));
                if (n <= 0) {  // the file shrank: the promised length cannot be kept
                    close_connection(c);
                    return false;
                }
                buf.resize(static_cast<std::size_t>(n));
                c.file_pos += static_cast<std::uint64_t>(n);
                c.file_left -= static_cast<std::uint64_t>(n);
                c.out.push_back(shared_text(std::move(buf)));
                continue;
            }
            // New events are pulled only once the earlier ones are with the kernel. If none came
            // the loop ends and the connection waits for notify.
            if (c.state == connection::phase::streaming && !c.stream_ended) {
                pull_events(c);
                if (!c.out.empty()) continue;
            }
            break;
        }
        if (c.state == connection::phase::streaming) {
            // The queue is empty by now, so the closing chunk has been handed over before the
            // socket is closed.
            if (c.stream_ended) {
                close_connection(c);
                return false;
            }
            update_events(c);
            return true;
        }
        if (c.state == connection::phase::writing) {
            if (c.file_fd >= 0) {
                ::close(c.file_fd);
                c.file_fd = -1;
            }
            // Shutting only the sending side lets the client see the end of the answer, while
            // on_readable() discards its input until it closes or two seconds pass.
            if (c.close_after && c.linger) {
                ::shutdown(c.fd, SHUT_WR);
                c.state = connection::phase::draining;
                c.deadline = steady::now() + std::chrono::seconds(2);
                update_events(c);
                return true;
            }
            if (c.close_after) {
                close_connection(c);
                return false;
            }
            // The connection is made ready for another request before any buffered input is looked
            // at, as take_input() goes by this phase.
            c.state = connection::phase::head;
            c.head = request_head{};
            c.request_started = false;
            c.deadline = steady::now() + limits.idle_timeout;
            update_events(c);
            // These bytes have left the socket already, so epoll will not report them; without
            // this call the request would sit there until more arrived.
            if (!c.in.empty()) return take_input(c);  // the next request arrived already
            return true;
        }
        update_events(c);
        return true;
    }
};

http_server::http_server(service_context& ctx, http_limits limits) : m(std::make_unique<impl>(ctx, limits)) {}

http_server::~http_server() = default;

// Returns the port actually in use: with port 0 the system picks a free one, which getsockname
// then reports. Clients may connect from here on, and wait in the backlog until run() accepts
// them.
int http_server::bind(int port) {
    raise_open_file_limit();
    // Computed after the limit is raised, so that the budget reflects the new one.
    m->max_connections = std::min(m->limits.max_connections, descriptor_budget());
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("cannot create a socket: ") + std::strerror(errno));
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1024) != 0) {
        // Saved because close may overwrite errno before the message is built.
        int saved = errno;
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(saved));
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m->listen_fd = fd;
    m->watch_listener(true);
    return ntohs(addr.sin_port);
}

void http_server::run() {
    if (m->listen_fd < 0) throw std::runtime_error("the server is not bound to a port");
    m->run();
}

// The flag is set before the wake, so the loop sees it when it comes round. This touches only the
// atomic flag and the eventfd, and may be called while run() is busy on another thread.
void http_server::stop() {
    m->stopping.store(true);
    m->wake();
}

std::size_t http_server::open_connections() const { return m->open_count.load(); }

}  // namespace localcloud
