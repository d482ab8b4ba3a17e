// A work item (c, o, tile) computes input channel c's 3x3 response for output o on every row of
// one tile of rows, its nine weights loaded once. Its work-group shares the 8 channels' input
// strip (zero-padded to 21 columns) and sums their responses in local memory. In wide groups each
// item loads one padded column and keeps the two lower rows it loaded last, so that a further row
// of the tile reads only one new input row.
#include "network/opencl/KernelSources.h"

// Leaves one sum per group of eight channels, output and point in merge, so the first local size
// must be 8. The strip is stored column by column, hence the filter order 0, 3, 6. The 19 columns
// go in runs of 7, 7 and 5, and after each run the items with lx below its length write one column
// each. A barrier before the sum completes the responses; the one after it keeps them from being
// overwritten too early. The break past row 18 depends only on tile and t, so a group of third
// size 1 leaves together.
const char* const convolve3_source = R"CLC(
__kernel __attribute__((work_group_size_hint(8, 32, 1)))
void convolve3(__global const float* in, __global float* merge, __global const float* weights,
               __local float* channel_buff, __local float* row_buff, const int row_tile_size) {
    const int c = get_global_id(0);
    const int lx = get_local_id(0);
    const int o = get_global_id(1);
    const int ly = get_local_id(1);
    const int tile = get_global_id(2);
    const int channels = get_global_size(0);
    const int outputs = get_global_size(1);
    const int width = get_local_size(1);

    float filter[9];
    for (int k = 0; k < 9; k++) {
        filter[k] = weights[(o * channels + c) * 9 + k];
    }

    __local float* strip = channel_buff + lx * 21 * 3;
    __global const float* plane = in + c * 361;
    __local float* responses = row_buff + (ly * 8 + lx) * 7;
    const int group = c / 8;
    float cached_middle = 0.0f;
    float cached_top = 0.0f;

    for (int t = 0; t < row_tile_size; t++) {
        const int row = tile * row_tile_size + t;
        if (row > 18) {
            break;
        }
        /* The strip: entry (p, s) is row row - 1 + s at padded column p (column p - 1). */
        if (width < 21) {
            if (ly == 0) {
                for (int p = 0; p < 21; p++) {
                    for (int s = 0; s < 3; s++) {
                        const int y = row - 1 + s;
                        const int x = p - 1;
                        strip[p * 3 + s] = (y >= 0 && y < 19 && x >= 0 && x < 19) ? plane[y * 19 + x] : 0.0f;
                    }
                }
            }
        } else if (ly < 21) {
            const int x = ly - 1;
            const bool on_board = x >= 0 && x < 19;
            float bottom;
            float middle;
            if (t == 0 || row == 18) {
                bottom = (on_board && row >= 1) ? plane[(row - 1) * 19 + x] : 0.0f;
                middle = on_board ? plane[row * 19 + x] : 0.0f;
            } else {
                bottom = cached_middle;
                middle = cached_top;
            }
            const float top = (on_board && row + 1 < 19) ? plane[(row + 1) * 19 + x] : 0.0f;
            strip[ly * 3 + 0] = bottom;
            strip[ly * 3 + 1] = middle;
            strip[ly * 3 + 2] = top;
            cached_middle = middle;
            cached_top = top;
        }
        barrier(CLK_LOCAL_MEM_FENCE);

        /* A window of three padded columns slides along the row. */
        float w0 = strip[0], w1 = strip[1], w2 = strip[2];
        float w3 = strip[3], w4 = strip[4], w5 = strip[5];
        float w6 = strip[6], w7 = strip[7], w8 = strip[8];
        for (int x = 0; x < 19; x++) {
            float sum = w0 * filter[0];
            sum += w1 * filter[3];
            sum += w2 * filter[6];
            sum += w3 * filter[1];
            sum += w4 * filter[4];
            sum += w5 * filter[7];
            sum += w6 * filter[2];
            sum += w7 * filter[5];
            sum += w8 * filter[8];
            const int first = (x / 7) * 7;
            responses[x - first] = sum;
            if (x < 18) {
                w0 = w3; w1 = w4; w2 = w5;
                w3 = w6; w4 = w7; w5 = w8;
                w6 = strip[(x + 3) * 3 + 0];
                w7 = strip[(x + 3) * 3 + 1];
                w8 = strip[(x + 3) * 3 + 2];
            }
            if (x - first == 6 || x == 18) {
                barrier(CLK_LOCAL_MEM_FENCE);
                const int columns = x - first + 1;
                if (lx < columns) {
                    float total = 0.0f;
                    for (int k = 0; k < 8; k++) {
                        total += row_buff[(ly * 8 + k) * 7 + lx];
                    }
                    merge[((group * 19 + row) * 19 + first + lx) * outputs + o] = total;
                }
                barrier(CLK_LOCAL_MEM_FENCE);
            }
        }
    }
}
)CLC";
