// The OpenCL device the networks run on: its one-time set-up, the program of the network
// kernels, and each thread's own queue, kernels and scratch buffers.
#pragma once

#include <atomic>
#include <cstdint>

#include <CL/opencl.hpp>

// Floats of one board plane, and the widest activation any layer reads or writes (192 planes).
inline constexpr int BOARD_PLANE = 361;
inline constexpr int MAX_CHANNELS = 192;
inline constexpr std::size_t MAX_TENSOR_FLOATS = static_cast<std::size_t>(MAX_CHANNELS) * BOARD_PLANE;
// A convolution's partial sums: one plane set per group of 8 input channels.
inline constexpr int MAX_CHANNEL_GROUPS = MAX_CHANNELS / 8;

// One thread's device objects. Threads never share them, so forward passes on several threads
// need no lock. The kernels and queue come with the thread's first ensure_thread_context, the
// buffers with its first forward pass; all are kept until the thread ends.
struct ClThreadContext {
    bool initialized = false;
    cl::CommandQueue queue;
    cl::Kernel convolve3_kernel;
    cl::Kernel convolve5_kernel;
    cl::Kernel merge_kernel;
    cl::Kernel batchnorm_kernel;
    cl::Kernel innerproduct_kernel;
    cl::Buffer in_buffer;     // input of the next layer
    cl::Buffer tmp_buffer;    // output of the layer being run
    cl::Buffer merge_buffer;  // a convolution's sums per 8-channel group, never read by the host
    cl::Buffer out_buffer;    // the last layer's output, read back
    bool buffers_ready = false;
    // Forward passes this thread began and that are not complete. Changed atomically: a
    // completion takes it down through its address.
    std::atomic<int32_t> pending_jobs{0};
};

// The calling thread's context.
ClThreadContext& thread_context();

class OpenCLBackend {
public:
    // Lists the platforms and devices with their scores, chooses one (Settings::gpu_ids overrides
    // the scores), installs it and a context on it as the defaults, builds the kernel program,
    // makes this thread's kernels and queue and prints the device's work-group limits. Runs once,
    // on the main thread, before any forward pass. Raises cl::Error for a failing OpenCL call and
    // std::runtime_error "No suitable OpenCL device found." when no device qualifies.
    static void initialize();

    // Creates this thread's kernels and queue unless it has them.
    static void ensure_thread_context();

    static inline cl::Program program;
};
