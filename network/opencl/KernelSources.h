// The OpenCL C sources of the five network kernels, compiled into the program and built on the
// device at start-up as one program (convolve5, then convolve3, then the utility kernels).
#pragma once

// convolve5: per 8-channel group, the 5x5 responses of every output and point into the merge buffer.
extern const char* const convolve5_source;
// convolve3: the same for 3x3 filters, over tiles of rows.
extern const char* const convolve3_source;
// merge (group sums, bias and ELU), batchnorm and innerproduct.
extern const char* const utility_kernels_source;
