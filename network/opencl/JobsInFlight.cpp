#include "network/opencl/JobsInFlight.h"

#include <condition_variable>
#include <mutex>

#include "network/Network.h"

namespace {

std::mutex no_jobs_mutex;
std::condition_variable no_jobs;

}  // namespace

void job_started() {
    Network::jobs_in_flight.fetch_add(1);
}

void job_finished() {
    if (Network::jobs_in_flight.fetch_sub(1) == 1) {
        // Taking the mutex orders this wake-up after any waiter's test of the count, so that
        // none can test 1, miss the notification and sleep on.
        std::lock_guard<std::mutex> lock(no_jobs_mutex);
        no_jobs.notify_all();
    }
}

void wait_until_no_jobs() {
    if (Network::jobs_in_flight.load() == 0) {
        return;
    }
    std::unique_lock<std::mutex> lock(no_jobs_mutex);
    no_jobs.wait(lock, [] { return Network::jobs_in_flight.load() == 0; });
}
