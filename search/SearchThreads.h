// Runs the simulation loops of one search on the calling thread and on pool tasks, and waits for all of them.
#pragma once

#include <atomic>

#include "network/Network.h"
#include "search/ThreadPool.h"

// Sets the flag for its lifetime: cleared however the scope is left, an exception included, so
// that tasks looping on it stop before anyone waits for them.
class RunningFlag {
public:
    explicit RunningFlag(std::atomic<bool>& running_flag) : flag(running_flag) { flag.store(true); }
    ~RunningFlag() { flag.store(false); }

    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    std::atomic<bool>& flag;
};

// Sets `running`, queues `worker_count` copies of `worker` on the engine's pool, runs
// `main_loop` on the calling thread, then clears `running` and waits for every task. The
// workers must stop once `running` is cleared. Returns only when no task runs any more, also when
// `main_loop` or a task raised: the first such exception is then raised again here (the main
// loop's before any task's). Whatever the loops share therefore outlives them.
template <typename Worker, typename MainLoop>
void run_search_threads(std::atomic<bool>& running, int worker_count, const Worker& worker,
                        MainLoop&& main_loop) {
    // Declared first, destroyed last: its destructor waits for the tasks if we unwind.
    TaskGroup tasks(Utils::thread_pool);
    {
        RunningFlag flag(running);
        for (int i = 0; i < worker_count; i++) {
            tasks.add_task(worker);
        }
        main_loop();
    }
    // No completion may reach the tree once the search returns.
    Network::wait_for_jobs();
    tasks.wait_all();
}
