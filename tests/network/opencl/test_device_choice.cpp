// The device choice on made-up device lists: scores, ties, the gpu option's ids, ids across
// platforms; no device needed.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/opencl/DeviceChoice.h"

namespace {

// These are bit flags, so one device type can carry several, as the GPU | CPU row of the score
// table does.
constexpr cl_device_type GPU = CL_DEVICE_TYPE_GPU;
constexpr cl_device_type CPU = CL_DEVICE_TYPE_CPU;

// The word after the first space is parsed and later words are ignored. A missing or non-numeric
// second word gives 0.
TEST(DeviceChoice, PlatformVersionIsTheSecondWord) {
    EXPECT_FLOAT_EQ(platform_version_number("OpenCL 1.2 CUDA 11.4.120"), 1.2f);
    EXPECT_FLOAT_EQ(platform_version_number("OpenCL 3.0 PoCL 3.1+debian  Linux, None+Asserts, RELOC"), 3.0f);
    EXPECT_FLOAT_EQ(platform_version_number("OpenCL 2.1"), 2.1f);
    EXPECT_FLOAT_EQ(platform_version_number("OpenCL"), 0.0f);
    EXPECT_FLOAT_EQ(platform_version_number("OpenCL next"), 0.0f);
    EXPECT_FLOAT_EQ(platform_version_number(""), 0.0f);
}

// Scores are written as sums to show the rule: vendor points, 100 for a type of exactly GPU, and
// ten times the version as a whole number, so 0.05 counts as 0. Vendor points add up: "AMD
// (Advanced Micro Devices)" earns 1000 for each spelling, 2112 in all with GPU and version 1.2.
TEST(DeviceChoice, ScoresAddVendorTypeAndVersion) {
    struct Case {
        const char* vendor;
        cl_device_type type;
        float version;
        int score;
    };
    const Case cases[] = {
        {"NVIDIA Corporation", GPU, 1.2f, 1000 + 100 + 12},
        {"Intel(R) Corporation", CPU, 2.1f, 500 + 21},  // 2.1 x 10 is exactly 21 in single precision
        {"NVIDIA", CPU, 1.2f, 1000 + 12},              // capitals count
        {"Advanced Micro Devices, Inc.", GPU, 2.0f, 1000 + 100 + 20},  // no "amd" in a row
        {"AMD (Advanced Micro Devices)", GPU, 1.2f, 1000 + 1000 + 100 + 12},
        {"AuthenticAMD", CPU, 3.0f, 1000 + 30},
        {"GenuineIntel", CPU, 3.0f, 500 + 30},
        {"The pocl project", CPU, 3.0f, 30},
        {"Someone", CPU, 0.05f, 0},
        {"Someone", GPU | CPU, 1.0f, 10},  // two type bits: no GPU bonus
        {"Someone", CL_DEVICE_TYPE_ACCELERATOR, 1.1f, 11},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device_score(c.vendor, c.type, c.version), c.score) << c.vendor;
    }
}

// With gpu_ids empty the scores decide; an empty expected means that no device may be chosen.
struct ChoiceCase {
    const char* what;
    std::vector<ListedPlatform> platforms;
    std::vector<int> gpu_ids;
    std::optional<ChosenDevice> expected;
};

ListedPlatform platform(float version, std::vector<ListedDevice> devices) {
    return {version, std::move(devices)};
}

// On a version 1.2 platform these score 12, 1112, 612 and 12, which the expectations below rest
// on.
const ListedDevice POCL{"The pocl project", CPU};
const ListedDevice NVIDIA_GPU{"NVIDIA Corporation", GPU};
const ListedDevice INTEL_GPU{"Intel(R) Corporation", GPU};
const ListedDevice OBSCURE_CPU{"Someone", CPU};

// ASSERT_EQ leaves this helper on a mismatch, so expected is dereferenced only when both sides
// hold a device; the caller's loop still goes on to its next case.
void expect_choice(const ChoiceCase& c) {
    const std::optional<ChosenDevice> got = choose_device(c.platforms, c.gpu_ids);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
    if (got) {
        EXPECT_EQ(got->platform, c.expected->platform) << c.what;
        EXPECT_EQ(got->device, c.expected->device) << c.what;
    }
}

