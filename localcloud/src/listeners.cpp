/*
 * Carries document changes to live listeners. The hub maps each document key to weak references;
 * publish gathers the open subscriptions under the hub's lock and runs their on_change after
 * releasing it. A subscription is a queue with its own lock: the push calls fill it, next drains
 * it, and closing it refuses new items while queued ones can still be read.
 */
#include "listeners.hpp"

namespace localcloud {

void subscription::enqueue(queued item, bool last) {
    std::function<void()> notify;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) return;
        notify = m_notify;
        // Over the limit, queued snapshots make way for the newer one, while other events keep
        // their place. With a limit of 100, a queued snapshot of 60 and an event of 10, a new
        // snapshot of 50 leaves 10 + 50 = 60. The new item is queued even if it is still too
        // large.
        if (item.snapshot && m_bytes + item.text->size() > max_queued_bytes) {
            for (auto it = m_queue.begin(); it != m_queue.end();) {
                if (it->snapshot) {
                    m_bytes -= it->text->size();
                    it = m_queue.erase(it);
                } else {
                    ++it;
                }
            }
        }
        m_bytes += item.text->size();
        m_queue.push_back(std::move(item));
        // Closing under the same lock as the push ensures nothing can be queued behind the last
        // item.
        if (last) m_closed = true;
    }
    m_cv.notify_all();
    // Called with m_mutex released, so the callback may use this subscription.
    if (notify) notify();
}

void subscription::set_notify(std::function<void()> notify) {
    std::lock_guard lock(m_mutex);
    // Items already queued trigger no call; the caller has to look for them itself.
    m_notify = std::move(notify);
}

void subscription::push(event_text text, bool last) { enqueue({std::move(text), false}, last); }

void subscription::push(std::string text, bool last) {
    enqueue({std::make_shared<const std::string>(std::move(text)), false}, last);
}

void subscription::push_snapshot(event_text text) { enqueue({std::move(text), true}, false); }

void subscription::close() {
    std::function<void()> notify;
    {
        std::lock_guard lock(m_mutex);
        // Only the call that actually closes the subscription notifies.
        if (!m_closed) notify = m_notify;
        m_closed = true;
    }
    m_cv.notify_all();
    if (notify) notify();
}

subscription::wait_result subscription::next(event_text& out, std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    m_cv.wait_for(lock, wait, [&] { return !m_queue.empty() || m_closed; });
    if (!m_queue.empty()) {
        out = std::move(m_queue.front().text);
        // Measured through `out`, since the queued pointer has just been moved from.
        m_bytes -= out->size();
        m_queue.pop_front();
        return wait_result::event;
    }
    // Reached only with an empty queue, so `closed` means everything was delivered.
    return m_closed ? wait_result::closed : wait_result::timeout;
}

std::size_t subscription::queued_bytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

bool subscription::is_closed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

namespace detail {
std::string doc_key(const std::string& collection, const std::string& id) { return collection + '/' + id; }
}  // namespace detail

void listener_hub::add(const std::string& collection, const std::string& id, const std::shared_ptr<subscription>& sub) {
    std::lock_guard lock(m_mutex);
    auto& subs = m_by_doc[detail::doc_key(collection, id)];
    // Prunes here too, so documents that are never published do not pile up dead entries.
    std::erase_if(subs, [](const std::weak_ptr<subscription>& w) {
        auto s = w.lock();
        return !s || s->is_closed();
    });
    subs.push_back(sub);
}

void listener_hub::publish(const std::string& collection, const std::string& id, const std::optional<json>& data) {
    std::vector<std::shared_ptr<subscription>> live;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_by_doc.find(detail::doc_key(collection, id));
        if (it == m_by_doc.end()) return;
        auto& subs = it->second;
        for (auto s = subs.begin(); s != subs.end();) {
            auto sp = s->lock();
            if (!sp || sp->is_closed()) {
                s = subs.erase(s);
            } else {
                live.push_back(std::move(sp));
                ++s;
            }
        }
        if (subs.empty()) m_by_doc.erase(it);
    }
    if (live.empty()) return;
    // Serialized once; all listeners share the same immutable text.
    auto text = std::make_shared<const std::string>(sse_event("snapshot", snapshot_json(id, data).dump()));
    delivery_memo memo;
    for (auto& s : live)
        if (s->on_change) s->on_change(data, text, memo);
}

void listener_hub::close_all() {
    std::lock_guard lock(m_mutex);
    for (auto& [key, subs] : m_by_doc)
        for (auto& w : subs)
            if (auto s = w.lock()) s->close();
    m_by_doc.clear();
}

// Counts registrations: a subscription added for two documents counts twice.
std::size_t listener_hub::open_count() {
    std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    for (auto& [key, subs] : m_by_doc)
        for (auto& w : subs)
            if (auto s = w.lock(); s && !s->is_closed()) ++n;
    return n;
}

// No value means the document does not exist: "exists" is false and "data" is null.
json snapshot_json(const std::string& id, const std::optional<json>& data) {
    return json{{"id", id}, {"exists", data.has_value()}, {"data", data ? *data : json(nullptr)}};
}

std::string sse_event(const std::string& name, const std::string& data) {
    // `data` is compact JSON, which holds no line breaks.
    return "event: " + name + "\ndata: " + data + "\n\n";
}

}  // namespace localcloud
