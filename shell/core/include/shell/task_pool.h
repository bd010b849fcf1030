#pragma once
// A bounded set of worker threads with a queue: at most `max_workers` tasks run at once, the rest
// wait in call order. Workers start when work arrives and there is no idle one; a worker that the
// system cannot start is done without, as long as one runs.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace shell {

class task_pool {
public:
    explicit task_pool(std::size_t max_workers);
    // Runs what is queued, then joins the workers.
    virtual ~task_pool();
    task_pool(const task_pool&) = delete;
    task_pool& operator=(const task_pool&) = delete;

    // Queues `fn`. False (and `fn` dropped) only when no worker runs and none can be started.
    bool post(std::function<void()> fn);
    std::size_t workers() const;

protected:
    // Starts one thread running `body`; false when the system refuses. Tests replace it.
    virtual bool start_worker(std::function<void()> body);

private:
    void work();

    const std::size_t m_max;
    mutable std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    std::size_t m_workers = 0;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

}  // namespace shell
