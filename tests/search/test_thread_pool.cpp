/*
 * Exercises the worker pool and the TaskGroup that queues work on it: results and exceptions
 * travel back through futures or wait_all, and neither a group nor a pool may go away before its
 * tasks have run. Tests whose outcome depends on the number of workers build a pool of their own,
 * while the simpler ones share Utils::thread_pool. Where a task has to be still unfinished at a
 * certain moment, it waits on a LateGate.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "search/ThreadPool.h"

namespace {

// Opens a gate from another thread after a pause. Only failing code depends on the pause being
// long enough: code that behaves never waits on it to pass.
class LateGate {
public:
    LateGate() : opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.set_value();
    }) {}
    // Joining first ensures that the thread has finished with the promise before the members are
    // destroyed; destroying a joinable std::thread would also end the program.
    ~LateGate() { opener.join(); }

    void wait() const { opened.wait(); }

private:
    // Members are initialised in this order, so the promise and its future exist before the thread
    // that uses them starts. Keep opener last. The future is shared because several tasks may wait
    // on one gate.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::thread opener;
};

TEST(ThreadPool, FuturesReportTheRunAndItsException) {
    std::atomic<int> ran{0};
    auto ok = Utils::thread_pool.add_task([&ran] { ran++; });
    auto failed = Utils::thread_pool.add_task([] { throw std::runtime_error("task failed"); });
    // get() returns after the task has run, which makes the count below certain. For the other
    // task it rethrows what the task threw.
    ok.get();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_THROW(failed.get(), std::runtime_error);
}

TEST(ThreadPool, ResultsOfCallablesAreDropped) {
    std::atomic<int> ran{0};
    auto future = Utils::thread_pool.add_task([&ran] { return ++ran; });
    future.get();
    EXPECT_EQ(ran.load(), 1);
}

TEST(ThreadPool, MoveOnlyCallablesAreAccepted) {
    auto value = std::make_unique<int>(41);
    std::atomic<int> seen{0};
    // The captured unique_ptr makes this lambda impossible to copy, so a pool that kept its tasks
    // in std::function would not compile here.
    auto future = Utils::thread_pool.add_task([v = std::move(value), &seen] { seen = *v + 1; });
    future.get();
    EXPECT_EQ(seen.load(), 42);
}

TEST(TaskGroup, RunsMoreTasksThanWorkers) {
    std::atomic<int> ran{0};
    TaskGroup group(Utils::thread_pool);
    for (int i = 0; i < 200; i++) {
        group.add_task([&ran] { ran++; });
    }
    group.wait_all();
    EXPECT_EQ(ran.load(), 200);
}

TEST(TaskGroup, EmptyGroupReturnsAtOnce) {
    TaskGroup group(Utils::thread_pool);
    group.wait_all();
    SUCCEED();
}

TEST(TaskGroup, OneWorkerRunsTasksInQueuingOrder) {
    Utils::ThreadPool pool;
    pool.initialize(1);
    std::vector<int> order;
    TaskGroup group(pool);
    for (int i = 0; i < 20; i++) {
        // A single worker runs them one after another, so no lock is needed.
        group.add_task([&order, i] { order.push_back(i); });
    }
    // The vector has no lock, so it may be read here only because wait_all returns after the last
    // push_back.
    group.wait_all();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    }
}

TEST(TaskGroup, WorkerSurvivesAnException) {
    Utils::ThreadPool pool;
    pool.initialize(1);
    std::atomic<int> ran{0};
    TaskGroup group(pool);
    group.add_task([] { throw std::runtime_error("first"); });
    // The pool's sole worker has just run the throwing task. If the exception had ended it, this
    // task would not run and the count would stay at 0.
    group.add_task([&ran] { ran++; });
    EXPECT_THROW(group.wait_all(), std::runtime_error);
    EXPECT_EQ(ran.load(), 1);
    // The group can be used again after an exception.
    group.add_task([&ran] { ran++; });
    group.wait_all();
    EXPECT_EQ(ran.load(), 2);
}

TEST(TaskGroup, ExceptionIsRaisedOnlyAfterEverySiblingFinished) {
    Utils::ThreadPool pool;
    // Two workers let the failing task finish while its sibling is still held at the gate. A
    // wait_all that raised at once would find sibling_done false.
    pool.initialize(2);
    LateGate gate;
    std::atomic<bool> sibling_done{false};
    TaskGroup group(pool);
    group.add_task([] { throw std::logic_error("early failure"); });
    group.add_task([&gate, &sibling_done] {
        gate.wait();
        sibling_done = true;
    });
    try {
        group.wait_all();
        ADD_FAILURE() << "the task's exception was not raised";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "early failure");
        EXPECT_TRUE(sibling_done.load());
    }
}

TEST(TaskGroup, FirstExceptionInQueuingOrderWins) {
    Utils::ThreadPool pool;
    pool.initialize(1);
    TaskGroup group(pool);
    group.add_task([] {});
    group.add_task([] { throw std::invalid_argument("second task"); });
    // The two failing tasks throw unrelated types, so the type that wait_all raises tells which
    // one was chosen.
    group.add_task([] { throw std::runtime_error("third task"); });
    EXPECT_THROW(group.wait_all(), std::invalid_argument);
}

TEST(TaskGroup, DestructionWaitsForTasksNotWaitedFor) {
    Utils::ThreadPool pool;
    pool.initialize(2);
    LateGate gate;
    std::atomic<int> ran{0};
    {
        // Nothing calls wait_all, so the group's destructor has to do the waiting. With two
        // workers and four tasks, it must cover queued tasks as well as running ones.
        TaskGroup group(pool);
        for (int i = 0; i < 4; i++) {
            group.add_task([&gate, &ran] {
                gate.wait();
                ran++;
            });
        }
    }
    EXPECT_EQ(ran.load(), 4);
}

TEST(ThreadPool, ShutdownRunsTasksStillQueued) {
    std::atomic<int> ran{0};
    std::vector<std::future<void>> futures;
    {
        // The gate is declared before the pool and therefore destroyed after it, so the held-up
        // task can still use it while the pool shuts down.
        LateGate gate;
        Utils::ThreadPool pool;
        pool.initialize(1);
        // The one worker is held up while the rest wait in the queue and the pool shuts down.
        futures.push_back(pool.add_task([&gate] { gate.wait(); }));
        for (int i = 0; i < 10; i++) {
            futures.push_back(pool.add_task([&ran] { ran++; }));
        }
    }
    EXPECT_EQ(ran.load(), 10);
    for (auto& future : futures) {
        // A zero timeout asks without blocking. The count above is what proves that the tasks ran.
        EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    }
}

TEST(ThreadPool, ZeroWorkersStillStartsOne) {
    Utils::ThreadPool pool;
    pool.initialize(0);
    auto future = pool.add_task([] {});
    // The time limit turns a pool without workers into a failed test instead of a hang.
    EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

}  // namespace
