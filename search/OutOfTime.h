// The question a long evaluation asks between its steps: whether the caller's time is up.
#pragma once

#include <functional>

// Empty for a caller without a deadline.
using OutOfTime = std::function<bool()>;
