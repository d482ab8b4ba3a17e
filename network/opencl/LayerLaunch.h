// Enqueues one layer on the calling thread's queue, with the sizes of the network kernels'
// launch table. On an OpenCL error each writes "Error in <kernel>: <call>: <code>" straight to
// standard error and raises the error again.
#pragma once

#include <vector>

#include "network/opencl/OpenCLBackend.h"

// A 3x3 or 5x5 convolution into `merge`, then the merge of its channel groups into `out`.
void launch_convolve(int filter_size, int channels, int outputs, const cl::Buffer& in, const cl::Buffer& out,
                     const cl::Buffer& merge, const std::vector<cl::Buffer>& weights);
void launch_innerproduct(int inputs, int outputs, const cl::Buffer& in, const cl::Buffer& out,
                         const std::vector<cl::Buffer>& weights);
void launch_batchnorm(int outputs, int plane_size, const cl::Buffer& in, const cl::Buffer& out,
                      const std::vector<cl::Buffer>& weights);

// Rows per tile when the 19 rows are split into `tiles` tiles: the fewest that cover them all.
constexpr int row_tile_size(int tiles) {
    return (tiles + 18) / tiles;
}

// Outputs per work-group of a convolution.
constexpr int convolve_group_width(int outputs) {
    return outputs == 48 ? 16 : (outputs < 32 ? outputs : 32);
}
