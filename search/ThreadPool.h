// The one process-wide pool of worker threads that every parallel job of the engine runs on.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace Utils {

// A fixed set of workers taking tasks first in, first out. No priorities, no cancellation, no
// resizing. Tasks must not wait for other pool tasks: only threads outside the pool wait.
class ThreadPool {
public:
    // Starts no thread.
    ThreadPool() = default;
    // Runs every task still queued, then joins the workers.
    ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Starts n workers (at least one, so that no waiter can wait forever). Called once at
    // start-up, before anything is queued.
    void initialize(unsigned n);

    // Queues f (called with no arguments, its result dropped) and returns the future of its run;
    // an exception f raises is stored in the future. Allocates; takes the queue lock briefly.
    template <typename F>
    std::future<void> add_task(F&& f) {
        auto task = std::make_shared<std::packaged_task<void()>>(
            [fn = std::decay_t<F>(std::forward<F>(f))]() mutable { fn(); });
        auto future = task->get_future();
        {
            std::lock_guard<std::mutex> lock(mutex);
            tasks.emplace_back([task] { (*task)(); });
        }
        condition.notify_one();
        return future;
    }

private:
    void worker_loop();

    std::vector<std::thread> threads;
    std::deque<std::function<void()>> tasks;
    std::mutex mutex;
    std::condition_variable condition;
    bool stop = false;
};

// The engine's pool; its workers are started by the program's start-up.
extern ThreadPool thread_pool;

}  // namespace Utils

// The tasks of one parallel job. The job waits for all of them before it returns, so the data its
// tasks share with it outlive them.
class TaskGroup {
public:
    explicit TaskGroup(Utils::ThreadPool& group_pool) : pool(group_pool) {}
    // Waits for tasks that wait_all has not waited for (an exception may have skipped it), so no
    // task outlives the job; their exceptions are dropped.
    ~TaskGroup();

    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    template <typename F>
    void add_task(F&& f) {
        futures.push_back(pool.add_task(std::forward<F>(f)));
    }

    // Blocks until every task of the group has finished, then raises the first exception (in
    // queuing order) that a task raised. Only blocks: never runs queued tasks itself. The group
    // is empty afterwards and may take new tasks.
    void wait_all();

private:
    Utils::ThreadPool& pool;
    std::vector<std::future<void>> futures;
};
