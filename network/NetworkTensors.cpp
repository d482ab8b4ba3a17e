/*
 * Translates between the board's point order and the order the network sees under a symmetry.
 * write_input_tensor applies symmetry k on the way in, and policy_moves undoes the same k on the
 * way out, so its moves are in board order. That lets drop_failing_escapes test them directly
 * against the untransformed ladder plane.
 */
#include "network/NetworkTensors.h"

#include <array>

#include "board/FastState.h"
#include "board/RandomSource.h"
#include "gtp/Settings.h"

// The caller's buffer must hold 32 * 361 = 11552 floats, and planes at least 32 entries.
void write_input_tensor(const NetworkPlanes& planes, int k, float* tensor) {
    for (int y = 0; y < NETWORK_BOARD_SIZE; y++) {
        for (int x = 0; x < NETWORK_BOARD_SIZE; x++) {
            const auto source = static_cast<std::size_t>(symmetry_index(k, x, y));
            const int point = y * NETWORK_BOARD_SIZE + x;
            for (int p = 0; p < NETWORK_INPUT_PLANES; p++) {
                tensor[p * NETWORK_POINTS + point] = planes[static_cast<std::size_t>(p)].test(source) ? 1.0f : 0.0f;
            }
        }
    }
}

std::vector<ScoredMove> policy_moves(const FastState& state, std::span<const float> output, int k) {
    std::array<float, NETWORK_POINTS> probabilities;
    softmax(output.first(NETWORK_POINTS), probabilities, Settings::softmax_temperature);
    // With k = 5 the network's point (2, 3) shows board point (3, 16), so that point's probability
    // is found through symmetry 6, which takes (3, 16) back to (2, 3).
    const int back = inverse_symmetry[static_cast<std::size_t>(k)];
    std::vector<ScoredMove> moves;
    // Room for the pass that the tree's merge appends.
    moves.reserve(static_cast<std::size_t>(state.empty_count) + 1);
    for (int y = 0; y < NETWORK_BOARD_SIZE; y++) {
        for (int x = 0; x < NETWORK_BOARD_SIZE; x++) {
            const int vertex = state.vertex_at(x, y);
            if (state.get_color(vertex) == EMPTY) {
                moves.push_back({probabilities[static_cast<std::size_t>(symmetry_index(back, x, y))], vertex});
            }
        }
    }
    return moves;
}

void drop_failing_escapes(std::vector<ScoredMove>& moves, const NetworkPlane& ladder) {
    for (ScoredMove& move : moves) {
        if (ladder.test(static_cast<std::size_t>(point_index(move.vertex)))) {
            move.score = 0.0f;
        }
    }
}

int random_symmetry() {
    return static_cast<int>(RandomSource::thread_instance().next() & 7);
}
