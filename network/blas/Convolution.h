// The convolution layers of the BLAS back end: column expansion, one matrix product, bias and ELU.
#pragma once

#include <cmath>

// Expands `inputs` planes of 19x19 (channel-major in `input`) for a `filter` x `filter`
// convolution with zero padding: row ((c * filter + ky) * filter + kx), column y * 19 + x of
// `columns` holds input plane c at (x + kx - filter / 2, y + ky - filter / 2), 0 off the board.
// `columns` must hold inputs * filter * filter * 361 floats; every one of them is written.
void im2col(int filter, int inputs, const float* input, float* columns);

// One convolution layer of `outputs` planes from `inputs` planes: weights [out][in][ky][kx],
// one bias per output, each result through the ELU. Allocates its column buffer for the layer.
void convolve(int filter, int inputs, int outputs, const float* input, const float* weights,
              const float* biases, float* output);

// ELU of `value` + `bias` as every layer of both networks ends: the sum when positive, else
// exp(sum) - 1 with the exponential taken in double precision.
inline float elu(float value, float bias) {
    const float sum = value + bias;
    return sum > 0.0f ? sum : static_cast<float>(std::exp(static_cast<double>(sum))) - 1.0f;
}
