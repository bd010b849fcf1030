// Benchmarks of localcloud, printed as medians:
//   getdocs   the callable getDocs over 1,000, 10,000 and 50,000 documents (two constraints, a sort,
//             three fields), handled in process, against SQLite building the same JSON by itself
//             (checked equal); warm (the collection's view in memory) and cold (dropped before each
//             call); runs alternate A B A B.
//   listeners 50 and 1,000 live listens over loopback HTTP; the time from sending an update until
//             each listener has received its snapshot, over many rounds, and a plain read beside them.
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

#include "http_server.hpp"
#include "query.hpp"
#include "service.hpp"

using namespace localcloud;
using clk = std::chrono::steady_clock;

namespace {

double ms_since(clk::time_point t0) { return std::chrono::duration<double, std::milli>(clk::now() - t0).count(); }

// Picks the nearest rank instead of interpolating. With 21 values, p = 0.5 gives 10.5, cut to
// index 10, and p = 0.95 gives 19.5, cut to index 19; p = 0 and p = 1 are the minimum and the
// maximum. The vector must hold at least one value.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// A service on a temporary folder of its own, so that each benchmark starts with an empty store
// and leaves no files for the next.
struct bench_service {
    std::filesystem::path dir;
    std::unique_ptr<store> db;
    std::unique_ptr<service_context> ctx;
    bench_service() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "localcloud-bench-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it gets the string's own
        // writable buffer.
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir = tmpl;
        db = std::make_unique<store>((dir / "bench.sqlite3").string());
        service_options o;
        o.files_dir = (dir / "files").string();
        o.static_dir = (dir / "static").string();
        ctx.reset(new service_context{*db, token_signer(std::string(32, 'b'), "bench"), system_clock_ms(), o, {}});
        // The tokens made below name this user, so the store needs a record of it.
        db->put_user({"bench-user", "bench@example.test", "", true, 0, 0, 0, 0, 0});
    }
    ~bench_service() {
        // The folder is removed in this body, before the members would be destroyed by themselves.
        // The explicit resets make the context go before the store it was built on, and the store
        // before its database file.
        ctx.reset();
        db.reset();
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string token(bool admin) {
        // Token times are in seconds, the service clock in milliseconds; the last time lies one
        // hour ahead, longer than a run is expected to take.
        std::int64_t s = ctx->now_ms() / 1000;
        return ctx->signer.sign({"bench-user", "bench@example.test", admin, s, s, s + 3600});
    }
};

// One transaction around all the inserts spares a commit for each document.
void fill(store& db, int n) {
    db.transaction([&] {
        for (int i = 0; i < n; ++i) {
            char title[32];
            // 7919 shares no factor with the sizes used (1,000, 10,000 and 50,000), so every title
            // occurs once and insertion order differs from title order: with n = 1000, i = 1 gives
            // 00919 and i = 2 gives 00838. The zero padding makes text order equal numeric order.
            // Other sizes need the same property, and a product that fits an int.
            std::snprintf(title, sizeof title, "Workspace %05d", (i * 7919) % n);
            // Of every ten documents, those ending in 0 and 5 have another scope and the one
            // ending in 3 is archived, so seven match the query: 700 of 1,000.
            json d = {{"title", title},
                      {"scope", i % 5 == 0 ? "other" : "qyx"},
                      {"isArchived", i % 10 == 3},
                      {"userIds", {"user-" + std::to_string(i % 50), "user-x"}},
                      {"userById", {{"user-x", {{"email", "x@example.test"}, {"permission", "editor"}, {"created", 1}}}}},
                      {"pendingUserByEmail", json::object()},
                      {"traitTagById", json::object()},
                      {"branding", {{"fontFamily", "Inter"}, {"color", {{"primary", "#2BB5A0"}}}}},
                      {"created", 1700000000000},
                      {"createdBy", "seed"},
                      {"updated", 1700000000000},
                      {"updatedBy", "seed"}};
            db.put_doc("Workspace", "ws-" + std::to_string(i), d);
        }
    });
}

// The same selection and the same JSON, built by SQLite alone: the baseline.
const char* const baseline_sql =
    "SELECT json_group_array(json(j)) FROM (SELECT json_object('id', id, 'created', data -> '$.created', "
    "'createdBy', data -> '$.createdBy', 'updated', data -> '$.updated', 'updatedBy', data -> '$.updatedBy', "
    "'isArchived', data -> '$.isArchived', 'scope', data -> '$.scope', 'title', data -> '$.title') AS j "
    "FROM documents WHERE collection = 'Workspace' AND data ->> '$.scope' = 'qyx' AND data ->> '$.isArchived' = 0 "
    "ORDER BY data ->> '$.title', id)";

// Calls the request handler directly, so no socket time is counted. The handler's answer is
// checked against the baseline first; then the view load is timed alone, and last come the paired
// warm and cold rounds.
void bench_getdocs(int size, int rounds) {
    bench_service s;
    fill(*s.db, size);
    http_request req;
    req.method = "POST";
    req.path = "/bench/us-central1/getDocs";
    req.headers["Authorization"] = "Bearer " + s.token(true);
    req.headers["Host"] = "127.0.0.1";
    // These constraints, fields and sort must stay in step with baseline_sql, or the equality
    // check below throws.
    req.body = json{{"data",
                     {{"collection", "Workspace"},
                      {"constraints",
                       {{{"field", "scope"}, {"op", "=="}, {"value", "qyx"}},
                        {{"field", "isArchived"}, {"op", "=="}, {"value", false}}}},
                      {"fields", {"isArchived", "scope", "title"}},
                      {"sort", {{"by", "title"}, {"order", "ASC"}}}}}}
                   .dump();
    // Dropping the views happens before the clock starts, so a cold call pays for rebuilding the
    // view but not for discarding it. The time is taken before the status check and the move of
    // the body.
    auto ours = [&](bool cold) {
        if (cold) s.db->drop_views();
        auto t0 = clk::now();
        auto res = handle_request(*s.ctx, req);
        double t = ms_since(t0);
        if (res.status != 200) throw std::runtime_error("getDocs failed: " + res.body);
        return std::make_pair(t, std::move(res.body));
    };
    auto baseline = [&] {
        auto t0 = clk::now();
        std::string text;
        {
            // The statement runs on the store's own connection, so it takes the store's mutex.
            // Preparing the statement is timed too, and the block ends both statement and lock
            // before the clock is read.
            std::lock_guard lock(s.db->mutex());
            statement st(s.db->handle(), baseline_sql);
            if (st.step()) text = st.text(0);
        }
        return std::make_pair(ms_since(t0), std::move(text));
    };
    // Both build the same JSON: checked once, outside the timing.
    auto [t_first, first] = ours(true);
    auto [t_base, base] = baseline();
    (void)t_first;
    (void)t_base;
    // The handler wraps its array in "result", while the baseline returns the bare array.
    // Comparing parsed values ignores differences in spacing but still checks the order of the
    // documents.
    json mine = json::parse(first)["result"];
    if (mine != json::parse(base)) throw std::runtime_error("getDocs and SQLite disagree on the result");
    std::vector<double> loads;
    for (int r = 0; r < 5; ++r) {
        // Times the view load by itself, for the extra line of the cold report; it is a separate
        // measurement, not a share taken out of the cold calls. The last pass leaves the view
        // loaded for the warm rounds that come first.
        s.db->drop_views();
        auto t0 = clk::now();
        (void)s.db->collection("Workspace");
        loads.push_back(ms_since(t0));
    }
    for (const bool cold : {false, true}) {
        std::vector<double> a, b, ratio;
        for (int r = -2; r < rounds; ++r) {  // two warm-up rounds; A B A B
            // Only the handler is affected by the cold flag; the baseline reads the table by SQL
            // in both cases.
            double ta = ours(cold).first;
            double tb = baseline().first;
            if (r < 0) continue;
            a.push_back(ta);
            b.push_back(tb);
            // The median is later taken over these per-round ratios, which need not equal the
            // ratio of the two medians.
            ratio.push_back(ta / tb);
        }
        std::printf("getdocs %s: %d documents, 2 constraints + sort + 3 fields, %zu matches, %d rounds\n",
                    cold ? "cold (view dropped before each call)" : "warm", size, mine.size(), rounds);
        std::printf("  getDocs handler          median %8.2f ms (min %.2f, max %.2f)\n", percentile(a, 0.5),
                    percentile(a, 0), percentile(a, 1));
        std::printf("  SQLite, same JSON        median %8.2f ms (min %.2f, max %.2f)\n", percentile(b, 0.5),
                    percentile(b, 0), percentile(b, 1));
        std::printf("  ratio getDocs/SQLite     median %8.2f (paired)   target <= 2.0\n", percentile(ratio, 0.5));
        if (cold) std::printf("  of which reading the view  median %6.2f ms\n", percentile(loads, 0.5));
    }
}

// Live listens as plain sockets read by one thread with epoll, so that a thousand of them cost
// the benchmark no thread each.
struct listen_socket {
    int fd = -1;
    // Received bytes not yet searched past; a marker cut off by the end of one read is completed
    // by the next.
    std::string buffer;
    // The document starts out at round -1, so -2 means that not even the first snapshot has
    // arrived.
    int seen = -2;  // the last round whose snapshot arrived
};

// Returns a blocking socket that the caller must close.
int connect_loopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("cannot connect to the server");
    return fd;
}

