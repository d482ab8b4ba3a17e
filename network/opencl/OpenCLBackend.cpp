/*
 * Finds an OpenCL device, builds the networks' kernel program for it, and gives each thread its
 * own queue and kernel objects. OpenCLBackend::initialize fills two tables that share their
 * positions, one of descriptions for choose_device and one of device handles, so the chosen pair
 * of positions indexes both. It then installs the device and a context as library defaults before
 * the program, kernels and queue are created, because those steps look the defaults up. The
 * program is shared by the threads, while ensure_thread_context fills a thread_local context from
 * it on a thread's first call.
 */
#include "network/opencl/OpenCLBackend.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/Logging.h"
#include "gtp/Settings.h"
#include "network/opencl/DeviceChoice.h"
#include "network/opencl/KernelSources.h"

namespace {

// Kept per thread because a cl::Kernel carries its arguments as state: two threads setting
// arguments on one kernel object could run each other's buffers.
thread_local ClThreadContext context;

std::string trimmed(const std::string& text) {
    const char* const space = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(space);
    // Blank text leaves here, since substr would throw std::out_of_range for a start of npos.
    if (first == std::string::npos) {
        return "";
    }
    const std::size_t last = text.find_last_not_of(space);
    // Both positions are inclusive, hence the + 1: for "  ab " first is 2 and last is 3, giving
    // length 2.
    return text.substr(first, last - first + 1);
}

// The type is a bit field and the switch compares it whole, so a device reporting two bits at once
// is named "Unknown".
const char* device_type_name(cl_device_type type) {
    switch (type) {
        case CL_DEVICE_TYPE_GPU:
            return "GPU";
        case CL_DEVICE_TYPE_CPU:
            return "CPU";
        case CL_DEVICE_TYPE_ACCELERATOR:
            return "Accelerator";
        default:
            return "Unknown";
    }
}

std::vector<cl::Platform> list_platforms() {
    std::vector<cl::Platform> platforms;
    try {
        cl::Platform::get(&platforms);
    } catch (const cl::Error& error) {
        log_printf("OpenCL: %s\n", error.what());
        throw;
    }
    return platforms;
}

// Prints one device's description and score; returns what the choice reads of it.
ListedDevice describe_device(const cl::Device& device, int id, float platform_version) {
    log_printf("Device ID:     %d\n", id);
    log_printf("Device name:   %s\n", trimmed(device.getInfo<CL_DEVICE_NAME>()).c_str());
    log_printf("Device type:   %s\n", device_type_name(device.getInfo<CL_DEVICE_TYPE>()));
    log_printf("Device vendor: %s\n", device.getInfo<CL_DEVICE_VENDOR>().c_str());
    log_printf("Device driver: %s\n", device.getInfo<CL_DRIVER_VERSION>().c_str());
    log_printf("Device speed:  %u MHz\n", device.getInfo<CL_DEVICE_MAX_CLOCK_FREQUENCY>());
    log_printf("Device cores:  %u CU\n", device.getInfo<CL_DEVICE_MAX_COMPUTE_UNITS>());
    ListedDevice listed{device.getInfo<CL_DEVICE_VENDOR>(), device.getInfo<CL_DEVICE_TYPE>()};
    log_printf("Device score:  %d\n", device_score(listed.vendor, listed.type, platform_version));
    return listed;
}

// Prints every platform and device; fills `listing` for the choice and `devices` with the
// handles at the same positions.
void enumerate_devices(const std::vector<cl::Platform>& platforms, std::vector<ListedPlatform>& listing,
                       std::vector<std::vector<cl::Device>>& devices) {
    // Numbered across platforms, not per platform: with two devices on the first and one on the
    // second, the ids are 0, 1 and 2.
    int id = 0;
    for (const cl::Platform& platform : platforms) {
        const std::string version = platform.getInfo<CL_PLATFORM_VERSION>();
        log_printf("Platform version: %s\n", version.c_str());
        log_printf("Platform profile: %s\n", platform.getInfo<CL_PLATFORM_PROFILE>().c_str());
        log_printf("Platform name:    %s\n", platform.getInfo<CL_PLATFORM_NAME>().c_str());
        log_printf("Platform vendor:  %s\n", platform.getInfo<CL_PLATFORM_VENDOR>().c_str());
        // Both tables grow by one entry before the device query, so a platform whose query fails
        // still holds its position. The two references stay valid because neither outer vector
        // grows again until the next pass.
        ListedPlatform& listed = listing.emplace_back();
        listed.version = platform_version_number(version);
        std::vector<cl::Device>& handles = devices.emplace_back();
        try {
            platform.getDevices(CL_DEVICE_TYPE_ALL, &handles);
        } catch (const cl::Error& error) {
            log_printf("Error getting device(s): %s: %d\n", error.what(), error.err());
            // A failed query is not fatal: the platform stays listed with no devices, and the loop
            // goes on to the next one.
            handles.clear();
        }
        for (const cl::Device& device : handles) {
            listed.devices.push_back(describe_device(device, id++, listed.version));
        }
    }
}

void build_program(const cl::Device& device) {
    // One program holds all the kernels. The first piece is made a std::string because two plain
    // character pointers cannot be added.
    const std::string source = std::string(convolve5_source) + convolve3_source + utility_kernels_source;
    try {
        // This constructor takes the default context, so cl::Context::setDefault must have run; it
        // does not compile anything yet.
        OpenCLBackend::program = cl::Program(source);
    } catch (const cl::Error& error) {
        log_printf("Error getting kernels: %s: %d", error.what(), error.err());
        throw;
    }
    try {
        // The relaxed options let the device reorder arithmetic, assume no infinities or NaNs and
        // flush denormals, so results can differ slightly between devices.
        OpenCLBackend::program.build("-cl-mad-enable -cl-fast-relaxed-math -cl-no-signed-zeros -cl-denorms-are-zero");
    } catch (const cl::Error&) {
        const std::string build_log = OpenCLBackend::program.getBuildInfo<CL_PROGRAM_BUILD_LOG>(device);
        log_printf("Error building kernels: %s\n", build_log.c_str());
        throw;
    }
}

void print_limits(const cl::Device& device) {
    // The multiple is a property of a kernel on a device, so this thread's kernels must already
    // exist.
    const auto warp = context.convolve3_kernel.getWorkGroupInfo<CL_KERNEL_PREFERRED_WORK_GROUP_SIZE_MULTIPLE>(device);
    log_printf("Wavefront/Warp size: %d\n", static_cast<int>(warp));
    log_printf("Max workgroup size: %d\n", static_cast<int>(device.getInfo<CL_DEVICE_MAX_WORK_GROUP_SIZE>()));
    log_printf("Max workgroup dimensions: ");
    for (const std::size_t size : device.getInfo<CL_DEVICE_MAX_WORK_ITEM_SIZES>()) {
        log_printf("%d ", static_cast<int>(size));
    }
    log_printf("\n");
}

}  // namespace

