// How closely the device's network outputs follow the exact (float64) evaluation of the same
// weights: the margins of the start-up self-test and of the cross-checks against the reference.
#pragma once

// Relative, on each policy probability. The kernels' ELU takes its exponential from half_exp,
// which OpenCL lets be off by up to 8192 ulp (2^-10 relative); the relaxed-math build adds
// last-bit differences. With every exponential of both networks off by that whole bound in the
// same direction, the probabilities of the exported positions moved by at most 0.26% and the
// win chances by at most 0.0006; PoCL's exponential is exact to about 5e-7. A device that
// computes wrongly misses these margins by far.
inline constexpr double DEVICE_PROBABILITY_TOLERANCE = 0.005;

// Absolute, on the value network's win chance (tanh(v) + 1) / 2.
inline constexpr double DEVICE_VALUE_TOLERANCE = 0.001;