// The cases amount to this: a device must score strictly more than the best so far, which starts
// at 0. Platform versions 1.1 and 1.2 make 1111 against 1112, so the later platform wins there.
TEST(DeviceChoice, TheHighestScoreWinsAndTheFirstOfEqualScores) {
    const ChoiceCase cases[] = {
        {"one PoCL device", {platform(3.0f, {POCL})}, {}, ChosenDevice{0, 0}},
        {"the GPU beats the CPU", {platform(1.2f, {POCL, NVIDIA_GPU})}, {}, ChosenDevice{0, 1}},
        {"equal scores: the first", {platform(1.2f, {NVIDIA_GPU, NVIDIA_GPU})}, {}, ChosenDevice{0, 0}},
        {"equal scores across platforms: the first",
         {platform(1.2f, {POCL, NVIDIA_GPU}), platform(1.2f, {NVIDIA_GPU})}, {}, ChosenDevice{0, 1}},
        {"a higher platform version decides", {platform(1.1f, {NVIDIA_GPU}), platform(1.2f, {NVIDIA_GPU})}, {},
         ChosenDevice{1, 0}},
        {"a score of 0 never wins", {platform(0.05f, {OBSCURE_CPU})}, {}, std::nullopt},
        {"no platform", {}, {}, std::nullopt},
        {"no device on any platform", {platform(1.2f, {}), platform(2.0f, {})}, {}, std::nullopt},
    };
    for (const ChoiceCase& c : cases) {
        expect_choice(c);
    }
}

// Among listed ids the order of enumeration counts, not the order of the list. With {0} on
// `three`, device 0 holds with 12 points against 1112 and 612.
TEST(DeviceChoice, ListedIdsOverrideTheScores) {
    const std::vector<ListedPlatform> two = {platform(1.2f, {POCL, NVIDIA_GPU})};
    const std::vector<ListedPlatform> three = {platform(1.2f, {POCL, NVIDIA_GPU, INTEL_GPU})};
    const ChoiceCase cases[] = {
        {"device 0 named while device 1 scores higher", two, {0}, ChosenDevice{0, 0}},
        {"an id no device has leaves the scores", two, {7}, ChosenDevice{0, 1}},
        {"of 0 and 1 the last enumerated wins", two, {0, 1}, ChosenDevice{0, 1}},
        {"and so of 1 and 0", two, {1, 0}, ChosenDevice{0, 1}},
        {"of 0 and 2 the last enumerated wins", three, {2, 0}, ChosenDevice{0, 2}},
        {"a listed device is not displaced by a higher score", three, {0}, ChosenDevice{0, 0}},
        {"a listed device scoring 0 is chosen", {platform(0.05f, {OBSCURE_CPU})}, {0}, ChosenDevice{0, 0}},
    };
    for (const ChoiceCase& c : cases) {
        expect_choice(c);
    }
}

// ChosenDevice holds a platform index and a device index within that platform, so id 2 becomes {2,
// 0}. Id 4 is past the last id, 3, so the scores decide: 1112 at {2, 1} against 12 for the others.
TEST(DeviceChoice, IdsCountOnAcrossPlatforms) {
    // Platform 0 has devices 0 and 1, platform 1 failed to list its devices and uses no ids,
    // platform 2's devices are 2 and 3.
    const std::vector<ListedPlatform> platforms = {
        platform(1.2f, {POCL, POCL}), platform(2.0f, {}), platform(1.2f, {POCL, NVIDIA_GPU})};
    const ChoiceCase cases[] = {
        {"id 2 is the first device of the third platform", platforms, {2}, ChosenDevice{2, 0}},
        {"id 1 is the second of the first", platforms, {1}, ChosenDevice{0, 1}},
        {"id 4 is nobody's", platforms, {4}, ChosenDevice{2, 1}},
    };
    for (const ChoiceCase& c : cases) {
        expect_choice(c);
    }
}

}  // namespace
