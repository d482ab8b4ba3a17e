// How closely the device's policy probabilities follow the exact (float64) evaluation of the same
// weights: the margin of the start-up self-test.
#pragma once

// Relative, on each probability. The kernels' ELU takes its exponential from half_exp, which
// OpenCL lets be off by up to 8192 ulp (2^-10 relative); the relaxed-math build adds last-bit
// differences. With every exponential of the network off by that whole bound in the same
// direction, the probabilities of the exported positions moved by at most 0.26%; PoCL's
// exponential is exact to about 5e-7. A device that computes wrongly misses the margin by far.
inline constexpr double DEVICE_PROBABILITY_TOLERANCE = 0.005;
