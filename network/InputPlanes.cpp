// The input planes of both networks, built from a 19x19 position as the side to move sees it.
#include <algorithm>
#include <cmath>

#include "board/FastState.h"
#include "network/Network.h"

namespace {

// Where one network keeps each feature. The two networks share the features but not their
// order, and the value network splits string liberties at 6 where the policy network splits at 5.
struct PlaneLayout {
    int empty;
    int own_stone;
    int opponent_stone;
    int own_liberties;        // first of the planes of own strings by liberties
    int opponent_liberties;
    int liberty_classes;      // 5 or 6: the last class holds that many liberties or more
    int own_after_move;       // first of six planes of liberties after a move
    int opponent_after_move;
    int ladder;
    int ladder_atari;
    int white_stone;
    int third_lines;
    int ko_square;
    int last_move;            // -1: the network has no move planes
    int prev_move;
};

constexpr PlaneLayout POLICY_LAYOUT = {0, 1, 2, 3, 8, 5, 13, 19, 25, 26, 30, 31, 27, 28, 29};
constexpr PlaneLayout VALUE_LAYOUT = {0, 1, 2, 3, 9, 6, 15, 21, 27, 28, 29, 30, 31, -1, -1};
constexpr int AFTER_MOVE_CLASSES = 6;

// Whether extending an own string in atari at the empty point fails to a ladder. Only points
// with exactly two empty neighbours are read; the first string in atari whose extension is not
// a self-atari decides.
bool escape_is_caught(const Board& board, int own, int vertex) {
    if (board.count_neighbors(EMPTY, vertex) != 2) {
        return false;
    }
    for (int dir : board.dirs) {
        const int neighbour = vertex + dir;
        if (board.get_color(neighbour) != own || board.get_liberties(neighbour) >= 2) {
            continue;
        }
        const int liberty = board.last_liberty(neighbour);
        if (liberty == PASS || board.is_self_atari(own, liberty)) {
            continue;
        }
        return board.ladder_reads_capture(own, vertex, 0);
    }
    return false;
}

void gather_planes(const FastState& state, NetworkPlanes& planes, const PlaneLayout& layout) {
    planes.resize(NETWORK_INPUT_PLANES);
    const int own = state.get_to_move();
    const int opponent = !own;
    const bool mark_white = std::fabs(state.get_komi()) > 0.75f;
    for (int y = 0; y < NETWORK_BOARD_SIZE; y++) {
        for (int x = 0; x < NETWORK_BOARD_SIZE; x++) {
            const int index = y * NETWORK_BOARD_SIZE + x;
            const int vertex = state.vertex_at(x, y);
            if (y == 2 || y == 16 || x == 2 || x == 16) {
                planes[layout.third_lines].set(index);
            }
            const int color = state.get_color(vertex);
            if (color == EMPTY) {
                planes[layout.empty].set(index);
                const int own_after = state.liberties_after_move(own, vertex);
                if (own_after >= 1) {
                    planes[layout.own_after_move + std::min(own_after, AFTER_MOVE_CLASSES) - 1].set(index);
                }
                const int opponent_after = state.liberties_after_move(opponent, vertex);
                if (opponent_after >= 1) {
                    planes[layout.opponent_after_move + std::min(opponent_after, AFTER_MOVE_CLASSES) - 1]
                        .set(index);
                }
                if (escape_is_caught(state, own, vertex)) {
                    planes[layout.ladder].set(index);
                }
                if (state.is_ladder_atari(own, vertex)) {
                    planes[layout.ladder_atari].set(index);
                }
                continue;
            }
            if (color == WHITE && mark_white) {
                planes[layout.white_stone].set(index);
            }
            const int liberty_class = std::min(state.get_liberties(vertex), layout.liberty_classes) - 1;
            if (color == own) {
                planes[layout.own_stone].set(index);
                planes[layout.own_liberties + liberty_class].set(index);
            } else {
                planes[layout.opponent_stone].set(index);
                planes[layout.opponent_liberties + liberty_class].set(index);
            }
        }
    }
    if (layout.last_move >= 0 && state.get_last_move() > 0) {
        planes[layout.last_move].set(point_index(state.get_last_move()));
        if (state.get_prev_move() > 0) {
            planes[layout.prev_move].set(point_index(state.get_prev_move()));
        }
    }
    if (state.get_ko_square() > 0) {
        planes[layout.ko_square].set(point_index(state.get_ko_square()));
    }
}

}  // namespace

void Network::gather_policy_planes(const FastState& state, NetworkPlanes& planes, const NetworkPlane** ladder) {
    gather_planes(state, planes, POLICY_LAYOUT);
    if (ladder != nullptr) {
        *ladder = &planes[POLICY_LAYOUT.ladder];
    }
}

void Network::gather_value_planes(const FastState& state, NetworkPlanes& planes) {
    gather_planes(state, planes, VALUE_LAYOUT);
}
