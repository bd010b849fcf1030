// Live listeners: each open listen is a subscription holding the server-sent events still to send.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common.hpp"

namespace localcloud {

// One event's text, shared by every stream it goes to.
using event_text = std::shared_ptr<const std::string>;

// What the listens of one document decided during one delivery, by the key of their caller (the
// token), so that many listens of one caller check it once.
struct delivery_memo {
    std::map<std::string, int> verdicts;
};

class subscription {
public:
    enum class wait_result { event, timeout, closed };
    // A stream that is not read keeps at most about this much queued: older snapshots give way to
    // newer ones (each snapshot is the whole document, so the newest says all).
    static constexpr std::size_t max_queued_bytes = 4u * 1024u * 1024u;

    // Queues one event; with `last` set the stream ends after it.
    void push(event_text text, bool last = false);
    void push(std::string text, bool last = false);
    // Queues a snapshot, dropping queued snapshots it supersedes once the backlog is too large.
    void push_snapshot(event_text text);
    void close();
    wait_result next(event_text& out, std::chrono::milliseconds wait);
    bool is_closed() const;
    std::size_t queued_bytes() const;
    // Called (on the pushing thread, outside the lock) after every push and on close; the server sets
    // it to learn that the stream has something to send.
    void set_notify(std::function<void()> notify);

    // Called with the document's new stored fields (nullopt when it no longer exists) and the
    // snapshot event's text made once for all listeners of the document.
    std::function<void(const std::optional<json>&, const event_text&, delivery_memo&)> on_change;
    // Called when the stream has been quiet for a keep-alive interval, before the keep-alive is sent.
    std::function<void()> on_idle;

private:
    struct queued {
        event_text text;
        bool snapshot;
    };
    void enqueue(queued item, bool last);
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<queued> m_queue;
    std::function<void()> m_notify;
    std::size_t m_bytes = 0;
    bool m_closed = false;
};

class listener_hub {
public:
    void add(const std::string& collection, const std::string& id, const std::shared_ptr<subscription>& sub);
    // Delivers a committed change to every open listener of that document, in call order.
    void publish(const std::string& collection, const std::string& id, const std::optional<json>& data);
    void close_all();
    std::size_t open_count();

private:
    std::mutex m_mutex;
    std::map<std::string, std::vector<std::weak_ptr<subscription>>> m_by_doc;
};

// The text of one server-sent event.
std::string sse_event(const std::string& name, const std::string& data);
// {"id", "exists", "data"}: a document as a read or a snapshot gives it.
json snapshot_json(const std::string& id, const std::optional<json>& data);

}  // namespace localcloud
