// The feature bits of a candidate move, from the position, the ownership statistics and the maps.
#include "playout/MoveFeatures.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "board/FastState.h"
#include "playout/OwnershipStats.h"

namespace {

using namespace prior_feature;

// The class bounds of the own share and of the criticality: [low, high), the low bound compared
// in single precision and the high one in double precision, as the weights were trained. A value
// equal to a low bound that rounds below its decimal (0.7f, 0.9f; 0.03f, 0.11f) thus falls into
// two neighbouring classes. (The criticality bound 0.25 is the same in both precisions.)
constexpr std::array<float, 10> SHARE_LOW = {-0.01f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
constexpr std::array<double, 10> SHARE_HIGH = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.01};
constexpr std::array<float, 7> CRITICALITY_LOW = {-0.01f, 0.03f, 0.07f, 0.11f, 0.15f, 0.2f, 0.25f};
constexpr std::array<double, 7> CRITICALITY_HIGH = {0.03, 0.07, 0.11, 0.15, 0.2, 0.25, 0.51};

bool in_class(float value, float low, double high) {
    return value >= low && static_cast<double>(value) < high;
}

// Three classes of the own share: mostly own, contested, and the rest (not above 0.4, which is
// also where a share of no playouts, not a number, lands).
void set_share_classes(std::bitset<PRIOR_FEATURE_COUNT>& bits, int first, float share) {
    if (share >= 0.6f) {
        bits.set(first);
    }
    if (share > 0.4f && static_cast<double>(share) < 0.6) {
        bits.set(first + 1);
    }
    if (!(share > 0.4f)) {
        bits.set(first + 2);
    }
}

bool is_point(const Board& board, int vertex) {
    return vertex > 0 && vertex < board.num_squares && board.square[vertex] != BORDER;
}

// dx + dy + max(dx, dy): 2 for orthogonal neighbours, 3 for diagonal ones.
int move_distance(const Board& board, int a, int b) {
    const int width = board.board_size + 2;
    const int dx = std::abs(a % width - b % width);
    const int dy = std::abs(a / width - b / width);
    return dx + dy + std::max(dx, dy);
}

int edge_distance(const Board& board, int vertex) {
    const int width = board.board_size + 2;
    const int x = vertex % width - 1;
    const int y = vertex / width - 1;
    const int last = board.board_size - 1;
    return std::min({x, last - x, y, last - y});
}

// The distance classes of one earlier move: 2..16 one bit each, then 17 and more.
void set_distance_class(std::bitset<PRIOR_FEATURE_COUNT>& bits, int first, int distance) {
    if (distance >= 2) {
        bits.set(first + std::min(distance, 17) - 2);
    }
}

int shared_string_count(const Board& board, int vertex, int other) {
    const PointList mine = board.adjacent_strings(vertex);
    const PointList theirs = board.adjacent_strings(other);
    int shared = 0;
    for (int id : mine) {
        shared += theirs.contains(id);
    }
    return shared;
}

}  // namespace

