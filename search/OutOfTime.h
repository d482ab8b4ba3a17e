// The question a long evaluation asks between its steps: whether the caller's time is up.
#pragma once

#include <cstdint>
#include <functional>

// Asked before each further step with the centiseconds the step before took: whether the
// caller's time would be up before one more ends. Empty for a caller without a deadline.
using OutOfTime = std::function<bool(std::int32_t step_centis)>;
