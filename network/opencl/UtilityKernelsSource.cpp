// merge finishes a convolution: the 8-channel group sums, the bias and ELU (its exponential at
// the device's reduced precision). innerproduct is one fully connected layer; batchnorm
// normalises planes by stored statistics.
#include "network/opencl/KernelSources.h"

// Holds the OpenCL C source of three kernels in which each work-item computes one output value.
// merge reads group sums with outputs interleaved and writes whole planes: with 192 outputs, group
// 1, point 0, output 5 is read at 361 * 192 + 5 = 69317 and written at 5 * 361. Its channels
// argument counts groups. batchnorm divides the stored statistics by scale[0] and adds 0.00001 so
// that a zero variance cannot divide by zero. innerproduct sums blocks of 16 while i + 16 <
// inputs, so 32 inputs take one block and 16 single steps; a lone output skips the ELU and stays
// linear.
const char* const utility_kernels_source = R"CLC(
__kernel void merge(__global const float* in, __global float* out, __constant float* biases,
                    const int channels) {
    const int o = get_global_id(0);
    const int b = get_global_id(1);
    const int outputs = get_global_size(0);
    float sum = biases[o];
    for (int g = 0; g < channels; g++) {
        sum += in[(g * 361 + b) * outputs + o];
    }
    out[o * 361 + b] = sum > 0.0f ? sum : half_exp(sum) - 1.0f;
}

__kernel void batchnorm(__global const float* in, __global float* out, __constant float* means,
                        __constant float* variances, __constant float* scale) {
    const int o = get_global_id(0);
    const int b = get_global_id(1);
    const int plane = get_global_size(1);
    const float mean = means[o] / scale[0];
    const float variance = 0.00001f + variances[o] / scale[0];
    out[o * plane + b] = (1.0f / sqrt(variance)) * (in[o * plane + b] - mean);
}

__kernel void innerproduct(const int inputs, __global const float* in, __global float* out,
                           __global const float* weights, __constant float* biases) {
    const int o = get_global_id(0);
    const int outputs = get_global_size(0);
    __global const float* row = weights + o * inputs;
    float16 sums = (float16)(0.0f);
    int i = 0;
    for (; i + 16 < inputs; i += 16) {
        sums += vload16(0, in + i) * vload16(0, row + i);
    }
    float val = sums.s0;
    val += sums.s1; val += sums.s2; val += sums.s3; val += sums.s4;
    val += sums.s5; val += sums.s6; val += sums.s7; val += sums.s8;
    val += sums.s9; val += sums.sa; val += sums.sb; val += sums.sc;
    val += sums.sd; val += sums.se; val += sums.sf;
    for (; i < inputs; i++) {
        val += in[i] * row[i];
    }
    val += biases[o];
    if (outputs > 1) {
        val = val > 0.0f ? val : half_exp(val) - 1.0f;
    }
    out[o] = val;
}
)CLC";