void MoveFeatures::gather(const FastState& position, const std::vector<int>& influence,
                          const std::vector<int>& territory, int vertex, const OwnershipStats& ownership) {
    features.reset();
    if (vertex == PASS) {
        // A pass has no ownership; its criticality counts as 0.
        features.set(CRITICALITY);
        if (position.get_passes() <= 1) {
            features.set(PASS_MOVE + position.get_passes());
        }
        pattern_key = PASS_KEY;
        return;
    }

    const int color = position.get_to_move();
    const int opponent = !color;

    // Ownership: not a number without playouts, so that no class bound holds.
    float share = std::numeric_limits<float>::quiet_NaN();
    float criticality = std::numeric_limits<float>::quiet_NaN();
    const int playouts = ownership.playouts.load(std::memory_order_relaxed);
    if (playouts > 0) {
        const int black_owned = ownership.black_owned[vertex].load(std::memory_order_relaxed);
        const int winner_owned = ownership.winner_owned[vertex].load(std::memory_order_relaxed);
        const int black_wins = ownership.black_wins.load(std::memory_order_relaxed);
        share = static_cast<float>(black_owned) / static_cast<float>(playouts);
        if (color == WHITE) {
            share = 1.0f - share;
        }
        // How much more often the point's owner won than independence of the two would give.
        const double b = static_cast<double>(black_owned) / playouts;
        const double w = static_cast<double>(black_wins) / playouts;
        const double q = static_cast<double>(winner_owned) / playouts;
        criticality = std::max(static_cast<float>(q - (b * w + (1.0 - b) * (1.0 - w))), 0.0f);
    }
    for (int k = 0; k < 10; k++) {
        if (in_class(share, SHARE_LOW[k], SHARE_HIGH[k])) {
            features.set(OWN_SHARE + k);
        }
    }
    for (int k = 0; k < 7; k++) {
        if (in_class(criticality, CRITICALITY_LOW[k], CRITICALITY_HIGH[k])) {
            features.set(CRITICALITY + k);
        }
    }

    // The strings around the point: an own one in atari that the move saves, one of the
    // opponent's that it captures, and the fewest liberties on each side.
    const bool self_atari = position.is_self_atari(color, vertex);
    int saved = 0;
    int captured = 0;
    int own_liberties = 0;
    int opponent_liberties = 0;
    for (int dir : position.dirs) {
        const int next = vertex + dir;
        const int next_color = position.square[next];
        if (next_color != color && next_color != opponent) {
            continue;
        }
        const int liberties = position.get_liberties(next);
        if (next_color == color) {
            own_liberties = own_liberties == 0 ? liberties : std::min(own_liberties, liberties);
            if (!self_atari && saved == 0 && liberties <= 1) {
                saved = position.get_string_size(next);
            }
        } else {
            opponent_liberties = opponent_liberties == 0 ? liberties : std::min(opponent_liberties, liberties);
            if (captured == 0 && liberties <= 1) {
                captured = position.get_string_size(next);
            }
        }
    }
    const int empty_neighbours = position.count_neighbors(EMPTY, vertex);

    if (saved >= 1) {
        features.set(SAVES_STRING + std::min(saved, 4) - 1);
        features.set(SAVES_WITH_EMPTY + empty_neighbours);
        set_share_classes(features, SAVES_BY_SHARE, share);
    }
    if (own_liberties >= 2 && empty_neighbours == 2) {
        features.set(TWO_EMPTY_OWN_LIBS + std::min(own_liberties, 7) - 2);
    }
    if (own_liberties >= 2 && empty_neighbours == 3) {
        features.set(THREE_EMPTY_OWN_LIBS + std::min(own_liberties, 7) - 2);
    }
    if (own_liberties >= 1 && own_liberties <= 6 && !(share > 0.4f)) {
        features.set(FEW_OWN_LIBS_UNOWNED);
    }
    if (captured >= 1) {
        features.set(CAPTURES + std::min(captured, 4) - 1);
        set_share_classes(features, CAPTURES_BY_SHARE, share);
    }
    if (self_atari) {
        features.set(SELF_ATARI);
    }
    // Any ko point counts, the border square of a new game's position included.
    if (position.get_ko_square() != PASS && (opponent_liberties == 2 || opponent_liberties == 3)) {
        features.set(KO_OPPONENT_LIBS + opponent_liberties - 2);
    }
    if (opponent_liberties >= 2) {
        features.set(OPPONENT_LIBS + std::min(opponent_liberties, 7) - 2);
    }
    if (own_liberties >= 1 && opponent_liberties >= 1 && !(own_liberties > 6 && opponent_liberties > 6)) {
        const int lead = opponent_liberties - own_liberties;
        features.set(LIBERTY_RACE + (lead > 1 ? 0 : lead == 1 ? 1 : lead == 0 ? 2 : lead == -1 ? 3 : 4));
    }
    if (opponent_liberties >= 1) {
        set_share_classes(features, OPPONENT_BY_SHARE, share);
    }

    features.set(EDGE_DISTANCE + std::min(edge_distance(position, vertex), 5));
    if (influence[vertex] != 0) {
        features.set(INFLUENCE);
    }
    if (territory[vertex] != 0) {
        features.set(TERRITORY);
    }
    const int last_move = position.get_last_move();
    if (is_point(position, last_move)) {
        set_distance_class(features, LAST_MOVE_DISTANCE, move_distance(position, vertex, last_move));
    }
    const int prev_move = position.get_prev_move();
    if (is_point(position, prev_move)) {
        set_distance_class(features, PREV_MOVE_DISTANCE, move_distance(position, vertex, prev_move));
    }
    // The only deep reading: whether the string saved into two empty points dies in a ladder.
    if (saved >= 1 && empty_neighbours == 2 && position.ladder_reads_capture(color, vertex, 0)) {
        features.set(LADDER_ESCAPE_FAILS);
    }
    if (is_point(position, last_move)) {
        const int shared = shared_string_count(position, vertex, last_move);
        if (shared >= 1) {
            features.set(SHARES_STRINGS + std::min(shared, 2) - 1);
        }
    }

    pattern_key = position.prior_pattern_key(vertex, color == WHITE);
}
