// The two networks on the device, filled once by Network::initialize and only read afterwards.
#pragma once

#include "network/opencl/NetPipeline.h"

extern NetPipeline policy_pipeline;
extern NetPipeline value_pipeline;

// Floats of the vectors a forward pass of each network reads and writes: its widest tensor.
inline constexpr std::size_t POLICY_TENSOR_FLOATS = MAX_TENSOR_FLOATS;
inline constexpr std::size_t VALUE_TENSOR_FLOATS = 64 * BOARD_PLANE;
