// Each thread's device objects and the two counters around a forward pass.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "network/opencl/JobsInFlight.h"
#include "network/opencl/NetPipeline.h"
#include "tests/network/opencl/DeviceFixture.h"

namespace {

// A one-layer network: 8 planes in, 8 out.
struct SmallPipeline {
    std::vector<float> weights = std::vector<float>(8 * 8 * 9, 0.1f);
    std::vector<float> biases = std::vector<float>(8, 0.0f);
    NetPipeline pipeline;

    SmallPipeline() { pipeline.push_convolve(3, 8, 8, weights.data(), biases.data()); }

    void run() const {
        const std::vector<float> input(MAX_TENSOR_FLOATS, 1.0f);
        std::vector<float> output(MAX_TENSOR_FLOATS);
        pipeline.forward(input, output, nullptr, nullptr);
    }
};

TEST(ThreadContext, AThreadMakesItsObjectsOnItsFirstPassOnly) {
    device_network();
    const SmallPipeline small;
    std::thread([&small] {
        const ClThreadContext& context = thread_context();
        EXPECT_FALSE(context.initialized);
        EXPECT_FALSE(context.buffers_ready);
        small.run();
        ASSERT_TRUE(context.initialized);
        ASSERT_TRUE(context.buffers_ready);
        const cl_command_queue queue = context.queue();
        const cl_kernel kernel = context.convolve3_kernel();
        const cl_mem merge = context.merge_buffer();
        const cl_mem out = context.out_buffer();
        const cl_mem in = context.in_buffer();
        const cl_mem tmp = context.tmp_buffer();
        small.run();
        // One layer: the pass swapped the roles of the two activation buffers.
        EXPECT_EQ(context.queue(), queue);
        EXPECT_EQ(context.convolve3_kernel(), kernel);
        EXPECT_EQ(context.merge_buffer(), merge);
        EXPECT_EQ(context.out_buffer(), out);
        EXPECT_EQ(context.in_buffer(), tmp);
        EXPECT_EQ(context.tmp_buffer(), in);
        EXPECT_EQ(context.pending_jobs.load(), 0);
    }).join();
    // The main thread's context is its own, made at start-up.
    EXPECT_TRUE(thread_context().initialized);
}

struct Seen {
    int pending = 0;
    int in_flight = 0;
    int calls = 0;
};

void note_counters(cl_event event, cl_int status, void* user_data) {
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(status, CL_COMPLETE);
    auto* seen = static_cast<Seen*>(user_data);
    seen->pending = thread_context().pending_jobs.load();
    seen->in_flight = Network::jobs_in_flight.load();
    seen->calls++;
    // A completion takes both counters down.
    thread_context().pending_jobs.fetch_sub(1);
    job_finished();
}

TEST(ThreadContext, CountersStayRaisedUntilTheCompletionTakesThemDown) {
    device_network();
    const SmallPipeline small;
    ClThreadContext& context = thread_context();
    const int pending = context.pending_jobs.load();
    const int in_flight = Network::jobs_in_flight.load();

    small.run();
    EXPECT_EQ(context.pending_jobs.load(), pending);
    EXPECT_EQ(Network::jobs_in_flight.load(), in_flight);

    const std::vector<float> input(MAX_TENSOR_FLOATS, 1.0f);
    std::vector<float> output(MAX_TENSOR_FLOATS);
    Seen seen;
    small.pipeline.forward(input, output, note_counters, &seen);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.pending, pending + 1);
    EXPECT_EQ(seen.in_flight, in_flight + 1);
    EXPECT_NE(output[0], 0.0f);  // the results were in before the completion ran
    EXPECT_EQ(context.pending_jobs.load(), pending);
    EXPECT_EQ(Network::jobs_in_flight.load(), in_flight);
}

TEST(JobsInFlight, TheWaitSleepsUntilTheLastJobFinishes) {
    wait_until_no_jobs();  // nothing outstanding: returns at once
    job_started();
    job_started();
    std::atomic<bool> woke{false};
    std::thread waiter([&woke] {
        wait_until_no_jobs();
        woke.store(true);
    });
    job_finished();
    // Not a timing claim: whenever the waiter looks, one job is still outstanding.
    std::this_thread::yield();
    EXPECT_FALSE(woke.load());
    job_finished();
    waiter.join();
    EXPECT_TRUE(woke.load());
    EXPECT_EQ(Network::jobs_in_flight.load(), 0);
}

}  // namespace