// The calling thread sends updates while a reader thread stamps the arrival of each snapshot. The
// round number travels inside the document as companyName, which is how a received snapshot is
// matched to the update that caused it.
void bench_listeners(int listeners, int rounds) {
    bench_service s;
    s.db->put_doc("Workspace", "ws-1", {{"title", "W"}, {"userIds", {"bench-user"}}});
    // The listeners use a token without admin rights, for the user listed in ws-1, the workspace
    // this document names. The text "round -1" marks the snapshot sent on opening.
    s.db->put_doc("facilities", "fac-1", {{"title", "F"}, {"workspaceId", "ws-1"}, {"companyName", "round -1"}});
    http_server server(*s.ctx);
    // Binding comes before the server thread starts, so the port is known before any client
    // connects.
    int port = server.bind(0);
    std::thread runner([&] { server.run(); });
    std::string token = s.token(false);

    std::vector<listen_socket> socks(static_cast<std::size_t>(listeners));
    // Indexed by listener, then by round. Sized up front, so the reader never reallocates it while
    // the other thread holds results.
    std::vector<std::vector<clk::time_point>> arrivals(static_cast<std::size_t>(listeners),
                                                       std::vector<clk::time_point>(static_cast<std::size_t>(rounds)));
    std::string request = "GET /v1/listen/facilities/fac-1?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (auto& l : socks) {
        l.fd = connect_loopback(port);
        // The request is short, so a partial send counts as a failure. MSG_NOSIGNAL turns a closed
        // connection into an error instead of a SIGPIPE that would end the process.
        if (::send(l.fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            throw std::runtime_error("cannot send a listen");
    }
    // Once the reader runs, this mutex guards the sockets' buffer and seen fields and the arrivals
    // table.
    std::mutex m;
    std::condition_variable cv;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        int ep = epoll_create1(EPOLL_CLOEXEC);
        for (std::size_t i = 0; i < socks.size(); ++i) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            // The index, not the descriptor, goes into the event, because it finds both the socket
            // and its row in arrivals.
            ev.data.u64 = i;
            epoll_ctl(ep, EPOLL_CTL_ADD, socks[i].fd, &ev);
        }
        std::vector<epoll_event> events(socks.size());
        char buf[65536];
        while (!stop.load()) {
            // The timeout lets the loop notice the stop flag within about 100 ms when no data
            // comes.
            int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), 100);
            if (n <= 0) continue;
            // One time stamp serves the whole batch. It is taken before the lock and the parsing,
            // so neither waiting for the mutex nor work on earlier sockets is added to a latency.
            auto now = clk::now();
            std::lock_guard lock(m);
            for (int e = 0; e < n; ++e) {
                std::size_t i = events[static_cast<std::size_t>(e)].data.u64;
                auto& l = socks[i];
                // The sockets are blocking, so this flag keeps one of them from holding up the
                // reader. What does not fit in the buffer is reported again by the level-triggered
                // epoll.
                ssize_t got = ::recv(l.fd, buf, sizeof buf, MSG_DONTWAIT);
                if (got <= 0) {
                    // A closed socket would stay readable and make the loop spin, so it is taken
                    // out of the set. Its descriptor stays open until the main thread closes it
                    // after the join.
                    epoll_ctl(ep, EPOLL_CTL_DEL, l.fd, nullptr);
                    continue;
                }
                l.buffer.append(buf, static_cast<std::size_t>(got));
                std::size_t p;
                // The marker is 7 characters with its opening quote, so the number starts at p + 7
                // and the closing quote ends it: "round 12" gives 12. The loop goes on because one
                // read can hold several snapshots.
                while ((p = l.buffer.find("\"round ")) != std::string::npos) {
                    int round = std::atoi(l.buffer.c_str() + p + 7);
                    // Round -1 has no slot in arrivals; it only moves seen, which is what the wait
                    // for opening needs.
                    if (round >= 0 && round < rounds) arrivals[i][static_cast<std::size_t>(round)] = now;
                    l.seen = round;
                    l.buffer.erase(0, p + 7);
                }
            }
            cv.notify_all();
        }
        ::close(ep);
    });
    // Call it with the mutex held. The comparison is >=, so a listener that is already further on
    // counts as well.
    auto all_seen = [&](int round) {
        return std::all_of(socks.begin(), socks.end(), [&](const listen_socket& l) { return l.seen >= round; });
    };
    {
        std::unique_lock lock(m);
        // Waiting for every first snapshot keeps the cost of opening the listens out of the first
        // update's latency.
        if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return all_seen(-1); }))
            throw std::runtime_error("listeners did not open");
    }
    httplib::Client writer("127.0.0.1", port);
    std::string admin = s.token(true);
    std::vector<double> latencies, slowest, answered;
    for (int r = 0; r < rounds; ++r) {
        // The clock starts before the request is sent, so every latency includes the update's own
        // way to the server. Snapshots may arrive before the answer does; they are not missed,
        // because the wait below checks recorded state.
        auto t0 = clk::now();
        auto res = writer.Patch("/v1/documents/facilities/fac-1", {{"Authorization", "Bearer " + admin}},
                                json{{"data", {{"companyName", "round " + std::to_string(r)}}}}.dump(), "application/json");
        if (!res || res->status != 200) throw std::runtime_error("update failed");
        answered.push_back(ms_since(t0));
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(30), [&] { return all_seen(r); }))
            throw std::runtime_error("an update did not reach every listener");
        double worst = 0;
        for (std::size_t i = 0; i < socks.size(); ++i) {
            double l = std::chrono::duration<double, std::milli>(arrivals[i][static_cast<std::size_t>(r)] - t0).count();
            latencies.push_back(l);
            worst = std::max(worst, l);
        }
        // The round's slowest listener, which is the time until all of them were reached.
        slowest.push_back(worst);
    }
    // A plain read beside all the open listens.
    std::vector<double> reads;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = clk::now();
        auto res = writer.Get("/v1/documents/facilities/fac-1", {{"Authorization", "Bearer " + admin}});
        if (!res || res->status != 200) throw std::runtime_error("a read beside the listens failed");
        reads.push_back(ms_since(t0));
    }
    // Counted while the listens are still open.
    std::size_t open = server.open_connections();
    // The order matters: the reader must have ended before its sockets are closed, and the
    // server's run must have returned before its thread is joined. The server and then the service
    // are destroyed after that, in reverse order of declaration.
    stop = true;
    reader.join();
    for (auto& l : socks) ::close(l.fd);
    server.stop();
    runner.join();
    std::printf("listeners: %d open listens (%zu connections open), %d updates, %zu deliveries\n", listeners, open,
                rounds, latencies.size());
    std::printf("  update answered           median %.2f ms, max %.2f ms\n", percentile(answered, 0.5),
                percentile(answered, 1));
    std::printf("  update -> each snapshot   median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 1));
    // A target is printed only for up to 50 listeners; the larger run is for information.
    std::printf("  update -> all %d reached   median %.2f ms, p95 %.2f ms   target p95 <= %s\n", listeners,
                percentile(slowest, 0.5), percentile(slowest, 0.95), listeners <= 50 ? "50 ms" : "(shown)");
    std::printf("  read beside them          median %.2f ms, max %.2f ms\n", percentile(reads, 0.5), percentile(reads, 1));
}

}  // namespace

int main(int argc, char** argv) {
    // sodium_init returns 1 when the library was already set up, so only a negative value is a
    // failure.
    if (sodium_init() < 0) return 1;
    std::string which = argc > 1 ? argv[1] : "all";
    int rounds = argc > 2 ? std::atoi(argv[2]) : 21;
    try {
        if (which == "getdocs" || which == "all")
            for (int size : {1000, 10000, 50000}) bench_getdocs(size, rounds);
        if (which == "listeners" || which == "all") {
            bench_listeners(50, std::max(rounds * 2, 20));
            bench_listeners(1000, std::max(rounds, 10));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "localcloud_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
