#include "search/ThreadPool.h"

#include <algorithm>
#include <exception>

namespace Utils {

ThreadPool thread_pool;

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    condition.notify_all();
    for (auto& thread : threads) {
        thread.join();
    }
}

void ThreadPool::initialize(unsigned n) {
    for (unsigned i = 0; i < std::max(n, 1u); i++) {
        threads.emplace_back([this] { worker_loop(); });
    }
}

void ThreadPool::worker_loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex);
            condition.wait(lock, [this] { return stop || !tasks.empty(); });
            // Leave only once the queue is drained: every task queued before shutdown runs.
            if (tasks.empty()) {
                return;
            }
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        // The packaged task keeps whatever the callable raises for the waiter.
        task();
    }
}

}  // namespace Utils

TaskGroup::~TaskGroup() {
    for (auto& future : futures) {
        future.wait();
    }
}

void TaskGroup::wait_all() {
    // Wait for every task before raising anything, so the caller never unwinds the data the
    // remaining tasks still use.
    for (auto& future : futures) {
        future.wait();
    }
    std::exception_ptr first_error;
    for (auto& future : futures) {
        try {
            future.get();
        } catch (...) {
            if (!first_error) {
                first_error = std::current_exception();
            }
        }
    }
    futures.clear();
    if (first_error) {
        std::rethrow_exception(first_error);
    }
}
