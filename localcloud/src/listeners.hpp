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

class subscription {
public:
    enum class wait_result { event, timeout, closed };

    // Queues one event text; with `last` set the stream ends after it.
    void push(std::string event_text, bool last = false);
    void close();
    wait_result next(std::string& out, std::chrono::milliseconds wait);
    bool is_closed() const;

    // Called with the document's new stored fields (nullopt when it no longer exists).
    std::function<void(const std::optional<json>&)> on_change;
    // Called when the stream has been quiet for a keep-alive interval, before the keep-alive is sent.
    std::function<void()> on_idle;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::string> m_queue;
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

}  // namespace localcloud
