/*
 * Ranks OpenCL devices from their reported texts and types, with no call to OpenCL itself. The
 * parsed platform version feeds the score of each device on that platform, and a single pass over
 * the listing keeps the best so far. Ids given by the user override the scores.
 */
#include "network/opencl/DeviceChoice.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <sstream>

// Extraction skips the first word whatever it is; an empty text, a lone word or a second word that
// does not start with a number gives 0.
float platform_version_number(const std::string& version_text) {
    std::istringstream words(version_text);
    std::string first;
    float version = 0.0f;
    if (!(words >> first >> version)) {
        return 0.0f;
    }
    return version;
}

// An NVIDIA GPU on a version 3.0 platform scores 1000 + 100 + 30 = 1130, an Intel CPU there 500 +
// 30 = 530.
int device_score(const std::string& vendor, cl_device_type type, float platform_version) {
    std::string lower = vendor;
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values, which a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto names = [&lower](const char* word) { return lower.find(word) != std::string::npos; };

    int weights = 0;
    // The two AMD spellings are independent tests: a vendor text may earn both.
    if (names("advanced micro devices")) {
        weights += 1000;
    }
    if (names("amd")) {
        weights += 1000;
    }
    if (names("nvidia")) {
        weights += 1000;
    }
    if (names("intel")) {
        weights += 500;
    }
    if (type == CL_DEVICE_TYPE_GPU) {
        weights += 100;
    }
    return static_cast<int>(static_cast<float>(weights) + platform_version * 10.0f);
}

std::optional<ChosenDevice> choose_device(const std::vector<ListedPlatform>& platforms,
                                          const std::vector<int>& gpu_ids) {
    std::optional<ChosenDevice> chosen;
    // Starting at 0 with a strict comparison is what shuts out a score of 0 and keeps the first of
    // equal scores.
    int best_score = 0;
    int id = 0;
    for (std::size_t p = 0; p < platforms.size(); p++) {
        const ListedPlatform& platform = platforms[p];
        // id is not reset between platforms: after a platform with two devices, the next one's
        // first device has id 2.
        for (std::size_t d = 0; d < platform.devices.size(); d++, id++) {
            const ListedDevice& device = platform.devices[d];
            const int score = device_score(device.vendor, device.type, platform.version);
            const bool listed = std::find(gpu_ids.begin(), gpu_ids.end(), id) != gpu_ids.end();
            // With ids 0 and 2 listed, device 0 is taken first and device 2 replaces it, since a
            // listed device passes whatever best_score holds.
            if (best_score < score || listed) {
                chosen = ChosenDevice{p, d};
                // A listed device cannot be displaced by an unlisted one.
                best_score = listed ? std::numeric_limits<std::int32_t>::max() : score;
            }
        }
    }
    return chosen;
}