// The reference is valid only while the calling thread lives. A policy job keeps the address of
// pending_jobs from it, so a thread must not end before its jobs have completed.
ClThreadContext& thread_context() {
    return context;
}

void OpenCLBackend::initialize() {
    const std::vector<cl::Platform> platforms = list_platforms();
    log_printf("Detected %d OpenCL platforms\n", static_cast<int>(platforms.size()));

    std::vector<ListedPlatform> listing;
    std::vector<std::vector<cl::Device>> devices;
    enumerate_devices(platforms, listing, devices);
    const std::optional<ChosenDevice> chosen = choose_device(listing, Settings::gpu_ids);
    if (!chosen) {
        throw std::runtime_error("No suitable OpenCL device found.");
    }
    const cl::Platform& platform = platforms[chosen->platform];
    const cl::Device& device = devices[chosen->platform][chosen->device];

    // The library keeps the first default it is given or has made for itself, so the three
    // setDefault calls must come before anything that asks for a default.
    cl::Platform::setDefault(platform);
    log_printf("Selected platform: %s\n", platform.getInfo<CL_PLATFORM_NAME>().c_str());
    log_printf("Selected device: %s\n", trimmed(device.getInfo<CL_DEVICE_NAME>()).c_str());
    log_printf("with OpenCL %2.1f capability\n", static_cast<double>(listing[chosen->platform].version));

    cl::Context device_context;
    try {
        device_context = cl::Context(device);
    } catch (const cl::Error& error) {
        log_printf("Error creating OpenCL context: %s: %d", error.what(), error.err());
        throw;
    }
    cl::Context::setDefault(device_context);
    cl::Device::setDefault(device);

    build_program(device);
    // The calling thread gets its kernels here, after the build they are taken from and before
    // print_limits queries one.
    ensure_thread_context();
    print_limits(device);
}

void OpenCLBackend::ensure_thread_context() {
    // The flag belongs to the calling thread, so the check needs no lock and repeated calls cost
    // almost nothing.
    if (context.initialized) {
        return;
    }
    // The names must match the __kernel functions in the concatenated source, and the program must
    // be built, or the constructor throws.
    context.convolve3_kernel = cl::Kernel(program, "convolve3");
    context.convolve5_kernel = cl::Kernel(program, "convolve5");
    context.merge_kernel = cl::Kernel(program, "merge");
    context.batchnorm_kernel = cl::Kernel(program, "batchnorm");
    context.innerproduct_kernel = cl::Kernel(program, "innerproduct");
    // No properties are given, so the queue runs its commands in the order they are enqueued.
    context.queue = cl::CommandQueue(cl::Context::getDefault(), cl::Device::getDefault());
    // Set last: if a constructor above throws, the flag stays false and the next call creates
    // everything again.
    context.initialized = true;
}
