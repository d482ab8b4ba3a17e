// A work item (c, o, row) computes input channel c's 5x5 response for output o along one row;
// its work-group shares the 8 channels' input strip and sums their responses in local memory,
// so the merge buffer gets one value per 8 channels, output and point.
#include "network/opencl/KernelSources.h"

// Works on one board row per group and needs a first local size of 8, the number of responses
// added. In a group at least 19 wide, items with ly below 19 load one strip column each; in a
// narrower one the item with ly 0 loads its channel's whole strip, and the barrier holds the
// others until it is complete. Rows off the board are zeros in the strip, while columns off the
// board are skipped in the inner loop. Responses gather in runs of up to 7 columns: at x 18, first
// is 14, so lx 0 to 4 write columns 14 to 18.
const char* const convolve5_source = R"CLC(
__kernel __attribute__((work_group_size_hint(8, 16, 1)))
void convolve5(__global const float* in, __global float* merge, __global const float* weights,
               __local float* channel_buff, __local float* row_buff) {
    const int c = get_global_id(0);
    const int lx = get_local_id(0);
    const int o = get_global_id(1);
    const int ly = get_local_id(1);
    const int row = get_global_id(2);
    const int channels = get_global_size(0);
    const int outputs = get_global_size(1);
    const int width = get_local_size(1);

    float filter[25];
    for (int k = 0; k < 25; k++) {
        filter[k] = weights[(o * channels + c) * 25 + k];
    }

    /* The strip: rows row - 2 .. row + 2 of this item's channel, zero off the board. */
    __local float* strip = channel_buff + lx * 5 * 19;
    __global const float* plane = in + c * 361;
    if (width < 19) {
        if (ly == 0) {
            for (int s = 0; s < 5; s++) {
                const int y = row - 2 + s;
                for (int x = 0; x < 19; x++) {
                    strip[s * 19 + x] = (y >= 0 && y < 19) ? plane[y * 19 + x] : 0.0f;
                }
            }
        }
    } else if (ly < 19) {
        for (int s = 0; s < 5; s++) {
            const int y = row - 2 + s;
            strip[s * 19 + ly] = (y >= 0 && y < 19) ? plane[y * 19 + ly] : 0.0f;
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);

    __local float* responses = row_buff + (ly * 8 + lx) * 7;
    const int group = c / 8;
    for (int x = 0; x < 19; x++) {
        float sum = 0.0f;
        for (int fy = 0; fy < 5; fy++) {
            for (int fx = 0; fx < 5; fx++) {
                const int column = x - 2 + fx;
                if (column >= 0 && column < 19) {
                    sum += strip[fy * 19 + column] * filter[fy * 5 + fx];
                }
            }
        }
        const int first = (x / 7) * 7;
        responses[x - first] = sum;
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
)CLC";
