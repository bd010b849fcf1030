#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "shell/task_pool.h"

namespace {

using namespace std::chrono_literals;

// Tasks that wait at a gate, counting how many run at once. The test lets them through one at a
// time (`pass_one`) or all at once (`release`).
struct gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int passes = 0;
    int running = 0, most = 0, done = 0;
    std::vector<int> order;

    std::function<void()> task(int id) {
        return [this, id] {
            std::unique_lock guard(lock);
            order.push_back(id);
            most = std::max(most, ++running);
            changed.notify_all();
            changed.wait(guard, [&] { return open || passes > 0; });
            if (!open) --passes;
            --running;
            ++done;
            changed.notify_all();
        };
    }
    bool wait_for(const std::function<bool()>& condition) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 60s, condition);
    }
    void pass_one() {
        std::lock_guard guard(lock);
        ++passes;
        changed.notify_all();
    }
    void release() {
        std::lock_guard guard(lock);
        open = true;
        changed.notify_all();
    }
};

TEST(task_pool, runs_at_most_its_bound_at_once_and_queues_the_rest_in_order) {
    gate g;
    {
        shell::task_pool pool(4);
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(pool.post(g.task(i)));
        ASSERT_TRUE(g.wait_for([&] { return g.running == 4; }));
        EXPECT_EQ(pool.workers(), 4u);
        {
            std::lock_guard guard(g.lock);
            EXPECT_EQ(std::set<int>(g.order.begin(), g.order.end()), (std::set<int>{0, 1, 2, 3}));
        }
        // One task at a time finishes, so exactly one worker is free to take the next from the
        // queue: the one that starts next must be the earliest posted of those still waiting.
        for (int next = 4; next < 50; ++next) {
            g.pass_one();
            ASSERT_TRUE(g.wait_for([&] { return static_cast<int>(g.order.size()) == next + 1 && g.running == 4; }));
            std::lock_guard guard(g.lock);
            EXPECT_EQ(g.order.back(), next);
        }
        g.release();
        ASSERT_TRUE(g.wait_for([&] { return g.done == 50; }));
    }
    EXPECT_EQ(g.most, 4);
}

TEST(task_pool, a_throwing_task_does_not_end_its_worker) {
    std::atomic<int> ran{0};
    {
        shell::task_pool pool(1);
        pool.post([] { throw std::runtime_error("boom"); });
        pool.post([&] { ++ran; });
    }
    EXPECT_EQ(ran, 1);
}

// A pool whose thread starts fail on request, as they do when the process is out of threads.
struct refusing_pool : shell::task_pool {
    using task_pool::task_pool;
    std::atomic<int> allowed{0};
    bool start_worker(std::function<void()> body) override {
        if (allowed.fetch_sub(1) <= 0) return false;
        return task_pool::start_worker(std::move(body));
    }
};

TEST(task_pool, survives_failed_thread_starts) {
    gate g;
    {
        refusing_pool pool(8);
        std::atomic<int> ran{0};
        EXPECT_FALSE(pool.post([&] { ++ran; })) << "no worker and none can start: refused, not lost silently";
        EXPECT_EQ(pool.workers(), 0u);
        pool.allowed = 1;
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(pool.post(g.task(i)));
        EXPECT_EQ(pool.workers(), 1u) << "the one worker that started takes every task in turn";
        g.release();
        ASSERT_TRUE(g.wait_for([&] { return g.done == 10; }));
        EXPECT_EQ(ran, 0);
    }
    EXPECT_EQ(g.most, 1);
}

}  // namespace
