/*
 * Each input plane is laid out as shifted copies, one for each filter position, so that the
 * weights can be applied to every board point in one product. convolve owns the expanded buffer
 * for the length of a call, has im2col fill it, and then adds bias and ELU to the product in
 * place. No state is kept between calls.
 */
#include "network/blas/Convolution.h"

#include <cblas.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "network/NetworkSymmetry.h"

namespace {

constexpr int SIDE = NETWORK_BOARD_SIZE;
constexpr int POINTS = NETWORK_POINTS;

}  // namespace

void im2col(int filter, int inputs, const float* input, float* columns) {
    const int pad = filter / 2;
    float* row = columns;
    for (int c = 0; c < inputs; c++) {
        const float* plane = input + c * POINTS;
        for (int ky = 0; ky < filter; ky++) {
            for (int kx = 0; kx < filter; kx++) {
                // Output columns x whose source column x + kx - pad lies on the board.
                const int dx = kx - pad;
                // With filter 3 and kx 0, dx is -1, so first_x is 1 and end_x is 19: column 0 is
                // zeroed and source columns 0 to 17 land in columns 1 to 18. With kx 2, columns 0
                // to 17 are copied and column 18 is zeroed.
                const int first_x = std::max(0, -dx);
                const int end_x = std::min(SIDE, SIDE - dx);
                for (int y = 0; y < SIDE; y++) {
                    float* out = row + y * SIDE;
                    const int source_y = y + ky - pad;
                    if (source_y < 0 || source_y >= SIDE) {
                        std::fill(out, out + SIDE, 0.0f);
                        continue;
                    }
                    std::fill(out, out + first_x, 0.0f);
                    std::memcpy(out + first_x, plane + source_y * SIDE + first_x + dx,
                                sizeof(float) * static_cast<size_t>(end_x - first_x));
                    std::fill(out + end_x, out + SIDE, 0.0f);
                }
                row += POINTS;
            }
        }
    }
}

void convolve(int filter, int inputs, int outputs, const float* input, const float* weights,
              const float* biases, float* output) {
    // 32 inputs under a 5x5 filter give 800 rows of 361 floats.
    const int depth = inputs * filter * filter;
    // Not zero-filled first: im2col writes every entry, the padding included.
    const auto columns = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(depth) * POINTS);
    im2col(filter, inputs, input, columns.get());
    // Both factors are row-major, weights as outputs x depth and columns as depth x POINTS. The
    // factor 0 for output means its old contents do not count, so callers need not clear it.
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, outputs, POINTS, depth, 1.0f, weights, depth,
                columns.get(), POINTS, 0.0f, output, POINTS);
    for (int o = 0; o < outputs; o++) {
        float* plane = output + o * POINTS;
        for (int j = 0; j < POINTS; j++) {
            plane[j] = elu(plane[j], biases[o]);
        }
    }
}
