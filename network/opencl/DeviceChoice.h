// Which OpenCL device the networks run on: the device scores and the choice among the listed
// devices, as pure functions of what the platforms reported and of Settings::gpu_ids.
#pragma once

#include <CL/cl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What the choice reads of one device.
struct ListedDevice {
    std::string vendor;
    cl_device_type type = 0;
};

// One platform: its version number and its devices in the order they were returned (none when
// listing them failed; such a platform uses no device ids).
struct ListedPlatform {
    float version = 0.0f;
    std::vector<ListedDevice> devices;
};

// Positions of the chosen device in the listing.
struct ChosenDevice {
    std::size_t platform = 0;
    std::size_t device = 0;
};

// The number in a platform version text: the second word ("OpenCL 1.2 pocl ..." gives 1.2);
// 0 when there is no number there.
float platform_version_number(const std::string& version_text);

// Vendor weights (AMD, NVIDIA, Intel; letter case ignored), a bonus for a GPU, plus ten times
// the platform version, truncated to an int.
int device_score(const std::string& vendor, cl_device_type type, float platform_version);

// Device ids run over all devices of all platforms in listing order. The device with the highest
// score wins (the first of equal scores; a score of 0 never wins), unless ids in `gpu_ids` name
// devices: then the last listed of those wins. Ids that no device has are ignored. Nothing when
// no device qualifies.
std::optional<ChosenDevice> choose_device(const std::vector<ListedPlatform>& platforms,
                                          const std::vector<int>& gpu_ids);
