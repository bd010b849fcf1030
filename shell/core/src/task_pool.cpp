/*
 * Runs posted functions on threads started on demand, up to a fixed maximum. post queues a
 * function, then wakes a waiting worker or starts a new one; work takes functions from the front
 * until shutdown. One mutex guards the queue, counters and stop flag, and is released while a
 * function runs. On destruction, workers finish the queued functions before they are joined.
 */
#include "shell/task_pool.h"

#include <system_error>

namespace shell {

task_pool::task_pool(std::size_t max_workers) : m_max(max_workers ? max_workers : 1) {}

task_pool::~task_pool() {
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_ready.notify_all();
    for (auto& t : m_threads) t.join();
}

std::size_t task_pool::workers() const {
    std::lock_guard guard(m_lock);
    return m_workers;
}

bool task_pool::start_worker(std::function<void()> body) {
    try {
        std::lock_guard guard(m_lock);
        m_threads.emplace_back(std::move(body));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool task_pool::post(std::function<void()> fn) {
    bool start = false;
    {
        std::lock_guard guard(m_lock);
        m_queue.push_back(std::move(fn));
        // The count rises under the lock, before the thread exists, so two callers cannot both
        // claim the last place. With m_max 2 and one busy worker, the next post raises it to 2.
        if (m_idle == 0 && m_workers < m_max) {
            ++m_workers;
            start = true;
        }
    }
    if (!start) {
        m_ready.notify_one();
        return true;
    }
    if (start_worker([this] { work(); })) return true;
    std::lock_guard guard(m_lock);
    --m_workers;
    if (m_workers > 0) return true;    // a running worker takes it in turn
    m_queue.pop_back();
    return false;
}

void task_pool::work() {
    std::unique_lock guard(m_lock);
    while (true) {
        ++m_idle;
        m_ready.wait(guard, [&] { return m_stopping || !m_queue.empty(); });
        --m_idle;
        if (m_queue.empty()) return;    // stopping, nothing left
        auto fn = std::move(m_queue.front());
        m_queue.pop_front();
        guard.unlock();
        try {
            fn();
        } catch (...) {
            // A task answers its own failures; one that throws does not end the worker.
        }
        guard.lock();
    }
}

}  // namespace shell
